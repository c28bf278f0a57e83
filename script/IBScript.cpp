/*
 * Runs the statements of an InterBase or Firebird script against the server. ExecuteStatement
 * passes the current statement to DispatchStatement, which picks a handler by kind; the handlers
 * connect when needed, start transactions and send text through the shared FQuery. Literal INSERTs
 * can take a second path: DeferStatement holds them in FHeld and FlushDeferred sends rows of one
 * shape together. EndConnection closes a stretch of work: it flushes held rows, settles open
 * transactions and frees what depends on the connection before releasing it. Cancel works through
 * a helper thread that watches the call marked by TCallMark, and FCallLock guards what they share.
 */
#include "script/IBScript.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBNames.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "sqlparse/script/InsertShape.h"
#include "servers/IFServer.h"
#include "script/ScriptRunRepository.h"
#include "sqlparse/script/IBParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace harlock {

namespace {

// Strips one pair of matching quotes and undoes the doubling inside: 'it''s' becomes it's, while a
// lone or unmatched quote stays. Blanks outside the quotes go, blanks inside remain.
QString Unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') &&
        text.back() == text.front()) {
        const QChar q = text.front();
        text = text.mid(1, text.size() - 2);
        text.replace(QString(2, q), QString(q));
    }
    return text;
}

// The value of a "WORD 'value'" clause line, when the line is that clause.
bool ClauseValue(const QString& line, const char* word, QString& value)
{
    const QString head = QLatin1String(word);
    if (!line.startsWith(head, Qt::CaseInsensitive))
        return false;
    // The keyword must end here: USERNAME X is not a USER clause. A line holding just the word
    // does count and gives an empty value. On false, value is untouched, which callers that loop
    // over several lines rely on.
    if (line.size() > head.size() && !line.at(head.size()).isSpace())
        return false;
    value = Unquoted(line.mid(head.size()));
    return true;
}

// The text without its TRANSACTION clause, which only the script knows: the
// statement runs on the transaction the clause names.
QString WithoutTransactionClause(const TIFDMLStatement* dml, const QString& text)
{
    if (!dml || !dml->HasTransactionClause())
        return text;
    const QString word = QStringLiteral("TRANSACTION");
    // The search begins two characters before the place the parser reported and accepts a hit up
    // to two after it; failing that, the text is searched from its start. In INSERT TRANSACTION T1
    // INTO A the word starts at 7 and ends at 18, the name ends at 21, and the blank put in their
    // place keeps INSERT and INTO apart.
    const qsizetype expected = qsizetype(dml->TransactionStart() - dml->StartPosition);
    qsizetype at = text.indexOf(word, std::max<qsizetype>(0, expected - 2), Qt::CaseInsensitive);
    if (at < 0 || at > expected + 2)
        at = text.indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    qsizetype end = at + word.size();
    while (end < text.size() && text.at(end).isSpace())
        ++end;
    if (end < text.size() && text.at(end) == u'"') {
        const qsizetype close = text.indexOf(u'"', end + 1);
        if (close < 0)
            return text;
        end = close + 1;
    } else {
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_' ||
                                     text.at(end) == u'$'))
            ++end;
    }
    return text.left(at) + u' ' + text.mid(end);
}

bool IsCancelError(const EFIBError& error)
{
    return error.IBErrorCode() == isc_cancelled;
}

} // namespace

// A literal INSERT held for a batch.
struct TIBScript::THeld {
    TBaseStatement* Statement = nullptr;
    // Taken from a parse that frees its statements once run.
    std::unique_ptr<TBaseStatement> Owned;
    TLiteralInsert Insert;
};

TIBScript::TIBScript()
{
    FQuery = std::make_unique<TFIBQuery>();
    FQuery->SetName(QStringLiteral("ScriptQuery"));
    OnGetStatementAction = [](TBaseStatement* statement, int32_t& action) {
        action = statement ? TIFServer::ClassifyConnectStatement(statement->GetKind()) : saNone;
    };
}

TIBScript::~TIBScript()
{
    StopCanceller();
    FHeld.clear();
    FShapes.Clear();
}

// The cast is unchecked: a database given to SetDatabase must be a TScriptRunDatabase or null.
TScriptRunDatabase* TIBScript::RunDatabase() const
{
    return static_cast<TScriptRunDatabase*>(FDatabase);
}

TScriptRunDatabase* TIBScript::CurrentRunDatabase() const
{
    return static_cast<TScriptRunDatabase*>(FDatabase);
}

TScriptRunRepository* TIBScript::RunRepository() const
{
    if (FRunningThread && FRunningThread->Repository())
        return static_cast<TScriptRunRepository*>(FRunningThread->Repository());
    return OwnRepository;
}

// Prepared shapes belong to the old database, so a change drops them. Rows still held are not run
// here; they must be flushed first, as EndConnection does, or they would go to the new database.
void TIBScript::SetDatabase(TScriptDatabase* database)
{
    if (database != FDatabase)
        ResetShapes();
    TBaseScript::SetDatabase(database);
}

void TIBScript::ResetState()
{
    TBaseScript::ResetState();
    FScriptCharset.clear();
    FTransactionName.clear();
    FScriptDialect = 3;
    FSwitched = false;
    FTerminator = QStringLiteral(";");
}

// The canceller is stopped first, so that it does not cancel the held rows EndConnection may still
// send.
void TIBScript::FinishRun(bool stopped)
{
    StopCanceller();
    EndConnection(stopped);
    ResetShapes();
    TBaseScript::FinishRun(stopped);
}

std::unique_ptr<TBaseParser> TIBScript::CreateParser()
{
    auto parser = std::make_unique<TIBParser>();
    parser->ClientDirectives = true;
    parser->ScriptCharset = 0;
    return parser;
}

bool TIBScript::IsConnectStatement(int32_t kind)
{
    return kind == skCreateDatabase;
}

// Starts a helper thread and returns without waiting for the server. A second call finds
// FCancelling set and does nothing until StopCanceller has cleared it.
void TIBScript::Cancel()
{
    std::lock_guard<std::mutex> guard(FCallLock);
    if (FCancelling || FCanceller.joinable())
        return;
    FCancelling = true;
    FCancellerStop = false;
    FCanceller = std::thread([this] { CancelLoop(); });
}

