// What an Excel 97-2003 sheet carries besides its rows: link cells with their records,
// cells of fixed values and the background picture; read back from the compound file,
// then by xlrd and LibreOffice.
#include "ExportFixtures.h"
#include "PackageTestReader.h"
#include "XlsTestReader.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/util/SysErrors.h"
#include "tests/support/SofficeConvert.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::testsupport;
using namespace harlock::xlstest;
using namespace harlock::packagetest;

namespace {

// Runs the given calls on a record writer over memory and hands back the raw bytes, headers
// included. QBuffer appends straight into the array it was given, so a test can look at single
// records without an exporter or a file; an empty result means the writer put out nothing.
QByteArray Written(const std::function<void(TxlsRecordWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TxlsRecordWriter w(&buffer);
    write(w);
    return bytes;
}

// Takes a byte offset but a count of UTF-16 units, so the text covers 2 * chars bytes. Terminating
// zeros are kept in the result, which is why callers append QChar(0) to what they expect.
QString Utf16At(const QByteArray& b, qsizetype at, int chars)
{
    QString s;
    for (int i = 0; i < chars; ++i)
        s += QChar(char16_t(U16(b, at + 2 * i)));
    return s;
}

// The cell records of a sheet at one position.
int CellRecordsAt(const TSheet& sheet, int row, int col)
{
    // Works on the raw records, where row and column are the first two words, both counted from 0.
    // Two records for one position therefore give 2, which a lookup of a single cell could not
    // tell. Cell records of other kinds are not counted.
    int n = 0;
    for (const TRecord& r : sheet.Records)
        if ((r.Number == biffNumber || r.Number == biffLabelSST || r.Number == biffBoolErr ||
             r.Number == biffBlank || r.Number == biffFormula) &&
            U16(r.Data, 0) == row && U16(r.Data, 2) == col)
            ++n;
    return n;
}

// Seven pixels a character: a default column of 8 digits is 64 pixels wide.
class TFixedMeasurer : public THalvaneTextMeasurer {
public:
    double TextWidth(const QString& text, const QFont&) const override
    {
        // The font is ignored, so widths and the anchors built on them come out the same on a
        // machine with other fonts installed.
        return 7.0 * double(text.size());
    }
};

// Swaps the shared text measurer for the lifetime of a local variable. It has to be declared
// before the workbook is written, and no second copy may exist, since each destructor sets the old
// measurer again.
struct TMeasurerScope {
    // The initializer does the swap: the call installs the fixed measurer and returns the one it
    // replaced, which the destructor puts back even when an ASSERT leaves the test early.
    std::shared_ptr<const THalvaneTextMeasurer> Previous =
        SetHalvaneTextMeasurer(std::make_shared<TFixedMeasurer>());
    ~TMeasurerScope() { SetHalvaneTextMeasurer(Previous); }
};

// Gives each test its own temporary directory and the fixed format defaults. Run is the usual
// path: name the file, execute the exporter, parse what landed on disk.
class XlsExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before a test builds its exporter or cells, as the format strings are later
        // compared literally. The plain TEST cases have no fixture, so the one that compares
        // default formats makes this call itself.
        UseFixedFormatDefaults();
        ASSERT_TRUE(FDir.isValid());
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Writes the workbook and reads it back from disk, so the checks see the finished compound
    // file and not the exporter's state. A test that runs more than once passes its own names, as
    // the default name would overwrite the earlier file.
    TWorkbook Run(THalvane4XLS& c, const QString& name = QStringLiteral("out.xls"))
    {
        c.SetFileName(Path(name));
        c.Execute();
        return ReadWorkbook(Path(name));
    }
    // The directory and its files go away with the fixture. Path only joins names, so it also
    // serves for a file that is meant to be missing.
    QTemporaryDir FDir;
};

} // namespace

TEST(XlsExtraRecords, HyperlinkAndBackgroundLayout)
{
    // URL link: 60 + 2*|title| + 2*|target| bytes, display name and target with their zeros.
    const auto url = ParseRecords(Written([](auto& w) {
        // The arguments are row, column, file flag, title and target. Row 4 and column 2 come back
        // as the range 4, 4, 2, 2: first and last row, then first and last column.
        EXPECT_TRUE(w.WriteHyperlink(4, 2, false, QStringLiteral("Home"), QStringLiteral("x")));
    }));
    ASSERT_EQ(url.size(), 1u);
    const QByteArray& u = url[0].Data;
    EXPECT_EQ(url[0].Number, biffHLink);
    // 60 + 2 * 4 for "Home" + 2 * 1 for "x" = 70. The offsets below follow from it: the title
    // takes bytes 36 to 45 with its zero, and the target starts at 66.
    ASSERT_EQ(u.size(), 70);
    EXPECT_EQ((std::vector<int>{U16(u, 0), U16(u, 2), U16(u, 4), U16(u, 6)}),
              (std::vector<int>{4, 4, 2, 2}));
    EXPECT_EQ(u.mid(8, 16).toHex(), "d0c9ea79f9bace118c8200aa004ba90b");
    EXPECT_EQ(U32(u, 24), 2u);
    EXPECT_EQ(U32(u, 28), 0x17u);
    // The title's length counts characters with the zero, 4 + 1 = 5. The target's length at 62
    // counts bytes instead: 2 * (1 + 1) = 4. Mixing up the two units would still give a record of
    // the right size.
    EXPECT_EQ(U32(u, 32), 5u);
    EXPECT_EQ(Utf16At(u, 36, 5), QString(QStringLiteral("Home")) + QChar(0));
    EXPECT_EQ(u.mid(46, 16).toHex(), "e0c9ea79f9bace118c8200aa004ba90b");
    EXPECT_EQ(U32(u, 62), 4u);
    EXPECT_EQ(Utf16At(u, 66, 2), QString(QStringLiteral("x")) + QChar(0));

    // File link: 95 + 2*|title| + 2*n with an empty short path; the long path unterminated.
    const QString path = QStringLiteral("/tmp/a b.txt");
    const auto file = ParseRecords(Written(
        [&](auto& w) { EXPECT_TRUE(w.WriteHyperlink(0, 0, true, QStringLiteral("F"), path)); }));
    ASSERT_EQ(file.size(), 1u);
    const QByteArray& f = file[0].Data;
    const int n = int(path.size());
    // The path has 12 characters, so the size is 95 + 2 + 24 = 121. With the one-letter title and
    // its zero in bytes 36 to 39, the part that differs from a URL link starts at 40.
    ASSERT_EQ(f.size(), 95 + 2 + 2 * n);
    EXPECT_EQ(f.mid(40, 16).toHex(), "0303000000000000c000000000000046");
    EXPECT_EQ(U16(f, 56), 0);
    // An empty short path still has length 1, because its terminating zero is counted; that zero
    // is the byte at 62.
    EXPECT_EQ(U32(f, 58), 1u);
    EXPECT_EQ(f[62], '\0');
    EXPECT_EQ(U16(f, 63), 0xFFFF);
    EXPECT_EQ(U16(f, 65), 0xDEAD);
    EXPECT_EQ(f.mid(67, 20), QByteArray(20, '\0'));
    // This length takes in all that follows it: the 4 bytes of the next length, the 2-byte value 3
    // and the text. For 12 characters that is 6 + 24 = 30, and the next field holds the 24 alone.
    EXPECT_EQ(U32(f, 87), uint32_t(6 + 2 * n));
    EXPECT_EQ(U32(f, 91), uint32_t(2 * n));
    EXPECT_EQ(U16(f, 95), 3);
    EXPECT_EQ(Utf16At(f, 97, n), path);

    // A link past one record writes nothing.
    EXPECT_TRUE(Written([](auto& w) {
                    // 60 + 2 * 1 + 2 * 4100 = 8262 bytes, more than the 8224 a record body may
                    // hold. The size has to be known before the first byte goes out, as half a
                    // record would put later records out of step.
                    EXPECT_FALSE(w.WriteHyperlink(0, 0, false, QStringLiteral("t"),
                                                  QString(4100, QLatin1Char('u'))));
                }).isEmpty());

    // The tooltip repeats its number, then the range and the terminated tip; a long one is cut.
    const auto tips = ParseRecords(Written([](auto& w) {
        w.WriteHyperlinkTooltip(1, 3, QStringLiteral("Go"));
        w.WriteHyperlinkTooltip(1, 3, QString(5000, QLatin1Char('t')));
    }));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].Number, biffHLinkTooltip);
    // 10 bytes of number and range, then "Go" with its zero: 10 + 2 * 3 = 16.
    EXPECT_EQ(tips[0].Data.size(), 16);
    EXPECT_EQ(U16(tips[0].Data, 0), 0x0800);
    EXPECT_EQ(U16(tips[0].Data, 2), 1);
    EXPECT_EQ(U16(tips[0].Data, 6), 3);
    EXPECT_EQ(Utf16At(tips[0].Data, 10, 3), QString(QStringLiteral("Go")) + QChar(0));
    // Unlike a link that is too long, a long tip is shortened. 8224 - 10 leaves room for 4107
    // units, of which the last is the zero at 8222, so 4106 of the 5000 characters remain.
    EXPECT_EQ(tips[1].Data.size(), 8224);
    EXPECT_EQ(U16(tips[1].Data, 8222), 0);

    // The background: header and pixels in one record, or 8200 bytes and CONTINUEs of 8212.
    struct TCase {
        int Pixels;
        std::vector<int> Sizes;
    };
    // The first record holds a header of 20 bytes before the pixels, so 12 pixel bytes give 32 and
    // 8200 give 8220. One byte more opens a CONTINUE, which has no header of its own; the last
    // case fills one CONTINUE to its 8212 bytes and leaves 5 for another.
    const TCase cases[] = {
        {12, {32}},
        {8200, {8220}},
        {8201, {8220, 1}},
        {8200 + 8212 + 5, {8220, 8212, 5}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pixels);
        QByteArray pixels(c.Pixels, '\0');
        // A changing pattern makes a lost, doubled or swapped piece show up when the records are
        // joined again; zeros would hide it.
        for (int i = 0; i < c.Pixels; ++i)
            pixels[i] = char(i * 7);
        const auto records =
            ParseRecords(Written([&](auto& w) { w.WriteBackground(2, 3, pixels); }));
        std::vector<int> sizes;
        QByteArray joined;
        for (const TRecord& r : records) {
            sizes.push_back(int(r.Data.size()));
            // Only the first record starts with the 20-byte header; the CONTINUE bodies are pixels
            // from their first byte.
            joined += r.Number == biffBitmap ? r.Data.mid(20) : r.Data;
            // The first record is told from the others by its address, so the loop variable has to
            // stay a reference into records.
            EXPECT_EQ(r.Number, &r == &records[0] ? biffBitmap : biffContinue);
        }
        EXPECT_EQ(sizes, c.Sizes);
        EXPECT_EQ(joined, pixels);
        const QByteArray& h = records[0].Data;
        // The length at 4 covers the whole picture and not this record alone: the pixels plus the
        // 12 bytes from offset 8 on. For 16417 pixel bytes it is 16429, although the first record
        // carries 8200 of them. Width 2 and height 3 are the first two arguments of
        // WriteBackground.
        EXPECT_EQ((std::vector<int>{U16(h, 0), U16(h, 2), int(U32(h, 4)), int(U32(h, 8)),
                                    U16(h, 12), U16(h, 14), U16(h, 16), U16(h, 18)}),
                  (std::vector<int>{9, 1, c.Pixels + 12, 12, 2, 3, 1, 24}));
    }
}

