/*
 * Runs TIFMetaData against a live Firebird database and checks how its options shape the script it
 * writes. The fixture builds a fresh database for each test through one connection, admin, and
 * reads it through a second one, db, which the extractors use. A test sets options on an
 * extractor, passes it to Run to get the script as text, and compares the positions of statements
 * in it, because their order decides whether the script can be run. The source factory outlives a
 * test, so TearDown clears it.
 */
#include "ddl/IBExtractMetadata.h"

#include "ddl/IBExtractSources.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibErrors.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The statements run one by one in this order, so each object must come after what it names:
// MASTER before the DETAIL that references it, R_ONE before the grant. DETAIL has a computed
// column, a check and a foreign key, which the extractor writes apart from CREATE TABLE. Nothing
// refers to LONELY or G_ONE, so the selection tests can check that they stay out.
const char* const kSmallFixture[] = {
    "create generator G_ONE",
    "create collation UNICODE_CI_Y for UTF8 from UNICODE case insensitive",
    "create role R_ONE",
    "create table MASTER (ID integer not null primary key)",
    "create table DETAIL (ID integer not null primary key, M integer references MASTER (ID), "
    "C computed by (ID * 2), X varchar(5), constraint CK_X check (X <> 'bad'))",
    "create table LONELY (ID integer)",
    "grant select on DETAIL to R_ONE",
    "insert into MASTER values (1)",
    "insert into DETAIL (ID, M, X) values (1, 1, 'x')",
};

// gtest makes a new fixture object for each test, so what a test adds through admin is gone before
// the next one starts.
struct ExtractOptions : ::testing::Test {
    QString path;
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> db;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("extract_opts"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : kSmallFixture)
            ASSERT_TRUE(admin.exec(QString::fromUtf8(sql))) << admin.error().toStdString();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Options");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
    }
    void TearDown() override
    {
        // The factory is shared by all extractors. A replacement left in place by one test would
        // also feed the extractors of the tests after it.
        ExtractSourceFactory() = nullptr;
        // gtest calls TearDown even when an assertion ended SetUp early, so db may still be null
        // here and admin may have no database.
        if (db && db->GetConnected())
            db->Disconnect();
        // The second connection goes before the drop, because Firebird does not drop a database
        // that others still use.
        db.reset();
        if (admin.handle())
            admin.drop();
    }
    // Extracts into memory and returns the script. The bytes are written as UTF-8 to match the
    // decoding at the end. An exception from the extraction passes through to the caller, which
    // the tests for stops and errors rely on.
    QString Run(TIFMetaData& extractor)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        extractor.Charset = ctUtf8;
        extractor.WriteByteOrderMark = false;
        extractor.ExtractMetadata(&buffer);
        return QString::fromUtf8(bytes);
    }
    // Sets up an extraction of the whole database. Tests of a selection leave this out and fill
    // Tables or DataTables themselves.
    void Prepare(TIFMetaData& extractor)
    {
        extractor.SetDatabase(db.get());
        extractor.ExtractAll = true;
        extractor.SelectAllObjects(true);
    }
};

// Position of the first occurrence. A missing text gives -1, and -1 on the left of EXPECT_LT would
// pass as "comes first"; the check in here is what makes the test fail in that case.
qsizetype At(const QString& text, const char* what)
{
    const qsizetype at = text.indexOf(QString::fromUtf8(what));
    EXPECT_GE(at, 0) << what << "\n" << text.toStdString();
    return at;
}

} // namespace

