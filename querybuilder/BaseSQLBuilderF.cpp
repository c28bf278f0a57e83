/*
 * Drives the query builder window: a builder frame, a message panel, an object tree, and the bars,
 * menus and navigation items that trigger their actions. The constructor builds controls, then
 * actions, then bars, because the later steps use objects made by the earlier ones. Commands go to
 * Frame, which reports back through callbacks; ExecuteQuery starts a run and RunFinished ends it,
 * with FExecuting linking the two. SetDatabase passes the database to frame and object list, and
 * the storage keys derive from it and the window number. Results and errors appear through
 * ShowMessage.
 */
#include "querybuilder/BaseSQLBuilderF.h"

#include "dataview/grid/BaseDataFm.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBQueryBrackets.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "platform/db/FIBDataSet.h"
#include "querybuilder/BaseQBPrintPreviewF.h"
#include "querybuilder/IBQueryBuilder.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/QBFloatTable.h"
#include "querybuilder/QBObjectTree.h"
#include "servers/BaseServer.h"
#include "servers/ObjectListController.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/PlanColumnMenus.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/bars/BarManager.h"
#include "foundation/util/ShortCuts.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/StatusBar.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace harlock {

namespace {

} // namespace

TfmBaseSQLBuilder::TfmBaseSQLBuilder(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmSQLBuilder"));
    // The lowest number no other window of the kind uses: each number keeps its own diagrams.
    QList<int> used;
    // The list holds every living widget, hidden windows and this one included, hence the test
    // against this.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* other = qobject_cast<TfmBaseSQLBuilder*>(w); other && other != this)
            used << other->WindowNumber();
    // Fills a gap left by a closed window: with 0 and 2 in use, the new window takes 1.
    while (used.contains(FWindowNumber))
        ++FWindowNumber;
    // Kept for the window's lifetime, so what Print setup changes is what Print Preview uses next.
    FPrintOptions = std::make_unique<TPrintOptions>();
    BuildControls();
    BuildActions();
    BuildBars();
}

TfmBaseSQLBuilder::~TfmBaseSQLBuilder()
{
    // The frame is a child widget and is destroyed only after this body, by the base class. The
    // callbacks capture this window, so they are removed before its members go.
    if (Frame) {
        Frame->OnRunFinished = nullptr;
        Frame->OnTransactionEnded = nullptr;
        Frame->OnContentsFileChanged = nullptr;
        Frame->ReleaseResultGrid();
    }
    // Freed while the tree and the menu it was built on are still alive.
    FObjectList.reset();
}

void TfmBaseSQLBuilder::BuildControls()
{
    resize(693, 580);
    QWidget* client = ClientPanel();
    auto* layout = Unpadded(new QVBoxLayout(client));
    layout->setSpacing(0);
    spMessage = Named("spMessage", new QSplitter(Qt::Vertical, client));
    layout->addWidget(spMessage, 1);
    paClient = Named("paClient", new QWidget(spMessage));
    auto* clientLayout = Unpadded(new QVBoxLayout(paClient));
    Frame = new TIBQueryBuilderFrame(paClient);
    clientLayout->addWidget(Frame);
    // Window 0 uses the plain name and others append their number, so window 2 stores under
    // SQLBuilder2.
    Frame->SetStorageSubKey(QStringLiteral("SQLBuilder") + (FWindowNumber > 0 ? QString::number(FWindowNumber) : QString()));
    Frame->OnGetContentsKey = [this](TMetaDatabase* database) {
        const QString section = SectionFor(database);
        // Without a database or server kind there is no section. The key is then empty as well,
        // and does not fall back to the bare storage root.
        return section.isEmpty() ? QString() : GetStorageRoot() + u'\\' + section;
    };
    paMessage = Named("paMessage", new QWidget(spMessage));
    auto* message = Unpadded(new QHBoxLayout(paMessage));
    ErrorImage = Named("ErrorImage", new QLabel(paMessage));
    ErrorImage->setFixedWidth(40);
    ErrorImage->setAlignment(Qt::AlignCenter);
    ErrorImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    ErrorImage->hide();
    mmMessage = Named("mmMessage", new QPlainTextEdit(paMessage));
    mmMessage->setReadOnly(true);
    mmMessage->setFrameShape(QFrame::NoFrame);
    message->addWidget(ErrorImage);
    message->addWidget(mmMessage, 1);
    spMessage->addWidget(paClient);
    spMessage->addWidget(paMessage);
    spMessage->setStretchFactor(0, 1);
    spMessage->setSizes({500, 56});
    // Hidden until ShowMessage has something to show.
    paMessage->hide();
    stEditor = new TStatusBar(client, QStringLiteral("stEditor"));
    stEditor->SetPanelWidths({70, 100, 80, 80, 80, 150, 200});
    layout->addWidget(stEditor);
    Frame->StatusBar = stEditor;
    Frame->frmEdit->SetStatusBar(stEditor);

    // Once a transaction has ended, the last result or error message is cleared and the panel
    // closes.
    Frame->OnTransactionEnded = [this] { ShowMessage(false, QString(), false); };
    Frame->OnContentsFileChanged = [this] { UpdateCaption(); };
    Frame->OnRunFinished = [this](bool failed, const QString& error) { RunFinished(failed, error); };

    // Parented to the window for now; BuildBars hands it to the navigation bar's Objects group.
    tlObjects = new TQBObjectTree(this);
    connect(tlObjects, &QTreeWidget::itemDoubleClicked, this, [this] { ObjectsDoubleClick(); });
}

