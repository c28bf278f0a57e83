/*
 * Checks the SQL text produced for domains, without contacting a server. The DomainTexts tests
 * fill a TDomainAlteration by hand, or pass plain strings to the helper functions, and compare the
 * result literally. The DomainObjectsOffline tests drive TIFDomain objects instead:
 * ClearModifications sets the baseline, setters record edits against it, and GetAlterSQL turns the
 * recorded edits into statements. Statement order is part of what is checked, because later
 * statements rely on earlier ones, such as a rename.
 */
#include "ibmodel/IBDomainTexts.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// The database answers from these preset values instead of a connection. Field data and
// collections take its raw pointer, so each test creates the database first, which also makes it
// the last to be destroyed.
std::unique_ptr<TIFDatabase> OfflineDatabase()
{
    auto db = std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetOfflineSQLDialect(3);
    db->SetServerIdentity(2, 3.0);
    return db;
}

// Flattens each statement to its kind number, a space and its SQL, for example "14 ALTER DOMAIN D
// DROP CONSTRAINT;". One list comparison then covers kind, text and order together.
QStringList Texts(const QList<TDomainStatement>& statements)
{
    QStringList out;
    for (const TDomainStatement& s : statements)
        out.append(QString::number(s.Kind) + QLatin1Char(' ') + s.SQL);
    return out;
}

} // namespace

TEST(DomainTexts, AlterClausesByServerAbility)
{
    auto db = OfflineDatabase();
    TIFFieldData type(db.get());
    type.SetDataType(ibftInteger);

    const QString check = QStringLiteral("CHECK (\r\nVALUE > 0\r\n)");
    struct Case {
        const char* what;
        TDomainAlteration a;
        QStringList expected;
    };
    // Returns a fresh value for every block, so flags set for one case do not leak into the next.
    // Type points at the local field data above, which outlives the cases.
    auto base = [&] {
        TDomainAlteration a;
        a.Name = QStringLiteral("D");
        a.Type = &type;
        a.Firebird3 = false;
        return a;
    };
    std::vector<Case> cases;
    {
        // A domain holds a single check, so the former one has to go in a statement of its own
        // before the new one can be added. The new default and the new check then share the second
        // statement.
        TDomainAlteration a = base();
        a.DefaultChanged = true;
        a.DefaultText = QStringLiteral("DEFAULT 0");
        a.CheckChanged = true;
        a.FormerCheck = QStringLiteral("CHECK (VALUE < 10)");
        a.Check = check;
        cases.push_back({"default and replaced check",
                         a,
                         {"14 ALTER DOMAIN D DROP CONSTRAINT;",
                          "14 ALTER DOMAIN D SET DEFAULT 0 ADD " + check + ";"}});
    }
    {
        // A changed flag with an empty new text means removal. As nothing is added, both DROP
        // clauses fit into one statement.
        TDomainAlteration a = base();
        a.DefaultChanged = true;
        a.CheckChanged = true;
        a.FormerCheck = check;
        cases.push_back({"both removed", a, {"14 ALTER DOMAIN D DROP DEFAULT DROP CONSTRAINT;"}});
    }
    {
        TDomainAlteration a = base();
        a.CheckChanged = true;
        // A blank former check counts as no check, so no DROP CONSTRAINT is expected; on a domain
        // without a constraint that clause would have nothing to drop.
        a.FormerCheck = QStringLiteral(" ");
        a.Check = check;
        cases.push_back(
            {"check added to a domain without one", a, {"14 ALTER DOMAIN D ADD " + check + ";"}});
    }
    {
        // The flag says changed but the former and new texts are equal, so the texts decide and no
        // statement results.
        TDomainAlteration a = base();
        a.CheckChanged = true;
        a.FormerCheck = check;
        a.Check = check;
        cases.push_back({"check edited back", a, {}});
    }
    {
        // The rename has to come first, because the two updates after it look the row up under the
        // new name. The name is in double quotes as an identifier, for its space and lower case,
        // but in single quotes where it is a value in the WHERE clause.
        TDomainAlteration a = base();
        a.Name = QStringLiteral("new d");
        a.FormerName = QStringLiteral("OLD");
        a.NotNullChanged = true;
        a.NotNull = true;
        a.CollationChanged = true;
        a.CollateID = 3;
        cases.push_back({"rename, not-null and collation before Firebird 3",
                         a,
                         {"13 ALTER DOMAIN OLD TO \"new d\";",
                          "17 UPDATE RDB$FIELDS SET\r\nRDB$COLLATION_ID = 3\r\nWHERE "
                          "RDB$FIELD_NAME = 'new d';",
                          "16 UPDATE RDB$FIELDS SET\r\nRDB$NULL_FLAG = 1\r\nWHERE "
                          "RDB$FIELD_NAME = 'new d';"}});
        // The previous case holds its own copy, so reusing the variable affects only the new case.
        // CollationChanged is still set here, yet no statement for it is expected, and the null
        // flag now goes through ALTER DOMAIN.
        a.Firebird3 = true;
        a.NotNull = false;
        cases.push_back(
            {"the same on Firebird 3",
             a,
             {"13 ALTER DOMAIN OLD TO \"new d\";", "16 ALTER DOMAIN \"new d\" DROP NOT NULL;"}});
    }
    for (const Case& c : cases)
        EXPECT_EQ(Texts(DomainAlterStatements(db.get(), c.a)), c.expected) << c.what;
}

