/*
 * Gives the metadata extractor, for each kind of database object, the names of the user objects
 * and their create and drop text, and presents the rows of a select as typed columns for data
 * scripts. CreateDefaultExtractSource picks the source of a kind; ObjectNames then lists and
 * GetObject fills a TIFExtractedObject. Sources load on first use and keep what they read until
 * Reset. Table parts and triggers get their tables and views through the extractor's Source, so
 * they work on the same loaded objects. Text that has to run later than the definition is split
 * off into AfterDataText.
 */
#include "ddl/IBExtractSources.h"

#include "ibmodel/IBCollations.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"

#include <ibase.h>

namespace harlock {

namespace {

#ifndef SQL_BOOLEAN
// Fallback for an ibase.h from before the BOOLEAN type; a header that defines the code itself
// takes precedence because it is included first.
#define SQL_BOOLEAN 32764
#endif

// The server's own names are in capitals; a quoted "rdb$2" is a user's object.
bool IsUserObject(const TMetaObject* item)
{
    // A null item counts as no user object, so the listing loops can pass on what the collection
    // returns without a test of their own.
    if (!item || item->GetSystem())
        return false;
    const QByteArray name = item->GetName();
    return !IsSystemObjectName(name, Qt::CaseSensitive);
}

// The part's create and drop statements as the part itself writes them; false for none.
template <typename TPart>
bool TakePart(TPart* part, int createCode, int dropCode, TIFExtractedObject& object)
{
    // Callers hand in the result of a lookup directly, so a null part is the ordinary "not found"
    // case.
    if (!part)
        return false;
    // Name is not set here, unlike in TakeCollectionItem; the caller has to fill it in.
    object.Item = part;
    object.CreateText = part->GetCreateSQL();
    object.DropText = part->GetDropSQL();
    object.CreateCode = createCode;
    object.DropCode = dropCode;
    return true;
}

// The collection's item of the name with its definition and drop statement; false for none.
bool TakeCollectionItem(TIFMetaItemsCollection* collection, const QString& name,
                        TIFExtractedObject& object)
{
    // An item that is not a TIFMetaItem is treated like a missing one: the cast gives null and the
    // object stays untouched.
    auto* item = qobject_cast<TIFMetaItem*>(collection->FindByName(name.toUtf8(), -1));
    if (!item)
        return false;
    object.Name = name;
    object.Item = item;
    item->GetDefinitionText(object.CreateText);
    item->GetDropSQLFor({}, object.DropText);
    // The operation codes are looked up by the runtime class of the item found, which lets this
    // one function serve collections of every item class.
    object.CreateCode = GetCreateOperationCode(item->metaObject());
    object.DropCode = GetDropOperationCode(item->metaObject());
    return true;
}

// Walks nested lists depth first, so the last dimension runs fastest: ((1, 2), (3, 4)) is appended
// as 1, 2, 3, 4. A null element is no list and keeps its place in the result, which the positions
// of the later elements depend on.
void Flatten(const QVariant& value, QVariantList& out)
{
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& element : value.toList())
            Flatten(element, out);
        return;
    }
    out << value;
}

// Scaled (NUMERIC and DECIMAL) elements travel as exact decimal text: a double
// would lose digits, and the array writer reads the text at the column's scale.
uint16_t VariantTypeOf(const TFIBArrayDesc& desc)
{
    // A blr_long element with scale 0 is varInteger, one with scale -2 is varOleStr. ArrayValue
    // turns elements into text on the same nonzero test, so for the integer types the two must be
    // changed together.
    switch (desc.ElementType) {
    case blr_short:
        return desc.ElementScale ? varOleStr : varSmallint;
    case blr_long:
        return desc.ElementScale ? varOleStr : varInteger;
    case blr_int64:
        return desc.ElementScale ? varOleStr : varInt64;
    case blr_float:
        return varSingle;
    case blr_double:
    case blr_d_float:
        return varDouble;
    // The three date and time types share varDate; ArrayValue converts their elements to QDateTime
    // when it sees this type.
    case blr_sql_date:
    case blr_sql_time:
    case blr_timestamp:
        return varDate;
    case blr_bool:
        return varBoolean;
    default: // text, and any kind not named here, travels as text
        return varOleStr;
    }
}

} // namespace

