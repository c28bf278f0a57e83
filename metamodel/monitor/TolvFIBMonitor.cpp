/*
 * Passes SQL trace text to monitors in this and other processes of the same user through shared
 * memory. The hook queues texts for a writer thread, which cuts them into chunks and hands each to
 * the attached readers; a reader thread delivers chunks to its monitors. Events and counters keep
 * the sides in step: readers gather, the writer publishes, readers finish, the writer closes the
 * round. A robust mutex admits one writer at a time, and slots with process ids let it discount
 * readers that died. Monitors count their wanted flags in shared memory for IsFlagWanted to
 * consult.
 */
#include "metamodel/monitor/TolvFIBMonitor.h"

#include "platform/Clock.h"
#include "platform/Locked.h"
#include "platform/OSError.h"
#include "platform/fib/FibErrors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace harlock {

// ---- process-shared primitives

// A manual-reset event as a futex word: waiters never hold anything that a
// process killed mid-wait could leave locked.
struct TSharedEvent {
    int32_t signalled;
};

// The waiting field repeats the reader's own share in OffWaitingReaders, so that RemoveDeadReaders
// can take that share back.
struct TReaderSlot {
    int32_t pid;
    int32_t waiting;
};

struct TMonitorSyncBlock {
    std::atomic<uint32_t> state; // 0 new, 1 being set up, 2 ready
    uint32_t version;
    pthread_mutex_t mutex;       // serializes the writers of all processes
    TSharedEvent events[4];
    pthread_mutex_t slotLock;
    TReaderSlot readerSlots[64];
};

namespace {

// Compared before the block is used, so a change to the layout of TMonitorSyncBlock needs a new
// number; a process that finds another one times out.
constexpr uint32_t kSyncVersion = 2;
// Milliseconds of one wait. The threads look at their stop flag between waits, so this is roughly
// how late they notice it.
constexpr int kSlice = 500;

[[noreturn]] void raiseShared(int error)
{
    throw EFIBClientError(54, QStringLiteral("Cannot create shared resource. (Windows error %1)").arg(error));
}

// Process-shared, as the mutex lies in shared memory, and robust, so that the death of its owner
// is reported to the next locker instead of blocking it for good.
void initRobustMutex(pthread_mutex_t* m)
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(m, &a);
    pthread_mutexattr_destroy(&a);
}

// The carry keeps tv_nsec below one second, as the timed lock demands. For 1500 ms at 10 s and
// 700000000 ns the sum is 11 s and 1200000000 ns, which becomes 12 s and 200000000 ns.
timespec deadlineAfter(int ms)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += long(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

// Locks a robust mutex; an owner that died leaves it consistent and ours.
int lockRobust(pthread_mutex_t* m, int ms = -1)
{
    int rc;
    if (ms < 0) {
        rc = pthread_mutex_lock(m);
    } else {
        const timespec until = deadlineAfter(ms);
        rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &until);
    }
    if (rc == EOWNERDEAD) {
        // Must come before the unlock: a robust mutex released while still inconsistent can never
        // be locked again.
        pthread_mutex_consistent(m);
        rc = 0;
    }
    return rc;
}

void initEvent(TSharedEvent& e, bool signalled)
{
    e.signalled = signalled ? 1 : 0;
}

long futexCall(int32_t* word, int op, int32_t value, const timespec* timeout)
{
    return ::syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

QString channelBase(const QString& channel)
{
    if (!channel.isEmpty())
        return channel;
    const QString fromEnv = qEnvironmentVariable("HARLOCK_SQL_MONITOR_CHANNEL");
    return fromEnv.isEmpty() ? QStringLiteral("Tolv.FIB.SQL.MONITOR") : fromEnv;
}

} // namespace

// ---- TMonitorSharedDataManager

