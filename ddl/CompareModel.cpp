/*
 * Pairs the metadata objects of a master and a target database and holds the scripts that would
 * make either side equal the other. A collection's Compare loads both sides into its side lists,
 * filters them and lets MatchPairs turn them into items, each with a master object, a target
 * object or both; the same matching then runs on the sub-collections of each pair. Scripts do not
 * arise during Compare: callers add them afterwards through the item's Add...Script methods, which
 * store text with kind, phase and order. Options and the cancel flag live in a context that items
 * and collections reach through their owners.
 */
#include "ddl/CompareModel.h"

#include "foundation/storing/AnsiText.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/SingletonRegister.h"

#include <QSet>

#include <algorithm>

namespace harlock {

namespace {

// Also serves as a marker: MarkCircularDependency compares the first script's text with this
// constant, so the entry has to keep its exact text, line break included.
const QString CircularWarning =
    QStringLiteral("-- !!! The object has a circular dependency. Script correction required\r\n");

// Takes the string by value because replace() changes it in place. "a\r\nb" and "a\nb" come out
// equal.
QString NormalizedComment(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// ---- scripts

TdbcItemScript* TdbcItemScriptList::Add(const QString& text, uint8_t kind, uint8_t phase,
                                        int32_t order)
{
    return Insert(Count(), text, kind, phase, order);
}

// Blank text adds nothing, so callers can pass on generated text without testing it. The index is
// clamped: in a list of two, 9 appends and -1 puts the entry first. The list owns the result,
// which stays valid until the entry is deleted or the list is cleared.
TdbcItemScript* TdbcItemScriptList::Insert(int32_t index, const QString& text, uint8_t kind,
                                           uint8_t phase, int32_t order)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    auto script = std::make_unique<TdbcItemScript>();
    script->Text = text;
    script->Item = FItem;
    script->Kind = kind;
    script->Phase = phase;
    script->Order = order;
    // Taken before the move below, which leaves the unique_ptr empty.
    TdbcItemScript* result = script.get();
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::move(script));
    return result;
}

// The index must exist, as Item() throws std::out_of_range otherwise. Unlike Insert, blank text is
// accepted here and leaves an entry with empty text.
void TdbcItemScriptList::ReplaceText(int32_t index, const QString& text)
{
    Item(index)->Text = text.trimmed();
}

// The index is not checked and must lie in 0..Count()-1. Pointers to the entry obtained from Add
// or Item dangle afterwards.
void TdbcItemScriptList::Delete(int32_t index)
{
    FItems.erase(FItems.begin() + index);
}

bool TdbcItemScriptList::HasKind(uint8_t kind) const
{
    for (const auto& script : FItems)
        if (script->Kind == kind)
            return true;
    return false;
}

// Makes deep copies. The source must be a different list, because this one is emptied first.
void TdbcItemScriptList::AssignFrom(const TdbcItemScriptList& source)
{
    FItems.clear();
    for (const auto& script : source.FItems) {
        auto copy = std::make_unique<TdbcItemScript>(*script);
        // The copied back pointer still names the source's item, so it is redirected to this
        // list's own.
        copy->Item = FItem;
        FItems.push_back(std::move(copy));
    }
}

// ---- context

bool TdbcCompareContext::PassesProgressCode(int32_t code)
{
    // By these steps 30 passes and 35 does not, 250 passes and 260 does not, 1300 passes and 1250
    // does not. Zero and negative codes pass too.
    if (code < 10)
        return true;
    if (code < 100)
        return code % 10 == 0;
    if (code < 1000)
        return code % 50 == 0;
    return code % 100 == 0;
}

// Without a callback, or for a code that is thinned out, the report is dropped silently.
void TdbcCompareContext::ReportProgress(TdbcCompareItemsCollection* collection, int32_t code,
                                        bool notMaster)
{
    if (OnProgress && PassesProgressCode(code))
        OnProgress(collection, code, notMaster);
}

// ---- item

TdbcCompareItem::TdbcCompareItem(TCollection* collection) : TCollectionItem(collection)
{
    // Both lists exist from the start, which is why Script() can dereference them without a test.
    FScripts[0] = std::make_unique<TdbcItemScriptList>(this);
    FScripts[1] = std::make_unique<TdbcItemScriptList>(this);
}

// Defined here because the header only forward-declares the sub-collection list before the item
// class that owns one.
TdbcCompareItem::~TdbcCompareItem() = default;

// The metadata objects are shared with the source, while scripts, properties and sub-collections
// are copied. The context set on this item and its ignored flag stay as they were.
void TdbcCompareItem::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TdbcCompareItem*>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    FObjects[0] = other->FObjects[0];
    FObjects[1] = other->FObjects[1];
    State = other->State;
    FProperties.AssignFrom(other->FProperties);
    if (other->FSubCollections) {
        // Goes through the virtual creator so that a subclass gets its own kind of list.
        if (!FSubCollections)
            FSubCollections = CreateCollectionsList();
        FSubCollections->AssignFrom(*other->FSubCollections);
    } else {
        FSubCollections.reset();
    }
    FScripts[0]->AssignFrom(*other->FScripts[0]);
    FScripts[1]->AssignFrom(*other->FScripts[1]);
}

