/*
 * Runs a select through one TFIBQuery, turns its columns into field definitions and its rows into
 * dataset records, and writes edited records back with statements from TUpdateSQLGenerator.
 * Opening goes through Prepare and OpenCursor; FieldsBound then fills FColumns, the map from field
 * number to query column that FetchNext and the refresh code share through ReadFIBRow. Writes go
 * the other way through Generator, UpdateQuery and SetParamFromField, in the update transaction if
 * there is one. While a block insert is on, new rows wait in FBlock and reach the server together,
 * and other writes flush that queue first so that the order is kept.
 */
#include "platform/db/FIBDataSet.h"

#include "platform/fib/FibHooks.h"
#include "platform/fib/FibQueryCache.h"
#include "platform/fib/FibTypes.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

namespace harlock {

namespace {

// The Julian day number of 30 December 1899, day 0 of Delphi dates; 1 January 1900 has the number
// 2415021 and so becomes Date 2.
constexpr int64_t DelphiEpochJulianDay = 2415019;

// A value without a valid date gets Date 0, which is also the number of the epoch day itself. The
// stamp alone can't tell the two apart, so fromStamp needs the field type.
TSQLTimeStamp toStamp(const TFIBTimeStamp& t)
{
    TSQLTimeStamp s;
    s.Date = t.Date.isValid() ? int32_t(t.Date.toJulianDay() - DelphiEpochJulianDay) : 0;
    s.Time = t.Time;
    return s;
}

// The field type says which half of the stamp counts: ftTime leaves the QDate invalid instead of
// sending the epoch day, and ftDate drops a time of day left in the stamp.
TFIBTimeStamp fromStamp(const TSQLTimeStamp& s, TFieldType type)
{
    TFIBTimeStamp t;
    if (type != ftTime)
        t.Date = QDate::fromJulianDay(int64_t(s.Date) + DelphiEpochJulianDay);
    t.Time = type == ftDate ? 0 : s.Time;
    return t;
}

// Nested lists (one level per dimension) to a flat array with its bounds, and back.
void flatten(const QVariant& v, QVariantList& out)
{
    // A value that is not a list counts as one element, so [[1,2],[3,4]] comes out as 1, 2, 3, 4.
    // The last dimension runs fastest, which is the order nest reads.
    if (v.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& e : v.toList())
            flatten(e, out);
    } else {
        out << v;
    }
}

// The counter is shared by the whole recursion, so each element takes the next flat value. Bounds
// 1..2 and 0..1 with the values 1, 2, 3, 4 give [[1,2],[3,4]]; both bounds are inclusive.
QVariant nest(const TVariantArray& a, size_t dim, int& at)
{
    // value() gives an invalid QVariant past the end, so a flat list shorter than its bounds
    // yields empty elements and no out-of-range access.
    if (dim >= a.Bounds.size())
        return a.Values.value(at++);
    QVariantList l;
    for (int i = a.Bounds[dim].first; i <= a.Bounds[dim].second; ++i)
        l << nest(a, dim + 1, at);
    return l;
}

// The field type an array's elements are edited as.
TFieldType ArrayElementFieldType(const TFIBArrayDesc& desc)
{
    // A negative scale counts digits after the decimal point, so such integers are edited as ftBCD
    // to keep the fraction exact.
    switch (desc.ElementType) {
    case blr_short:
        return desc.ElementScale < 0 ? ftBCD : ftSmallint;
    case blr_long:
        return desc.ElementScale < 0 ? ftBCD : ftInteger;
    case blr_int64:
        return desc.ElementScale < 0 ? ftBCD : ftLargeint;
    case blr_float:
    case blr_double:
    case blr_d_float:
        return ftFloat;
    case blr_bool:
        return ftBoolean;
    case blr_sql_date:
        return ftDate;
    case blr_sql_time:
        return ftTime;
    case blr_timestamp:
        return ftDateTime;
    default:
        return ftString;
    }
}

} // namespace

TpFIBDataSet::TpFIBDataSet(QObject* owner) : TDataSet(owner), FQuery(std::make_unique<TFIBQuery>())
{
    FQuery->SetOwnerDataSet(this);
}

TpFIBDataSet::~TpFIBDataSet()
{
    BeginDestroy();
    // Closing can throw, for one because CloseCursor writes the block rows still queued; an
    // exception that left the destructor would end the program.
    try {
        Close();
    } catch (...) {
    }
}

void TpFIBDataSet::SetDatabase(TpFIBDatabase* database)
{
    if (Active())
        Close();
    FDatabase = database;
    FQuery->SetDatabase(database);
    // UpdateQuery compares just the SQL text and the transaction before it reuses its query, so a
    // change of database has to drop the query here.
    FUpdateQuery.reset();
}

void TpFIBDataSet::SetTransaction(TFIBTransaction* transaction)
{
    if (Active())
        Close();
    FTransaction = transaction;
    FQuery->SetTransaction(transaction);
    FUpdateQuery.reset();
}

// Writes use their own transaction when one is set and share the select's otherwise. The result is
// null when neither is set.
TFIBTransaction* TpFIBDataSet::UpdateTransaction() const
{
    return FUpdateTransaction ? FUpdateTransaction.data() : FTransaction.data();
}

void TpFIBDataSet::SetSelectSQL(const QStringList& lines)
{
    if (Active())
        Close();
    FSelectSQL = lines;
    FQuery->SetSQL(lines);
    FStructureKnown = false;
    // The definitions describe the columns of the previous select, so they go together with its
    // text.
    FieldDefs().Clear();
}

// Dialect 3 stands in while no database is set, so that quoting and type mapping have a dialect to
// work with.
int TpFIBDataSet::Dialect() const
{
    return FDatabase ? FDatabase->SQLDialect() : 3;
}

// The pointers are tested before Connected() is called through one of them. Prepare relies on this
// check when it uses the transaction straight after.
void TpFIBDataSet::CheckConnection() const
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("%1: the database is not set").arg(Name()));
    if (!FTransaction)
        throw EDatabaseError(QStringLiteral("%1: the transaction is not set").arg(Name()));
    if (!FDatabase->Connected())
        throw EDatabaseError(QStringLiteral("%1: the database is not connected").arg(Name()));
}

// Can be called again at little cost: a query that is already prepared keeps its text and its
// parameter values. The parameter methods count on that.
void TpFIBDataSet::Prepare()
{
    CheckConnection();
    // Firebird prepares a statement within a transaction. Without poStartTransaction the caller
    // has to have started one.
    if ((FOptions & poStartTransaction) && !FTransaction->Active())
        FTransaction->StartTransaction();
    FQuery->SetName(Name());
    if (!FQuery->Prepared()) {
        // Has to come before FQuery->Prepare because it decides which text is prepared, the plain
        // select or the one with the row key added.
        ReadDBKeyIfKeyless();
        FQuery->Prepare();
    }
}

// Sets the plain select first, so each early return below leaves a usable query. The text with
// DB_KEY replaces it when the options allow a rewrite, an update table is named without key
// fields, and the table proves to have no key of its own.
void TpFIBDataSet::ReadDBKeyIfKeyless()
{
    FQuery->SetSQL(FSelectSQL);
    if (!FAutoUpdate.CanChangeSQLs || !FAutoUpdate.AutoReWriteSqls ||
        !FAutoUpdate.KeyFields.trimmed().isEmpty() || FAutoUpdate.UpdateTableName.isEmpty())
        return;
    const QString sql = FIBSelectWithDBKey(FSelectSQL.join(QLatin1Char('\n')));
    if (sql.isEmpty())
        return;
    // If the table information can't be read, the dataset still opens with the plain select; it
    // just has no DB_KEY field to fall back on as a key.
    try {
        const TFIBTableInfo& info = FDatabase->TableInfoCache().GetTableInfo(
            FTransaction, FIBNormalizeNameCase(Dialect(), FAutoUpdate.UpdateTableName));
        // A view or a procedure has no DB_KEY of one row to write through.
        if (!info.KeyFields.isEmpty() || !info.DBKeyUsable || info.Columns.isEmpty())
            return;
    } catch (const Exception&) {
        return;
    }
    FQuery->SetSQL(sql.split(QLatin1Char('\n')));
}

