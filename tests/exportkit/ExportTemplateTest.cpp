// Templates: a full round trip, the older ALIGN/WIDTH form, and a template written on
// Windows (CR LF, "1"/"0", code page 1252).
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4SQL.h"
#include "foundation/charsets/Charsets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

// Copies settings from one exporter to a second, newly built one through a file on disk. The only
// link between the two is the path, so every value checked on the second has either been loaded
// from the template or is its own default. A new setting is therefore only tested here if it is
// given a value that differs from the default.
TEST(ExportTemplate, RoundTrip)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    THalvane4ASCII a;
    a.SetExportType(THalvane4ASCII::etCSV);
    // A tab is whitespace, so it would be lost if the value were trimmed on its way through the
    // file. The single space used as thousand separator further down tests the same thing.
    a.SetCSVComma(QLatin1Char('\t'));
    a.SetCSVQuote(QLatin1Char('\''));
    a.SetCSVQuoteStrings(false);
    a.SetTXTSpacing(3);
    a.SetEncoding(enUTF16);
    a.SetTrimCaptionsToDataLength(false);
    // The entry contains an equals sign, which is also what parts key from value in an ini line.
    // It has to come back as one entry, "ID=Customer", and not be cut at the sign.
    a.SetExportedFields({"ID=Customer", "NAME"});
    a.SetSkipRecCount(2);
    a.SetExportRecCount(7);
    a.SetCaptionRow(1);
    a.SetGoToFirstRecord(false);
    a.SetFileName(QStringLiteral("/tmp/out data.csv"));
    a.SetShowFile(true);
    a.SetAppendDateTimeToFileName(true);
    a.SetHeader({"first = line", "second"});
    // Letters outside ASCII check that writing and reading agree on the text encoding.
    a.SetFooter({"Grüße"});
    a.SetCaptions({"Customer=Kunde"});
    a.SetUserFormats({"Customer=000"});
    a.SetColumnsAlign({"Customer=R"});
    a.SetColumnsWidth({"NAME=12"});
    a.SetAllowCaptions(false);
    a.Formats()->SetThousandSeparator(QLatin1Char(' '));
    a.Formats()->SetDecimalSeparator(QLatin1Char(','));
    a.Formats()->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    a.Formats()->SetNULLString(QStringLiteral("n/a"));
    a.Formats()->SetKeepOriginalFormat(true);
    {
        TQIniFile ini(path);
        a.SaveTemplate(ini);
        // The reader below opens the same path with its own TQIniFile, so the sections must be on
        // disk by this point.
        ini.UpdateFile();
    }
    THalvane4ASCII b;
    TQIniFile ini(path);
    b.LoadTemplate(ini);
    EXPECT_EQ(b.ExportType(), THalvane4ASCII::etCSV);
    EXPECT_EQ(b.CSVComma(), QChar('\t'));
    EXPECT_EQ(b.CSVQuote(), QChar('\''));
    EXPECT_FALSE(b.CSVQuoteStrings());
    EXPECT_EQ(b.TXTSpacing(), 3);
    EXPECT_EQ(b.Encoding(), enUTF16);
    EXPECT_FALSE(b.TrimCaptionsToDataLength());
    // Lists are compared with the first exporter's getters, not with literals. This proves that
    // the file keeps them, not that the setters stored them unchanged.
    EXPECT_EQ(b.ExportedFields(), a.ExportedFields());
    EXPECT_EQ(b.SkipRecCount(), 2);
    EXPECT_EQ(b.ExportRecCount(), 7);
    EXPECT_EQ(b.CaptionRow(), 1);
    EXPECT_FALSE(b.GoToFirstRecord());
    EXPECT_EQ(b.FileName(), a.FileName());
    EXPECT_TRUE(b.ShowFile());
    EXPECT_TRUE(b.AppendDateTimeToFileName());
    EXPECT_EQ(b.Header(), a.Header());
    EXPECT_EQ(b.Footer(), a.Footer());
    EXPECT_EQ(b.Captions(), a.Captions());
    EXPECT_EQ(b.UserFormats(), a.UserFormats());
    EXPECT_EQ(b.ColumnsAlign(), a.ColumnsAlign());
    EXPECT_EQ(b.ColumnsWidth(), a.ColumnsWidth());
    EXPECT_FALSE(b.AllowCaptions());
    EXPECT_EQ(b.Formats()->ThousandSeparator(), QChar(' '));
    EXPECT_EQ(b.Formats()->DecimalSeparator(), QChar(','));
    EXPECT_EQ(b.Formats()->DateFormat(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(b.Formats()->NULLString(), QStringLiteral("n/a"));
    EXPECT_TRUE(b.Formats()->KeepOriginalFormat());
}

// The masks a template writes for the defaults read back as defaults (a data file keeps
// its exact values); a mask the user set stays the user's.
TEST(ExportTemplate, DefaultMasksStayDefaults)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    THalvane4ASCII a;
    a.SetExportType(THalvane4ASCII::etCSV);
    // The only mask set by hand. The integer and date masks are left alone, so the checks below
    // can tell the two cases apart after loading.
    a.Formats()->SetFloatFormat(QStringLiteral("0.000"));
    {
        TQIniFile ini(path);
        a.SaveTemplate(ini);
        ini.UpdateFile();
    }
    THalvane4ASCII b;
    b.SetExportType(THalvane4ASCII::etCSV);
    TQIniFile ini(path);
    b.LoadTemplate(ini);
    const THalvaneFormats& f = *b.Formats();
    EXPECT_TRUE(f.WritesExact(ectInteger));
    EXPECT_TRUE(f.WritesExact(ectDateTime));
    EXPECT_FALSE(f.WritesExact(ectFloat));
    EXPECT_EQ(f.FloatFormat(), QStringLiteral("0.000"));
    auto ds = MakeEveryKind();
    b.SetDataSet(ds.get());
    b.SetExportedFields({QStringLiteral("BIG"), QStringLiteral("AMOUNT"), QStringLiteral("STAMP")});
    b.SetAllowCaptions(false);
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold, so a detour
    // through floating point would end in 992. The amount follows the user's mask 0.000 and gets
    // three decimals, while the time stamp keeps its fraction of a second.
    EXPECT_EQ(Lines(ExportBytes(b)).value(0).split(b.CSVComma()),
              (QStringList{"9007199254740993", "1234.500", "2023-12-24 15:30:05.0000"}));
}

