/*
 * Runs the statements of a script one after another, taking them either from a parser that Run
 * creates and that calls back after parsing a statement, or from a parser filled by another
 * thread, whose published statements RunLoop takes by index. Both routes end in
 * ExecuteParsedStatement, which runs held statements first, executes the new one and passes
 * failures on to DoError. Run closes both routes with one step that settles held statements, ends
 * the connection and releases its own parser, also when an exception leaves it. A run ends early
 * through the thread's stop, a handler's stop flag or Abort, looked at between statements.
 */
#include "sqlparse/script/BaseScript.h"

#include "sqlparse/script/ScriptDatabase.h"

#include <QIODevice>

namespace harlock {

namespace {

// The exception as the program's own type, for the error handler.
Exception AsException(std::exception_ptr error)
{
    // An exception_ptr can be examined by rethrowing it. The program's own type is returned by
    // value, so an object of a derived class comes back as a plain Exception.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e;
    } catch (const std::exception& e) {
        return Exception(QString::fromUtf8(e.what()));
    } catch (...) {
        return Exception(QStringLiteral("Unknown error."));
    }
}

} // namespace

TScriptBlobFileFactory& ScriptBlobFileFactory()
{
    // Built on the first call and handed out by reference, so the program installs its factory by
    // assigning to the result. Until then the function object is empty, which SetBlobFileName
    // tests.
    static TScriptBlobFileFactory factory;
    return factory;
}

TBaseScript::TBaseScript() = default;

TBaseScript::~TBaseScript() = default;

bool TBaseScript::DoBeforeStatement()
{
    // Without a handler the statement may run. ExecuteParsedStatement asks this for connect
    // statements only.
    if (!OnBeforeExecute)
        return true;
    bool skip = false;
    OnBeforeExecute(this, FCurrentStatement, skip, FDatabase);
    return !skip;
}

void TBaseScript::DoAfterStatement(bool failed)
{
    if (OnAfterExecute)
        OnAfterExecute(this, FCurrentStatement, failed, FDatabase);
}

void TBaseScript::ResetState()
{
    // Run calls this at its start, so an Abort made before the run has no effect on it. FError is
    // cleared by Run itself.
    FAbort = false;
    FCurrentStatement = nullptr;
}

void TBaseScript::FinishRun(bool stopped)
{
    FBlobFile.reset();
}

// Without a handler the exception travels on to the caller. Under a running thread the handler is
// called in the main thread, and passing true as the last argument marks it as a report, so an
// error caused by the stop itself is still delivered. What comes back in stop decides whether the
// run goes on.
void TBaseScript::DoError(std::exception_ptr error, bool& stop)
{
    if (!OnError)
        std::rethrow_exception(error);
    const Exception e = AsException(error);
    TBaseStatement* statement = FCurrentStatement;
    if (FRunningThread) {
        stop = FRunningThread->SynchronizedError([&](bool& s) { OnError(this, statement, s, e); },
                                                 stop, true);
    } else {
        OnError(this, statement, stop, e);
    }
}

TScriptBlobFileFactory TBaseScript::GetBlobFileClass()
{
    return ScriptBlobFileFactory();
}

void TBaseScript::SetBlobFileName(const QString& name)
{
    if (name.toUpper() == FBlobFileName.toUpper())
        return;
    FBlobFile.reset();
    if (!name.isEmpty()) {
        TScriptBlobFileFactory factory = GetBlobFileClass();
        // Calling an empty std::function would raise std::bad_function_call; this gives the user a
        // readable message.
        if (!factory)
            throw Exception(QStringLiteral("BLOB files cannot be read here."));
        FBlobFile = factory(name);
    }
    FBlobFileName = name;
}

TBaseStatement* TBaseScript::StartStatement() const
{
    if (!Parser)
        return nullptr;
    // The count is read once and bounds the result, because the statement after it may still be
    // being filled in.
    const int64_t count = Parser->PublishedStatementCount();
    if (count == 0)
        return nullptr;
    if (FRunMode == rmAll)
        return Parser->GetStatement(0);
    // A null answer also means "not yet". With a start of 120 and a last published statement
    // ending at 100, RunLoop asks again later; once one ending at 150 is published, the position
    // can be looked up.
    TBaseStatement* last = Parser->GetStatement(count - 1);
    if (!last || FRunStart >= last->EndPosition)
        return nullptr;
    TStatementPosition at;
    Parser->FindStatementAt(FRunStart, at);
    return at.Index >= 0 && at.Index < count ? Parser->GetStatement(at.Index) : nullptr;
}

