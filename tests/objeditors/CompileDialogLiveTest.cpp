/*
 * Runs sequences of SQL statements on a scratch Firebird database, first through the compile
 * dialog and then through a TIFCompileRun without a window. In the dialog tests AddStatements
 * fills a sequence, Run passes it to the installed executor hook, and the hook for a finished run
 * records the dialog with Look before the test presses its buttons. A second attachment, admin,
 * then reads what was really committed. The hooks and delays are static and shared by the whole
 * process, so the fixture sets them in SetUp and puts them back or clears them in TearDown.
 * CompileRunLive builds on the same fixture and follows a run by its signals.
 */
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibQuery.h"
#include "objeditors/CompileF.h"
#include "objeditors/IFCompileRun.h"
#include "ddl/IBCompressedBlobFile.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/ScopedOverride.h"
#include "tests/support/TcpProxy.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// One statement in short form. Kind is narrowed to eight bits when it is handed on, so it has to
// stay within 0 to 255.
struct TStatementRow {
    int Kind;
    QString Argument;
    QString Sql;
};

// Statements are appended in the order of the rows, and the tests rely on that: row n is later log
// entry n and statement index n.
void AddStatements(TIFCompileSequence& sequence, const QList<TStatementRow>& rows)
{
    for (const TStatementRow& row : rows) {
        auto* statement = static_cast<TIFCompileStatement*>(sequence.Add());
        statement->Kind = uint8_t(row.Kind);
        statement->SetArgumentText(row.Argument);
        statement->SetSQLText(row.Sql);
    }
}

// A BLOB file holding a text BLOB and an integer array, with the references to both.
struct TBlobFileValues {
    QString File;
    QString Blob;
    QString Array;
};

// The file is the text followed directly by the encoded array, with nothing between them. Each
// reference carries an offset and a length: for the 11 bytes of "a text BLOB" the text is at 0
// with length 11 and the array starts at 11.
TBlobFileValues WriteBlobFile(const QTemporaryDir& dir, const QByteArray& text, const QVariantList& elements)
{
    TBlobFileValues values;
    values.File = dir.filePath("data.blb");
    TBlobFileArray array;
    // One dimension counted from 1, as Firebird does for a column declared with a single bound:
    // three elements give the bounds 1 to 3 and fit INTEGER[3].
    array.Bounds = {{1, int32_t(elements.size())}};
    array.ElementType = varInteger;
    array.Elements = elements;
    const QByteArray record = EncodeArrayRecord(array);
    // Being local, the file is closed and its buffer written out when the function returns, before
    // a statement can open it by name.
    QFile out(values.File);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // Text first, then the record: the offsets in the references below assume this order.
    out.write(text);
    out.write(record);
    values.Blob = FormatIFBlobReference('h', 0, uint64_t(text.size()), 1);
    values.Array = FormatIFBlobReference('a', uint64_t(text.size()), uint64_t(record.size()), 0);
    return values;
}

// What a shown dialog looked like when its run ended.
struct TDialogSeen {
    // The defaults describe a run without a dialog: not shown, empty lists and Focused -1. Run
    // resets to them, so a silent success is told apart from a dialog that was open.
    bool Shown = false;
    QStringList Results;
    QList<bool> Checked;
    int Focused = -1;
    bool CommitEnabled = false;
    bool RepeatEnabled = false;
    QString FocusedError;
};

// Copies the values out of the dialog, so they can still be compared after it has been closed. In
// the log tree, text column 2 is the result and value 0 the tick.
TDialogSeen Look(TfmCompile* dialog)
{
    TDialogSeen seen;
    seen.Shown = true;
    for (int i = 0; i < dialog->tlLogs->Count(); ++i) {
        seen.Results.append(dialog->tlLogs->Items(i)->Texts(2));
        seen.Checked.append(dialog->tlLogs->Items(i)->Values(0).toBool());
    }
    // Without a focused line Focused keeps its -1.
    if (TcxTreeListNode* node = dialog->tlLogs->FocusedNode())
        seen.Focused = node->Index();
    seen.CommitEnabled = dialog->buCommit->isEnabled();
    seen.RepeatEnabled = dialog->buRepeat->isEnabled();
    if (TIFCompileStatement* statement = dialog->NodeStatement(dialog->tlLogs->FocusedNode()))
        seen.FocusedError = statement->ErrorText;
    return seen;
}

// Two attachments work on one database: db runs the statements under test and admin looks on from
// outside. As admin sees committed work only, a change that is still open or was rolled back does
// not show up in its queries.
class CompileDialogLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath("compiledlg");
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetHost(QString(env.host).toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(QString(env.user).toUtf8());
        db->SetPassword(QString(env.password).toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        InstallCompileDialog();
        // The old values are saved before they are replaced, as TearDown needs them to restore the
        // static settings.
        savedWaitDelay = TfmCompile::WaitDelayMs();
        savedErrorBox = TfmCompile::ErrorBoxHook();
        TfmCompile::WaitDelayMs() = 100;
        // Error boxes are collected instead of shown, so no window waits for a click. Each entry
        // is caption and details joined by a bar.
        TfmCompile::ErrorBoxHook() = [this](const QString& caption, const QString& details) {
            errorBoxes.append(caption + QLatin1Char('|') + details);
        };
    }
    // GoogleTest calls this also when SetUp skipped or failed. savedErrorBox is then still empty
    // if SetUp stopped before saving it, and db is null until it was created, so both are tested
    // before use.
    void TearDown() override
    {
        // The hooks outlive the fixture: they must not keep its address.
        if (savedErrorBox) {
            TfmCompile::ErrorBoxHook() = savedErrorBox;
            TfmCompile::WaitDelayMs() = savedWaitDelay;
        }
        // The function set by Run refers to that call's own arguments, which are gone by now, so
        // it must not stay installed.
        TfmCompile::RunFinishedHook() = nullptr;
        RemoveCompileDialog();
        if (db) {
            // The tested attachment has to go first: Firebird does not drop a database while
            // another attachment is using it.
            db->Disconnect();
            db.reset();
            admin.drop();
        }
    }
    // Runs the sequence through the installed hook; act (when given) sees the shown
    // dialog once its run ended and ends it.
    bool Run(TIFCompileSequence& sequence, bool showDialog,
             const std::function<void(TfmCompile*)>& act = {})
    {
        // Emptied before each run, so that the result of an earlier one cannot be taken for this
        // one's.
        seen = {};
        // Called when the dialog has finished its statements. Without an act the hook presses
        // Rollback, so a dialog that a test did not expect is still ended and cannot block it.
        TfmCompile::RunFinishedHook() = [&, acting = false](TfmCompile* dialog) mutable {
            // A re-run pressed here ends in this hook again.
            if (acting)
                return;
            acting = true;
            // Recorded before act, because act normally closes the dialog. What changes after a
            // button was pressed has to be read with another Look inside act.
            seen = Look(dialog);
            if (act)
                act(dialog);
            else
                dialog->buRollback->click();
            acting = false;
        };
        return CompileExecutorHook()(nullptr, &sequence, db.get(), showDialog, 0, 0, false);
    }
    // Returns the first column of each row. The values are trimmed, since catalog names come
    // padded with blanks.
    QStringList Names(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        QStringList names;
        for (const QStringList& row : rows)
            names.append(row.value(0).trimmed());
        return names;
    }
    // The prefix limits the answer to domains the tests create themselves; those the server makes
    // for table columns start with RDB$. A new test has to keep to names with D_ for this check to
    // see them.
    QStringList Domains() { return Names("select rdb$field_name from rdb$fields where rdb$field_name starting 'D_' order by 1"); }

    QString path;
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> db;
    TDialogSeen seen;
    QStringList errorBoxes;
    std::function<void(const QString&, const QString&)> savedErrorBox;
    int savedWaitDelay = 0;
};

} // namespace

