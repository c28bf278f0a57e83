// A project over a fixture database: its collections loaded by kind from the
// source, dropped objects undone and redone, and the drops applied through a
// runner that executes them on the server.
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Sets of kinds are passed as bit masks, with kind k at bit 1u << k.
constexpr uint32_t TableBit = 1u << ifobTable;

// Three parties share one database: admin changes and inspects it from outside, source is
// connected to it, and project works on copies of the objects of source. Tests set FullKinds
// before Assign, because Assign loads the kinds named there.
struct IFProjectObjectsLive : ::testing::Test {
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> source{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFProject> project{CreateMetaObject<TIFProject>(nullptr)};

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("projobjects"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        // T1 has a key on ID, so dropping ID involves the constraint, while A and B can be dropped
        // freely. T2 is there to be dropped whole.
        for (const char* sql : {"CREATE TABLE T1 (ID INTEGER NOT NULL, A VARCHAR(10), B INTEGER, "
                                "CONSTRAINT PK_T1 PRIMARY KEY (ID))",
                                "CREATE TABLE T2 (ID INTEGER)"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
        source->SetAlias("Source");
        source->SetHost(env.host.toUtf8());
        source->SetName(path.toUtf8());
        source->SetLogin(env.user.toUtf8());
        source->SetPassword(env.password.toUtf8());
        source->SetCharSet("UTF8");
        ASSERT_TRUE(source->Connect());
    }
    void TearDown() override
    {
        // Tests may leave a runner here that refers to their own locals, so it goes first.
        CompileExecutorHook() = nullptr;
        // The project asks its source for the connection, so it is destroyed while the source
        // still exists and is connected. The source then disconnects, because the file cannot be
        // dropped while in use.
        project.reset();
        if (source->GetConnected())
            source->Disconnect();
        if (admin.handle())
            admin.drop();
    }
    // Looks the table up afresh on each call and gives null once it is dropped. Tests call it
    // again after a reload or an undo instead of trusting an older pointer.
    TIFTable* ProjectTable(const char* name) const
    {
        auto* tables = static_cast<TIFTables*>(project->TablesCollection());
        return tables->FindByName(QByteArray(name));
    }
    static QStringList FieldNames(const TIFTable* table)
    {
        QStringList names;
        for (int32_t i = 0; i < table->GetFields()->Count(); ++i)
            names << QString::fromUtf8(table->GetFields()->GetItem(i)->GetName());
        return names;
    }
    // Flattens each script item to one string: kind, name, parent with its kind, and drop
    // statement. Column B of T1 gives "3 B T1.1 ALTER TABLE T1 DROP B;", and a table, which has no
    // parent, gives "1 T2 .0 DROP TABLE T2;".
    QStringList ScriptItems() const
    {
        QStringList items;
        for (int32_t i = 0; i < project->ScriptList()->Count(); ++i) {
            const TIFProjectScriptItem* item = project->ScriptList()->Items(i);
            items << QStringLiteral("%1 %2 %3.%4 %5")
                         .arg(item->ObjectType)
                         .arg(item->Name, item->ParentName)
                         .arg(item->ParentObjectType)
                         .arg(item->DropStatement);
        }
        return items;
    }
    // Runs every statement of the sequence on the target, as the compile dialog does.
    static void InstallServerRunner()
    {
        CompileExecutorHook() = [](QObject*, TIFCompileSequence* sequence, QObject* target, bool,
                                   int32_t, int32_t, bool) {
            // A target that is not a TIFDatabase counts as a failed run, not as an empty one.
            auto* database = qobject_cast<TIFDatabase*>(target);
            if (!database)
                return false;
            try {
                // Statements run in the order of the sequence, and the first that throws ends the
                // run. The exception stops here and becomes false, which ApplyCompileSequence
                // reports as ETransactionRollback.
                for (int64_t i = 0; i < sequence->Count(); ++i)
                    database->ExecuteSQL(sequence->GetStatement(i)->GetSQLText());
            } catch (const Exception& e) {
                return false;
            }
            return true;
        };
    }
};

} // namespace

TEST_F(IFProjectObjectsLive, LoadsTheKindsThroughTheSourceOrCopiesAFreshSourceCollection)
{
    // Read through the source's connection: the tables with their columns and keys.
    project->FullKinds = TableBit;
    project->Assign(source.get());
    EXPECT_TRUE(project->GetConnected());
    TIFTable* t1 = ProjectTable("T1");
    ASSERT_NE(t1, nullptr);
    EXPECT_NE(ProjectTable("T2"), nullptr);
    EXPECT_EQ(FieldNames(t1), QStringList({"ID", "A", "B"}));
    ASSERT_EQ(t1->GetConstraints()->Count(), 1);
    EXPECT_EQ(t1->GetConstraints()->GetItem(0)->GetConstraintType(), ibctPrimary);
    EXPECT_EQ(t1->GetIFDatabase(), project.get());
    // Loading is not an edit, so the project stays unmodified.
    EXPECT_FALSE(project->IsModified());
    // The source's tables were read for the project and copied.
    EXPECT_TRUE(source->GetTables()->IsRefreshed());
    // Different pointers for the same table: the project holds a copy, and dropping something in
    // it leaves the object of the source alone.
    EXPECT_NE(t1, source->FindTable("T1", false));

    // Within two minutes mode 1 keeps the project's tables; mode 0 copies the
    // source's tables, loaded just now, without asking the server.
    ASSERT_TRUE(admin.exec(QStringLiteral("CREATE TABLE T3 (ID INTEGER)")));
    project->LoadObjects(TableBit, 0, 1);
    EXPECT_EQ(ProjectTable("T3"), nullptr);
    project->LoadObjects(TableBit, 0, 0);
    EXPECT_EQ(ProjectTable("T3"), nullptr);
    // Now the source knows T3. Mode 1 still keeps the project's own tables and misses it; mode 0
    // copies again and finds it.
    source->RefreshObjects(TableBit, 0, false);
    project->LoadObjects(TableBit, 0, 1);
    EXPECT_EQ(ProjectTable("T3"), nullptr);
    project->LoadObjects(TableBit, 0, 0);
    EXPECT_NE(ProjectTable("T3"), nullptr);
    // Copying again may replace the objects, so the earlier pointer is not used any more.
    t1 = ProjectTable("T1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(FieldNames(t1), QStringList({"ID", "A", "B"}));
    EXPECT_EQ(t1->GetConstraints()->Count(), 1);
    EXPECT_EQ(t1->GetFields()->GetItem(0)->GetTypeText(),
              source->FindTable("T1", false)->GetFields()->GetItem(0)->GetTypeText());
    EXPECT_NE(t1, source->FindTable("T1", false));

    // By names only from the copy: no columns.
    project->Clear();
    // The first mask asks for full objects and the second for names only, so T1 exists with 0
    // columns.
    project->LoadObjects(0, TableBit, 0);
    ASSERT_NE(ProjectTable("T1"), nullptr);
    EXPECT_EQ(ProjectTable("T1")->GetFields()->Count(), 0);
}

TEST_F(IFProjectObjectsLive, AKeyOfADroppedColumnIsDroppedBeforeTheColumn)
{
    project->FullKinds = TableBit;
    project->Assign(source.get());
    TIFTable* t1 = ProjectTable("T1");
    ASSERT_NE(t1, nullptr);
    // The columns are recorded in the order B, ID. The call after them finds that PK_T1 rests on
    // the dropped ID and puts its drop ahead of that column, giving B, PK_T1, ID.
    project->DropObject(t1->FindField("B"));
    project->DropObject(t1->FindField("ID"));
    project->DropKeysOfDroppedColumns(t1);
    const QStringList items = ScriptItems();
    ASSERT_EQ(items.size(), 3) << items.join('\n').toStdString();
    // Firebird refuses to drop a column that a key still uses, so the constraint has to come
    // second and ID last. B has no key, and its place does not matter.
    EXPECT_TRUE(items[0].endsWith("ALTER TABLE T1 DROP B;")) << items[0].toStdString();
    EXPECT_TRUE(items[1].contains("DROP CONSTRAINT PK_T1")) << items[1].toStdString();
    EXPECT_TRUE(items[2].endsWith("ALTER TABLE T1 DROP ID;")) << items[2].toStdString();
    // Nothing more to drop: a second call changes nothing.
    project->DropKeysOfDroppedColumns(t1);
    EXPECT_EQ(ScriptItems(), items);
}

TEST_F(IFProjectObjectsLive, DropUndoRedoAndApplyReachTheSource)
{
    project->FullKinds = TableBit;
    project->Assign(source.get());
    TIFTable* t1 = ProjectTable("T1");
    TIFTable* t2 = ProjectTable("T2");
    ASSERT_TRUE(t1 && t2);

    std::vector<QString> dropped, restored;
    project->Project().OnObjectDropped = [&](TMetaObject* o) {
        dropped.push_back(QString::fromUtf8(o->GetName()));
    };
    project->Project().OnObjectRestored = [&](TMetaObject* o) {
        restored.push_back(QString::fromUtf8(o->GetName()));
    };

    // The column goes first and the table second; the script keeps this order, and undo walks it
    // backwards.
    project->DropObject(t1->FindField("B"));
    project->DropObject(t2);
    EXPECT_EQ(FieldNames(t1), QStringList({"ID", "A"}));
    EXPECT_EQ(ProjectTable("T2"), nullptr);
    const QStringList both = {"3 B T1.1 ALTER TABLE T1 DROP B;", "1 T2 .0 DROP TABLE T2;"};
    EXPECT_EQ(ScriptItems(), both);
    EXPECT_TRUE(project->IsModified());

    // Undo brings the table back, then the column; nothing is left to drop.
    project->Undo();
    ASSERT_NE(ProjectTable("T2"), nullptr);
    EXPECT_EQ(ScriptItems(), QStringList({"3 B T1.1 ALTER TABLE T1 DROP B;"}));
    project->Undo();
    // Fetched again, since the undo may have replaced the table object.
    t1 = ProjectTable("T1");
    EXPECT_EQ(FieldNames(t1), QStringList({"ID", "A", "B"}));
    // The column returns with its type, not just with its name.
    EXPECT_EQ(t1->FindField("B")->GetTypeText(), QStringLiteral("INTEGER"));
    EXPECT_TRUE(ScriptItems().isEmpty());
    EXPECT_FALSE(project->CanUndo());
    EXPECT_TRUE(project->CanRedo());
    // The restored objects are the source's, not new ones of the project.
    EXPECT_FALSE(ProjectTable("T2")->IsNew());
    EXPECT_FALSE(t1->FindField("B")->IsNew());

    // Redo drops them again and records the drops anew.
    project->Redo();
    EXPECT_EQ(FieldNames(ProjectTable("T1")), QStringList({"ID", "A"}));
    project->Redo();
    EXPECT_EQ(ProjectTable("T2"), nullptr);
    EXPECT_EQ(ScriptItems(), both);
    // Both the table and the column came back, but only the table was reported: the callback is
    // not called for a restored column.
    EXPECT_EQ(restored, std::vector<QString>({"T2"}));

    // A refusing runner leaves the drops pending; a real one applies them once.
    CompileExecutorHook() = [](QObject*, TIFCompileSequence*, QObject*, bool, int32_t, int32_t,
                               bool) { return false; };
    EXPECT_THROW(project->ApplyCompileSequence(), ETransactionRollback);
    EXPECT_EQ(ScriptItems(), both);
    EXPECT_TRUE(project->CanUndo());

    QStringList run;
    InstallServerRunner();
    // Takes a copy of the installed runner before the hook is replaced. Calling
    // CompileExecutorHook() from inside the new lambda would call that lambda again without end.
    const TCompileExecutorHook server = CompileExecutorHook();
    CompileExecutorHook() = [&](QObject* o, TIFCompileSequence* s, QObject* t, bool d, int32_t a,
                                int32_t b, bool c) {
        // Notes the statements before passing the sequence on, so that both their order and their
        // number can be checked.
        for (int64_t i = 0; i < s->Count(); ++i)
            run << s->GetStatement(i)->GetSQLText();
        return server(o, s, t, d, a, b, c);
    };
    admin.detach(); // its attachment would keep the dropped table in use
    project->ApplyCompileSequence();
    // admin is needed again for the final query and for dropping the database in TearDown.
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path))) << admin.error().toStdString();
    // Each drop ran once. After success the script is empty and the project no longer counts as
    // modified.
    EXPECT_EQ(run, QStringList({"ALTER TABLE T1 DROP B;", "DROP TABLE T2;"}));
    EXPECT_TRUE(ScriptItems().isEmpty());
    EXPECT_FALSE(project->IsModified());
    // The history learnt of the apply: no undo brings back what the source
    // no longer has.
    EXPECT_FALSE(project->CanUndo());
    EXPECT_FALSE(project->CanRedo());
    // Undo with an empty history does nothing: T2 stays away and no drop is recorded.
    project->Undo();
    EXPECT_EQ(ProjectTable("T2"), nullptr);
    EXPECT_EQ(FieldNames(ProjectTable("T1")), QStringList({"ID", "A"}));
    EXPECT_TRUE(ScriptItems().isEmpty());
    run.clear();
    project->ApplyCompileSequence(); // nothing again
    EXPECT_TRUE(run.isEmpty());

