/*
 * Adds the InterBase/Firebird commands to the base main window and keeps them in step with the
 * current database and host. The constructor creates actions, buttons and menu links; FormCreate
 * then builds the plug-in menus, starts the quick-save timer and installs the error filter.
 * TimerTimer is the later start-up step: it connects hosts, then databases, and reads the command
 * line last. Features from other modules are reached through MainWindowHooks and creator slots,
 * whose hooks are tested before use because they may be unset.
 */
#include "shell/Main.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/DesktopPanelFm.h"
#include "shell/SplashFm.h"
#include "shell/GlobalDm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace harlock {

namespace {

// Null before the global module exists or when its repository is of another kind; the helpers
// below then answer empty lists.
TIFRepository* IFRepository()
{
    TdmGlobal* global = dmGlobal();
    return global ? qobject_cast<TIFRepository*>(global->Repository()) : nullptr;
}

// The items of one of the repository's registration lists, in order.
template <class TItem, class TList>
QList<TItem*> RegisteredItems(TList* (TIFRepository::*list)() const)
{
    // The pointers are copied into a list of their own, so a caller's loop is not disturbed when
    // connecting or disconnecting changes the registration list. Null entries are dropped.
    QList<TItem*> out;
    if (TIFRepository* repository = IFRepository())
        if (TList* items = (repository->*list)())
            for (int i = 0; i < items->Count(); ++i)
                if (TItem* item = items->GetItem(i))
                    out.append(item);
    return out;
}

QList<TIFHost*> RegisteredHosts()
{
    return RegisteredItems<TIFHost>(&TIFRepository::GetIFHosts);
}

QList<TIFDatabase*> RegisteredIFDatabases()
{
    return RegisteredItems<TIFDatabase>(&TIFRepository::GetDatabases);
}

TQuickSaveOptions QuickSaveFromProperties(TMetaDatabase* database)
{
    TQuickSaveOptions options;
    if (!database)
        return options;
    options.Enabled = database->property("AutoQuickSave").toBool();
    // An absent or unreadable property converts to 0, which is raised to the minimum of one
    // minute.
    options.Interval = qMax(1, database->property("QuickSaveInterval").toInt());
    return options;
}

bool ConnectRegistered(TMetaDatabase* database)
{
    if (IExplorerWindow* e = GetExplorerWindow())
        return e->ConnectDatabase(database, true);
    return ConnectDatabaseInWorker(database);
}

} // namespace

// A replaceable function, filled with the reader of dynamic properties. AutoQuickSavePass treats
// an empty function as quick save switched off.
std::function<TQuickSaveOptions(TMetaDatabase* database)> QuickSaveOptionsOf = QuickSaveFromProperties;

TQuickSaveOptions QuickSaveFromRegistration(TMetaDatabase* database)
{
    TQuickSaveOptions options;
    if (auto* db = qobject_cast<TIFDatabase*>(database)) {
        options.Enabled = db->QuickSaveEnabled;
        options.Interval = qMax(1, db->QuickSavePeriod);
    }
    return options;
}

TfmMain::TfmMain(QWidget* parent) : TfmBaseMain(parent)
{
    CreateServiceActions();
    FAutoSaveTimer = Named("AutoSaveTimer", new QTimer(this));
    // One pass a minute, so the ticks counted in AutoQuickSavePass are minutes. The timer only
    // starts in FormCreate.
    FAutoSaveTimer->setInterval(60000);
    connect(FAutoSaveTimer, &QTimer::timeout, this, [this] { AutoQuickSavePass(); });
}

TfmMain::~TfmMain()
{
    FAutoSaveTimer->stop();
    // Must happen here and not later: the Plugins bar and menu are still alive until the base
    // class is torn down.
    if (MainWindowHooks().RemovePluginCommands)
        MainWindowHooks().RemovePluginCommands(FindBar(QStringLiteral("Plugins")), FPluginsMenu);
    if (FIBErrorHandler())
        SetFIBErrorHandler({});
}

TIFDatabase* TfmMain::CurrentIFDatabase()
{
    TdmGlobal* global = dmGlobal();
    return global ? qobject_cast<TIFDatabase*>(global->GetCurrentDatabase()) : nullptr;
}

