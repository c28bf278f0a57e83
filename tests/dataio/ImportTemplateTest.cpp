// Import templates: the current layout written and read back, the older FIRST_STEP layout,
// and every written file as python3's configparser reads it.
#include "dataio/import/ImportEngine.h"

#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3XML.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so the tests
// assert the save before they compare contents. Without the Text flag the CR LF line ends stay in
// the bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString DataFile(const char* name)
{
    return QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/") + QLatin1String(name);
}

// Both names have to be set before SaveToIni. The section is the root of the written layout: the
// nested sections the Python test looks up, such as Import\Formats, start with it.
bool Save(TImportEngine& engine, const QString& path)
{
    engine.SetIniFileName(path);
    engine.SetIniSection("Import");
    return engine.SaveToIni();
}

// The older FIRST_STEP files come through here too, although they have no Import section. The
// engine is not reset first, so a caller can prepare it and then see what the load leaves alone.
bool Load(TImportEngine& engine, const QString& path)
{
    engine.SetIniFileName(path);
    engine.SetIniSection("Import");
    return engine.LoadFromIni();
}

// ASSERT_TRUE needs a void function and leaves only this one: after a failed open the test is
// marked as failed, but the caller runs on. The text is written byte for byte, so callers supply
// the line ends themselves.
void Write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Fixed formats, so that no run depends on the machine's locale.
void FixFormats(TImportEngine& engine)
{
    // The three word lists (BooleanTrue, BooleanFalse, NullValues) are not set here and stay as a
    // new engine has them.
    TImportFormats* f = engine.Formats();
    f->DecimalSeparator = QLatin1Char('.');
    f->ThousandSeparator = QLatin1Char(',');
    f->ShortDateFormat = QStringLiteral("M/d/yyyy");
    f->LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    f->DateSeparator = QLatin1Char('/');
    f->ShortTimeFormat = QStringLiteral("h:mm AMPM");
    f->LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    f->TimeSeparator = QLatin1Char(':');
}

