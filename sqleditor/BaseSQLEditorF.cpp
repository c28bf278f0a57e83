/*
 * Runs the SQL editor window, which shows many queries through one text frame. FQueries and the
 * tabs of tcHistory are parallel lists: the same index means the same query, and every change to
 * one has to be made to the other. TabChanging stores text, scroll position and selection of the
 * tab being left, and TabChanged loads those of the new one. Code that changes tabs itself sets
 * the two detached flags and calls these methods by hand. FormCreate sets up the queries before
 * SetDatabase can use them, and closing asks all its questions before the transaction ends.
 */
#include "sqleditor/BaseSQLEditorF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "shell/TolvBaseF.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FavoriteObserver.h"
#include "sqleditor/PlanTree.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/bars/BarManager.h"
#include "sqleditor/window/ParserThread.h"
#include "sqleditor/window/ResultsGrid.h"
#include "sqleditor/window/RunParseThread.h"
#include "sqlparse/script/BaseParser.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/core/StatusBar.h"
#include "widgets/memo/EditorCommands.h"
#include "widgets/pages/PageControl.h"

#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Marks a collapsed splitter inside the stored size. It is 2 to the power of 15, so a size must
// stay below 32768 to be told apart from the mark: 200 is open, 32968 is collapsed with an open
// size of 200.
constexpr int kCollapsedBit = 32768;

// Tells whether queries are kept between sessions. Without an options object the answer is no, so
// nothing is saved automatically.
bool KeepContents()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    return options && options->SQLEditorKeepContents;
}

// A panel on a side of its parent with the splitter that sizes it.
QWidget* MakeSplitPanel(QWidget* parent, const QString& name, TAlign align, int extent,
                        const QString& splitterName, TSplitter** splitter)
{
    QWidget* panel = MakeAlignPanel(parent, name);
    PlaceAligned(parent, panel, align);
    // An extent of 0 leaves the size to the caller. The results panel uses this, as
    // ApplyResultsHeight derives its height from the page.
    if (extent > 0)
        SetAlignedExtent(panel, align, extent);
    *splitter = new TSplitter(parent, splitterName);
    PlaceAligned(parent, *splitter, align);
    (*splitter)->SetControl(panel);
    return panel;
}

} // namespace

// Returns a reference, so assigning to the result installs the creator. It has to be set before a
// window is built, because BuildControls reads it once for the editor and once for the log and
// takes a plain TBaseEditFrame when it is empty.
std::function<TBaseEditFrame*(QWidget*)>& TfmBaseSQLEditor::EditFrameCreator()
{
    static std::function<TBaseEditFrame*(QWidget*)> creator;
    return creator;
}

std::function<QWidget*(TfmBaseSQLEditor*, QWidget*, TMetaDatabase*)>&
TfmBaseSQLEditor::ResultsFrameCreator()
{
    static std::function<QWidget*(TfmBaseSQLEditor*, QWidget*, TMetaDatabase*)> creator;
    return creator;
}

// The controls come first because the later steps use them. FQueries does not exist until
// FormCreate.
TfmBaseSQLEditor::TfmBaseSQLEditor(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    BuildControls();
    CreateActions();
    BuildFavoriteActions();
    BuildRunControls();
}

// Pending parse work ends first, then the callbacks are cut. The child widgets are destroyed by
// the base class after the members of this class are gone, so a late tab or text event would
// otherwise reach a destroyed FQueries.
TfmBaseSQLEditor::~TfmBaseSQLEditor()
{
    FRunParse.reset();
    if (FBackgroundParser)
        FBackgroundParser->StopParserThread();
    if (frmEdit) {
        frmEdit->OnChange = nullptr;
        frmEdit->OnChanging = nullptr;
    }
    if (tcHistory) {
        tcHistory->OnChanging = nullptr;
        tcHistory->OnChange = nullptr;
        tcHistory->OnTabMoved = nullptr;
    }
    // Drops the page change connection for the same reason, since a page control being torn down
    // can still change its current page.
    if (Pages)
        Pages->disconnect(this);
}

void TfmBaseSQLEditor::BuildControls()
{
    setObjectName(QStringLiteral("fmSQLEditor"));
    setAcceptDrops(true);
    QWidget* client = ClientPanel();
    auto* outer = new TAlignLayout(client);
    Q_UNUSED(outer);

    stEditor = new TStatusBar(client, QStringLiteral("stEditor"));
    PlaceAligned(client, stEditor, alBottom);
    paClient = MakeAlignPanel(client, QStringLiteral("paClient"));
    PlaceAligned(client, paClient, alClient);

    paMessage = MakeSplitPanel(paClient, QStringLiteral("paMessage"), alBottom, 120,
                               QStringLiteral("spMessage"), &spMessage);
    pcMessage = new TPageControl(paMessage, QStringLiteral("pcMessage"));
    pcMessage->SetHideTabs(true);
    PlaceAligned(paMessage, pcMessage, alClient);
    TTabSheet* tsMessage = pcMessage->AddPage(QStringLiteral("tsMessage"), QStringLiteral("Message"));
    mmMessage = Named("mmMessage", new QPlainTextEdit(tsMessage));
    mmMessage->setReadOnly(true);
    (new QVBoxLayout(tsMessage))->addWidget(mmMessage);
    tsMessage->layout()->setContentsMargins(0, 0, 0, 0);
    pcMessage->AddPage(QStringLiteral("tsPlan"), QStringLiteral("Plan"));

    Pages = new TPageControl(paClient, QStringLiteral("Pages"));
    PlaceAligned(paClient, Pages, alClient);
    tsEdit = Pages->AddPage(QStringLiteral("tsEdit"), QStringLiteral("&Edit"));
    tsDiagram = Pages->AddPage(QStringLiteral("tsDiagram"), QStringLiteral("&Plan"));
    tsResults = Pages->AddPage(QStringLiteral("tsResults"), QStringLiteral("Res&ults"));
    tsLogs = Pages->AddPage(QStringLiteral("tsLogs"), QStringLiteral("&Logs"));

    // Edit page: the results panel below the editor with the tabs at its bottom.
    new TAlignLayout(tsEdit);
    paResults = MakeSplitPanel(tsEdit, QStringLiteral("paResults"), alBottom, 0,
                               QStringLiteral("spResults"), &spResults);
    paEditor = MakeAlignPanel(tsEdit, QStringLiteral("paEditor"));
    PlaceAligned(tsEdit, paEditor, alClient);
    tcHistory = new TTabControl(paEditor, QStringLiteral("tcHistory"));
    tcHistory->SetTabsAtBottom(true);
    PlaceAligned(paEditor, tcHistory, alBottom);
    auto& creator = EditFrameCreator();
    // The frame may be the plain base frame or whatever the creator returns, which is why later
    // code asks for a TEditFrame with qobject_cast before using its extra features.
    frmEdit = creator ? creator(paEditor) : new TBaseEditFrame(paEditor);
    frmEdit->setObjectName(QStringLiteral("frmEdit"));
    PlaceAligned(paEditor, frmEdit, alClient);

    // Plan page.
    new TAlignLayout(tsDiagram);
    paDiagramPanel = MakeSplitPanel(tsDiagram, QStringLiteral("paDiagramPanel"), alLeft, 200,
                                    QStringLiteral("spHorDiagram"), &spHorDiagram);
    paDiagramTree = MakeSplitPanel(paDiagramPanel, QStringLiteral("paDiagramTree"), alTop, 200,
                                   QStringLiteral("spVertDiagram"), &spVertDiagram);
    paDiagram = MakeAlignPanel(tsDiagram, QStringLiteral("paDiagram"));
    PlaceAligned(tsDiagram, paDiagram, alClient);
    ptDiagram = Named("ptDiagram", new TPlanTree(paDiagram));
    PlaceAligned(paDiagram, ptDiagram, alClient);

    // Logs page.
    new TAlignLayout(tsLogs);
    frmLog = creator ? creator(tsLogs) : new TBaseEditFrame(tsLogs);
    frmLog->setObjectName(QStringLiteral("frmLog"));
    PlaceAligned(tsLogs, frmLog, alClient);
    new TAlignLayout(tsResults);

    // The filter sees the page's resizes, on which eventFilter recomputes the height of the
    // results panel.
    tsEdit->installEventFilter(this);
    tcHistory->installEventFilter(this);
}

