/*
 * Round-trips databases through the metadata extractor against a live Firebird server. A test
 * fills a source database over one connection, extracts it to a script over a second one, replays
 * the script into a newly created empty database, and then either extracts the copy again and
 * compares the texts or queries the copied values. Scripts with plain SQL go through the isql
 * program or an in-process runner; scripts that refer to a BLOB file need the in-process runner,
 * which binds the references as parameters. The order around the target matters: it is created and
 * detached before the replay, and the copy's connection is closed before the target is attached
 * again and dropped.
 */
#include "ddl/IBExtractMetadata.h"

#include "ddl/IBExtractSources.h"
#include "ibmodel/IBMeta.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "platform/fib/FibQuery.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The fixture: every object kind the model reads, data of every type, comments
// and privileges.
const char* const kFixture[] = {
    "create generator GEN_IDS",
    "set generator GEN_IDS to 42",
    "comment on generator GEN_IDS is 'ids; it''s'",
    "create exception EX_BAD 'It''s bad; really'",
    "create role R_READ",
    "create collation UNICODE_CI_X for UTF8 from UNICODE case insensitive",
    "declare external function F_ABS double precision returns double precision by value "
    "entry_point 'IB_UDF_abs' module_name 'ib_udf'",
    "declare filter F_DESC input_type 1 output_type -4 entry_point 'desc_filter' "
    "module_name 'filterlib'",
    "create domain D_POSITIVE as integer default 1 not null check (value > 0)",
    "comment on domain D_POSITIVE is 'positive'",
    "create table PARENT (ID integer not null primary key, NAME varchar(40) collate "
    "UNICODE_CI_X, RANK D_POSITIVE, constraint UQ_PARENT_NAME unique (NAME))",
    "create view V_PARENT (ID, NAME) as select ID, NAME from PARENT where RANK > 0",
    "comment on view V_PARENT is 'the parents'",
    "create trigger TR_CONNECT on connect as declare variable X integer; begin X = 1; end",
    "grant select on V_PARENT to R_READ",
    "create procedure P_EVEN (N integer) returns (R boolean) as begin R = true; end",
    "create procedure P_ODD (N integer) returns (R boolean) as begin if (N = 0) then R = false; "
    "else execute procedure P_EVEN (N - 1) returning_values R; end",
    "alter procedure P_EVEN (N integer) returns (R boolean) as begin if (N = 0) then R = true; "
    "else execute procedure P_ODD (N - 1) returning_values R; end",
    "create function F_TWICE (X integer) returns integer as begin return X * 2; end",
    "grant execute on procedure P_ODD to R_READ",
    "create package PK_MATH as begin function TWICE(X integer) returns integer; end",
    "create package body PK_MATH as begin function TWICE(X integer) returns integer as "
    "begin return X * 2; end end",
    "create table TREE (ID integer not null primary key, UP integer references TREE (ID))",
    // Binary strings.
    "create table OCT (ID integer, U char(4) character set octets)",
    "insert into OCT values (1, x'00FF1027')",
    "create table ALL_TYPES (ID integer not null, PARENT_ID integer, S smallint default 0, "
    "I integer, B bigint, N numeric(18,4), D decimal(9,2), F float, DP double precision, "
    "DT date, TM time, TS timestamp, C char(5), V varchar(100), BO boolean, "
    "TB blob sub_type 1, BB blob sub_type 0, ARR integer[3], TOTAL computed by (I + S), "
    "\"Mixed Name\" varchar(10), "
    "constraint PK_ALL_TYPES primary key (ID), "
    "constraint FK_ALL_PARENT foreign key (PARENT_ID) references PARENT (ID) on delete cascade, "
    "constraint CK_ALL_S check (S >= 0))",
    "create trigger TR_ALL_BI for ALL_TYPES active before insert position 0 as "
    "begin if (new.ID < 0) then exception EX_BAD; end",
    "create index IX_ALL_V on ALL_TYPES (V)",
    "create descending index IX_ALL_TS on ALL_TYPES (TS)",
    "create index IX_ALL_EXPR on ALL_TYPES computed by (upper(V))",
    "comment on table ALL_TYPES is 'All the types; it''s here'",
    "comment on column ALL_TYPES.V is 'a varchar'",
    "grant select, insert on ALL_TYPES to R_READ",
    "grant select on PARENT to public",
    "grant update (V) on ALL_TYPES to USER_X",
    "grant R_READ to USER_Y",
    "insert into PARENT values (1, 'one', 3)",
    "insert into PARENT values (2, 'it''s two', 1)",
    "insert into TREE values (1, null)",
    "insert into TREE values (2, 1)",
    "insert into TREE values (3, 2)",
    "insert into ALL_TYPES (ID) values (1)",
    "insert into ALL_TYPES (ID, PARENT_ID, S, I, B, N, D, F, DP, DT, TM, TS, C, V, BO, TB, BB, "
    "\"Mixed Name\") values (2, 1, 7, -2147483648, 9223372036854775807, 12345678901234.5678, "
    "-1234567.89, 3.5, 0.1, '2024-02-29', '23:59:59.9999', '2024-01-02 03:04:05.0006', 'ab', "
    "'it''s \"q\" \\ tab' || ascii_char(9) || 'bell' || ascii_char(7) || ' lf' || ascii_char(10) "
    "|| 'crlf' || ascii_char(13) || ascii_char(10) || ' end ' || _utf8 'äöü€', true, "
    "'memo ''x''' || ascii_char(10) || 'line2', x'62FF0080', 'mx')",
    "insert into ALL_TYPES (ID, PARENT_ID, S, TB, BB, BO, V) values (3, 2, 0, '', '', false, "
    "'')",
};

