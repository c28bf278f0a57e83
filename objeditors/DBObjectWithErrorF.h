#pragma once

// The base of the editors whose object is PSQL text (procedures, functions, triggers,
// views): the text editor holding the whole definition and the visual editor with the
// declarations in a parameter frame above a body-only editor, the background re-parse
// after a pause in the visual editor, the error pane under the tabs that moves the caret
// to the error, the automatic grants and the debugger entry. TfmDBObjectWithExplorer adds
// the Grants action, the Performance Analysis tab and the results pane.

#include "dataview/results/ResultsFm.h"
#include "objeditors/DBObjectF.h"
#include "objeditors/ExplorerFm.h"
#include "sqlparse/script/PrecompilerError.h"
#include "subeditors/ParametersFm.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QSplitter;
class QToolButton;

namespace harlock {

class TEditFrame;
class TIFDatabase;
class TIFParameters;
class TOperationsFrame;
class TfrmPerformance;

// One background parse: made on the GUI thread from copies of the window's text and
// database, run in a worker, applied on the GUI thread when the editor text has not
// changed since. The objects it owns belong to no thread while it runs.
class TPsqlParseJob {
public:
    virtual ~TPsqlParseJob() = default;
    // The worker's part; it reads only what the job owns.
    virtual void Run() = 0;
    // Told to stop: its result is no longer wanted.
    std::atomic<bool> Stopped{false};
    // The editor's revision the parse was made from.
    uint64_t Revision = 0;
    bool Success = false;
    TPrecompilerError Error{QString(), -1, -1};
};

// A copy of what a parse reads of a registered database: settings, server kind and version,
// dialect and definition options, never its password; not connected.
TIFDatabase* CreateParseDatabaseCopy(TIFDatabase* source);

class TfmDBObjectWithError : public TfmDBObject, public IExplorerOwner, public IParameterFrameHost {
    Q_OBJECT
    Q_INTERFACES(harlock::IExplorerOwner)
public:
    static constexpr int RefreshDelayMs = 3000;

    explicit TfmDBObjectWithError(QWidget* parent = nullptr);
    ~TfmDBObjectWithError() override;

    // ---- What the kinds answer.
    virtual bool ValidateHeader(QString& fieldCaption, bool focus) { return true; }
    // Empties the header text (and the kind's declarations).
    virtual void ClearDeclarations();
    virtual void StartDebugger(const QString& text) {}
    // Writes the header controls into the header text and the declaration lists.
    virtual void BuildDeclarations() {}
    virtual void UpdateEditorIdentifiers() {}
    virtual void AfterFrameAction() { RefreshExplorerPane(); }
    virtual void AfterVisualEditorShown();
    virtual void BeforeVisualEditorShown(bool& allow);
    virtual void AfterTextEditorShown();
    virtual void BeforeTextEditorShown(bool& allow);
    // The defaults of a new object started from a text: the name and text to use.
    virtual void GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                                      QString& text)
    {
        name = source;
    }
    virtual void RefreshActionStates() { UpdateActionsAndNavBar(); }
    virtual void PlaceParameterFrame(bool inVariablesTab);
    virtual void DoParamsChanged();
    // Splits the whole text (the body text in the text editor, the header, declarations
    // and body in the visual editor) into its parts; the error filled on failure.
    virtual bool SplitSourceText(QString& name, QString& description, TPrecompilerError& error) = 0;
    virtual QString GetBodyCaption() const = 0;
    // TParameterFrame page flags.
    virtual int GetParameterFrameKind() const = 0;
    // The lines the whole text holds before the body.
    virtual int GetHeaderLineCount() const = 0;
    virtual void CreateParameterCollections() = 0;
    virtual QString BuildSourceText(bool withHeader);
    virtual QString GetParameterGroupCaption() const = 0;
    virtual bool StartsInTextMode() const;
    virtual bool ParseSourceText();
    // The background parse of the visual editor's text; nullptr parses synchronously.
    virtual std::shared_ptr<TPsqlParseJob> CreateParseJob() { return nullptr; }
    // Applies a finished job whose text still stands.
    virtual void ApplyParseJob(TPsqlParseJob* job) {}
    // The kind's own definition text for the given options (the DDL tab's and the text
    // editor's); the model object's text in the base.
    virtual QString BuildDefinitionText() const { return TfmDBObject::GetDDLText(); }
    // Set while BuildSourceText asks for the editor's text: no framing, no extras.
    bool IsBuildingSourceText() const { return FBuildingSource > 0; }