TdbcCompareItemsCollection* TdbcCompareItem::GetItemsCollection() const
{
    return qobject_cast<TdbcCompareItemsCollection*>(Collection());
}

// Climbs from the item to its collection, to that collection's owner, and on while the owner is
// another item. For an item in a sub-collection of a top-level pair, the first round reaches the
// parent item and the second the context. The nearest context set by SetContext wins; a chain that
// ends elsewhere gives null.
TdbcCompareContext* TdbcCompareItem::GetContext() const
{
    if (FContext)
        return FContext;
    const TdbcCompareItemsCollection* collection = GetItemsCollection();
    while (collection) {
        QObject* owner = collection->CompareOwner();
        if (auto* context = qobject_cast<TdbcCompareContext*>(owner))
            return context;
        auto* parent = qobject_cast<TdbcCompareItem*>(owner);
        if (!parent)
            return nullptr;
        if (parent->FContext)
            return parent->FContext;
        collection = parent->GetItemsCollection();
    }
    return nullptr;
}

TdbcCompareOptions* TdbcCompareItem::GetOptions() const
{
    TdbcCompareContext* context = GetContext();
    return context ? context->Options() : nullptr;
}

// Without options, names count as case sensitive.
bool TdbcCompareItem::CaseSensitive() const
{
    const TdbcCompareOptions* options = GetOptions();
    return !options || options->CaseSensitive;
}

QString TdbcCompareItem::GetObjectDDL(int32_t side)
{
    QString text;
    if (TMetaObject* object = Object(side))
        object->GetDefinitionText(text);
    return text;
}

// Blank drop text leaves the list unchanged, since Add rejects it.
void TdbcCompareItem::AddDropScript(TMetaObject* object, int32_t side, bool recreate)
{
    if (!object)
        return;
    QString text;
    object->GetDropSQL(0, text);
    // The phase is mirrored against AddObjectScript, which uses GetPhase() directly: an item
    // created in phase 0 is dropped in phase 2 and the reverse, while other phases give 1. Drops
    // therefore run opposite to creates across phases.
    const uint8_t phase = GetPhase();
    Script(side).Add(text, recreate ? dskRecreate : dskDrop,
                     phase == 0   ? 2
                     : phase == 2 ? 0
                                  : 1,
                     GetDropOrder());
}

// The phase is fixed at 1 whatever GetPhase() returns; only the order comes from the item.
void TdbcCompareItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    if (!object)
        return;
    QString text;
    object->GetChangesText(text);
    Script(side).Add(text, dskAlter, 1, GetAlterOrder());
}

