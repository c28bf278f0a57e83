#pragma once

#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBRefreshRunner.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace harlock {

class TIFConstraintList;
class TIFDatabase;
class TIFIndexList;
class TIFList;
class TMetaObject;

// The kind that stands for the owning object on either side of a dependence.
constexpr uint8_t DependenceOwnerKind = 29;

// One dependency of an object: who depends on whom, the columns used and the
// privileges the use needs.
class TIFDependence {
public:
    // Named by the other object when it depends on the owner, else namespaced by it.
    QString Name;
    QString NameSpace;
    uint8_t DependentKind = 0;
    uint8_t DependedOnKind = 0;
    // "RELATION.FIELD" with the kind of the use: 3 column, 4 computed column,
    // 6 foreign key, 8 check constraint, 10 expression index.
    QList<QPair<QString, int>> UsedColumns;
    QString LastRowName;
    uint8_t UsageFlags = 0;

    bool OwnerDepends() const { return DependentKind == DependenceOwnerKind; }
    QString OtherName() const { return OwnerDepends() ? NameSpace : Name; }
    int32_t TypeNumber() const
    {
        return int32_t(DependentKind & 127) * 65536 + int32_t(DependedOnKind & 127);
    }
    void AddColumn(const QString& entry, int usage);
};

// The dependencies of one object, read from rdb$dependencies and completed
// with the foreign keys of the light constraint list.
class TIFDependencies : public IRefreshTarget {
public:
    explicit TIFDependencies(TIFMetaItem* owner) : FOwner(owner) {}

    int Count() const { return int(FItems.size()); }
    TIFDependence* GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    TIFDependence* FindDependence(const QString& name, const QString& nameSpace,
                                  uint8_t dependedOnKind, uint8_t dependentKind) const;
    void Clear();
    void Assign(const TIFDependencies& source);
    // Reads the dependencies and completes them from the light lists (foreign
    // keys, checks and, from Firebird 2 on, expression indices; a domain from its
    // CHECK); lists not given are read for the call.
    void Refresh(TIFConstraintList* constraints = nullptr, TIFIndexList* indices = nullptr);
    // The PSQL object on the other side and the usage flags its body gives.
    void Resolve(TIFDependence* dependence);
    bool Interrupted() const { return FInterrupted; }
    // Asked before each row and entry; true stops the refresh. The refresh
    // signals the database's progress start with 6 and a step after each scan
    // of a light list.
    std::function<bool()> OnStopRequested;

    TRefreshRequest GetRefreshQuery() const;

    // IRefreshTarget
    IConnectionInterface* GetRefreshConnection() override;
    // The caller's stop question, else the database's item notification.
    bool StopRequested() const override;
    void SetInterrupted() override { FInterrupted = true; }
    void RecordServerError(const EFIBError& error) override;

private:
    TIFDatabase* Database() const;
    TIFDependence* CreateFromRow(TFIBQuery& query);
    void LoadRow(TIFDependence* dependence, TFIBQuery& query);
    TIFDependence* FindOrAdd(const QString& name, const QString& nameSpace, uint8_t dependent,
                             uint8_t dependedOn);
    bool ScanConstraints(TIFConstraintList* constraints);
    bool ScanIndices(TIFIndexList* indices);
    bool ScanDomainCheck(TIFList* kinds);

    TIFMetaItem* FOwner;
    std::vector<std::unique_ptr<TIFDependence>> FItems;
    TIFDependence* FLast = nullptr;
    bool FInterrupted = false;
};

// Sets the usage flags of a dependence from the body of a PSQL object (a
// procedure, function or trigger) for the name the body uses: the PSQL object
// classes install it; unset, the flags stay as they are.
using TIFDependenceFlagsHook =
    std::function<void(TMetaObject* psqlObject, TIFDependence& dependence, const QString& name)>;
TIFDependenceFlagsHook& IFDependenceFlagsHook();

// The value of rdb$dependencies' object type for the owner (-1 for none).
int DependencyObjectType(TIFMetaItem* owner);

// The base of the objects that others depend on or that depend on others
// (generators, exceptions, collations, PSQL modules).
class TIFRelatedItem : public TIFMetaItem {
    Q_OBJECT
public:
    explicit TIFRelatedItem(TCollection* collection = nullptr);
    ~TIFRelatedItem() override;
    TIFDependencies* Dependencies() const { return FDependencies.get(); }
    void Invalidate() override;
    void LoadFrom(TMetaObject* source) override;

private:
    std::unique_ptr<TIFDependencies> FDependencies;
};

} // namespace harlock
