/*
 * Tests the prompt shown for a lost connection, first with hosts and databases that were never
 * connected, then over a live server where the attachment is deleted or the database shut down.
 * LostConnectRunHook stands in for the user: it ticks a radio button, clicks the close button and
 * returns the dialog's result. TFakeExplorer records the disconnects that follow. The hook and the
 * explorer window are global, so the fixtures and ExplorerScope have to clear them.
 */
#include "servers/LostConnectF.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConnection.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "tests/servers/LiveServersSupport.h"
#include "tests/support/Eventually.h"

#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>

using namespace harlock;
using namespace harlock::test;

namespace {

// Records what the dialog's Disconnect asks of the explorer.
class TFakeExplorer : public IExplorerWindow {
public:
    TMetaDatabase* SelectedDatabase() const override { return nullptr; }
    TMetaDatabase* FirstConnectedDatabase() const override { return nullptr; }
    void PostRepositoryMessage(int, QObject*) override {}
    bool DisconnectDatabase(TMetaDatabase* database) override
    {
        Disconnected << database;
        // Read during the call, because the confirmation is off only while the disconnect runs; a
        // look afterwards would find it on again.
        SaveObjectWhileDisconnecting = GetAppSettings()->GetConfirmations()->SaveObject;
        return true;
    }
    bool DisconnectHost(const QString& host) override
    {
        Hosts << host;
        return true;
    }
    QList<TMetaDatabase*> Disconnected;
    QStringList Hosts;
    // Starts true, so the false a test expects can only come from a call to DisconnectDatabase.
    bool SaveObjectWhileDisconnecting = true;
};

// Installs an explorer window for a block. The destructor also runs when an assertion returns
// early, so no pointer to a test's local explorer stays behind.
struct ExplorerScope {
    explicit ExplorerScope(IExplorerWindow* explorer) { SetExplorerWindow(explorer); }
    ~ExplorerScope() { SetExplorerWindow(nullptr); }
};

struct LostConnect : ServersTest {
    void TearDown() override
    {
        // Without this the lambda of one test would answer the prompts of the next.
        LostConnectRunHook = nullptr;
        ServersTest::TearDown();
    }
    // Runs the prompt for an owner, choosing the radio button named.
    TOnLostConnectAction Ask(QObject* owner, bool disconnect, TOnLostConnectAction start)
    {
        // Captures by value, since the hook stays installed after Ask has returned, until
        // TearDown.
        LostConnectRunHook = [disconnect](TfmLostConnect* dialog) {
            (disconnect ? dialog->rbDisconnect : dialog->rbReconnect)->setChecked(true);
            dialog->buClose->click();
            return dialog->result();
        };
        // The prompt changes this variable in place, so it carries the starting action in and the
        // chosen one out.
        TOnLostConnectAction action = start;
        LostConnectionPrompt(owner, QStringLiteral("lost"), action);
        return action;
    }
};

} // namespace

TEST_F(LostConnect, TheChoiceBecomesTheAction)
{
    TFakeExplorer explorer;
    ExplorerScope scope(&explorer);
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    TIFHosts hosts(nullptr);
    TIFHost* host = hosts.Add();
    host->SetName("srv1");
    host->SetPort("3051");
    // The two counts are running totals, as the explorer is not reset between cases. Disconnecting
    // the database brings Databases to 1; the host cases leave it there, and the last one brings
    // Hosts to 1.
    struct Case {
        QObject* Owner;
        bool Disconnect;
        TOnLostConnectAction Expected;
        int Databases, Hosts;
    } cases[] = {
        {db.get(), false, laWaitRestore, 0, 0},
        {db.get(), true, laCloseConnect, 1, 0},
        {host, false, laWaitRestore, 1, 0},
        {host, true, laCloseConnect, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.Owner, c.Disconnect, laWaitRestore), c.Expected);
        EXPECT_EQ(explorer.Disconnected.size(), c.Databases);
        EXPECT_EQ(explorer.Hosts.size(), c.Hosts);
    }
    EXPECT_EQ(explorer.Disconnected.value(0), db.get());
    // The explorer gets the host together with its port: srv1 and 3051 become srv1:3051.
    EXPECT_EQ(explorer.Hosts.value(0), QStringLiteral("srv1:3051"));
    // Closing windows asked nothing, and the setting is back afterwards.
    EXPECT_FALSE(explorer.SaveObjectWhileDisconnecting);
    EXPECT_TRUE(Settings()->GetConfirmations()->SaveObject);
}