TEST(XlsExtraItems, ValuesConvertToTheirTypeAndTemplatesLoad)
{
    UseFixedFormatDefaults();
    struct TCase {
        TxlsCell::TxlsCellType Type;
        QVariant Value;
        QVariant Expected;
    };
    // A text that is no number becomes 0 and one that is no boolean becomes false, while blanks
    // around a number and the case of TRUE do not matter. Date-times are days with the time as a
    // fraction: 1 January 1900 is day 2, so noon that day is 2.5.
    const TCase cases[] = {
        {TxlsExtrasEnums::ctNumeric, QStringLiteral("abc"), 0.0},
        {TxlsExtrasEnums::ctNumeric, QStringLiteral(" 2.5 "), 2.5},
        {TxlsExtrasEnums::ctNumeric, 7, 7.0},
        {TxlsExtrasEnums::ctBoolean, QStringLiteral("abc"), false},
        {TxlsExtrasEnums::ctBoolean, QStringLiteral("TRUE"), true},
        {TxlsExtrasEnums::ctBoolean, 1, true},
        {TxlsExtrasEnums::ctString, 12, QStringLiteral("12")},
        {TxlsExtrasEnums::ctDateTime, QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {TxlsExtrasEnums::ctDateTime, 45000.25, 45000.25},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value.toString().toStdString());
        TxlsCell cell;
        // A value that no case expects. Were SetValue to leave the field alone for "abc", 99 would
        // come back and not 0.
        cell.NumericValue = 99;
        // The type is set before the value, since SetValue converts to the type the cell has at
        // that moment.
        cell.CellType = c.Type;
        cell.SetValue(c.Value);
        EXPECT_EQ(cell.Value(), c.Expected);
    }
    // A text that is no date-time resets it to the current moment.
    TxlsCell stamp;
    stamp.CellType = TxlsExtrasEnums::ctDateTime;
    // The starting value 1 is far below the bound of 45000, a day in March 2023, so a stamp left
    // unchanged fails. An exact value cannot be expected, as it moves with the clock.
    stamp.DateTimeValue = 1;
    stamp.SetValue(QStringLiteral("no date"));
    EXPECT_GT(stamp.DateTimeValue, 45000);
    TxlsCell fresh;
    EXPECT_EQ(fresh.DateTimeFormat, "dd.mm.yyyy hh:nn:ss");
    EXPECT_EQ(fresh.NumericFormat, "###,###,#0.00");
    fresh.Col = 3;
    fresh.Row = 4;
    // The text ends in a blank, which belongs to the expected result.
    EXPECT_EQ(fresh.DisplayName(), "Col: 3 Row: 4 ");

    QTemporaryDir dir;
    TQIniFile ini(dir.filePath(QStringLiteral("t.ini")));
    ini.WriteInt(QStringLiteral("H"), QStringLiteral("Col"), 2);
    ini.WriteInt(QStringLiteral("H"), QStringLiteral("Row"), 3);
    ini.WriteInt(QStringLiteral("H"), QStringLiteral("Style"), 1);
    ini.WriteWideString(QStringLiteral("H"), QStringLiteral("Title"), QStringLiteral("Notes"));
    ini.WriteWideString(QStringLiteral("H"), QStringLiteral("Target"),
                        QStringLiteral("/srv/n.txt"));
    ini.WriteWideString(QStringLiteral("H"), QStringLiteral("ScreenTip"), QStringLiteral("Open"));
    ini.WriteBool(QStringLiteral("H"), QStringLiteral("FontBold"), true);
    TxlsHyperlink link;
    link.LoadFromIni(ini, QStringLiteral("H"));
    EXPECT_EQ((std::vector<int>{link.Col, link.Row, int(link.Style)}), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(link.Title, "Notes");
    EXPECT_EQ(link.Target, "/srv/n.txt");
    EXPECT_EQ(link.ScreenTip, "Open");
    // FontBold is a key of the link's own section, so a link reads its font from the same place as
    // its position and texts.
    EXPECT_EQ(link.Format.Font.Style, xfsBold);

    const QString s = QStringLiteral("C");
    ini.WriteInt(s, QStringLiteral("CellType"), int(TxlsExtrasEnums::ctNumeric));
    ini.WriteInt(s, QStringLiteral("Col"), 5);
    ini.WriteInt(s, QStringLiteral("Row"), 6);
    // The section carries its own decimal separator, so "3,25" reads as 3.25 whatever the locale
    // of the machine that loads it.
    ini.WriteWideString(s, QStringLiteral("Separator"), QStringLiteral(","));
    ini.WriteWideString(s, QStringLiteral("NumericValue"), QStringLiteral("3,25"));
    ini.WriteInt(s, QStringLiteral("Year"), 2024);
    ini.WriteInt(s, QStringLiteral("Month"), 2);
    ini.WriteInt(s, QStringLiteral("Day"), 29);
    ini.WriteInt(s, QStringLiteral("Hour"), 6);
    ini.WriteInt(s, QStringLiteral("Min"), 0);
    ini.WriteInt(s, QStringLiteral("Sec"), 0);
    ini.WriteInt(s, QStringLiteral("MSec"), 0);
    TxlsCell loaded;
    loaded.LoadFromIni(ini, s);
    EXPECT_EQ(loaded.CellType, TxlsExtrasEnums::ctNumeric);
    EXPECT_EQ((std::vector<int>{loaded.Col, loaded.Row}), (std::vector<int>{5, 6}));
    EXPECT_DOUBLE_EQ(loaded.NumericValue, 3.25);
    // The date parts are read although the cell is numeric. 29 February 2024 is day 45351 and 6
    // o'clock a quarter of a day, hence 45351.25.
    EXPECT_DOUBLE_EQ(loaded.DateTimeValue, 45351.25);
    // Date parts that form no date raise an error even for a numeric cell. Nothing falls back to
    // the current moment here, unlike SetValue with a text that is no date.
    ini.WriteInt(s, QStringLiteral("Month"), 13);
    EXPECT_THROW(loaded.LoadFromIni(ini, s), EConvertError);
}

// Columns and rows are given from 1 and read back from 0: a link at Col 4, Row 1 is Cell(0, 3).
// Row 1 is the header row, so the first data row is Row 2.
TEST_F(XlsExtras, LinksAndFixedCellsTakeTheirPositions)
{
    auto ds = MakeNumbered(3);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    struct TLink {
        int Col, Row;
        const char* Title;
        const char* Target;
        const char* Tip;
        bool File;
    };
    // Links fail in two ways. One with a bad column, no title or no target leaves no trace, while
    // one whose record would be too long still gets its title as an ordinary cell.
    const TLink links[] = {
        {4, 1, "Home", "https://example.org/", "Start here", false},
        {257, 1, "Far", "https://example.org/", "", false}, // past the last column
        {4, 3, "", "https://example.org/", "", false},      // no title
        {4, 4, "Docs", "C:\\docs\\a.txt", "", true},        // a file, written with "/"
        {5, 9, "Long", "", "", false},                      // no target
        {6, 2, "Too long", nullptr, "", false},             // past one record: title only
    };
    for (const TLink& l : links) {
        TxlsHyperlink& h = c.Hyperlinks().Add();
        h.Col = l.Col;
        h.Row = l.Row;
        h.Title = QString::fromLatin1(l.Title);
        // A null target stands for 5000 characters: 60 + 2 * 8 + 2 * 5000 = 10076 bytes, past the
        // 8224 of one record.
        h.Target = l.Target ? QString::fromLatin1(l.Target) : QString(5000, QLatin1Char('z'));
        h.ScreenTip = QString::fromLatin1(l.Tip);
        h.Style = l.File ? TxlsExtrasEnums::hlsLocalFile : TxlsExtrasEnums::hlsURL;
    }
    // Sets the type before the value, as SetValue depends on it. The returned pointer leads into
    // the collection and is used at once, before another cell is added.
    auto addCell = [&](TxlsCell::TxlsCellType type, int col, int row, const QVariant& value) {
        TxlsCell& cell = c.Cells().Add();
        cell.CellType = type;
        cell.Col = col;
        cell.Row = row;
        cell.SetValue(value);
        return &cell;
    };
    addCell(TxlsExtrasEnums::ctNumeric, 1, 2,
            QStringLiteral("abc")); // over the first data row's ID
    addCell(TxlsExtrasEnums::ctString, 2, 3, QStringLiteral("fixed"));  // over row 2's NAME
    addCell(TxlsExtrasEnums::ctString, 2, 3, QStringLiteral("second")); // the same place: left out
    addCell(TxlsExtrasEnums::ctBoolean, 8, 10, true);                   // outside the used range
    // A text cell without text becomes a BLANK record, so the position still exists and can carry
    // a format.
    addCell(TxlsExtrasEnums::ctString, 9, 10, QString());
    addCell(TxlsExtrasEnums::ctDateTime, 10, 10, 45000.5)->DateTimeFormat =
        QStringLiteral("dd.mm.yyyy");
    addCell(TxlsExtrasEnums::ctNumeric, 0, 10, 1); // no column: invalid
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const TSheet& sheet = wb.Sheets[0];

    // Link titles: the cells of the valid links only.
    ASSERT_NE(sheet.Cell(0, 3), nullptr);
    // Row 1, Col 4 of the link is row 0, column 3 here; the two links checked as absent below are
    // the one without a title and the one without a target.
    EXPECT_EQ(sheet.Cell(0, 3)->Text, "Home");
    EXPECT_EQ(sheet.Cell(3, 3)->Text, "Docs");
    EXPECT_EQ(sheet.Cell(1, 5)->Text, "Too long");
    EXPECT_EQ(sheet.Cell(2, 3), nullptr);
    EXPECT_EQ(sheet.Cell(8, 4), nullptr);
    const auto hlinks = sheet.Of(biffHLink);
    // Three titles were written but there are two records: "Too long" has its cell and no HLINK.
    ASSERT_EQ(hlinks.size(), 2u);
    // 60 + 2 * 4 for "Home" + 2 * 20 for the URL = 108 bytes.
    EXPECT_EQ(hlinks[0].Data.size(), 60 + 8 + 2 * 20);
    EXPECT_EQ(U16(hlinks[1].Data, 0), 3);
    // The long path of a file link has no terminating zero, so its 13 characters are exactly the
    // last 26 bytes of the record. The backslashes given above have become slashes.
    EXPECT_TRUE(Utf16At(hlinks[1].Data, hlinks[1].Data.size() - 26, 13) == "C:/docs/a.txt");
    const auto tips = sheet.Of(biffHLinkTooltip);
    // An empty tip writes no record, so the one link with a tip is the only source of these.
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(Utf16At(tips[0].Data, 10, 10), "Start here");
    // The link records follow SELECTION; the title cells come before WINDOW2.
    qsizetype window2 = 0, selection = 0;
    // Keeps stream positions, because the order of records can't be seen from the parsed cells.
    for (const TRecord& r : sheet.Records) {
        if (r.Number == biffWindow2)
            window2 = r.Pos;
        if (r.Number == biffSelection)
            selection = r.Pos;
    }
    EXPECT_GT(hlinks[0].Pos, selection);
    // These are the rows of the two titles that also have a link record, both in column 3. Titles
    // go in with the cell records, ahead of WINDOW2, while their link records come after
    // SELECTION.
    for (int row : {0, 3})
        for (const TRecord& r : sheet.Records)
            if (r.Number == biffLabelSST && U16(r.Data, 0) == row && U16(r.Data, 2) == 3) {
                EXPECT_LT(r.Pos, window2);
            }

    // Fixed cells replace the data cells at their places; one record a position.
    EXPECT_EQ(sheet.Cell(1, 0)->Kind, ckNumber);
    // The fixed cell's "abc" was converted to 0 and took the place of the first row's ID. The ID
    // of the second row, at (2, 0), is untouched.
    EXPECT_EQ(sheet.Cell(1, 0)->Number, 0);
    EXPECT_EQ(sheet.Cell(2, 1)->Text, "fixed");
    EXPECT_EQ(sheet.Cell(2, 0)->Number, 2);
    // A data cell under a fixed cell, a position with two fixed cells and a link title. Each must
    // give one cell record, since a second one would leave it to the reader which value to show.
    const std::pair<int, int> places[] = {{1, 0}, {2, 1}, {0, 3}};
    for (const auto& [row, col] : places)
        EXPECT_EQ(CellRecordsAt(sheet, row, col), 1) << row << "," << col;
    EXPECT_EQ(sheet.Cell(9, 7)->Kind, ckBool);
    EXPECT_TRUE(sheet.Cell(9, 7)->Bool);
    EXPECT_EQ(sheet.Cell(9, 8)->Kind, ckBlank);
    EXPECT_EQ(sheet.Cell(9, 9)->Number, 45000.5);
    EXPECT_EQ(wb.FormatOfXF(sheet.Cell(9, 9)->XF), "dd.mm.yyyy");
    EXPECT_EQ(wb.FormatOfXF(sheet.Cell(1, 0)->XF), "###,###,#0.00");
    EXPECT_EQ(sheet.Cell(9, 0), nullptr);
    // Links widen the used range, fixed cells do not.
    const int* d = sheet.Dimensions;
    // First row, row past the last, first column, column past the last. The title "Too long" in
    // column 5 widens the end to 6. The fixed cells in row 9, columns 7 to 9, lie outside and
    // change nothing.
    EXPECT_EQ((std::vector<int>{d[0], d[1], d[2], d[3]}), (std::vector<int>{0, 4, 0, 6}));
}

TEST_F(XlsExtras, BackgroundFromAPictureFileOrHeldPixels)
{
    // Three pixels of 3 bytes make rows of 9 bytes, a width that needs padding. The top left pixel
    // has its own colour so that the order of rows and of colour bytes can be told.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(0, 0, QColor(200, 100, 50)); // top left
    ASSERT_TRUE(image.save(Path(QStringLiteral("bg.bmp")), "BMP"));
    ASSERT_TRUE(image.save(Path(QStringLiteral("bg.png")), "PNG"));
    QFile good(Path(QStringLiteral("bg.bmp")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bmp = good.readAll();
    // A header that claims more pixels than the file holds, and a cut header.
    for (const auto& [name, size] :
         {std::pair{"cut.bmp", bmp.size() - 10}, std::pair{"head.bmp", qsizetype(30)}}) {
        // Both files start like a good BMP. One lacks its last 10 pixel bytes; the other ends at
        // byte 30, inside its 54 bytes of file and info header. Leaving the loop body closes the
        // file and so writes it out.
        QFile cut(Path(QString::fromLatin1(name)));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bmp.left(size));
    }
    QFile text(Path(QStringLiteral("text.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture at all");
    // QFile buffers what is written and this object lives on through the exports below, so without
    // the close they could find an empty file.
    text.close();

    struct TCase {
        QString File;
        bool Written;
    };
    const TCase cases[] = {
        {Path(QStringLiteral("bg.bmp")), true},
        {Path(QStringLiteral("bg.png")), false}, // not a background kind
        {Path(QStringLiteral("cut.bmp")), false},
        {Path(QStringLiteral("head.bmp")), false},
        {Path(QStringLiteral("text.jpg")), false},
        {Path(QStringLiteral("missing.bmp")), false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.File.toStdString());
        auto ds = MakeNumbered(2);
        // A new exporter and a file name of its own for each case, such as bg.bmp.xls, keep one
        // case's picture out of the next.
        THalvane4XLS c;
        c.SetDataSet(ds.get());
        c.Background().FileName = k.File;
        const TWorkbook wb = Run(c, QFileInfo(k.File).fileName() + QStringLiteral(".xls"));
        ASSERT_EQ(wb.Sheets.size(), 1u);
        // A picture that can't be used costs the sheet its BITMAP record and nothing else: the
        // export does not fail.
        const auto bitmaps = wb.Sheets[0].Of(biffBitmap);
        // The rest of the sheet is there either way.
        EXPECT_EQ(wb.Sheets[0].Cell(2, 1)->Text, "row2");
        ASSERT_EQ(bitmaps.size(), k.Written ? 1u : 0u);
        if (!k.Written)
            continue;
        const QByteArray& b = bitmaps[0].Data;
        EXPECT_EQ(U16(b, 12), 3);
        EXPECT_EQ(U16(b, 14), 2);
        // Two rows of 9 bytes padded to 12, bottom row first, blue-green-red.
        ASSERT_EQ(b.size(), 20 + 24);
        // The fill colour 10, 20, 30 is 0a, 14, 1e in hex and comes out reversed. Byte 32 is the
        // second stored row, 20 + 12, and so the top row of the picture with its 200, 100, 50
        // pixel.
        EXPECT_EQ(b.mid(20, 3).toHex(), "1e140a");
        EXPECT_EQ(b.mid(32, 3).toHex(), "3264c8");
        // Before the column records.
        EXPECT_LT(bitmaps[0].Pos, wb.Sheets[0].Of(biffColInfo)[0].Pos);
    }

    // Held pixels go out as they are, on each sheet that has them.
    auto ds = MakeNumbered(1);
    THalvane4XLS c;
    TxlsSheet& first = c.Sheets().Add();
    first.DataSet = ds.get();
    // Two pixels of 3 bytes are 6, padded to a row of 8, so the held bytes must already have the
    // row layout the record uses. The second sheet shares the data set but has no background.
    first.Background.Data = QByteArray(8, '\x11');
    first.Background.Width = 2;
    first.Background.Height = 1;
    TxlsSheet& second = c.Sheets().Add();
    second.DataSet = ds.get();
    const TWorkbook wb = Run(c, QStringLiteral("held.xls"));
    ASSERT_EQ(wb.Sheets.size(), 2u);
    ASSERT_EQ(wb.Sheets[0].Of(biffBitmap).size(), 1u);
    EXPECT_EQ(wb.Sheets[0].Of(biffBitmap)[0].Data.mid(20), QByteArray(8, '\x11'));
    EXPECT_TRUE(wb.Sheets[1].Of(biffBitmap).empty());
}

namespace {

// The 8-byte head that each record inside a drawing starts with, unpacked. Length does not count
// the head itself.
struct TMso {
    int Version = 0, Instance = 0, Type = 0;
    uint32_t Length = 0;
};

// The first word holds two fields: the low 4 bits are the version and the other 12 the instance.
// 0x0CA2 gives version 2 and instance 0xCA.
TMso MsoHeader(const QByteArray& b, qsizetype at)
{
    const int first = U16(b, at);
    return {first & 0x0F, first >> 4, U16(b, at + 2), U32(b, at + 4)};
}

// The properties of an OPT record at at: id -> value.
std::map<int, uint32_t> MsoProperties(const QByteArray& b, qsizetype at)
{
    // The instance of the head is the number of entries. They start 8 bytes in and take 6 bytes
    // each, a word for the id and 4 bytes for the value. Ids keep their high flag bits, so an
    // image's picture is looked up as 0x4104; texts stored after the entries are not read.
    std::map<int, uint32_t> out;
    const TMso h = MsoHeader(b, at);
    for (int i = 0; i < h.Instance; ++i)
        out[U16(b, at + 8 + 6 * i)] = U32(b, at + 10 + 6 * i);
    return out;
}

} // namespace

TEST_F(XlsExtras, NotesWithTheirDrawingTextAndRecords)
{
    auto ds = MakeNumbered(2);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    // Set before the notes are added, as a note made by AddNote starts out with this format.
    c.Options().NoteFormat.Font.Name = QStringLiteral("Verdana");
    TxlsNote& plain = c.AddNote();
    plain.Col = 2;
    plain.Row = 1;
    // Leading blanks and the empty last line are dropped when the note is written: its TXO counts
    // 5 characters, for "first".
    plain.Lines = {QStringLiteral("  first"), QStringLiteral("")};
    EXPECT_EQ(plain.Format.Font.Name, "Verdana");
    c.Notes().Add().Col = 3; // no text: left out
    TxlsNote& two = c.AddNote();
    two.Col = 1;
    two.Row = 10;
    two.Lines = {QStringLiteral("12345678"), QStringLiteral("abcdefgh")};
    two.Format.Transparency = 50;
    two.Format.Alignment = {halCenter, valBottom};
    two.Format.Orientation = xlrClockWise;
    TxlsNote& clear = c.AddNote();
    clear.Col = 5;
    clear.Row = 3;
    clear.Lines = {QStringLiteral("clear")};
    clear.Format.Transparency = 100;
    clear.Format.FillType = nftGradient;
    clear.Format.Gradient = ngrFromCenter;
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const TSheet& sheet = wb.Sheets[0];

    // The drawing: the head with the first note, then its text box; per note OBJ, TXO, text, runs.
    std::vector<int> kinds;
    // Keeps the kinds that notes are made of, in stream order. The two CONTINUE records of a note
    // are its text and its font runs, and the NOTE records follow after the last note's block, not
    // within each one.
    for (const TRecord& r : sheet.Records)
        if (r.Number == biffMSODrawing || r.Number == biffObj || r.Number == biffTxo ||
            r.Number == biffContinue || r.Number == biffNote)
            kinds.push_back(r.Number);
    const std::vector<int> note = {biffMSODrawing, biffObj,      biffMSODrawing,
                                   biffTxo,        biffContinue, biffContinue};
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), note.begin(), note.end());
    expected.insert(expected.end(), {biffNote, biffNote, biffNote});
    EXPECT_EQ(kinds, expected);

    const auto drawings = sheet.Of(biffMSODrawing);
    // Two a note: shapes have the even indexes and their text boxes the odd ones.
    ASSERT_EQ(drawings.size(), 6u);
    const QByteArray& head = drawings[0].Data;
    // 80 bytes of drawing heads and the topmost shape, then 120 bytes of the first note: its
    // container up to, but without, the text box that has a record of its own.
    ASSERT_EQ(head.size(), 200);
    // Shape containers of 9, 10 (opacity) and 19 (gradient) properties, each with a text box.
    const int parts = (120 + 8) + (126 + 8) + (180 + 8);
    TMso dgc = MsoHeader(head, 0);
    EXPECT_EQ((std::vector<int>{dgc.Version, dgc.Type}), (std::vector<int>{15, 0xF002}));
    // The lengths in the head span the records of all three notes, not just this one: 72 + 128 +
    // 134 + 188 = 522. A property adds 6 bytes, which is why 10 properties make 126 from 120, and
    // 19 make 180. The writer must know the size of later notes before it writes the first.
    EXPECT_EQ(dgc.Length, uint32_t(72 + parts));
    const TMso dg = MsoHeader(head, 8);
    EXPECT_EQ(dg.Type, 0xF008);
    EXPECT_EQ(dg.Instance, 1);
    // Three shapes and the patriarch; the last id is the third's.
    EXPECT_EQ(U32(head, 16), 4u);
    EXPECT_EQ(U32(head, 20), 1027u);
    EXPECT_EQ(MsoHeader(head, 24).Type, 0xF003);
    EXPECT_EQ(MsoHeader(head, 24).Length, uint32_t(48 + parts));
    // Steps over the head of the group, that of the topmost shape's container and a record of 24
    // bytes, then the next head, to reach the id 1024. The notes count on from it.
    EXPECT_EQ(U32(head, 24 + 8 + 8 + 24 + 8), 1024u);
    // The first note's shape container: 120 bytes with its text box counted in.
    const TMso shape = MsoHeader(head, 80);
    EXPECT_EQ(shape.Type, 0xF004);
    // 16 for the shape, 62 for the properties, 26 for the anchor, 8 more at the end of this record
    // and 8 for the text box in the next one. Leaving out those last 8 would end the container too
    // early for a reader.
    EXPECT_EQ(shape.Length, 120u);
    const TMso sp = MsoHeader(head, 88);
    EXPECT_EQ((std::vector<int>{sp.Type, sp.Version, sp.Instance}),
              (std::vector<int>{0xF00A, 2, 0xCA}));
    EXPECT_EQ(U32(head, 96), 1025u);
    EXPECT_EQ(U32(head, 100), 0x0A00u);
    const TMso opt = MsoHeader(head, 104);
    EXPECT_EQ(opt.Instance, 9);
    // Nine properties of 6 bytes; with its head the table takes 62 bytes, so the anchor starts at
    // 104 + 62.
    EXPECT_EQ(opt.Length, 54u);
    const auto props = MsoProperties(head, 104);
    EXPECT_EQ(props.at(0x0080), 1u);
    // The opacity property is left out for a note without transparency, while the two transparent
    // notes below have it, even where its value is 0.
    EXPECT_EQ(props.count(0x0182), 0u);
    EXPECT_EQ(props.at(0x0181), 14811135u);
    // The anchor of a note at row 1: rows 0 to 5, columns 2 to 4.
    const qsizetype anchor = 104 + 62;
    EXPECT_EQ(MsoHeader(head, anchor).Type, 0xF010);
    std::vector<int> place;
    for (int i = 0; i < 9; ++i)
        place.push_back(U16(head, anchor + 8 + 2 * i));
    EXPECT_EQ(place, (std::vector<int>{3, 2, 0, 0, 0, 4, 0, 5, 0}));
    // The text box is a bare head of 8 bytes in its own record, because OBJ has to stand between
    // the shape and the text.
    EXPECT_EQ(drawings[1].Data.size(), 8);
    EXPECT_EQ(MsoHeader(drawings[1].Data, 0).Type, 0xF00D);

    // The second note: its own id, 50 % opacity, anchored from row 8 to 13.
    const QByteArray& second = drawings[2].Data;
    // From the second note on, a record starts with the shape container itself. Its offsets are 80
    // less than in the first one: the id is at 16, not 96, and the properties are at 24, not 104.
    EXPECT_EQ(U32(second, 16), 1026u);
    const auto props2 = MsoProperties(second, 24);
    EXPECT_EQ(props2.at(0x0080), 2u);
    EXPECT_EQ(props2.at(0x0182), 32737u);
    // The length of the property table differs from note to note, so the anchor is found from it.
    // Row 10 is index 9; the box starts one row above, at 8, and ends at 13. For Row 1 there is no
    // row above, so that box ran from 0 to 5.
    const qsizetype anchor2 = 24 + MsoHeader(second, 24).Length + 8;
    EXPECT_EQ(U16(second, anchor2 + 8 + 6), 8);
    EXPECT_EQ(U16(second, anchor2 + 8 + 14), 13);
    // The third: clear at 100, the gradient from the centre.
    const auto props3 = MsoProperties(drawings[4].Data, 24);
    EXPECT_EQ(props3.at(0x0182), 0u);
    EXPECT_EQ(props3.at(0x0180), 6u);
    EXPECT_EQ(props3.at(0x018D), 0x8000u);

    const auto objs = sheet.Of(biffObj);
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[0].Data.size(), 30);
    // Object ids count from 1 within the sheet, and the NOTE records refer to them.
    EXPECT_EQ((std::vector<int>{U16(objs[0].Data, 4), U16(objs[0].Data, 6), U16(objs[2].Data, 6)}),
              (std::vector<int>{0x19, 1, 3}));
    const auto txos = sheet.Of(biffTxo);
    ASSERT_EQ(txos.size(), 3u);
    EXPECT_EQ(U16(txos[0].Data, 10), 5); // "first"
    // Centred and bottom are two bit fields of one word; the clockwise turn is a field of its own,
    // in the next word.
    EXPECT_EQ(U16(txos[1].Data, 0), 0x0004 | 0x0030);
    EXPECT_EQ(U16(txos[1].Data, 2), 3);
    // Two lines of 8 characters and the LF between them.
    EXPECT_EQ(U16(txos[1].Data, 10), 17);
    // The two-line text: LF between the lines, one flag byte and 17 characters.
    const auto continues = sheet.Of(biffContinue);
    ASSERT_EQ(continues.size(), 6u);
    // 1 + 2 * 17 = 35: the flag byte 1 says that two bytes a character follow.
    EXPECT_EQ(continues[2].Data.size(), 35);
    EXPECT_EQ(continues[2].Data[0], '\x01');
    EXPECT_EQ(Utf16At(continues[2].Data, 1, 17), "12345678\nabcdefgh");
    const QByteArray& runs = continues[3].Data;
    ASSERT_EQ(runs.size(), 16);
    // Two runs of 8 bytes: the note font from character 0, and a closing run at 17, the end of the
    // text, with font 0.
    EXPECT_EQ((std::vector<int>{U16(runs, 0), U16(runs, 8), U16(runs, 10)}),
              (std::vector<int>{0, 17, 0}));
    // The note font is registered as a font of the workbook.
    const int font = U16(runs, 2);
    // BIFF skips font index 4, so a font added after the four default ones has index 5 or more.
    EXPECT_GE(font, 5);
    bool found = false;
    // The length is tested first, as && then keeps the reads below from running past the end of a
    // font with a shorter name. Byte 14 is the name's length in characters, and the name starts at
    // 16.
    for (const TRecord& f : wb.Fonts)
        found = found || (f.Data.size() >= 16 + 2 * 7 && quint8(f.Data[14]) == 7 &&
                          Utf16At(f.Data, 16, 7) == "Verdana");
    EXPECT_TRUE(found);

    const auto noteRecords = sheet.Of(biffNote);
    ASSERT_EQ(noteRecords.size(), 3u);
    // Row 10, Col 1 as 9 and 0, and the id 2 of the note's OBJ record, which ties the cell to its
    // box.
    EXPECT_EQ((std::vector<int>{U16(noteRecords[1].Data, 0), U16(noteRecords[1].Data, 2),
                                U16(noteRecords[1].Data, 6)}),
              (std::vector<int>{9, 0, 2}));

    // The drawing group: one cluster, the three shapes and the patriarch, one drawing.
    const auto groups = wb.GlobalsOf(biffMSODrawingGroup);
    ASSERT_EQ(groups.size(), 1u);
    const QByteArray& g = groups[0].Data;
    ASSERT_EQ(g.size(), 8 + 32 + 26 + 24);
    EXPECT_EQ(MsoHeader(g, 8).Type, 0xF006);
    std::vector<uint32_t> dgg;
    for (int i = 0; i < 6; ++i)
        dgg.push_back(U32(g, 16 + 4 * i));
    // The first value is one past the last shape id in use, 1027 + 1. The 4 counts the three notes
    // together with the topmost shape, once for the workbook and once for its only drawing.
    EXPECT_EQ(dgg, (std::vector<uint32_t>{1028, 2, 4, 1, 1, 4}));
}

TEST_F(XlsExtras, ManyAndLongNotes)
{
    auto ds = MakeNumbered(1);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    for (int i = 0; i < 91; ++i) {
        TxlsNote& n = c.AddNote();
        n.Col = 1 + i % 200;
        n.Row = 1 + i;
        n.Lines = {QStringLiteral("n%1").arg(i)};
    }
    QString big;
    for (int i = 0; i < 10000; ++i)
        big += QChar(u'a' + i % 26);
    // Replaces the short text of the sixth note, so the long one stands between ordinary notes and
    // the reading below has to find it.
    c.Notes().Items(5).Lines = {big};
    const TWorkbook wb = Run(c);
    const TSheet& sheet = wb.Sheets[0];
    const auto drawings = sheet.Of(biffMSODrawing);
    ASSERT_EQ(drawings.size(), 182u);
    // Only the 91st note has the extra property.
    for (size_t k = 0; k < 91; ++k) {
        const QByteArray& d = drawings[2 * k].Data;
        // The first record also holds the drawing's heads, so its properties start 80 bytes later
        // than those of the other notes.
        const qsizetype at = k == 0 ? 104 : 24;
        EXPECT_EQ(MsoProperties(d, at).count(0x0085), k == 90 ? 1u : 0u) << k;
        // Ids run on without a gap from 1025 to 1115, in the order of the notes.
        EXPECT_EQ(U32(d, k == 0 ? 96 : 16), uint32_t(1025 + k));
    }
    // The long text runs on over three CONTINUE records before its runs.
    QString joined;
    int pieces = 0;
    bool inText = false;
    for (const TRecord& r : sheet.Records) {
        if (r.Number == biffTxo) {
            // The character count in the TXO picks out the long note. The state then holds over
            // the CONTINUE records that follow it.
            inText = U16(r.Data, 10) == 10000;
            continue;
        }
        // A record of 16 bytes is the two font runs. It can't be a piece of text, as those have
        // one flag byte and two bytes a character, hence an odd size.
        if (inText && r.Number == biffContinue && r.Data.size() != 16) {
            // The flag byte is repeated at the start of each piece; without it a reader would take
            // the first character for the flag.
            EXPECT_EQ(r.Data[0], '\x01');
            joined += Utf16At(r.Data, 1, int(r.Data.size() - 1) / 2);
            ++pieces;
        } else if (inText) {
            inText = false;
        }
    }
    // A body of 8224 bytes holds the flag and 4111 characters, so 10000 characters take two full
    // records and one of 1778.
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(joined, big);
    // Each record of the stream fits its length field, and the stream ends where the records do.
    const auto all = ParseRecords(wb.Stream);
    // The last record's position plus its head of 4 bytes and its body must give the stream's
    // size. A wrong length anywhere before it would put the walk out of step.
    EXPECT_EQ(all.back().Pos + 4 + all.back().Data.size(), wb.Stream.size());
}

namespace {

// xlrd's view of a workbook: links, merged ranges, cells and notes of the first sheet.
const char kXlrdReader[] = R"PY(
import json, sys
import olefile, xlrd
path = sys.argv[1]
ole = olefile.OleFileIO(path)
stream = ole.openstream("Workbook").read()
ole.close()
at = 0
while at + 4 <= len(stream):
    at += 4 + int.from_bytes(stream[at + 2:at + 4], "little")
book = xlrd.open_workbook(path, formatting_info=True)
sh = book.sheet_by_index(0)
out = {
    "walk": at == len(stream),
    "links": [[h.frowx, h.fcolx, h.desc.rstrip("\x00"), (h.url_or_path or "").rstrip("\x00"), h.type,
               (h.quicktip or "").rstrip("\x00")] for h in sh.hyperlink_list],
    "merged": [list(m) for m in sh.merged_cells],
    "cells": [[r, c, sh.cell(r, c).ctype, sh.cell(r, c).value] for r in range(sh.nrows) for c in range(sh.ncols)
              if sh.cell(r, c).ctype != 0],
    "notes": sorted([[k[0], k[1], n.text] for k, n in sh.cell_note_map.items()]),
}
print(json.dumps(out))
)PY";

} // namespace