// Drops in reverse kind order before the definitions; SET AUTODDL OFF with its
// commits after the definitions and after the privileges.
TEST_F(ExtractOptions, DropsAndAutoDDL)
{
    TIFMetaData extractor;
    Prepare(extractor);
    extractor.UseDropObjects = true;
    extractor.AddSetAutoDDL = true;
    extractor.IncludePrivileges = true;
    const QString text = Run(extractor);
    EXPECT_TRUE(text.startsWith("SET AUTODDL OFF;\r\n\r\n")) << text.toStdString();
    // The four comparisons form a chain: role, table, generator, collation, and then the first
    // definition. A new kind of drop belongs at its place in this chain.
    EXPECT_LT(At(text, "DROP ROLE R_ONE;"), At(text, "DROP TABLE DETAIL;"));
    EXPECT_LT(At(text, "DROP TABLE DETAIL;"), At(text, "DROP GENERATOR G_ONE;"));
    EXPECT_LT(At(text, "DROP GENERATOR G_ONE;"), At(text, "DROP COLLATION UNICODE_CI_Y;"));
    EXPECT_LT(At(text, "DROP COLLATION UNICODE_CI_Y;"), At(text, "CREATE COLLATION UNICODE_CI_Y"));
    // Computed column and check after their table, the foreign key after the data.
    EXPECT_LT(At(text, "CREATE TABLE DETAIL"), At(text, "ALTER TABLE DETAIL ADD C BIGINT COMPUTED BY"));
    EXPECT_LT(At(text, "INSERT INTO DETAIL"), At(text, "ADD CONSTRAINT CK_X"));
    EXPECT_LT(At(text, "ADD CONSTRAINT CK_X"), At(text, "REFERENCES MASTER"));
    // The foreign key is written once, as a later ALTER TABLE, and not a second time inside CREATE
    // TABLE.
    EXPECT_EQ(text.count("REFERENCES MASTER"), 1);
    EXPECT_EQ(text.count("COMMIT WORK;\r\n\r\nINSERT"), 0);
    const qsizetype grants = At(text, "GRANT SELECT ON DETAIL TO R_ONE;");
    // The search starts at the grant, so the commits after the definitions cannot satisfy it.
    EXPECT_GE(text.indexOf("COMMIT WORK;", grants), 0);
    // DETAIL is declared as ID, M, C, X. C is added after CREATE TABLE and would end up fourth,
    // behind X, so the script has to move it back to position 3 before any rows are written.
    EXPECT_LT(At(text, "ALTER COLUMN C\r\nPOSITION 3;"), At(text, "INSERT INTO"));

    // The statements are in the compile sequence with their kinds.
    bool table = false, insert = false;
    // The flags collect over the whole sequence, but kind and text must match on the same
    // statement to set one of them.
    for (int64_t i = 0; i < extractor.CompileSequence->Count(); ++i) {
        TIFCompileStatement* statement = extractor.CompileSequence->GetStatement(i);
        table |= statement->Kind == 23 && statement->GetSQLText().startsWith("CREATE TABLE MASTER");
        insert |= statement->Kind == 177 && statement->GetArgumentText() == "MASTER";
    }
    EXPECT_TRUE(table);
    EXPECT_TRUE(insert);
}

// One table with its dependencies: what it references is defined first, the
// unrelated objects stay out.
TEST_F(ExtractOptions, SelectionPullsInDependencies)
{
    TIFMetaData extractor;
    extractor.SetDatabase(db.get());
    extractor.WithDependencies = true;
    extractor.AddSortedTablesToData = true;
    extractor.Tables = QStringList({"DETAIL"});
    // Only DETAIL is listed for data. The rows of MASTER expected below have to come in through
    // the dependency, and before those of DETAIL, whose row (1, 1, 'x') refers to MASTER's row 1.
    extractor.DataTables.Add()->TableName = "DETAIL";
    const QString text = Run(extractor);
    EXPECT_LT(At(text, "CREATE TABLE MASTER"), At(text, "CREATE TABLE DETAIL"));
    EXPECT_LT(At(text, "INSERT INTO MASTER"), At(text, "INSERT INTO DETAIL"));
    EXPECT_FALSE(text.contains("LONELY")) << text.toStdString();
    EXPECT_FALSE(text.contains("G_ONE"));
    EXPECT_EQ(text.count("CREATE TABLE DETAIL"), 1);
    EXPECT_LT(At(text, "CREATE TABLE DETAIL"), At(text, "ALTER TABLE DETAIL ADD C BIGINT COMPUTED BY"));
}

