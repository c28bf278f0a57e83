#pragma once

#include "foundation/storing/StoringClasses.h"
#include "metamodel/core/MetaEnums.h"
#include "metamodel/core/MetaObjects.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace harlock {

class TMetaFields;
class TMetaIndices;

// Failures of report files.
class EFileReport : public Exception {
public:
    using Exception::Exception;
};

// A column of a table or view.
class TMetaField : public TMetaItem {
    Q_OBJECT
public:
    explicit TMetaField(TCollection* collection = nullptr);
    static int32_t HashTableSize() { return 19; }
    static int32_t HashMultiplier1() { return 7; }
    static int32_t HashMultiplier2() { return 13; }

    void LoadFrom(TMetaObject* source) override;
    virtual void GetTypeText(QByteArray& text) const { text.clear(); }
    virtual void GetTypeTextW(QString& text) const { text.clear(); }
    virtual void SetTypeAttribute1(int32_t value);
    virtual void SetTypeAttribute2(int32_t value);
    virtual bool IsComputed() const { return false; }

    int32_t TypeAttribute1() const { return FAttribute1; }
    int32_t TypeAttribute2() const { return FAttribute2; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool value) { FFlag = value; }

private:
    int32_t FAttribute1 = 0;
    int32_t FAttribute2 = 0;
    bool FFlag = true;
};

class TMetaIndex : public TMetaItem {
    Q_OBJECT
public:
    explicit TMetaIndex(TCollection* collection = nullptr);
    static int32_t HashTableSize() { return 19; }
    static int32_t HashMultiplier1() { return 7; }
    static int32_t HashMultiplier2() { return 13; }

    void LoadFrom(TMetaObject* source) override;
    virtual void GetIndexText(QByteArray& text) const { text.clear(); }
    virtual void SetUnique(bool flag);
    virtual bool IsUnique() const { return FUnique; }

private:
    bool FUnique = false;
};

class TMetaTable : public TMetaItem {
    Q_OBJECT
public:
    explicit TMetaTable(TCollection* collection = nullptr);
    ~TMetaTable() override;

    void CreateSubCollections() override;
    void FreeSubCollections() override;
    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override;
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void DoRefresh() override;
    void LoadFrom(TMetaObject* source) override;

    virtual TMetaFields* CreateFields();
    virtual TMetaIndices* CreateIndices();
    virtual void GetFieldNamesText(QByteArray& text) const;
    virtual void RefreshFields();
    virtual void RefreshIndices();

    TMetaFields* Fields() const { return FFields; }
    TMetaIndices* Indices() const { return FIndices; }
    TMetaField* FindField(const QByteArray& name);

private:
    TMetaFields* FFields = nullptr;
    TMetaIndices* FIndices = nullptr;
};

class TMetaForeignKey : public TMetaItem {
    Q_OBJECT
public:
    explicit TMetaForeignKey(TCollection* collection = nullptr);
    static int32_t HashTableSize() { return 19; }
    static int32_t HashMultiplier1() { return 7; }
    static int32_t HashMultiplier2() { return 13; }

    void LoadFrom(TMetaObject* source) override;
    virtual void SetSecondList(const QByteArrayList& list);
    virtual void SetFirstList(const QByteArrayList& list);
    virtual void SetKeyText(const QByteArray& text);

    QByteArray KeyText() const { return FText; }
    const QByteArrayList& FirstList() const { return FFirstList; }
    const QByteArrayList& SecondList() const { return FSecondList; }

private:
    QByteArray FText;
    QByteArrayList FFirstList;
    QByteArrayList FSecondList;
};

// An external function.
class TMetaUDF : public TMetaItem {
    Q_OBJECT
    Q_PROPERTY(QString LibName READ LibName WRITE SetLibName)
public:
    explicit TMetaUDF(TCollection* collection = nullptr);
    void LoadFrom(TMetaObject* source) override;
    QString LibName() const { return FLibName; }
    virtual void SetLibName(const QString& value);

private:
    QString FLibName;
};

// Storage kinds of reports (the item type).
enum : int32_t { rkFileFr3 = 32, rkFileFrf = 33 };

// A report: kept as a file in the database's report folder (item types 32
// and 33) or in the database (any other type, handled by the object kinds).
class TMetaReport : public TMetaItem {
    Q_OBJECT
public:
    explicit TMetaReport(TCollection* collection = nullptr);
    ~TMetaReport() override;

    void BeforeDestruction() override;
    void DoRefresh() override;
    void Commit() override;
    void ClearModifications(bool keep) override;
    void LoadFrom(TMetaObject* source) override;

    void DeleteReportFile();
    // The file of the report under its current (or a given) name; empty for
    // a report kept in the database.
    QString ReportFilePath() const;
    QString ReportFilePathFor(const QByteArray& name) const;
    // The name as it becomes a file name: without path separators and "..".
    static QString CleanReportFileName(const QByteArray& name);

    QByteArray& Source() { return FSource; }
    const QByteArray& Source() const { return FSource; }

private:
    bool IsFileReport() const;
    bool HasConnectedDatabase() const;
    void ForceReportDir() const;
    QByteArray FSource;
    bool FDestroying = false;
};

