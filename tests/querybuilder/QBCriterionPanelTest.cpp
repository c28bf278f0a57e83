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
        rows << parts.join(u' ');
    }
    return rows;
}

QString Clause(TQBCriterions* list)
{
    return FlattenSQL(list->GetText()).trimmed();
}

struct Fixture {
    explicit Fixture(const QString& sql, TQBCriterionPanel::TKind kind = TQBCriterionPanel::ckWhere)
        : panel(nullptr, kind)
    {
        parser.ParseText(sql);
        panel.SetParser(&parser);
        panel.Initialize();
        panel.OnConfirm = [this](const QString& message) {
            asked << message;
            return true;
        };
        panel.Reload();
    }
    TQBCriterionRow* Row(int visibleIndex) const { return panel.VisibleRows().value(visibleIndex); }
    void Activate(int visibleIndex, int part) { panel.SetActivePart({Row(visibleIndex), part}); }
    TQBCriterions* List() const
    {
        return panel.Kind() == TQBCriterionPanel::ckWhere ? static_cast<TQBCriterions*>(parser.Where)
                                                          : static_cast<TQBCriterions*>(parser.Having);
    }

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
                EXPECT_EQ(row->Values.size(), row->Operator ? row->Operator->Count : 0) << c.where.toStdString();
                EXPECT_EQ(row->Parts.size(), qcpFirstValue + row->Values.size());
            }
    }
}

TEST(QBCriterionRows, OperatorChangesResizeValuesAndModel)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1"));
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
        f.Activate(1, qcpOperator);
        f.panel.SetOperator(f.parser.Operators->IndexOf(f.parser.Operators->FindOperatorByCaption(s.op)));
        EXPECT_EQ(row->Values.size(), s.values) << s.op.toStdString();
        EXPECT_EQ(row->Parts.size(), qcpFirstValue + s.values);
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
    ASSERT_TRUE(row->RightIsSubQuery());
    f.Activate(1, qcpRightFunction);
    f.panel.SetFunction(QStringLiteral("EXISTS"));
    EXPECT_FALSE(row->Parts[qcpLeftOperand].Visible());
    EXPECT_FALSE(row->Parts[qcpOperator].Visible());
    EXPECT_TRUE(row->Parts[qcpRightFunction].Visible());
    ASSERT_EQ(row->Values.size(), 1);
    EXPECT_TRUE(row->Parts[qcpFirstValue].Visible());
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("EXISTS(SELECT U.X FROM U)"));
    // Read back from the model, the row is the same.
    f.panel.Reload();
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
    const QList<Step> steps = {
        {"add after row 1",
         [](Fixture& f) {
             f.Activate(1, qcpNumber);
             f.panel.AddCondition();
             f.panel.SetRowLeftOperand(f.Row(2), QStringLiteral("T.B"));
             f.panel.SetRowValue(f.Row(2), 0, QStringLiteral("2"));
         },
         {QStringLiteral("... All"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. T.B = 2")},
         QStringLiteral("T.A = 1 AND T.B = 2")},
        {"root predicate Any",
         [](Fixture& f) {
             f.Activate(0, qcpPredicate);
             f.panel.SetPredicate(1);
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. T.B = 2")},
         QStringLiteral("T.A = 1 OR T.B = 2")},
        {"compose row 2 keeps it as the first child",
         [](Fixture& f) {
             f.Activate(2, qcpNumber);
             f.panel.MakeCompositeCondition();
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. All"),
          QStringLiteral("2.1. T.B = 2")},
         QStringLiteral("T.A = 1 OR T.B = 2")},
        {"add inside the group, Not all",
         [](Fixture& f) {
             f.Activate(2, qcpPredicate);
             f.panel.AddCondition();
             f.panel.SetRowLeftOperand(f.Row(4), QStringLiteral("T.C"));
             f.panel.SetRowValue(f.Row(4), 0, QStringLiteral("3"));
             f.Activate(2, qcpPredicate);
             f.panel.SetPredicate(3);
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. Not all"),
          QStringLiteral("2.1. T.B = 2"), QStringLiteral("2.2. T.C = 3")},
         QStringLiteral("T.A = 1 OR NOT (T.B = 2 AND T.C = 3)")},
        {"collapse the group",
         [](Fixture& f) {
             f.Activate(2, qcpNumber);
             f.panel.ExpandCollapseCondition();
         },
         {QStringLiteral("... Any"), QStringLiteral("1. T.A = 1"), QStringLiteral("2. ...")},
         QStringLiteral("T.A = 1 OR NOT (T.B = 2 AND T.C = 3)")},
        {"delete row 1 renumbers the group",
         [](Fixture& f) {
             f.Activate(1, qcpNumber);
             f.panel.DeleteCondition();
         },
         {QStringLiteral("... Any"), QStringLiteral("1. ...")},
         QStringLiteral("NOT (T.B = 2 AND T.C = 3)")},
        {"delete the group with its members",
         [](Fixture& f) {
             f.Activate(1, qcpNumber);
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
        if (!s.clause.isEmpty()) {
            EXPECT_EQ(Clause(again.parser.Where), s.clause) << s.what;
        }
    }
    EXPECT_EQ(f.asked.size(), 2);
}

TEST(QBCriterionRows, ComposedGroupLeavesNothingBehindWhenEmptied)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1 AND T.B = 2"));
    f.Activate(1, qcpNumber);
    f.panel.MakeCompositeCondition();
    f.Activate(2, qcpNumber);
    f.panel.DeleteCondition();
    EXPECT_EQ(RowTexts(f.panel), QStringList({QStringLiteral("... All"), QStringLiteral("1. All"),
                                              QStringLiteral("2. T.B = 2")}));
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.B = 2"));
}

TEST(QBCriterionRows, Refusals)
{
    Fixture f(kFrom + QStringLiteral("T.A = 1 AND (T.B = 2 OR T.C = 3)"));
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
    EXPECT_EQ(RowTexts(f.panel), before);
    EXPECT_TRUE(f.asked.isEmpty());
}

TEST(QBCriterionRows, DeletingTheLastHavingConditionEmptiesGroupBy)
{
    Fixture f(QStringLiteral("SELECT T.A, COUNT(*) FROM T GROUP BY T.A HAVING COUNT(T.B) > 1"),
              TQBCriterionPanel::ckHaving);
    EXPECT_EQ(RowTexts(f.panel).value(1), QStringLiteral("1. COUNT T.B > 1"));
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
    f.panel.SaveOperatorNames();
    f.parser.Operators->Clear();
    for (const char* name : {">=", "<>", "="})
        f.parser.Operators->AddRow(QString::fromLatin1(name));
    f.panel.RestoreOperators();
    EXPECT_EQ(RowTexts(f.panel), QStringList({QStringLiteral("... All"), QStringLiteral("1. T.A >= 'x%'"),
                                              QStringLiteral("2. T.B <> 2")}));
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("T.A >= 'x%' AND T.B <> 2"));
}

TEST(QBCriterionRows, RenameQualifier)
{
    Fixture f(kFrom + QStringLiteral("T.A = T.B AND TT.C = 1"));
    f.panel.RenameQualifier(QStringLiteral("X"), QStringLiteral("T"));
    EXPECT_EQ(RowTexts(f.panel), QStringList({QStringLiteral("... All"), QStringLiteral("1. X.A = X.B"),
                                              QStringLiteral("2. TT.C = 1")}));
    EXPECT_EQ(Clause(f.parser.Where), QStringLiteral("X.A = X.B AND TT.C = 1"));
}

} // namespace
} // namespace harlock
