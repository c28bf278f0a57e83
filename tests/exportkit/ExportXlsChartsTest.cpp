// Charts of an Excel 97-2003 sheet (the chart substream inside the worksheet, its series
// over the written columns, its shape among the sheet's other drawings) and the pictures
// of BLOB cells.
#include "ExportFixtures.h"
#include "XlsTestReader.h"

#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4XLS.h"
#include "platform/db/FIBDataSet.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::xlstest;
using namespace harlock::testsupport;

namespace {

// Record numbers of the Excel 97-2003 stream against the names used in the expected sequences. The
// tests compare space-separated name lists, so a name here must hold no space and must match the
// spelling in those lists exactly.
const std::map<int, const char*> kNames = {
    {0x0809, "BOF"},         {0x000A, "EOF"},
    {0x0014, "HEADER"},      {0x0015, "FOOTER"},
    {0x0083, "HCENTER"},     {0x0084, "VCENTER"},
    {0x00A1, "SETUP"},       {0x0033, "PRINTSIZE"},
    {0x1060, "FBI"},         {0x0012, "PROTECT"},
    {0x1001, "UNITS"},       {0x1002, "CHART"},
    {0x1033, "BEGIN"},       {0x1034, "END"},
    {0x00A0, "SCL"},         {0x1064, "PLOTGROWTH"},
    {0x1032, "FRAME"},       {0x1007, "LINEFORMAT"},
    {0x100A, "AREAFORMAT"},  {0x1003, "SERIES"},
    {0x1051, "AI"},          {0x100D, "SERIESTEXT"},
    {0x1006, "DATAFORMAT"},  {0x105F, "3DBARSHAPE"},
    {0x1045, "SERTOCRT"},    {0x1044, "SHTPROPS"},
    {0x1024, "DEFAULTTEXT"}, {0x1025, "TEXT"},
    {0x104F, "POS"},         {0x1026, "FONTX"},
    {0x1046, "AXESUSED"},    {0x1041, "AXISPARENT"},
    {0x101D, "AXIS"},        {0x1020, "CATSERRANGE"},
    {0x1062, "AXCEXT"},      {0x101E, "TICK"},
    {0x101F, "VALUERANGE"},  {0x1021, "AXISLINEFORMAT"},
    {0x1035, "PLOTAREA"},    {0x1014, "CHARTFORMAT"},
    {0x1017, "BAR"},         {0x1018, "LINE"},
    {0x1019, "PIE"},         {0x101A, "AREA"},
    {0x103F, "SURFACE"},     {0x103E, "RADAR"},
    {0x1040, "RADARAREA"},   {0x103A, "CHART3D"},
    {0x1015, "LEGEND"},      {0x1027, "OBJECTLINK"},
    {0x1065, "SIINDEX"},     {0x0200, "DIMENSIONS"},
};

QString NameOf(int number)
{
    // A number without an entry becomes its hexadecimal form, so an unexpected record shows up
    // readably in a failed comparison instead of being dropped: 0x00EC gives "0x00ec".
    const auto it = kNames.find(number);
    return it == kNames.end() ? QStringLiteral("0x%1").arg(number, 4, 16, QLatin1Char('0'))
                              : QString::fromLatin1(it->second);
}

// The chart substreams of a sheet, each from its BOF to its EOF.
std::vector<std::vector<TRecord>> Charts(const TSheet& sheet)
{
    std::vector<std::vector<TRecord>> out;
    // Counts the open substreams. The worksheet's own BOF brings it to 1, a chart's BOF inside it
    // to 2, so the sheet's records are passed over and those of its charts collected.
    int depth = 0;
    for (const TRecord& r : sheet.Records) {
        // The short circuit matters: the depth grows on BOF records alone, and a new list is
        // opened just at the step from 1 to 2.
        if (r.Number == 0x0809 && ++depth == 2)
            out.emplace_back();
        if (depth >= 2)
            out.back().push_back(r);
        // The depth falls after the record has been stored, so the chart's EOF still goes to the
        // chart. Lowering it earlier would lose the last name of each expected sequence.
        if (r.Number == 0x000A)
            --depth;
    }
    return out;
}

QStringList Names(const std::vector<TRecord>& records)
{
    QStringList out;
    for (const TRecord& r : records)
        out << NameOf(r.Number);
    return out;
}

std::vector<TRecord> Of(const std::vector<TRecord>& records, int number)
{
    // Copies the matches in stream order, and gives an empty list if there are none. The callers
    // rely on the order when they pick a record by index, and assert the size before most of these
    // picks.
    std::vector<TRecord> out;
    for (const TRecord& r : records)
        if (r.Number == number)
            out.push_back(r);
    return out;
}

// The records of the chart format group, from CHARTFORMAT to its END.
QStringList FormatBlock(const std::vector<TRecord>& chart)
{
    QStringList out;
    // BEGIN and END pairs nest, so the first END is not the end of the group. With a legend the
    // depth runs 1, 2, 3 and back to 0, and the loop stops at the END that returns it to 0;
    // without a legend the single pair does so at once.
    int depth = 0;
    bool in = false;
    for (const TRecord& r : chart) {
        if (r.Number == 0x1014)
            in = true;
        if (!in)
            continue;
        out << NameOf(r.Number);
        if (r.Number == 0x1033)
            ++depth;
        if (r.Number == 0x1034 && --depth == 0)
            break;
    }
    return out;
}

// Zero-based cells of a shape's two corners, left column and top row first. The defaulted
// comparison lets a test check the four numbers at once.
struct TAnchor {
    int Col1, Row1, Col2, Row2;
    bool operator==(const TAnchor&) const = default;
};

// The client anchor in a drawing record's shape container (after the head in the first).
TAnchor AnchorOf(const QByteArray& drawing)
{
    // The pattern is a whole little-endian record header: version and instance 0, type 0xF010,
    // length 18. Matching the length as well keeps the search from stopping at a stray type
    // number. A drawing without an anchor gives -1 in each field, which no written cell can equal.
    const qsizetype at = drawing.lastIndexOf(QByteArray::fromHex("000010f012000000"));
    if (at < 0)
        return {-1, -1, -1, -1};
    const qsizetype d = at + 8;
    // Behind the flag word, cell numbers alternate with offsets inside the cell, two bytes each.
    // Reading at 2, 6, 10 and 14 takes column, row, column, row and passes over the offsets at 4,
    // 8, 12 and 16.
    return {U16(drawing, d + 2), U16(drawing, d + 6), U16(drawing, d + 10), U16(drawing, d + 14)};
}

// Finds the shape number by walking back from the end, starting 16 bytes before it so that header,
// number and flags fit. 1024 is the patriarch, the group shape in the sheet's first drawing, and
// is passed over: the first drawing gives 1025 like the later ones give theirs. 0 means no shape
// was found.
uint32_t ShapeIdOf(const QByteArray& drawing)
{
    // The item's shape record: version 2 and its type in the first word, 0xF00A.
    for (qsizetype at = drawing.size() - 16; at >= 0; --at)
        if (U16(drawing, at + 2) == 0xF00A && (U16(drawing, at) & 0x0F) == 2 &&
            U32(drawing, at + 4) == 8 && U32(drawing, at + 8) != 1024)
            return U32(drawing, at + 8);
    return 0;
}

// Gives each test its own temporary folder and reads every workbook back from the disk. The checks
// therefore see the bytes that were written, not the state of the exporting component.
class XlsCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixedFormatDefaults();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // without a folder.
        ASSERT_TRUE(FDir.isValid());
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Exports under the given name and parses the result. The default name suits tests that write
    // one workbook at a time: a later run in the same test replaces the file, after the earlier
    // one has been read into its own TWorkbook.
    TWorkbook Run(THalvane4XLS& c, const QString& name = QStringLiteral("out.xls"))
    {
        c.SetFileName(Path(name));
        c.Execute();
        return ReadWorkbook(Path(name));
    }
    QTemporaryDir FDir;
};

