#pragma once

#include "platform/Exception.h"

#include <QString>

namespace harlock {

// A failed system call of the platform layer, with its errno.
class EOSError : public Exception {
public:
    EOSError(const QString& message, int errorCode);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode = 0;
};

// "<what>: <strerror(errorCode)>" as an EOSError.
[[noreturn]] void RaiseOSError(const QString& what, int errorCode);

} // namespace harlock
