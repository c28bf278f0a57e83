// INSERT scripts: golden files per dialect from one fixture, the structure rules
// (periodic commits, table definition hook, identity insert), quoting of hostile
// names, and the InterBase/Firebird script loaded by isql into fresh databases.
#include "ExportFixtures.h"

#include "exportkit/Halvane4SQL.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"
#include "tests/support/FbTestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// Holds the closing quote characters of the dialects, the double quote, the bracket and the
// backtick, so each of them meets one it has to double.
const QString kQuotedColumn = QStringLiteral("Q\"U]O`TE");

// The date and time are built from whole seconds, and the fraction is then added straight to the
// Time field, in that field's own unit.
QVariant StampWithTicks(int y, int mo, int d, int h, int mi, int s, int ticks)
{
    TSQLTimeStamp ts = TSQLTimeStamp::FromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    ts.Time += uint32_t(ticks);
    return QVariant::fromValue(ts);
}

// All 256 values once, among them the zero byte, both quotes and the line breaks, so a binary
// literal that drops or alters a byte is noticed.
QByteArray EveryByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Every column kind, a NULL row, quotes in values and in a column name, text and
// binary BLOBs, dates on day 5 and day 24 and a timestamp with a fraction.
std::unique_ptr<TdxMemData> MakeScriptData()
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 30);
    ds->AddField(kQuotedColumn, ftString, 10);
    ds->AddField(QStringLiteral("SMALL"), ftSmallint);
    ds->AddField(QStringLiteral("BIG"), ftLargeint);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    // For a BCD field the size is the number of decimals: 15 digits, two of them after the point.
    TField* price = ds->AddField(QStringLiteral("PRICE"), ftBCD, 2);
    price->SetPrecision(15);
    ds->AddField(QStringLiteral("FLAG"), ftBoolean);
    ds->AddField(QStringLiteral("BORN"), ftDate);
    ds->AddField(QStringLiteral("CLOCK"), ftTime);
    ds->AddField(QStringLiteral("STAMP"), ftTimeStamp);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->AddField(QStringLiteral("DATA"), ftBlob);
    ds->Open();
    // Values go in by position, and the empty first one belongs to the RecId column that the
    // dataset adds itself. A new field therefore needs a value at the same place in all three
    // rows.
    ds->AppendRecord({QVariant(), 1, QStringLiteral("O'Brien"), QStringLiteral("x\"y"), 7,
                      qlonglong(std::numeric_limits<qint64>::max()), 1234.5,
                      QVariant::fromValue(TDecimal::FromString(QStringLiteral("1234.50"))), true,
                      Stamp(2023, 12, 5), TimeOnly(15, 30, 5), StampWithTicks(2023, 12, 24, 15, 30, 0, 1234),
                      QStringLiteral("it's \"quoted\" \\ back\\slash"), EveryByte()});
    // The length is given with the bytes because the value begins with a zero byte, which would
    // end a plain C string at once. The row also brings negative numbers, non-ASCII text, a line
    // break and a timestamp without a fraction.
    ds->AppendRecord({QVariant(), 2, QStringLiteral("Grüße"), QStringLiteral("]"), -3, qlonglong(-5), -0.25,
                      QVariant::fromValue(TDecimal::FromString(QStringLiteral("-0.01"))), false,
                      Stamp(1999, 1, 24), TimeOnly(0, 0, 1), StampWithTicks(1999, 5, 12, 23, 59, 59, 0),
                      QStringLiteral("line1\r\nline2"), QByteArray("\x00\x01", 2)});
    // ID keeps its value in the NULL row, so that reading back in ID order still pairs the rows.
    ds->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // Appending leaves the cursor at the end; the live test walks this data from the current row
    // and expects to start at the first.
    ds->First();
    return ds;
}

