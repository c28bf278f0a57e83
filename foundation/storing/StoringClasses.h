#pragma once

#include "foundation/storing/PropStorage.h"
#include "foundation/util/Classes.h"

#include <functional>
#include <memory>

namespace harlock {

class TMovableCollection;

// Walks a movable collection by index; starts before the first item.
class TMovableCollectionEnumerator {
public:
    explicit TMovableCollectionEnumerator(TMovableCollection* collection) : FCollection(collection)
    {
    }
    virtual ~TMovableCollectionEnumerator() = default;

    bool MoveNext();
    TCollectionItem* Current() const;
    int32_t CurrentIndex() const { return FIndex; }

private:
    int32_t FIndex = -1;
    TMovableCollection* FCollection;
};

using TMovableCollectionEnumeratorClass =
    std::function<TMovableCollectionEnumerator*(TMovableCollection*)>;

// A collection whose items can be moved to another place.
class TMovableCollection : public TCollection {
    Q_OBJECT
public:
    explicit TMovableCollection(TCollectionItemClass itemClass, QObject* owner = nullptr)
        : TCollection(std::move(itemClass), owner)
    {
    }

    // A new enumerator of the class GetEnumeratorClass gives, before the first item.
    std::unique_ptr<TMovableCollectionEnumerator> GetEnumerator();
    virtual TMovableCollectionEnumeratorClass GetEnumeratorClass() const;
    // Takes the item at curIndex out and puts it at newIndex; nothing when
    // curIndex is negative or equal to newIndex.
    virtual void MoveItem(int32_t curIndex, int32_t newIndex);
};

// Adds an item at the end and moves it to index when that lies before the end.
TCollectionItem* InsertCollectionItem(TMovableCollection* collection, int32_t index);

// An object that loads and saves its published properties.
class TStoringPersistent : public TPersistent {
    Q_OBJECT
public:
    explicit TStoringPersistent(QObject* parent = nullptr) : TPersistent(parent) {}
    virtual bool Load() = 0;
    virtual bool Save() = 0;
};

// Keeps its published properties in a registry key.
class TRegStoringPersistent : public TStoringPersistent {
    Q_OBJECT
public:
    explicit TRegStoringPersistent(QObject* parent = nullptr);
    ~TRegStoringPersistent() override;

    // True, or false when an error was raised (the error is dropped).
    bool Load() override;
    bool Save() override;
    bool LoadSucceeded() const { return FLoadSucceeded; }

    void SetRootKey(HKEY root) { FStorage->RootKey = root; }
    void SetRegistryKey(const QString& path) { FStorage->RegistryKey = path; }
    QString GetRegistryKey() const { return FStorage->RegistryKey; }
    void SetRegistryFile(const QString& file) { FStorage->RegistryFile = file; }
    TStorageStringEvent& OnLoadString() { return FStorage->OnLoadString; }
    TRegistryStorage& Storage() { return *FStorage; }

private:
    bool FLoadSucceeded = false;
    std::unique_ptr<TRegistryStorage> FStorage;
};

// Keeps its published properties in an INI file (and owns a registry storage
// that descendants may use).
class TUniStoringPersistent : public TPersistent {
    Q_OBJECT
public:
    explicit TUniStoringPersistent(QObject* parent = nullptr);
    ~TUniStoringPersistent() override;

    void SetIniFileName(const QString& path) { FIniStorage->FileName = path; }
    void SetIniSection(const QByteArray& name) { FIniStorage->Section = name; }
    void SetIniPropertyHandler(const TStoragePropertyEvent& handler)
    {
        FIniStorage->OnSaveProperty = handler;
    }
    void SetRootKey(HKEY root) { FRegStorage->RootKey = root; }

    // True, or false when an error was raised (the error is dropped).
    bool LoadFromIni();
    bool SaveToIni();
    bool LoadSucceeded() const { return FLoadSucceeded; }

    TIniStorage& IniStorage() { return *FIniStorage; }
    TRegistryStorage& RegStorage() { return *FRegStorage; }

protected:
    // The INI storage's Load; descendants read older layouts here.
    virtual void DoLoadFromIni();

private:
    bool FLoadSucceeded = false;
    std::unique_ptr<TRegistryStorage> FRegStorage;
    std::unique_ptr<TIniStorage> FIniStorage;
};

// A component that loads and saves itself; Loading and Saving are true while
// a load or save runs.
class TCustomStoringComponent : public TComponent {
    Q_OBJECT
public:
    explicit TCustomStoringComponent(QObject* owner = nullptr) : TComponent(owner) {}

    bool Load();
    bool Save();
    QString LastError() const { return FLastError; }
    void SetLastError(const QString& text) { FLastError = text; }
    bool Loading() const { return FLoading; }
    bool Saving() const { return FSaving; }

protected:
    virtual bool DoLoad();
    virtual bool DoSave();
    void SetSaving(bool value) { FSaving = value; }

private:
    QString FLastError;
    bool FLoading = false;
    bool FSaving = false;
};

// A storing component on a registry key; errors of the program's exception
// family become LastError and a false result.
class TRegStoringComponent : public TCustomStoringComponent {
    Q_OBJECT
public:
    explicit TRegStoringComponent(QObject* owner = nullptr);
    ~TRegStoringComponent() override;

    void Assign(TPersistent* source) override;

    HKEY GetRootKey() const { return FStorage->RootKey; }
    void SetRootKey(HKEY root) { FStorage->RootKey = root; }
    QString GetRegistryKey() const { return FStorage->RegistryKey; }
    void SetRegistryKey(const QString& path) { FStorage->RegistryKey = path; }
    void SetRegistryFile(const QString& file) { FStorage->RegistryFile = file; }

    TStorageStringEvent& OnLoadString() { return FStorage->OnLoadString; }
    TStorageStringEvent& OnSaveString() { return FStorage->OnSaveString; }
    TStoragePropertyEvent& OnLoadProperty() { return FStorage->OnLoadProperty; }
    TStoragePropertyEvent& OnSaveProperty() { return FStorage->OnSaveProperty; }

    void SaveCollection(TCollection* collection, const QString& key);
    TRegistryStorage& Storage() { return *FStorage; }

protected:
    bool DoLoad() override;
    bool DoSave() override;

private:
    std::unique_ptr<TRegistryStorage> FStorage;
};

} // namespace harlock
