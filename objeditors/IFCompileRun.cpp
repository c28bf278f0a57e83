/*
 * Runs a sequence of DDL and data statements in one transaction and keeps a state (ticked, run,
 * failed, error place) for each. Execute walks the sequence by index, hands server calls to
 * RunServerWork so that this thread can go on serving events, and reports each outcome by signal.
 * Runs of data rows go through a shared prepared statement, other statements through FQuery.
 * SetDatabase, SetConnection and SetSequence come first, since the run uses what they set. Execute
 * neither commits nor rolls back: the transaction stays open until Commit, Rollback or the
 * destructor ends it.
 */
#include "objeditors/IFCompileRun.h"

#include "ddl/IBCompressedBlobFile.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBScriptStatements.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/DataRowShape.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Exception.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFErrors.h"
#include "settings/IBOptions.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

namespace harlock {

namespace {

// The text the server runs: no leading white space, no trailing terminator.
QString PreparedStatementText(const QString& text)
{
    QString sql = text.trimmed();
    // Trimming again after each cut removes separated terminators as well: "X ; ;" becomes "X ;"
    // and then "X".
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

bool AutograntsOn()
{
    // Without tool options autogrants count as off.
    TIBToolOptions* tools = AppIBToolOptions();
    return tools && tools->GetObjEditors()->StoredProc.Autogrants;
}

// The window kind of the object a statement creates or alters, for its autogrants.
int AutoGrantGroup(int kind)
{
    switch (kind) {
    case skCreateView:
        return ogViews;
    case skCreateProcedure:
    case skAlterProcedure:
        return ogProcedures;
    case skCreateTrigger:
    case skAlterTrigger:
        return ogTriggers;
    // AddAutoGrants takes a negative group as nothing to grant.
    default:
        return -1;
    }
}

QString ErrorTextOf(const EFIBError& error, const QString& prefix)
{
    QString message = error.IBMessage();
    if (message.isEmpty())
        message = error.Message();
    message = StripMessagePrefix(message, prefix);
    if (IsConnectionLostError(error)) {
        // The transaction went with the connection: nothing of the run is applied.
        QString detail = message;
        // The message may open with the lost-connection text itself. It is cut off with the dots
        // and line breaks after it, so that the text rebuilt below says it once and puts the
        // remaining detail on its own line.
        if (detail.startsWith(ConnectionLostText()))
            detail = detail.mid(ConnectionLostText().size());
        while (detail.startsWith(QLatin1Char('.')) || detail.startsWith(QLatin1Char('\r')) ||
               detail.startsWith(QLatin1Char('\n')))
            detail.remove(0, 1);
        message = ConnectionLostText() +
                  LocalizeMessage(QStringLiteral("sChangeNotApplied"), QStringLiteral(": the change was not applied."));
        if (!detail.isEmpty())
            message += QStringLiteral("\r\n") + detail;
    }
    // The default format puts "SQL Code" straight after the message, so the line break has to come
    // from here.
    message += QStringLiteral("\r\n");
    return LocalizeFormat(QStringLiteral("idsIBError"),
                          QStringLiteral("%sSQL Code: %d\r\nIB Error Number: %d"),
                          {message, error.SQLCode(), error.IBErrorCode()});
}

// Runs the work on a worker thread while this one serves its events; on a thread other
// than the application's the work runs in place.
void RunWithoutWindow(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Work that runs in place throws straight to the caller, and no events are served meanwhile.
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    // An exception must not leave the thread's function. It is carried over and rethrown on the
    // calling thread, where the callers' EFIBError handlers can catch it.
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    worker->start();
    // A finish before the loop runs has queued its quit already.
    {
        const TDeferredDeleteHold hold;
        loop.exec();
    }
    // The worker uses this frame's variables by reference, so it must have ended before the
    // failure is read and the frame is left.
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

// Nests the elements of an array value by its bounds, one list level per dimension.
QVariant NestArray(const TBlobFileArray& value, size_t dimension, qsizetype& at)
{
    // The position is shared by the whole recursion, so the last dimension varies fastest: bounds
    // 1..2 and 0..1 over the elements a, b, c, d give ((a, b), (c, d)).
    QVariantList level;
    if (dimension >= value.Bounds.size())
        return value.Elements.value(at++);
    // Both bounds are inclusive and need not start at 0 or 1.
    const auto [low, high] = value.Bounds[dimension];
    for (int32_t i = low; i <= high; ++i)
        level << NestArray(value, dimension + 1, at);
    return level;
}

// A query parameter as the BLOB file fills it, under its own name or the reference's.
class TQueryBlobParam : public TIFBlobParam {
public:
    // Holds a reference to the query's parameter, so it must not outlive the query's prepared
    // statement.
    explicit TQueryBlobParam(TFIBXSQLVAR& var, QString name = {})
        : FVar(var), FName(std::move(name))
    {
    }
    QString Name() const override { return FName.isEmpty() ? FVar.Name() : FName; }
    // The type and the number are ignored; only the value setters below reach the parameter.
    void SetDataType(int32_t) override {}
    void SetNumber(int32_t) override {}
    void SetAsWideString(const QString& value) override { FVar.SetAsString(value); }
    void SetAsBytes(const QByteArray& value) override { FVar.SetAsBlob(value); }
    void SetAsArray(const TBlobFileArray& value) override
    {
        // An array without bounds has no elements to nest and leaves the parameter cleared.
        if (value.Bounds.empty()) {
            FVar.Clear();
            return;
        }
        qsizetype at = 0;
        FVar.SetAsArray(NestArray(value, 0, at));
    }

private:
    TFIBXSQLVAR& FVar;
    QString FName;
};

// Binds a data row's values to its prepared shape as its literals would give them; false
// when a value would reach the column otherwise than its literal does.
bool BindDataRow(TFIBQuery& query, const QList<TRowLiteral>& values,
                 TIFCompressedBlobFile* blobFile)
{
    // The query must have one parameter for each value, which ExecuteDataRow checks first.
    // Returning false halfway may leave some parameters filled; that does no harm, because the
    // next row clears each one before use.
    for (int i = 0; i < int(values.size()); ++i) {
        TFIBXSQLVAR& param = query.Params(i);
        const TRowLiteral& value = values[i];
        const int type = param.SQLType();
        // The prepared query still holds the previous row's value here. For a NULL this call is
        // the whole binding.
        param.Clear();
        switch (value.Kind) {
        case TRowLiteral::NullValue:
            break;
        case TRowLiteral::Parameter: {
            TQueryBlobParam blobParam(param, value.Text);
            QString reference;
            // A reference that cannot be resolved here sends the row back to ExecuteOnServer,
            // which runs it with its own text.
            if (!blobFile || !blobFile->ReadParamValue(&blobParam, reference))
                return false;
            break;
        }
        case TRowLiteral::ExactNumber:
            if (type == SQL_BLOB || type == SQL_ARRAY)
                return false;
            param.SetAsExactLiteral(value.Unscaled, value.Scale);
            break;
        case TRowLiteral::ApproximateNumber:
            // Both the literal and a text reach a floating column through the same conversion.
            if (type != SQL_DOUBLE && type != SQL_FLOAT && type != SQL_D_FLOAT)
                return false;
            if (!param.SetAsTextLiteral(value.Text))
                return false;
            break;
        case TRowLiteral::QuotedText:
            // The type is tested first, so a text literal is not even tried on a BLOB or array
            // column.
            if (type == SQL_BLOB || type == SQL_ARRAY || !param.SetAsTextLiteral(value.Text))
                return false;
            break;
        }
    }
    return true;
}

} // namespace

TIFCompileRun::TIFCompileRun(QObject* parent) : QObject(parent)
{
    // Both sequences exist from the start, so Count and State work before a database is set.
    FSequence = std::make_unique<TIFCompileBlobSequence>(nullptr);
    FExecuted = std::make_unique<TIFCompileBlobSequence>(nullptr);
    FTransaction = std::make_unique<TFIBTransaction>();
    FTransaction->SetName(QStringLiteral("FTransaction"));
    FTransaction->SetTimeoutAction(0);
}

TIFCompileRun::~TIFCompileRun()
{
    // The BLOB file and the query go before the transaction, which the query still points to.
    SetBlobFileName(QString());
    if (FQuery)
        FQuery->Close();
    FQuery.reset();
    // Work that was not committed is rolled back here, directly on this thread. Errors are
    // swallowed because a destructor must not throw.
    if (FTransaction && FTransaction->Active()) {
        try {
            FTransaction->Rollback();
        } catch (const std::exception&) {
        }
    }
}

void TIFCompileRun::SetDatabase(TIFDatabase* database)
{
    FDatabase = database;
    FSequence = std::make_unique<TIFCompileBlobSequence>(nullptr);
    FExecuted = std::make_unique<TIFCompileBlobSequence>(nullptr);
    // The states belong to the sequence by index, so they are dropped along with it.
    FStates.clear();
    if (database)
        FTransaction->SetTRParams(database->MetaTransactProps());
}

void TIFCompileRun::SetConnection(TpFIBDatabase* connection)
{
    FConnection = connection;
    FTransaction->SetDefaultDatabase(connection);
    // A fresh query replaces the one bound to the former connection. It shares FTransaction, so
    // its statements and the data rows are committed or rolled back together.
    FQuery = std::make_unique<TFIBQuery>();
    FQuery->SetName(QStringLiteral("FQuery"));
    FQuery->SetDatabase(connection);
    FQuery->SetTransaction(FTransaction.get());
    FQuery->SetParamCheck(true);
    FQuery->SetGoToFirstRecordOnExecute(false);
}

void TIFCompileRun::SetSequence(TIFCompileSequence* sequence)
{
    FSequence->Assign(*sequence);
    // One new state per statement: ticks and errors of an earlier sequence must not show up at the
    // same index of this one.
    FStates.assign(size_t(FSequence->Count()), TStatementState());
}

int64_t TIFCompileRun::Count() const
{
    return FSequence->Count();
}

void TIFCompileRun::SyncStates()
{
    // Statements appended to the sequence (autogrants, a view's own additions) are ticked.
    if (const auto count = size_t(FSequence->Count()); FStates.size() < count)
        FStates.resize(count);
}

TIFCompileRun::TStatementState TIFCompileRun::State(int64_t index) const
{
    if (index >= 0 && index < int64_t(FStates.size()))
        return FStates[size_t(index)];
    // A statement appended since the last run is ticked; none is out of range.
    TStatementState state;
    // With 3 states and 5 statements, index 4 reads as ticked and index 7 as unticked.
    state.Ticked = index >= 0 && index < Count();
    return state;
}

void TIFCompileRun::SetTicked(int64_t index, bool ticked)
{
    // Growing the states first lets a statement appended since the last run be unticked too; an
    // index beyond the sequence is ignored.
    SyncStates();
    if (index >= 0 && index < int64_t(FStates.size()))
        FStates[size_t(index)].Ticked = ticked;
}

bool TIFCompileRun::RunServerWork(const std::function<void()>& work,
                                  const std::function<void()>& cancel)
{
    // An installed ServerWork gets both functions, and its result tells whether the work was
    // carried through. Without one the cancel function is not used.
    if (ServerWork)
        return ServerWork(work, cancel);
    RunWithoutWindow(work);
    return true;
}

void TIFCompileRun::CancelCall()
{
    // Cancels at the connection, for calls that publish no statement handle: start, commit,
    // rollback and the BLOB copy. FCancelRequested stops the work at hand and is reset by the next
    // transaction start, while FCancelled marks the whole run and is reset only by Execute.
    FCancelRequested = true;
    FCancelled = true;
    if (FConnection)
        FConnection->CancelOperation();
}

void TIFCompileRun::StartTransaction()
{
    // An active transaction is kept, so a second run continues in the work of the first.
    if (FTransaction->Active())
        return;
    FCancelRequested = false;
    bool started = false;
    try {
        started = RunServerWork([this] { FTransaction->StartTransaction(); }, [this] { CancelCall(); });
    } catch (const std::exception&) {
        // The cancelled call's own error (or the dropped attachment's) tells nothing more.
        if (!FCancelRequested)
            throw;
    }
    // A cancel counts even when the start itself got through. The quiet exception leaves Execute
    // before it emits started.
    if (!started || FCancelRequested)
        throw EQuietException(QStringLiteral("The compile was cancelled"));
}

void TIFCompileRun::Rollback()
{
    if (!FTransaction->Active())
        return;
    if (FQuery)
        FQuery->Close();
    RunServerWork([this] { FTransaction->Rollback(); }, [this] { CancelCall(); });
}

bool TIFCompileRun::Commit()
{
    try {
        if (FQuery)
            FQuery->Close();
        RunServerWork([this] { FTransaction->Commit(); }, [this] { CancelCall(); });
    } catch (const EFIBError& e) {
        // The server defers much DDL work to the commit, so an error here belongs to no single
        // statement. It is recorded on the last one, index 4 of 5. No signal follows and the
        // transaction is not rolled back: the caller reads the state and decides.
        if (Count() > 0)
            RecordError(Count() - 1, e);
        return false;
    }
    return true;
}

// ---- statements

void TIFCompileRun::SetBlobFileName(const QString& name)
{
    // A file already open under this name is kept. If opening it failed before, the name matches
    // but FBlobFile is null, so the open is tried again.
    if (name.compare(FBlobFileName, Qt::CaseInsensitive) == 0 && (FBlobFile || name.isEmpty()))
        return;
    FBlobFile.reset();
    FBlobFileName = name;
    if (!name.isEmpty())
        FBlobFile = std::make_unique<TIFCompressedBlobFile>(name, 0, false, 0, false);
}

void TIFCompileRun::ExecuteStatement(TIFCompileStatement* statement)
{
    const int kind = statement->GetKind();
    // This statement never reaches the server; it chooses the file that parameters of the
    // following statements are read from.
    if (kind == skSetBlobFile) {
        SetBlobFileName(statement->GetArgumentText().trimmed());
        return;
    }
    FRunningHandle = 0;
    // The copy publishes no handle of its own here, so its cancel goes to the connection. The
    // other statements publish theirs in ExecutePublished and can be cancelled singly.
    if (kind == sInsertingBlobData) {
        TIFDatabase* database = FDatabase;
        TFIBTransaction* transaction = FTransaction.get();
        const QString sql = statement->GetSQLText();
        RunServerWork([&] { ExecuteCopyBlobDataStatement(database, sql, false, transaction); },
                      [this] { CancelCall(); });
        return;
    }
    RunServerWork([this, statement] { ExecuteOnServer(statement); }, [this] { Cancel(); });
}

void TIFCompileRun::ExecuteOnServer(TIFCompileStatement* statement)
{
    const QString sql = PreparedStatementText(statement->GetSQLText());
    QStringList values;
    if (const auto* blob = dynamic_cast<const TIFCompileBlobStatement*>(statement))
        values = blob->BlobTexts;
    TFIBQuery* query = FQuery.get();
    TIFCompressedBlobFile* blobFile = FBlobFile.get();
    query->Close();
    query->SetSQLText(sql);
    query->Prepare();
    const int count = query->ParamCount();
    // Values match by parameter position, not by a running count: when parameter 0 is found in the
    // BLOB file, parameter 1 still takes values[1].
    for (int i = 0; i < count; ++i) {
        // A reference into the open BLOB file, else the statement's own value.
        if (blobFile) {
            TQueryBlobParam param(query->Params(i));
            QString reference;
            if (blobFile->ReadParamValue(&param, reference))
                continue;
        }
        if (i >= values.size())
            break;
        query->Params(i).SetAsString(values[i]);
    }
    ExecutePublished(*query);
}

int64_t TIFCompileRun::ExecuteDataRows(int64_t from, int64_t to, std::exception_ptr& failure)
{
    FRunningHandle = 0;
    // Ends as the index of the first row not executed. For rows 3 to 7 (to is 8) with an error in
    // row 5 it returns 5, so the caller knows 3 and 4 went in. The error is handed back in failure
    // instead of thrown, as a throw would lose that index.
    int64_t done = from;
    RunServerWork(
        [&] {
            // Rows of one shape share one prepared statement, kept for this run.
            TFIBQuery rows;
            rows.SetDatabase(FConnection);
            rows.SetTransaction(FTransaction.get());
            rows.SetParamCheck(true);
            rows.SetGoToFirstRecordOnExecute(false);
            // A query apart from FQuery lets an odd row run through ExecuteOnServer without
            // disturbing the statement prepared for its neighbours.
            const auto free = qScopeGuard([&] { rows.FreeHandle(); });
            QString prepared;
            for (; done < to && !FCancelRequested; ++done) {
                try {
                    TIFCompileStatement* statement = FSequence->GetStatement(done);
                    if (!ExecuteDataRow(statement, rows, prepared))
                        ExecuteOnServer(statement);
                } catch (...) {
                    // Returning from inside the loop skips its increment, so done still names the
                    // row that failed.
                    failure = std::current_exception();
                    return;
                }
            }
        },
        [this] { Cancel(); });
    return done;
}

bool TIFCompileRun::ExecuteDataRow(TIFCompileStatement* statement, TFIBQuery& rows,
                                   QString& prepared)
{
    // Dialect 1 reads a decimal literal as a double.
    if (FConnection->SQLDialect() != 3)
        return false;
    QString shape;
    QList<TRowLiteral> values;
    // False means the row was not executed, and the caller then runs it as an ordinary statement.
    if (!SplitDataRow(PreparedStatementText(statement->GetSQLText()), shape, values))
        return false;
    if (shape != prepared) {
        // Cleared before the new text is prepared: if Prepare throws, the old shape must not pass
        // for what the query holds.
        prepared.clear();
        rows.SetSQLText(shape);
        rows.Prepare();
        prepared = shape;
    }
    // The counts are compared first because BindDataRow indexes the parameters by value.
    if (rows.ParamCount() != values.size() || !BindDataRow(rows, values, FBlobFile.get()))
        return false;
    ExecutePublished(rows);
    return true;
}

void TIFCompileRun::ExecutePublished(TFIBQuery& query)
{
    TpFIBDatabase* connection = FConnection;
    const isc_stmt_handle handle = *query.Handle();
    // The handle is published before the cancel flag is read, while Cancel sets the flag before it
    // reads the handle. Keep both orders: whichever side comes second then notices the other, and
    // a cancel between Prepare and ExecQuery is not lost.
    FRunningHandle = handle;
    // Also runs when the query throws. A cancel still pending for this handle is withdrawn, so it
    // cannot hit a later execution.
    const auto unpublish = qScopeGuard([&] {
        FRunningHandle = 0;
        connection->WithdrawCancel(handle);
    });
    // A Cancel that came before the handle was published stops the call at once.
    if (FCancelRequested)
        connection->CancelStatement(handle, true);
    query.ExecQuery();
    query.Close();
}

void TIFCompileRun::Cancel()
{
    FCancelRequested = true;
    FCancelled = true;
    // A handle of 0 means no statement is executing; the flag alone then stops the row loop or the
    // next ExecutePublished.
    if (const uint32_t handle = FRunningHandle; handle && FConnection)
        FConnection->CancelStatement(handle, true);
}

// ---- results

void TIFCompileRun::RecordError(int64_t index, const EFIBError& error)
{
    TIFCompileStatement* statement = FSequence->GetStatement(index);
    // Must come before the reference is taken, since growing FStates would leave it dangling.
    SyncStates();
    TStatementState& state = FStates[size_t(index)];
    state.Failed = true;
    state.ErrorText = ErrorTextOf(error, objectName());
    const QStringList lines = statement->GetSQLText().split(QLatin1Char('\n'));
    // The place is in the server's full message when the error's short SQL message (such
    // as "Invalid token") names none.
    int column = -1, line = -1;
    QString located = error.SQLMessage().isEmpty() ? error.Message() : error.SQLMessage();
    if (!LocateErrorPosition(&error, {}, lines, column, line, 0) || line < 0) {
        // The second attempt searches the displayed text, so the column below must be read from
        // that same text.
        located = state.ErrorText;
        if (!LocateErrorPosition(nullptr, state.ErrorText, lines, column, line, 0) || line < 0)
            column = line = -1;
    }
    // The server counts columns from 1; the state counts them from 0.
    static const QRegularExpression serverColumn(QStringLiteral("(?i)(?:COLUMN|CHAR) +(\\d+)"));
    // "column 7" becomes 6, and a 0 stays 0 instead of turning into -1, which means no place.
    // Without a match the column found above stands.
    if (line >= 0)
        if (const QRegularExpressionMatch m = serverColumn.match(located); m.hasMatch())
            column = qMax(0, m.captured(1).toInt() - 1);
    state.ErrorLine = line;
    state.ErrorColumn = column;
    statement->ErrorText = state.ErrorText;
    statement->SetErrorLine(line);
    statement->SetErrorPosition(column);
    statement->SetErrorCode(error.SQLCode());
}

void TIFCompileRun::AddAutoGrants(int64_t index)
{
    TStatementState& state = FStates[size_t(index)];
    TIFCompileStatement* statement = FSequence->GetStatement(index);
    const int group = AutoGrantGroup(statement->GetKind());
    // GrantsAdded outlives the run, so executing the same sequence again does not append the
    // grants twice.
    if (state.GrantsAdded || group < 0 || !FDatabase || !AutograntsOn())
        return;
    state.GrantsAdded = true;
    // The grants join FSequence itself. Execute reads Count anew each time round, so they run
    // later in the same pass. The reference to the state must not be used after SyncStates, which
    // may move the states.
    BuildAutoGrantsFromText(FDatabase, FSequence.get(), statement->GetArgumentText(), group,
                            statement->GetSQLText());
    SyncStates();
}

void TIFCompileRun::Succeeded(int64_t index)
{
    TIFCompileStatement* statement = FSequence->GetStatement(index);
    TStatementState& state = FStates[size_t(index)];
    state.Run = true;
    state.Failed = false;
    state.ErrorText.clear();
    state.ErrorLine = state.ErrorColumn = -1;
    statement->ErrorText.clear();
    if (statement->HasErrorLocation()) {
        statement->SetErrorPosition(-1);
        statement->SetErrorLine(-1);
        statement->SetErrorCode(0);
    }
    FExecuted->AddStatement(statement);
    // The grants are in the sequence before listeners hear of the success. The local state
    // reference may be invalid after this call.
    AddAutoGrants(index);
    Q_EMIT statementFinished(index, soSucceeded, QString(), -1, -1);
}

void TIFCompileRun::Failed(int64_t index, const EFIBError& error)
{
    FStates[size_t(index)].Run = true;
    RecordError(index, error);
    // Fetched again because RecordError may have grown the states.
    const TStatementState& state = FStates[size_t(index)];
    Q_EMIT statementFinished(index, soFailed, state.ErrorText, state.ErrorLine, state.ErrorColumn);
}

void TIFCompileRun::NotRun(int64_t index, bool untick)
{
    TStatementState& state = FStates[size_t(index)];
    state.Run = state.Failed = false;
    // Statements left over after a stop lose their tick, so a repeated run skips them unless they
    // are ticked again.
    if (untick)
        state.Ticked = false;
    Q_EMIT statementFinished(index, soNotRun, QString(), -1, -1);
}

bool TIFCompileRun::Execute(TRunMode mode)
{
    // A run does not nest (a timer served while it waits cannot start it again).
    if (FRunning)
        return false;
    FCancelRequested = false;
    FCancelled = false;
    FRunning = true;
    // Resets the flag on every way out, including an exception from StartTransaction.
    const auto running = qScopeGuard([this] { FRunning = false; });
    FExecuted->Clear();
    SyncStates();
    StartTransaction();
    Q_EMIT started();
    bool success = true;
    bool stopped = false;
    const auto ticked = [this](int64_t i) { return FStates[size_t(i)].Ticked; };
    // The count is read again for each statement: a statement may append others.
    for (int64_t i = 0; i < Count(); ++i) {
        SyncStates();
        if (stopped || !ticked(i)) {
            NotRun(i, stopped);
            continue;
        }
        int64_t rowsEnd = i;
        // Only this mode may batch, because a batch ends at its first failure. With a CREATE at 0,
        // rows at 1 to 4 and a trigger at 5, rowsEnd becomes 5 at i = 1 and four rows go in one
        // call. A lone row takes the ordinary path below.
        if (mode == rmStopAtFailure)
            while (rowsEnd < Count() && ticked(rowsEnd) &&
                   FSequence->GetStatement(rowsEnd)->GetKind() == sInsertingData)
                ++rowsEnd;
        if (rowsEnd - i > 1) {
            // Rows of a data copy run in one worker call: one hand-over instead of one per row.
            std::exception_ptr failure;
            const int64_t done = ExecuteDataRows(i, rowsEnd, failure);
            // These rows have already been executed; their signals follow in order only now, and i
            // ends on the first row that was not.
            for (; i < done; ++i) {
                Q_EMIT statementStarted(i);
                Succeeded(i);
            }
            if (failure) {
                Q_EMIT statementStarted(i);
                try {
                    // Only a server error is recorded against the row; any other exception leaves
                    // Execute from here.
                    std::rethrow_exception(failure);
                } catch (const EFIBError& e) {
                    Failed(i, e);
                }
                success = false;
                stopped = true;
            } else if (done < rowsEnd) {
                // Cancelled between two rows.
                NotRun(i, true);
                stopped = true;
            } else {
                // Here i equals rowsEnd, and the loop's own increment would skip that statement: 5
                // goes back to 4 and then on to 5.
                --i;
            }
            continue;
        }
        TIFCompileStatement* statement = FSequence->GetStatement(i);
        Q_EMIT statementStarted(i);
        bool succeeded = true;
        try {
            ExecuteStatement(statement);
        } catch (const EFIBError& e) {
            succeeded = false;
            Failed(i, e);
            success = false;
            // In the other mode the run goes on with the next statement, though its result stays
            // false.
            stopped = mode == rmStopAtFailure;
        }
        if (succeeded)
            Succeeded(i);
        // A cancel that arrives too late to interrupt the statement still stops the ones after it.
        if (FCancelRequested)
            stopped = true;
    }
    // A cancelled run does not count as a success, even when no statement failed.
    success = success && !FCancelled;
    Q_EMIT finished(success, FCancelled);
    return success;
}

} // namespace harlock
