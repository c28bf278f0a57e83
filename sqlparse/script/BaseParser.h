#pragma once

#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/ScriptDatabase.h"
#include "sqlparse/script/WideTextSource.h"

#include <QBuffer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace harlock {

class TBaseParserThread;
class TScriptDatabase;
class TScriptRepository;

// Reads a script through a character stream and produces its statements one
// at a time into a compile sequence; in a worker thread every statement is
// published through a semaphore as soon as it has been parsed.
class TBaseParser : public ICompileSequenceOwner {
public:
    TBaseParser();
    ~TBaseParser() override;
    TBaseParser(const TBaseParser&) = delete;
    TBaseParser& operator=(const TBaseParser&) = delete;

    virtual void FinishParsing();
    virtual void StartParsing(QIODevice* stream);
    virtual bool HasMoreText();
    virtual int64_t GetTextSize();
    virtual std::unique_ptr<TBaseCompileSequence> CreateStatements(ICompileSequenceOwner* owner);
    virtual bool GetStatementText(int64_t index, QString& text);
    virtual void ParseNextStatement();
    virtual void SetDatabase(TScriptDatabase* database);
    virtual void Reset();

    void ParseText(const QString& text, TBaseParserThread* thread);
    void ParseStream(QIODevice* stream, TBaseParserThread* thread);

    TBaseStatement* GetStatement(int64_t index) const;
    int64_t GetStatementCount() const;
    // The statements another thread may read: while a parse is under way, those whose
    // parse has ended (the last one may still be being filled in); else all of them.
    int64_t PublishedStatementCount() const;
    // length characters from a 0-based position of the character stream.
    QString ReadText(int64_t length, int64_t position);
    void FindStatementAt(int64_t position, TStatementPosition& result) const;
    bool HasExecutableStatementAfter(int64_t index) const;
    bool HasRealStatementAfter(int64_t index) const;
    void Stop() { FStop = true; }
    // A parse is about to start in another thread: consumers that look now wait
    // for its statements instead of taking the previous parse as complete.
    void MarkParsePending()
    {
        FComplete = false;
        FPublished = 0;
        FParsing = true;
    }
    bool IsStopped() const;

    TScriptDatabase* Database() const { return FDatabase; }
    TBaseCompileSequence* Statements() const { return FStatements.get(); }
    TBaseParserThread* OwningThread() const { return FOwningThread; }
    // The thread that parsed has finished and may go: the statements stay readable
    // without it.
    void DetachThread() { FOwningThread = nullptr; }
    bool Complete() const { return FComplete; }
    // A parse is under way (also while it is being stopped).
    bool Parsing() const { return FParsing; }
    // The statement semaphore, shared with waiting consumers; none when closed.
    std::shared_ptr<QSemaphore> StatementSemaphore() const;
    void CloseSemaphore();

    // ICompileSequenceOwner
    TScriptDatabase* SequenceDatabase() const override { return FDatabase; }
    bool ReadStatementText(int64_t index, QString& text) override
    {
        return GetStatementText(index, text);
    }

    bool AutoConnect = true;
    uint8_t ScriptCharset = 0;
    std::function<void(TBaseParser* sender, TBaseStatement* statement, bool& stop)> OnStatement;

protected:
    TWideTextSource* CharacterStream() const { return FCharacterStream.get(); }
    // Reads up to count characters from a 0-based position of the character
    // stream, as the parse reads the script on, and keeps the latest of them for
    // ReadText; answers the number read.
    int64_t ReadScriptChars(char16_t* destination, int64_t position, int64_t count);
    // Guards the character stream against a consumer reading statement texts
    // while the parser reads on.
    QMutex& StreamLock() const { return FStreamLock; }
    void SetCurrentStatement(TBaseStatement* statement) { FCurrentStatement = statement; }
    TBaseStatement* CurrentStatement() const { return FCurrentStatement; }
    void ReplaceStatements(std::unique_ptr<TBaseCompileSequence> statements);
    // Hands the statements parsed so far over to consumers in other threads.
    void PublishStatements();

