#pragma once

#include <QString>

#include <functional>

class QObject;

namespace harlock {

class TIFDatabase;

// Process-wide routines the server-kind unit installs at start-up; each may be
// unset, and the model then takes its own path. The login prompt of a database
// is the model's database login callback (SetDatabaseLoginCallback).
struct TIFModelHooks {
    // (host) shows the client-library warning of a host.
    std::function<void(QObject* host)> LibraryWarning;
    // (database or host, true when the connection is not lost, output text) shows
    // a connect error instead of raising it.
    std::function<void(QObject* owner, bool notLost, QString& text)> ConnectError;
    // (host) asks for the login of a host whose login prompt is needed before it
    // connects; false cancels the connection (a quiet abort).
    std::function<bool(QObject* host)> HostLogin;
};

TIFModelHooks& IFModelHooks();

// The process-wide event list receives every database event alert:
// ("[" + alias + "]", event name, count). Called on the thread that delivers it.
using TIBEventSink =
    std::function<void(const QString& source, const QString& eventName, int count)>;
TIBEventSink& IBEventSink();

} // namespace harlock
