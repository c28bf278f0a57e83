#pragma once

#include "metamodel/core/RefreshableCollection.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TMetaCollection;
class TMetaDatabase;
class TMetaItemsCollection;
class TMetaObject;
class TMetaRepository;

// Modification kinds of pending modifications.
enum : uint8_t {
    mkCreated = 1,
    mkDropped = 2,
    mkRenamed = 3,
    mkAltered = 4,
    mkSubDropped = 5,
    mkCommitted = 7,
    mkRolledBack = 8,
    mkRecreate = 10,
    mkCollation = 11,
    mkComment = 12,
    mkNameSpaceChanged = 13,
};

// Raised by Commit of the object being applied when it was destroyed meanwhile;
// callers that walk descendants stop on it.
class ESkipDescendants : public EQuietException {
public:
    using EQuietException::EQuietException;
};

// Raised by Commit when the changes cannot be saved now (nothing was
// written); ApplyChanges passes it on and keeps the pending changes.
class ECommitNotPossible : public Exception {
public:
    using Exception::Exception;
};

// One pending modification.
class TModifyItem {
public:
    virtual ~TModifyItem() = default;
    uint8_t Kind = 0;
    QString Text;
    QByteArray OldValue;
    int32_t Position = -1;
    QStringList Details;
};

// The pending modifications of an object, in the order they were recorded.
class TModifyList {
public:
    virtual ~TModifyList() = default;

    virtual std::unique_ptr<TModifyItem> GetItemClass() const;
    // The admission rule; for kinds 2, 7 and 8 the list is emptied whatever the answer.
    virtual bool CanAdd(uint8_t kind, const QString& text);
    virtual void AssignFrom(const TModifyList& list);
    // The first entry of that kind whose text equals text (any text when empty).
    virtual TModifyItem* FindModification(uint8_t kind, const QString& text) const;