void ScriptFormats(THalvane4SQL& c)
{
    c.Loaded();
    c.Formats()->SetIntegerFormat(QStringLiteral("0"));
    // Up to eight decimals, with no trailing zeros and no thousands separator: 1234.5 stays
    // 1234.5. A separator would split the number in two inside a VALUES list.
    c.Formats()->SetFloatFormat(QStringLiteral("0.########"));
    c.Formats()->SetCurrencyFormat(QStringLiteral("0.########"));
    c.Formats()->SetBooleanTrue(QStringLiteral("TRUE"));
    c.Formats()->SetBooleanFalse(QStringLiteral("FALSE"));
}

// Each call runs the whole export again with the current settings, so a test can change a property
// and compare the next text.
QString ScriptText(THalvane4SQL& c)
{
    return QString::fromUtf8(ExportBytes(c));
}

struct TGoldenScript {
    const char* File;
    THalvaneScriptType Dialect;
    // Also decides about the table definition: the scripts with single inserts carry CREATE TABLE,
    // the multi-row ones do not.
    bool Multiple;
};

} // namespace

TEST(ExportSql, GoldenScriptsOfEveryDialect)
{
    UseFixedFormatDefaults();
    const TGoldenScript goldens[] = {
        {"script-ansi.sql", THalvane4SQL::qstAnsi, false},  {"script-db2.sql", THalvane4SQL::qstDB2, false},
        {"script-ib.sql", THalvane4SQL::qstIB, false},      {"script-ms.sql", THalvane4SQL::qstMS, false},
        {"script-my.sql", THalvane4SQL::qstMy, false},      {"script-ora.sql", THalvane4SQL::qstOra, false},
        {"script-pg.sql", THalvane4SQL::qstPg, false},      {"multi-ansi.sql", THalvane4SQL::qstAnsi, true},
        {"multi-db2.sql", THalvane4SQL::qstDB2, true},      {"multi-ib.sql", THalvane4SQL::qstIB, true},
        {"multi-ms.sql", THalvane4SQL::qstMS, true},        {"multi-my.sql", THalvane4SQL::qstMy, true},
        {"multi-ora.sql", THalvane4SQL::qstOra, true},      {"multi-pg.sql", THalvane4SQL::qstPg, true},
    };
    const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden");
    // With the variable set to 1 the run rewrites the golden files and compares nothing, so the
    // new files have to be read through before they are kept.
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    for (const TGoldenScript& g : goldens) {
        SCOPED_TRACE(g.File);
        auto ds = MakeScriptData();
        THalvane4SQL c;
        c.SetDataSet(ds.get());
        ScriptFormats(c);
        c.SetCustomScriptType(g.Dialect);
        c.SetTableName(QStringLiteral("dbo.T"));
        c.SetMultipleInsert(g.Multiple);
        c.SetCreateTable(!g.Multiple);
        c.SetCommitAfterScript(true);
        c.SetIdentityInsert(true);
        // A count of 2 is small enough to bring periodic commits into a script of three rows. The
        // multi-row scripts take none.
        c.SetCommitRecCount(2);
        c.SetHeader({QStringLiteral("-- head")});
        c.SetFooter({QStringLiteral("-- foot")});
        const QByteArray bytes = ExportBytes(c);
        const QString path = folder + QLatin1Char('/') + QLatin1String(g.File);
        if (update) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            continue;
        }
        // Opened without text mode, so line ends are compared byte for byte as well.
        QFile expected(path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray want = expected.readAll();
        // On a difference the actual script is stored under the same name in the binary folder,
        // ready for a diff. If that file cannot be opened, the comparison below still fails the
        // test.
        if (bytes != want) {
            QFile actual(QStringLiteral(HARLOCK_TEST_BIN_DIR "/") + QLatin1String(g.File));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(bytes);
        }
        EXPECT_EQ(bytes, want);
    }
}

