/*
 * Shows the users of a registered host, or the embedded users of one of its databases, and adds,
 * edits and deletes them. Choosing a host fills the database box; choosing a database there
 * decides whether the embedded tab appears. Both paths end in RefreshUsers, which rebuilds the
 * list from the collection that ShowsEmbeddedUsers points to. Each row carries its user object,
 * from which the edit and delete actions find their target. Host users are read and dropped in
 * workers, so the host and the user are held in guarded pointers across those waits.
 */
#include "servers/UserManagerF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/IBEmbeddedUserEditF.h"
#include "servers/IBUserEditF.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "foundation/util/StringHelpers.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QTabBar>
#include <QTimer>

#include <memory>
#include <utility>

namespace harlock {

namespace {

// The item data role under which each row keeps its user object.
constexpr int kUserRole = Qt::UserRole + 1;
constexpr int kEmbeddedUserImage = 194;
// Server work that outlasts this shows the waiting frame.
constexpr int kWaitBeforeFrameMs = 250;

bool IsPublic(const QByteArray& name)
{
    return name.compare("PUBLIC", Qt::CaseInsensitive) == 0;
}

void ShowError(const QString& text)
{
    if (const auto& show = ServerUIHooks().ErrorMessage)
        show(text, {});
}

// The explorer's Users folder of the host reads again.
void RefreshHostFolders(TIFHost* host)
{
    IExplorerWindow* explorer = GetExplorerWindow();
    if (explorer && host)
        explorer->RebuildHostNode(FormatHostName(QString::fromUtf8(host->GetName()),
                                                 QString::fromUtf8(host->GetPort()),
                                                 int32_t(host->GetConnectionType())),
                                  false);
}

// Revokes the user's role memberships in the host's connected databases, the roles read and
// the revokes written in workers behind the waiting frame over waitOn; false when the user
// cancelled.
bool RevokeAllRoles(TIFHost* host, TIFUser* user, QWidget* waitOn)
{
    TMetaRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    // Guarded pointers, because reading the roles of one database waits on a worker and the
    // collections already read may go in the meantime. The revokes are recorded only in the second
    // pass, so a cancel while reading leaves none behind.
    QList<QPointer<TIFRoles>> read;
    for (int32_t i = 0; databases && i < databases->Count(); ++i) {
        auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i));
        if (!database || !database->GetConnected() || FindDatabaseHost(database) != host)
            continue;
        auto* roles = qobject_cast<TIFRoles*>(database->GetObjectCollection(ifobRole));
        if (!roles)
            continue;
        if (!RefreshRolesInWorker(database, roles, waitOn))
            return false;
        read << roles;
    }
    const QPointer<TIFUser> guarded(user);
    // Nothing is sent in this loop: RevokeRole is called for every role of every collection read,
    // and the call after it writes the memberships together.
    for (TIFRoles* roles : read)
        for (int32_t r = 0; guarded && roles && r < roles->Count(); ++r)
            guarded->RevokeRole(roles->GetItem(r)->GetName(), roles);
    return ApplyRoleMembershipsInWorker(waitOn);
}

// The explorer's embedded-users folder of the database reads again.
void RefreshEmbeddedUsersFolder(TIFDatabase* database)
{
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->RefreshObjects(ogEmbeddedUsers, database, true, false, true, true);
}

} // namespace

// The check is handed out by reference, so assigning to the result replaces it for every later
// call. The default accepts a non-null database whose user authentication status is enabled.
std::function<bool(TIFDatabase* database)>& EmbeddedUsersEnabledCheck()
{
    static std::function<bool(TIFDatabase*)> check = [](TIFDatabase* database) {
        return database && database->GetEUAStatus() == TIFDatabase::ifeuaEnabled;
    };
    return check;
}