void TfmBaseSQLBuilder::BuildActions()
{
    TActionList* list = ObjectActions();
    auto add = [&](const char* name, const QString& caption, std::function<void()> run) {
        TAction* action = list->Add(QString::fromLatin1(name), caption);
        action->SetCategory(QStringLiteral("Query"));
        // The stored callback ignores the action argument, so the commands below can be plain
        // functions without parameters.
        action->OnExecute = [run = std::move(run)](TAction*) { run(); };
        // A Qt action's shortcut works only while the action belongs to a widget, so each one is
        // added to the window itself.
        addAction(action);
        return action;
    };
    aExecuteQuery = add("aExecuteQuery", tr("Execute Query"), [this] { ExecuteQuery(); });
    aExecuteQuery->SetShortCut(TextToShortCut(QStringLiteral("F9")));
    aExplainQuery = add("aExplainQuery", tr("Explain Query"), [this] { ExplainQuery(); });
    aCreateView = add("aCreateView", tr("Create View"), [this] { CreateViewFromQuery(); });
    aCreateProc = add("aCreateProc", tr("Create Procedure"), [this] { CreateProcedureFromQuery(); });
    aPrintPreview = add("aPrintPreview", tr("Print Preview"), [this] {
        TCustomQueryBuilder* query = Frame->Builder()->ActiveQuery();
        // Without an active query there is no work area to draw.
        if (!query)
            return;
        // The diagram adapter can live on the stack because the preview runs modally and returns
        // before it goes out of scope.
        TQBWorkAreaDiagram diagram(query->WorkArea());
        ShowQBPrintPreview(&diagram, FPrintOptions.get());
    });
    aPrintSetup = add("aPrintSetup", tr("Print setup"), [this] { ShowPrintOptions(*FPrintOptions, false, false, false); });
    // The frame's F9 is the window's Execute, which reports in the message panel.
    Frame->aRunQuery->SetShortCut(scNone);
}