// The lambdas run when an action is triggered, not here, so they may refer to FQueries and the
// bars that are made later.
void TfmBaseSQLEditor::CreateActions()
{
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      std::function<void()> run) {
        return AddWindowAction(name, caption, keys, std::move(run));
    };
    aRunQuery = add("aRunQuery", "Execute", QKeySequence(Qt::Key_F9), [this] {
        bool selection = false;
        // Called for the flag alone; the returned text is dropped. The flag is then handed to
        // RunQuery, while a set OnRunQuery replaces the run as a whole.
        GetQueryText(&selection);
        if (OnRunQuery)
            OnRunQuery(this, false);
        else
            RunQuery(selection);
    });
    aRunSelected = add("aRunSelected", "Execute Selected Only", QKeySequence(Qt::ALT | Qt::Key_F9),
                       [this] {
                           if (OnRunQuery)
                               OnRunQuery(this, true);
                           else
                               RunQuery(true);
                       });
    aNewQuery = add("aNewQuery", "Add New Query", QKeySequence(Qt::CTRL | Qt::Key_N),
                    [this] { AddQueryTab(QString(), QString(), 21); });
    aNewQuery->SetHint(QStringLiteral("Create New Query"));
    aDeleteQuery = add("aDeleteQuery", "Remove Current Query",
                       QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
                           // The action can also come from a menu or a bar, so the page is tested
                           // here too and not just through the shortcut.
                           if (Pages->ActivePage() != tsEdit)
                               return;
                           if (Ask(Loc("sAskDeleteCurQuery",
                                       "Do you really want to delete current query page?"),
                                   MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
                               return;
                           DeleteTab(ActiveTab());
                           if (KeepContents()) {
                               QString error;
                               try {
                                   FQueries->Save(GetDatabase(), false, error, false);
                               } catch (const Exception& e) {
                                   ShowError(e.Message());
                               }
                           }
                       });
    aClearHistory = add("aClearHistory", "Remove All Queries",
                        QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete), [this] {
                            if (Ask(Loc("sAreYouSureClearHistory", "Are you sure to clear all queries?"),
                                    MsgButton(mbYes) | MsgButton(mbCancel)) != mrYes)
                                return;
                            // Goes from the last query down, so the indexes still to come stay
                            // valid. The last step does not leave the window empty: with one tab
                            // left, DeleteTab puts a fresh query into it.
                            for (int i = FQueries->Count() - 1; i >= 0; --i)
                                DeleteTab(i);
                            if (KeepContents())
                                SaveQueries(true);
                        });
    aRenameQuery = add("aRenameQuery", "Rename Current Query", QKeySequence(Qt::CTRL | Qt::Key_F2),
                       [this] {
                           // The value serves as both proposal and answer: the dialog starts with
                           // the current caption and overwrites it with the new one.
                           QString value = tcHistory->tabText(ActiveTab());
                           const bool ok =
                               OnAskName ? OnAskName(value)
                                         : InputQueryText(Loc("sRenameTab", "Rename Query"),
                                                          Loc("sEnterNewTabName", "Enter new tab name"),
                                                          value);
                           if (ok)
                               RenameQuery(value);
                       });
    aSaveHistory = add("aSaveHistory", "Save Queries", {}, [this] {
        if (Ask(Loc("sSaveQueries", "Do you wish to save queries for the next session?"),
                MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
            return;
        // The text of the active tab lives in the editor until it is stored, so without this step
        // an older text would be saved.
        StoreTabState(false, ActiveTab());
        SaveQueries(true);
    });
    aRestoreHistory = add("aRestoreHistory", "Restore Saved Queries", {}, [this] {
        if (Ask(Loc("sLoadSavedQueries", "Do you wish to load queries saved on the previous session?"),
                MsgButton(mbYes) | MsgButton(mbNo)) == mrYes)
            LoadQueries(true);
    });
    aLoadFile = add("aLoadFile", "Load from File...", QKeySequence(Qt::CTRL | Qt::Key_L),
                    [this] { LoadQueryFromFile(); });
    aSaveFile = add("aSaveFile", "Save to File", QKeySequence(Qt::CTRL | Qt::Key_S),
                    [this] { SaveQueryToFile(); });
    aSaveAs = add("aSaveAs", "Save to File as...", {}, [this] { SaveQueryToFileAs(); });
    aSaveAllToFile = add("aSaveAllToFile", "Save All...", {}, [this] { SaveAllQueriesToFiles(); });
}

// The order matters here: the queries exist before their callbacks are connected, the first tab
// and the first query are made together, and shared queries are loaded before the bars are built.
void TfmBaseSQLEditor::FormCreate()
{
    TfmBaseDBDependTool::FormCreate();
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    // Read once for the life of the window. A later change of the option does not alter how this
    // window works; CanCloseQueries compares the two when it closes.
    FSharedQueries = options && options->SameQueriesForAllDb;
    SetObjectName(Loc("sSQLEditor", "SQL Editor"));
    Pages->SetActivePage(tsEdit);
    tsDiagram->SetTabVisible(false);
    frmEdit->SetStatusBar(stEditor);
    frmLog->SetStatusBar(stEditor);
    frmLog->SetReadOnly(true);
    FResultsPerMille = 400;
    HideResultsPane();
    if (TFormStorage* storage = FormStorage()) {
        // These names and defaults are the ones RestoreLayout reads and SaveLayout writes.
        storage->AddStoredValue(QStringLiteral("ResHeightKoef"), 400);
        storage->AddStoredValue(QStringLiteral("MessageHeight"), 120);
        storage->AddStoredValue(QStringLiteral("GridMode"), QString());
        storage->AddStoredValue(QStringLiteral("DiagramPanelWidth"), 200);
        storage->AddStoredValue(QStringLiteral("DiagramTreeHeight"), 200);
    }

    FQueries = std::make_unique<TEditorQueries>(this);
    FQueries->SharedFlag = FSharedQueries ? 1 : 0;
    FQueries->OnQueryTooLarge = [this](int index, bool& proceed) { QueryTooLarge(index, proceed); };
    FQueries->CurrentText = [this](int index) {
        // The active query's stored text lags behind the editor until the next StoreTabState, so
        // its current text is taken from the frame.
        return index == ActiveTab() ? frmEdit->GetText() : FQueries->Items(index)->SQL;
    };
    // One tab and one query, so the parallel lists start with equal lengths and index 0 is valid.
    tcHistory->SetTabs({QStringLiteral("&1")});
    FQueries->Add(QString());
    FActiveTab = 0;

    // Code that has already stored the state sets FChangingDetached, so the state is not taken a
    // second time at a moment when the lists differ.
    tcHistory->OnChanging = [this](TTabControl*, int, bool&) {
        if (!FChangingDetached)
            TabChanging();
    };
    tcHistory->OnChange = [this](TTabControl*) {
        if (!FTabEventsDetached)
            TabChanged();
    };
    tcHistory->OnTabMoved = [this](TTabControl*, int from, int to) {
        // The bar moved the tab already; the queries follow.
        StoreTabState(false, FActiveTab);
        // Moved after the editor text was stored, because FActiveTab still names the old position
        // until the end of this callback.
        FQueries->Move(from, to);
        FQueries->Reordered = true;
        // Selecting the tab would fire OnChange while FActiveTab is still old. The event is muted
        // and TabChanged is called once at the end.
        FTabEventsDetached = true;
        tcHistory->SetTabIndex(to);
        FTabEventsDetached = false;
        FActiveTab = to;
        TabChanged();
    };
    tcHistory->OnEmptyDoubleClick = [this] { aNewQuery->trigger(); };
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) { PagesChanged(); });
    spResults->OnMoved = [this](TSplitter*) { ResultsSplitterMoved(); };
    frmEdit->OnExtraCommand = [this](int command, bool& result, bool& handled) {
        // Load and save typed in the editor go through the window's methods, so the query's file
        // name and the caption follow. Setting handled tells the frame that the command is done.
        if (command == ecLoad) {
            result = LoadQueryFromFile();
            handled = true;
        } else if (command == ecSave) {
            result = SaveQueryToFile();
            handled = true;
        }
    };
    UpdateDeleteShortcut();
    UpdateRunActions();
    // Shared queries do not depend on the database and can be loaded now. Those kept per database
    // wait for SetDatabase.
    if (FSharedQueries)
        LoadQueries(false);

    // Bars, navigation groups and menus take every action made so far.
    BuildBars();
    BuildNavBarGroups();
    BuildFrameMenus();
    if (auto* frame = qobject_cast<TEditFrame*>(frmEdit))
        frame->OnFavoriteAdded = [this](QObject* node, bool fromSelection) {
            FavoriteAdded(node, fromSelection);
        };
    // Ctrl+D puts the results on the Edit page or on their own (not the default size here).
    if (TAction* defaultSize = ObjectActions()->Find(QStringLiteral("aDefaultSize")))
        defaultSize->setShortcut(QKeySequence());
    // Takes the action behind the bar item and adds it to the window as well, since a Qt shortcut
    // works through a widget that owns the action.
    QAction* sameTab = bbResultsOnSameTab->ItemAction();
    sameTab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    sameTab->setShortcutContext(Qt::WindowShortcut);
    addAction(sameTab);
    UpdateBarsState();
    UpdateCodeFeaturesItems();
}

