// The view editor on a scratch database: views created and altered reach the system
// tables, a changed view runs on Results under its own column names, the check option is
// left out of the run, the Precompile setting decides which texts open the visual editor,
// a "*" list keeps the columns read-only, and a long Performance run ends on Cancel.
#include "dataview/grid/BaseDataFm.h"
#include "dataview/results/ResultsFm.h"
#include "dataview/run/IBDataFm.h"
#include "objeditors/ViewViewF.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "settings/IBOptions.h"
#include "sqleditor/EditFm.h"
#include "subeditors/ParametersFm.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "tests/support/Eventually.h"
#include "widgets/treelist/TreeList.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

using namespace harlock;

namespace {

// Runs the view editor against a live database with two small tables and two views, and checks
// both what reaches the system tables and what the window shows. SetUp replaces the parts that
// would wait for a user, the data frame's questions and the error box, and saves the Precompile
// setting; TearDown undoes this after deleting the editors. Tests get an editor from Open for a
// stored view or from New for a statement's text, and RunResults runs the view by switching to the
// Results tab and reads back the column names.
class ViewEditorLive : public test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        if (!test::FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        // V1 names its columns K and VAL over ID and V, so a test can tell whether a run used the
        // view's names or those of its select.
        MakeDatabase("vieweditor", {
                                       "create table T1 (ID integer, V integer)",
                                       "create table T2 (ID integer, W varchar(10))",
                                       "insert into T1 values (1, 10)",
                                       "insert into T1 values (2, 20)",
                                       "insert into T2 values (1, 'one')",
                                       "create view V1 (K, VAL) as select ID, V from T1",
                                       "create view V_STAR as select * from T1",
                                   });
        TfmDBObject::ReloadRetryDelayMs() = 10;
        // Data frames made during the test answer any question with 0, so no dialog holds up the
        // run.
        SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            auto* frame = new TIBDataFrame(owner);
            frame->OnAsk = [](const QString&, const QStringList&) { return 0; };
            return frame;
        });
        // The prefix tells these texts from others collected in boxes. The handler captures this
        // fixture, so TearDown clears it.
        ObjectEditorDialogs().Error = [this](const QString& text) { boxes << "error:" + text; };
        // Precompile belongs to shared settings, so its value is kept here and put back in
        // TearDown, even when a test changes it and then fails.
        if (TIBStoredProcOptions* options = Options())
            savedPrecompile = options->Precompile;
    }
    void TearDown() override
    {
        // The editors go first, while the database, the error handler and the frame factory are
        // still in place. Deleting through a null QPointer does nothing.
        for (const QPointer<TfmViewView>& editor : editors)
            delete editor.data();
        editors.clear();
        if (TIBStoredProcOptions* options = Options())
            options->Precompile = savedPrecompile;
        ObjectEditorDialogs().Error = nullptr;
        SetDataFrameFactory({});
        TLiveDialogTest::TearDown();
    }
    // Points into the application's own settings, not a copy: a change through it lasts until it
    // is set back. Null when there are no application settings.
    static TIBStoredProcOptions* Options()
    {
        TIBAppSettings* settings = GetAppSettings();
        return settings ? settings->GetToolOptions()->GetObjEditors()->GetStoredProc() : nullptr;
    }
    // Lists the editor before returning it, so it is deleted even if the test fails on its next
    // line.
    TfmViewView* Make()
    {
        auto* editor = new TfmViewView;
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        editor->resize(900, 700);
        editors.push_back(editor);
        return editor;
    }
    // A failed open is recorded, but the editor is still returned, so the test goes on with it.
    TfmViewView* Open(const QString& name)
    {
        TfmViewView* editor = Make();
        EXPECT_TRUE(editor->OpenObject(name, db));
        return editor;
    }
    // The name and columns come from the statement: CREATE VIEW V_NEW (A, B) fills the name field
    // with V_NEW and the field list with A and B.
    TfmViewView* New(const QString& text)
    {
        TfmViewView* editor = Make();
        editor->NewObjectFromText(db, QString(), text);
        return editor;
    }
    // The Results tab shown and its rows fetched: the grid's field names.
    QStringList RunResults(TfmViewView* editor)
    {
        // Switching to the tab is what starts the run. If Results is already the current tab
        // nothing changes, so a second run needs another tab in between.
        editor->Pages->setCurrentWidget(editor->tsResults);
        TResultsFrame* results = editor->ExistingResultsPane();
        EXPECT_NE(results, nullptr);
        // EXPECT_NE records a failure but doesn't return, so the null pane has to be stopped here.
        if (!results)
            return {};
        // The dataset is read only once its worker has ended.
        EXPECT_EVENTUALLY(results->Grid() && !results->IsResultsBusy() && results->Grid()->qData() &&
                              results->Grid()->qData()->Active(),
                          20000);
        // The wait above can time out and let the code go on, hence the null checks. Fields with
        // DB_KEY in their name are row keys, not columns of the view, and are left out.
        QStringList names;
        if (TpFIBDataSet* data = results->Grid() ? results->Grid()->qData() : nullptr)
            for (int i = 0; i < data->FieldCount(); ++i)
                if (!data->Field(i)->FieldName().contains(QStringLiteral("DB_KEY")))
                    names << data->Field(i)->FieldName();
        return names;
    }
    // Reads the select as the server stored it, without the CREATE VIEW head; outer white space is
    // trimmed so that it doesn't count in the comparison.
    QString Source(const QString& view)
    {
        return One("select rdb$view_source from rdb$relations where rdb$relation_name = '" + view + "'").trimmed();
    }
    QList<QPointer<TfmViewView>> editors;
    bool savedPrecompile = true;
};

} // namespace