// Waits for a marked call, lets it reach MinCancelAge and cancels it once. The state is tested
// again after each wake-up, because the call may have ended or been replaced meanwhile. A later
// call has a new serial, so a run that goes on is cancelled again there.
void TIBScript::CancelLoop()
{
    // The lock stays held while CancelStatement is called. TCallMark's destructor needs the same
    // lock, so the marked call cannot be withdrawn halfway through the cancel.
    std::unique_lock<std::mutex> lock(FCallLock);
    while (!FCancellerStop) {
        if (!FCallDatabase || !FCallHandle || FCallSerial == FCancelledSerial) {
            FCallChanged.wait(lock);
            continue;
        }
        const auto due = FCallStart + MinCancelAge;
        if (std::chrono::steady_clock::now() < due) {
            FCallChanged.wait_until(lock, due);
            continue;
        }
        // A call not yet under way keeps the cancel and fails as it starts.
        FCallDatabase->CancelStatement(FCallHandle, true);
        FCancelledSerial = FCallSerial;
    }
}

// The stop flag is set under the lock so that a CancelLoop about to wait cannot miss it. The join
// runs without the lock, since the loop needs it to wake and leave. A thread cannot join itself,
// hence the id test. With no canceller running the call does no harm.
void TIBScript::StopCanceller()
{
    {
        std::lock_guard<std::mutex> guard(FCallLock);
        FCancellerStop = true;
    }
    FCallChanged.notify_all();
    if (FCanceller.joinable() && FCanceller.get_id() != std::this_thread::get_id())
        FCanceller.join();
    std::lock_guard<std::mutex> guard(FCallLock);
    FCancelling = false;
}

// Marks a query's call for Cancel while it runs.
class TIBScript::TCallMark {
public:
    // The handle is allocated up front, since CancelLoop ignores a call whose handle is 0. The new
    // serial tells this call from one already cancelled, even on the same query, and the notify
    // wakes a canceller that was waiting for work.
    TCallMark(TIBScript& script, TFIBQuery& query) : FScript(script)
    {
        query.AllocateHandle();
        {
            std::lock_guard<std::mutex> guard(FScript.FCallLock);
            FScript.FCallDatabase = query.Database();
            FScript.FCallHandle = *query.Handle();
            ++FScript.FCallSerial;
            FScript.FCallStart = std::chrono::steady_clock::now();
        }
        FScript.FCallChanged.notify_all();
    }
    ~TCallMark()
    {
        std::lock_guard<std::mutex> guard(FScript.FCallLock);
        FScript.FCallDatabase = nullptr;
        FScript.FCallHandle = 0;
    }
    TCallMark(const TCallMark&) = delete;
    TCallMark& operator=(const TCallMark&) = delete;

private:
    TIBScript& FScript;
};

// Without a running thread the call is made directly, otherwise it is handed over through that
// thread. If it was abandoned because the run is stopped, the caller must not go on with a result
// that was not set, so the run ends with an exception.
void TIBScript::RunInMainThread(const std::function<void()>& call)
{
    if (FRunningThread) {
        const bool abandoned = FRunningThread->SynchronizedError([&](bool&) { call(); }, false);
        if (abandoned && FRunningThread->Stopped())
            throw Exception(Loc("idsExecutionTerminated", "The execution has been terminated."));
        return;
    }
    call();
}

void TIBScript::RequireDatabase() const
{
    if (!FDatabase)
        throw Exception(Loc("idsDatabaseNotDefined", "Database is not defined"));
}

// Connects on first use, so a script that needs no server call opens no connection here. Throws
// when no database has been chosen.
void TIBScript::EnsureConnected()
{
    RequireDatabase();
    TScriptRunDatabase* db = CurrentRunDatabase();
    if (!db->Connected())
        db->AcquireConnection();
}

TFIBTransaction* TIBScript::DefaultTransaction()
{
    TScriptRunDatabase* db = CurrentRunDatabase();
    return db ? db->GetInternalTransaction() : nullptr;
}

// Leaves an active transaction alone, and without bsoAutostart starts nothing: the script must
// then use SET TRANSACTION. A named transaction takes the default transaction's parameters on such
// a start, so named requires a current database.
void TIBScript::StartIfNeeded(TFIBTransaction* transaction, bool named)
{
    if (!transaction || transaction->Active() || !(Options & bsoAutostart))
        return;
    if (named)
        transaction->SetTRParams(DefaultTransaction()->TRParams());
    transaction->StartTransaction();
    if (!named)
        FTransactionName.clear();
}

// Names are compared exactly, case included, so T1 and t1 are two transactions. With raise off a
// missing name gives null.
TFIBTransaction* TIBScript::FindTransaction(const QString& name, bool raise)
{
    for (auto& [key, transaction] : FNamed)
        if (key == name)
            return transaction.get();
    if (raise)
        throw Exception(Loc("idsTransNotFound", "Transaction `%s` not found").replace(
            QLatin1String("%s"), name));
    return nullptr;
}

// FNamed owns the transaction; the returned pointer ends when the entry is erased or EndConnection
// clears the list. The list growing does not move the object, which sits behind a unique_ptr. The
// caller makes sure that the name is not there yet.
TFIBTransaction* TIBScript::AddNamedTransaction(const QString& name, TScriptRunDatabase* db)
{
    auto created = std::make_unique<TFIBTransaction>();
    created->SetName(name);
    created->SetDefaultDatabase(db->GetFIBDatabase());
    TFIBTransaction* transaction = created.get();
    FNamed.emplace_back(name, std::move(created));
    return transaction;
}

QString TIBScript::StatementText(TBaseStatement* statement) const
{
    QString text = statement ? statement->GetSQLText() : QString();
    if (FTerminator != QLatin1String(";") && text.endsWith(FTerminator))
        text.chop(FTerminator.size());
    return text;
}

// Runs a text at once, or prepares it and then executes it. A query already prepared with the same
// text is not given it again, which lets DataStatement prepare beforehand to look at the
// parameters. The mark covers the execution alone, so that is what Cancel acts on and what
// FServerCalls counts.
void TIBScript::ExecuteText(TFIBQuery& query, const QString& text, bool immediate)
{
    if (!immediate) {
        if (!query.Prepared() || query.SQLText() != text)
            query.SetSQLText(text);
        query.Prepare();
    }
    const TCallMark mark(*this, query);
    FServerCalls.fetch_add(1, std::memory_order_relaxed);
    if (immediate)
        query.ExecuteImmediate(text);
    else
        query.ExecQuery();
}

