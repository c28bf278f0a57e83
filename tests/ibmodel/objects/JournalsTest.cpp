/*
 * Checks the text of the CREATE JOURNAL statement and the way journal archives are read and linked
 * to each other. The database tests use two connections: admin creates, fills and drops a scratch
 * database, while db is the model's own connection, through which the lists read. Tables are
 * filled before db connects, so its reads find the rows in place. A subclass swaps the two system
 * table queries for selects on ordinary tables, and the rest of the list's loading code runs as it
 * is.
 */
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

TEST(Journals, CreateJournalStatement)
{
    TIBJournalSettings s;
    // The quote has to come out doubled in the statement, as j''nl, or the SQL literal would end
    // in the middle of the path.
    s.JournalFile = "/var/j'nl";
    s.Length = 500;
    s.CheckpointLength = 10;
    s.CheckpointInterval = 20;
    s.PageSize = 4096;
    s.PageCache = 100;
    EXPECT_EQ(s.GetCreateJournalStatement(),
              "CREATE JOURNAL '/var/j''nl' \r\n  LENGTH 500 \r\n  CHECKPOINT LENGTH 10 \r\n  "
              "CHECKPOINT INTERVAL 20 \r\n  PAGE SIZE 4096 \r\n  PAGE CACHE 100 \r\n  "
              "NO TIMESTAMP NAME\r\n  NO PREALLOCATE");
    // Both properties still had their defaults above and gave the two NO clauses. Setting them
    // turns those last two lines into TIMESTAMP NAME and PREALLOCATE 2000.
    s.TimestampName = true;
    s.Preallocate = 2000;
    EXPECT_TRUE(s.GetCreateJournalStatement().endsWith("\r\n  TIMESTAMP NAME\r\n  PREALLOCATE 2000"));
}

namespace {

// Journal tables of a test database in place of the InterBase system tables.
class TestJournals : public TIBJournals {
public:
    using TIBJournals::TIBJournals;

protected:
    QString LogFilesQuery() const override
    {
        return QStringLiteral("select FILE_NAME, FILE_LENGTH from LOGF");
    }
    QString ArchivesQuery() const override
    {
        return QStringLiteral("select * from JA order by ARCHIVE_NAME");
    }
};

struct JournalArchives : ::testing::Test {
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> dbPtr{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFDatabase& db = *dbPtr;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("journals"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        db.SetHost(env.host.toUtf8());
        db.SetName(path.toUtf8());
        db.SetLogin(env.user.toUtf8());
        db.SetPassword(env.password.toUtf8());
        // Drops the changes recorded by the setters above, so the tests start with an unmodified
        // database object.
        db.ClearModifications(false);
    }
    // The model disconnects first because Firebird refuses to drop a database that another
    // connection still uses. The handle check covers a SetUp that ended before the database was
    // created.
    void TearDown() override
    {
        if (db.GetConnected())
            db.Disconnect();
        if (admin.handle())
            admin.drop();
    }
    // A failed ASSERT in a helper returns from the helper only: the test is marked as failed, but
    // its body runs on.
    void Exec(const QString& sql)
    {
        ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString() << " " << sql.toStdString();
    }
};

} // namespace

TEST_F(JournalArchives, WithoutAJournalFileTheListIsEmpty)
{
    ASSERT_TRUE(db.Connect());
    TIBJournals journals(&db);
    // A leftover entry, so that the count of 0 below can only come from Refresh emptying the list.
    journals.Add()->SetName("STALE");
    journals.Refresh();
    EXPECT_EQ(journals.Count(), 0);
    EXPECT_TRUE(journals.Settings.JournalFile.isEmpty());
}

TEST_F(JournalArchives, ArchivesReadAndNestedUnderWhatTheyDependOn)
{
    Exec("create table LOGF (FILE_NAME varchar(255), FILE_LENGTH integer)");
    Exec("insert into LOGF values ('/journal/dir', 4000)");
    // A dependency is given by number or by time. DEP_SEQ 5 of db1 is the SEQ of j5, and DEP_TS
    // 2024-01-01 10:00:00 of sec1 is the ARCH_TS of db1. DEP_SEQ 77 of x matches no row.
    Exec("create table JA (ARCHIVE_NAME varchar(255), ARCHIVE_TYPE char(1), ARCHIVE_LENGTH "
         "bigint, SEQ bigint, ARCH_TS timestamp, DEP_SEQ bigint, DEP_TS timestamp)");
    Exec("insert into JA values ('/arch/j5', 'J', 50, 5, '2024-01-02 10:00:00', null, null)");
    Exec("insert into JA values ('/arch/q', 's', 1, 8, null, null, null)");
    // The secondary archive comes before the database archive it depends on.
    Exec("insert into JA values ('/arch/sec1', 'S', 70, 2, '2024-01-03 10:00:00', null, "
         "'2024-01-01 10:00:00')");
    Exec("insert into JA values ('/arch/x', 'D', 10, 9, '2024-01-04 10:00:00', 77, null)");
    // An archive is named after the last part of its path, and a backslash separates parts just as
    // a slash does, so this one is called db1.
    Exec("insert into JA values ('C:\\arch\\db1', 'D', 100, 1, '2024-01-01 10:00:00', 5, null)");
    ASSERT_TRUE(db.Connect());

    TestJournals journals(&db);
    journals.Refresh();
    EXPECT_EQ(journals.Settings.JournalFile, "/journal/dir");
    EXPECT_EQ(journals.Settings.Length, 4000);
    // Nesting takes nothing out of the list: archives that depend on another one are counted too.
    ASSERT_EQ(journals.Count(), 5);
    auto find = [&journals](const QByteArray& name) -> TIBJournal* {
        for (int i = 0; i < journals.Count(); ++i)
            if (journals.GetItem(i)->GetName() == name)
                return journals.GetItem(i);
        return nullptr;
    };
    TIBJournal* j5 = find("j5");
    TIBJournal* db1 = find("db1");
    TIBJournal* sec1 = find("sec1");
    TIBJournal* x = find("x");
    TIBJournal* q = find("q");
    ASSERT_TRUE(j5 && db1 && sec1 && x && q);
    EXPECT_EQ(j5->GetArchiveType(), TIBJournal::jatJournal);
    EXPECT_EQ(db1->GetArchiveType(), TIBJournal::jatDatabase);
    EXPECT_EQ(sec1->GetArchiveType(), TIBJournal::jatSecondaryDatabase);
    // Letters compare exactly.
    EXPECT_EQ(q->GetArchiveType(), TIBJournal::jatOther);
    EXPECT_EQ(db1->ArchiveLength, 100);
    EXPECT_EQ(db1->DependsOn(), j5);
    EXPECT_EQ(sec1->DependsOn(), db1);
    // An unmatched dependency leaves the link null but keeps the number, so 77 can still be shown.
    EXPECT_EQ(x->DependsOn(), nullptr);
    EXPECT_EQ(x->GetDependedOnSequence(), 77);

    QString ddl;
    // The definition is a block comment without any statement to run. The null DEP_TS is written
    // as none.
    db1->GetDefinitionText(ddl);
    EXPECT_EQ(ddl.toStdString(),
              "/*\r\nSequence number: 1\r\nTimestamp: 2024-01-01 10:00:00\r\nArchive type: "
              "DATABASE\r\nArchive length: 100 bytes\r\nRecover from archive number: 5\r\n"
              "Recover from timestamp: none\r\n*/");
}
