// What an Excel 97-2003 sheet carries besides its rows: link cells with their records,
// cells of fixed values and the background picture; read back from the compound file,
// then by xlrd and LibreOffice.
#include "ExportFixtures.h"
#include "XlsTestReader.h"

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

namespace {

QByteArray Written(const std::function<void(TxlsRecordWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TxlsRecordWriter w(&buffer);
    write(w);
    return bytes;
}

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
    int n = 0;
    for (const TRecord& r : sheet.Records)
        if ((r.Number == xrNumber || r.Number == xrLabelSST || r.Number == xrBoolErr ||
             r.Number == xrBlank || r.Number == xrFormula) &&
            U16(r.Data, 0) == row && U16(r.Data, 2) == col)
            ++n;
    return n;
}

class XlsExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixedFormatDefaults();
        ASSERT_TRUE(FDir.isValid());
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    TWorkbook Run(THalvane4XLS& c, const QString& name = QStringLiteral("out.xls"))
    {
        c.SetFileName(Path(name));
        c.Execute();
        return ReadWorkbook(Path(name));
    }
    QTemporaryDir FDir;
};

} // namespace

TEST(XlsExtraRecords, HyperlinkAndBackgroundLayout)
{
    // URL link: 60 + 2*|title| + 2*|target| bytes, display name and target with their zeros.
    const auto url = ParseRecords(Written([](auto& w) {
        EXPECT_TRUE(w.WriteHyperlink(4, 2, false, QStringLiteral("Home"), QStringLiteral("x")));
    }));
    ASSERT_EQ(url.size(), 1u);
    const QByteArray& u = url[0].Data;
    EXPECT_EQ(url[0].Number, xrHLink);
    ASSERT_EQ(u.size(), 70);
    EXPECT_EQ((std::vector<int>{U16(u, 0), U16(u, 2), U16(u, 4), U16(u, 6)}),
              (std::vector<int>{4, 4, 2, 2}));
    EXPECT_EQ(u.mid(8, 16).toHex(), "d0c9ea79f9bace118c8200aa004ba90b");
    EXPECT_EQ(U32(u, 24), 2u);
    EXPECT_EQ(U32(u, 28), 0x17u);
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
    ASSERT_EQ(f.size(), 95 + 2 + 2 * n);
    EXPECT_EQ(f.mid(40, 16).toHex(), "0303000000000000c000000000000046");
    EXPECT_EQ(U16(f, 56), 0);
    EXPECT_EQ(U32(f, 58), 1u);
    EXPECT_EQ(f[62], '\0');
    EXPECT_EQ(U16(f, 63), 0xFFFF);
    EXPECT_EQ(U16(f, 65), 0xDEAD);
    EXPECT_EQ(f.mid(67, 20), QByteArray(20, '\0'));
    EXPECT_EQ(U32(f, 87), uint32_t(6 + 2 * n));
    EXPECT_EQ(U32(f, 91), uint32_t(2 * n));
    EXPECT_EQ(U16(f, 95), 3);
    EXPECT_EQ(Utf16At(f, 97, n), path);

    // A link past one record writes nothing.
    EXPECT_TRUE(Written([](auto& w) {
                    EXPECT_FALSE(w.WriteHyperlink(0, 0, false, QStringLiteral("t"),
                                                  QString(4100, QLatin1Char('u'))));
                }).isEmpty());

    // The tooltip repeats its number, then the range and the terminated tip; a long one is cut.
    const auto tips = ParseRecords(Written([](auto& w) {
        w.WriteHyperlinkTooltip(1, 3, QStringLiteral("Go"));
        w.WriteHyperlinkTooltip(1, 3, QString(5000, QLatin1Char('t')));
    }));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].Number, xrHLinkTooltip);
    EXPECT_EQ(tips[0].Data.size(), 16);
    EXPECT_EQ(U16(tips[0].Data, 0), 0x0800);
    EXPECT_EQ(U16(tips[0].Data, 2), 1);
    EXPECT_EQ(U16(tips[0].Data, 6), 3);
    EXPECT_EQ(Utf16At(tips[0].Data, 10, 3), QString(QStringLiteral("Go")) + QChar(0));
    EXPECT_EQ(tips[1].Data.size(), 8224);
    EXPECT_EQ(U16(tips[1].Data, 8222), 0);

    // The background: header and pixels in one record, or 8200 bytes and CONTINUEs of 8212.
    struct TCase {
        int Pixels;
        std::vector<int> Sizes;
    };
    const TCase cases[] = {
        {12, {32}},
        {8200, {8220}},
        {8201, {8220, 1}},
        {8200 + 8212 + 5, {8220, 8212, 5}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pixels);
        QByteArray pixels(c.Pixels, '\0');
        for (int i = 0; i < c.Pixels; ++i)
            pixels[i] = char(i * 7);
        const auto records =
            ParseRecords(Written([&](auto& w) { w.WriteBackground(2, 3, pixels); }));
        std::vector<int> sizes;
        QByteArray joined;
        for (const TRecord& r : records) {
            sizes.push_back(int(r.Data.size()));
            joined += r.Number == xrBitmap ? r.Data.mid(20) : r.Data;
            EXPECT_EQ(r.Number, &r == &records[0] ? xrBitmap : xrContinue);
        }
        EXPECT_EQ(sizes, c.Sizes);
        EXPECT_EQ(joined, pixels);
        const QByteArray& h = records[0].Data;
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
        cell.NumericValue = 99;
        cell.CellType = c.Type;
        cell.SetValue(c.Value);
        EXPECT_EQ(cell.Value(), c.Expected);
    }
    // A text that is no date-time resets it to the current moment.
    TxlsCell stamp;
    stamp.CellType = TxlsExtrasEnums::ctDateTime;
    stamp.DateTimeValue = 1;
    stamp.SetValue(QStringLiteral("no date"));
    EXPECT_GT(stamp.DateTimeValue, 45000);
    TxlsCell fresh;
    EXPECT_EQ(fresh.DateTimeFormat, "dd.mm.yyyy hh:nn:ss");
    EXPECT_EQ(fresh.NumericFormat, "###,###,#0.00");
    fresh.Col = 3;
    fresh.Row = 4;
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
    EXPECT_EQ(link.Format.Font.Style, xfsBold);

    const QString s = QStringLiteral("C");
    ini.WriteInt(s, QStringLiteral("CellType"), int(TxlsExtrasEnums::ctNumeric));
    ini.WriteInt(s, QStringLiteral("Col"), 5);
    ini.WriteInt(s, QStringLiteral("Row"), 6);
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
    EXPECT_DOUBLE_EQ(loaded.DateTimeValue, 45351.25);
    ini.WriteInt(s, QStringLiteral("Month"), 13);
    EXPECT_THROW(loaded.LoadFromIni(ini, s), EConvertError);
}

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
        h.Target = l.Target ? QString::fromLatin1(l.Target) : QString(5000, QLatin1Char('z'));
        h.ScreenTip = QString::fromLatin1(l.Tip);
        h.Style = l.File ? TxlsExtrasEnums::hlsLocalFile : TxlsExtrasEnums::hlsURL;
    }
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
    addCell(TxlsExtrasEnums::ctString, 9, 10, QString());
    addCell(TxlsExtrasEnums::ctDateTime, 10, 10, 45000.5)->DateTimeFormat =
        QStringLiteral("dd.mm.yyyy");
    addCell(TxlsExtrasEnums::ctNumeric, 0, 10, 1); // no column: invalid
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const TSheet& sheet = wb.Sheets[0];

    // Link titles: the cells of the valid links only.
    ASSERT_NE(sheet.Cell(0, 3), nullptr);
    EXPECT_EQ(sheet.Cell(0, 3)->Text, "Home");
    EXPECT_EQ(sheet.Cell(3, 3)->Text, "Docs");
    EXPECT_EQ(sheet.Cell(1, 5)->Text, "Too long");
    EXPECT_EQ(sheet.Cell(2, 3), nullptr);
    EXPECT_EQ(sheet.Cell(8, 4), nullptr);
    const auto hlinks = sheet.Of(xrHLink);
    ASSERT_EQ(hlinks.size(), 2u);
    EXPECT_EQ(hlinks[0].Data.size(), 60 + 8 + 2 * 20);
    EXPECT_EQ(U16(hlinks[1].Data, 0), 3);
    EXPECT_TRUE(Utf16At(hlinks[1].Data, hlinks[1].Data.size() - 26, 13) == "C:/docs/a.txt");
    const auto tips = sheet.Of(xrHLinkTooltip);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(Utf16At(tips[0].Data, 10, 10), "Start here");
    // The link records follow SELECTION; the title cells come before WINDOW2.
    qsizetype window2 = 0, selection = 0;
    for (const TRecord& r : sheet.Records) {
        if (r.Number == xrWindow2)
            window2 = r.Pos;
        if (r.Number == xrSelection)
            selection = r.Pos;
    }
    EXPECT_GT(hlinks[0].Pos, selection);
    for (int row : {0, 3})
        for (const TRecord& r : sheet.Records)
            if (r.Number == xrLabelSST && U16(r.Data, 0) == row && U16(r.Data, 2) == 3) {
                EXPECT_LT(r.Pos, window2);
            }

    // Fixed cells replace the data cells at their places; one record a position.
    EXPECT_EQ(sheet.Cell(1, 0)->Kind, ckNumber);
    EXPECT_EQ(sheet.Cell(1, 0)->Number, 0);
    EXPECT_EQ(sheet.Cell(2, 1)->Text, "fixed");
    EXPECT_EQ(sheet.Cell(2, 0)->Number, 2);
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
    EXPECT_EQ((std::vector<int>{d[0], d[1], d[2], d[3]}), (std::vector<int>{0, 4, 0, 6}));
}

