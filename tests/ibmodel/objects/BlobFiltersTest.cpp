/*
 * Takes a blob filter through a full cycle on a live server: declared in SQL, read into
 * TIFBlobFilters, written out as DDL, dropped, created again from that DDL and read once more. The
 * admin connection changes the schema while the model reads through its own, so the collection has
 * to be refreshed to see a change.
 */
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

TEST(BlobFilters, DeclaredReadBackAndChanged)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("filters"));
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    ASSERT_TRUE(admin.exec("declare filter F_TXT input_type -4 output_type 1 "
                           "entry_point 'e''p' module_name 'mod_lib'"))
        << admin.error().toStdString();
    {
        ASSERT_TRUE(db->Connect());
        TIFBlobFilters filters(db.get());
        // Firebird 3 reads module names right on the main connection.
        EXPECT_FALSE(filters.UsesSecondConnection());
        filters.Refresh();
        TIFBlobFilter* f = filters.FindByName("F_TXT");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetInputType(), -4);
        EXPECT_EQ(f->GetOutputType(), 1);
        // The doubled quote in the declaration is SQL escaping for a single one, and the generated
        // DDL has to double it again.
        EXPECT_EQ(f->GetEntryPoint(), "e'p");
        EXPECT_EQ(f->GetLibName(), "mod_lib");
        QString text;
        f->GetCreateSQL(text);
        EXPECT_EQ(text, "DECLARE FILTER F_TXT\r\nINPUT_TYPE -4 OUTPUT_TYPE 1\r\n"
                        "ENTRY_POINT 'e''p' MODULE_NAME 'mod_lib';");
        f->GetDropSQLFor({}, text);
        EXPECT_EQ(text, "DROP FILTER F_TXT;");
        ASSERT_TRUE(admin.exec("drop filter F_TXT"));
        QString create;
        f->GetCreateSQL(create);
        // The text ends in a semicolon that separates script statements and is not part of the
        // SQL, so chopped(1) removes it.
        ASSERT_TRUE(admin.exec(create.chopped(1))) << admin.error().toStdString();
        f->SetOutputType(2);
        f->GetChangesText(text);
        // The change script is only inspected, not run.
        EXPECT_TRUE(text.contains("RDB$OUTPUT_SUB_TYPE=2")) << text.toStdString();
        filters.Refresh();
        ASSERT_TRUE(filters.FindByName("F_TXT"));
        EXPECT_EQ(filters.FindByName("F_TXT")->GetEntryPoint(), "e'p");
        // Firebird refuses to drop a database with other attachments, so the model disconnects
        // before admin.drop().
        db->Disconnect();
    }
    admin.drop();
}
