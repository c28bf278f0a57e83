// The workbook reader on streams and compound documents written by the test.
#include "importkit/xls/XlsFile.h"
#include "tests/importkit/XlsStreams.h"

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

using namespace sorrel;
using namespace xlstest;

// The message of loading bytes as the file "f.xls"; empty when it loads.
QString LoadError(const QByteArray& bytes, TxlsFile* into = nullptr)
{
    // A caller passes its own file when it wants to look at the workbook after the load; otherwise
    // a local one serves and only the message survives.
    TxlsFile own;
    TxlsFile& f = into ? *into : own;
    // The name is set before the load because several expected messages quote it, such as "File
    // f.xls is not an Excel Workbook". It also replaces whatever name a caller gave the file it
    // passed in.
    f.SetFileName(QStringLiteral("f.xls"));
    try {
        f.LoadFromBytes(bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Builds a bare record stream: a globals section naming Sheet1, then one worksheet section whose
// records come from the callback. The callback writes between the worksheet's BOF and EOF, so it
// must leave any section it opens closed. The default of a single XF with format 0 lets cells use
// XF index 0 without further setup.
QByteArray OneSheet(const std::function<void(TBiffWriter&)>& cells, const std::vector<uint16_t>& xfs = {0},
                    const std::vector<std::pair<uint16_t, QString>>& formats = {},
                    const std::vector<QString>& sst = {})
{
    TBiffWriter w;
    w.Globals({QStringLiteral("Sheet1")}, xfs, formats, sst);
    w.Bof(0x0010);
    cells(w);
    w.Eof();
    return w.Stream;
}

// Each case builds a sound compound document around the same workbook and then alters its bytes.
// All the damaged ones must end in the same message, whichever structure was hit, and the
// untouched one proves that the image itself is readable.
TEST(XlsReader, CompoundDocumentsAreCheckedBeforeTheirStreamsAreRead)
{
    const QByteArray biff = OneSheet([](TBiffWriter& w) { w.Number(0, 0, 0, 42); });
    const QString damaged = QStringLiteral("The file f.xls is a damaged compound document");
    struct Case {
        const char* name;
        // Applied to the finished image, so it can overwrite header fields, FAT entries or
        // directory entries at their offsets, or cut off the tail.
        std::function<void(TCompoundImage&)> mend;
        QString error;
    };
    // The FAT loop makes the sector after the stream's first one point back to the first, so
    // following the chain would never end. The directory cycle does the same in the tree: entry 1
    // names itself as its sibling. The huge counts must be refused rather than followed or
    // allocated for, and a sector shift of 30 would mean sectors of 2^30 bytes.
    const std::vector<Case> cases = {
        {"sound", [](TCompoundImage&) {}, QString()},
        {"FAT loop", [](TCompoundImage& c) { c.PutFat(c.StreamStart[0] + 1, c.StreamStart[0]); }, damaged},
        {"stream longer than its chain",
         [](TCompoundImage& c) { c.Put32(TCompoundImage::EntryOffset(1) + 0x78, 100000); }, damaged},
        {"chain into a free sector", [](TCompoundImage& c) { c.PutFat(c.StreamStart[0], 0xFFFFFFFF); }, damaged},
        {"huge DIFAT count", [](TCompoundImage& c) { c.Put32(0x48, 0xFFFFFFF0); c.Put32(0x2C, 200); }, damaged},
        {"huge FAT count", [](TCompoundImage& c) { c.Put32(0x2C, 0x7FFFFFFF); }, damaged},
        {"directory cycle", [](TCompoundImage& c) { c.Put32(TCompoundImage::EntryOffset(1) + 0x44, 1); }, damaged},
        {"sibling out of the directory",
         [](TCompoundImage& c) { c.Put32(TCompoundImage::EntryOffset(1) + 0x48, 77); }, damaged},
        {"truncated sector", [](TCompoundImage& c) { c.Bytes.chop(700); }, damaged},
        {"directory sector past the end", [](TCompoundImage& c) { c.Put32(0x30, 4000); }, damaged},
        {"sector shift of a stranger", [](TCompoundImage& c) { c.Bytes[0x1E] = 30; }, damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image for each case, so that the damage of one does not carry over into the next.
        TCompoundImage img = BuildCompound({{QStringLiteral("Workbook"), biff}});
        c.mend(img);
        TxlsFile f;
        EXPECT_EQ(LoadError(img.Bytes, &f), c.error);
        // Loaded must agree with the outcome: a load that threw leaves the file reporting that
        // nothing is loaded.
        EXPECT_EQ(f.Loaded(), c.error.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_EQ(f.Workbook().WorkSheets(0)->GetCell(0, 0)->GetAsFloat(), 42);
        }
    }
}

// Covers which streams are accepted and which message each refusal gives. A workbook may come bare
// or inside a compound document, where its stream is found by name, not by position, and with the
// case of the letters respected.
TEST(XlsReader, OnlyBiff8WorkbookStreamsAreRead)
{
    const QByteArray biff = OneSheet([](TBiffWriter& w) { w.Number(0, 0, 0, 1); });
    // A section whose BOF carries version 0x0500 instead of the BIFF8 one; it is used both bare
    // and under the stream name Book, and must give the same message either way.
    TBiffWriter biff5;
    biff5.Bof(0x0005, 0x0500).Eof();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
    };
    // BIFF2, 3 and 4 differ already in the id of their BOF record (0x0009, 0x0209, 0x0409), so
    // each can be named in its message. An EOF record is a 4-byte header with no body, so dropping
    // the last 4 bytes removes exactly the worksheet's EOF. The long label claims 50 characters
    // but holds 2. The LABELSST asks for string 1 where the table has only string 0.
    const std::vector<Case> cases = {
        {"bare stream", biff, QString()},
        {"Workbook after another stream",
         BuildCompound({{QStringLiteral("\x05SummaryInformation"), QByteArray(10, 'x')}, {QStringLiteral("Workbook"), biff}}).Bytes,
         QString()},
        {"Book (BIFF5)", BuildCompound({{QStringLiteral("Book"), biff5.Stream}}).Bytes,
         QStringLiteral("Excel 5.0/95 workbooks are not supported")},
        {"workbook in lower case", BuildCompound({{QStringLiteral("workbook"), biff}}).Bytes,
         QStringLiteral("File f.xls is not an Excel Workbook")},
        {"bare BIFF5 stream", biff5.Stream, QStringLiteral("Excel 5.0/95 workbooks are not supported")},
        {"BIFF2 worksheet", TBiffWriter().Rec(0x0009, Le16(0x0002) + Le16(0x0010)).Eof().Stream,
         QStringLiteral("Excel 2.x workbooks are not supported")},
        {"BIFF3 worksheet", TBiffWriter().Rec(0x0209, Le16(0) + Le16(0x0010) + Le16(0)).Eof().Stream,
         QStringLiteral("Excel 3.0 workbooks are not supported")},
        {"BIFF4 workbook", TBiffWriter().Rec(0x0409, Le16(0) + Le16(0x0100) + Le16(0)).Eof().Stream,
         QStringLiteral("Excel 4.0 workbooks are not supported")},
        {"encrypted (FILEPASS)",
         BuildCompound({{QStringLiteral("Workbook"),
                         [] {
                             TBiffWriter w;
                             // FILEPASS comes directly after the globals BOF. Its body is filler,
                             // as the load is expected to stop with the encryption message and not
                             // to decrypt anything.
                             w.Bof(0x0005).Rec(0x002F, Le16(1) + QByteArray(52, '\x5A')).Eof();
                             return w.Stream;
                         }()}})
             .Bytes,
         QStringLiteral("Encrypted (password-protected) workbooks are not supported")},
        {"not a workbook at all", QByteArray("plain text, no records"), QStringLiteral("Error reading Excel records. File invalid")},
        {"worksheet without its EOF", biff.left(biff.size() - 4), QStringLiteral("Error reading Excel records. File invalid")},
        {"section of an unknown type", TBiffWriter().Bof(0x0099).Eof().Stream,
         QStringLiteral("Error reading Excel records. File invalid")},
        {"STRING without a formula", OneSheet([](TBiffWriter& w) { w.String("x"); }),
         QStringLiteral("Error reading Excel records. File invalid")},
        {"STRING after a NUMBER", OneSheet([](TBiffWriter& w) { w.Number(0, 0, 0, 1).String("x"); }),
         QStringLiteral("Error reading Excel records. File invalid")},
        {"LABELSST past the strings", OneSheet([](TBiffWriter& w) { w.LabelSst(0, 0, 1); }, {0}, {}, {"only"}),
         QStringLiteral("Error reading Excel records. File invalid")},
        {"short cell record", OneSheet([](TBiffWriter& w) { w.Rec(0x0203, QByteArray(3, '\0')); }),
         QStringLiteral("Record with ID 0x203 is invalid")},
        {"label longer than its record", OneSheet([](TBiffWriter& w) { w.Rec(0x0204, TBiffWriter::Cell(0, 0, 0) + Le16(50) + char(0) + "ab"); }),
         QStringLiteral("Error reading record")},
        {"two sheets at row 65535 each",
         [] {
             // Row 65535 and column 255 are the last ones a BIFF8 sheet can have. Filling that
             // corner in two sheets shows that the limits are inclusive and that one sheet's
             // extent does not disturb the next.
             TBiffWriter w;
             w.Globals({"A", "B"});
             for (int i = 0; i < 2; ++i)
                 w.Bof(0x0010).Number(65535, 255, 0, i).Eof();
             return w.Stream;
         }(),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.bytes), c.error);
    }
    TxlsFile f;
    EXPECT_EQ(LoadError(QByteArray(), &f), QStringLiteral("Error reading Excel records. File invalid").left(0));
    f.SetFileName(QString());
    // Load reads from the file name, unlike LoadFromBytes, so an empty name is an error of its
    // own.
    EXPECT_THROW(f.Load(), ExlsFileError);
    f.SetFileName(QStringLiteral("/nonexistent/x.xls"));
    // EXPECT_THROW cannot look at the message, hence the try block; ADD_FAILURE catches the case
    // where nothing is thrown.
    try {
        f.Load();
        ADD_FAILURE();
    } catch (const ExlsFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File /nonexistent/x.xls does not exist"));
    }
}

// One column holds one cell per row, each of a different record type or number format, and the
// test checks the kind, the text and the typed getters for them. The row number ties a record
// written here to its expected result further down.
TEST(XlsReader, CellsGiveTheirKindsAndValues)
{
    // XF 0 General, 1 built-in date 14, 2 built-in 2 (0.00), 3 custom percent, 4 custom date
    // (the first FORMAT record), 5 custom time.
    const std::vector<uint16_t> xfs = {0, 14, 2, 164, 165, 166};
    // The FORMAT records are deliberately not in id order. XF 3 asks for 164, which is the second
    // record, so a format has to be found by its id and not by its position.
    const std::vector<std::pair<uint16_t, QString>> formats = {
        {165, "dd/mm/yyyy"}, {164, "0.00%"}, {166, "[h]:mm"}};
    const QByteArray bytes = OneSheet(
        [](TBiffWriter& w) {
            // The low two bits of an RK value say how to read it: bit 0 divides by 100, bit 1
            // marks an integer in the upper 30 bits. 0x193 is 403, so the integer is 100 and the
            // value 1; 0x0A gives 2; 0xFFFFFFFE gives -1. With both bits clear, as in 0x3FF00000,
            // the value is the high half of a double, here 1.0.
            w.Number(0, 0, 0, 1234.5)
                .Number(1, 0, 1, 45000)
                .Number(2, 0, 2, 3.25)
                .Number(3, 0, 3, 0.5)
                .Number(4, 0, 4, 45001)
                .Number(5, 0, 1, 1.5)
                .Number(6, 0, 5, 0.75)
                .Number(7, 0, 1, 45000.25)
                .Rk(8, 0, 0, 0x3FF00000)
                .Rk(9, 0, 0, 0x00000193)
                .Rk(10, 0, 0, 0x0000000A)
                .Rk(11, 0, 0, 0xFFFFFFFE)
                .Label(12, 0, QString::fromUtf8("caf\u00e9"))
                .LabelSst(13, 0, 1)
                .BoolErr(14, 0, 1, false)
                .BoolErr(15, 0, 0x07, true)
                .Blank(16, 0)
                .Formula(17, 0, TBiffWriter::TextResult(), QByteArray::fromHex("1e0100"))
                .String(QString::fromUtf8("\u0416 result"))
                .Formula(18, 0, LeDouble(2.5), QByteArray::fromHex("1e0100"))
                .Formula(19, 0, QByteArray::fromHex("010001000000ffff"), QByteArray::fromHex("1d01"))
                .Formula(20, 0, QByteArray::fromHex("020007000000ffff"), QByteArray::fromHex("1c07"))
                .Number(21, 0, 1, 59)
                .Number(22, 0, 1, 61);
        },
        xfs, formats, {QStringLiteral("zero"), QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442")});
    TxlsFile f;
    TFormatSettings fs;
    // A decimal comma and a date format of its own make the expected texts depend on these
    // settings and not on the defaults or the machine's locale.
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = QLatin1Char('-');
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    f.SetFormatSettings(fs);
    // A fatal assertion, because the lines after it reach into the first worksheet.
    ASSERT_EQ(LoadError(bytes, &f), QString());
    const TxlsWorkSheet& s = *f.Workbook().WorkSheets(0);
    EXPECT_EQ(s.Name(), QStringLiteral("Sheet1"));
    struct Case {
        int row;
        TxlsValueKind kind;
        QString text;
    };
    // The kind follows the record as well as the format. Formula results are xvkOther whatever
    // their type, and an error value in a BOOLERR record is xvkBoolean although its text is
    // "#DIV/0!". Among the numbers only date and time formats change the kind: the percent cell
    // stays a number and gives "0,5", not a percentage. A date cell shows its time only when it
    // has a fraction, and serials below 1 show the time alone.
    const std::vector<Case> cases = {
        {0, xvkNumber, "1234,5"},
        {1, xvkDateTime, "2023-03-15"},
        {2, xvkNumber, "3,25"},
        {3, xvkNumber, "0,5"},
        {4, xvkDateTime, "2023-03-16"},
        {5, xvkDateTime, "1900-01-01 12:00:00"},
        {6, xvkDateTime, "18:00:00"},
        {7, xvkDateTime, "2023-03-15 06:00:00"},
        {8, xvkNumber, "1"},
        {9, xvkNumber, "1"},
        {10, xvkNumber, "2"},
        {11, xvkNumber, "-1"},
        {12, xvkText, QString::fromUtf8("caf\u00e9")},
        {13, xvkText, QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442")},
        {14, xvkBoolean, "true"},
        {15, xvkBoolean, "#DIV/0!"},
        {16, xvkOther, ""},
        {17, xvkOther, QString::fromUtf8("\u0416 result")},
        {18, xvkOther, "2,5"},
        {19, xvkOther, "true"},
        // An error result as its text.
        {20, xvkOther, "#DIV/0!"},
        // The last day before the missing 29 February 1900, and the first after it.
        {21, xvkDateTime, "1900-02-28"},
        {22, xvkDateTime, "1900-03-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const TbiffCell* cell = s.GetCell(c.row, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->ValueKind(), c.kind);
        EXPECT_EQ(cell->GetAsString(), c.text);
    }
    // The cell holds serial 1.5 but the date value is 2.5. Date values count from 1899-12-30,
    // which makes 1900-01-01 day 2, while the sheet calls it day 1. The two counts differ by one
    // before the nonexistent 29 February 1900 and agree after it.
    EXPECT_EQ(s.GetCell(5, 0)->GetAsDateTime(), 2.5);
    EXPECT_TRUE(s.GetCell(1, 0)->IsDateOnly());
    EXPECT_TRUE(s.GetCell(6, 0)->IsTimeOnly());
    EXPECT_EQ(s.GetCell(1, 0)->FormatIndex(), 14);
    // A custom format is not reported under its file id: 165 comes back as 50, its FORMAT record
    // being the first in the stream. The built-in 14 above keeps its number.
    EXPECT_EQ(s.GetCell(4, 0)->FormatIndex(), 50);
    EXPECT_TRUE(s.GetCell(17, 0)->IsFormula());
    // The variant carries the type of the result, so a formula that gave TRUE is a real boolean
    // here even though its kind is xvkOther.
    EXPECT_EQ(s.GetCell(19, 0)->GetAsVariant(), QVariant(true));
    // Text is not converted to a number; the getter throws. The message names the cell in sheet
    // notation, so row 12, column 0 becomes A13.
    try {
        s.GetCell(12, 0)->GetAsFloat();
        ADD_FAILURE();
    } catch (const ExlsFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot access cell 'A13' as type Float"));
    }
    EXPECT_EQ(s.RowCount(), 23);
    EXPECT_EQ(s.ColCount(), 1);
    // A position inside the sheet's limits that has no cell gives null, even beyond the used rows
    // and columns. Only positions outside the limits throw, as the loop below checks.
    EXPECT_EQ(s.GetCell(23, 0), nullptr);
    EXPECT_EQ(s.GetCell(0, 1), nullptr);
    // The first element spells out std::tuple because the element type is deduced from it; the
    // braced ones after it are converted to that type.
    for (auto [row, col, message] : {std::tuple{70000, 0, "Invalid Row (70000)"}, {0, 300, "Invalid Column (300)"}, {-1, 0, "Invalid Row (-1)"}}) {
        try {
            s.GetCell(row, col);
            ADD_FAILURE() << message;
        } catch (const ExlsFileError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
}

// Whole and hundredth RK values, including their extremes, must give the same text as the number
// they stand for, under both a general and a date format.
TEST(XlsReader, RkNumbersGiveTheTextOfTheirValue)
{
    // XF 0 General, 1 built-in date 14.
    auto whole = [](int32_t n) { return (uint32_t(n) << 2) | 2u; };
    struct Case {
        uint16_t xf;
        uint32_t rk;
        const char* text;
    };
    // The integer part has 30 bits with sign, so 536870911 and -536870912 are its limits. Setting
    // bit 0 as well divides by 100: -250 gives -2,5 and 4500025 gives 45000.25, which is six in
    // the morning. 0xC0040000 has both bits clear and is the high half of the double -2.5.
    const Case cases[] = {
        {0, whole(0), "0"},
        {0, whole(7), "7"},
        {0, whole(-7), "-7"},
        {0, whole(536870911), "536870911"},
        {0, whole(-536870912), "-536870912"},
        {0, whole(-250) | 1u, "-2,5"},
        {0, whole(1200) | 1u, "12"},
        {0, 0xC0040000u, "-2,5"},
        {1, whole(45000), "2023-03-15"},
        {1, whole(4500025) | 1u, "2023-03-15 06:00:00"},
    };
    const QByteArray bytes = OneSheet(
        [&](TBiffWriter& w) {
            // The index of a case is also its row, which is how the loop below finds its cell
            // again.
            for (size_t i = 0; i < std::size(cases); ++i)
                w.Rk(uint16_t(i), 0, cases[i].xf, cases[i].rk);
        },
        {0, 14});
    TxlsFile f;
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = QLatin1Char('-');
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    f.SetFormatSettings(fs);
    ASSERT_EQ(LoadError(bytes, &f), QString());
    const TxlsWorkSheet& s = *f.Workbook().WorkSheets(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const TbiffCell* cell = s.GetCell(int(i), 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetAsString().toStdString(), std::string(cases[i].text));
    }
}

// A record that covers several columns must end up as separate cells, as if each had its own
// record, and the row and column extents must take them all in.
TEST(XlsReader, MultipleCellRecordsSplitIntoTheirColumns)
{
    // MULRK over B-E of row 3, MULBLANK over F-G, a NUMBER back in column A.
    QByteArray mulrk = Le16(2) + Le16(1);
    // Each entry is an XF index followed by an RK integer: for i = 0, (1 << 2) | 2 is 6, which
    // reads as 1.
    for (uint32_t i = 0; i < 4; ++i)
        mulrk += Le16(0) + Le32(((i + 1) << 2) | 2);
    // The last column closes the record, after the entries; first column 1 and last column 4 match
    // the four entries.
    mulrk += Le16(4);
    const QByteArray bytes = OneSheet([&](TBiffWriter& w) {
        // The NUMBER for column A comes last on purpose: the row's first column has to move back
        // from 1 to 0, and the cell has to be found although it was added after those to its
        // right.
        w.Rec(0x00BD, mulrk).Rec(0x00BE, Le16(2) + Le16(5) + Le16(0) + Le16(0) + Le16(6)).Number(2, 0, 0, 9);
    });
    TxlsFile f;
    ASSERT_EQ(LoadError(bytes, &f), QString());
    const TxlsWorkSheet& s = *f.Workbook().WorkSheets(0);
    QStringList row;
    // Blank cells print as "_" and absent ones as "-", since both would otherwise give empty text.
    // 0x0201 is the id of a single BLANK record, which the cells split from a MULBLANK report as
    // well.
    for (int c = 0; c < s.ColCount(); ++c)
        row << (s.GetCell(2, c) ? s.GetCell(2, c)->GetAsString() + (s.GetCell(2, c)->Id() == 0x0201 ? "_" : "") : "-");
    EXPECT_EQ(row.join(' '), QStringLiteral("9 1 2 3 4 _ _"));
    EXPECT_EQ(s.Rows(2).FirstCol, 0);
    EXPECT_EQ(s.Rows(2).LastCol, 6);
    EXPECT_EQ(s.Cols(3).FirstRow, 2);
}

// Each column as "first-last: row:value ...", its cells as they are held, before any search.
QString ColumnDump(const TxlsWorkSheet& s)
{
    QStringList out;
    for (int c = 0; c < s.ColCount(); ++c) {
        // Cells are read by their index in the column and not through GetCell, because a search
        // may reorder a row and this dump is meant to show the order of arrival.
        const TxlsCol& col = s.Cols(c);
        QStringList cells;
        for (int i = 0; i < col.Count(); ++i)
            cells << QStringLiteral("%1:%2")
                         .arg(col.Cells(i)->Row())
                         .arg(col.Cells(i)->GetAsString());
        // A column without cells has -1 as both its first and last row and so prints as "-1--1: ".
        out << QStringLiteral("%1-%2: %3").arg(col.FirstRow).arg(col.LastRow).arg(cells.join(' '));
    }
    return out.join(QStringLiteral("; "));
}

// Columns keep arrival order even when the file's rows are not ascending, while GetCell must still
// find each cell by position. The test checks both views, and that using one does not change the
// other.
TEST(XlsReader, ColumnsHoldTheirCellsInTheOrderTheyCame)
{
    struct TAt {
        uint16_t Row, Col;
        double Value;
    };
    struct Case {
        const char* name;
        std::vector<TAt> cells;
        const char* columns;
        const char* found; // GetCell of each cell given, by rows and columns 0-2
    };
    // In the second case column 0 receives row 2 and then row 0. It holds them as 2:1 0:2, yet its
    // range is 0-2, so the range is a minimum and maximum and not the first and last cell held.
    // When a position is given twice both cells stay in the column but GetCell returns the earlier
    // one, also when the row is out of column order, as in the last case.
    const Case cases[] = {
        {"in row order",
         {{0, 1, 1}, {0, 0, 2}, {1, 1, 3}, {2, 0, 4}, {2, 1, 5}},
         "0-2: 0:2 2:4; 0-2: 0:1 1:3 2:5",
         "2 1 - | - 3 - | 4 5 -"},
        {"out of row order from the second cell",
         {{2, 0, 1}, {0, 0, 2}, {1, 1, 3}, {0, 1, 4}},
         "0-2: 2:1 0:2; 0-1: 1:3 0:4",
         "2 4 - | - 3 - | 1 - -"},
        {"a row goes back after rows in order",
         {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}, {2, 2, 5}},
         "0-1: 0:1 1:2; 0-1: 1:3 0:4; 2-2: 2:5",
         "1 4 - | 2 3 - | - - 5"},
        {"a cell given twice",
         {{0, 0, 1}, {0, 0, 2}, {1, 2, 3}},
         "0-0: 0:1 0:2; -1--1: ; 1-1: 1:3",
         "1 - - | - - 3 | - - -"},
        {"a cell given twice, a column between",
         {{0, 1, 1}, {0, 0, 2}, {0, 1, 3}},
         "0-0: 0:2; 0-0: 0:1 0:3",
         "2 1 - | - - - | - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = OneSheet([&](TBiffWriter& w) {
            for (const TAt& at : c.cells)
                w.Number(at.Row, at.Col, 0, at.Value);
        });
        TxlsFile f;
        ASSERT_EQ(LoadError(bytes, &f), QString());
        const TxlsWorkSheet& s = *f.Workbook().WorkSheets(0);
        // The dump comes before the first GetCell on this sheet, so the columns are built from
        // rows no search has touched.
        EXPECT_EQ(ColumnDump(s).toStdString(), std::string(c.columns));
        QStringList rows;
        for (int r = 0; r < 3; ++r) {
            QStringList row;
            for (int col = 0; col < 3; ++col)
                row << (s.GetCell(r, col) ? s.GetCell(r, col)->GetAsString() : QStringLiteral("-"));
            rows << row.join(' ');
        }
        EXPECT_EQ(rows.join(QStringLiteral(" | ")).toStdString(), std::string(c.found));
        // Searched rows are sorted in place; columns first asked for afterwards are the same.
        TxlsFile searched;
        // A second load is needed because the first file has already been asked for its columns;
        // here the searches must come first.
        ASSERT_EQ(LoadError(bytes, &searched), QString());
        const TxlsWorkSheet& t = *searched.Workbook().WorkSheets(0);
        // The results are dropped: the calls are made only for what searching does to the rows.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                t.GetCell(r, col);
        EXPECT_EQ(ColumnDump(t).toStdString(), std::string(c.columns));
    }
}

TEST(XlsReader, SharedStringsRunAcrossContinueRecords)
{
    // One string of 6 characters: "abc" in the SST, then a CONTINUE whose flags byte
    // switches to 16-bit for the rest; a second string starts in the CONTINUE itself.
    QByteArray sst = Le32(2) + Le32(2) + Le16(6) + char(0) + "abc";
    // The leading 1 is the flags byte that a CONTINUE repeats when the break falls inside the
    // characters. It switches the remaining three characters to two bytes each, while the length
    // of 6 still counts characters from both parts.
    QByteArray cont = QByteArray(1, char(1)) + Le16(0x0416) + Le16(0x00E9) + Le16('z');
    // A string that begins inside the CONTINUE has its usual header of length and flags, with no
    // additional byte before it.
    cont += Le16(2) + char(0) + "ok";
    TBiffWriter w;
    // The globals are written record by record here so that the string table can be followed by a
    // CONTINUE of the test's own making.
    w.Bof(0x0005).Xf(0).BoundSheet("S").Rec(0x00FC, sst).Rec(0x003C, cont).Eof();
    w.Bof(0x0010).LabelSst(0, 0, 0).LabelSst(1, 0, 1).Eof();
    TxlsFile f;
    ASSERT_EQ(LoadError(w.Stream, &f), QString());
    EXPECT_EQ(f.Workbook().WorkSheets(0)->GetCell(0, 0)->GetAsString(), QString::fromUtf8("abc\u0416\u00e9z"));
    EXPECT_EQ(f.Workbook().WorkSheets(0)->GetCell(1, 0)->GetAsString(), QStringLiteral("ok"));

    // Formatting runs and extended data are read past, also across a CONTINUE record.
    QByteArray rich = Le32(2) + Le32(2) + Le16(2) + char(0x0C) + Le16(1) + Le32(3) + "xy" + "RRR";
    TBiffWriter r;
    // Flags 0x0C announce one formatting run of 4 bytes and 3 bytes of extended data after the
    // characters. Three run bytes lie in the SST, and the CONTINUE brings the fourth, then "EEE",
    // then the second string. As the break is not inside characters, no flags byte is repeated;
    // taking the "R" for one would shift everything after it.
    r.Bof(0x0005).Xf(0).BoundSheet("S").Rec(0x00FC, rich).Rec(0x003C, QByteArray("R") + "EEE" + Le16(1) + char(0) + "z").Eof();
    r.Bof(0x0010).LabelSst(0, 0, 0).LabelSst(0, 1, 1).Eof();
    TxlsFile rf;
    ASSERT_EQ(LoadError(r.Stream, &rf), QString());
    EXPECT_EQ(rf.Workbook().WorkSheets(0)->GetCell(0, 0)->GetAsString(), QStringLiteral("xy"));
    EXPECT_EQ(rf.Workbook().WorkSheets(0)->GetCell(0, 1)->GetAsString(), QStringLiteral("z"));

    // A count the records do not hold is refused, without reserving room for it.
    TBiffWriter big;
    big.Bof(0x0005).Rec(0x00FC, Le32(0xFFFFFFF0) + Le32(0xFFFFFFF0) + Le16(1) + char(0) + "a").Eof();
    EXPECT_EQ(LoadError(big.Stream), QStringLiteral("Error reading record"));
    TBiffWriter twice;
    twice.Bof(0x0005).Eof();
    // Globals without any sheet still load.
    EXPECT_EQ(LoadError(twice.Stream), QString());
}

// With the 1904 flag set, day numbers start 1462 days later: serial 43538 is the same day as 45000
// in the 1900 system, 2023-03-15.
TEST(XlsReader, DateSystemOf1904IsApplied)
{
    TBiffWriter w;
    // The only XF uses date format 14, so index 0 in the cells below means a date.
    w.Bof(0x0005).Rec(0x0022, Le16(1)).Xf(14).BoundSheet("S").Eof();
    w.Bof(0x0010).Number(0, 0, 0, 0).Number(1, 0, 0, 43538).Eof();
    TxlsFile f;
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = QLatin1Char('-');
    f.SetFormatSettings(fs);
    ASSERT_EQ(LoadError(w.Stream, &f), QString());
    // Serial 0 is a time of day alone.
    EXPECT_EQ(f.Workbook().WorkSheets(0)->GetCell(1, 0)->GetAsString(), QStringLiteral("2023-03-15"));
}

// Chart sections are skipped as a whole, whether they sit inside a worksheet or stand as a sheet
// of their own, and the sheet names must still match the right sections afterwards.
TEST(XlsReader, SubstreamsOfChartsAndChartSheetsArePassedOver)
{
    TBiffWriter w;
    w.Globals({"Data", "Chart1", "More"});
    w.Bof(0x0010).Number(0, 0, 0, 1);
    // An embedded chart, itself holding a nested substream.
    w.Bof(0x0020).Rec(0x1001, Le16(0)).Bof(0x0020).Eof().Rec(0x0203, QByteArray(2, '\0')).Eof();
    // This cell belongs to Data again, which works only if the skipping counts nested BOF and EOF
    // records. Stopping at the inner EOF would read the chart's two-byte 0x0203 record as a
    // damaged NUMBER cell.
    w.Number(1, 0, 0, 2).Eof();
    w.Bof(0x0020).Rec(0x1002, QByteArray(16, '\0')).Eof();
    w.Bof(0x0010).Label(0, 0, "more").Eof();
    TxlsFile f;
    ASSERT_EQ(LoadError(w.Stream, &f), QString());
    // The chart sheet counts as a sheet but not as a worksheet, so worksheet 1 is the third
    // section, and it must carry the name More and not Chart1.
    ASSERT_EQ(f.Workbook().WorkSheetCount(), 2);
    EXPECT_EQ(f.Workbook().SheetCount(), 3);
    EXPECT_EQ(f.Workbook().WorkSheets(0)->GetCell(1, 0)->GetAsFloat(), 2);
    EXPECT_EQ(f.Workbook().WorkSheets(1)->Name(), QStringLiteral("More"));
    // The search ignores case and gives the worksheet index, not the index among all sheets; a
    // chart sheet's name is not found.
    EXPECT_EQ(FindWorkSheet(f.Workbook(), "mORe"), 1);
    EXPECT_EQ(FindWorkSheet(f.Workbook(), "Chart1"), -1);
}

TEST(XlsReader, SharedFormulasAreExpandedAndArrayFormulasKeepTheirResults)
{
    // B1:B3 share "=A1*2" (a relative reference, row offset 0, column offset -1); C1 is
    // part of an array formula.
    const QByteArray shared = Le16(0) + Le16(2) + char(1) + char(1) + Le16(0) + Le16(9) +
                              QByteArray::fromHex("4c") + Le16(0) + Le16(0xC0FF) + QByteArray::fromHex("1e020005");
    // The formula of each sharing cell is only a pointer, token 0x01, to the cell at row 0, column
    // 1, where the shared formula is anchored.
    const QByteArray exp = QByteArray::fromHex("01") + Le16(0) + Le16(1);
    const QByteArray bytes = OneSheet([&](TBiffWriter& w) {
        w.Number(0, 0, 0, 10).Number(1, 0, 0, 20).Number(2, 0, 0, 30);
        // The shared definition follows the first formula that uses it; the cells in rows 1 and 2
        // refer back to it.
        w.Formula(0, 1, LeDouble(20), exp).Rec(0x04BC, shared);
        w.Formula(1, 1, LeDouble(40), exp).Formula(2, 1, LeDouble(60), exp);
        w.Formula(0, 2, TBiffWriter::TextResult(), QByteArray::fromHex("01") + Le16(0) + Le16(2));
        // The ARRAY record stands between the formula and its STRING, so the text must still reach
        // the formula across it.
        w.Rec(0x0221, QByteArray(14, '\0')).String("arr");
    });
    TxlsFile f;
    ASSERT_EQ(LoadError(bytes, &f), QString());
    const TxlsWorkSheet& s = *f.Workbook().WorkSheets(0);
    for (int r = 0; r < 3; ++r) {
        const auto* cell = static_cast<const TbiffFormula*>(s.GetCell(r, 1));
        // Expansion keeps the length: 5 bytes for the reference, 3 for the integer 2 and 1 for the
        // multiplication.
        ASSERT_EQ(cell->TokenLength(), 9);
        // The relative reference token 0x4C has become the ordinary 0x44, with offsets resolved
        // against the cell: row r plus 0, and column 1 minus 1, which is 0. The mask leaves out
        // the relative flags kept in the high bits of the column word.
        EXPECT_EQ(cell->Tokens()[0], 0x44) << r;
        EXPECT_EQ(GetWord(cell->Tokens(), 1), r);
        EXPECT_EQ(GetWord(cell->Tokens(), 3) & 0xFF, 0);
        EXPECT_EQ(cell->GetAsVariant().toDouble(), 20 * (r + 1));
    }
    EXPECT_EQ(s.GetCell(0, 2)->GetAsString(), QStringLiteral("arr"));

    // A token the expansion does not know.
    const QByteArray odd = Le16(0) + Le16(0) + char(1) + char(1) + Le16(0) + Le16(1) + QByteArray::fromHex("18");
    // The message counts rows and columns from 1, so the cell at row 0, column 1 is reported as
    // row 1, column 2.
    EXPECT_EQ(LoadError(OneSheet([&](TBiffWriter& w) { w.Formula(0, 1, LeDouble(0), exp).Rec(0x04BC, odd); })),
              QStringLiteral("Formula at Row 1, column 2 is not supported. Token Id: 0x18"));
}

// TxlsShortDate reads a format once and then writes many dates. The general formatter serves as
// the reference, so any format and serial must give identical text from both.
TEST(XlsReader, ShortDatesReadOnceWriteWhatTheGeneralFormattingWrites)
{
    TFormatSettings dotted;
    dotted.DateSeparator = QLatin1Char('.');
    dotted.TimeSeparator = QLatin1Char('.');
    dotted.ShortMonthNames[2] = QString::fromUtf8("\u043c\u0430\u0440");
    TFormatSettings bare;
    // Null separators test what becomes of a separator in the format when there is no character to
    // put in its place.
    bare.DateSeparator = QChar();
    bare.TimeSeparator = QChar();
    struct Case {
        const char* format;
        const TFormatSettings* settings;
    };
    const TFormatSettings plain;
    // The formats mix repeated and mixed-case letters, quoted text closed and unclosed, non-ASCII
    // letters and an empty format. Those with times or other specifiers must match the reference
    // too.
    const Case cases[] = {
        {"M/d/yyyy", &plain},
        {"yyyy-mm-dd", &dotted},
        {"dd.MM.yy", &plain},
        {"d-m-y", &bare},
        {"yyyyy/mmm/ddd", &dotted},
        {"dddd, d mmmm YYYY", &plain},
        {"dd:mm", &dotted},
        {"'day' d \"of\" m, yy", &plain},
        {"'unclosed d", &plain},
        {"\u0434 d \u043c M", &plain},
        // Formats that hold more than years, months and days.
        {"ddddd", &plain},
        {"d/m/yyyy h:nn", &plain},
        {"c", &plain},
        {"yyyy e", &plain},
        {"", &plain},
    };
    // The far values lie on both sides of the calendar's ends: -693593 is 1 January of year 1 and
    // 2958465 is 31 December 9999. Fractions such as 0.99999 and 45000.999995 are within a second
    // of midnight, where rounding could move the day.
    std::vector<double> serials = {-693594, -693593.5, -693593, -1, -0.75, 0, 0.4999, 0.99999, 1, 59, 60, 61,
                                   2958465, 2958466, 1e7, -1e7, 45000.999995, 45000.5};
    // A coarse sweep past both ends of the calendar. The step of 97 is no multiple of 7, so the
    // weekdays vary too.
    for (double d = -700000; d < 3000000; d += 97)
        serials.push_back(d);
    // More than two years day by day, so that every month change is crossed.
    for (double d = 0; d < 800; ++d)
        serials.push_back(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Copied because the cases share their settings and each sets a format of its own.
        TFormatSettings fs = *c.settings;
        fs.ShortDateFormat = QString::fromUtf8(c.format);
        const TxlsShortDate date(fs);
        for (double v : serials)
            ASSERT_EQ(date.Text(v, fs).toStdString(),
                      FormatDateTimeWithFraction(fs.ShortDateFormat, 0, false, v, fs).toStdString())
                << v;
    }
}

TEST(XlsReader, ColumnLettersBothWays)
{
    // Columns count from 1 here, unlike in GetCell: 27 is AA, and IV is 9 * 26 + 22 = 256.
    for (auto [n, letters] : {std::pair{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {256, "IV"}}) {
        EXPECT_EQ(ColumnToLetters(n), QLatin1String(letters));
        EXPECT_EQ(LettersToColumn(QLatin1String(letters)), n);
    }
    EXPECT_EQ(LettersToColumn(QString()), 0);
    // Letters are converted without a check against the sheet's width: ((1 * 26 + 2) * 26 + 3) *
    // 26 + 4 is 19010.
    EXPECT_EQ(LettersToColumn("ABCD"), 19010);
    EXPECT_EQ(ErrorCodeToText(0x2A), QStringLiteral("#N/A"));
    // A code that is not known gives "#NULL!" and not an empty text or an exception.
    EXPECT_EQ(ErrorCodeToText(0x99), QStringLiteral("#NULL!"));
    EXPECT_EQ(FloatToText(1e20, '.'), QStringLiteral("1E20"));
    // The sum is not exactly 0.2 in binary, and the text must show it instead of rounding it away.
    EXPECT_EQ(FloatToText(-0.1 + 0.3, ','), QStringLiteral("0,19999999999999998"));
    // Whole numbers up to the 15-digit limit, signs and zeros included.
    for (auto [value, text] : {std::pair{0.0, "0"}, {-0.0, "0"}, {7.0, "7"}, {-7.0, "-7"}, {10.0, "10"},
                               {-1234567.0, "-1234567"}, {999999999999999.0, "999999999999999"},
                               {-999999999999999.0, "-999999999999999"}, {1e15, "1E15"}})
        EXPECT_EQ(FloatToText(value, ','), QLatin1String(text)) << value;
    // Decimals: the shortest digits that read back as the value, a cell's last digits too.
    for (auto [value, text] : {std::pair{0.25, "0,25"},
                               {-2.5, "-2,5"},
                               {0.0001, "0,0001"},
                               {0.00012345, "0,00012345"},
                               {0.1 + 0.2, "0,30000000000000004"},
                               {0.1, "0,1"},
                               {123456789012.5, "123456789012,5"},
                               {99999999999999.5, "99999999999999,5"},
                               {0.12345678901234, "0,12345678901234"},
                               {1e-5, "1E-5"},
                               {-0.000015, "-1,5E-5"},
                               {1234567890123456789.0, "1,2345678901234568E18"},
                               {-1.7976931348623157e308, "-1,7976931348623157E308"}})
        EXPECT_EQ(FloatToText(value, ','), QLatin1String(text)) << value;
}

} // namespace
} // namespace harlock
