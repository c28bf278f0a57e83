/*
 * Runs the editor's statements on a results grid that may work in the background. The adapter
 * class turns calls on the results grid into calls on the data frame and answers by itself when
 * there is no frame. The window starts a statement or a batch, and the frame reports back through
 * callbacks. In an asynchronous run the completion callback starts the next statement, so the run
 * moves forward from there and not from the loop that started it. FCurrentStatement, FAsyncRun,
 * FExecuting and the batch fields carry the run's state between these callbacks.
 */
#include "dataview/sqleditor/ThreadedSQLEditorF.h"

#include "dataview/run/ThreadedDataFm.h"
#include "foundation/locale/LanguageSource.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "settings/SQLToolOptions.h"
#include "shell/CommonFunx.h"
#include "sqleditor/BaseEditFm.h"
#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/BaseParser.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

#include <QTime>

#include <exception>
#include <utility>

namespace harlock {

namespace {

// False as long as no editor options exist, so a run then goes through its statements without
// pausing at their results.
bool EachResult()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    return options && options->ShowEachResult;
}

// Without tool options parameters count as allowed; only an existing options object can turn them
// off.
bool AllowParamsOption()
{
    TBaseToolOptions* tools = AppToolOptions();
    return !tools || tools->AllowParams;
}

// Trailing blanks and leading empty lines removed.
QString TidyError(const QString& text)
{
    QString out = text;
    // Only line breaks are taken from the front, so an indented first line keeps its blanks.
    // "\r\n\nabc \r\n" loses two characters, then one, then three at the end, and gives "abc".
    while (out.startsWith(QLatin1String("\r\n")) || out.startsWith(QLatin1Char('\n')))
        out.remove(0, out.startsWith(QLatin1Char('\r')) ? 2 : 1);
    qsizetype n = out.size();
    while (n > 0 && out.at(n - 1).isSpace())
        --n;
    out.truncate(n);
    return out;
}

} // namespace

// ---------------------------------------------------------------- grid adapter

bool TThreadedResultsGrid::IsBusy() const { return !Frame || Frame->IsBusy(); }
// Here and in the methods below a missing frame makes the call do nothing or answer with zero,
// false or an empty text. IsBusy is different: it says true without a frame, so no work is started
// on a grid that isn't there.
void TThreadedResultsGrid::CloseData()
{
    if (Frame)
        Frame->CloseData(false);
}
// The second argument is ignored; the frame gets the SQL text alone.
void TThreadedResultsGrid::SetStatement(const QString& sql, const QString&)
{
    if (Frame)
        Frame->SetSQL(sql);
}
void TThreadedResultsGrid::OpenRows()
{
    if (Frame)
        Frame->RefreshData();
}
void TThreadedResultsGrid::ExecuteStatement()
{
    if (Frame)
        Frame->OpenData();
}
bool TThreadedResultsGrid::HasData() const { return Frame && Frame->HasData(); }
int TThreadedResultsGrid::RecordCount() { return Frame ? Frame->TotalCount() : 0; }
int TThreadedResultsGrid::FetchedCount() { return Frame ? Frame->FetchedCount() : 0; }
int TThreadedResultsGrid::RowsAffected() { return Frame ? Frame->RowsAffected() : 0; }
int64_t TThreadedResultsGrid::ElapsedMs() const { return Frame ? Frame->LastRunMs() : 0; }
QString TThreadedResultsGrid::ElapsedText() const
{
    return Frame ? Frame->GetOpenTimeText() : QString();
}
// True means that nothing is running any more as far as the caller is concerned: no frame, no run,
// or a cancel the frame accepted. False comes only from a refused cancel.
bool TThreadedResultsGrid::StopRuns()
{
    return !Frame || !Frame->IsRunning() || Frame->CancelRun(false, false);
}
bool TThreadedResultsGrid::IsDataActive() const { return Frame && Frame->IsDataActive(); }
bool TThreadedResultsGrid::InTransaction() { return Frame && Frame->IsInTransaction(); }
// Without a frame there are no edits to post, which counts as success.
bool TThreadedResultsGrid::PostEdits(bool ask) { return !Frame || Frame->PostEdits(ask); }
void TThreadedResultsGrid::CancelEdits()
{
    if (Frame)
        Frame->CancelEdits();
}
void TThreadedResultsGrid::Commit()
{
    if (Frame)
        Frame->CommitWork();
}
bool TThreadedResultsGrid::CommitKeepingData() { return Frame && Frame->CommitKeepingData(); }
void TThreadedResultsGrid::Rollback()
{
    if (Frame)
        Frame->RollbackWork();
}
void TThreadedResultsGrid::BeginClosing()
{
    if (Frame)
        Frame->BeginClosing();
}
void TThreadedResultsGrid::EndClosing()
{
    if (Frame)
        Frame->EndClosing();
}
void TThreadedResultsGrid::ForgetClosing()
{
    if (Frame)
        Frame->ForgetClosing();
}
void TThreadedResultsGrid::CloseAllData()
{
    if (Frame)
        Frame->CloseAllData();
}
void TThreadedResultsGrid::RefreshData()
{
    if (Frame)
        Frame->RefreshData();
}

