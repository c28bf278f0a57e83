// Gallery pages of the query builder control: a text turned into boxes and links.

#include "tests/gallery/Gallery.h"

#include "platform/db/MemData.h"
#include "querybuilder/QBWindow.h"

#include <QVBoxLayout>

#include <map>
#include <memory>

namespace harlock::gallery {
namespace {

class TQueryControlPage : public QWidget {
public:
    explicit TQueryControlPage(const QString& text)
    {
        Add(QStringLiteral("CUSTOMER"), {{"CUST_NO", ftInteger}, {"CUSTOMER", ftString}, {"CITY", ftString},
                                         {"COUNTRY", ftString}});
        Add(QStringLiteral("SALES"), {{"PO_NUMBER", ftString}, {"CUST_NO", ftLargeint}, {"ORDER_DATE", ftDate},
                                      {"TOTAL_VALUE", ftFloat}, {"QTY_ORDERED", ftInteger}});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Builder = new TCustomQueryBuilder(this);
        layout->addWidget(Builder);
        Builder->OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            auto it = Tables.find(name.toUpper());
            data = it == Tables.end() ? nullptr : it->second.get();
        };
        resize(760, 560);
        Builder->SetSQL(text);
        if (TQBFloatBox* box = Builder->WorkArea()->FindBox(QStringLiteral("S")))
            box->SetBounds(330, 60, 170, box->Height());
    }

private:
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

} // namespace harlock::gallery
