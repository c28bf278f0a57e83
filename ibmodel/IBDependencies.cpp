/*
 * Collects how one database object, the owner, and other objects depend on each other, in both
 * directions. Refresh runs a union query over the system tables, CreateFromRow and LoadRow merge
 * its rows into entries, and Resolve then settles usage flags per entry. After that the sources of
 * constraints and expression indices, or a domain's check, are scanned for references. An entry
 * names the other object and leaves the owner's side blank: Name is filled when that object uses
 * the owner, NameSpace when the owner uses it. FLast links one row to the next and has meaning
 * just while rows are read. A stop request sets FInterrupted and keeps the entries gathered so
 * far.
 */
#include "ibmodel/IBDependencies.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBObjectLookup.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

// The first usage recorded for an entry wins: adding T.C with 3 and then with 4 leaves a single
// T.C with 3.
void TIFDependence::AddColumn(const QString& entry, int usage)
{
    for (const auto& c : UsedColumns)
        if (c.first == entry)
            return;
    UsedColumns.append({entry, usage});
}

// Returns a reference to a single static, so a caller installs the hook by assigning to the
// result. It starts out empty, which is why Resolve tests it before calling.
TIFDependenceFlagsHook& IFDependenceFlagsHook()
{
    static TIFDependenceFlagsHook hook;
    return hook;
}

// Gives the type code that GetRefreshQuery binds against the type columns of rdb$dependencies.
// Class names are compared as a whole, so a class not listed here yields -1, as does a missing
// owner.
int DependencyObjectType(TIFMetaItem* owner)
{
    if (!owner)
        return -1;
    const QString cls = ObjectClassName(owner->metaObject());
    TIFDatabase* db = owner->GetIFDatabase();
    const bool interBase = db && db->GetServerKind() == skInterBase;
    const bool fb21 = db && db->IsFirebird21Capable();
    if (cls == QLatin1String("TIFTable"))
        return 0;
    if (cls == QLatin1String("TIFView"))
        return 1;
    // Database triggers share the code of table triggers. Resolve has to tell the two apart again
    // by looking the name up.
    if (cls == QLatin1String("TIFTrigger") || (cls == QLatin1String("TIFDBTrigger") && fb21))
        return 2;
    if (cls == QLatin1String("TIFFunction"))
        return 15;
    if (cls == QLatin1String("TIFProcedure"))
        return 5;
    if (cls == QLatin1String("TIFException"))
        return 7;
    if (cls == QLatin1String("TIFUser"))
        return 8;
    if (cls == QLatin1String("TIFDomain") && fb21)
        return 9;
    if (cls == QLatin1String("TIFRole"))
        return 13;
    // Codes overlap between the servers: 14 is a generator on Firebird but a UDF on InterBase, so
    // a code can be read only together with the server kind.
    if (cls == QLatin1String("TIFGenerator"))
        return interBase ? 11 : 14;
    if (cls == QLatin1String("TIFUDF"))
        return interBase ? 14 : 15;
    if (cls == QLatin1String("TIFBlobFilter"))
        return 16;
    if (cls == QLatin1String("TIFPackage"))
        return 19;
    return -1;
}

// ---- TIFDependencies

TIFDatabase* TIFDependencies::Database() const
{
    return FOwner ? FOwner->GetIFDatabase() : nullptr;
}

// All four values must match, because the two kinds carry the direction as well as the type. The
// result still belongs to the list and is gone after Clear.
TIFDependence* TIFDependencies::FindDependence(const QString& name, const QString& nameSpace,
                                               uint8_t dependedOnKind, uint8_t dependentKind) const
{
    for (const auto& d : FItems)
        if (d->Name == name && d->NameSpace == nameSpace && d->DependedOnKind == dependedOnKind &&
            d->DependentKind == dependentKind)
            return d.get();
    return nullptr;
}

// FLast points into FItems without owning the entry, so both are reset together. Otherwise the
// next CreateFromRow would compare against a destroyed entry.
void TIFDependencies::Clear()
{
    FItems.clear();
    FLast = nullptr;
}