TEST(ExportSql, NamesCannotLeaveTheirQuotes)
{
    struct TCase {
        THalvaneScriptType Dialect;
        // Varied only for qstIB. In dialect 1 a plain name such as PLAIN_1 stays bare, while one
        // with other characters is quoted.
        int IBDialect;
        const char* Name;
        const char* Quoted;
    };
    // A name that is already quoted correctly is kept; otherwise it is quoted and each closing
    // quote inside is doubled. [a] drop starts with a bracket but does not end with its partner,
    // so all of it counts as raw text and becomes [[a]] drop]. A dot outside quotes separates
    // schema and table for ANSI, MS and PostgreSQL, but "a.b" in quotes is one name, and MySQL
    // takes a.b as one name too.
    const TCase cases[] = {
        {THalvane4SQL::qstAnsi, 3, "dbo.T", "\"dbo\".\"T\""},
        {THalvane4SQL::qstAnsi, 3, "\"A\".\"B\"", "\"A\".\"B\""},
        {THalvane4SQL::qstAnsi, 3, "\"a.b\"", "\"a.b\""},
        {THalvane4SQL::qstAnsi, 3, "\"x\") drop table t --", "\"\"\"x\"\") drop table t --\""},
        {THalvane4SQL::qstAnsi, 3, "\"A\".B", "\"A\".\"B\""},
        {THalvane4SQL::qstIB, 3, "q\"x", "\"q\"\"x\""},
        {THalvane4SQL::qstIB, 1, "PLAIN_1", "PLAIN_1"},
        {THalvane4SQL::qstIB, 1, "a) drop", "\"a) drop\""},
        {THalvane4SQL::qstMS, 3, "dbo.T", "[dbo].[T]"},
        {THalvane4SQL::qstMS, 3, "[dbo].[T]", "[dbo].[T]"},
        {THalvane4SQL::qstMS, 3, "a]b", "[a]]b]"},
        {THalvane4SQL::qstMS, 3, "[a] drop", "[[a]] drop]"},
        {THalvane4SQL::qstMy, 3, "`T`", "`T`"},
        {THalvane4SQL::qstMy, 3, "a`b", "`a``b`"},
        {THalvane4SQL::qstMy, 3, "`a` drop `b`", "```a`` drop ``b```"},
        {THalvane4SQL::qstMy, 3, "a.b", "`a.b`"},
        {THalvane4SQL::qstPg, 3, "s.T", "\"s\".\"T\""},
        {THalvane4SQL::qstPg, 3, "\"s\".T", "\"s\".\"T\""},
        {THalvane4SQL::qstPg, 3, "\"x\" drop", "\"\"\"x\"\" drop\""},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        THalvane4SQL c;
        c.SetCustomScriptType(t.Dialect);
        c.SetIBDialect(t.IBDialect);
        EXPECT_EQ(c.QuoteName(QString::fromUtf8(t.Name)), QString::fromUtf8(t.Quoted));
    }
}

