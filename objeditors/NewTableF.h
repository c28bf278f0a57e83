#pragma once

// A new table composed in a grid before anything reaches the server: name, type and
// description, one row a column with an empty row always last, the key positions set by
// clicking, the autoincrement objects of the rows; the New Table window and the modal
// dialog host the frame.

#include "metamodel/servers/NodeKinds.h"
#include "metamodel/core/MetaDatabases.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/DialogF.h"
#include "shell/dialogs/LocFm.h"
#include "subeditors/AddColumnF.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace harlock {

class TAction;
class TActionList;
class TBaseDDLFrame;
class TIFCompileSequence;
class TIFDatabase;
class TIFField;
class TIFFields;
class TIFProject;
class TIFTable;
class TMemoEditFrame;
class TOkCancelFrame;
class TPageControl;
class TTabSheet;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;

// The payload of a grid row: its column (an item of the frame's column collection, freed
// with the row) and its autoincrement and key choices.
class TNewTableRow : public QObject {
    Q_OBJECT
public:
    TNewTableRow() = default;
    ~TNewTableRow() override;
    QPointer<TIFField> Field;
    TExtendedFieldInfo Info;
};

class TfrmBaseCreateTable : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TfrmBaseCreateTable(QWidget* parent = nullptr);
    ~TfrmBaseCreateTable() override;

    virtual void SetRowField(TcxTreeListNode* row, TIFField* field);
    virtual int GetKeyCount() const;
    virtual void RemoveKeyPosition(int position);
    virtual QString GetNewFieldName() const;
    virtual void InitNewRow();
    virtual void FieldTypeChanged(TcxTreeListNode*) {}
    // A table object of the rows (nullptr without a database); the caller frees it.
    virtual TIFTable* BuildTable() = 0;
    virtual TIFField* CreateField(TIFTable* owner) = 0;
    virtual TIFField* FindField(TIFTable* owner, const QString& name) const = 0;
    virtual bool TypeHasLength(const QString& type) const = 0;
    virtual bool TypeHasScale(const QString& type) const = 0;
    virtual void ShowField(TcxTreeListNode* row, TIFField* field) = 0;
    // The row's column in the column editor; -1 when cancelled.
    virtual int EditField(TIFTable* table, const QString& fieldName, int mode, TMetaDatabase* database) = 0;
    virtual void GetTypeDefaults(const QString& type, int& length, int& scale) const = 0;
    virtual void UpdateKeyAfterEdit(TcxTreeListNode* row, TIFTable* table, TIFField* field);
    virtual bool IsKeyField(TIFTable* table, TIFField* field) const = 0;
    virtual QString GetTableName() const;
    virtual void SetTableName(const QString& name);
    virtual bool IsComplete() { return Validate(false); }
    virtual void StateChanged() {}
    virtual void SetDatabase(TMetaDatabase* database);
    // Creates the table through the compile dialog; throws ETransactionRollback when not
    // committed.
    virtual void ApplyTable(TIFTable* table) = 0;
    virtual TMetaDatabase* GetDatabase() const { return FDatabase; }
    virtual QString GetNameSpace() const { return {}; }
    // The key columns in key order.
    virtual void FillKeyFields(QStringList& list) const;
    virtual QString GetDefaultTypeName() const = 0;
    virtual bool KeyColumnsNotNull() const { return true; }
    virtual void SetObjectName(const QString& name) { SetTableName(name); }
    virtual bool Validate(bool showMessages);
    virtual void ApplyAppearance() {}
    // Copies the row's cells into its column.
    virtual void ReadRowIntoField(TcxTreeListNode*) {}

    // True when the table was created.
    bool CreateTable();
    void AttachPopupMenu();
    bool FocusedRowHasField() const;
    // The data rows (all but the placeholder).
    int RowCount() const;
    TNewTableRow* RowData(TcxTreeListNode* row) const;
    // The row's key position (0-based), -1 when it is no key column.
    int KeyPosition(TcxTreeListNode* row) const;
    // A click on the row's Key cell.
    virtual void KeyCellClicked(TcxTreeListNode* row);
    // Inserts a row before the given one and edits it; false when cancelled.
    bool InsertRow(TcxTreeListNode* before);
    bool EditRowField(TcxTreeListNode* row);
    void DeleteFocusedRow();
    void MoveFocusedRow(int delta);
    void MoveToNextCell();
    std::vector<int> GetColumnWidths() const;
    void SetColumnWidths(const std::vector<int>& widths);

    std::function<void(TfrmBaseCreateTable*)> OnPageChange;

    TPageControl* pcTableInfo = nullptr;
    TTabSheet* tsTable = nullptr;
    TTabSheet* tsFields = nullptr;
    TTabSheet* tsDDL = nullptr;
    QLabel* laTable = nullptr;
    QLineEdit* edTable = nullptr;
    QLabel* laDesc = nullptr;
    TMemoEditFrame* mmDesc = nullptr;
    QWidget* paProps = nullptr;
    TcxTreeList* tlField = nullptr;
    TcxTreeListColumn* tlFieldPrimary = nullptr;
    TcxTreeListColumn* tlFieldName = nullptr;
    TcxTreeListColumn* tlFieldType = nullptr;
    TcxTreeListColumn* tlFieldSize = nullptr;
    TcxTreeListColumn* tlFieldPrec = nullptr;
    TcxTreeListColumn* tlFieldNotNull = nullptr;
    TcxTreeListColumn* tlFieldDefault = nullptr;
    QWidget* paDDL = nullptr;
    TBaseDDLFrame* DDLFrame = nullptr;
    TActionList* FrameActions = nullptr;
    TAction* aNewField = nullptr;
    TAction* aInsertField = nullptr;
    TAction* aEditField = nullptr;
    TAction* aDeleteField = nullptr;
    TAction* aMoveUp = nullptr;
    TAction* aMoveDown = nullptr;
    QMenu* pmFields = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void pcTableInfoChange();
    virtual void FieldEditing(TcxTreeListNode* row, TcxTreeListColumn* column, bool& allow);
    virtual void FieldEdited(TcxTreeListNode*, TcxTreeListColumn*, const QString&, const QString&) {}
    void FrameActionsUpdate();
    TcxTreeListNode* AppendPlaceholder();
    TcxTreeListNode* Placeholder() const;
    // Runs a step that may open a window; an error goes to the error box.
    void ShowError(const std::exception& error);
    [[noreturn]] void FailAt(QWidget* page, QWidget* control, const QString& caption);

    QPointer<TMetaDatabase> FDatabase;
};

