/*
 * Runs the export engine on small in-memory tables and checks what it writes, what it refuses and
 * which settings it keeps. The fixture gives each test its own folder and a table of numbered
 * rows, whose known values are then looked for in the files. A group of free functions walks Qt's
 * property metadata: one side changes the properties of an engine, the other compares two engines
 * after Assign, so a newly published property is covered without a change here. Package, PDF and
 * HTML output is read back by outside programs.
 */
#include "dataio/export/ExportEngine.h"
#include "tests/exportkit/ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4Xlsx.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "foundation/storing/PropInfo.h"
#include "platform/db/MemData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace harlock {
namespace {

// googletest builds a new fixture for each test, so files of one test are never seen by another,
// and the folder goes when the fixture does.
class ExportEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the test body builds its first engine, because the tests compare formatted
        // values character by character.
        exporttest::UseFixedFormatDefaults();
        ASSERT_TRUE(Dir.isValid());
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // A file that cannot be opened reads the same as an empty one, so a check that some text is
    // absent needs a second check that finds some text present.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns nothing because ASSERT_TRUE needs a void function; a failure leaves only this
    // helper, and the calling test goes on.
    static void Write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Row i holds the number i and the text "row" with i, counted from 1, so row 3 is 3 and
    // "row3". The dataset is returned open, as a run needs it. The caller owns it and must keep it
    // alive while an engine points to it.
    static std::unique_ptr<TdxMemData> Numbered(int rows)
    {
        auto ds = std::make_unique<TdxMemData>();
        ds->setObjectName(QStringLiteral("Numbers"));
        ds->AddField(QStringLiteral("ID"), ftInteger);
        ds->AddField(QStringLiteral("NAME"), ftString, 20);
        ds->Open();
        for (int i = 1; i <= rows; ++i)
            ds->AppendRecord({QVariant(), i, QStringLiteral("row%1").arg(i)});
        return ds;
    }
    // The template text of an engine.
    QByteArray Saved(TExportEngine& engine, const QString& name)
    {
        const QString path = Path(name);
        QFile::remove(path);
        engine.SetIniFileName(path);
        engine.SetIniSection(TExportEngine::kTemplateSection);
        engine.SetIniPropertyHandler([&engine](QObject*, const QByteArray& property, bool& accept) {
            accept = engine.StoresProperty(property);
        });
        EXPECT_TRUE(engine.SaveToIni());
        return Read(path);
    }
    bool Load(TExportEngine& engine, const QString& path)
    {
        engine.SetIniFileName(path);
        engine.SetIniSection(TExportEngine::kTemplateSection);
        return engine.LoadFromIni();
    }
    QTemporaryDir Dir;
};

// Checks the fixed facts of each export type and then runs it. Types with a component must leave a
// file; a type without one must fail with the right message and leave none.
TEST_F(ExportEngineTest, EachFormatHasItsExtensionFilterComponentAndPages)
{
    struct TCase {
        TAllowedExport Type;
        const char* Extension;
        const char* Filter;
        // False means that GetExportComponent gives null and that Execute has to throw.
        bool TextComponent;
        // Checked after the run for every type that has a component, including those that are not
        // plain text, for which etTXT is expected.
        THalvaneASCIIType SubType;
        bool DataFormats;
    };
    const TCase cases[] = {
        {aeXLS, "xls", "Microsoft Excel 97-2003 files (*.xls)|*.xls", true, THalvane4ASCII::etTXT,
         true},
        {aeMDB, "mdb", "Microsoft Access files (*.mdb)|*.mdb", false, THalvane4ASCII::etTXT, false},
        {aeDOC, "doc", "Microsoft Word 97-2003 files (*.doc)|*.doc", true, THalvane4ASCII::etTXT,
         true},
        {aeRTF, "rtf", "RTF files (*.rtf)|*.rtf", true, THalvane4ASCII::etTXT, true},
        {aeHTML, "html", "HTML files (*.html, *.htm)|*.html;*.htm", true, THalvane4ASCII::etTXT,
         true},
        {aePDF, "pdf", "PDF files (*.pdf)|*.pdf", true, THalvane4ASCII::etTXT, true},
        {aeTXT, "txt", "Text files (*.txt)|*.txt", true, THalvane4ASCII::etTXT, true},
        {aeCSV, "csv", "CSV files (*.csv)|*.csv", true, THalvane4ASCII::etCSV, true},
        {aeDIF, "dif", "DIF files (*.dif)|*.dif", true, THalvane4ASCII::etDIF, true},
        {aeSYLK, "slk", "SYLK files (*.slk)|*.slk", true, THalvane4ASCII::etSYLK, true},
        {aeTEX, "tex", "LaTeX files (*.tex)|*.tex", true, THalvane4ASCII::etTXT, true},
        {aeXML, "xml", "XML files (*.xml)|*.xml", true, THalvane4ASCII::etTXT, false},
        {aeDBF, "dbf", "DBF files (*.dbf)|*.dbf", true, THalvane4ASCII::etTXT, false},
        {aeSQL, "sql", "SQL files (*.sql)|*.sql", true, THalvane4ASCII::etTXT, true},
        {aeXlsx, "xlsx", "Microsoft Excel files (*.xlsx)|*.xlsx", true, THalvane4ASCII::etTXT,
         false},
        {aeDocx, "docx", "Microsoft Word files (*.docx)|*.docx", true, THalvane4ASCII::etTXT,
         false},
        {aeODS, "ods", "OpenDocument Format Spreadsheets files (*.ods)|*.ods", true,
         THalvane4ASCII::etTXT, false},
        {aeODT, "odt", "OpenDocument Format text files(*.odt)|*.odt", true, THalvane4ASCII::etTXT,
         false},
    };
    // Catches an export type added without a row in this table.
    ASSERT_EQ(std::size(cases), size_t(kAllowedExportCount));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Extension);
        // A new engine per row, so nothing set for the type before can help or hinder this one.
        TExportEngine engine;
        engine.SetExportType(c.Type);
        EXPECT_EQ(engine.GetFileExtension(), QLatin1String(c.Extension));
        EXPECT_EQ(engine.GetFileFilter(), QLatin1String(c.Filter));
        EXPECT_EQ(engine.HasDataFormats(), c.DataFormats);
        THalvane4* component = engine.GetExportComponent();
        EXPECT_EQ(component != nullptr, c.TextComponent);
        if (!c.TextComponent) {
            // A format without its writer fails and writes nothing.
            auto ds = Numbered(3);
            engine.DataSet = ds.get();
            engine.FileName = Path(QStringLiteral("out.") + QLatin1String(c.Extension));
            // A try block instead of EXPECT_THROW, because the message is compared too.
            // ADD_FAILURE records the failure without throwing, so the handler is not entered by
            // it.
            try {
                engine.Execute();
                ADD_FAILURE() << "no failure";
            } catch (const EHalvaneError& e) {
                // The reason is joined on only when the type has one, so the message is either the
                // plain sentence or the sentence, a full stop and the reason.
                QString expected = QStringLiteral("Export to %1 is not available").arg(ExportTypeName(c.Type));
                if (!ExportUnavailableReason(c.Type).isEmpty())
                    expected += QStringLiteral(". ") + ExportUnavailableReason(c.Type);
                EXPECT_EQ(e.Message(), expected);
            }
            // The failure must come before the output file is created, or an empty file would be
            // left behind.
            EXPECT_FALSE(QFile::exists(engine.FileName));
            continue;
        }
        auto ds = Numbered(3);
        engine.DataSet = ds.get();
        // Nothing here creates the folder "sub", so the first run must make it; later rows find it
        // there.
        engine.FileName = Path(QStringLiteral("sub/out.") + QLatin1String(c.Extension));
        engine.Execute();
        // Read after Execute, so it is the type the run used: CSV ends with etCSV, while XLS
        // leaves etTXT.
        EXPECT_EQ(engine.ASCIIComponent()->ExportType(), c.SubType);
        EXPECT_TRUE(QFile::exists(engine.FileName));
    }
}

