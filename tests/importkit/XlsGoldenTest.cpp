// Workbooks written by LibreOffice, read back and compared with the documents they came from.
#include "importkit/xls/XlsFile.h"
#include "importkit/xls/XlsStorage.h"
#include "tests/importkit/XlsGolden.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using namespace xlstest;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body; in a
// helper the test would carry on. The first use in a process runs the conversions.
#define REQUIRE_GOLDEN()                                                                                      \
    if (!GoldenBooks().Error.isEmpty())                                                                       \
    GTEST_SKIP() << GoldenBooks().Error.toStdString()

// Fixed separators and patterns keep the expected texts free of the defaults. Minutes are "nn"
// because "mm" stands for the month.
TFormatSettings IsoFormats()
{
    TFormatSettings fs;
    fs.DateSeparator = QLatin1Char('-');
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

// Row and column count from 0. The marker for an absent cell keeps it apart from a cell whose text
// is empty.
QString CellText(const TxlsWorkSheet& s, int row, int col)
{
    const TbiffCell* c = s.GetCell(row, col);
    return c ? c->GetAsString() : QStringLiteral("<none>");
}

// The BOF section types and the ids of the records that matter here, in stream order.
QStringList Records(const QString& path)
{
    // The stream is walked by hand, without the reader under test, so this tells what LibreOffice
    // really wrote.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    TCompoundFileReader storage;
    EXPECT_EQ(storage.Open(f.readAll()), TCompoundFileReader::corOk);
    QByteArray s;
    bool damaged = false;
    EXPECT_TRUE(storage.ReadTopLevelStream(QStringLiteral("Workbook"), s, damaged));
    QStringList out;
    const uchar* d = reinterpret_cast<const uchar*>(s.constData());
    // A record is a two-byte id, a two-byte length and the data, all little-endian. The step is
    // therefore 4 plus the length: a record with 16 bytes of data moves p by 20. The loop stops
    // once no full header is left.
    for (qsizetype p = 0; p + 4 <= s.size(); p += 4 + qFromLittleEndian<quint16>(d + p + 2)) {
        const uint16_t id = qFromLittleEndian<quint16>(d + p);
        // The section type is the second word of the BOF data, at p + 6, hence the check for 8
        // bytes. Type 5 is the workbook globals, 10 hex a worksheet and 20 hex a chart.
        if (id == biffBOF && p + 8 <= s.size())
            out << QStringLiteral("BOF%1").arg(qFromLittleEndian<quint16>(d + p + 6), 0, 16);
        else if (id == biffShrFmla || id == biffArray)
            out << QString::number(id, 16);
    }
    return out;
}

// The record list is compared over its first 36 characters, the exact length of the expected text.
// It proves the book has the structures the cell checks are meant to cover; without them those
// checks could pass and show nothing.
TEST(XlsGolden, CellsReadAsLibreOfficeWroteThem)
{
    REQUIRE_GOLDEN();
    // The book holds a shared formula, an array formula and an embedded chart's substream.
    EXPECT_EQ(Records(GoldenBooks().Book).join(' ').left(36), QStringLiteral("BOF5 BOF10 4bc 221 BOF20 BOF10 BOF10"));
    TxlsFile f;
    f.SetFileName(GoldenBooks().Book);
    f.SetFormatSettings(IsoFormats());
    f.Load();
    ASSERT_TRUE(f.Loaded());
    const TxlsWorkbook& b = f.Workbook();
    // Fatal, because the sheets are fetched by index right after.
    ASSERT_EQ(b.WorkSheetCount(), 3);
    EXPECT_EQ(b.WorkSheets(0)->Name(), QStringLiteral("Data"));
    EXPECT_EQ(b.WorkSheets(1)->Name(), QStringLiteral("People"));
    EXPECT_EQ(b.WorkSheets(2)->Name(), QStringLiteral("Hidden"));
    struct Case {
        const char* cell;
        TxlsValueKind kind;
        QString text;
    };
    // Formula cells report xvkOther whatever their result is, number, text, boolean or error,
    // while constants report their own kind. C5 is the second cell of the array formula and has no
    // formula of its own in the source document.
    const std::vector<Case> cases = {
        {"A1", xvkText, LongLatin()},
        {"A2", xvkText, LongCyrillic()},
        {"B2", xvkNumber, "42"},
        {"C2", xvkNumber, "3.25"},
        {"D2", xvkNumber, "-7"},
        {"E2", xvkNumber, "1234567.89"},
        {"A3", xvkDateTime, "2023-03-15"},
        {"B3", xvkDateTime, "18:30:00"},
        {"C3", xvkDateTime, "2023-03-15 06:15:00"},
        // A formula copied down; an array formula over C4:C5.
        {"B4", xvkOther, "81"},
        {"B8", xvkOther, "161"},
        {"C4", xvkOther, "120"},
        {"C5", xvkOther, "150"},
        {"A9", xvkText, "merged"},
        {"C9", xvkOther, "300"},
        {"A10", xvkOther, "name-when"},
        {"B10", xvkOther, "true"},
        // An error result as its text.
        {"C10", xvkOther, "#DIV/0!"},
    };
    const TxlsWorkSheet& s = *b.WorkSheets(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const QString name = QLatin1String(c.cell);
        // One letter of column is assumed. "A10" gives column 1 and row 10, less one each for the
        // zero-based GetCell.
        const int col = LettersToColumn(name.left(1)) - 1, row = name.mid(1).toInt() - 1;
        const TbiffCell* cell = s.GetCell(row, col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->ValueKind(), c.kind);
        EXPECT_EQ(cell->GetAsString(), c.text);
    }
    // The cells of the shared formula carry its tokens, made absolute.
    const auto& b5 = static_cast<const TbiffFormula&>(*s.GetCell(4, 1));
    // 0x01 is the BIFF token that merely points to the cell where a shared formula is kept.
    // Finding another token first shows that the shared formula was expanded into this cell.
    EXPECT_NE(b5.Tokens()[0], 0x01);
    // Dee's birthday, in the last row of People; the line after it shows that a hidden sheet is
    // loaded like the others.
    EXPECT_EQ(CellText(*b.WorkSheets(1), 4, 2), QStringLiteral("2000-01-04"));
    EXPECT_EQ(CellText(*b.WorkSheets(2), 0, 0), QStringLiteral("secret"));
}

// xlrd's cells of a book by Excel's rules: serial 1 is 1900-01-01, 60 the 29 February that
// never was, 61 1900-03-01; "[hh]" hours run past 24; error results as their texts.
const char kXlrdCells[] = R"PY(
import datetime, re, sys
import xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
out = []
for col in range(sheet.ncols):
    cell = sheet.cell(0, col)
    fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
    if cell.ctype == xlrd.XL_CELL_ERROR:
        out.append(xlrd.error_text_from_code[cell.value])
    elif cell.ctype == xlrd.XL_CELL_DATE and re.search(r'\[h+\]', fmt, re.I):
        s = round(cell.value * 86400)
        out.append('%d:%02d:%02d' % (s // 3600, s // 60 % 60, s % 60))
    elif cell.ctype == xlrd.XL_CELL_DATE:
        day = int(cell.value)
        if day == 60:
            out.append('1900-02-29')
        else:
            base = datetime.date(1899, 12, 31 if day < 60 else 30)
            out.append((base + datetime.timedelta(days=day)).isoformat())
    else:
        out.append(repr(cell.value))
print('\n'.join(out))
)PY";

// Two checks in one: the script's reading must match a fixed list, then the reader must match the
// script. Serial 59 is added to 1899-12-31 and gives 1900-02-28, while 61 is added to 1899-12-30
// and gives 1900-03-01, which steps over the day that never was. An elapsed 1.5 becomes 129600
// seconds, so 36:00:00.
TEST(XlsGolden, ValuesAsXlrdReadsThem)
{
    REQUIRE_GOLDEN();
    QProcess python;
    // With -c, the first argument after the script is sys.argv[1], the path of the workbook.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kXlrdCells), GoldenBooks().Values});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The output ends in a line break, which would otherwise leave an empty last entry.
    const QStringList want = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // What LibreOffice wrote, as the rules above read it.
    EXPECT_EQ(want, QStringList({"1900-01-01", "1900-02-28", "1900-02-29", "1900-03-01", "2026-03-04",
                                 "36:00:00", "30:00:00", "#DIV/0!", "#N/A", "12.5"}));
    TxlsFile f;
    f.SetFileName(GoldenBooks().Values);
    f.SetFormatSettings(IsoFormats());
    f.Load();
    QStringList got;
    for (int col = 0; col < want.size(); ++col)
        got << CellText(*f.Workbook().WorkSheets(0), 0, col);
    EXPECT_EQ(got.join(' ').toStdString(), want.join(' ').toStdString());
}

// The same day has serial 45000 in the 1900 system and 43538 in this one, 1462 less. A reader that
// ignored the flag would be about four years off.
TEST(XlsGolden, DatesOfThe1904SystemKeepTheirDays)
{
    REQUIRE_GOLDEN();
    TxlsFile f;
    f.SetFileName(GoldenBooks().Book1904);
    f.SetFormatSettings(IsoFormats());
    f.Load();
    EXPECT_TRUE(f.Workbook().Globals().Date1904);
    EXPECT_EQ(CellText(*f.Workbook().WorkSheets(0), 0, 0), QStringLiteral("2023-03-15"));
    EXPECT_EQ(CellText(*f.Workbook().WorkSheets(0), 0, 1), QStringLiteral("1.5"));
}

} // namespace
} // namespace harlock