// ---- the default sources

std::unique_ptr<TIFExtractKindSource> CreateDefaultExtractSource(TIFExtractContext& extractor,
                                                                 TIFDBObject kind)
{
    TIFDatabase* db = extractor.GetExtractDatabase();
    if (!db)
        return nullptr;
    // The database's own collection of the kind when it has one.
    switch (kind) {
    // These kinds may already have a collection in the database object. Tables and triggers are
    // left out because their sources ask the database for collections themselves.
    case ifobDomain:
    case ifobView:
    case ifobProcedure:
    case ifobFunction:
    case ifobPackage:
    case ifobDBTrigger:
    case ifobGenerator:
    case ifobException:
    case ifobCollation:
    case ifobUDF:
    case ifobBlobFilter:
    case ifobRole:
    case ifobEmbeddedUser:
        // The false leaves ownership with the database, so the source will not delete the
        // collection. Without a collection of the fitting class, control goes on to the second
        // switch, which makes a new one.
        if (auto* own = qobject_cast<TIFMetaItemsCollection*>(db->GetObjectCollection(kind)))
            return std::make_unique<TIFCollectionExtractSource>(kind, own, false);
        break;
    default:
        break;
    }
    // Returns a unique_ptr rather than a raw pointer, which lets the conditional expressions below
    // pair it with nullptr.
    auto collection = [&](TIFMetaItemsCollection* items) {
        return std::make_unique<TIFCollectionExtractSource>(kind, items);
    };
    switch (kind) {
    case ifobTable:
        return std::make_unique<TIFTableExtractSource>(db);
    case ifobComputedField:
        return std::make_unique<TIFTablePartExtractSource>(extractor, kind);
    case ifobCheck:
        return std::make_unique<TIFCheckExtractSource>(extractor);
    case ifobExpressionIndex:
        return std::make_unique<TIFExpressionIndexExtractSource>(extractor);
    case ifobGenerator:
        return collection(new TIFGenerators(db));
    case ifobException:
        return collection(new TIFExceptions(db));
    case ifobRole:
        return collection(new TIFRoles(db));
    case ifobUDF:
        return collection(new TIFUDFs(db));
    case ifobBlobFilter:
        return collection(new TIFBlobFilters(db));
    case ifobCollation:
        // The capability is tested before the collection is made, so nothing is built for a server
        // without the feature. CREATE COLLATION and database triggers came with Firebird 2.1,
        // packages and stored functions with 3.0; before that the kind simply has no source.
        return db->IsFirebird21Capable() ? collection(new TIFCollations(db)) : nullptr;
    case ifobDomain:
        return collection(new TIFDomains(db));
    case ifobView:
        return collection(new TIFViews(db));
    case ifobTrigger:
        return std::make_unique<TIFTriggerExtractSource>(extractor);
    case ifobProcedure:
        return collection(new TIFProcedures(db));
    case ifobFunction:
        return db->IsFirebird3Capable() ? collection(new TIFFunctions(db)) : nullptr;
    case ifobDBTrigger:
        return db->IsFirebird21Capable() ? collection(new TIFDBTriggers(db)) : nullptr;
    case ifobPackage:
        return db->IsFirebird3Capable() ? collection(new TIFPackages(db)) : nullptr;
    case ifobEmbeddedUser:
        return db->SupportsEUA() ? collection(new TIFEmbeddedUsers(db)) : nullptr;
    case ifobGrant:
        return std::make_unique<TIFGrantsExtractSource>(db);
    case ifobJournal:
        return std::make_unique<TIFJournalExtractSource>(db);
    default:
        return nullptr;
    }
}

// ---- tables

TIFTableExtractSource::~TIFTableExtractSource() = default;

// Clearing FTables destroys the tables that were loaded one by one, so an Item pointer that
// GetObject returned for such a table must not be used after a Reset.
void TIFTableExtractSource::Reset()
{
    FTables.clear();
    FRefreshed = false;
}

