#pragma once

#include <QString>

#include <memory>

namespace harlock {

namespace named_mutex_detail {
struct State;
}

// A mutex shared by the processes of this user, named like a Windows mutex.
//
// Held with flock(LOCK_EX) on "<runtime dir>/<safe name>.lock"; the lock dies with
// its process, so a mutex left by a killed process is simply taken ("abandoned
// counts as owned"). The file exists only while the mutex is held or waited for:
// the last unlock removes it, and a waiter that got the flock on a removed file
// takes the new one. Ownership is per thread and recursive: the owning thread may
// lock again and must unlock as often. A thread that ends while it owns the mutex
// leaves it abandoned; the next thread that waits for it takes it. All objects of
// one name in a process share one state, so two threads of a process exclude each
// other too.
class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    // Releases the locks taken through this object and still held.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    QString Name() const { return FName; }
    QString LockFileName() const;

    // Waits at most timeoutMs (negative: without limit) and answers whether the
    // calling thread owns the mutex. A timed wait polls every 10 ms.
    bool Lock(int timeoutMs = -1);
    bool TryLock() { return Lock(0); }
    // False when the calling thread does not own the mutex.
    bool Unlock();
    // True while the calling thread owns it.
    bool IsOwned() const;

    // Removes a lock file that nobody holds (one left by a killed process);
    // true when the file is gone.
    static bool RemoveIfFree(const QString& fileName);

private:
    QString FName;
    std::shared_ptr<named_mutex_detail::State> FState;
    int FHeld = 0; // locks taken through this object
};

// Locks on construction (without limit) and unlocks on destruction.
class NamedMutexLocker {
public:
    explicit NamedMutexLocker(NamedMutex& mutex) : FMutex(mutex) { FMutex.Lock(); }
    ~NamedMutexLocker() { FMutex.Unlock(); }
    NamedMutexLocker(const NamedMutexLocker&) = delete;
    NamedMutexLocker& operator=(const NamedMutexLocker&) = delete;

private:
    NamedMutex& FMutex;
};

} // namespace harlock
