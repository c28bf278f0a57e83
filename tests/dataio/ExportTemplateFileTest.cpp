/*
 * Checks that an export engine's settings survive the way into a template file and back. The
 * golden tests fill an engine, save it through the fixture's Save, compare the bytes with a stored
 * file, load them into a fresh engine and save that one again, which must give the same bytes. The
 * other tests write a template by hand or edit a saved one, then look at what Load makes of
 * missing keys, unknown names and numbers out of range. Templates in the older layout, with
 * sections such as [GENERAL] and [FORMATS], go through the same Load. The tests share the
 * fixture's temporary directory for their files.
 */
#include "dataio/export/ExportEngine.h"
#include "tests/exportkit/ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4Xlsx.h"

#include <cmath>
#include <functional>
#include <vector>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// GoogleTest builds a new fixture for each test, so every test has its own directory, and file
// names such as strips.exp need to be unique only within one test.
class ExportTemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the test body creates an engine. The golden files are compared byte for
        // byte, so the format defaults written into them must not depend on the machine.
        exporttest::UseFixedFormatDefaults();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Path
        // without checking the directory again.
        ASSERT_TRUE(Dir.isValid());
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // A file that cannot be opened gives an empty array. The golden tests therefore assert that
    // the golden bytes are not empty before they compare, which tells a missing file from a
    // different one.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file is opened without text translation, so the \r\n in the literals reaches the disk as
    // written. An earlier file of that name is replaced. A failed open ends this helper with a
    // fatal failure but does not end the test that called it.
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Points the engine at the file and the root section before SaveToIni, which takes no
    // arguments of its own. The path, the section and the handler stay set on the engine
    // afterwards, so a second Save on the same engine sets them again.
    static bool Save(TExportEngine& engine, const QString& path)
    {
        engine.SetIniFileName(path);
        engine.SetIniSection(TExportEngine::kTemplateSection);
        // Decides for each property offered by the save whether it is written, by asking the
        // engine itself. This is how a CSV template comes out without the SQL group. The handler
        // holds a reference to the engine, so it must not be used after that engine is gone.
        engine.SetIniPropertyHandler([&engine](QObject*, const QByteArray& property, bool& accept) {
            accept = engine.StoresProperty(property);
        });
        return engine.SaveToIni();
    }
    // Sets the same path and section as Save but no property handler, so the contents of the file
    // decide what is read. The engine may already hold values; several tests set some first to see
    // which of them a load keeps.
    static bool Load(TExportEngine& engine, const QString& path)
    {
        engine.SetIniFileName(path);
        engine.SetIniSection(TExportEngine::kTemplateSection);
        return engine.LoadFromIni();
    }
    QTemporaryDir Dir;
};

// A workbook font with no default in any field.
TxlsFont OddXlsFont()
{
    // Called by both the Set and the Check function of the workbook case, so the expected font
    // cannot drift from the stored one.
    TxlsFont f;
    f.Size = 17;
    f.Style = xfsBold | xfsItalic | xfsStrikeOut;
    f.Color = clrDarkTeal;
    f.Script = fscSuperscript;
    f.Underline = fulDoubleAccounting;
    f.Charset = 204;
    f.Name = QStringLiteral("DejaVu Serif");
    return f;
}

// Six workbook borders, each with its own style and colour.
TxlsBorders OddXlsBorders()
{
    // The six pairs differ from one another, so a border that was stored or read under another
    // side's name shows up in the comparison.
    return {{bstThin, clrRed},    {bstMedium, clrGreen},
            {bstDashed, clrBlue}, {bstSlantedDashDot, clrTeal},
            {bstHair, clrLime},   {bstDouble, clrViolet}};
}

// A style font with no default in any field; n tells two apart.
TMSFont OddFont(int n)
{
    // The number n goes into the name, the size and the colour: OddFont(1) is "DejaVu Sans Mono 1"
    // with size 14 and colour 0x102031. Two styles that swapped their fonts would therefore not
    // compare equal.
    TMSFont f;
    f.Name = QStringLiteral("DejaVu Sans Mono %1").arg(n);
    f.Size = 13 + n;
    f.Bold = true;
    f.Italic = true;
    f.Underline = true;
    f.StrikeOut = true;
    f.Color = 0x102030 + n;
    f.Charset = 204;
    return f;
}

