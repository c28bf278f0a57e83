/*
 * Shows and edits the privileges around one database object in a grid, seen from two sides: as the
 * object others hold privileges on (tab For) or as the grantee that holds them (tab On). The grid
 * knows nothing about grants; it asks through callbacks set in the constructor, and these turn a
 * row and the current tab into a grantee and an object and go to the database's grants collection.
 * The free functions at the end are what editors call: the frame is created and attached first,
 * then given an object through SetPermissionsObject. Attaching builds the menus, and choosing an
 * object reloads the grid.
 */
#include "subeditors/PermitionsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Exception.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "subeditors/GrantsFm.h"
#include "subeditors/IBSelObjectF.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int AddObjectImage = 135;

// Grantee kind to node kind.
int GranteeTypeToNodeKind(int type)
{
    // Kinds without a node, such as gkNone, fall through to nkNone. Database triggers share
    // gkTrigger with table triggers here; FillRows tells them apart afterwards.
    switch (type) {
    case gkUser:
        return nkUser;
    case gkRole:
        return nkRole;
    case gkProcedure:
        return nkProcedure;
    case gkTrigger:
        return nkTrigger;
    case gkView:
        return nkView;
    default:
        return nkNone;
    }
}

// Grant object kind to node kind (a table is told from a view by the caller).
int GrantObjectTypeToNodeKind(int type)
{
    // A relation answers nkView first because the grant kind does not separate tables from views.
    // FillRows changes it to nkTable when no view has that name.
    switch (type) {
    case gokRelation:
        return nkView;
    case gokProcedure:
        return nkProcedure;
    case gokRole:
        return nkRole;
    default:
        return nkNone;
    }
}