// ---------------------------------------------------------------- state

bool TfmBaseSQLEditor::IsModified() const
{
    if (!FQueries || FQueries->Count() == 0)
        return false;
    for (int i = 0; i < FQueries->Count(); ++i) {
        const TEditorQuery* q = FQueries->Items(i);
        // Plain queries do not count as modified here, however much they were edited; favourites
        // do.
        if (!q->IsFavorite())
            continue;
        // The editor's flag is the current one for the active tab. The query's own flag holds for
        // the tabs that are not shown.
        if (i == ActiveTab() ? frmEdit->Modified() : q->IsModified())
            return true;
    }
    return false;
}

// All questions of the window go through here, so a set OnAsk can answer them without a dialog.
// The result is one of the mr codes the callers compare with.
int TfmBaseSQLEditor::Ask(const QString& message, int buttons)
{
    if (OnAsk)
        return OnAsk(message, buttons);
    return ShowMessageDialog(message, mtConfirmation, TMsgDlgButtons(buttons));
}

void TfmBaseSQLEditor::ShowError(const QString& message)
{
    if (OnShowError)
        OnShowError(message);
    else
        ErrorMessage(message);
}

void TfmBaseSQLEditor::UpdateCaption()
{
    TMetaDatabase* db = GetDatabase();
    QString caption = Loc("sSQLEditorCaption", "SQL Editor - [%s]")
                          .replace(QStringLiteral("%s"),
                                   db ? QString::fromUtf8(db->GetAlias()) : QString());
    const int tab = ActiveTab();
    if (FQueries && tab >= 0 && tab < FQueries->Count()) {
        const QString file = FQueries->Items(tab)->FileName().trimmed();
        if (!file.isEmpty()) {
            caption += QStringLiteral(" - ");
            // The title is limited to 154 characters in MDI style and 160 otherwise, with at least
            // 10 left for the file. With a caption of 34 in MDI style the room is 120: a path of
            // 150 characters is shown as three dots and its last 117.
            const int room = std::max(10, int((IsMDIStyle() ? 154 : 160) - caption.size()));
            caption += file.size() <= room ? file : QStringLiteral("...") + file.right(room - 3);
        }
    }
    setWindowTitle(caption);
    TfmBaseDBDependTool::UpdateCaption();
}

bool TfmBaseSQLEditor::CanChangeDatabase() const
{
    // While a run waits for its parse, the database cannot be changed.
    return !RunParsing() && TfmBaseDBDependTool::CanChangeDatabase();
}

// Leaves the old database before taking the new one. Tabs are closed and queries saved while
// GetDatabase still returns the old database, and the frames, queries and log are set up after the
// base class has switched.
void TfmBaseSQLEditor::SetDatabase(TMetaDatabase* database)
{
    // Null is not covered by this test, so setting null goes through the whole change each time.
    if (database && database == GetDatabase())
        return;
    // A refused question about the open transaction keeps the old database, with nothing changed
    // so far.
    if (!AskEndTransaction())
        return;
    // A run still waiting for its parse does not go on against another database.
    CancelRunParse();
    TMetaDatabase* old = GetDatabase();
    if (FSharedQueries)
        RemoveFavoriteTabs();
    // Has to happen before the base call: SaveQueries stores under the current database, so
    // afterwards the old queries would go to the new one.
    if (!FSharedQueries && old && KeepContents()) {
        StoreTabState(false, ActiveTab());
        SaveQueries(true);
    }
    HideResultsPane();
    Pages->SetActivePage(tsEdit);
    FSeparateWindow = IsOpenedAsNew();
    TfmBaseDBDependTool::SetDatabase(database);
    // The text frame completes and highlights against the window's database.
    if (auto* frame = qobject_cast<TEditFrame*>(frmEdit))
        frame->SetDatabase(GetDatabase());
    else if (frmEdit)
        frmEdit->SetDatabase(GetDatabase(), GetDatabase() ? QString::fromUtf8(GetDatabase()->GetLogin()) : QString());
    CreateResultsFrame();
    mmMessage->clear();
    // Three cases start without loading: shared queries were loaded in FormCreate, a null database
    // has none, and a separately opened window keeps its own.
    if (!FSharedQueries && database && !FSeparateWindow)
        LoadQueries(false);
    // Gives the tab of a separate window a query when the list is short of one.
    if (FSeparateWindow && FQueries->Count() < tcHistory->count())
        FQueries->Add(QString());
    frmLog->Clear();
    ApplyPlanColumnRules();
    LoadLogFile();
    UpdateCaption();
    UpdateEditorActions();
}

// ---------------------------------------------------------------- layout

void TfmBaseSQLEditor::RestoreLayout()
{
    // The base class runs first; the stored values are read after it.
    TfmBaseDBDependTool::RestoreLayout();
    TFormStorage* storage = FormStorage();
    if (!storage)
        return;
    FResultsPerMille = storage->StoredValue(QStringLiteral("ResHeightKoef")).toInt();
    // A value that is absent or not a number converts to 0, which is taken as the default of 400.
    if (FResultsPerMille == 0)
        FResultsPerMille = 400;
    FMessageHeight = storage->StoredValue(QStringLiteral("MessageHeight")).toInt();
    spMessage->CloseSplitter();
    // The message panel starts closed. Its open height is capped at half the client panel, so a
    // height saved in a larger window cannot cover the editor.
    spMessage->SetOpenSize(std::min(FMessageHeight, paClient->height() / 2));
    RestoreDiagramSplitters(storage->StoredValue(QStringLiteral("DiagramPanelWidth")).toInt(),
                            storage->StoredValue(QStringLiteral("DiagramTreeHeight")).toInt());
    ApplyResultsHeight();
}