// Gives the settings values that are easy to tell apart: the skip counts and table numbers run
// from 2 to 12 without a repeat, so a number loaded into the wrong field changes the file when it
// is saved again. Tests also rely on CITY being field format 0 and NOTE being field format 1.
void FillEverything(TImportEngine& e)
{
    e.SetImportType(itCSV);
    e.FileName = QStringLiteral("/data/in put/orders, 2026.csv");
    // A tab would be hard to see in a text file. The template holds the character's code instead,
    // and the Python test expects "9".
    e.Delimiter = QChar(9);
    e.Quote = QLatin1Char('\'');
    e.XLSSkipCols = 2;
    e.XLSSkipRows = 3;
    e.AccessSourceType = isSQL;
    e.AccessTableName = QStringLiteral("Orders");
    e.AccessPassword = QStringLiteral("secret-word");
    // Two lines, the second with quotes and a comma, so a list that is joined into one value has
    // to be quoted and split again correctly.
    e.AccessSQL = {QStringLiteral("select *"), QStringLiteral("from \"Orders\", X")};
    e.SetTXTSkipLines(4);
    e.SetDBFSkipDeleted(false);
    e.SetDBFCharset(TDBFCharSetEnums::dcsCp858);
    e.HTMLSkipLines = 5;
    e.HTMLTableNumber = 6;
    e.XMLDocSkipLines = 7;
    e.XMLDocXPath = QStringLiteral("/rows/row[@kind='a']");
    e.XMLDocDataLocation = tlSubNodes;
    e.XlsxSkipLines = 8;
    e.XlsxSheetName = QStringLiteral("Sheet 1");
    e.ErrorValuesAsNull = true;
    e.DocxSkipLines = 9;
    e.DocxTableNumber = 10;
    e.ODSSkipLines = 11;
    e.ODSSheetName = QStringLiteral("Data");
    e.ODTSkipLines = 12;
    e.ODTSheetName = QStringLiteral("T");
    // A name with a blank and a value with its own quotes have to survive the list's quoting as
    // well.
    e.Map = {QStringLiteral("ID=1"), QStringLiteral("Order Date=3"), QStringLiteral("NOTE=\"2\"")};
    TImportFormats* f = e.Formats();
    f->DecimalSeparator = QLatin1Char(',');
    // A value that is nothing but a blank is lost if the reader trims it; the load test checks
    // this one by name.
    f->ThousandSeparator = QLatin1Char(' ');
    f->ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    f->LongDateFormat = QStringLiteral("d mmmm yyyy");
    f->DateSeparator = QLatin1Char('.');
    f->ShortTimeFormat = QStringLiteral("hh:nn");
    f->LongTimeFormat = QStringLiteral("hh:nn:ss");
    f->TimeSeparator = QLatin1Char('-');
    f->BooleanTrue = {QStringLiteral("Yes"), QStringLiteral("Y")};
    f->BooleanFalse = {QStringLiteral("No")};
    f->NullValues = {QStringLiteral("n/a"), QStringLiteral("-")};
    TImportOptions* o = e.Options();
    o->CommitRecCount = 250;
    o->ImportAllRecords = false;
    o->ImportRecCount = 42;
    o->EnableSQLLog = true;
    o->SQLLogFileName = QStringLiteral("my log.sql");
    o->ImportMode = qimUpdateOrInsert;
    o->AddType = qatInsert;
    o->KeyColumns = {QStringLiteral("ID"), QStringLiteral("Order Date")};
    o->CommitType = ctCommitManually;
    o->RollbackOnError = true;
    o->KeepIdentity = true;
    o->KeepNulls = true;
    o->FireTrigger = true;
    o->BulkFileName = QStringLiteral("bulk.dat");
    o->BulkTerminator = QStringLiteral("|");
    o->StopOnError = true;
    TImportFieldFormatItem* city = e.FieldFormats()->AddItem(QStringLiteral("CITY"));
    // Above 4294967295, so it comes back whole only if each step from field to file and back keeps
    // 64 bits.
    city->Format.GeneratorValue = 9000000000LL;
    city->Format.GeneratorStep = -2;
    city->Format.ConstantValue = QStringLiteral("c");
    city->Format.NullValue = QStringLiteral("nil");
    city->Format.DefaultValue = QStringLiteral("Paris");
    city->Format.LeftQuote = QStringLiteral("<");
    city->Format.RightQuote = QStringLiteral(">");
    city->Format.QuoteAction = qaRemove;
    city->Format.CharCase = iccUpperFirstWord;
    city->Format.CharSet = icsOem;
    city->Format.Functions = ifShortFileName;
    // The replacements are added to a separate format value, and FromFormat below puts them into
    // the item. Without that call the item would keep none of them.
    TSorrelFieldFormat withReplacements = city->ToFormat();
    TSorrelReplacement& r1 = withReplacements.Replacements.Add();
    r1.TextToFind = QStringLiteral("St.");
    r1.ReplaceWith = QStringLiteral("Saint");
    r1.IgnoreCase = true;
    // The first reference is filled completely before this second Add, so nothing depends on its
    // staying valid afterwards.
    TSorrelReplacement& r2 = withReplacements.Replacements.Add();
    // The equals sign, and the comma and quotes in the next line, also have a meaning in key=value
    // lines and quoted lists, so they test the escaping.
    r2.TextToFind = QStringLiteral("=");
    r2.ReplaceWith = QStringLiteral("eq, \"x\"");
    city->FromFormat(withReplacements);
    // A second item with nothing set. It makes the item count 2, and the Python test deletes it to
    // see whether its entry leaves the file.
    e.FieldFormats()->AddItem(QStringLiteral("NOTE"));
    e.ImportModeType = imtBatchInsert;
}

// Each test gets its own temporary directory, removed with the fixture, so file names may repeat
// between tests.
class ImportTemplateTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
    // directory.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    QTemporaryDir Dir;
};

