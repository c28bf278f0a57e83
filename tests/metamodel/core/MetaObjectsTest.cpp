/*
 * Checks how metadata objects record pending modifications and how those are committed, cancelled
 * or turned into statements. Setters and AddModification feed an object's modification list, whose
 * admission rules depend on the entries already there; refreshing flags on the object, its
 * collection or its owner keep changes out of it. ApplyChanges runs the commit between repository
 * events and uses identifying information to find an object again when a reload has replaced it.
 * The models therefore clear the modifications of their objects first, so that a test starts from
 * a loaded state.
 */
#include "metamodel/core/MetaObjects.h"

#include "foundation/util/StringHelpers.h"
#include "tests/metamodel/core/MetaTestTypes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Accepted and CountAfter are separate because a refused entry can still change the list: a commit
// after two entries returns a negative index and leaves 0 of them.
struct AdmissionCase {
    const char* Title;
    std::vector<std::pair<uint8_t, const char*>> Before; // entries already recorded
    uint8_t Kind;
    const char* Text;
    bool Accepted;
    int CountAfter;
};

} // namespace

TEST(ModifyList, AdmissionRules)
{
    // An entry already present changes what may follow. After mkCreated an alteration or rename is
    // refused and the count stays 1, while a comment makes it 2. A drop then empties the list,
    // whereas for an existing object it replaces the alteration and rename and stays as the one
    // entry. A repeat is judged by kind and text, so renames to A and B stand side by side, but a
    // second mkRecreate is refused even with other text.
    const AdmissionCase cases[] = {
        {"alteration of an existing object", {}, mkAltered, "T", true, 1},
        {"same entry twice", {{mkAltered, "T"}}, mkAltered, "T", false, 1},
        {"kind 0", {}, 0, "T", false, 0},
        {"commit is never kept", {{mkAltered, "T"}, {mkComment, "T"}}, mkCommitted, "T", false, 0},
        {"rollback empties", {{mkRenamed, "A"}}, mkRolledBack, "T", false, 0},
        {"kind 9", {}, 9, "T", false, 0},
        {"new object: alteration refused", {{mkCreated, ""}}, mkAltered, "T", false, 1},
        {"new object: rename refused", {{mkCreated, ""}}, mkRenamed, "A", false, 1},
        {"new object: comment accepted", {{mkCreated, ""}}, mkComment, "", true, 2},
        {"new object: sub-object drop accepted",
         {{mkCreated, ""}},
         mkSubDropped,
         "DROP X",
         true,
         2},
        {"new object: drop leaves nothing",
         {{mkCreated, ""}, {mkComment, ""}},
         mkDropped,
         "T",
         false,
         0},
        {"drop replaces the others", {{mkAltered, "T"}, {mkRenamed, "A"}}, mkDropped, "T", true, 1},
        {"empty text refused", {}, mkAltered, "", false, 0},
        {"creation without text", {}, mkCreated, "", true, 1},
        {"second kind 10 refused", {{mkRecreate, "T"}}, mkRecreate, "U", false, 1},
        {"second rename with other text", {{mkRenamed, "A"}}, mkRenamed, "B", true, 2},
        {"comment twice without text", {{mkComment, ""}}, mkComment, "", false, 1},
    };
    for (const AdmissionCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TModifyList list;
        // The starting entries must themselves be accepted, or the case would test another state
        // than its title says. A failure here ends the whole test, not just this case.
        for (const auto& [kind, text] : c.Before)
            ASSERT_GE(list.AddModification(kind, QString::fromLatin1(text)), 0);
        const int32_t index = list.AddModification(c.Kind, QString::fromLatin1(c.Text));
        EXPECT_EQ(index >= 0, c.Accepted);
        EXPECT_EQ(list.Count(), c.CountAfter);
    }
}

