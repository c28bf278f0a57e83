#pragma once

#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/core/MetaNamedItems.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/core/SingletonRegister.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace harlock {

class TFIBQuery;
class TIFDatabase;
class TIFGenerator;
class TIFList;
class TMetaObject;

// One object of a light list: its name, the owning table (or procedure) as its
// namespace, the system flag and the comment.
class TIFListItem : public TMetaNamedItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray TableName READ GetTableName WRITE SetTableName)
    Q_PROPERTY(QString Comment MEMBER Comment)
public:
    explicit TIFListItem(TCollection* collection = nullptr) : TMetaNamedItem(collection) {}
    static int32_t HashTableSize() { return 4093; }
    static int32_t HashMultiplier1() { return 3037; }
    static int32_t HashMultiplier2() { return 2237; }

    void Assign(TPersistent* source) override;
    TIFDatabase* GetDatabase() const;
    QByteArray GetTableName() const { return NameSpace(); }
    void SetTableName(const QByteArray& value) { SetNameSpace(value); }
    // Reads the list's extra columns of the row.
    virtual void LoadExtra(TFIBQuery& query) {}
    // The objects the entry's expression uses, with their TIFDBObject kinds;
    // read on the first call (an expression that does not compile uses nothing).
    const QList<TParsedReference>& GetReferencedObjects();
    // The real object the entry stands for, or none when it is gone.
    virtual TMetaObject* GetObject() { return nullptr; }

    bool System = false;
    QString Comment;

protected:
    // The expression of the entry's kind: false when it has none.
    virtual bool CollectReferences(QList<TParsedReference>& names) { return false; }

private:
    QList<TParsedReference> FReferencedObjects;
    bool FReferencedObjectsRead = false;
};

class TIFTriggerItem : public TIFListItem {
    Q_OBJECT
public:
    using TIFListItem::TIFListItem;
    void Assign(TPersistent* source) override;
    void LoadExtra(TFIBQuery& query) override;
    TMetaObject* GetObject() override;
    bool Inactive = false;
    bool OnTable = false;
};

class TIFParameterItem : public TIFListItem {
    Q_OBJECT
public:
    using TIFListItem::TIFListItem;
    TMetaObject* GetObject() override;
};

class TIFFieldItem : public TIFListItem {
    Q_OBJECT
public:
    using TIFListItem::TIFListItem;
    void Assign(TPersistent* source) override;
    void LoadExtra(TFIBQuery& query) override;
    TMetaObject* GetObject() override;
    QString ComputedSource;
    bool OnTable = false;

protected:
    bool CollectReferences(QList<TParsedReference>& names) override;
};

class TIFIndexItem : public TIFListItem {
    Q_OBJECT
public:
    using TIFListItem::TIFListItem;
    void Assign(TPersistent* source) override;
    void LoadExtra(TFIBQuery& query) override;
    bool IsExpression() const { return !ExpressionSource.isEmpty(); }
    TMetaObject* GetObject() override;
    QString ExpressionSource;

protected:
    bool CollectReferences(QList<TParsedReference>& names) override;
};

class TIFConstraintItem : public TIFListItem {
    Q_OBJECT
public:
    using TIFListItem::TIFListItem;
    void Assign(TPersistent* source) override;
    void LoadExtra(TFIBQuery& query) override;
    TIFConstraintType GetConstraintType() const { return FConstraintType; }
    // A type other than 0 is also the entry's type number, so lookups can ask for it.
    void SetConstraintType(TIFConstraintType value);
    TMetaObject* GetObject() override;
    QString CheckSource;
    QByteArray ReferencedTable;

protected:
    bool CollectReferences(QList<TParsedReference>& names) override;

private:
    TIFConstraintType FConstraintType{};
};

// A light list of all objects of one kind in a database, read with one query.
class TIFList : public TRefreshableMetaCollection, public IRefreshTarget {
    Q_OBJECT
public:
    TIFList(TIFDatabase* database, TMetaNamedItemClass itemClass);

    TIFDatabase* GetDatabase() const { return FDatabase; }
    TIFListItem* GetItem(int32_t index) const override
    {
        return static_cast<TIFListItem*>(TRefreshableMetaCollection::GetItem(index));
    }
    TIFListItem* Add() { return static_cast<TIFListItem*>(TCollection::Add()); }
    TIFListItem* Insert(int32_t index)
    {
        return static_cast<TIFListItem*>(TCollection::Insert(index));
    }
    // Type -1 finds any type; the table name counts where ComparesNameSpace says so.
    TIFListItem* FindItem(const QByteArray& name, const QByteArray& tableName, int32_t itemType);
    // Entries of the table OldName (exact) move to NewName.
    void RenameTable(const QByteArray& oldName, const QByteArray& newName);
    void AssignItems(TCollection* source) override;

    bool IsCaseSensitive() const override;
    bool UsesNameSpaces() const override { return true; }
    bool NameSpaceInKey() const override { return ComparesNameSpace(); }
    virtual bool ComparesNameSpace() const { return true; }
    void Clear() override;
    void DoRefresh() override;
    void DoRefreshNames() override { DoRefresh(); }
    virtual QString GetRefreshQuery() const = 0;