TEST_F(ImportTemplateTest, AFreshEngineWritesTheGoldenFile)
{
    TImportEngine engine;
    // Has to come before the save, since the golden file holds these formats.
    FixFormats(engine);
    ASSERT_TRUE(Save(engine, Path("fresh.imt")));
    const QByteArray written = ReadAll(Path("fresh.imt"));
    const QByteArray golden = ReadAll(DataFile("import_fresh.imt"));
    // On a mismatch the bytes just written are kept in the binary directory, because the temporary
    // directory is gone after the test. They can then be compared with the golden file.
    if (written != golden)
        Write(QStringLiteral(HARLOCK_TEST_BIN_DIR "/import_fresh.actual.imt"), written);
    // The comparison covers line ends and key order too; as std::string a difference is printed as
    // text.
    EXPECT_EQ(written.toStdString(), golden.toStdString());
}

TEST_F(ImportTemplateTest, AFullySetEngineLoadsBackEqualAndKeepsThePasswordOut)
{
    TImportEngine source;
    FillEverything(source);
    ASSERT_TRUE(Save(source, Path("full.imt")));
    // Looks for the key as well as the value, so an empty or encoded password entry would also
    // fail.
    EXPECT_FALSE(ReadAll(Path("full.imt")).contains("AccessPassword"));
    EXPECT_FALSE(ReadAll(Path("full.imt")).contains("secret-word"));

    TImportEngine loaded;
    // Set before the load to show that a template without the key leaves the engine's password as
    // it was.
    loaded.AccessPassword = QStringLiteral("kept");
    ASSERT_TRUE(Load(loaded, Path("full.imt")));
    // Saving what was loaded gives the same file.
    ASSERT_TRUE(Save(loaded, Path("again.imt")));
    // Compares all saved settings at once, but a setting that is neither saved nor loaded would
    // still match here. The checks below therefore look at the loaded fields themselves.
    EXPECT_EQ(ReadAll(Path("again.imt")).toStdString(), ReadAll(Path("full.imt")).toStdString());
    EXPECT_EQ(loaded.ImportType(), itCSV);
    EXPECT_EQ(loaded.Delimiter, QChar(9));
    EXPECT_EQ(loaded.AccessPassword, QStringLiteral("kept"));
    EXPECT_EQ(loaded.AccessSQL, source.AccessSQL);
    EXPECT_EQ(loaded.Map, source.Map);
    EXPECT_EQ(loaded.TXTSkipLines(), 4);
    EXPECT_FALSE(loaded.DBFSkipDeleted());
    EXPECT_EQ(loaded.DBFCharset(), TDBFCharSetEnums::dcsCp858);
    EXPECT_TRUE(loaded.ErrorValuesAsNull);
    EXPECT_EQ(loaded.Formats()->BooleanTrue, source.Formats()->BooleanTrue);
    EXPECT_EQ(loaded.Formats()->ThousandSeparator, QLatin1Char(' '));
    EXPECT_EQ(loaded.Options()->KeyColumns, source.Options()->KeyColumns);
    EXPECT_EQ(loaded.Options()->CommitType, ctCommitManually);
    // An ASSERT, because Item(0) is read next and a missing item should end the test first. The
    // count of replacements below is asserted for the same reason.
    ASSERT_EQ(loaded.FieldFormats()->Count(), 2);
    const TSorrelFieldFormat city = loaded.FieldFormats()->Item(0)->ToFormat();
    EXPECT_EQ(city.GeneratorValue, 9000000000LL);
    EXPECT_EQ(city.Functions, ifShortFileName);
    ASSERT_EQ(city.Replacements.Count(), 2);
    EXPECT_EQ(city.Replacements.Items(1).ReplaceWith, QStringLiteral("eq, \"x\""));
    EXPECT_TRUE(city.Replacements.Items(0).IgnoreCase);
    EXPECT_EQ(loaded.ImportModeType, imtBatchInsert);

    // A password given in a template is taken.
    Write(Path("with-password.imt"), "[Import]\r\nAccessPassword=from-file\r\n");
    // Loaded into the same engine, so "from-file" has to replace "kept".
    ASSERT_TRUE(Load(loaded, Path("with-password.imt")));
    EXPECT_EQ(loaded.AccessPassword, QStringLiteral("from-file"));

    // Assign copies what a run needs, not the password's absence.
    TImportEngine copy;
    // The source is the filled engine itself and not a loaded one, so this tests Assign apart from
    // the template code.
    copy.Assign(&source);
    EXPECT_EQ(copy.Map, source.Map);
    EXPECT_EQ(copy.FieldFormats()->Item(0)->ToFormat().Replacements.Count(), 2);
    EXPECT_EQ(copy.Options()->ImportRecCount, 42);
    EXPECT_EQ(copy.XMLDocXPath, source.XMLDocXPath);
}

