/*
 * Loads domains from rdb$fields, records edits made to them and produces their SQL. TIFDomains
 * shapes the query, and TIFDomain reads its rows by column position. Outside loading and
 * assignment the setters log what changed, partly in the domain's modify list and partly in the
 * change list of its data type; GetAlterSQL gathers both into a TDomainAlteration for the text
 * builders. Options of the database can split creation into one pass without CHECKs and a later
 * one that adds them. References inside a CHECK are parsed on demand and cached until the
 * condition may have changed.
 */
#include "ibmodel/IBDomains.h"

#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTextHelpers.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

namespace {

// Columns of the full domain refresh query.
enum : int {
    // The values are positions in the select list of TIFDomains::GetRefreshQuery and must move
    // with it. Positions 2 and 11, the computed source and the dimension number, are selected but
    // have no constant here.
    colName = 0,
    colValidation = 1,
    colDefault = 3,
    colLength = 4,
    colScale = 5,
    colType = 6,
    colSubType = 7,
    colDescription = 8,
    colSegment = 9,
    colDimensions = 10,
    colLower = 12,
    colUpper = 13,
    colNullFlag = 14,
    colCharLength = 15,
    colCollation = 16,
    colCharsetId = 17,
    colCharsetName = 18,
    colSystem = 19,
    // Being the last column, it also serves LoadFromQuery to tell a full row of 21 fields from a
    // names row of 3.
    colPrecision = 20,
};

int Number(TFIBQuery& query, int column, int null)
{
    return query.Fields(column).IsNull() ? null : query.Fields(column).AsInteger();
}

// A connection-bound target for the one-row lookups of the CHECK dependencies.
class TLookupTarget : public IRefreshTarget {
public:
    explicit TLookupTarget(TIFDatabase* db) : FDb(db) {}
    IConnectionInterface* GetRefreshConnection() override
    {
        return FDb ? FDb->GetConnectionInterface() : nullptr;
    }

private:
    TIFDatabase* FDb;
};

} // namespace

// The object type of a name in the connected database: table, view, procedure,
// external function or PSQL function; -1 for none.
int ServerObjectKind(TIFDatabase* db, const QString& name)
{
    // Probes the system tables in a fixed order and returns the first match, so a relation wins
    // over a procedure of the same name. Without a connection the answer is -1, the same as for an
    // unknown name.
    if (!db || !db->GetConnected())
        return -1;
    struct TProbe {
        const char* sql;
        // A negative kind tells the row callback to decide by the selected value: -1 between table
        // and view, -2 between PSQL and external function.
        int kind;
    };
    static const TProbe probes[] = {
        {"select iif(rdb$view_source is null, 1, 2) from rdb$relations where rdb$relation_name "
         "= :P0",
         -1},
        {"select 1 from rdb$procedures where rdb$procedure_name = :P0", ifobProcedure},
        {"select iif(rdb$module_name is null, 1, 0) from rdb$functions where "
         "rdb$function_name = :P0",
         -2},
    };
    TLookupTarget target(db);
    for (const TProbe& probe : probes) {
        TRefreshRequest request;
        request.SQL = QString::fromLatin1(probe.sql);
        // Before Firebird 3 every function is external.
        if (probe.kind == -2 && !db->IsFirebird3Capable())
            request.SQL =
                QStringLiteral("select 0 from rdb$functions where rdb$function_name = :P0");
        request.Params = {name};
        // Reset for each probe; it stays -1 when the query returns no row, and the loop then goes
        // on to the next probe.
        int kind = -1;
        try {
            ExecuteRefreshQuery(target, request, 0, [&](TFIBQuery& query) -> void* {
                const int value = query.Fields(0).AsInteger();
                if (probe.kind == -1)
                    kind = value == 1 ? ifobTable : ifobView;
                else if (probe.kind == -2)
                    kind = value == 1 ? ifobFunction : ifobUDF;
                else
                    kind = probe.kind;
                return nullptr;
            });
        } catch (const Exception&) {
            // A failing query ends the whole lookup as "none"; the remaining probes are not tried.
            return -1;
        }
        if (kind >= 0)
            return kind;
    }
    return -1;
}

TIFDomain::TIFDomain(TCollection* collection)
    : TIFDataMetaItem(collection), FDependencies(std::make_unique<TIFDependencies>(this))
{
}

TIFDomain::~TIFDomain() = default;

