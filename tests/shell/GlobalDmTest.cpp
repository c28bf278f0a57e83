/*
 * Drives the shell's data module against a store that the fixture rewrites as a second running
 * copy would, and checks that the live objects follow it without losing connected entries. The
 * Store helpers write through a separate repository under the same key; a TdmGlobal reads the
 * result when it is built or reloaded, and the static lookups inspect it. The store therefore has
 * to be written before the module is constructed. Further tests cover the current database, child
 * window hooks, image lists, language source, splash and about box. The explorer pointer is
 * global, so tests that set it also reset it to null.
 */
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/Registry.h"
#include "platform/RuntimeDir.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "foundation/locale/ProductConsts.h"
#include "foundation/util/TolvCommonFunx.h"
#include "shell/AboutFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/SplashFm.h"
#include "tests/shell/helpers/DBDependWindow.h"
#include "tests/shell/helpers/LiveDatabase.h"
#include "tests/shell/helpers/StartUpStoreTest.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/ScopedOverride.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// The base class must be set up before these helpers are used. The static ones only read a module,
// while the Store helpers replace what is saved and leave a module that is already running
// untouched until it reloads.
class GlobalDmTest : public StartUpStoreTest {
protected:
    void SetUp() override
    {
        // The base goes first so that Load reads the settings from the surroundings it has
        // prepared.
        StartUpStoreTest::SetUp();
        GetAppSettings()->Load();
    }
    // What another copy saves: the registrations in this order.
    void StoreRegistrations(const QStringList& aliases)
    {
        // A repository of its own shares nothing with a live TdmGlobal except the key, so a change
        // can reach the module only through the store.
        TIFRepository other;
        other.SetRegistryKey(FKind->Kind.GetRepositoryKey());
        other.InstallPropertyHooks();
        other.Load();
        // Load brought in the entries of the previous call. Deleting from the front until none are
        // left makes the saved list exactly `aliases`, and an empty list saves no registration.
        // Hosts are not touched here.
        while (other.GetDatabases()->Count() > 0)
            other.GetDatabases()->DeleteItem(0, false);
        for (const QString& alias : aliases) {
            TIFDatabase* db = other.AddIFDatabase();
            db->SetAlias(alias.toUtf8());
            // The path follows from the alias, "A" giving "/reg/A.fdb", so a test can tell from
            // the name alone whether an entry holds the stored values.
            db->SetName(("/reg/" + alias + ".fdb").toUtf8());
        }
        // A fatal assertion leaves only this helper. The test is marked as failed, but its next
        // statement still runs.
        ASSERT_TRUE(other.Save());
    }
    static QStringList Aliases(TdmGlobal& global)
    {
        QStringList list;
        for (int32_t i = 0; i < global.GetDatabases()->Count(); ++i)
            list << QString::fromUtf8(global.GetDatabases()->GetItem(i)->GetAlias());
        return list;
    }
    static TIFDatabase* Find(TdmGlobal& global, const char* alias)
    {
        // Gives null for an alias that is not registered. The static cast relies on the module's
        // repository being a TIFRepository.
        return static_cast<TIFRepository*>(global.Repository())->GetDatabases()->FindByAlias(alias);
    }
    // The host name of a host token: "L" is the test server, the others reach nothing.
    static QString HostName(const QString& token)
    {
        // For example "A" becomes "a.invalid", under a top-level domain reserved for names that
        // never resolve.
        return token == QLatin1String("L") ? FbTestEnv::get().host
                                           : token.toLower() + QStringLiteral(".invalid");
    }
    // What another copy saves: the hosts of these tokens in this order, each with a
    // utilities folder marked by `stamp`.
    void StoreHosts(const QStringList& tokens, const QString& stamp)
    {
        TIFRepository other;
        other.SetRegistryKey(FKind->Kind.GetRepositoryKey());
        other.InstallPropertyHooks();
        other.Load();
        TIFHosts* hosts = other.GetIFHosts();
        // Only the hosts are emptied. The databases that Load read are saved back, so
        // StoreRegistrations followed by StoreHosts keeps the results of both.
        while (hosts->Count() > 0)
            hosts->DeleteItem(0, false);
        const FbTestEnv& env = FbTestEnv::get();
        for (const QString& token : tokens) {
            TIFHost* host = other.AddHost();
            host->SetName(HostName(token).toUtf8());
            // The port stays empty because FindHost below looks hosts up by name, empty port and
            // direct connection. Another port here would make that lookup miss.
            host->SetPort({});
            host->SetLogin(env.user);
            host->SetPassword(env.password);
            // The host reload test expects the password back after a trip through the store, so
            // storing it is switched on.
            host->StorePasswords = true;
            // Token "A" with stamp "-old" gives "/bin/A-old". The folder plays the part that the
            // path plays for databases: it shows which save an entry came from.
            host->BinDirectory = QStringLiteral("/bin/") + token + stamp;
        }
        ASSERT_TRUE(other.Save());
    }
    static TIFHosts* Hosts(TdmGlobal& global)
    {
        return static_cast<TIFRepository*>(global.Repository())->GetIFHosts();
    }
    static QStringList HostNames(TdmGlobal& global)
    {
        QStringList list;
        for (int32_t i = 0; i < Hosts(global)->Count(); ++i)
            list << QString::fromUtf8(Hosts(global)->GetItem(i)->GetName());
        return list;
    }
    static TIFHost* FindHost(TdmGlobal& global, const QString& token)
    {
        return Hosts(global)->FindHost(HostName(token).toUtf8(), {}, dbctDirect);
    }

};

