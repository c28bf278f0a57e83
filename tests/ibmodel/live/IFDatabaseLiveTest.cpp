/*
 * Drives a TIFDatabase against a running Firebird server, from connecting and failing to connect
 * through to events, restored attachments and reassigned settings. Tests on the fixture get a
 * fresh database created by a second, independent attachment called admin, which also acts as the
 * outside party that kills attachments or posts events. The plain tests let the TIFDatabase create
 * its own file and drop it through its own attachment at the end. Hooks and callbacks are global,
 * so the fixture clears the model hooks and the login callback after each test. Waits for
 * asynchronous results pump Qt events themselves under a time limit.
 */
#include "ibmodel/IBDataSets.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibEventAlerter.h"
#include "platform/fib/FibQuery.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;

namespace {
// A registered database made in both creation steps.
std::unique_ptr<harlock::TIFDatabase> NewDatabase()
{
    return std::unique_ptr<harlock::TIFDatabase>(
        harlock::CreateMetaObject<harlock::TIFDatabase>(nullptr));
}
} // namespace
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Members are built in declaration order, so dbPtr has to stand before db, which binds to the
// object it owns.
struct LiveDatabase : ::testing::Test {
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        // The admin attachment creates the file first; db then only receives its settings, and
        // each test decides when to connect.
        path = env.newDatabasePath(QStringLiteral("ifdb"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        db.SetAlias(QString("Test").toUtf8());
        db.SetHost(QString(env.host).toUtf8());
        db.SetName(QString(path).toUtf8());
        db.SetLogin(QString(env.user).toUtf8());
        db.SetPassword(QString(env.password).toUtf8());
        db.SetCharSet(QString("UTF8").toUtf8());
    }
    void TearDown() override
    {
        // Tests install lambdas that capture their locals by reference. Those locals are gone by
        // now, so the global hooks are emptied before db is touched.
        IFModelHooks() = TIFModelHooks();
        SetDatabaseLoginCallback(nullptr);
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, hence the
        // checks. db leaves first because Firebird refuses to drop a database that another
        // attachment still uses.
        if (db.GetConnected())
            db.Disconnect();
        if (admin.handle())
            admin.drop();
    }
};

} // namespace

TEST_F(LiveDatabase, ConnectReadsServerAndDatabase)
{
    // The line break and the double quotes have to come back unchanged in GetCommentText below.
    ASSERT_TRUE(admin.exec("comment on database is 'first\r\nsecond \"q\"'"));
    ASSERT_TRUE(db.Connect());
    EXPECT_TRUE(db.GetConnected());
    EXPECT_EQ(db.GetServerKind(), int(skFirebird));
    // Together with the next check this binds the test to a 3.x server.
    EXPECT_GE(db.GetServerVersion(), 3.0);
    EXPECT_LT(db.GetServerVersion(), 4.0);
    EXPECT_EQ(db.GetSQLDialect(), 3);
    EXPECT_TRUE(db.IsFirebird3Capable());
    EXPECT_TRUE(db.IsFirebird25Capable());
    EXPECT_TRUE(db.IsFirebird21Capable());
    EXPECT_TRUE(db.HasRelationTypes());
    EXPECT_TRUE(db.IsDialect3());
    EXPECT_TRUE(db.GetIsParamDefaultSupported());
    EXPECT_FALSE(db.IsInterBase7OrLater());
    EXPECT_FALSE(db.SupportsEUA());
    EXPECT_TRUE(db.GetServerVersionString().contains("3."));
    EXPECT_NE(db.GetServerPlatform(), spUnknown);
    EXPECT_TRUE(db.Charsets().contains("UTF8"));
    EXPECT_TRUE(db.Charsets().contains("WIN1252"));
    EXPECT_EQ(db.DefaultCharset(), QString("UTF8"));
    // The fixture creates no tables, so the count is made up of system relations.
    EXPECT_GT(db.RelationCount(), 30);
    EXPECT_EQ(db.Linger(), 0);
    EXPECT_TRUE(db.DatabaseFiles().isEmpty());
    EXPECT_EQ(db.GetCommentText(), QString("first\r\nsecond \"q\""));
    // Storage sizes in bytes: a timestamp is a date and a time together, 4 + 4 = 8.
    EXPECT_EQ(db.GetFieldTypeSize(ibftTime), 4);
    EXPECT_EQ(db.GetFieldTypeSize(ibftTimeStamp), 8);
    EXPECT_EQ(db.GetFieldTypeSize(ibftDate), 4);
    EXPECT_EQ(db.GetFieldTypeSize(ibftInt64), 8);
    EXPECT_EQ(db.GetFieldTypeSize(ibftSmallint), 2);
    EXPECT_FALSE(db.HasConnectionError());
    EXPECT_TRUE(db.Disconnect());
    EXPECT_FALSE(db.GetConnected());
    // Lists read from the server do not outlive the connection.
    EXPECT_TRUE(db.Charsets().isEmpty());
}