TEST(ExportSql, CommitStatementsAndStructure)
{
    UseFixedFormatDefaults();
    {
        const std::pair<THalvaneScriptType, const char*> commits[] = {
            {THalvane4SQL::qstAnsi, "COMMIT WORK;"}, {THalvane4SQL::qstDB2, "COMMIT;"},
            {THalvane4SQL::qstIB, "COMMIT WORK;"},   {THalvane4SQL::qstMS, "COMMIT\r\nGO"},
            {THalvane4SQL::qstMy, "COMMIT;"},        {THalvane4SQL::qstOra, "COMMIT WORK;"},
            {THalvane4SQL::qstPg, "COMMIT;"},
        };
        for (const auto& [dialect, text] : commits) {
            // A new component for each dialect, so the statement comes from the dialect's default
            // and not from an earlier setting.
            THalvane4SQL c;
            c.SetCustomScriptType(dialect);
            EXPECT_EQ(c.GetCommitStatement(), QString::fromLatin1(text)) << int(dialect);
        }
        THalvane4SQL c;
        // A statement set to empty stays empty and does not fall back to the dialect's default.
        c.SetCommitStatement(QString());
        EXPECT_TRUE(c.GetCommitStatement().isEmpty());
    }

    // A commit follows rows 1, 101 and 201 of 250.
    auto ds = MakeNumbered(250);
    THalvane4SQL c;
    c.SetDataSet(ds.get());
    c.SetCustomScriptType(THalvane4SQL::qstIB);
    c.SetTableName(QStringLiteral("T"));
    // The count begins with the first row, so 100 commits after row 1 and then a hundred rows
    // later each time. Rows 202 to 250 get no commit, because none is asked for after the script.
    c.SetCommitRecCount(100);
    QStringList lines = ScriptText(c).split(QStringLiteral("\r\n"));
    std::vector<int> after;
    int lastId = 0;
    for (const QString& line : lines) {
        // ID is the first column: the text from position 7, the length of VALUES(, up to the first
        // comma is its value. A line starting VALUES(101, gives 101, which the next commit line
        // then records.
        if (line.startsWith(QStringLiteral("VALUES(")))
            lastId = line.mid(7, line.indexOf(QLatin1Char(',')) - 7).toInt();
        if (line == QStringLiteral("COMMIT WORK;"))
            after.push_back(lastId);
    }
    EXPECT_EQ(after, (std::vector<int>{1, 101, 201}));

    // Multi-row inserts take no periodic commit; Oracle ends with one DUAL select.
    c.SetMultipleInsert(true);
    // The same component is used to the end of the test, so each setting stays until it is
    // changed. CommitRecCount is still 100 here, and no commit appears although the single inserts
    // had one after the first row.
    c.SetCustomScriptType(THalvane4SQL::qstOra);
    c.SetExportRecCount(3);
    const QString ora = ScriptText(c);
    EXPECT_EQ(ora.count(QStringLiteral("COMMIT")), 0);
    EXPECT_TRUE(ora.endsWith(QStringLiteral("\r\nSELECT * FROM DUAL;\r\n"))) << qPrintable(ora);
    // The limit of three rows gives one INTO clause per row, all closed by the single select.
    EXPECT_EQ(ora.count(QStringLiteral("  INTO \"T\" (")), 3);

    // An empty source writes no multi-row statement at all.
    c.SetSkipRecCount(1000);
    c.SetCustomScriptType(THalvane4SQL::qstIB);
    EXPECT_FALSE(ScriptText(c).contains(QStringLiteral("INSERT"))) << qPrintable(ScriptText(c));
    // The check of the hook needs rows again; the limit of three still applies.
    c.SetSkipRecCount(0);

    // The table definition hook can empty the text: nothing of it is written.
    c.SetMultipleInsert(false);
    c.SetCreateTable(true);
    c.SetCustomScriptType(THalvane4SQL::qstPg);
    EXPECT_TRUE(ScriptText(c).contains(QStringLiteral("CREATE TABLE \"T\"(\r\n  \"ID\"  INTEGER,\r\n")));
    // The hook gets the finished CREATE TABLE text by reference, and what it leaves there is what
    // the script carries.
    c.OnGetTableDefinition = [](QObject*, QString& ddl) { ddl.clear(); };
    const QString hooked = ScriptText(c);
    EXPECT_FALSE(hooked.contains(QStringLiteral("CREATE")));
    // The script has to begin with the INSERT itself: no blank line or terminator of the emptied
    // definition may remain before it.
    EXPECT_TRUE(hooked.startsWith(QStringLiteral("INSERT INTO \"T\"\r\n"))) << qPrintable(hooked);
}