// Null means that the database keeps no table collection; ObjectNames and Table then read from the
// server themselves.
TIFTables* TIFTableExtractSource::Collection()
{
    TIFTables* tables = FDatabase->GetTables();
    if (tables && !FRefreshed) {
        // One bulk read per extraction; a server error stops it.
        tables->Refresh();
        // Set only after Refresh has returned: if that throws, the next call reads again instead
        // of working on a half-filled collection.
        FRefreshed = true;
    }
    return tables;
}

QStringList TIFTableExtractSource::ObjectNames()
{
    if (TIFTables* tables = Collection()) {
        QStringList names;
        for (int32_t i = 0; i < tables->Count(); ++i)
            if (TIFTable* table = tables->GetItem(i); IsUserObject(table))
                names << QString::fromUtf8(table->GetName());
        return names;
    }
    QStringList names;
    WithInternalQuery(FDatabase, [&](TFIBQuery& query) {
        // A view has its source in rdb$view_source, so the null test leaves the tables. The system
        // flag may be null for user objects, hence the coalesce.
        query.SetSQLText(QStringLiteral(
            "select rdb$relation_name from rdb$relations where rdb$view_source is null "
            "and coalesce(rdb$system_flag, 0) = 0 order by rdb$relation_name"));
        query.ExecQuery();
        while (!query.Eof()) {
            // System table names can arrive padded with blanks; untrimmed they would not match the
            // names used for lookups.
            names << query.Fields(0).AsString().trimmed();
            query.Next();
        }
        query.Close();
    });
    return names;
}

// Looks in the database's collection if there is one, else loads the single table and caches it by
// name. The table stays owned by the collection or the cache, never by the caller.
TIFTable* TIFTableExtractSource::Table(const QString& name)
{
    if (TIFTables* tables = Collection())
        return tables->FindByName(name.toUtf8());
    auto it = FTables.find(name);
    if (it != FTables.end())
        return it.value().get();
    auto table = std::make_shared<TIFTable>();
    table->LoadFromDatabase(FDatabase, name.toUtf8());
    // A load that leaves the name empty found no such table. The null is cached as well, so asking
    // again for a missing name costs no second query.
    if (table->GetName().isEmpty())
        table.reset();
    FTables.insert(name, table);
    return table.get();
}

bool TIFTableExtractSource::GetObject(const QString& name, TIFExtractedObject& object)
{
    TIFTable* table = Table(name);
    if (!table)
        return false;
    object.Name = name;
    object.Item = table;
    object.CreateText = table->GetCreateSQL();
    object.DropText = table->GetDropSQL();
    object.CreateCode = TIFTable::sCreatingTable;
    object.DropCode = GetDropOperationCode(&TIFTable::staticMetaObject);
    return true;
}

bool TIFTablePartExtractSource::GetObject(const QString& name, TIFExtractedObject& object)
{
    // The extractor's source factory can be replaced, so the table source may be of another class;
    // the cast then gives null and the part is reported as not found.
    auto* tables = dynamic_cast<TIFTableExtractSource*>(FExtractor.Source(ifobTable));
    if (!tables)
        return false;
    // Set before the lookup, so Name is filled even when the result is false; only the return
    // value tells whether the object is usable.
    object.Name = name;
    if (FKind == ifobComputedField) {
        // Computed columns are named "table.column": ORDERS.TOTAL gives the table ORDERS and the
        // column TOTAL. The split is at the first dot, and a name without one is refused.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        TIFTable* table = tables->Table(name.left(dot));
        TIFField* field = table ? table->FindField(name.mid(dot + 1).toUtf8()) : nullptr;
        if (!TakePart(field, TIFField::sAddingFieldToTable, TIFField::sExecutingStatement, object))
            return false;
        // The NOT NULL part is cut off the end of the column definition and handed over as a
        // statement for after the data. If the create text does not end in exactly this text, it
        // stays whole and nothing is deferred.
        const QString notNull = field->GetComputedNotNullSQL();
        if (!notNull.isEmpty() && object.CreateText.endsWith(notNull)) {
            object.CreateText.chop(notNull.size());
            object.AfterDataText = notNull;
            object.AfterDataCode = TIFField::sChangingFieldNotNull;
        }
        return true;
    }
    // Checks and indices are named without their table, so FOwners must already hold the table of
    // the name; an unknown name gives false.
    const auto owner = FOwners.constFind(name);
    TIFTable* table = owner == FOwners.constEnd() ? nullptr : tables->Table(owner.value());
    if (!table)
        return false;
    if (FKind == ifobCheck) {
        return TakePart(table->GetConstraints()->FindByName(name.toUtf8(), ibctCheck),
                        TIFConstraint::sCreatingConstraint, TIFConstraint::sDroppingConstraint,
                        object);
    }
    // Reached by every kind other than computed fields and checks, so a new part kind needs its
    // own branch above.
    return TakePart(table->GetIndices()->FindByName(name.toUtf8()), TIFIndex::sCreatingIndex,
                    TIFIndex::sDroppingIndex, object);
}