// Adds a chart with one series and categories from the NAME column, and returns it so that a test
// can change title, colours or place before the export. The title given here belongs to the
// series; the chart itself stays untitled.
TxlsChart& AddChart(TxlsSheet& sheet, TxlsChart::TxlsChartStyle style, const QString& column,
                    const QString& title = QStringLiteral("Sales"))
{
    TxlsChart& chart = sheet.Charts.Add();
    chart.Style = style;
    chart.CategoryLabelsColumn = QStringLiteral("NAME");
    TxlsChartSeries& s = chart.Series.Add();
    s.DataColumn = column;
    s.Title = title;
    return chart;
}

} // namespace

TEST_F(XlsCharts, RecordSequencesOfTheStyles)
{
    auto ds = MakeNumbered(10);
    THalvane4XLS c;
    TxlsSheet& sheet = c.Sheets().Add();
    sheet.DataSet = ds.get();
    // The column name is in lower case on purpose: the reference checked below must still point at
    // column 0, so the lookup has to ignore case.
    AddChart(sheet, TxlsChartEnums::xcsColumn, QStringLiteral("id"));
    AddChart(sheet, TxlsChartEnums::xcsPie3d, QStringLiteral("ID"));
    AddChart(sheet, TxlsChartEnums::xcsLineMark, QStringLiteral("ID"));
    TxlsChart& bare = AddChart(sheet, TxlsChartEnums::xcsBar3d, QStringLiteral("ID"));
    // The fourth chart tests the block without a legend, the fifth a chart title, fixed colours
    // and a legend at the bottom. The order of these five charts is the order of the cases table
    // below, which is matched by index.
    bare.ShowLegend = false;
    TxlsChart& titled = AddChart(sheet, TxlsChartEnums::xcsArea, QStringLiteral("ID"));
    titled.Title = QStringLiteral("Year");
    titled.AutoColor = false;
    titled.LegendPlacement = TxlsChartEnums::clpBottom;
    titled.Series.Items(0).Color = clrRed;
    const TWorkbook wb = Run(c);
    const auto charts = Charts(wb.Sheets[0]);
    ASSERT_EQ(charts.size(), 5u);

    // The whole column chart: one series over the ID cells, a legend, no title.
    const QStringList column =
        QStringLiteral(
            "BOF HEADER FOOTER HCENTER VCENTER SETUP PRINTSIZE FBI FBI FBI PROTECT UNITS CHART "
            "BEGIN "
            "SCL PLOTGROWTH FRAME BEGIN LINEFORMAT AREAFORMAT END "
            "SERIES BEGIN AI SERIESTEXT AI AI AI DATAFORMAT BEGIN 3DBARSHAPE END SERTOCRT END "
            "SHTPROPS DEFAULTTEXT TEXT BEGIN POS FONTX AI END DEFAULTTEXT TEXT BEGIN POS FONTX AI "
            "END "
            "AXESUSED AXISPARENT BEGIN POS AXIS BEGIN CATSERRANGE AXCEXT TICK END "
            "AXIS BEGIN VALUERANGE TICK AXISLINEFORMAT LINEFORMAT END "
            "PLOTAREA FRAME BEGIN LINEFORMAT AREAFORMAT END "
            "CHARTFORMAT BEGIN BAR LEGEND BEGIN POS TEXT BEGIN POS AI END END END END "
            "END DIMENSIONS SIINDEX SIINDEX SIINDEX EOF")
            .split(QLatin1Char(' '));
    EXPECT_EQ(Names(charts[0]), column);

    // What differs between the styles: the names in the format group and the option word of
    // CHARTFORMAT. Bit 0 of that word varies the colours by point, which the pie needs to tell its
    // slices apart within one series.
    struct TCase {
        const char* Name;
        QString Block;
        int FormatOptions;
    };
    const TCase cases[] = {
        {"column",
         QStringLiteral("CHARTFORMAT BEGIN BAR LEGEND BEGIN POS TEXT BEGIN POS AI END END END"), 0},
        {"pie 3d",
         QStringLiteral(
             "CHARTFORMAT BEGIN PIE CHART3D LEGEND BEGIN POS TEXT BEGIN POS AI END END END"),
         1},
        {"line with marks",
         QStringLiteral("CHARTFORMAT BEGIN LINE LEGEND BEGIN POS TEXT BEGIN POS AI END END END"),
         0},
        // Without legend and title the block closes after the type.
        {"bar 3d, no legend", QStringLiteral("CHARTFORMAT BEGIN BAR CHART3D END"), 0},
        {"area",
         QStringLiteral("CHARTFORMAT BEGIN AREA LEGEND BEGIN POS TEXT BEGIN POS AI END END END"),
         0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const auto& chart = charts[i];
        EXPECT_EQ(FormatBlock(chart), cases[i].Block.split(QLatin1Char(' ')));
        const auto format = Of(chart, 0x1014);
        ASSERT_EQ(format.size(), 1u);
        EXPECT_EQ(format[0].Data.size(), 20);
        // CHARTFORMAT starts with 16 reserved bytes; the option word follows, then the drawing
        // order, which makes up the 20 bytes checked above.
        EXPECT_EQ(U16(format[0].Data, 16), cases[i].FormatOptions);
        // OBJECTLINK ties a text to a part of the chart, so it is expected just in the titled
        // chart, index 4. The legend is missing just in index 3, where it was switched off.
        EXPECT_EQ(Of(chart, 0x1027).size(), i == 4 ? 1u : 0u);
        EXPECT_EQ(Of(chart, 0x1015).size(), i == 3 ? 0u : 1u);
    }

    // The values: a 3-D area of the first written sheet, rows 1-10 of column 0; the
    // categories the NAME cells.
    const auto ai = Of(charts[0], 0x1051);
    ASSERT_EQ(ai.size(), 7u); // title, values, categories, bubbles, two default texts, legend
    // An AI record holds the part it describes, the kind of source, options, number format and
    // formula length. Here part 0, the title, has source 1, a literal, and so a formula of length
    // 0.
    EXPECT_EQ(ai[0].Data.toHex(), "0001000000000000");
    // Part 1, the values, with source 2, a cell reference. The formula takes 11 bytes (0b00):
    // token 3b for a 3-D area, the EXTERNSHEET entry 0, rows 1 to 10 and columns 0 to 0. Row 0
    // holds the captions, so ten records end at row 10 (0a00).
    EXPECT_EQ(ai[1].Data.toHex(), "010200000000"
                                  "0b00"
                                  "3b"
                                  "0000"
                                  "0100"
                                  "0a00"
                                  "0000"
                                  "0000");
    // Part 2, the categories, has the same form and the same rows; the last two words name column
    // 1, where NAME was written.
    EXPECT_EQ(ai[2].Data.toHex(), "020200000000"
                                  "0b00"
                                  "3b"
                                  "0000"
                                  "0100"
                                  "0a00"
                                  "0100"
                                  "0100");
    // Part 3, the bubble sizes, has no cells to refer to and is written as a literal with an empty
    // formula.
    EXPECT_EQ(ai[3].Data.toHex(), "0301000000000000");
    const auto text = Of(charts[0], 0x100D);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].Data.size(), 14);
    // An identifier word, the count of characters, a flag byte of 1 for 16-bit characters, then
    // the text. "Sales" has 5 characters, so the record takes 4 + 2 * 5 = 14 bytes.
    EXPECT_EQ(text[0].Data.toHex(), "0000"
                                    "05"
                                    "01"
                                    "530061006c0065007300");
    // The second word of a BOF tells the kind of substream; 0x0020 is a chart. A reader needs it
    // to tell the nested stream from a worksheet.
    EXPECT_EQ(U16(charts[0][0].Data, 2), 0x0020);
    const auto bar = Of(charts[0], 0x1017);
    ASSERT_EQ(bar.size(), 1u);
    // Overlap 0, a gap of 0x0096 = 150 percent, then the flags. Columns and bars share this record
    // type: the flag bit set in the next check turns the columns into horizontal bars.
    EXPECT_EQ(bar[0].Data.toHex(), "000096000000");
    EXPECT_EQ(Of(charts[3], 0x1017)[0].Data.toHex(), "000096000100");

    // The legend's placement: right 3, bottom 0.
    EXPECT_EQ(uint8_t(Of(charts[0], 0x1015)[0].Data[16]), 3);
    // The placement byte follows four 4-byte numbers for position and size, hence offset 16.
    EXPECT_EQ(uint8_t(Of(charts[4], 0x1015)[0].Data[16]), 0);
    // Colours only without AutoColor: the series' line and area, the palette index of red.
    EXPECT_EQ(Of(charts[0], 0x1007).size(), 3u);
    // Three area formats are expected in stream order: the chart's frame, the series and the plot
    // area. Index 1 is the series' own and exists because AutoColor is off. In the same way the
    // line formats grow from the 3 of the first chart to 4.
    const auto areas = Of(charts[4], 0x100A);
    ASSERT_EQ(areas.size(), 3u);
    // The fill's palette indices come after two 4-byte colours, the pattern and the flags: the
    // foreground at 12, the background at 14.
    EXPECT_EQ(U16(areas[1].Data, 12), XlsPaletteIndex(clrRed));
    EXPECT_EQ(U16(areas[1].Data, 14), 8);
    EXPECT_EQ(Of(charts[4], 0x1007).size(), 4u);
    // The title: its text and the link to the chart.
    const auto titles = Of(charts[4], 0x100D);
    // The series name comes first in the stream and the chart's title second, so index 1 is
    // "Year": 4 characters of two bytes each.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1].Data.toHex(), "0000"
                                      "04"
                                      "01"
                                      "5900650061007200");
    EXPECT_EQ(Of(charts[4], 0x1027)[0].Data.toHex(), "010000000000");
    // Each chart ends before the next drawing, and the sheet's own cells stay its own.
    EXPECT_EQ(wb.Sheets[0].Dimensions[1], 11);
    EXPECT_EQ(wb.Sheets[0].Dimensions[3], 2);
    // The references name the sheets through the workbook's own SUPBOOK and EXTERNSHEET.
    const auto supbook = wb.GlobalsOf(0x01AE);
    ASSERT_EQ(supbook.size(), 1u);
    // One sheet, then the mark for the workbook itself. The EXTERNSHEET entry below leads to this
    // SUPBOOK, index 0, and to the sheets 0 to 0 in it, which is what the index 0 in the series
    // formulas stands for.
    EXPECT_EQ(supbook[0].Data.toHex(), "01000104");
    const auto extern_ = wb.GlobalsOf(0x0017);
    ASSERT_EQ(extern_.size(), 1u);
    EXPECT_EQ(extern_[0].Data.toHex(), "0100"
                                       "000000000000");
}

