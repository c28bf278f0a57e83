/*
 * Checks on a live server that collations and secondary database files survive the way from server
 * to model to DDL text. The collation test runs the generated text on the server and compares the
 * text read back with it; the file test compares clauses only. Both change the schema through
 * admin and read it through db.
 */
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBMeta.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

struct CollationsFiles : LiveDatabaseTest {
    CollationsFiles() : LiveDatabaseTest("collfiles", nullptr) {}
};

} // namespace

TEST_F(CollationsFiles, CollationRoundTripKeepsItsBase)
{
    ASSERT_TRUE(admin.exec("create collation UNI_CI_AI for UTF8 from UNICODE case insensitive "
                           "accent insensitive 'NUMERIC-SORT=1'"))
        << admin.error().toStdString();
    ASSERT_TRUE(db.Connect());
    TIFCollations collations(&db);
    collations.Refresh();
    TIFCollation* c = collations.FindByName("UNI_CI_AI");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->GetSystem());
    EXPECT_EQ(c->GetBase(), "UNICODE");
    // The server keeps the external name of the base.
    EXPECT_TRUE(c->GetIsExternal());
    EXPECT_TRUE(c->GetCaseInsensitive());
    EXPECT_TRUE(c->GetAccentInsensitive());
    // The server keeps PAD SPACE from the base.
    const bool pad = c->GetPadSpace();
    EXPECT_EQ(c->GetSpecificAttributes(), "NUMERIC-SORT=1");
    QString create;
    c->GetCreateSQL(create);
    // Padding is taken from what the server reported, so the expected text follows it instead of
    // assuming one setting.
    EXPECT_EQ(create, QString("CREATE COLLATION UNI_CI_AI FOR UTF8\r\nFROM EXTERNAL ('UNICODE')%1\r\n"
                              "CASE INSENSITIVE\r\nACCENT INSENSITIVE\r\n'NUMERIC-SORT=1';")
                          .arg(pad ? "\r\nPAD SPACE" : "\r\nNO PAD"));

    // Dropped and created again from its own text: the same collation.
    ASSERT_TRUE(admin.exec("drop collation UNI_CI_AI"));
    ASSERT_TRUE(admin.exec(create.chopped(1))) << admin.error().toStdString();
    collations.Refresh();
    // Looked up again after the refresh instead of relying on the earlier pointer.
    c = collations.FindByName("UNI_CI_AI");
    ASSERT_TRUE(c);
    QString again;
    c->GetCreateSQL(again);
    EXPECT_EQ(again, create);

    // Flips the setting, so the script has to differ from the server's state: if pad was true, the
    // new text must lack the PAD SPACE line. The change is expressed as a drop followed by a
    // create.
    c->SetPadSpace(!pad);
    QString alter;
    c->GetAlterSQL(alter);
    EXPECT_TRUE(alter.startsWith("DROP COLLATION UNI_CI_AI;\r\nCREATE COLLATION UNI_CI_AI FOR UTF8"));
    EXPECT_EQ(alter.contains("\r\nPAD SPACE\r\n"), !pad);

    // The version entry goes together with its separator, and a list holding nothing else becomes
    // empty.
    EXPECT_EQ(TIFCollation::CleanSpecificAttributes("COLL-VERSION=58.0.6.50;DISABLE-COMPRESSIONS=1"),
              "DISABLE-COMPRESSIONS=1");
    EXPECT_EQ(TIFCollation::CleanSpecificAttributes("COLL-VERSION=58.0.6.50"), "");
}

TEST_F(CollationsFiles, SecondaryFileReadAndWrittenAsFileClauses)
{
    const QString second = path + QStringLiteral(".s2");
    ASSERT_TRUE(admin.exec(QStringLiteral("alter database add file '%1' starting at 10000").arg(second)))
        << admin.error().toStdString();
    ASSERT_TRUE(db.Connect());
    TIFDatabaseFiles files;
    files.AssignFromServer(db.DatabaseFiles());
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.ReadCount, 1);
    EXPECT_EQ(files.GetItem(0).FileName, second);
    QString text;
    files.GetDefinition(text);
    EXPECT_EQ(text, QStringLiteral("FILE '%1' STARTING 10000").arg(second));
    // The connection is closed before the drop, and the file is removed last, when the database no
    // longer uses it. The result of the removal is ignored, as the drop may already have deleted
    // the file.
    db.Disconnect();
    admin.drop();
    QFile::remove(second);

    TIFSecondaryFile f;
    f.FileName = "it's.fdb";
    f.Preallocation = 5;
    // Without a length the preallocation of 5 is left out too; once Length is 100, both are
    // written.
    EXPECT_EQ(TIFDatabaseFiles::FileClause(f), "FILE 'it''s.fdb'");
    f.Length = 100;
    EXPECT_EQ(TIFDatabaseFiles::FileClause(f), "FILE 'it''s.fdb' LENGTH = 100 PREALLOCATE 5");
}