bool IsSysdba(const QString& name)
{
    return name.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Writes name and kind only when an object was chosen, so on false the caller's values stay as
// they were.
bool SelectGranteeObject(TMetaDatabase* database, const QString& ownerName, bool grantee,
                         int ownerKind, QString& name, int& kind)
{
    int32_t chosen = -1;
    TMetaObject* object = SelectGrantObject(database, chosen, ownerName, ownerKind, grantee);
    if (!object)
        return false;
    name = QString::fromUtf8(object->GetName());
    kind = chosen;
    return true;
}

// Returns the function-local hook by reference, so assigning to the result replaces the selection
// dialog for later calls. It starts out as SelectGranteeObject, and aAddObjectExecute does nothing
// while it is empty.
TSelectGranteeObject& SelectGranteeObjectHook()
{
    static TSelectGranteeObject hook = SelectGranteeObject;
    return hook;
}

TPermitionsFrame::TPermitionsFrame(QWidget* owner) : TLocalizedFrame(owner)
{
    setObjectName(QStringLiteral("PermitionsFrame"));
    auto* box = Unpadded(new QVBoxLayout(this));
    box->setSpacing(0);
    tcTabs = new TTabControl(this, QStringLiteral("tcTabs"));
    tcTabs->SetTabs({Loc("sPrivilegesFor", "Privileges for"), Loc("sPrivilegesOn", "Privileges on")});
    box->addWidget(tcTabs);
    frmGrants = Named("frmGrants", CreateForm<TGrantsFrame>(this));
    box->addWidget(frmGrants, 1);
    aAddObject = FrameActions()->Add(QStringLiteral("aAddObject"), QStringLiteral("Add Grantee Object"),
                                     scNone, AddObjectImage);
    aAddObject->SetHint(QStringLiteral("Add Grantee Object"));
    aAddObject->SetCategory(QStringLiteral("Grant"));
    aAddObject->OnExecute = [this](TAction*) { aAddObjectExecute(); };
    addAction(aAddObject);

    // Hidden tabs must not reload: SetObject changes the index of a hidden tab control and then
    // calls Reload itself. isVisibleTo(this) looks only at the tabs' own state within the frame,
    // so it also holds while the frame itself is not on screen.
    tcTabs->OnChange = [this](TTabControl*) {
        if (tcTabs->isVisibleTo(this))
            Reload();
    };
    frmGrants->OnFill = [this](TGrantsFrame*) { FillRows(); };
    frmGrants->OnQuery = [this](TGrantsFrame*, const QString& name, int question, int kind) {
        return GranteeQuestion(name, question, kind);
    };
    // On tab On each row is an object of its own, so the row's type decides. On tab For every row
    // concerns the same object, so the type comes from FKind and the row type is ignored.
    frmGrants->OnIsPrivilegeApplicable = [this](TGrantsFrame*, int privilege, int rowType) {
        const int type = tcTabs->TabIndex() == TabOn ? rowType : TGrantsFrame::GetGrantObjectType(FKind);
        return IsPrivilegeApplicable(privilege, type);
    };
    // Both outputs keep the grid's initial values when there is no grant to ask. The record is set
    // only if a permission is found for this object, column and type. The flags are filled only
    // for the relation itself, that is with an empty column, because only tables and views have
    // column privileges to sum up.
    frmGrants->OnGetPrivileges = [this](TGrantsFrame*, const QString& name, int& flags,
                                        std::optional<TIBPrivilegeRecord>& record, int kind,
                                        const QString& column) {
        const TParties parties = Parties(name, kind);
        TIBGrant* grant = GrantOf(parties);
        if (!grant)
            return;
        if (grant->Permissions().FindPermission(parties.Object, column, parties.ObjectType))
            record = grant->GetObjectPrivileges(parties.Object, column, parties.ObjectType);
        if (parties.ObjectType == gokRelation && column.isEmpty())
            flags = grant->GetColumnPrivileges(parties.Object);
    };
    frmGrants->OnSetPrivilege = [this](TGrantsFrame*, const QString& name, int state, int privilege,
                                       int kind, const QString& column) {
        const TParties parties = Parties(name, kind);
        if (TIBGrant* grant = GrantOf(parties))
            grant->SetObjectPrivilege(parties.Object, column, uint8_t(state), privilege,
                                      parties.ObjectType);
    };
    frmGrants->OnSetPrivileges = [this](TGrantsFrame*, const QString& name,
                                        const TIBPrivilegeRecord& states, int kind,
                                        const QString& column) {
        const TParties parties = Parties(name, kind);
        if (TIBGrant* grant = GrantOf(parties))
            grant->SetObjectPrivileges(parties.Object, column, states, parties.ObjectType);
    };
    // Columns belong to the object side of the grant: the row's object on tab On, the shown object
    // on tab For. For view V on tab For, each grantee row therefore lists the fields of V.
    frmGrants->OnGetColumns = [this](TGrantsFrame*, const QString& name, QStringList& columns, int kind) {
        const bool on = tcTabs->TabIndex() == TabOn;
        const QString object = on ? PlainName(name, kind) : FName;
        const int objectKind = on ? kind : FKind;
        auto* db = qobject_cast<TIFDatabase*>(Database());
        if (!db)
            return;
        // Stays null for kinds that are neither table nor view, and the column list is then left
        // as it came in.
        TMetaItemsCollection* fields = nullptr;
        if (objectKind == nkTable)
            fields = db->GetTableFields(object.toUtf8(), false);
        else if (objectKind == nkView)
            fields = db->GetViewFields(object.toUtf8(), false);
        if (!fields)
            return;
        QByteArrayList names;
        fields->FillObjectNames(names, false, false);
        for (const QByteArray& field : names)
            columns << QString::fromUtf8(field);
    };
    // An empty caption doubles as the answer no, so ColumnPanelCaption alone decides whether a row
    // has a column panel.
    frmGrants->OnCanShowColumns = [this](TGrantsFrame* grid, int kind, QString& caption) {
        caption = ColumnPanelCaption(kind, grid->CurrentName());
        return !caption.isEmpty();
    };
    frmGrants->OnChanged = [this](TcxTreeList*) { GridChanged(); };
    frmGrants->OnActionsUpdated = [this](TGrantsFrame*) { TidyPopupMenu(); };
}

TPermitionsFrame::~TPermitionsFrame()
{
    // The owner's permission menu keeps no entry of a frame that is gone. The owner is
    // not asked: it may be the widget whose destruction deletes this frame.
    if (FOwnerMenu)
        for (TAction* action : Commands())
            FOwnerMenu->removeAction(action);
}

TMetaDatabase* TPermitionsFrame::Database() const
{
    return qobject_cast<TMetaDatabase*>(FDatabase.data());
}

// The order is part of the contract: BuildMenus starts groups at indexes 3, 6 and 9, and
// TidyPopupMenu treats index 9 as Add Grantee Object. Inserting or moving a command means changing
// those numbers too.
QList<TAction*> TPermitionsFrame::Commands() const
{
    return {frmGrants->aGrant,       frmGrants->aRevoke,      frmGrants->aGrantWithGO,
            frmGrants->aGrantAll,    frmGrants->aRevokeAll,   frmGrants->aGrantAllWGO,
            frmGrants->aGrantOnAll,  frmGrants->aRevokeOnAll, frmGrants->aGrantOnAllWGO,
            aAddObject};
}

// Null when there is no database, when it is not a TIFDatabase, or when its grant collection is
// not a TIBGrants, so callers have to check.
TIBGrants* TPermitionsFrame::Grants() const
{
    auto* db = qobject_cast<TIFDatabase*>(Database());
    return db ? qobject_cast<TIBGrants*>(db->GetObjectCollection(ifobGrant)) : nullptr;
}

// Undoes the caption given to table triggers by GetObjectExplorerPath, since grants are looked up
// by bare name. Rows of other kinds, database triggers included, already carry the plain name.
QString TPermitionsFrame::PlainName(const QString& rowName, int rowKind) const
{
    if (rowKind != nkTrigger)
        return rowName;
    if (TIFServer* server = GetIFServer())
        return server->ExtractNameFromCaption(Database(), rowKind, rowName, false);
    // Without a server the text before the first " on " is taken: "TR1 on T1" has it at position 3
    // and gives "TR1". A caption without it is returned whole.
    const qsizetype at = rowName.indexOf(QStringLiteral(" on "));
    return at < 0 ? rowName : rowName.left(at);
}

// Decides which side of the grant the row stands for. With procedure P shown on tab On, a row for
// table T gives grantee P and object T; with view V shown on tab For, a row for user U gives
// grantee U and object V. Reading and writing privileges both go through here, so they address the
// same entry.
TPermitionsFrame::TParties TPermitionsFrame::Parties(const QString& rowName, int rowKind) const
{
    TParties parties;
    if (tcTabs->TabIndex() == TabOn) {
        parties.Grantee = FName;
        parties.GranteeType = TGrantsFrame::GetGranteeType(FKind);
        parties.Object = PlainName(rowName, rowKind);
        parties.ObjectType = TGrantsFrame::GetGrantObjectType(rowKind);
    } else {
        parties.Grantee = PlainName(rowName, rowKind);
        parties.GranteeType = TGrantsFrame::GetGranteeType(rowKind);
        parties.Object = FName;
        parties.ObjectType = TGrantsFrame::GetGrantObjectType(FKind);
    }
    return parties;
}

// An empty grantee is stopped here so that FindOrAddGrant is not asked for a nameless entry.
// Callers take null as nothing to read or write.
TIBGrant* TPermitionsFrame::GrantOf(const TParties& parties) const
{
    TIBGrants* grants = Grants();
    if (!grants || parties.Grantee.isEmpty())
        return nullptr;
    return grants->FindOrAddGrant(parties.Grantee.toUtf8(), parties.GranteeType);
}

// FKind and FName have to be set before the tab index changes, because a change of visible tabs
// reloads the grid from them. Procedures and views can stand on either side of a grant and get
// both tabs. Triggers act only as grantees and are pinned to tab On; other kinds are pinned to tab
// For. The hidden cases hide the tabs before setting the index, which keeps the change handler
// from reloading, and the closing Reload covers every case.
void TPermitionsFrame::SetObject(TMetaDatabase* database, const QString& caption, int nodeKind)
{
    if (database != Database()) {
        FDatabase = database;
        frmGrants->SetDatabase(database);
    }
    FKind = nodeKind;
    FCaption = caption;
    TIFServer* server = GetIFServer();
    FName = server ? server->ExtractNameFromCaption(database, nodeKind, caption, false) : caption;
    if (nodeKind == nkProcedure || nodeKind == nkView) {
        tcTabs->show();
        tcTabs->SetTabIndex(TabFor);
    } else if (nodeKind == nkTrigger || nodeKind == nkDBTrigger) {
        tcTabs->hide();
        tcTabs->SetTabIndex(TabOn);
    } else {
        tcTabs->hide();
        tcTabs->SetTabIndex(TabFor);
    }
    Reload();
}

// The grants are read before the grid refreshes, so that rows filled from the collection see the
// loaded entries. Without a connection the read is skipped and the grid still refreshes with what
// is there.
void TPermitionsFrame::Reload()
{
    auto* db = qobject_cast<TIFDatabase*>(Database());
    TIBGrants* grants = Grants();
    // A registered database reads its grants when it never did; a project has them loaded
    // by its editor.
    if (db && grants && !qobject_cast<TIFProject*>(db) && db->GetConnected() &&
        !grants->IsRefreshed())
        RunModelWork(db, [grants] { grants->Refresh(); });
    frmGrants->Refresh();
}

// The grants collection gives bare names with grant kinds; each pair becomes a row with a node
// kind and, for table triggers, a caption. Without a database or grants no rows are added.
void TPermitionsFrame::FillRows()
{
    auto* db = qobject_cast<TIFDatabase*>(Database());
    TIBGrants* grants = Grants();
    if (!db || !grants)
        return;
    QList<QPair<QString, int>> entries;
    const bool on = tcTabs->TabIndex() == TabOn;
    if (on)
        grants->GetGranteeObjects(FName.toUtf8(), TGrantsFrame::GetGranteeType(FKind), entries);
    else
        grants->GetObjectGrantees(FName, TGrantsFrame::GetGrantObjectType(FKind), entries);
    TRefreshableMetaCollection* views = db->GetObjectCollection(ifobView);
    TRefreshableMetaCollection* triggers = db->GetObjectCollection(ifobTrigger);
    for (const auto& [name, type] : entries) {
        int kind = on ? GrantObjectTypeToNodeKind(type) : GranteeTypeToNodeKind(type);
        QString row = name;
        // Settles table or view by looking for a view of that name. If the view collection is
        // missing or does not hold the name, the row counts as a table.
        if (on && type == gokRelation && !(views && views->FindByName(name.toUtf8(), -1)))
            kind = nkTable;
        // Only names found among the table triggers get the explorer caption that PlainName later
        // strips. The rest become nkDBTrigger and keep their plain name.
        if (kind == nkTrigger) {
            if (triggers && triggers->FindByName(name.toUtf8(), -1))
                row = GetObjectExplorerPath(db, name, ifobTrigger);
            else
                kind = nkDBTrigger;
        }
        frmGrants->AddObject(row, {}, kind);
    }
}

// Answers for the grantee of the row, which on tab On is the shown object for all rows.
bool TPermitionsFrame::GranteeQuestion(const QString& rowName, int question, int rowKind)
{
    QString grantee;
    int type = gkNone;
    if (tcTabs->TabIndex() == TabOn) {
        grantee = FName;
        type = TGrantsFrame::GetGranteeType(FKind);
    } else {
        grantee = PlainName(rowName, rowKind);
        type = TGrantsFrame::GetGranteeType(rowKind);
    }
    switch (question) {
    case gqEditable:
        return !grantee.isEmpty();
    case gqOwner:
        // Only the user SYSDBA, in any letter case, counts as owner; a role of the same name does
        // not.
        return type == gkUser && IsSysdba(grantee);
    case gqGrantOption:
        // Users and roles may receive the grant option; for procedures, triggers and views the
        // answer is no.
        return type == gkUser || type == gkRole;
    default:
        return false;
    }
}

// Empty unless the object is a relation and both names are known; OnCanShowColumns relies on that.
// With the default text, grantee BOB and object V1 give " Column permissions of 'BOB' on 'V1'".
QString TPermitionsFrame::ColumnPanelCaption(int rowKind, const QString& rowName)
{
    const TParties parties = Parties(rowName, rowKind);
    if (parties.ObjectType != gokRelation || parties.Grantee.isEmpty() || parties.Object.isEmpty())
        return {};
    return QStringLiteral(" ") + LocalizeFormat(QStringLiteral("sColPrivsCapt"),
                                                QStringLiteral("Column permissions of '%s' on '%s'"),
                                                {parties.Grantee, parties.Object});
}

// In a project the permission flag is OR-ed into the changed kinds, so marks set by other edits
// survive. The host is told in either case.
void TPermitionsFrame::GridChanged()
{
    if (auto* project = qobject_cast<TIFProject*>(Database()))
        project->Project().SetChangedKinds(project->ChangedKinds() | PermissionsChangedFlag);
    if (OnChanged)
        OnChanged(this);
}

// An action does not follow the enabled state of the widget that holds it, so aAddObject is
// switched by hand.
void TPermitionsFrame::changeEvent(QEvent* event)
{
    TLocalizedFrame::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    aAddObject->setEnabled(isEnabled());
    if (OnEnabledChanged)
        OnEnabledChanged(this);
}

// Adds a row for a newly chosen grantee (tab For) or object (tab On); it sets no privilege itself.
// A cancelled choice, an empty name or an entry already present ends it without a message.
void TPermitionsFrame::aAddObjectExecute()
{
    TIBGrants* grants = Grants();
    const TSelectGranteeObject& select = SelectGranteeObjectHook();
    if (!grants || !select)
        return;
    const bool forTab = tcTabs->TabIndex() == TabFor;
    QString name;
    int kind = nkNone;
    if (!select(Database(), FName, forTab, FKind, name, kind) || name.isEmpty())
        return;
    const QString plain = PlainName(name, kind);
    if (forTab) {
        QList<QPair<QString, int>> grantees;
        grants->GetObjectGrantees(FName, TGrantsFrame::GetGrantObjectType(FKind), grantees);
        for (const auto& grantee : grantees)
            if (grantee.first == plain)
                return;
    } else {
        // On tab On the check looks for a permission on the whole object, with an empty column,
        // held by the shown grantee.
        TIBGrant* own = grants->FindOrAddGrant(FName.toUtf8(), TGrantsFrame::GetGranteeType(FKind));
        if (own->Permissions().FindPermission(plain, {}, TGrantsFrame::GetGrantObjectType(kind)))
            return;
    }
    QString row = plain;
    // The row gets the same caption form as in FillRows, so PlainName can turn it back later.
    if (kind == nkTrigger)
        row = GetObjectExplorerPath(Database(), plain, ifobTrigger);
    frmGrants->AddObject(row, {}, kind);
}

// May be called again: the popup and the owner's menu are filled once, while navigation items are
// made for each nav bar that differs from the last. The owner interface has to be set before the
// first call, because a later one no longer reaches the owner's menu.
void TPermitionsFrame::BuildMenus(TNavBar* navBar)
{
    const QList<TAction*> commands = Commands();
    // Group marks before Grant All, Grant on All and Add Grantee Object.
    auto startsGroup = [](int index) { return index == 3 || index == 6 || index == 9; };
    if (!FPopup) {
        FPopup = Named("pmPermissions", new QMenu(this));
        for (int i = 0; i < commands.size(); ++i) {
            if (startsGroup(i))
                FPopupEntries << FPopup->addSeparator();
            TAction* command = commands[i];
            // The popup gets its own entries instead of the commands themselves, so TidyPopupMenu
            // can hide one here without hiding the command elsewhere. A click is passed on to the
            // command.
            QAction* entry = FPopup->addAction(command->icon(), command->text());
            entry->setObjectName(command->objectName());
            connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
            FPopupEntries << entry;
        }
        frmGrants->SetPopupMenu(FPopup);
        if (FOwnerInterface)
            if (QMenu* menu = FOwnerInterface->GetPermissionsMenu()) {
                FOwnerMenu = menu;
                menu->addSeparator();
                for (int i = 0; i < commands.size(); ++i) {
                    if (startsGroup(i))
                        menu->addSeparator();
                    // Here the commands themselves go into the menu, so it follows their state
                    // directly. The destructor takes them out again through FOwnerMenu.
                    menu->addAction(commands[i]);
                }
            }
    }
    if (navBar && navBar != FNavBar) {
        FNavBar = navBar;
        FNavItems.clear();
        for (TAction* command : commands) {
            // Dropping the first letter of the action name gives the item name: "aAddObject"
            // becomes "nbiAddObject".
            TNavBarItem* item = navBar->AddItem(
                QStringLiteral("nbi") + command->objectName().mid(1), command->text());
            SetNavBarItemAction(item, command);
            FNavItems << item;
        }
    }
    TidyPopupMenu();
}

// Brings the popup in line with the commands and shows a separator only between two visible
// entries. Each separator starts hidden and waits for the next visible entry. If commands 3 to 5
// are all disabled, the separator before 3 is replaced by the one before 6, so two never stand
// together; if nothing was visible before, none is shown at the top.
void TPermitionsFrame::TidyPopupMenu()
{
    // The grid can report action updates before BuildMenus has made the popup.
    if (!FPopup)
        return;
    const QList<TAction*> commands = Commands();
    // Entries: command i sits after the separators before it.
    bool shownBefore = false;
    int command = 0;
    QAction* pendingSeparator = nullptr;
    for (QAction* entry : FPopupEntries) {
        if (entry->isSeparator()) {
            entry->setVisible(false);
            pendingSeparator = entry;
            continue;
        }
        TAction* action = commands.value(command);
        // The three privilege groups show what can run; Add Grantee Object always shows.
        const bool visible = command == 9 ? aAddObject->isVisible() : action && action->isEnabled();
        entry->setEnabled(action && action->isEnabled());
        entry->setVisible(visible);
        if (visible) {
            if (pendingSeparator && shownBefore)
                pendingSeparator->setVisible(true);
            pendingSeparator = nullptr;
            shownBefore = true;
        }
        // Counts commands only; separators skip this line through continue, which keeps the index
        // in step with Commands().
        ++command;
    }
}

// ---------------------------------------------------------------------------------------

void CreatePermissionsFrame(TPermitionsFrame*& frame, QWidget* editor, QWidget* page,
                            TNavBar* navBar)
{
    // An existing frame is kept as it is and not attached again.
    if (frame)
        return;
    frame = CreateForm<TPermitionsFrame>(editor);
    ApplyCurrentAppearance(frame);
    AttachPermissionsFrame(frame, page, navBar);
}

// The parent widget is the owner and must implement IEditorPermissionsInterface. It is read before
// the frame is put into the page, and the interface is set before BuildMenus, which takes the
// owner's menu from it. Each missing part raises an exception.
void AttachPermissionsFrame(TPermitionsFrame* frame, QWidget* page, TNavBar* navBar)
{
    QWidget* owner = frame ? frame->parentWidget() : nullptr;
    if (!owner)
        throw Exception(QStringLiteral("Wrong parameters: owner is not assigned"));
    auto* owned = dynamic_cast<IEditorPermissionsInterface*>(owner);
    if (!owned)
        throw Exception(QStringLiteral("Wrong parameters: IEditorPermissionsInterface required"));
    frame->SetOwnerInterface(owned);
    if (!page)
        throw Exception(QStringLiteral("Wrong parameters: parent is not assigned"));
    PutIntoPanel(page, frame);
    frame->BuildMenus(navBar);
}

void SetPermissionsObject(TPermitionsFrame* frame, TMetaDatabase* database,
                          const QString& caption, int nodeKind)
{
    if (frame)
        frame->SetObject(database, caption, nodeKind);
}

void ShowPermissionActions(TPermitionsFrame* frame)
{
    if (frame)
        for (TAction* action : frame->Commands())
            action->setVisible(true);
}

void HidePermissionActions(TPermitionsFrame* frame)
{
    if (frame)
        for (TAction* action : frame->Commands())
            action->setVisible(false);
}

// Links already in the group are skipped, so repeated calls add no duplicates. Nothing is added
// until BuildMenus has been given a nav bar.
void AddPermissionNavItems(TPermitionsFrame* frame, TNavBarGroup* group)
{
    if (!frame || !group)
        return;
    for (TNavBarItem* item : frame->NavItems())
        if (!group->Links().contains(item))
            group->AddLink(item);
}

void LoadPermissionLayout(TPermitionsFrame* frame, TFormStorage* storage)
{
    if (frame)
        frame->frmGrants->LoadLayout(storage);
}

void SavePermissionLayout(TPermitionsFrame* frame, TFormStorage* storage)
{
    if (frame)
        frame->frmGrants->SaveLayout(storage);
}

void InstallPermissionsFrameCreator()
{
    // An owner that is not a widget casts to null and gives a frame without a parent, which
    // AttachPermissionsFrame refuses.
    RegisterFormCreator(creators::kCreatePermitionsFrame, [](QObject* owner) -> QObject* {
        return CreateForm<TPermitionsFrame>(qobject_cast<QWidget*>(owner));
    });
}

void RemovePermissionsFrameCreator()
{
    UnregisterFormCreator(creators::kCreatePermitionsFrame);
}

} // namespace harlock