TfmUserManager::TfmUserManager(QWidget* parent) : TfmIBHostWithList(parent)
{
    setObjectName(QStringLiteral("fmUserManager"));
    // The host box and, below it, the database box share the group.
    FServersBox = new QWidget(this);
    auto* servers = Unpadded(new QVBoxLayout(FServersBox));
    servers->setSpacing(4);
    cbServers->setParent(FServersBox);
    servers->addWidget(cbServers);
    icbDatabases = Named("icbDatabases", new QComboBox(FServersBox));
    servers->addWidget(icbDatabases);
    ShowDatabaseBox(false);
    // activated comes only from the user's choice, so the setCurrentIndex calls in FillDatabases
    // and SelectDatabase do not start another selection.
    connect(icbDatabases, &QComboBox::activated, this, [this](int index) { SelectDatabase(index); });
    tcUsers = Named("tcUsers", new QTabBar(ClientPanel()));
    tcUsers->addTab(QStringLiteral("Host Users"));
    tcUsers->addTab(QStringLiteral("Embedded Users"));
    tcUsers->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(ClientPanel()->layout()))
        box->insertWidget(0, tcUsers);
    // Connected after the tabs are added, because the first addTab already changes the current
    // index and would refresh a list that has no columns yet. Unlike activated, this signal also
    // follows changes made by code.
    connect(tcUsers, &QTabBar::currentChanged, this, [this] { RefreshUsers({}, false, false); });
    aAdd->setText(QStringLiteral("Add User..."));
    aAdd->SetHint(QStringLiteral("Add User"));
    aAdd->SetImageIndex(189);
    aEdit->setText(QStringLiteral("Edit User..."));
    aEdit->SetImageIndex(447);
    aDelete->setText(QStringLiteral("Delete User"));
    aDelete->SetImageIndex(190);
    tlList->CreateColumn(QStringLiteral("User Name"), QStringLiteral("tlcUserName"))->SetWidth(140);
    tlList->CreateColumn(QStringLiteral("First Name"), QStringLiteral("tlcUserFirstName"))->SetWidth(110);
    tlList->CreateColumn(QStringLiteral("Middle Name"), QStringLiteral("tlcUserMiddleName"))->SetWidth(110);
    tlList->CreateColumn(QStringLiteral("Last Name"), QStringLiteral("tlcUserLastname"))->SetWidth(110);
    tlList->SetShowHeader(true);
    UpdateCaption();
    ObjectActionsUpdate();
}

QString TfmUserManager::GetObjectName() const
{
    return Loc("sUserManager", "User Manager");
}

// Only the first show selects the start host; showing the window again leaves the user's selection
// alone.
void TfmUserManager::showEvent(QShowEvent* event)
{
    TfmIBHostWithList::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    if (FHostName.isEmpty())
        return;
    // Chosen once the show has ended: its connect question must not come while the window is
    // held from painting.
    FStartHostPending = true;
    // With this as its context, the call is dropped if the window is destroyed before the event
    // loop gets to it.
    QTimer::singleShot(0, this, [this] { SelectStartHost(); });
}

// Before the first show, or while the deferred selection is waiting, storing the name is enough:
// SelectStartHost reads FHostName when it runs and so takes the latest one. Selecting here as well
// would ask the connect question twice.
void TfmUserManager::ChooseHost(const QString& host)
{
    FHostName = host;
    if (FShownOnce && !FStartHostPending)
        SelectStartHost();
}

// findText gives -1 for an unknown text and 0 for the first entry, and neither counts as a match.
// A bare host name then goes through the registered hosts, where the display text is put together
// from the port and connection type of the first one with that name. If none matches, the
// selection stays as it is.
void TfmUserManager::SelectStartHost()
{
    FStartHostPending = false;
    // The display text, else the first registered host of that name.
    if (cbServers->findText(FHostName) > 0) {
        SelectHostText(FHostName);
        return;
    }
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
        if (QString::fromUtf8(hosts->GetItem(i)->GetName()) == FHostName) {
            TIFHost* host = hosts->GetItem(i);
            SelectHostText(FormatHostName(FHostName, QString::fromUtf8(host->GetPort()),
                                          int32_t(host->GetConnectionType())));
            return;
        }
}

