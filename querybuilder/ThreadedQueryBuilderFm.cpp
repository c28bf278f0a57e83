/*
 * Runs the query builder's statements through a data grid that can work asynchronously, and turns
 * a textual query plan into rows shown both as a tree diagram and as a list. ExecuteQuery starts a
 * run, ProgressTick shows the elapsed time, and RunCompleted brings the pages and actions up to
 * date at the end. While the grid is running or opening, new runs, commit and rollback are held
 * back. ReadQueryPlan parses the plan by recursive descent, and ShowPlanRows fills both views from
 * such rows. A row's Link ties its two nodes together, and FSelecting keeps a selection copied
 * between the views from bouncing back.
 */
#include "querybuilder/ThreadedQueryBuilderFm.h"

#include "dataview/run/ThreadedDataFm.h"
#include "foundation/util/ShortCuts.h"
#include "platform/DeferredDeleteHold.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/PlanTree.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTime>

namespace harlock {

// ---------------------------------------------------------------------------
// Plan reader

namespace {

// Works on a token list in which brackets and commas stand alone. "PLAN JOIN (E NATURAL, D INDEX
// (PK_D))" gives row 0 PLAN, row 1 JOIN under 0, row 2 NATURAL for E under 1, row 3 INDEX for D
// under 1 and row 4 PK_D under 3. Malformed text raises EExplainQueryError. The lookup and the
// rows are held by reference and must outlive the reader.
class TPlanReader {
public:
    TPlanReader(const QString& text, const TQBPlanLookup& lookup, std::vector<TQBPlanRow>& rows)
        : FLookup(lookup), FRows(rows)
    {
        Split(text);
    }

