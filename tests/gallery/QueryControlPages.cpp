// Gallery pages of the query builder control: a text turned into boxes and links, the
// Selection page and the CASE column dialog.

#include "tests/gallery/Gallery.h"

#include "platform/db/MemData.h"
#include "querybuilder/QBCaseEditor.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBWindow.h"
#include "sqlparse/qb/QBIBParser.h"

#include <QLineEdit>

#include <QVBoxLayout>

#include <map>
#include <memory>

namespace harlock::gallery {
namespace {

// Feeds a statement to the query builder control and shows the boxes, links and pages it makes of
// it. The page owns one memory dataset per known table, and the builder fetches a table's fields
// from them through a callback. Datasets and callback must therefore be in place before the text
// is set, and boxes can be moved only afterwards. The last page shows the CASE dialog alone,
// filled by hand.
class TQueryControlPage : public QWidget {
public:
    explicit TQueryControlPage(const QString& text, int page = -1)
    {
        Add(QStringLiteral("CUSTOMER"), {{"CUST_NO", ftInteger}, {"CUSTOMER", ftString}, {"CITY", ftString},
                                         {"COUNTRY", ftString}});
        Add(QStringLiteral("SALES"), {{"PO_NUMBER", ftString}, {"CUST_NO", ftLargeint}, {"ORDER_DATE", ftDate},
                                      {"TOTAL_VALUE", ftFloat}, {"QTY_ORDERED", ftInteger},
                                      {"SALES_REP", ftInteger}});
        Add(QStringLiteral("EMPLOYEE"), {{"EMP_NO", ftInteger}, {"FULL_NAME", ftString}, {"DEPT_NO", ftString}});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto parser = std::make_unique<TQBIBSelectParser>();
        // Set before the move below, which leaves this pointer empty.
        parser->SQLServer = qssFireBird;
        Builder = new TCustomQueryBuilder(this, std::move(parser));
        layout->addWidget(Builder);
        // Names are looked up in upper case, as the keys are stored, so Customer finds CUSTOMER.
        // An unknown table yields a null dataset. The builder gets a plain pointer; ownership
        // stays with Tables.
        Builder->OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            auto it = Tables.find(name.toUpper());
            data = it == Tables.end() ? nullptr : it->second.get();
        };
        resize(760, 560);
        Builder->SetSQL(text);
        // Boxes are looked up by alias and exist only once the text is set. The test is needed
        // because not every text uses S and E: the join page has no E and the INSERT page neither.
        if (TQBFloatBox* box = Builder->WorkArea()->FindBox(QStringLiteral("S")))
            box->SetBounds(330, 60, 170, box->Height());
        if (TQBFloatBox* box = Builder->WorkArea()->FindBox(QStringLiteral("E")))
            box->SetBounds(580, 20, 160, box->Height());
        // The default of -1 leaves the page that the builder itself has opened.
        if (page >= 0)
            Builder->PageCtrl()->SetActivePageIndex(page);
    }

private:
    // Creates field definitions only, no records. Strings get size 30 and other types 0, and
    // adding the same name again replaces the earlier dataset.
    void Add(const QString& name, const QList<QPair<const char*, TFieldType>>& columns)
    {
        auto data = std::make_unique<TdxMemData>();
        for (const auto& [column, type] : columns)
            data->FieldDefs().Add(QLatin1String(column), type, type == ftString ? 30 : 0);
        Tables[name] = std::move(data);
    }
    std::map<QString, std::unique_ptr<TdxMemData>> Tables;

public:
    TCustomQueryBuilder* Builder = nullptr;
};

} // namespace

HARLOCK_GALLERY_PAGE("QueryControl", "two-table-join", [] {
    return new TQueryControlPage(QStringLiteral(
        "SELECT C.CUSTOMER, C.CITY, S.ORDER_DATE, S.TOTAL_VALUE FROM CUSTOMER C "
        "INNER JOIN SALES S ON (C.CUST_NO = S.CUST_NO)"));
});

HARLOCK_GALLERY_PAGE("QueryControl", "selection-aggregate-case", [] {
    return new TQueryControlPage(
        QStringLiteral("SELECT C.CUSTOMER, E.FULL_NAME, SUM(S.TOTAL_VALUE) AS TOTAL, "
                       "CASE C.COUNTRY WHEN 'USA' THEN 'home' ELSE 'abroad' END AS MARKET FROM CUSTOMER C "
                       "INNER JOIN SALES S ON (C.CUST_NO = S.CUST_NO) "
                       "INNER JOIN EMPLOYEE E ON (S.SALES_REP = E.EMP_NO) GROUP BY C.CUSTOMER, E.FULL_NAME"),
        1);
});

HARLOCK_GALLERY_PAGE("QueryControl", "insert-data-page", [] {
    return new TQueryControlPage(
        QStringLiteral("INSERT INTO CUSTOMER (CUST_NO, CUSTOMER, CITY) VALUES (1001, 'Harbour Ltd', 'Leith')"));
});

HARLOCK_GALLERY_PAGE("QueryControl", "case-dialog", []() -> QWidget* {
    auto* dialog = new TfmQBCaseEditor(nullptr, {QStringLiteral("C.CUST_NO"), QStringLiteral("C.CUSTOMER"),
                                                 QStringLiteral("C.COUNTRY"), QStringLiteral("S.STATUS")});
    dialog->setWindowTitle(QStringLiteral("CASE S.STATUS WHEN 1 THEN 'open' WHEN 2 THEN 'closed' ELSE 'other' END"));
    // Index 3 is S.STATUS, the last of the four fields passed to the constructor and the operand
    // named in the title.
    dialog->Operand()->setCurrentIndex(3);
    dialog->OutputName()->setText(QStringLiteral("STATE"));
    // The grid rows follow the title's branches: 1 gives 'open', 2 gives 'closed', and the third
    // row holds the ELSE result without a WHEN value.
    dialog->Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("'open'"));
    dialog->Grid()->SetRow(1, QStringLiteral("2"), QStringLiteral("'closed'"));
    dialog->Grid()->SetRow(2, QString(), QStringLiteral("'other'"));
    return dialog;
});

} // namespace harlock::gallery