    // The source read again has the changes.
    source->RefreshObjects(TableBit, 0, false);
    ASSERT_NE(source->FindTable("T1", false), nullptr);
    EXPECT_EQ(FieldNames(source->FindTable("T1", false)), QStringList({"ID", "A"}));
    EXPECT_EQ(source->FindTable("T2", false), nullptr);
    QList<QStringList> rows;
    // Asks the server through the other attachment, so the answer does not depend on what source
    // or project keep in memory.
    ASSERT_TRUE(admin.query(QStringLiteral("select count(*) from rdb$relations "
                                           "where rdb$relation_name = 'T2'"),
                            &rows));
    // value() gives an empty string if a row or column is absent, so a wrong result fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("0"));
}

TEST_F(IFProjectObjectsLive, AStreamFindsTheScriptItemsSubObjects)
{
    project->FullKinds = TableBit;
    project->Assign(source.get());
    // Script items as a saved project lists them: a column, the key and a table.
    auto add = [&](int kind, const char* name, const char* parent, int parentKind) {
        // Only kind, name and parent are filled in. The drop statement stays empty, so any text
        // found later was put there by the load.
        TIFProjectScriptItem* item = project->ScriptList()->AddItem();
        item->ObjectType = kind;
        item->Name = QString::fromLatin1(name);
        item->ParentName = QString::fromLatin1(parent);
        item->ParentObjectType = parentKind;
    };
    add(pokField, "B", "T1", pokTable);
    add(pokPrimaryKey, "PK_T1", "T1", pokTable);
    // PK_T1 exists, but as a primary key. The lookup goes by kind as well as name, so this item
    // finds nothing and keeps its empty statement, seen below as "8 PK_T1 T1.1 ".
    add(pokCheckConstraint, "PK_T1", "T1", pokTable); // no check of that name
    add(pokTable, "T2", "", 0);
    QBuffer stream;
    // The stream holds two bytes and no script items, so the ones added above are those the load
    // works on.
    stream.setData(QByteArray("\xff\xfe", 2));
    project->LoadFromStream(stream);
    TIFTable* t1 = ProjectTable("T1");
    ASSERT_NE(t1, nullptr);
    // The items found were also dropped from the project's collections: column B, the key and T2
    // are gone, as if the user had dropped them.
    EXPECT_EQ(FieldNames(t1), QStringList({"ID", "A"}));
    EXPECT_EQ(t1->GetConstraints()->Count(), 0);
    EXPECT_EQ(ProjectTable("T2"), nullptr);
    EXPECT_EQ(ScriptItems(), QStringList({"3 B T1.1 ALTER TABLE T1 DROP B;",
                                          "5 PK_T1 T1.1 ALTER TABLE T1 DROP CONSTRAINT PK_T1;",
                                          "8 PK_T1 T1.1 ", "1 T2 .0 DROP TABLE T2;"}));
}

