/*
 * Checks the host login window: which input it accepts, how a login and its tunnel settings travel
 * between it and a host, and how its connection test and its menu of registered databases work.
 * The connection test calls the function held in HostLoginProbe(), which is shared by the process,
 * so tests put a gate there and the fixture restores the former function. The gate blocks the
 * worker thread until the test releases it, which makes the state during a running test
 * observable. The last test calls the original probe against a real server.
 */
#include "servers/BaseHostLoginF.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/LoadConnectInfoFm.h"

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibErrors.h"
#include "shell/TolvBaseF.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/servers/TunnelTestParts.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/Eventually.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QApplication>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace harlock;
using namespace harlock::test;

namespace {

// A host of the server's class that also carries both tunnels.
class TTunnelLoginHost : public TIBHost,
                         public TSSHPart<TTunnelLoginHost>,
                         public THTTPPart<TTunnelLoginHost> {
public:
    // Both tunnel parts share this one value, so a host has a single connection type at a time,
    // direct until one is set.
    TDBConnectionType TunnelType() const { return Type; }
    void SetTunnelType(TDBConnectionType value) { Type = value; }
    TDBConnectionType Type = dbctDirect;
};

// The window learns from the host it creates which tunnels to offer. Overriding CreateHost is
// enough to turn both pages on; with the base class both support flags are false.
class TTunnelLogin : public TfmBaseHostLogin {
public:
    std::unique_ptr<THost> CreateHost() const override { return std::make_unique<TTunnelLoginHost>(); }
};

// Holds the probe until released, so a test can look at the window while the worker waits.
struct TGate {
    std::mutex Lock;
    std::condition_variable Changed;
    // Stays true once set, so a gate opens once and later calls pass straight through.
    bool Open = false;
    // Atomic because the test thread polls it without taking Lock while the worker raises it. The
    // login values are stored before the increment, so a reader that sees 1 also sees them.
    std::atomic<int> Calls{0};
    QString Server;
    QByteArray User, Password;
    // An empty text lets the login succeed; anything else becomes the message of the error thrown.
    // Set it before the probe starts.
    QString Refusal;

    // The returned function keeps a pointer to this gate, so the gate must outlive every call made
    // through it.
    THostLoginProbe Probe()
    {
        return [this](const QString& server, const QByteArray& user, const QByteArray& password) {
            std::unique_lock hold(Lock);
            Server = server;
            User = user;
            Password = password;
            ++Calls;
            // The wait gives up Lock while it blocks, which is what lets Release take it. The
            // condition also covers a Release that came first and a wake-up without a cause.
            Changed.wait(hold, [this] { return Open; });
            // Thrown on the worker thread, so the window has to carry the message over to its own
            // thread before it can show it.
            if (!Refusal.isEmpty())
                throw EFIBError(Refusal, -902, 335544472);
        };
    }
    void Release()
    {
        {
            // The flag changes under Lock so that the change cannot fall between the waiter's
            // check and its sleep; the notification would then be lost and the worker would hang.
            std::lock_guard hold(Lock);
            Open = true;
        }
        Changed.notify_all();
    }
};

struct HostLogin : ServersTest {
    void SetUp() override
    {
        ServersTest::SetUp();
        // HostLoginProbe() hands out a reference to the shared function, so a copy is kept here
        // before a test assigns its own.
        FSavedProbe = HostLoginProbe();
    }
    void TearDown() override
    {
        // A test's probe points to a gate on that test's stack, so it must not stay installed
        // after the test. The show hook is cleared here too, because a failed ASSERT leaves a test
        // before its own clearing line.
        HostLoginProbe() = FSavedProbe;
        MessageFormShowHook = nullptr;
        ServersTest::TearDown();
    }
    // The vector owns the registration and the returned pointer only refers to it. The pointer
    // stays good when the vector grows, since that moves the unique_ptrs and not the objects.
    static TIFDatabase* Registration(std::vector<std::unique_ptr<TIFDatabase>>& owner, const char* host,
                                     const char* alias, const char* file, const char* user = "SYSDBA")
    {
        owner.emplace_back(CreateMetaObject<TIFDatabase>(nullptr));
        TIFDatabase* database = owner.back().get();
        database->SetHost(host);
        database->SetAlias(alias);
        database->SetName(file);
        database->SetLogin(user);
        database->SetPassword("secret");
        return database;
    }
    static QStringList Captions(QMenu* menu)
    {
        QStringList list;
        for (QAction* action : menu->actions())
            list << action->text();
        return list;
    }
    THostLoginProbe FSavedProbe;
};

} // namespace

