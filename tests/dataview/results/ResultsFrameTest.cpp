// The results pane with a stand-in host: the Data Management group and buttons,
// Commit and Rollback hidden in auto-commit mode, the actions' states, the
// confirmation boxes, and live: a cancelled run reported to the host, the next
// run after it, and a commit that tells the host.
#include "dataview/results/ResultsFm.h"
#include "dataview/run/IBDataFm.h"
#include "tests/dataview/run/PumpUntil.h"

#include "metamodel/core/MetaDatabases.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/SilentNetwork.h"
#include "platform/db/Fields.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibErrors.h"
#include "tests/support/TcpProxy.h"
#include "widgets/bars/BarManager.h"
#include "widgets/navbar/NavBar.h"

#include <QPushButton>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace harlock {

// A host that does nothing but write down what the pane tells it: events in Calls in their order,
// result texts in Texts. Q_INTERFACES makes the interfaces reachable through qobject_cast, and
// Q_OBJECT in a source file is why the moc output is included at the end.
class TResultsHostWindow : public QWidget, public IResultsHost {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface harlock::IResultsHost)
public:
    // Index 1 puts the pane's buttons behind the toolbar's first item, which the button test
    // checks.
    int GetToolbarInsertIndex() const override { return 1; }
    TBar* GetToolbar() const override { return Toolbar; }
    void PrepareResultsPage() override { Calls << QStringLiteral("prepare"); }
    void TransactionEnded(bool committed) override
    {
        Calls << (committed ? QStringLiteral("committed") : QStringLiteral("rolled back"));
    }
    void ShowResultsText(const QString& text) override { Texts << text; }
    void ActivateResults(int kind) override { Calls << QStringLiteral("activate %1").arg(kind); }
    void RefreshResultsHost() override { Calls << QStringLiteral("refresh"); }
    bool CanImportResults() const override { return Import; }
    TBar* Toolbar = nullptr;
    bool Import = true;
    QStringList Calls, Texts;
};

namespace {

using test::pumpUntil;

// The pane with its host, bars and scripted answers. Manager and NavBar are given the host's
// address, so Host must stay declared before them; in the reverse order of destruction they are
// gone before it.
struct TPane {
    TPane()
    {
        auto* dock = new TBarDockControl(&Manager, &Host, QStringLiteral("dcTop"), dsTop);
        // The toolbar gets two items before the pane is made, so buttons inserted at index 1 have
        // a neighbour on either side and a wrong place shows.
        Host.Toolbar = Manager.AddBar(QStringLiteral("ToolBar"), QStringLiteral("Tool Bar"), dock);
        Manager.AddItem<TBarButton>(QStringLiteral("bbFirst"));
        Host.Toolbar->ItemLinks().Add(Manager.ItemByName(QStringLiteral("bbFirst")));
        Manager.AddItem<TBarButton>(QStringLiteral("bbOptions"));
        Host.Toolbar->ItemLinks().Add(Manager.ItemByName(QStringLiteral("bbOptions")));
        Host.resize(800, 600);
        CreateResultsPane(Frame, &Host, &Host, &NavBar, &Manager);
        // Stands in for the confirmation box: it records "message|check box text" and answers from
        // Tick and Answer, which a test sets before it executes an action.
        Frame->OnConfirmWithCheck = [this](const QString& message, const QString& check, bool& checked) {
            Asked << message + QLatin1Char('|') + check;
            checked = Tick;
            return Answer;
        };
    }
    TResultsHostWindow Host;
    TBarManager Manager{&Host};
    TNavBar NavBar{&Host};
    TResultsFrame* Frame = nullptr;
    QStringList Asked;
    bool Tick = false;
    int Answer = mrOk;
};

TEST(ResultsFrame, TheDataManagementGroupAndItsButtons)
{
    TPane p;
    ASSERT_NE(p.Frame->Host(), static_cast<IResultsHost*>(nullptr));
    EXPECT_EQ(p.Frame->Host(), static_cast<IResultsHost*>(&p.Host));
    EXPECT_EQ(p.Frame->Controller()->GetInterfaceID(), QStringLiteral("{F19FCFB8-E812-45C8-9E6B-C97DEC05978F}"));
    TNavBarGroup* group = p.Frame->BarController()->NavBarGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Caption(), QStringLiteral("Data Management"));
    // The buttons after the host's first item, in their order, with their groups.
    QStringList names;
    QList<bool> groups;
    for (int i = 0; i < p.Host.Toolbar->ItemLinks().Count(); ++i) {
        const TBarItemLink& link = p.Host.Toolbar->ItemLinks()[i];
        // The pane's buttons are known by their actions; the host's two items have none and give
        // their own object name.
        names << (link.Item->Action() ? link.Item->Action()->objectName() : link.Item->objectName());
        groups << link.BeginGroup;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("bbFirst"), QStringLiteral("aCommit"), QStringLiteral("aRollback"),
                                  QStringLiteral("aExportData"), QStringLiteral("aExportAsInsert"),
                                  QStringLiteral("aImport"), QStringLiteral("aBlobEditor"), QStringLiteral("bbOptions")}));
    // Runs parallel to the names above: groups begin at positions 1, 3 and 6, which are aCommit,
    // aExportData and aBlobEditor.
    EXPECT_EQ(groups, (QList<bool>{false, true, false, true, false, false, true, false}));
    // Import as the host says; the BLOB editor never.
    EXPECT_TRUE(p.Frame->aImport->isVisible());
    EXPECT_FALSE(p.Frame->aBlobEditor->isVisible());
    // Without a grid with data nothing is enabled.
    p.Frame->FrameActionsUpdate();
    for (TAction* a : {p.Frame->aCommit, p.Frame->aRollback, p.Frame->aExportData, p.Frame->aExportAsInsert,
                       p.Frame->aImport})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // A results action before the first grid waits for it.
    p.Frame->RunResultsAction(TResultsFrame::raImport);
    // With no grid to import into, the pane keeps the action's kind as pending and asks the host
    // to prepare the page, instead of dropping the request.
    EXPECT_TRUE(p.Frame->PendingAction());
    EXPECT_EQ(p.Frame->PendingKind(), int(TResultsFrame::raImport));
    EXPECT_EQ(p.Host.Calls, QStringList{QStringLiteral("prepare")});
    p.Frame->RefreshResultsHost();
    EXPECT_EQ(p.Host.Calls.last(), QStringLiteral("refresh"));
}