TEST(ModifyList, KindSetAndLookups)
{
    TModifyList list;
    list.AddModification(mkRenamed, "A");
    list.AddModification(mkRenamed, "B");
    // An empty text matches by kind alone and gives the first entry, A; a given text must match as
    // well.
    EXPECT_EQ(list.FindModification(mkRenamed, {})->Text, "A");
    EXPECT_EQ(list.FindModification(mkRenamed, "B")->Text, "B");
    EXPECT_FALSE(list.HasKind(mkRecreate));
    list.AddModification(mkRecreate, "X");
    EXPECT_TRUE(list.HasKind(mkRecreate));
    // Removing an entry by index must also update the answer of HasKind, not just the list.
    list.Delete(list.IndexOfKind(mkRecreate));
    EXPECT_FALSE(list.HasKind(mkRecreate));
    // The toggle adds a missing entry and returns it, or removes a present one and returns null.
    // After both calls the two renames remain, which is the 2 the copy holds.
    EXPECT_EQ(list.ToggleModification(mkComment, "X")->Kind, mkComment);
    EXPECT_EQ(list.ToggleModification(mkComment, "X"), nullptr);
    EXPECT_EQ(list.IndexOfKind(mkComment), -1);
    TModifyList copy;
    copy.AssignFrom(list);
    EXPECT_EQ(copy.Count(), 2);
}

namespace {

// An owner (outside any collection, not new) with its children.
struct Model {
    // A freshly created object counts as new, so it is cleared before the naming. The second clear
    // drops what the naming recorded, and the tests start with an unmodified owner.
    Model()
    {
        owner.reset(CreateMetaObject<TTestOwner>(nullptr));
        owner->ClearModifications(false); // a loaded owner
        owner->SetName("OWNER");
        owner->ClearModifications(false);
    }
    // Clearing the object makes it count as loaded; as a new one it would refuse renames and
    // alterations. The collection keeps its own dirty state, which needs a separate reset.
    TTestObject* Loaded(const QByteArray& name)
    {
        auto* o = owner->Children->AddNamedObject(name);
        o->ClearModifications(false);
        owner->Children->ResetDirty();
        return o;
    }
    std::unique_ptr<TTestOwner> owner;
};

} // namespace

TEST(MetaObject, CreatedOutsideALoadIsNewAndCounted)
{
    Model m;
    auto* o = static_cast<TTestObject*>(m.owner->Children->Add());
    EXPECT_TRUE(o->IsNew());
    EXPECT_EQ(m.owner->Children->NewItemCount(), 1);
    EXPECT_TRUE(m.owner->Children->IsModified());
    // A new object records only comments and sub-object drops.
    o->SetName("N");
    o->AddModification(mkAltered);
    o->AddModification(mkComment);
    // The two entries are the creation and the comment; the rename and the alteration were
    // refused.
    EXPECT_EQ(o->ModifyList().Count(), 2);
    // Dropping it leaves no entry at all.
    o->AddModification(mkDropped);
    EXPECT_TRUE(o->ModifyList().IsEmpty());
}

TEST(MetaObject, NothingIsRecordedWhileUpdating)
{
    Model m;
    TTestObject* o = m.Loaded("T");
    // Recording is held back at three levels in turn: by the object, by its collection and by the
    // owner. An object added while the collection refreshes also counts as loaded and not as new.
    o->SetStateFlag(mstRefreshing, true);
    o->SetName("U");
    EXPECT_FALSE(o->IsModified());
    o->SetStateFlag(mstRefreshing, false);

    m.owner->Children->SetStateFlag(mstRefreshing, true);
    o->AddModification(mkAltered);
    auto* loaded = static_cast<TTestObject*>(m.owner->Children->Add());
    m.owner->Children->SetStateFlag(mstRefreshing, false);
    EXPECT_FALSE(o->IsModified());
    EXPECT_FALSE(loaded->IsNew());

    m.owner->SetStateFlag(mstRefreshing, true);
    o->AddModification(mkAltered);
    m.owner->SetStateFlag(mstRefreshing, false);
    EXPECT_FALSE(o->IsModified());
    // The same call with the flags cleared is recorded, so the earlier silence came from the
    // flags.
    o->AddModification(mkAltered);
    EXPECT_TRUE(o->IsModified());
}