void TfmUserManager::ShowDatabaseBox(bool visible)
{
    icbDatabases->setVisible(visible);
    const int host = cbServers->sizeHint().height();
    // The group in the bar has a fixed height, so it must be set again whenever the box comes or
    // goes. With size hints of 24 for both boxes it is 24 + 24 + 12 = 60 with the database box and
    // 24 + 8 = 32 without.
    ngServers->SetControl(FServersBox, visible ? host + icbDatabases->sizeHint().height() + 12 : host + 8);
}

bool TfmUserManager::SelectHostByName(const QString& text)
{
    ShowDatabaseBox(false);
    if (!TfmIBHostWithList::SelectHostByName(text))
        return false;
    // Only InterBase from 7.5 on gets the database box. The small tolerance lets a version through
    // that floating point holds a hair below 7.5.
    if (TIFHost* host = GetRegisteredHost())
        ShowDatabaseBox(host->GetServerKind() == skInterBase && host->GetServerVersion() >= 7.5 - 1e-9);
    return true;
}

// FDatabases runs parallel to the box but one behind it, as entry 0 is the prompt: entry n belongs
// to FDatabases[n - 1]. Both must be filled and cleared together.
void TfmUserManager::FillDatabases()
{
    icbDatabases->clear();
    FDatabases.clear();
    FDatabase = nullptr;
    TIFHost* host = GetRegisteredHost();
    // isHidden tells whether the box was hidden on purpose; isVisible would also be false while
    // the window itself is not yet shown.
    if (!host || icbDatabases->isHidden())
        return;
    icbDatabases->addItem(QStringLiteral("(%1)").arg(Loc("sSelectTheDatabase", "Select the database")));
    TMetaRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    for (int32_t i = 0; databases && i < databases->Count(); ++i) {
        auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i));
        if (database && FindDatabaseHost(database) == host) {
            FDatabases << database;
            icbDatabases->addItem(QString::fromUtf8(database->GetAlias()));
        }
    }
    icbDatabases->setCurrentIndex(0);
}

void TfmUserManager::SelectDatabase(int index)
{
    // Entry 3 gives FDatabases.at(2); the prompt and any index out of range give null. A database
    // that has been destroyed since the box was filled gives null as well.
    FDatabase = index > 0 && index <= FDatabases.size() ? FDatabases.at(index - 1).data() : nullptr;
    if (FDatabase && !FDatabase->GetConnected()) {
        const auto& ask = ServerUIHooks().AskYesNo;
        const QString question =
            Loc("sNotActiveConnect",
                "The database '%s' is not active. Do you wish to connect to this database right now?")
                .replace(QStringLiteral("%s"), QString::fromUtf8(FDatabase->GetAlias()));
        // Stays false when there is no question hook, when the user declines, when no explorer is
        // there or when the connect throws, and the selection is then given up below.
        bool connected = false;
        if (ask && ask(question)) {
            try {
                IExplorerWindow* explorer = GetExplorerWindow();
                connected = explorer && explorer->ConnectDatabase(FDatabase, false);
            } catch (const std::exception& error) {
                ShowError(QString::fromUtf8(error.what()));
            }
        }
        if (!connected || !FDatabase->GetConnected())
            FDatabase = nullptr;
    }
    // Without a usable database the box goes back to the prompt, so it never names a database
    // whose users are not on offer.
    if (!FDatabase)
        index = 0;
    if (icbDatabases->count() > index)
        icbDatabases->setCurrentIndex(index);
    UpdateUserTabs();
}

// The signals of the tab bar are blocked because going back to the first tab would refresh the
// list through currentChanged, and the call at the end does that anyway, once and after the tabs
// have their final state.
void TfmUserManager::UpdateUserTabs()
{
    const bool embedded = FDatabase && EmbeddedUsersEnabledCheck()(FDatabase);
    const QSignalBlocker blocker(tcUsers);
    if (!embedded)
        tcUsers->setCurrentIndex(0);
    tcUsers->setVisible(embedded);
    RefreshUsers({}, false, false);
}

// RefreshUsers and the actions rely on this: when it is true, FDatabase is not null. The tab index
// alone would not do, since the bar can be hidden.
bool TfmUserManager::ShowsEmbeddedUsers() const
{
    return FDatabase && !tcUsers->isHidden() && tcUsers->currentIndex() == 1;
}

