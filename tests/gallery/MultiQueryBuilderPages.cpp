// Gallery pages of the multi-query builder: union members and subqueries in the query tree,
// a derived table on its own page and as a box of its parent, the statement-kind selector's
// states and the tree menu.

#include "tests/gallery/Gallery.h"

#include "platform/db/MemData.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBWindow.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace harlock::gallery {
namespace {

// Hosts the full query builder over three in-memory tables, so statements can be shown as trees
// and boxes without a database. The builder asks for the columns of a table through a callback,
// which answers from the page's datasets or, for a derived table, from one made on the spot.
// Tables and callback must therefore be in place before SetSQL. The pages differ in the statement,
// in the query shown and in an optional second step that opens a popup on the finished window.
class TMultiQueryPage : public QWidget {
public:
    explicit TMultiQueryPage(const QString& text, const QString& shown = {})
    {
        Add(QStringLiteral("CUSTOMER"), {"CUST_NO", "CUSTOMER", "CITY", "COUNTRY"});
        Add(QStringLiteral("SALES"), {"PO_NUMBER", "CUST_NO", "ORDER_DATE", "TOTAL_VALUE"});
        Add(QStringLiteral("EMPLOYEE"), {"EMP_NO", "FIRST_NAME", "LAST_NAME", "DEPT_NO"});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Builder = new TFullQueryBuilder(this);
        layout->addWidget(Builder);
        // Hands out bare pointers; the page keeps ownership through its map and the Derived
        // member.
        Builder->OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            // A derived table lists the columns of its select list.
            if (name.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
                // Replaces the dataset of the previous derived table, so a pointer handed out for
                // that one is no longer valid. The two columns are fixed and match the select list
                // inside kDerived.
                Derived = std::make_unique<TdxMemData>();
                for (const char* column : {"CUST_NO", "TOTAL"})
                    Derived->FieldDefs().Add(QLatin1String(column), ftString, 30);
                data = Derived.get();
                return;
            }
            // Names are looked up in upper case, so Add must be given upper-case names. An unknown
            // table yields null.
            auto it = Tables.find(name.toUpper());
            data = it == Tables.end() ? nullptr : it->second.get();
        };
        resize(860, 580);
        Builder->SetSQL(text);
        // Queries exist only after SetSQL, so switching comes last; an empty name leaves the
        // builder on the query it chose itself.
        if (!shown.isEmpty())
            Builder->ShowQuery(shown);
    }

    TFullQueryBuilder* Builder = nullptr;

private:
    // Columns are all strings of length 30, as just their names matter here. Adding a name again
    // replaces its dataset.
    void Add(const QString& name, const QStringList& columns)
    {
        auto data = std::make_unique<TdxMemData>();
        for (const QString& column : columns)
            data->FieldDefs().Add(column, ftString, 30);
        Tables[name] = std::move(data);
    }
    std::map<QString, std::unique_ptr<TdxMemData>> Tables;
    std::unique_ptr<TdxMemData> Derived;
};

// Holds a subquery in its first member and a second member joined by UNION ALL; the tree menu page
// finds that member by its caption, so the two must change together.
const QString kUnion = QStringLiteral(
    "SELECT C.CUST_NO, C.CUSTOMER FROM CUSTOMER C WHERE C.CUST_NO IN (SELECT S.CUST_NO FROM SALES S) "
    "UNION ALL SELECT E.EMP_NO, E.LAST_NAME FROM EMPLOYEE E");
// The alias T is the name that the from-subquery-page entry passes to ShowQuery.
const QString kDerived = QStringLiteral(
    "SELECT C.CUSTOMER, T.TOTAL FROM CUSTOMER C INNER JOIN "
    "(SELECT S.CUST_NO, SUM(S.TOTAL_VALUE) AS TOTAL FROM SALES S GROUP BY S.CUST_NO) T ON (C.CUST_NO = T.CUST_NO)");

// The cast is unchecked, so pass only windows that a TMultiQueryPage entry created.
TMultiQueryPage* PageOf(QWidget* window)
{
    return static_cast<TMultiQueryPage*>(window);
}

} // namespace

HARLOCK_GALLERY_PAGE("MultiQueryBuilder", "union-members", [] { return new TMultiQueryPage(kUnion); });

HARLOCK_GALLERY_PAGE("MultiQueryBuilder", "from-subquery-page",
                     [] { return new TMultiQueryPage(kDerived, QStringLiteral("T")); });

HARLOCK_GALLERY_PAGE("MultiQueryBuilder", "from-subquery-box-in-parent", [] { return new TMultiQueryPage(kDerived); });

HARLOCK_GALLERY_PAGE(
    "MultiQueryBuilder", "selector-all-kinds",
    [] { return new TMultiQueryPage(QStringLiteral("SELECT C.CUSTOMER FROM CUSTOMER C")); },
    [](QWidget* window) { PageOf(window)->Builder->KindSelector()->showPopup(); });

HARLOCK_GALLERY_PAGE(
    "MultiQueryBuilder", "selector-select-only", [] { return new TMultiQueryPage(kUnion); },
    [](QWidget* window) { PageOf(window)->Builder->KindSelector()->showPopup(); });

HARLOCK_GALLERY_PAGE("MultiQueryBuilder", "selector-disabled-by-from-subquery",
                     [] { return new TMultiQueryPage(kDerived); });

HARLOCK_GALLERY_PAGE(
    "MultiQueryBuilder", "tree-menu", [] { return new TMultiQueryPage(kUnion); },
    [](QWidget* window) {
        TFullQueryBuilder* builder = PageOf(window)->Builder;
        TcxTreeListNode* node = builder->FindNode(QStringLiteral("Query 2 [union all]"));
        builder->QueryTree()->SetFocusedNode(node);
        // The rectangle is in viewport coordinates, hence the mapping through the viewport below.
        // The menu opens at the node's lower left corner, moved 30 pixels right, and popup returns
        // at once instead of waiting for a choice.
        const QRect rect = builder->QueryTree()->visualItemRect(node);
        builder->BuildTreeMenu(node)->popup(
            builder->QueryTree()->viewport()->mapToGlobal(rect.bottomLeft() + QPoint(30, 0)));
    });

} // namespace harlock::gallery
