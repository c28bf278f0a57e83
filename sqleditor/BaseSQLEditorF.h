#pragma once

// The SQL editor window: one database, its queries as tabs kept in the shared query store,
// the edit frame, and the results, plan and log pages.

#include "shell/BaseDBDependF.h"
#include "sqleditor/EditorQueries.h"

#include <QEvent>
#include <QKeySequence>

#include <functional>

class QPlainTextEdit;

namespace harlock {

class TAction;
class TBaseEditFrame;
class TPageControl;
class TPlanTree;
class TSplitter;
class TStatusBar;
class TTabControl;
class TTabSheet;
class TfmBaseSQLEditor;

// What other windows (the explorer) call on an SQL editor: add a tab with a text and a
// name, open a favourite query of its database.
class ISQLEditorTarget {
public:
    virtual ~ISQLEditorTarget() = default;
    virtual void AddQueryTab(const QString& text, const QString& name, int imageIndex) = 0;
    // name, kind (187 or 224), folder path and text of the favourite.
    virtual void OpenFavoriteQuery(const QString& name, int32_t kind, const QString& folderPath,
                                   const QString& text) = 0;
};

class TfmBaseSQLEditor : public TfmBaseDBDependTool, public ISQLEditorTarget {
    Q_OBJECT
public:
    explicit TfmBaseSQLEditor(QWidget* parent = nullptr);
    ~TfmBaseSQLEditor() override;

    // Makes the query edit frame and the log frame; the one place the frame class is chosen.
    static std::function<TBaseEditFrame*(QWidget* parent)>& EditFrameCreator();
    // Makes the results grid on its panel for the database (installed by the data frames).
    static std::function<QWidget*(TfmBaseSQLEditor* editor, QWidget* parent,
                                  TMetaDatabase* database)>&
    ResultsFrameCreator();
    // Runs the text (installed by the statement runner): selectedOnly, the editor.
    std::function<void(TfmBaseSQLEditor* editor, bool selectedOnly)> OnRunQuery;

    // ---- Child-window interface ----
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 10; }
    bool IsModified() const override;
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateCaption() override;
    void RestoreLayout() override;
    void SaveLayout() override;
    bool FormCloseQuery() override;

    // ---- Layout ----
    void ApplyResultsHeight();
    void RestoreDiagramSplitters(int panelWidth, int treeHeight);
    int DiagramPanelWidthValue() const;
    int DiagramTreeHeightValue() const;
    int ResultsPerMille() const { return FResultsPerMille; }
    void SetResultsPerMille(int value) { FResultsPerMille = value; }
    virtual void CreateResultsFrame();
    virtual void ShowResultsPane();
    virtual void HideResultsPane();
    virtual bool IsResultsPaneVisible() const;
    // Moves the results grid to the Edit page (on) or to its own page.
    void ApplyResultsOnSameTab(bool on);
    void UpdateDeleteShortcut();

    // ---- Query tabs ----
    TEditorQueries* Queries() const { return FQueries.get(); }
    void StoreTabState(bool saveToStore, int index = -1);
    void TabChanging();
    void TabChanged();
    void SwitchTab(int direction);
    void RebuildTabs();
    void LoadQueries(bool askIfNone);
    void AddQueryTab(const QString& text, const QString& name, int imageIndex) override;
    void OpenFavoriteQuery(const QString& name, int32_t kind, const QString& folderPath,
                           const QString& text) override;
    void DeleteTab(int index);
    void RemoveFavoriteTabs();
    void SaveQueries(bool always);
    bool CanCloseQueries(bool showErrors);
    void RenameQuery(const QString& newName);
    void MoveTab(int from, int to);
    int ActiveTab() const;
    void SelectTab(int index);
    virtual bool LoadQueryFromFile();
    virtual bool SaveQueryToFileAs();
    virtual bool SaveQueryToFile();
    virtual bool SaveAllQueriesToFiles();
    bool IsSeparateWindow() const { return FSeparateWindow; }
    bool SharedQueries() const { return FSharedQueries; }