// Undoes what DiagramPanelWidthValue and DiagramTreeHeightValue encode. The width is checked
// against the page's width, the height against its height.
void TfmBaseSQLEditor::RestoreDiagramSplitters(int panelWidth, int treeHeight)
{
    auto apply = [](TSplitter* splitter, int value, int pageSize) {
        const bool collapsed = (value & kCollapsedBit) != 0;
        value &= ~kCollapsedBit;
        // A size as large as the page falls back to a third of it: 900 on a page of 600 becomes
        // 200. A page without a size yet skips the check, as there is nothing to compare with.
        if (pageSize > 0 && value >= pageSize)
            value = pageSize / 3;
        splitter->CloseSplitter();
        // The size is set while the splitter is closed, so a collapsed panel still knows how far
        // to open later.
        splitter->SetOpenSize(value);
        if (!collapsed)
            splitter->OpenSplitter();
    };
    apply(spHorDiagram, panelWidth, tsDiagram->width());
    apply(spVertDiagram, treeHeight, tsDiagram->height());
}

// An open panel gives its real width. A collapsed one gives the width it would open to plus the
// mark, so 200 is stored as 32968.
int TfmBaseSQLEditor::DiagramPanelWidthValue() const
{
    return spHorDiagram->IsOpened() ? paDiagramPanel->width()
                                    : spHorDiagram->OpenSize() + kCollapsedBit;
}

int TfmBaseSQLEditor::DiagramTreeHeightValue() const
{
    return spVertDiagram->IsOpened() ? paDiagramTree->height()
                                     : spVertDiagram->OpenSize() + kCollapsedBit;
}

void TfmBaseSQLEditor::SaveLayout()
{
    // The values are set before the base SaveLayout is called, the reverse of the order in
    // RestoreLayout.
    if (TFormStorage* storage = FormStorage()) {
        storage->SetStoredValue(QStringLiteral("ResHeightKoef"), FResultsPerMille);
        storage->SetStoredValue(QStringLiteral("MessageHeight"),
                                spMessage->IsOpened() ? paMessage->height() : spMessage->OpenSize());
        storage->SetStoredValue(QStringLiteral("DiagramPanelWidth"), DiagramPanelWidthValue());
        storage->SetStoredValue(QStringLiteral("DiagramTreeHeight"), DiagramTreeHeightValue());
    }
    TfmBaseDBDependTool::SaveLayout();
}

// The results panel takes a share of the page in thousandths, so it keeps its proportion when the
// window is resized. With 400, a page of 505 and a splitter of 5 it is 400 * 500 / 1000 = 200
// high.
void TfmBaseSQLEditor::ApplyResultsHeight()
{
    // The share is limited to 200 to 900 for use, but the field keeps its own value.
    const int perMille = std::clamp(FResultsPerMille, 200, 900);
    const int h = perMille * (tsEdit->height() - spResults->height()) / 1000;
    spResults->SetOpenSize(h);
    // With a closed splitter just the size to open to is updated, and the panel itself is left
    // alone.
    if (spResults->IsOpened())
        SetAlignedExtent(paResults, alBottom, h);
    if (tsEdit->layout())
        tsEdit->layout()->activate();
}

// The reverse of ApplyResultsHeight: a panel of 150 in a room of 500 gives 300. Without this, the
// next resize would undo the user's move.
void TfmBaseSQLEditor::ResultsSplitterMoved()
{
    if (!spResults->IsOpened())
        return;
    const int room = tsEdit->height() - spResults->height();
    // The room is 0 or less while the page has no real height, and dividing by it would fail.
    if (room > 0)
        FResultsPerMille = paResults->height() * 1000 / room;
}

void TfmBaseSQLEditor::resizeEvent(QResizeEvent* event)
{
    TfmBaseDBDependTool::resizeEvent(event);
}

bool TfmBaseSQLEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The state change is that of the surrounding MDI frame, which event has put under this
    // filter.
    if (event->type() == QEvent::WindowStateChange && watched == MdiSubWindow())
        WindowStateChanged();
    if (watched == tsEdit && event->type() == QEvent::Resize)
        ApplyResultsHeight();
    if (watched == tcHistory && event->type() == QEvent::MouseButtonPress) {
        // A press on another tab leaves the active one: its state is taken first.
    }
    return TfmBaseDBDependTool::eventFilter(watched, event);
}

void TfmBaseSQLEditor::CreateResultsFrame()
{
    // The frame is made once, when the first database is there, and is kept over later changes of
    // the database.
    if (FResultsFrame || !GetDatabase())
        return;
    auto& creator = ResultsFrameCreator();
    if (creator) {
        TBaseSQLEditorOptions* options = AppSQLEditorOptions();
        // The parent chosen here is what ShowResultsPane later looks at to decide between the
        // panel and the page.
        QWidget* parent = options && options->QueryResultsOnSameTab ? paResults : tsResults;
        FResultsFrame = creator(this, parent, GetDatabase());
        if (FResultsFrame)
            PlaceAligned(parent, FResultsFrame, alClient);
    }
    UpdateDeleteShortcut();
}

// The window forgets the frame and the caller gets the pointer. The widget's parent is not changed
// here, and a later CreateResultsFrame can make a new frame.
QWidget* TfmBaseSQLEditor::ReleaseResultsFrame()
{
    QWidget* frame = FResultsFrame;
    FResultsFrame = nullptr;
    return frame;
}

void TfmBaseSQLEditor::ShowResultsPane()
{
    if (!FResultsFrame || IsResultsPaneVisible())
        return;
    // The frame's parent tells where the results belong: in the panel under the editor or on a
    // page of their own.
    if (FResultsFrame->parentWidget() == paResults) {
        paResults->setVisible(true);
        spResults->setVisible(true);
        spResults->OpenSplitter();
        ApplyResultsHeight();
    } else {
        tsResults->SetTabVisible(true);
    }
}

void TfmBaseSQLEditor::HideResultsPane()
{
    // Leaves the Results page before its tab is hidden, so the Edit page is the one that becomes
    // active.
    if (Pages->ActivePage() == tsResults)
        Pages->SetActivePage(tsEdit);
    tsResults->SetTabVisible(false);
    spResults->setVisible(false);
    paResults->setVisible(false);
}

bool TfmBaseSQLEditor::IsResultsPaneVisible() const
{
    // isHidden reads the panel's own flag. isVisible would also be false while the window or the
    // Edit page is not shown, and the results would seem closed.
    return tsResults->TabVisible() || !paResults->isHidden();
}

// Moves the existing frame between the panel and the page without making it anew, so its contents
// stay. When the frame is already in the right place, just the shortcut and the bars are updated.
void TfmBaseSQLEditor::ApplyResultsOnSameTab(bool on)
{
    if (!FResultsFrame)
        return;
    // All three states are taken before the move, because changing the parent of a Qt widget hides
    // it and takes its focus.
    const bool visible = IsResultsPaneVisible();
    const bool wasOnResults = Pages->ActivePage() == tsResults;
    const bool focused = FResultsFrame->hasFocus() || FResultsFrame->isAncestorOf(focusWidget());
    if (on && FResultsFrame->parentWidget() != paResults) {
        FResultsFrame->setParent(paResults);
        PlaceAligned(paResults, FResultsFrame, alClient);
        // setParent leaves a widget hidden, so it has to be shown again even when the pane around
        // it stays closed.
        FResultsFrame->show();
        if (visible) {
            tsResults->SetTabVisible(false);
            paResults->setVisible(true);
            spResults->setVisible(true);
            spResults->OpenSplitter();
            ApplyResultsHeight();
            if (wasOnResults)
                Pages->SetActivePage(tsEdit);
        }
        if (focused && Pages->ActivePage() == tsEdit)
            frmEdit->setFocus();
    } else if (!on && FResultsFrame->parentWidget() != tsResults) {
        FResultsFrame->setParent(tsResults);
        PlaceAligned(tsResults, FResultsFrame, alClient);
        FResultsFrame->show();
        if (visible) {
            paResults->setVisible(false);
            spResults->setVisible(false);
            tsResults->SetTabVisible(true);
            if (focused) {
                Pages->SetActivePage(tsResults);
                FResultsFrame->setFocus();
            }
        }
    }
    UpdateDeleteShortcut();
    UpdateBarsState();
}

