#pragma once

#include <QString>

#include <exception>

class QObject;

namespace harlock {

class TIFHost;
class TIFServerIdent;
struct TConnectionError;

// The caption of a connection failure status (1 to 5); empty for others.
QString GetConnectErrorText(int32_t code);

// The full text of a failed connection ("Last error" block included) of a
// host, a database or a server identification; empty without an error. With
// show the error box shows it; off the main thread an Exception with the
// caption is raised instead.
QString ReportConnectionError(QObject* object, bool show);
QString ReportIdentError(const TIFServerIdent& ident, bool show);
// The caption and details of the report without showing it.
void BuildConnectionError(const TConnectionError& error, const QString& name,
                          const QString& libraryName, bool securityMissing, QString& caption,
                          QString& details);

// Warns when the client library does not suit the host's server.
void CheckClientLibrary(TIFHost* host);

// The common error box of an exception; aborts are silent.
void ShowDatabaseError(const std::exception& error, const QString& prefix = {});
// The message without the component path at its start.
QString StripMessagePrefix(const QString& message, const QString& prefix);

// Installs the connection-error and client-library hooks of the model.
void InstallIFModelHooks();
void RemoveIFModelHooks();

} // namespace harlock