// What the Office and OpenDocument pages set on the engine, which a run copies, is in the
// package's parts.
TEST_F(ExportEngineTest, TheRunCopyWritesThePagesSettings)
{
    // One setting group, the package member it must show up in, and the texts to find there. The
    // texts must be in lower case, since the member is lowered before the search.
    struct TCase {
        const char* Name;
        TAllowedExport Type;
        std::function<void(TExportEngine&)> Set;
        const char* Part;
        QList<QByteArray> Texts;
    };
    const TCase cases[] = {
        {"xlsx sheet",
         aeXlsx,
         [](TExportEngine& e) { e.XlsxComponent()->SetSheetName(QStringLiteral("Countries")); },
         "xl/workbook.xml",
         {"name=\"countries\""}},
        {"xlsx border",
         aeXlsx,
         [](TExportEngine& e) {
             TXlsxCellStyle& data = e.XlsxComponent()->XlsxOptions().DataStyle;
             // The style alone is not relied on to draw a border: the switch is set along with it.
             data.UseBorder = true;
             data.Border.Style = TMSEnums::xbsMediumDashDot;
         },
         "xl/styles.xml",
         {"mediumdashdot"}},
        {"docx landscape, highlight, border",
         aeDocx,
         [](TExportEngine& e) {
             THalvane4DocxOptions& o = e.DocxComponent()->DocxOptions();
             o.PageOrientation = poLandscape;
             o.DataStyle.UseHighlight = true;
             o.DataStyle.HighlightColor = TMSEnums::hcYellow;
             o.UseBorder = true;
             o.Border.Style = TMSEnums::dbsDoubleWave;
         },
         "word/document.xml",
         {"w:orient=\"landscape\"", "w:highlight w:val=\"yellow\"", "doublewave"}},
        {"ods sheet and border",
         aeODS,
         [](TExportEngine& e) {
             e.ODSComponent()->SetSheetName(QStringLiteral("Countries"));
             TODSCellParagraphStyle& data = e.ODSComponent()->ODSOptions().DataStyle;
             data.Border.BorderStyle = TODFEnums::bsODFSolid;
             // Colours keep red in the lowest byte, so 0x0000FF is written as #ff0000. The green
             // of the next case reads the same in both orders and would not show a swap.
             data.Border.BorderColor = 0x0000FF;
         },
         "content.xml",
         {"table:name=\"countries\"", "solid #ff0000"}},
        {"odt table and border",
         aeODT,
         [](TExportEngine& e) {
             e.ODTComponent()->SetTableName(QStringLiteral("Countries"));
             e.ODTComponent()->ODTOptions().Border.BorderColor = 0x00FF00;
         },
         "content.xml",
         {"table:name=\"countries\"", "solid #00ff00"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExportEngine engine;
        engine.SetExportType(c.Type);
        c.Set(engine);
        // The settings are made on one engine and the file is written by another, so whatever
        // Assign leaves out is missing from the package.
        TExportEngine run;
        run.Assign(&engine);
        auto ds = Numbered(2);
        // The source is given to the copy itself; the engine with the settings never had one.
        run.DataSet = ds.get();
        run.FileName = Path(QStringLiteral("out.") + engine.GetFileExtension());
        run.Execute();
        QProcess unzip;
        // With -c, Python passes the following arguments on as argv[1] and argv[2], here the
        // package and the member. The bytes go out through the binary buffer, so no text
        // conversion touches them.
        unzip.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile; sys.stdout.buffer.write("
                                    "zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                     run.FileName, QLatin1String(c.Part)});
        // Also false when python3 cannot be started, so the test stops here and does not search an
        // empty text.
        ASSERT_TRUE(unzip.waitForFinished(30000));
        // Colours are written in either case.
        const QByteArray part = unzip.readAllStandardOutput().toLower();
        for (const QByteArray& text : c.Texts)
            EXPECT_TRUE(part.contains(text)) << text.toStdString();
    }
}

// The options set on the engine must reach the writer: which rows are taken, what the header line
// says and how numbers look. The table has 150 rows, more than the limit of 100, so a limit used
// or ignored shows in the count.
TEST_F(ExportEngineTest, RunHandsOverRangeHeaderAndFormats)
{
    struct TCase {
        const char* Name;
        TExportMode Mode;
        int Limit;
        // Rows passed over at the start. With 120 skipped out of 150, only 30 are left, fewer than
        // the limit of 100.
        int Skip;
        // When false, the placeholder in the header is written as it stands, even though QueryText
        // is set.
        bool HasQueryText;
        int ExpectedRows;
        const char* FirstHeaderLine;
    };
    const TCase cases[] = {
        {"all", exmAll, 100, 0, true, 150, "-- select * from t --"},
        {"fetched", exmFetched, 100, 0, false, 150, "-- {QUERY_TEXT} --"},
        {"number", exmNumber, 100, 0, true, 100, "-- select * from t --"},
        {"skip", exmNumber, 100, 120, true, 30, "-- select * from t --"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = Numbered(150);
        TExportEngine engine;
        engine.SetExportType(aeCSV);
        engine.DataSet = ds.get();
        engine.FileName = Path(QStringLiteral("%1.csv").arg(QLatin1String(c.Name)));
        engine.Options()->ExportMode = c.Mode;
        engine.Options()->ExportRecCount = c.Limit;
        engine.Options()->SkipRecCount = c.Skip;
        engine.Options()->AllowCaptions = false;
        engine.Header = {QStringLiteral("-- {QUERY_TEXT} --")};
        engine.QueryText = QStringLiteral("select * from t");
        engine.HasQueryText = c.HasQueryText;
        engine.ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
        engine.ASCIIOptions()->SetCSVQuoteStrings(false);
        engine.Formats()->IntegerFormat = QStringLiteral("0000");
        int exported = 0;
        // Counts the rows written, not those skipped, so it must agree with the lines in the file.
        engine.OnExportedRecord = [&exported](THalvane4*, int) { ++exported; };
        engine.Execute();
        QByteArray text = Read(engine.FileName);
        // The UTF-8 byte order mark is taken off if it is there; otherwise it would be part of the
        // first line and spoil the comparison.
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        // Trimming first removes the last line end, which would otherwise give an empty extra
        // line. The split leaves a carriage return on the lines, so they are trimmed again when
        // compared.
        const QList<QByteArray> lines = text.trimmed().split('\n');
        ASSERT_EQ(lines.size(), c.ExpectedRows + 1);
        EXPECT_EQ(lines.first().trimmed(), QByteArray(c.FirstHeaderLine));
        // The number is padded to four digits by the mask 0000, the name is not: with 120 skipped
        // the first row is "0121;row121".
        EXPECT_EQ(lines.at(1).trimmed(), QStringLiteral("%1;row%2")
                                             .arg(c.Skip + 1, 4, 10, QLatin1Char('0'))
                                             .arg(c.Skip + 1)
                                             .toUtf8());
        EXPECT_EQ(exported, c.ExpectedRows);
    }
}

// Three failures in turn on one engine: no source, a source that is not open, and a folder that
// cannot be made. The engine must stay usable after each.
TEST_F(ExportEngineTest, ClosedSourceAndUnmakeableFolderFail)
{
    TExportEngine engine;
    engine.SetExportType(aeCSV);
    engine.FileName = Path(QStringLiteral("closed.csv"));
    EXPECT_THROW(engine.Execute(), EHalvaneError);

    // Fields are added but Open is never called, so only the closed state can cause the failure.
    TdxMemData closed;
    closed.setObjectName(QStringLiteral("Orders"));
    closed.AddField(QStringLiteral("ID"), ftInteger);
    engine.DataSet = &closed;
    try {
        engine.Execute();
        ADD_FAILURE() << "no failure";
    } catch (const EHalvaneError& e) {
        // The dataset's object name is what identifies it in the message.
        EXPECT_EQ(e.Message(), QStringLiteral("Export source (Orders) is closed"));
    }
    EXPECT_FALSE(QFile::exists(engine.FileName));

    // An open source this time, so the failure below can only come from the folder.
    auto ds = Numbered(2);
    engine.DataSet = ds.get();
    // A plain file takes the name the run needs for a folder, so "plain/below" cannot be created.
    Write(Path(QStringLiteral("plain")), "a file");
    engine.FileName = Path(QStringLiteral("plain/below/out.csv"));
    try {
        engine.Execute();
        ADD_FAILURE() << "no failure";
    } catch (const EHalvaneError& e) {
        // Only the path is looked for, as the rest of the wording is not fixed here.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("plain/below")))
            << e.Message().toStdString();
    }
}

// With the quoting of all strings switched off, a value is quoted only when it has to be. One row
// has a number that needs it once masked, the other a text with quotes inside.
TEST_F(ExportEngineTest, CsvValuesThatHoldTheDelimiterStayOneField)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->AddField(QStringLiteral("NAME"), ftString, 20);
    ds->Open();
    ds->AppendRecord({QVariant(), 1234.5, QStringLiteral("plain")});
    ds->AppendRecord({QVariant(), 2.0, QStringLiteral("a \"b\"")});
    TExportEngine engine;
    engine.SetExportType(aeCSV);
    engine.DataSet = ds.get();
    engine.FileName = Path(QStringLiteral("amounts.csv"));
    engine.Options()->AllowCaptions = false;
    // The delimiter is the same character as the thousands separator of the mask below, which
    // makes the clash.
    engine.ASCIIOptions()->SetCSVComma(QLatin1Char(','));
    engine.ASCIIOptions()->SetCSVQuoteStrings(false);
    // A mask the user set applies to the data file too.
    engine.Formats()->FloatFormat = QStringLiteral("#,##0.00");
    engine.Execute();
    QByteArray text = Read(engine.FileName);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // 1234.5 becomes 1,234.50 and is quoted for its comma; 2.00 and plain need no quotes. The
    // inner quotes of the second name are doubled and the value is enclosed. The whole file is
    // compared, so the line ends count too.
    EXPECT_EQ(text, QByteArray("\"1,234.50\",plain\r\n2.00,\"a \"\"b\"\"\"\r\n"));
    // Without one the exact values are written.
    engine.Formats()->FloatFormat.clear();
    // Same engine and same file name: the second run must replace the file, not add to it.
    engine.Execute();
    text = Read(engine.FileName);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // The quotes around the number go with the comma that called for them, while the quoted name
    // is unchanged. 2.0 is written as 2.
    EXPECT_EQ(text, QByteArray("1234.5,plain\r\n2,\"a \"\"b\"\"\"\r\n"));
}

// Text runs are mixed with CSV runs on a single engine. A run of another type must not alter the
// width choice, whether it is on or off.
TEST_F(ExportEngineTest, TheTextWidthChoiceOutlivesRunsOfOtherTypes)
{
    auto ds = Numbered(3);
    TExportEngine engine;
    engine.DataSet = ds.get();
    engine.Options()->AllowCaptions = false;
    // Sets the type and name on the shared engine, runs it and gives the first row without its
    // line end. With captions off, the length of that row is the sum of the column widths.
    auto firstLine = [&](TAllowedExport type, const QString& name) {
        engine.SetExportType(type);
        engine.FileName = Path(name);
        engine.Execute();
        QByteArray text = Read(engine.FileName);
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        return text.left(text.indexOf('\r'));
    };
    // The default has to be on, or the line measured next would not be a measured one.
    ASSERT_TRUE(engine.ASCIIOptions()->TXTAutoCalcColWidth());
    const QByteArray measured = firstLine(aeTXT, QStringLiteral("a.txt"));
    // The result is dropped; the run is made only for what it might do to the options.
    firstLine(aeCSV, QStringLiteral("a.csv"));
    EXPECT_TRUE(engine.ASCIIOptions()->TXTAutoCalcColWidth());
    EXPECT_EQ(firstLine(aeTXT, QStringLiteral("b.txt")), measured);
    // The same again with the choice off, to show that a run does not simply switch it back on.
    engine.ASCIIOptions()->SetTXTAutoCalcColWidth(false);
    firstLine(aeCSV, QStringLiteral("b.csv"));
    const QByteArray fieldWidths = firstLine(aeTXT, QStringLiteral("c.txt"));
    EXPECT_FALSE(engine.ASCIIOptions()->TXTAutoCalcColWidth());
    // Without the pass the columns take the fields' own widths.
    EXPECT_GT(fieldWidths.size(), measured.size()) << fieldWidths.toStdString();
}

// A value of property p other than v; an invalid value for a type the tests do not change.
QVariant ChangedValue(const QMetaProperty& p, const QVariant& v, int salt, int i)
{
    // An enum moves on to another of its own keys. The step lies between 1 and one less than the
    // number of keys, so it never comes round to the start: with 4 keys, index 3 and salt 5 the
    // step is 3 and the new index 2. An enum with a single key cannot change, which the callers'
    // checks then report.
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        int index = 0;
        // A value that matches no key leaves index 0; where two keys share the value, the last one
        // counts.
        for (int k = 0; k < e.keyCount(); ++k)
            if (e.value(k) == v.toInt())
                index = k;
        const int step = e.keyCount() > 1 ? 1 + salt % (e.keyCount() - 1) : 1;
        QVariant changed = QVariant::fromValue(e.value((index + step) % e.keyCount()));
        // The variant holds a plain int up to here and needs the property's own enum type.
        changed.convert(p.metaType());
        return changed;
    }
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::Int:
        return v.toInt() + 7 + salt;
    case QMetaType::Double:
        // Adds between 1.5 and 5.5, so a value that began as a whole number also gets a fraction.
        return v.toDouble() + 1.5 + salt % 5;
    case QMetaType::QChar:
        // Picks a letter from the salt and the position without looking at the old value: salt 1
        // at position 3 gives E. Should that be the value already there, the callers' comparison
        // fails.
        return QVariant::fromValue(QChar(char16_t(u'A' + (salt + i) % 26)));
    case QMetaType::QString:
        return v.toString() + QStringLiteral("~%1").arg(salt + i);
    case QMetaType::QStringList:
        // The second item has a comma and a space inside it, so a list joined and split again at
        // commas would come back with three items.
        return QStringList{QStringLiteral("a%1").arg(i), QStringLiteral("b, c")};
    default:
        return {};
    }
}

// Declared ahead because the two functions call each other: a gadget's property may be a gadget
// itself.
void ChangeEveryGadgetProperty(QVariant& gadget, int salt);

// ChangedValue, or for a gadget value the value with every property changed.
QVariant ChangedValueOrGadget(const QMetaProperty& p, const QVariant& v, int salt, int i)
{
    if (!(p.metaType().flags() & QMetaType::IsGadget))
        return ChangedValue(p, v, salt, i);
    // Works on a copy and leaves v as the old value for the comparison afterwards.
    QVariant changed = v;
    // Adding the position to the salt gives gadgets at different places different values, so two
    // that were swapped in a copy can be told apart.
    ChangeEveryGadgetProperty(changed, salt + i);
    return changed;
}

// Gives every property of a gadget value, and of the gadgets in it, a value other than its
// current one.
void ChangeEveryGadgetProperty(QVariant& gadget, int salt)
{
    // The properties are changed in place in the variant passed in. The assertions return from
    // this call only; a failure is recorded, but the caller carries on with its next property.
    const QMetaObject* meta = gadget.metaType().metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isWritable())
            continue; // a list of gadgets: its items are the collection test's
        const QVariant v = p.readOnGadget(gadget.constData());
        const QVariant changed = ChangedValueOrGadget(p, v, salt, i);
        ASSERT_TRUE(changed.isValid()) << "no change for " << p.name();
        ASSERT_TRUE(p.writeOnGadget(gadget.data(), changed)) << p.name();
        // The write may report success and still change nothing, for instance when a setter limits
        // the value, so the property is read back.
        ASSERT_NE(p.readOnGadget(gadget.constData()), v) << p.name();
    }
}

