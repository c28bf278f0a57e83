// The modal report editor: OK and Yes keep the changes, No and Cancel give the caller's
// document back byte for byte; "Edit Query" with the query builder's stand-in sets the SQL
// and the fields the server describes, and does nothing without a query to edit.
#include "reports/IBEditReportF.h"
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "shell/dialogs/dnDialogs.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "tests/reports/ScratchDatabase.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::TScratchDatabase;

namespace {

// Tag="5" marks the query that Edit Query works on; the live test below has a document without it,
// where the command must do nothing.
const char* const QueryReport = R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBDatabase Name="Db1" DatabaseName="x"/>
  <TfrxFIBQuery Name="Q1" UserName="Q" Tag="5" Database="Db1" SQL.Text="select 1 from RDB$DATABASE"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1">
  <TfrxMasterData Name="MasterData1" Top="18" Height="20" DataSet="Q1"/>
</TfrxReportPage></TfrxReport>)";

struct TEditorRun {
    TEditorRun() { InstallReportEditWindows(); }
    ~TEditorRun()
    {
        RemoveReportEditWindows();
        ReportEditorExec = nullptr;
        ReportToolDialogs() = {};
    }
};

TEST(ReportEditor, OnlyOKOrYesKeepTheChanges)
{
    TEditorRun installed;
    struct {
        const char* Case;
        bool Change;
        // How the editor is left.
        bool Ok;
        // The answer given to the question. In rows with Asked 0 the question must not come, so
        // the value there plays no part.
        int Answer;
        // Expected twice over: as the result of EditReportInDesigner() and as the choice between
        // the edited and the earlier bytes. "Cancel after changes, No" asks once, returns false
        // and restores the earlier bytes.
        bool Kept;
        int Asked;
    } const cases[] = {
        {"OK after changes", true, true, 0, true, 0},
        {"Cancel after changes, Yes", true, false, mrYes, true, 1},
        {"Cancel after changes, No", true, false, mrNo, false, 1},
        {"Cancel without changes", false, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TfrxReport report;
        report.LoadFromBytes(QueryReport);
        // Taken from the loaded report and not from QueryReport, because writing a report out need
        // not repeat the text it was read from.
        const QByteArray before = report.SaveToBytes();
        int asked = 0;
        ReportToolDialogs().AskSaveChanges = [&](const QString& text) {
            EXPECT_EQ(text, QStringLiteral("The report has been modified. Do you wish to save changes?"));
            ++asked;
            return c.Answer;
        };
        QByteArray edited;
        ReportEditorExec = [&](TfmBaseEditReport* editor) {
            EXPECT_EQ(editor->GetObjectKind(), 173);
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("Report Editor"));
            if (c.Change) {
                editor->Designer()->InsertBand(QStringLiteral("TfrxReportTitle"));
                editor->Designer()->InsertObject(QStringLiteral("TfrxMemoView"));
                // Reads the caller's report while the editor is open. The editor works directly on
                // that object, so leaving with No has to put the old content back.
                edited = report.SaveToBytes();
            }
            (c.Ok ? editor->buOk : editor->buCancel)->click();
        };
        EXPECT_EQ(EditReportInDesigner(nullptr, &report), c.Kept);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(report.SaveToBytes(), c.Kept ? edited : before);
    }
    // Cancel on the question keeps the editor open; a later OK leaves it.
    TfrxReport report;
    report.LoadFromBytes(QueryReport);
    // Captured by reference, so the runner can change the answer between its two attempts to leave
    // the same editor.
    int answer = mrCancel;
    ReportToolDialogs().AskSaveChanges = [&](const QString&) { return answer; };
    ReportEditorExec = [&](TfmBaseEditReport* editor) {
        editor->show();
        editor->Designer()->InsertBand(QStringLiteral("TfrxPageFooter"));
        editor->buCancel->click();
        EXPECT_TRUE(editor->isVisible());
        // The editor is now left through close() with No, so it goes away and the page footer
        // added above must be gone from the report again.
        answer = mrNo;
        editor->close();
        EXPECT_FALSE(editor->isVisible());
    };
    EXPECT_FALSE(EditReportInDesigner(nullptr, &report));
    EXPECT_EQ(report.FindObject(QStringLiteral("PageFooter1")), nullptr);
    // Without a report there is nothing to edit, and the call returns false instead of opening an
    // editor.
    EXPECT_FALSE(EditReportInDesigner(nullptr, nullptr));
}

