/*
 * Checks how a TIFDatabase turns recorded changes into script text and into a compile sequence,
 * where a statement carries a kind number beside its SQL. The usual path is to change the model,
 * ask for GetDefinitionText or GetAlterStatement, and then read CompileSequence, which those calls
 * fill. Two hooks that belong to no single database let a test replace the collections' scripts
 * and the running of the sequence, so they have to be reset after use. The last test saves a
 * registration to a file and loads it again.
 */
#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/util/StringHelpers.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString. The macros open that namespace when Qt is built with one and expand to
// nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// GoogleTest constructs a new fixture object for each test, so every test starts with its own
// database and no changes left from another.
struct DatabaseLevel : ::testing::Test {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    void SetUp() override
    {
        db->SetOffline(true);
        db->SetServerIdentity(skFirebird, 3.0);
        // The version alone does not settle what the database can do: IsFirebird3Capable, for one,
        // stays false at 3.0 until the argument-of-column flag is set.
        db->SetIsParamCollationSupported(true);
        db->SetIsParamOfColumnSupported(true);
        db->SetIsArgOfColumnSupported(true);
        db->SetAlias("main");
        db->ClearModifications(false); // an existing registration, nothing to create
    }
    void TearDown() override
    {
        // The hooks outlive the test, while the lambdas put into them capture its local variables
        // by reference. Left in place, they would be called by a later test after those variables
        // are gone.
        DatabaseCollectionChangesHook() = nullptr;
        CompileExecutorHook() = nullptr;
    }
    // Joins kind and text into one string, such as "24 DROP TABLE T_OLD;", so that one comparison
    // checks the number, the SQL and the order together.
    static QStringList Texts(TIFCompileSequence* sequence)
    {
        QStringList list;
        for (int64_t i = 0; i < sequence->Count(); ++i)
            list.append(QString::number(sequence->GetStatement(i)->Kind) + " " +
                        sequence->GetStatement(i)->GetSQLText());
        return list;
    }
};

} // namespace

// Dropped objects and statements queued as they are keep their own record kinds; both run
// in recorded order, a drop named by its object's drop kind.
TEST_F(DatabaseLevel, DropRecordsAndReadyStatementsRunInOrderUnderTheirOwnKinds)
{
    // If the two kinds had the same number, the records compared below could not tell a queued
    // statement from a dropped object.
    static_assert(TIFDatabase::mkReadyStatement != mkSubDropped);
    TIFTable* table = db->GetTables()->Add();
    table->SetName("T_OLD");
    TIFGenerator* generator = db->GetGenerators(false)->Add();
    generator->SetName("G_OLD");
    // Empties the change list after the setup, so that the records read below come from the three
    // drops alone.
    db->ClearModifications(false);

    db->GetTables()->DeleteItem(db->GetTables()->IndexOfObject(table), true);
    db->DropJournal();
    db->GetGenerators(false)->DeleteItem(0, true);

    TModifyList& list = db->ModifyList();
    QStringList records;
    // A record becomes its kind, a space and its details joined by commas: kind 5 with the details
    // 24 and T_OLD gives "5 24,T_OLD". The 24 is the drop kind that the finished statement carries
    // later.
    for (int32_t i = 0; i < list.Count(); ++i)
        records << QString::number(list.Item(i)->Kind) + " " + list.Item(i)->Details.join(',');
    const QString ready = QString::number(TIFDatabase::mkReadyStatement);
    // The single DropJournal call leaves two records, the archive (127) before the journal (125),
    // with the alias from SetUp as their detail. They stand between the table and the generator
    // because the call was made between those two deletions.
    EXPECT_EQ(records, (QStringList{"5 24,T_OLD", ready + " 127,main", ready + " 125,main", "5 95,G_OLD"}));

    // Called for its side effect: building the script fills the compile sequence, and the returned
    // text is not needed here.
    db->GetDefinitionText();
    const QStringList statements = Texts(db->CompileSequence());
    ASSERT_EQ(statements.size(), 4) << statements.join('\n').toStdString();
    EXPECT_EQ(statements[0], QString("24 DROP TABLE T_OLD;"));
    EXPECT_EQ(statements[1], QString("127 DROP JOURNAL ARCHIVE"));
    EXPECT_EQ(statements[2], QString("125 DROP JOURNAL"));
    EXPECT_TRUE(statements[3].startsWith("95 DROP ")) << statements[3].toStdString();
}