// ---------------------------------------------------------------- window

TfmThreadedSQLEditor::TfmThreadedSQLEditor(QWidget* parent) : TfmBaseSQLEditor(parent)
{
    // Made in the constructor because BuildCancelItems, called later from FormCreate, reads its
    // hint and state. It starts disabled; UpdateEditorActions enables it when there is something
    // to cancel.
    aCancel = ObjectActions()->Add(QStringLiteral("aCancel"), QStringLiteral("Cancel"));
    aCancel->SetHint(QStringLiteral("Cancel Query Execution"));
    aCancel->setEnabled(false);
    addAction(aCancel);
    aCancel->OnExecute = [this](TAction*) { CancelExecution(); };
}

TfmThreadedSQLEditor::~TfmThreadedSQLEditor() = default;

// Null when there is no results frame or when it is of another class, so callers must test the
// result. Ask again after anything that may renew the frame instead of keeping the pointer.
TThreadedDataFrame* TfmThreadedSQLEditor::DataFrame() const
{
    return qobject_cast<TThreadedDataFrame*>(ResultsFrame());
}

IResultsGrid* TfmThreadedSQLEditor::ResultsGrid() const
{
    // The one adapter is pointed at the current frame on each call, since RenewResultsFrame can
    // replace the frame. A pointer handed out earlier is this same adapter and follows along.
    FGrid.Frame = DataFrame();
    return FGrid.Frame ? &FGrid : nullptr;
}

void TfmThreadedSQLEditor::FormCreate()
{
    TfmBaseSQLEditor::FormCreate();
    FAllowParams = AllowParamsOption();
    BuildCancelItems();
}

void TfmThreadedSQLEditor::BuildCancelItems()
{
    bbCancel = bm->AddItem<TBarButton>(QStringLiteral("bbCancel"));
    bbCancel->SetCaption(QStringLiteral("Cancel Execution"));
    bbCancel->SetHint(aCancel->Hint());
    bbCancel->OnClick = [this](TBarItem*) { aCancel->trigger(); };
    if (barTools) {
        TBarItemLinks& links = barTools->ItemLinks();
        // The button goes right behind the run button, or to the end of the bar when that button
        // is not found.
        const int run = links.IndexOf(bm->ItemByName(QStringLiteral("bbRunQueryMenu")));
        if (run >= 0)
            links.Insert(run + 1, bbCancel);
        else
            links.Add(bbCancel);
    }

    nbiCancel = NavBar()->AddItem(QStringLiteral("nbiCancel"), QStringLiteral("Cancel execution"));
    nbiCancel->OnClick = [this](TNavBarItem*) { aCancel->trigger(); };
    TNavBarGroup* general = DatabaseGroup();
    // The order is worked out on a separate list, then the group is emptied and filled again from
    // it. With links A, nbiRunQuery, B the position becomes 2 and the result is A, nbiRunQuery,
    // nbiCancel, B; without nbiRunQuery the new item goes last.
    QList<TNavBarItem*> links = general->Links();
    qsizetype at = links.size();
    for (qsizetype i = 0; i < links.size(); ++i)
        if (links[i]->objectName() == QLatin1String("nbiRunQuery"))
            at = i + 1;
    links.insert(at, nbiCancel);
    for (TNavBarItem* item : general->Links())
        general->RemoveLink(item);
    for (TNavBarItem* item : links)
        general->AddLink(item);

    // The action is the single source of the state: the bar button is greyed with it, while the
    // navigation item disappears. The direct call below sets the first state, as the signal comes
    // only with a later change.
    auto follow = [this] {
        bbCancel->SetEnabled(aCancel->isEnabled());
        nbiCancel->SetVisible(aCancel->isEnabled());
    };
    connect(aCancel, &QAction::changed, this, follow);
    follow();
}