// No password unless asked; when asked, the script says so at its top.
// The privileges of a selection go to the modules and views the script defines, and to
// users and roles; a grant to a module left out would fail.
TEST_F(ExtractOptions, SelectionGrantsOnlyToWhatItDefines)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("create procedure P_READS as begin end")));
    ASSERT_TRUE(admin.exec(QStringLiteral("create view V_MASTER as select ID from MASTER")));
    ASSERT_TRUE(admin.exec(QStringLiteral("grant select on MASTER to procedure P_READS")));
    ASSERT_TRUE(admin.exec(QStringLiteral("grant select on MASTER to view V_MASTER")));
    ASSERT_TRUE(admin.exec(QStringLiteral("grant select on MASTER to R_ONE")));
    // db was connected in SetUp, before these objects existed. Connecting again lets the
    // extraction start from a connection that is younger than they are.
    db->Disconnect();
    ASSERT_TRUE(db->Connect());
    // Selection holds a table, then optionally a procedure and a view, in that order. The loop
    // reads entries 1 and 2 as soon as there is more than one, so a case needs exactly one or
    // three.
    const struct {
        const char* Name;
        QStringList Selection;
        std::vector<const char*> Written, LeftOut;
    } cases[] = {
        {"TableAlone",
         {"MASTER"},
         {"GRANT SELECT ON MASTER TO R_ONE;"},
         {"TO PROCEDURE P_READS", "TO VIEW V_MASTER"}},
        {"WithTheGrantees",
         {"MASTER", "P_READS", "V_MASTER"},
         {"GRANT SELECT ON MASTER TO R_ONE;", "GRANT SELECT ON MASTER TO PROCEDURE P_READS;",
          "GRANT SELECT ON MASTER TO VIEW V_MASTER;"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIFMetaData extractor;
        extractor.SetDatabase(db.get());
        extractor.IncludePrivileges = true;
        extractor.Tables = QStringList({c.Selection[0]});
        if (c.Selection.size() > 1) {
            *extractor.CreateList(ifobProcedure) = QStringList({c.Selection[1]});
            *extractor.CreateList(ifobView) = QStringList({c.Selection[2]});
        }
        const QString text = Run(extractor);
        for (const char* part : c.Written)
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n"
                                                                << text.toStdString();
        for (const char* part : c.LeftOut)
            EXPECT_FALSE(text.contains(QString::fromUtf8(part))) << part << "\n"
                                                                 << text.toStdString();
    }
}

// Comparing contains() with include checks both directions in one line: the password must be there
// when asked for and must be absent otherwise.
TEST_F(ExtractOptions, PasswordOnlyWhenAsked)
{
    const QString password = FbTestEnv::get().password;
    for (bool include : {false, true}) {
        TIFMetaData extractor;
        extractor.SetDatabase(db.get());
        extractor.AddConnect = true;
        extractor.IncludePassword = include;
        const QString text = Run(extractor);
        EXPECT_TRUE(text.contains("CONNECT '")) << text.toStdString();
        EXPECT_EQ(text.contains("PASSWORD '" + password + "'"), include);
        EXPECT_EQ(text.startsWith("/* The database statements of this script hold the password"),
                  include)
            << text.toStdString();
        EXPECT_FALSE(text.contains(";;"));
    }
}

// A stop from OnBeforeObject and a server error both end the extraction with
// an exception; the database's definition options are restored either way.
TEST_F(ExtractOptions, AbortAndErrorsStopTheExtraction)
{
    const TObjectDefinitionOptions before = db->DefinitionOptions();
    {
        TIFMetaData extractor;
        Prepare(extractor);
        int objects = 0;
        // The counter gives 1, 2, 3 and the third call asks for the stop. That it is still 3
        // afterwards shows that no further object was begun.
        extractor.OnBeforeObject = [&](TMetaData*, const QString&, QObject*, bool& abort) {
            abort = ++objects == 3;
        };
        EXPECT_THROW(Run(extractor), EExtractionAbort);
        EXPECT_EQ(objects, 3);
        // The extractor is still alive here, so the options were restored by the extraction itself
        // and not by the extractor's destructor.
        EXPECT_EQ(db->DefinitionOptions(), before);
    }
    {
        // A kind whose reading fails on the server.
        ExtractSourceFactory() = [](TIFMetaData& extractor,
                                    TIFDBObject kind) -> std::unique_ptr<TIFExtractKindSource> {
            // The other kinds keep their default source, so the extraction works on real objects
            // around the one kind that fails.
            if (kind != ifobGenerator)
                return CreateDefaultExtractSource(extractor, kind);
            // Listing the names succeeds and reading the object throws, so the error arrives in
            // the middle of the work.
            struct TFailing : TIFExtractKindSource {
                TIFDBObject Kind() const override { return ifobGenerator; }
                QStringList ObjectNames() override { return {"G_ONE"}; }
                bool GetObject(const QString&, TIFExtractedObject&) override
                {
                    throw EFIBError("lock conflict on no wait transaction", -913, 335544345);
                }
            };
            return std::make_unique<TFailing>();
        };
        TIFMetaData extractor;
        Prepare(extractor);
        // A try block instead of EXPECT_THROW, because the error code must be compared too: the
        // server's error has to arrive unchanged, not wrapped in another one.
        try {
            Run(extractor);
            ADD_FAILURE() << "no error";
        } catch (const EFIBError& error) {
            EXPECT_EQ(error.IBErrorCode(), 335544345);
        }
        EXPECT_EQ(db->DefinitionOptions(), before);
    }
}

// Data options: a row filter, a target name, DELETE before the rows, the row
// count, and a stop between rows that leaves out the checks and foreign keys.
TEST_F(ExtractOptions, DataTablesWithFiltersTargetsAndStops)
{
    ASSERT_TRUE(admin.exec("insert into DETAIL (ID, M, X) values (2, 1, 'y')"));
    TIFMetaData extractor;
    extractor.SetDatabase(db.get());
    extractor.DataTables.Add()->TableName = "DETAIL";
    // Entries have the form table=value and split at the first equals sign here. Of the rows with
    // ID 1 and 2, the filter ID > 1 leaves one, which is the count expected below.
    extractor.WhereClauses = QStringList({"DETAIL=ID > 1"});
    extractor.TargetTableNames = QStringList({"DETAIL=DETAIL_COPY"});
    extractor.DeleteBeforeInsert = true;
    // No count of rows is negative, so this start value shows up if the callback is never called.
    int64_t counted = -2;
    extractor.OnRecordCount = [&](TAbstractMetaData*, const QString&, int64_t count) {
        counted = count;
    };
    const QString text = Run(extractor);
    EXPECT_EQ(counted, 1);
    EXPECT_TRUE(text.contains("-- Delete all records from DETAIL\r\nDELETE FROM DETAIL;"))
        << text.toStdString();
    // C is missing from the column list because a computed column takes no value in an INSERT.
    EXPECT_TRUE(text.contains("INSERT INTO DETAIL_COPY (ID, M, X)\r\nVALUES (2, 1, 'y');"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("VALUES (1,"));

    TIFMetaData stopped;
    Prepare(stopped);
    stopped.OnRecord = [](TAbstractMetaData*, const QString& table, int64_t, bool& abort) {
        // The stop is asked for at the first row of DETAIL, and that row itself is no longer
        // written.
        abort = table == "DETAIL";
    };
    // Unlike a stop from OnBeforeObject, this one does not throw: Run returns the part written so
    // far and Aborted tells that it is incomplete.
    const QString partial = Run(stopped);
    EXPECT_TRUE(stopped.Aborted);
    EXPECT_FALSE(partial.contains("INSERT INTO DETAIL"));
    EXPECT_FALSE(partial.contains("REFERENCES MASTER")) << partial.toStdString();
}

// A selection with drops: what depends on the table is dropped before it and
// defined again after it; a table pulled in as a dependency is dropped and
// defined again with all that depends on it.
TEST_F(ExtractOptions, DropsOfASelectionTakeItsDependents)
{
    ASSERT_TRUE(admin.exec("create view V_DETAIL as select ID, X from DETAIL"));
    TIFMetaData extractor;
    extractor.SetDatabase(db.get());
    extractor.WithDependencies = true;
    extractor.UseDropObjects = true;
    extractor.Tables = QStringList({"DETAIL"});
    const QString text = Run(extractor);
    // The view is not in the selection and comes in only because it reads DETAIL. The drops go
    // view, DETAIL, MASTER and the definitions the other way round; MASTER cannot be dropped while
    // DETAIL's foreign key refers to it.
    EXPECT_LT(At(text, "DROP VIEW V_DETAIL;"), At(text, "DROP TABLE DETAIL;"));
    EXPECT_LT(At(text, "DROP TABLE DETAIL;"), At(text, "CREATE TABLE DETAIL"));
    EXPECT_LT(At(text, "CREATE TABLE DETAIL"), At(text, "CREATE VIEW V_DETAIL"));
    EXPECT_LT(At(text, "DROP TABLE DETAIL;"), At(text, "DROP TABLE MASTER;"));
    EXPECT_LT(At(text, "CREATE TABLE MASTER"), At(text, "CREATE TABLE DETAIL"));
    EXPECT_EQ(text.count("CREATE TABLE DETAIL"), 1);
    EXPECT_FALSE(text.contains("LONELY"));
}

// A database that cannot be reached fails the extraction instead of writing an
// empty script.
TEST_F(ExtractOptions, UnreachableDatabaseFails)
{
    const FbTestEnv& env = FbTestEnv::get();
    std::unique_ptr<TIFDatabase> missing(CreateMetaObject<TIFDatabase>(nullptr));
    missing->SetAlias("Missing");
    missing->SetHost(env.host.toUtf8());
    // Host, user and password are those of the working tests, so only the path is wrong.
    missing->SetName((env.scratchDir + "/no_such_database.fdb").toUtf8());
    missing->SetLogin(env.user.toUtf8());
    missing->SetPassword(env.password.toUtf8());
    missing->ClearModifications(false);
    TIFMetaData extractor;
    extractor.SetDatabase(missing.get());
    extractor.ExtractAll = true;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    // The error may come from selecting the objects or from the extraction, so both calls are
    // inside. Prepare would select outside the check and use the fixture's db.
    EXPECT_ANY_THROW({
        extractor.SelectAllObjects(true);
        extractor.ExtractMetadata(&buffer);
    });
}
