// The client library reaches the test server and the embedded engine.
#include "tests/support/FbTestEnv.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>
#include <ibase.h>

namespace {

using harlock::test::FbTestEnv;

// fb_interpret writes one message per call and moves the pointer on to the next, answering 0 at
// the end, so the loop joins the whole vector into lines. It works on a copy of the pointer.
QByteArray statusText(const ISC_STATUS* status)
{
    QByteArray text;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!text.isEmpty())
            text += '\n';
        text += buffer;
    }
    return text;
}

// Creates the database with CREATE DATABASE, reads the engine version back and drops it.
void createQueryDrop(const QString& connection, bool withLogin)
{
    const FbTestEnv& env = FbTestEnv::get();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    QByteArray sql = "CREATE DATABASE '" + connection.toUtf8() + "'";
    if (withLogin)
        sql += " USER '" + env.user.toUtf8() + "' PASSWORD '" + env.password.toUtf8() + "'";
    sql += " DEFAULT CHARACTER SET UTF8";
    // Both handles start at zero: CREATE DATABASE needs no transaction and leaves the new
    // attachment in db. The 3 is the SQL dialect.
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
    // An error is a leading 1 followed by a nonzero code; the leading 1 alone is there on success
    // as well.
    ASSERT_FALSE(status[0] == 1 && status[1]) << statusText(status).constData();
    ASSERT_NE(db, 0u);

    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    ASSERT_FALSE(status[0] == 1 && status[1]) << statusText(status).constData();
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &db, &stmt);
    // Room for the single column the query returns; prepare describes it, and the buffers are set
    // by hand afterwards.
    XSQLDA* out = static_cast<XSQLDA*>(malloc(XSQLDA_LENGTH(1)));
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    const char* query = "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE";
    isc_dsql_prepare(status, &tr, &stmt, 0, query, 3, out);
    ASSERT_FALSE(status[0] == 1 && status[1]) << statusText(status).constData();
    char value[300] = {};
    short nullInd = 0;
    out->sqlvar[0].sqldata = value;
    out->sqlvar[0].sqlind = &nullInd;
    isc_dsql_execute(status, &tr, &stmt, 3, nullptr);
    ASSERT_EQ(isc_dsql_fetch(status, &stmt, 3, out), 0) << statusText(status).constData();
    // The value arrives as VARCHAR: a two-byte length, then the text without a closing zero. For
    // 3.0.7 the length is 5 and the text begins at value + 2.
    const auto length = *reinterpret_cast<short*>(value);
    EXPECT_EQ(QByteArray(value + 2, length).left(2), QByteArray("3."));
    // Taken apart in the reverse order of building: statement, transaction, then the database
    // itself.
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    free(out);
    isc_commit_transaction(status, &tr);
    ASSERT_FALSE(status[0] == 1 && status[1]) << statusText(status).constData();

    isc_drop_database(status, &db);
    ASSERT_FALSE(status[0] == 1 && status[1]) << statusText(status).constData();
}

TEST(FirebirdSmoke, ServerCreatesAndDropsDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("smoke_remote"));
    // The remote form of the path goes through the server and therefore carries the login.
    createQueryDrop(env.remote(path), true);
    // An assertion that fails inside createQueryDrop leaves just that function, so this check
    // still runs.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FirebirdSmoke, EmbeddedEngineCreatesAndDropsDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const QString path = FbTestEnv::get().newDatabasePath(QStringLiteral("smoke_embedded"));
    // A bare path without host or login makes the client library open the file with the embedded
    // engine in this process.
    createQueryDrop(path, false);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

#include "tests/support/IscTestDb.h"

namespace {

TEST(FirebirdSmoke, TestDatabaseRunsStatementsQueriesAndPlans)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const auto& env = harlock::test::FbTestEnv::get();
    harlock::test::IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(env.newDatabasePath(QStringLiteral("iscdb"))))) << db.error().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(18,4), S VARCHAR(10), TS TIMESTAMP)")))
        << db.error().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO T VALUES (1, -12.5, 'ä', TIMESTAMP '2024-01-02 03:04:05.1234')")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO T (ID) VALUES (2)")));
    QList<QStringList> rows;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT ID, N, S, TS FROM T ORDER BY ID"), &rows)) << db.error().toStdString();
    ASSERT_EQ(rows.size(), 2);
    // Values come back as text at full scale: -12.5 in a NUMERIC(18,4) gives -12.5000, and the
    // timestamp keeps its four decimals.
    EXPECT_EQ(rows[0], (QStringList{"1", "-12.5000", QString::fromUtf8("ä"), "2024-01-02 03:04:05.1234"}));
    // SQL NULL is a null string, which differs from an empty one.
    EXPECT_TRUE(rows[1][1].isNull());
    QString plan;
    // The lookup by primary key can use the index the key brought with it, so the plan names one.
    ASSERT_TRUE(db.plan(QStringLiteral("SELECT * FROM T WHERE ID = 1"), &plan));
    EXPECT_TRUE(plan.contains(QStringLiteral("INDEX"))) << plan.toStdString();
    EXPECT_FALSE(db.exec(QStringLiteral("SELECT FROM")));
    EXPECT_TRUE(db.error().contains(QStringLiteral("Token unknown"))) << db.error().toStdString();
    EXPECT_TRUE(db.drop()) << db.error().toStdString();
}

} // namespace