TEST_F(IFProjectObjectsLive, ServerQuestionsAreTheSources)
{
    // A project without a source answers each of these questions with false, an empty string or
    // null, so callers can ask before Assign.
    auto offline = std::unique_ptr<TIFProject>(CreateMetaObject<TIFProject>(nullptr));
    EXPECT_FALSE(offline->IsFirebird3Capable());
    EXPECT_FALSE(offline->IsFirebird2OrLater());
    EXPECT_FALSE(offline->SupportsDialects());
    EXPECT_FALSE(offline->HasRelationTypes());
    EXPECT_EQ(offline->GetServerVersionString(), QString());
    EXPECT_EQ(offline->GetConnectionInterface(), nullptr);
    EXPECT_EQ(offline->GetConnectionController(), nullptr);

    // From here on the answers come from the source. Most checks compare the two objects instead
    // of fixed values, so they hold for whatever the server reports.
    project->Assign(source.get());
    ASSERT_TRUE(source->IsFirebird3Capable()); // the test server is Firebird 3
    EXPECT_TRUE(project->IsFirebird3Capable());
    EXPECT_TRUE(project->IsFirebird25Capable());
    EXPECT_TRUE(project->IsFirebird21Capable());
    EXPECT_FALSE(project->IsInterBase7OrLater());
    EXPECT_EQ(project->GetServerKind(), source->GetServerKind());
    EXPECT_EQ(project->GetServerVersion(), source->GetServerVersion());
    EXPECT_EQ(project->GetServerVersionString(), source->GetServerVersionString());
    EXPECT_EQ(project->GetSQLDialect(), 3);
    EXPECT_TRUE(project->IsDialect3());
    EXPECT_EQ(project->HasRelationTypes(), source->HasRelationTypes());
    EXPECT_EQ(project->GetIsParamCollationSupported(), source->GetIsParamCollationSupported());
    EXPECT_EQ(project->GetIsArgOfColumnSupported(), source->GetIsArgOfColumnSupported());
    EXPECT_EQ(project->GetCharsets(), source->GetCharsets());
    EXPECT_EQ(project->GetFieldTypeSize(ibftInt64), source->GetFieldTypeSize(ibftInt64));
    // The same pointers, not equal copies: the project has no connection of its own and works
    // through the one of the source.
    EXPECT_EQ(project->GetConnectionInterface(), source->GetConnectionInterface());
    EXPECT_EQ(project->GetConnectionController(), source->GetConnectionController());

    source->SetCapitalizeNames(false);
    EXPECT_FALSE(project->CapitalizeNames());
    EXPECT_EQ(project->IsCapitalizingNames(), source->IsCapitalizingNames());
    // Setting goes the same way as reading: the terminator set on the project is stored in the
    // source.
    project->SetTerminator(QStringLiteral("!!"));
    EXPECT_EQ(source->Terminator(), QStringLiteral("!!"));
}