// One template in the older layout. The text is written with plain LF, which the loop turns into
// CR LF, and check looks at the engine after a successful load.
struct TLegacyCase {
    const char* name;
    const char* text;
    std::function<void(TImportEngine&)> check;
};

TEST_F(ImportTemplateTest, TheOlderLayoutLoads)
{
    const std::vector<TLegacyCase> cases = {
        {"code 4 is CSV with its delimiter",
         "[FIRST_STEP]\nFileName=c:\\in.csv\nImportType=4\n[CSV_OPTIONS]\nDelimiter=#9\nQuote='"
         "\nSkipLines=2\n"
         "[CSV_MAP]\nID=1\nNAME=2\n",
         [](TImportEngine& e) {
             // In this layout the type is a number. "#9" is a character code and gives a tab,
             // while a lone character such as the quote stands for itself. Each line of CSV_MAP
             // becomes one "name=value" entry of Map.
             EXPECT_EQ(e.ImportType(), itCSV);
             EXPECT_EQ(e.FileName, QStringLiteral("c:\\in.csv"));
             EXPECT_EQ(e.Delimiter, QChar(9));
             EXPECT_EQ(e.Quote, QLatin1Char('\''));
             EXPECT_EQ(e.TXTSkipLines(), 2);
             EXPECT_EQ(e.Map, (QStringList{"ID=1", "NAME=2"}));
         }},
        {"code 132 is CSV too", "[FIRST_STEP]\nImportType=132\n[CSV_OPTIONS]\nDelimiter=;\n",
         [](TImportEngine& e) {
             EXPECT_EQ(e.ImportType(), itCSV);
             EXPECT_EQ(e.Delimiter, QLatin1Char(';'));
         }},
        {"code 7 is XML", "[FIRST_STEP]\nImportType=7\n[XLS_MAP]\nA=B\n",
         [](TImportEngine& e) {
             EXPECT_EQ(e.ImportType(), itXML);
             // Only the sections of the mapped type are read.
             EXPECT_TRUE(e.Map.isEmpty());
         }},
        {"code 12 is Access",
         "[FIRST_STEP]\nImportType=12\n[ACCESS_OPTIONS]\nSourceType=1\n[ACCESS_SQL]\nL0=select "
         "*\nL1=from T\n",
         [](TImportEngine& e) {
             EXPECT_EQ(e.ImportType(), itMDB);
             EXPECT_EQ(e.AccessSourceType, isSQL);
             // Only the values of L0 and L1 are kept, in order; the keys just number the lines.
             EXPECT_EQ(e.AccessSQL, (QStringList{"select *", "from T"}));
         }},
        {"a bad delimiter text keeps the current one; # without a number gives 0",
         "[FIRST_STEP]\nImportType=4\n[CSV_OPTIONS]\nDelimiter=ab\nQuote=#x\n",
         [](TImportEngine& e) {
             // A new engine's delimiter is a semicolon, which the Python test reads as 59, so this
             // comma comes from the load.
             EXPECT_EQ(e.Delimiter, QLatin1Char(',')); // the locale's list separator
             EXPECT_EQ(e.Quote, QChar());
         }},
        {"field formats and replacements of existing fields",
         "[FIRST_STEP]\nImportType=0\n[DATA_FORMATS_city]\nDefaultValue=Lyon\nQuoteAction="
         "2\nCharCase=1\n"
         "GeneratorValue=12345678901\n[REPLACEMENTS_CITY_0]\nTextToFind=a\nReplaceWith="
         "b\nIgnoreCase=1\n"
         "[DATA_FORMATS_NOPE]\nDefaultValue=x\n[REPLACEMENTS_NOPE_3]\nTextToFind=q\n",
         [](TImportEngine& e) {
             // Still the two fields the loop added: sections for NOPE create no item. The section
             // name says "city" in lower case and yet reaches CITY, so field names are matched
             // without regard to case.
             ASSERT_EQ(e.FieldFormats()->Count(), 2);
             const TSorrelFieldFormat city = e.FieldFormats()->Item(0)->ToFormat();
             EXPECT_EQ(city.DefaultValue, QStringLiteral("Lyon"));
             // Enum values are numbers here, 2 for qaRemove and 1 for iccUpper, while the current
             // layout writes their names.
             EXPECT_EQ(city.QuoteAction, qaRemove);
             EXPECT_EQ(city.CharCase, iccUpper);
             EXPECT_EQ(city.GeneratorValue, 12345678901LL);
             ASSERT_EQ(city.Replacements.Count(), 1);
             EXPECT_EQ(city.Replacements.Items(0).ReplaceWith, QStringLiteral("b"));
             EXPECT_TRUE(city.Replacements.Items(0).IgnoreCase);
             // NOTE has no section of its own, so nothing of CITY's settings may show up in it.
             const TSorrelFieldFormat other = e.FieldFormats()->Item(1)->ToFormat();
             EXPECT_TRUE(other.DefaultValue.isEmpty());
             EXPECT_EQ(other.Replacements.Count(), 0);
         }},
        {"LAST_STEP defaults and the key columns",
         "[FIRST_STEP]\nImportType=3\n[TXT_MAP]\nA=1;5\n[ASCII_OPTIONS]\nSkipLines=1\n[LAST_STEP]"
         "\nImportMode=3\n"
         "RewriteErrorLogFile=1\n[KeyColumns]\nID=\nCODE=\n[BOOLEAN_TRUE]\nJa=\nYes=\n[NULL_VALUES]"
         "\n(none)=\n",
         [](TImportEngine& e) {
             EXPECT_EQ(e.ImportType(), itTXT);
             // The semicolon belongs to the value: "1;5" is one entry and is not split.
             EXPECT_EQ(e.Map, QStringList{"A=1;5"});
             // CommitRecCount, ImportRecCount and SQLLogFileName are not in the text, so these are
             // the defaults of the older layout. The log name differs from the "import.sql" a new
             // engine writes.
             EXPECT_EQ(e.Options()->CommitRecCount, 100);
             EXPECT_EQ(e.Options()->ImportRecCount, 1);
             EXPECT_EQ(e.Options()->SQLLogFileName, QStringLiteral("importlog.sql"));
             // Code 3 has to replace the qimInsertAll that the loop sets before the load.
             EXPECT_EQ(e.Options()->ImportMode, qimUpdateOrInsert);
             EXPECT_EQ(e.Options()->CommitType, ctCommitEachBlock);
             // The column names are the keys of the section; their values are empty.
             EXPECT_EQ(e.Options()->KeyColumns, (QStringList{"ID", "CODE"}));
             // The section lists Ja and Yes, but only the first is taken. BOOLEAN_FALSE is absent,
             // so the next line expects "False".
             EXPECT_EQ(e.Formats()->BooleanTrue, QStringList{"Ja"});
             EXPECT_EQ(e.Formats()->BooleanFalse, QStringList{"False"});
             EXPECT_EQ(e.Formats()->NullValues, QStringList{"(none)"});
         }},
        {"a short replacements section name is no field's",
         "[FIRST_STEP]\nImportType=0\n[REPLACEMENTS_1]\nTextToFind=a\n[REPLACEMENTS__]\nTextToFind="
         "b\n",
         [](TImportEngine& e) {
             // REPLACEMENTS_1 has no field name before its number, and in REPLACEMENTS__ the name
             // is empty. Neither may reach CITY or NOTE, nor make the load fail.
             for (int i = 0; i < e.FieldFormats()->Count(); ++i)
                 EXPECT_EQ(e.FieldFormats()->Item(i)->Replacements()->Count(), 0);
         }},
    };
    for (const TLegacyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so no setting carries over from the case before.
        TImportEngine engine;
        engine.Options()->ImportMode = qimInsertAll;
        // The fields have to exist before the load, because the older layout's field sections
        // apply only to fields already in the engine.
        engine.FieldFormats()->AddItem(QStringLiteral("CITY"));
        engine.FieldFormats()->AddItem(QStringLiteral("NOTE"));
        const QString path = Path("legacy.imt");
        // The same path serves every case, since Write truncates the file first.
        Write(path, QByteArray(c.text).replace("\n", "\r\n"));
        ASSERT_TRUE(Load(engine, path));
        c.check(engine);
    }
}

