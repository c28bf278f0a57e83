/*
 * Compares two databases kind by kind and turns the differences into DDL that brings one side in
 * line with the other. Side 0 is the master and side 1 the target; a direction names the side
 * taken as source, so direction 0 changes the target. Run pairs the objects of both sides and
 * gives the pairs a state and a list of differing property ids, which the reports and scripts then
 * read, so it has to come first. ChangeStatements fills the pairs' scripts, orders them by phase,
 * kind of change and dependencies, and ChangeScript joins the result into one text.
 */
#include "ddl/IBCompareDriver.h"

#include "foundation/storing/AnsiText.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "platform/fib/FibDatabase.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace harlock {

// Returns a reference to one shared provider, so assigning to the result replaces the provider for
// all later lookups in the process.
TIbCompareCollectionProvider& IbCompareCollectionProvider()
{
    static TIbCompareCollectionProvider provider;
    return provider;
}

// Maps a compare kind to the object kind the database model uses. Kinds outside the list give -1,
// which Collection tests for before it asks the database.
int CompareKindObjectKind(uint8_t kind)
{
    switch (kind) {
    case ckTable:
        return ifobTable;
    case ckView:
        return ifobView;
    case ckProcedure:
        return ifobProcedure;
    case ckUDF:
        return ifobUDF;
    case ckDBTrigger:
        return ifobDBTrigger;
    case ckDomain:
        return ifobDomain;
    case ckGenerator:
        return ifobGenerator;
    case ckException:
        return ifobException;
    case ckRole:
        return ifobRole;
    case ckBlobFilter:
        return ifobBlobFilter;
    default:
        return -1;
    }
}

// ---- sources

namespace {

// An unset provider tests as false, so the result is then null and Collection goes on to the
// database's own collection. A provider that returns null for a kind has the same effect.
TMetaItemsCollection* ProvidedCollection(TIFDatabase* database, uint8_t kind)
{
    if (const TIbCompareCollectionProvider& provider = IbCompareCollectionProvider())
        return provider(database, kind);
    return nullptr;
}

} // namespace

// Looks for the objects of a kind in the provider first and in the database second. Null means
// that this side has nothing to compare for the kind; Run copes with that on one side or on both.
TMetaItemsCollection* TIbCompareSources::Collection(uint8_t kind)
{
    if (!FDatabase)
        return nullptr;
    if (TMetaItemsCollection* collection = ProvidedCollection(FDatabase, kind))
        return collection;
    const int objectKind = CompareKindObjectKind(kind);
    if (objectKind < 0)
        return nullptr;
    // Database triggers only where the server has them; the server answers when
    // attached.
    if (objectKind == ifobDBTrigger) {
        // The support check counts just while connected. Without a connection the collection is
        // returned as it is, whatever the server would have said.
        const TpFIBDatabase* connection = FDatabase->GetFIBDatabase();
        if (connection && connection->Connected() && !FDatabase->SupportsObjectKind(objectKind))
            return nullptr;
    }
    return qobject_cast<TMetaItemsCollection*>(FDatabase->GetObjectCollection(objectKind));
}

// Refreshes the grants on the first request and reuses them afterwards, since many pairs may ask
// for them during one comparison. Run resets both sides at its start so that a new comparison does
// not work with old privileges.
TIBGrants* TIbCompareSources::Grants()
{
    if (!FDatabase)
        return nullptr;
    auto* grants = qobject_cast<TIBGrants*>(FDatabase->GetObjectCollection(ifobGrant));
    if (grants && !FGrantsFresh) {
        grants->Refresh();
        FGrantsFresh = true;
    }
    return grants;
}

// ---- comparison

TIbDatabaseComparison::TIbDatabaseComparison(TIFDatabase* master, TIFDatabase* target,
                                             QObject* parent)
    : TIbCompareContext(parent), FOptions(std::make_unique<TnewIbCompareOptions>())
{
    FDatabases[0] = master;
    FDatabases[1] = target;
    FSources[0] = std::make_unique<TIbCompareSources>(master);
    FSources[1] = std::make_unique<TIbCompareSources>(target);
}

TIbDatabaseComparison::~TIbDatabaseComparison()
{
    // The pairs refer to the sources' objects: they go first.
    FCollections.clear();
}

TIFDatabase* TIbDatabaseComparison::SideDatabase(int32_t side) const
{
    return FDatabases[side & 1].data();
}

