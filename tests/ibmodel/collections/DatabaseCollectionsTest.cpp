/*
 * Checks how a database object makes, owns, answers and searches its collections, all without a
 * server. The tests fill the collections by hand: Add and SetName make the objects,
 * SetRefreshed(true) stands for a finished load, and ClearModifications drops the change marks
 * this leaves. They then ask through GetObjectCollection and the Find, Get and Collect calls, and
 * compare pointers where the same object is expected and names where copies are. The collections
 * come into being together on first use, so a test about that must count them before it asks for
 * one. Each test builds its own database or repository and shares nothing with the others.
 */
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <memory>

using namespace harlock;

namespace {

// The database is made without an owner, so the unique_ptr alone deletes it. Marks left by its
// construction are cleared, so IsModified() starts out false.
std::unique_ptr<TIFDatabase> NewDatabase()
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->ClearModifications(false);
    return db;
}

// The cast of a null pointer is null, so a missing collection answers false and does not crash. A
// class derived from T passes too.
template <class T> bool Is(TRefreshableMetaCollection* c)
{
    return qobject_cast<T*>(c) != nullptr;
}

} // namespace

// Every kind answers its collection; kinds of one collection share it; kinds
// whose classes the model lacks, the database kind and values above 31 answer none.
TEST(DatabaseCollections, KindsAnswerTheirCollections)
{
    auto db = NewDatabase();
    TRefreshableMetaCollection* tables = db->GetObjectCollection(ifobTable);
    // An ASSERT, because the comparisons below would pass without meaning if they all compared
    // null with null.
    ASSERT_TRUE(Is<TIFTables>(tables));
    EXPECT_EQ(db->GetTables(), tables);
    EXPECT_EQ(db->GetObjectCollection(ifobField), tables);
    EXPECT_EQ(db->GetObjectCollection(ifobComputedField), tables);

    // At database level the constraints, indices and triggers come as the light list classes,
    // unlike the full collections a table has.
    TRefreshableMetaCollection* constraints = db->GetObjectCollection(ifobPrimary);
    EXPECT_TRUE(Is<TIFConstraintList>(constraints));
    for (int kind : {ifobForeign, ifobUnique, ifobCheck})
        EXPECT_EQ(db->GetObjectCollection(kind), constraints) << kind;
    EXPECT_TRUE(Is<TIFIndexList>(db->GetObjectCollection(ifobIndex)));
    EXPECT_EQ(db->GetObjectCollection(ifobExpressionIndex), db->GetObjectCollection(ifobIndex));
    EXPECT_TRUE(Is<TIFTriggerList>(db->GetObjectCollection(ifobTrigger)));

    EXPECT_TRUE(Is<TIFGenerators>(db->GetObjectCollection(ifobGenerator)));
    EXPECT_TRUE(Is<TIFExceptions>(db->GetObjectCollection(ifobException)));
    EXPECT_TRUE(Is<TIFCollations>(db->GetObjectCollection(ifobCollation)));
    EXPECT_TRUE(Is<TIFUDFs>(db->GetObjectCollection(ifobUDF)));
    EXPECT_TRUE(Is<TIFBlobFilters>(db->GetObjectCollection(ifobBlobFilter)));
    EXPECT_TRUE(Is<TIFRoles>(db->GetObjectCollection(ifobRole)));
    EXPECT_TRUE(Is<TIBGrants>(db->GetObjectCollection(ifobGrant)));
    EXPECT_TRUE(Is<TIFReports>(db->GetObjectCollection(ifobReport)));
    EXPECT_EQ(db->GetObjectCollection(ifobReport), db->GetReports());
    EXPECT_TRUE(Is<TIFDomains>(db->GetObjectCollection(ifobDomain)));
    EXPECT_TRUE(Is<TIFViews>(db->GetObjectCollection(ifobView)));
    EXPECT_TRUE(Is<TIFDBTriggers>(db->GetObjectCollection(ifobDBTrigger)));

    TRefreshableMetaCollection* procedures = db->GetObjectCollection(ifobProcedure);
    EXPECT_TRUE(Is<TIFProcedures>(procedures));
    for (int kind : {ifobInParameter, ifobOutParameter, ifobVariable, ifobArgument})
        EXPECT_EQ(db->GetObjectCollection(kind), procedures) << kind;
    EXPECT_TRUE(Is<TIFFunctions>(db->GetObjectCollection(ifobFunction)));
    EXPECT_TRUE(Is<TIFPackages>(db->GetObjectCollection(ifobPackage)));
    EXPECT_TRUE(Is<TIFEmbeddedUsers>(db->GetObjectCollection(ifobEmbeddedUser)));

    EXPECT_TRUE(Is<TIBJournals>(db->GetObjectCollection(ifobJournal)));

    // The element type is spelled out because the list mixes a kind constant with plain numbers.
    // 32 is the first value past the kinds and -1 lies below them, so both ends of the range are
    // tried.
    for (int kind : std::initializer_list<int>{ifobDatabase, 32, -1})
        EXPECT_EQ(db->GetObjectCollection(kind), nullptr) << kind;
    // The users are the registered host's; a database outside a repository has none.
    EXPECT_EQ(db->GetObjectCollection(ifobUser), nullptr);
    // Even when asked to refresh, a database without a registered host answers null and does not
    // try to connect.
    EXPECT_EQ(db->GetUsers(true), nullptr);
}

