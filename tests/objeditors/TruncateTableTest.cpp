// The Purge Table dialog and its options frame: the choices that reach the purge operation,
// the warning, and live purges on a scratch database, the failing ones among them.
#include "objeditors/TruncOptionsFm.h"
#include "objeditors/TruncateTableF.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Quit.h"
#include "platform/fib/FibSQLMonitor.h"
#include "servers/BaseServer.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "tests/support/Eventually.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

// Checks the frame's starting choices and then ticks and clears the rule box twice, to show that a
// rule chosen in one round does not return in the next.
TEST(TruncOptionsFrame, TheRuleBoxChoosesSetNullAndClearsAgain)
{
    std::unique_ptr<TTruncOptionsFrame> frame(CreateForm<TTruncOptionsFrame>());
    EXPECT_TRUE(frame->DeactivateTriggers());
    EXPECT_TRUE(frame->RecomputeStatistics());
    EXPECT_TRUE(frame->SweepAfterDeletion());
    EXPECT_FALSE(frame->ChangeDeleteRules());
    EXPECT_FALSE(frame->cbFKAction->isEnabled());
    EXPECT_FALSE(frame->laFKAction->isEnabled());
    // 0 means that no delete rule is to be applied.
    EXPECT_EQ(frame->DeleteRule(), 0);
    ASSERT_EQ(frame->cbFKAction->count(), 3);
    EXPECT_EQ(frame->cbFKAction->itemText(0), QStringLiteral("SET NULL"));
    EXPECT_EQ(frame->cbFKAction->itemText(1), QStringLiteral("SET DEFAULT"));
    EXPECT_EQ(frame->cbFKAction->itemText(2), QStringLiteral("CASCADE"));

    for (int round = 0; round < 2; ++round) {
        frame->chFKAction->click();
        EXPECT_TRUE(frame->cbFKAction->isEnabled());
        EXPECT_TRUE(frame->laFKAction->isEnabled());
        EXPECT_EQ(frame->DeleteRule(), int(ibriSetNull));
        // CASCADE replaces the default before the box is cleared. If clearing kept it, the second
        // round would find CASCADE instead of SET NULL.
        frame->SetDeleteRule(ibriCascade);
        frame->chFKAction->click();
        EXPECT_FALSE(frame->cbFKAction->isEnabled());
        EXPECT_EQ(frame->DeleteRule(), 0);
        // Clearing the box leaves the list without a current entry, not merely disabled.
        EXPECT_EQ(frame->cbFKAction->currentIndex(), -1);
    }
}

// Covers the two conversions the frame makes: rule code to list entry and back, and check boxes to
// the flag bits of the purge operation.
TEST(TruncOptionsFrame, DeleteRuleCodesAndFlags)
{
    std::unique_ptr<TTruncOptionsFrame> frame(CreateForm<TTruncOptionsFrame>());
    frame->SetChangeDeleteRules(true);
    // Codes no entry holds (NO ACTION, RESTRICT, out of range) clear the choice.
    const struct {
        // code is what is set and chosen is what is read back. The closing pair {2, 2} shows that
        // a valid code still works after others have cleared the choice.
        int code, chosen;
    } rules[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {4, 0}, {9, 0}, {2, 2}};
    for (const auto& c : rules) {
        frame->SetDeleteRule(c.code);
        EXPECT_EQ(frame->DeleteRule(), c.chosen) << c.code;
    }
    const struct {
        bool deactivate, recompute, rules;
        // Each box has its own bit: 1 for triggers, 2 for statistics, 4 for delete rules. All
        // three together give 1 + 2 + 4 = 7.
        uint8_t flags;
    } flags[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                 {false, false, true, 4}, {true, true, true, 7}};
    for (const auto& c : flags) {
        frame->SetDeactivateTriggers(c.deactivate);
        frame->SetRecomputeStatistics(c.recompute);
        frame->SetChangeDeleteRules(c.rules);
        EXPECT_EQ(frame->PurgeFlags(), c.flags) << int(c.flags);
    }
    // The rule box without a rule changes no key.
    frame->SetDeleteRule(4);
    // The loop ended with all boxes ticked, flags 7. Code 4 matches no entry and clears the
    // choice, so bit 4 drops out and 3 remains, although the rule box is still ticked.
    EXPECT_EQ(frame->PurgeFlags(), 3);
}

