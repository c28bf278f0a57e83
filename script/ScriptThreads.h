#pragma once

// The worker threads of the SQL Script window: the batch thread that runs a
// script, the parse thread that cuts the editor text into statements, and the
// watcher of the script file. They reach the window through IScriptWindow.

#include "script/IBScript.h"
#include "script/ScriptRunRepository.h"
#include "script/ScriptTree.h"
#include "sqlparse/script/BaseParser.h"

#include <QDateTime>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace harlock {

class Exception;
class TIBParser;

// Progress and status of a worker, posted to the window.
class TScriptProgressEvent : public QEvent {
public:
    // 1 a stage starts (Value: its total, -1 for the batch thread's total),
    // 2 a step (Value: the position), 3 a status text, 7 the run ended.
    enum TCode : int { pcStage = 1, pcStep = 2, pcStatus = 3, pcEnded = 7 };
    static QEvent::Type EventType();
    // The event as its receiver takes it in event(), or null for another event: what the
    // worker wrote before posting it is visible from here on.
    static TScriptProgressEvent* Taken(QEvent* event);

    TScriptProgressEvent(int code, int64_t value, QString text = {}, int threadKind = 0)
        : QEvent(EventType()), Code(code), Value(value), Text(std::move(text)),
          ThreadKind(threadKind)
    {
    }

    int Code;
    int64_t Value;
    QString Text;
    int ThreadKind;
};

// What the window learns after each statement.
struct TScriptStatementNotice {
    // A statement ran, or a text for the result log (a resolved INPUT file).
    enum TKind : uint8_t { nkStatement, nkLogText };
    TKind Kind = nkStatement;
    // 1-based number among the run's statements (for a run from a file, in the file).
    int64_t Number = 0;
    bool Failed = false;
    // The statement's text for the result log (when the log wants texts), or of a
    // failed statement (the first 100,000 of a run), its passwords masked.
    QString LogText;
    int64_t StartPosition = 0;
    int64_t EndPosition = 0;
};

// The locked queue of statement notices that the window's timer drains.
class TScriptNoticeQueue {
public:
    void Push(TScriptStatementNotice notice);
    // Everything queued so far, oldest first.
    std::vector<TScriptStatementNotice> Take();
    int64_t Pending() const;

private:
    mutable QMutex FLock;
    std::vector<TScriptStatementNotice> FItems;
};

// The script window as its threads see it. Every call but the queue and
// EventTarget runs in the GUI thread (the threads make them through a
// blocking, cancellable hand-over).
class IScriptWindow {
public:
    virtual ~IScriptWindow() = default;

    // Receives TScriptProgressEvent.
    virtual QObject* EventTarget() = 0;
    virtual TScriptNoticeQueue& Notices() = 0;
    // Whether the result log wants statement texts.
    virtual bool WantsLogTexts() const { return false; }
    // A statement failed; stop tells whether the run ends.
    virtual void StatementError(TBaseStatement* statement, const Exception& error, bool& stop) = 0;
    // Before and after a CREATE DATABASE statement.
    virtual void BeforeCreateDatabase(TBaseStatement* statement, TScriptDatabase* database) {}
    virtual void AfterCreateDatabase(TBaseStatement* statement, TScriptDatabase* database) {}
    // The login for CREATE DATABASE without USER and PASSWORD of the database named
    // (its connection string); storePassword in and out; false cancels.
    virtual bool AskLogin(const QString& database, QString& login, QString& password,
                          bool& storePassword)
    {
        return false;
    }
    // Transactions open at the end of a connection: commit or roll back.
    virtual void EndTransactions(const QStringList& names, bool errorOccurred, bool rollbackOnError,
                                 bool autoCommitOpened, bool& commit)
    {
    }
    // A DROP DATABASE dropped a database of this registration (alias, connection string).
    virtual void DatabaseDropped(const QString& alias, const QString& connection) {}
    // The encoding of a file run when the open dialog left it on automatic; false cancels.
    virtual bool SelectCodePage(const QString& file, uint8_t& charset) { return true; }
    // Statements for the explorer tree, in script order.
    virtual void AddTreeItems(const std::vector<TScriptTreeItem>& items) {}
};