// A name of blanks alone counts as no name, while blanks around a real name do no harm. An empty
// password does not matter here, as none is ever entered.
TEST_F(HostLogin, TheUserNameDecidesOkAndTestConnection)
{
    const struct {
        const char* User;
        bool Enabled;
    } cases[] = {{"", false}, {"   ", false}, {"SYSDBA", true}, {" guest ", true}};
    // One window takes all the cases in turn, so the buttons must follow the edit: the second case
    // leaves them off and the third turns them on.
    std::unique_ptr<TfmBaseHostLogin> dialog(CreateForm<TfmBaseHostLogin>());
    for (const auto& c : cases) {
        dialog->edUserName->setText(QString::fromUtf8(c.User));
        EXPECT_EQ(dialog->IsInputValid(), c.Enabled) << c.User;
        EXPECT_EQ(dialog->buOK->isEnabled(), c.Enabled) << c.User;
        EXPECT_EQ(dialog->buTestConnect->isEnabled(), c.Enabled) << c.User;
    }
}

TEST_F(HostLogin, TheServersHostClassGetsNoTunnelPages)
{
    std::unique_ptr<TfmBaseHostLogin> dialog(CreateForm<TfmBaseHostLogin>());
    EXPECT_FALSE(dialog->SSHSupported);
    EXPECT_FALSE(dialog->HTTPSupported);
    // The window is never shown, so isVisible() would be false in either case. isHidden() tells
    // whether the pages were hidden explicitly.
    EXPECT_TRUE(dialog->pcTunnels->isHidden());
}

TEST_F(HostLogin, LoadsAndSavesTheLoginOfAHost)
{
    TIBHost host;
    host.SetHostName("db.example");
    host.SetUserName("ann");
    host.SetPassword("pw");
    std::unique_ptr<TfmBaseHostLogin> dialog(CreateForm<TfmBaseHostLogin>());
    dialog->LoadFromHost(&host);
    EXPECT_EQ(dialog->laHostName->text(), QStringLiteral("db.example"));
    EXPECT_EQ(dialog->edUserName->text(), QStringLiteral("ann"));
    EXPECT_EQ(dialog->edPassword->text(), QStringLiteral("pw"));
    dialog->edUserName->setText(QStringLiteral("bob"));
    dialog->edPassword->setText(QStringLiteral("other"));
    // Until this call the edits live in the window alone; the host keeps its old login.
    dialog->SaveToHost(&host);
    EXPECT_EQ(host.GetUserName(), QByteArray("bob"));
    EXPECT_EQ(host.GetPassword(), QByteArray("other"));
}

TEST_F(HostLogin, HttpClearsSshButSshLeavesHttpAndValidityFollowsTheSshFrame)
{
    std::unique_ptr<TTunnelLogin> dialog(CreateForm<TTunnelLogin>());
    ASSERT_TRUE(dialog->SSHSupported);
    ASSERT_TRUE(dialog->HTTPSupported);
    // Without a user name the input would be invalid whatever the tunnel frames hold, and the
    // checks below would say nothing about them.
    dialog->edUserName->setText(QStringLiteral("SYSDBA"));
    dialog->cbSSHTunneling->setChecked(true);
    // The order of the ticks matters. HTTP ticked after SSH clears SSH, but SSH ticked after HTTP
    // clears nothing, so from here on the test can have both boxes ticked.
    dialog->cbHTTPTunneling->setChecked(true);
    EXPECT_FALSE(dialog->cbSSHTunneling->isChecked());
    dialog->cbSSHTunneling->setChecked(true);
    EXPECT_TRUE(dialog->cbHTTPTunneling->isChecked());
    EXPECT_TRUE(dialog->IsInputValid());
    // An SSH frame without a host is invalid; the ticked HTTP frame then decides.
    dialog->frmConnectSSH->SetHost(QString());
    dialog->frmConnectHTTP->cbURL->setEditText(QString());
    EXPECT_FALSE(dialog->IsInputValid());
    EXPECT_FALSE(dialog->buOK->isEnabled());
    // The SSH box is still ticked and its host still empty, yet a URL in the HTTP frame is enough
    // to make the whole input valid.
    dialog->frmConnectHTTP->cbURL->setEditText(QStringLiteral("http://web.example/t.php"));
    EXPECT_TRUE(dialog->IsInputValid());
}

