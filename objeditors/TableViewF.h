#pragma once

// The table editor: the table's columns and constraints on the Table tab, its indices and
// triggers on their own tabs, its rows on the Data tab, the global temporary and external
// table controls, and the tools on the table (grants, a view or procedures from it,
// purge). Every change of the four tab frames stays pending in the window's project until
// one compile runs them.

#include "metamodel/servers/NodeKinds.h"
#include "dataview/results/ResultsFm.h"
#include "objeditors/DBObjectF.h"
#include "objeditors/ExplorerFm.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace harlock {

// ibmodel/IBTables.h
enum TIFTempTableType : int;

class TConstraintFrame;
class TFieldsFrame;
class TIFSubObjFrame;
class TIFTable;
class TIndicesFrame;
class TNavBarItem;
class TStatusBar;
class TTriggersFrame;

class TfmTableView : public TfmDBObject, public IExplorerOwner, public IResultsHost {
    Q_OBJECT
    Q_INTERFACES(harlock::IExplorerOwner harlock::IResultsHost)
public:
    explicit TfmTableView(QWidget* parent = nullptr);
    ~TfmTableView() override;

    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void InitHelpContext() override;

    // TfmDBObject
    bool QuerySaveChanges(bool reload) override;
    void AfterObjectSaved(const QString& oldName) override;
    bool IsModified() const override;
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    void LoadFromObject(TMetaObject* object) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void BeginLoad() override;
    void EndLoad() override;
    void SetModifiedState(bool modified) override;
    void RefreshObject() override;
    void DatabaseActivated() override;
    void ObjectActionsUpdate() override;
    void UpdateNavBarGroup() override;
    uint32_t GetRelatedObjectTypes() const override;
    bool Compile() override;
    void RestoreLayout() override;
    void SaveLayout() override;

    // IExplorerOwner
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    int GetGroupClientHeight(TNavBarGroup* group, int number) const override
    {
        return ExplorerGroupHeight(group, number);
    }
    void ShowSubObject(const QString& name, int imageIndex) override;
    void FillExplorerNodes(int32_t kind, TcxTreeList* tree) override;
    uint32_t GetExplorerObjectTypes() const override { return 0x43E8u; }

    // IResultsHost
    void PrepareResultsPage() override {}
    void TransactionEnded(bool committed) override {}
    void ShowResultsText(const QString& text) override { ShowResultError(text); }
    void ActivateResults(int kind) override { Pages->setCurrentWidget(tsResults); }
    void RefreshResultsHost() override { RefreshResults(true); }
    bool CanImportResults() const override { return true; }

    // The table of the window's project (nullptr before loading).
    TIFTable* GetTable() const;
    // The frames, made on the first load (Indices and Triggers only for a stored table).
    void EnsureFieldsAndConstraintsFrames();
    void EnsureIndicesFrame(bool refresh);
    void EnsureTriggersFrame(bool refresh);
    // The frame whose New, Edit and Drop the window's links run: the active tab's.
    TIFSubObjFrame* GetActiveSubFrame() const;
    // Shows the sub-object of the kind's image index in its tab and frame.
    void SelectSubObject(const QString& name, int imageIndex);
    bool FocusSubObject(const QString& name, int32_t nodeKind) override;
    // A change from one of the four frames.
    void FrameChanged(QObject* frame);
    void ConstraintPageChanged();
    // Opens the table's rows in the results pane (again when forced).
    void RefreshResults(bool force);
    void ShowResultError(const QString& text);
    TResultsFrame* ResultsPane();

    void aGrantsExecute();
    void aCreateViewExecute();
    void aCreateProcExecute();
    void aPurgeExecute();
    void rgTableTypePropertiesChange();
    void pcSubitemsChange();

    TFieldsFrame* FieldsFrame() const { return FFieldsFrame; }
    TConstraintFrame* ConstraintsFrame() const { return FConstraintsFrame; }
    TIndicesFrame* IndicesFrame() const { return FIndicesFrame; }
    TTriggersFrame* TriggersFrame() const { return FTriggersFrame; }
    bool TriggersModified() const { return FTriggersModified; }
    bool IndicesModified() const { return FIndicesModified; }
    // The temporary table type chosen in the group: tttDelete (transaction GTT),
    // tttPreserve (connection GTT); tttNonTemp when the group is hidden or nothing is chosen.
    TIFTempTableType ChosenTemporaryType() const;

    QWidget* paObject = nullptr;
    QWidget* paSubitems = nullptr;
    QTabWidget* pcSubitems = nullptr;
    QWidget* tsFields = nullptr;
    QWidget* paFields = nullptr;
    QWidget* tsConstraints = nullptr;
    QWidget* paConstraints = nullptr;
    QWidget* tsIndices = nullptr;
    QWidget* paIndices = nullptr;
    QWidget* tsTriggers = nullptr;
    QWidget* paTriggers = nullptr;
    QGroupBox* rgTableType = nullptr;
    QRadioButton* rbTransactionGTT = nullptr;
    QRadioButton* rbConnectionGTT = nullptr;
    QCheckBox* chCascade = nullptr;
    QLabel* laExternal = nullptr;
    QLineEdit* edExternal = nullptr;
    QWidget* feExternal = nullptr;
    QLineEdit* feExternalEdit = nullptr;
    TStatusBar* stEditor = nullptr;
    TAction* aGrants = nullptr;
    TAction* aCreateProc = nullptr;
    TAction* aCreateView = nullptr;
    TAction* aPurge = nullptr;
    TNavBarItem* nbiNewSubItem = nullptr;
    TNavBarItem* nbiEditSubItem = nullptr;
    TNavBarItem* nbiDropSubItem = nullptr;
    TNavBarItem* nbiActivateTrigger = nullptr;
    TNavBarItem* nbiOpenInSeparateEditor = nullptr;

private:
    // Makes (once) and fills the stored table's tab frame from the project; refresh reads
    // the collection from the server first. Loaded or modified frames are left alone.
    template <class TFrame>
    void EnsureStoredFrame(TFrame*& frame, QWidget* panel, bool& loaded, bool modified,
                           bool refresh, TMetaItemsCollection* collection);
    void BindFrameEvents(bool bind);
    void PagesChanged();
    // Yes clears the tab's unsaved flag; false keeps the tab.
    bool ConfirmDiscardTab(QWidget* page);
    void RefillFrame(TIFSubObjFrame* frame);
    // The server keeps a column a key uses: the keys over a dropped column are dropped first.

    TFieldsFrame* FFieldsFrame = nullptr;
    TConstraintFrame* FConstraintsFrame = nullptr;
    TIndicesFrame* FIndicesFrame = nullptr;
    TTriggersFrame* FTriggersFrame = nullptr;
    TResultsFrame* FResults = nullptr;
    QPointer<QWidget> FLastPage;
    QString FResultsTable;
    int FConstraintsPage = 0;
    int FLoadLock = 0;
    bool FTriggersModified = false;
    bool FTriggersLoaded = false;
    bool FIndicesModified = false;
    bool FIndicesLoaded = false;
    bool FTypeChanged = false;
    bool FSwitchingBack = false;
};

// Opens the table's window (a window already showing it comes to the front); nothing for
// a missing table or a system table while the database hides system objects.
TfmDBObject* EditTable(const QString& name, TMetaDatabase* database);

// The explorer's opener "EditTable".
void InstallTableEditor();
void RemoveTableEditor();

} // namespace harlock
