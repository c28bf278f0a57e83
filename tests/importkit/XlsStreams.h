/*
 * Builds, in memory, the byte images of old binary Excel workbooks, in two layers. TBiffWriter
 * appends records to Stream in call order, and its methods return the writer so that calls chain;
 * nothing checks the order, so the caller must keep to the sequence the format wants: globals
 * first, then for a sheet its Bof, cells and Eof. BuildCompound then takes finished streams by
 * name and wraps them in a compound document with a header, one FAT sector and one directory
 * sector. The returned TCompoundImage keeps the stream positions and offers Put32 and PutFat, so
 * that a test can change a finished image in place.
 */
#pragma once
// Small BIFF8 streams and compound documents written by the tests.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace harlock::xlstest {

// The bytes come back as an array, so a record body can be put together with +. 0x0809 gives 09 08
// on a host of either byte order.
inline QByteArray Le16(uint16_t v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

inline QByteArray Le32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

inline QByteArray LeDouble(double v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<double>(v, b.data());
    return b;
}

// A string of 8-bit (Latin-1) or 16-bit characters with a 16-bit or 8-bit count.
inline QByteArray BiffString(const QString& text, int countWidth = 2)
{
    // One character above 0xFF makes the whole string 16-bit, as the format has a single width
    // flag per string.
    bool wide = false;
    for (QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    // The count is in UTF-16 units, not bytes. With countWidth 1 the text must stay within 255
    // units, with 2 within 65535, or the count no longer matches the characters.
    QByteArray b = countWidth == 2 ? Le16(uint16_t(text.size())) : QByteArray(1, char(text.size()));
    // The flag byte sits between count and characters. "ab" with a 16-bit count becomes 02 00 00
    // 61 62.
    b += char(wide ? 1 : 0);
    for (QChar c : text)
        b += wide ? Le16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return b;
}

class TBiffWriter {
public:
    QByteArray Stream;

    TBiffWriter& Rec(uint16_t id, const QByteArray& body)
    {
        // The header is the id and the body length, 16 bits each. The body goes out as one record
        // without CONTINUE records, so keep it within the 8224 bytes BIFF8 allows.
        Stream += Le16(id) + Le16(uint16_t(body.size())) + body;
        return *this;
    }
    TBiffWriter& Bof(uint16_t type, uint16_t version = 0x0600)
    {
        return Rec(0x0809, Le16(version) + Le16(type) + QByteArray(12, '\0'));
    }
    TBiffWriter& Eof() { return Rec(0x000A, {}); }
    TBiffWriter& BoundSheet(const QString& name, uint8_t type = 0)
    {
        // The first four bytes, where BIFF8 keeps the position of the sheet's BOF, stay 0, since
        // the sheet substreams are appended after the globals. The name has an 8-bit count, unlike
        // the other strings here.
        return Rec(0x0085, Le32(0) + char(0) + char(type) + BiffString(name, 1));
    }
    TBiffWriter& Xf(uint16_t format) { return Rec(0x00E0, Le16(0) + Le16(format) + QByteArray(16, '\0')); }
    TBiffWriter& Format(uint16_t number, const QString& text) { return Rec(0x041E, Le16(number) + BiffString(text)); }
    TBiffWriter& Sst(const std::vector<QString>& strings)
    {
        // Total and unique count are both the vector's size: duplicates are written twice, and the
        // index LabelSst takes is simply the position in the vector.
        QByteArray body = Le32(uint32_t(strings.size())) + Le32(uint32_t(strings.size()));
        for (const QString& s : strings)
            body += BiffString(s);
        return Rec(0x00FC, body);
    }
    // The six bytes that open the body of the cell records. xf is the position of an XF record in
    // the globals, counted from 0, and not a format number.
    static QByteArray Cell(uint16_t row, uint16_t col, uint16_t xf) { return Le16(row) + Le16(col) + Le16(xf); }
    TBiffWriter& Number(uint16_t row, uint16_t col, uint16_t xf, double v)
    {
        return Rec(0x0203, Cell(row, col, xf) + LeDouble(v));
    }
    // rk is passed already encoded: bit 0 means divided by 100, bit 1 means a 30-bit integer in
    // the upper bits. The integer 5 is 5 * 4 + 2 = 0x16.
    TBiffWriter& Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk) { return Rec(0x027E, Cell(row, col, xf) + Le32(rk)); }
    TBiffWriter& Label(uint16_t row, uint16_t col, const QString& text)
    {
        return Rec(0x0204, Cell(row, col, 0) + BiffString(text));
    }
    TBiffWriter& LabelSst(uint16_t row, uint16_t col, uint32_t index) { return Rec(0x00FD, Cell(row, col, 0) + Le32(index)); }
    TBiffWriter& BoolErr(uint16_t row, uint16_t col, uint8_t value, bool error)
    {
        // With error set, value is a BIFF error code, such as 0x07 for #DIV/0!; otherwise it is 0
        // or 1.
        return Rec(0x0205, Cell(row, col, 0) + char(value) + char(error ? 1 : 0));
    }
    TBiffWriter& Blank(uint16_t row, uint16_t col) { return Rec(0x0201, Cell(row, col, 0)); }
    // result: the 8 cached bytes.
    TBiffWriter& Formula(uint16_t row, uint16_t col, const QByteArray& result, const QByteArray& tokens)
    {
        // result must be exactly 8 bytes, or the flags and the token length behind it shift. The
        // body is then 22 bytes plus the tokens.
        return Rec(0x0006, Cell(row, col, 0) + result + Le16(0) + Le32(0) + Le16(uint16_t(tokens.size())) + tokens);
    }
    // The 0xFFFF at the end marks a result that is no number, and the leading 0 says it is text.
    // The text itself follows in a String record, to be written right after the Formula.
    static QByteArray TextResult() { return QByteArray(1, '\0') + QByteArray(5, '\0') + Le16(0xFFFF); }
    TBiffWriter& String(const QString& text) { return Rec(0x0207, BiffString(text)); }
    // Globals with one BOUNDSHEET per name and the XFs given, then empty worksheets follow
    // from the caller.
    TBiffWriter& Globals(const std::vector<QString>& sheets, const std::vector<uint16_t>& xfs = {0},
                         const std::vector<std::pair<uint16_t, QString>>& formats = {},
                         const std::vector<QString>& sst = {})
    {
        // Formats go before the XFs that name them. The closing Eof ends the globals, so records
        // appended afterwards belong to the caller's own substreams.
        Bof(0x0005);
        for (const auto& f : formats)
            Format(f.first, f.second);
        for (uint16_t x : xfs)
            Xf(x);
        for (const QString& s : sheets)
            BoundSheet(s);
        if (!sst.empty())
            Sst(sst);
        return Eof();
    }
};

// A version 3 compound document: sector 0 the FAT, sector 1 the directory, then each
// stream in its own run of sectors (streams are padded to 4096 bytes, so that none
// lives in the mini stream).
struct TCompoundImage {
    QByteArray Bytes;
    // Sector index where each stream starts, and the offset of each directory entry.
    std::vector<uint32_t> StreamStart;
    static constexpr int kSector = 512;
    // The header fills the first 512 bytes, hence the + 1: sector 0 starts at 512 and sector 2 at
    // 1536.
    static qsizetype SectorOffset(uint32_t s) { return (qsizetype(s) + 1) * kSector; }
    static qsizetype EntryOffset(int entry) { return SectorOffset(1) + 128 * entry; }
    // There is no range check: at must leave four bytes before the end of Bytes.
    void Put32(qsizetype at, uint32_t v) { qToLittleEndian<quint32>(v, Bytes.data() + at); }
    void PutFat(uint32_t sector, uint32_t next) { Put32(SectorOffset(0) + 4 * sector, next); }
};

inline TCompoundImage BuildCompound(const std::vector<std::pair<QString, QByteArray>>& streams)
{
    constexpr int kSector = TCompoundImage::kSector;
    TCompoundImage img;
    std::vector<QByteArray> data;
    // Sectors 0 and 1 are taken by the FAT and the directory.
    uint32_t next = 2;
    for (const auto& s : streams) {
        QByteArray d = s.second;
        if (d.size() < 4096)
            d.append(QByteArray(4096 - d.size(), '\0'));
        // The outer remainder keeps a full last sector from gaining an empty one. 5000 bytes leave
        // 392 over, so 120 zeros are added, making 5120 bytes or 10 sectors.
        d.append(QByteArray((kSector - d.size() % kSector) % kSector, '\0'));
        img.StreamStart.push_back(next);
        next += uint32_t(d.size() / kSector);
        data.push_back(d);
    }
    QByteArray h(512, '\0');
    const uchar sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h.data(), sig, 8);
    qToLittleEndian<quint16>(0x3E, h.data() + 0x18);
    qToLittleEndian<quint16>(3, h.data() + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, h.data() + 0x1C);
    qToLittleEndian<quint16>(9, h.data() + 0x1E);
    qToLittleEndian<quint16>(6, h.data() + 0x20);
    qToLittleEndian<quint32>(1, h.data() + 0x2C);          // FAT sectors
    qToLittleEndian<quint32>(1, h.data() + 0x30);          // first directory sector
    qToLittleEndian<quint32>(4096, h.data() + 0x38);       // mini stream cutoff
    qToLittleEndian<quint32>(0xFFFFFFFE, h.data() + 0x3C); // no mini FAT
    qToLittleEndian<quint32>(0xFFFFFFFE, h.data() + 0x44); // no DIFAT sectors
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(0xFFFFFFFF, h.data() + 0x4C + 4 * i);
    // Must follow the loop, which marks all 109 slots as free; this one then names sector 0 as the
    // FAT.
    qToLittleEndian<quint32>(0, h.data() + 0x4C);
    // Two zeroed sectors hold the place of FAT and directory, so that the first stream lands on
    // sector 2 as counted above.
    img.Bytes = h + QByteArray(2 * kSector, '\0');
    for (const QByteArray& d : data)
        img.Bytes += d;
    // One FAT sector describes 128 sectors, which leaves 126 for streams: the padded streams
    // together may take up to 64512 bytes.
    for (uint32_t s = 0; s < 128; ++s)
        img.PutFat(s, 0xFFFFFFFF);
    img.PutFat(0, 0xFFFFFFFD);
    img.PutFat(1, 0xFFFFFFFE);
    for (size_t i = 0; i < data.size(); ++i) {
        const uint32_t first = img.StreamStart[i], count = uint32_t(data[i].size() / kSector);
        // A 4096-byte stream that starts at sector 2 is chained 2 to 3, 3 to 4 and so on up to 9,
        // which holds the end mark.
        for (uint32_t s = first; s < first + count; ++s)
            img.PutFat(s, s + 1 == first + count ? 0xFFFFFFFE : s + 1);
    }
    // Directory: the root, then the streams as a right-leaning chain of siblings.
    auto entry = [&](int index, const QString& name, uint8_t type, uint32_t left, uint32_t right, uint32_t child,
                     uint32_t start, uint32_t size) {
        char* e = img.Bytes.data() + TCompoundImage::EntryOffset(index);
        for (int c = 0; c < name.size(); ++c)
            qToLittleEndian<quint16>(name.at(c).unicode(), e + 2 * c);
        // The length is in bytes and includes the closing zero, which the zeroed sector already
        // supplies: "Workbook" gives 18. The field has 64 bytes, so a name may have 31 characters.
        qToLittleEndian<quint16>(uint16_t(2 * (name.size() + 1)), e + 0x40);
        e[0x42] = char(type);
        qToLittleEndian<quint32>(left, e + 0x44);
        qToLittleEndian<quint32>(right, e + 0x48);
        qToLittleEndian<quint32>(child, e + 0x4C);
        qToLittleEndian<quint32>(start, e + 0x74);
        qToLittleEndian<quint32>(size, e + 0x78);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 0xFFFFFFFF, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFE, 0);
    // Marks the three entries after the root as unused before the streams overwrite them. The
    // sector has four entries, so at most three streams fit.
    for (int i = 1; i < 4; ++i)
        entry(i, QString(), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    // Stream i takes entry i + 1 and points right to i + 2; the last one ends the chain. The
    // recorded size is the padded one, so a reader sees the trailing zeros as part of the stream.
    for (size_t i = 0; i < streams.size(); ++i)
        entry(int(i) + 1, streams[i].first, 2, 0xFFFFFFFF, i + 1 < streams.size() ? uint32_t(i) + 2 : 0xFFFFFFFF,
              0xFFFFFFFF, img.StreamStart[i], uint32_t(data[i].size()));
    return img;
}

} // namespace harlock::xlstest
