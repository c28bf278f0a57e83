#pragma once

#include "ddl/IBCompareItems.h"
#include "ibmodel/IBGrants.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TIFDatabase;
class TMetaItemsCollection;

// A collection to compare in place of the database's own one of the kind, or
// nullptr for the database's own. An offline project's copies come this way.
using TIbCompareCollectionProvider =
    std::function<TMetaItemsCollection*(TIFDatabase* database, uint8_t kind)>;
TIbCompareCollectionProvider& IbCompareCollectionProvider();

// The TIFDBObject kind whose collection holds the objects of a compared kind; -1
// for sub-kinds.
int CompareKindObjectKind(uint8_t kind);

// The compared collections of one database: the database's own per-kind
// collections, each read afresh by the comparison of its kind (the tables with
// their columns, keys, indices and triggers).
class TIbCompareSources {
public:
    explicit TIbCompareSources(TIFDatabase* database) : FDatabase(database) {}
    TIFDatabase* Database() const { return FDatabase; }
    // nullptr for a kind the server or the model does not have.
    TMetaItemsCollection* Collection(uint8_t kind);
    // The database's grants, refreshed on first use of each comparison.
    TIBGrants* Grants();
    void ResetGrants() { FGrantsFresh = false; }

private:
    TIFDatabase* FDatabase;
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
// makes the target (side 1) equal to the master (side 0). No window. The pairs
// refer to the databases' own objects: a later refresh of their collections (by
// another comparison's run, say) leaves them without objects until Run again.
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
