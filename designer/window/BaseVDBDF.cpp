/*
 * Runs the designer window: it builds the controls and actions around one diagram model and keeps
 * tabs, canvas, object list and error pane in step with it. NewDiagram, OpenDiagram and
 * SaveDiagram each leave the text of the diagram in FSavedText as the saved state. Boxes come one
 * by one through PlaceOne or in bulk through ReverseEngineer; both read the tables first and hold
 * relations back while several boxes are being placed. Long work serves events in slices, so flags
 * such as FReversing keep it from starting twice.
 */
#include "designer/window/BaseVDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "platform/DeferredDeleteHold.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDProcs.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/core/vDBDClasses.h"
#include "designer/file/vDBDDiagramFile.h"
#include "designer/window/vDBDCommentEditor.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/DelphiFormat.h"
#include "explorer/ExplorerRename.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Registry.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "servers/BaseServer.h"
#include "servers/ObjectListController.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <exception>

namespace harlock {

namespace {

// Room between boxes placed in one row.
constexpr int kRowGap = 10;
// The least height of the object list, which otherwise grows into the free part of the navigation
// bar.
constexpr int kObjectListMinHeight = 100;
constexpr int kNavigatorHeight = 120;
// The free square a double-clicked object looks for on the visible part of the page.
constexpr int kFreePlaceProbe = 100;
// The longest the GUI thread works on a batch of boxes before it answers again, in ms.
constexpr int kSliceMs = 25;

} // namespace

// The order matters: the model exists before the canvas that shows it, the commands before the
// navigation bar that links them, and NewDiagram comes last because it touches tabs, error pane
// and actions.
TfmBaseVDBD::TfmBaseVDBD(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmBaseVDBD"));
    SetObjectName(Loc("sVisualDatabaseDesigner", "Visual Database Designer"));
    setWindowTitle(Loc("sVisualDatabaseDesigner", "Visual Database Designer"));
    resize(737, 553);

    FBars = new TBarManager(this, QStringLiteral("bm"));
    dm = new TvDBDModel(this);
    dm->setObjectName(QStringLiteral("dm"));

    auto* box = new QVBoxLayout(ClientPanel());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    spErrors = new QSplitter(Qt::Vertical, ClientPanel());
    QSplitter* split = spErrors;
    split->setObjectName(QStringLiteral("spErrors"));
    split->setChildrenCollapsible(false);
    box->addWidget(split);
    // The progress line of a long run (reverse engineering), hidden while idle.
    paProgress = new QWidget(ClientPanel());
    paProgress->setObjectName(QStringLiteral("paProgress"));
    auto* progressBox = new QHBoxLayout(paProgress);
    progressBox->setContentsMargins(4, 2, 4, 2);
    lbProgress = new QLabel(paProgress);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    progressBox->addWidget(lbProgress);
    pbProgress = new QProgressBar(paProgress);
    pbProgress->setObjectName(QStringLiteral("sbProgress"));
    pbProgress->setTextVisible(true);
    progressBox->addWidget(pbProgress, 1);
    btProgressCancel = new QPushButton(Loc("sCancel", "Cancel"), paProgress);
    btProgressCancel->setObjectName(QStringLiteral("btProgressCancel"));
    connect(btProgressCancel, &QPushButton::clicked, this, [this] { CancelReverseEngineering(); });
    progressBox->addWidget(btProgressCancel);
    paProgress->hide();
    box->addWidget(paProgress);
    auto* work = new QWidget(split);
    auto* workBox = new QVBoxLayout(work);
    workBox->setContentsMargins(0, 0, 0, 0);
    workBox->setSpacing(0);
    Main = new TvDBDesignWindow(work);
    Main->setObjectName(QStringLiteral("Main"));
    Main->SetZoomMin(10);
    Main->SetModel(dm);
    workBox->addWidget(Main, 1);
    tcPages = new QTabBar(work);
    tcPages->setObjectName(QStringLiteral("tcPages"));
    tcPages->setShape(QTabBar::RoundedSouth);
    tcPages->setMovable(true);
    tcPages->setExpanding(false);
    workBox->addWidget(tcPages);
    // The incremental-search line under the canvas, hidden while idle.
    auto* searchRow = new QWidget(work);
    searchRow->setObjectName(QStringLiteral("paIncSearch"));
    auto* searchBox = new QHBoxLayout(searchRow);
    searchBox->setContentsMargins(4, 1, 4, 1);
    auto* searchLabel = new QLabel(Loc("sIncSearch", "Incremental Search:"), searchRow);
    searchBox->addWidget(searchLabel);
    teIncSearch = new QLineEdit(searchRow);
    teIncSearch->setObjectName(QStringLiteral("teIncSearch"));
    teIncSearch->setFixedWidth(200);
    // Escape and the loss of focus close the search line in eventFilter.
    teIncSearch->installEventFilter(this);
    searchBox->addWidget(teIncSearch);
    searchBox->addStretch(1);
    searchRow->hide();
    workBox->addWidget(searchRow);
    // Searches anew at each keystroke and turns the text red when nothing matches. An empty text
    // counts as found, so clearing the line also clears the red. The tabs follow in case the
    // search changed the current page.
    connect(teIncSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        const bool found = text.isEmpty() || dm->LocateObject(text, false);
        QPalette palette = teIncSearch->palette();
        palette.setColor(QPalette::Text, found ? QApplication::palette().color(QPalette::WindowText) : QColor(Qt::red));
        teIncSearch->setPalette(palette);
        SyncTabs();
    });
    // For the Delete key, which eventFilter takes before the canvas sees it.
    Main->installEventFilter(this);
    tlErrors = new QListWidget(split);
    tlErrors->setObjectName(QStringLiteral("tlErrors"));
    tlErrors->setToolTip(Loc("sErrors", "Errors"));
    tlErrors->hide();
    split->setStretchFactor(0, 1);