void TfmMain::CreateServiceActions()
{
    const QString services = QStringLiteral("Services");
    struct Entry {
        const char* name;
        const char* category;
        const char* caption;
        const TCreatorSlot<TObjectRequest>* creator;
        const char* icon;
    };
    // An entry with a creator becomes a slot action that runs it; one without becomes a plain
    // action with no request attached. The names matter beyond this table, since MainActionsUpdate
    // and the link lists below look the actions and their buttons up by them.
    const Entry entries[] = {
        {"aBackup", "Services", "Backup Database", &creators::kBackupWizard, "document-save"},
        {"aRestore", "Services", "Restore Database", &creators::kRestoreWizard, "document-revert"},
        {"aServerProps", "Services", "Server Properties", nullptr, "document-properties"},
        {"aServerLog", "Services", "Server Log", nullptr, "text-x-generic"},
        {"aDBValidation", "Services", "Database Validation", &creators::kValidationWizard, "dialog-ok"},
        {"aDBStatistics", "Services", "Database Statistics", &creators::kStatisticsWizard, "x-office-spreadsheet"},
        {"aDBProps", "Services", "Database Properties...", &creators::kDatabaseProperties, "document-properties"},
        {"aStartStopDB", "Services", "Start/Stop Database", &creators::kStartStopWizard, "media-playback-start"},
        {"aRebuildIndex", "Services", "Rebuild Database Indices", &creators::kIndexRebuild, "view-refresh"},
        {"aPurge", "Services", "Purge Database", &creators::kPurge, "edit-clear"},
        {"aTableChanges", "Tools", "Table Altering Monitor", &creators::kTableAlteringMonitor, ""},
        {"aRoleManager", "Tools", "Role Manager", &creators::kRoleManager, "system-users"},
        {"aDBInfo", "Tools", "Database Monitor", &creators::kDatabaseMonitor, "utilities-system-monitor"},
        {"aEventsList", "Tools", "Event Monitor", &creators::kEventMonitor, ""},
        {"aIBMessager", "Tools", "Server Messages Editor", &creators::kServerMessagesEditor, ""},
    };
    for (const Entry& e : entries) {
        const QString name = QString::fromLatin1(e.name);
        TAction* action = !e.creator ? AddAction(name, QString::fromLatin1(e.category), QString::fromLatin1(e.caption),
                                                 {}, QString::fromLatin1(e.icon))
                                     : AddSlotAction(name, QString::fromLatin1(e.category),
                                                     QString::fromLatin1(e.caption), e.creator->Name,
                                                     QString::fromLatin1(e.icon));
        if (e.creator) {
            // The restore wizard starts from no database.
            const bool restore = name == QLatin1String("aRestore");
            // The slot pointer is copied because the table is local to this method, while the
            // action lives on. The current database is looked up when the command runs, not now,
            // so the request follows the user's selection.
            SetActionRequest(action, [this, slot = e.creator, restore] {
                TObjectRequest request = DatabaseRequest(this, restore ? nullptr : CurrentIFDatabase());
                RunCreator(*slot, request);
            });
        }
        // The button's name is the action's name with its leading "a" replaced by "bb": aBackup
        // gives bbBackup. The link helper below derives the same name, so both must change
        // together, and the buttons must exist before they are linked.
        AddButton(QStringLiteral("bb") + name.mid(1), action);
    }
    auto link = [this](TBarItemLinks& links, const char* name, bool group = false) {
        links.Add(Item(QStringLiteral("bb") + QString::fromLatin1(name).mid(1)), group);
    };
    if (TBar* bar = FindBar(services)) {
        for (const char* n : {"aBackup", "aRestore", "aDBValidation", "aDBStatistics", "aStartStopDB", "aRebuildIndex"})
            link(bar->ItemLinks(), n);
        bar->SetBarVisible(true);
    }
    for (const char* n : {"aBackup", "aRestore", "aServerProps", "aServerLog", "aDBValidation", "aDBStatistics",
                          "aStartStopDB", "aRebuildIndex", "aPurge"})
        link(FServicesMenu->ItemLinks(), n);
    link(FServicesMenu->ItemLinks(), "aDBProps", true);
    // Only the first of these links opens a group, which sets the whole block apart from the
    // entries already in the Tools menu.
    bool first = true;
    for (const char* n : {"aRoleManager", "aDBInfo", "aEventsList", "aTableChanges", "aIBMessager"}) {
        link(FToolsMenu->ItemLinks(), n, first);
        first = false;
    }
    auto* toggle = BarManager()->AddItem<TBarButton>(QStringLiteral("bbServicesTB"));
    toggle->SetCaption(QStringLiteral("Servi&ces"));
    toggle->SetTag(11);
    toggle->SetDown(true);
    // This handler and BarVisibilityChanged keep the toggle and the bar in step in both
    // directions. Each compares the states before setting one, which stops them from calling each
    // other in turn.
    connect(toggle->ItemAction(), &QAction::toggled, this, [this](bool on) {
        if (TBar* b = FindBar(QStringLiteral("Services")))
            if (b->BarVisible() != on)
                b->SetBarVisible(on);
    });
    if (auto* toolbars = qobject_cast<TBarSubItem*>(Item(QStringLiteral("bbToolbars"))))
        toolbars->ItemLinks().Insert(4, toggle);

    // Close by object kind.
    struct Kind {
        const char* name;
        const char* caption;
        int kind;
    };
    const Kind kinds[] = {{"bbCloseViews", "&Views", 30},          {"bbCloseProcedures", "&Procedures", 8},
                          {"bbCloseFunctions", "&SQL Functions", 9}, {"bbCloseTriggers", "Tr&iggers", 39},
                          {"bbCloseDBTriggers", "D&atabase Triggers", 77}, {"bbCloseGenerators", "&Generators", 38},
                          {"bbCloseExceptions", "&Exceptions", 48},  {"bbCloseUDFs", "&External Functions", 2},
                          {"bbCloseDomains", "&Domains", 42},        {"bbCloseBlobFilters", "&BLOB Filters", 51},
                          {"bbCloseCollations", "&Collations", 175}};
    TBarItem* reports = Item(QStringLiteral("bbCloseReports"));
    const int reportsIndex = FCloseMenu->ItemLinks().IndexOf(reports);
    // The new entries go in front of the reports entry, or at the end when there is none. With
    // reports at index 6, the eleven kinds take 6 to 16 in table order and reports moves to 17.
    int at = reportsIndex < 0 ? FCloseMenu->ItemLinks().Count() : reportsIndex;
    for (const Kind& k : kinds) {
        auto* item = BarManager()->AddItem<TBarButton>(QString::fromLatin1(k.name));
        item->SetCaption(QString::fromLatin1(k.caption));
        item->SetTag(k.kind);
        // One handler serves all the entries: the object kind travels in the sender's tag, so a
        // new kind needs only a line in the table.
        item->OnClick = [this](TBarItem* sender) {
            if (Manager())
                Manager()->CloseWindowsOfKind(nullptr, sender->Tag());
        };
        FCloseMenu->ItemLinks().Insert(at++, item);
    }
}

