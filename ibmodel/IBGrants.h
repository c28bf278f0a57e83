#pragma once

#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBObjectCodes.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace harlock {

class TIBGrant;

// One TPrivilegeState per privilege kind (TPrivilegeKind), a byte each.
using TIBPrivilegeRecord = std::array<uint8_t, IBPrivilegeKindCount>;

// The bits of TIBGrant::GetColumnPrivileges: some column of the object holds the privilege.
enum TColumnPrivilegeFlag : int {
    cpfReferences = 0x10,
    cpfUpdate = 0x20,
};

// The privileges of one grantee on one object, or on one column of it.
class TIFObjPermission {
public:
    TIFObjPermission(const QString& objectName, const QString& columnName, int kind)
        : FObjectName(objectName), FColumnName(columnName), FKind(kind)
    {
    }
    ~TIFObjPermission();

    QString GetObjectName() const { return FObjectName; }
    QString GetColumnName() const { return FColumnName; }
    int GetObjectKind() const { return FKind; }
    uint8_t GetPrivilege(int kind) const
    {
        return Valid(kind) ? FCurrent[kind] : uint8_t(pstNotGranted);
    }
    uint8_t GetLoadedPrivilege(int kind) const
    {
        return Valid(kind) ? FLoaded[kind] : uint8_t(pstNotGranted);
    }
    void SetPrivilege(int kind, uint8_t state)
    {
        if (Valid(kind))
            FCurrent[kind] = state;
    }
    // Both states while the grant loads; the current one otherwise.
    void LoadPrivilege(int kind, uint8_t state, bool loading);
    TIBPrivilegeRecord GetPrivileges() const { return FLoaded; }
    const TIBPrivilegeRecord& CurrentPrivileges() const { return FCurrent; }
    bool IsModified() const { return FCurrent != FLoaded; }
    void CommitStates() { FLoaded = FCurrent; }
    void RevertStates() { FCurrent = FLoaded; }
    void DiscardChanges(bool keep)
    {
        if (!keep)
            FCurrent = FLoaded;
    }
    void Assign(const TIFObjPermission& source);

    // The column entries (REFERENCES or UPDATE) of an object-level entry of gokRelation.
    int GetColumnCount() const { return int(FColumns.size()); }
    TIFObjPermission* GetColumn(int index) const;
    void AddColumn(TIFObjPermission* column);
    void RemoveColumn(TIFObjPermission* column);
    TIFObjPermission* Owner() const { return FOwner; }

private:
    static bool Valid(int kind) { return kind >= prvNone && kind <= prvLetterE; }
    QString FObjectName, FColumnName;
    int FKind = 0;
    TIBPrivilegeRecord FLoaded{};
    TIBPrivilegeRecord FCurrent{};
    std::vector<TIFObjPermission*> FColumns; // sorted by column name
    TIFObjPermission* FOwner = nullptr;
    // The entry's place in its list (kept by TIFObjPermissions).
    int FIndex = -1;
    friend class TIFObjPermissions;
};

// The entries of one grant, in order; an object-level entry stands before its columns.
class TIFObjPermissions {
public:
    explicit TIFObjPermissions(TIBGrant* grant) : FGrant(grant) {}

    int Count() const { return int(FItems.size()); }
    TIFObjPermission* GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    int IndexOf(const TIFObjPermission* entry) const;
    // Kind gokNone finds any kind.
    TIFObjPermission* FindPermission(const QString& object, const QString& column, int kind) const;
    TIFObjPermission* FindOrAddPermission(const QString& object, const QString& column, int kind);
    void Move(int from, int to);
    void Clear();
    void CommitStates();
    void RevertStates();
    // Every entry's current states back to the loaded ones, unless keep.
    void ClearItemModifications(bool keep);
    // A new entry without object, column and kind; at an index (clamped to the count).
    TIFObjPermission* Add() { return InsertItem(Count()); }
    TIFObjPermission* InsertItem(int index);
    bool HasModifiedItems() const;
    void AssignItems(const TIFObjPermissions& source);
    bool IsCaseSensitive() const;

private:
    // The entries by case-folded object and column name, in no particular order.
    static QString NameKey(const QString& object, const QString& column);
    void Renumber(size_t from, size_t to);
    TIBGrant* FGrant;
    std::vector<std::unique_ptr<TIFObjPermission>> FItems;
    QHash<QString, std::vector<TIFObjPermission*>> FByName;
};

// One grantee with all its privileges (item type: the grantee kind, TGranteeKind).
class TIBGrant : public TIFMetaItem {
    Q_OBJECT
public:
    explicit TIBGrant(TCollection* collection = nullptr);
    ~TIBGrant() override;