// Checks where a chart lands for each kind of position, and that it shares one numbering with the
// sheet's note and image. Both other shapes come before the chart, so a chart counted apart from
// them would get a wrong shape or object number.
TEST_F(XlsCharts, PlacesAndSharedShapeIds)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(Path(QStringLiteral("p.png")), "PNG"));
    struct TCase {
        const char* Name;
        int Rows;
        std::function<void(TxlsChart&)> Place;
        TAnchor Anchor;
    };
    const TCase cases[] = {
        // Rows 0-20 written: one row below them and ten rows high.
        {"bottom",
         20,
         [](TxlsChart& c) {
             // Rows 0 to 20 are taken, so the next free row is 21 and a Top of 1 gives 22; a
             // Height of 10 ends at 32. The width is left at its default of 5, which gives the
             // columns 0 to 5.
             c.Position.AutoPosition.Top = 1;
             c.Position.AutoPosition.Height = 10;
         },
         {0, 22, 5, 32}},
        {"right",
         20,
         [](TxlsChart& c) {
             // Columns 0 and 1 are written, so a Left of 1 moves the chart from column 2 to 3, and
             // the default width of 5 ends it at 8. Top counts from the top of the sheet here: 3,
             // and 13 with the default height.
             c.Position.AutoPosition.Placement = TxlsChartEnums::cpRight;
             c.Position.AutoPosition.Left = 1;
             c.Position.AutoPosition.Top = 3;
         },
         {3, 3, 8, 13}},
        {"custom",
         2,
         [](TxlsChart& c) {
             c.Position.PositionType = TxlsChartEnums::cptCustom;
             // The four numbers are X1, X2, Y1, Y2 and count from 1, while the anchor counts from
             // 0 and goes column, row, column, row. So {4, 9, 2, 20} becomes {3, 1, 8, 19}.
             c.Position.CustomPosition = {4, 9, 2, 20};
         },
         {3, 1, 8, 19}},
        // Template values past the sheet end at its last cells.
        {"past the sheet",
         2,
         [](TxlsChart& c) {
             c.Position.AutoPosition.Placement = TxlsChartEnums::cpRight;
             // The anchor holds 16-bit numbers, so values this large would wrap to some cell
             // inside the sheet if they were not limited first. The limits are column 255 and row
             // 65535, the last of this file format.
             c.Position.AutoPosition.Left = 2147483000;
             c.Position.AutoPosition.Height = 2147483647;
         },
         {255, 0, 255, 65535}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = MakeNumbered(t.Rows);
        THalvane4XLS c;
        c.Pictures().Add().FileName = Path(QStringLiteral("p.png"));
        TxlsSheet& sheet = c.Sheets().Add();
        sheet.DataSet = ds.get();
        TxlsNote& note = sheet.AddNote();
        note.Col = 1;
        note.Row = 1;
        note.Lines = {QStringLiteral("n")};
        sheet.Images.Add().PictureName = QStringLiteral("Picture_0");
        t.Place(AddChart(sheet, TxlsChartEnums::xcsColumn, QStringLiteral("ID")));
        const TWorkbook wb = Run(c);
        const TSheet& s = wb.Sheets[0];
        const auto drawings = s.Of(0x00EC);
        // The note takes two drawing records, one for its shape and one for its text box. Index 1
        // therefore has no number of its own, and the shape numbers below are read from 0, 2 and
        // 3.
        ASSERT_EQ(drawings.size(), 4u); // note, its text box, image, chart
        EXPECT_EQ(AnchorOf(drawings[3].Data), t.Anchor);
        // Note, image and chart: three shapes numbered on, as the drawing states.
        EXPECT_EQ((std::vector<uint32_t>{ShapeIdOf(drawings[0].Data), ShapeIdOf(drawings[2].Data),
                                         ShapeIdOf(drawings[3].Data)}),
                  (std::vector<uint32_t>{1025, 1026, 1027}));
        // The first drawing opens with the container header and the drawing record's header, 8
        // bytes each. At 16 follows the count of shapes, the three and the patriarch, and at 20
        // the last number given out, 1027.
        EXPECT_EQ(U32(drawings[0].Data, 16), 4u);
        EXPECT_EQ(U32(drawings[0].Data, 20), 1027u);
        const auto objs = s.Of(0x005D);
        ASSERT_EQ(objs.size(), 3u);
        // Type and number of the third object: 5 is a chart, and 3 its place after the note and
        // the image. The 26 bytes checked next are the common part of 4 + 18 and an end mark of 4,
        // with nothing specific to charts between them.
        EXPECT_EQ((std::vector<int>{U16(objs[2].Data, 4), U16(objs[2].Data, 6)}),
                  (std::vector<int>{0x0005, 3}));
        EXPECT_EQ(objs[2].Data.size(), 26);
        // The chart follows its OBJ at once, and the NOTE comes after it.
        const auto& records = s.Records;
        // Writing the bound as i + 1 < size keeps the look at the next record inside the list.
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            if (records[i].Number == 0x005D && U16(records[i].Data, 4) == 0x0005) {
                EXPECT_EQ(records[i + 1].Number, 0x0809);
            }
        }
        EXPECT_EQ(s.Of(0x001C).size(), 1u);
        // The drawing group counts the three shapes and the patriarch.
        const auto group = wb.GlobalsOf(0x00EB);
        ASSERT_EQ(group.size(), 1u);
        // The group record states the next free shape number, one past the last used: 1027 + 1 =
        // 1028. It must agree with the sheet's own drawing record.
        EXPECT_EQ(U32(group[0].Data, 16), 1028u);
        EXPECT_EQ(U32(group[0].Data, 24), 4u);
        const auto props = [&] {
            std::map<int, uint32_t> out;
            const QByteArray& d = drawings[3].Data;
            const qsizetype at = 8 + 16; // container header, shape
            // The property count sits in the upper 12 bits of the first word. Each entry takes 6
            // bytes, a 2-byte number and a 4-byte value, after the 8-byte header. Since a map
            // holds each number once, the size of 9 below means nine different properties.
            for (int i = 0; i < (U16(d, at) >> 4); ++i)
                out[U16(d, at + 8 + 6 * i)] = U32(d, at + 10 + 6 * i);
            return out;
        }();
        EXPECT_EQ(props.size(), 9u);
        EXPECT_EQ(props.at(0x007F), 0x01040104u);
        EXPECT_EQ(props.at(0x03BF), 0x00080000u);
    }
}

