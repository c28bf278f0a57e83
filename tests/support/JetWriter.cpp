/*
 * Builds a whole Jet 4 database image in memory and returns it as bytes. WriteJet4 lays out each
 * table's columns, encodes its rows, packs them into 4096-byte pages and hands out page numbers;
 * then it writes the header, the usage maps, the catalog, and each table's definition and data
 * pages. Numbers are given before the pages are written, so pages must be appended in the order
 * they were numbered, or catalog ids and map bits would point at the wrong ones. Content that
 * outgrows its page ends in a std::runtime_error with no partial result.
 */
#include "tests/support/JetWriter.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace harlock::testsupport {

namespace {

constexpr int kPage = 4096;
constexpr int kDataHeader = 14;        // type, 1, free space, table page, stamp, row count
constexpr int kColumnEntry = 25;
constexpr int kTableHead = 63;         // the columns start here
constexpr int kMapBytes = 64;          // a usage map's bitmap
constexpr int kCatalogPage = 2;
constexpr quint32 kSystemFlags = 0x80000002u;
constexpr quint8 kUserTable = 0x4e;
constexpr quint8 kSystemTable = 0x53;
constexpr quint8 kFixedFlag = 0x01;
constexpr quint8 kUpdatableFlag = 0x02;
constexpr quint8 kAutoLongFlag = 0x04;
constexpr quint32 kInlineLong = 0x80000000u;
constexpr int kLongHeader = 12;

enum TJetType : quint8 {
    jtBool = 0x01,
    jtInt = 0x03,
    jtLong = 0x04,
    jtMoney = 0x05,
    jtDouble = 0x07,
    jtDateTime = 0x08,
    jtText = 0x0A,
    jtOle = 0x0B,
    jtMemo = 0x0C,
};

// Overwrites two bytes in place and keeps only the low 16 bits of v; the buffer must already reach
// at + 2. The Append functions grow the buffer instead.
void Put16(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}

void Put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

void Append16(QByteArray& b, quint32 v)
{
    char c[2];
    qToLittleEndian<quint16>(quint16(v), c);
    b.append(c, 2);
}

void Append32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian<quint32>(v, c);
    b.append(c, 4);
}

// Copies QString's UTF-16 units in host order, so a little-endian host yields the file's order.
// There is no terminator: "ab" becomes the four bytes 61 00 62 00.
QByteArray Ucs2(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// One column as the table definition has it.
struct TColumnDef {
    QString Name;
    quint8 Type = jtText;
    // Bytes in the file, not characters; 0 for booleans, memos and OLE values.
    int Size = 0;
    bool Fixed = false;
    bool Auto = false;
    int FixedOffset = 0;
    int VarIndex = 0;
};

struct TTableDef {
    QString Name;
    std::vector<TColumnDef> Columns;
    std::vector<std::vector<QVariant>> Rows;
    bool System = false;
    int DefPage = 0;
    std::vector<int> DataPages;
    int UsageRow = 0;
};

// Each case replaces the whole definition, so AutoNumber survives for Long columns only. Chars is
// doubled because Size counts bytes: 50 characters give 100. Offsets and indexes stay 0 until
// Layout runs.
TColumnDef Define(const TJetColumn& c)
{
    TColumnDef d;
    d.Name = c.Name;
    d.Auto = c.AutoNumber;
    switch (c.Kind) {
    case TJetColumn::Bool:
        d = {c.Name, jtBool, 0, true, false};
        break;
    case TJetColumn::Long:
        d = {c.Name, jtLong, 4, true, c.AutoNumber};
        break;
    case TJetColumn::Money:
        d = {c.Name, jtMoney, 8, true, false};
        break;
    case TJetColumn::Double:
        d = {c.Name, jtDouble, 8, true, false};
        break;
    case TJetColumn::DateTime:
        d = {c.Name, jtDateTime, 8, true, false};
        break;
    case TJetColumn::Text:
        d = {c.Name, jtText, c.Chars * 2, false, false};
        break;
    case TJetColumn::Memo:
        d = {c.Name, jtMemo, 0, false, false};
        break;
    case TJetColumn::Ole:
        d = {c.Name, jtOle, 0, false, false};
        break;
    }
    return d;
}

// Must run before EncodeRow and TableDefinition, which have to agree on these positions. Fixed and
// variable columns are numbered apart: Long, Text, Double, Memo get fixed offsets 0 and 4 and
// variable indexes 0 and 1. A boolean has size 0 and takes no room.
void Layout(TTableDef& t)
{
    int fixed = 0;
    int var = 0;
    for (TColumnDef& c : t.Columns) {
        if (c.Fixed) {
            c.FixedOffset = fixed;
            fixed += c.Size;
        } else {
            c.VarIndex = var++;
        }
    }
}

int VarCount(const TTableDef& t)
{
    int n = 0;
    for (const TColumnDef& c : t.Columns)
        n += c.Fixed ? 0 : 1;
    return n;
}

// Days since 30 December 1899 with the time as a fraction: noon UTC on 1 January 1900 gives 2.5.
// The epoch takes the value's own time spec.
double AccessDays(const QDateTime& when)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), when.timeSpec());
    return double(epoch.msecsTo(when)) / 86400000.0;
}