TEST_F(LiveDatabase, BracketsShareOneAttachment)
{
    // Acquire and release nest: the depth goes 1, 2, 1, so the database is still connected after
    // one release, and the last release brings it to 0 and disconnects. Transactions below follow
    // the same pattern, and only the second commit ends the transaction.
    db.AcquireConnection();
    db.AcquireConnection();
    db.ReleaseConnection();
    EXPECT_TRUE(db.GetConnected());
    db.StartTransaction();
    db.StartTransaction();
    db.CommitTransaction();
    EXPECT_TRUE(db.Controller()->InTransaction());
    // Leaves out system attachments and the asking one. A second attachment opened by the nested
    // acquire would make the result 2 instead of 1.
    db.OpenQuery("select count(*) from mon$attachments where mon$system_flag = 0 and "
                 "mon$attachment_id <> current_connection");
    EXPECT_EQ(db.Query()->Fields(0).AsInteger(), 1); // the admin attachment
    db.Query()->Close();
    db.CommitTransaction();
    EXPECT_FALSE(db.Controller()->InTransaction());
    db.ReleaseConnection();
    EXPECT_FALSE(db.GetConnected());
}

TEST_F(LiveDatabase, FailedStatementGoesToErrorHandlerFirst)
{
    db.AcquireConnection();
    EXPECT_THROW(db.ExecuteSQL("select * from no_such_table"), EFIBError);
    QString seen;
    // With a handler set, the failing statement is handed to it and ExecuteSQL returns normally;
    // without one the same statement threw just above.
    db.Controller()->SetErrorHandler([&](const QString& sql, const QString&) { seen = sql; });
    EXPECT_NO_THROW(db.ExecuteSQL("select * from no_such_table"));
    EXPECT_EQ(seen, QString("select * from no_such_table"));
    EXPECT_NO_THROW(db.ExecuteSQL(QString()));
    db.ReleaseConnection();
}

TEST_F(LiveDatabase, WrongPasswordFillsErrorRecord)
{
    db.SetPassword(QByteArray("definitely-wrong"));
    QString shown;
    bool notLost = false;
    // With this hook installed a failed Connect returns false and reports through the hook; the
    // second half of the test removes it and gets an exception instead.
    IFModelHooks().ConnectError = [&](QObject* o, bool nl, QString& text) {
        EXPECT_EQ(o, &db);
        notLost = nl;
        shown = text;
    };
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.GetConnected());
    // The record keeps the native code, the SQL code and the text apart, and the hook was shown
    // the same text.
    EXPECT_EQ(db.ConnectionError().ErrorCode, 335544472);
    EXPECT_EQ(db.ConnectionError().SQLCode, -902);
    EXPECT_FALSE(db.ConnectionError().Message.isEmpty());
    EXPECT_EQ(shown, db.ConnectionError().Message);
    EXPECT_TRUE(notLost);
    EXPECT_TRUE(db.HasConnectionError());
    // A refused login does not wipe the stored password.
    EXPECT_EQ(db.GetPassword(), QByteArray("definitely-wrong"));

    IFModelHooks().ConnectError = nullptr;
    try {
        db.Connect();
        FAIL() << "no exception";
    } catch (const EFIBError&) {
        FAIL() << "the server error is raised as a plain exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("IB Error Number: 335544472"));
    }
}