// Runs both modes on a fresh pane. The mode is set before SetDatabase, the call after which the
// buttons are expected to have followed it; the export button must stay in either mode.
TEST(ResultsFrame, AutoCommitHidesCommitAndRollback)
{
    for (const bool autoCommit : {true, false}) {
        TPane p;
        TManagerDatabase database;
        database.AutoCommit = autoCommit;
        p.Frame->SetDatabase(&database);
        EXPECT_EQ(p.Frame->aCommit->isVisible(), !autoCommit);
        EXPECT_EQ(p.Frame->aRollback->isVisible(), !autoCommit);
        EXPECT_TRUE(p.Frame->aExportData->isVisible());
    }
}

// ---------------------------------------------------------------- live

const char* const Schema[] = {
    "create table R (ID integer not null primary key, NAME varchar(10))",
    "insert into R values (1, 'one')",
    "insert into R values (2, 'two')",
};

// Four billion passes, beyond the 32-bit range and therefore counted in a bigint, keep the server
// busy long enough for a cancel to meet a running statement.
const QString LongBlock = QStringLiteral(
    "execute block returns (n bigint) as declare i bigint = 0; "
    "begin while (i < 4000000000) do i = i + 1; n = i; end");

struct ResultsFrameLive : test::LiveDatabaseTest {
    ResultsFrameLive() : LiveDatabaseTest("results_pane", "RESULTS", Schema) {}
    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so skip and failure must
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
        // The factory is set for the whole program and not for one pane, which is why TearDown
        // clears it.
        SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            auto* frame = new TIBDataFrame(owner);
            // Answers the grid's questions at once, so no box can hold up the test.
            frame->OnAsk = [](const QString&, const QStringList&) { return 0; };
            return frame;
        });
    }
    void TearDown() override
    {
        SetDataFrameFactory({});
        LiveDatabaseTest::TearDown();
    }
    static bool idle(TResultsFrame& f)
    {
        // Waits for both the pane's run and the grid's loading, up to 60 seconds, and returns
        // false if either goes on. The grid is tested for null because a pane may not have one
        // yet.
        return pumpUntil([&] { return !f.IsResultsBusy() && !(f.Grid() && f.Grid()->Grid()->Loading()); }, 60000);
    }
};