// Sequences as the explorer's tasks and editors hand them: what the user sees, what the
// entry answers and what the server holds afterwards.
TEST_F(CompileDialogLive, RunsSequencesAndCommitsOrRollsBack)
{
    // The type does not exist, so the server refuses the statement. Appending "2" in the last case
    // just gives another unknown type, hence a second failure.
    const QString bad = QStringLiteral("CREATE DOMAIN D_BAD AS NOSUCHTYPE");
    struct TCase {
        const char* Name;
        bool ShowDialog;
        QStringList Sqls;
        bool PressCommit;
        bool Expected;
        bool Shown;
        QStringList Results;
        // The line expected to have the focus: the last failed one, or the first line when all
        // succeeded. With failures at 1 and 3 it is 3. The value -1 goes with a dialog that was
        // not shown.
        int Focused;
        QStringList Left;
    };
    const QString ok = TfmCompile::SuccessfulText();
    const QString err = TfmCompile::ErrorResultText();
    // The two modes differ after a failure. A silent run stops there, so three statements leave
    // two log lines, ok and error. An interactive run tries them all and lists four results for
    // four statements.
    const QList<TCase> cases = {
        {"silent, all succeed", false, {"CREATE DOMAIN D_A INTEGER", "CREATE DOMAIN D_B INTEGER"}, false, true,
         false, {}, -1, {"D_A", "D_B"}},
        {"interactive, all succeed", true, {"CREATE DOMAIN D_C INTEGER", "CREATE DOMAIN D_D INTEGER;"}, true,
         true, true, {ok, ok}, 0, {"D_C", "D_D"}},
        {"silent, failure in the middle", false,
         {"CREATE DOMAIN D_E INTEGER", bad, "CREATE DOMAIN D_F INTEGER"}, false, false, true, {ok, err}, 1, {}},
        {"interactive, two failures", true,
         {"CREATE DOMAIN D_G INTEGER", bad, "CREATE DOMAIN D_H INTEGER", bad + "2"}, false, false, true,
         {ok, err, ok, err}, 3, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TIFCompileSequence sequence(nullptr);
        QList<TStatementRow> rows;
        for (const QString& sql : c.Sqls)
            rows.append({35, QString(), sql});
        AddStatements(sequence, rows);
        // Also called in the silent case that fails: the dialog then opens although it was not
        // asked for, and just Rollback is on offer.
        const bool result = Run(sequence, c.ShowDialog, [&](TfmCompile* dialog) {
            if (c.PressCommit) {
                EXPECT_TRUE(dialog->buCommit->isEnabled());
                dialog->buCommit->click();
            } else {
                EXPECT_FALSE(dialog->buCommit->isEnabled());
                dialog->buRollback->click();
            }
        });
        EXPECT_EQ(result, c.Expected);
        EXPECT_EQ(seen.Shown, c.Shown);
        EXPECT_EQ(seen.Results, c.Results);
        if (c.Shown) {
            EXPECT_EQ(seen.Focused, c.Focused);
        }
        if (c.Focused >= 0 && !c.Expected) {
            EXPECT_TRUE(seen.FocusedError.contains("SQL Code: ")) << seen.FocusedError.toStdString();
        }
        // A silent success is committed without a question, while one failure is enough to leave
        // none of the domains behind, including those created before it.
        EXPECT_EQ(Domains(), c.Left);
        // The caller's sequence is left as it was.
        EXPECT_EQ(sequence.Count(), c.Sqls.size());
        EXPECT_TRUE(sequence.GetStatement(0)->ErrorText.isEmpty());
        // Each case has to start without domains, because Domains() lists all that are left and
        // not just those of the current case.
        for (const QString& name : c.Left)
            admin.exec("DROP DOMAIN " + name);
    }

    // An empty sequence opens nothing and counts as done.
    TIFCompileSequence empty(nullptr);
    EXPECT_TRUE(Run(empty, true));
    EXPECT_FALSE(seen.Shown);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join("\n").toStdString();
}

// Rows of a data copy run together in the worker; the log lists them as one by one, and a
// refused row stops the run and rolls every row back.
TEST_F(CompileDialogLive, DataRowsRunTogetherAndARefusedRowRollsThemBack)
{
    // The primary key is what lets the server refuse a repeated value in the second case.
    ASSERT_TRUE(admin.exec("CREATE TABLE T_ROWS (I INTEGER NOT NULL PRIMARY KEY)"));
    const QString ok = TfmCompile::SuccessfulText();
    const QString err = TfmCompile::ErrorResultText();
    const struct {
        const char* Name;
        QList<int> Values;
        bool Expected;
        QStringList Results;
        QStringList Left;
    } cases[] = {
        {"all rows", {1, 2, 3, 4}, true, {}, {"1", "2", "3", "4"}},
        {"the third row refused", {5, 6, 5, 7}, false, {ok, ok, err}, {}},
    };
    // In the second case 5, 6, 5, 7 the third row repeats the 5. The log shows two successes and
    // the error, the 7 gets no line, and the table ends up empty. The first case stays silent, so
    // its result list is empty too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIFCompileSequence sequence(nullptr);
        QList<TStatementRow> rows;
        for (int value : c.Values)
            rows.append({sInsertingData, QStringLiteral("T_ROWS"),
                         QStringLiteral("INSERT INTO T_ROWS (I) VALUES (%1)").arg(value)});
        AddStatements(sequence, rows);
        EXPECT_EQ(Run(sequence, false), c.Expected);
        EXPECT_EQ(seen.Results, c.Results);
        EXPECT_EQ(Names("select i from t_rows order by 1"), c.Left);
        // The committed rows are removed, so they are not counted in the next case.
        ASSERT_TRUE(admin.exec("DELETE FROM T_ROWS"));
    }
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join("\n").toStdString();
}

