#pragma once

// Shared pieces of the fuzz harnesses: the input as texts, and a Qt application
// object for the readers that need one.

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace harlock::fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as UTF-8 text (invalid sequences become U+FFFD).
inline QString Text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut at its first NUL: the part before and the part after it.
inline void Split(const uint8_t* data, size_t size, QByteArray& first, QByteArray& rest)
{
    const QByteArray all = Bytes(data, size);
    const qsizetype nul = all.indexOf('\0');
    first = nul < 0 ? all : all.left(nul);
    rest = nul < 0 ? QByteArray() : all.mid(nul + 1);
}

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace harlock::fuzz