// Gives every stored property below object a value other than its current one.
void ChangeEveryProperty(QObject* object, int salt)
{
    // Counting starts after QObject's own properties, so objectName is neither changed nor
    // compared.
    const QMetaObject* meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant v = p.read(object);
        // A child object is never replaced, only walked in its turn, with a salt that depends on
        // its position. A null child is passed over here, but ExpectSameProperties insists on one.
        if (p.metaType().flags() & QMetaType::PointerToQObject) {
            if (auto* child = v.value<QObject*>())
                ChangeEveryProperty(child, salt + i);
            continue;
        }
        if (!p.isWritable())
            continue;
        const QVariant changed = ChangedValueOrGadget(p, v, salt, i);
        // An unhandled type is reported and the loop goes on, so one run names all such properties
        // of the object. To cover a new type, add it to ChangedValue.
        if (!changed.isValid()) {
            ADD_FAILURE() << "no change for " << p.name();
            continue;
        }
        ASSERT_TRUE(p.write(object, changed)) << p.name();
        // Qt counts two values of a type without an equality operator as unequal, so comparing
        // whole gadgets might prove nothing. They are compared property by property, and each must
        // have changed.
        if (p.metaType().flags() & QMetaType::IsGadget) {
            const QMetaObject* gadget = p.metaType().metaObject();
            const QVariant now = p.read(object);
            for (int k = 0; k < gadget->propertyCount(); ++k)
                ASSERT_NE(gadget->property(k).readOnGadget(now.constData()),
                          gadget->property(k).readOnGadget(v.constData()))
                    << p.name() << "." << gadget->property(k).name();
        } else {
            ASSERT_NE(p.read(object), v) << p.name();
        }
    }
}