// Mixes series that can be written with ones that cannot, on a sheet whose place in the
// component's list (2) differs from its place in the workbook (1). References built from the list
// index would point at a sheet that does not exist.
TEST_F(XlsCharts, SeriesReferToTheWrittenCells)
{
    auto first = MakeNumbered(3);
    auto second = MakeNumbered(5);
    THalvane4XLS c;
    // The first item of Sheets is not written: the chart's sheet is the second written.
    TxlsSheet& skipped = c.Sheets().Add();
    skipped.DataSet = first.get();
    skipped.Exported = false;
    c.Sheets().Add().DataSet = first.get();
    TxlsSheet& sheet = c.Sheets().Add();
    sheet.DataSet = second.get();
    TxlsChart& chart = sheet.Charts.Add();
    chart.Title = QString(300, QLatin1Char('T'));
    // No field has this name. The chart must still be written, just without a reference for its
    // categories.
    chart.CategoryLabelsColumn = QStringLiteral("NOPE");
    const std::pair<const char*, QString> series[] = {
        {"ID", QString(300, QLatin1Char('s'))},
        {"MISSING", QStringLiteral("gone")},
        {"NAME", QString()},
    };
    for (const auto& [column, title] : series) {
        TxlsChartSeries& s = chart.Series.Add();
        s.DataColumn = QString::fromLatin1(column);
        s.Title = title;
    }
    TxlsChartSeries& custom = chart.Series.Add();
    custom.DataRangeType = TxlsChartEnums::rtCustom;
    // Column A, rows 2 to 4, counted from 1; the formula below holds the same range from 0, as
    // rows 1 to 3 of column 0. The series after this one keeps its default range, which counts as
    // empty.
    custom.DataRange = {1, 1, 2, 4};
    TxlsChartSeries& empty = chart.Series.Add();
    empty.DataRangeType = TxlsChartEnums::rtCustom;
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 2u);
    ASSERT_TRUE(Charts(wb.Sheets[0]).empty());
    const auto charts = Charts(wb.Sheets[1]);
    ASSERT_EQ(charts.size(), 1u);
    const auto& records = charts[0];
    // The missing column and the empty range are left out; the others keep their order.
    const auto formats = Of(records, 0x1006);
    // Of the five series, MISSING and the empty range drop out. The two words read below are the
    // series' index and its order number; both must run 0, 1, 2 without a gap, so they are counted
    // over the written series and not over the items.
    ASSERT_EQ(formats.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            (std::vector<int>{U16(formats[size_t(i)].Data, 2), U16(formats[size_t(i)].Data, 4)}),
            (std::vector<int>{i, i}));
    std::vector<QByteArray> values, categories;
    for (const TRecord& r : Of(records, 0x1051)) {
        // The first byte tells the part: 1 is values, 2 categories. For the values the first six
        // bytes are cut off, which leaves the formula length and the formula; the categories are
        // kept whole because their source kind is checked too.
        if (r.Data[0] == 1)
            values.push_back(r.Data.mid(6).toHex());
        if (r.Data[0] == 2)
            categories.push_back(r.Data.toHex());
    }
    // Sheet 1 of the written ones: ID rows 1-5, NAME rows 1-5, the custom rows 2-4 of A.
    ASSERT_EQ(values.size(), 3u);
    // The word after the token 3b is the EXTERNSHEET entry 1, which leads to the second written
    // sheet. Rows 1 to 5 are its five records below the caption row.
    EXPECT_EQ(values[0], "0b00"
                         "3b"
                         "0100"
                         "0100"
                         "0500"
                         "0000"
                         "0000");
    EXPECT_EQ(values[1], "0b00"
                         "3b"
                         "0100"
                         "0100"
                         "0500"
                         "0100"
                         "0100");
    EXPECT_EQ(values[2], "0b00"
                         "3b"
                         "0100"
                         "0100"
                         "0300"
                         "0000"
                         "0000");
    // Categories of a column that was not written: the chart's own numbering, no reference.
    ASSERT_EQ(categories.size(), 3u);
    for (const QByteArray& k : categories)
        EXPECT_EQ(k, "0201000000000000");
    // Titles are cut to the 255 characters the count holds.
    const auto texts = Of(records, 0x100D);
    // Just two texts exist, the title of the ID series and that of the chart. The NAME series has
    // an empty title and the custom one none, and an empty title writes no record.
    ASSERT_EQ(texts.size(), 2u);
    for (const TRecord& t : texts) {
        EXPECT_EQ(uint8_t(t.Data[2]), 255);
        EXPECT_EQ(t.Data.size(), 4 + 2 * 255);
    }
    const auto externSheet = wb.GlobalsOf(0x0017);
    ASSERT_EQ(externSheet.size(), 1u);
    // Two entries, one for each written sheet: SUPBOOK 0 with sheets 0 to 0, then SUPBOOK 0 with
    // sheets 1 to 1. The sheet that is not exported takes no entry, and the count in SUPBOOK is 2
    // as well.
    EXPECT_EQ(externSheet[0].Data.toHex(), "0200"
                                           "000000000000"
                                           "000001000100");
    EXPECT_EQ(wb.GlobalsOf(0x01AE)[0].Data.toHex(), "02000104");
}