// Follows the choices from the controls to the service object without a server: FillService()
// copies them, and nothing is run.
TEST(TruncateTableDialog, TheChoicesReachTheOperation)
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("Shop");
    db->SetLogin("CLERK");
    db->SetPassword("s3cret");
    db->SetRole("SELLER");
    std::unique_ptr<TfmTruncateTable> dialog(CreateForm<TfmTruncateTable>());
    dialog->SetDatabase(db.get());
    EXPECT_EQ(dialog->Database(), db.get());
    // SetDatabase() alone passes the login data on to the service, as key=value entries.
    EXPECT_EQ(dialog->Service()->GetParams(),
              (QStringList{"user_name=CLERK", "password=s3cret", "sql_role_name=SELLER"}));

    // A project stands for its source database.
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    project->FullKinds = 0;
    project->NameKinds = 0;
    project->Assign(db.get());
    std::unique_ptr<TfmTruncateTable> onProject(CreateForm<TfmTruncateTable>());
    onProject->SetDatabase(project.get());
    // The dialog resolves the project to the very database object it was assigned from, not to a
    // copy.
    EXPECT_EQ(onProject->Database(), db.get());

    // The text goes into the warning as it is, marks and all; each line is a table.
    const QString text = QStringLiteral(" \"Order Lines\"\n\nCUSTOMERS %1 \n");
    // The text splits into four lines, two of them blank. The %1 is there because a later
    // QString::arg() call would take it for a placeholder and replace it.
    dialog->SetTableText(text);
    EXPECT_TRUE(dialog->laWarning->text().contains(QStringLiteral("All the data of ") + text + " table"))
        << dialog->laWarning->text().toStdString();
    // Blank lines are dropped and the ends trimmed, which leaves two names. The quotes stay, as
    // they belong to the identifier, and so does the space inside them.
    EXPECT_EQ(dialog->TableNames(), (QStringList{"\"Order Lines\"", "CUSTOMERS %1"}));

    TTruncOptionsFrame* options = dialog->frmOptions;
    const struct {
        bool rules;
        int rule;
        bool sweep;
        // In the first case rule 3 is not applied, because the box is off: flags 1 + 2 = 3 and
        // action 0. The other two add bit 4, giving 7, and carry the rule's code.
        uint8_t flags, fkAction;
    } cases[] = {{false, 3, true, 3, 0}, {true, 3, false, 7, 3}, {true, 1, true, 7, 1}};
    for (const auto& c : cases) {
        options->SetChangeDeleteRules(c.rules);
        if (c.rules)
            options->SetDeleteRule(c.rule);
        options->SetSweepAfterDeletion(c.sweep);
        // The same dialog and service serve all cases, so each call has to overwrite what the case
        // before it left, the action included.
        dialog->FillService();
        EXPECT_EQ(dialog->Service()->Flags, c.flags);
        EXPECT_EQ(dialog->Service()->FKAction, c.fkAction);
        EXPECT_EQ(dialog->Service()->SweepAfter, c.sweep);
        EXPECT_EQ(dialog->Service()->Tables, dialog->TableNames());
    }
}