// ---- collections

TIFCollectionExtractSource::TIFCollectionExtractSource(TIFDBObject kind,
                                                       TIFMetaItemsCollection* collection,
                                                       bool owned)
    : FKind(kind), FCollection(collection), FOwned(owned)
{
}

TIFCollectionExtractSource::~TIFCollectionExtractSource()
{
    // A collection made here is the database's child until then.
    if (FOwned)
        delete FCollection.data();
}

// Only marks the content as stale; the items stay in the collection until EnsureRefreshed reads
// them again.
void TIFCollectionExtractSource::Reset()
{
    FRefreshed = false;
}

void TIFCollectionExtractSource::EnsureRefreshed()
{
    // With a null collection the function just returns, which is why both callers test FCollection
    // again afterwards.
    if (!FCollection || FRefreshed)
        return;
    // Read once per extraction; a server error stops it.
    FCollection->Refresh();
    FRefreshed = true;
}

QStringList TIFCollectionExtractSource::ObjectNames()
{
    EnsureRefreshed();
    QStringList names;
    if (!FCollection)
        return names;
    for (int32_t i = 0; i < FCollection->Count(); ++i)
        if (TIFMetaItem* item = FCollection->IFItem(i); IsUserObject(item))
            names << QString::fromUtf8(item->GetName());
    return names;
}

bool TIFCollectionExtractSource::GetObject(const QString& name, TIFExtractedObject& object)
{
    EnsureRefreshed();
    if (!FCollection)
        return false;
    if (!TakeCollectionItem(FCollection, name, object))
        return false;
    // A role's members wait until every role exists: the server takes a grant to a name
    // that is no role yet as one to a user, and then refuses a role of that name.
    if (auto* role = qobject_cast<TIFRole*>(object.Item)) {
        // The role's text is handled line by line, because a member's grant is moved only when it
        // matches a whole line. A role with members A and B keeps its other lines in CreateText,
        // while the two grants go to AfterDataText, each ending in CR LF.
        QStringList lines = object.CreateText.split(QStringLiteral("\r\n"));
        for (const QString& member : role->GetRoleMembers()) {
            const QString grant = role->MemberGrantText(member);
            // A grant that the create text does not contain is not added to the later text either.
            // The append expects AfterDataText to be empty on entry.
            if (lines.removeAll(grant) > 0)
                object.AfterDataText += grant + QStringLiteral("\r\n");
        }
        object.CreateText = lines.join(QStringLiteral("\r\n"));
        object.AfterDataCode = object.CreateCode;
    }
    return true;
}

// ---- triggers

void TIFTriggerExtractSource::Reset()
{
    // Names and owners are dropped, but the trigger collections are kept and only marked unread,
    // so GetObject refreshes each one when it next needs it.
    FOwnersRead = false;
    FNames.clear();
    FOwners.clear();
    for (auto& collection : FCollections)
        if (collection)
            collection->SetRefreshed(false);
}

