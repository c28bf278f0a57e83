#include "metamodel/core/DataTables.h"

namespace harlock {

void TDataTable::Assign(const TDataTable& source)
{
    Fields = source.Fields;
    TableName = source.TableName;
    Tag1 = source.Tag1;
    Tag2 = source.Tag2;
    Flag = source.Flag;
}

TDataTable* TDataTables::Add()
{
    FItems.push_back(std::make_unique<TDataTable>());
    return FItems.back().get();
}

TDataTable* TDataTables::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

int TDataTables::IndexOf(const QByteArray& tableName) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->TableName == tableName)
            return i;
    return -1;
}

void TDataTables::Delete(int index)
{
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

void TDataTables::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
}

} // namespace harlock
