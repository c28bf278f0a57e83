/*
 * Runs real GRANT and REVOKE statements and checks that the grants model reads them back and
 * writes the same SQL again. A Refresh of TIBGrants loads the grantees, each TIBGrant holds
 * entries per object and column, and statement text comes out together with a compile sequence
 * that has one item per statement. A privilege state is 0 for none, 1 for granted and 2 for
 * granted with the grant option. Server changes show in the model only after a Refresh, so grants
 * are looked up again after it. The entry list is also tested alone, with no database behind it.
 */
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

struct Grants : LiveDatabaseTest {
    Grants() : LiveDatabaseTest("grants", "Grants") {}
    // The sorted lines without the owner's own privileges, joined by "|".
    static QString Joined(const QString& text)
    {
        // Drops the lines that grant to SYSDBA, with or without the grant option, so the expected
        // lists need to name only what a test granted itself. This holds as long as the test
        // objects belong to SYSDBA.
        QStringList lines = Lines(text);
        lines.removeIf([](const QString& l) { return l.contains(QLatin1String(" TO SYSDBA")); });
        return lines.join(QLatin1Char('|'));
    }
    static QStringList Lines(const QString& text)
    {
        // Statements are separated by CRLF, and a trailing separator yields no empty line. Sorting
        // makes comparisons independent of the order in which the statements were written, so a
        // test that cares about order must compare the raw text.
        QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }
};

} // namespace

