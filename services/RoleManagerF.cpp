/*
 * Lets the user list, add, delete and describe database roles and edit their members.
 * TfmRoleManager fills its tree from the role collection; the focused row determines FCurrentRole,
 * on which the description and the edit and delete commands rely. Its commands change the model
 * objects, report that with ObjectChanged and rebuild the list, finding roles again by name.
 * TfmRoleMembers works on one role and writes the choice back in Apply. CreateRole does without
 * the window and has the compile executor create the role at once. Questions and messages go
 * through RoleToolHooks where a hook is set.
 */
#include "services/RoleManagerF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Exception.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

// Plain text replacement, not printf formatting: each "%s" in the localized text becomes the same
// value, so a text can carry only one distinct argument.
QString Format(const char* id, const char* text, const QString& value)
{
    return Loc(id, text).replace(QLatin1String("%s"), value);
}

// A QPointer turns null when the window is destroyed, so Instance() then returns null and
// ShowRoleManager makes a new window.
QPointer<TfmRoleManager> gRoleManager;

// Like AskConfirm and ShowError below, this asks the hook first and opens the real dialog only
// when none is set. value goes in as the proposal and comes out as the entry.
bool AskInput(const QString& caption, const QString& prompt, QString& value)
{
    if (RoleToolHooks().Input)
        return RoleToolHooks().Input(caption, prompt, value);
    return InputQueryText(caption, prompt, value);
}

bool AskConfirm(const QString& text, bool warning)
{
    if (RoleToolHooks().Confirm)
        return RoleToolHooks().Confirm(text, warning);
    return warning ? ConfirmWarning(text) : ConfirmMessage(text);
}

void ShowError(const QString& text)
{
    if (RoleToolHooks().Error)
        RoleToolHooks().Error(text);
    else
        ErrorMessage(text);
}

TRefreshableMetaCollection* RolesOf(TIFDatabase* database)
{
    return database ? database->GetObjectCollection(ifobRole) : nullptr;
}

// Null for a null database, for an unknown name and for an object that is not a TIFRole, so
// callers need a single check.
TIFRole* FindRole(TIFDatabase* database, const QString& name)
{
    TRefreshableMetaCollection* roles = RolesOf(database);
    return roles ? qobject_cast<TIFRole*>(roles->FindByName(name.toUtf8(), -1)) : nullptr;
}

// Asks for a role name until it is new and not empty; false on Cancel.
bool AskRoleName(TIFDatabase* database, QString& name)
{
    // name keeps the last entry between rounds, so a rejected name is offered again for
    // correction. An empty entry asks again without a message.
    for (;;) {
        if (!AskInput(Loc("sAddRole", "Add role"), Loc("sNewRoleName", "New role name"), name))
            return false;
        name = name.trimmed();
        // Capitalized before the lookup, so that "clerk" is compared as "CLERK", the name the role
        // would get.
        if (database && database->IsCapitalizingNames())
            name = name.toUpper();
        if (name.isEmpty())
            continue;
        if (FindRole(database, name)) {
            ShowError(Format("sRoleExists", "Role named \"%s\" already exists. Try to enter another role name", name));
            continue;
        }
        return true;
    }
}

// Compares the whole version number: 10 gives false, 11 gives true. The manager shows its
// description panel only on true.
bool DescriptionSupported(TIFDatabase* database)
{
    return database && int(database->OnDiskStructureVersion()) > 10;
}

} // namespace