TEST(ExportSql, OverLongBlobsGiveTheWarning)
{
    UseFixedFormatDefaults();
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->AddField(QStringLiteral("DATA"), ftBlob);
    ds->Open();
    // One character and one byte over the limits in the first row, exactly at the limits in the
    // second: the limit itself is still allowed.
    ds->AppendRecord({QVariant(), QString(THalvane4SQL::kIBMaxTextBytes + 1, QLatin1Char('a')),
                      QByteArray(THalvane4SQL::kIBMaxBinaryBytes + 1, 'b')});
    ds->AppendRecord({QVariant(), QString(THalvane4SQL::kIBMaxTextBytes, QLatin1Char('a')),
                      QByteArray(THalvane4SQL::kIBMaxBinaryBytes, 'b')});
    ds->First();
    THalvane4SQL c;
    c.SetDataSet(ds.get());
    c.SetCustomScriptType(THalvane4SQL::qstIB);
    c.SetTableName(QStringLiteral("T"));
    // Each row gives one such line, since the long values contain no line break that could split
    // it.
    const QStringList values = ScriptText(c).split(QStringLiteral("\r\n")).filter(QStringLiteral("VALUES("));
    ASSERT_EQ(values.size(), 2);
    // The warning takes the place of the value as an ordinary string literal, in the text column
    // and in the binary one alike, so the statement keeps its number of values.
    EXPECT_EQ(values[0], QStringLiteral("VALUES('-- BLOB string is too long --','-- BLOB string is too long --');"));
    EXPECT_FALSE(values[1].contains(QStringLiteral("too long")));
    // The letter b is hex 62. The comma before the literal shows that it is the second value,
    // DATA.
    EXPECT_TRUE(values[1].contains(QStringLiteral(",x'6262")));
}