// One alteration object is carried through all steps, each changing a few fields and inheriting
// the rest, so the steps cannot be reordered freely.
TEST(DomainTexts, TypeAndCharacterSetChanges)
{
    auto db = OfflineDatabase();
    TIFFieldData type(db.get());
    type.SetDataType(ibftInteger);
    TDomainAlteration a;
    a.Name = QStringLiteral("D");
    a.Type = &type;
    a.TypeChanged = true;
    a.CharsetChanged = true;
    a.Firebird3 = true;
    // VARCHAR(10) CHARACTER SET WIN1252 to INTEGER: the charset is gone, nothing for it.
    EXPECT_EQ(Texts(DomainAlterStatements(db.get(), a)),
              QStringList({"15 ALTER DOMAIN D TYPE INTEGER;"}));

    // With both flags still set, the type statement leaves the character set out and a second
    // statement repeats the type with it. ID 4 comes out as UTF8.
    TIFFieldData text(db.get());
    text.SetDataType(ibftVarchar);
    text.SetSize(20);
    text.SetCharacterLen(20);
    text.SetCharacterSetID(4);
    a.Type = &text;
    EXPECT_EQ(Texts(DomainAlterStatements(db.get(), a)),
              QStringList({"15 ALTER DOMAIN D TYPE VARCHAR(20);",
                           "19 ALTER DOMAIN D TYPE VARCHAR(20) CHARACTER SET UTF8;"}));
    // Before Firebird 3 the character set is written straight to the system table, by its ID
    // rather than its name.
    a.Firebird3 = false;
    a.TypeChanged = false;
    EXPECT_EQ(Texts(DomainAlterStatements(db.get(), a)),
              QStringList({"19 UPDATE RDB$FIELDS SET\r\nRDB$CHARACTER_SET_ID = 4\r\nWHERE "
                           "RDB$FIELD_NAME = 'D';"}));

    // Firebird3 is still false here, so the subtype also goes to RDB$FIELDS, under kind 15 like a
    // type change.
    TIFFieldData blob(db.get());
    blob.SetDataType(ibftBlob);
    blob.SetSubType(1);
    a.Type = &blob;
    a.CharsetChanged = false;
    a.SubTypeChanged = true;
    EXPECT_EQ(Texts(DomainAlterStatements(db.get(), a)),
              QStringList({"15 UPDATE RDB$FIELDS SET\r\nRDB$FIELD_SUB_TYPE = 1\r\nWHERE "
                           "RDB$FIELD_NAME = 'D';"}));
    // Without a type the result is empty, even though SubTypeChanged is still set.
    a.Type = nullptr;
    EXPECT_TRUE(DomainAlterStatements(db.get(), a).isEmpty());
}

