// The XLSX export: the parts of a small workbook byte for byte, the cell, style and
// width rules on small fixtures, the mended faults, and xmllint over every part.
#include "ExportFixtures.h"
#include "PackageTestReader.h"

#include "platform/RuntimeDir.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::packagetest;

namespace {

// Part names as they stand in the package, used to look up entries after a run. The worksheet
// keeps this name whatever the sheet is called, which MendedPackages checks with a renamed sheet.
const QString kSheet = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kStrings = QStringLiteral("xl/sharedStrings.xml");
const QString kStyles = QStringLiteral("xl/styles.xml");

// Builds an open data set whose rows repeat three patterns: ordinary values, values that need care
// (markup characters, a control character, a tab, a negative fraction), and a row of NULLs. With
// captions on and no header, record i (from 0) lands in sheet row i + 2, so the NULL row is row 4.
// Zero rows gives an open but empty set.
std::unique_ptr<TdxMemData> MakeSmall(int rows = 3)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 40);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->AddField(QStringLiteral("BORN"), ftDate);
    ds->AddField(QStringLiteral("FLAG"), ftBoolean);
    ds->Open();
    const QVariant r[][5] = {
        {1, QStringLiteral("Plain"), 1.5, Stamp(2000, 1, 1), true},
        {2, QStringLiteral("a&b<c>\x01\td"), -0.25, Stamp(2023, 12, 24), false},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    // The modulo repeats the patterns for larger counts: MakeSmall(9) goes through them three
    // times and, below the caption row, fills sheet rows 2 to 10.
    for (int i = 0; i < rows; ++i) {
        const auto& v = r[i % 3];
        // The leading empty value stands ahead of the five added fields, so each record takes six
        // values. Without it every value would move one field to the left.
        ds->AppendRecord({QVariant(), v[0], v[1], v[2], v[3], v[4]});
    }
    // Appending moves the cursor, so it is put back on the first record before the set is handed
    // out.
    ds->First();
    return ds;
}

// Keeps every package a test wrote and lints them all at once.
class XlsxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts and golden files depend on format settings, so these are fixed before
        // a test creates its exporter.
        UseFixedFormatDefaults();
        ASSERT_TRUE(FDir.isValid());
        // Package folders of this test only: other tests may run at the same time.
        FSavedTmp = qgetenv("TMPDIR");
        // The folder is made before TMPDIR points to it, so temporary files never meet a missing
        // directory.
        QDir().mkpath(FDir.filePath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(FDir.filePath(QStringLiteral("tmp"))));
    }
    // TMPDIR belongs to the whole process, so it is put back before anything else, ahead of the
    // early return. An empty saved value counts as unset. The lint step is skipped when the test
    // wrote no package or xmllint is not installed; otherwise an empty result means that every
    // package passed.
    void TearDown() override
    {
        if (FSavedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FSavedTmp);
        if (FPackages.isEmpty() || !XmlLintPresent())
            return;
        EXPECT_EQ(LintPackages(FPackages, FDir.filePath(QStringLiteral("lint"))), QString());
    }
    // Exports into the test's own folder and notes the package for TearDown. The note comes after
    // Execute, so a run that throws leaves nothing to lint. Use a different name for each run in a
    // test: a repeated one overwrites the earlier package, and only the last would be linted.
    QString Run(THalvane4Xlsx& c, const QString& name = QStringLiteral("t.xlsx"))
    {
        const QString file = FDir.filePath(name);
        c.SetFileName(file);
        c.Execute();
        FPackages << file;
        return file;
    }
    TEntries RunRead(THalvane4Xlsx& c, const QString& name = QStringLiteral("t.xlsx"))
    {
        return ReadZip(Run(c, name));
    }
    // Lives as long as the fixture object, which outlasts TearDown, so the packages are still on
    // disk when they are linted.
    QTemporaryDir FDir;
    QStringList FPackages;
    QByteArray FSavedTmp;
};

