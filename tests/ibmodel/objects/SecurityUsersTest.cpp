/*
 * Tests two kinds of database users: those kept in the USERS table of a host's security database,
 * and embedded users kept in a database of their own. For the first, the model edits and commits
 * through host, while admin looks at the same table directly to check what was stored. For the
 * second, an offline database is enough to compare the generated statements, and one live test
 * covers a database without such users. A recurring point is the password, which is stored as a
 * hash, masked in script text and not kept after a commit.
 */
#include "foundation/crypto/UnxCrypt.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// A host whose security database is a scratch database with the USERS table of
// the servers that keep one.
struct SecurityUsers : ::testing::Test {
    IscTestDb admin;
    TIFHosts hosts{nullptr};
    // Belongs to hosts, which adds it in SetUp; null until then.
    TIFHost* host = nullptr;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("security"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        ASSERT_TRUE(admin.exec(
            "create table USERS (USER_NAME varchar(128) not null primary key, SYS_USER_NAME "
            "varchar(128), GROUP_NAME varchar(128), UID integer, GID integer, PASSWD "
            "varchar(64), PRIVILEGE integer, COMMENT varchar(255), FIRST_NAME varchar(32), "
            "MIDDLE_NAME varchar(32), LAST_NAME varchar(32), FULL_NAME varchar(128))"))
            << admin.error().toStdString();
        // A user the model did not create. The line break in the comment has to come back
        // unchanged.
        ASSERT_TRUE(admin.exec("insert into USERS (USER_NAME, PASSWD, FIRST_NAME, COMMENT) "
                               "values ('OLD_ONE', 'x', 'Olga', 'line\nbreak')"));
        host = hosts.Add();
        host->SetName(env.host.toUtf8());
        host->SetLogin(env.user);
        host->SetPassword(env.password);
        // Makes the scratch database the security database of this host, so the tests do not touch
        // the server's real users.
        host->SetDBName(path);
        host->ClearModifications(false);
        host->Identify(3);
        // The live server keeps its users to itself; this host is told it may use the table.
        host->SetIsSecurityAllowed(true);
    }
    void TearDown() override
    {
        if (admin.handle())
            admin.drop();
    }
    QString Value(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value(0);
    }
};

} // namespace

TEST(SecurityUsersText, StatementsQuoteValuesAndKeepThePasswordUnlessChanged)
{
    // No host is needed, because the statements are built from the user's own fields.
    TIFUsers users(nullptr);
    TIFUser* user = users.Add();
    user->SetName("O'NEIL");
    user->SetPassword("pw");
    user->SetFirstName("Ann");
    user->SetLastName("O'Brien");
    QString text;
    user->GetCreateSQL(text);
    // The password goes in as its hash, and the middle name that was never set becomes an empty
    // literal and not null.
    EXPECT_EQ(text, QStringLiteral("INSERT INTO USERS (USER_NAME, PASSWD, FIRST_NAME, MIDDLE_NAME, "
                                   "LAST_NAME) VALUES ('O''NEIL', '%1', 'Ann', '', 'O''Brien');")
                        .arg(QString::fromLatin1(SecurityPasswordHash("pw"))));
    EXPECT_FALSE(text.contains("'pw'"));
    user->ClearModifications(false);
    // An empty password with no change pending leaves nothing to write for PASSWD, so the UPDATE
    // below does not mention it.
    user->SetPassword({});
    user->ClearModifications(false);
    user->SetFirstName("Anna");
    user->GetAlterSQL(text);
    // All three name parts are written although only the first one changed. No space is needed
    // before WHERE, since the closing quote already ends the literal.
    EXPECT_EQ(text, "UPDATE USERS SET FIRST_NAME = 'Anna',MIDDLE_NAME = '', LAST_NAME = "
                    "'O''Brien'WHERE USER_NAME = 'O''NEIL';");
    user->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DELETE FROM USERS WHERE USER_NAME = 'O''NEIL';");
}