class TfrmIBCreateTable : public TfrmBaseCreateTable {
    Q_OBJECT
public:
    explicit TfrmIBCreateTable(QWidget* parent = nullptr);
    ~TfrmIBCreateTable() override;

    QString GetNewFieldName() const override;
    void InitNewRow() override;
    TIFTable* BuildTable() override;
    TIFField* CreateField(TIFTable* owner) override;
    TIFField* FindField(TIFTable* owner, const QString& name) const override;
    bool TypeHasLength(const QString& type) const override;
    bool TypeHasScale(const QString& type) const override;
    void ShowField(TcxTreeListNode* row, TIFField* field) override;
    int EditField(TIFTable* table, const QString& fieldName, int mode, TMetaDatabase* database) override;
    void GetTypeDefaults(const QString& type, int& length, int& scale) const override;
    bool IsKeyField(TIFTable* table, TIFField* field) const override;
    void SetDatabase(TMetaDatabase* database) override;
    void ApplyTable(TIFTable* table) override;
    TMetaDatabase* GetDatabase() const override;
    QString GetDefaultTypeName() const override { return QStringLiteral("SMALLINT"); }
    bool Validate(bool showMessages) override;
    void KeyCellClicked(TcxTreeListNode* row) override;

    TIFDatabase* GetIBDatabase() const;
    int GetGeneratorNames(QStringList& list) const;
    int GetProcedureNames(QStringList& list) const;
    void ReadRowIntoField(TcxTreeListNode* row) override;
    void SetPrimaryKey(TIFTable* table, const QStringList& fields);
    // The trigger text with the table name after FOR replaced by the quoted name.
    static QString RenameTriggerTable(TIFDatabase* database, const QString& text, const QString& table);
    TIFFields* Fields() const { return FFields.get(); }
    TIFCompileSequence* Sequence() const { return FSequence.get(); }

    QGroupBox* gbType = nullptr;
    QRadioButton* rbPersistent = nullptr;
    QRadioButton* rbExternal = nullptr;
    QRadioButton* rbTransaction = nullptr;
    QRadioButton* rbConnection = nullptr;
    QLabel* laExternal = nullptr;
    QLineEdit* edExternal = nullptr;
    QLineEdit* feExternal = nullptr;
    TcxTreeListColumn* tlFieldCheck = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FieldEditing(TcxTreeListNode* row, TcxTreeListColumn* column, bool& allow) override;
    void FieldEdited(TcxTreeListNode* row, TcxTreeListColumn* column, const QString& oldText,
                     const QString& newText) override;
    void rbExternalCheckChanged();
    // Opens the column editor on the row once the grid has left its edit request; one
    // editor however many requests come before it shows.
    void QueueTypeEditor(TcxTreeListNode* row);