void TfmThreadedSQLEditor::SetDatabase(TMetaDatabase* database)
{
    // A busy grid keeps its database: the request is dropped without a message. CanChangeDatabase
    // gives the same answer beforehand.
    if (TThreadedDataFrame* frame = DataFrame(); frame && frame->IsBusy())
        return;
    TfmBaseSQLEditor::SetDatabase(database);
    // The grid works on the window's database: one made for another is replaced.
    if (TThreadedDataFrame* frame = DataFrame();
        frame && frame->Database() && GetDatabase() && frame->Database() != GetDatabase())
        RenewResultsFrame();
}

// Replaces the grid by a new one, and does nothing while the present one is busy. It also works
// when there is no grid yet, in which case it only creates one.
void TfmThreadedSQLEditor::RenewResultsFrame()
{
    TThreadedDataFrame* frame = DataFrame();
    if (frame && frame->IsBusy())
        return;
    if (frame) {
        ReleaseResultsFrame();
        frame->hide();
    }
    // The old grid goes once the new one is made: a deletion asked for before the new one
    // waits for its connect would be put off until after that wait.
    std::exception_ptr failure;
    // An error while making the new grid is held back until the old one has been handed over for
    // deletion, then thrown on. Left to pass at once, it would leave the released and hidden old
    // grid behind.
    try {
        CreateResultsFrame();
    } catch (...) {
        failure = std::current_exception();
    }
    if (frame) {
        // The grid's own call may still be on the stack (an asynchronous completion).
        TBaseDataFrame* old = frame;
        FreeDataFrameLater(old);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Empty statements and terminator changes don't count as predecessors. With an empty statement 0
// and a terminator change at 1, statement 2 is still the first.
bool TfmThreadedSQLEditor::IsFirstStatementOfText(int index) const
{
    for (int i = 0; i < index; ++i)
        if (TBaseStatement* statement = Parser()->GetStatement(i);
            statement && !statement->IsEmpty() && !statement->IsTerminatorChange())
            return false;
    return true;
}

bool TfmThreadedSQLEditor::CanChangeDatabase() const
{
    if (TThreadedDataFrame* frame = DataFrame(); frame && frame->IsBusy())
        return false;
    return TfmBaseSQLEditor::CanChangeDatabase();
}

// A running statement must accept its cancel before the window may close. A frame that is busy
// without running has nothing to cancel, so closing is refused until it is done. Only then is the
// base class asked.
bool TfmThreadedSQLEditor::FormCloseQuery()
{
    if (TThreadedDataFrame* frame = DataFrame()) {
        if (frame->IsRunning()) {
            if (!frame->CancelRun(!IsCloseRequested(), false))
                return false;
        } else if (frame->IsBusy()) {
            return false;
        }
    }
    return TfmBaseSQLEditor::FormCloseQuery();
}

void TfmThreadedSQLEditor::CancelExecution()
{
    // While the text is still being parsed there is no statement to stop, so a cancelled parse
    // ends the matter here.
    if (CancelRunParse())
        return;
    if (TThreadedDataFrame* frame = DataFrame(); frame && frame->IsRunning())
        frame->CancelRun(false, false);
    // A part of the run that has just ended takes no cancel: the next part is not started.
    if (FExecuting && FAsyncRun)
        FCancelPending = true;
}

void TfmThreadedSQLEditor::UpdateEditorActions()
{
    // The base class sets the actions first and a run then only takes some away. In the other
    // order the base could enable them again in the middle of a run. They come back with the first
    // call after the run.
    TfmBaseSQLEditor::UpdateEditorActions();
    TThreadedDataFrame* frame = DataFrame();
    const bool running = frame && frame->IsRunning();
    if (aCancel)
        aCancel->setEnabled((running && frame->CanCancel()) || RunParsing());
    if (running) {
        aRunQuery->setEnabled(false);
        aRunSelected->setEnabled(false);
        aRunUnderCursor->setEnabled(false);
        aExplainQuery->setEnabled(false);
        aCommit->setEnabled(false);
        aRollback->setEnabled(false);
    }
}

// The signal is connected here and not once in FormCreate, because RenewResultsFrame comes through
// here too and a new frame needs its own connection.
void TfmThreadedSQLEditor::CreateResultsFrame()
{
    TfmBaseSQLEditor::CreateResultsFrame();
    // Runs the grid starts itself (the refresh after a commit) disable the actions
    // too; they come back when the run ends.
    if (TThreadedDataFrame* frame = DataFrame())
        connect(frame, &TThreadedDataFrame::RunEnded, this, &TfmThreadedSQLEditor::UpdateEditorActions);
}

void TfmThreadedSQLEditor::ExecuteQuery(bool selectedOnly)
{
    TThreadedDataFrame* frame = DataFrame();
    if (frame && frame->IsBusy())
        return;
    const int tab = ActiveTab();
    // Caption and mode are taken once at the start: ShowStatementDone uses the caption later to
    // mark the execution point, and the callbacks decide by FAsyncRun how to go on. Both therefore
    // belong to the run and not to the moment they are read.
    FRunTabCaption = tab >= 0 ? tcHistory->tabText(tab) : QString();
    FAsyncRun = frame && frame->AsyncEnabled();
    FStopTimeDisplay = false;
    if (FAsyncRun)
        HideResultsPane();
    TfmBaseSQLEditor::ExecuteQuery(selectedOnly);
}

void TfmThreadedSQLEditor::AfterBatchExecuted(bool failed)
{
    // In an asynchronous run the loop's end only means that the first part was started;
    // ExecutionDone calls AfterExecution when the work is really over. In a synchronous run
    // FStopTimeDisplay tells of a failure already reported.
    if (FAsyncRun)
        return;
    TfmBaseSQLEditor::AfterBatchExecuted(FStopTimeDisplay || failed);
}

void TfmThreadedSQLEditor::ExplainQuery(const QString& text)
{
    // Set before the plan is prepared; ExecuteStatement tests it and doesn't explain again while
    // it is set.
    FPlanExplained = true;
    const bool wait = !FAsyncRun;
    if (wait)
        StartWait(true);
    // The destructor ends the wait on each way out, also when preparing or showing the plan
    // throws.
    struct Done {
        bool wait;
        ~Done()
        {
            if (wait)
                StopWait();
        }
    } done{wait};
    if (PreparePlan(text))
        ShowPlan();
    else
        ResetPlanTabs(true);
}

void TfmThreadedSQLEditor::ExecuteStatement(int index, bool selectedOnly, bool& stop)
{
    Q_UNUSED(selectedOnly);
    // Stored before anything can return, since StartNextStatement goes on from this index and
    // error reports and messages refer to it.
    FCurrentStatement = index;
    TBaseStatement* statement = Parser()->GetStatement(index);
    if (!statement || statement->IsTerminatorChange())
        return;
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    if (options && options->ExplainQuery && !FPlanExplained)
        ExplainQuery(statement->GetSQLText());
    StartStatement(index, statement->GetSQLText(), statement->IsExecuteStatement(), stop);
}

// Starts one statement on the grid. The caller's loop must end when stop comes back true; an
// asynchronous run then continues from ExecutionDone.
void TfmThreadedSQLEditor::StartStatement(int index, const QString& text, bool returnsRows,
                                          bool& stop)
{
    TThreadedDataFrame* frame = DataFrame();
    if (!frame)
        return;
    if (frame->IsGridAsync() != frame->AsyncEnabled())
        ResultsGridModeChanged();
    QString errorText;
    try {
        // The old data is closed before the grid mode and the SQL change. BeforeStatementStart
        // comes after SetSQL, so a derived editor finds the frame with the new text and can still
        // act before it runs.
        frame->CloseData(false);
        frame->ApplyGridMode(frame->StoredGridMode());
        frame->SetTableName(QString());
        frame->SetSQL(text);
        BeforeStatementStart(frame);
        auto tick = [this](double elapsed) { ShowElapsedTime(elapsed); };
        auto done = [this](bool cancelled, const QString& error, const QString& extra) {
            ExecutionDone(cancelled, error, extra);
        };
        // Only a statement that returns rows gets the third callback, which shows the grid as soon
        // as the first rows are there instead of at completion.
        if (returnsRows)
            frame->OpenWithResultCallback(tick, done, [this](TThreadedDataFrame*) {
                FirstResultsArrived();
            });
        else
            frame->OpenWithCallback(tick, done);
        // An asynchronous statement has only been started here, so the loop must not go on to the
        // next one. A synchronous run stops just when each result is to be shown and more
        // statements follow; after the last one stop stays as it was.
        if (FAsyncRun)
            stop = true;
        else if (EachResult() && returnsRows && HasMoreNonEmptyStatements(index))
            stop = true;
    } catch (const std::exception& error) {
        // Only database errors become a message in the editor; others are passed on. The open
        // transaction is rolled back before the error is shown.
        if (!IsDatabaseError(error))
            throw;
        if (frame->IsInTransaction())
            frame->RollbackWork();
        HideResultsPane();
        const auto* e = dynamic_cast<const Exception*>(&error);
        errorText = e ? e->Message() : QString::fromUtf8(error.what());
        stop = true;
        // An asynchronous start that failed ends the run without a message.
        if (FAsyncRun) {
            // Keeps a late timer tick from writing to the elapsed panel after the run has ended.
            FStopTimeDisplay = true;
            DropPendingLog();
            return;
        }
    }
    // A synchronous statement is reported from here, with the caught error text or an empty one
    // for success.
    UpdateEditorActions();
    if (!FAsyncRun)
        ExecutionDone(false, errorText, {});
}

// Hands several statements to the frame in one go. False means that no batch is under way and the
// statement at index has still to be run; true means that the batch was started or its failure
// already reported.
bool TfmThreadedSQLEditor::StartBatch(int index, bool& stop)
{
    TThreadedDataFrame* frame = DataFrame();
    if (!frame || !FAsyncRun || !frame->SupportsBatchRuns())
        return false;
    // A long run goes on in further batches: taking its statements stays short on this thread.
    constexpr size_t MaxStatements = 1000;
    std::vector<int> batch;
    QStringList texts;
    const int count = int(Parser()->GetStatementCount());
    // Collects from index up to the first statement RunsInBatch refuses, passing over empty ones
    // and terminator changes. If 4 and 6 are inserts it accepts, 5 is empty and 7 is refused, the
    // batch is 4 and 6.
    for (int i = index; i < count && batch.size() < MaxStatements; ++i) {
        TBaseStatement* statement = Parser()->GetStatement(i);
        if (!statement)
            break;
        if (i > index && (statement->IsEmpty() || statement->IsTerminatorChange()))
            continue;
        QString text = statement->GetSQLText();
        if (!RunsInBatch(i, text))
            break;
        batch.push_back(i);
        texts << std::move(text);
    }
    // Checked before any run state is changed, so a lone statement can take the ordinary way.
    if (batch.size() < 2)
        return false;
    if (frame->IsGridAsync() != frame->AsyncEnabled())
        ResultsGridModeChanged();
    HideResultsPane();
    // The batch state is set before the start because the callbacks read it. FBatchReported is the
    // position in FBatch of the next statement to report, not a statement index.
    FBatch = std::move(batch);
    FBatchReported = 0;
    FBatchRun = true;
    stop = true;
    QString errorText;
    try {
        frame->SetTableName(QString());
        const bool started = frame->ExecuteBatch(
            std::move(texts), [this](double elapsed) { ShowElapsedTime(elapsed); },
            [this](const std::vector<TBatchStatementResult>& results) { BatchResultsArrived(results); },
            [this](bool cancelled, const QString& error, const QString& extra) {
                ExecutionDone(cancelled, error, extra);
            });
        // Both flags go back, or the next ordinary completion would be taken for a batch's and
        // show no result.
        if (!started) {
            FBatchRun = false;
            stop = false;
            return false;
        }
    } catch (const std::exception& error) {
        if (!IsDatabaseError(error)) {
            FBatchRun = false;
            throw;
        }
        // FBatchRun stays set on this path; ExecutionDone clears it when the failure is reported
        // below.
        if (frame->IsInTransaction())
            frame->RollbackWork();
        const auto* e = dynamic_cast<const Exception*>(&error);
        errorText = e ? e->Message() : QString::fromUtf8(error.what());
    }
    UpdateEditorActions();
    // A batch that could not start fails at its first statement.
    if (!errorText.isEmpty())
        ExecutionDone(false, errorText, {});
    return true;
}

void TfmThreadedSQLEditor::BatchResultsArrived(const std::vector<TBatchStatementResult>& results)
{
    TThreadedDataFrame* frame = DataFrame();
    // The run goes on: output is queued and written in batches.
    FExecuting = true;
    // Results carry no index and are matched to FBatch by order. The position is kept across
    // calls, so they may arrive in several portions; any beyond the batch's end are ignored.
    for (const TBatchStatementResult& result : results) {
        if (FBatchReported >= FBatch.size())
            break;
        // For a batch of 4 and 6 the first result belongs to 4, which is not prepared again; the
        // second makes 6 the current statement and prepares it. This happens before the test for a
        // stopped result, so that ExecutionDone reports a failure at the right statement.
        const int index = FBatch[FBatchReported];
        // The first statement was made ready by the run's loop.
        if (FBatchReported++ > 0) {
            FCurrentStatement = index;
            PrepareStatementForRun(index);
        }
        // A failure or cancel is reported by the completion, at this statement.
        if (result.Stopped)
            break;
        bool hasHeader = false;
        QString text;
        if (frame)
            frame->GetExecutedMessage(result.RowsAffected, result.ElapsedMs, hasHeader, text);
        if (hasHeader)
            ShowWarningIcon();
        ShowResultMessage(text);
        if (TBaseStatement* statement = Parser()->GetStatement(index))
            RememberExecutedStatement(statement->GetKind());
    }
}

void TfmThreadedSQLEditor::ShowElapsedTime(double elapsed)
{
    if (FStopTimeDisplay)
        return;
    // The time comes as a fraction of a day, and 86400000 is a day in milliseconds: 0.0001 gives
    // 8640 ms, shown as 00:00:08. Adding 0.5 rounds to the nearest millisecond. QTime wraps at
    // midnight, so a run longer than a day starts again from zero.
    const QTime time = QTime(0, 0).addMSecs(int(elapsed * 86400000.0 + 0.5));
    if (stEditor && stEditor->PanelCount() > kElapsedPanel)
        stEditor->SetPanelText(kElapsedPanel, time.toString(QStringLiteral("hh:mm:ss")));
}

void TfmThreadedSQLEditor::RestoreCharsetPanel()
{
    if (frmEdit)
        frmEdit->ShowCharsetPanel();
}

// An empty error text stands for a cancel by the user. Rows that are still active stay visible;
// otherwise the results pane is hidden.
void TfmThreadedSQLEditor::ReportRunFailure(const QString& errorText)
{
    FStopTimeDisplay = true;
    DropPendingLog();
    TThreadedDataFrame* frame = DataFrame();
    if (frame && frame->IsDataActive())
        ShowResultsPane();
    else
        HideResultsPane();
    // The grid's own prefix leads; a cancel adds its sentence below it.
    QString text;
    if (frame)
        frame->GetResultPrefix(text);
    if (errorText.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += Loc("sCanceledByUser", "Query execution was canceled by user request.");
    }
    ShowStatementError(TidyError(errorText), true, text, ErrorLine(), ErrorEnd(), ErrorStart());
}

// Shows the outcome of the current statement. True means that the run pauses at this result
// because more statements follow and each result is to be seen; ExecutionDone then starts nothing
// further.
bool TfmThreadedSQLEditor::ShowStatementDone()
{
    TThreadedDataFrame* frame = DataFrame();
    bool batch = false;
    if (frame && frame->IsDataActive()) {
        ShowResultsPane();
        if (FSwitchToResults && frame->parentWidget() == tsResults)
            Pages->SetActivePage(tsResults);
        if (frame->HasData() && EachResult() && HasMoreNonEmptyStatements(FCurrentStatement)) {
            SetExecutionPoint(ErrorLine(), FRunTabCaption);
            SetBatchMode(true);
            batch = true;
        }
    } else {
        HideResultsPane();
    }
    if (frame) {
        bool hasHeader = false;
        QString text;
        frame->GetResultMessage(hasHeader, text);
        if (hasHeader)
            ShowWarningIcon();
        // The message is written also when no rows are shown, for instance with the affected rows
        // of an update.
        ShowResultMessage(text);
    }
    if (TBaseStatement* statement = Parser()->GetStatement(FCurrentStatement))
        RememberExecutedStatement(statement->GetKind());
    return batch;
}

// Starts the next statement that PrepareStatementForRun accepts, skipping the others. False means
// that none was left and the run is over.
bool TfmThreadedSQLEditor::StartNextStatement()
{
    const int count = int(Parser()->GetStatementCount());
    for (int i = FCurrentStatement + 1; i < count; ++i) {
        if (!PrepareStatementForRun(i))
            continue;
        // The value is not needed here: there is no loop to end, and the next completion decides
        // how to go on.
        bool stop = false;
        FExecuting = true;
        ExecuteStatement(i, FRunSelectedOnly, stop);
        return true;
    }
    return false;
}

void TfmThreadedSQLEditor::ExecutionDone(bool cancelled, const QString& errorText,
                                         const QString& extra)
{
    Q_UNUSED(extra);
    // Both flags are taken and cleared at once, because StartNextStatement below may begin new
    // work that must not find the old values.
    const bool batchRun = std::exchange(FBatchRun, false);
    const bool cancelPending = std::exchange(FCancelPending, false);
    const bool failed = cancelled || !errorText.isEmpty();
    FRunFailed = failed;
    ClearExecutionPoint();
    RestoreCharsetPanel();
    if (failed) {
        FExecuting = false;
        // A cancel is passed on as an empty text even if the frame gave an error with it, so the
        // message speaks of the cancel.
        ReportRunFailure(cancelled ? QString() : errorText);
        if (FAsyncRun)
            AfterExecution(true);
        UpdateEditorActions();
        return;
    }
    // A batch showed each statement's message as its result arrived.
    if (batchRun)
        HideResultsPane();
    const bool batch = !batchRun && ShowStatementDone();
    // A cancel that came between two parts counts only if statements are left to skip. After the
    // last one there is nothing to prevent, and the run ends as a success.
    if (FAsyncRun && !batch && cancelPending && HasMoreNonEmptyStatements(FCurrentStatement)) {
        FRunFailed = true;
        FExecuting = false;
        ReportRunFailure(QString());
        AfterExecution(true);
        UpdateEditorActions();
        return;
    }
    // When another statement was started the run isn't over: its completion comes back to this
    // method, and the closing steps below wait for the last one.
    if (FAsyncRun && !batch && StartNextStatement())
        return;
    // Reached when no statement is left and also when the run pauses at a result, so the closing
    // steps are done in both cases.
    if (FAsyncRun) {
        FExecuting = false;
        AfterExecution(false);
        RefreshExplorerObjects();
        FlushMessages();
    }
    UpdateEditorActions();
}

// Brings up the grid while the statement may still be fetching. If results are not shown one by
// one, a result followed by another executable statement is passed over.
void TfmThreadedSQLEditor::FirstResultsArrived()
{
    TThreadedDataFrame* frame = DataFrame();
    TBaseStatement* statement = Parser()->GetStatement(FCurrentStatement);
    if (!frame || !statement || !statement->IsExecuteStatement() || !frame->HasData())
        return;
    if (!EachResult() && Parser()->HasExecutableStatementAfter(FCurrentStatement))
        return;
    ShowResultsPane();
    // With rows on screen the run no longer counts as executing, so CancelExecution sets no
    // pending cancel from here on; StartNextStatement sets the flag again.
    FExecuting = false;
    if (FSwitchToResults && frame->parentWidget() == tsResults)
        Pages->SetActivePage(tsResults);
}

} // namespace harlock
