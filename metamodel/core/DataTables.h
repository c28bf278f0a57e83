#pragma once

#include "foundation/storing/StoringClasses.h"
#include "foundation/util/Classes.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace harlock {

// A table whose data the metadata extractor writes, with the fields to write
// (all columns when empty).
class TDataTable : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QStringList Fields MEMBER Fields)
    Q_PROPERTY(QByteArray TableName MEMBER TableName)
public:
    Q_INVOKABLE explicit TDataTable(TCollection* collection = nullptr) : TCollectionItem(collection)
    {
    }
    void Assign(TPersistent* source) override;

    QStringList Fields;
    QByteArray TableName;
    int32_t Tag1 = 0;
    int32_t Tag2 = 0;
    bool Flag = false;
};

// The list of tables whose data is extracted.
class TDataTables : public TMovableCollection {
    Q_OBJECT
public:
    explicit TDataTables(QObject* owner = nullptr)
        : TMovableCollection(ItemClassOf<TDataTable>(), owner)
    {
    }
    TDataTable* Add() { return static_cast<TDataTable*>(TCollection::Add()); }
    TDataTable* GetItem(int32_t index) const
    {
        return static_cast<TDataTable*>(TCollection::GetItem(index));
    }
    // First table of exactly this name (letter case counts), or -1.
    int32_t IndexOf(const QByteArray& tableName) const;
};

} // namespace harlock
