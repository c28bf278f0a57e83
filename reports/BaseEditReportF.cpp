/*
 * Hosts the report designer in a modal dialog and edits a caller-owned report in place.
 * EditReportInDesigner builds the registered editor, hands it the database and the report, and
 * calls Run, which takes a byte snapshot before showing the window. The closing path in done
 * settles FEditorResult, and Run reads it afterwards to keep the edits or load the snapshot back.
 * Query editing works on one tagged object of the report, and its menu action is enabled again or
 * disabled as the report, the database or the design changes.
 */
#include "reports/BaseEditReportF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/print/PrintPreview.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <memory>

namespace harlock {

// When set, this runs in place of exec(). It has to end the editor through done(), because
// otherwise the result stays mrCancel and Run rolls the report back.
std::function<void(TfmBaseEditReport* editor)> ReportEditorExec;

namespace {

// The help topic of the editor's Help button.
constexpr int EditReportHelpTopic = 9178;

} // namespace

TReportToolDialogs& ReportToolDialogs()
{
    static TReportToolDialogs dialogs;
    return dialogs;
}

int AskSaveReportChanges()
{
    const QString text = Loc("sSaveReport", "The report has been modified. Do you wish to save changes?");
    if (ReportToolDialogs().AskSaveChanges)
        return ReportToolDialogs().AskSaveChanges(text);
    return ConfirmYesNoCancel(text);
}

TfmBaseEditReport::TfmBaseEditReport(QWidget* parent) : TfmBaseReportTool(parent), FEditorResult(mrCancel)
{
    setObjectName(QStringLiteral("fmBaseEditReport"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1100, 800);
    // The designer takes the place of the preview; OK, Cancel and Help close the window.
    Preview()->hide();
    buPdf->hide();
    buClose->hide();
    auto* box = qobject_cast<QBoxLayout*>(layout());
    FMenuBar = Named("mmDesigner", new QMenuBar(this));
    frxDesigner = new TfrxDesigner(this);
    box->insertWidget(0, FMenuBar);
    box->insertWidget(1, frxDesigner, 1);
    auto* buttons = qobject_cast<QBoxLayout*>(paModalPanel->layout());
    buOk = Named("buOk", new QPushButton(QStringLiteral("OK"), paModalPanel));
    // Push buttons in a QDialog are auto-default, so Enter pressed while designing could trigger
    // one and close the window. All three buttons opt out.
    buOk->setDefault(false);
    buOk->setAutoDefault(false);
    buCancel = Named("buCancel", new QPushButton(QStringLiteral("Cancel"), paModalPanel));
    buCancel->setAutoDefault(false);
    buHelp = Named("buHelp", new QPushButton(QStringLiteral("&Help"), paModalPanel));
    buHelp->setAutoDefault(false);
    buttons->addWidget(buOk);
    buttons->addWidget(buCancel);
    buttons->addWidget(buHelp);
    connect(buOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(EditReportHelpTopic); });

    // The File menu stays out: the caller owns the document.
    for (QMenu* menu : frxDesigner->Menus())
        if (menu != frxDesigner->miFile)
            FMenuBar->addMenu(menu);
    aQueryEdit = Named("aQueryEdit", new QAction(QStringLiteral("Edit Query"), this));
    aQueryEdit->setProperty("Category", QStringLiteral("Object"));
    const QList<QAction*> edit = frxDesigner->miEdit->actions();
    // value() yields null when the Edit menu has too few entries, and insertAction then appends
    // the action at the end.
    frxDesigner->miEdit->insertAction(edit.value(QueryMenuPosition), aQueryEdit);
    connect(aQueryEdit, &QAction::triggered, this, &TfmBaseEditReport::aQueryEditExecute);
    connect(frxDesigner, &TfrxDesigner::Changed, this, &TfmBaseEditReport::UpdateQueryAction);
    UpdateCaption();
}

TfmBaseEditReport::~TfmBaseEditReport() = default;

void TfmBaseEditReport::SetDatabase(TMetaDatabase* database)
{
    FDatabase = database;
    UpdateCaption();
    UpdateQueryAction();
}

void TfmBaseEditReport::SetReport(TfrxReport* report)
{
    FFrxReport = report;
    frxDesigner->SetReport(report);
    UpdateCaption();
    UpdateQueryAction();
}

// With FileName "sales.fr3" and alias "Main" the title reads "Report Editor - [sales.fr3] -
// [Main]". Either bracketed part is left out when its source is missing, and so is an empty file
// name.
void TfmBaseEditReport::UpdateCaption()
{
    QString caption = Loc("sEditReportCaption", "Report Editor");
    if (FFrxReport && !FFrxReport->FileName.isEmpty())
        caption += QStringLiteral(" - [%1]").arg(FFrxReport->FileName);
    if (FDatabase)
        caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(FDatabase->GetAlias()));
    setWindowTitle(caption);
}

