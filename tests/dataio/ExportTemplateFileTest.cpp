#include "dataio/export/ExportEngine.h"
#include "tests/exportkit/ExportFixtures.h"

#include "exportkit/Halvane4Formats.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

class ExportTemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        exporttest::UseFixedFormatDefaults();
        ASSERT_TRUE(Dir.isValid());
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static bool Save(TExportEngine& engine, const QString& path)
    {
        engine.SetIniFileName(path);
        engine.SetIniSection(TExportEngine::kTemplateSection);
        engine.SetIniPropertyHandler([&engine](QObject*, const QByteArray& property, bool& accept) {
            accept = engine.StoresProperty(property);
        });
        return engine.SaveToIni();
    }
    static bool Load(TExportEngine& engine, const QString& path)
    {
        engine.SetIniFileName(path);
        engine.SetIniSection(TExportEngine::kTemplateSection);
        return engine.LoadFromIni();
    }
    QTemporaryDir Dir;
};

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
    engine.Header = {QStringLiteral("-- {query_text}"), QString()};
    engine.Formats()->DecimalSeparator = QLatin1Char(',');
    engine.Formats()->NullString = QStringLiteral("<null>");
    engine.ASCIIOptions()->SetCSVComma(QChar(9));
    engine.ASCIIOptions()->SetCSVQuote(QLatin1Char('\''));
    engine.ASCIIOptions()->SetCSVQuoteCaptions(false);
    engine.SQLOptions()->TableName = QStringLiteral("NOT_STORED_FOR_CSV");
    const QString path = Path(QStringLiteral("csv.exp"));
    ASSERT_TRUE(Save(engine, path));
    if (qEnvironmentVariableIsSet("HARLOCK_WRITE_GOLDEN"))
        QFile::copy(path, QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/export-csv.exp.new"));
    const QByteArray golden = Read(QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/export-csv.exp"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Read(path), golden);

    TExportEngine loaded;
    ASSERT_TRUE(Load(loaded, path));
    const QString again = Path(QStringLiteral("again.exp"));
    ASSERT_TRUE(Save(loaded, again));
    EXPECT_EQ(Read(again), golden);
    EXPECT_EQ(loaded.ASCIIOptions()->CSVComma(), QChar(9));
    EXPECT_EQ(loaded.Formats()->NullString, QStringLiteral("<null>"));
    EXPECT_EQ(loaded.Options()->ExportMode, exmNumber);
    EXPECT_TRUE(loaded.SQLOptions()->TableName.isEmpty());
}

TEST_F(ExportTemplateFileTest, FormatGroupsAreStoredOnlyForTheirFormats)
{
    struct TCase {
        TAllowedExport Type;
        bool Ascii;
        bool Mdb;
        bool Sql;
    };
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
        EXPECT_EQ(text.contains("[ExportOptions\\ASCIIOptions]"), c.Ascii);
        EXPECT_EQ(text.contains("[ExportOptions\\MDBOptions]"), c.Mdb);
        EXPECT_EQ(text.contains("[ExportOptions\\SQLOptions]"), c.Sql);
        EXPECT_FALSE(text.contains("XMLOptionsEx"));
        EXPECT_TRUE(text.contains("XLSStripType=ssNone"));
    }
}

TEST_F(ExportTemplateFileTest, LoadingKeepsWhatTheFileDoesNotSay)
{
    // A missing ExportType keeps the format, an unknown enumeration name keeps the mode, a
    // missing field list empties it, and a section that only contains the root's name is
    // another object's.
    Write(QStringLiteral("partial.exp"), "[ExportOptions]\r\nFileName=/x/y.txt\r\n"
                                         "[ExportOptions\\Options]\r\nExportMode=exmSomething\r\n"
                                         "SkipRecCount=12\r\n"
                                         "[XExportOptionsY]\r\nFileName=/not/this\r\n");
    TExportEngine engine;
    engine.SetExportType(aeTXT);
    engine.Options()->ExportMode = exmNumber;
    engine.ExportedFields = {QStringLiteral("A")};
    ASSERT_TRUE(Load(engine, Path(QStringLiteral("partial.exp"))));
    EXPECT_EQ(engine.ExportType(), aeTXT);
    EXPECT_EQ(engine.FileName, QStringLiteral("/x/y.txt"));
    EXPECT_EQ(engine.Options()->ExportMode, exmNumber);
    EXPECT_EQ(engine.Options()->SkipRecCount, 12);
    EXPECT_TRUE(engine.ExportedFields.isEmpty());

    Write(QStringLiteral("other.exp"), "[XExportOptionsY]\r\nFileName=/not/this\r\n");
    TExportEngine untouched;
    untouched.FileName = QStringLiteral("kept");
    ASSERT_TRUE(Load(untouched, Path(QStringLiteral("other.exp"))));
    EXPECT_EQ(untouched.FileName, QStringLiteral("kept"));
}

