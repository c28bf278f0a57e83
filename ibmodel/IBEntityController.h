#pragma once

#include "foundation/util/NewValue.h"
#include "ibmodel/IBMetaItems.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

namespace harlock {

class TIFDatabase;

// The process-wide compile executor: (object, compile sequence, owner database
// or host, show-dialog flag, two values, a further flag) -> true when every
// statement succeeded. The object editors' compile dialog installs it.
using TCompileExecutorHook =
    std::function<bool(QObject* object, TIFCompileSequence* sequence, QObject* owner,
                       bool showDialog, int32_t a, int32_t b, bool flag)>;
TCompileExecutorHook& CompileExecutorHook();
// The confirmation setting that shows the compile dialog before running.
bool& SuccessCompileSetting();

// Keeps a collection in the order of the rows being read: the item of that name
// moves to the running position or is created there; the position grows by one.
TMetaObject* ReuseOrAddItem(TMetaCollection* collection, int32_t& position, const QByteArray& name,
                            int32_t kind = -1);
// The same for a collection of typed items that a plain Add makes: a new item takes the
// kind as its item type.
TMetaObject* ReuseOrAddTypedItem(TMetaCollection* collection, int32_t& position, const QByteArray& name,
                                 int32_t kind);

// A property setter's work: the field takes the value and, when it changed and record
// holds, the item records an alteration.
template <typename T>
void SetAltered(TMetaObject& item, T& field, const std::type_identity_t<T>& value, bool record)
{
    if (TakeNewValue(field, value) && record)
        item.AddModification(mkAltered);
}

// What a merge in steps did ahead of AssignItems, by source index: the targets already
// given their source item, and copies of the source items the target lacked, made in a
// collection of the target's class that nothing else sees.
struct TAssignPreparation {
    TAssignPreparation() = default;
    TAssignPreparation(const TAssignPreparation&) = delete;
    TAssignPreparation& operator=(const TAssignPreparation&) = delete;
    ~TAssignPreparation() { delete Staging.data(); }
    QPointer<TIFMetaItemsCollection> Staging;
    std::vector<QPointer<TMetaObject>> Assigned;
    std::vector<QPointer<TMetaObject>> Staged;
    // The source index prepared next, counting down (the staged copies leave the staging
    // collection from its end).
    int32_t Next = -1;
};

// The engine behind every object and collection of a database: refresh, load
// from rows, change and definition scripts, commit and rollback.
class TEntityController {
public:
    explicit TEntityController(TIFDatabase* owner) : FOwner(owner) {}
    TIFDatabase* GetOwner() const { return FOwner; }

    // Item controller.
    void AddStatement(TIFMetaItem* object, int kind, const QString& blobText,
                      const QString& objectName, const QString& sql);
    void CommitItem(TIFMetaItem* object);
    void GetDefinitionScript(TIFMetaItem* object, QString& text);
    void GetChangesScript(TIFMetaItem* object, QString& text);
    bool IsSameDefinition(TIFMetaItem* object, TIFMetaItem* other);
    void RefreshItem(TIFMetaItem* object);
    void RollbackItem(TIFMetaItem* object);

    // Collection controller.
    TIFMetaItem* CreateItemFromQuery(TIFMetaItemsCollection* collection, TFIBQuery& query,
                                     int mode);
    void RefreshCollection(TIFMetaItemsCollection* collection, int mode);
    void GetCollectionScript(TIFMetaItemsCollection* collection, QString& text);
    bool HaveSameDefinitions(TIFMetaItemsCollection* collection, TIFMetaItemsCollection* other);
    // Copies the source's objects into the target, keeping the target objects
    // whose names match; false when the two are not of one class.
    // With a preparation, what PrepareAssign did is taken as done: its copies move into
    // place and its targets are not assigned again.
    bool AssignItems(TIFMetaItemsCollection* target, TMetaItemsCollection* source,
                     TAssignPreparation* prepared = nullptr);
    // One source item's share of AssignItems ahead of it, leaving the target's list as it
    // is: an object of that name is assigned the item, another one is copied into the
    // staging collection. False when every item is prepared, or when the two cannot be
    // prepared (AssignItems then does all the work).
    bool PrepareAssign(TIFMetaItemsCollection* target, TMetaItemsCollection* source,
                       TAssignPreparation& prepared);

    // Loads the sub-collections of the kinds for every owner of the collection
    // (or the named one): one query per kind, rows grouped by their "owner" column.
    // With finishOwners the owners are told AfterLoad and stamped at the end.
    void RefreshSubCollections(TIFMetaItemsCollection* collection, const QByteArray& ownerName,
                               uint32_t kinds, bool finishOwners = true);

private:
    TIFDatabase* FOwner;
    // The objects whose change script is being built: their definition adds to
    // the statements already queued (a rename's drop) instead of replacing them.
    QSet<TIFMetaItem*> FScripting;
};

} // namespace harlock
