// Domains read from the server, written, run in a fresh database, read and written again;
// alteration sequences run on the server and read back.
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBMeta.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

// One domain per type or clause. The names start with D_, which the catalog query below filters
// on, and a later test picks D_INT by its index 1, so new entries belong at the end.
const char* const Domains[] = {
    "CREATE DOMAIN D_SMALL SMALLINT DEFAULT 0 NOT NULL",
    "CREATE DOMAIN D_INT INTEGER CHECK (VALUE > 0)",
    "CREATE DOMAIN D_BIG BIGINT",
    "CREATE DOMAIN D_NUM NUMERIC(15,2) DEFAULT 1.5",
    "CREATE DOMAIN D_DEC DECIMAL(9,3)",
    "CREATE DOMAIN D_FLOAT FLOAT",
    "CREATE DOMAIN D_DOUBLE DOUBLE PRECISION",
    "CREATE DOMAIN D_DATE DATE DEFAULT CURRENT_DATE",
    "CREATE DOMAIN D_TIME TIME",
    "CREATE DOMAIN D_TS TIMESTAMP DEFAULT CURRENT_TIMESTAMP",
    "CREATE DOMAIN D_CHAR CHAR(3) CHARACTER SET WIN1252 DEFAULT 'a''b' COLLATE PXW_INTL",
    "CREATE DOMAIN D_VC VARCHAR(20) NOT NULL CHECK (VALUE <> '')",
    "CREATE DOMAIN D_OCT VARCHAR(10) CHARACTER SET OCTETS",
    "CREATE DOMAIN D_BLOB BLOB SUB_TYPE TEXT SEGMENT SIZE 100",
    "CREATE DOMAIN D_BIN BLOB SUB_TYPE 0",
    "CREATE DOMAIN D_BOOL BOOLEAN DEFAULT TRUE",
    "CREATE DOMAIN D_ARR INTEGER[5,0:3]",
    "CREATE DOMAIN D_ARRC VARCHAR(5)[2]",
};

struct DomainObjects : LiveDatabaseTest {
    DomainObjects() : LiveDatabaseTest("domobj", "domobj") {}
    // The changes of a domain: its script text, run on the server; the domain re-read.
    std::string Apply(TIFDomain* domain)
    {
        // The text is taken while the changes are still pending. Once the sequence has run,
        // Refresh replaces the edited state with what the server stored, so checks after Apply see
        // server values.
        QString text;
        domain->GetChangesText(text);
        RunSequence(admin, domain);
        domain->Refresh();
        return text.toStdString();
    }
};

// Collects the CREATE text of the user domains in collection order. System domains are skipped, so
// the count can be compared with the list above and the texts with those of another database.
QStringList CreateTexts(TIFDomains& domains)
{
    QStringList texts;
    for (int32_t i = 0; i < domains.Count(); ++i) {
        TIFDomain* d = domains.GetItem(i);
        if (d->GetSystem())
            continue;
        QString text;
        d->GetCreateSQL(text);
        texts.append(text);
    }
    return texts;
}

} // namespace

