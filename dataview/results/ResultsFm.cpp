/*
 * Runs a results pane: it makes a grid frame on demand, passes statements, transactions, exports
 * and imports on to it, and puts the matching actions into the host's bars. The controller fills
 * the bars, while the frame owns the actions and the grid. PrepareGrid has to come before
 * SetResultsSQL and the Open calls, which run nothing without a grid. A run reports back on two
 * paths: ResultsRunDone hands a failure or cancel to the host as text, and the grid's
 * PerformanceReady signal leads to GridFetchDone, which shows the action group again. FGrid is a
 * guarded pointer that turns null when the grid is destroyed; FHasGrid marks a grid the pane made
 * itself and may free.
 */
#include "dataview/results/ResultsFm.h"

#include "dataview/run/IBDataFm.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "foundation/util/ShortCuts.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibErrors.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/UpdateLock.h"
#include "widgets/grid/Grid.h"

#include <QVBoxLayout>

namespace harlock {

// ---------------------------------------------------------------- controller

void TResultsController::FillBarItems(TBar* toolbar, int insertIndex)
{
    auto* frame = qobject_cast<TResultsFrame*>(Owner());
    if (!frame || !toolbar || insertIndex < 0 || !Toolbars())
        return;
    const struct {
        TAction* Action;
        bool BeginGroup;
    } buttons[] = {{frame->aCommit, true},      {frame->aRollback, false},      {frame->aExportData, true},
                   {frame->aExportAsInsert, false}, {frame->aImport, false}, {frame->aBlobEditor, true}};
    // The buttons take consecutive places from insertIndex on: with 2, Commit lands at 2, Rollback
    // at 3 and BLOB Editor at 7.
    int at = insertIndex;
    for (const auto& b : buttons)
        AddActionBarButton(Toolbars(), toolbar->ItemLinks(), b.Action, 0, at++, b.BeginGroup);
}

QString TResultsController::GetGroupCaption() const
{
    return Loc("sResults", "Data Management");
}

void TResultsController::SetNavBar(TNavBar* navBar)
{
    // Setting the same bar again is ignored, otherwise the six items would be added a second time.
    if (navBar == NavBar() || !navBar)
        return;
    auto* frame = qobject_cast<TResultsFrame*>(Owner());
    // Holds the bar in one update until the method returns, across the base call and the added
    // items.
    TUpdateBracket<TNavBar> update(*navBar);
    TBarController::SetNavBar(navBar);
    if (frame)
        for (TAction* a : {frame->aCommit, frame->aRollback, frame->aExportData, frame->aExportAsInsert,
                           frame->aImport, frame->aBlobEditor})
            AddActionItem(a);
}

// ---------------------------------------------------------------- frame

TResultsFrame::TResultsFrame(QWidget* owner) : TBarControllerFrame(owner)
{
    setObjectName(QStringLiteral("frResults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FrameActions = new TActionList(this, QStringLiteral("FrameActions"));
    // Makes one action of the list; a null key means no shortcut.
    const auto add = [this](const char* name, const QString& caption, const QString& hint, const char* key) {
        TAction* a = FrameActions->Add(QString::fromLatin1(name), caption,
                                       key ? TextToShortCut(QString::fromLatin1(key)) : scNone);
        a->SetHint(hint);
        return a;
    };
    aCommit = add("aCommit", tr("Commit"), tr("Commit Transaction"), "Ctrl+Alt+C");
    aRollback = add("aRollback", tr("Rollback"), tr("Rollback Transaction"), "Ctrl+Alt+R");
    aExportData = add("aExportData", tr("Export Data"), tr("Export Data"), nullptr);
    aExportAsInsert = add("aExportAsInsert", tr("Export As SQL Script"), tr("Export As SQL Script"), nullptr);
    aBlobEditor = add("aBlobEditor", tr("BLOB Editor"), tr("BLOB Editor"), nullptr);
    aImport = add("aImport", tr("Import Data"), tr("Import Data"), nullptr);
    aBlobEditor->setVisible(false);
    aCommit->OnExecute = [this](TAction*) { CommitCommand(); };
    aRollback->OnExecute = [this](TAction*) { RollbackCommand(); };
    aExportData->OnExecute = [this](TAction*) {
        if (FGrid)
            FGrid->ExportData();
    };
    aExportAsInsert->OnExecute = [this](TAction*) {
        if (FGrid)
            FGrid->ExportAsInsert();
    };
    aImport->OnExecute = [this](TAction*) {
        if (FGrid)
            FGrid->ImportData();
    };
    // Whichever action is updated, the shared handler refreshes the state of the others as well,
    // so they cannot disagree.
    for (TAction* a : FrameActions->Actions())
        a->OnUpdate = [this](TAction*) { FrameActionsUpdate(); };
    // Adding the actions to the frame widget gives their shortcuts a widget to work through, even
    // when no bar shows a button for them.
    for (TAction* a : FrameActions->Actions())
        addAction(a);
    // There is no grid yet, so Commit, Rollback, both exports and Import start disabled.
    FrameActionsUpdate();
}

TResultsFrame::~TResultsFrame()
{
    FreeGrid();
}

TNestedController* TResultsFrame::CreateController()
{
    return new TResultsController(this, FrameOwner());
}

// The early return covers only a repeated non-null database; null is always passed on to the base
// class.
void TResultsFrame::SetDatabase(TMetaDatabase* database)
{
    if (database && database == GetDatabase())
        return;
    TBarControllerFrame::SetDatabase(database);
    // The work database of an existing grid takes precedence over the pane's own. The cast is
    // unchecked and relies on a grid's work database being a TManagerDatabase. If neither is
    // there, Commit and Rollback keep their visibility.
    TManagerDatabase* shown = FGrid && FGrid->GetWorkDatabase()
                                  ? static_cast<TManagerDatabase*>(FGrid->GetWorkDatabase())
                                  : qobject_cast<TManagerDatabase*>(GetDatabase());
    if (shown) {
        // Auto-commit ends every statement's transaction: nothing to commit by hand.
        const bool manual = !shown->GetAutoCommit();
        aCommit->setVisible(manual);
        aRollback->setVisible(manual);
    }
}

void TResultsFrame::AttachControllers(QWidget* parent, TBarManager* toolbars, TNavBar* navBar)
{
    TBarControllerFrame::AttachControllers(parent, toolbars, navBar);
    aExportData->setVisible(true);
    aExportAsInsert->setVisible(true);
    IResultsHost* host = Host();
    // Without a host there is nobody to allow an import, so the action is hidden.
    aImport->setVisible(host && host->CanImportResults());
    aBlobEditor->setVisible(false);
}

// What counts is whether actions are visible, not whether they are enabled: a group of greyed
// items is shown, a group with only hidden ones is not. The state is updated only on the way to
// showing.
void TResultsFrame::SetResultsGroupVisible(bool show)
{
    TBarController* c = BarController();
    TNavBarGroup* group = c ? c->NavBarGroup() : nullptr;
    if (!group)
        return;
    if (show)
        FrameActionsUpdate();
    bool anyVisible = false;
    for (TAction* a : FrameActions->Actions())
        anyVisible = anyVisible || a->isVisible();
    group->SetVisible(show && anyVisible);
}

// Replaces the grid and sets the new one up completely before reporting a failed connect. The
// steps depend on each other: FGrid is assigned before SetDatabase, which looks at the grid's work
// database, and a waiting action runs last, on the finished grid.
void TResultsFrame::PrepareGrid(TManagerDatabase* database, const QString& tableName, int hostKind,
                                bool resetFilters, QStatusBar* statusBar)
{
    // A grid the pane did not make is only forgotten, not freed.
    if (FGrid && !FHasGrid)
        FGrid = nullptr;
    FreeGrid();
    TBaseDataFrame* made = nullptr;
    // A grid whose connect failed or was cancelled is set up for a later try all the same.
    std::exception_ptr failure;
    try {
        CreateDataFrame(made, this, this, database);
    } catch (...) {
        failure = std::current_exception();
    }
    FGrid = qobject_cast<TIBDataFrame*>(made);
    // The pane can work only with a TIBDataFrame, so a frame of another class is deleted at once.
    if (made && !FGrid)
        delete made;
    FHasGrid = FGrid != nullptr;
    SetDatabase(database);
    if (!FGrid) {
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    if (TBarController* c = BarController(); c && c->Toolbars())
        FGrid->AttachBars(c->Toolbars());
    FGrid->SetHost(hostKind, nullptr);
    FGrid->SetTableName(tableName);
    if (statusBar)
        FGrid->SetStatusBar(statusBar);
    // Connected anew for each grid; Qt drops the connection when the grid or the pane is
    // destroyed.
    connect(FGrid, &TThreadedDataFrame::PerformanceReady, this, [this] { GridFetchDone(); });
    if (resetFilters)
        for (TGridView* view : FGrid->Grid()->Views())
            view->Filter()->Clear();
    // The grid's database decides Commit and Rollback.
    const bool manual = !database || !database->GetAutoCommit();
    // Set here again because SetDatabase returns early for an unchanged database, whose
    // auto-commit may have been switched since. No database counts as manual commit.
    aCommit->setVisible(manual);
    aRollback->setVisible(manual);
    // Thrown before the waiting action is looked at, so that action goes on waiting for the next
    // successful call.
    if (failure)
        std::rethrow_exception(failure);
    if (FPendingAction)
        RunResultsAction(FPendingKind);
}

void TResultsFrame::SetResultsSQL(const QString& text)
{
    if (FGrid)
        FGrid->SetSQL(text);
}

// Hides the group first. Within this class only GridFetchDone shows it again, so it stays hidden
// after a run that fails or is cancelled before its data arrive.
void TResultsFrame::OpenResults()
{
    SetResultsGroupVisible(false);
    if (FGrid)
        FGrid->OpenWithCallback({}, [this](bool cancelled, const QString& errorText, const QString&) {
            ResultsRunDone(cancelled, errorText);
        });
}

void TResultsFrame::OpenResultsWithRows()
{
    SetResultsGroupVisible(false);
    if (FGrid)
        FGrid->OpenWithResultCallback(
            {}, [this](bool cancelled, const QString& errorText, const QString&) { ResultsRunDone(cancelled, errorText); },
            {});
}

void TResultsFrame::CloseResults(bool keepLayout)
{
    if (FGrid)
        FGrid->CloseData(keepLayout);
}

// Without a host nothing happens, not even in the grid. With a host but no grid the host is still
// told. If the grid's commit or rollback throws, TransactionEnded is not called, so the host does
// not react to an end that never came.
void TResultsFrame::EndResultsTransaction(bool commit)
{
    IResultsHost* host = Host();
    if (!host)
        return;
    if (FGrid) {
        if (commit)
            FGrid->CommitWork();
        else
            FGrid->RollbackWork();
    }
    host->TransactionEnded(commit);
}

// Acts only on a connected work database and, unlike EndResultsTransaction, does not notify the
// host.
void TResultsFrame::EndTransactionOnClose()
{
    if (FGrid && FGrid->GetWorkDatabase() && FGrid->GetWorkDatabase()->GetConnected())
        FGrid->CloseTransaction();
}

bool TResultsFrame::FreeGrid()
{
    if (FGrid && FHasGrid) {
        TBaseDataFrame* grid = FGrid.data();
        // The local pointer tells the outcome: null afterwards means the grid is gone, and FGrid
        // and FHasGrid are cleared with it; otherwise both go on describing the grid that stayed.
        FreeDataFrame(grid);
        FGrid = qobject_cast<TIBDataFrame*>(grid);
        FHasGrid = FGrid != nullptr;
    }
    return FGrid != nullptr;
}

// With a grid its layout is saved. Without one the bars are found by their localized captions, so
// the texts here have to equal the captions the bars were given.
void TResultsFrame::SaveGridLayout()
{
    TBarController* c = BarController();
    if (!c || !c->Toolbars())
        return;
    if (FGrid) {
        FGrid->SaveLayout();
        return;
    }
    // The bars a grid of the pane would own.
    for (const QString& caption : {Loc("sDataBar", "Data"), Loc("sLimitBar", "Limit"),
                                   Loc("sPrintDataBar", "Print Data"), Loc("sBlobDataBar", "Blob View"),
                                   Loc("sTextEditBar", "Text Edit"), Loc("sRichEditBar", "Rich Edit")})
        for (TBar* bar : c->Toolbars()->Bars())
            if (bar->Caption() == caption)
                c->Toolbars()->DeleteBar(bar);
}

void TResultsFrame::RecreateGridBars()
{
    TBarController* c = BarController();
    if (c && c->Toolbars() && FGrid)
        FGrid->RecreateDataBars();
}

// Example: kind 2 (import) with no grid is remembered as FPendingKind = 2; once PrepareGrid has
// made a grid, it calls back with 2 and the import runs.
void TResultsFrame::RunResultsAction(int kind)
{
    IResultsHost* host = Host();
    if (!host)
        return;
    // Cleared before the host prepares its page: should the host call PrepareGrid from there, a
    // flag still set would start the action inside that call and then again here.
    FPendingAction = false;
    host->PrepareResultsPage();
    if (!FGrid) {
        FPendingAction = true;
        FPendingKind = kind;
        return;
    }
    // The host brings its tab forward before the action runs on the grid. An unknown kind does
    // only this.
    host->ActivateResults(kind);
    switch (kind) {
    case raExportData:
        aExportData->Execute();
        break;
    case raExportAsInsert:
        aExportAsInsert->Execute();
        break;
    case raImport:
        aImport->Execute();
        break;
    default:
        break;
    }
}

// FBusy makes IsResultsBusy true for as long as the host refreshes. It is reset on an exception
// too, or the pane would report itself busy from then on.
void TResultsFrame::RefreshResultsHost()
{
    IResultsHost* host = Host();
    if (!host)
        return;
    FBusy = true;
    try {
        host->RefreshResultsHost();
    } catch (...) {
        FBusy = false;
        throw;
    }
    FBusy = false;
}

TManagerDatabase* TResultsFrame::GetResultsDatabase() const
{
    if (FGrid)
        return FGrid->Database();
    return qobject_cast<TManagerDatabase*>(GetDatabase());
}

bool TResultsFrame::IsResultsBusy() const
{
    return FBusy || (FGrid && FGrid->IsRunning());
}

bool TResultsFrame::InTransaction() const
{
    return FGrid && FGrid->IsInTransaction();
}

bool TResultsFrame::IsGridOpening() const
{
    return FGrid && FGrid->IsOpening();
}

void TResultsFrame::CommitCommand()
{
    // InTransaction is tested first, so without an open transaction no question is asked.
    if (!InTransaction() || !ConfirmEndTransaction(true, OnConfirmWithCheck))
        return;
    EndTransactionShowingErrors(true);
}

void TResultsFrame::RollbackCommand()
{
    if (!InTransaction() || !ConfirmEndTransaction(false, OnConfirmWithCheck))
        return;
    EndTransactionShowingErrors(false);
}

// Shared by both commands. An EFIBError gets the box with the server's codes, an EQuietException
// ends the attempt without a box, and another Exception shows its plain message.
void TResultsFrame::EndTransactionShowingErrors(bool commit)
{
    // Nothing leaves the action's handler: the server's errors and the grid's own (a record
    // that cannot be posted, a run that would not stop) show in the error box.
    try {
        EndResultsTransaction(commit);
    } catch (const EFIBError& e) {
        ShowCommitError(e);
    } catch (const EQuietException&) {
    } catch (const Exception& e) {
        ShowErrorBox(Loc("sErrorOccured", "Error occured during process!"), e.Message());
    }
}

void TResultsFrame::ShowErrorBox(const QString& caption, const QString& text)
{
    if (OnShowError)
        OnShowError(caption, text);
    else
        ShowMessageDialog(text, mtError, TMsgDlgButtons(MsgButton(mbOK)), 0);
}

// The caption is the SQL message or, if that is empty, a general one. The three values go into the
// template through a single arg() call, which replaces them in one pass: a "%2" that happens to be
// in the server's message stays as it is, while chained calls would fill it in.
void TResultsFrame::ShowCommitError(const EFIBError& e)
{
    const QString caption =
        e.SQLMessage().isEmpty() ? Loc("sErrorOccured", "Error occured during process!") : e.SQLMessage();
    QString message = e.IBMessage().isEmpty() ? e.Message() : e.IBMessage();
    // The component prefix of the message ("<Owner>.<Name>:") is left out.
    const QString prefix = objectName() + QLatin1Char(':');
    // The frame is named frResults, so "frResults: lock conflict" is shown as "lock conflict".
    if (message.startsWith(prefix))
        message = message.mid(prefix.size()).trimmed();
    // A commit that never had its answer has no server codes to show.
    const QString text =
        dynamic_cast<const EFIBCommitOutcomeUnknown*>(&e)
            ? message
            : LocalizeMessage(QStringLiteral("idsIBError"),
                              QStringLiteral("%1SQL Code: %2\r\nIB Error Number: %3"))
                  .arg(message + QStringLiteral("\r\n"), QString::number(e.SQLCode()),
                       QString::number(e.IBErrorCode()));
    ShowErrorBox(caption, text);
}

void TResultsFrame::FrameActionsUpdate()
{
    const bool transaction = InTransaction();
    aCommit->setEnabled(transaction);
    aRollback->setEnabled(transaction);
    // Only as far as the grid itself can export or import (its wizards may be missing).
    // Not while a worker opens the grid's dataset.
    const bool data = FGrid && !FGrid->IsBusy() && FGrid->IsDataActive();
    // data is false without a grid, so the && also keeps FGrid from being used when it is null.
    aExportData->setEnabled(data && FGrid->CanExport());
    aExportAsInsert->setEnabled(data && FGrid->CanExportScript());
    aImport->setEnabled(data && FGrid->CanImport());
}

// A successful run needs nothing here, as its data are announced through GridFetchDone. For a
// cancel that also carries an error text, the error text is shown.
void TResultsFrame::ResultsRunDone(bool cancelled, const QString& errorText)
{
    if (!cancelled && errorText.isEmpty())
        return;
    IResultsHost* host = Host();
    if (!host)
        return;
    // The grid may supply a prefix, set off by an empty line: prefix P and error E give
    // "P\r\n\r\nE".
    QString text;
    if (FGrid)
        FGrid->GetResultPrefix(text);
    if (!text.isEmpty())
        text += QStringLiteral("\r\n\r\n");
    text += errorText.isEmpty() ? Loc("sCanceledByUser", "Query execution was canceled by user request.")
                                : errorText;
    host->ShowResultsText(text);
}

// Runs on the grid's PerformanceReady signal. The group is shown first, so OnResultReady finds the
// actions already updated.
void TResultsFrame::GridFetchDone()
{
    SetResultsGroupVisible(true);
    if (OnResultReady && FGrid)
        OnResultReady(FGrid);
}

void CreateResultsPane(TResultsFrame*& frame, QWidget* host, QWidget* parent, TNavBar* navBar,
                       TBarManager* toolbars)
{
    // An existing pane is kept as it is, so callers can ask for it before each use without
    // attaching it twice.
    if (frame)
        return;
    frame = CreateForm<TResultsFrame>(host);
    frame->AttachControllers(parent, toolbars, navBar);
    if (IServerKind* kind = GetServerKind())
        kind->ApplyControlStyle(frame, nullptr, false);
}

} // namespace harlock
