/*
 * Writes imported rows to an InterBase or Firebird table with SQL, one row at a time or in blocks.
 * DoBeforeImport settles the connection and transaction, checks the table and, for batches, maps
 * the columns and makes a work table unless rows are simply inserted. A finished row then goes to
 * ExecuteRow, or is converted by AddBatchRow and held until DoNeedCommit has FlushBatch write the
 * block under a savepoint. Both paths convert text through FieldValue and reuse the prepared
 * statements of QueryFor. EndRun releases the statements and drops the work table, before a new
 * run and on destruction.
 */
#include "dataio/import/IBImportEngine.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "importkit/base/Sorrel3Formats.h"
#include "importkit/base/Sorrel3Utils.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/RdbFieldTypes.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibTypes.h"

#include <cmath>
#include <limits>

namespace harlock {

namespace {

// Statements kept prepared at a time in single-command mode.
constexpr int kMaxKeptQueries = 64;
const QString kSavePoint = QStringLiteral("IMPORT_BLOCK");
const QString kFieldNotFound =
    QStringLiteral("Column %s is defined in the MAP is not found in the import destination.");

// The ways FieldValue converts a text. Int32 stands apart from Integer because it alone has a
// range check and accepts the true and false words; Exact stands apart from Float because its
// digits travel as text.
enum class TKind { Integer, Int32, Boolean, Float, Exact, Date, Time, DateTime, Text };

TKind KindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        return TKind::Integer;
    case ftInteger:
        return TKind::Int32;
    case ftBoolean:
        return TKind::Boolean;
    case ftFloat:
        return TKind::Float;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TKind::Exact;
    case ftDate:
        return TKind::Date;
    case ftTime:
        return TKind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return TKind::DateTime;
    default:
        // Types not listed land here, BLOB and byte fields among them, so FieldValue deals with
        // binary fields before it looks at the kind.
        return TKind::Text;
    }
}

bool IsNumericOrDate(TFieldType type)
{
    // Boolean counts as well: for IsNullValue this means a field where blank text cannot be a
    // value.
    const TKind kind = KindOf(type);
    return kind != TKind::Text;
}

QString Fill(const QString& format, const QString& value)
{
    QString text = format;
    return text.replace(QStringLiteral("%s"), value);
}

QString FieldNotFound(const QString& name)
{
    return Fill(LocalizeString(QStringLiteral("sFieldNotFound"), kFieldNotFound), name);
}

QString MessageOf(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

QVariant DateValue(TKind kind, TDateTime value)
{
    // One stamp is made for the three kinds and then cut down: a date column gets the date part
    // alone, a time column the time part, a timestamp both.
    const TFIBTimeStamp stamp = TFIBTimeStamp::fromDateTime(value);
    switch (kind) {
    case TKind::Date:
        return stamp.Date;
    case TKind::Time: {
        // A stamp without a date binds as a TIME with the server's 1/10000 second.
        TFIBTimeStamp time;
        time.Time = stamp.Time;
        return QVariant::fromValue(time);
    }
    default:
        return QVariant::fromValue(stamp);
    }
}

// RDB$FIELD_TYPE codes.
enum : int { kNumericSubType = 1, kDecimalSubType = 2, kTextBlobSubType = 1 };

// The SQL type of a column from its RDB$FIELDS row.
QString ColumnType(const QStringList& r)
{
    // The row holds name, type, sub type, length, precision, scale, character length and character
    // set, in the order of CreateTempTable's select. A NULL arrives as empty text, which toInt
    // turns into 0.
    const int type = r[1].toInt();
    const int subType = r[2].toInt();
    const int length = r[3].toInt();
    const int precision = r[4].toInt();
    // The system table stores the scale as a negative power of ten: -2 there becomes 2 here, as in
    // NUMERIC(15,2).
    const int scale = -r[5].toInt();
    // The field length is in bytes, the declaration needs characters: a VARCHAR(20) in UTF8 has
    // length 80 and character length 20. The byte length serves only when no character length is
    // stored.
    const int chars = r[6].isEmpty() ? length : r[6].toInt();
    const QString charset = r[7].trimmed();
    const QString withSet =
        charset.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + charset;
    // Exact numbers are stored as integers with a scale, so the sub type or a scale tells them
    // from plain integers. Type rftBigint with sub type 1, precision 15 and scale 2 gives
    // NUMERIC(15,2); with precision 0 it gives NUMERIC(18,2), and with sub type 0 and scale 0 it
    // gives BIGINT.
    auto exact = [&](const char* integer, int defaultPrecision) {
        if (subType != kNumericSubType && subType != kDecimalSubType && scale == 0)
            return QString::fromLatin1(integer);
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == kDecimalSubType ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precision > 0 ? precision : defaultPrecision)
            .arg(scale);
    };
    switch (type) {
    case rftSmallint:
        return exact("SMALLINT", 4);
    case rftInteger:
        return exact("INTEGER", 9);
    case rftBigint:
        return exact("BIGINT", 18);
    case rftFloat:
        return QStringLiteral("FLOAT");
    case rftDouble:
        return QStringLiteral("DOUBLE PRECISION");
    case rftDate:
        return QStringLiteral("DATE");
    case rftTime:
        return QStringLiteral("TIME");
    case rftTimestamp:
        return QStringLiteral("TIMESTAMP");
    case rftFbBoolean:
        return QStringLiteral("BOOLEAN");
    case rftChar:
        return QStringLiteral("CHAR(%1)").arg(chars) + withSet;
    case rftVarchar:
        return QStringLiteral("VARCHAR(%1)").arg(chars) + withSet;
    case rftBlob:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType) +
               (subType == kTextBlobSubType ? withSet : QString());
    default:
        // Raised while the definitions are still being gathered, so no work table has been created
        // at that point.
        throw Exception(
            QStringLiteral("Unsupported data type %1 of column %2").arg(type).arg(r[0].trimmed()));
    }
}

} // namespace