// Copies each entry, so the two lists share nothing afterwards. The source must be a different
// list, since this one is emptied first.
void TIFDependencies::Assign(const TIFDependencies& source)
{
    Clear();
    for (const auto& d : source.FItems)
        FItems.push_back(std::make_unique<TIFDependence>(*d));
}

// Builds the select whose columns CreateFromRow and LoadRow read by position: 0 object name, 1
// field, 2 type code, 3 direction (0 the object uses the owner, 1 the owner uses it) and, from
// Firebird 3 on, 4 package name. Each part of the union must keep this column count and order.
TRefreshRequest TIFDependencies::GetRefreshQuery() const
{
    TRefreshRequest request;
    TIFDatabase* db = Database();
    const bool fb3 = db && db->IsFirebird3Capable();
    const QString p = fb3 ? QStringLiteral(", rdb$package_name") : QString();
    const QString cls = FOwner ? ObjectClassName(FOwner->metaObject()) : QString();
    const bool view = cls == QLatin1String("TIFView");
    // Triggers that implement check constraints are left out here, because ScanConstraints finds
    // checks from their source and reports them under the constraint's name. Rows of type 3 carry
    // a field source as dependent, not a table, and are handled by the next select.
    QString sql =
        QStringLiteral("select d.rdb$dependent_name, d.rdb$field_name, d.rdb$dependent_type, "
                       "cast (0 as smallint) %1 from rdb$dependencies d where (not "
                       "d.rdb$dependent_type in (3, 6)) and not ((d.rdb$dependent_type = 2) and "
                       "exists (select * from rdb$check_constraints cc where cc.rdb$trigger_name "
                       "= d.rdb$dependent_name)) and (d.rdb$depended_on_name = :P0) ")
            .arg(p);
    sql += view ? QStringLiteral("and ((d.rdb$dependent_type = :P1) or (d.rdb$depended_on_type = "
                                 ":P2)) ")
                : QStringLiteral("and (d.rdb$depended_on_type = :P1) ");
    // Computed columns depend through their field: the column's table is the dependent.
    const bool computedUsers = cls == QLatin1String("TIFTable") || cls == QLatin1String("TIFUDF");
    // Turns a field source back into its table. If the dependent RDB$5 is the source of column
    // TOTAL in T, the row becomes T, TOTAL, type 3. Tables and UDFs are matched by name alone, the
    // other classes by type code too.
    if (computedUsers || cls == QLatin1String("TIFFunction") ||
        cls == QLatin1String("TIFProcedure") || cls == QLatin1String("TIFGenerator"))
        sql += QStringLiteral("\r\nunion \r\nselect distinct f.rdb$relation_name, f.rdb$field_name, "
                              "d.rdb$dependent_type, cast(0 as smallint) %1 from rdb$dependencies "
                              "d, rdb$relation_fields f where (d.rdb$dependent_type = 3) and "
                              "(d.rdb$dependent_name = f.rdb$field_source) and "
                              "(d.rdb$depended_on_name = :P0)%2")
                   .arg(p, computedUsers ? QString()
                                         : QStringLiteral(" and (d.rdb$depended_on_type = :P1)"));
    sql += QStringLiteral("union select rdb$depended_on_name, rdb$field_name, rdb$depended_on_type, "
                          "cast (1 as smallint) %1 from rdb$dependencies where (rdb$dependent_name "
                          "= :P0) ")
               .arg(p);
    sql += view ? QStringLiteral("and ((rdb$dependent_type = :P1) or (rdb$dependent_type = :P2)) ")
                : QStringLiteral("and (rdb$dependent_type = :P1) ");
    // Adds what a table uses through its columns: the named domains, skipping the server's
    // automatic RDB$ ones, and whatever its computed columns refer to. The domain part has no
    // package to report, so on Firebird 3 it selects an empty literal to keep the union's columns
    // equal in number.
    if (cls == QLatin1String("TIFTable"))
        sql += QStringLiteral("union select rdb$field_source, rdb$field_name, cast(4 as smallint), "
                              "cast (1 as smallint) %1 from rdb$relation_fields where not "
                              "rdb$field_source starting with 'RDB$' and rdb$relation_name = :P0 "
                              "\r\nunion \r\nselect distinct d.rdb$depended_on_name, "
                              "d.rdb$field_name, d.rdb$depended_on_type, cast(1 as smallint) %2 "
                              "from rdb$dependencies d, rdb$relation_fields f where "
                              "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = "
                              "f.rdb$field_source) and (f.rdb$relation_name = :P0)")
                   .arg(fb3 ? QStringLiteral(", ''") : QString(), p);
    request.SQL = sql;
    // Order matters: the name is P0, the type code P1, and a view adds P2. A view V binds V, 1, 0,
    // so that it is also matched under the code used for tables.
    const QString name = FOwner ? QString::fromUtf8(FOwner->GetName()) : QString();
    request.Params = {name, DependencyObjectType(FOwner)};
    if (view)
        request.Params.append(0);
    return request;
}

