// Gallery pages of running SQL: the input parameters dialog, the plan frame and the
// performance pane.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBPsqlObjects.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "widgets/treelist/TreeList.h"

#include <QTabBar>
#include <QTreeWidget>

using namespace harlock;

namespace {

// Puts widgets filled with fixed sample data into the gallery as pages of the SQLRun group. Each
// page lambda calls a helper that creates a widget, sizes it, feeds it literals and returns it, so
// pages of one kind differ just in the argument passed. Parameters, history rows, plan text and
// run figures are constants, and no helper here opens a database. The widgets are made without a
// parent, and the helpers keep no pointer to them after returning.
QWidget* inputParams(uint64_t triggerActions)
{
    auto* dialog = new TfmIBInputParams;
    auto* params = TIFParameters::Create<TIFInputParameter>(dialog);
    // The two long numbers travel as text, so no digits are lost on the way through a double.
    // ORDERED holds an invalid QVariant, while NOTE holds a QVariant that contains a null string.
    const struct {
        const char* name;
        TIFFieldType type;
        QVariant value;
    } rows[] = {
        {"CUSTOMER_ID", ibftInt64, QStringLiteral("9223372036854775807")},
        {"AMOUNT", ibftNumeric, QStringLiteral("12345678901234.5678")},
        {"ORDERED", ibftDate, QVariant()},
        {"NOTE", ibftVarchar, QString()},
        {"PAID", ibftBoolean, true},
    };
    for (const auto& r : rows) {
        TIFParameter* p = params->Add();
        p->SetName(r.name);
        p->GetDataType()->SetDataType(r.type);
        if (r.type == ibftNumeric) {
            p->GetDataType()->SetPrecision(18);
            // A negative scale counts digits after the point: the sample has 14 before it and 4
            // after, which fills the precision of 18.
            p->GetDataType()->SetScale(-4);
        }
        if (r.type == ibftVarchar)
            p->GetDataType()->SetCharacterLen(80);
        p->SetValue(r.value);
    }
    dialog->Frame()->Parameters = params;
    dialog->Frame()->FShowTypes = true;
    QTreeWidget* history = dialog->HistoryList();
    history->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("CUSTOMER_ID"),
                              QStringLiteral("AMOUNT"), QStringLiteral("ORDERED"),
                              QStringLiteral("NOTE"), QStringLiteral("PAID")});
    // Cells follow the header order, the date first and then the parameters in the order of rows
    // above; a null value is written as the word Null.
    new QTreeWidgetItem(history, {QStringLiteral("12/27/2026 12:40 PM"), QStringLiteral("42"),
                                  QStringLiteral("10.5000"), QStringLiteral("12/27/26"),
                                  QStringLiteral("Null"), QStringLiteral("true")});
    new QTreeWidgetItem(history, {QStringLiteral("12/26/2026 9:15 AM"), QStringLiteral("7"),
                                  QStringLiteral("0.0000"), QStringLiteral("12/26/26"),
                                  QStringLiteral("first order"), QStringLiteral("false")});
    dialog->SetTriggerActions(triggerActions, 1);
    // A non-zero mask makes the dialog 60 pixels taller, 480 instead of 420.
    dialog->resize(560, triggerActions ? 480 : 420);
    return dialog;
}

HARLOCK_GALLERY_PAGE("SQLRun", "input-parameters", [] { return inputParams(0); });
// The debugger's form: the trigger's actions to run it for.
HARLOCK_GALLERY_PAGE("SQLRun", "input-parameters-trigger-actions", [] {
    return inputParams(TriggerEventBit(teInsert) | TriggerEventBit(teUpdate) | TriggerEventBit(teDelete));
});

QWidget* planFrame(const QString& plan)
{
    auto* frame = new TIBPlanFrame;
    frame->resize(720, 320);
    frame->DrawPlan(QStringLiteral("select * from EMPLOYEE E join DEPARTMENT D on D.DEPT_NO = E.DEPT_NO "
                                   "where exists (select 1 from PROJECT P where P.TEAM_LEADER = E.EMP_NO)"),
                    plan);
    // The columns are measured by their present content, so this has to follow DrawPlan.
    for (int c = 0; c < 5; ++c)
        frame->PlanTree()->resizeColumnToContents(c);
    return frame;
}

HARLOCK_GALLERY_PAGE("SQLRun", "plan-frame", [] {
    // Two PLAN lines, one for the subquery on P and one for the sorted join of E and D.
    return planFrame(QStringLiteral(
        "PLAN (P INDEX (RDB$FOREIGN13))\n"
        "PLAN SORT (JOIN (E NATURAL, D INDEX (RDB$PRIMARY5)))"));
});
HARLOCK_GALLERY_PAGE("SQLRun", "plan-frame-unreadable", [] {
    // Two parentheses are opened and one is closed, so the plan text is deliberately unbalanced.
    return planFrame(QStringLiteral("PLAN JOIN (E NATURAL, D INDEX (RDB$PRIMARY5)"));
});

TFIBPerformance galleryFigures()
{
    TFIBPerformance p;
    p.Available = true;
    p.PrepareTime = 16;
    p.ExecuteTime = 843;
    p.Rows = 4200;
    p.Reads = 312;
    p.Writes = 4;
    p.Fetches = 98231;
    p.CurrentMemory = 18874368;
    p.MaxMemory = 20971520;
    p.NumBuffers = 2048;
    p.Tables = {{QStringLiteral("EMPLOYEE"), {42, 4200, 0, 12, 0}},
                {QStringLiteral("DEPARTMENT"), {0, 4200, 0, 0, 0}},
                {QStringLiteral("SALARY_HISTORY"), {1800, 90, 3, 0, 1}}};
    return p;
}

QWidget* performance(int tab)
{
    auto* pane = new TfrmPerformance;
    pane->resize(720, 400);
    const TFIBPerformance figures = galleryFigures();
    pane->ShowPerformance(&figures);
    pane->Tabs()->setCurrentIndex(tab);
    return pane;
}

HARLOCK_GALLERY_PAGE("SQLRun", "performance-reads", [] { return performance(0); });
// The 4 is a position in the tab bar, so a tab added or moved before it changes what this page
// shows.
HARLOCK_GALLERY_PAGE("SQLRun", "performance-summary", [] { return performance(4); });

} // namespace