// The delete shortcut is active on the Edit page alone, so on other pages the same keys are free
// for the controls there.
void TfmBaseSQLEditor::UpdateDeleteShortcut()
{
    // The original keys are taken on the first call and not again: once the shortcut has been
    // cleared for another page, reading it would give an empty one.
    if (!FDeleteShortCutTaken) {
        FDeleteQueryShortCut = aDeleteQuery->shortcut();
        FDeleteShortCutTaken = true;
    }
    aDeleteQuery->setShortcut(Pages->ActivePage() == tsEdit ? FDeleteQueryShortCut
                                                             : QKeySequence());
}

void TfmBaseSQLEditor::UpdateRunActions() { UpdateEditorActions(); }

void TfmBaseSQLEditor::PagesChanged()
{
    UpdateRunActions();
    UpdateDeleteShortcut();
    // The shared status bar shows the page's part: the editor, the grid or the log.
    if (stEditor) {
        stEditor->setProperty("Tag", 0);
        // Texts left by the page before are cleared first, as the new page may not fill all of
        // these panels.
        for (int panel = 1; panel <= 5; ++panel)
            stEditor->SetPanelText(panel, QString());
        if (Pages->ActivePage() == tsEdit)
            frmEdit->TakeStatusBar();
        else if (Pages->ActivePage() == tsResults)
            ShowResultsStatus();
        else if (Pages->ActivePage() == tsLogs)
            frmLog->TakeStatusBar();
    }
    // The focus moves into the editor only when its text control exists.
    if (Pages->ActivePage() == tsEdit && frmEdit->smmEdit())
        frmEdit->setFocus();
    // Log lines a run kept back while the page was hidden.
    if (Pages->ActivePage() == tsLogs)
        FlushMessages();
}

// ---------------------------------------------------------------- tabs

int TfmBaseSQLEditor::ActiveTab() const { return tcHistory ? tcHistory->currentIndex() : -1; }

// The way for code to switch tabs. An index out of range or the tab already active does nothing.
// The state is stored and loaded by direct calls, and the flags mute the events the bar sends in
// between, so each happens once.
void TfmBaseSQLEditor::SelectTab(int index)
{
    if (index < 0 || index >= tcHistory->count())
        return;
    if (index == ActiveTab())
        return;
    TabChanging();
    FTabEventsDetached = true;
    FChangingDetached = true;
    tcHistory->setCurrentIndex(index);
    FChangingDetached = false;
    FTabEventsDetached = false;
    TabChanged();
}

void TfmBaseSQLEditor::StoreTabState(bool saveToStore, int index)
{
    StoreTabState(saveToStore, index, frmEdit->GetText());
}

// Writes the given text into the query at index; a negative index means FActiveTab. With
// saveToStore the query also goes to the store, provided contents are kept and there is a
// database.
void TfmBaseSQLEditor::StoreTabState(bool saveToStore, int index, const QString& text)
{
    if (index < 0)
        index = FActiveTab;
    // The lists can differ in length while a tab is being added or removed, so the shorter one
    // sets the limit.
    if (index < 0 || index >= std::min(FQueries->Count(), tcHistory->count()))
        return;
    TEditorQuery* q = FQueries->Items(index);
    q->SQL = text;
    if (frmEdit->smmEdit())
        q->LineCount = frmEdit->smmEdit()->lines();
    if (saveToStore && KeepContents() && GetDatabase()) {
        // A failed write does not stop the change of tab, and the text is in the query by then.
        try {
            FQueries->SaveQuery(q, QueryStoreKeys(GetDatabase(), FSharedQueries).Current);
        } catch (...) {
        }
    }
}

// Uses FActiveTab and not the bar's current index, because the bar may already have moved on while
// the editor still holds the text of the old tab.
void TfmBaseSQLEditor::TabChanging()
{
    StoreTabState(true, FActiveTab);
    if (FActiveTab < 0 || FActiveTab >= FQueries->Count() || !frmEdit->smmEdit())
        return;
    TEditorQuery* q = FQueries->Items(FActiveTab);
    TSQLUniMemo* memo = frmEdit->smmEdit();
    q->TopLine = memo->firstVisibleLine();
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    memo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // Without a selection QScintilla reports -1. The cursor position is then stored as both start
    // and end, which TabChanged reads back as a plain cursor.
    if (lineFrom < 0) {
        int line = 0, col = 0;
        memo->getCursorPosition(&line, &col);
        q->SelStart = q->SelEnd = memo->positionFromLineIndex(line, col);
    } else {
        q->SelStart = memo->positionFromLineIndex(lineFrom, indexFrom);
        q->SelEnd = memo->positionFromLineIndex(lineTo, indexTo);
    }
}

// Loads the bar's current tab into the editor and makes it FActiveTab. It stores nothing, so
// TabChanging must have run before if the old text still matters.
void TfmBaseSQLEditor::TabChanged()
{
    const int tab = ActiveTab();
    FActiveTab = tab;
    if (tab < 0 || tab >= FQueries->Count())
        return;
    // Set while the text is being replaced, so that loading can be told apart from typing.
    FLoadingTab = true;
    TEditorQuery* q = FQueries->Items(tab);
    frmEdit->SetText(q->SQL);
    // Must follow SetText, as replacing the text itself affects the modified flag.
    frmEdit->SetModified(q->IsModified());
    if (TSQLUniMemo* memo = frmEdit->smmEdit()) {
        // Undo never reaches into another tab's text.
        memo->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // Negative values mean that no position was stored for this query, so it opens at its
        // beginning.
        if (q->TopLine < 0 || q->SelStart < 0 || q->SelEnd < 0) {
            memo->setFirstVisibleLine(0);
            memo->setCursorPosition(0, 0);
        } else {
            memo->setFirstVisibleLine(q->TopLine);
            int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
            // Positions are stored as offsets and turned back into line and column here, which
            // works because the same text has just been loaded.
            memo->lineIndexFromPosition(q->SelStart, &l1, &i1);
            memo->lineIndexFromPosition(q->SelEnd, &l2, &i2);
            if (q->SelStart != q->SelEnd)
                memo->setSelection(l1, i1, l2, i2);
            else
                memo->setCursorPosition(l2, i2);
        }
    }
    FLoadingTab = false;
    UpdateCaption();
}

// Direction 0 is the next tab, 1 the one before, 2 the first, and any other value the last. There
// is no wrapping: next on the last tab stays there, and SelectTab then ignores the call.
void TfmBaseSQLEditor::SwitchTab(int direction)
{
    const int count = tcHistory->count();
    int target = ActiveTab();
    switch (direction) {
    case 0:
        if (target < count - 1)
            ++target;
        break;
    case 1:
        if (target > 0)
            --target;
        break;
    case 2:
        target = 0;
        break;
    default:
        target = count - 1;
        break;
    }
    SelectTab(target);
}

// Makes the bar match FQueries after the whole list was replaced. Callers have stored what they
// need, as the editor's text is overwritten and the first tab becomes active.
void TfmBaseSQLEditor::RebuildTabs()
{
    FTabEventsDetached = true;
    FChangingDetached = true;
    while (tcHistory->count() > 0)
        tcHistory->removeTab(tcHistory->count() - 1);
    for (int i = 0; i < FQueries->Count(); ++i) {
        tcHistory->addTab(FQueries->Items(i)->Name);
        tcHistory->SetTabImage(i, FQueries->Items(i)->ImageIndex);
    }
    tcHistory->setCurrentIndex(0);
    FChangingDetached = false;
    FTabEventsDetached = false;
    TabChanged();
}

