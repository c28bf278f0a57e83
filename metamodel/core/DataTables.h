#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace harlock {

// A table whose data the metadata extractor writes, with the fields to write
// (all columns when empty).
class TDataTable {
public:
    void Assign(const TDataTable& source);

    QStringList Fields;
    QByteArray TableName;
    int32_t Tag1 = 0;
    int32_t Tag2 = 0;
    bool Flag = false;
};

// The list of tables whose data is extracted.
class TDataTables {
public:
    TDataTable* Add();
    TDataTable* GetItem(int index) const;
    int Count() const { return int(FItems.size()); }
    // First table of exactly this name (letter case counts), or -1.
    int IndexOf(const QByteArray& tableName) const;
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Move(int from, int to);

private:
    std::vector<std::unique_ptr<TDataTable>> FItems;
};

} // namespace harlock
