/*
 * Keeps the in-memory tree of database objects and records what was changed on each, so the
 * changes can be turned into text, committed or rolled back. Setters on TMetaObject add entries to
 * its TModifyList unless IsUpdating reports a load or refresh in progress; ApplyChanges and
 * CancelChanges consume that list and then clear it. Collections carry the assign mode that their
 * items read while being copied, so the mode must be set before Assign runs. Because a commit can
 * destroy the object being committed, ApplyChanges tracks it through two globals and looks it up
 * again by its identifying info.
 */
#include "metamodel/core/MetaObjects.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/core/ItemValues.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"

#include <QScopeGuard>

namespace harlock {

namespace {

// The object being applied by ApplyChanges and whether it was destroyed meanwhile.
TMetaObject* gWatched = nullptr;
// One pair serves all objects, so only the object last given to PrepareCommit is tracked.
// BeforeDestruction sets this flag, and ApplyChanges resets it on its way out of a commit.
bool gWatchedDestroyed = false;

// Holds a state flag on an object for the length of a block, also when the block throws. The
// destructor clears the flag and does not restore an earlier value, so scopes for the same flag on
// the same object must not be nested, and the object must outlive the scope.
class TObjectStateScope {
public:
    TObjectStateScope(TMetaObject* o, uint32_t flag) : FObject(o), FFlag(flag)
    {
        FObject->SetStateFlag(FFlag, true);
    }
    ~TObjectStateScope() { FObject->SetStateFlag(FFlag, false); }
    TObjectStateScope(const TObjectStateScope&) = delete;
    TObjectStateScope& operator=(const TObjectStateScope&) = delete;

private:
    TMetaObject* FObject;
    uint32_t FFlag;
};

QString NameText(const QByteArray& name)
{
    return AnsiToWide(name);
}

} // namespace

// Accepts null, which counts as no database. QMetaObject::inherits is also true for the class
// itself, so TMetaDatabase and its descendants all pass.
bool IsDatabaseClass(const QMetaObject* meta)
{
    return meta && meta->inherits(&TMetaDatabase::staticMetaObject);
}

// ---------------------------------------------------------------------------
// Modification list

std::unique_ptr<TModifyItem> TModifyList::GetItemClass() const
{
    return std::make_unique<TModifyItem>();
}

// Decides whether an entry may be added, but it is not a pure test: asking about mkDropped,
// mkCommitted or mkRolledBack empties the list whatever the answer is. With a list holding only
// mkCreated, asking for mkDropped returns false and leaves the list empty, so dropping an object
// that was never committed leaves nothing to do.
bool TModifyList::CanAdd(uint8_t kind, const QString& text)
{
    const TModifyItem* found = FindModification(kind, text);
    // Read before Clear can run below, so the answer reflects the list as it was on entry.
    const bool hasNew = HasKind(mkCreated);
    bool result = true;
    // An empty text matches any entry of the same kind in FindModification, so a second entry of a
    // kind without text is refused even when the first one has a text.
    if (found || kind == 0 || kind == 7 || kind == 8 || kind == 9)
        result = false;
    else if (hasNew && kind != mkSubDropped && kind != mkComment)
        result = false;
    else if (text.isEmpty() && kind != mkCreated && kind != mkComment)
        result = false;
    else if (kind == mkRecreate && HasKind(mkRecreate))
        result = false;
    if (kind == mkDropped || kind == mkCommitted || kind == mkRolledBack)
        Clear();
    return result;
}

// Entries pass through AddModification in their source order, so CanAdd judges each one again
// against the entries already copied. The self check is needed because Clear would otherwise empty
// the source before it is read.
void TModifyList::AssignFrom(const TModifyList& list)
{
    if (&list == this)
        return;
    Clear();
    for (const auto& item : list.FItems)
        AddModification(item->Kind, item->Text);
}

// An empty text works as a wildcard: the first entry of the kind is returned, which is the oldest
// one. GetOldName relies on this to reach the name from before the first rename.
TModifyItem* TModifyList::FindModification(uint8_t kind, const QString& text) const
{
    for (const auto& item : FItems)
        if (item->Kind == kind && (text.isEmpty() || item->Text == text))
            return item.get();
    return nullptr;
}

// Returns the index of the new entry, or -1 when CanAdd refuses it. For the kinds that make CanAdd
// clear the list, the new entry is the only one left, so the index is 0. The old value is stored
// only together with a position; with position -1 it is ignored.
int32_t TModifyList::AddModification(uint8_t kind, const QString& text, const QByteArray& oldValue,
                                     int32_t position)
{
    if (!CanAdd(kind, text))
        return -1;
    std::unique_ptr<TModifyItem> item = GetItemClass();
    if (!item)
        return -1;
    item->Kind = kind;
    item->Text = text;
    if (position != -1) {
        item->OldValue = oldValue;
        item->Position = position;
    }
    if (!CanAdd(kind, text))
        return -1;
    FItems.push_back(std::move(item));
    Notify(FItems.back().get(), true);
    return Count() - 1;
}

// Maintains FKinds, a bit set that lets HasKind answer for mkCreated and mkRecreate without a
// search. Other kinds are not tracked here and are searched for in the list. Any code that adds or
// removes entries has to call this or reset FKinds, as Clear does, or IsNew will give a stale
// answer.
void TModifyList::Notify(const TModifyItem* item, bool added)
{
    if (item->Kind != mkCreated && item->Kind != mkRecreate)
        return;
    const uint32_t bit = 1u << item->Kind;
    if (added) {
        FKinds |= bit;
        return;
    }
    // Another entry of the same kind keeps the bit.
    for (const auto& other : FItems)
        if (other.get() != item && other->Kind == item->Kind)
            return;
    FKinds &= ~bit;
}

bool TModifyList::HasKind(uint8_t kind) const
{
    if (kind == mkCreated || kind == mkRecreate)
        return FKinds & (1u << kind);
    return IndexOfKind(kind) >= 0;
}

int32_t TModifyList::IndexOfKind(uint8_t kind) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Kind == kind)
            return static_cast<int32_t>(i);
    return -1;
}

namespace {

// The entry AddModification adds; none when it adds none.
TModifyItem* AddedEntry(TModifyList& list, uint8_t kind, const QString& text)
{
    const int32_t index = list.AddModification(kind, text);
    return index < 0 ? nullptr : list.Item(index);
}

} // namespace

// Returns the matching entry if there is one and otherwise tries to add it, so the result is null
// only when CanAdd refuses. The list keeps ownership of the returned entry.
TModifyItem* TModifyList::SetModification(uint8_t kind, const QString& text)
{
    if (TModifyItem* found = FindModification(kind, text))
        return found;
    return AddedEntry(*this, kind, text);
}

