#pragma once

// The SQL Script window: a script in the editor, the destination to run it against, the
// statement explorer filled while the text is parsed, the messages of failed statements,
// the result log, and the runs on the batch thread.

#include "metamodel/servers/NodeKinds.h"
#include "script/ScriptThreads.h"
#include "shell/BaseChildWithNavBarF.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

class QComboBox;
class QFile;
class QMenu;
class QProgressBar;
class QUrl;

namespace harlock {

class TAction;
class TBar;
class TBarButton;
class TBarDockControl;
class TBarManager;
class TBaseEditFrame;
class TcxTreeList;
class TcxTreeListNode;
class TcxTreeListComboBox;
class TNavBarGroup;
class TNavBarItem;
class TPageControl;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TIFDatabase;

// Callbacks a window that opens a script as its dependent passes.
class TOpenAsDependentOptions {
public:
    std::function<void(QObject* sender, bool& canClose)> OnCloseQuery;
    bool ShowReturnButton = false;
    QString ReturnCaption;
    std::function<void(QObject* sender)> OnClose;
    void Assign(const TOpenAsDependentOptions& source) { *this = source; }
};

// What the program installs for the script windows: the explorer's registrations and
// the after-run dialogs; a missing hook does nothing.
struct TScriptWindowHooks {
    std::function<void(TIFDatabase* database)> UnregisterDatabase;
    std::function<void(const TScriptRunSettings& database)> RegisterDatabase;
    std::function<void(QStringList& aliases)> SelectDatabasesToRegister;
    std::function<void(const QString& sql, const QString& message, TMetaDatabase* database,
                       int64_t position)>
        ShowScriptError;
};
TScriptWindowHooks& ScriptWindowHooks();

class TfmBaseSQLScript : public TfmBaseChildWithNavBar, public IScriptWindow {
    Q_OBJECT
public:
    explicit TfmBaseSQLScript(QWidget* parent = nullptr);
    ~TfmBaseSQLScript() override;

    // ---- Child-window interface ----
    TBarManager* GetToolbars() const override { return bm; }
    int32_t GetObjectKind() const override { return ogSQLScript; }
    QString GetStorageSection(int index) const override;
    bool IsModified() const override { return FModified; }
    QString GetWindowText() const override;
    void UpdateCaption() override;
    void SetDatabase(TMetaDatabase* database) override;
    bool FormCloseQuery() override;
    void InitHelpContext() override;
    void RestoreLayout() override;
    void SaveLayout() override;

    // ---- IScriptWindow ----
    QObject* EventTarget() override { return this; }
    TScriptNoticeQueue& Notices() override { return FNotices; }
    bool WantsLogTexts() const override { return FLogTexts; }
    void StatementError(TBaseStatement* statement, const Exception& error, bool& stop) override;
    void BeforeCreateDatabase(TBaseStatement* statement, TScriptDatabase* database) override;
    void AfterCreateDatabase(TBaseStatement* statement, TScriptDatabase* database) override;
    void DatabaseDropped(const QString& alias, const QString& connection) override;
    bool SelectCodePage(const QString& file, uint8_t& charset) override;
    bool AskLogin(const QString& database, QString& login, QString& password,
                  bool& storePassword) override;
    void AddTreeItems(const std::vector<TScriptTreeItem>& items) override;
    // The width a node with children takes: its caption (bold for a group) and its count.
    void FitCountedNode(TcxTreeListNode* node);

