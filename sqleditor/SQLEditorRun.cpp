// The SQL editor window's runs: statements one by one, the message pane, the SQL log,
// the execution point of a paused batch, the plan tabs and the grid's transaction.

#include "sqleditor/BaseSQLEditorF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/Clock.h"
#include "platform/PasswordMask.h"
#include "platform/Quit.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibErrors.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "settings/SQLToolOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/SQLLogFile.h"
#include "sqleditor/TransactionConfirm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/window/ParserThread.h"
#include "sqleditor/window/RunParseThread.h"
#include "sqleditor/window/ResultsGrid.h"
#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/IBParser.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/Controls.h"
#include "widgets/core/Splitter.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace harlock {

namespace {

// Texts are composed with CRLF. AddMessage and WriteLog turn it into a plain line feed for the
// panes, while the log file keeps it.
const QString kCRLF = QStringLiteral("\r\n");

// "Query OK, 1 row affected (time)", "Query OK, n rows affected (time)".
QString RowsAffectedText(int64_t rows, const QString& time)
{
    // The count goes in first and the time replaces %s afterwards, so both translated forms must
    // keep the two placeholders.
    return CountedText(rows, Loc("sQueryOKOneRow", "Query OK, %d row affected (%s)"),
                       Loc("sQueryOK", "Query OK, %d rows affected (%s)"))
        .replace(QStringLiteral("%s"), time);
}

// Missing options count as "do not log", so a failing statement's text then stays out of the log.
bool DontLogErrors()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    return !options || options->DontLogQueriesWithError;
}

// Missing options count as off here, and a script runs through without pausing at its results.
bool ShowEachResult()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    return options && options->ShowEachResult;
}

// Cuts white space at the end only; the indentation of the first line survives.
QString TrimRight(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
    return text;
}

QString Now()
{
    return QLocale().toString(CurrentDateTime(), QLocale::ShortFormat);
}

// A line with date and time in the form of an SQL comment, so a log can be run again as a script.
QString StatementHeader()
{
    return kCRLF + QStringLiteral("/*------ ") + Now() + QStringLiteral(" --------*/") + kCRLF;
}


} // namespace

// Casting a null frame gives null, so one test of the result covers both "no frame yet" and "a
// frame that is not a results grid".
IResultsGrid* TfmBaseSQLEditor::ResultsGrid() const
{
    return dynamic_cast<IResultsGrid*>(FResultsFrame);
}

// Hands out a new parser each time. The run, the parse thread and Explain each own one, so none
// changes the statements another is working through.
std::unique_ptr<TBaseParser> TfmBaseSQLEditor::CreateParser() const
{
    auto parser = std::make_unique<TIBParser>();
    parser->ClientDirectives = true;
    return parser;
}

// Separates errors that are reported to the user from those that are passed on. The catch blocks
// below rethrow whatever this refuses, so a programming error does not end up as a message about a
// statement.
bool TfmBaseSQLEditor::IsDatabaseError(const std::exception& error) const
{
    // The data-access layer's own refusals (an update it cannot write) count as well.
    return dynamic_cast<const EFIBError*>(&error) != nullptr ||
           dynamic_cast<const EDatabaseError*>(&error) != nullptr;
}

// Creates the run and transaction actions, the parsers and the editor's change handlers. The
// handlers call UpdateEditorActions, which dereferences all these actions as well as aRunQuery and
// aRunSelected, so those two must exist before a text change can arrive.
void TfmBaseSQLEditor::BuildRunControls()
{
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      std::function<void()> run) {
        return AddWindowAction(name, caption, keys, std::move(run));
    };
    aRunUnderCursor = add("aRunUnderCursor", "Execute under Cursor",
                          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9), [this] { RunUnderCursor(); });
    aExplainQuery = add("aExplainQuery", "Explain Query", {},
                        [this] { ExplainCurrentQuery(); });
    // Forgets where a paused batch stopped, so the next run begins at the first statement again.
    aResetExecPoint = add("aResetExecPoint", "Reset Execution Point",
                          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F2), [this] {
        FExecPointLine = -1;
        if (frmEdit->smmEdit())
            frmEdit->smmEdit()->ShowDebugLine(-1, -1);
        SetBatchMode(false);
    });
    aCommit = add("aCommit", "Commit Transaction", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C),
                  [this] { CommitTransaction(); });
    aRollback = add("aRollback", "Rollback Transaction", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
                    [this] { RollbackTransaction(); });
    aClearLogs = add("aClearLogs", "Clear Logs", {}, [this] { ClearLogs(); });

    FParser = CreateParser();
    FBackgroundParser = new TBackgroundParser(this);
    FBackgroundParser->GetText = [this] { return frmEdit->GetText(); };
    // Asks for FParser at each call, because RunParseFinished replaces the object; a stored
    // pointer would dangle after the first long parse.
    FBackgroundParser->GetDatabase = [this] { return FParser ? FParser->Database() : nullptr; };
    FBackgroundParser->OnParseStarted = [this] { UpdateEditorActions(); };
    // The background parser hears of an edit twice, before and after the change. The first call
    // also updates the actions, as Execute under Cursor depends on what the parser knows.
    frmEdit->OnChanging = [this](TBaseEditFrame*) {
        FBackgroundParser->TextChanging();
        UpdateEditorActions();
    };
    frmEdit->OnChange = [this](TBaseEditFrame*) { EditTextChanged(); };
    // New text brings the message page to the front. Clearing the pane fires the same signal,
    // hence the test for an empty document.
    connect(mmMessage, &QPlainTextEdit::textChanged, this, [this] {
        if (!mmMessage->document()->isEmpty())
            ShowMessageTab();
    });
}

// An edit removes the error mark, since the marked place may no longer be where the server found
// the error.
void TfmBaseSQLEditor::EditTextChanged()
{
    if (TSQLUniMemo* memo = frmEdit->smmEdit(); memo && memo->ErrorLineVisible())
        memo->ClearErrorLine();
    FBackgroundParser->TextChanged();
    UpdateEditorActions();
}

// Sets the run and transaction commands from the current state. It has to be called after whatever
// starts or ends a run, as nothing here watches FExecuting or the grid.
void TfmBaseSQLEditor::UpdateEditorActions()
{
    IResultsGrid* grid = ResultsGrid();
    const bool gridIdle = grid && !grid->IsBusy();
    const bool canRun = bool(OnRunQuery) || (GetDatabase() && gridIdle && !FExecuting);
    // An installed OnRunQuery enables running by itself; otherwise a database, an idle grid and no
    // run in progress are needed. FExecuting also covers a parse in the thread, when the grid
    // still looks idle.
    aRunQuery->setEnabled(canRun);
    aRunSelected->setEnabled(canRun);
    aRunUnderCursor->setEnabled(canRun && FBackgroundParser->CanRunUnderCursor());
    aExplainQuery->setEnabled(canRun);
    // The transaction can be ended only while neither the grid nor a parse is at work, so a commit
    // cannot fall between the parse of a script and its first statement.
    const bool inTransaction = gridIdle && !RunParsing() && CanControlTransaction() && GridInTransaction();
    aCommit->setEnabled(inTransaction);
    aRollback->setEnabled(inTransaction);
}