// Turns a failed statement into text for the caller to test. LastError is cleared first, so an
// earlier failure of the same kept query is not taken for a new one; exceptions of other types
// still pass through.
void TImportQuery::ExecuteCapturingError()
{
    LastError.clear();
    try {
        ExecQuery();
    } catch (const Exception& e) {
        LastError = e.Message();
    }
}

// ---------------------------------------------------------------------------------------

TIBImportEngine::TIBImportEngine(QObject* parent) : TImportEngine(parent) {}

TIBImportEngine::~TIBImportEngine()
{
    // EndRun raises when the work table cannot be dropped, and an exception that left a destructor
    // would end the program.
    try {
        EndRun();
    } catch (...) {
    }
}

const IIBNameRules* TIBImportEngine::NameRules() const
{
    // A cast across to the interface: null when no database is set or when it does not implement
    // the name rules.
    return dynamic_cast<const IIBNameRules*>(Database.data());
}

QString TIBImportEngine::Quote(const QString& name) const
{
    return QuoteName(NameRules(), name);
}

TField* TIBImportEngine::FindDestinationField(const QString& name) const
{
    return Destination ? Destination->FindField(name) : nullptr;
}

// Keeps prepared statements under their full SQL text, so rows of the same shape share one.
// FQueries finds them and FOwnedQueries owns them. The returned pointer is good only until a later
// call fills the limit or EndRun runs, so a caller finishes with one query before it asks for
// another.
TImportQuery* TIBImportEngine::QueryFor(const QString& sql)
{
    if (TImportQuery* kept = FQueries.value(sql))
        return kept;
    // At 64 statements the whole store is emptied instead of one entry being picked; the 65th
    // distinct text starts it afresh.
    if (FQueries.size() >= kMaxKeptQueries) {
        FQueries.clear();
        FOwnedQueries.clear();
    }
    auto query = std::make_unique<TImportQuery>();
    query->SetName(QStringLiteral("ImportQuery"));
    query->SetDatabase(FConnection);
    query->SetTransaction(FTransaction);
    query->SetParamCheck(false);
    query->SetSQLText(sql);
    // If preparing raises, the local owner frees the query and nothing is stored under this text.
    query->Prepare();
    TImportQuery* result = query.get();
    FOwnedQueries.push_back(std::move(query));
    FQueries.insert(sql, result);
    return result;
}

int64_t TIBImportEngine::Run(const QString& sql)
{
    TImportQuery* query = QueryFor(sql);
    query->ExecQuery();
    // The count belongs to the execution just made, so it is taken before the query is closed.
    const int64_t rows = query->RowsChanged();
    query->Close();
    return rows;
}

// Gives one parameter its value. An invalid or null variant becomes SQL NULL, and text that the
// parameter does not take as a literal falls back to SetValue, the path of numbers, stamps and
// bytes.
void TIBImportEngine::Bind(TFIBXSQLVAR& param, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        param.Clear();
        return;
    }
    if (value.metaType().id() == QMetaType::QString) {
        // The server converts the text as it would a literal of the column's type.
        if (!param.SetAsTextLiteral(value.toString()))
            param.SetValue(value);
        return;
    }
    param.SetValue(value);
}

// --- run hooks