// A unique index over duplicates fails only at commit: the dialog stays on the error with
// Commit disabled, and Rollback leaves nothing behind. The same in silent mode reports
// the rollback in an error box.
TEST_F(CompileDialogLive, AFailingCommitKeepsTheDialogOnTheError)
{
    // Table and rows are made and committed by the other attachment, so the rollback under test
    // cannot take them away.
    ASSERT_TRUE(admin.exec("CREATE TABLE T_DUP (I INTEGER)"));
    ASSERT_TRUE(admin.exec("INSERT INTO T_DUP VALUES (1)"));
    ASSERT_TRUE(admin.exec("INSERT INTO T_DUP VALUES (1)"));
    TIFCompileSequence sequence(nullptr);
    AddStatements(sequence, {{35, {}, "CREATE DOMAIN D_X INTEGER"},
                             {35, {}, "CREATE UNIQUE INDEX UX_DUP ON T_DUP (I)"}});
    TDialogSeen afterCommit;
    bool stayed = false;
    const bool result = Run(sequence, true, [&](TfmCompile* dialog) {
        // Both statements still count as successful at this point; the duplicates come to light
        // with the commit.
        EXPECT_EQ(Look(dialog).Results, QStringList({TfmCompile::SuccessfulText(), TfmCompile::SuccessfulText()}));
        dialog->buCommit->click();
        // Read right after the click: a failed commit must leave the dialog open. A second Look is
        // needed because the one taken by Run dates from before the commit. Rollback then ends the
        // dialog.
        stayed = dialog->isVisible();
        afterCommit = Look(dialog);
        dialog->buRollback->click();
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(afterCommit.Focused, 1);
    EXPECT_EQ(afterCommit.Results.value(1), TfmCompile::ErrorResultText());
    EXPECT_FALSE(afterCommit.CommitEnabled);
    EXPECT_TRUE(afterCommit.FocusedError.contains("SQL Code: ")) << afterCommit.FocusedError.toStdString();
    EXPECT_EQ(Domains(), QStringList());
    EXPECT_EQ(Names("select rdb$index_name from rdb$indices where rdb$index_name = 'UX_DUP'"), QStringList());

    // The same sequence can run again because the rollback removed D_X. This time no dialog opens
    // even for the failed commit; the message goes to the error box hook.
    const bool silent = Run(sequence, false);
    EXPECT_FALSE(silent);
    EXPECT_FALSE(seen.Shown);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith("Changes will be rolled back...|")) << errorBoxes[0].toStdString();
    EXPECT_EQ(Domains(), QStringList());
}

// The attachment drops between the run and the user's Commit, or before the run: the commit
// says that the connection was lost and that the change was not applied (never only that no
// transaction is active), a run that cannot start raises the loss to its caller, and the
// server holds nothing of either.
TEST_F(CompileDialogLive, ACommitAfterADroppedConnectionSaysTheChangeWasNotApplied)
{
    // The tested attachment is led through a local proxy, so the test can cut it at will. The
    // admin attachment keeps its direct way and can still look into the database after the cut.
    harlock::test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    db->Disconnect();
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    ASSERT_TRUE(db->Connect());
    db->GetFIBDatabase()->SetWaitForRestoreConnect(100);
    // Cuts the connections and waits, for at most five seconds, until the proxy has none open.
    // Without the wait a statement or commit sent directly afterwards might still find its way
    // through.
    const auto drop = [&] {
        proxy.DropConnections();
        QElapsedTimer closing;
        closing.start();
        while (proxy.Open() > 0 && closing.elapsed() < 5000)
            QThread::msleep(5);
    };
    for (const bool beforeRun : {false, true}) {
        SCOPED_TRACE(beforeRun ? "dropped before the run" : "dropped before the commit");
        TIFCompileSequence sequence(nullptr);
        AddStatements(sequence, {{35, {}, "CREATE DOMAIN D_LOST INTEGER"}});
        // With the connection gone beforehand no dialog is reached: Run is expected to throw, so
        // the function passed to it is not called and afterCommit keeps its defaults.
        if (beforeRun)
            drop();
        TDialogSeen afterCommit;
        bool result = false;
        QString raised;
        try {
            result = Run(sequence, true, [&](TfmCompile* dialog) {
                EXPECT_EQ(Look(dialog).Results, QStringList{TfmCompile::SuccessfulText()});
                // Here the statement has already succeeded, and the cut falls between that success
                // and the user's Commit.
                drop();
                dialog->buCommit->click();
                afterCommit = Look(dialog);
                dialog->buRollback->click();
            });
        } catch (const std::exception& e) {
            EXPECT_TRUE(IsConnectionLostError(e)) << e.what();
            raised = QString::fromUtf8(e.what());
        }
        // Holds in both cases: an exception leaves Run before result is assigned, so it keeps its
        // initial false.
        EXPECT_FALSE(result);
        if (beforeRun) {
            EXPECT_TRUE(raised.contains(QStringLiteral("The connection to the server was lost")))
                << raised.toStdString();
            EXPECT_EQ(Domains(), QStringList());
        } else {
            EXPECT_TRUE(raised.isEmpty()) << raised.toStdString();
        }
        if (!beforeRun) {
            EXPECT_EQ(afterCommit.Results, QStringList{TfmCompile::ErrorResultText()});
            EXPECT_FALSE(afterCommit.CommitEnabled);
            EXPECT_TRUE(afterCommit.FocusedError.startsWith(
                "The connection to the server was lost: the change was not applied."))
                << afterCommit.FocusedError.toStdString();
            EXPECT_FALSE(afterCommit.FocusedError.contains("Transaction is not active"))
                << afterCommit.FocusedError.toStdString();
            EXPECT_EQ(Domains(), QStringList());
        }
        // The connection comes back by itself before the next case.
        QElapsedTimer restoring;
        restoring.start();
        // qWait keeps the event loop of this thread turning while it waits, which a plain sleep
        // would not. The limit of a minute turns a connection that stays away into a failed
        // assertion instead of an endless loop.
        while (db->IsConnectionLost() && restoring.elapsed() < 60000)
            QTest::qWait(20);
        ASSERT_FALSE(db->IsConnectionLost());
    }
}

// The tick, edit and re-run rules: Commit follows whether the ticked statements are those
// that ran successfully as they stand.
TEST_F(CompileDialogLive, TicksEditsAndRerunsDecideCommit)
{
    TIFCompileSequence sequence(nullptr);
    AddStatements(sequence, {{35, {}, "CREATE DOMAIN D_1 INTEGER"}, {35, {}, "CREATE DOMAIN D_2 INTEGER"}});
    // One user action and the state of the two buttons it should lead to.
    struct TStep {
        const char* Name;
        std::function<void(TfmCompile*)> Do;
        bool Commit;
        bool Repeat;
    };
    QString rerunResult;
    const bool result = Run(sequence, true, [&](TfmCompile* dialog) {
        // The nodes are held across all steps, so they also have to stay valid through the re-run.
        TcxTreeListNode* first = dialog->tlLogs->Items(0);
        TcxTreeListNode* second = dialog->tlLogs->Items(1);
        // Steps build on each other and cannot be reordered: each starts from the ticks and texts
        // the one before left. Repeat is expected whenever something is ticked; Commit in addition
        // needs the ticked statements to be exactly what has run.
        const QList<TStep> steps = {
            {"a successful statement unticked", [&](TfmCompile* d) { d->SetNodeChecked(first, false); }, false, true},
            {"ticked again", [&](TfmCompile* d) { d->SetNodeChecked(first, true); }, true, true},
            {"everything unticked",
             [&](TfmCompile* d) {
                 d->SetNodeChecked(first, false);
                 d->SetNodeChecked(second, false);
             },
             false, false},
            {"ticked again", [&](TfmCompile* d) {
                 d->SetNodeChecked(first, true);
                 d->SetNodeChecked(second, true);
             }, true, true},
            {"the second statement edited",
             [&](TfmCompile* d) {
                 d->tlLogs->SetFocusedNode(second);
                 d->frmEdit->smmEdit()->setFocus();
                 // Columns count from 0: in "CREATE DOMAIN D_2 INTEGER" the name takes 14 to 16,
                 // so 17 is just behind it and typing 3 makes it D_23.
                 d->frmEdit->smmEdit()->SetCaretPos(QPoint(17, 0));
                 QTest::keyClicks(d->frmEdit->smmEdit(), "3");
             },
             false, true},
            {"a tick change after the edit", [&](TfmCompile* d) {
                 // Unticking and ticking gave Commit back in an earlier step. It must not do so
                 // here, since the edited text is not the one that ran.
                 d->SetNodeChecked(first, false);
                 d->SetNodeChecked(first, true);
             }, false, true},
            {"the editor left", [&](TfmCompile* d) { d->tlLogs->setFocus(); }, false, true},
            {"re-run", [&](TfmCompile* d) {
                 d->tlLogs->setFocus();
                 // The re-run has to start from a clean transaction: D_1 is created again without
                 // an error, and the D_2 of the first run is gone at the end.
                 d->buRepeat->click();
             }, true, true},
        };
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.Name);
            step.Do(dialog);
            // Lets pending events be handled before the buttons are read.
            QApplication::processEvents();
            EXPECT_EQ(dialog->buCommit->isEnabled(), step.Commit);
            EXPECT_EQ(dialog->buRepeat->isEnabled(), step.Repeat);
        }
        rerunResult = dialog->NodeStatement(second)->GetSQLText();
        dialog->buCommit->click();
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(rerunResult, QStringLiteral("CREATE DOMAIN D_23 INTEGER"));
    EXPECT_EQ(Domains(), QStringList({"D_1", "D_23"}));
}

// Cancel in the waiting frame stops a long statement on the server: the statement gets
// "Error!" with the server's cancel message, the statements after it stay unticked and
// unrun, Commit is disabled, and the connection answers the next run.
TEST_F(CompileDialogLive, CancelStopsALongStatement)
{
    TIFCompileSequence sequence(nullptr);
    // The loop bound is above the 32-bit range, hence the BIGINT counter. The block changes
    // nothing and is there to keep the server busy long enough to be cancelled.
    AddStatements(sequence,
                  {{35, {}, "CREATE DOMAIN D_BEFORE INTEGER"},
                   {160, {}, "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END"},
                   {35, {}, "CREATE DOMAIN D_AFTER INTEGER"}});
    QElapsedTimer clock;
    qint64 cancelledAfter = -1;
    QPointer<QPushButton> cancel;
    std::function<void()> findCancel;
    // Run does not return until the sequence is done, so the button has to be pressed from a
    // timer. The function looks for the waiting frame and, as long as there is none with a visible
    // Cancel, calls itself again after 50 ms. Once it has clicked it returns without another
    // timer.
    findCancel = [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* frame = top->findChild<TWaitingFrame*>(QStringLiteral("frmServerWorkWaiting")))
                if (frame->isVisible() && frame->CancelButton()->isVisible()) {
                    // Started just before the click, so the time covers the cancel alone. A clock
                    // that was never started is invalid and gives -1, which the assertion below
                    // reports as a missing button.
                    clock.start();
                    frame->CancelButton()->click();
                    return;
                }
        QTimer::singleShot(50, findCancel);
    };
    QTimer::singleShot(300, findCancel);
    const bool result = Run(sequence, true, [&](TfmCompile* dialog) {
        cancelledAfter = clock.isValid() ? clock.elapsed() : -1;
        dialog->buRollback->click();
    });
    EXPECT_FALSE(result);
    ASSERT_GE(cancelledAfter, 0) << "the waiting frame never offered Cancel";
    // The loop runs for minutes; a cancel that reached the server ends it at once.
    EXPECT_LT(cancelledAfter, 30000);
    std::printf("cancel took %lld ms\n", static_cast<long long>(cancelledAfter));
    // The empty third result means not run, and it goes with the third tick being false. The
    // cancelled statement itself counts as failed, not as left out.
    EXPECT_EQ(seen.Results, QStringList({TfmCompile::SuccessfulText(), TfmCompile::ErrorResultText(), QString()}));
    EXPECT_EQ(seen.Checked, QList<bool>({true, true, false}));
    EXPECT_FALSE(seen.CommitEnabled);
    EXPECT_EQ(seen.Focused, 1);
    EXPECT_TRUE(seen.FocusedError.contains("cancel", Qt::CaseInsensitive)) << seen.FocusedError.toStdString();
    EXPECT_EQ(Domains(), QStringList());

    // A second run on the same attachment shows that the cancel ended the statement but not the
    // connection. D_NEXT alone is found, so D_BEFORE was rolled back with the first run.
    TIFCompileSequence next(nullptr);
    AddStatements(next, {{35, {}, "CREATE DOMAIN D_NEXT INTEGER"}});
    EXPECT_TRUE(Run(next, false));
    EXPECT_EQ(Domains(), QStringList({"D_NEXT"}));
}

