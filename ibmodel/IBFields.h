#pragma once

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaGenerics.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace harlock {

class TFIBQuery;
class TIFCompileSequence;
class TIFDatabase;

// One column of a table or view: its data type, domain, collation, default,
// NOT NULL, CHECK, computed expression, position and identity, with the
// statements that create, alter and drop it.
class TIFField : public TMetaField, public IIFFieldDataOwner, public TIFTablePart {
    Q_OBJECT
    Q_PROPERTY(QByteArray Domain READ Domain WRITE SetDomain)
    Q_PROPERTY(QByteArray Collate READ Collate WRITE SetCollate)
    Q_PROPERTY(int CollateID READ CollateID WRITE SetCollateID)
    Q_PROPERTY(QString ComputedBy READ ComputedBy WRITE SetComputedBy)
    Q_PROPERTY(QString DefaultValue READ GetDefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(QString CheckSource READ GetCheckSource WRITE SetCheckSource)
    Q_PROPERTY(bool NotNull READ NotNull WRITE SetNotNull)
    Q_PROPERTY(int Pos READ Pos WRITE SetPos)
    Q_PROPERTY(bool Identity READ Identity WRITE SetIdentity)
    Q_PROPERTY(int StartWith READ StartWith WRITE SetStartWith)
public:
    // Statement kind codes of the compile sequence.
    static constexpr int sAddingFieldToTable = 27;
    static constexpr int sRenamingField = 28;
    static constexpr int sChangingFieldType = 31;
    static constexpr int sChangingFieldComputedBy = 32;
    static constexpr int sChangingFieldNotNull = 33;
    static constexpr int sChangingFieldCollation = 34;
    static constexpr int sExecutingStatement = 35;
    static constexpr int sChangingFieldCharset = 37;
    static constexpr int sSetFieldDefault = 38;
    // Modification kinds.
    static constexpr uint8_t mkPendingStatement = 5;
    static constexpr uint8_t mkNotNull = 10;
    static constexpr uint8_t mkCollate = 11;
    static constexpr uint8_t mkFieldComment = 12;
    static constexpr uint8_t mkComputedBy = 13;

    explicit TIFField(TCollection* collection = nullptr);
    ~TIFField() override;

    TIFFieldData* FieldType() const { return FFieldType.get(); }
    void SetFieldType(TIFFieldData* value);
    QByteArray Domain() const { return FDomain; }
    void SetDomain(const QByteArray& value);
    bool HasImplicitDomain() const;
    QByteArray Collate() const { return FCollate; }
    void SetCollate(const QByteArray& value) { FCollate = value; }
    int CollateID() const { return FCollateID; }
    void SetCollateID(int value);
    QString ComputedBy() const { return FComputedBy; }
    void SetComputedBy(const QString& value);
    QString GetDefaultValue() const;
    void SetDefaultValue(const QString& value);
    QString DefaultSource() const { return FDefaultSource; }
    void SetDefaultSource(const QString& value);
    bool DefaultExists() const { return FDefaultExists; }
    QString GetCheckSource() const;
    void SetCheckSource(const QString& condition);
    QString CheckClause() const { return FCheckClause; }
    bool NotNull() const { return FNotNull; }
    void SetNotNull(bool value);
    int Pos() const { return FPos; }
    void SetPos(int value);
    bool Identity() const { return FIdentity; }
    void SetIdentity(bool value);
    int StartWith() const { return FStartWith; }
    void SetStartWith(int value);
    // Of a view's column: the relation "." field it shows (its name for an expression),
    // as the server described the view's select; empty when unknown.
    QString Origin() const { return FOrigin; }
    void SetOrigin(const QString& value) { FOrigin = value; }

    bool IsComputed() const override { return !FComputedBy.isEmpty(); }
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void SetComment(const QString& text) override;
    void SetName(const QByteArray& name) override;
    // Copies the type, the column settings and the origin of another column.
    void LoadFrom(TMetaObject* source) override;

    // Whether the column writes its own COLLATE clause.
    bool HasExplicitCollation() const;
    // The column definition of CREATE TABLE and ALTER TABLE ... ADD.
    QString GetCreateSQL();
    // The statement that makes a computed column NOT NULL once it exists (the last one of
    // its definition text as an added column); empty for other columns.
    QString GetComputedNotNullSQL();
    QString GetAddSQL();
    QString GetDropSQL(const QByteArray& name = {});
    QString GetAlterSQL();
    QString GetCommentStatement(bool asParameter);
    QString GetTypeText() { return FFieldType->GetTypeDefinition(); }

    // Reads the column from the current row of the columns query (further rows of
    // an array's dimensions are consumed).
    void LoadFromQuery(TFIBQuery& query);

    TIFDatabase* GetIFDatabase() const { return IFDatabaseOf(*this); }
    QByteArray OwnerName() const { return OwnerNameOf(*this); }

    // What fills the column in existing rows when a table's alteration is written
    // as a data script: nothing, a value, or the value of another column of the table
    // (the value is its name). Reset by ClearModifications.
    enum TFillMode : int { cfmNothing = 0, cfmValue = 1, cfmColumn = 2 };
    TFillMode FillMode() const { return FFillMode; }
    QVariant FillValue() const { return FFillValue; }
    void SetFillValue(TFillMode mode, const QVariant& value)
    {
        FFillMode = mode;
        FFillValue = value;
    }

    // A key that must be dropped and re-created around a type change of the column.
    struct TDependentKey {
        QString Name;
        QString DropSQL;
        QString AddSQL;
    };
    // Installed by the owner table: the primary and foreign keys of the table over
    // the column, then the other tables' foreign keys referencing it, in that order.
    std::function<QList<TDependentKey>(TIFField*)> OnCollectDependentKeys;

    // IIFFieldDataOwner
    bool IsParameterOwner() const override { return false; }
    void RefileInNameIndex() override {}
    TIFDatabase* FieldDataDatabase() const override { return GetIFDatabase(); }

private:
    void AddPending(int kindCode, const QString& objectName, const QString& sql);
    void Emit(QString& text, TIFCompileSequence* sequence, int kindCode, const QString& objectName,
              const QString& sql, bool blankLine = false);

    std::unique_ptr<TIFFieldData> FFieldType;
    QByteArray FDomain;
    // The domain is one of the server's own (its system flag is set).
    bool FSystemDomain = false;
    QByteArray FCollate;
    int FCollateID = -1;
    // Another collation than the character set's own (id 0) is its default.
    bool FOwnCollationNotDefault = false;
    QString FComputedBy;
    // The computed column's type is written with it.
    bool FComputedTyped = false;
    QString FDefaultSource;
    bool FDefaultExists = false;
    QString FCheckClause;
    bool FNotNull = false;
    // NOT NULL comes from the column's domain, not from the column.
    bool FNotNullByDomain = false;
    int FPos = 0;
    bool FIdentity = false;
    int FStartWith = 0;
    TFillMode FFillMode = cfmNothing;
    QVariant FFillValue;
    QString FOrigin;
};

// The columns of one table or view, in position order.
class TIFFields : public TMetaFields, public TIFCollectionFace {
    Q_OBJECT
public:
    enum TColumnsScope { csTables, csViews, csRelation, csColumn };

    explicit TIFFields(QObject* owner);
    TIFField* Add() { return static_cast<TIFField*>(TMetaFields::Add()); }
    TIFField* GetItem(int32_t index) const override
    {
        return static_cast<TIFField*>(TMetaFields::GetItem(index));
    }
    TIFField* FindByName(const QByteArray& name)
    {
        return static_cast<TIFField*>(TMetaFields::FindByName(name));
    }
    // The column names joined with ",".
    QString GetNames() const;

    // The columns query: all columns of tables or of views, of one relation (:P0),
    // or one column (:P0, :P1).
    static QString ColumnsQuery(TIFDatabase* database, TColumnsScope scope);
    // Reads every column of the relation through the database's connection.
    void LoadFromDatabase(TIFDatabase* database, const QByteArray& relation);

    // The entity controller's face: while the owners' collection refreshes, the
    // columns of all tables (or all views) by owner; else the owner's columns.
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TMetaObject* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // A refresh of its own reloads it as its table's sub-collection.
    void DoRefresh() override { RefreshThroughOwner(1u << ifobField); }
};

} // namespace harlock
