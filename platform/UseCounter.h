#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace harlock {

// A use count shared by the processes of this user (a counted semaphore of
// MaxCount counts), answering whether some other holder uses the same name.
//
// Each object with SyncUseCount > 0 keeps one holder file
// "<runtime dir>/sync/<hash of name>/<pid>.<serial>" open with a shared flock, so the
// counts of a killed process vanish with it. IsSyncShared answers whether another
// holder file of the name is held: another process, or another object of this
// process. Files of dead holders are removed on the way.
class UseCounter {
public:
    static constexpr int MaxCount = 100000;

    explicit UseCounter(const QString& name);
    // Releases every count of this object.
    ~UseCounter();
    UseCounter(const UseCounter&) = delete;
    UseCounter& operator=(const UseCounter&) = delete;

    QString Name() const { return FName; }
    QString Folder() const { return FFolder; }
    int SyncUseCount() const { return FCount; }

    // Takes one count without waiting; false when this object holds MaxCount.
    bool AcquireSync();
    // Gives one count back; the holder file goes when the count reaches 0.
    void ReleaseSync();
    bool IsSyncShared();

private:
    void openHolder();
    void closeHolder();

    QString FName;
    QString FFolder;
    QString FHolderFile;
    int FFd = -1;
    int FCount = 0;
};

// The use count of a registered object (a host, a database): the counter opens at the first
// count, under the name asked for then, and closes when the last count goes; a counter that
// cannot be opened takes no counts. Safe to call from several threads.
class UseCountSync {
public:
    UseCountSync() = default;
    UseCountSync(const UseCountSync&) = delete;
    UseCountSync& operator=(const UseCountSync&) = delete;

    // Takes one count; false when no counter could be opened or it is full.
    bool Acquire(const std::function<QString()>& name);
    // Gives one count back; true while counts remain.
    bool Release();
    // Gives back every count above one.
    void KeepOne();
    // Gives back every count and closes the counter.
    void Reset();
    bool IsShared();
    int32_t Count() const;

private:
    mutable std::mutex FLock;
    std::unique_ptr<UseCounter> FCounter;
    int32_t FCount = 0;
};

} // namespace harlock
