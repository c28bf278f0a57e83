#pragma once

#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBFieldData.h"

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

// The collections of objects that name an entry point of a server-side module
// (external functions and BLOB filters).
class TIFExternalItemsCollection : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    TIFExternalItemsCollection(QObject* owner, TMetaNamedItemClass itemClass)
        : TIFMetaItemsCollection(owner, std::move(itemClass))
    {
    }
    // On a Unicode connection the module names are read on a second connection.
    bool UsesSecondConnection() const override;
    // Names compare with case in dialect 3 and without a database; decided
    // once the database's dialect is known (offline or connected).
    bool IsCaseSensitive() const override;
    // A created item takes its system flag from column 4.
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;

private:
    mutable uint8_t FCaseFlag = 0;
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

class TIFBlobFilters : public TIFTypedItemsCollection<TIFBlobFilter, TIFExternalItemsCollection> {
    Q_OBJECT
public:
    explicit TIFBlobFilters(QObject* owner) : TIFTypedItemsCollection(owner) {}
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

// One argument of an external function; its name is its position.
class TIFArgument : public TIFMetaItem, public IIFFieldDataOwner {
    Q_OBJECT
    Q_PROPERTY(int Mechanism READ GetMechanism WRITE SetMechanism)
    Q_PROPERTY(bool IsInput READ GetIsInput WRITE SetIsInput)
    Q_PROPERTY(int Pos READ GetPos WRITE SetPos)
public:
    enum : int {
        mchFreeIt = -1,
        mchByValue = 0,
        mchByReference = 1,
        mchByDescriptor = 2,
        mchByScalarArray = 4,
        mchNull = 5
    };

    explicit TIFArgument(TCollection* collection = nullptr);
    ~TIFArgument() override;

    int GetMechanism() const { return FMechanism; }
    void SetMechanism(int value);
    bool GetIsInput() const { return FIsInput; }
    void SetIsInput(bool value);
    // The name read as a number; -1 when it is not one.
    int GetPos() const;
    void SetPos(int value);
    TIFFieldData* FieldData() const { return FFieldData.get(); }

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    bool IsCommentSupported() const override { return false; }
    bool IsSameDefinition(TIFMetaItem* other) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

    // IIFFieldDataOwner
    bool IsParameterOwner() const override { return false; }
    void RefileInNameIndex() override {}
    TIFDatabase* FieldDataDatabase() const override { return GetIFDatabase(); }

private:
    bool Settling() const { return IsUpdating() || AssignMode() != amNone; }

    std::unique_ptr<TIFFieldData> FFieldData;
    int FMechanism = mchByReference;
    bool FIsInput = true;
};

class TIFUDF;

class TIFArguments : public TIFTypedItemsCollection<TIFArgument> {
    Q_OBJECT
public:
    explicit TIFArguments(QObject* owner) : TIFTypedItemsCollection(owner) {}
    // For a function with RetArg > 0 the argument at RetArg - 1, otherwise the
    // first argument that is not input; nullptr when there is none.
    TIFArgument* GetReturnArgument() const;
    TIFUDF* OwnerUDF() const;
    bool FullRefreshOnly() const override { return true; }
    bool IsArgumentsModified() const;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    IConnectionInterface* GetRefreshConnection() override;
    // The database of the owning function.
    TIFDatabase* ArgumentsDatabase() const;
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

// An external function (UDF declaration).
class TIFUDF : public TIFExternalItem {
    Q_OBJECT
    Q_PROPERTY(int RetArg READ GetRetArg WRITE SetRetArg)
public:
    explicit TIFUDF(TCollection* collection = nullptr);
    ~TIFUDF() override;

    TIFArguments* Arguments() const { return FArguments; }
    // Copies the given arguments when they differ and records an alteration.
    void SetArguments(TIFArguments* value);
    int GetRetArg() const { return FRetArg; }
    void SetRetArg(int value);
    void SetRetArgDirect(int value) { FRetArg = value; }

    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override;
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    void AfterLoad(TIFMetaItem* source) override;
    bool HasPendingComment();
    QString GetDescriptionSQL(bool asParameter) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    TIFArguments* FArguments = nullptr; // owned as a child
    int FRetArg = 0;
};

class TIFUDFs : public TIFTypedItemsCollection<TIFUDF, TIFExternalItemsCollection> {
    Q_OBJECT
public:
    explicit TIFUDFs(QObject* owner);
    uint32_t GetSubObjectKinds() const override { return 1u << ifobArgument; }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

} // namespace harlock