// Reuses the first entry of the kind instead of adding a second one. The kind stays the same, so
// FKinds needs no update through Notify.
TModifyItem* TModifyList::ReplaceModification(uint8_t kind, const QString& text)
{
    const int32_t index = IndexOfKind(kind);
    if (index >= 0) {
        TModifyItem* item = Item(index);
        if (CanAdd(kind, text)) {
            item->Kind = kind;
            item->Text = text;
        }
        return item;
    }
    return AddedEntry(*this, kind, text);
}

// Removes the first entry of the kind if there is one, whatever its text, and returns null;
// otherwise adds one. Null therefore means either removed or refused.
TModifyItem* TModifyList::ToggleModification(uint8_t kind, const QString& text)
{
    const int32_t index = IndexOfKind(kind);
    if (index >= 0) {
        Delete(index);
        return nullptr;
    }
    return AddedEntry(*this, kind, text);
}

void TModifyList::Delete(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    // The entry is taken out of the vector before Notify runs but kept alive until the end of the
    // method, because Notify still reads its kind and must no longer count it among the others.
    std::unique_ptr<TModifyItem> item = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    Notify(item.get(), false);
}

// Matches by pointer, not by content, and does nothing for an entry that is not in this list. The
// entry is destroyed here, so the caller's pointer is dead afterwards.
void TModifyList::Remove(TModifyItem* item)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) {
            Delete(static_cast<int32_t>(i));
            return;
        }
}

void TModifyList::Clear()
{
    FItems.clear();
    FKinds = 0;
}

// ---------------------------------------------------------------------------
// Identity

bool TObjectIdentifyingInfo::DescribesOwnerOf(const IObjectIdentifyingInfo& info) const
{
    return info.GetName() == FOwnerName && info.GetObjectClass() == FOwnerClass &&
           info.GetNameSpace() == FNameSpace;
}

// Objects directly below a database share their owner even when their name spaces differ, so the
// name space is compared only for other owners. Two tables in name spaces A and B of one database
// have the same owner; two columns whose tables are both named T but lie in A and B do not.
bool TObjectIdentifyingInfo::HasSameOwner(const IObjectIdentifyingInfo& info) const
{
    if (FOwnerName != info.GetOwnerName() || FOwnerClass != info.GetOwnerClass())
        return false;
    return IsDatabaseClass(FOwnerClass) || FNameSpace == info.GetNameSpace();
}

void TObjectIdentifyingInfo::SetOwnerFrom(const IObjectIdentifyingInfo& info)
{
    FOwnerName = info.GetName();
    FOwnerClass = info.GetObjectClass();
    // An owner without a name space, such as a database, must not wipe the one already known for
    // this object.
    if (!info.GetNameSpace().isEmpty())
        FNameSpace = info.GetNameSpace();
}

void TObjectIdentifyingInfo::ReplaceOwner(const IObjectIdentifyingInfo& oldOwner,
                                          const IObjectIdentifyingInfo& newOwner)
{
    if (DescribesOwnerOf(oldOwner))
        SetOwnerFrom(newOwner);
}

TIdentifyingInfoPtr TObjectIdentifyingInfo::Clone() const
{
    auto copy = std::make_shared<TObjectIdentifyingInfo>();
    copy->AssignFrom(*this);
    return copy;
}

void TObjectIdentifyingInfo::AssignFrom(const IObjectIdentifyingInfo& info)
{
    FName = info.GetName();
    FObjectClass = info.GetObjectClass();
    FOwnerName = info.GetOwnerName();
    FOwnerClass = info.GetOwnerClass();
    FNameSpace = info.GetNameSpace();
    FSystem = info.GetSystem();
    FItemType = info.GetItemType();
}

bool TObjectIdentifyingInfo::IsSameName(const IObjectIdentifyingInfo& info) const
{
    return FName == info.GetName() && FNameSpace == info.GetNameSpace();
}

bool TObjectIdentifyingInfo::IsSameNameAndOwner(const IObjectIdentifyingInfo& info) const
{
    return IsSameName(info) && FOwnerName == info.GetOwnerName();
}

// Name, name space, owner name and object class must agree exactly. The owner class is looser: two
// different database classes count as equal.
bool TObjectIdentifyingInfo::IsSameObject(const IObjectIdentifyingInfo& info) const
{
    if (!IsSameNameAndOwner(info) || FObjectClass != info.GetObjectClass())
        return false;
    return FOwnerClass == info.GetOwnerClass() ||
           (IsDatabaseClass(FOwnerClass) && IsDatabaseClass(info.GetOwnerClass()));
}

// ---------------------------------------------------------------------------
// Metadata object

TMetaObject::TMetaObject(TCollection* collection) : TMetaNamedItem(nullptr)
{
    FModifyList = std::make_unique<TModifyList>();
    if (collection)
        InitMetaObject(collection);
}

// Runs once; later calls return at the flag. The collection is attached before IsUpdating is
// asked, since the answer depends on the collection. An object created while names are being
// loaded gets no mkCreated entry and so counts as existing, while one created by the user is new
// and raises the collection's count of new items.
void TMetaObject::InitMetaObject(TCollection* collection)
{
    if (FInitialized)
        return;
    FInitialized = true;
    FLastKind = 0;
    FModifyList = CreateModifyList();
    if (collection && Collection() != collection)
        SetCollection(collection);
    if (!IsUpdating()) {
        AddModification(mkCreated);
        if (TMetaNamedItemCollection* named = GetNamedCollection())
            named->SetNewItemCount(named->NewItemCount() + 1);
    }
    CreateSubCollections();
    FPosition = -1;
    FRefreshStamp = 0;
}

TMetaObject::~TMetaObject()
{
    // Does nothing if a collection has already called it. That earlier call matters, because by
    // now the derived part is gone and virtual calls such as GetChangesText no longer reach it.
    BeforeDestruction();
    FreeSubCollections();
    DeleteAttached();
    FDroppedIdentities.clear();
}

// Announces the end of the object exactly once and, if it was marked for dropping, hands the drop
// over to its owner. It should run while the object is still whole, which is why the collections
// call it before they delete items.
void TMetaObject::BeforeDestruction()
{
    if (FDestructionStarted)
        return;
    FDestructionStarted = true;
    if (OnDestroy)
        OnDestroy(this);
    if (FDrop) {
        // Adding mkDropped first clears the earlier changes, so the text generated next describes
        // only the drop. For a new object the entry is refused and the list ends up empty.
        AddModification(mkDropped);
        if (FOwnerObject && CanEdit()) {
            QString text;
            GenerateChangesText(text);
            // The text outlives this object as an mkSubDropped entry in the owner's list, which
            // CanAdd accepts even when the owner itself is new. An empty text, or one already
            // recorded there, is refused with -1 and SubObjectDropRecorded is not called. The name
            // goes along as old value only when a position is known.
            const int32_t index = FOwnerObject->ModifyList().AddModification(
                mkSubDropped, text, FPosition != -1 ? GetName() : QByteArray(), FPosition);
            if (index >= 0)
                FOwnerObject->SubObjectDropRecorded(this, FOwnerObject->ModifyList().Item(index));
            FPosition = -1;
        }
    }
    if (gWatched == this)
        gWatchedDestroyed = true;
}

