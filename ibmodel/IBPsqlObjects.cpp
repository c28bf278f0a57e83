/*
 * Models the PSQL side of a database: typed items such as parameters and variables, the lists that
 * hold them, and the source texts of objects with a body. Types and collations are looked up in
 * the loaded collections first and then in the system tables. After a load from the server the
 * header is rebuilt from the parameters, and the plain definition is parsed into a context shared
 * by the variable list, the error state and the dependence flags. Items have to know their
 * ancestor, collation and type before their declaration text is built, and loading runs under a
 * refreshing flag that is restored afterwards.
 */
#include "ibmodel/IBPsqlObjects.h"

#include "foundation/charsets/Charsets.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTextHelpers.h"
#include "metamodel/core/ItemValues.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/PsqlContext.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace harlock {

namespace {

// Dependences on a PSQL object take their usage flags from its analysed source.
const bool DependenceFlagsInstalled = [] {
    // Runs during static initialisation; the constant exists to carry this call. Objects that are
    // not a TIFContextMetaItem leave the dependence as it came.
    IFDependenceFlagsHook() = [](TMetaObject* object, TIFDependence& dependence,
                                 const QString& name) {
        if (auto* module = qobject_cast<TIFContextMetaItem*>(object))
            module->FillDependenceFlags(dependence, name);
    };
    return true;
}();

} // namespace

namespace {

// Removes one outer pair of double quotes. The size test keeps a lone quote character whole, since
// it both starts and ends with the same character.
QString Unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// Runs a select on a connected database's own connection; the callback reads
// the first row. False without a connection or a row.
template <class F> bool ReadFirstRow(TIFDatabase* database, const QString& sql, F&& read)
{
    // Offline databases are turned away before a query is made, so a lookup on a model without a
    // server ends quietly with no result.
    if (!database || database->IsOffline() || !database->GetConnected() ||
        !database->GetFIBDatabase())
        return false;
    bool found = false;
    // A failing select counts as no row. The helpers below ignore the result and return their own
    // variable, so a failure reaches their callers as the value it began with: a null pointer, an
    // empty name or -1.
    try {
        WithInternalQuery(database, [&](TFIBQuery& query) {
            query.SetSQLText(sql);
            query.ExecQuery();
            if (!query.Eof()) {
                read(query);
                found = true;
            }
            query.Close();
        });
    } catch (...) {
        return false;
    }
    return found;
}

// Columns: type, scale, sub-type, precision, length, segment length, character
// length, character set id, dimensions.
std::unique_ptr<TIFFieldData> FieldDataFromRow(TIFDatabase* database, TFIBQuery& query)
{
    // The column numbers here are positions in FieldColumns, so the two have to change together.
    // Sub-type and scale are set before the data type because FieldTypeCodeToDataType takes both
    // besides the type code. A null character set id becomes -1, which leaves the character set
    // name empty.
    auto data = std::make_unique<TIFFieldData>(database);
    auto number = [&](int column, int fallback) {
        return query.Fields(column).IsNull() ? fallback : query.Fields(column).AsInteger();
    };
    data->SetSubType(number(2, -1));
    data->SetScale(number(1, 0));
    int precision = number(3, 0);
    data->SetDataType(FieldTypeCodeToDataType(number(0, 0), data->Scale(), data->SubType(),
                                              precision, database));
    data->SetPrecision(precision);
    data->SetSize(number(4, 0));
    data->SetSegmentSize(uint(number(5, 0)));
    data->SetCharacterLen(number(6, -1));
    data->SetCharacterSetID(number(7, -1));
    data->SetCharacterSet(data->CharacterSetID() < 0
                              ? QString()
                              : DatabaseCharsetName(database, data->CharacterSetID()));
    data->UpdateCharsetRequired(false);
    // Filling the type through its setters must not count as an edit, so the changes are cleared
    // as the last step.
    data->ClearChanges(false);
    return data;
}

// The select that uses this list has to name rdb$fields as f, and the order is fixed by
// FieldDataFromRow. The last column, the dimensions, is selected but not read there.
const char* const FieldColumns =
    "f.rdb$field_type, f.rdb$field_scale, f.rdb$field_sub_type, f.rdb$field_precision, "
    "f.rdb$field_length, f.rdb$segment_length, f.rdb$character_length, "
    "f.rdb$character_set_id, f.rdb$dimensions";

std::unique_ptr<TIFFieldData> ServerDomainType(TIFDatabase* database, const QString& domain)
{
    std::unique_ptr<TIFFieldData> data;
    ReadFirstRow(database,
                 QStringLiteral("select %1 from rdb$fields f where f.rdb$field_name = %2")
                     .arg(QLatin1String(FieldColumns), SqlStringLiteral(domain)),
                 [&](TFIBQuery& query) { data = FieldDataFromRow(database, query); });
    return data;
}

// A column has no type of its own in the system tables: rdb$field_source leads to the rdb$fields
// row that describes it, whether that is a named domain or an implicit one. The names are compared
// as stored, so they have to come without quotes.
std::unique_ptr<TIFFieldData> ServerColumnType(TIFDatabase* database, const QString& relation,
                                               const QString& column)
{
    std::unique_ptr<TIFFieldData> data;
    ReadFirstRow(
        database,
        QStringLiteral("select %1 from rdb$relation_fields r join rdb$fields f on "
                       "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name "
                       "= %2 and r.rdb$field_name = %3")
            .arg(QLatin1String(FieldColumns), SqlStringLiteral(relation), SqlStringLiteral(column)),
        [&](TFIBQuery& query) { data = FieldDataFromRow(database, query); });
    return data;
}

// Collation ids are numbered within a character set, so the id alone would match rows of several
// sets. The name is trimmed because system table names can come padded with blanks.
QString ServerCollationName(TIFDatabase* database, int charsetId, int collateId)
{
    QString name;
    ReadFirstRow(database,
                 QStringLiteral("select c.rdb$collation_name from rdb$collations c where "
                                "c.rdb$character_set_id = %1 and c.rdb$collation_id = %2")
                     .arg(charsetId)
                     .arg(collateId),
                 [&](TFIBQuery& query) { name = query.Fields(0).AsString().trimmed(); });
    return name;
}

int ServerCollationId(TIFDatabase* database, int charsetId, const QString& collation)
{
    // Stays -1 when nothing is found; 0 cannot serve for that, because it is a valid collation id.
    int id = -1;
    ReadFirstRow(database,
                 QStringLiteral("select c.rdb$collation_id from rdb$collations c where "
                                "c.rdb$character_set_id = %1 and c.rdb$collation_name = %2")
                     .arg(charsetId)
                     .arg(SqlStringLiteral(collation)),
                 [&](TFIBQuery& query) { id = query.Fields(0).AsInteger(); });
    return id;
}

// The time of day as "hh:mm:ss.ffff" with the number of fraction digits given.
QString TimeText(const QTime& time, int digits)
{
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(time.hour(), 2, 10, QLatin1Char('0'))
                       .arg(time.minute(), 2, 10, QLatin1Char('0'))
                       .arg(time.second(), 2, 10, QLatin1Char('0'));
    if (digits > 0) {
        // Milliseconds scaled to the digits asked for (4: ten-thousandths).
        int64_t fraction = time.msec();
        // Just one of the two loops runs. For 7 ms and 4 digits the fraction grows to 70 and is
        // padded to ".0070"; for 120 ms and 2 digits it shrinks to 12 and gives ".12". Digits
        // below a shortened fraction are cut off, not rounded.
        for (int i = 3; i < digits; ++i)
            fraction *= 10;
        for (int i = digits; i < 3; ++i)
            fraction /= 10;
        text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, digits, 10, QLatin1Char('0'));
    }
    return text;
}

// Brings the forms in which a parameter value may be held to one date-time. A bare date gets
// midnight and a bare time gets the day 1899-12-30, so callers that want a time take just the time
// part. Text that is neither an ISO date-time nor an ISO date gives an invalid result.
QDateTime VariantDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Days since 1899-12-30.
        const double days = value.toDouble();
        // The whole part counts days and the rest is the share of a day. 1.25 gives one day and
        // 0.25 * 86400000 = 21600000 ms, that is 1899-12-31 06:00. Adding 0.5 before the
        // conversion rounds to the nearest millisecond, since a fraction of a day is seldom exact
        // in binary.
        const qint64 whole = qint64(days);
        const double part = days - double(whole);
        return QDateTime(QDate(1899, 12, 30).addDays(whole), QTime(0, 0))
            .addMSecs(qint64(part * 86400000.0 + 0.5));
    }
    QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0));
    return parsed;
}

// Midnight is written as the date alone: 2024-03-01 00:00 becomes "2024-03-01", while 06:30 on
// that day becomes "2024-03-01 06:30:00.0000" with 4 digits.
QString DateTimeText(const QDateTime& value, int digits)
{
    QString text = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + TimeText(value.time(), digits);
    return text;
}