// Both calls have to return before a dialog opens; a modal one would hold up the test, since
// nobody is there to close it. A name made of blanks and line breaks counts as no name.
TEST(TruncateTableDialog, NoDatabaseOrNoNameShowsNothing)
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    EXPECT_FALSE(PurgeTable(QStringLiteral("T"), nullptr));
    EXPECT_FALSE(PurgeTable(QStringLiteral(" \n "), db.get()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Live

// MASTER has two triggers (one already inactive), an index made after its rows (its
// statistics stale) and two referring tables: NOTES (nullable key, RESTRICT) and LINES
// (not nullable key, the default rule, stored as RESTRICT).
const QStringList kSchema = {
    "create table MASTER (ID integer not null primary key, NAME varchar(20))",
    "create table NOTES (ID integer not null primary key, MASTER_ID integer, "
    "constraint FK_NOTES_MASTER foreign key (MASTER_ID) references MASTER (ID) on delete no action)",
    "create table LINES (ID integer not null primary key, MASTER_ID integer not null)",
    "create table LOG_ROWS (ID integer)",
    "create table OTHER (ID integer)",
    "create trigger MASTER_BD for MASTER before delete as begin insert into LOG_ROWS values (old.ID); end",
    "create trigger MASTER_OFF for MASTER inactive before delete as begin insert into LOG_ROWS values (-old.ID); end",
    "execute block as declare i integer = 0; begin while (i < 10) do begin "
    "insert into MASTER values (:i, 'm' || :i); i = i + 1; end end",
    // Made on 10 rows: 0.1 stays stored while 40 more come; a recompute after the
    // deletion gives 0.02 or, once the old rows are collected, 0.
    "create index MASTER_NAME on MASTER (NAME)",
    "execute block as declare i integer = 10; begin while (i < 50) do begin "
    "insert into MASTER values (:i, 'm' || :i); i = i + 1; end end",
    "execute block as declare i integer = 0; begin while (i < 50) do begin "
    "insert into NOTES values (:i, :i); insert into OTHER values (:i); i = i + 1; end end",
};

// Fixture for purges on a real server. Purge() runs one dialog to its end, and State() sums up the
// parts of the database a purge may touch in one string, so that before and after can be compared
// as a whole.
class TruncateTableLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        MakeDatabase("purgetbl", kSchema);
    }
    // Runs a preparing statement. The fatal assertion leaves just this function, with the
    // statement and the server's message in the output.
    void Exec(const QString& sql)
    {
        ASSERT_TRUE(admin.exec(sql)) << sql.toStdString() << ": " << admin.error().toStdString();
    }
    // Trigger states, delete rules and row counts, read on a fresh attachment.
    QString State()
    {
        // The old attachment is dropped so that the answer does not depend on anything it had
        // already read or held open.
        admin.detach();
        EXPECT_TRUE(admin.attach(FbTestEnv::get().remote(path)));
        // Three parts separated by semicolons: trigger=inactive flag, constraint=delete rule, then
        // the row counts of MASTER, NOTES, LINES, OTHER and LOG_ROWS. The inner queries sort by
        // name to keep the lists in a fixed order, and coalesce turns a null flag into 0, since a
        // null would be lost from the list.
        return One("select (select list(trim(rdb$trigger_name) || '=' || coalesce(rdb$trigger_inactive, 0), ',') "
                   "from (select * from rdb$triggers where rdb$relation_name = 'MASTER' order by rdb$trigger_name)) "
                   "|| ';' || (select list(trim(rdb$constraint_name) || '=' || trim(rdb$delete_rule), ',') from "
                   "(select * from rdb$ref_constraints order by rdb$constraint_name)) "
                   "|| ';' || (select count(*) from MASTER) || ',' || (select count(*) from NOTES) || ',' || "
                   "(select count(*) from LINES) || ',' || (select count(*) from OTHER) || ',' || "
                   "(select count(*) from LOG_ROWS) from rdb$database");
    }
    QString Statistics()
    {
        // The cast to four decimals gives a fixed text such as 0.1000, which can be compared
        // exactly where a floating value could not.
        return One("select cast(rdb$statistics as numeric(18, 4)) from rdb$indices where rdb$index_name = "
                   "'MASTER_NAME'");
    }
    // Runs the dialog shown free: the choices, then OK, then the wait for its end.
    void Purge(TfmTruncateTable& dialog, const QString& text)
    {
        dialog.SetDatabase(db);
        dialog.SetTableText(text);
        // Errors go into a list instead of a box, so nothing waits for an answer.
        dialog.OnShowError = [this](const QString& error) { errors << error; };
        // show() instead of exec(): control comes back at once, and the test itself can click and
        // wait.
        dialog.show();
        dialog.frmOkCancel->buOK->click();
        // A short run may be over already, so either a running worker or a closed dialog is right
        // here.
        EXPECT_TRUE(dialog.IsRunning() || !dialog.isVisible());
        // While the dialog is visible, OK has to be disabled, or a second click could start
        // another run.
        EXPECT_FALSE(dialog.frmOkCancel->buOK->isEnabled() && dialog.isVisible());
        ASSERT_EVENTUALLY(!dialog.isVisible(), 60000);
        // Accepted and Purged() tell that the run took place, not that it succeeded: the test with
        // failing deletions passes through here too.
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_TRUE(dialog.Purged());
    }
    QStringList errors;
};