// What a run is to execute.
struct TScriptRunRequest {
    // Hosts and databases of the registration, copied for the run.
    std::vector<TScriptRunHost> Hosts;
    std::vector<TScriptRunSettings> Databases;
    // The window's database (its alias among Databases), or none; then the
    // destination host without a database.
    QString DatabaseAlias;
    QString DestinationHost;
    // A file to run, read in blocks; else the statements of Parser.
    QString FileName;
    // The charset type the open dialog chose; 0 leaves it to SelectCodePage
    // (when AutomaticCodePage) or to detection.
    uint8_t FileCharset = 0;
    bool AutomaticCodePage = false;
    TBaseParser* Parser = nullptr;
    // Whole script, selection, the statement at Start, from Start to the end.
    int ExecutionMode = 0;
    int64_t Start = -1;
    int64_t Length = 0;
    TBaseScriptOptions Options = bsoRollbackOnError | bsoAutostart | bsoAutoConnect;
    TIBScriptOptions AdvOptions = ibsoAutoDDL | ibsoAutoCommitOpened;
    bool FastPath = true;
};

// Runs one script in a worker on a private copy of the registered databases.
class TBatchThread : public TBaseParserThread {
    Q_OBJECT
public:
    explicit TBatchThread(IScriptWindow* window, QObject* parent = nullptr);
    ~TBatchThread() override;

    std::unique_ptr<TScriptRepository> CreateRepository() override;
    int32_t GetThreadKind() const override { return 2; }
    void SetProgressTotal(int64_t total) override;

    // Takes the request's copy of the registration and makes the executor;
    // false when the run must not start.
    bool Prepare(const TScriptRunRequest& request);
    // Stops the statement on the server and the run before its next statement (any thread);
    // with rollback its open transactions are rolled back whatever the options say.
    void Cancel(bool rollback = false);
    bool CancelRequested() const { return FCancel; }

    TIBScript* Script() const { return FScript.get(); }
    TScriptRunRepository* RunRepository() const;
    bool RollbackOnError() const { return FRollbackOnError; }
    int64_t BatchProgressTotal() const { return FTotal; }
    static constexpr int64_t FailedTextLimit = 100000;
    // Statements executed (notices queued); any thread.
    int64_t Executed() const { return FNumber.load(std::memory_order_relaxed); }
    // Where the statement of the latest notice starts (-1 before the first).
    int64_t LastNoticedStart() const { return FLastStart.load(std::memory_order_relaxed); }
    // The statements counted when the run's last commit went through, the committing one
    // included (0 before any); any thread.
    int64_t CommittedStatements() const { return FCommitted.load(std::memory_order_relaxed); }
    // Aborts every attachment of the run on the server (any thread): a call that waits on a
    // server that stopped answering ends with the connection's loss. Answers how many
    // attachments were reached.
    int AbortConnections();

protected:
    void Execute() override;
    virtual std::unique_ptr<TIBScript> CreateScript();

private:
    void Post(int code, int64_t value, const QString& text = {});
    void Notice(TBaseStatement* statement, bool failed);

    IScriptWindow* FWindow;
    QPointer<QObject> FTarget;
    std::unique_ptr<TIBScript> FScript;
    TScriptRunRequest FRequest;
    std::atomic<bool> FCancel{false};
    bool FRollbackOnError = false;
    std::atomic<int64_t> FTotal{0};
    std::atomic<int64_t> FNumber{0};
    std::atomic<int64_t> FCommitted{0};
    std::atomic<int64_t> FLastStart{-1};
    int64_t FFailedTexts = 0;
};