TEST_F(ExportTemplateFileTest, LegacyTemplatesAreRead)
{
    Write(QStringLiteral("legacy-csv.exp"), "[GENERAL]\r\nFileName=c:\\out\\data.csv\r\nExportType=7\r\n"
                                            "ShowFile=1\r\nExportRecCount=40\r\n"
                                            "[FORMATS]\r\nInteger=0\r\nFloat=0.000\r\nNullString=-\r\n"
                                            "[FIELDS]\r\nField0=ID\r\nField1=NAME\r\n"
                                            "[HEADER]\r\nLine0={query_text}\r\n"
                                            "[CSV]\r\nComma=#9\r\nQuote=\r\nQuoteStrings=0\r\n");
    TExportEngine csv;
    csv.Options()->AllowCaptions = false;
    csv.Options()->ExportMode = exmAll;
    ASSERT_TRUE(Load(csv, Path(QStringLiteral("legacy-csv.exp"))));
    EXPECT_EQ(csv.ExportType(), aeCSV);
    EXPECT_EQ(csv.FileName, QStringLiteral("c:\\out\\data.csv"));
    EXPECT_TRUE(csv.Options()->ShowFile);
    EXPECT_EQ(csv.Options()->ExportRecCount, 40);
    EXPECT_TRUE(csv.Options()->AllowCaptions); // missing: the default, not the old value
    EXPECT_EQ(csv.Options()->ExportMode, exmAll); // not stored
    EXPECT_EQ(csv.Formats()->IntegerFormat, QStringLiteral("0"));
    EXPECT_EQ(csv.Formats()->CurrencyFormat, QStringLiteral("0.000")); // the float format
    EXPECT_EQ(csv.Formats()->NullString, QStringLiteral("-"));
    EXPECT_EQ(csv.ExportedFields, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(csv.Header, QStringList{QStringLiteral("{query_text}")});
    EXPECT_EQ(csv.ASCIIOptions()->CSVComma(), QChar(9));
    EXPECT_EQ(csv.ASCIIOptions()->CSVQuote(), QChar());
    EXPECT_FALSE(csv.ASCIIOptions()->CSVQuoteStrings());
    EXPECT_TRUE(csv.ASCIIOptions()->CSVQuoteCaptions());

    struct TStrip {
        const char* Value;
        TxlsStripType Expected;
    };
    for (const TStrip& s : {TStrip{"2", TExportEnums::ssRow}, TStrip{"5", TExportEnums::ssCol},
                            TStrip{"-1", TExportEnums::ssCol}, TStrip{"0", TExportEnums::ssNone}}) {
        SCOPED_TRACE(s.Value);
        Write(QStringLiteral("legacy-xls.exp"),
              "[general]\r\nExportType=0\r\n[XLS]\r\nStripType=" + QByteArray(s.Value) + "\r\n");
        TExportEngine xls;
        xls.XLSStripType = TExportEnums::ssCol;
        ASSERT_TRUE(Load(xls, Path(QStringLiteral("legacy-xls.exp"))));
        EXPECT_EQ(xls.XLSStripType, s.Expected);
        EXPECT_EQ(xls.XLSPageFooter, QStringLiteral("Page &P of &N"));
        EXPECT_TRUE(xls.XLSAutoCalcColWidth);
    }

    Write(QStringLiteral("legacy-misc.exp"), "[GENERAL]\r\nExportType=99\r\n"
                                             "[ACCESS]\r\nTableName=T1\r\nCreateTable=0\r\n");
    TExportEngine misc;
    misc.SetExportType(aeMDB);
    ASSERT_TRUE(Load(misc, Path(QStringLiteral("legacy-misc.exp"))));
    EXPECT_EQ(misc.ExportType(), aeMDB); // an unknown number keeps the format
    EXPECT_EQ(misc.MDBOptions()->TableName, QStringLiteral("T1"));
    EXPECT_FALSE(misc.MDBOptions()->AutoCreateTable);
}

} // namespace
} // namespace harlock
