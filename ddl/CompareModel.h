#pragma once

#include "ddl/CompareOptions.h"
#include "foundation/util/Classes.h"
#include "metamodel/core/MetaObjects.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TdbcCompareCollectionsList;
class TdbcCompareItem;
class TdbcCompareItemsCollection;
class TComparerClassFactory;

// Script kinds of a statement.
enum TdbcScriptKind : uint8_t {
    dskCreate = 0, // the object is missing on the destination side
    dskAlter = 1,
    dskDrop = 2,
    dskRecreate = 3, // the drop or the create half of a drop-and-create
};

// The compared property identifiers the base item knows.
constexpr int32_t ComparePropertyDescription = 1;
constexpr int32_t ComparePropertySchema = 534;

class TdbcBaseScript {
public:
    virtual ~TdbcBaseScript() = default;
    QString Text;
};

// One statement of a script with its ordering keys.
class TdbcItemScript : public TdbcBaseScript {
public:
    TdbcCompareItem* Item = nullptr;
    uint8_t Kind = dskCreate;
    uint8_t Phase = 1;
    uint8_t Flag = 0; // for the driver
    int32_t Order = 0;
};

// The statements of one direction of an item, owned.
class TdbcItemScriptList {
public:
    explicit TdbcItemScriptList(TdbcCompareItem* item = nullptr) : FItem(item) {}

    int32_t Count() const { return int32_t(FItems.size()); }
    TdbcItemScript* Item(int32_t index) const { return FItems.at(size_t(index)).get(); }
    // The text is stored unchanged; nothing is added (nullptr) when it is blank.
    TdbcItemScript* Add(const QString& text, uint8_t kind, uint8_t phase, int32_t order);
    TdbcItemScript* Insert(int32_t index, const QString& text, uint8_t kind, uint8_t phase,
                           int32_t order);
    // Replaces the text of an entry already in the list; stored trimmed.
    void ReplaceText(int32_t index, const QString& text);
    void Delete(int32_t index);
    void Clear() { FItems.clear(); }
    bool IsEmpty() const { return FItems.empty(); }
    bool HasKind(uint8_t kind) const;
    void AssignFrom(const TdbcItemScriptList& source);

private:
    TdbcCompareItem* FItem;
    std::vector<std::unique_ptr<TdbcItemScript>> FItems;
};

// The property identifiers in which a pair differs.
class TdbcPropertiesList {
public:
    void Add(int32_t id)
    {
        if (!FItems.contains(id))
            FItems.append(id);
    }
    bool Contains(int32_t id) const { return FItems.contains(id); }
    int32_t Count() const { return int32_t(FItems.size()); }
    int32_t Item(int32_t index) const { return FItems.at(index); }
    void Clear() { FItems.clear(); }
    const QList<int32_t>& Items() const { return FItems; }
    void AssignFrom(const TdbcPropertiesList& source) { FItems = source.FItems; }

private:
    QList<int32_t> FItems;
};

// The owner of the top-level compare collections: the options, a cancel flag that
// every loop polls and a progress callback. Items find it by walking up their
// collections' owners.
class TdbcCompareContext : public QObject {
    Q_OBJECT
public:
    // (collection, progress code, the reporting object is not a metadata object of
    // the master database).
    using TProgressCallback =
        std::function<void(TdbcCompareItemsCollection* collection, int32_t code, bool notMaster)>;

    explicit TdbcCompareContext(QObject* parent = nullptr) : QObject(parent) {}

    virtual TdbcCompareOptions* Options() const = 0;
    bool Cancelled() const { return FCancelled; }
    void Cancel() { FCancelled = true; }
    void ResetCancel() { FCancelled = false; }
    // Codes below 10 pass; 10-99 only multiples of 10; 100-999 multiples of 50;
    // larger ones multiples of 100.
    void ReportProgress(TdbcCompareItemsCollection* collection, int32_t code, bool notMaster);
    static bool PassesProgressCode(int32_t code);

    TProgressCallback OnProgress;

private:
    bool FCancelled = false;
};

// A match event: (object, other collection, side) -> counterpart or none; skip
// leaves the object out altogether, search says whether the normal search still runs.
using TdbcMatchEvent = std::function<TMetaObject*(TMetaObject* object, TdbcCompareItemsCollection*,
                                                  int32_t side, bool& skip, bool& search)>;

// One pair of objects with its two scripts (direction 0 makes the target equal to
// the master, direction 1 the master equal to the target) and its sub-collections.
class TdbcCompareItem : public TCollectionItem {
    Q_OBJECT
public:
    explicit TdbcCompareItem(TCollection* collection = nullptr);
    ~TdbcCompareItem() override;

    void Assign(TPersistent* source) override;

