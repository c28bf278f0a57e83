/*
 * Checks a panel that edits the WHERE or HAVING conditions of a parser as rows of parts. Fixture
 * parses a statement, gives the parser to a panel and loads the rows. A test then makes a part
 * active, runs a command on it and compares two views of the result: the texts of the rows and the
 * clause written by the parser's own list. An edit that reached just one of the two would show up.
 * Shown adds a visible panel for the tests of layout, keys, mouse, editor and menus.
 */
#include "querybuilder/QBCriterionPanel.h"

#include "foundation/util/Exception.h"
#include "sqlparse/qb/QBIBParser.h"
#include "sqlparse/qb/QBParser.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Every visible row as "number part part ...", blanks trimmed, hidden parts left out.
QStringList RowTexts(const TQBCriterionPanel& panel)
{
    QStringList rows;
    for (TQBCriterionRow* row : panel.VisibleRows()) {
        QStringList parts;
        for (const TQBControl& part : row->Parts)
            if (part.Visible() && !part.Text.trimmed().isEmpty())
                parts << part.Text.trimmed();
        // The AND between two values is not a part, so T.A BETWEEN 1 AND 5 reads "1. T.A BETWEEN 1
        // 5" here.
        rows << parts.join(u' ');
    }
    return rows;
}

// Flattened and trimmed, so that the expected clauses can be written on one line without regard to
// the layout of the SQL text.
QString Clause(TQBCriterions* list)
{
    return FlattenSQL(list->GetText()).trimmed();
}

struct Fixture {
    explicit Fixture(const QString& sql, TQBCriterionPanel::TKind kind = TQBCriterionPanel::ckWhere)
        : panel(nullptr, kind)
    {
        // The text has to be parsed before Reload at the end, which makes the rows from the
        // parser's lists.
        parser.ParseText(sql);
        panel.SetParser(&parser);
        panel.Initialize();
        // Answers yes to each question, so deletions go through without a dialog, and keeps the
        // message so that a test can count the questions.
        panel.OnConfirm = [this](const QString& message) {
            asked << message;
            return true;
        };
        panel.Reload();
    }
    // Counts the visible rows from 0, the root. Members of a collapsed group are skipped, so the
    // index of a later row changes when a group above it is collapsed. An index past the end gives
    // null.
    TQBCriterionRow* Row(int visibleIndex) const { return panel.VisibleRows().value(visibleIndex); }
    // The panel's commands work on the active part, so a test calls this before each command that
    // needs one.
    void Activate(int visibleIndex, int part) { panel.SetActivePart({Row(visibleIndex), part}); }
    TQBCriterions* List() const
    {
        return panel.Kind() == TQBCriterionPanel::ckWhere ? static_cast<TQBCriterions*>(parser.Where)
                                                          : static_cast<TQBCriterions*>(parser.Having);
    }

    // Declared before panel and so destroyed after it, because the panel holds a pointer to the
    // parser.
    TQBIBSelectParser parser;
    TQBCriterionPanel panel;
    QStringList asked;
};

const QString kFrom = QStringLiteral("SELECT T.A FROM T WHERE ");