// Loads two section layouts from text set in memory.
TEST(ExportTemplate, OlderLineSectionsAndMissingKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TQIniFile ini(dir.filePath(QStringLiteral("old.ini")));
    // WIDTH uses the column name as key, so NAME=12 is itself the entry. ALIGN numbers its lines:
    // line0=NAME=R splits at the first equals sign, and the rest, NAME=R, is the entry.
    ini.SetText("[WIDTH]\r\nNAME=12\r\nID=3\r\n[ALIGN]\r\nline0=NAME=R\r\n");
    THalvane4ASCII c;
    c.SetCSVQuoteCaptions(false);
    c.LoadTemplate(ini);
    // The entries are expected in file order, NAME before ID, not sorted.
    EXPECT_EQ(c.ColumnsWidth(), (QStringList{"NAME=12", "ID=3"}));
    EXPECT_EQ(c.ColumnsAlign(), QStringList{"NAME=R"});
    // Missing keys keep the current values.
    EXPECT_FALSE(c.CSVQuoteCaptions());
    // Never set in this test, so this is the value the exporter was built with.
    EXPECT_TRUE(c.GoToFirstRecord());
}

TEST(ExportTemplate, WindowsWrittenTemplate)
{
    // The code page is shared state outside this test, so the old value is kept and put back.
    const int saved = GetSystemCodePage();
    // Set before the file object is built and kept until the load is done, so the bytes are
    // decoded as 1252 whichever of the two steps does it.
    SetSystemCodePage(1252);
    TQIniFile ini(QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/windows-template.ini"));
    THalvane4ASCII c;
    c.LoadTemplate(ini);
    SetSystemCodePage(saved);
    EXPECT_EQ(c.ExportType(), THalvane4ASCII::etCSV);
    EXPECT_EQ(c.CSVComma(), QChar(';'));
    EXPECT_EQ(c.CSVQuote(), QChar('"'));
    EXPECT_TRUE(c.CSVQuoteStrings());
    EXPECT_FALSE(c.CSVQuoteCaptions());
    EXPECT_EQ(c.Encoding(), enANSI);
    EXPECT_FALSE(c.GoToFirstRecord());
    EXPECT_TRUE(c.ExportEmpty());
    EXPECT_EQ(c.SkipRecCount(), 1);
    EXPECT_EQ(c.ExportedFields(), (QStringList{"CUSTNO=Customer", "CITY"}));
    // The dash is byte 0x96 in code page 1252 but a control character in Latin-1, so this also
    // tells those two apart.
    EXPECT_EQ(c.Header(), (QStringList{QStringLiteral("Café – Übersicht")}));
    EXPECT_EQ(c.Captions(), (QStringList{QStringLiteral("CITY=Ort/Straße")}));
    EXPECT_EQ(c.Formats()->DateFormat(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(c.Formats()->DecimalSeparator(), QChar(','));
    EXPECT_EQ(c.Formats()->ThousandSeparator(), QChar('.'));
    EXPECT_EQ(c.Formats()->BooleanTrue(), QStringLiteral("ja"));
    // The drive letter and backslashes stay as written, on every platform.
    EXPECT_EQ(c.FileName(), QStringLiteral("C:\\Export\\Kunden.csv"));
}

// The script's and the table's own sections come back as they were saved.
TEST(ExportTemplate, ScriptAndTableSections)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sql.ini"));
    THalvane4SQL a;
    a.SetCommitAfterScript(true);
    a.SetCreateTable(true);
    a.SetIdentityInsert(true);
    a.SetStatementTerm(QLatin1Char('!'));
    a.SetCommitRecCount(250);
    a.SetCommitStatement(QStringLiteral("COMMIT TRANSACTION;"));
    a.SetTableName(QStringLiteral("dbo.T"));
    a.SetCustomScriptType(THalvane4SQL::qstPg);
    a.SetIBDialect(1);
    a.SetMultipleInsert(true);
    a.SetHeader({QStringLiteral("-- head")});
    a.Formats()->SetNULLString(QStringLiteral("NULL"));
    THalvane4DBF t;
    t.SetColumnsLength({QStringLiteral("NAME=40"), QStringLiteral("NOTE=10")});
    {
        TQIniFile ini(path);
        a.SaveTemplate(ini);
        // Both exporters write into the same object before the single UpdateFile. The table saves
        // last, yet the script's header and NULL text are still expected below, so the second save
        // must not wipe what the first one wrote.
        t.SaveTemplate(ini);
        ini.UpdateFile();
    }
    TQIniFile ini(path);
    THalvane4SQL b;
    b.LoadTemplate(ini);
    EXPECT_TRUE(b.CommitAfterScript());
    EXPECT_TRUE(b.CreateTable());
    EXPECT_TRUE(b.IdentityInsert());
    EXPECT_EQ(b.StatementTerm(), QChar('!'));
    EXPECT_EQ(b.CommitRecCount(), 250);
    // The stored text, not the dialect's statement.
    EXPECT_EQ(b.StoredCommitStatement(), QStringLiteral("COMMIT TRANSACTION;"));
    EXPECT_EQ(b.TableName(), QStringLiteral("dbo.T"));
    EXPECT_EQ(b.CustomScriptType(), THalvane4SQL::qstPg);
    EXPECT_EQ(b.IBDialect(), 1);
    EXPECT_TRUE(b.MultipleInsert());
    EXPECT_EQ(b.Header(), QStringList{QStringLiteral("-- head")});
    // Set through Formats() above and read here through the script's own getter, so the two must
    // agree after a load.
    EXPECT_EQ(b.NullValue(), QStringLiteral("NULL"));
    THalvane4DBF u;
    u.LoadTemplate(ini);
    EXPECT_EQ(u.ColumnsLength(), (QStringList{QStringLiteral("NAME=40"), QStringLiteral("NOTE=10")}));
}
