/*
 * Tests roles, generators and exceptions: how they are read, which SQL they produce and whether
 * that SQL gives the same object again. Objects are created through Exec, read by a list's
 * Refresh, changed in memory and turned into a script by GetChangesText, which compares with the
 * state last read. The script is then run and the object read once more. The last test uses an
 * offline database to get the statements that work on the system tables.
 */
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

struct SmallObjects : LiveDatabaseTest {
    SmallObjects() : LiveDatabaseTest("smallobj", "Small") {}
    // Connected as the explorer keeps it, so the queries know the on-disk structure.
    void Connect() { ASSERT_TRUE(db.Connect()); }
    // Runs a generated script statement by statement.
    void RunScript(const QString& script)
    {
        // Only a semicolon followed by a line end separates statements, so a semicolon inside a
        // line does not split one. The last statement needs no line end, and empty parts are
        // skipped.
        for (const QString& part : script.split(QStringLiteral(";\r\n")))
            if (!part.trimmed().isEmpty())
                Exec(part.trimmed());
    }
};

} // namespace

TEST_F(SmallObjects, RolesReadWithMembersAndChangedByDifference)
{
    Exec("create role ROLE_A");
    Exec("create role ROLE_EMPTY");
    Exec("grant ROLE_A to USER_ONE");
    Exec("grant ROLE_A to USER_TWO");
    Connect();
    TIFRoles roles(&db);
    roles.Refresh();
    TIFRole* a = roles.FindByName("ROLE_A");
    TIFRole* empty = roles.FindByName("ROLE_EMPTY");
    ASSERT_TRUE(a && empty);
    EXPECT_EQ(a->GetRoleMembers(), QStringList({"USER_ONE", "USER_TWO"}));
    // LoadedMembers keeps the state as read, and later changes are worked out against it. Right
    // after reading, the two are equal.
    EXPECT_EQ(a->LoadedMembers(), a->GetRoleMembers());
    // Firebird stores a user name given without quotes in upper case.
    EXPECT_EQ(a->GetRoleOwner(), FbTestEnv::get().user.toUpper().toUtf8());
    EXPECT_FALSE(a->GetSystem());
    EXPECT_TRUE(empty->GetRoleMembers().isEmpty());

    QString text;
    empty->GetCreateSQL(text);
    EXPECT_EQ(text, "CREATE ROLE ROLE_EMPTY;");
    a->GetCreateSQL(text);
    EXPECT_EQ(text,
              "CREATE ROLE ROLE_A;\r\nGRANT ROLE_A TO USER_ONE;\r\nGRANT ROLE_A TO USER_TWO;");

    // One member out, another in: exactly one GRANT and one REVOKE.
    a->SetRoleMembers({"USER_TWO", "USER_THREE"});
    EXPECT_TRUE(a->ModifyList().HasKind(mkAltered));
    a->GetChangesText(text);
    EXPECT_EQ(text, "GRANT ROLE_A TO USER_THREE;\r\nREVOKE ROLE_A FROM USER_ONE;");
    // GetChangesText also fills the compile sequence, with its statements in the same order as in
    // the text.
    ASSERT_EQ(a->GetCompileSequence()->Count(), 2);
    EXPECT_EQ(a->GetCompileSequence()->GetItem(0)->GetKind(), 137);
    EXPECT_EQ(a->GetCompileSequence()->GetItem(1)->GetKind(), 138);
    RunScript(text + ";\r\n");
    roles.Refresh();
    a = roles.FindByName("ROLE_A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetRoleMembers(), QStringList({"USER_THREE", "USER_TWO"}));
    // After the reload the members read and the members wanted are the same again, so there is
    // nothing left to change.
    a->GetChangesText(text);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();

    // The one-object refresh reads every member row.
    a->Refresh();
    EXPECT_EQ(a->GetRoleMembers().size(), 2);
    a->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP ROLE ROLE_A;");
}

TEST_F(SmallObjects, GeneratorsKeepTheirSignedValues)
{
    Exec("create generator GEN_NEG");
    // Negative and too large for 32 bits, so a value cut short or read as unsigned would show.
    Exec("set generator GEN_NEG to -1234567890123");
    Exec("create generator GEN_ZERO");
    Exec("comment on generator GEN_NEG is 'line1\r\nit''s'");
    Connect();
    TIFGenerators gens(&db);
    gens.Refresh();
    TIFGenerator* neg = gens.FindByName("GEN_NEG");
    TIFGenerator* zero = gens.FindByName("GEN_ZERO");
    ASSERT_TRUE(neg && zero);
    EXPECT_EQ(neg->GetGenValue(), -1234567890123LL);
    EXPECT_EQ(zero->GetGenValue(), 0);
    EXPECT_EQ(neg->GetCommentText(), "line1\r\nit's");
    // Filling in the value and the comment while reading must not count as an edit.
    EXPECT_FALSE(neg->IsModified());

    // This option adds a SET GENERATOR after the CREATE. It is left out for GEN_ZERO, because a
    // new generator starts at 0 anyway.
    db.SetDefinitionOptions(db.DefinitionOptions() | odoSetGenerators);
    QString text;
    neg->GetCreateSQL(text);
    EXPECT_EQ(text, "CREATE GENERATOR GEN_NEG;\r\nSET GENERATOR GEN_NEG TO -1234567890123;");
    zero->GetCreateSQL(text);
    EXPECT_EQ(text, "CREATE GENERATOR GEN_ZERO;");

    // Only the value has changed, so the script sets it and does not create the generator again.
    zero->SetGenValue(-7);
    zero->GetChangesText(text);
    EXPECT_EQ(text, "SET GENERATOR GEN_ZERO TO -7;");
    RunScript(text);
    zero->Refresh();
    EXPECT_EQ(zero->GetGenValue(), -7);

    neg->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP GENERATOR GEN_NEG;");
    EXPECT_EQ(neg->GetDescriptionSQL(false),
              "COMMENT ON GENERATOR GEN_NEG IS 'line1\r\nit''s';");
}

TEST_F(SmallObjects, ExceptionMessagesRoundTripOnUnicodeConnection)
{
    // Mixes both kinds of quotes with characters that no single-byte character set holds together,
    // so a wrong conversion on the way would show.
    const QString message = QString::fromUtf8("It's \"quoted\" – Größe ☃ 東京");
    Exec(QStringLiteral("create exception EX_TEXT '%1'")
             .arg(QString(message).replace("'", "''")));
    Connect();
    TIFExceptions exceptions(&db);
    // Firebird 3 reads messages right on the main connection.
    EXPECT_FALSE(exceptions.UsesSecondConnection());
    TRefreshRequest request;
    exceptions.GetRefreshQuery({}, {}, request);
    // The message is selected as a plain column, with no conversion around it.
    EXPECT_TRUE(request.SQL.contains("e.rdb$exception_name, e.rdb$message,"));
    exceptions.Refresh();
    TIFException* ex = exceptions.FindByName("EX_TEXT");
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->GetExceptMessage(), message);

    QString create;
    ex->GetCreateSQL(create);
    EXPECT_EQ(create, QString::fromUtf8("CREATE EXCEPTION EX_TEXT 'It''s \"quoted\" – Größe ☃ 東京';"));
    // Dropped and made again from its own script, it reads back the same.
    Exec("drop exception EX_TEXT");
    RunScript(create);
    exceptions.Refresh();
    ex = exceptions.FindByName("EX_TEXT");
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->GetExceptMessage(), message);

    // One changed message gives a single ALTER, with the quotes around one doubled.
    ex->SetExceptMessage("new 'one'");
    QString text;
    ex->GetChangesText(text);
    EXPECT_EQ(text, "ALTER EXCEPTION EX_TEXT 'new ''one''';");
    ASSERT_EQ(ex->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(ex->GetCompileSequence()->GetItem(0)->GetKind(), 81);
}