TEST_F(Grants, EveryKindReadBackAsGrantedAndChangesOnly)
{
    Exec("create table T1 (C1 integer, C2 integer)");
    Exec("create procedure P1 as begin end");
    Exec("create function F1 returns integer as begin return 1; end");
    Exec("create generator G1");
    Exec("create exception E1 'x'");
    Exec("create role R1");
    const QStringList granted = {
        "GRANT SELECT ON T1 TO U1 WITH GRANT OPTION;",
        "GRANT UPDATE(C1) ON T1 TO U1;",
        "GRANT EXECUTE ON PROCEDURE P1 TO U1;",
        "GRANT EXECUTE ON FUNCTION F1 TO U1;",
        "GRANT USAGE ON GENERATOR G1 TO U1;",
        "GRANT USAGE ON EXCEPTION E1 TO U1;",
        "GRANT CREATE TABLE TO U1 WITH GRANT OPTION;",
        "GRANT SELECT ON T1 TO ROLE_ONLY_RDR;",
        "GRANT EXECUTE ON PROCEDURE P1 TO PROCEDURE P1;",
    };
    // The semicolon ends a statement in a script but is not part of the SQL the server takes, so
    // the last character is cut off before execution.
    for (const QString& sql : granted)
        Exec(sql.chopped(1));
    Exec("grant R1 to U1");
    // U2 gets the role and nothing else, which sets up the check below that membership alone makes
    // no grant.
    Exec("grant R1 to U2");

    ASSERT_TRUE(db.Connect());
    TIBGrants grants(&db);
    grants.Refresh();
    // A grantee with role membership only has no grant item.
    EXPECT_EQ(grants.FindGrant("U2", 0), nullptr);
    TIBGrant* u1 = grants.FindGrant("U1", 1);
    ASSERT_TRUE(u1);
    // The arguments are object, column, privilege and object kind. In these calls privilege 1 is
    // SELECT, 5 UPDATE, 6 EXECUTE and 10 USAGE; kind 1 is a table, 12 a function and 7 a
    // generator. SELECT was granted with the grant option, hence 2.
    EXPECT_EQ(u1->GetPrivilegeState("T1", {}, 1, 1), 2);
    EXPECT_EQ(u1->GetPrivilegeState("T1", "C1", 5, 1), 1);
    // The result is a bit mask indexed by privilege number: UPDATE is 5, and 1 shifted left by 5
    // is 0x20.
    EXPECT_EQ(u1->GetColumnPrivileges("T1"), 0x20);
    EXPECT_EQ(u1->GetPrivilegeState("F1", {}, 6, 12), 1);
    EXPECT_EQ(u1->GetPrivilegeState("G1", {}, 10, 7), 1);
    // The object-level entry stands before its column entry.
    const TIFObjPermissions& entries = u1->Permissions();
    EXPECT_LT(entries.IndexOf(entries.FindPermission("T1", {}, 1)),
              entries.IndexOf(entries.FindPermission("T1", "C1", 1)));

    QString text = u1->GetPermissionsSQL(nullptr, {}, 0);
    QStringList expected;
    // Keeps the seven statements whose grantee is the user U1. The one for ROLE_ONLY_RDR and the
    // one for procedure P1 belong to other grants.
    for (const QString& sql : granted)
        if (sql.endsWith("TO U1;") || sql.endsWith("TO U1 WITH GRANT OPTION;"))
            expected << sql;
    expected.sort();
    EXPECT_EQ(Lines(text), expected) << text.toStdString();
    // With a null sequence the statements go into the grant's own compile sequence, one item for
    // each of the seven lines.
    EXPECT_EQ(u1->GetCompileSequence()->Count(), expected.size());
    TIBGrant* proc = grants.FindGrant("P1", 3);
    ASSERT_TRUE(proc);
    EXPECT_EQ(proc->GetPermissionsSQL(nullptr, {}, 0), "GRANT EXECUTE ON PROCEDURE P1 TO PROCEDURE P1;");
    EXPECT_EQ(u1->GetPermissionsSQL(nullptr, "t1", 1).isEmpty(), true) << "dialect 3 compares exactly";
    EXPECT_EQ(Lines(u1->GetPermissionsSQL(nullptr, "T1", 1)),
              QStringList({"GRANT SELECT ON T1 TO U1 WITH GRANT OPTION;",
                           "GRANT UPDATE(C1) ON T1 TO U1;"}));

    // Revoked on the server and granted again from the generated text: the same read back.
    for (const QString& line : Lines(text)) {
        QString revoke = line;
        // The order of the replacements matters. The grant option has to go first, or the "GRANT "
        // inside it would be turned into "REVOKE " too. "GRANT SELECT ON T1 TO U1 WITH GRANT
        // OPTION" becomes "REVOKE SELECT ON T1 FROM U1".
        revoke.replace(" WITH GRANT OPTION", "").replace("GRANT ", "REVOKE ").replace(" TO ", " FROM ");
        Exec(revoke.chopped(1));
    }
    grants.Refresh();
    EXPECT_EQ(grants.FindGrant("U1", 1), nullptr);
    for (const QString& line : Lines(text))
        Exec(line.chopped(1));
    grants.Refresh();
    u1 = grants.FindGrant("U1", 1);
    ASSERT_TRUE(u1);
    EXPECT_EQ(Lines(u1->GetPermissionsSQL(nullptr, {}, 0)), expected);

    // Changes only: the grant option taken away, UPDATE(C1) removed, INSERT added.
    u1->SetObjectPrivilege("T1", {}, 1, 1, 1);
    // Here the state comes before the privilege: state 1 for privilege 2, INSERT. The line above
    // lowers SELECT from 2 to 1, and the line below sets UPDATE on C1 to 0.
    u1->SetObjectPrivilege("T1", {}, 1, 2, 1);
    u1->SetObjectPrivilege("T1", "C1", 0, 5, 1);
    EXPECT_TRUE(u1->IsModified());
    EXPECT_EQ(u1->GetColumnPrivileges("T1"), 0);
    // The earlier call to GetPermissionsSQL filled this same sequence, so it is emptied to let the
    // count below cover the three changes alone.
    u1->GetCompileSequence()->Clear();
    u1->GetAlterSQL(text);
    EXPECT_EQ(text, "REVOKE GRANT OPTION FOR SELECT ON T1 FROM U1;\r\n"
                    "GRANT INSERT ON T1 TO U1;\r\n"
                    "REVOKE UPDATE(C1) ON T1 FROM U1;");
    ASSERT_EQ(u1->GetCompileSequence()->Count(), 3);
    // Items follow the order of the text: the first is the REVOKE of the grant option, the second
    // the GRANT of INSERT, and their kinds differ.
    EXPECT_EQ(u1->GetCompileSequence()->GetItem(0)->GetKind(), 143);
    EXPECT_EQ(u1->GetCompileSequence()->GetItem(1)->GetKind(), 142);
    for (const QString& line : text.split("\r\n"))
        Exec(line.chopped(1));
    // The edits are now on the server, so the current states become the unmodified ones. Without
    // this step the grant would still report changes that were already executed.
    u1->Permissions().CommitStates();
    EXPECT_FALSE(u1->IsModified());
    grants.Refresh();
    u1 = grants.FindGrant("U1", 1);
    ASSERT_TRUE(u1);
    EXPECT_EQ(u1->GetPrivilegeState("T1", {}, 1, 1), 1);
    EXPECT_EQ(u1->GetPrivilegeState("T1", {}, 2, 1), 1);
    EXPECT_EQ(u1->GetPrivilegeState("T1", "C1", 5, 1), 0);

    QList<QPair<QString, int>> list;
    grants.GetObjectGrantees("T1", 1, list);
    EXPECT_TRUE(list.contains(qMakePair(QString("U1"), 1)));
    // No role of this name was created, so the server takes the grantee for a user and the number
    // beside it is 1, as for U1.
    EXPECT_TRUE(list.contains(qMakePair(QString("ROLE_ONLY_RDR"), 1)));
}