TEST_F(IFProjectObjectsLive, ViewsAndProceduresComeByNameAndTheirDropsUndoAndApply)
{
    for (const char* sql : {"CREATE VIEW V1 AS SELECT ID, A FROM T1",
                            "CREATE PROCEDURE P1 RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END"})
        ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
    // FullKinds is empty here, so Assign loads nothing; the mask of 0 in the next call then brings
    // the default kinds by name.
    project->Assign(source.get());
    project->LoadFromDatabase(0);
    auto* views = qobject_cast<TMetaCollection*>(project->ViewsCollection());
    auto* procedures = qobject_cast<TMetaCollection*>(project->ProceduresCollection());
    ASSERT_TRUE(views && procedures);
    ASSERT_NE(views->FindByName("V1", -1), nullptr);
    ASSERT_NE(procedures->FindByName("P1", -1), nullptr);
    ASSERT_NE(ProjectTable("T1"), nullptr);
    EXPECT_EQ(ProjectTable("T1")->GetFields()->Count(), 0); // names only

    project->FullKinds = (1u << ifobView) | (1u << ifobProcedure);
    // Loads views and procedures in full, with mode 0 so that the lists loaded by name are
    // replaced.
    project->LoadObjects(project->FullKinds, 0, 0);
    // Looked up after the full load, because the objects found by name before it may be gone.
    auto* view = qobject_cast<TMetaObject*>(views->FindByName("V1", -1));
    auto* procedure = qobject_cast<TMetaObject*>(procedures->FindByName("P1", -1));
    ASSERT_TRUE(view && procedure);
    project->DropObject(view);
    project->DropObject(procedure);
    EXPECT_EQ(views->FindByName("V1", -1), nullptr);
    ASSERT_EQ(project->ScriptList()->Count(), 2);
    // Items stand in the order of the drops, the view before the procedure.
    EXPECT_EQ(project->ScriptList()->Items(0)->ObjectType, pokView);
    EXPECT_EQ(project->ScriptList()->Items(1)->ObjectType, pokProcedure);

    // Two undos empty the script and return both objects, and two redos drop them again. What is
    // applied below is thus the redone script, not the first one.
    project->Undo();
    project->Undo();
    EXPECT_NE(views->FindByName("V1", -1), nullptr);
    EXPECT_NE(procedures->FindByName("P1", -1), nullptr);
    EXPECT_EQ(project->ScriptList()->Count(), 0);
    project->Redo();
    project->Redo();
    EXPECT_EQ(procedures->FindByName("P1", -1), nullptr);
    // Kept from before the apply, which empties the script; the last check prints these statements
    // if the server still has one of the objects.
    const QStringList drops = ScriptItems();
    ASSERT_EQ(drops.size(), 2);

    InstallServerRunner();
    admin.detach();
    project->ApplyCompileSequence();
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path))) << admin.error().toStdString();
    QList<QStringList> rows;
    // Views are listed in rdb$relations beside the tables. The query returns one row with two
    // counts, so success is exactly "0", "0".
    ASSERT_TRUE(admin.query(QStringLiteral("select (select count(*) from rdb$relations where "
                                           "rdb$relation_name = 'V1'), (select count(*) from "
                                           "rdb$procedures where rdb$procedure_name = 'P1') "
                                           "from rdb$database"),
                            &rows));
    EXPECT_EQ(rows.value(0), QStringList({"0", "0"})) << drops.join(" | ").toStdString();
}