TEST(DomainTexts, WholeDefinitionUpdateWithoutAlterDomain)
{
    auto db = OfflineDatabase();
    TIFFieldData type(db.get());
    type.SetDataType(ibftVarchar);
    type.SetSize(10);
    type.SetCharacterLen(10);
    type.SetCharacterSetID(2);
    TDomainAlteration a;
    // The apostrophe tests two kinds of quoting: it is doubled inside the string literal 'O''D'
    // but stays single inside the quoted identifier "O'D".
    a.Name = QStringLiteral("O'D");
    a.Type = &type;
    // Without ALTER DOMAIN support the whole definition is written in one UPDATE, even though only
    // the default is flagged as changed.
    a.AlterDomainSupported = false;
    a.NotNull = true;
    // A collation ID of -1 is written as NULL.
    a.CollateID = -1;
    a.Dialect = 1;
    a.OdsMajor = 9;
    a.Offline = false;
    a.DefaultChanged = true;
    a.DefaultText = QStringLiteral("DEFAULT 'x'");
    const QString head = "18 UPDATE RDB$FIELDS SET\r\nRDB$FIELD_TYPE = 37,\r\nRDB$FIELD_LENGTH = "
                         "10,\r\nRDB$CHARACTER_LENGTH = 10,\r\nRDB$FIELD_SCALE = 0,\r\n"
                         "RDB$FIELD_SUB_TYPE = 0,\r\nRDB$SEGMENT_LENGTH = 0,\r\n"
                         "RDB$CHARACTER_SET_ID = 2,\r\nRDB$COLLATION_ID = NULL,\r\n"
                         "RDB$NULL_FLAG = 1";
    const QString where = "\r\nWHERE RDB$FIELD_NAME = 'O''D';";
    const QStringList old = Texts(DomainAlterStatements(db.get(), a));
    // Asserted rather than expected, because the next lines index into the list. The default is
    // not part of the UPDATE and follows as a statement of its own.
    ASSERT_EQ(old.size(), 2);
    EXPECT_EQ(old[0], head + where);
    EXPECT_EQ(old[1], "14 ALTER DOMAIN \"O'D\" SET DEFAULT 'x';");
    // Only the precision column depends on OdsMajor here: 9 leaves it out, 10 writes 0 and 11
    // writes NULL for this VARCHAR.
    a.OdsMajor = 10;
    EXPECT_EQ(Texts(DomainAlterStatements(db.get(), a))[0],
              head + ",\r\nRDB$FIELD_PRECISION = 0" + where);
    a.OdsMajor = 11;
    EXPECT_EQ(Texts(DomainAlterStatements(db.get(), a))[0],
              head + ",\r\nRDB$FIELD_PRECISION = NULL" + where);
    // The script puts a blank line between statements, so the separator in front of the one ALTER
    // DOMAIN is found exactly once.
    EXPECT_EQ(DomainScriptText(DomainAlterStatements(db.get(), a)).count("\r\n\r\nALTER DOMAIN"),
              1);
}

TEST(DomainTexts, CreateAddCheckAndDrop)
{
    auto db = OfflineDatabase();
    // The clauses come in a fixed order, each on its own line, with COLLATE last. The call after
    // this one shows that empty arguments and a false not-null flag leave no line behind.
    EXPECT_EQ(DomainCreateSQL(db.get(), "D", "VARCHAR(5) CHARACTER SET WIN1252", "DEFAULT 'a'",
                              true, "CHECK (\r\nVALUE <> ''\r\n)", "PXW_INTL"),
              "CREATE DOMAIN D AS\r\n  VARCHAR(5) CHARACTER SET WIN1252\r\n  DEFAULT 'a'\r\n  "
              "NOT NULL\r\n  CHECK (\r\nVALUE <> ''\r\n)\r\n  COLLATE PXW_INTL;");
    EXPECT_EQ(DomainCreateSQL(db.get(), "D", "INTEGER", {}, false, {}, {}),
              "CREATE DOMAIN D AS\r\n  INTEGER;");
    EXPECT_EQ(DomainAddCheckSQL(db.get(), "D", "CHECK (VALUE > 0)"),
              "ALTER DOMAIN D ADD CHECK (VALUE > 0);");
    // The last argument chooses between dropping only the check and dropping the domain itself.
    // The lower-case name needs quotes, as the database has dialect 3.
    EXPECT_EQ(DomainDropSQL(db.get(), "D", true), "ALTER DOMAIN D DROP CONSTRAINT;");
    EXPECT_EQ(DomainDropSQL(db.get(), "d", false), "DROP DOMAIN \"d\";");
}