TEST_F(HostLogin, TunnelSettingsGoToTheHost)
{
    TTunnelLoginHost host;
    host.SetHostName("db.example");
    host.SetUserName("ann");
    std::unique_ptr<TTunnelLogin> dialog(CreateForm<TTunnelLogin>());
    dialog->LoadFromHost(&host);
    // The host's type is still dbctDirect, so loading it leaves the box unticked.
    EXPECT_FALSE(dialog->cbSSHTunneling->isChecked());
    dialog->cbSSHTunneling->setChecked(true);
    dialog->frmConnectSSH->SetHost(QStringLiteral("gate.example"));
    dialog->frmConnectSSH->SetPort(QStringLiteral("2222"));
    dialog->SaveToHost(&host);
    // The ticked box alone sets the type. The port is text in the frame and a number in the host:
    // "2222" arrives as 2222.
    EXPECT_EQ(host.Type, dbctSSH);
    EXPECT_EQ(host.TSSHPart::Host, QStringLiteral("gate.example"));
    EXPECT_EQ(host.TSSHPart::Port, 2222);
}

// Each round holds the worker at the gate, looks at the window while the test runs, then opens the
// gate and checks the one answer shown. An empty refusal gives the message box, a refusal text
// gives a recorded error.
TEST_F(HostLogin, TestConnectionRunsInAWorkerAndReportsTheAnswer)
{
    const struct {
        const char* Refusal;
        bool Connected;
    } cases[] = {{"", true}, {"Your user name and password are not defined", false}};
    for (const auto& c : cases) {
        // Declared before the dialog and so destroyed after it; the probe installed below points
        // into this object.
        TGate gate;
        gate.Refusal = QString::fromUtf8(c.Refusal);
        HostLoginProbe() = gate.Probe();
        QStringList boxes;
        RecordMessageBoxes(boxes);
        // The errors are collected by the fixture across rounds, so they are emptied to make the
        // count of 1 below belong to this round.
        Errors.clear();
        TIBHost host;
        host.SetHostName("db.example");
        std::unique_ptr<TfmBaseHostLogin> dialog(CreateForm<TfmBaseHostLogin>());
        dialog->LoadFromHost(&host);
        dialog->edUserName->setText(QStringLiteral("SYSDBA"));
        dialog->edPassword->setText(QStringLiteral("masterkey"));
        dialog->buTestConnect->click();
        // The window keeps working while the probe waits.
        ASSERT_EVENTUALLY(gate.Calls == 1, 60000);
        EXPECT_TRUE(dialog->TestRunning());
        EXPECT_FALSE(dialog->buTestConnect->isEnabled());
        // A click on a disabled button does nothing, so no second worker starts; the call count of
        // 1 checked further down confirms it.
        dialog->buTestConnect->click();
        QCoreApplication::processEvents();
        gate.Release();
        // The end of the run is awaited before the results are read, because the answer reaches
        // the window through its event loop.
        ASSERT_EVENTUALLY(!dialog->TestRunning(), 60000);
        EXPECT_EQ(gate.Calls, 1);
        EXPECT_EQ(gate.Server, QStringLiteral("db.example"));
        EXPECT_EQ(gate.User, QByteArray("SYSDBA"));
        EXPECT_EQ(gate.Password, QByteArray("masterkey"));
        EXPECT_TRUE(dialog->buTestConnect->isEnabled());
        if (c.Connected) {
            EXPECT_EQ(boxes, QStringList{QStringLiteral("Connected!")});
            EXPECT_TRUE(Errors.empty());
        } else {
            // An ASSERT, because the next line reads the first element and an empty list has none.
            ASSERT_EQ(Errors.size(), 1u);
            EXPECT_TRUE(Errors[0].Caption.contains(gate.Refusal)) << Errors[0].Caption.toStdString();
            EXPECT_TRUE(boxes.isEmpty());
        }
        // The list of boxes ends with this round, so the hook must not outlive it.
        MessageFormShowHook = nullptr;
    }
}

