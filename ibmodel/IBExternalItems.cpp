/*
 * Models the external functions and BLOB filters of a Firebird or InterBase database: it reads
 * their declarations from the system tables, tracks edits to them and writes the SQL that
 * declares, alters or drops them. A collection builds the refresh query, and the item's row loader
 * picks the columns up by index, so the select lists and the field numbers must change together. A
 * function keeps its arguments in a child collection, and the argument that carries the result
 * writes its position back into the function while it loads. Setters ask for a modification to be
 * recorded only outside updates and assignments, and the ALTER builders read those records to
 * decide whether there is anything to write. CREATE and ALTER text is also handed to the item's
 * controller when it has one.
 */
#include "ibmodel/IBExternalItems.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/core/ItemValues.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

// The last argument is false during an update or while an assign mode is set, so values that
// arrive by loading or copying are not taken for user edits.
void TIFExternalItem::SetEntryPoint(const QString& value)
{
    SetAltered(*this, FEntryPoint, value, !Settling());
}

void TIFExternalItem::SetLibName(const QString& value)
{
    SetAltered(*this, FLibName, value, !Settling());
}

// While changes are being assigned the values go through the setters, which can notice a
// difference; in other modes both fields are written straight. A source of another class skips
// this part but still reaches the base class.
void TIFExternalItem::LoadFrom(TMetaObject* source)
{
    if (auto* item = qobject_cast<TIFExternalItem*>(source)) {
        if (IsAssigningChanged()) {
            SetEntryPoint(item->FEntryPoint);
            SetLibName(item->FLibName);
        } else {
            SetEntryDirect(item->FEntryPoint, item->FLibName);
        }
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFExternalItem::Invalidate()
{
    TIFRelatedItem::Invalidate();
    SetEntryDirect({}, {});
}

// Reads the columns that functions and filters share: 1 description, 2 module name, 3 entry point,
// 4 system flag. The item's name must be set before the call, because the module name lookup
// searches by it.
void TIFExternalItem::LoadExternalRow(TFIBQuery& query, const char* table)
{
    const QString fallback = query.Fields(2).AsString().trimmed();
    // The table name and the quoted object name go in through one arg call, so a percent sign
    // inside the object name is not taken for a placeholder. The text of column 2 goes along as
    // the fallback; when the collection uses the second connection, that column holds only a
    // constant.
    FLibName = QueryTextOnSecondConnection(
        GetIFDatabase(),
        QStringLiteral("select f.rdb$module_name from %1 f where f.rdb$function_name = %2")
            .arg(QLatin1String(table), SqlStringLiteral(QString::fromUtf8(GetName()))),
        fallback);
    SetSystemDirect(query.Fields(4).AsInteger() > 0);
    FEntryPoint = query.Fields(3).AsString().trimmed();
    TIFDatabase* db = GetIFDatabase();
    // The description is a BLOB, so reading it needs the underlying database object; an item
    // without a database passes null instead.
    SetCommentDirect(UnescapeScriptString(
        ReadBlobWideText(query.Fields(1), db ? db->GetFIBDatabase() : nullptr)));
}

// ---- TIFBlobFilter

void TIFBlobFilter::SetInputType(int value)
{
    SetAltered(*this, FInputType, value, !Settling());
}

void TIFBlobFilter::SetOutputType(int value)
{
    SetAltered(*this, FOutputType, value, !Settling());
}

void TIFBlobFilter::LoadFrom(TMetaObject* source)
{
    if (auto* filter = qobject_cast<TIFBlobFilter*>(source)) {
        LoadValue(*this, &TIFBlobFilter::SetInputType, FInputType, filter->FInputType);
        LoadValue(*this, &TIFBlobFilter::SetOutputType, FOutputType, filter->FOutputType);
    }
    TIFExternalItem::LoadFrom(source);
}

QString TIFBlobFilter::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("FILTER"),
                               QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())),
                               QStringLiteral("RDB$FILTERS"), QStringLiteral("RDB$FUNCTION_NAME"));
}

