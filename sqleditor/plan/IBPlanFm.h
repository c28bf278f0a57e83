#pragma once

#include "sqlparse/grammar/PlanParser.h"

#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QSplitter;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TFIBTransaction;
class TIFDatabase;
class TpFIBDatabase;

// One operation of a server plan: a PLAN part, a JOIN/SORT/MERGE/HASH group or
// the access of one stream (NATURAL, INDEX, ORDER).
struct TPlanOperation {
    QString Operation;
    QString ObjectType;
    QString ObjectName;
    QString Alias;
    QStringList Indices;
    // The index ORDER walks.
    QString OrderIndex;
    TPlanOperation* Parent = nullptr;
    std::vector<std::unique_ptr<TPlanOperation>> Children;
};

// The parts of a plan text, one root ("PLAN") per part; raises EIBPlanParser
// when the text is no plan.
std::vector<std::unique_ptr<TPlanOperation>> ParsePlanText(const QString& planText);

// What shows a plan as a diagram; the diagram control implements it.
class IPlanDiagram {
public:
    virtual ~IPlanDiagram() = default;
    virtual void ClearPlan() = 0;
    virtual void AddPlan(const TPlanOperation* root) = 0;
    // Selects the diagram nodes of item (none when nullptr); scroll brings them into view.
    virtual void SelectItem(const TPlanOperation* item, bool scroll) = 0;
    // Set by the host: a diagram node of item was selected (or deselected).
    std::function<void(const TPlanOperation* item, bool selected)> OnSelection;
};

// The plan of a statement in the tree list (and the diagram when given): one
// root per PLAN part, aliases resolved to their tables through the statement.
// The nodes stay owned by `nodes`, which the caller keeps while the views show them.
void FillPlanViews(const QString& statement, const QString& planText, TcxTreeList* treeList,
                   const IPlanParserDatabase* database, IPlanDiagram* diagram,
                   std::vector<std::unique_ptr<TPlanOperation>>& nodes);
// The two halves of FillPlanViews: the plan parsed and its aliases resolved (the look-ups
// ask the server; any thread), and the views filled from the nodes (the window's thread).
std::vector<std::unique_ptr<TPlanOperation>> ParsePlanViews(const QString& statement,
                                                            const QString& planText,
                                                            const IPlanParserDatabase* database);
void ShowPlanViews(TcxTreeList* treeList, IPlanDiagram* diagram,
                   const std::vector<std::unique_ptr<TPlanOperation>>& nodes);

// A plan parsed off the window's thread, with the failure of the parse when it failed.
struct TParsedPlan {
    std::vector<std::unique_ptr<TPlanOperation>> Nodes;
    std::exception_ptr Failure;
};
// The plan item a tree-list node shows.
const TPlanOperation* PlanNodeOf(const TcxTreeListNode* node);

// The plan with each system index name ("(RDB$...") replaced by the name of the
// constraint that owns it; names without a constraint stay.
QString GetAdaptedPlan(TpFIBDatabase* database, TFIBTransaction* transaction, const QString& plan);
QString GetAdaptedPlan(TIFDatabase* database, const QString& plan);

// Procedure and view look-ups of the plan parser on a live connection.
class TFIBPlanParserDatabase : public IPlanParserDatabase {
public:
    TFIBPlanParserDatabase(TpFIBDatabase* database, TFIBTransaction* transaction)
        : FDatabase(database), FTransaction(transaction)
    {
    }
    bool IsProcedure(const QString& name) const override;
    bool GetViewSource(const QString& name, QString& source) const override;

private:
    TpFIBDatabase* FDatabase;
    TFIBTransaction* FTransaction;
};

// Explains the plan of one statement without running it: the plan as a tree
// list (and a diagram when one is installed) and as text for the host.
class TIBPlanFrame : public QWidget {
    Q_OBJECT
public:
    explicit TIBPlanFrame(QWidget* parent = nullptr);
    ~TIBPlanFrame() override;

    QStringList SQLLines;
    TpFIBDatabase* Database = nullptr;
    TFIBTransaction* Transaction = nullptr;
    // Replace system index names by constraint names in the adapted plan.
    bool SubstConstraints = true;
    // Parameters are checked (":name" allowed) while preparing.
    bool AllowParams = true;
    std::function<void(QObject* host, const QString& message, int line, int column)> OnErrorPosition;
    std::function<void(QObject* sender, const QString& text)> OnPlanText;
    // Shows a message with an OK button (the program's error box by default).
    std::function<void(const QString& message)> OnErrorBox;

    void ExplainPlan();
    bool PreparePlan(const QString& sql);
    void DrawPlan(const QString& sql, const QString& plan);
    // Parses the plan with the look-ups of that connection (any thread; nothing of the frame
    // is used), for ShowParsedPlan to show on the window's thread as DrawPlan does.
    static TParsedPlan ParsePlan(const QString& sql, const QString& plan, TpFIBDatabase* database,
                                 TFIBTransaction* transaction);
    void ShowParsedPlan(const QString& sql, TParsedPlan parsed);
    void ClearPlan();

    // Installs the diagram control; the frame couples its selection with the tree list.
    void SetDiagram(IPlanDiagram* diagram, QWidget* widget);

    QString PlanText() const { return FPlanText; }
    QString AdaptedPlanText() const { return FAdaptedPlanText; }
    TcxTreeList* PlanTree() const { return FTree; }
    QLabel* InternalError() const { return FInternalError; }

private:
    void ReportError(const QString& message, const QString& sql, int line, int column);
    void TreeSelectionChanged();
    void DiagramSelection(const TPlanOperation* item, bool selected);

    QString FPlanText;
    QString FAdaptedPlanText;
    QSplitter* FSplitter;
    QWidget* FDiagramHolder;
    TcxTreeList* FTree;
    QLabel* FInternalError;
    IPlanDiagram* FDiagram = nullptr;
    std::vector<std::unique_ptr<TPlanOperation>> FNodes;
    bool FCoupling = false;
};

} // namespace harlock