// One live database for the connected entries of the reload tests.
QString LiveDatabase() { return LiveTestDatabase(QStringLiteral("startup")); }

// Turns a registration with a made-up path into one that can connect. The change is made to the
// live object only, so from here on it differs from its stored entry, which is what the reload
// tests need.
void ConnectLive(TIFDatabase* db)
{
    PointAtLiveDatabase(db, LiveDatabase());
    ASSERT_TRUE(db->Connect());
}

// Lets a test dictate what the explorer answers. Messages are only written down in order and never
// acted on, so whatever else changes in the module is the module's own doing.
class FakeExplorer : public IExplorerWindow {
public:
    TMetaDatabase* Selected = nullptr;
    TMetaDatabase* FirstConnected = nullptr;
    QList<int> Posted;
    bool Busy = false;
    bool IsBusy() const override { return Busy; }
    TMetaDatabase* SelectedDatabase() const override { return Selected; }
    TMetaDatabase* FirstConnectedDatabase() const override { return FirstConnected; }
    void PostRepositoryMessage(int wParam, QObject*) override { Posted << wParam; }
    // Null unless a test needs the explorer to take part in focus handling.
    QWidget* Panel = nullptr;
    QWidget* Widget() override { return Panel; }
};

} // namespace

TEST_F(GlobalDmTest, ReloadRegistrationsFollowsTheRegistryAndKeepsConnectedEntries)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveDatabase().isEmpty());
    struct Case {
        QStringList live;
        QString connected; // empty: none
        QStringList stored;
        QStringList expected;
    };
    // The result takes the store's order, and a connected entry the store no longer has goes to
    // the end: with B connected, A B C against a stored C A gives C A B. In the last row the
    // stored "b" matches the connected "B", which takes the stored position but keeps its own
    // spelling.
    const Case cases[] = {
        {{"A", "B"}, {}, {"A", "B", "C"}, {"A", "B", "C"}},
        {{"A", "B", "C"}, {}, {"A", "C"}, {"A", "C"}},
        {{"A", "B", "C"}, {}, {"C", "A", "B"}, {"C", "A", "B"}},
        {{"A", "B", "C"}, "B", {"C", "A"}, {"C", "A", "B"}},
        {{"B"}, "B", {"A", "B", "C"}, {"A", "B", "C"}},
        {{"A", "B"}, "A", {}, {"A"}},
        {{"X", "B"}, "B", {"b", "X"}, {"B", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live.join(',').toStdString() + " -> " + c.stored.join(',').toStdString());
        StoreRegistrations(c.live);
        TdmGlobal global;
        TIFDatabase* connected = nullptr;
        if (!c.connected.isEmpty()) {
            connected = Find(global, c.connected.toUtf8().constData());
            ConnectLive(connected);
        }
        // Taken after ConnectLive, because connecting has pointed the entry away from its "/reg/"
        // path. This name has to survive the reload.
        const QByteArray connectedName = connected ? connected->GetName() : QByteArray();
        StoreRegistrations(c.stored);
        // Called directly, so these cases test the merge alone, without sockets or an explorer.
        global.ReloadRegistrations();
        EXPECT_EQ(Aliases(global), c.expected);
        if (connected) {
            // Neither freed nor overwritten.
            EXPECT_EQ(Find(global, c.connected.toUtf8().constData()), connected);
            EXPECT_EQ(connected->GetName(), connectedName);
            EXPECT_TRUE(connected->GetConnected());
            connected->Disconnect();
        }
        for (const QString& alias : c.expected) {
            // The connected entry is left out since it carries the live database's name instead of
            // a "/reg/" path.
            if (alias != c.connected) {
                EXPECT_EQ(Find(global, alias.toUtf8().constData())->GetName(),
                          ("/reg/" + alias + ".fdb").toUtf8());
            }
        }
    }
}