void TfmBaseSQLBuilder::BuildBars()
{
    bm = new TBarManager(this, QStringLiteral("bm"));
    for (const char* c : {"Default", "Query", "Plan Menu"})
        bm->AddCategory(QString::fromLatin1(c));
    dcTop = new TBarDockControl(bm, ClientPanel(), QStringLiteral("dcTop"), dsTop);
    // Index 0 puts the dock above the splitter that BuildControls added first.
    if (auto* box = qobject_cast<QBoxLayout*>(ClientPanel()->layout()))
        box->insertWidget(0, dcTop);
    auto button = [this](QAction* action, const char* name) {
        auto* item = bm->AddItem<TBarButton>(QString::fromLatin1(name));
        // The cast is unchecked, so only actions that really are TAction objects may be passed in,
        // the frame's own included.
        item->SetAction(static_cast<TAction*>(action));
        return item;
    };
    bbExplainOnExec = bm->AddItem<TBarButton>(QStringLiteral("bbExplainOnExec"));
    bbExplainOnExec->SetCaption(tr("Explain Query on Execution"));
    bbExplainOnExec->SetHint(tr("Show Execution Plan on Query Execution"));
    bbExplainOnExec->SetButtonStyle(TBarButton::bsChecked);
    // The click writes straight into the application's options. UpdateActions copies the option
    // back to the button, so builder windows agree on its state.
    bbExplainOnExec->OnClick = [this](TBarItem*) {
        if (TBaseQueryBuilderOptions* options = AppQueryBuilderOptions())
            options->ExplainQuery = bbExplainOnExec->Down();
    };
    pmView = new TBarPopupMenu(bm, QStringLiteral("pmView"));
    barTools = bm->AddBar(QStringLiteral("Tools"), QStringLiteral("Tools"), dcTop, 0, 0);
    barTools->setProperty("AllowClose", false);
    barTools->SetWholeRow(true);
    barTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto dropDown = [&](TBarButton* item, TBarPopupMenu* menu) {
        item->SetButtonStyle(TBarButton::bsDropDown);
        item->SetDropDownMenu(menu);
        return item;
    };
    pmLoad = new TBarPopupMenu(bm, QStringLiteral("pmLoad"));
    pmLoad->ItemLinks().Add(button(Frame->aLoadSQL, "bbLoadSQL"));
    pmLoad->ItemLinks().Add(button(Frame->aLoadDiagram, "bbLoadDiagram"));
    pmSave = new TBarPopupMenu(bm, QStringLiteral("pmSave"));
    pmSave->ItemLinks().Add(button(Frame->aSaveSQL, "bbSaveSQL"));
    pmSave->ItemLinks().Add(button(Frame->aSaveDiagram, "bbSaveDiagram"));
    bbLoadQuery = dropDown(button(Frame->aLoadQuery, "bbLoadQuery"), pmLoad);
    bbSaveQuery = dropDown(button(Frame->aSaveQuery, "bbSaveQuery"), pmSave);
    bbView = bm->AddItem<TBarButton>(QStringLiteral("bbView"));
    bbView->SetCaption(tr("Show Objects"));
    dropDown(bbView, pmView);
    TBarItemLinks& links = barTools->ItemLinks();
    // Must be paired with EndUpdate below, after the last link of the bar is added.
    links.BeginUpdate();
    links.Add(button(Frame->aClearQuery, "bbClearQuery"));
    links.Add(bbLoadQuery);
    links.Add(bbSaveQuery);
    links.Add(button(aExecuteQuery, "bbExecuteQuery"), true);
    links.Add(bbExplainOnExec);
    links.Add(button(aExplainQuery, "bbExplainQuery"));
    links.Add(button(aCreateView, "bbCreateView"), true);
    links.Add(button(aCreateProc, "bbCreateProc"));
    links.Add(button(aPrintPreview, "bbPrintPreview"), true);
    links.Add(button(aPrintSetup, "bbPrintSetup"));
    links.Add(button(Frame->aCommitTransaction, "bbCommit"), true);
    links.Add(button(Frame->aRollbackTransaction, "bbRollback"));
    links.Add(button(Frame->aCancel, "bbCancel"));
    links.Add(button(Frame->aExportData, "bbExport"), true);
    links.Add(button(Frame->aExportAsInsert, "bbExportAsInsert"));
    links.Add(bbView, true);
    links.EndUpdate();

    // The plan list's menu.
    const int planCategory = bm->IndexOfCategory(QStringLiteral("Plan Menu"));
    bbExportPlan = bm->AddItem<TBarButton>(QStringLiteral("bbExportPlan"), planCategory);
    bbExportPlan->SetCaption(tr("Export Plan..."));
    bbExportPlan->OnClick = [this](TBarItem*) { ExportPlan(); };
    bsiVisiblePlanBands = bm->AddItem<TBarSubItem>(QStringLiteral("bsiVisiblePlanBands"), planCategory);
    bsiVisiblePlanBands->SetCaption(tr("Visible Bands"));
    // The columns item does not exist yet at this point. The handler reads it through this when
    // the menu opens, by which time it has been created.
    bsiVisiblePlanBands->OnPopup = [this](TBarSubItem*) {
        TPlanColumnMenus{bm, bsiVisiblePlanBands, bsiVisiblePlanColumns, Frame->tlPlan, {}}.UpdateBands();
    };
    bsiVisiblePlanColumns = bm->AddItem<TBarSubItem>(QStringLiteral("bsiVisiblePlanColumns"), planCategory);
    bsiVisiblePlanColumns->SetCaption(tr("Visible Columns"));
    bsiVisiblePlanColumns->OnPopup = [this](TBarSubItem*) {
        // The helper is a temporary built for each popup, so it works with the current plan list
        // and the frame's current answer on which columns are available.
        TPlanColumnMenus{bm, bsiVisiblePlanBands, bsiVisiblePlanColumns, Frame->tlPlan,
                         [this](int column) { return Frame->IsPlanColumnAvailable(column); }}
            .UpdateColumns();
    };
    pmPlan = new TBarPopupMenu(bm, QStringLiteral("pmPlan"));
    pmPlan->ItemLinks().Add(bbExportPlan);
    pmPlan->ItemLinks().Add(bsiVisiblePlanBands, true);
    pmPlan->ItemLinks().Add(bsiVisiblePlanColumns);
    // With this policy Qt emits a signal for the context menu, which the connection below answers.
    Frame->tlPlan->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Frame->tlPlan, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Decided just before the menu opens, so it fits the plan now in the list.
        bbExportPlan->SetEnabled(HasCreator(creators::kCreateDataExportWizard) && Frame->tlPlan->Count() > 0);
        // For a scrolling view Qt gives the position in viewport coordinates, so the viewport does
        // the mapping.
        pmPlan->Popup(Frame->tlPlan->viewport()->mapToGlobal(pos));
    });

    TNavBar* bar = NavBar();
    auto item = [bar](const char* name, const QString& caption, QAction* action) {
        TNavBarItem* it = bar->AddItem(QString::fromLatin1(name), caption);
        // The same unchecked cast as in the bar's button helper: the action must be a TAction.
        SetNavBarItemAction(it, static_cast<TAction*>(action));
        return it;
    };
    // The window's commands lead the inherited general group.
    TNavBarGroup* general = DatabaseGroup();
    // Links are appended at the end, so the inherited ones are taken out here, and put back in
    // their old order after the window's commands.
    const QList<TNavBarItem*> inherited = general->Links();
    for (TNavBarItem* it : inherited)
        general->RemoveLink(it);
    general->AddLink(item("nbiExecuteQuery", tr("Execute query"), aExecuteQuery));
    general->AddLink(item("nbiExplainQuery", tr("Explain query"), aExplainQuery));
    general->AddLink(item("nbiClearQuery", tr("Clear query"), Frame->aClearQuery));
    general->AddLink(item("nbiCreateView", tr("Create view"), aCreateView));
    general->AddLink(item("nbiCreateProc", tr("Create procedure"), aCreateProc));
    general->AddLink(item("nbiPrintPreview", tr("Print preview"), aPrintPreview));
    general->AddLink(item("nbiPrintSetup", tr("Print setup"), aPrintSetup));
    for (TNavBarItem* it : inherited)
        general->AddLink(it);
    nbgBuilder = bar->AddGroup(QStringLiteral("nbgBuilder"), tr("Visual Builder"));
    nbgBuilder->AddLink(item("nbiLoadDiagram", tr("Load diagram"), Frame->aLoadDiagram));
    nbgBuilder->AddLink(item("nbiSaveDiagram", tr("Save diagram"), Frame->aSaveDiagram));
    nbgEdit = bar->AddGroup(QStringLiteral("nbgEdit"), tr("Edit"));
    nbgEdit->AddLink(item("nbiLoadSQL", tr("Load query"), Frame->aLoadSQL));
    nbgEdit->AddLink(item("nbiSaveSQL", tr("Save query"), Frame->aSaveSQL));
    nbgData = bar->AddGroup(QStringLiteral("nbgData"), tr("Data Management"));
    nbgData->AddLink(item("nbiCommit", tr("Commit transaction"), Frame->aCommitTransaction));
    nbgData->AddLink(item("nbiRollback", tr("Rollback transaction"), Frame->aRollbackTransaction));
    nbgData->AddLink(item("nbiExportData", tr("Export data"), Frame->aExportData));
    nbgData->AddLink(item("nbiExportAsInsert", tr("Export as SQL script"), Frame->aExportAsInsert));
    ngObjects = bar->AddGroup(QStringLiteral("ngObjects"), tr("Objects"));
    ngObjects->SetControl(tlObjects, 260);

    FObjectList = std::make_unique<TObjectListController>(tlObjects, pmView);
    // The order used until RestoreLayout finds a stored one.
    FObjectList->SetSortType(5);
    FObjectList->OnFilter = [this](TObjectListController*, TMetaObject* object, bool& accept) {
        accept = CanShowObject(object);
    };
}