// Tells values being loaded or assigned from edits by the user. The setters store the value either
// way but log a modification only when this is false, so a load that bypassed it would show up as
// pending changes.
bool TIFDomain::Refreshing() const
{
    return IsUpdating() || AssignMode() != amNone;
}

// Also true without a database or offline, so the RDB$FIELDS rewrite is left to connected servers
// that have no SQL dialects.
bool TIFDomain::HasAlterDomain() const
{
    TIFDatabase* db = GetIFDatabase();
    return !db || db->IsOffline() || db->SupportsDialects();
}

// FCheck holds the whole clause with its CHECK keyword; this gives the bare condition, the form
// that SetCheckSource compares and the parser takes.
QString TIFDomain::GetCheckSource() const
{
    return UnwrapCheckCondition(GetIFDatabase(), FCheck);
}

void TIFDomain::SetCheckSource(const QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    // Comparing unwrapped conditions makes it irrelevant whether the caller passes a full clause
    // or just the condition.
    const QString condition = UnwrapCheckCondition(db, text);
    if (condition == GetCheckSource())
        return;
    // The clause is saved once, before the first edit. Going from A to B to C keeps A, which
    // GetAlterSQL needs to compare with the present clause and to decide on a DROP CONSTRAINT. A
    // domain without CHECK is recorded as a single blank.
    if (!Refreshing()) {
        if (FCheck.isEmpty())
            FCheck = QStringLiteral(" ");
        if (!ModifyList().HasKind(mkDomainCheck))
            ModifyList().AddModification(mkDomainCheck, FCheck);
    }
    FCheck = condition.isEmpty()
                 ? QString()
                 : QStringLiteral("CHECK ") + WrapCheckSource(db, condition, false, false);
    // The cached references belong to the former condition, so the next GetCheckDependencies has
    // to parse again.
    FCheckDependenciesDone = false;
}

// Parses on first use and returns a reference to the cached list, whose contents change when a
// later call parses again. Names in the condition are looked up through ServerObjectKind, so a
// call may query the server.
const QList<TParsedReference>& TIFDomain::GetCheckDependencies()
{
    if (FCheckDependenciesDone)
        return FCheckDependencies;
    // Set before the work, so an empty condition or an unsuccessful parse is not repeated on every
    // call. Code that changes FCheck must reset it.
    FCheckDependenciesDone = true;
    FCheckDependencies.clear();
    const QString condition = GetCheckSource();
    if (condition.isEmpty())
        return FCheckDependencies;
    TIFDatabase* db = GetIFDatabase();
    TPrecompilerError error = NoPrecompilerError();
    // With no database the condition is read as Firebird, dialect 3.
    CheckDomainCheckExpression(
        FCheckDependencies, condition, !db || db->GetServerKind() != skInterBase,
        db ? db->GetSQLDialect() : 3,
        [db](const QString& name) { return ServerObjectKind(db, name); }, error);
    return FCheckDependencies;
}

void TIFDomain::SetName(const QByteArray& name)
{
    TIFDataMetaItem::SetName(name);
    // A name that arrives from a load or an assignment is no rename. Running after the base call
    // also removes an entry made by that call, and the loop clears several if present.
    if (Refreshing())
        while (TModifyItem* rename = ModifyList().FindModification(mkRenamed, {}))
            ModifyList().Remove(rename);
}

void TIFDomain::LoadFrom(TMetaObject* source)
{
    if (auto* domain = qobject_cast<TIFDomain*>(source)) {
        // Taking over changes goes through the setter, which ignores an equal condition; a full
        // copy takes the stored clause and the dependencies as they are.
        if (IsAssigningChanged()) {
            SetCheckSource(domain->GetCheckSource());
        } else {
            FCheck = domain->FCheck;
            FDependencies->Assign(*domain->FDependencies);
        }
        // The parsed references are not copied with the clause, so they are built again here when
        // first asked for.
        FCheckDependenciesDone = false;
    }
    TIFDataMetaItem::LoadFrom(source);
}

void TIFDomain::Invalidate()
{
    TIFDataMetaItem::Invalidate();
    FCheck.clear();
    FCheckDependenciesDone = false;
}

QString TIFDomain::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("DOMAIN"),
                               QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())),
                               QStringLiteral("RDB$FIELDS"), QStringLiteral("RDB$FIELD_NAME"));
}