TMonitorSharedDataManager::TMonitorSharedDataManager(const QString& channel)
{
    const QString base = channelBase(channel) + QStringLiteral(".") + QString::number(::getuid());
    try {
        FData.Create(base + QStringLiteral(".SharedMem"), BlockSize);
        FSync.Create(base + QStringLiteral(".Sync"), sizeof(TMonitorSyncBlock));
    } catch (const EOSError& e) {
        raiseShared(e.ErrorCode());
    }
    FBlock = static_cast<TMonitorSyncBlock*>(FSync.Data());

    // Only the process that moves state from 0 to 1 sets up the block; the others poll until 2.
    // The release store of 2 comes last, so whoever loads 2 sees finished mutexes and events.
    // After 5 s without a usable block the constructor throws.
    QDeadlineTimer deadline(5000);
    for (;;) {
        uint32_t state = FBlock->state.load(std::memory_order_acquire);
        if (state == 2 && FBlock->version == kSyncVersion)
            break;
        uint32_t expected = 0;
        if (state == 0 && FBlock->state.compare_exchange_strong(expected, 1)) {
            FBlock->version = kSyncVersion;
            initRobustMutex(&FBlock->mutex);
            initEvent(FBlock->events[evWrite], false);
            // Signalled from the start, because readers wait for it before their first round.
            initEvent(FBlock->events[evWriteFinished], true);
            initEvent(FBlock->events[evRead], false);
            initEvent(FBlock->events[evReadFinished], false);
            initRobustMutex(&FBlock->slotLock);
            std::memset(FBlock->readerSlots, 0, sizeof FBlock->readerSlots);
            FBlock->state.store(2, std::memory_order_release);
            break;
        }
        if (deadline.hasExpired())
            raiseShared(ETIMEDOUT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    if (!FData.AlreadyExisted()) {
        SetInt(OffAttachedReaders, 0);
        SetInt(OffWaitingReaders, 0);
        SetInt(OffChunkLength, 0);
    } else {
        if (Int(OffAttachedReaders) < 0)
            SetInt(OffAttachedReaders, 0);
        if (Int(OffWaitingReaders) < 0)
            SetInt(OffWaitingReaders, 0);
    }
}

TMonitorSharedDataManager::~TMonitorSharedDataManager() = default;

// Flag 4 is at byte 16296, flag 5 at 16300 and flag 19 at 16356. Flags without a counter, such as
// 3 or 20, give -1, which Counter reads as 0 and ChangeCounter ignores.
int TMonitorSharedDataManager::CounterOffset(int flag)
{
    switch (flag) {
    case 0:
        return 16292;
    case 1:
        return 16364;
    case 2:
        return 16368;
    default:
        if (flag >= 4 && flag <= 19)
            return 16296 + (flag - 4) * 4;
        return -1;
    }
}

int32_t TMonitorSharedDataManager::Int(int offset) const
{
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(Data() + offset))
        .load(std::memory_order_acquire);
}

void TMonitorSharedDataManager::SetInt(int offset, int32_t value)
{
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(Data() + offset))
        .store(value, std::memory_order_release);
}

int32_t TMonitorSharedDataManager::AddInt(int offset, int32_t delta)
{
    // fetch_add returns the old value; with delta added, callers get the new one and can tell
    // whether they were the last.
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(Data() + offset)).fetch_add(delta) +
           delta;
}

int32_t TMonitorSharedDataManager::Counter(int flag) const
{
    const int offset = CounterOffset(flag);
    return offset < 0 ? 0 : Int(offset);
}

void TMonitorSharedDataManager::ChangeCounter(int flag, int delta)
{
    const int offset = CounterOffset(flag);
    if (offset >= 0)
        AddInt(offset, delta);
}

bool TMonitorSharedDataManager::LockMutex(int ms)
{
    return lockRobust(&FBlock->mutex, ms) == 0;
}

void TMonitorSharedDataManager::UnlockMutex()
{
    pthread_mutex_unlock(&FBlock->mutex);
}

// The kernel sleeps only while the word is still 0, so a SetEvent between the load and the call is
// not lost. The loop covers early wake-ups with the time left. A wait does not consume the signal,
// which stays until ResetEvent.
bool TMonitorSharedDataManager::WaitEvent(TEvent event, int ms)
{
    int32_t* word = &FBlock->events[event].signalled;
    std::atomic_ref<int32_t> flag(*word);
    QDeadlineTimer deadline(ms);
    while (flag.load(std::memory_order_acquire) == 0) {
        const qint64 left = deadline.remainingTimeNSecs();
        if (left <= 0)
            return false;
        const timespec timeout{time_t(left / 1000000000), long(left % 1000000000)};
        futexCall(word, FUTEX_WAIT, 0, &timeout);
    }
    return true;
}

