#pragma once

#include <QByteArray>

#include <zlib.h>

namespace harlock::test {

// One zlib stream (RFC 1950) of the data, as the program's writers make them.
inline QByteArray ZlibStream(const QByteArray& data, int level = 9)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level);
    out.truncate(qsizetype(size));
    return out;
}

} // namespace harlock::test