// Scripts the source as it would look on the other side: a temporary object receives its contents,
// is moved to the given schema, is scripted and is then removed again. Nothing is scripted when
// CreateDestinationObject returns null, as the version here does without a collection.
void TdbcCompareItem::AddCopyScript(TMetaCollection* collection, TMetaObject* source, int32_t side,
                                    const QString& schema, bool recreate)
{
    if (!source)
        return;
    TMetaObject* copy = CreateDestinationObject(collection, source);
    if (!copy)
        return;
    // An override of CreateDestinationObject may return an object outside the collection. One that
    // is inside must be removed through the collection, or the collection would keep a pointer to
    // a deleted object.
    auto release = [&] {
        if (collection && collection->IndexOfObject(copy) >= 0)
            collection->DeleteItem(collection->IndexOfObject(copy), false);
        else
            delete copy;
    };
    try {
        AssignObject(source, copy);
        const uint8_t kind = GetKind();
        // An empty schema, or kind 3 or 61, leaves the copy's namespace and references as
        // assigned.
        if (!schema.isEmpty() && kind != 3 && kind != 61) {
            QString oldSchema;
            // The old schema is the other one of the configured two: with source A and target B, a
            // copy going to B gets A as its old schema, and one going to A gets B. Without options
            // it stays empty.
            if (const TdbcCompareOptions* options = GetOptions())
                oldSchema =
                    schema == options->TargetSchema ? options->SourceSchema : options->TargetSchema;
            // The namespace and the references must both change before AddObjectScript, which
            // takes its text from the copy.
            copy->SetNameSpace(WideToAnsi(schema));
            RenameSchemaReferences(copy, oldSchema, schema);
        }
        AddObjectScript(copy, side, recreate);
    } catch (...) {
        // The temporary object must not stay in the destination collection when assigning or
        // scripting fails; the caller still receives the exception.
        release();
        throw;
    }
    release();
}

// Uses the same changes text as AddAlterScript; the kind, phase and order are what set the two
// apart.
void TdbcCompareItem::AddObjectScript(TMetaObject* object, int32_t side, bool recreate)
{
    if (!object)
        return;
    QString text;
    object->GetChangesText(text);
    Script(side).Add(text, recreate ? dskRecreate : dskCreate, GetPhase(), GetCreateOrder());
}

QString TdbcCompareItem::GetDisplayName(int32_t side) const
{
    const TMetaObject* object = Object(side);
    if (!object)
        return GetLocalizedText(QStringLiteral("sMissed"), QStringLiteral("Missed"));
    const QString name = AnsiToWide(object->GetName());
    const QByteArray nameSpace = object->NameSpace();
    return nameSpace.isEmpty() ? name : AnsiToWide(nameSpace) + QLatin1Char('.') + name;
}

// One system object is enough, even when its counterpart is an ordinary one.
bool TdbcCompareItem::IsSystem() const
{
    return (Object(0) && Object(0)->GetSystem()) || (Object(1) && Object(1)->GetSystem());
}

void TdbcCompareItem::AssignObject(TMetaObject* source, TMetaObject* destination)
{
    if (source && destination)
        destination->Assign(source);
}

// Looks only at the scripts of the given side; the list of pairs and the dependencies are there
// for overrides. A list without any create or drop entry, for instance one with alter statements
// only, is left alone.
void TdbcCompareItem::MarkCircularDependency(int32_t side, const QList<TdbcCompareItem*>&,
                                             const void*)
{
    TdbcItemScriptList& script = Script(side);
    if (script.IsEmpty() || !(script.HasKind(dskCreate) || script.HasKind(dskDrop)))
        return;
    // Keeps repeated calls for the same side from stacking up warnings.
    if (script.Item(0)->Text == CircularWarning)
        return;
    const TdbcItemScript* first = script.Item(0);
    // Borrows kind and phase from the former first statement so that the warning is grouped with
    // it.
    script.Insert(0, CircularWarning, first->Kind, first->Phase, 0);
}