void TIBImportEngine::DoBeforeImport(TSorrel3& component)
{
    TImportEngine::DoBeforeImport(component);
    // Must come before FConnection is replaced below: a work table left by an earlier run has to
    // be dropped on the connection it was made on.
    EndRun();
    auto* dataSet = qobject_cast<TpFIBDataSet*>(Destination.data());
    auto* database = qobject_cast<TIFDatabase*>(Database.data());
    // The destination dataset comes first, so the statements share the transaction that the caller
    // commits. The database's internal transaction serves only when the destination is not such a
    // dataset.
    FConnection = dataSet ? dataSet->Database() : database ? database->GetFIBDatabase() : nullptr;
    FTransaction = dataSet    ? dataSet->Transaction()
                   : database ? database->GetInternalTransaction()
                              : nullptr;
    // This mode sends no statements from this class, so a missing connection is no error for it.
    if (ImportModeType == imtUniversal)
        return;
    if (!FConnection || !FTransaction)
        throw Exception(QStringLiteral("The import destination has no database connection"));
    if (!FTransaction->Active()) {
        // The database starts its own internal transaction through its own method. The second test
        // then starts a transaction that belongs to a dataset, or one that this call left
        // inactive.
        if (database && database->GetInternalTransaction() == FTransaction.data())
            database->StartTransaction(false);
        if (!FTransaction->Active())
            FTransaction->StartTransaction();
    }
    // The table must exist for the statements written from the rows.
    {
        TImportQuery* probe =
            QueryFor(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
        // The name is bound as it stands, unquoted, so its letter case must match the stored name.
        // The blanks that pad the stored CHAR do not matter in the comparison.
        probe->Params(0).SetAsString(TableName);
        probe->ExecQuery();
        const bool found = !probe->Eof();
        probe->Close();
        if (TableName.isEmpty() || !found)
            throw Exception(Fill(QStringLiteral("Table %s not found"), TableName));
    }
    if (ImportModeType != imtBatchInsert)
        return;
    // Entry i stands for column i of the component's row. AddBatchRow reads values by this
    // position, and the statements take the field's own spelling of the name, not the map's.
    FBatchColumns.clear();
    const TSorrelRow& row = component.Row();
    for (int i = 0; i < row.Count(); ++i) {
        const TSorrelCol& col = row.Items(i);
        const TField* field = FindDestinationField(col.Name);
        if (!field)
            throw Exception(FieldNotFound(col.Name));
        FBatchColumns.push_back({field->FieldName(), field});
    }
    // Plain inserts go straight to the target. The other modes must compare a block with the
    // target, so its rows are first gathered in a work table that can be joined.
    if (Options()->ImportMode != qimInsertAll) {
        FTempTableCreated = true;
        CreateTempTable();
    }
}

void TIBImportEngine::DoImportRowComplete(TSorrel3& component, TSorrelRow& row)
{
    TImportEngine::DoImportRowComplete(component, row);
    if (ImportModeType == imtBatchInsert)
        AddBatchRow(row);
    else if (ImportModeType == imtSingleCommands)
        ExecuteRow(component, row);
}

void TIBImportEngine::DoNeedCommit(TSorrel3& component)
{
    // The held rows must be in the transaction before the base class handles the commit request,
    // or the commit would miss them.
    if (ImportModeType == imtBatchInsert)
        FlushBatch();
    TImportEngine::DoNeedCommit(component);
}

void TIBImportEngine::DoAfterImport(TSorrel3& component)
{
    TImportEngine::DoAfterImport(component);
    // Rows of a stopped run's last partial block are not written.
    FBatch.clear();
}

void TIBImportEngine::EndRun()
{
    // Prepared statements go first: the server refuses to drop a table while statements still use
    // it. The lookup is cleared ahead of the owners so that it holds no dead pointers.
    FQueries.clear();
    FOwnedQueries.clear();
    FWriter.Clear();
    FWriterReady = false;
    FRowInsert.reset();
    FBatch.clear();
    if (!FTempTableCreated)
        return;
    // Flag and name are reset before the drop, so a drop that raises is not tried again by the
    // next EndRun.
    FTempTableCreated = false;
    const QString name = std::exchange(FTempTableName, QString());
    // No name means the work table was never begun, and without a live connection a drop cannot be
    // sent.
    if (name.isEmpty() || !FConnection || !FConnection->Connected())
        return;
    // The drop waits a little for the server's own use of the table (its garbage
    // collection of the rows the run wrote) to end.
    TFIBTransaction own;
    own.SetName(QStringLiteral("ImportDropTable"));
    own.SetDefaultDatabase(FConnection);
    own.SetTRParams({QStringLiteral("write"), QStringLiteral("wait"),
                     QStringLiteral("lock_timeout=10"), QStringLiteral("read_committed"),
                     QStringLiteral("rec_version")});
    // A transaction of its own keeps the drop apart from the run's transaction, whose work is
    // neither committed nor undone by it.
    own.StartTransaction();
    try {
        FConnection->ExecuteImmediate(QStringLiteral("DROP TABLE ") + Quote(name), &own);
        own.Commit();
    } catch (...) {
        // A failed drop or commit can leave the transaction open; it is rolled back before the
        // error goes on to the caller.
        if (own.Active())
            own.Rollback();
        throw;
    }
}

void TIBImportEngine::CreateTempTable()
{
    FTempTableName = GenerateTempTableName();
    // Computed columns are left out because they cannot be written. The left join keeps columns
    // without a character set, such as numbers and dates, which an inner join would lose.
    TImportQuery* columns = QueryFor(QStringLiteral(
        "SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, "
        "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, "
        "CS.RDB$CHARACTER_SET_NAME "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL ORDER BY "
        "RF.RDB$FIELD_POSITION"));
    columns->Params(0).SetAsString(TableName);
    columns->ExecQuery();
    QStringList definitions;
    while (!columns->Eof()) {
        QStringList r;
        for (int i = 0; i < 8; ++i)
            r << (columns->Fields(i).IsNull() ? QString() : columns->Fields(i).AsString());
        // Only the name and type are copied, without NOT NULL, defaults or keys. The work table
        // thus takes rows whose unmapped columns stay NULL, and the target's own rules apply when
        // the mode's statements run.
        definitions << Quote(r[0].trimmed()) + QLatin1Char(' ') + ColumnType(r);
        columns->Next();
    }
    columns->Close();
    // A table is usable only once its definition is committed, so it is made on a
    // transaction of its own; it holds no data until the run's blocks fill it.
    FConnection->ExecuteImmediate(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(Quote(FTempTableName), definitions.join(u',')));
}

// --- single commands

const TSorrelFormatSettings& TIBImportEngine::RunSettings() const
{
    // While a component runs, its settings in force decide how text is read.
    if (TSorrel3* running = RunningComponent())
        return running->Formats().InForce();
    // Outside a run the settings are built anew from Formats on each call. They live in one shared
    // member, so a returned reference shows the values of the latest call.
    FOutsideRun = TSorrelFormatSettings();
    FOutsideRun.Format.DecimalSeparator = Formats()->DecimalSeparator;
    FOutsideRun.ThousandSeparator = Formats()->ThousandSeparator;
    FOutsideRun.BooleanTrue = Formats()->BooleanTrue;
    FOutsideRun.BooleanFalse = Formats()->BooleanFalse;
    FOutsideRun.NullValues = Formats()->NullValues;
    return FOutsideRun;
}

// Decides whether a text stands for NULL. Empty text does unless keepEmpty is set; even then a
// number, date or boolean field takes blank text as NULL. Two spaces are therefore NULL for a date
// but remain a value for a text field, unless the list of null texts holds them.
bool TIBImportEngine::IsNullValue(const TField* field, const QString& text, bool keepEmpty) const
{
    if (text.isEmpty() && !keepEmpty)
        return true;
    if (field && IsNumericOrDate(field->DataType()) && text.trimmed().isEmpty())
        return true;
    return SorrelListContains(RunSettings().NullValues, text);
}

QVariant TIBImportEngine::ConvertValue(const QString& text, const QString& fieldName,
                                       bool keepEmpty, bool binary)
{
    const TField* field = FindDestinationField(fieldName);
    if (!field)
        throw Exception(FieldNotFound(fieldName));
    // A conversion error gains the field name and the offending text, since the inner message
    // alone would not tell which column failed.
    try {
        return FieldValue(field, text, keepEmpty, binary);
    } catch (const std::exception& e) {
        throw Exception(SorrelValueError(field->FieldName(), text, MessageOf(e)));
    }
}

// Turns one text into the value to bind, or an invalid variant for NULL. The null test comes
// first, so null texts are never parsed as numbers or dates. A text that does not fit the field
// raises, and the callers add the field name to the message.
QVariant TIBImportEngine::FieldValue(const TField* field, const QString& text, bool keepEmpty,
                                     bool binary)
{
    const TSorrelFormatSettings& settings = RunSettings();
    if (IsNullValue(field, text, keepEmpty))
        return QVariant();
    if (IsBlobOrBytesFieldType(field->DataType()) && !IsTextBlobFieldType(field->DataType())) {
        // Bytes as read, or the Base64 the export writes for a binary BLOB.
        if (binary)
            return SorrelStrToBlobValue(text, true);
        // Only a BLOB is tried as Base64. Text that does not decode goes on to the Text kind below
        // and is returned unchanged.
        if (QByteArray bytes; field->DataType() == ftBlob && SorrelTryBase64(text, bytes))
            return bytes;
    }
    QString value = text;
    const TKind kind = KindOf(field->DataType());
    // DBF numbers are written with a point whatever the format settings say. With a comma as the
    // separator, 12.5 becomes 12,5 here so that the parsers below accept it.
    if (ImportType() == itDBF && Formats()->DecimalSeparator != QLatin1Char('.') &&
        (kind == TKind::Integer || kind == TKind::Int32 || kind == TKind::Float ||
         kind == TKind::Exact)) {
        const qsizetype dot = value.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            value[dot] = Formats()->DecimalSeparator;
    }
    const QString trimmed = value.trimmed();
    auto failed = [&](const char* type) {
        return Exception(QStringLiteral("Unable to convert from string value %1 to %2")
                             .arg(value, QLatin1String(type)));
    };
    switch (kind) {
    case TKind::Integer:
    case TKind::Int32: {
        int64_t whole = 0;
        if (SorrelTextToInt64(trimmed, settings, whole)) {
            // The parser works in 64 bits, so 3000000000 is read without trouble and must be
            // refused here for a 32-bit column.
            if (kind == TKind::Int32 && (whole < std::numeric_limits<int32_t>::min() ||
                                         whole > std::numeric_limits<int32_t>::max()))
                throw Exception(QStringLiteral("%1 is out of the range of an integer").arg(value));
            return qlonglong(whole);
        }
        // The word lists are tried only after the number parser gave up, so a text that parses as
        // a number keeps its numeric value even if a list contains it.
        if (kind == TKind::Int32) {
            if (SorrelListContains(settings.BooleanTrue, trimmed))
                return 1;
            if (SorrelListContains(settings.BooleanFalse, trimmed))
                return 0;
        }
        throw failed("integer");
    }
    case TKind::Boolean:
        // The plain words true and false work in any letter case, whatever the lists hold. The
        // true side is tested first and wins for a word found in both lists.
        if (trimmed.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
            SorrelListContains(settings.BooleanTrue, trimmed))
            return true;
        if (trimmed.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 ||
            SorrelListContains(settings.BooleanFalse, trimmed))
            return false;
        throw failed("boolean");
    case TKind::Float:
    case TKind::Exact: {
        double number = 0;
        // For an exact number the double only proves that the text is a number; its rounded value
        // is not used.
        if (!SorrelTextToDouble(trimmed, settings, number))
            throw failed("float");
        if (kind == TKind::Float)
            return number;
        // Exact numbers go as text, so the server keeps every digit.
        QString exact = SorrelNumberText(trimmed, settings);
        // SQL literals need a point: with a comma as the separator, 1234,50 is sent as 1234.50.
        if (settings.Format.DecimalSeparator != QLatin1Char('.'))
            exact.replace(settings.Format.DecimalSeparator, QLatin1Char('.'));
        return exact;
    }
    case TKind::Date:
    case TKind::Time:
    case TKind::DateTime: {
        TDateTime parsed = 0;
        // The untrimmed text is parsed as a full date and time, whatever the kind; DateValue then
        // drops the part that the column does not hold.
        if (!TryTextToDateTime(NoBreakToSpace(value), settings.Format, parsed))
            throw failed(kind == TKind::Date ? "date" : kind == TKind::Time ? "time" : "timestamp");
        return DateValue(kind, parsed);
    }
    case TKind::Text:
        break;
    }
    // Text goes back untrimmed, so its leading and trailing blanks reach the column.
    return value;
}

// Builds the pieces of the INSERT, UPDATE, DELETE and key lookup in one pass. NULL is written into
// the SQL and gets no parameter. Leaving quoting aside, key ID = 5 with an empty NAME in update
// mode gives fields ID,NAME with values ?,NULL, the set list NAME = NULL and the condition ID = ?.
// The parameter lists then name only ID, once for the values and once for the condition.
void TIBImportEngine::BuildStatementParts(const TSorrelRow& row, TPreparedSQLStatementParts& parts)
{
    parts = {};
    const QStringList keys = Options()->KeyColumns;
    const TSorrelMode mode = Options()->ImportMode;
    const bool update = mode == qimUpdate || mode == qimUpdateOrInsert;
    const bool remove = mode == qimDelete || mode == qimDeleteOrInsert;
    const QString prefix = QString(QChar(0x0412)) + QChar(0x00A0);
    for (int i = 0; i < row.Count(); ++i) {
        const TSorrelCol& col = row.Items(i);
        QString cleaned = col.Value;
        // Repeated leading pairs of these two characters are dropped for the null test; col.Value
        // itself is left as it is.
        while (cleaned.size() >= 2 && cleaned.startsWith(prefix))
            cleaned.remove(0, 2);
        const TField* field = FindDestinationField(col.Name);
        if (!field)
            throw Exception(FieldNotFound(col.Name));
        const bool null = IsNullValue(field, cleaned, col.KeepEmpty);
        const QString name = Quote(field->FieldName());
        const QString expression = null ? QStringLiteral("NULL") : QStringLiteral("?");
        auto add = [&](QString& list, QStringList& params, const QString& item,
                       const QString& separator) {
            if (!list.isEmpty())
                list += separator;
            list += item;
            if (!null)
                params << col.Name;
        };
        // Fields and Values grow together, so position n of one always belongs to position n of
        // the other; only the parameter list skips nulls.
        add(parts.Fields, parts.ValueParams, name, QStringLiteral(","));
        parts.Values += (parts.Values.isEmpty() ? QString() : QStringLiteral(",")) + expression;
        const bool key = keys.contains(col.Name, Qt::CaseInsensitive);
        if (update && !key)
            add(parts.SetList, parts.SetParams, name + QStringLiteral(" = ") + expression,
                QStringLiteral(","));
        // A null key becomes a comparison with NULL, which is true for no row. Such a row finds no
        // match, and the modes that can insert then insert it.
        if ((update || remove || mode == qimInsertNew) && key)
            add(parts.Condition, parts.ConditionParams, name + QStringLiteral(" = ") + expression,
                QStringLiteral(" AND "));
    }
}

void TIBImportEngine::ExecuteRow(TSorrel3& component, const TSorrelRow& row)
{
    if (OnProcessedRows)
        OnProcessedRows(*this);
    // A stop that came with this row's report ends the run before the row is written.
    if (component.Canceled())
        return;
    try {
        TPreparedSQLStatementParts parts;
        BuildStatementParts(row, parts);
        const QString table = Quote(TableName);
        // A one-row INSERT writes its row or fails: only updates and deletes ask the count.
        auto execute = [&](const QString& sql, const QStringList& params,
                           bool counted = true) -> int64_t {
            TImportQuery* query = QueryFor(sql);
            // Parameter i takes the column named at position i of the list, so the list must
            // follow the order of the question marks in the SQL.
            for (int i = 0; i < params.size() && i < query->ParamCount(); ++i) {
                const TSorrelCol* col = row.FindCol(params[i]);
                Bind(query->Params(i), ConvertValue(col ? col->Value : QString(), params[i],
                                                    col && col->KeepEmpty, col && col->Binary));
            }
            query->ExecuteCapturingError();
            if (!query->LastError.isEmpty())
                throw Exception(query->LastError);
            const int64_t rows = counted ? query->RowsAffected() : 1;
            query->Close();
            return rows;
        };
        auto insert = [&] {
            const int64_t rows = execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, parts.Fields, parts.Values),
                                         parts.ValueParams, false);
            if (rows > 0)
                ReportRecords(irkInserted, int(rows));
        };
        switch (Options()->ImportMode) {
        case qimInsertAll:
            insert();
            break;
        case qimInsertNew: {
            bool exists = false;
            // When no key column is mapped there is nothing to look up, and the row is inserted.
            if (!parts.Condition.isEmpty()) {
                TImportQuery* query = QueryFor(
                    QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, parts.Condition));
                for (int i = 0; i < parts.ConditionParams.size() && i < query->ParamCount(); ++i) {
                    const TSorrelCol* col = row.FindCol(parts.ConditionParams[i]);
                    Bind(query->Params(i),
                         ConvertValue(col ? col->Value : QString(), parts.ConditionParams[i],
                                      col && col->KeepEmpty, col && col->Binary));
                }
                query->ExecQuery();
                // One matching row is enough: not being at the end after the first fetch means
                // that the key exists.
                exists = !query->Eof();
                query->Close();
            }
            if (!exists)
                insert();
            break;
        }
        case qimUpdate:
        case qimUpdateOrInsert: {
            int64_t rows = 0;
            // With only key columns mapped there is nothing to set: no UPDATE is sent and the
            // count stays 0.
            if (!parts.SetList.isEmpty())
                rows = execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                   .arg(table, parts.SetList, parts.Condition),
                               parts.SetParams + parts.ConditionParams);
            if (rows > 0)
                ReportRecords(irkUpdated, int(rows));
            else if (Options()->ImportMode == qimUpdateOrInsert)
                insert();
            break;
        }
        case qimDelete:
        case qimDeleteOrInsert: {
            const int64_t rows =
                execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, parts.Condition),
                        parts.ConditionParams);
            // A row that found its match has done its work by deleting it; its own values are
            // inserted only when nothing was deleted.
            if (rows > 0)
                ReportRecords(irkDeleted, int(rows));
            else if (Options()->ImportMode == qimDeleteOrInsert)
                insert();
            break;
        }
        }
    } catch (const std::exception& e) {
        // The failure stays with this row and the run continues. The server undoes a failed
        // statement by itself, so no savepoint is needed here.
        ReportError(MessageOf(e));
    }
}