void TfmBaseSQLBuilder::FormCreate()
{
    // Reads the key that FormClose writes the plan layout to.
    Frame->RestorePlanLayout(Frame->PlanSplitterKey());
    TfmBaseDBDependTool::FormCreate();
    SetObjectName(tr("Visual Query Builder"));
}

void TfmBaseSQLBuilder::FormShow()
{
    TfmBaseDBDependTool::FormShow();
    Frame->AppearanceChanged();
    // Opens the window with an empty, closed message panel.
    ShowMessage(false, QString(), false);
}

// ---------------------------------------------------------------------------
// Database and storage

QString TfmBaseSQLBuilder::SectionFor(TMetaDatabase* database) const
{
    IServerKind* kind = GetServerKind();
    if (!database || !kind)
        return {};
    // The alias is encoded because it becomes one level of the key, where a raw backslash would
    // start another. The window number is appended to the tool's sub key, and window 0 adds
    // nothing.
    return EncodeRegistryKeyName(QString::fromUtf8(database->GetAlias())) + u'\\' + kind->GetToolSubKey(12) +
           (FWindowNumber > 0 ? QString::number(FWindowNumber) : QString());
}

QString TfmBaseSQLBuilder::GetStorageSection(int) const
{
    return SectionFor(GetDatabase());
}

