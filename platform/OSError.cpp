/*
 * Turns a failed system call's errno into an exception that holds both the readable text and the
 * number.
 */
#include "platform/OSError.h"

#include <cstring>

namespace harlock {

EOSError::EOSError(const QString& message, int errorCode)
    : Exception(message), FErrorCode(errorCode)
{
}

void RaiseOSError(const QString& what, int errorCode)
{
    throw EOSError(what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errorCode)),
                   errorCode);
}

} // namespace harlock