// Finds which side a database belongs to by pointer. The null test matters: a side without a
// database would otherwise match a null argument. If both sides are the same database, side 0
// answers.
TIBGrants* TIbDatabaseComparison::GetGrants(TIFDatabase* database)
{
    for (int32_t side = 0; side < 2; ++side)
        if (database && database == FDatabases[side].data())
            return Sources(side).Grants();
    return nullptr;
}

const std::vector<uint8_t>& TIbDatabaseComparison::ComparedKinds()
{
    // The order is significant. Pairs are numbered in it, and where phase, group and rank are
    // equal, creations follow it and drops run against it: a domain is created before a table and
    // dropped after it.
    static const std::vector<uint8_t> kinds = {ckDomain,    ckGenerator,  ckException, ckRole,
                                               ckUDF,       ckBlobFilter, ckTable,     ckView,
                                               ckProcedure, ckDBTrigger};
    return kinds;
}

// Null when Run made no collection for the kind, either because neither side has one or because
// the run was cancelled earlier. Callers have to check.
TdbcCompareItemsCollection* TIbDatabaseComparison::KindCollection(uint8_t kind) const
{
    for (const auto& collection : FCollections)
        if (collection->Kind == kind)
            return collection.get();
    return nullptr;
}

void TIbDatabaseComparison::Run()
{
    // FCircular points to items owned by FCollections, so it is emptied before they are destroyed.
    FCircular.clear();
    FCollections.clear();
    ResetCancel();
    Sources(0).ResetGrants();
    Sources(1).ResetGrants();
    for (uint8_t kind : ComparedKinds()) {
        // Cancelling takes effect between kinds here. The kinds finished so far stay in
        // FCollections, and the rest are simply absent from later reports and scripts.
        if (Cancelled())
            break;
        const TdbcCompareItemClass itemClass = TIbComparerClassFactory::ItemClassOfKind(kind);
        TMetaItemsCollection* master = Sources(0).Collection(kind);
        TMetaItemsCollection* target = Sources(1).Collection(kind);
        // One missing side is enough to go on: the objects of the other side are then reported as
        // missing. The kind is skipped if both are missing or if no item class handles it.
        if (!itemClass || (!master && !target))
            continue;
        auto collection = std::make_unique<TdbcIbCompareItemsCollection>(itemClass, this);
        collection->Kind = kind;
        collection->MasterCollection = master;
        collection->TargetCollection = target;
        collection->Compare();
        for (int32_t i = 0; i < collection->Count(); ++i)
            CompareItem(collection->GetItem(i));
        FCollections.push_back(std::move(collection));
    }
}

// Sets the state of a pair and records the ids of its differing properties, then does the same for
// its sub-items. A pair with an object on one side only gets a missing state and its sub-items are
// not visited, as creating or dropping the whole object covers them.
void TIbDatabaseComparison::CompareItem(TdbcCompareItem* item)
{
    item->Properties().Clear();
    if (item->IsIgnored()) {
        item->State = dcsNotCompared;
        return;
    }
    if (!item->Object(1)) {
        item->State = dcsMissingInTarget;
        return;
    }
    if (!item->Object(0)) {
        item->State = dcsMissingInMaster;
        return;
    }
    if (const TdbcCompareOptionsCollection* kind = FOptions->FindKind(item->GetKind()))
        for (int32_t i = 0; i < kind->Count(); ++i) {
            const TdbcCompareOption* option = kind->Items(i);
            if (!option->Enabled)
                continue;
            QString text;
            // Mode 1 compares. A property counts as different when the call returns true and the
            // text it hands back is anything but "T".
            if (item->CompareProperty(1, item->Object(0), text, option->PropertyId,
                                      item->Object(1)) &&
                text != QLatin1String("T"))
                item->Properties().Add(option->PropertyId);
        }
    // The state reflects the pair's own properties and not those of its sub-items. A table whose
    // single difference is in one column therefore stays dcsEqual while the column becomes
    // dcsDifferent, so code looking for changes has to descend into equal pairs too.
    item->State = item->Properties().Count() ? dcsDifferent : dcsEqual;
    if (TdbcCompareCollectionsList* subs = item->SubCollections())
        for (int32_t i = 0; i < subs->Count(); ++i) {
            TdbcCompareItemsCollection* sub = subs->Item(i);
            const TdbcCompareOptionsCollection* options = FOptions->FindKind(sub->Kind);
            if (options && !options->IsEnabled()) {
                // Emptying a disabled sub-collection, and not just skipping it, keeps its pairs
                // out of DifferenceLines and ChangeStatements, which walk whatever is still there.
                sub->Clear();
                continue;
            }
            for (int32_t j = 0; j < sub->Count(); ++j)
                CompareItem(sub->GetItem(j));
        }
}