// num_cols, fixed values, variable values, their offsets in reverse, their count, the null
// mask (1: not null; a boolean's value).
QByteArray EncodeRow(const TTableDef& t, const std::vector<QVariant>& values)
{
    const int columns = int(t.Columns.size());
    if (int(values.size()) != columns)
        throw std::runtime_error("a row needs one value per column");
    // A Long and a Text holding "ab" give 2 bytes of column count, 4 of number, the text at 6 and
    // its end at 10; then the offsets 10 and 6, the count 1 and the mask 0x03, 17 bytes in all.
    QByteArray row;
    Append16(row, quint32(columns));
    int fixedSize = 0;
    for (const TColumnDef& c : t.Columns)
        if (c.Fixed)
            fixedSize = std::max(fixedSize, c.FixedOffset + c.Size);
    QByteArray fixed(fixedSize, '\0');
    QByteArray mask((columns + 7) / 8, '\0');
    std::vector<QByteArray> vars(size_t(VarCount(t)));
    for (int i = 0; i < columns; ++i) {
        const TColumnDef& c = t.Columns[size_t(i)];
        const QVariant& v = values[size_t(i)];
        // A boolean lives in the mask alone, so null and false are stored alike. Column 9 uses bit
        // 1 of the second mask byte.
        const bool present = c.Type == jtBool ? v.toBool() : !v.isNull();
        if (present)
            mask[i / 8] = char(uchar(mask[i / 8]) | (1 << (i % 8)));
        // A null fixed value keeps its zeroed bytes, so the columns after it stay at their
        // offsets. A null variable value stays empty, and its offset equals the next one.
        if (v.isNull() || c.Type == jtBool)
            continue;
        char* at = fixed.data() + c.FixedOffset;
        switch (c.Type) {
        case jtLong:
            qToLittleEndian<qint32>(v.toInt(), at);
            break;
        case jtMoney:
            // Stored as an integer count of ten-thousandths: 12.34 becomes 123400. Rounding
            // matters, since the double may lie just below the wanted value.
            qToLittleEndian<qint64>(qint64(std::llround(v.toDouble() * 10000.0)), at);
            break;
        case jtDouble: {
            const double d = v.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, 8);
            qToLittleEndian<quint64>(bits, at);
            break;
        }
        case jtDateTime: {
            const double d = AccessDays(v.toDateTime());
            quint64 bits;
            std::memcpy(&bits, &d, 8);
            qToLittleEndian<quint64>(bits, at);
            break;
        }
        case jtInt:
            qToLittleEndian<qint16>(qint16(v.toInt()), at);
            break;
        case jtText:
            vars[size_t(c.VarIndex)] = Ucs2(v.toString());
            break;
        case jtMemo:
        case jtOle: {
            const QByteArray data = c.Type == jtMemo ? Ucs2(v.toString()) : v.toByteArray();
            QByteArray head;
            // Twelve bytes precede the value: its length in bytes with the inline bit set, then
            // two zero words. A memo "ab" starts with 0x80000004. The value sits in the row
            // itself, so Pack's limit on a row also bounds memos and OLE data.
            Append32(head, quint32(data.size()) | kInlineLong);
            Append32(head, 0);
            Append32(head, 0);
            vars[size_t(c.VarIndex)] = head + data;
            break;
        }
        default:
            break;
        }
    }
    row += fixed;
    std::vector<int> offsets;
    for (const QByteArray& v : vars) {
        offsets.push_back(int(row.size()));
        row += v;
    }
    offsets.push_back(int(row.size())); // the end of the data
    // n variable columns write n + 1 offsets, the end of the data first. A table with none gets
    // neither offsets nor a count.
    if (!vars.empty()) {
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            Append16(row, quint32(*it));
        Append16(row, quint32(vars.size()));
    }
    row += mask;
    return row;
}

