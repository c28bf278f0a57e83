/*
 * Supplies tables that own a collection of columns, so that the bulk loading of sub-collections
 * can be tested. The table collection announces columns as a sub-object kind, and each table hands
 * out its column collection when asked for the field class. One query returns the columns of all
 * tables, each row naming the table it belongs to.
 */
#pragma once

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBObjectCodes.h"
#include "platform/fib/FibQuery.h"

namespace harlock::test {

// Minimal tables with their columns, for the bulk loading of sub-collections.
class TIFField : public TIFMetaItem {
    Q_OBJECT
public:
    explicit TIFField(TCollection* c = nullptr) : TIFMetaItem(c) {}
    // Stays at -1 until a row is loaded, which no real position can be, as they start at 0.
    int Position = -1;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int) override
    {
        Position = query.Fields(1).AsInteger();
        return this;
    }
};

class TIFFields : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    explicit TIFFields(QObject* owner) : TIFMetaItemsCollection(owner, MetaItemClassOf<TIFField>())
    {
    }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override
    {
        // While the tables refresh: the columns of all tables by owner.
        request.Params.clear();
        // The alias owner tells which table a row belongs to. Sorting by table first keeps the
        // rows of one table together, and sorting by position then keeps the columns in their
        // declared order.
        request.SQL = "select rdb$field_name, rdb$field_position, rdb$relation_name as owner "
                      "from rdb$relation_fields where rdb$system_flag = 0 "
                      "order by rdb$relation_name, rdb$field_position";
    }
};

class TIFTable : public TIFMetaItem {
    Q_OBJECT
public:
    explicit TIFTable(TCollection* c = nullptr) : TIFMetaItem(c) {}
    // The table owns its column collection. Deleting null is harmless if CreateSubCollections
    // never ran.
    ~TIFTable() override { delete FFields; }
    void CreateSubCollections() override
    {
        TIFMetaItem::CreateSubCollections();
        FFields = new TIFFields(this);
    }
    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override
    {
        // Compares the address of the meta object, so only TIFField itself matches. A derived
        // class or another kind gets null.
        return itemClass == &TIFField::staticMetaObject ? FFields : nullptr;
    }
    int AfterLoads = 0;
    void AfterLoad(TIFMetaItem*) override { ++AfterLoads; }
    TIFFields* Fields() const { return FFields; }

private:
    TIFFields* FFields = nullptr;
};

class TIFTables : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    explicit TIFTables(QObject* owner) : TIFMetaItemsCollection(owner, MetaItemClassOf<TIFTable>())
    {
        // The class registered here and the bit set in GetSubObjectKinds describe the same kind,
        // so a further sub-collection needs both, and a case in GetSubCollection.
        RegisterObjectClass(&TIFField::staticMetaObject);
    }
    // A bit mask with one bit for each kind, at the position given by its object code.
    uint32_t GetSubObjectKinds() const override { return 1u << ifobField; }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override
    {
        // Both names are ignored, so a request for a single table also returns all user relations,
        // views included.
        request.Params.clear();
        request.SQL = "select rdb$relation_name from rdb$relations where rdb$system_flag = 0 "
                      "order by rdb$relation_name";
    }
    TIFTable* Table(int i) const { return static_cast<TIFTable*>(GetItem(i)); }
};

} // namespace harlock::test
