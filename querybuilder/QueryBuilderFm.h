#pragma once

// The query builder frame: the diagram and the SQL text on two pages kept in step, objects
// dropped from an object tree, runs through a data grid on the Result page, the end of the
// grid's transaction, the SQL log, plans, and the diagram remembered per database.

#include "metamodel/core/MetaDatabases.h"
#include "shell/dialogs/LocFm.h"
#include "sqlparse/qb/QBParamDirection.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSplitter;
class QWidget;

namespace harlock {

class TAction;
class TBaseDataFrame;
class TDataSet;
class TEditFrame;
class TFullQueryBuilder;
class TMetaDatabase;
class TPageControl;
class TPlanTree;
class TQBFloatBox;
class TQBListItem;
class TTabSheet;
class TcxTreeList;
class TcxTreeListNode;

// Private message of the frame to itself: the value dialog of a procedure box row.
constexpr int kQBProcParameterMessage = 0x470;

// One object being dropped on the diagram.
struct TDragObjectItem {
    QString OwnerName;
    // Owner "." name, or the name; another database's objects carry its name in front.
    QString QualifiedName;
    QString ObjectName;
    // 2 table, 28 view, 26 stored procedure.
    int ImageIndex = -1;
};
using TDragObjectList = QList<TDragObjectItem>;

// The parameters the diagram gets with a procedure box: inputs and outputs with types.
struct TQBProcParam {
    QString Name;
    uint8_t DataType = 0;
    // qptInput or qptOutput.
    uint8_t Direction = qptOutput;
    bool operator==(const TQBProcParam&) const = default;
};
using TQBProcParams = QList<TQBProcParam>;

// A splitter position as stored: bit 0x8000 marks a closed splitter.
struct TQBSplitterState {
    bool Closed = false;
    int Position = 0;
};
// Reads a stored value: the bit closes the splitter, a value at or above the maximum opens
// it at a third of the maximum.
TQBSplitterState DecodeSplitterValue(int stored, int maximum);
int EncodeSplitterValue(bool closed, int position);

// The edit text right-trimmed with every trailing terminator (and the blanks before it) cut.
QString TrimTrailingTerminators(const QString& text, const QString& terminator);
// CR LF line ends throughout, as the builder's scanner reads them.
QString NormalizeLineBreaks(const QString& text);
// Bits of DangerousStatementKinds.
enum : int { dskNone = 0, dskDeleteWithoutWhere = 1, dskUpdateWithoutWhere = 2 };
// The statements of the text that touch every row: a DELETE ... FROM or an UPDATE ... SET
// without WHERE.
int DangerousStatementKinds(const QString& text);
// The log entry of an executed text (dated separator, text with terminator, CR LF).
QString SQLLogEntry(const QString& text, const QString& terminator, const QString& stamp);

class TQueryBuilderFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TQueryBuilderFrame(QWidget* parent = nullptr);
    ~TQueryBuilderFrame() override;

    // ---- Hosts
    virtual void SetDatabase(TMetaDatabase* database);
    TMetaDatabase* Database() const { return FDatabase; }
    void SetStorageSubKey(const QString& key);
    QString StorageSubKey() const { return FStorageSubKey; }
    void SetSuppressRestore(bool value);
    bool SuppressRestore() const { return FSuppressRestore; }
    // The host's contents key; empty restores and saves nothing (a dialog).
    std::function<QString(TMetaDatabase* database)> OnGetContentsKey;
    bool InDialog = false;