// This object owns its attached collections. The list is swapped out first, so code running during
// the deletes finds FAttached empty, and a collection that was already deleted elsewhere shows up
// as null in its QPointer.
void TMetaObject::DeleteAttached()
{
    std::vector<QPointer<TRefreshableMetaCollection>> attached;
    attached.swap(FAttached);
    for (auto& collection : attached)
        delete collection.data();
}

std::unique_ptr<TModifyList> TMetaObject::CreateModifyList()
{
    return std::make_unique<TModifyList>();
}

void TMetaObject::Assign(TPersistent* source)
{
    TMetaNamedItem::Assign(source);
    if (auto* other = qobject_cast<TMetaObject*>(source)) {
        // Copied even when CanLoadFrom refuses the rest, as it does in amRenamed mode.
        FSystem = other->FSystem;
        if (CanLoadFrom(other))
            LoadFrom(other);
    }
}

// Derives the owner object and the repository from the new collection; both become null when it is
// null or not a TMetaCollection. The repository is found at the top of the tree: from a column the
// loop climbs over the table to the database, and the owner of the database's collection is then
// tested for being a repository.
void TMetaObject::SetCollectionOwner(TCollection* collection)
{
    FOwnerObject = nullptr;
    FRepository = nullptr;
    auto* metaCollection = qobject_cast<TMetaCollection*>(collection);
    if (!metaCollection)
        return;
    QObject* top = metaCollection->Owner();
    FOwnerObject = qobject_cast<TMetaObject*>(top);
    if (FOwnerObject) {
        TMetaObject* object = FOwnerObject;
        while (object->GetOwnerObject())
            object = object->GetOwnerObject();
        top = object->Collection() ? object->Collection()->Owner() : nullptr;
    }
    FRepository = qobject_cast<TMetaRepository*>(top);
}

void TMetaObject::SetName(const QByteArray& name)
{
    if (name == GetName())
        return;
    const QByteArray kept = GetName();
    TMetaNamedItem::SetName(name);
    // The entry holds the name from before the change. Renaming A to B and then to C records A and
    // then B, and GetOldName returns A. For a new object CanAdd refuses the entry, since there is
    // no former name to go back to.
    AddModificationWithText(mkRenamed, NameText(kept));
}

void TMetaObject::SetNameSpace(const QByteArray& nameSpace)
{
    if (nameSpace == NameSpace())
        return;
    const QByteArray current = NameSpace();
    const QByteArray kept = FOldNameSpace;
    // Only the first change is remembered: going from A to B to C keeps A. An empty value means
    // that no change is known.
    if (FOldNameSpace.isEmpty())
        FOldNameSpace = current;
    TMetaNamedItem::SetNameSpace(nameSpace);
    // A collection without name spaces may leave the name space as it was.
    if (NameSpace() == current)
        FOldNameSpace = kept;
}

void TMetaObject::SetNameAndSpace(const QByteArray& name, const QByteArray& nameSpace,
                                  int32_t itemType)
{
    const bool renamed = name != GetName();
    const QByteArray kept = GetName();
    if (nameSpace != NameSpace() && FOldNameSpace.isEmpty())
        FOldNameSpace = NameSpace();
    TMetaNamedItem::SetNameAndSpace(name, nameSpace, itemType);
    // Recorded only after name and name space are both in place, so the rename is entered once for
    // the whole step.
    if (renamed)
        AddModificationWithText(mkRenamed, NameText(kept));
}

void TMetaObject::GetDefinitionText(QString& text)
{
    text.clear();
}

bool TMetaObject::IsModified() const
{
    return !FModifyList->IsEmpty();
}

void TMetaObject::GetChangesText(QString& text)
{
    text.clear();
}

// FGeneratingChanges is true while GetChangesText runs. The former value is restored rather than
// set to false, so a nested call does not end the outer one's state, and this holds when an
// exception passes through too.
void TMetaObject::GenerateChangesText(QString& text)
{
    const bool saved = FGeneratingChanges;
    FGeneratingChanges = true;
    try {
        GetChangesText(text);
    } catch (...) {
        FGeneratingChanges = saved;
        throw;
    }
    FGeneratingChanges = saved;
}

void TMetaObject::DoRefresh()
{
    // What has just been read is the new baseline, so the former name space no longer applies.
    FOldNameSpace.clear();
}

// Compares addresses only and never reads through the pointer, so it can be called with an object
// that is already gone. The exception unwinds the caller instead of letting it go on with a
// destroyed object.
void TMetaObject::SkipIfDestroyed(const TMetaObject* object)
{
    if (gWatched == object && gWatchedDestroyed)
        throw ESkipDescendants();
}

void TMetaObject::Commit()
{
    SkipIfDestroyed(this);
    // CanAdd clears the list for this kind, so the pending changes are gone once the base Commit
    // has run. An override that still needs them has to use them first.
    AddModification(mkCommitted);
}

// Names are reverted before the refresh, so the object is read again under the name it had before
// the changes. A new object has no former state and skips both steps. The last line empties the
// list, so RevertChanges must come earlier because it reads the rename entries.
void TMetaObject::Rollback()
{
    if (!IsNew()) {
        RevertChanges();
        Refresh();
    }
    AddModification(mkRolledBack);
}

// Changes made during a load or refresh come from the data source and are not recorded; without
// the check each refresh would mark the object as modified. FLastKind is set even when the list
// then refuses the entry. The current name serves as the text.
void TMetaObject::AddModification(uint8_t kind)
{
    if (IsUpdating())
        return;
    FLastKind = kind;
    FModifyList->AddModification(kind, NameText(GetName()));
}

void TMetaObject::AddModificationWithText(uint8_t kind, const QString& text)
{
    if (IsUpdating())
        return;
    FLastKind = kind;
    FModifyList->AddModification(kind, text);
}

void TMetaObject::RemoveModification(uint8_t kind, const QString& text)
{
    if (TModifyItem* item = FModifyList->FindModification(kind, text))
        FModifyList->Remove(item);
}

void TMetaObject::DeleteModificationAt(int32_t index)
{
    FModifyList->Delete(index);
}

