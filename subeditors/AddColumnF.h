#pragma once

// The modal editor of one table column: based on a domain, a standard data type or a
// COMPUTED BY expression, with length and scale, character set and collation, NOT NULL,
// default, CHECK, array dimensions, identity, primary-key membership and the autoincrement
// of a generator, a BEFORE INSERT trigger and an optional procedure wrapper. From a tab
// the changes stay pending in the table's model; from the explorer the editor works on a
// project of its own and applies on OK; for a row of a new table the choices go into the
// row's TExtendedFieldInfo and nothing reaches the server.

#include "subeditors/AddColumnRules.h"
#include "subeditors/DimensionEditF.h"
#include "subeditors/IBModalEditorF.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace harlock {

class TEditFrame;
class TFieldDefValueFrame;
class TIFField;
class TIFFieldData;
class TIFGenerator;
class TIFTable;
class TcxComboBox;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListComboBox;

// The autoincrement and primary-key choices of one row of the new-table editor.
class TExtendedFieldInfo {
public:
    TExtendedFieldInfo() = default;

    bool Autoincrement = false;
    int64_t StartValue = 0;
    QString GeneratorName;
    QString ProcedureName;
    QString TriggerName;
    QString ProcedureText;
    QString TriggerText;
    bool CreateProcedure = false;
    QStringList PrimaryKeyFields;
    QString TriggerTableName;
    bool IsNewColumn = true;
};

class TfmAddColumn : public TfmIBSubObjEditor {
    Q_OBJECT
public:
    explicit TfmAddColumn(QWidget* parent = nullptr);
    ~TfmAddColumn() override;

    // New-table mode: the row's column at its position; true after OK.
    bool ExecuteForNewTable(const QString& columnName, int& rowPosition, TExtendedFieldInfo* info);
    // New-table mode from before the database is given (its tables are then left as they are).
    void SetNewTableMode() { FNewTableMode = true; }
    // Text typed before the editor showed: it goes on in the type list, which gets the focus.
    void SetTypedType(const QString& text) { FTypedType = text; }

    void FormShow() override;

    // TfmIBModalEditor
    void InitHelpContext() override;
    void CreateEditorControls() override;
    void BuildCategoryTree() override;
    TMetaItemsCollection* GetSubCollection(QObject* table) const override;
    TMetaObject* AddSubItem(TMetaItemsCollection* collection, const QString& name) override;
    const TEditedKind* EditedKind() const override;
    QString GetKindFolderName() const override { return QStringLiteral("Fields"); }
    uint32_t GetRefreshKinds() const override;
    // Tables and generators by name: the owner table and the column's generator are read
    // when they are needed.
    uint32_t GetRefreshNameKinds() const override;
    TMetaObject* NewScratchObject() override;
    void GetItemChangesText(TMetaObject* item, QString& text) override;
    void SetDatabase(TIFDatabase* database) override;
    void PrepareEditing() override;
    void LoadFromObject(TMetaObject* item) override;
    void ApplyToObject(TMetaObject* item) override;
    bool ValidateName(QString& message, bool focus) override;
    void DisableChangeEvents() override;
    void EnableChangeEvents() override;
    void RefreshActivePage() override;
    TMetaObject* FindEditedObject(const QString& newName, const QString& oldCaption) override;
    void CancelObject(TMetaObject*& item, bool missing) override;
    void RestoreStateAfterFailedApply() override;
    void AfterApply(const QString& oldCaption) override;
    void NotifyExplorer() override;

    // The state the control rules read, and their application.
    TColumnStateInput StateInput();
    void UpdateControls();
    TColumnControlStates LastStates() const { return FStates; }
    // The default frame's question: the based-on index, the current type into fieldData.
    int GetDefaultDataType(TIFFieldData* fieldData);
    // The rows of the Array page.
    QList<TColumnDimension> ArrayRows() const;
    void SetArrayRows(const QList<TColumnDimension>& rows);
    bool HasAutoincrement() const;
    // Takes these as the edited column's autoincrement objects, as the lookup does from
    // the server (offline pictures have none to read).
    void SetAutoincObjects(TMetaObject* generator, TMetaObject* trigger, TMetaObject* procedure);
    TIFTable* ContainerTable() const;

    // Handlers.
    void cbTypeChange(bool fromUser);
    void cbCharSetChange(bool fromUser);
    void cbDomainChange(bool fromUser);
    void edLenChange(bool fromUser);
    void BasedOnGChange(bool fromUser);
    void chIdentityPropertiesChange();
    void chAutoincrementPropertiesChange();
    void chProcedureClick(bool fromUser);
    void edGenNamePropertiesEditValueChanged();
    void btnEditDomainClick();
    void btnNewDomainClick();
    void aAddDimensionExecute();
    void aEditDimensionExecute();
    void aDeleteDimensionExecute();
    void BaseActionsUpdate();
    void FillAutoincTexts(bool newGeneratorName);