// Replaces the queries by the stored ones. When there are none, the outcome depends on askIfNone:
// a user who asked for them is told so and gets the old queries back, while a silent load starts
// with one empty query.
void TfmBaseSQLEditor::LoadQueries(bool askIfNone)
{
    auto keep = std::make_unique<TEditorQueries>(this);
    // The editor's text is taken into the query first, so the copy made next is complete.
    StoreTabState(false, FActiveTab);
    keep->Assign(*FQueries);
    try {
        FQueries->Load(GetDatabase());
    } catch (const Exception& e) {
        ShowError(e.Message());
        return;
    }
    // From here on IsUntouched is false, even when the store turned out to be empty.
    FStoreLoaded = true;
    if (FQueries->Count() > 0) {
        RebuildTabs();
        return;
    }
    if (askIfNone) {
        TMetaDatabase* db = GetDatabase();
        const QString text =
            Loc("sNoSavedQueries",
                "There are no queries saved on the previous session for '%s' database.")
                .replace(QStringLiteral("%s"), db ? QString::fromUtf8(db->GetAlias()) : QString());
        if (OnInform)
            OnInform(text, {});
        else
            InformationMessage(text);
        // The bar has not been rebuilt on this path, so putting the queries back is enough to make
        // both lists match again.
        FQueries->Assign(*keep);
        return;
    }
    FQueries->Add(QString());
    RebuildTabs();
}

void TfmBaseSQLEditor::AddQueryTab(const QString& text, const QString& name, int imageIndex)
{
    Q_UNUSED(imageIndex);
    // AppendTab mutes the events that would store the old tab, so its state has to be taken here.
    TabChanging();
    if (!name.isEmpty()) {
        for (int i = 0; i < tcHistory->count(); ++i)
            if (tcHistory->tabText(i) == name && tcHistory->TabImage(i) == imageIndex)
                return;
    }
    TEditorQuery* q = FQueries->Add(text, name);
    q->ImageIndex = -1;
    AppendTab(q->Name, -1);
}

// Expects the query to be at the end of FQueries already: addTab appends too, and both then share
// the new index. TabChanged loads the query once, after the muted events.
void TfmBaseSQLEditor::AppendTab(const QString& caption, int imageIndex)
{
    FTabEventsDetached = true;
    FChangingDetached = true;
    const int index = tcHistory->addTab(caption);
    tcHistory->SetTabImage(index, imageIndex);
    tcHistory->setCurrentIndex(index);
    FChangingDetached = false;
    FTabEventsDetached = false;
    TabChanged();
    Pages->SetActivePage(tsEdit);
}

// A favourite that is already open is selected, not opened twice. Name, kind and folder path must
// all match, so favourites with equal names in different folders get separate tabs.
void TfmBaseSQLEditor::OpenFavoriteQuery(const QString& name, int32_t kind,
                                         const QString& folderPath, const QString& text)
{
    for (int i = FQueries->Count() - 1; i >= 0; --i) {
        const TEditorQuery* q = FQueries->Items(i);
        if (q->ImageIndex == kind && q->RegName == name && q->FavPath == folderPath) {
            SelectTab(i);
            return;
        }
    }
    TabChanging();
    TEditorQuery* q = FQueries->Add(text, name, name);
    // The text equals the stored favourite, so the new tab does not start as modified.
    q->MarkStored();
    q->ImageIndex = kind;
    q->FavPath = folderPath;
    AppendTab(name, kind);
}

void TfmBaseSQLEditor::DeleteTab(int index)
{
    try {
        if (index < 0 || index >= FQueries->Count())
            return;
        if (FQueries->IsFavoriteAt(index)) {
            StoreTabState(false, index);
            FQueries->SyncFavorite(index, false);
        }
        // Between this line and the removal of the tab the lists differ in length, so both events
        // are muted until they match again.
        FQueries->Remove(index);
        FChangingDetached = true;
        FTabEventsDetached = true;
        // The bar keeps at least one tab: the last one is not removed but given a fresh query and
        // its name.
        if (tcHistory->count() == 1) {
            frmEdit->Clear();
            TEditorQuery* fresh = FQueries->Add(QString());
            tcHistory->setTabText(0, fresh->Name);
            tcHistory->SetTabImage(0, -1);
        } else {
            tcHistory->removeTab(index);
        }
        // The tab before the deleted one becomes active. Of four tabs, deleting index 2 selects 1
        // and deleting 0 selects the new 0. Deleting index 3 leaves three tabs, so the second rule
        // selects 2.
        int select = index == 0 ? 0 : index - 1;
        if (index >= tcHistory->count())
            select = tcHistory->count() - 1;
        tcHistory->setCurrentIndex(select);
        FTabEventsDetached = false;
        FActiveTab = -1; // the removed tab's state is not stored into another query
        TabChanged();
        FChangingDetached = false;
        tcHistory->update();
    } catch (...) {
        FChangingDetached = false;
        FTabEventsDetached = false;
    }
}

void TfmBaseSQLEditor::RemoveFavoriteTabs()
{
    // Downwards, because each deletion shifts the indexes after it.
    for (int i = FQueries->Count() - 1; i >= 0; --i)
        if (FQueries->IsFavoriteAt(i))
            DeleteTab(i);
}

void TfmBaseSQLEditor::RenameQuery(const QString& newName)
{
    const int tab = ActiveTab();
    if (tab < 0 || tab >= FQueries->Count())
        return;
    if (newName != tcHistory->tabText(tab)) {
        // Another query may have the same name if the user agrees. The query being renamed does
        // not count as a clash with itself.
        const int other = FQueries->IndexOfName(newName, true);
        if (other >= 0 && other != tab &&
            Ask(Loc("sQueryWithNameExists",
                    "A query with name '%s' already exists. Use this name nevertheless?")
                    .replace(QStringLiteral("%s"), TEditorQueries::StripAccelerators(newName)),
                MsgButton(mbYes) | MsgButton(mbNo)) != mrYes) {
            tcHistory->update();
            return;
        }
        tcHistory->setTabText(tab, newName);
        TEditorQuery* q = FQueries->Items(tab);
        q->Name = newName;
        // A linked favourite takes the name too (unique among its siblings).
        if (q->IsFavorite())
            FavoriteObserver()->QueryRenamed(q, GetDatabase());
        // The new name counts as a change, so the query is treated as modified.
        frmEdit->SetModified(true);
    }
    tcHistory->update();
}

// Moves the tab in the bar alone; the queries follow in the OnTabMoved callback.
void TfmBaseSQLEditor::MoveTab(int from, int to) { tcHistory->MoveTabTo(from, to); }

// Saves all queries for the current database. An explicit request passes always and works even
// when contents are not kept; other callers depend on the option.
void TfmBaseSQLEditor::SaveQueries(bool always)
{
    if (!always && !KeepContents())
        return;
    // A failure can come back as text or as an exception. Both end in the same variable, so the
    // user sees one message.
    QString error;
    try {
        FQueries->Save(GetDatabase(), false, error, false);
    } catch (const Exception& e) {
        error = e.Message();
    }
    if (!error.isEmpty())
        ShowError(error);
}

// True for a window whose single query is still empty and that has not loaded a store. Closing
// such a window needs no warning.
bool TfmBaseSQLEditor::IsUntouched() const
{
    return !FStoreLoaded && FQueries->Count() == 1 && frmEdit->GetText().isEmpty();
}

