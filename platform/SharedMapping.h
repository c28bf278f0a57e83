#pragma once

#include <QString>

#include <cstddef>

namespace harlock {

// A named shared memory block of this user (POSIX shm, mode 0600), the
// counterpart of a named file mapping. Names are free text; they are turned into
// one shm object name ("/" + a safe file name).
class SharedMapping {
public:
    SharedMapping() = default;
    ~SharedMapping();
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    // Creates the block, or opens it when it exists (AlreadyExisted() tells), and
    // maps at least size bytes; a new block is zero-filled. EOSError on failure,
    // also for a block that belongs to another user.
    void Create(const QString& name, size_t size);
    // Opens an existing block and maps all of it; false when there is none.
    bool Open(const QString& name);
    // Unmaps and closes (the block stays until unlinked).
    void Close();
    // Removes the name; mapped blocks live on until unmapped.
    static bool Unlink(const QString& name);
    static QString ObjectName(const QString& name);

    bool IsOpen() const { return FData != nullptr; }
    bool AlreadyExisted() const { return FExisted; }
    void* Data() const { return FData; }
    size_t Size() const { return FSize; }
    QString Name() const { return FName; }

private:
    void mapFd(int fd, size_t size);

    QString FName;
    void* FData = nullptr;
    size_t FSize = 0;
    bool FExisted = false;
};

} // namespace harlock
