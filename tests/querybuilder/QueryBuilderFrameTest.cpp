// The query builder frame without a server: the tables of its text rules, its pages and the
// enabling of its actions, and the plan reader.

#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/QBWindow.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// The result is a set of bits: 1 for a DELETE without WHERE, 2 for such an UPDATE, 3 for both.
// Each statement of a script is judged by itself: in "DELETE FROM T WHERE A = 1; UPDATE T SET A =
// 1" the WHERE of the first does not cover the second, so 2 remains.
TEST(QueryBuilderFrameRules, DangerousStatementsNeedAWhere)
{
    struct Case {
        const char* text;
        int kinds;
    };
    const Case cases[] = {
        {"DELETE FROM T", 1},
        {"delete from T", 1},
        {"DeLeTe FrOm T WHERE A = 1", 0},
        {"UPDATE T SET A = 1", 2},
        {"update T set A = 1 where B = 2", 0},
        {"SELECT * FROM T", 0},
        {"DELETE FROM T; UPDATE T SET A = 1", 3},
        {"DELETE FROM T WHERE A = 1; UPDATE T SET A = 1", 2},
        // Words inside texts and comments are no key words.
        {"SELECT 'DELETE FROM T' FROM RDB$DATABASE", 0},
        {"/* delete from t */ SELECT 1 FROM RDB$DATABASE", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DangerousStatementKinds(QString::fromLatin1(c.text)), c.kinds) << c.text;
}

// Terminators and blanks can alternate at the end, as in "T ;  ;  ", so the cutting has to go on
// until neither is left. A terminator inside a text literal is not at the end and stays, and an
// empty text gives an empty text.
TEST(QueryBuilderFrameRules, TrailingTerminatorsAndBlanksAreCut)
{
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"select 1 from T ;  ;  \r\n", "select 1 from T"},
        {"select 1 from T;;", "select 1 from T"},
        {"select 1 from T   \t", "select 1 from T"},
        {"select ';' from T", "select ';' from T"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimTrailingTerminators(QString::fromLatin1(c.text), QStringLiteral(";")),
                  QString::fromLatin1(c.result))
            << c.text;
}

// One stored number holds both parts: 0x8000 marks a closed splitter and the rest is the position.
// A position beyond the maximum is replaced by a third of the maximum: 1500 of 1200 gives 400, and
// 900 of 800 gives 266, the fraction dropped. The closed mark survives that replacement, as the
// last case shows.
TEST(QueryBuilderFrameRules, StoredSplitterValues)
{
    struct Case {
        int stored;
        int maximum;
        bool closed;
        int position;
    };
    const Case cases[] = {
        {0x8000 + 150, 1200, true, 150},
        {1500, 1200, false, 400},
        {150, 1200, false, 150},
        {0x8000 + 900, 800, true, 266},
    };
    for (const Case& c : cases) {
        const TQBSplitterState state = DecodeSplitterValue(c.stored, c.maximum);
        EXPECT_EQ(state.Closed, c.closed) << c.stored;
        EXPECT_EQ(state.Position, c.position) << c.stored;
    }
    // Encoding is the way back: 150 stays 150 when open and becomes 0x8000 + 150 when closed.
    EXPECT_EQ(EncodeSplitterValue(true, 150), 0x8000 + 150);
    EXPECT_EQ(EncodeSplitterValue(false, 150), 150);
}

// The entry turns a bare line feed into CRLF, drops the blanks at the end and closes the statement
// with one terminator. "COMMIT WORK;" already has its own and must not get a second.
TEST(QueryBuilderFrameRules, LogEntryIsCRLFWithTerminatorAndMaskedPassword)
{
    EXPECT_EQ(SQLLogEntry(QStringLiteral("select 1\nfrom T  "), QStringLiteral(";"), QStringLiteral("STAMP")),
              QStringLiteral("\r\n/*------ STAMP --------*/\r\n\r\nselect 1\r\nfrom T;\r\n"));
    EXPECT_EQ(SQLLogEntry(QStringLiteral("COMMIT WORK;"), QStringLiteral(";"), QStringLiteral("S")),
              QStringLiteral("\r\n/*------ S --------*/\r\n\r\nCOMMIT WORK;\r\n"));
    // Only the absence of the password is checked, not what is written in its place.
    const QString masked =
        SQLLogEntry(QStringLiteral("CREATE USER U PASSWORD 'secret'"), QStringLiteral(";"), QStringLiteral("S"));
    EXPECT_FALSE(masked.contains(QStringLiteral("secret"))) << masked.toStdString();
}