    // Index of the new entry, or -1 when refused.
    int32_t AddModification(uint8_t kind, const QString& text, const QByteArray& oldValue = {},
                            int32_t position = -1);
    bool HasKind(uint8_t kind) const;
    int32_t IndexOfKind(uint8_t kind) const;
    TModifyItem* SetModification(uint8_t kind, const QString& text);
    TModifyItem* ReplaceModification(uint8_t kind, const QString& text);
    TModifyItem* ToggleModification(uint8_t kind, const QString& text);

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TModifyItem* Item(int32_t index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    void Delete(int32_t index);
    void Remove(TModifyItem* item);
    void Clear();
    uint32_t KindSet() const { return FKinds; }

private:
    void Notify(const TModifyItem* item, bool added);
    std::vector<std::unique_ptr<TModifyItem>> FItems;
    uint32_t FKinds = 0; // only kinds 1 and 10
};

// The identity of a metadata object that outlives the object.
class IObjectIdentifyingInfo;
using TIdentifyingInfoPtr = std::shared_ptr<IObjectIdentifyingInfo>;

class IObjectIdentifyingInfo {
public:
    virtual ~IObjectIdentifyingInfo() = default;
    virtual const char* GetImplementationClass() const = 0;
    virtual const QMetaObject* GetOwnerClass() const = 0;
    virtual QByteArray GetOwnerName() const = 0;
    virtual QByteArray GetName() const = 0;
    virtual QByteArray GetNameSpace() const = 0;
    virtual const QMetaObject* GetObjectClass() const = 0;
    virtual bool GetSystem() const = 0;
    virtual void SetOwnerClass(const QMetaObject* value) = 0;
    virtual void SetOwnerName(const QByteArray& value) = 0;
    virtual void SetName(const QByteArray& value) = 0;
    virtual void SetNameSpace(const QByteArray& value) = 0;
    virtual void SetObjectClass(const QMetaObject* value) = 0;
    virtual void SetSystem(bool value) = 0;
    virtual QByteArray GetExtraText() const = 0;
    virtual void SetExtraText(const QByteArray& value) = 0;
    virtual bool DescribesOwnerOf(const IObjectIdentifyingInfo& info) const = 0;
    virtual bool HasSameOwner(const IObjectIdentifyingInfo& info) const = 0;
    virtual void SetOwnerFrom(const IObjectIdentifyingInfo& info) = 0;
    virtual void ReplaceOwner(const IObjectIdentifyingInfo& oldOwner,
                              const IObjectIdentifyingInfo& newOwner) = 0;
    virtual TIdentifyingInfoPtr Clone() const = 0;
    virtual void AssignFrom(const IObjectIdentifyingInfo& info) = 0;
    virtual bool IsSameObject(const IObjectIdentifyingInfo& info) const = 0;
    virtual bool IsSameNameAndOwner(const IObjectIdentifyingInfo& info) const = 0;
    virtual bool IsSameName(const IObjectIdentifyingInfo& info) const = 0;
    virtual QString GetDisplayText() const = 0;
    virtual int32_t GetItemType() const = 0;
    virtual void SetItemType(int32_t value) = 0;
};

class TObjectIdentifyingInfo : public IObjectIdentifyingInfo {
public:
    const char* GetImplementationClass() const override { return "TObjectIdentifyingInfo"; }
    const QMetaObject* GetOwnerClass() const override { return FOwnerClass; }
    QByteArray GetOwnerName() const override { return FOwnerName; }
    QByteArray GetName() const override { return FName; }
    QByteArray GetNameSpace() const override { return FNameSpace; }
    const QMetaObject* GetObjectClass() const override { return FObjectClass; }
    bool GetSystem() const override { return FSystem; }
    void SetOwnerClass(const QMetaObject* value) override { FOwnerClass = value; }
    void SetOwnerName(const QByteArray& value) override { FOwnerName = value; }
    void SetName(const QByteArray& value) override { FName = value; }
    void SetNameSpace(const QByteArray& value) override { FNameSpace = value; }
    void SetObjectClass(const QMetaObject* value) override { FObjectClass = value; }
    void SetSystem(bool value) override { FSystem = value; }
    QByteArray GetExtraText() const override { return FExtraText; }
    void SetExtraText(const QByteArray& value) override { FExtraText = value; }
    bool DescribesOwnerOf(const IObjectIdentifyingInfo& info) const override;
    bool HasSameOwner(const IObjectIdentifyingInfo& info) const override;
    void SetOwnerFrom(const IObjectIdentifyingInfo& info) override;
    void ReplaceOwner(const IObjectIdentifyingInfo& oldOwner,
                      const IObjectIdentifyingInfo& newOwner) override;
    TIdentifyingInfoPtr Clone() const override;
    void AssignFrom(const IObjectIdentifyingInfo& info) override;
    bool IsSameObject(const IObjectIdentifyingInfo& info) const override;
    bool IsSameNameAndOwner(const IObjectIdentifyingInfo& info) const override;
    bool IsSameName(const IObjectIdentifyingInfo& info) const override;
    QString GetDisplayText() const override { return {}; }
    int32_t GetItemType() const override { return FItemType; }
    void SetItemType(int32_t value) override { FItemType = value; }

private:
    QByteArray FName;
    QByteArray FExtraText;
    const QMetaObject* FObjectClass = nullptr;
    QByteArray FOwnerName;
    const QMetaObject* FOwnerClass = nullptr;
    QByteArray FNameSpace;
    bool FSystem = false;
    int32_t FItemType = -1;
};

// True for the class of a registered database (TMetaDatabase and below).
bool IsDatabaseClass(const QMetaObject* meta);

// The base of every object of the metadata model.
//
// Metadata objects are made in two steps: the constructor, then
// InitMetaObject(collection), which attaches the object and runs the virtual
// creation steps (modification list, creation record, sub-collections). The
// collections' Add and CreateMetaObject<T> do both; construct with nullptr (a
// collection given to the constructor is attached with this class's creation
// steps only, without those of a derived class). Collections run BeforeDestruction before
// they free an item, so that the drop record is made with the object kind's
// own statements.
class TMetaObject : public TMetaNamedItem {
    Q_OBJECT
    Q_PROPERTY(QString Comment READ GetCommentText WRITE SetComment)
public:
    using TDestroyEvent = std::function<void(TMetaObject* sender)>;

    explicit TMetaObject(TCollection* collection = nullptr);
    ~TMetaObject() override;

