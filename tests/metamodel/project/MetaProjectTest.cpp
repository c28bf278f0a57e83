// A database changed offline: drops as script items, undo and redo over
// object copies, and the changes applied to the source.
#include "metamodel/project/MetaProject.h"

#include "foundation/util/StringHelpers.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/RefreshableCollection.h"
#include "tests/metamodel/core/MetaTestTypes.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace harlock::test {

// A table of the test model: its drop statement and one published value.
class TProjectTable : public TMetaItem {
    Q_OBJECT
    Q_PROPERTY(QString Columns MEMBER Columns)
public:
    explicit TProjectTable(TCollection* c = nullptr) : TMetaItem(c) {}
    // Gives a statement just for a table marked as dropped, so the mark must be set before the
    // text is asked for.
    void GetChangesText(QString& text) override
    {
        text = LastModificationKind() == mkDropped
                   ? QStringLiteral("DROP TABLE ") + QString::fromUtf8(GetName())
                   : QString();
    }
    // History steps keep copies of objects, so a field left out here would be lost on undo. The
    // base copies its own part first; Columns follows if the source is a table of this type.
    void Assign(TPersistent* source) override
    {
        TMetaItem::Assign(source);
        if (auto* table = qobject_cast<TProjectTable*>(source))
            Columns = table->Columns;
    }
    // Published as a property under the same name, which is how the stream tests fill it from the
    // Columns element.
    QString Columns;
};

// The item class passed to the base makes Add create TProjectTable objects, which the casts below
// rely on.
class TProjectTables : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TProjectTables(QObject* owner = nullptr)
        : TMetaItemsCollection(owner, false, MetaItemClassOf<TProjectTable>())
    {
    }
    // The collection owns the new table; the returned pointer must not be used after the table is
    // dropped.
    TProjectTable* AddTable(const QByteArray& name, const QString& columns = QString())
    {
        auto* table = static_cast<TProjectTable*>(Add());
        table->SetName(name);
        table->Columns = columns;
        return table;
    }
    // Compares the exact bytes of the name and gives null if there is none, which the tests take
    // as proof of a drop.
    TProjectTable* Table(const QByteArray& name) const
    {
        for (int32_t i = 0; i < Count(); ++i)
            if (GetItem(i)->GetName() == name)
                return static_cast<TProjectTable*>(GetItem(i));
        return nullptr;
    }
};

// A view of the test model with a collection of fields that copies along.
class TProjectView : public TMetaItem {
    Q_OBJECT
public:
    explicit TProjectView(TCollection* c = nullptr) : TMetaItem(c) {}
    // The fields are freed here because a virtual call from the base destructor would no longer
    // reach this class's override.
    ~TProjectView() override
    {
        BeforeDestruction();
        FreeSubCollections();
    }
    // Fields is null until this has run. Attaching ties the collection to the view.
    void CreateSubCollections() override
    {
        Fields = new TTestCollection(this);
        AddAttached(Fields);
    }
    // Clearing the pointer makes a second call harmless, as deleting null does nothing.
    void FreeSubCollections() override
    {
        delete Fields;
        Fields = nullptr;
    }
    // Rebuilds the fields as new objects instead of sharing them, so a history copy stays as it
    // was when the view changes later. Without a field collection on this side just the base part
    // is copied.
    void Assign(TPersistent* source) override
    {
        TMetaItem::Assign(source);
        auto* view = qobject_cast<TProjectView*>(source);
        if (!view || !Fields)
            return;
        Fields->Clear();
        for (int32_t i = 0; i < view->Fields->Count(); ++i) {
            auto* from = static_cast<TTestObject*>(view->Fields->GetItem(i));
            TTestObject* to = Fields->AddNamedObject(from->GetName());
            to->ChangesText = from->ChangesText;
            // A field just added counts as new. The mark is cleared for those that were not new in
            // the original, since redo later uses it to decide whether a missing field needs a
            // drop statement.
            if (!from->IsNew())
                to->ClearModifications(false);
        }
    }
    TTestCollection* Fields = nullptr;
};

// What the designer's file holds of a project.
class TProjectDocument : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::test::TProjectTables* Tables READ GetTables CONSTANT)
    Q_PROPERTY(harlock::TIFProjectScriptItems* ScriptList READ GetScriptList CONSTANT)