void TMetaObject::ClearModifications(bool keep)
{
    if (keep)
        return;
    if (FState & mstRollbacking) {
        // Names are restored newest first.
        for (int32_t i = FModifyList->Count() - 1; i >= 0; --i) {
            // SetName below can edit this same list through AddModification, so the index is
            // checked against the current count.
            if (i >= FModifyList->Count())
                continue;
            TModifyItem* item = FModifyList->Item(i);
            if (item->Kind == mkRenamed && item->Text != NameText(GetName())) {
                const QByteArray old = WideToAnsi(item->Text);
                SetName(old);
            }
            // The entries are held by unique_ptr, so this pointer stays valid even if SetName has
            // just added an entry and made the vector grow.
            FModifyList->Remove(item);
        }
        FDroppedIdentities.clear();
        return;
    }
    FModifyList->Clear();
    FDroppedIdentities.clear();
}

void TMetaObject::ReservedText(QString& text)
{
    text.clear();
}

void TMetaObject::GetComment(QString& text) const
{
    text = FComment;
}

void TMetaObject::SetComment(const QString& text)
{
    if (text != FComment)
        FComment = text;
}

// Climbs the chain of owners, so an override in an owner applies to everything below it; an object
// without an owner uses the default.
uint32_t TMetaObject::GetRefreshInterval() const
{
    return FOwnerObject ? FOwnerObject->GetRefreshInterval() : DefaultRefreshInterval;
}

uint32_t TMetaObject::GetNamesRefreshInterval() const
{
    return FOwnerObject ? FOwnerObject->GetNamesRefreshInterval() : NeverStaleInterval;
}

// A stamp of 0 stands for not refreshed. Passing true stamps the current time, which restarts the
// interval.
void TMetaObject::SetRefreshed(bool flag)
{
    FRefreshStamp = flag ? MetaTickCount() : 0;
}

void TMetaObject::CreateSubCollections() {}

void TMetaObject::FreeSubCollections() {}

// Describes the object by its current names. A column with no name space of its own in a table of
// name space S is reported with S. The name of an owning database is left empty, so renaming the
// database does not change the identity of its objects.
TIdentifyingInfoPtr TMetaObject::GetIdentifyingInfo() const
{
    auto info = std::make_shared<TObjectIdentifyingInfo>();
    info->SetName(GetName());
    info->SetObjectClass(metaObject());
    info->SetNameSpace(NameSpace());
    if (FOwnerObject) {
        const bool ownerIsDatabase = qobject_cast<TMetaDatabase*>(FOwnerObject) != nullptr;
        if (!ownerIsDatabase)
            info->SetNameSpace(NameSpace().isEmpty() ? FOwnerObject->NameSpace() : NameSpace());
        info->SetOwnerClass(FOwnerObject->metaObject());
        info->SetOwnerName(ownerIsDatabase ? QByteArray() : FOwnerObject->GetName());
    }
    info->SetSystem(GetSystem());
    info->SetItemType(RawItemType());
    return info;
}

// Describes the object as it was before its uncommitted renames and name space changes. If table T
// was renamed to T2, its columns are reported with the owner name T. The object's own former name
// space wins over the owner's, and without either the current one stays.
TIdentifyingInfoPtr TMetaObject::GetFullIdentifyingInfo() const
{
    TIdentifyingInfoPtr info = GetIdentifyingInfo();
    const QByteArray oldName = GetOldName();
    if (!oldName.isEmpty())
        info->SetName(oldName);
    if (FOwnerObject) {
        const bool ownerIsDatabase = qobject_cast<TMetaDatabase*>(FOwnerObject) != nullptr;
        info->SetOwnerName(ownerIsDatabase ? QByteArray() : FOwnerObject->GetOldName());
        if (!FOldNameSpace.isEmpty())
            info->SetNameSpace(FOldNameSpace);
        else if (!ownerIsDatabase && !FOwnerObject->OldNameSpace().isEmpty())
            info->SetNameSpace(FOwnerObject->OldNameSpace());
    } else if (!FOldNameSpace.isEmpty()) {
        info->SetNameSpace(FOldNameSpace);
    }
    return info;
}

void TMetaObject::SetSystem(bool flag)
{
    if (flag != FSystem)
        FSystem = flag;
}

// The mode belongs to the collection, not to the object, so an object without a collection always
// reports amNone.
uint8_t TMetaObject::AssignMode() const
{
    auto* collection = GetCollection();
    return collection ? collection->AssignMode() : uint8_t(amNone);
}

bool TMetaObject::IsAssigningNew() const
{
    return AssignMode() == amNew;
}

bool TMetaObject::IsAssigningChanged() const
{
    return AssignMode() == amChanged;
}

// Copies the state that Assign does not handle itself. Pending changes and the drop mark are taken
// over only in amNew mode; in other modes this object keeps its own list.
void TMetaObject::LoadFrom(TMetaObject* source)
{
    if (!source)
        return;
    FBroken = source->FBroken;
    FBrokenReason = source->FBrokenReason;
    LoadValue(*this, &TMetaObject::SetSystem, FSystem, source->FSystem);
    if (IsAssigningNew()) {
        FModifyList->AssignFrom(*source->FModifyList);
        FDrop = source->FDrop;
    }
    // Inside a collection that is assigning, the refreshed state is left to the Assign methods
    // that set the mode. A copy gets the current time as its stamp, not the stamp of the source.
    if (!GetCollection() || AssignMode() == amNone)
        SetRefreshed(source->IsRefreshed());
}

// The source must be of this object's class or a descendant of it. In amRenamed mode the contents
// are not taken over, only what the base Assign and the system flag provide.
bool TMetaObject::CanLoadFrom(TMetaObject* source) const
{
    return source && source->metaObject()->inherits(metaObject()) && AssignMode() != amRenamed;
}

// True while this object, its collection, an owner at any level or the whole repository is being
// read. AddModification depends on it, so a refresh of a table also keeps its columns from
// recording changes.
bool TMetaObject::IsUpdating() const
{
    if (FState & mstRefreshing)
        return true;
    if (auto* collection = GetCollection(); collection && collection->IsRefreshing())
        return true;
    if (FOwnerObject && FOwnerObject->IsUpdating())
        return true;
    return FRepository && FRepository->IsLoading();
}

void TMetaObject::AfterChange()
{
    ClearModifications(false);
}

// Saves what is needed to find the object again, because Commit may destroy it. This has to happen
// before Commit, and the identity is a separate copy that does not depend on the object's
// lifetime.
void TMetaObject::PrepareCommit(TMetaObject* object, TMetaCollection*& collection,
                                TIdentifyingInfoPtr& identity)
{
    collection = object ? object->GetCollection() : nullptr;
    identity = object ? object->GetIdentifyingInfo()->Clone() : nullptr;
    gWatched = object;
    gWatchedDestroyed = false;
}