// --- batches

void TIBImportEngine::AddBatchRow(const TSorrelRow& row)
{
    // Progress is reported before the conversion, so a row that fails to convert is counted as
    // processed too.
    if (OnProcessedRows)
        OnProcessedRows(*this);
    std::vector<QVariant> values;
    values.reserve(FBatchColumns.size());
    try {
        for (size_t c = 0; c < FBatchColumns.size(); ++c) {
            // A row shorter than the mapped columns gets NULL for the missing ones, which keeps
            // the held rows equally wide for WriteBatchRows.
            const TSorrelCol* col = int(c) < row.Count() ? &row.Items(int(c)) : nullptr;
            if (!col) {
                values.push_back(QVariant());
                continue;
            }
            const TField* field = FBatchColumns[c].Field;
            try {
                values.push_back(FieldValue(field, col->Value, col->KeepEmpty, col->Binary));
            } catch (const std::exception& e) {
                throw Exception(SorrelValueError(field->FieldName(), col->Value, MessageOf(e)));
            }
        }
    } catch (const std::exception& e) {
        // The row fails alone; the block goes on without it.
        ReportError(MessageOf(e));
        return;
    }
    FBatch.push_back(std::move(values));
    QThread::yieldCurrentThread();
}

// Joins target D and work table S on the mapped key columns, for example D.ID = S.ID AND D.LANG =
// S.LANG before quoting. The result is empty when no key is mapped, and RunModeStatements refuses
// that.
QString TIBImportEngine::KeyCondition() const
{
    QStringList items;
    for (const TBatchColumn& c : FBatchColumns)
        if (Options()->KeyColumns.contains(c.Column, Qt::CaseInsensitive)) {
            const QString name = Quote(c.Column);
            items << QStringLiteral("D.%1 = S.%1").arg(name);
        }
    return items.join(QStringLiteral(" AND "));
}