TEST_F(ViewEditorLive, AViewIsCreatedAndAltered)
{
    TfmViewView* editor = New(QStringLiteral("CREATE VIEW V_NEW (A, B) AS\r\nselect ID, V from T1;"));
    EXPECT_EQ(editor->edName->text(), QStringLiteral("V_NEW"));
    EXPECT_EQ(editor->FieldNames(), (QStringList{"A", "B"}));
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString();
    // The semicolon that ended the typed statement is not part of the stored select.
    EXPECT_EQ(Source("V_NEW"), QStringLiteral("select ID, V from T1"));
    EXPECT_EQ(One("select count(*) from rdb$relation_fields where rdb$relation_name = 'V_NEW'").trimmed(),
              QStringLiteral("2"));

    TfmViewView* again = Open(QStringLiteral("V_NEW"));
    ASSERT_TRUE(again->IsVisualEditor());
    // In the visual editor the text holds the select alone; the name and columns have their own
    // controls.
    again->frmEdit->SetText(QStringLiteral("select ID, V from T1 where ID > 1"));
    // The quotes have to come back single, which shows they were escaped on the way to the server.
    again->SetDescriptionText(QStringLiteral("Rows 'above' one"));
    ASSERT_TRUE(again->Compile()) << boxes.join("\n").toStdString();
    EXPECT_EQ(Source("V_NEW"), QStringLiteral("select ID, V from T1 where ID > 1"));
    EXPECT_EQ(One("select rdb$description from rdb$relations where rdb$relation_name = 'V_NEW'").trimmed(),
              QStringLiteral("Rows 'above' one")) << run.join("\n").toStdString();
}

