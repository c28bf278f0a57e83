/*
 * Supplies a generator and its collection with just enough overrides for the base classes to load,
 * script and refresh them. A refresh takes its query from the collection and passes each row to
 * the item's LoadFromQuery, and the SQL methods build the text of change scripts. Counters and
 * switches let a test observe or steer the loading.
 */
#pragma once

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBNames.h"
#include "platform/fib/FibQuery.h"

namespace harlock::test {

// A generator as a minimal object kind of the model, for the base classes.
class TIFGenerator : public TIFMetaItem {
    Q_OBJECT
public:
    explicit TIFGenerator(TCollection* c = nullptr) : TIFMetaItem(c) {}
    int Loads = 0;
    // While set, rows are refused by returning null. The refused calls still count in Loads, and
    // the flag stays set until the test resets it.
    bool RejectNext = false;

    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override
    {
        ++Loads;
        if (RejectNext)
            return nullptr;
        // Column 0 holds the name and column 1 the system flag, so the select list of the
        // collection's query must keep this order.
        SetSystem(query.Fields(1).AsInteger() != 0);
        return this;
    }
    void GetCreateSQL(QString& text) override
    {
        text = "CREATE SEQUENCE " + QString::fromUtf8(QuoteName(GetIFDatabase(), GetName()));
        // Adds the statement to the compile sequence. The drop and comment methods below only
        // deliver their text.
        GetItemController()->AddStatement(this, 93, {}, {}, text);
    }
    // An empty name stands for the present one. A rename needs the drop under the earlier name.
    void GetDropSQLFor(const QByteArray& name, QString& text) override
    {
        text = "DROP SEQUENCE " +
               QString::fromUtf8(QuoteName(GetIFDatabase(), name.isEmpty() ? GetName() : name));
    }
    QString GetDescriptionSQL(bool asParameter) override
    {
        QString value;
        GetCommentStatement(asParameter, value);
        return "COMMENT ON SEQUENCE " + QString::fromUtf8(QuoteName(GetIFDatabase(), GetName())) +
               " IS " + value;
    }
};

class TIFGenerators : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    explicit TIFGenerators(QObject* owner)
        : TIFMetaItemsCollection(owner, MetaItemClassOf<TIFGenerator>())
    {
    }
    bool Second = false;
    bool UsesSecondConnection() const override { return Second; }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override
    {
        TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
        request.SQL = "select rdb$generator_name, rdb$system_flag from rdb$generators "
                      "where rdb$system_flag = 0";
        // The name goes in as a parameter, so it needs no quoting. Without a name the text has no
        // placeholder, so the parameters must be empty.
        if (!name.isEmpty()) {
            request.SQL += " and rdb$generator_name = :P0";
            request.Params = {QString::fromUtf8(name)};
        } else {
            request.Params.clear();
        }
        // Appended last, because the name condition has to come before the order clause.
        request.SQL += " order by rdb$generator_name";
    }
    TIFGenerator* Gen(int i) const { return static_cast<TIFGenerator*>(GetItem(i)); }
};

} // namespace harlock::test