TEST_F(SmallObjects, ExceptionsReadOnASingleByteConnection)
{
    // Set before anything is read, because a Firebird connection gets its character set when it is
    // opened.
    db.SetCharSet("NONE");
    Exec("create exception EX_PLAIN 'plain text'");
    TIFExceptions exceptions(&db);
    EXPECT_FALSE(exceptions.UsesSecondConnection());
    exceptions.Refresh();
    ASSERT_TRUE(exceptions.FindByName("EX_PLAIN"));
    EXPECT_EQ(exceptions.FindByName("EX_PLAIN")->GetExceptMessage(), "plain text");
}

TEST_F(SmallObjects, CommentsWithoutCommentOnBecomeSystemTableUpdates)
{
    TIFDatabase offline;
    // With no server behind it, the database gets updates and deletes on the system tables, where
    // the connected tests above get COMMENT ON and DROP GENERATOR.
    offline.SetOffline(true);
    TIFRoles roles(&offline);
    TIFRole* role = roles.Add();
    role->SetName("R'Q");
    role->SetComment("x");
    // The name is compared as data in a WHERE clause, so it is a string literal with its quote
    // doubled and not an identifier in double quotes.
    EXPECT_EQ(role->GetDescriptionSQL(true),
              "UPDATE RDB$ROLES SET\r\nRDB$DESCRIPTION = :VALUE\r\nWHERE RDB$ROLE_NAME = 'R''Q';");
    TIFGenerators gens(&offline);
    TIFGenerator* gen = gens.Add();
    gen->SetName("G1");
    QString text;
    gen->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DELETE FROM RDB$GENERATORS\r\nWHERE RDB$GENERATOR_NAME = 'G1';");
}