TEST_F(GlobalDmTest, ReloadRegistrationsMergesHostsAndKeepsConnectedOnes)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // "L" is the test server, connected in the cases that name it.
    struct Case {
        QStringList live;
        // A flag is enough here, as "L" is the only host that can be reached.
        bool connected;
        QStringList stored;
        QStringList expected;
    };
    // The same merge rules as for databases: with L connected, A L C against a stored C A gives C
    // A L. In the last row L is not connected, so it is expected to take the stored values like
    // any other host.
    const Case cases[] = {
        {{"A", "B"}, false, {"A", "B", "C"}, {"A", "B", "C"}},
        {{"A", "B", "C"}, false, {"C", "A"}, {"C", "A"}},
        {{"A", "L", "C"}, true, {"C", "A"}, {"C", "A", "L"}},
        {{"L", "B"}, true, {"B", "L"}, {"B", "L"}},
        {{"L"}, true, {}, {"L"}},
        {{"A", "L"}, false, {"L"}, {"L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live.join(',').toStdString() + " -> " + c.stored.join(',').toStdString());
        // The two saves differ in their stamp, so the folder of each host tells later whether it
        // was kept or read again.
        StoreHosts(c.live, QStringLiteral("-old"));
        TdmGlobal global;
        TIFHost* connected = nullptr;
        if (c.connected) {
            connected = FindHost(global, QStringLiteral("L"));
            ASSERT_NE(connected, nullptr);
            connected->Connect();
            ASSERT_TRUE(connected->GetConnected());
        }
        StoreHosts(c.stored, QStringLiteral("-new"));
        global.ReloadRegistrations();
        QStringList expected;
        for (const QString& token : c.expected)
            expected << HostName(token);
        EXPECT_EQ(HostNames(global), expected);
        for (const QString& token : c.expected) {
            TIFHost* host = FindHost(global, token);
            ASSERT_NE(host, nullptr) << token.toStdString();
            // The connected host is neither freed nor overwritten; the others take the store's.
            const bool kept = connected && token == QLatin1String("L");
            // With L connected and B L stored, B must show "/bin/B-new" while L still shows
            // "/bin/L-old", although the store holds "/bin/L-new" for it.
            EXPECT_EQ(host->BinDirectory, QStringLiteral("/bin/") + token + (kept ? "-old" : "-new"));
            EXPECT_EQ(host->GetPassword(), FbTestEnv::get().password);
        }
        if (connected) {
            // Comparing the pointers proves that it is the same object and not a new one with
            // equal values.
            EXPECT_EQ(FindHost(global, QStringLiteral("L")), connected);
            EXPECT_TRUE(connected->GetConnected());
            connected->Disconnect();
        }
    }
}

// Two stores on one file: the other copy's registrations reach this one although an
// explorer is open, and a registration removed here after the reload stays removed.
TEST_F(GlobalDmTest, WithAnExplorerAnotherCopysRegistrationsAreReadAgain)
{
    StoreRegistrations({"A"});
    StoreHosts({"A"}, {});
    TdmGlobal global;
    FakeExplorer explorer;
    SetExplorerWindow(&explorer);
    // Declared after the explorer, so it runs before the explorer is destroyed, also when an
    // ASSERT leaves the test early. The global pointer never outlives the object.
    const auto unset = qScopeGuard([] { SetExplorerWindow(nullptr); });
    StoreRegistrations({"A", "New"});
    StoreHosts({"A", "New"}, {});
    // completeBaseName cuts off only the last suffix: "X.Repository.7.sock" gives
    // "X.Repository.7". baseName would stop at the first dot and lose the part that tells the
    // copies apart.
    const QString own = QFileInfo(global.BroadcastSocketPath()).completeBaseName();
    auto notice = [&] { TOpenScriptServer::SendToRunningCopy({QStringLiteral("reload")}, 1000, own); };

    // While the explorer works nothing is freed under it: the reload waits.
    explorer.Busy = true;
    notice();
    // The condition never holds, so this simply waits out the time. Without it the next two checks
    // could pass just because the notice had not arrived yet.
    Eventually([] { return false; }, 600);
    EXPECT_EQ(Aliases(global), QStringList{"A"});
    EXPECT_TRUE(explorer.Posted.isEmpty());
    explorer.Busy = false;
    EXPECT_EVENTUALLY(!explorer.Posted.isEmpty(), 60000);
    // Comparing the whole list also proves that the delayed reload is announced once and not
    // repeated.
    EXPECT_EQ(explorer.Posted, QList<int>{kExplorerReloadRegistrations});
    // The fake explorer only records the message, so the merge must have been done by the module
    // itself.
    EXPECT_EQ(Aliases(global), (QStringList{"A", "New"}));
    EXPECT_EQ(HostNames(global), (QStringList{HostName("A"), HostName("New")}));

    // Removed here and saved: the reload took the other copy's entries as seen.
    TIFDatabase* added = Find(global, "New");
    ASSERT_NE(added, nullptr);
    delete added;
    delete FindHost(global, QStringLiteral("New"));
    // The store still contains "New" at this point. The save has to treat it as removed here, and
    // must not take it for an addition by another copy and merge it back in.
    ASSERT_TRUE(global.SaveRepository());
    // A fresh repository reads what was really written, independent of the module's memory. The
    // hooks are installed before Load, as in the Store helpers.
    TIFRepository stored;
    stored.SetRegistryKey(FKind->Kind.GetRepositoryKey());
    stored.InstallPropertyHooks();
    stored.Load();
    EXPECT_EQ(stored.GetDatabases()->FindByAlias("New"), nullptr);
    EXPECT_EQ(stored.GetIFHosts()->FindHost(HostName("New").toUtf8(), {}, dbctDirect), nullptr);
    // Guards against a save that dropped everything, which would satisfy the two checks above as
    // well.
    EXPECT_NE(stored.GetDatabases()->FindByAlias("A"), nullptr);
}

TEST_F(GlobalDmTest, RegisteringInAnotherCopyReloadsThisOneKeepingItsConnectedDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveDatabase().isEmpty());
    StoreRegistrations({"A", "Live"});
    TdmGlobal global;
    // Without a socket no notice could arrive, and the loop below would run for its full minute
    // before failing.
    ASSERT_FALSE(global.BroadcastSocketPath().isEmpty());
    TIFDatabase* live = Find(global, "Live");
    ConnectLive(live);

    // A copy that was killed left its socket behind.
    const QString dead = TolvRuntimeDir() + QStringLiteral("/") + BaseName +
                         QStringLiteral(".Repository.999999999.sock");
    {
        // Nobody answers there, as at the socket of a killed process.
        QFile dangling(dead);
        ASSERT_TRUE(dangling.open(QIODevice::WriteOnly));
    }

    int changed = 0;
    QObject::connect(&global, &TdmGlobal::RegistrationsChanged, [&] { ++changed; });
    // A real second process does the registering, so the store, the socket and the notice are
    // tested together.
    QProcess child;
    child.start(QStringLiteral(HARLOCK_STARTUP_CHILD),
                {QStringLiteral("--name"), BaseName, QStringLiteral("--register"), QStringLiteral("New")});
    QElapsedTimer timer;
    timer.start();
    // Waits briefly for the child and then handles this process's own events, since the notice is
    // received in the event loop. The time limit turns a lost notice into a failure instead of a
    // hang.
    while (changed == 0 && timer.elapsed() < 60000) {
        child.waitForFinished(20);
        QCoreApplication::processEvents();
    }
    // The state is asked first because waitForFinished returns false for a process that has
    // already ended.
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(15000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // One registration must lead to one announcement, not to one for each step of the save.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Aliases(global), (QStringList{"A", "Live", "New"}));
    // The same object as before the notice, so pointers held elsewhere to a connected database
    // stay valid.
    EXPECT_EQ(Find(global, "Live"), live);
    EXPECT_TRUE(live->GetConnected());
    EXPECT_FALSE(QFile::exists(dead));
    live->Disconnect();
}

// Nothing is stored between building the module and sending the notice, so the message must be
// posted for the notice itself and not for a difference in the lists.
TEST_F(GlobalDmTest, WithAnExplorerTheChangeGoesToItsMessage)
{
    TdmGlobal global;
    FakeExplorer explorer;
    SetExplorerWindow(&explorer);
    TdmGlobal* self = &global;
    // A save of this copy reaches the others only; simulate a peer's notice.
    TOpenScriptServer::SendToRunningCopy({QStringLiteral("reload")}, 1000,
                                         QFileInfo(self->BroadcastSocketPath()).completeBaseName());
    QElapsedTimer timer;
    timer.start();
    while (explorer.Posted.isEmpty() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    SetExplorerWindow(nullptr);
    EXPECT_EQ(explorer.Posted, QList<int>{kExplorerReloadRegistrations});
}

// The steps build on each other: each adds a source that outranks the one before, while the lower
// ones stay set.
TEST_F(GlobalDmTest, CurrentDatabase)
{
    StoreRegistrations({});
    {
        TdmGlobal global;
        EXPECT_EQ(global.GetCurrentDatabase(), nullptr);
    }
    StoreRegistrations({"A", "B", "C"});
    TdmGlobal global;
    TMetaDatabase* a = Find(global, "A");
    TMetaDatabase* b = Find(global, "B");
    TMetaDatabase* c = Find(global, "C");
    // Databases but no explorer: none.
    EXPECT_EQ(global.GetCurrentDatabase(), nullptr);
    FakeExplorer explorer;
    SetExplorerWindow(&explorer);
    EXPECT_EQ(global.GetCurrentDatabase(), a); // the first registered
    explorer.Selected = c;
    EXPECT_EQ(global.GetCurrentDatabase(), c); // the selection
    int notices = 0;
    QObject::connect(&global, &TdmGlobal::CurrentDatabaseChanged, [&] { ++notices; });
    // Setting the same database twice must tell the listeners once.
    global.SetCurrentDatabase(b);
    global.SetCurrentDatabase(b);
    EXPECT_EQ(notices, 1);
    // The explorer still has c selected, so a database set explicitly comes before the selection.
    EXPECT_EQ(global.GetCurrentDatabase(), b); // stored, even when not connected
    explorer.FirstConnected = c;
    EXPECT_EQ(global.GetCurrentDatabase(), c); // the explorer's first connected
    // With ActiveDatabaseFromDBExplorer the selection becomes current and is told.
    GetAppSettings()->GetTools()->ActiveDatabaseFromDBExplorer = true;
    explorer.Selected = a;
    // c is still the first connected one, so with the option on the selection outranks it too.
    // Merely asking for the current database stores it and raises the notice, which takes the
    // count from 1 to 2.
    EXPECT_EQ(global.GetCurrentDatabase(), a);
    EXPECT_EQ(notices, 2);
    // A database of no repository is refused.
    std::unique_ptr<TIFDatabase> stray(CreateMetaObject<TIFDatabase>(nullptr));
    // With the selection cleared, the option cannot supply a database of its own, so an unchanged
    // count speaks for the refusal alone.
    explorer.Selected = nullptr;
    global.SetCurrentDatabase(stray.get());
    EXPECT_EQ(notices, 2);
    SetExplorerWindow(nullptr);
}

// The database a window of the Tools menu opens on: the explorer's selection while the
// explorer had the focus last, while no database window had it or while the option says so;
// else the database of the window that had the focus last; else the current database.
TEST_F(GlobalDmTest, ToolWindowsOpenOnTheSelectionOrTheFocusedWindowsDatabase)
{
    StoreRegistrations({"A", "B", "C"});
    TdmGlobal global;
    TMetaDatabase* a = Find(global, "A");
    TMetaDatabase* b = Find(global, "B");
    TMetaDatabase* c = Find(global, "C");
    FakeExplorer explorer;
    QWidget panel;
    auto* tree = new QLineEdit(&panel);
    explorer.Panel = &panel;
    SetExplorerWindow(&explorer);
    const auto unset = qScopeGuard([] { SetExplorerWindow(nullptr); });
    test::TCountingDBWindow window;
    // Must come before SetDatabase, because b is registered but never connected.
    window.SetSkipConnectCheck(true);
    window.SetDatabase(b);
    auto* editor = new QLineEdit(&window);
    // Fallback a, window database b and selection c all differ, so each answer shows which rule
    // produced it.
    global.SetCurrentDatabase(a);
    enum TFocus { fNone, fExplorer, fWindow };
    // Returns true once the widget really has the focus. Activating a window can take effect later
    // than the call, so the result is awaited and not assumed.
    const auto focus = [&](TFocus where) {
        QWidget* target = where == fExplorer ? tree : editor;
        QWidget* top = target->window();
        top->show();
        top->activateWindow();
        target->setFocus();
        return test::Eventually([target] { return QApplication::focusWidget() == target; }, 10000);
    };
    const struct {
        const char* what;
        TFocus focus;
        bool fromExplorer;
        TMetaDatabase* selected;
        TMetaDatabase* expected;
    } cases[] = {
        // In order: the focus is remembered from one case to the next.
        {"no window had the focus: the selection", fNone, false, c, c},
        {"no window had the focus, nothing selected: the current database", fNone, false, nullptr, a},
        {"the explorer had the focus: the selection", fExplorer, false, c, c},
        {"the database window had the focus: its database", fWindow, false, c, b},
        {"the option takes the selection whatever had the focus", fWindow, true, c, c},
        {"nothing selected: the focused window's database", fWindow, false, nullptr, b},
        {"the explorer again: the selection", fExplorer, false, c, c},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const test::TScopedOverride option(GetAppSettings()->GetTools()->ActiveDatabaseFromDBExplorer, k.fromExplorer);
        explorer.Selected = k.selected;
        // fNone leaves the focus as it is. Passed on to the lambda it would pick the editor, and
        // the first two cases would no longer start without a focused window.
        if (k.focus != fNone) {
            ASSERT_TRUE(focus(k.focus));
        }
        EXPECT_EQ(global.GetToolDatabase(), k.expected);
    }
}

// The data module answers the child windows: a database window's combo box lists the
// registrations and switches the window; the answers end with the module.
TEST_F(GlobalDmTest, DatabaseWindowsListTheRegistrations)
{
    // Deliberately not alphabetical: the hook has to answer in registration order, B A C, while
    // the combo box sorts its lines.
    StoreRegistrations({"B", "A", "C"});
    {
        TdmGlobal global;
        // Checked before the call, since the hook is empty when no module is there to answer.
        ASSERT_TRUE(ChildWindowHooks().RegisteredDatabases);
        QStringList hooked;
        for (TMetaDatabase* db : ChildWindowHooks().RegisteredDatabases())
            hooked << QString::fromUtf8(db->GetAlias());
        EXPECT_EQ(hooked, QStringList({"B", "A", "C"}));
        TMetaDatabase* a = Find(global, "A");
        TMetaDatabase* c = Find(global, "C");
        FakeExplorer explorer;
        // Without an explorer the module reports no current database, so the hook pair could not
        // be tested.
        SetExplorerWindow(&explorer);
        ChildWindowHooks().SetCurrentDatabase(c);
        EXPECT_EQ(ChildWindowHooks().GetCurrentDatabase(), c);
        SetExplorerWindow(nullptr);

        test::TCountingDBWindow window;
        window.SetSkipConnectCheck(true);
        window.SetDatabase(a);
        QComboBox* combo = window.DatabaseCombo();
        QStringList listed;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        EXPECT_EQ(listed, QStringList({"A [/reg/A.fdb]", "B [/reg/B.fdb]", "C [/reg/C.fdb]"}));
        EXPECT_EQ(combo->currentText(), "A [/reg/A.fdb]");
        // Changing the index from code does not emit activated, so the user's choice is imitated
        // by hand. Index 2 is the third sorted line, C.
        emit combo->activated(2);
        EXPECT_EQ(window.GetDatabase(), c);
        EXPECT_EQ(combo->currentText(), "C [/reg/C.fdb]");
    }
    // The module has just been destroyed. Hooks that stayed set would call into a dead object.
    EXPECT_FALSE(ChildWindowHooks().RegisteredDatabases);
    EXPECT_FALSE(ChildWindowHooks().GetCurrentDatabase);
}

TEST_F(GlobalDmTest, StaleWindowAndProjectKeysGoAtTheEnd)
{
    // The second alias contains a character that matters in key names, so the clean-up must
    // compare encoded names and not plain ones.
    StoreRegistrations({"Kept", "Odd#Name"});
    const QString forms = FKind->Kind.GetDBFormsKey();
    const QString projects = FKind->Kind.GetProjectsKey();
    {
        TRegistry reg;
        for (const QString& name : {QStringLiteral("Kept"), QStringLiteral("Gone"),
                                    QStringLiteral("SQLBuilder"), EncodeRegistryKeyName("Odd#Name")}) {
            ASSERT_TRUE(reg.OpenKey(forms + "\\" + name, true));
            // Gives each key a value, so that a key disappears for its name and not for being
            // empty.
            reg.WriteInteger("Left", 1);
            reg.CloseKey();
        }
        ASSERT_TRUE(reg.OpenKey(projects + "\\Kept", true));
        reg.WriteInteger("X", 1);
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKey(projects + "\\Gone", true));
        reg.WriteInteger("X", 1);
        reg.CloseKey();
        ASSERT_TRUE(reg.CreateKey(projects + "\\Odd##Name"));
    }
    { TdmGlobal global; }
    // The module above lives for one statement. Building and destroying it is all it takes to
    // trigger the clean-up.
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(forms + "\\Kept"));
    // No database has this alias, yet the key must stay: not every key under the forms belongs to
    // a registration.
    EXPECT_TRUE(reg.KeyExists(forms + "\\SQLBuilder"));
    EXPECT_TRUE(reg.KeyExists(forms + "\\" + EncodeRegistryKeyName("Odd#Name")));
    EXPECT_FALSE(reg.KeyExists(forms + "\\Gone"));
    EXPECT_TRUE(reg.KeyExists(projects + "\\Kept"));
    EXPECT_FALSE(reg.KeyExists(projects + "\\Gone"));
    EXPECT_FALSE(reg.KeyExists(projects + "\\Odd##Name")); // registered but empty
    // Once nothing is left the projects key goes too.
    ASSERT_TRUE(reg.DeleteKey(projects + "\\Kept"));
    // After the removal of "Kept" this unregistered name is the only key left, so clearing it
    // empties the parent.
    ASSERT_TRUE(reg.CreateKey(projects + "\\Gone"));
    { TdmGlobal global; }
    EXPECT_FALSE(reg.KeyExists(projects));
}