public:
    // The collections are borrowed, not owned. Their properties have no setter, so reading a
    // stream fills the existing collections in place.
    TProjectDocument(TProjectTables* tables, TIFProjectScriptItems* scripts)
        : FTables(tables), FScripts(scripts)
    {
    }
    TProjectTables* GetTables() const { return FTables; }
    TIFProjectScriptItems* GetScriptList() const { return FScripts; }

private:
    TProjectTables* FTables;
    TIFProjectScriptItems* FScripts;
};

} // namespace harlock::test

namespace {

// Puts the bytes FF FE in front of the UTF-16 text, two bytes per code unit: on a little-endian
// machine A becomes FF FE 41 00.
QByteArray Utf16WithMark(const QString& text)
{
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// A project whose tables are one collection of the test model.
struct Fixture {
    // Declared before Project, so the tables are destroyed after it. The hooks set below capture
    // this, so a fixture must stay where it was built.
    TProjectTables Tables;
    TMetaProject Project;
    QStringList Events;
    Fixture()
    {
        // Whatever is neither a table nor an owner counts as a field.
        Project.ObjectKind = [](const TMetaObject* object) {
            if (qobject_cast<const TProjectTable*>(object))
                return int(pokTable);
            if (qobject_cast<const TTestOwner*>(object))
                return int(pokView);
            return int(pokField);
        };
        // Just tables have a collection in this fixture; for other kinds the project gets null.
        Project.CollectionFor = [this](int kind, const QString&, int) -> TMetaCollection* {
            return kind == pokTable ? &Tables : nullptr;
        };
        // Both callbacks write to one list, so a test can compare the order of drops and restores.
        Project.OnObjectDropped = [this](TMetaObject* o) { Events << "dropped " + o->GetName(); };
        Project.OnObjectRestored = [this](TMetaObject* o) { Events << "restored " + o->GetName(); };
    }
};

// The runner is shared by all projects of the process. Resetting it in the destructor keeps it
// from leaking into later tests, even when a failed ASSERT returns early.
struct RunnerScope {
    explicit RunnerScope(TMetaProject::TRunner runner)
    {
        TMetaProject::CompileSequenceRunner() = std::move(runner);
    }
    ~RunnerScope() { TMetaProject::CompileSequenceRunner() = nullptr; }
};

} // namespace

TEST(MetaProject, DropUndoRedoKeepsScriptItemsAndObjectsInStep)
{
    Fixture f;
    f.Tables.AddTable("CUSTOMER", "ID, NAME");
    f.Tables.AddTable("ORDERS");
    EXPECT_FALSE(f.Project.CanUndo());

    // One call does three things: it takes the table out of its collection, adds a script item
    // with the drop statement and records an undo step.
    f.Project.DropObject(f.Tables.Table("CUSTOMER"));
    EXPECT_EQ(f.Tables.Table("CUSTOMER"), nullptr);
    ASSERT_EQ(f.Project.ScriptList()->Count(), 1);
    const TIFProjectScriptItem* item = f.Project.ScriptList()->Items(0);
    EXPECT_EQ(item->Name, "CUSTOMER");
    EXPECT_EQ(item->ObjectType, int(pokTable));
    // A table stands on its own, so its script item names no parent.
    EXPECT_EQ(item->ParentName, "");
    EXPECT_EQ(item->DropStatement, "DROP TABLE CUSTOMER");
    EXPECT_TRUE(f.Project.CanUndo());
    EXPECT_FALSE(f.Project.CanRedo());

    // Takes the script item away again, so the item pointer above must not be used from here on.
    // The table is looked up anew because undo builds it from the recorded copy.
    f.Project.Undo();
    TProjectTable* back = f.Tables.Table("CUSTOMER");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Columns, "ID, NAME"); // the copy's state
    EXPECT_FALSE(back->GetDrop());
    EXPECT_EQ(f.Project.ScriptList()->Count(), 0);
    EXPECT_FALSE(f.Project.CanUndo());
    EXPECT_TRUE(f.Project.CanRedo());