// Goes from engine to file, to a second engine and to a second file. Both files must equal the
// golden one, so a stored setting that is lost or changed by loading is found even if no
// expectation names it.
TEST_F(ExportTemplateFileTest, CsvTemplateMatchesTheGoldenFileAndLoadsBackEqual)
{
    TExportEngine engine;
    engine.SetExportType(aeCSV);
    engine.FileName = QStringLiteral("/tmp/out/items.csv");
    engine.Options()->ExportMode = exmNumber;
    engine.Options()->ExportRecCount = 250;
    engine.Options()->SkipRecCount = 3;
    engine.ExportedFields = {QStringLiteral("ID"), QStringLiteral("FULL NAME")};
    engine.FieldCaptions = {QStringLiteral("Id"), QStringLiteral("Say \"hi\"")};
    // The empty second line must survive as a line of its own. Together with the quotes in the
    // caption above and the braces here it tests how lists of texts are written and split again.
    engine.Header = {QStringLiteral("-- {query_text}"), QString()};
    engine.Formats()->DecimalSeparator = QLatin1Char(',');
    engine.Formats()->NullString = QStringLiteral("<null>");
    // The separator is the tab character, code 9, so the template has to carry a control character
    // through a text file.
    engine.ASCIIOptions()->SetCSVComma(QChar(9));
    engine.ASCIIOptions()->SetCSVQuote(QLatin1Char('\''));
    engine.ASCIIOptions()->SetCSVQuoteCaptions(false);
    // Set although the format is CSV. The value must stay out of the file, and the loaded engine's
    // table name is expected to be empty below.
    engine.SQLOptions()->TableName = QStringLiteral("NOT_STORED_FOR_CSV");
    const QString path = Path(QStringLiteral("csv.exp"));
    ASSERT_TRUE(Save(engine, path));
    // With this variable set, the fresh output is put beside the golden file under the name ending
    // in .new, and the comparison still runs against the old one. QFile::copy does not overwrite,
    // so an earlier .new file has to be removed first.
    if (qEnvironmentVariableIsSet("HARLOCK_WRITE_GOLDEN"))
        QFile::copy(path, QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/export-csv.exp.new"));
    const QByteArray golden = Read(QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/export-csv.exp"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Read(path), golden);

    // The second engine is given no export type, so the format has to come from the file as well.
    TExportEngine loaded;
    ASSERT_TRUE(Load(loaded, path));
    // A different name keeps the first file in place. If loading dropped or altered a stored
    // value, this second save would differ from the golden bytes.
    const QString again = Path(QStringLiteral("again.exp"));
    ASSERT_TRUE(Save(loaded, again));
    EXPECT_EQ(Read(again), golden);
    // The direct checks show that the values arrive in the fields the program reads, and not
    // merely that two saves agree.
    EXPECT_EQ(loaded.ASCIIOptions()->CSVComma(), QChar(9));
    EXPECT_EQ(loaded.Formats()->NullString, QStringLiteral("<null>"));
    EXPECT_EQ(loaded.Options()->ExportMode, exmNumber);
    EXPECT_TRUE(loaded.SQLOptions()->TableName.isEmpty());
}

// Saves an engine with default settings for each format and searches the text for the section
// headings of the three option groups.
TEST_F(ExportTemplateFileTest, FormatGroupsAreStoredOnlyForTheirFormats)
{
    // Each flag says whether the section of that group must be in the file; false means that it
    // must be missing.
    struct TCase {
        TAllowedExport Type;
        bool Ascii;
        bool Mdb;
        bool Sql;
    };
    // TXT and CSV share the ASCII group, MDB and SQL have one group each, and XLS and XML have
    // none of the three.
    const TCase cases[] = {
        {aeXLS, false, false, false}, {aeTXT, true, false, false}, {aeCSV, true, false, false},
        {aeMDB, false, true, false},  {aeSQL, false, false, true}, {aeXML, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(ExportFileExtension(c.Type).toStdString());
        TExportEngine engine;
        engine.SetExportType(c.Type);
        const QString path = Path(ExportFileExtension(c.Type) + QStringLiteral(".exp"));
        ASSERT_TRUE(Save(engine, path));
        const QByteArray text = Read(path);
        // The brackets belong to the text searched for, so the group's name inside some value does
        // not count as its section.
        EXPECT_EQ(text.contains("[ExportOptions\\ASCIIOptions]"), c.Ascii);
        EXPECT_EQ(text.contains("[ExportOptions\\MDBOptions]"), c.Mdb);
        EXPECT_EQ(text.contains("[ExportOptions\\SQLOptions]"), c.Sql);
        // Expected to be missing for each of these formats, the XML case included.
        EXPECT_FALSE(text.contains("XMLOptionsEx"));
        // The workbook's strip type is written for each of these formats, so it does not belong to
        // the format groups above. It is stored by the name of its enumeration value, not by
        // number.
        EXPECT_TRUE(text.contains("XLSStripType=ssNone"));
    }
}

// Each part writes a small template by hand and loads it into a fresh engine. Where the point is
// that an old value stays, the engine is given that value before the load.
TEST_F(ExportTemplateFileTest, LoadingKeepsWhatTheFileDoesNotSay)
{
    // A missing ExportType keeps the format, an unknown enumeration name keeps the mode, a
    // missing field list empties it, and a section that only contains the root's name is
    // another object's.
    Write(QStringLiteral("partial.exp"), "[ExportOptions]\r\nFileName=/x/y.txt\r\n"
                                         "[ExportOptions\\Options]\r\nExportMode=exmSomething\r\n"
                                         "SkipRecCount=12\r\n"
                                         "[XExportOptionsY]\r\nFileName=/not/this\r\n");
    // The three settings below are the ones the file leaves out or spells in an unknown way. Two
    // must stay as they are and the field list must be emptied.
    TExportEngine engine;
    engine.SetExportType(aeTXT);
    engine.Options()->ExportMode = exmNumber;
    engine.ExportedFields = {QStringLiteral("A")};
    ASSERT_TRUE(Load(engine, Path(QStringLiteral("partial.exp"))));
    EXPECT_EQ(engine.ExportType(), aeTXT);
    EXPECT_EQ(engine.FileName, QStringLiteral("/x/y.txt"));
    // exmSomething matches no mode, so exmNumber stays, while SkipRecCount from the same section
    // is still read as 12. One bad value does not stop the rest of its section.
    EXPECT_EQ(engine.Options()->ExportMode, exmNumber);
    EXPECT_EQ(engine.Options()->SkipRecCount, 12);
    EXPECT_TRUE(engine.ExportedFields.isEmpty());

    // Extra cells, links and notes: a place out of range is clamped, a number that is no finite
    // value or a type or style without a name is not taken.
    Write(QStringLiteral("cells.exp"),
          "[ExportOptions]\r\n"
          "[ExportOptions\\XLSCells]\r\nItem0=ExportOptions\\XLSCells\\Item0\r\n"
          "[ExportOptions\\XLSCells\\Item0]\r\nCellType=ctNothing\r\nCol=70000\r\nRow=-3\r\n"
          "NumericValue=nan\r\nDateTimeValue=inf\r\nStringValue=kept\r\n"
          "[ExportOptions\\XLSHyperlinks]\r\nItem0=ExportOptions\\XLSHyperlinks\\Item0\r\n"
          "[ExportOptions\\XLSHyperlinks\\Item0]\r\nCol=-4\r\nRow=99999\r\nStyle=hlsNothing\r\n"
          "Title=kept\r\n"
          "[ExportOptions\\XLSNotes]\r\nItem0=ExportOptions\\XLSNotes\\Item0\r\n"
          "[ExportOptions\\XLSNotes\\Item0]\r\nRow=-1\r\nCol=70000\r\nLines=seen\r\n");
    TExportEngine cells;
    ASSERT_TRUE(Load(cells, Path(QStringLiteral("cells.exp"))));
    ASSERT_EQ(cells.XLSComponent()->Cells().Count(), 1);
    const TxlsCell& cell = cells.XLSComponent()->Cells().Items(0);
    // Col=70000 is brought down to 65535 and Row=-3 up to 0.
    EXPECT_EQ((std::vector<int>{cell.Col, cell.Row}), (std::vector<int>{65535, 0}));
    // The text nan is not taken, so the new cell's own 0 stays.
    EXPECT_EQ(cell.NumericValue, 0);
    // The text inf is not taken either. The test asks for a finite number and does not fix which
    // one a new cell starts with.
    EXPECT_TRUE(std::isfinite(cell.DateTimeValue));
    EXPECT_EQ(cell.StringValue, QStringLiteral("kept"));
    // ctNothing names no cell type, so the cell keeps the type it was created with.
    EXPECT_EQ(cell.CellType, TxlsExtrasEnums::ctString);
    ASSERT_EQ(cells.XLSComponent()->Hyperlinks().Count(), 1);
    const TxlsHyperlink& link = cells.XLSComponent()->Hyperlinks().Items(0);
    // Col=-4 becomes 0 and Row=99999 becomes 65535, the same limits as for the cells.
    EXPECT_EQ((std::vector<int>{link.Col, link.Row}), (std::vector<int>{0, 65535}));
    // hlsNothing names no style, so the link keeps the one it was created with, while Title beside
    // it is read.
    EXPECT_EQ(link.Style, TxlsExtrasEnums::hlsURL);
    EXPECT_EQ(link.Title, QStringLiteral("kept"));
    ASSERT_EQ(cells.XLSComponent()->Notes().Count(), 1);
    const TxlsNote& note = cells.XLSComponent()->Notes().Items(0);
    // The pair is row first and column second, the other way round from the cells and links above:
    // Row=-1 gives 0 and Col=70000 gives 65535.
    EXPECT_EQ((std::vector<int>{note.Row, note.Col}), (std::vector<int>{0, 65535}));
    // A plain text without separators reads as a list of one line.
    EXPECT_EQ(note.Lines, QStringList{QStringLiteral("seen")});

    // Field formats and strip styles: a rotation, indent or width out of range is clamped,
    // an aggregate without a name is not taken.
    Write(QStringLiteral("formats.exp"),
          "[ExportOptions]\r\n"
          "[ExportOptions\\XLSFieldFormats]\r\nItem0=ExportOptions\\XLSFieldFormats\\Item0\r\n"
          "Item1=ExportOptions\\XLSFieldFormats\\Item1\r\n"
          "[ExportOptions\\XLSFieldFormats\\Item0]\r\nFieldName=A\r\nRotation=300\r\nIndent=20\r\n"
          "Width=-5\r\nAggregate=aggBogus\r\n"
          "[ExportOptions\\XLSFieldFormats\\Item1]\r\nFieldName=B\r\nRotation=-1\r\nIndent=7\r\n"
          "Width=12\r\nAggregate=aggavg\r\n"
          "[ExportOptions\\XLSStripStyles]\r\nItem0=ExportOptions\\XLSStripStyles\\Item0\r\n"
          "[ExportOptions\\XLSStripStyles\\Item0]\r\nRotation=256\r\nIndent=16\r\n");
    // Item0 holds values beyond the limits. Item1 has one rotation below the range and otherwise
    // values that must pass unchanged.
    TExportEngine formats;
    ASSERT_TRUE(Load(formats, Path(QStringLiteral("formats.exp"))));
    const TxlsFieldFormats& fields = formats.XLSComponent()->FieldFormats();
    ASSERT_EQ(fields.Count(), 2);
    // The expected values of one field format after loading, in the order of the items in the
    // file.
    struct TFieldCase {
        QString FieldName;
        int Rotation, Indent, Width;
        TxlsAggregate Aggregate;
    };
    // Rotation 300 gives 255, indent 20 gives 15 and width -5 gives 0; aggBogus leaves aggNone. In
    // the second item rotation -1 gives 0 while 7 and 12 stay. Its aggavg, written in lower case,
    // still finds aggAvg, so the names are compared without regard to case.
    const TFieldCase expected[] = {{QStringLiteral("A"), 255, 15, 0, aggNone},
                                   {QStringLiteral("B"), 0, 7, 12, aggAvg}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TxlsFieldFormat& f = fields.Items(i);
        EXPECT_EQ(f.FieldName, expected[i].FieldName);
        EXPECT_EQ((std::vector<int>{f.Rotation, f.Indent, f.Width}),
                  (std::vector<int>{expected[i].Rotation, expected[i].Indent, expected[i].Width}));
        EXPECT_EQ(f.Aggregate, expected[i].Aggregate);
    }
    ASSERT_EQ(formats.XLSComponent()->StripStyles().Count(), 1);
    // The file holds 256 and 16, one above each limit, so this fixes the limits at exactly 255 and
    // 15.
    EXPECT_EQ((std::vector<int>{formats.XLSComponent()->StripStyles().Items(0).Rotation,
                                formats.XLSComponent()->StripStyles().Items(0).Indent}),
              (std::vector<int>{255, 15}));

    // An empty sheet title is read as it stands; the workbook names such a sheet "Sheet1".
    Write(QStringLiteral("title.exp"),
          "[ExportOptions]\r\n"
          "[ExportOptions\\XLSOptions]\r\nSheetTitle=\r\nPageHeader=Top\r\n");
    TExportEngine titled;
    ASSERT_TRUE(Load(titled, Path(QStringLiteral("title.exp"))));
    EXPECT_EQ(titled.XLSSheetTitle, QString());
    EXPECT_EQ(titled.XLSPageHeader, QStringLiteral("Top"));
    // The engine's own field stays empty while the workbook's options supply the name, so the two
    // must not be taken for the same value.
    EXPECT_EQ(titled.XLSOptions().SheetTitle(), QStringLiteral("Sheet1"));

    Write(QStringLiteral("other.exp"), "[XExportOptionsY]\r\nFileName=/not/this\r\n");
    // The section's name contains ExportOptions but is not equal to it, so nothing is read. Load
    // still reports success: a file without the root section is no error and leaves the engine as
    // it was.
    TExportEngine untouched;
    untouched.FileName = QStringLiteral("kept");
    ASSERT_TRUE(Load(untouched, Path(QStringLiteral("other.exp"))));
    EXPECT_EQ(untouched.FileName, QStringLiteral("kept"));
}

// These files use plain section names and mostly store choices as numbers. They go through the
// same Load helper as the current layout, so the engine itself has to tell the two layouts apart.
TEST_F(ExportTemplateFileTest, LegacyTemplatesAreRead)
{
    Write(QStringLiteral("legacy-csv.exp"), "[GENERAL]\r\nFileName=c:\\out\\data.csv\r\nExportType=7\r\n"
                                            "ShowFile=1\r\nExportRecCount=40\r\n"
                                            "[FORMATS]\r\nInteger=0\r\nFloat=0.000\r\nNullString=-\r\n"
                                            "[FIELDS]\r\nField0=ID\r\nField1=NAME\r\n"
                                            "[HEADER]\r\nLine0={query_text}\r\n"
                                            "[CSV]\r\nComma=#9\r\nQuote=\r\nQuoteStrings=0\r\n");
    TExportEngine csv;
    // Both values are set to show two different rules: captions are reset because their key is
    // missing from a known section, while the export mode has no place in this layout and is left
    // alone.
    csv.Options()->AllowCaptions = false;
    csv.Options()->ExportMode = exmAll;
    ASSERT_TRUE(Load(csv, Path(QStringLiteral("legacy-csv.exp"))));
    // Number 7 stands for CSV in this layout.
    EXPECT_EQ(csv.ExportType(), aeCSV);
    EXPECT_EQ(csv.FileName, QStringLiteral("c:\\out\\data.csv"));
    EXPECT_TRUE(csv.Options()->ShowFile);
    EXPECT_EQ(csv.Options()->ExportRecCount, 40);
    EXPECT_TRUE(csv.Options()->AllowCaptions); // missing: the default, not the old value
    EXPECT_EQ(csv.Options()->ExportMode, exmAll); // not stored
    EXPECT_EQ(csv.Formats()->IntegerFormat, QStringLiteral("0"));
    EXPECT_TRUE(csv.Formats()->CurrencyFormat.isEmpty()); // missing: the currency default
    EXPECT_EQ(csv.Formats()->NullString, QStringLiteral("-"));
    EXPECT_EQ(csv.ExportedFields, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(csv.Header, QStringList{QStringLiteral("{query_text}")});
    // Comma=#9 is a character given by its code, here the tab, and not the two characters # and 9.
    EXPECT_EQ(csv.ASCIIOptions()->CSVComma(), QChar(9));
    // An empty Quote entry gives the null character, which means that a present but empty key
    // differs from a missing one.
    EXPECT_EQ(csv.ASCIIOptions()->CSVQuote(), QChar());
    EXPECT_FALSE(csv.ASCIIOptions()->CSVQuoteStrings());
    // The file has no key for quoting captions, so it is on, while QuoteStrings=0 turns off the
    // quoting of strings.
    EXPECT_TRUE(csv.ASCIIOptions()->CSVQuoteCaptions());

    // Pairs the number in the file with the strip type expected after loading.
    struct TStrip {
        const char* Value;
        TxlsStripType Expected;
    };
    // Numbers 2 and 0 are known and give rows and none. Numbers 5 and -1 lie outside the range and
    // leave the strip type that was set before the load.
    for (const TStrip& s : {TStrip{"2", TExportEnums::ssRow}, TStrip{"5", TExportEnums::ssCol},
                            TStrip{"-1", TExportEnums::ssCol}, TStrip{"0", TExportEnums::ssNone}}) {
        SCOPED_TRACE(s.Value);
        // The section heading is in lower case here, so section names have to match without regard
        // to case. Each round replaces the file of the round before.
        Write(QStringLiteral("legacy-xls.exp"),
              "[general]\r\nExportType=0\r\n[XLS]\r\nStripType=" + QByteArray(s.Value) + "\r\n");
        TExportEngine xls;
        // The starting value differs from the results expected for 2 and 0, so a kept value and a
        // value that was read cannot be confused.
        xls.XLSStripType = TExportEnums::ssCol;
        ASSERT_TRUE(Load(xls, Path(QStringLiteral("legacy-xls.exp"))));
        EXPECT_EQ(xls.XLSStripType, s.Expected);
        // The [XLS] section holds nothing but the strip type, so the footer text and the automatic
        // column width show the defaults for missing keys.
        EXPECT_EQ(xls.XLSPageFooter, QStringLiteral("Page &P of &N"));
        EXPECT_TRUE(xls.XLSAutoCalcColWidth);
    }

    Write(QStringLiteral("legacy-misc.exp"), "[GENERAL]\r\nExportType=99\r\n"
                                             "[ACCESS]\r\nTableName=T1\r\nCreateTable=0\r\n");
    TExportEngine misc;
    // Chosen before the load so that the unknown number 99 has a format to leave in place.
    misc.SetExportType(aeMDB);
    ASSERT_TRUE(Load(misc, Path(QStringLiteral("legacy-misc.exp"))));
    EXPECT_EQ(misc.ExportType(), aeMDB); // an unknown number keeps the format
    EXPECT_EQ(misc.MDBOptions()->TableName, QStringLiteral("T1"));
    // CreateTable=0 in the [ACCESS] section arrives in AutoCreateTable.
    EXPECT_FALSE(misc.MDBOptions()->AutoCreateTable);
}

// Every stored setting of the workbook, paged and styled formats comes back from its own file.
TEST_F(ExportTemplateFileTest, FormatTemplatesMatchTheirGoldenFilesAndLoadBackEqual)
{
    // Golden is both the name of the stored file and the name used in the temporary directory. Set
    // fills the engine that is saved and Check looks at a different engine that was loaded, so the
    // two share nothing but the file.
    struct TCase {
        const char* Golden;
        TAllowedExport Type;
        std::function<void(TExportEngine&)> Set;
        std::function<void(TExportEngine&)> Check;
    };
    // Check does not repeat every value from Set. The rest is covered by the second save in the
    // loop below, whose bytes must equal the golden file. A new stored setting needs a line in Set
    // and a new golden file; a line in Check adds a direct look at the field.
    const TCase cases[] = {
        {"export-xls.exp", aeXLS,
         [](TExportEngine& e) {
             // Some workbook settings are fields of the engine itself and others live in the
             // options of its workbook component. The case fills both, since both go into the same
             // template.
             e.XLSPageHeader = QStringLiteral("Stock &D");
             e.XLSSheetTitle = QStringLiteral("Goods");
             e.XLSStripType = TExportEnums::ssRow;
             e.XLSPageFooter = QStringLiteral("p. &P");
             e.XLSPageBackground = QStringLiteral("/srv/paper.bmp");
             TXLSOptions& o = e.XLSComponent()->Options();
             o.DataFormat.Wrap = true;
             o.DataFormat.Rotation = 45;
             o.DataFormat.Indent = 3;
             o.HeaderFormat.FieldName = QStringLiteral("TOP");
             o.CaptionsFormat.Font.Style = xfsBold | xfsItalic;
             o.CaptionsFormat.Fill = {clrYellow, ptSolid, clrBlue};
             // One diagonal border is set alone here, while the footer below gets six borders at
             // once, so both a single border and a full set are covered.
             o.CaptionsFormat.Borders.DiagUp = {bstDashDot, clrRed};
             o.NoteFormat.Gradient = ngrFromCorner;
             o.FooterFormat.Font = OddXlsFont();
             o.NoteFormat.Font = OddXlsFont();
             o.NoteFormat.BackgroundColor = 0x123456;
             o.NoteFormat.ForegroundColor = 0x654321;
             o.NoteFormat.FillType = nftGradient;
             o.NoteFormat.Transparency = 35;
             o.NoteFormat.Orientation = xlrCounterClockWise;
             o.NoteFormat.Alignment = {halCenter, valBottom};
             o.FooterFormat.Borders = OddXlsBorders();
             o.FooterFormat.Alignment = {halFill, valJustify};
             // Add returns a reference to the new item inside the list, and the lines below fill
             // it in place.
             TxlsFieldFormat& price = e.XLSComponent()->FieldFormats().Add();
             price.FieldName = QStringLiteral("PRICE");
             price.Width = 14;
             price.Aggregate = aggSum;
             price.Alignment.Horizontal = halRight;
             price.Wrap = true;
             price.Rotation = 90;
             price.Indent = 2;
             // This reference is not used after the second Add below, which could move the items.
             TxlsFormat& strip = e.XLSComponent()->StripStyles().Add();
             strip.Fill.Background = clrLightBlue;
             strip.Wrap = true;
             strip.Rotation = 15;
             strip.Indent = 1;
             // The second strip differs in its font name alone, so the order of the two items can
             // be checked after loading.
             e.XLSComponent()->StripStyles().Add().Font.Name = QStringLiteral("Courier New");
             // The third number is the last column: Check finds LastCol equal to 3.
             e.XLSComponent()->MergedCells().Add() = {1, 1, 3, 1};
             // Made through AddHyperlink and not by adding to the list directly. The link's font
             // is not touched here, yet Check expects a single underline, so that has to be part
             // of a new link and survive the file.
             TxlsHyperlink& link = e.XLSComponent()->AddHyperlink();
             link.Col = 2;
             link.Row = 9;
             link.Style = TxlsExtrasEnums::hlsLocalFile;
             link.Target = QStringLiteral("/srv/a b.txt");
             link.Title = QStringLiteral("Readme");
             link.ScreenTip = QStringLiteral("Open it");
             link.Format.Indent = 4;
             TxlsNote& note = e.XLSComponent()->AddNote();
             note.Col = 3;
             note.Row = 4;
             // The comma inside the first line must not split it, so the list of lines has to be
             // written in a form that protects its separator.
             note.Lines = {QStringLiteral("Checked, twice"), QStringLiteral("by me")};
             note.Format.Transparency = 40;
             TxlsChart& chart = e.XLSComponent()->Charts().Add();
             chart.Style = TxlsChartEnums::xcsPie3d;
             chart.Title = QStringLiteral("Stock");
             chart.ShowLegend = false;
             chart.LegendPlacement = TxlsChartEnums::clpTop;
             chart.CategoryLabelsColumn = QStringLiteral("NAME");
             chart.AutoColor = false;
             chart.CategoryLabelsType = TxlsChartEnums::rtCustom;
             chart.Position.PositionType = TxlsChartEnums::cptCustom;
             // Y2 is the last of the four numbers, as Check finds 20 there.
             chart.Position.CustomPosition = {2, 8, 3, 20};
             chart.Position.AutoPosition.Placement = TxlsChartEnums::cpRight;
             chart.Position.AutoPosition.Height = 12;
             chart.Position.AutoPosition.Left = 2;
             chart.Position.AutoPosition.Top = 3;
             chart.Position.AutoPosition.Width = 7;
             // The order is Col1, Col2, Row1, Row2, so this range covers columns 1 to 3 and rows 2
             // to 9. Writing it as column, row, column, row would give a different range.
             chart.CategoryLabels = {1, 3, 2, 9};
             TxlsChartSeries& series = chart.Series.Add();
             series.DataColumn = QStringLiteral("PRICE");
             series.Title = QStringLiteral("Prices");
             series.Color = clrRed;
             // The first series names a data column and this one has a range of cells, so both
             // ways to point at data are stored. The first reference is not used after this Add.
             TxlsChartSeries& custom = chart.Series.Add();
             custom.DataRangeType = TxlsChartEnums::rtCustom;
             // Columns 1 to 1 and rows 2 to 9, in the same order as the category labels above.
             custom.DataRange = {1, 1, 2, 9};
             // The cell holds a date, a number, a text and a boolean at the same time, although
             // its type selects the date. The values that are not selected must be stored too.
             TxlsCell& cell = e.XLSComponent()->Cells().Add();
             cell.Col = 4;
             cell.Row = 12;
             cell.CellType = TxlsExtrasEnums::ctDateTime;
             // The fraction .75 has an exact binary form, so Check can compare with EXPECT_EQ and
             // needs no tolerance. The same holds for the 2.5 below.
             cell.DateTimeValue = 46022.75;
             cell.DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn");
             cell.NumericValue = 2.5;
             cell.StringValue = QStringLiteral("Total, net");
             cell.BooleanValue = true;
             cell.NumericFormat = QStringLiteral("0.000");
             cell.Format.Rotation = 30;
             cell.Format.Font.Style = xfsBold;
             cell.Format.Fill = {clrYellow, ptSolid, clrBlack};
             // The golden comparison would fail if the separator found its way into a workbook
             // template.
             e.ASCIIOptions()->SetCSVComma(QLatin1Char('|')); // not stored for XLS
         },
         [](TExportEngine& e) {
             EXPECT_EQ(e.XLSPageHeader, QStringLiteral("Stock &D"));
             EXPECT_EQ(e.XLSSheetTitle, QStringLiteral("Goods"));
             EXPECT_EQ(e.XLSStripType, TExportEnums::ssRow);
             EXPECT_EQ(e.XLSPageFooter, QStringLiteral("p. &P"));
             EXPECT_EQ(e.XLSPageBackground, QStringLiteral("/srv/paper.bmp"));
             const TXLSOptions& o = e.XLSComponent()->Options();
             EXPECT_TRUE(o.DataFormat.Wrap);
             EXPECT_EQ((std::vector<int>{o.DataFormat.Rotation, o.DataFormat.Indent}), (std::vector<int>{45, 3}));
             EXPECT_EQ(o.HeaderFormat.FieldName, QStringLiteral("TOP"));
             EXPECT_EQ(o.CaptionsFormat.Font.Style, xfsBold | xfsItalic);
             EXPECT_EQ(o.CaptionsFormat.Fill, (TxlsFill{clrYellow, ptSolid, clrBlue}));
             EXPECT_EQ(o.CaptionsFormat.Borders.DiagUp, (TxlsBorder{bstDashDot, clrRed}));
             EXPECT_EQ(o.NoteFormat.Gradient, ngrFromCorner);
             EXPECT_TRUE(o.FooterFormat.Font.Equals(OddXlsFont()));
             EXPECT_TRUE(o.NoteFormat.Font.Equals(OddXlsFont()));
             EXPECT_EQ(o.NoteFormat.BackgroundColor, 0x123456);
             EXPECT_EQ(o.NoteFormat.ForegroundColor, 0x654321);
             EXPECT_EQ(o.NoteFormat.FillType, nftGradient);
             EXPECT_EQ(o.NoteFormat.Transparency, 35);
             EXPECT_EQ(o.NoteFormat.Orientation, xlrCounterClockWise);
             EXPECT_EQ(o.NoteFormat.Alignment, (TxlsAlignment{halCenter, valBottom}));
             EXPECT_EQ(o.FooterFormat.Borders, OddXlsBorders());
             EXPECT_EQ(o.FooterFormat.Alignment, (TxlsAlignment{halFill, valJustify}));
             // The count is asserted and not just expected, because the lines below reach into the
             // list by index. The same pattern guards the other lists in this function.
             ASSERT_EQ(e.XLSComponent()->FieldFormats().Count(), 1);
             const TxlsFieldFormat& price = e.XLSComponent()->FieldFormats().Items(0);
             EXPECT_EQ(price.FieldName, QStringLiteral("PRICE"));
             EXPECT_EQ(price.Width, 14);
             EXPECT_EQ(price.Aggregate, aggSum);
             EXPECT_EQ(price.Alignment.Horizontal, halRight);
             EXPECT_TRUE(price.Wrap);
             EXPECT_EQ((std::vector<int>{price.Rotation, price.Indent}), (std::vector<int>{90, 2}));
             ASSERT_EQ(e.XLSComponent()->StripStyles().Count(), 2);
             EXPECT_EQ(e.XLSComponent()->StripStyles().Items(0).Fill.Background, clrLightBlue);
             EXPECT_TRUE(e.XLSComponent()->StripStyles().Items(0).Wrap);
             EXPECT_EQ((std::vector<int>{e.XLSComponent()->StripStyles().Items(0).Rotation,
                                         e.XLSComponent()->StripStyles().Items(0).Indent}),
                       (std::vector<int>{15, 1}));
             EXPECT_EQ(e.XLSComponent()->StripStyles().Items(1).Font.Name, QStringLiteral("Courier New"));
             ASSERT_EQ(e.XLSComponent()->MergedCells().Count(), 1);
             EXPECT_EQ(e.XLSComponent()->MergedCells().Items(0).LastCol, 3);
             ASSERT_EQ(e.XLSComponent()->Hyperlinks().Count(), 1);
             const TxlsHyperlink& link = e.XLSComponent()->Hyperlinks().Items(0);
             EXPECT_EQ((std::vector<int>{link.Col, link.Row}), (std::vector<int>{2, 9}));
             EXPECT_EQ(link.Style, TxlsExtrasEnums::hlsLocalFile);
             EXPECT_EQ(link.Target, QStringLiteral("/srv/a b.txt"));
             EXPECT_EQ(link.Title, QStringLiteral("Readme"));
             EXPECT_EQ(link.ScreenTip, QStringLiteral("Open it"));
             // This value was not set by the Set function; it comes from the link that
             // AddHyperlink made and has to pass through the file unchanged.
             EXPECT_EQ(link.Format.Font.Underline, fulSingle);
             EXPECT_EQ(link.Format.Indent, 4);
             ASSERT_EQ(e.XLSComponent()->Notes().Count(), 1);
             const TxlsNote& note = e.XLSComponent()->Notes().Items(0);
             EXPECT_EQ((std::vector<int>{note.Col, note.Row}), (std::vector<int>{3, 4}));
             EXPECT_EQ(note.Lines, (QStringList{QStringLiteral("Checked, twice"), QStringLiteral("by me")}));
             EXPECT_EQ(note.Format.Transparency, 40);
             ASSERT_EQ(e.XLSComponent()->Charts().Count(), 1);
             const TxlsChart& chart = e.XLSComponent()->Charts().Items(0);
             EXPECT_EQ(chart.Style, TxlsChartEnums::xcsPie3d);
             EXPECT_EQ(chart.Title, QStringLiteral("Stock"));
             EXPECT_FALSE(chart.ShowLegend);
             EXPECT_FALSE(chart.AutoColor);
             EXPECT_EQ(chart.CategoryLabelsType, TxlsChartEnums::rtCustom);
             EXPECT_EQ(chart.LegendPlacement, TxlsChartEnums::clpTop);
             EXPECT_EQ(chart.CategoryLabelsColumn, QStringLiteral("NAME"));
             EXPECT_EQ(chart.Position.PositionType, TxlsChartEnums::cptCustom);
             EXPECT_EQ(chart.Position.CustomPosition.Y2, 20);
             EXPECT_EQ(chart.Position.AutoPosition.Placement, TxlsChartEnums::cpRight);
             // Four different numbers, so a height read as a width or a left read as a top would
             // be noticed.
             EXPECT_EQ((std::vector<int>{
                           chart.Position.AutoPosition.Height, chart.Position.AutoPosition.Left,
                           chart.Position.AutoPosition.Top, chart.Position.AutoPosition.Width}),
                       (std::vector<int>{12, 2, 3, 7}));
             EXPECT_EQ((std::vector<int>{chart.CategoryLabels.Col1, chart.CategoryLabels.Col2,
                                         chart.CategoryLabels.Row1, chart.CategoryLabels.Row2}),
                       (std::vector<int>{1, 3, 2, 9}));
             ASSERT_EQ(chart.Series.Count(), 2);
             EXPECT_EQ(chart.Series.Items(0).DataColumn, QStringLiteral("PRICE"));
             EXPECT_EQ(chart.Series.Items(0).Title, QStringLiteral("Prices"));
             EXPECT_EQ(chart.Series.Items(0).Color, clrRed);
             EXPECT_EQ(chart.Series.Items(1).DataRangeType, TxlsChartEnums::rtCustom);
             EXPECT_EQ(chart.Series.Items(1).DataRange.Row2, 9);
             ASSERT_EQ(e.XLSComponent()->Cells().Count(), 1);
             const TxlsCell& cell = e.XLSComponent()->Cells().Items(0);
             EXPECT_EQ((std::vector<int>{cell.Col, cell.Row}), (std::vector<int>{4, 12}));
             EXPECT_EQ(cell.CellType, TxlsExtrasEnums::ctDateTime);
             EXPECT_EQ(cell.DateTimeValue, 46022.75);
             EXPECT_EQ(cell.DateTimeFormat, QStringLiteral("dd.mm.yyyy hh:nn"));
             EXPECT_EQ(cell.NumericFormat, QStringLiteral("0.000"));
             EXPECT_TRUE(cell.BooleanValue);
             EXPECT_EQ(cell.Format.Rotation, 30);
             EXPECT_EQ(cell.NumericValue, 2.5);
             EXPECT_EQ(cell.StringValue, QStringLiteral("Total, net"));
             EXPECT_EQ(cell.Format.Font.Style, xfsBold);
             EXPECT_EQ(cell.Format.Fill, (TxlsFill{clrYellow, ptSolid, clrBlack}));
         }},
        {"export-html.exp", aeHTML,
         [](TExportEngine& e) {
             THalvane4HTML* h = e.HTMLComponent();
             // The template is chosen before the single colours are assigned below, so the colours
             // in the file are the ones given here. The loaded component must still report htOlive
             // although those colours were changed.
             h->SetHTMLTemplate(THalvane4HTML::htOlive);
             // The title has a comma and quotes, both of which matter to a format that also stores
             // lists of texts.
             h->SetTitle(QStringLiteral("Orders, \"2026\""));
             h->SetUsingCSS(THalvane4HTML::usExternal);
             h->Options().UseMultiFile = true;
             h->SetMaxRecords(250);
             h->SetBoolAsCheckBox(true);
             THTMLOptions& page = e.HTMLComponent()->HTMLOptions();
             // One entry contains quotes and the other a space. Check counts two entries, so
             // neither character may split or join them.
             page.AdvancedAttributes = {QStringLiteral("onload=\"x()\""), QStringLiteral("a b")};
             page.DefaultOptions = doFontName | doFontSize;
             page.TextFont.setBold(true);
             page.TextFont.setUnderline(true);
             // The character set, the pitch and the colour are fields beside the QFont, so they
             // have to be stored separately from the name, size and style that the QFont holds.
             page.TextCharset = 204;
             page.TextPitch = THalvaneFont::fpVariable;
             page.TextFont.setFamily(QStringLiteral("DejaVu Serif"));
             page.TextFont.setPointSize(13);
             page.TextColor = 0x0A0B0C;
             page.BackgroundColor = 0x010203;
             page.BackgroundFileName = QStringLiteral("back ground.png");
             page.LinkColor = 0x040506;
             page.VLinkColor = 0x070809;
             page.ALinkColor = 0x0D0E0F;
             h->SetCSSFileName(QStringLiteral("Orders.css"));
             h->SetOverwriteCSSFile(false);
             h->SetGenerateIndex(true);
             TTableOptions& table = e.HTMLComponent()->TableOptions();
             table.BorderColor = 0x123456;
             table.Border = 3;
             table.CellPadding = 7;
             // A spacing of 0 is a real value and must come back as 0, not be taken for a missing
             // one.
             table.CellSpacing = 0;
             table.AdvancedAttributes = {QStringLiteral("summary=\"s\"")};
             table.BackgroundFileName = QStringLiteral("table.png");
             THalvaneHTMLNavigation& nav = e.HTMLComponent()->Navigation();
             nav.NextLinkTitle = QStringLiteral("Weiter");
             nav.IndexLinkTemplate = QStringLiteral("Teil_");
             nav.OnTop = false;
             nav.OnBottom = false;
             nav.IndexLinkTitle = QStringLiteral("Inhalt");
             nav.FirstLinkTitle = QStringLiteral("Anfang");
             // The letter u with two dots lies outside ASCII, so this title tests the file's text
             // encoding in both directions.
             nav.PriorLinkTitle = QStringLiteral("Zur\u00fcck");
             nav.LastLinkTitle = QStringLiteral("Ende");
             e.SQLOptions()->TableName = QStringLiteral("NOT_STORED_FOR_HTML");
         },
         [](TExportEngine& e) {
             THalvane4HTML& c = *e.HTMLComponent();
             EXPECT_EQ(c.Title(), QStringLiteral("Orders, \"2026\""));
             EXPECT_EQ(c.UsingCSS(), THalvane4HTML::usExternal);
             EXPECT_TRUE(e.HTMLComponent()->Options().UseMultiFile);
             EXPECT_EQ(c.MaxRecords(), 250);
             EXPECT_TRUE(c.BoolAsCheckBox());
             EXPECT_EQ(c.HTMLOptions().AdvancedAttributes.size(), 2);
             EXPECT_TRUE(c.HTMLOptions().TextFont.bold());
             EXPECT_EQ(c.HTMLOptions().TextCharset, 204);
             EXPECT_EQ(c.HTMLOptions().TextPitch, THalvaneFont::fpVariable);
             EXPECT_EQ(c.HTMLOptions().TextColor, 0x0A0B0C);
             EXPECT_EQ(c.HTMLOptions().LinkColor, 0x040506);
             EXPECT_EQ(c.HTMLOptions().BackgroundFileName, QStringLiteral("back ground.png"));
             EXPECT_EQ(c.TableOptions().BorderColor, 0x123456);
             EXPECT_EQ((std::vector<int>{c.TableOptions().Border, c.TableOptions().CellPadding,
                                         c.TableOptions().CellSpacing}),
                       (std::vector<int>{3, 7, 0}));
             EXPECT_EQ(c.TableOptions().AdvancedAttributes, QStringList{QStringLiteral("summary=\"s\"")});
             EXPECT_EQ(c.TableOptions().BackgroundFileName, QStringLiteral("table.png"));
             // Set does not assign this colour. The loaded engine must show the same one that the
             // saved engine had without being told.
             EXPECT_EQ(c.TableOptions().TableFontColor, 6250591);
             const THalvaneHTMLNavigation& nav = c.Navigation();
             EXPECT_EQ((QStringList{nav.IndexLinkTemplate, nav.IndexLinkTitle, nav.FirstLinkTitle,
                                    nav.PriorLinkTitle, nav.NextLinkTitle, nav.LastLinkTitle}),
                       (QStringList{QStringLiteral("Teil_"), QStringLiteral("Inhalt"),
                                    QStringLiteral("Anfang"), QStringLiteral("Zur\u00fcck"),
                                    QStringLiteral("Weiter"), QStringLiteral("Ende")}));
             EXPECT_FALSE(nav.OnTop);
             EXPECT_FALSE(nav.OnBottom);
             EXPECT_EQ(c.HTMLTemplate(), THalvane4HTML::htOlive);
             EXPECT_TRUE(c.GenerateIndex());
             EXPECT_FALSE(c.OverwriteCSSFile());
             EXPECT_EQ(c.CSSFileName(), QStringLiteral("Orders.css"));
             EXPECT_TRUE(e.SQLOptions()->TableName.isEmpty());
         }},
        {"export-pdf.exp", aePDF,
         [](TExportEngine& e) {
             // Covers fonts given as a PDF base font as well as fonts given as a QFont, and a page
             // whose size is set by hand.
             TPDFOptions& p = e.PDFComponent()->Options();
             p.RowSpacing = 1.5;
             p.ColSpacing = 2.25;
             p.GridLineColor = 0xFF;
             p.GridLineWidth = 3;
             p.HeaderFont.FontEncoding = poMacRomanEncoding;
             p.HeaderFont.FontColor = 0x336699;
             p.CaptionFont.UseUserFont = true;
             // UserFont is edited as a copy. Nothing changes in the options until SetUserFont puts
             // the copy back.
             QFont caption = p.CaptionFont.UserFont();
             caption.setBold(true);
             caption.setStrikeOut(true);
             p.CaptionFont.SetUserFont(caption);
             p.CaptionFont.UserFontCharset = 238;
             p.CaptionFont.UserFontPitch = THalvaneFont::fpVariable;
             p.CaptionFont.UserFontColor = 0x445566;
             THalvanePDFPageOptions& page = p.PageOptions;
             // The units are set first, so the width, height and margins below are given in
             // millimetres.
             page.SetUnits(unMillimeter);
             page.SetFormat(pfUser);
             page.SetWidth(100);
             page.SetHeight(150);
             // Turning the page comes after its size: 100 by 150 becomes 150 by 100, which is what
             // Check expects. With the orientation set before the size, the expected width and
             // height would have to be thought through again.
             page.SetOrientation(poLandscape);
             page.SetMarginLeft(25);
             page.SetMarginRight(11);
             page.SetMarginTop(12);
             page.SetMarginBottom(13);
             p.DataFont.BaseFont = poCourierBold;
             p.DataFont.FontSize = 8;
             p.FooterFont.UseUserFont = true;
             // This font is built new from a family and a size, whereas the caption font above
             // starts from the one already in the options.
             p.FooterFont.SetUserFont(QFont(QStringLiteral("DejaVu Sans"), 7));
         },
         [](TExportEngine& e) {
             TPDFOptions& o = e.PDFComponent()->Options();
             EXPECT_DOUBLE_EQ(o.RowSpacing, 1.5);
             EXPECT_DOUBLE_EQ(o.ColSpacing, 2.25);
             EXPECT_EQ(o.PageOptions.Format(), pfUser);
             EXPECT_EQ(o.PageOptions.Units(), unMillimeter);
             EXPECT_EQ(o.PageOptions.Orientation(), poLandscape);
             EXPECT_DOUBLE_EQ(o.PageOptions.MarginLeft(), 25);
             EXPECT_DOUBLE_EQ(o.PageOptions.MarginRight(), 11);
             EXPECT_DOUBLE_EQ(o.PageOptions.MarginTop(), 12);
             EXPECT_DOUBLE_EQ(o.PageOptions.MarginBottom(), 13);
             // The width and height are those of the turned page. A load that turned the page a
             // second time would show 100 and 150 here.
             EXPECT_DOUBLE_EQ(o.PageOptions.Width(), 150);
             EXPECT_DOUBLE_EQ(o.PageOptions.Height(), 100);
             EXPECT_EQ(o.DataFont.BaseFont, poCourierBold);
             EXPECT_EQ(o.DataFont.FontSize, 8);
             EXPECT_TRUE(o.FooterFont.UseUserFont);
             EXPECT_EQ(o.FooterFont.UserFont().family(), QStringLiteral("DejaVu Sans"));
             EXPECT_EQ(o.FooterFont.UserFont().pointSize(), 7);
             EXPECT_EQ(o.HeaderFont.FontEncoding, poMacRomanEncoding);
             EXPECT_EQ(o.CaptionFont.UserFontCharset, 238);
             EXPECT_EQ(o.CaptionFont.UserFontPitch, THalvaneFont::fpVariable);
             EXPECT_EQ(o.CaptionFont.UserFontColor, 0x445566);
             EXPECT_TRUE(o.CaptionFont.UserFont().strikeOut());
         }},
        {"export-rtf.exp", aeRTF,
         [](TExportEngine& e) {
             // StripFontCharsetAndPitchSurviveAChangedStripList loads this case's golden file and
             // relies on there being two strips, with character set 204 and a fixed pitch on the
             // second. A change here reaches that test too.
             TRTFOptions& o = e.RTFComponent()->Options();
             // Each entry is a field name, an equals sign and a letter for the alignment.
             o.CaptionAligns = {QStringLiteral("ID=R"), QStringLiteral("NAME=C")};
             o.StripType = stRow;
             o.DataStyle.Font.setItalic(true);
             o.DataStyle.FontColor = 0x00FF00;
             // The list must have its two entries before the lines below index into it.
             o.StripStyles.resize(2);
             o.StripStyles[1].BackgroundColor = 0xEEEEEE;
             o.StripStyles[1].Alignment = talRight;
             o.PageOrientation = poLandscape;
             o.CaptionStyle.HighlightColor = 0x0000FF;
             o.CaptionStyle.AllowHighlight = false;
             o.HeaderStyle.AllowBackground = false;
             o.FooterStyle.Font.setFamily(QStringLiteral("DejaVu Serif"));
             o.FooterStyle.Font.setPointSize(15);
             o.FooterStyle.Font.setUnderline(true);
             o.FooterStyle.Font.setStrikeOut(true);
             o.StripStyles[0].Font.setBold(true);
             o.StripStyles[0].FontColor = 0x0000FF;
             o.HeaderStyle.FontCharset = 161;
             o.HeaderStyle.FontPitch = THalvaneFont::fpVariable;
             o.StripStyles[1].FontCharset = 204;
             // The pitch is held twice, as FontPitch beside the font and as the fixed-pitch flag
             // inside the QFont. Both are set to agree, and Check reads the flag from the loaded
             // QFont.
             o.StripStyles[1].FontPitch = THalvaneFont::fpFixed;
             o.StripStyles[1].Font.setFixedPitch(true);
         },
         [](TExportEngine& e) {
             TRTFOptions& o = e.RTFComponent()->Options();
             EXPECT_EQ(o.CaptionAligns.size(), 2);
             EXPECT_EQ(o.StripType, stRow);
             EXPECT_TRUE(o.DataStyle.Font.italic());
             EXPECT_EQ(o.DataStyle.FontColor, 0x00FF00);
             ASSERT_EQ(o.StripStyles.size(), 2u);
             EXPECT_EQ(o.StripStyles[1].BackgroundColor, 0xEEEEEE);
             EXPECT_EQ(o.StripStyles[1].Alignment, talRight);
             EXPECT_TRUE(o.StripStyles[0].Font.bold());
             EXPECT_EQ(o.StripStyles[0].FontColor, 0x0000FF);
             EXPECT_EQ(o.PageOrientation, poLandscape);
             EXPECT_FALSE(o.CaptionStyle.AllowHighlight);
             EXPECT_EQ(o.FooterStyle.Font.family(), QStringLiteral("DejaVu Serif"));
             EXPECT_EQ(o.HeaderStyle.FontCharset, 161);
             EXPECT_EQ(o.HeaderStyle.FontPitch, THalvaneFont::fpVariable);
             EXPECT_EQ(o.StripStyles[1].FontCharset, 204);
             EXPECT_TRUE(o.StripStyles[1].Font.fixedPitch());
         }},
        {"export-xlsx.exp", aeXlsx,
         [](TExportEngine& e) {
             // The list items wrap their style in Options, unlike the OpenDocument lists further
             // down, whose items are the styles themselves.
             THalvane4XlsxOptions& o = e.XlsxComponent()->XlsxOptions();
             e.XlsxComponent()->SetSheetName(QStringLiteral("Countries"));
             o.StripStyleType = TMSEnums::ssRow;
             o.HeaderStyle.Font.Bold = true;
             o.HeaderStyle.Font.Name = QStringLiteral("DejaVu Serif");
             o.CaptionRowStyle.UseBorder = true;
             o.CaptionRowStyle.Border = {TMSEnums::xbsDashDot, 0x0000FF};
             o.DataStyle.VerticalAligment = TMSEnums::cvaTop;
             o.DataStyle.WrapText = true;
             // The first strip differs by its colour and the second by its alignment, so Check can
             // tell that the order was kept.
             o.StripStylesList.Add().Options.BackgroundColor = 0xEEEEEE;
             o.StripStylesList.Add().Options.Alignment = TMSEnums::caRight;
             o.FooterStyle.Font = OddFont(1);
             o.StripStylesList.Items(1).Options.Font = OddFont(2);
             o.HeaderStyle.UseBackground = true;
             o.HeaderStyle.BackgroundColor = 0x00FFFF;
             o.HeaderStyle.Alignment = TMSEnums::caCenter;
             o.HeaderStyle.NumericFormat = QStringLiteral("0.00");
             // Taken after both calls of Add, so no later growth of the list can move the item
             // away from under the reference.
             TXlsxCellStyle& strip = o.StripStylesList.Items(1).Options;
             strip.VerticalAligment = TMSEnums::cvaMiddle;
             strip.WrapText = true;
             strip.UseBorder = true;
             strip.Border = {TMSEnums::xbsDouble, 0x808080};
             strip.NumericFormat = QStringLiteral("#,##0");
             strip.UseBackground = true;
         },
         [](TExportEngine& e) {
             const THalvane4XlsxOptions& o = e.XlsxComponent()->XlsxOptions();
             EXPECT_EQ(e.XlsxComponent()->SheetName(), QStringLiteral("Countries"));
             EXPECT_EQ(o.StripStyleType, TMSEnums::ssRow);
             EXPECT_TRUE(o.HeaderStyle.Font.Bold);
             EXPECT_EQ(o.HeaderStyle.Font.Name, QStringLiteral("DejaVu Serif"));
             EXPECT_TRUE(o.CaptionRowStyle.UseBorder);
             EXPECT_EQ(o.CaptionRowStyle.Border, (TXlsxBorder{TMSEnums::xbsDashDot, 0x0000FF}));
             EXPECT_EQ(o.DataStyle.VerticalAligment, TMSEnums::cvaTop);
             EXPECT_TRUE(o.DataStyle.WrapText);
             ASSERT_EQ(o.StripStylesList.Count(), 2);
             EXPECT_EQ(o.StripStylesList.Items(0).Options.BackgroundColor, 0xEEEEEE);
             EXPECT_EQ(o.StripStylesList.Items(1).Options.Alignment, TMSEnums::caRight);
             // The two fonts differ in name, size and colour through their number, so the footer's
             // font and the strip's font cannot stand in for each other.
             EXPECT_EQ(o.FooterStyle.Font, OddFont(1));
             EXPECT_EQ(o.StripStylesList.Items(1).Options.Font, OddFont(2));
         }},
        {"export-docx.exp", aeDocx,
         [](TExportEngine& e) {
             THalvane4DocxOptions& o = e.DocxComponent()->DocxOptions();
             o.PageOrientation = poLandscape;
             o.UseBorder = true;
             o.Border = {TMSEnums::dbsDoubleWave, 0x00FF00};
             o.HeaderStyle.UseHighlight = true;
             o.HeaderStyle.HighlightColor = TMSEnums::hcDarkMagenta;
             o.DataStyle.Font.StrikeOut = true;
             o.StripStyleType = TMSEnums::ssColumn;
             // This list is resized and indexed directly and not grown with Add, so the item has
             // to exist before its Options are filled.
             o.StripStylesList.resize(1);
             o.StripStylesList[0].Options.UseBackground = true;
             o.CaptionRowStyle.Font = OddFont(3);
             o.StripStylesList[0].Options.Font = OddFont(4);
             o.FooterStyle.BackgroundColor = 0x00FF00;
             o.FooterStyle.Alignment = TMSEnums::caRight;
             TDocxCellStyle& strip = o.StripStylesList[0].Options;
             strip.BackgroundColor = 0xC0C0C0;
             strip.UseHighlight = true;
             // Highlight colours are values of an enumeration here, while background colours are
             // plain numbers, so the two take different ways through the file.
             strip.HighlightColor = TMSEnums::hcYellow;
             strip.Alignment = TMSEnums::caCenter;
         },
         [](TExportEngine& e) {
             const THalvane4DocxOptions& o = e.DocxComponent()->DocxOptions();
             EXPECT_EQ(o.PageOrientation, poLandscape);
             EXPECT_TRUE(o.UseBorder);
             EXPECT_EQ(o.Border, (TDocxBorder{TMSEnums::dbsDoubleWave, 0x00FF00}));
             EXPECT_TRUE(o.HeaderStyle.UseHighlight);
             EXPECT_EQ(o.HeaderStyle.HighlightColor, TMSEnums::hcDarkMagenta);
             EXPECT_TRUE(o.DataStyle.Font.StrikeOut);
             EXPECT_EQ(o.StripStyleType, TMSEnums::ssColumn);
             ASSERT_EQ(o.StripStylesList.size(), 1u);
             EXPECT_TRUE(o.StripStylesList[0].Options.UseBackground);
             EXPECT_EQ(o.CaptionRowStyle.Font, OddFont(3));
             EXPECT_EQ(o.StripStylesList[0].Options.Font, OddFont(4));
         }},
        {"export-ods.exp", aeODS,
         [](TExportEngine& e) {
             // The sheet name belongs to the component and the styles belong to its options; the
             // template has to carry both.
             THalvaneODSOptions& o = e.ODSComponent()->ODSOptions();
             e.ODSComponent()->SetSheetName(QStringLiteral("Countries"));
             o.StripStyle = TODFEnums::sstRow;
             o.CaptionRowStyle.Font.Italic = true;
             o.DataStyle.Border.BorderStyle = TODFEnums::bsODFSolid;
             // The width goes through a setter, while the border's style and colour are plain
             // fields.
             o.DataStyle.Border.SetBorderWidth(4);
             o.FooterStyle.AllowBackground = false;
             o.StripStylesList.Add().UseDataStyleBorder = false;
             o.StripStylesList.Items(0).Border.BorderColor = 0x112233;
             o.HeaderStyle.Font = OddFont(5);
             o.StripStylesList.Items(0).Font = OddFont(6);
             o.HeaderStyle.Alignment = TODFEnums::taODFRight;
             o.HeaderStyle.VerticalAligment = TODFEnums::taODFTop;
             o.HeaderStyle.BackgroundColor = 0x445566;
             o.HeaderStyle.Border.BorderColor = 0x778899;
             // The one strip gets its remaining fields here. Check reads only some of them; the
             // others are compared through the bytes of the second save.
             TODSStripCellParagraphStyle& strip = o.StripStylesList.Items(0);
             strip.AllowBackground = true;
             strip.BackgroundColor = 0x99AABB;
             strip.VerticalAligment = TODFEnums::taODFBottom;
             strip.Border.BorderStyle = TODFEnums::bsODFSolid;
             strip.Border.SetBorderWidth(2);
         },
         [](TExportEngine& e) {
             THalvaneODSOptions& o = e.ODSComponent()->ODSOptions();
             EXPECT_EQ(e.ODSComponent()->SheetName(), QStringLiteral("Countries"));
             EXPECT_EQ(o.StripStyle, TODFEnums::sstRow);
             EXPECT_TRUE(o.CaptionRowStyle.Font.Italic);
             EXPECT_EQ(o.DataStyle.Border.BorderStyle, TODFEnums::bsODFSolid);
             EXPECT_EQ(o.DataStyle.Border.BorderWidth(), 4);
             EXPECT_FALSE(o.FooterStyle.AllowBackground);
             ASSERT_EQ(o.StripStylesList.Count(), 1);
             EXPECT_FALSE(o.StripStylesList.Items(0).UseDataStyleBorder);
             EXPECT_EQ(o.StripStylesList.Items(0).Border.BorderColor, 0x112233);
             EXPECT_EQ(o.HeaderStyle.Font, OddFont(5));
             EXPECT_EQ(o.StripStylesList.Items(0).Font, OddFont(6));
         }},
        {"export-odt.exp", aeODT,
         [](TExportEngine& e) {
             THalvaneODTOptions& o = e.ODTComponent()->ODTOptions();
             e.ODTComponent()->SetTableName(QStringLiteral("Stock"));
             // The border has no style but still gets a width and a colour. Check expects the
             // width 3, so the file must keep these even when no border is drawn.
             o.Border.BorderStyle = TODFEnums::bsODFNone;
             o.Border.SetBorderWidth(3);
             o.HeaderStyle.AllowHighlight = true;
             o.HeaderStyle.HighlightColor = 0x00FFFF;
             o.DataStyle.VerticalAligment = TODFEnums::taODFMiddle;
             o.StripStyle = TODFEnums::sstColumn;
             // One strip is added and given its alignment in the same statement; the later lines
             // reach it as Items(0).
             o.StripStylesList.Add().Alignment = TODFEnums::taODFCenter;
             o.FooterStyle.Font = OddFont(7);
             o.DataStyle.Font = OddFont(8);
             o.StripStylesList.Items(0).Font = OddFont(9);
             o.Border.BorderColor = 0x654321;
             o.CaptionRowStyle.AllowBackground = true;
             o.CaptionRowStyle.BackgroundColor = 0x223344;
             o.CaptionRowStyle.Alignment = TODFEnums::taODFJustify;
             o.FooterStyle.Alignment = TODFEnums::taODFRight;
             TODTCellParagraphStyle& strip = o.StripStylesList.Items(0);
             strip.VerticalAligment = TODFEnums::taODFBottom;
             strip.AllowHighlight = true;
             strip.HighlightColor = 0x00FF00;
             strip.AllowBackground = true;
             strip.BackgroundColor = 0x010101;
         },
         [](TExportEngine& e) {
             THalvaneODTOptions& o = e.ODTComponent()->ODTOptions();
             EXPECT_EQ(e.ODTComponent()->TableName(), QStringLiteral("Stock"));
             EXPECT_EQ(o.Border.BorderStyle, TODFEnums::bsODFNone);
             EXPECT_EQ(o.Border.BorderWidth(), 3);
             EXPECT_TRUE(o.HeaderStyle.AllowHighlight);
             EXPECT_EQ(o.HeaderStyle.HighlightColor, 0x00FFFF);
             EXPECT_EQ(o.DataStyle.VerticalAligment, TODFEnums::taODFMiddle);
             EXPECT_EQ(o.StripStyle, TODFEnums::sstColumn);
             ASSERT_EQ(o.StripStylesList.Count(), 1);
             EXPECT_EQ(o.StripStylesList.Items(0).Alignment, TODFEnums::taODFCenter);
             EXPECT_EQ(o.FooterStyle.Font, OddFont(7));
             EXPECT_EQ(o.DataStyle.Font, OddFont(8));
             EXPECT_EQ(o.StripStylesList.Items(0).Font, OddFont(9));
         }},
        {"export-sql.exp", aeSQL,
         [](TExportEngine& e) {
             // This case also changes the settings shared by the formats, such as the general
             // options, the masks and the footer, so they are covered apart from the CSV case.
             TSQLOptions& o = *e.SQLOptions();
             o.CommitAfterScript = true;
             o.CommitRecCount = 500;
             o.CommitStatement = QStringLiteral("COMMIT;");
             o.CreateTable = true;
             o.StatementTerm = QLatin1Char('^');
             // The quotes are part of the table's name and have to come back with it; they must
             // not be removed as if they enclosed the value.
             o.TableName = QStringLiteral("\"Stock Items\"");
             e.Options()->ShowFile = true;
             e.Options()->ExportEmpty = false;
             e.Options()->ExportMode = exmAll;
             e.Formats()->IntegerFormat = QStringLiteral("#,##0");
             e.Formats()->CurrencyFormat = QStringLiteral("0.00 EUR");
             e.Formats()->BooleanTrue = QStringLiteral("1");
             e.Formats()->TimeSeparator = QLatin1Char('.');
             e.Footer = {QStringLiteral("COMMIT;")};
             // Belongs to another format, so it must not be written. Check finds the name a fresh
             // engine starts with, EXPORT_TABLE, and not this one.
             e.MDBOptions()->TableName = QStringLiteral("NOT_STORED_FOR_SQL");
         },
         [](TExportEngine& e) {
             const TSQLOptions& o = *e.SQLOptions();
             EXPECT_TRUE(o.CommitAfterScript);
             EXPECT_EQ(o.CommitRecCount, 500);
             EXPECT_EQ(o.CommitStatement, QStringLiteral("COMMIT;"));
             EXPECT_TRUE(o.CreateTable);
             EXPECT_EQ(o.StatementTerm, QLatin1Char('^'));
             EXPECT_EQ(o.TableName, QStringLiteral("\"Stock Items\""));
             EXPECT_TRUE(e.Options()->ShowFile);
             EXPECT_FALSE(e.Options()->ExportEmpty);
             EXPECT_EQ(e.Options()->ExportMode, exmAll);
             EXPECT_EQ(e.Formats()->IntegerFormat, QStringLiteral("#,##0"));
             EXPECT_EQ(e.Formats()->CurrencyFormat, QStringLiteral("0.00 EUR"));
             EXPECT_EQ(e.Formats()->BooleanTrue, QStringLiteral("1"));
             EXPECT_EQ(e.Formats()->TimeSeparator, QLatin1Char('.'));
             EXPECT_EQ(e.Footer, QStringList{QStringLiteral("COMMIT;")});
             EXPECT_EQ(e.MDBOptions()->TableName, QStringLiteral("EXPORT_TABLE"));
         }},
        {"export-mdb.exp", aeMDB,
         [](TExportEngine& e) {
             // The two true and false pairs here are set to one value in each direction, so a flag
             // that was ignored on loading is likely to show.
             e.MDBOptions()->AutoCreateTable = false;
             e.MDBOptions()->TableName = QStringLiteral("Orders 2026");
             e.Options()->PrintFile = true;
             e.Options()->AllowCaptions = false;
         },
         [](TExportEngine& e) {
             EXPECT_FALSE(e.MDBOptions()->AutoCreateTable);
             EXPECT_EQ(e.MDBOptions()->TableName, QStringLiteral("Orders 2026"));
             EXPECT_TRUE(e.Options()->PrintFile);
             EXPECT_FALSE(e.Options()->AllowCaptions);
         }},
        {"export-txt.exp", aeTXT,
         [](TExportEngine& e) {
             e.ASCIIOptions()->SetTXTAutoCalcColWidth(false);
             e.ASCIIOptions()->SetTXTSpacing(4);
             // Widths and alignments are lists of texts with a field name, an equals sign and a
             // value, so the equals sign inside an entry must not be mistaken for the one that
             // ends its key.
             e.FieldWidths = {QStringLiteral("ID=6"), QStringLiteral("NAME=30")};
             e.FieldAligns = {QStringLiteral("ID=R")};
             e.Formats()->DateFormat = QStringLiteral("yyyy-mm-dd");
             e.Formats()->DateSeparator = QLatin1Char('-');
         },
         [](TExportEngine& e) {
             EXPECT_FALSE(e.ASCIIOptions()->TXTAutoCalcColWidth());
             EXPECT_EQ(e.ASCIIOptions()->TXTSpacing(), 4);
             EXPECT_EQ(e.FieldWidths, (QStringList{QStringLiteral("ID=6"), QStringLiteral("NAME=30")}));
             EXPECT_EQ(e.FieldAligns, QStringList{QStringLiteral("ID=R")});
             EXPECT_EQ(e.Formats()->DateFormat, QStringLiteral("yyyy-mm-dd"));
             EXPECT_EQ(e.Formats()->DateSeparator, QLatin1Char('-'));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Golden);
        TExportEngine engine;
        engine.SetExportType(c.Type);
        // The field list is the same for each format, so the golden files agree in that part.
        engine.ExportedFields = {QStringLiteral("ID"), QStringLiteral("NAME")};
        c.Set(engine);
        const QString path = Path(QLatin1String(c.Golden));
        ASSERT_TRUE(Save(engine, path));
        // The golden file has the same name as the saved one but lies in the test data directory,
        // so saving does not touch it.
        const QString goldenPath = QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/") + QLatin1String(c.Golden);
        // Puts the new output beside the golden file for comparison by hand. QFile::copy leaves an
        // existing .new file as it is.
        if (qEnvironmentVariableIsSet("HARLOCK_WRITE_GOLDEN"))
            QFile::copy(path, goldenPath + QStringLiteral(".new"));
        const QByteArray golden = Read(goldenPath);
        ASSERT_FALSE(golden.isEmpty());
        EXPECT_EQ(Read(path), golden);

        // No format is set on this engine, so Check can succeed only if the file names the
        // format's settings and Load finds them.
        TExportEngine loaded;
        ASSERT_TRUE(Load(loaded, path));
        c.Check(loaded);
        // The prefix keeps the first saved file apart from the second. Equal bytes here mean that
        // nothing the template stores was lost on the way through the loaded engine.
        const QString again = Path(QStringLiteral("again-") + QLatin1String(c.Golden));
        ASSERT_TRUE(Save(loaded, again));
        EXPECT_EQ(Read(again), golden);
    }
}

// A strip style font's character set and pitch, which the screen font does not hold, stay
// with their style when the wizard adds or removes strip styles before the next save.
TEST_F(ExportTemplateFileTest, StripFontCharsetAndPitchSurviveAChangedStripList)
{
    TExportEngine engine;
    // Starts from the golden RTF template, which is read in place. The test saves to its own path
    // and leaves the golden file alone.
    ASSERT_TRUE(Load(engine, QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/export-rtf.exp")));
    TRTFOptions& o = engine.RTFComponent()->Options();
    // These two lines check what the golden file has to provide; without a second strip of
    // character set 204 the rest would prove nothing.
    ASSERT_EQ(o.StripStyles.size(), 2u);
    ASSERT_EQ(o.StripStyles[1].FontCharset, 204);
    // Adds a third style with default values. The growing list may move the two existing styles,
    // and their character set and pitch have to move with them.
    o.StripStyles.emplace_back();
    const QString path = Path(QStringLiteral("three-strips.exp"));
    ASSERT_TRUE(Save(engine, path));
    // Reads the keys straight from the file and not through a loading engine, so a fault in
    // loading cannot hide what was written.
    TQIniFile ini(path);
    // The items are numbered from 0, so Item1 is the second strip and Item2 the one just added.
    const QString strip = QStringLiteral("ExportOptions\\RTFOptions\\StripStyles\\Item%1\\Font");
    EXPECT_EQ(ini.ReadInt(strip.arg(1), QStringLiteral("Charset"), 0), 204);
    EXPECT_EQ(ini.ReadWideString(strip.arg(1), QStringLiteral("Pitch"), {}),
              QStringLiteral("fpFixed"));
    // The new style has the default character set 1. The fallback given here is 0, so a key that
    // was not written would not pass for the default.
    EXPECT_EQ(ini.ReadInt(strip.arg(2), QStringLiteral("Charset"), 0), 1);
}

// A style font's size below one in a template is read as one, in the fixed styles and in
// the strip styles of every Office and OpenDocument kind and of RTF, and in the PDF fonts.
TEST_F(ExportTemplateFileTest, AStyleFontSizeBelowOneLoadsAsOne)
{
    // AddStrip puts a strip style into the list so that its font is in the file too. Sizes
    // collects the font sizes in a fixed order and is used on the saved engine for their number
    // and on the loaded one for their values.
    struct TCase {
        const char* Name;
        TAllowedExport Type;
        std::function<void(TExportEngine&)> AddStrip;
        std::function<std::vector<int>(TExportEngine&)> Sizes;
    };
    // Five sizes come from each format with strip styles: four fixed styles and one strip. The PDF
    // row has no strips, so its AddStrip does nothing.
    const TCase cases[] = {
        {"xlsx", aeXlsx,
         [](TExportEngine& e) { e.XlsxComponent()->XlsxOptions().StripStylesList.Add(); },
         [](TExportEngine& e) {
             const THalvane4XlsxOptions& o = e.XlsxComponent()->XlsxOptions();
             return std::vector<int>{o.HeaderStyle.Font.Size, o.CaptionRowStyle.Font.Size,
                                     o.DataStyle.Font.Size, o.FooterStyle.Font.Size,
                                     o.StripStylesList.Items(0).Options.Font.Size};
         }},
        {"docx", aeDocx,
         [](TExportEngine& e) { e.DocxComponent()->DocxOptions().StripStylesList.resize(1); },
         [](TExportEngine& e) {
             const THalvane4DocxOptions& o = e.DocxComponent()->DocxOptions();
             return std::vector<int>{o.HeaderStyle.Font.Size, o.CaptionRowStyle.Font.Size,
                                     o.DataStyle.Font.Size, o.FooterStyle.Font.Size,
                                     o.StripStylesList.at(0).Options.Font.Size};
         }},
        {"ods", aeODS,
         [](TExportEngine& e) { e.ODSComponent()->ODSOptions().StripStylesList.Add(); },
         [](TExportEngine& e) {
             THalvaneODSOptions& o = e.ODSComponent()->ODSOptions();
             return std::vector<int>{o.HeaderStyle.Font.Size, o.CaptionRowStyle.Font.Size,
                                     o.DataStyle.Font.Size, o.FooterStyle.Font.Size,
                                     o.StripStylesList.Items(0).Font.Size};
         }},
        {"odt", aeODT,
         [](TExportEngine& e) { e.ODTComponent()->ODTOptions().StripStylesList.Add(); },
         [](TExportEngine& e) {
             THalvaneODTOptions& o = e.ODTComponent()->ODTOptions();
             return std::vector<int>{o.HeaderStyle.Font.Size, o.CaptionRowStyle.Font.Size,
                                     o.DataStyle.Font.Size, o.FooterStyle.Font.Size,
                                     o.StripStylesList.Items(0).Font.Size};
         }},
        {"rtf", aeRTF, [](TExportEngine& e) { e.RTFComponent()->Options().StripStyles.resize(1); },
         [](TExportEngine& e) {
             const TRTFOptions& o = e.RTFComponent()->Options();
             return std::vector<int>{o.CaptionStyle.Font.pointSize(), o.DataStyle.Font.pointSize(),
                                     o.HeaderStyle.Font.pointSize(), o.FooterStyle.Font.pointSize(),
                                     o.StripStyles.at(0).Font.pointSize()};
         }},
        {"pdf", aePDF, [](TExportEngine&) {},
         [](TExportEngine& e) {
             std::vector<int> sizes;
             const TPDFOptions& o = e.PDFComponent()->Options();
             // Each of the four PDF fonts has a size for the base font and another in its QFont,
             // so eight sizes are expected in all.
             for (const TPDFFont* f : {&o.HeaderFont, &o.CaptionFont, &o.DataFont, &o.FooterFont}) {
                 sizes.push_back(f->FontSize);
                 sizes.push_back(f->UserFont().pointSize());
             }
             return sizes;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExportEngine engine;
        engine.SetExportType(c.Type);
        c.AddStrip(engine);
        const QString path = Path(QLatin1String(c.Name) + QStringLiteral(".exp"));
        ASSERT_TRUE(Save(engine, path));
        QString text = QString::fromUtf8(Read(path));
        // Sets the sizes to 0 in the text of the file. The newline in the pattern ties it to the
        // start of a line, and the group puts Font back where it was: FontSize=10 becomes
        // FontSize=0 and Size=10 becomes Size=0.
        text.replace(QRegularExpression(QStringLiteral("\n(Font)?Size=\\d+")),
                     QStringLiteral("\n\\1Size=0"));
        // Makes sure the edit reached as many lines as there are sizes to check: five for the
        // formats with strips, eight for PDF. Otherwise a key with another name would go unedited
        // and the test would not notice why.
        const size_t count = c.Sizes(engine).size();
        ASSERT_EQ(size_t(text.count(QRegularExpression(QStringLiteral("\n(Font)?Size=0")))), count);
        // Writes the edited text over the file just saved, so path now names the edited template.
        Write(QLatin1String(c.Name) + QStringLiteral(".exp"), text.toUtf8());
        TExportEngine loaded;
        loaded.SetExportType(c.Type);
        ASSERT_TRUE(Load(loaded, path));
        // One value of 1 for each size. The vector comparison also requires the loaded engine to
        // have the same number of fonts, so the strip must have been read as well.
        EXPECT_EQ(c.Sizes(loaded), std::vector<int>(count, 1));
    }
}

// A workbook font's numbers out of range in a template are held to what a workbook has:
// sizes 1 to 409, character sets 0 to 255, only the bold, italic and strike-out styles.
TEST_F(ExportTemplateFileTest, AWorkbookFontOutOfRangeLoadsHeldInRange)
{
    // The first three fields are the texts put into the file and the last three what the font must
    // hold after loading.
    struct TCase {
        const char* Size;
        const char* Charset;
        const char* Style;
        int WantSize;
        int WantCharset;
        TxlsFontStyles WantStyle;
    };
    // Style is a sum of bits. 255 has all of them set, and the three known styles remain; 8 is an
    // unknown bit and leaves no style; 5 gives bold and strike-out. The last row lies within the
    // ranges and must pass unchanged.
    const TCase cases[] = {
        {"999", "300", "255", 409, 255, xfsBold | xfsItalic | xfsStrikeOut},
        {"0", "-4", "8", 1, 0, TxlsFontStyles(0)},
        {"12", "204", "5", 12, 204, xfsBold | xfsStrikeOut},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Size);
        TExportEngine engine;
        // Saving a workbook template first gives a complete file to edit, so the font section
        // stands among the other sections as it would in use.
        engine.SetExportType(aeXLS);
        const QString path = Path(QStringLiteral("font.exp"));
        ASSERT_TRUE(Save(engine, path));
        QString text = QString::fromUtf8(Read(path));
        // The section of the footer's font is found by its whole heading, so the other fonts in
        // the file are not touched.
        const QString head = QStringLiteral("[ExportOptions\\XLSOptions\\FooterFormat\\Font]\r\n");
        const qsizetype at = text.indexOf(head);
        ASSERT_GE(at, 0);
        // The section reaches to the first blank line after its heading. The blank line is not
        // part of the text replaced, so the section that follows stays separate.
        const qsizetype end = text.indexOf(QStringLiteral("\r\n\r\n"), at);
        // The new section holds three keys and no others. The texts are filled in as size, style
        // and character set, which is not the order of the fields in TCase.
        text.replace(at, end - at,
                     head + QStringLiteral("Size=%1\r\nStyle=%2\r\nCharset=%3")
                                .arg(QLatin1String(c.Size), QLatin1String(c.Style),
                                     QLatin1String(c.Charset)));
        Write(QStringLiteral("font.exp"), text.toUtf8());
        TExportEngine loaded;
        ASSERT_TRUE(Load(loaded, path));
        const TxlsFont& f = loaded.XLSComponent()->Options().FooterFormat.Font;
        EXPECT_EQ(f.Size, c.WantSize);
        // The cast lets the character set be compared and printed as a number.
        EXPECT_EQ(int(f.Charset), c.WantCharset);
        EXPECT_EQ(f.Style, c.WantStyle);
    }
}

// A note's transparency above 100 in a template reads as 100.
TEST_F(ExportTemplateFileTest, ANoteTransparencyOver100LoadsAs100)
{
    TExportEngine engine;
    engine.SetExportType(aeXLS);
    const QString path = Path(QStringLiteral("note.exp"));
    ASSERT_TRUE(Save(engine, path));
    QString text = QString::fromUtf8(Read(path));
    // Exactly one such line may exist, so the edit below changes the note format of the options
    // and nothing else. A second object with a transparency of 0 would fail here and not pass
    // unseen.
    ASSERT_EQ(text.count(QStringLiteral("\r\nTransparency=0\r\n")), 1);
    text.replace(QStringLiteral("\r\nTransparency=0\r\n"),
                 QStringLiteral("\r\nTransparency=250\r\n"));
    Write(QStringLiteral("note.exp"), text.toUtf8());
    TExportEngine loaded;
    ASSERT_TRUE(Load(loaded, path));
    // The file says 250, which is held to the upper limit.
    EXPECT_EQ(loaded.XLSComponent()->Options().NoteFormat.Transparency, 100);
}

// A chart's cells out of range in a template are held to the sheet: columns 0 to 255,
// rows 0 to 65535.
TEST_F(ExportTemplateFileTest, ChartCellsOutOfRangeLoadHeldToTheSheet)
{
    TExportEngine engine;
    engine.SetExportType(aeXLS);
    TxlsChart& chart = engine.XLSComponent()->Charts().Add();
    // The series brings a data range of its own into the file, so the keys Col1, Row1 and Row2
    // occur both there and in the category labels.
    chart.Series.Add();
    const QString path = Path(QStringLiteral("chart.exp"));
    ASSERT_TRUE(Save(engine, path));
    QString text = QString::fromUtf8(Read(path));
    // The replacement covers each place where the key occurs, so one pass edits the labels and the
    // series together. The line ends on both sides of the pattern keep it to whole lines and are
    // put back with the new value.
    for (const char* key : {"Col1", "X2", "Row2", "Y1"})
        text.replace(QRegularExpression(QStringLiteral("\r\n%1=\\d+\r\n").arg(QLatin1String(key))),
                     QStringLiteral("\r\n%1=70000\r\n").arg(QLatin1String(key)));
    // Row1 gets a negative number to test the lower limit, while the keys above test the upper
    // one.
    text.replace(QRegularExpression(QStringLiteral("\r\nRow1=\\d+\r\n")),
                 QStringLiteral("\r\nRow1=-3\r\n"));
    Write(QStringLiteral("chart.exp"), text.toUtf8());
    TExportEngine loaded;
    ASSERT_TRUE(Load(loaded, path));
    ASSERT_EQ(loaded.XLSComponent()->Charts().Count(), 1);
    const TxlsChart& c = loaded.XLSComponent()->Charts().Items(0);
    ASSERT_EQ(c.Series.Count(), 1);
    // Col1=70000 becomes 255, Row1=-3 becomes 0 and Row2=70000 becomes 65535, in the labels and in
    // the series alike.
    for (const TxlsDataRange* r : {&c.CategoryLabels, &c.Series.Items(0).DataRange})
        EXPECT_EQ((std::vector<int>{r->Col1, r->Row1, r->Row2}), (std::vector<int>{255, 0, 65535}));
    // The same 70000 gives two results: X2 is held as a column to 255 and Y1 as a row to 65535.
    EXPECT_EQ(c.Position.CustomPosition.X2, 255);
    EXPECT_EQ(c.Position.CustomPosition.Y1, 65535);
}

// Strip styles of a shorter list replace those of a longer one, and the longer list's item
// sections leave the file.
TEST_F(ExportTemplateFileTest, AShorterStripListSavedOverALongerOneLoadsShort)
{
    const QString path = Path(QStringLiteral("strips.exp"));
    TExportEngine engine;
    engine.SetExportType(aeRTF);
    // Three strips are saved first, so the file holds the sections Item0 to Item2 before the
    // shorter list is written over them.
    engine.RTFComponent()->Options().StripStyles.resize(3);
    ASSERT_TRUE(Save(engine, path));
    engine.RTFComponent()->Options().StripStyles.resize(1);
    // Marks the strip that remains, so the load below can show that it came from the second save.
    engine.RTFComponent()->Options().StripStyles[0].HighlightColor = 0x0000FF;
    ASSERT_TRUE(Save(engine, path));
    const QByteArray text = Read(path);
    EXPECT_FALSE(text.contains("[ExportOptions\\RTFOptions\\StripStyles\\Item2]"));
    EXPECT_FALSE(text.contains("[ExportOptions\\RTFOptions\\StripStyles\\Item1]"));
    EXPECT_TRUE(text.contains("[ExportOptions\\RTFOptions\\StripStyles\\Item0]"));
    // The list section has to lose its entry for the second item as well as the item's own
    // section. Either one left behind would be a trace of the longer list.
    EXPECT_FALSE(text.contains("Item1=ExportOptions"));

    TExportEngine loaded;
    // The loading engine starts with five strips, more than the file holds. The result must be
    // exactly one, so loading replaces the list and does not fill its first places.
    loaded.RTFComponent()->Options().StripStyles.resize(5);
    ASSERT_TRUE(Load(loaded, path));
    ASSERT_EQ(loaded.RTFComponent()->Options().StripStyles.size(), 1u);
    EXPECT_EQ(loaded.RTFComponent()->Options().StripStyles[0].HighlightColor, 0x0000FF);
}

// A template's formats section reads the same into the wizard's settings and into the
// export component: a key the file does not hold keeps the current value.
TEST_F(ExportTemplateFileTest, LegacyFormatsReadAsTheComponentReadsThem)
{
    // Formats holds the lines below the [FORMATS] heading; if it is empty, the heading is left out
    // as well.
    struct TCase {
        const char* Name;
        QByteArray Formats;
    };
    // The rows run from one mask, through a few, to all nine and to none. In the third, NullString
    // is present but empty, which both readers have to treat alike.
    const TCase cases[] = {
        {"float only", "Float=0.000\r\n"},
        {"currency and texts", "Currency=0.00 EUR\r\nBooleanTrue=yes\r\nNullString=-\r\n"},
        {"every mask", "Integer=000\r\nFloat=0.0\r\nDate=yyyy\r\nTime=hh\r\nDateTime=yyyy hh\r\n"
                       "Currency=0 $\r\nBooleanTrue=Y\r\nBooleanFalse=N\r\nNullString=\r\n"},
        {"no section", ""},
    };
    using TMasks = std::vector<QString>;
    // The starting masks, given to the engine and to the component before they read the file.
    // Their order is that of the pointers, setters and result lists below, and all of these have
    // to be changed together.
    const TMasks current{QStringLiteral("#0"),       QStringLiteral("0.##"),  QStringLiteral("dd.mm.yyyy"),
                         QStringLiteral("hh:nn"),    QStringLiteral("dd hh"), QStringLiteral("#,##0.00 kr"),
                         QStringLiteral("on"),       QStringLiteral("off"),   QStringLiteral("(null)")};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QStringLiteral("legacy-formats.exp"));
        Write(QStringLiteral("legacy-formats.exp"), "[GENERAL]\r\nExportType=7\r\n" +
                                                        (c.Formats.isEmpty() ? QByteArray()
                                                                             : "[FORMATS]\r\n" + c.Formats));
        TExportEngine engine;
        TExportFormats& e = *engine.Formats();
        // Pointers to the engine's masks in the order of current, so that one loop can set them
        // all.
        QString* engineMasks[] = {&e.IntegerFormat, &e.FloatFormat,    &e.DateFormat,
                                  &e.TimeFormat,    &e.DateTimeFormat, &e.CurrencyFormat,
                                  &e.BooleanTrue,   &e.BooleanFalse,   &e.NullString};
        for (size_t i = 0; i < current.size(); ++i)
            *engineMasks[i] = current[i];
        ASSERT_TRUE(Load(engine, path));

        // A component that belongs to no engine, so its masks are changed by its own LoadTemplate
        // and by nothing the engine does.
        THalvane4ASCII component;
        THalvaneFormats& f = *component.Formats();
        f.SetIntegerFormat(current[0]);
        f.SetFloatFormat(current[1]);
        f.SetDateFormat(current[2]);
        f.SetTimeFormat(current[3]);
        f.SetDateTimeFormat(current[4]);
        f.SetCurrencyFormat(current[5]);
        f.SetBooleanTrue(current[6]);
        f.SetBooleanFalse(current[7]);
        f.SetNULLString(current[8]);
        {
            // The component reads from the same file as the engine, but through an ini object
            // passed to it; the block ends that object's life before the results are gathered.
            TQIniFile ini(path);
            component.LoadTemplate(ini);
        }
        const TMasks fromEngine{e.IntegerFormat, e.FloatFormat,    e.DateFormat,
                                e.TimeFormat,    e.DateTimeFormat, e.CurrencyFormat,
                                e.BooleanTrue,   e.BooleanFalse,   e.NullString};
        const TMasks fromComponent{f.IntegerFormat(), f.FloatFormat(),    f.DateFormat(),
                                   f.TimeFormat(),    f.DateTimeFormat(), f.CurrencyFormat(),
                                   f.BooleanTrue(),   f.BooleanFalse(),   f.NULLString()};
        // The two readers are compared with each other and not with fixed texts. With the row
        // "float only", a reader that reset the other eight masks would differ from one that kept
        // them.
        EXPECT_EQ(fromEngine, fromComponent);
    }
}

// Takes the RTF, HTML and PDF sections of the older layout in turn. Values that a missing key must
// replace are set on the engine before its load.
TEST_F(ExportTemplateFileTest, LegacyPagedAndStyledSectionsAreRead)
{
    // Strip styles in file order; the orientation and strip type as numbers.
    Write(QStringLiteral("legacy-rtf.exp"), "[GENERAL]\r\nExportType=2\r\n"
                                            "[RTF_STYLE_CAPTION]\r\nFontName=Courier New\r\nFontSize=14\r\n"
                                            "FontBold=1\r\nAlignment=2\r\n"
                                            "[RTF_STRIP_STYLE_2]\r\nBackgroundColor=255\r\n"
                                            "[RTF_STRIP_STYLE_10]\r\nBackgroundColor=65280\r\n"
                                            "[RTF]\r\nPageOrientation=1\r\nStripType=2\r\n");
    TExportEngine rtf;
    // Four strips are there before the load and the file has two, so the old ones must go.
    rtf.RTFComponent()->Options().StripStyles.resize(4);
    ASSERT_TRUE(Load(rtf, Path(QStringLiteral("legacy-rtf.exp"))));
    // Number 2 selects aeDOC, yet the styles are read into the RTF component.
    EXPECT_EQ(rtf.ExportType(), aeDOC);
    const TRTFOptions& r = rtf.RTFComponent()->Options();
    EXPECT_EQ(r.CaptionStyle.Font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(r.CaptionStyle.Font.pointSize(), 14);
    EXPECT_TRUE(r.CaptionStyle.Font.bold());
    // The alignment is a number in this layout, and 2 means centred.
    EXPECT_EQ(r.CaptionStyle.Alignment, talCenter);
    ASSERT_EQ(r.StripStyles.size(), 2u);
    // The sections are numbered 2 and 10, which leaves gaps, and become items 0 and 1. Sorted as
    // text, 10 would come before 2 and the colours 255 and 65280 would change places.
    EXPECT_EQ(r.StripStyles[0].BackgroundColor, 255);
    EXPECT_EQ(r.StripStyles[1].BackgroundColor, 65280);
    EXPECT_EQ(r.PageOrientation, poLandscape);
    EXPECT_EQ(r.StripType, stRow);

    // Page files from FileRecCount; colours as names or "$" and hexadecimal digits.
    struct THtml {
        const char* Keys;
        bool MultiFile;
        int MaxRecords;
    };
    // A count of 40 turns page files on with 40 records each. A count of 0 and a missing key both
    // turn them off.
    for (const THtml& h : {THtml{"FileRecCount=40\r\n", true, 40}, THtml{"FileRecCount=0\r\n", false, 0},
                           THtml{"", false, 0}}) {
        SCOPED_TRACE(h.Keys);
        Write(QStringLiteral("legacy-html.exp"), "[GENERAL]\r\nExportType=4\r\n[HTML]\r\nTitle=Stock\r\nCSS=1\r\n" +
                                                     QByteArray(h.Keys) +
                                                     "HeadBackgroundColor=clRed\r\nLinkColor=$00102030\r\n"
                                                     "BodyAdvanced=bgproperties=fixed\r\nBorderWidth=3\r\n");
        TExportEngine html;
        // The engine starts with page files on and 7 records, so the rows that expect false and 0
        // show that the old values were replaced.
        html.HTMLComponent()->SetMaxRecords(7);
        html.HTMLComponent()->Options().UseMultiFile = true;
        ASSERT_TRUE(Load(html, Path(QStringLiteral("legacy-html.exp"))));
        THalvane4HTML& c = *html.HTMLComponent();
        EXPECT_EQ(html.HTMLComponent()->Options().UseMultiFile, h.MultiFile);
        EXPECT_EQ(c.MaxRecords(), h.MaxRecords);
        EXPECT_EQ(c.Title(), QStringLiteral("Stock"));
        EXPECT_EQ(c.UsingCSS(), THalvane4HTML::usExternal);
        // clRed comes out as 0x0000FF, so red is the lowest byte of a colour. The clNavy in the
        // PDF part below is 0x800000 for the same reason, with blue in the highest byte.
        EXPECT_EQ(c.TableOptions().HeadersRowBgColor, 0x0000FF);
        // The "$" marks hexadecimal digits, so $00102030 is the number 0x102030.
        EXPECT_EQ(c.HTMLOptions().LinkColor, 0x102030);
        EXPECT_EQ(c.HTMLOptions().VLinkColor, 0x800080); // the default clPurple
        EXPECT_EQ(c.HTMLOptions().BackgroundColor, 0x993333);
        // The value has an equals sign of its own. The line is divided at the first one, so the
        // attribute stays whole.
        EXPECT_EQ(c.HTMLOptions().AdvancedAttributes, QStringList{QStringLiteral("bgproperties=fixed")});
        EXPECT_EQ(c.TableOptions().Border, 3);
        // The navigation text and the template below have no key in the file, so they show the
        // defaults.
        EXPECT_EQ(c.Navigation().IndexLinkTemplate, QStringLiteral("Page_"));
        EXPECT_EQ(c.HTMLTemplate(), THalvane4HTML::htCustom);
    }

    // Sizes in points, converted into the page's units.
    struct TPdf {
        const char* Units;
        THalvaneUnits Expected;
    };
    // Number 0 is inches, 1 millimetres and 2 dots. The lengths in the file are the same each
    // time, so only the conversion differs between the rounds.
    for (const TPdf& p : {TPdf{"1", unMillimeter}, TPdf{"0", unInch}, TPdf{"2", unDot}}) {
        SCOPED_TRACE(p.Units);
        Write(QStringLiteral("legacy-pdf.exp"),
              "[GENERAL]\r\nExportType=5\r\n[PDF]\r\nColSpacing=2.5\r\nPageFormat=" +
                  QByteArray::number(int(pfUser)) + "\r\nPageUnits=" + QByteArray(p.Units) +
                  "\r\nPageWidth=297\r\nPageMarginLeft=72\r\n"
                  "[PDF_OPTION_DATA]\r\nFontName=4\r\nFontSize=9\r\nFontColor=clNavy\r\n");
        TExportEngine pdf;
        ASSERT_TRUE(Load(pdf, Path(QStringLiteral("legacy-pdf.exp"))));
        const TPDFOptions& o = pdf.PDFComponent()->Options();
        EXPECT_DOUBLE_EQ(o.ColSpacing, 2.5);
        EXPECT_DOUBLE_EQ(o.RowSpacing, 1.0);
        EXPECT_EQ(o.PageOptions.Units(), p.Expected);
        // 72 points are one inch or 25.4 millimetres. Whatever unit the page keeps the margin in,
        // turned back into dots it must be 72 again; a margin read as 72 millimetres would fail
        // here.
        EXPECT_EQ(o.PageOptions.GetPrintBox().Left, 72);
        // The width goes the same way through the page's units and must come back as 297 without a
        // rounding error.
        EXPECT_EQ(o.PageOptions.WidthDots(), 297);
        // The base font is stored as a number here, and 4 gives Courier.
        EXPECT_EQ(o.DataFont.BaseFont, poCourier);
        EXPECT_EQ(o.DataFont.FontSize, 9);
        EXPECT_EQ(o.DataFont.FontColor, 0x800000);
        EXPECT_EQ(o.HeaderFont.BaseFont, poTimesRoman); // section missing: the defaults
        EXPECT_EQ(o.HeaderFont.FontSize, 10);
    }
}

} // namespace
} // namespace harlock
