/*
 * Copies table entries and finds them by name; Assign takes over every field from another
 * TDataTable and hands any other source to TCollectionItem.
 */
#include "metamodel/core/DataTables.h"

#include "foundation/util/ItemIndex.h"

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
    return IndexOfItemWith(*this, &TDataTable::TableName, tableName);
}

} // namespace harlock
