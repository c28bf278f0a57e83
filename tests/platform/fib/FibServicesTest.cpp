// Service-manager components against the live server.
#include "platform/fib/FibServices.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QFile>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::FibTestDb;

// Fills in the connection settings that Attach needs, but attaches nothing, so a caller can still
// override one of them afterwards, as the protocol test does with SetProtocol. The database name
// and the task's own options are left to the caller.
template <typename S> void login(S& service)
{
    const FbTestEnv& env = FbTestEnv::get();
    service.SetName(QStringLiteral("Svc"));
    service.SetServerName(env.host);
    service.SetProtocol(TCP);
    service.SetParams(
        {QStringLiteral("user_name=") + env.user, QStringLiteral("password=") + env.password});
}

// Counts in a transaction of its own: ExecQuery starts it, since nothing here calls
// StartTransaction, and the commit ends it, so the count leaves no open transaction on the
// connection. The table name goes into the text as it stands and must already be a valid
// identifier.
int64_t rowCount(TpFIBDatabase& db, const QString& table)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from ") + table);
    q.ExecQuery();
    const int64_t n = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    return n;
}

TEST(FibServices, SecurityServiceManagesAUser)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TpFIBSecurityService sec;
    login(sec);
    sec.Attach();
    ASSERT_TRUE(sec.Active());
    // Users belong to the whole server, not to a scratch database, so the process id keeps
    // parallel runs apart: process 4711 works on TEST_U4711. The name is in upper case because the
    // search of the list below compares it exactly.
    const QString user = QStringLiteral("TEST_U%1").arg(::getpid());
    sec.UserName = user;
    sec.Password = QStringLiteral("pw1");
    sec.FirstName = QStringLiteral("First");
    sec.LastName = QStringLiteral("Last");
    sec.AddUser();
    ASSERT_TRUE(sec.DisplayUser(user));
    EXPECT_EQ(sec.FirstName, QStringLiteral("First"));
    EXPECT_EQ(sec.LastName, QStringLiteral("Last"));
    EXPECT_EQ(sec.Admin, 0);
    sec.LastName = QStringLiteral("Changed");
    // The fields keep their values from call to call, so the password given for the add would
    // otherwise still be set when the user is modified.
    sec.Password.clear();
    sec.ModifyUser();
    ASSERT_TRUE(sec.DisplayUser(user));
    EXPECT_EQ(sec.LastName, QStringLiteral("Changed"));
    bool listed = false;
    for (const TUserInfo& u : sec.DisplayUsers())
        listed |= u.UserName == user;
    EXPECT_TRUE(listed);
    // DeleteUser takes its target from UserName, so the name is set again instead of relying on
    // what the display calls left there.
    sec.UserName = user;
    sec.DeleteUser();
    // For a user that does not exist DisplayUser returns false; it does not throw.
    EXPECT_FALSE(sec.DisplayUser(user));
    sec.Detach();
    EXPECT_FALSE(sec.Active());
}