TEST_F(Grants, StatementsWithoutCollectionOrChangesAreEmpty)
{
    TIBGrant loose;
    loose.SetName("U1");
    loose.SetGranteeType(1);
    loose.SetObjectPrivilege("T1", {}, 1, 1, 1);
    // The grant holds a privilege but belongs to no TIBGrants, and then no text is written at all.
    EXPECT_TRUE(loose.GetPermissionsSQL(nullptr, {}, 0).isEmpty());

    TIBGrants grants(&db);
    TIBGrant* grant = grants.AddGrant("U1", 1);
    TIFObjPermission* entry = grant->Permissions().FindOrAddPermission("T1", {}, 1);
    entry->LoadPrivilege(1, 1, true);
    // The privilege was loaded, not edited, so there is no change to write.
    EXPECT_TRUE(grant->GetEntrySQL(entry, grant->GetCompileSequence(), true).isEmpty());
    // Kind 11 (an external function) admits nothing.
    grant->SetObjectPrivilege("UDF1", {}, 1, 6, 11);
    EXPECT_TRUE(grant->GetPermissionsSQL(nullptr, "UDF1", 11).isEmpty());
    // The entry was made for the whole table with an empty column name, so it has no column at
    // index 0.
    EXPECT_THROW(entry->GetColumn(0), Exception);
}