TEST(DatabaseCollections, CreateObjectCollectionFillsOnlyAnEmptySlot)
{
    auto db = NewDatabase();
    struct Case {
        int Kind;
        bool Light;
        const char* Class; // nullptr: nothing is made
    };
    // Related kinds lead to one class: ifobVariable and ifobInParameter both make TIFParameters,
    // and ifobArgument has its own. The light flag picks the list class, and where there is none,
    // as for generators, nothing is made and no full collection takes its place.
    const Case cases[] = {
        {ifobField, false, "harlock::TIFFields"},
        {ifobComputedField, true, "harlock::TIFFieldList"},
        {ifobCheck, false, "harlock::TIFConstraints"},
        {ifobUnique, true, "harlock::TIFConstraintList"},
        {ifobExpressionIndex, false, "harlock::TIFIndices"},
        {ifobIndex, true, "harlock::TIFIndexList"},
        {ifobVariable, true, "harlock::TIFParameterList"},
        {ifobInParameter, false, "harlock::TIFParameters"},
        {ifobVariable, false, "harlock::TIFParameters"},
        {ifobTrigger, true, "harlock::TIFTriggerList"},
        {ifobArgument, false, "harlock::TIFArguments"},
        {ifobGenerator, true, nullptr}, // no light list of generators
        {ifobDatabase, false, nullptr},
        {40, false, nullptr},
    };
    for (const Case& c : cases) {
        // The slot is passed by reference and is filled only when it is null, so each case starts
        // with a fresh one.
        TRefreshableMetaCollection* slot = nullptr;
        db->CreateObjectCollection(slot, c.Kind, c.Light);
        if (!c.Class) {
            EXPECT_EQ(slot, nullptr) << c.Kind;
            continue;
        }
        ASSERT_NE(slot, nullptr) << c.Kind;
        // className() includes the namespace, hence the harlock:: in the expected names.
        EXPECT_STREQ(slot->metaObject()->className(), c.Class) << c.Kind;
        TRefreshableMetaCollection* before = slot;
        // The second call asks for a quite different kind, so a slot that was wrongly filled again
        // would hold another object.
        db->CreateObjectCollection(slot, ifobRole, false);
        EXPECT_EQ(slot, before) << "a filled slot is kept";
        // The slot is a local of this test, so the collection is deleted here. If it is a child of
        // the database, it takes itself off the parent's list when it goes.
        delete slot;
    }
}

TEST(DatabaseCollections, ObjectClassToKindAndUnknownClasses)
{
    EXPECT_EQ(TIFDatabase::ObjectClassToKind(&TIFTable::staticMetaObject), ifobTable);
    EXPECT_EQ(TIFDatabase::ObjectClassToKind(&TIFGenerator::staticMetaObject), ifobGenerator);
    EXPECT_EQ(TIFDatabase::ObjectClassToKind(&TIFArgument::staticMetaObject), ifobArgument);
    EXPECT_EQ(TIFDatabase::ObjectClassToKind(&TIBGrant::staticMetaObject), ifobGrant);
    EXPECT_EQ(TIFDatabase::ObjectClassToKind(&TIFCollation::staticMetaObject), ifobCollation);
    try {
        // A column belongs to a table and so has no kind of its own here, although
        // GetObjectCollection answers the tables for ifobField. The message gives the class name
        // without its namespace.
        TIFDatabase::ObjectClassToKind(&TIFField::staticMetaObject);
        FAIL() << "a column is no database-level kind";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "Unknown class: TIFField");
    }
}