// A plain name or a well-formed quoted one passes unchanged, with doubled quotes inside allowed.
// The fourth name begins and ends with a quote but has a single one in the middle, so it is no
// identifier: its three quotes are doubled and a new pair goes round the whole.
TEST(QueryBuilderFrameRules, FieldSourceNamesAreOneIdentifier)
{
    struct Case {
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"EMPLOYEE", "EMPLOYEE"},
        {"\"Mixed Case\"", "\"Mixed Case\""},
        {"\"with \"\"quote\"\"\"", "\"with \"\"quote\"\"\""},
        // Not one identifier: quoted as a whole, so nothing reaches the statement as SQL.
        {"\"A\" WHERE 1=1; --\"", "\"\"\"A\"\" WHERE 1=1; --\"\"\""},
        {"T WHERE 1=1 --", "\"T WHERE 1=1 --\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIBQueryBuilderFrame::FieldSourceName(QString::fromLatin1(c.name), nullptr),
                  QString::fromLatin1(c.result))
            << c.name;
}

// ---------------------------------------------------------------------------
// Plans

QString Dump(const std::vector<TQBPlanRow>& rows)
{
    // One line for each row: its link, "<" and its parent's link, "k" and the kind, then
    // operation, object type, object name, alias and fields between bars. The five texts go in
    // with one arg call, so a percent sign with a digit in a name is not taken for a place marker
    // by a later call.
    QStringList lines;
    for (const TQBPlanRow& r : rows)
        lines << QStringLiteral("%1<%2 k%3 %4|%5|%6|%7|%8")
                     .arg(r.Link)
                     .arg(r.Parent)
                     .arg(r.Kind)
                     .arg(r.Operation, r.ObjectType, r.ObjectName, r.Alias, r.Fields);
    return lines.join(u'\n');
}