// Declared ahead for the same reason as above: values hold gadgets, and gadgets hold values.
void ExpectSameGadget(const QVariant& a, const QVariant& b, const QString& path);

// Two values of one property are equal: a gadget's properties, a gadget list's items.
void ExpectSameValue(const QVariant& a, const QVariant& b, const QString& name)
{
    if (a.metaType().flags() & QMetaType::IsGadget) {
        ExpectSameGadget(a, b, name);
    } else if (a.metaType() == QMetaType::fromType<TGadgetList>()) {
        const TGadgetList la = a.value<TGadgetList>();
        const TGadgetList lb = b.value<TGadgetList>();
        // Stops at different counts, since the loop below takes items from both lists by the same
        // index.
        ASSERT_EQ(la.Count(), lb.Count()) << name.toStdString();
        // Each item is copied into a variant of the list's item type, which lets ExpectSameGadget
        // treat it like any single gadget. The index goes into the name, so a failure tells which
        // item differs.
        for (int i = 0; i < la.Count(); ++i)
            ExpectSameGadget(QVariant(la.ItemMeta->metaType(), la.At(i)),
                             QVariant(lb.ItemMeta->metaType(), lb.At(i)),
                             name + QStringLiteral("[%1]").arg(i));
    } else {
        // The comparison does not stop the walk, so several differences show up in one run, each
        // with its path.
        EXPECT_EQ(a, b) << name.toStdString();
    }
}