TEST_F(SecurityUsers, ListedAddedChangedAndDroppedThroughTheUsersTable)
{
    // The process number keeps the names of parallel test runs apart.
    const QByteArray name = "SEC_USR_" + QByteArray::number(::getpid());
    TIFUsers* users = host->Users();
    users->Refresh();
    ASSERT_TRUE(users->FindByName("PUBLIC"));
    // PUBLIC is not a row of USERS; the list adds it by itself and puts it first.
    EXPECT_EQ(users->GetItem(0)->GetName(), "PUBLIC");
    TIFUser* old = users->FindByName("OLD_ONE");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->GetFirstName(), "Olga");
    EXPECT_EQ(old->GetCommentText(), "line\nbreak");

    TIFUser* user = users->Add();
    user->SetName(name);
    user->SetPassword("Secret1");
    user->SetFirstName("Ann");
    user->SetLastName("O'Brien");
    user->Commit();
    // The plain password is wiped from the object once it has been stored.
    EXPECT_TRUE(user->GetPassword().isEmpty());
    const QString where =
        QStringLiteral(" from USERS where USER_NAME = '%1'").arg(QString::fromUtf8(name));
    const QString hash = QString::fromLatin1(SecurityPasswordHash("Secret1"));
    // The hash of a given password is the same on every call, so the stored value can be compared
    // with a fresh one.
    EXPECT_EQ(Value("select PASSWD" + where), hash);
    EXPECT_EQ(Value("select LAST_NAME" + where), "O'Brien");

    // A changed first name leaves the stored password alone.
    users->Refresh();
    // Looked up again, so that the next change starts from a user as loaded from the table, whose
    // password is not pending.
    user = users->FindByName(name);
    ASSERT_TRUE(user);
    user->SetFirstName("Anna");
    user->Commit();
    EXPECT_EQ(Value("select FIRST_NAME" + where), "Anna");
    EXPECT_EQ(Value("select PASSWD" + where), hash);
    user->Refresh();
    EXPECT_EQ(user->GetFirstName(), "Anna");

    user->AddModification(mkDropped);
    user->Commit();
    EXPECT_EQ(Value("select USER_NAME" + where), "<none>");
    // Reading the names again is enough to take a dropped user off the list.
    users->RefreshNames();
    EXPECT_EQ(users->FindByName(name), nullptr);
    TIFUser* gone = users->Add();
    gone->SetName(name);
    // With no change pending, the object passes for a stored user whose row is gone. Reloading it
    // must throw ENoItem and not leave old values in place.
    gone->ClearModifications(false);
    EXPECT_THROW(gone->DoRefresh(), ENoItem);
}

TEST_F(SecurityUsers, WindowsAuthenticationFailsClearlyAndTheDirectoryNeedsItsSettings)
{
    TIFUsers* users = host->Users();
    host->SetAuthType(atWin32);
    // A try block instead of EXPECT_THROW, because the text of the message is checked too. FAIL
    // reports a Refresh that returns without an error.
    try {
        users->Refresh();
        FAIL() << "expected an error";
    } catch (const EIFUserError& e) {
        EXPECT_EQ(e.Message(), WindowsAuthenticationMessage());
    }
    host->SetAuthType(atMixed);
    host->SetLogin(FbTestEnv::get().user);
    host->SetPassword(FbTestEnv::get().password);
    // The type and the login have changed, so the host is identified again and then given its
    // permission again, in the same order as in SetUp.
    host->Identify(3);
    host->SetIsSecurityAllowed(true);
    // No directory named: the security users and PUBLIC only.
    users->DirectoryDomain = "CORP";
    users->Refresh();
    EXPECT_TRUE(users->FindByName("OLD_ONE"));
    for (int i = 0; i < users->Count(); ++i)
        EXPECT_FALSE(users->GetItem(i)->IsDirectoryUser());
    // A directory that cannot be reached is an error of its own.
    users->DirectorySettings.Url = "ldap://127.0.0.1:1";
    users->DirectorySettings.StartTLS = false;
    users->DirectorySettings.TimeoutSeconds = 2;
    // The error type differs from the one for Windows authentication above, so callers can tell
    // the two apart.
    EXPECT_THROW(users->Refresh(), EADError);
}