// A collection whose names were never read assumes the object exists; once
// read, only the names it holds exist. Classes without a collection never do.
TEST(DatabaseCollections, ObjectExistsOnNeverLoadedAndLoadedNames)
{
    auto db = NewDatabase();
    EXPECT_TRUE(db->ObjectExists(&TIFGenerator::staticMetaObject, "ANY_NAME"));
    EXPECT_TRUE(db->ObjectExists(&TIFTable::staticMetaObject, "ANY_TABLE"));
    EXPECT_FALSE(db->ObjectExists(&TIFField::staticMetaObject, "ANY_COLUMN"));
    // Having a kind is not enough: the test above maps TIFCollation to ifobCollation, and the
    // answer here is still false.
    EXPECT_FALSE(db->ObjectExists(&TIFCollation::staticMetaObject, "ANY")); // not tested by kind

    TIFGenerators* generators = db->GetGenerators(false);
    generators->Add()->SetName("G_ONE");
    // This mark is what turns the assumption into a lookup. Without it G_TWO below would be taken
    // to exist, just like ANY_NAME above.
    generators->SetRefreshed(true);
    EXPECT_TRUE(db->ObjectExists(&TIFGenerator::staticMetaObject, "G_ONE"));
    EXPECT_FALSE(db->ObjectExists(&TIFGenerator::staticMetaObject, "G_TWO"));
}

TEST(DatabaseCollections, ServerKindsDecideWhichKindsExist)
{
    struct Case {
        int ServerKind;
        double Version;
        int Kind;
        bool Exists;
    };
    // Limits are tested from both sides where a kind came with a version: packages at 2.5 and 3.0,
    // database triggers at 2.0 and 2.1, embedded users at 7.1 and 7.5, journals at 7.5 and 8.0.
    // The server kind counts as well, so InterBase 11.0 has no packages although its number is
    // above 3.0. The database itself is never an object kind.
    const Case cases[] = {
        {skFirebird, 2.5, ifobPackage, false},       {skFirebird, 3.0, ifobPackage, true},
        {skFirebird, 2.0, ifobDBTrigger, false},     {skFirebird, 2.1, ifobDBTrigger, true},
        {skInterBase, 11.0, ifobDBTrigger, false},   {skInterBase, 11.0, ifobPackage, false},
        {skInterBase, 7.1, ifobEmbeddedUser, false}, {skInterBase, 7.5, ifobEmbeddedUser, true},
        {skFirebird, 3.0, ifobEmbeddedUser, false},  {skInterBase, 7.5, ifobJournal, false},
        {skInterBase, 8.0, ifobJournal, true},       {skFirebird, 3.0, ifobDatabase, false},
        {skFirebird, 1.5, ifobTable, true},
    };
    for (const Case& c : cases) {
        // A new database for each case, so that no identity carries over from the one before.
        auto db = NewDatabase();
        db->SetServerIdentity(c.ServerKind, c.Version);
        EXPECT_EQ(db->SupportsObjectKind(c.Kind), c.Exists)
            << c.ServerKind << " " << c.Version << " kind " << c.Kind;
    }
}

// Packages on Firebird 2.5 are skipped: nothing is touched, nothing connects
// and nothing is raised.
TEST(DatabaseCollections, PackagesOnFirebird25TouchNothing)
{
    auto db = NewDatabase();
    db->SetServerIdentity(skFirebird, 2.5);
    // The host name cannot be resolved, so an attempt to connect would fail. A quiet return
    // therefore shows that none was made.
    db->SetHost("no-such-host.invalid");
    db->SetName("/nowhere.fdb");
    int started = 0;
    TIFDatabase::TRefreshHandlers handlers;
    handlers.OnRefreshStart = [&](TRefreshableMetaCollection*, int) { ++started; };
    // Each mask has one bit per kind. The package bit goes first into the one mask and then into
    // the other, since both must leave out a kind the server lacks.
    EXPECT_NO_THROW(db->RefreshObjects(1u << ifobPackage, 0, false, handlers));
    EXPECT_NO_THROW(db->RefreshObjects(0, 1u << ifobPackage, true, handlers));
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(db->GetConnected());
}