TEST_F(Grants, ObjectGrantsWrittenCopiedAndRegranted)
{
    Exec("create table T1 (ID integer, C2 integer)");
    Exec("create table T2 (ID integer)");
    Exec("create view V1 as select ID from T1");
    Exec("create procedure P1 as declare variable n integer; begin select count(*) from T1 "
         "into :n; end");
    Exec("create generator G1");
    Exec("create role R1");
    const QStringList onT1 = {
        "GRANT SELECT ON T1 TO U_A WITH GRANT OPTION;",
        "GRANT UPDATE(C2) ON T1 TO R1;",
        "GRANT INSERT, DELETE ON T1 TO U_B;",
    };
    for (const QString& sql : onT1)
        Exec(sql.chopped(1));
    // T2 plays no part in the statements for T1; it serves to show later that a copied grant
    // brings its other entries along.
    Exec("grant select on T2 to U_A");
    Exec("grant select on T1 to procedure P1");
    Exec("grant select on T1 to view V1");
    Exec("grant execute on procedure P1 to U_B");
    Exec("grant usage on generator G1 to U_B");
    ASSERT_TRUE(db.Connect());

    TIBGrants grants(&db);
    grants.Refresh();
    TIFCompileSequence sequence(nullptr);
    // Unlike GetPermissionsSQL, this call has no sequence of its own to fall back on: a null one
    // gives empty text.
    EXPECT_TRUE(grants.GetObjectGrantsSQL(nullptr, "T1", false, ifobTable).isEmpty());
    const QString t1 = grants.GetObjectGrantsSQL(&sequence, "T1", false, ifobTable);
    // Users, roles and triggers only; the procedure and view grantees come with
    // their own objects. The owner's own privileges are listed as the server has them.
    QStringList expected = onT1;
    expected.sort();
    EXPECT_EQ(Joined(t1).toStdString(), expected.join('|').toStdString());
    EXPECT_TRUE(t1.contains("TO SYSDBA WITH GRANT OPTION;")) << t1.toStdString();
    // Three statements from the list above and one for the owner SYSDBA, which Joined hides from
    // the text comparison.
    EXPECT_EQ(sequence.Count(), 4);

    TIFCompileSequence procSequence(nullptr);
    const QString p1 = grants.GetObjectGrantsSQL(&procSequence, "P1", false, ifobProcedure);
    // For a procedure the text covers both directions: who may execute P1, and what P1 itself may
    // do on T1. With the owner's statement that makes three items.
    EXPECT_EQ(Joined(p1).toStdString(),
              "GRANT EXECUTE ON PROCEDURE P1 TO U_B;|GRANT SELECT ON T1 TO PROCEDURE P1;");
    EXPECT_EQ(procSequence.Count(), 3);
    TIFCompileSequence genSequence(nullptr);
    EXPECT_EQ(
        Joined(grants.GetObjectGrantsSQL(&genSequence, "G1", false, ifobGenerator)).toStdString(),
        "GRANT USAGE ON GENERATOR G1 TO U_B;");
    TIFCompileSequence viewSequence(nullptr);
    EXPECT_TRUE(Joined(grants.GetObjectGrantsSQL(&viewSequence, "V1", false, ifobView))
                    .endsWith("GRANT SELECT ON T1 TO VIEW V1;"));

    // Copies: the grantees with privileges on the object, then the object's own grant.
    TIBGrants copy(&db);
    grants.CopyObjectGrants(&copy, "T1", false, ifobTable);
    QStringList copied;
    for (int i = 0; i < copy.Count(); ++i)
        copied << QString::fromUtf8(copy.GetItem(i)->GetName()) + QLatin1Char('/') +
                      QString::number(copy.GetItem(i)->GetGranteeType());
    // Sorted because only the set of grantees matters here. In "R1/2" the number is the grantee
    // type: 1 for a user, 2 for a role, 3 for a procedure.
    copied.sort();
    EXPECT_EQ(copied.join(',').toStdString(), "R1/2,SYSDBA/1,U_A/1,U_B/1");
    TIBGrant* ua = copy.FindGrant("U_A", 1);
    ASSERT_TRUE(ua);
    EXPECT_EQ(ua->GetPrivilegeState("T1", {}, 1, 1), 2);
    // A copied grant keeps all its entries.
    EXPECT_EQ(ua->GetPrivilegeState("T2", {}, 1, 1), 1);
    EXPECT_FALSE(ua->IsModified());
    grants.CopyObjectGrants(&copy, "P1", false, ifobProcedure);
    copied.clear();
    for (int i = 0; i < copy.Count(); ++i)
        copied << QString::fromUtf8(copy.GetItem(i)->GetName()) + QLatin1Char('/') +
                      QString::number(copy.GetItem(i)->GetGranteeType());
    // U_A and R1 are gone, so copying empties the target first. The list is left unsorted on
    // purpose of the check: P1's own grant has to come after the grantees.
    EXPECT_EQ(copied.join(',').toStdString(), "SYSDBA/1,U_B/1,P1/3");

    // The written statements grant again exactly what was granted.
    Exec("revoke all on T1 from U_A");
    Exec("revoke all on T1 from U_B");
    Exec("revoke all on T1 from R1");
    TIBGrants afterRevoke(&db);
    afterRevoke.Refresh();
    TIFCompileSequence none(nullptr);
    const QString left = afterRevoke.GetObjectGrantsSQL(&none, "T1", false, ifobTable);
    EXPECT_TRUE(Joined(left).isEmpty()) << left.toStdString();
    // Takes the statements from the sequence filled before the revokes. SYSDBA's is skipped
    // because the owner's privileges were never revoked.
    for (int i = 0; i < sequence.Count(); ++i)
        if (!sequence.GetItem(i)->GetSQLText().contains("SYSDBA"))
            Exec(sequence.GetItem(i)->GetSQLText().chopped(1));
    TIBGrants reread(&db);
    reread.Refresh();
    TIFCompileSequence again(nullptr);
    const QString regranted = reread.GetObjectGrantsSQL(&again, "T1", false, ifobTable);
    EXPECT_EQ(Joined(regranted).toStdString(), expected.join('|').toStdString());
}