bool TfmBaseSQLEditor::CanCloseQueries(bool showErrors)
{
    TBaseConfirmations* confirmations = AppConfirmations();
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    TBaseServer* server = GetBaseServer();
    // True when sharing was switched on after this window had opened with queries of its own.
    if (!FSharedQueries && options && options->SameQueriesForAllDb && server) {
        // The queries of this window may seed the store shared by all databases, once.
        const QString marker = server->GetQueriesKey(GetDatabase(), true);
        TRegistry reg;
        // An existing key means that the shared store is already marked, so the question is
        // skipped.
        if (!reg.KeyExists(marker)) {
            const int answer = Ask(Loc("sSaveCurrentQueriesForAllDb",
                                       "Copy current queries to query repository for all databases?"),
                                   MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel));
            if (answer == mrCancel)
                return false;
            if (answer == mrYes) {
                QString error;
                // Raised just for this save, so that it goes to the shared store, and lowered
                // again afterwards because the window itself still works per database.
                FQueries->SharedFlag = 1;
                try {
                    FQueries->Save(GetDatabase(), true, error, true);
                } catch (const Exception& e) {
                    error = e.Message();
                }
                FQueries->SharedFlag = 0;
                if (showErrors && !error.isEmpty())
                    ShowError(error);
            } else {
                try {
                    // No is remembered by creating the key, so the question does not come back at
                    // the next close. Failing to create it does not hinder closing.
                    reg.CreateKey(marker);
                } catch (const ERegistryException&) {
                }
            }
            return true;
        }
    }
    // Warns that changes will be lost. All of this must hold: contents are not kept, the
    // confirmation is switched on, something has changed, and the window is not untouched.
    if (!KeepContents() && confirmations && confirmations->NotSaveQueries &&
        (FQueries->HasChanges() || frmEdit->Modified()) && !IsUntouched()) {
        const int answer = Ask(
            Loc("sSaveQueriesOffConfirm",
                "The changes in the queries will not be saved for the next session, because the "
                "option Environment Options | Tools | SQL Editor | 'Don't save queries "
                "automatically for the next session' is turned on.\r\nClose the SQL Editor?"),
            MsgButton(mbOK) | MsgButton(mbCancel));
        if (answer != mrOk)
            return false;
    }
    return true;
}

bool TfmBaseSQLEditor::FormCloseQuery()
{
    // A close starts its server calls' bound afresh; a refused one leaves none behind.
    if (IResultsGrid* grid = ResultsGrid())
        grid->ForgetClosing();
    // The grid is looked up again after this call instead of keeping the first pointer, as
    // questions and server calls run in between.
    const bool approved = CloseApproved();
    if (IResultsGrid* grid = ResultsGrid(); grid && !approved)
        grid->ForgetClosing();
    return approved;
}

bool TfmBaseSQLEditor::ApplyClosingTransactionChoice(const TTransactionChoice& choice)
{
    // The questions are answered: the transaction's end is the close's first server call.
    IResultsGrid* grid = ResultsGrid();
    if (grid)
        grid->BeginClosing();
    // The guard ends the grid's closing state on each way out, including an exception from ending
    // the transaction.
    const auto disarm = qScopeGuard([this] {
        if (IResultsGrid* current = ResultsGrid())
            current->EndClosing();
    });
    return ApplyTransactionChoice(choice);
}

// Asks first, acts later. The transaction choice is just recorded at the start and applied once no
// other question can cancel the close.
bool TfmBaseSQLEditor::CloseApproved()
{
    // Every question is answered before the transaction ends: a Cancel to a later one
    // leaves the change pending and the window as it was.
    TTransactionChoice transaction;
    if (!AskTransactionChoice(transaction))
        return false;
    // A normal window saves to the store when contents are kept. A separate window does not use
    // the store and offers to write its queries to files.
    if (!FSeparateWindow) {
        if (GetDatabase() && KeepContents()) {
            StoreTabState(false, ActiveTab());
            SaveQueries(false);
        }
        // The order of the two operands matters: a refusal in CanCloseQueries must keep the
        // transaction from being ended.
        return CanCloseQueries(false) && ApplyClosingTransactionChoice(transaction);
    }
    StoreTabState(false, ActiveTab());
    // Without changes there is no question, and this value makes the code below skip the files.
    int save = mrNo;
    if (FQueries->HasChanges() || frmEdit->Modified()) {
        save = Ask(Loc("sSaveChanges", "Save changes?"),
                   MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel));
        // Cancel keeps the window open.
        if (save == mrCancel)
            return false;
    }
    if (!ApplyClosingTransactionChoice(transaction))
        return false;
    // Files are written after the transaction has ended, so a close that fails at the transaction
    // leaves the files alone.
    if (save == mrYes)
        SaveAllQueriesToFiles();
    return true;
}

// ---------------------------------------------------------------- files

QString TfmBaseSQLEditor::DialogFolder() const
{
    // The folder is chosen in this order: the script folder of the database, the last folder used
    // in this window, then the one in the application settings. Without any of them it is empty.
    if (auto* db = qobject_cast<TManagerDatabase*>(GetDatabase()); db && !db->ScriptDir.isEmpty())
        return QString::fromUtf8(db->ScriptDir);
    if (!FLastScriptDir.isEmpty())
        return FLastScriptDir;
    TIBAppSettings* settings = GetAppSettings();
    return settings ? QString::fromUtf8(settings->ScriptDir) : QString();
}

// Kept both in the window and in the settings. Other windows therefore start with this folder,
// unless their database or their own last choice gives another.
void TfmBaseSQLEditor::RememberFolder(const QString& fileName)
{
    FLastScriptDir = QFileInfo(fileName).absolutePath();
    if (TIBAppSettings* settings = GetAppSettings(); settings && !FLastScriptDir.isEmpty())
        settings->ScriptDir = FLastScriptDir.toUtf8();
}

bool TfmBaseSQLEditor::LoadQueryFromFile()
{
    const int tab = ActiveTab();
    if (tab < 0 || tab >= FQueries->Count())
        return false;
    TEditorQuery* q = FQueries->Items(tab);
    // The known file name is the starting proposal, and the hook or the dialog replaces it with
    // the chosen one.
    QString file = q->FileName().trimmed();
    bool ask = true;
    if (OnAskFileName) {
        if (!OnAskFileName(file, false))
            return false;
        ask = false;
    }
    // The query's file data is changed after this test, so a cancelled or failed load leaves the
    // old link in place.
    if (!frmEdit->LoadFromFile(file, ask, DialogFolder()))
        return false;
    RememberFolder(file);
    q->SetFileName(file);
    q->FileLinked = true;
    q->FileNameChanged = false;
    UpdateCaption();
    return true;
}

// Saves the active tab, with ask deciding whether the user picks the file. Query and caption are
// updated after the frame has reported success.
bool TfmBaseSQLEditor::SaveActiveToFile(bool ask)
{
    const int tab = ActiveTab();
    if (tab < 0 || tab >= FQueries->Count())
        return false;
    TEditorQuery* q = FQueries->Items(tab);
    QString file = q->FileName().trimmed();
    if (ask) {
        // A query without a file is offered its tab name with the ending .sql in the dialog
        // folder. The accelerator marks are stripped, as they belong to the caption: a tab &1
        // gives 1.sql.
        if (file.isEmpty())
            file = QDir(DialogFolder())
                       .filePath(TEditorQueries::StripAccelerators(tcHistory->tabText(tab)) +
                                 QStringLiteral(".sql"));
        if (OnAskFileName) {
            if (!OnAskFileName(file, true))
                return false;
            // The hook has already chosen the file, so the frame must not ask again.
            ask = false;
        }
    }
    if (!frmEdit->SaveToFile(file, ask, true, DialogFolder()))
        return false;
    if (ask)
        RememberFolder(file);
    q->SetFileName(file);
    q->FileLinked = true;
    q->SQL = frmEdit->GetText();
    if (!ask) {
        frmEdit->SetModified(false);
        q->SetModified(false);
    }
    UpdateCaption();
    return true;
}

bool TfmBaseSQLEditor::SaveQueryToFileAs() { return SaveActiveToFile(true); }