    // SyncTabs moves the tabs itself; without the flag its changes would come back here and alter
    // the current page in the middle of the update.
    connect(tcPages, &QTabBar::currentChanged, this, [this](int index) {
        if (FSyncingTabs || index < 0 || index >= dm->PageCount())
            return;
        dm->SetCurrentPage(dm->Page(index));
        UpdateToggles();
    });
    // Dragging a tab moves the page too, which keeps tab i showing page i.
    connect(tcPages, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (FSyncingTabs)
            return;
        dm->MovePage(from, to);
    });

    TActionList* actions = ObjectActions();
    aNew = actions->Add(QStringLiteral("aNew"), Loc("sNewDiagram", "New diagram"),
                        TextToShortCut(QStringLiteral("Ctrl+N")));
    // NewDiagram itself asks nothing, so the question about unsaved changes comes first.
    aNew->OnExecute = [this](TAction*) {
        if (CheckSaved())
            NewDiagram();
    };
    aOpen = actions->Add(QStringLiteral("aOpen"), Loc("sOpenDiagram", "Open diagram"),
                         TextToShortCut(QStringLiteral("Ctrl+L")));
    aOpen->OnExecute = [this](TAction*) { ExecuteOpen(); };
    aSave = actions->Add(QStringLiteral("aSave"), Loc("sSaveDiagram", "Save diagram"),
                         TextToShortCut(QStringLiteral("Ctrl+S")));
    aSave->OnExecute = [this](TAction*) { SaveDiagram(); };
    aSaveAs = actions->Add(QStringLiteral("aSaveAs"), Loc("sSaveDiagramAs", "Save diagram as..."));
    aSaveAs->OnExecute = [this](TAction*) { SaveDiagramAs(); };
    aReverseEngineer =
        actions->Add(QStringLiteral("aReverseEngineer"), Loc("sReverseEngineer", "Reverse engineer"));
    aReverseEngineer->OnExecute = [this](TAction*) { ReverseEngineer(); };
    aExtract = actions->Add(QStringLiteral("aExtract"), Loc("sExtractMetadata", "Extract Metadata"));
    aExtract->OnExecute = [this](TAction*) { ExtractMetadata(); };
    aExtract->OnUpdate = [this](TAction* a) { a->setEnabled(CurrentPageBoxCount() > 0); };
    aNewPage = actions->Add(QStringLiteral("aNewPage"), Loc("sNewPage", "New page"));
    aNewPage->OnExecute = [this](TAction*) { AddPage(); };
    aDeletePage = actions->Add(QStringLiteral("aDeletePage"), Loc("sDeletePage", "Delete page"));
    aDeletePage->OnExecute = [this](TAction*) { DeletePage(dm->CurrentPage()); };
    aDeleteAll = actions->Add(QStringLiteral("aDeleteAll"), Loc("sDeleteAllPages", "Delete all pages"));
    aDeleteAll->OnExecute = [this](TAction*) { DeleteAllPages(); };
    aUndo = actions->Add(QStringLiteral("aUndo"), Loc("sUndo", "Undo"),
                         TextToShortCut(QStringLiteral("Ctrl+Z")));
    aUndo->OnExecute = [this](TAction*) { UndoChange(); };
    aRedo = actions->Add(QStringLiteral("aRedo"), Loc("sRedo", "Redo"),
                         TextToShortCut(QStringLiteral("Shift+Ctrl+Z")));
    aRedo->OnExecute = [this](TAction*) { RedoChange(); };
    aRefresh = actions->Add(QStringLiteral("aRefresh"), Loc("sRefresh", "Refresh"));
    aRefresh->OnExecute = [this](TAction*) { RefreshDiagram(); };
    // Not while the window waits: the boxes are being placed. One update sets Compile, Undo
    // and Redo: the pending changes are looked for once per turn.
    aUndo->OnUpdate = [this](TAction*) {
        if (!FReversing)
            UpdateChangeActions();
    };
    bbIncSearch = actions->Add(QStringLiteral("bbIncSearch"), Loc("sIncrementalSearch", "Incremental search"));
    bbIncSearch->setCheckable(true);
    bbIncSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    bbIncSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut limited to a widget and its children works only once the action belongs to that
    // widget.
    addAction(bbIncSearch);
    bbIncSearch->OnExecute = [this](TAction*) { SetIncSearch(bbIncSearch->isChecked()); };

    // Runs before the navigation bar is built, which looks up print and page commands in
    // FCommands.
    CreateCommands();
    tlObjects = new TcxTreeList(this, QStringLiteral("tlObjects"));
    tlObjects->CreateColumn(Loc("sObject", "Object"), QStringLiteral("tlcObject"));
    tlObjects->SetShowHeader(false);
    tlObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FObjectList = new TObjectListController(tlObjects, new TBarPopupMenu(FBars, QStringLiteral("pmObjectList")));
    // The list offers what a diagram takes.
    FObjectList->OnFilter = [this](TObjectListController*, TMetaObject* object, bool& accept) {
        if (accept && object)
            FilterObject(object, accept);
    };
    FObjectList->OnReadFailed = [this](TObjectListController*, const QString& error) {
        ShowErrorText(error);
    };
    // The cast relies on the list holding nothing but TcxTreeListNode items.
    connect(tlObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { PlaceNode(static_cast<TcxTreeListNode*>(item)); });
    FDragTarget = new TDragTarget(Main->viewport());
    FDragTarget->OnDragOver = [this](QObject*, QObject* source, const QPoint&, TDragState, bool& accept) {
        accept = CanvasDragOver(source);
    };
    FDragTarget->OnDragDrop = [this](QObject*, QObject* source, const QPoint& pos) { CanvasDrop(source, pos); };

    // A window without a navigation bar skips the whole block; the actions exist all the same.
    if (TNavBar* bar = NavBar()) {
        TNavBarGroup* file = bar->AddGroup(QStringLiteral("ngFile"), Loc("sFile", "File"));
        // The item's name replaces the first letter of the action's name: aNew gives nbiNew.
        for (TAction* a : {aNew, aOpen, aSave, aSaveAs, aReverseEngineer, aExtract})
            file->AddLink(bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text(), a));
        // The base's "General" group takes the window's commands.
        TNavBarGroup* general = DatabaseGroup();
        for (TAction* a : {aUndo, aRedo, aRefresh, FCommands.value(QStringLiteral("aPrintSetup")),
                           PrintAction(), FCommands.value(QStringLiteral("aPrintAll")),
                           FCommands.value(QStringLiteral("aPrintPreview")), FCommands.value(QStringLiteral("aPageOptions"))})
            general->AddLink(bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text(), a));
        TNavBarGroup* navigator = bar->AddGroup(QStringLiteral("ngNavigator"), Loc("sNavigator", "Navigator"));
        navigator->SetControl(FNavigator, kNavigatorHeight);
        TNavBarGroup* pages = bar->AddGroup(QStringLiteral("ngPages"), Loc("sPages", "Pages"));
        for (TAction* a : {aNewPage, aDeletePage, aDeleteAll})
            pages->AddLink(bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text(), a));
        TNavBarGroup* objects = bar->AddGroup(QStringLiteral("ngObjects"), Loc("sObjects", "Objects"));
        // The list takes what the other groups leave of the bar, at least 100 pixels.
        objects->SetControl(tlObjects, kObjectListMinHeight);
        objects->OnCalcClientHeight = [](TNavBarGroup*) { return kObjectListMinHeight; };
        objects->SetFillsFreeHeight(true);
    }

    // With the window as context the connection ends when the window goes.
    connect(ExplorerRenameNotifier(), &TExplorerRenameNotifier::ObjectRenamed, this,
            [this](const TExplorerObject* oldObject, const TExplorerObject* newObject) {
                ObjectRenamed(oldObject, newObject);
            });
    // The text is the name of an object the database lacks. It goes to the error pane rather than
    // a message box, so a load can report many; OpenDiagram looks at the pane afterwards.
    dm->OnError = [this](QObject*, int32_t, const QString& text) {
        TMetaDatabase* db = GetDatabase();
        AddError(FormatString(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                              {text, db ? QString::fromUtf8(db->GetAlias()) : QString()}));
    };
    dm->OnPageNameChanged = [this](TvDBDCustomModelPage*) { SyncTabs(); };
    // The model's questions and editors are the window's.
    FCommentEditor = new TvDBDCommentEditor(this);
    dm->OnEditComment = [this](TvDBDComment* comment, QWidget* canvas) {
        FCommentEditor->Open(comment, canvas);
    };
    dm->OnMessage = [](QObject*, const QString& text) { ShowMessageText(text); };
    dm->ConfirmDrop = [](const QString& text) {
        return ShowMessageDialog(text, mtConfirmation, (1u << mbYes) | (1u << mbCancel)) == mrYes;
    };
    // Gives the window its first page, so that there is a current page from the start.
    NewDiagram();
}