    f.Project.Redo();
    EXPECT_EQ(f.Tables.Table("CUSTOMER"), nullptr);
    ASSERT_EQ(f.Project.ScriptList()->Count(), 1); // a new script item
    EXPECT_EQ(f.Project.ScriptList()->Items(0)->DropStatement, "DROP TABLE CUSTOMER");
    // Undo reports a restore and redo a drop, in the order they happened.
    EXPECT_EQ(f.Events, QStringList({"dropped CUSTOMER", "restored CUSTOMER", "dropped CUSTOMER"}));
    EXPECT_NE(f.Tables.Table("ORDERS"), nullptr);
}

TEST(MetaProject, ChangeStepsExchangeStatesAndNewStepsCutTheRedoTail)
{
    Fixture f;
    TProjectTable* table = f.Tables.AddTable("T", "A");
    // Records the state as it is now, so it has to come before the edit. Undo then swaps the
    // recorded state with the current one: the table gets A and the step holds A, B, which redo
    // swaps back.
    f.Project.AddHistory(table, false); // before the change
    table->Columns = "A, B";
    f.Project.Undo();
    EXPECT_EQ(table->Columns, "A");
    f.Project.Redo();
    EXPECT_EQ(table->Columns, "A, B");
    f.Project.Undo();

    // A new step discards what could have been redone.
    f.Project.AddHistory(table, false);
    // The undo above moved the position to -1. The new step takes the place of the undone one, so
    // there is one step, at position 0.
    EXPECT_EQ(f.Project.HistoryCount(), 1);
    EXPECT_EQ(f.Project.HistoryPosition(), 0);
    EXPECT_FALSE(f.Project.CanRedo());

    // Undo and redo at the ends change nothing.
    f.Project.ClearHistory();
    // With an empty history both calls must return without touching the table.
    f.Project.Undo();
    f.Project.Redo();
    EXPECT_EQ(f.Project.HistoryPosition(), -1);
    EXPECT_EQ(table->Columns, "A");
}

TEST(MetaProject, SubObjectDropNamesItsOwnerAndRecordsTheOwner)
{
    Fixture f;
    // A view-like owner with one child, in a collection of owners.
    TMetaItemsCollection owners(nullptr, false, MetaItemClassOf<TTestOwner>());
    auto* view = static_cast<TTestOwner*>(owners.Add());
    view->SetName("V_ALL");
    TTestObject* field = view->Children->AddNamedObject("AMOUNT");
    // The test object puts its own name behind this text, which gives the statement expected
    // below.
    field->ChangesText = "ALTER VIEW DROP ";
    // With true the call also records a history step. The step holds the owner, because the field
    // lives inside the view and comes back with it.
    TIFProjectScriptItem* item = f.Project.AddScriptItem(field, true);
    EXPECT_EQ(item->Name, "AMOUNT");
    EXPECT_EQ(item->ObjectType, int(pokField));
    EXPECT_EQ(item->ParentName, "V_ALL");
    EXPECT_EQ(item->ParentObjectType, int(pokView));
    EXPECT_EQ(item->DropStatement, "ALTER VIEW DROP AMOUNT");
    ASSERT_EQ(f.Project.HistoryCount(), 1);
    EXPECT_EQ(f.Project.HistoryItem(0)->GetName(), "V_ALL"); // the owner, no drop step
    EXPECT_FALSE(f.Project.HistoryItem(0)->GetDrop());
    // Find gives the position in the list or -1. The parent is part of the match, so the same
    // field name in another view is not found.
    EXPECT_EQ(f.Project.ScriptList()->Find(pokField, "AMOUNT", pokView, "V_ALL"), 0);
    EXPECT_EQ(f.Project.ScriptList()->Find(pokField, "AMOUNT", pokView, "OTHER"), -1);
}