void TIFTriggerExtractSource::ReadOwners()
{
    if (FOwnersRead)
        return;
    // Removes the rows that a read broken off by an error may have left, since FOwnersRead is set
    // only at the very end.
    FNames.clear();
    FOwners.clear();
    // Triggers of user relations, without those behind check constraints.
    FExtractor.RunQuery(
        QStringLiteral("select t.rdb$trigger_name, t.rdb$relation_name from rdb$triggers t "
                       "where coalesce(t.rdb$system_flag, 0) = 0 and t.rdb$relation_name is not "
                       "null and not exists (select 1 from rdb$check_constraints c where "
                       "c.rdb$trigger_name = t.rdb$trigger_name) order by t.rdb$trigger_name"),
        [&](TFIBQuery& query) {
            const QString name = query.Fields(0).AsString().trimmed();
            FNames << name;
            FOwners.insert(name, query.Fields(1).AsString().trimmed());
        });
    FOwnersRead = true;
}

QStringList TIFTriggerExtractSource::ObjectNames()
{
    ReadOwners();
    return FNames;
}

// Looks for the triggers of a relation in three places: the database, then the view of that name,
// then the table. The collection may come back unread; GetObject refreshes it.
TIFMetaItemsCollection* TIFTriggerExtractSource::RelationTriggers(const QString& relation)
{
    // An entry with a null pointer counts as missing, so the relation is looked up anew.
    auto found = FCollections.constFind(relation);
    if (found != FCollections.constEnd() && found.value())
        return found.value();
    TIFMetaItemsCollection* triggers = qobject_cast<TIFMetaItemsCollection*>(
        FExtractor.GetExtractDatabase()->GetRelationTriggers(relation.toUtf8(), false));
    // The view source is requested only when the database returned nothing, which avoids reading
    // all views without need.
    if (auto* views =
            triggers ? nullptr
                     : dynamic_cast<TIFCollectionExtractSource*>(FExtractor.Source(ifobView))) {
        // Called for its side effect: it makes sure the views are read before the search by name.
        // The list itself is not used.
        views->ObjectNames();
        if (TIFMetaItemsCollection* collection = views->Collection())
            if (auto* view =
                    qobject_cast<TMetaItem*>(collection->FindByName(relation.toUtf8(), -1)))
                triggers = qobject_cast<TIFMetaItemsCollection*>(
                    view->GetSubCollection(&TIFTrigger::staticMetaObject));
    }
    if (!triggers) {
        auto* tables = dynamic_cast<TIFTableExtractSource*>(FExtractor.Source(ifobTable));
        TIFTable* table = tables ? tables->Table(relation) : nullptr;
        if (!table)
            return nullptr;
        // Owned by the table.
        triggers = new TIFTriggers(table, FExtractor.GetExtractDatabase());
    }
    FCollections.insert(relation, triggers);
    return triggers;
}

bool TIFTriggerExtractSource::GetObject(const QString& name, TIFExtractedObject& object)
{
    ReadOwners();
    const auto owner = FOwners.constFind(name);
    if (owner == FOwners.constEnd())
        return false;
    TIFMetaItemsCollection* triggers = RelationTriggers(owner.value());
    if (!triggers)
        return false;
    // Triggers are read per relation, not one by one; a collection that is already marked as read
    // is used as it is.
    if (!triggers->IsRefreshed())
        triggers->Refresh();
    return TakeCollectionItem(triggers, name, object);
}

// ---- grants and journal

TIFGrantsExtractSource::TIFGrantsExtractSource(TIFDatabase* database)
    : FGrants(new TIBGrants(database))
{
}

TIFGrantsExtractSource::~TIFGrantsExtractSource()
{
    delete FGrants.data();
}

TIBGrants* TIFGrantsExtractSource::Grants()
{
    // Privileges are read on the first request only, and a failed Refresh leaves the flag unset so
    // that the next call tries again.
    if (FGrants && !FRefreshed) {
        FGrants->Refresh();
        FRefreshed = true;
    }
    return FGrants;
}

QString TIFJournalExtractSource::CreateStatement()
{
    // An empty statement has two causes: no ReadSettings function is installed, or it returned no
    // settings.
    if (!ReadSettings)
        return {};
    const std::optional<TIBJournalSettings> settings = ReadSettings(FDatabase);
    return settings ? settings->GetCreateJournalStatement() : QString();
}

