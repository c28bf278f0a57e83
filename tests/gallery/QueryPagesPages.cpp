// Gallery pages of a query's editing pages: WHERE and HAVING as condition rows in each button
// style, with the operator menu and with the in-place editor and its field tree; the sorting
// page; and the Data page of an INSERT with a source query and of an UPDATE.

#include "tests/gallery/Gallery.h"

#include "platform/db/MemData.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBCriterionPanel.h"
#include "querybuilder/QBOrderPanel.h"
#include "querybuilder/QBWindow.h"
#include "settings/QBStyles.h"
#include "sqlparse/qb/QBIBParser.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace harlock::gallery {
namespace {

// Opens a query at one of its editing pages and puts that page into a given state. TQueryPages
// sets the text on either a single query builder or a full one, then switches to the wanted page
// and gives both condition panels its style object. Most pages need only this; others add a second
// function that receives the finished window and marks a row, opens a menu or starts an editor.
// This text mixes AND, OR, NOT, IN and BETWEEN to get nested condition rows.
const char* const kWhere =
    "SELECT C.CUSTOMER, S.TOTAL_VALUE FROM CUSTOMER C INNER JOIN SALES S ON (C.CUST_NO = S.CUST_NO) "
    "WHERE S.TOTAL_VALUE > 100 AND (C.COUNTRY = 'USA' OR C.COUNTRY IN ('Canada', 'Mexico') "
    "OR NOT (C.CITY STARTING WITH 'San' AND S.ORDER_DATE BETWEEN '2020-01-01' AND '2020-12-31')) "
    "AND C.CITY IS NOT NULL";

class TQueryPages : public QWidget {
public:
    explicit TQueryPages(const QString& text, int page, bool full = false)
    {
        Add(QStringLiteral("CUSTOMER"), {"CUST_NO", "CUSTOMER", "CITY", "COUNTRY"});
        Add(QStringLiteral("SALES"), {"PO_NUMBER", "CUST_NO", "ORDER_DATE", "TOTAL_VALUE"});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Shared by both kinds of builder. The name is upper-cased to match the keys, and a table
        // that was not added yields a null dataset.
        auto fields = [this](const QString& name, TDataSet*& data) {
            auto it = Tables.find(name.toUpper());
            data = it == Tables.end() ? nullptr : it->second.get();
        };
        if (full) {
            Full = new TFullQueryBuilder(this);
            Full->OnGetTableFieldsW = fields;
            layout->addWidget(Full);
            resize(900, 600);
            Full->SetSQL(text);
            // Queries are shown by caption, so the first one's caption is read back after the text
            // has been set.
            Full->ShowQuery(Full->Query(0)->Caption);
            // Points into Full, so code that works on Builder, such as the lines below, serves
            // both cases.
            Builder = Full->Query(0);
        } else {
            Builder = new TCustomQueryBuilder(this, std::make_unique<TQBIBSelectParser>());
            Builder->OnGetTableFieldsW = fields;
            layout->addWidget(Builder);
            resize(820, 720);
            Builder->SetSQL(text);
        }
        // Follows SetSQL, so the page is chosen for the finished query. The pages registered below
        // use 0 for WHERE, 2 for HAVING, 3 for sorting and 4 for data.
        Builder->PageCtrl()->SetActivePageIndex(page);
        for (TQBCriterionPanel* panel : {Builder->WherePanel(), Builder->HavingPanel()})
            panel->SetStyle(&Style);
    }

    TQBStyle Style;
    TCustomQueryBuilder* Builder = nullptr;
    // Stays null unless the page was made with full set.
    TFullQueryBuilder* Full = nullptr;

private:
    void Add(const QString& name, const QStringList& columns)
    {
        auto data = std::make_unique<TdxMemData>();
        for (const QString& column : columns)
            data->FieldDefs().Add(column, column == QLatin1String("TOTAL_VALUE") ? ftFloat : ftString, 30);
        Tables[name] = std::move(data);
    }
    std::map<QString, std::unique_ptr<TdxMemData>> Tables;
};

// The cast is unchecked, so this may be used only with windows that are TQueryPages.
TQBCriterionPanel* Where(QWidget* window)
{
    return static_cast<TQueryPages*>(window)->Builder->WherePanel();
}

QWidget* Criteria(TQBStyle::TQBButtonStyle style)
{
    auto* page = new TQueryPages(QString::fromLatin1(kWhere), 0);
    page->Style.SetButtonStyle(style);
    return page;
}

// The number button of row 2 hot and of row 3 pressed show the other two states.
void HoverAndFocus(QWidget* window)
{
    TQBCriterionPanel* panel = Where(window);
    const QList<TQBCriterionRow*> rows = panel->VisibleRows();
    // value() returns a null row instead of failing when fewer than two rows are visible. The part
    // is made active here, not activated as on the menu and editor pages below.
    panel->SetActivePart({rows.value(1), qcpLeftOperand});
    // The panel paints on its viewport, so the repaint is requested there.
    panel->viewport()->update();
}

} // namespace

