#pragma once

#include "platform/Exception.h"

#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace harlock {

// Errors of the data-access layer. The message is already formatted for the
// user (prefix "<Owner>.<Name>:" and a line break when a component raised it).
class EFIBError : public Exception {
public:
    EFIBError() = default;
    EFIBError(const QString& message, int sqlCode = 0, int ibErrorCode = 0,
              const QString& sqlMessage = {}, const QString& ibMessage = {})
        : Exception(message), FSQLCode(sqlCode), FIBErrorCode(ibErrorCode), FSQLMessage(sqlMessage),
          FIBMessage(ibMessage)
    {
    }

    int SQLCode() const { return FSQLCode; }
    // The primary status code ("IB Error Number").
    int IBErrorCode() const { return FIBErrorCode; }
    QString SQLMessage() const { return FSQLMessage; }
    QString IBMessage() const { return FIBMessage; }
    // The five-character SQLSTATE the client reports; empty when it has none.
    QString SQLState() const { return FSQLState; }
    void SetSQLState(const QString& state) { FSQLState = state; }

private:
    QString FSQLState;
    int FSQLCode = 0;
    int FIBErrorCode = 0;
    QString FSQLMessage;
    QString FIBMessage;
};

// Errors reported by the server through the status vector.
class EFIBInterBaseError : public EFIBError {
public:
    using EFIBError::EFIBError;
};

// Errors detected on the client side; Code() is the layer's own number
// (-1 malformed query brackets, 54 shared resource, ...).
class EFIBClientError : public EFIBError {
public:
    EFIBClientError(int code, const QString& message) : EFIBError(message, 0, code), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode = 0;
};

// The client library could not be loaded or lacks an entry point that a call
// needs. Code(): 1 no library found, 2 an entry point is missing.
class EAPICallException : public EFIBError {
public:
    EAPICallException(const QString& libraryName, int code)
        : EFIBError(QStringLiteral("Client library %1 is erroneous!").arg(libraryName), 0, code),
          FCode(code)
    {
    }
    int Code() const { return FCode; }

private:
    int FCode = 0;
};

// Failure to identify a server or client library.
class EFIBIdentError : public EFIBError {
public:
    using EFIBError::EFIBError;
};

// A commit whose answer never came: the connection was lost (or given up) while it waited,
// so the server may have committed the transaction or not.
class EFIBCommitOutcomeUnknown : public EFIBError {
public:
    EFIBCommitOutcomeUnknown();
};

// Which parts a server error message shows (the main window sets all three).
enum TFIBErrorMessageOption : int {
    ShowSQLCode = 1,
    ShowIBMessage = 2,
    ShowSQLMessage = 4,
};
int FIBErrorMessageOptions();
void SetFIBErrorMessageOptions(int options);

// The global error handler, called before every raise of the layer. The sender
// is a database, transaction, query or service; clearing `raise` swallows the error.
using TFIBErrorEvent = std::function<void(QObject* sender, const EFIBError& error, bool& raise)>;
void SetFIBErrorHandler(TFIBErrorEvent handler);
TFIBErrorEvent FIBErrorHandler();

// The primary status code of the last server error met on this thread.
int LastIBErrorCode();
void SetLastIBErrorCode(int code);

// The message without its leading "<Owner>.<Name>:" line.
QString StripFIBMessagePrefix(const QString& message);

// Lost connections: the one test and the one text every window uses.
// The mark of an exception of a higher layer that ends an operation because the
// connection was lost (IsConnectionLostError knows it).
class TConnectionLostMark {
public:
    virtual ~TConnectionLostMark() = default;
};
// Server status codes that say the connection to the server was lost (the network failed,
// the attachment or the database was shut down).
bool IsLostConnectionCode(int ibErrorCode);
// Whether an error says the connection to the server was lost.
bool IsConnectionLostError(const std::exception& error);
// "The connection to the server was lost".
QString ConnectionLostText();
// The error of a call that failed on a lost connection: the server's error led by
// ConnectionLostText, its codes kept. An error that says so already is returned as it is.
EFIBInterBaseError ConnectionLostError(const EFIBError& error);

} // namespace harlock