// The settings shared by most tests. The comma as decimal separator is deliberate: cell values
// must still be written with a dot, as in 1.5, and only a differing separator can show that. The
// data set is not owned here and has to outlive the run.
void Configure(THalvane4Xlsx& c, TDataSet* ds)
{
    c.SetDataSet(ds);
    c.Formats()->SetNULLString(QString());
    c.Formats()->SetBooleanTrue(QStringLiteral("Yes"));
    c.Formats()->SetBooleanFalse(QStringLiteral("No"));
    c.Formats()->SetDecimalSeparator(QLatin1Char(','));
    c.Formats()->SetFloatFormat(QStringLiteral("#,##0.00"));
    c.Formats()->SetDateFormat(QStringLiteral("dd.mm.yyyy"));
}

// The cellXfs of a styles part: per xf its font's bold flag and its border id.
struct TXf {
    // -1 marks a value that was never filled in. An attribute missing from the XML is read as 0
    // instead, because toInt gives 0 for empty text.
    int FontId = -1, FillId = -1, BorderId = -1, NumFmtId = -1;
};
// The position in Xfs is the number a cell carries in its "s" attribute, and FontId in turn is a
// position in FontBold. The two counts are those declared in the XML, kept apart from the elements
// found so that a test can compare them.
struct TStyles {
    std::vector<bool> FontBold;
    std::vector<TXf> Xfs;
    int XfCount = -1;
    int BorderCount = -1;
};

// Walks every start element in document order and remembers the last group entered, because the
// same element names occur in several groups. An unreadable part ends the loop early and leaves
// the result incomplete.
TStyles ParseStyles(const QByteArray& xml)
{
    TStyles s;
    QXmlStreamReader r(xml);
    QString section;
    while (!r.atEnd()) {
        // False here usually means that an end tag was reached, not that the document is over.
        // Going on climbs out of the closed element to its next sibling; atEnd ends the loop, also
        // after a parse error.
        if (!r.readNextStartElement())
            continue;
        const QString n = r.name().toString();
        // cellStyleXfs is listed only to close the group before it: its xf elements must not be
        // counted as cell formats, or every index into Xfs would be shifted.
        if (n == QLatin1String("fonts") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs") ||
            n == QLatin1String("borders"))
            section = n;
        if (n == QLatin1String("cellXfs"))
            s.XfCount = r.attributes().value("count").toInt();
        if (n == QLatin1String("borders"))
            s.BorderCount = r.attributes().value("count").toInt();
        if (n == QLatin1String("font") && section == QLatin1String("fonts"))
            s.FontBold.push_back(false);
        // The presence of the element is enough to count as bold; its attributes are not read. It
        // applies to the font pushed last, as b is a child of font.
        if (n == QLatin1String("b") && section == QLatin1String("fonts"))
            s.FontBold.back() = true;
        if (n == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
            const auto a = r.attributes();
            s.Xfs.push_back({a.value("fontId").toInt(), a.value("fillId").toInt(), a.value("borderId").toInt(),
                             a.value("numFmtId").toInt()});
        }
    }
    return s;
}

// The "s" attribute of the cell ref in a sheet; -1 when it has none, -2 when absent.
int CellStyle(const QByteArray& sheet, const QString& ref)
{
    // The closing quote after the reference keeps A1 from matching A10. The style is found only
    // when it directly follows the reference, which is the order the sheet is written in.
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"( s=\"(\\d+)\")?").arg(ref));
    const auto m = re.match(QString::fromUtf8(sheet));
    if (!m.hasMatch())
        return -2;
    return m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
}

} // namespace