// Loads charts from a hand-written template: one with all kinds of keys and two series sections,
// one with a style number out of range. The section [OTHER] lies between the series sections to
// show that they are found by name and need not follow each other.
TEST(XlsChartItems, ChartsLoadFromTemplates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[C]\r\nAutoColor=0\r\nLegendPlacement=1\r\nShowLegend=0\r\nStyle=8\r\nTitle=Sums\r\n"
        "CategoryLabelsType=1\r\nCol1=1\r\nRow1=2\r\nCol2=1\r\nRow2=9\r\nChartPlacement=1\r\n"
        "ChartHeight=12\r\nChartTop=2\r\nPositionType=1\r\nX1=3\r\nY2=40\r\n"
        "[c_series_1]\r\nColor=10\r\nTitle=A\r\nColumn=AMOUNT\r\n"
        "[OTHER]\r\nx=1\r\n"
        "[C_SERIES_x]\r\nDataRangeType=1\r\nCol1=2\r\nRow1=2\r\nCol2=2\r\nRow2=5\r\n"
        "[D]\r\nStyle=99\r\n");
    // Closing writes the buffered text to the disk; the reader opened next would otherwise find an
    // empty or partial file.
    file.close();
    TQIniFile ini(path);
    TxlsChart chart;
    // A series from before the load, so that the count of 2 below proves that loading replaces the
    // list and does not append to it.
    chart.Series.Add();
    chart.LoadFromIni(ini, QStringLiteral("C"));
    EXPECT_FALSE(chart.AutoColor);
    EXPECT_EQ(chart.LegendPlacement, TxlsChartEnums::clpCorner);
    EXPECT_FALSE(chart.ShowLegend);
    EXPECT_EQ(chart.Style, TxlsChartEnums::xcsPie3d);
    EXPECT_EQ(chart.Title, QStringLiteral("Sums"));
    EXPECT_EQ(chart.CategoryLabelsType, TxlsChartEnums::rtCustom);
    EXPECT_EQ((std::vector<int>{chart.CategoryLabels.Col1, chart.CategoryLabels.Row1,
                                chart.CategoryLabels.Col2, chart.CategoryLabels.Row2}),
              (std::vector<int>{1, 2, 1, 9}));
    EXPECT_EQ(chart.Position.AutoPosition.Placement, TxlsChartEnums::cpRight);
    EXPECT_EQ(chart.Position.AutoPosition.Height, 12);
    EXPECT_EQ(chart.Position.AutoPosition.Top, 2);
    // The template has no key for the width, so the default of 5 stays. The keys for the automatic
    // and the custom position are both read, whichever of the two PositionType selects.
    EXPECT_EQ(chart.Position.AutoPosition.Width, 5);
    EXPECT_EQ(chart.Position.PositionType, TxlsChartEnums::cptCustom);
    EXPECT_EQ(chart.Position.CustomPosition.X1, 3);
    EXPECT_EQ(chart.Position.CustomPosition.Y2, 40);
    // The series of its sections, ignoring case; the earlier series are gone.
    ASSERT_EQ(chart.Series.Count(), 2);
    EXPECT_EQ(chart.Series.Items(0).Title, QStringLiteral("A"));
    EXPECT_EQ(chart.Series.Items(0).DataColumn, QStringLiteral("AMOUNT"));
    EXPECT_EQ(chart.Series.Items(0).Color, TxlsColor(10));
    EXPECT_EQ(chart.Series.Items(1).DataRangeType, TxlsChartEnums::rtCustom);
    EXPECT_EQ(chart.Series.Items(1).DataRange.Row2, 5);
    // A style out of range is the last one, never a value past the enumeration.
    TxlsChart other;
    other.LoadFromIni(ini, QStringLiteral("D"));
    EXPECT_EQ(other.Style, TxlsChartEnums::xcsRadarArea);
    EXPECT_TRUE(other.Series.Count() == 0);
}