    // Second step of the creation; collection may be nullptr.
    virtual void InitMetaObject(TCollection* collection);
    // First step of the destruction (the destroy event and the drop record).
    virtual void BeforeDestruction();
    // The drop of an owned object was recorded among this object's changes (kind mkSubDropped);
    // the owner may describe it further while the item is still whole.
    virtual void SubObjectDropRecorded(TMetaObject* item, TModifyItem* record)
    {
        Q_UNUSED(item);
        Q_UNUSED(record);
    }

    void Assign(TPersistent* source) override;
    void SetCollectionOwner(TCollection* collection) override;
    void SetName(const QByteArray& name) override;
    void SetNameSpace(const QByteArray& nameSpace) override;
    void SetNameAndSpace(const QByteArray& name, const QByteArray& nameSpace,
                         int32_t itemType) override;

    virtual bool IsGeneratingChanges() const { return FGeneratingChanges; }
    virtual std::unique_ptr<TModifyList> CreateModifyList();
    virtual void GetDefinitionText(QString& text);
    virtual bool IsModified() const;
    virtual void GetChangesText(QString& text);
    virtual void DoRefresh();
    virtual void Commit();
    virtual void Rollback();
    virtual void AddModification(uint8_t kind);
    virtual void ClearModifications(bool keep);
    virtual void ReservedText(QString& text);
    virtual void GetComment(QString& text) const;
    virtual void SetComment(const QString& text);
    virtual uint32_t GetRefreshInterval() const;
    virtual void SetRefreshed(bool flag);
    virtual bool ReservedFlag() const { return false; }
    virtual void CreateSubCollections();
    virtual void FreeSubCollections();
    virtual TIdentifyingInfoPtr GetIdentifyingInfo() const;
    virtual TIdentifyingInfoPtr GetFullIdentifyingInfo() const;
    virtual bool GetSystem() const { return FSystem; }
    virtual void SetSystem(bool flag);
    virtual uint32_t GetNamesRefreshInterval() const;
    virtual bool IsAssigningNew() const;
    virtual bool IsAssigningChanged() const;
    virtual void LoadFrom(TMetaObject* source);
    virtual bool CanLoadFrom(TMetaObject* source) const;
    virtual bool IsUpdating() const;
    virtual void AfterChange();
    virtual bool CanEdit() const { return true; }
    static void RelocateAfterCommit(TMetaObject*& object, TMetaCollection* collection,
                                    const TIdentifyingInfoPtr& identity,
                                    TCollection* ownerCollection, TMetaObject* owner);
    static void PrepareCommit(TMetaObject* object, TMetaCollection*& collection,
                              TIdentifyingInfoPtr& identity);
    // Stops a descendant's Commit with ESkipDescendants when the object being applied was
    // destroyed by the work done so far (a reload of its collection). Called with `this`
    // before the inherited Commit, which must not be reached on a destroyed object.
    static void SkipIfDestroyed(const TMetaObject* object);
    virtual void AssignAsNew(TMetaObject* source);
    virtual void AssignRenamed(TMetaObject* source);
    virtual void AssignReloaded(TMetaObject* source);
    virtual void Invalidate();
    virtual void AssignChanged(TMetaObject* source);
    virtual void GetCommentStatement(QString& text);
    virtual bool IsRenamed() const;
    virtual bool IsNameSpaceChanged() const;
    virtual bool IsDropPending() const;
    virtual bool HasPendingComment() const;
    virtual void RevertChanges();
    virtual void GetAddSQL(QString& text);
    virtual void GetDropSQL(int32_t ignored, QString& text);
    virtual void GetAlterSQL(QString& text);
    virtual QByteArray GetOldName() const;
    virtual bool IsNew() const;