void TfmUserManager::RefreshContent()
{
    TfmIBHostWithList::RefreshContent();
    // This drops FDatabase, so a refresh set off by the tab change below already works on the
    // host's users.
    FillDatabases();
    tcUsers->setCurrentIndex(0);
    tcUsers->hide();
    if (FHost)
        RefreshUsers({}, false, false);
}

void TfmUserManager::RefreshData()
{
    RefreshUsers({}, false, true);
}

// The cast gives null for a row that holds another class of user, so callers need only test the
// result.
TIFUser* TfmUserManager::FocusedUser() const
{
    TcxTreeListNode* node = tlList->FocusedNode();
    return node ? qobject_cast<TIFUser*>(node->data(0, kUserRole).value<QObject*>()) : nullptr;
}

TIFEmbeddedUser* TfmUserManager::FocusedEmbeddedUser() const
{
    TcxTreeListNode* node = tlList->FocusedNode();
    return node ? qobject_cast<TIFEmbeddedUser*>(node->data(0, kUserRole).value<QObject*>()) : nullptr;
}

// False means only that the user cancelled; a read that is not yet due returns true without asking
// the server. Errors of the read are left to the caller.
bool TfmUserManager::ReadHostUsers(TIFUsers* users, bool refresh)
{
    if (!refresh && !users->RefreshDue())
        return true;
    // The read is shared with its worker: on a silent server Cancel ends the wait after
    // its bound and the read is left to end by itself.
    auto read = std::make_shared<TIFUsersRead>();
    const bool done = RunServerWork([read, reader = users->DetachedReader()] { *read = reader(); },
                                    [] {}, this, kWaitBeforeFrameMs, {}, {}, true);
    if (!done) {
        ShowError(
            Loc("sRefreshUsersCancelled",
                "The reading of the users was cancelled; the list shows what was read before"));
        return false;
    }
    // The worker fills a separate result and the collection takes it over here, after the wait has
    // ended well, so a cancelled read leaves the collection untouched.
    users->TakeRead(std::move(*read));
    return true;
}

// With refresh the collection is read in any case, without it only when a read is due. A user
// called name gets the focus if found, ahead of the old position that keepPosition asks for.
void TfmUserManager::RefreshUsers(const QString& name, bool keepPosition, bool refresh)
{
    const bool embedded = ShowsEmbeddedUsers();
    QPointer<TIFHost> host = GetRegisteredHost();
    TRefreshableMetaCollection* users = nullptr;
    if (embedded)
        users = FDatabase->GetObjectCollection(ifobEmbeddedUser);
    else if (host && host->GetConnected())
        users = host->Users();
    // No connected host, or none selected: the list is emptied so that no rows of the previous
    // host remain.
    if (!users) {
        tlList->Clear();
        ObjectActionsUpdate();
        return;
    }
    if (embedded) {
        StartWait();
        // Embedded users are read on this thread under the wait state. The exception is caught
        // here so that StopWait is reached; the list then shows what the collection holds.
        try {
            if (refresh)
                users->Refresh();
            else
                users->CheckRefresh();
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
        }
        StopWait();
    } else {
        try {
            // A cancelled read keeps the list as it was.
            if (!ReadHostUsers(host->Users(), refresh))
                return;
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
        }
        // The host may have gone while the read ran.
        if (!host || host != GetRegisteredHost() || !host->GetConnected()) {
            tlList->Clear();
            ObjectActionsUpdate();
            return;
        }
    }
    int index = -1;
    // The position has to be taken before the list is cleared, as the focused node goes with it.
    if (keepPosition)
        if (TcxTreeListNode* node = tlList->FocusedNode())
            index = tlList->indexOfTopLevelItem(node);
    tlList->Clear();
    tlList->setUpdatesEnabled(false);
    for (int32_t i = 0; i < users->Count(); ++i) {
        auto* user = qobject_cast<TIFAbstractUser*>(users->GetItem(i));
        if (!user)
            continue;
        TcxTreeListNode* node = tlList->Add();
        node->SetTexts(0, QString::fromUtf8(user->GetName()));
        node->SetTexts(1, user->GetFirstName());
        node->SetTexts(2, QString::fromUtf8(user->GetMiddleName()));
        node->SetTexts(3, user->GetLastName());
        node->SetImageIndex(embedded ? kEmbeddedUserImage : 10);
        node->setData(0, kUserRole, QVariant::fromValue<QObject*>(user));
        // The row number comes from the list and not from i, because objects that are not users
        // are skipped: with item 0 skipped, item 2 lands in row 1.
        if (!name.isEmpty() && node->Texts(0) == name)
            index = tlList->Count() - 1;
    }
    tlList->setUpdatesEnabled(true);
    // An old position can lie past the end: after row 4, the last of five, is deleted, index 4 no
    // longer fits the four rows left and the first row is taken. An empty list keeps -1 and gets
    // no focus.
    if ((index < 0 || index >= tlList->Count()) && tlList->Count() > 0)
        index = 0;
    if (index >= 0) {
        tlList->SetFocusedNode(tlList->Items(index));
        tlList->Items(index)->setSelected(true);
    }
    ObjectActionsUpdate();
}