// An empty name means the item's own current name; a caller can pass another one to drop the
// object under that name. The text is only returned here, not given to the controller.
void TIFBlobFilter::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DROP FILTER %1;")
               .arg(QuoteName(GetIFDatabase(),
                              QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

// Leaves the text empty unless an alteration is recorded, so a change of another kind, such as a
// comment, produces nothing here. The filter's row in the system table is updated directly, with
// the current name as the key.
void TIFBlobFilter::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    text = QStringLiteral("UPDATE RDB$FILTERS SET\r\nRDB$MODULE_NAME=%1,\r\nRDB$ENTRYPOINT=%2,\r\n"
                          "RDB$INPUT_SUB_TYPE=%3,\r\nRDB$OUTPUT_SUB_TYPE=%4\r\nWHERE "
                          "RDB$FUNCTION_NAME = %5;")
               .arg(SqlStringLiteral(GetLibName()), SqlStringLiteral(GetEntryPoint()))
               .arg(FInputType)
               .arg(FOutputType)
               .arg(SqlStringLiteral(QString::fromUtf8(GetName())));
    // The text is complete either way; an item without a controller simply has no statement
    // registered.
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 122, {}, {}, text);
}

// Input type 1 and output type -4, for example, give the line INPUT_TYPE 1 OUTPUT_TYPE -4. The
// statement is also registered when a controller exists, so each call adds one more.
void TIFBlobFilter::GetCreateSQL(QString& text)
{
    text = QStringLiteral("DECLARE FILTER %1\r\nINPUT_TYPE %2 OUTPUT_TYPE %3\r\nENTRY_POINT %4 "
                          "MODULE_NAME %5;")
               .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())))
               .arg(FInputType)
               .arg(FOutputType)
               .arg(SqlStringLiteral(GetEntryPoint()), SqlStringLiteral(GetLibName()));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 120, {}, {}, text);
}

// The two sub-types follow the five shared columns, at 5 and 6. The fields are written directly,
// which keeps loading from being recorded as an edit.
TIFMetaItem* TIFBlobFilter::LoadFromQuery(TFIBQuery& query, int)
{
    LoadExternalRow(query, "rdb$filters");
    FInputType = query.Fields(5).AsInteger();
    FOutputType = query.Fields(6).AsInteger();
    return this;
}

// ---- TIFExternalItemsCollection

bool TIFExternalItemsCollection::UsesSecondConnection() const
{
    // Firebird 2.5 and later read module names right on the main connection.
    TIFDatabase* db = GetIFDatabase();
    // All three conditions must hold: a database is present, its server is older than 2.5 and the
    // connection character set is Unicode. Without a database the answer is false, and the refresh
    // query selects the module name itself.
    return db && !db->IsFirebird25Capable() &&
           IsUnicodeCharSetName(QString::fromUtf8(db->GetCharSet()));
}

// The cached flag is 0 while undecided, 1 for case-sensitive and 2 for case-insensitive names. The
// early return leaves it at 0, so a call made before the dialect is known does not fix the answer
// for later ones.
bool TIFExternalItemsCollection::IsCaseSensitive() const
{
    if (FCaseFlag == 0) {
        TIFDatabase* db = GetIFDatabase();
        // Until the database's dialect is known the names keep their case.
        if (!db || (!db->IsOffline() && !db->GetConnected()))
            return true;
        FCaseFlag = db->IsDialect3() ? 1 : 2;
    }
    return FCaseFlag == 1;
}

TIFMetaItem* TIFExternalItemsCollection::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    // The 4 is the index of the system flag, so a refresh query of a derived collection must keep
    // that flag as its fifth column.
    return CreateItemWithSystemFlag(query, mode, 4);
}

// ---- TIFBlobFilters