TEST(QBCriterionRows, ModelStatesGiveRows)
{
    struct Case {
        QString where;
        QStringList rows;
    };
    // A bracketed OR becomes a group row with its own number, 2, and members 2.1 and 2.2. An OR at
    // the top level needs no extra group: it turns the root from All to Any, and a NOT around the
    // whole clause turns it to Not all.
    const QList<Case> cases = {
        {QStringLiteral("T.A = 1 AND (T.B = 2 OR T.C = 3)"),
         {QStringLiteral("... All"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. Any"),
          QStringLiteral("2.1. T.B = 2"), QStringLiteral("2.2. T.C = 3")}},
        {QStringLiteral("T.A = 1 OR T.B = 2"), {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. T.B = 2")}},
        {QStringLiteral("NOT (T.A = 1 AND T.B = 2)"),
         {QStringLiteral("... Not all"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. T.B = 2")}},
        {QStringLiteral("T.A BETWEEN 1 AND 5"), {QStringLiteral("... All"), QStringLiteral("1. T.A BETWEEN 1 5")}},
        {QStringLiteral("T.A IS NULL"), {QStringLiteral("... All"), QStringLiteral("1. T.A IS NULL")}},
        {QStringLiteral("T.A IN (1, 2, 3)"), {QStringLiteral("... All"), QStringLiteral("1. T.A IN 1,2,3")}},
        {QStringLiteral("T.N STARTING WITH 'x'"), {QStringLiteral("... All"), QStringLiteral("1. T.N STARTING WITH 'x'")}},
    };
    for (const Case& c : cases) {
        Fixture f(kFrom + c.where);
        EXPECT_EQ(RowTexts(f.panel), c.rows) << c.where.toStdString();
        // Values always match the operator's count, parts are 5 more.
        for (TQBCriterionRow* row : f.panel.VisibleRows())
            if (!row->IsGroup()) {
                // BETWEEN asks for two values and IS NULL for none; a row that has no operator
                // must have no values either.
                EXPECT_EQ(row->Values.size(), row->Operator ? row->Operator->Count : 0) << c.where.toStdString();
                EXPECT_EQ(row->Parts.size(), qcpFirstValue + row->Values.size());
            }
    }
}

TEST(QBCriterionRows, OperatorChangesResizeValuesAndModel)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1"));
    // The pointer is kept through all the steps, so changing the operator has to alter this row
    // and not put a new one in its place.
    TQBCriterionRow* row = f.Row(1);
    struct Step {
        QString op;
        int values;
        QString clause;
    };
    const QList<Step> steps = {
        {QStringLiteral("BETWEEN"), 2, QStringLiteral("T.A BETWEEN 1 AND 9")},
        {QStringLiteral("IS NULL"), 0, QStringLiteral("T.A IS NULL")},
        {QStringLiteral("<>"), 1, QStringLiteral("T.A <> 4")},
    };
    for (const Step& s : steps) {
        // SetOperator is refused unless the active part is an operator, as the Refusals test
        // shows.
        f.Activate(1, qcpOperator);
        // SetOperator takes a position in the parser's operator list, so the caption is first
        // turned into an operator and then into its index.
        f.panel.SetOperator(f.parser.Operators->IndexOf(f.parser.Operators->FindOperatorByCaption(s.op)));
        EXPECT_EQ(row->Values.size(), s.values) << s.op.toStdString();
        EXPECT_EQ(row->Parts.size(), qcpFirstValue + s.values);
        // For BETWEEN just the second value is written: the 1 from T.A = 1 must survive as the
        // first, giving T.A BETWEEN 1 AND 9. IS NULL then drops both values, so <> needs a new
        // one.
        if (s.values == 2) {
            f.panel.SetRowValue(row, 1, QStringLiteral("9"));
        } else if (s.values == 1) {
            f.panel.SetRowValue(row, 0, QStringLiteral("4"));
        }
        EXPECT_EQ(Clause(f.parser.Where), s.clause) << s.op.toStdString();
    }
}

TEST(QBCriterionRows, ExistsHidesLeftOperandAndOperator)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1"));
    TQBIBSelectParser sub;
    sub.ParseText(QStringLiteral("SELECT U.X FROM U"));
    TQBCriterionRow* row = f.Row(1);
    f.panel.OnAddQuery = [&] { return &sub; };
    f.Activate(1, qcpLeftOperand);
    f.panel.InsertQuery();
    // The left operand was the active part, yet the subquery ends up on the right-hand side of the
    // condition.
    ASSERT_TRUE(row->RightIsSubQuery());
    f.Activate(1, qcpRightFunction);
    // EXISTS tests the subquery alone, so there is nothing to compare it with and the left operand
    // and operator are hidden.
    f.panel.SetFunction(QStringLiteral("EXISTS"));
    EXPECT_FALSE(row->Parts[qcpLeftOperand].Visible());
    EXPECT_FALSE(row->Parts[qcpOperator].Visible());
    EXPECT_TRUE(row->Parts[qcpRightFunction].Visible());
    // The subquery takes the place of the first value, so the count stays at one.
    ASSERT_EQ(row->Values.size(), 1);
    EXPECT_TRUE(row->Parts[qcpFirstValue].Visible());
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("EXISTS(SELECT U.X FROM U)"));
    // Read back from the model, the row is the same.
    f.panel.Reload();
    // The brackets belong to the written clause and not to a part, which is why the row text has
    // none.
    EXPECT_EQ(RowTexts(f.panel).value(1), QStringLiteral("1. EXISTS SELECT U.X FROM U"));
}

TEST(QBCriterionRows, CommandsWriteTheModel)
{
    struct Step {
        const char* what;
        std::function<void(Fixture&)> run;
        QStringList rows;
        QString clause;
    };
    // The steps share one Fixture and each starts from the rows the one before it left, so their
    // order matters and a failure in an early step can carry over into later ones.
    const QList<Step> steps = {
        {"add after row 1",
         [](Fixture& f) {
             f.Activate(1, qcpNumber);
             // With the button of row 1 active, the new condition goes in right after it, at index
             // 2. It comes with the operator =, so an operand and a value are enough to complete
             // it.
             f.panel.AddCondition();
             f.panel.SetRowLeftOperand(f.Row(2), QStringLiteral("T.B"));
             f.panel.SetRowValue(f.Row(2), 0, QStringLiteral("2"));
         },
         {QStringLiteral("... All"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. T.B = 2")},
         QStringLiteral("T.A = 1 AND T.B = 2")},
        {"root predicate Any",
         [](Fixture& f) {
             f.Activate(0, qcpPredicate);
             // Predicates are numbered in the order of the predicate menu: All is 0, Any 1, None
             // 2, Not all 3 and Not 4.
             f.panel.SetPredicate(1);
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. T.B = 2")},
         QStringLiteral("T.A = 1 OR T.B = 2")},
        {"compose row 2 keeps it as the first child",
         [](Fixture& f) {
             f.Activate(2, qcpNumber);
             // The row moves down into a new All group as its first member. A group with a single
             // member is written without brackets, so the clause stays as it was.
             f.panel.MakeCompositeCondition();
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. All"),
          QStringLiteral("2.1. T.B = 2")},
         QStringLiteral("T.A = 1 OR T.B = 2")},
        {"add inside the group, Not all",
         [](Fixture& f) {
             f.Activate(2, qcpPredicate);
             // With a group row active, the new condition goes inside the group, after its last
             // member. The visible rows are then the root, row 1, the group at 2 and its members
             // at 3 and 4.
             f.panel.AddCondition();
             f.panel.SetRowLeftOperand(f.Row(4), QStringLiteral("T.C"));
             f.panel.SetRowValue(f.Row(4), 0, QStringLiteral("3"));
             // The group's predicate is made active again, so that Not all goes to the group
             // whatever part the added row left active.
             f.Activate(2, qcpPredicate);
             f.panel.SetPredicate(3);
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. Not all"),
          QStringLiteral("2.1. T.B = 2"), QStringLiteral("2.2. T.C = 3")},
         QStringLiteral("T.A = 1 OR NOT (T.B = 2 AND T.C = 3)")},
        {"collapse the group",
         [](Fixture& f) {
             f.Activate(2, qcpNumber);
             // Collapsing changes the view alone: the members leave the visible rows and the group
             // shows dots in place of its predicate, while the clause keeps all its conditions.
             f.panel.ExpandCollapseCondition();
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. ...")},
         QStringLiteral("T.A = 1 OR NOT (T.B = 2 AND T.C = 3)")},
        {"delete row 1 renumbers the group",
         [](Fixture& f) {
             f.Activate(1, qcpNumber);
             // The group moves up to number 1 and stays collapsed. As the one condition left under
             // Any, it is written without an OR.
             f.panel.DeleteCondition();
         },
         {QStringLiteral("... Any"), QStringLiteral("1. ...")},
         QStringLiteral("NOT (T.B = 2 AND T.C = 3)")},
        {"delete the group with its members",
         [](Fixture& f) {
             f.Activate(1, qcpNumber);
             // The hidden members go with the group. The root row cannot be deleted, so it remains
             // with its predicate, and the clause is empty.
             f.panel.DeleteCondition();
         },
         {QStringLiteral("... Any")}, QString()},
    };
    Fixture f(kFrom + QStringLiteral("T.A = 1"));
    for (const Step& s : steps) {
        s.run(f);
        EXPECT_EQ(RowTexts(f.panel), s.rows) << s.what;
        EXPECT_EQ(Clause(f.parser.Where), s.clause) << s.what;
        // The rows read back from the model are the ones shown (collapsed groups open).
        Fixture again(kFrom + f.parser.Where->GetText());
        // After the last step nothing follows WHERE, so there is no clause to compare.
        if (!s.clause.isEmpty()) {
            EXPECT_EQ(Clause(again.parser.Where), s.clause) << s.what;
        }
    }
    // Two of the steps delete something, and each deletion asks once.
    EXPECT_EQ(f.asked.size(), 2);
}

TEST(QBCriterionRows, ComposedGroupLeavesNothingBehindWhenEmptied)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1 AND T.B = 2"));
    f.Activate(1, qcpNumber);
    f.panel.MakeCompositeCondition();
    // Index 2 is now T.A = 1, the first member of the new group; T.B = 2 has moved down to index
    // 3.
    f.Activate(2, qcpNumber);
    f.panel.DeleteCondition();
    // The group stays on screen as an empty row after its one member is deleted.
    EXPECT_EQ(RowTexts(f.panel), QStringList({QStringLiteral("... All"), QStringLiteral("1. All"),
                                              QStringLiteral("2. T.B = 2")}));
    // An empty group writes nothing, neither brackets nor a left-over AND.
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.B = 2"));
}

TEST(QBCriterionRows, Refusals)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1 AND (T.B = 2 OR T.C = 3)"));
    // No part is active in a newly made Fixture, so each of these commands must raise the same
    // message.
    const QList<std::pair<const char*, std::function<void()>>> noActive = {
        {"add", [&] { f.panel.AddCondition(); }},
        {"compose", [&] { f.panel.MakeCompositeCondition(); }},
        {"delete", [&] { f.panel.DeleteCondition(); }},
        {"expand", [&] { f.panel.ExpandCollapseCondition(); }},
        {"predicate", [&] { f.panel.SetPredicate(1); }},
        {"function", [&] { f.panel.SetFunction(QStringLiteral("ANY")); }},
        {"operator", [&] { f.panel.SetOperator(0); }},
    };
    for (const auto& [what, run] : noActive) {
        try {
            run();
            // Reached when the command returns without raising, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << what << " raised nothing";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("There is no active button")) << what;
        }
    }
    // The three subquery commands do nothing without an active part.
    f.panel.InsertQuery();
    f.panel.DeleteQuery();
    f.panel.ShowQuery();

    struct Refusal {
        int row;
        int part;
        std::function<void()> run;
        QString message;
    };
    // Here a part is active, but the command does not fit it. Row 0 is the root, row 1 a simple
    // condition and row 2 the Any group. In the last two cases the active part is of the wrong
    // kind, which gives the same message as having none.
    const QList<Refusal> refusals = {
        {0, qcpNumber, [&] { f.panel.DeleteCondition(); }, QStringLiteral("Can't delete first row")},
        {0, qcpNumber, [&] { f.panel.ExpandCollapseCondition(); }, QStringLiteral("Can't collapse first condition")},
        {1, qcpNumber, [&] { f.panel.ExpandCollapseCondition(); },
         QStringLiteral("Can't expand/collapse simple condition")},
        {2, qcpNumber, [&] { f.panel.MakeCompositeCondition(); },
         QStringLiteral("Selected condition is already composed")},
        {1, qcpLeftOperand, [&] { f.panel.SetOperator(0); }, QStringLiteral("There is no active button")},
        {1, qcpOperator, [&] { f.panel.SetPredicate(0); }, QStringLiteral("There is no active button")},
    };
    const QStringList before = RowTexts(f.panel);
    for (const Refusal& r : refusals) {
        f.Activate(r.row, r.part);
        try {
            r.run();
            ADD_FAILURE() << r.message.toStdString() << " not raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), r.message);
        }
    }
    // A refused command must leave the rows as they were.
    EXPECT_EQ(RowTexts(f.panel), before);
    // Deleting the first row is refused before any question is put to the user.
    EXPECT_TRUE(f.asked.isEmpty());
}

TEST(QBCriterionRows, DeletingTheLastHavingConditionEmptiesGroupBy)
{
    Fixture f(QStringLiteral("SELECT T.A, COUNT(*) FROM T GROUP BY T.A HAVING COUNT(T.B) > 1"),
              TQBCriterionPanel::ckHaving);
    // The aggregate is a part of its own, so COUNT(T.B) reads as COUNT T.B in the row.
    EXPECT_EQ(RowTexts(f.panel).value(1), QStringLiteral("1. COUNT T.B > 1"));
    // Makes sure there is an entry to lose, as the check after the deletion would otherwise prove
    // nothing.
    ASSERT_EQ(f.parser.GroupBy->size(), 1);
    f.Activate(1, qcpNumber);
    f.panel.DeleteCondition();
    EXPECT_TRUE(f.parser.GroupBy->isEmpty());
    EXPECT_EQ(f.parser.Having->Count(), 0);
}

TEST(QBCriterionRows, HavingAggregatesWrapAndUnwrap)
{
    Fixture f(QStringLiteral("SELECT T.A, COUNT(*) FROM T GROUP BY T.A HAVING T.A > 1"), TQBCriterionPanel::ckHaving);
    TQBCriterionRow* row = f.Row(1);
    struct Step {
        int part;
        QString name;
        QString clause;
    };
    // Each step builds on the last. A new aggregate replaces the old one and does not nest inside
    // it, so MAX becomes MIN(T.A) and not MIN(MAX(T.A)). An empty name takes the aggregate off,
    // and the active part decides which side is changed.
    const QList<Step> steps = {
        {qcpLeftAggregate, QStringLiteral("MAX"), QStringLiteral("MAX(T.A) > 1")},
        {qcpLeftAggregate, QStringLiteral("MIN"), QStringLiteral("MIN(T.A) > 1")},
        {qcpRightFunction, QStringLiteral("AVG"), QStringLiteral("MIN(T.A) > AVG(1)")},
        {qcpRightFunction, QString(), QStringLiteral("MIN(T.A) > 1")},
        {qcpLeftAggregate, QString(), QStringLiteral("T.A > 1")},
    };
    for (const Step& s : steps) {
        f.Activate(1, s.part);
        f.panel.SetFunction(s.name);
        EXPECT_EQ(Clause(f.parser.Having), s.clause) << s.name.toStdString();
    }
    // BETWEEN has no right function in HAVING.
    f.Activate(1, qcpOperator);
    f.panel.SetOperator(f.parser.Operators->IndexOf(f.parser.Operators->FindOperatorByCaption(QStringLiteral("BETWEEN"))));
    EXPECT_FALSE(row->Parts[qcpRightFunction].Visible());
    EXPECT_TRUE(row->Parts[qcpLeftAggregate].Visible());
}

TEST(QBCriterionRows, OperatorListSwapFallsBackToTheFirst)
{
    Fixture f(kFrom + QStringLiteral("T.A LIKE 'x%' AND T.B <> 2"));
    // The names have to be saved while the parser's list still holds the old operators;
    // RestoreOperators then matches them against the new list.
    f.panel.SaveOperatorNames();
    f.parser.Operators->Clear();
    for (const char* name : {">=", "<>", "="})
        f.parser.Operators->AddRow(QString::fromLatin1(name));
    f.panel.RestoreOperators();
    // LIKE is missing from the new list, so its row takes the first entry, >=, and keeps its
    // value. The other row finds <> again by name.
    EXPECT_EQ(RowTexts(f.panel), QStringList({QStringLiteral("... All"), QStringLiteral("1. T.A >= 'x%'"),
                                              QStringLiteral("2. T.B <> 2")}));
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.A >= 'x%' AND T.B <> 2"));
}

TEST(QBCriterionRows, RenameQualifier)
{
    Fixture f(kFrom + QStringLiteral("T.A = T.B AND TT.C = 1"));
    // The new name comes first and the old one second. T is replaced on both sides of the
    // condition, but TT is left alone, so the whole qualifier has to match and not just its
    // beginning.
    f.panel.RenameQualifier(QStringLiteral("X"), QStringLiteral("T"));
    EXPECT_EQ(RowTexts(f.panel), QStringList({QStringLiteral("... All"), QStringLiteral("1. X.A = X.B"),
                                              QStringLiteral("2. TT.C = 1")}));
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("X.A = X.B AND TT.C = 1"));
}


// ---------------------------------------------------------------------------
// The panel on screen

struct Shown : Fixture {
    explicit Shown(const QString& sql, TQBCriterionPanel::TKind kind = TQBCriterionPanel::ckWhere) : Fixture(sql, kind)
    {
        // Leaves free space below and to the right of the few rows, which the tests that release
        // the mouse or drop a field away from the rows depend on.
        panel.resize(600, 300);
        panel.show();
        panel.activateWindow();
        panel.setFocus();
    }
    // PartRect gives logical coordinates while mouse events need those of the viewport, so the
    // centre is converted. PartAt takes logical points, which is why the hit tests below use
    // PartRect directly.
    QPoint Centre(int row, int part) const
    {
        const QRect r = panel.PartRect(Row(row), part);
        return panel.LogicalToDevice(QPointF(r.center()));
    }
};

TEST(QBCriterionPanel, PartPositions)
{
    // Five rows: the root, T.A = 1, the Any group, and its members with BETWEEN at index 3 and IS
    // NULL at index 4.
    Shown f(kFrom + QStringLiteral("T.A = 1 AND (T.B BETWEEN 1 AND 2 OR T.C IS NULL)"));
    // Number buttons indent 15 pixels per level.
    struct Indent {
        int row;
        int left;
    };
    // The root is at 15, rows one level down at 30 and the group's members at 45.
    for (const Indent& i : QList<Indent>{{0, 15}, {1, 30}, {2, 30}, {3, 45}, {4, 45}})
        EXPECT_EQ(f.Row(i.row)->Parts[qcpNumber].Left, i.left) << i.row;
    // Gaps after each part, and a hit in the middle of each part finds it.
    struct Gap {
        int row;
        int part;
        int next;
        int gap;
    };
    // The gap before the first value is 10 pixels, the others listed are 5. Row 2 is a group, so
    // its number is followed by the predicate and not by an operand.
    const QList<Gap> gaps = {
        {1, qcpNumber, qcpLeftOperand, 5},   {1, qcpLeftOperand, qcpOperator, 5},
        {1, qcpOperator, qcpFirstValue, 10}, {3, qcpOperator, qcpFirstValue, 10},
        {2, qcpNumber, qcpPredicate, 5},     {4, qcpLeftOperand, qcpOperator, 5},
    };
    for (const Gap& g : gaps) {
        const TQBControl& part = f.Row(g.row)->Parts[g.part];
        EXPECT_EQ(f.Row(g.row)->Parts[g.next].Left, part.Right() + g.gap) << g.row << "/" << g.part;
    }
    // BETWEEN: the second value after a gap of 10 and the width of "AND".
    const TQBCriterionRow* between = f.Row(3);
    // Measured with the panel's own part font, so the expected position follows whatever font is
    // in use.
    const int relate = QFontMetrics(f.panel.PartFont()).horizontalAdvance(QStringLiteral("AND"));
    EXPECT_EQ(between->Parts[qcpFirstValue + 1].Left, between->Parts[qcpFirstValue].Right() + 10 + relate);
    // IS NULL has no value, so value() may find no such part and give a default one, which must
    // count as not visible.
    EXPECT_FALSE(f.Row(4)->Parts.value(qcpFirstValue).Visible());
    for (int row = 0; row < 5; ++row)
        for (const TQBControl& part : f.Row(row)->Parts)
            if (part.Visible()) {
                const TQBPartRef hit = f.panel.PartAt(f.panel.PartRect(f.Row(row), part.Index).center());
                EXPECT_EQ(hit.Row, f.Row(row));
                EXPECT_EQ(hit.Index, part.Index);
            }
    // The point lies to the left of the root's number button, which begins at 15.
    EXPECT_EQ(f.panel.PartAt(QPoint(5, 5)).Index, -1);
    // The height works out at 105, below the last of the five rows, so no row is hit.
    EXPECT_EQ(f.panel.PartAt(QPoint(20, 5 * 20 + 5)).Row, nullptr);
}

TEST(QBCriterionPanel, LongTextsAreCut)
{
    // 2 characters and 58 more make 60, ten over the length that is still shown in full.
    const QString sixty = QStringLiteral("T.") + QString(58, u'X');
    struct Case {
        QString text;
        QString shown;
    };
    // The 60 characters become 49 and an ellipsis, 50 in all, while a text of exactly 50 is left
    // whole. Carriage return and line feed are replaced one for one, hence the two blanks between
    // A and B.
    const QList<Case> cases = {
        {sixty, sixty.left(49) + QChar(0x2026)},
        {QString(50, u'Y'), QString(50, u'Y')},
        {QString(), TQBCriterionPanel::Blank()},
        {QStringLiteral("A\r\nB"), QStringLiteral("A  B")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQBCriterionPanel::DisplayText(c.text), c.shown);
    Shown f(kFrom + QStringLiteral("T.A = 1"));
    f.panel.SetRowLeftOperand(f.Row(1), sixty);
    EXPECT_EQ(f.Row(1)->Parts[qcpLeftOperand].Text.size(), 50);
    EXPECT_TRUE(f.Row(1)->Parts[qcpLeftOperand].Text.endsWith(QChar(0x2026)));
    // The model keeps the whole text.
    EXPECT_EQ(Clause(f.parser.Where), sixty + QStringLiteral(" = 1"));
}

TEST(QBCriterionPanel, KeyboardMoves)
{
    // Rows: root; 1. T.A BETWEEN 1 AND 2; 2. Any; 2.1. T.B = 2; 3. T.C IS NULL
    Shown f(kFrom + QStringLiteral("T.A BETWEEN 1 AND 2 AND (T.B = 2 OR T.D = 4) AND T.C IS NULL"));
    struct Move {
        int row;
        int part;
        Qt::Key key;
        int toRow;
        int toPart;
    };
    // The number buttons are not stops: Right from the end of a row goes to the next row's
    // predicate or left operand, and Left from the front goes to the last part of the row above.
    // Up and Down keep the same part where the other row has it; on a group they land on the
    // predicate. Up on the root stays put, and Tab moves as Right does.
    const QList<Move> moves = {
        {1, qcpLeftOperand, Qt::Key_Right, 1, qcpOperator},
        {1, qcpFirstValue + 1, Qt::Key_Right, 2, qcpPredicate},
        {2, qcpPredicate, Qt::Key_Right, 3, qcpLeftOperand},
        {1, qcpLeftOperand, Qt::Key_Left, 0, qcpPredicate},
        {3, qcpOperator, Qt::Key_Left, 3, qcpLeftOperand},
        {2, qcpPredicate, Qt::Key_Left, 1, qcpFirstValue + 1},
        {1, qcpFirstValue + 1, Qt::Key_Down, 2, qcpPredicate},
        {3, qcpFirstValue, Qt::Key_Down, 4, qcpFirstValue},
        // Up from the second value onto a row with one value lands on its last part.
        {5, qcpOperator, Qt::Key_Up, 4, qcpOperator},
        {1, qcpFirstValue + 1, Qt::Key_Up, 0, qcpPredicate},
        {0, qcpPredicate, Qt::Key_Up, 0, qcpPredicate},
        {3, qcpOperator, Qt::Key_Tab, 3, qcpFirstValue},
    };
    // The moves name rows by index, so the test stops here if the layout is not the expected one.
    ASSERT_EQ(RowTexts(f.panel).size(), 6);
    for (const Move& m : moves) {
        // Each move sets its own starting part, so the moves do not depend on one another.
        f.Activate(m.row, m.part);
        QTest::keyClick(&f.panel, m.key);
        EXPECT_EQ(f.panel.FocusedPart().Row, f.Row(m.toRow)) << m.row << "/" << m.part << " key " << m.key;
        EXPECT_EQ(f.panel.FocusedPart().Index, m.toPart) << m.row << "/" << m.part << " key " << m.key;
    }
    // Up from the second BETWEEN value of a lower row onto a row with one value.
    f.Activate(1, qcpFirstValue + 1);
    QTest::keyClick(&f.panel, Qt::Key_Down);
    f.Activate(4, qcpFirstValue);
    QTest::keyClick(&f.panel, Qt::Key_Up);
    EXPECT_EQ(f.panel.FocusedPart().Index, qcpFirstValue);
    // Ctrl+Right on a group collapses it; Ctrl+Insert composes; Insert adds.
    f.Activate(2, qcpPredicate);
    QTest::keyClick(&f.panel, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_FALSE(f.Row(2)->Expanded());
    // The group's two members are hidden, which leaves four of the six rows.
    EXPECT_EQ(RowTexts(f.panel).size(), 4);
    // T.C IS NULL, at index 5 before the group was collapsed, is now at 3.
    f.Activate(3, qcpLeftOperand);
    QTest::keyClick(&f.panel, Qt::Key_Insert);
    EXPECT_EQ(RowTexts(f.panel).size(), 5);
}

TEST(QBCriterionPanel, UpOntoAShorterRowLandsOnItsLastPart)
{
    Shown f(kFrom + QStringLiteral("T.A = 1 AND T.B BETWEEN 1 AND 2"));
    // The second value of BETWEEN has no counterpart in T.A = 1 above, whose last part is its
    // first value.
    f.Activate(2, qcpFirstValue + 1);
    QTest::keyClick(&f.panel, Qt::Key_Up);
    EXPECT_EQ(f.panel.FocusedPart().Row, f.Row(1));
    EXPECT_EQ(f.panel.FocusedPart().Index, qcpFirstValue);
}

TEST(QBCriterionPanel, ClickElsewhereStoresTheEditor)
{
    Shown f(kFrom + QStringLiteral("T.A = 1 AND T.B = 2"));
    struct Case {
        int row;
        int part;
        QString typed;
        QString clause;
    };
    const QList<Case> cases = {
        {1, qcpLeftOperand, QStringLiteral("T.X"), QStringLiteral("T.X = 1 AND T.B = 2")},
        {2, qcpFirstValue, QStringLiteral("7"), QStringLiteral("T.X = 1 AND T.B = 7")},
    };
    // Both cases edit the same panel, so the second clause still holds the T.X typed in the first.
    for (const Case& c : cases) {
        QTest::mouseClick(f.panel.viewport(), Qt::LeftButton, {}, f.Centre(c.row, c.part));
        ASSERT_TRUE(f.panel.Editor()->isVisible());
        // Selects the old text so that the typed keys replace it.
        f.panel.Editor()->selectAll();
        QTest::keyClicks(f.panel.Editor(), c.typed);
        // A click on the other row's number button stores the text first.
        QTest::mousePress(f.panel.viewport(), Qt::LeftButton, {}, f.Centre(c.row == 1 ? 2 : 1, qcpNumber));
        // Checked after the press and before the release, so the editor has to store and close on
        // the press itself.
        EXPECT_FALSE(f.panel.Editor()->isVisible());
        EXPECT_EQ(Clause(f.parser.Where), c.clause);
        // Released on an empty spot, away from the button that was pressed.
        QTest::mouseRelease(f.panel.viewport(), Qt::LeftButton, {}, QPoint(590, 290));
    }
    // Esc leaves without storing.
    QTest::mouseClick(f.panel.viewport(), Qt::LeftButton, {}, f.Centre(1, qcpLeftOperand));
    f.panel.Editor()->selectAll();
    QTest::keyClicks(f.panel.Editor(), QStringLiteral("T.Q"));
    // The typed T.Q is dropped, so the clause is still the one left by the two cases above.
    QTest::keyClick(f.panel.Editor(), Qt::Key_Escape);
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.X = 1 AND T.B = 7"));
    // Enter stores, an emptied text shows nine blanks and leaves the model empty.
    QTest::mouseClick(f.panel.viewport(), Qt::LeftButton, {}, f.Centre(2, qcpFirstValue));
    f.panel.Editor()->selectAll();
    QTest::keyClick(f.panel.Editor(), Qt::Key_Delete);
    QTest::keyClick(f.panel.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.Row(2)->Values[0], TQBCriterionPanel::Blank());
}

TEST(QBCriterionPanel, FieldTreeInsertsAtTheCaretAndKeepsTheText)
{
    Shown f(kFrom + QStringLiteral("T.A = 1"));
    // Supplies the fields to choose from: one box, T, with the columns A and B.
    f.panel.OnGetBoxFields = [] {
        return QList<std::pair<QString, QStringList>>{{QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}}};
    };
    // Far longer than the 50 characters a part shows, so the check at the end fails if the cut
    // text is stored in place of the full one.
    const QString longText = QStringLiteral("COALESCE(") + QString(1500, u'1') + QStringLiteral(", ");
    f.Activate(1, qcpFirstValue);
    f.panel.EditPart({f.Row(1), qcpFirstValue});
    ASSERT_TRUE(f.panel.FieldTree()->isVisible());
    f.panel.Editor()->setPlainText(longText + QStringLiteral(")"));
    QTextCursor cursor = f.panel.Editor()->textCursor();
    // Puts the caret between the last blank and the closing bracket, at 9 + 1500 + 2 = 1511, so
    // that a field added at the end of the text would come out after the bracket.
    cursor.setPosition(int(longText.size()));
    f.panel.Editor()->setTextCursor(cursor);
    f.panel.InsertField(QStringLiteral("T"), QStringLiteral("B"));
    QTest::keyClick(f.panel.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.Row(1)->Values[0], longText + QStringLiteral("T.B)"));
}

TEST(QBCriterionPanel, Menus)
{
    Shown f(kFrom + QStringLiteral("T.A = 1 AND (T.B = 2 OR T.C = 3)"));
    // Turns a menu into a list that can be compared: a dash for a separator, and "(off)" after an
    // item that is disabled.
    auto texts = [](QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : "(off)"));
        return list;
    };
    struct Case {
        int row;
        QStringList items;
    };
    // Row 0 is the root, which can neither be composed, deleted nor collapsed. Row 1 is a simple
    // condition, for which the disabled last item reads Expand. Row 2 is an open group, which is
    // composed already.
    const QList<Case> numberMenus = {
        {0, {"Add condition", "Make composite condition(off)", "Delete condition(off)", "-", "Collapse condition(off)"}},
        {1, {"Add condition", "Make composite condition", "Delete condition", "-", "Expand condition(off)"}},
        {2, {"Add condition", "Make composite condition(off)", "Delete condition", "-", "Collapse condition"}},
    };
    for (const Case& c : numberMenus)
        EXPECT_EQ(texts(f.panel.NumberMenu(f.Row(c.row))), c.items) << c.row;
    EXPECT_EQ(texts(f.panel.PredicateMenu()), QStringList({"All", "Any", "None", "Not all", "Not"}));
    EXPECT_EQ(texts(f.panel.OperatorMenu()).size(), f.parser.Operators->Count());
    EXPECT_EQ(texts(f.panel.FunctionMenu()), QStringList({" ", "ALL", "ANY", "SOME", "-", "EXISTS", "SINGULAR"}));
    f.Activate(1, qcpLeftOperand);
    EXPECT_EQ(texts(f.panel.PanelMenu()), QStringList({"Insert query"}));
    // The panel menu depends on the active part: a left operand offers a query, a predicate
    // nothing.
    f.Activate(2, qcpPredicate);
    EXPECT_TRUE(f.panel.PanelMenu()->isEmpty());
    // Choosing from the operator menu sets the operator of the active part's row.
    f.Activate(1, qcpOperator);
    // The second entry is <>, as the clause shows; the menu follows the order of the parser's
    // operators.
    f.panel.OperatorMenu()->actions().at(1)->trigger();
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.A <> 1 AND (T.B = 2 OR T.C = 3)"));
    // A HAVING panel offers the parser's aggregates after the blank entry, in place of ALL, ANY,
    // SOME, EXISTS and SINGULAR.
    Fixture having(QStringLiteral("SELECT T.A FROM T GROUP BY T.A HAVING COUNT(T.A) > 1"), TQBCriterionPanel::ckHaving);
    QStringList aggregates = {QStringLiteral(" ")};
    aggregates << having.parser.Aggregates;
    EXPECT_EQ(texts(having.panel.FunctionMenu()), aggregates);
}

TEST(QBCriterionPanel, FieldDrops)
{
    Shown f(kFrom + QStringLiteral("T.A = 1"));
    struct Case {
        const char* what;
        QPoint at;
        QString clause;
    };
    // The drops follow one another on the same panel. The first adds T.X as a new row 2, the
    // second puts T.X in place of the 1 in row 1, and the third must change nothing. The points
    // are worked out before the first drop, which is fine because the new row goes in below row 1.
    const QList<Case> cases = {
        {"empty space below the rows", QPoint(50, 150), QStringLiteral("T.A = 1 AND T.X")},
        {"the value of row 1", f.Centre(1, qcpFirstValue), QStringLiteral("T.A = T.X AND T.X")},
        {"the operator is refused", f.Centre(1, qcpOperator), QStringLiteral("T.A = T.X AND T.X")},
    };
    for (const Case& c : cases) {
        f.panel.DropField(QStringLiteral("T"), QStringLiteral("X"), c.at);
        EXPECT_EQ(Clause(f.parser.Where), c.clause) << c.what;
    }
    // The new row shows its operator but has no value yet, so the clause has just T.X without the
    // =.
    EXPECT_EQ(RowTexts(f.panel).value(2), QStringLiteral("2. T.X ="));
    // A drop works at the point given and leaves no part active afterwards.
    EXPECT_FALSE(f.panel.ActivePart().IsSet());
}

TEST(QBCriterionPanel, AStatementWithConditionsRoundTrips)
{
    // Mixes a nested group, a NOT in front of a single condition, a list of values and an operator
    // that has none.
    const QString sql = QStringLiteral("T.A = 1 AND (T.B = 2 OR NOT T.C IN (1,2)) AND T.D IS NOT NULL");
    Shown f(kFrom + sql);
    // The rows were loaded once already by the Fixture; loading them again must not alter the
    // model.
    f.panel.Reload();
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.A = 1 AND (T.B = 2 OR NOT T.C IN (1,2)) AND T.D IS NOT NULL"));
}

} // namespace
} // namespace harlock