// One set of hooks for the whole program, made on the first call. The reference is writable, so
// callers install or clear hooks through it.
TRoleToolHooks& RoleToolHooks()
{
    static TRoleToolHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- role manager

TfmRoleManager* TfmRoleManager::Instance() { return gRoleManager.data(); }

TfmRoleManager::TfmRoleManager(QWidget* parent) : TfmDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmRoleManager"));
    SetObjectName(Loc("sRoleManager", "Role Manager"));
    gRoleManager = this;

    auto* box = Unpadded(new QVBoxLayout(ClientPanel()));
    auto* splitter = new QSplitter(Qt::Vertical, ClientPanel());
    box->addWidget(splitter);
    tlList = new TcxTreeList(splitter, QStringLiteral("tlList"));
    tlList->CreateColumn(Loc("sRoleName", "Role Name"), QStringLiteral("tlListName"))->SetWidth(200);
    tlList->CreateColumn(Loc("sOwner", "Owner"), QStringLiteral("tlListOwner"))->SetWidth(140);
    tlList->CreateColumn(Loc("sMembers", "Members"), QStringLiteral("tlListMembers"))->SetWidth(360);
    tlList->setRootIsDecorated(false);
    paDescription = Named("paDescription", new QWidget(splitter));
    auto* descriptionBox = Unpadded(new QVBoxLayout(paDescription));
    lbDescription = Named("lbDescription", new QLabel(paDescription));
    descriptionBox->addWidget(lbDescription);
    meDescription = Named("meDescription", new QPlainTextEdit(paDescription));
    descriptionBox->addWidget(meDescription);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    aAddRole = ObjectActions()->Add(QStringLiteral("aAddRole"), Loc("aAddRole", "Add Role..."));
    aDeleteRole = ObjectActions()->Add(QStringLiteral("aDeleteRole"), Loc("aDeleteRole", "Delete Role"));
    aEditRoleMembers =
        ObjectActions()->Add(QStringLiteral("aEditRoleMembers"), Loc("aEditRoleMembers", "Edit Role Members"));
    aAddRole->OnExecute = [this](TAction*) { aAddRoleExecute(); };
    aDeleteRole->OnExecute = [this](TAction*) { aDeleteRoleExecute(); };
    aEditRoleMembers->OnExecute = [this](TAction*) { aEditRoleMembersExecute(); };
    // Name serves twice, as the navigation item's object name and as the key of its localized
    // caption; Caption is the fallback text.
    const struct {
        const char* Name;
        const char* Caption;
        TAction* Action;
    } items[] = {{"nbiAddRole", "Add role", aAddRole},
                 {"nbiEditRoleMembers", "Edit role members", aEditRoleMembers},
                 {"nbiDeleteRole", "Delete role", aDeleteRole}};
    for (const auto& i : items) {
        TNavBarItem* item = NavBar()->AddItem(QString::fromLatin1(i.Name), Loc(i.Name, i.Caption));
        SetNavBarItemAction(item, i.Action);
        ToolsGroup()->AddLink(item);
    }
    tlList->addActions({aAddRole, aEditRoleMembers, aDeleteRole});
    tlList->setContextMenuPolicy(Qt::ActionsContextMenu);
    tlList->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) { FocusChanged(); };
    tlList->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        // The double-click goes around the action, so the enabled state is checked here; a click
        // outside the rows has no node and does nothing.
        if (hit.Node && aEditRoleMembers->isEnabled())
            aEditRoleMembersExecute();
    };
    connect(meDescription, &QPlainTextEdit::textChanged, this, [this] { DescriptionChanged(); });
    // Stays hidden until SetDatabase knows whether the database supports descriptions.
    paDescription->hide();
}

TfmRoleManager::~TfmRoleManager() = default;

TRefreshableMetaCollection* TfmRoleManager::Roles() const { return GetToolCollection(); }

void TfmRoleManager::SetDatabase(TMetaDatabase* database)
{
    // Setting the same database again leaves everything as it is, including a user list error
    // report that has been switched off.
    if (SameDatabase(GetDatabase(), database))
        return;
    TfmDBDependTool::SetDatabase(database);
    // A new database may fail for its own reasons, so its first user list error is shown again.
    FReportUserErrors = true;
    paDescription->setVisible(DescriptionSupported(GetSourceDatabase()));
}

void TfmRoleManager::DatabaseActivated()
{
    TfmDBDependTool::DatabaseActivated();
    FillList(FCurrentRole ? QString::fromUtf8(FCurrentRole->GetName()) : QString(), false);
}

void TfmRoleManager::RefreshObjects()
{
    // The name is copied before the base class refreshes, and FillList finds the row again by that
    // name instead of relying on the old pointer.
    const QString current = FCurrentRole ? QString::fromUtf8(FCurrentRole->GetName()) : QString();
    TfmDBDependTool::RefreshObjects();
    FillList(current, true);
    if (IExplorerWindow* explorer = GetExplorerWindow(); explorer && GetSourceDatabase())
        explorer->RefreshObjects(ogRoles, GetSourceDatabase(), true, true, true, true);
}