TEST(ReportEditor, EditQuerySitsInTheEditMenuAndIsDisabledWithoutTheBuilder)
{
    TEditorRun installed;
    TfrxReport report;
    report.LoadFromBytes(QueryReport);
    TfmIBEditReport editor;
    editor.SetReport(&report);
    const QList<QAction*> edit = editor.Designer()->miEdit->actions();
    // Makes sure that the position exists, since at() must not be called with an index outside the
    // list.
    ASSERT_GT(edit.size(), TfmBaseEditReport::QueryMenuPosition);
    EXPECT_EQ(edit.at(TfmBaseEditReport::QueryMenuPosition), editor.aQueryEdit);
    EXPECT_EQ(editor.aQueryEdit->text(), QStringLiteral("Edit Query"));
    // No database and no builder.
    UnregisterFormCreator(creators::kModalSQLBuilder);
    EXPECT_FALSE(editor.aQueryEdit->isEnabled());
}

class ReportEditorLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        ASSERT_TRUE(scratch.Create(QStringLiteral("reporteditor"), "Editor",
                                   {"create table CUSTOMERS (ID integer not null, NAME varchar(40), CITY varchar(20))"}));
    }
    // The creator registered by the test holds references to its local variables, so it must not
    // outlive the test.
    void TearDown() override { UnregisterFormCreator(creators::kModalSQLBuilder); }
    TScratchDatabase scratch;
};

TEST_F(ReportEditorLive, EditQuerySetsTheSQLAndTheFieldsTheServerDescribes)
{
    QString given;
    QString answer = QStringLiteral("select ID, NAME as CUSTOMER\nfrom CUSTOMERS");
    bool accept = true;
    TMetaDatabase* asked = nullptr;
    // Plays the builder: it notes what it was given and answers through the request. When it
    // refuses, the SQL in the request stays as it came.
    RegisterFormCreator(creators::kModalSQLBuilder, [&](TQueryRequest& request) -> QObject* {
        asked = request.Database;
        given = request.SQL;
        request.Accepted = accept;
        if (accept)
            request.SQL = answer;
        return nullptr;
    });
    struct {
        const char* Case;
        const char* Document;
        bool Accept;
        // A null SQL marks the cases where the builder must not be called and the report must keep
        // its bytes.
        const char* SQL;
        // One "field=alias" pair for each column, with line ends of CR LF. For "NAME as CUSTOMER"
        // the server reports the alias, so the pair is CUSTOMER=CUSTOMER.
        const char* Fields;
        bool Asked;
    } const cases[] = {
        {"accepted", QueryReport, true, "select ID, NAME as CUSTOMER\r\nfrom CUSTOMERS", "ID=ID\r\nCUSTOMER=CUSTOMER", true},
        {"refused", QueryReport, false, "select 1 from RDB$DATABASE", "", true},
        {"no data page", "<TfrxReport><TfrxReportPage Name=\"P\"/></TfrxReport>", true, nullptr, nullptr, false},
        {"no query tagged 5",
         "<TfrxReport><TfrxDataPage Name=\"D\"><TfrxFIBQuery Name=\"Q1\" SQL.Text=\"select 1 from RDB$DATABASE\"/></TfrxDataPage></TfrxReport>",
         true, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        accept = c.Accept;
        asked = nullptr;
        given.clear();
        TfrxReport report;
        report.LoadFromBytes(c.Document);
        const QByteArray before = report.SaveToBytes();
        TfmIBEditReport editor;
        editor.SetDatabase(scratch.Db.get());
        editor.SetReport(&report);
        EXPECT_EQ(editor.aQueryEdit->isEnabled(), c.Asked);
        // Called directly, past the action's enabled state, so the method itself has to cope with
        // a report that has no query to edit.
        editor.aQueryEditExecute();
        EXPECT_EQ(asked != nullptr, c.Asked);
        if (!c.SQL) {
            EXPECT_EQ(report.SaveToBytes(), before);
            continue;
        }
        EXPECT_EQ(asked, scratch.Db.get());
        EXPECT_EQ(given, QStringLiteral("select 1 from RDB$DATABASE"));
        TfrxComponent* query = report.FindObject(QStringLiteral("Q1"));
        EXPECT_EQ(query->Prop(QStringLiteral("SQL.Text")), QString::fromLatin1(c.SQL));
        EXPECT_EQ(query->Prop(QStringLiteral("FieldAliases.Text")), QString::fromLatin1(c.Fields));
        // Refusing in the builder must not mark the report as changed.
        EXPECT_EQ(editor.Designer()->Modified(), c.Accept);
        if (c.Accept) {
            // One undo step gives the query back as it was.
            editor.Designer()->Undo();
            EXPECT_EQ(report.SaveToBytes(), before);
        }
    }
}

} // namespace
