/*
 * Splits a script into statements and hands them to consumers, either during the parse or
 * afterwards. ParseStream() drives it: StartParsing() resets the state and opens the character
 * source, ParseNextStatement() reports statement after statement, and the finishing steps run even
 * after an exception. With a parser thread the statements stay in the sequence and are announced
 * by a published count and a semaphore; without one the handler runs each and it is then dropped.
 * Statement texts are read back from a window of recent characters or from the source, under the
 * stream lock. The thread class adds pausing and calls into the application's thread.
 */
#include "sqlparse/script/BaseParser.h"

#include "foundation/util/TolvCommonFunx.h"
#include "sqlparse/script/ScriptDatabase.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QScopeGuard>

namespace harlock {

QString ScriptText(const char* identifier, const char* fallback)
{
    return CommonLocalizeMessage(QString::fromLatin1(identifier), QString::fromUtf8(fallback));
}

// The parser owns its sequence and is also the sequence's owner object. This base sequence has no
// item class, so its Add() gives null until ReplaceStatements() installs another.
TBaseParser::TBaseParser() : FStatements(std::make_unique<TBaseCompileSequence>(this)) {}

TBaseParser::~TBaseParser() = default;

// Frees the old sequence with its statements, so pointers into it end here. Null must not be
// passed: the other methods use FStatements unchecked.
void TBaseParser::ReplaceStatements(std::unique_ptr<TBaseCompileSequence> statements)
{
    FStatements = std::move(statements);
}

std::unique_ptr<TBaseCompileSequence> TBaseParser::CreateStatements(ICompileSequenceOwner* owner)
{
    return std::make_unique<TBaseCompileSequence>(owner);
}

void TBaseParser::ParseStream(QIODevice* stream, TBaseParserThread* thread)
{
    if (!stream)
        return;
    FOwningThread = thread;
    // Consumers read "not complete" before "parsing" ends.
    FComplete = false;
    // Zeroed before the parsing flag rises, so a reader that sees the flag gets no count from an
    // earlier parse.
    FPublished = 0;
    FParsing = true;
    // The last statements are published before the semaphore closes and the flag falls. The closed
    // mark is cleared last so that the next parse can make a new semaphore.
    auto finish = [this] {
        FinishParsing();
        PublishStatements();
        CloseSemaphore();
        FSemaphoreClosed = false;
        FParsing = false;
    };
    try {
        StartParsing(stream);
        while (HasMoreText() && !(thread && thread->Stopped())) {
            FCurrentStatement = nullptr;
            ParseNextStatement();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TBaseParser::ParseText(const QString& text, TBaseParserThread* thread)
{
    // A UTF-16 little-endian byte order mark, then two bytes per code unit: "ab" becomes 6 bytes.
    // The buffer is a member because statement texts may be read back after the parse.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    FTextStream = std::make_unique<QBuffer>();
    FTextStream->setData(bytes);
    FTextStream->open(QIODevice::ReadOnly);
    {
        // Consumers ask the size while a parse runs.
        QMutexLocker lock(&FStreamLock);
        FTextSize = text.size();
    }
    ParseStream(FTextStream.get(), thread);
}

void TBaseParser::StartParsing(QIODevice* stream)
{
    Reset();
    // The callback lets reading go on until a stop, yet also lets a read-back through after one,
    // so texts of a stopped parse stay readable.
    auto source = CreateScriptTextSource(stream, ScriptCharset,
                                         [this] { return FReadingBack || !IsStopped(); });
    {
        QMutexLocker lock(&FStreamLock);
        FCharacterStream = std::move(source);
        FReader.reset();
        FWindow.clear();
        FWindowStart = 0;
    }
    if (FOwningThread && FCharacterStream) {
        // Multi-byte sources report bytes; UTF-16 and single-byte text characters.
        FOwningThread->SetProgressTotal(FCharacterStream->GetSize());
    }
}

bool TBaseParser::HasMoreText()
{
    QMutexLocker lock(&FStreamLock);
    return FCharacterStream && !FCharacterStream->IsAtEnd() && !IsStopped();
}

// A stopped parse stays incomplete, and GetStatementText() then ends the last statement at its own
// EndPosition instead of the end of the text.
void TBaseParser::FinishParsing()
{
    FComplete = !IsStopped();
}

void TBaseParser::Reset()
{
    FStatements->Clear();
    // Closing sets the closed mark if a semaphore exists, so the mark is cleared only after this.
    CloseSemaphore();
    FStop = false;
    FComplete = false;
    FSemaphoreClosed = false;
    QMutexLocker lock(&FStreamLock);
    FCharacterStream.reset();
    FReader.reset();
    FWindow.clear();
    FWindowStart = 0;
}

// Null until a threaded parse has reported a statement. The shared pointer keeps the semaphore
// alive for a waiting consumer after the parser drops it.
std::shared_ptr<QSemaphore> TBaseParser::StatementSemaphore() const
{
    QMutexLocker lock(&FSemaphoreLock);
    return FSemaphore;
}

// Closing during a parse also keeps ParseNextStatement() from creating another semaphore, through
// the closed mark.
void TBaseParser::CloseSemaphore()
{
    QMutexLocker lock(&FSemaphoreLock);
    if (FSemaphore)
        FSemaphoreClosed = true;
    FSemaphore.reset();
}

// Pairs with the acquire in PublishedStatementCount(): whoever sees the new count also sees the
// contents written before it.
void TBaseParser::PublishStatements()
{
    FPublished.store(FStatements->Count(), std::memory_order_release);
}

void TBaseParser::ParseNextStatement()
{
    if (FOwningThread) {
        // The statement is complete: consumers in other threads may read it from now on.
        PublishStatements();
        {
            QMutexLocker lock(&FSemaphoreLock);
            if (!FSemaphore && !FSemaphoreClosed)
                FSemaphore = std::make_shared<QSemaphore>(0);
            // One permit per statement, released after publishing, so a consumer that gets a
            // permit finds the count already raised.
            if (FSemaphore)
                FSemaphore->release(1);
        }
        if (OnStatement) {
            bool stop = false;
            OnStatement(this, FCurrentStatement, stop);
            if (stop)
                Stop();
        }
        return;
    }
    // Without a thread nobody reads the sequence later, so it does not grow while a handler is
    // set. The handler may have removed the statement itself, which Remove() tolerates.
    if (OnStatement) {
        bool stop = false;
        OnStatement(this, FCurrentStatement, stop);
        if (stop)
            Stop();
        // The handler has run the statement.
        if (FCurrentStatement)
            FStatements->Remove(FCurrentStatement);
        FCurrentStatement = nullptr;
    }
}

TBaseStatement* TBaseParser::GetStatement(int64_t index) const
{
    return FStatements->GetItem(index);
}

int64_t TBaseParser::GetStatementCount() const
{
    return FStatements->Count();
}

// A statement still being filled is in the list but not published: 5 listed and 4 published give
// 4. The minimum also covers removals, where 5 published and 3 left give 3.
int64_t TBaseParser::PublishedStatementCount() const
{
    if (FParsing)
        return std::min(FPublished.load(std::memory_order_acquire), FStatements->Count());
    return FStatements->Count();
}

// The text runs up to the next statement's start, so it includes the terminator and what follows
// it. With starts at 1 and 12, the first reads 11 characters from offset 0, as ReadText() counts
// from 0. A last statement starting at 12 in a complete text of 30 reads 19 from offset 11.
bool TBaseParser::GetStatementText(int64_t index, QString& text)
{
    text.clear();
    TBaseStatement* statement = GetStatement(index);
    if (!statement)
        return false;
    int64_t end;
    if (TBaseStatement* next = GetStatement(index + 1))
        end = next->StartPosition;
    else if (FComplete)
        end = GetTextSize() + 1;
    else
        end = statement->EndPosition;
    text = ReadText(end - statement->StartPosition, statement->StartPosition - 1);
    return true;
}

namespace {

// Characters of the latest script text kept for reading statement texts back.
constexpr qsizetype WindowLimit = 4 * 102400;

} // namespace

int64_t TBaseParser::ReadScriptChars(char16_t* destination, int64_t position, int64_t count)
{
    QMutexLocker lock(&FStreamLock);
    if (!FCharacterStream || !destination || count <= 0)
        return 0;
    if (FCharacterStream->GetPosition() != position)
        FCharacterStream->SetPosition(position);
    const int64_t read = FCharacterStream->Read(destination, count);
    if (read <= 0)
        return 0;
    // The window must be one unbroken run, so a read that does not continue it starts a new one.
    if (FWindowStart + FWindow.size() != position) {
        FWindow.clear();
        FWindowStart = position;
    }
    // The oldest characters go first: 400000 held plus 20000 read exceeds the 409600 limit by
    // 10400, so 389600 are kept. A single read above the limit empties the window and is then
    // stored whole.
    const qsizetype drop = FWindow.size() + qsizetype(read) - WindowLimit;
    if (drop > 0) {
        const qsizetype kept = std::max<qsizetype>(0, FWindow.size() - drop);
        FWindow.remove(0, FWindow.size() - kept);
        FWindowStart = position - kept;
    }
    FWindow.append(reinterpret_cast<const QChar*>(destination), qsizetype(read));
    return read;
}

// Tries the cheapest way first: the window if it covers the whole range, then a separate reader,
// and last the parser's own source.
QString TBaseParser::ReadText(int64_t length, int64_t position)
{
    QMutexLocker lock(&FStreamLock);
    if (!FCharacterStream || length <= 0)
        return QString();
    if (position >= FWindowStart && position + length <= FWindowStart + FWindow.size())
        return FWindow.mid(qsizetype(position - FWindowStart), qsizetype(length));
    if (!FReader)
        FReader = FCharacterStream->CreateReader();
    if (FReader) {
        // Consumers read statement texts in order: the reader moves forward from
        // its last position.
        return FReader->ReadTextAt(length, position);
    }
    FReadingBack = true;
    const auto reset = qScopeGuard([this] { FReadingBack = false; });
    // The parse goes on from this source, so its position is put back after the read.
    const int64_t saved = FCharacterStream->GetPosition();
    QString text = FCharacterStream->ReadTextAt(length, position);
    FCharacterStream->SetPosition(saved);
    return text;
}

void TBaseParser::FindStatementAt(int64_t position, TStatementPosition& result) const
{
    FStatements->FindStatementAt(position, result);
}

// An index of -1 asks about the whole sequence. The null check covers statements removed since the
// count was taken.
bool TBaseParser::HasExecutableStatementAfter(int64_t index) const
{
    const int64_t n = GetStatementCount();
    for (int64_t i = index + 1; i < n; ++i)
        if (TBaseStatement* s = GetStatement(i); s && s->IsExecuteStatement())
            return true;
    return false;
}

bool TBaseParser::HasRealStatementAfter(int64_t index) const
{
    const int64_t n = GetStatementCount();
    for (int64_t i = index + 1; i < n; ++i)
        if (TBaseStatement* s = GetStatement(i); s && !s->IsEmpty() && !s->IsTerminatorChange())
            return true;
    return false;
}

bool TBaseParser::IsStopped() const
{
    return FStop || (FOwningThread && FOwningThread->Stopped());
}

void TBaseParser::SetDatabase(TScriptDatabase* database)
{
    FDatabase = database;
}

// Falls back to the length noted by ParseText() while no character source is open.
int64_t TBaseParser::GetTextSize()
{
    QMutexLocker lock(&FStreamLock);
    return FCharacterStream ? FCharacterStream->GetSize() : FTextSize;
}

TBaseParserThread::TBaseParserThread(QObject* parent) : QThread(parent) {}

// The stop and the giving up of queued calls come before wait(): an owner blocked here in the
// application's thread could not serve them.
TBaseParserThread::~TBaseParserThread()
{
    FStop = true;
    AbandonCalls();
    requestInterruption();
    wait();
}

// Takes effect only when the thread next reaches WaitWhilePaused().
void TBaseParserThread::Pause()
{
    QMutexLocker lock(&FPauseLock);
    FPaused = true;
}

void TBaseParserThread::Resume()
{
    QMutexLocker lock(&FPauseLock);
    FPaused = false;
    FPauseChanged.wakeAll();
}

bool TBaseParserThread::Paused() const
{
    QMutexLocker lock(&FPauseLock);
    return FPaused;
}

void TBaseParserThread::WaitWhilePaused()
{
    QMutexLocker lock(&FPauseLock);
    // A stop need not wake the wait: it is looked at in slices.
    while (FPaused && !Stopped()) {
        // Set only while actually waiting; the wait releases FPauseLock, so Resume() and Held()
        // can get in.
        FHeld = true;
        FPauseChanged.wait(&FPauseLock, 50);
    }
    FHeld = false;
}

bool TBaseParserThread::Held() const
{
    QMutexLocker lock(&FPauseLock);
    // After Resume() the held flag stays up until the thread wakes, so the pause flag is checked
    // too.
    return FHeld && FPaused;
}

void TBaseParserThread::Initialize()
{
    if (!FRepository)
        FRepository = CreateRepository();
}

void TBaseParserThread::run()
{
    Execute();
}

void TBaseParserThread::Execute()
{
    FStop = false;
}

// Gives null when there is no repository.
TScriptDatabase* TBaseParserThread::PrepareDatabase(TScriptDatabase* database)
{
    Initialize();
    FPreparedDatabase = FRepository ? FRepository->PrepareCopy(database) : nullptr;
    return FPreparedDatabase;
}

bool TBaseParserThread::SynchronizedError(const std::function<void(bool& stop)>& handler, bool stop, bool report)
{
    QCoreApplication* app = QCoreApplication::instance();
    // In the application's own thread a queued call would wait for itself, so the handler runs
    // directly.
    if (!app || QThread::currentThread() == app->thread()) {
        handler(stop);
        return stop;
    }
    struct TCall {
        QMutex Lock;
        bool Started = false;
        bool Abandoned = false;
        QSemaphore Done;
        bool Stop = false;
    };
    // Shared by both sides, because the queued call may still be pending after this method has
    // returned.
    auto call = std::make_shared<TCall>();
    call->Stop = stop;
    // A report made after the stop is the stop's own: it outlasts that stop.
    const bool reportOfTheStop = report && Stopped();
    QMetaObject::invokeMethod(
        app,
        [call, handler] {
            {
                // The lock settles the race: either the handler is marked started and will be
                // waited for, or the call is abandoned and the handler never runs.
                QMutexLocker lock(&call->Lock);
                if (call->Abandoned)
                    return;
                call->Started = true;
            }
            handler(call->Stop);
            call->Done.release();
        },
        Qt::QueuedConnection);
    while (!call->Done.tryAcquire(1, 50)) {
        // A stop request gives up a call that has not started yet, the stop's own report
        // only once the owner waits for the end; a running handler still refers to the
        // caller's values, so it is waited for.
        const bool stopped = Stopped();
        if (!stopped && !FAbandonCalls)
            continue;
        QMutexLocker lock(&call->Lock);
        if (call->Started)
            continue;
        // Noted even when the stop's own report goes on waiting.
        if (stopped)
            FStopSeenInCall = true;
        // An abandoned call answers true, which tells the caller to stop.
        if (FAbandonCalls || !reportOfTheStop) {
            call->Abandoned = true;
            return true;
        }
    }
    return call->Stop;
}

} // namespace harlock