TEST_F(LostConnect, DisconnectRejectsAnOpenModalDialogAndReconnectLeavesIt)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    for (bool disconnect : {false, true}) {
        QDialog other;
        other.setModal(true);
        other.open();
        ASSERT_TRUE(other.isVisible());
        Ask(db.get(), disconnect, laWaitRestore);
        // Reconnect (false) must leave the other dialog visible and Disconnect (true) must close
        // it, so visibility is the opposite of the answer.
        EXPECT_EQ(other.isVisible(), !disconnect) << disconnect;
        if (disconnect) {
            EXPECT_EQ(other.result(), QDialog::Rejected);
        }
    }
}

TEST_F(LostConnect, EscapeAnswersTheChosenButtonToo)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    TfmLostConnect dialog;
    dialog.Setup(db.get(), QStringLiteral("text"), laWaitRestore);
    // Disconnect is ticked after Setup although laWaitRestore was passed in. The test therefore
    // moves the tick to Reconnect, so that the final action can be traced to the button.
    EXPECT_TRUE(dialog.rbDisconnect->isChecked());
    EXPECT_EQ(dialog.laMessage->text(), QStringLiteral("text"));
    dialog.rbReconnect->setChecked(true);
    // QDialog calls reject on Escape. The action still follows the radio button, not the rejected
    // result.
    dialog.reject();
    EXPECT_EQ(dialog.Action(), laWaitRestore);
}

namespace {

const char* const kNoSchema[] = {"CREATE TABLE T1 (ID INTEGER)"};

// Adds ways to break the attachment from outside, and puts the scratch database back online before
// the base class cleans up.
struct LiveLostConnect : LiveServersTest {
    LiveLostConnect() : LiveServersTest("servers_lost", kNoSchema, "LOSTDB") {}
    void TearDown() override
    {
        // Handler and hook go first: the tests' lambdas capture locals by reference, and those are
        // gone by now, so no prompt may run during the cleanup.
        RemoveLostConnectionHandler();
        LostConnectRunHook = nullptr;
        if (FShut)
            Gfix({QStringLiteral("-online")});
        // Shutdown detached admin. It can attach again only once the database is online, hence the
        // order, and the base TearDown then finds it attached as before.
        if (Fixture && !Fixture->admin.handle())
            Fixture->admin.attach(FbTestEnv::get().remote(Fixture->path));
        LiveServersTest::TearDown();
    }
    void Gfix(const QStringList& arguments)
    {
        QProcess gfix;
        gfix.start(QStringLiteral("gfix"),
                   QStringList(arguments) << FbTestEnv::get().remote(Fixture->path));
        // Also false when gfix could not be started, so a missing tool fails here and not at the
        // exit code.
        ASSERT_TRUE(gfix.waitForFinished(30000));
        ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
        // Reached only when gfix succeeded. A failed -online therefore leaves the flag true, and
        // TearDown tries once more.
        FShut = arguments.value(0) == QStringLiteral("-shut");
    }
    void Shutdown()
    {
        // Detaching in order leaves a null handle, which is how TearDown knows that it has to
        // attach again.
        Fixture->admin.detach();
        Gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
              QStringLiteral("0")});
    }
    // A statement on the database's own attachment; it fails once the attachment is gone.
    QString Run(const char* sql)
    {
        TConnectionController* controller = Db().Controller();
        TFIBQuery q;
        q.SetDatabase(Db().GetFIBDatabase());
        q.SetTransaction(controller->GetTransaction());
        q.SetSQLText(QString::fromLatin1(sql));
        QString value;
        // A failure is swallowed and gives an empty string. That lets the tests call Run just to
        // make a lost attachment noticed, as well as to read a value.
        try {
            controller->StartTransaction(false);
            q.ExecQuery();
            value = q.Fields(0).AsString();
            q.Close();
            controller->Commit(true);
        } catch (const EFIBError&) {
        }
        return value;
    }
    bool FShut = false;
};

} // namespace