namespace {

// Encodes a picture of one colour in memory. The result is empty if Qt cannot write the format.
// Size and colour are parameters because equal pictures encode to equal bytes, and the tests need
// both equal and different ones.
QByteArray ImageBytes(int w, int h, const char* format, QColor color = Qt::darkGreen)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST_F(XlsCharts, PicturesOfBlobCells)
{
    const QByteArray png = ImageBytes(64, 34, "PNG");
    // One white pixel; Qt reads GIF but does not write it.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    const QByteArray bmp = ImageBytes(3, 2, "BMP", Qt::red);
    ASSERT_FALSE(gif.isEmpty());
    ASSERT_FALSE(bmp.isEmpty());
    // A bitmap whose header claims far more pixels than follow.
    QByteArray lying = ImageBytes(3, 2, "BMP");
    // Width and height stand at 18 and 22 of a bitmap file, behind the 14-byte file header. The
    // header now claims 4000 by 4000 pixels while the data still holds 3 by 2; such a cell must
    // stay blank and get no shape.
    qToLittleEndian<int32_t>(4000, lying.data() + 18);
    qToLittleEndian<int32_t>(4000, lying.data() + 22);
    // Starts with "BM" like a bitmap file, so a check of the first two letters alone would take
    // this text for a picture.
    const QByteArray text("BMW and other words, a text kept in a binary BLOB");
    struct TRow {
        QVariant Value;
        bool Picture; // a shape on the cell
        TCellKind Cell;
    };
    // The cells in row order, with what each must become. A picture leaves its cell blank below
    // the shape; damaged pictures leave it blank without a shape; other bytes are written as text.
    const TRow rows[] = {
        {png, true, ckBlank},
        {png, true, ckBlank}, // the same bytes: one stored picture for both
        {gif, true, ckBlank},
        {bmp, true, ckBlank},
        {png.left(png.size() / 2), false, ckBlank},
        {lying, false, ckBlank},
        {text, false, ckString},
    };
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("PIC"), ftBlob);
    ds->Open();
    int id = 0;
    for (const TRow& r : rows)
        ds->AppendRecord({QVariant(), ++id, r.Value});
    ds->First();
    QImage named(16, 16, QImage::Format_RGB32);
    named.fill(Qt::blue);
    ASSERT_TRUE(named.save(Path(QStringLiteral("named.png")), "PNG"));
    THalvane4XLS c;
    c.Pictures().Add().FileName = Path(QStringLiteral("named.png"));
    TxlsSheet& sheet = c.Sheets().Add();
    sheet.DataSet = ds.get();
    TxlsImage& image = sheet.Images.Add();
    image.PictureName = QStringLiteral("Picture_0");
    image.Col = 4;
    const TWorkbook wb = Run(c);
    const TSheet& s = wb.Sheets[0];

    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // Row 0 holds the captions, so record i lies in row i + 1; column 1 is PIC.
        const TCell* cell = s.Cell(int(i) + 1, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Kind, rows[i].Cell);
        // Bytes that are no picture: their Base64, as XLSX writes them.
        if (rows[i].Cell == ckString) {
            EXPECT_EQ(cell->Text, QString::fromLatin1(text.toBase64()));
        }
    }
    // The named picture first, then each BLOB picture once: the PNG, the GIF as PNG, the
    // bitmap without its file header.
    const auto group = wb.GlobalsOf(0x00EB);
    ASSERT_EQ(group.size(), 1u);
    const QByteArray& g = group[0].Data;
    struct TEntry {
        int Kind, References;
    };
    // Kind 6 is a PNG, 7 a bitmap. The second entry has two references because the first two
    // records hold the same bytes, and the store keeps such a picture once.
    const TEntry entries[] = {{6, 1}, {6, 2}, {6, 1}, {7, 1}};
    // Skips the container's header (8), the group record with its single cluster (8 + 24) and the
    // header of the picture store (8) to reach the first entry.
    qsizetype at = 8 + 32 + 8;
    for (const TEntry& e : entries) {
        SCOPED_TRACE(e.Kind);
        ASSERT_EQ(U16(g, at + 2), 0xF007);
        EXPECT_EQ(uint8_t(g[at + 8]), e.Kind);
        EXPECT_EQ(U32(g, at + 8 + 24), uint32_t(e.References));
        const uint32_t blip = U32(g, at + 8 + 20);
        // An entry is a header of 8 and 36 fixed bytes, 44 together, then the picture record. That
        // has a header of 8, a 16-byte identifier and one tag byte before the data; blip counts
        // all of it, so the same 8 + 17 is taken off the length.
        const QByteArray data = g.mid(at + 44 + 8 + 17, blip - 8 - 17);
        if (&e == &entries[1]) {
            // The PNG must come through byte for byte, not encoded again. The GIF has no kind of
            // its own in the store, so there the decoded size is compared instead of the bytes.
            EXPECT_EQ(data, png);
        }
        if (&e == &entries[2]) {
            QImage decoded;
            ASSERT_TRUE(decoded.loadFromData(data, "PNG"));
            EXPECT_EQ(decoded.size(), QSize(1, 1));
        }
        if (&e == &entries[3]) {
            EXPECT_EQ(data, bmp.mid(14));
        }
        at += 44 + blip;
    }
    EXPECT_EQ(U16(g, at + 2), 0xF00B); // the store ends there
    // Shapes: the named image, then the four BLOB pictures on their cells in column 1.
    const auto drawings = s.Of(0x00EC);
    ASSERT_EQ(drawings.size(), 5u);
    std::vector<int> pictures;
    std::vector<TAnchor> anchors;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const QByteArray& d = drawings[i].Data;
        // The first drawing carries 80 bytes more in front, for the sheet's drawing record and the
        // patriarch. Behind them each has a container header (8) and the shape record (16), then
        // its properties.
        const qsizetype opt = (i == 0 ? 80 : 0) + 8 + 16;
        // Reads the value of the second property: 8 bytes of header, 6 of the first property, 2 of
        // the property number. It is the place in the picture store, counted from 1, so both cells
        // with the same PNG give 2.
        pictures.push_back(int(U32(d, opt + 8 + 6 + 2)));
        anchors.push_back(AnchorOf(d));
    }
    EXPECT_EQ(pictures, (std::vector<int>{1, 2, 2, 3, 4}));
    EXPECT_EQ(anchors[1].Col1, 1);
    EXPECT_EQ(
        (std::vector<int>{anchors[1].Row1, anchors[2].Row1, anchors[3].Row1, anchors[4].Row1}),
        (std::vector<int>{1, 2, 3, 4}));
    // 64 by 34 pixels: past the first column, two rows and a part of the third.
    EXPECT_EQ(anchors[1].Row2, 3);
    // Five pictures and the patriarch.
    EXPECT_EQ(U32(drawings[0].Data, 16), 6u);
    // The stream still walks record by record to its end.
    const auto all = ParseRecords(wb.Stream);
    // Header and data of the last record must end exactly at the end of the stream. A single wrong
    // length anywhere would shift the walk and leave a remainder.
    EXPECT_EQ(all.back().Pos + 4 + all.back().Data.size(), wb.Stream.size());
}

