#include "platform/db/MemData.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBWindow.h"
#include "settings/QBStyles.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>

namespace harlock {
namespace {

TEST(FullQueryBuilderProbe, Dump)
{
    std::map<QString, std::unique_ptr<TdxMemData>> tables;
    auto add = [&](const QString& name, const QStringList& cols) {
        auto data = std::make_unique<TdxMemData>();
        for (const QString& c : cols)
            data->FieldDefs().Add(c, ftInteger, 0);
        tables[name] = std::move(data);
    };
    add("ORDERS", {"ID", "CUST_ID", "AMOUNT", "NAME"});
    add("CUSTOMERS", {"ID", "NAME"});
    add("ITEMS", {"ORDER_ID", "QTY"});
    add("DERIVED", {"ORDER_ID", "QTY", "ID", "NAME"});
    {
        TCustomQueryBuilder single;
        try { single.SetSQL("SELECT * FROM ORDERS UNION SELECT * FROM CUSTOMERS"); std::cout << "single state " << int(single.Parser()->State) << "\n"; }
        catch (const std::exception& e) { std::cout << "single ERR " << e.what() << "\n"; }
        TQBSelectParser p;
        try { p.ParseText("SELECT * FROM ORDERS UNION SELECT * FROM CUSTOMERS"); std::cout << "plain state " << int(p.State) << "\n"; }
        catch (const std::exception& e) { std::cout << "plain ERR " << e.what() << "\n"; }
    }
    TFullQueryBuilder b;
    b.OnGetTableFieldsW = [&](const QString& name, TDataSet*& data) {
        const QString key = name.trimmed().startsWith("SELECT", Qt::CaseInsensitive) ? QString("DERIVED") : name.toUpper();
        auto it = tables.find(key);
        data = it == tables.end() ? nullptr : it->second.get();
    };
    for (const char* text : {
             "SELECT ID FROM ORDERS UNION SELECT ID FROM CUSTOMERS UNION ALL SELECT ORDER_ID FROM ITEMS",
             "SELECT * FROM ORDERS UNION SELECT * FROM CUSTOMERS",
             "SELECT O.ID FROM ORDERS O UNION SELECT C.ID FROM CUSTOMERS C",
             "SELECT O.ID, D.QTY FROM ORDERS O INNER JOIN (SELECT I.ORDER_ID, I.QTY FROM ITEMS I) D ON (O.ID = D.ORDER_ID)",
             "SELECT O.ID FROM ORDERS O, (SELECT I.ORDER_ID FROM ITEMS I WHERE I.QTY > 1) D WHERE O.ID = D.ORDER_ID",
             "SELECT * FROM (SELECT I.ORDER_ID FROM ITEMS I) D",
             "SELECT * FROM (SELECT I.ORDER_ID FROM ITEMS I WHERE I.QTY = 'WHERE') D",
             "SELECT * FROM (SELECT E.ORDER_ID FROM (SELECT I.ORDER_ID FROM ITEMS I) E) D",
             "SELECT O.ID, (SELECT MAX(C.ID) FROM CUSTOMERS C) AS M FROM ORDERS O WHERE O.ID IN (SELECT I.ORDER_ID FROM ITEMS I)",
             "UPDATE ORDERS SET AMOUNT = 1 WHERE ID = 2",
         }) {
        try {
            b.SetSQL(QString::fromLatin1(text));
        } catch (const std::exception& e) {
            std::cout << "ERR " << e.what() << "\n";
            if (auto* q = dynamic_cast<const EQBParserError*>(&e)) std::cout << q->Line() << ":" << q->Position() << " tok=" << q->Token().toStdString() << "\n";
        }
        for (QTreeWidgetItemIterator it(b.QueryTree()); *it; ++it) {
            auto* n = static_cast<TcxTreeListNode*>(*it);
            std::cout << std::string(size_t(n->Level() * 2), ' ') << n->Texts(0).toStdString() << " img " << n->ImageIndex() << "\n";
        }
        for (int i = 0; i < b.QueryCount(); ++i)
            std::cout << "  [" << b.Query(i)->Caption.toStdString() << "] alias=" << b.Query(i)->Alias.toStdString()
                      << " boxes=" << b.Query(i)->WorkArea()->BoxCount() << " own=" << b.Query(i)->GetSQL().simplified().toStdString() << "\n";
        std::cout << "=== " << b.GetSQL().toStdString() << "\n-----\n";
    }
}

} // namespace
} // namespace harlock
