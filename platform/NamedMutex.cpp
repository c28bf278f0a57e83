#include "platform/NamedMutex.h"

#include "platform/OSError.h"
#include "platform/RuntimeDir.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace harlock {

namespace named_mutex_detail {

// The process-wide state of one name: the lock file while it is held, and the
// owning thread.
struct State {
    QString fileName;
    int fd = -1; // open from the flock until the file is removed on release
    std::mutex guard;
    std::condition_variable released;
    std::thread::id owner; // the owning (or acquiring) thread
    pid_t ownerTid = 0;    // its kernel thread id
    bool acquired = false; // the flock is held
    int count = 0;         // recursion count of the owner

    ~State()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

bool threadAlive(pid_t tid)
{
    const QByteArray task = "/proc/self/task/" + QByteArray::number(tid);
    return ::access(task.constData(), F_OK) == 0;
}

std::mutex gStatesGuard;
std::map<QString, std::weak_ptr<State>> gStates;

std::shared_ptr<State> stateFor(const QString& fileName)
{
    std::lock_guard lock(gStatesGuard);
    auto& slot = gStates[fileName];
    auto state = slot.lock();
    if (!state) {
        state = std::make_shared<State>();
        state->fileName = fileName;
        slot = state;
    }
    return state;
}

int openLockFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        RaiseOSError(QStringLiteral("Cannot open the lock file %1").arg(fileName), errno);
    return fd;
}

// True when the path still names the file open on fd: a holder that released the
// lock removes the file, so a flock taken on a removed file is worth nothing.
bool stillNamed(int fd, const QString& fileName)
{
    struct stat open {};
    struct stat named {};
    const QByteArray path = QFile::encodeName(fileName);
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Takes the flock on the file the path names, reopening when a releasing holder
// removed it meanwhile. Answers the open descriptor, or -1 when the wait ended.
template <typename TryFlock>
int flockNamed(const QString& fileName, TryFlock tryFlock)
{
    for (;;) {
        const int fd = openLockFile(fileName);
        if (!tryFlock(fd)) {
            ::close(fd);
            return -1;
        }
        if (stillNamed(fd, fileName))
            return fd;
        ::close(fd); // released and removed while this one waited: take the new file
    }
}

} // namespace

} // namespace named_mutex_detail

using named_mutex_detail::State;

NamedMutex::NamedMutex(const QString& name) : FName(name)
{
    const QString file =
        TolvRuntimeDir() + QLatin1Char('/') + SafeObjectFileName(name) + QStringLiteral(".lock");
    FState = named_mutex_detail::stateFor(file);
}

NamedMutex::~NamedMutex()
{
    while (FHeld > 0 && Unlock()) {
    }
}

QString NamedMutex::LockFileName() const
{
    return FState->fileName;
}

bool NamedMutex::Lock(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const auto me = std::this_thread::get_id();
    State& s = *FState;
    {
        std::unique_lock lock(s.guard);
        if (s.owner == me && s.acquired) {
            ++s.count;
            ++FHeld;
            return true;
        }
        // Another thread of this process owns it or is acquiring it.
        while (s.owner != std::thread::id()) {
            if (s.acquired && !named_mutex_detail::threadAlive(s.ownerTid)) {
                // Abandoned by a thread that ended without unlocking: taken as owned.
                s.owner = me;
                s.ownerTid = ::gettid();
                s.count = 1;
                ++FHeld;
                return true;
            }
            if (timeoutMs >= 0 && Clock::now() >= deadline)
                return false;
            const auto slice = Clock::now() + std::chrono::milliseconds(100);
            s.released.wait_until(lock, timeoutMs < 0 ? slice : std::min(slice, deadline));
        }
        s.owner = me;
        s.ownerTid = ::gettid();
    }
    const auto tryFlock = [&](int fd) {
        if (timeoutMs < 0) {
            for (;;) {
                if (::flock(fd, LOCK_EX) == 0)
                    return true;
                if (errno != EINTR)
                    return false;
            }
        }
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            const auto now = Clock::now();
            if (now >= deadline)
                return false;
            std::this_thread::sleep_for(
                std::min<Clock::duration>(std::chrono::milliseconds(10), deadline - now));
        }
    };
    int fd = -1;
    try {
        fd = named_mutex_detail::flockNamed(s.fileName, tryFlock);
    } catch (...) {
        std::lock_guard lock(s.guard);
        s.owner = std::thread::id();
        s.ownerTid = 0;
        s.released.notify_all();
        throw;
    }
    const bool got = fd >= 0;
    std::lock_guard lock(s.guard);
    if (got)
        s.fd = fd;
    if (!got) {
        s.owner = std::thread::id();
        s.ownerTid = 0;
        s.released.notify_all();
        return false;
    }
    s.acquired = true;
    s.count = 1;
    ++FHeld;
    return true;
}

bool NamedMutex::Unlock()
{
    State& s = *FState;
    std::lock_guard lock(s.guard);
    if (s.owner != std::this_thread::get_id() || !s.acquired || s.count == 0)
        return false;
    if (FHeld > 0)
        --FHeld;
    if (--s.count == 0) {
        // Removed while still held, so that no lock file outlives its use; a
        // waiter that took the removed file sees it and takes a new one.
        if (named_mutex_detail::stillNamed(s.fd, s.fileName))
            ::unlink(QFile::encodeName(s.fileName).constData());
        ::flock(s.fd, LOCK_UN);
        ::close(s.fd);
        s.fd = -1;
        s.acquired = false;
        s.owner = std::thread::id();
        s.ownerTid = 0;
        s.released.notify_all();
    }
    return true;
}

bool NamedMutex::RemoveIfFree(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removed = !named_mutex_detail::stillNamed(fd, fileName) || ::unlink(path.constData()) == 0;
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return removed;
}

bool NamedMutex::IsOwned() const
{
    State& s = *FState;
    std::lock_guard lock(s.guard);
    return s.owner == std::this_thread::get_id() && s.acquired;
}

} // namespace harlock