    // ---- Virtual operations ----
    virtual void HandleStatementError(TBaseStatement* statement, bool& stop, const QString& message);
    virtual void UpdateActions();
    virtual bool CanExecute() const;
    virtual int64_t GetStatementIndexAtCursor() const;
    virtual void BeforeStatement(TBaseStatement* statement, TScriptDatabase* database) {}
    virtual void AfterStatement(TBaseStatement* statement, TScriptDatabase* database) {}
    virtual bool UsesDirectStatementHandlers() const = 0;
    virtual void EndRun();
    // The memos' background indexing waits while a run goes (their views are still styled).
    void PauseIndexing(bool paused);
    virtual void StartTreeFill();
    virtual void GetStatementCaption(TBaseStatement* statement, QString& text) {}
    virtual void StartRun();
    virtual void AddMessage(int64_t number, const QString& text, bool isError, bool addToList,
                            int image, const QString& sqlText = {}, int64_t position = -1);
    virtual void BeforeRun();
    virtual void BeforeParse();
    virtual void BindBatchThread(TBatchThread* thread) {}
    virtual void AfterRun();
    virtual bool NeedsCompleteParse() const { return false; }
    virtual TMetaDatabase* GetDefaultDatabase() const;
    virtual int64_t GetStatementIndexAtSelection() const;
    virtual std::unique_ptr<TParserThread> CreateParserThread() = 0;
    virtual std::unique_ptr<TBatchThread> CreateBatchThread() = 0;
    virtual std::unique_ptr<TFillTreeThread> CreateTreeThread() = 0;
    virtual void StartParse(bool restart);
    virtual bool ShowsProgress() const { return true; }
    virtual bool UnregistersDroppedDatabases() const { return true; }
    virtual bool CopiesDatabaseSettings() const { return true; }
    virtual bool OffersNewDatabases() const { return true; }
    virtual bool SelectsStoppedStatement() const { return true; }
    virtual void DatabaseChanging() {}
    virtual int GetDatabaseFilter() const { return 0; }
    virtual void GetNewDatabaseAlias(const TScriptRunSettings& database, QString& alias);
    // The request's options and anything the flavour adds.
    virtual void PrepareRequest(TScriptRunRequest& request) {}

    // ---- Files ----
    // Loads a file into the editor (charset type 0: detection); answers when loaded.
    bool LoadScriptFile(const QString& fileName, int charset, bool untitled);
    bool Open();
    bool Reopen(const QString& fileName);
    void New();
    bool Save();
    bool SaveAs();
    // Yes saves (false when not saved), No goes on, Cancel stops.
    bool AskSaveChanges();
    QString GetFileName() const { return FUntitled ? QString() : FFileName; }
    QString FileName() const { return FFileName; }
    bool Untitled() const { return FUntitled; }
    void SetModifiedFlag(bool modified);
    // The name Save As proposes for an untitled script: from the first statement.
    QString NameFromExplorer() const;
    static QString NameFromStatementText(const QString& text);
    // The caption for a file: the path shortened to the budget.
    static QString CaptionForFile(const QString& fileName, int budget, const QString& format);
    int CaptionBudget() const;
    QString InitialFolder() const;
    void SetLastFolder(const QString& folder);
    // The recent scripts, the most recent first (at most 10).
    const QStringList& RecentFiles() const { return FRecent; }
    void AddRecentFile(const QString& fileName);
    void StoreRecentFiles() const;
    static QStringList ReadRecentFiles();
    static QString RecentFilesKey();
    // The file changed on disk: the question now, or on the next activation.
    void FileChangedOnDisk();
    void SetFileName(const QString& fileName);
    // Files dropped on the window (text/uri-list): one loads, several do not.
    bool DropFiles(const QList<QUrl>& urls);
    // The modified state the load's text change gives.
    void SetLoadModified(bool modified) { FLoadModified = modified ? 1 : 0; }
    void SetDependentOptions(const TOpenAsDependentOptions* options);

    // ---- Runs ----
    void Execute(int mode);
    void ExecuteSelected();
    void ExecuteFromFile(const QString& fileName = {});
    // Runs the file in the given encoding (0: none chosen); askCharset asks it first.
    void ExecuteFile(const QString& fileName, uint8_t charset, bool askCharset);
    void CancelExecution();
    // "Cancel execution?" while the run waits before its next statement; OK stops the run
    // (unless it ended meanwhile). True when OK was chosen.
    bool ConfirmCancel();
    bool IsRunning() const { return FRunning; }
    bool RunFinished() const { return FRunFinished; }
    bool IsParsed() const { return FParsed; }
    // The explorer's fill has handed over its last items (they come with the next events).
    bool ExplorerFilled() const { return FTree && FTree->Finished(); }
    bool ErrorsSeen() const { return FErrorsSeen; }
    QString SummaryText() const { return FSummary; }
    QString PercentText() const { return FPercentText; }
    int ExecutionMode() const { return FExecutionMode; }
    void SelectStatement(int64_t number);
    TBatchThread* BatchThread() const { return FBatch.get(); }
    TParserThread* ParserThread() const { return FParser.get(); }
    // The progress tick of the run (also called by the timer). The statements' texts go to
    // the result log a slice at a time, the rest from the event loop; whole: all of them now.
    // True when nothing is left to append.
    bool ExecProgressTick(bool whole = true);
    // The waiting panel's text for the statement of that number (none: "Executing").
    void UpdateWaitingText(int64_t number, TBaseStatement* statement);
    // The bar at the position, the caption's percentage after it.
    void ShowPercent(int64_t position);
    void ClearMessages();
    void CopySelectedMessage();
    void CopyAllMessages();
    void SaveResults();
    QStringList MessageTexts() const;
    // The hosts and databases of the registrations as a run copies them.
    virtual void FillRunRequest(TScriptRunRequest& request);
    static TScriptRunSettings RunSettingsOf(TIFDatabase* database);
    // The registered database of an alias, or none.
    static TIFDatabase* FindRegisteredDatabase(const QString& alias);