TMetaObject* TdbcCompareItem::CreateDestinationObject(TMetaCollection* collection,
                                                      TMetaObject* source)
{
    if (collection)
        return collection->Add();
    return nullptr;
}

// The kind belongs to the collection, so its items share it. An item outside a compare collection
// reports 0.
uint8_t TdbcCompareItem::GetKind() const
{
    const TdbcCompareItemsCollection* collection = GetItemsCollection();
    return collection ? collection->Kind : 0;
}

std::unique_ptr<TdbcCompareCollectionsList> TdbcCompareItem::CreateCollectionsList()
{
    return std::make_unique<TdbcCompareCollectionsList>(this);
}

// Leaves the list empty here; a subclass adds its sub-collections after calling this.
void TdbcCompareItem::BuildSubCollections()
{
    if (!FSubCollections)
        FSubCollections = CreateCollectionsList();
    FSubCollections->Clear();
}

// The return value says only whether the property is known, not whether the values agree. In mode
// 1 an empty text means they differ or the destination is missing. A null source gives false and
// empty text.
bool TdbcCompareItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                      int32_t property, TMetaObject* destination)
{
    text.clear();
    if (!source)
        return false;
    switch (property) {
    case ComparePropertyDescription:
        if (mode == 0)
            text = source->GetCommentText();
        else if (mode == 1) {
            // Line endings are evened out for the comparison only; modes 0 and 2 pass the comment
            // on as it is.
            if (destination && NormalizedComment(source->GetCommentText()) ==
                                   NormalizedComment(destination->GetCommentText()))
                text = QStringLiteral("T");
        } else if (mode == 2 && destination)
            destination->SetComment(source->GetCommentText());
        return true;
    case ComparePropertyName: {
        const bool caseSensitive = CaseSensitive();
        if (mode == 0)
            text = AnsiToWide(source->GetName());
        else if (mode == 1) {
            // The exact comparison comes first; the lower-case one runs only when case does not
            // matter.
            if (destination &&
                (source->GetName() == destination->GetName() ||
                 (!caseSensitive && AnsiToWide(source->GetName()).toLower() ==
                                        AnsiToWide(destination->GetName()).toLower())))
                text = QStringLiteral("T");
        } else if (mode == 2 && destination) {
            // When case does not matter, a name differing only in case is left alone: copying
            // "Orders" onto "ORDERS" keeps "ORDERS".
            if (caseSensitive || AnsiToWide(source->GetName()).toLower() !=
                                     AnsiToWide(destination->GetName()).toLower())
                destination->SetName(source->GetName());
        }
        return true;
    }
    case ComparePropertySchema: {
        const TdbcCompareOptions* options = GetOptions();
        // With both schemas configured, differing namespaces are expected, so A and B count as
        // equal in mode 1.
        const bool mapping =
            options && !options->SourceSchema.isEmpty() && !options->TargetSchema.isEmpty();
        if (mode == 0)
            text = AnsiToWide(source->NameSpace());
        else if (mode == 1) {
            if (destination && (mapping || source->NameSpace() == destination->NameSpace()))
                text = QStringLiteral("T");
        } else if (mode == 2 && destination)
            destination->SetNameSpace(source->NameSpace());
        return true;
    }
    default:
        return false;
    }
}

// Also false for an unknown property or a missing object, since the text then stays empty.
bool TdbcCompareItem::SameProperty(int32_t property)
{
    QString text;
    CompareProperty(1, Object(0), text, property, Object(1));
    return text == QLatin1String("T");
}

// ---- items collection

TdbcCompareItemsCollection::TdbcCompareItemsCollection(TdbcCompareItemClass itemClass,
                                                       QObject* owner)
    : TCollection(std::move(itemClass)), FOwner(owner)
{
}

TdbcCompareItemsCollection::~TdbcCompareItemsCollection()
{
    // A virtual call in a destructor runs this class's version, so a subclass that overrides
    // FreeScratch has to release its own additions itself.
    FreeScratch();
}