TfmBaseVDBD::~TfmBaseVDBD()
{
    // Nothing that follows reaches back into the controls.
    dm->OnChange = nullptr;
    Main->OnZoomChange = nullptr;
    Main->OnOrgChange = nullptr;
    Main->OnModeChanged = nullptr;
    // The list's controller goes while the list is whole; the canvas lets go of the model
    // before either is freed.
    delete FObjectList;
    FObjectList = nullptr;
    // The controls the bars host go first: handing them back to the window could touch the
    // focus chain of a frame that is itself being destroyed.
    for (QWidget* control : std::initializer_list<QWidget*>{cbZoom, cbFontName, cbFontSize, paColours})
        delete control;
    // Cleared at once, so that code still running during the teardown finds null and not a freed
    // control.
    cbZoom = cbFontName = cbFontSize = nullptr;
    paColours = nullptr;
    for (QToolButton*& button : FColorButtons)
        button = nullptr;
    delete FBars;
    FBars = nullptr;
    // The model must not keep pointers to menus once the bars are gone.
    dm->FieldPopupMenu = dm->TablePopupMenu = dm->RelationPopupMenu = dm->VirtualRelationPopupMenu = dm->PagePopupMenu =
        nullptr;
    FNavigator->SetModel(nullptr);
    Main->SetModel(nullptr);
}
// Counts the boxes on the page's top level; objects of other types are left out, and without a
// page the count is 0.
int TfmBaseVDBD::CurrentPageBoxCount() const
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    int count = 0;
    for (int i = 0; page && i < page->ObjectCount(); ++i)
        if (qobject_cast<TvDBDCustomItemsList*>(page->Objects(i)))
            ++count;
    return count;
}

QString TfmBaseVDBD::CurrentPageName() const { return dm->CurrentPage() ? dm->CurrentPage()->Name() : QString(); }

void TfmBaseVDBD::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base call, which makes the new database the current one. Setting the
    // same database again keeps the diagram and the list.
    const bool same = database == GetDatabase();
    TfmBaseDBDependTool::SetDatabase(database);
    if (same)
        return;
    DatabaseChanged();
    NewDiagram();
    // The kinds are set before the database, so that the first read already knows what to list.
    FObjectList->ClearKinds();
    for (int32_t kind : GetObjectKinds())
        FObjectList->AddKind(kind);
    // A list that changes its database reads it itself; one read, one error when it fails.
    const bool filled = FObjectList->Database() != database;
    FObjectList->SetDatabase(database);
    if (!filled)
        RefreshObjectList();
    TIBAppSettings* settings = GetAppSettings();
    // Reopens the last diagram only when the setting asks for it and the file is still there;
    // otherwise the empty diagram stays.
    if (settings && settings->GetVDD() && settings->GetVDD()->OpenLastFile) {
        const QString last = StoredDiagramName();
        if (!last.isEmpty() && QFileInfo::exists(last))
            OpenDiagram(last);
    }
    UpdateCaption();
}

void TfmBaseVDBD::RefreshObjectList()
{
    // The controller reads the collections in a worker, then fills from memory.
    FObjectList->Refresh(false);
}

// Each database alias has its own key, encoded because it becomes a single key name. Without a
// database there is no key.
QString TfmBaseVDBD::GetToolRegistryKey() const
{
    TMetaDatabase* db = GetDatabase();
    if (!db)
        return {};
    return EncodeRegistryKeyName(QString::fromUtf8(db->GetAlias())) + QStringLiteral("\\DBTools\\VisualDD_50");
}

// Empty when there is no place to look, no stored value or no way to read it; the caller then
// keeps the empty diagram.
QString TfmBaseVDBD::StoredDiagramName() const
{
    const QString root = GetStorageRoot(), section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return {};
    try {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(root + QLatin1Char('\\') + section) && reg.ValueExists(QStringLiteral("DiagramName")))
            return QString::fromUtf8(reg.ReadString(QStringLiteral("DiagramName")));
    } catch (const std::exception&) {
        // A value that can't be read starts an empty diagram.
    }
    return {};
}

// Errors are swallowed: a save still counts as done when the registry refuses the name.
void TfmBaseVDBD::StoreDiagramName()
{
    const QString root = GetStorageRoot(), section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return;
    try {
        TRegistry reg;
        if (reg.OpenKey(root + QLatin1Char('\\') + section, true))
            reg.WriteString(QStringLiteral("DiagramName"), FFileName);
    } catch (const std::exception&) {
    }
}

// Shows the file name without its folder; an untitled diagram shows the bare title.
void TfmBaseVDBD::UpdateCaption()
{
    QString caption = Loc("sVisualDatabaseDesigner", "Visual Database Designer");
    if (!FFileName.isEmpty())
        caption += QStringLiteral(" - ") + QFileInfo(FFileName).fileName();
    setWindowTitle(caption);
    // The window bar's button and the MDI frame follow the title.
    TfmBaseDBDependTool::UpdateCaption();
}

// ---- Pages ----

void TfmBaseVDBD::SyncTabs()
{
    // Makes tab i show page i again by reusing the tabs: with 5 tabs and 3 pages, two go from the
    // end and three are renamed in place. While the flag is set, the tab signals don't reach the
    // model.
    FSyncingTabs = true;
    while (tcPages->count() > dm->PageCount())
        tcPages->removeTab(tcPages->count() - 1);
    for (int i = 0; i < dm->PageCount(); ++i) {
        if (i < tcPages->count())
            tcPages->setTabText(i, dm->Page(i)->Name());
        else
            tcPages->addTab(dm->Page(i)->Name());
    }
    tcPages->setCurrentIndex(dm->IndexOfPage(dm->CurrentPage()));
    FSyncingTabs = false;
}

// An empty current page is used even when a new one is asked for. The caller can tell by the page
// count whether a page was added.
TvDBDCustomModelPage* TfmBaseVDBD::PrepareTargetPage(bool newPage)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || (newPage && page->ObjectCount() > 0)) {
        page = dm->NewPage();
        dm->SetCurrentPage(page);
    }
    return page;
}

// The first error opens the pane; later ones leave the splitter where the user put it.
void TfmBaseVDBD::AddError(const QString& text)
{
    tlErrors->addItem(text);
    if (tlErrors->isHidden()) {
        tlErrors->show();
        // The pane opens low under the canvas.
        // Sizes are shares of the splitter's height, also before it is laid out.
        spErrors->setSizes({1000, 150});
    }
}

// A number below 1 tries the bare name first: with "Page" and "Page - 1" taken, a start at 0 gives
// "Page - 2". It ends because the pages in use are finite.
QString TfmBaseVDBD::UniquePageName(const QString& name, int number) const
{
    for (int n = number;; ++n) {
        const QString candidate = n < 1 ? name : name + QStringLiteral(" - ") + QString::number(n);
        bool taken = false;
        for (int i = 0; i < dm->PageCount() && !taken; ++i)
            taken = dm->Page(i)->Name() == candidate;
        if (!taken)
            return candidate;
    }
}

TvDBDCustomModelPage* TfmBaseVDBD::AddPage()
{
    // Chosen before the page exists, so that the new page's own name can't count as taken.
    const QString name = UniquePageName(vDBDDefaultPageName(), 0);
    TvDBDCustomModelPage* page = dm->NewPage();
    page->SetName(name);
    dm->SetCurrentPage(page);
    SyncTabs();
    return page;
}

// A page that isn't in the model is left alone. In either case the diagram ends with at least one
// page and a current one, which other methods build on.
void TfmBaseVDBD::DeletePage(TvDBDCustomModelPage* page)
{
    if (page && dm->IndexOfPage(page) >= 0)
        dm->DeletePage(page);
    if (dm->PageCount() == 0)
        dm->SetCurrentPage(dm->NewPage());
    else if (!dm->CurrentPage())
        dm->SetCurrentPage(dm->Page(0));
    SyncTabs();
}