// Rebuilds the tree and picks the row to focus: the role named focus, else with keepPosition the
// row at the old index, else the first one. With index 4 focused and four rows left, min(4, 3)
// gives the last row.
void TfmRoleManager::FillList(const QString& focus, bool keepPosition)
{
    // Read before Clear, which removes the node that the index comes from.
    const int kept = keepPosition && tlList->FocusedNode() ? tlList->FocusedNode()->Index() : -1;
    tlList->BeginUpdate();
    FCurrentRole = nullptr;
    tlList->Clear();
    TcxTreeListNode* chosen = nullptr;
    if (TRefreshableMetaCollection* roles = Roles())
        for (int i = 0; i < roles->Count(); ++i) {
            auto* role = qobject_cast<TIFRole*>(roles->GetItem(i));
            if (!role)
                continue;
            TcxTreeListNode* node = tlList->Add();
            node->SetValues(0, QString::fromUtf8(role->GetName()));
            node->SetValues(1, QString::fromUtf8(role->GetRoleOwner()).trimmed());
            node->SetValues(2, role->GetRoleMembers().join(QStringLiteral(", ")));
            node->SetImageIndex(nkRole);
            if (!focus.isEmpty() && node->Texts(0) == focus)
                chosen = node;
        }
    if (!chosen && kept >= 0 && tlList->Count() > 0)
        chosen = tlList->Items(std::min(kept, tlList->Count() - 1));
    if (!chosen && tlList->Count() > 0)
        chosen = tlList->Items(0);
    tlList->EndUpdate();
    if (chosen) {
        tlList->SetFocusedNode(chosen);
        chosen->SetSelected(true);
    }
    // Called directly so that FCurrentRole, the description and the actions are also brought up to
    // date when the list is empty and no row gets focus.
    FocusChanged();
    ObjectActionsUpdate();
}

// One line per row in the form "name|owner|members", for example "CLERK|SYSDBA|USER1, USER2".
QStringList TfmRoleManager::Rows() const
{
    QStringList rows;
    for (int i = 0; i < tlList->Count(); ++i) {
        TcxTreeListNode* node = tlList->Items(i);
        rows << node->Texts(0) + QLatin1Char('|') + node->Texts(1) + QLatin1Char('|') + node->Texts(2);
    }
    return rows;
}

// An unknown name leaves the focus where it was; FocusChanged still runs and reads the current
// role again.
void TfmRoleManager::FocusRole(const QString& name)
{
    for (int i = 0; i < tlList->Count(); ++i)
        if (tlList->Items(i)->Texts(0) == name)
            tlList->SetFocusedNode(tlList->Items(i));
    FocusChanged();
}

// isHidden() reflects the panel's own setting. isVisible() would also be false while the window
// has not been shown yet, and FocusChanged would then skip the description.
bool TfmRoleManager::DescriptionVisible() const { return !paDescription->isHidden(); }

void TfmRoleManager::FocusChanged()
{
    TcxTreeListNode* node = tlList->FocusedNode();
    TRefreshableMetaCollection* roles = Roles();
    // The row holds only text, so the role is looked up by the name in column 0; a name no longer
    // in the collection gives null and so disables editing and deleting.
    FCurrentRole = node && roles ? qobject_cast<TIFRole*>(roles->FindByName(node->Texts(0).toUtf8(), -1)) : nullptr;
    if (DescriptionVisible()) {
        // setPlainText emits textChanged. Without the flag, DescriptionChanged would write the
        // text just shown back to the role and report a change on each move between rows.
        FShowingDescription = true;
        meDescription->setPlainText(FCurrentRole ? FCurrentRole->GetCommentText() : QString());
        meDescription->setEnabled(FCurrentRole != nullptr);
        FShowingDescription = false;
        lbDescription->setText(
            Format("sRoleDescription", "Role Description [%s]",
                   FCurrentRole ? QString::fromUtf8(FCurrentRole->GetName()) : QString()));
    }
    ObjectActionsUpdate();
}

void TfmRoleManager::DescriptionChanged()
{
    if (FShowingDescription || !FCurrentRole)
        return;
    // Runs on each edit of the text, so the role's comment follows the typing and no separate step
    // is needed to store it.
    FCurrentRole->SetComment(meDescription->toPlainText());
    ObjectChanged();
}

void TfmRoleManager::ObjectActionsUpdate()
{
    TfmDBDependTool::ObjectActionsUpdate();
    // The three actions are made together in the constructor, so checking one stands for all.
    if (!aAddRole)
        return;
    const bool bound = GetToolDatabase() != nullptr;
    // Adding needs only a database, while editing and deleting also need a focused row whose role
    // was found.
    aAddRole->setEnabled(bound);
    aEditRoleMembers->setEnabled(bound && tlList->FocusedNode() && FCurrentRole);
    aDeleteRole->setEnabled(aEditRoleMembers->isEnabled());
}

