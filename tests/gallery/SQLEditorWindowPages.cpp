// Gallery pages of the SQL editor window (tabs, plan diagram, logs) and the query merge dialog.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/AskMergeQueryF.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/PlanTree.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QHeaderView>
#include <QTableWidget>

using namespace harlock;

namespace {

// Opens the SQL editor window with sample queries and puts it into the state a page is about,
// without running a statement. MakeEditor is the common start: it installs a fixed table as the
// results frame, creates the window and adds the query tabs. The menu pages open their popups in a
// second callback, on the window already built. FillPlan serves both the window's diagram and a
// free-standing tree, while the merge dialogs need no editor at all.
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
    // The parent owns the table, and the table owns its items. The loops must match the array of 4
    // rows and 3 columns.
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
    // Left in place on return, because the results pane is shown by the page only after this
    // function has ended.
    TfmBaseSQLEditor::ResultsFrameCreator() = ResultsStandIn;
    auto* editor = CreateForm<TfmBaseSQLEditor>();
    editor->SetSkipConnectCheck(true);
    editor->resize(760, 520);
    // An additional window: the pages neither read nor write the stored queries.
    editor->SetOpenedAsNew(true);
    editor->SetDatabase(GalleryDatabase());
    // The mark is needed only while the database is being set; afterwards the window counts as an
    // ordinary one again.
    editor->SetOpenedAsNew(false);
    editor->frmEdit->SetText(QStringLiteral("select emp_no, first_name, last_name\r\nfrom employee\r\n"
                                            "where dept_no = 600"));
    editor->AddQueryTab(QStringLiteral("select * from department"), QString(), -1);
    editor->AddQueryTab(QStringLiteral("execute procedure get_emp_proj(4)"), QString(), -1);
    // Returns to the tab whose text was set first, whichever one the two additions left active.
    editor->SelectTab(0);
    return editor;
}

// Builds three levels: SORT at the root, JOIN below it and three tables below that. A line break
// in a caption separates the table from the way it is read.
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
    // Selected after EndUpdate, when the tree is complete. The DEPARTMENT node is chosen, so the
    // selection is visible in the middle of its level.
    tree->SetSelected(b);
}

} // namespace

HARLOCK_GALLERY_PAGE("SQLEditorWindow", "three-tabs-results-below", [] {
    auto* editor = MakeEditor();
    // 400 per mille is 40 percent, set before the pane is shown so that it opens at this share.
    editor->SetResultsPerMille(400);
    editor->ShowResultsPane();
    editor->ApplyResultsOnSameTab(true);
    return editor;
});

HARLOCK_GALLERY_PAGE("SQLEditorWindow", "plan-diagram", [] {
    auto* editor = MakeEditor();
    // The tab is made visible before it becomes the active page.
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

// A popup of the window opened below its toolbar.
void OpenPopup(QWidget* window, TBarPopupMenu* popup)
{
    // The cast is unchecked, so this may be used only by pages whose builder returns MakeEditor's
    // window. The point is relative to the window and moves with it.
    auto* editor = static_cast<TfmBaseSQLEditor*>(window);
    popup->Popup(editor->mapToGlobal(QPoint(120, 60)));
}

HARLOCK_GALLERY_PAGE(
    "SQLEditorWindow", "run-menu", [] { return MakeEditor(); },
    [](QWidget* w) { OpenPopup(w, static_cast<TfmBaseSQLEditor*>(w)->pmRun); });

HARLOCK_GALLERY_PAGE(
    "SQLEditorWindow", "save-menu", [] { return MakeEditor(); },
    [](QWidget* w) { OpenPopup(w, static_cast<TfmBaseSQLEditor*>(w)->pmSaveFile); });

HARLOCK_GALLERY_PAGE(
    "SQLEditorWindow", "query-tab-menu", [] { return MakeEditor(); },
    [](QWidget* w) { OpenPopup(w, static_cast<TfmBaseSQLEditor*>(w)->pmHistory); });

HARLOCK_GALLERY_PAGE(
    "SQLEditorWindow", "query-operations-menu", [] { return MakeEditor(); },
    [](QWidget* w) {
        auto* editor = static_cast<TfmBaseSQLEditor*>(w);
        // This menu belongs to a bar item and not to a popup component, so OpenPopup cannot show
        // it. Rebuild comes first, so that the menu is filled when it opens.
        editor->bsiQuery->Rebuild();
        editor->bsiQuery->Menu()->popup(editor->mapToGlobal(QPoint(160, 60)));
    });

HARLOCK_GALLERY_PAGE(
    "SQLEditorWindow", "plan-visible-columns-menu",
    [] {
        auto* editor = MakeEditor();
        // The panel owns the list. Its columns are what the menu offers, so they are created
        // before the list is handed to the editor.
        auto* list = new TcxTreeList(editor->paDiagram);
        for (const char* c : {"Operation", "Object type", "Object name", "Alias", "Fields"})
            list->CreateColumn(QString::fromLatin1(c));
        editor->SetPlanTreeList(list);
        // Index 4 is "Fields", the last of the five. Hiding it lets the menu show both a visible
        // and a hidden column.
        list->Columns(4)->SetVisible(false);
        return editor;
    },
    [](QWidget* w) {
        auto* editor = static_cast<TfmBaseSQLEditor*>(w);
        // Brings the buttons in line with the columns' visibility before the menu is built from
        // them.
        editor->UpdatePlanColumnButtons();
        editor->bsiVisiblePlanColumns->Rebuild();
        editor->bsiVisiblePlanColumns->Menu()->popup(editor->mapToGlobal(QPoint(160, 60)));
    });

HARLOCK_GALLERY_PAGE("PlanTree", "compact-with-hint-caption", [] {
    auto* tree = new TPlanTree;
    tree->SetMode(pmCompact);
    tree->SetRootLine(true);
    FillPlan(tree);
    // A second root beside the plan; at a tree width of 420 its caption does not fit and has to be
    // cut.
    TPlanNode* second = tree->AddRoot();
    second->SetText(QStringLiteral("A caption far too long for its place"));
    tree->resize(420, 300);
    return tree;
});

HARLOCK_GALLERY_PAGE("AskMergeQuery", "text-conflict", [] {
    // Static because the dialog is given their addresses and uses them after this lambda has
    // returned.
    static TEditorQueries own(nullptr), other(nullptr);
    // The lists outlast the page, so opening it again must not add the queries twice. Both are
    // filled together, so testing one is enough.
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
    // The names differ here and no query lists are passed, so the dialog has to manage with null
    // for both.
    dialog->Setup(QStringLiteral("Orders"), QStringLiteral("Open orders"), true, nullptr, nullptr, true);
    return dialog;
});