TdbcCompareContext* TdbcCompareItemsCollection::GetContext() const
{
    if (auto* context = qobject_cast<TdbcCompareContext*>(FOwner))
        return context;
    if (auto* item = qobject_cast<TdbcCompareItem*>(FOwner))
        return item->GetContext();
    return nullptr;
}

TdbcCompareOptions* TdbcCompareItemsCollection::GetOptions() const
{
    TdbcCompareContext* context = GetContext();
    return context ? context->Options() : nullptr;
}

// Null means no options for this kind; the callers here then treat it as enabled and unfiltered.
TdbcCompareOptionsCollection* TdbcCompareItemsCollection::KindOptions() const
{
    TdbcCompareOptions* options = GetOptions();
    return options ? options->FindKind(Kind) : nullptr;
}

// Without a context the work cannot be cancelled.
bool TdbcCompareItemsCollection::IsCancelled() const
{
    const TdbcCompareContext* context = GetContext();
    return context && context->Cancelled();
}

// A refusal does not remove the object in MatchPairs; its pair is added and marked ignored.
bool TdbcCompareItemsCollection::IsAllowed(TMetaObject* object) const
{
    return object && !object->GetSystem();
}

bool TdbcCompareItemsCollection::NeedsFiltering() const
{
    const TdbcCompareOptionsCollection* options = KindOptions();
    return options && (!options->ExclusionList().isEmpty() || options->IsFilterActive());
}

// The target collection is used only when there is no master collection.
void TdbcCompareItemsCollection::PrepareScratch()
{
    PrepareScratchOf(MasterCollection ? MasterCollection : TargetCollection);
}

void TdbcCompareItemsCollection::PrepareScratchOf(TMetaCollection* source)
{
    // Releases the previous scratch first, so repeated calls do not leak and a null source leaves
    // none behind.
    FreeScratch();
    if (!source)
        return;
    auto* collection = new TMetaCollection(nullptr, true, source->NamedItemClass());
    FScratchCollection = collection;
    FScratchObject = collection->Add();
}

// Runs from the destructor too, where an escaping exception would end the program. Both pointers
// are reset, so a second call does nothing. The scratch object goes with its collection and is not
// deleted separately.
void TdbcCompareItemsCollection::FreeScratch()
{
    try {
        delete FScratchCollection;
    } catch (...) {
    }
    FScratchCollection = nullptr;
    FScratchObject = nullptr;
}

void TdbcCompareItemsCollection::RefreshSource(TMetaCollection* collection)
{
    if (collection)
        collection->Refresh();
}

// A schema object is recognised by its own name, others by their namespace. The comparison is
// exact, whatever the case option says.
bool TdbcCompareItemsCollection::MatchesSchema(const QString& schema, TMetaObject* object) const
{
    if (!object)
        return false;
    if (!IsSchemaObject(object))
        return AnsiToWide(object->NameSpace()) == schema;
    return AnsiToWide(object->GetName()) == schema;
}

// Either object may be null for a one-sided pair. The collection's item class must create
// TdbcCompareItem objects, as the cast is unchecked.
TdbcCompareItem* TdbcCompareItemsCollection::AddPair(TMetaObject* master, TMetaObject* target)
{
    auto* item = static_cast<TdbcCompareItem*>(Add());
    item->SetObject(0, master);
    item->SetObject(1, target);
    // Must follow SetObject so that an override can read the sub-collections from both objects.
    if (item->HasSubCollections())
        item->BuildSubCollections();
    return item;
}

bool TdbcCompareItemsCollection::NamesEqual(const QByteArray& a, const QByteArray& b) const
{
    if (a == b)
        return true;
    const TdbcCompareOptions* options = GetOptions();
    if (options && !options->CaseSensitive)
        return AnsiToWide(a).compare(AnsiToWide(b), Qt::CaseInsensitive) == 0;
    return false;
}

