#pragma once

// The query builder frame that runs its query in the grid's worker with elapsed time and
// Cancel, and the reader that turns a server's plan text into the plan tree and list.

#include "platform/Exception.h"
#include "querybuilder/QueryBuilderFm.h"

#include <functional>
#include <vector>

namespace harlock {

class TPlanNode;
class TThreadedDataFrame;

// A plan text the reader does not understand.
class EExplainQueryError : public Exception {
public:
    EExplainQueryError() : Exception(QStringLiteral("Incorrect plan of query")) {}
};

// Node kinds of the plan tree.
enum : int {
    qpkMerge = 2, qpkSort = 3, qpkIndexName = 5, qpkOrder = 9, qpkIndex = 10, qpkJoin = 13, qpkPlan = 14,
    qpkNatural = 15
};

// One operation of a plan: a tree node and a list row with the same link number.
struct TQBPlanRow {
    int Link = 0;
    // The link of the row above; -1 for a plan's root.
    int Parent = -1;
    int Kind = qpkPlan;
    QString Operation;
    QString ObjectType;
    QString ObjectName;
    QString Alias;
    QString Fields;
};

// What the reader asks: the relation an access path's object text names in the plan of
// that index (empty when it names none), and the fields of an index of a relation.
struct TQBPlanLookup {
    std::function<QString(int planIndex, const QString& objectText)> Relation;
    std::function<QString(const QString& relation, const QString& index)> IndexFields;
};

// Reads every PLAN of the text into rows; on an unexpected token the rows read so far stay
// in rows and EExplainQueryError is raised.
void ReadQueryPlan(const QString& plan, const TQBPlanLookup& lookup, std::vector<TQBPlanRow>& rows);

class TThreadedQueryBuilderFrame : public TQueryBuilderFrame {
    Q_OBJECT
public:
    explicit TThreadedQueryBuilderFrame(QWidget* parent = nullptr);

    TAction* aCancel = nullptr;
    bool CanRunQuery() const override;
    void ObjectActionsUpdate() override;
    TThreadedDataFrame* ThreadedGrid() const;
    bool IsRunning() const;
    // Cancels a run going on and waits for it (events served); true when none is left.
    bool CancelRunAndWait();

    // The plan read into the tree and the list; the rows stay readable.
    void ShowPlanRows(const std::vector<TQBPlanRow>& rows);
    const std::vector<TQBPlanRow>& PlanRows() const { return FPlanRows; }
    // Selection between tree and list follows the link numbers.
    void SelectPlanLink(int link, bool fromTree);
    void ClearPlan();

protected:
    bool IsResultGridReady() const override;
    bool ExecuteQuery() override;
    void CommitTransactionCommand() override;
    void RollbackTransactionCommand() override;
    // The grid's completion of a run.
    virtual void RunCompleted(bool aborted, const QString& error);
    void ProgressTick(double elapsed);

private:
    std::vector<TQBPlanRow> FPlanRows;
    std::vector<TPlanNode*> FPlanNodes;
    bool FSelecting = false;
};

} // namespace harlock