// Returns the entry a row went into, or null for a collation, which is not listed. Only the
// previous entry is considered for merging, so the rows of one object must arrive next to each
// other to share an entry.
TIFDependence* TIFDependencies::CreateFromRow(TFIBQuery& query)
{
    TIFDatabase* db = Database();
    const TIFDBObject kind = DependencyTypeToObjectType(db, query.Fields(2).AsInteger());
    if (kind == ifobCollation)
        return nullptr;
    const QString object = query.Fields(0).AsString().trimmed();
    const bool ownerDepends = query.Fields(3).AsInteger() == 1;
    // The other object's name sits in NameSpace or Name depending on direction, so the side to
    // compare is chosen first. Equal names with opposite directions stay separate entries.
    if (FLast && (ownerDepends ? FLast->NameSpace == object : FLast->Name == object) &&
        FLast->OwnerDepends() == ownerDepends) {
        LoadRow(FLast, query);
        return FLast;
    }
    auto dependence = std::make_unique<TIFDependence>();
    if (ownerDepends) {
        dependence->DependentKind = DependenceOwnerKind;
        dependence->DependedOnKind = uint8_t(kind);
        dependence->NameSpace = object;
    } else {
        dependence->DependentKind = uint8_t(kind);
        dependence->DependedOnKind = DependenceOwnerKind;
        dependence->Name = object;
    }
    FItems.push_back(std::move(dependence));
    FLast = FItems.back().get();
    LoadRow(FLast, query);
    return FLast;
}

// Adds one row's field and package to an entry that CreateFromRow has just made or matched. Rows
// without a field still count for the kind and flags but add no column.
void TIFDependencies::LoadRow(TIFDependence* d, TFIBQuery& query)
{
    const QString field = query.Fields(1).IsNull() ? QString() : query.Fields(1).AsString().trimmed();
    const QString object = query.Fields(0).AsString().trimmed();
    QString package;
    // The fifth column is present only in the Firebird 3 form of the query, hence the count check
    // before it is read.
    if (query.FieldCount() > 4 && !query.Fields(4).IsNull())
        package = query.Fields(4).AsString().trimmed();
    if (object != d->LastRowName) {
        d->LastRowName = object;
        // A packaged function is listed as its package: a row for function F in package P leaves
        // NameSpace P and kind ifobPackage, not F.
        if (d->OwnerDepends() && d->DependedOnKind == ifobUDF && !package.isEmpty()) {
            d->DependedOnKind = ifobPackage;
            d->NameSpace = package;
        }
    }
    if (d->DependentKind == ifobView || d->DependedOnKind == ifobView)
        d->UsageFlags = 1;
    if (field.isEmpty())
        return;
    const QString entry = object + QLatin1Char('.') + field;
    if (d->OwnerDepends() && (d->DependedOnKind == ifobTable || d->DependedOnKind == ifobView))
        d->AddColumn(entry, 3);
    else if (!d->OwnerDepends() && d->DependentKind == ifobTable)
        d->AddColumn(entry, 3);
    else if (d->DependentKind == ifobComputedField) {
        d->AddColumn(entry, 4);
        // Column 0 of such a row already holds the table's name, so the kind is changed to match
        // it. This must follow the test above, which relies on the original kind.
        d->DependentKind = ifobTable;
    }
}