// Does nothing while the object still exists. If it was destroyed, a replacement with the same
// identity is looked up in its former collection, and object stays null when there is none.
void TMetaObject::RelocateAfterCommit(TMetaObject*& object, TMetaCollection* collection,
                                      const TIdentifyingInfoPtr& identity,
                                      TCollection* ownerCollection, TMetaObject* owner)
{
    if (!gWatchedDestroyed)
        return;
    object = nullptr;
    if (!collection || qobject_cast<TMetaDatabases*>(collection) || !identity)
        return;
    // The collection belongs to the owner, so if the owner is no longer listed in its own
    // collection, the collection must not be searched.
    if (owner && ownerCollection && ownerCollection->IndexOf(owner) < 0)
        return;
    object = collection->FindByIdentifyingInfo(*identity);
}

// Commits the pending changes of this object. Everything needed after Commit is copied to locals
// first, because members of this object must not be read once gWatchedDestroyed is set. The flag,
// the globals and the caller's exception are handled on each way out.
void TMetaObject::ApplyChanges()
{
    SetStateFlag(mstCommiting, true);
    TMetaObject* object = this;
    // Captures object by reference, so it sees the null or the replacement set later and never
    // writes to the destroyed object.
    auto clearFlag = [&object] {
        if (object && !(gWatched == object && gWatchedDestroyed))
            object->SetStateFlag(mstCommiting, false);
    };
    try {
        if (!IsModified()) {
            clearFlag();
            return;
        }
        TMetaDatabase* database = FindOwnerDatabase();
        TMetaObject* owner = FOwnerObject;
        TCollection* ownerCollection = owner ? owner->Collection() : nullptr;
        TMetaRepository* repository = FRepository;
        bool accept = true;
        if (repository && repository->OnBeforeCommit)
            repository->OnBeforeCommit(this, accept);
        if (!accept) {
            clearFlag();
            return;
        }
        TMetaCollection* collection = nullptr;
        TIdentifyingInfoPtr identity;
        PrepareCommit(this, collection, identity);
        try {
            Commit();
        } catch (const EConnectionLost&) {
            throw;
        } catch (const ECommitNotPossible&) {
            throw;
        } catch (const std::exception& error) {
            // The destroyed check comes first because FCancelOnFailure is a member of this object.
            if (!gWatchedDestroyed && FCancelOnFailure) {
                if (repository && repository->OnCommitError)
                    repository->OnCommitError(this, error);
                try {
                    CancelChanges();
                } catch (...) {
                }
            }
            throw;
        }
        // The database and the repository were looked up before the commit, when the chain of
        // owners could still be followed from this object.
        if (database)
            database->SetLastChangeStamp(MetaTickCount());
        RelocateAfterCommit(object, collection, identity, ownerCollection, owner);
        gWatched = nullptr;
        gWatchedDestroyed = false;
        if (object && collection) {
            if (object->IsNew() && collection->NewItemCount() > 0)
                collection->SetNewItemCount(collection->NewItemCount() - 1);
            object->ClearModifications(false);
        }
        // Handlers receive the object or its replacement; when neither exists they receive the
        // database, which can be null.
        if (repository && repository->OnAfterCommit)
            repository->OnAfterCommit(object ? static_cast<QObject*>(object) : database);
    } catch (...) {
        if (gWatched == this && gWatchedDestroyed)
            object = nullptr;
        clearFlag();
        gWatched = nullptr;
        gWatchedDestroyed = false;
        throw;
    }
    clearFlag();
}

// The mstRollbacking flag must cover both Rollback and AfterChange, because ClearModifications
// takes its restoring branch only while it is set. AfterChange also runs when Rollback throws,
// before the exception is passed on.
void TMetaObject::CancelChanges()
{
    SetStateFlag(mstRollbacking, true);
    try {
        Rollback();
    } catch (...) {
        AfterChange();
        SetStateFlag(mstRollbacking, false);
        throw;
    }
    AfterChange();
    SetStateFlag(mstRollbacking, false);
}

// The collection is switched to amNew for the length of the copy, since LoadFrom reads the mode
// from there; the guard puts the former mode back even if Assign throws. Without a collection the
// mode stays amNone and the source's pending changes are not copied.
void TMetaObject::AssignAsNew(TMetaObject* source)
{
    TMetaCollection* collection = GetCollection();
    const uint8_t saved = collection ? collection->AssignMode() : uint8_t(amNone);
    if (collection)
        collection->SetAssignMode(amNew);
    const auto restore = qScopeGuard([collection, saved] {
        if (collection)
            collection->SetAssignMode(saved);
    });
    Assign(source);
}

namespace {

// Switches the assign mode of a collection and restores it on leaving the block; a null collection
// is allowed and ignored. The setter arrives as a function pointer, so it runs with the access
// rights of the TMetaObject method in which the lambda is written.
class TAssignModeScope {
public:
    TAssignModeScope(TMetaCollection* c, uint8_t mode, void (*set)(TMetaCollection*, uint8_t))
        : FCollection(c), FSet(set)
    {
        if (FCollection) {
            FSaved = FCollection->AssignMode();
            FSet(FCollection, mode);
        }
    }
    ~TAssignModeScope()
    {
        if (FCollection)
            FSet(FCollection, FSaved);
    }
    TAssignModeScope(const TAssignModeScope&) = delete;
    TAssignModeScope& operator=(const TAssignModeScope&) = delete;

private:
    TMetaCollection* FCollection;
    void (*FSet)(TMetaCollection*, uint8_t);
    uint8_t FSaved = amNone;
};

} // namespace

void TMetaObject::AssignRenamed(TMetaObject* source)
{
    if (!source)
        return;
    TAssignModeScope scope(GetCollection(), amRenamed,
                           [](TMetaCollection* c, uint8_t m) { c->SetAssignMode(m); });
    // With the same name, name space and item type there is nothing to rename, so the object keeps
    // its contents, its pending changes and its refresh stamp.
    if (source->GetName() == GetName() && source->NameSpace() == NameSpace() &&
        source->RawItemType() == RawItemType())
        return;
    Invalidate();
    Assign(source);
    // Comes after Assign, because without a collection LoadFrom runs in amNone mode and would take
    // over the refreshed state of the source.
    SetRefreshed(false);
}

void TMetaObject::AssignReloaded(TMetaObject* source)
{
    TAssignModeScope scope(GetCollection(), amReloaded,
                           [](TMetaCollection* c, uint8_t m) { c->SetAssignMode(m); });
    Invalidate();
    Assign(source);
    SetRefreshed(false);
}

