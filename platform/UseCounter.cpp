/*
 * Tells whether a name is in use elsewhere by letting live users hold shared flocks on files in a
 * folder derived from the name. An object's first count creates and locks its file, further counts
 * just raise a number in memory, and the last one given back removes the file. A scan tries an
 * exclusive lock on the other files: a refusal means a live user, a success a leftover to delete.
 * UseCountSync puts a mutex around one such counter and makes it on demand.
 */
#include "platform/UseCounter.h"

#include "platform/OSError.h"
#include "platform/RuntimeDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace harlock {

namespace {

// With the pid it keeps file names unique, also between counters of one process on the same name.
std::atomic<uint64_t> gSerial{0};

// O_CLOEXEC matters for the count: a flock belongs to the open file, so a program started from
// this one would otherwise keep the holder alive.
int openNoFollow(const QByteArray& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int flockRetry(int fd, int op)
{
    int rc;
    do {
        rc = ::flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

UseCounter::UseCounter(const QString& name) : FName(name)
{
    const QString sync = TolvRuntimeDir() + QStringLiteral("/sync");
    EnsurePrivateDir(sync);
    // The hex digest gives a valid folder name for any text, slashes included.
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    FFolder = sync + QLatin1Char('/') + QString::fromLatin1(hash);
    EnsurePrivateDir(FFolder);
}

UseCounter::~UseCounter()
{
    if (FCount > 0) {
        FCount = 0;
        closeHolder();
    }
}

// The file appears under its final name only once it is locked, so a scanner
// never takes a live holder for a stale one.
void UseCounter::openHolder()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString base = QStringLiteral("%1.%2").arg(::getpid()).arg(++gSerial);
        const QString temp = FFolder + QLatin1Char('/') + base + QStringLiteral(".new");
        const QString final = FFolder + QLatin1Char('/') + base;
        const QByteArray tempPath = QFile::encodeName(temp);
        const int fd = openNoFollow(tempPath, O_RDWR | O_CREAT | O_TRUNC);
        if (fd < 0)
            RaiseOSError(QStringLiteral("Cannot create the holder file %1").arg(temp), errno);
        if (flockRetry(fd, LOCK_SH) != 0) {
            // Kept now, since close and unlink may overwrite errno.
            const int error = errno;
            ::close(fd);
            ::unlink(tempPath.constData());
            RaiseOSError(QStringLiteral("Cannot lock the holder file %1").arg(temp), error);
        }
        // The lock stays with the open file across the rename. If the temporary name is gone,
        // rename fails and the next round takes a new serial.
        if (::rename(tempPath.constData(), QFile::encodeName(final).constData()) == 0) {
            FFd = fd;
            FHolderFile = final;
            return;
        }
        // A scanner removed the file before it was locked: start again.
        ::close(fd);
    }
    RaiseOSError(QStringLiteral("Cannot create a holder file in %1").arg(FFolder), EAGAIN);
}

void UseCounter::closeHolder()
{
    if (FFd < 0)
        return;
    ::unlink(QFile::encodeName(FHolderFile).constData());
    ::close(FFd);
    FFd = -1;
    FHolderFile.clear();
}

bool UseCounter::AcquireSync()
{
    if (FCount >= MaxCount)
        return false;
    if (FCount == 0)
        openHolder();
    // Reached only when openHolder has not raised, so a failed first count leaves the object at 0.
    ++FCount;
    return true;
}

void UseCounter::ReleaseSync()
{
    if (FCount == 0)
        return;
    if (--FCount == 0)
        closeHolder();
}

bool UseCounter::IsSyncShared()
{
    const QString own = FHolderFile.mid(FFolder.size() + 1);
    const QStringList files = QDir(FFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    bool shared = false;
    for (const QString& file : files) {
        if (file == own)
            continue;
        const QByteArray path = QFile::encodeName(FFolder + QLatin1Char('/') + file);
        const int fd = openNoFollow(path, O_RDONLY);
        if (fd < 0)
            continue; // gone meanwhile
        // A file opened anew conflicts even with a lock held in this process, so another counter
        // here is seen too.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: left by a dead holder (or one that has not locked yet,
            // which then starts again).
            ::unlink(path.constData());
        } else if (errno == EWOULDBLOCK) {
            shared = true;
        }
        ::close(fd);
    }
    return shared;
}

bool UseCountSync::Acquire(const std::function<QString()>& name)
{
    // name runs under the lock and only when no counter exists, so it must not call back into this
    // object.
    std::lock_guard<std::mutex> lock(FLock);
    if (!FCounter) {
        try {
            FCounter = std::make_unique<UseCounter>(name());
        } catch (const std::exception&) {
            FCounter.reset();
        }
        FCount = 0;
    }
    if (FCounter && FCounter->AcquireSync()) {
        ++FCount;
        return true;
    }
    return false;
}

bool UseCountSync::Release()
{
    std::lock_guard<std::mutex> lock(FLock);
    if (!FCounter)
        return false;
    FCounter->ReleaseSync();
    if (FCount > 0)
        --FCount;
    if (FCount > 0)
        return true;
    // Dropped with the last count, so the next Acquire asks for the name again.
    FCounter.reset();
    return false;
}

void UseCountSync::KeepOne()
{
    std::lock_guard<std::mutex> lock(FLock);
    while (FCount > 1 && FCounter) {
        FCounter->ReleaseSync();
        --FCount;
    }
    if (FCount > 1)
        FCount = 1;
}

void UseCountSync::Reset()
{
    std::lock_guard<std::mutex> lock(FLock);
    FCounter.reset();
    FCount = 0;
}

bool UseCountSync::IsShared()
{
    std::lock_guard<std::mutex> lock(FLock);
    return FCounter && FCounter->IsSyncShared();
}

int32_t UseCountSync::Count() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FCount;
}

} // namespace harlock