TEST_F(TruncateTableLive, TwoTablesEmptiedWithTriggersOffRulesChangedAndPutBack)
{
    const QString before = State();
    EXPECT_EQ(before.toStdString(), "MASTER_BD=0,MASTER_OFF=1;FK_NOTES_MASTER=NO ACTION;50,50,0,50,0");
    // The index was made on ten different names, so its stored selectivity is 1 / 10. The check
    // makes sure the value is stale before the purge; otherwise a change afterwards would prove
    // nothing.
    ASSERT_EQ(Statistics(), QStringLiteral("0.1000"));
    std::unique_ptr<TfmTruncateTable> dialog(CreateForm<TfmTruncateTable>());
    dialog->frmOptions->SetChangeDeleteRules(true);
    // The notes refer to MASTER with NO ACTION and would refuse the deletion. SET NULL lets it
    // through, because their key may be null.
    dialog->frmOptions->SetDeleteRule(ibriSetNull);
    // NO_SUCH_TABLE does not exist; the empty error list below shows that an unknown name does not
    // fail the run.
    Purge(*dialog, QStringLiteral("MASTER\nOTHER\nNO_SUCH_TABLE"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString log = dialog->LogLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Complete data deletion for table MASTER"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Complete data deletion for table OTHER"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Sweep complete"))) << log.toStdString();
    // The joined text fixes the order: the closing message follows directly after the end of the
    // sweep.
    EXPECT_TRUE(log.contains(QStringLiteral("Sweep complete\nPurge complete"))) << log.toStdString();
    // Rows gone (the notes' keys set to null, the notes kept), no trigger fired, both
    // triggers and the rule as before, the statistics recomputed.
    EXPECT_EQ(State().toStdString(), "MASTER_BD=0,MASTER_OFF=1;FK_NOTES_MASTER=NO ACTION;0,50,0,0,0");
    EXPECT_EQ(One("select count(*) from NOTES where MASTER_ID is null"), QStringLiteral("50"));
    EXPECT_NE(Statistics(), QStringLiteral("0.1000"));
    EXPECT_TRUE(db->GetConnected()) << "the registered database keeps its connection";
}

TEST_F(TruncateTableLive, AFailedDeletionShowsTheErrorAndPutsTriggersAndRulesBack)
{
    // The line refers to the master row with ID 1 through a key that may not be null, which is
    // what SET NULL will fail on.
    Exec("insert into LINES values (1, 1)");
    Exec("alter table LINES add constraint FK_LINES_MASTER foreign key (MASTER_ID) references MASTER (ID)");
    const QString before = State();
    ASSERT_EQ(before.toStdString(),
              "MASTER_BD=0,MASTER_OFF=1;FK_LINES_MASTER=RESTRICT,FK_NOTES_MASTER=NO ACTION;50,50,1,50,0");
    // Without the rule box the notes refuse the deletion; with SET NULL the lines' key
    // refuses null after both rules were changed.
    const struct {
        // expect is a piece of the server's message that tells the two refusals apart.
        bool rules;
        const char* expect;
    } cases[] = {{false, "FOREIGN KEY"}, {true, "null"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        errors.clear();
        std::unique_ptr<TfmTruncateTable> dialog(CreateForm<TfmTruncateTable>());
        dialog->frmOptions->SetChangeDeleteRules(c.rules);
        dialog->frmOptions->SetSweepAfterDeletion(false);
        // The helper also waits out a failing run; its checks hold because the dialog still closes
        // as accepted.
        Purge(*dialog, QStringLiteral("MASTER"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QLatin1String(c.expect), Qt::CaseInsensitive))
            << errors.first().toStdString();
        // A failed run does not end with the message of a complete one.
        EXPECT_FALSE(dialog->LogLines().join('\n').contains(QStringLiteral("Purge complete")));
        // One comparison covers rows, triggers and rules. The second case starts from what the
        // first left, so it depends on this too.
        EXPECT_EQ(State(), before);
    }
}

// Cancel while the second of three tables goes (its trigger, left on, is slow): that table
// is done, the third is left, and neither the sweep nor the closing message comes.
TEST_F(TruncateTableLive, CancelStopsAfterTheRunningTable)
{
    Exec("create table SLOW (ID integer)");
    // 20000 steps for each of 200 rows make 4,000,000, which keeps the deletion busy long enough
    // for the click on Cancel to arrive in the middle of it.
    Exec("create trigger SLOW_BD for SLOW before delete as declare i integer = 0; begin "
         "while (i < 20000) do i = i + 1; end");
    Exec("execute block as declare i integer = 0; begin while (i < 200) do begin "
         "insert into SLOW values (:i); i = i + 1; end end");
    std::unique_ptr<TfmTruncateTable> dialog(CreateForm<TfmTruncateTable>());
    dialog->SetDatabase(db);
    // TAGS_MISSING is not in the database; of the tables that exist, MASTER is the one left after
    // SLOW.
    dialog->SetTableText(QStringLiteral("OTHER\nSLOW\nTAGS_MISSING\nMASTER"));
    // With triggers deactivated SLOW_BD would not fire, and the deletion would be over too soon.
    dialog->frmOptions->SetDeactivateTriggers(false);
    dialog->OnShowError = [this](const QString& error) { errors << error; };
    dialog->show();
    dialog->frmOkCancel->buOK->click();
    // Once OTHER is in the log, the run has moved past the first table, so Cancel cannot stop it
    // before anything was deleted.
    ASSERT_EVENTUALLY(dialog->LogLines().join('\n').contains(QStringLiteral("table OTHER")), 60000);
    dialog->frmOkCancel->buCancel->click();
    // Cancel is a request here: the dialog stays until the worker has finished the table in hand.
    EXPECT_TRUE(dialog->isVisible()) << "the dialog waits for the running table";
    ASSERT_EVENTUALLY(!dialog->isVisible(), 60000);
    const QString log = dialog->LogLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("table SLOW"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("table MASTER"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sweep complete"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Purge complete"))) << log.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // OTHER and SLOW are empty and MASTER keeps its 50 rows, so the running table was completed
    // and not rolled back.
    EXPECT_EQ(One("select (select count(*) from OTHER) || ',' || (select count(*) from SLOW) || ',' || "
                  "(select count(*) from MASTER) from rdb$database"),
              QStringLiteral("0,0,50"));
}

// The dialog destroyed while the second of three tables goes (its trigger, left on, is
// slow): the worker ends alone after that table, and its messages and its end reach no
// dialog.
TEST_F(TruncateTableLive, ADialogDestroyedMidRunLeavesTheWorkerToEndAlone)
{
    Exec("create table SLOW (ID integer)");
    Exec("create trigger SLOW_BD for SLOW before delete as declare i integer = 0; begin "
         "while (i < 20000) do i = i + 1; end");
    Exec("execute block as declare i integer = 0; begin while (i < 200) do begin "
         "insert into SLOW values (:i); i = i + 1; end end");
    auto dialog = std::unique_ptr<TfmTruncateTable>(CreateForm<TfmTruncateTable>());
    dialog->SetDatabase(db);
    dialog->SetTableText(QStringLiteral("OTHER\nSLOW\nMASTER"));
    dialog->frmOptions->SetDeactivateTriggers(false);
    // The lambda captures the fixture, which outlives the dialog, so a late error would land in
    // the list and be noticed.
    dialog->OnShowError = [this](const QString& error) { errors << error; };
    dialog->show();
    dialog->frmOkCancel->buOK->click();
    ASSERT_EVENTUALLY(dialog->LogLines().join('\n').contains(QStringLiteral("table OTHER")), 60000);
    // Destroys the dialog while its worker is still deleting from SLOW.
    dialog.reset();
    // With the dialog gone, the worker count is what is left to wait on. The check of the tables
    // has to come after it, or SLOW might still be in deletion.
    ASSERT_EVENTUALLY(RunningWorkers() == 0, 60000);
    // What the worker sent last is delivered now, or never.
    QCoreApplication::sendPostedEvents();
    // Queued messages are delivered in this thread, so the loop has to turn once more before the
    // empty error list means anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(One("select (select count(*) from OTHER) || ',' || (select count(*) from SLOW) || ',' || "
                  "(select count(*) from MASTER) from rdb$database"),
              QStringLiteral("0,0,50"));
}