void TIBScript::ExecuteAutoDDL(const QString& text, bool immediate)
{
    TFIBTransaction* transaction = DefaultTransaction();
    // With AutoDDL off, the change runs in the transaction the query already has and waits for the
    // script's COMMIT like any data change.
    if (!(AdvOptions & ibsoAutoDDL) || !transaction) {
        ExecuteText(*FQuery, text, immediate);
        return;
    }
    // As in isql, the change runs in a transaction of its own, committed at once: the data
    // changes of the default transaction wait for the script's COMMIT or ROLLBACK. A change
    // the server refuses, as it runs or at its commit, goes with its transaction. It waits
    // a while for a table the server's garbage collector holds after a committed DELETE or
    // UPDATE, which would refuse it "in use" at once.
    TFIBTransaction ddl;
    ddl.SetName(QStringLiteral("ScriptDDLTransaction"));
    ddl.SetDefaultDatabase(CurrentRunDatabase()->GetFIBDatabase());
    ddl.SetTRParams({QStringLiteral("write"), QStringLiteral("read_committed"),
                     QStringLiteral("rec_version"), QStringLiteral("wait"),
                     QStringLiteral("lock_timeout=%1").arg(DDLLockTimeout)});
    ddl.StartTransaction();
    FQuery->SetTransaction(&ddl);
    // Declared after ddl and so run before ddl is destroyed: by then the query must be back on the
    // default transaction. After a successful Commit ddl is no longer active and the rollback is
    // skipped; after an exception the rollback undoes the change.
    const auto back = qScopeGuard([&] {
        FQuery->Close();
        // A statement prepared on the change keeps its objects in use.
        if (FQuery->Prepared())
            FQuery->FreeHandle();
        FQuery->SetTransaction(transaction);
        try {
            if (ddl.Active())
                ddl.Rollback();
        } catch (const Exception&) {
            // The statement's own error is the one to report.
        }
    });
    ExecuteText(*FQuery, text, immediate);
    FQuery->Close();
    ddl.Commit();
    if (OnCommitted)
        OnCommitted();
}

// The route for DDL and for statements without a handler of their own. FQuery is shared, so it is
// closed and pointed anew at the current database and default transaction: the statement before
// may have used a named one. Text with parameter markers is prepared first, other text is executed
// at once.
void TIBScript::GenericExecute(const QString& text)
{
    RequireDatabase();
    EnsureConnected();
    TFIBTransaction* transaction = DefaultTransaction();
    StartIfNeeded(transaction, false);
    TScriptRunDatabase* db = CurrentRunDatabase();
    FQuery->Close();
    // A statement still prepared keeps its tables in use, which refuses changes to them.
    if (FQuery->Prepared())
        FQuery->FreeHandle();
    FQuery->SetDatabase(db->GetFIBDatabase());
    FQuery->SetTransaction(transaction);
    // Metadata changes leave prepared INSERTs behind.
    ResetShapes();
    ExecuteAutoDDL(text, !HasParameterMarkers(text));
    FQuery->Close();
}

// Both conditions matter: the same error code in a run that was not stopped is passed on as an
// ordinary error.
bool TIBScript::CancelledByUs(const EFIBError& error) const
{
    return IsCancelError(error) && FRunningThread && FRunningThread->Stopped();
}

// Ends the run after a cancel, whatever bsoSkipErroneous says. FAbort is set after DoError, and
// its flag s is ignored, so an error handler cannot make the run go on.
void TIBScript::ReportCancel(bool& stop)
{
    stop = true;
    FError = true;
    if (FParsingFromStream) {
        // A run from a file ends at the cancelled statement without a message.
        FAbort = true;
        return;
    }
    bool s = true;
    DoError(std::make_exception_ptr(
                Exception(Loc("idsExecutionTerminated", "The execution has been terminated."))),
            s);
    FAbort = true;
}

void TIBScript::ExecuteStatement(int64_t rangeEnd, int64_t rangeStart)
{
    try {
        DispatchStatement();
    } catch (const EFIBError& error) {
        if (!CancelledByUs(error))
            throw;
        bool stop = true;
        ReportCancel(stop);
    }
}

// The first matching test wins, and the range tests depend on the order of the sk constants: a
// kind inserted between skCommit and skReleaseSavepoint would be taken for a transaction
// statement. The static casts rely on the parser building those kinds as the class named. What no
// test claims goes to the server through GenericExecute.
void TIBScript::DispatchStatement()
{
    auto* statement = dynamic_cast<TIFCompileStatement*>(FCurrentStatement);
    if (!statement)
        return;
    const int32_t kind = statement->GetKind();
    if (kind >= skCommit && kind <= skReleaseSavepoint) {
        TransactionStatement(statement);
    } else if (IsAutoDDLStatementKind(kind)) {
        GenericExecute(StatementText(statement));
    } else if (IsDMLStatementKind(kind)) {
        DataStatement(statement);
    } else if (IsDescribeStatementKind(kind)) {
        DescribeStatement(statement);
    } else if (kind >= skCreateUser && kind <= skDropUser) {
        UserStatement(statement);
    } else if (kind == skDeclareCursor || kind == skFetch || kind == skClose || kind == skExpandedBlock) {
        // Cursor statements and expanded blocks need no server call.
    } else if (kind == skSetTerm) {
        FTerminator = statement->GetArgumentText();
    } else if (kind == skConnect) {
        EnsureConnected();
    } else if (kind == skCreateDatabase) {
        CreateDatabaseStatement(static_cast<TIFDatabaseStatement*>(statement));
    } else if (kind == skAlterDatabase) {
        AlterDatabaseStatement(static_cast<TIFDatabaseStatement*>(statement));
    } else if (kind == skDropDatabase) {
        DropDatabaseStatement(static_cast<TIFDatabaseStatement*>(statement));
    } else if (kind == skReconnect) {
        Reconnect();
    } else if (kind == skSetNames) {
        auto* names = static_cast<TIFDatabaseStatement*>(statement);
        FScriptCharset = Unquoted(names->GetParameter(48));
        if (FScriptCharset.isEmpty())
            FScriptCharset = names->GetArgumentText();
    } else if (kind == skSetSqlDialect) {
        FScriptDialect = static_cast<TIFDatabaseStatement*>(statement)->SQLDialect;
    } else if (kind == skSetAutoDDL) {
        // Takes effect from the next statement on. Inside an INPUT file the change ends with the
        // file, as InputStatement restores AdvOptions.
        if (static_cast<TIFTransactionStatement*>(statement)->AutoDDL)
            AdvOptions |= ibsoAutoDDL;
        else
            AdvOptions &= ~ibsoAutoDDL;
    } else if (kind == skSetBlobFile) {
        SetBlobFileName(Unquoted(statement->GetArgumentText()));
    } else if (kind == skInput) {
        InputStatement(statement);
    } else {
        GenericExecute(StatementText(statement));
    }
}