// Returns the first candidate that fits, without regard to whether it is already paired;
// MatchPairs checks that. An empty schema accepts any namespace. Names follow the case option, but
// a given schema must match exactly.
TMetaObject* TdbcCompareItemsCollection::LookupCounterpart(TMetaObject* object, int32_t otherSide,
                                                           const QString& schema) const
{
    if (!object)
        return nullptr;
    for (TMetaObject* candidate : FSide[otherSide & 1])
        if (NamesEqual(candidate->GetName(), object->GetName()) &&
            (schema.isEmpty() || AnsiToWide(candidate->NameSpace()) == schema))
            return candidate;
    return nullptr;
}

void TdbcCompareItemsCollection::LoadSide(int32_t side)
{
    TdbcCompareOptions* options = GetOptions();
    TdbcCompareOptionsCollection* kindOptions = KindOptions();
    QString schema;
    if (options && options->Schema2Schema())
        options->RelSchema(side, schema);
    TMetaCollection* collection = SideCollection(side);
    // Emptied before the null test, so a side without a collection does not keep objects from an
    // earlier run.
    FSide[side].clear();
    if (!collection)
        return;
    RefreshSource(collection);
    // The list holds bare pointers, so the collection has to keep its objects alive while the side
    // is in use.
    for (int32_t i = 0; i < collection->Count(); ++i)
        FSide[side].append(collection->GetItem(i));
    // The exclusion filter must get its text before the loop below asks it. The names A and B
    // become "A","B", each in quotes, and the case rule is taken from the ordinary filter.
    if (kindOptions && !kindOptions->ExclusionList().isEmpty()) {
        kindOptions->ExclusionFilter()->SetCaseSensitive(kindOptions->Filter()->CaseSensitive());
        kindOptions->ExclusionFilter()->SetText(
            QStringLiteral("\"") + kindOptions->ExclusionList().join(QStringLiteral("\",\"")) +
            QStringLiteral("\""));
    }
    // Without a filter or a schema the list stays as loaded, system objects included; MatchPairs
    // then marks their pairs ignored. The loop below drops system objects outright.
    if (IsCancelled() || !(NeedsFiltering() || !schema.isEmpty())) {
        return;
    }
    const TdbcCompareOptionsCollection* schemaOptions =
        options ? options->FindKind(CompareSchemaKind) : nullptr;
    QList<TMetaObject*> kept;
    for (TMetaObject* object : FSide[side]) {
        if (IsCancelled())
            break;
        // An object that throws a standard exception while being checked is left out instead of
        // aborting the whole load.
        try {
            if (object->GetSystem())
                continue;
            if (!Accepts(object) || (!schema.isEmpty() && !MatchesSchema(schema, object)) ||
                (kindOptions && !kindOptions->PassesFilter(object)))
                continue;
        } catch (const std::exception&) {
            continue;
        }
        if (kindOptions && !kindOptions->ExclusionList().isEmpty()) {
            const QString name = AnsiToWide(object->GetName());
            if (kindOptions->ExclusionFilter()->Matches(name))
                continue;
            // An object T in schema S can also be excluded by its qualified name S.T, or by S
            // through the schema kind's filter.
            const QString nameSpace = AnsiToWide(object->NameSpace());
            if (!nameSpace.isEmpty() &&
                ((schemaOptions && schemaOptions->ExclusionFilter()->Matches(nameSpace)) ||
                 kindOptions->ExclusionFilter()->Matches(nameSpace + QLatin1Char('.') + name)))
                continue;
        }
        kept.append(object);
    }
    FSide[side] = kept;
}

