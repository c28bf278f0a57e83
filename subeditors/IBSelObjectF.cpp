/*
 * Adapts the object selection dialog to InterBase/Firebird, for general picking and for a grant
 * mode driven by the owner's kind, its name and the grantee flag. Kind buttons are added first and
 * then shown or hidden by what the database supports. IsItemAllowed filters the items, and
 * GetSelectedObject turns the selected name and kind back into a meta object. SelectGrantObject
 * runs the whole course modally.
 */
#include "subeditors/IBSelObjectF.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "shell/TolvBaseF.h"

#include <QAction>

#include <memory>

namespace harlock {

TfmIBSelDBObject::TfmIBSelDBObject(QWidget* parent) : TfmBaseSelDBObject(parent)
{
    setObjectName(QStringLiteral("fmIBSelDBObject"));
}

TfmIBSelDBObject* TfmIBSelDBObject::CreateForGrants(QWidget* parent, int32_t ownerKind, const QString& ownerName,
                                                    bool grantee, bool grantObjectMode)
{
    // The grant fields are filled in after construction, so the kind buttons must be built only
    // once this has returned: AddKindButtons reads these fields to choose its branch.
    auto* dialog = CreateForm<TfmIBSelDBObject>(parent);
    dialog->FOwnerKind = ownerKind;
    dialog->FOwnerName = ownerName;
    dialog->FGrantee = grantee;
    dialog->FGrantObjectMode = grantObjectMode;
    return dialog;
}

void TfmIBSelDBObject::AddKindButtons()
{
    for (int32_t group : {int32_t(ogViews), int32_t(ogProcedures)})
        AddKindButton(group);
    if (!FGrantObjectMode) {
        for (int32_t group : {int32_t(ogDomains), int32_t(ogTriggers), GetObjectKindGroup(nkDBTrigger),
                              int32_t(ogGenerators), GetObjectKindGroup(nkException), int32_t(ogCollations),
                              int32_t(ogUDFs)})
            AddKindButton(group);
        // Needs the database bound beforehand: with none, the function and package buttons are not
        // added, and ApplyDatabaseRules only changes the visibility of buttons that exist.
        auto* db = qobject_cast<TIFDatabase*>(Database());
        if (db && db->IsFirebird3Capable())
            for (int32_t group : {int32_t(ogFunctions), GetObjectKindGroup(nkPackage)})
                AddKindButton(group);
    } else {
        // For example, a procedure as owner with FGrantee false gets no user or role buttons; with
        // FGrantee true it gets them and both trigger groups as well. A table owner gets the user
        // and role buttons either way.
        const bool routineOwner = FOwnerKind == nkProcedure || FOwnerKind == nkTrigger || FOwnerKind == nkDBTrigger;
        if (!(routineOwner && !FGrantee))
            for (int32_t group : {int32_t(ogUsers), int32_t(ogEmbeddedUsers), int32_t(ogRoles)})
                AddKindButton(group);
        bbTables->setVisible(FOwnerKind == nkTable);
        bbIndices->setVisible(false);
        if (FGrantee)
            for (int32_t group : {int32_t(ogTriggers), GetObjectKindGroup(nkDBTrigger)})
                AddKindButton(group);
    }
    ApplyDatabaseRules();
}

void TfmIBSelDBObject::SetDatabase(TMetaDatabase* database)
{
    TfmBaseSelDBObject::SetDatabase(database);
    ApplyDatabaseRules();
}

// Runs both after the buttons are added and after the database changes, so neither order leaves
// stale visibility. Without a database, users stay visible while database triggers, collations and
// embedded users are hidden.
void TfmIBSelDBObject::ApplyDatabaseRules()
{
    auto* db = qobject_cast<TIFDatabase*>(Database());
    // A group that has no button matches nothing, so the rules below need not know which mode
    // built the buttons.
    auto show = [this](int32_t group, bool visible) {
        for (QAction* button : KindButtons())
            if (button->property("Tag").toInt() == group)
                button->setVisible(visible);
    };
    TIFHost* host = db ? db->GetRegisteredHost() : nullptr;
    const bool embedded = db && (db->GetProtocol() == Embedded || (host && host->IsEmbedded()));
    show(ogUsers, !embedded);
    const bool fb21 = db && db->IsFirebird21Capable();
    show(GetObjectKindGroup(nkDBTrigger), fb21);
    show(ogCollations, fb21);
    show(ogEmbeddedUsers, db && db->SupportsEUA() && db->GetEUAStatus() == 2);
}

bool TfmIBSelDBObject::IsItemAllowed(TMetaItem* item) const
{
    if (!item || !IsObjectVisible(item, false))
        return false;
    if (HideSystem && IsSystemObjectName(item->GetName()))
        return false;
    if (FGrantObjectMode) {
        const int32_t kind = GetBaseServer() ? GetBaseServer()->GetItemNodeKind(item) : -1;
        // Keeps the owning trigger out of its own grant list. The kinds must match as well as the
        // paths, and the explorer object is created just for items of the owner's kind. FOwnerName
        // is compared with GetPath, so for a trigger it has to hold that path, not merely a name.
        if ((kind == nkTrigger || kind == nkDBTrigger) && kind == FOwnerKind) {
            std::unique_ptr<TExplorerObject> object = TExplorerObject::Create(item);
            if (object && object->GetPath() == FOwnerName)
                return false;
        }
    }
    return true;
}

// Null means that nothing is selected, no server or database is set, or the name no longer
// resolves in its collection.
TMetaObject* TfmIBSelDBObject::GetSelectedObject() const
{
    QString name;
    int32_t kind = -1;
    GetSelection(name, kind);
    TBaseServer* server = GetBaseServer();
    if (kind < 0 || name.isEmpty() || !server || !Database())
        return nullptr;
    TMetaItemsCollection* collection = nullptr;
    if (kind == nkTrigger) {
        // A table trigger is listed together with its table and is looked up in that table's own
        // collection. "TRG1 on ORDERS" splits at index 4: mid(8) gives the table ORDERS and
        // left(4) the trigger TRG1.
        const qsizetype on = name.indexOf(QStringLiteral(" on "));
        if (on < 0)
            return nullptr;
        auto* db = qobject_cast<TIFDatabase*>(Database());
        TIFTable* table = db && db->GetTables() ? db->GetTables()->FindByName(name.mid(on + 4).toUtf8()) : nullptr;
        if (!table)
            return nullptr;
        collection = qobject_cast<TMetaItemsCollection*>(table->GetTriggerCollection());
        name = name.left(on);
    } else {
        collection = server->GetCollection(GetObjectKindGroup(kind), Database(), false);
    }
    auto* named = qobject_cast<TMetaNamedItemCollection*>(collection);
    return named ? qobject_cast<TMetaObject*>(named->FindByName(name.toUtf8(), -1)) : nullptr;
}

// Writes kind only when the dialog is accepted; on Cancel the caller's value is untouched. An
// accepted selection can still return null if the object cannot be found, so kind may change
// without an object.
TMetaObject* SelectGrantObject(TMetaDatabase* database, int32_t& kind, const QString& ownerName, int32_t ownerKind,
                               bool grantee)
{
    if (!database)
        return nullptr;
    std::unique_ptr<TfmIBSelDBObject> dialog(
        TfmIBSelDBObject::CreateForGrants(GetMainForm(), ownerKind, ownerName, grantee, true));
    // The database goes in before the buttons are built, because AddKindButtons asks it for its
    // Firebird 3 abilities.
    dialog->SetDatabase(database);
    dialog->BuildKindButtons();
    if (QAction* users = dialog->FindKindButton(ogUsers))
        users->setChecked(true);
    else if (QAction* tables = dialog->FindKindButton(ogTables))
        tables->setChecked(true);
    dialog->FillList();
    if (dialog->exec() != QDialog::Accepted)
        return nullptr;
    kind = dialog->GetSelectedKind();
    return dialog->GetSelectedObject();
}

void InstallSelectDBObject()
{
    RegisterFormCreator(creators::kCreateSelectDBObject, [](QObject* owner) -> QObject* {
        // An owner that is not a widget casts to null, and the dialog is then created without a
        // parent.
        return CreateForm<TfmIBSelDBObject>(qobject_cast<QWidget*>(owner));
    });
}

} // namespace harlock
