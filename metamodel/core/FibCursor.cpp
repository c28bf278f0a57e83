/*
 * Runs one query forward and hands its rows out field by field. Open counts the rows with a second
 * query, executes the statement and builds FFieldDefs, and those definitions then decide how
 * GetFieldData converts a column. Next and Eof walk the rows, while First goes back by executing
 * the statement again, unless FAtFirst says that the cursor still stands on the first row. The
 * database, the transaction and the SQL lines have to be in place before Open, since the count
 * query borrows the same database and transaction.
 */
#include "metamodel/core/FibCursor.h"

#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibTypes.h"

#include <QBuffer>

namespace harlock {

TFibCursor::TFibCursor(QObject* owner) : TComponent(owner), FQuery(std::make_unique<TFIBQuery>()) {}

// A failing Close is swallowed, because an exception that leaves a destructor ends the program.
TFibCursor::~TFibCursor()
{
    try {
        Close();
    } catch (const std::exception&) {
    }
}

void TFibCursor::SetDatabase(TpFIBDatabase* database)
{
    FQuery->SetDatabase(database);
}

void TFibCursor::SetTransaction(TFIBTransaction* transaction)
{
    FQuery->SetTransaction(transaction);
}

namespace {

// The rows of a statement by "select count(*) from (...)", its trailing ";"
// removed; UnknownRecordCount when the count cannot be taken.
int64_t countRows(TFIBQuery& source, const QString& text)
{
    // The text goes into a derived table, where a closing semicolon would be a syntax error:
    // "select * from T;" is sent as "select count(*) from (select * from T)". A statement that
    // cannot stand there, such as an insert, throws and so gives UnknownRecordCount.
    QString counted = text.trimmed();
    if (counted.endsWith(QLatin1Char(';')))
        counted.chop(1);
    try {
        TFIBQuery counter;
        counter.SetName(source.Name() + QStringLiteral("_count"));
        counter.SetDatabase(source.Database());
        counter.SetTransaction(source.Transaction());
        counter.SetSQLText(QStringLiteral("select count(*) from (") + counted +
                           QStringLiteral(")"));
        counter.ExecQuery();
        const int64_t count =
            counter.Eof() ? TFibCursor::UnknownRecordCount : counter.Fields(0).AsInt64();
        counter.Close();
        return count;
    } catch (const std::exception&) {
        return TFibCursor::UnknownRecordCount;
    }
}

} // namespace

// A failed count does not stop the statement from running; a failure of the statement itself goes
// to the caller.
void TFibCursor::Open()
{
    FRecordCount = 0;
    if (FQuery->Transaction() && !FQuery->Transaction()->Active())
        FQuery->Transaction()->StartTransaction();
    const QString text = SQL.join(QLatin1Char('\n')).trimmed();
    if (!text.isEmpty())
        FRecordCount = countRows(*FQuery, text);
    FQuery->Close();
    FQuery->SetSQL(SQL);
    FQuery->ExecQuery();
    DescribeFields();
    FAtFirst = true;
}

void TFibCursor::DescribeFields()
{
    FFieldDefs.clear();
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        const TFIBXSQLVAR& col = FQuery->Fields(i);
        TFieldDef def;
        def.Name = col.Name();
        def.Required = !col.Nullable();
        const int scale = col.SQLScale();
        switch (col.SQLType()) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const int charset = col.CharsetID();
            const bool wide = IsUnicodeCharset(FIBCharsetName(charset));
            def.DataType = wide ? ftWideString : ftString;
            def.Size = col.SQLLen();
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // Exact numerics arrive as scaled integers: NUMERIC(9,2) comes as SQL_LONG with scale
            // -2 and becomes ftBCD with Size 2. With scale 0 the integer width alone picks the
            // type.
            if (scale < 0) {
                def.DataType = ftBCD;
                def.Size = -scale;
                def.Precision = col.Precision();
            } else {
                def.DataType = col.SQLType() == SQL_SHORT  ? ftSmallint
                               : col.SQLType() == SQL_LONG ? ftInteger
                                                           : ftLargeint;
            }
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            def.DataType = ftFloat;
            break;
        case SQL_TYPE_DATE:
            def.DataType = ftDate;
            break;
        case SQL_TYPE_TIME:
            def.DataType = ftTime;
            break;
        case SQL_TIMESTAMP:
            def.DataType = ftDateTime;
            break;
        case SQL_BLOB:
            def.DataType = col.SQLSubType() == 1 ? ftMemo : ftBlob;
            def.BlobSubType = col.SQLSubType();
            break;
        case SQL_BOOLEAN:
            def.DataType = ftBoolean;
            break;
        case SQL_ARRAY:
            def.DataType = ftArray;
            break;
        default:
            def.DataType = ftUnknown;
            break;
        }
        FFieldDefs.push_back(def);
    }
    // The row key a data script reads but does not show.
    if (!FFieldDefs.empty()) {
        // Just the last column is looked at, so a script has to select the key at the end; a
        // DB_KEY column further left stays visible.
        TFieldDef& last = FFieldDefs.back();
        if (last.Name.startsWith(QLatin1String("DB_KEY")) &&
            (last.DataType == ftString || last.DataType == ftWideString))
            last.Visible = false;
    }
}