// The database's own collections first; the system tables of a connected
// database for what they do not hold (yet).
std::unique_ptr<TIFFieldData> CopyOf(TIFDatabase* database, TIFFieldData* type)
{
    if (!type)
        return nullptr;
    // The caller owns the copy, so it can change or drop it without touching the type that the
    // database's own item keeps.
    auto copy = std::make_unique<TIFFieldData>(database);
    copy->Assign(type);
    copy->ClearChanges(false);
    return copy;
}

std::unique_ptr<TIFFieldData> DomainType(TIFDatabase* database, const QString& domain)
{
    if (!database)
        return nullptr;
    // A domain known only by its name (a names refresh) has no type yet.
    auto* item = qobject_cast<TIFDataMetaItem*>(database->FindDomain(domain.toUtf8(), false));
    if (item && item->IsRefreshed())
        return CopyOf(database, item->GetDataType());
    return ServerDomainType(database, domain);
}

std::unique_ptr<TIFFieldData> ColumnType(TIFDatabase* database, const QString& relation,
                                         const QString& column)
{
    if (!database)
        return nullptr;
    // Tables are searched before views, and the system tables are asked when neither holds the
    // column. A column found in the model wins even when the server's definition has changed
    // since.
    if (TIFField* field = database->FindTableField(relation.toUtf8(), column.toUtf8(), false))
        return CopyOf(database, field->FieldType());
    if (auto* field =
            qobject_cast<TIFField*>(database->FindViewField(relation.toUtf8(), column.toUtf8(), false)))
        return CopyOf(database, field->FieldType());
    return ServerColumnType(database, relation, column);
}

QString CollationName(TIFDatabase* database, int charsetId, int collateId)
{
    if (!database)
        return {};
    // An empty name from the loaded collations means not known there, so the server is asked
    // before giving up.
    const QString name = database->GetCollationName(charsetId, collateId);
    return name.isEmpty() ? ServerCollationName(database, charsetId, collateId) : name;
}

int CollationId(TIFDatabase* database, int charsetId, const QString& collation)
{
    if (!database)
        return -1;
    // The loaded names are compared without regard to case, but the server query that follows
    // compares the name exactly as given.
    QList<QPair<QString, int>> known;
    database->GetCollationNames(charsetId, known);
    for (const auto& entry : known)
        if (entry.first.compare(collation, Qt::CaseInsensitive) == 0)
            return entry.second;
    return ServerCollationId(database, charsetId, collation);
}

} // namespace

// Returns a reference to one shared set of functions, so a caller can replace an entry and thereby
// change the lookups for the whole program. An entry may be empty; the users in this file test it
// before calling it.
TPsqlTypeLookups& PsqlTypeLookups()
{
    static TPsqlTypeLookups lookups{DomainType, ColumnType, CollationName, CollationId};
    return lookups;
}

// ---- definition option scopes

TPlainDefinitionOptions::TPlainDefinitionOptions(TIFDatabase* database)
    : FDatabase(database), FSaved(database ? database->DefinitionOptions() : TObjectDefinitionOptions())
{
    // The options belong to the database, not to this scope, so definition texts built for other
    // objects of the same database are plain too while it lives. The full former set is kept in
    // FSaved, which means that nested scopes have to end in reverse order, as local variables do.
    if (FDatabase)
        FDatabase->SetDefinitionOptions(Plain(FSaved));
}

TPlainDefinitionOptions::~TPlainDefinitionOptions()
{
    if (FDatabase)
        FDatabase->SetDefinitionOptions(FSaved);
}

// Turns any option set into the one used for comparing and parsing definitions: the object's
// statement alone, without SET TERM framing, sub-objects, comments, grants or generators. Options
// not named here pass through unchanged, so they still influence the text.
TObjectDefinitionOptions TPlainDefinitionOptions::Plain(TObjectDefinitionOptions options)
{
    options |= odoDisableSetTerm | odoTableWithoutSubobjs | odoViewWithoutSubobjs;
    for (TObjectDefinitionOption off :
         {odoProcAlter, odoProcEmptyBody, odoSetGenerators, odoShowAutoincs, odoShowComments,
          odoShowDescriptions, odoShowPrivileges, odoShowTriggerMessages, odoProcBodyOnly})
        options &= ~TObjectDefinitionOptions(off);
    return options;
}

TDefinitionOptionScope::TDefinitionOptionScope(TIFDatabase* database,
                                               TObjectDefinitionOption option, bool on)
    : FDatabase(database), FSaved(database ? database->DefinitionOptions() : TObjectDefinitionOptions())
{
    // Changes one option and leaves the rest. The destructor puts back the whole saved set, so an
    // option set by other code within the scope is lost when it ends.
    if (FDatabase)
        FDatabase->SetDefinitionOptions(on ? FSaved | option
                                           : FSaved & ~TObjectDefinitionOptions(option));
}

TDefinitionOptionScope::~TDefinitionOptionScope()
{
    if (FDatabase)
        FDatabase->SetDefinitionOptions(FSaved);
}

// ---- TIFDataMetaItem

TIFDataMetaItem::TIFDataMetaItem(TCollection* collection)
    : TIFMetaItem(collection), FDataType(std::make_unique<TIFFieldData>(this))
{
}

TIFDataMetaItem::~TIFDataMetaItem() = default;

// The value is copied into the item's own type object, which stays the same for the item's
// lifetime, so pointers from GetDataType() remain valid. Null is ignored, and so is the item's own
// object, which would otherwise be assigned to itself.
void TIFDataMetaItem::SetDataType(TIFFieldData* value)
{
    if (value && value != FDataType.get())
        FDataType->Assign(value);
}

QString TIFDataMetaItem::GetDefaultValue() const
{
    return KeepsDefaultClause() ? CleanDefaultValue(GetIFDatabase(), FDefault) : FDefault;
}

void TIFDataMetaItem::SetDefaultValue(const QString& value)
{
    // With KeepsDefaultClause() the field holds a normalised clause, and GetDefaultValue cleans it
    // again on the way out. The data type is an input to the normalising, so it has to be set
    // before the default. An empty value is stored as it is and stands for no default.
    if (KeepsDefaultClause() && !value.isEmpty())
        FDefault = NormalizeDefaultClause(GetIFDatabase(), value, FDataType->DataType());
    else
        FDefault = value;
}

void TIFDataMetaItem::SetNotNull(bool value)
{
    SetAltered(*this, FNotNull, value, !IsUpdating());
}

bool TIFDataMetaItem::IsModified() const
{
    // The type is a separate object that callers change directly through GetDataType(), so the
    // item itself does not learn of such edits and has to ask.
    return TIFMetaItem::IsModified() || FDataType->IsModified();
}

void TIFDataMetaItem::ClearModifications(bool keep)
{
    TIFMetaItem::ClearModifications(keep);
    if (!keep)
        FDataType->ClearChanges(false);
}

void TIFDataMetaItem::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TIFDataMetaItem*>(source)) {
        // Assigning as a change goes through the setters so that differences are recorded; a plain
        // load writes the fields and records nothing. The type comes first in the former case
        // because SetDefaultValue reads it when it normalises the clause.
        if (IsAssigningChanged()) {
            FDataType->AssignWithChanges(item->FDataType.get());
            SetCollateID(item->FCollateID);
            SetDefaultValue(item->GetDefaultValue());
            SetNotNull(item->FNotNull);
        } else {
            FDataType->Assign(item->FDataType.get());
            FCollateID = item->FCollateID;
            FDefault = item->FDefault;
            FNotNull = item->FNotNull;
        }
    }
    TIFMetaItem::LoadFrom(source);
}

void TIFDataMetaItem::Invalidate()
{
    TIFMetaItem::Invalidate();
    FDataType->Clear();
    FCollateID = -1;
    FDefault.clear();
    FNotNull = false;
}

QString TIFDataMetaItem::GetCollationName()
{
    TIFDatabase* db = GetIFDatabase();
    // A type without a character set of its own uses the database's default one, since a collation
    // id means nothing without a set. If either id is still negative there is no name to look for.
    int charset = FDataType->CharacterSetID();
    if (charset < 0 && db)
        charset = DatabaseDefaultCharsetId(db);
    if (charset < 0 || FCollateID < 0)
        return {};
    const auto& lookup = PsqlTypeLookups().CollationName;
    return lookup ? lookup(db, charset, FCollateID) : QString();
}

bool TIFDataMetaItem::SameTypeAs(TIFDataMetaItem* other)
{
    // Compares the written type definitions, so two types are the same when they would be declared
    // alike. Collation, default and NOT NULL are kept outside the type object and take no part.
    return other && FDataType->GetTypeDefinition() == other->FDataType->GetTypeDefinition();
}

// ---- TIFDataContainer

TIFDataContainer::TIFDataContainer(TCollection* collection) : TIFDataMetaItem(collection) {}

void TIFDataContainer::SetAncestor(const QString& value)
{
    SetAltered(*this, FAncestor, value, !IsUpdating());
}

void TIFDataContainer::SetInheritanceMode(TIFInheritanceMode value)
{
    SetAltered(*this, FInheritanceMode, value, !IsUpdating());
}

void TIFDataContainer::SetPos(int value)
{
    SetAltered(*this, FPos, value, !IsUpdating());
}

QString TIFDataContainer::GetKindCaption() const
{
    return GetIsInput() ? QStringLiteral("Input") : QStringLiteral("Output");
}