void TIBScript::DataStatement(TIFCompileStatement* statement)
{
    auto* dml = dynamic_cast<TIFDMLStatement*>(statement);
    RequireDatabase();
    EnsureConnected();
    TScriptRunDatabase* db = CurrentRunDatabase();
    const QString name = dml ? dml->TransactionName() : QString();
    TFIBTransaction* transaction = nullptr;
    if (name.isEmpty()) {
        transaction = DefaultTransaction();
    } else {
        // With bsoAutostart an unknown name creates the transaction on first use. Without it the
        // name must come from an earlier SET TRANSACTION, or FindTransaction throws.
        transaction = FindTransaction(name, !(Options & bsoAutostart));
        if (!transaction)
            transaction = AddNamedTransaction(name, db);
    }
    FTransactionName = name;
    StartIfNeeded(transaction, !name.isEmpty());
    FQuery->Close();
    FQuery->SetDatabase(db->GetFIBDatabase());
    FQuery->SetTransaction(transaction);
    const QString text = WithoutTransactionClause(dml, StatementText(statement));
    // INSERT INTO T VALUES (1) takes the direct path, the same with RETURNING ID the prepared one.
    // RETURNING is looked for anywhere in the text, so a literal holding that word also leads to
    // the prepared path, which executes the statement just as well.
    const int32_t kind = statement->GetKind();
    // INSERT, UPDATE and DELETE without parameters or RETURNING run at once.
    const bool immediate = !BlobFile() && kind >= skInsert && kind <= skDelete &&
                           !HasParameterMarkers(text) &&
                           !text.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive);
    if (immediate) {
        ExecuteText(*FQuery, text, true);
        return;
    }
    FQuery->SetSQLText(text);
    FQuery->Prepare();
    // The parameter count is known only after the prepare, which is why a pending BLOB file rules
    // out the direct path above.
    if (FQuery->ParamCount() > 0 && BlobFile())
        throw Exception(Loc("idsBlobFileParams", "BLOB file parameters cannot be read here."));
    ExecuteText(*FQuery, text, false);
    FQuery->Close();
}

// Handles COMMIT, ROLLBACK and SET TRANSACTION for the default or a named transaction. Savepoint
// forms leave early, including ROLLBACK TO, which is told from a plain ROLLBACK by its savepoint
// name. An unknown name is an error for COMMIT and ROLLBACK, while SET TRANSACTION creates it.
void TIBScript::TransactionStatement(TIFCompileStatement* statement)
{
    RequireDatabase();
    EnsureConnected();
    // Savepoint statements come as plain compile statements.
    const auto* t = dynamic_cast<const TIFTransactionStatement*>(statement);
    const bool retain = t && t->Retain;
    const int32_t kind = statement->GetKind();
    if (kind == skSavepoint || kind == skReleaseSavepoint ||
        (kind == skRollback && !retain && t && !t->SavepointName.isEmpty())) {
        SavepointStatement(statement);
        return;
    }
    const QString name = statement->GetArgumentText().trimmed();
    TFIBTransaction* transaction = nullptr;
    if (name.isEmpty())
        transaction = DefaultTransaction();
    else
        transaction = FindTransaction(name, kind != skSetTransaction);
    auto end = [&](bool commit) {
        if (!name.isEmpty()) {
            auto it = std::find_if(FNamed.begin(), FNamed.end(),
                                   [&](const auto& entry) { return entry.first == name; });
            if (it == FNamed.end())
                FindTransaction(name, true);
            // Taken out of the list before it ends, so the name is free again even if Commit
            // throws. It then stands for nothing until a transaction is created under it anew.
            std::unique_ptr<TFIBTransaction> owned = std::move(it->second);
            FNamed.erase(it);
            if (owned->Active())
                commit ? owned->Commit() : owned->Rollback();
            return;
        }
        if (transaction->Active())
            commit ? transaction->Commit() : transaction->Rollback();
    };
    // RETAIN keeps the transaction's context; else the transaction ends.
    auto finish = [&](bool commit) {
        if (!retain)
            end(commit);
        else if (transaction->Active())
            commit ? transaction->CommitRetaining() : transaction->RollbackRetaining();
    };
    switch (kind) {
    case skCommit:
        finish(true);
        if (OnCommitted)
            OnCommitted();
        break;
    case skRollback:
        finish(false);
        break;
    case skSetTransaction: {
        if (!transaction)
            transaction = AddNamedTransaction(name, CurrentRunDatabase());
        if (transaction->Active()) {
            const QString what =
                name.isEmpty()
                    ? Loc("idsDefTransaction", "Default transaction")
                    : Loc("idsNmTransaction", "Transaction `%s`").replace(QLatin1String("%s"), name);
            throw Exception(
                Loc("idsTransStarted", "%s is already active").replace(QLatin1String("%s"), what));
        }
        // Parameters the server refuses leave the transaction as it was for the
        // statements that start it later.
        const QStringList previous = transaction->TRParams();
        if (t && !t->Parameters.isEmpty())
            transaction->SetTRParams(t->Parameters);
        try {
            transaction->StartTransaction();
        } catch (...) {
            transaction->SetTRParams(previous);
            throw;
        }
        FTransactionName = name;
        break;
    }
    default:
        break;
    }
}

// SAVEPOINT, RELEASE SAVEPOINT and ROLLBACK TO SAVEPOINT work on the default
// transaction, sent as written (the name's case, ONLY).
void TIBScript::SavepointStatement(TIFCompileStatement* statement)
{
    TFIBTransaction* transaction = DefaultTransaction();
    StartIfNeeded(transaction, false);
    FQuery->Close();
    FQuery->SetDatabase(CurrentRunDatabase()->GetFIBDatabase());
    FQuery->SetTransaction(transaction);
    ExecuteText(*FQuery, StatementText(statement), true);
}

