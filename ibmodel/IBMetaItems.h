#pragma once

#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/core/MetaObjects.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QString>

#include <memory>

namespace harlock {

class TEntityController;
class TFIBQuery;
class TIFDatabase;
class TIFMetaItemsCollection;

// The base of every InterBase/Firebird metadata object: two compile sequences
// (the changes, and the comments and privileges that go with the definition)
// and the delegation of refresh, load, scripts, commit and rollback to the
// entity controller of the owning database.
class TIFMetaItem : public TMetaItem {
    Q_OBJECT
public:
    explicit TIFMetaItem(TCollection* collection = nullptr);
    ~TIFMetaItem() override;

    void InitMetaObject(TCollection* collection) override;
    void GetDefinitionText(QString& text) override;
    void GetChangesText(QString& text) override;
    void DoRefresh() override;
    void Commit() override;
    void Rollback() override;
    void SetComment(const QString& text) override;
    uint32_t GetNamesRefreshInterval() const override { return NamesRefreshInterval; }
    void Invalidate() override;
    void GetAddSQL(QString& text) override { GetDefinitionText(text); }
    void GetAlterSQL(QString& text) override { text.clear(); }

    static constexpr uint32_t NamesRefreshInterval = 1800000;

    // The value part of a comment statement: ":VALUE", or the comment escaped
    // between single quotes.
    virtual void GetCommentStatement(bool asParameter, QString& text);
    // The whole comment statement of the object; empty when it has none.
    virtual QString GetDescriptionSQL(bool asParameter);
    // The comment statement of an object its system table names in one column: COMMENT ON
    // kind on Firebird 2.1 and later, else the UPDATE of RDB$DESCRIPTION in table.
    QString NamedDescriptionSQL(bool asParameter, const QString& kind, const QString& quotedName,
                                const QString& table, const QString& nameColumn);
    // The drop statement of the object under a name (its own when empty).
    virtual void GetDropSQLFor(const QByteArray& name, QString& text) { text.clear(); }
    virtual bool IsCommentSupported() const { return !IsUpdating(); }
    virtual void BeforeLoad() {}
    virtual void AfterLoad(TIFMetaItem* source) {}
    virtual void GetCreateSQL(QString& text) { text.clear(); }
    virtual void GetGrantsSQL(QString& text) {}
    virtual void GetSubCommentsSQL(QString& text) {}
    virtual void GetRefreshRequest(TRefreshRequest& request);
    // Reads the object from the current row; nullptr rejects the row. Mode 0
    // full refresh, 1 names refresh.
    virtual TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) { return this; }
    virtual bool CanComment() { return IsCommentSupported(); }
    virtual bool SupportsGrants() { return false; }
    virtual bool IsSameDefinition(TIFMetaItem* other);

    TIFCompileSequence* GetCompileSequence() const { return FCompileSequence.get(); }
    TIFCompileSequence* GetDescriptionSequence() const { return FDescriptionSequence.get(); }
    TIFCompileSequence* GetAttachedSequence() const { return FAttachedSequence; }
    void SetAttachedSequence(TIFCompileSequence* sequence) { FAttachedSequence = sequence; }
    TEntityController* GetItemController() const { return FController; }
    TIFDatabase* GetIFDatabase() const;
    TIFMetaItemsCollection* GetIFCollection() const;
    int32_t LastStatementKind() const { return FLastStatementKind; }
    void SetLastStatementKind(int32_t kind) { FLastStatementKind = kind; }
    // True while a reload of the object has read its own row and its sub-objects are still
    // to come (its load ends again after them).
    bool SubObjectsPending() const { return FSubObjectsPending; }
    void SetSubObjectsPending(bool pending) { FSubObjectsPending = pending; }

private:
    std::unique_ptr<TIFCompileSequence> FCompileSequence;
    TIFCompileSequence* FAttachedSequence = nullptr;
    std::unique_ptr<TIFCompileSequence> FDescriptionSequence;
    TEntityController* FController = nullptr;
    int32_t FLastStatementKind = -1;
    bool FSubObjectsPending = false;
};