// Gives a test its own source database and a temporary directory. Scripts and BLOB files go into
// dir, whose destructor removes them. path is the bare database name: IscTestDb takes it wrapped
// by env.remote(), while Registration takes it as it is.
struct ExtractLive : ::testing::Test {
    QString path;
    IscTestDb admin;
    QTemporaryDir dir;

    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on admin being
    // attached to an existing, empty database.
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("extract_a"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    }
    // gtest calls this even after SetUp failed, when there may be no attachment, hence the check
    // of the handle. Firebird refuses to drop a database that others are attached to, so tests
    // disconnect their source and any extra attachment before they end.
    void TearDown() override
    {
        if (admin.handle())
            admin.drop();
    }
    // Reports the server's message together with the SQL. ASSERT_TRUE returns from this helper
    // only, so a caller looping over statements goes on with the next one while the test is
    // already marked as failed.
    void Exec(IscTestDb& db, const QString& sql)
    {
        ASSERT_TRUE(db.exec(sql)) << db.error().toStdString() << "\n" << sql.toStdString();
    }
    // Yields the object the extractor works on. It is not connected yet: callers call Connect()
    // themselves and Disconnect() once the extraction is done. Its attachment is separate from
    // admin, so it sees only what admin has committed.
    static std::unique_ptr<TIFDatabase> Registration(const QString& file)
    {
        return harlock::test::ExtractTestRegistration(file);
    }
};

// Extracts the whole database into a UTF-8 script file.
QString ExtractWhole(TIFDatabase& db, const QString& scriptFile,
                     const std::function<void(TIFMetaData&)>& configure = {})
{
    return harlock::test::ExtractWholeDatabase(db, scriptFile, configure);
}

} // namespace

// Runs a script file with isql into a database; the output of a failure.
bool RunIsql(const QString& script, const QString& connection, QString* output)
{
    // A missing program gives false with a message in output, so the calling test fails instead of
    // being skipped.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        *output = QStringLiteral("isql-fb not found");
        return false;
    }
    QProcess process;
    // With -b isql stops at the first failing statement and exits with a nonzero code; without it,
    // errors in the middle of the script would not reach the exit code checked below. -ch UTF8
    // matches the encoding in which the script file is written.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                         QStringLiteral("UTF8"), QStringLiteral("-i"), script, connection});
    // The limit is five minutes. The call also returns false when the process could not be
    // started; in both cases output keeps whatever the caller passed in.
    if (!process.waitForFinished(300000))
        return false;
    *output = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash has to be ruled out
    // first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The lines that differ between two extractions of equal databases: none but