namespace {

// A version-control provider that wants a comment and keeps what it was handed.
class TRecordingVC : public TVCCompile {
public:
    bool IsActive() const override { return true; }
    void BeginCompile() override { Log->append("begin"); }
    void CommitStatements(const QString& statements, const QString& comment) override
    {
        Log->append("checkin:" + comment + "|" + statements);
    }
    void EndCompile() override { Log->append("end"); }
    // Borrowed, not owned. It has to be set before the first call, because the three logging
    // methods use it without a test, and the list must outlive the object.
    QStringList* Log = nullptr;
};

} // namespace

// Autogrants come from the new procedure's own text (the server writes its dependencies
// only at commit): the run gets the GRANT nodes and the privileges stand after commit.
TEST_F(CompileDialogLive, AutograntsOfANewProcedureRunInTheSameTransaction)
{
    // Settings that already exist are used and left in place; they are created, and later freed,
    // just when there were none.
    const bool ownSettings = !GetAppSettings();
    if (ownSettings)
        CreateAppSettings();
    TIBStoredProcOptions& options = GetAppSettings()->GetToolOptions()->GetObjEditors()->StoredProc;
    const bool saved = options.Autogrants;
    options.Autogrants = true;
    // Runs on each way out, a failed assertion included. The option is put back before the
    // settings are freed, since options is a reference into them.
    const auto restore = qScopeGuard([&] {
        options.Autogrants = saved;
        if (ownSettings)
            FreeAppSettings();
    });
    ASSERT_TRUE(admin.exec("CREATE TABLE A (X INTEGER)"));
    ASSERT_TRUE(admin.exec("CREATE TABLE B (X INTEGER)"));
    // The tables were created over the other attachment, so the list of names in db has to be read
    // again before A and B can be found in it.
    db->GetTables()->RefreshNames();
    TIFCompileSequence sequence(nullptr);
    AddStatements(sequence, {{58, "P", "CREATE PROCEDURE P AS BEGIN INSERT INTO B SELECT X FROM A; END"}});
    QStringList operations;
    // One statement goes in and three are listed: the procedure and two GRANTs. They are collected
    // before Commit, while the dialog's nodes can still be asked.
    EXPECT_TRUE(Run(sequence, true, [&](TfmCompile* dialog) {
        for (int i = 0; i < dialog->tlLogs->Count(); ++i)
            operations.append(dialog->NodeStatement(dialog->tlLogs->Items(i))->GetSQLText().simplified());
        dialog->buCommit->click();
    }));
    ASSERT_EQ(operations.size(), 3) << operations.join("\n").toStdString();
    EXPECT_TRUE(operations[1].startsWith("GRANT ")) << operations[1].toStdString();
    EXPECT_TRUE(operations[2].startsWith("GRANT ")) << operations[2].toStdString();
    EXPECT_EQ(seen.Results, QStringList(3, TfmCompile::SuccessfulText()));
    // Letters are the catalog's privilege codes: the procedure inserts into B and selects from A,
    // which gives "I B" and "S A" and nothing beyond that.
    EXPECT_EQ(Names("select trim(rdb$privilege) || ' ' || trim(rdb$relation_name) from rdb$user_privileges "
                    "where rdb$user = 'P' order by 1"),
              QStringList({"I B", "S A"}));
}