TEST(MetaProject, UndoAndRedoOfASubObjectDropReconcileScriptItems)
{
    Fixture f;
    TMetaItemsCollection views(nullptr, false, MetaItemClassOf<TProjectView>());
    // Replaces the fixture's hooks: views are the top-level objects here, and the project must
    // find their collection to undo and redo them.
    f.Project.ObjectKind = [](const TMetaObject* object) {
        return qobject_cast<const TProjectView*>(object) ? int(pokView) : int(pokField);
    };
    f.Project.CollectionFor = [&](int kind, const QString&, int) -> TMetaCollection* {
        return kind == pokView ? &views : nullptr;
    };
    auto* view = static_cast<TProjectView*>(views.Add());
    view->SetName("V");
    for (const char* name : {"A", "B"}) {
        TTestObject* field = view->Fields->AddNamedObject(name);
        field->ChangesText = "ALTER VIEW V DROP ";
        field->ClearModifications(false); // read from the source
    }
    // Keeps its new mark, unlike A and B above, so removing it later needs no statement for the
    // source.
    TTestObject* added = view->Fields->AddNamedObject("NEW_ONE"); // never in the source

    // The script item comes first, while the field is still in the view, so that the recorded copy
    // of the owner contains it. Deleting first would leave undo nothing to bring back.
    auto dropField = [&](const QByteArray& name) {
        TTestObject* field = static_cast<TTestObject*>(view->Fields->FindByName(name, -1));
        f.Project.AddScriptItem(field, true);
        view->Fields->DeleteItem(view->Fields->IndexOfObject(field), false);
    };
    dropField("B");
    // Removed without a step of its own, so it belongs to the change that the step for B covers.
    view->Fields->DeleteItem(view->Fields->IndexOfObject(added), false);
    f.Project.AddHistory(view, false); // a further step of the owner
    ASSERT_EQ(f.Project.ScriptList()->Count(), 1);

    // There are two steps: the first holds the view with A, B and NEW_ONE, the second the view
    // with just A. This undo swaps two equal states, so the script list stays as it is.
    f.Project.Undo(); // the last step: nothing about B changes
    EXPECT_EQ(f.Project.ScriptList()->Count(), 1);
    // The older state has three fields. B exists again, so its script item has to go.
    f.Project.Undo(); // B and NEW_ONE come back
    EXPECT_EQ(view->Fields->Count(), 3);
    EXPECT_EQ(f.Project.ScriptList()->Count(), 0);

    // Comparing the states finds B and NEW_ONE missing, but NEW_ONE is new and gets no script
    // item.
    f.Project.Redo(); // B and NEW_ONE go again; only B reached the source
    EXPECT_EQ(view->Fields->Count(), 1);
    ASSERT_EQ(f.Project.ScriptList()->Count(), 1);
    const TIFProjectScriptItem* item = f.Project.ScriptList()->Items(0);
    EXPECT_EQ(item->Name, "B");
    EXPECT_EQ(item->ParentName, "V");
    EXPECT_EQ(item->ParentObjectType, int(pokView));
    // The statement can be built again because the view's Assign copies ChangesText along with
    // each field.
    EXPECT_EQ(item->DropStatement, "ALTER VIEW V DROP B");
}

TEST(MetaProject, ChangedKindsReportChangesButNotANewGrantBit)
{
    Fixture f;
    int reports = 0;
    f.Project.OnKindsChanged = [&](TMetaProject*) { ++reports; };
    // Reports is the running total, so the cases depend on their order. The first value reports
    // once, the same value again does not, adding bit 27 is stored but not reported, and the last
    // two changes bring the total to 2 and 3.
    struct Case {
        uint32_t Kinds;
        int Reports;
    } cases[] = {{1u << 1, 1}, {1u << 1, 1}, {(1u << 1) | (1u << 27), 1}, {1u << 2, 2}, {0, 3}};
    for (const Case& c : cases) {
        f.Project.SetChangedKinds(c.Kinds);
        EXPECT_EQ(f.Project.ChangedKinds(), c.Kinds);
        EXPECT_EQ(reports, c.Reports) << c.Kinds;
    }
    // Clearing the project must also reset the kinds.
    f.Project.SetChangedKinds(1u << 5);
    f.Project.Clear();
    EXPECT_EQ(f.Project.ChangedKinds(), 0u);
}