// the names the server gave to unnamed keys' indices, which follow the order of
// creation.
QString WithoutVolatileLines(const QString& script)
{
    QString text = script;
    // Only the number is blanked, the kind of key stays: RDB$PRIMARY7 and RDB$PRIMARY12 both
    // become RDB$PRIMARYn, while RDB$FOREIGN12 becomes RDB$FOREIGNn. A primary key index turning
    // into a foreign key index would therefore still show up as a difference.
    text.replace(QRegularExpression(QStringLiteral("RDB\\$(PRIMARY|FOREIGN)\\d+")),
                 QStringLiteral("RDB$\\1n"));
    return text;
}

// The strictest check of the plain script: a real client has to run it without an error, and
// extracting the result has to give the same text again.
TEST_F(ExtractLive, IsqlRecreatesTheDatabaseFromTheScript)
{
    // The fixture has to run in array order, since later statements build on earlier ones. The two
    // recursive procedures show it: P_EVEN first gets a trivial body so that P_ODD can call it,
    // and is then altered to call P_ODD.
    for (const char* sql : kFixture)
        Exec(admin, QString::fromUtf8(sql));
    auto source = Registration(path);
    ASSERT_TRUE(source->Connect());
    const QString scriptA = dir.filePath(QStringLiteral("a.sql"));
    const QString a = ExtractWhole(*source, scriptA);
    source->Disconnect();
    // Two empty scripts would compare as equal further down, so an empty extraction ends the test
    // here.
    ASSERT_FALSE(a.isEmpty());
    // These fragments guard against what the comparison of two extractions cannot see: an object
    // kind the extractor leaves out would be missing from both scripts, and they would still
    // match. The last fragment is the end of row 2 of ALL_TYPES: BO, TB with doubled quotes and a
    // real line feed, BB in hex, NULL for ARR, which was never set, and the quoted column. The
    // computed TOTAL lies between ARR and that column but takes no place in the VALUES list.
    for (const char* part : {"CREATE COLLATION UNICODE_CI_X",
                             "CREATE GENERATOR GEN_IDS",
                             "SET GENERATOR GEN_IDS TO 42",
                             "CREATE EXCEPTION EX_BAD",
                             "DECLARE FILTER F_DESC",
                             "DECLARE EXTERNAL FUNCTION F_ABS",
                             "CREATE DOMAIN D_POSITIVE",
                             "ALTER DOMAIN D_POSITIVE ADD check (value > 0);",
                             "CREATE TABLE ALL_TYPES",
                             "ALTER TABLE ALL_TYPES ADD TOTAL BIGINT COMPUTED BY",
                             "CREATE VIEW V_PARENT",
                             "COMMENT ON VIEW V_PARENT IS 'the parents';",
                             "CREATE INDEX IX_ALL_EXPR",
                             "CREATE TRIGGER TR_ALL_BI FOR ALL_TYPES",
                             "CREATE TRIGGER TR_CONNECT",
                             "CREATE ROLE R_READ",
                             "ADD CONSTRAINT CK_ALL_S",
                             "ADD CONSTRAINT FK_ALL_PARENT",
                             "GRANT SELECT ON V_PARENT TO R_READ;",
                             "GRANT UPDATE(V) ON ALL_TYPES TO USER_X;",
                             "CREATE OR ALTER PROCEDURE P_ODD",
                             "ALTER PROCEDURE P_EVEN",
                             "CREATE FUNCTION F_TWICE",
                             "GRANT EXECUTE ON PROCEDURE P_ODD TO R_READ;",
                             "CREATE PACKAGE PK_MATH",
                             "CREATE PACKAGE BODY PK_MATH",
                             "VALUES (1, x'00FF1027');",
                             "TRUE, 'memo ''x''\nline2', x'62FF0080', NULL, 'mx');"})
        EXPECT_TRUE(a.contains(QString::fromUtf8(part))) << part;

    const FbTestEnv& env = FbTestEnv::get();
    const QString pathB = env.newDatabasePath(QStringLiteral("extract_b"));
    IscTestDb target;
    ASSERT_TRUE(target.create(env.remote(pathB))) << target.error().toStdString();
    // The database has to exist but be empty, as the script creates every object itself. The
    // attachment is closed so that isql works on it alone.
    target.detach();
    QString output;
    const bool ran = RunIsql(scriptA, env.remote(pathB), &output);
    // EXPECT rather than ASSERT: after a failed run the test still goes on to the comparison and
    // to the drop of the target at its end.
    EXPECT_TRUE(ran) << output.toStdString();

    auto copy = Registration(pathB);
    ASSERT_TRUE(copy->Connect());
    const QString b = ExtractWhole(*copy, dir.filePath(QStringLiteral("b.sql")));
    copy->Disconnect();
    // Compared as std::string so that gtest can print a readable difference.
    EXPECT_EQ(WithoutVolatileLines(a).toStdString(), WithoutVolatileLines(b).toStdString());
    // Dropping needs an attachment, and the one that created the database was closed before the
    // script ran.
    ASSERT_TRUE(target.attach(env.remote(pathB)));
    EXPECT_TRUE(target.drop()) << target.error().toStdString();
}

