#pragma once

#include "ibmodel/IBMeta.h"

#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBMetaItems.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace harlock {

class TIFDatabase;

// Firebird with an on-disk structure of major version 11 or later.
bool IsFirebirdWithODS11(TIFDatabase* database);
// The connection character set is one of the Unicode ones.
bool IsUnicodeCharSetName(const QString& name);

// A role with the users and roles it is granted to.
class TIFRole : public TIFMetaItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray RoleOwner READ GetRoleOwner WRITE SetRoleOwner)
    Q_PROPERTY(QStringList RoleMembers READ GetRoleMembers WRITE SetRoleMembers)
public:
    explicit TIFRole(TCollection* collection = nullptr) : TIFMetaItem(collection) {}

    QByteArray GetRoleOwner() const { return FRoleOwner; }
    void SetRoleOwner(const QByteArray& value);
    QStringList GetRoleMembers() const { return FRoleMembers; }
    void SetRoleMembers(const QStringList& value);
    // The members as last read from the server.
    const QStringList& LoadedMembers() const { return FLoadedMembers; }
    void TakeLoadedMembers() { FLoadedMembers = FRoleMembers; }
    // The member of a row of the roles query (none when the row holds none), with how it
    // was granted: the admin option and the grantor.
    void AppendMemberRow(TFIBQuery& query);
    // "GRANT role TO member" with the admin option and grantor the member was read with.
    QString MemberGrantText(const QString& member);

    void ClearModifications(bool keep) override;
    bool GetSystem() const override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    bool IsRenamed() const override { return false; }
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    bool IsCommentSupported() const override;
    void BeforeLoad() override;
    void AfterLoad(TIFMetaItem* source) override;
    void GetCreateSQL(QString& text) override;
    void GetGrantsSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    bool SupportsGrants() override { return true; }

private:
    QByteArray FRoleOwner;
    QStringList FRoleMembers;
    QStringList FLoadedMembers;
    struct TMemberGrant {
        bool AdminOption = false;
        QString Grantor;
    };
    QHash<QString, TMemberGrant> FMemberGrants;
    QByteArray FLastLoadedRowName;
};

// A generator (sequence) with its current value.
class TIFGenerator : public TIFRelatedItem {
    Q_OBJECT
    Q_PROPERTY(qint64 GenValue READ GetGenValue WRITE SetGenValue)
public:
    explicit TIFGenerator(TCollection* collection = nullptr) : TIFRelatedItem(collection) {}

    int64_t GetGenValue() const { return FGenValue; }
    void SetGenValue(int64_t value);

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    bool IsCommentSupported() const override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    int64_t FGenValue = 0;
    // START WITH and INCREMENT BY of a Firebird 3 sequence.
    int64_t FInitialValue = 0;
    int32_t FIncrement = 1;
};

// An exception with its message.
class TIFException : public TIFRelatedItem {
    Q_OBJECT
    Q_PROPERTY(QString ExceptMessage READ GetExceptMessage WRITE SetExceptMessage)
public:
    explicit TIFException(TCollection* collection = nullptr) : TIFRelatedItem(collection) {}

    QString GetExceptMessage() const { return FExceptMessage; }
    void SetExceptMessage(const QString& value);

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    QString FExceptMessage;
};

class TIFRoles : public TIFTypedItemsCollection<TIFRole> {
    Q_OBJECT
public:
    explicit TIFRoles(QObject* owner) : TIFTypedItemsCollection(owner) {}

    void DoRefresh() override;
    bool FullRefreshOnly() const override { return true; }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;

private:
    TIFRole* FPrevious = nullptr;
};

class TIFGenerators : public TIFTypedItemsCollection<TIFGenerator> {
    Q_OBJECT
public:
    explicit TIFGenerators(QObject* owner) : TIFTypedItemsCollection(owner) {}

    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
};

class TIFExceptions : public TIFTypedItemsCollection<TIFException> {
    Q_OBJECT
public:
    explicit TIFExceptions(QObject* owner) : TIFTypedItemsCollection(owner) {}

    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    bool UsesSecondConnection() const override;
};

} // namespace harlock
