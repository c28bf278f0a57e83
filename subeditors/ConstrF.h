#pragma once

// The modal editor of one table constraint: a primary key, a foreign key, a unique
// constraint or a check. The kind's own controls are a frame in paConstraint; the
// statements are the constraint model's.

#include "subeditors/IBModalEditorF.h"

#include <QStringList>

class QLabel;

namespace harlock {

class TConstrEditFrame;
class TIFConstraint;
class TcxComboBox;

class TfmConstraint : public TfmIBSubObjEditor {
    Q_OBJECT
public:
    // kind: ogPrimaryKeys, ogForeignKeys, ogChecks or ogUniqueKeys.
    explicit TfmConstraint(int kind, QWidget* parent = nullptr);
    ~TfmConstraint() override;

    // The four kinds the editor takes.
    static bool IsConstraintKind(int kind);

    int Kind() const { return FKind; }
    // The model's constraint type of the kind (TIFConstraintType).
    int ConstraintType() const;
    TConstrEditFrame* KindFrame() const { return FFrame; }
    // What the caller of a new constraint gives the frame (comma-separated names).
    void SetNewConstraintParts(const QString& refFields, const QString& keyFields,
                               const QString& refTableName);
    // The key columns that were not NOT NULL when a primary key was saved, and whether
    // the user let them be set.
    QStringList NullableKeyColumns() const { return FNullable; }

    TMetaItemsCollection* GetSubCollection(QObject* table) const override;
    TMetaObject* AddSubItem(TMetaItemsCollection* collection, const QString& name) override;
    // The node kind of the edited constraint kind.
    int GetObjectKind() const override;
    int GetObjectType() const override;
    QString GetKindFolderName() const override { return QStringLiteral("Constraint"); }
    QString GetKindCaption() const override;
    uint32_t GetRefreshKinds() const override;
    void GetDisplayName(QString& name) override;
    void GetItemChangesText(TMetaObject* item, QString& text) override;
    void GetStoredDefinition(TMetaObject* object, QString& text) override;
    void PrepareEditing() override;
    void LoadFromObject(TMetaObject* item) override;
    void ApplyToObject(TMetaObject* item) override;
    bool ValidateName(QString& message, bool focus) override;
    void CheckName() override;
    void AfterApply(const QString& oldCaption) override;
    void CancelObject(TMetaObject*& item, bool missing) override;
    void DisableChangeEvents() override;
    void EnableChangeEvents() override;
    // The table's sub-folders in the explorer follow the change.
    void NotifyExplorer() override;
    void InitHelpContext() override;
    void CreateEditorControls() override;

    QLabel* laOrder = nullptr;
    TcxComboBox* cbOrder = nullptr;
    QWidget* paConstraint = nullptr;

private:
    // A new frame of the kind in paConstraint, filled from the constraint (none: from
    // the caller's parts).
    void CreateKindFrame(TIFConstraint* constraint);
    void FreeKindFrame();
    int KindImage() const;
    // The primary-key NOT NULL question before a save.
    void CollectNullableKeyColumns();

    int FKind;
    TConstrEditFrame* FFrame = nullptr;
    QString FRefFields, FKeyFields, FRefTableName;
    QStringList FNullable;
    bool FSetNotNull = false;
    int FImages[4] = {-1, -1, -1, -1};
};

// A new constraint of the kind on the table. Apply now: the constraint is created on the
// server when OK is pressed; otherwise it stays pending in the table's model. The three
// lists (comma-separated) fill a new foreign or key constraint. False at once without a
// database or for another kind; true when confirmed with OK and saved.
bool NewConstraint(const QString& tableName, TIFDatabase* database, int kind, bool applyNow,
                   const QString& refFields = {}, const QString& keyFields = {},
                   const QString& refTableName = {});
// The existing constraint of the table; with an empty table name the first argument is
// the constraint's explorer caption ("PK_T on T"). False when it does not exist;
// otherwise true when OK was pressed after a change and the save succeeded.
bool EditConstraint(const QString& constraintName, const QString& tableName,
                    TIFDatabase* database, bool applyNow, int kind);

// The proposed name of a new constraint of the kind: the kind's template filled,
// upper-cased for a capitalizing database, unique among the database's and the table's
// constraints.
QString MakeNewConstraintName(const QString& tableName, TIFDatabase* database, int kind,
                              bool refresh);

// The explorer's openers "NewConstraint" and "EditConstraint".
void InstallConstraintEditorCreators();
void RemoveConstraintEditorCreators();

} // namespace harlock