// Where ALTER DOMAIN exists, GetAlterSQL handles the new name itself with "ALTER DOMAIN A TO B",
// so the domain is not reported as renamed. For that reason GetAlterSQL asks the modify list for
// mkRenamed and not this method.
bool TIFDomain::IsRenamed() const
{
    return TIFDataMetaItem::IsRenamed() && !HasAlterDomain();
}

void TIFDomain::GetDropSQLFor(const QByteArray& name, QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    // In the CHECK pass just the constraint is dropped and the domain stays. The domain's own name
    // is then used even if another was passed in.
    const bool checkOnly = db && db->HasDefinitionOption(odoAlterDomainCheck);
    text = DomainDropSQL(db, QString::fromUtf8(checkOnly || name.isEmpty() ? GetName() : name),
                         checkOnly);
}

void TIFDomain::GetAlterSQL(QString& text)
{
    text.clear();
    TIFFieldData* type = GetDataType();
    if (!type)
        return;
    TIFDatabase* db = GetIFDatabase();
    TDomainAlteration a;
    a.Name = QString::fromUtf8(GetName());
    // A logged rename counts only if the old name is known and differs from the present one.
    if (ModifyList().HasKind(mkRenamed)) {
        const QByteArray former = GetOldName();
        if (!former.isEmpty() && former != GetName())
            a.FormerName = QString::fromUtf8(former);
    }
    a.Type = type;
    // Type, sub type and character set changes are kept in the data type's own change list;
    // collation, NOT NULL, default and CHECK are in the domain's.
    a.TypeChanged = type->Changes().FindModification(mkAltered, TIFFieldData::KeyType) != nullptr;
    a.SubTypeChanged =
        type->Changes().FindModification(mkAltered, TIFFieldData::KeySubType) != nullptr;
    a.CharsetChanged =
        type->Changes().FindModification(mkAltered, TIFFieldData::KeyCharset) != nullptr;
    a.CollationChanged = ModifyList().HasKind(mkDomainCollation);
    a.CollateID = GetCollateID();
    a.NotNullChanged = ModifyList().HasKind(mkDomainNotNull);
    a.NotNull = GetNotNull();
    a.DefaultChanged = ModifyList().HasKind(mkDomainDefault);
    a.DefaultText = DefaultText();
    if (TModifyItem* check = ModifyList().FindModification(mkDomainCheck, {})) {
        a.CheckChanged = true;
        // This is the clause that SetCheckSource saved before the first edit.
        a.FormerCheck = check->Text;
    }
    a.Check = FCheck;
    a.AlterDomainSupported = HasAlterDomain();
    // Without a database the defaults of TDomainAlteration stand: Firebird, dialect 3, structure
    // version 11. Offline there is no server to ask for the version, so 11 is used as well.
    if (db) {
        a.Firebird3 = db->IsFirebird3Capable();
        a.Firebird = db->GetServerKind() != skInterBase;
        a.Dialect = db->GetSQLDialect();
        a.Offline = db->IsOffline();
        a.OdsMajor = a.Offline ? 11 : int(db->OnDiskStructureVersion());
    }
    const QList<TDomainStatement> statements = DomainAlterStatements(db, a);
    text = DomainScriptText(statements);
    // The controller receives the statements one by one with their kinds, while the text returned
    // to the caller holds them joined.
    if (TEntityController* c = GetItemController())
        for (const TDomainStatement& s : statements)
            c->AddStatement(this, s.Kind, {}, s.ObjectName, s.SQL);
}

void TIFDomain::GetCreateSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    // With odoSkipDomainChecks alone the domain is created without its CHECK; with both options
    // this becomes the later pass, which emits just "ALTER DOMAIN ... ADD CHECK". A CHECK can
    // refer to other objects, which may not exist yet when the domain is created.
    const bool checksPass = db && db->HasDefinitionOption(odoAlterDomainCheck) &&
                            db->HasDefinitionOption(odoSkipDomainChecks);
    const QString name = QString::fromUtf8(GetName());
    int kind = sCreatingDomain;
    if (checksPass) {
        // Nothing to add in this pass: the text stays empty and the controller gets no statement.
        if (FCheck.trimmed().isEmpty())
            return;
        text = DomainAddCheckSQL(db, name, FCheck.trimmed());
        kind = sAlteringDomain;
    } else {
        const bool skipCheck = db && db->HasDefinitionOption(odoSkipDomainChecks);
        // Collation id 0 is the default collation of a character set, so a COLLATE line is written
        // for higher ids only.
        const QString collation = GetCollateID() > 0 ? GetCollationName() : QString();
        text = DomainCreateSQL(db, name, GetDataType()->GetTypeDefinition(), DefaultText(),
                               GetNotNull(), skipCheck ? QString() : FCheck, collation);
    }
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, kind, {}, {}, text);
}