// Unlike AssignReloaded, this does not call Invalidate, so pending changes stay and the
// differences can be added to them.
void TMetaObject::AssignChanged(TMetaObject* source)
{
    TAssignModeScope scope(GetCollection(), amChanged,
                           [](TMetaCollection* c, uint8_t m) { c->SetAssignMode(m); });
    Assign(source);
}

// Forgets the pending changes without undoing them: names stay as they are now, and the next
// refresh check finds the object unread.
void TMetaObject::Invalidate()
{
    FRefreshStamp = 0;
    FModifyList->Clear();
    FDroppedIdentities.clear();
}

void TMetaObject::GetCommentStatement(QString& text)
{
    text.clear();
}

// An entry alone is not enough: after A to B and back to A the list still holds mkRenamed, but the
// current name equals the oldest one and the result is false.
bool TMetaObject::IsRenamed() const
{
    return FModifyList->HasKind(mkRenamed) && GetName() != GetOldName();
}

bool TMetaObject::IsNameSpaceChanged() const
{
    return (FModifyList->HasKind(mkNameSpaceChanged) || FModifyList->HasKind(mkAltered)) &&
           !FOldNameSpace.isEmpty() && FOldNameSpace != NameSpace();
}

bool TMetaObject::IsDropPending() const
{
    return FModifyList->HasKind(mkDropped);
}

bool TMetaObject::HasPendingComment() const
{
    return FModifyList->HasKind(mkComment);
}

void TMetaObject::RevertChanges()
{
    if (IsNew())
        return;
    if (FModifyList->HasKind(mkRenamed)) {
        const QByteArray old = GetOldName();
        if (!old.isEmpty() && old != GetName())
            SetName(old);
    }
    if (IsNameSpaceChanged())
        SetNameSpace(FOldNameSpace);
}

// Produces the text by recording the change for a moment, generating and clearing again. The
// pending list is therefore empty afterwards, including entries that were there before the call;
// the same holds for GetDropSQL and GetAlterSQL.
void TMetaObject::GetAddSQL(QString& text)
{
    AddModification(mkCreated);
    GenerateChangesText(text);
    ClearModifications(false);
}

void TMetaObject::GetDropSQL(int32_t, QString& text)
{
    // Clearing first makes sure that mkDropped is accepted, since CanAdd refuses it while
    // mkCreated or an earlier mkDropped is in the list.
    ClearModifications(false);
    AddModification(mkDropped);
    GenerateChangesText(text);
    ClearModifications(false);
}

void TMetaObject::GetAlterSQL(QString& text)
{
    // Refused for a new object, whose list keeps mkCreated, so the text is then generated from the
    // creation.
    AddModification(mkAltered);
    GenerateChangesText(text);
    ClearModifications(false);
}

// Falls back to the current name when no rename is recorded, so the result can be used without
// asking IsRenamed first.
QByteArray TMetaObject::GetOldName() const
{
    if (TModifyItem* item = FModifyList->FindModification(mkRenamed, {}))
        return WideToAnsi(item->Text);
    return GetName();
}

bool TMetaObject::IsNew() const
{
    return FModifyList->HasKind(mkCreated);
}

// A new object has nothing to read yet. While DoRefresh runs, mstRefreshing makes IsUpdating true,
// so the setters it calls record no changes. The stamp is set only after DoRefresh returns, so a
// failed read leaves the object as stale as it was.
void TMetaObject::Refresh()
{
    if (IsNew() || IsCollectionRefreshSuspended())
        return;
    TObjectStateScope scope(this, mstRefreshing);
    DoRefresh();
    FRefreshStamp = MetaTickCount();
}

bool TMetaObject::NeedsRefresh() const
{
    return ReadIsDue(IsRefreshed(), FRefreshStamp, GetRefreshInterval());
}

void TMetaObject::RefreshIfOutdated()
{
    if (NeedsRefresh())
        Refresh();
}

// Works like RefreshIfOutdated but with the interval for names, which at the top of the tree is
// NeverStaleInterval.
void TMetaObject::CheckRefresh()
{
    if (ReadIsDue(IsRefreshed(), FRefreshStamp, GetNamesRefreshInterval()))
        Refresh();
}

// Goes down through the attached collections and marks the items first, then their collection, and
// this object last. Collections that were deleted meanwhile are skipped.
void TMetaObject::SetRefreshedDeep(bool flag)
{
    for (auto& collection : FAttached) {
        if (!collection)
            continue;
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (auto* item = qobject_cast<TMetaObject*>(collection->GetItem(i)))
                item->SetRefreshedDeep(flag);
        collection->SetRefreshed(flag);
    }
    SetRefreshed(flag);
}

namespace {

// Adds the object before its descendants, depth first. Identities are stored instead of pointers
// because the objects are about to be destroyed.
void AddIdentities(TMetaObject* object, std::vector<TIdentifyingInfoPtr>& list)
{
    list.push_back(object->GetIdentifyingInfo());
    for (int32_t k = 0; k < object->GetAttachedCount(); ++k) {
        TRefreshableMetaCollection* collection = object->GetAttached(k);
        if (!collection)
            continue;
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (auto* item = qobject_cast<TMetaObject*>(collection->GetItem(i)))
                AddIdentities(item, list);
    }
}

} // namespace

// Marks the object so that BeforeDestruction records the drop; it does not delete anything. The
// identities of the whole subtree are collected in the owner now, while the children still exist.
// Passing false lifts the mark but leaves identities already collected.
void TMetaObject::SetDrop(bool flag)
{
    FDrop = flag;
    if (flag && FOwnerObject)
        AddIdentities(this, FOwnerObject->FDroppedIdentities);
}

// Passes ownership to this object, since DeleteAttached deletes what is listed here. Null is
// ignored.
void TMetaObject::AddAttached(TRefreshableMetaCollection* collection)
{
    if (collection)
        FAttached.emplace_back(collection);
}

void TMetaObject::AddAttachedArray(const std::vector<TRefreshableMetaCollection*>& collections)
{
    for (TRefreshableMetaCollection* collection : collections)
        AddAttached(collection);
}

TMetaCollection* TMetaObject::GetCollection() const
{
    return qobject_cast<TMetaCollection*>(Collection());
}

bool TMetaObject::IsCollectionRefreshSuspended() const
{
    TMetaCollection* collection = GetCollection();
    return collection && collection->RefreshSuspended();
}