TEST_F(ViewEditorLive, AChangedViewRunsUnderItsColumnNames)
{
    TfmViewView* editor = Open(QStringLiteral("V1"));
    ASSERT_TRUE(editor->IsVisualEditor());
    editor->frmEdit->SetText(QStringLiteral("select ID, V from T1 where ID > 0"));
    // The run depends on this state: a modified view runs from its edited select, an unmodified
    // one is read by name, as the end of this test shows.
    ASSERT_TRUE(editor->GetModifiedState());
    EXPECT_EQ(RunResults(editor), (QStringList{"K", "VAL"})) << editor->LastResultsSQL().toStdString();
    // With a single table in the select, that table is handed on as the relation of the results.
    EXPECT_EQ(editor->LastResultsRelation(), QStringLiteral("T1"));

    // A join hands no relation on.
    editor->Pages->setCurrentWidget(editor->tsObject);
    editor->frmEdit->SetText(QStringLiteral("select a.ID, b.W from T1 a join T2 b on a.ID = b.ID"));
    EXPECT_EQ(RunResults(editor), (QStringList{"K", "VAL"})) << editor->LastResultsSQL().toStdString();
    EXPECT_TRUE(editor->LastResultsRelation().isEmpty());

    // The unchanged view is read by its name.
    TfmViewView* stored = Open(QStringLiteral("V1"));
    // The names are the same as for the edited text, but here the relation is the view itself, V1
    // instead of T1.
    EXPECT_EQ(RunResults(stored), (QStringList{"K", "VAL"}));
    EXPECT_EQ(stored->LastResultsRelation(), QStringLiteral("V1"));
    EXPECT_EQ(stored->ExistingResultsPane()->Grid()->TableName(), QStringLiteral("V1"));
}

TEST_F(ViewEditorLive, TheCheckOptionIsLeftOutOfTheRun)
{
    TfmViewView* editor = Open(QStringLiteral("V1"));
    // The line break, tab, double blank and mixed case see to it that the clause is recognised by
    // its words, not by a fixed string.
    editor->frmEdit->SetText(QStringLiteral("select ID, V from T1 where ID > 0 WITH\r\n\tcheck  OPTION"));
    EXPECT_EQ(RunResults(editor), (QStringList{"K", "VAL"})) << editor->ErrorText().toStdString();
    // The executed SQL is checked as well as the result, in any letter case.
    EXPECT_FALSE(editor->LastResultsSQL().contains(QStringLiteral("check"), Qt::CaseInsensitive))
        << editor->LastResultsSQL().toStdString();
    EXPECT_FALSE(editor->HasError()) << editor->ErrorText().toStdString();
}

TEST_F(ViewEditorLive, WithoutPrecompileOnlyTheColumnCountStopsTheVisualEditor)
{
    TIBStoredProcOptions* options = Options();
    ASSERT_NE(options, nullptr);
    // NOPE is no column of T1, which is found only when the text is precompiled, so the first two
    // cases differ in the setting alone. The third names two columns for a select of one and is
    // refused even with Precompile off.
    struct Case {
        bool precompile;
        const char* text;
        bool visual;
    } cases[] = {
        {false, "CREATE VIEW V_BAD (A) AS select NOPE from T1", true},
        {true, "CREATE VIEW V_BAD (A) AS select NOPE from T1", false},
        {false, "CREATE VIEW V_BAD (A, B) AS select ID from T1", false},
    };
    for (const Case& c : cases) {
        // Has to be set before New, which decides on the visual editor as it takes the text.
        options->Precompile = c.precompile;
        TfmViewView* editor = New(QString::fromLatin1(c.text));
        EXPECT_EQ(editor->IsVisualEditor(), c.visual) << c.text << " precompile " << c.precompile << " "
                                                      << editor->ErrorText().toStdString();
    }
}

TEST_F(ViewEditorLive, AStarListKeepsTheColumnsReadOnly)
{
    TfmViewView* editor = Open(QStringLiteral("V_STAR"));
    // Going to the text and back makes the editor take the columns from the whole statement again.
    ASSERT_TRUE(editor->ShowTextEditor());
    ASSERT_TRUE(editor->ShowVisualEditor()) << editor->ErrorText().toStdString();
    EXPECT_TRUE(editor->IsSelectStar());
    ASSERT_NE(editor->ParameterFrame(), nullptr);
    EXPECT_TRUE(editor->ParameterFrame()->tlFieldsName->Properties.ReadOnly);

    // The same steps on a view with a written column list, to show that it is the star that locks
    // the names.
    TfmViewView* named = Open(QStringLiteral("V1"));
    ASSERT_TRUE(named->ShowTextEditor());
    ASSERT_TRUE(named->ShowVisualEditor());
    EXPECT_FALSE(named->IsSelectStar());
    EXPECT_FALSE(named->ParameterFrame()->tlFieldsName->Properties.ReadOnly);
}