TEST(MetaProject, StreamRestoresObjectsAndTakesDroppedOnesOutAgain)
{
    Fixture f;
    // Already present without columns; reading the stream must replace it and not add a second
    // KEEP.
    f.Tables.AddTable("KEEP");
    TProjectDocument document(&f.Tables, f.Project.ScriptList());
    QBuffer stream;
    // The stream still lists the dropped table among the tables, and its script items carry no
    // statement. The loader has to build the statement from the object before it takes the object
    // out.
    stream.setData(Utf16WithMark(QStringLiteral(
        "<TProjectDocument><Tables>"
        "<TProjectTable><Name>KEEP</Name><Columns>K</Columns></TProjectTable>"
        "<TProjectTable><Name>GONE</Name><Columns>G</Columns></TProjectTable>"
        "</Tables><ScriptList>"
        "<TIFProjectScriptItem><Name>GONE</Name><ObjectType>1</ObjectType>"
        "<ParentName></ParentName><ParentObjectType>0</ParentObjectType></TIFProjectScriptItem>"
        "<TIFProjectScriptItem><Name>ELSEWHERE</Name><ObjectType>1</ObjectType>"
        "<ParentName></ParentName><ParentObjectType>0</ParentObjectType></TIFProjectScriptItem>"
        "</ScriptList></TProjectDocument>")));
    f.Project.LoadFromStream(&document, stream);
    // GONE was read and then removed again, which leaves KEEP.
    ASSERT_EQ(f.Tables.Count(), 1);
    EXPECT_EQ(f.Tables.Table("KEEP")->Columns, "K");
    // An item without a matching object stays in the list with an empty statement.
    ASSERT_EQ(f.Project.ScriptList()->Count(), 2);
    EXPECT_EQ(f.Project.ScriptList()->Items(0)->DropStatement, "DROP TABLE GONE");
    EXPECT_EQ(f.Project.ScriptList()->Items(1)->DropStatement, ""); // no such object

    // Just the mark: the objects stay, the script items are reconciled.
    f.Tables.AddTable("GONE");
    QBuffer empty;
    empty.setData(QByteArray("\xff\xfe", 2));
    f.Project.LoadFromStream(&document, empty);
    // The script item for GONE is still listed, so the table just added under that name is taken
    // out again.
    EXPECT_EQ(f.Tables.Count(), 1);
    EXPECT_NE(f.Tables.Table("KEEP"), nullptr);
}

// Read with its history, each recorded drop is an undo step that brings the object back
// and a redo step that drops it again; without, nothing is undoable.
TEST(MetaProject, AStreamReadWithHistoryMakesItsDropsUndoable)
{
    const QByteArray bytes = Utf16WithMark(QStringLiteral(
        "<TProjectDocument><Tables>"
        "<TProjectTable><Name>GONE</Name><Columns>G</Columns></TProjectTable>"
        "</Tables><ScriptList>"
        "<TIFProjectScriptItem><Name>GONE</Name><ObjectType>1</ObjectType>"
        "<ParentName></ParentName><ParentObjectType>0</ParentObjectType></TIFProjectScriptItem>"
        "</ScriptList></TProjectDocument>"));
    // The same bytes are read both ways, so the flag alone makes the difference.
    for (bool withHistory : {false, true}) {
        SCOPED_TRACE(withHistory);
        Fixture f;
        TProjectDocument document(&f.Tables, f.Project.ScriptList());
        QBuffer stream;
        stream.setData(bytes);
        f.Project.LoadFromStream(&document, stream, withHistory);
        // The drop itself does not depend on the flag; just the undo step does.
        EXPECT_EQ(f.Tables.Table("GONE"), nullptr);
        ASSERT_EQ(f.Project.ScriptList()->Count(), 1);
        EXPECT_EQ(f.Project.CanUndo(), withHistory);
        if (!withHistory)
            continue;
        f.Project.Undo();
        ASSERT_NE(f.Tables.Table("GONE"), nullptr);
        EXPECT_EQ(f.Tables.Table("GONE")->Columns, "G");
        EXPECT_EQ(f.Project.ScriptList()->Count(), 0);
        // The restore is the one event so far: taking the object out during the load reported no
        // drop.
        EXPECT_EQ(f.Events, QStringList{"restored GONE"});
        ASSERT_TRUE(f.Project.CanRedo());
        f.Project.Redo();
        EXPECT_EQ(f.Tables.Table("GONE"), nullptr);
        EXPECT_EQ(f.Project.ScriptList()->Count(), 1);
    }
}