// The stack saves options and terminator; popping an empty stack changes
// nothing; the compile set switches the listed options and the terminator.
TEST_F(DatabaseLevel, DefinitionOptionsStack)
{
    const TObjectDefinitionOptions start = odoSkipTriggers | odoTableWithoutSubobjs |
                                           odoDBDefIncludePassword | odoIncludeComputedBy;
    db->SetDefinitionOptions(start);
    db->SetTerminator("!!");
    db->PopDefinitionOptions();
    EXPECT_EQ(db->DefinitionOptions(), start);
    EXPECT_EQ(db->Terminator(), QString("!!"));

    db->PushDefinitionOptions();
    db->SetCompileDefinitionOptions();
    const TObjectDefinitionOptions compiled = db->DefinitionOptions();
    // Of the four starting options only odoIncludeComputedBy survives. The set is replaced rather
    // than added to, so the triggers, sub-objects and password options of the caller do not leak
    // into a compile run.
    EXPECT_EQ(compiled, odoIncludeComputedBy | odoDisableSetTerm | odoRefreshGrants |
                            odoSetGenerators | odoShowDescriptions | odoShowPrivileges |
                            odoShowTriggerMessages);
    EXPECT_EQ(db->Terminator(), QString("^"));
    // A second level on top of the first: the pops below undo the pushes in reverse, so the first
    // brings back the compile set and the second the starting options with the "!!" terminator.
    db->PushDefinitionOptions();
    db->SetPlainDefinitionOptions();
    EXPECT_TRUE(db->HasDefinitionOption(odoTableWithoutSubobjs));
    EXPECT_FALSE(db->HasDefinitionOption(odoShowDescriptions));
    db->PopDefinitionOptions();
    EXPECT_EQ(db->DefinitionOptions(), compiled);
    db->PopDefinitionOptions();
    EXPECT_EQ(db->DefinitionOptions(), start);
    EXPECT_EQ(db->Terminator(), QString("!!"));
}

// A changed character set and linger give two ALTER DATABASE statements in that
// order, queued with the alter code.
TEST_F(DatabaseLevel, AlterStatementsForChangedValues)
{
    // With no recorded change the answer is an empty string, not a statement without clauses.
    EXPECT_EQ(db->GetAlterStatement(), QString());
    db->SetDefaultCharsetId(int(IBCharsetFromName("WIN1251")));
    db->SetLinger(30);
    const QString text = db->GetAlterStatement();
    // The character set goes in as a number and comes out as its name. Each statement in the text
    // ends with a semicolon and a blank line, while the queued form below has neither.
    EXPECT_EQ(text.toStdString(), "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1251;\r\n\r\n"
                                  "ALTER DATABASE SET LINGER TO 30;\r\n\r\n");
    EXPECT_EQ(Texts(db->CompileSequence()),
              QStringList({"2 ALTER DATABASE SET DEFAULT CHARACTER SET WIN1251",
                           "2 ALTER DATABASE SET LINGER TO 30"}));
}