void TfmMain::FormCreate()
{
    TfmBaseMain::FormCreate();
    BuildPluginMenus();
    RegisterFileTypes();
    // The first quick-save pass comes a full interval after this, not at once.
    FAutoSaveTimer->start();
    SetFIBErrorMessageOptions(ShowSQLCode | ShowIBMessage | ShowSQLMessage);
    SetFIBErrorHandler(&TfmMain::FilterFIBError);
    if (MainWindowHooks().ApplySQLMonitorSettings)
        MainWindowHooks().ApplySQLMonitorSettings();
    if (MainWindowHooks().SetCompileConfirmation && GetAppSettings())
        MainWindowHooks().SetCompileConfirmation(GetAppSettings()->GetConfirmations()->SuccessCompile);
}

void TfmMain::BuildPluginMenus()
{
    TBar* bar = FindBar(QStringLiteral("Plugins"));
    // The hook fills the bar and menus and answers how many commands it made. Without a hook the
    // count is 0, and the menu and toggle are disabled like those of an empty plug-in list.
    const auto& build = MainWindowHooks().BuildPluginMenus;
    const int commands = build ? build(BarManager(), bar, FPluginsMenu, FOptionsMenu) : 0;
    FPluginsMenu->SetEnabled(commands > 0);
    if (auto* toggle = qobject_cast<TBarButton*>(Item(QStringLiteral("bbPluginsTB")))) {
        toggle->SetEnabled(commands > 0);
        if (commands == 0)
            toggle->SetDown(false);
    }
    // The previous count decides whether the bar is shown: from -1 to 2 is the start and leaves
    // the bar as it was, from 0 to 2 shows it, and from 2 to 3 changes nothing. The new count is
    // stored before the return below, so it is right even without a bar.
    const int before = FPluginCommands;
    FPluginCommands = commands;
    if (!bar)
        return;
    if (commands == 0) {
        bar->SetBarVisible(false);
    } else if (before == 0 && !bar->BarVisible()) {
        // The first plug-in added since the start: its commands show. At the start the
        // bar keeps the state the user left it in.
        bar->SetBarVisible(true);
        if (auto* toggle = qobject_cast<TBarButton*>(Item(QStringLiteral("bbPluginsTB"))))
            toggle->SetDown(true);
    }
}