// One pane goes through a cancelled run, a good run, a rollback that is called off and a commit.
// The order matters: the transaction used at the end is the one the second run left open.
TEST_F(ResultsFrameLive, ACancelledRunIsReportedAndTheNextRunsAndACommitTellsTheHost)
{
    TPane p;
    p.Frame->PrepareGrid(&db, QString(), hkProcedureEditor, true);
    ASSERT_NE(p.Frame->Grid(), nullptr);
    p.Frame->SetResultsSQL(LongBlock);
    p.Frame->OpenResultsWithRows();
    // The open returns while the statement still runs; otherwise there would be nothing to cancel.
    ASSERT_TRUE(p.Frame->IsResultsBusy());
    // Gives the statement time to get going before the cancel is clicked.
    QThread::msleep(200);
    QElapsedTimer stop;
    stop.start();
    p.Frame->Grid()->frmWaiting->CancelButton()->click();
    ASSERT_TRUE(idle(*p.Frame));
    // Bounds the cancel itself, since idle alone would accept a block that just took up to a
    // minute to end.
    EXPECT_LT(stop.elapsed(), 5000);
    ASSERT_EQ(p.Host.Texts.size(), 1);
    QString prefix;
    p.Frame->Grid()->GetResultPrefix(prefix);
    const QString sentence = QStringLiteral("Query execution was canceled by user request.");
    // A prefix, when the grid has one, is set off from the sentence by an empty line; without one
    // the sentence stands alone.
    EXPECT_EQ(p.Host.Texts[0], prefix.isEmpty() ? sentence : prefix + QStringLiteral("\r\n\r\n") + sentence);

    // The next run goes; its rows show, the group comes back, no text for the host.
    p.Frame->SetResultsSQL(QStringLiteral("select * from R"));
    // The handler is set before the run starts, so the notice cannot be missed.
    bool ready = false;
    p.Frame->OnResultReady = [&](TIBDataFrame*) { ready = true; };
    p.Frame->OpenResultsWithRows();
    ASSERT_TRUE(idle(*p.Frame));
    ASSERT_TRUE(pumpUntil([&] { return ready; }, 60000));
    // Still the one text of the cancelled run: a run that succeeds with rows sends none.
    EXPECT_EQ(p.Host.Texts.size(), 1);
    ASSERT_NE(p.Frame->Grid()->RootView(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return p.Frame->Grid()->RootView()->RecordCount() == 2; }, 60000));
    // The export and import commands follow the grid's own: off while no wizard is installed.
    SetDataTransferHandler({});
    // The states are worked out by this call, so it has to follow each change of the handler
    // before the actions are looked at.
    p.Frame->FrameActionsUpdate();
    EXPECT_FALSE(p.Frame->aExportData->isEnabled());
    EXPECT_FALSE(p.Frame->aImport->isEnabled());
    // The handler does nothing; that one is installed is enough to enable the commands.
    SetDataTransferHandler([](TBaseDataFrame&, const TDataTransferRequest&) {});
    p.Frame->FrameActionsUpdate();
    EXPECT_TRUE(p.Frame->aExportData->isEnabled());
    EXPECT_TRUE(p.Frame->aExportAsInsert->isEnabled());
    SetDataTransferHandler({});
    EXPECT_TRUE(p.Frame->BarController()->IsGroupVisible());

    // Inside the transaction: Rollback with a ticked box and Cancel asks no more,
    // the commit question is unaffected.
    // Settings made here go at the end: later tests' frames would read their grid options.
    const bool ownSettings = GetAppSettings() == nullptr;
    TIBAppSettings* settings = CreateAppSettings();
    // A guard and not a call at the end, because a failed ASSERT returns early. It frees the
    // settings only if this test made them.
    struct TFree {
        bool Own;
        ~TFree()
        {
            if (Own)
                FreeAppSettings();
        }
    } freeSettings{ownSettings};
    TBaseConfirmations* confirmations = settings->GetConfirmations();
    const auto keep = confirmations->TranConfirmations;
    // Both questions are switched on, whatever the settings held, so that each action has to ask.
    confirmations->TranConfirmations |= TBaseConfirmations::etcTranCommit;
    confirmations->TranConfirmations |= TBaseConfirmations::etcTranRollback;
    ASSERT_TRUE(p.Frame->InTransaction());
    p.Frame->FrameActionsUpdate();
    EXPECT_TRUE(p.Frame->aCommit->isEnabled());
    p.Tick = true;
    p.Answer = mrCancel;
    // The ticked box counts even with Cancel: the rollback question is switched off, while the
    // transaction stays open and the commit question stays on.
    p.Frame->aRollback->Execute();
    EXPECT_EQ(p.Asked, QStringList{QStringLiteral("Rollback transaction?|Rollback without confirmation")});
    EXPECT_FALSE(confirmations->TranConfirmations.testFlag(TBaseConfirmations::etcTranRollback));
    EXPECT_TRUE(confirmations->TranConfirmations.testFlag(TBaseConfirmations::etcTranCommit));
    EXPECT_TRUE(p.Frame->InTransaction());
    p.Tick = false;
    p.Answer = mrOk;
    p.Frame->aCommit->Execute();
    EXPECT_EQ(p.Asked.last(), QStringLiteral("Commit transaction?|Commit without confirmation"));
    EXPECT_EQ(p.Host.Calls.last(), QStringLiteral("committed"));
    EXPECT_FALSE(p.Frame->InTransaction());
    // Matters when the settings were there before this test, as the guard then leaves them alive.
    confirmations->TranConfirmations = keep;
}