// The change script walks the change list, then the collections in their order,
// domains, tables and views twice: first without sub-objects, then with them;
// the options are back afterwards.
TEST_F(DatabaseLevel, ChangeScriptOrderAndOptions)
{
    QStringList calls;
    // Notes each collection kind as it is asked for, with "-" added while odoTableWithoutSubobjs
    // is on. Tables alone return text, "T-" in the first pass and "T+" in the second, which shows
    // where both passes land in the script.
    DatabaseCollectionChangesHook() = [&](TIFDatabase* database, TIFDBObject kind) {
        const bool without = database->HasDefinitionOption(odoTableWithoutSubobjs);
        calls.append(QString::number(kind) + (without ? "-" : ""));
        return kind == ifobTable ? QString("T%1").arg(without ? "-" : "+") : QString();
    };
    // The starting set lacks odoTableWithoutSubobjs, so a "-" in the calls can only come from the
    // script switching the option on by itself.
    const TObjectDefinitionOptions start = odoSkipForeignKeys | odoShowAutoincs;
    db->SetDefinitionOptions(start);
    db->CreateJournal("/var/j'dir", TIBJournalSettings{});
    db->SetComment("the db");
    const QString text = db->GetDefinitionText();
    // Twenty calls for seventeen kinds: 0, 1 and 2 come once with the mark and again without it,
    // after 11. The other kinds are visited once.
    const QStringList expected = {"19", "26", "25", "23", "17", "18", "0-", "1-", "2-",
                                  "20", "21", "31", "15", "11", "0",  "1",  "2",  "28",
                                  "27", "29"};
    EXPECT_EQ(calls.join(",").toStdString(), expected.join(",").toStdString());
    EXPECT_EQ(db->DefinitionOptions(), start);
    // The quote in the path is doubled, as an SQL string literal requires: j'dir becomes j''dir.
    EXPECT_TRUE(text.contains("CREATE JOURNAL ARCHIVE '/var/j''dir'")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("COMMENT ON DATABASE IS 'the db';\r\n\r\nT-\r\n\r\nT+"))
        << text.toStdString();
    // The hook returns text but queues nothing, so the sequence holds just the two journal
    // statements and the comment.
    const QStringList statements = Texts(db->CompileSequence());
    ASSERT_EQ(statements.size(), 3);
    EXPECT_TRUE(statements[0].startsWith("124 CREATE JOURNAL '"));
    EXPECT_EQ(statements[1], QString("126 CREATE JOURNAL ARCHIVE '/var/j''dir'"));
    EXPECT_EQ(statements[2], QString("149 COMMENT ON DATABASE IS 'the db';"));
    // The cast is unchecked and relies on the comment being the third statement, as the comparison
    // of its text has just confirmed. BlobTexts holds the plain comment without SQL quotes.
    auto* comment = static_cast<TIFCompileBlobStatement*>(db->CompileSequence()->GetStatement(2));
    EXPECT_EQ(comment->BlobTexts, QStringList({"the db"}));
}

// Applying runs the script with autoincrements and privileges read as absent,
// adds the statements handed in by other objects, and a refused run raises
// ETransactionRollback with the sequence emptied.
TEST_F(DatabaseLevel, ApplyCompileSequence)
{
    db->SetDefinitionOptions(odoShowPrivileges | odoShowAutoincs);
    // Starts as true, so a false at the end proves that the hook was called for tables and found
    // the option off.
    bool privilegesSeen = true;
    DatabaseCollectionChangesHook() = [&](TIFDatabase* database, TIFDBObject kind) {
        if (kind == ifobTable)
            privilegesSeen = database->HasDefinitionOption(odoShowPrivileges);
        return QString();
    };
    db->ApplyCompileSequence(); // no executor: nothing runs
    EXPECT_EQ(db->CompileSequence()->Count(), 0);

    TIFCompileSequence handed(nullptr);
    handed.Add()->SetSQLText("GRANT SELECT ON T TO PUBLIC");
    db->AddPendingStatements(&handed);
    db->DropJournal();
    QStringList ran;
    // The executor captures this by reference, so changing it later turns the next run into a
    // refused one without installing another hook.
    bool answer = true;
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t,
                                int32_t, bool) {
        for (int64_t i = 0; i < sequence->Count(); ++i)
            ran.append(sequence->GetStatement(i)->GetSQLText());
        return answer;
    };
    db->ApplyCompileSequence();
    EXPECT_FALSE(privilegesSeen);
    // The options are masked only while the script is built; afterwards the caller's own set is
    // back.
    EXPECT_TRUE(db->HasDefinitionOption(odoShowPrivileges));
    // The GRANT was handed in before DropJournal was called and still runs last: the database's
    // own changes go first, the statements of other objects after them.
    EXPECT_EQ(ran, QStringList({"DROP JOURNAL ARCHIVE", "DROP JOURNAL",
                                "GRANT SELECT ON T TO PUBLIC"}));
    EXPECT_EQ(db->CompileSequence()->Count(), 0);
    answer = false;
    EXPECT_THROW(db->ApplyCompileSequence(), ETransactionRollback);
    EXPECT_EQ(db->CompileSequence()->Count(), 0);
}