void TfmRoleManager::aAddRoleExecute()
{
    TRefreshableMetaCollection* roles = Roles();
    if (!roles)
        return;
    QString name;
    if (!AskRoleName(GetToolDatabase(), name))
        return;
    // The role is added to the tool's collection only, and no statement is run here; CreateRole is
    // the way that creates it in the database directly.
    auto* role = qobject_cast<TIFRole*>(roles->Add());
    if (!role)
        return;
    role->SetName(name.toUtf8());
    ObjectChanged();
    FillList(name, false);
}

void TfmRoleManager::aDeleteRoleExecute()
{
    TIFRole* role = FCurrentRole;
    if (!role || !Project())
        return;
    const QString name = QString::fromUtf8(role->GetName());
    // A system role takes two confirmations, this warning and then the ordinary question;
    // declining either one leaves the role alone.
    if (role->GetSystem() &&
        !AskConfirm(Format("sSystemRoleDelete", "The role \"%s\" is a SYSTEM role. Are you sure you wish to delete it?",
                           name),
                    true))
        return;
    if (!AskConfirm(Format("sRoleDelete", "Are you sure you wish to delete role \"%s\"?", name), false))
        return;
    Project()->DropObject(role);
    // Cleared before ObjectChanged, so that nothing it sets off works with the dropped role.
    FCurrentRole = nullptr;
    ObjectChanged();
    // With no name to look for, the focus stays at the same index: deleting index 2 of five rows
    // focuses the row that moved up to 2, deleting index 4 focuses 3.
    FillList({}, true);
}

void TfmRoleManager::aEditRoleMembersExecute()
{
    if (!FCurrentRole)
        return;
    const QString name = QString::fromUtf8(FCurrentRole->GetName());
    // True only when the dialog was accepted and the role counts as modified. From then on, a
    // failing user list falls back silently until another database is set.
    if (EditRoleMembers(GetToolDatabase(), name, FReportUserErrors)) {
        FReportUserErrors = false;
        ObjectChanged();
    }
    FillList(name, false);
}

// ---------------------------------------------------------------- members dialog

