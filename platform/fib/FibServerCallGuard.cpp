/*
 * Keeps a record of guarded client calls made on the application's main thread while the server is
 * held for silent. Arming and silence are separate atomic flags: arming routes the library entry
 * points through the check, and Note records only while the silent flag is set. A record goes into
 * one shared list under gCallsLock and then to the hook, on the calling thread.
 */
#include "platform/fib/FibServerCallGuard.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdlib>

#include <execinfo.h>

namespace harlock {

// Libraries swap their entry points here (FibClientLibrary.cpp).
void ArmFIBServerCallGuard(bool armed);

namespace {

std::atomic<bool> gArmed{false};
std::atomic<bool> gSilent{false};
QMutex gCallsLock;

QList<TFIBServerCallGuard::TCall>& calls()
{
    static QList<TFIBServerCallGuard::TCall> list;
    return list;
}

// False while no application object exists, so calls made before it is created or after it is gone
// are not noted.
bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void TFIBServerCallGuard::Arm(bool armed)
{
    gArmed = armed;
    ArmFIBServerCallGuard(armed);
}

bool TFIBServerCallGuard::Armed()
{
    if (!gArmed) {
        // The environment is read once, at the first call that finds the flag clear; a value that
        // begins with 1 arms the check.
        static const bool fromEnvironment = [] {
            const char* value = std::getenv("HARLOCK_FIB_SERVER_CALL_GUARD");
            return value && value[0] == '1';
        }();
        if (fromEnvironment)
            gArmed = true;
    }
    return gArmed;
}

void TFIBServerCallGuard::SetServerSilent(bool silent)
{
    gSilent = silent;
}

bool TFIBServerCallGuard::ServerSilent()
{
    return gSilent;
}

QList<TFIBServerCallGuard::TCall> TFIBServerCallGuard::Calls()
{
    QMutexLocker lock(&gCallsLock);
    return calls();
}

QList<TFIBServerCallGuard::TCall> TFIBServerCallGuard::TakeCalls()
{
    QMutexLocker lock(&gCallsLock);
    return std::exchange(calls(), {});
}

std::function<void(const TFIBServerCallGuard::TCall&)>& TFIBServerCallGuard::OnCall()
{
    static std::function<void(const TCall&)> hook;
    return hook;
}

QString TFIBServerCallGuard::Describe(const QList<TCall>& list)
{
    QStringList lines;
    for (const TCall& call : list) {
        lines << call.Entry;
        for (const QString& frame : call.Stack)
            lines << QStringLiteral("    ") + frame;
    }
    return lines.join(QLatin1Char('\n'));
}

void TFIBServerCallGuard::Note(const char* entry)
{
    if (!gSilent || !OnMainThread())
        return;
    TCall call;
    call.Entry = QString::fromLatin1(entry);
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    if (char** symbols = ::backtrace_symbols(frames, count)) {
        // The first two frames are this function and the guarded entry.
        for (int i = 2; i < count; ++i)
            call.Stack << QString::fromLocal8Bit(symbols[i]);
        // backtrace_symbols returns one allocated block for all the strings, so a single free
        // releases them.
        std::free(symbols);
    }
    {
        QMutexLocker lock(&gCallsLock);
        calls() << call;
    }
    // The lock is released by now, so the hook may call Calls or TakeCalls without a deadlock on
    // gCallsLock.
    if (const auto& hook = OnCall())
        hook(call);
}

} // namespace harlock
