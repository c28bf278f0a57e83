/*
 * Supplies an export with rows that come from callbacks instead of a dataset. The source keeps
 * only a record number and an end flag; a column asks the source's value handler for its text at
 * the current record, so nothing is cached. ResetSource starts at record 1, and AdvanceSource
 * moves on until its handler reports the end.
 */
#include "exportkit/Halvane4CustomSource.h"

namespace harlock {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

ThvCustomColumn::ThvCustomColumn(ThvCustomColumns* collection) : FCollection(collection)
{
    // The new column is not in the list yet, so the search sees only the others: beside Column0
    // and Column2 it becomes Column1.
    int number = 0;
    while (collection->IndexOfName(QStringLiteral("Column%1").arg(number)) >= 0)
        ++number;
    FColumnName = QStringLiteral("Column%1").arg(number);
    FCaption = FColumnName;
}

void ThvCustomColumn::SetColumnName(const QString& value)
{
    if (value.isEmpty() || value == FColumnName)
        return;
    if (FCollection && FCollection->IndexOfName(value) >= 0)
        return;
    FColumnName = value;
}

int ThvCustomColumn::Index() const
{
    if (!FCollection)
        return -1;
    for (int i = 0; i < FCollection->Count(); ++i)
        if (FCollection->Items(i) == this)
            return i;
    return -1;
}

QString ThvCustomColumn::GetValueText() const
{
    ThvCustomSource4* source = FCollection ? FCollection->Source() : nullptr;
    if (!source || !source->OnGetColumnValue)
        return QString();
    QVariant value;
    source->OnGetColumnValue(source, source->RecNo(), const_cast<ThvCustomColumn*>(this), value);
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

ThvCustomColumn* ThvCustomColumns::Add()
{
    FItems.push_back(std::unique_ptr<ThvCustomColumn>(new ThvCustomColumn(this)));
    return FItems.back().get();
}

void ThvCustomColumns::Delete(int i)
{
    // Destroys the column, so pointers to it dangle; i must be a valid index.
    FItems.erase(FItems.begin() + i);
}

int ThvCustomColumns::IndexOfName(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (sameName(FItems[i]->ColumnName(), name))
            return int(i);
    return -1;
}

void ThvCustomColumns::Assign(const ThvCustomColumns& source)
{
    // Clearing the list below would destroy the very columns to be copied.
    if (&source == this)
        return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) {
        const ThvCustomColumn* from = source.Items(i);
        ThvCustomColumn* to = Add();
        // Written to the field directly, replacing the automatic name from Add without the
        // setter's checks.
        to->FColumnName = from->ColumnName();
        to->FColumnType = from->ColumnType();
        to->FCaption = from->Caption();
        to->FWidth = from->Width();
        to->FSize = from->Size();
        to->FTag = from->Tag();
    }
}

ThvCustomSource4::ThvCustomSource4(QObject* owner) : QObject(owner), FColumns(this) {}

ThvCustomColumn* ThvCustomSource4::ColumnByName(const QString& name) const
{
    const int i = FColumns.IndexOfName(name);
    return i < 0 ? nullptr : FColumns.Items(i);
}

void ThvCustomSource4::ResetSource()
{
    FRecNo = 1;
    FEof = false;
}

void ThvCustomSource4::AdvanceSource()
{
    if (FEof)
        return;
    // The handler gets the number of the record being left. If it reports the end at 3, RecNo
    // stays 3 and further calls do nothing until ResetSource.
    bool atEnd = false;
    if (OnGetNextRecord)
        OnGetNextRecord(this, FRecNo, atEnd);
    if (atEnd)
        FEof = true;
    else
        ++FRecNo;
}

} // namespace harlock