void TMonitorSharedDataManager::SetEvent(TEvent event)
{
    int32_t* word = &FBlock->events[event].signalled;
    // Stored before the wake, or a woken waiter could read 0 and sleep again.
    std::atomic_ref<int32_t>(*word).store(1, std::memory_order_release);
    futexCall(word, FUTEX_WAKE, INT32_MAX, nullptr);
}

void TMonitorSharedDataManager::ResetEvent(TEvent event)
{
    std::atomic_ref<int32_t>(FBlock->events[event].signalled).store(0, std::memory_order_release);
}

// Returns -1 when all 64 slots are taken. The reader is counted all the same, and the methods that
// take a slot skip the slot part for -1.
int TMonitorSharedDataManager::AttachReader()
{
    lockRobust(&FBlock->slotLock);
    int slot = -1;
    for (int i = 0; i < 64 && slot < 0; ++i)
        if (FBlock->readerSlots[i].pid == 0)
            slot = i;
    if (slot >= 0) {
        FBlock->readerSlots[slot].pid = ::getpid();
        FBlock->readerSlots[slot].waiting = 0;
    }
    AddInt(OffAttachedReaders, 1);
    pthread_mutex_unlock(&FBlock->slotLock);
    return slot;
}

void TMonitorSharedDataManager::DetachReader(int slot)
{
    lockRobust(&FBlock->slotLock);
    if (slot >= 0)
        FBlock->readerSlots[slot] = TReaderSlot{0, 0};
    AddInt(OffAttachedReaders, -1);
    pthread_mutex_unlock(&FBlock->slotLock);
}

void TMonitorSharedDataManager::SetReaderWaiting(int slot, bool waiting)
{
    if (slot >= 0)
        std::atomic_ref<int32_t>(FBlock->readerSlots[slot].waiting).store(waiting ? 1 : 0);
}

int TMonitorSharedDataManager::RemoveDeadReaders()
{
    int removed = 0;
    lockRobust(&FBlock->slotLock);
    for (TReaderSlot& s : FBlock->readerSlots) {
        // Signal 0 only tests whether the process exists. ESRCH alone means it is gone; EPERM, for
        // one, comes from a living process.
        if (s.pid == 0 || ::kill(s.pid, 0) == 0 || errno != ESRCH)
            continue;
        // Ends the round for a dead reader as finishChunk would: with two waiting, one finished
        // and one dead, the count goes from 1 to 0 and the writer is released.
        if (std::atomic_ref<int32_t>(s.waiting).load() && AddInt(OffWaitingReaders, -1) <= 0) {
            SetInt(OffWaitingReaders, 0);
            ResetEvent(evRead);
            SetEvent(evReadFinished);
        }
        AddInt(OffAttachedReaders, -1);
        s = TReaderSlot{0, 0};
        ++removed;
    }
    if (Int(OffAttachedReaders) < 0)
        SetInt(OffAttachedReaders, 0);
    pthread_mutex_unlock(&FBlock->slotLock);
    return removed;
}

// ---- TMonitorEventList

void TMonitorEventList::Add(std::unique_ptr<TMonitorEventObjectBase> object)
{
    if (!object)
        return;
    QMutexLocker lock(&FLock);
    FEvents.push_back(std::move(object));
    FNotEmpty.wakeAll();
}

// Stop wins over the queue: once it is set nullptr comes back, even with events left.
std::unique_ptr<TMonitorEventObjectBase> TMonitorEventList::Take(const QAtomicInt& stop)
{
    QMutexLocker lock(&FLock);
    while (FEvents.empty() && !stop.loadAcquire())
        FNotEmpty.wait(&FLock);
    if (stop.loadAcquire())
        return nullptr;
    std::unique_ptr<TMonitorEventObjectBase> object = std::move(FEvents.front());
    FEvents.pop_front();
    return object;
}

void TMonitorEventList::Wake()
{
    // The lock keeps the wake from falling between Take's test of stop and its wait, where it
    // would be lost.
    QMutexLocker lock(&FLock);
    FNotEmpty.wakeAll();
}