TEST(EmbeddedUsers, ClauseListsAndStatements)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    // A dialect-3 database without a connection.
    db->SetOffline(true);
    TIFEmbeddedUsers users(db.get());
    TIFEmbeddedUser* user = users.Add();
    user->SetName("EMB1");
    EXPECT_TRUE(user->GetActive());
    // -1 stands for a UID that is not set and is written as NO UID.
    EXPECT_EQ(user->GetUID(), -1);
    user->SetFirstName("Ann");
    user->SetComment("it's");
    user->SetGID(7);
    // Each property that is not set gets a NO clause, so the list describes the user completely.
    // Texts are quoted, the numeric GID is not.
    EXPECT_EQ(user->ClauseList(false).toStdString(),
              "NO DEFAULT ROLE,\r\nNO SYSTEM USER NAME,\r\nNO GROUP NAME,\r\nDESCRIPTION "
              "'it''s',\r\nFIRST NAME 'Ann',\r\nNO MIDDLE NAME,\r\nNO LAST NAME,\r\nNO UID,\r\n"
              "GID 7,\r\nACTIVE;");

    // An inactive new user: created, then made inactive; the script text hides the password.
    user->SetPassword("s3cret");
    user->SetActive(false);
    user->SetDefaultRole("R1");
    // GetCreateSQL fills both the text and this sequence. Emptying it first makes the count of 2
    // below refer to that one call.
    user->GetCompileSequence()->Clear();
    QString text;
    user->GetCreateSQL(text);
    EXPECT_TRUE(text.startsWith("CREATE USER EMB1 SET\r\nPASSWORD '********',\r\nDEFAULT ROLE "
                                "R1,\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("INACTIVE; \r\nALTER USER EMB1 SET\r\nINACTIVE; "))
        << text.toStdString();
    EXPECT_FALSE(text.contains("s3cret"));
    TIFCompileSequence* sequence = user->GetCompileSequence();
    // The text is for reading, the sequence for running. That is why the first statement holds the
    // real password here, where the text shows only asterisks.
    ASSERT_EQ(sequence->Count(), 2);
    EXPECT_TRUE(sequence->GetItem(0)->GetSQLText().contains("PASSWORD 's3cret'"));
    EXPECT_FALSE(sequence->GetItem(1)->GetSQLText().contains("s3cret"));

    // Alteration only while a change is pending; names are quoted where they must be.
    user->ClearModifications(false);
    // Without a pending change the text is empty, so the caller has nothing to run.
    user->GetAlterSQL(text);
    EXPECT_TRUE(text.isEmpty());
    user->SetGroupName("staff");
    user->GetAlterSQL(text);
    EXPECT_TRUE(text.startsWith("ALTER USER EMB1 SET\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("GROUP NAME 'staff',\r\n"));
    // The name passed in replaces EMB1. Its space makes double quotes necessary, while EMB1 is
    // written without them.
    user->GetDropSQLFor("odd name", text);
    EXPECT_EQ(text.toStdString(), "DROP USER \"odd name\";");

    TRefreshRequest request;
    // The name is not put into the query but compared with the parameter P0.
    users.GetRefreshQuery("EMB1", {}, request);
    EXPECT_TRUE(request.SQL.endsWith("from rdb$users u where u.rdb$user_name =:P0 "));
}

TEST(EmbeddedUsersLive, ADatabaseWithoutEmbeddedUsersListsNone)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("embusers"));
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());
    // A plain Firebird database has no embedded users, so Refresh has nothing to read and must
    // still clear the list.
    EXPECT_FALSE(db->SupportsEUA());
    TIFEmbeddedUsers users(db.get());
    // Would survive if Refresh returned early without emptying the list.
    users.Add()->SetName("STALE");
    users.Refresh();
    EXPECT_EQ(users.Count(), 0);
    // Has to come before the drop, which Firebird refuses while another connection is open.
    db->Disconnect();
    admin.drop();
}