// Parameters are known once the statement is prepared, so even this lookup needs a connection and
// can throw. The reference points into FQuery.
TFIBXSQLVAR& TpFIBDataSet::ParamByName(const QString& name)
{
    Prepare();
    return FQuery->ParamByName(name);
}

TFIBXSQLVAR* TpFIBDataSet::FindParam(const QString& name)
{
    Prepare();
    return FQuery->FindParam(name);
}

int TpFIBDataSet::ParamCount()
{
    Prepare();
    return FQuery->ParamCount();
}

// Counts with a query of its own, so a cursor open on FQuery keeps its place. It uses FSelectSQL
// as given, without the DB_KEY column that Prepare may have added.
int64_t TpFIBDataSet::RecordCountFromSrv(int latencyMs)
{
    CheckConnection();
    TFIBQuery q;
    q.SetName(Name() + QStringLiteral("_Count"));
    q.SetDatabase(FDatabase);
    q.SetTransaction(FTransaction);
    q.SetSQL(FSelectSQL);
    q.Prepare();
    // The count runs with the parameters of the select.
    for (int i = 0; i < q.ParamCount(); ++i) {
        TFIBXSQLVAR& p = q.Params(i);
        // Values are copied by name. If FQuery is not prepared yet or lacks the name, the
        // parameter is left as the new query made it.
        if (TFIBXSQLVAR* src = FQuery->Prepared() ? FQuery->FindParam(p.Name()) : nullptr)
            p.SetValue(src->Value());
    }
    return q.RecordCount(latencyMs);
}

// While a measurement runs on an open dataset, each call brings the figures up to the present.
// After FinishMeasuring, or once the dataset is closed, the last figures taken are returned.
const TFIBPerformance& TpFIBDataSet::Performance()
{
    if (FMeasuring && Active() && FDatabase && FDatabase->Connected())
        FPerformance.Finish(FQuery.get());
    return FPerformance;
}

void TpFIBDataSet::FinishMeasuring()
{
    if (FMeasuring && Active() && FDatabase && FDatabase->Connected()) {
        FPerformance.Finish(FQuery.get());
        FMeasuring = false;
    }
}

// Matches parameters with master values by name. A parameter the master has no value for keeps
// what the caller put in it, so both kinds can stand in one select.
void TpFIBDataSet::AssignMasterParams()
{
    for (int i = 0; i < FQuery->ParamCount(); ++i) {
        TFIBXSQLVAR& p = FQuery->Params(i);
        if (const std::optional<TMasterValue> m = MasterValue(p.Name())) {
            const QVariant& v = m->Value;
            if (v.metaType().id() == qMetaTypeId<TDecimal>()) {
                const TDecimal d = v.value<TDecimal>();
                // TDecimal counts the digits after the point as a positive scale and TFIBDecimal
                // takes it negative: 12.34 has Scale 2 and is passed with -2. A number that
                // doesn't convert is sent as text instead.
                const auto fd = TFIBDecimal::fromString(d.ToString(), -d.Scale());
                if (fd)
                    p.SetAsDecimal(*fd);
                else
                    p.SetAsString(d.ToString());
            } else if (v.metaType().id() == qMetaTypeId<TSQLTimeStamp>()) {
                // The stamp goes out as a date, a time or both according to the master field's
                // type, not the parameter's.
                p.SetAsTimeStamp(fromStamp(v.value<TSQLTimeStamp>(), m->Type));
            } else {
                p.SetValue(v);
            }
        }
    }
}

// The order matters: parameters exist after Prepare, the master values have to be set before the
// count copies them, and the fields are defined from the executed query.
void TpFIBDataSet::OpenCursor()
{
    Prepare();
    TFIBQueryOptions qo = FQuery->Options();
    qo.setFlag(qoTrimCharFields, FOptions.testFlag(poTrimCharFields));
    qo.setFlag(qoStartTransaction, FOptions.testFlag(poStartTransaction));
    FQuery->SetOptions(qo);
    FQuery->SetSQLMonitorSupport(FSQLMonitorSupport);
    AssignMasterParams();
    // -1 stands for a count that was not asked for, so that it differs from an empty result.
    FServerRecordCount = FPrepareOptions.testFlag(psAskRecordCount) ? RecordCountFromSrv(0) : -1;
    FQuery->SetGoToFirstRecordOnExecute(true);
    FMeasuring = false;
    // The clock starts after the prepare and the count, so their work stays out of the figures.
    if (FStatistics) {
        FPerformance = TFIBPerformance(FDatabase);
        FPerformance.Start();
        FMeasuring = true;
    }
    FQuery->ExecQuery();
    // ExecQuery has already moved to the first row. The flag makes FetchNext hand that row over
    // before it calls Next; without it the first record would be lost.
    FFirstRowPending = FQuery->Open() && !FQuery->Eof();
    // Fields that already exist are kept, and BindFIBColumns later ties them to the columns by
    // name.
    if (Fields().empty())
        DefineFields(FieldDefs());
    // Normalised in the same way in both cases, because Generator and ApplyTableInfo compare the
    // name exactly with the table part of each field's origin.
    FUpdateTable = FAutoUpdate.UpdateTableName.isEmpty()
                       ? GuessUpdateTable()
                       : FIBNormalizeNameCase(Dialect(), FAutoUpdate.UpdateTableName);
}

// Runs the prepared select again with the master's present values. Field definitions, column map
// and update table stay, since the text has not changed.
void TpFIBDataSet::ExecuteSelect()
{
    FQuery->Close();
    AssignMasterParams();
    FQuery->ExecQuery();
    FFirstRowPending = FQuery->Open() && !FQuery->Eof();
}