void TIFBlobFilters::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                     TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // Both variants return seven columns in the same order; a constant holds the place of the
    // module name in the first. Dropping it instead would shift the entry point, the flag and the
    // sub-types away from the indexes the loader uses.
    request.SQL = UsesSecondConnection()
                      ? QStringLiteral("select f.rdb$function_name, f.rdb$description, '', "
                                       "f.rdb$entrypoint, f.rdb$system_flag, f.rdb$input_sub_type, "
                                       "f.rdb$output_sub_type from rdb$filters f ")
                      : QStringLiteral("select f.rdb$function_name, f.rdb$description, "
                                       "f.rdb$module_name, f.rdb$entrypoint, f.rdb$system_flag, "
                                       "f.rdb$input_sub_type, f.rdb$output_sub_type from "
                                       "rdb$filters f ");
    // Cleared before the helper runs, because the helper receives the request itself and the name
    // filter needs a value for :P0.
    request.Params.clear();
    request.SQL +=
        NameFilterOrOrder(request, name, QStringLiteral(" where f.rdb$function_name = :P0 "),
                          QStringLiteral(" order by f.rdb$function_name"));
}

} // namespace harlock

namespace harlock {

namespace {

QString Quoted(TIFMetaItem* item)
{
    return QuoteName(item->GetIFDatabase(), QString::fromUtf8(item->GetName()));
}

} // namespace

// ---- TIFArgument

TIFArgument::TIFArgument(TCollection* collection)
    : TIFMetaItem(collection), FFieldData(std::make_unique<TIFFieldData>(this))
{
}

TIFArgument::~TIFArgument() = default;

void TIFArgument::SetMechanism(int value)
{
    SetAltered(*this, FMechanism, value, !Settling());
}

void TIFArgument::SetIsInput(bool value)
{
    SetAltered(*this, FIsInput, value, !Settling());
}

// The position lives in the name: "3" gives 3, while an empty or non-numeric name gives -1.
int TIFArgument::GetPos() const
{
    bool ok = false;
    const int value = GetName().toInt(&ok);
    return ok ? value : -1;
}

// Every negative value becomes an empty name, so setting -7 reads back as -1.
void TIFArgument::SetPos(int value)
{
    SetName(value < 0 ? QByteArray() : QByteArray::number(value));
}

// The field data follows the same split as the plain fields: compared and tracked while changes
// are assigned, copied outright otherwise.
void TIFArgument::LoadFrom(TMetaObject* source)
{
    if (auto* argument = qobject_cast<TIFArgument*>(source)) {
        if (IsAssigningChanged()) {
            SetMechanism(argument->FMechanism);
            SetIsInput(argument->FIsInput);
            FFieldData->AssignWithChanges(argument->FFieldData.get());
        } else {
            FMechanism = argument->FMechanism;
            FIsInput = argument->FIsInput;
            FFieldData->Assign(argument->FFieldData.get());
        }
    }
    TIFMetaItem::LoadFrom(source);
}

void TIFArgument::Invalidate()
{
    TIFMetaItem::Invalidate();
    FMechanism = mchByReference;
}

// The field data tracks its own changes, so a new type or length counts as a modification even
// when the argument itself has none recorded.
bool TIFArgument::IsModified() const
{
    return TIFMetaItem::IsModified() || FFieldData->IsModified();
}

void TIFArgument::ClearModifications(bool keep)
{
    TIFMetaItem::ClearModifications(keep);
    // With keep set, the changes recorded in the field data stay as well, so both halves of the
    // argument agree.
    if (!keep)
        FFieldData->ClearChanges(false);
}

// A null or foreign item never matches, because the cast then yields null and the remaining tests
// are skipped.
bool TIFArgument::IsSameDefinition(TIFMetaItem* other)
{
    auto* argument = qobject_cast<TIFArgument*>(other);
    return argument && TIFMetaItem::IsSameDefinition(other) &&
           argument->FMechanism == FMechanism && argument->FIsInput == FIsInput &&
           FFieldData->SameType(argument->FFieldData.get());
}

// Produces only the fragment for one argument, the type followed by an optional passing word.
// TIFUDF::GetCreateSQL joins the fragments, so nothing is registered with the controller here.
void TIFArgument::GetCreateSQL(QString& text)
{
    const TIFFieldType type = FFieldData->DataType();
    // Declarations take a bare BLOB: no sub-type or segment size.
    text = type == ibftBlob ? QStringLiteral("BLOB") : FFieldData->GetTypeDefinition();
    QString word;
    switch (FMechanism) {
    case mchByDescriptor:
        word = QStringLiteral("BY DESCRIPTOR");
        break;
    case mchByScalarArray:
        word = QStringLiteral("BY SCALAR_ARRAY");
        break;
    case mchNull:
        word = QStringLiteral("NULL");
        break;
    // Passing by reference matches no branch and therefore adds no word. BLOB and unknown types
    // also stay bare here, and a C string gets no BY VALUE; the three cases above apply whatever
    // the type is.
    default:
        if (type == ibftBlob || type == ibftUnknown)
            break;
        if (FMechanism == mchFreeIt)
            word = QStringLiteral("FREE_IT");
        else if (FMechanism == mchByValue && type != ibftCString)
            word = QStringLiteral("BY VALUE");
        break;
    }
    if (!word.isEmpty())
        text += QLatin1Char(' ') + word;
}

// Depends on the column order built in TIFArguments::GetRefreshQuery. Returning null tells the
// caller that the row holds no argument.
TIFMetaItem* TIFArgument::LoadFromQuery(TFIBQuery& query, int)
{
    if (query.Fields(0).IsNull())
        return nullptr; // a function without arguments
    const int position = query.Fields(0).AsInteger();
    TIFFieldData& data = *FFieldData;
    FMechanism = query.Fields(2).AsInteger();
    // Column 11 is the function's return argument. If it is 0, the row at position 0 is the result
    // and positions 1 and 2 are inputs; if it is 2, the row at position 2 is the result.
    FIsInput = query.Fields(11).AsInteger() != position;
    // A missing sub-type is stored as -1 to keep it apart from a real sub-type 0. Sub-type and
    // scale are set before the type because the type conversion below reads both.
    data.SetSubType(query.Fields(6).IsNull() ? -1 : query.Fields(6).AsInteger());
    data.SetScale(query.Fields(4).AsInteger());
    int precision = query.Fields(10).AsInteger();
    const TIFFieldType type = FieldTypeCodeToDataType(query.Fields(3).AsInteger(), data.Scale(),
                                                      data.SubType(), precision, GetIFDatabase());
    data.SetDataType(type);
    data.SetPrecision(precision);
    data.SetSize(query.Fields(5).AsInteger());
    // The query supplies no segment size, so a BLOB gets 80 and other types get 0.
    data.SetSegmentSize(type == ibftBlob ? 80 : 0);
    data.SetCharacterLen(query.Fields(9).IsNull() ? -1 : query.Fields(9).AsInteger());
    data.SetCharacterSetID(query.Fields(7).IsNull() ? -1 : query.Fields(7).AsInteger());
    data.UpdateCharsetRequired(false);
    // An ID of -1 means the column was NULL, so there is no character set name to read.
    data.SetCharacterSet(data.CharacterSetID() == -1 ? QString()
                                                     : query.Fields(8).AsString().trimmed());
    // The setters above may have recorded changes; clearing them keeps a freshly loaded argument
    // from counting as modified, since IsModified also asks the field data.
    data.ClearChanges(false);
    // The function's own refresh query does not select the return argument, so its value reaches
    // the function from here. The direct setter is used so that no alteration is recorded.
    if (!FIsInput)
        if (auto* arguments = qobject_cast<TIFArguments*>(GetIFCollection()))
            if (TIFUDF* udf = arguments->OwnerUDF())
                udf->SetRetArgDirect(position);
    return this;
}

// ---- TIFArguments

TIFUDF* TIFArguments::OwnerUDF() const
{
    return qobject_cast<TIFUDF*>(Owner());
}

// A return argument of 2 selects the item at index 1, which relies on the list being in position
// order and starting at position 1. An index past the end yields null rather than falling back to
// the search for a non-input argument.
TIFArgument* TIFArguments::GetReturnArgument() const
{
    TIFUDF* udf = OwnerUDF();
    if (udf && udf->GetRetArg() > 0)
        return udf->GetRetArg() - 1 < Count() ? GetItem(udf->GetRetArg() - 1) : nullptr;
    for (int32_t i = 0; i < Count(); ++i)
        if (!GetItem(i)->GetIsInput())
            return GetItem(i);
    return nullptr;
}

TIFMetaItem* TIFArguments::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    if (GetCollectionController())
        return TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    // Made with its function before the function joined a database: the
    // function's controller creates the rows.
    TIFUDF* udf = OwnerUDF();
    // Without an owning function or its controller no item can be made, and the caller gets null.
    TEntityController* controller = udf ? udf->GetItemController() : nullptr;
    return controller ? controller->CreateItemFromQuery(this, query, mode) : nullptr;
}