bool TfmBaseSQLEditor::SaveQueryToFile()
{
    const int tab = ActiveTab();
    if (tab < 0 || tab >= FQueries->Count())
        return false;
    const TEditorQuery* q = FQueries->Items(tab);
    // Asks for a name when there is none or when the name is not linked to a file; otherwise it
    // writes to the known file without a question.
    return SaveActiveToFile(q->FileName().trimmed().isEmpty() || !q->FileLinked);
}

// Each tab is selected in turn, because saving works on the active one. The loop ends at the first
// tab that is not saved, and the tab active before is selected again in either case.
bool TfmBaseSQLEditor::SaveAllQueriesToFiles()
{
    const int before = ActiveTab();
    bool ok = true;
    // Holds back the editor's updates while the tabs are switched, and EndUpdate below must
    // balance it.
    frmEdit->BeginUpdate();
    for (int i = 0; i < tcHistory->count() && ok; ++i) {
        SelectTab(i);
        ok = SaveQueryToFile();
    }
    frmEdit->EndUpdate();
    SelectTab(before);
    return ok;
}

void TfmBaseSQLEditor::QueryTooLarge(int index, bool& proceed)
{
    // The tab has to be active first, since saving to a file takes the active one. It also shows
    // the user which query is meant. On No, proceed keeps the value the caller gave it.
    SelectTab(index);
    if (Ask(Loc("sAskSaveQueryToFile", "Can't save the query from tab '%s'!\r\nSave it to file?")
                .replace(QStringLiteral("%s"), TEditorQueries::StripAccelerators(FQueries->Items(index)->Name)),
            MsgButton(mbYes) | MsgButton(mbNo)) == mrYes) {
        SaveQueryToFileAs();
        proceed = true;
    }
}

// ---------------------------------------------------------------- events

bool TfmBaseSQLEditor::event(QEvent* event)
{
    if (event->type() == MessageEventType(WM_SQLEDITORRUN)) {
        const intptr_t code = static_cast<TMessageEvent*>(event)->WParam;
        // Code 1 runs the selection and 2 the query without asking for it. Any other code triggers
        // the action, which, unlike the direct calls, does nothing while it is disabled.
        if (code == 1 || code == 2) {
            if (OnRunQuery)
                OnRunQuery(this, code == 1);
            else
                RunQuery(code == 1);
        } else {
            aRunQuery->trigger();
        }
        return true;
    }
    if (event->type() == MessageEventType(WM_DATABASESWITCHED)) {
        // A database notice with a text goes to the Logs page.
        auto* message = static_cast<TMessageEvent*>(event);
        // A notice without a text is not consumed and goes on to the base class.
        if (message->WParam != 0 && !message->Text.isEmpty()) {
            frmLog->smmEdit()->AppendText(message->Text);
            return true;
        }
    }
    if (event->type() == QEvent::WindowStateChange)
        WindowStateChanged();
    else if (event->type() == QEvent::Show)
        if (QMdiSubWindow* frame = MdiSubWindow())
            frame->installEventFilter(this);
    return TfmBaseDBDependTool::event(event);
}

// ---------------------------------------------------------------- help, focus, databases

void TfmBaseSQLEditor::InitHelpContext()
{
    HelpContext = 6100;
    const std::pair<TTabSheet*, int> pages[] = {
        {tsEdit, 6120}, {tsDiagram, 6140}, {tsResults, 6160}, {tsLogs, 6170}};
    for (const auto& [page, context] : pages)
        if (page)
            page->setProperty("HelpContext", context);
    // The test makes repeated calls harmless: a second action with F1 would make the shortcut
    // ambiguous, and Qt would then run neither.
    if (!findChild<QAction*>(QStringLiteral("aHelpTopic"), Qt::FindDirectChildrenOnly)) {
        auto* help = Named("aHelpTopic", new QAction(this));
        help->setShortcut(QKeySequence(Qt::Key_F1));
        help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(CurrentHelpContext()); });
        addAction(help);
    }
}

// The page's own number wins: on the Results page it is 6160. A page without one reads as 0 and
// falls back to the number of the window.
int TfmBaseSQLEditor::CurrentHelpContext() const
{
    TTabSheet* page = Pages ? Pages->ActivePage() : nullptr;
    const int context = page ? page->property("HelpContext").toInt() : 0;
    return context > 0 ? context : HelpContext;
}

void TfmBaseSQLEditor::PopupDatabaseList()
{
    QPoint place = QCursor::pos();
    // Opens below the tool bar when it is visible, otherwise at the mouse.
    if (barTools && barTools->isVisible())
        place = barTools->mapToGlobal(QPoint(0, barTools->height()));
    DatabaseListMenu()->popup(place);
}

void TfmBaseSQLEditor::WindowStateChanged()
{
    // Acts on maximizing alone, and not while the window is closing, when moving the focus into
    // the editor has no use.
    if (WindowStateValue() != wsMaximized || HasVisualState(vsClosing))
        return;
    if (Pages->ActivePage() == tsEdit && frmEdit->smmEdit() && frmEdit->isVisible()
        && frmEdit->isEnabled())
        frmEdit->setFocus();
}

void TfmBaseSQLEditor::keyPressEvent(QKeyEvent* event)
{
    // Just these three modifiers are compared, so others, such as the keypad flag that Qt sets for
    // some keys, do not prevent a match.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) {
        switch (event->key()) {
        case Qt::Key_PageUp:
            SwitchTab(2);
            // Returning without the base call consumes the key, so it is not handled again further
            // up.
            return;
        case Qt::Key_PageDown:
            SwitchTab(3);
            return;
        case Qt::Key_Left:
            SwitchTab(1);
            return;
        case Qt::Key_Right:
            SwitchTab(0);
            return;
        default:
            break;
        }
    }
    TfmBaseDBDependTool::keyPressEvent(event);
}

void TfmBaseSQLEditor::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URLs are accepted at this point; their number and kind are checked when they are
    // dropped.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfmBaseSQLEditor::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Several files at once are ignored.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    QString file = urls.first().toLocalFile();
    frmEdit->LoadFromFile(file, false);
    event->acceptProposedAction();
}

// Registers the window under its kind, so other code can open it by name without knowing the
// class.
void InstallSQLEditorCreators()
{
    RegisterFormCreator(DatabaseWindowCreatorName(kSQLEditorWindowKind),
                        [](QObject*) -> QObject* { return CreateForm<TfmBaseSQLEditor>(); });
    InstallFavoriteQueryOpener();
}

void InstallFavoriteQueryOpener()
{
    // The explorer's request: the favourite's name, text, kind and folder path.
    RegisterFormCreator(creators::kOpenFavoriteQuery, [](TObjectRequest& request) -> QObject* {
        OpenFavoriteInSQLEditor(request.Database, request.Name, request.Kind, request.Path,
                                request.Text);
        // The request is carried out by the call above, so there is no object to hand back.
        return nullptr;
    });
}

// Reuses an editor window already open for the database, and opens one when none is found. The
// favourite then gets its tab or its existing one is selected.
void OpenFavoriteInSQLEditor(TMetaDatabase* database, const QString& name, int32_t kind,
                             const QString& folderPath, const QString& text)
{
    // Opening a window can process events, through which another request may arrive. While the
    // first is still running, the second is dropped. A null database is ignored as well.
    static bool running = false;
    if (running || !database)
        return;
    const TBusyFlag busy(running);
    TfmBaseDBDepend* found = FindDBDependWindow(kSQLEditorWindowKind, 1, database, false, true);
    // The result is null both when no window was found and when the found one is of another class;
    // either way a window is opened below.
    auto* editor = qobject_cast<TfmBaseSQLEditor*>(found);
    if (!editor)
        editor =
            qobject_cast<TfmBaseSQLEditor*>(ShowDBDependWindow(kSQLEditorWindowKind, 0, database));
    // Still null when the window could not be opened, and the request then ends without effect.
    if (editor) {
        editor->raise();
        editor->OpenFavoriteQuery(name, kind, folderPath, text);
    }
}

} // namespace harlock
