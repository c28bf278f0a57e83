// Gallery pages of the SQL editor window (tabs, plan diagram, logs) and the query merge dialog.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/AskMergeQueryF.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/PlanTree.h"
#include "widgets/pages/PageControl.h"

#include <QHeaderView>
#include <QTableWidget>

using namespace harlock;

namespace {

TMetaDatabase* GalleryDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("EMPLOYEE");
        return d;
    }();
    return db;
}

// A grid of rows standing in for the data frame the window hosts.
QWidget* ResultsStandIn(TfmBaseSQLEditor*, QWidget* parent, TMetaDatabase*)
{
    auto* table = new QTableWidget(4, 3, parent);
    table->setHorizontalHeaderLabels({"EMP_NO", "FIRST_NAME", "LAST_NAME"});
    const char* rows[][3] = {{"2", "Robert", "Nelson"}, {"4", "Bruce", "Young"},
                             {"5", "Kim", "Lambert"}, {"8", "Leslie", "Johnson"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
    table->verticalHeader()->hide();
    return table;
}

TfmBaseSQLEditor* MakeEditor()
{
    TfmBaseSQLEditor::ResultsFrameCreator() = ResultsStandIn;
    auto* editor = CreateForm<TfmBaseSQLEditor>();
    editor->SetSkipConnectCheck(true);
    editor->resize(760, 520);
    editor->SetDatabase(GalleryDatabase());
    editor->frmEdit->SetText(QStringLiteral("select emp_no, first_name, last_name\r\nfrom employee\r\n"
                                            "where dept_no = 600"));
    editor->AddQueryTab(QStringLiteral("select * from department"), QString(), -1);
    editor->AddQueryTab(QStringLiteral("execute procedure get_emp_proj(4)"), QString(), -1);
    editor->SelectTab(0);
    return editor;
}

void FillPlan(TPlanTree* tree)
{
    tree->BeginUpdate();
    TPlanNode* sort = tree->AddRoot();
    sort->SetText(QStringLiteral("SORT"));
    TPlanNode* join = sort->AddChild();
    join->SetText(QStringLiteral("JOIN"));
    TPlanNode* a = join->AddChild();
    a->SetText(QStringLiteral("EMPLOYEE\r\nNATURAL"));
    TPlanNode* b = join->AddChild();
    b->SetText(QStringLiteral("DEPARTMENT\r\nINDEX (RDB$PRIMARY5)"));
    TPlanNode* c = join->AddChild();
    c->SetText(QStringLiteral("JOB\r\nINDEX (RDB$PRIMARY2)"));
    tree->EndUpdate();
    tree->SetSelected(b);
}

} // namespace

HARLOCK_GALLERY_PAGE("SQLEditorWindow", "three-tabs-results-below", [] {
    auto* editor = MakeEditor();
    editor->SetResultsPerMille(400);
    editor->ShowResultsPane();
    editor->ApplyResultsOnSameTab(true);
    return editor;
});

HARLOCK_GALLERY_PAGE("SQLEditorWindow", "plan-diagram", [] {
    auto* editor = MakeEditor();
    editor->tsDiagram->SetTabVisible(true);
    editor->Pages->SetActivePage(editor->tsDiagram);
    FillPlan(editor->ptDiagram);
    return editor;
});

HARLOCK_GALLERY_PAGE("SQLEditorWindow", "logs", [] {
    auto* editor = MakeEditor();
    editor->frmLog->SetText(QStringLiteral("/* 27.12.2026 12:40:02 */\r\nselect * from employee;\r\n\r\n"
                                           "/* 27.12.2026 12:41:15 */\r\nupdate employee set salary = "
                                           "salary * 1.05 where emp_no = 2;\r\ncommit work;"));
    editor->Pages->SetActivePage(editor->tsLogs);
    return editor;
});

HARLOCK_GALLERY_PAGE("PlanTree", "compact-with-hint-caption", [] {
    auto* tree = new TPlanTree;
    tree->SetMode(pmCompact);
    tree->SetRootLine(true);
    FillPlan(tree);
    TPlanNode* second = tree->AddRoot();
    second->SetText(QStringLiteral("A caption far too long for its place"));
    tree->resize(420, 300);
    return tree;
});

HARLOCK_GALLERY_PAGE("AskMergeQuery", "text-conflict", [] {
    static TEditorQueries own(nullptr), other(nullptr);
    if (own.Count() == 0) {
        own.Add({}, QStringLiteral("Orders"));
        other.Add({}, QStringLiteral("Orders_1"));
    }
    auto* dialog = CreateForm<TfmAskMergeQuery>(nullptr);
    dialog->Setup(QStringLiteral("Orders"), QStringLiteral("Orders"), false, &other, &own, true);
    return dialog;
});

HARLOCK_GALLERY_PAGE("AskMergeQuery", "name-and-text-conflict", [] {
    auto* dialog = CreateForm<TfmAskMergeQuery>(nullptr);
    dialog->Setup(QStringLiteral("Orders"), QStringLiteral("Open orders"), true, nullptr, nullptr, true);
    return dialog;
});