// Every property of two gadget values of one type, and of the gadgets in them, is equal.
void ExpectSameGadget(const QVariant& a, const QVariant& b, const QString& path)
{
    // The description is taken from a and used to read both, so b must hold the same type.
    const QMetaObject* gadget = a.metaType().metaObject();
    for (int k = 0; k < gadget->propertyCount(); ++k) {
        const QMetaProperty p = gadget->property(k);
        ExpectSameValue(p.readOnGadget(a.constData()), p.readOnGadget(b.constData()),
                        path + QLatin1Char('.') + QLatin1String(p.name()));
    }
}

// Walks two objects of one class side by side. Unlike ChangeEveryProperty it also compares
// read-only properties, such as gadget lists. The path grows with each level, starting from the
// name the test gives.
void ExpectSameProperties(QObject* a, QObject* b, const QString& path)
{
    const QMetaObject* meta = a->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QString name = path + QLatin1Char('.') + QLatin1String(p.name());
        if (p.metaType().flags() & QMetaType::PointerToQObject) {
            QObject* ca = p.read(a).value<QObject*>();
            QObject* cb = p.read(b).value<QObject*>();
            ASSERT_TRUE(ca && cb) << name.toStdString();
            // The copy must have a child of its own. With a shared one the values below would be
            // equal without anything having been copied, and a later change to one engine would
            // show in the other.
            EXPECT_NE(ca, cb) << name.toStdString();
            ExpectSameProperties(ca, cb, name);
            continue;
        }
        ExpectSameValue(p.read(a), p.read(b), name);
    }
}