TEST(MetaProject, RunnerDecidesTheApply)
{
    Fixture f;
    f.Tables.AddTable("A");
    f.Project.DropObject(f.Tables.Table("A"));
    // Statements from this hook follow the drop statements of the script list, as the expected
    // order below shows.
    f.Project.GenerateChanges = [](QStringList& s) { s << "ALTER TABLE B ADD C INTEGER"; };
    EXPECT_NO_THROW(f.Project.ApplyCompileSequence()); // no runner: nothing runs

    QStringList seen;
    // Keeps what it is given and returns false, which the project turns into a rollback exception.
    // The script items and the history then stay, so the apply can be tried again.
    RunnerScope scope([&](TMetaProject*, const QStringList& statements, TMetaDatabase*) {
        seen = statements;
        return false;
    });
    EXPECT_THROW(f.Project.ApplyCompileSequence(), ETransactionRollback);
    EXPECT_EQ(seen, QStringList({"DROP TABLE A", "ALTER TABLE B ADD C INTEGER"}));
    EXPECT_TRUE(f.Project.CanUndo()); // nothing reached the source
    // Empties the script list and the history together.
    f.Project.Clear();
    EXPECT_EQ(f.Project.ScriptList()->Count(), 0);
    EXPECT_FALSE(f.Project.CanUndo());
}

// After an apply the source no longer has the dropped object: undo must not
// bring it back into the project.
TEST(MetaProject, AnApplyEndsTheHistory)
{
    Fixture f;
    f.Tables.AddTable("A");
    f.Tables.AddTable("B");
    f.Project.DropObject(f.Tables.Table("A"));
    f.Project.DropObject(f.Tables.Table("B"));
    // Brings B back and leaves A dropped, so there is a step on either side of the position and
    // the apply has to remove both.
    f.Project.Undo();
    ASSERT_TRUE(f.Project.CanRedo());
    // Runs nothing and reports success, which is enough for the project to treat the changes as
    // applied.
    RunnerScope scope([](TMetaProject*, const QStringList&, TMetaDatabase*) { return true; });
    f.Project.ApplyCompileSequence();
    EXPECT_FALSE(f.Project.CanUndo());
    EXPECT_FALSE(f.Project.CanRedo());
    // With the history gone both calls do nothing: A stays dropped, and B is not dropped again.
    f.Project.Undo();
    f.Project.Redo();
    EXPECT_EQ(f.Tables.Table("A"), nullptr);
    EXPECT_NE(f.Tables.Table("B"), nullptr);
}

TEST(MetaProject, LiveDropUndoRedoApply)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb db(QStringLiteral("project"));
    db.exec(QStringLiteral("create table CUSTOMER (ID integer)"));
    db.exec(QStringLiteral("create table ORDERS (ID integer)"));
    db.exec(QStringLiteral("create table ITEMS (ID integer)"));

    // Reads the names in a transaction of its own, so each call sees what is committed by then.
    // Firebird pads system names with blanks, hence the trim; the coalesce counts a null system
    // flag as a user table, and the sort makes the lists comparable.
    auto userTables = [&] {
        QStringList names;
        db.tr->StartTransaction();
        auto q = db.query(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                         "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
        for (q->ExecQuery(); !q->Eof(); q->Next())
            names << q->Fields(0).AsString();
        q->Close();
        db.tr->Commit();
        return names;
    };

    // The project's copy of the source's tables.
    Fixture f;
    for (const QString& name : userTables())
        f.Tables.AddTable(name.toUtf8());
    ASSERT_EQ(f.Tables.Count(), 3);

    f.Project.DropObject(f.Tables.Table("CUSTOMER"));
    f.Project.DropObject(f.Tables.Table("ITEMS"));
    f.Project.Undo(); // ITEMS comes back
    f.Project.Undo(); // and CUSTOMER
    f.Project.Redo(); // CUSTOMER dropped again
    // The one script item left is CUSTOMER; ORDERS and ITEMS remain in the project.
    ASSERT_EQ(f.Project.ScriptList()->Count(), 1);
    EXPECT_EQ(f.Tables.Count(), 2);
    EXPECT_EQ(userTables(), QStringList({"CUSTOMER", "ITEMS", "ORDERS"})); // offline so far

    // Unlike the runners above, this one executes the statements on the database.
    RunnerScope scope([&](TMetaProject*, const QStringList& statements, TMetaDatabase*) {
        for (const QString& statement : statements)
            db.exec(statement);
        return true;
    });
    f.Project.ApplyCompileSequence();
    // ITEMS is still there because its drop was undone before the apply.
    EXPECT_EQ(userTables(), QStringList({"ITEMS", "ORDERS"}));
}