void TfmBaseVDBD::DeleteAllPages()
{
    dm->ClearPages();
    dm->SetCurrentPage(dm->NewPage());
    SyncTabs();
}

// ---- Keyboard and search ----

bool TfmBaseVDBD::eventFilter(QObject* watched, QEvent* event)
{
    // Only a plain Delete, and not while the search is on. Returning true keeps the canvas from
    // handling the key as well.
    if (watched == Main && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !IncSearchOn() && dm->CurrentPage()) {
        DeleteSelection();
        return true;
    }
    if (FNavigator && watched == FNavigator->viewport() && event->type() == QEvent::MouseButtonRelease) {
        NavigatorClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The click is passed on, so the navigator still ends its own mouse handling.
        return false;
    }
    if (watched == teIncSearch) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            SetIncSearch(false);
            return true;
        }
        // Closing moves the focus, so it waits until the present focus change is over. A popup
        // such as the line's context menu doesn't close the search. The timer is dropped if the
        // window goes first.
        if (event->type() == QEvent::FocusOut && IncSearchOn() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] { SetIncSearch(false); });
    }
    return TfmBaseDBDependTool::eventFilter(watched, event);
}

// Removes the boxes behind the selection from the current page and returns how many there were.
int TfmBaseVDBD::DeleteSelection()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return 0;
    // The box of each selected object: a row stands for its box.
    auto boxOf = [](TvDBDFloatObject* object) -> TvDBDCustomItemsList* {
        for (TvDBDFloatObject* o = object; o; o = o->Parent())
            if (auto* box = qobject_cast<TvDBDCustomItemsList*>(o))
                return box;
        return nullptr;
    };
    // Two rows selected in one box add that box once. Hidden boxes are left out, since with undo
    // on a deleted box is just hidden.
    std::vector<TvDBDCustomItemsList*> boxes;
    for (int i = page->SelectedCount() - 1; i >= 0; --i)
        if (TvDBDCustomItemsList* box = boxOf(page->Selection(i)))
            if (box->Visible() && std::find(boxes.begin(), boxes.end(), box) == boxes.end())
                boxes.push_back(box);
    if (boxes.empty())
        return 0;
    // With undo on, a box is recorded and then hidden, so that a later step can show it again; the
    // record comes first to hold the visible state. With undo off it is freed.
    const bool record = !dm->UndoDisabled;
    // Cleared before any box is freed, so that the selection doesn't point to one that is gone.
    page->ClearSelection();
    // All boxes of one Delete form a single undo step.
    dm->SetUndoGrouping(true);
    for (TvDBDCustomItemsList* box : boxes) {
        if (record) {
            dm->RecordUndo(box);
            box->SetVisible(false);
        } else {
            box->Free();
        }
    }
    dm->SetUndoGrouping(false);
    Main->viewport()->update();
    return int(boxes.size());
}

void TfmBaseVDBD::SetIncSearch(bool on)
{
    QWidget* row = teIncSearch->parentWidget();
    // Row and button are both compared, as a click can have switched the button already. The test
    // also makes repeated calls harmless, such as the delayed one after Escape has closed the
    // line.
    if (on == row->isVisible() && on == bbIncSearch->isChecked())
        return;
    bbIncSearch->setChecked(on);
    if (on) {
        teIncSearch->clear();
        row->show();
        teIncSearch->setFocus();
        return;
    }
    row->hide();
    // Hands the keyboard back to the canvas, but not while the window is hidden.
    if (isVisible())
        Main->setFocus();
}

// The row doesn't count as visible while the window itself is hidden, so the button is asked too.
bool TfmBaseVDBD::IncSearchOn() const { return teIncSearch->parentWidget()->isVisible() || bbIncSearch->isChecked(); }

// ---- Extract Metadata ----

QStringList TfmBaseVDBD::DiagramTableNames() const
{
    // A table drawn on several pages is named once.
    QStringList names;
    for (int p = 0; p < dm->PageCount(); ++p)
        for (TvDBDCustomItemsList* box : vDBDPageItems(dm->Page(p)))
            if (qobject_cast<TvDBDTable*>(box) && !names.contains(box->Name()))
                names << box->Name();
    names.sort();
    return names;
}

// ---- Changes made elsewhere ----

void TfmBaseVDBD::ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                            int32_t subObjectKind, QObject* sender, const QString& newName)
{
    TfmBaseDBDependTool::ObjectChanged(objectName, subObjectName, objectKind, subObjectKind, sender, newName);
    // The boxes follow what happened in the database; recorded as steps, an undo would bring back
    // a state the database no longer has. The former value is put back at the end, as undo may
    // have been off already.
    const bool undo = dm->UndoDisabled;
    dm->UndoDisabled = true;
    for (int p = 0; p < dm->PageCount(); ++p) {
        TvDBDCustomModelPage* page = dm->Page(p);
        if (objectKind == ogTables) {
            TvDBDTable* box = dm->FindTable(page, objectName);
            if (!box)
                continue;
            // Only what changed is read again: rows for a field or an index, relations for a
            // foreign key. For any other change the box goes if the table no longer exists.
            if (subObjectKind == ogIndices || subObjectKind == ogFields)
                box->RefreshAttributes();
            else if (subObjectKind == ogForeignKeys)
                box->RefreshRelations();
            else if (!dm->TableExists(objectName))
                box->Free();
        } else if (objectKind == ogViews || objectKind == ogProcedures || objectKind == ogFunctions) {
            // The casts give the branches the common type the conditional operator needs.
            TvDBDCustomItemsList* box = objectKind == ogViews        ? static_cast<TvDBDCustomItemsList*>(dm->FindView(page, objectName))
                                        : objectKind == ogProcedures ? static_cast<TvDBDCustomItemsList*>(dm->FindProcedure(page, objectName))
                                                                     : static_cast<TvDBDCustomItemsList*>(dm->FindFunction(page, objectName));
            if (!box)
                continue;
            // Only a firm 0 removes the box. The base class answers -1, not known, which keeps the
            // box and refreshes it.
            if (ObjectListed(GetGroupObjectKind(objectKind), objectName) == 0)
                box->Free();
            else
                box->RefreshAll();
        }
    }
    dm->UndoDisabled = undo;
    Main->viewport()->update();
    // The object list is read again only when it shows objects of this kind.
    const int32_t kind = GetGroupObjectKind(objectKind);
    if (kind != nkNone && FObjectList->IsKindShown(kind))
        FObjectList->Refresh(true);
}

void TfmBaseVDBD::ObjectRenamed(const TExplorerObject* oldObject, const TExplorerObject* newObject)
{
    // Renames in other databases don't concern this diagram, even where the names are equal.
    if (!oldObject || !newObject || !GetDatabase() || oldObject->Database != GetDatabase())
        return;
    // For a column the box is found by the name of its parent, otherwise by the object's old name.
    const bool column = oldObject->Kind == nkField;
    const QString owner = column ? oldObject->ParentName : oldObject->Name;
    const bool undo = dm->UndoDisabled;
    // Not undoable: a step back would restore a name the database no longer knows.
    dm->UndoDisabled = true;
    for (int p = 0; p < dm->PageCount(); ++p) {
        TvDBDCustomModelPage* page = dm->Page(p);
        // Tables, views and procedures are searched by the same name; those not found give null
        // and are skipped.
        for (TvDBDCustomItemsList* box : {static_cast<TvDBDCustomItemsList*>(dm->FindTable(page, owner)),
                                          static_cast<TvDBDCustomItemsList*>(dm->FindView(page, owner)),
                                          static_cast<TvDBDCustomItemsList*>(dm->FindProcedure(page, owner))}) {
            if (!box)
                continue;
            if (!column) {
                box->SetName(newObject->Name);
                continue;
            }
            // The column's name changes in each row that bears exactly the old one.
            for (int i = 0; i < box->Items().Count(); ++i)
                if (TvDBDCustomItem* row = box->GetItem(i); row && row->AttrName() == oldObject->Name)
                    row->SetAttrName(newObject->Name);
        }
    }
    dm->UndoDisabled = undo;
    Main->viewport()->update();
}