TIFDatabase* TIFArguments::ArgumentsDatabase() const
{
    if (TIFDatabase* db = GetIFDatabase())
        return db;
    TIFUDF* udf = OwnerUDF();
    return udf ? udf->GetIFDatabase() : nullptr;
}

IConnectionInterface* TIFArguments::GetRefreshConnection()
{
    TIFDatabase* db = ArgumentsDatabase();
    return db ? db->GetConnectionInterface() : nullptr;
}

bool TIFArguments::IsArgumentsModified() const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->IsModified())
            return true;
    return false;
}

void TIFArguments::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                   TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    TIFDatabase* db = ArgumentsDatabase();
    // For structures below version 10 two zeros stand in for the character length and the
    // precision, so the return argument stays at column 11. The loader then sees a length of 0
    // rather than NULL.
    const bool oldStructure = db && db->OnDiskStructureVersion() < 10;
    // The left join from functions to arguments keeps functions that have no arguments: each gives
    // one row with a NULL position, which the loader turns into no item.
    request.SQL =
        QStringLiteral("select a.rdb$argument_position, f.rdb$function_name as owner, "
                       "a.rdb$mechanism, a.rdb$field_type, a.rdb$field_scale, "
                       "a.rdb$field_length, a.rdb$field_sub_type, a.rdb$character_set_id, "
                       "s.rdb$character_set_name, ") +
        (oldStructure ? QStringLiteral("0, 0, ")
                      : QStringLiteral("a.rdb$character_length, a.rdb$field_precision, ")) +
        QStringLiteral("f.rdb$return_argument from rdb$functions f left join "
                       "rdb$function_arguments a on f.rdb$function_name = a.rdb$function_name "
                       "left join rdb$character_sets s on a.rdb$character_set_id = "
                       "s.rdb$character_set_id ");
    request.Params.clear();
    TIFUDF* udf = OwnerUDF();
    auto* functions = udf ? qobject_cast<TIFMetaItemsCollection*>(udf->GetCollection()) : nullptr;
    // While the whole function collection is refreshing, one query fetches the arguments of all
    // functions, and the owner and position filters are left out.
    const bool bulk = functions && functions->IsRefreshing();
    // An explicit owner name takes precedence over the name of the owning function.
    const QByteArray owner = !ownerName.isEmpty() ? ownerName : udf ? udf->GetName() : QByteArray();
    if (!bulk && !owner.isEmpty()) {
        request.SQL += QStringLiteral("where (f.rdb$function_name = :P0) ");
        request.Params = {QString::fromUtf8(owner)};
        // An argument's name is its position, so owner SUBSTR with name 2 binds :P0 to SUBSTR and
        // :P1 to 2. That request returns before the ordering is added.
        if (!name.isEmpty()) {
            request.SQL += QStringLiteral("and (a.rdb$argument_position = :P1) ");
            request.Params.append(QString::fromUtf8(name));
            return;
        }
    }
    // Rows of one function stay together and in position order.
    request.SQL += QStringLiteral("order by f.rdb$function_name, a.rdb$argument_position ");
}

