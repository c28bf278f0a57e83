// Preloaded into ThreadSanitizer runs: the Qt of the distribution is not built
// with ThreadSanitizer, so the locking inside QRecursiveMutex, QWaitCondition,
// QSemaphore and QThread::wait is invisible to it and every access they guard reads
// as a race.
// Each wrapper calls Qt's own function and tells ThreadSanitizer what it did.
// Built and preloaded by tools/sanitizers/run.sh.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <dlfcn.h>

// Weak, so that the library stays inert in processes without ThreadSanitizer
// (the shell, ctest, sshd) that inherit the preload.
extern "C" {
void __tsan_acquire(void* addr) __attribute__((weak));
void __tsan_release(void* addr) __attribute__((weak));
void __tsan_mutex_pre_lock(void* addr, unsigned flags) __attribute__((weak));
void __tsan_mutex_post_lock(void* addr, unsigned flags, int recursion) __attribute__((weak));
int __tsan_mutex_pre_unlock(void* addr, unsigned flags) __attribute__((weak));
void __tsan_mutex_post_unlock(void* addr, unsigned flags) __attribute__((weak));
}

namespace {

constexpr unsigned TryLock = 1 << 4;       // __tsan_mutex_try_lock
constexpr unsigned TryLockFailed = 1 << 5; // __tsan_mutex_try_lock_failed

bool active()
{
    return __tsan_acquire != nullptr;
}

template <typename F> F next(const char* name)
{
    static_assert(sizeof(F) == sizeof(void*));
    void* p = ::dlsym(RTLD_NEXT, name);
    if (!p)
        __builtin_trap();
    F f;
    __builtin_memcpy(&f, &p, sizeof f);
    return f;
}

// Whether the code at this address belongs to one of Qt's own libraries, which are not
// instrumented: the QMutex they lock inline stays invisible to ThreadSanitizer.
bool inQt(void* address)
{
    Dl_info info;
    return ::dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
        __builtin_strstr(info.dli_fname, "/libQt6") != nullptr;
}

// The mutex is handed over inside wait(): it is released before and held after. Only
// instrumented callers' locks are known to ThreadSanitizer (through the annotations in
// QMutex's inline code), so only theirs are handed over.
struct MutexHandOver {
    MutexHandOver(QMutex* m, void* caller) : M(active() && !inQt(caller) ? m : nullptr)
    {
        if (M) {
            __tsan_mutex_pre_unlock(M, 0);
            __tsan_mutex_post_unlock(M, 0);
        }
    }
    ~MutexHandOver()
    {
        if (M) {
            __tsan_mutex_pre_lock(M, 0);
            __tsan_mutex_post_lock(M, 0, 0);
        }
    }
    QMutex* M;
};

} // namespace

bool QRecursiveMutex::tryLock(int timeout) noexcept
{
    using F = bool (*)(QRecursiveMutex*, int);
    static const F f = next<F>("_ZN15QRecursiveMutex7tryLockEi");
    if (!active())
        return f(this, timeout);
    __tsan_mutex_pre_lock(this, TryLock);
    const bool locked = f(this, timeout);
    __tsan_mutex_post_lock(this, locked ? TryLock : TryLock | TryLockFailed, 0);
    return locked;
}

void QRecursiveMutex::unlock() noexcept
{
    using F = void (*)(QRecursiveMutex*);
    static const F f = next<F>("_ZN15QRecursiveMutex6unlockEv");
    if (!active())
        return f(this);
    __tsan_mutex_pre_unlock(this, 0);
    f(this);
    __tsan_mutex_post_unlock(this, 0);
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    using F = bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer);
    static const F f = next<F>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    bool woken;
    {
        MutexHandOver handOver(mutex, __builtin_return_address(0));
        woken = f(this, mutex, deadline);
    }
    if (active())
        __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    using F = bool (*)(QWaitCondition*, QMutex*, unsigned long);
    static const F f = next<F>("_ZN14QWaitCondition4waitEP6QMutexm");
    bool woken;
    {
        MutexHandOver handOver(mutex, __builtin_return_address(0));
        woken = f(this, mutex, time);
    }
    if (active())
        __tsan_acquire(this);
    return woken;
}

void QWaitCondition::wakeOne()
{
    using F = void (*)(QWaitCondition*);
    static const F f = next<F>("_ZN14QWaitCondition7wakeOneEv");
    if (active())
        __tsan_release(this);
    f(this);
}