// The face through which the entity controller fills a collection: the
// collection base below, and the column, index and constraint collections that
// derive from the server-independent bases and implement it themselves.
class IMetaCollectionInterface : public IRefreshTarget {
public:
    virtual TMetaItemsCollection* GetCollection() = 0;
    virtual int32_t GetPosition() const = 0;
    virtual void SetPosition(int32_t index) = 0;
    // The query of all objects (name empty) or of one; ownerName is the owner
    // filter (constraints: the constraint kind's words).
    virtual void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                 TRefreshRequest& request) = 0;
    // Places the current row's object at the running position and loads it;
    // nullptr when the row gives no object of its own (a further row of one).
    virtual TMetaObject* CreateItemFromQuery(TFIBQuery& query, int mode) = 0;
};

// The face of a collection, or none.
IMetaCollectionInterface* CollectionFace(TCollection* collection);

// The face parts shared by the collections that derive from the
// server-independent bases (columns, indices, constraints).
class TIFCollectionFace : public IMetaCollectionInterface {
public:
    explicit TIFCollectionFace(TMetaItemsCollection* collection) : FFaceCollection(collection) {}
    TMetaItemsCollection* GetCollection() override { return FFaceCollection; }
    int32_t GetPosition() const override { return FFacePosition; }
    void SetPosition(int32_t index) override { FFacePosition = index; }
    IConnectionInterface* GetRefreshConnection() override;
    void FinishRefreshedItem(void* item, int number) override;
    void RecordServerError(const EFIBError& error) override;

protected:
    TIFDatabase* FaceDatabase() const;
    // The object that owns the collection, and whether its own collection is
    // being refreshed (the rows of all owners are then read at once).
    TMetaObject* FaceOwner() const;
    bool OwnersRefreshing() const;
    // Reloads the collection as the owner's sub-collection of the kinds (one
    // query each); nothing for an owner outside a database's collection.
    void RefreshThroughOwner(uint32_t kinds);

    TMetaItemsCollection* FFaceCollection;
    int32_t FFacePosition = 0;
};

// The base of every collection of InterBase/Firebird objects: refreshed by the
// entity controller from the collection's system-table query.
class TIFMetaItemsCollection : public TMetaItemsCollection, public IMetaCollectionInterface {
    Q_OBJECT
public:
    TIFMetaItemsCollection(QObject* owner, TMetaNamedItemClass itemClass);

    void DoRefresh() override;
    void DoRefreshNames() override;
    void AssignItems(TCollection* source) override;
    // Looking an item up never starts a names refresh.
    bool GetRefreshMode() const override { return false; }
    uint32_t GetNamesRefreshInterval() const override { return TIFMetaItem::NamesRefreshInterval; }
    void Clear() override;

    // Collections whose names refresh is a full one (journals, arguments,
    // dependencies, grants, roles).
    virtual bool FullRefreshOnly() const { return false; }
    // The query of all objects (name empty) or of one.
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // The TIFDBObject kinds (one bit each) whose sub-collections a full refresh
    // loads in bulk, one query per kind over all owners.
    virtual uint32_t GetSubObjectKinds() const { return 0; }
    // The owner filters a refresh runs one query each for, in order (constraints:
    // check, primary key, foreign key, unique); one unfiltered query by default.
    virtual QByteArrayList RefreshFilters() const { return {QByteArray()}; }
    // Collections whose rows are not one object per name in column 0.
    virtual bool HasRowHandler() const { return false; }
    virtual TMetaObject* CreateItemFromRow(int32_t& position, TFIBQuery& query) { return nullptr; }
    bool HaveSameDefinitions(TIFMetaItemsCollection* other);
    void GetChangesText(QString& text);