// ---- Diagram files ----

QByteArray TfmBaseVDBD::GetDiagramText() const { return vDBDSaveDiagramFile(*dm); }

// Called when a diagram has just been made or loaded; SaveDiagram stores the text it wrote
// instead.
void TfmBaseVDBD::TakeSavedText() { FSavedText = GetDiagramText(); }

bool TfmBaseVDBD::CheckSaved()
{
    // A comment still being typed counts as a change.
    if (FCommentEditor)
        FCommentEditor->FinishEdit();
    if (!HasUnsavedChanges())
        return true;
    const QString text = Loc("sDiagramChanged", "The diagram has been changed.") + QLatin1Char(' ') +
                         Loc("sSaveChanges", "Save changes?");
    int answer = mrNo;
    if (OnAskSaveChanges)
        answer = OnAskSaveChanges(text);
    else
        answer = QMessageBox::question(this, windowTitle(), text,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) ==
                         QMessageBox::Yes
                     ? mrYes
                     : mrNo;
    if (answer == mrCancel)
        return false;
    // After a yes the caller goes on only if the save succeeded; leaving the file dialog without a
    // name counts as not saved.
    return answer != mrYes || SaveDiagram();
}

// Drops the present diagram without asking; a caller that must not lose changes calls CheckSaved
// first.
void TfmBaseVDBD::NewDiagram()
{
    dm->ClearPages();
    dm->SetCurrentPage(dm->NewPage());
    // The steps of the old diagram would act on boxes of the new one that bear their names.
    dm->ClearUndoFrom(0);
    FFileName.clear();
    tlErrors->clear();
    tlErrors->hide();
    SyncTabs();
    // Taken once the empty page is there, so that a fresh diagram matches its saved text.
    TakeSavedText();
    UpdateCaption();
    UpdateChangeActions();
}

// True once the diagram is shown. A file that can't be opened, a refusal by BeforeLoadDiagram or a
// failed read of the tables leaves the present diagram in place.
bool TfmBaseVDBD::OpenDiagram(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorText(Loc("sCannotOpenFile", "Cannot open file \"%1\"").arg(fileName));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QByteArray diagramBytes = bytes;
    // The hook can refuse the file or supply other bytes to load. After a refusal AfterLoadDiagram
    // is not called; every later way out calls it.
    if (!BeforeLoadDiagram(bytes, fileName, diagramBytes))
        return false;
    tlErrors->clear();
    tlErrors->hide();
    // The boxes read their columns from the collections, read once for the whole diagram.
    if (!RefreshAllTables()) {
        AfterLoadDiagram(false);
        return false;
    }
    try {
        // A relation needs the boxes at both of its ends, so relations wait until the boxes are
        // loaded.
        dm->DeferRelations = true;
        dm->HoldChanges = false;
        dm->LoadFromBytes(diagramBytes, fileName);
        dm->HoldChanges = true;
        dm->DeferRelations = false;
    } catch (const std::exception& e) {
        // The same resets as after a good load; otherwise a bad file would leave later edits with
        // deferred relations.
        dm->HoldChanges = true;
        dm->DeferRelations = false;
        AfterLoadDiagram(false);
        ShowErrorText(QString::fromUtf8(e.what()));
        return false;
    }
    AfterLoadDiagram(true);
    if (!dm->CurrentPage() && dm->PageCount() > 0)
        dm->SetCurrentPage(dm->Page(0));
    // Only now, so that a failed load doesn't put the name of a file that isn't shown in the
    // caption or under the next save.
    FFileName = fileName;
    SyncTabs();
    TakeSavedText();
    // Objects left out for not being in the database make the diagram differ from its file.
    if (tlErrors->count() > 0)
        FSavedText.clear();
    UpdateCaption();
    UpdateChangeActions();
    return true;
}

// The plain case: the file's bytes are the diagram, and none is refused.
bool TfmBaseVDBD::BeforeLoadDiagram(const QByteArray& bytes, const QString&, QByteArray& diagram)
{
    diagram = bytes;
    return true;
}

// Asks about unsaved changes before it asks for a file; either answer can end the action.
void TfmBaseVDBD::ExecuteOpen()
{
    if (!CheckSaved())
        return;
    const QString name = OnAskOpenFile
                             ? OnAskOpenFile(FFileName)
                             : QFileDialog::getOpenFileName(
                                   this, QString(), FFileName,
                                   Loc("sDiagramOpenFilter",
                                       "Dunmere for Interbase/Firebird diagrams (*.ibd *.ddg);;All files (*)"));
    if (!name.isEmpty())
        OpenDiagram(name);
}

bool TfmBaseVDBD::SaveDiagram()
{
    if (FFileName.isEmpty())
        return SaveDiagramAs();
    // Written once and kept, so the file and FSavedText hold the same bytes.
    const QByteArray text = GetDiagramText();
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // QSaveFile writes beside the target and replaces it on commit. When opening, writing or
    // committing fails, the old file stays as it was.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString message = Loc("sCannotWriteFile", "Cannot write file \"%1\"").arg(FFileName);
        OnShowError ? OnShowError(message) : void(QMessageBox::critical(this, windowTitle(), message));
        return false;
    }
    FSavedText = text;
    StoreDiagramName();
    UpdateCaption();
    return true;
}

QString TfmBaseVDBD::ProposedFileName() const
{
    if (!FFileName.isEmpty())
        return FFileName;
    // "Diagram" and the smallest number whose file is not in the current folder yet.
    for (int n = 1;; ++n) {
        // With Diagram1.ddg in the folder the proposal is Diagram2. It comes without the
        // extension, which SaveDiagramAs adds.
        const QString stem = QStringLiteral("Diagram%1").arg(n);
        if (!QFileInfo::exists(stem + QStringLiteral(".ddg")))
            return stem;
    }
}

bool TfmBaseVDBD::SaveDiagramAs()
{
    const QString proposal = ProposedFileName();
    QString name = OnAskSaveFile
                       ? OnAskSaveFile(proposal)
                       : QFileDialog::getSaveFileName(
                             this, QString(), proposal,
                             Loc("sDiagramSaveFilter", "Dunmere diagram (*.ddg);;All files (*)"));
    if (name.isEmpty())
        return false;
    // "Sales" becomes "Sales.ddg", while "Sales.ibd" stays. A name like "v1.2" has the suffix "2"
    // and gets none added.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".ddg");
    // SaveDiagram writes to FFileName, so the new name is set first and taken back if the save
    // fails; the window then stays with its old file.
    const QString previous = FFileName;
    FFileName = name;
    if (SaveDiagram())
        return true;
    FFileName = previous;
    UpdateCaption();
    return false;
}

bool TfmBaseVDBD::FormCloseQuery()
{
    // A run in progress ends first; the window closes when asked again.
    if (FReversing) {
        CancelReverseEngineering();
        return false;
    }
    // The name is kept even for an untitled diagram, so that the next opening starts empty.
    StoreDiagramName();
    return CheckSaved();
}

// ---- Database objects ----