TEST(DatabaseCollections, ModificationStateCoversTheCollections)
{
    auto db = NewDatabase();
    EXPECT_FALSE(db->IsModified());
    // Adding to one collection is enough to mark the whole database, and clearing the database
    // clears that collection too. The table below repeats this for a second kind, so the state is
    // not read from the generators alone.
    db->GetGenerators(false)->Add()->SetName("G_NEW");
    EXPECT_TRUE(db->IsModified());
    db->ClearModifications(false);
    EXPECT_FALSE(db->IsModified());

    TIFTable* table = db->GetTables()->Add();
    table->SetName("T_NEW");
    EXPECT_TRUE(db->IsModified());
    db->ClearModifications(false);
    EXPECT_FALSE(db->IsModified());

    // Clear empties the collections but keeps them, so they can still be asked for their count.
    // Linger reads -1 afterwards.
    db->Clear();
    EXPECT_EQ(db->GetTables()->Count(), 0);
    EXPECT_EQ(db->GetGenerators(false)->Count(), 0);
    EXPECT_EQ(db->Linger(), -1);
}

namespace {

// Only direct children count, so collections that belong to a table inside a collection do not
// change the number.
int OwnedCollectionCount(const TIFDatabase& db)
{
    return int(db.findChildren<TRefreshableMetaCollection*>(Qt::FindDirectChildrenOnly).size());
}

} // namespace

// The object collections wait for their first use: a registration that is only
// loaded, checked for changes, cleared or disconnected makes none; the first
// question makes them all, owned by the database.
TEST(DatabaseCollections, CollectionsAreMadeOnFirstUse)
{
    auto db = NewDatabase();
    // Counted beforehand because the database may own such collections from its construction; the
    // test looks only at what is added.
    const int before = OwnedCollectionCount(*db);
    // These four calls deal with the collections' content and would be the likeliest to make them
    // by accident. None of them may.
    EXPECT_FALSE(db->IsModified());
    db->ClearModifications(true);
    db->RevertChanges();
    db->Clear();
    EXPECT_EQ(OwnedCollectionCount(*db), before);

    TIFTables* tables = db->GetTables();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->parent(), db.get());
    const int made = OwnedCollectionCount(*db);
    // One question for the tables makes more than 15 collections at once, and the request for the
    // domains further down must add none, so both counts match at the end.
    EXPECT_GT(made, before + 15);
    EXPECT_EQ(db->GetTables(), tables);
    EXPECT_EQ(db->GetObjectCollection(ifobDomain)->parent(), db.get());
    EXPECT_EQ(OwnedCollectionCount(*db), made);
}