TEST_F(GlobalDmTest, ImagesFillTheSharedListsAtTheirPositions)
{
    TdmImages images;
    EXPECT_EQ(dmImages(), &images);
    // The menu pictures come first and the node pictures follow, so node 3 sits at
    // kMenuImagesCount + 3. The index -1, which stands for no picture, is passed through without
    // the offset.
    EXPECT_EQ(images.NodeImagesOffset(), kMenuImagesCount);
    EXPECT_EQ(images.MenuImages->Count(), kMenuImagesCount + kNodeImagesCount);
    EXPECT_EQ(images.ImageList->Count(), kNodeImagesCount);
    EXPECT_EQ(images.GetMenuImageIndex(-1), -1);
    EXPECT_EQ(images.GetMenuImageIndex(3), kMenuImagesCount + 3);
    // Every position draws something, a neutral picture where no icon fits.
    EXPECT_FALSE(images.MenuImages->Pixmap(kMenuImagesCount - 1).isNull());
    EXPECT_FALSE(images.ImageList->Pixmap(kNodeImagesCount - 1).isNull());
    EXPECT_EQ(images.ilBarStyles->Count(), 3);
    EXPECT_EQ(images.ilBarStyles->Size(), QSize(90, 60));
    TImageList extra(nullptr, QSize(16, 16));
    extra.Add(QPixmap(16, 16));
    images.AppendMenuImages(extra);
    // The repeated call must not add the picture again: the total grows by one, not by two.
    images.AppendMenuImages(extra);
    EXPECT_EQ(images.AppendedOffset(), kMenuImagesCount + kNodeImagesCount);
    EXPECT_EQ(images.MenuImages->Count(), kMenuImagesCount + kNodeImagesCount + 1);
}

