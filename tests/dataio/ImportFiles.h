/*
 * Builds a complete table image in memory as bytes: a 32-byte header, a 32-byte descriptor per
 * field, a 0x0D terminator, fixed-width records and a closing 0x1A.
 */
#pragma once

// Small source files the import tests write.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtEndian>

namespace harlock::test {

// A dBASE III table of character fields.
inline QByteArray DbfFile(const QList<QPair<QByteArray, int>>& fields,
                          const QList<QList<QByteArray>>& rows)
{
    // Two fields give 32 + 64 + 1 = 97, the offset of the first record.
    const int headerSize = 32 + 32 * int(fields.size()) + 1;
    // Starts at 1 for the flag byte before each record; widths 3 and 5 give 9.
    int recordSize = 1;
    for (const auto& f : fields)
        recordSize += f.second;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[1] = 124;
    out[2] = 1;
    out[3] = 1;
    qToLittleEndian<quint32>(quint32(rows.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    for (const auto& [name, length] : fields) {
        QByteArray d(32, '\0');
        // Names are cut at 10 bytes, so the eleventh stays zero as terminator.
        for (int i = 0; i < name.size() && i < 10; ++i)
            d[i] = name[i];
        d[11] = 'C';
        d[16] = char(length);
        out += d;
    }
    out += '\x0D';
    for (const auto& row : rows) {
        out += ' ';
        // A row shorter than the field list yields empty cells, padded with blanks; longer values
        // are cut to the width.
        for (int i = 0; i < fields.size(); ++i)
            out += row.value(i).leftJustified(fields[i].second, ' ', true);
    }
    out += '\x1A';
    return out;
}

} // namespace harlock::test