TEST_F(IFProjectObjectsLive, AConstraintDropUndoesWithItsType)
{
    project->FullKinds = TableBit;
    project->Assign(source.get());
    TIFTable* t1 = ProjectTable("T1");
    ASSERT_NE(t1, nullptr);
    ASSERT_EQ(t1->GetConstraints()->Count(), 1);
    // The key is dropped on its own here, without its column, so the script holds a single item
    // with T1 as its parent.
    project->DropObject(t1->GetConstraints()->GetItem(0));
    EXPECT_EQ(t1->GetConstraints()->Count(), 0);
    const QStringList drop = {"5 PK_T1 T1.1 ALTER TABLE T1 DROP CONSTRAINT PK_T1;"};
    EXPECT_EQ(ScriptItems(), drop);

    project->Undo();
    // t1 is still used after the undo, since only its constraint was dropped and the table stayed
    // in the project throughout.
    ASSERT_EQ(t1->GetConstraints()->Count(), 1);
    // The kind has to return with the name: the redo below records a primary key, kind 5, again.
    EXPECT_EQ(t1->GetConstraints()->GetItem(0)->GetConstraintType(), ibctPrimary);
    EXPECT_TRUE(ScriptItems().isEmpty());
    project->Redo();
    EXPECT_EQ(t1->GetConstraints()->Count(), 0);
    EXPECT_EQ(ScriptItems(), drop);
    project->Undo();
    // A new step after an undo leaves nothing to redo.
    project->DropObject(ProjectTable("T2"));
    EXPECT_FALSE(project->CanRedo());
    // The drop of the key was undone, redone and undone, so it was waiting to be redone. Dropping
    // T2 discards it, which leaves 1 step; had it been kept, the count would be 2.
    EXPECT_EQ(project->Project().HistoryCount(), 1);
}