    QString GetSQLText();
    QString GetCurrentSQL();
    QString GetEditSQL() const;
    void SetSQLText(const QString& text);
    bool RunQuery();
    // The plan of the current text, or of the text given.
    bool ExplainQuery(QString& plan, const QString& text = {});
    // The text of the last run.
    QString LastRunText() const { return FLastRunText; }
    // False when the user cancelled (the caller's operation stops).
    bool AskEndTransaction();
    bool PostPendingEdits();
    void CancelPendingEdits();
    void ReleaseResultGrid();
    // 0 Edit, 1 Builder, 2 another page.
    int GetActivePageKind() const;
    void SetActivePageKind(int kind);
    bool IsSelectStatement() const;
    bool InTransaction() const;
    virtual bool CanRunQuery() const;
    virtual bool IsConnected() const;
    virtual void Commit();
    virtual void Rollback();
    virtual void ApplyOptions();
    virtual void SaveContents();
    void RestoreContents();
    virtual bool PrepareParameters(const QString& text) { return true; }
    virtual bool IsPlanColumnAvailable(int) const { return true; }
    // Adds the objects of a drop to the current query (x or y below 0: placed by the diagram).
    virtual void AddTables(const TDragObjectList& list, int x, int y);
    // A drop from a tree list (its selected nodes, else its focused node).
    void QueryBuilderDragDrop(QObject* source, int x, int y);
    bool QueryBuilderDragOver(QObject* source);
    virtual bool CanDropNode(TcxTreeListNode* node) const;
    virtual bool IsProcedureKind(int imageIndex) const { return false; }
    virtual bool AcceptsOtherRegistration() const { return false; }
    // The names GetObjectFields is about to be asked for, so they can be read together; an
    // empty list when those calls are over.
    virtual void PrepareObjectFields(const QStringList&) {}
    // The field source of an object; the data set stays the frame's until the next call.
    virtual void GetObjectFields(const QString& qualifiedName, const QString& objectName, TQBProcParams& params,
                                 TDataSet*& fieldSource, int imageIndex, const QString& ownerName) = 0;

    // A procedure box's input parameter row was entered: the value dialog opens through a
    // posted message, once the diagram's mouse handling has ended.
    void EnterProcParameter(TQBFloatBox* box, TQBListItem* row);
    // The value dialog of a parameter row; true on OK (tests answer it; the default shows it).
    std::function<bool(TQBListItem* row)> OnEditProcParameter;

    // Object tree nodes dragged into the SQL text: a tree list of this window with selected
    // nodes; the drop inserts their names, quoted, at the point (viewport coordinates).
    bool EditDragOver(QObject* source) const;
    void EditDragDrop(QObject* source, const QPoint& point);

    // ---- Plan layout
    // The plan list's column widths and hidden columns under a registry key; the columns the
    // frame hid for the database are never stored as hidden.
    void RestorePlanLayout(const QString& key);
    void StorePlanLayout(const QString& key);
    void RestorePlanSplitters();
    void StorePlanSplitters();
    QString PlanSplitterKey() const;

    // ---- Parts
    TFullQueryBuilder* Builder() const { return FBuilder; }
    TBaseDataFrame* ResultGrid() const { return FResultGrid; }
    TEditFrame* frmEdit = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* tsBuilder = nullptr;
    TTabSheet* tsEdit = nullptr;
    TTabSheet* tsResult = nullptr;
    TTabSheet* tsPlan = nullptr;
    TPlanTree* ptPlan = nullptr;
    TcxTreeList* tlPlan = nullptr;
    TcxTreeList* tlPlanParams = nullptr;
    QSplitter* spPlanHor = nullptr;
    QSplitter* spPlanVert = nullptr;
    bool Busy() const { return FBusy; }
    bool RanFromBuilder() const { return FRanFromBuilder; }
    int64_t LastExecutionTime = 0;

    TAction* aCommitTransaction = nullptr;
    TAction* aRollbackTransaction = nullptr;
    TAction* aRunQuery = nullptr;
    TAction* aExportData = nullptr;
    TAction* aExportAsInsert = nullptr;
    TAction* aLoadQuery = nullptr;
    TAction* aSaveQuery = nullptr;
    TAction* aClearQuery = nullptr;
    TAction* aLoadDiagram = nullptr;
    TAction* aSaveDiagram = nullptr;
    TAction* aLoadSQL = nullptr;
    TAction* aSaveSQL = nullptr;
    // Runs the enabling rules now (the idle update runs them too).
    virtual void ObjectActionsUpdate();