void TfmBaseVDBD::ShowProgress(const QString& text, int position, int maximum)
{
    lbProgress->setText(text);
    // Without a maximum the bar shows that work goes on.
    pbProgress->setRange(0, std::max(0, maximum));
    // Kept within the bar's range; OnProgress below gets the numbers as they came.
    pbProgress->setValue(maximum > 0 ? std::clamp(position, 0, maximum) : 0);
    if (paProgress->isHidden())
        paProgress->show();
    if (OnProgress)
        OnProgress(text, position, maximum);
}

// Serves the events and returns false once the run was cancelled. Other code can run in the
// meantime, so callers must check again any object that may have been deleted.
bool TfmBaseVDBD::KeepAnswering(int waitMs)
{
    // Called inside the window's own work: a window closed meanwhile is deleted after it.
    const TDeferredDeleteHold hold;
    if (waitMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // A local loop ended by a timer waits without using the processor, while events are still
        // handled.
        QEventLoop loop;
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !FReverseCancelled;
}

// Only sets the flag: the run stops where it next looks at it and cleans up itself. Further calls
// do nothing.
void TfmBaseVDBD::CancelReverseEngineering()
{
    if (!FReversing || FReverseCancelled)
        return;
    FReverseCancelled = true;
    btProgressCancel->setEnabled(false);
    lbProgress->setText(Loc("sCancelling", "Cancelling..."));
}

void TfmBaseVDBD::SetWaiting(bool waiting)
{
    // Enables just what the wait had disabled; controls that were off before stay off. A control
    // deleted in the meantime is null here and is skipped.
    if (!waiting) {
        for (const QPointer<QWidget>& w : FDisabledWhileWaiting)
            if (w)
                w->setEnabled(true);
        FDisabledWhileWaiting.clear();
        return;
    }
    // Everything of the window but the progress line: tool bars, the navigation bar, the canvas.
    auto off = [this](QWidget* w) {
        if (w && w != paProgress && w->isEnabled()) {
            w->setEnabled(false);
            FDisabledWhileWaiting << w;
        }
    };
    // The progress line is spared, as its Cancel button must work. The parents on the way up stay
    // enabled too, since disabling a parent disables all its children.
    for (QObject* child : ClientPanel()->children())
        off(qobject_cast<QWidget*>(child));
    // And whatever lies beside the client panel on its way up to the window.
    for (QWidget* inner = ClientPanel(); inner && inner != this; inner = inner->parentWidget())
        if (QWidget* outer = inner->parentWidget())
            for (QObject* child : outer->children())
                if (auto* w = qobject_cast<QWidget*>(child); w && w != inner && !w->isWindow())
                    off(w);
}

// Returns the number of boxes added, 0 without a database or while a run is under way, and -1 when
// the run was cancelled or the read failed.
int TfmBaseVDBD::ReverseEngineer()
{
    TMetaDatabase* db = GetDatabase();
    if (!db || FReversing)
        return 0;
    // The events served during the run can delete the database; the pointer then turns null and
    // the early checks end the run.
    QPointer<TMetaDatabase> database(db);
    // Set before the first event is served, so that no second run can start inside this one.
    FReversing = true;
    FReverseCancelled = false;
    btProgressCancel->setEnabled(true);
    SetWaiting(true);
    // Runs on every way out, exceptions included, so the window can't stay disabled.
    const auto idle = qScopeGuard([this] {
        SetWaiting(false);
        paProgress->hide();
        FReversing = false;
    });
    ShowProgress(Loc("sRefreshingDatabase", "Refreshing database..."), 0, 0);
    if (!ReadForReverseEngineering() || FReverseCancelled || !database)
        return -1;
    // What the read merged into the model was a slice of its own: the window answers before
    // the placing starts.
    if (!KeepAnswering() || !database)
        return -1;

    const QStringList tableNames = dm->GetTablesList ? [&] {
        QStringList s;
        dm->GetTablesList(dm, s);
        return s;
    }() : QStringList();
    QStringList viewNames, procNames;
    if (dm->GetViewsList)
        dm->GetViewsList(dm, viewNames);
    if (dm->GetProcsList)
        dm->GetProcsList(dm, procNames);
    const int total = int(tableNames.size() + viewNames.size() + procNames.size());
    const QString placing = Loc("sPlacingObjects", "Placing objects...");
    ShowProgress(placing, 0, total);

    const int pagesBefore = dm->PageCount();
    TvDBDCustomModelPage* const previousPage = dm->CurrentPage();
    // Nothing is painted or reported until the model's update ends.
    dm->BeginUpdate();
    // The page to fill. The comparison below tells whether it was added for this run, which
    // decides whether a cancel deletes it.
    TvDBDCustomModelPage* page = PrepareTargetPage(true);
    const bool newPage = dm->PageCount() > pagesBefore;
    std::vector<TvDBDFloatObject*> added;
    added.reserve(size_t(total));
    BulkPlacement(true);
    // Relations are read in one pass later, when the boxes at both ends stand.
    dm->DeferRelations = true;
    const bool undo = dm->UndoDisabled;
    // The run leaves no undo steps of its own.
    dm->UndoDisabled = true;
    const auto endBatch = qScopeGuard([&] {
        dm->UndoDisabled = undo;
        dm->DeferRelations = false;
        BulkPlacement(false);
    });
    // The GUI thread answers between slices of at most kSliceMs of work.
    QElapsedTimer slice;
    slice.start();
    int done = 0;
    // Called before each object; false ends the loops. While the slice lasts it just looks at the
    // cancel flag, so many quick boxes don't each pay for a round of events. The clock restarts
    // after the answer, so that time served to events doesn't count as work.
    auto step = [&](const QString& text) {
        ++done;
        if (slice.elapsed() < kSliceMs)
            return !FReverseCancelled;
        ShowProgress(text, done, total);
        const bool go = KeepAnswering();
        slice.restart();
        return go;
    };
    bool go = true;
    // Every name comes from the list itself: none needs looking up in it again.
    for (const QString& name : tableNames) {
        if (!(go = step(placing)))
            break;
        if (TvDBDTable* box = dm->AddNewTable(page, name, nullptr))
            added.push_back(box);
    }
    for (int i = 0; go && i < viewNames.size(); ++i) {
        if (!(go = step(placing)))
            break;
        if (TvDBDView* box = dm->AddNewView(page, viewNames[i], nullptr))
            added.push_back(box);
    }
    for (int i = 0; go && i < procNames.size(); ++i) {
        if (!(go = step(placing)))
            break;
        if (TvDBDStoredProc* box = dm->AddNewProcedure(page, procNames[i], nullptr))
            added.push_back(box);
    }
    // Lifted before the pass below, which is the one that reads the relations.
    dm->DeferRelations = false;
    // The relations, once every box is there.
    const QString relating = Loc("sReadingRelations", "Reading relations...");
    done = 0;
    // A copy, as reading relations can add connectors to the page's own list during the walk.
    const std::vector<TvDBDFloatObject*> boxes = page->ObjectList().Items();
    for (size_t i = 0; go && i < boxes.size(); ++i) {
        if (!(go = step(relating)))
            break;
        if (auto* box = qobject_cast<TvDBDBaseTable*>(boxes[i]))
            box->RefreshRelations();
    }
    if (go) {
        ShowProgress(Loc("sArrangingObjects", "Arranging objects..."), 0, 0);
        // The page gets two callbacks: one runs the calculation in a worker, the other serves
        // events between steps in this thread. A cancel during either shows in the flag
        // afterwards.
        page->Arrange(
            added,
            [this](const std::function<void()>& compute, const std::function<void()>& stop) {
                RunArrangement(compute, stop);
            },
            [&] {
                if (slice.elapsed() >= kSliceMs) {
                    KeepAnswering();
                    slice.restart();
                }
            });
        go = !FReverseCancelled;
    }
    if (!go) {
        // Cancelled: the diagram stays as it was.
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            (*it)->Free();
        // A page that was there before is kept; one made for this run goes, and the page shown
        // earlier returns.
        if (newPage) {
            dm->DeletePage(page);
            dm->SetCurrentPage(previousPage);
        }
        // Ends the update begun before the placing, so the views follow the model again after a
        // cancel too.
        dm->EndUpdate();
        SyncTabs();
        return -1;
    }
    page->SetName(QString::fromUtf8(database->GetAlias()));
    // The end goes in slices too: the object list, the navigator's fit and the canvas's zoom
    // each answer in between; the canvas paints once its zoom is set.
    auto breathe = [&] {
        if (slice.elapsed() >= kSliceMs) {
            KeepAnswering();
            slice.restart();
        }
    };
    breathe();
    // The object list is filled again while the canvas still waits for its one paint.
    FObjectList->Refresh(false);
    breathe();
    {
        // Neither view paints before both passes are over.
        Main->HoldPaints(true);
        FNavigator->HoldPaints(true);
        const auto paint = qScopeGuard([&] {
            // The canvas and then the navigator paint the new boxes in bands, a turn each.
            if (!added.empty()) {
                Main->PaintInBands(Main->BandsForPage());
                FNavigator->PaintInBands(FNavigator->BandsForPage());
            }
            Main->HoldPaints(false);
            FNavigator->HoldPaints(false);
        });
        Main->PassBreath = breathe;
        FNavigator->PassBreath = breathe;
        // Declared after the paint guard and so run before it: the hooks are gone when painting is
        // released.
        const auto unhook = qScopeGuard([this] { Main->PassBreath = FNavigator->PassBreath = {}; });
        dm->EndUpdate();
        if (!added.empty()) {
            breathe();
            // A page that fits at 100 percent is shown at its true size and not enlarged; a larger
            // one is shrunk to fit.
            if (Main->GetFitZoom() >= 100)
                Main->SetZoom(100);
            else
                Main->ZoomToFit();
        }
    }
    SyncTabs();
    // Hidden before the message, which can wait for the user while the guard above hasn't run yet.
    paProgress->hide();
    const QString text = FormatString(Loc("sObjsAddedFmt", "%d object(s) added"), {int(added.size())});
    OnInformation ? OnInformation(text) : void(QMessageBox::information(this, windowTitle(), text));
    return int(added.size());
}

void TfmBaseVDBD::RunArrangement(const std::function<void()>& compute, const std::function<void()>& stop)
{
    // The arrangement of a large page takes a while: it runs in a worker while the window
    // answers; Cancel stops it at its next pass.
    std::atomic<bool> finished{false};
    // An exception that left the thread would end the program, so it is caught there, kept here
    // and thrown again in the calling thread.
    std::exception_ptr failure;
    QThread* worker = QThread::create([&] {
        try {
            compute();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set after a failure too, or the loop below would never end.
        finished = true;
    });
    worker->start();
    bool stopped = false;
    // Serves events in slices of 25 ms until the worker is done. A cancel calls stop once, and the
    // loop still waits for the calculation to return.
    while (!finished.load())
        if (!KeepAnswering(kSliceMs) && !stopped) {
            stop();
            stopped = true;
        }
    // The worker uses this method's local variables, so it must have ended before they go and
    // before the failure is read.
    worker->wait();
    delete worker;
    if (failure)
        std::rethrow_exception(failure);
}

int TfmBaseVDBD::PlaceTables(const QStringList& names, QPoint point)
{
    QList<QPair<int32_t, QString>> objects;
    for (const QString& name : names)
        objects.append({nkTable, name});
    return PlaceObjects(objects, point);
}

// Sets the objects in a row to the right of the point and returns how many stand there. One
// already on the page is moved, not doubled. If the tables can't be read, nothing is placed.
int TfmBaseVDBD::PlaceObjects(const QList<QPair<int32_t, QString>>& objects, QPoint point)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || objects.isEmpty())
        return 0;
    if (!RefreshAllTables())
        return 0;
    int placed = 0;
    dm->SetUndoGrouping(true);
    // One change for the whole row.
    page->BeginUpdate();
    // Ends the page's update and then the undo group on every way out.
    struct TEndGroup {
        TvDBDModel* Model;
        TvDBDCustomModelPage* Page;
        ~TEndGroup()
        {
            Page->EndUpdate();
            Model->SetUndoGrouping(false);
        }
    } endGroup{dm, page};
    page->ClearSelection();
    // Each box reads its relations once, when the whole row stands.
    const bool several = objects.size() > 1;
    // A single object needs no second pass, so its relations are not deferred.
    dm->DeferRelations = several;
    {
        // Runs at the end of this inner block, still within the update and the undo group. It
        // covers all tables and views of the page, as older boxes may be related to the new ones.
        const auto reread = qScopeGuard([this, page, several] {
            dm->DeferRelations = false;
            if (several)
                for (TvDBDCustomItemsList* item : vDBDPageItems(page))
                    if (qobject_cast<TvDBDTable*>(item) || qobject_cast<TvDBDView*>(item))
                        static_cast<TvDBDBaseTable*>(item)->RefreshRelations();
        });
        for (const auto& [kind, name] : objects) {
            TvDBDCustomItemsList* box = PlaceOne(page, kind, name, point);
            if (!box)
                continue;
            box->SetSelected(true);
            // A box 150 wide at 100 puts the next one at 260. An object that gave no box takes no
            // room.
            point.setX(point.x() + box->WidthL() + kRowGap);
            ++placed;
        }
    }
    return placed;
}