// Ordered by dependencies (the mutually recursive procedures: one is created
// with an empty body and altered later), the script recreates the same database.
TEST_F(ExtractLive, IsqlRunsTheScriptOrderedByDependencies)
{
    for (const char* sql : kFixture)
        Exec(admin, QString::fromUtf8(sql));
    auto source = Registration(path);
    ASSERT_TRUE(source->Connect());
    const QString sorted = dir.filePath(QStringLiteral("sorted.sql"));
    // Only this extraction sets WithDependencies. The reference script a and the later extraction
    // c of the copy both use the default order, so they can be compared line by line even though
    // the copy was built from the sorted script.
    const QString s = ExtractWhole(
        *source, sorted, [](TIFMetaData& extractor) { extractor.WithDependencies = true; });
    const QString a = ExtractWhole(*source, dir.filePath(QStringLiteral("a.sql")));
    source->Disconnect();
    // Each pair is a real dependency: V_PARENT selects from PARENT, TR_ALL_BI raises EX_BAD, and
    // PARENT.NAME uses the collation checked further below. In the opposite order the script would
    // fail while running.
    EXPECT_LT(s.indexOf("CREATE TABLE PARENT"), s.indexOf("CREATE VIEW V_PARENT"));
    EXPECT_LT(s.indexOf("CREATE EXCEPTION EX_BAD"), s.indexOf("CREATE TRIGGER TR_ALL_BI"));
    // The leading line feed is needed because "CREATE OR ALTER PROCEDURE P_ODD" itself contains
    // "ALTER PROCEDURE P_ODD"; without it the count would be 3, not 1. Both patterns accept either
    // name, so the test does not fix which of the two procedures is created first and altered
    // later.
    EXPECT_EQ(s.count(QRegularExpression("\nALTER PROCEDURE P_(ODD|EVEN)")), 1);
    EXPECT_EQ(s.count(QRegularExpression("CREATE OR ALTER PROCEDURE P_(ODD|EVEN)")), 2);
    EXPECT_LT(s.indexOf("CREATE COLLATION"), s.indexOf("CREATE TABLE PARENT"));

    const FbTestEnv& env = FbTestEnv::get();
    const QString pathC = env.newDatabasePath(QStringLiteral("extract_c"));
    IscTestDb target;
    ASSERT_TRUE(target.create(env.remote(pathC))) << target.error().toStdString();
    target.detach();
    QString output;
    EXPECT_TRUE(RunIsql(sorted, env.remote(pathC), &output)) << output.toStdString();
    auto copy = Registration(pathC);
    ASSERT_TRUE(copy->Connect());
    const QString c = ExtractWhole(*copy, dir.filePath(QStringLiteral("c.sql")));
    copy->Disconnect();
    // Compares the unsorted extractions of source and copy, not the sorted script, whose order is
    // meant to differ.
    EXPECT_EQ(WithoutVolatileLines(a).toStdString(), WithoutVolatileLines(c).toStdString());
    ASSERT_TRUE(target.attach(env.remote(pathC)));
    EXPECT_TRUE(target.drop()) << target.error().toStdString();
}