QString TfmBaseSQLBuilder::GetBarsStoragePath() const
{
    IServerKind* kind = GetServerKind();
    // Neither database nor window number is part of this path, so builder windows of one server
    // kind share their bar layout.
    return (kind ? kind->GetCommonBarsKey() : QString()) + QStringLiteral("\\SQLBuilder");
}

void TfmBaseSQLBuilder::SetDatabase(TMetaDatabase* database)
{
    // Choosing the current database again must not post edits or ask about the transaction.
    if (SameDatabase(GetDatabase(), database))
        return;
    // Pending edits are posted first, so they belong to the transaction the user is then asked
    // about. A refusal at either step leaves the old database in place.
    if (!Frame->PostPendingEdits())
        return;
    if (!Frame->AskEndTransaction())
        return;
    TfmBaseDBDependTool::SetDatabase(database);
    // The base class may not have taken the new database; the frame and the list then stay with
    // the old one.
    if (!SameDatabase(GetDatabase(), database))
        return;
    // Has to come before the frame gets the database, as it decides whether stored contents are
    // restored for it.
    Frame->SetSuppressRestore(IsOpenedAsNew());
    Frame->SetDatabase(database);
    // Cleared first, so the kinds of the previous database do not add up with the new ones.
    FObjectList->ClearKinds();
    for (int32_t kind : {2, 28, 26})
        FObjectList->AddKind(kind);
    FObjectList->SetDatabase(database);
    // The view button is of use only with a choice, so it appears from two kinds on.
    bbView->SetVisible(FObjectList->GetKindCount() >= 2 ? ivAlways : ivNever);
    UpdateCaption();
}

void TfmBaseSQLBuilder::UpdateCaption()
{
    // The diagram page is named after the diagram file, other pages after the SQL file. The checks
    // on Frame allow a call while there is no frame.
    const QString file = Frame && Frame->GetActivePageKind() == 1 ? Frame->LastDiagramFile
                         : Frame                                  ? Frame->LastSQLFile
                                                                  : QString();
    const QString alias = GetDatabase() ? QString::fromUtf8(GetDatabase()->GetAlias()) : QString();
    // With a last file of queries/sales.sql the title shows sales.sql; without a file it shows the
    // database alias.
    setWindowTitle(tr("Query Builder - [%1]").arg(file.isEmpty() ? alias : QFileInfo(file).fileName()));
    TfmBaseDBDependTool::UpdateCaption();
}

void TfmBaseSQLBuilder::RestoreLayout()
{
    TfmBaseDBDependTool::RestoreLayout();
    const QString key = GetStorageRoot() + u'\\' + GetStorageSection(0);
    TRegistry reg;
    try {
        // Without a database the section is empty, so nothing is read. A value that is missing
        // leaves the list's present setting as it is.
        if (GetDatabase() && reg.OpenKeyReadOnly(key)) {
            if (reg.ValueExists(QStringLiteral("SortOrder")))
                FObjectList->SetSortType(uint8_t(reg.ReadInteger(QStringLiteral("SortOrder"))));
            if (reg.ValueExists(QStringLiteral("ListAsTree")))
                FObjectList->SetShowAsTree(reg.ReadInteger(QStringLiteral("ListAsTree")) != 0);
        }
    } catch (...) {
    }
    // The menus are built once; a later restore finds them filled and does not add the entries
    // again.
    if (bsiVisiblePlanColumns->ItemLinks().Count() == 0)
        BuildPlanMenus();
    Frame->ApplyOptions();
    if (TBaseQueryBuilderOptions* options = AppQueryBuilderOptions()) {
        // Comes after ApplyOptions, so the stored option has the last word on select-only.
        Frame->Builder()->SetOnlySelect(options->OnlySelect);
        bbExplainOnExec->SetDown(options->ExplainQuery);
    }
}