TEST(MetaObject, RenamesAndTheirCancel)
{
    Model m;
    TTestObject* o = m.Loaded("A");
    // Renaming back to the original name cancels the pending rename instead of adding a second
    // one.
    o->SetName("B");
    o->SetName("A");
    EXPECT_FALSE(o->IsRenamed());
    EXPECT_EQ(o->GetOldName(), "A");

    TTestObject* p = m.Loaded("P");
    // After P, Q, R the old name is still P, the name before the first pending rename. Cancelling
    // goes back to it in one step, and the name lookup has to follow.
    p->SetName("Q");
    p->SetName("R");
    EXPECT_TRUE(p->IsRenamed());
    EXPECT_EQ(p->GetOldName(), "P");
    p->CancelChanges();
    EXPECT_EQ(p->GetName(), "P");
    EXPECT_FALSE(p->IsModified());
    EXPECT_EQ(m.owner->Children->FindByName("P", -1), p);
    EXPECT_EQ(m.owner->Children->FindByName("R", -1), nullptr);
}

TEST(MetaObject, NameSpaceRevertNeedsAnAlteration)
{
    Model m;
    TTestObject* o = m.Loaded("T");
    o->SetNameSpace("S1");
    o->ClearModifications(false);
    o->DoRefresh(); // a loaded object forgets its old name space
    o->SetNameSpace("S2");
    o->SetNameSpace("S3");
    // The first change keeps S1 as the old value, and the second must not overwrite it with S2.
    EXPECT_EQ(o->OldNameSpace(), "S1");
    o->RevertChanges();
    EXPECT_EQ(o->NameSpace(), "S3"); // no kind 4 or 13 pending
    o->AddModification(mkAltered);
    o->RevertChanges();
    EXPECT_EQ(o->NameSpace(), "S1");
}

TEST(MetaObject, CommitEmptiesTheList)
{
    Model m;
    TTestObject* o = m.Loaded("T");
    o->SetName("U");
    o->AddModification(mkAltered);
    o->AddModification(mkComment);
    o->Commit();
    EXPECT_FALSE(o->IsModified());
}

TEST(MetaObject, DroppedSubObjectIsRecordedOnTheOwner)
{
    Model m;
    TTestObject* o = m.Loaded("T");
    // The test object builds its statement from this text and its name, which gives "DROP T"
    // below.
    o->ChangesText = "DROP ";
    o->SetPosition(3);
    // The owner has to copy name, position and statement into its own list and keep an identity,
    // since the object leaves the collection. From here on the test reads the owner's records and
    // no longer touches o.
    m.owner->Children->DeleteItem(o->Index(), true);
    ASSERT_EQ(m.owner->ModifyList().Count(), 1);
    const TModifyItem* entry = m.owner->ModifyList().Item(0);
    EXPECT_EQ(entry->Kind, mkSubDropped);
    EXPECT_EQ(entry->Text, "DROP T");
    EXPECT_EQ(entry->OldValue, "T");
    EXPECT_EQ(entry->Position, 3);
    EXPECT_TRUE(m.owner->Children->Dropped());
    ASSERT_EQ(m.owner->DroppedIdentities().size(), 1u);
    EXPECT_EQ(m.owner->DroppedIdentities()[0]->GetName(), "T");
}