TIFMetaItem* TIFDomain::LoadFromQuery(TFIBQuery& query, int mode)
{
    (void)mode;
    TIFDatabase* db = GetIFDatabase();
    TpFIBDatabase* connection = db ? db->GetFIBDatabase() : nullptr;
    const QString name = query.Fields(colName).AsString().trimmed();
    // A names row updates the system flag and the description and leaves CHECK, default and data
    // type as they were.
    if (query.FieldCount() <= colPrecision) {
        // A row of the names query: name, description, system flag.
        SetSystemDirect(Number(query, 2, 0) > 0 || IsServerDomainName(name));
        SetCommentDirect(UnescapeScriptString(ReadBlobWideText(query.Fields(1), connection)));
        return TIFDataMetaItem::LoadFromQuery(query, mode);
    }
    SetSystemDirect(Number(query, colSystem, 0) > 0 || IsServerDomainName(name));
    SetCommentDirect(
        UnescapeScriptString(ReadBlobWideText(query.Fields(colDescription), connection)));
    // Assigned directly, since the setter would wrap the text anew and might log a change. The
    // server's clause is kept as stored.
    FCheck = ReadBlobWideText(query.Fields(colValidation), connection);
    SetDefaultTextDirect(ReadBlobWideText(query.Fields(colDefault), connection));

    TIFFieldData& type = *GetDataType();
    // Starts from an empty type so that nothing from an earlier load survives a reload.
    type.Clear();
    const int subType = Number(query, colSubType, -1);
    const int scale = Number(query, colScale, 0);
    int precision = Number(query, colPrecision, 0);
    type.SetDataType(
        FieldTypeCodeToDataType(Number(query, colType, 0), scale, subType, precision, db));
    type.SetSubType(subType);
    type.SetScale(scale);
    type.SetPrecision(precision);
    type.SetSize(Number(query, colLength, 0));
    type.SetSegmentSize(uint(Number(query, colSegment, 0)));
    type.SetCharacterLen(Number(query, colCharLength, -1));
    // Depends on the data type set above. For a type that is not text the id is ignored, and -1
    // also clears the character set name and the collation.
    const int charset =
        IsTextDataType(type.DataType(), subType) ? Number(query, colCharsetId, -1) : -1;
    type.SetCharacterSetID(charset);
    if (charset == -1) {
        type.SetCharacterSet({});
        StoreCollateID(-1);
    } else {
        type.SetCharacterSet(query.Fields(colCharsetName).AsString().trimmed());
        StoreCollateID(Number(query, colCollation, -1));
    }
    // Has to follow StoreCollateID, because it uses the collation id just stored.
    type.UpdateCharsetRequired(GetCollateID() > 0);
    StoreNotNull(Number(query, colNullFlag, 0) == 1);
    // The join returns one row per dimension, so a two-dimensional array spans two rows; the
    // bounds helper therefore gets the query itself together with the count.
    const int dimensions = Number(query, colDimensions, 0);
    type.SetDimensions(dimensions > 0 ? ArrayBoundsText(&query, dimensions, colLower, colUpper)
                                      : QString());
    // Drops whatever the setters above logged, so a freshly loaded type does not count as modified
    // and causes no ALTER.
    type.ClearChanges(false);
    FCheckDependenciesDone = false;
    return TIFDataMetaItem::LoadFromQuery(query, mode);
}

bool TIFDomain::CanComment()
{
    TIFDatabase* db = GetIFDatabase();
    // Both options together mark the pass in which GetCreateSQL merely adds CHECKs; the
    // description does not belong to it.
    return TIFDataMetaItem::CanComment() && !(db && db->HasDefinitionOption(odoAlterDomainCheck) &&
                                              db->HasDefinitionOption(odoSkipDomainChecks));
}

void TIFDomain::SetCollateID(int value)
{
    if (value == GetCollateID())
        return;
    // StoreCollateID logs nothing, which is why LoadFromQuery calls it directly.
    StoreCollateID(value);
    if (!Refreshing())
        AddModification(mkDomainCollation);
}