// Runs the purge the way the program asks for it, by creator name and request, with the dialog
// modal and the error box replaced by a list.
TEST_F(TruncateTableLive, TheCreatorShowsTheDialogAndTheErrorBox)
{
    InstallTruncateTable();
    // A copy, not a reference: the next statement changes the shared hooks, and the copy is what
    // gets put back.
    const TServerUIHooks hooks = ServerUIHooks();
    ServerUIHooks().ErrorMessage = [this](const QString& caption, const QString& details) {
        boxes << caption + '|' + details;
    };
    // The destructor does the clean-up, so it also happens when an ASSERT leaves the test early.
    // Otherwise the hook would keep pointing at a fixture that no longer exists.
    struct TRemove {
        TServerUIHooks hooks;
        ~TRemove()
        {
            RemoveTruncateTable();
            ServerUIHooks() = hooks;
        }
    } remove{hooks};
    ASSERT_TRUE(HasFormCreator(creators::kTruncateTable));
    // Cancel changes nothing; OK on a refused deletion shows the server's error in a box.
    for (const bool ok : {false, true}) {
        // Set up before the creator is called, because the call does not come back until the
        // dialog has closed. The lambda takes ok by value, and its wait lets the worker finish
        // inside the modal dialog.
        WhenShown<TfmTruncateTable>([ok](TfmTruncateTable* dialog) {
            EXPECT_TRUE(dialog->laWarning->text().contains(QStringLiteral("MASTER table")));
            (ok ? dialog->frmOkCancel->buOK : dialog->frmOkCancel->buCancel)->click();
            EXPECT_EVENTUALLY(!dialog->isVisible(), 60000);
        });
        TObjectRequest request;
        request.Database = db;
        request.Name = QStringLiteral("MASTER");
        ASSERT_TRUE(CallCreator(creators::kTruncateTable, request));
        // Changed follows the button and not the outcome: it is true after OK even though the
        // server refuses the deletion.
        EXPECT_EQ(request.Changed, ok);
    }
    // One box for two rounds: Cancel shows none, and the refused deletion shows its error once.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive)) << boxes.first().toStdString();
    EXPECT_EQ(One("select count(*) from MASTER"), QStringLiteral("50"));
}