void TfmBaseSQLBuilder::SaveLayout()
{
    const QString section = GetStorageSection(0);
    // An empty section would make the key point at the storage root itself, so nothing is written
    // then.
    if (!section.isEmpty()) {
        // A registry failure costs only these two values; the base class still saves its part
        // below.
        try {
            TRegistry reg;
            if (reg.OpenKey(GetStorageRoot() + u'\\' + section, true)) {
                reg.WriteInteger(QStringLiteral("SortOrder"), FObjectList->SortType());
                reg.WriteInteger(QStringLiteral("ListAsTree"), FObjectList->ShowAsTree() ? 1 : 0);
            }
        } catch (...) {
        }
    }
    TfmBaseDBDependTool::SaveLayout();
}

bool TfmBaseSQLBuilder::FormCloseQuery()
{
    // The order is the one SetDatabase uses, and returning false keeps the window open.
    if (!Frame->PostPendingEdits())
        return false;
    if (!Frame->AskEndTransaction())
        return false;
    // Cancelled only after both questions have passed, so a close the user turns down does not
    // stop a running query.
    Frame->CancelRunAndWait();
    return TfmBaseDBDependTool::FormCloseQuery();
}

void TfmBaseSQLBuilder::FormClose()
{
    // The contents key is built from the database, so without one there is no place to save to.
    if (GetDatabase())
        Frame->SaveContents();
    Frame->StorePlanSplitters();
    Frame->StorePlanLayout(Frame->PlanSplitterKey());
    TfmBaseDBDependTool::FormClose();
}

bool TfmBaseSQLBuilder::CanShowObject(TMetaObject* object) const
{
    auto* item = qobject_cast<TMetaItem*>(object);
    IServerKind* kind = GetServerKind();
    // The server's own visibility rule comes first and applies to procedures too.
    if (item && kind && !kind->IsItemVisible(item))
        return false;
    if (auto* procedure = qobject_cast<TIFProcedure*>(object))
        return procedure->GetHasResultset();
    return true;
}

void TfmBaseSQLBuilder::ObjectsDoubleClick()
{
    // A double click takes the same way as a drop; -1, -1 stands in for the missing drop position.
    Frame->QueryBuilderDragDrop(tlObjects, -1, -1);
}

void TfmBaseSQLBuilder::ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                                      int32_t subObjectKind, QObject* sender, const QString& newName)
{
    TfmBaseDBDependTool::ObjectChanged(objectName, subObjectName, objectKind, subObjectKind, sender, newName);
    QList<int32_t> kinds;
    FObjectList->GetShownKinds(kinds);
    // A change to a kind the tree does not list needs no refresh.
    if (kinds.contains(objectKind))
        FObjectList->Refresh(true);
}

void TfmBaseSQLBuilder::ExportPlan()
{
    // Checked here as well, since the enabled state of the menu entry is a snapshot from an
    // earlier moment.
    if (Frame->tlPlan->Count() == 0)
        return;
    TDataToolRequest request;
    request.Owner = this;
    request.Control = Frame->tlPlan;
    request.Database = GetDatabase();
    request.FileName = QStringLiteral("plan");
    CallCreator(creators::kCreateDataExportWizard, request);
}

void TfmBaseSQLBuilder::BuildPlanMenus()
{
    TPlanColumnMenus{bm, bsiVisiblePlanBands, bsiVisiblePlanColumns, Frame->tlPlan,
                     [this](int column) { return Frame->IsPlanColumnAvailable(column); }}
        .Build();
}

bool TfmBaseSQLBuilder::event(QEvent* event)
{
    if (auto* message = dynamic_cast<TMessageEvent*>(event)) {
        if (message->Msg == WM_SQLEDITORRUN) {
            // When Execute is disabled the message is still consumed, so it goes no further than
            // this window.
            if (aExecuteQuery->isEnabled())
                aExecuteQuery->trigger();
            return true;
        }
        if (message->Msg == WM_DBDISPLAYOPTIONSCHANGED) {
            RegistrationChanged();
            return true;
        }
    }
    return TfmBaseDBDependTool::event(event);
}

// ---------------------------------------------------------------------------
// Commands

void TfmBaseSQLBuilder::ShowMessage(bool show, const QString& text, bool isError)
{
    // The old error mark goes on every call, also when the panel is being hidden, so a mark never
    // outlasts its message.
    if (TSQLUniMemo* memo = Frame->frmEdit->smmEdit())
        memo->ClearErrorLine();
    // Runs after the clearing above, which would otherwise wipe the new mark.
    if (show && isError)
        ShowErrorPosition(text);
    paMessage->setVisible(show);
    mmMessage->setPlainText(text);
    ErrorImage->setVisible(show && isError);
    // A pane dragged shut has size 0 and would stay unseen even when visible, so it gets 56 pixels
    // back. A splitter 580 high becomes 524 and 56; one 120 high asks for at least 100 for the
    // upper pane.
    if (show && spMessage->sizes().value(1) == 0)
        spMessage->setSizes({std::max(100, spMessage->height() - 56), 56});
}