TEST_F(XlsExtras, BackgroundFromAPictureFileOrHeldPixels)
{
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
        QFile cut(Path(QString::fromLatin1(name)));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bmp.left(size));
    }
    QFile text(Path(QStringLiteral("text.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture at all");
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
        THalvane4XLS c;
        c.SetDataSet(ds.get());
        c.Background().FileName = k.File;
        const TWorkbook wb = Run(c, QFileInfo(k.File).fileName() + QStringLiteral(".xls"));
        ASSERT_EQ(wb.Sheets.size(), 1u);
        const auto bitmaps = wb.Sheets[0].Of(xrBitmap);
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
        EXPECT_EQ(b.mid(20, 3).toHex(), "1e140a");
        EXPECT_EQ(b.mid(32, 3).toHex(), "3264c8");
        // Before the column records.
        EXPECT_LT(bitmaps[0].Pos, wb.Sheets[0].Of(xrColInfo)[0].Pos);
    }

    // Held pixels go out as they are, on each sheet that has them.
    auto ds = MakeNumbered(1);
    THalvane4XLS c;
    TxlsSheet& first = c.Sheets().Add();
    first.DataSet = ds.get();
    first.Background.Data = QByteArray(8, '\x11');
    first.Background.Width = 2;
    first.Background.Height = 1;
    TxlsSheet& second = c.Sheets().Add();
    second.DataSet = ds.get();
    const TWorkbook wb = Run(c, QStringLiteral("held.xls"));
    ASSERT_EQ(wb.Sheets.size(), 2u);
    ASSERT_EQ(wb.Sheets[0].Of(xrBitmap).size(), 1u);
    EXPECT_EQ(wb.Sheets[0].Of(xrBitmap)[0].Data.mid(20), QByteArray(8, '\x11'));
    EXPECT_TRUE(wb.Sheets[1].Of(xrBitmap).empty());
}