// ---- rows of a select

class TFIBQueryExtractSource::TColumn : public TExtractColumn {
public:
    // Reads what is fixed for the whole select once, so a column can be made only when the query's
    // fields are available; Open does so after executing.
    TColumn(TFIBQuery* query, int index) : FQuery(query), FIndex(index)
    {
        TFIBXSQLVAR& var = FQuery->Fields(index);
        FName = var.Name();
        FType = FieldTypeOf(var);
        FArray = var.IsArray();
        FOctets = var.IsText() && var.CharsetID() == kOctets;
        FSubType = var.SQLSubType();
        // Size has two meanings: for a scaled column it is the number of decimals, so scale -2
        // gives 2; otherwise it is the length that the server reports.
        FSize = var.IsScaled() ? -var.SQLScale() : var.SQLLen();
        FPrecision = var.Precision();
    }
    // Asks the query anew on each call, so the same column object shows the value of whichever row
    // the query is on.
    TFIBXSQLVAR& Var() const { return FQuery->Fields(FIndex); }
    QString FieldName() const override { return FName; }
    TFieldType FieldType() const override { return FType; }
    bool IsNull() const override { return Var().IsNull(); }
    bool IsArray() const override { return FArray; }
    bool IsOctets() const override { return FOctets; }
    bool IsOwnDataset() const override { return true; }
    int32_t BlobSubType() const override { return FSubType; }
    QByteArray Bytes() const override
    {
        // Null and an empty value both give an empty array; IsNull tells them apart.
        if (Var().IsNull())
            return {};
        // OCTETS text arrives one character per byte.
        return FOctets ? Var().AsString().toLatin1() : Var().AsBlob();
    }
    std::optional<TBlobFileArray> ArrayValue() const override
    {
        TFIBXSQLVAR& var = Var();
        if (!FArray || var.IsNull())
            return std::nullopt;
        const TFIBArrayDesc desc = var.ArrayDesc();
        TBlobFileArray array;
        for (const TFIBArrayBound& bound : desc.Bounds)
            array.Bounds.push_back({bound.Lower, bound.Upper});
        array.ElementType = VariantTypeOf(desc);
        // The elements go out as one flat list, and only Bounds keeps the shape: bounds 1 to 2 and
        // 1 to 3 belong to six elements.
        Flatten(var.AsArray(), array.Elements);
        if (array.ElementType == varDate)
            for (QVariant& element : array.Elements)
                if (element.metaType() == QMetaType::fromType<TFIBTimeStamp>())
                    element = element.value<TFIBTimeStamp>().toDateTime();
        // Runs after the date step and on any nonzero scale; a TFIBDecimal is written by its own
        // toString, so no digits pass through a double.
        if (desc.ElementScale != 0)
            for (QVariant& element : array.Elements)
                element = element.metaType() == QMetaType::fromType<TFIBDecimal>()
                              ? element.value<TFIBDecimal>().toString()
                              : element.toString();
        return array;
    }
    TDataScriptField ScriptField() const override
    {
        TDataScriptField field;
        field.FieldName = FName;
        field.DataType = FType;
        field.Size = FSize;
        field.Precision = FPrecision;
        TFIBXSQLVAR& var = Var();
        // For a null column the name, type, size and precision are filled in but Value stays
        // unset.
        if (var.IsNull())
            return field;
        switch (FType) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
            field.Value = qlonglong(var.AsInt64());
            break;
        case ftBCD:
            // Kept as a decimal object, so scaled numbers reach the script without rounding.
            field.Value = QVariant::fromValue(var.AsDecimal());
            break;
        case ftFloat:
            // A FLOAT stays single precision: its shortest text is shorter.
            field.Value = var.SQLType() == SQL_FLOAT ? QVariant(float(var.AsDouble()))
                                                     : QVariant(var.AsDouble());
            break;
        case ftBoolean:
            field.Value = var.AsBoolean();
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            field.Value = QVariant::fromValue(var.AsTimeStamp());
            break;
        case ftMemo:
            field.Value = var.AsBlobText();
            break;
        case ftBlob:
        case ftBytes:
            field.Value = var.AsBlob();
            break;
        default:
            field.Value = var.AsString();
            break;
        }
        return field;
    }