void TIFDataContainer::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TIFDataContainer*>(source)) {
        LoadValue(*this, &TIFDataContainer::SetAncestor, FAncestor, item->FAncestor);
        LoadValue(*this, &TIFDataContainer::SetInheritanceMode, FInheritanceMode,
                  item->FInheritanceMode);
        FIsInput = item->FIsInput;
    }
    TIFDataMetaItem::LoadFrom(source);
}

void TIFDataContainer::Invalidate()
{
    TIFDataMetaItem::Invalidate();
    FAncestor.clear();
    FInheritanceMode = ifimNone;
    FIsInput = false;
}

// Decides whether a COLLATE clause is due. Without a user ancestor, ids -1 and 0 both mean none.
// With a domain or column as ancestor just -1 means none: id 0 is then a choice of the item's own
// that may differ from the ancestor's collation and has to be written.
bool TIFDataContainer::HasCollation() const
{
    // A system domain (a function result's own type) is no ancestor to differ from.
    return FAncestor.isEmpty() || IsSystemObjectName(FAncestor) ? GetCollateID() > 0
                                                                : GetCollateID() != -1;
}

void TIFDataContainer::SetCollateID(int value)
{
    // Returning early on an equal value keeps a repeated assignment from marking the item as
    // altered. Within an update the value is stored but not marked.
    if (value == GetCollateID())
        return;
    StoreCollateID(value);
    if (!IsUpdating())
        AddModification(mkAltered);
}

void TIFDataContainer::SetDefaultValue(const QString& value)
{
    if (value == GetDefaultValue())
        return;
    TIFDataMetaItem::SetDefaultValue(value);
    if (!IsUpdating())
        AddModification(mkAltered);
}

// Mode 1 gives the type as a declaration writes it, and other modes give a short text for display.
// In mode 1 the order is type, NOT NULL, COLLATE, DEFAULT. A NOT NULL item declared TYPE OF the
// domain D_NAME with default 5 gives "TYPE OF D_NAME NOT NULL DEFAULT 5" where the server takes
// these clauses for parameters.
QString TIFDataContainer::GetTypeText(int mode)
{
    TIFDatabase* db = GetIFDatabase();
    TIFFieldData* type = GetDataType();
    if (!db)
        return type->GetTypeName();
    if (mode == 1) {
        QString text;
        if ((!FAncestor.isEmpty() && !IsImplicitDomainName(FAncestor)) ||
            FInheritanceMode == ifimColumnImitation) {
            if (FInheritanceMode == ifimDirectDomain || FInheritanceMode == ifimDomainImitation)
                text = GetDomainTypeOf();
            else if (FInheritanceMode == ifimColumnImitation)
                text = GetColumnTypeOf();
        }
        // The ancestor texts come back empty when the server is too old for them. The full type
        // definition then takes their place, so the declaration stays complete even though the
        // link to the domain or column is not written.
        if (text.isEmpty())
            text = type->GetTypeDefinition();
        if (db->GetIsParamCollationSupported()) {
            if (GetNotNull())
                text += QStringLiteral(" NOT NULL");
            if (HasCollation()) {
                // A collation whose name cannot be found is left out rather than
                // written as an empty COLLATE clause.
                const QString collation = GetCollationName();
                if (!collation.isEmpty())
                    text += QStringLiteral(" COLLATE %1").arg(QuoteName(db, collation));
            }
        }
        if (db->GetIsParamDefaultSupported() && !DefaultText().isEmpty())
            text += QLatin1Char(' ') + DefaultText();
        return text;
    }
    if (!FAncestor.isEmpty()) {
        // For display the ancestor is followed by its type name in parentheses. When that type
        // cannot be found the ancestor stands alone.
        std::unique_ptr<TIFFieldData> inherited =
            FInheritanceMode == ifimColumnImitation ? GetColumnType() : GetDomainType();
        if (inherited && inherited->DataType() != ibftUnknown)
            return QStringLiteral("%1 (%2)").arg(FAncestor, inherited->GetTypeName());
        return FAncestor;
    }
    return type->GetTypeName();
}

std::unique_ptr<TIFFieldData> TIFDataContainer::GetDomainType()
{
    // A system domain used directly is not looked up; the null result makes the display text fall
    // back to the ancestor's name.
    if (FInheritanceMode == ifimDirectDomain && IsSystemObjectName(FAncestor))
        return nullptr;
    const auto& lookup = PsqlTypeLookups().Domain;
    TIFDatabase* db = GetIFDatabase();
    return lookup && db ? lookup(db, FAncestor) : nullptr;
}

std::unique_ptr<TIFFieldData> TIFDataContainer::GetColumnType()
{
    const auto& lookup = PsqlTypeLookups().Column;
    TIFDatabase* db = GetIFDatabase();
    if (!lookup || !db)
        return nullptr;
    QString relation, column;
    // The ancestor holds "relation.column" in one string. The parts are dequoted after the split
    // because the lookups compare names as stored, whereas GetColumnTypeOf quotes the same parts
    // for SQL.
    SplitRelationFieldName(Unquoted(FAncestor), relation, column);
    return lookup(db, DequoteName(relation), DequoteName(column));
}

QString TIFDataContainer::GetDomainTypeOf()
{
    TIFDatabase* db = GetIFDatabase();
    if (!db || !db->IsFirebird21Capable())
        return {};
    const QString name = QuoteName(db, FAncestor);
    // A direct domain is written by its bare name, which takes over its constraints and default as
    // well; TYPE OF takes just the type.
    return FInheritanceMode == ifimDomainImitation ? QStringLiteral("TYPE OF ") + name : name;
}

QString TIFDataContainer::GetColumnTypeOf()
{
    TIFDatabase* db = GetIFDatabase();
    if (!db || !db->IsFirebird25Capable())
        return {};
    QString relation, column;
    SplitRelationFieldName(Unquoted(FAncestor), relation, column);
    return QStringLiteral("TYPE OF COLUMN %1.%2")
        .arg(QuoteName(db, relation), QuoteName(db, column));
}

// ---- TIFParameter

TIFParameter::TIFParameter(TCollection* collection) : TIFDataContainer(collection) {}

void TIFParameter::InitMetaObject(TCollection* collection)
{
    TIFDataContainer::InitMetaObject(collection);
    FValue = QVariant();
    // A new item learns its direction from the list it is added to, so the list's own direction
    // has to be right before items are added.
    if (auto* parameters = qobject_cast<TIFParameters*>(collection))
        FDirection = parameters->GetDirection();
}

TIFParameters* TIFParameter::GetParameters() const
{
    return qobject_cast<TIFParameters*>(GetCollection());
}

TMetaObject* TIFParameter::OwnerModule() const
{
    TIFParameters* parameters = GetParameters();
    return parameters ? parameters->OwnerObject() : nullptr;
}

TMetaDatabase* TIFParameter::GetDatabase() const
{
    // An item whose base class finds no database asks its list, which in turn asks the list's
    // owner. Parameters of an object that stands outside the database's collections get their
    // server version and dialect this way.
    if (TMetaDatabase* db = TIFDataContainer::GetDatabase())
        return db;
    TIFParameters* parameters = GetParameters();
    return parameters ? parameters->GetDatabase() : nullptr;
}

// Writes the value as a literal for use inside a statement. The data type decides the form, not
// the type of the variant, so a date held as a number of days still comes out as a quoted date.
QString TIFParameter::GetValueText()
{
    if (FValue.isNull() || !FValue.isValid())
        return QStringLiteral("NULL");
    TIFDatabase* db = FieldDataDatabase();
    const int digits = 4;
    switch (GetDataType()->DataType()) {
    case ibftDate: {
        const QDateTime value = VariantDateTime(FValue);
        // In dialect 1 a DATE also carries a time, so there the time of day is written when it is
        // not midnight. From dialect 3 on, and in dialect 2, the date stands alone.
        if (db && db->GetSQLDialect() > 1)
            return SqlStringLiteral(value.date().toString(QStringLiteral("yyyy-MM-dd")));
        return SqlStringLiteral(DateTimeText(value, digits));
    }
    case ibftTime:
        return SqlStringLiteral(TimeText(VariantDateTime(FValue).time(), digits));
    case ibftTimeStamp:
        return SqlStringLiteral(DateTimeText(VariantDateTime(FValue), digits));
    case ibftChar:
    case ibftVarchar:
    case ibftCString: {
        QString text = FValue.toString();
        // A value that already comes within apostrophes loses them first, or SqlStringLiteral
        // would quote it a second time. The text abc and the text 'abc' therefore give the same
        // literal.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) &&
            text.endsWith(QLatin1Char('\'')))
            text = text.mid(1, text.size() - 2);
        return SqlStringLiteral(text);
    }
    case ibftBlob:
        // Sub-type 1 is a text blob and is written as a string literal; other blobs are written as
        // the value's bare text.
        return GetDataType()->SubType() == 1 ? SqlStringLiteral(FValue.toString())
                                             : FValue.toString();
    case ibftBoolean: {
        bool number = false;
        const double value = FValue.toDouble(&number);
        if (FValue.typeId() == QMetaType::Bool)
            return FValue.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return number && value == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    }
    case ibftUnknown:
        return QStringLiteral("NULL");
    default: {
        QString text = FValue.toString();
        // SQL takes a point as the decimal separator whatever the user's locale is. With a decimal
        // comma, "1,5" is written as "1.5".
        const QString separator = QLocale().decimalPoint();
        if (separator != QStringLiteral("."))
            text.replace(separator, QStringLiteral("."));
        return text;
    }
    }
}