void TfmMain::ResetBars()
{
    TfmBaseMain::ResetBars();
    // Runs after the base reset so that the plug-in commands are put back on the reset bars. If
    // there were commands before, the previous count is above 0 and a hidden bar is not forced
    // open.
    BuildPluginMenus();
}

void TfmMain::FormClose()
{
    if (MainWindowHooks().CloseSQLMonitor)
        MainWindowHooks().CloseSQLMonitor();
    TfmBaseMain::FormClose();
}

void TfmMain::RegisterFileTypes()
{
    const auto& hook = MainWindowHooks().RegisterFileType;
    if (!hook)
        return;
    const QString program = QCoreApplication::applicationFilePath();
    const std::pair<const char*, const char*> types[] = {
        {"gdb", "InterBase Database"}, {"ib", "InterBase Database"}, {"fdb", "FireBird Database"}};
    for (const auto& [ext, description] : types) {
        // The try block sits inside the loop so that a failure for one extension does not keep the
        // others from being registered.
        try {
            hook(program, QStringLiteral("Harlock.Database"), QString::fromLatin1(description), false, 0,
                 QString::fromLatin1(ext));
        } catch (const std::exception&) {
            // Registration errors are ignored.
        }
    }
}

// Finds the connection behind the sender, which may be the database itself, a query or a
// transaction. The raise flag is only ever cleared, and only for a connection that suppresses
// errors; for an unknown sender or one without a database it keeps the caller's value.
void TfmMain::FilterFIBError(QObject* sender, const EFIBError&, bool& raise)
{
    TpFIBDatabase* database = qobject_cast<TpFIBDatabase*>(sender);
    if (!database)
        if (auto* query = qobject_cast<TFIBQuery*>(sender))
            database = query->Database();
    if (!database)
        if (auto* transaction = qobject_cast<TFIBTransaction*>(sender))
            database = transaction->DefaultDatabase();
    if (database && database->SuppressErrors())
        raise = false;
}

TDesktopPanelFrame* TfmMain::CreateDesktopPanel(QWidget* parent)
{
    auto* frame = new TIFDesktopPanelFrame(this, parent);
    frame->AfterConstruction();
    return frame;
}

void TfmMain::BarVisibilityChanged(TBar* bar)
{
    TfmBaseMain::BarVisibilityChanged(bar);
    if (bar->objectName() == QLatin1String("Services"))
        if (auto* b = qobject_cast<TBarButton*>(Item(QStringLiteral("bbServicesTB"))))
            if (b->Down() != bar->BarVisible())
                b->SetDown(bar->BarVisible());
}

void TfmMain::LayoutRestored()
{
    if (MainWindowHooks().SetCompileConfirmation && GetAppSettings())
        MainWindowHooks().SetCompileConfirmation(GetAppSettings()->GetConfirmations()->SuccessCompile);
    TfmBaseMain::LayoutRestored();
}

bool TfmMain::CloseDatabases(bool atShutdown)
{
    IExplorerWindow* explorer = GetExplorerWindow();
    if (!explorer)
        return TfmBaseMain::CloseDatabases(true);
    // The first host that refuses to disconnect stops the closing and answers false. Hosts
    // disconnected before it are not connected again.
    for (TIFHost* host : RegisteredHosts())
        if (!explorer->DisconnectHost(QString::fromUtf8(host->GetName())))
            return false;
    // Databases that stay connected when their host goes.
    return TfmBaseMain::CloseDatabases(atShutdown);
}