TEST(DomainObjectsOffline, OldServerRenamesByRecreatingAndRewritesRdbFields)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skInterBase, 5.0);
    TIFDomains domains(db.get());
    TIFDomain* d = domains.Add();
    d->SetName("D_OLD");
    d->GetDataType()->SetDataType(ibftInteger);
    // Makes D_OLD the baseline; without this the later SetName would not be a rename of an
    // existing domain.
    d->ClearModifications(false);
    EXPECT_FALSE(d->HasAlterDomain());
    d->SetName("D_NEW");
    EXPECT_TRUE(d->IsRenamed());

    TIFDomain* e = domains.Add();
    e->SetName("D_E");
    e->GetDataType()->SetDataType(ibftInteger);
    e->ClearModifications(false);
    // Only the null flag is edited, but this server version has no ALTER DOMAIN, so the text
    // starts with the field type and rewrites the full row.
    e->SetNotNull(true);
    EXPECT_FALSE(e->IsRenamed());
    QString text;
    e->GetAlterSQL(text);
    EXPECT_TRUE(text.startsWith("UPDATE RDB$FIELDS SET\r\nRDB$FIELD_TYPE = 8,"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("RDB$NULL_FLAG = 1")) << text.toStdString();
}

TEST(DomainObjectsOffline, ChecksAndDefaultsRecordTheirChanges)
{
    auto db = OfflineDatabase();
    TIFDomains domains(db.get());
    TIFDomain* d = domains.Add();
    d->SetName("D");
    d->GetDataType()->SetDataType(ibftInteger);
    d->ClearModifications(false);
    // Edits compare with the state before the first one.
    d->SetCheckSource("CHECK (VALUE > 0)");
    // The condition may be given with or without the CHECK keyword. GetCheckSource returns the
    // bare condition and CheckClause adds the keyword, parentheses and line breaks.
    d->SetCheckSource("VALUE > 1");
    EXPECT_EQ(d->GetCheckSource().toStdString(), "VALUE > 1");
    EXPECT_EQ(d->CheckClause().toStdString(), "CHECK (\r\nVALUE > 1\r\n)");
    // The modification keeps the former text, a single space for a domain that had no check. The
    // second edit must not replace it with "VALUE > 0", or the statement below would drop a
    // constraint the server does not have.
    ASSERT_TRUE(d->ModifyList().FindModification(TIFDomain::mkDomainCheck, {}));
    EXPECT_EQ(d->ModifyList().FindModification(TIFDomain::mkDomainCheck, {})->Text.toStdString(),
              " ");
    d->SetDefaultValue("7");
    EXPECT_EQ(d->DefaultText().toStdString(), "DEFAULT 7");
    EXPECT_EQ(d->GetDefaultValue().toStdString(), "7");
    QString text;
    d->GetAlterSQL(text);
    EXPECT_EQ(text.toStdString(), "ALTER DOMAIN D SET DEFAULT 7 ADD CHECK (\r\nVALUE > 1\r\n);");
    // Setting the same condition again changes nothing.
    d->ClearModifications(false);
    // Outer parentheses are not part of the condition, so this equals the stored "VALUE > 1" and
    // records no change.
    d->SetCheckSource("(VALUE > 1)");
    EXPECT_FALSE(d->IsModified());
}