    // ---- Destination ----
    QString DestinationHost() const { return FHostText; }
    void SetDestinationHost(const QString& text);
    void RefreshDestination();

    // ---- Questions (tests answer them; the default shows a box) ----
    // Answers the index of the chosen button, -1 for a closed box.
    std::function<int(const QString& text, const QStringList& buttons)> OnAsk;
    // An information box with "Don't show this message"; checked switches it off.
    std::function<void(const QString& text, bool& dontShow)> OnInform;
    std::function<void(const QString& text)> OnShowError;
    std::function<bool(QString& fileName, bool save, const QString& folder)> OnAskFileName;
    // Stands in for the code page dialog of a run from a file (tests).
    std::function<bool(const QString& fileName, uint8_t& charset)> OnSelectCodePage;
    // The Register Database dialog: the aliases offered, in and out.
    std::function<void(QStringList& aliases)> OnSelectDatabasesToRegister;
    // The script error dialog of a message of a run from a file.
    std::function<void(const QString& sql, const QString& message, int64_t position)> OnShowScriptError;
    int Ask(const QString& text, const QStringList& buttons);
    void ShowErrorText(const QString& text);

    // ---- Controls ----
    TBarManager* bm = nullptr;
    TBarDockControl* dcTop = nullptr;
    TBar* barTools = nullptr;
    QWidget* paOpenAsDpnd = nullptr;
    QWidget* buReturn = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* tsScript = nullptr;
    TTabSheet* tsResults = nullptr;
    TBaseEditFrame* frmEdit = nullptr;
    TBaseEditFrame* frmRes = nullptr;
    TSplitter* spMessages = nullptr;
    TcxTreeList* tlMessages = nullptr;
    TcxTreeList* tlExplorer = nullptr;
    QWidget* frmParseWait = nullptr;
    TStatusBar* stScript = nullptr;
    QProgressBar* pbProgress = nullptr;
    QComboBox* icbHosts = nullptr;
    QComboBox* icbDatabases = nullptr;
    TcxTreeListComboBox* btvDatabases = nullptr;
    TNavBarGroup* ngDestination = nullptr;
    TNavBarGroup* ngGeneral = nullptr;
    TNavBarGroup* ngExplorer = nullptr;
    QMenu* pmReopen = nullptr;
    QMenu* pmMessages = nullptr;
    QTimer* Timer = nullptr;
    QTimer* TimerChange = nullptr;
    QTimer* tmExecProgress = nullptr;
    // Started by a confirmed Cancel: a run still waiting on the server when it fires has
    // its attachments aborted.
    QTimer* tmCancelAbort = nullptr;
    static constexpr int CancelAbortMs = 2000;
    // The last run ended because Cancel aborted its attachments.
    bool ConnectionAborted() const { return FConnectionAborted; }

    TAction* aNew = nullptr;
    TAction* aOpen = nullptr;
    TAction* aSave = nullptr;
    TAction* aSaveAs = nullptr;
    TAction* aSaveSharedScriptAs = nullptr;
    TAction* aExecute = nullptr;
    TAction* aExecuteSelected = nullptr;
    TAction* aExecuteUnderCursor = nullptr;
    TAction* aExecuteFromCursor = nullptr;
    TAction* aExecuteFromFile = nullptr;
    TAction* aCancelExecution = nullptr;
    TAction* aViewExplorer = nullptr;
    TAction* aResults = nullptr;
    TAction* aCopyCurrent = nullptr;
    TAction* aCopyAll = nullptr;
    TAction* aSaveResults = nullptr;
    TAction* aClearResults = nullptr;
    TAction* aClearMessages = nullptr;
    TAction* aDisableAllCodeFeatures = nullptr;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    void ObjectActionsUpdate() override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The result log line(s) of a text, with the results file.
    void AppendToResultLog(const QString& text);
    QString Msg(const char* id, const char* text) const;