// Lists the columns in FBatchColumns order, with or without an alias. The insert list and the
// select list both come from here, so their positions agree.
QString TIBImportEngine::ColumnList(const QString& alias) const
{
    QStringList names;
    for (const TBatchColumn& c : FBatchColumns)
        names << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + Quote(c.Column);
    return names.join(u',');
}

void TIBImportEngine::WriteBatchRows()
{
    // Plain inserts write the final table at once; in the other modes the rows wait in the work
    // table for RunModeStatements.
    const QString target = Options()->ImportMode == qimInsertAll ? TableName : FTempTableName;
    const int columns = int(FBatchColumns.size());
    // Prepared on the first block and reused until EndRun resets the flag, since target and
    // columns do not change within a run.
    if (!FWriterReady) {
        QStringList names;
        for (const TBatchColumn& c : FBatchColumns)
            names << c.Column;
        FRowInsert = std::make_unique<TImportQuery>();
        FRowInsert->SetName(QStringLiteral("ImportRow"));
        FRowInsert->SetDatabase(FConnection);
        FRowInsert->SetTransaction(FTransaction);
        FRowInsert->SetParamCheck(false);
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks << QStringLiteral("?");
        FRowInsert->SetSQLText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(Quote(target), ColumnList(QString()), marks.join(u',')));
        FRowInsert->Prepare();
        // The row size given to the writer is the declared length plus 8 bytes for each parameter:
        // lengths 4 and 20 make 12 + 28 = 40 bytes.
        int rowBytes = 0;
        for (int i = 0; i < FRowInsert->ParamCount(); ++i)
            rowBytes += FRowInsert->Params(i).SQLLen() + 8;
        FWriter.Setup(
            FConnection, FTransaction, target, names, [this](const QString& n) { return Quote(n); },
            rowBytes, std::max(2, Options()->CommitRecCount), QStringLiteral("ImportBlock"));
        FWriterReady = true;
    }
    size_t at = 0;
    while (at < FBatch.size()) {
        const size_t left = FBatch.size() - at;
        // With 250 rows held and a writer size of 100, the blocks take 100, 100 and 50 rows. A
        // single row left over goes through the one-row insert.
        const int rows = int(std::min<size_t>(left, size_t(FWriter.Rows())));
        TFIBQuery* block = rows >= 2 ? FWriter.Block(rows) : nullptr;
        if (!block && rows >= 2 && FWriter.Rows() < rows)
            continue; // the server takes smaller blocks: try again with that size
        if (block) {
            // The block's parameters run row after row: with 3 columns, row 2 and column 1, both
            // counted from 0, is parameter 7.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    Bind(block->Params(r * columns + c), FBatch[at + size_t(r)][size_t(c)]);
            block->ExecQuery();
            at += size_t(rows);
            continue;
        }
        // Also the way forward when no block can be had and the writer did not lower its size: one
        // row is written, so the loop always advances.
        for (int c = 0; c < columns; ++c)
            Bind(FRowInsert->Params(c), FBatch[at][size_t(c)]);
        FRowInsert->ExecQuery();
        ++at;
    }
}

