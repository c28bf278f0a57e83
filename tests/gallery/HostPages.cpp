// Registered hosts in the explorer in their three states, the user manager and the
// server-user and embedded-user editors.

#include "Gallery.h"

#include "explorer/DBExplorerF.h"
#include "ibmodel/IBConnection.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/ClassFactory.h"
#include "servers/IBEmbeddedUserEditF.h"
#include "servers/IBUserEditF.h"
#include "servers/LostConnectF.h"
#include "servers/IFServer.h"
#include "servers/BaseDBManagerF.h"
#include "servers/UserManagerF.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

namespace harlock::gallery {
namespace {

// Server object, settings and three registered hosts with a database each.
class THostScene : public QObject {
public:
    // Sets up the scene in a fixed order: the registry variable is pointed at a file in the
    // scene's own folder before the settings are created, and the server kind is installed before
    // the repository takes its key from the server. The hosts and databases are added last, to a
    // repository that is ready for them.
    THostScene()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // destructor unsets the variable in either case.
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        CreateAppSettings();
        FRepository.SetRegistryKey(FServer.GetRepositoryKey());
        FServer.SetupRepository(&FRepository);
        struct Registration {
            const char *Host, *Port, *Alias;
        };
        // A database carries the same host name and port as the host added with it, and these
        // values are what the two have in common. Pages address the entries by position: 0 goes
        // with EMPLOYEE, 1 with WAREHOUSE and 2 with ARCHIVE, so a change of order here changes
        // what the pages show.
        for (const Registration& r : {Registration{"localhost", "", "EMPLOYEE"},
                                      Registration{"db.example.org", "3051", "WAREHOUSE"},
                                      Registration{"backup.example.org", "", "ARCHIVE"}}) {
            TIFHost* host = FRepository.AddHost();
            host->SetName(r.Host);
            host->SetPort(r.Port);
            TIFDatabase* db = FRepository.AddIFDatabase();
            db->SetAlias(r.Alias);
            db->SetHost(r.Host);
            db->SetPort(r.Port);
            // The file name comes from the alias: EMPLOYEE gives /data/EMPLOYEE.fdb.
            db->SetName(QByteArray("/data/") + r.Alias + ".fdb");
        }
    }
    // The settings are freed while the variable still names the scene's registry file and the
    // folder still exists; the variable gets its old value back last. The members are destroyed
    // after this body has run.
    ~THostScene() override
    {
        FreeAppSettings();
        // The installer was given pointers to the server and the factory, so it goes while both
        // are alive.
        FInstaller.reset();
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    TIFHost* Host(int index) { return FRepository.GetIFHosts()->GetItem(index); }
    TIFDatabase* Database(int index) { return FRepository.GetDatabases()->GetItem(index); }
    TIFRepository& Repository() { return FRepository; }

private:
    // Members are destroyed in reverse order of declaration. The folder stands first and so
    // outlives the rest, and the repository stands last and so goes before the server it was set
    // up with.
    TGalleryFolder FDir;
    QByteArray FSavedRegistry;
    TIFServer FServer;
    TIBClassFactory FFactory;
    std::unique_ptr<TServerKindInstaller> FInstaller;
    TIFRepository FRepository;
};

// The page's windows go before the scene they show.
class THostPage : public QWidget {
public:
    ~THostPage() override
    {
        // The base class would delete the child widgets only after this body, when the scene is
        // already gone, so they are deleted here first. Only direct children are listed: they
        // delete their own children, and a full list would hold pointers that are already dead by
        // the time the loop reaches them.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        delete Scene;
    }
    // Owned by the page but not a Qt child of it, so the destructor alone decides when it goes.
    // Deleting it while still null does nothing.
    THostScene* Scene = nullptr;
};

// The explorer's Users folder shows the first column; the user manager puts the four of them into
// its list columns in this order.
const char* const kUsers[][4] = {{"PUBLIC", "", "", ""},
                                 {"SYSDBA", "Sql", "Server", "Administrator"},
                                 {"ANN", "Ann", "", "O'Brien"},
                                 {"REPORTS", "Report", "", "Runner"}};

QWidget* MakeHostStatesPage()
{
    auto* top = new THostPage;
    top->Scene = new THostScene;
    top->setWindowTitle(QStringLiteral("Hosts in the explorer"));
    top->resize(300, 420);
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* explorer = new TfmDBExplorer(top);
    layout->addWidget(explorer);
    explorer->SetShowHosts(true);
    // The tree is rebuilt after hosts are switched on, and the host nodes are looked up only after
    // that, since the rebuild is what puts them there.
    explorer->RebuildTree();
    // Connected with its Users folder, not connected, and failed.
    TcxTreeListNode* connected = explorer->FindHostNode(top->Scene->Host(0));
    // The states are set by hand through the node kind, as no server is asked: host 0 becomes
    // connected and host 2 failed, while host 1 keeps the kind the rebuild gave it.
    SetNodeKind(connected, nkHost);
    TcxTreeListNode* users =
        AddExplorerNode(explorer->MainTree(), connected, QStringLiteral("Users"), nkUser,
                        TExplorerObject::CreateForNode(nullptr, pkKindFolder, {}, QStringLiteral("localhost")));
    for (const auto& user : kUsers)
        AddExplorerNode(explorer->MainTree(), users, QString::fromLatin1(user[0]), nkUser);
    // The nodes are expanded once their children are in place.
    users->SetExpanded(true);
    connected->SetExpanded(true);
    SetNodeKind(explorer->FindHostNode(top->Scene->Host(2)), nkHostFailed);
    explorer->SelectNode(connected);
    return top;
}

HARLOCK_GALLERY_PAGE("HostNodes", "three-states", [] { return MakeHostStatesPage(); });

QWidget* MakeUserManagerPage()
{
    auto* scene = new THostScene;
    auto* window = CreateForm<TfmUserManager>();
    // The scene goes with the window, after it.
    scene->setParent(window);
    window->resize(760, 420);
    // The users as a connected host lists them.
    {
        // The blocker holds back the combo box's signals, so choosing localhost changes what is
        // shown without setting off whatever the window ties to a change of server. It ends with
        // the block.
        const QSignalBlocker blocker(window->cbServers);
        window->cbServers->setCurrentIndex(window->cbServers->findText(QStringLiteral("localhost")));
    }
    for (const auto& user : kUsers) {
        TcxTreeListNode* node = window->tlList->Add();
        for (int column = 0; column < 4; ++column)
            node->SetTexts(column, QString::fromUtf8(user[column]));
        node->SetImageIndex(10);
    }
    // Item 2 is ANN, as long as the list starts empty and keeps the order the rows were added in.
    window->tlList->SetFocusedNode(window->tlList->Items(2));
    window->UpdateCaption();
    return window;
}

HARLOCK_GALLERY_PAGE("UserManager", "users", [] { return MakeUserManagerPage(); });

// The list's pop-up menu as a right click opens it, or its Columns sub-menu alone.
void PopupListMenu(TfmIBHostWithList* window, bool columns)
{
    // A menu is placed in screen coordinates, so the point inside the list is mapped to them
    // first.
    const QPoint at = window->tlList->viewport()->mapToGlobal(QPoint(160, 60));
    QMenu* popup = window->pmList->Build();
    if (!columns) {
        popup->popup(at);
        return;
    }
    // With columns set, the main menu is built but not opened; the sub-menus found among its
    // top-level actions are opened at the same point instead.
    for (QAction* action : popup->actions())
        if (QMenu* sub = action->menu()) {
            emit sub->aboutToShow();
            sub->popup(at);
        }
}

// The second function receives the widget the first one returned, so the static cast holds only
// while that window derives from TfmIBHostWithList.
HARLOCK_GALLERY_PAGE(
    "UserManager", "list-menu", [] { return MakeUserManagerPage(); },
    [](QWidget* w) { PopupListMenu(static_cast<TfmIBHostWithList*>(w), false); });
HARLOCK_GALLERY_PAGE(
    "UserManager", "columns-menu", [] { return MakeUserManagerPage(); },
    [](QWidget* w) { PopupListMenu(static_cast<TfmIBHostWithList*>(w), true); });

// The registration manager on localhost: two names, one with a second alias, one cleared.
QWidget* MakeDatabaseManagerPage()
{
    auto* scene = new THostScene;
    // With these two, localhost has three registrations. EMPLOYEE-COPY names the same file as the
    // scene's EMPLOYEE, which makes it the second alias of one database, while SALES has a file of
    // its own. The host and the empty port are those of the scene's first host.
    for (const char* alias : {"SALES", "EMPLOYEE-COPY"}) {
        TIFDatabase* db = scene->Repository().AddIFDatabase();
        db->SetAlias(alias);
        db->SetHost("localhost");
        db->SetPort("");
        db->SetName(qstrcmp(alias, "SALES") == 0 ? "/data/SALES.fdb" : "/data/EMPLOYEE.fdb");
    }
    auto* window = CreateForm<TfmBaseDBManager>();
    scene->setParent(window);
    window->resize(760, 420);
    // Database 0 is EMPLOYEE on localhost, so the window is bound to the host that has the extra
    // registrations.
    window->BindToDatabase(scene->Database(0));
    // The rows come from the binding, not from this code, so the second one is touched only if it
    // exists.
    if (window->tlList->Count() > 1)
        window->tlList->Items(1)->setCheckState(2, Qt::Unchecked);
    return window;
}

HARLOCK_GALLERY_PAGE("DatabaseRegistrationManager", "pending", [] { return MakeDatabaseManagerPage(); });
HARLOCK_GALLERY_PAGE(
    "DatabaseRegistrationManager", "list-menu", [] { return MakeDatabaseManagerPage(); },
    [](QWidget* w) { PopupListMenu(static_cast<TfmIBHostWithList*>(w), false); });

// The editor of a new user with a role chosen in a database.
class TUserEditPage : public QWidget {
public:
    TUserEditPage()
    {
        // The scene is made before the dialog and, through the destructor, goes after it.
        Scene = std::make_unique<THostScene>();
        Dialog = CreateForm<TfmUserEdit>();
        // As a new user of the host shows (no server to read the users from).
        Dialog->setWindowTitle(QStringLiteral("New User"));
        Dialog->SetHostName(QStringLiteral("localhost"));
        Dialog->edName->setText(QStringLiteral("ANN"));
        Dialog->edFirstName->setText(QStringLiteral("Ann"));
        Dialog->edLastName->setText(QStringLiteral("O'Brien"));
        Dialog->edPassword->setText(QStringLiteral("secret"));
        Dialog->edPasswordConfirm->setText(QStringLiteral("secret"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the dialog to the page's layout makes it a child widget of the page.
        layout->addWidget(Dialog);
        // The page is the window now, so it takes over the dialog's title and size.
        setWindowTitle(Dialog->windowTitle());
        resize(Dialog->size());
    }
    // Left to the base class, the dialog would be deleted after the members, and so after Scene.
    // Deleting it here keeps the scene alive until the dialog is gone and also takes it off the
    // page's list of children, so it is not deleted twice.
    ~TUserEditPage() override { delete Dialog; }
    std::unique_ptr<THostScene> Scene;
    TfmUserEdit* Dialog = nullptr;
};

HARLOCK_GALLERY_PAGE("UserEdit", "new-user", [] { return new TUserEditPage; });
HARLOCK_GALLERY_PAGE("UserEdit", "roles", [] { return new TUserEditPage; }, [](QWidget* page) {
    auto* dialog = static_cast<TUserEditPage*>(page)->Dialog;
    dialog->SelectPage(dialog->tsRoles);
    // The database is chosen before the lists are filled, so whatever the choice does to the lists
    // cannot remove the roles put in by hand below.
    dialog->cbDatabase->setCurrentIndex(0);
    for (const char* role : {"ACCOUNTING", "SALES"})
        dialog->lbAvailable->addItem(QString::fromLatin1(role));
    dialog->lbSelected->addItem(QStringLiteral("REPORTING"));
});


// The editor of an embedded user as an edited user shows: values, default role, roles.
class TEmbeddedUserEditPage : public QWidget {
public:
    TEmbeddedUserEditPage()
    {
        Scene = std::make_unique<THostScene>();
        Dialog = CreateForm<TIBEmbeddedUserEdit>();
        Dialog->edName->setText(QStringLiteral("ANN"));
        // The name is locked, as this page shows a user that already exists, unlike the new user
        // of TUserEditPage.
        Dialog->edName->setEnabled(false);
        Dialog->edFirstName->setText(QStringLiteral("Ann"));
        Dialog->edLastName->setText(QStringLiteral("O'Brien"));
        Dialog->edSystemUserName->setText(QStringLiteral("ann"));
        Dialog->edGroupName->setText(QStringLiteral("staff"));
        Dialog->seUID->setValue(501);
        // A role goes both into the choice of default role and into the available list. This comes
        // before AddRoles, which is asked for REPORTING by name.
        for (const char* role : {"ACCOUNTING", "REPORTING", "SALES"}) {
            Dialog->icbDefaultRole->addItem(QString::fromLatin1(role));
            Dialog->lbAvailable->addItem(QString::fromLatin1(role));
        }
        Dialog->icbDefaultRole->setCurrentIndex(1);
        Dialog->AddRoles({QStringLiteral("REPORTING")});
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Dialog);
        setWindowTitle(Dialog->windowTitle());
        resize(Dialog->size());
    }
    // Deleted while Scene is still alive, for the same reason as in TUserEditPage.
    ~TEmbeddedUserEditPage() override { delete Dialog; }
    std::unique_ptr<THostScene> Scene;
    TIBEmbeddedUserEdit* Dialog = nullptr;
};

HARLOCK_GALLERY_PAGE("EmbeddedUserEdit", "user", [] { return new TEmbeddedUserEditPage; });
// The constructor has already filled the roles, so turning to the page is enough here.
HARLOCK_GALLERY_PAGE("EmbeddedUserEdit", "roles", [] { return new TEmbeddedUserEditPage; }, [](QWidget* page) {
    auto* dialog = static_cast<TEmbeddedUserEditPage*>(page)->Dialog;
    dialog->SelectPage(dialog->tsRoles);
});

// "Connection Lost" for a database, and for a host with "Try to reconnect" chosen; the text
// is the restore-error hook's.
QWidget* MakeLostConnectPage(bool host)
{
    auto* scene = new THostScene;
    auto* dialog = CreateForm<TfmLostConnect>();
    scene->setParent(dialog);
    // The branches have different pointer types, and the casts give the conditional one common
    // type. The host is the one of WAREHOUSE, the database is EMPLOYEE.
    QObject* owner = host ? static_cast<QObject*>(scene->Host(1))
                          : static_cast<QObject*>(scene->Database(0));
    TOnLostConnectAction action = laWaitRestore;
    // The hook is made and called at once, with the lost object, an error and the action. It works
    // out the text from these and passes it to the function given here, which fills the dialog but
    // does not run it, so the page can be returned straight away.
    MakeRestoreErrorHook([dialog](QObject* lost, const QString& text, TOnLostConnectAction& asked) {
        dialog->Setup(lost, text, asked);
    })(owner, EFIBError(QStringLiteral("connection lost")), action);
    // Chosen after Setup, so that Setup cannot put another choice in its place.
    if (host)
        dialog->rbReconnect->setChecked(true);
    dialog->adjustSize();
    return dialog;
}

HARLOCK_GALLERY_PAGE("LostConnect", "database", [] { return MakeLostConnectPage(false); });
HARLOCK_GALLERY_PAGE("LostConnect", "host-reconnect", [] { return MakeLostConnectPage(true); });

} // namespace
} // namespace harlock::gallery