// Whether a property is stored depends on the export type set at that moment. Each listed property
// is asked about under every type, so one stored too often fails as well as one stored too seldom.
TEST_F(ExportEngineTest, FormatOptionsAreStoredOnlyWithTheirTypes)
{
    const struct {
        const char* Property;
        // The types under which the property is stored; under any other it must not be.
        std::vector<TAllowedExport> Types;
    } cases[] = {
        {"XLSOptions", {aeXLS}},
        {"XLSHyperlinks", {aeXLS}},
        {"XLSNotes", {aeXLS}},
        {"XLSCharts", {aeXLS}},
        {"RTFOptions", {aeDOC, aeRTF}},
        {"MDBOptions", {aeMDB}},
        {"HTMLOptions", {aeHTML}},
        {"PDFOptions", {aePDF}},
        {"XlsxOptions", {aeXlsx}},
        {"DocxOptions", {aeDocx}},
        {"ODSOptions", {aeODS}},
        {"ODTOptions", {aeODT}},
        {"ASCIIOptions", {aeTXT, aeCSV}},
        {"SQLOptions", {aeSQL}},
        // Any other property goes with every type.
        {"FileName",
         {aeXLS, aeMDB, aeDOC, aeRTF, aeHTML, aePDF, aeTXT, aeCSV, aeDIF, aeSYLK, aeTEX, aeXML,
          aeDBF, aeSQL, aeXlsx, aeDocx, aeODS, aeODT}},
    };
    // The types come from the enum itself, so a new one is tried against all rows at once and has
    // to be added to the FileName row.
    const QMetaEnum types = QMetaEnum::fromType<TAllowedExport>();
    TExportEngine engine;
    for (const auto& c : cases) {
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = TAllowedExport(types.value(i));
            SCOPED_TRACE(std::string(c.Property) + " " + types.key(i));
            engine.SetExportType(type);
            // The type is looked up in the row's list, and the engine must give the same answer.
            const bool stored = std::find(c.Types.begin(), c.Types.end(), type) != c.Types.end();
            EXPECT_EQ(engine.StoresProperty(c.Property), stored);
        }
    }
}

// Two parts: first the properties reached through the metadata, then the collections, which are
// filled and checked by hand. Each part copies into a new engine, so no value can be left over
// from an earlier step.
TEST_F(ExportEngineTest, AssignCopiesEveryPublishedProperty)
{
    TExportEngine a;
    // Without this step both engines would hold the defaults and compare equal even if Assign did
    // nothing.
    ChangeEveryProperty(&a, 1);
    // From here on values are set by hand and compared one by one after the walk.
    a.QueryText = QStringLiteral("select 1 from rdb$database");
    a.HasQueryText = true;
    a.XMLOptions().Encoding = QStringLiteral("windows-1251");
    a.XMLOptions().DocumentType = TExportEnums::xtAccess;
    a.XLSSheetTitle = QStringLiteral("Sheet");

    TExportEngine b;
    b.Assign(&a);
    ExpectSameProperties(&a, &b, QStringLiteral("engine"));
    EXPECT_EQ(b.QueryText, a.QueryText);
    EXPECT_TRUE(b.HasQueryText);
    EXPECT_EQ(b.XMLOptions().Encoding, QStringLiteral("windows-1251"));
    EXPECT_EQ(b.XMLOptions().DocumentType, TExportEnums::xtAccess);
    EXPECT_EQ(b.XLSSheetTitle, QStringLiteral("Sheet"));
    EXPECT_EQ(b.DataSet, nullptr);

    // The collections and what the published groups do not show.
    TExportEngine c;
    TrtfStyle strip;
    strip.Font.setFamily(QStringLiteral("Courier New"));
    strip.HighlightColor = 0x00FFFF;
    strip.FontCharset = 238;
    // The changed style comes second, after a default one, so the check on position 1 needs both
    // the order and the content to be copied.
    c.RTFComponent()->Options().StripStyles = {TrtfStyle(), strip};
    c.DBFComponent()->SetExportTimeAsStr(true);
    TxlsFieldFormat& field = c.XLSComponent()->FieldFormats().Add();
    field.FieldName = QStringLiteral("ID");
    field.Aggregate = aggMax;
    c.XLSComponent()->StripStyles().Add().Font.Color = clrTeal;
    // Four different numbers; the check below reads LastRow, which holds the fourth, 5.
    c.XLSComponent()->MergedCells().Add() = {2, 3, 4, 5};
    c.XLSComponent()->AddHyperlink().Title = QStringLiteral("Home");
    c.XLSComponent()->AddNote().Lines = {QStringLiteral("seen")};
    // A series inside a chart: the copy must go two levels down.
    c.XLSComponent()->Charts().Add().Series.Add().DataColumn = QStringLiteral("ID");
    c.XLSPageBackground = QStringLiteral("/pictures/back.png");
    TExportEngine d;
    d.Assign(&c);
    // Each count is asserted before item 0 is read, so a collection that was not copied ends the
    // test instead of being read out of range.
    ASSERT_EQ(d.XLSComponent()->Hyperlinks().Count(), 1);
    EXPECT_EQ(d.XLSComponent()->Hyperlinks().Items(0).Title, QStringLiteral("Home"));
    ASSERT_EQ(d.XLSComponent()->Notes().Count(), 1);
    EXPECT_EQ(d.XLSComponent()->Notes().Items(0).Lines, QStringList{QStringLiteral("seen")});
    ASSERT_EQ(d.XLSComponent()->Charts().Count(), 1);
    ASSERT_EQ(d.XLSComponent()->Charts().Items(0).Series.Count(), 1);
    // The engine's own accessor must lead to the same copied charts as the component's.
    EXPECT_EQ(d.XLSCharts().Count(), 1);
    ASSERT_EQ(d.XLSComponent()->FieldFormats().Count(), 1);
    EXPECT_EQ(d.XLSComponent()->FieldFormats().Items(0).Aggregate, aggMax);
    ASSERT_EQ(d.XLSComponent()->StripStyles().Count(), 1);
    EXPECT_EQ(d.XLSComponent()->StripStyles().Items(0).Font.Color, clrTeal);
    ASSERT_EQ(d.XLSComponent()->MergedCells().Count(), 1);
    EXPECT_EQ(d.XLSComponent()->MergedCells().Items(0).LastRow, 5);
    EXPECT_EQ(d.XLSPageBackground, QStringLiteral("/pictures/back.png"));
    ASSERT_EQ(d.RTFComponent()->Options().StripStyles.size(), 2u);
    // Compares the whole style, so the font, the highlight colour and the character set must all
    // have come across.
    EXPECT_EQ(d.RTFComponent()->Options().StripStyles[1], strip);
    EXPECT_TRUE(d.DBFComponent()->ExportTimeAsStr());
}

