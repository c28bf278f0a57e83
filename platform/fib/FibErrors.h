#pragma once

#include "foundation/util/Exception.h"

#include <QString>

namespace harlock {

// Errors of the data-access layer. The message is already formatted for the
// user (prefix "<Owner>.<Name>:" and a line break when a component raised it).
class EFIBError : public Exception {
public:
    EFIBError() = default;
    EFIBError(const QString& message, int sqlCode = 0, int ibErrorCode = 0,
              const QString& sqlMessage = {}, const QString& ibMessage = {})
        : Exception(message), FSQLCode(sqlCode), FIBErrorCode(ibErrorCode),
          FSQLMessage(sqlMessage), FIBMessage(ibMessage)
    {
    }

    int SQLCode() const { return FSQLCode; }
    // The primary status code ("IB Error Number").
    int IBErrorCode() const { return FIBErrorCode; }
    QString SQLMessage() const { return FSQLMessage; }
    QString IBMessage() const { return FIBMessage; }

private:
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

} // namespace harlock