// ---------------------------------------------------------------- runs

void TfmBaseSQLEditor::RunQuery(bool selectedOnly)
{
    IResultsGrid* grid = ResultsGrid();
    // The grid alone is not enough to ask: during a parse in the thread it is idle although the
    // run has begun.
    if (!grid || grid->IsBusy() || FExecuting)
        return;
    BeforeRun();
    FRunFailed = false;
    // May return while the text is still being parsed in the thread. The update that follows then
    // finds FExecuting set and disables the commands until RunParseFinished.
    ExecuteQuery(selectedOnly);
    UpdateEditorActions();
}

// Gives the selection when there is one and the option allows it, otherwise the whole text. The
// caller learns which through the flag, as statement lines in a selection count from the
// selection's first line.
QString TfmBaseSQLEditor::GetQueryText(bool* selection) const
{
    TSQLUniMemo* memo = frmEdit->smmEdit();
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    const bool selected = memo && memo->SelLength() > 0 && (!options || options->ExecuteSelText);
    if (selection)
        *selection = selected;
    return selected ? memo->SelText() : frmEdit->GetText();
}

// Runs one statement by selecting it and starting a run of the selection. Positions, execution
// point and error marks then take the same path as for a selection made by hand.
void TfmBaseSQLEditor::RunUnderCursor()
{
    IResultsGrid* grid = ResultsGrid();
    if (!grid || grid->IsBusy() || !FBackgroundParser->CanRunUnderCursor())
        return;
    TSQLUniMemo* memo = frmEdit->smmEdit();
    TBaseStatement* statement = memo ? FBackgroundParser->FindStatementAt(memo->CaretOffset()) : nullptr;
    if (!statement) {
        const QString text = Loc("sCantFindCurrentStatement", "Can't find a statement under cursor.");
        if (OnInform)
            OnInform(text, {});
        else
            ShowMessageText(text);
        return;
    }
    // Statement positions count from 1 and the memo's offsets from 0. A statement at characters 11
    // to 20 is passed as 10 and 20, where 20 is the offset just behind its last character.
    memo->SelectRange(statement->StartPosition - 1, statement->EndPosition);
    RunQuery(true);
}

// Keeps two sets of positions: FStatement* within the parsed text and FError* within the whole
// editor. They are equal unless a selection runs. An index without a statement leaves the first
// set as it was and derives the second from it.
void TfmBaseSQLEditor::TakeStatementPosition(int index)
{
    TBaseStatement* statement = FParser->GetStatement(index);
    if (statement) {
        FStatementLine = statement->StartLine;
        FStatementStart = statement->StartPosition;
        FStatementEnd = statement->EndPosition;
    }
    FErrorLine = FStatementLine;
    FErrorStart = FStatementStart;
    FErrorEnd = FStatementEnd;
    if (FSelectedOnly) {
        // FSelStartOffset counts from 1. A selection starting at offset 100 gives 101, and a
        // statement at position 5 of the selection lies at 5 + 100 = 105 in the editor.
        FErrorStart += FSelStartOffset - 1;
        // An end of -1 means that no end is known and must not be shifted into a real-looking
        // position.
        if (FErrorEnd > 0)
            FErrorEnd += FSelStartOffset - 1;
        // FSelStartLine counts from 0 and StartLine from 1. For a selection that begins on the
        // eighth line (7), a statement on its second line gets 2 + 7 = 9.
        FErrorLine += FSelStartLine;
    }
}

// Takes the text, remembers where the selection lies and parses, either here or in a thread for
// long texts. RunStatements does the rest in both cases.
void TfmBaseSQLEditor::ExecuteQuery(bool selectedOnly)
{
    FPlanExplained = false;
    FExecuting = true;
    // Clears FExecuting if something throws before the run is handed on. Setting the pointer to
    // null cancels that, which each successful way out does.
    struct Reset {
        bool* flag;
        ~Reset()
        {
            if (flag)
                *flag = false;
        }
    } reset{&FExecuting};
    // The editor's text is taken once, for the tab's state and for the run.
    const QString all = frmEdit->GetText();
    StoreTabState(true, ActiveTab(), all);
    // Kept for RunParseFinished, which continues the run without the argument of this call.
    FRunSelectedOnly = selectedOnly;

    TSQLUniMemo* memo = frmEdit->smmEdit();
    const QString text = selectedOnly && memo ? memo->SelText() : all;
    // What is still queued belongs to the time before this run; flushed later, it would land in
    // the pane that is cleared next.
    FlushMessages();
    mmMessage->clear();
    const int64_t selStart = memo ? memo->SelStart() : 0;
    // Offset and line of the selection are fixed before the parse begins, because the user may
    // move the selection while the thread works and error positions must still match the parsed
    // text.
    FSelStartOffset = selStart + 1;
    FSelectedOnly = selectedOnly;
    FSelStartLine = selectedOnly && memo ? memo->OffsetToLine(selStart) : 0;

    // Shorter texts are parsed at once; the thread is used from ParseApartFrom characters on, and
    // only if this parser allows it.
    if (text.size() >= ParseApartFrom && TRunParseThread::CanParseApart(*FParser)) {
        FRunParse = std::make_unique<TRunParseThread>(CreateParser(), *FParser, text);
        // Each thread gets its own number. A finished signal that arrives after its run was
        // cancelled carries an old number and is ignored.
        const quint64 serial = ++FRunParseSerial;
        // With this window as context the handler runs in the window's thread and not in the parse
        // thread, and the connection ends with the window.
        connect(FRunParse.get(), &QThread::finished, this, [this, serial] { RunParseFinished(serial); });
        FRunParse->start();
        // The run goes on when the parse has finished.
        reset.flag = nullptr;
        return;
    }
    FParser->ParseText(text, nullptr);
    // RunStatements sets the flag again and clears it with its own guard, so from here this guard
    // is no longer needed.
    reset.flag = nullptr;
    RunStatements(selectedOnly);
}

