/*
 * These tests drive the SQL editor window through its actions, with a stub grid that records
 * statements instead of running them. The editor splits its text into statements and hands each to
 * the grid, which prepares it and then either opens rows or executes; a marked text fails at the
 * prepare step. Results are read back from the grid's record, the message pane, the log file and
 * the error mark. The fixture installs the grid factory before it creates the editor, and removes
 * the editor before the database it uses. The later tests compare scripts parsed apart from the
 * window with scripts parsed in place, and end such a parse early.
 */
#include "sqleditor/BaseSQLEditorF.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/fib/FibErrors.h"
#include "settings/EnvOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/window/ParserThread.h"
#include "sqleditor/window/ResultsGrid.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/core/Actions.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using namespace harlock;

namespace {

// Runs statements on nothing: records them, fails on a marked text.
class TStubGrid : public QWidget, public IResultsGrid {
public:
    using QWidget::QWidget;
    bool IsBusy() const override { return false; }
    void CloseData() override { Data = false; }
    void SetStatement(const QString& sql, const QString&) override { Sql = sql; }
    bool PrepareStatement() override
    {
        // The empty check matters because every string contains the empty string; without it each
        // statement would fail. Failing at this step means the statement never reaches Ran.
        if (!FailOn.isEmpty() && Sql.contains(FailOn))
            throw EFIBInterBaseError(FailMessage, -104, 335544569);
        return true;
    }
    // Differs from ExecuteStatement only in setting Data, so HasData() tells a row set from a
    // plain statement. Both open a transaction that lasts until Commit or Rollback.
    void OpenRows() override
    {
        Ran << Sql;
        Data = true;
        InTx = true;
    }
    void ExecuteStatement() override
    {
        Ran << Sql;
        InTx = true;
    }
    bool HasData() const override { return Data; }
    int RecordCount() override { return Rows; }
    int FetchedCount() override { return Rows; }
    // The zero turns up in the log as "0 rows affected".
    int RowsAffected() override { return 0; }
    int64_t ElapsedMs() const override { return Elapsed; }
    QString ElapsedText() const override { return QStringLiteral("%1 ms").arg(Elapsed); }
    bool IsDataActive() const override { return true; }
    bool InTransaction() override { return InTx; }
    bool PostEdits(bool) override { return true; }
    void CancelEdits() override {}
    void Commit() override
    {
        // Counted apart from the flag, since InTx alone would not tell a commit from a rollback or
        // one call from two.
        ++Commits;
        InTx = false;
    }
    void Rollback() override
    {
        ++Rollbacks;
        InTx = false;
    }
    void CloseAllData() override { Data = false; }
    void RefreshData() override {}

    QString Sql;
    QStringList Ran;
    QString FailOn;
    // Line and column count from the start of the statement, not of the script. Column 8 is where
    // "fro" begins in "delete fro t".
    QString FailMessage = QStringLiteral("Dynamic SQL Error\nToken unknown - line 1, column 8");
    int64_t Elapsed = 0;
    // The fixed row count behind the "3 rows fetched" message, whatever the statement is.
    int Rows = 3;
    bool Data = false;
    bool InTx = false;
    int Commits = 0;
    int Rollbacks = 0;
};

class SQLEditorRunTest : public harlock::test::ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        // The factory is static and its lambda captures this fixture, so it has to be set before
        // the editor is created and cleared again in TearDown.
        TfmBaseSQLEditor::ResultsFrameCreator() = [this](TfmBaseSQLEditor*, QWidget* parent,
                                                         TMetaDatabase*) {
            Grid = new TStubGrid(parent);
            return Grid;
        };
        Db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Db->SetAlias("runs");
        LogFile = FDir.filePath(QStringLiteral("logs/sql.log"));
        Db->SQLLog = true;
        Db->SQLLogFile = QFile::encodeName(LogFile);
        Editor = CreateForm<TfmBaseSQLEditor>();
        Editor->SetSkipConnectCheck(true);
        // Questions and errors are answered by these handlers, as a modal dialog would halt the
        // test. Errors collect in Shown.
        Editor->OnAsk = [](const QString&, int) { return mrYes; };
        Editor->OnShowError = [this](const QString& message) { Shown << message; };
        Editor->resize(800, 600);
        Editor->SetDatabase(Db.get());
        Editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The editor goes first because it holds a plain pointer to Db. A test that has already
        // deleted the editor sets the pointer to null, which makes this delete do nothing.
        delete Editor;
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        Db.reset();
        ServersTest::TearDown();
    }
    // Replaces the whole text before it triggers the action. For short scripts callers read the
    // results right after it returns.
    void Run(const QString& text)
    {
        Editor->frmEdit->SetText(text);
        Editor->aRunQuery->trigger();
    }
    QByteArray LogBytes() const
    {
        QFile file(LogFile);
        // A missing file and an empty one look the same here; a test that needs the difference
        // asks QFile::exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The log as text with every header's date and time written "T".
    QString LogText() const
    {
        const QByteArray bytes = LogBytes();
        // The byte order mark decides the encoding. It is skipped and the rest is counted in
        // two-byte units: 10 bytes give (10 - 2) / 2 = 4 units. Anything without the mark is read
        // as UTF-8.
        QString text = bytes.startsWith("\xFF\xFE")
                           ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2)
                           : QString::fromUtf8(bytes);
        // The dot does not match a line break, so a match cannot run from one header into a later
        // one.
        static const QRegularExpression stamp(QStringLiteral("/\\*------ .*? --------\\*/"));
        return text.replace(stamp, QStringLiteral("/*------ T --------*/"));
    }

    std::unique_ptr<TIFDatabase> Db;
    TfmBaseSQLEditor* Editor = nullptr;
    // The stub is created with a parent widget, so Qt deletes it with that parent and the fixture
    // must not.
    TStubGrid* Grid = nullptr;
    QString LogFile;
    QStringList Shown;
};

} // namespace