void TfmMain::TimerTimer()
{
    // Stopped first, so the timer cannot start this step a second time while connections or
    // dialogs below are at work.
    tmHideSplash->stop();
    FreeSplash();
    ShowExplorerState();
    IExplorerWindow* explorer = GetExplorerWindow();
    if (explorer) {
        // Hosts come before databases, so the loop below finds the hosts connected here and does
        // not connect them again.
        for (TIFHost* host : RegisteredHosts())
            if (host->AutoConnect)
                explorer->ConnectHost(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                                      int(host->GetConnectionType()));
        for (TIFDatabase* db : RegisteredIFDatabases()) {
            if (!db->AutoConnect)
                continue;
            // Covers a host that does not connect by itself but is marked to connect with its
            // databases. Its first auto-connecting database brings it up, and the next one on the
            // same host skips this once the host is connected. The address is the database's own;
            // the connection type is the host's.
            if (TIFHost* host = FindDatabaseHost(db); host && !host->GetConnected() && host->ConnectWithDatabase)
                explorer->ConnectHost(QString::fromUtf8(db->GetHost()), QString::fromUtf8(db->GetPort()),
                                      int(host->GetConnectionType()));
            explorer->ConnectDatabase(db, true);
        }
    }
    ShowTips(false);
    StartNewsDetector();
    // Comes after the automatic connections, so a database named on the command line that is
    // already connected is not connected twice.
    HandleCommandLine(CommandLine);
    if (isMinimized())
        showNormal();
}

TCommandLineRequest TfmMain::HandleCommandLine(const QStringList& parameters)
{
    TCommandLineRequest request;
    if (parameters.isEmpty())
        return request;
    const QString first = parameters.first();
    // Only the first parameter selects the action, by its extension in any letter case. A full
    // connection string works too: "server:/data/emp.FDB" yields "fdb".
    const QString ext = QFileInfo(first).suffix().toLower();
    if (ext == QLatin1String("gdb") || ext == QLatin1String("ib") || ext == QLatin1String("fdb")) {
        request.FileName = first;
        TIFRepository* repository = IFRepository();
        // A registered database is connected, or left alone when it already is; the wizard further
        // down is for one that is not registered yet.
        TIFDatabase* found = repository && repository->GetDatabases()
                                 ? repository->GetDatabases()->FindByConnectString(first)
                                 : nullptr;
        if (found) {
            request.Kind = TCommandLineRequest::clConnect;
            if (!found->GetConnected())
                ConnectRegistered(found);
            return request;
        }
        request.Kind = TCommandLineRequest::clRegister;
        QString host, port, path;
        TProtocol protocol = TCP;
        ParseConnectionString(first, host, port, protocol, path);
        // A string without a port gets 3050, the usual InterBase/Firebird port, so that the wizard
        // opens with a usable value.
        if (port.isEmpty())
            port = QStringLiteral("3050");
        // A missing second parameter reads as an empty string and gives tunnel kind 0, as does an
        // unknown word. "ssh" gives 1 and "http" gives 2.
        const QString second = parameters.value(1).toUpper();
        request.TunnelKind = second == QLatin1String("SSH") ? 1 : second == QLatin1String("HTTP") ? 2 : 0;
        request.HostName = host;
        request.Port = port;
        request.Protocol = int(protocol);
        request.DatabaseFile = path;
        // The system client library: no library name.
        TRegisterDatabaseRequest wizard;
        wizard.Owner = this;
        wizard.HostName = host;
        wizard.Port = port;
        wizard.Protocol = int(protocol);
        wizard.TunnelKind = request.TunnelKind;
        wizard.DatabaseFile = path;
        RunCreator(creators::kRegisterDatabaseWizard, wizard);
        return request;
    }
    if (ext.toUpper() == QLatin1String("SQL")) {
        // The answer names the script even when no hook is set to open it.
        request.Kind = TCommandLineRequest::clScript;
        request.FileName = first;
        if (MainWindowHooks().OpenSQLScript)
            MainWindowHooks().OpenSQLScript(first, false);
    }
    return request;
}

