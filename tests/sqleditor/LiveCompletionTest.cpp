// Completion of the text frame against a live database through the program's server object.
#include "sqleditor/EditFm.h"

#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/servers/ServersTestSupport.h"

#include <QApplication>

using namespace harlock;
using namespace harlock::test;

namespace {

// Each object comes after what it depends on: the view after its table, the package body after its
// header.
const char* const kSchema[] = {
    "CREATE TABLE EMPLOYEE (EMP_NO INTEGER NOT NULL, FIRST_NAME VARCHAR(20), DEPT_NO INTEGER)",
    "CREATE VIEW V_NAMES (EMP_NO, FIRST_NAME) AS SELECT EMP_NO, FIRST_NAME FROM EMPLOYEE",
    "CREATE PROCEDURE P_RAISE (EMP INTEGER, PCT NUMERIC(5,2)) AS BEGIN END",
    "CREATE PROCEDURE P_NONE AS BEGIN END",
    "CREATE PACKAGE PKG AS BEGIN PROCEDURE PKG_PROC (A INTEGER); FUNCTION PKG_FUNC RETURNS INTEGER; END",
    "CREATE PACKAGE BODY PKG AS BEGIN PROCEDURE PKG_PROC (A INTEGER) AS BEGIN END "
    "FUNCTION PKG_FUNC RETURNS INTEGER AS BEGIN RETURN 1; END END",
};

// Needs two fixtures at once. ServersTest is the base; the live database fixture is a member that
// SetUp and TearDown drive by hand, since gtest runs only the outer one.
struct LiveCompletion : ServersTest {
    struct TFixture : LiveDatabaseTest {
        TFixture() : LiveDatabaseTest("sqleditor_completion", "completion", kSchema) {}
        // TestBody is pure virtual in gtest, so an object can only be made once it is overridden.
        void TestBody() override {}
    };
    std::unique_ptr<TFixture> Fixture;

    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        InstallEditorKeyMapping(nullptr);
        Fixture = std::make_unique<TFixture>();
        Fixture->SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure inside the inner
        // SetUp has to be looked for here before db is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Fixture->db.Connect());
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp ended early, and Fixture may then still be null.
        if (Fixture)
            Fixture->TearDown();
        Fixture.reset();
        ServersTest::TearDown();
    }
};

TEST_F(LiveCompletion, AfterAnAliasTheFieldsFollowTheAllEntry)
{
    std::unique_ptr<TEditFrame> frame(CreateForm<TEditFrame>(nullptr));
    frame->SetDatabase(&Fixture->db);
    struct Case {
        const char* Text;
        int Column;
        QStringList Names;
    } cases[] = {
        {"select e.\nfrom EMPLOYEE e", 9, {"*", "EMP_NO", "FIRST_NAME", "DEPT_NO"}},
        {"select v.\nfrom V_NAMES v", 9, {"*", "EMP_NO", "FIRST_NAME"}},
        {"select n.\nfrom NOSUCH n", 9, {}},
        {"select PKG.\nfrom RDB$DATABASE", 11, {"PKG_PROC", "PKG_FUNC"}}, // procedures, then functions
    };
    for (const Case& c : cases) {
        frame->SetText(QString::fromLatin1(c.Text));
        // The column counts from 0 and puts the caret right after the dot: "select e." has 9
        // characters, "select PKG." 11.
        frame->smmEdit()->SetCaretPos(QPoint(c.Column, 0));
        QStringList names;
        QString allCaption;
        for (const TCompletionEntry& entry : frame->CompletionEntries()) {
            names << entry.Name;
            if (entry.Name == QLatin1String("*"))
                allCaption = entry.Caption;
        }
        // The first entry is compared by place, the rest sorted, so their order is left open. For
        // NOSUCH both lists are expected empty; value(0) and mid(1) then give empty results
        // instead of reading out of range.
        QStringList sortedExpected = c.Names.mid(1);
        QStringList sortedNames = names.mid(1);
        sortedExpected.sort();
        sortedNames.sort();
        EXPECT_EQ(names.value(0), c.Names.value(0)) << c.Text;
        EXPECT_EQ(sortedNames, sortedExpected) << c.Text;
        if (c.Names.value(0) == QLatin1String("*")) {
            EXPECT_TRUE(allCaption.endsWith("<ALL>")) << allCaption.toStdString();
        }
    }
}

TEST_F(LiveCompletion, ParameterHintsOfFunctionsAndProcedures)
{
    std::unique_ptr<TEditFrame> frame(CreateForm<TEditFrame>(nullptr));
    frame->SetDatabase(&Fixture->db);
    frame->show();
    frame->smmEdit()->setFocus();
    QApplication::setActiveWindow(frame.get());
    // The comma moves the bold argument from EMP to PCT. The name is found in lower case too, and
    // the unknown routine opens no hint.
    const struct {
        const char* Text; // the caret at the end
        bool Shown;
        const char* Bold; // the argument in bold; empty: the no-parameters text
    } cases[] = {
        {"execute procedure P_RAISE(1, ", true, "PCT : NUMERIC(5, 2)"},
        {"execute procedure p_raise(", true, "EMP : INTEGER"},
        {"execute procedure P_NONE(", true, ""},
        {"select NO_SUCH_ROUTINE(", false, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        frame->SetText(text);
        frame->smmEdit()->SetSelStart(text.size());
        frame->smmEdit()->ExecCommand(1010);
        ASSERT_EQ(frame->ParameterHintShowing(), c.Shown) << c.Text;
        if (!c.Shown)
            continue;
        const QString html = frame->ParamCompletion()->Html();
        if (*c.Bold)
            EXPECT_TRUE(html.contains(QStringLiteral("<b>") + QString::fromLatin1(c.Bold) + QStringLiteral("</b>")))
                << html.toStdString();
        else
            EXPECT_EQ(html, frame->NoParamStr);
        // A hint left open could make ParameterHintShowing true for the next case, even for the
        // unknown routine that expects none.
        frame->CloseParameterHint();
    }
    // A built-in function, and the hint after choosing it from the list.
    frame->SetText(QStringLiteral("select substring("));
    // 17 is the length of the text, so the caret stands after the bracket, and the hint must start
    // with its first argument in bold.
    frame->smmEdit()->SetSelStart(17);
    frame->smmEdit()->ExecCommand(1010);
    ASSERT_TRUE(frame->ParameterHintShowing());
    EXPECT_TRUE(frame->ParamCompletion()->Html().startsWith(QLatin1String("<b>"))) << frame->ParamCompletion()->Html().toStdString();
}

} // namespace
