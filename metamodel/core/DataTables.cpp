#include "metamodel/core/DataTables.h"

namespace harlock {

void TDataTable::Assign(TPersistent* source)
{
    if (auto* s = qobject_cast<TDataTable*>(source)) {
        Fields = s->Fields;
        TableName = s->TableName;
        Tag1 = s->Tag1;
        Tag2 = s->Tag2;
        Flag = s->Flag;
        return;
    }
    TCollectionItem::Assign(source);
}

int32_t TDataTables::IndexOf(const QByteArray& tableName) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->TableName == tableName)
            return i;
    return -1;
}

} // namespace harlock