void TIFDomain::SetDataType(TIFFieldData* value)
{
    TIFFieldData* type = GetDataType();
    // Types are compared by their definition text, so another object with the same definition
    // makes no change.
    if (!value || value == type || value->GetTypeDefinition() == type->GetTypeDefinition())
        return;
    TIFDataMetaItem::SetDataType(value);
    // Reads the type object fetched before the base call, so this counts on the base taking the
    // value over into that same object. Types other than CHAR and VARCHAR have no collation;
    // removing one is logged as a collation change.
    if (type->DataType() != ibftChar && type->DataType() != ibftVarchar)
        SetCollateID(-1);
    // If the assignment itself logged nothing in the type, an entry is added here; otherwise
    // GetAlterSQL would find no type change to write.
    if (!Refreshing() && !type->IsModified())
        type->Changes().AddModification(mkAltered, TIFFieldData::KeyType);
}

void TIFDomain::SetDefaultValue(const QString& value)
{
    if (value == GetDefaultValue())
        return;
    TIFDataMetaItem::SetDefaultValue(value);
    if (!Refreshing())
        AddModification(mkDomainDefault);
}

// ---- TIFDomains

void TIFDomains::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                 TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    request.Params.clear();
    // The short query serves a refresh of the whole list; a refresh by name reads the full row
    // even in names-only mode.
    if (NamesOnlyRefresh() && name.isEmpty()) {
        request.SQL = QStringLiteral("select f.rdb$field_name, f.rdb$description, "
                                     "f.rdb$system_flag from rdb$fields f  order by "
                                     "f.rdb$field_name");
        return;
    }
    TIFDatabase* db = GetIFDatabase();
    // The precision column exists from structure version 10 on. Below that a constant 0 takes its
    // place, so the row keeps 21 fields and passes the field count test in LoadFromQuery.
    const bool precision = !db || db->IsOffline() || db->OnDiskStructureVersion() >= 10;
    request.SQL =
        QStringLiteral(
            "select f.rdb$field_name, f.rdb$validation_source, f.rdb$computed_source, "
            "f.rdb$default_source, f.rdb$field_length, f.rdb$field_scale, f.rdb$field_type, "
            "f.rdb$field_sub_type, f.rdb$description, f.rdb$segment_length, f.rdb$dimensions, "
            "d.rdb$dimension, d.rdb$lower_bound, d.rdb$upper_bound, f.rdb$null_flag, "
            "f.rdb$character_length, f.rdb$collation_id, f.rdb$character_set_id, "
            "s.rdb$character_set_name, f.rdb$system_flag, ") +
        (precision ? QStringLiteral("f.rdb$field_precision ") : QStringLiteral("0 ")) +
        QStringLiteral("from rdb$fields f left join rdb$field_dimensions d on d.rdb$field_name = "
                       "f.rdb$field_name left join rdb$character_sets s on "
                       "f.rdb$character_set_id = s.rdb$character_set_id ");
    // Sorting by dimension within the name keeps the rows of one array together and its bounds in
    // order.
    request.SQL +=
        NameFilterOrOrder(request, name, QStringLiteral("where f.rdb$field_name = :P0 "), {}) +
        QStringLiteral(" order by f.rdb$field_name, d.rdb$dimension");
}

TIFMetaItem* TIFDomains::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    if (!item)
        return nullptr;
    // The system flag sits at position 2 in a names row and at colSystem in a full one. The test
    // below matches the one in LoadFromQuery and should be changed along with it.
    const int systemColumn = NamesOnlyRefresh() ? 2 : colSystem;
    const bool system = Number(query, systemColumn, 0) > 0 ||
                        IsServerDomainName(query.Fields(colName).AsString().trimmed());
    item->SetSystem(system);
    return item;
}

bool TIFDomains::IsItemUnchanged(int32_t index) const
{
    if (TIFTypedItemsCollection::IsItemUnchanged(index))
        return true;
    TIFDatabase* db = GetIFDatabase();
    if (!db || !db->HasDefinitionOption(odoSkipExistingDomains))
        return false;
    TIFDomain* domain = GetItem(index);
    // With odoSkipExistingDomains a domain that is neither new nor renamed counts as unchanged,
    // even when it has other pending edits such as a new default.
    return domain && !domain->IsNew() && !domain->ModifyList().HasKind(mkRenamed);
}

} // namespace harlock