TEST(FibServices, BackupRestoreValidateStatisticsAndConfiguration)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_svc"));
    t.exec(QStringLiteral("create table b (id integer)"));
    t.exec(QStringLiteral("insert into b select rdb$relation_id from rdb$relations"));
    const int64_t rows = rowCount(*t.db, QStringLiteral("b"));
    // A fresh database already lists its system tables in rdb$relations, so the copy has rows
    // without any literal data. The bound keeps the comparison after the restore from passing on a
    // nearly empty table.
    ASSERT_GT(rows, 10);

    // The server writes this file, while the test looks for it and removes it through QFile, so
    // both must see the same file system.
    const QString backupFile = t.path + QStringLiteral(".fbk");
    TpFIBBackupService backup;
    login(backup);
    backup.SetDatabaseName(t.path);
    backup.BackupFile = {backupFile};
    backup.Verbose = true;
    QStringList lines;
    // The handler holds lines by reference and runs while the output is read, so the list has to
    // outlive ReadOutput.
    backup.OnTextNotify = [&](TFIBCustomService*, const QString& line) { lines << line; };
    backup.Attach();
    backup.ServiceStart();
    // Reads the task's output to its end, which is why the service no longer counts as running on
    // the next line. Detaching comes after that.
    backup.ReadOutput();
    EXPECT_FALSE(backup.IsServiceRunning());
    backup.Detach();
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(QFile::exists(backupFile));

    // The restore goes to a path of its own, because the source database is still open and is
    // needed by the later steps.
    const QString restored = FbTestEnv::get().newDatabasePath(QStringLiteral("dal_svc_restored"));
    TpFIBRestoreService restore;
    login(restore);
    restore.BackupFile = {backupFile};
    restore.DatabaseName = {restored};
    // Differs from the 8192 that FibTestDb creates with, so the page size check below shows that
    // this option took effect and that the size was not just carried over from the backup.
    restore.PageSize = 16384;
    restore.Attach();
    restore.ServiceStart();
    restore.ReadOutput();
    restore.Detach();
    {
        TpFIBDatabase copy;
        copy.SetDBName(FbTestEnv::get().remote(restored));
        copy.SetDBParams(FibTestDb::connectParams(true, QStringLiteral("UTF8")));
        copy.Open();
        EXPECT_EQ(rowCount(copy, QStringLiteral("b")), rows);
        EXPECT_EQ(copy.PageSize(), 16384);
        // The destructor of t knows only its own database, so the restored one has to be dropped
        // here.
        copy.DropDatabase();
    }
    QFile::remove(backupFile);

    TpFIBValidationService validation;
    login(validation);
    validation.SetDatabaseName(t.path);
    // 32 is bit 5 of the mask; no validation bit is set, so t.db may stay connected during this
    // run.
    validation.Options = 32; // the sweep alone
    validation.Attach();
    EXPECT_NO_THROW(validation.ServiceStart(); validation.ReadOutput());
    // Validation needs the database to itself.
    t.db->Close();
    // Makes 64 + 2 = 66. The service stays attached from the sweep, and the new mask counts from
    // the next ServiceStart.
    validation.Options = (1u << 6) | (1u << 1); // validate, no update
    EXPECT_NO_THROW(validation.ServiceStart(); validation.ReadOutput());
    validation.Detach();
    // The configuration part needs this connection twice: to read the sweep interval back and to
    // be the attachment that stands in the way of read-only.
    t.db->Open();

    TpFIBStatisticalService stats;
    login(stats);
    stats.SetDatabaseName(t.path);
    stats.Options = 1u << 2; // header pages
    QStringList statLines;
    stats.OnTextNotify = [&](TFIBCustomService*, const QString& line) { statLines << line; };
    stats.Attach();
    stats.ServiceStart();
    stats.ReadOutput();
    stats.Detach();
    EXPECT_TRUE(statLines.join('\n').contains(QStringLiteral("Database header page information")))
        << statLines.join('\n').toStdString();
    // The handler only appends, so the header report would otherwise be mixed into the table
    // report checked below.
    statLines.clear();
    stats.Options = (1u << 0) | (1u << 6); // data pages of the named table only
    // In upper case, as the server stores the unquoted name b. The two checks on the report show
    // that the filter lets this table in and keeps a system table out.
    stats.TableNames = {QStringLiteral("B")};
    stats.Attach();
    stats.ServiceStart();
    stats.ReadOutput();
    stats.Detach();
    const QString report = statLines.join('\n');
    EXPECT_TRUE(report.contains(QStringLiteral("B ("))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("RDB$RELATIONS ("))) << report.toStdString();

    TpFIBConfigService config;
    login(config);
    config.SetDatabaseName(t.path);
    config.Attach();
    config.SetSweepInterval(12345);
    // Read through the database connection and not the service, which shows that the value reached
    // the database itself.
    EXPECT_EQ(t.db->SweepInterval(), 12345);
    // Read-only needs the database to itself.
    try {
        config.SetReadOnly(true);
        FAIL() << "read-only switched with another attachment";
    } catch (const EFIBError& e) {
        EXPECT_EQ(e.IBErrorCode(), 335544510) << e.Message().toStdString();
    }
    config.Detach();

    TpFIBServerProperties props;
    login(props);
    props.Attach();
    props.Fetch();
    // The fetched properties are plain fields and stay readable after the detach.
    props.Detach();
    EXPECT_FALSE(props.ServerVersion.isEmpty());
    EXPECT_FALSE(props.ServerImplementation.isEmpty());
    EXPECT_FALSE(props.UserDatabasePath.isEmpty());
    EXPECT_FALSE(props.ServerRoot.isEmpty());
}