// The copy statement of array columns sees the rows the INSERT before it wrote in the
// dialog's transaction; its text ends in ";" and names the quoted tables.
TEST_F(CompileDialogLive, ArrayColumnsAreCopiedInTheDialogsTransaction)
{
    ASSERT_TRUE(admin.exec("CREATE TABLE S (ID INTEGER NOT NULL PRIMARY KEY, ARR INTEGER[2])"));
    ASSERT_TRUE(admin.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, ARR INTEGER[2])"));
    ASSERT_TRUE(admin.exec("INSERT INTO S (ID) VALUES (1)"));
    ASSERT_TRUE(admin.exec("INSERT INTO S (ID) VALUES (2)"));
    // Runs one query in a transaction of its own on the tested attachment. The step executes the
    // query itself, so it can set parameters first. The query is closed and its handle freed
    // before the commit, and the connection is released last.
    auto arrays = [&](const QString& sql, const std::function<void(TFIBQuery&)>& step) {
        db->AcquireConnection();
        db->StartTransaction(true);
        TFIBQuery query;
        query.SetDatabase(db->GetFIBDatabase());
        query.SetTransaction(db->GetInternalTransaction());
        query.SetSQLText(sql);
        step(query);
        query.Close();
        query.FreeHandle();
        db->CommitTransaction(false);
        db->ReleaseConnection();
    };
    // Only row 2 gets an array; row 1 keeps NULL, so the copy is tested with both.
    arrays("update S set ARR = :A where ID = 2", [&](TFIBQuery& q) {
        q.ParamByName("A").SetAsArray(QVariantList{20, 21});
        q.ExecQuery();
    });
    TIFCompileSequence sequence(nullptr);
    // The INSERT brings over the ids and leaves the arrays empty; the second statement fills them.
    // It finds rows that are not committed yet, so both have to run in one transaction and in this
    // order.
    AddStatements(sequence, {{sInsertingData, "T", "INSERT INTO T (ID) SELECT ID FROM S"},
                             {sInsertingBlobData, "T", "COPY BLOBDATA FROM \"S\" TO \"T\";"}});
    EXPECT_TRUE(Run(sequence, false));
    EXPECT_FALSE(seen.Shown);
    QStringList copied;
    arrays("select ID, ARR from T order by ID", [&](TFIBQuery& q) {
        q.ExecQuery();
        while (!q.Eof()) {
            QStringList values;
            for (const QVariant& v : q.Fields(1).AsArray().toList())
                values.append(v.toString());
            copied.append(q.Fields(0).AsString() + ":" + values.join(","));
            q.Next();
        }
    });
    // A NULL array yields no elements, so row 1 reads "1:" with nothing behind the colon, next to
    // "2:20,21".
    EXPECT_EQ(copied, QStringList({"1:", "2:20,21"}));
}

// A set-BLOB-file statement opens the data script's BLOB file: the parameters of the
// statements after it that name references into the file get its values (a BLOB and an
// array); clearing the name closes the file and plain statements run as before.
TEST_F(CompileDialogLive, ParametersComeFromTheSetBlobFile)
{
    ASSERT_TRUE(admin.exec("CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, TXT BLOB SUB_TYPE TEXT, ARR INTEGER[3])"));
    QTemporaryDir dir;
    const auto [file, blob, arr] = WriteBlobFile(dir, "a BLOB value from the file", {7, 8, 9});
    TIFCompileSequence sequence(nullptr);
    // Order matters: the file has to be named before the row that refers to it. The third
    // statement has an empty name and closes it, and the last row has no references and must run
    // without a file.
    AddStatements(sequence, {{skSetBlobFile, file, {}},
                             {sInsertingData, "B", QStringLiteral("INSERT INTO B (ID, TXT, ARR) VALUES (1, %1, %2)").arg(blob, arr)},
                             {skSetBlobFile, {}, {}},
                             {sInsertingData, "B", "INSERT INTO B (ID) VALUES (2)"}});
    EXPECT_TRUE(Run(sequence, false)) << seen.FocusedError.toStdString();
    EXPECT_FALSE(seen.Shown);
    QStringList rows;
    db->AcquireConnection();
    db->StartTransaction(true);
    TFIBQuery query;
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(db->GetInternalTransaction());
    query.SetSQLText("select ID, TXT, ARR from B order by ID");
    query.ExecQuery();
    while (!query.Eof()) {
        QStringList values;
        for (const QVariant& v : query.Fields(2).AsArray().toList())
            values.append(v.toString());
        // A row is written as id, text and array elements with colons between them. The second row
        // has NULL in both columns and becomes "2::".
        rows.append(query.Fields(0).AsString() + ":" + query.Fields(1).AsBlobText() + ":" + values.join(","));
        query.Next();
    }
    query.Close();
    query.FreeHandle();
    db->CommitTransaction(false);
    db->ReleaseConnection();
    EXPECT_EQ(rows, QStringList({"1:a BLOB value from the file:7,8,9", "2::"}));
}