// Uses a header, a footer and a styled caption row together, so that each kind of row reaches the
// golden files. The comparison is byte for byte: a change of attribute order or line ends in the
// writer fails here even when the XML means the same.
TEST_F(XlsxTest, GoldenParts)
{
    auto ds = MakeSmall();
    THalvane4Xlsx c;
    Configure(c, ds.get());
    c.SetHeader({QStringLiteral("Header line")});
    c.SetFooter({QStringLiteral("Footer line")});
    c.XlsxOptions().CaptionRowStyle.Font.Bold = true;
    c.XlsxOptions().CaptionRowStyle.UseBackground = true;
    c.XlsxOptions().CaptionRowStyle.BackgroundColor = 0xC0C0C0;
    c.XlsxOptions().CaptionRowStyle.Alignment = TMSEnums::caCenter;
    const TEntries entries = RunRead(c);
    const QStringList expectedNames{
        QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),       QStringLiteral("docProps/app.xml"),
        QStringLiteral("docProps/core.xml"),   QStringLiteral("xl/_rels/workbook.xml.rels"), kStrings,
        kStyles,                               QStringLiteral("xl/workbook.xml"),  kSheet};
    // The loop below runs over the entries that were written, so a part that is missing altogether
    // would go unnoticed there. This check catches it, and also fixes the order of the entries.
    EXPECT_EQ(EntryNames(entries), expectedNames);
    const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden/xlsx-small");
    // With the variable set to 1 the golden files are rewritten from this run and not compared, so
    // the changes must be read before they are kept.
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    for (const auto& [name, data] : entries) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + QLatin1Char('/') + name;
        if (update) {
            // Part names contain folders, such as xl/worksheets, which have to exist before the
            // file can be opened for writing.
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(data);
            continue;
        }
        QFile expected(path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(data.toStdString(), expected.readAll().toStdString());
    }
}

TEST_F(XlsxTest, CellRules)
{
    // One case is a change to the common setup and the fragments one part must and must not
    // contain. Setup takes the data set by reference to its owner, so it can replace the set as
    // well as alter the exporter. Give each case at least one Present fragment: Absent alone would
    // also be met by an empty part.
    struct TCase {
        const char* Name;
        std::function<void(THalvane4Xlsx&, std::unique_ptr<TdxMemData>&)> Setup;
        QString Part;
        QStringList Present;
        QStringList Absent;
    };
    // The style numbers in the fragments come from the order in which formats are registered:
    // header lines have 1, captions 3, the plain data style 4, and the ID, AMOUNT and BORN columns
    // 5, 6 and 7. Text and Boolean cells use 4. A new format placed ahead of these shifts the
    // numbers here and in the other tests. Shared strings count from 0, so without a header the
    // five captions are strings 0 to 4.
    const TCase cases[] = {
        {"captions only",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>& ds) { ds = MakeSmall(0); },
         kSheet,
         {"<sheetData><row r=\"1\" spans=\"1:5\"><c r=\"A1\" s=\"3\" t=\"s\"><v>0</v>", "<c r=\"E1\" s=\"3\" t=\"s\"><v>4</v>"},
         {"<row r=\"2\""}},
        {"header lines span one column",
         [](THalvane4Xlsx& c, std::unique_ptr<TdxMemData>&) { c.SetHeader({"h1", "h2"}); },
         kSheet,
         {"<row r=\"1\" spans=\"1:1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v>", "<row r=\"2\" spans=\"1:1\"><c r=\"A2\" s=\"1\"",
          "<row r=\"3\" spans=\"1:5\">"},
         {}},
        {"C10",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>& ds) { ds = MakeSmall(9); },
         kSheet,
         {"<c r=\"C10\""},
         {"<c r=\"C11\""}},
        {"NULL with an empty NULLString",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>&) {},
         kSheet,
         {"<c r=\"A4\" s=\"5\"><v/>", "<c r=\"B4\" s=\"4\" t=\"s\"><v/>"},
         {}},
        {"NULL as a \"null\" string",
         [](THalvane4Xlsx& c, std::unique_ptr<TdxMemData>&) { c.Formats()->SetNULLString("null"); },
         kSheet,
         {"<c r=\"A4\" s=\"5\" t=\"s\"><v>"},
         {"<c r=\"A4\" s=\"5\"><v>null"}},
        {"Booleans are shared strings",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>&) {},
         kStrings,
         {"<t xml:space=\"preserve\">Yes</t>", "<t xml:space=\"preserve\">No</t>"},
         {"dt:dt"}},
        {"numbers with a dot whatever the separator, dates as serials",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>&) {},
         kSheet,
         {"<c r=\"C2\" s=\"6\"><v>1.5</v>", "<c r=\"D2\" s=\"7\"><v>36526</v>", "<v>-0.25</v>"},
         {}},
        {"entities and dropped controls",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>&) {},
         kStrings,
         {"<t xml:space=\"preserve\">a&amp;b&lt;c&gt;\td</t>"},
         {"\x01"}},
        {"no cols without AutoCalcColWidth",
         [](THalvane4Xlsx&, std::unique_ptr<TdxMemData>&) {},
         kSheet,
         {"<sheetFormatPr defaultRowHeight=\"15\"/>\r\n<sheetData>"},
         {"<cols>"}},
        {"cols with AutoCalcColWidth, a given width kept",
         [](THalvane4Xlsx& c, std::unique_ptr<TdxMemData>&) {
             c.SetAutoCalcColWidth(true);
             // Only ID has a given width, and it must win over the calculated one. The check for
             // column 5 shows that the remaining columns are still measured.
             c.SetColumnsWidth({"ID=33"});
         },
         kSheet,
         {"<sheetFormatPr defaultRowHeight=\"15\"/>\r\n<cols><col min=\"1\" max=\"1\" width=\"33\"/>",
          "<col min=\"5\" max=\"5\" width=\""},
         {}},
        {"an empty sheet name keeps sheet1",
         [](THalvane4Xlsx& c, std::unique_ptr<TdxMemData>&) { c.SetSheetName(QString()); },
         "xl/workbook.xml",
         {"<sheet name=\"sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"},
         {}},
    };
    // Numbers the files, so each case leaves its own package to be linted.
    int n = 0;
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = MakeSmall();
        THalvane4Xlsx c;
        Configure(c, ds.get());
        t.Setup(c, ds);
        // Setup may have replaced the data set, which destroys the one Configure passed on. The
        // exporter is given the current one before it runs, so Setup must not start an export
        // itself.
        c.SetDataSet(ds.get());
        const TEntries entries = RunRead(c, QStringLiteral("c%1.xlsx").arg(n++));
        const QString part = QString::fromUtf8(Entry(entries, t.Part));
        for (const QString& s : t.Present)
            EXPECT_TRUE(part.contains(s)) << s.toStdString() << "\n" << part.toStdString();
        for (const QString& s : t.Absent)
            EXPECT_FALSE(part.contains(s)) << s.toStdString();
    }
    // Columns count from 1 and the letters have no zero digit, so the values sit on either side of
    // each change of length: 702 is 26 * 26 + 26, ZZ, and 703 starts AAA. 16384 is the last column
    // of an XLSX sheet: 24 * 676 + 6 * 26 + 4 gives X, F, D.
    EXPECT_EQ(ColumnLetters(1), "A");
    EXPECT_EQ(ColumnLetters(26), "Z");
    EXPECT_EQ(ColumnLetters(27), "AA");
    EXPECT_EQ(ColumnLetters(702), "ZZ");
    EXPECT_EQ(ColumnLetters(703), "AAA");
    EXPECT_EQ(ColumnLetters(16384), "XFD");
}