// One HTML file unless page files are chosen; the page size the user set survives the run.
TEST_F(ExportEngineTest, HtmlPageFilesOnlyWhenChosenAndThePageSizeSurvives)
{
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        auto ds = Numbered(5);
        TExportEngine engine;
        engine.SetExportType(aeHTML);
        engine.DataSet = ds.get();
        // A folder for each case, because all files in it are counted.
        const QString folder = Path(multi ? QStringLiteral("multi") : QStringLiteral("single"));
        engine.FileName = folder + QStringLiteral("/rows.html");
        engine.HTMLComponent()->Options().UseMultiFile = multi;
        // Five rows at two to a page make three pages. The size is set in both cases, but must
        // split the output only when page files are chosen.
        engine.HTMLComponent()->SetMaxRecords(2);
        engine.Execute();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        if (multi)
            EXPECT_GE(files.size(), 3) << files.join(u' ').toStdString();
        else
            EXPECT_EQ(files, QStringList{QStringLiteral("rows.html")});
        // A run for a single file must not leave its own page size in the component.
        EXPECT_EQ(engine.HTMLComponent()->MaxRecords(), 2);
        // The single file holds row1 to row5 and so at least five matches; with page files the
        // named file must stay below that, since the rows are spread over several.
        EXPECT_EQ(QString::fromUtf8(Read(engine.FileName)).count(QStringLiteral("row")) >= 5,
                  !multi);
    }
}

// What the PDF and HTML groups hold reaches the files, read back by poppler and libxml2.
TEST_F(ExportEngineTest, PagedSettingsReachTheWrittenFiles)
{
    // The tools are looked up before anything is exported, and a missing one skips the test
    // instead of failing it.
    for (const char* tool : {"pdffonts", "pdfinfo", "xmllint"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (tools/packages-test.txt)";
    // Runs a program and gives its trimmed output. It uses EXPECT because ASSERT cannot be used in
    // a function that returns a value; after a failure it still returns what was read.
    auto run = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0)
            << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };

    auto ds = Numbered(5);
    TExportEngine pdf;
    pdf.SetExportType(aePDF);
    pdf.DataSet = ds.get();
    pdf.FileName = Path(QStringLiteral("paged.pdf"));
    pdf.Header = {QStringLiteral("Stock")};
    // The settings go on this engine, but only its copy writes a file, so they have to pass
    // through Assign.
    pdf.PDFComponent()->Options().PageOptions.SetOrientation(poLandscape);
    pdf.PDFComponent()->Options().DataFont.BaseFont = poCourierBold;
    pdf.PDFComponent()->Options().HeaderFont.BaseFont = poTimesItalic;
    TExportEngine pdfRun;
    pdfRun.Assign(&pdf);
    pdfRun.DataSet = ds.get();
    pdfRun.Execute();
    const QString fonts = run(QStringLiteral("pdffonts"), {pdfRun.FileName});
    EXPECT_TRUE(fonts.contains(QLatin1String("Courier-Bold"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QLatin1String("Times-Italic"))) << fonts.toStdString();
    const QString info = run(QStringLiteral("pdfinfo"), {pdfRun.FileName});
    // Landscape: the page is wider than high.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+(\\d+) x (\\d+) pts")).match(info);
    // The pattern takes whole numbers only: 842 x 595 is read as 842 and 595, while a size with a
    // fraction does not match and ends the test here.
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toInt(), size.captured(2).toInt()) << info.toStdString();

    TExportEngine html;
    html.SetExportType(aeHTML);
    const QString folder = Path(QStringLiteral("pages"));
    html.FileName = folder + QStringLiteral("/stock.html");
    html.HTMLComponent()->Options().UseMultiFile = true;
    // Five rows at two to a page give three pages; the index asked for next makes four files.
    html.HTMLComponent()->SetMaxRecords(2);
    html.HTMLComponent()->SetGenerateIndex(true);
    html.HTMLComponent()->SetTitle(QStringLiteral("Stock list"));
    html.HTMLComponent()->SetUsingCSS(THalvane4HTML::usExternal);
    html.HTMLComponent()->Navigation().NextLinkTitle = QStringLiteral("Weiter");
    // Red, with its value in the lowest byte; the style sheet must show it as #ff0000.
    html.HTMLComponent()->TableOptions().HeadersRowBgColor = 0x0000FF;
    TExportEngine htmlRun;
    htmlRun.Assign(&html);
    htmlRun.DataSet = ds.get();
    htmlRun.Execute();
    const QStringList pages =
        QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    ASSERT_GE(pages.size(), 4) << pages.join(u' ').toStdString(); // the index and three pages
    // Summed over all files, as no particular page is required to hold the link.
    int weiter = 0;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString file = QDir(folder).filePath(page);
        // The output is not needed: the exit code checked inside run tells whether the page could
        // be parsed.
        run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), file});
        EXPECT_EQ(
            run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--xpath"),
                                            QStringLiteral("string(//title)"), file}),
            QStringLiteral("Stock list"));
        const QString css =
            run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--xpath"),
                                            QStringLiteral("string(//link/@href)"), file});
        // Only the end is compared, so the link may have a path in front of the name.
        EXPECT_TRUE(css.endsWith(QLatin1String("Export.css"))) << css.toStdString();
        weiter += QString::fromUtf8(Read(file)).count(QLatin1String(">Weiter<"));
    }
    EXPECT_GE(weiter, 3);
    const QString style =
        QString::fromUtf8(Read(QDir(folder).filePath(QStringLiteral("Export.css"))));
    EXPECT_TRUE(style.contains(QLatin1String("#ff0000"), Qt::CaseInsensitive))
        << style.toStdString();
}