namespace {

// olefile's view of the workbook stream: every record inside it, the substreams nested
// as their BOF and EOF records say, the chart substreams counted; then xlrd's cells.
const char kStreamWalker[] = R"PY(
import json, sys
import olefile
ole = olefile.OleFileIO(sys.argv[1])
stream = ole.openstream("Workbook").read()
ole.close()
at, depth, deepest, charts, balanced = 0, 0, 0, 0, True
while at + 4 <= len(stream):
    number = int.from_bytes(stream[at:at + 2], "little")
    size = int.from_bytes(stream[at + 2:at + 4], "little")
    if number == 0x0809:
        depth += 1
        deepest = max(deepest, depth)
        if int.from_bytes(stream[at + 6:at + 8], "little") == 0x20:
            charts += 1
    elif number == 0x000A:
        depth -= 1
        balanced = balanced and depth >= 0
    at += 4 + size
import xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps({"walk": at == len(stream), "depth": depth, "deepest": deepest,
                  "charts": charts, "balanced": balanced, "rows": sheet.nrows,
                  "last": sheet.cell_value(6, 1)}))
)PY";

// Indexed by the style's number, so the order must follow the enumeration from column to radar
// area. A new style needs its title at the same place here.
const char* const kStyleTitles[] = {"Column",    "Column 3D", "Bar",        "Bar 3D", "Line",
                                    "Line Mark", "Line 3D",   "Pie",        "Pie 3D", "Area",
                                    "Area 3D",   "Surface",   "Surface 3D", "Radar",  "Radar Area"};

} // namespace