void TBaseScript::Run(QIODevice* stream, TBaseParserThread* thread)
{
    FRunningThread = thread;
    // The default answer handed to the error handler: end the run unless erroneous statements are
    // to be skipped.
    bool stop = !(Options & bsoSkipErroneous);
    FError = false;
    FParsingFromStream = false;
    ResetState();
    // Shared by the normal and the exception path. The order matters: held statements need the
    // connection, so they run before EndConnection, and the parser goes last because it owns the
    // statements.
    auto finish = [&] {
        // Nothing more runs, and no transaction ends, while the run is held.
        AwaitResume();
        if (Terminated()) {
            DropDeferred();
        } else {
            bool halt = false;
            try {
                FlushDeferred(halt);
            } catch (...) {
                // FlushDeferred reports its failures itself.
                halt = true;
            }
            if (halt)
                stop = true;
        }
        if (Parser && Parser->Complete())
            Parser->CloseSemaphore();
        // A run stopped from outside ends as a failed one: its open transactions are
        // rolled back when the options say so.
        const bool terminated = Terminated();
        if (terminated && RollbackWhenStopped)
            Options |= bsoRollbackOnError;
        EndConnection(FError || terminated);
        FinishRun(stop || terminated);
        if (FOwnedParser) {
            if (Parser == FOwnedParser.get())
                Parser = nullptr;
            FOwnedParser.reset();
        }
    };
    try {
        if (stream) {
            if (thread) {
                // With ScriptCharset 0 the total is half the size in bytes: a stream of 2,000
                // bytes gives 1,000.
                int64_t total = stream->size();
                if (ScriptCharset == 0)
                    total /= 2;
                thread->SetProgressTotal(total);
                thread->StatementCountProgress = false;
            }
            FParsingFromStream = true;
            FOwnedParser = CreateParser();
            Parser = FOwnedParser.get();
            Parser->SetDatabase(FDatabase);
            Parser->AutoConnect = Options & bsoAutoConnect;
            Parser->ScriptCharset = ScriptCharset;
            Parser->OnStatement = [this](TBaseParser* parser, TBaseStatement* statement, bool& s) {
                // The same rules as the run loop for unclassified and erroneous statements.
                if (statement && (Options & bsoSkipUnknown) && statement->IsUnknown()) {
                    FCurrentStatement = statement;
                    return;
                }
                if (statement && statement->IsErroneous()) {
                    // The held statements stand before this one in the script, so they run before
                    // its error is reported.
                    FlushDeferred(s);
                    if (s) {
                        parser->Stop();
                        return;
                    }
                    FCurrentStatement = statement;
                    FError = true;
                    s = !(Options & bsoSkipErroneous) || FAbort;
                    // Thrown and caught on the spot to obtain an exception_ptr. If DoError has no
                    // handler and rethrows, the exception leaves this callback.
                    try {
                        throw Exception(statement->ErrorText);
                    } catch (...) {
                        DoError(std::current_exception(), s);
                    }
                    if (s)
                        parser->Stop();
                    return;
                }
                ExecuteParsedStatement(parser, statement, s);
            };
            Parser->ParseStream(stream, nullptr);
            stop = Parser->IsStopped();
        } else {
            RunLoop(stop);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TBaseScript::RunLoop(bool& stop)
{
    FNextIndex = 0;
    bool first = true;
    while (Parser) {
        TBaseStatement* statement = nullptr;
        if (first) {
            // The first statement is found by position, the later ones by index. The published
            // count is tested again once the parser is seen to have ended, since its last
            // statements may have been published between the two tests.
            statement = StartStatement();
            if (!statement) {
                if (Parser->Complete() || !Parser->Parsing())
                    return;
            } else {
                FNextIndex = statement->Index() + 1;
                first = false;
            }
        } else if (FNextIndex < Parser->PublishedStatementCount()) {
            statement = Parser->GetStatement(FNextIndex++);
        } else if (!Parser->Parsing() && FNextIndex >= Parser->PublishedStatementCount()) {
            // The parse has ended, complete or stopped, and every statement was taken.
            Parser->CloseSemaphore();
            return;
        }
        // The wait is cut at 200 ms so that a stop is noticed. Waking up proves nothing by itself:
        // the next pass looks at the published count again.
        if (!statement) {
            // Wait for the parser to publish the next statement.
            if (auto semaphore = Parser->StatementSemaphore())
                semaphore->tryAcquire(1, 200);
            else
                // Before the first statement: the parse may convert a long text first.
                QThread::msleep(1);
            if (Terminated())
                return;
            continue;
        }
        // The range excludes its end: with start 100 and length 50 a statement at 149 still runs
        // and one at 150 ends the run.
        if (FRunMode == rmRange && statement->StartPosition >= FRunStart + FRunLength)
            return;
        try {
            if ((Options & bsoSkipUnknown) && statement->IsUnknown()) {
                FCurrentStatement = statement;
                if (FRunMode == rmOne)
                    return;
                continue;
            }
            if (statement->IsErroneous()) {
                bool halt = false;
                FlushDeferred(halt);
                if (halt) {
                    stop = true;
                    return;
                }
                // Lands in this loop's own catch, so it is reported like a failed execution.
                throw Exception(statement->ErrorText);
            }
            AwaitResume();
            if (Terminated()) {
                DropDeferred();
                FCurrentStatement = statement;
                FError = true;
                try {
                    throw Exception(QStringLiteral("The execution has been terminated."));
                } catch (...) {
                    DoError(std::current_exception(), stop);
                }
                return;
            }
            bool halt = false;
            // Without a parser ExecuteParsedStatement throws its failures, and the catch below
            // reports them.
            ExecuteParsedStatement(nullptr, statement, halt);
            if (halt) {
                stop = true;
                return;
            }
        } catch (...) {
            // An erroneous statement was thrown before it became the current one, so it is set
            // here for the handler.
            FCurrentStatement = statement;
            DoError(std::current_exception(), stop);
            if (FAbort)
                stop = true;
            if (stop || Terminated())
                return;
        }
        if (FRunMode == rmOne)
            return;
    }
}

void TBaseScript::RunParsed(int64_t start, int64_t length, TRunMode mode, TBaseParserThread* thread)
{
    if (thread)
        thread->SetProgressTotal(0);
    FRunStart = start;
    FRunMode = mode;
    FRunLength = 0;
    if (length > 0) {
        FRunLength = length;
        if (thread) {
            thread->SetProgressTotal(length);
            thread->StatementCountProgress = false;
        }
    } else if (thread && Parser) {
        // Progress is measured in statements when the parse is complete, otherwise in text,
        // because the number of statements is not known yet.
        if (Parser->Complete()) {
            thread->SetProgressTotal(Parser->GetStatementCount());
        } else {
            thread->SetProgressTotal(Parser->GetTextSize());
            thread->StatementCountProgress = false;
        }
    }
    Run(nullptr, thread);
}

void TBaseScript::ExecuteParsedStatement(TBaseParser* parser, TBaseStatement* statement, bool& stop)
{
    // The run loop (no parser) has just held and looked for a stop, which it reports: a hold
    // of its own here would end a run stopped meanwhile without that report.
    if (parser) {
        AwaitResume();
        if (Terminated()) {
            stop = true;
            return;
        }
    }
    if (!statement)
        return;
    FCurrentStatement = statement;
    {
        bool halt = false;
        // A statement that cannot be held makes the held ones run first, which keeps the order of
        // the script.
        const bool held = DeferStatement(statement, halt);
        if (!held)
            FlushDeferred(halt);
        if (halt) {
            stop = true;
            if (parser)
                parser->Stop();
            return;
        }
        if (held)
            return;
        // Set again, because held statements that ran just now may have become the current one.
        FCurrentStatement = statement;
    }
    int32_t action = saNone;
    if (OnGetStatementAction)
        OnGetStatementAction(statement, action);
    if (IsConnectStatement(statement->GetKind()) && !DoBeforeStatement())
        return;
    TScriptDatabase* database = nullptr;
    bool created = false;
    try {
        CheckAllowed(statement);
        statement->CheckRunnable();
        // Covers the four actions from 1 to 4, that is, everything except saNone.
        if (action >= saCreateDatabase && action <= saAlterDatabase)
            database = ConnectDatabase(statement, created);
        bool failed = false;
        // The inner try tells the after handler about the failure before the outer catch decides
        // how to report it.
        try {
            if (FRunMode == rmRange)
                ExecuteStatement(FRunStart + FRunLength, FRunStart);
            else
                ExecuteStatement(0, 0);
        } catch (...) {
            failed = true;
            FError = true;
            DoAfterStatement(true);
            throw;
        }
        if (FAbort) {
            // The statement stopped the run after reporting its own failures.
            stop = true;
            if (parser)
                parser->Stop();
            return;
        }
        if (action == saDropDatabase && FRunningThread && database) {
            // The handler receives the pointer, so it is called before the repository removes the
            // database.
            if (OnDatabaseAction)
                OnDatabaseAction(database);
            if (TScriptRepository* repository = FRunningThread->Repository())
                repository->RemoveDatabase(database);
        }
        DoAfterStatement(failed);
    } catch (...) {
        FError = true;
        // A database entry made for a CREATE that failed is taken out again. FDatabase is cleared
        // first so that it does not keep pointing to the removed entry.
        if (action == saCreateDatabase && created && database && FRunningThread) {
            if (FDatabase == database)
                FDatabase = nullptr;
            if (TScriptRepository* repository = FRunningThread->Repository())
                repository->RemoveDatabase(database);
        }
        // RunLoop catches this and reports it. In a one-pass run the error is dealt with here and
        // a stop is passed to the parser.
        if (!parser)
            throw;
        stop = !(Options & bsoSkipErroneous) || FAbort;
        DoError(std::current_exception(), stop);
        if (stop)
            parser->Stop();
    }
}

} // namespace harlock