    // Field page.
    QCheckBox* chNotNull = nullptr;
    QCheckBox* chPrimKey = nullptr;
    TcxRadioGroup* gbBasedOn = nullptr;
    QWidget* paDomainSheet = nullptr;
    QGroupBox* gbDomain = nullptr;
    QLabel* laDomain = nullptr;
    TcxTreeListComboBox* tlcDomain = nullptr;
    QPushButton* btnEditDomain = nullptr;
    QPushButton* btnNewDomain = nullptr;
    QLabel* laDomCollate = nullptr;
    TcxComboBox* cbDomCollate = nullptr;
    QLabel* laDomainInfo = nullptr;
    QWidget* paTypeSheet = nullptr;
    QLabel* laType = nullptr;
    TcxComboBox* cbType = nullptr;
    QGroupBox* gbFieldCharset = nullptr;
    QLabel* laCharSet = nullptr;
    TcxComboBox* cbCharSet = nullptr;
    QLabel* laCollate = nullptr;
    TcxComboBox* cbCollate = nullptr;
    QGroupBox* gbFieldDim = nullptr;
    QLabel* laLen = nullptr;
    QSpinBox* edLen = nullptr;
    QLabel* laScale = nullptr;
    QSpinBox* edScale = nullptr;
    TEditFrame* frmComputed = nullptr;
    QWidget* paDefault = nullptr;
    TFieldDefValueFrame* frmFieldDefault = nullptr;
    QGroupBox* gbAutoinc = nullptr;
    QCheckBox* chAutoincrement = nullptr;
    QCheckBox* chIdentity = nullptr;
    QLabel* laRestartWith = nullptr;
    QSpinBox* edRestartWith = nullptr;
    // Array page.
    TTabSheet* tsArray = nullptr;
    TcxTreeList* tlArray = nullptr;
    QAction* aAddDimension = nullptr;
    QAction* aEditDimension = nullptr;
    QAction* aDeleteDimension = nullptr;
    // Autoincrement pages.
    TTabSheet* tsAutoincrement = nullptr;
    TTabSheet* tsAutoincrementGenerator = nullptr;
    QLineEdit* edGenName = nullptr;
    QLineEdit* edGenValue = nullptr;
    TTabSheet* tsAutoincrementTrigger = nullptr;
    TEditFrame* frmTriggerBody = nullptr;
    TTabSheet* tsAutoincrementProcedure = nullptr;
    QWidget* paProcWrapper = nullptr;
    QCheckBox* chProcedure = nullptr;
    TEditFrame* frmProcedureBody = nullptr;
    TTabSheet* tsAutoincrementDisable = nullptr;
    QCheckBox* cbDropAIGen = nullptr;
    QCheckBox* cbDropAITrig = nullptr;
    QCheckBox* cbDropAIProc = nullptr;
    // Check page.
    TTabSheet* tsCheck = nullptr;
    TEditFrame* frmCheck = nullptr;

private:
    void BuildFieldPage();
    void BuildOtherPages();
    void FillDomainList();
    TMetaObject* SelectedDomain() const;
    TIFField* EditedField() const;
    void LoadFieldControls(TIFField* field);
    void StoreFieldControls(TIFField* field);
    void StoreDataType(TIFFieldData* type);
    void SelectCharset(int serverId, bool blob);
    void SelectCollation(TcxComboBox* combo, int collateId);
    void FindAutoincObjects(TIFField* field, bool reload);
    void LoadAutoincrement();
    void CreateAutoincObjects(TIFGenerator*& generator, TMetaObject*& trigger,
                              TMetaObject*& procedure);
    void ApplyTriggerText(TMetaObject*& trigger, const QString& text);
    void ApplyProcedureText(TMetaObject*& procedure, const QString& text);
    void SaveAutoincrement(TIFField* field);
    void SaveNewTableRow(TIFField* field);
    void ForgetMadeObjects();
    QString DefinitionText(TMetaObject* object);
    void Refresh();
    QString CurrentColumnName() const;
    int64_t GenValue() const;

    TColumnControlStates FStates;
    QPointer<TMetaObject> FDomain;
    QPointer<TMetaObject> FGenerator;
    QPointer<TMetaObject> FTrigger;
    QPointer<TMetaObject> FProcedure;
    // The objects the last save made (removed again when the apply fails).
    QList<QPointer<TMetaObject>> FMade;
    bool FUpdating = false;
    QString FLoadedName;
    bool FNewTableMode = false;
    QString FTypedType;
    int FRowPosition = -1;
    TExtendedFieldInfo* FInfo = nullptr;
    bool FNewColumn = true;
    bool FHadDimensions = false;
    bool FCheckVisible = true;
    uint32_t FChangedKinds = 0;
};

// A new column of the table; false without a database or when cancelled.
bool NewColumn(const QString& tableName, TIFDatabase* database, bool applyNow);
// The existing column (with an empty table name, column is a "COLUMN on TABLE" caption or a
// "TABLE.COLUMN" path); false when it does not exist or nothing changed.
bool EditColumn(const QString& tableName, const QString& column, TIFDatabase* database,
                bool applyNow);
// A row of a new table: the row position after OK, -1 otherwise. typedType: text typed on
// the row's Data Type cell, taken up by the type list.
int EditNewTableColumn(TIFTable* table, const QString& columnName, TIFDatabase* database,
                       int rowPosition, TExtendedFieldInfo* info, const QString& typedType = {});

// The explorer's openers "NewColumn" and "EditColumn".
void InstallColumnEditorCreators();
void RemoveColumnEditorCreators();

} // namespace harlock