namespace {

// A statement parameter filled from the BLOB file.
class TQueryParam : public TIFBlobParam {
public:
    // Adapter that lets the BLOB file reader write straight into a parameter of a prepared query.
    // The reader calls the setters, and each value ends up in FVar.
    TQueryParam(TFIBXSQLVAR& var, const QString& name) : FVar(var), FName(name) {}
    QString Name() const override { return FName; }
    // The announced type is dropped, as is the number in SetNumber; the value itself arrives
    // through one of the other setters.
    void SetDataType(int32_t) override {}
    void SetAsWideString(const QString& value) override { FVar.SetAsString(value); }
    void SetAsBytes(const QByteArray& value) override { FVar.SetAsBlob(value); }
    void SetNumber(int32_t) override {}
    // Turns the flat element list into the nested lists that SetAsArray of the query parameter
    // takes. For bounds 1..2 and 1..2 with elements 1, 2, 3, 4 the result is ((1, 2), (3, 4)): the
    // last dimension runs fastest.
    void SetAsArray(const TBlobFileArray& value) override
    {
        // Shared by all levels of the recursion, so that each innermost list continues where the
        // previous one stopped.
        qsizetype next = 0;
        // A std::function, because the lambda has to call itself. It returns a QVariant and not a
        // QVariantList on purpose of nesting: appending a list to a QVariantList with << would
        // join the two, whereas a QVariant goes in as a single element.
        std::function<QVariant(size_t)> build = [&](size_t dim) -> QVariant {
            QVariantList list;
            const auto [low, high] = value.Bounds[dim];
            // Both bounds are inclusive and the lower one need not be 1: an array declared [0:2]
            // has three elements.
            for (int i = low; i <= high; ++i)
                list << (dim + 1 < value.Bounds.size() ? build(dim + 1)
                                                       : value.Elements.value(next++));
            return list;
        };
        // Without dimensions there is nothing to build, and build(0) would read past the end of
        // Bounds, so an empty QVariant is passed instead.
        FVar.SetAsArray(value.Bounds.empty() ? QVariant() : build(0));
    }

private:
    // Refers to a parameter owned by the query, so this object must not outlive the query.
    TFIBXSQLVAR& FVar;
    QString FName;
};

// Runs a data script the way the script runner does: statement by statement,
// SET BLOBFILE opening the BLOB file, references bound as parameters.
void RunScriptWithBlobFile(TIFDatabase& db, const QString& script)
{
    // Lives across statements: one SET BLOBFILE opens the file, and the INSERTs after it read from
    // it until another SET BLOBFILE replaces it.
    std::unique_ptr<TIFCompressedBlobFile> blobFile;
    // Has to match the whole statement, with no room for a closing semicolon, so it relies on the
    // splitter handing over statements without their terminator.
    static const QRegularExpression setBlobFile(QStringLiteral("^SET BLOBFILE '(.*)'$"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SplitScriptStatements(script)) {
        const QRegularExpressionMatch match = setBlobFile.match(statement);
        if (match.hasMatch()) {
            // Undoes the quoting of an SQL literal: a file named a''b in the script is opened as
            // a'b.
            blobFile = std::make_unique<TIFCompressedBlobFile>(
                match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")), 0, false, 0,
                true);
            continue;
        }
        // Can be skipped because each statement below is committed in a transaction of its own.
        if (statement.compare(QStringLiteral("COMMIT WORK"), Qt::CaseInsensitive) == 0)
            continue;
        // One transaction per statement, since a table created by one statement has to be
        // committed before an INSERT into it can be prepared.
        db.StartTransaction(false);
        try {
            TFIBQuery query;
            query.SetDatabase(db.GetFIBDatabase());
            query.SetTransaction(db.GetInternalTransaction());
            query.SetSQLText(statement);
            query.Prepare();
            // The name of a parameter is itself the reference into the BLOB file, so it serves
            // both to find the parameter and to locate its value. Statements without parameters
            // pass through the loop untouched and need no open file, which is how scripts without
            // a BLOB file run here too.
            for (const QString& name : query.ParamNames()) {
                ASSERT_TRUE(blobFile) << statement.toStdString();
                TQueryParam param(query.ParamByName(name), name);
                QString reference = name;
                ASSERT_TRUE(blobFile->ReadParamValue(&param, reference)) << name.toStdString();
            }
            query.ExecQuery();
            query.Close();
        } catch (...) {
            // Ends the transaction before the exception travels on to the test, where gtest
            // reports it as a failure.
            db.RollbackTransaction(true);
            throw;
        }
        db.CommitTransaction(true);
    }
}

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray FileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// BLOBs of 0 bytes and 1 MB and arrays travel through the compressed BLOB file:
// the copy extracts to the same script and the same BLOB file.
TEST_F(ExtractLive, BlobFileCarriesBlobsAndArrays)
{
    // The array columns differ on purpose of coverage: numbers, fixed-length and variable-length
    // text, two dimensions, and a lower bound of 0.
    Exec(admin, "create table BLOBS (ID integer not null primary key, BB blob sub_type 0, "
                "TB blob sub_type 1, ARR integer[3], ARRS char(3)[2], M integer[2,2], "
                "ARRV varchar(5)[0:2])");
    QByteArray megabyte(1 << 20, Qt::Uninitialized);
    // The fixed seed gives the same 1,048,576 bytes in every run, so a failure can be reproduced.
    QRandomGenerator random(16);
    for (char& c : megabyte)
        c = char(random.bounded(256));
    auto source = Registration(path);
    ASSERT_TRUE(source->Connect());
    {
        // The inner block ends the life of the query before the same connection is used for
        // extracting.
        source->StartTransaction(false);
        TFIBQuery insert;
        insert.SetDatabase(source->GetFIBDatabase());
        insert.SetTransaction(source->GetInternalTransaction());
        insert.SetSQLText("insert into BLOBS values (:ID, :BB, :TB, :ARR, :ARRS, :M, :ARRV)");
        insert.Prepare();
        insert.ParamByName("ID").SetAsInteger(1);
        insert.ParamByName("BB").SetAsBlob(megabyte);
        insert.ParamByName("TB").SetAsString(QString::fromUtf8("text äö 'q'"));
        insert.ParamByName("ARR").SetAsArray(QVariantList{1, -2, 3});
        insert.ParamByName("ARRS").SetAsArray(QVariantList{QStringLiteral("a'b"), QString()});
        insert.ParamByName("M").SetAsArray(QVariantList{QVariantList{1, 2}, QVariantList{3, 4}});
        insert.ParamByName("ARRV").SetAsArray(
            QVariantList{QString::fromUtf8("äö'x"), QString(), QStringLiteral("abcde")});
        insert.ExecQuery();
        // The statement stays prepared and runs a second time, so each parameter is set anew;
        // otherwise row 2 would repeat values of row 1. BB gets an empty byte array, which has to
        // arrive as a BLOB of length 0 and not as NULL.
        insert.ParamByName("ID").SetAsInteger(2);
        insert.ParamByName("BB").SetAsBlob(QByteArray());
        insert.ParamByName("TB").SetAsString(QString());
        insert.ParamByName("ARR").SetIsNull(true);
        insert.ParamByName("ARRS").SetIsNull(true);
        insert.ParamByName("M").SetIsNull(true);
        insert.ParamByName("ARRV").SetIsNull(true);
        insert.ExecQuery();
        source->CommitTransaction(true);
    }
    // Row 3 leaves every other column NULL, the counterpart to the empty BLOB in row 2.
    Exec(admin, "insert into BLOBS (ID) values (3)");

    auto configure = [&](const QString& blobFile) {
        // Captures the name by value: the returned lambda is called after configure has returned,
        // when a reference to its parameter would dangle.
        return [blobFile](TIFMetaData& extractor) {
            extractor.BlobsToFile = true;
            extractor.ArraysToFile = true;
            extractor.BlobFileCompressed = true;
            extractor.BlobFileCompressionLevel = 6;
            extractor.SetBlobFileName(blobFile);
        };
    };
    const QString blobA = dir.filePath(QStringLiteral("a.lob"));
    const QString a =
        ExtractWhole(*source, dir.filePath(QStringLiteral("a.sql")), configure(blobA));
    source->Disconnect();
    EXPECT_TRUE(a.contains("SET BLOBFILE '" + blobA + "';")) << a.toStdString();
    // The values of BB, TB and ARR in the first row must appear as references instead of literals,
    // with the prefix h for the two BLOBs and a for the array.
    EXPECT_TRUE(
        a.contains(QRegularExpression(":h00000026_[0-9A-F]{8}_0, :h[0-9A-F]{8}_[0-9A-F]{8}_1, "
                                      ":a[0-9A-F]{8}_[0-9A-F]{8}_12")))
        << a.toStdString();

    const FbTestEnv& env = FbTestEnv::get();
    const QString pathB = env.newDatabasePath(QStringLiteral("extract_blobs_b"));
    IscTestDb target;
    ASSERT_TRUE(target.create(env.remote(pathB))) << target.error().toStdString();
    target.detach();
    auto copy = Registration(pathB);
    ASSERT_TRUE(copy->Connect());
    // Replayed in-process because isql knows neither SET BLOBFILE nor named parameters.
    RunScriptWithBlobFile(*copy, a);
    const QString blobB = dir.filePath(QStringLiteral("b.lob"));
    QString b = ExtractWhole(*copy, dir.filePath(QStringLiteral("b.sql")), configure(blobB));
    copy->Disconnect();
    // The second script names its own BLOB file; with that name put back, the two texts can be
    // compared directly.
    b.replace(blobB, blobA);
    EXPECT_EQ(a.toStdString(), b.toStdString());
    // Holds only if both extractions write the values in the same order and with the same
    // compression settings, which is why both go through configure.
    EXPECT_EQ(FileBytes(blobA), FileBytes(blobB));

    ASSERT_TRUE(target.attach(env.remote(pathB)));
    QList<QStringList> rows;
    // M[2,1] is 3 while M[1,2] is 2, so swapped dimensions would be noticed. The brackets around
    // ARRV[1] make an empty string come back as "[]"; with NULL the whole expression would be
    // NULL.
    ASSERT_TRUE(
        target.query("select octet_length(BB), hash(BB), ARR[2], trim(ARRS[1]), M[2,1], ARRV[0], "
                     "'[' || ARRV[1] || ']', ARRV[2] from "
                     "BLOBS order by ID",
                     &rows))
        << target.error().toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0], QString::number(megabyte.size()));
    // Skips the first two columns: the length was checked just above, and the hash is compared
    // with the source below.
    EXPECT_EQ(rows[0].mid(2),
              QStringList({"-2", "a'b", "3", QString::fromUtf8("äö'x"), "[]", "abcde"}));
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_TRUE(rows[2][0].isNull());
    QList<QStringList> original;
    IscTestDb check;
    ASSERT_TRUE(check.attach(env.remote(path)));
    // The hash is not known in advance, so the server computes it for the source row too, and the
    // two results are compared.
    ASSERT_TRUE(check.query("select hash(BB), trim(ARRS[1]) from BLOBS where ID = 1", &original));
    EXPECT_EQ(original.value(0).value(1), "a'b");
    EXPECT_EQ(rows[0][1], original.value(0).value(0));
    // Has to be closed before TearDown drops the source database.
    check.detach();
    EXPECT_TRUE(target.drop()) << target.error().toStdString();
}