TEST(MetaObject, IdentitySurvivesAReload)
{
    Model m;
    TTestObject* o = m.Loaded("T");
    o->SetNameSpace("S");
    // The identity holds names and classes, so it can outlive the object and be matched against a
    // later one.
    TIdentifyingInfoPtr id = o->GetIdentifyingInfo();
    EXPECT_EQ(id->GetOwnerName(), "OWNER");
    EXPECT_EQ(id->GetOwnerClass(), &TTestOwner::staticMetaObject);
    EXPECT_EQ(id->GetObjectClass(), &TTestObject::staticMetaObject);

    // The reload replaces every object.
    m.owner->Children->Clear();
    TTestObject* again = m.Loaded("T");
    again->SetNameSpace("S");
    EXPECT_EQ(m.owner->Children->FindByIdentifyingInfo(*id), again);
    EXPECT_TRUE(again->GetIdentifyingInfo()->IsSameObject(*id));

    // The full identity names the object as it is on the server.
    again->SetName("T2");
    // With a rename pending, the plain identity says T2 and the full one says T. A comparison with
    // what was loaded earlier therefore needs the full one.
    TIdentifyingInfoPtr full = again->GetFullIdentifyingInfo();
    EXPECT_EQ(full->GetName(), "T");
    EXPECT_FALSE(again->GetIdentifyingInfo()->IsSameName(*id));
    EXPECT_TRUE(full->IsSameObject(*id));

    // Owners are followed after a rename of the owner.
    TObjectIdentifyingInfo oldOwner;
    oldOwner.SetName("OWNER");
    oldOwner.SetObjectClass(&TTestOwner::staticMetaObject);
    oldOwner.SetNameSpace("S");
    TObjectIdentifyingInfo newOwner;
    newOwner.AssignFrom(oldOwner);
    newOwner.SetName("BOSS");
    // The identity stores its owner by name, so a renamed owner has to be carried over. The two
    // descriptions differ in the name alone.
    id->ReplaceOwner(oldOwner, newOwner);
    EXPECT_EQ(id->GetOwnerName(), "BOSS");
}

namespace {

// The handlers capture this, so the struct must stay in place and alive while commits can still
// raise events. Setting Accept to false makes the next commit refused.
struct CommitEvents {
    explicit CommitEvents(TTestRepository& r)
    {
        r.OnBeforeCommit = [this](QObject*, bool& accept) {
            ++Before;
            accept = Accept;
        };
        r.OnAfterCommit = [this](QObject* sender) {
            ++After;
            LastAfter = sender;
        };
        r.OnCommitError = [this](QObject*, const std::exception&) { ++Errors; };
    }
    bool Accept = true;
    int Before = 0;
    int After = 0;
    int Errors = 0;
    QObject* LastAfter = nullptr;
};

// A repository with one database whose tables are test objects.
struct RepositoryModel {
    RepositoryModel()
    {
        database = static_cast<TTestDatabase*>(repository.AddDatabase());
        database->ClearModifications(false);
        table = CreateMetaObject<TTestOwner>(nullptr);
        tables = new TTestCollection(database, true);
        object = tables->AddNamedObject("T");
        object->ClearModifications(false);
        tables->ResetDirty();
    }
    // The table was created without a collection, so it is freed here; tables is not deleted by
    // this struct.
    ~RepositoryModel() { delete table; }
    TTestRepository repository;
    TTestDatabase* database = nullptr;
    TTestOwner* table = nullptr;
    TTestCollection* tables = nullptr;
    TTestObject* object = nullptr;
};

} // namespace

TEST(ApplyChanges, WithoutModificationsNothingHappens)
{
    RepositoryModel m;
    CommitEvents events(m.repository);
    // The object has no pending modification, so even the question before the commit is not asked.
    m.object->ApplyChanges();
    EXPECT_EQ(events.Before, 0);
    EXPECT_EQ(events.After, 0);
    EXPECT_EQ(m.object->Commits, 0);
}