// Expects both side lists to be filled, by LoadSide or SetSideObjects, and the collection to be
// empty, because it only appends. Items come in master order, followed by the targets left over.
// Cancelling stops at once and keeps the pairs made so far.
void TdbcCompareItemsCollection::MatchPairs()
{
    TdbcCompareOptions* options = GetOptions();
    TdbcCompareOptionsCollection* kindOptions = KindOptions();
    // Needed for sub-collections, whose lists arrive through SetSideObjects and have not passed
    // LoadSide's filter.
    if (kindOptions && kindOptions->Filter()->IsActive())
        for (int32_t side = 0; side < 2; ++side) {
            QList<TMetaObject*> kept;
            for (TMetaObject* object : FSide[side])
                if (kindOptions->PassesFilter(object))
                    kept.append(object);
            FSide[side] = kept;
        }
    const bool mapping = options && options->Schema2Schema();
    const bool parentNotSchema =
        kindOptions && kindOptions->ParentKind != 0 && kindOptions->ParentKind != CompareSchemaKind;
    // Targets already given to a master, so that no target lands in two pairs.
    QSet<TMetaObject*> paired;
    // Tries the OnMatch handler, then the FindMatch override, then the lookup by name. With schema
    // mapping the object is sought in the other side's configured schema, otherwise in its own
    // namespace.
    auto search = [&](TMetaObject* object, int32_t otherSide) -> TMetaObject* {
        QString schema;
        if (mapping)
            options->RelSchema(otherSide, schema);
        else
            schema = AnsiToWide(object->NameSpace());
        const QString uncleared = schema;
        // Children of something other than a schema are sought by name alone.
        if (parentNotSchema)
            schema.clear();
        if (OnMatch) {
            bool skip = false, normal = true;
            TMetaObject* found = OnMatch(object, this, otherSide, skip, normal);
            // A marker address that tells "leave this object out" from null, "no counterpart". It
            // must be compared with skipped before any use and never dereferenced.
            if (skip)
                return reinterpret_cast<TMetaObject*>(-1);
            // With normal set to false, even a null answer from the handler is final.
            if (found || !normal)
                return found;
        }
        TMetaObject* found = FindMatch(object, this, schema);
        if (!found)
            found = LookupCounterpart(object, otherSide, schema);
        if (!found && schema.isEmpty() && !uncleared.isEmpty())
            found = LookupCounterpart(object, otherSide, uncleared);
        return found;
    };
    TMetaObject* const skipped = reinterpret_cast<TMetaObject*>(-1);
    for (TMetaObject* master : FSide[0]) {
        if (IsCancelled())
            return;
        TMetaObject* found = search(master, 1);
        if (found == skipped)
            continue;
        // The first master keeps the target. If case does not matter and masters "Ab" and "AB"
        // both find target "ab", the second becomes a pair without a target.
        if (found && paired.contains(found))
            found = nullptr;
        TdbcCompareItem* item = AddPair(master, found);
        if (found)
            paired.insert(found);
        if (!IsAllowed(master))
            item->SetIgnored(true);
    }
    for (TMetaObject* target : FSide[1]) {
        if (IsCancelled())
            return;
        if (paired.contains(target))
            continue;
        // Only the skip answer counts here. A target not yet paired gets an item of its own even
        // if the search names a master.
        TMetaObject* found = search(target, 0);
        if (found == skipped)
            continue;
        TdbcCompareItem* item = AddPair(nullptr, target);
        if (!IsAllowed(target))
            item->SetIgnored(true);
    }
    // Catches what the loops above did not test, such as a system object found as the counterpart
    // of an ordinary master.
    for (int32_t i = 0; i < Count(); ++i) {
        TdbcCompareItem* item = GetItem(i);
        if (item->IsSystem() || (item->Object(0) && !Accepts(item->Object(0))) ||
            (item->Object(1) && !Accepts(item->Object(1))))
            item->SetIgnored(true);
    }
    for (int32_t i = 0; i < Count(); ++i) {
        TdbcCompareItem* item = GetItem(i);
        TdbcCompareCollectionsList* subs = item->SubCollections();
        if (!subs)
            continue;
        for (int32_t j = 0; j < subs->Count(); ++j) {
            if (IsCancelled())
                return;
            TdbcCompareItemsCollection* sub = subs->Item(j);
            // The handler is passed down, so it also decides matches at deeper levels.
            sub->OnMatch = OnMatch;
            sub->Clear();
            // Objects are taken straight from the metadata collections, with no refresh and no
            // exclusion list. A side without a collection gets an empty list.
            for (int32_t side = 0; side < 2; ++side) {
                QList<TMetaObject*> objects;
                if (TMetaCollection* c = sub->SideCollection(side))
                    for (int32_t k = 0; k < c->Count(); ++k)
                        objects.append(c->GetItem(k));
                sub->SetSideObjects(side, objects);
            }
            // Recurses, so sub-collections of sub-items are matched in the same way.
            sub->MatchPairs();
        }
    }
}

