#pragma once

// The stored procedure editor and the PSQL function editor: the text split into header,
// declarations and body and put back together, the definition with its description
// statement, running the routine with remembered input values into the results and
// performance panes, the Operations tab, a view from a selectable procedure, the defaults
// of a new routine, and a new selectable procedure from a query.

#include "ibmodel/IBPsqlObjects.h"
#include "objeditors/DBObjectWithErrorF.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace harlock {

class TDataSet;
class TpFIBDataSet;
class TIFCompileSequence;
class TIBDataFrame;
class TOperationsFrame;

// The description statement of a routine: COMMENT ON on Firebird 2.1 and later, else the
// update of the system table with the name in its stored form.
QString BuildRoutineDescriptionStatement(TIFDatabase* database, bool isFunction, const QString& name,
                                         const QString& description);
// The statement a run prepares: "select * from P(?A, ?B)", "execute procedure P",
// "select F() from rdb$database".
QString BuildRoutineRunStatement(TIFDatabase* database, bool isFunction, bool selectable,
                                 const QString& name, const QStringList& inputs);
// "[Name]" in any letter case replaced by the name.
QString ReplaceNameTag(const QString& text, const QString& name);

class TfmProcView : public TfmDBObjectWithExplorer {
    Q_OBJECT
public:
    explicit TfmProcView(QWidget* parent = nullptr);
    ~TfmProcView() override;

    virtual bool IsFunctionEditor() const { return false; }

    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void InitHelpContext() override;
    void ShowSQLHelp() override;

    // TfmDBObjectWithError
    void ClearDeclarations() override;
    void BuildDeclarations() override;
    void UpdateEditorIdentifiers() override;
    bool SplitSourceText(QString& name, QString& description, TPrecompilerError& error) override;
    QString GetBodyCaption() const override;
    int GetParameterFrameKind() const override;
    int GetHeaderLineCount() const override;
    void CreateParameterCollections() override;
    QString GetParameterGroupCaption() const override;
    void GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                              QString& text) override;
    QString BuildDefinitionText() const override;
    std::shared_ptr<TPsqlParseJob> CreateParseJob() override;
    void ApplyParseJob(TPsqlParseJob* job) override;
    void StartDebugger(const QString& text) override;

    // TfmDBObject
    void LoadFromObject(TMetaObject* object) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    bool Compile() override;
    void ObjectActionsUpdate() override;
    void DatabaseActivated() override;
    void AfterObjectSaved(const QString& oldName) override;

    // IExplorerOwner
    void FillExplorerNodes(int32_t kind, TcxTreeList* tree) override;
    uint32_t GetExplorerObjectTypes() const override;

    // IParameterFrameHost
    TIFParameters* GetParameterList(int index) override;
    int GetParameterHostKind() const override { return GetObjectKind(); }

    // Runs the routine (compiled first when modified).
    void aExecuteExecute();
    void aCreateViewExecute();
    // Asks for the input values with the remembered ones; false on cancel.
    bool AskProcedureInputParams();
    // After a run: the performance figures and the Results tab.
    void ShowRunStatistics(TIBDataFrame* grid);
    // The Operations tab's list, rebuilt from the definition text.
    void RefreshOperations();
    // The key the remembered input values live under.
    QString ParamsStorageKey() const;
    // What the last run prepared.
    QString LastRunStatement() const { return FLastRun; }

    TIFParameters* Inputs() const { return FInputs; }
    TIFParameters* Outputs() const { return FOutputs; }
    TIFParameters* Variables() const { return FVariables; }
    QStringList& Declarations() { return FDeclarations; }
    bool HasSuspend() const { return FHasSuspend; }
    TOperationsFrame* OperationsFrame() const { return FOperations; }

    QWidget* tsOperations = nullptr;
    QWidget* paOperations = nullptr;
    TAction* aExecute = nullptr;
    TAction* aCreateView = nullptr;
    // The input values dialog (tests answer it): true for OK.
    static std::function<bool(TIFParameters* inputs, const QString& statement)>& InputValuesHook();
    // The dependants dialog (tests answer it).
    static std::function<int(class TfmParamsWarning*)>& DependantsHook();

private:
    void FreeCollections();
    bool ParametersChangedSinceLoad() const;

    QPointer<TIFParameters> FInputs;
    QPointer<TIFParameters> FOutputs;
    QPointer<TIFParameters> FVariables;
    QStringList FDeclarations;
    bool FHasSuspend = false;
    bool FResultsAfterRun = true;
    std::unique_ptr<TIFCompileSequence> FDependants;
    TOperationsFrame* FOperations = nullptr;
    QString FLastRun;
};

class TfmSQLFunctionView : public TfmProcView {
    Q_OBJECT
public:
    explicit TfmSQLFunctionView(QWidget* parent = nullptr);
    bool IsFunctionEditor() const override { return true; }
    const TEditedKind* EditedKind() const override;
    void InitHelpContext() override;
    int GetParameterFrameKind() const override;
};

// The select list's items at the top level of "SELECT ... FROM" without those that end in
// one of the names (as a column or as an alias); the text unchanged for "*" or when the
// list is not found.
QString WithoutSelectColumns(const QString& select, const QStringList& names);

// A column or parameter of a query as the new procedure declares it.
struct TQueryColumnInfo {
    QString Name;
    QString TypeText;
    bool Visible = true;
};
// The selectable procedure that returns the query's visible columns, with the query's
// parameters as its inputs; a DB_KEY column and the invisible fields are left out. Raises
// Exception "Can't create procedure due to the empty list of allowed fields" when no field
// remains.
QString BuildProcedureFromQueryText(TIFDatabase* database, const QString& name,
                                    const QList<TQueryColumnInfo>& parameters,
                                    const QList<TQueryColumnInfo>& fields, const QString& select);
// The procedure from an open query of the database: a new procedure window on its text.
TfmDBObject* CreateProcedureFromQuery(TMetaDatabase* database, TpFIBDataSet* query);

// Starts the new object of the text in an editor made by create and shows its window (the
// editor is freed when that raises); none for a database that is not InterBase/Firebird.
TfmDBObject* ShowNewObjectFromText(const std::function<TfmDBObjectWithError*()>& create,
                                   TMetaDatabase* database, const QString& name,
                                   const QString& text);
TfmDBObject* EditProcedure(const QString& name, TMetaDatabase* database);
TfmDBObject* NewProcedure(TMetaDatabase* database, const QString& name, const QString& text);
TfmDBObject* EditSQLFunction(const QString& name, TMetaDatabase* database);
TfmDBObject* NewSQLFunction(TMetaDatabase* database, const QString& name, const QString& text);

// The explorer's openers of procedures and functions, and the reopen of their windows.
void InstallProcedureEditors();
void RemoveProcedureEditors();

} // namespace harlock
