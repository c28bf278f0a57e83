// Range maps: the input's first line is a map, parsed alone and on a small workbook; it
// is written back, optimised, read cell by cell and has cells excluded. The second line
// feeds the element parsers.
#include "importkit/xls/XlsMaps.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QtEndian>

using namespace harlock;
using namespace harlock::sorrel;

namespace {

// Builds a small workbook in memory from little-endian records, then puts one map text through the
// same exercise twice: on a row with no workbook behind it and on a row whose list points at the
// loaded file. The workbook is built and loaded once and kept for later runs, while the rows and
// the list are made afresh. A map that fails to parse is still exercised in the state the parser
// left it. The element parsers come last.
QByteArray Record(uint16_t id, const QByteArray& body)
{
    QByteArray h(4, '\0');
    qToLittleEndian<quint16>(id, h.data());
    // The size field has 16 bits and counts the body alone: a 14-byte body makes a record of 18
    // bytes.
    qToLittleEndian<quint16>(quint16(body.size()), h.data() + 2);
    return h + body;
}

QByteArray Bof(uint16_t type)
{
    QByteArray b(16, '\0');
    qToLittleEndian<quint16>(0x0600, b.data());
    qToLittleEndian<quint16>(type, b.data() + 2);
    return Record(0x0809, b);
}

// Sheets "A" and "B C": numbers in A1-C20 of the first, one label row in the second.
const QByteArray& Book()
{
    static const QByteArray book = [] {
        QByteArray s = Bof(0x0005) + Record(0x00E0, QByteArray(20, '\0'));
        // A body is six zero bytes, the name's length, a zero byte and the name, so "B C" takes 6
        // + 1 + 1 + 3 = 11 bytes.
        for (const char* name : {"A", "B C"})
            s += Record(0x0085, QByteArray(6, '\0') + char(qstrlen(name)) + char(0) + name);
        s += Record(0x000A, {}) + Bof(0x0010);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 3; ++c) {
                QByteArray b(14, '\0');
                qToLittleEndian<quint16>(quint16(r), b.data());
                qToLittleEndian<quint16>(quint16(c), b.data() + 2);
                // The value tells which cell it came from: zero-based row 4, column 2 holds 42.
                qToLittleEndian<double>(r * 10 + c, b.data() + 6);
                s += Record(0x0203, b);
            }
        s += Record(0x000A, {}) + Bof(0x0010);
        // Zero-based row 4 and columns 2 to 5 are C5 to F5, and 'a' + c labels them c, d, e and f.
        for (int c = 2; c < 6; ++c) {
            QByteArray b(6, '\0');
            qToLittleEndian<quint16>(4, b.data());
            qToLittleEndian<quint16>(quint16(c), b.data() + 2);
            s += Record(0x0204, b + QByteArray::fromHex("010000") + char('a' + c));
        }
        return s + Record(0x000A, {});
    }();
    return book;
}

void Exercise(TMapRow& row, qsizetype& total)
{
    // Total bounds the loop, so it is computed first. With a Total of 3 the loop asks for 0 to 4,
    // one past the end; however large the map, it stops at 201.
    row.CalcTotal();
    for (int k = 0; k <= std::min(row.Total, 200) + 1; ++k)
        total += row.GetCellText(k).size();
    const QString text = row.AsString();
    total += text.size() + row.IndexOf(text);
    total += row.ContainsCell(QStringLiteral("A"), 1, 3, 2);
    row.Optimize();
    total += row.AsString().size();
    try {
        row.ExcludeCell(QStringLiteral("A"), 1, 3, 1);
    } catch (const std::exception&) {
    }
    total += row.AsString().size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = fuzz::Text(data, size);
    const QString map = input.section(QLatin1Char('\n'), 0, 0);
    const QString element = input.section(QLatin1Char('\n'), 1, 1);
    qsizetype total = 0;
    {
        TMapRow alone;
        try {
            ParseMap(map, alone);
        } catch (const std::exception&) {
        }
        // This call stands outside the try, so an exception leaving Exercise reaches the fuzzer,
        // while the row on the workbook may throw.
        Exercise(alone, total);
    }
    static TxlsFile file;
    if (!file.Loaded())
        file.LoadFromBytes(Book());
    TMapRowList list(&file);
    // The skips follow from the input size, so an input repeats its run exactly: 11 bytes give 2
    // rows and 1 column.
    list.SkipRows = int(size % 3);
    list.SkipCols = int(size % 2);
    TMapRow row(&list);
    try {
        ParseMap(map, row);
    } catch (const std::exception&) {
    }
    try {
        Exercise(row, total);
    } catch (const std::exception&) {
    }
    int col = 0, r = 0;
    for (const auto& parse : {+[](const QString& t, int& c, int& n) { ParseCell(t, c, n); },
                              +[](const QString& t, int& c, int&) { c = ParseCol(t); },
                              +[](const QString& t, int& c, int&) { c = ParseRow(t); },
                              +[](const QString& t, int& c, int&) { c = ParseSheetNumber(t); },
                              +[](const QString& t, int& c, int&) { c = int(ParseSheetName(t).size()); }}) {
        try {
            parse(element, col, r);
        } catch (const std::exception&) {
        }
    }
    return total + col + r < 0;
}