// Starts with the object itself, so a database returns itself. Null means that no database stands
// above this object.
TMetaDatabase* TMetaObject::FindOwnerDatabase() const
{
    const TMetaObject* object = this;
    while (object) {
        if (auto* database = qobject_cast<TMetaDatabase*>(const_cast<TMetaObject*>(object)))
            return database;
        object = object->GetOwnerObject();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Metadata item

TMetaItem::TMetaItem(TCollection* collection) : TMetaObject(collection) {}

void TMetaItem::SetCollectionOwner(TCollection* collection)
{
    TMetaObject::SetCollectionOwner(collection);
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    SetDatabase(items ? items->GetDatabase() : nullptr);
}

// Passes the database on to the attached item collections, so that a move to another collection
// also reaches the levels below.
void TMetaItem::SetDatabase(TMetaDatabase* database)
{
    FDatabase = database;
    for (int32_t i = 0; i < GetAttachedCount(); ++i)
        if (auto* items = qobject_cast<TMetaItemsCollection*>(GetAttached(i)))
            items->SetDatabase(database);
}

void TMetaItem::SetName(const QByteArray& name)
{
    // The base class makes the same check, but without it here OnObjectRenamed would be raised for
    // a name that did not change.
    if (name == GetName())
        return;
    TMetaObject::SetName(name);
    if (FDatabase && FDatabase->OnObjectRenamed)
        FDatabase->OnObjectRenamed(this);
}

void TMetaItem::SetNameSpace(const QByteArray& nameSpace)
{
    if (nameSpace == NameSpace())
        return;
    TMetaObject::SetNameSpace(nameSpace);
    // The change is recorded only with an open connection or while refreshing is suspended, and
    // only for databases that track name spaces. The text of the entry is the object's name, not
    // the former name space, which is kept in OldNameSpace.
    if (FDatabase && (FDatabase->GetConnected() || IsCollectionRefreshSuspended()) &&
        FDatabase->RecordsNameSpaceChanges())
        AddModification(mkNameSpaceChanged);
}

void TMetaItem::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TMetaItem*>(source)) {
        FObjectId = item->FObjectId;
        // In amChanged mode the comment goes through SetComment, where an override can treat it as
        // a change; in other modes it is loaded as plain data.
        if (IsAssigningChanged())
            SetComment(item->GetCommentText());
        else
            SetCommentDirect(item->GetCommentText());
    }
    TMetaObject::LoadFrom(source);
}

TMetaItemsCollection* TMetaItem::GetSubCollection(const QMetaObject*) const
{
    return nullptr;
}

// ---------------------------------------------------------------------------
// Metadata collection

TMetaCollection::TMetaCollection(QObject* owner, bool noAutoNames, TMetaNamedItemClass itemClass)
    : TRefreshableMetaCollection(std::move(itemClass), owner), FNoAutoNames(noAutoNames)
{
}

TMetaCollection::~TMetaCollection()
{
    DestroyItems();
}

// Runs BeforeDestruction on the items while they are still whole and still in the list, so drops
// reach the owner. Both Clear and the destructor need this before the base class removes the
// items.
void TMetaCollection::DestroyItems()
{
    for (int32_t i = 0; i < Count(); ++i)
        if (auto* item = qobject_cast<TMetaObject*>(TMetaNamedItemCollection::GetItem(i)))
            item->BeforeDestruction();
}

void TMetaCollection::Clear()
{
    DestroyItems();
    TRefreshableMetaCollection::Clear();
}

// Items have no mode of their own and read FAssignMode through their collection, so it must be set
// before Assign starts and restored even when Assign throws.
void TMetaCollection::AssignWithMode(TPersistent* source, uint8_t mode)
{
    const uint8_t saved = FAssignMode;
    FAssignMode = mode;
    const auto restore = qScopeGuard([this, saved] { FAssignMode = saved; });
    Assign(source);
}

void TMetaCollection::AssignAsNew(TPersistent* source)
{
    AssignWithMode(source, amNew);
}

void TMetaCollection::AssignRenamed(TPersistent* source)
{
    AssignWithMode(source, amRenamed);
}

void TMetaCollection::AssignReloaded(TPersistent* source)
{
    AssignWithMode(source, amReloaded);
}

void TMetaCollection::AssignChanged(TPersistent* source)
{
    AssignWithMode(source, amChanged);
}

void TMetaCollection::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TMetaCollection*>(source);
    if (!other) {
        TRefreshableMetaCollection::Assign(source);
        return;
    }
    {
        const TUpdateGuard update(this);
        AssignItems(other);
    }
    // Runs after the items are copied, because adding them can raise the count of new items. If
    // three Add calls counted three but the source has one new item, amNew sets the count back to
    // 1. In amChanged mode the marks made by the copy are kept, and other modes leave the
    // collection without any.
    switch (FAssignMode) {
    case amNew:
        SetNewItemCount(other->NewItemCount());
        SetDropped(other->Dropped());
        break;
    case amChanged:
        break;
    default:
        ResetDirty();
        break;
    }
    // Keeps SetRefreshed from marking all items as refreshed; during an assignment it concerns
    // only the collection.
    SetStateFlag(mstAssigning, true);
    if (FAssignMode == amRenamed || FAssignMode == amReloaded)
        SetRefreshed(false);
    else
        SetRefreshed(other->IsRefreshed());
    // The names count as read now if the source had read them. Otherwise both stamps become 0,
    // which also undoes a refreshed state set just above.
    if (other->IsNamesRefreshed())
        SetStamps(RefreshStamp(), MetaTickCount());
    else
        SetStamps(0, 0);
    SetStateFlag(mstAssigning, false);
}

void TMetaCollection::AssignItems(TCollection* source)
{
    auto* other = qobject_cast<TMetaCollection*>(source);
    if (!other) {
        TRefreshableMetaCollection::AssignItems(source);
        return;
    }
    // Replaces the contents and does not merge: existing items are announced and destroyed before
    // the new ones are added.
    Clear();
    for (int32_t i = 0; i < other->Count(); ++i)
        Add()->Assign(other->GetItem(i));
}

bool TMetaCollection::IsModified() const
{
    if (IsDirty())
        return true;
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->IsModified())
            return true;
    return false;
}

void TMetaCollection::ClearModifications(bool keep)
{
    TRefreshableMetaCollection::ClearModifications(keep);
    if (keep)
        return;
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->IsModified())
            GetItem(i)->ClearModifications(false);
}

void TMetaCollection::SetRefreshed(bool flag)
{
    TRefreshableMetaCollection::SetRefreshed(flag);
    // Only true is passed on to the items; setting false leaves their own stamps alone.
    if (flag && !(State() & mstAssigning))
        for (int32_t i = 0; i < Count(); ++i)
            GetItem(i)->SetRefreshed(true);
}

bool TMetaCollection::GetRefreshMode() const
{
    return AutoNames() && !FNoAutoNames;
}