#include "MetaProjectTest.moc"

TEST(MetaProject, LoadObjectsKeepsFreshCopiesCopiesFreshSourcesAndCollectsErrors)
{
    uint32_t now = 10000000;
    // A clock set by hand, in milliseconds, lets the test pass minutes without waiting. It refers
    // to a local variable, so it must be taken out again before the test ends.
    SetMetaTickSource([&] { return now; });
    TTestRepository r;
    auto* database = static_cast<TTestDatabase*>(r.AddDatabase());
    TTestCollection own, source;
    source.AddNamedObject("FROM_SOURCE");
    QStringList refreshed;
    Fixture f;
    // A kind without a collection is skipped, which is how views drop out below.
    f.Project.LoadHooks.ProjectCollection = [&](int kind) -> TRefreshableMetaCollection* {
        return kind == pokTable ? &own : nullptr;
    };
    f.Project.LoadHooks.SourceCollection = [&](int) { return &source; };
    // Notes the call instead of loading. It must mark the collection as refreshed, since the age
    // checks below count from that moment.
    f.Project.LoadHooks.RefreshFromSource = [&](TRefreshableMetaCollection* c, int kind,
                                                bool full) {
        refreshed << QStringLiteral("%1 %2").arg(kind).arg(full ? "full" : "names");
        c->SetRefreshed(true);
    };

    f.Project.LoadObjects(1u << pokTable, 0, 0); // no source: nothing
    EXPECT_TRUE(refreshed.isEmpty());
    f.Project.SetSource(database);

    // Kinds in the first mask are loaded in full, those in the second by name only. Mode 1 keeps a
    // collection that is still fresh.
    f.Project.LoadObjects(1u << pokTable, 1u << pokView, 1);
    EXPECT_EQ(refreshed, QStringList({"1 full"})); // views have no collection here
    now += 60000;
    f.Project.LoadObjects(1u << pokTable, 0, 1); // within two minutes
    EXPECT_EQ(refreshed.size(), 1);
    f.Project.LoadObjects(1u << pokTable, 0, 0); // mode 0 always loads
    EXPECT_EQ(refreshed.size(), 2);

    // A source collection loaded less than 30 minutes ago is copied.
    source.SetRefreshed(true);
    now += 20 * 60000;
    f.Project.LoadObjects(1u << pokTable, 0, 0);
    // Twenty minutes are below the limit, so no refresh was asked for and the one object came from
    // the source collection.
    EXPECT_EQ(refreshed.size(), 2);
    EXPECT_EQ(own.Count(), 1);
    EXPECT_EQ(own.GetItem(0)->GetName(), "FROM_SOURCE");
    // 20 + 11 = 31 minutes, past the limit of 30, so the project refreshes again; the kind is now
    // in the second mask and asks for names only.
    now += 11 * 60000; // the source's copy is stale now
    f.Project.LoadObjects(0, 1u << pokTable, 0);
    EXPECT_EQ(refreshed.last(), "1 names");

    // Errors are raised together; a lost connection stops the loading.
    bool lost = false;
    // Fails for each kind it is asked about, so the messages show which kinds were tried and in
    // what order.
    f.Project.LoadHooks.ProjectCollection = [&](int kind) -> TRefreshableMetaCollection* {
        throw Exception(QStringLiteral("kind %1 failed").arg(kind));
    };
    f.Project.LoadHooks.ConnectionLost = [&] { return lost; };
    // Bit 30 appears in no message below: the hook is not asked for that kind.
    const uint32_t kinds = (1u << pokDomain) | (1u << pokTable) | (1u << 30);
    try {
        f.Project.LoadObjects(kinds, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "kind 0 failed\r\nkind 1 failed");
    }
    // With the connection reported as lost, the first error ends the loop and kind 1 is not tried.
    lost = true;
    try {
        f.Project.LoadObjects(kinds, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "kind 0 failed");
    }
    // Removes the clock, whose lambda refers to a variable of this test.
    SetMetaTickSource({});
}