// Rebuilds the pairs from nothing. A disabled kind stays at csIdle with no items. csDone means
// only that the run has ended: it is also set after an exception, which is passed on, and after a
// cancel, when pairs may be incomplete.
void TdbcCompareItemsCollection::Compare()
{
    Clear();
    State = csIdle;
    if (const TdbcCompareOptionsCollection* options = KindOptions();
        options && !options->IsEnabled())
        return;
    State = csComparing;
    try {
        LoadSide(0);
        if (!IsCancelled())
            LoadSide(1);
        if (!IsCancelled())
            MatchPairs();
    } catch (...) {
        State = csDone;
        throw;
    }
    State = csDone;
}

// ---- sub-collection list

TdbcCompareCollectionsList::~TdbcCompareCollectionsList() = default;

TdbcCompareItemsCollection* TdbcCompareCollectionsList::Add(TdbcCompareItemClass itemClass,
                                                            uint8_t kind,
                                                            TCollectionFactory collectionClass,
                                                            TMetaCollection* target,
                                                            TMetaCollection* master)
{
    // The list's item becomes the owner, which lets the new collection find the context. An empty
    // factory gives the standard class.
    TdbcCompareItemsCollection* collection = collectionClass
                                                 ? collectionClass(itemClass, FItem)
                                                 : new TdbcCompareItemsCollection(itemClass, FItem);
    collection->Kind = kind;
    collection->MasterCollection = master;
    collection->TargetCollection = target;
    // The list takes ownership here; the returned pointer is valid until the list is cleared,
    // reassigned or destroyed.
    FItems.emplace_back(collection);
    return collection;
}

// Metadata collections are shared with the source, not copied. Side lists and compare state are
// not taken over and start afresh.
void TdbcCompareCollectionsList::AssignFrom(const TdbcCompareCollectionsList& source)
{
    FItems.clear();
    for (const auto& other : source.FItems) {
        auto* copy = new TdbcCompareItemsCollection(other->ItemClass(), FItem);
        copy->Kind = other->Kind;
        copy->MasterCollection = other->MasterCollection;
        copy->TargetCollection = other->TargetCollection;
        copy->OnMatch = other->OnMatch;
        // Each item's Assign copies its own sub-collections in turn, so nesting is carried over at
        // every depth.
        for (int32_t i = 0; i < other->Count(); ++i)
            copy->Add()->Assign(other->GetItem(i));
        FItems.emplace_back(copy);
    }
}

TdbcCompareItemsCollection* TdbcCompareCollectionsList::FindKind(uint8_t kind) const
{
    for (const auto& collection : FItems)
        if (collection->Kind == kind)
            return collection.get();
    return nullptr;
}

// ---- comparer

TObjectsComparer::~TObjectsComparer() = default;

// Cannot be part of the constructor, because the pure virtual CreateClassFactory would not reach
// the subclass there. ClassFactory() is null until this has run, and a second call destroys the
// factory handed out before.
void TObjectsComparer::Init()
{
    FClassFactory = CreateClassFactory();
    FPropertyComparers[0] = std::make_unique<TPropertyComparer>();
    FPropertyComparers[1] = std::make_unique<TPropertyComparer>();
}

} // namespace harlock