// Lets programs other than the project's own reader judge a sheet with all 15 chart styles: Python
// readers check the stream and the cells, then LibreOffice turns it into a PDF whose text is
// searched. The note, link, merged cells, background and BLOB picture are there so that the charts
// have to share the sheet with them.
TEST_F(XlsCharts, OutsideReadersDrawEveryStyle)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 20);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->AddField(QStringLiteral("PIC"), ftBlob);
    ds->Open();
    const QByteArray picture = ImageBytes(90, 40, "PNG", QColor(200, 30, 30));
    const double amounts[] = {3, 7, 4, 9, 5, 8};
    for (int i = 0; i < 6; ++i)
        ds->AppendRecord({QVariant(), i + 1, QStringLiteral("item%1").arg(i + 1), amounts[i],
                          i == 1 ? QVariant(picture) : QVariant()});
    ds->First();
    THalvane4XLS c;
    TxlsSheet& sheet = c.Sheets().Add();
    sheet.DataSet = ds.get();
    TxlsNote& note = sheet.AddNote();
    note.Col = 2;
    note.Row = 2;
    note.Lines = {QStringLiteral("A note")};
    TxlsHyperlink& link = sheet.AddHyperlink();
    link.Col = 6;
    link.Row = 2;
    link.Title = QStringLiteral("Homepage");
    link.Target = QStringLiteral("https://example.org/");
    TxlsCell& fixed = sheet.Cells.Add();
    fixed.Col = 6;
    fixed.Row = 4;
    fixed.StringValue = QStringLiteral("Fixedcell");
    TxlsMergedCells& merged = sheet.MergedCells.Add();
    merged = {6, 4, 8, 5};
    QImage background(8, 8, QImage::Format_RGB32);
    background.fill(QColor(240, 240, 200));
    ASSERT_TRUE(background.save(Path(QStringLiteral("bg.bmp")), "BMP"));
    sheet.Background.FileName = Path(QStringLiteral("bg.bmp"));
    // Three charts a row below the data, each over the amounts and ids by name.
    for (int k = 0; k <= TxlsChartEnums::xcsRadarArea; ++k) {
        TxlsChart& chart = AddChart(sheet, TxlsChart::TxlsChartStyle(k), QStringLiteral("AMOUNT"),
                                    QStringLiteral("Amounts"));
        chart.Title = QString::fromLatin1(kStyleTitles[k]);
        TxlsChartSeries& ids = chart.Series.Add();
        ids.DataColumn = QStringLiteral("ID");
        ids.Title = QStringLiteral("Ids");
        chart.Position.PositionType = TxlsChartEnums::cptCustom;
        // Lays the charts out in a grid of three columns, 6 cells apart across and 16 down, so
        // that none covers another. For k = 4 this gives columns 7 to 12 and rows 26 to 40.
        chart.Position.CustomPosition = {1 + 6 * (k % 3), 6 + 6 * (k % 3), 10 + 16 * (k / 3),
                                         24 + 16 * (k / 3)};
    }
    const QString xls = Path(QStringLiteral("charts.xls"));
    c.SetFileName(xls);
    c.Execute();

    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import olefile, xlrd")});
    // Tries the imports first, so that a missing package is reported by name below and not as an
    // error of the walker script. Unlike a missing soffice, it fails the test.
    if (probe.waitForFinished(60000) && probe.exitCode() == 0) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kStreamWalker), xls});
        ASSERT_TRUE(python.waitForFinished(120000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        EXPECT_TRUE(o["walk"].toBool());
        EXPECT_TRUE(o["balanced"].toBool());
        EXPECT_EQ(o["depth"].toInt(), 0);
        // Depth 2 is a chart inside the worksheet. Together with the final depth of 0 this shows
        // that each substream is closed before the next opens and that none lies inside a chart.
        EXPECT_EQ(o["deepest"].toInt(), 2);
        EXPECT_EQ(o["charts"].toInt(), 15);
        // xlrd reads the sheet's cells past its chart substreams.
        EXPECT_EQ(o["rows"].toInt(), 7);
        EXPECT_EQ(o["last"].toString(), QStringLiteral("item6"));
    } else {
        ADD_FAILURE() << "python3-olefile or python3-xlrd is missing";
    }

    // Skipping leaves the test here, after the checks of the Python readers have run; their
    // failures still count.
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    std::vector<TSofficeJob> jobs{{xls, QString(), QString()}};
    QString error;
    ASSERT_TRUE(
        TSofficeConvert::Convert(jobs, QStringLiteral("pdf"), Path(QStringLiteral("lo")), error))
        << qPrintable(error);
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    // The text of the pages holds every chart's title and the series' names; the pages
    // go to the build folder as pictures to look at.
    const QString pages = QStringLiteral(HARLOCK_TEST_BIN_DIR "/xls-charts");
    // Removes the pages of an earlier run; otherwise the check for page pictures at the end could
    // be met by old files.
    QDir(pages).removeRecursively();
    QDir().mkpath(pages);
    QProcess tools;
    // After the script, "sh" fills $0, so the PDF is $1 and the folder $2; passing them as
    // arguments spares quoting the paths. With && the exit code covers both tools. The text goes
    // to standard output, the pictures to the folder.
    tools.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "pdftotext -layout -enc UTF-8 \"$1\" - && pdftoppm -png -r 50 \"$1\" \"$2/page\""),
         QStringLiteral("sh"), jobs[0].Output, pages});
    ASSERT_TRUE(tools.waitForFinished(120000));
    ASSERT_EQ(tools.exitCode(), 0) << tools.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(tools.readAllStandardOutput());
    // The title must stand between white space or at an end of the text, and is escaped so that it
    // is matched literally.
    for (const char* title : kStyleTitles)
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)")
                                   .arg(QRegularExpression::escape(QLatin1String(title))))))
            << title;
    EXPECT_TRUE(text.contains(QStringLiteral("Amounts")));
    EXPECT_TRUE(text.contains(QStringLiteral("item6")));
    EXPECT_TRUE(text.contains(QStringLiteral("Homepage")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fixedcell")));
    EXPECT_FALSE(QDir(pages).entryList({QStringLiteral("page*.png")}).isEmpty());
}

// A table with a picture column on the server: each picture BLOB lands on its cell, a
// text BLOB stays its text.
TEST_F(XlsCharts, PictureColumnOfAServerTable)
{
    if (!test::FbTestEnv::get().available())
        GTEST_SKIP() << "no test server (HARLOCK_TEST_FB_HOST, ISC_USER, ISC_PASSWORD unset)";
    const QByteArray png = ImageBytes(20, 10, "PNG", Qt::magenta);
    test::FibTestDb db(QStringLiteral("xlsblob"));
    db.exec(QStringLiteral("create table PICS (ID integer, PIC blob sub_type 0)"));
    db.exec(
        QStringLiteral("insert into PICS values (1, x'%1')").arg(QString::fromLatin1(png.toHex())));
    db.exec(QStringLiteral("insert into PICS values (2, x'%1')")
                .arg(QString::fromLatin1(QByteArray("plain words").toHex())));
    // A null BLOB must give neither a shape nor an error; the single drawing expected below covers
    // this row too.
    db.exec(QStringLiteral("insert into PICS values (3, null)"));
    db.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(db.db.get());
    ds.SetTransaction(db.tr.get());
    ds.SetSelectSQLText(QStringLiteral("select * from PICS order by ID"));
    ds.Open();
    THalvane4XLS c;
    c.SetDataSet(&ds);
    const TWorkbook wb = Run(c, QStringLiteral("pics.xls"));
    const TSheet& s = wb.Sheets[0];
    ASSERT_NE(s.Cell(1, 1), nullptr);
    EXPECT_EQ(s.Cell(1, 1)->Kind, ckBlank);
    ASSERT_NE(s.Cell(2, 1), nullptr);
    // Bytes that are no picture: their Base64, as XLSX writes them.
    EXPECT_EQ(s.Cell(2, 1)->Text, QString::fromLatin1(QByteArray("plain words").toBase64()));
    const auto drawings = s.Of(0x00EC);
    ASSERT_EQ(drawings.size(), 1u);
    // 20 by 10 pixels fit into one cell, so both corners lie in row 1, column 1: the first record
    // below the captions, in the column PIC.
    EXPECT_EQ(AnchorOf(drawings[0].Data), (TAnchor{1, 1, 1, 1}));
    const auto group = wb.GlobalsOf(0x00EB);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_TRUE(group[0].Data.contains(png));
}

// The component's own charts go to the single sheet it writes, and stay its own after.
TEST_F(XlsCharts, ChartsOfTheComponentGoToItsSheet)
{
    auto ds = MakeNumbered(4);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    TxlsChart& chart = c.Charts().Add();
    chart.Series.Add().DataColumn = QStringLiteral("ID");
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const auto charts = Charts(wb.Sheets[0]);
    ASSERT_EQ(charts.size(), 1u);
    // Part 0, the title, comes before the values, so index 1 holds the reference. Its rows run
    // from 1 to 4 for the four records, on sheet entry 0.
    const auto ai = Of(charts[0], 0x1051);
    ASSERT_GE(ai.size(), 2u);
    EXPECT_EQ(ai[1].Data.mid(6).toHex(), "0b00"
                                         "3b"
                                         "0000"
                                         "0100"
                                         "0400"
                                         "0000"
                                         "0000");
    // The export must hand the charts back and leave no sheet item behind; otherwise a second run
    // would write different content.
    EXPECT_EQ(c.Charts().Count(), 1);
    EXPECT_EQ(c.Sheets().Count(), 0);
}