TEST_F(ImportTemplateTest, PythonReadsEveryWrittenTemplate)
{
    TImportEngine fresh;
    ASSERT_TRUE(Save(fresh, Path("a.imt")));
    TImportEngine full;
    FillEverything(full);
    ASSERT_TRUE(Save(full, Path("b.imt")));
    // Saved again over a file with more field formats: only the items left are listed.
    full.FieldFormats()->Delete(1);
    ASSERT_TRUE(Save(full, Path("b.imt")));

    // In strict mode configparser raises an error on a repeated section or key, which ends the
    // script with a nonzero exit code. Setting optionxform to str keeps the case of the keys,
    // which would otherwise be lowered, and the raw parser leaves percent signs alone. The result
    // is keyed by the paths as passed.
    const char* script = R"(
import configparser, json, sys
out = {}
for path in sys.argv[1:]:
    p = configparser.RawConfigParser(strict=True)
    p.optionxform = str
    p.read(path, encoding='utf-8')
    out[path] = {s: dict(p.items(s)) for s in p.sections()}
print(json.dumps(out))
)";
    QProcess python;
    // The arguments go to the program as a list with no shell between, so neither the script nor
    // the paths need quoting.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), Path("a.imt"), Path("b.imt")});
    // Also false if python3 cannot be started, so the test fails without it and is not skipped.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject files = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    const QJsonObject a = files.value(Path("a.imt")).toObject();
    // An empty collection leaves no section.
    EXPECT_EQ(a.keys(), (QStringList{"Import", "Import\\Formats", "Import\\Options"}));
    const QJsonObject root = a.value("Import").toObject();
    EXPECT_EQ(root.value("ImportType").toString(), "itXLS");
    // Separators are written as character codes: 59 is the semicolon and 34 the double quote.
    EXPECT_EQ(root.value("Delimiter").toString(), "59");
    EXPECT_EQ(root.value("Quote").toString(), "34");
    EXPECT_EQ(root.value("FileName").toString(), "");
    EXPECT_EQ(root.value("ImportModeType").toString(), "imtUniversal");
    const QJsonObject options = a.value("Import\\Options").toObject();
    EXPECT_EQ(options.value("CommitRecCount").toString(), "100");
    EXPECT_EQ(options.value("ImportAllRecords").toString(), "True");
    EXPECT_EQ(options.value("ImportRecCount").toString(), "1");
    EXPECT_EQ(options.value("SQLLogFileName").toString(), "import.sql");
    EXPECT_EQ(options.value("CommitType").toString(), "ctCommitEachBlock");
    EXPECT_EQ(options.value("StopOnError").toString(), "False");
    // The exact count makes an added or dropped option fail here even if no line above names it;
    // the same goes for the formats below.
    EXPECT_EQ(options.size(), 16);
    const QJsonObject formats = a.value("Import\\Formats").toObject();
    EXPECT_EQ(formats.value("BooleanTrue").toString(), "True");
    EXPECT_EQ(formats.value("BooleanFalse").toString(), "False");
    EXPECT_EQ(formats.value("NullValues").toString(), "Null");
    EXPECT_EQ(formats.size(), 11);

    const QJsonObject b = files.value(Path("b.imt")).toObject();
    // Item1 was in the first save of this file, so its absence shows that the second save removed
    // the old entry. The value of Item0 is the full name of the section that holds the item.
    EXPECT_EQ(b.value("Import\\FieldFormats").toObject().keys(), QStringList{"Item0"});
    EXPECT_EQ(b.value("Import\\FieldFormats").toObject().value("Item0").toString(),
              "Import\\FieldFormats\\Item0");
    const QJsonObject city = b.value("Import\\FieldFormats\\Item0").toObject();
    EXPECT_EQ(city.value("GeneratorValue").toString(), "9000000000");
    EXPECT_EQ(city.value("QuoteAction").toString(), "qaRemove");
    EXPECT_EQ(city.value("Functions").toString(), "ifShortFileName");
    EXPECT_EQ(b.value("Import\\FieldFormats\\Item0\\Replacements").toObject().keys(),
              (QStringList{"Item0", "Item1"}));
    EXPECT_EQ(b.value("Import\\FieldFormats\\Item0\\Replacements\\Item0")
                  .toObject()
                  .value("IgnoreCase")
                  .toString(),
              "True");
    EXPECT_EQ(b.value("Import").toObject().value("DBFCharset").toString(), "dcsCp858");
    EXPECT_EQ(b.value("Import").toObject().value("Delimiter").toString(), "9");
    // Goes through every section of both files, nested ones included, though the full engine does
    // have a password set.
    for (const QString& file : files.keys())
        for (const QString& section : files.value(file).toObject().keys())
            EXPECT_FALSE(
                files.value(file).toObject().value(section).toObject().contains("AccessPassword"))
                << section.toStdString();
}