TEST_F(DomainObjects, EveryTypeRoundTrips)
{
    for (const char* sql : Domains)
        Exec(sql);
    Exec("COMMENT ON DOMAIN D_INT IS 'positive'");
    ASSERT_TRUE(db.Connect());
    TIFDomains domains(&db);
    domains.Refresh();
    const QStringList texts = CreateTexts(domains);
    // Also shows that the system flag is set correctly: a system domain taken for a user one would
    // raise the count.
    ASSERT_EQ(texts.size(), int(std::size(Domains))) << texts.join("\n").toStdString();

    TIFDomain* arr = domains.FindByName("D_ARR");
    ASSERT_TRUE(arr);
    // A lower bound of 1 is the default and is left out, so the first dimension reads 5, while 0:3
    // keeps its bound.
    EXPECT_EQ(arr->GetDataType()->Dimensions().toStdString(), "[5,0:3]");
    TIFDomain* vc = domains.FindByName("D_VC");
    ASSERT_TRUE(vc);
    EXPECT_TRUE(vc->GetNotNull());
    // The source is held without the CHECK keyword and its parentheses, ready to be compared with
    // later edits.
    EXPECT_EQ(vc->GetCheckSource().toStdString(), "VALUE <> ''");
    // Loading from the server goes through the same object that records edits, but must not leave
    // any recorded.
    EXPECT_FALSE(vc->IsModified());
    TIFDomain* ch = domains.FindByName("D_CHAR");
    ASSERT_TRUE(ch);
    QString text;
    ch->GetCreateSQL(text);
    // The doubled apostrophe of the default survives reading and writing, and the character set
    // stays with the type while COLLATE moves to the end.
    EXPECT_EQ(text.toStdString(), "CREATE DOMAIN D_CHAR AS\r\n  CHAR(3) CHARACTER SET WIN1252\r\n  "
                                  "DEFAULT 'a''b'\r\n  COLLATE PXW_INTL;");
    TIFDomain* di = domains.FindByName("D_INT");
    ASSERT_TRUE(di);
    EXPECT_EQ(di->GetCommentText().toStdString(), "positive");
    EXPECT_EQ(di->GetDescriptionSQL(false).toStdString(), "COMMENT ON DOMAIN D_INT IS 'positive';");
    // The name may or may not exist on the server; if it does, it has to be flagged as a system
    // domain.
    EXPECT_TRUE(domains.FindByName("RDB$1") == nullptr || domains.FindByName("RDB$1")->GetSystem());

    IscTestDb second;
    std::unique_ptr<TIFDatabase> copy(CreateMetaObject<TIFDatabase>(nullptr));
    ASSERT_TRUE(Open(second, *copy, "domobj2"));
    for (const QString& t : texts) {
        QString sql = t;
        // The generated text ends in a semicolon, which separates statements in a script and is
        // not part of the SQL the server accepts.
        sql.chop(1);
        ASSERT_TRUE(second.exec(sql)) << sql.toStdString() << second.error().toStdString();
    }
    ASSERT_TRUE(copy->Connect());
    TIFDomains copies(copy.get());
    copies.Refresh();
    EXPECT_EQ(CreateTexts(copies), texts);
    // Equal texts alone would not reveal an attribute that is lost in both directions, so the
    // stored columns are compared as well. Ordering by name makes the row lists comparable.
    const QString stored = QStringLiteral(
        "select rdb$field_name, rdb$field_type, rdb$field_sub_type, rdb$field_length, "
        "rdb$field_scale, rdb$field_precision, rdb$character_length, rdb$character_set_id, "
        "rdb$collation_id, rdb$null_flag, rdb$dimensions, rdb$segment_length from rdb$fields "
        "where rdb$field_name starting with 'D_' order by 1");
    QList<QStringList> a, b;
    ASSERT_TRUE(admin.query(stored, &a));
    ASSERT_TRUE(second.query(stored, &b));
    EXPECT_EQ(a, b);
    Close(second, *copy);
}