// Builds the full list of lines to count them, so keep the result if it is needed repeatedly. An
// object missing on one side counts once, however many sub-items it has.
int32_t TIbDatabaseComparison::DifferenceCount() const
{
    return int32_t(DifferenceLines().size());
}

// Gives one line per difference in the form "kind name: state ids", where the ids are the
// differing properties joined by commas and are left out if there are none. Sub-items carry their
// parent's name in front: column C of table T appears as T.C.
QStringList TIbDatabaseComparison::DifferenceLines() const
{
    QStringList lines;
    std::function<void(const TdbcCompareItemsCollection*, const QString&)> walk =
        [&](const TdbcCompareItemsCollection* collection, const QString& prefix) {
            for (int32_t i = 0; i < collection->Count(); ++i) {
                const TdbcCompareItem* item = collection->GetItem(i);
                const QString name = prefix + item->GetDisplayName(item->Object(0) ? 0 : 1);
                if (item->State == dcsMissingInTarget || item->State == dcsMissingInMaster ||
                    item->State == dcsDifferent) {
                    QStringList ids;
                    for (int32_t id : item->Properties().Items())
                        ids << QString::number(id);
                    QString line = QStringLiteral("%1 %2: %3")
                                       .arg(collection->Kind)
                                       .arg(name)
                                       .arg(item->State);
                    if (!ids.isEmpty())
                        line += QLatin1Char(' ') + ids.join(QLatin1Char(','));
                    lines << line;
                }
                // Pairs present on both sides are entered even when equal, because a difference in
                // a sub-item does not show in the parent's state.
                if (item->State != dcsMissingInTarget && item->State != dcsMissingInMaster)
                    if (const TdbcCompareCollectionsList* subs = item->SubCollections())
                        for (int32_t j = 0; j < subs->Count(); ++j)
                            walk(subs->Item(j), name + QLatin1Char('.'));
            }
        };
    for (const auto& collection : FCollections)
        walk(collection.get(), {});
    return lines;
}

// Calls CompareProperty in mode 2 for the ids CompareItem recorded, with the source object first
// and the destination last. Read-only options are skipped; an id without an option is still
// processed.
void TIbDatabaseComparison::CopyProperties(TdbcCompareItem* item, int32_t direction)
{
    const TdbcCompareOptionsCollection* kind = FOptions->FindKind(item->GetKind());
    for (int32_t id : item->Properties().Items()) {
        const TdbcCompareOption* option = kind ? kind->FindProperty(uint16_t(id)) : nullptr;
        if (option && option->ReadOnly)
            continue;
        QString text;
        item->CompareProperty(2, item->Object(direction), text, id, item->Object(1 - direction));
    }
}

// Adds the create, drop or alter script for one pair. An object found just in the source is
// created, one found just in the destination is dropped, and one found in both is altered if its
// own properties differ. An ignored pair returns at once, which leaves out its sub-items as well.
void TIbDatabaseComparison::ScriptItem(TdbcCompareItem* item, int32_t direction)
{
    if (item->IsIgnored() || item->State == dcsNotCompared)
        return;
    const TdbcCompareOptionsCollection* kind = FOptions->FindKind(item->GetKind());
    // A kind without options has all its scripts generated.
    auto generate = [&](int32_t index) { return !kind || kind->GenerateScripts(index); };
    TMetaObject* source = item->Object(direction);
    TMetaObject* destination = item->Object(1 - direction);
    if (source && !destination) {
        if (generate(TdbcCompareOptionsCollection::gsCreate)) {
            auto* collection = item->GetItemsCollection();
            item->AddCopyScript(collection ? collection->SideCollection(1 - direction) : nullptr,
                                source, direction, QString(), false);
        }
        return;
    }
    if (!source && destination) {
        if (generate(TdbcCompareOptionsCollection::gsDrop))
            item->AddDropScript(destination, direction, false);
        return;
    }
    // Both objects are null at this point, so there is nothing to script.
    if (!source)
        return;
    if (item->Properties().Count() > 0 && generate(TdbcCompareOptionsCollection::gsAlter)) {
        CopyProperties(item, direction);
        item->AddAlterScript(destination, direction);
    }
    // Reached whether or not the parent itself was altered, since its sub-items may differ on
    // their own.
    if (TdbcCompareCollectionsList* subs = item->SubCollections())
        for (int32_t i = 0; i < subs->Count(); ++i) {
            TdbcCompareItemsCollection* sub = subs->Item(i);
            for (int32_t j = 0; j < sub->Count(); ++j)
                ScriptItem(sub->GetItem(j), direction);
        }
}

