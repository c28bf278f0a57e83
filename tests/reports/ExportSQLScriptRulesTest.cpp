// The rules of the Export as SQL Script wizard and worker that need no window or server: the
// source query, the destination names and captions per dialect, the progress scale, the
// table prologue and the ".smt" template file.

#include "reports/sqlscript/ExportSQLScriptRun.h"
#include "reports/sqlscript/SQLScriptTemplate.h"

#include "ddl/TargetDialects.h"
#include "foundation/util/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// StripSourceLimit cuts from the blank before LIMIT to the end of the text, and also drops
// trailing semicolons and blanks. Both happen only when SELECT is followed by FROM; otherwise even
// a final ";" or line break stays.
TEST(ExportSQLScriptRules, SourceQueryOfATableAndStrippedQueries)
{
    // The name is passed in already quoted and goes into the query as it is.
    EXPECT_EQ(TableSourceSQL(QStringLiteral("\"T\"")), QStringLiteral("SELECT * FROM \"T\" ;"));
    struct Case {
        const char* Sql;
        const char* Stripped;
    };
    const Case cases[] = {
        {"select * from t limit 10", "select * from t"},
        // Line breaks count as blanks: the cut starts at the LF before LIMIT.
        {"SELECT a\r\nFROM t\r\nLIMIT 5, 10;", "SELECT a\r\nFROM t\r"},
        // The first LIMIT after FROM; one before it is no clause of the outer query.
        {"select limit_col from t limit 3", "select limit_col from t"},
        {"select * from t;;\r\n \t", "select * from t"},
        {"select * from t", "select * from t"},
        // Without SELECT … FROM in that order the text stays.
        {"execute procedure p limit 5;", "execute procedure p limit 5;"},
        {"from t select x;\n", "from t select x;\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripSourceLimit(QString::fromLatin1(c.Sql)), QString::fromLatin1(c.Stripped)) << c.Sql;
}

TEST(ExportSQLScriptRules, DestinationNamesAndCaptionsPerDialect)
{
    const QString frame = QStringLiteral("frame's own");
    struct Case {
        uint8_t Dialect;
        // Input for both DestTableNameOf and DestSchemaNameOf; the expected table and schema below
        // are derived from it separately.
        const char* Path;
        const char* Table;
        const char* Schema;
        // Expected from joining the table and schema again. For "public.orders.x" the split is at
        // the first dot, giving "public" and "orders.x", and the join restores the whole path.
        // InterBase and MySQL do not split, so their dots stay in the table name.
        const char* Full;
        // Expected with InterBase as the wizard's own server. MySQL and PostgreSQL get back the
        // caption that was passed in, which is why the test uses a text no dialect would supply.
        const char* Caption;
        bool Multi, BlobFile;
    };
    const Case cases[] = {
        {tdcInterBase, "SALES.ORDERS", "SALES.ORDERS", "", "SALES.ORDERS",
         "&Extract BLOB fields as strings (may corrupt your data)", false, true},
        {tdcMySQL, "db.orders", "db.orders", "", "db.orders", "frame's own", true, false},
        {tdcMSSQL, "dbo.ORDERS", "ORDERS", "dbo", "dbo.ORDERS", "&Extract BLOB fields as strings (not recommended)",
         true, true},
        {tdcDB2, "ORDERS", "ORDERS", "", "ORDERS", "&Extract BLOB fields as strings (not recommended)", true, true},
        {tdcOracle, "HR.", "HR.", "HR", "HR.HR.", "&Extract BLOB fields as strings (may corrupt your data)", false,
         true},
        {tdcPostgreSQL, "public.orders.x", "orders.x", "public", "public.orders.x", "frame's own", true, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace show a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.Dialect));
        const QString path = QString::fromLatin1(c.Path);
        const QString table = DestTableNameOf(c.Dialect, path);
        const QString schema = DestSchemaNameOf(c.Dialect, path);
        EXPECT_EQ(table, QString::fromLatin1(c.Table));
        EXPECT_EQ(schema, QString::fromLatin1(c.Schema));
        // The added blanks check that both parts are trimmed before they are joined: "  ORDERS "
        // and "dbo " must give "dbo.ORDERS".
        EXPECT_EQ(DestFullNameOf(c.Dialect, QStringLiteral("  ") + table + QStringLiteral(" "), schema + QStringLiteral(" ")),
                  QString::fromLatin1(c.Full));
        EXPECT_EQ(BlobStringsCaptionFor(c.Dialect, tdcInterBase, frame), QString::fromLatin1(c.Caption));
        EXPECT_EQ(MultiInsertAllowed(c.Dialect), c.Multi);
        EXPECT_EQ(BlobFileAllowed(c.Dialect), c.BlobFile);
    }
    // A schema left empty writes the bare table; schemas are no part of InterBase names.
    EXPECT_EQ(DestFullNameOf(tdcMSSQL, QStringLiteral("T"), QStringLiteral(" ")), QStringLiteral("T"));
    EXPECT_EQ(DestFullNameOf(tdcInterBase, QStringLiteral("T"), QStringLiteral("S")), QStringLiteral("T"));
    // A wizard whose own server is MS SQL names binary fields too.
    EXPECT_EQ(BlobStringsCaptionFor(tdcDB2, tdcMSSQL, frame), QStringLiteral("&Extract BLOB and binary fields as strings"));
    // No destination chosen counts as MySQL.
    EXPECT_EQ(DialectOfDestination(-1), tdcMySQL);
    // Any destination that has been chosen is its own dialect code, so the value passes through
    // unchanged.
    EXPECT_EQ(DialectOfDestination(tdcPostgreSQL), tdcPostgreSQL);
}

// The second argument is the choice held so far. DB2, InterBase and Oracle turn strings into none,
// while MS SQL, MySQL and PostgreSQL turn none into strings.
TEST(ExportSQLScriptRules, InitialBlobChoiceFollowsTheDestination)
{
    for (uint8_t dialect : {tdcDB2, tdcInterBase, tdcOracle})
        EXPECT_EQ(InitialBlobChoice(dialect, bcStrings), bcNone) << int(dialect);
    for (uint8_t dialect : {tdcMSSQL, tdcMySQL, tdcPostgreSQL})
        EXPECT_EQ(InitialBlobChoice(dialect, bcNone), bcStrings) << int(dialect);
    // The swap concerns only none and strings; a choice of bcFile comes back as it was.
    EXPECT_EQ(InitialBlobChoice(tdcMySQL, bcFile), bcFile);
}

// The divisor is 1 up to 100 rows, 10 up to 1000 and 100 above that. The maximum is the
// whole-number quotient plus one: 1001 rows give 1001 / 100 = 10, so 11.
TEST(ExportSQLScriptRules, ProgressDivisorAndMaximum)
{
    struct Case {
        int64_t Rows;
        int32_t Divisor;
        int64_t Maximum;
    };
    // The pairs 100 and 101, and 1000 and 1001, sit on either side of a divisor change. Zero and a
    // negative row count both give a maximum of 1, so the scale is never empty.
    const Case cases[] = {{0, 1, 1}, {-1, 1, 1}, {100, 1, 101}, {101, 10, 11}, {1000, 10, 101}, {1001, 100, 11},
                          {1000000, 100, 10001}};
    for (const Case& c : cases) {
        const TProgressScale scale = ProgressScaleFor(c.Rows);
        EXPECT_EQ(scale.Divisor, c.Divisor) << c.Rows;
        EXPECT_EQ(scale.Maximum, c.Maximum) << c.Rows;
    }
}

// InterBase gets "COMMIT WORK;", MySQL "COMMIT;" and MS SQL nothing. The commit follows the blank
// line that already ends the CREATE text and brings its own blank line after it.
TEST(ExportSQLScriptRules, TablePrologueEndsWithTheDialectsCommit)
{
    const QString create = QStringLiteral("CREATE TABLE \"T\" (\r\n  \"ID\" INTEGER);\r\n\r\n");
    EXPECT_EQ(CreateTablePrologue(create, tdcInterBase),
              QStringLiteral("CREATE TABLE \"T\" (\r\n  \"ID\" INTEGER);\r\n\r\nCOMMIT WORK;\r\n\r\n"));
    EXPECT_EQ(CreateTablePrologue(create, tdcMySQL),
              QStringLiteral("CREATE TABLE \"T\" (\r\n  \"ID\" INTEGER);\r\n\r\nCOMMIT;\r\n\r\n"));
    EXPECT_EQ(CreateTablePrologue(create, tdcMSSQL), QStringLiteral("CREATE TABLE \"T\" (\r\n  \"ID\" INTEGER);\r\n\r\n"));
    // Without a CREATE text there is no commit either, so the script does not start with a stray
    // statement.
    EXPECT_EQ(CreateTablePrologue(QString(), tdcInterBase), QString());
}

// The schema, if there is one, goes before the table with an underscore. Slashes, colons and
// quotes in the name turn into blanks, so "A/B:C" cannot add a folder level.
TEST(ExportSQLScriptRules, DefaultScriptFileNameIsCleaned)
{
    EXPECT_EQ(DefaultScriptFileName(QStringLiteral("/out"), QStringLiteral("ORDERS"), QString()),
              QStringLiteral("/out/ORDERS.sql"));
    // The folder already ends in a slash, and no second one is added.
    EXPECT_EQ(DefaultScriptFileName(QStringLiteral("/out/"), QStringLiteral("A/B:C"), QStringLiteral("dbo")),
              QStringLiteral("/out/dbo_A B C.sql"));
    // With no folder the name stays relative. Of the two blanks that replace the quotes, the
    // leading one is gone but the one before ".sql" remains.
    EXPECT_EQ(DefaultScriptFileName(QString(), QStringLiteral("\"T\""), QString()), QStringLiteral("T .sql"));
}

// The switches that gate other keys are on here: SaveToFile for FileName, Compress for the level
// and split size, BlobIntoFile for the blob file and arrays. With one of them off, the settings
// behind it would load as defaults and the round trip would not match.
TSQLScriptTemplate SampleTemplate()
{
    TSQLScriptTemplate t;
    t.Server = 2;
    t.CreateTable = true;
    t.SaveToFile = true;
    t.FileName = QStringLiteral("/data/orders.ZSQL");
    t.CharsetName = QStringLiteral("UTF-8");
    // Set together with a charset name, so it does not survive loading: the name wins and the
    // index reads back as 0.
    t.Charset = 3;
    t.TableName = QStringLiteral("ORDERS");
    t.Schema = QStringLiteral("dbo");
    t.Compress = true;
    t.CompressLevel = 2;
    t.SplitFile = 250;
    t.DontExtractBlob = false;
    t.BlobAsString = false;
    t.BlobIntoFile = true;
    t.BlobFile = QStringLiteral("/data/orders.sql.blo");
    t.CompressBlob = true;
    t.BlobCompressLevel = 3;
    t.ArrayIntoFile = true;
    // The last name is not ASCII, so the round trip also covers the encoding of the file.
    t.Fields = {QStringLiteral("ID"), QStringLiteral("NOTE"), QStringLiteral("Ünïcode")};
    t.ReplaceNonPrint = true;
    t.QuoteIdentifiers = false;
    t.Block = 250;
    t.CommitAfterBlock = true;
    t.LoadIntoEditor = false;
    t.CloseAfterComplete = true;
    return t;
}

// Charset is left out on purpose of the comparison, since it loads as 0 whenever a name is
// present. A setting added to the template needs a line here and a value in SampleTemplate, or its
// loss would go unnoticed. EXPECT rather than ASSERT lets one run report each setting that
// differs.
void ExpectSame(const TSQLScriptTemplate& a, const TSQLScriptTemplate& b)
{
    EXPECT_EQ(a.Server, b.Server);
    EXPECT_EQ(a.CreateTable, b.CreateTable);
    EXPECT_EQ(a.SaveToFile, b.SaveToFile);
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.CharsetName, b.CharsetName);
    EXPECT_EQ(a.TableName, b.TableName);
    EXPECT_EQ(a.Schema, b.Schema);
    EXPECT_EQ(a.Compress, b.Compress);
    EXPECT_EQ(a.CompressLevel, b.CompressLevel);
    EXPECT_EQ(a.SplitFile, b.SplitFile);
    EXPECT_EQ(a.DontExtractBlob, b.DontExtractBlob);
    EXPECT_EQ(a.BlobAsString, b.BlobAsString);
    EXPECT_EQ(a.BlobIntoFile, b.BlobIntoFile);
    EXPECT_EQ(a.BlobFile, b.BlobFile);
    EXPECT_EQ(a.CompressBlob, b.CompressBlob);
    EXPECT_EQ(a.BlobCompressLevel, b.BlobCompressLevel);
    EXPECT_EQ(a.ArrayIntoFile, b.ArrayIntoFile);
    EXPECT_EQ(a.Fields, b.Fields);
    EXPECT_EQ(a.ReplaceNonPrint, b.ReplaceNonPrint);
    EXPECT_EQ(a.QuoteIdentifiers, b.QuoteIdentifiers);
    EXPECT_EQ(a.Block, b.Block);
    EXPECT_EQ(a.CommitAfterBlock, b.CommitAfterBlock);
    EXPECT_EQ(a.LoadIntoEditor, b.LoadIntoEditor);
    EXPECT_EQ(a.CloseAfterComplete, b.CloseAfterComplete);
}