namespace {

// Executes one statement on the registration in a transaction of its own,
// its parameters set by bind.
void ExecWithParams(TIFDatabase& db, const QString& sql,
                    const std::function<void(TFIBQuery&)>& bind)
{
    db.StartTransaction(false);
    TFIBQuery query;
    query.SetDatabase(db.GetFIBDatabase());
    query.SetTransaction(db.GetInternalTransaction());
    query.SetSQLText(sql);
    // bind gets the query after Prepare and before ExecQuery, so its parameters can be looked up
    // by name and are set in time.
    query.Prepare();
    bind(query);
    query.ExecQuery();
    db.CommitTransaction(true);
}

} // namespace

// Scaled NUMERIC and DECIMAL array elements keep every digit through the BLOB
// file (a double would round the 18-digit values).
TEST_F(ExtractLive, BlobFileKeepsScaledArrayElementsExact)
{
    // Firebird stores these three types as 64-bit, 32-bit and 16-bit integers with a scale, so
    // each width passes through the BLOB file once.
    Exec(admin, "create table NUMS (ID integer not null primary key, N18 numeric(18,4)[3], "
                "N9 decimal(9,2)[2], N4 numeric(4,1)[2])");
    auto source = Registration(path);
    ASSERT_TRUE(source->Connect());
    ExecWithParams(*source, "insert into NUMS values (1, :N18, :N9, :N4)", [](TFIBQuery& q) {
        // Passed as strings so that no double comes in between. 922337203685477.5807 with scale 4
        // is the integer 9223372036854775807, the largest 64-bit value, and a double has only 53
        // bits of mantissa. -0.0001 is stored as -1 and checks the sign where the whole part is
        // zero.
        q.ParamByName("N18").SetAsArray(QVariantList{QStringLiteral("12345678901234.5678"),
                                                     QStringLiteral("-0.0001"),
                                                     QStringLiteral("922337203685477.5807")});
        q.ParamByName("N9").SetAsArray(
            QVariantList{QStringLiteral("1234567.89"), QStringLiteral("-0.01")});
        q.ParamByName("N4").SetAsArray(
            QVariantList{QStringLiteral("123.4"), QStringLiteral("-0.1")});
    });
    const QString blobA = dir.filePath(QStringLiteral("nums.lob"));
    const QString a = ExtractWhole(*source, dir.filePath(QStringLiteral("nums.sql")),
                                   [&blobA](TIFMetaData& extractor) {
                                       extractor.BlobsToFile = true;
                                       extractor.ArraysToFile = true;
                                       extractor.BlobFileCompressed = true;
                                       extractor.SetBlobFileName(blobA);
                                   });
    source->Disconnect();

    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb target;
    const QString pathB = env.newDatabasePath(QStringLiteral("extract_nums_b"));
    ASSERT_TRUE(target.create(env.remote(pathB))) << target.error().toStdString();
    target.detach();
    auto copy = Registration(pathB);
    ASSERT_TRUE(copy->Connect());
    RunScriptWithBlobFile(*copy, a);
    copy->Disconnect();

    ASSERT_TRUE(target.attach(env.remote(pathB)));
    QList<QStringList> rows;
    // The server turns the elements into text itself, so the comparison covers every digit and no
    // conversion on the client can round them.
    ASSERT_TRUE(target.query("select cast(N18[1] as varchar(30)), cast(N18[2] as varchar(30)), "
                             "cast(N18[3] as varchar(30)), cast(N9[1] as varchar(30)), "
                             "cast(N9[2] as varchar(30)), cast(N4[1] as varchar(30)), "
                             "cast(N4[2] as varchar(30)) from NUMS",
                             &rows))
        << target.error().toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringList({"12345678901234.5678", "-0.0001", "922337203685477.5807",
                                    "1234567.89", "-0.01", "123.4", "-0.1"}));
    EXPECT_TRUE(target.drop()) << target.error().toStdString();
}