TEST_F(ViewEditorLive, ALongPerformanceRunEndsOnCancel)
{
    // Well over a million rows of a cross join of the system tables.
    TfmViewView* editor = New(QStringLiteral("CREATE VIEW V_BIG (A) AS select a.rdb$field_name from rdb$fields a, "
                                             "rdb$fields b, rdb$relations c"));
    ASSERT_TRUE(editor->IsVisualEditor()) << editor->ErrorText().toStdString();
    // The cross join returns the product of the three row counts, so 100 rows in each would just
    // miss the limit. Without enough rows the run could end before the timer gets to cancel it.
    ASSERT_GT(One("select count(*) from rdb$fields").toLongLong() * One("select count(*) from rdb$fields").toLongLong() *
                  One("select count(*) from rdb$relations").toLongLong(),
              1000000);
    bool sawRunning = false;
    QTimer cancel;
    cancel.setInterval(500);
    // Ticks arrive while the tab switch below is still busy with the run. A tick that comes before
    // the run has started does nothing, and the next one tries again.
    QObject::connect(&cancel, &QTimer::timeout, editor, [&] {
        if (editor->IsPerformanceRunning()) {
            sawRunning = true;
            editor->CancelPerformanceRun();
        }
    });
    cancel.start();
    QElapsedTimer clock;
    clock.start();
    // Returns only after the run has ended, so the timer can be stopped on the next line and the
    // flag checked.
    editor->Pages->setCurrentWidget(editor->tsPerformance);
    cancel.stop();
    // Without this the test would also pass if the run had ended by itself before the first tick.
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(editor->IsPerformanceRunning());
    EXPECT_LT(clock.elapsed(), 60000);
    // The window goes on: the Results tab still runs.
    editor->Pages->setCurrentWidget(editor->tsObject);
    editor->frmEdit->SetText(QStringLiteral("select ID from T1"));
    editor->edName->setText(QStringLiteral("V_BIG"));
    // The column is A from the view's list, though the new select returns ID.
    EXPECT_EQ(RunResults(editor), (QStringList{"A"}));
}

TEST_F(ViewEditorLive, AQueryResultBecomesANewViewOfItsVisibleColumns)
{
    TpFIBDataSet* query = db->CreateDataSet(QStringLiteral("select ID, V from T1"));
    ASSERT_NE(query, nullptr);
    // Frees the dataset however the test body ends, a failed ASSERT included. The editor is
    // deleted later, in TearDown, and so outlives the query.
    const auto free = qScopeGuard([&] { db->FreeDataSet(query); });
    query->Open();
    ASSERT_NE(query->FindField(QStringLiteral("V")), nullptr);
    // Hidden after opening, so V is still in the dataset and only its visibility keeps it out of
    // the view.
    query->FindField(QStringLiteral("V"))->SetVisible(false);
    QPointer<TfmDBObject> made = CreateViewFromQuery(db, query);
    auto* editor = qobject_cast<TfmViewView*>(made.data());
    ASSERT_NE(editor, nullptr);
    // This editor was not made by Make, so it has to be listed by hand for TearDown to delete it.
    editors.push_back(editor);
    EXPECT_EQ(editor->edName->text(), QStringLiteral("NEW_VIEW"));
    EXPECT_EQ(editor->FieldNames(), (QStringList{"ID"}));
    EXPECT_TRUE(editor->IsVisualEditor()) << editor->ErrorText().toStdString();
    EXPECT_EQ(editor->frmEdit->GetText().trimmed(), QStringLiteral("select ID from T1"));
}