// The connection is tested before the authentication type, since host is null when none is
// registered. Hosts with atWin32 authentication take no new users here.
bool TfmUserManager::CanAdd() const
{
    if (ShowsEmbeddedUsers())
        return FDatabase->GetConnected();
    TIFHost* host = GetRegisteredHost();
    return IsHostConnected() && host->GetAuthType() != atWin32;
}

// PUBLIC and directory users can be neither edited nor deleted here, as CanDelete uses the same
// rule.
bool TfmUserManager::CanEdit() const
{
    if (ShowsEmbeddedUsers())
        return FocusedEmbeddedUser() != nullptr;
    TIFUser* user = FocusedUser();
    return IsHostConnected() && user && !IsPublic(user->GetName()) && !user->IsDirectoryUser();
}

bool TfmUserManager::CanDelete() const
{
    return CanEdit();
}

void TfmUserManager::AddItem()
{
    if (ShowsEmbeddedUsers()) {
        QString name;
        if (CanAdd() && AddEmbeddedUser(FDatabase, name))
            RefreshUsers(name, false, true);
        return;
    }
    TIFHost* host = GetRegisteredHost();
    if (!host || !CanAdd())
        return;
    QPointer<TIFHost> guarded(host);
    // The new user joins the host's collection before the dialog opens, so every refusal has to
    // delete it again. The guarded pointer turns that into a harmless delete of null if the object
    // has already gone.
    QPointer<TIFUser> user = host->Users()->Add();
    bool cancelled = false;
    if (!NewUser(user, this, &cancelled)) {
        delete user.data();
        // The list shows what the server has now.
        if (cancelled)
            RefreshUsers({}, true, true);
        return;
    }
    // Copied before the refresh, which finds the new row by name and not by object.
    const QString name = user ? QString::fromUtf8(user->GetName()) : QString();
    RefreshUsers(name, false, true);
    RefreshHostFolders(guarded);
}

void TfmUserManager::EditItem()
{
    if (ShowsEmbeddedUsers()) {
        TIFEmbeddedUser* user = FocusedEmbeddedUser();
        const QString name = user ? QString::fromUtf8(user->GetName()) : QString();
        if (user && EditEmbeddedUser(name, FDatabase))
            RefreshUsers(name, false, true);
        return;
    }
    TIFHost* host = GetRegisteredHost();
    TIFUser* user = FocusedUser();
    if (!host || !user || !CanEdit())
        return;
    QPointer<TIFHost> guarded(host);
    // Copied before the dialog, because the user pointer is not used again once EditUser has run.
    const QString name = QString::fromUtf8(user->GetName());
    bool cancelled = false;
    if (!EditUser(user, this, &cancelled)) {
        if (cancelled)
            RefreshUsers(name, false, true);
        return;
    }
    RefreshUsers(name, false, true);
    RefreshHostFolders(guarded);
}