TEST(FibServices, ConnectionFormsOfTheProtocols)
{
    // ServiceName only puts text together from the current fields, so this part runs without a
    // server. The port stays inside the host part, and Local and Embedded leave the host out
    // altogether.
    TFIBCustomService s;
    s.SetServerName(QStringLiteral("db.example/3051"));
    const QPair<int, QString> cases[] = {
        {TCP, QStringLiteral("db.example/3051:service_mgr")},
        {SPX, QStringLiteral("db.example/3051@service_mgr")},
        {NamedPipe, QStringLiteral("\\\\db.example/3051\\service_mgr")},
        {Local, QStringLiteral("service_mgr")},
        {Embedded, QStringLiteral("service_mgr")},
    };
    for (const auto& c : cases) {
        s.SetProtocol(c.first);
        EXPECT_EQ(s.ServiceName(), c.second);
    }
    // SPX and named pipes exist only as connection forms: the server refuses them.
    if (FbTestEnv::get().available()) {
        for (const int protocol : {int(SPX), int(NamedPipe)}) {
            TFIBCustomService other;
            login(other);
            // Has to follow login, which sets TCP.
            other.SetProtocol(protocol);
            try {
                other.Attach();
                ADD_FAILURE() << "attached over protocol " << protocol;
            } catch (const EFIBInterBaseError& e) {
                EXPECT_EQ(e.IBErrorCode(), 335544792) << e.Message().toStdString();
            }
        }
    }
    // With no server name TCP falls back to the local host instead of giving a name with an empty
    // host.
    s.SetServerName(QString());
    s.SetProtocol(TCP);
    EXPECT_EQ(s.ServiceName(), QStringLiteral("127.0.0.1:service_mgr"));
    // SetParams accepts the unknown entry; it is Attach that refuses it, with a client error.
    s.SetParams({QStringLiteral("bogus=1")});
    EXPECT_THROW(s.Attach(), EFIBClientError);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// Leaves one transaction in limbo, then checks that the service lists it, rolls it back and that
// its row is gone. It takes two connections: t.db owns the transaction and killer ends t.db's
// attachment from outside.
TEST(FibServices, LimboTransactionsAreListedAndResolved)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_limbo"));
    t.exec(QStringLiteral("create table lb (id integer)"));
    auto killer = std::make_unique<TpFIBDatabase>();
    killer->SetDBName(t.db->DBName());
    killer->SetDBParams(FibTestDb::connectParams(true, QStringLiteral("UTF8")));
    killer->Open();

    // A prepared (first phase of two-phase commit) transaction whose attachment dies stays in
    // limbo.
    t.tr->StartTransaction();
    auto ins = t.query(QStringLiteral("insert into lb values (1)"));
    ins->ExecQuery();
    // Has to be read while the transaction is alive; it is compared with the listed ID after the
    // attachment is gone.
    const int64_t id = t.tr->TransactionID();
    ISC_STATUS_ARRAY status{};
    // The direct API call does the first phase alone. It reports failure in the status vector and
    // does not throw, hence the explicit check.
    t.db->api().isc_prepare_transaction(status, t.tr->Handle());
    ASSERT_FALSE(StatusFailed(status));
    int64_t attachment = 0;
    {
        // A prepared transaction takes no more statements, so the attachment number is read in a
        // second transaction on the same connection.
        TFIBTransaction tr;
        tr.SetDefaultDatabase(t.db.get());
        TFIBQuery q;
        q.SetDatabase(t.db.get());
        q.SetTransaction(&tr);
        q.SetSQLText(QStringLiteral("select current_connection from rdb$database"));
        q.ExecQuery();
        attachment = q.Fields(0).AsInt64();
        q.Close();
        tr.Commit();
    }
    // Deleting an attachment's row from mon$attachments makes the server end that attachment.
    killer->ExecuteImmediate(
        QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(attachment));
    t.db->ForceClose();
    killer->Close();

    TpFIBValidationService validation;
    login(validation);
    validation.SetDatabaseName(t.path);
    validation.Attach();
    const QList<TLimboTransactionInfo> limbo = validation.FetchLimboTransactionInfo();
    // Fatal on a mismatch, because first() must not be called on an empty list.
    ASSERT_EQ(limbo.size(), 1);
    EXPECT_EQ(limbo.first().ID, id);
    EXPECT_FALSE(limbo.first().MultiDatabase);
    // Applies to the transactions that the listing run finds: after that run the second fetch
    // comes back empty.
    validation.GlobalAction = gaRollback;
    validation.Options = 1;      // list limbo
    validation.ServiceStart();
    validation.ReadOutput();
    EXPECT_TRUE(validation.FetchLimboTransactionInfo().isEmpty());
    validation.Detach();

    t.db->Open();
    auto count = t.query(QStringLiteral("select count(*) from lb"));
    count->ExecQuery();
    EXPECT_EQ(count->Fields(0).AsInteger(), 0);
    count->Close();
    t.tr->Commit();
}

} // namespace
} // namespace harlock