// Null both for an object not on the page and for a kind that has no box here.
TvDBDCustomItemsList* TfmBaseVDBD::FindBox(TvDBDCustomModelPage* page, int32_t kind, const QString& name) const
{
    if (kind == nkTable)
        return dm->FindTable(page, name);
    if (kind == nkView)
        return dm->FindView(page, name);
    if (kind == nkProcedure)
        return dm->FindProcedure(page, name);
    return nullptr;
}

// Leaves the page with one visible box for the object, at the point: found and moved, or added.
// Null when no box could be made, as for other kinds.
TvDBDCustomItemsList* TfmBaseVDBD::PlaceOne(TvDBDCustomModelPage* page, int32_t kind, const QString& name, QPoint point)
{
    TvDBDCustomItemsList* box = FindBox(page, kind, name);
    if (!box) {
        if (kind == nkTable)
            box = dm->AddTable(page, name, point);
        else if (kind == nkView)
            box = dm->AddView(page, name, point);
        else if (kind == nkProcedure)
            box = dm->AddProcedure(page, name, point);
    }
    if (!box)
        return nullptr;
    // The box may have been hidden by DeleteSelection; it is shown again instead of added twice.
    if (!box->Visible())
        box->ShowAt(point);
    if (box->GetBasePoint() != point)
        box->MoveTo(point);
    return box;
}