// Links count up from 0 in reading order and run on over several plans. The word PLAN makes a root
// with parent -1, and what stands inside brackets hangs below the word before them.
TEST(QueryBuilderPlanReader, PlansBecomeLinkedRows)
{
    TQBPlanLookup lookup;
    // The lookup gets the number of the plan and the name used in it. An empty answer means the
    // name is not known, and the row then keeps the plan's own word, as T and A do in the cases
    // below.
    lookup.Relation = [](int plan, const QString& object) {
        if (object == QLatin1String("E"))
            return QStringLiteral("EMPLOYEE");
        // D is known in plan 0 only. In the text with two plans the first D therefore becomes DEPT
        // and the second stays D, which proves that the plan number is passed on.
        if (object == QLatin1String("D") && plan == 0)
            return QStringLiteral("DEPT");
        return QString();
    };
    // The relation is put into the answer so that the rows show which name the reader passed:
    // "DEPT:RDB$PRIMARY1_F" means the table found by the first lookup, not the alias D.
    lookup.IndexFields = [](const QString& relation, const QString& index) {
        return relation + u':' + index + QStringLiteral("_F");
    };
    struct Case {
        const char* plan;
        const char* rows;
    };
    // In the first case PLAN is row 0, JOIN row 1 below it, and the two tables are rows 2 and 3
    // below JOIN. The index is a row of its own, 4, below the table that uses it. With two
    // indexes, as in the SORT case, both hang below the same table.
    const Case cases[] = {
        {"PLAN JOIN (E NATURAL, D INDEX (RDB$PRIMARY1))",
         "0<-1 k14 PLAN||||\n1<0 k13 JOIN||||\n2<1 k15 NATURAL|Table|EMPLOYEE|E|\n"
         "3<1 k10 INDEX|Table|DEPT|D|\n4<3 k5 RDB$PRIMARY1|Index|RDB$PRIMARY1||DEPT:RDB$PRIMARY1_F"},
        {"PLAN SORT (T INDEX (I1, I2))",
         "0<-1 k14 PLAN||||\n1<0 k3 SORT||||\n2<1 k10 INDEX|Table|T|T|\n3<2 k5 I1|Index|I1||T:I1_F\n"
         "4<2 k5 I2|Index|I2||T:I2_F"},
        {"PLAN (T ORDER IX)", "0<-1 k14 PLAN||||\n1<0 k9 ORDER|Table|T|T|\n2<1 k5 IX|Index|IX||T:IX_F"},
        {"PLAN HASH (A NATURAL, B NATURAL)",
         "0<-1 k14 PLAN||||\n1<0 k2 HASH||||\n2<1 k15 NATURAL|Table|A|A|\n3<1 k15 NATURAL|Table|B|B|"},
        // A view's table: alias chain before the table.
        {"PLAN (V T NATURAL)", "0<-1 k14 PLAN||||\n1<0 k15 NATURAL|Table|T|V|"},
        // Two plans (a UNION): the second uses the lookup of its own index.
        {"PLAN (D NATURAL)\nPLAN (D NATURAL)",
         "0<-1 k14 PLAN||||\n1<0 k15 NATURAL|Table|DEPT|D|\n2<-1 k14 PLAN||||\n3<2 k15 NATURAL|Table|D|D|"},
        {"PLAN MERGE (SORT (A NATURAL), SORT (B NATURAL))",
         "0<-1 k14 PLAN||||\n1<0 k2 MERGE||||\n2<1 k3 SORT||||\n3<2 k15 NATURAL|Table|A|A|\n"
         "4<1 k3 SORT||||\n5<4 k15 NATURAL|Table|B|B|"},
    };
    for (const Case& c : cases) {
        std::vector<TQBPlanRow> rows;
        ReadQueryPlan(QString::fromLatin1(c.plan), lookup, rows);
        EXPECT_EQ(Dump(rows), QString::fromLatin1(c.rows)) << c.plan;
    }
}

TEST(QueryBuilderPlanReader, UnexpectedWordsAreIncorrectPlans)
{
    // Each text breaks one rule: an unknown access word, a bracket never closed, an unknown join
    // word, a table without access, an index list without brackets, and two index names without a
    // comma.
    const char* bad[] = {
        "PLAN (T SCAN)",
        "PLAN JOIN (T NATURAL",
        "PLAN LOOP (T NATURAL)",
        "PLAN (T)",
        "PLAN (T INDEX I1)",
        "PLAN (T INDEX (I1 I2))",
    };
    for (const char* plan : bad) {
        std::vector<TQBPlanRow> rows;
        try {
            // The lookup is left at its defaults here, since the fault is in the words and no
            // names need to be found.
            ReadQueryPlan(QString::fromLatin1(plan), {}, rows);
            // Reached only when the reader took the text without throwing.
            ADD_FAILURE() << "read " << plan;
        } catch (const EExplainQueryError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Incorrect plan of query")) << plan;
            // What was read before the fault stays.
            EXPECT_FALSE(rows.empty()) << plan;
        }
    }
}

// ---------------------------------------------------------------------------
// The frame without a database

struct QueryBuilderFrameTest : ::testing::Test {
    // The frame gets no database. Its questions and errors go to lists through the hooks, because
    // a real box would wait for a user and stop the run. The answer to a question is No unless a
    // test changes it.
    void SetUp() override
    {
        if (!GetAppSettings())
            CreateAppSettings();
        frame.reset(CreateForm<TIBQueryBuilderFrame>());
        frame->resize(800, 600);
        frame->OnAskYesNo = [this](const QString& message) {
            asked << message;
            return answer;
        };
        frame->OnShowError = [this](const QString& message) { errors << message; };
    }
    std::unique_ptr<TIBQueryBuilderFrame> frame;
    QStringList asked;
    QStringList errors;
    bool answer = false;
};