// A data page of rows stored from the end of the page towards its header.
QByteArray DataPage(quint32 tablePage, const std::vector<QByteArray>& rows)
{
    QByteArray page(kPage, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    Put32(page, 4, tablePage);
    Put16(page, 12, quint32(rows.size()));
    // The offset table grows up from the header while rows grow down from the page's end. Rows of
    // 17 and 20 bytes start at 4079 and 4059, leaving 4041 bytes free. There is no check for a
    // collision here: the rows must have come through Pack.
    int end = kPage;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int start = end - int(rows[i].size());
        std::memcpy(page.data() + start, rows[i].constData(), size_t(rows[i].size()));
        Put16(page, kDataHeader + 2 * int(i), quint32(start));
        end = start;
    }
    Put16(page, 2, quint32(end - kDataHeader - 2 * int(rows.size())));
    return page;
}

// Rows packed into as many pages as they need.
std::vector<std::vector<QByteArray>> Pack(const std::vector<QByteArray>& rows)
{
    // Starting with one empty page gives a table without rows a data page too. Rows keep their
    // order, and an earlier page is not revisited when a later, shorter row would fit it.
    std::vector<std::vector<QByteArray>> pages(1);
    int used = kDataHeader;
    for (const QByteArray& row : rows) {
        // The extra two bytes are the row's entry in the offset table, so the longest row that
        // fits is 4096 - 14 - 2 = 4080 bytes.
        const int need = int(row.size()) + 2;
        if (row.size() + kDataHeader + 2 > kPage)
            throw std::runtime_error("a row longer than a page");
        if (used + need > kPage) {
            pages.emplace_back();
            used = kDataHeader;
        }
        pages.back().push_back(row);
        used += need;
    }
    return pages;
}

