#pragma once

// The base of the dialogs that make objects from a table (or a view from a procedure):
// ticked column lists, name proposals from the templates, editor heights kept as a share
// of their page, and OK: the texts are checked, then run through the compile dialog in
// one transaction; a text that does not parse shows its page with the caret on the error.

#include "ibmodel/IBGrants.h"
#include "objeditors/ObjFromTableTexts.h"
#include "shell/dialogs/DialogTreeF.h"

#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QMenu;
class QSplitter;

namespace harlock {

class TAction;
class TEditFrame;
class TIFCompileSequence;
class TIFDatabase;
class TMetaNamedItemCollection;
class TMetaItemsCollection;
class TMetaObject;
class TTabSheet;
class TcxTreeList;
class TcxTreeListColumn;

class TIFFields;
struct TPrecompilerError;

// Checks a whole CREATE VIEW text against the database in a worker (behind waitOn): the
// name it declares, its columns, its select lines and leading comment when asked.
bool CheckViewText(TIFDatabase* database, const QString& text, QString& name, TPrecompilerError& error,
                   QWidget* waitOn, TIFFields* columns = nullptr, QStringList* select = nullptr,
                   QString* comment = nullptr);

class TfmObjFromTable : public TfmDialogTree {
    Q_OBJECT
public:
    explicit TfmObjFromTable(QWidget* parent = nullptr);
    ~TfmObjFromTable() override;

    TIFDatabase* Database() const;
    virtual void SetDatabase(TIFDatabase* database);
    QString TableName() const { return FTableName; }
    virtual void SetTableName(const QString& name);
    // The table, or for a view the procedure; not owned.
    QPointer<TMetaObject> SourceObject;
    // False until the dialog has filled its lists.
    bool Shown() const { return FShown; }

    // Fills the lists and makes the texts.
    virtual void PrepareToShow();
    // Prepares and runs the dialog; true for OK.
    bool Execute() override;
    // OK runs the statements and closes only when they were committed.
    void done(int result) override;

    // The popup of the column lists: Select All, Unselect All, Invert Selection.
    virtual QMenu* CreatePopupMenu();
    virtual void AfterApply() {}
    // The statements of the objects, in order; raises EPrecompilerError for a text that
    // does not parse (the active part then names it).
    virtual void BuildStatements(TIFCompileSequence& sequence) = 0;
    // Runs the statements through the compile dialog; true when they were committed. The
    // names of the objects' kind (and the grants, when copied) are read again afterwards.
    virtual bool ApplyObjects(TIFCompileSequence& sequence);
    virtual TMetaNamedItemCollection* GetObjectCollection() const = 0;
    // The explorer folder the new objects appear in.
    virtual int32_t GetObjectGroup() const = 0;
    // The table's columns; nothing for another source.
    virtual TMetaItemsCollection* GetSourceColumns() const;
    virtual QString GetActivePartCaption() const { return {}; }
    virtual TEditFrame* GetActiveEditFrame() const = 0;
    virtual TTabSheet* GetActivePage() const = 0;
    // Mode 0 ticks all, 1 unticks all but the focused row, 2 inverts all but the focused row.
    virtual void CheckColumns(int mode) = 0;
    virtual void FillColumnLists();
    virtual void AddColumn(TMetaObject* column, int lastIndex) = 0;
    virtual void GenerateTexts() = 0;
    virtual QString GetColumnName(TMetaObject* column) const;
    virtual QString GetColumnTypeText(TMetaObject* column) const;
    virtual void AddColumnNode(TcxTreeList* list, TMetaObject* column, bool ticked, int stateImage);

    // A column list: check, name and type columns.
    TcxTreeList* CreateColumnList(QWidget* parent, const QString& name);
    // The last ticked row of a list cannot be unticked.
    void FieldsEditing(TcxTreeList* list, TcxTreeListColumn* column, bool& allow) const;
    // The rows of a list with their names quoted for the database.
    QList<TGenColumn> ColumnRows(TcxTreeList* list) const;
    // Ticks by mode (see CheckColumns) on one list.
    static void CheckListColumns(TcxTreeList* list, int mode);
    // The template with "[OwnerName]" replaced by the table name (the fallback format
    // without a template), upper-cased for a capitalizing database, unique in the objects'
    // collection.
    QString MakeObjectName(const QString& nameTemplate, const QString& fallbackFormat) const;
    // The name made unique in every collection, their names read first.
    QString UniqueName(const QList<TMetaNamedItemCollection*>& collections, const QString& name) const;
    QString QuotedName(const QString& name) const;
    // Typed names become upper case on a database that capitalizes them.
    void CapitalizeInput(QLineEdit* edit);

    // The edit frame's share of the splitter's height, kept under a key of the storage.
    static double GetSplitterRatio(QSplitter* splitter);
    static void SetSplitterRatio(QSplitter* splitter, double ratio);
    // The editor height a stored ratio gives, or nothing for a value that is no number
    // between 0 and 1.
    static std::optional<int> RatioHeight(const QVariant& stored, int parentHeight);
    void SaveSplitterRatio(QSplitter* splitter, const QString& key);
    void RestoreSplitterRatio(QSplitter* splitter, const QString& key);
    static int GetEditorHeight(QSplitter* splitter);
    static void SetEditorHeight(QSplitter* splitter, int height);

    QPushButton* buObjTemplates = nullptr;
    TTabSheet* tsOptions = nullptr;
    QWidget* paOptions = nullptr;
    QWidget* paGrants = nullptr;
    QCheckBox* chGrants = nullptr;
    TAction* aSelectAll = nullptr;
    TAction* aUnselectAll = nullptr;
    TAction* aInvertSelection = nullptr;

protected:
    void aSelectAllExecute(QObject* sender);
    void buObjTemplatesClick();
    // The ticked source grantees with their grant: users named SYSDBA are left out.
    void GranteesOf(const QString& object, int privilegeKind,
                    const std::function<void(const QString& grantee, int granteeKind,
                                             const TIBPrivilegeRecord& states)>& each) const;
    // One GRANT of a privilege list to a grantee (kinds as the grants give them).
    QString GrantText(const QStringList& privileges, const QString& object, const QString& grantee,
                      int granteeKind, bool withGrantOption) const;
    void ShowBuildError(const class EPrecompilerError& error);
    void RefreshExplorerFolder(int32_t group);

    QString FTableName;
    QPointer<QObject> FDatabase;
    bool FShown = false;
    QMenu* FPopup = nullptr;
    QList<QPair<QSplitter*, QString>> FSplitters;
};

} // namespace harlock