    TScriptDatabase* FDatabase = nullptr;
    std::atomic<bool> FComplete{true};
    int64_t FTextSize = 0;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FParsing{false};

private:
    // Statements whose parse has ended; stored with release after they are filled in.
    std::atomic<int64_t> FPublished{0};
    mutable QMutex FSemaphoreLock;
    std::shared_ptr<QSemaphore> FSemaphore;
    TBaseStatement* FCurrentStatement = nullptr;
    std::unique_ptr<TWideTextSource> FCharacterStream;
    mutable QMutex FStreamLock;
    // The latest text the parse read, from 0-based position FWindowStart: statement
    // texts are taken from it while they are in it. Older text comes from
    // FReader, which reads on from where it stopped instead of decoding again
    // from the stream's last beacon.
    QString FWindow;
    int64_t FWindowStart = 0;
    std::unique_ptr<TWideTextSource> FReader;
    // Set under FStreamLock while ReadText reads back text: a stop ends the
    // parse, not the reading of statements already published.
    bool FReadingBack = false;
    bool FSemaphoreClosed = false;
    std::unique_ptr<TBaseCompileSequence> FStatements;
    TBaseParserThread* FOwningThread = nullptr;
    std::unique_ptr<QBuffer> FTextStream;
};

// Worker thread that parses or runs a script against a private repository.
class TBaseParserThread : public QThread {
    Q_OBJECT
public:
    explicit TBaseParserThread(QObject* parent = nullptr);
    ~TBaseParserThread() override;

    // Call once after construction (creates the private repository).
    void Initialize();
    virtual std::unique_ptr<TScriptRepository> CreateRepository() = 0;
    virtual int32_t GetThreadKind() const { return 0; }
    virtual TScriptDatabase* PrepareDatabase(TScriptDatabase* database);
    virtual void SetProgressTotal(int64_t total) { FProgressTotal = total; }
    virtual void Stop() { FStop = true; }

    bool Stopped() const { return FStop || isInterruptionRequested(); }
    int64_t ProgressTotal() const { return FProgressTotal; }
    TScriptRepository* Repository() const { return FRepository.get(); }
    TScriptDatabase* PreparedDatabase() const { return FPreparedDatabase; }

    bool StatementCountProgress = true;

    // Runs handler in the main thread and answers its stop flag; waits in
    // slices so that a stop request ends the wait. A report (an error to record) made
    // after the stop, the stop's own, is given up only once the owner waits for the
    // thread's end (AbandonCalls): it reaches the main thread however late.
    bool SynchronizedError(const std::function<void(bool& stop)>& handler, bool stop, bool report = false);
    // The owner is about to block until the thread ends: calls to the main thread that
    // have not started are given up (any thread).
    void AbandonCalls() { FAbandonCalls = true; }
    // A stop came while the worker waited for a call to the main thread to start.
    bool StopSeenInCall() const { return FStopSeenInCall; }

    // Holds the work before its next step (any thread) until Resume or a stop;
    // what is under way goes on to its end.
    void Pause();
    void Resume();
    bool Paused() const;
    // Called by the worker between its steps: returns once not paused or stopped.
    void WaitWhilePaused();
    // The worker waits in WaitWhilePaused: nothing of it runs until Resume or a stop.
    bool Held() const;

protected:
    void run() override;
    virtual void Execute();

    std::atomic<bool> FStop{false};

private:
    mutable QMutex FPauseLock;
    QWaitCondition FPauseChanged;
    bool FPaused = false;
    bool FHeld = false;
    std::atomic<bool> FAbandonCalls{false};
    std::atomic<bool> FStopSeenInCall{false};
    int64_t FProgressTotal = 0;
    std::unique_ptr<TScriptRepository> FRepository;
    TScriptDatabase* FPreparedDatabase = nullptr;
};

// The text of a message identifier in the active language, else its English default.
QString ScriptText(const char* identifier, const char* fallback);

} // namespace harlock
