// Gallery pages of runs in the SQL editor: results with their messages, a failed
// statement with the warning icon, the Firebird editor's Plan page, performance tab and
// the Cancel of a running statement.
#include "tests/gallery/Gallery.h"

#include "dataview/run/IBDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibPerformance.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "sqleditor/window/ResultsGrid.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QHeaderView>
#include <QTableWidget>

using namespace harlock;

namespace {

// Puts SQL editor windows into the states of a run without a server. The database object has only
// an alias. RunEditor plugs TGalleryGrid into the shared ResultsFrameCreator hook and lets the
// editor run a real script against its fixed answers. The other pages start from IBEditor, which
// runs nothing, and set the plan, the performance figures, the actions or the results frame
// directly. The hook is static, so whoever sets it clears it again once the frame has been made.
TMetaDatabase* RunDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("EMPLOYEE");
        return d;
    }();
    return db;
}

// Rows standing in for the results grid; a statement naming MISSING fails.
class TGalleryGrid : public QTableWidget, public IResultsGrid {
public:
    // The table size and the loops must match the array of 4 rows and 3 columns. The table takes
    // ownership of the items given to setItem.
    explicit TGalleryGrid(QWidget* parent) : QTableWidget(4, 3, parent)
    {
        setHorizontalHeaderLabels({"EMP_NO", "FIRST_NAME", "LAST_NAME"});
        const char* rows[][3] = {{"2", "Robert", "Nelson"}, {"4", "Bruce", "Young"},
                                 {"5", "Kim", "Lambert"}, {"8", "Leslie", "Johnson"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                setItem(r, c, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
        verticalHeader()->hide();
    }
    // Nothing here works in the background, so the editor never finds the grid still occupied.
    bool IsBusy() const override { return false; }
    // Only the flag changes: the table keeps its rows, while HasData and IsDataActive turn false
    // until OpenRows is called.
    void CloseData() override { FData = false; }
    void SetStatement(const QString& sql, const QString&) override { FSql = sql; }
    // Failure is reported by an exception, not by returning false. The test is a case-sensitive
    // search in the statement's text. Column 15 in the message is where MISSING starts in "select
    // * from MISSING", counted from the start of that statement and not of the script.
    bool PrepareStatement() override
    {
        if (FSql.contains(QLatin1String("MISSING")))
            throw EFIBInterBaseError(QStringLiteral("Dynamic SQL Error\nSQL error code = -204\n"
                                                    "Table unknown\nMISSING\nAt line 1, column 15"),
                                     -204, 335544569);
        return true;
    }
    void OpenRows() override { FData = true; }
    // Does nothing, so an update always succeeds; its row count comes from RowsAffected.
    void ExecuteStatement() override {}
    bool HasData() const override { return FData; }
    // The counts are constants and do not follow the table, so they have to be changed together
    // with the rows in the constructor.
    int RecordCount() override { return 4; }
    int FetchedCount() override { return 4; }
    // One row fits the updates on these pages, which pick a single employee by number. The same
    // answer is given for any statement.
    int RowsAffected() override { return 1; }
    // ElapsedText repeats this number as text, so the two must be kept equal.
    int64_t ElapsedMs() const override { return 412; }
    QString ElapsedText() const override { return QStringLiteral("412 ms"); }
    bool IsDataActive() const override { return FData; }
    bool InTransaction() override { return true; }
    bool PostEdits(bool) override { return true; }
    void CancelEdits() override {}
    void Commit() override {}
    void Rollback() override {}
    void CloseAllData() override {}
    void RefreshData() override {}

private:
    QString FSql;
    bool FData = false;
};

TfmBaseSQLEditor* RunEditor(const QString& text)
{
    // Settings may be absent, since nothing here creates them; the option is then left alone.
    if (TIBAppSettings* settings = GetAppSettings())
        settings->GetTools()->GetSQLEditor()->ShowEachResult = false;
    // Has to be in place before RunQuery, which needs a grid for its results.
    TfmBaseSQLEditor::ResultsFrameCreator() = [](TfmBaseSQLEditor*, QWidget* parent,
                                                 TMetaDatabase*) -> QWidget* {
        return new TGalleryGrid(parent);
    };
    auto* editor = CreateForm<TfmBaseSQLEditor>();
    editor->SetSkipConnectCheck(true);
    editor->resize(760, 560);
    editor->SetDatabase(RunDatabase());
    editor->ApplyResultsOnSameTab(true);
    editor->frmEdit->SetText(text);
    editor->show();
    editor->RunQuery(false);
    // Cleared so that editors opened by other pages do not get this grid. The one made during the
    // run belongs to its parent widget.
    TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
    return editor;
}

// The aliases E and D in this query are the ones named by the plan on the plan page, so both texts
// must be changed together.
TfmIBSQLEditor* IBEditor()
{
    auto* editor = CreateForm<TfmIBSQLEditor>();
    editor->SetSkipConnectCheck(true);
    editor->resize(760, 560);
    editor->SetDatabase(RunDatabase());
    editor->frmEdit->SetText(QStringLiteral(
        "select * from EMPLOYEE E join DEPARTMENT D on D.DEPT_NO = E.DEPT_NO\r\n"
        "order by E.LAST_NAME"));
    return editor;
}

} // namespace

// An update followed by a select, so the page has a message about affected rows as well as a
// result with rows.
HARLOCK_GALLERY_PAGE("SQLEditorRun", "results-with-messages", [] {
    return RunEditor(QStringLiteral("update EMPLOYEE set SALARY = SALARY * 1.05 where EMP_NO = 2;\r\n"
                                    "select EMP_NO, FIRST_NAME, LAST_NAME from EMPLOYEE;"));
});

// The first statement passes and the second makes PrepareStatement throw, so a success and a
// failure stand side by side in the messages.
HARLOCK_GALLERY_PAGE("SQLEditorRun", "error-with-warning-icon", [] {
    return RunEditor(QStringLiteral("update EMPLOYEE set SALARY = SALARY where EMP_NO = 2;\r\n"
                                    "select * from MISSING;"));
});

HARLOCK_GALLERY_PAGE("SQLEditorRun", "firebird-plan-page", [] {
    TfmIBSQLEditor* editor = IBEditor();
    // The plan is passed in as text, so no server has to be asked for it.
    editor->ShowPlanDiagram(editor->frmEdit->GetText(),
                            QStringLiteral("PLAN SORT (JOIN (E NATURAL, D INDEX (RDB$PRIMARY5)))"));
    // Column widths depend on the contents, so the five columns are fitted only after the tree has
    // been filled.
    for (int c = 0; c < 5; ++c)
        editor->frmPlan->PlanTree()->resizeColumnToContents(c);
    editor->tsDiagram->SetTabVisible(true);
    editor->Pages->SetActivePage(editor->tsDiagram);
    return editor;
});

HARLOCK_GALLERY_PAGE("SQLEditorRun", "firebird-performance-tab", [] {
    TfmIBSQLEditor* editor = IBEditor();
    // The figures agree with each other: 42 rows returned and 42 reads in each table. The memory
    // values are 18 and 20 times 1048576, so the current one stays below the maximum.
    TFIBPerformance p;
    p.Available = true;
    p.PrepareTime = 16;
    p.ExecuteTime = 843;
    p.Rows = 42;
    p.Fetches = 9823;
    p.CurrentMemory = 18874368;
    p.MaxMemory = 20971520;
    p.NumBuffers = 2048;
    p.Tables = {{QStringLiteral("EMPLOYEE"), {42, 0, 0, 0, 0}},
                {QStringLiteral("DEPARTMENT"), {0, 42, 0, 0, 0}}};
    editor->frmPerformance->ShowPerformance(&p);
    editor->tsPerformance->SetTabVisible(true);
    editor->Pages->SetActivePage(editor->tsPerformance);
    return editor;
});

// A statement running: Cancel after Execute on the Tools bar and in the General group.
HARLOCK_GALLERY_PAGE("SQLEditorRun", "firebird-cancel-while-running", [] {
    TfmIBSQLEditor* editor = IBEditor();
    editor->resize(1180, 560);
    // No statement is really running. The two actions are switched by hand to the state they have
    // during a run.
    editor->aRunQuery->setEnabled(false);
    editor->aCancel->setEnabled(true);
    return editor;
});

// The Results page: the grid's texts (fetched count, read-only mark, time) in the window's
// status bar, the AutoDDL panel beside them.
HARLOCK_GALLERY_PAGE("SQLEditorRun", "firebird-results-status-bar", [] {
    TfmBaseSQLEditor::ResultsFrameCreator() = [](TfmBaseSQLEditor*, QWidget* parent,
                                                 TMetaDatabase*) -> QWidget* {
        return new TIBDataFrame(parent);
    };
    TfmIBSQLEditor* editor = IBEditor();
    // Creates the frame directly, without a query. The hook must be set before this call and can
    // be cleared straight after it.
    editor->CreateResultsFrame();
    TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
    editor->tsResults->SetTabVisible(true);
    editor->Pages->SetActivePage(editor->tsResults);
    return editor;
});