TEST_F(SQLEditorRunTest, StatementsRunInTurnAndAnErrorStopsAtItsPosition)
{
    ASSERT_NE(Grid, nullptr);
    // With the pause after each row set turned off, one trigger runs the script to its end or to
    // its first error.
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    struct Case {
        const char* text;
        const char* failOn;
        QStringList ran;
        bool failed;
        int errorLine; // editor line marked, -1 for none
    };
    // SET TERM only changes the terminator for the editor, so the first script hands nothing to
    // the grid and still counts as a success.
    const Case cases[] = {
        {"set term ^ ;\nset term ; ^", nullptr, {}, false, -1},
        {"insert into t values (1);\nupdate t set a = 2;", nullptr,
         {"insert into t values (1)", "update t set a = 2"}, false, -1},
        // The second fails: the first ran, the third never; the line is the statement's.
        {"insert into t values (1);\n\ndelete fro t;\nupdate t set a = 2;", "fro",
         {"insert into t values (1)"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same editor and grid serve all the cases, so the record and the failure mark start
        // anew for each.
        Grid->Ran.clear();
        Grid->FailOn = c.failOn ? QString::fromLatin1(c.failOn) : QString();
        Run(QString::fromLatin1(c.text));
        EXPECT_EQ(Grid->Ran, c.ran);
        EXPECT_EQ(Editor->RunFailed(), c.failed);
        EXPECT_EQ(Editor->WarningIconShown(), c.failed);
        TSQLUniMemo* memo = Editor->frmEdit->smmEdit();
        if (c.errorLine >= 0) {
            EXPECT_EQ(memo->ErrorLine(), c.errorLine);
            // The column inside the statement: "delete fro" -> column 8, zero-based 7.
            EXPECT_EQ(memo->CaretPos(), QPoint(7, c.errorLine));
            EXPECT_TRUE(Editor->mmMessage->toPlainText().contains("Token unknown"));
        }
    }
    // Only SET TERM: nothing reached the log file.
    Grid->FailOn.clear();
    // The cases above have written to the log, so the file must go before its absence can mean
    // anything.
    QFile::remove(LogFile);
    Run(QStringLiteral("set term ^ ;\nset term ; ^"));
    EXPECT_FALSE(QFile::exists(LogFile));
}

TEST_F(SQLEditorRunTest, TheLogKeepsOnlyWhatSucceededWhileErrorsAreNotLogged)
{
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    Settings()->GetTools()->GetSQLEditor()->DontLogQueriesWithError = true;
    // Makes the log UTF-16, which the byte order mark checked below confirms.
    Db->SQLLogIsUnicode = true;
    Run(QStringLiteral("create user bob password 'secret';"));
    const QByteArray bytes = LogBytes();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(LogFile).constData(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QString ok = QStringLiteral("\r\n/*------ T --------*/\r\ncreate user bob password '*****'\r\n"
                                      "/* Result : \"Query OK, 0 rows affected (");
    // Only the beginning is compared, because the text goes on with the elapsed time.
    EXPECT_TRUE(LogText().startsWith(ok)) << LogText().toStdString();
    EXPECT_FALSE(LogText().contains("secret"));
    // The password must be masked in the window's own log pane as well as in the file.
    EXPECT_FALSE(Editor->frmLog->GetText().contains("secret"));

    // A failing statement leaves only its error comment.
    QFile::remove(LogFile);
    Grid->FailOn = QStringLiteral("fro");
    Grid->FailMessage = QStringLiteral("Token unknown");
    Run(QStringLiteral("delete fro t;"));
    EXPECT_EQ(LogText(), QStringLiteral("\r\n/* Error: \"Token unknown\" */\r\n\r\n"));

    // With errors logged the text is written before it runs, then the error.
    Settings()->GetTools()->GetSQLEditor()->DontLogQueriesWithError = false;
    // The encoding changes with the next line, and LogText() judges a file by its first bytes, so
    // the UTF-16 file must not be continued.
    QFile::remove(LogFile);
    Db->SQLLogIsUnicode = false;
    Run(QStringLiteral("delete fro t;"));
    EXPECT_EQ(LogText(), QStringLiteral("\r\n/*------ T --------*/\r\ndelete fro t\r\n\r\n"
                                        "/* Error: \"Token unknown\" */\r\n\r\n"))
        << LogText().toStdString();
}

TEST_F(SQLEditorRunTest, ErrorsShowTheTimeFromThreeHundredMilliseconds)
{
    Grid->FailOn = QStringLiteral("boom");
    Grid->FailMessage = QStringLiteral("failed");
    // The two values stand on either side of the limit: 299 shows no time, 300 shows "(300 ms)".
    for (const auto& [elapsed, shown] : {std::pair{299, false}, std::pair{300, true}}) {
        Grid->Elapsed = elapsed;
        Run(QStringLiteral("execute procedure boom;"));
        EXPECT_EQ(Editor->mmMessage->toPlainText().contains(QStringLiteral("(%1 ms)").arg(elapsed)), shown)
            << elapsed;
    }
}

TEST_F(SQLEditorRunTest, ShowEachResultPausesAfterEveryRowSet)
{
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = true;
    // The text is set once and the action triggered three times, so each trigger goes on from
    // where the last one paused.
    Editor->frmEdit->SetText(QStringLiteral("select 1 from a;\nselect 2 from b;\nselect 3 from c;"));
    const QStringList all = {"select 1 from a", "select 2 from b", "select 3 from c"};
    for (int i = 0; i < 3; ++i) {
        Editor->aRunQuery->trigger();
        // Grows by one statement per trigger: at i = 1 the grid has run the first two.
        EXPECT_EQ(Grid->Ran, all.mid(0, i + 1));
        // Paused at the statement just shown, until the last one.
        EXPECT_EQ(Editor->ExecPointLine(), i < 2 ? i : -1) << i;
        EXPECT_EQ(Editor->aRunQuery->Hint(), i < 2 ? "Continue Batch Execution" : "Execute");
    }
    // The 3 is the stub's row count, not the number of statements.
    EXPECT_TRUE(Editor->mmMessage->toPlainText().contains("3 rows fetched"));
}

TEST_F(SQLEditorRunTest, CommitAndRollbackAskAsConfigured)
{
    auto* confirmations = Settings()->GetConfirmations();
    int asked = 0;
    bool tick = false;
    int answer = mrOk;
    // Captures by reference, so the test changes the reply by assigning to answer and tick between
    // the triggers.
    Editor->OnConfirmWithCheck = [&](const QString&, const QString&, bool& checked) {
        ++asked;
        checked = tick;
        return answer;
    };
    Run(QStringLiteral("insert into t values (1);"));
    // Without an open transaction the commit checks below would have nothing to act on.
    ASSERT_TRUE(Editor->GridInTransaction());
    // Cancel keeps the transaction and the log as they were.
    answer = mrCancel;
    const QByteArray before = LogBytes();
    Editor->aCommit->trigger();
    EXPECT_EQ(Grid->Commits, 0);
    EXPECT_EQ(LogBytes(), before);
    // A ticked box commits and asks no more.
    answer = mrOk;
    tick = true;
    Editor->aCommit->trigger();
    EXPECT_EQ(Grid->Commits, 1);
    // The ticked box is stored as a cleared flag in the settings, and that flag is what keeps the
    // next commit from asking.
    EXPECT_FALSE(confirmations->TranConfirmations.testFlag(TBaseConfirmations::etcTranCommit));
    EXPECT_TRUE(LogText().endsWith("--------*/\r\n\r\nCOMMIT WORK;\r\n"));
    Run(QStringLiteral("insert into t values (2);"));
    // Set back to zero so that the next check sees only questions asked by the second commit.
    asked = 0;
    Editor->aCommit->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Grid->Commits, 2);
    // Rollback keeps its own confirmation.
    Run(QStringLiteral("insert into t values (3);"));
    tick = false;
    Editor->aRollback->trigger();
    // Ticking the box for commit must not silence rollback, which has to ask once here.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Grid->Rollbacks, 1);
    EXPECT_TRUE(LogText().endsWith("ROLLBACK WORK;\r\n"));
}

TEST_F(SQLEditorRunTest, ClosingWithAnOpenTransactionAsksUnlessTheDefaultHolds)
{
    Settings()->GetTools()->DisableTransactConfirm = false;
    // Answer 2 refuses: the window may not close and the transaction stays open. Answer 1 rolls
    // back and lets it close.
    int answer = 2;
    Editor->OnAskTransaction = [&](const QString& message) {
        EXPECT_TRUE(message.endsWith(": Commit transaction?"));
        return answer;
    };
    Run(QStringLiteral("insert into t values (1);"));
    EXPECT_FALSE(Editor->AskEndTransaction());
    EXPECT_TRUE(Grid->InTx);
    answer = 1;
    EXPECT_TRUE(Editor->AskEndTransaction());
    EXPECT_EQ(Grid->Rollbacks, 1);
    Settings()->GetTools()->DisableTransactConfirm = true;
    Settings()->GetTools()->TransactDefaultAction = TBaseToolOptions::tcCommit;
    Run(QStringLiteral("insert into t values (2);"));
    EXPECT_TRUE(Editor->AskEndTransaction());
    // The handler would still answer 1, a rollback, so the higher commit count shows that the
    // configured default decided.
    EXPECT_EQ(Grid->Commits, 1);
}

TEST_F(SQLEditorRunTest, RunUnderCursorWaitsForTheParseAfterAChange)
{
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    TBackgroundParser* parser = Editor->BackgroundParser();
    // Setting the text counts as a change, so the action is disabled before any key is pressed.
    Editor->frmEdit->SetText(QStringLiteral("insert into a values (1);\n\ninsert into b values (2);"));
    EXPECT_FALSE(Editor->aRunUnderCursor->isEnabled());
    // Typing (no event served between the keys, so the timer cannot fire however slow the
    // machine) keeps the parse waiting; when the timer fires after the last change it parses.
    TSQLUniMemo* memo = Editor->frmEdit->smmEdit();
    for (int i = 0; i < 4; ++i) {
        // The point is column, then line: column 0 of the empty line between the two statements.
        // Blanks typed there leave both statements as they are.
        memo->SetCaretPos(QPoint(0, 1));
        QTest::keyClick(memo, Qt::Key_Space);
        EXPECT_TRUE(parser->Timer()->isActive());
        EXPECT_EQ(parser->Thread(), nullptr);
        EXPECT_FALSE(Editor->aRunUnderCursor->isEnabled());
    }
    ASSERT_EVENTUALLY(parser->Thread() != nullptr, 60000);
    EXPECT_TRUE(Editor->aRunUnderCursor->isEnabled());
    // A thread that exists may still be parsing, and lookups find nothing until it is done, so
    // this is a second wait.
    ASSERT_EVENTUALLY(parser->FindStatementAt(0) != nullptr, 60000);
    // The caret in the gap runs the next statement.
    memo->SetCaretPos(QPoint(0, 1));
    Editor->aRunUnderCursor->trigger();
    // Exactly one statement may run, and neither the one before the gap nor both.
    EXPECT_EQ(Grid->Ran, QStringList({"insert into b values (2)"}));
    // A change disables it again until the next parse.
    QTest::keyClick(memo, Qt::Key_Space);
    EXPECT_FALSE(Editor->aRunUnderCursor->isEnabled());
}

namespace {

// What a run left: the statements the grid ran, the message pane, the log file and the
// error mark, with times written "(t)" and the execution point after each run.
struct TRunOutcome {
    QStringList Ran;
    QString Messages;
    QString Log;
    bool Failed = false;
    // Stays -1 when no mark is visible.
    int ErrorLine = -1;
    QPoint Caret;
    // One entry per run, so a script that pauses several times can be compared pause by pause.
    QList<int> ExecPoints;
};

QString WithoutTimes(QString text)
{
    // Matches any parenthesis that opens with a digit, so "(12 ms)" becomes "(t)", and so does the
    // "(12)" of an insert. The numbers of the inserts are therefore compared through Ran, which is
    // left as it is.
    static const QRegularExpression time(QStringLiteral("\\(\\d[^)]*\\)"));
    return text.replace(time, QStringLiteral("(t)"));
}

// One statement per line, numbered from 0, so a statement's number is also its line in the text.
QString Inserts(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("insert into t values (%1);\n").arg(i);
    return text;
}

} // namespace

TEST_F(SQLEditorRunTest, AScriptParsedApartRunsAsOneParsedInPlace)
{
    // Mixes what a splitter has to handle: many plain statements, a changed terminator around a
    // block, a comment and an empty statement, then a plain statement again.
    const QString body = Inserts(300) + QStringLiteral(
                             "set term ^ ;\nexecute block as begin end^\nset term ; ^\n"
                             "-- a note\n;\nupdate t set a = 2;\n");
    const QString head = QStringLiteral("select 1 from a;\n");
    struct Case {
        const char* name;
        QString text;
        const char* failOn;
        qsizetype selectFrom; // -1: the whole text runs
        bool eachResult;
        // The last case has three selects, each of which ends a run, hence 3. The inserts and the
        // block go through in the second run without a pause.
        int runs;
    };
    const Case cases[] = {
        {"whole", body, nullptr, -1, false, 1},
        {"error", body + QStringLiteral("delete fro t;\nupdate t set a = 3;"), "fro", -1, false, 1},
        // The error's line counts from the selection's first line.
        {"selection", head + body + QStringLiteral("delete fro t;"), "fro", head.size(), false, 1},
        // Each row set pauses the run; the next run goes on after it.
        {"each result", head + body + head + QStringLiteral("select 2 from b;"), nullptr, -1, true, 3},
    };
    // Runs one case from a clean state and collects everything it leaves. An apartFrom of 0 has
    // the script parsed apart; the largest value keeps the parse in place.
    auto outcome = [&](const Case& c, qsizetype apartFrom) {
        Settings()->GetTools()->GetSQLEditor()->ShowEachResult = c.eachResult;
        Editor->ParseApartFrom = apartFrom;
        // A pause left by the previous outcome would otherwise make this run start in the middle
        // of the script.
        Editor->aResetExecPoint->trigger();
        Grid->Ran.clear();
        Grid->FailOn = c.failOn ? QString::fromLatin1(c.failOn) : QString();
        QFile::remove(LogFile);
        Editor->frmEdit->SetText(c.text);
        TSQLUniMemo* memo = Editor->frmEdit->smmEdit();
        TRunOutcome out;
        for (int run = 0; run < c.runs; ++run) {
            // The selection is made again before every run, as the run takes its text from it.
            if (c.selectFrom >= 0)
                memo->SelectRange(c.selectFrom, c.text.size());
            const qsizetype ranBefore = Grid->Ran.size();
            Editor->RunQuery(c.selectFrom >= 0);
            if (apartFrom == 0) {
                // Nothing ran in place: the run waits for its parse.
                EXPECT_TRUE(Editor->RunParsing());
                EXPECT_EQ(Grid->Ran.size(), ranBefore);
            }
            // In place the run is already over here. Parsed apart, it needs the event loop to
            // learn that its parse has ended.
            EXPECT_EVENTUALLY(!Editor->Executing(), 10000);
            out.ExecPoints << Editor->ExecPointLine();
        }
        out.Ran = Grid->Ran;
        out.Messages = WithoutTimes(Editor->mmMessage->toPlainText());
        out.Log = WithoutTimes(LogText());
        out.Failed = Editor->RunFailed();
        // The line number counts only while the mark is visible, so a hidden mark's line cannot
        // make two outcomes differ.
        out.ErrorLine = memo->ErrorLineVisible() ? memo->ErrorLine() : -1;
        out.Caret = memo->CaretPos();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRunOutcome inPlace = outcome(c, std::numeric_limits<qsizetype>::max());
        const TRunOutcome apart = outcome(c, 0);
        // Two empty outcomes would agree on everything below, so this makes sure that statements
        // really ran.
        EXPECT_GT(inPlace.Ran.size(), 2);
        EXPECT_EQ(apart.Ran, inPlace.Ran);
        EXPECT_EQ(apart.Messages, inPlace.Messages);
        EXPECT_EQ(apart.Log, inPlace.Log);
        EXPECT_EQ(apart.Failed, inPlace.Failed);
        // Ties the result to the case itself; the comparison above would also hold if both ways
        // were wrong alike.
        EXPECT_EQ(apart.Failed, c.failOn != nullptr);
        EXPECT_EQ(apart.ErrorLine, inPlace.ErrorLine);
        EXPECT_EQ(apart.Caret, inPlace.Caret);
        EXPECT_EQ(apart.ExecPoints, inPlace.ExecPoints);
    }
}

TEST_F(SQLEditorRunTest, CancelOrCloseWhileTheScriptIsParsedEndsTheRunAtOnce)
{
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    // An open transaction: Commit and Rollback wait while the run waits.
    Run(QStringLiteral("insert into t values (0);"));
    ASSERT_TRUE(Editor->aCommit->isEnabled());
    // Drops the insert that opened the transaction, so an empty record later proves that nothing
    // of the script ran.
    Grid->Ran.clear();
    Editor->ParseApartFrom = 0;
    const QString script = Inserts(20000);
    Editor->frmEdit->SetText(script);
    Editor->aRunQuery->trigger();
    ASSERT_TRUE(Editor->RunParsing());
    // Waiting for the parse already counts as executing. A new run, the end of the transaction and
    // a change of database are all barred until it is over.
    EXPECT_TRUE(Editor->Executing());
    EXPECT_FALSE(Editor->aRunQuery->isEnabled());
    EXPECT_FALSE(Editor->aCommit->isEnabled());
    EXPECT_FALSE(Editor->aRollback->isEnabled());
    EXPECT_FALSE(Editor->CanChangeDatabase());

    // Returns true only when there was a parse to end; the second call below finds none and
    // returns false. No events are served before the checks that follow, so the state must be
    // restored within the call.
    ASSERT_TRUE(Editor->CancelRunParse());
    EXPECT_FALSE(Editor->RunParsing());
    EXPECT_FALSE(Editor->Executing());
    EXPECT_TRUE(Editor->RunFailed());
    EXPECT_TRUE(Editor->WarningIconShown());
    EXPECT_TRUE(Editor->mmMessage->toPlainText().contains("Query execution was canceled by user request."));
    EXPECT_TRUE(Editor->aRunQuery->isEnabled());
    // The transaction from the first insert is still open, so Commit comes back with the end of
    // the run.
    EXPECT_TRUE(Editor->aCommit->isEnabled());
    EXPECT_FALSE(Editor->CancelRunParse());
    // The stopped parse's end, already posted, starts nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Grid->Ran.isEmpty());

    // The next run goes through.
    Editor->frmEdit->SetText(Inserts(3));
    Editor->aRunQuery->trigger();
    ASSERT_EVENTUALLY(!Editor->Executing(), 5000);
    EXPECT_EQ(Grid->Ran, QStringList({"insert into t values (0)", "insert into t values (1)",
                                      "insert into t values (2)"}));
    // The next successful run must clear the failure that the cancel left.
    EXPECT_FALSE(Editor->RunFailed());

    // Closed while it parses: the window goes at once and its parse's end reaches nothing.
    Editor->frmEdit->SetText(script);
    Editor->aRunQuery->trigger();
    ASSERT_TRUE(Editor->RunParsing());
    delete Editor;
    // Keeps TearDown from deleting the editor twice. The grid pointer is cleared as well, since
    // the stub went with its parent.
    Editor = nullptr;
    Grid = nullptr;
    // Delivers whatever the parse posted before the window went; none of it may touch the deleted
    // editor.
    QCoreApplication::processEvents();
}
