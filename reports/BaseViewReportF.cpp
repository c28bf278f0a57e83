/*
 * Loads one stored report of a database, prepares it with an engine and shows the pages in a
 * preview, from where it can be printed, edited, exported or saved back. LoadStoredReport reads
 * the source into frxReport and calls PrepareReport, whose page callback shows the engine's pages
 * through FDocument until they are moved to FPages. FState decides which panel is visible and,
 * with FEngine, which commands are enabled. The window can be reloaded or destroyed while a
 * preparation runs, so a reload is deferred with FReloadPending and the window's life is watched
 * through a QPointer.
 */
#include "reports/BaseViewReportF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "objeditors/SmallObjectEditors.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/print/PrintPreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

namespace harlock {

namespace {

QString LoadErrorText()
{
    return Loc("sLoadingReportErrorFmt", "An error occured when loading the report. The report cannot be prepared.");
}

QString OldFormatText()
{
    return Loc("sOldReportFormat", "The report is in the old report format, which cannot be read.");
}

// A report document is XML; anything else is taken for the old engine's stream.
bool LooksLikeDocument(const QByteArray& source)
{
    // Works on a copy, dropping a UTF-8 byte order mark and then the white space: EF BB BF, a line
    // break and "<?xml" still counts as a document. Empty bytes do not.
    QByteArray text = source;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return text.trimmed().startsWith('<');
}

// The stored report of a database by name and storage kind (-1: any kind); the names
// are read first when they were not yet.
TMetaReport* FindStoredReport(TIFDatabase* database, const QString& name, int kind)
{
    TIFReports* reports = database ? database->GetReports() : nullptr;
    if (!reports || name.isEmpty())
        return nullptr;
    // Names are read just over a live connection; without one the search uses whatever the
    // collection already holds.
    if (!reports->IsNamesRefreshed() && database->GetConnected())
        reports->CheckRefreshNames();
    return reports->FindByName(name.toUtf8(), kind);
}

} // namespace

TViewReportDialogs& ViewReportDialogs()
{
    // One instance for the whole program, built on the first call, so a handler set here applies
    // to every report window.
    static TViewReportDialogs dialogs;
    return dialogs;
}

TReportEditorRunner& ReportEditorRunner()
{
    static TReportEditorRunner runner;
    return runner;
}

TfmBaseViewReport::TfmBaseViewReport(QWidget* parent)
    : TfmBaseDBDependObject(parent), frxReport(std::make_unique<TfrxReport>())
{
    setObjectName(QStringLiteral("fmViewReport"));
    setWindowTitle(Loc("sEditReportCaption", "Report Editor"));
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    paPreview = Named("paPreview", new QStackedWidget(ClientPanel()));
    laPreview =
        Named("laPreview", new QLabel(Loc("sLoadingReport", "Loading Report..."), paPreview));
    laPreview->setAlignment(Qt::AlignCenter);
    frxPreview = new TPrintPreview(paPreview, QStringLiteral("frxPreview"));
    paPreview->addWidget(laPreview);
    paPreview->addWidget(frxPreview);
    layout->addWidget(paPreview, 1);
    // Qt delivers wheel events to the viewport of a scroll area, so the filter has to sit there
    // and not on the preview widget.
    frxPreview->PreviewWidget()->viewport()->installEventFilter(this);

    aRefreshObject = ObjectActions()->Add(QStringLiteral("aRefreshObject"), Loc("sRefresh", "Refresh"));
    aSaveReportAs = ObjectActions()->Add(QStringLiteral("aSaveReportAs"), Loc("sSaveReportAs", "Save Report as..."));
    aEditReport = ObjectActions()->Add(QStringLiteral("aEditReport"), Loc("sEditReport", "Edit Report"));
    for (TAction* a : {aSaveReportAs, aEditReport})
        a->SetCategory(QStringLiteral("Report"));
    aRefreshObject->OnExecute = [this](TAction*) { RefreshReport(); };
    aSaveReportAs->OnExecute = [this](TAction*) { SaveReportAs(); };
    aEditReport->OnExecute = [this](TAction*) { EditReport(); };
    struct TItem {
        const char* Name;
        const char* Caption;
        TAction* Action;
    };
    for (const TItem& item : {TItem{"nbiRefreshObject", "Refresh", aRefreshObject},
                              TItem{"nbiEditReport", "Edit report", aEditReport},
                              TItem{"nbiSaveReportAs", "Save report as", aSaveReportAs}}) {
        TNavBarItem* nbi = NavBar()->AddItem(QString::fromLatin1(item.Name), QString::fromLatin1(item.Caption));
        SetNavBarItemAction(nbi, item.Action);
        DatabaseGroup()->AddLink(nbi);
    }
}

void TfmBaseViewReport::DatabaseChanged()
{
    // The base runs first, because the command text it sets is replaced right after.
    TfmBaseDBDependObject::DatabaseChanged();
    // The base names its command after the database; here it saves the report.
    if (TAction* save = ObjectActions()->Find(QStringLiteral("aCompile")))
        save->setText(Loc("sSaveReport", "Save Report"));
    RetitleNavBarGroupItems(DatabaseGroup());
}

TfmBaseViewReport::~TfmBaseViewReport()
{
    // The engine is a local of PrepareReport, still on the stack at this point: it can be told to
    // stop but is not deleted here.
    if (FEngine)
        FEngine->Cancel();
    // The preview is a child widget, deleted by the QWidget destructor after FDocument is gone, so
    // it must not keep the pointer.
    frxPreview->SetDocument(nullptr);
}

int32_t TfmBaseViewReport::GetObjectKind() const
{
    return ogReports;
}

QString TfmBaseViewReport::GetKindCaption() const
{
    return Loc("sReportKind", "Report");
}

QString TfmBaseViewReport::GetStorageSection(int) const
{
    TMetaDatabase* database = GetDatabase();
    if (!database || GetObjectName().isEmpty())
        return {};
    // The kind is appended so that two reports of one name but different kinds keep separate
    // settings. Leaving the quoting aside, alias Sales, report Orders and kind 31 give
    // Sales\Reports\Orders31.
    return QuoteMenuCaption(QString::fromUtf8(database->GetAlias())) + QLatin1Char('\\')
           + QStringLiteral("Reports") + QLatin1Char('\\') + QuoteMenuCaption(GetObjectName())
           + QString::number(ReportKind);
}

int32_t TfmBaseViewReport::GetImageIndex() const
{
    if (FindReport())
        return NormalizeGroupKind(ReportKind);
    return TfmBaseDBDependObject::GetImageIndex();
}

void TfmBaseViewReport::SetReportKind(int kind)
{
    ReportKind = kind;
    SetWindowIcon();
    UpdateCaption();
}

TIFDatabase* TfmBaseViewReport::IFDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

TMetaReport* TfmBaseViewReport::FindReport() const
{
    // Searched anew on each call by name and kind; no pointer to the report is kept between calls,
    // so callers must expect null once it is gone.
    return FindStoredReport(IFDatabase(), GetObjectName(), ReportKind);
}

bool TfmBaseViewReport::ObjectExists(const QString& name)
{
    return TfmBaseDBDependObject::ObjectExists(name) && FindStoredReport(IFDatabase(), name, ReportKind);
}

TMetaObject* TfmBaseViewReport::GetMetaObject(bool)
{
    return FindReport();
}

bool TfmBaseViewReport::EnsureConnected(TMetaDatabase* database)
{
    if (!TfmBaseDBDependObject::EnsureConnected(database))
        return false;
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIFReports* reports = db ? db->GetReports() : nullptr;
    // The check for reports below concerns an existing object moving to another database. A window
    // without a name, or one staying on its database, passes here.
    if (!IsExistingObject() || !reports || database == GetDatabase())
        return true;
    if (!reports->IsNamesRefreshed() && db->GetConnected())
        reports->CheckRefreshNames();
    // One report of whatever name is enough to accept the database; whether this window's own
    // report is among them is settled in DatabaseActivated.
    if (reports->Count() > 0)
        return true;
    const QString alias = QString::fromUtf8(database->GetAlias());
    const QString plural = Loc("sReportsPlural", "Reports").toLower();
    const auto inform = [](const QString& text) {
        if (ViewReportDialogs().Information)
            ViewReportDialogs().Information(text);
        else
            QMessageBox::information(QApplication::activeWindow(), QString(), text);
    };
    // With a database already set, refusing the new one leaves the window where it was. Without
    // one there is nothing to fall back on, so the window closes.
    if (GetDatabase()) {
        inform(LocalizeFormat(QStringLiteral("sDatabaseWoObjectsPrevFmt"),
                              QStringLiteral("The database '%s' has no %s. Previous database will be applied!"),
                              {alias, plural}));
    } else {
        inform(LocalizeFormat(QStringLiteral("sDatabaseWoObjectsCloseFmt"),
                              QStringLiteral("The database '%s' has no %s. The editor will be closed!"),
                              {alias, plural}));
        ClosePosted();
    }
    return false;
}

void TfmBaseViewReport::DatabaseActivated()
{
    TfmBaseDBDependObject::DatabaseActivated();
    if (!IsExistingObject())
        return;
    // The new database may hold reports but not this one, in which case the window has nothing to
    // show and closes.
    if (FindReport())
        LoadStoredReport();
    else
        ClosePosted();
}

void TfmBaseViewReport::SetState(TViewState state)
{
    FState = state;
    // The preview is visible in vsShown alone; loading, failed and old-format states all show the
    // label panel.
    paPreview->setCurrentWidget(state == vsShown ? static_cast<QWidget*>(frxPreview) : laPreview);
    // Which commands are enabled depends on FState, so they are updated with each change of it.
    ObjectActionsUpdate();
}

void TfmBaseViewReport::ShowLoadError(const QString& details)
{
    // Removes the "Loading Report..." text, which would otherwise stay on the panel after the
    // failure.
    laPreview->clear();
    if (ViewReportDialogs().Error) {
        ViewReportDialogs().Error(LoadErrorText(), details);
        return;
    }
    QMessageBox box(QMessageBox::Critical, windowTitle(), LoadErrorText(), QMessageBox::Ok, this);
    box.setDetailedText(details);
    box.exec();
}

void TfmBaseViewReport::RefreshReport()
{
    if (GetModifiedState()) {
        // Without an installed question the answer counts as Cancel, so unsaved changes are kept
        // and nothing is reloaded.
        const int answer = ObjectEditorDialogs().YesNoCancel
                               ? ObjectEditorDialogs().YesNoCancel(ObjectChangedQuestion())
                               : QMessageBox::Cancel;
        if (answer == QMessageBox::Yes) {
            // A failed save ends the refresh; going on would overwrite the edited document with
            // the stored one.
            if (!SaveObject())
                return;
        } else if (answer == QMessageBox::No) {
            SetModifiedState(false);
        } else {
            return;
        }
    }
    LoadStoredReport();
}

void TfmBaseViewReport::LoadStoredReport()
{
    // The running preparation stops at its next band and loads again when it returns.
    if (FEngine) {
        // Set before the cancel and consumed at the end of PrepareReport. Being a flag and not a
        // count, it turns several requests made during one run into a single reload.
        FReloadPending = true;
        FEngine->Cancel();
        return;
    }
    TMetaReport* item = FindReport();
    if (!item)
        return;
    // Set before anything is read, so it says that a load was begun, not that it succeeded.
    // OpenReportView tests it to avoid loading twice.
    Loaded = true;
    // Busy until the first page shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so each one set must be restored exactly once. Both the
    // first-page callback and the scope guard may do it; whichever comes first clears this flag
    // and the other does nothing.
    bool busy = true;
    const auto restore = qScopeGuard([&busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    FRestoreCursor = [&busy] {
        if (std::exchange(busy, false))
            QApplication::restoreOverrideCursor();
    };
    // FRestoreCursor refers to the local flag above and must not outlive this call. The window
    // itself may be destroyed during the preparation, hence the QPointer test before the member is
    // touched.
    const auto forget = qScopeGuard([self = QPointer<TfmBaseViewReport>(this)] {
        if (self)
            self->FRestoreCursor = nullptr;
    });
    laPreview->setText(Loc("sLoadingReport", "Loading Report..."));
    SetState(vsLoading);
    // The preview is detached before the pages are cleared, since FDocument may still be pointing
    // at them.
    frxPreview->SetDocument(nullptr);
    FPages.Clear();
    // A file listed by a names-only refresh has not been read yet.
    if (ReportKind != rkTableRow && item->Source().isEmpty()) {
        try {
            item->Refresh();
        } catch (const Exception& e) {
            SetState(vsFailed);
            ShowLoadError(e.Message());
            return;
        }
    }
    const QByteArray source = item->Source();
    // The rkFileFrf kind is refused whatever its bytes are; other kinds are judged by their
    // content.
    if (ReportKind == rkFileFrf || !LooksLikeDocument(source)) {
        SetState(vsOldFormat);
        ShowLoadError(OldFormatText());
        return;
    }
    try {
        frxReport->LoadFromBytes(source);
        frxReport->FileName = item->ReportFilePath();
    } catch (const EfrxLoadError& error) {
        SetState(vsFailed);
        ShowLoadError(error.Message());
        return;
    }
    PrepareReport();
}

bool TfmBaseViewReport::PrepareReport()
{
    QPointer<TfmBaseViewReport> self(this);
    QString error;
    bool done = false;
    {
        // The engine lives in this inner block only. FEngine, FDocument and the preview all refer
        // to it or its pages during the run and must be redirected before the block closes.
        TfrxEngine engine(*frxReport);
        TfrxFIBComponents components;
        components.Database = IFDatabase();
        FEngine = &engine;
        // The first page shows as soon as it is ready, the others as they come.
        engine.OnPageFinished = [this, self, &engine](int page) {
            // A window gone while it prepares ends the preparation at its next page.
            if (!self) {
                // The callback is called from within the engine, which is therefore still alive
                // even when the window is not; no member may be used here.
                engine.Cancel();
                return;
            }
            if (page > 0) {
                frxPreview->PagesAdded();
                return;
            }
            // Reached for page 0 alone. FDocument borrows the engine's growing page list, which is
            // why later pages need no more than a PagesAdded call.
            FDocument.SetPages(&engine.PreviewPages());
            FDocument.SetupPrinter(frxPreview->Printer());
            frxPreview->SetDocument(&FDocument);
            frxPreview->SetMorePagesComing(true);
            // The state becomes vsShown while the engine is still running, so code that needs the
            // complete report must test IsPreparing as well.
            SetState(vsShown);
            // Empty when EditReport started the preparation, as it is LoadStoredReport that sets
            // the busy cursor.
            if (FRestoreCursor)
                FRestoreCursor();
        };
        done = components.Prepare(*frxReport, engine, error);
        // Tested before the first member access, FEngine included: a destroyed window has nothing
        // left to reset.
        if (!self)
            return false;
        FEngine = nullptr;
        // Pages are taken over on success only. Otherwise FPages stays as it was: emptied by
        // LoadStoredReport, or still holding the earlier pages when an edit led here.
        if (done)
            FPages = std::move(engine.PreviewPages());
        // The engine's pages end here.
        FDocument.SetPages(&FPages);
        frxPreview->SetMorePagesComing(false);
        // The page counts were filled in at the end.
        if (done && frxPreview->Document() == &FDocument)
            frxPreview->UpdatePreview();
        else
            frxPreview->SetDocument(nullptr);
    }
    // Done outside the block, so the cancelled engine is gone before the next one is built, and
    // ahead of the error checks, so the outcome of the cancelled run is not reported. The result
    // is false even when the reload succeeds.
    if (FReloadPending) {
        FReloadPending = false;
        LoadStoredReport();
        return false;
    }
    if (!error.isEmpty()) {
        SetState(vsFailed);
        ShowLoadError(error);
        return false;
    }
    if (!done) {
        SetState(vsFailed);
        return false;
    }
    // A run that finished without reporting a first page never put the document in the preview, so
    // it is attached here.
    if (frxPreview->Document() != &FDocument) {
        FDocument.SetupPrinter(frxPreview->Printer());
        frxPreview->SetDocument(&FDocument);
    }
    SetState(vsShown);
    return true;
}

bool TfmBaseViewReport::CanSaveObject() const
{
    return !GetObjectName().isEmpty() && FState == vsShown && GetModifiedState();
}

bool TfmBaseViewReport::SaveObject()
{
    TMetaReport* item = FindReport();
    if (!item)
        return false;
    try {
        // The current document, edits included, replaces the source of the stored report;
        // ApplyChanges then carries the recorded modification out.
        item->Source() = frxReport->SaveToBytes();
        item->AddModification(mkAltered);
        item->ApplyChanges();
    } catch (const ETransactionRollback&) {
        // A rollback ends the save without a dialog, while other errors are displayed. Either way
        // the modified state stays set and the caller gets false.
        return false;
    } catch (const Exception& e) {
        if (ObjectEditorDialogs().Error)
            ObjectEditorDialogs().Error(e.Message());
        else
            QMessageBox::critical(this, windowTitle(), e.Message());
        return false;
    }
    // Cleared only after the changes were applied, so a failed save still counts as unsaved.
    SetModifiedState(false);
    if (ObjectEditorExplorerHooks().NotifyObjectChanged)
        ObjectEditorExplorerHooks().NotifyObjectChanged(GetObjectName(), ogReports, QString(), GetDatabase(), this);
    return true;
}

void TfmBaseViewReport::PrintObject()
{
    if (FState != vsShown || IsPreparing())
        return;
    if (ViewReportDialogs().Print) {
        ViewReportDialogs().Print(FDocument);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set up before the dialog opens, so that what the user chooses there comes
    // last and is not overwritten.
    FDocument.SetupPrinter(printer);
    QPrintDialog dialog(&printer, this);
    QString failure;
    // A failure is shown only when PrintDocument returned 0 and also gave a text; cancelling the
    // dialog prints nothing and reports nothing.
    if (dialog.exec() == QDialog::Accepted &&
        PrintDocument(FDocument, printer, -1, -1, &failure) == 0 && !failure.isEmpty())
        ShowPrintFailure(this, failure);
}

void TfmBaseViewReport::SaveReportAs()
{
    // Preparation need not be over: the file is written from frxReport, not from the pages. Edits
    // not yet stored in the database go into it too.
    if (FState != vsShown || GetObjectName().isEmpty())
        return;
    const QString proposed = GetObjectName() + QStringLiteral(".fr3");
    QString file;
    if (ViewReportDialogs().SaveReportFile)
        file = ViewReportDialogs().SaveReportFile(proposed);
    else
        file = QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("FastReport files (*.fr3)"));
    if (file.isEmpty())
        return;
    try {
        frxReport->SaveToFile(file);
    } catch (const Exception& e) {
        if (ObjectEditorDialogs().Error)
            ObjectEditorDialogs().Error(e.Message());
        else
            QMessageBox::critical(this, windowTitle(), e.Message());
    }
}

void TfmBaseViewReport::EditReport()
{
    // The engine was built on *frxReport, so the document must not change under a running
    // preparation.
    if (!ReportEditorRunner() || IsPreparing())
        return;
    // The editor works directly on frxReport; when the changes are not accepted, the window keeps
    // its pages and modified state.
    if (!ReportEditorRunner()(GetDatabase(), *frxReport))
        return;
    SetModifiedState(true);
    UpdateModifiedState();
    // Prepares the document in memory. LoadStoredReport would read the stored source again and
    // lose the edit just made.
    PrepareReport();
}

void TfmBaseViewReport::ObjectActionsUpdate()
{
    // The base goes first so that the states set below have the last word.
    TfmBaseDBDependObject::ObjectActionsUpdate();
    const bool shown = FState == vsShown && !GetObjectName().isEmpty();
    aSaveReportAs->setEnabled(shown);
    // The pages print once they are all there; the document is not edited under its run.
    if (TAction* print = ObjectActions()->Find(QStringLiteral("aPrint")))
        print->setEnabled(shown && !IsPreparing());
    // Editing stays possible after a failed preparation, so a report that loads but does not run
    // can be corrected. The old format is excluded, as it was never read into frxReport.
    aEditReport->setEnabled(bool(ReportEditorRunner()) && FState != vsOldFormat && Loaded && !IsPreparing());
    if (TAction* save = ObjectActions()->Find(QStringLiteral("aCompile")))
        save->setEnabled(true);
    // Each command's link shows exactly while the command is enabled.
    for (TNavBarItem* item : DatabaseGroup()->Links())
        if (QAction* action = item->Action())
            item->SetVisible(action->isVisible() && action->isEnabled());
    UpdateNavBarGroupItems(DatabaseGroup(), false);
}

bool TfmBaseViewReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == frxPreview->PreviewWidget()->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (delta > 0)
                frxPreview->ZoomIn();
            else if (delta < 0)
                frxPreview->ZoomOut();
        } else {
            QScrollBar* bar = frxPreview->PreviewWidget()->verticalScrollBar();
            // The content follows the wheel: with the bar at 300, a turn of +120 moves it up to
            // 180 and one of -120 down to 420. QScrollBar keeps the value within its range.
            bar->setValue(bar->value() - delta);
        }
        // Reporting the event as handled keeps the view from scrolling a second time on its own.
        return true;
    }
    return TfmBaseDBDependObject::eventFilter(watched, event);
}