// Takes the dependent kind before the depended-on kind, the reverse of FindDependence. Both are
// plain bytes, so the compiler will not catch a swap. The returned pointer survives later
// additions, because the list stores owning pointers and growth moves just those.
TIFDependence* TIFDependencies::FindOrAdd(const QString& name, const QString& nameSpace,
                                          uint8_t dependent, uint8_t dependedOn)
{
    if (TIFDependence* d = FindDependence(name, nameSpace, dependedOn, dependent))
        return d;
    auto d = std::make_unique<TIFDependence>();
    d->Name = name;
    d->NameSpace = nameSpace;
    d->DependentKind = dependent;
    d->DependedOnKind = dependedOn;
    FItems.push_back(std::move(d));
    return FItems.back().get();
}

// Adds foreign key and check references in both directions. False means a stop was requested;
// entries added up to then remain.
bool TIFDependencies::ScanConstraints(TIFConstraintList* constraints)
{
    const QByteArray owner = FOwner->GetName();
    const QString ownerText = QString::fromUtf8(owner);
    for (int32_t i = 0; i < constraints->Count(); ++i) {
        if (StopRequested())
            return false;
        auto* entry = static_cast<TIFConstraintItem*>(constraints->GetItem(i));
        if (entry->System)
            continue;
        const QString table = QString::fromUtf8(entry->GetTableName());
        const QString display = table + QLatin1Char('.') + QString::fromUtf8(entry->GetName());
        if (entry->GetConstraintType() == ibctForeign) {
            // With owner CUSTOMER, a key FK_C of ORDERS pointing to it gives Name ORDERS with
            // column ORDERS.FK_C and usage 6. Seen from ORDERS, the same key gives NameSpace
            // CUSTOMER and no column. A key from a table to itself matches neither branch.
            if (entry->ReferencedTable == owner && entry->GetTableName() != owner) {
                FindOrAdd(table, {}, ifobTable, DependenceOwnerKind)->AddColumn(display, 6);
            } else if (entry->GetTableName() == owner && entry->ReferencedTable != owner &&
                       !entry->ReferencedTable.isEmpty()) {
                FindOrAdd({}, QString::fromUtf8(entry->ReferencedTable), DependenceOwnerKind,
                          ifobTable);
            }
            continue;
        }
        if (entry->GetConstraintType() != ibctCheck || entry->CheckSource.isEmpty())
            continue;
        for (const TParsedReference& used : entry->GetReferencedObjects()) {
            if (StopRequested())
                return false;
            // Exactly one of the table and the referenced name must be the owner. A check that
            // mentions its own table, or that has nothing to do with the owner, adds nothing.
            if (used.Name == ownerText && table != used.Name)
                FindOrAdd(table, {}, ifobTable, DependenceOwnerKind)->AddColumn(display, 8);
            else if (used.Name != ownerText && table == ownerText)
                FindOrAdd({}, used.Name, DependenceOwnerKind, uint8_t(used.ObjectType))
                    ->AddColumn(display, 8);
        }
    }
    return true;
}

// Does for expression indices what ScanConstraints does for checks. The index name is recorded,
// with usage 10, just when another table's index uses the owner; in the other direction the entry
// gets no column.
bool TIFDependencies::ScanIndices(TIFIndexList* indices)
{
    const QString owner = QString::fromUtf8(FOwner->GetName());
    for (int32_t i = 0; i < indices->Count(); ++i) {
        if (StopRequested())
            return false;
        auto* entry = static_cast<TIFIndexItem*>(indices->GetItem(i));
        if (entry->System || !entry->IsExpression())
            continue;
        const QString table = QString::fromUtf8(entry->GetTableName());
        const QString display = table + QLatin1Char('.') + QString::fromUtf8(entry->GetName());
        for (const TParsedReference& used : entry->GetReferencedObjects()) {
            if (StopRequested())
                return false;
            if (used.Name == owner && table != owner)
                FindOrAdd(table, {}, ifobTable, DependenceOwnerKind)->AddColumn(display, 10);
            else if (used.Name != owner && table == owner)
                FindOrAdd({}, used.Name, DependenceOwnerKind, uint8_t(used.ObjectType));
        }
    }
    return true;
}