TEST_F(XlsxTest, WidthsInDigitsOfTheDefaultFont)
{
    // Every character 20 pixels wide, "0" too: a text of n characters needs n + 1 digits.
    struct TFixedMeasurer : THalvaneTextMeasurer {
        // Ignoring the font makes the result independent of the fonts installed on the machine.
        double TextWidth(const QString& text, const QFont&) const override { return 20.0 * text.size(); }
    };
    auto previous = SetHalvaneTextMeasurer(std::make_shared<TFixedMeasurer>());
    // The measurer is shared by the whole process. The guard puts the former one back however the
    // test ends, so later tests do not measure with fixed widths.
    const auto restore = qScopeGuard([previous] { SetHalvaneTextMeasurer(previous); });
    auto ds = MakeSmall(3);
    THalvane4Xlsx c;
    Configure(c, ds.get());
    c.SetAutoCalcColWidth(true);
    c.SetHeader({QStringLiteral("A header line")});
    // Column C is as wide as its caption: AMOUNT has 6 characters, so 7 digits, while the longest
    // value as shown, -0,25, has only 5. The 9 characters of column B include the control
    // character that is dropped from the written text.
    const QByteArray sheet = Entry(RunRead(c, "widths.xlsx"), kSheet);
    // Column A holds the header line (13 characters), B the longest name as shown (9), D a
    // date as shown (10).
    EXPECT_TRUE(sheet.contains("<cols><col min=\"1\" max=\"1\" width=\"14\"/>\r\n<col min=\"2\" max=\"2\" width=\"10\"/>\r\n"
                             "<col min=\"3\" max=\"3\" width=\"7\"/>\r\n<col min=\"4\" max=\"4\" width=\"11\"/>"))
        << sheet.toStdString();
}