TEST_F(LiveLostConnect, ADeletedAttachmentIsRestoredSilentlyAndAFailedRestoreAsks)
{
    TpFIBDatabase* fib = Db().GetFIBDatabase();
    fib->SetWaitForRestoreConnect(100);
    InstallLostConnectionHandler();
    QStringList texts;
    bool disconnect = false;
    // Captures by reference, so setting disconnect later in the test changes the answer to the
    // second prompt.
    LostConnectRunHook = [&](TfmLostConnect* dialog) {
        texts << dialog->laMessage->text();
        // No second attempt runs while the user decides.
        EXPECT_FALSE(fib->RestoreTimerActive());
        // The database has to be online before Reconnect is answered, or the next attempt to
        // restore would fail and ask again.
        if (!disconnect)
            Gfix({QStringLiteral("-online")});
        (disconnect ? dialog->rbDisconnect : dialog->rbReconnect)->setChecked(true);
        dialog->buClose->click();
        return dialog->result();
    };

    // Deleted from a second attachment: back without a word.
    const QString id = Run("select current_connection from rdb$database");
    ASSERT_FALSE(id.isEmpty());
    Exec("delete from mon$attachments where mon$attachment_id = " + id);
    // The server dropped the attachment, but this side notices it when it next uses it; the
    // failing statement starts the handling of the loss.
    Run("select count(*) from t1");
    EXPECT_TRUE(Db().IsConnectionLost());
    EXPECT_EVENTUALLY(fib->Connected() && !Db().IsConnectionLost(), 60000);
    EXPECT_TRUE(texts.isEmpty());

    // Shut down: the failed restore asks; waiting on finds the database online again.
    Shutdown();
    Run("select count(*) from t1");
    ASSERT_EVENTUALLY(texts.size() == 1, 60000);
    EXPECT_TRUE(texts[0].contains("LOSTDB")) << texts[0].toStdString();
    EXPECT_EVENTUALLY(fib->Connected() && !Db().IsConnectionLost(), 60000);
    // T1 has no rows, so a working statement reads 0, while a failed one would give an empty
    // string.
    EXPECT_EQ(Run("select count(*) from t1"), QStringLiteral("0"));

    // Disconnect: the explorer disconnects it and no further attempt runs.
    TFakeExplorer explorer;
    ExplorerScope scope(&explorer);
    disconnect = true;
    Shutdown();
    Run("select count(*) from t1");
    ASSERT_EVENTUALLY(texts.size() == 2, 60000);
    EXPECT_EQ(explorer.Disconnected, QList<TMetaDatabase*>{&Db()});
    EXPECT_FALSE(fib->RestoreTimerActive());
    // Disconnect ends the loss without a connection: both flags are false here, whereas after a
    // restore Connected is true.
    EXPECT_FALSE(Db().IsConnectionLost());
    EXPECT_FALSE(fib->Connected());
    // The condition is never met, so this only waits: 400 against the restore wait of 100 gives a
    // stray attempt time to ask a third time.
    Eventually([] { return false; }, 400);
    EXPECT_EQ(texts.size(), 2);
}

// While the user is asked about a lost connection nothing attaches anew behind the dialog:
// a counted connect and a folder read end quietly, and the database is left detached.
TEST_F(LiveLostConnect, WhileTheLossIsAskedNothingAttachesAnew)
{
    TpFIBDatabase* fib = Db().GetFIBDatabase();
    fib->SetWaitForRestoreConnect(100);
    InstallLostConnectionHandler();
    int asked = 0;
    bool refused = false;
    bool readQuietly = false;
    // The start values are the opposite of what is expected, so a hook that never reached these
    // steps cannot pass the checks.
    bool attached = true;
    LostConnectRunHook = [&](TfmLostConnect* dialog) {
        ++asked;
        try {
            Db().Controller()->Connect();
        } catch (const EConnectionLost&) {
            refused = true;
        }
        try {
            Db().GetTables()->RefreshNames();
        } catch (const EQuietException&) {
            readQuietly = true;
        }
        // Read before gfix brings the database online, so it tells whether either of the two
        // attempts above attached.
        attached = fib->Connected();
        Gfix({QStringLiteral("-online")});
        dialog->rbReconnect->setChecked(true);
        dialog->buClose->click();
        return dialog->result();
    };
    Shutdown();
    Run("select count(*) from t1");
    ASSERT_EVENTUALLY(asked == 1, 60000);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(readQuietly);
    EXPECT_FALSE(attached);
    // Waiting on restores the connection; counted connects work again.
    EXPECT_EVENTUALLY(fib->Connected() && !Db().IsConnectionLost(), 60000);
    EXPECT_EQ(Run("select count(*) from t1"), QStringLiteral("0"));
    // The successful restore must not have asked a second time.
    EXPECT_EQ(asked, 1);
}