// ---- TIFUDF

TIFUDF::TIFUDF(TCollection* collection)
    : TIFExternalItem(collection), FArguments(new TIFArguments(this))
{
}

TIFUDF::~TIFUDF() = default;

// Null, the function's own collection and an equal set of definitions are ignored, so no needless
// alteration is recorded. Otherwise the items are copied and the caller's collection stays
// separate.
void TIFUDF::SetArguments(TIFArguments* value)
{
    if (!value || value == FArguments || FArguments->HaveSameDefinitions(value))
        return;
    FArguments->AssignItems(value);
    if (!Settling())
        AddModification(mkAltered);
}

// Asks for an alteration to be recorded when not settling; code that loads the value uses
// SetRetArgDirect instead.
void TIFUDF::SetRetArg(int value)
{
    SetAltered(*this, FRetArg, value, !Settling());
}

TMetaItemsCollection* TIFUDF::GetSubCollection(const QMetaObject* itemClass) const
{
    if (itemClass && itemClass->inherits(&TIFArgument::staticMetaObject))
        return FArguments;
    return TIFExternalItem::GetSubCollection(itemClass);
}

// Editing one argument makes the whole function modified, even when the function's own list of
// modifications is empty.
bool TIFUDF::IsModified() const
{
    return TIFExternalItem::IsModified() || FArguments->IsArgumentsModified();
}