// The InterBase/Firebird batch thread.
class TIBBatchThread : public TBatchThread {
    Q_OBJECT
public:
    using TBatchThread::TBatchThread;
};

// Cuts a text into statements in the background, publishing each at once;
// loops: waits for the window's go, parses, and waits again after a stop.
class TParserThread : public TBaseParserThread {
    Q_OBJECT
public:
    explicit TParserThread(IScriptWindow* window, QObject* parent = nullptr);
    ~TParserThread() override;

    std::unique_ptr<TScriptRepository> CreateRepository() override;
    int32_t GetThreadKind() const override { return 1; }
    void SetProgressTotal(int64_t total) override;
    void Stop() override;

    // A new text to parse (the GUI thread; a running parse is stopped first).
    void StartParse(const QString& text);
    // The same for UTF-8 bytes, which the thread converts.
    void StartParseUtf8(const QByteArray& text);
    // Ends the thread for good.
    void Finish();
    TIBParser* Parser() const { return FParser.get(); }
    // Read by the worker at each statement; the GUI thread switches it off during a run.
    std::atomic<bool> ProgressMessages{true};
    // The parse of the latest text ended and was not stopped.
    bool ParseComplete() const;

protected:
    void Execute() override;
    virtual void PrepareParser();

private:
    void Go();

    IScriptWindow* FWindow;
    QPointer<QObject> FTarget;
    std::unique_ptr<TIBParser> FParser;
    QMutex FLock;
    QString FText;
    QByteArray FUtf8;
    bool FIsUtf8 = false;
    bool FPending = false;
    QSemaphore FGo;
    std::atomic<bool> FFinish{false};
    std::atomic<bool> FDone{false};
    int64_t FStep = 10;
    int64_t FAccumulated = 0;
};

class TIBParserThread : public TParserThread {
    Q_OBJECT
public:
    using TParserThread::TParserThread;
};

// Reports changes of the script file on disk: every change, also of a file
// replaced by a save that writes a new file and renames it, but not the
// window's own saves (NoteOwnSave); the window compares time and size itself.
class TReadChangeThread : public QObject {
    Q_OBJECT
public:
    explicit TReadChangeThread(const QString& file, QObject* parent = nullptr);
    ~TReadChangeThread() override;

    const QString& FileName() const { return FFile; }
    void Stop();
    // The window has just written the file itself: changes that leave the file
    // as that save wrote it are not reported.
    void NoteOwnSave();

signals:
    void Changed(const QString& file);

private:
    void Arm();
    void FileChanged(const QString& path);
    void FolderChanged(const QString& path);

    QString FFile;
    QFileSystemWatcher FWatcher;
    QDateTime FOwnTime;
    int64_t FOwnSize = -1;
    bool FStopped = false;
};

// Turns the statements of the parse thread's parser into tree items and hands
// them to the window in batches of up to 500 (queued calls of
// IScriptWindow::AddTreeItems); restarts from the first statement on request.
class TFillTreeThread : public QThread {
    Q_OBJECT
public:
    explicit TFillTreeThread(IScriptWindow* window, TParserThread* parse, QObject* parent = nullptr);
    ~TFillTreeThread() override;

    // Starts (again) from the first statement; the window clears its tree first.
    void Restart();
    void Finish();
    bool Finished() const { return FFinished; }
    static constexpr int BatchSize = 500;

protected:
    void run() override;

private:
    void Hand(std::vector<TScriptTreeItem>& batch, int generation);

    IScriptWindow* FWindow;
    QPointer<QObject> FTarget;
    TParserThread* FParse;
    QSemaphore FGo;
    std::atomic<int> FGeneration{0};
    std::atomic<bool> FFinish{false};
    std::atomic<bool> FFinished{false};
};

class TIBFillTreeThread : public TFillTreeThread {
    Q_OBJECT
public:
    using TFillTreeThread::TFillTreeThread;
};

} // namespace harlock