void TIBScript::DescribeStatement(TIFCompileStatement* statement)
{
    RequireDatabase();
    EnsureConnected();
    QString text = StatementText(statement);
    // Text that does not begin with DESCRIBE is sent as written.
    if (text.startsWith(QLatin1String("DESCRIBE"), Qt::CaseInsensitive)) {
        // The client directive as the COMMENT ON statement the server knows.
        auto* d = dynamic_cast<TIFDescribeStatement*>(statement);
        if (!d)
            throw Exception(Loc("idsDescribeUnknown", "The DESCRIBE statement cannot be run."));
        static const std::pair<int32_t, const char*> objects[] = {
            {skCommentDatabase, "DATABASE"},
            {skCommentDomain, "DOMAIN"},
            {skCommentTable, "TABLE"},
            {skCommentView, "VIEW"},
            {skCommentTrigger, "TRIGGER"},
            {skCommentProcedure, "PROCEDURE"},
            {skCommentException, "EXCEPTION"},
            {skCommentExternalFunction, "EXTERNAL FUNCTION"},
            {skCommentFilter, "FILTER"},
            {skCommentProcedureParameter, "PARAMETER"},
            {skCommentColumn, "COLUMN"}};
        QString object;
        for (const auto& [kind, word] : objects)
            if (kind == d->GetKind())
                object = QLatin1String(word);
        if (object.isEmpty())
            throw Exception(Loc("idsDescribeUnknown", "The DESCRIBE statement cannot be run."));
        text = QStringLiteral("COMMENT ON ") + object;
        // Columns and procedure parameters are named through their owner, the database takes no
        // name, and the other kinds take their own. For column C of table T the text becomes
        // COMMENT ON COLUMN, then T and C joined by a dot, then IS and the comment as an SQL
        // literal.
        if (d->GetKind() == skCommentColumn || d->GetKind() == skCommentProcedureParameter)
            text += u' ' + QuotedIdentifier(Unquoted(d->OwnerName).toUpper()) + u'.' +
                    QuotedIdentifier(Unquoted(d->GetArgumentText()).toUpper());
        else if (d->GetKind() != skCommentDatabase)
            text += u' ' + QuotedIdentifier(Unquoted(d->GetArgumentText()).toUpper());
        text += QStringLiteral(" IS ") + SqlStringLiteral(Unquoted(d->Comment));
    }
    if (!CurrentRunDatabase()->IsFirebird21Capable())
        throw Exception(Loc("idsDescribeOld", "Comments need Firebird 2.1 or later."));
    GenericExecute(text);
}

void TIBScript::UserStatement(TIFCompileStatement* statement)
{
    RequireDatabase();
    EnsureConnected();
    if (!CurrentRunDatabase()->IsFirebird3Capable())
        throw Exception(Loc("idsUsersOld", "User statements need Firebird 3 or later here."));
    GenericExecute(StatementText(statement));
}

// A statement that names no client library passes. One that does needs the repository's consent,
// and without a repository it is refused.
void TIBScript::CheckAllowed(TBaseStatement* statement)
{
    auto* db = dynamic_cast<TIFDatabaseStatement*>(statement);
    if (!db || db->ClientLibrary.isEmpty())
        return;
    TScriptRunRepository* repository = RunRepository();
    if (!repository || !repository->ClientLibraryAllowed(db->ClientLibrary))
        throw Exception(Loc("idsClientNotAllowed", "Client library '%s' is not allowed")
                            .replace(QLatin1String("%s"), db->ClientLibrary));
}

// Finds the script database that a database statement works on and makes it the current one. It
// looks by alias, then by connection string, and adds the host if needed and the database when
// both fail; created reports such an addition. It stores connection values but does not connect:
// the handlers do that. Null means no database statement or no repository.
TScriptDatabase* TIBScript::ConnectDatabase(TBaseStatement* statement, bool& created)
{
    created = false;
    auto* db = dynamic_cast<TIFDatabaseStatement*>(statement);
    TScriptRunRepository* repository = RunRepository();
    if (!db || !repository)
        return nullptr;
    const int32_t kind = db->GetKind();
    // CONNECT leaves the current connection, so its transactions are settled first. CREATE
    // DATABASE does so when it will connect to the new database; otherwise the script carries on
    // with the old one afterwards.
    if (kind == skConnect || (kind == skCreateDatabase && (Options & bsoAutoConnect)))
        EndConnection(false);
    const QString connection = db->GetArgumentText();
    if (connection.trimmed().isEmpty() && db->DatabaseName.trimmed().isEmpty() &&
        kind != skConnect && kind != skCreateDatabase) {
        // ALTER and DROP DATABASE without a name work on the current database.
        return CurrentRunDatabase();
    }
    auto* found = static_cast<TScriptRunDatabase*>(repository->FindDatabaseByAlias(db->DatabaseName));
    if (!found)
        found = static_cast<TScriptRunDatabase*>(repository->FindDatabaseByConnectionString(connection));
    const QString login = Unquoted(db->GetParameter(28));
    const QString password = Unquoted(db->GetParameter(29));
    const QString role = Unquoted(db->GetParameter(60));
    QString charset = Unquoted(db->GetParameter(48));
    if (kind == skCreateDatabase)
        for (const QString& line : db->Parameters) {
            QString value;
            if (ClauseValue(line, "DEFAULT CHARACTER SET", value))
                charset = value;
        }
    if (!found) {
        const TScriptConnectionParts parts = ParseScriptConnectionString(connection);
        if (!repository->HostRegistered(parts.Host, parts.Port)) {
            TScriptHostSettings host;
            host.Name = parts.Host;
            host.Port = parts.Port;
            host.Protocol = parts.Protocol;
            host.Values.Login = login;
            host.Values.Password = password;
            host.Values.Role = role;
            host.Values.ClientLibrary = db->ClientLibrary;
            // A host first met here takes the client library of the current database if the
            // statement names none.
            if (host.Values.ClientLibrary.isEmpty() && CurrentRunDatabase())
                host.Values.ClientLibrary =
                    CurrentRunDatabase()->GetConnectionValues().ClientLibrary;
            repository->AddHost(host);
        }
        found = static_cast<TScriptRunDatabase*>(
            repository->AddDatabase(parts.Path, parts.Host, parts.Port));
        created = true;
    }
    TScriptConnectionValues values = found->GetConnectionValues();
    // An empty value means that the statement did not give it, so what the database already has
    // stays.
    auto apply = [](QString& target, const QString& value) {
        if (!value.isEmpty() && value != target)
            target = value;
    };
    apply(values.ClientLibrary, db->ClientLibrary);
    apply(values.Login, login);
    apply(values.Password, password);
    apply(values.Role, role);
    // The statement's own character set comes first, then the one from SET NAMES, then the stored
    // one. After SET NAMES UTF8, a CONNECT that gives none uses UTF8.
    if (!charset.isEmpty())
        values.CharSet = charset;
    else if (!FScriptCharset.isEmpty())
        values.CharSet = FScriptCharset;
    found->SetConnectionValues(values);
    if (found != CurrentRunDatabase()) {
        FPrevious = CurrentRunDatabase();
        SetDatabase(found);
        FSwitched = true;
    }
    return found;
}

void TIBScript::RestorePreviousDatabase()
{
    if (FSwitched) {
        SetDatabase(FPrevious);
        FSwitched = false;
    }
}