// One workbook with every kind of extra goes through two readers that share no code with the
// exporter. This catches a layout that the writer and the test's own reader would both misread in
// the same way.
TEST_F(XlsExtras, OutsideReadersSeeEveryExtra)
{
    auto ds = MakeNumbered(3);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    TxlsHyperlink& web = c.AddHyperlink();
    web.Col = 4;
    web.Row = 1;
    web.Title = QStringLiteral("Home");
    web.Target = QStringLiteral("https://example.org/start");
    web.ScreenTip = QStringLiteral("Start page");
    TxlsHyperlink& file = c.AddHyperlink();
    file.Col = 4;
    file.Row = 2;
    file.Title = QStringLiteral("Readme");
    file.Target = QStringLiteral("/srv/docs/readme.txt");
    file.Style = TxlsExtrasEnums::hlsLocalFile;
    TxlsNote& note = c.AddNote();
    note.Col = 2;
    note.Row = 2;
    note.Lines = {QStringLiteral("Checked"), QStringLiteral("twice")};
    TxlsNote& other = c.AddNote();
    other.Col = 1;
    other.Row = 4;
    other.Lines = {QStringLiteral("Last row")};
    TxlsMergedCells& m = c.MergedCells().Add();
    m.FirstCol = 6;
    m.FirstRow = 1;
    m.LastCol = 7;
    m.LastRow = 2;
    TxlsCell& fixed = c.Cells().Add();
    fixed.CellType = TxlsExtrasEnums::ctNumeric;
    fixed.Col = 6;
    fixed.Row = 1;
    fixed.NumericValue = 42.5;
    TxlsCell& label = c.Cells().Add();
    label.Col = 1;
    label.Row = 6;
    // The type is not set: a new cell is a text cell, and its field can be filled directly without
    // SetValue.
    label.StringValue = QStringLiteral("Fixed text");
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(Path(QStringLiteral("bg.bmp")), "BMP"));
    c.Background().FileName = Path(QStringLiteral("bg.bmp"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(Path(QStringLiteral("pic.png")), "PNG"));
    c.Pictures().Add().FileName = Path(QStringLiteral("pic.png"));
    TxlsImage& shown = c.Images().Add();
    // The name that the first picture added gets by itself.
    shown.PictureName = QStringLiteral("Picture_0");
    shown.Col = 8;
    shown.Row = 3;
    // Picture names are compared without regard to case.
    EXPECT_EQ(c.ReferenceCount(QStringLiteral("PICTURE_0")), 1);
    const QString xls = Path(QStringLiteral("extras.xls"));
    c.SetFileName(xls);
    c.Execute();

    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import olefile, xlrd")});
    // A missing Python module fails the test, while a missing soffice further down skips the rest.
    // The imports are probed first so that this shows up apart from an error in reading the
    // workbook.
    if (probe.waitForFinished(60000) && probe.exitCode() == 0) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kXlrdReader), xls});
        ASSERT_TRUE(python.waitForFinished(120000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        EXPECT_TRUE(o["walk"].toBool());
        const QJsonArray links = o["links"].toArray();
        ASSERT_EQ(links.size(), 2);
        EXPECT_EQ(links[0].toArray(),
                  (QJsonArray{0, 3, "Home", "https://example.org/start", "url", "Start page"}));
        EXPECT_EQ(links[1].toArray()[3].toString(), "/srv/docs/readme.txt");
        EXPECT_EQ(links[1].toArray()[4].toString(), "local file");
        // xlrd gives ranges with the ends left out: rows 0 to 2 and columns 5 to 7 are the cells
        // F1 to G2.
        EXPECT_EQ(o["merged"].toArray(), (QJsonArray{QJsonArray{0, 2, 5, 7}}));
        const QJsonArray cells = o["cells"].toArray();
        // Row, column, type and value, where xlrd's type 2 is a number and 1 a text. This fixed
        // cell is the top left corner of the merged range, so it also shows that merging keeps the
        // value.
        EXPECT_TRUE(cells.contains(QJsonArray{0, 5, 2, 42.5}));
        EXPECT_TRUE(cells.contains(QJsonArray{5, 0, 1, "Fixed text"}));
        EXPECT_TRUE(cells.contains(QJsonArray{1, 3, 1, "Readme"}));
        // Ordered by row and then column by the script, so the order of the NOTE records does not
        // matter here. The lines of a note are joined by an LF.
        EXPECT_EQ(o["notes"].toArray(),
                  (QJsonArray{QJsonArray{1, 1, "Checked\ntwice"}, QJsonArray{3, 0, "Last row"}}));
    } else {
        ADD_FAILURE() << "python3-olefile or python3-xlrd is missing";
    }

    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    // The one picture, referred to by the component's own image.
    const TWorkbook wb = ReadWorkbook(xls);
    const auto groups = wb.GlobalsOf(biffMSODrawingGroup);
    ASSERT_EQ(groups.size(), 1u);
    // Steps over the heads and the fixed record of the group to the first picture's entry, where
    // offset 24 holds the number of images that use it.
    EXPECT_EQ(U32(groups[0].Data, 8 + 32 + 8 + 8 + 24), 1u);

    // LibreOffice's own workbook of what it read (its flat document leaves notes out).
    std::vector<TSofficeJob> jobs{{xls, QString(), QString()}};
    QString error;
    // The conversion fills in the job's Output, which is opened next.
    ASSERT_TRUE(
        TSofficeConvert::Convert(jobs, QStringLiteral("xlsx"), Path(QStringLiteral("lo")), error))
        << qPrintable(error);
    const TEntries package = ReadZip(jobs[0].Output);
    const QString sheet =
        QString::fromUtf8(Entry(package, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString rels =
        QString::fromUtf8(Entry(package, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")));
    const QString notes = QString::fromUtf8(Entry(package, QStringLiteral("xl/comments1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<hyperlink ref=\"D1\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<hyperlink ref=\"D2\"")));
    EXPECT_TRUE(rels.contains(QStringLiteral("Target=\"https://example.org/start\"")));
    EXPECT_TRUE(rels.contains(QStringLiteral("srv/docs/readme.txt\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"F1:G2\"/>")));
    // The style index is up to LibreOffice, so the value alone is enough.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"F1\" s=\"4\" t=\"n\"><v>42.5</v>")) ||
                sheet.contains(QStringLiteral("<v>42.5</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A6\"")));
    EXPECT_TRUE(notes.contains(QStringLiteral("ref=\"B2\"")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Checked&#10;twice")) ||
                notes.contains(QStringLiteral("Checked\ntwice")));
    EXPECT_TRUE(notes.contains(QStringLiteral("ref=\"A4\"")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Last row")));
    // The image in its cell.
    const QString drawing =
        QString::fromUtf8(Entry(package, QStringLiteral("xl/drawings/drawing1.xml")));
    EXPECT_TRUE(drawing.contains(QStringLiteral("<xdr:pic>"))) << drawing.left(1500).toStdString();
    // Image columns are passed on as they are: Col 8 comes back as the zero-based column 8. Cells
    // and links count from 1, where Col 6 is F.
    EXPECT_TRUE(drawing.contains(QStringLiteral("<xdr:from><xdr:col>8</xdr:col>")))
        << drawing.left(1500).toStdString();
    // The background comes back as the sheet's picture.
    EXPECT_TRUE(rels.contains(QStringLiteral("relationships/image\"")));
    bool media = false;
    for (const QString& name : EntryNames(package))
        media = media || name.startsWith(QStringLiteral("xl/media/"));
    EXPECT_TRUE(media);
}

// A section without font and alignment keys gives each format its own defaults; the keys
// read back as written.
TEST(XlsExtraItems, CellAndNoteFormatsReadTheirFontAndAlignment)
{
    TQIniFile ini(QString{});
    // The section EMPTY is never written, so each field shows the default that its format passes
    // on reading. The same missing keys give a cell arial 10 and a note bold Tahoma 8.
    TxlsFormat cell;
    cell.LoadFromIni(ini, QStringLiteral("EMPTY"));
    EXPECT_EQ(cell.Font.Name, QStringLiteral("arial"));
    EXPECT_EQ(cell.Font.Size, 10);
    EXPECT_EQ(cell.Font.Style, 0);
    EXPECT_EQ(cell.Alignment.Horizontal, halGeneral);
    EXPECT_EQ(cell.Alignment.Vertical, valBottom);
    TxlsNoteFormat note;
    note.LoadFromIni(ini, QStringLiteral("EMPTY"));
    EXPECT_EQ(note.Font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(note.Font.Size, 8);
    EXPECT_EQ(note.Font.Style, xfsBold);
    EXPECT_EQ(note.Alignment.Horizontal, halLeft);
    EXPECT_EQ(note.Alignment.Vertical, valTop);

    const QString s = QStringLiteral("SET");
    ini.WriteWideString(s, QStringLiteral("FontName"), QStringLiteral("Verdana"));
    ini.WriteInt(s, QStringLiteral("FontSize"), 14);
    // Written as false on purpose: a note is bold when the key is missing, so only a written value
    // can turn that off and leave italic alone.
    ini.WriteBool(s, QStringLiteral("FontBold"), false);
    ini.WriteBool(s, QStringLiteral("FontItalic"), true);
    ini.WriteInt(s, QStringLiteral("FontUnderline"), 9);
    ini.WriteInt(s, QStringLiteral("HorAlignment"), 3);
    ini.WriteInt(s, QStringLiteral("VertAlignment"), -4);
    cell.LoadFromIni(ini, s);
    note.LoadFromIni(ini, s);
    // Both formats must read the same values from one section, though their defaults differ.
    const std::pair<TxlsFont, TxlsAlignment> read[] = {{cell.Font, cell.Alignment},
                                                       {note.Font, note.Alignment}};
    for (const auto& [font, alignment] : read) {
        EXPECT_EQ(font.Name, QStringLiteral("Verdana"));
        EXPECT_EQ(font.Size, 14);
        EXPECT_EQ(font.Style, xfsItalic);
        EXPECT_EQ(font.Underline, fulDoubleAccounting);
        EXPECT_EQ(alignment.Horizontal, halRight);
        EXPECT_EQ(alignment.Vertical, valTop);
    }
}

TEST(XlsExtraItems, PictureNamesAndImageTitles)
{
    TxlsPictures pictures;
    EXPECT_EQ(pictures.Add().Name, "Picture_0");
    EXPECT_EQ(pictures.Add().Name, "Picture_1");
    try {
        pictures.SetName(1, QStringLiteral("picture_0"));
        // Reached only when SetName did not throw, which would mean a name that differs in case
        // alone counts as new.
        ADD_FAILURE() << "a repeated name is taken";
    } catch (const EHalvaneError& e) {
        EXPECT_EQ(e.Message(), "A picture picture_0 already exists");
    }
    EXPECT_THROW(pictures.SetName(0, QString()), EHalvaneError);
    pictures.SetName(0, QStringLiteral("Logo"));
    // A new picture takes the lowest free number: renaming the first one freed Picture_0, so the
    // third does not become Picture_2.
    EXPECT_EQ(pictures.Add().Name, "Picture_0");
    int at = -1;
    EXPECT_TRUE(pictures.Find(QStringLiteral("LOGO"), at));
    EXPECT_EQ(at, 0);
    TxlsImages images;
    images.Add();
    images.Add().Title = QStringLiteral("image_2");
    // The second image gave up its own title for image_2, so Image_1 is the lowest one free.
    EXPECT_EQ(images.Add().Title, "Image_1");
}

TEST_F(XlsExtras, ImagesWithTheStoreOfTheWorkbook)
{
    // Has to stand before the export: the anchors checked at the end are reckoned with columns 64
    // pixels wide.
    TMeasurerScope measurer;
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Qt may be built without a GIF writer. The file then holds PNG data under its .gif name, and
    // either way the picture is stored as PNG.
    ASSERT_TRUE(image.save(Path(QStringLiteral("a.gif")), "GIF") ||
                image.save(Path(QStringLiteral("a.gif")), "PNG"));
    ASSERT_TRUE(image.save(Path(QStringLiteral("b.bmp")), "BMP"));
    ASSERT_TRUE(image.save(Path(QStringLiteral("c.png")), "PNG"));
    QFile png(Path(QStringLiteral("c.png")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = png.readAll();
    QFile cut(Path(QStringLiteral("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(pngBytes.left(pngBytes.size() / 2));
    cut.close();
    QFile text(Path(QStringLiteral("text.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, no picture");
    text.close();

    auto ds = MakeNumbered(2);
    THalvane4XLS c;
    // A damaged picture first: the later images keep their own pictures.
    const char* files[] = {"cut.png", "b.bmp", "a.gif", "text.jpg", "c.png"};
    // The pictures get the names Picture_0 to Picture_4 in this order, the damaged ones included.
    // Their place in the store differs from that number, as damaged pictures take none.
    for (const char* f : files)
        c.Pictures().Add().FileName = Path(QString::fromLatin1(f));
    TxlsSheet& sheet = c.Sheets().Add();
    sheet.DataSet = ds.get();
    TxlsNote& note = sheet.AddNote();
    note.Col = 1;
    note.Row = 1;
    note.Lines = {QStringLiteral("n")};
    // Names the picture by text, so a wrong or damaged one comes to light at the export and not
    // here. Zoom is in percent of the picture's size.
    auto place = [&](const char* picture, int col, int row, int zoom) {
        TxlsImage& i = sheet.Images.Add();
        i.PictureName = QString::fromLatin1(picture);
        i.Col = col;
        i.Row = row;
        i.Zoom = zoom;
    };
    place("picture_1", 4, 2, 100); // the BMP, second in Pictures, first in the store
    place("Picture_0", 6, 2, 100); // damaged: not placed
    place("Picture_2", 8, 2, 200); // the GIF, stored as PNG
    place("Nothing", 9, 2, 100);   // no such picture
    const TWorkbook wb = Run(c);
    const TSheet& s = wb.Sheets[0];

    // The store: the BMP without its file header, the GIF as PNG, the PNG; in order.
    const auto groups = wb.GlobalsOf(biffMSODrawingGroup);
    ASSERT_FALSE(groups.empty());
    ASSERT_EQ(groups.size(), 1u);
    // Past 8220 bytes the group runs on in CONTINUE records of 8220 bytes at most.
    QByteArray group;
    std::vector<int> pieces;
    bool inGroup = false;
    for (const TRecord& r : wb.Globals) {
        // A CONTINUE belongs to the group only while it follows the group's record or another of
        // its CONTINUEs. Any other record ends the run, so continued records elsewhere in the
        // globals stay out.
        inGroup = r.Number == biffMSODrawingGroup || (inGroup && r.Number == biffContinue);
        if (inGroup) {
            group += r.Data;
            pieces.push_back(int(r.Data.size()));
        }
    }
    // The BMP alone has 50 rows of 300 bytes, 15000 in all, so one record can't hold the group.
    ASSERT_GE(pieces.size(), 2u);
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_EQ(pieces[i], 8220);
    EXPECT_EQ(MsoHeader(group, 0).Length + 8, uint32_t(group.size()));
    qsizetype at = 8 + 32;
    const TMso store = MsoHeader(group, at);
    ASSERT_EQ(store.Type, 0xF001);
    EXPECT_EQ(store.Instance, 2);
    at += 8;
    struct TEntry {
        int Kind;
        int BlipType;
        int References;
    };
    // The BMP and the GIF are used by one image each. The last PNG is used by none and is stored
    // all the same, with 0 references.
    const TEntry entries[] = {{7, 0xF01F, 1}, {6, 0xF01E, 1}, {6, 0xF01E, 0}};
    QFile bmp(Path(QStringLiteral("b.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray bmpBytes = bmp.readAll();
    for (const TEntry& e : entries) {
        SCOPED_TRACE(e.Kind);
        const TMso bse = MsoHeader(group, at);
        ASSERT_EQ(bse.Type, 0xF007);
        EXPECT_EQ(bse.Instance, e.Kind);
        // The picture's record lies inside the entry's length.
        EXPECT_EQ(bse.Length, 36 + U32(group, at + 8 + 20));
        EXPECT_EQ(uint8_t(group[at + 8]), e.Kind);
        // This size counts the picture record's own head of 8 bytes, while the Length in that head
        // does not; hence the + 8 in the check below. The entry before it takes 8 + 36 = 44 bytes.
        const uint32_t blipSize = U32(group, at + 8 + 20);
        EXPECT_EQ(U32(group, at + 8 + 24), uint32_t(e.References));
        at += 44;
        const TMso blip = MsoHeader(group, at);
        EXPECT_EQ(blip.Type, e.BlipType);
        EXPECT_EQ(blip.Length + 8, blipSize);
        // The picture's bytes start 17 bytes into its record.
        const QByteArray data = group.mid(at + 8 + 17, blip.Length - 17);
        if (e.Kind == 7) {
            // A BMP goes in without its file header of 14 bytes.
            EXPECT_EQ(data, bmpBytes.mid(14));
        } else {
            EXPECT_TRUE(data.startsWith("\x89PNG"));
        }
        at += 8 + blip.Length;
    }
    // The entries must fill the store exactly, with no bytes left over between them or after the
    // last.
    EXPECT_EQ(at, 8 + 32 + 8 + store.Length);

    // The sheet: the note and two images, shape ids 1025-1027, object ids 1-3.
    const auto drawings = s.Of(biffMSODrawing);
    // Two for the note, shape and text box, and one for each image placed. The images that name a
    // damaged or unknown picture take no shape and no id.
    ASSERT_EQ(drawings.size(), 4u);
    EXPECT_EQ(U32(drawings[0].Data, 16), 3u + 1u);
    EXPECT_EQ(U32(drawings[0].Data, 20), 1027u);
    EXPECT_EQ(U32(drawings[2].Data, 16), 1026u);
    EXPECT_EQ(U32(drawings[3].Data, 16), 1027u);
    const auto first = MsoProperties(drawings[2].Data, 24);
    // Counts from 1 in the store and not in Pictures: Picture_1 is entry 1, because Picture_0 was
    // damaged and left no entry.
    EXPECT_EQ(first.at(0x4104), 1u);
    // 7 characters and the zero, two bytes each.
    EXPECT_EQ(first.at(0xC105), 16u); // "Image_0" and its zero
    EXPECT_EQ(MsoProperties(drawings[3].Data, 24).at(0x4104), 2u);
    EXPECT_EQ(drawings[2].Data.size(), 140);
    const auto objs = s.Of(biffObj);
    ASSERT_EQ(objs.size(), 3u);
    // Object ids run on over notes and images: the note has 1, the images 2 and 3.
    EXPECT_EQ((std::vector<int>{U16(objs[1].Data, 4), U16(objs[1].Data, 6), U16(objs[2].Data, 6)}),
              (std::vector<int>{0x08, 2, 3}));
    EXPECT_EQ(objs[1].Data.size(), 34);
    // The GIF at zoom 200 is 200 by 100 pixels from column 8, row 2.
    const qsizetype anchor = 24 + MsoHeader(drawings[3].Data, 24).Length + 8 + 8;
    // Columns of 64 pixels: 200 = 64 + 64 + 64 + 8 ends in the fourth column at 8/64;
    // 100 pixels are 1500 twips, five rows of 255 and 225 of the sixth.
    EXPECT_EQ(MsoHeader(drawings[3].Data, anchor - 8).Type, 0xF010);
    std::vector<int> fields;
    for (int i = 0; i < 9; ++i)
        fields.push_back(U16(drawings[3].Data, anchor + 2 * i));
    // The partial cells are scaled: 8 of 64 pixels is 128 of 1024, and 225 of 255 twips is 226 of
    // 256. The image thus ends in column 8 + 3 = 11 and row 2 + 5 = 7.
    EXPECT_EQ(fields, (std::vector<int>{2, 8, 0, 2, 0, 11, 128, 7, 226}));
    // Each record of the stream fits its length, and the stream ends where they do.
    const auto all = ParseRecords(wb.Stream);
    EXPECT_EQ(all.back().Pos + 4 + all.back().Data.size(), wb.Stream.size());
}

TEST_F(XlsExtras, OneJpegImageGivesTheSmallestDrawingGroup)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    ASSERT_LT(jpeg.size(), 1000);
    // Pads the file to exactly 1000 bytes, so that the sizes below don't depend on how well the
    // encoder packs the picture. The padded bytes must come back unchanged, so a JPEG is stored as
    // the file has it and not encoded again.
    jpeg.append(1000 - jpeg.size(), '\0'); // bytes past the picture's end
    QFile file(Path(QStringLiteral("p.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    auto ds = MakeNumbered(1);
    THalvane4XLS c;
    c.Pictures().Add().FileName = Path(QStringLiteral("p.jpg"));
    TxlsSheet& sheet = c.Sheets().Add();
    sheet.DataSet = ds.get();
    sheet.Images.Add().PictureName = QStringLiteral("Picture_0");
    const TWorkbook wb = Run(c);
    const auto groups = wb.GlobalsOf(biffMSODrawingGroup);
    ASSERT_EQ(groups.size(), 1u);
    const QByteArray& g = groups[0].Data;
    // 8 + 32 + 8 of heads, 44 of the entry, 1025 of the picture record, 26 of three properties
    // with their head and 24 at the end: 1167 bytes.
    ASSERT_EQ(g.size(), 1167);
    std::vector<uint32_t> dgg;
    for (int i = 0; i < 6; ++i)
        dgg.push_back(U32(g, 16 + 4 * i));
    // One image and the topmost shape make 2 shapes, and the next free id is 1026.
    EXPECT_EQ(dgg, (std::vector<uint32_t>{1026, 2, 2, 1, 1, 2}));
    const qsizetype bse = 8 + 32 + 8;
    EXPECT_EQ(MsoHeader(g, bse).Instance, 5);
    // 1000 bytes of file, the 17 before them and the head of 8. The record's own Length further
    // down leaves out the head and is 1017.
    EXPECT_EQ(U32(g, bse + 8 + 20), 1025u);
    EXPECT_EQ(U32(g, bse + 8 + 24), 1u);
    const TMso blip = MsoHeader(g, bse + 44);
    EXPECT_EQ((std::vector<int>{blip.Type, blip.Instance, int(blip.Length)}),
              (std::vector<int>{0xF01D, 0x046A, 1017}));
    EXPECT_EQ(g.mid(bse + 44 + 8 + 17, 1000), jpeg);
    const TMso opt = MsoHeader(g, bse + 44 + 1025);
    EXPECT_EQ((std::vector<int>{opt.Type, opt.Instance}), (std::vector<int>{0xF00B, 3}));
    EXPECT_EQ(MsoHeader(g, 1167 - 24).Type, 0xF11E);
    // The image's drawing: Image_0 gives a table of 82 bytes in a shape container of 140.
    const auto drawings = wb.Sheets[0].Of(biffMSODrawing);
    ASSERT_EQ(drawings.size(), 1u);
    // Without a note the image is the first shape, so its container of 140 bytes follows the 80
    // bytes of heads in the same record.
    EXPECT_EQ(drawings[0].Data.size(), 80 + 140);
    EXPECT_EQ(MsoHeader(drawings[0].Data, 80 + 8 + 16).Length + 8, 82u);
}