    QString GetCommentText() const
    {
        QString text;
        GetComment(text);
        return text;
    }
    bool IsRefreshed() const { return FRefreshStamp != 0; }
    uint32_t RefreshStamp() const { return FRefreshStamp; }
    void Refresh();
    bool NeedsRefresh() const;
    void RefreshIfOutdated();
    void CheckRefresh();
    void SetRefreshedDeep(bool flag);
    void ApplyChanges();
    void CancelChanges();
    void SetDrop(bool flag);
    bool GetDrop() const { return FDrop; }
    void AddModificationWithText(uint8_t kind, const QString& text);
    void RemoveModification(uint8_t kind, const QString& text);
    void DeleteModificationAt(int32_t index);
    void AddAttached(TRefreshableMetaCollection* collection);
    void AddAttachedArray(const std::vector<TRefreshableMetaCollection*>& collections);
    int32_t GetAttachedCount() const { return static_cast<int32_t>(FAttached.size()); }
    TRefreshableMetaCollection* GetAttached(int32_t index) const
    {
        return FAttached.at(static_cast<size_t>(index)).data();
    }
    TMetaObject* GetOwnerObject() const { return FOwnerObject; }
    TMetaCollection* GetCollection() const;
    bool IsCollectionRefreshSuspended() const;
    TMetaRepository* GetRepository() const { return FRepository; }

    TModifyList& ModifyList() const { return *FModifyList; }
    uint8_t LastModificationKind() const { return FLastKind; }
    TMetaState State() const { return FState; }
    void SetStateFlag(uint32_t flag, bool on) { FState = on ? (FState | flag) : (FState & ~flag); }
    QByteArray OldNameSpace() const { return FOldNameSpace; }
    bool Broken() const { return FBroken; }
    QByteArray BrokenReason() const { return FBrokenReason; }
    void SetBroken(bool broken, const QByteArray& reason)
    {
        FBroken = broken;
        FBrokenReason = reason;
    }
    bool CancelOnFailure() const { return FCancelOnFailure; }
    void SetCancelOnFailure(bool value) { FCancelOnFailure = value; }
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t value) { FPosition = value; }
    QByteArray Text8() const { return FText8; }
    void SetText8(const QByteArray& value) { FText8 = value; }
    const std::vector<TIdentifyingInfoPtr>& DroppedIdentities() const { return FDroppedIdentities; }
    void ClearDroppedIdentities() { FDroppedIdentities.clear(); }
    // Nearest database up the owner chain (the object itself when it is one).
    TMetaDatabase* FindOwnerDatabase() const;

    TDestroyEvent OnDestroy;

protected:
    // The stamp is set directly by loads and by the refresh code.
    void SetRefreshStamp(uint32_t value) { FRefreshStamp = value; }
    void SetSystemDirect(bool flag) { FSystem = flag; }
    void SetCommentDirect(const QString& text) { FComment = text; }
    void SetOwnerObject(TMetaObject* owner) { FOwnerObject = owner; }
    void SetRepository(TMetaRepository* repository) { FRepository = repository; }
    // GetChangesText with the generating-changes flag set.
    void GenerateChangesText(QString& text);
    // Frees the attached collections that are still alive.
    void DeleteAttached();
    uint8_t AssignMode() const;

private:
    TMetaState FState = 0;
    uint8_t FLastKind = 0;
    std::unique_ptr<TModifyList> FModifyList;
    uint32_t FRefreshStamp = 0;
    bool FDrop = false;
    QString FComment;
    QByteArray FOldNameSpace;
    bool FBroken = false;
    QByteArray FBrokenReason;
    bool FCancelOnFailure = true;
    TMetaObject* FOwnerObject = nullptr;
    QByteArray FText8;
    TMetaRepository* FRepository = nullptr;
    bool FGeneratingChanges = false;
    int32_t FPosition = -1;
    bool FSystem = false;
    std::vector<TIdentifyingInfoPtr> FDroppedIdentities;
    std::vector<QPointer<TRefreshableMetaCollection>> FAttached;
    bool FDestructionStarted = false;
    bool FInitialized = false;
};

// A metadata object that belongs to one database.
class TMetaItem : public TMetaObject {
    Q_OBJECT
public:
    explicit TMetaItem(TCollection* collection = nullptr);

    void SetCollectionOwner(TCollection* collection) override;
    void SetName(const QByteArray& name) override;
    void SetNameSpace(const QByteArray& nameSpace) override;
    void LoadFrom(TMetaObject* source) override;

    virtual TMetaDatabase* GetDatabase() const { return FDatabase; }
    virtual TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const;
    int32_t ObjectId() const { return FObjectId; }
    void SetObjectId(int32_t value) { FObjectId = value; }

protected:
    void SetDatabase(TMetaDatabase* database);

private:
    TMetaDatabase* FDatabase = nullptr;
    int32_t FObjectId = 0;
};