// The copied log, the metadata log of what was committed, and the version-control
// provider's comment box and check-in text.
TEST_F(CompileDialogLive, CopiesTheLogWritesTheMetadataLogAndChecksIn)
{
    QTemporaryDir folder;
    const QString logFile = folder.filePath("meta.log");
    db->MetaLog = true;
    db->MetaLogFile = logFile.toUtf8();
    db->MetaLogIsUnicode = true;
    QStringList vcLog;
    // The function given here writes to the local vcLog through a pointer in each object it makes,
    // so it must not be called after this test.
    SetVersionControlHookFactory([&](TMetaDatabase*, QObject*, QObject*) -> TVCCompile* {
        auto* hook = new TRecordingVC;
        hook->Log = &vcLog;
        return hook;
    });
    // Declared after vcLog and therefore run before that list is destroyed, on early returns too.
    const auto dropFactory = qScopeGuard([] { SetVersionControlHookFactory(nullptr); });

    // A sequence with a failure comes first: it must show the comment box and fill the clipboard,
    // but leave neither a metadata log nor a check-in.
    TIFCompileSequence failing(nullptr);
    AddStatements(failing, {{35, {}, "CREATE DOMAIN D_OK INTEGER"}, {35, {}, "CREATE DOMAIN D_NO AS NOSUCHTYPE"}});
    QString copied, errorText;
    bool commentShown = false;
    EXPECT_FALSE(Run(failing, true, [&](TfmCompile* dialog) {
        commentShown = dialog->gbVCComment->isVisible();
        dialog->buCopy->click();
        // The clipboard is read before Rollback, while the dialog is still there, and so is the
        // error text it is compared with.
        copied = QApplication::clipboard()->text();
        errorText = dialog->NodeStatement(dialog->tlLogs->Items(1))->ErrorText;
        dialog->buRollback->click();
    }));
    EXPECT_TRUE(commentShown);
    EXPECT_EQ(copied, "---------- STATEMENT ----------\r\n\r\nCREATE DOMAIN D_OK INTEGER\r\n\r\n"
                      "---------- STATEMENT ----------\r\n\r\nCREATE DOMAIN D_NO AS NOSUCHTYPE\r\n\r\n"
                      "---------- ERROR MESSAGE ----------\r\n\r\n" +
                          errorText);
    EXPECT_TRUE(errorText.contains("\r\nSQL Code: -") && errorText.contains("\r\nIB Error Number: 3355"))
        << errorText.toStdString();
    // Nothing was committed, so the log file has not even been created, and the provider heard the
    // beginning but neither a check-in nor an end.
    EXPECT_FALSE(QFile::exists(logFile));
    EXPECT_EQ(vcLog, QStringList({"begin"}));

    vcLog.clear();
    TIFCompileSequence passing(nullptr);
    AddStatements(passing, {{35, "D_LOG", "CREATE DOMAIN D_LOG INTEGER"},
                            {35, {}, "COMMENT ON DOMAIN D_LOG IS 'it''s logged'"}});
    EXPECT_TRUE(Run(passing, true, [&](TfmCompile* dialog) {
        dialog->edVCComment->setPlainText("why");
        dialog->buCommit->click();
    }));
    // The check-in text has a semicolon after each statement and a blank line between them,
    // although the statements themselves were given without semicolons.
    EXPECT_EQ(vcLog, QStringList({"begin",
                                  "checkin:why|CREATE DOMAIN D_LOG INTEGER;\r\n\r\n"
                                  "COMMENT ON DOMAIN D_LOG IS 'it''s logged';",
                                  "end"}));
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // FF FE is the byte order mark of little-endian UTF-16, which goes with MetaLogIsUnicode.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Skips the two bytes of the mark and counts in units of two bytes: a file of 102 bytes holds
    // 50 units of text.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    // One heading for each of the two committed statements. Unlike the check-in text, the log ends
    // with the statement as it was given, without a semicolon.
    EXPECT_EQ(text.count("\r\n\r\n\r\n/*------ "), 2);
    EXPECT_TRUE(text.endsWith(" --------*/\r\n\r\nCOMMENT ON DOMAIN D_LOG IS 'it''s logged'")) << text.toStdString();
    EXPECT_TRUE(text.contains("CREATE DOMAIN D_LOG INTEGER")) << text.toStdString();
    // The mask keeps just the read and write rights of group and others, and none of these may be
    // set: the log is for its owner alone.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// Data rows whose values are literals run on one prepared statement per row shape with the
// values as parameters. Every value must reach the table as its literal does when the row
// runs as its own text (table R, filled row by row): numbers rounded into scales, texts
// converted to numbers, dates and booleans, floating values, NULLs after full rows, BLOB
// file references, and rows of other shapes or with expressions in between.
TEST_F(CompileDialogLive, DataRowsOnOneStatementStoreWhatTheirLiteralsStore)
{
    // W and R are created from one column list, so a difference found later comes from the way the
    // rows were written and not from the tables.
    const QString columns = "ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, BI BIGINT, N NUMERIC(18, 4), "
                            "DC DECIMAL(9, 2), DBL DOUBLE PRECISION, FL FLOAT, VC VARCHAR(20), CH CHAR(5), "
                            "VW VARCHAR(5) CHARACTER SET WIN1252, DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN, "
                            "TB BLOB SUB_TYPE TEXT, ARR INTEGER[3]";
    ASSERT_TRUE(admin.exec("CREATE TABLE W (" + columns + ")"));
    ASSERT_TRUE(admin.exec("CREATE TABLE R (" + columns + ")"));
    QTemporaryDir dir;
    const auto [file, blob, arr] = WriteBlobFile(dir, "a text BLOB", {7, -8, 9});
    // Each entry is what follows the table name in an INSERT, either VALUES alone or a column list
    // with VALUES. The ids run from 1 to 10 in the order of the list, so entry 6 is id 7.
    const QStringList rows = {
        QStringLiteral("VALUES (1, 1, 1, 1, 1, 1, 1, 'one', 'a', 'ä', '2020-02-29', '10:11:12.3456', "
                       "'2020-01-01 10:11:12.3456', 'true', %1, %2)").arg(blob, arr),
        "VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        "VALUES (3, -32768, -999999999999999999, -0.5, 1.255, 0.1, 0.30000000000000004, 12, -1.50, 'x', "
        "'29.02.2020', '23:59:59', '2020-01-01', 'FALSE', 'an inline text', NULL)",
        "VALUES (4, '7', '123456789012', '12.34565', '-3.005', '1.7976931348623157E308', 1.25E-30, 1.5E3, '''q''', "
        "'ÿ', 'today', '0:0:0', '1.1.2000 1:2:3', NULL, NULL, NULL)",
        "(ID, VC, TB) VALUES (5, 'it''s', 'text')",
        "VALUES (6, 1 + 1, NULL, NULL, NULL, NULL, NULL, _UTF8 'u', NULL, NULL, NULL, NULL, NULL, TRUE, NULL, NULL)",
        QStringLiteral("VALUES (7, 32767, 9223372036854775807, 99999999999999.9999, 0.005, 2.5e-3, -0.1, '', ' ', "
                       "'', NULL, NULL, NULL, NULL, %1, %2)").arg(blob, arr),
        "VALUES (8, NULL, NULL, 0, NULL, -1E-300, 1.0E0, 'ten chars!', 'abcde', NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        "(VC, ID) VALUES ('swapped', 9)",
        "(ID, VC) VALUES (10, 'after')",
    };
    // Each sequence starts by naming the BLOB file, also when it holds a single row, because a
    // reference can be resolved only while the file is open. One row thus makes two statements.
    const auto sequenceOf = [&](const QString& table, qsizetype from, qsizetype count, TIFCompileSequence& sequence) {
        QList<TStatementRow> statements{{skSetBlobFile, file, {}}};
        for (qsizetype i = from; i < from + count; ++i)
            statements.append({sInsertingData, table, "INSERT INTO " + table + " " + rows[i]});
        AddStatements(sequence, statements);
    };
    TIFCompileSequence together(nullptr);
    sequenceOf("W", 0, rows.size(), together);
    EXPECT_TRUE(Run(together, false)) << seen.FocusedError.toStdString();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].toStdString());
        // A sequence for each row means a run for each row, so no statement can be shared between
        // rows. This gives the reference values in R.
        TIFCompileSequence single(nullptr);
        sequenceOf("R", i, 1, single);
        EXPECT_TRUE(Run(single, false)) << seen.FocusedError.toStdString();
    }
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join("\n").toStdString();

    QStringList differing;
    // IS DISTINCT FROM counts two NULLs as equal and a NULL against a value as different. With <>
    // such a comparison would be NULL and the difference would go unnoticed. ARR is missing here,
    // as arrays cannot be compared in SQL; they are read and compared further down.
    for (const char* column : {"SI", "BI", "N", "DC", "DBL", "FL", "VC", "CH", "VW", "DT", "TM", "TS", "BO", "TB"})
        differing.append(QStringLiteral("W.%1 IS DISTINCT FROM R.%1").arg(column));
    // The full join also finds a row that is in one table only. The result names the id, negated
    // if the row is missing from W: -3 means that row 3 reached R but not W.
    EXPECT_EQ(Names("select coalesce(W.ID, -R.ID) from W full join R on W.ID = R.ID where W.ID is null or R.ID is null or " +
                    differing.join(" or ") + " order by 1"),
              QStringList());
    // Needed besides the comparison, which would also find no difference if both tables had lost
    // the same rows.
    EXPECT_EQ(Names("select count(*) from W"), QStringList({QString::number(rows.size())}));
    EXPECT_EQ(Names("select ID || ':' || VC from W where ID in (5, 9) order by ID"),
              QStringList({"5:it's", "9:swapped"}));
    // Reads the arrays over the tested attachment as "id:elements", ordered by id so that both
    // lists can be compared line by line. A NULL array leaves the part after the colon empty.
    const auto arrays = [&](const QString& table) {
        QStringList read;
        db->AcquireConnection();
        db->StartTransaction(true);
        TFIBQuery query;
        query.SetDatabase(db->GetFIBDatabase());
        query.SetTransaction(db->GetInternalTransaction());
        query.SetSQLText("select ID, ARR from " + table + " order by ID");
        query.ExecQuery();
        while (!query.Eof()) {
            QStringList values;
            for (const QVariant& v : query.Fields(1).AsArray().toList())
                values.append(v.toString());
            read.append(query.Fields(0).AsString() + ":" + values.join(","));
            query.Next();
        }
        query.Close();
        query.FreeHandle();
        db->CommitTransaction(false);
        db->ReleaseConnection();
        return read;
    };
    const QStringList copied = arrays("W");
    EXPECT_EQ(copied, arrays("R"));
    EXPECT_EQ(copied.value(0), "1:7,-8,9");
    // Rows are ordered by id, so index 6 is the row with id 7, the second one that refers to the
    // file. Its array shows that a reference still works after rows of other shapes came in
    // between.
    EXPECT_EQ(copied.value(6), "7:7,-8,9");
}