    TdbcItemScriptList& Script(int32_t direction) { return *FScripts[direction & 1]; }
    const TdbcItemScriptList& Script(int32_t direction) const { return *FScripts[direction & 1]; }
    TMetaObject* Object(int32_t side) const { return FObjects[side & 1].data(); }
    void SetObject(int32_t side, TMetaObject* object) { FObjects[side & 1] = object; }
    uint8_t State = 4;
    TdbcCompareCollectionsList* SubCollections() const { return FSubCollections.get(); }
    TdbcPropertiesList& Properties() { return FProperties; }
    const TdbcPropertiesList& Properties() const { return FProperties; }
    void SetContext(TdbcCompareContext* context) { FContext = context; }
    // The context: the one set, else the first up the owner chain.
    TdbcCompareContext* GetContext() const;
    TdbcCompareOptions* GetOptions() const;
    TdbcCompareItemsCollection* GetItemsCollection() const;
    void SetIgnored(bool value) { FIgnored = value; }

    virtual QString GetObjectDDL(int32_t side);
    virtual uint8_t GetPhase() const { return 1; }
    virtual int32_t GetCreateOrder() const { return 0; }
    virtual int32_t GetDropOrder() const { return 0; }
    virtual int32_t GetAlterOrder() const { return 0; }
    // The object's drop statement for its name before any rename.
    virtual void AddDropScript(TMetaObject* object, int32_t side, bool recreate);
    // The object's changes script.
    virtual void AddAlterScript(TMetaObject* object, int32_t side);
    // A temporary copy of the source in the destination collection is scripted.
    virtual void AddCopyScript(TMetaCollection* collection, TMetaObject* source, int32_t side,
                               const QString& schema, bool recreate);
    virtual void AddObjectScript(TMetaObject* object, int32_t side, bool recreate);
    // The side's object's qualified name, or the localized "Missed".
    virtual QString GetDisplayName(int32_t side) const;
    virtual bool IsSystem() const;
    virtual bool IsRenamedPair() const { return false; }
    virtual void AssignObject(TMetaObject* source, TMetaObject* destination);
    // The warning line before a script that creates or drops an object of a cycle.
    virtual void MarkCircularDependency(int32_t side, const QList<TdbcCompareItem*>& pairs,
                                        const void* dependencies);
    virtual TMetaObject* CreateDestinationObject(TMetaCollection* collection, TMetaObject* source);
    virtual void RenameSchemaReferences(TMetaObject* object, const QString& fromSchema,
                                        const QString& toSchema)
    {
    }
    virtual bool IsIgnored() const { return FIgnored; }
    virtual uint8_t GetKind() const;
    virtual bool HasSubCollections() const = 0;
    // Creates the sub-collection list when missing and empties it.
    virtual void BuildSubCollections();
    // Mode 0 writes the source's value as text; mode 1 writes "T" when the two agree;
    // mode 2 copies the property from source to destination. False for a property
    // this class does not know.
    virtual bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                                 TMetaObject* destination);

    // Mode 1 as a Boolean.
    bool SameProperty(int32_t property);

protected:
    virtual std::unique_ptr<TdbcCompareCollectionsList> CreateCollectionsList();
    bool CaseSensitive() const;

private:
    std::unique_ptr<TdbcItemScriptList> FScripts[2];
    QPointer<TMetaObject> FObjects[2];
    std::unique_ptr<TdbcCompareCollectionsList> FSubCollections;
    TdbcPropertiesList FProperties;
    TdbcCompareContext* FContext = nullptr;
    bool FIgnored = false;
};

// The class of the items of a compare collection.
using TdbcCompareItemClass = TCollectionItemClass;

// The pairs of one object kind, built from a master and a target collection.
class TdbcCompareItemsCollection : public TCollection {
    Q_OBJECT
public:
    // owner: the parent item, or the context of a top-level collection.
    TdbcCompareItemsCollection(TdbcCompareItemClass itemClass, QObject* owner);
    ~TdbcCompareItemsCollection() override;

    uint8_t Kind = 0;
    TMetaCollection* MasterCollection = nullptr;
    TMetaCollection* TargetCollection = nullptr;
    TMetaCollection* SideCollection(int32_t side) const
    {
        return side == 0 ? MasterCollection : TargetCollection;
    }
    TdbcMatchEvent OnMatch;
    // Where the collection's compare stands.
    enum : uint8_t { csDone = 0, csComparing = 1, csIdle = 2 };
    uint8_t State = csIdle;
    uint8_t Flag1 = 0, Flag2 = 1; // for the driver
    QObject* CompareOwner() const { return FOwner; }
    TdbcCompareItem* GetItem(int32_t index) const
    {
        return static_cast<TdbcCompareItem*>(TCollection::GetItem(index));
    }
    TdbcCompareContext* GetContext() const;
    TdbcCompareOptions* GetOptions() const;
    TdbcCompareOptionsCollection* KindOptions() const;
    // The objects of a side that take part after loading and filtering.
    const QList<TMetaObject*>& SideObjects(int32_t side) const { return FSide[side & 1]; }
    void SetSideObjects(int32_t side, const QList<TMetaObject*>& objects)
    {
        FSide[side & 1] = objects;
    }