TfmBaseViewReport* OpenReportView(const QString& name, int kind, TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    TMetaReport* report = FindStoredReport(db, name, kind);
    if (!report)
        return nullptr;
    // The caller may pass -1 for whatever kind; from here on the report's real kind is used, both
    // to find an open window and to set up a new one.
    kind = report->RawItemType();
    if (auto* open = qobject_cast<TfmBaseViewReport*>(FindReportWindow(name, kind, database))) {
        open->raise();
        open->activateWindow();
        return open;
    }
    TfmBaseViewReport* window = nullptr;
    if (const TFormCreator* creator = FindFormCreator(creators::kCreateReportView))
        window = qobject_cast<TfmBaseViewReport*>((*creator)(nullptr));
    if (!window)
        return nullptr;
    // The kind is set before OpenObject, because the window looks its report up by name and kind
    // together.
    window->SetReportKind(kind);
    ShowEditorWindow(window);
    // Opening and preparing can end with the window destroyed, so the guard is tested after each
    // such step before the pointer is used again.
    QPointer<TfmBaseViewReport> guard(window);
    bool opened = false;
    try {
        opened = window->OpenObject(name, database);
    } catch (...) {
        delete window;
        throw;
    }
    if (!guard)
        return nullptr;
    if (!opened) {
        delete window;
        return nullptr;
    }
    // Opening may already have loaded the report through DatabaseActivated; it is loaded here only
    // if no load was begun and none is running.
    if (!window->IsPreparing() && !window->IsReportLoaded())
        window->LoadStoredReport();
    if (!guard)
        return nullptr;
    window->SetActivationPending(false);
    UpdateModifiedState(window);
    LimitOpenWindows();
    // Returned through the guard, which gives null if the window was destroyed by the calls just
    // before.
    return guard;
}

} // namespace harlock