TEST_F(LiveDatabase, CancelledLoginLeavesDatabaseOffline)
{
    db.SetLoginPrompt(true);
    int asked = 0;
    SetDatabaseLoginCallback([&](TMetaDatabase* d) {
        EXPECT_EQ(d, &db);
        ++asked;
        // Returning false cancels the login: Connect fails without an exception and sets
        // LoginCancelled, but leaves the connection error record empty.
        return false;
    });
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(db.LoginCancelled());
    EXPECT_FALSE(db.GetConnected());
    EXPECT_FALSE(db.HasConnectionError());
    // Returning true without changing anything lets the connect go on with the stored login and
    // password.
    SetDatabaseLoginCallback([&](TMetaDatabase*) { return true; });
    EXPECT_TRUE(db.Connect());
    SetDatabaseLoginCallback(nullptr);
}

TEST_F(LiveDatabase, KilledAttachmentIsRestored)
{
    ASSERT_TRUE(db.Connect());
    db.GetFIBDatabase()->SetWaitForRestoreConnect(200);
    db.OpenQuery("select current_connection from rdb$database");
    const QString id = db.Query()->Fields(0).AsString();
    db.Query()->Close();
    // Deleting its row in mon$attachments makes Firebird end that attachment, so the connection
    // breaks from the server side while db still believes it is connected.
    ASSERT_TRUE(admin.exec("delete from mon$attachments where mon$attachment_id = " + id));
    // The loss shows up at the next call to the server. Whether this call throws is left open;
    // what counts is that the connection is marked as lost afterwards.
    try {
        db.OpenQuery("select count(*) from rdb$relations");
    } catch (const Exception&) {
    }
    EXPECT_TRUE(db.IsConnectionLost());
    QElapsedTimer t;
    t.start();
    // No event loop runs inside a test body, so timers and queued calls are delivered only by
    // processEvents. The limit of 15 seconds ends the wait if the restore never comes.
    while (db.IsConnectionLost() && t.elapsed() < 15000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_FALSE(db.IsConnectionLost());
    db.OpenQuery("select count(*) from rdb$relations");
    EXPECT_GT(db.Query()->Fields(0).AsInteger(), 0);
    db.Query()->Close();
}

TEST(LiveDatabaseFile, CreateThroughClientLibraryAndConnect)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    db.SetHost(QString(env.host).toUtf8());
    db.SetName(QString(env.newDatabasePath("created")).toUtf8());
    db.SetLogin(QString(env.user).toUtf8());
    db.SetPassword(QString(env.password).toUtf8());
    // The list holds the clauses for the new database and the last argument its dialect. WIN1252
    // and 3 are read back after connecting, which shows that both reached the server.
    db.CreateDatabaseFile({"USER '" + env.user + "' PASSWORD '" + env.password + "'",
                           "PAGE_SIZE 8192", "DEFAULT CHARACTER SET WIN1252"},
                          3);
    // Creating the file leaves the object offline, so Connect is a separate step.
    EXPECT_FALSE(db.GetConnected());
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.DefaultCharset(), QString("WIN1252"));
    EXPECT_EQ(db.GetSQLDialect(), 3);
    // There is no admin attachment here; the database is dropped through its own connection, which
    // ends with it.
    db.GetFIBDatabase()->DropDatabase();
    EXPECT_FALSE(db.GetConnected());
}

TEST(LiveDatabaseFile, EmbeddedEngineOnLocalFile)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    // No host and no password are set, since the engine opens the file inside this process. That
    // is also why the file can be looked up with QFile below.
    db.SetProtocol(Embedded);
    db.SetName(QString(env.newDatabasePath("embedded")).toUtf8());
    db.SetLogin(QString(env.user).toUtf8());
    db.CreateDatabaseFile({"USER '" + env.user + "'", "PAGE_SIZE 4096"}, 3);
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(db.GetName())));
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.GetServerKind(), int(skFirebird));
    EXPECT_GE(db.GetServerVersion(), 3.0);
    EXPECT_TRUE(db.IsFirebird3Capable());
    EXPECT_TRUE(db.IsLocalConnection());
    EXPECT_FALSE(db.Charsets().isEmpty());
    db.GetFIBDatabase()->DropDatabase();
}

TEST_F(LiveDatabase, DataSetsAreNumberedAndReadTheDatabase)
{
    ASSERT_TRUE(db.Connect());
    TpFIBDataSet* first = db.CreateDataSet("select rdb$relation_name from rdb$relations");
    TpFIBDataSet* second = db.CreateDataSet("select 1 from rdb$database");
    EXPECT_EQ(IBDataSetName(first), QString("DbDS_1"));
    EXPECT_EQ(IBDataSetName(second), QString("DbDS_2"));
    // Sets made by CreateDataSet are handed back to the database that made them.
    db.FreeDataSet(first);
    db.FreeDataSet(second);
    EXPECT_NE(db.GetPerformance(), nullptr);
}