bool TMonitorEventList::IsEmpty()
{
    QMutexLocker lock(&FLock);
    return FEvents.empty();
}

// ---- TMonitorWriterThread

TMonitorWriterThread::TMonitorWriterThread(TTolvFIBSQLMonitorHook* hook) : TThread(true), FHook(hook)
{
    Start();
}

void TMonitorWriterThread::Stop()
{
    FStop.storeRelease(1);
    FQueue.Wake();
    WaitFor();
}

void TMonitorWriterThread::Execute()
{
    try {
        while (std::unique_ptr<TMonitorEventObjectBase> object = FQueue.Take(FStop)) {
            auto* event = dynamic_cast<TTraceEvent*>(object.get());
            if (!event)
                continue;
            FBusy.storeRelease(1);
            WriteEvent(*event);
            FBusy.storeRelease(0);
        }
    } catch (...) {
        // Flush polls Busy, so it must not stay set when an exception ends the thread.
        FBusy.storeRelease(0);
    }
}

// After each slice without the event the counters decide instead. With two readers attached and
// one waiting, the death of the other leaves 1 of 1: nobody is left to set evRead, and the writer
// goes on. With no readers at all, evRead gives false.
bool TMonitorWriterThread::WaitSliced(TMonitorSharedDataManager::TEvent event)
{
    TMonitorSharedDataManager* shared = FHook->SharedData();
    while (!FStop.loadAcquire()) {
        if (shared->WaitEvent(event, kSlice))
            return true;
        // A reader that died must not stall the writers.
        shared->RemoveDeadReaders();
        const int attached = shared->Int(TMonitorSharedDataManager::OffAttachedReaders);
        const int waiting = shared->Int(TMonitorSharedDataManager::OffWaitingReaders);
        if (event == TMonitorSharedDataManager::evRead && (attached <= 0 || waiting >= attached))
            return attached > 0;
        if (event == TMonitorSharedDataManager::evReadFinished && waiting <= 0)
            return true;
    }
    return false;
}

bool TMonitorWriterThread::HandOver()
{
    TMonitorSharedDataManager* shared = FHook->SharedData();
    if (!WaitSliced(TMonitorSharedDataManager::evRead))
        return false;
    // Both are cleared before evWrite opens: a closed evWriteFinished holds back readers that
    // finish early, which would otherwise take the same chunk again, and an old evReadFinished
    // would end the wait below at once.
    shared->ResetEvent(TMonitorSharedDataManager::evWriteFinished);
    shared->ResetEvent(TMonitorSharedDataManager::evReadFinished);
    shared->SetEvent(TMonitorSharedDataManager::evWrite);
    WaitSliced(TMonitorSharedDataManager::evReadFinished);
    // Closed before evWriteFinished opens, or a reader could start the next round and find evWrite
    // still set.
    shared->ResetEvent(TMonitorSharedDataManager::evWrite);
    shared->SetEvent(TMonitorSharedDataManager::evWriteFinished);
    return !FStop.loadAcquire();
}

void TMonitorWriterThread::WriteEvent(const TTraceEvent& event)
{
    TMonitorSharedDataManager* shared = FHook->SharedData();
    // Held for the whole text, so that chunks of other writers cannot come in between; taken in
    // slices so that Stop is noticed.
    while (!shared->LockMutex(kSlice))
        if (FStop.loadAcquire())
            return;
    struct Unlock {
        TMonitorSharedDataManager* s;
        ~Unlock() { s->UnlockMutex(); }
    } unlock{shared};

    const auto* bytes = reinterpret_cast<const uint8_t*>(event.Text.utf16());
    const qsizetype total = event.Text.size() * 2;
    const QDateTime local = event.Time;
    // Local wall-clock time in days, shifted by 25569: noon on 2 January 1970 gives 1.5 + 25569 =
    // 25570.5.
    const double time = (double(local.toMSecsSinceEpoch()) + local.offsetFromUtc() * 1000.0) / 86400000.0 + 25569.0;
    qsizetype done = 0;
    while (done < total && !FStop.loadAcquire()) {
        const int chunk = int(std::min<qsizetype>(total - done, TMonitorSharedDataManager::ChunkBytes));
        // Everything is in place before HandOver, whose release store to evWrite makes these plain
        // copies visible to the readers.
        shared->SetInt(TMonitorSharedDataManager::OffFlag, event.Flag);
        std::memcpy(shared->Data() + TMonitorSharedDataManager::OffTime, &time, sizeof time);
        shared->SetInt(TMonitorSharedDataManager::OffChunkLength, chunk);
        std::memcpy(shared->Data(), bytes + done, size_t(chunk));
        if (!HandOver())
            return;
        done += chunk;
    }
}