TEST_F(GlobalDmTest, LanguageSourceFollowsTheLocalizationSettings)
{
    TdmGlobal global;
    TAppLocalization* localization = GetAppSettings()->GetLocalization();
    localization->Languages.Clear();
    for (const char* name : {"German", "French"}) {
        TAppLanguage* language = localization->Languages.Add();
        language->Name = name;
        language->FileName = QByteArray("/lang/") + name + ".lng";
    }
    int changed = 0;
    global.LangSource()->OnLanguageChanged = [&](QObject*) { ++changed; };
    // With two languages index 5 is out of range. The list is still filled as "name=file" pairs,
    // but no language change is announced.
    FillLanguageSource(global.LangSource(), localization, 5); // no such language
    EXPECT_EQ(global.LangSource()->Languages(),
              (QStringList{"German=/lang/German.lng", "French=/lang/French.lng"}));
    EXPECT_EQ(changed, 0);
    // Filling the source must leave the settings' own list intact.
    EXPECT_EQ(localization->Languages.Count(), 2);
    EXPECT_EQ(localization->Languages.GetItem(1)->FileName, QByteArray("/lang/French.lng"));
    // A null source must be tolerated and must not displace the module's source as the global one.
    FillLanguageSource(nullptr, localization, 0);
    EXPECT_EQ(GlobalLanguageSource(), global.LangSource());
    // The handler refers to a local that is destroyed before the module, so it is taken off first.
    global.LangSource()->OnLanguageChanged = nullptr;
}