// Covers the two limits of the format, 32767 characters in a cell and 1048576 rows in a sheet,
// each at its edge. Besides the message, the tests check what is left on disk after a failed run.
TEST_F(XlsxTest, LongTextsAndTheRowLimit)
{
    // A single memo field, so texts beyond any short string size can be stored.
    auto make = [](int length) {
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("T"), ftMemo);
        ds->Open();
        ds->AppendRecord({QVariant(), QString(length, QLatin1Char('x'))});
        ds->First();
        return ds;
    };
    {
        auto ds = make(32767);
        THalvane4Xlsx c;
        c.SetDataSet(ds.get());
        const QString strings = QString::fromUtf8(Entry(RunRead(c, "fits.xlsx"), kStrings));
        EXPECT_TRUE(strings.contains(QString(32767, QLatin1Char('x')) + "</t>"));
    }
    {
        auto ds = make(32768);
        THalvane4Xlsx c;
        c.SetDataSet(ds.get());
        c.SetFileName(FDir.filePath("long.xlsx"));
        try {
            c.Execute();
            // Reached only when Execute returns normally; without it a run that raises no error
            // would pass.
            ADD_FAILURE() << "no error";
        } catch (const EHalvaneError& e) {
            EXPECT_EQ(e.Message(), "String too large!");
        }
        // No package is saved.
        EXPECT_TRUE(NothingSaved(c.FileName()));
        // The same exporter and data set are used again after the failure, so this also shows that
        // a failed run leaves the object usable.
        c.SetAutoTruncateValue(true);
        const QString strings = QString::fromUtf8(Entry(RunRead(c, "cut.xlsx"), kStrings));
        // The tag ends on both sides fix the length at exactly 32767; without the leading one a
        // longer text would match as well.
        EXPECT_TRUE(strings.contains(">" + QString(32767, QLatin1Char('x')) + "</t>"));
    }
    {
        // Too long in the second cell of a row: an earlier package stays as it was.
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("ID"), ftInteger);
        ds->AddField(QStringLiteral("T"), ftMemo);
        ds->Open();
        ds->AppendRecord({QVariant(), 1, QStringLiteral("short")});
        ds->AppendRecord({QVariant(), 2, QString(32768, QLatin1Char('y'))});
        ds->First();
        THalvane4Xlsx c;
        c.SetDataSet(ds.get());
        // A footer is still to be written when the second record fails, so the error has to stop
        // the rest of the run too.
        c.SetFooter({"after"});
        const QString name = FDir.filePath("midrow.xlsx");
        QFile earlier(name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        // Closed before the export, so the old bytes are on disk and the file is not held open
        // while the run deals with the same name.
        earlier.close();
        c.SetFileName(name);
        EXPECT_THROW(c.Execute(), EHalvaneError);
        EXPECT_TRUE(NothingSaved(name, "earlier"));
    }
    {
        // Header lines fill the sheet: the caption row would be row 1,048,577.
        auto ds = MakeSmall(1);
        THalvane4Xlsx c;
        c.SetDataSet(ds.get());
        // Empty lines are enough, since each still takes a row. Rows 1 to 1048576 are then used
        // up, and the caption row is the first that does not fit.
        c.SetHeader(QStringList(TXlsxFileMaker::kMaxRows, QString()));
        c.SetFileName(FDir.filePath("full.xlsx"));
        try {
            c.Execute();
            ADD_FAILURE() << "no error";
        } catch (const EHalvaneError& e) {
            EXPECT_EQ(e.Message(), "Export is aborted. The number of lines in the XLSX sheet cannot exceed 1048576.");
        }
    }
}