    // ---- The routines.
    void NewObjectFromText(TMetaDatabase* database, const QString& name, const QString& text);
    // line and column 1-based; -1 for none.
    void ShowCompileError(const QString& text, int line, int column);
    void ShowMessageText(const QString& text);
    void HideMessagePane();
    bool ReparseSource(bool full);
    void UpdateVisualEditorAction();
    // The mode switches (the header splitter opens or closes); false when refused.
    bool ShowVisualEditor();
    bool ShowTextEditor();
    bool IsVisualEditor() const { return FVisual; }
    void aVisualEditorExecute();
    void aAutoGrantsExecute();
    void aDebugExecute();
    void RefreshTimer();
    // The error pane: a double click (or the icon) moves the caret to the error.
    void mmMessageDblClick();
    bool IsMessagePaneShown() const;
    QString ErrorText() const { return FErrorText; }
    int ErrorLine() const { return FErrorLine; }
    int ErrorColumn() const { return FErrorColumn; }
    bool HasError() const { return FHasError; }
    QToolButton* ErrorImage() const { return FErrorImage; }
    // The editor's text revision: every change counts.
    uint64_t EditRevision() const { return FRevision; }
    // The parses started in a worker and those applied (tests).
    int BackgroundParsesStarted() const { return FParsesStarted; }
    int BackgroundParsesApplied() const { return FParsesApplied; }
    bool IsBackgroundParseRunning() const { return bool(FJob); }
    // Every stopped job ends alone; tests wait for them.
    static int RunningParseJobs();
    // Runs in the worker before each parse (tests hold a parse with it).
    static std::function<void()>& ParseJobStartHook();
    // Selects a range of the whole text (0-based columns and lines) in the body editor.
    void SelectTextRange(int startColumn, int startLine, int endColumn, int endLine);
    // The Operations tab's list in the panel, rebuilt from the whole text; a chosen
    // statement is selected in the editor.
    void RefreshOperationsFrame(TOperationsFrame*& frame, QWidget* panel);
    // The explorer pane's folder refilled with the parameters or variables of the list.
    static void FillParameterNodes(TcxTreeListNode* folder, TIFParameters* list, int folderKind);

    QStringList& HeaderText() { return FHeaderText; }
    QStringList& BodyText() { return FBodyText; }
    TParameterFrame* ParameterFrame() const { return FParameters; }

    // TfmDBObject
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    bool Compile() override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;
    void LoadObjectState() override;
    void BeginLoad() override;
    void EndLoad() override;
    void SetDatabase(TMetaDatabase* database) override;
    void SetModifiedState(bool modified) override;
    bool IsObjectTabActive() const override;
    bool GetQuickSaveText(QStringList& lines) override;
    void QuickLoadText(const QStringList& lines) override;
    bool OpenObject(const QString& name, TMetaDatabase* database) override;
    void RestoreLayout() override;
    void SaveLayout() override;
    void ObjectActionsUpdate() override;
    void UpdateNavBarGroup() override;
    QString GetDDLText() const override;

    // IExplorerOwner
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    int GetGroupClientHeight(TNavBarGroup* group, int number) const override
    {
        return ExplorerGroupHeight(group, number);
    }
    void ShowSubObject(const QString& name, int imageIndex) override;
    void FillExplorerNodes(int32_t kind, TcxTreeList* tree) override {}
    uint32_t GetExplorerObjectTypes() const override { return 0; }