TEST(GrantEntries, InsertedEntriesAndDiscardedEdits)
{
    TIBGrant grant;
    TIFObjPermissions& entries = grant.Permissions();
    TIFObjPermission* a = entries.FindOrAddPermission("T1", {}, 1);
    a->LoadPrivilege(1, 2, true);
    // The new entry takes index 0 and pushes the existing one to 1, while Add puts its entry at
    // the end.
    TIFObjPermission* first = entries.InsertItem(0);
    EXPECT_EQ(entries.IndexOf(first), 0);
    EXPECT_EQ(entries.IndexOf(a), 1);
    TIFObjPermission* last = entries.Add();
    ASSERT_EQ(entries.Count(), 3);
    EXPECT_EQ(entries.GetItem(2), last);
    a->SetPrivilege(1, 0);
    ASSERT_TRUE(entries.HasModifiedItems());
    // After the call with true the list still counts as modified. After the one with false nothing
    // is modified, and SELECT is back at its loaded 2 instead of the edited 0.
    entries.ClearItemModifications(true);
    EXPECT_TRUE(entries.HasModifiedItems());
    entries.ClearItemModifications(false);
    EXPECT_FALSE(entries.HasModifiedItems());
    EXPECT_EQ(a->GetPrivilege(1), 2);
}

// The comment line before an object's grants stays one comment whatever the name holds.
TEST_F(Grants, CommentBeforeGrantsSurvivesANameWithACommentEnd)
{
    Exec("create table \"A*/B\" (ID integer)");
    Exec("grant select on \"A*/B\" to U_A");
    ASSERT_TRUE(db.Connect());
    TIBGrants grants(&db);
    grants.Refresh();
    QString text;
    TIFCompileSequence sequence(nullptr);
    // Copied unchanged into the comment, the name would end it after "A", and the rest of the line
    // would be read as SQL. So the first line may hold a single comment end, its own, while the
    // quoted name in the GRANT keeps its exact characters.
    AddGrantStatements(&grants, QStringLiteral("A*/B"), ifobTable, true, text, &sequence);
    ASSERT_TRUE(text.startsWith(QLatin1String("/* "))) << text.toStdString();
    const QString first = text.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(first.endsWith(QLatin1String("*/"))) << first.toStdString();
    EXPECT_EQ(first.count(QLatin1String("*/")), 1) << first.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("GRANT SELECT ON \"A*/B\" TO U_A;"))) << text.toStdString();
}