void TIFParameter::LoadFrom(TMetaObject* source)
{
    if (auto* parameter = qobject_cast<TIFParameter*>(source)) {
        FValue = parameter->FValue;
        // The position follows the same split as the other values: the setter when differences are
        // to be recorded, the direct store when the copy is a plain load.
        if (IsAssigningChanged())
            SetPos(parameter->GetPos());
        else
            StorePos(parameter->GetPos());
    }
    TIFDataContainer::LoadFrom(source);
}

bool TIFParameter::CanLoadFrom(TMetaObject* source) const
{
    if (!qobject_cast<TIFParameter*>(source))
        return false;
    auto* collection = qobject_cast<TMetaCollection*>(GetCollection());
    // While a list is assigned in amRenamed mode its items refuse to be loaded from one another.
    // An item outside a list has no such mode and accepts another parameter as its source.
    return !collection || collection->AssignMode() != amRenamed;
}

void TIFParameter::Invalidate()
{
    TIFDataContainer::Invalidate();
    FValue = QVariant();
}

QString TIFParameter::GetDescriptionSQL(bool asParameter)
{
    TIFDatabase* db = FieldDataDatabase();
    TMetaObject* owner = OwnerModule();
    const QString ownerName = owner ? QString::fromUtf8(owner->GetName()) : QString();
    const QString name = QString::fromUtf8(GetName());
    QString word = QStringLiteral("PARAMETER");
    // From Firebird 3 on, the comment statement names the kind of routine, because functions have
    // parameters there too. The owner's class is tested by its name as a string, which has to
    // follow the class if that is renamed or moved to another namespace.
    if (db && db->IsFirebird3Capable())
        word = owner && owner->inherits("harlock::TIFFunction") ? QStringLiteral("FUNCTION PARAMETER")
                                                                : QStringLiteral("PROCEDURE PARAMETER");
    return CommentStatement(
        db,
        word + QLatin1Char(' ') + QuoteName(db, ownerName) + QLatin1Char('.') + QuoteName(db, name),
        GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$PROCEDURE_PARAMETERS SET\r\nRDB$DESCRIPTION = %1\r\n"
                       "WHERE RDB$PROCEDURE_NAME = %2\r\nAND RDB$PARAMETER_NAME = %3;"),
        SqlStringLiteral(ownerName), SqlStringLiteral(name));
}

void TIFParameter::GetCreateSQL(QString& text)
{
    text = QuoteName(FieldDataDatabase(), QString::fromUtf8(GetName())) + QLatin1Char(' ') +
           GetTypeText(1);
}

bool TIFParameter::IsSameDefinition(TIFMetaItem* other)
{
    auto* parameter = qobject_cast<TIFParameter*>(other);
    // The exact class has to match, so an input is not the same as an output even when both are
    // declared alike. The comment belongs to the comparison; the current value does not.
    if (!parameter || parameter->metaObject() != metaObject())
        return false;
    QString mine, theirs;
    GetCreateSQL(mine);
    parameter->GetCreateSQL(theirs);
    return mine == theirs && GetCommentText() == parameter->GetCommentText();
}

// Fills the item from one row of the select built by TIFParameters::GetRefreshQuery. The column
// numbers are positions in that select: 6 is the field type, 11 the number of dimensions and 20
// the domain's default source. A column inserted there shifts the numbers used here. Without a
// parameter list there is no direction to take, and null is returned.
TIFMetaItem* TIFParameter::LoadFromQuery(TFIBQuery& query, int)
{
    TIFParameters* parameters = GetParameters();
    if (!parameters)
        return nullptr;
    TIFDatabase* db = parameters->GetIFDatabase();
    auto isNull = [&](int column) { return query.Fields(column).IsNull(); };
    auto number = [&](int column, int fallback) {
        return isNull(column) ? fallback : query.Fields(column).AsInteger();
    };
    auto text = [&](int column) { return query.Fields(column).AsString().trimmed(); };
    // The flag tells the setters that the values come from a load. Its former state is kept,
    // because the load may run inside a refresh that had set it already.
    const bool wasRefreshing = State() & mstRefreshing;
    SetStateFlag(mstRefreshing, true);

    SetSystemDirect(number(3, 0) > 0);
    FDirection = parameters->GetDirection();
    StorePos(number(2, 0));

    TIFFieldData& type = *GetDataType();
    type.SetSubType(number(9, -1));
    type.SetScale(number(8, 0));
    int precision = number(19, 0);
    type.SetDataType(FieldTypeCodeToDataType(number(6, 0), type.Scale(), type.SubType(), precision, db));
    type.SetPrecision(precision);
    type.SetSize(number(7, 0));
    type.SetSegmentSize(uint(number(10, 0)));
    type.SetCharacterLen(number(15, -1));
    type.SetCharacterSetID(number(14, -1));
    type.SetCharacterSet(type.CharacterSetID() == -1 ? QString() : text(12));

    // A parameter or a function's result takes the type of a column, of a domain (a
    // system domain too) or TYPE OF a domain; its own implicit domain is no ancestor.
    if (!isNull(26) && !isNull(27)) {
        StoreAncestor(text(26) + QLatin1Char('.') + text(27), ifimColumnImitation);
    } else if (!isNull(23) && !isNull(5) && !IsImplicitDomainName(text(5))) {
        StoreAncestor(text(5), number(23, 0) != 0 ? ifimDomainImitation : ifimDirectDomain);
    } else {
        StoreAncestor(QString(), ifimNone);
    }

    // A parameter that takes the type of a domain or a column keeps the collation it
    // declares itself (none when it takes its ancestor's); the others keep their type's.
    StoreCollateID(GetInheritanceMode() != ifimNone ? number(25, -1) : number(13, -1));
    // HasCollation reads the ancestor as well as the collation id, so both have to be stored
    // before this call.
    const bool ownCollation = HasCollation();
    type.UpdateCharsetRequired(ownCollation);

    const int dimensions = number(11, 0);
    // An array parameter arrives as one row per dimension through the join with
    // rdb$field_dimensions. ArrayBoundsText therefore gets the query itself and the positions of
    // the lower and upper bounds, 17 and 18.
    type.SetDimensions(dimensions > 0 ? ArrayBoundsText(&query, dimensions, 17, 18) : QString());

    const TpFIBDatabase* connection = db ? db->GetFIBDatabase() : nullptr;
    SetCommentDirect(UnescapeScriptString(ReadBlobWideText(query.Fields(4), connection)));
    StoreNotNull(number(24, 0) == 1);
    // Default sources are SQL as written, not escaped descriptions: read unchanged.
    // Servers that keep a parameter's own default (column 21) keep it there for a
    // parameter of a plain type too; older ones keep it in the implicit domain.
    QString defaultText = ReadBlobWideText(query.Fields(21), connection).trimmed();
    if (defaultText.isEmpty() && GetInheritanceMode() == ifimNone)
        defaultText = ReadBlobWideText(query.Fields(20), connection).trimmed();
    // Stored directly, without the normalising that SetDefaultValue may do, so the clause stays as
    // the server holds it.
    SetDefaultTextDirect(defaultText);
    type.ClearChanges(false);
    SetStateFlag(mstRefreshing, wasRefreshing);
    return this;
}

// ---- TIFContextVariable

void TIFContextVariable::LoadFrom(TMetaObject* source)
{
    if (auto* variable = qobject_cast<TIFContextVariable*>(source)) {
        // Copied before the base class loads the ancestor. SetAncestor compares the new ancestor
        // with FSourceDomain, and finding them equal it keeps the spelling of the source; with an
        // empty FSourceDomain it would put a newly quoted name there.
        FSourceName = variable->FSourceName;
        FSourceDomain = variable->FSourceDomain;
    }
    TIFParameter::LoadFrom(source);
}

// ibftUnknown doubles as the mark of a cursor, since a cursor has no data type. Giving that type
// to an ordinary variable would turn its declaration into a cursor's.
bool TIFContextVariable::IsCursor() const
{
    TIFParameters* parameters = GetParameters();
    return GetDataType()->DataType() == ibftUnknown && parameters && parameters->IsFirebird2();
}

void TIFContextVariable::GetCreateSQL(QString& text)
{
    const QString name =
        FSourceName.isEmpty() ? QuoteName(FieldDataDatabase(), QString::fromUtf8(GetName()))
                              : FSourceName;
    // A cursor keeps its select in the default text, where RefillParsedVariables puts it. Both
    // arguments go into one arg() call, so a percent sign followed by a digit in the select or the
    // name is not taken for a place marker.
    if (IsCursor())
        text = QStringLiteral("%1 CURSOR FOR (\r\n%2)").arg(name, DefaultText());
    else
        text = name + QLatin1Char(' ') + GetTypeText(1);
}