    // IParameterFrameHost: none in the base.
    TIFParameters* GetParameterList(int index) override { return nullptr; }
    int GetParameterHostKind() const override { return GetObjectKind(); }

    QWidget* paObject = nullptr;
    QWidget* paDeclare = nullptr;
    QSplitter* spHeader = nullptr;
    TEditFrame* frmEdit = nullptr;
    QWidget* tsParameters = nullptr;
    QWidget* paParams = nullptr;
    QSplitter* spMessage = nullptr;
    QWidget* paMessage = nullptr;
    QPlainTextEdit* mmMessage = nullptr;
    TStatusBar* stEditor = nullptr;
    TAction* aVisualEditor = nullptr;
    TAction* aAutoGrants = nullptr;
    TAction* aDebug = nullptr;
    TAction* aQuickSave = nullptr;
    TAction* aQuickLoad = nullptr;
    // Bound to the parameter frame's Append, Insert, Delete, Move Up and Move Down while
    // the frame stands on the page shown.
    TNavBarItem* nbiAppend = nullptr;
    TNavBarItem* nbiInsert = nullptr;
    TNavBarItem* nbiDelete = nullptr;
    TNavBarItem* nbiUp = nullptr;
    TNavBarItem* nbiDown = nullptr;
    QTimer Refresh;

protected:
    // Inserts a tab at index: a page that holds one panel, both laid out without margins.
    void InsertPanelTab(int index, QWidget*& page, const char* pageName, QWidget*& panel,
                        const char* panelName, const QString& caption);
    // The compile's failed statement: its error at the body editor's line.
    void ShowFailedStatement(const QString& text, int statementLines, int line, int column);
    bool FHasError = false;
    bool FStartedEmpty = false;

public:
    // Shows the icon with a text and an error, hides the pane without a text.
    void mmMessageChange();

private:
    void EditorChanged();
    void StartBackgroundParse();
    void BackgroundParseDone(std::shared_ptr<TPsqlParseJob> job);
    void StopBackgroundParse();
    void SetEditorLines(const QString& text);

    QStringList FHeaderText;
    QStringList FBodyText;
    TParameterFrame* FParameters = nullptr;
    QString FErrorText;
    int FErrorLine = -1;
    int FErrorColumn = -1;
    QToolButton* FErrorImage = nullptr;
    bool FVisual = true;
    bool FTimerWasRunning = false;
    int FEditorLock = 0;
    int FBuildingSource = 0;
    uint64_t FRevision = 0;
    int FHeaderHeight = 205;
    std::shared_ptr<TPsqlParseJob> FJob;
    bool FReparseAfterJob = false;
    int FParsesStarted = 0;
    int FParsesApplied = 0;
};

class TfmDBObjectWithExplorer : public TfmDBObjectWithError, public IResultsHost {
    Q_OBJECT
    Q_INTERFACES(harlock::IExplorerOwner harlock::IResultsHost)
public:
    explicit TfmDBObjectWithExplorer(QWidget* parent = nullptr);
    ~TfmDBObjectWithExplorer() override;

    void aGrantsExecute();
    void ShowResultError(const QString& text);
    void ObjectActionsUpdate() override;
    void UpdateNavBarGroup() override;
    // The results pane, made on first use in the Results tab.
    TResultsFrame* ResultsPane();
    TResultsFrame* ExistingResultsPane() const { return FResults; }
    TfrmPerformance* PerformancePane();

    // IResultsHost
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    void PrepareResultsPage() override {}
    void TransactionEnded(bool committed) override {}
    void ShowResultsText(const QString& text) override { ShowResultError(text); }
    void ActivateResults(int kind) override { Pages->setCurrentWidget(tsResults); }
    void RefreshResultsHost() override {}
    bool CanImportResults() const override { return false; }

    QWidget* tsPerformance = nullptr;
    TAction* aGrants = nullptr;
    TAction* aCopyPerf = nullptr;

private:
    TResultsFrame* FResults = nullptr;
    TfrmPerformance* FPerformance = nullptr;
};

} // namespace harlock