TEST_F(LiveDatabase, RegisteredEventsReachTheEventList)
{
    db.SetEvents({"EV_ONE"});
    db.SetEventsRegistered(true); // offline: kept for the connect
    QStringList seen;
    IBEventSink() = [&](const QString& source, const QString& name, int count) {
        seen << source + " " + name + " " + QString::number(count);
    };
    ASSERT_TRUE(db.Connect());
    ASSERT_NE(db.EventAlerter(), nullptr);
    EXPECT_TRUE(db.EventAlerter()->Registered());
    // Firebird delivers a posted event when the posting transaction commits, and the alerter of db
    // hears it although admin posted it.
    ASSERT_TRUE(admin.exec("execute block as begin post_event 'EV_ONE'; end"));
    QElapsedTimer t;
    t.start();
    while (seen.isEmpty() && t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // The source is the alias from SetUp in brackets, followed by the event name and the number of
    // posts.
    EXPECT_EQ(seen, QStringList{"[Test] EV_ONE 1"});
    db.SetEventsRegistered(false);
    EXPECT_EQ(db.EventAlerter(), nullptr);
    IBEventSink() = nullptr;
}

TEST_F(LiveDatabase, AssignSettingsReconnectsOnlyForOtherParameters)
{
    ASSERT_TRUE(db.Connect());
    // The server numbers its attachments, so an equal number means the connection was kept and a
    // different one means a reconnect.
    auto attachment = [&] {
        db.OpenQuery("select current_connection from rdb$database");
        const int64_t id = db.Query()->Fields(0).AsInt64();
        db.Query()->Close();
        return id;
    };
    const int64_t first = attachment();
    auto sourcePtr = NewDatabase();
    TIFDatabase& source = *sourcePtr;
    source.SetHost(db.GetHost());
    source.SetName(db.GetName());
    source.SetLogin(db.GetLogin());
    source.SetPassword(db.GetPassword());
    source.SetCharSet(db.GetCharSet());
    // The only setting compared here that differs from db; it is no connection parameter, so the
    // attachment stays.
    source.SetQuoteReserved(false);
    db.AssignSettings(&source);
    EXPECT_TRUE(db.GetConnected());
    EXPECT_EQ(attachment(), first);
    EXPECT_FALSE(db.QuoteReserved());

    // The character set is fixed when attaching, so taking it over needs a new attachment. db is
    // connected again afterwards.
    source.SetCharSet("WIN1252");
    db.AssignSettings(&source);
    EXPECT_TRUE(db.GetConnected());
    EXPECT_NE(attachment(), first);
    EXPECT_EQ(db.GetFIBDatabase()->AttachmentCharSet(), QString("WIN1252"));
}

TEST(LiveDatabaseFile, CommitOfANewRegistrationCreatesTheDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    auto dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    ASSERT_TRUE(db.IsNew());
    db.SetHost(env.host.toUtf8());
    db.SetName(env.newDatabasePath("committed").toUtf8());
    db.SetLogin(env.user.toUtf8());
    db.SetPassword(env.password.toUtf8());
    db.SetCharSet("UTF8");
    // For a registration that is still new, Commit also creates the database file, after which the
    // object no longer counts as new.
    db.Commit();
    EXPECT_FALSE(db.IsNew());
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.DefaultCharset(), QString("UTF8"));
    db.GetFIBDatabase()->DropDatabase();
}

TEST_F(LiveDatabase, TextOnTheSecondConnection)
{
    // Without a second connection the last argument is returned as the answer.
    EXPECT_EQ(QueryTextOnSecondConnection(&db, "select 'x' from rdb$database", "none"),
              QString("none"));
    ASSERT_TRUE(db.Connect());
    db.Controller()->OpenSecondConnection();
    // The system column is a blank-padded CHAR, yet the result equals UTF8 exactly, so trailing
    // blanks are removed.
    EXPECT_EQ(
        QueryTextOnSecondConnection(&db, "select rdb$character_set_name from rdb$database", ""),
        QString("UTF8"));
    db.Controller()->CloseSecondConnection();
}
