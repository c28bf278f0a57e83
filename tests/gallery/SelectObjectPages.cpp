// Gallery pages of the select-object dialog over an offline database: the tables as a list
// and as large icons.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/TolvBaseF.h"
#include "subeditors/IBSelObjectF.h"

#include <QListWidget>

using namespace harlock;

namespace {

// Shows the select-object dialog over a database model that is built in memory and marked offline.
// The model is made on first use and shared by both pages, which differ just in the icon flag
// given to the dialog helper. The helper sets the database before it selects a table in it.
TIFDatabase* SalesDatabase()
{
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Sales");
        made->SetName("/data/sales.fdb");
        made->SetOffline(true);
        made->SetOfflineSQLDialect(3);
        made->SetServerIdentity(skFirebird, 3.0);
        for (const char* name : {"CUSTOMER", "EMPLOYEE", "ORDERS", "ORDER_LINES", "PRODUCT", "REGION"}) {
            TIFTable* table = made->GetTables()->Add();
            // The refreshing state surrounds SetName, so the name is taken as loaded data and not
            // as a user's edit.
            table->SetStateFlag(mstRefreshing, true);
            table->SetName(name);
            table->SetStateFlag(mstRefreshing, false);
        }
        made->ClearModifications(false);
        return made;
    }();
    return db;
}

QWidget* SelectObjectDialog(bool icons)
{
    auto* dialog = CreateForm<TfmIBSelDBObject>();
    dialog->SetDatabase(SalesDatabase());
    dialog->SetIconView(icons);
    // ORDERS has to be one of the names added in SalesDatabase.
    dialog->SelectInitial(QStringLiteral("ORDERS"), nkTable);
    dialog->setWindowTitle(QStringLiteral("Select Object - Sales [/data/sales.fdb]"));
    return dialog;
}

HARLOCK_GALLERY_PAGE("SelectObject", "tables-list", [] { return SelectObjectDialog(false); });
HARLOCK_GALLERY_PAGE("SelectObject", "tables-icons", [] { return SelectObjectDialog(true); });

} // namespace