// A server error in a view's select is shown where the user wrote it: the message, the
// error position, the editor's caret and its marker on the user's line and column, when a
// changed text is run (Performance, Results, the plan's Diagram) and when a whole statement goes back to the
// visual editor.
TEST_F(ViewEditorLive, AServerErrorIsShownWhereTheUserWroteIt)
{
    // The first three run the changed text by switching to a tab; aVisual asks for the visual
    // editor from a whole statement.
    enum TAction { aPerformance, aResults, aDiagram, aVisual };
    struct Case {
        const char* name;
        TAction action;
        QString text;
        int line; // of the user's text, from 1
    };
    const std::vector<Case> cases = {
        {"performance", aPerformance, QStringLiteral("select ID,\r\n  NOPE from T1"), 2},
        {"performance, deeper", aPerformance,
         QStringLiteral("select ID,\r\n  V\r\nfrom T1\r\n where NOPE > 0"), 4},
        {"results, first line", aResults, QStringLiteral("select ID, NOPE from T1"), 1},
        {"diagram", aDiagram, QStringLiteral("\r\nselect ID,\r\n  NOPE from T1"), 3},
        {"results, after blank lines", aResults, QStringLiteral("\r\n\r\nselect ID,\r\n   NOPE from T1"), 4},
        {"whole statement", aVisual,
         QStringLiteral("CREATE VIEW V1 (K, VAL) AS\r\nselect ID,\r\n  NOPE from T1"), 3},
        {"whole statement, select on the head's line", aVisual,
         QStringLiteral("CREATE VIEW V1 (K, VAL) AS select ID, NOPE from T1"), 1},
    };
    for (const Case& c : cases) {
        // Nothing is compiled in this test, so V1 stays as created and each case starts from the
        // same view in a new window.
        TfmViewView* editor = Open(QStringLiteral("V1"));
        ASSERT_TRUE(editor->IsVisualEditor()) << c.name;
        if (c.action == aVisual) {
            // A whole statement belongs in the text editor; in the visual editor the text would
            // stand for the select alone.
            ASSERT_TRUE(editor->ShowTextEditor()) << c.name;
        }
        editor->frmEdit->SetText(c.text);
        if (c.action == aVisual)
            EXPECT_FALSE(editor->ShowVisualEditor()) << c.name;
        else
            editor->Pages->setCurrentWidget(c.action == aPerformance ? editor->tsPerformance
                                            : c.action == aDiagram   ? editor->tsDiagram
                                                                     : editor->tsResults);
        const QStringList lines = c.text.split(QStringLiteral("\r\n"));
        // indexOf counts from 0 and columns from 1: NOPE after two blanks is found at 2 and
        // expected in column 3.
        const int column = int(lines[c.line - 1].indexOf(QStringLiteral("NOPE"))) + 1;
        EXPECT_TRUE(editor->HasError()) << c.name;
        EXPECT_EQ(editor->ErrorLine(), c.line) << c.name << " " << editor->ErrorText().toStdString();
        EXPECT_EQ(editor->ErrorColumn(), column) << c.name << " " << editor->ErrorText().toStdString();
        // The message has to name the user's position too, so that its text agrees with the
        // marker.
        EXPECT_TRUE(editor->ErrorText().contains(QStringLiteral("line %1, column %2").arg(c.line).arg(column)))
            << c.name << " " << editor->ErrorText().toStdString();
        editor->mmMessageDblClick();
        // CaretPos counts lines and columns from 0, hence the + 1 on both. Joined as line:column,
        // a failure shows the two positions side by side.
        const QPoint caret = editor->frmEdit->smmEdit()->CaretPos();
        EXPECT_EQ(QStringLiteral("%1:%2").arg(caret.y() + 1).arg(caret.x() + 1),
                  QStringLiteral("%1:%2").arg(c.line).arg(column))
            << c.name;
        EXPECT_TRUE(editor->frmEdit->smmEdit()->ErrorLineVisible()) << c.name;
    }
}