    void Read()
    {
        // Text that does not begin with PLAN gives no rows and no error.
        if (!IsWord(0, "PLAN"))
            return;
        int index = 0;
        // Several plans may follow one another, with or without a comma between them. Reading ends
        // at the first token that is not PLAN, and the rest is ignored. FPlanIndex counts these
        // outer plans; a PLAN nested in a group keeps the index of the outer one.
        while (IsWord(0, "PLAN")) {
            ++FPos;
            FPlanIndex = index++;
            const int root = Add(-1, qpkPlan, QStringLiteral("PLAN"));
            Item(root);
            if (Peek() == QLatin1String(","))
                ++FPos;
        }
    }

private:
    // White space of any length ends a word and is dropped, so line breaks in the plan do not
    // matter.
    void Split(const QString& text)
    {
        QString word;
        auto flush = [&] {
            if (!word.isEmpty())
                FTokens << word;
            word.clear();
        };
        for (QChar c : text) {
            if (c.isSpace()) {
                flush();
            } else if (c == u'(' || c == u')' || c == u',') {
                flush();
                FTokens << QString(c);
            } else {
                word += c;
            }
        }
        flush();
    }
    // Past the end this gives an empty string, which equals no keyword or bracket, so looking
    // ahead needs no bounds check. Next raises the error instead.
    QString Peek(int ahead = 0) const
    {
        const int at = FPos + ahead;
        return at < FTokens.size() ? FTokens[at] : QString();
    }
    bool IsWord(int ahead, const char* word) const { return Peek(ahead).compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
    static bool IsBracket(const QString& t) { return t == QLatin1String("(") || t == QLatin1String(")") || t == QLatin1String(","); }
    [[noreturn]] static void Fail() { throw EExplainQueryError(); }
    QString Next()
    {
        if (FPos >= FTokens.size())
            Fail();
        return FTokens[FPos++];
    }
    void Expect(const char* token)
    {
        if (Next() != QLatin1String(token))
            Fail();
    }
    // Link is the row's position in the vector, and a parent is added before its children, so
    // Parent is always less than Link; ShowPlanRows relies on both. Callers keep the number and
    // not a reference, because a later push_back may move the rows.
    int Add(int parent, int kind, const QString& operation)
    {
        TQBPlanRow row;
        row.Link = int(FRows.size());
        row.Parent = parent;
        row.Kind = kind;
        row.Operation = operation;
        FRows.push_back(row);
        return row.Link;
    }

    // Chooses the form by looking at most two tokens ahead: an opening bracket wraps a single
    // path, a word followed by a bracket is a group such as JOIN (...), and anything else is a
    // bare path. "D INDEX (" is not taken for a group, since the bracket is its third token.
    void Item(int parent)
    {
        const QString first = Peek();
        if (first.isEmpty())
            Fail();
        if (first == QLatin1String("(")) {
            ++FPos;
            Path(parent);
            Expect(")");
            return;
        }
        if (Peek(1) == QLatin1String("(")) {
            Group(parent);
            return;
        }
        if (IsBracket(first))
            Fail();
        Path(parent);
    }

    // Reads a comma-separated list of items up to the closing bracket. Items may be groups
    // themselves, so this recurses through Item. An empty list fails, as Item accepts no closing
    // bracket.
    void Group(int parent)
    {
        const QString word = Next().toUpper();
        int kind = 0;
        if (word == QLatin1String("JOIN"))
            kind = qpkJoin;
        else if (word == QLatin1String("SORT"))
            kind = qpkSort;
        else if (word == QLatin1String("MERGE") || word == QLatin1String("HASH"))
            kind = qpkMerge;
        else
            Fail();
        const int group = Add(parent, kind, word);
        Expect("(");
        for (;;) {
            if (IsWord(0, "PLAN")) {
                ++FPos;
                Item(Add(group, qpkPlan, QStringLiteral("PLAN")));
            } else {
                Item(group);
            }
            const QString separator = Next();
            if (separator == QLatin1String(")"))
                return;
            if (separator != QLatin1String(","))
                Fail();
        }
    }

    // Reads one table access: the object's words, then NATURAL, INDEX with a bracketed list, or
    // ORDER with one index name. The method can be told only from the end, so the words up to the
    // next bracket or comma are collected first.
    void Path(int parent)
    {
        QStringList words;
        while (FPos < FTokens.size() && !IsBracket(Peek()))
            words << Next();
        // When the text ends right after the words, only NATURAL makes a complete path; a text cut
        // off after INDEX fails here.
        if (FPos >= FTokens.size() && !words.isEmpty() && !IsMethod(words.last()))
            Fail();
        if (words.size() < 2)
            Fail();
        const QString method = words.last().toUpper();
        int kind = 0;
        QStringList object = words;
        QString orderIndex;
        if (method == QLatin1String("NATURAL")) {
            kind = qpkNatural;
            object.removeLast();
        } else if (method == QLatin1String("INDEX")) {
            kind = qpkIndex;
            // What is left after the method is removed names the object, which may be several
            // words.
            object.removeLast();
        } else if (words.size() >= 3 && words[words.size() - 2].compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
            kind = qpkOrder;
            orderIndex = words.last();
            object.removeLast();
            object.removeLast();
        } else {
            Fail();
        }
        if (object.isEmpty())
            Fail();
        const QString text = object.join(u' ');
        // The lookup is asked first, with the plan's index and the whole object text. Without an
        // answer the text is split at its first blank: "E EMPLOYEE" gives alias E and relation
        // EMPLOYEE, and a single word serves as both.
        QString relation = FLookup.Relation ? FLookup.Relation(FPlanIndex, text) : QString();
        QString alias = text;
        if (relation.isEmpty()) {
            const qsizetype blank = text.indexOf(u' ');
            if (blank > 0) {
                alias = text.left(blank);
                relation = text.mid(blank + 1);
            } else {
                relation = text;
            }
        }
        const int row = Add(parent, kind, kind == qpkOrder ? QStringLiteral("ORDER") : method);
        FRows[size_t(row)].ObjectType = QStringLiteral("Table");
        FRows[size_t(row)].ObjectName = relation;
        FRows[size_t(row)].Alias = alias;
        // Indexes become child rows of the access: exactly one for ORDER, one per listed name for
        // INDEX, and none for NATURAL.
        if (kind == qpkOrder) {
            IndexRow(row, relation, orderIndex);
        } else if (kind == qpkIndex) {
            Expect("(");
            for (;;) {
                const QString name = Next();
                if (IsBracket(name))
                    Fail();
                IndexRow(row, relation, name);
                const QString separator = Next();
                if (separator == QLatin1String(")"))
                    break;
                if (separator != QLatin1String(","))
                    Fail();
            }
        }
    }
    static bool IsMethod(const QString& word)
    {
        return word.compare(QLatin1String("NATURAL"), Qt::CaseInsensitive) == 0;
    }
    void IndexRow(int parent, const QString& relation, const QString& index)
    {
        const int row = Add(parent, qpkIndexName, index);
        FRows[size_t(row)].ObjectType = QStringLiteral("Index");
        FRows[size_t(row)].ObjectName = index;
        if (FLookup.IndexFields)
            FRows[size_t(row)].Fields = FLookup.IndexFields(relation, index);
    }

    const TQBPlanLookup& FLookup;
    std::vector<TQBPlanRow>& FRows;
    QStringList FTokens;
    int FPos = 0;
    int FPlanIndex = 0;
};

} // namespace

// Rows are added as the text is read, so when EExplainQueryError is raised the vector holds the
// rows read up to that point.
void ReadQueryPlan(const QString& plan, const TQBPlanLookup& lookup, std::vector<TQBPlanRow>& rows)
{
    rows.clear();
    TPlanReader(plan, lookup, rows).Read();
}

// ---------------------------------------------------------------------------
// Frame

TThreadedQueryBuilderFrame::TThreadedQueryBuilderFrame(QWidget* parent) : TQueryBuilderFrame(parent)
{
    aCancel = FrameActions()->Add(QStringLiteral("aCancel"), tr("Cancel Execution"));
    aCancel->SetCategory(QStringLiteral("Query Bulider"));
    aCancel->SetHint(tr("Cancel Query Execution"));
    aCancel->setEnabled(false);
    addAction(aCancel);
    // Running is tested again here, because the run may have ended since the action was last
    // enabled.
    aCancel->OnExecute = [this](TAction*) {
        if (TThreadedDataFrame* grid = ThreadedGrid(); grid && grid->IsRunning())
            grid->CancelRun(false, false);
    };
    const QStringList captions = {tr("Operation"), tr("Object type"), tr("Object name"), tr("Alias"), tr("Fields")};
    for (const QString& caption : captions)
        tlPlan->CreateColumn(caption);
    tlPlan->setColumnWidth(0, 145);
    // The list and the diagram mirror each other's selection. A change made by SelectPlanLink
    // itself raises FSelecting and is ignored here. A focused node that is not selected counts as
    // no selection, link -1.
    tlPlan->OnSelectionChanged = [this](TcxTreeList*) {
        if (FSelecting)
            return;
        TcxTreeListNode* node = tlPlan->FocusedNode();
        SelectPlanLink(node && node->Selected() ? node->data(0, Qt::UserRole + 1).toInt() : -1, false);
    };
    ptPlan->OnSelection = [this](TCustomPlanTree*, TPlanNode* node, bool selected) {
        if (FSelecting)
            return;
        // A node's position in FPlanNodes is its link; a node not found there gives -1.
        int link = -1;
        for (size_t i = 0; i < FPlanNodes.size(); ++i)
            if (FPlanNodes[i] == node)
                link = int(i);
        SelectPlanLink(selected ? link : -1, true);
    };
}

// Null when there is no result grid or when it is of another class, so callers test the result and
// then fall back on the base behaviour or treat nothing as running.
TThreadedDataFrame* TThreadedQueryBuilderFrame::ThreadedGrid() const
{
    return qobject_cast<TThreadedDataFrame*>(ResultGrid());
}

bool TThreadedQueryBuilderFrame::IsRunning() const
{
    TThreadedDataFrame* grid = ThreadedGrid();
    return grid && grid->IsRunning();
}

// A cancelled grid is not ready either, even though nothing is running in it any more.
bool TThreadedQueryBuilderFrame::IsResultGridReady() const
{
    TThreadedDataFrame* grid = ThreadedGrid();
    return grid && !grid->IsRunning() && !grid->IsOpening() && !grid->Cancelled();
}

bool TThreadedQueryBuilderFrame::CanRunQuery() const
{
    TThreadedDataFrame* grid = ThreadedGrid();
    return TQueryBuilderFrame::CanRunQuery() && !(grid && (grid->IsRunning() || grid->IsOpening()));
}

// True when no run is left, false when the run has still not ended after 30 seconds. The caller
// has to check the result before it tears down anything the run uses.
bool TThreadedQueryBuilderFrame::CancelRunAndWait()
{
    TThreadedDataFrame* grid = ThreadedGrid();
    if (!grid || !grid->IsRunning())
        return true;
    grid->CancelRun(false, false);
    QElapsedTimer waited;
    waited.start();
    // The worker ends on the server's cancel; its completion arrives through the event loop.
    // Called from destructors: no deferred deletion runs meanwhile.
    const TDeferredDeleteHold hold;
    while (grid->IsRunning() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 50);
    return !grid->IsRunning();
}

// The base rules run first and this narrows them; in the other order the base could enable commit
// and rollback again during a run. Cancel is offered while the grid runs, but not while it is
// opening.
void TThreadedQueryBuilderFrame::ObjectActionsUpdate()
{
    TQueryBuilderFrame::ObjectActionsUpdate();
    TThreadedDataFrame* grid = ThreadedGrid();
    aCancel->setEnabled(grid && grid->IsRunning() && !grid->IsOpening());
    if (grid && (grid->IsRunning() || grid->IsOpening())) {
        aCommitTransaction->setEnabled(false);
        aRollbackTransaction->setEnabled(false);
    }
}

// The command can be reached other than through the disabled action, so it tests the grid itself
// and does nothing during a run. Rollback does the same.
void TThreadedQueryBuilderFrame::CommitTransactionCommand()
{
    if (TThreadedDataFrame* grid = ThreadedGrid(); grid && (grid->IsRunning() || grid->IsOpening()))
        return;
    TQueryBuilderFrame::CommitTransactionCommand();
}

void TThreadedQueryBuilderFrame::RollbackTransactionCommand()
{
    if (TThreadedDataFrame* grid = ThreadedGrid(); grid && (grid->IsRunning() || grid->IsOpening()))
        return;
    TQueryBuilderFrame::RollbackTransactionCommand();
}

// Returns true once the run has been handed to the grid, whatever its outcome; success or failure
// is reported through RunCompleted.
bool TThreadedQueryBuilderFrame::ExecuteQuery()
{
    TThreadedDataFrame* grid = ThreadedGrid();
    if (!grid)
        return TQueryBuilderFrame::ExecuteQuery();
    HideResultTabForRun();
    // Statements without rows (EXECUTE PROCEDURE and BLOCK, INSERT, UPDATE, DELETE) are executed.
    static const QRegularExpression rowStatement(QStringLiteral("^\\s*(/\\*.*?\\*/\\s*)*(SELECT|WITH)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DotMatchesEverythingOption);
    const bool execute = !rowStatement.match(grid->GetQueryText()).hasMatch();
    QString kept;
    auto tick = [this](double elapsed) { ProgressTick(elapsed); };
    auto done = [this](bool cancelled, const QString& error, const QString&) { RunCompleted(cancelled, error); };
    try {
        if (execute)
            grid->OpenWithCallback(tick, done);
        else
            grid->OpenWithResultCallback(tick, done, {});
    } catch (const Exception& e) {
        kept = e.Message();
    }
    // Without asynchronous running, or when the start itself raised an error, the completion is
    // run from here; otherwise the grid's done callback brings it.
    if (!grid->AsyncEnabled() || !kept.isEmpty())
        RunCompleted(false, kept);
    return true;
}

// The execution time is stored first, so that AfterExecute and OnRunFinished can read it. The
// Result page depends on whether the grid has data and not on success. A cancel without an error
// text is reported as failed with a message of its own.
void TThreadedQueryBuilderFrame::RunCompleted(bool aborted, const QString& error)
{
    TThreadedDataFrame* grid = ThreadedGrid();
    LastExecutionTime = grid ? grid->LastRunMs() : 0;
    SyncAfterRun();
    ShowResultTab(grid && grid->HasData());
    const bool failed = aborted || !error.isEmpty();
    AfterExecute(failed);
    if (OnRunFinished)
        OnRunFinished(failed, aborted && error.isEmpty() ? tr("Query execution canceled") : error);
}

void TThreadedQueryBuilderFrame::ProgressTick(double elapsed)
{
    TStatusBar* bar = frmEdit->StatusBar();
    if (!bar)
        return;
    // Elapsed time comes as a fraction of a day: 0.0005 times 86400000 is 43200 ms, shown as
    // 00:00:43. The clock starts again at zero after 24 hours.
    const QTime time = QTime(0, 0).addMSecs(qint64(elapsed * 86400000.0));
    frmEdit->SetEditStatusPanel(5, time.toString(QStringLiteral("hh:mm:ss")), true);
}

// ---------------------------------------------------------------------------
// Plan views

void TThreadedQueryBuilderFrame::ClearPlan()
{
    // The node pointers go before the diagram is cleared, so a selection event raised meanwhile
    // cannot find a node that is being removed.
    FPlanRows.clear();
    FPlanNodes.clear();
    ptPlan->Clear();
    tlPlan->Clear();
    tsPlan->SetTabVisible(false);
    tlPlanParams->hide();
}

// Needs rows as the plan reader makes them: Link equal to the position, and parents before
// children. A child that came first would find no parent node and end up as a root.
void TThreadedQueryBuilderFrame::ShowPlanRows(const std::vector<TQBPlanRow>& rows)
{
    FPlanRows = rows;
    FPlanNodes.assign(rows.size(), nullptr);
    std::vector<TcxTreeListNode*> listNodes(rows.size(), nullptr);
    ptPlan->BeginUpdate();
    tlPlan->BeginUpdate();
    ptPlan->Clear();
    tlPlan->Clear();
    for (const TQBPlanRow& row : rows) {
        TPlanNode* parent = row.Parent >= 0 ? FPlanNodes[size_t(row.Parent)] : nullptr;
        TPlanNode* node = parent ? ptPlan->AddChild(parent) : ptPlan->AddRoot();
        node->SetImageIndex(row.Kind);
        // An index row has the same text as operation and object name, so it is shown once; a
        // table access takes two lines, such as NATURAL above EMPLOYEE.
        node->SetText(row.Kind == qpkIndexName || row.ObjectName.isEmpty() ? row.Operation
                                                                           : row.Operation + u'\n' + row.ObjectName);
        FPlanNodes[size_t(row.Link)] = node;
        TcxTreeListNode* up = row.Parent >= 0 ? listNodes[size_t(row.Parent)] : nullptr;
        TcxTreeListNode* item = up ? up->AddChild() : tlPlan->Add();
        item->SetTexts(0, row.Operation);
        item->SetTexts(1, row.ObjectType);
        item->SetTexts(2, row.ObjectName);
        item->SetTexts(3, row.Alias);
        item->SetTexts(4, row.Fields);
        // The list's nodes carry their link, because listNodes is gone after this call and the
        // selection code has to find a node again.
        item->setData(0, Qt::UserRole + 1, row.Link);
        listNodes[size_t(row.Link)] = item;
    }
    tlPlan->EndUpdate();
    ptPlan->EndUpdate();
    tlPlan->FullExpand();
}

// Copies a selection to the other view: fromTree means it came from the diagram and the list has
// to follow. A negative link clears the selection there.
void TThreadedQueryBuilderFrame::SelectPlanLink(int link, bool fromTree)
{
    FSelecting = true;
    if (fromTree) {
        if (link < 0) {
            tlPlan->SetFocusedNode(nullptr);
            tlPlan->ClearSelection();
        } else {
            tlPlan->ClearSelection();
            // The whole list is searched for the stored link, nested nodes included, as no table
            // of its nodes is kept.
            std::function<void(TcxTreeListNode*)> visit = [&](TcxTreeListNode* node) {
                if (node->data(0, Qt::UserRole + 1).toInt() == link) {
                    node->SetSelected(true);
                    tlPlan->SetFocusedNode(node);
                }
                for (int i = 0; i < node->Count(); ++i)
                    visit(node->Items(i));
            };
            for (int i = 0; i < tlPlan->Count(); ++i)
                visit(tlPlan->Items(i));
        }
    } else if (link < 0 || size_t(link) >= FPlanNodes.size()) {
        ptPlan->SetSelected(nullptr);
    } else {
        ptPlan->SetSelected(FPlanNodes[size_t(link)]);
        FPlanNodes[size_t(link)]->MakeVisible();
    }
    FSelecting = false;
}

} // namespace harlock