// The script has both dangerous kinds, and the answer is No. Exactly one question may come, the
// one about DELETE, and RunQuery reports that nothing was started.
TEST_F(QueryBuilderFrameTest, NoToTheDeleteQuestionStopsBeforeTheUpdateQuestion)
{
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("delete from T; update T set A = 1"));
    EXPECT_FALSE(frame->RunQuery());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("DELETE query without WHERE"))) << asked[0].toStdString();
}

// A new frame stands on page 1. Page 0 is the Edit page, where the statement is read with its
// trailing terminators cut.
TEST_F(QueryBuilderFrameTest, PageKindsAndEditText)
{
    EXPECT_EQ(frame->GetActivePageKind(), 1);
    frame->SetActivePageKind(0);
    EXPECT_EQ(frame->GetActivePageKind(), 0);
    frame->frmEdit->SetText(QStringLiteral("select 1 from T ;  ;  "));
    EXPECT_EQ(frame->GetEditSQL(), QStringLiteral("select 1 from T"));
    EXPECT_EQ(frame->GetCurrentSQL(), QStringLiteral("select 1 from T"));
    frame->SetActivePageKind(2);
    EXPECT_EQ(frame->GetActivePageKind(), 2);
    // A number that belongs to no page is ignored: the frame stays on page 2.
    frame->SetActivePageKind(7);
    EXPECT_EQ(frame->GetActivePageKind(), 2);
}

// Running from the Edit page needs a text, while loading SQL and clearing work on an empty one
// too. Saving a diagram is offered on page 1 only.
TEST_F(QueryBuilderFrameTest, ActionsFollowThePage)
{
    struct Case {
        int page;
        const char* text;
        bool run, loadSQL, saveDiagram, clear;
    };
    const Case cases[] = {
        {0, "", false, true, false, true},
        {0, "select 1 from T", true, true, false, true},
        {1, "", false, false, true, true},
        {2, "select 1 from T", false, false, false, false},
    };
    for (const Case& c : cases) {
        // The text is put in on the Edit page before the switch, so each case starts from the same
        // place and does not inherit the text or page of the one before.
        frame->SetActivePageKind(0);
        frame->frmEdit->SetText(QString::fromLatin1(c.text));
        frame->SetActivePageKind(c.page);
        // The update is called directly, so the check does not depend on an event loop becoming
        // idle.
        frame->ObjectActionsUpdate();
        EXPECT_EQ(frame->aRunQuery->isEnabled(), c.run) << c.page << c.text;
        EXPECT_EQ(frame->aLoadSQL->isEnabled(), c.loadSQL) << c.page;
        EXPECT_EQ(frame->aSaveDiagram->isEnabled(), c.saveDiagram) << c.page;
        EXPECT_EQ(frame->aClearQuery->isEnabled(), c.clear) << c.page;
        // Without a database there is neither a transaction to commit nor a run to cancel, on any
        // of these pages.
        EXPECT_FALSE(frame->aCommitTransaction->isEnabled());
        EXPECT_FALSE(frame->aCancel->isEnabled());
    }
}

// There are two ways to the diagram. SetSQLText gives up quietly: it falls back to the Edit page,
// keeps the text unchanged and marks it as modified. Choosing page 1 is the user's own wish, so
// there the failure is reported.
TEST_F(QueryBuilderFrameTest, ATextTheDiagramCannotTakeStaysOnTheEditPageWithoutABox)
{
    frame->SetSQLText(QStringLiteral("select from where"));
    EXPECT_EQ(frame->GetActivePageKind(), 0);
    EXPECT_TRUE(frame->frmEdit->Modified());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(frame->GetSQLText(), QStringLiteral("select from where"));
    // Going to the Builder page shows the parser's error and stays on the Edit page.
    frame->SetActivePageKind(1);
    EXPECT_EQ(frame->GetActivePageKind(), 0);
    // One error in all: the parser was asked twice, but only the switch of the page may speak.
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Query Builder can't visualize the query.\r\nParser error: ")))
        << errors[0].toStdString();
}

} // namespace
} // namespace harlock