void QWaitCondition::wakeAll()
{
    using F = void (*)(QWaitCondition*);
    static const F f = next<F>("_ZN14QWaitCondition7wakeAllEv");
    if (active())
        __tsan_release(this);
    f(this);
}

void QSemaphore::release(int n)
{
    using F = void (*)(QSemaphore*, int);
    static const F f = next<F>("_ZN10QSemaphore7releaseEi");
    if (active())
        __tsan_release(this);
    f(this, n);
}

void QSemaphore::acquire(int n)
{
    using F = void (*)(QSemaphore*, int);
    static const F f = next<F>("_ZN10QSemaphore7acquireEi");
    f(this, n);
    if (active())
        __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    using F = bool (*)(QSemaphore*, int);
    static const F f = next<F>("_ZN10QSemaphore10tryAcquireEi");
    const bool got = f(this, n);
    if (got && active())
        __tsan_acquire(this);
    return got;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    using F = bool (*)(QSemaphore*, int, int);
    static const F f = next<F>("_ZN10QSemaphore10tryAcquireEii");
    const bool got = f(this, n, timeout);
    if (got && active())
        __tsan_acquire(this);
    return got;
}

// A thread's end as wait() sees it: TThread::run releases the thread's address last
// (platform/Thread.cpp), so what the worker did happens before what follows the wait.
bool QThread::wait(QDeadlineTimer deadline)
{
    using F = bool (*)(QThread*, QDeadlineTimer);
    static const F f = next<F>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = f(this, deadline);
    if (ended && active())
        __tsan_acquire(this);
    return ended;
}

// Qt's event queues: what a thread posts to another (an event, a queued call, a queued
// signal) is handed over under the queue's lock, which ThreadSanitizer does not see. A post
// releases the receiving thread's address and a delivery acquires its own thread's; a
// signal, whose receivers are not known here, releases one address that every delivery
// acquires; a blocking queued call acquires what the receiving thread's deliveries released.
// Our own message events acquire in EventTypeMessage (platform/Messages.cpp).
namespace {
char signalClock;

// What a thread did in its deliveries so far, for the callers that wait for one.
void* deliveredClock(QThread* thread)
{
    return reinterpret_cast<char*>(thread) + 1;
}
} // namespace

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    using F = void (*)(QObject*, QEvent*, int);
    static const F f = next<F>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    if (active() && receiver)
        __tsan_release(receiver->thread());
    f(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject* context, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret)
{
    using F = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const F f = next<F>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (active() && context)
        __tsan_release(context->thread());
    QThread* target = context ? context->thread() : nullptr;
    const bool done = f(context, slot, type, ret);
    // A blocking call has run in the receiving thread by now (see QObject::event below).
    if (active() && target && type == Qt::BlockingQueuedConnection)
        __tsan_acquire(deliveredClock(target));
    return done;
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int index, void** argv)
{
    using F = void (*)(QObject*, const QMetaObject*, int, void**);
    static const F f = next<F>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    if (active())
        __tsan_release(&signalClock);
    f(sender, meta, index, argv);
}

void QMetaObject::activate(QObject* sender, int offset, int index, void** argv)
{
    using F = void (*)(QObject*, int, int, void**);
    static const F f = next<F>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    if (active())
        __tsan_release(&signalClock);
    f(sender, offset, index, argv);
}

namespace {

template <typename Receiver>
bool delivered(bool (*f)(Receiver*, QEvent*), Receiver* receiver, QEvent* event)
{
    if (active()) {
        __tsan_acquire(QThread::currentThread());
        __tsan_acquire(&signalClock);
    }
    const bool handled = f(receiver, event);
    if (active())
        __tsan_release(deliveredClock(QThread::currentThread()));
    return handled;
}

} // namespace

bool QObject::event(QEvent* event)
{
    using F = bool (*)(QObject*, QEvent*);
    static const F f = next<F>("_ZN7QObject5eventEP6QEvent");
    return delivered(f, this, event);
}

// The application object's own events reach QObject::event inside Qt's library.
bool QCoreApplication::event(QEvent* event)
{
    using F = bool (*)(QCoreApplication*, QEvent*);
    static const F f = next<F>("_ZN16QCoreApplication5eventEP6QEvent");
    return delivered(f, this, event);
}