// The item class of a metadata object class: its factory runs both creation steps.
template <class T> TMetaNamedItemClass MetaItemClassOf()
{
    TMetaNamedItemClass c = NamedItemClassOf<T>();
    c.Create = [](TCollection* collection) -> TCollectionItem* {
        auto* item = new T(nullptr);
        item->InitMetaObject(collection);
        return item;
    };
    return c;
}

// A metadata object of class T made in both steps.
template <class T> T* CreateMetaObject(TCollection* collection)
{
    auto* item = new T(nullptr);
    item->InitMetaObject(collection);
    return item;
}

// Assign modes of a metadata collection.
enum : uint8_t { amNone = 0, amNew = 1, amChanged = 2, amRenamed = 3, amReloaded = 4 };

// The refreshable collection of metadata objects of an object or the repository.
class TMetaCollection : public TRefreshableMetaCollection {
    Q_OBJECT
public:
    TMetaCollection(QObject* owner, bool noAutoNames, TMetaNamedItemClass itemClass);
    ~TMetaCollection() override;

    void Assign(TPersistent* source) override;
    void AssignItems(TCollection* source) override;
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void SetRefreshed(bool flag) override;
    TMetaNamedItem* FindItem(const QByteArray& name, const QByteArray& nameSpace,
                             int32_t itemType) override;
    bool GetRefreshMode() const override;
    void DoRefreshNames() override {}
    void Clear() override;

    virtual void AssignAsNew(TPersistent* source);
    virtual void AssignRenamed(TPersistent* source);
    virtual void AssignReloaded(TPersistent* source);
    virtual void AssignChanged(TPersistent* source);
    virtual TMetaObject* FindByIdentifyingInfo(const IObjectIdentifyingInfo& info);

    TMetaObject* Add();
    TMetaObject* AddTyped(const QByteArray& name, int32_t itemType);
    TMetaObject* InsertTyped(int32_t index, const QByteArray& name, int32_t itemType);
    void DeleteItem(int32_t index, bool drop);
    int32_t IndexOfObject(const TMetaObject* object) const;
    TMetaObject* GetItem(int32_t index) const override;
    QObject* GetOwner() const { return Owner(); }
    TMetaObject* InsertAt(int32_t index);

    uint8_t AssignMode() const { return FAssignMode; }
    bool NoAutoNames() const { return FNoAutoNames; }

    // Set only for the duration of one assignment.
    void SetAssignMode(uint8_t mode) { FAssignMode = mode; }

protected:
    void AssignWithMode(TPersistent* source, uint8_t mode);
    // Frees the items, each after its BeforeDestruction.
    void DestroyItems();

private:
    uint8_t FAssignMode = amNone;
    bool FNoAutoNames = false;
};

// A metadata collection that belongs to a database.
class TMetaItemsCollection : public TMetaCollection {
    Q_OBJECT
public:
    TMetaItemsCollection(QObject* owner, bool noAutoNames, TMetaNamedItemClass itemClass);

    bool UsesNameSpaces() const override;
    QByteArray NameFormat() const override;
    void AssignItems(TCollection* source) override;

    virtual TMetaDatabase* GetDatabase() const { return FDatabase; }
    void SetDatabase(TMetaDatabase* database) { FDatabase = database; }
    virtual void GetItemsChangesText(QString& text);
    virtual bool IsItemUnchanged(int32_t index) const;
    virtual void FillObjectNames(QByteArrayList& strings, bool force, bool quoted,
                                 QList<TMetaObject*>* objects = nullptr);
    virtual TMetaItemsCollection* GetItemSubCollection(int32_t index,
                                                       const QMetaObject* itemClass) const;

    TMetaNamedItem* FindByName(const QByteArray& text, int32_t itemType);
    int32_t IndexOfName(const QByteArray& text, int32_t itemType);
    void GenerateItemsChangesText(QString& text);
    bool IsGeneratingText() const { return FGeneratingText; }

private:
    TMetaDatabase* FDatabase = nullptr;
    bool FGeneratingText = false;
};

} // namespace harlock