QString TIFContextVariable::GetKindCaption() const
{
    return GetDataType()->DataType() == ibftUnknown ? QStringLiteral("Cursor")
                                                    : QStringLiteral("Variable");
}

QString TIFContextVariable::GetDomainTypeOf()
{
    TIFDatabase* db = FieldDataDatabase();
    if (!db || !db->IsFirebird21Capable())
        return {};
    // FSourceDomain holds the name as the source writes it and is preferred, so that rebuilding
    // the declarations does not change the user's text. Without it the ancestor is quoted afresh.
    const QString name = FSourceDomain.isEmpty() ? QuoteName(db, GetAncestor()) : FSourceDomain;
    return GetInheritanceMode() == ifimDomainImitation ? QStringLiteral("TYPE OF ") + name : name;
}

QString TIFContextVariable::GetColumnTypeOf()
{
    TIFDatabase* db = FieldDataDatabase();
    if (!db || !db->IsFirebird25Capable())
        return {};
    if (FSourceDomain.isEmpty())
        return TIFParameter::GetColumnTypeOf();
    // The parts as written, each already quoted where needed.
    QString relation, column;
    SplitRelationFieldName(FSourceDomain, relation, column);
    return QStringLiteral("TYPE OF COLUMN %1.%2").arg(relation, column);
}

void TIFContextVariable::SetAncestor(const QString& value)
{
    TIFParameter::SetAncestor(value);
    TIFDatabase* db = FieldDataDatabase();
    const int dialect = db ? db->GetSQLDialect() : 3;
    // The spelling from the source survives as long as it means the same name under the dialect's
    // rules for case. When the ancestor really changes, the old spelling would declare the wrong
    // domain and is replaced.
    if (NormalizeNameCase(dialect, value) != NormalizeNameCase(dialect, FSourceDomain))
        FSourceDomain = QuoteName(db, value);
}

// ---- TIFParameters

TIFParameters::TIFParameters(QObject* owner, TMetaNamedItemClass itemClass)
    : TIFMetaItemsCollection(owner, itemClass)
{
    // The item class fixes the direction. A class that is neither a variable nor an output
    // parameter counts as input.
    if (itemClass.InheritsFrom(&TIFContextVariable::staticMetaObject))
        FDirection = TIFParameter::pdVariable;
    else if (itemClass.InheritsFrom(&TIFOutputParameter::staticMetaObject))
        FDirection = TIFParameter::pdOutput;
    else
        FDirection = TIFParameter::pdInput;
}

TMetaObject* TIFParameters::OwnerObject() const
{
    return qobject_cast<TMetaObject*>(Owner());
}

TMetaDatabase* TIFParameters::GetDatabase() const
{
    if (TMetaDatabase* db = TIFMetaItemsCollection::GetDatabase())
        return db;
    // The owner may be an item, which is asked for its database, or the database itself.
    if (auto* owner = qobject_cast<TMetaItem*>(Owner()))
        return owner->GetDatabase();
    return qobject_cast<TMetaDatabase*>(Owner());
}

TEntityController* TIFParameters::Controller() const
{
    if (TEntityController* controller = GetCollectionController())
        return controller;
    TIFDatabase* db = GetIFDatabase();
    return db ? db->GetEntityController() : nullptr;
}

bool TIFParameters::IsFirebird2() const
{
    TIFDatabase* db = GetIFDatabase();
    return db && db->IsFirebird2OrLater();
}

TIFParameter* TIFParameters::FindByName(const QByteArray& name, int32_t type)
{
    return qobject_cast<TIFParameter*>(TMetaItemsCollection::FindByName(name, type));
}

QString TIFParameters::GetValuesText()
{
    QStringList values;
    for (int32_t i = 0; i < Count(); ++i) {
        TIFParameter* item = GetItem(i);
        // A cursor has no value, so it is left out and the texts need not match the list's
        // indexes. Two variables with a cursor between them give two values, as in "1, NULL".
        if (!item->IsCursor())
            values.append(item->GetValueText());
    }
    return values.join(QStringLiteral(", "));
}

bool TIFParameters::IsItemsModified() const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->IsModified())
            return true;
    return false;
}

// Compares place by place, so the same items in another order count as different. The other list
// must not be null; SetParameters checks this before it calls.
bool TIFParameters::HasSameItems(TIFParameters* other) const
{
    if (other->Count() != Count())
        return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetName() != other->GetItem(i)->GetName() ||
            !GetItem(i)->IsSameDefinition(other->GetItem(i)))
            return false;
    return true;
}

void TIFParameters::Assign(TPersistent* source)
{
    // The direction goes first because items created during the base assignment take theirs from
    // this list.
    if (auto* parameters = qobject_cast<TIFParameters*>(source))
        FDirection = parameters->FDirection;
    TIFMetaItemsCollection::Assign(source);
}

void TIFParameters::DoRefresh()
{
    // Variables come from the source, never from the server.
    if (FDirection == TIFParameter::pdVariable)
        return;
    if (TEntityController* controller = Controller())
        controller->RefreshCollection(this, 0);
}

void TIFParameters::DoRefreshNames()
{
    if (FDirection == TIFParameter::pdVariable)
        return;
    if (TEntityController* controller = Controller())
        controller->RefreshCollection(this, 1);
}

IConnectionInterface* TIFParameters::GetRefreshConnection()
{
    TIFDatabase* db = GetIFDatabase();
    return db ? db->GetConnectionInterface() : nullptr;
}

void TIFParameters::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                    TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    request.Params.clear();
    TIFDatabase* db = GetIFDatabase();
    TMetaObject* owner = OwnerObject();
    // P0 picks the side in both selects: 0 for inputs and 1 for outputs. Variables do not get this
    // far by a refresh, because DoRefresh and DoRefreshNames return early for them.
    const QString p0 = FDirection == TIFParameter::pdInput ? QStringLiteral("0") : QStringLiteral("1");
    auto* ownerCollection = owner ? qobject_cast<TRefreshableMetaCollection*>(owner->GetCollection())
                                  : nullptr;
    // When the collection that holds the owner is being refreshed, one select brings the
    // parameters of all routines, sorted by routine name and then by position. The filter by owner
    // and its P1 are left out then, which avoids a query for each routine.
    const bool allAtOnce = ownerCollection && ownerCollection->IsRefreshing();
    const QByteArray ownerKey = !ownerName.isEmpty() ? ownerName : owner ? owner->GetName() : QByteArray();
    request.Params.append(p0);
    if (owner && owner->inherits("harlock::TIFFunction")) {
        // Functions keep their result among the arguments. Position 0 is reported as parameter
        // type 1, so the result lands in the output list, and an argument without a name is called
        // RESULT. An argument at position 2 gives type 0 and stays an input.
        request.SQL = QStringLiteral(
            "select IIF(fp.rdb$argument_name is NULL, 'RESULT', fp.rdb$argument_name) as "
            "parameter_name, iif(fp.rdb$argument_position=0, 1, 0) as parameter_type, "
            "fp.rdb$argument_position as parameter_number, fp.rdb$system_flag, fp.rdb$description, "
            "fs.rdb$field_name,  fs.rdb$field_type,  fs.rdb$field_length, fs.rdb$field_scale, "
            "fs.rdb$field_sub_type, fs.rdb$segment_length, fs.rdb$dimensions, "
            "cr.rdb$character_set_name, fs.rdb$collation_id, fs.rdb$character_set_id, "
            "fs.rdb$character_length, d.rdb$dimension, d.rdb$lower_bound, d.rdb$upper_bound, "
            "fs.rdb$field_precision, fs.rdb$default_source, fp.rdb$default_source, "
            "fs.rdb$system_flag, fp.rdb$argument_mechanism, fp.rdb$null_flag, fp.rdb$collation_id, "
            "fp.rdb$relation_name, fp.rdb$field_name, fp.rdb$function_name as owner from "
            "rdb$function_arguments fp left join rdb$fields fs on fs.rdb$field_name = "
            "fp.rdb$field_source left join rdb$field_dimensions d on d.rdb$field_name = "
            "fs.rdb$field_name left join rdb$character_sets cr on fs.rdb$character_set_id = "
            "cr.rdb$character_set_id where fp.RDB$PACKAGE_NAME is null and "
            "(iif(fp.rdb$argument_position=0, 1, 0) = :P0) ");
        if (allAtOnce) {
            request.SQL += QStringLiteral(" order by fp.rdb$function_name, fp.rdb$argument_position");
            return;
        }
        request.SQL += QStringLiteral("and (fp.rdb$function_name = :P1) ");
        request.Params.append(QString::fromUtf8(ownerKey));
        if (!name.isEmpty()) {
            request.SQL += QStringLiteral("and (fp.rdb$argument_name = :P2) ");
            request.Params.append(QString::fromUtf8(name));
        } else {
            request.SQL += QStringLiteral(" order by fp.rdb$argument_position");
        }
        return;
    }
    QString sql = QStringLiteral(
        "select pp.rdb$parameter_name, pp.rdb$parameter_type, pp.rdb$parameter_number, "
        "pp.rdb$system_flag, pp.rdb$description, fs.rdb$field_name, fs.rdb$field_type, "
        "fs.rdb$field_length, fs.rdb$field_scale, fs.rdb$field_sub_type, fs.rdb$segment_length, "
        "fs.rdb$dimensions, cr.rdb$character_set_name, fs.rdb$collation_id, "
        "fs.rdb$character_set_id, fs.rdb$character_length, d.rdb$dimension, d.rdb$lower_bound, "
        "d.rdb$upper_bound");
    // Structures below version 10 are not asked for rdb$field_precision. The constant holds place
    // 19 in the row, so the default source that follows is still read at 20.
    sql += db && db->OnDiskStructureVersion() < 10 ? QStringLiteral(", -1")
                                                   : QStringLiteral(", fs.rdb$field_precision");
    sql += IsFirebird2() ? QStringLiteral(", fs.rdb$default_source") : QStringLiteral(", NULL");
    sql += db && db->GetIsParamCollationSupported()
               ? QStringLiteral(", pp.rdb$default_source, fs.rdb$system_flag, "
                                "pp.rdb$parameter_mechanism, pp.rdb$null_flag, pp.rdb$collation_id")
               : QStringLiteral(", NULL, NULL, NULL, NULL");
    sql += db && db->IsFirebird25Capable() ? QStringLiteral(", pp.rdb$relation_name, pp.rdb$field_name")
                                           : QStringLiteral(", NULL, NULL");
    sql += QStringLiteral(
        ", pp.rdb$procedure_name as owner from rdb$procedure_parameters pp left join rdb$fields "
        "fs on fs.rdb$field_name = pp.rdb$field_source left join rdb$field_dimensions d on "
        "d.rdb$field_name = fs.rdb$field_name left join rdb$character_sets cr on "
        "fs.rdb$character_set_id = cr.rdb$character_set_id where (pp.rdb$parameter_type = :P0) ");
    // Routines inside a package may bear the same name as a standalone one, and without this
    // condition their parameters would be mixed in.
    if (db && db->IsFirebird3Capable())
        sql += QStringLiteral("and pp.RDB$PACKAGE_NAME is null ");
    if (allAtOnce) {
        sql += QStringLiteral(" order by pp.rdb$procedure_name, pp.rdb$parameter_number");
    } else {
        sql += QStringLiteral("and (pp.rdb$procedure_name = :P1) ");
        request.Params.append(QString::fromUtf8(ownerKey));
        if (!name.isEmpty()) {
            sql += QStringLiteral("and (pp.rdb$parameter_name = :P2) ");
            request.Params.append(QString::fromUtf8(name));
        } else {
            sql += QStringLiteral(" order by pp.rdb$parameter_number");
        }
    }
    request.SQL = sql;
}

