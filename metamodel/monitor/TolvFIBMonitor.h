#pragma once

#include "platform/Clock.h"
#include "platform/PasswordMask.h"
#include "platform/SharedMapping.h"
#include "platform/Thread.h"
#include "platform/fib/FibSQLMonitor.h"

#include <QDateTime>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <memory>

namespace harlock {

struct TMonitorSyncBlock;

// The shared block through which trace records pass between running copies:
// 16,384 bytes of data (chunk text, time, per-flag counters, reader counts)
// and a second block with the process-shared mutex and the four manual-reset
// events. Both are this user's only (mode 0600).
class TMonitorSharedDataManager {
public:
    static constexpr int BlockSize = 0x4000;
    static constexpr int ChunkBytes = 16282;
    static constexpr int OffTime = 16284;
    static constexpr int OffChunkLength = 16360;
    static constexpr int OffFlag = 16372;
    static constexpr int OffWaitingReaders = 16376;
    static constexpr int OffAttachedReaders = 16380;
    enum TEvent { evWrite, evWriteFinished, evRead, evReadFinished };

    // channel: the base of the object names; empty takes the user's channel
    // (HARLOCK_SQL_MONITOR_CHANNEL overrides its name).
    explicit TMonitorSharedDataManager(const QString& channel = {});
    ~TMonitorSharedDataManager();

    // The counter that gates a flag, or -1 when the flag has none.
    static int CounterOffset(int flag);
    int32_t Counter(int flag) const;
    void ChangeCounter(int flag, int delta);
    int32_t Int(int offset) const;
    void SetInt(int offset, int32_t value);
    int32_t AddInt(int offset, int32_t delta);
    uint8_t* Data() const { return static_cast<uint8_t*>(FData.Data()); }
    bool AlreadyExisted() const { return FData.AlreadyExisted(); }

    // Waits up to ms for the named mutex; an owner that died leaves it free.
    bool LockMutex(int ms);
    void UnlockMutex();
    bool WaitEvent(TEvent event, int ms);
    void SetEvent(TEvent event);
    void ResetEvent(TEvent event);

    // Reader bookkeeping, so that writers can tell dead readers from slow ones.
    int AttachReader();
    void DetachReader(int slot);
    void SetReaderWaiting(int slot, bool waiting);
    // Forgets readers whose process has ended; answers how many there were.
    int RemoveDeadReaders();

private:
    SharedMapping FData;
    SharedMapping FSync;
    TMonitorSyncBlock* FBlock = nullptr;
};

class TTolvFIBSQLMonitorHook;

// An object queued for the writer thread; only trace events are written.
class TMonitorEventObjectBase {
public:
    virtual ~TMonitorEventObjectBase() = default;
};

// One record of the monitor: its text, the time it was made and its flag.
class TTraceEvent : public TMonitorEventObjectBase {
public:
    TTraceEvent() = default;
    TTraceEvent(QString text, int flag)
        : Text(std::move(text)), Time(CurrentDateTime()), Flag(flag)
    {
    }
    TTraceEvent(QString text, QDateTime time, int flag)
        : Text(std::move(text)), Time(std::move(time)), Flag(flag)
    {
    }
    QString Text;
    QDateTime Time;
    int Flag = 0;
};

// Queued objects of a process (owned), taken by its writer thread.
class TMonitorEventList {
public:
    void Add(std::unique_ptr<TMonitorEventObjectBase> object);
    void Add(TTraceEvent event) { Add(std::make_unique<TTraceEvent>(std::move(event))); }
    // Waits for an object; none when told to stop.
    std::unique_ptr<TMonitorEventObjectBase> Take(const QAtomicInt& stop);
    void Wake();
    bool IsEmpty();

private:
    QMutex FLock;
    QWaitCondition FNotEmpty;
    std::deque<std::unique_ptr<TMonitorEventObjectBase>> FEvents;
};

class TMonitorWriterThread : public TThread {
    Q_OBJECT
public:
    explicit TMonitorWriterThread(TTolvFIBSQLMonitorHook* hook);
    TMonitorEventList& Queue() { return FQueue; }
    bool Busy() const { return FBusy.loadAcquire() != 0; }
    void Stop();

protected:
    void Execute() override;

private:
    void WriteEvent(const TTraceEvent& event);
    bool HandOver();
    bool WaitSliced(TMonitorSharedDataManager::TEvent event);

    TTolvFIBSQLMonitorHook* FHook;
    TMonitorEventList FQueue;
    QAtomicInt FStop;
    QAtomicInt FBusy;
};

class TMonitorReaderThread : public TThread {
    Q_OBJECT
public:
    explicit TMonitorReaderThread(TTolvFIBSQLMonitorHook* hook);
    void AddMonitor(TFIBCustomSQLMonitor* monitor);
    // Answers how many monitors stay.
    int RemoveMonitor(TFIBCustomSQLMonitor* monitor);
    void Stop();
    // Set once the reader counts as attached in the shared block.
    bool Attached() const { return FAttached.loadAcquire() != 0; }

protected:
    void Execute() override;

private:
    TTolvFIBSQLMonitorHook* FHook;
    QMutex FMonitorsLock;
    QList<TFIBCustomSQLMonitor*> FMonitors;
    QAtomicInt FStop;
    QAtomicInt FAttached;
};

// The monitor hook of the program: records go through the shared block to the
// monitors of every running copy. Passwords never leave it in clear.
class TTolvFIBSQLMonitorHook : public TFIBSQLMonitorHook {
public:
    explicit TTolvFIBSQLMonitorHook(const QString& channel = {});
    ~TTolvFIBSQLMonitorHook() override;

    void WriteSQLData(const QString& text, int flag) override;
    // Each record names the program, its process and, where it has one, the database.
    void WriteSQLData(const QString& text, int flag, const QString& database) override;
    void RegisterMonitor(TFIBCustomSQLMonitor* monitor) override;
    void UnregisterMonitor(TFIBCustomSQLMonitor* monitor) override;
    bool IsFlagWanted(int flag) const override;

    TMonitorSharedDataManager* SharedData() { return FShared.get(); }
    // True once the writer thread exists (it starts with the first record).
    bool HasWriter() const { return FWriter != nullptr; }
    QString ApplicationPrefix() const { return FPrefix; }
    // Waits until every queued record is in the shared block (tests, shutdown).
    void Flush(int timeoutMs);

private:
    std::unique_ptr<TMonitorSharedDataManager> FShared;
    QString FPrefix;
    QMutex FThreadsLock;
    std::unique_ptr<TMonitorWriterThread> FWriter;
    std::unique_ptr<TMonitorReaderThread> FReader;
};

// Installs the program's hook as the data-access layer's hook factory.
void InstallTolvMonitorHook();

// A monitor component whose selected flags count in the shared block.
class TTolvSQLMonitor : public TFIBCustomSQLMonitor {
    Q_OBJECT
public:
    explicit TTolvSQLMonitor(QObject* owner = nullptr, TFIBTraceFlags flags = 0);
    ~TTolvSQLMonitor() override;
    void SetTraceFlags(TFIBTraceFlags flags) override;

private:
    TMonitorSharedDataManager* FShared = nullptr;
    TFIBTraceFlags FCounted = 0;
};

} // namespace harlock
