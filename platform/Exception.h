#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace harlock {

// Base of every exception class of the program. It lives in the lowest library,
// so that every layer can derive from it.
class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}
    ~Exception() override = default;

    const QString& Message() const noexcept { return FMessage; }
    void SetMessage(const QString& message)
    {
        FMessage = message;
        FUtf8 = message.toUtf8();
    }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Ends an operation without an error box. Callers that show errors skip
// exceptions derived from this class.
class EQuietException : public Exception {
public:
    using Exception::Exception;
};

} // namespace harlock
