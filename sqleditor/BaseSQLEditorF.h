#pragma once

// The SQL editor window: one database, its queries as tabs kept in the shared query store,
// the edit frame, and the results, plan and log pages.

#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseDBDependF.h"
#include "sqleditor/EditorQueries.h"

#include <QEvent>
#include <QKeySequence>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace harlock {

class TAction;
class IResultsGrid;
class TBackgroundParser;
class TBar;
class TBarButton;
class TBarDockControl;
class TBarPopupMenu;
class TBarSubItem;
class TBaseEditFrame;
class TBaseParser;
class TcxTreeList;
class TNavBarGroup;
class TNavBarItem;
class TPageControl;
class TPlanTree;
struct TPlanColumnMenus;
class TRunParseThread;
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
    TBarManager* GetToolbars() const override { return bm; }
    int32_t GetObjectKind() const override { return ogSQLEditor; }
    bool IsModified() const override;
    // The window compiles nothing: its inherited Compile command stays hidden.
    bool CanCompile() const override { return false; }
    void SetDatabase(TMetaDatabase* database) override;
    // Not while a run waits for its parse.
    bool CanChangeDatabase() const override;
    void UpdateCaption() override;
    void RestoreLayout() override;
    void SaveLayout() override;
    bool FormCloseQuery() override;
    void InitHelpContext() override;

    // ---- Help and focus ----
    // The help topic of the active page (the window's own when the page has none); F1
    // opens it.
    int CurrentHelpContext() const;
    // Shows the database list below the Tools bar (Select Database).
    void PopupDatabaseList();
    // The window became maximized: the editor takes the focus when it can.
    void WindowStateChanged();

    // ---- Layout ----
    void ApplyResultsHeight();
    void RestoreDiagramSplitters(int panelWidth, int treeHeight);
    int DiagramPanelWidthValue() const;
    int DiagramTreeHeightValue() const;
    int ResultsPerMille() const { return FResultsPerMille; }
    void SetResultsPerMille(int value) { FResultsPerMille = value; }
    virtual void CreateResultsFrame();
    // Makes the results grid the owner of the shared status bar (a grid lent it does so).
    virtual void ShowResultsStatus() {}
    // Lets go of the results grid and hands it to the caller, who frees it; the next
    // CreateResultsFrame makes a new one.
    QWidget* ReleaseResultsFrame();
    virtual void ShowResultsPane();
    virtual void HideResultsPane();
    virtual bool IsResultsPaneVisible() const;
    // Moves the results grid to the Edit page (on) or to its own page.
    void ApplyResultsOnSameTab(bool on);
    void UpdateDeleteShortcut();

    // ---- Query tabs ----
    TEditorQueries* Queries() const { return FQueries.get(); }
    void StoreTabState(bool saveToStore, int index = -1);
    // As above with the editor's text already taken.
    void StoreTabState(bool saveToStore, int index, const QString& text);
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

    // ---- Bars, navigation groups and menus ----
    TBarManager* bm = nullptr;
    TBarDockControl* dcTop = nullptr;
    TBar* barTools = nullptr;
    TBarPopupMenu* pmRun = nullptr;
    TBarPopupMenu* pmSaveFile = nullptr;
    TBarPopupMenu* pmPlan = nullptr;
    TBarPopupMenu* pmHistory = nullptr;
    TBarButton* bbDBList = nullptr;
    TBarButton* bbSwitch = nullptr;
    TBarButton* bbExplainOnExec = nullptr;
    TBarButton* bbExportPlan = nullptr;
    TBarButton* bbResultsOnSameTab = nullptr;
    TBarButton* bbDisableAllCodeFeatures = nullptr;
    TBarSubItem* bsiQuery = nullptr;
    TBarSubItem* bsiVisiblePlanColumns = nullptr;
    TBarSubItem* bsiVisiblePlanBands = nullptr;
    TNavBarGroup* ngQueries = nullptr;
    TNavBarGroup* ngEdit = nullptr;
    TNavBarGroup* ngDataManagment = nullptr;
    TNavBarGroup* ngLog = nullptr;
    TNavBarItem* nbiResultsOnEditTab = nullptr;
    TNavBarItem* nbiDisableAllCodeFeatures = nullptr;
    TAction* aAddToFavorites = nullptr;
    TAction* aSaveChangesToFavorite = nullptr;
    TAction* aFindText = nullptr;
    TAction* aExportData = nullptr;
    TAction* aExportAsInsert = nullptr;
    TAction* aImportData = nullptr;
    TAction* aVisualBuilder = nullptr;
    TAction* aSelectDB = nullptr;
    // The run button: true while a row set switches to the Results page.
    bool SwitchToResultsDown() const;
    // Results on the Edit page (button, navigation item, Ctrl+D): the setting is stored
    // toggled and applied.
    void ToggleResultsOnSameTab();
    // Stores DisableLexer, applies it to every open edit frame and retitles its items.
    void SetCodeFeaturesDisabled(bool disabled);
    void UpdateCodeFeaturesItems();
    // The plan tree list whose columns and bands the plan menu shows; its columns are
    // restored from and stored under the tools key + GetPlanLayoutKey.
    void SetPlanTreeList(TcxTreeList* list);
    TcxTreeList* PlanTreeList() const { return FPlanList; }
    void BuildPlanMenus();
    TPlanColumnMenus PlanMenus();
    // Before "Visible Columns" opens: each button down as its column shows, hidden when the
    // database does not offer the column.
    void UpdatePlanColumnButtons();
    void UpdatePlanBandButtons();
    // Hides the visible columns the database does not offer (remembered to show them again).
    void ApplyPlanColumnRules();
    void StorePlanColumns();
    virtual QString GetPlanLayoutKey() const { return QStringLiteral("\\SQLEditor\\SQLPlan"); }
    virtual bool IsPlanColumnAllowed(int index) const { return true; }
    // The data export wizard for the plan tree list (installed by the export library).
    static std::function<void(TfmBaseSQLEditor* editor, TcxTreeList* list)>& PlanExporter();
    // Opens the query builder on the text (installed by the query builder).
    static std::function<void(TfmBaseSQLEditor* editor, const QString& text)>& QueryBuilderOpener();

    // ---- Favourite queries in tabs ----
    // The edit frame adds the selection or the whole text as a favourite query.
    void AddToFavorites();
    // A favourite was added from this window's editor.
    void FavoriteAdded(QObject* node, bool fromSelection);
    // Writes the editor's text into the active tab's favourite (recreating it on request).
    void SaveChangesToFavorite();
    // Shows the caption and image of the query at index on its tab.
    void ShowTabOf(int index);