    // IRefreshTarget
    IConnectionInterface* GetRefreshConnection() override;
    void RecordServerError(const EFIBError& error) override;
    // An entry read: the item-loaded handler (which may stop the read) and the
    // progress handler with the entry's name.
    void NotifyItemLoaded(void* item) override;
    void SetInterrupted() override { FInterrupted = true; }

    // The kind of a relation, procedure, function or generator of the database
    // by its name (read once per refresh of the list), -1 for none.
    int ObjectKindOf(const QString& name);

protected:
    bool RefreshWasStopped() const override { return FInterrupted; }

private:
    TIFListItem* CreateItemFromRow(TFIBQuery& query);
    void ReadObjectKinds();
    QHash<QString, int> FObjectKinds;
    bool FObjectKindsRead = false;
    TIFDatabase* FDatabase;
    int32_t FPosition = 0;
    mutable uint8_t FCaseFlag = 0;
    bool FInterrupted = false;
};

class TIFTriggerList : public TIFList {
    Q_OBJECT
public:
    explicit TIFTriggerList(TIFDatabase* database)
        : TIFList(database, NamedItemClassOf<TIFTriggerItem>())
    {
    }
    bool ComparesNameSpace() const override { return false; }
    QString GetRefreshQuery() const override;
};

class TIFParameterList : public TIFList {
    Q_OBJECT
public:
    explicit TIFParameterList(TIFDatabase* database)
        : TIFList(database, NamedItemClassOf<TIFParameterItem>())
    {
    }
    QString GetRefreshQuery() const override;
};

class TIFFieldList : public TIFList {
    Q_OBJECT
public:
    explicit TIFFieldList(TIFDatabase* database)
        : TIFList(database, NamedItemClassOf<TIFFieldItem>())
    {
    }
    QString GetRefreshQuery() const override;
};

class TIFIndexList : public TIFList {
    Q_OBJECT
public:
    explicit TIFIndexList(TIFDatabase* database)
        : TIFList(database, NamedItemClassOf<TIFIndexItem>())
    {
    }
    bool ComparesNameSpace() const override { return false; }
    QString GetRefreshQuery() const override;
};

class TIFConstraintList : public TIFList {
    Q_OBJECT
public:
    explicit TIFConstraintList(TIFDatabase* database)
        : TIFList(database, NamedItemClassOf<TIFConstraintItem>())
    {
    }
    bool ComparesNameSpace() const override { return false; }
    QString GetRefreshQuery() const override;
};

// The autoincrement of a column: the generator, trigger and procedure that feed it.
// The owner is the column's table or view, or the database.
class TIFAutoincrement : public TPersistent {
    Q_OBJECT
public:
    explicit TIFAutoincrement(QObject* owner);

    void Assign(TPersistent* source) override;
    void Clear();

    TIFDatabase* GetDatabase() const { return FDatabase; }
    QObject* GetOwner() const { return FOwner; }
    // With checkNames the database's generators get a names refresh when outdated
    // before the look; a generator missing without checkNames gets one names
    // refresh and a second look. With reload a found one is reloaded.
    TIFGenerator* GetGenerator(bool checkNames, bool reload);
    TMetaObject* GetProcedure(bool checkNames, bool reload);
    // The trigger among the owner's triggers (a table's or a view's; any other
    // owner raises "Unknown type of object: %s"). With refresh the triggers get a
    // names refresh, otherwise one when outdated.
    TMetaObject* GetTrigger(bool refresh, bool reload);

    QByteArray GeneratorName;
    QByteArray TriggerName;
    QByteArray ProcedureName;

private:
    TIFDatabase* FDatabase = nullptr;
    QObject* FOwner = nullptr;
};

// One received database event notification.
struct TIBEventInfo {
    int Count = 0;
    QString Source;
    QString EventName;
    QDateTime Time;
};

// The notification of a new entry (event code 0).
class TIBEventListNotifyObject : public TEventObject {
public:
    TIBEventListNotifyObject(QObject* sender, const TIBEventInfo* info)
        : TEventObject(sender, 0), Info(info)
    {
    }
    const TIBEventInfo* Info;
};

// The process-wide list of event notifications of all connected databases.
// Create and Free count its users; the last Free destroys it.
class TIBEventList : public QObject {
    Q_OBJECT
public:
    static TIBEventList* Create();
    void Free();

    void Add(const QString& source, const QString& eventName, int count);
    void Clear();
    int Count() const { return int(FItems.size()); }
    const TIBEventInfo& Items(int index) const;
    TEventConnectionPoint* ConnectionPoint() const { return FConnectionPoint.get(); }

private:
    TIBEventList();
    ~TIBEventList() override;
    std::unique_ptr<TEventConnectionPoint> FConnectionPoint;
    std::vector<std::unique_ptr<TIBEventInfo>> FItems;
    bool FClosing = false;
    int FUsers = 0;
};

// A journal archive letter: "J" 3, "D" 1, "S" 2, else 0.
int JournalArchiveKind(const QString& letter);

} // namespace harlock