TEST(ApplyChanges, RefusedByTheBeforeCommitEvent)
{
    RepositoryModel m;
    CommitEvents events(m.repository);
    events.Accept = false;
    m.object->SetName("U");
    // A refusal is no error: nothing is thrown, and the rename stays pending for a later attempt.
    m.object->ApplyChanges();
    EXPECT_EQ(m.object->Commits, 0);
    EXPECT_TRUE(m.object->IsRenamed());
    EXPECT_EQ(events.After, 0);
}

TEST(ApplyChanges, CommitsStampsAndReports)
{
    RepositoryModel m;
    CommitEvents events(m.repository);
    const uint32_t before = m.database->RefreshStamp();
    m.object->SetName("U");
    m.object->ApplyChanges();
    EXPECT_EQ(m.object->Commits, 1);
    EXPECT_FALSE(m.object->IsModified());
    EXPECT_EQ(events.After, 1);
    EXPECT_EQ(events.LastAfter, m.object);
    // A successful commit changes the database's refresh stamp. The test checks that it differs,
    // not by how much.
    EXPECT_NE(m.database->RefreshStamp(), before);
    EXPECT_FALSE(m.object->State() & mstCommiting);
}

TEST(ApplyChanges, FailureIsReportedAndCancelled)
{
    RepositoryModel m;
    CommitEvents events(m.repository);
    m.object->SetName("U");
    // A failing commit is reported once, its changes are cancelled so that U becomes T again, and
    // the exception still reaches the caller.
    m.object->OnCommit = [](TTestObject*) { throw Exception("server said no"); };
    EXPECT_THROW(m.object->ApplyChanges(), Exception);
    EXPECT_EQ(events.Errors, 1);
    EXPECT_EQ(m.object->GetName(), "T");
    EXPECT_FALSE(m.object->IsModified());
    EXPECT_EQ(events.After, 0);
}

TEST(ApplyChanges, LostConnectionKeepsThePendingChanges)
{
    RepositoryModel m;
    CommitEvents events(m.repository);
    m.object->SetName("U");
    // A lost connection is treated differently from other failures: there is no error event and no
    // cancel, so the rename to U can be applied again.
    m.object->OnCommit = [](TTestObject*) { throw EConnectionLost(); };
    EXPECT_THROW(m.object->ApplyChanges(), EConnectionLost);
    EXPECT_EQ(events.Errors, 0);
    EXPECT_EQ(m.object->GetName(), "U");
    EXPECT_TRUE(m.object->IsRenamed());
}

TEST(ApplyChanges, ObjectReplacedDuringTheCommitIsFoundAgain)
{
    RepositoryModel m;
    CommitEvents events(m.repository);
    TTestCollection* tables = m.tables;
    auto reload = [tables](TTestObject*) {
        tables->Clear();
        // Refreshing is set so that the added object counts as loaded and does not show up as a
        // new one.
        tables->SetStateFlag(mstRefreshing, true);
        tables->AddNamedObject("U");
        tables->SetStateFlag(mstRefreshing, false);
    };
    // An object kind that calls the inherited commit after the reload stops
    // with ESkipDescendants.
    m.object->SetName("U");
    m.object->OnCommit = reload;
    EXPECT_THROW(m.object->ApplyChanges(), ESkipDescendants);
    EXPECT_EQ(events.Errors, 0);

    // One that returns after the reload: the replacement is found and reported.
    auto* fresh = static_cast<TTestObject*>(tables->GetItem(0));
    // A pending change is needed here, as ApplyChanges does nothing without one.
    fresh->SetName("V");
    fresh->SkipInheritedCommit = true;
    fresh->OnCommit = [tables](TTestObject*) {
        tables->Clear();
        tables->SetStateFlag(mstRefreshing, true);
        tables->AddNamedObject("V");
        tables->SetStateFlag(mstRefreshing, false);
    };
    fresh->ApplyChanges();
    // The reload replaced fresh, so the checks take the object from the collection. The
    // after-commit count of 1 belongs to this second run; the first one ended in ESkipDescendants
    // and reported nothing.
    ASSERT_EQ(tables->Count(), 1);
    EXPECT_EQ(events.LastAfter, tables->GetItem(0));
    EXPECT_EQ(events.After, 1);
}

