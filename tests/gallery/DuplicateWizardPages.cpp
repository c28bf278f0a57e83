// Gallery pages of the duplicate object wizard over an offline database: each page, the
// object list in both styles and the details with a grayed group.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/IBDuplicateWizardF.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QListWidget>
#include <QStackedWidget>

using namespace harlock;

namespace {

// ORDERS (ID primary key, CUSTOMER_ID, TOTAL) with two indices, and CUSTOMER.
TIFDatabase* OrdersDatabase()
{
    // Built on first use and then shared by all wizard pages. It has no owner, and a change made
    // by one page would be seen by those built after it.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Orders");
        // Offline, neither the dialect nor the server version can be read, so both are given
        // before any object is added.
        made->SetOffline(true);
        made->SetOfflineSQLDialect(3);
        made->SetServerIdentity(skFirebird, 3.0);
        for (const char* tableName : {"CUSTOMER", "ORDERS", "ORDER_LINES"}) {
            TIFTable* table = made->GetTables()->Add();
            table->SetStateFlag(mstRefreshing, true);
            table->SetName(tableName);
            table->SetStateFlag(mstRefreshing, false);
            int position = 0;
            // All three tables get the same columns, so they differ only in the names derived from
            // the table name.
            for (const auto& [name, type] : {std::pair{"ID", ibftInteger}, std::pair{"CUSTOMER_ID", ibftInteger},
                                             std::pair{"TOTAL", ibftDouble}}) {
                TIFField* field = table->GetFields()->Add();
                field->SetStandaloneDatabase(made);
                field->SetStandaloneOwnerName(tableName);
                field->SetStateFlag(mstRefreshing, true);
                field->SetName(name);
                field->FieldType()->SetDataType(type);
                // Positions count from 0 in list order: ID 0, CUSTOMER_ID 1, TOTAL 2.
                field->SetPos(position++);
                field->SetStateFlag(mstRefreshing, false);
            }
            // The cast yields null if the constraint made is not a key, and the table is then left
            // without one.
            if (auto* key = qobject_cast<TIFKey*>(table->GetConstraints()->AddConstraint(ibctPrimary))) {
                key->SetStateFlag(mstRefreshing, true);
                key->SetName(QByteArray("PK_") + tableName);
                key->SetKeyFields({QStringLiteral("ID")});
                key->SetStateFlag(mstRefreshing, false);
            }
            for (const char* column : {"CUSTOMER_ID", "TOTAL"}) {
                TIFIndex* index = table->GetIndices()->Add();
                index->SetStateFlag(mstRefreshing, true);
                // For ORDERS and TOTAL this gives IX_ORDERS_TOTAL, the name Details looks up, so
                // the pattern and that lookup must change together.
                index->SetName(QByteArray("IX_") + tableName + "_" + column);
                index->SetFieldList({QString::fromLatin1(column)});
                index->SetStateFlag(mstRefreshing, false);
            }
        }
        made->ClearModifications(false);
        // Everything is marked as loaded, after the modifications made while building have been
        // cleared.
        made->SetRefreshedAll(true);
        return made;
    }();
    return db;
}

TfmIBDuplicateWizard* Wizard(const QString& table = {})
{
    // The settings must exist before the form is created; an instance made earlier is kept.
    if (!GetAppSettings())
        CreateAppSettings();
    auto* wizard = CreateForm<TfmIBDuplicateWizard>();
    wizard->SetDatabases({OrdersDatabase()});
    // With an empty table name the wizard stays on its database page. With a name the source is
    // already known and it opens at the new name page.
    wizard->Preset(OrdersDatabase(), nkTable, nullptr, table);
    return wizard;
}

TfmIBDuplicateWizard* ObjectList(bool icons)
{
    TfmIBDuplicateWizard* wizard = Wizard();
    // Moves from the databases to the object list, so the icon style is set on the page that shows
    // it.
    wizard->Next();
    wizard->SetIconView(icons);
    // Selects the second object, if the list has that many.
    if (wizard->lvDupl->count() > 1)
        wizard->lvDupl->setCurrentRow(1);
    return wizard;
}

// Starts from a preset table, so no Next is needed to reach this page.
TfmIBDuplicateWizard* NewName()
{
    TfmIBDuplicateWizard* wizard = Wizard(QStringLiteral("ORDERS"));
    wizard->chCopyData->setChecked(true);
    return wizard;
}

TfmIBDuplicateWizard* Details()
{
    TfmIBDuplicateWizard* wizard = NewName();
    wizard->Next();
    // Only one of the two ORDERS indices is unticked. IX_ORDERS_CUSTOMER_ID keeps its tick, so the
    // group above them is neither fully on nor off and appears grayed.
    wizard->SetNodeTick(wizard->DetailNode(QStringLiteral("IX_ORDERS_TOTAL")), false);
    return wizard;
}

} // namespace

HARLOCK_GALLERY_PAGE("DuplicateWizard", "databases", [] { return Wizard(); });
HARLOCK_GALLERY_PAGE("DuplicateWizard", "objects-icons", [] { return ObjectList(true); });
HARLOCK_GALLERY_PAGE("DuplicateWizard", "objects-list", [] { return ObjectList(false); });
HARLOCK_GALLERY_PAGE("DuplicateWizard", "new-name-table-options", [] { return NewName(); });
HARLOCK_GALLERY_PAGE("DuplicateWizard", "details-grayed-group", [] { return Details(); });
HARLOCK_GALLERY_PAGE("DuplicateWizard", "finish-definition", [] {
    TfmIBDuplicateWizard* wizard = Details();
    // Details ends on the details page; one more step leads to the finish page, with the unticked
    // index still left out.
    wizard->Next();
    return wizard;
});
