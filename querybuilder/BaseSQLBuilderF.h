#pragma once

// The query builder window: the query builder frame bound to one database, an object tree
// to drag from, a message panel with the outcome of Execute and Explain, Create View, the
// diagram's print preview, and the diagram kept per database and window number.

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/BaseDBDependF.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QSplitter;

namespace harlock {

class TAction;
class TBar;
class TBarButton;
class TBarDockControl;
class TBarManager;
class TBarPopupMenu;
class TBarSubItem;
class TIBQueryBuilderFrame;
class TMetaObject;
class TNavBarGroup;
class TObjectListController;
class TPrintOptions;
class TQBObjectTree;
class TStatusBar;

class TfmBaseSQLBuilder : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    explicit TfmBaseSQLBuilder(QWidget* parent = nullptr);
    ~TfmBaseSQLBuilder() override;

    // ---- Child window
    int32_t GetObjectKind() const override { return ogSQLBuilder; }
    TBarManager* GetToolbars() const override { return bm; }
    void SetDatabase(TMetaDatabase* database) override;
    QString GetStorageSection(int index) const override;
    QString GetBarsStoragePath() const override;
    void UpdateCaption() override;
    void InitHelpContext() override { HelpContext = 6200; }
    bool FormCloseQuery() override;
    bool Compile() override;
    void ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                       int32_t subObjectKind, QObject* sender, const QString& newName) override;

    // The section of a database's diagram: its alias made a key name, "\DBTools\SQLBuilder"
    // and the window number above 0.
    QString SectionFor(TMetaDatabase* database) const;
    int WindowNumber() const { return FWindowNumber; }

    // ---- Commands
    void ExecuteQuery();
    void ExplainQuery();
    void CreateViewFromQuery();
    void CreateProcedureFromQuery();
    virtual void UpdateActions();
    // The message panel: shown or hidden, its text, and the warning icon for an error.
    void ShowMessage(bool show, const QString& text, bool isError);
    bool MessageVisible() const;
    QString MessageText() const;
    bool MessageIsError() const;
    // Marks the position a server message names ("line n, column m") in the SQL text.
    virtual void ShowErrorPosition(const QString& message);
    virtual QString GetResultMessage() const;
    virtual bool AllowsProcedureSourcesInView() const { return true; }
    virtual bool CanShowObject(TMetaObject* object) const;
    // The objects tree's double click: the selected objects at automatic places.
    void ObjectsDoubleClick();
    // The plan list to the data export wizard (file name stem "plan").
    void ExportPlan();
    // The plan list's "Visible Bands" and "Visible Columns" menus, built again.
    void BuildPlanMenus();
    // The registration options of the window's database changed.
    virtual void RegistrationChanged() {}

    TIBQueryBuilderFrame* Frame = nullptr;
    TQBObjectTree* tlObjects = nullptr;
    TObjectListController* ObjectList() const { return FObjectList.get(); }
    QWidget* paClient = nullptr;
    QWidget* paMessage = nullptr;
    QSplitter* spMessage = nullptr;
    QLabel* ErrorImage = nullptr;
    QPlainTextEdit* mmMessage = nullptr;
    TStatusBar* stEditor = nullptr;
    TAction* aExecuteQuery = nullptr;
    TAction* aExplainQuery = nullptr;
    TAction* aCreateView = nullptr;
    TAction* aCreateProc = nullptr;
    TAction* aPrintPreview = nullptr;
    TAction* aPrintSetup = nullptr;
    TBarButton* bbExplainOnExec = nullptr;
    TBarButton* bbExportPlan = nullptr;
    TBarButton* bbView = nullptr;
    TBarButton* bbLoadQuery = nullptr;
    TBarButton* bbSaveQuery = nullptr;
    TBarSubItem* bsiVisiblePlanBands = nullptr;
    TBarSubItem* bsiVisiblePlanColumns = nullptr;
    TBarPopupMenu* pmPlan = nullptr;
    TBarPopupMenu* pmLoad = nullptr;
    TBarPopupMenu* pmSave = nullptr;
    TNavBarGroup* nbgBuilder = nullptr;
    TNavBarGroup* nbgEdit = nullptr;
    TNavBarGroup* nbgData = nullptr;
    TBarManager* bm = nullptr;
    TBar* barTools = nullptr;
    TBarPopupMenu* pmView = nullptr;
    TNavBarGroup* ngObjects = nullptr;

protected:
    bool event(QEvent* event) override;
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void ObjectActionsUpdate() override;
    void RestoreLayout() override;
    void SaveLayout() override;

private:
    void BuildControls();
    void BuildActions();
    void BuildBars();
    void RunFinished(bool failed, const QString& error);
    // The diagram's text opened in a data set for the creator of the name.
    void RunQueryCreator(const TCreatorSlot<TFromQueryRequest>& slot);
    bool ReadsProcedure() const;

    std::unique_ptr<TObjectListController> FObjectList;
    std::unique_ptr<TPrintOptions> FPrintOptions;
    TBarDockControl* dcTop = nullptr;
    int FWindowNumber = 0;
    bool FExecuting = false;
};

// Registers the window as the class factory's query builder and the SQL editor's opener,
// and the modal dialog's entry (app/ calls it).
void InstallQueryBuilderCreators();
void RemoveQueryBuilderCreators();
// Opens a query builder window on the database with the text: one that parses on the
// Builder page, else on the Edit page, without an error box.
TfmBaseSQLBuilder* OpenQueryBuilderWithText(TMetaDatabase* database, const QString& text);

} // namespace harlock