// Finds the objects a domain's check condition refers to. The list passed in serves to tell the
// parser what kind of object a name is. False is returned for a stop request alone; a system
// domain or an empty check counts as done.
bool TIFDependencies::ScanDomainCheck(TIFList* kinds)
{
    TIFDatabase* db = Database();
    if (FOwner->GetSystem())
        return true;
    QString source;
    WithInternalQuery(db, [&](TFIBQuery& query) {
        query.SetSQLText(QStringLiteral(
            "select f.rdb$validation_source from rdb$fields f where f.rdb$field_name = :P0"));
        query.Prepare();
        query.Params(0).SetAsString(QString::fromUtf8(FOwner->GetName()));
        query.SetGoToFirstRecordOnExecute(true);
        query.ExecQuery();
        // The text is read into source while the query is still open, so the parsing below no
        // longer needs it.
        if (!query.Eof() && !query.Fields(0).IsNull())
            source = ReadBlobWideText(query.Fields(0), db->GetFIBDatabase()).trimmed();
        query.Close();
    });
    if (source.isEmpty())
        return true;
    QList<TParsedReference> used;
    TPrecompilerError error;
    // A condition that cannot be parsed adds no entries and does not count as an interruption.
    if (!CheckDomainCheckExpression(
            used, UnwrapCheckCondition(db, source), db->GetServerKind() != skInterBase,
            db->GetSQLDialect(), [kinds](const QString& name) { return kinds->ObjectKindOf(name); },
            error))
        return true;
    for (const TParsedReference& r : used) {
        if (StopRequested())
            return false;
        FindOrAdd({}, r.Name, DependenceOwnerKind, uint8_t(r.ObjectType));
    }
    return true;
}

// Picks the object whose source contains the use, the owner itself or the dependent view, routine
// or trigger, and passes it to the flags hook with the name to look for. Other dependent kinds
// have no such object and keep what their rows gave them.
void TIFDependencies::Resolve(TIFDependence* d)
{
    TIFDatabase* db = Database();
    if (!d || !db)
        return;
    TMetaObject* psql = nullptr;
    QString name;
    if (d->OwnerDepends()) {
        psql = FOwner;
        name = d->NameSpace;
    } else {
        name = QString::fromUtf8(FOwner->GetName());
        const QByteArray other = d->Name.toUtf8();
        switch (d->DependentKind) {
        case ifobView:
            psql = IFFindObject(db, ifobView, other, true);
            break;
        case ifobProcedure:
        case ifobFunction:
            psql = IFFindObject(db, TIFDBObject(d->DependentKind), other, true);
            break;
        // The type code does not separate table triggers from database triggers, so table triggers
        // are tried first. A name found only among database triggers corrects the entry's kind.
        case ifobTrigger: {
            if (auto* triggers = qobject_cast<TIFTriggerList*>(IFLightList(db, ifobTrigger)))
                if (TIFListItem* entry = triggers->FindItem(other, {}, -1))
                    psql = entry->GetObject();
            if (!psql)
                if ((psql = IFFindObject(db, ifobDBTrigger, other, true)))
                    d->DependentKind = ifobDBTrigger;
            break;
        }
        default:
            break;
        }
        // Not the owner (a procedure that calls itself): its refresh would clear this
        // list while it is being resolved.
        if (psql && psql != FOwner)
            psql->CheckRefresh();
    }
    const QString cls = psql ? ObjectClassName(psql->metaObject()) : QString();
    const bool view =
        d->OwnerDepends() ? cls == QLatin1String("TIFView") : d->DependentKind == ifobView;
    // A view on the dependent side gets its fixed flag, and the hook is not asked.
    if (view) {
        d->UsageFlags = 1;
        return;
    }
    if (psql && IFDependenceFlagsHook())
        IFDependenceFlagsHook()(psql, *d, name);
}

namespace {

// Signals the database's progress step when a scan ends, also on failure.
struct TScanEnd {
    TIFDatabase* Database;
    // Running in the destructor covers the early returns of Refresh as well as exceptions. The
    // handler's stop answer is not used, since the scan is already over.
    ~TScanEnd()
    {
        if (Database->OnProgressStep) {
            bool stop = false;
            Database->OnProgressStep(Database, stop);
        }
    }
};

} // namespace

