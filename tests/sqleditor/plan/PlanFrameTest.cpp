/*
 * Plan text is parsed into trees of operations, and the tests follow those trees from plain
 * strings to a tree list and a diagram, then through the frame that ties the two together. Small
 * fakes take the place of the database and the diagram, so only the last group needs a Firebird
 * server. Tree rows and the diagram refer to operations by plain pointer, which makes the pointer
 * the common key when a selection passes between the views. The live group makes its own tables
 * and compares the frame's plan with names read back from the system tables.
 */
#include "sqleditor/plan/IBPlanFm.h"

#include "tests/platform/fib/FibTestDb.h"
#include "widgets/treelist/TreeList.h"

#include <QLabel>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// The tree as text: "OP[type name alias fields]" with children in parentheses.
QString Shape(const TPlanOperation* node)
{
    QString s = node->Operation;
    // Only an operation with an alias gets the bracket, so PLAN, JOIN and SORT print as bare
    // words. The filter on "." drops empty strings: T NATURAL has neither order index nor indices
    // and ends in a blank, "NATURAL[T T ]", while ORDER PK_T INDEX (I3) gives "PK_T+I3".
    if (!node->Alias.isEmpty())
        s += QStringLiteral("[%1 %2 %3]").arg(node->ObjectName, node->Alias,
                                              (QStringList(node->OrderIndex) + node->Indices)
                                                  .filter(QRegularExpression(QStringLiteral(".")))
                                                  .join(QLatin1Char('+')));
    // A leaf prints no parentheses, so a stray empty child level cannot look like a leaf's parent.
    // Children keep their order, which for a join is the order in the plan.
    if (!node->Children.empty()) {
        QStringList parts;
        for (const auto& c : node->Children)
            parts << Shape(c.get());
        s += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return s;
}

// Keeps the roots in the order of the PLAN parts. No roots give an empty string, which is what the
// empty plan expects.
QString Shapes(const std::vector<std::unique_ptr<TPlanOperation>>& roots)
{
    QStringList parts;
    for (const auto& r : roots)
        parts << Shape(r.get());
    return parts.join(QStringLiteral(" | "));
}

TEST(PlanText, ReadsEveryOperationAndNesting)
{
    struct Case {
        const char* plan;
        const char* shape;
    };
    // Two rows are easy to misread. A bare list, "PLAN (A NATURAL, B NATURAL)", still gets a JOIN
    // node although the text has no such word. In "PLAN (V T NATURAL)" both words together become
    // name and alias, since the parser has no query to resolve them with.
    const Case cases[] = {
        {"PLAN (T NATURAL)", "PLAN(NATURAL[T T ])"},
        {"PLAN (T INDEX (I1, I2))", "PLAN(INDEX[T T I1+I2])"},
        {"PLAN (T ORDER PK_T)", "PLAN(ORDER[T T PK_T])"},
        {"PLAN (T ORDER PK_T INDEX (I3))", "PLAN(ORDER[T T PK_T+I3])"},
        {"PLAN JOIN (E NATURAL, D INDEX (RDB$PRIMARY5))",
         "PLAN(JOIN(NATURAL[E E ],INDEX[D D RDB$PRIMARY5]))"},
        {"PLAN SORT (JOIN (A NATURAL, B INDEX (X)))",
         "PLAN(SORT(JOIN(NATURAL[A A ],INDEX[B B X])))"},
        {"PLAN MERGE (SORT (A NATURAL), SORT (B NATURAL))",
         "PLAN(MERGE(SORT(NATURAL[A A ]),SORT(NATURAL[B B ])))"},
        {"PLAN HASH (A NATURAL, B NATURAL)", "PLAN(HASH(NATURAL[A A ],NATURAL[B B ]))"},
        {"PLAN (A NATURAL, B NATURAL)", "PLAN(JOIN(NATURAL[A A ],NATURAL[B B ]))"},
        {"PLAN (V T NATURAL)", "PLAN(NATURAL[V T V T ])"},
        {"PLAN (B NATURAL)\nPLAN (A NATURAL)", "PLAN(NATURAL[B B ]) | PLAN(NATURAL[A A ])"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shapes(ParsePlanText(QString::fromLatin1(c.plan))), QString::fromLatin1(c.shape))
            << c.plan;
}

// Malformed text must throw instead of giving a partial tree: a missing access method, an unclosed
// parenthesis or quote, an empty index list, or text left after the end. Empty text is not an
// error; it gives no roots.
TEST(PlanText, UnreadablePlansRaise)
{
    for (const char* plan : {"SELECT", "PLAN", "PLAN (T)", "PLAN (T NATURAL", "PLAN JOIN T NATURAL",
                             "PLAN (T INDEX ())", "PLAN (T NATURAL) junk", "PLAN (\"T NATURAL)"})
        EXPECT_THROW(ParsePlanText(QString::fromLatin1(plan)), EIBPlanParser) << plan;
}

class FakeDatabase : public IPlanParserDatabase {
public:
    QMap<QString, QString> views;
    bool IsProcedure(const QString&) const override { return false; }
    bool GetViewSource(const QString& name, QString& source) const override
    {
        // A missing name also overwrites source, with an empty string, so the return value alone
        // tells whether the view exists.
        source = views.value(name);
        return views.contains(name);
    }
};

// Holds plain pointers to operations owned elsewhere, so they are valid only while the owner keeps
// its nodes.
class FakeDiagram : public IPlanDiagram {
public:
    QList<const TPlanOperation*> roots;
    const TPlanOperation* selected = nullptr;
    int selections = 0;
    void ClearPlan() override { roots.clear(); }
    void AddPlan(const TPlanOperation* root) override { roots << root; }
    void SelectItem(const TPlanOperation* item, bool) override
    {
        selected = item;
        // Counts repeated selections of the same item too, which lets a test notice an echo that
        // leaves the selected item unchanged.
        ++selections;
    }
};

TEST(FillPlanViews, ResolvesAliasesPerPartAndFillsBothViews)
{
    FakeDatabase db;
    db.views.insert(QStringLiteral("V"), QStringLiteral("select * from BASE_T T"));
    TcxTreeList tree;
    // The Texts indices below depend on this order: 0 is the operation, 2 the object name, 3 the
    // alias and 4 the fields.
    for (const char* c : {"Operation", "Object type", "Object name", "Alias", "Fields"})
        tree.CreateColumn(QString::fromLatin1(c));
    FakeDiagram diagram;
    // Owns the operations that the tree rows and the diagram point to.
    std::vector<std::unique_ptr<TPlanOperation>> nodes;
    // Each PLAN part is resolved against its own part of the union. E and D come from the first
    // select; "V T" goes through the view V, whose source names BASE_T as T, so the object name
    // becomes BASE_T while the alias stays "V T".
    FillPlanViews(QStringLiteral("select * from EMPLOYEE E join DEPARTMENT D on D.ID = E.DEPT "
                                 "union select * from V"),
                  QStringLiteral("PLAN JOIN (E NATURAL, D INDEX (RDB$PRIMARY5))\nPLAN (V T NATURAL)"),
                  &tree, &db, &diagram, nodes);
    ASSERT_EQ(tree.Count(), 2); // one root per PLAN part
    EXPECT_EQ(diagram.roots.size(), 2);
    TcxTreeListNode* join = tree.Items(0)->Items(0);
    EXPECT_EQ(join->Texts(0), QStringLiteral("JOIN"));
    EXPECT_EQ(join->Items(0)->Texts(2), QStringLiteral("EMPLOYEE"));
    EXPECT_EQ(join->Items(1)->Texts(2), QStringLiteral("DEPARTMENT"));
    EXPECT_EQ(join->Items(1)->Texts(4), QStringLiteral("RDB$PRIMARY5"));
    EXPECT_EQ(tree.Items(1)->Items(0)->Texts(2), QStringLiteral("BASE_T"));
    EXPECT_EQ(tree.Items(1)->Items(0)->Texts(3), QStringLiteral("V T"));
    // Compares addresses, not contents: the row must lead to the very operation held in nodes.
    EXPECT_EQ(PlanNodeOf(join), nodes[0]->Children[0].get());
}

TEST(PlanFrame, DiagramAndTreeSelectionsFollowEachOther)
{
    TIBPlanFrame frame;
    FakeDiagram diagram;
    frame.SetDiagram(&diagram, nullptr);
    frame.DrawPlan(QStringLiteral("select * from A, B"), QStringLiteral("PLAN JOIN (A NATURAL, B NATURAL)"));
    TcxTreeList* tree = frame.PlanTree();
    ASSERT_EQ(tree->Count(), 1);
    // Goes from the PLAN row to the JOIN row to its second input, B.
    TcxTreeListNode* b = tree->Items(0)->Items(0)->Items(1);
    tree->SetFocusedNode(b);
    EXPECT_EQ(diagram.selected, PlanNodeOf(b));
    // Taken after the first selection, so any call back into the diagram shows as a higher count.
    const int before = diagram.selections;
    // The diagram selects A: the tree list follows without echoing back.
    const TPlanOperation* a = PlanNodeOf(tree->Items(0)->Items(0)->Items(0));
    diagram.OnSelection(a, true);
    EXPECT_EQ(PlanNodeOf(tree->FocusedNode()), a);
    EXPECT_EQ(diagram.selections, before);
    // Deselecting in the diagram must clear the focus in the tree, not leave it on A.
    diagram.OnSelection(a, false);
    EXPECT_EQ(tree->FocusedNode(), nullptr);

    // The unclosed parenthesis must end up as text in the frame's label and not as an exception
    // out of DrawPlan. The frame is never shown, so isHidden() is asked: isVisible() would be
    // false either way.
    frame.DrawPlan(QStringLiteral("select 1"), QStringLiteral("PLAN (X"));
    EXPECT_FALSE(frame.InternalError()->isHidden());
    EXPECT_FALSE(frame.InternalError()->text().isEmpty());
}

class PlanLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, so no test meets a null FDb.
        if (!test::FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        FDb = std::make_unique<test::FibTestDb>(QStringLiteral("plan"));
        // The primary keys carry no constraint name, so the server picks the names of both
        // constraint and index.
        Exec(QStringLiteral("create table DEPT (ID integer not null primary key, NAME varchar(20))"));
        Exec(QStringLiteral("create table EMP (ID integer not null primary key, DEPT integer)"));
        Exec(QStringLiteral("create index EMP_DEPT on EMP (DEPT)"));
    }
    void Exec(const QString& sql) { Value(sql); }
    // Runs a statement in a transaction of its own; the first value of its first row.
    QString Value(const QString& sql)
    {
        TFIBQuery q;
        q.SetDatabase(FDb->db.get());
        q.SetTransaction(FDb->tr.get());
        // Every statement commits by itself, so the index on EMP is created on a table that is
        // already committed.
        FDb->tr->StartTransaction();
        q.SetSQLText(sql);
        q.ExecQuery();
        // DDL has no row to read and a select may be empty; both give an empty string. Trimming
        // removes the blanks that pad names in the system tables.
        const QString v = q.IsSelect() && !q.Eof() ? q.Fields(0).AsString().trimmed() : QString();
        q.Close();
        FDb->tr->Commit();
        return v;
    }
    std::unique_ptr<test::FibTestDb> FDb;
};

TEST_F(PlanLiveTest, ConstraintIndicesAreAdaptedToTheirConstraintNames)
{
    TIBPlanFrame frame;
    frame.Database = FDb->db.get();
    frame.Transaction = FDb->tr.get();
    QString hostText;
    frame.OnPlanText = [&](QObject*, const QString& text) { hostText = text; };
    // The checks below rely on the server using DEPT's primary key index for this query.
    frame.SQLLines = QStringList{QStringLiteral("select * from EMP E join DEPT D on D.ID = E.DEPT"),
                                 QStringLiteral("where D.ID = 5")};
    frame.ExplainPlan();
    ASSERT_FALSE(frame.PlanText().isEmpty());
    // The unnamed primary key's index is system-named; EMP_DEPT is not.
    const QString index = Value(QStringLiteral(
        "select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = 'DEPT' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    const QString constraint = Value(QStringLiteral(
        "select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = 'DEPT' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    ASSERT_TRUE(index.startsWith(QStringLiteral("RDB$")));
    ASSERT_TRUE(frame.PlanText().contains(index)) << frame.PlanText().toStdString();
    QString expected = frame.PlanText();
    // The expected text is built from names read at run time, as the server chooses them. The
    // opening parenthesis limits the replacement to an index that comes first in its list.
    expected.replace(QLatin1Char('(') + index, QLatin1Char('(') + constraint);
    EXPECT_EQ(frame.AdaptedPlanText(), expected);
    EXPECT_TRUE(hostText.contains(QStringLiteral("Adapted plan:\n")));
    EXPECT_GE(frame.PlanTree()->Count(), 1);

    // A name that is no system index, or names no constraint, stays; quotes cannot escape.
    EXPECT_EQ(GetAdaptedPlan(FDb->db.get(), FDb->tr.get(),
                             QStringLiteral("PLAN (X INDEX (RDB$NOPE' or ''=''))")),
              QStringLiteral("PLAN (X INDEX (RDB$NOPE' or ''=''))"));

    frame.SubstConstraints = false;
    frame.ExplainPlan();
    // hostText still holds the first run's adapted plan until the callback replaces it, so this
    // also proves that the callback ran again.
    EXPECT_FALSE(hostText.contains(QStringLiteral("Adapted plan")));
}

TEST_F(PlanLiveTest, UnionGivesOneRootPerPartAndErrorsGoToTheirPosition)
{
    TIBPlanFrame frame;
    frame.Database = FDb->db.get();
    frame.Transaction = FDb->tr.get();
    frame.SQLLines = QStringList{QStringLiteral("select ID from EMP where DEPT = 1"),
                                 QStringLiteral("union all select ID from DEPT")};
    frame.ExplainPlan();
    // The number of parts is taken from the server's own text, so the test does not depend on how
    // it writes a union's plan.
    const int parts = frame.PlanText().count(QStringLiteral("PLAN"));
    EXPECT_EQ(frame.PlanTree()->Count(), parts) << frame.PlanText().toStdString();
    EXPECT_TRUE(frame.InternalError()->isHidden());

    QString message;
    int line = 0, column = 0;
    frame.OnErrorPosition = [&](QObject*, const QString& m, int l, int c) {
        message = m;
        line = l;
        column = c;
    };
    QString hostText;
    frame.OnPlanText = [&](QObject*, const QString& text) { hostText = text; };
    frame.SQLLines = QStringList{QStringLiteral("select *"), QStringLiteral("  fromm EMP")};
    frame.ExplainPlan();
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 3);
    EXPECT_TRUE(frame.PlanText().isEmpty());
    // The host still gets its text after a failure, with the plan left empty.
    EXPECT_TRUE(hostText.startsWith(QStringLiteral("Plan:\n\n")));

    // Without the host's position callback the error goes to a box.
    frame.OnErrorPosition = nullptr;
    QString boxed;
    frame.OnErrorBox = [&](const QString& m) { boxed = m; };
    frame.ExplainPlan();
    EXPECT_FALSE(boxed.isEmpty());
}

} // namespace
} // namespace harlock
