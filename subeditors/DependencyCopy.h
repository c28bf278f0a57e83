#pragma once

// The private connection a dependency worker reads through: a copy of the database's
// registration in a scratch repository, connected and disconnected by the worker, whose
// running server call any thread may cancel.

#include <QMutex>
#include <QString>

namespace harlock {

class TIFDatabase;
class TMetaDatabase;

class TDependencyCopy {
public:
    // Made and freed on the GUI thread.
    explicit TDependencyCopy(TMetaDatabase* source);
    ~TDependencyCopy();
    TDependencyCopy(const TDependencyCopy&) = delete;
    TDependencyCopy& operator=(const TDependencyCopy&) = delete;

    // Worker: attaches the copy; throws with the server's message when it cannot.
    void Open();
    // Worker: detaches the copy (errors dropped).
    void Close();
    // Any thread: asks the server to end the copy's running call.
    void Cancel();
    TIFDatabase* Database() const { return FDatabase; }

private:
    TIFDatabase* FDatabase = nullptr;
    QMutex FLock;
    bool FOpen = false;
    bool FCancelled = false;
};

} // namespace harlock