    TOpenAsDependentOptions FDependentOptions;
    bool FCancelRequested = false;

private:
    void BuildControls();
    void BuildActions();
    void BuildBars();
    void BuildNavBar();
    void EditorChanged();
    void ParseEnded(bool complete);
    // sliced: a long log is appended from the event loop first, the end follows it.
    void RunEnded(bool sliced = false);
    bool AppendPendingLog(bool whole);
    void AbortRunConnections();
    void FillReopenMenu();
    void MessageFocused(TcxTreeListNode* node);
    void MessageOpened(TcxTreeListNode* node);
    void ExplorerFocused(TcxTreeListNode* node);
    void FillHosts();
    void FillDatabases();
    void DestinationChosen();
    QDateTime ReadFileTime() const;
    void ClearExplorer();
    void StopThreads();

    TScriptNoticeQueue FNotices;
    std::unique_ptr<TParserThread> FParser;
    std::unique_ptr<TFillTreeThread> FTree;
    std::unique_ptr<TBatchThread> FBatch;
    std::unique_ptr<TReadChangeThread> FWatcher;
    std::unique_ptr<QFile> FResultsFile;
    QString FFileName;
    bool FUntitled = false;
    bool FModified = false;
    bool FLoading = false;
    int FLoadModified = -1;
    QDateTime FFileTime;
    bool FChangePending = false;
    bool FAsking = false;
    QString FLastDir;
    QString FHostText;
    bool FParsed = true;
    bool FParseFinished = true;
    int FTextGeneration = 0;
    int FParseGeneration = 0;
    QStringList FRecent;
    // Run state.
    bool FRunning = false;
    bool FRunFinished = true;
    // The explorer's fill waits for the run's end.
    bool FTreeFillPending = false;
    bool FConnectionAborted = false;
    bool FFromFile = false;
    int FExecutionMode = 0;
    bool FErrorsSeen = false;
    int64_t FCurrentNumber = -1;
    int64_t FProgressStride = -1;
    int64_t FProgressMax = 0;
    double FProgressScale = 1.0;
    QString FPercentText;
    QString FLastPercentText;
    QString FSummary;
    QElapsedTimer FStartTime;
    QElapsedTimer FStartTimeParse;
    int64_t FDuration = 0;
    bool FLogTexts = false;
    // Texts for the result log not appended yet, from FPendingLogAt on.
    QStringList FPendingLog;
    qsizetype FPendingLogAt = 0;
    bool FLogDrainQueued = false;
    // The answer to "Save results to text file?": -1 not asked yet, 0 No, 1 Yes.
    int FSaveResultsAnswer = -1;
    bool FCloseAfterRun = false;
    // "Cancel execution?" is open; the end of a run that comes meanwhile waits for its answer.
    bool FAskingCancel = false;
    bool FRunEndPending = false;
    int FPendingMode = -1;
    QString FPendingFile;
    // The encoding the open dialog chose for the file (0: none), or ask it before the run.
    uint8_t FPendingCharset = 0;
    bool FPendingAskCharset = false;
    int64_t FMessageTexts = 0;
    // The registrations a run started with (aliases) and those its DROP DATABASE removed.
    QStringList FRunAliases;
    QStringList FDroppedAliases;
    // The explorer: group nodes by group index, object nodes by group and caption.
    QHash<int32_t, TcxTreeListNode*> FGroupNodes;
    QHash<QString, TcxTreeListNode*> FObjectNodes;
    bool FRefreshingDestination = false;
};

// ---- Routines other windows call ----
// Finds or makes the window (see the options), loads the file into it and binds the
// database; nullptr without a creator.
TfmBaseSQLScript* OpenSQLScriptWindow(const QString& fileName, int charset, bool modified,
                                      bool untitled, bool newWindow, bool match,
                                      TMetaDatabase* database,
                                      const TOpenAsDependentOptions* options = nullptr);
TfmBaseSQLScript* OpenSQLScriptText(const QString& text, bool modified, bool newWindow,
                                    TMetaDatabase* database);
TfmBaseSQLScript* FindSQLScriptWindow(const QString& fileName);
bool CloseSQLScriptWindows(const QString& fileName);
// Where a script file is after oldPath moved to newPath: a file compared as an absolute path;
// a folder compared without case, trailing "/" aside, and taking the files below it along.
QString MovedScriptPath(const QString& fileName, const QString& oldPath, const QString& newPath, bool folder);
void RenameSQLScriptFolder(const QString& oldFolder, const QString& newFolder);
bool HasNoRecentScripts();
QList<TfmBaseSQLScript*> SQLScriptWindows();

} // namespace harlock