// The list's own handler, when set, decides alone. Otherwise the database's notification is asked
// with no item, and without either the work goes on.
bool TIFDependencies::StopRequested() const
{
    if (OnStopRequested)
        return OnStopRequested();
    TIFDatabase* db = Database();
    bool stop = false;
    if (db && db->OnItemNotification)
        db->OnItemNotification(db, nullptr, stop);
    return stop;
}

// Rebuilds the list from scratch. The passed lists are optional and remain the caller's.
void TIFDependencies::Refresh(TIFConstraintList* constraints, TIFIndexList* indices)
{
    Clear();
    FInterrupted = false;
    TIFDatabase* db = Database();
    // The list has been cleared by now, so an offline database or a missing owner leaves it empty
    // rather than stale.
    if (!FOwner || !db || db->IsOffline())
        return;
    if (db->OnProgressStart)
        db->OnProgressStart(db, 6);
    const TRefreshRequest request = GetRefreshQuery();
    ExecuteRefreshQuery(*this, request, rcmCountForProgress,
                        [this](TFIBQuery& query) -> void* { return CreateFromRow(query); });
    // Rows are finished, so merging ends here. Resolving waits until now because an entry's kind
    // and columns can still change with later rows. Resolve must not add entries, as that would
    // invalidate this loop.
    FLast = nullptr;
    for (const auto& d : FItems)
        Resolve(d.get());
    if (FInterrupted)
        return;
    // The database's light lists when it offers them (read when outdated), else
    // lists of the call's own.
    std::unique_ptr<TIFConstraintList> ownConstraints;
    {
        // The block makes the progress step fire when the constraint scan ends, before the index
        // scan begins. A list made for this call is declared outside it and outlives the scan.
        TScanEnd scanEnd{db};
        if (!constraints)
            constraints = SharedOrOwnLightList(db, ifobCheck, ownConstraints);
        // For a domain the check condition is the one source to scan, so constraints and indices
        // are skipped.
        if (ObjectClassName(FOwner->metaObject()) == QLatin1String("TIFDomain")) {
            if (!ScanDomainCheck(constraints))
                FInterrupted = true;
            return;
        }
        if (!ScanConstraints(constraints)) {
            FInterrupted = true;
            return;
        }
    }
    // Expression indices came with Firebird 2, so older servers have nothing for the index scan to
    // find.
    if (!db->IsFirebird2OrLater())
        return;
    std::unique_ptr<TIFIndexList> ownIndices;
    TScanEnd scanEnd{db};
    if (!indices)
        indices = SharedOrOwnLightList(db, ifobIndex, ownIndices);
    if (!ScanIndices(indices))
        FInterrupted = true;
}

IConnectionInterface* TIFDependencies::GetRefreshConnection()
{
    TIFDatabase* db = Database();
    return db ? db->GetConnectionInterface() : nullptr;
}

// Keeps the error on the owner's database; without a database it is dropped.
void TIFDependencies::RecordServerError(const EFIBError& error)
{
    if (TIFDatabase* db = Database())
        db->SetLastError(error);
}

// ---- TIFRelatedItem

TIFRelatedItem::TIFRelatedItem(TCollection* collection)
    : TIFMetaItem(collection), FDependencies(std::make_unique<TIFDependencies>(this))
{
}

TIFRelatedItem::~TIFRelatedItem() = default;

// Clearing destroys the entries, so pointers obtained from the list must not be kept across this
// call.
void TIFRelatedItem::Invalidate()
{
    TIFMetaItem::Invalidate();
    FDependencies->Clear();
}

// Dependences are copied only from another related item, and not while IsAssigningChanged holds;
// in both other cases this object keeps its own list. The base class loads the rest either way.
void TIFRelatedItem::LoadFrom(TMetaObject* source)
{
    if (!IsAssigningChanged())
        if (auto* related = qobject_cast<TIFRelatedItem*>(source))
            FDependencies->Assign(*related->FDependencies);
    TIFMetaItem::LoadFrom(source);
}

} // namespace harlock