TEST(SQLScriptTemplate, RoundTripKeepsEverySettingUnderTheSharedKeySpellings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.smt"));
    const TSQLScriptTemplate sample = SampleTemplate();
    SaveSQLScriptTemplate(file, sample, true);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The keys are compared byte for byte, odd spellings included, because files already saved use
    // them; a reader that looked for another spelling would find no key and take the default.
    // Booleans are stored as 0 or 1, and field numbers start at 0, so Field2 is the third name.
    for (const char* line : {"DontExtarctBlob=0", "CommitAfterBock=1", "CloseAfterComplite=1", "Field2=Ünïcode",
                             "SplitFile=250", "ExtrBlobIntoFile=1", "Server=2"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    ExpectSame(LoadSQLScriptTemplate(file, true), sample);

    // Saving again over it replaces the file.
    TSQLScriptTemplate second = sample;
    // One name instead of three, so anything left over from the first save would show in the list.
    second.Fields = {QStringLiteral("ID")};
    SaveSQLScriptTemplate(file, second, true);
    EXPECT_EQ(LoadSQLScriptTemplate(file, true).Fields, QStringList{QStringLiteral("ID")});
}

TEST(SQLScriptTemplate, MissingKeysAndGatedKeysTakeTheirDefaults)
{
    struct Case {
        const char* Name;
        const char* Text;
        // Passed to the parser as its second argument. When false, compression settings are
        // ignored even if the text holds Compress=1.
        bool Compression;
        // Each case brings its own checks, as most look at only one or two settings of the parsed
        // result.
        std::function<void(const TSQLScriptTemplate&)> Check;
    };
    const Case cases[] = {
        {"Empty", "", true,
         [](const TSQLScriptTemplate& t) { ExpectSame(t, TSQLScriptTemplate{}); }},
        // A file name only counts for a file destination; compression levels only when on.
        {"ScriptEditorIgnoresTheFileName", "[Dest]\nSaveToFile=0\nFileName=/x.sql\nCompress=0\nSplitFile=7\n", true,
         [](const TSQLScriptTemplate& t) {
             EXPECT_TRUE(t.FileName.isEmpty());
             // 100 is the default: the 7 in the text is ignored because Compress is 0.
             EXPECT_EQ(t.SplitFile, 100);
         }},
        {"CompressionKeysOnlyForTheFlavour", "[Dest]\nCompress=1\nCompressLevel=3\n", false,
         [](const TSQLScriptTemplate& t) { EXPECT_FALSE(t.Compress); }},
        // The index counts only without a name.
        {"CharsetIndexWithoutName", "[Dest]\nCharset=4\n", true,
         [](const TSQLScriptTemplate& t) {
             EXPECT_EQ(t.Charset, 4);
             EXPECT_TRUE(t.CharsetName.isEmpty());
         }},
        {"CharsetNameWins", "[Dest]\nCharsetName=KOI8-R\nCharset=4\n", true,
         [](const TSQLScriptTemplate& t) {
             EXPECT_EQ(t.CharsetName, QStringLiteral("KOI8-R"));
             // The 4 in the text is dropped and not kept beside the name.
             EXPECT_EQ(t.Charset, 0);
         }},
        {"BlobFileKeysOnlyIntoFile", "[Blob]\nExtrBlobIntoFile=0\nBlobFile=/b.blo\nArrayIntoFile=1\n", true,
         [](const TSQLScriptTemplate& t) {
             EXPECT_TRUE(t.BlobFile.isEmpty());
             EXPECT_FALSE(t.ArrayIntoFile);
         }},
        // A count beyond the names stops at the first missing one; nonsense numbers are bounded.
        {"FieldsStopAtAGap", "[Fields]\nCount=5\nField0=A\nField1=B\nField3=D\n[Options]\nBlock=-4\n", true,
         [](const TSQLScriptTemplate& t) {
             // Count allows five names, but Field2 is missing, so reading ends there and Field3=D
             // is not taken. The same stop ends the huge count below after a single name.
             EXPECT_EQ(t.Fields, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
             // The -4 is raised to 1, the smallest block.
             EXPECT_EQ(t.Block, 1);
         }},
        {"HugeCountIsBounded", "[Fields]\nCount=2147483647\nField0=A\n", true,
         [](const TSQLScriptTemplate& t) { EXPECT_EQ(t.Fields, QStringList{QStringLiteral("A")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Parsing works on bytes in memory, so these cases need no file.
        c.Check(ParseSQLScriptTemplate(QByteArray(c.Text), c.Compression));
    }
}

TEST(SQLScriptTemplate, ATemplateThatCannotBeReplacedIsAWriteError)
{
    QTemporaryDir dir;
    // A folder of that name cannot be removed as a file (not even by root).
    const QString blocked = dir.filePath(QStringLiteral("taken.smt"));
    // Creates the folder "taken.smt" with another folder inside, so the path is occupied by a
    // folder that is not empty.
    ASSERT_TRUE(QDir().mkpath(QDir(blocked).filePath(QStringLiteral("inside"))));
    // The parent folders do not exist and saving is not expected to create them, so opening the
    // file fails. The other path fails earlier, at replacing what is there; both must give the
    // same message.
    const QString unwritable = dir.filePath(QStringLiteral("missing/folder/t.smt"));
    for (const QString& file : {blocked, unwritable}) {
        SCOPED_TRACE(file.toStdString());
        try {
            SaveSQLScriptTemplate(file, SampleTemplate(), true);
            // Reached only if saving returned normally. It records the failure without leaving the
            // loop, so the second path is still tried.
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("File write error!"));
        }
    }
    // The failed save must leave the folder in place.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

} // namespace