void TfmBaseEditReport::UpdateQueryAction()
{
    aQueryEdit->setEnabled(CanEditQuery() && FDatabase && MasterQuery());
}

void TfmBaseEditReport::showEvent(QShowEvent* event)
{
    TfmBaseReportTool::showEvent(event);
    UpdateQueryAction();
}

// Returns true only when the edits are kept. The report object stays the same either way, only its
// content is reloaded.
bool TfmBaseEditReport::Run()
{
    if (!FFrxReport)
        return false;
    FBackup = FFrxReport->SaveToBytes();
    // Reset on each run, so an earlier mrOk cannot pass for the outcome of this one.
    FEditorResult = mrCancel;
    frxDesigner->SetReport(FFrxReport);
    if (ReportEditorExec) {
        ReportEditorExec(this);
    } else {
        exec();
    }
    if (FEditorResult != mrOk) {
        FFrxReport->LoadFromBytes(FBackup);
        // The designer still shows the discarded state until it is told that the content was
        // replaced.
        frxDesigner->ReportReloaded();
    }
    return FEditorResult == mrOk;
}

// OK accepts without asking. Any other way of closing asks only if the designer has changes: Yes
// counts as OK, No discards.
void TfmBaseEditReport::done(int result)
{
    if (result == QDialog::Accepted) {
        FEditorResult = mrOk;
    } else if (frxDesigner->Modified()) {
        switch (AskSaveReportChanges()) {
        case mrYes: FEditorResult = mrOk; break;
        case mrNo: FEditorResult = mrNo; break;
        // Skipping the base done() is what keeps the dialog running.
        default: return; // the editor stays open
        }
    } else {
        FEditorResult = mrNo;
    }
    TfmBaseReportTool::done(FEditorResult == mrOk ? QDialog::Accepted : QDialog::Rejected);
}

// Searches the first data page only and returns the first object carrying the tag, or null. The
// report keeps ownership of it.
TfrxComponent* TfmBaseEditReport::MasterQuery() const
{
    if (!FFrxReport)
        return nullptr;
    const auto data = FFrxReport->DataPages();
    if (data.empty())
        return nullptr;
    for (const auto& o : data.front()->Objects)
        if (o->PropInt(QStringLiteral("Tag")) == MasterQueryTag)
            return o.get();
    return nullptr;
}

void TfmBaseEditReport::aQueryEditExecute()
{
    TfrxComponent* query = MasterQuery();
    if (!query)
        return;
    const std::optional<QStringList> lines = GetQuerySQL(query);
    // No value means there is no SQL to edit, while an empty list still opens the editor with
    // empty text.
    if (!lines)
        return;
    QString sql = lines->join(QLatin1Char('\n'));
    if (!EditQuerySQL(FDatabase, sql))
        return;
    const QString name = query->Name();
    // Each BeginChange needs its EndChange, so the failure path below closes the change before it
    // shows the message.
    frxDesigner->BeginChange();
    SetQuerySQL(query, sql);
    try {
        RefreshQueryFields(query);
    } catch (const Exception& e) {
        frxDesigner->EndChange();
        if (ReportToolDialogs().Error)
            ReportToolDialogs().Error(e.Message(), {});
        else
            ErrorMessage(e.Message());
        return;
    }
    frxDesigner->EndChange();
    frxDesigner->RefreshDataTree();
}

// False covers both an editor that could not be started and one closed without keeping the
// changes.
bool EditReportInDesigner(TMetaDatabase* database, TfrxReport* report)
{
    if (!report)
        return false;
    const TFormCreator* creator = FindFormCreator(creators::kCreateReportEditor);
    if (!creator || !*creator)
        return false;
    // Created without a parent, so the unique_ptr is the sole owner and also frees an object of
    // the wrong type.
    std::unique_ptr<QObject> made((*creator)(nullptr));
    auto* editor = qobject_cast<TfmBaseEditReport*>(made.get());
    if (!editor)
        return false;
    editor->SetDatabase(database);
    editor->SetReport(report);
    return editor->Run();
}

} // namespace harlock