TEST_F(DomainObjects, AlterationSequencesRunOnTheServer)
{
    for (const char* sql : Domains)
        Exec(sql);
    ASSERT_TRUE(db.Connect());
    TIFDomains domains(&db);
    domains.Refresh();

    TIFDomain* di = domains.FindByName("D_INT");
    ASSERT_TRUE(di);
    di->SetDefaultValue("5");
    di->SetCheckSource("VALUE > 10");
    // D_INT was created with a check, so the old constraint is dropped first and the new one is
    // added together with the default.
    EXPECT_EQ(Apply(di), "ALTER DOMAIN D_INT DROP CONSTRAINT;\r\n\r\nALTER DOMAIN D_INT SET "
                         "DEFAULT 5 ADD CHECK (\r\nVALUE > 10\r\n);");
    EXPECT_EQ(di->DefaultText().toStdString(), "DEFAULT 5");
    EXPECT_EQ(di->GetCheckSource().toStdString(), "VALUE > 10");
    EXPECT_FALSE(di->IsModified());

    // Empty strings remove the default and the check; with nothing to add, one statement is
    // enough.
    di->SetDefaultValue("");
    di->SetCheckSource("");
    EXPECT_EQ(Apply(di), "ALTER DOMAIN D_INT DROP DEFAULT DROP CONSTRAINT;");
    EXPECT_TRUE(di->DefaultText().isEmpty());
    EXPECT_TRUE(di->CheckClause().isEmpty());

    TIFDomain* vc = domains.FindByName("D_VC");
    ASSERT_TRUE(vc);
    vc->SetNotNull(false);
    EXPECT_EQ(Apply(vc), "ALTER DOMAIN D_VC DROP NOT NULL;");
    EXPECT_FALSE(vc->GetNotNull());

    TIFDomain* small = domains.FindByName("D_SMALL");
    ASSERT_TRUE(small);
    // The new type is built in a detached copy, so only the data type differs from the present
    // one. Handing the copy back through SetDataType lets the domain record the change.
    TIFFieldData wider(nullptr);
    wider.Assign(small->GetDataType());
    wider.SetDataType(ibftInteger);
    small->SetDataType(&wider);
    EXPECT_EQ(Apply(small), "ALTER DOMAIN D_SMALL TYPE INTEGER;");
    EXPECT_EQ(small->GetDataType()->DataType(), ibftInteger);
    // The type change must not disturb the other attributes, here the NOT NULL from the CREATE
    // statement.
    EXPECT_TRUE(small->GetNotNull());

    // On Firebird 3 a collation change alone yields nothing.
    TIFDomain* ch = domains.FindByName("D_CHAR");
    ASSERT_TRUE(ch);
    ch->SetCollateID(0);
    QString text;
    ch->GetChangesText(text);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();

    TIFDomain* dbl = domains.FindByName("D_DOUBLE");
    ASSERT_TRUE(dbl);
    EXPECT_FALSE(dbl->IsRenamed());
    dbl->SetName("D_RENAMED");
    dbl->GetChangesText(text);
    EXPECT_EQ(text.toStdString(), "ALTER DOMAIN D_DOUBLE TO D_RENAMED;");
    // GetChangesText has left its statement in the compile sequence too. A rename is marked with
    // its own kind there.
    ASSERT_EQ(dbl->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(dbl->GetCompileSequence()->GetItem(0)->GetKind(), sRenamingDomain);
    RunSequence(admin, dbl);
    // The whole collection is read again, not just the one domain, to show that the old name is
    // gone as well as the new one present.
    domains.Refresh();
    EXPECT_TRUE(domains.FindByName("D_RENAMED"));
    EXPECT_FALSE(domains.FindByName("D_DOUBLE"));

    TIFDomain* big = domains.FindByName("D_BIG");
    ASSERT_TRUE(big);
    big->GetDropSQLFor({}, text);
    EXPECT_EQ(text.toStdString(), "DROP DOMAIN D_BIG;");
    // With this option the drop text removes only the constraint and leaves the domain. The bit is
    // added to the options already set, so the others are kept.
    db.SetDefinitionOptions(db.DefinitionOptions() | odoAlterDomainCheck);
    big->GetDropSQLFor({}, text);
    EXPECT_EQ(text.toStdString(), "ALTER DOMAIN D_BIG DROP CONSTRAINT;");
}

TEST_F(DomainObjects, CheckPassAndNamesRefresh)
{
    // This is D_INT, picked by its position in the array.
    Exec(Domains[1]);
    Exec("CREATE TABLE T_REF (ID INTEGER)");
    // The table has to exist before a check can select from it, hence the order of these
    // statements.
    Exec("CREATE DOMAIN D_REF INTEGER CHECK (VALUE IN (SELECT ID FROM T_REF))");
    ASSERT_TRUE(db.Connect());
    Exec("COMMENT ON DOMAIN D_INT IS 'names'");
    TIFDomains domains(&db);
    // A cached database loads each domain from its names row.
    db.Cached = true;
    domains.RefreshNames();
    db.Cached = false;
    TIFDomain* di = domains.FindByName("D_INT");
    ASSERT_TRUE(di);
    EXPECT_FALSE(di->GetSystem());
    EXPECT_EQ(di->GetCommentText().toStdString(), "names");
    ASSERT_TRUE(domains.FindByName("RDB$FIELD_NAME"));
    EXPECT_TRUE(domains.FindByName("RDB$FIELD_NAME")->GetSystem());
    domains.Refresh();
    // Looked up again after the full refresh instead of going on with the pointer obtained before
    // it.
    di = domains.FindByName("D_INT");
    ASSERT_TRUE(di);

    // The two options split the creation of a domain into passes. With odoAlterDomainCheck set,
    // the create text only adds the check to an existing domain, and its compile step is marked as
    // altering.
    db.SetDefinitionOptions(db.DefinitionOptions() | odoAlterDomainCheck | odoSkipDomainChecks);
    QString text;
    di->GetCreateSQL(text);
    EXPECT_EQ(text.toStdString(), "ALTER DOMAIN D_INT ADD CHECK (VALUE > 0);");
    EXPECT_EQ(di->GetCompileSequence()->GetItem(0)->GetKind(), sAlteringDomain);
    // Clears one bit and keeps odoSkipDomainChecks, which gives the other pass: the domain is
    // created without its check.
    db.SetDefinitionOptions(db.DefinitionOptions() &
                            ~TObjectDefinitionOptions(odoAlterDomainCheck));
    di->GetCreateSQL(text);
    EXPECT_EQ(text.toStdString(), "CREATE DOMAIN D_INT AS\r\n  INTEGER;");

    TIFDomain* ref = domains.FindByName("D_REF");
    ASSERT_TRUE(ref);
    // The check is parsed for the objects it uses. Only the table is reported for this one, not
    // its column ID.
    const QList<TParsedReference>& uses = ref->GetCheckDependencies();
    ASSERT_EQ(uses.size(), 1);
    EXPECT_EQ(uses[0].Name.toStdString(), "T_REF");
    EXPECT_EQ(uses[0].ObjectType, int(ifobTable));
}