TfmRoleMembers::TfmRoleMembers(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmRoleMembers"));
    resize(520, 360);
    auto* box = new QVBoxLayout(this);
    dlUsers = new TExtraDualList(this, QStringLiteral("dlUsers"));
    dlUsers->SetLeftCaption(Loc("sAvailableUsers", "Available Users"));
    dlUsers->SetRightCaption(Loc("sSelectedUsers", "Selected Users"));
    dlUsers->SetBtnOptions(TExtraDualList::boText);
    dlUsers->SetButtonCaptions({Loc("sAddAll", "Add all"), Loc("sAddSelected", "Add selected"),
                                Loc("sRemoveSelected", "Remove selected"), Loc("sRemoveAll", "Remove all")});
    dlUsers->SetBtnsWidth(112);
    box->addWidget(dlUsers, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buCancel"));
    // Apply comes before accept, so Changed() is settled when exec() returns; Cancel goes straight
    // to reject and leaves the role untouched.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
}

// Has to succeed before the dialog is run: it stores the database and role name that Apply uses
// later, and returns false when the role does not exist.
bool TfmRoleMembers::Setup(TIFDatabase* database, const QString& roleName, bool reportUserErrors)
{
    FDatabase = database;
    FRoleName = roleName;
    FReportUserErrors = reportUserErrors;
    TIFRole* role = FindRole(database, roleName);
    if (!role)
        return false;
    setWindowTitle(Format("sMembersOfRoleFmt", "Members of Role '%s'", roleName));
    QStringList users;
    try {
        auto* project = qobject_cast<TIFProject*>(database);
        // Users belong to the server, so a project that has a source database asks that one;
        // otherwise the given database is asked.
        TIFDatabase* server = project && project->Source() ? project->Source() : database;
        if (RoleToolHooks().ReadUsers)
            users = RoleToolHooks().ReadUsers(server);
        else
            server->FillHostUsers(users, true);
    } catch (const std::exception& error) {
        if (reportUserErrors)
            ShowError(Loc("sRefreshUsersFail", "Can't relieve user list from the server.") + QLatin1Char('\n') +
                      QString::fromUtf8(error.what()));
        // The names already known as members of any role stand in.
        users.clear();
        // Collects the members of each role in the collection, keeping a name that occurs in
        // several roles once.
        if (TRefreshableMetaCollection* roles = RolesOf(database))
            for (int i = 0; i < roles->Count(); ++i)
                if (auto* r = qobject_cast<TIFRole*>(roles->GetItem(i)))
                    for (const QString& member : r->GetRoleMembers())
                        if (!users.contains(member))
                            users << member;
    }
    const QStringList members = role->GetRoleMembers();
    dlUsers->BeginUpdate();
    dlUsers->Clear();
    // One counter runs through both lists, so an item's position is its place in the user list:
    // for users A, B and C with B a member, A gets 0, B gets 1 on the selected side and C gets 2.
    int position = 0;
    for (const QString& user : users) {
        if (members.contains(user))
            dlUsers->AddSelectedItem(user, nkUser, position++);
        else
            dlUsers->AddSourceItem(user, nkUser, position++);
    }
    dlUsers->EndUpdate();
    return true;
}

QStringList TfmRoleMembers::Available() const
{
    return dlUsers->AvailableTexts();
}

QStringList TfmRoleMembers::Selected() const
{
    return dlUsers->SelectedTexts();
}

// Finds the role again by name and does nothing if it has gone. Both lists are sorted before the
// comparison, so choosing the same users in another order, such as B, A for A, B, is no change.
void TfmRoleMembers::Apply()
{
    TIFRole* role = FindRole(FDatabase, FRoleName);
    if (!role)
        return;
    QStringList members = Selected();
    members.removeDuplicates();
    members.sort();
    QStringList current = role->GetRoleMembers();
    current.sort();
    // The role records an alteration only when the members differ.
    if (members != current)
        role->SetRoleMembers(members);
    // Taken from the role's own state and not from the comparison above, so a role that was
    // modified earlier counts as changed here too.
    FChanged = role->IsModified();
}

// ---------------------------------------------------------------- entry points

TfmRoleManager* ShowRoleManager(TIFDatabase* database)
{
    TfmRoleManager* window = TfmRoleManager::Instance();
    if (!window)
        window = CreateForm<TfmRoleManager>();
    // An EQuietException from switching the database is dropped and the window is shown all the
    // same. A null database leaves the window with the one it has.
    try {
        if (database)
            window->SetDatabase(database);
    } catch (const EQuietException&) {
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool EditRoleMembers(TIFDatabase* database, const QString& role, bool reportUserErrors)
{
    std::unique_ptr<TfmRoleMembers> dialog(CreateForm<TfmRoleMembers>());
    if (!dialog->Setup(database, role, reportUserErrors))
        return false;
    const bool ok = RoleToolHooks().RunMembers ? RoleToolHooks().RunMembers(dialog.get())
                                               : dialog->exec() == QDialog::Accepted;
    // The hook takes the place of exec(), so the Ok button's handler may not have run; the choice
    // is applied here instead.
    if (ok && RoleToolHooks().RunMembers)
        dialog->Apply();
    return ok && dialog->Changed();
}

bool CreateRole(TIFDatabase* database)
{
    // RolesOf also returns null for a null database, so database can be dereferenced below this
    // check.
    TRefreshableMetaCollection* roles = RolesOf(database);
    if (!roles)
        return false;
    // The proposed name: the roles' name template, made unique.
    TIBAppSettings* settings = GetAppSettings();
    QString base = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogRoles)) : QString();
    if (base.isEmpty())
        base = QStringLiteral("NEW_ROLE");
    if (database->IsCapitalizingNames())
        base = base.toUpper();
    // Tries the base name first and then adds numbers: if NEW_ROLE and NEW_ROLE1 exist, NEW_ROLE2
    // is proposed. The user may still change it in AskRoleName, which checks the name again.
    QString name = base;
    for (int n = 1; FindRole(database, name); ++n)
        name = base + QString::number(n);
    if (!AskRoleName(database, name))
        return false;
    // A temporary role gives the creation statement; the compile dialog runs it.
    auto* role = qobject_cast<TIFRole*>(roles->Add());
    if (!role)
        return false;
    role->SetName(name.toUtf8());
    bool created = false;
    // created stays false when anything is thrown. A rollback ends quietly, while other errors,
    // including a missing executor, are shown to the user.
    try {
        TIFCompileSequence* sequence = role->GetCompileSequence();
        sequence->Clear();
        QString text;
        role->GetCreateSQL(text);
        const TCompileExecutorHook& runner = CompileExecutorHook();
        if (!runner)
            throw Exception(QStringLiteral("No compile executor is installed."));
        created = runner(role, sequence, database, true, 0, 0, false);
        sequence->Clear();
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    // The temporary role is removed after success and failure alike, and before Refresh, so it
    // does not stay beside the role that was really created.
    delete role;
    if (created) {
        roles->Refresh();
        if (IExplorerWindow* explorer = GetExplorerWindow())
            explorer->RefreshObjects(ogRoles, database, true, true, true, true);
    }
    return created;
}

} // namespace harlock