QString TpFIBDataSet::GuessUpdateTable() const
{
    // Exactly one table after FROM, no join and no list: that table.
    const QString sql = FSelectSQL.join(QLatin1Char(' '));
    static const QRegularExpression from(
        QStringLiteral(
            R"(\bfrom\s+("(?:[^"]|"")+"|[A-Za-z_$][\w$]*)(\s+(?:as\s+)?[A-Za-z_$][\w$]*)?\s*(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression fromWord(QStringLiteral(R"(\bfrom\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A second FROM means a sub-select or a union, and no table is guessed. EXTRACT(YEAR FROM D)
    // in the column list counts too, so such a select needs AutoUpdate.UpdateTableName.
    if (sql.count(fromWord) != 1)
        return QString();
    const QRegularExpressionMatch m = from.match(sql);
    if (!m.hasMatch())
        return QString();
    const QString rest = m.captured(3).trimmed();
    static const QRegularExpression tail(
        QStringLiteral(R"(^(where|order|group|having|plan|rows|union|for|$))"),
        QRegularExpression::CaseInsensitiveOption);
    const QString alias = m.captured(2).trimmed();
    // In FROM A JOIN B the word after the table would pass for its alias, yet the rows come from
    // two tables.
    if (alias.compare(QLatin1String("join"), Qt::CaseInsensitive) == 0 ||
        alias.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ||
        alias.compare(QLatin1String("inner"), Qt::CaseInsensitive) == 0)
        return QString();
    // FROM A, B leaves ", B" here, which begins with none of the clause words, so a list of tables
    // gives no update table.
    if (!rest.isEmpty() && !tail.match(rest).hasMatch())
        return QString();
    return FIBNormalizeNameCase(Dialect(), m.captured(1));
}

// Picks the field type from the SQL type, scale and character set. The domain name matters for
// SMALLINT columns alone, and DefineFields fills it in just when psUseBooleanField is set.
TFieldType TpFIBDataSet::MapType(const TFIBXSQLVAR& v, const QString& domain) const
{
    int cs = v.CharsetID();
    // Text of character set 0 (NONE) is decoded by the connection's set, so that set decides
    // between the wide and the plain text types.
    if (cs == 0 && FDatabase)
        cs = FDatabase->AttachmentCharsetId();
    const bool unicode = IsUnicodeCharset(FIBCharsetName(cs));
    switch (v.SQLType()) {
    case SQL_SHORT:
        if (v.SQLScale() < 0)
            return ftBCD;
        // Without a native boolean, the domain's name is the only hint: a SMALLINT of a domain
        // such as T_BOOLEAN becomes ftBoolean, one without a domain stays a number.
        if (FPrepareOptions.testFlag(psUseBooleanField) &&
            domain.contains(QLatin1String("BOOL"), Qt::CaseInsensitive))
            return ftBoolean;
        return ftSmallint;
    case SQL_LONG:
        return v.SQLScale() < 0 ? ftBCD : ftInteger;
    case SQL_INT64:
        if (v.SQLScale() < 0)
            return ftBCD;
        // As ftBCD a whole BIGINT gets Size 0, and ReadFIBRow stores its digits as text by way of
        // AsInt64.
        return FPrepareOptions.testFlag(psUseLargeIntField) ? ftLargeint : ftBCD;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ftFloat;
    case SQL_TYPE_DATE:
        return Dialect() < 3 ? ftDateTime : ftDate;
    case SQL_TYPE_TIME:
        return ftTime;
    case SQL_TIMESTAMP:
        return ftDateTime;
    case SQL_TEXT:
    case SQL_VARYING:
        if (v.CharsetID() == 1)
            return ftBytes; // OCTETS
        return unicode ? ftWideString : ftString;
    case SQL_BLOB:
        if (v.SQLSubType() == 1)
            return FPrepareOptions.testFlag(psSupportUnicodeBlobs) && unicode ? ftWideMemo : ftMemo;
        return ftBlob;
    case SQL_ARRAY:
        // OCTETS text has the same type; IsArray, set in DefineFields, tells arrays from it.
        return ftBytes;
    case SQL_BOOLEAN:
        return ftBoolean;
    default:
        return ftString;
    }
}

// Needs a prepared statement but no open cursor, so the columns can be described without running
// the select.
void TpFIBDataSet::DescribeFields(TFieldDefs& defs)
{
    Prepare();
    DefineFields(defs);
}

// A text that differs as soon as a column's source, type, length, character set, precision or name
// differs, or the order of the columns. It is empty while the query is not prepared, so an empty
// result says nothing about the structure.
QString TpFIBDataSet::ColumnSignature() const
{
    if (!FQuery->Prepared())
        return {};
    QString signature;
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        TFIBXSQLVAR& v = FQuery->Fields(i);
        signature += QStringLiteral("%1.%2 %3/%4/%5/%6/%7/%8/%9;")
                         .arg(v.RelationName(), v.SQLName())
                         .arg(v.SQLType())
                         .arg(v.SQLSubType())
                         .arg(v.SQLScale())
                         .arg(v.SQLLen())
                         .arg(v.CharsetID())
                         .arg(v.Precision())
                         .arg(FIBColumnName(v));
    }
    return signature;
}

void TpFIBDataSet::DefineFields(TFieldDefs& defs)
{
    defs.Clear();
    // DB_KEY is held back and added last, hidden. Field numbers therefore need not equal query
    // positions, and FColumns translates between them. If several columns are DB_KEY, the last one
    // is taken.
    int dbKey = -1;
    const TFIBTableInfo* info = nullptr;
    QString infoTable;
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        TFIBXSQLVAR& v = FQuery->Fields(i);
        if (v.SQLName().compare(QLatin1String("DB_KEY"), Qt::CaseInsensitive) == 0 &&
            (v.SQLType() == SQL_TEXT || v.SQLType() == SQL_VARYING)) {
            dbKey = i;
            continue;
        }
        QString domain;
        if (FPrepareOptions.testFlag(psUseBooleanField) && v.SQLType() == SQL_SHORT &&
            !v.RelationName().isEmpty()) {
            try {
                // Neighbouring columns mostly come from one table, so its information is looked up
                // again only when the table changes.
                if (!info || infoTable != v.RelationName()) {
                    info =
                        &FDatabase->TableInfoCache().GetTableInfo(FTransaction, v.RelationName());
                    infoTable = v.RelationName();
                }
                // When the lookup fails, the domain stays empty and MapType makes the column an
                // ordinary ftSmallint.
                if (const TFIBColumnInfo* c = info->Column(v.SQLName()))
                    domain = c->Domain;
            } catch (const Exception&) {
            }
        }
        TFieldDef d;
        d.Name = FIBColumnName(v);
        d.DataType = MapType(v, domain);
        d.SubType = v.SQLType() == SQL_BLOB ? v.SQLSubType() : 0;
        // NONE text is decoded by the connection's character set: that is the text's set.
        d.CharsetID = v.CharsetID() == 0 && FDatabase && (v.IsText() || v.IsBlob())
                          ? FDatabase->AttachmentCharsetId()
                          : v.CharsetID();
        // TABLE.COLUMN marks a real column, and an empty origin marks an expression.
        // ApplyTableInfo and Generator split it at the last dot to decide what can be written.
        if (!v.RelationName().isEmpty() && !v.SQLName().isEmpty())
            d.Origin = v.RelationName() + QLatin1Char('.') + v.SQLName();
        switch (d.DataType) {
        // A column of scale -2 gets Size 2. If the server gives no precision, 18 digits are
        // assumed, as many as a 64-bit number holds in full.
        case ftBCD:
            d.Size = -v.SQLScale();
            d.Precision = v.Precision() > 0 ? v.Precision() : 18;
            break;
        // SQLLen counts bytes and Size counts characters: 40 bytes at 4 bytes a character give
        // Size 10. The lower limit of 1 keeps a very short column from ending up with Size 0.
        case ftString:
        case ftWideString:
            // The column's own set gives its length: a NONE column counts bytes whatever
            // set the connection decodes it by.
            d.Size = std::max(1, v.SQLLen() / FIBCharsetBytesPerChar(v.CharsetID()));
            break;
        case ftBytes:
            d.Size = v.SQLLen();
            d.IsArray = v.SQLType() == SQL_ARRAY;
            break;
        default:
            break;
        }
        defs.Add(d);
    }
    if (dbKey >= 0) {
        TFieldDef d;
        d.Name = QStringLiteral("DB_KEY");
        d.DataType = ftString;
        // Eight bytes a table; a view's key joins those of its tables.
        d.Size = std::max(8, FQuery->Fields(dbKey).SQLLen());
        // Other methods recognise the key field by the name DB_KEY together with Visible() being
        // false, so name and flag have to stay as they are.
        d.Hidden = true;
        d.ReadOnly = true;
        defs.Add(d);
    }
    FStructureKnown = true;
}

// Needs the fields to exist and the query to be prepared, since it ties one to the other and reads
// the array descriptions from the columns.
void TpFIBDataSet::FieldsBound()
{
    // Where each field's value comes from.
    FColumns = BindFIBColumns(*FQuery, Fields(), FDatabase ? FDatabase->AttachmentCharsetId() : 0);
    for (TField* f : Fields()) {
        const TFIBColumnMap& c = FColumns[size_t(f->FieldNo())];
        if (f->IsArray() && c.Query >= 0) {
            // Each dimension packed as lower (low 16 bits) and upper (high 16 bits).
            try {
                // An array whose description can't be read leaves its field without bounds and
                // element type; the other fields are still set up.
                QVariantList packed;
                const TFIBArrayDesc desc = FQuery->Fields(c.Query).ArrayDesc();
                for (const TFIBArrayBound& b : desc.Bounds)
                    packed << uint(TFIBArrayDesc::PackBound(b));
                f->SetArrayDesc(packed);
                f->SetArrayElement(ArrayElementFieldType(desc), desc.ElementLength, desc.ElementScale);
            } catch (const Exception&) {
            }
        }
        // A display format the field already has is kept; the dataset's formats fill in empty
        // ones.
        if ((FOptions & poAutoFormatFields) && f->DisplayFormat().isEmpty()) {
            if ((f->DataType() == ftDateTime || f->DataType() == ftTimeStamp) &&
                !FDateTimeDisplayFormat.isEmpty())
                f->SetDisplayFormat(FDateTimeDisplayFormat);
            else if (f->DataType() == ftDate && !FDateDisplayFormat.isEmpty())
                f->SetDisplayFormat(FDateDisplayFormat);
        }
    }
    ApplyTableInfo();
}

// Sets read-only, required and default values from the table information, as far as the options
// ask for it. The flags are set but not taken back, so what a field had before remains.
void TpFIBDataSet::ApplyTableInfo()
{
    if (!(FPrepareOptions & (pfSetRequiredFields | pfSetReadOnlyFields | pfImportDefaultValues)))
        return;
    for (TField* f : Fields()) {
        const QString origin = f->Origin();
        const int dot = origin.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) {
            if (FPrepareOptions.testFlag(pfSetReadOnlyFields) && f->Visible())
                f->SetReadOnly(true); // an expression
            continue;
        }
        const QString table = origin.left(dot);
        // A column joined in from another table can't be written through the update table. While
        // no update table is known, nothing is locked on this ground.
        if (FPrepareOptions.testFlag(pfSetReadOnlyFields) && !FUpdateTable.isEmpty() &&
            table != FUpdateTable) {
            f->SetReadOnly(true);
            continue;
        }
        try {
            const TFIBTableInfo& info =
                FDatabase->TableInfoCache().GetTableInfo(FTransaction, table);
            const TFIBColumnInfo* c = info.Column(origin.mid(dot + 1));
            if (!c)
                continue;
            if (FPrepareOptions.testFlag(pfSetReadOnlyFields) && c->Computed)
                f->SetReadOnly(true);
            // A NOT NULL column with a default is not marked as required, because the server can
            // supply the value when the insert leaves the column out.
            if (FPrepareOptions.testFlag(pfSetRequiredFields) && !c->Nullable &&
                c->DefaultSource.isEmpty() && !c->Computed)
                f->SetRequired(true);
            if (FPrepareOptions.testFlag(pfImportDefaultValues) && !c->DefaultSource.isEmpty()) {
                // The source text includes the keyword: "DEFAULT 0" becomes "0". InitNewRecord
                // later tries to read the rest as a constant.
                QString def = c->DefaultSource.trimmed();
                if (def.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
                    def = def.mid(7).trimmed();
                f->SetDefaultExpression(def);
            }
        } catch (const Exception&) {
            // No table information: the flags stay as they are.
        }
    }
}

// Returns the select with the table's row key added as the last column, or an empty text when the
// select is not of a form it can extend. For example, "select * from T where ID = 1" becomes
// "select T.*, T.RDB$DB_KEY from T where ID = 1".
QString FIBSelectWithDBKey(const QString& sql)
{
    static const QRegularExpression fromWord(QStringLiteral(R"(\bfrom\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator froms = fromWord.globalMatch(sql);
    if (!froms.hasNext())
        return {};
    const int fromAt = int(froms.next().capturedStart());
    if (froms.hasNext())
        return {}; // sub-selects, unions: not one table's rows
    // FIRST n and SKIP n belong to the head, so the column list begins after them: in "select
    // first 10 A from T" the list is A.
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*select\s+((?:(?:first|skip)\s+\S+\s+)*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = head.match(sql);
    if (!h.hasMatch() || h.capturedEnd() > fromAt)
        return {};
    const QString list = sql.mid(h.capturedEnd(), fromAt - h.capturedEnd()).trimmed();
    static const QRegularExpression rowWise(QStringLiteral(R"(\b(db_key|distinct)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // With DISTINCT the key would make each row different and change the result; a list that
    // already has a db_key needs no second one.
    if (list.isEmpty() || rowWise.match(list).hasMatch())
        return {};
    static const QRegularExpression source(
        QStringLiteral(R"(^from\s+("(?:[^"]|"")+"|[A-Za-z_$][\w$]*)(?:\s+(?:as\s+)?("(?:[^"]|"")+"|[A-Za-z_$][\w$]*))?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = source.match(sql.mid(fromAt));
    if (!m.hasMatch())
        return {};
    static const QRegularExpression clause(
        QStringLiteral(R"(^(where|order|group|having|plan|rows|union|for|join|left|right|inner|full|natural|cross)$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The word after the table is its alias unless it is a clause word, as in "from T where". Once
    // a table has an alias, Firebird wants columns qualified by the alias and not by the table
    // name.
    QString ref = m.captured(2);
    if (ref.isEmpty() || clause.match(ref).hasMatch())
        ref = m.captured(1);
    // Firebird takes no further columns beside a bare *, so the star has to be qualified before
    // the key is added.
    const QString columns = list == QLatin1String("*") ? ref + QStringLiteral(".*") : list;
    return sql.left(h.capturedEnd()) + columns + QStringLiteral(", ") + ref +
           QStringLiteral(".RDB$DB_KEY ") + sql.mid(fromAt);
}

// The one rule for a column's name. DefineFields names the fields by it and BindFIBColumns finds
// them again by it, so both have to go on using it.
QString FIBColumnName(const TFIBXSQLVAR& column)
{
    const QString alias = column.Alias();
    return alias.isEmpty() ? column.Name() : alias;
}

// The result is indexed by FieldNo, not by position in the list. The first column of a matching
// name wins, and a field without a column keeps the default query index, so ReadFIBRow can skip
// it.
std::vector<TFIBColumnMap> BindFIBColumns(TFIBQuery& query, const std::vector<TField*>& fields,
                                          int connectionCharset)
{
    std::vector<TFIBColumnMap> out(fields.size());
    for (TField* f : fields) {
        TFIBColumnMap c;
        c.Type = f->DataType();
        // The hidden key field is matched by the column's own name, because its alias may be
        // different.
        const bool dbKey = f->FieldName() == QLatin1String("DB_KEY") && !f->Visible();
        for (int i = 0; i < query.FieldCount(); ++i) {
            TFIBXSQLVAR& v = query.Fields(i);
            const bool match =
                dbKey ? v.SQLName().compare(QLatin1String("DB_KEY"), Qt::CaseInsensitive) == 0
                      : FIBColumnName(v).compare(f->FieldName(), Qt::CaseInsensitive) == 0;
            if (match) {
                c.Query = i;
                c.IsDBKey = dbKey;
                // NONE columns count as being in the connection's character set, as they do in
                // MapType.
                const int cs = v.CharsetID() == 0 ? connectionCharset : v.CharsetID();
                // Bytes that are UTF-8 already can go into the record as they are, which saves
                // decoding and encoding again for each row. A DecodeText hook turns this off, as
                // it would never see the text.
                c.FastUtf8 =
                    v.SQLType() == SQL_VARYING && (cs == 3 || cs == 4) && !FIBHooks().DecodeText;
                break;
            }
        }
        if (f->FieldNo() >= 0 && size_t(f->FieldNo()) < out.size())
            out[size_t(f->FieldNo())] = c;
    }
    return out;
}

// Copies the query's current row into the record. NULLs and fields without a column are skipped,
// not cleared, so a record that held values before needs its fields set to NULL first, as the
// refresh code does.
void ReadFIBRow(TFIBQuery& q, const std::vector<TFIBColumnMap>& columns,
                const std::vector<TField*>& fields, TRecordBuilder& r)
{
    for (TField* f : fields) {
        const int slot = f->FieldNo();
        const TFIBColumnMap& c = columns[size_t(slot)];
        if (c.Query < 0)
            continue;
        TFIBXSQLVAR& v = q.Fields(c.Query);
        if (v.IsNull())
            continue;
        // Binary values and the row key are copied byte for byte; a character conversion would
        // damage them.
        if (c.IsDBKey || c.Type == ftBlob || c.Type == ftGraphic ||
            (c.Type == ftBytes && !f->IsArray())) {
            r.SetBytes(slot, v.AsBlob());
            continue;
        }
        switch (c.Type) {
        case ftBoolean:
            r.SetInt(slot, v.AsBoolean() ? 1 : 0);
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
            r.SetInt(slot, v.AsInt64());
            break;
        case ftFloat:
        case ftCurrency:
            r.SetFloat(slot, v.AsDouble());
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            r.SetStamp(slot, toStamp(v.AsTimeStamp()));
            break;
        case ftBCD:
        case ftFMTBcd:
            // Decimals are kept as plain digits, for example "12.50" or "42", and
            // SetParamFromField parses the same form when the record is written.
            r.SetBytes(slot,
                       v.IsScaled() ? v.AsDecimal().toLatin1() : QByteArray::number(v.AsInt64()));
            break;
        case ftMemo:
        case ftWideMemo:
        case ftFmtMemo:
            r.SetBytes(slot, v.AsBlobText().toUtf8());
            break;
        case ftBytes: { // an array
            TVariantArray a;
            const TFIBArrayDesc desc = v.ArrayDesc();
            for (const TFIBArrayBound& b : desc.Bounds)
                a.Bounds.emplace_back(b.Lower, b.Upper);
            // Arrays are stored flat with their bounds beside them; nest rebuilds the lists when
            // the value is written.
            flatten(v.AsArray(), a.Values);
            r.SetVariant(slot, QVariant::fromValue(a));
            break;
        }
        default:
            if (c.FastUtf8)
                r.SetBytes(slot, v.AsBlob());
            else
                r.SetBytes(slot, v.AsString().toUtf8());
            break;
        }
    }
}

bool TpFIBDataSet::FetchNext(TRecordBuilder& record)
{
    // The cursor may already have been closed by the fetch that reached the end, so a further call
    // simply reports no more rows.
    if (!FQuery->Open())
        return false;
    // ExecQuery has read this row already, so it is used without a call to Next.
    if (FFirstRowPending) {
        FFirstRowPending = false;
    } else if (!FQuery->Next()) {
        // Rows fetched whole as the dataset opens (a worker's open, say): the cursor closes
        // with the fetch, so the dataset's close asks nothing of the server.
        if (FetchAllOnOpen())
            FQuery->Close();
        return false;
    }
    ReadFIBRow(*FQuery, FColumns, Fields(), record);
    return true;
}

void TpFIBDataSet::CloseCursor()
{
    // Rows still in the block queue are written before the cursor and the update query are given
    // up.
    EndBlockInsert();
    FFirstRowPending = false;
    if (FQuery->Open())
        FQuery->Close();
    FUpdateQuery.reset();
}

// Starts the same select over without closing the dataset. Clearing the all-fetched mark is
// needed, or rows of the new cursor would count as already read.
void TpFIBDataSet::RestartCursor()
{
    ExecuteSelect();
    SetAllFetched(false);
}

// FUpdateTable is worked out on opening, so the configured name is tested too, for a dataset not
// opened yet.
bool TpFIBDataSet::CanModify() const
{
    return TDataSet::CanModify() &&
           (!FUpdateTable.isEmpty() || !FAutoUpdate.UpdateTableName.isEmpty());
}

void TpFIBDataSet::CloseOpen(bool keepPosition)
{
    if (!Active()) {
        Open();
        return;
    }
    CheckBrowseMode();
    // The key values of the current record find it again.
    QVariantList key;
    QStringList keyFields;
    if (keepPosition && !IsEmpty()) {
        // If the key can't be read, the dataset is still reopened, just without returning to the
        // record.
        try {
            keyFields = UpdateKeyFields();
            // The generator calls the row key RDB$DB_KEY, while the dataset's field is called
            // DB_KEY.
            for (const QString& k : keyFields)
                key << FieldByName(TUpdateSQLGenerator::IsDBKeyName(k) ? QStringLiteral("DB_KEY")
                                                                       : k)
                           ->Value();
        } catch (const Exception&) {
            keyFields.clear();
        }
    }
    // Each way out below has to call EnableControls once, the failing one included, or the
    // controls would stay disabled.
    DisableControls();
    try {
        Close();
        Open();
        // A record known by DB_KEY alone is not looked for. One key field passes its value as it
        // is, several pass a list: fields A and B become "A;B" with [1, 2].
        if (!keyFields.isEmpty() && !TUpdateSQLGenerator::IsDBKeyName(keyFields.first()))
            Locate(keyFields.join(QLatin1Char(';')), key.size() == 1 ? key.first() : QVariant(key));
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// Reopening makes OpenCursor assign the master's new values to the parameters. A closed dataset
// picks them up when it is next opened.
void TpFIBDataSet::MasterChanged()
{
    if (!Active())
        return;
    CheckBrowseMode();
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// ---------------------------------------------------------------- writing

QStringList TpFIBDataSet::UpdateKeyFields()
{
    // Configured names come first, then the key the table information gives, then the hidden
    // DB_KEY field. " ID ; LINE" gives ID and LINE. An empty result means that a single row can't
    // be addressed, and Refresh then reopens the dataset.
    if (!FAutoUpdate.KeyFields.trimmed().isEmpty()) {
        QStringList out;
        for (const QString& k : FAutoUpdate.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            out << k.trimmed();
        return out;
    }
    if (!FUpdateTable.isEmpty() && FDatabase) {
        const TFIBTableInfo& info =
            FDatabase->TableInfoCache().GetTableInfo(FTransaction, FUpdateTable);
        if (!info.KeyFields.isEmpty())
            return info.KeyFields;
    }
    if (FindField(QStringLiteral("DB_KEY")))
        return {QStringLiteral("RDB$DB_KEY")};
    return {};
}

// Built anew for each write, so changed options and key fields take effect at once. A dataset
// without an update table can't write and throws here.
TUpdateSQLGenerator TpFIBDataSet::Generator()
{
    if (FUpdateTable.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no update table").arg(Name()));
    TUpdateSQLGenerator g;
    const int dialect = Dialect();
    g.TableName = FUpdateTable;
    // The dialect is captured by value because the generator can outlive this call; a block insert
    // keeps one until it ends.
    g.Quote = [dialect](const QString& id) { return FIBQuoteName(dialect, id); };
    g.UpdateOnlyModifiedFields = FAutoUpdate.UpdateOnlyModifiedFields;
    g.EmptyTextIsNull = FOptions.testFlag(poEmptyStrToNull);
    g.KeyFields = UpdateKeyFields();
    g.AllFields = Fields();
    QStringList computed;
    if (FDatabase) {
        // Without table information no column counts as computed, and the statement is still
        // built.
        try {
            computed = FDatabase->TableInfoCache()
                           .GetTableInfo(FTransaction, FUpdateTable)
                           .ComputedFields();
        } catch (const Exception&) {
        }
    }
    for (const TField* f : Fields()) {
        // The row key is not a column to write. It stays reachable through AllFields.
        if (f->FieldName() == QLatin1String("DB_KEY") && !f->Visible())
            continue;
        const QString origin = f->Origin();
        const int dot = origin.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || origin.left(dot) != FUpdateTable)
            continue; // expressions and columns of other tables
        g.Fields.push_back(f);
        // Computed columns go into OnlyIfChanged, so BeginBlockInsert can recognise them there and
        // keep them out of the block.
        if (computed.contains(origin.mid(dot + 1), Qt::CaseInsensitive))
            g.OnlyIfChanged.push_back(f);
        else if (FInsertFields.contains(f->FieldName(), Qt::CaseInsensitive))
            g.Named.push_back(f);
    }
    return g;
}

// Used for inserts only. A field that is in Named already is not added twice.
void TpFIBDataSet::NameNullsGiven(TUpdateSQLGenerator& g) const
{
    // A NULL typed or pasted is stored as NULL, not replaced by the column's default.
    for (const int no : InsertNullsGiven())
        for (const TField* f : g.Fields)
            if (f->FieldNo() == no && std::find(g.Named.begin(), g.Named.end(), f) == g.Named.end())
                g.Named.push_back(f);
}

// Keeps one query and reuses it while text and transaction stay the same, so a run of posts that
// change the same columns needs no new one. The pointer holds until a call with another text or
// until FUpdateQuery is reset.
TFIBQuery* TpFIBDataSet::UpdateQuery(const QString& sql)
{
    if (!FUpdateQuery || FUpdateQuery->SQLText() != sql ||
        FUpdateQuery->Transaction() != UpdateTransaction()) {
        FUpdateQuery = std::make_unique<TFIBQuery>();
        FUpdateQuery->SetName(Name() + QStringLiteral("_Update"));
        FUpdateQuery->SetOwnerDataSet(this);
        FUpdateQuery->SetDatabase(FDatabase);
        FUpdateQuery->SetTransaction(UpdateTransaction());
        FUpdateQuery->SetSQLMonitorSupport(FSQLMonitorSupport);
        FUpdateQuery->SetSQLText(sql);
    }
    return FUpdateQuery.get();
}

// The reverse of ReadFIBRow: what that stores for a field type has to be read here in the same
// form, so the two change together.
void TpFIBDataSet::SetParamFromField(TFIBXSQLVAR& p, const TField* f, const TRecordView& view)
{
    const int slot = f->FieldNo();
    // An invalid view stands for no record, such as the old values of an insert, and gives NULL.
    if (!view.IsValid() || view.IsNull(slot)) {
        p.Clear();
        return;
    }
    const bool dbKey = f->FieldName() == QLatin1String("DB_KEY") && !f->Visible();
    if (dbKey || f->DataType() == ftBlob || f->DataType() == ftGraphic ||
        (f->DataType() == ftBytes && !f->IsArray())) {
        p.SetAsBlob(view.Bytes(slot).toByteArray());
        return;
    }
    switch (f->StorageKind()) {
    case TStorageKind::Int:
        if (f->DataType() == ftBoolean)
            p.SetAsBoolean(view.Int(slot) != 0);
        else
            p.SetAsInt64(view.Int(slot));
        return;
    case TStorageKind::Float:
        p.SetAsDouble(view.Float(slot));
        return;
    case TStorageKind::Stamp:
        p.SetAsTimeStamp(fromStamp(view.Stamp(slot), f->DataType()));
        return;
    case TStorageKind::Variant: {
        const QVariant v = view.Variant(slot);
        if (v.metaType().id() == qMetaTypeId<TVariantArray>()) {
            int at = 0;
            p.SetAsArray(nest(v.value<TVariantArray>(), 0, at));
        } else {
            p.SetValue(v);
        }
        return;
    }
    case TStorageKind::Bytes:
        break;
    }
    const QByteArrayView raw = view.Bytes(slot);
    if (f->DataType() == ftBCD || f->DataType() == ftFMTBcd) {
        // The scale changes its sign as in AssignMasterParams: "12.50" has Scale 2 and is passed
        // as -2, with the text as fallback.
        const TDecimal d = TDecimal::FromString(QString::fromLatin1(raw));
        const auto fd = TFIBDecimal::fromString(d.ToString(), -d.Scale());
        if (fd)
            p.SetAsDecimal(*fd);
        else
            p.SetAsString(d.ToString());
        return;
    }
    const QString text = QString::fromUtf8(raw);
    if (text.isEmpty() && (FOptions & poEmptyStrToNull) && IsStringFieldType(f->DataType())) {
        p.Clear();
        return;
    }
    p.SetAsString(text);
}

void TpFIBDataSet::Execute(const TUpdateStatement& st, const TRecordView& values,
                           const TRecordView& old, TRecordBuilder* refreshInto)
{
    Q_UNUSED(refreshInto);
    // An empty statement has nothing to send, so no transaction is started for it either.
    if (st.IsEmpty())
        return;
    TFIBTransaction* tr = UpdateTransaction();
    if (!tr->Active())
        tr->StartTransaction();
    // Parameters marked Old come from the old record, so a row whose key was edited is still found
    // by its former key.
    TFIBQuery* q = UpdateQuery(st.SQL);
    for (const TUpdateSQLParam& p : st.Params)
        SetParamFromField(q->ParamByName(p.Name), p.Field, p.Old ? old : values);
    q->ExecQuery();
    // An UPDATE or DELETE that hits no row raises no error on the server, so the count is checked
    // here. The test is case-sensitive and relies on the generator writing these words in
    // capitals.
    if (st.SQL.startsWith(QLatin1String("UPDATE")) || st.SQL.startsWith(QLatin1String("DELETE"))) {
        if (q->RowsAffected() == 0)
            throw EDatabaseError(
                QStringLiteral(
                    "%1: the record was not found in %2 (changed or deleted by another user)")
                    .arg(Name(), FUpdateTable));
    }
}

void TpFIBDataSet::InternalEdit()
{
    // Rows queued earlier reach the server before the record is locked, or before the edit begins
    // without a lock.
    FlushBlockInsert();
    if (FOptions & poProtectedEdit) {
        TUpdateSQLGenerator g = Generator();
        // The lock runs in the update transaction when the edit begins, so a conflict with another
        // user can show before anything is typed. It lasts as long as that transaction.
        Execute(g.Lock(ActiveView()), ActiveView(), ActiveView());
    }
}

namespace {

// The value of a DEFAULT clause that is a constant of the field's type: a number,
// a quoted text, TRUE or FALSE. False for anything the server works out (CURRENT_*,
// 'NOW', expressions) and for dates, whose texts the server reads.
bool SetLiteralDefault(TField* f, const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$)"));
    static const QRegularExpression integer(QStringLiteral(R"(^[-+]?\d+$)"));
    static const QRegularExpression quoted(QStringLiteral(R"(^'((?:[^']|'')*)'$)"));
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: {
        // Both tests are needed: toLongLong reports a number that is too large, and the pattern
        // refuses the surrounding blanks toLongLong would accept. "5.0" is refused and left to the
        // server.
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!integer.match(text).hasMatch() || !ok)
            return false;
        f->SetAsLargeInt(v);
        return true;
    }
    case ftFloat:
    case ftCurrency:
        if (!number.match(text).hasMatch())
            return false;
        f->SetAsFloat(text.toDouble());
        return true;
    case ftBCD:
    case ftFMTBcd:
        if (!number.match(text).hasMatch())
            return false;
        // Passed as text, so no digits are lost on the way through a double.
        f->SetAsBCD(text);
        return true;
    case ftBoolean:
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            f->SetAsBoolean(true);
        else if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            f->SetAsBoolean(false);
        else
            return false;
        return true;
    default:
        break;
    }
    // Dates and the remaining types end here and return false, which leaves their default to the
    // server.
    if (!IsStringFieldType(f->DataType()))
        return false;
    const QRegularExpressionMatch m = quoted.match(text);
    if (!m.hasMatch())
        return false;
    // Doubled quotes inside the text stand for one, so 'it''s' gives it's.
    f->SetAsWideString(m.captured(1).replace(QLatin1String("''"), QLatin1String("'")));
    return true;
}

} // namespace

void TpFIBDataSet::InitNewRecord()
{
    // A queued block row leaves its defaults to the server: a value here would write
    // the row alone.
    if (FBlock || !FPrepareOptions.testFlag(pfImportDefaultValues))
        return;
    for (TField* f : Fields()) {
        const QString def = f->DefaultExpression();
        if (def.isEmpty() || f->ReadOnly())
            continue;
        try {
            // The result is not needed: where false comes back the field was not touched, and the
            // server's default can still apply.
            SetLiteralDefault(f, def);
        } catch (const Exception&) {
            f->Clear(); // too long for the field: the server's default applies
        }
    }
}

void TpFIBDataSet::InternalPost(bool inserting, TRecordBuilder& values,
                                const TRecordView& oldValues)
{
    // In a block insert the row is only queued. It is not read back, and its error shows when the
    // queue is written, not at this post.
    if (FBlock && inserting) {
        QueueBlockRow(values.View());
        return;
    }
    // A change may concern a row that is still queued, so the queue is written first.
    FlushBlockInsert();
    TUpdateSQLGenerator g = Generator();
    const TRecordView now = values.View();
    if (inserting)
        NameNullsGiven(g);
    const TUpdateStatement write = inserting ? g.Insert(now, oldValues) : g.Modify(now, oldValues);
    // Read the row back by its (new) key: triggers and defaults may have set values.
    std::optional<TUpdateStatement> refresh;
    // The row can be read back only if its key is known beforehand. A key still NULL, such as one
    // a trigger fills, or the DB_KEY of a new row rules it out, and the record then keeps the
    // posted values.
    if (FOptions & poRefreshAfterPost) {
        bool keyKnown = true;
        for (const TField* k : g.KeyFieldList(Fields()))
            if (now.IsNull(k->FieldNo()) ||
                (inserting && TUpdateSQLGenerator::IsDBKeyName(k->FieldName())))
                keyKnown = false;
        if (keyKnown)
            refresh = g.Refresh(now, {});
    }
    // The row as read back; the record being posted changes only once the server is done.
    std::optional<TRecordBuilder> fresh;
    // Statement, read-back and commit form one part, so a ServerWork handler can run them
    // together. Nothing in the part touches the record being posted.
    RunServerPart([&](bool& committing) {
        Execute(write, now, inserting ? TRecordView() : oldValues);
        if (refresh) {
            TFIBQuery q;
            q.SetName(Name() + QStringLiteral("_Refresh"));
            q.SetDatabase(FDatabase);
            q.SetTransaction(UpdateTransaction());
            q.SetSQLText(refresh->SQL);
            for (const TUpdateSQLParam& p : refresh->Params)
                SetParamFromField(q.ParamByName(p.Name), p.Field, now);
            q.ExecQuery();
            if (q.Open() && !q.Eof()) {
                // Columns of the refresh select are the generator's fields in order.
                std::vector<TFIBColumnMap> refreshColumns(FColumns.size());
                // The refresh select has columns of its own, so each map entry gets the field's
                // position in g.Fields as its column. FastUtf8 was judged on the main select's
                // columns and is switched off here.
                for (size_t i = 0; i < g.Fields.size(); ++i) {
                    const TField* f = g.Fields[i];
                    TFIBColumnMap c = FColumns[size_t(f->FieldNo())];
                    c.Query = int(i);
                    c.FastUtf8 = false;
                    refreshColumns[size_t(f->FieldNo())] = c;
                }
                // Starts from the posted record so that expressions and columns of other tables
                // keep their values. The generator's fields are set to NULL first, because
                // ReadFIBRow skips a NULL and the posted value would remain.
                fresh.emplace(&Layout());
                fresh->Load(now);
                for (const TField* f : g.Fields)
                    fresh->SetNull(f->FieldNo());
                ReadFIBRow(q, refreshColumns, Fields(), *fresh);
            }
        }
        if (FAutoCommit) {
            // Set before the commit, so whoever runs the part can tell a failed commit from a
            // failed statement. CommitRetaining keeps open cursors of the transaction usable.
            committing = true;
            UpdateTransaction()->CommitRetaining();
        }
    });
    // Reached only if the part did not throw, so a failed post leaves the caller's record as it
    // was.
    if (fresh)
        values.Load(fresh->View());
}

void TpFIBDataSet::InternalDelete(const TRecordView& values)
{
    FlushBlockInsert();
    const TUpdateStatement remove = Generator().Delete(values);
    RunServerPart([&](bool& committing) {
        // The same record serves as new and old, so either kind of parameter finds the row's key.
        Execute(remove, values, values);
        if (FAutoCommit) {
            committing = true;
            UpdateTransaction()->CommitRetaining();
        }
    });
}

// Hands the part to ServerWork if one is set and runs it directly otherwise. The parts refer to
// locals of their callers, and InternalPost reads the result right afterwards, so a handler has to
// finish the part before it returns.
void TpFIBDataSet::RunServerPart(const std::function<void(bool& committing)>& part)
{
    if (ServerWork) {
        ServerWork(part);
        return;
    }
    bool committing = false;
    part(committing);
}

// Writes one record without reading it back and without a commit, even with FAutoCommit set;
// ending the transaction is up to the caller.
void TpFIBDataSet::ApplyRecordUpdate(TUpdateKind kind, const TRecordView& values,
                                     const TRecordView& oldValues)
{
    TUpdateSQLGenerator g = Generator();
    switch (kind) {
    case ukModify:
        Execute(g.Modify(values, oldValues), values, oldValues);
        break;
    case ukInsert:
        NameNullsGiven(g);
        Execute(g.Insert(values, oldValues), values, TRecordView());
        break;
    case ukDelete:
        // A delete looks for the row as the server has it, so the old values serve for both views.
        Execute(g.Delete(oldValues), oldValues, oldValues);
        break;
    }
}

// Replaces the values of the current record without moving the cursor. Other rows stay as they
// were fetched, unless a missing key forces a reopen.
void TpFIBDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    if (IsEmpty())
        return;
    // Read the current row again by its key; without an update table or key,
    // reopen and find it again.
    QStringList keys;
    // A key that can't be worked out counts as none, which leads to the reopening below.
    try {
        keys = FUpdateTable.isEmpty() ? QStringList() : UpdateKeyFields();
    } catch (const Exception&) {
    }
    if (keys.isEmpty()) {
        CloseOpen(true);
        return;
    }
    TUpdateSQLGenerator g = Generator();
    const TRecordView now = ActiveView();
    const TUpdateStatement sel = g.Refresh(now, {});
    TFIBQuery q;
    q.SetName(Name() + QStringLiteral("_Refresh"));
    q.SetDatabase(FDatabase);
    // Reads in the select's transaction, so the row is seen as the dataset's other rows are, and
    // not as in a separate update transaction.
    q.SetTransaction(FTransaction);
    q.SetSQLText(sel.SQL);
    for (const TUpdateSQLParam& p : sel.Params)
        SetParamFromField(q.ParamByName(p.Name), p.Field, now);
    q.ExecQuery();
    if (!q.Open() || q.Eof())
        throw EDatabaseError(
            QStringLiteral("%1: the record was not found in %2 (deleted by another user)")
                .arg(Name(), FUpdateTable));
    // Mapped, and cleared before reading, in the same way as the refresh in InternalPost.
    std::vector<TFIBColumnMap> columns(FColumns.size());
    for (size_t i = 0; i < g.Fields.size(); ++i) {
        TFIBColumnMap c = FColumns[size_t(g.Fields[i]->FieldNo())];
        c.Query = int(i);
        c.FastUtf8 = false;
        columns[size_t(g.Fields[i]->FieldNo())] = c;
    }
    TRecordBuilder fresh(&Layout());
    fresh.Load(now);
    for (const TField* f : g.Fields)
        fresh.SetNull(f->FieldNo());
    ReadFIBRow(q, columns, Fields(), fresh);
    SetCurrentRecordData(fresh);
}

// --- block inserts

namespace {

// The largest block, whatever the limits allow.
constexpr int kMaxBlockRows = 256;

// The exception has to be thrown again to learn its type. The pointer must not be null; anything
// that is not one of the two known types gives "?".
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

} // namespace

// Lives from BeginBlockInsert to EndBlockInsert. Its existence is what tells InternalPost and
// InitNewRecord that a block insert is on.
struct TpFIBDataSet::TBlockState {
    struct TRow {
        TRecordImage Image;
        // The dataset's FBlockTag at the time the row was queued, returned to OnRowError so that
        // the caller can tell which row failed.
        int64_t Tag = 0;
        // Written by the generated INSERT of its set fields, not in a block.
        bool Alone = false;
    };
    TUpdateSQLGenerator Generator;
    // The block's columns and the generator's fields outside them.
    std::vector<const TField*> Fields;
    std::vector<const TField*> Others;
    // Gives the statement that inserts several rows at once; its Rows() is the current size of a
    // block and may shrink.
    TFIBBlockInsert Writer;
    // The one-row INSERT of the block's columns.
    std::unique_ptr<TFIBQuery> Row;
    std::deque<TRow> Queue;
    TBlockRowError OnRowError;
    // Used only without an OnRowError handler. FlushBlockInsert throws it after the remaining rows
    // have been tried.
    std::exception_ptr FirstFailure;
    // Stops a flush from starting inside another one, for example when an error handler calls a
    // method that flushes.
    bool Flushing = false;
};

void TpFIBDataSet::BeginBlockInsert(const QStringList& fieldNames, TBlockRowError onRowError)
{
    CheckActive();
    // Rows of an earlier block are written first, and a failure among them is thrown before the
    // new block begins.
    EndBlockInsert();
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("%1: no database").arg(Name()));
    auto state = std::make_unique<TBlockState>();
    state->Generator = Generator();
    state->OnRowError = std::move(onRowError);
    const TUpdateSQLGenerator& g = state->Generator;
    TFIBTransaction* tr = UpdateTransaction();
    if (!tr->Active())
        tr->StartTransaction();
    QStringList columns, quoted, marks;
    for (const TField* f : g.Fields) {
        const bool computed =
            std::find(g.OnlyIfChanged.begin(), g.OnlyIfChanged.end(), f) != g.OnlyIfChanged.end();
        const bool named = fieldNames.contains(f->FieldName(), Qt::CaseInsensitive);
        // Only named, writable, plain columns go into the block. A row with a value in one of the
        // others is written alone.
        if (!named || computed || f->IsArray()) {
            state->Others.push_back(f);
            continue;
        }
        const QString column = TUpdateSQLGenerator::ColumnOf(f);
        state->Fields.push_back(f);
        columns << column;
        quoted << g.Quote(column);
        marks << QStringLiteral("?");
    }
    // A row written alone names the block's columns too: their NULL stays NULL.
    state->Generator.Named = state->Fields;
    // Without block columns there is nothing to prepare, and each row is written alone by the
    // generator's INSERT.
    if (!state->Fields.empty()) {
        auto row = std::make_unique<TFIBQuery>();
        row->SetName(Name() + QStringLiteral("_BlockRow"));
        row->SetOwnerDataSet(this);
        row->SetDatabase(FDatabase);
        row->SetTransaction(tr);
        row->SetSQLMonitorSupport(FSQLMonitorSupport);
        row->SetSQLText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(g.Quote(FUpdateTable), quoted.join(u','), marks.join(u',')));
        row->Prepare();
        // An estimate of one row's size from the prepared parameters, with 8 bytes added for each:
        // lengths of 4 and 40 give 12 + 48 = 60. Writer.Setup gets it together with the row limit.
        int rowBytes = 0;
        for (int i = 0; i < row->ParamCount(); ++i)
            rowBytes += row->Params(i).SQLLen() + 8;
        state->Row = std::move(row);
        state->Writer.Setup(FDatabase, tr, FUpdateTable, columns, g.Quote, rowBytes, kMaxBlockRows,
                            Name() + QStringLiteral("_Block"));
    }
    // Assigned last, so an error while preparing leaves the dataset out of block mode.
    FBlock = std::move(state);
}

int TpFIBDataSet::BlockInsertQueued() const
{
    return FBlock ? int(FBlock->Queue.size()) : 0;
}

// A size of 1, as with no block columns, makes QueueBlockRow write each row at once.
int TpFIBDataSet::BlockInsertRows() const
{
    return FBlock && !FBlock->Fields.empty() ? FBlock->Writer.Rows() : 1;
}

void TpFIBDataSet::QueueBlockRow(const TRecordView& values)
{
    TBlockState& b = *FBlock;
    // The block's INSERT has no place for a value outside its columns, so a single such value
    // sends the row out alone instead of dropping the value.
    bool alone = b.Fields.empty();
    for (const TField* f : b.Others)
        if (!values.IsNull(f->FieldNo()))
            alone = true;
    // The queue needs its own copy, since the caller's record goes on changing after the post.
    TRecordBuilder copy(&Layout());
    copy.Load(values);
    b.Queue.push_back({copy.Finish(), FBlockTag, alone});
    if (int(b.Queue.size()) >= BlockInsertRows())
        FlushBlockInsert();
}

// Writes the queue in order and leaves it empty. Rows that failed are not kept for another
// attempt; they are reported through OnRowError or by the exception at the end.
void TpFIBDataSet::FlushBlockInsert()
{
    if (!FBlock || FBlock->Queue.empty() || FBlock->Flushing)
        return;
    TBlockState& b = *FBlock;
    b.Flushing = true;
    // Runs on an exception as well, so rows already sent are not sent again by the next flush.
    const auto done = qScopeGuard([&b] {
        b.Queue.clear();
        b.Flushing = false;
    });
    TFIBTransaction* tr = UpdateTransaction();
    if (!tr->Active())
        tr->StartTransaction();
    size_t i = 0;
    while (i < b.Queue.size()) {
        size_t n = 0;
        // Collects the longest run of block rows up to the block size. Take a size of 10 and a
        // queue of two block rows, one alone and one more block row: this gives a block of two,
        // the row alone, and a run of one.
        while (i + n < b.Queue.size() && !b.Queue[i + n].Alone && int(n) < b.Writer.Rows())
            ++n;
        if (n == 0) {
            WriteBlockRow(i);
            ++i;
            continue;
        }
        // One bad row fails the whole block, so its rows are then written singly to find which one
        // it is. Firebird undoes a failed statement completely, so no row is stored twice.
        if (!RunBlock(i, n))
            for (size_t k = 0; k < n; ++k)
                WriteBlockRow(i + k);
        i += n;
    }
    // Committed before a failure is thrown, so the rows that did go in are kept.
    if (FAutoCommit)
        tr->CommitRetaining();
    // Taken out of the state, so the next flush doesn't report the same failure again.
    const std::exception_ptr failure = std::exchange(b.FirstFailure, nullptr);
    if (failure)
        std::rethrow_exception(failure);
}

// Returns false if none of the rows were written, and the caller then writes them singly. True
// means that each row was written or its failure dealt with.
bool TpFIBDataSet::RunBlock(size_t from, size_t count)
{
    TBlockState& b = *FBlock;
    // A single row gains nothing from a block, and the prepared one-row INSERT handles it.
    if (count < 2)
        return false;
    TFIBQuery* q = b.Writer.Block(int(count));
    if (!q) {
        const size_t rows = size_t(b.Writer.Rows());
        // Splitting helps only if the pieces are smaller than this block; without the test, the
        // call below could repeat itself with the same count.
        if (rows < 2 || rows >= count)
            return false;
        // The server took a smaller block: the rows go in pieces of that size.
        for (size_t at = from; at < from + count; at += rows) {
            // The last piece takes what is left: 100 rows with a size of 40 go as 40, 40 and 20.
            // Pieces that fail are written singly here, hence the true at the end.
            const size_t n = std::min(rows, from + count - at);
            if (!RunBlock(at, n))
                for (size_t k = 0; k < n; ++k)
                    WriteBlockRow(at + k);
        }
        return true;
    }
    const int columns = int(b.Fields.size());
    try {
        for (size_t r = 0; r < count; ++r) {
            const TRecordView view = b.Queue[from + r].Image.View(Layout());
            // Parameters run row by row: with 3 columns, column 1 of row 2 is number 7, all
            // counted from 0.
            for (int c = 0; c < columns; ++c)
                SetParamFromField(q->Params(int(r) * columns + c), b.Fields[size_t(c)], view);
        }
        q->ExecQuery();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TpFIBDataSet::WriteBlockRow(size_t index)
{
    TBlockState& b = *FBlock;
    const TRecordView view = b.Queue[index].Image.View(Layout());
    try {
        // Such a row uses the generator's INSERT with its own set of fields, through UpdateQuery
        // and not through the block's prepared row.
        if (b.Queue[index].Alone) {
            Execute(b.Generator.Insert(view), view, TRecordView());
            return;
        }
        for (size_t c = 0; c < b.Fields.size(); ++c)
            SetParamFromField(b.Row->Params(int(c)), b.Fields[c], view);
        b.Row->ExecQuery();
    } catch (const std::exception&) {
        // The failure goes no further from here, so the rows after this one are still written.
        // With a handler it is only reported; without one, the first failure is kept for the end
        // of the flush.
        BlockRowFailed(index, failureText(std::current_exception()));
        if (!b.OnRowError && !b.FirstFailure)
            b.FirstFailure = std::current_exception();
    }
}

void TpFIBDataSet::BlockRowFailed(size_t index, const QString& message)
{
    TBlockState& b = *FBlock;
    if (b.OnRowError)
        b.OnRowError(b.Queue[index].Tag, message);
}

void TpFIBDataSet::EndBlockInsert()
{
    if (!FBlock)
        return;
    // The failure is held back until the state is gone, so block mode ends even if the last rows
    // can't be written.
    std::exception_ptr failure;
    try {
        FlushBlockInsert();
    } catch (...) {
        failure = std::current_exception();
    }
    FBlock.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace harlock