// Looks for a free square of 100 by 100 in the visible part of the page. The ignored box is the
// one about to be moved, which must not block its own place.
QPoint TfmBaseVDBD::FreePlace(TvDBDCustomModelPage* page, const TvDBDFloatObject* ignored) const
{
    const TvDBDRect visible = Main->GetVisibleRectL();
    TvDBDCustomModelOptions* options = page->Options();
    // At least 1, or the loops below would not advance.
    const int gx = qMax(1, options ? options->GetGridXSize() : 1);
    const int gy = qMax(1, options ? options->GetGridYSize() : 1);
    const bool snap = options && options->GetSnapToGrid();
    // Positions are snapped before they are tested, so the place tested is the place the box gets.
    auto snapped = [page, snap](const QPoint& p) {
        QPoint q = p;
        if (snap)
            page->SnapPoint(p, q);
        return q;
    };
    std::vector<TvDBDRect> taken;
    for (TvDBDCustomItemsList* box : vDBDPageItems(page))
        if (box != ignored && box->Visible())
            taken.push_back(box->GetObjRect());
    if (!taken.empty()) {
        // Rows from one grid step below the visible top, each from one step right of its left.
        for (int y = visible.Top + gy; y < visible.Bottom; y += gy)
            for (int x = visible.Left + gx; x < visible.Right;) {
                const QPoint p = snapped(QPoint(x, y));
                const TvDBDRect probe(p.x(), p.y(), p.x() + kFreePlaceProbe, p.y() + kFreePlaceProbe);
                const TvDBDRect* hit = nullptr;
                // Sides that merely touch don't count as overlapping.
                for (const TvDBDRect& r : taken)
                    if (r.Left < probe.Right && probe.Left < r.Right && r.Top < probe.Bottom && probe.Top < r.Bottom) {
                        hit = &r;
                        break;
                    }
                if (!hit)
                    return p;
                // Past the box in the way, at least one grid step on.
                x = qMax(x + gx, hit->Right + gx);
            }
    }
    // On an empty page this is simply the first place; on a full one the box lies over others
    // here.
    return snapped(QPoint(visible.Left + gx, visible.Top + gy));
}

// For a double click in the object list. Folders, objects of another database and kinds the
// diagram doesn't take give null and change nothing.
TvDBDCustomItemsList* TfmBaseVDBD::PlaceNode(TcxTreeListNode* node)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    TExplorerObject* object = node ? TObjectListController::NodeObject(node) : nullptr;
    if (!page || !object || object->Database != GetDatabase() || !GetObjectKinds().contains(object->Kind))
        return nullptr;
    // An object already on the page is moved to the free place, so its own box is left out of the
    // search.
    const QPoint at = FreePlace(page, FindBox(page, object->Kind, object->Name));
    if (!RefreshAllTables())
        return nullptr;
    TvDBDCustomItemsList* box = PlaceOne(page, object->Kind, object->Name, at);
    if (!box)
        return nullptr;
    page->ClearSelection();
    box->SetSelected(true);
    box->ScrollIntoView();
    return box;
}

// Accepts any tree list as the source, but keeps just the objects of this database whose kinds the
// diagram takes.
QList<QPair<int32_t, QString>> TfmBaseVDBD::DraggedObjects(QObject* source) const
{
    QList<QPair<int32_t, QString>> objects;
    auto* list = qobject_cast<TcxTreeList*>(source);
    if (!list || !GetDatabase())
        return objects;
    const QList<int32_t> kinds = GetObjectKinds();
    // The list grows while it is walked below, which is why that loop goes by index: objects of an
    // opened folder are appended, and folders among them are opened in turn.
    QList<TcxTreeListNode*> nodes = list->Selections();
    if (nodes.isEmpty() && list->FocusedNode())
        nodes << list->FocusedNode();
    // A folder of the own list gives its objects.
    for (int i = 0; i < nodes.size(); ++i)
        if (list == tlObjects && !TObjectListController::NodeObject(nodes[i]))
            for (int c = 0; c < nodes[i]->Count(); ++c)
                nodes << nodes[i]->Items(c);
    for (TcxTreeListNode* node : nodes) {
        TExplorerObject* object = TObjectListController::NodeObject(node);
        if (!object || !kinds.contains(object->Kind))
            continue;
        // Nodes of another database's branch are refused.
        if (object->Database != GetDatabase())
            continue;
        // A folder selected together with one of its objects gives that object once.
        const QPair<int32_t, QString> entry{object->Kind, object->Name};
        if (!objects.contains(entry))
            objects << entry;
    }
    return objects;
}

bool TfmBaseVDBD::CanvasDragOver(QObject* source) const
{
    return dm->CurrentPage() && !DraggedObjects(source).isEmpty();
}

int TfmBaseVDBD::CanvasDrop(QObject* source, const QPoint& clientPos)
{
    const QList<QPair<int32_t, QString>> objects = DraggedObjects(source);
    if (objects.isEmpty() || !dm->CurrentPage() || !Main->ViewPort())
        return 0;
    QPoint at;
    // From pixels of the canvas to units of the page, in which boxes are placed.
    Main->ViewPort()->ClientToLogical(clientPos, at);
    return PlaceObjects(objects, at);
}

// ---- Database binding and the object list ----

QList<int32_t> TfmBaseVDBD::GetObjectKinds() const { return {nkTable}; }

// -1 means not known; ObjectChanged removes a box only on 0.
int TfmBaseVDBD::ObjectListed(int32_t, const QString&) const { return -1; }

// Takes system objects out of the list. It never sets accept, so an object refused earlier stays
// refused.
void TfmBaseVDBD::FilterObject(TMetaObject* object, bool& accept)
{
    if (auto* item = qobject_cast<TMetaItem*>(object); item && item->GetSystem())
        accept = false;
}

// ---- Undo and refresh ----

void TfmBaseVDBD::UndoChange()
{
    if (!dm->CanUndo())
        return;
    dm->Undo();
    // Comes after the step, as it asks the model how many boxes the step brought back.
    RefreshReplayed();
    Main->viewport()->update();
    UpdateChangeActions();
}

void TfmBaseVDBD::RedoChange()
{
    if (!dm->CanRedo())
        return;
    dm->Redo();
    RefreshReplayed();
    Main->viewport()->update();
    UpdateChangeActions();
}

void TfmBaseVDBD::RefreshReplayed()
{
    // A step of the diagram's own moves, sizes and looks leaves each box listing what it did,
    // the boxes in view being kept current by the changes made elsewhere; boxes coming back
    // may list what has changed since they went, and relations may wait for them.
    if (dm->ReplayShownCount() > 0)
        RefreshBoxes();
}

// The guard ends the bulk mode even if a refresh throws.
void TfmBaseVDBD::RefreshBoxes()
{
    BulkPlacement(true);
    const auto end = qScopeGuard([this] { BulkPlacement(false); });
    dm->RefreshObjects();
}

void TfmBaseVDBD::RefreshDiagram() { RefreshPage(true); }

// When the tables can't be read, boxes and list stay as they are. Without reread the boxes refresh
// from what was read before.
void TfmBaseVDBD::RefreshPage(bool reread)
{
    if (reread && !RefreshAllTables())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so each one set needs its own restore, also when a refresh
    // throws.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    RefreshBoxes();
    RefreshObjectList();
    Main->viewport()->update();
    UpdateChangeActions();
}

void TfmBaseVDBD::UpdateChangeActions()
{
    // Nothing waits to be compiled in the diagram's own undo.
    CompileAction()->setVisible(false);
    aUndo->setEnabled(dm->CanUndo());
    aRedo->setEnabled(dm->CanRedo());
}

void TfmBaseVDBD::ShowErrorText(const QString& text)
{
    // A handler, when set, replaces the message box. The cast to void gives both branches the same
    // type.
    OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
}

void TfmBaseVDBD::Print() { PrintCurrentPage(); }

} // namespace harlock