void TfmMain::AutoQuickSavePass()
{
    if (!Manager())
        return;
    // Several windows may share a database, yet its tick must advance once per pass. With an
    // interval of 5 and three windows open, four passes only count; the fifth resets the tick to
    // 0, marks the database as due, and all three windows save in that same pass.
    QHash<QObject*, bool> counted;
    QHash<QObject*, bool> due;
    // Works on a copy of the window list, so a change to the open windows during a save does not
    // upset the loop.
    for (TfmBaseChild* window : Manager()->GetWindowsCopy()) {
        auto* db = qobject_cast<TIFDatabase*>(window->GetDatabase());
        if (!db)
            continue;
        const TQuickSaveOptions options = QuickSaveOptionsOf ? QuickSaveOptionsOf(db) : TQuickSaveOptions();
        // A database with quick save off is passed over; the others go on.
        if (!options.Enabled)
            continue;
        if (!counted.value(db)) {
            counted.insert(db, true);
            int& ticks = FQuickSaveTicks[db];
            ++ticks;
            if (ticks >= options.Interval) {
                ticks = 0;
                due.insert(db, true);
            }
        }
        if (due.value(db))
            window->QuickSave();
    }
}

TIFHost* TfmMain::CurrentHost() const
{
    // The current database's host wins over the explorer's selection. The selection counts only
    // when there is no such database or its host is not found, and it is matched by name without
    // regard to case.
    if (TIFDatabase* db = CurrentIFDatabase())
        if (TIFHost* host = FindDatabaseHost(db))
            return host;
    if (IExplorerWindow* e = GetExplorerWindow()) {
        const QString name = e->SelectedHost();
        for (TIFHost* host : RegisteredHosts())
            if (QString::fromUtf8(host->GetName()).compare(name, Qt::CaseInsensitive) == 0)
                return host;
    }
    return nullptr;
}

bool TfmMain::HostAllowsServices() const
{
    TIFHost* host = CurrentHost();
    // Either condition is enough: the host allows services, or a directory of binaries is set for
    // it. No host means no services.
    return host && (host->GetIsServiceAllowed() || !host->BinDirectory.isEmpty());
}

void TfmMain::MainActionsUpdate()
{
    TfmBaseMain::MainActionsUpdate();
    // An action that names a creator is enabled only if that creator is registered, so a command
    // without an implementation stays grey whatever the state asks for. Unknown action names are
    // skipped.
    auto set = [this](const char* name, bool enabled) {
        if (TAction* a = Action(QString::fromLatin1(name))) {
            const QString creator = a->property("Creator").toString();
            a->setEnabled(enabled && (creator.isEmpty() || HasCreator(creator)));
        }
    };
    TIFDatabase* db = CurrentIFDatabase();
    const bool registered = HasDatabases();
    const bool hostOk = HostAllowsServices();
    const bool monitor = db && (db->IsFirebird21Capable() || db->IsInterBase7OrLater());
    set("aDBInfo", monitor);
    // Kept visible for servers that cannot be monitored, where the command is greyed instead of
    // vanishing.
    if (TAction* a = Action(QStringLiteral("aDBInfo")))
        a->setVisible(true);
    // Server properties and the server log have no operation in this window: shown greyed
    // rather than as commands that do nothing.
    set("aServerLog", false);
    set("aServerProps", false);
    set("aRebuildIndex", registered);
    set("aPurge", registered);
    // These need both a registered database and a host that allows services. Restore, set next,
    // needs just the host, because its request carries no database.
    for (const char* n : {"aDBValidation", "aDBStatistics", "aStartStopDB", "aBackup"})
        set(n, registered && hostOk);
    set("aRestore", hostOk);
    const bool connected = db && db->GetConnected();
    set("aTableChanges", connected);
    set("aRoleManager", connected);
    set("aDBProps", registered);
    set("aUserManager", !RegisteredHosts().isEmpty());
    // Unregistering needs something registered.
    set("aUnregisterDatabase", registered);
    set("aDBRegInfo", registered);
    set("aUnregisterHost", registered || !RegisteredHosts().isEmpty());
    // The services, monitors and managers act on an InterBase/Firebird database only.
    set("aEventsList", db != nullptr);
    set("aIBMessager", true);
}

} // namespace harlock
