#pragma once

// A check for tests: client-library calls that talk to the server, made on the
// application's main thread while a test holds the server for silent, are noted. Armed
// by a test (or by HARLOCK_FIB_SERVER_CALL_GUARD=1 in the environment at the first
// library load); unarmed, the libraries call their entry points directly.
#include <QStringList>

#include <functional>

namespace harlock {

class TFIBServerCallGuard {
public:
    // One noted call: the entry point and the call's stack (addresses with their
    // symbols where the program has them).
    struct TCall {
        QString Entry;
        QStringList Stack;
    };

    // Routes the server entry points of every loaded library (and those loaded later)
    // through the check, or back. Call it while no client call is in progress.
    static void Arm(bool armed);
    static bool Armed();
    // The server is taken for silent (a test's proxy that forwards nothing): calls on the
    // main thread are noted meanwhile.
    static void SetServerSilent(bool silent);
    static bool ServerSilent();
    // The calls noted so far; Take also forgets them.
    static QList<TCall> Calls();
    static QList<TCall> TakeCalls();
    // Called on the calling thread for each noted call, before the call goes to the
    // library (a test may fail there or let the network answer).
    static std::function<void(const TCall&)>& OnCall();
    // One text of the calls, a stack under each entry.
    static QString Describe(const QList<TCall>& calls);

    // Called by the guarded entry points.
    static void Note(const char* entry);
};

// Holds the server for silent while it lives (the check armed beforehand, while no call
// was in progress).
class TFIBSilentServerScope {
public:
    TFIBSilentServerScope() { TFIBServerCallGuard::SetServerSilent(true); }
    ~TFIBSilentServerScope() { TFIBServerCallGuard::SetServerSilent(false); }
    TFIBSilentServerScope(const TFIBSilentServerScope&) = delete;
    TFIBSilentServerScope& operator=(const TFIBSilentServerScope&) = delete;
};

} // namespace harlock