// Asks for the panel's own hidden flag, so the answer holds even while the window itself is not on
// screen.
bool TfmBaseSQLBuilder::MessageVisible() const { return !paMessage->isHidden(); }
QString TfmBaseSQLBuilder::MessageText() const { return mmMessage->toPlainText(); }
bool TfmBaseSQLBuilder::MessageIsError() const { return !ErrorImage->isHidden(); }

void TfmBaseSQLBuilder::ShowErrorPosition(const QString& message)
{
    static const QRegularExpression position(QStringLiteral("line (\\d+), column (\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = position.match(message);
    if (!m.hasMatch())
        return;
    // The mark is made in the editor on page 0, so that page is brought forward first.
    if (Frame->GetActivePageKind() != 0)
        Frame->SetActivePageKind(0);
    if (TSQLUniMemo* memo = Frame->frmEdit->smmEdit())
        memo->ShowErrorLine(m.captured(1).toInt(), m.captured(2).toInt());
}

QString TfmBaseSQLBuilder::GetResultMessage() const
{
    // The frame's performance text is preferred; the plain duration line is used only when it is
    // empty.
    if (!Frame->PerformanceText.isEmpty())
        return Frame->PerformanceText;
    return tr("Query OK, (%1)").arg(FormatDuration(Frame->LastExecutionTime));
}

void TfmBaseSQLBuilder::ExecuteQuery()
{
    // A second Execute during a run is dropped without a message.
    if (FExecuting)
        return;
    // An open panel stays open with its text emptied, so it does not close and reopen around each
    // run.
    const bool visible = MessageVisible();
    ShowMessage(visible, QString(), false);
    // Set before the call, because RunFinished ignores a report that arrives while the flag is
    // off.
    FExecuting = true;
    try {
        if (!Frame->RunQuery())
            FExecuting = false;
    } catch (const Exception& e) {
        FExecuting = false;
        ShowMessage(true, e.Message(), true);
    }
}

void TfmBaseSQLBuilder::RunFinished(bool failed, const QString& error)
{
    // The frame reports each finished run here; one not started by ExecuteQuery leaves the panel
    // alone.
    if (!FExecuting)
        return;
    FExecuting = false;
    if (failed) {
        ShowMessage(true, error, true);
        return;
    }
    ShowMessage(true, GetResultMessage(), false);
    TBaseQueryBuilderOptions* options = AppQueryBuilderOptions();
    if (options && options->ExplainQuery) {
        // The plan follows a run; the Result page stays in front.
        QString plan;
        // Remembered because explaining can bring another page to the front.
        const int page = Frame->Pages->ActivePageIndex();
        try {
            // Uses the text that actually ran, as the editor may have changed since. A failure
            // here is dropped, so the message of the successful run stays.
            Frame->ExplainQuery(plan, Frame->LastRunText());
        } catch (const Exception&) {
        }
        Frame->Pages->SetActivePageIndex(page);
    }
}

void TfmBaseSQLBuilder::ExplainQuery()
{
    QString plan;
    try {
        // Without a plan the panel is closed, so an older message is not mistaken for the answer.
        if (Frame->ExplainQuery(plan) && !plan.isEmpty())
            ShowMessage(true, plan, false);
        else
            ShowMessage(false, QString(), false);
    } catch (const Exception& e) {
        ShowMessage(true, e.Message(), true);
    }
}

bool TfmBaseSQLBuilder::ReadsProcedure() const
{
    TFullQueryBuilder* builder = Frame->Builder();
    for (int i = 0; i < builder->QueryCount(); ++i) {
        // Both the parsed tables and the boxes on the diagram are searched, in every query of the
        // builder; a procedure found in either is enough.
        TQBTableDefs* tables = builder->Query(i)->Parser()->Tables;
        if (tables->HasProcedure())
            return true;
        for (TQBFloatBox* box : builder->Query(i)->WorkArea()->Boxes())
            if (dynamic_cast<TQBStoredProc*>(box))
                return true;
    }
    return false;
}

void TfmBaseSQLBuilder::UpdateActions()
{
    aExecuteQuery->setEnabled(Frame->CanRunQuery());
    // Explain has no rule of its own and follows Execute.
    aExplainQuery->setEnabled(aExecuteQuery->isEnabled());
    TFullQueryBuilder* builder = Frame->Builder();
    bool tables = false;
    // One table in any of the builder's queries is enough.
    for (int i = 0; i < builder->QueryCount(); ++i)
        tables = tables || builder->Query(i)->Parser()->Tables->Count() > 0;
    const bool select = Frame->IsSelectStatement() && tables;
    // ReadsProcedure walks through all queries and boxes, so it is asked last and only where views
    // may not read from procedures.
    aCreateView->setEnabled(aCreateView->isVisible() && select && HasCreator(creators::kCreateViewFromQuery) &&
                            (AllowsProcedureSourcesInView() || !ReadsProcedure()));
    aCreateProc->setEnabled(aCreateProc->isVisible() && select && HasCreator(creators::kCreateProcedureFromQuery));
    if (TBaseQueryBuilderOptions* options = AppQueryBuilderOptions())
        bbExplainOnExec->SetDown(options->ExplainQuery);
    const int page = Frame->GetActivePageKind();
    // On page kind 2 neither the builder nor the edit group is shown; the data group depends only
    // on a result grid being there.
    nbgBuilder->SetVisible(page == 1);
    nbgEdit->SetVisible(page == 0);
    nbgData->SetVisible(Frame->ResultGrid() != nullptr);
    bbExportPlan->SetEnabled(HasCreator(creators::kCreateDataExportWizard) && Frame->tlPlan->Count() > 0);
}

void TfmBaseSQLBuilder::ObjectActionsUpdate()
{
    TfmBaseDBDependTool::ObjectActionsUpdate();
    // The frame refreshes its own actions before the window derives its states from it.
    if (Frame) {
        Frame->ObjectActionsUpdate();
        UpdateActions();
    }
}

bool TfmBaseSQLBuilder::Compile()
{
    // Page kind 2 has no text to compile.
    if (Frame->GetActivePageKind() == 2)
        return false;
    try {
        // Checks the text by having the frame prepare its parameters, without running the query;
        // an error is shown in the panel and marked in the editor.
        return Frame->PrepareParameters(Frame->GetSQLText());
    } catch (const Exception& e) {
        ShowMessage(true, e.Message(), true);
        return false;
    }
}

void TfmBaseSQLBuilder::CreateViewFromQuery() { RunQueryCreator(creators::kCreateViewFromQuery); }
void TfmBaseSQLBuilder::CreateProcedureFromQuery() { RunQueryCreator(creators::kCreateProcedureFromQuery); }

void TfmBaseSQLBuilder::RunQueryCreator(const TCreatorSlot<TFromQueryRequest>& slot)
{
    auto* db = qobject_cast<TIFDatabase*>(GetDatabase());
    // The cast gives null both for no database and for one of another type, and the command then
    // does nothing.
    if (!HasFormCreator(slot) || !db)
        return;
    // Connected, acquiring the connection only counts it: no round trip here.
    if (!db->GetConnected() && (!EnsureConnected(db) || !db->GetConnected()))
        return;
    // Lives only for this call, so the creator must be finished with it when CallCreator returns.
    TpFIBDataSet data;
    data.SetDatabase(db->GetFIBDatabase());
    data.SetTransaction(db->GetInternalTransaction());
    data.SetPrepareOptions(TpFIBPrepareOptions(psUseLargeIntField));
    data.SetSelectSQLText(Frame->Builder()->GetSQL());
    // Matched by ReleaseConnection below; no return stands between the two, so keep it that way.
    db->AcquireConnection();
    // The transaction's start and the prepare wait behind the waiting frame, with Cancel;
    // the creator opens its editor here, on the prepared data set.
    bool started = false;
    // Kept until the transaction and connection are dealt with, so the message comes last.
    QString failure;
    try {
        const bool prepared = RunCancellableModelWork(
            db,
            [&] {
                // Recorded inside the work, because a cancel or a failing prepare can come after
                // the transaction has begun.
                started = db->StartTransaction(false);
                data.Prepare();
            },
            this, Frame->WaitDelayMs);
        // False means the user cancelled: no creator is called and no error is shown, but a
        // started transaction is still ended below.
        if (prepared) {
            TFromQueryRequest request;
            request.Database = db;
            request.DataSet = &data;
            CallCreator(slot, request);
        }
    } catch (const Exception& e) {
        failure = e.Message();
    }
    // The end waits in a worker too; one cancelled or given up leaves the server to end it.
    if (started) {
        try {
            RunCancellableModelWork(
                db, [db] { db->CommitTransaction(false); }, this, Frame->WaitDelayMs);
        } catch (const std::exception&) {
        }
    }
    db->ReleaseConnection();
    if (!failure.isEmpty())
        ShowMessage(true, failure, true);
}

} // namespace harlock