    virtual TMetaObject* FindMatch(TMetaObject* object, TdbcCompareItemsCollection* other,
                                   const QString& schema)
    {
        return nullptr;
    }
    virtual bool IsAllowed(TMetaObject* object) const;
    virtual bool Accepts(TMetaObject* object) const { return true; }
    virtual bool NeedsFiltering() const;
    virtual void PrepareScratch();
    virtual bool IsItemIgnored(TdbcCompareItem* item) const { return item->IsIgnored(); }
    virtual void FreeScratch();
    // Whether the object is itself a schema; InterBase/Firebird objects never are.
    virtual bool IsSchemaObject(TMetaObject* object) const { return false; }
    virtual void RefreshSource(TMetaCollection* collection);
    virtual bool MatchesSchema(const QString& schema, TMetaObject* object) const;
    virtual TdbcCompareItem* AddPair(TMetaObject* master, TMetaObject* target);
    // A new empty collection of the class of source's, with one object (none without source).
    void PrepareScratchOf(TMetaCollection* source);
    // The whole comparison of the kind.
    virtual void Compare();
    virtual TMetaObject* GetScratchObject() const { return FScratchObject; }

    // Matching of already loaded sides (also for sub-collections).
    void MatchPairs();
    // The object of the other side's list with the object's name (and namespace).
    TMetaObject* LookupCounterpart(TMetaObject* object, int32_t otherSide,
                                   const QString& schema) const;
    bool NamesEqual(const QByteArray& a, const QByteArray& b) const;

protected:
    void LoadSide(int32_t side);
    TMetaCollection* FScratchCollection = nullptr;
    TMetaObject* FScratchObject = nullptr;

private:
    bool IsCancelled() const;
    QObject* FOwner;
    QList<TMetaObject*> FSide[2];
};

// The sub-collections of one pair.
class TdbcCompareCollectionsList {
public:
    explicit TdbcCompareCollectionsList(TdbcCompareItem* item) : FItem(item) {}
    virtual ~TdbcCompareCollectionsList();

    using TCollectionFactory =
        std::function<TdbcCompareItemsCollection*(TdbcCompareItemClass, QObject* owner)>;
    // A collection of the given class (default TdbcCompareItemsCollection) owned by
    // the list's item.
    virtual TdbcCompareItemsCollection* Add(TdbcCompareItemClass itemClass, uint8_t kind,
                                            TCollectionFactory collectionClass,
                                            TMetaCollection* target, TMetaCollection* master);
    void Clear() { FItems.clear(); }
    void AssignFrom(const TdbcCompareCollectionsList& source);
    int32_t Count() const { return int32_t(FItems.size()); }
    TdbcCompareItemsCollection* Item(int32_t index) const { return FItems.at(size_t(index)).get(); }
    TdbcCompareItemsCollection* FindKind(uint8_t kind) const;
    TdbcCompareItem* Owner() const { return FItem; }

protected:
    TdbcCompareItem* FItem;
    std::vector<std::unique_ptr<TdbcCompareItemsCollection>> FItems;
};

// Maps metadata classes to compare item classes and kind codes.
class TComparerClassFactory {
public:
    virtual ~TComparerClassFactory() = default;
    virtual TdbcCompareItemClass GetItemClass(const QMetaObject* metadataClass) const = 0;
    virtual uint8_t GetKind(const QMetaObject* metadataClass) const = 0;
};

// Compares properties; no behaviour of its own.
class TPropertyComparer {
public:
    virtual ~TPropertyComparer() = default;
};

// The entry object of a server flavour.
class TObjectsComparer {
public:
    TObjectsComparer() = default;
    virtual ~TObjectsComparer();
    // Creates the class factory; call once after construction.
    void Init();

    virtual std::unique_ptr<TComparerClassFactory> CreateClassFactory() = 0;
    using TCollectionFactory = TdbcCompareCollectionsList::TCollectionFactory;
    virtual TCollectionFactory GetItemsCollectionClass() = 0;
    virtual std::unique_ptr<TdbcCompareOptions> CreateOptions() = 0;

    TComparerClassFactory* ClassFactory() const { return FClassFactory.get(); }
    TMetaObject* MasterObject = nullptr;
    TMetaObject* TargetObject = nullptr;

private:
    std::unique_ptr<TComparerClassFactory> FClassFactory;
    std::unique_ptr<TPropertyComparer> FPropertyComparers[2];
};

} // namespace harlock