    // The questions of the window; tests answer them (the default shows a box).
    std::function<int(const QString& message, int buttons)> OnAsk;
    std::function<bool(QString& value)> OnAskName;
    std::function<bool(QString& fileName, bool save)> OnAskFileName;
    std::function<void(const QString& message)> OnShowError;
    std::function<void(const QString& message, const QString& details)> OnInform;

    // ---- Controls ----
    TPageControl* Pages = nullptr;
    TTabSheet* tsEdit = nullptr;
    TTabSheet* tsDiagram = nullptr;
    TTabSheet* tsResults = nullptr;
    TTabSheet* tsLogs = nullptr;
    QWidget* paClient = nullptr;
    QWidget* paMessage = nullptr;
    TSplitter* spMessage = nullptr;
    TPageControl* pcMessage = nullptr;
    QPlainTextEdit* mmMessage = nullptr;
    QWidget* paEditor = nullptr;
    TTabControl* tcHistory = nullptr;
    TBaseEditFrame* frmEdit = nullptr;
    QWidget* paResults = nullptr;
    TSplitter* spResults = nullptr;
    QWidget* paDiagramPanel = nullptr;
    TSplitter* spHorDiagram = nullptr;
    QWidget* paDiagramTree = nullptr;
    TSplitter* spVertDiagram = nullptr;
    QWidget* paDiagram = nullptr;
    TPlanTree* ptDiagram = nullptr;
    TBaseEditFrame* frmLog = nullptr;
    TStatusBar* stEditor = nullptr;
    QWidget* ResultsFrame() const { return FResultsFrame; }

    TAction* aNewQuery = nullptr;
    TAction* aDeleteQuery = nullptr;
    TAction* aClearHistory = nullptr;
    TAction* aRenameQuery = nullptr;
    TAction* aSaveHistory = nullptr;
    TAction* aRestoreHistory = nullptr;
    TAction* aLoadFile = nullptr;
    TAction* aSaveFile = nullptr;
    TAction* aSaveAs = nullptr;
    TAction* aSaveAllToFile = nullptr;
    TAction* aRunQuery = nullptr;
    TAction* aRunSelected = nullptr;

protected:
    void FormCreate() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void CreateActions();
    void PagesChanged();
    // Adds a tab for the last query and enters it.
    void AppendTab(const QString& caption, int imageIndex);
    void UpdateRunActions();
    void ResultsSplitterMoved();
    int Ask(const QString& message, int buttons);
    void ShowError(const QString& message);
    void QueryTooLarge(int index, bool& proceed);
    QString DialogFolder() const;
    void RememberFolder(const QString& fileName);
    bool SaveActiveToFile(bool ask);
    bool IsUntouched() const;

    std::unique_ptr<TEditorQueries> FQueries;
    QWidget* FResultsFrame = nullptr;
    bool FSharedQueries = false;
    bool FSeparateWindow = false;
    bool FLoadingTab = false;
    bool FTabEventsDetached = false;
    bool FChangingDetached = false;
    bool FStoreLoaded = false;
    int FResultsPerMille = 400;
    int FMessageHeight = 120;
    int FExecPointLine = -1;
    QString FExecPointTab;
    QString FLastScriptDir;
    QKeySequence FDeleteQueryShortCut;
    bool FDeleteShortCutTaken = false;
    int FActiveTab = -1;
};

// The SQL editor window kind of the database windows (ShowDBDependWindow).
constexpr int32_t kSQLEditorWindowKind = 3;
// Registers the SQL editor under its database-window creator name (app/ calls it).
void InstallSQLEditorCreators();
// Brings the SQL editor of the database to the front (opening one when there is none) and
// opens the favourite query in it.
void OpenFavoriteInSQLEditor(TMetaDatabase* database, const QString& name, int32_t kind,
                             const QString& folderPath, const QString& text);

} // namespace harlock