// The EUA switch runs the statements of its table for each pair of states.
TEST(DatabaseLevelEUA, StatementsByTargetAndCurrentState)
{
    using D = TIFDatabase;
    const QString drop = "ALTER DATABASE DROP ADMIN OPTION";
    const QString add = "ALTER DATABASE ADD ADMIN OPTION";
    const QString on = "ALTER DATABASE SET ADMIN OPTION ACTIVE";
    const QString off = "ALTER DATABASE SET ADMIN OPTION INACTIVE";
    // Reads as the wanted state, the present state and the SQL expected between them. Adding the
    // option is enough to reach enabled, so none to enabled gives one statement, while none to
    // disabled needs ADD followed by SET INACTIVE. Equal states give an empty list.
    struct Case {
        int target, current;
        QStringList statements;
    } cases[] = {
        {D::ifeuaNone, D::ifeuaUnknown, {}},       {D::ifeuaNone, D::ifeuaEnabled, {drop}},
        {D::ifeuaUnknown, D::ifeuaDisabled, {drop}}, {D::ifeuaEnabled, D::ifeuaNone, {add}},
        {D::ifeuaEnabled, D::ifeuaEnabled, {}},    {D::ifeuaEnabled, D::ifeuaDisabled, {on}},
        {D::ifeuaDisabled, D::ifeuaNone, {add, off}}, {D::ifeuaDisabled, D::ifeuaEnabled, {off}},
        {D::ifeuaDisabled, D::ifeuaDisabled, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EUAStatements(c.target, c.current), c.statements)
            << c.target << " from " << c.current;
    // A server without EUA leaves the state unknown and runs nothing.
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetOffline(true);
    db->SetServerIdentity(skFirebird, 3.0);
    db->ApplyEUAStatus(D::ifeuaEnabled);
    EXPECT_EQ(db->GetEUAStatus(), D::ifeuaUnknown);
}

// Without a hook the database's own collections write their changes: a new
// table of the tables collection comes in its two passes, its statements in the
// database's compile sequence.
TEST_F(DatabaseLevel, OwnCollectionsWriteTheirChanges)
{
    TIFTables* tables = db->GetTables();
    ASSERT_NE(tables, nullptr);
    TIFTable* table = tables->Add();
    table->SetName("T");
    TIFField* field = table->NewField("ID");
    field->FieldType()->SetDataType(ibftInteger);
    // NewConstraint is told the type by ibctPrimary, and the unchecked cast depends on that
    // argument: changing one means changing the other.
    auto* pk = static_cast<TIFPrimary*>(table->NewConstraint(ibctPrimary, "PK_T"));
    pk->SetKeyFields({"ID"});
    table->AddModification(mkCreated);
    const QString text = db->GetDefinitionText();
    // The key is absent from CREATE TABLE because the first pass writes the table without
    // sub-objects; the second pass adds it with ALTER TABLE. The queued statements keep this order
    // as kinds 23 and 39, without the closing semicolon.
    EXPECT_EQ(text.toStdString(), "CREATE TABLE T (\r\n  ID INTEGER);\r\n\r\n"
                                  "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID);");
    EXPECT_EQ(Texts(db->CompileSequence()),
              QStringList({"23 CREATE TABLE T (\r\n  ID INTEGER)",
                           "39 ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)"}));
}

// A registration whose comment comes back from the registry has no pending
// comment change; one set afterwards has.
TEST(DatabaseLevelRegistry, LoadedCommentIsNoChange)
{
    QTemporaryDir dir;
    // Each call gives a new repository on the same file and key, so two of them share nothing but
    // what was saved to disk.
    auto make = [&] {
        auto r = std::make_unique<TIFRepository>();
        r->SetRegistryFile(dir.filePath("registry.sqlite"));
        r->SetRegistryKey("Software\\Tolv\\Fenwold4\\Repository");
        r->InstallPropertyHooks();
        return r;
    };
    {
        // The inner scope destroys this repository and its databases before the second one loads,
        // so the comment found later can only have come from the file.
        auto r = make();
        TIFDatabase* a = r->AddIFDatabase();
        a->SetAlias("A");
        a->SetName("/db/a.fdb");
        a->SetComment("kept");
        ASSERT_TRUE(r->Save());
    }
    auto r = make();
    ASSERT_TRUE(r->Load());
    TIFDatabase* a = r->GetDatabases()->FindByAlias("A");
    ASSERT_NE(a, nullptr);
    // The text is checked first, because a comment that was never loaded would have no pending
    // change either.
    EXPECT_EQ(a->GetCommentText(), QString("kept"));
    EXPECT_FALSE(a->HasPendingComment());
    a->SetComment("changed");
    EXPECT_TRUE(a->HasPendingComment());
}
