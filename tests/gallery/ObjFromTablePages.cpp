// Gallery pages of the dialogs that make a view or procedures from a table (and a view from
// a procedure), over an offline database.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTables.h"
#include "objeditors/CreateProcFromTableF.h"
#include "objeditors/CreateViewFromTableF.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>

using namespace harlock;

namespace {

// CUSTOMER (ID primary key, NAME, CITY) and the selectable procedure ORDERS_OF (CUST_ID,
// SINCE) returning ORDER_NO and TOTAL.
TIFDatabase* CustomerDatabase()
{
    // Built once on first use and shared by all the dialogs; nothing here deletes it.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Customers");
        made->SetOffline(true);
        made->SetOfflineSQLDialect(3);
        made->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = made->GetTables()->Add();
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("CUSTOMER");
        table->SetStateFlag(mstRefreshing, false);
        int position = 0;
        for (const auto& [name, type] : {std::pair{"ID", ibftInteger}, std::pair{"NAME", ibftVarchar},
                                         std::pair{"CITY", ibftVarchar}}) {
            TIFField* field = table->GetFields()->Add();
            // The field is told its database and owner table by hand, before it gets a name and a
            // type.
            field->SetStandaloneDatabase(made);
            field->SetStandaloneOwnerName("CUSTOMER");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(name);
            field->FieldType()->SetDataType(type);
            // Length applies to character columns: NAME and CITY get 40, ID none.
            if (type == ibftVarchar)
                field->FieldType()->SetCharacterLen(40);
            // Positions follow the order of the list above: ID 0, NAME 1, CITY 2.
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        // AddConstraint is asked for a primary key, but the result is used only if it really is a
        // TIFKey; otherwise the table stays without the name and key fields below.
        if (auto* key = qobject_cast<TIFKey*>(table->GetConstraints()->AddConstraint(ibctPrimary))) {
            key->SetStateFlag(mstRefreshing, true);
            key->SetName("PK_CUSTOMER");
            // The key refers to its column by name, so this must match a field added in the loop.
            key->SetKeyFields({QStringLiteral("ID")});
            key->SetStateFlag(mstRefreshing, false);
        }
        // Both casts are checked; if either fails, the database is made without ORDERS_OF.
        if (auto* procedures = qobject_cast<TMetaItemsCollection*>(made->GetObjectCollection(ifobProcedure)))
            if (auto* procedure = qobject_cast<TIFProcedure*>(procedures->Add())) {
                procedure->SetStateFlag(mstRefreshing, true);
                procedure->SetName("ORDERS_OF");
                // Serves input and output parameters alike, as both lists have the same type. Each
                // parameter raises and lowers its own refreshing flag inside the procedure's, and
                // the order of calls gives the order of parameters.
                auto add = [](TIFParameters* list, const char* name, TIFFieldType type) {
                    auto* parameter = qobject_cast<TIFParameter*>(list->Add());
                    parameter->SetStateFlag(mstRefreshing, true);
                    parameter->SetName(name);
                    parameter->GetDataType()->SetDataType(type);
                    parameter->SetStateFlag(mstRefreshing, false);
                };
                add(procedure->GetInputParameters(), "CUST_ID", ibftInteger);
                add(procedure->GetInputParameters(), "SINCE", ibftDate);
                add(procedure->GetOutputParameters(), "ORDER_NO", ibftInteger);
                add(procedure->GetOutputParameters(), "TOTAL", ibftDouble);
                procedure->SetStateFlag(mstRefreshing, false);
            }
        // Comes after all objects are in, so that none of the additions above counts as a change.
        made->ClearModifications(false);
        made->SetRefreshedAll(true);
        return made;
    }();
    return db;
}

// Creates either kind of dialog and leaves it ready to show. The database, source object and name
// are set first because PrepareToShow comes last and works from them. The source must be an object
// of CustomerDatabase: ORDERS_OF with fromProcedure set, CUSTOMER without.
template <typename T>
T* Dialog(const QString& source, bool fromProcedure = false)
{
    // The settings are made once, by whichever page comes first, and must exist before the dialog
    // is created.
    if (!GetAppSettings())
        CreateAppSettings();
    auto* dialog = CreateForm<T>();
    // Decided at compile time, so the procedures dialog needs no SetFromProcedure; for it, the
    // flag affects just the lookup below.
    if constexpr (std::is_same_v<T, TfmViewFromTable>)
        dialog->SetFromProcedure(fromProcedure);
    dialog->SetDatabase(CustomerDatabase());
    // The casts give both branches the common base type that the conditional expression needs.
    dialog->SourceObject = fromProcedure
                               ? static_cast<TMetaObject*>(CustomerDatabase()->FindProcedure(source.toUtf8(), false))
                               : static_cast<TMetaObject*>(CustomerDatabase()->FindTable(source.toUtf8(), false));
    dialog->SetTableName(source);
    dialog->PrepareToShow();
    return dialog;
}

// Keeps the dialog's tree and its pages in step: the page's node is focused if there is one, and
// the page is selected in either case.
void Select(TfmDialogTree* dialog, TTabSheet* page)
{
    // Goes from page to index to node; a page without a node skips the focus.
    if (TcxTreeListNode* node = dialog->FindPageNode(dialog->pcPages->IndexOfPage(page)))
        node->SetFocused(true);
    dialog->SelectPage(page);
}

TfmViewFromTable* ViewWithTriggers()
{
    auto* dialog = Dialog<TfmViewFromTable>(QStringLiteral("CUSTOMER"));
    // The boxes are ticked after Dialog has already run PrepareToShow, so the dialog has to react
    // to the change of each box.
    for (QCheckBox* box : {dialog->chBeforeInsert, dialog->chBeforeUpdate, dialog->chBeforeDelete})
        box->setChecked(true);
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE("ObjFromTable", "view-options", [] { return ViewWithTriggers(); });
HARLOCK_GALLERY_PAGE("ObjFromTable", "view-info", [] {
    TfmViewFromTable* dialog = ViewWithTriggers();
    Select(dialog, dialog->tsInfo);
    return dialog;
});
// Starts from ViewWithTriggers because this page shows the update trigger, whose box must be
// ticked first.
HARLOCK_GALLERY_PAGE("ObjFromTable", "view-before-update", [] {
    TfmViewFromTable* dialog = ViewWithTriggers();
    Select(dialog, dialog->tsUpdate);
    return dialog;
});
HARLOCK_GALLERY_PAGE("ObjFromTable", "view-from-procedure", [] {
    return Dialog<TfmViewFromTable>(QStringLiteral("ORDERS_OF"), true);
});
HARLOCK_GALLERY_PAGE("ObjFromTable", "procedures-options", [] {
    return Dialog<TfmProcFromTable>(QStringLiteral("CUSTOMER"));
});
HARLOCK_GALLERY_PAGE("ObjFromTable", "procedures-update", [] {
    auto* dialog = Dialog<TfmProcFromTable>(QStringLiteral("CUSTOMER"));
    Select(dialog, dialog->tsUpdate);
    return dialog;
});
