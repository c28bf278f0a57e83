#include "sqleditor/window/ParserThread.h"

#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/ScriptDatabaseCopy.h"

#include <QCoreApplication>

namespace harlock {

namespace sqleditor {

TParserThread::TParserThread(const QString& text, TRepositoryFactory repositoryFactory)
    : Text(text), FParser(std::make_unique<TIBParser>()),
      FRepositoryFactory(std::move(repositoryFactory))
{
}

TParserThread::~TParserThread()
{
    Stop();
    wait();
    // The run's last step stores FDone; loading it orders the run's work before the frees
    // below for every checker (wait() orders them through a mutex of Qt's own).
    (void)FDone.load(std::memory_order_acquire);
    FParser.reset();
}

std::unique_ptr<TScriptRepository> TParserThread::CreateRepository()
{
    // Without a factory: copies of the window's database only, nothing shared.
    return FRepositoryFactory ? FRepositoryFactory() : std::make_unique<TScriptRepositoryCopy>();
}

void TParserThread::Stop()
{
    FTerminated = true;
    requestInterruption();
    TBaseParserThread::Stop();
}

void TParserThread::Execute()
{
    TBaseParserThread::Execute();
    if (FTerminated)
        FStop = true; // told before it started: the base cleared the flag
    try {
        // The database copy prepared in the thread's own repository (none: dialect 3).
        FParser->SetDatabase(PreparedDatabase());
        if (!Stopped())
            FParser->ParseText(Text, this);
    } catch (...) {
        // The next run parses in the main thread and reports there.
    }
    ParseResult = 0;
    if (FTerminated)
        FParser.reset();
    FDone = true;
    std::lock_guard guard(FForgetLock);
    FRunEnded = true;
    if (FForgotten)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            // Deferred: a caller up the main thread's stack may still hold its statements.
            [this] {
                wait();
                deleteLater();
            },
            Qt::QueuedConnection);
}

void TParserThread::Forget()
{
    {
        std::lock_guard guard(FForgetLock);
        if (!FRunEnded) {
            FForgotten = true;
            return;
        }
    }
    wait();
    delete this;
}

TBaseStatement* TParserThread::FindStatementAt(int64_t offset) const
{
    if (!FDone || !FParser)
        return nullptr;
    const int64_t count = FParser->GetStatementCount();
    if (count == 0)
        return nullptr;
    const int64_t p = offset + 1;
    for (int64_t i = 0; i < count; ++i) {
        TBaseStatement* s = FParser->GetStatement(i);
        if (s->StartPosition > p || s->EndPosition >= p)
            return s;
    }
    return FParser->GetStatement(count - 1);
}

} // namespace sqleditor

TBackgroundParser::TBackgroundParser(QObject* parent) : QObject(parent), FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    FTimer->setInterval(kDelayMs);
    connect(FTimer, &QTimer::timeout, this, [this] { ThreadTimerTimer(); });
}

TBackgroundParser::~TBackgroundParser() { StopParserThread(); }

void TBackgroundParser::TextChanging()
{
    if (FParserThread)
        FParserThread->Stop();
}

void TBackgroundParser::TextChanged()
{
    if (FParserThread)
        FParserThread->Stop();
    FTimer->stop();
    FTimer->start();
}

void TBackgroundParser::ThreadTimerTimer()
{
    FTimer->stop();
    StopParserThread();
    auto* thread = new sqleditor::TParserThread(GetText ? GetText() : QString(), RepositoryFactory);
    thread->Initialize();
    if (GetDatabase)
        if (TScriptDatabase* db = GetDatabase())
            thread->PrepareDatabase(db);
    FParserThread = thread;
    thread->start(QThread::LowPriority);
    if (OnParseStarted)
        OnParseStarted();
}

void TBackgroundParser::StopParserThread()
{
    sqleditor::TParserThread* thread = FParserThread;
    if (!thread)
        return;
    FParserThread = nullptr;
    thread->Stop();
    if (thread->wait(StopWaitMs)) {
        delete thread;
        return;
    }
    // Forgotten: it frees itself once it ends. (A deleteLater from here would wait for an
    // event loop, and the finished signal may be gone before a connection is made.)
    thread->Forget();
}

bool TBackgroundParser::CanRunUnderCursor() const
{
    return FParserThread && !FParserThread->Terminated();
}

TBaseStatement* TBackgroundParser::FindStatementAt(int64_t offset) const
{
    return CanRunUnderCursor() ? FParserThread->FindStatementAt(offset) : nullptr;
}

} // namespace harlock
