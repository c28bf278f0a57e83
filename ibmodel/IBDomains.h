#pragma once

#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBDomainTexts.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBPsqlObjects.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace harlock {

// The object type of a name in the connected database (ifobTable, ifobView,
// ifobProcedure, ifobUDF, ifobFunction); -1 for none or without a connection.
int ServerObjectKind(TIFDatabase* db, const QString& name);

// A domain (a row of RDB$FIELDS): a data type with default, NOT NULL, collation and
// CHECK; its alteration is a sequence of statements by what the server supports.
class TIFDomain : public TIFDataMetaItem {
    Q_OBJECT
    Q_PROPERTY(QString CheckSource READ GetCheckSource WRITE SetCheckSource)
public:
    // Modification kinds of a domain.
    static constexpr uint8_t mkDomainNotNull = 4;
    static constexpr uint8_t mkDomainCheck = 5;
    static constexpr uint8_t mkDomainDefault = 10;
    static constexpr uint8_t mkDomainCollation = 11;

    explicit TIFDomain(TCollection* collection = nullptr);
    ~TIFDomain() override;

    // The bare condition, without CHECK and the enclosing brackets.
    QString GetCheckSource() const;
    void SetCheckSource(const QString& text);
    // The stored clause ("CHECK (...)"), empty for none.
    QString CheckClause() const { return FCheck; }
    // The objects the CHECK condition uses, computed once per load.
    const QList<TParsedReference>& GetCheckDependencies();
    TIFDependencies* Dependencies() const { return FDependencies.get(); }
    // ALTER DOMAIN exists on the database's server.
    bool HasAlterDomain() const;

    void SetName(const QByteArray& name) override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    bool IsRenamed() const override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    bool CanComment() override;
    void SetCollateID(int value) override;
    void SetDataType(TIFFieldData* value) override;
    void SetDefaultValue(const QString& value) override;

private:
    bool Refreshing() const;

    QString FCheck;
    std::unique_ptr<TIFDependencies> FDependencies;
    QList<TParsedReference> FCheckDependencies;
    bool FCheckDependenciesDone = false;
};

// The domains of a database, system ones included.
class TIFDomains : public TIFTypedItemsCollection<TIFDomain> {
    Q_OBJECT
public:
    explicit TIFDomains(QObject* owner) : TIFTypedItemsCollection(owner) {}

    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    bool IsItemUnchanged(int32_t index) const override;
};

} // namespace harlock