private:
    // Not owned: the query belongs to the enclosing source, whose destructor drops the columns
    // first.
    TFIBQuery* FQuery;
    int FIndex;
    QString FName;
    TFieldType FType = ftUnknown;
    static constexpr int kOctets = 1;
    bool FArray = false;
    bool FOctets = false;
    int32_t FSubType = 0;
    int32_t FSize = 0;
    int32_t FPrecision = 0;
};

// Must agree with the switch in ScriptField, which chooses how to read a value by the type
// returned here.
TFieldType TFIBQueryExtractSource::FieldTypeOf(const TFIBXSQLVAR& var)
{
    const int type = var.SQLType();
    // Matters for the integer types only: a NUMERIC stored as SQL_LONG with scale -2 becomes
    // ftBCD, not ftInteger, while one stored as SQL_DOUBLE stays ftFloat.
    const bool scaled = var.SQLScale() < 0;
    switch (type) {
    case SQL_TEXT:
        return ftFixedChar;
    case SQL_VARYING:
        return ftString;
    case SQL_SHORT:
        return scaled ? ftBCD : ftSmallint;
    case SQL_LONG:
        return scaled ? ftBCD : ftInteger;
    case SQL_INT64:
        return scaled ? ftBCD : ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ftFloat;
    case SQL_TIMESTAMP:
        return ftDateTime;
    case SQL_TYPE_DATE:
        return ftDate;
    case SQL_TYPE_TIME:
        return ftTime;
    case SQL_BLOB:
        // Blob subtype 1 is text and is read as such; the other subtypes are passed on as raw
        // bytes.
        return var.SQLSubType() == 1 ? ftMemo : ftBlob;
    case SQL_ARRAY:
        return ftBytes;
    case SQL_BOOLEAN:
        return ftBoolean;
    default:
        return ftString;
    }
}

// Only sets the query up on the database's internal transaction; nothing runs before Open.
TFIBQueryExtractSource::TFIBQueryExtractSource(TIFDatabase* database, const QString& sql)
    : FQuery(std::make_unique<TFIBQuery>())
{
    FQuery->SetDatabase(database->GetFIBDatabase());
    FQuery->SetTransaction(database->GetInternalTransaction());
    FQuery->SetSQLText(sql);
    // The rows are read once, start to end: the next ones are fetched while a row is written.
    FQuery->SetReadAhead(true);
}

TFIBQueryExtractSource::~TFIBQueryExtractSource()
{
    // The columns hold raw pointers to the query, so they go before it is closed and freed.
    FColumns.clear();
    if (FQuery->Open())
        FQuery->Close();
}

TExtractColumn* TFIBQueryExtractSource::Field(int index)
{
    // The columns exist only after the first Open; before that, or with an index out of range,
    // at() throws.
    return FColumns.at(size_t(index)).get();
}

bool TFIBQueryExtractSource::Active() const
{
    return FQuery->Open();
}

void TFIBQueryExtractSource::Open()
{
    FQuery->ExecQuery();
    // Noted right after executing, before any Next, so it tells whether the select gave no rows at
    // all rather than whether the end has been reached.
    FEmpty = FQuery->Eof();
    // Built on the first Open only, so pointers obtained from Field remain valid when First runs
    // the query again.
    if (FColumns.empty())
        for (int i = 0; i < FQuery->FieldCount(); ++i)
            FColumns.push_back(std::make_unique<TColumn>(FQuery.get(), i));
}

void TFIBQueryExtractSource::Close()
{
    FQuery->Close();
}

// Goes back to the start by executing the select again, not by scrolling. It costs a full run, and
// the row order repeats reliably only if the SQL sets one.
void TFIBQueryExtractSource::First()
{
    FQuery->Close();
    Open();
}

bool TFIBQueryExtractSource::Eof() const
{
    return FQuery->Eof();
}

void TFIBQueryExtractSource::Next()
{
    FQuery->Next();
}

} // namespace harlock
