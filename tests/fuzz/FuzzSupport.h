#pragma once

// Shared pieces of the fuzz harnesses: the input as texts, a Qt application object for
// the readers that need one, and ZIP packages of stored entries built in memory.

#include <QCoreApplication>
#include <QString>
#include <QtEndian>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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

inline void Put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

inline void Put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

// A ZIP of stored entries.
inline QByteArray StoredZip(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out, central;
    for (const auto& [name, data] : entries) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        for (quint16 v : {20, 0, 0, 0, 0})
            Put16(out, v);
        Put32(out, crc);
        Put32(out, quint32(data.size()));
        Put32(out, quint32(data.size()));
        Put16(out, quint16(name.size()));
        Put16(out, 0);
        out += name + data;
        Put32(central, 0x02014b50);
        for (quint16 v : {20, 20, 0, 0, 0, 0})
            Put16(central, v);
        Put32(central, crc);
        Put32(central, quint32(data.size()));
        Put32(central, quint32(data.size()));
        Put16(central, quint16(name.size()));
        for (quint16 v : {0, 0, 0, 0})
            Put16(central, v);
        Put32(central, 0);
        Put32(central, offset);
        central += name;
    }
    const quint32 at = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    for (quint16 v : {quint16(0), quint16(0), quint16(entries.size()), quint16(entries.size())})
        Put16(out, v);
    Put32(out, quint32(central.size()));
    Put32(out, at);
    Put16(out, 0);
    return out;
}

} // namespace harlock::fuzz