// Creates the database with the USER and PASSWORD clauses of the statement, or asks for both when
// either is missing. The connection from the creation is released at once. With bsoAutoConnect
// another is then acquired with the same login, otherwise the script goes back to the database it
// had.
void TIBScript::CreateDatabaseStatement(TIFDatabaseStatement* statement)
{
    TScriptRunDatabase* db = CurrentRunDatabase();
    RequireDatabase();
    const TScriptConnectionParts parts = ParseScriptConnectionString(statement->GetArgumentText());
    db->SetFileName(parts.Path);
    if (!statement->DatabaseName.isEmpty() &&
        statement->DatabaseName != statement->GetArgumentText())
        db->SetAlias(statement->DatabaseName);
    // A dialect of 0 means that the statement set none: after SET SQL DIALECT 1 the database gets
    // 1, and in a run without that statement 3.
    const int32_t dialect = statement->SQLDialect > 0 ? statement->SQLDialect : FScriptDialect;
    QStringList lines = statement->Parameters;
    QString login, password;
    bool hasUser = false, hasPassword = false;
    for (const QString& line : lines) {
        QString value;
        if (ClauseValue(line, "USER", value)) {
            hasUser = true;
            login = value;
        } else if (ClauseValue(line, "PASSWORD", value)) {
            hasPassword = true;
            password = value;
        }
    }
    bool known = hasUser && hasPassword;
    // Runs on success and on failure, and sees the later values of login, password and lines since
    // it captures them by reference. When the login question is declined, known is still false and
    // the stored login is left alone.
    const auto after = qScopeGuard([&] {
        if (known) {
            if (db->Connected())
                db->ReleaseConnection();
            db->SetLoginPassword(login, password);
            QString charset;
            for (const QString& line : lines)
                ClauseValue(line, "DEFAULT CHARACTER SET", charset);
            db->SetDefaultCharset(charset);
        }
        if (!(Options & bsoAutoConnect))
            RestorePreviousDatabase();
    });
    if (known) {
        db->SetStorePasswords(true);
    } else {
        login = db->GetConnectionValues().Login;
        password.clear();
        bool accepted = false;
        RunInMainThread([&] { accepted = OnAskLogin && OnAskLogin(db, login, password); });
        if (!accepted)
            throw EAbort();
        known = true;
        // What there is of an incomplete pair, say USER without PASSWORD, is removed first, or the
        // clause would appear twice beside the new one. Both are inserted at the front, PASSWORD
        // before USER, so USER ends up first.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& line) {
                                       return line.startsWith(QLatin1String("USER"),
                                                              Qt::CaseInsensitive) ||
                                              line.startsWith(QLatin1String("PASSWORD"),
                                                              Qt::CaseInsensitive);
                                   }),
                    lines.end());
        lines.insert(0, QStringLiteral("PASSWORD ") + SqlStringLiteral(password));
        lines.insert(0, QStringLiteral("USER ") + SqlStringLiteral(login));
    }
    FServerCalls.fetch_add(1, std::memory_order_relaxed);
    db->CreateDatabase(lines, dialect);
    db->ReleaseConnection();
    if (Options & bsoAutoConnect) {
        db->SetLoginPassword(login, password);
        db->AcquireConnection();
    }
}

// The parameter lines, joined by blanks, form the statement text. The guard ends the connection on
// success and on failure, and brings back the previous database if FSwitched is set.
void TIBScript::AlterDatabaseStatement(TIFDatabaseStatement* statement)
{
    const auto after = qScopeGuard([this] {
        EndConnection(false);
        RestorePreviousDatabase();
    });
    EnsureConnected();
    TFIBTransaction* transaction = DefaultTransaction();
    StartIfNeeded(transaction, false);
    FTransactionName.clear();
    FQuery->Close();
    FQuery->SetDatabase(CurrentRunDatabase()->GetFIBDatabase());
    FQuery->SetTransaction(transaction);
    ExecuteAutoDDL(statement->Parameters.join(QLatin1Char(' ')), FastPath);
    FQuery->Close();
}

// What could keep the database in use goes first: the shapes, the prepared query and the default
// transaction. That one is rolled back, as its changes would vanish with the database anyway.
// NoteDropped is reached only if the drop succeeded.
void TIBScript::DropDatabaseStatement(TIFDatabaseStatement* statement)
{
    TScriptRunDatabase* db = CurrentRunDatabase();
    const auto after = qScopeGuard([this] {
        // A scope guard runs in a destructor, which must not let an exception out. The database
        // may be gone by now, so errors from ending its connection are dropped.
        try {
            EndConnection(false);
        } catch (...) {
        }
        RestorePreviousDatabase();
    });
    EnsureConnected();
    ResetShapes();
    FQuery->Close();
    FQuery->FreeHandle();
    if (DefaultTransaction()->Active())
        DefaultTransaction()->Rollback();
    FServerCalls.fetch_add(1, std::memory_order_relaxed);
    db->GetFIBDatabase()->DropDatabase();
    if (TScriptRunRepository* repository = RunRepository())
        repository->NoteDropped(db);
}

void TIBScript::Reconnect()
{
    RequireDatabase();
    EndConnection(false);
    // From here on the script's character set is the one stored for the database, in place of an
    // earlier SET NAMES.
    FScriptCharset = CurrentRunDatabase()->GetConnectionValues().CharSet;
    EnsureConnected();
}

