#pragma once

// The InterBase/Firebird SQL editor: every statement is prepared before it runs, its input
// parameters asked with the values given before, data-definition statements committed
// when AutoDDL is on, the plan shown as text, tree list and diagram, and the server's
// counters on the performance tab.

#include "dataview/sqleditor/ThreadedSQLEditorF.h"
#include "metamodel/servers/CreatorNames.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <memory>

namespace harlock {

class TFIBQuery;
class IPlanDiagram;
class TIBPlanFrame;
struct TParsedPlan;
class TIFDatabase;
class TIFParameters;
class TfrmPerformance;
class TScriptDatabase;

// Statement kinds of the script parser's classification (IsAutoDDLStatementKind
// stands beside the statement classes).
bool IsUnpreparedStatementKind(int32_t kind);

class TfmIBSQLEditor : public TfmThreadedSQLEditor {
    Q_OBJECT
public:
    // The debugger on the editor's text as a script block.
    void DebugQuery();
    // A new selectable procedure from the results' query (the creator's window).
    void CreateProcedureFromResults();
    void CreateViewFromResults();
    explicit TfmIBSQLEditor(QWidget* parent = nullptr);
    ~TfmIBSQLEditor() override;

    void SetDatabase(TMetaDatabase* database) override;
    TIFDatabase* IBDatabase() const;
    bool HasPlanDiagram() const override { return true; }
    void ShowPlan() override;
    void ShowStatementError(const QString& message, bool showPosition, const QString& prefix,
                            int line, int64_t endPos, int64_t startPos) override;
    void HideResultsPane() override;
    bool IsResultsPaneVisible() const override;
    void ExecuteStatement(int index, bool selectedOnly, bool& stop) override;
    bool PreparePlan(const QString& text) override;
    void EndTransaction(bool commit, bool refresh) override;
    int32_t GetStatementObjectKind(int32_t kind) const override;
    // Tables and views changed: their triggers are read again too.
    void RefreshExplorerObjects() override;
    bool CanControlTransaction() const override;
    void ExecutionDone(bool cancelled, const QString& errorText, const QString& extra) override;
    // INSERT, UPDATE and DELETE without parameter markers, when no plan is shown and the
    // database does not commit each statement.
    bool RunsInBatch(int index, const QString& text) const override;

    // Prepares the text on the database's metadata transaction; errors go to the message
    // pane at the current statement's position.
    bool PrepareStatement(const QString& text, bool withPlan);
    bool PrepareStatementOfKind(const QString& text, int32_t kind);
    void ShowPlanText(bool clearMessages);
    void ResetPlanViews();
    void ShowPlanDiagram(const QString& sql, TParsedPlan parsed);
    // The plan parsed here with the plan frame's look-ups (none without its connection).
    void ShowPlanDiagram(const QString& sql, const QString& plan);
    void ShowPerformanceTab(TIFDatabase* database);
    // After a statement's data arrived: the grid's counters on the performance tab and
    // as a "QUERY PERFORMANCE" block in the message pane.
    void PerformanceReady(TThreadedDataFrame* frame);
    void PrepareAll();
    void ToggleAutoDDL();
    bool AutoDDL() const { return FAutoDDL; }
    void SetAutoDDL(bool on);
    QString PlanText() const { return FPlanText; }
    QString AdaptedPlanText() const { return FAdaptedPlanText; }
    TIFParameters* InputParams() const { return FInputParams.get(); }
    TIFParameters* StoredParams() const { return FStoredParams.get(); }

    // ---- database binding, tool key and SQL help ----
    // An offline project with a source database stands for that source.
    TMetaDatabase* GetProject(TMetaDatabase* database) const override;
    // The alias made a key name, "\DBTools\", the server kind's tool sub-key.
    QString GetToolRegistryKey() const override;
    // The SQL reference at the topic of object kind 14.
    void ShowSQLHelp() override;

    // The values of the input parameters (tests answer it; the default shows the dialog).
    std::function<bool(TIFParameters* parameters, const QString& statementText)> OnEditParams;

    TAction* aPrepare = nullptr;
    TAction* aAutoDDL = nullptr;
    TAction* aDebug = nullptr;
    TAction* aCreateView = nullptr;
    TAction* aCreateProc = nullptr;
    TTabSheet* tsPerformance = nullptr;
    TfrmPerformance* frmPerformance = nullptr;
    TIBPlanFrame* frmPlan = nullptr;

    static constexpr int kAutoDDLPanel = 6;

    // ---- results grid: the window's status bar and the performance event ----
    void CreateResultsFrame() override;
    void ShowResultsStatus() override;

protected:
    void FormCreate() override;
    void BeforeStatementStart(TThreadedDataFrame* frame) override;
    void UpdateEditorActions() override;

private:
    // Hands the grid's open query to the creator of the name.
    void RunQueryCreator(const TCreatorSlot<TFromQueryRequest>& slot);
    void BuildInputParameters(TFIBQuery& query);
    // The tab a run started on, one leading "&" removed.
    QString RunTabCaption() const;
    // The tab's remembered parameter values: the current key, or the older layout's.
    QString StoredParamsKey(const QString& caption, bool legacy) const;
    void LoadStoredParams(const QString& caption);
    void SaveStoredParams(const QString& caption);
    void ShowAutoDDLStatus();
    void UpdateAutoDDLCaption();
    void ClearParams();

    // The window's database as the script parser sees it.
    std::unique_ptr<TScriptDatabase> FParserDatabase;
    std::unique_ptr<IPlanDiagram> FDiagram;
    std::unique_ptr<TIFParameters> FInputParams;
    std::unique_ptr<TIFParameters> FStoredParams;
    QString FPlanText;
    QString FAdaptedPlanText;
    bool FAutoDDL = true;
    bool FPrepared = false;

    // A statement started and its performance figures not shown yet.
    bool FAwaitingPerformance = false;
};

// Registers the Firebird SQL editor under the SQL editor's database-window name and the
// results grid it runs on (app/ calls it).
void InstallIBSQLEditorCreators();

// The SQL editor windows as the program makes them: the base creators, the shared key
// mapping, the text frame, the Firebird data frame for every grid and the Firebird
// editor on it. RemoveProgramSQLEditor takes back what outlives the windows.
void InstallProgramSQLEditor();
void RemoveProgramSQLEditor();

} // namespace harlock