// A negative zero keeps its sign through the data script: the server reads a
// plain "-0.0" as an exact zero.
TEST_F(ExtractLive, NegativeZeroKeepsItsSign)
{
    Exec(admin, "create table ZEROS (ID integer, F float, DP double precision)");
    // The exponent makes the literal a double, which can carry the sign of a zero. Row 2 is the
    // positive counterpart, and row 3 adds ordinary negative numbers, one of them far below the
    // range of a float.
    Exec(admin, "insert into ZEROS values (1, -0e0, -0e0)");
    Exec(admin, "insert into ZEROS values (2, 0e0, 0e0)");
    Exec(admin, "insert into ZEROS values (3, -1.5e0, -2.5e-300)");
    auto source = Registration(path);
    ASSERT_TRUE(source->Connect());
    const QString a = ExtractWhole(*source, dir.filePath(QStringLiteral("zeros.sql")));
    source->Disconnect();

    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb target;
    const QString pathB = env.newDatabasePath(QStringLiteral("extract_zeros_b"));
    ASSERT_TRUE(target.create(env.remote(pathB))) << target.error().toStdString();
    target.detach();
    auto copy = Registration(pathB);
    ASSERT_TRUE(copy->Connect());
    RunScriptWithBlobFile(*copy, a);
    copy->Disconnect();

    ASSERT_TRUE(target.attach(env.remote(pathB)));
    QList<QStringList> rows;
    // ATAN2 tells the sign of a zero: -pi for -0, pi for +0.
    ASSERT_TRUE(target.query("select ID, sign(atan2(F, -1)), sign(atan2(DP, -1)), "
                             "iif(DP < -1e-300, 1, 0) from ZEROS order by ID",
                             &rows))
        << target.error().toStdString();
    // The last column is 1 only for row 3, where -2.5e-300 is less than -1e-300. It shows that the
    // tiny value did not shrink to a negative zero on the way, which the sign of ATAN2 alone could
    // not tell apart.
    const QList<QStringList> expected = {
        {"1", "-1", "-1", "0"}, {"2", "1", "1", "0"}, {"3", "-1", "-1", "1"}};
    EXPECT_EQ(rows, expected) << a.toStdString();
    EXPECT_TRUE(target.drop()) << target.error().toStdString();
}