// Runs another script file in the middle of this one as a stretch of its own: the connection is
// ended before and after it, and the state saved below comes back at the end. An exception from
// the file leaves here wrapped as an input error.
void TIBScript::InputStatement(TIFCompileStatement* statement)
{
    QString file = Unquoted(statement->GetArgumentText());
    try {
        if (FInputDepth >= MaxInputDepth)
            throw Exception(Loc("idsInputTooDeep", "INPUT files nest deeper than %d levels")
                                .replace(QLatin1String("%d"), QString::number(MaxInputDepth)));
        // Relative names start from the folder of the file that contains the INPUT: in
        // /scripts/all.sql, INPUT 'sub/a.sql' reads /scripts/sub/a.sql, and an INPUT in that file
        // starts from /scripts/sub. Without a script file the name is used as it stands.
        if (QFileInfo(file).isRelative() && !FInputFolder.isEmpty())
            file = QDir(FInputFolder).absoluteFilePath(file);
        // The canonical path resolves links and dots, so a file reached by another spelling is
        // still recognised. It is empty for a file that does not exist, which the open below then
        // reports.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (!canonical.isEmpty() && FInputStack.contains(canonical))
            throw Exception(Loc("idsInputCycle", "The file '%s' is already being read")
                                .replace(QLatin1String("%s"), QDir::toNativeSeparators(file)));
        if (OnLogText)
            OnLogText(QStringLiteral("INPUT ") + QDir::toNativeSeparators(file));
    } catch (const Exception& e) {
        throw Exception(Loc("idsInputError", "Input statement was interrupted with error: %s")
                            .replace(QLatin1String("%s"), e.Message()));
    }
    // Run state that a file may change belongs both in this list and in the restore below. It is
    // what makes a SET TERM or SET NAMES in the file end with the file.
    const TIBScriptOptions savedAdv = AdvOptions;
    const TBaseScriptOptions savedOptions = Options;
    const QString savedCharset = FScriptCharset;
    const int32_t savedDialect = FScriptDialect;
    const QString savedTransaction = FTransactionName;
    const QString savedFolder = FInputFolder;
    const QString savedTerminator = FTerminator;
    TScriptDatabase* savedDatabase = FDatabase;
    TBaseStatement* savedStatement = FCurrentStatement;
    EndConnection(false);
    AdvOptions |= ibsoAutoDDL | ibsoAutoCommitOpened;
    Options |= bsoAutostart | bsoAutoConnect;
    ++FInputDepth;
    FInputFolder = QFileInfo(file).absolutePath();
    // Pushed even when the path is empty, since removeLast below takes one entry off without
    // looking.
    FInputStack << QFileInfo(file).canonicalFilePath();
    bool failed = false;
    QString error;
    std::unique_ptr<TBaseParser> parser;
    {
        QFile input(file);
        try {
            if (!input.open(QIODevice::ReadOnly))
                throw Exception(input.errorString());
            parser = CreateParser();
            parser->SetDatabase(FDatabase);
            parser->AutoConnect = true;
            parser->ScriptCharset = 0;
            parser->OnStatement = [this](TBaseParser* p, TBaseStatement* s, bool& stop) {
                if (s && s->IsErroneous()) {
                    FCurrentStatement = s;
                    FError = true;
                    stop = !(Options & bsoSkipErroneous);
                    // DoError takes an exception_ptr, so the parse error is thrown and caught here
                    // to obtain one. DoError may change stop, which is why it is tested
                    // afterwards.
                    try {
                        throw Exception(s->ErrorText);
                    } catch (...) {
                        DoError(std::current_exception(), stop);
                    }
                    if (stop) {
                        FAbort = true;
                        p->Stop();
                    }
                    return;
                }
                ExecuteParsedStatement(p, s, stop);
                if (stop)
                    FAbort = true;
            };
            parser->ParseStream(&input, nullptr);
            // INSERTs still held at the end of the file run inside this try block, so that an
            // exception from them counts as the file's.
            bool halt = false;
            FlushDeferred(halt);
        } catch (const Exception& e) {
            failed = true;
            error = e.Message();
        } catch (const std::exception& e) {
            failed = true;
            error = QString::fromUtf8(e.what());
        }
        parser.reset();
    }
    try {
        EndConnection(failed);
    } catch (...) {
    }
    AdvOptions = savedAdv;
    Options = savedOptions;
    FScriptCharset = savedCharset;
    FScriptDialect = savedDialect;
    FTransactionName = savedTransaction;
    FInputFolder = savedFolder;
    FTerminator = savedTerminator;
    --FInputDepth;
    FInputStack.removeLast();
    SetDatabase(savedDatabase);
    FCurrentStatement = savedStatement;
    if (failed)
        throw Exception(Loc("idsInputError", "Input statement was interrupted with error: %s")
                            .replace(QLatin1String("%s"), error));
    // A statement of the file that failed and stopped the run left FAbort set:
    // reported already, the run loop stops after this statement.
}

// Seeds the stack and the folder for InputStatement, so that a script that reads itself is caught
// at its first INPUT. With an empty name both stay empty, and relative INPUT names are then not
// resolved against a folder.
void TIBScript::SetScriptFile(const QString& file)
{
    FInputStack.clear();
    FInputFolder.clear();
    if (file.isEmpty())
        return;
    FInputFolder = QFileInfo(file).absolutePath();
    FInputStack << QFileInfo(file).canonicalFilePath();
}

// The order matters: held rows go first, as they belong to the open transactions, then the
// transactions are settled, then the named transactions, shapes and query handle are freed. All of
// these depend on the connection, which is released last.
void TIBScript::EndConnection(bool error)
{
    FEndError = error;
    if (!FHeld.empty()) {
        bool halt = false;
        FlushDeferred(halt);
    }
    TScriptRunDatabase* db = CurrentRunDatabase();
    QList<TScriptOpenTransaction> list;
    for (auto& [name, transaction] : FNamed)
        if (transaction)
            list.append({name, transaction.get()});
    if (db && db->Connected() && DefaultTransaction()->Active())
        list.append({QString(), DefaultTransaction()});
    if (!list.isEmpty()) {
        // The answer used without a handler: rollback for a failed run with bsoRollbackOnError,
        // otherwise commit. One answer holds for all the transactions in the list.
        bool commit = !(error && (Options & bsoRollbackOnError));
        if (OnEndTransactions) {
            // A stopped run that cannot ask any more keeps the answer above.
            auto ask = [&](bool&) {
                OnEndTransactions(this, list, error, Options & bsoRollbackOnError,
                                  AdvOptions & ibsoAutoCommitOpened, commit);
            };
            bool ignored = false;
            if (FRunningThread)
                FRunningThread->SynchronizedError(ask, false);
            else
                ask(ignored);
        }
        bool committed = false;
        for (const TScriptOpenTransaction& entry : list) {
            if (!entry.Transaction->Active())
                continue;
            try {
                commit ? entry.Transaction->Commit() : entry.Transaction->Rollback();
                committed = committed || commit;
            } catch (const Exception&) {
                // As in isql, a refused commit is reported and its transaction rolled back;
                // the run ends as it would.
                FError = true;
                bool stop = true;
                DoError(std::current_exception(), stop);
                try {
                    if (entry.Transaction->Active())
                        entry.Transaction->Rollback();
                } catch (const Exception&) {
                }
            }
        }
        if (committed && OnCommitted)
            OnCommitted();
    }
    FNamed.clear();
    ResetShapes();
    if (FQuery) {
        FQuery->Close();
        FQuery->FreeHandle();
    }
    if (db)
        db->ReleaseConnection();
}

// ---- batches of literal INSERTs

void TIBScript::ResetShapes()
{
    // FHeldShape points into FShapes, so the two must be cleared together.
    FHeldShape = nullptr;
    FShapes.Clear();
}

