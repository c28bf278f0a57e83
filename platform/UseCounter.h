#pragma once

#include <QString>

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

} // namespace harlock