// Asked first on a worker thread while the database's thread waits for that worker without
// serving events, the collections are made at once: they live on the database's thread, answer
// it as their owner from the start and become its children once its thread serves events.
TEST(DatabaseCollections, AWorkerAskingFirstNeedsNoOtherThread)
{
    auto db = NewDatabase();
    TIFTables* seen = nullptr;
    QObject* ownerSeen = nullptr;
    // The worker writes to locals of this test. That is sound because they are read only after
    // wait() has seen the thread end.
    QThread* worker = QThread::create([&] {
        seen = db->GetTables();
        // The owner is read on the worker itself, before the database's thread has served an
        // event. A QObject cannot be given a parent living in another thread, so at this moment
        // the answer cannot come from parent().
        ownerSeen = seen ? seen->Owner() : nullptr;
    });
    worker->start();
    // No event loop here: a collection made through this thread would never come.
    ASSERT_TRUE(worker->wait(60000));
    // A thread from QThread::create belongs to the caller and may be deleted only once it has
    // finished, which the wait above ensures.
    delete worker;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(ownerSeen, db.get());
    EXPECT_EQ(seen, db->GetTables());
    // The collection was created on the worker but must live on the database's thread, or it could
    // never become the database's child.
    EXPECT_EQ(seen->thread(), db->thread());
    EXPECT_EQ(db->GetObjectCollection(ifobDomain)->Owner(), db.get());
    QElapsedTimer bound;
    bound.start();
    // Serves events in slices of up to 50 ms until the parent is set, for a minute at most. After
    // a timeout the check below fails and the loop does not run on.
    while (seen->parent() != db.get() && bound.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(seen->parent(), db.get());
    EXPECT_EQ(seen->Owner(), db.get());
    EXPECT_EQ(db->GetObjectCollection(ifobDomain)->parent(), db.get());
    // Every collection made there is the database's child, as when made on its own thread.
    auto here = NewDatabase();
    here->GetTables();
    EXPECT_EQ(OwnedCollectionCount(*db), OwnedCollectionCount(*here));
}

namespace {

// A table of the database with one constraint of each kind, one of them a system one.
TIFTable* TableWithConstraints(TIFDatabase& db, const QByteArray& name)
{
    TIFTable* table = db.GetTables()->Add();
    table->SetName(name);
    TIFConstraints* constraints = table->GetConstraints();
    // Returns the general constraint class. The casts below are valid because AddConstraint makes
    // the object that fits the type passed: a key for ibctPrimary, a foreign key for ibctForeign.
    auto add = [&](TIFConstraintType type, const QByteArray& constraintName, bool system) {
        TIFConstraint* c = constraints->AddConstraint(type);
        c->SetName(constraintName);
        c->SetSystem(system);
        return c;
    };
    static_cast<TIFKey*>(add(ibctPrimary, "PK_" + name, false))->SetKeyFields({"ID"});
    auto* fk = static_cast<TIFForeign*>(add(ibctForeign, "FK_" + name, false));
    fk->SetKeyFields({"REF_ID"});
    fk->SetRefTableName("OTHER");
    fk->SetRefFields({"ID"});
    add(ibctUnique, "UQ_" + name, false);
    add(ibctCheck, "CK_" + name, false);
    add(ibctCheck, "CK_SYS_" + name, true);
    table->GetIndices()->Add()->SetName("IX_" + name);
    // Marks the tables as loaded, so a name that is not there counts as missing and not as unread.
    // The change marks are cleared last, because each step above can set them.
    db.GetTables()->SetRefreshed(true);
    db.ClearModifications(false);
    return table;
}

// Lists the names in the order of the collection, so comparing with it checks the order as well as
// the content.
QStringList Names(TMetaItemsCollection& c)
{
    QStringList names;
    for (int32_t i = 0; i < c.Count(); ++i)
        names.append(QString::fromUtf8(c.GetItem(i)->GetName()));
    return names;
}

} // namespace

// Constraint type 0 copies primary, foreign, unique and check constraints alike;
// a type takes only its own; system constraints need the option and the flag.
TEST(DatabaseCollections, CollectConstraintsByType)
{
    auto db = NewDatabase();
    TableWithConstraints(*db, "T1");
    TableWithConstraints(*db, "T2");

    TIFConstraints all(nullptr);
    // An empty table name means all tables. Each of the two has five constraints, and without the
    // system one four remain, so eight come back, table by table in the order they were added.
    db->CollectConstraints(&all, {}, false, false, 0);
    EXPECT_EQ(Names(all), (QStringList{"PK_T1", "FK_T1", "UQ_T1", "CK_T1", "PK_T2", "FK_T2",
                                       "UQ_T2", "CK_T2"}));
    // Index 1 is FK_T1. The copy must bring its own data along, such as the referenced table and
    // the key fields, keep the name of its table as the owner, and not count as modified.
    auto* copy = qobject_cast<TIFForeign*>(all.GetItem(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->RefTableName(), QByteArray("OTHER"));
    EXPECT_EQ(copy->KeyFields(), QStringList{"REF_ID"});
    EXPECT_EQ(copy->OwnerName(), QByteArray("T1"));
    EXPECT_FALSE(copy->IsModified());

    TIFConstraints foreign(nullptr);
    db->CollectConstraints(&foreign, "T2", false, false, ibctForeign);
    EXPECT_EQ(Names(foreign), QStringList{"FK_T2"});

    TIFConstraints system(nullptr);
    // The call asks for system constraints, but the database's own option is still off, so
    // CK_SYS_T1 stays out. Switching the option on is the only difference between this call and
    // the next.
    db->CollectConstraints(&system, "T1", true, false, ibctCheck);
    EXPECT_EQ(Names(system), QStringList{"CK_T1"}) << "without sooConstraints";
    db->SetSystemObjectOption(3 /* sooConstraints */, true);
    TIFConstraints shown(nullptr);
    db->CollectConstraints(&shown, "T1", true, false, ibctCheck);
    EXPECT_EQ(Names(shown), (QStringList{"CK_T1", "CK_SYS_T1"}));

    TIFIndices indices(nullptr);
    db->CollectIndices(&indices, {}, false, false);
    EXPECT_EQ(Names(indices), (QStringList{"IX_T1", "IX_T2"}));
    TIFConstraints none(nullptr);
    // An unknown table gives an empty result and raises nothing.
    db->CollectConstraints(&none, "NO_SUCH_TABLE", false, false, 0);
    EXPECT_EQ(none.Count(), 0);
}

TEST(DatabaseCollections, TableLookupsWithoutAConnection)
{
    auto db = NewDatabase();
    TIFTable* table = TableWithConstraints(*db, "T1");
    EXPECT_EQ(db->FindTable("T1", false), table);
    EXPECT_EQ(db->FindTable("T9", false), nullptr);
    // These lookups answer the table's own collection, so the pointers are equal; the Collect
    // calls fill another collection with copies.
    EXPECT_EQ(db->GetTableConstraints("T1", false), table->GetConstraints());
    EXPECT_EQ(db->GetTableIndices("T1", false), table->GetIndices());
    EXPECT_EQ(db->GetTableFields("T9", false), nullptr);
    EXPECT_EQ(db->FindTableIndex("T1", "IX_T1", false), table->GetIndices()->GetItem(0));
    ASSERT_NE(db->FindTableConstraint("T1", "UQ_T1", false), nullptr);
    // The name exists, but as a unique constraint. With a type given, name and type must both
    // match, while the call above without one accepts the constraint as it is.
    EXPECT_EQ(db->FindTableConstraint("T1", "UQ_T1", false, ibctCheck), nullptr);
    EXPECT_EQ(db->FindTableConstraint("T1", "UQ_T1", false, ibctUnique)->GetConstraintType(),
              ibctUnique);
    // Relations that do not exist answer none.
    EXPECT_EQ(db->FindView("V1", true), nullptr);
    EXPECT_EQ(db->GetViewFields("V1", true), nullptr);
    EXPECT_EQ(db->GetRelationTriggers("T1", false), table->GetTriggerCollection());
    EXPECT_EQ(db->GetRelationTriggers("T9", false), nullptr);
    // The list starts with an old entry to show that it is emptied even when the database has no
    // host to take users from.
    QStringList users{"stale"};
    db->FillHostUsers(users, true);
    EXPECT_TRUE(users.isEmpty());
}

// In a repository the users are those of the registered host the database
// names; a host that is not connected lists the users it holds without refresh.
TEST(DatabaseCollections, UsersAreTheRegisteredHosts)
{
    // The repository makes both the host and the databases, so the test holds plain pointers and
    // deletes none of them.
    TIFRepository repository;
    TIFHost* host = repository.AddHost();
    host->SetName("srv");
    host->SetPort("gds_db");
    TIFDatabase* db = repository.AddIFDatabase();
    db->SetHost("srv");
    // The database finds its host by name: it sets only "srv" and no port, and is still matched
    // with the host registered with one.
    ASSERT_EQ(db->GetRegisteredHost(), host);
    EXPECT_EQ(db->GetObjectCollection(ifobUser), host->Users());
    EXPECT_EQ(db->GetUsers(false), host->Users());
    host->Users()->Add()->SetName("ALICE");
    host->Users()->Add()->SetName("BOB");
    QStringList names;
    // False asks for no refresh, so the two users added by hand come back in their order and the
    // host stays unconnected, as the check below confirms.
    db->FillHostUsers(names, false);
    EXPECT_EQ(names, (QStringList{"ALICE", "BOB"}));
    EXPECT_FALSE(host->GetConnected());

    // A database in the same repository whose host is not registered has no users either, so being
    // in a repository is not enough.
    TIFDatabase* elsewhere = repository.AddIFDatabase();
    elsewhere->SetHost("other");
    EXPECT_EQ(elsewhere->GetRegisteredHost(), nullptr);
    EXPECT_EQ(elsewhere->GetObjectCollection(ifobUser), nullptr);
}

// A domain made in an editor and not compiled yet is found but not reloaded
// (the database is not even connected here).
TEST(DatabaseCollections, FindDomainLeavesANewDomainAlone)
{
    auto db = NewDatabase();
    auto* domains = qobject_cast<TIFDomains*>(db->GetObjectCollection(ifobDomain));
    ASSERT_NE(domains, nullptr);
    TIFDomain* domain = domains->Add();
    domain->SetName("D_NEW");
    // The rest of the test means something only for a new domain, so it stops here if SetName or
    // Add left it in another state.
    ASSERT_TRUE(domain->IsNew());
    // True asks for a reload, which is skipped for a domain the server does not know yet. The
    // checks below show that it is still new and was not marked as read.
    EXPECT_EQ(db->FindDomain("D_NEW", true), domain);
    EXPECT_TRUE(domain->IsNew());
    EXPECT_FALSE(domain->IsRefreshed());
    // A name that is not in the list answers null, again without an attempt to connect that would
    // raise an error.
    EXPECT_EQ(db->FindDomain("D_OTHER", true), nullptr);
}