// 99 and 100 lie on either side of the limit. Below it the full number is shown; from 100 on the
// splash drops the last part and the about box names it as the build.
TEST_F(GlobalDmTest, VersionTexts)
{
    EXPECT_EQ(SplashVersionText(4, 1, 2, 99, "4.1.2.99"), QStringLiteral("4.1.2.99"));
    EXPECT_EQ(SplashVersionText(4, 1, 2, 100, "4.1.2.100"), QStringLiteral("4.1.2"));
    EXPECT_EQ(AboutVersionText("Product", 4, 1, 2, 99, "4.1.2.99"), QStringLiteral("Product (4.1.2.99)"));
    EXPECT_EQ(AboutVersionText("Product", 4, 1, 2, 100, "4.1.2.100"),
              QStringLiteral("Product 4.1.2 (build 100)"));
}

TEST_F(GlobalDmTest, SplashCentresOnTheStoredMonitorOrTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // No monitor, the first one, and an index that no screen is expected to have, which must fall
    // back to the primary screen.
    for (int monitor : {-1, 0, 57}) {
        GetAppSettings()->LastMonitor = monitor;
        ShowSplash(20000);
        TfmBaseSplash* splash = SplashWindow();
        ASSERT_TRUE(splash);
        const QRect area = screen->availableGeometry();
        // Halving forgives a rounding difference: centres of 640 and 641 both give 320.
        EXPECT_EQ(splash->geometry().center().x() / 2, area.center().x() / 2) << monitor;
        EXPECT_EQ(splash->size(), QSize(425, 250));
        EXPECT_FALSE(splash->laVersionNum->text().isEmpty());
        EXPECT_TRUE(splash->laEdition->text().isEmpty());
        // A second call only raises it.
        ShowSplash(20000);
        EXPECT_EQ(SplashWindow(), splash);
        SetSplashGaugeMax(5);
        AdvanceSplash(QStringLiteral("Step"));
        EXPECT_EQ(splash->gaCaption->value(), 1);
        EXPECT_EQ(splash->laGauge->text(), QStringLiteral("Step"));
        // Each round has to free the window, or the next ShowSplash would only raise the old one
        // and ignore the new monitor.
        FreeSplash();
        EXPECT_EQ(SplashWindow(), nullptr);
    }
    AdvanceSplash(QStringLiteral("none")); // nothing without a window
    FreeSplash();
}