void TIFUDF::ClearModifications(bool keep)
{
    TIFExternalItem::ClearModifications(keep);
    if (!keep)
        for (int32_t i = 0; i < FArguments->Count(); ++i)
            FArguments->GetItem(i)->ClearModifications(false);
}

void TIFUDF::LoadFrom(TMetaObject* source)
{
    if (auto* udf = qobject_cast<TIFUDF*>(source)) {
        LoadValue(*this, &TIFUDF::SetRetArg, FRetArg, udf->FRetArg);
        // The arguments borrow the function's assign mode for the copy, so that their setters
        // treat the values the same way, and get their own mode back afterwards. With amReloaded
        // they keep the mode they already have.
        const uint8_t previous = FArguments->AssignMode();
        if (AssignMode() != amReloaded)
            FArguments->SetAssignMode(AssignMode());
        FArguments->AssignItems(udf->FArguments);
        FArguments->SetAssignMode(previous);
    }
    TIFExternalItem::LoadFrom(source);
}

void TIFUDF::Invalidate()
{
    TIFExternalItem::Invalidate();
    FArguments->Clear();
}

// Copies the return argument from another function; for any other source it is worked out from the
// first argument that is not input. If there is no such argument, the present value stays.
void TIFUDF::AfterLoad(TIFMetaItem* source)
{
    if (auto* udf = qobject_cast<TIFUDF*>(source)) {
        FRetArg = udf->FRetArg;
        return;
    }
    for (int32_t i = 0; i < FArguments->Count(); ++i)
        if (!FArguments->GetItem(i)->GetIsInput()) {
            FRetArg = FArguments->GetItem(i)->GetPos();
            return;
        }
}

// True only if a comment change is recorded and quoting leaves the name as it is; a name that
// needs quotes gives false.
bool TIFUDF::HasPendingComment()
{
    return ModifyList().HasKind(mkComment) && Quoted(this) == QString::fromUtf8(GetName());
}

QString TIFUDF::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("EXTERNAL FUNCTION"), Quoted(this),
                               QStringLiteral("RDB$FUNCTIONS"),
                               QStringLiteral("RDB$FUNCTION_NAME"));
}