// Continues a run after the parse in the thread: it takes the parser over and executes, or ends
// the run with the reason for the failure.
void TfmBaseSQLEditor::RunParseFinished(quint64 serial)
{
    if (serial != FRunParseSerial || !FRunParse)
        return;
    // The grid took up work of its own meanwhile: the run does not start over it.
    if (IResultsGrid* grid = ResultsGrid(); !grid || grid->IsBusy()) {
        // Ended as a cancelled run, so the user sees why nothing was executed, and FExecuting does
        // not stay set.
        CancelRunParse();
        return;
    }
    // Moving the thread out empties FRunParse, so CancelRunParse finds nothing to cancel while the
    // statements execute.
    const std::unique_ptr<TRunParseThread> thread = std::move(FRunParse);
    // The finished signal comes shortly before the thread has really ended, and a QThread must not
    // be destroyed while it runs.
    thread->wait();
    std::unique_ptr<TBaseParser> parser = thread->TakeParser(FParser->Database());
    if (!parser) {
        // The parse failed (it does not fail on any text): the run ends with the reason.
        QString reason;
        try {
            // The exception caught in the thread is thrown again here only to read its message. If
            // none was kept or it has an unknown type, the reason stays empty.
            if (thread->Error())
                std::rethrow_exception(thread->Error());
        } catch (const std::exception& error) {
            const auto* e = dynamic_cast<const Exception*>(&error);
            reason = e ? e->Message() : QString::fromUtf8(error.what());
        } catch (...) {
        }
        // Cleared first so that the messages below are shown at once and not held for the timer.
        FExecuting = false;
        FRunFailed = true;
        ShowStatementError(reason, false, {}, FErrorLine, FErrorEnd, FErrorStart);
        AfterExecution(true);
        FlushMessages();
        UpdateEditorActions();
        return;
    }
    // The old parser is given up only now; after a failed parse it stays in place, and FParser is
    // never null.
    FParser = std::move(parser);
    RunStatements(FRunSelectedOnly);
    UpdateEditorActions();
}

// Stops a run that is still being parsed and reports it as cancelled. False means that no parse
// was under way, so the caller can try to stop something else.
bool TfmBaseSQLEditor::CancelRunParse()
{
    if (!FRunParse)
        return false;
    // A finished event already on its way finds FRunParse empty, or a higher serial after a new
    // run, and is dropped.
    FRunParse.reset();
    FExecuting = false;
    FRunFailed = true;
    ShowWarningIcon();
    AddMessage(Loc("sCanceledByUser", "Query execution was canceled by user request."));
    AfterExecution(true);
    FlushMessages();
    UpdateEditorActions();
    return true;
}

// Executes the statements of FParser in order and is the common end of both parse paths. Database
// errors stop the loop and are shown here; other exceptions leave the method, with only FExecuting
// put right.
void TfmBaseSQLEditor::RunStatements(bool selectedOnly)
{
    FExecuting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FExecuting};
    // The editor line, counted from 1, on which the parsed text begins: 1 for the whole text, 8
    // for a selection that starts on line index 7.
    const int baseLine = selectedOnly ? FSelStartLine + 1 : 1;
    bool failed = false;
    try {
        ClearWarningIcon(true);
        ResetPlanTabs(false);
        FStatementLine = 1;
        FStatementStart = 1;
        FStatementEnd = -1;
        // With no statement behind -1 this carries the start values just set over to the error
        // position, shifted for a selection. An error before the first statement then points to
        // the start of the text that runs.
        TakeStatementPosition(-1);

        int first = 0;
        const int count = int(FParser->GetStatementCount());
        if (FExecPointLine >= 0) {
            first = 0;
            for (int i = 0; i < count; ++i)
                if (baseLine + FParser->GetStatement(i)->StartLine - 2 > FExecPointLine) {
                    first = i;
                    break;
                }
        }
        AfterParse();
        for (int i = first; i < count; ++i) {
            bool stop = false;
            // Empty statements and terminator changes are skipped here and never reach the server.
            if (PrepareStatementForRun(i))
                ExecuteStatement(i, selectedOnly, stop);
            // Set when a result is shown and further statements wait; the next run goes on from
            // the execution point.
            if (stop)
                break;
        }
    } catch (const std::exception& error) {
        // Rethrown before any state of the failure is recorded, so the three calls after the block
        // are not made for such an exception.
        if (!IsDatabaseError(error))
            throw;
        FRunFailed = true;
        failed = true;
        // The failed statement's text stays out of the log.
        FPendingLog.clear();
        HideResultsPane();
        const auto* e = dynamic_cast<const Exception*>(&error);
        ShowStatementError(e ? e->Message() : QString::fromUtf8(error.what()), true, {},
                           FErrorLine, FErrorEnd, FErrorStart);
    }
    AfterBatchExecuted(failed);
    AfterExecution(failed);
    AfterExecuted(failed);
    // Done after a failure as well, because the statements before the failing one may have changed
    // objects.
    RefreshExplorerObjects();
    // Shows the last messages now instead of up to a quarter of a second later.
    FlushMessages();
}

// Records position and log text of a statement and tells whether it is to be executed. False means
// "skip and go on", not an error.
bool TfmBaseSQLEditor::PrepareStatementForRun(int index)
{
    TBaseStatement* statement = FParser->GetStatement(index);
    if (!statement || statement->IsEmpty()) {
        FLastError.clear();
        return false;
    }
    // Comes before the terminator test, so the position moves on with such a statement too.
    TakeStatementPosition(index);
    if (statement->IsTerminatorChange())
        return false;
    // Kept for ShowResultMessage, which writes it in front of the statement once the statement has
    // succeeded.
    FLogHeader = StatementHeader();
    const QString sql = statement->GetSQLText();
    if (!sql.trimmed().isEmpty())
        FPendingLog += sql + kCRLF;
    // If failing statements are logged as well, the text goes out before execution and the buffer
    // is emptied, so ShowResultMessage will not write it again. Otherwise it waits in FPendingLog,
    // which the error path discards.
    if (!DontLogErrors()) {
        WriteLog(StatementHeader() + FPendingLog, true);
        FPendingLog.clear();
    }
    return true;
}

bool TfmBaseSQLEditor::HasMoreNonEmptyStatements(int index) const
{
    return FParser->HasRealStatementAfter(index);
}