// The place a server's syntax error names (its short SQL message names none): the caret of
// the statement editor stands on it, and the editor that compiles hears of that line.
TEST_F(CompileDialogLive, TheCaretGoesWhereTheServerPointsTheError)
{
    TIFCompileSequence sequence(nullptr);
    // The mistake is the comma in the second line. DEFAULT and a blank take columns 1 to 8, so the
    // comma is at column 9, which is what the server reports.
    AddStatements(sequence, {{35, {}, "CREATE DOMAIN D_PLACE AS INTEGER\nDEFAULT ,1"}});
    int heardLine = -1;
    const test::TScopedOverride hook(TfmCompile::StatementErrorHook(), [&](TfmCompile*, TIFCompileStatement* statement) {
        heardLine = statement->ErrorLine();
    });
    QPoint caret(-1, -1);
    EXPECT_FALSE(Run(sequence, true, [&](TfmCompile* dialog) {
        caret = dialog->frmEdit->smmEdit()->CaretPos();
        dialog->buRollback->click();
    }));
    EXPECT_TRUE(seen.FocusedError.contains("line 2, column 9")) << seen.FocusedError.toStdString();
    EXPECT_EQ(heardLine, 1);
    EXPECT_EQ(caret.y(), 1);
    EXPECT_GT(caret.x(), 0);
}

namespace {

// What a run told its listeners, one line per signal.
struct TRunLog {
    QStringList Lines;
    // Gets an entry for each finished signal, an empty or unused text included, so its index
    // matches the statement's index as long as the signals come in order.
    QStringList ErrorTexts;

    // The functions are connected without a receiver object, so they run at once on the thread
    // that emits the signal. For a run on a worker the lists are filled there and may be read only
    // after that thread has ended.
    void Listen(TIFCompileRun& run)
    {
        QObject::connect(&run, &TIFCompileRun::started, [this] { Lines << "started"; });
        QObject::connect(&run, &TIFCompileRun::statementFinished,
                         [this](int64_t index, TIFCompileRun::TStatementOutcome outcome, const QString& text,
                                int32_t line, int32_t) {
                             // Indexed with the outcome itself, so the names have to stand in the
                             // order of the enumeration's values.
                             static const char* const names[] = {"ok", "failed", "not run"};
                             QString entry = QString::number(index) + " " + names[outcome];
                             if (outcome == TIFCompileRun::soFailed)
                                 entry += " at line " + QString::number(line);
                             Lines << entry;
                             ErrorTexts << text;
                         });
        QObject::connect(&run, &TIFCompileRun::finished, [this](bool success, bool cancelled) {
            Lines << QStringLiteral("finished %1%2").arg(success ? "ok" : "failed", cancelled ? ", cancelled" : "");
        });
    }
};

// Tells whether any top-level window is on the screen. It touches widgets and therefore belongs on
// the GUI thread.
bool VisibleWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            return true;
    return false;
}

// The run alone, on the dialog's scratch database with a table of its own.
class CompileRunLive : public CompileDialogLive {
protected:
    void SetUp() override
    {
        CompileDialogLive::SetUp();
        // A skip or a fatal failure in the base SetUp ends just that function. Without this test
        // the CREATE TABLE below would run without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(admin.exec("CREATE TABLE T_RUN (I INTEGER NOT NULL PRIMARY KEY)"));
    }
    // The sequence is local and gone when this returns, so a caller has to look at the statements
    // through the run's own Sequence(). Neither a start nor a transaction happens here; the test
    // calls Execute.
    std::unique_ptr<TIFCompileRun> NewRun(const QList<TStatementRow>& statements)
    {
        TIFCompileSequence sequence(nullptr);
        AddStatements(sequence, statements);
        auto run = std::make_unique<TIFCompileRun>();
        run->SetDatabase(db.get());
        run->SetConnection(db->GetFIBDatabase());
        run->SetSequence(&sequence);
        return run;
    }
    // The rows of T_RUN as a second attachment sees them.
    QStringList Committed()
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query("select i from t_run order by 1", &rows)) << admin.error().toStdString();
        QStringList values;
        for (const QStringList& row : rows)
            values << row.value(0);
        return values;
    }
};

} // namespace