void TIBImportEngine::RunModeStatements()
{
    const QString table = Quote(TableName);
    const QString temp = Quote(FTempTableName);
    const QString condition = KeyCondition();
    const TSorrelMode mode = Options()->ImportMode;
    // The rows are already in the target, so only their number is reported.
    if (mode == qimInsertAll) {
        ReportRecords(irkInserted, int(FBatch.size()));
        return;
    }
    // Raised inside FlushBatch's try, so the rows just written to the work table are undone and
    // the message is reported for the block.
    if (condition.isEmpty())
        throw Exception(QStringLiteral("No key column is mapped"));
    // Inserts the work rows whose key the target does not have. It serves both qimInsertNew and
    // the second half of qimUpdateOrInsert.
    const QString insertNew =
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 S WHERE NOT EXISTS "
                       "(SELECT 1 FROM %1 D WHERE %5)")
            .arg(table, ColumnList(QString()), ColumnList(QStringLiteral("S")), temp, condition);
    auto report = [this](uint8_t kind, int64_t rows) {
        if (rows > 0)
            ReportRecords(kind, int(rows));
    };
    switch (mode) {
    case qimInsertNew:
        report(irkInserted, Run(insertNew));
        break;
    case qimUpdate:
    case qimUpdateOrInsert: {
        QStringList set;
        for (const TBatchColumn& c : FBatchColumns)
            if (!Options()->KeyColumns.contains(c.Column, Qt::CaseInsensitive))
                set << QStringLiteral("%1 = S.%1").arg(Quote(c.Column));
        // A MERGE updates the matched rows in one statement. It is left out when only key columns
        // are mapped, because its SET list would be empty.
        if (!set.isEmpty())
            report(irkUpdated,
                   Run(QStringLiteral(
                           "MERGE INTO %1 D USING %2 S ON (%3) WHEN MATCHED THEN UPDATE SET %4")
                           .arg(table, temp, condition, set.join(u','))));
        // The insert must follow the update: done first, it would make the new rows match, and
        // they would be updated and counted a second time.
        if (mode == qimUpdateOrInsert)
            report(irkInserted, Run(insertNew));
        break;
    }
    case qimDelete:
        report(irkDeleted,
               Run(QStringLiteral("DELETE FROM %1 D WHERE EXISTS (SELECT 1 FROM %2 S WHERE %3)")
                       .arg(table, temp, condition)));
        break;
    case qimDeleteOrInsert: {
        // Rows with a match are deleted, the others inserted, as row by row.
        auto count = [this](const QString& sql) {
            TImportQuery* query = QueryFor(sql);
            query->ExecQuery();
            const int64_t rows = query->Fields(0).AsInt64();
            query->Close();
            return rows;
        };
        // Counted before the MERGE, which changes the target and with it the answer.
        const int64_t unmatched =
            count(QStringLiteral(
                      "SELECT COUNT(*) FROM %1 S WHERE NOT EXISTS (SELECT 1 FROM %2 D WHERE %3)")
                      .arg(temp, table, condition));
        Run(QStringLiteral("MERGE INTO %1 D USING %2 S ON (%3) WHEN MATCHED THEN DELETE "
                           "WHEN NOT MATCHED THEN INSERT (%4) VALUES (%5)")
                .arg(table, temp, condition, ColumnList(QString()),
                     ColumnList(QStringLiteral("S"))));
        // The reported numbers are work rows: of 100 with 30 unmatched, 70 are reported as deleted
        // and 30 as inserted.
        report(irkDeleted, count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(temp)) - unmatched);
        report(irkInserted, unmatched);
        break;
    }
    // Already answered by the early return above; the case only completes the switch.
    case qimInsertAll:
        break;
    }
    // The table is kept for the next block but emptied, or that block's statements would apply
    // these rows again.
    Run(QStringLiteral("DELETE FROM %1").arg(temp));
}

void TIBImportEngine::FlushBatch()
{
    if (FBatch.empty())
        return;
    // The block is undone as a whole when any of its statements fails.
    const QString savePoint = kSavePoint + QString::number(++FSavePoint);
    try {
        FTransaction->SetSavePoint(savePoint);
        WriteBatchRows();
        RunModeStatements();
        // Reached only when the rows and the mode's statements went through; the block's work then
        // stays in the transaction until the commit.
        FTransaction->ReleaseSavePoint(savePoint);
    } catch (const std::exception& e) {
        const QString message = MessageOf(e);
        // Emptied before the undo, so that even if the rollback raises, the failed rows are not
        // written again with a later block.
        FBatch.clear();
        // Without the undo the block's written rows would stay in the transaction.
        FTransaction->RollBackToSavePoint(savePoint);
        FTransaction->ReleaseSavePoint(savePoint);
        // The error is reported rather than raised, so DoNeedCommit goes on to the base class and
        // earlier blocks keep their work.
        ReportBlockError(message);
        return;
    }
    FBatch.clear();
}

} // namespace harlock
