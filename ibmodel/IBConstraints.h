#pragma once

#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaObjects.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace harlock {

class TFIBQuery;
class TIFCompileSequence;
class TIFDatabase;

// A constraint of a table: ADD and DROP CONSTRAINT statements; a changed
// constraint is dropped and created again.
class TIFConstraint : public TMetaItem, public TIFTablePart {
    Q_OBJECT
    Q_PROPERTY(int ConstraintType READ ConstraintTypeValue)
public:
    static constexpr int sCreatingConstraint = 39;
    static constexpr int sDroppingConstraint = 40;
    static constexpr uint8_t mkConstraintComment = 12;

    explicit TIFConstraint(TCollection* collection = nullptr);
    ~TIFConstraint() override;

    TIFConstraintType GetConstraintType() const { return FType; }
    int ConstraintTypeValue() const { return FType; }
    void SetConstraintType(TIFConstraintType type) { FType = type; }
    // A name the server generated ("INTEG_<n>").
    bool HasSystemName() const;
    void SetComment(const QString& text) override;

    virtual QString GetConstraintClause();
    virtual void LoadFromQuery(TFIBQuery&) {}
    // Copies what a load reads (the copies of whole-database lists).
    void LoadFrom(TMetaObject* source) override;
    virtual QString GetCommentStatement(bool asParameter);
    QString GetCreateSQL();
    QString GetDropSQL(const QByteArray& name = {});
    QString GetAlterSQL();

    TIFDatabase* GetIFDatabase() const { return IFDatabaseOf(*this); }
    QByteArray OwnerName() const { return OwnerNameOf(*this); }

protected:
    QString ClausePrefix() const;
    QString Quote(const QString& name) const;
    QString QuoteList(const QStringList& names) const;
    void Changed();

private:
    TIFConstraintType FType = ibctUnknown;
    bool FRecreating = false;
};

// Primary, unique and foreign keys: the key columns and the backing index.
class TIFKey : public TIFConstraint {
    Q_OBJECT
    Q_PROPERTY(bool Desc READ Desc WRITE SetDesc)
    Q_PROPERTY(QStringList KeyFields READ KeyFields WRITE SetKeyFields)
public:
    using TIFConstraint::TIFConstraint;
    bool Desc() const { return FDesc; }
    void SetDesc(bool value);
    QByteArray IndexName() const { return FIndexName; }
    void SetIndexName(const QByteArray& value) { FIndexName = value; }
    QStringList KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QStringList& value);
    QString SortingAsString() const
    {
        return FDesc ? QStringLiteral("Descending") : QStringLiteral("Ascending");
    }
    void LoadFromQuery(TFIBQuery& query) override;
    void LoadFrom(TMetaObject* source) override;
    // A further row of the key.
    virtual void AddRow(TFIBQuery& query);
    QString GetCommentStatement(bool asParameter) override;

protected:
    QString UsingClause() const;
    bool FDesc = false;
    QByteArray FIndexName;
    QStringList FKeyFields;
};

class TIFPrimary : public TIFKey {
    Q_OBJECT
public:
    explicit TIFPrimary(TCollection* collection = nullptr);
    QString GetConstraintClause() override;
};

class TIFUnique : public TIFKey {
    Q_OBJECT
public:
    explicit TIFUnique(TCollection* collection = nullptr);
    QString GetConstraintClause() override;
};

class TIFForeign : public TIFKey {
    Q_OBJECT
    Q_PROPERTY(QByteArray RefTableName READ RefTableName WRITE SetRefTableName)
    Q_PROPERTY(QStringList RefFields READ RefFields WRITE SetRefFields)
    Q_PROPERTY(int UpdateRule READ UpdateRuleValue)
    Q_PROPERTY(int DeleteRule READ DeleteRuleValue)
public:
    explicit TIFForeign(TCollection* collection = nullptr);
    QByteArray RefTableName() const { return FRefTableName; }
    void SetRefTableName(const QByteArray& value);
    QStringList RefFields() const { return FRefFields; }
    void SetRefFields(const QStringList& value);
    TIFRIAction UpdateRule() const { return FUpdateRule; }
    int UpdateRuleValue() const { return FUpdateRule; }
    void SetUpdateRule(TIFRIAction value);
    TIFRIAction DeleteRule() const { return FDeleteRule; }
    int DeleteRuleValue() const { return FDeleteRule; }
    void SetDeleteRule(TIFRIAction value);
    QString GetConstraintClause() override;
    void LoadFromQuery(TFIBQuery& query) override;
    void LoadFrom(TMetaObject* source) override;
    void AddRow(TFIBQuery& query) override;

private:
    QByteArray FRefTableName;
    QStringList FRefFields;
    TIFRIAction FUpdateRule = ibriNone;
    TIFRIAction FDeleteRule = ibriNone;
};

class TIFCheck : public TIFConstraint {
    Q_OBJECT
    Q_PROPERTY(QString CheckSource READ GetCheckSource WRITE SetCheckSource)
public:
    explicit TIFCheck(TCollection* collection = nullptr);
    QString GetCheckSource() const;
    void SetCheckSource(const QString& condition);
    QString CheckClause() const { return FCheck; }
    QString GetConstraintClause() override;
    void LoadFromQuery(TFIBQuery& query) override;
    void LoadFrom(TMetaObject* source) override;
    QString GetCommentStatement(bool) override { return {}; }

private:
    QString FCheck;
};

// The constraints of one table: checks, primary key, foreign keys, unique keys.
class TIFConstraints : public TMetaItemsCollection, public TIFCollectionFace {
    Q_OBJECT
public:
    explicit TIFConstraints(QObject* owner);
    TIFConstraint* GetItem(int32_t index) const override
    {
        return static_cast<TIFConstraint*>(TMetaItemsCollection::GetItem(index));
    }
    TIFConstraint* AddConstraint(TIFConstraintType type);
    TIFConstraint* InsertConstraint(int32_t position, TIFConstraintType type);
    // A copy makes each constraint of its own type.
    void AssignItems(TCollection* source) override;
    // Of that name and type (any type for ibctUnknown).
    TIFConstraint* FindByName(const QByteArray& name, TIFConstraintType type);

    // The query of one type for the table (:P0), or for every table by table.
    static QString ConstraintsQuery(TIFConstraintType type, bool allTables = false);
    void LoadFromDatabase(TIFDatabase* database, const QByteArray& relation);

    // The entity controller's face, one query per constraint kind (ownerName
    // holds the kind's words): while the owners' collection refreshes the
    // constraints of all tables by owner, else the owner's.
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    // A further row of the key before goes to it.
    TMetaObject* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // A refresh of its own reloads it as its table's sub-collection.
    void DoRefresh() override { RefreshThroughOwner((1u << ifobPrimary) | (1u << ifobForeign) | (1u << ifobUnique) | (1u << ifobCheck)); }
};

} // namespace harlock