protected:
    void ObjectActionsUpdate() override;
    void FormClose() override;

private:
    void BuildBars();
    void BuildNavBarGroups();
    void BuildFrameMenus();
    void BuildFavoriteActions();
    TAction* FindObjectAction(const char* name) const;
    // The results grid's own action of that name; nullptr without grid or action.
    QAction* ResultsAction(const char* name) const;
    void UpdateBarsState();

    TcxTreeList* FPlanList = nullptr;
    QList<int> FHiddenPlanColumns;
    int FCodeFeaturesState = -1;

public:
    // ---- Runs, messages, log and transactions ----
    // The results frame's run interface, or nullptr.
    virtual IResultsGrid* ResultsGrid() const;
    virtual void RunQuery(bool selectedOnly);
    // Runs the statement under the caret that the background parse found.
    void RunUnderCursor();
    // The selection when one is to be run (ExecuteSelText), else the whole text.
    QString GetQueryText(bool* selection = nullptr) const;
    virtual void ExecuteQuery(bool selectedOnly);
    // A run's text of this many characters or more is split into statements in a thread
    // of its own; the run goes on when that is done.
    static constexpr qsizetype kParseApartFrom = 256 * 1024;
    qsizetype ParseApartFrom = kParseApartFrom;
    // A run is waiting for its text to be split into statements.
    bool RunParsing() const { return FRunParse != nullptr; }
    // Ends a run that is still waiting for its parse as cancelled; false when none waits.
    bool CancelRunParse();
    virtual bool PrepareStatementForRun(int index);
    virtual void ExecuteStatement(int index, bool selectedOnly, bool& stop);
    bool HasMoreNonEmptyStatements(int index) const;
    TBaseParser* Parser() const { return FParser.get(); }
    bool Executing() const { return FExecuting; }
    // Log lines still waiting for the Logs page (a long run's are added in slices).
    bool LogLinesQueued() const { return !FQueuedLogLines.isEmpty(); }
    bool RunFailed() const { return FRunFailed; }
    void SetExecutionPoint(int line, const QString& caption = {});
    void ClearExecutionPoint();
    int ExecPointLine() const { return FExecPointLine; }
    void SetBatchMode(bool on);
    void RememberExecutedStatement(int32_t kind);
    const QList<int32_t>& ExecutedKinds() const { return FExecutedKinds; }
    virtual void RefreshExplorerObjects();
    virtual int32_t GetStatementObjectKind(int32_t kind) const { return -1; }
    // Messages, log lines and the log file's text are queued while a run goes on and
    // written in batches a few times a second (and when the run ends), in order.
    void AddMessage(const QString& text);
    void ShowResultMessage(const QString& text);
    // Writes what is queued for the message pane, the Logs page and the log file.
    void FlushMessages();
    virtual void ShowStatementError(const QString& message, bool showPosition,
                                    const QString& prefix, int line, int64_t endPos,
                                    int64_t startPos);
    void ShowWarningIcon();
    void ClearWarningIcon(bool clearErrorLine);
    bool WarningIconShown() const { return FWarningIcon != nullptr; }
    void ClearMessages(bool collapse);
    void ResetPlanTabs(bool hideDiagram);
    void ShowMessageTab();
    virtual void ShowPlan();
    virtual bool HasPlanDiagram() const { return false; }
    // Appends to the database's SQL log file (when on) and to the Logs page.
    void WriteLog(const QString& text, bool force);
    void ClearLogs();
    void ExplainCurrentQuery();
    virtual void ExplainQuery(const QString& text);
    virtual bool PreparePlan(const QString& text) { return false; }
    void CommitTransaction();
    void RollbackTransaction();
    void EndTransactionAndLog(bool commit, bool closing);
    virtual void EndTransaction(bool commit, bool refresh);
    // Asks about the grid's open transaction and ends it; false when the user cancelled.
    bool AskEndTransaction();
    // What is to become of the grid's open transaction: asked first, done once every
    // other question of the caller was answered.
    struct TTransactionChoice {
        bool Pending = false;   // a transaction is to end
        bool Commit = false;    // commit, else roll back
        bool BySetting = false; // the options decided, nobody was asked
        bool WithoutUser = false; // the program ends without a user: rolled back
    };
    // False when the user cancelled (nothing changed then).
    bool AskTransactionChoice(TTransactionChoice& choice);
    // Ends the transaction as chosen; false when it failed and the user keeps the change.
    bool ApplyTransactionChoice(const TTransactionChoice& choice);
    // ApplyTransactionChoice as the window closes: its calls under the close's bound.
    bool ApplyClosingTransactionChoice(const TTransactionChoice& choice);
    // FormCloseQuery's questions and the transaction's end.
    bool CloseApproved();
    bool GridInTransaction() const;
    virtual bool AsksTransactionOnClose() const { return true; }
    virtual bool ClearsResultsOnTransactionEnd() const { return false; }
    virtual bool CanControlTransaction() const { return GetDatabase() != nullptr; }
    TBackgroundParser* BackgroundParser() const { return FBackgroundParser; }
    // Database errors stop a run and are shown in the message pane; others pass on.
    virtual bool IsDatabaseError(const std::exception& error) const;
    // The confirmation with a check box (commit, rollback); tests answer it.
    std::function<int(const QString& message, const QString& checkText, bool& checked)>
        OnConfirmWithCheck;
    // The three-button question (Commit, Rollback, Cancel): TBaseToolOptions::tcCommit,
    // tcRollback, any other value cancels.
    std::function<int(const QString& message)> OnAskTransaction;
    TAction* aRunUnderCursor = nullptr;
    TAction* aExplainQuery = nullptr;
    TAction* aResetExecPoint = nullptr;
    TAction* aCommit = nullptr;
    TAction* aRollback = nullptr;
    TAction* aClearLogs = nullptr;