// Whatever the run's separators are, the result has a point as its decimal mark and no thousand
// separators.
TEST(ImportEngine, NormalizeNumberFollowsTheRunsSeparators)
{
    struct Case {
        QChar decimal, thousand;
        const char* in;
        const char* out;
    };
    // In "1.234,5" the points have to go before the comma becomes a point, or the new point would
    // go too and leave 12345. In the third row the comma is neither separator and still becomes a
    // point. Empty text and text that is no number stay as they are.
    const std::vector<Case> cases = {
        {',', '.', "1.234,5", "1234.5"},
        {'.', ',', "1,234.5", "1234.5"},
        {'.', ' ', "1,5", "1.5"},
        {',', ' ', "-12 345 678,25", "-12345678.25"},
        {',', '.', "", ""},
        {'.', ',', "abc", "abc"},
    };
    for (const Case& c : cases) {
        TImportEngine engine;
        engine.Formats()->DecimalSeparator = c.decimal;
        engine.Formats()->ThousandSeparator = c.thousand;
        QString text = QString::fromLatin1(c.in);
        // Changes the string in place, so the input is copied into a variable first.
        engine.NormalizeNumber(text);
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(ImportEngine, TemporaryNamesAreShortUniqueIdentifiers)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        // T_, then 2 to 8 hexadecimal digits, then 16 more: at most 2 + 8 + 16 = 26 characters,
        // the limit checked below.
        const QString name = TImportEngine::GenerateTempTableName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^T_[0-9A-F]{2,8}[0-9A-F]{16}$"))
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        EXPECT_LE(name.size(), 26);
        seen.insert(name);
    }
    // A set drops duplicates, so a single repeated name would leave fewer than 200.
    EXPECT_EQ(seen.size(), 200);
}