// Looks at how cell formats, number formats, borders and fills are shared and numbered in the
// styles part. The checks go from a cell's style number to its xf and on to the font, fill or
// border that xf names.
TEST_F(XlsxTest, StyleTable)
{
    {
        // Two float columns with one format share cell format and number format 164.
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("A"), ftFloat);
        ds->AddField(QStringLiteral("B"), ftFloat);
        ds->Open();
        ds->AppendRecord({QVariant(), 1.0, 2.0});
        ds->First();
        THalvane4Xlsx c;
        Configure(c, ds.get());
        const TEntries e = RunRead(c, "share.xlsx");
        const QByteArray sheet = Entry(e, kSheet);
        // Formats 0 to 4 exist before the columns add theirs, so the shared column format is 5 and
        // the total is 6. A separate format for each column would give B2 the number 6 and a total
        // of 7.
        EXPECT_EQ(CellStyle(sheet, "A2"), 5);
        EXPECT_EQ(CellStyle(sheet, "B2"), 5);
        const QString styles = QString::fromUtf8(Entry(e, kStyles));
        EXPECT_TRUE(styles.contains("<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/>"));
        EXPECT_EQ(ParseStyles(Entry(e, kStyles)).XfCount, 6);
    }
    {
        // A thin black border is a border, not the empty one.
        auto ds = MakeSmall(1);
        THalvane4Xlsx c;
        Configure(c, ds.get());
        c.XlsxOptions().DataStyle.UseBorder = true;
        const TEntries e = RunRead(c, "border.xlsx");
        const TStyles s = ParseStyles(Entry(e, kStyles));
        // Border 0 is the empty one and the thin black one is added as 1. If the two were taken as
        // equal, the count would stay at 1 and the data cells would lose their lines.
        EXPECT_EQ(s.BorderCount, 2);
        ASSERT_GT(s.Xfs.size(), 4u);
        EXPECT_EQ(s.Xfs[4].BorderId, 1);
        // Only the data style asked for a border, so the caption format must stay on the empty
        // one.
        EXPECT_EQ(s.Xfs[3].BorderId, 0);
        EXPECT_TRUE(QString::fromUtf8(Entry(e, kStyles)).contains("<left style=\"thin\"><color indexed=\"64\"/>"));
    }
    {
        // Row strips: the style of strip s and column c; rows cycle through the strips.
        auto ds = MakeSmall(3);
        THalvane4Xlsx c;
        Configure(c, ds.get());
        c.XlsxOptions().StripStyleType = TMSEnums::ssRow;
        for (TColor color : {TColor(0x0000FF), TColor(0x00FF00)}) {
            TXlsxCellStyle& st = c.XlsxOptions().StripStylesList.Add().Options;
            st.UseBackground = true;
            st.BackgroundColor = color;
        }
        const TEntries e = RunRead(c, "strips.xlsx");
        const QByteArray sheet = Entry(e, kSheet);
        const TStyles s = ParseStyles(Entry(e, kStyles));
        // Goes from cell to format to fill. A missing cell or a number outside the table gives -1,
        // so the expectation fails instead of reading past the end.
        auto fillOf = [&](const char* ref) {
            const int xf = CellStyle(sheet, ref);
            return xf >= 0 && xf < int(s.Xfs.size()) ? s.Xfs[size_t(xf)].FillId : -1;
        };
        // A styles part starts with two reserved fills, 0 for none and 1 for a grey pattern, so
        // the strip colours are 2 and 3. Data rows 2, 3 and 4 take strips 0, 1 and 0. The caption
        // row is not part of the cycle and keeps fill 0.
        EXPECT_EQ(fillOf("B2"), 2);
        EXPECT_EQ(fillOf("B3"), 3);
        EXPECT_EQ(fillOf("B4"), 2);
        EXPECT_EQ(fillOf("A1"), 0);
    }
}