TInsertShape* TIBScript::ShapeFor(const TLiteralInsert& insert)
{
    // The held rows' shape stays until they have run.
    TInsertShape* shape =
        FShapes.For(insert, CurrentRunDatabase()->GetFIBDatabase(), DefaultTransaction(), FHeldShape);
    if (shape->Usable && !shape->BlockReady) {
        shape->Block.Setup(CurrentRunDatabase()->GetFIBDatabase(), DefaultTransaction(), shape->Table,
                           shape->Columns, QuotedIdentifier, shape->RowBytes, MaxBatchRows,
                           QStringLiteral("ScriptBatch"));
        shape->BlockReady = true;
    }
    return shape;
}

// DoAfterStatement works on FCurrentStatement, which may have moved on since the row was held, so
// the held statement is put back first.
void TIBScript::ReportHeld(THeld& held, bool failed)
{
    FCurrentStatement = held.Statement;
    DoAfterStatement(failed);
}

// Returns true when the INSERT has been taken over and false when the caller must run it the
// ordinary way. The tests turn away what a batch cannot carry: a pending BLOB file, a TRANSACTION
// clause, a dialect other than 3, values that are not literals, or a server before Firebird 2.5.
bool TIBScript::DeferStatement(TBaseStatement* statement, bool& stop)
{
    if (!FastPath || !statement || statement->GetKind() != skInsert || BlobFile())
        return false;
    auto* dml = dynamic_cast<TIFDMLStatement*>(statement);
    if (!dml || dml->HasTransactionClause() || !FDatabase)
        return false;
    TScriptRunDatabase* db = CurrentRunDatabase();
    if (db->SQLDialect() != 3)
        return false;
    THeld held;
    const QString text = StatementText(statement);
    if (!ParseLiteralInsert(text, held.Insert))
        return false;
    // The error is not reported here, because the ordinary path tries to connect again and meets
    // it there.
    try {
        EnsureConnected();
    } catch (...) {
        return false;
    }
    if (!db->IsFirebird25Capable())
        return false;
    StartIfNeeded(DefaultTransaction(), false);
    if (!DefaultTransaction()->Active())
        return false;
    TInsertShape* shape = ShapeFor(held.Insert);
    // Values the server would read differently as text than as literals stay single.
    if (!shape->Takes(held.Insert))
        return false;
    // Rows of the old shape run before one of another shape is held, which keeps the script's
    // order. If that flush stops the run, true tells the caller not to run this INSERT, although
    // it was not held either.
    if (FHeldShape && FHeldShape != shape) {
        FlushDeferred(stop);
        if (stop)
            return true;
    }
    FHeldShape = shape;
    held.Statement = statement;
    TBaseCompileSequence* sequence = statement->Collection();
    auto* parser = sequence ? dynamic_cast<TBaseParser*>(sequence->GetOwner()) : nullptr;
    if (parser && !parser->OwningThread()) {
        // The parse frees its statements once run: this one waits for its batch.
        statement->SetSQLText(statement->GetSQLText());
        held.Owned = sequence->Take(statement);
    }
    FHeld.push_back(std::move(held));
    // If a block takes 50 rows, the fiftieth held row sends it.
    if (int(FHeld.size()) >= shape->Block.Rows())
        FlushDeferred(stop);
    return true;
}

bool TIBScript::RunBlock(TInsertShape& shape, size_t from, size_t rows)
{
    // All held rows go in one block, or each through the prepared one-row INSERT (a
    // block the server refused for a limit: the next ones are smaller).
    TFIBQuery* query = rows >= 2 ? shape.Block.Block(int(rows)) : nullptr;
    if (!query) {
        for (size_t r = 0; r < rows; ++r) {
            shape.Bind(*shape.Row, 0, FHeld[from + r].Insert);
            const TCallMark mark(*this, *shape.Row);
            FServerCalls.fetch_add(1, std::memory_order_relaxed);
            shape.Row->ExecQuery();
        }
        return true;
    }
    // Parameters are numbered through the block row by row: with 3 columns, row 2 counted from 0
    // starts at parameter 6.
    for (size_t r = 0; r < rows; ++r)
        shape.Bind(*query, int(r) * shape.ColumnCount, FHeld[from + r].Insert);
    const TCallMark mark(*this, *query);
    FServerCalls.fetch_add(1, std::memory_order_relaxed);
    query->ExecQuery();
    return true;
}

void TIBScript::FlushDeferred(bool& stop)
{
    if (FHeld.empty())
        return;
    TInsertShape* shape = FHeldShape;
    bool batched = false;
    bool cancelled = false;
    if (shape && shape->Usable) {
        // The held rows of one shape form one block, or fewer rows each through the
        // prepared one-row INSERT; the server undoes a failed block as a whole.
        try {
            RunBlock(*shape, 0, FHeld.size());
            batched = true;
            FBatchedRows.fetch_add(int64_t(FHeld.size()), std::memory_order_relaxed);
        } catch (const EFIBError& error) {
            // Stopped is tested too, since a stopped run may fail with another code, and running
            // the rows singly would go on after the user's stop.
            cancelled = CancelledByUs(error) || (FRunningThread && FRunningThread->Stopped());
            if (cancelled) {
                FCurrentStatement = FHeld.front().Statement;
                ReportCancel(stop);
            }
        }
    }
    std::deque<THeld> held;
    // From here the rows live in the local list. FHeld is empty before any statement is reported,
    // so a nested flush finds nothing to do.
    held.swap(FHeld);
    FHeldShape = nullptr;
    if (cancelled)
        return;
    if (batched) {
        for (THeld& h : held)
            ReportHeld(h, false);
        return;
    }
    // The failed block runs statement by statement, each with its own message
    // and the stop or skip rule.
    for (size_t i = 0; i < held.size(); ++i) {
        THeld& h = held[i];
        // Checked before each row, as a stop can come between two of them; the rows not yet run
        // are then dropped.
        if (FRunningThread && FRunningThread->Stopped()) {
            stop = true;
            return;
        }
        FCurrentStatement = h.Statement;
        try {
            DataStatement(static_cast<TIFCompileStatement*>(h.Statement));
        } catch (...) {
            FError = true;
            FCurrentStatement = h.Statement;
            DoAfterStatement(true);
            // With bsoSkipErroneous the next row may run unless FAbort is set. DoError has the
            // last word, as it can change s.
            bool s = !(Options & bsoSkipErroneous) || FAbort;
            FCurrentStatement = h.Statement;
            DoError(std::current_exception(), s);
            if (s) {
                stop = true;
                return;
            }
            continue;
        }
        FCurrentStatement = h.Statement;
        DoAfterStatement(false);
    }
}

// Forgets the held rows without running or reporting them.
void TIBScript::DropDeferred()
{
    FHeld.clear();
    FHeldShape = nullptr;
}

} // namespace harlock
