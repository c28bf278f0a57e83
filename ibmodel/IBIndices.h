#pragma once

#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaGenerics.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace harlock {

class TFIBQuery;
class TIFCompileSequence;
class TIFDatabase;

// One index of a table: unique, descending, inactive or an expression index,
// with the statements that create, alter and drop it.
class TIFIndex : public TMetaIndex, public TIFTablePart {
    Q_OBJECT
    Q_PROPERTY(QStringList FieldList READ FieldList WRITE SetFieldList)
    Q_PROPERTY(QString ExpressionValue READ ExpressionValue WRITE SetExpressionValue)
    Q_PROPERTY(bool Inactive READ Inactive WRITE SetInactive)
    Q_PROPERTY(bool Desc READ Desc WRITE SetDesc)
public:
    static constexpr int sCreatingIndex = 45;
    static constexpr int sDroppingIndex = 46;
    static constexpr int sAlteringIndex = 47;
    static constexpr int sRecomputingIndex = 48;
    static constexpr uint8_t mkStatistics = 5;
    static constexpr uint8_t mkActivity = 10;
    static constexpr uint8_t mkIndexComment = 12;

    explicit TIFIndex(TCollection* collection = nullptr);
    ~TIFIndex() override;

    QStringList FieldList() const { return FFieldList; }
    void SetFieldList(const QStringList& value);
    QString ExpressionValue() const { return FExpression; }
    void SetExpressionValue(const QString& value);
    bool Inactive() const { return FInactive; }
    void SetInactive(bool value);
    bool Desc() const { return FDesc; }
    void SetDesc(bool value);
    double Statistics() const { return FStatistics; }
    bool IsExpressionIndex() const { return !FExpression.isEmpty(); }
    QString GetSortOrderName() const
    {
        return FDesc ? QStringLiteral("Descending") : QStringLiteral("Ascending");
    }
    bool GetSystem() const override;
    void SetComment(const QString& text) override;
    void RequestStatistics();

    // Reads the index from its first row; further segment rows go to AddSegment.
    void LoadFromQuery(TFIBQuery& query);
    // Copies what a load reads (the copies of whole-database lists).
    void LoadFrom(TMetaObject* source) override;
    void AddSegment(const QString& column) { FFieldList.append(column); }

    QString GetCreateSQL();
    QString GetDropSQL(const QByteArray& name = {});
    QString GetAlterSQL();
    QString GetCommentStatement(bool asParameter);

    TIFDatabase* GetIFDatabase() const { return IFDatabaseOf(*this); }
    QByteArray OwnerName() const { return OwnerNameOf(*this); }

private:
    void Emit(QString& text, TIFCompileSequence* sequence, int kindCode, const QString& sql);

    QStringList FFieldList;
    QString FExpression;
    bool FInactive = false;
    bool FDesc = false;
    double FStatistics = 0;
};

// The indices of one table, in name order.
class TIFIndices : public TMetaIndices, public TIFCollectionFace {
    Q_OBJECT
public:
    explicit TIFIndices(QObject* owner);
    TIFIndex* Add() { return static_cast<TIFIndex*>(TMetaIndices::Add()); }
    TIFIndex* GetItem(int32_t index) const override
    {
        return static_cast<TIFIndex*>(TMetaIndices::GetItem(index));
    }
    TIFIndex* FindByName(const QByteArray& name);
    void RecomputeStatistics();

    // The indices query of one table (:P0), or of one index (:P0, :P1).
    static QString IndicesQuery(TIFDatabase* database, bool oneIndex);
    // The indices of every table, by table.
    static QString AllIndicesQuery(TIFDatabase* database);
    void LoadFromDatabase(TIFDatabase* database, const QByteArray& relation);

    // The entity controller's face: while the owners' collection refreshes, the
    // indices of all tables by owner; else the owner's.
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    // A further segment row of the index before goes to it.
    TMetaObject* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // A refresh of its own reloads it as its table's sub-collection.
    void DoRefresh() override { RefreshThroughOwner(1u << ifobIndex); }
};

} // namespace harlock