// Runs one statement in the grid. It sets stop when a result is left on screen with more
// statements to come, and reports failure by the exceptions of the grid, which RunStatements
// handles.
void TfmBaseSQLEditor::ExecuteStatement(int index, bool selectedOnly, bool& stop)
{
    Q_UNUSED(selectedOnly);
    IResultsGrid* grid = ResultsGrid();
    TBaseStatement* statement = FParser->GetStatement(index);
    if (!grid || !statement)
        return;
    const QString title = QStringLiteral("Line %1").arg(FErrorLine);
    QString text;
    QElapsedTimer timer;
    // The grid opens rows for a statement of this kind if each result is to be shown or if no real
    // statement follows. In a script of three such statements with the option off, the first two
    // go through the lower branch and only the third opens its rows.
    if (statement->IsExecuteStatement() &&
        (ShowEachResult() || !FParser->HasRealStatementAfter(index))) {
        grid->CloseData();
        grid->SetStatement(statement->GetHeadText(), title);
        // A refused preparation ends this statement without message or log entry and without
        // setting stop.
        if (!grid->PrepareStatement())
            return;
        TBaseSQLEditorOptions* options = AppSQLEditorOptions();
        // Only one plan is made per run: ExplainQuery sets FPlanExplained, and ExecuteQuery clears
        // it for the next run. It comes before the timer starts, so its time is not counted.
        if (options && options->ExplainQuery && !FPlanExplained)
            ExplainQuery(statement->GetSQLText());
        timer.start();
        grid->OpenRows();
        if (grid->HasData()) {
            // A negative count means that the number of rows is not known, and only the open time
            // is given. Zero is reported as an empty set; above zero the rows fetched so far are
            // named, not the total.
            const int count = grid->RecordCount();
            const QString elapsed = grid->ElapsedText();
            if (count < 0)
                text = Loc("sOpenTime", "Open Time: %s").replace(QStringLiteral("%s"), elapsed);
            else if (count == 0)
                text = Loc("sEmptySet", "Empty set (%s)").replace(QStringLiteral("%s"), elapsed);
            else
                text = CountedText(grid->FetchedCount(), Loc("sRowFetched", "%d row fetched (%s)"),
                                   Loc("sRowsFetched", "%d rows fetched (%s)"))
                           .replace(QStringLiteral("%s"), elapsed);
            ShowResultsPane();
            // The page is changed only when the grid sits on the Results tab. With results on the
            // Edit tab there is nothing to switch to.
            if (FSwitchToResults && FResultsFrame->parentWidget() == tsResults)
                Pages->SetActivePage(tsResults);
            // Pauses the batch: the point is set on this statement's line and the hints change to
            // "Continue". After the last result the point is cleared, so the next run starts from
            // the top.
            if (ShowEachResult() && HasMoreNonEmptyStatements(index)) {
                SetExecutionPoint(FErrorLine);
                SetBatchMode(true);
                stop = true;
            } else {
                ClearExecutionPoint();
            }
        } else {
            HideResultsPane();
            text = RowsAffectedText(grid->RowsAffected(), FormatDuration(ShownElapsed(timer)));
        }
    } else {
        // No rows are to be shown, so the old result is hidden and closed before the statement
        // changes what it may have displayed.
        HideResultsPane();
        grid->CloseData();
        grid->SetStatement(statement->GetSQLText(), title);
        timer.start();
        if (grid->PrepareStatement())
            grid->ExecuteStatement();
        text = RowsAffectedText(grid->RowsAffected(), FormatDuration(ShownElapsed(timer)));
    }
    // Reached only after the statement has run without an exception; RefreshExplorerObjects works
    // through the collected kinds at the end.
    RememberExecutedStatement(statement->GetKind());
    text = TrimRight(text);
    // Appended after trimming, so the status always begins on the line right below the result.
    if (const QString status = grid->StatusText(); !status.isEmpty())
        text += kCRLF + status;
    ShowResultMessage(text);
}

// ---------------------------------------------------------------- execution point

void TfmBaseSQLEditor::SetExecutionPoint(int line, const QString& caption)
{
    // The argument counts lines from 1 as messages do, the stored point from 0 as the editor does;
    // -1 stands for "no point".
    FExecPointLine = line - 1;
    const int tab = ActiveTab();
    const QString active = tab >= 0 ? tcHistory->tabText(tab) : QString();
    // Without a caption the point belongs to the active tab. For another tab it is only stored,
    // and no line is drawn over text it does not refer to.
    FExecPointTab = caption.isEmpty() ? active : caption;
    if (FExecPointTab == active && frmEdit->smmEdit())
        frmEdit->smmEdit()->ShowDebugLine(FExecPointLine, -1);
}

// Drops line, tab and mark together and leaves batch mode, so hints and execution point never
// disagree.
void TfmBaseSQLEditor::ClearExecutionPoint()
{
    FExecPointLine = -1;
    FExecPointTab.clear();
    if (frmEdit->smmEdit())
        frmEdit->smmEdit()->ShowDebugLine(-1, -1);
    SetBatchMode(false);
}

// Changes only the flag and the two hints. Where a run resumes depends on FExecPointLine alone.
void TfmBaseSQLEditor::SetBatchMode(bool on)
{
    FBatchMode = on;
    aRunQuery->SetHint(on ? Loc("sContinueBatchExecution", "Continue Batch Execution")
                          : Loc("sExecute", "Execute"));
    aExplainQuery->SetHint(on ? Loc("sExplainNextQueryInBatch", "Explain Next Query in Batch")
                              : Loc("sExplainQuery", "Explain Query"));
}

// Each kind is kept once, so a script with a hundred inserts leaves one entry.
void TfmBaseSQLEditor::RememberExecutedStatement(int32_t kind)
{
    if (!FExecutedKinds.contains(kind))
        FExecutedKinds.append(kind);
}

void TfmBaseSQLEditor::RefreshExplorerObjects()
{
    // The list is emptied before any of the conditions is tested. Kinds of this run can so never
    // trigger a refresh after a later one.
    const QList<int32_t> kinds = std::exchange(FExecutedKinds, {});
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    IExplorerWindow* explorer = GetExplorerWindow();
    if (!options || !options->RefreshDBExplorer || !explorer || !GetDatabase())
        return;
    QList<int32_t> groups;
    for (int32_t kind : kinds) {
        const int32_t group = GetStatementObjectKind(kind);
        // Group 41 replaces all others and ends the search: kinds that map to 5, 41 and 7 lead to
        // a single refresh of 41. A group of -1 stands for no object and is left out.
        if (group == 41) {
            groups = {41};
            break;
        }
        if (group != -1 && !groups.contains(group))
            groups << group;
    }
    for (int32_t group : groups)
        explorer->RefreshObjects(group, GetDatabase(), true, true, true, false);
}

// ---------------------------------------------------------------- messages

void TfmBaseSQLEditor::AddMessage(const QString& text)
{
    // A blank text is dropped here, so callers may pass an empty result without opening the pane.
    if (text.trimmed().isEmpty())
        return;
    QString body = TrimRight(text);
    body.replace(kCRLF, QStringLiteral("\n"));
    // Masked before it is queued, so no password waits in the queue or reaches the pane.
    FQueuedMessages << MaskPasswords(body);
    QueueOrFlush();
}

