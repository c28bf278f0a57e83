#pragma once

#include "ddl/IBCompareItems.h"
#include "ibmodel/IBGrants.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace harlock {

class TIFDatabase;
class TMetaItemsCollection;

// The database's own collection of a compared kind, or nullptr to let the
// comparison build one of its own. The database's per-kind collections answer
// it once the database holds them.
using TIbCompareCollectionProvider =
    std::function<TMetaItemsCollection*(TIFDatabase* database, uint8_t kind)>;
TIbCompareCollectionProvider& IbCompareCollectionProvider();

// The user tables of a database, each read with its columns, indices and
// constraints.
class TIbCompareTables : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TIbCompareTables(TIFDatabase* database);
    // The tables, then the triggers of each (held as a child of its table).
    void Refresh() override;
    void DoRefresh() override;
    void DoRefreshNames() override { DoRefresh(); }

private:
    TIFDatabase* FDatabase;
};

// The collections of the compared kinds of one database.
class TIbCompareSources {
public:
    explicit TIbCompareSources(TIFDatabase* database) : FDatabase(database) {}
    ~TIbCompareSources();
    TIFDatabase* Database() const { return FDatabase; }
    // nullptr for a kind without objects of its own here (sub-kinds, and kinds
    // whose classes are still to come).
    TMetaItemsCollection* Collection(uint8_t kind);
    // Refreshed on first use of each comparison.
    TIBGrants* Grants();
    void ResetGrants() { FGrantsFresh = false; }

private:
    TIFDatabase* FDatabase;
    std::map<uint8_t, std::unique_ptr<TMetaItemsCollection>> FOwned;
    std::unique_ptr<TIBGrants> FGrants;
    bool FGrantsFresh = false;
};

// State of a compared pair after the property walk.
enum : uint8_t {
    dcsEqual = 0,
    dcsDroppedWithTable = 1, // a foreign key that its table's drop takes along
    dcsMissingInTarget = 2,
    dcsMissingInMaster = 3,
    dcsNotCompared = 4,
    dcsDifferent = 5,
};

// Compares two registered databases kind by kind and gives the change script that
// makes the target (side 1) equal to the master (side 0). No window.
class TIbDatabaseComparison : public TIbCompareContext {
    Q_OBJECT
public:
    TIbDatabaseComparison(TIFDatabase* master, TIFDatabase* target, QObject* parent = nullptr);
    ~TIbDatabaseComparison() override;

    TdbcCompareOptions* Options() const override { return FOptions.get(); }
    TIFDatabase* SideDatabase(int32_t side) const override;
    TIBGrants* GetGrants(TIFDatabase* database) override;

    // The kinds in the order they are compared and scripted.
    static const std::vector<uint8_t>& ComparedKinds();

    // Pairs every enabled kind and compares the enabled properties of each pair.
    void Run();
    TdbcCompareItemsCollection* KindCollection(uint8_t kind) const;
    // Pairs (sub-pairs included) that differ: missing, surplus or with differing
    // properties; ignored pairs never count.
    int32_t DifferenceCount() const;
    // "kind name: state properties" lines of the differing pairs.
    QStringList DifferenceLines() const;

    // The statements of the direction (0 makes the target equal to the master), by
    // phase: drops, alterations, creations.
    QStringList ChangeStatements(int32_t direction = 0);
    QString ChangeScript(int32_t direction = 0);

private:
    void CompareItem(TdbcCompareItem* item);
    void ScriptItem(TdbcCompareItem* item, int32_t direction);
    void CopyProperties(TdbcCompareItem* item, int32_t direction);
    // Views and procedures after those they select from; the modules of a cycle are
    // kept for their stubs.
    void OrderByReferences(int32_t direction);
    TIbCompareSources& Sources(int32_t side) { return *FSources[side & 1]; }

    QPointer<TIFDatabase> FDatabases[2];
    std::unique_ptr<TIbCompareSources> FSources[2];
    std::unique_ptr<TdbcCompareOptions> FOptions;
    std::vector<std::unique_ptr<TdbcCompareItemsCollection>> FCollections;
    QList<TdbcCompareItem*> FCircular;
    QHash<TdbcCompareItem*, int32_t> FModuleOrder;
};

} // namespace harlock