// The monitor hears of the purge and its sweep; no record holds the password.
struct TMonitorRecorder : TFIBSQLMonitorHook {
    // Static, because the recorder itself is handed over as a unique_ptr and is out of the test's
    // reach; the lines also outlive it.
    static inline QStringList lines;
    // Accepts every kind of record, so that the search for the password misses none that the
    // monitor offers.
    bool IsFlagWanted(int) const override { return true; }
    void WriteSQLData(const QString& text, int) override { lines << text; }
};

TEST_F(TruncateTableLive, TheMonitorRecordOfTheRunHoldsNoPassword)
{
    SetMonitorHookFactory([] { return std::make_unique<TMonitorRecorder>(); });
    // The reset makes the monitor take up the factory just set; the restoring struct below uses
    // the same two calls in the same order.
    ResetMonitorHook();
    struct TRestoreHook {
        ~TRestoreHook()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restoreHook;
    // The list is shared by all recorders, so it is emptied just before the run to hold this purge
    // alone.
    TMonitorRecorder::lines.clear();
    std::unique_ptr<TfmTruncateTable> dialog(CreateForm<TfmTruncateTable>());
    Purge(*dialog, QStringLiteral("OTHER"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString record = TMonitorRecorder::lines.join('\n');
    // Shows that the run was recorded at all; without it, the check for the password would also
    // pass on an empty record.
    EXPECT_TRUE(record.contains(QStringLiteral("-- Purge: [Attach] Starting data deletion for \"purgetbl\"")))
        << record.toStdString();
    EXPECT_FALSE(record.contains(FbTestEnv::get().password)) << record.toStdString();
}

} // namespace