// A script whose second statement fails, run without any window: one signal per statement
// in order, the server's message and place on the failed one, and the caller's Commit or
// Rollback decides what a second attachment sees. Runs on a thread of their own (a wizard's
// worker) behave the same.
TEST_F(CompileRunLive, SignalsEachStatementAndEndsWithTheCallersChoice)
{
    const QString bad = QStringLiteral("INSERT INTO T_RUN (I)\nVALUES (2,, 3)");
    struct TCase {
        const char* Name;
        TIFCompileRun::TRunMode Mode;
        int Kind;
        QStringList Sqls;
        bool OnWorker;
        bool Commit;
        QStringList Signals;
        QStringList Left;
    };
    const QStringList failing = {"INSERT INTO T_RUN (I) VALUES (1)", bad, "INSERT INTO T_RUN (I) VALUES (3)"};
    const QStringList passing = {"INSERT INTO T_RUN (I) VALUES (1)", "INSERT INTO T_RUN (I) VALUES (3);"};
    // The same three statements are run in different ways. A stop marks the third as not run,
    // while rmTryAll still executes it. Committing after a stop keeps what had succeeded, here the
    // 1, so a failure alone does not undo the earlier work.
    const QList<TCase> cases = {
        {"stop at the failure, rolled back", TIFCompileRun::rmStopAtFailure, 35, failing, false, false,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {}},
        {"stop at the failure, committed anyway", TIFCompileRun::rmStopAtFailure, 35, failing, false, true,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {"1"}},
        {"every statement tried, rolled back", TIFCompileRun::rmTryAll, 35, failing, false, false,
         {"started", "0 ok", "1 failed at line 1", "2 ok", "finished failed"}, {}},
        {"data rows in one worker call", TIFCompileRun::rmStopAtFailure, sInsertingData, failing, false, false,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {}},
        {"on a thread of its own", TIFCompileRun::rmStopAtFailure, 35, failing, true, false,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {}},
        {"all succeed, committed", TIFCompileRun::rmStopAtFailure, 35, passing, false, true,
         {"started", "0 ok", "1 ok", "finished ok"}, {"1", "3"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<TStatementRow> statements;
        for (const QString& sql : c.Sqls)
            statements.append({c.Kind, {}, sql});
        std::unique_ptr<TIFCompileRun> run = NewRun(statements);
        TRunLog log;
        log.Listen(*run);
        bool result = true;
        const auto execute = [&] { result = run->Execute(c.Mode); };
        if (c.OnWorker) {
            // The test thread does nothing but wait, so the run is used by one thread at a time.
            // Signals and result are looked at after the worker has ended.
            std::unique_ptr<QThread> worker(QThread::create(execute));
            worker->start();
            ASSERT_TRUE(worker->wait(60000));
        } else {
            execute();
        }
        EXPECT_EQ(log.Lines, c.Signals);
        const bool fails = c.Sqls.contains(bad);
        EXPECT_EQ(result, !fails);
        if (fails) {
            // The server's message, as the signal, the state and the statement carry it.
            const QString text = log.ErrorTexts.value(1);
            EXPECT_TRUE(text.contains("Token unknown") && text.contains("line 2, column 11") &&
                        text.contains("\r\nSQL Code: -104\r\nIB Error Number: 3355"))
                << text.toStdString();
            // The message reaches a caller in three ways, by signal, by state and by statement,
            // and they have to agree word for word.
            EXPECT_EQ(run->State(1).ErrorText, text);
            EXPECT_EQ(run->Sequence()->GetStatement(1)->ErrorText, text);
            EXPECT_EQ(run->State(1).ErrorLine, 1);
            EXPECT_GE(run->State(1).ErrorColumn, 0);
            EXPECT_TRUE(run->State(1).Run && run->State(1).Failed);
            EXPECT_TRUE(run->Sequence()->GetStatement(0)->ErrorText.isEmpty());
            // What a stop left out is unticked: a later Execute leaves it out too.
            EXPECT_EQ(run->State(2).Ticked, c.Mode == TIFCompileRun::rmTryAll);
            EXPECT_EQ(run->State(2).Run, c.Mode == TIFCompileRun::rmTryAll);
        }
        // Checked before the caller's choice, whatever the outcome: Execute leaves its transaction
        // open and does not commit by itself.
        EXPECT_EQ(Committed(), QStringList()) << "nothing is seen before the end";
        if (c.Commit)
            EXPECT_TRUE(run->Commit());
        else
            run->Rollback();
        EXPECT_EQ(Committed(), c.Left);
        // The committed rows are cleared, because the next case inserts the same key values again.
        ASSERT_TRUE(admin.exec("DELETE FROM T_RUN"));
    }
}

// Cancel during a long EXECUTE BLOCK, from the run's own thread or another one, ends the
// run at once: the block fails with the server's cancel message, the rest is not run, the
// run reports the Cancel, nothing is committed when the run goes, and the attachment
// serves the next run.
TEST_F(CompileRunLive, CancelEndsALongStatementAndCommitsNothing)
{
    // The first insert shows that finished work is not committed by a cancel, and the last one
    // that nothing is started after it.
    const QList<TStatementRow> statements = {
        {35, {}, "INSERT INTO T_RUN (I) VALUES (1)"},
        {160, {}, "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END"},
        {35, {}, "INSERT INTO T_RUN (I) VALUES (3)"}};
    for (const bool fromOtherThread : {false, true}) {
        SCOPED_TRACE(fromOtherThread ? "from another thread" : "from the run's thread");
        std::unique_ptr<TIFCompileRun> run = NewRun(statements);
        TRunLog log;
        log.Listen(*run);
        QElapsedTimer sinceCancel;
        // Atomic because the cancel function that sets it is shared by both passes and may run on
        // another thread.
        std::atomic<bool> windowSeen{false};
        std::thread canceller;
        const auto cancel = [&] {
            // No waiting frame stands over the run (that thread may look at windows).
            if (!fromOtherThread && VisibleWindow())
                windowSeen = true;
            sinceCancel.start();
            run->Cancel();
        };
        // Index 1 is the long block. The 400 ms give it time to start on the server. In the pass
        // without a second thread a timer does the cancelling, which works only if Execute handles
        // events while the statement runs.
        QObject::connect(run.get(), &TIFCompileRun::statementStarted, [&](int64_t index) {
            if (index != 1)
                return;
            if (fromOtherThread)
                canceller = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    cancel();
                });
            else
                QTimer::singleShot(400, cancel);
        });
        // rmTryAll would go on after an ordinary failure. The third statement is still expected as
        // not run, so a cancel outweighs the mode.
        const bool result = run->Execute(TIFCompileRun::rmTryAll);
        // The join comes before sinceCancel is read, as the other thread starts that clock. It
        // also has to happen before the thread object is destroyed, which would end the program
        // otherwise.
        if (canceller.joinable())
            canceller.join();
        const qint64 took = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        EXPECT_FALSE(result);
        ASSERT_GE(took, 0) << "the cancel never came";
        // The loop runs for minutes; a cancel that reached the server ends it at once.
        EXPECT_LT(took, 20000);
        std::printf("cancel took %lld ms\n", static_cast<long long>(took));
        EXPECT_FALSE(windowSeen);
        EXPECT_TRUE(run->WasCancelled());
        // The cancel message names no place in the text, hence line -1. The last signal carries
        // both facts, the failure and the cancel.
        EXPECT_EQ(log.Lines, QStringList({"started", "0 ok", "1 failed at line -1", "2 not run",
                                          "finished failed, cancelled"}));
        EXPECT_TRUE(log.ErrorTexts.value(1).contains("cancel", Qt::CaseInsensitive))
            << log.ErrorTexts.value(1).toStdString();
        EXPECT_FALSE(run->State(2).Ticked);
        // The run is destroyed with neither Commit nor Rollback called. The row inserted before
        // the cancel must not appear afterwards.
        run.reset();
        EXPECT_EQ(Committed(), QStringList());

        // The next run uses the same attachment and has to be able to commit, so the cancel may
        // leave no open statement or transaction in its way.
        std::unique_ptr<TIFCompileRun> next = NewRun({{35, {}, "INSERT INTO T_RUN (I) VALUES (7)"}});
        EXPECT_TRUE(next->Execute(TIFCompileRun::rmStopAtFailure)) << next->State(0).ErrorText.toStdString();
        EXPECT_TRUE(next->Commit());
        EXPECT_EQ(Committed(), QStringList({"7"}));
        ASSERT_TRUE(admin.exec("DELETE FROM T_RUN"));
    }
}