// The table takes its numbers and dates in its own forms, not the user's formats; times
// kept as text are ISO text with their fraction (a table holds data, not display text).
TEST_F(ExportEngineTest, TableRunsIgnoreTheUsersNumberFormats)
{
    // Both ways of writing a time are tried with the same row and formats, so only the time column
    // may differ.
    for (const bool timeAsText : {false, true}) {
        SCOPED_TRACE(timeAsText);
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("N"), ftInteger);
        ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
        ds->AddField(QStringLiteral("AT"), ftTime);
        ds->Open();
        ds->AppendRecord({QVariant(), 7, 1234.5, exporttest::TimeOnly(10, 30, 15)});
        TExportEngine engine;
        engine.SetExportType(aeDBF);
        engine.DataSet = ds.get();
        engine.FileName = Path(QStringLiteral("t%1.dbf").arg(int(timeAsText)));
        // Masks chosen to leave clear traces if they were used: 7 would read 0007, 1234.5 would
        // read 1,234.500 and the time 10 h 30.
        engine.Formats()->IntegerFormat = QStringLiteral("0000");
        engine.Formats()->FloatFormat = QStringLiteral("#,##0.000");
        engine.Formats()->TimeFormat = QStringLiteral("hh' h 'nn");
        engine.DBFComponent()->SetExportTimeAsStr(timeAsText);
        engine.Execute();
        const QByteArray table = Read(engine.FileName);
        EXPECT_FALSE(table.contains("0007"));
        EXPECT_FALSE(table.contains("1,234.500"));
        // The one check that needs the text to be there in both cases; without it a missing file
        // would pass the checks for absent texts.
        EXPECT_TRUE(table.contains("1234.5")) << table.toStdString();
        EXPECT_FALSE(table.contains("10 h 30")) << table.toStdString();
        // Must be found when times are kept as text and must be absent otherwise.
        EXPECT_EQ(table.contains("10:30:15.0000"), timeAsText) << table.toStdString();
        // The run must leave the user's masks as they were, since the same engine may write
        // another type next.
        EXPECT_EQ(engine.Formats()->FloatFormat, QStringLiteral("#,##0.000"));
    }
}

// The script page's settings reach the script; the table takes the rows.
TEST_F(ExportEngineTest, ScriptAndTableRunsTakeTheirPageSettings)
{
    auto ds = Numbered(3);
    TExportEngine engine;
    engine.SetExportType(aeSQL);
    engine.DataSet = ds.get();
    engine.FileName = Path(QStringLiteral("rows.sql"));
    engine.Options()->ExportMode = exmAll;
    engine.SQLOptions()->TableName = QStringLiteral("T");
    engine.SQLOptions()->CreateTable = true;
    engine.SQLOptions()->CommitAfterScript = true;
    engine.SQLOptions()->CommitStatement = QStringLiteral("COMMIT;");
    // A terminator unlike the usual one, so it can be told apart: the inserts must end with it,
    // while the commit statement is written as given, with its own semicolon.
    engine.SQLOptions()->StatementTerm = QLatin1Char('!');
    engine.Formats()->NullString.clear();
    // Makes the name in row 3 null. It also leaves the cursor on the last row, so the run must go
    // back to the first by itself to write all three.
    ds->Last();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->Clear();
    ds->Post();
    engine.Execute();
    const QString script = QString::fromUtf8(Read(engine.FileName));
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE \"T\"(\r\n  \"ID\"  INTEGER,")))
        << qPrintable(script);
    // Three inserts, one for each row, which also shows that the row with the null is not dropped.
    EXPECT_EQ(script.count(QStringLiteral("INSERT INTO \"T\"")), 3);
    EXPECT_TRUE(script.contains(QStringLiteral("VALUES(2,'row2')!\r\n")));
    // The null becomes the SQL word without quotes, although the text for null values was emptied
    // above.
    EXPECT_TRUE(script.contains(QStringLiteral("VALUES(3,null)!\r\n"))) << qPrintable(script);
    EXPECT_TRUE(script.endsWith(QStringLiteral("COMMIT;\r\n"))) << qPrintable(script);

    // The same engine and dataset go on to a second type after a full run, so the script settings
    // must not get in the way of the table.
    engine.SetExportType(aeDBF);
    engine.FileName = Path(QStringLiteral("rows.dbf"));
    engine.Execute();
    const QByteArray table = Read(engine.FileName);
    // Asserted first, so that reading byte 4 cannot run past the end of a missing or short file.
    ASSERT_GT(table.size(), 12);
    // In a DBF header the record count is four bytes from offset 4, lowest first, so for 3 records
    // this byte is the whole count.
    EXPECT_EQ(uint8_t(table[4]), 3); // records
    // The DBF end-of-file mark; being the last byte, it shows that the table was finished.
    EXPECT_EQ(table.back(), '\x1A');
}

} // namespace
} // namespace harlock