// Fixed fields come first, then one 25-byte entry per column, then all names in the same order,
// each with its length in bytes ahead. Needs a table that Layout has been through and whose Rows
// are final, since the row count is written here.
QByteArray TableDefinition(const TTableDef& t, quint32 usagePgRow, quint32 freePgRow)
{
    QByteArray page(kPage, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    Put32(page, 16, quint32(t.Rows.size()));
    page[40] = char(t.System ? kSystemTable : kUserTable);
    Put16(page, 41, quint32(t.Columns.size()));
    Put16(page, 43, quint32(VarCount(t)));
    Put16(page, 45, quint32(t.Columns.size()));
    Put32(page, 47, 0);
    Put32(page, 51, 0);
    // Both pointers hold a page number above the low byte and a row number in it: 0x102 means row
    // 2 of page 1.
    Put32(page, 55, usagePgRow);
    Put32(page, 59, freePgRow);
    QByteArray body;
    for (size_t i = 0; i < t.Columns.size(); ++i) {
        const TColumnDef& c = t.Columns[i];
        QByteArray e(kColumnEntry, '\0');
        e[0] = char(c.Type);
        Put16(e, 5, quint32(i));
        Put16(e, 7, quint32(c.Fixed ? 0 : c.VarIndex));
        Put16(e, 9, quint32(i));
        if (c.Type == jtText || c.Type == jtMemo)
            Put16(e, 11, 0x409);
        // A fixed autonumber column gets 0x07, a plain Long 0x03 and a text 0x02.
        e[15] = char((c.Fixed ? kFixedFlag : 0) | kUpdatableFlag | (c.Auto ? kAutoLongFlag : 0));
        Put16(e, 21, quint32(c.Fixed ? c.FixedOffset : 0));
        Put16(e, 23, quint32(c.Size));
        body += e;
    }
    for (const TColumnDef& c : t.Columns) {
        const QByteArray name = Ucs2(c.Name);
        Append16(body, quint32(name.size()));
        body += name;
    }
    Append16(body, 0xFFFF);
    // With ten-character names a column costs 25 + 2 + 20 = 47 bytes, so 85 of them still fit.
    if (kTableHead + body.size() > kPage)
        throw std::runtime_error("a table definition longer than a page");
    std::memcpy(page.data() + kTableHead, body.constData(), size_t(body.size()));
    Put32(page, 8, quint32(kTableHead + body.size()));
    Put16(page, 2, quint32(kPage - kTableHead - body.size() - 8));
    return page;
}

// A map of the pages from page 0 on; larger than Access's 64 bytes when the file is.
QByteArray UsageMap(const std::vector<int>& pages)
{
    // 64 bytes cover pages 0 to 511; page 512 needs a 65th. Every map is a row of page 1, so big
    // files also use up the room there.
    int bytes = kMapBytes;
    for (int p : pages)
        bytes = std::max(bytes, p / 8 + 1);
    QByteArray map(1 + 4 + bytes, '\0');
    // The bitmap starts after one type byte and a four-byte first page, both left 0. Page 5 sets
    // bit 5 of map[5], page 9 bit 1 of map[6].
    for (int p : pages)
        map[5 + p / 8] = char(uchar(map[5 + p / 8]) | (1 << (p % 8)));
    return map;
}

// RC4 over the header's fields, keyed as every Jet 4 file is.
void MaskHeader(QByteArray& page)
{
    const quint8 key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    quint8 s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        j = quint8(j + s[i] + key[i % 4]);
        std::swap(s[i], s[j]);
    }
    quint8 x = 0, y = 0;
    // Only the 128 bytes from 0x18 to 0x97 are changed. As this is an XOR, a second run would
    // restore the plain bytes.
    for (int k = 0; k < 128; ++k) {
        x = quint8(x + 1);
        y = quint8(y + s[x]);
        std::swap(s[x], s[y]);
        page[0x18 + k] = char(uchar(page[0x18 + k]) ^ s[quint8(s[x] + s[y])]);
    }
}

QByteArray HeaderPage(const TJetOptions& options)
{
    QByteArray page(kPage, '\0');
    page[1] = 0x01;
    const char* engine = options.Version >= 2 ? "Standard ACE DB" : "Standard Jet DB";
    std::memcpy(page.data() + 4, engine, std::strlen(engine));
    page[0x14] = char(options.Version);
    Put16(page, 0x3C, 1252);
    Put32(page, 0x3E, 0);
    Put16(page, 0x6E, 0x409);
    // Has to follow the writes at 0x3C, 0x3E and 0x6E, which lie in the masked range. The engine
    // name, the version byte at 0x14 and the field at 0x299 lie outside it and stay readable.
    MaskHeader(page);
    if (options.EncryptedAce)
        Put16(page, 0x299, 0x00A4);
    return page;
}

} // namespace

