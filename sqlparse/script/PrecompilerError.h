#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>

namespace harlock {

// Where and why a statement was refused before it went to the server.
struct TPrecompilerError {
    QString ErrorText;
    int32_t Column = 0;
    int32_t Line = 0;
};

class EPrecompilerError : public Exception {
public:
    explicit EPrecompilerError(const TPrecompilerError& error)
        : Exception(error.ErrorText), FError(error)
    {
    }
    const QString& GetErrorText() const { return FError.ErrorText; }
    int32_t GetPosition() const { return FError.Column; }
    int32_t GetLine() const { return FError.Line; }
    const TPrecompilerError& Error() const { return FError; }

private:
    TPrecompilerError FError;
};

} // namespace harlock
