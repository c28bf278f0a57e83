#pragma once

#include "sqlparse/script/BaseParser.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace harlock {

class TBaseStatement;
class TIBParser;

// The SQL editor's parse thread; the script window's parse thread has the same name.
namespace sqleditor {

// Splits a copy of the editor's text into statements in the background. The
// thread reads only its own text, parser and repository.
class TParserThread : public TBaseParserThread {
    Q_OBJECT
public:
    using TRepositoryFactory = std::function<std::unique_ptr<TScriptRepository>()>;

    TParserThread(const QString& text, TRepositoryFactory repositoryFactory = {});
    ~TParserThread() override;

    std::unique_ptr<TScriptRepository> CreateRepository() override;
    void Stop() override;
    // Told to stop (the parse no longer matches the text).
    bool Terminated() const { return FTerminated; }
    // Left by its owner: the thread is freed on the main thread's loop once its run ends
    // (at once when it has ended).
    void Forget();

    // The statement at a 0-based caret offset; nullptr without statements and
    // while the parse is still running.
    TBaseStatement* FindStatementAt(int64_t offset) const;

    const QString Text;
    uint8_t ParseResult = 0;

protected:
    void Execute() override;

private:
    std::unique_ptr<TIBParser> FParser;
    TRepositoryFactory FRepositoryFactory;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FDone{false};
    std::mutex FForgetLock;
    bool FForgotten = false;
    bool FRunEnded = false;
};

} // namespace sqleditor

// The window's side: a parse one second after the last change, at most one
// thread at a time; a thread that does not stop in time is left to free itself.
class TBackgroundParser : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 1000;
    static constexpr int kStopWaitMs = 1000;

    explicit TBackgroundParser(QObject* parent = nullptr);
    ~TBackgroundParser() override;

    // The editor's current text (read when the timer fires).
    std::function<QString()> GetText;
    sqleditor::TParserThread::TRepositoryFactory RepositoryFactory;
    // The window's database, read on the main thread when a parse starts: the thread
    // parses with a private copy of it; may be empty.
    std::function<TScriptDatabase*()> GetDatabase;
    // After a new thread has started.
    std::function<void()> OnParseStarted;
    // How long a stopped thread is waited for before it is left to end alone.
    int StopWaitMs = kStopWaitMs;

    // The text is about to change / has changed.
    void TextChanging();
    void TextChanged();
    void ThreadTimerTimer();
    void StopParserThread();

    // "Execute under Cursor" may run: a parse exists that matches the text.
    bool CanRunUnderCursor() const;
    TBaseStatement* FindStatementAt(int64_t offset) const;
    sqleditor::TParserThread* Thread() const { return FParserThread; }
    QTimer* Timer() const { return FTimer; }

private:
    QTimer* FTimer;
    QPointer<sqleditor::TParserThread> FParserThread;
};

} // namespace harlock