void TIFUDF::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DROP EXTERNAL FUNCTION %1;")
               .arg(QuoteName(GetIFDatabase(),
                              QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

// Collects the argument fragments, settles the RETURNS part, then builds the declaration and
// registers it if there is a controller.
void TIFUDF::GetCreateSQL(QString& text)
{
    QStringList list;
    QString returns;
    for (int32_t i = 0; i < FArguments->Count(); ++i) {
        TIFArgument* argument = FArguments->GetItem(i);
        QString part;
        argument->GetCreateSQL(part);
        // Only a non-input argument at position 0 becomes the RETURNS type. A result at another
        // position is also a declared parameter, so it stays in the list.
        if (argument->GetIsInput() || argument->GetPos() != 0)
            list.append(part);
        else
            returns = part;
    }
    // With arguments at 1 and 2 and a return argument of 2, both are listed and the function ends
    // up with RETURNS PARAMETER 2.
    if (returns.isEmpty() && FRetArg > 0)
        returns = QStringLiteral("PARAMETER %1").arg(FRetArg);
    const QString arguments =
        list.isEmpty() ? QString() : QStringLiteral("\r\n  ") + list.join(QStringLiteral(",\r\n  "));
    // All five values go in through one arg call, so a percent sign in a name or module path is
    // not read as a placeholder.
    text = QStringLiteral("DECLARE EXTERNAL FUNCTION %1%2\r\nRETURNS %3\r\nENTRY_POINT %4 "
                          "MODULE_NAME %5;")
               .arg(Quoted(this), arguments, returns, SqlStringLiteral(GetEntryPoint()),
                    SqlStringLiteral(GetLibName()));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 98, {}, {}, text);
}

// Chooses between declaring the function again, altering it in place and editing the system
// tables, depending on the server, the result type and whether arguments changed. The text stays
// empty when neither the function nor an argument is altered.
void TIFUDF::GetAlterSQL(QString& text)
{
    text.clear();
    const bool argumentsChanged = FArguments->IsArgumentsModified();
    if (!ModifyList().HasKind(mkAltered) && !argumentsChanged)
        return;
    TIFDatabase* db = GetIFDatabase();
    TEntityController* c = GetItemController();
    // Every statement ends with its terminator, so the text runs as a script.
    auto add = [&](int kind, const QString& body) {
        const QString statement = body.endsWith(QLatin1Char(';')) ? body : body + QLatin1Char(';');
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += statement;
        if (c)
            c->AddStatement(this, kind, {}, {}, statement);
    };
    TIFArgument* result = FArguments->GetReturnArgument();
    // A BLOB result cannot be altered in place, and from Firebird 2 on the server
    // keeps its argument rows to itself: the function is declared again.
    const bool blobResult = result && result->FieldData()->DataType() == ibftBlob;
    if (blobResult || (argumentsChanged && db && db->IsFirebird2OrLater())) {
        QString drop;
        GetDropSQLFor({}, drop);
        add(99, drop);
        QString create;
        GetCreateSQL(create);
        // The create text is appended by hand rather than through add, because GetCreateSQL has
        // already registered its statement; add would register it twice.
        text += QStringLiteral("\r\n") + create;
        return;
    }
    const QString name = QString::fromUtf8(GetName());
    // Changed arguments on these servers were handled above, so only the entry point and module
    // name are left to alter. Without a database the system table update below is used.
    if (db && db->IsFirebird2OrLater())
        add(100, QStringLiteral("ALTER EXTERNAL FUNCTION %1\r\nENTRY_POINT %2 MODULE_NAME %3")
                     .arg(Quoted(this), SqlStringLiteral(GetEntryPoint()),
                          SqlStringLiteral(GetLibName())));
    else
        add(100, QStringLiteral("UPDATE RDB$FUNCTIONS SET\r\nRDB$MODULE_NAME=%1,\r\n"
                                "RDB$RETURN_ARGUMENT=%2,\r\nRDB$ENTRYPOINT=%3\r\nWHERE "
                                "RDB$FUNCTION_NAME=%4")
                     .arg(SqlStringLiteral(GetLibName()))
                     .arg(FRetArg)
                     .arg(SqlStringLiteral(GetEntryPoint()), SqlStringLiteral(name)));
    if (!argumentsChanged)
        return;
    // All argument rows are removed and written again, so added, removed and renumbered arguments
    // need no separate treatment. The delete must come before the inserts, or old and new rows
    // would stand side by side.
    add(101, QStringLiteral("DELETE FROM RDB$FUNCTION_ARGUMENTS f\r\nWHERE f.RDB$FUNCTION_NAME=%1")
                 .arg(SqlStringLiteral(name)));
    // Without a database the type codes are worked out for dialect 3, with the flag for a server
    // other than InterBase off.
    const int dialect = db ? db->GetSQLDialect() : 3;
    const bool notInterBase = db && db->GetServerKind() != skInterBase;
    for (int32_t i = 0; i < FArguments->Count(); ++i) {
        TIFArgument* argument = FArguments->GetItem(i);
        TIFFieldData* data = argument->FieldData();
        // Each arg call fills the lowest-numbered placeholder still left, so the calls must follow
        // the column list. Qt reads two digits, which keeps %10 apart from %1.
        add(102,
            QStringLiteral("INSERT INTO RDB$FUNCTION_ARGUMENTS(\r\nRDB$FUNCTION_NAME, "
                           "RDB$ARGUMENT_POSITION, RDB$MECHANISM, RDB$FIELD_TYPE, "
                           "RDB$FIELD_SCALE,\r\nRDB$FIELD_LENGTH, RDB$FIELD_SUB_TYPE, "
                           "RDB$CHARACTER_SET_ID, RDB$FIELD_PRECISION, "
                           "RDB$CHARACTER_LENGTH\r\n) VALUES(\r\n%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                .arg(SqlStringLiteral(name))
                .arg(argument->GetPos())
                .arg(argument->GetMechanism())
                .arg(DataTypeToFieldTypeCode(data->DataType(), dialect, data->Precision(),
                                             notInterBase))
                .arg(data->Scale())
                .arg(data->Size())
                .arg(data->SubType())
                .arg(data->CharacterSetID())
                .arg(data->Precision())
                .arg(data->CharacterLen()));
    }
}

// The return argument is not among these columns; it arrives when the result argument loads, or
// through AfterLoad.
TIFMetaItem* TIFUDF::LoadFromQuery(TFIBQuery& query, int)
{
    LoadExternalRow(query, "rdb$functions");
    return this;
}

// ---- TIFUDFs

TIFUDFs::TIFUDFs(QObject* owner) : TIFTypedItemsCollection(owner)
{
    // Registers the argument class with this collection as well, in line with the argument bit
    // that GetSubObjectKinds reports.
    RegisterObjectClass(&TIFArgument::staticMetaObject);
}

void TIFUDFs::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                              TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // Both variants keep the five columns that LoadExternalRow expects, with a constant in place
    // of the module name when that is read separately.
    request.SQL = UsesSecondConnection()
                      ? QStringLiteral("select f.rdb$function_name, f.rdb$description, '', "
                                       "f.rdb$entrypoint, f.rdb$system_flag from rdb$functions f ")
                      : QStringLiteral("select f.rdb$function_name, f.rdb$description, "
                                       "f.rdb$module_name, f.rdb$entrypoint, f.rdb$system_flag "
                                       "from rdb$functions f ");
    request.Params.clear();
    if (!name.isEmpty()) {
        request.SQL += QStringLiteral(" where f.rdb$function_name = :P0 ");
        request.Params = {QString::fromUtf8(name)};
    } else {
        // The full list leaves out functions that have no entry point. A request by name does not
        // apply this test, so it can return a function that the list omits.
        request.SQL += QStringLiteral(" where not(f.rdb$entrypoint = '' or f.rdb$entrypoint is "
                                      "null) order by f.rdb$function_name");
    }
}

} // namespace harlock