TEST(ImportEngine, TheTextComponentTakesTheTypesSeparators)
{
    TImportEngine engine;
    engine.Delimiter = QLatin1Char('|');
    engine.Quote = QLatin1Char('\'');
    engine.SetImportType(itCSV);
    // CSV and TXT share one component object, so what one type sets on it is still there when the
    // type changes.
    ASSERT_EQ(engine.GetImportComponent(), static_cast<TSorrel3*>(engine.ASCIIComponent()));
    EXPECT_EQ(engine.ASCIIComponent()->Comma(), QLatin1Char('|'));
    EXPECT_EQ(engine.ASCIIComponent()->Quote(), QLatin1Char('\''));
    engine.SetImportType(itTXT);
    ASSERT_EQ(engine.GetImportComponent(), static_cast<TSorrel3*>(engine.ASCIIComponent()));
    // The engine still has its pipe and quote, but for TXT the component must have neither; left
    // over from the CSV run, they would still be in force.
    EXPECT_TRUE(engine.ASCIIComponent()->Comma().isNull());
    EXPECT_TRUE(engine.ASCIIComponent()->Quote().isNull());
    engine.SetImportType(itXML);
    EXPECT_EQ(engine.GetImportComponent(), static_cast<TSorrel3*>(engine.XMLComponent()));
}

} // namespace
} // namespace harlock