// The grid's Commit and Rollback as the server (or the grid) refuses them: the failure shows
// in the error box; none leaves the action's handler (out of a Qt event handler an exception
// ends the program). A lost connection is no refusal: the rollback is done, the commit's
// outcome shown as unknown.
TEST_F(ResultsFrameLive, ACommitOrRollbackTheServerRefusesShowsItsErrorInTheBox)
{
    // A grid whose rollback the server refuses.
    class TRefusingGrid : public TIBDataFrame {
    public:
        using TIBDataFrame::TIBDataFrame;
        // Refuses once and then behaves normally, so a later rollback can still end the
        // transaction that the refused one left open.
        void Rollback() override
        {
            if (FRefusedOnce)
                return TIBDataFrame::Rollback();
            FRefusedOnce = true;
            // The message has a "qData:" line in front, but the text expected in the box starts
            // with "invalid transaction handle", so that line must not reach the user.
            throw EFIBInterBaseError(QStringLiteral("qData:\r\ninvalid transaction handle"), -901,
                                     335544332, QStringLiteral("Invalid transaction handle"),
                                     QStringLiteral("invalid transaction handle"));
        }

    private:
        bool FRefusedOnce = false;
    };
    // The database is reached through this proxy, so a case can cut the connection without
    // touching the server.
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    const struct {
        const char* name;
        bool refusing, commit;
        std::function<void(TIBDataFrame&)> breakIt;
        const char* shown; // the start of the box's text, empty: no box
        const char* host;  // what the host was told last
    } cases[] = {
        {"rollback refused", true, false, [](TIBDataFrame&) {}, "invalid transaction handle", ""},
        {"rollback, connection reset", false, false,
         [&proxy](TIBDataFrame&) { proxy.DropConnections(); }, "", "rolled back"},
        {"commit refused", false, true,
         [](TIBDataFrame& g) {
             // The new row gets a NAME but no ID, and ID is declared not null, so the server turns
             // it down when the commit sends it.
             g.qData()->Append();
             g.qData()->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("x"));
         },
         "validation error for column \"R\".\"ID\"", ""},
        {"commit, connection reset", false, true,
         [&proxy](TIBDataFrame&) { proxy.DropConnections(); },
         "The connection to the server was lost", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Connects in the first case, where the port is not yet the proxy's, and again after a
        // case that dropped the connection; otherwise the open connection is used on.
        if (!db.GetConnected() || db.GetPort() != QByteArray::number(proxy.Port())) {
            ASSERT_TRUE(test::ConnectThrough(db, proxy));
        }
        SetDataFrameFactory([&c](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            TIBDataFrame* frame = c.refusing ? new TRefusingGrid(owner) : new TIBDataFrame(owner);
            frame->OnAsk = [](const QString&, const QStringList&) { return 0; };
            // Silences the grid's own error box, so the texts counted below come from the pane.
            frame->OnShowError = [](const QString&) {};
            return frame;
        });
        TPane p;
        QStringList shown;
        p.Frame->OnShowError = [&](const QString&, const QString& text) { shown << text; };
        p.Frame->PrepareGrid(&db, QString(), hkTableEditor, true);
        ASSERT_NE(p.Frame->Grid(), nullptr);
        p.Frame->Grid()->SetTableName(QStringLiteral("R"));
        p.Frame->SetResultsSQL(QStringLiteral("select * from R"));
        p.Frame->OpenResultsWithRows();
        ASSERT_TRUE(idle(*p.Frame));
        ASSERT_TRUE(p.Frame->InTransaction());
        // Opening the results may already have written to the log; cleared here, it holds just
        // what the action causes.
        p.Host.Calls.clear();
        c.breakIt(*p.Frame->Grid());
        // An exception that gets out of the action becomes a failure under the case's name, and
        // the remaining cases still run.
        try {
            (c.commit ? p.Frame->aCommit : p.Frame->aRollback)->Execute();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "left the handler: " << e.what();
        }
        if (*c.shown) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].startsWith(QLatin1String(c.shown))) << shown[0].toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        }
        // Compares the whole log, so an empty string means the host was told nothing: after a
        // refusal the transaction has not ended, and after a commit on a lost connection its
        // outcome is not known.
        EXPECT_EQ(p.Host.Calls.join(u'|').toStdString(), c.host);
    }
}

} // namespace
} // namespace harlock

#include "ResultsFrameTest.moc"