TEST(ApplyChanges, RelocationFindsTheReplacement)
{
    RepositoryModel m;
    TMetaCollection* collection = nullptr;
    TIdentifyingInfoPtr identity;
    // Collection and identity are taken before the reload, while the object still exists.
    // Afterwards they are enough to find the replacement, even though the object pointer starts as
    // null.
    TMetaObject::PrepareCommit(m.object, collection, identity);
    m.tables->Clear();
    m.tables->SetStateFlag(mstRefreshing, true);
    TTestObject* replacement = m.tables->AddNamedObject("T");
    m.tables->SetStateFlag(mstRefreshing, false);
    TMetaObject* object = nullptr;
    TMetaObject::RelocateAfterCommit(object, collection, identity, nullptr, nullptr);
    EXPECT_EQ(object, replacement);
    // In the repository's database list nothing is looked for.
    TMetaCollection* databases = m.repository.Databases();
    TMetaObject::PrepareCommit(m.database, collection, identity);
    delete m.database;
    // The variable still holds the replacement from the first half, so null here shows that the
    // call itself resets it.
    TMetaObject::RelocateAfterCommit(object, databases, identity, nullptr, nullptr);
    EXPECT_EQ(object, nullptr);
}

TEST(MetaObject, StatementRequestsRecordOneKindAndClearAfterwards)
{
    Model m;
    TTestObject* o = m.Loaded("T");
    o->ChangesText = "CHANGE ";
    QString text;
    // The request records one kind, builds the text and clears it again, so asking for a statement
    // leaves the object unmodified.
    o->GetAlterSQL(text);
    EXPECT_EQ(text, "CHANGE T");
    EXPECT_FALSE(o->IsModified());
    o->SetName("U");
    // The pending rename to U is not part of the statement, though the text uses the new name.
    // Afterwards the rename entry is gone as well, so a pending change does not survive such a
    // request.
    o->GetDropSQL(0, text); // earlier modifications do not take part
    EXPECT_EQ(text, "CHANGE U");
    EXPECT_FALSE(o->IsModified());
    EXPECT_FALSE(o->IsGeneratingChanges());
}

TEST(MetaObject, RefreshedDeepMarksSubCollections)
{
    Model m;
    TTestObject* child = m.Loaded("C");
    // The flag travels from the owner through its collection to the child, both when set and when
    // cleared.
    m.owner->SetRefreshedDeep(true);
    EXPECT_TRUE(m.owner->IsRefreshed());
    EXPECT_TRUE(m.owner->Children->IsRefreshed());
    EXPECT_TRUE(child->IsRefreshed());
    m.owner->SetRefreshedDeep(false);
    EXPECT_FALSE(child->IsRefreshed());
    EXPECT_FALSE(m.owner->Children->IsRefreshed());
}

TEST(MetaCollection, AssignAsNewCarriesPendingState)
{
    Model m;
    TTestObject* loaded = m.Loaded("A");
    loaded->SetName("B");
    auto* fresh = static_cast<TTestObject*>(m.owner->Children->Add());
    fresh->SetName("N");
    TTestCollection copy(m.owner.get());
    // The copy must keep the difference between its items: the loaded one arrives with its pending
    // rename from A to B, the added one arrives as new, so the count of new items is 1 and not 2.
    // The assign mode must be back at amNone afterwards.
    copy.AssignAsNew(m.owner->Children);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.NewItemCount(), 1);
    EXPECT_TRUE(copy.GetItem(0)->IsRenamed());
    EXPECT_TRUE(copy.GetItem(1)->IsNew());
    EXPECT_EQ(copy.AssignMode(), amNone);
    copy.ClearModifications(false);
    EXPECT_FALSE(copy.IsModified());
}