TMetaObject* TIFParameters::CreateItemFromRow(int32_t& position, TFIBQuery& query)
{
    return ReuseOrAddItem(this, position, query.Fields(0).AsString().trimmed().toUtf8(), -1);
}

TIFMetaItem* TIFParameters::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    TEntityController* controller = Controller();
    TIFMetaItem* item = controller ? controller->CreateItemFromQuery(this, query, mode) : nullptr;
    if (item && mode == 1) {
        item->SetSystem(query.Fields(3).AsInteger() > 0);
        // In names mode the bounds are not read, yet an array still spans one row per dimension.
        // With 3 dimensions two rows are skipped, leaving the query on the parameter's last row;
        // otherwise the same parameter would be met again as if it were another.
        const int dimensions = query.Fields(11).IsNull() ? 0 : query.Fields(11).AsInteger();
        for (int i = 1; i < dimensions; ++i)
            if (!query.Next())
                break;
    }
    return item;
}

bool TIFParameters::IsParametersModified() const
{
    // The list's own mark and the items' marks are separate, so a change inside an item counts
    // even when the list itself was not touched.
    return IsDirty() || IsItemsModified();
}

QString TIFParameters::ParameterDeclaration(int32_t index) const
{
    QString text;
    GetItem(index)->GetCreateSQL(text);
    return text;
}

QString TIFParameters::ParameterDescription(int32_t index) const
{
    return GetItem(index)->GetCommentText();
}

QString TIFParameters::ParameterName(int32_t index) const
{
    return QuoteName(GetIFDatabase(), QString::fromUtf8(GetItem(index)->GetName()));
}

QString TIFParameters::ParameterAncestor(int32_t index) const
{
    TIFParameter* item = GetItem(index);
    const QString ancestor = item->GetAncestor();
    // A column ancestor is a relation and a column joined by a point. Quoting that as a single
    // name would make it name something else, so it is returned as held.
    if (ancestor.isEmpty() || item->GetInheritanceMode() == ifimColumnImitation)
        return ancestor;
    return QuoteName(GetIFDatabase(), ancestor);
}

QString TIFParameters::ParameterTypeText(int32_t index) const
{
    return GetItem(index)->GetTypeText(1);
}

QString TIFParameters::ResultTypeText(int32_t index) const
{
    return GetItem(index)->GetTypeText(1);
}

bool TIFParameters::IsOutputParameter(int32_t index) const
{
    return GetItem(index)->IsOutput();
}

// ---- TIFExecutiveMetaItem

TIFExecutiveMetaItem::TIFExecutiveMetaItem(TCollection* collection) : TIFRelatedItem(collection) {}

TIFExecutiveMetaItem::~TIFExecutiveMetaItem() = default;

QStringList* TIFExecutiveMetaItem::TextList(int index)
{
    return index == tiBody ? &FBody : &FHeader;
}

QStringList TIFExecutiveMetaItem::GetText(int index) const
{
    // TextList is virtual but not const, hence the cast. The list is returned by value, so a
    // caller cannot change the source past SetText and its marks.
    return *const_cast<TIFExecutiveMetaItem*>(this)->TextList(index);
}

void TIFExecutiveMetaItem::SetText(int index, const QStringList& lines)
{
    QStringList given = lines;
    // The body is cleaned before it is compared, so a text that differs just in what is removed
    // here does not count as a change.
    if (index == tiBody)
        RemoveDbKeyColumnFromLines(given, true);
    QStringList* target = TextList(index == tiBody ? tiBody : tiHeader);
    if (LinesText(*target) == LinesText(given))
        return;
    *target = given;
    TextChanged(index == tiBody ? tiBody : tiHeader);
}

void TIFExecutiveMetaItem::TextChanged(int index)
{
    // The header is derived from the parameters and is rebuilt from them, so a new header alone
    // does not mark the object as altered. Changes of the body do, unless an update is running.
    if (!IsUpdating() && index != tiHeader)
        AddModification(mkAltered);
}

void TIFExecutiveMetaItem::RebuildHeader()
{
    QStringList lines;
    BuildHeader(lines);
    SetText(tiHeader, lines);
}

QString TIFExecutiveMetaItem::SourceText() const
{
    return LinesText(GetText(tiHeader)) + LinesText(GetText(tiDeclare)) + LinesText(GetText(tiBody));
}

void TIFExecutiveMetaItem::AssignTexts(TIFExecutiveMetaItem* source)
{
    if (!source)
        return;
    // The setters mark the item as altered, which is wanted just when the copy stands for an edit.
    // The error state is copied in both cases, because it belongs to the texts.
    if (AssigningAsChange()) {
        SetText(tiHeader, source->FHeader);
        SetText(tiBody, source->FBody);
    } else {
        FHeader = source->FHeader;
        FBody = source->FBody;
    }
    FErroneous = source->FErroneous;
    FPrecompilerError = source->FPrecompilerError;
}

void TIFExecutiveMetaItem::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TIFExecutiveMetaItem*>(source)) {
        AssignTexts(item);
        FErroneous = item->FErroneous;
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFExecutiveMetaItem::Invalidate()
{
    TIFRelatedItem::Invalidate();
    FBody.clear();
}

void TIFExecutiveMetaItem::AfterLoad(TIFMetaItem* source)
{
    if (auto* item = qobject_cast<TIFExecutiveMetaItem*>(source))
        AssignTexts(item);
}

TIFMetaItem* TIFExecutiveMetaItem::LoadFromQuery(TFIBQuery&, int)
{
    // A newly loaded source has not been checked, so an earlier verdict is dropped until an
    // analysis gives a new one.
    FErroneous = ekUnknown;
    return this;
}

// ---- TIFContextMetaItem

TIFContextMetaItem::TIFContextMetaItem(TCollection* collection)
    : TIFExecutiveMetaItem(collection),
      FVariables(TIFParameters::Create<TIFContextVariable>(this))
{
}

TIFContextMetaItem::~TIFContextMetaItem()
{
    // The variables go while their owner is still whole.
    delete FVariables;
}

QStringList* TIFContextMetaItem::TextList(int index)
{
    return index == tiDeclare ? &FDeclare : TIFExecutiveMetaItem::TextList(index);
}

QStringList TIFContextMetaItem::GetText(int index) const
{
    return index == tiDeclare ? FDeclare : TIFExecutiveMetaItem::GetText(index);
}

void TIFContextMetaItem::SetText(int index, const QStringList& lines)
{
    if (index == tiDeclare) {
        if (LinesText(FDeclare) == LinesText(lines))
            return;
        FDeclare = lines;
        if (!IsUpdating()) {
            AddModification(mkAltered);
            FSourceChanged = true;
        }
        return;
    }
    // The base class may drop the new text because it is equal, or clean it first. Comparing what
    // is stored before and after shows whether the source really changed.
    const QString before = LinesText(GetText(index));
    TIFExecutiveMetaItem::SetText(index, lines);
    if (LinesText(GetText(index)) != before)
        FSourceChanged = true;
}

void TIFContextMetaItem::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TIFContextMetaItem*>(source)) {
        if (IsAssigningChanged()) {
            SetInactive(item->FInactive);
            SetText(tiDeclare, item->FDeclare);
        } else {
            FInactive = item->FInactive;
            FDeclare = item->FDeclare;
        }
    }
    TIFExecutiveMetaItem::LoadFrom(source);
}

