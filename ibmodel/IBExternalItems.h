#pragma once

#include "ibmodel/IBDependencies.h"

#include <QString>

namespace harlock {

// An object that names an entry point in a server-side module.
class TIFExternalItem : public TIFRelatedItem {
    Q_OBJECT
    Q_PROPERTY(QString EntryPoint READ GetEntryPoint WRITE SetEntryPoint)
    Q_PROPERTY(QString LibName READ GetLibName WRITE SetLibName)
public:
    explicit TIFExternalItem(TCollection* collection = nullptr) : TIFRelatedItem(collection) {}

    QString GetEntryPoint() const { return FEntryPoint; }
    void SetEntryPoint(const QString& value);
    QString GetLibName() const { return FLibName; }
    void SetLibName(const QString& value);

    uint32_t GetNamesRefreshInterval() const override { return UINT32_MAX; }
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;

protected:
    bool Settling() const { return IsUpdating() || AssignMode() != amNone; }
    // Module name, system flag, entry point and comment of a row; the module
    // name is read again on the second connection when the refresh holds one.
    void LoadExternalRow(TFIBQuery& query, const char* table);
    void SetEntryDirect(const QString& entry, const QString& lib)
    {
        FEntryPoint = entry;
        FLibName = lib;
    }

private:
    QString FEntryPoint;
    QString FLibName;
};

// A BLOB filter: converts BLOBs of one sub-type into another.
class TIFBlobFilter : public TIFExternalItem {
    Q_OBJECT
    Q_PROPERTY(int InputType READ GetInputType WRITE SetInputType)
    Q_PROPERTY(int OutputType READ GetOutputType WRITE SetOutputType)
public:
    explicit TIFBlobFilter(TCollection* collection = nullptr) : TIFExternalItem(collection) {}

    int GetInputType() const { return FInputType; }
    void SetInputType(int value);
    int GetOutputType() const { return FOutputType; }
    void SetOutputType(int value);

    void LoadFrom(TMetaObject* source) override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    int FInputType = 0;
    int FOutputType = 0;
};

class TIFBlobFilters : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    explicit TIFBlobFilters(QObject* owner)
        : TIFMetaItemsCollection(owner, MetaItemClassOf<TIFBlobFilter>())
    {
    }
    TIFBlobFilter* Add() { return static_cast<TIFBlobFilter*>(TMetaItemsCollection::Add()); }
    TIFBlobFilter* GetItem(int32_t index) const override
    {
        return static_cast<TIFBlobFilter*>(TMetaItemsCollection::GetItem(index));
    }
    TIFBlobFilter* FindByName(const QByteArray& name)
    {
        return qobject_cast<TIFBlobFilter*>(TMetaItemsCollection::FindByName(name, -1));
    }
    bool UsesSecondConnection() const override;
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
};

} // namespace harlock