void TfmUserManager::DeleteItem()
{
    TIFHost* host = GetRegisteredHost();
    TIFUser* user = FocusedUser();
    TIFEmbeddedUser* embedded = ShowsEmbeddedUsers() ? FocusedEmbeddedUser() : nullptr;
    // An embedded user needs no host check; for a host user, CanDelete also keeps out PUBLIC and
    // directory users.
    if (!embedded && (!host || !user || !CanDelete()))
        return;
    // The name is copied now, as the messages after the worker waits still need it when the user
    // object may be gone.
    const QString name = QString::fromUtf8(embedded ? embedded->GetName() : user->GetName());
    const auto& ask = ServerUIHooks().AskYesNo;
    const QString question = Loc("sSureDeleteUser", "Are you sure that you want to delete user %s ?")
                                 .replace(QStringLiteral("%s"), name);
    if (!ask || !ask(question))
        return;
    if (embedded) {
        try {
            // The drop is first recorded and then written. If writing throws, the record is
            // cleared, or the user would still be marked as dropped.
            embedded->AddModification(mkDropped);
            embedded->ApplyChanges();
            RefreshEmbeddedUsersFolder(FDatabase);
        } catch (const ETransactionRollback&) {
            embedded->ClearModifications(false);
        } catch (const std::exception& error) {
            embedded->ClearModifications(false);
            ShowError(QString::fromUtf8(error.what()));
        }
        RefreshUsers({}, true, true);
        return;
    }
    QPointer<TIFHost> guarded(host);
    // The waits below can outlast the user object, so its modifications are cleared only through
    // this pointer.
    QPointer<TIFUser> dropped(user);
    try {
        // No grant outlives the user: a new user of the same name would inherit it.
        if (!RevokeAllRoles(host, user, this)) {
            ShowError(Loc("sDeleteUserRolesCancelled", "The deletion of user %s was cancelled "
                                                       "while its roles were revoked; the user is "
                                                       "kept and the server may still revoke them")
                          .replace(QStringLiteral("%s"), name));
            RefreshUsers({}, true, true);
            return;
        }
        user->AddModification(mkDropped);
        // False means the wait was cancelled. The recorded drop is then taken back locally, while
        // the refresh at the end shows what the server really did.
        if (WriteUserInWorker(user, this)) {
            RefreshHostFolders(guarded);
        } else {
            if (dropped)
                dropped->ClearModifications(false);
            ShowError(Loc("sDeleteUserCancelled",
                          "The deletion of user %s was cancelled; the server may still make it")
                          .replace(QStringLiteral("%s"), name));
        }
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        if (dropped)
            dropped->ClearModifications(false);
        ShowError(QString::fromUtf8(error.what()));
    }
    RefreshUsers({}, true, true);
}

// Looks at each top-level window itself and then at all its descendants, so a manager docked
// inside another window is found too. Null when none is open.
TfmUserManager* FindUserManager()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TfmUserManager*>(widget))
            return window;
        if (auto* window = widget->findChild<TfmUserManager*>())
            return window;
    }
    return nullptr;
}

TfmUserManager* ShowUserManager(const QString& hostName, const QString& port, int32_t tunnelKind)
{
    TfmUserManager* window = FindUserManager();
    if (!window)
        window = CreateForm<TfmUserManager>();
    // A window created here has no start host set, so its first show plans no selection of its own
    // that could override the host chosen next.
    window->show();
    window->SelectHostText(FormatHostName(hostName, port, tunnelKind));
    window->raise();
    return window;
}

void RegisterUserManagerCreator()
{
    // One user manager at a time: an open one is shown again, on the host asked for.
    RegisterFormCreator(creators::kUserManager, [](TObjectRequest& request) -> QObject* {
        // A request that names no host falls back to the host of its database. If that is empty
        // too, an open manager keeps its present host and a new one starts without a selection.
        QString host = request.HostName;
        if (host.isEmpty() && request.Database)
            host = QString::fromUtf8(request.Database->GetHost());
        if (TfmUserManager* open = FindUserManager()) {
            if (!host.isEmpty())
                open->ChooseHost(host);
            return open;
        }
        auto* window = CreateForm<TfmUserManager>();
        // Only stores the name; the host is selected after the window's first show.
        window->SetHostName(host);
        return window;
    });
}

} // namespace harlock