void TIFContextMetaItem::Invalidate()
{
    TIFExecutiveMetaItem::Invalidate();
    FInactive = false;
}

bool TIFContextMetaItem::HasPendingComment() const
{
    return TIFExecutiveMetaItem::HasPendingComment() && !IsNew();
}

bool TIFContextMetaItem::CanComment()
{
    TIFDatabase* db = GetIFDatabase();
    return TIFExecutiveMetaItem::CanComment() && !(db && db->HasDefinitionOption(odoProcAlter));
}

bool TIFContextMetaItem::SupportsGrants()
{
    TIFDatabase* db = GetIFDatabase();
    return !(db && db->HasDefinitionOption(odoProcAlter));
}

bool TIFContextMetaItem::IsSourceValid()
{
    // FContext is filled by Analyze, so a source that has not been parsed yet does not count as
    // valid.
    return FContext && TIFExecutiveMetaItem::IsSourceValid();
}

void TIFContextMetaItem::AssignTexts(TIFExecutiveMetaItem* source)
{
    if (auto* item = qobject_cast<TIFContextMetaItem*>(source)) {
        // The variable list has a mode of its own, which has to follow the item's so that
        // variables are recorded as changed, or not, together with the texts. It is put back even
        // when the assignment throws, or later assignments would run in the wrong mode.
        const uint8_t previous = FVariables->AssignMode();
        FVariables->SetAssignMode(AssignMode());
        try {
            FVariables->AssignItems(item->FVariables);
        } catch (...) {
            FVariables->SetAssignMode(previous);
            throw;
        }
        FVariables->SetAssignMode(previous);
        if (!AssigningAsChange())
            FHasSuspending = item->FHasSuspending;
    }
    TIFExecutiveMetaItem::AssignTexts(source);
}

void TIFContextMetaItem::AfterLoad(TIFMetaItem* source)
{
    TIFExecutiveMetaItem::AfterLoad(source);
    // With a source the item was copied, and texts and variables came along. The rest is for an
    // item read from the server, whose header has to be built from its parameters before it can be
    // parsed.
    if (source)
        return;
    RebuildHeader();
    auto* collection = qobject_cast<TRefreshableMetaCollection*>(GetCollection());
    if (collection) {
        TIFDatabase* db = GetIFDatabase();
        const bool detect = db && db->property("DetectErroneousObjects").toBool();
        // A single reload is analysed. During a refresh of the whole collection this happens just
        // when the database asks for erroneous objects to be detected, and not in a refresh of
        // names, since parsing each source is costly.
        const bool analyse =
            !collection->IsRefreshing() || (detect && !collection->IsRefreshingNames());
        // A reload analyses once, when its parameters have come.
        if (analyse && !AnalysisDeferred() && !SubObjectsPending())
            Analyze();
    }
    // RebuildHeader goes through SetText and so sets this mark, though a load is no edit. It has
    // to be cleared after that step.
    FSourceChanged = false;
}

TIFParameters* TIFContextMetaItem::GetParameters(int) const
{
    // The index is ignored here, so a class without inputs and outputs hands out its variables for
    // those too. Analyze relies on this to tell the two kinds apart.
    return FVariables;
}

void TIFContextMetaItem::SetParameters(int, TIFParameters* list)
{
    // Equal items leave the list and the declarations alone, which keeps the user's own layout of
    // the declarations from being rewritten for nothing.
    if (!list || list == FVariables || FVariables->HasSameItems(list))
        return;
    FVariables->AssignItems(list);
    RebuildDeclarations();
}

// Writes the declaration part anew from the variables, starting with the AS line. A commented
// integer variable N gives AS, then the comment in a block, then a DECLARE VARIABLE line for N
// ending in a semicolon. Text in the old declarations that the variables do not hold is lost.
void TIFContextMetaItem::RebuildDeclarations()
{
    QStringList lines;
    lines.append(QStringLiteral("AS"));
    for (int32_t i = 0; i < FVariables->Count(); ++i) {
        TIFParameter* variable = FVariables->GetItem(i);
        const QString comment = variable->GetCommentText();
        if (!comment.isEmpty())
            lines.append(BlockComment(comment));
        QString definition;
        variable->GetCreateSQL(definition);
        lines.append(QStringLiteral("DECLARE VARIABLE %1;").arg(definition));
    }
    SetText(tiDeclare, lines);
}

QString TIFContextMetaItem::PlainDefinitionText()
{
    TIFDatabase* db = GetIFDatabase();
    if (!db)
        return SourceText();
    // The parser should see the bare statement, not one wrapped in SET TERM or led by comments and
    // followed by grants. The scope puts the user's options back on return, also when GetCreateSQL
    // throws.
    TPlainDefinitionOptions plain(db);
    QString text;
    GetCreateSQL(text);
    return text;
}

// Parses the plain definition, stores the error state and, on success, refills the variables from
// the source. A definition that cannot be built is treated like an empty one and reported as an
// empty source.
void TIFContextMetaItem::Analyze()
{
    SetErroneous(ekGood);
    QString text;
    try {
        text = PlainDefinitionText();
    } catch (const std::exception&) {
        text.clear();
    }
    TIFDatabase* db = GetIFDatabase();
    TPrecompilerError error = NoPrecompilerError();
    bool ok = false;
    if (!text.trimmed().isEmpty()) {
        QString objectName;
        const bool firebird = !db || db->GetServerKind() != skInterBase;
        const int dialect = db ? db->GetSQLDialect() : 3;
        // The digest stands for everything that decides the parse: the text, taken as two bytes
        // per character, and the dialect, with its sign telling the server kind. Dialect 3 adds
        // "3" for Firebird and "-3" for InterBase, so the same text is parsed again when either
        // differs.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2));
        hash.addData(QByteArray::number(firebird ? dialect : -dialect));
        const QByteArray digest = hash.result();
        // The stored digest is of use only together with the context it was made for, so both are
        // tested. On a match the parse is skipped, but the steps after it still run and restore
        // the variables.
        if (FContext && digest == FAnalyzedDigest) {
            ok = true;
            error = FAnalyzedError;
        } else {
            // Cleared before the parser touches FContext. If the parse fails or throws, no digest
            // vouches for a context that may be half filled, and the next call parses again.
            FAnalyzedDigest.clear();
            ok = PrecompileStatement(text, error, objectName, FContext, firebird, dialect);
            if (ok) {
                FAnalyzedDigest = digest;
                FAnalyzedError = error;
            }
        }
    } else {
        error.ErrorText = QStringLiteral("Precompiler Error: empty source.");
    }
    SetPrecompilerError(error);
    if (!ok) {
        TIFParameters* inputs = GetParameters(1);
        TIFParameters* outputs = GetParameters(2);
        // A failed parse proves the source bad only when the header was complete. While the inputs
        // or outputs are not loaded, the body may refer to names that the header lacks, so the
        // object is not marked as bad and just the error text is kept. Variables and the suspend
        // mark stay as they were.
        if (inputs != FVariables && inputs && outputs && inputs->IsNamesRefreshed() &&
            outputs->IsNamesRefreshed())
            SetErroneous(ekBad);
        return;
    }
    FHasSuspending = FContext->HasSuspend;
    RefillParsedVariables(db, FVariables, *FContext);
    // The variables were filled from the source, so the list must not report them as edits, which
    // IsParametersModified would otherwise do.
    FVariables->ResetDirty();
}