HARLOCK_GALLERY_PAGE("QueryPages", "criteria-ultraflat", [] { return Criteria(TQBStyle::qbsUltraFlat); }, HoverAndFocus);
HARLOCK_GALLERY_PAGE("QueryPages", "criteria-3dlook", [] { return Criteria(TQBStyle::qbs3DLook); }, HoverAndFocus);
HARLOCK_GALLERY_PAGE("QueryPages", "criteria-flat", [] { return Criteria(TQBStyle::qbsFlat); }, HoverAndFocus);

HARLOCK_GALLERY_PAGE("QueryPages", "criteria-operator-menu", [] { return Criteria(TQBStyle::qbsUltraFlat); },
                     [](QWidget* window) {
                         TQBCriterionPanel* panel = Where(window);
                         // Activating the operator part of the second visible row is what brings
                         // up the menu.
                         panel->ActivatePart({panel->VisibleRows().value(1), qcpOperator});
                     });

HARLOCK_GALLERY_PAGE("QueryPages", "criteria-editor-field-tree", [] { return Criteria(TQBStyle::qbsUltraFlat); },
                     [](QWidget* window) {
                         TQBCriterionPanel* panel = Where(window);
                         // The same call on a left operand starts the in-place editor, here in the
                         // fourth visible row.
                         panel->ActivatePart({panel->VisibleRows().value(3), qcpLeftOperand});
                     });

// The HAVING text nests an OR group inside an AND, so this page has grouped rows as well.
HARLOCK_GALLERY_PAGE("QueryPages", "grouping-criteria", [] {
    return new TQueryPages(QStringLiteral("SELECT C.COUNTRY, COUNT(*), SUM(S.TOTAL_VALUE) FROM CUSTOMER C "
                                          "INNER JOIN SALES S ON (C.CUST_NO = S.CUST_NO) GROUP BY C.COUNTRY "
                                          "HAVING COUNT(S.PO_NUMBER) > 5 AND (SUM(S.TOTAL_VALUE) BETWEEN 1000 AND 5000 "
                                          "OR MAX(S.TOTAL_VALUE) >= 900)"),
                           2);
});

HARLOCK_GALLERY_PAGE("QueryPages", "sorting", [] {
    return new TQueryPages(QStringLiteral("SELECT C.CUSTOMER, C.CITY, C.COUNTRY, S.TOTAL_VALUE FROM CUSTOMER C "
                                          "INNER JOIN SALES S ON (C.CUST_NO = S.CUST_NO) "
                                          "ORDER BY C.COUNTRY, S.TOTAL_VALUE DESC"),
                           3);
}, [](QWidget* window) {
    TQBOrderPanel* order = static_cast<TQueryPages*>(window)->Builder->OrderPanel();
    // Index 1 is the second sorted entry, S.TOTAL_VALUE DESC in the text above.
    order->Sorted()->SetFocusedNode(order->Sorted()->Items(1));
});

HARLOCK_GALLERY_PAGE("QueryPages", "data-insert-source-query", [] {
    return new TQueryPages(QStringLiteral("INSERT INTO SALES (PO_NUMBER, CUST_NO) "
                                          "SELECT C.CUSTOMER, C.CUST_NO FROM CUSTOMER C WHERE C.COUNTRY = 'USA'"),
                           4, true);
});

HARLOCK_GALLERY_PAGE("QueryPages", "data-update", [] {
    return new TQueryPages(QStringLiteral("UPDATE CUSTOMER SET CITY = 'Boston', COUNTRY = 'USA' WHERE CUST_NO = 1001"), 4);
});

} // namespace harlock::gallery