class TMetaFields : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TMetaFields(QObject* owner, bool noAutoNames = false,
                         TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaField>())
        : TMetaItemsCollection(owner, noAutoNames, std::move(itemClass))
    {
    }
    TMetaField* GetItem(int32_t index) const override
    {
        return static_cast<TMetaField*>(TMetaItemsCollection::GetItem(index));
    }
    TMetaField* Add() { return static_cast<TMetaField*>(TMetaItemsCollection::Add()); }
    TMetaField* FindByName(const QByteArray& name)
    {
        return static_cast<TMetaField*>(TMetaItemsCollection::FindByName(name, -1));
    }
};

class TMetaIndices : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TMetaIndices(QObject* owner, bool noAutoNames = false,
                          TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaIndex>())
        : TMetaItemsCollection(owner, noAutoNames, std::move(itemClass))
    {
    }
    TMetaIndex* GetItem(int32_t index) const override
    {
        return static_cast<TMetaIndex*>(TMetaItemsCollection::GetItem(index));
    }
    TMetaIndex* Add() { return static_cast<TMetaIndex*>(TMetaItemsCollection::Add()); }
    TMetaIndex* FindByName(const QByteArray& name)
    {
        return static_cast<TMetaIndex*>(TMetaItemsCollection::FindByName(name, -1));
    }
};

class TMetaTables : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TMetaTables(QObject* owner, bool noAutoNames = false,
                         TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaTable>())
        : TMetaItemsCollection(owner, noAutoNames, std::move(itemClass))
    {
    }
    TMetaTable* GetItem(int32_t index) const override
    {
        return static_cast<TMetaTable*>(TMetaItemsCollection::GetItem(index));
    }
    TMetaTable* Add() { return static_cast<TMetaTable*>(TMetaItemsCollection::Add()); }
    TMetaTable* FindByName(const QByteArray& name)
    {
        return static_cast<TMetaTable*>(TMetaItemsCollection::FindByName(name, -1));
    }
};

class TMetaUDFs : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TMetaUDFs(QObject* owner, bool noAutoNames = false,
                       TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaUDF>())
        : TMetaItemsCollection(owner, noAutoNames, std::move(itemClass))
    {
    }
    TMetaUDF* GetItem(int32_t index) const override
    {
        return static_cast<TMetaUDF*>(TMetaItemsCollection::GetItem(index));
    }
    TMetaUDF* Add() { return static_cast<TMetaUDF*>(TMetaItemsCollection::Add()); }
    TMetaUDF* FindByName(const QByteArray& name)
    {
        return static_cast<TMetaUDF*>(TMetaItemsCollection::FindByName(name, -1));
    }
};

class TMetaReports : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TMetaReports(QObject* owner, bool noAutoNames = false,
                          TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaReport>())
        : TMetaItemsCollection(owner, noAutoNames, std::move(itemClass))
    {
    }
    TMetaReport* GetItem(int32_t index) const override
    {
        return static_cast<TMetaReport*>(TMetaItemsCollection::GetItem(index));
    }
    TMetaReport* Add() { return static_cast<TMetaReport*>(TMetaItemsCollection::Add()); }
    TMetaReport* FindByName(const QByteArray& name, int32_t itemType = -1)
    {
        return static_cast<TMetaReport*>(TMetaItemsCollection::FindByName(name, itemType));
    }
};

// One entry of a project's to-do list.
class TToDoItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(short Priority MEMBER Priority)
    Q_PROPERTY(QString ObjectName MEMBER ObjectName)
    Q_PROPERTY(QString Action MEMBER Action)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString Category MEMBER Category)
public:
    explicit TToDoItem(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    void Assign(TPersistent* source) override;

    short Priority = 0;
    QString ObjectName;
    QString Action;
    QString UserName;
    QString Category;
};

class TToDoItems : public TMovableCollection {
    Q_OBJECT
public:
    explicit TToDoItems(QObject* owner = nullptr)
        : TMovableCollection(ItemClassOf<TToDoItem>(), owner)
    {
    }
    TToDoItem* Add() { return static_cast<TToDoItem*>(TMovableCollection::Add()); }
    TToDoItem* GetItem(int32_t index) const override
    {
        return static_cast<TToDoItem*>(TMovableCollection::GetItem(index));
    }
    void Assign(TPersistent* source) override;
};

// What is collected for version control when SQL is executed.
class TVCExecScriptOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TMetaEnums::TVCExecScriptCollecting CollectScript MEMBER CollectScript)
    Q_PROPERTY(bool CommentBeforeExec MEMBER CommentBeforeExec)
public:
    TVCExecScriptOptions(bool collectScript, bool commentBeforeExec, QObject* parent = nullptr);

    TMetaEnums::TVCExecScriptCollecting CollectScript = vcscAlways;
    bool CommentBeforeExec = false;

protected:
    void AssignTo(TPersistent* dest) override;
};

} // namespace harlock