QByteArray WriteJet4(const std::vector<TJetTable>& tables, const TJetOptions& options)
{
    // Page 1 holds the usage maps, page 2 the catalog's definition, page 3 its rows; each
    // table then has its definition page followed by its data pages.
    TTableDef catalog;
    catalog.Name = QStringLiteral("MSysObjects");
    catalog.System = true;
    catalog.DefPage = kCatalogPage;
    for (const auto& [name, type] : std::vector<std::pair<const char*, quint8>>{
             {"Id", jtLong}, {"ParentId", jtLong}, {"Name", jtText}, {"Type", jtInt}, {"Flags", jtLong},
             {"LvProp", jtOle}}) {
        TColumnDef c;
        c.Name = QString::fromLatin1(name);
        c.Type = type;
        c.Fixed = type != jtText && type != jtOle;
        c.Size = type == jtText ? 255 * 2 : type == jtOle ? 0 : type == jtInt ? 2 : 4;
        catalog.Columns.push_back(c);
    }
    Layout(catalog);

    std::vector<TTableDef> defs;
    // The first free page is 4. A table with one data page takes 4 and 5, so the next definition
    // lands on 6.
    int next = kCatalogPage + 2;
    std::vector<std::vector<std::vector<QByteArray>>> packed;
    for (const TJetTable& t : tables) {
        TTableDef d;
        d.Name = t.Name;
        d.System = t.System;
        d.Rows = t.Rows;
        for (const TJetColumn& c : t.Columns)
            d.Columns.push_back(Define(c));
        Layout(d);
        std::vector<QByteArray> rows;
        for (const auto& r : t.Rows)
            rows.push_back(EncodeRow(d, r));
        auto pages = Pack(rows);
        d.DefPage = next++;
        for (size_t i = 0; i < pages.size(); ++i)
            d.DataPages.push_back(next++);
        packed.push_back(std::move(pages));
        defs.push_back(std::move(d));
    }
    // A table's id is the page of its definition. Flags go through qint32 to fit a Long column
    // with the same bits, and the last value leaves LvProp null.
    auto catalogRow = [&](int id, const QString& name, quint32 flags) {
        return std::vector<QVariant>{id, 0x10000000 + 1, name, 1, qint32(flags), QVariant()};
    };
    // The catalog lists itself first. Its rows must be complete before its definition is written,
    // because that holds their count.
    catalog.Rows.push_back(catalogRow(kCatalogPage, catalog.Name, kSystemFlags));
    for (const TTableDef& d : defs)
        catalog.Rows.push_back(catalogRow(d.DefPage, d.Name, d.System ? kSystemFlags : 0));
    catalog.DataPages = {kCatalogPage + 1};

    // Usage maps: rows 2k (pages owned) and 2k + 1 (pages with free space) of page 1.
    std::vector<QByteArray> maps;
    maps.push_back(UsageMap(catalog.DataPages));
    // The free-space maps stay empty, so no page is offered as having room.
    maps.push_back(UsageMap({}));
    for (const TTableDef& d : defs) {
        maps.push_back(UsageMap(d.DataPages));
        maps.push_back(UsageMap({}));
    }

    // At the smallest size a map takes 69 + 2 bytes, so 57 fit: enough for the catalog and 27
    // tables.
    if (Pack(maps).size() != 1)
        throw std::runtime_error("usage maps longer than a page");
    QByteArray file = HeaderPage(options);
    file += DataPage(0, maps);
    file += TableDefinition(catalog, (1u << 8) | 0u, (1u << 8) | 1u);
    std::vector<QByteArray> catalogRows;
    for (const auto& r : catalog.Rows)
        catalogRows.push_back(EncodeRow(catalog, r));
    if (Pack(catalogRows).size() != 1)
        throw std::runtime_error("a catalog longer than a page");
    file += DataPage(quint32(kCatalogPage), catalogRows);
    for (size_t i = 0; i < defs.size(); ++i) {
        // Rows 0 and 1 of page 1 belong to the catalog, so the first table uses 2 and 3, matching
        // the order in which maps was filled.
        const quint32 row = quint32(2 + 2 * i);
        file += TableDefinition(defs[i], (1u << 8) | row, (1u << 8) | (row + 1));
        for (const auto& page : packed[i])
            file += DataPage(quint32(defs[i].DefPage), page);
    }
    return file;
}

} // namespace harlock::testsupport