// Reads the names first when they are due, so a lookup can reach the server. This is skipped while
// the owner is being read, where it would start a read inside a read, and for a new owner, which
// has nothing stored yet.
TMetaNamedItem* TMetaCollection::FindItem(const QByteArray& name, const QByteArray& nameSpace,
                                          int32_t itemType)
{
    if (GetRefreshMode()) {
        auto* owner = qobject_cast<TMetaObject*>(Owner());
        if (owner && !owner->IsUpdating() && !owner->IsNew())
            CheckRefreshNames();
    }
    return TRefreshableMetaCollection::FindItem(name, nameSpace, itemType);
}

// Finds by name and, where used, name space; the object class in the identity is not compared. The
// lookup goes through FindItem, so it can trigger a read of the names.
TMetaObject* TMetaCollection::FindByIdentifyingInfo(const IObjectIdentifyingInfo& info)
{
    return static_cast<TMetaObject*>(
        FindItem(info.GetName(), UsesNameSpaces() ? info.GetNameSpace() : QByteArray(), -1));
}

TMetaObject* TMetaCollection::Add()
{
    return static_cast<TMetaObject*>(TCollection::Add());
}

// This version knows only the untyped case: any item type other than -1 yields null, and callers
// must be ready for that.
TMetaObject* TMetaCollection::AddTyped(const QByteArray&, int32_t itemType)
{
    return itemType == -1 ? Add() : nullptr;
}

TMetaObject* TMetaCollection::InsertTyped(int32_t index, const QByteArray& name, int32_t itemType)
{
    TMetaObject* item = AddTyped(name, itemType);
    if (!item)
        return item;
    // A new item is the last one: no search through the whole list for it.
    const int32_t last = Count() - 1;
    MoveItem(last >= 0 && GetItem(last) == item ? last : item->Index(), index);
    return item;
}

// The drop mark has to be set before BeforeDestruction, which reads it, and that has to run before
// Delete, while the item is still whole. With drop false the item only leaves the list and no drop
// is recorded. An index out of range skips these steps and goes straight to Delete.
void TMetaCollection::DeleteItem(int32_t index, bool drop)
{
    if (index >= 0 && index < Count()) {
        TMetaObject* item = GetItem(index);
        item->SetDrop(drop);
        if (drop)
            SetDropped(true);
        item->BeforeDestruction();
    }
    Delete(index);
}

int32_t TMetaCollection::IndexOfObject(const TMetaObject* object) const
{
    return IndexOf(object);
}

TMetaObject* TMetaCollection::GetItem(int32_t index) const
{
    return static_cast<TMetaObject*>(TRefreshableMetaCollection::GetItem(index));
}

TMetaObject* TMetaCollection::InsertAt(int32_t index)
{
    return static_cast<TMetaObject*>(InsertCollectionItem(this, index));
}

// ---------------------------------------------------------------------------
// Items collection

TMetaItemsCollection::TMetaItemsCollection(QObject* owner, bool noAutoNames,
                                           TMetaNamedItemClass itemClass)
    : TMetaCollection(owner, noAutoNames, std::move(itemClass))
{
    // An owning item gives the database it has at this moment; a later change arrives through
    // TMetaItem::SetDatabase.
    if (auto* database = qobject_cast<TMetaDatabase*>(owner))
        FDatabase = database;
    else if (auto* item = qobject_cast<TMetaItem*>(owner))
        FDatabase = item->GetDatabase();
}

bool TMetaItemsCollection::UsesNameSpaces() const
{
    return FDatabase && FDatabase->UsesNameSpaces();
}

QByteArray TMetaItemsCollection::NameFormat() const
{
    return FDatabase ? FDatabase->GetQuoteFormat() : TMetaCollection::NameFormat();
}

void TMetaItemsCollection::AssignItems(TCollection* source)
{
    TMetaCollection::AssignItems(source);
}

void TMetaItemsCollection::GetItemsChangesText(QString& text)
{
    text.clear();
}

// The flag is true while GetItemsChangesText runs and is cleared on both ways out. It is set to
// false and not restored, so the inner of two nested calls ends the state for the outer one as
// well.
void TMetaItemsCollection::GenerateItemsChangesText(QString& text)
{
    FGeneratingText = true;
    try {
        GetItemsChangesText(text);
    } catch (...) {
        FGeneratingText = false;
        throw;
    }
    FGeneratingText = false;
}

bool TMetaItemsCollection::IsItemUnchanged(int32_t index) const
{
    return !GetItem(index)->IsModified();
}

// The names are brought up to date before the lists are filled: always with force, otherwise only
// when due. Both lists are emptied first and filled in step, so strings[i] belongs to objects[i].
// The pointers remain owned by the collection.
void TMetaItemsCollection::FillObjectNames(QByteArrayList& strings, bool force, bool quoted,
                                           QList<TMetaObject*>* objects)
{
    if (force)
        RefreshNames();
    else
        CheckRefreshNames();
    strings.clear();
    if (objects)
        objects->clear();
    for (int32_t i = 0; i < Count(); ++i) {
        TMetaObject* item = GetItem(i);
        strings.append(item->GetQualifiedName(quoted, false));
        if (objects)
            objects->append(item);
    }
}

TMetaItemsCollection* TMetaItemsCollection::GetItemSubCollection(int32_t index,
                                                                 const QMetaObject* itemClass) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    auto* item = qobject_cast<TMetaItem*>(GetItem(index));
    return item ? item->GetSubCollection(itemClass) : nullptr;
}

// Splits the text into name and prefix and searches for the pair; without name spaces the base
// class searches for the text as a whole.
TMetaNamedItem* TMetaItemsCollection::FindByName(const QByteArray& text, int32_t itemType)
{
    if (!UsesNameSpaces() || !FDatabase)
        return TMetaCollection::FindByName(text, itemType);
    QByteArray name;
    QByteArray prefix;
    const QByteArray separator = NameSpaceSeparator();
    FDatabase->SplitQualifiedName(text, separator, name, prefix);
    if (TMetaNamedItem* found = FindItem(name, prefix, itemType))
        return found;
    // A separator left in one of the parts means the split may have cut at the wrong place. With a
    // dot as separator, A.B.C has two possible cuts, so the whole text is handed to the base
    // search. A clean split that finds nothing is final and returns null.
    if (name.contains(separator) || prefix.contains(separator))
        return TMetaCollection::FindByName(text, itemType);
    return nullptr;
}

int32_t TMetaItemsCollection::IndexOfName(const QByteArray& text, int32_t itemType)
{
    TMetaNamedItem* item = FindByName(text, itemType);
    return item ? item->Index() : -1;
}

} // namespace harlock