protected:
    virtual std::unique_ptr<TBaseParser> CreateParser() const;
    virtual void BeforeRun() {}
    virtual void AfterParse() {}
    virtual void AfterBatchExecuted(bool failed) {}
    virtual void AfterExecution(bool failed) {}
    virtual void AfterExecuted(bool failed) {}
    virtual void AfterTransactionEnd(bool commit, bool closing) {}
    virtual void CloseTransactionCancelled() {}
    virtual void UpdateEditorActions();
    // The current statement's error position.
    int ErrorLine() const { return FErrorLine; }
    int64_t ErrorStart() const { return FErrorStart; }
    int64_t ErrorEnd() const { return FErrorEnd; }
    void TakeStatementPosition(int index);
    QString PendingLog() const { return FPendingLog; }
    void WritePendingLog();
    // Writes the kept statement text as a failure would (unforced) and forgets it.
    void DropPendingLog();

    bool FExecuting = false;
    bool FRunFailed = false;
    bool FRunSelectedOnly = false;
    bool FPlanExplained = false;
    bool FExplaining = false;
    bool FSwitchToResults = true;

private:
    void BuildRunControls();
    // The Logs page shows the database's SQL log file.
    void LoadLogFile();
    void EditTextChanged();
    void MarkErrorPosition(const QString& message, int line, int64_t startPos);
    QString TransactionEndText(bool commit) const;
    // aCommit and aRollback: the confirmation, the end and the log.
    void EndTransactionCommand(bool commit);

    // The statements after the parse: the run from its first statement to its end
    // (or the first part of an asynchronous run).
    void RunStatements(bool selectedOnly);
    void RunParseFinished(quint64 serial);

    std::unique_ptr<TBaseParser> FParser;
    TBackgroundParser* FBackgroundParser = nullptr;
    std::unique_ptr<TRunParseThread> FRunParse;
    quint64 FRunParseSerial = 0;
    QLabel* FWarningIcon = nullptr;
    bool FSelectedOnly = false;
    int64_t FSelStartOffset = 1;
    int FSelStartLine = 0;
    int FStatementLine = 1;
    int64_t FStatementStart = 1;
    int64_t FStatementEnd = -1;
    int FErrorLine = 1;
    int64_t FErrorStart = 1;
    int64_t FErrorEnd = -1;
    QString FPendingLog;
    QStringList FQueuedMessages;
    QString FQueuedLogLines;
    // Where the next slice of FQueuedLogLines starts.
    qsizetype FQueuedLogTaken = 0;
    bool FLogSliceQueued = false;
    void AppendLogSlice();
    QString FQueuedLogFile;
    QString FQueuedLogFileText;
    bool FQueuedLogFileUnicode = false;
    QTimer* FFlushTimer = nullptr;
    void QueueOrFlush();
    QString FLogHeader;
    QString FLastError;
    bool FBatchMode = false;
    QList<int32_t> FExecutedKinds;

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
constexpr int32_t kSQLEditorWindowKind = dwkSQLEditor;
// Registers the SQL editor under its database-window creator name (app/ calls it).
void InstallSQLEditorCreators();
// The opener "OpenFavoriteQuery" of the creator table: the explorer's favourite-query nodes
// open in the SQL editor of their database (part of InstallSQLEditorCreators).
void InstallFavoriteQueryOpener();
// Brings the SQL editor of the database to the front (opening one when there is none) and
// opens the favourite query in it.
void OpenFavoriteInSQLEditor(TMetaDatabase* database, const QString& name, int32_t kind,
                             const QString& folderPath, const QString& text);

} // namespace harlock