TEST_F(HostLogin, AWindowClosedDuringTheTestIgnoresTheLateAnswer)
{
    TGate gate;
    HostLoginProbe() = gate.Probe();
    QStringList boxes;
    RecordMessageBoxes(boxes);
    // A plain pointer, because deleting the window at a chosen moment is the point of the test.
    auto* dialog = CreateForm<TfmBaseHostLogin>();
    dialog->edUserName->setText(QStringLiteral("SYSDBA"));
    dialog->buTestConnect->click();
    ASSERT_EVENTUALLY(gate.Calls == 1, 60000);
    // The worker is inside the probe at this moment, held by the gate. Deleting first and
    // releasing afterwards makes sure that its answer comes too late.
    delete dialog;
    gate.Release();
    // The worker ends and deletes itself; nothing is shown for the closed window.
    QThread::msleep(50);
    // An answer sent to the window's thread would be handled only by the event loop, so it gets
    // several turns before the empty list is taken as proof.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HostLogin, TheMenuOffersTheHostsDatabasesAndCopiesTheChosenLogin)
{
    std::vector<std::unique_ptr<TIFDatabase>> owner;
    Registration(owner, "alpha", "Zeta", "/db/z.fdb");
    Registration(owner, "beta", "Beta", "/db/b.fdb");
    // The only registration with another login, so the user name in the window shows which entry
    // was taken. Its place also matters: it is registered after Zeta but sorts before it.
    TIFDatabase* chosen = Registration(owner, "alpha", "Able", "/db/a.fdb", "CLERK");
    QList<TMetaDatabase*> all;
    for (auto& database : owner)
        all << database.get();

    // Without sorting the entries keep the order of registration, Zeta then Able; with sorting by
    // alias they change places. The entry of host beta appears in neither list, since the menu is
    // built for alpha.
    const struct {
        bool SortByAliases;
        QStringList AlphaItems;
    } cases[] = {{false, {QStringLiteral("Zeta [/db/z.fdb]"), QStringLiteral("Able [/db/a.fdb]")}},
                 {true, {QStringLiteral("Able [/db/a.fdb]"), QStringLiteral("Zeta [/db/z.fdb]")}}};
    for (const auto& c : cases) {
        Settings()->GetDBExplorerOptions()->SortByAliases = c.SortByAliases;
        std::unique_ptr<TfmBaseHostLogin> dialog(CreateForm<TfmBaseHostLogin>());
        // The frame asks this function for the databases, so the test can supply its own list
        // without filling a repository.
        dialog->frmLoadConnectInfo->Databases = [&all] { return all; };
        dialog->frmLoadConnectInfo->BuildMenu(QStringLiteral("alpha"));
        QMenu* menu = dialog->frmLoadConnectInfo->Menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(Captions(menu), c.AlphaItems);
        // A second build keeps the first menu.
        dialog->frmLoadConnectInfo->BuildMenu();
        EXPECT_EQ(dialog->frmLoadConnectInfo->Menu(), menu);
        EXPECT_EQ(Captions(menu), c.AlphaItems);

        dialog->frmLoadConnectInfo->OnSelectDatabase = [&dialog](TLoadConnectInfoFrame*, TMetaDatabase* database) {
            dialog->LoadConnectInfoChosen(database);
        };
        // The entry is looked up by its text, because its position differs between the two cases.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("Able")))
                action->trigger();
        EXPECT_EQ(dialog->edUserName->text(), QString::fromUtf8(chosen->GetLogin()));
        EXPECT_EQ(dialog->edPassword->text(), QStringLiteral("secret"));
        // No host was loaded into this window, so the name can only come from the chosen
        // registration.
        EXPECT_EQ(dialog->laHostName->text(), QStringLiteral("alpha"));
    }
}

// Host alpha is registered twice, with beta in between, and still gets a single submenu that
// gathers both of its databases.
TEST_F(HostLogin, WithoutAHostTheMenuHasOneSubMenuPerHost)
{
    std::vector<std::unique_ptr<TIFDatabase>> owner;
    Registration(owner, "alpha", "One", "/db/1.fdb");
    Registration(owner, "beta", "Two", "/db/2.fdb");
    Registration(owner, "alpha", "Three", "/db/3.fdb");
    TLoadConnectInfoFrame frame;
    frame.Databases = [&owner] {
        QList<TMetaDatabase*> list;
        for (auto& database : owner)
            list << database.get();
        return list;
    };
    frame.BuildMenu();
    ASSERT_TRUE(frame.Menu());
    EXPECT_EQ(Captions(frame.Menu()), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    QMenu* alpha = frame.Menu()->actions().value(0)->menu();
    ASSERT_TRUE(alpha);
    EXPECT_EQ(Captions(alpha), (QStringList{QStringLiteral("One [/db/1.fdb]"), QStringLiteral("Three [/db/3.fdb]")}));
    TMetaDatabase* picked = nullptr;
    frame.OnSelectDatabase = [&picked](TLoadConnectInfoFrame*, TMetaDatabase* database) { picked = database; };
    // Entry 1 below alpha is the third registration, owner[2]. A position counted over the whole
    // list would give the database of beta instead.
    alpha->actions().value(1)->trigger();
    EXPECT_EQ(picked, owner[2].get());
}

TEST_F(HostLogin, TheFactoryRunsTheDialogAsTheHostLoginRunner)
{
    InstallHostLoginCreator();
    // The guard removes the creator even when an ASSERT below leaves the test early, so other
    // tests do not find it installed.
    const auto remove = qScopeGuard([] { RemoveHostLoginCreator(); });
    QObject* made = Factory.CreateHostLogin(nullptr);
    ASSERT_TRUE(qobject_cast<TfmBaseHostLogin*>(made));
    delete made;
    TIBHost host;
    host.SetHostName("db.example");
    host.SetUserName("ann");
    MessageFormShowHook = nullptr;
    // The runner shows the dialog; cancelling it leaves the host as it was.
    QTimer::singleShot(0, [] {
        // The timer was set before the call that blocks, so this runs inside the dialog's own
        // event loop. The runner makes the dialog itself, so the test must search the top-level
        // windows for it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfmBaseHostLogin*>(widget); dialog && dialog->isVisible()) {
                // The edit is changed before cancelling so that a login written back by mistake
                // would show in the host.
                dialog->edUserName->setText(QStringLiteral("changed"));
                dialog->reject();
            }
    });
    EXPECT_FALSE(Factory.ShowHostLogin(&host));
    EXPECT_EQ(host.GetUserName(), QByteArray("ann"));
}

TEST_F(HostLogin, TheServiceManagerLoginAcceptsTheRightPasswordOnly)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    // No gate is installed in this test, so this is the function the program itself uses.
    const THostLoginProbe probe = HostLoginProbe();
    EXPECT_NO_THROW(probe(env.host, env.user.toUtf8(), env.password.toUtf8()));
    // Host and user stay the same and only the password differs, so the refusal comes from the
    // password.
    EXPECT_THROW(probe(env.host, env.user.toUtf8(), (env.password + QStringLiteral("-wrong")).toUtf8()),
                 EFIBError);
    // In Firebird's host notation the part after the slash is the port, so this asks for port 1
    // and must fail even with the right password.
    EXPECT_THROW(probe(env.host + QStringLiteral("/1"), env.user.toUtf8(), env.password.toUtf8()), EFIBError);
}
