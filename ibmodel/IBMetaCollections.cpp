// The object collections of a database: one per object kind, the whole-database
// refresh, the modification state of the objects and the lookups.

#include "ibmodel/IBMeta.h"

#include "ibmodel/IBCollations.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBReports.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/ModelUse.h"
#include "platform/fib/FibQuery.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <bit>
#include <optional>

namespace harlock {

namespace {

using TCollectionFactory = TRefreshableMetaCollection* (*)(TIFDatabase* owner);

// One factory shape for the ordinary collection classes: each instance of the template has the
// TCollectionFactory signature, so its address can sit in the constant table of KindEntry. A class
// used here must have a constructor that takes the owning database.
template <class C> TRefreshableMetaCollection* Make(TIFDatabase* owner)
{
    return new C(owner);
}

// Parameters and variables share one collection class of several item classes.
template <class P> TRefreshableMetaCollection* MakeParameters(TIFDatabase* owner)
{
    return TIFParameters::Create<P>(owner);
}

// What a kind maps to: the slot of the database's collection that answers for
// it, the full collection of its objects and its light list.
struct TKindEntry {
    // Index into FCollections, or -1 for none. It may differ from the kind itself: a field answers
    // with the slot of the tables and a parameter with that of the procedures, because those
    // objects are reached through their owners. GetObjectCollection uses this value, while
    // FullCollection indexes FCollections by the kind directly.
    int Slot;
    // Null when no full collection can be made for the kind; CreateObjectCollection then leaves
    // the slot empty. TObjectsMerge::Prepare also calls this factory, to build a staging
    // collection apart from the slots.
    TCollectionFactory Full;
    // Used when an OwnedCollections row asks for a light list. Such a list lands at the slot of
    // its item kind, so FCollections[ifobField] holds a TIFFieldList although Slot for ifobField
    // points to the tables.
    TCollectionFactory Light;
};

// The one table of kinds and collections. A kind whose classes the model does
// not have yet has no factory (its slot stays empty); adding the class is one
// line here.
const TKindEntry& KindEntry(int kind)
{
    // The rows are found by position, so they must stand in the numeric order of the kinds: a row
    // inserted or moved out of place would give the kinds after it the wrong collection. There are
    // 32 rows because kinds are also used as bits of a uint32_t mask, the last row being bit 31.
    static const TKindEntry table[32] = {
        /* ifobDomain */ {ifobDomain, Make<TIFDomains>, nullptr},
        /* ifobTable */ {ifobTable, Make<TIFTables>, nullptr},
        /* ifobView */ {ifobView, Make<TIFViews>, nullptr},
        /* ifobField */ {ifobTable, Make<TIFFields>, Make<TIFFieldList>},
        /* ifobComputedField */ {ifobTable, Make<TIFFields>, Make<TIFFieldList>},
        /* ifobPrimary */ {ifobPrimary, Make<TIFConstraints>, Make<TIFConstraintList>},
        /* ifobForeign */ {ifobPrimary, Make<TIFConstraints>, Make<TIFConstraintList>},
        /* ifobUnique */ {ifobPrimary, Make<TIFConstraints>, Make<TIFConstraintList>},
        /* ifobCheck */ {ifobPrimary, Make<TIFConstraints>, Make<TIFConstraintList>},
        /* ifobIndex */ {ifobIndex, Make<TIFIndices>, Make<TIFIndexList>},
        /* ifobExpressionIndex */ {ifobIndex, Make<TIFIndices>, Make<TIFIndexList>},
        /* ifobProcedure */ {ifobProcedure, Make<TIFProcedures>, nullptr},
        /* ifobInParameter */ {ifobProcedure, MakeParameters<TIFInputParameter>, Make<TIFParameterList>},
        /* ifobOutParameter */ {ifobProcedure, MakeParameters<TIFOutputParameter>, Make<TIFParameterList>},
        /* ifobTrigger */ {ifobTrigger, nullptr, Make<TIFTriggerList>},
        /* ifobDBTrigger */ {ifobDBTrigger, Make<TIFDBTriggers>, nullptr},
        /* ifobVariable */ {ifobProcedure, MakeParameters<TIFContextVariable>, Make<TIFParameterList>},
        /* ifobGenerator */ {ifobGenerator, Make<TIFGenerators>, nullptr},
        /* ifobException */ {ifobException, Make<TIFExceptions>, nullptr},
        /* ifobCollation */ {ifobCollation, Make<TIFCollations>, nullptr},
        /* ifobUDF */ {ifobUDF, Make<TIFUDFs>, nullptr},
        /* ifobFunction */ {ifobFunction, Make<TIFFunctions>, nullptr},
        /* ifobArgument */ {ifobProcedure, Make<TIFArguments>, nullptr},
        /* ifobBlobFilter */ {ifobBlobFilter, Make<TIFBlobFilters>, nullptr},
        /* ifobUser */ {ifobUser, Make<TIFUsers>, nullptr},
        /* ifobEmbeddedUser */ {ifobEmbeddedUser, Make<TIFEmbeddedUsers>, nullptr},
        /* ifobRole */ {ifobRole, Make<TIFRoles>, nullptr},
        /* ifobGrant */ {ifobGrant, Make<TIBGrants>, nullptr},
        /* ifobJournal */ {ifobJournal, Make<TIBJournals>, nullptr},
        /* ifobReport */ {ifobReport, Make<TIFReports>, nullptr},
        /* ifobDatabase */ {-1, nullptr, nullptr},
        /* ifobPackage */ {ifobPackage, Make<TIFPackages>, nullptr},
    };
    static const TKindEntry none{-1, nullptr, nullptr};
    // A kind out of range, such as the -1 that stands for an unknown kind, gets the empty entry
    // instead of reading past the table. Callers can then test Slot and the factories without a
    // range check of their own.
    return kind >= 0 && kind < 32 ? table[kind] : none;
}

// The collections a database makes on their first use, in order: full ones, then
// the light lists (at the slots of their item kinds).
struct TOwnedCollection {
    // Both the index of the slot to fill and the row of KindEntry that supplies the factory.
    int Kind;
    bool Light;
};
// CreateCollections walks this in order, and a collection may ask for one made before it while it
// is being made; a request for a later one finds its slot still null. A new row therefore goes
// after the rows it depends on. A kind added here also has to be added to the lists below and to
// ClearCollections if its state is to be cleared, reverted or copied.
constexpr TOwnedCollection OwnedCollections[] = {
    {ifobDomain, false},       {ifobView, false},      {ifobProcedure, false},
    {ifobGenerator, false},    {ifobException, false}, {ifobUDF, false},
    {ifobFunction, false},     {ifobRole, false},      {ifobGrant, false},
    {ifobBlobFilter, false},   {ifobDBTrigger, false}, {ifobJournal, false},
    {ifobEmbeddedUser, false}, {ifobCollation, false}, {ifobPackage, false},
    {ifobTable, false},        {ifobTrigger, true},    {ifobInParameter, true},
    {ifobField, true},         {ifobIndex, true},      {ifobPrimary, true},
};

// The collections whose changes are the database's objects' changes, in the
// order the modification state walks them.
constexpr int ModifiedKinds[] = {
    ifobGrant,        ifobUDF,       ifobFunction,  ifobProcedure,  ifobView,
    ifobRole,         ifobGenerator, ifobException, ifobBlobFilter, ifobDomain,
    ifobEmbeddedUser, ifobDBTrigger, ifobJournal,
};
// Walked by both ClearModifications and ClearCollections. Tables and grants are left out since
// both methods handle them apart, with rules of their own.
constexpr int SettledKinds[] = {
    ifobRole,         ifobGenerator, ifobException, ifobDomain,     ifobView,
    ifobPackage,      ifobUDF,       ifobFunction,  ifobBlobFilter, ifobProcedure,
    ifobEmbeddedUser, ifobTrigger,   ifobDBTrigger, ifobJournal,
};
// RevertChanges turns the modified ones among these into a bit mask, so the order here has no
// effect on the reload: RefreshObjects visits the kinds in ascending number. Tables and reports
// are added to the mask separately.
constexpr int RevertedKinds[] = {
    ifobGrant,     ifobRole,         ifobGenerator, ifobException, ifobView,
    ifobPackage,   ifobDomain,       ifobUDF,       ifobFunction,  ifobBlobFilter,
    ifobProcedure, ifobEmbeddedUser, ifobDBTrigger, ifobJournal,   ifobCollation,
};

// The collections AssignObjects hands over, in order.
constexpr int AssignedKinds[] = {
    ifobGrant,      ifobRole,      ifobException, ifobGenerator,    ifobTable,
    ifobView,       ifobPackage,   ifobDomain,    ifobUDF,          ifobFunction,
    ifobBlobFilter, ifobProcedure, ifobDBTrigger, ifobEmbeddedUser, ifobCollation,
};

// The order the collections are freed in: light lists and collections of other kinds may
// refer to tables; they go first.
const std::array<int, 32>& FreedKinds()
{
    // Built once, on first use. The loop puts the 31 kinds other than ifobTable in descending
    // order, which leaves n at 31, and the tables take that last place. Since the array covers the
    // whole range of kinds, a newly owned collection is freed without a change here.
    static const std::array<int, 32> kinds = [] {
        std::array<int, 32> k{};
        size_t n = 0;
        for (int kind = 31; kind >= 0; --kind)
            if (kind != ifobTable)
                k[n++] = kind;
        k[n] = ifobTable;
        return k;
    }();
    return kinds;
}

// Turns a single-bit option into its bit number by counting the zero bits below it: 8 is binary
// 1000 and gives 3. The option must have exactly one bit set; with several, the lowest one
// decides, and 0 would give 32.
int SystemOptionIndex(TSystemObjectOption option)
{
    return std::countr_zero(unsigned(option));
}

QString ClassNameOf(const QMetaObject* cls)
{
    return ObjectClassName(cls);
}

} // namespace

// ---- collections

// The object collections wait for their first use (see ObjectSlot): a registration
// that is never expanded or connected makes none.
void TIFDatabase::CreateSubCollections()
{
    TManagerDatabase::CreateSubCollections();
}

// Fills the empty slots only, as CreateObjectCollection skips a slot that is taken. A run cut
// short by an exception can thus be repeated: the collections already made stay and the rest are
// added.
void TIFDatabase::CreateCollections()
{
    for (const TOwnedCollection& owned : OwnedCollections)
        CreateObjectCollection(FCollections[owned.Kind], owned.Kind, owned.Light);
}

// Makes the collections once, on whichever thread asks first. The flag is tested without the lock
// for the common case and again under it, because another thread may have finished in between. The
// method is const for the sake of the lookups, hence the const_cast on the lazily built state.
void TIFDatabase::PrepareCollections() const
{
    if (FCollectionsMade.load(std::memory_order_acquire))
        return;
    auto* self = const_cast<TIFDatabase*>(this);
    const std::lock_guard<std::recursive_mutex> hold(FCollectionsLock);
    // Made meanwhile by another thread, or being made by this one (a collection asking
    // for one made before it).
    if (FCollectionsMade.load(std::memory_order_relaxed) || FCollectionsMaking)
        return;
    // The mutex is recursive, so the same thread can come back here through ObjectSlot while a
    // constructor runs. This flag ends that inner call at once; without it the creation would
    // start again inside itself. The guard below resets it on an exception too, before the lock is
    // released, so a later call can try again.
    self->FCollectionsMaking = true;
    const auto making = qScopeGuard([self] { self->FCollectionsMaking = false; });
    // Qt does not let an object have a parent that lives in another thread. On a foreign thread
    // the collections are therefore made inside an adoption scope, moved over, and parented later
    // by AdoptCollections.
    const bool foreign = QThread::currentThread() != thread();
    {
        std::optional<TCollection::TAdoptionScope> adoption;
        if (foreign)
            adoption.emplace();
        self->CreateCollections();
    }
    if (foreign)
        // Made without their parent (a parent of another thread cannot be given):
        // handed to the database's thread now, parented there.
        for (TRefreshableMetaCollection* collection : FCollections)
            if (collection && !collection->parent())
                collection->moveToThread(thread());
    // Set after the slots are filled and the objects moved. The release here pairs with the
    // acquire at the top: a thread that sees true without taking the lock also sees the finished
    // slots.
    self->FCollectionsMade.store(true, std::memory_order_release);
    // Queued, so it runs in the event loop of the database's thread and not here. With the
    // database as context object, Qt drops the call if the database is destroyed first.
    if (foreign)
        QMetaObject::invokeMethod(self, [self] { self->AdoptCollections(); }, Qt::QueuedConnection);
}

void TIFDatabase::AdoptCollections()
{
    // Workers use the collections holding the model's lock; their parent changes while
    // none does. The lock is never waited for here: the call comes back for it.
    std::unique_lock<std::recursive_mutex> model(ModelLock(this), std::try_to_lock);
    if (!model.owns_lock()) {
        constexpr int kRetryMs = 10;
        // The timer is bound to this database, so a pending retry ends with it. Null slots are
        // skipped below, because the collections may have been freed while the retries went on.
        QTimer::singleShot(kRetryMs, this, [this] { AdoptCollections(); });
        return;
    }
    for (TRefreshableMetaCollection* collection : FCollections)
        if (collection)
            collection->Adopt();
}

// The way to a slot that creates on demand: the first call makes all the owned collections, not
// just the one asked for. The result is null when nothing was made for the slot, after
// FreeCollections, or for a later collection while creation is still running. The slot must be in
// 0 to 31, as it is not checked here.
TRefreshableMetaCollection* TIFDatabase::ObjectSlot(int slot) const
{
    PrepareCollections();
    return FCollections[slot];
}

// Setting the made flag first turns ObjectSlot into a plain read: a destructor that looks up
// another collection during the loop gets either a live one or null, and does not start a new set.
// Each slot is nulled right after its delete for the same reason.
void TIFDatabase::FreeCollections()
{
    {
        // Freed for good: nothing makes them again.
        const std::lock_guard<std::recursive_mutex> hold(FCollectionsLock);
        FCollectionsMade.store(true, std::memory_order_release);
    }
    for (int kind : FreedKinds()) {
        delete FCollections[kind];
        FCollections[kind] = nullptr;
    }
}

// Frees the objects one at a time, so that a long job can be split up. goOn is asked before each
// deletion; on false the method returns with the rest in place, and a later call goes on from
// there. True means the collections visited are empty. The collections themselves stay.
bool TIFDatabase::FreeObjects(const std::function<bool()>& goOn)
{
    for (int kind : FreedKinds())
        if (TRefreshableMetaCollection* collection = MadeCollection(kind))
            while (collection->Count() > 0) {
                if (!goOn())
                    return false;
                // Taken from the end. The loop depends on the destroyed item leaving its
                // collection, as nothing else here lowers Count().
                delete collection->GetItem(collection->Count() - 1);
            }
    return true;
}

// Leaves the slot as it is when it is already filled or when the kind has no factory of the wanted
// sort. There is no fallback from light to full or back: ifobTrigger, for example, has just a
// light factory, so a request for a full collection makes nothing.
void TIFDatabase::CreateObjectCollection(TRefreshableMetaCollection*& slot, int kind, bool light)
{
    if (slot)
        return;
    const TKindEntry& entry = KindEntry(kind);
    if (light) {
        if (entry.Light)
            slot = entry.Light(this);
        return;
    }
    if (entry.Full)
        slot = entry.Full(this);
}

// Gives what stands in the slot of the kind itself, without the redirection of
// GetObjectCollection. Despite the name it can be a light list: for ifobIndex it is the
// TIFIndexList made from OwnedCollections.
TRefreshableMetaCollection* TIFDatabase::FullCollection(int kind) const
{
    return kind >= 0 && kind < 32 ? ObjectSlot(kind) : nullptr;
}

// Gives the collection that answers for a kind. Users belong to the registered host and reports
// come from Reports(), so neither is looked up in the slots; the others go through Slot, where
// ifobField leads to the tables. Null means that the kind has no collection, or that the database
// has no registered host in the case of users.
TRefreshableMetaCollection* TIFDatabase::GetObjectCollection(int kind) const
{
    if (kind == ifobUser) {
        TIFHost* host = GetRegisteredHost();
        return host ? host->Users() : nullptr;
    }
    if (kind == ifobReport)
        return Reports();
    const int slot = KindEntry(kind).Slot;
    return slot >= 0 ? ObjectSlot(slot) : nullptr;
}

TIFTables* TIFDatabase::GetTables() const
{
    return static_cast<TIFTables*>(ObjectSlot(ifobTable));
}

TIFReports* TIFDatabase::GetReports() const
{
    return qobject_cast<TIFReports*>(Reports());
}

// Compares class names, not meta-object pointers, and the keys carry no namespace. Classes such as
// fields, indices, constraints and table triggers are absent and throw, so a caller must not pass
// them in the hope of a neutral value.
TIFDBObject TIFDatabase::ObjectClassToKind(const QMetaObject* cls)
{
    static const QHash<QString, TIFDBObject> kinds = {
        {"TIFDomain", ifobDomain},
        {"TIFTable", ifobTable},
        {"TIFView", ifobView},
        {"TIFPackage", ifobPackage},
        {"TIFDBTrigger", ifobDBTrigger},
        {"TIFProcedure", ifobProcedure},
        {"TIFGenerator", ifobGenerator},
        {"TIFException", ifobException},
        {"TIFUDF", ifobUDF},
        {"TIFUser", ifobUser},
        {"TIFRole", ifobRole},
        {"TIBGrant", ifobGrant},
        {"TIFBlobFilter", ifobBlobFilter},
        {"TIBJournal", ifobJournal},
        {"TIFEmbeddedUser", ifobEmbeddedUser},
        {"TIFArgument", ifobArgument},
        {"TIFCollation", ifobCollation},
        {"TIFFunction", ifobFunction},
    };
    const QString name = ClassNameOf(cls);
    auto it = kinds.constFind(name);
    if (it == kinds.constEnd())
        throw Exception(QStringLiteral("Unknown class: ") + name);
    return it.value();
}

// Answers from what is loaded and reads nothing itself. A class outside the map gives false,
// whereas a known class whose names have not been read yet gives true: the object cannot be ruled
// out. A true result is therefore no proof, and FindByName may still come back empty.
bool TIFDatabase::ObjectExists(const QMetaObject* cls, const QByteArray& name)
{
    static const QHash<QString, int> kinds = {
        {"TIFTable", ifobTable},
        {"TIFView", ifobView},
        {"TIFUDF", ifobUDF},
        {"TIFFunction", ifobFunction},
        {"TIFProcedure", ifobProcedure},
        {"TIFRole", ifobRole},
        {"TIFTrigger", ifobTrigger},
        {"TIFDBTrigger", ifobDBTrigger},
        {"TIFGenerator", ifobGenerator},
        {"TIFException", ifobException},
        {"TIFDomain", ifobDomain},
        {"TIFBlobFilter", ifobBlobFilter},
    };
    const int kind = kinds.value(ClassNameOf(cls), -1);
    TRefreshableMetaCollection* collection = kind >= 0 ? GetObjectCollection(kind) : nullptr;
    if (!collection)
        return false;
    if (!collection->IsNamesRefreshed())
        return true;
    return collection->FindByName(name, -1) != nullptr;
}

// The versions are doubles, so the limits are lowered by 1e-9: a version that comes out as
// 2.0999999999999996 still counts as 2.1. Database triggers and packages are refused for InterBase
// whatever its version number, while embedded users and journals have InterBase checks of their
// own. Other kinds in 0 to 31 are accepted.
bool TIFDatabase::SupportsObjectKind(int kind)
{
    const bool interBase = GetServerKind() == skInterBase;
    const double version = GetServerVersion();
    switch (kind) {
    case ifobDatabase:
        return false;
    case ifobEmbeddedUser:
        return IsInterBase75OrLater();
    case ifobJournal:
        return IsInterBase8OrLater();
    case ifobDBTrigger:
        return !interBase && version >= 2.1 - 1e-9;
    case ifobPackage:
        return !interBase && version >= 3.0 - 1e-9;
    default:
        return kind >= 0 && kind < 32;
    }
}

// Each mask has one bit per kind; a kind in both is read in full. The whole walk shares one
// connection and one transaction. An Exception from one collection is noted and the walk goes on,
// so a single failure does not keep the others from loading; the collected messages are thrown
// together at the end. Other exception types end the walk at once.
void TIFDatabase::RefreshObjects(uint32_t fullKinds, uint32_t namesKinds, bool onlyIfOutdated,
                                 const TRefreshHandlers& handlers, void* request)
{
    ClearPingResult(FConnectionError);
    if (IsOffline())
        return;
    const uint32_t all = fullKinds | namesKinds;
    // The kinds the walk visits; nothing to visit needs no connection.
    QList<int> kinds;
    // GetObjectCollection makes the owned collections on first use, so they exist before the
    // connection is taken. Bits for unsupported kinds are dropped silently, which allows a caller
    // to pass a mask such as ~0u on any server.
    for (int kind = 0; kind < 32; ++kind)
        if ((all & (1u << kind)) && SupportsObjectKind(kind) && GetObjectCollection(kind))
            kinds.append(kind);
    if (kinds.isEmpty())
        return;

    QString errors;
    AcquireConnection();
    try {
        StartTransaction(false);
        try {
            for (int kind : kinds) {
                TRefreshableMetaCollection* collection = GetObjectCollection(kind);
                auto* target = dynamic_cast<IRefreshTarget*>(collection);
                // The collection's own notifications are set aside for the duration of its refresh
                // and put back on each way out. The lambdas below hold handlers by reference, so
                // leaving them installed after this call would leave dangling references.
                TRefreshNotifications saved;
                if (target) {
                    saved = target->Notifications();
                    TRefreshNotifications& n = target->Notifications();
                    // Emptied before filling: a handler the caller did not supply stays unset, so
                    // the collection's former one is not called during this walk.
                    n = TRefreshNotifications();
                    n.Request = request;
                    if (handlers.OnItemReloaded)
                        n.OnItemReloaded = [&handlers, collection](QObject* item, bool& stop) {
                            handlers.OnItemReloaded(collection, item, stop);
                        };
                    if (handlers.OnRefreshDone)
                        n.OnRefreshDone = [&handlers, collection] {
                            handlers.OnRefreshDone(collection);
                        };
                    if (handlers.OnRefreshStart)
                        n.OnRefreshStart = [&handlers, collection](int count) {
                            handlers.OnRefreshStart(collection, count);
                        };
                    if (handlers.OnItemAdded)
                        n.OnItemAdded = [&handlers, collection](QObject* item) {
                            handlers.OnItemAdded(collection, item);
                        };
                    if (handlers.OnProgress)
                        n.OnProgress = [&handlers, collection](const QString& name) {
                            handlers.OnProgress(collection, name);
                        };
                }
                auto restore = [&] {
                    if (target)
                        target->Notifications() = saved;
                };
                bool lost = false;
                try {
                    // A light list is read as a whole even when just the names were asked for. For
                    // the other collections the bit in fullKinds decides between the full read and
                    // the names.
                    const bool light = qobject_cast<TIFList*>(collection) != nullptr;
                    if (light || (fullKinds & (1u << kind))) {
                        if (onlyIfOutdated)
                            collection->CheckRefreshLong();
                        else
                            collection->Refresh();
                    } else if (onlyIfOutdated) {
                        collection->CheckRefreshNames();
                    } else {
                        collection->RefreshNames();
                    }
                } catch (const Exception& e) {
                    errors += e.Message() + QLatin1Char('\n');
                    // Asked straight after the failure. With the connection gone, each further
                    // kind would fail too and bury the first message, so the walk stops after the
                    // notifications are restored.
                    lost = IsConnectionLost();
                } catch (...) {
                    restore();
                    throw;
                }
                restore();
                if (lost)
                    break;
            }
        } catch (...) {
            // The transaction opened above is ended before the exception goes on to the outer
            // handler, which then releases the connection. The order matters, as a transaction
            // lives on its connection.
            CommitTransaction(false);
            throw;
        }
        // After a lost connection the brackets' own failure would hide the
        // messages of the walk.
        try {
            CommitTransaction(false);
        } catch (const Exception&) {
            if (errors.isEmpty())
                throw;
        }
    } catch (...) {
        ReleaseConnection();
        throw;
    }
    // As with the commit, a failure here is reported when the walk itself had none; otherwise the
    // collected messages take precedence.
    try {
        ReleaseConnection();
    } catch (const Exception&) {
        if (errors.isEmpty())
            throw;
    }
    if (!errors.isEmpty()) {
        // Each message was added with a line break, so two failures give "a\nb\n"; the last break
        // is cut before the text is thrown.
        errors.chop(1);
        throw Exception(errors);
    }
}

void TIFDatabase::AssignObjects(TIFDatabase* source)
{
    AssignObjects(source, ~0u);
}

// The one-go form: Finish runs without Prepare, so there are no preparations and every selected
// kind takes the plain AssignItems path. Copying a database onto itself is refused, as source and
// target would be the same collections.
void TIFDatabase::AssignObjects(TIFDatabase* source, uint32_t kinds)
{
    if (!source || source == this)
        return;
    TObjectsMerge(this, source, kinds).Finish();
}

// A merge of a database with itself gets an empty mask, so both Prepare and Finish pass over every
// kind.
TIFDatabase::TObjectsMerge::TObjectsMerge(TIFDatabase* target, TIFDatabase* source, uint32_t kinds)
    : FTarget(target), FSource(source), FKinds(source == target ? 0 : kinds)
{
}

TIFDatabase::TObjectsMerge::~TObjectsMerge() = default;

// Does the groundwork of the merge in small steps. goOn is asked before each step; on false the
// method returns with FKind still at the current kind, and the next call resumes there with the
// same preparation. True means there is nothing left to prepare and Finish can follow. Kinds that
// cannot be staged are skipped here and copied plainly by Finish.
bool TIFDatabase::TObjectsMerge::Prepare(const std::function<bool()>& goOn)
{
    if (!FTarget || !FSource)
        return true;
    TEntityController* controller = FTarget->GetEntityController();
    for (; FKind < std::size(AssignedKinds); ++FKind) {
        const int kind = AssignedKinds[FKind];
        if (!(FKinds & (1u << kind)))
            continue;
        auto* own = qobject_cast<TIFMetaItemsCollection*>(FTarget->FullCollection(kind));
        auto* other = qobject_cast<TMetaItemsCollection*>(FSource->FullCollection(kind));
        if (!controller || !own || !other || own->GetIFDatabase() != FTarget)
            continue;
        // FPrepared runs parallel to AssignedKinds. If tables are the sole kind asked for, FKind
        // is 4 when it gets here, the vector grows to 5 and the entries 0 to 3 stay null, which
        // Finish reads as not prepared.
        if (FPrepared.size() <= FKind)
            FPrepared.resize(FKind + 1);
        // Made once per kind. On a resumed call the entry is already there and must be kept, since
        // it holds the progress so far.
        if (!FPrepared[FKind]) {
            FPrepared[FKind] = std::make_unique<TAssignPreparation>();
            // A fresh collection of the same class, made by the factory for the target database
            // but not stored in any slot, so the lookups do not see the staged items.
            FPrepared[FKind]->Staging =
                qobject_cast<TIFMetaItemsCollection*>(KindEntry(kind).Full(FTarget.data()));
        }
        do {
            if (!goOn())
                return false;
        } while (controller->PrepareAssign(own, other, *FPrepared[FKind]));
    }
    return true;
}

// Brings the selected kinds over in the order of AssignedKinds, whether or not Prepare ran or got
// to its end. The staged data is dropped afterwards, so it serves for one merge.
void TIFDatabase::TObjectsMerge::Finish()
{
    if (!FTarget || !FSource)
        return;
    TEntityController* controller = FTarget->GetEntityController();
    for (size_t k = 0; k < std::size(AssignedKinds); ++k) {
        const int kind = AssignedKinds[k];
        if (!(FKinds & (1u << kind)))
            continue;
        TRefreshableMetaCollection* own = FTarget->FullCollection(kind);
        TRefreshableMetaCollection* other = FSource->FullCollection(kind);
        if (!own || !other)
            continue;
        TAssignPreparation* prepared = k < FPrepared.size() ? FPrepared[k].get() : nullptr;
        auto* items = qobject_cast<TIFMetaItemsCollection*>(own);
        auto* from = qobject_cast<TMetaItemsCollection*>(other);
        // The controller's merge is tried where a preparation exists. If any part is missing, or
        // the controller returns false, the collection copies the items itself. The order of the
        // tests matters: the pointers are checked before the call that uses them.
        if (!prepared || !controller || !items || !from ||
            !controller->AssignItems(items, from, prepared))
            own->AssignItems(other);
    }
    FPrepared.clear();
}

// ---- modification state

bool TIFDatabase::IsModified() const
{
    if (TManagerDatabase::IsModified())
        return true;
    if (TRefreshableMetaCollection* tables = MadeCollection(ifobTable);
        tables && tables->IsModified())
        return true;
    for (int kind : ModifiedKinds)
        if (TRefreshableMetaCollection* c = MadeCollection(kind); c && c->IsModified())
            return true;
    return false;
}

// The keep flag does not reach everything alike. Tables are cleared with false in either case,
// grants are left alone when keep is set, and the collections of SettledKinds receive the flag as
// given.
void TIFDatabase::ClearModifications(bool keep)
{
    TManagerDatabase::ClearModifications(keep);
    if (TRefreshableMetaCollection* tables = MadeCollection(ifobTable))
        tables->ClearModifications(false);
    if (TRefreshableMetaCollection* grants = MadeCollection(ifobGrant); grants && !keep)
        grants->ClearModifications(false);
    for (int kind : SettledKinds)
        if (TRefreshableMetaCollection* c = MadeCollection(kind))
            c->ClearModifications(keep);
}

// Undoes changes by reading the modified collections again from the server; untouched ones cost
// nothing. RefreshObjects throws if a collection fails, and the steps after it are then not run.
void TIFDatabase::RevertChanges()
{
    TManagerDatabase::RevertChanges();
    uint32_t kinds = 0;
    for (int kind : RevertedKinds)
        if (TRefreshableMetaCollection* c = MadeCollection(kind); c && c->IsModified())
            kinds |= 1u << kind;
    // The database object's own collections.
    if (TRefreshableMetaCollection* tables = MadeCollection(ifobTable);
        tables && tables->IsModified())
        kinds |= 1u << ifobTable;
    if (Reports() && Reports()->IsModified())
        kinds |= 1u << ifobReport;
    // Full reads without the outdated test: a locally changed collection may be recent by its
    // stamp and would otherwise be left with its changes.
    RefreshObjects(kinds, 0, false);
    // What follows queries the server directly, so it needs an online database with a live
    // connection.
    if (IsOffline() || !GetConnected())
        return;
    InDatabaseBrackets(this, [&] {
        RefreshComment();
        RefreshCharsets();
    });
    if (TRefreshableMetaCollection* collations = FullCollection(ifobCollation))
        collations->Refresh();
    ApplyEvents();
}

// Empties the collections but keeps the collection objects, so pointers to them stay valid while
// pointers to their items do not. The 14 kinds of SettledKinds and the 7 listed here make up the
// 21 rows of OwnedCollections; a row added there needs a place in one of the two.
void TIFDatabase::ClearCollections()
{
    for (int kind : SettledKinds)
        if (TRefreshableMetaCollection* c = MadeCollection(kind))
            c->Clear();
    for (int kind : {int(ifobGrant), int(ifobCollation), int(ifobTable), int(ifobInParameter),
                     int(ifobField), int(ifobIndex), int(ifobPrimary)})
        if (TRefreshableMetaCollection* c = MadeCollection(kind))
            c->Clear();
}

// Goes back to a state with nothing read. With the character set maps empty, GetCharsetName gives
// an empty text and GetCharsetServerId gives -1 until they are filled again. FDefaultCharsetRead
// is reset together with the text it belongs to, and the three numbers return to -1.
void TIFDatabase::Clear()
{
    TManagerDatabase::Invalidate();
    ClearCollections();
    FCompileSequence->Clear();
    FDescriptionSequence->Clear();
    FCharsets.clear();
    FCharsetIds.clear();
    FEvents.clear();
    FDatabaseFiles.clear();
    FDefaultCharset.clear();
    FDefaultCharsetRead = false;
    FLinger = -1;
    FOdsMajor = FOdsMinor = -1;
}

// ---- lookups

TIFMetaItem* TIFDatabase::FindInKind(int kind, const QByteArray& name, bool refresh)
{
    TRefreshableMetaCollection* collection = GetObjectCollection(kind);
    if (!collection)
        return nullptr;
    auto* item = qobject_cast<TIFMetaItem*>(collection->FindByName(name, -1));
    if (item && refresh)
        item->RefreshIfOutdated();
    return item;
}

TIFTable* TIFDatabase::FindTable(const QByteArray& name, bool refresh)
{
    TIFTables* tables = GetTables();
    if (!tables)
        return nullptr;
    TIFTable* table = tables->FindByName(name);
    // The table may have been created after the names were read, so a miss on a live connection
    // reads them once more before giving up. Each unknown name therefore costs a query while
    // connected.
    if (!table && GetConnected()) {
        tables->RefreshNames();
        table = tables->FindByName(name);
    }
    if (table && refresh)
        table->RefreshIfOutdated();
    return table;
}

TIFMetaItem* TIFDatabase::FindView(const QByteArray& name, bool refresh)
{
    return FindInKind(ifobView, name, refresh);
}

TIFMetaItem* TIFDatabase::FindProcedure(const QByteArray& name, bool refresh)
{
    return FindInKind(ifobProcedure, name, refresh);
}

TIFGenerator* TIFDatabase::FindGenerator(const QByteArray& name, bool refresh)
{
    return qobject_cast<TIFGenerator*>(FindInKind(ifobGenerator, name, refresh));
}

TIFException* TIFDatabase::FindException(const QByteArray& name, bool refresh)
{
    return qobject_cast<TIFException*>(FindInKind(ifobException, name, refresh));
}

TIFUDF* TIFDatabase::FindUDF(const QByteArray& name, bool refresh)
{
    return qobject_cast<TIFUDF*>(FindInKind(ifobUDF, name, refresh));
}

TIFMetaItem* TIFDatabase::FindFunction(const QByteArray& name, bool refresh)
{
    return FindInKind(ifobFunction, name, refresh);
}

TIFMetaItem* TIFDatabase::FindDomain(const QByteArray& name, bool refresh)
{
    // Looked up without refresh first, as the reload depends on the domain found: one marked new
    // is returned as it stands, with its unsaved definition.
    TIFMetaItem* domain = FindInKind(ifobDomain, name, false);
    if (domain && refresh && !domain->IsNew())
        domain->RefreshIfOutdated();
    return domain;
}

TIFGenerators* TIFDatabase::GetGenerators(bool refresh)
{
    auto* generators = static_cast<TIFGenerators*>(FullCollection(ifobGenerator));
    if (generators && refresh)
        generators->CheckRefresh();
    return generators;
}

TIFUsers* TIFDatabase::GetUsers(bool refresh)
{
    TIFHost* host = GetRegisteredHost();
    TIFUsers* users = host ? host->Users() : nullptr;
    if (users && refresh)
        users->CheckRefresh();
    return users;
}

// The common path to the fields, indices, triggers and constraints of a table or view. The owner
// is looked up by name without a reload, then asked for the sub-collection of the item class. Null
// means that there is no such owner or that it has no collection of that kind. The typed wrappers
// below cast the result statically, so they must pass matching kinds.
TMetaItemsCollection* TIFDatabase::RelationSubCollection(int kind, const QByteArray& relation,
                                                         int itemKind, bool refresh)
{
    TMetaItem* owner = kind == ifobTable ? static_cast<TMetaItem*>(FindTable(relation, false))
                                         : FindInKind(kind, relation, false);
    if (!owner)
        return nullptr;
    const QMetaObject* itemClass = ObjectTypeToClass(TIFDBObject(itemKind), false);
    TMetaItemsCollection* sub = itemClass ? owner->GetSubCollection(itemClass) : nullptr;
    // A view may not offer its columns under the general field class; they are then taken from the
    // view directly.
    if (!sub && itemKind == ifobField)
        if (auto* view = qobject_cast<TIFView*>(owner))
            sub = view->GetFields();
    if (sub && refresh) {
        // The owner's reload brings its sub-collections with it.
        if (!sub->IsRefreshed() || owner->NeedsRefresh())
            owner->Refresh();
    }
    return sub;
}

TIFFields* TIFDatabase::GetTableFields(const QByteArray& table, bool refresh)
{
    return static_cast<TIFFields*>(RelationSubCollection(ifobTable, table, ifobField, refresh));
}

TIFIndices* TIFDatabase::GetTableIndices(const QByteArray& table, bool refresh)
{
    return static_cast<TIFIndices*>(RelationSubCollection(ifobTable, table, ifobIndex, refresh));
}

TMetaItemsCollection* TIFDatabase::GetTableTriggers(const QByteArray& table, bool refresh)
{
    return RelationSubCollection(ifobTable, table, ifobTrigger, refresh);
}

TIFConstraints* TIFDatabase::GetTableConstraints(const QByteArray& table, bool refresh)
{
    return static_cast<TIFConstraints*>(
        RelationSubCollection(ifobTable, table, ifobPrimary, refresh));
}

TIFField* TIFDatabase::FindTableField(const QByteArray& table, const QByteArray& name, bool refresh)
{
    TIFFields* fields = GetTableFields(table, refresh);
    return fields ? fields->FindByName(name) : nullptr;
}

TIFIndex* TIFDatabase::FindTableIndex(const QByteArray& table, const QByteArray& name, bool refresh)
{
    TIFIndices* indices = GetTableIndices(table, refresh);
    return indices ? indices->FindByName(name) : nullptr;
}

TMetaObject* TIFDatabase::FindTableTrigger(const QByteArray& table, const QByteArray& name,
                                           bool refresh)
{
    TMetaItemsCollection* triggers = GetTableTriggers(table, refresh);
    return triggers ? qobject_cast<TMetaObject*>(triggers->FindByName(name, -1)) : nullptr;
}

TIFConstraint* TIFDatabase::FindTableConstraint(const QByteArray& table, const QByteArray& name,
                                                bool refresh, TIFConstraintType type)
{
    // Here refresh reloads the table when it is outdated, without the check of
    // RelationSubCollection whether the constraints themselves have been read.
    TIFTable* owner = FindTable(table, refresh);
    return owner ? owner->GetConstraints()->FindByName(name, type) : nullptr;
}

TMetaItemsCollection* TIFDatabase::GetViewFields(const QByteArray& view, bool refresh)
{
    return RelationSubCollection(ifobView, view, ifobField, refresh);
}

TMetaItemsCollection* TIFDatabase::GetViewTriggers(const QByteArray& view, bool refresh)
{
    return RelationSubCollection(ifobView, view, ifobTrigger, refresh);
}

TMetaObject* TIFDatabase::FindViewField(const QByteArray& view, const QByteArray& name,
                                        bool refresh)
{
    TMetaItemsCollection* fields = GetViewFields(view, refresh);
    return fields ? qobject_cast<TMetaObject*>(fields->FindByName(name, -1)) : nullptr;
}

TMetaObject* TIFDatabase::FindViewTrigger(const QByteArray& view, const QByteArray& name,
                                          bool refresh)
{
    TMetaItemsCollection* triggers = GetViewTriggers(view, refresh);
    return triggers ? qobject_cast<TMetaObject*>(triggers->FindByName(name, -1)) : nullptr;
}

// For a name that may be a table or a view. A table of that name wins, and anything else is tried
// as a view. For a view on a live connection the failed table lookup includes one reread of the
// table names.
TMetaItemsCollection* TIFDatabase::GetRelationTriggers(const QByteArray& name, bool refresh)
{
    if (FindTable(name, false))
        return GetTableTriggers(name, refresh);
    return GetViewTriggers(name, refresh);
}

// Walks up from the owning database list to the repository and across to its hosts, then matches
// on host name, port and connection type. Each step may be missing, for instance when the list has
// no repository as its parent, and the result is then null.
TIFHost* TIFDatabase::GetRegisteredHost() const
{
    TMetaDatabases* databases = OwnerDatabases();
    auto* repository = databases ? qobject_cast<TIFRepository*>(databases->parent()) : nullptr;
    auto* hosts = repository ? qobject_cast<TIFHosts*>(repository->GetHosts()) : nullptr;
    return hosts ? hosts->FindHost(GetHost(), GetPort(), DBConnectionType) : nullptr;
}

// Lists the user names of the registered host. The list is emptied first, so without such a host
// the caller gets an empty list and not the old content.
void TIFDatabase::FillHostUsers(QStringList& list, bool refresh)
{
    list.clear();
    TIFHost* host = GetRegisteredHost();
    if (!host)
        return;
    // Remembers whether the connection is opened by this call. A host that was connected before
    // stays so; one connected here is disconnected again on success and on failure alike.
    const bool connectHere = refresh && !host->GetConnected();
    if (connectHere)
        host->Connect();
    try {
        TIFUsers* users = host->Users();
        if (users && refresh)
            users->CheckRefresh();
        if (users)
            for (int32_t i = 0; i < users->Count(); ++i)
                list.append(QString::fromUtf8(users->GetItem(i)->GetName()));
    } catch (...) {
        if (connectHere)
            host->Disconnect();
        throw;
    }
    if (connectHere)
        host->Disconnect();
}

// ---- collecting into a caller's collection

namespace {

// The tables to walk: the named one (reloaded when refresh asks), or all.
QList<TIFTable*> TablesToWalk(TIFDatabase* db, const QByteArray& name, bool refresh)
{
    // A name that is not found gives an empty list, not all tables. With refresh, the named table
    // is reloaded in any case, while the full walk reloads the collection when ReadIsDue says so
    // from its stamp and interval.
    QList<TIFTable*> list;
    TIFTables* tables = db->GetTables();
    if (!tables)
        return list;
    if (!name.isEmpty()) {
        if (TIFTable* table = db->FindTable(name, false)) {
            if (refresh)
                table->Refresh();
            list.append(table);
        }
        return list;
    }
    if (refresh &&
        ReadIsDue(tables->IsRefreshed(), tables->RefreshStamp(), tables->GetRefreshInterval()))
        tables->Refresh();
    for (int32_t i = 0; i < tables->Count(); ++i)
        list.append(tables->GetItem(i));
    return list;
}

// A copy of a table's constraint, index or column for a collected list: it names its table
// and database and is a new object in a project.
template <typename T>
void CopyTableItem(T* copy, T* source, TIFTable* owner, TIFDatabase* database, bool project)
{
    // The owner's name and the database are set on the copy because it goes into a collection
    // outside the table and cannot find them through its place there. The modification marks are
    // cleared before the copying, so marks set by the copying itself remain.
    copy->SetStandaloneOwnerName(owner->GetName());
    copy->SetStandaloneDatabase(database);
    copy->ClearModifications(false);
    if (project)
        copy->AssignAsNew(source);
    else
        copy->Assign(source);
}

} // namespace

// Adds to what the target already holds; it is not cleared here. A constraintType of 0 takes all
// types. System constraints need both the caller's includeSystem and the database's own option.
void TIFDatabase::CollectConstraints(TIFConstraints* target, const QByteArray& table,
                                     bool includeSystem, bool refresh, int constraintType)
{
    if (!target)
        return;
    const bool systemShown =
        includeSystem && HasSystemObjectOption(SystemOptionIndex(sooConstraints));
    const bool project = IsOffline();
    const QList<TIFTable*> owners = TablesToWalk(this, table, refresh);
    // Reading each table separately would take queries per table. This is done for the walk over
    // all tables, as a single named table has just been reloaded by TablesToWalk.
    if (refresh && table.isEmpty() && !owners.isEmpty() && GetConnected()) {
        // Every table's constraints again, one query per constraint kind.
        GetEntityController()->RefreshSubCollections(
            GetTables(), {},
            (1u << ifobPrimary) | (1u << ifobForeign) | (1u << ifobUnique) | (1u << ifobCheck),
            false);
    }
    for (TIFTable* owner : owners) {
        TIFConstraints* constraints = owner->GetConstraints();
        for (int32_t i = 0; i < constraints->Count(); ++i) {
            TIFConstraint* source = constraints->GetItem(i);
            if (source->GetSystem() && !systemShown)
                continue;
            if (constraintType != 0 && source->GetConstraintType() != constraintType)
                continue;
            TIFConstraint* copy = target->AddConstraint(source->GetConstraintType());
            // A target that cannot make an item ends the whole collection; the copies added so far
            // stay in it.
            if (!copy)
                return;
            CopyTableItem(copy, source, owner, this, project);
        }
    }
}

void TIFDatabase::CollectTriggers(TMetaItemsCollection* target, const QByteArray& relation,
                                  bool includeSystem, bool refresh)
{
    if (!target)
        return;
    const QMetaObject* triggerClass = ObjectTypeToClass(ifobTrigger, false);
    QList<TMetaItem*> owners;
    if (!relation.isEmpty()) {
        // A table is looked for first, then a view, so the same call serves both sorts of owner.
        TMetaItem* owner = FindTable(relation, false);
        if (!owner)
            owner = FindInKind(ifobView, relation, false);
        if (!owner)
            return;
        if (refresh)
            owner->Refresh();
        owners.append(owner);
    } else {
        for (TIFTable* table : TablesToWalk(this, {}, refresh))
            owners.append(table);
        if (TRefreshableMetaCollection* views = GetObjectCollection(ifobView)) {
            if (refresh)
                views->CheckRefresh();
            for (int32_t i = 0; i < views->Count(); ++i)
                if (auto* view = qobject_cast<TMetaItem*>(views->GetItem(i)))
                    owners.append(view);
        }
    }
    // The target is emptied after the owners are gathered: an unknown relation, or an exception
    // during the reload, leaves its former content untouched.
    target->Clear();
    if (!triggerClass)
        return;
    const bool project = IsOffline();
    for (TMetaItem* owner : owners) {
        TMetaItemsCollection* triggers = owner->GetSubCollection(triggerClass);
        if (!triggers)
            continue;
        for (int32_t i = 0; i < triggers->Count(); ++i) {
            auto* source = qobject_cast<TMetaObject*>(triggers->GetItem(i));
            if (!source || (source->GetSystem() && !includeSystem))
                continue;
            auto* copy = qobject_cast<TMetaObject*>(target->Add());
            if (!copy)
                return;
            copy->ClearModifications(false);
            if (project)
                copy->AssignAsNew(source);
            else
                copy->Assign(source);
        }
    }
}

// Adds to the target without clearing it. Unlike CollectConstraints, system items depend on
// includeSystem alone here.
void TIFDatabase::CollectIndices(TIFIndices* target, const QByteArray& table, bool includeSystem,
                                 bool refresh)
{
    if (!target)
        return;
    const bool project = IsOffline();
    for (TIFTable* owner : TablesToWalk(this, table, refresh)) {
        TIFIndices* indices = owner->GetIndices();
        for (int32_t i = 0; i < indices->Count(); ++i) {
            TIFIndex* source = indices->GetItem(i);
            if (source->GetSystem() && !includeSystem)
                continue;
            TIFIndex* copy = target->Add();
            if (!copy)
                return;
            CopyTableItem(copy, source, owner, this, project);
        }
    }
}

// Finds the columns that take their values from a generator. The type is tested first because it
// is cheap and rules out most columns before FindAutoincrement has to look for the generator and
// the code that uses it.
void TIFDatabase::CollectAutoincrementFields(TIFFields* target, const QByteArray& table,
                                             bool includeSystem, bool refresh)
{
    if (!target)
        return;
    const bool project = IsOffline();
    for (TIFTable* owner : TablesToWalk(this, table, refresh)) {
        TIFFields* fields = owner->GetFields();
        for (int32_t i = 0; i < fields->Count(); ++i) {
            TIFField* source = fields->GetItem(i);
            if (source->GetSystem() && !includeSystem)
                continue;
            switch (source->FieldType()->DataType()) {
            case ibftSmallint:
            case ibftInteger:
            case ibftNumeric:
            case ibftDecimal:
            case ibftInt64:
                break;
            default:
                // Inside the switch, this continues the enclosing for loop, so a column of another
                // type is skipped altogether.
                continue;
            }
            TIFAutoincrement autoinc(owner);
            owner->FindAutoincrement(source, autoinc);
            // A generator alone is not enough: something has to put its value into the column. A
            // generator with a trigger passes, as does one with a procedure; a generator with
            // neither is skipped.
            if (autoinc.GeneratorName.isEmpty() ||
                (autoinc.TriggerName.isEmpty() && autoinc.ProcedureName.isEmpty()))
                continue;
            TIFField* copy = target->Add();
            if (!copy)
                return;
            CopyTableItem(copy, source, owner, this, project);
            // What the column base does not copy.
            copy->SetFieldType(source->FieldType());
            copy->SetDomain(source->Domain());
            copy->SetNotNull(source->NotNull());
            copy->SetPos(source->Pos());
            // The setters above come after the clearing in CopyTableItem and may mark the copy as
            // changed, so it is cleared once more. In a project the copy is a new object and keeps
            // its marks.
            if (!project)
                copy->ClearModifications(false);
        }
    }
}

// ---- character sets and collations

QString TIFDatabase::GetCharsetName(int serverId) const
{
    for (const auto& [name, id] : FCharsetIds)
        if (id == serverId)
            return name;
    return {};
}

// The reverse of GetCharsetName, ignoring case. A return of -1 means the name is not known, and
// GetCollationName accepts that value and answers with an empty text.
int TIFDatabase::GetCharsetServerId(const QString& name) const
{
    for (const auto& [entry, id] : FCharsetIds)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return id;
    return -1;
}

// Adds name and id pairs to the caller's list without clearing it, and works from the collations
// as loaded; GetCollationName, by contrast, reads them first if needed.
void TIFDatabase::GetCollationNames(int charsetId, QList<QPair<QString, int>>& list)
{
    auto* collations = static_cast<TIFCollations*>(FullCollection(ifobCollation));
    if (!collations)
        return;
    for (int32_t i = 0; i < collations->Count(); ++i) {
        TIFCollation* collation = collations->GetItem(i);
        if (collation->GetCharsetID() == charsetId)
            list.append({QString::fromUtf8(collation->GetName()), collation->CollationID()});
    }
}

// Both ids are needed for a match, because collation ids are counted within their character set
// and the same number occurs in several of them.
QString TIFDatabase::GetCollationName(int charsetId, int collationId)
{
    if (charsetId < 0 || collationId < 0)
        return {};
    auto* collations = static_cast<TIFCollations*>(FullCollection(ifobCollation));
    if (!collations)
        return {};
    if (!collations->IsRefreshed() && GetConnected())
        collations->Refresh();
    for (int32_t i = 0; i < collations->Count(); ++i) {
        TIFCollation* collation = collations->GetItem(i);
        if (collation->GetCharsetID() == charsetId && collation->CollationID() == collationId)
            return QString::fromUtf8(collation->GetName());
    }
    return {};
}

// ---- plan texts

QString TIFDatabase::ReplaceIndexNamesByConstraints(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\((?i)RDB\\$?[A-Za-z\\$_\\d]+"));
    QString result = text;
    QList<QPair<qsizetype, QString>> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The match includes the opening parenthesis, which is skipped in both position and name.
        // In "PLAN (T INDEX (RDB$PRIMARY1))" the match starts at 14, so position 15 and
        // "RDB$PRIMARY1" are stored; with the constraint PK_T the result is "PLAN (T INDEX
        // (PK_T))".
        found.append({match.capturedStart() + 1, match.captured().mid(1)});
    }
    if (found.isEmpty() || !GetConnected())
        return result;
    QHash<QString, QString> constraints;
    InDatabaseBrackets(this, [&] {
        TFIBQuery query;
        UseInternalTransaction(query, this);
        query.SetSQLText(
            QStringLiteral("select rc.RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS "
                           "rc  where rc.RDB$INDEX_NAME = :P0"));
        for (const auto& [position, name] : found) {
            // The key is the name cut to 40 characters. The replacing loop below must cut in the
            // same way to find the entry, while it replaces the full length of the name in the
            // text.
            const QString index = name.left(40);
            if (constraints.contains(index))
                continue;
            query.ParamByName(QStringLiteral("P0")).SetAsString(index);
            query.ExecQuery();
            // An index without a constraint is stored as an empty text. That keeps it from being
            // queried again when the plan repeats it, and the loop below leaves such a name as it
            // is. Trimming removes the blanks that pad fixed-length system columns.
            constraints.insert(index,
                               query.Eof() ? QString() : query.Fields(0).AsString().trimmed());
            // Closes the result before the next name is set and the same query is executed again.
            query.Close();
        }
    });
    // Replaced from the end so that earlier positions stay valid.
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        const auto& [position, name] = found[i];
        const QString constraint = constraints.value(name.left(40));
        if (!constraint.isEmpty())
            result.replace(position, name.size(), constraint);
    }
    return result;
}

} // namespace harlock