// Collects how this object's source uses the named object. The flags are joined over the whole
// statement tree: 2 for INSERT, 4 for UPDATE, 8 for DELETE and 1 for other uses. An object that is
// read in one statement and updated in another ends with 5.
void TIFContextMetaItem::FillDependenceFlags(TIFDependence& dependence, const QString& name)
{
    dependence.UsageFlags = 0;
    TIFDatabase* db = GetIFDatabase();
    // Stored names differ by case in dialect 3, where quoted names may hold lower case; otherwise
    // the comparison ignores case.
    const Qt::CaseSensitivity cs = db && db->IsDialect3() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (inherits("harlock::TIFTrigger") &&
        QString::fromUtf8(GetName()).compare(name, cs) == 0)
        dependence.UsageFlags = 36;
    // Analysis is made on demand, since a refresh of a whole collection may have left it out. If
    // the source still has no valid parse, the flags set so far stand.
    if (!IsSourceValid()) {
        Analyze();
        if (!IsSourceValid())
            return;
    }
    // Statements on one level are chained by Next and followed in the loop; nested ones are
    // reached by recursion through both children. A std::function is used because the lambda has
    // to call itself by name.
    std::function<void(const TStatement*)> walk = [&](const TStatement* statement) {
        for (; statement; statement = statement->Next) {
            for (const QString& used : statement->ObjectNames)
                if (used.compare(name, cs) == 0) {
                    // Kinds 3, 10 and 13 set the same bits as DELETE, INSERT and UPDATE do in the
                    // default case; kind 5 sets 16, which no other case sets.
                    switch (statement->Kind) { // PSQL statement kinds
                    case 3:
                        dependence.UsageFlags |= 8;
                        break;
                    case 5:
                        dependence.UsageFlags |= 16;
                        break;
                    case 10:
                        dependence.UsageFlags |= 2;
                        break;
                    case 13:
                        dependence.UsageFlags |= 4;
                        break;
                    default: {
                        // A data-changing statement changes its first object and reads
                        // the others.
                        const QString verb =
                            statement->SqlText.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
                        // For an INSERT into A that selects from B, the object names are A and
                        // then B. A is the target and gets 2; B gets 1, although the statement
                        // begins with INSERT.
                        const bool target = statement->ObjectNames.value(0).compare(name, cs) == 0;
                        if (target && verb == QLatin1String("INSERT"))
                            dependence.UsageFlags |= 2;
                        else if (target && verb == QLatin1String("UPDATE"))
                            dependence.UsageFlags |= 4;
                        else if (target && verb == QLatin1String("DELETE"))
                            dependence.UsageFlags |= 8;
                        else
                            dependence.UsageFlags |= 1;
                        break;
                    }
                    }
                    // Leaves the loop over the names, so a statement that names the object twice
                    // is judged once.
                    break;
                }
            walk(statement->FirstChild);
            walk(statement->SecondChild);
        }
    };
    walk(FContext->Body);
}

// ---- ApplyParsedVariableType

void RefillParsedVariables(TIFDatabase* database, TIFParameters* variables,
                           const TIbSqlParserCtx& context)
{
    // Rebuilds the list under the refreshing flag, so that clearing and adding do not look like
    // edits. The items are created anew, which makes pointers to earlier variables of the list
    // invalid.
    const bool wasRefreshing = variables->IsRefreshing();
    variables->SetStateFlag(mstRefreshing, true);
    variables->Clear();
    const int dialect = database ? database->GetSQLDialect() : 3;
    for (int i = 0; i < context.Variables.Count(); ++i) {
        const TCtxVariable* entry = context.Variables.Item(i);
        // The context also lists parameters and names that the parser added by itself. Neither is
        // declared in the source's variable part, so neither belongs in the list.
        if (entry->Direction != TCtxVariable::vdLocal || entry->Implicit)
            continue;
        auto* variable = qobject_cast<TIFParameter*>(variables->Add());
        if (!variable)
            continue;
        variable->SetName(entry->Name.toUtf8());
        if (auto* local = qobject_cast<TIFContextVariable*>(variable)) {
            // The written forms are set before ApplyParsedVariableType, which sets the ancestor.
            // SetAncestor then finds the same name in place and leaves the spelling alone.
            local->SetSourceName(NormalizeNameCase(dialect, entry->WrittenName));
            local->SetSourceDomain(WrittenTypeSource(database, *entry));
        }
        ApplyParsedVariableType(database, variable, *entry);
        if (entry->DataType == TCtxVariable::dtCursor)
            variable->SetDefaultTextDirect(entry->CursorText.trimmed());
        variable->ClearModifications(false);
    }
    variables->SetStateFlag(mstRefreshing, wasRefreshing);
}

// Gives the domain or column after which a variable is declared, quoted where needed; other types
// give an empty text. The relation and the column are quoted one by one, because quoting "T.ID" as
// a whole would make the point part of a single name.
QString WrittenTypeSource(TIFDatabase* database, const TCtxVariable& entry)
{
    if (entry.DataType == TCtxVariable::dtDomain)
        return QuoteName(database, entry.Source);
    if (entry.DataType == TCtxVariable::dtTypeOfColumn) {
        const qsizetype point = entry.Source.indexOf(QLatin1Char('.'));
        if (point < 0)
            return QuoteName(database, entry.Source);
        return QuoteName(database, entry.Source.left(point)) + QLatin1Char('.') +
               QuoteName(database, entry.Source.mid(point + 1));
    }
    return {};
}

// Carries a parsed declaration over to an item: flags and comment, then the type or ancestor, then
// collation and default. The collation comes after the type because it is looked up within the
// type's character set. Domain and column declarations are taken over just for servers that know
// them; otherwise the item keeps the type it had.
void ApplyParsedVariableType(TIFDatabase* database, TIFParameter* item, const TCtxVariable& entry)
{
    if (!item)
        return;
    const bool wasRefreshing = item->State() & mstRefreshing;
    item->SetStateFlag(mstRefreshing, true);
    item->SetNotNull(entry.NotNull);
    item->SetComment(entry.Comment);
    TIFFieldData* type = item->GetDataType();
    const TPsqlTypeLookups& lookups = PsqlTypeLookups();
    switch (entry.DataType) {
    case TCtxVariable::dtTypeOfColumn:
        if (database && database->IsFirebird25Capable()) {
            item->SetInheritanceMode(ifimColumnImitation);
            // Split at the first point: "T.ID" gives relation T and column ID. Without a point the
            // whole text is the column and the relation stays empty.
            const qsizetype point = entry.Source.indexOf(QLatin1Char('.'));
            const QString relation = point < 0 ? QString() : entry.Source.left(point);
            const QString column = point < 0 ? entry.Source : entry.Source.mid(point + 1);
            if (lookups.Column)
                if (std::unique_ptr<TIFFieldData> found = lookups.Column(database, relation, column))
                    type->Assign(found.get());
            item->SetAncestor(relation + QLatin1Char('.') + column);
        }
        break;
    case TCtxVariable::dtCursor:
        type->SetDataType(ibftUnknown);
        break;
    case TCtxVariable::dtDomain:
        if (database && database->IsFirebird2OrLater()) {
            // The checker gives the name as stored: upper case, or as quoted.
            const QString domain = entry.Source;
            item->SetAncestor(domain);
            std::unique_ptr<TIFFieldData> found =
                lookups.Domain ? lookups.Domain(database, domain) : nullptr;
            if (found)
                type->Assign(found.get());
            else
                type->SetDataType(ibftSmallint);
            item->SetInheritanceMode(entry.TypeOf ? ifimDomainImitation : ifimDirectDomain);
        }
        break;
    default: {
        int precision = entry.Precision;
        // The parser counts decimal places as a positive number, while the field data holds the
        // scale as the system tables do, as a negative one. Two decimal places arrive as 2 and are
        // stored as -2.
        const TIFFieldType kind =
            FieldTypeCodeToDataType(entry.DataType, -entry.Scale, entry.SubType, precision, database);
        type->SetDataType(kind);
        type->SetPrecision(precision);
        type->SetScale(-entry.Scale);
        type->SetSubType(entry.SubType);
        // The parsed length means different things by type: characters for CHAR and VARCHAR, the
        // segment size for a blob. For other types it is not used, and the size comes from the
        // database's own table of type sizes.
        if (kind == ibftChar || kind == ibftVarchar) {
            type->SetCharacterLen(entry.Length);
            type->SetSize(entry.Length);
        } else if (kind == ibftBlob) {
            type->SetSegmentSize(uint(entry.Length));
        } else if (database) {
            type->SetSize(database->GetFieldTypeSize(kind));
        }
        type->SetCharacterSet(entry.CharSet);
        if (!entry.CharSet.isEmpty())
            type->SetCharacterSetID(
                IBCharsetToServerId(IBCharsetFromName(entry.CharSet),
                                    !database || database->GetServerKind() != skInterBase));
        break;
    }
    }
    if (!entry.Collation.isEmpty() && lookups.CollationId) {
        // A collation needs a character set to be looked up in: the one of the type, which may
        // have come from a domain or column, or else the database's default. When no id is found
        // the item gets none, and its declaration is written without COLLATE.
        int charset = type->CharacterSetID();
        if (charset < 0)
            charset = DatabaseDefaultCharsetId(database);
        const int id = charset >= 0 ? lookups.CollationId(database, charset, entry.Collation) : -1;
        if (id >= 0)
            item->SetCollateID(id);
    }
    type->UpdateCharsetRequired(!entry.Collation.isEmpty());
    // The initial value as written: a variable's may be any expression, which
    // re-quoting as a literal would change.
    if (entry.DataType != TCtxVariable::dtCursor)
        item->SetDefaultTextDirect(entry.Default.isEmpty() ? QString()
                                                           : QStringLiteral("DEFAULT ") + entry.Default);
    // The type was filled through its setters, so its changes are cleared here, or the item would
    // report itself as modified right after parsing.
    type->ClearChanges(false);
    item->SetStateFlag(mstRefreshing, wasRefreshing);
}

} // namespace harlock