// ---- TMonitorReaderThread

TMonitorReaderThread::TMonitorReaderThread(TTolvFIBSQLMonitorHook* hook) : TThread(true), FHook(hook)
{
    Start();
}

void TMonitorReaderThread::AddMonitor(TFIBCustomSQLMonitor* monitor)
{
    AppendOnceLocked(FMonitorsLock, FMonitors, monitor);
}

// Returns how many monitors are left; the hook stops the thread at 0. It waits while another
// thread delivers a chunk, so the monitor gets no more calls after it returns.
int TMonitorReaderThread::RemoveMonitor(TFIBCustomSQLMonitor* monitor)
{
    QMutexLocker lock(&FMonitorsLock);
    FMonitors.removeAll(monitor);
    return int(FMonitors.size());
}

void TMonitorReaderThread::Stop()
{
    FStop.storeRelease(1);
    WaitFor();
}

void TMonitorReaderThread::Execute()
{
    using M = TMonitorSharedDataManager;
    M* shared = FHook->SharedData();
    const int slot = shared->AttachReader();
    FAttached.storeRelease(1);
    // The last reader to finish closes the gathering and releases the writer. This also runs when
    // stopping, to take back the reader's waiting count.
    auto finishChunk = [&] {
        shared->SetReaderWaiting(slot, false);
        if (shared->AddInt(M::OffWaitingReaders, -1) <= 0) {
            shared->ResetEvent(M::evRead);
            shared->SetEvent(M::evReadFinished);
        }
    };
    try {
        while (!FStop.loadAcquire()) {
            if (!shared->WaitEvent(M::evWriteFinished, kSlice))
                continue;
            shared->SetReaderWaiting(slot, true);
            if (shared->AddInt(M::OffWaitingReaders, 1) >= shared->Int(M::OffAttachedReaders))
                shared->SetEvent(M::evRead);
            bool written = false;
            while (!FStop.loadAcquire() && !(written = shared->WaitEvent(M::evWrite, kSlice))) {
            }
            if (written) {
                // Clamped, so that a length out of range cannot lead beyond the chunk area.
                const int length = std::clamp(shared->Int(M::OffChunkLength), 0, M::ChunkBytes);
                const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(shared->Data()), length / 2);
                const int flag = shared->Data()[M::OffFlag];
                const QDateTime now = CurrentDateTime();
                // A long text reaches the monitors as several trace objects, one for each chunk,
                // stamped with the time of receipt.
                QMutexLocker lock(&FMonitorsLock);
                for (TFIBCustomSQLMonitor* m : std::as_const(FMonitors))
                    m->Deliver(TFIBTraceObject{text, flag, now});
            }
            finishChunk();
        }
    } catch (...) {
    }
    shared->DetachReader(slot);
    FAttached.storeRelease(0);
}

// ---- TTolvFIBSQLMonitorHook

TTolvFIBSQLMonitorHook::TTolvFIBSQLMonitorHook(const QString& channel)
    : FShared(std::make_unique<TMonitorSharedDataManager>(channel))
{
    Enabled = true;
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    FPrefix = QStringLiteral("\r\n-- [Application: %1]\r\n-- [Process: %2]\r\n")
                  .arg(exe)
                  .arg(ShownProcessId());
}

TTolvFIBSQLMonitorHook::~TTolvFIBSQLMonitorHook()
{
    QMutexLocker lock(&FThreadsLock);
    if (FWriter)
        FWriter->Stop();
    FWriter.reset();
    if (FReader)
        FReader->Stop();
    FReader.reset();
}