    // ---- Events
    std::function<void()> OnTransactionEnded;
    std::function<void()> OnContentsFileChanged;
    // A run ended (the completion of an asynchronous one); failed with its message.
    std::function<void(bool failed, const QString& error)> OnRunFinished;

    // ---- Questions and boxes (tests answer them; the defaults show boxes)
    std::function<bool(const QString& message)> OnAskYesNo;
    std::function<void(const QString& message)> OnShowError;
    std::function<void(const QString& message)> OnShowWarning;
    // TBaseToolOptions::tcCommit, tcRollback, any other value cancels.
    std::function<int(const QString& message)> OnAskTransaction;
    std::function<int(const QString& message, const QString& checkText, bool& checked)> OnConfirmWithCheck;
    std::function<bool(QString& fileName, bool save, bool diagram)> OnAskFileName;
    QString LastDiagramFile;
    QString LastSQLFile;

    // The statement terminator and the texts logged for the end of a transaction.
    static QString Terminator() { return QStringLiteral(";"); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Puts the builder in place; the final class's constructor calls it.
    void InstallBuilder();
    virtual TFullQueryBuilder* CreateBuilder() = 0;
    virtual void DatabaseChanged() {}
    virtual void CreateResultGrid();
    virtual void RecreateResultGrid();
    virtual bool IsResultGridReady() const { return FResultGrid != nullptr; }
    virtual bool ExecuteQuery();
    virtual bool FetchPlan(const QString& text, QString& plan);
    virtual void BeforeEndTransactionQuestion() {}
    virtual void BeforeExecute() {}
    virtual void AfterExecute(bool failed);
    virtual void AfterSuccessfulExecute() {}
    virtual void BeforeRun() {}
    virtual void TableAdded(const QString&) {}
    virtual void TransactionEnded() {}
    virtual QString GetObjectSourceName(const QString& qualifiedName, const QString&) const { return qualifiedName; }
    virtual void ShowResultTab(bool show);
    virtual void CommitTransactionCommand();
    virtual void RollbackTransactionCommand();
    // The page handler as if the page changed (the edit text follows a changed diagram).
    void SyncAfterRun();
    // Hides the Result page at the start of a run, keeping where the run started.
    void HideResultTabForRun();
    void LogSQL(const QString& text);
    bool ConfirmDangerousStatement(const QString& text);
    void ShowError(const QString& message);
    bool AskYesNo(const QString& message);

    QPointer<TMetaDatabase> FDatabase;
    TFullQueryBuilder* FBuilder = nullptr;
    TBaseDataFrame* FResultGrid = nullptr;
    bool FBusy = false;
    bool FRanFromBuilder = false;
    bool FQuietParse = false;
    bool FRestoring = false;
    QList<int> FHiddenPlanColumns;

private:
    void BuildPages();
    void BuildActions();
    void PagesPageChanging(TTabSheet* newPage, bool& allow);
    void PagesChange();
    void ParserError(const QString& message, int line, int column);
    QString ContentsKey(TMetaDatabase* database) const;
    void LoadSQLFile();
    void SaveSQLFile();
    void LoadDiagramFile();
    void SaveDiagramFile();
    void ClearQuery();
    void ApplyPlanColumnRules();
    void ProcParameterMessage(TQBFloatBox* box, TQBListItem* row);

    QString FStorageSubKey = QStringLiteral("\\SQLBuilder");
    bool FSuppressRestore = false;
    // The diagram's text right after it took the edit text; leaving the Builder page
    // rewrites the edit text only when the diagram wrote something else since.
    QString FTextAfterParse;
    bool FDiagramFromText = false;
    // The parameters last read with each name's columns; a procedure has some.
    QHash<QString, TQBProcParams> FFetchedParams;
    bool FPageEventsDetached = false;
    bool FErrorShown = false;
    bool FEnteringParameter = false;
    QString FLastRunText;
};

} // namespace harlock