void TFibCursor::Close()
{
    FQuery->Close();
    FFieldDefs.clear();
    FAtFirst = false;
}

bool TFibCursor::IsCursorOpen() const
{
    return FQuery->Open();
}

// A repeated execution can return other rows than before; the field definitions and FRecordCount
// stay those of Open.
void TFibCursor::First()
{
    if (FAtFirst && FQuery->Open())
        return; // just executed: already on the first row
    FQuery->Close();
    FQuery->ExecQuery();
    FAtFirst = true;
}

bool TFibCursor::Next()
{
    // Cleared even when there is no further row, so that a later First executes the statement
    // again.
    FAtFirst = false;
    if (!FQuery->Open() || FQuery->Eof())
        return false;
    return FQuery->Next();
}

void TFibCursor::Prior()
{
    throw EFibCursorError(QStringLiteral("The cursor reads forward only"));
}

bool TFibCursor::Eof() const
{
    return !FQuery->Open() || FQuery->Eof();
}

bool TFibCursor::Bof() const
{
    return FQuery->Bof();
}

// Names compare without case and the first match wins, so of two columns with the same name the
// left one is found.
int TFibCursor::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (FFieldDefs[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TFibCursor::IsNull(int field) const
{
    return FQuery->Fields(field).IsNull();
}

// The type chosen in DescribeFields picks the accessor. Null and a failed conversion answer false
// and leave value untouched, and so does an index outside FFieldDefs, where at() throws.
bool TFibCursor::GetFieldData(int field, QVariant* value) const
{
    try {
        const TFIBXSQLVAR& col = FQuery->Fields(field);
        if (col.IsNull())
            return false;
        if (!value)
            return true;
        switch (FFieldDefs.at(size_t(field)).DataType) {
        case ftString:
        case ftWideString:
            *value = col.AsString();
            break;
        case ftSmallint:
        case ftWord:
        case ftInteger:
            *value = col.AsInteger();
            break;
        case ftLargeint:
            *value = qlonglong(col.AsInt64());
            break;
        case ftBoolean:
            *value = col.AsBoolean();
            break;
        case ftFloat:
            *value = col.AsDouble();
            break;
        case ftBCD:
            *value = QVariant::fromValue(col.AsDecimal());
            break;
        case ftDate:
            *value = QVariant::fromValue(col.AsTimeStamp().Date);
            break;
        case ftTime:
        case ftDateTime:
            *value = QVariant::fromValue(col.AsTimeStamp());
            break;
        case ftMemo:
            *value = col.AsBlobText();
            break;
        case ftBlob:
            *value = col.AsBlob();
            break;
        default:
            *value = col.Value();
            break;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QVariant TFibCursor::GetFieldValue(int field) const
{
    // Starts as false because GetFieldData leaves it alone on null, so a null and a false boolean
    // look alike here; IsNull tells them apart.
    QVariant value(false);
    GetFieldData(field, &value);
    return value;
}

std::unique_ptr<QIODevice> TFibCursor::CreateBlobStream(int field) const
{
    // The buffer holds the bytes itself, and setData has to come before open, as QBuffer takes no
    // new data while it is open.
    auto stream = std::make_unique<QBuffer>();
    const TFIBXSQLVAR& col = FQuery->Fields(field);
    if (!col.IsNull())
        stream->setData(col.IsBlob() ? col.AsBlob() : col.AsString().toUtf8());
    stream->open(QIODevice::ReadOnly);
    return stream;
}

// Counts the statement last handed to FQuery, not the current SQL lines, and leaves FRecordCount
// unchanged.
int64_t TFibCursor::GetQueryRecordCount()
{
    const QString text = FQuery->SQLText().trimmed();
    return text.isEmpty() ? 0 : countRows(*FQuery, text);
}

} // namespace harlock