// Outside a run the text appears at once. During a run output is gathered and shown at most every
// 250 milliseconds, so a script of thousands of statements does not spend its time on the panes.
void TfmBaseSQLEditor::QueueOrFlush()
{
    if (!FExecuting) {
        FlushMessages();
        return;
    }
    if (!FFlushTimer) {
        FFlushTimer = new QTimer(this);
        FFlushTimer->setSingleShot(true);
        FFlushTimer->setInterval(250);
        connect(FFlushTimer, &QTimer::timeout, this, &TfmBaseSQLEditor::FlushMessages);
    }
    // A running timer is never restarted, so a steady run still shows its output.
    if (!FFlushTimer->isActive())
        FFlushTimer->start();
}

// Empties the queues for the log file, the Logs page and the message pane. It can be called at any
// time; with nothing queued it only stops the timer.
void TfmBaseSQLEditor::FlushMessages()
{
    if (FFlushTimer)
        FFlushTimer->stop();
    if (!FQueuedLogFileText.isEmpty()) {
        CreateSQLLogFile(FQueuedLogFile, FQueuedLogFileUnicode);
        AppendTextToLogFile(FQueuedLogFile, FQueuedLogFileText, FQueuedLogFileUnicode, false, 0);
        // Cleared only after the append has returned, so an exception while writing leaves the
        // text in the queue.
        FQueuedLogFileText.clear();
    }
    // While a run goes on, the Logs page takes its lines only when shown, else at the
    // run's end.
    if (!FQueuedLogLines.isEmpty() && (!FExecuting || Pages->ActivePage() == tsLogs))
        AppendLogSlice();
    // Leaves before the pane is touched, so a flush with log lines alone does not open the message
    // area.
    if (FQueuedMessages.isEmpty())
        return;
    // Messages stand apart by an empty line; the pane is appended to, never rebuilt.
    QString batch;
    QTextDocument* document = mmMessage->document();
    if (!document->isEmpty()) {
        // Two line feeds are needed when the last line holds text, one when it is already blank.
        // "A" followed by "B" becomes "A", an empty line, "B".
        if (!document->lastBlock().text().trimmed().isEmpty())
            batch += QLatin1Char('\n');
        batch += QLatin1Char('\n');
    }
    batch += FQueuedMessages.join(QStringLiteral("\n\n"));
    FQueuedMessages.clear();
    mmMessage->setVisible(true);
    // A cursor of its own inserts at the end, so the existing text is neither selected nor
    // replaced.
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(batch);
    // Opened before the height is tested. The height then restored is the stored one, capped at
    // half the client area but at least 60: with 400 available and 120 stored it becomes 120, with
    // 300 stored 200.
    spMessage->OpenSplitter();
    // A pane squeezed to a line while the window was small gets its stored height back.
    if (paMessage->height() < 3 * fontMetrics().height())
        SetAlignedExtent(paMessage, alBottom, std::min(FMessageHeight, std::max(60, paClient->height() / 2)));
    // Scrolls back to the top, so the first message of the run, often the cause of the rest, is in
    // view.
    mmMessage->moveCursor(QTextCursor::Start);
}

void TfmBaseSQLEditor::AppendLogSlice()
{
    // A long run's lines go in slices from the event loop, each a short step.
    constexpr qsizetype SliceChars = 1 << 19;
    // Cleared on entry, so a timer that fires after a direct call has done the work finds nothing
    // to do.
    FLogSliceQueued = false;
    TSQLUniMemo* log = frmLog->smmEdit();
    // Both values are reset together, since FQueuedLogTaken is an index into the queued text.
    if (!log || FQueuedLogTaken >= FQueuedLogLines.size()) {
        FQueuedLogLines.clear();
        FQueuedLogTaken = 0;
        return;
    }
    qsizetype end = FQueuedLogLines.size();
    if (end - FQueuedLogTaken > SliceChars) {
        // Ends the slice behind the last line feed within the limit, so no line is cut. Of
        // 1,000,000 characters with a line feed at 524,200 the first slice takes 524,201, and
        // 475,799 remain. If the stretch holds no line feed, the next line cuts at the limit.
        end = FQueuedLogLines.lastIndexOf(u'\n', FQueuedLogTaken + SliceChars) + 1;
        if (end <= FQueuedLogTaken)
            end = FQueuedLogTaken + SliceChars;
    }
    log->AppendText(FQueuedLogLines.mid(FQueuedLogTaken, end - FQueuedLogTaken));
    // The text taken is not removed from the queue, only skipped. WriteLog may append behind it
    // between two slices without making the index wrong.
    FQueuedLogTaken = end;
    if (FQueuedLogTaken >= FQueuedLogLines.size()) {
        FQueuedLogLines.clear();
        FQueuedLogTaken = 0;
        return;
    }
    FLogSliceQueued = true;
    // A timer, not a queued call: queued slices would run back to back, while input and
    // other timers get their turn between timer events.
    QTimer::singleShot(1, this, [this] {
        // If the Logs page was left during a run, the rest stays queued and goes out with a later
        // flush.
        if (FLogSliceQueued && (!FExecuting || Pages->ActivePage() == tsLogs))
            AppendLogSlice();
    });
}

// Writes the text of a statement that succeeded, whatever the option on failing statements says.
void TfmBaseSQLEditor::WritePendingLog()
{
    if (!FPendingLog.isEmpty()) {
        WriteLog(FPendingLog, true);
        FPendingLog.clear();
    }
}

// Gives up the text of a statement that did not succeed. Without force the file gets it only if
// failing statements are logged, while the Logs page shows it either way.
void TfmBaseSQLEditor::DropPendingLog()
{
    if (!FPendingLog.isEmpty())
        WriteLog(FPendingLog, false);
    FPendingLog.clear();
}

// Shows a result and completes the log entry. The order is header, statement, result; if the
// statement was already logged before execution, only the result is added.
void TfmBaseSQLEditor::ShowResultMessage(const QString& text)
{
    AddMessage(text);
    if (DontLogErrors())
        WriteLog(FLogHeader, true);
    WritePendingLog();
    WriteLog(QStringLiteral("/* ") + Loc("sResult", "Result") + QStringLiteral(" : \"") + text +
                 QStringLiteral("\" */") + kCRLF + kCRLF,
             true);
}