// Styles set by the event are registered while rows are being written, after the formats of the
// run. The test checks that the final table holds them all, that equal styles are reused and that
// the number format of the column is carried over.
TEST_F(XlsxTest, CustomStylesFromTheEvent)
{
    auto ds = MakeSmall(3);
    THalvane4Xlsx c;
    Configure(c, ds.get());
    // Row and Col are sheet positions counted from 1, with the caption row included, so row 3 is
    // the second record.
    c.OnGetDataParams = [](halvanexlsx::TGetDataParamsEvent& e) {
        // Row 3 bold; row 4 a style equal to the data style.
        if (e.Row == 3) {
            e.Style->Font.Bold = true;
            e.UseStyle = true;
        } else if (e.Row == 4 && e.Col == 2) {
            e.UseStyle = true;
        }
    };
    const TEntries e = RunRead(c, "custom.xlsx");
    const QByteArray sheet = Entry(e, kSheet);
    const TStyles s = ParseStyles(Entry(e, kStyles));
    // The declared count must match the xf elements actually written, although the custom formats
    // came in during the run.
    ASSERT_EQ(int(s.Xfs.size()), s.XfCount);
    for (const char* ref : {"A3", "B3", "C3", "D3", "E3"}) {
        SCOPED_TRACE(ref);
        const int xf = CellStyle(sheet, ref);
        ASSERT_GE(xf, 0);
        // A cell must not name a format beyond the table; the check also guards the indexing that
        // follows.
        ASSERT_LT(xf, s.XfCount);
        EXPECT_TRUE(s.FontBold[size_t(s.Xfs[size_t(xf)].FontId)]);
    }
    // The same column without the event keeps its number format.
    EXPECT_EQ(s.Xfs[size_t(CellStyle(sheet, "C3"))].NumFmtId, s.Xfs[size_t(CellStyle(sheet, "C2"))].NumFmtId);
    // Eight formats of the run and one bold variant of each of the four cell formats of
    // row 3; the style equal to the data style adds none.
    EXPECT_EQ(s.XfCount, 12);
    // Absent and unstyled cells give negative numbers, so this has to hold before the value is
    // used as an index.
    const int b4 = CellStyle(sheet, "B4");
    ASSERT_GT(b4, 0);
    EXPECT_FALSE(s.FontBold[size_t(s.Xfs[size_t(b4)].FontId)]);
}

TEST_F(XlsxTest, MendedPackages)
{
    {
        auto ds = MakeSmall(1);
        THalvane4Xlsx c;
        Configure(c, ds.get());
        // A slash is not allowed in a sheet name and becomes an underscore, while & and < are
        // legal there and only need escaping in the XML. Both parts that carry the name must agree
        // on it.
        c.SetSheetName(QStringLiteral("a&b<c/d"));
        const TEntries e = RunRead(c, "name.xlsx");
        EXPECT_TRUE(Entry(e, "xl/workbook.xml").contains("<sheet name=\"a&amp;b&lt;c_d\""));
        EXPECT_TRUE(Entry(e, "docProps/app.xml").contains("<vt:lpstr>a&amp;b&lt;c_d</vt:lpstr>"));
        EXPECT_TRUE(EntryNames(e).contains(kSheet));
        const QByteArray types = Entry(e, "[Content_Types].xml");
        // The package has no theme part, so the content types must not declare one.
        EXPECT_FALSE(types.contains("theme"));
        EXPECT_TRUE(types.contains("PartName=\"/xl/worksheets/sheet1.xml\""));
    }
    {
        // No row at all, widths spliced in.
        auto ds = MakeSmall(0);
        THalvane4Xlsx c;
        Configure(c, ds.get());
        // Without captions and records no row is written. The column widths still have to come
        // ahead of sheetData, the order the sheet schema requires.
        c.SetAllowCaptions(false);
        c.SetAutoCalcColWidth(true);
        const QByteArray sheet = Entry(RunRead(c, "empty.xlsx"), kSheet);
        EXPECT_TRUE(sheet.contains("</cols>\r\n<sheetData></sheetData>")) << sheet.toStdString();
    }
    {
        // An error in the third row: the folder goes, no package is saved.
        const QStringList before = QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs);
        auto ds = MakeSmall(3);
        THalvane4Xlsx c;
        Configure(c, ds.get());
        c.SetFooter({"after"});
        QStringList during;
        c.OnGetExportText = [&during](THalvane4* sender, int, QString&) {
            // The counter is still 2 while the third record is being exported. The folders are
            // listed before the throw, because the run's own folder is gone once Execute has
            // passed the error on.
            if (sender->RecordCounter() == 2) {
                during = QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs);
                throw EHalvaneError(QStringLiteral("stop at row 3"));
            }
        };
        c.SetFileName(FDir.filePath("failed.xlsx"));
        EXPECT_THROW(c.Execute(), EHalvaneError);
        // The run's own folder, in the program's folder of temporary files, while it ran.
        EXPECT_EQ(during.size(), before.size() + 1);
        EXPECT_TRUE(NothingSaved(c.FileName()));
        EXPECT_EQ(QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs), before);
    }
    {
        // Aborted before the first row: no package, no folder.
        const QStringList before = QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs);
        auto ds = MakeSmall(3);
        THalvane4Xlsx c;
        Configure(c, ds.get());
        c.OnBeginExport = [](THalvane4* sender) { sender->Abort(); };
        c.SetFileName(FDir.filePath("aborted.xlsx"));
        // An abort is not an error: Execute returns normally, and an exception here would fail the
        // test.
        c.Execute();
        EXPECT_TRUE(NothingSaved(c.FileName()));
        EXPECT_EQ(QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs), before);
    }
}

