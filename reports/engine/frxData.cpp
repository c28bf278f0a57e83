/*
 * Feeds rows and field values to a report from two kinds of source: a dataset of the data layer
 * and a set of host callbacks. The walk is First, then Eof before each row is read, then Next.
 * Both sources pass values through frxFieldValue, so expressions meet the same few types whatever
 * the origin.
 */
#include "reports/engine/frxData.h"

#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace harlock {

QVariant frxFieldValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<TDecimal>()) {
        const TDecimal d = value.value<TDecimal>();
        int64_t unscaled = 0;
        // A scale 0 decimal too large for 64 bits fails ToInt64 and stays a TDecimal, so no digits
        // are lost.
        if (d.Scale() == 0 && d.ToInt64(unscaled))
            return qlonglong(unscaled);
        return value;
    }
    if (value.metaType() == QMetaType::fromType<TSQLTimeStamp>()) {
        const TSQLTimeStamp t = value.value<TSQLTimeStamp>();
        // The date is tested first, so a stamp with both parts zero comes out as a time.
        if (t.Date == 0)
            return t.ToTime();
        if (t.Time == 0)
            return t.ToDate();
        return t.ToDateTime();
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (value.typeId() == QMetaType::Int)
        return qlonglong(value.toInt());
    return value;
}

// The kind comes from the field's declared type, not from the value: a timestamp column holding a
// zero time stays a date-time here, while the overload above would make it a date.
QVariant frxFieldValue(const TField& field)
{
    const QVariant value = field.Value();
    if (!value.isValid() || value.isNull() ||
        value.metaType() != QMetaType::fromType<TSQLTimeStamp>())
        return frxFieldValue(value);
    TfrxStamp stamp{value.value<TSQLTimeStamp>(), TfrxStamp::skDateTime};
    if (field.DataType() == ftDate)
        stamp.Kind = TfrxStamp::skDate;
    else if (field.DataType() == ftTime)
        stamp.Kind = TfrxStamp::skTime;
    return QVariant::fromValue(stamp);
}

TfrxDBDataSet::TfrxDBDataSet(TDataSet* dataSet, const QString& userName) : FDataSet(dataSet)
{
    UserName = userName.isEmpty() && dataSet ? dataSet->Name() : userName;
}

void TfrxDBDataSet::First()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->First();
}

void TfrxDBDataSet::Next()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Next();
}

bool TfrxDBDataSet::Eof()
{
    // A missing or inactive dataset counts as finished, so the walk ends without rows.
    return !FDataSet || !FDataSet->Active() || FDataSet->Eof();
}

bool TfrxDBDataSet::GetValue(const QString& field, QVariant& value)
{
    if (!FDataSet)
        return false;
    TField* f = FDataSet->FindField(field);
    if (!f)
        return false;
    // A known field without a current row still answers true, with an invalid value; false is kept
    // for unknown names.
    value = FDataSet->Active() && !FDataSet->IsEmpty() ? frxFieldValue(*f) : QVariant();
    return true;
}

QStringList TfrxDBDataSet::FieldNames() const
{
    QStringList out;
    if (FDataSet)
        for (TField* f : FDataSet->Fields())
            out << f->FieldName();
    return out;
}

void TfrxUserDataSet::First()
{
    FRecNo = 0;
    if (OnFirst)
        OnFirst();
}

void TfrxUserDataSet::Next()
{
    ++FRecNo;
    if (OnNext)
        OnNext();
}

bool TfrxUserDataSet::Eof()
{
    // With RangeEndCount 3 the rows are 0, 1 and 2, and the walk ends when FRecNo reaches 3.
    if (RangeEndCount > 0)
        return FRecNo >= RangeEndCount;
    // A handler that leaves eof untouched continues the walk; with no handler the set is empty.
    bool eof = false;
    if (OnCheckEOF)
        OnCheckEOF(eof);
    else
        eof = true;
    return eof;
}

bool TfrxUserDataSet::GetValue(const QString& field, QVariant& value)
{
    // An empty Fields list lets every name through to OnGetValue.
    if (!Fields.isEmpty() && !Fields.contains(field, Qt::CaseInsensitive))
        return false;
    value = QVariant();
    if (OnGetValue)
        OnGetValue(field, value);
    value = frxFieldValue(value);
    return true;
}

} // namespace harlock