namespace {

// Reorders the statements in place. For DROP ROLE R, X, REVOKE P FROM R the result is REVOKE P
// FROM R, DROP ROLE R, X. Revokes that already stand before the drop stay where they are.
void RevokeBeforeDroppingRoles(QStringList& statements)
{
    // Dropping a role takes its privileges and memberships with it: what the
    // script revokes of it goes before the drop.
    static const QRegularExpression dropRole(
        QStringLiteral("^\\s*DROP\\s+ROLE\\s+(\"(?:[^\"]|\"\")+\"|[^\\s;]+)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QRegularExpressionMatch drop = dropRole.match(statements[i]);
        if (!drop.hasMatch())
            continue;
        // The name goes into another pattern, and a character such as $ is legal in a name but
        // special there, so it is escaped. A quoted name keeps its quotes and matches just the
        // quoted spelling.
        const QString role = QRegularExpression::escape(drop.captured(1));
        // Two forms are caught: privileges or memberships taken from the role (FROM R) and the
        // role itself taken from someone (R FROM).
        const QRegularExpression revoke(
            QStringLiteral("^\\s*REVOKE\\s+(.*\\sFROM\\s+(ROLE\\s+)?%1|%1\\s+FROM\\s.*)\\s*;?\\s*$")
                .arg(role),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        QStringList moved;
        // The index does not advance after a removal, because the next statement has moved into
        // its place.
        for (qsizetype j = i + 1; j < statements.size();) {
            if (revoke.match(statements[j]).hasMatch())
                moved << statements.takeAt(j);
            else
                ++j;
        }
        for (qsizetype k = 0; k < moved.size(); ++k)
            statements.insert(i + k, moved[k]);
        // The drop has moved down by the number of inserted revokes. The index follows it, so the
        // loop continues with the statement after the drop.
        i += moved.size();
    }
}

} // namespace

// Scripts all pairs for a direction and returns the statements in the order they have to run.
// OrderByReferences comes first because the numbering below needs FModuleOrder and FCircular. The
// entries point into the items' scripts, so those must not change until the texts have been copied
// out.
QStringList TIbDatabaseComparison::ChangeStatements(int32_t direction)
{
    struct TEntry {
        const TdbcItemScript* Script;
        int32_t Sequence;
        int32_t Position;
    };
    std::vector<TEntry> entries;
    int32_t sequence = 0;
    OrderByReferences(direction);
    for (const auto& collection : FCollections)
        for (int32_t i = 0; i < collection->Count(); ++i) {
            TdbcCompareItem* item = collection->GetItem(i);
            // Scripts are added to the lists, so what an earlier call left has to go or it would
            // appear again.
            item->Script(direction).Clear();
            if (TdbcCompareCollectionsList* subs = item->SubCollections())
                for (int32_t j = 0; j < subs->Count(); ++j)
                    for (int32_t k = 0; k < subs->Item(j)->Count(); ++k)
                        subs->Item(j)->GetItem(k)->Script(direction).Clear();
            ScriptItem(item, direction);
        }
    // Done after the loop above, which clears and refills the scripts of the pairs concerned.
    for (TdbcCompareItem* item : FCircular)
        item->MarkCircularDependency(direction, FCircular, nullptr);
    // Views and procedures share one block of positions, in the order of what they
    // select from.
    int32_t moduleBase = -1;
    std::function<void(TdbcCompareItemsCollection*)> gather =
        [&](TdbcCompareItemsCollection* collection) {
            for (int32_t i = 0; i < collection->Count(); ++i) {
                TdbcCompareItem* item = collection->GetItem(i);
                int32_t itemSequence = 0;
                if (FModuleOrder.contains(item)) {
                    // The first module met reserves positions for all of them. With sequence at 40
                    // and three modules, they share 40 to 42 in reference order and the next other
                    // item gets 43, so a view can come after a procedure it selects from.
                    if (moduleBase < 0) {
                        moduleBase = sequence;
                        sequence += int32_t(FModuleOrder.size());
                    }
                    itemSequence = moduleBase + FModuleOrder.value(item);
                } else {
                    itemSequence = sequence++;
                }
                const TdbcItemScriptList& list = item->Script(direction);
                for (int32_t j = 0; j < list.Count(); ++j)
                    entries.push_back({list.Item(j), itemSequence, int32_t(entries.size())});
                if (TdbcCompareCollectionsList* subs = item->SubCollections())
                    for (int32_t j = 0; j < subs->Count(); ++j)
                        gather(subs->Item(j));
            }
        };
    for (const auto& collection : FCollections)
        gather(collection.get());

    // Within a phase: drops (higher order first, dependents before what they
    // depend on), then alterations in pair order, then creations (objects, then
    // keys, then what refers to keys).
    auto group = [](const TdbcItemScript* s) {
        // Groups: 0 drops, 1 alters, 2 creates. A recreation is split by its text, so its dropping
        // half runs with the drops and its creating half with the creations.
        if (s->Kind == dskDrop)
            return 0;
        if (s->Kind == dskRecreate)
            return s->Text.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive) ||
                           s->Text.contains(QLatin1String(" DROP "), Qt::CaseInsensitive)
                       ? 0
                       : 2;
        return s->Kind == dskAlter ? 1 : 2;
    };
    auto rank = [&](const TdbcItemScript* s) {
        const int g = group(s);
        if (g == 0) {
            // Of two drops of one order, a foreign key's goes first: it may refer to
            // the other.
            const bool foreign =
                s->Item && qobject_cast<TIFForeign*>(s->Item->Object(1 - direction));
            // Negated so that higher orders sort first. An order 2 foreign key gets -5, another
            // order 2 drop -4 and an order 1 foreign key -3; the doubling leaves room for the
            // foreign key step without crossing into the next order.
            return -(s->Order * 2 + (foreign ? 1 : 0));
        }
        if (g == 1)
            return 0;
        // Order 0 gives 0, order 4 is pulled forward to 1, and the others follow as 2 plus their
        // order: order 1 gives 3, order 2 gives 4.
        return s->Order == 0 ? 0 : s->Order == 4 ? 1 : 2 + s->Order;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Script->Phase != b.Script->Phase)
            return a.Script->Phase < b.Script->Phase;
        const int ga = group(a.Script), gb = group(b.Script);
        if (ga != gb)
            return ga < gb;
        const int ra = rank(a.Script), rb = rank(b.Script);
        if (ra != rb)
            return ra < rb;
        // Drops run against the numbering, so sub-items, numbered after their parent, are dropped
        // before it. Alters and creates follow the numbering.
        if (a.Sequence != b.Sequence)
            return ga == 0 ? a.Sequence > b.Sequence : a.Sequence < b.Sequence;
        return a.Position < b.Position;
    });
    // A statement that two pairs both ask for (a key around two altered columns) runs once.
    QStringList statements;
    // Filtering after the sort keeps the earliest position of a repeated statement. Texts are
    // compared trimmed but otherwise exactly.
    QSet<QString> seen;
    for (const TEntry& entry : entries) {
        const QString text = entry.Script->Text.trimmed();
        if (!seen.contains(text)) {
            seen.insert(text);
            statements << text;
        }
    }
    // Runs last because it works on the final order; sorting afterwards would undo it.
    RevokeBeforeDroppingRoles(statements);
    return statements;
}