    std::unique_ptr<TIFCompileSequence> FSequence;
    std::unique_ptr<TIFProject> FProject;
    std::unique_ptr<TIFFields> FFields;
    QString FOldFieldName;
    // Text typed on a Data Type cell, handed to the column editor's type list.
    QString FTypedType;
    bool FTypeEditorQueued = false;
};

class TfmBaseNewTable : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    explicit TfmBaseNewTable(QWidget* parent = nullptr);
    ~TfmBaseNewTable() override;

    virtual TfrmBaseCreateTable* CreateFrame() = 0;
    virtual void AfterTableCreated();
    virtual void SetNewTableName(const QString& name, bool openEditor);

    TBarManager* GetToolbars() const override { return nullptr; }
    void UpdateCaption() override;
    void RestoreLayout() override {}
    QString GetObjectName() const override;
    int32_t GetObjectKind() const override { return ogCreateTable; }
    void SetDatabase(TMetaDatabase* database) override;
    QString GetWindowText() const override;
    int32_t GetChildState() const override { return 0; }
    bool GetModifiedState() const override;
    bool Compile() override;
    bool FormCloseQuery() override;
    void UpdateFieldsGroup();
    // The compile action: creates the table and closes the window; false when it was not
    // created (the window stays with its rows).
    bool aCompileExecute();

    TfrmBaseCreateTable* Frame() const { return FFrame; }
    bool Created() const { return FCreated; }
    TNavBarGroup* ngFields = nullptr;
    TAction* aNewField = nullptr;
    TAction* aEditField = nullptr;
    TAction* aDeleteField = nullptr;

protected:
    void FormDestroy() override;
    void ObjectActionsUpdate() override;
    // The frame, made by the flavour's constructor.
    void PlaceFrame();
    // The grid's widths: "ColWidths" under the window's storage key and "\ListView".
    QString ColumnWidthsKey() const;
    void RestoreColumnWidths();

    TfrmBaseCreateTable* FFrame = nullptr;
    bool FOpenEditor = false;
    bool FCreated = false;
    bool FWidthsRestored = false;
};

class TfmIBNewTable : public TfmBaseNewTable {
    Q_OBJECT
public:
    explicit TfmIBNewTable(QWidget* parent = nullptr);
    TfrmBaseCreateTable* CreateFrame() override;
    void AfterTableCreated() override;
    void InitHelpContext() override;
};

class TfmBaseNewTableModal : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseNewTableModal(QWidget* parent = nullptr);
    ~TfmBaseNewTableModal() override;

    virtual TfrmBaseCreateTable* CreateFrame() = 0;
    // On OK the name becomes the created table's; true exactly for OK.
    bool Execute(TMetaDatabase* database, QString& name);
    void SetDatabase(TMetaDatabase* database);
    void UpdateCaption();
    QString GetStorageSection(int kind) const override;
    void done(int result) override;

    TfrmBaseCreateTable* Frame() const { return FFrame; }
    TOkCancelFrame* OkCancelFrame = nullptr;
    TAction* aReady = nullptr;

protected:
    void PlaceFrame();
    void BaseActionsUpdate();

    TfrmBaseCreateTable* FFrame = nullptr;
    QPointer<TMetaDatabase> FDatabase;
    bool FEnding = false;
};

class TfmIBNewTableModal : public TfmBaseNewTableModal {
    Q_OBJECT
public:
    explicit TfmIBNewTableModal(QWidget* parent = nullptr);
    TfrmBaseCreateTable* CreateFrame() override;
};

// The name or the tables' template (with upperCase upper-cased for a capitalizing database)
// made unique among the database's tables; a free name is used unchanged.
QString ProposeNewTableName(TMetaDatabase* database, const QString& name, bool upperCase = true);
// A New Table window of the database shown (not modal).
TfmBaseNewTable* ShowNewTable(TMetaDatabase* database, const QString& name, bool openEditor);
TfmBaseNewTable* NewTable(TMetaDatabase* database);
// The modal dialog; on success the name is the created table's.
bool NewTableModal(TMetaDatabase* database, QString& name);
// Registers "NewTable", "OpenNewTable" and "NewTableModal" (the name in and out).
void InstallNewTableEditors();
void RemoveNewTableEditors();

} // namespace harlock