    int32_t RunningPosition() const { return FPosition; }
    void SetRunningPosition(int32_t value) { FPosition = value; }
    bool NamesOnlyRefresh() const { return FNamesOnly; }
    void SetNamesOnlyRefresh(bool value) { FNamesOnly = value; }
    TIFDatabase* GetIFDatabase() const;
    TEntityController* GetCollectionController() const { return FController; }
    TIFMetaItem* IFItem(int32_t index) const;

    // IMetaCollectionInterface
    TMetaItemsCollection* GetCollection() override { return this; }
    int32_t GetPosition() const override { return FPosition; }
    void SetPosition(int32_t index) override { FPosition = index; }
    IConnectionInterface* GetRefreshConnection() override;
    void FinishRefreshedItem(void* item, int number) override;
    void RecordServerError(const EFIBError& error) override;
    void NotifyItemLoaded(void* item) override;
    void SetInterrupted() override { FInterrupted = true; }
    // A handler stopped the last refresh before its end.
    bool Interrupted() const { return FInterrupted; }
    void ClearInterrupted() { FInterrupted = false; }

protected:
    bool RefreshWasStopped() const override { return FInterrupted; }
    // A created item with its system flag from the column (set when above 0).
    TIFMetaItem* CreateItemWithSystemFlag(TFIBQuery& query, int mode, int systemColumn);

private:
    TEntityController* FController = nullptr;
    int32_t FPosition = 0;
    bool FNamesOnly = false;
    bool FInterrupted = false;
};

// A collection of one item class, with the typed Add, GetItem and FindByName.
template <class T, class Base = TIFMetaItemsCollection>
class TIFTypedItemsCollection : public Base {
public:
    explicit TIFTypedItemsCollection(QObject* owner) : Base(owner, MetaItemClassOf<T>()) {}
    T* Add() { return static_cast<T*>(TMetaItemsCollection::Add()); }
    T* GetItem(int32_t index) const override
    {
        return static_cast<T*>(TMetaItemsCollection::GetItem(index));
    }
    T* FindByName(const QByteArray& name)
    {
        return qobject_cast<T*>(TMetaItemsCollection::FindByName(name, -1));
    }
};

// What a column, index or constraint of a table holds besides its definition: the
// statements of its changes, and for one outside a table's collection (editors, tests)
// the database and owner name it stands with.
class TIFTablePart {
public:
    TIFCompileSequence* GetCompileSequence() const { return FCompileSequence.get(); }
    TIFCompileSequence* GetExtraSequence() const { return FExtraSequence.get(); }
    void SetStandaloneDatabase(TIFDatabase* database) { FStandaloneDatabase = database; }
    void SetStandaloneOwnerName(const QByteArray& name) { FStandaloneOwnerName = name; }

protected:
    TIFTablePart();
    ~TIFTablePart();
    TIFTablePart(const TIFTablePart&) = delete;
    TIFTablePart& operator=(const TIFTablePart&) = delete;

    // The database of self's collection, else the standalone one.
    TIFDatabase* IFDatabaseOf(const TMetaItem& self) const;
    // The name of self's owner, else the standalone owner name.
    QByteArray OwnerNameOf(const TMetaItem& self) const;

private:
    std::unique_ptr<TIFCompileSequence> FCompileSequence;
    std::unique_ptr<TIFCompileSequence> FExtraSequence;
    TIFDatabase* FStandaloneDatabase = nullptr;
    QByteArray FStandaloneOwnerName;
};

// Sets a changed comment through Base's setter and, outside an update, records it as a
// change of kind.
template <typename Base, typename Item>
void SetRecordedComment(Item& item, uint8_t kind, const QString& text)
{
    QString current;
    item.GetComment(current);
    if (text == current)
        return;
    item.Base::SetComment(text);
    if (!item.IsUpdating())
        item.ModifyList().AddModification(kind, QStringLiteral("Comment"));
}

} // namespace harlock