// Joins the statements into a script, separated by blank lines. The terminator framing belongs to
// the script text alone; ChangeStatements returns the statements without it.
QString TIbDatabaseComparison::ChangeScript(int32_t direction)
{
    // PSQL modules carry semicolons of their own: framed with another terminator.
    static const QRegularExpression module(
        QStringLiteral("^\\s*(CREATE\\s+OR\\s+ALTER|CREATE|ALTER|RECREATE)\\s+"
                       "(TRIGGER|PROCEDURE|FUNCTION|PACKAGE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList parts;
    for (QString statement : ChangeStatements(direction)) {
        if (module.match(statement).hasMatch()) {
            // The closing semicolon is dropped because ^ ends the statement inside the frame:
            // "END;" becomes "END^".
            if (statement.endsWith(QLatin1Char(';')))
                statement.chop(1);
            statement = QStringLiteral("SET TERM ^ ;\r\n\r\n") + statement +
                        QStringLiteral("^\r\n\r\nSET TERM ; ^");
        }
        parts << statement;
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

namespace {

// The name occurs as a word of the text.
bool Mentions(const QString& text, const QByteArray& name)
{
    // The characters around the name must not be identifier characters, so EMP is found in "FROM
    // EMP" and in quotes but not in EMP_ID. Case is ignored.
    const QRegularExpression word(QStringLiteral("(^|[^A-Za-z0-9_$])\"?%1\"?($|[^A-Za-z0-9_$])")
                                      .arg(QRegularExpression::escape(AnsiToWide(name))),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(text).hasMatch();
}

} // namespace

// Numbers the views and procedures so that what a module refers to comes before it, and collects
// those in reference cycles. If A selects from B, B gets 0 and A gets 1. References are found by
// searching the source text for the names of the other modules.
void TIbDatabaseComparison::OrderByReferences(int32_t direction)
{
    FCircular.clear();
    FModuleOrder.clear();
    std::vector<TdbcCompareItem*> items;
    std::vector<QString> bodies;
    for (uint8_t kind : {ckView, ckProcedure}) {
        TdbcCompareItemsCollection* collection = KindCollection(kind);
        for (int32_t i = 0; collection && i < collection->Count(); ++i) {
            TdbcCompareItem* item = collection->GetItem(i);
            items.push_back(item);
            // The source side's text counts, as that is the state the script leads to. A module
            // that is about to be dropped exists just on the other side, so its text is read
            // there.
            TMetaObject* object =
                item->Object(direction) ? item->Object(direction) : item->Object(1 - direction);
            QString body;
            if (auto* module = qobject_cast<TIFExecutiveMetaItem*>(object)) {
                body = LinesText(module->GetBody());
                // The declarations are searched along with the body, since they can name other
                // modules too. An object that is not a module keeps an empty text and refers to
                // nothing.
                if (auto* context = qobject_cast<TIFContextMetaItem*>(object))
                    body = LinesText(context->GetDeclare()) + QLatin1Char(' ') + body;
            }
            bodies.push_back(NormalizedSource(body));
        }
    }
    const int32_t count = int32_t(items.size());
    auto nameOf = [&](int32_t i) {
        TMetaObject* object = items[i]->Object(0) ? items[i]->Object(0) : items[i]->Object(1);
        return object ? object->GetName() : QByteArray();
    };
    // Depth first: what a module selects from comes before it; a module met again
    // while its own references are walked closes a cycle.
    std::vector<int> state(size_t(count), 0);
    std::vector<TdbcCompareItem*> ordered;
    QSet<TdbcCompareItem*> circular;
    std::vector<int32_t> path;
    std::function<void(int32_t)> visit = [&](int32_t i) {
        if (state[i] == 2)
            return;
        if (state[i] == 1) {
            // Walks back along the path to the module met again. With the path X, A, B and B
            // referring to A, the modules B and A are marked but X is not, as it merely leads into
            // the cycle.
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                circular.insert(items[*it]);
                if (*it == i)
                    break;
            }
            return;
        }
        state[i] = 1;
        path.push_back(i);
        // Each module is tested against all others with a new pattern, so the cost grows with the
        // square of their number: 200 modules take 39,800 searches.
        for (int32_t j = 0; j < count; ++j)
            if (j != i && Mentions(bodies[i], nameOf(j)))
                visit(j);
        path.pop_back();
        state[i] = 2;
        ordered.push_back(items[i]);
    };
    for (int32_t i = 0; i < count; ++i)
        visit(i);
    // Modules in a cycle get a position as well, since no order satisfies all their references.
    // FCircular lists them in that same order for ChangeStatements to mark.
    for (int32_t i = 0; i < int32_t(ordered.size()); ++i) {
        FModuleOrder.insert(ordered[i], i);
        if (circular.contains(ordered[i]))
            FCircular.append(ordered[i]);
    }
}

} // namespace harlock