// Sets each compared property by hand, saves the style to an ini section and loads it into a fresh
// object. The font and background colours are not symmetric, so swapped colour bytes would show up
// as a difference.
TEST(XlsxStyles, StyleFilesRoundTrip)
{
    QTemporaryDir dir;
    TXlsxCellStyle s;
    s.Font.Name = QStringLiteral("Arial");
    s.Font.Size = 14;
    s.Font.Color = 0x0000FF;
    s.Font.Bold = s.Font.Underline = true;
    s.UseBackground = true;
    s.BackgroundColor = 0x00FFFF;
    s.Alignment = TMSEnums::caRight;
    s.VerticalAligment = TMSEnums::cvaMiddle;
    s.UseBorder = true;
    s.Border.Style = TMSEnums::xbsDouble;
    s.Border.Color = 0x808080;
    s.NumericFormat = QStringLiteral("0.000");
    const QString file = dir.filePath(QStringLiteral("styles.ini"));
    {
        // The block ends the writing object's life after UpdateFile, so the second one has to read
        // the values from disk.
        TQIniFile ini(file);
        s.SaveToIni(ini, QStringLiteral("Data"));
        ini.UpdateFile();
    }
    TQIniFile ini(file);
    TXlsxCellStyle back;
    back.LoadFromIni(ini, QStringLiteral("Data"));
    EXPECT_TRUE(back.Font == s.Font);
    EXPECT_EQ(back.UseBackground, s.UseBackground);
    EXPECT_EQ(back.BackgroundColor, s.BackgroundColor);
    EXPECT_EQ(back.Alignment, s.Alignment);
    EXPECT_EQ(back.VerticalAligment, s.VerticalAligment);
    EXPECT_EQ(back.UseBorder, s.UseBorder);
    EXPECT_TRUE(back.Border == s.Border);
    EXPECT_EQ(back.NumericFormat, s.NumericFormat);
}

// Checks that the switches survive a template saved by one exporter and loaded by a new one.
TEST(XlsxStyles, TemplateKeepsTheXlsxSwitches)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.ini"));
    {
        THalvane4Xlsx c;
        c.SetAutoTruncateValue(true);
        c.SetAutoCalcColWidth(true);
        c.SetRightToLeft(true);
        TQIniFile ini(file);
        c.SaveTemplate(ini);
        ini.UpdateFile();
    }
    TQIniFile ini(file);
    THalvane4Xlsx back;
    back.LoadTemplate(ini);
    EXPECT_TRUE(back.AutoTruncateValue());
    EXPECT_TRUE(back.AutoCalcColWidth());
    EXPECT_TRUE(back.RightToLeft());
    // Reads the key directly to fix its section and name, which a round trip alone would not
    // notice if saving and loading changed together. The default of false makes a missing key
    // fail.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("XLSX"), QStringLiteral("RightToLeft"), false));
}