// Finds the place of an error in the editor, from the line and column in the server's message if
// there are any, otherwise from the statement's own line.
void TfmBaseSQLEditor::MarkErrorPosition(const QString& message, int line, int64_t startPos)
{
    TSQLUniMemo* memo = frmEdit->smmEdit();
    if (!memo)
        return;
    // The server names the line and column inside the statement.
    static const QRegularExpression at(QStringLiteral("line\\s+(-?\\d+),\\s*column\\s+(-?\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = at.match(message);
    if (match.hasMatch() && startPos > 0) {
        const QPoint start = memo->StrPosToCaretPos(startPos - 1);
        // Zero and negative values, which the pattern allows, are raised to 1, so the mark never
        // lies before the statement.
        const int errorLine = std::max(1, match.captured(1).toInt());
        const int errorColumn = std::max(1, match.captured(2).toInt());
        const int editorLine = start.y() + errorLine - 1;
        const int column = errorLine == 1 ? start.x() + errorColumn - 1 : errorColumn - 1;
        memo->ShowErrorLine(editorLine, column);
        return;
    }
    // Else the first line from the statement's on that holds text.
    int target = std::max(0, line - 1);
    // Blank lines are passed over, but the search stops at the last line, so the target exists
    // even if the rest of the text is empty.
    const int lines = memo->lines();
    while (target < lines - 1 && memo->text(target).trimmed().isEmpty())
        ++target;
    memo->ShowErrorLine(target, 0);
}

void TfmBaseSQLEditor::ShowStatementError(const QString& message, bool showPosition,
                                          const QString& prefix, int line, int64_t endPos,
                                          int64_t startPos)
{
    Q_UNUSED(endPos);
    // An error ends a paused batch, so the next run starts at the first statement again.
    ClearExecutionPoint();
    if (showPosition)
        MarkErrorPosition(message, line, startPos);
    ResetPlanTabs(false);
    ShowWarningIcon();
    QString text = prefix.isEmpty() ? message : prefix + kCRLF + kCRLF + message;
    // The time is added to the text further down, so the log comment holds the bare message.
    FLastError = kCRLF + QStringLiteral("/* ") +
                 Loc("sErrorFmt", "Error: %s")
                     .replace(QStringLiteral("%s"), QStringLiteral("\"") + text + QStringLiteral("\"")) +
                 QStringLiteral(" */") + kCRLF + kCRLF;
    // The error comment is logged also while failing statements are kept out of the log.
    WriteLog(FLastError, true);
    // The time is named only from 300 milliseconds on, on a line of its own.
    if (IResultsGrid* grid = ResultsGrid(); grid && grid->ElapsedMs() >= 300) {
        if (!text.endsWith(kCRLF))
            text += kCRLF;
        text += QStringLiteral("(") + grid->ElapsedText() + QStringLiteral(")");
    }
    AddMessage(text);
}

void TfmBaseSQLEditor::ShowWarningIcon()
{
    // Removes an icon left from an earlier error but keeps the error mark, which
    // ShowStatementError has just set.
    ClearWarningIcon(false);
    QWidget* page = mmMessage->parentWidget();
    FWarningIcon = Named("imgWarning", new QLabel(page));
    FWarningIcon->setFixedWidth(40);
    FWarningIcon->setAlignment(Qt::AlignCenter);
    FWarningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    if (auto* box = qobject_cast<QBoxLayout*>(page->layout())) {
        // The icon stands left of the memo.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        // The memo has to leave the page's layout before it joins the row, or two layouts would
        // manage the same widget.
        box->removeWidget(mmMessage);
        row->addWidget(FWarningIcon);
        row->addWidget(mmMessage);
        box->addLayout(row);
    }
}

// Deleting the label takes it out of its layout, and the memo gets the width back. The pointer is
// cleared because the next call tests it.
void TfmBaseSQLEditor::ClearWarningIcon(bool clearErrorLine)
{
    if (FWarningIcon) {
        delete FWarningIcon;
        FWarningIcon = nullptr;
    }
    if (clearErrorLine && frmEdit->smmEdit())
        frmEdit->smmEdit()->ClearErrorLine();
}

void TfmBaseSQLEditor::ClearMessages(bool collapse)
{
    // Queued messages go as well; the next flush would otherwise bring back what the user no
    // longer expects to see.
    FQueuedMessages.clear();
    mmMessage->clear();
    if (collapse)
        spMessage->CloseSplitter();
}

// Returns the lower pane to the message page alone, without tab captions. The diagram goes if the
// caller asks for it or if queries are not explained on execution; otherwise it stays until the
// next plan.
void TfmBaseSQLEditor::ResetPlanTabs(bool hideDiagram)
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    if (tsDiagram->TabVisible() && (hideDiagram || !options || !options->ExplainQuery))
        tsDiagram->SetTabVisible(false);
    TTabSheet* plan = pcMessage->Page(1);
    plan->SetTabVisible(false);
    pcMessage->Page(0)->SetTabVisible(true);
    pcMessage->SetActivePage(pcMessage->Page(0));
    pcMessage->SetHideTabs(true);
}

void TfmBaseSQLEditor::ShowMessageTab()
{
    TTabSheet* message = pcMessage->Page(0);
    message->SetTabVisible(true);
    pcMessage->SetActivePage(message);
    // The captions show only when there is a second page to choose.
    pcMessage->SetHideTabs(!pcMessage->Page(1)->TabVisible());
    spMessage->OpenSplitter();
}

void TfmBaseSQLEditor::ShowPlan()
{
    TTabSheet* plan = pcMessage->Page(1);
    // If the plan is drawn as a diagram, the plan page of the lower pane is neither shown nor
    // activated.
    if (!HasPlanDiagram())
        plan->SetTabVisible(true);
    if (HasPlanDiagram())
        return;
    pcMessage->SetActivePage(plan);
    pcMessage->SetHideTabs(!pcMessage->Page(0)->TabVisible());
    spMessage->OpenSplitter();
}

// ---------------------------------------------------------------- log

void TfmBaseSQLEditor::WriteLog(const QString& text, bool force)
{
    // Masked once for both targets, file and Logs page.
    const QString masked = MaskPasswords(text);
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    // The force flag overrides the option on failing statements for the file. It has no bearing on
    // the Logs page below, which receives the text in any case.
    if (db && db->GetSQLLog() && (force || !DontLogErrors())) {
        const QString fileName = QFile::decodeName(db->GetSQLLogFile()).trimmed();
        if (!fileName.isEmpty()) {
            // The queue holds text for one file in one encoding. If either changes, for example
            // with another database, the waiting text is written to its own file first.
            if (!FQueuedLogFileText.isEmpty() &&
                (fileName != FQueuedLogFile || db->SQLLogIsUnicode != FQueuedLogFileUnicode))
                FlushMessages();
            FQueuedLogFile = fileName;
            FQueuedLogFileUnicode = db->SQLLogIsUnicode;
            FQueuedLogFileText += masked;
        }
    }
    if (frmLog->smmEdit()) {
        QString lines = masked;
        lines.replace(kCRLF, QStringLiteral("\n"));
        FQueuedLogLines += lines;
    }
    QueueOrFlush();
}

// Fills the Logs page from the database's log file. If logging is off or the file cannot be
// opened, the page keeps what it shows.
void TfmBaseSQLEditor::LoadLogFile()
{
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    if (!db || !db->GetSQLLog())
        return;
    QFile file(QFile::decodeName(db->GetSQLLogFile()).trimmed());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QString text;
    // The bytes FF FE at the start mark UTF-16, low byte first. They are skipped and the rest is
    // counted in pairs: 12 bytes give 5 code units. Without the mark the file is read in the
    // system's 8-bit encoding.
    if (bytes.startsWith(QByteArray("\xFF\xFE", 2)))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else
        text = QString::fromLocal8Bit(bytes);
    text.replace(kCRLF, QStringLiteral("\n"));
    frmLog->SetText(text);
}

void TfmBaseSQLEditor::ClearLogs()
{
    if (Ask(Loc("sAreYouSureClearLogs", "Are you sure that you want to clear logs?"),
            MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    frmLog->Clear();
    // Lines still waiting for the page would otherwise reappear after clearing. The index goes
    // back to 0 with them.
    FQueuedLogLines.clear();
    FQueuedLogTaken = 0;
    auto* db = qobject_cast<TManagerDatabase*>(GetDatabase());
    if (db && db->GetSQLLog()) {
        const QString fileName = QFile::decodeName(db->GetSQLLogFile()).trimmed();
        // An existing file is cut to length 0 and stays in place; a missing one is not created.
        if (!fileName.isEmpty() && QFile::exists(fileName))
            QFile::resize(fileName, 0);
    }
}

// ---------------------------------------------------------------- explain

void TfmBaseSQLEditor::ExplainCurrentQuery()
{
    // Set before anything can fail and cleared by the guard, so an exception from the parser or
    // the server leaves neither the flag nor the wait cursor behind.
    FExplaining = true;
    StartWait(true);
    struct Done {
        TfmBaseSQLEditor* self;
        ~Done()
        {
            StopWait();
            self->FExplaining = false;
        }
    } done{this};
    bool selection = false;
    const QString text = GetQueryText(&selection);
    // A parser of its own keeps FParser and the positions of a paused batch untouched.
    std::unique_ptr<TBaseParser> parser = CreateParser();
    parser->ParseText(text, nullptr);
    ClearWarningIcon(true);
    ClearMessages(HasPlanDiagram());
    int first = 0;
    const int count = int(parser->GetStatementCount());
    // In a paused batch the next statement to run is the one explained. A selection is exempt,
    // because its lines count from its own start and cannot be compared with the execution point.
    if (FExecPointLine >= 0 && !selection) {
        for (int i = 0; i < count; ++i)
            if (parser->GetStatement(i)->StartLine - 1 > FExecPointLine) {
                first = i;
                break;
            }
    }
    for (int i = first; i < count; ++i) {
        TBaseStatement* statement = parser->GetStatement(i);
        // The first statement that is neither empty nor a terminator change is explained, and the
        // loop ends there.
        if (statement->IsEmpty() || statement->IsTerminatorChange())
            continue;
        ExplainQuery(statement->GetSQLText());
        if (tsDiagram->TabVisible())
            Pages->SetActivePage(tsDiagram);
        break;
    }
}

void TfmBaseSQLEditor::ExplainQuery(const QString& text)
{
    // Set before the attempt, so a run whose plan could not be made does not try again for its
    // next statement.
    FPlanExplained = true;
    StartWait(true);
    struct Done {
        ~Done() { StopWait(); }
    } done;
    // If no plan could be prepared, the plan pages are hidden, the diagram included, so a plan of
    // an earlier query is not mistaken for this one.
    if (PreparePlan(text))
        ShowPlan();
    else
        ResetPlanTabs(true);
}

// ---------------------------------------------------------------- transactions

bool TfmBaseSQLEditor::GridInTransaction() const
{
    // An executed statement leaves no open data but its change still waits in
    // the grid's transaction.
    IResultsGrid* grid = ResultsGrid();
    return grid && grid->InTransaction();
}

// Written like a logged statement, with date and time in front, so the log also tells where each
// transaction ended.
QString TfmBaseSQLEditor::TransactionEndText(bool commit) const
{
    return kCRLF + QStringLiteral("/*------ ") + Now() + QStringLiteral(" --------*/") + kCRLF +
           kCRLF + (commit ? QStringLiteral("COMMIT WORK;") : QStringLiteral("ROLLBACK WORK;")) +
           kCRLF;
}

void TfmBaseSQLEditor::CommitTransaction() { EndTransactionCommand(true); }

void TfmBaseSQLEditor::RollbackTransaction() { EndTransactionCommand(false); }

// The user's commit or rollback. Nothing is ended if the grid is busy, a record cannot be posted
// or the confirmation is declined.
void TfmBaseSQLEditor::EndTransactionCommand(bool commit)
{
    IResultsGrid* grid = ResultsGrid();
    if (!grid || grid->IsBusy())
        return;
    // The edited record is posted before the question, so the user does not confirm a commit that
    // its last change cannot join.
    if (commit && !grid->PostEdits(true))
        return;
    ClearExecutionPoint();
    if (!ConfirmEndTransaction(commit, OnConfirmWithCheck))
        return;
    try {
        EndTransactionAndLog(commit, false);
    } catch (const std::exception& error) {
        if (!IsDatabaseError(error))
            throw;
        const auto* e = dynamic_cast<const Exception*>(&error);
        // The message pane already has the error from EndTransactionAndLog; this shows it to the
        // user who gave the command.
        ShowError(e ? e->Message() : QString::fromUtf8(error.what()));
        // A commit left without its answer has ended the transaction all the same.
        UpdateEditorActions();
        return;
    }
    if (ClearsResultsOnTransactionEnd()) {
        ResetPlanTabs(false);
        ClearWarningIcon(true);
        ClearMessages(true);
    }
    AfterTransactionEnd(commit, false);
    UpdateEditorActions();
}

// Ends the transaction and logs it. Errors are shown in the pane and thrown again, so the caller
// decides whether the window may close or the command just stops.
void TfmBaseSQLEditor::EndTransactionAndLog(bool commit, bool closing)
{
    IResultsGrid* grid = ResultsGrid();
    if (!grid)
        return;
    // A record still being edited is part of the outcome: it goes in with a commit and is
    // discarded with a rollback.
    if (commit)
        grid->PostEdits(false);
    else
        grid->CancelEdits();
    const bool refresh = closing || ClearsResultsOnTransactionEnd();
    try {
        EndTransaction(commit, refresh);
    } catch (const std::exception& error) {
        if (IsDatabaseError(error)) {
            const auto* e = dynamic_cast<const Exception*>(&error);
            ShowStatementError(e ? e->Message() : QString::fromUtf8(error.what()), false, {},
                               FStatementLine, FStatementEnd, FStatementStart);
        }
        throw;
    }
    if (refresh) {
        HideResultsPane();
        Pages->SetActivePage(tsEdit);
    }
    // Reached only if the transaction has ended without an exception, so the log names no commit
    // that failed.
    WriteLog(TransactionEndText(commit), true);
}

// Ends the grid's transaction and decides what becomes of its rows. Mind the flag: with refresh
// true the data are closed, with false they are read again.
void TfmBaseSQLEditor::EndTransaction(bool commit, bool refresh)
{
    IResultsGrid* grid = ResultsGrid();
    if (!grid)
        return;
    // Rows that stay shown keep their cursor: a retaining commit leaves the user on the
    // row (and the rows) the grid holds, where a refresh would start over at row 1.
    if (commit && !refresh && grid->IsDataActive() && grid->CommitKeepingData())
        return;
    // Also reached when CommitKeepingData() reports false; an ordinary commit follows then.
    if (commit)
        grid->Commit();
    else
        grid->Rollback();
    if (grid->IsDataActive()) {
        if (refresh)
            grid->CloseAllData();
        else
            grid->RefreshData();
    }
}

// Asks and acts in one go. The two halves exist separately so that a caller can collect the
// answers first and end transactions later. True means that closing may go on.
bool TfmBaseSQLEditor::AskEndTransaction()
{
    TTransactionChoice choice;
    return AskTransactionChoice(choice) && ApplyTransactionChoice(choice);
}

bool TfmBaseSQLEditor::AskTransactionChoice(TTransactionChoice& choice)
{
    // An answer of true with Pending still false means that there is no transaction to end, and
    // ApplyTransactionChoice then does nothing.
    choice = {};
    if (!GetDatabase() || !AsksTransactionOnClose())
        return true;
    // A run of the grid (its refresh after a commit, say) works in the transaction: it
    // stops before the transaction is looked at and ended.
    if (IResultsGrid* grid = ResultsGrid(); grid && !grid->StopRuns())
        return false;
    if (!GridInTransaction())
        return true;
    // An edited record goes into the transaction first (or is discarded).
    if (IResultsGrid* grid = ResultsGrid(); grid && !grid->IsBusy() && !grid->PostEdits(true))
        return false;
    TBaseToolOptions* tools = AppToolOptions();
    int answer = 2;
    if (QuittingWithoutUser()) {
        // Nobody can answer: nothing is committed that a user did not commit.
        answer = 1;
        choice.WithoutUser = true;
    } else if (tools && tools->DisableTransactConfirm) {
        // The option's value stands in for the user's answer and passes the same test below, so a
        // value that is neither commit nor rollback cancels the closing.
        answer = int(tools->TransactDefaultAction);
        choice.BySetting = true;
    } else {
        const QString message =
            windowTitle() + QStringLiteral(": ") + Loc("sCommitTransaction", "Commit transaction?");
        // The buttons are numbered from 0 in the order given, so Commit, Rollback and Cancel yield
        // 0, 1 and 2. Their order must match the values compared below.
        answer = OnAskTransaction
                     ? OnAskTransaction(message)
                     : ShowButtonsDialog(message, mtConfirmation,
                                         {QStringLiteral("&") + Loc("sCommit", "Commit"),
                                          QStringLiteral("&") + Loc("sRollback", "Rollback"),
                                          Loc("sCancel", "Cancel")}) -
                           mrFirstCaption;
    }
    // Whatever is neither commit nor rollback, a closed dialog included, leaves the transaction
    // open and stops the closing.
    if (answer != TBaseToolOptions::tcCommit && answer != TBaseToolOptions::tcRollback) {
        CloseTransactionCancelled();
        return false;
    }
    choice.Pending = true;
    choice.Commit = answer == TBaseToolOptions::tcCommit;
    return true;
}

// Carries out the collected answer. It returns false only if ending failed and the user does not
// want to give up the changes; the window then stays open.
bool TfmBaseSQLEditor::ApplyTransactionChoice(const TTransactionChoice& choice)
{
    if (!choice.Pending)
        return true;
    // A decision no user made is noted in the SQL log and in the program's output, before the
    // transaction is touched, so the reason is on record even if ending it fails.
    if (choice.WithoutUser) {
        WriteLog(kCRLF + QStringLiteral("/* Open transaction rolled back on closing: the program was "
                                        "ended without a user to answer */"),
                 true);
        qInfo("%s: open transaction rolled back on closing (the program was ended without a user "
              "to answer)",
              qUtf8Printable(windowTitle()));
    } else if (choice.BySetting) {
        const QString what = choice.Commit ? QStringLiteral("committed") : QStringLiteral("rolled back");
        WriteLog(kCRLF + QStringLiteral("/* Open transaction %1 on closing: transaction confirmation "
                                        "is disabled in the options */")
                             .arg(what),
                 true);
        qInfo("%s: open transaction %s on closing (transaction confirmation is disabled in the options)",
              qUtf8Printable(windowTitle()), qUtf8Printable(what));
    }
    try {
        EndTransactionAndLog(choice.Commit, true);
    } catch (const EFIBCommitOutcomeUnknown& e) {
        // The transaction went with its attachment: nothing is left to keep or discard.
        ShowError(e.Message());
    } catch (const std::exception& error) {
        if (!IsDatabaseError(error))
            throw;
        // The change stays pending unless the user gives it up.
        const auto* e = dynamic_cast<const Exception*>(&error);
        const QString message = (e ? e->Message() : QString::fromUtf8(error.what())) + kCRLF +
                                Loc("sDiscardChangesS", "Discard changes?");
        // Anything but Yes keeps window and transaction, so the user can correct the cause and try
        // again.
        if (Ask(message, MsgButton(mbYes) | MsgButton(mbNo)) != mrYes) {
            UpdateEditorActions();
            return false;
        }
        try {
            // After Yes the transaction is rolled back. If that fails with a database error too,
            // closing goes on, since the user has already given up the changes.
            EndTransactionAndLog(false, true);
        } catch (const std::exception& again) {
            if (!IsDatabaseError(again))
                throw;
        }
    }
    AfterTransactionEnd(choice.Commit, true);
    UpdateEditorActions();
    return true;
}

} // namespace harlock