    QByteArray GetGranteeName() const { return GetName(); }
    int GetGranteeType() const { return GetItemType(); }
    void SetGranteeName(const QByteArray& name) { SetName(name); }
    void SetGranteeType(int kind) { SetItemType(kind); }
    TIFObjPermissions& Permissions() const { return *FPermissions; }

    TIBPrivilegeRecord GetObjectPrivileges(const QString& object, const QString& column,
                                           int kind) const;
    uint8_t GetPrivilegeState(const QString& object, const QString& column, int privilege,
                              int kind) const;
    int GetColumnPrivileges(const QString& object) const;
    void SetObjectPrivileges(const QString& object, const QString& column,
                             const TIBPrivilegeRecord& states, int kind);
    void SetObjectPrivilege(const QString& object, const QString& column, uint8_t state,
                            int privilege, int kind);
    QString GetPermissionsSQL(TIFCompileSequence* sequence, const QString& object, int kind);
    QString GetEntrySQL(TIFObjPermission* entry, TIFCompileSequence* sequence, bool changesOnly);
    // Applies one row of rdb$user_privileges.
    void AddPrivilegeFromRow(const QString& object, const QString& column, uint8_t state,
                             int privilege, int kind);

    bool IsModified() const override;
    void Commit() override;
    void Rollback() override;
    void ClearModifications(bool keep) override;
    void LoadFrom(TMetaObject* source) override;
    bool CanLoadFrom(TMetaObject* source) const override;
    void Invalidate() override;
    bool IsRenamed() const override { return false; }
    void GetAlterSQL(QString& text) override;
    bool IsCommentSupported() const override { return false; }
    void BeforeLoad() override;
    void GetCreateSQL(QString& text) override;
    void GetRefreshRequest(TRefreshRequest& request) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    void LinkColumn(const QString& object, TIFObjPermission* entry);
    std::unique_ptr<TIFObjPermissions> FPermissions;
    TIFObjPermission* FLastEntry = nullptr;
    bool FLoading = false;
};

// The grantees of a database with their privileges (rdb$user_privileges).
class TIBGrants : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    explicit TIBGrants(QObject* owner) : TIFMetaItemsCollection(owner, MetaItemClassOf<TIBGrant>()) {}

    TIBGrant* Add() { return static_cast<TIBGrant*>(TMetaItemsCollection::Add()); }
    TIBGrant* GetItem(int32_t index) const override
    {
        return static_cast<TIBGrant*>(TMetaItemsCollection::GetItem(index));
    }
    TIBGrant* AddGrant(const QByteArray& name, int kind);
    // Kind gkNone finds any kind.
    TIBGrant* FindGrant(const QByteArray& name, int kind) const;
    TIBGrant* FindOrAddGrant(const QByteArray& name, int kind);
    void RevertStates();
    // Lines "grantee" with the grantee kind; lines "object" with the privilege object kind.
    void GetObjectGrantees(const QString& object, int kind, QList<QPair<QString, int>>& list) const;
    void GetGranteeObjects(const QByteArray& grantee, int kind,
                           QList<QPair<QString, int>>& list) const;
    // The grants that concern one object (objectType a TIFDBObject): the user,
    // role and trigger grants on it, then the object's own grant as a grantee,
    // copied into the emptied target. With refresh (and odoRefreshGrants) the
    // grants are read again unless read within the names-refresh interval.
    void CopyObjectGrants(TIBGrants* target, const QString& object, bool refresh, int objectType);
    // The GRANT statements of everything that concerns one object, queued into
    // the sequence; empty without a sequence.
    QString GetObjectGrantsSQL(TIFCompileSequence* sequence, const QString& object, bool refresh,
                               int objectType);

    bool FullRefreshOnly() const override { return true; }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    bool HasRowHandler() const override { return true; }
    TMetaObject* CreateItemFromRow(int32_t& position, TFIBQuery& query) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // A grantee's rows come together, each loading its states as loaded: the grantee is
    // finished on its first row only.
    void FinishRefreshedItem(void* item, int number) override;

    // Whether an object of rdb$object_type sotUDF is a stored function (not an external one).
    bool IsStoredFunction(const QString& name);

private:
    void RefreshForObject(bool refresh);
    TIBGrant* FLastGrant = nullptr;
    void* FLastFinished = nullptr;
    QSet<QString> FStoredFunctions;
    bool FStoredFunctionsRead = false;
};

// The grant object kind of an object's privileges (a TIFDBObject type): tables and views,
// procedures, roles, generators, exceptions and stored functions; gokNone for the rest.
TGrantObjectKind ObjectGrantPrivilegeKind(int objectType);

// The type word before an object in the USAGE and DDL forms; empty for none.
QString PrivilegeObjectTypeWord(int kind);

} // namespace harlock