TEST_F(GlobalDmTest, SplashCloseButtonAppearsAfterTheDelay)
{
    ShowSplash(30);
    TfmBaseSplash* splash = SplashWindow();
    ASSERT_TRUE(splash);
    EXPECT_FALSE(splash->bnClose->isVisible());
    QElapsedTimer timer;
    timer.start();
    // The button is shown from the event loop, so events have to be processed while waiting.
    while (!splash->bnClose->isVisible() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(splash->bnClose->isVisible());
    bool told = false;
    splash->OnSplashClose = [&](QObject*) { told = true; };
    splash->bnClose->click();
    EXPECT_TRUE(told);
    // Also drops the handler that refers to the local `told`.
    FreeSplash();
}

TEST_F(GlobalDmTest, AboutBoxHidesTheTranslatorLineAndMovesTheHomePagesUp)
{
    TfmManagerAbout about;
    about.AppConsts = GetIBAppConsts();
    // Read before show, because showing the box is what moves the panel.
    const int homeTop = about.paHome->y();
    about.show();
    EXPECT_FALSE(about.laTranslator->isVisible());
    // A label 29 pixels high, for example, would move the panel up by 20.
    EXPECT_EQ(about.paHome->y(), homeTop - (about.laTranslator->height() - 9));
    EXPECT_TRUE(about.windowTitle().startsWith(QStringLiteral("About ")));
    EXPECT_TRUE(about.laVersion->text().startsWith(GetIBAppConsts()->Product()->GetFullName()));
    EXPECT_FALSE(about.laDevelopers->isVisible());
    // No link without an address (it pointed at a placeholder domain).
    EXPECT_FALSE(about.paHome->isVisible());
    EXPECT_FALSE(about.paProHome->isVisible());
}

TEST_F(GlobalDmTest, AboutBoxShowsTheHomePagesOfTheWebSettings)
{
    THarlockWebSettings web;
    web.MakerHomePage = QStringLiteral("https://maker.test/");
    web.HomePage = QStringLiteral("https://product.test/");
    // The settings are global and have to be in place before the box is shown.
    SetHarlockWebSettings(web);
    TfmManagerAbout about;
    about.AppConsts = GetIBAppConsts();
    about.show();
    EXPECT_TRUE(about.paHome->isVisible());
    EXPECT_EQ(about.laHomeVal->text(), web.MakerHomePage);
    EXPECT_TRUE(about.paProHome->isVisible());
    EXPECT_EQ(about.laProHomeVal->text(), web.HomePage);
    // Back to empty settings, so that the test expecting hidden links does not depend on the order
    // of the tests.
    SetHarlockWebSettings({});
}