// isql reads the InterBase/Firebird script into fresh databases in dialect 3 (with its
// CREATE TABLE) and dialect 1; the rows read back equal the source. One isql run.
TEST(ExportSqlLive, IsqlLoadsTheFirebirdScript)
{
    // Skips the test when no server is available; the check for isql below does the same for the
    // program.
    HARLOCK_REQUIRE_FB_SERVER();
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    UseFixedFormatDefaults();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // One database per dialect. Path is where the server keeps it, and Script is filled in by the
    // export loop for the driver file.
    struct TLoad {
        int Dialect;
        QStringList Fields; // empty: all
        QString Path;
        QString Script;
    };
    // Dialect 1 stores NUMERIC(18,0) as a double and quotes no names.
    std::vector<TLoad> loads = {
        {3, {}, env.newDatabasePath(QStringLiteral("sqlscript3")), QString()},
        {1, {"ID", "NAME", "SMALL", "AMOUNT", "PRICE", "FLAG", "BORN", "CLOCK", "STAMP", "NOTE", "DATA"},
         env.newDatabasePath(QStringLiteral("sqlscript1")), QString()},
    };
    // A failed run leaves no database behind (a passed one drops its own).
    auto cleanup = qScopeGuard([&] {
        // Runs on every way out of the test, including the return of a failed ASSERT. Removing a
        // file that is already gone does nothing.
        for (const TLoad& load : loads)
            QFile::remove(load.Path);
    });
    QString driver;
    for (TLoad& load : loads) {
        auto ds = MakeScriptData();
        THalvane4SQL c;
        c.SetDataSet(ds.get());
        ScriptFormats(c);
        c.SetCustomScriptType(THalvane4SQL::qstIB);
        c.SetIBDialect(load.Dialect);
        // An empty list exports every field; the comparison further down reads an empty list the
        // same way.
        c.SetExportedFields(load.Fields);
        c.SetTableName(QStringLiteral("EXPORTED"));
        c.SetCreateTable(true);
        c.SetCommitAfterScript(true);
        load.Script = dir.filePath(QStringLiteral("script%1.sql").arg(load.Dialect));
        c.SetFileName(load.Script);
        c.Execute();
        // CREATE DATABASE refuses a file that already exists, so the path has to be free before
        // isql runs.
        QFile::remove(load.Path);
        // The dialect is set before CREATE DATABASE because the new database takes it over from
        // the client. Both strings go in through one arg call, so a percent sign in the first is
        // not taken for the place of the second.
        driver += QStringLiteral("SET SQL DIALECT %1;\nCREATE DATABASE '%2' DEFAULT CHARACTER SET UTF8;\n"
                                 "INPUT '%3';\nCOMMIT;\n")
                      .arg(load.Dialect)
                      .arg(env.remote(load.Path), load.Script);
    }
    const QString driverFile = dir.filePath(QStringLiteral("driver.sql"));
    {
        // The inner block closes the file, which writes out its buffer before isql opens it.
        QFile f(driverFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(driver.toUtf8());
    }
    QProcess process;
    // With -b isql stops at the first error and returns a code other than 0, which the check of
    // the exit code relies on. The character set matches the UTF-8 of the scripts.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                         QStringLiteral("-i"), driverFile});
    // Waits up to two minutes for both loads together.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << errors.toStdString() << process.readAllStandardOutput().toStdString();

    for (const TLoad& load : loads) {
        SCOPED_TRACE(load.Dialect);
        TpFIBDatabase db;
        db.SetDBName(env.remote(load.Path));
        // Has to match the dialect the database was created in, since it decides how names and
        // numeric types are read.
        db.SetSQLDialect(load.Dialect);
        db.SetDBParams({QStringLiteral("user_name=") + env.user, QStringLiteral("password=") + env.password,
                        QStringLiteral("lc_ctype=UTF8")});
        db.Open();
        TFIBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        TpFIBDataSet read;
        read.SetDatabase(&db);
        read.SetTransaction(&tr);
        read.SetSelectSQLText(QStringLiteral("select * from EXPORTED order by ID"));
        read.Open();
        // A fresh copy of the source, standing on its first row. Its rows are in ID order like the
        // query, so both sides can step together.
        auto source = MakeScriptData();
        int rows = 0;
        // The loop follows the rows read back; the count after it shows a lost or doubled row,
        // which the comparison alone would miss.
        for (; !read.Eof(); read.Next(), source->Next(), ++rows) {
            SCOPED_TRACE(rows);
            for (int i = 0; i < source->FieldCount(); ++i) {
                TField* want = source->Field(i);
                // RecId exists only in the memory dataset. Fields left out of the export have no
                // column to compare with either.
                if (want->FieldName() == QLatin1String("RecId") ||
                    (!load.Fields.isEmpty() && !load.Fields.contains(want->FieldName())))
                    continue;
                // Unquoted names are folded to upper case by the server, so in dialect 1 the
                // column is looked up that way; dialect 3 keeps the quoted spelling.
                TField* got = read.FindField(load.Dialect == 3 ? want->FieldName() : want->FieldName().toUpper());
                ASSERT_NE(got, nullptr) << qPrintable(want->FieldName());
                const QString name = want->FieldName();
                // Stops on a difference in NULL, so the values below are compared only where both
                // sides have one.
                ASSERT_EQ(got->IsNull(), want->IsNull()) << qPrintable(name);
                if (want->IsNull())
                    continue;
                // Each kind is compared in its own type. PRICE goes as a floating-point number
                // because dialect 1 stores it as a double. CLOCK compares only the time part, as
                // its date carries no meaning. BIG goes as an integer, since a double cannot hold
                // the largest 64-bit value exactly.
                if (name == QLatin1String("DATA"))
                    EXPECT_EQ(got->AsBytes(), want->AsBytes());
                else if (name == QLatin1String("AMOUNT") || name == QLatin1String("PRICE"))
                    EXPECT_DOUBLE_EQ(got->AsFloat(), want->AsFloat()) << qPrintable(name);
                else if (name == QLatin1String("BORN") || name == QLatin1String("STAMP"))
                    EXPECT_EQ(got->AsTimeStamp().ToString(), want->AsTimeStamp().ToString()) << qPrintable(name);
                else if (name == QLatin1String("CLOCK"))
                    EXPECT_EQ(got->AsTimeStamp().Time, want->AsTimeStamp().Time);
                else if (name == QLatin1String("FLAG"))
                    EXPECT_EQ(got->AsBoolean(), want->AsBoolean());
                else if (name == QLatin1String("BIG") || name == QLatin1String("ID") || name == QLatin1String("SMALL"))
                    EXPECT_EQ(got->AsLargeInt(), want->AsLargeInt()) << qPrintable(name);
                else
                    EXPECT_EQ(got->AsWideString(), want->AsWideString()) << qPrintable(name);
            }
        }
        EXPECT_EQ(rows, 3);
        // The dataset is closed and the transaction ended first, so that nothing still uses the
        // database when it is dropped.
        read.Close();
        tr.Commit();
        db.DropDatabase();
    }
}