bool TTolvFIBSQLMonitorHook::IsFlagWanted(int flag) const
{
    // Dialect texts are wanted whenever tfCreate is, so they go by its counter.
    if (flag == tfDialect)
        flag = tfCreate;
    return FShared->Int(TMonitorSharedDataManager::OffAttachedReaders) > 0 && FShared->Counter(flag) > 0;
}

void TTolvFIBSQLMonitorHook::WriteSQLData(const QString& text, int flag)
{
    WriteSQLData(text, flag, QString());
}

void TTolvFIBSQLMonitorHook::WriteSQLData(const QString& text, int flag, const QString& database)
{
    QString record = FPrefix;
    if (!database.isEmpty())
        record += QStringLiteral("-- [Database: ") + MaskPasswords(database) + QStringLiteral("]\r\n");
    // Passwords are masked before queuing, because the text becomes readable to other processes.
    TTraceEvent event{record + MaskPasswords(text), CurrentDateTime(), flag};
    QMutexLocker lock(&FThreadsLock);
    if (!FWriter)
        FWriter = std::make_unique<TMonitorWriterThread>(this);
    FWriter->Queue().Add(std::move(event));
}

void TTolvFIBSQLMonitorHook::RegisterMonitor(TFIBCustomSQLMonitor* monitor)
{
    TFIBSQLMonitorHook::RegisterMonitor(monitor);
    QMutexLocker lock(&FThreadsLock);
    if (!FReader)
        FReader = std::make_unique<TMonitorReaderThread>(this);
    FReader->AddMonitor(monitor);
    // Waits for the attachment, because IsFlagWanted says no until a reader is attached, and texts
    // right after this call could be skipped. After 5 s it returns regardless.
    QDeadlineTimer deadline(5000);
    while (!FReader->Attached() && !deadline.hasExpired())
        QThread::msleep(1);
}

void TTolvFIBSQLMonitorHook::UnregisterMonitor(TFIBCustomSQLMonitor* monitor)
{
    TFIBSQLMonitorHook::UnregisterMonitor(monitor);
    QMutexLocker lock(&FThreadsLock);
    if (FReader && FReader->RemoveMonitor(monitor) == 0) {
        // With no monitors left the reader must detach, or writers would go on waiting for it to
        // gather.
        FReader->Stop();
        FReader.reset();
    }
}

void TTolvFIBSQLMonitorHook::Flush(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        {
            // Locked only for the check, so that WriteSQLData can run between the polls. Running
            // out of time is not reported.
            QMutexLocker lock(&FThreadsLock);
            if (!FWriter || (FWriter->Queue().IsEmpty() && !FWriter->Busy()))
                return;
        }
        QThread::msleep(2);
    }
}

void InstallTolvMonitorHook()
{
    SetMonitorHookFactory([] { return std::make_unique<TTolvFIBSQLMonitorHook>(); });
}

// ---- TTolvSQLMonitor

TTolvSQLMonitor::TTolvSQLMonitor(QObject* owner, TFIBTraceFlags flags) : TFIBCustomSQLMonitor(owner, 0)
{
    if (auto* hook = dynamic_cast<TTolvFIBSQLMonitorHook*>(MonitorHook()))
        FShared = hook->SharedData();
    SetTraceFlags(flags);
}

TTolvSQLMonitor::~TTolvSQLMonitor()
{
    // Takes this monitor's flags out of the shared counters, which would otherwise keep them
    // wanted in every process on the channel.
    SetTraceFlags(0);
}

void TTolvSQLMonitor::SetTraceFlags(TFIBTraceFlags flags)
{
    // Only changed bits are counted: from binary 011 to 110, the counter of flag 0 drops by one,
    // that of flag 2 rises by one and flag 1 stays. Setting the same flags again changes no
    // counter.
    if (FShared) {
        for (int flag = 0; flag <= 20; ++flag) {
            const bool was = (FCounted >> flag) & 1u, now = (flags >> flag) & 1u;
            if (was != now)
                FShared->ChangeCounter(flag, now ? 1 : -1);
        }
        FCounted = flags;
    }
    TFIBCustomSQLMonitor::SetTraceFlags(flags);
}

} // namespace harlock
