/*
 * Runs SQL scripts from an editor window or straight from a file, and shows a statement tree,
 * messages and a result log. An edit raises FTextGeneration and starts a delayed parse; a run
 * hands the parser's statements or a file name to a TBatchThread, whose notices a timer drains
 * into the log and the progress bar. The thread's finished signal leads to RunEnded, which
 * completes the log, reports, and lets AfterRun carry database changes back. FRunning spans the
 * run up to EndRun, FRunFinished marks its end as taken. The batch thread uses the parser's
 * statements, so it is stopped before the parser.
 */
#include "script/BaseSQLScriptF.h"

#include "explorer/ExplorerRename.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Clock.h"
#include "platform/PasswordMask.h"
#include "platform/Quit.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "platform/fib/FibErrors.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "servers/LoginF.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/dialogs/TOLVDialogs.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IBParser.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/core/StatusBar.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace harlock {

namespace {

constexpr int kMaxRecent = 10;
// The number of statements under a group node of the statement explorer.
constexpr int kStatementCountRole = Qt::UserRole + 3;
constexpr int kMessagePanel = 6;
constexpr int64_t kMessageSqlLimit = 100000;
// How long a quit without a user waits for a run it stopped before the window closes.
constexpr int kQuitRunWaitMs = 1000;

// Whether a registration and a database of a run are one file on one server: host names
// without case, no port the same as the server's default one.
bool SameRegisteredDatabase(const TScriptRunSettings& registered, const TScriptRunSettings& run)
{
    // A port that is empty or not a number arrives here as 0 and counts as 3050. So 0 and 3050 are
    // the same server, 0 and 3051 are not.
    constexpr int32_t kDefaultPort = 3050;
    const auto port = [](int32_t value) { return value > 0 ? value : kDefaultPort; };
    // A run entry without a file name matches no registration. The paths are compared in absolute
    // form, so a relative and a full spelling of one path are equal.
    return !run.FileName.isEmpty() && port(registered.Port) == port(run.Port) &&
           registered.Host.compare(run.Host, Qt::CaseInsensitive) == 0 &&
           QFileInfo(registered.FileName).absoluteFilePath() == QFileInfo(run.FileName).absoluteFilePath();
}

// Statement images that belong to no object.
bool IsObjectlessImage(int32_t image)
{
    return image == 9 || image == 18 || image == 19 || image == 217;
}

// This text is the key by which hosts are listed, chosen and compared in the window. Host db1 with
// port 3051 gives "db1/3051", db1 without a port gives "db1", and an empty host gives "localhost"
// whatever its port.
QString HostTextOf(TIFDatabase* database)
{
    const QString host = QString::fromUtf8(database->GetHost()).trimmed();
    if (host.isEmpty())
        return QStringLiteral("localhost");
    const QString port = QString::fromUtf8(database->GetPort()).trimmed();
    return port.isEmpty() ? host : host + u'/' + port;
}

// Databases of another class are left out, and without the hook the list is empty. The list is a
// fresh copy, so callers may unregister databases while they walk it.
QList<TIFDatabase*> Registered()
{
    QList<TIFDatabase*> out;
    if (ChildWindowHooks().RegisteredDatabases)
        for (TMetaDatabase* database : ChildWindowHooks().RegisteredDatabases())
            if (auto* db = qobject_cast<TIFDatabase*>(database))
                out << db;
    return out;
}

// "%s" replaced by the argument.
QString Fill(const QString& format, const QString& value)
{
    // A percent sign inside the value is left as it is, which a printf style format would not do;
    // file names may contain one.
    QString out = format;
    out.replace(QStringLiteral("%s"), value);
    return out;
}

// The frame's context menu begins with the actions and a separator.
void LeadContextMenu(TBaseEditFrame* frame, const QList<QAction*>& actions)
{
    if (auto* edit = qobject_cast<TEditFrame*>(frame))
        edit->OnContextMenuShown = [actions](QMenu* menu) {
            // The handler may meet a menu it has extended before. Finding the first action there
            // already means nothing is to be inserted again.
            if (menu->actions().contains(actions.first()))
                return;
            // In an empty menu this is null, and inserting before null appends, so the order of
            // the actions is the same in both cases.
            QAction* first = menu->actions().value(0);
            for (QAction* a : actions)
                menu->insertAction(first, a);
            menu->insertSeparator(first);
        };
}

} // namespace

// The script windows in the order they were made.
QList<TfmBaseSQLScript*>& OpenScriptWindows()
{
    // Built at the first call. The windows enter themselves in their constructor and leave in
    // their destructor; the list owns none of them.
    static QList<TfmBaseSQLScript*> windows;
    return windows;
}

TScriptWindowHooks& ScriptWindowHooks()
{
    // One set of hooks serves all script windows. The callers here test a hook before they call
    // it, so one that is not set just leaves its step out.
    static TScriptWindowHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------------------

TfmBaseSQLScript::TfmBaseSQLScript(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    setObjectName(QStringLiteral("fmSQLScript"));
    setAcceptDrops(true);
    OpenScriptWindows().append(this);
    // A script file or folder the explorer moves takes its windows along.
    connect(ExplorerRenameNotifier(), &TExplorerRenameNotifier::ScriptPathChanged, this,
            [this](const QString& oldPath, const QString& newPath, bool folder) {
                const QString moved = MovedScriptPath(FFileName, oldPath, newPath, folder);
                if (!FFileName.isEmpty() && moved != FFileName) {
                    SetFileName(moved);
                    UpdateCaption();
                }
            });
    // The order matters: the actions connect to the message list made by BuildControls, and the
    // bars and the navigation bar link actions that BuildActions has to have made.
    BuildControls();
    BuildActions();
    BuildBars();
    BuildNavBar();
}

TfmBaseSQLScript::~TfmBaseSQLScript()
{
    // Out of the list first, so that nothing that walks the open windows meets one half destroyed.
    OpenScriptWindows().removeAll(this);
    // FormDestroy may have done this already. StopThreads resets each pointer it has dealt with,
    // so a second call finds nothing left to stop.
    StopThreads();
    if (frmEdit) {
        // The edit frame is a child widget and outlives this destructor's body. Its callbacks hold
        // this window, so they are taken off before the members go.
        frmEdit->OnChange = nullptr;
        frmEdit->OnLoadFinished = nullptr;
    }
}

QString TfmBaseSQLScript::Msg(const char* id, const char* text) const
{
    return Loc(id, text);
}

void TfmBaseSQLScript::BuildControls()
{
    QWidget* client = ClientPanel();
    new TAlignLayout(client);

    stScript = new TStatusBar(client, QStringLiteral("stScript"));
    PlaceAligned(client, stScript, alBottom);
    // The message panel is 6; 7 shows a flavour's state, 8 holds the progress bar.
    for (int width : {70, 100, 80, 80, 80, 150, 200, 80, 80})
        stScript->AddPanel(width);
    pbProgress = new QProgressBar(stScript);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setToolTip(QStringLiteral("Parsing Progress"));
    pbProgress->setTextVisible(false);
    stScript->SetPanelControl(8, pbProgress);
    pbProgress->hide();

    paOpenAsDpnd = MakeAlignPanel(client, QStringLiteral("paOpenAsDpnd"));
    PlaceAligned(client, paOpenAsDpnd, alTop);
    SetAlignedExtent(paOpenAsDpnd, alTop, 30);
    auto* returnButton = new QPushButton(QStringLiteral("Return"), paOpenAsDpnd);
    returnButton->setObjectName(QStringLiteral("buReturn"));
    buReturn = returnButton;
    connect(returnButton, &QPushButton::clicked, this, [this] {
        // A save that failed or was cancelled keeps the window open; otherwise the text would be
        // lost by pressing Return.
        if (FModified && !Save())
            return;
        close();
    });
    paOpenAsDpnd->hide();

    Pages = new TPageControl(client, QStringLiteral("Pages"));
    PlaceAligned(client, Pages, alClient);
    tsScript = Pages->AddPage(QStringLiteral("tsScript"), QStringLiteral("Script"));
    tsResults = Pages->AddPage(QStringLiteral("tsResults"), QStringLiteral("Results"));

    new TAlignLayout(tsScript);
    QWidget* paMessages = MakeAlignPanel(tsScript, QStringLiteral("paMessages"));
    PlaceAligned(tsScript, paMessages, alBottom);
    SetAlignedExtent(paMessages, alBottom, 120);
    spMessages = new TSplitter(tsScript, QStringLiteral("spMessages"));
    PlaceAligned(tsScript, spMessages, alBottom);
    spMessages->SetControl(paMessages);
    spMessages->SetOpenSize(120);
    tlMessages = new TcxTreeList(paMessages, QStringLiteral("tlMessages"));
    PlaceAligned(paMessages, tlMessages, alClient);
    tlMessages->CreateColumn(QStringLiteral("Statement #"), QStringLiteral("tlcNumber"))->SetWidth(80);
    tlMessages->CreateColumn(QStringLiteral("Message"), QStringLiteral("tlcMessage"))->SetWidth(600);
    // The two hidden columns carry data and are not for display: the statement text and its
    // position in the file, filled for errors of a run from a file and read back by MessageOpened.
    tlMessages->CreateColumn(QStringLiteral("SQL"), QStringLiteral("tlcSQL"))->SetVisible(false);
    tlMessages->CreateColumn(QStringLiteral("Position"), QStringLiteral("tlcPosition"))->SetVisible(false);
    tlMessages->setWordWrap(true);
    tlMessages->setUniformRowHeights(false);
    tlMessages->setRootIsDecorated(false);
    tlMessages->setSortingEnabled(false);
    tlMessages->SetEditing(false);

    frmEdit = new TEditFrame(tsScript);
    frmEdit->setObjectName(QStringLiteral("frmEdit"));
    PlaceAligned(tsScript, frmEdit, alClient);

    new TAlignLayout(tsResults);
    frmRes = new TEditFrame(tsResults);
    frmRes->setObjectName(QStringLiteral("frmRes"));
    frmRes->smmEdit()->SetLogOnly(true);
    PlaceAligned(tsResults, frmRes, alClient);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Each edit starts this single shot timer anew, so the parse begins three seconds after the
    // last change and not during typing.
    Timer->setInterval(3000);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] {
        // A text that is still loading is incomplete. The timer arms itself again and looks later.
        if (frmEdit->IsLoading()) {
            Timer->start();
            return;
        }
        StartParse(false);
    });
    TimerChange = new QTimer(this);
    TimerChange->setObjectName(QStringLiteral("TimerChange"));
    // Several destination changes within 30 ms end in one RefreshDestination, because each start
    // sets the single shot timer back.
    TimerChange->setInterval(30);
    TimerChange->setSingleShot(true);
    connect(TimerChange, &QTimer::timeout, this, [this] { RefreshDestination(); });
    tmCancelAbort = new QTimer(this);
    tmCancelAbort->setObjectName(QStringLiteral("tmCancelAbort"));
    tmCancelAbort->setSingleShot(true);
    // Started when a cancel is confirmed and stopped when the run ends. If it fires, the server
    // has not answered the cancel in that time and the run's attachments are aborted.
    tmCancelAbort->setInterval(CancelAbortMs);
    connect(tmCancelAbort, &QTimer::timeout, this, [this] { AbortRunConnections(); });
    tmExecProgress = new QTimer(this);
    tmExecProgress->setObjectName(QStringLiteral("tmExecProgress"));
    // Repeats from BeforeRun to RunEnded. The worker queues its notices and this tick shows them
    // in one go, so a fast run does not repaint the window for each statement.
    tmExecProgress->setInterval(300);
    connect(tmExecProgress, &QTimer::timeout, this, [this] { ExecProgressTick(false); });
}

void TfmBaseSQLScript::BuildActions()
{
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      std::function<void()> run) {
        return AddWindowAction(name, QString::fromUtf8(caption), keys, std::move(run));
    };
    aNew = add("aNew", "New Script", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { New(); });
    aOpen = add("aOpen", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { Open(); });
    aSave = add("aSave", "Save Script...", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
    aSaveAs = add("aSaveAs", "Save Script as...", {}, [this] { SaveAs(); });
    aSaveSharedScriptAs = add("aSaveSharedScriptAs", "Save to Shared Scripts as...", {}, [] {});
    aSaveSharedScriptAs->setEnabled(false);
    aExecute = add("aExecute", "Execute Script", QKeySequence(Qt::Key_F9), [this] {
        // The mode numbers used from here on: 0 is the whole script, 1 the selection, 2 the
        // statement under the cursor and 3 everything from the cursor on. F9 takes the selection
        // only if the option says so and there is one.
        TBaseSQLScriptOptions* options = AppSQLScriptOptions();
        const bool selection = frmEdit->smmEdit()->SelLength() > 0;
        Execute(options && options->ExecuteSelText && selection ? 1 : 0);
    });
    aExecuteSelected = add("aExecuteSelected", "Execute Selected Only",
                           QKeySequence(Qt::CTRL | Qt::Key_F9), [this] { ExecuteSelected(); });
    aExecuteUnderCursor = add("aExecuteUnderCursor", "Execute under Cursor",
                              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9), [this] { Execute(2); });
    aExecuteFromCursor = add("aExecuteFromCursor", "Execute from Cursor", {}, [this] { Execute(3); });
    aExecuteFromFile = add("aExecuteFromFile", "Execute Script from File...", {},
                           [this] { ExecuteFromFile(); });
    aCancelExecution = add("aCancelExecution", "Cancel Execution", {}, [this] { CancelExecution(); });
    aViewExplorer = add("aViewExplorer", "Hide Explorer", {}, [this] {
        // The new state comes from the group's real visibility and not from the action's check
        // mark, which a click has toggled already. The option is changed with it, so RestoreLayout
        // and windows opened later start the same way.
        const bool show = !ngExplorer->Visible();
        if (TBaseSQLScriptOptions* options = AppSQLScriptOptions())
            options->ParseSQL = show;
        ngExplorer->SetVisible(show);
        aViewExplorer->setChecked(show);
        const QString caption = show ? Msg("sHideExplorer", "Hide Explorer")
                                     : Msg("sShowExplorer", "Show Explorer");
        aViewExplorer->SetCaption(caption);
        aViewExplorer->SetHint(caption);
        if (show) {
            ngExplorer->SetExpanded(true);
            Timer->start();
        } else {
            // Without the explorer the statements are still needed, for running under the cursor
            // and for selecting the statement of a message, so the text is parsed at once if it
            // has not been yet.
            StartParse(false);
        }
    });
    aViewExplorer->setCheckable(true);
    aViewExplorer->setChecked(true);
    aResults = add("aResults", "Disable Result Log", {}, [this] {
        const bool on = aResults->isChecked();
        tsResults->SetTabVisible(on);
        FLogTexts = on;
        // Back to "not asked": switching the log off and on is what makes the next run from a file
        // ask again whether to save its results.
        FSaveResultsAnswer = -1;
        const QString caption = on ? Msg("sDisableResultsLog", "Disable Result Log")
                                   : Msg("sEnableResultsLog", "Enable Result Log");
        aResults->SetCaption(caption);
        aResults->SetHint(caption);
    });
    aResults->setCheckable(true);
    aResults->setChecked(true);
    FLogTexts = true;
    aCopyCurrent = add("aCopyCurrent", "Copy Selected Message", {}, [this] { CopySelectedMessage(); });
    aCopyAll = add("aCopyAll", "Copy All Messages", {}, [this] { CopyAllMessages(); });
    aSaveResults = add("aSaveResults", "Save Results to File...", {}, [this] { SaveResults(); });
    aClearResults = add("aClearResults", "Clear Results", {}, [this] {
        // The log is read-only for the user, so it is opened just for the clearing and closed
        // again.
        frmRes->SetReadOnly(false);
        frmRes->Clear();
        frmRes->SetReadOnly(true);
    });
    aClearMessages = add("aClearMessages", "Clear Messages", {}, [this] { ClearMessages(); });
    aDisableAllCodeFeatures = add("aDisableAllCodeFeatures", "Disable All Code Features", {}, [this] {
        const bool disabled = aDisableAllCodeFeatures->isChecked();
        if (TBaseSQLScriptOptions* options = AppSQLScriptOptions())
            options->DisableLexer = disabled;
        if (auto* frame = qobject_cast<TEditFrame*>(frmEdit))
            frame->SetEditFrameOption(disabled);
        aDisableAllCodeFeatures->SetCaption(
            disabled ? Msg("sEnableAllCodeFeaturesC", "Enable All Code Features")
                     : Msg("sDisableAllCodeFeaturesC", "Disable All Code Features"));
    });
    aDisableAllCodeFeatures->setCheckable(true);
    aShowOptions->SetCaption(QStringLiteral("SQL Script Options"));

    pmMessages = new QMenu(this);
    pmMessages->setObjectName(QStringLiteral("pmMessages"));
    pmMessages->addAction(aClearMessages);
    pmMessages->addSeparator();
    pmMessages->addAction(aCopyCurrent);
    pmMessages->addAction(aCopyAll);
    tlMessages->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list reports the position relative to its viewport, so the viewport does the mapping;
    // mapping by the list itself would be off by its header and frame.
    connect(tlMessages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmMessages->popup(tlMessages->viewport()->mapToGlobal(pos)); });
}

void TfmBaseSQLScript::BuildBars()
{
    std::tie(bm, dcTop) = AddTopBarDock({"Default"});
    pmReopen = new QMenu(this);
    pmReopen->setObjectName(QStringLiteral("pmReopen"));
    // The entry of the file already open is disabled. This is done at each showing because the
    // file name may have changed since the menu was filled. Open and Execute from File carry no
    // data and keep their own state.
    connect(pmReopen, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : pmReopen->actions())
            if (item->data().isValid())
                item->setEnabled(item->data().toString() != FFileName);
    });
    barTools = bm->AddBar(QStringLiteral("ToolBar"), QStringLiteral("ToolBar"), dcTop, 0, 0);
    barTools->setProperty("AllowClose", false);
    barTools->SetWholeRow(true);
    barTools->SetNotDocking(dsLeftFlag | dsRightFlag);
    barTools->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TfmBaseSQLScript::BuildNavBar()
{
    TNavBar* bar = NavBar();
    auto item = [bar](const char* name, const char* caption, TAction* action) {
        TNavBarItem* it = bar->AddItem(QString::fromLatin1(name), QString::fromUtf8(caption));
        SetNavBarItemAction(it, action);
        return it;
    };
    ngDestination = bar->AddGroup(QStringLiteral("ngDestination"), QStringLiteral("Destination"));
    auto* destination = new QWidget(bar);
    destination->setObjectName(QStringLiteral("paDestination"));
    auto* box = new QVBoxLayout(destination);
    box->setContentsMargins(4, 4, 4, 4);
    icbHosts = new QComboBox(destination);
    icbHosts->setObjectName(QStringLiteral("icbHosts"));
    icbDatabases = new QComboBox(destination);
    icbDatabases->setObjectName(QStringLiteral("icbDatabases"));
    box->addWidget(icbHosts);
    box->addWidget(icbDatabases);
    ngDestination->SetControl(destination, 64);
    connect(icbHosts, &QComboBox::activated, this, [this](int index) {
        if (FRefreshingDestination || index < 0)
            return;
        // The host text is set before the database is dropped. SetDatabase with null leaves the
        // host text alone, so the refresh that follows lists the databases of the host just
        // chosen.
        FHostText = icbHosts->itemText(index);
        SetDatabase(nullptr);
        TimerChange->start();
    });
    connect(icbDatabases, &QComboBox::activated, this, [this](int index) {
        if (FRefreshingDestination || index < 0)
            return;
        // The first entry, "(none)", holds a null object and so clears the database.
        auto* database = qobject_cast<TMetaDatabase*>(icbDatabases->itemData(index).value<QObject*>());
        SetDatabase(database);
        TimerChange->start();
    });

    // General: the window's commands, then the inherited ones.
    ngGeneral = DatabaseGroup();
    // Links are appended at the end of the group. The inherited ones are taken out and added again
    // after the window's own, which puts the run commands on top. The copied list stays valid
    // while links are removed.
    const QList<TNavBarItem*> inherited = ngGeneral->Links();
    for (TNavBarItem* it : inherited)
        ngGeneral->RemoveLink(it);
    for (const auto& [n, c, a] :
         {std::tuple{"nbiExecute", "Execute script", aExecute},
          {"nbiCancel", "Cancel execution", aCancelExecution},
          {"nbiExecuteFromFile", "Execute script from file", aExecuteFromFile},
          {"nbiNew", "New script", aNew},
          {"nbiOpen", "Open script", aOpen},
          {"nbiSave", "Save script", aSave},
          {"nbiSaveAs", "Save script as...", aSaveAs},
          {"nbiSaveResults", "Save results as", aSaveResults},
          {"nbiSaveShared", "Save to shared scripts", aSaveSharedScriptAs},
          {"nbiViewExplorer", "View explorer", aViewExplorer},
          {"nbiResults", "Results", aResults},
          {"nbiDisableAllCodeFeatures", "Disable all code features", aDisableAllCodeFeatures}})
        ngGeneral->AddLink(item(n, c, a));
    for (TNavBarItem* it : inherited)
        ngGeneral->AddLink(it);

    ngExplorer = bar->AddGroup(QStringLiteral("ngExplorer"), QStringLiteral("Explorer"));
    auto* explorer = new QWidget(bar);
    explorer->setObjectName(QStringLiteral("paExplorer"));
    auto* explorerBox = new QVBoxLayout(explorer);
    explorerBox->setContentsMargins(0, 0, 0, 0);
    tlExplorer = new TcxTreeList(explorer, QStringLiteral("tlExplorer"));
    tlExplorer->CreateColumn(QString(), QStringLiteral("tlcExplorer"));
    tlExplorer->SetShowHeader(false);
    // The column is as wide as its widest caption, with a scroll bar where the panel is
    // narrower: captions are never cut.
    tlExplorer->header()->setStretchLastSection(false);
    // The column width comes from the items' size hints, which FitCountedNode sets for nodes that
    // show a count.
    tlExplorer->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tlExplorer->SetIncSearch(true);
    tlExplorer->SetEditing(false);
    // Groups bold; a node with children shows their count in blue, yellow when selected in
    // the focused tree.
    tlExplorer->OnCustomDrawCell = [](TcxTreeList* tree, QPainter*, TcxTreeListCustomDrawInfo& info) {
        if (!info.Node || info.Node->childCount() == 0)
            return;
        if (!info.Node->parent())
            info.Font.setBold(true);
        const bool highlighted = info.Selected && tree->hasFocus();
        // A group counts its statements, also those under its objects.
        const QVariant statements = info.Node->data(0, kStatementCountRole);
        // Only group nodes carry the stored count. An object node falls back to its number of
        // children, which are its statements. A group with two objects of three statements each
        // shows 6, not 2.
        info.ExtraText = QStringLiteral(" (%1)").arg(statements.isValid() ? statements.toLongLong()
                                                                          : qlonglong(info.Node->childCount()));
        info.ExtraColor = highlighted ? QColor(Qt::yellow) : QColor(Qt::blue);
    };
    explorerBox->addWidget(tlExplorer);
    auto* wait = new TWaitingFrame(tlExplorer);
    wait->setObjectName(QStringLiteral("frmParseWait"));
    frmParseWait = wait;
    ngExplorer->SetControl(explorer, 300);
    // Destination, General, Explorer.
    bar->MoveGroup(ngDestination, 0);
}

void TfmBaseSQLScript::FormCreate()
{
    TfmBaseChildWithNavBar::FormCreate();
    SetObjectName(Msg("sSQLScript", "SQL Script"));
    Pages->SetActivePage(tsScript);
    // No run and no parse is a finished one. UpdateCaption would otherwise add a percentage, and
    // BeforeParse would leave the progress bar to a run that does not exist.
    FRunFinished = true;
    FParseFinished = true;
    FModified = false;
    frmEdit->SetStatusBar(stScript);
    frmEdit->SetProgressBar(pbProgress);
    frmRes->SetReadOnly(true);
    frmRes->SetStatusBar(nullptr);
    // The log grows by a tick's statements at a time: it is not highlighted.
    if (auto* frame = qobject_cast<TEditFrame*>(frmRes))
        frame->SetEditFrameOption(true);
    spMessages->CloseSplitter();
    FRecent = ReadRecentFiles();
    FillReopenMenu();
    if (TBaseSQLScriptOptions* options = AppSQLScriptOptions()) {
        ngExplorer->SetVisible(options->ParseSQL);
        aViewExplorer->setChecked(options->ParseSQL);
        aViewExplorer->SetCaption(options->ParseSQL ? Msg("sHideExplorer", "Hide Explorer")
                                                    : Msg("sShowExplorer", "Show Explorer"));
        if (options->DisableLexer) {
            aDisableAllCodeFeatures->setChecked(true);
            if (auto* frame = qobject_cast<TEditFrame*>(frmEdit))
                frame->SetEditFrameOption(true);
        }
    }
    if (TFormStorage* storage = FormStorage())
        storage->AddStoredValue(QStringLiteral("LastDir"), QString());

    frmEdit->OnChange = [this](TBaseEditFrame*) { EditorChanged(); };
    frmEdit->OnLoadFinished = [this](TBaseEditFrame* frame) {
        if (!frame->LoadFailed() && !frame->Interrupted()) {
            // The file's time is taken again when loading is done, as the time the later change
            // reports are compared with. A failed or interrupted load leaves the old one.
            FFileTime = ReadFileTime();
            UpdateCaption();
        }
        // A load that reported no change would leave this flag set, and the user's first edit
        // would then pass for the load and not mark the text as modified.
        FLoading = false;
        stScript->SetPanelText(kMessagePanel, QString());
    };
    if (TWaitingFrame* waiting = frmEdit->frmWaiting()) {
        waiting->SetCancelVisible(true);
        waiting->OnCancel = [this](TWaitingFrame*) {
            // The edit frame has one waiting panel for two jobs. During a run its Cancel asks to
            // stop the run, otherwise it stops the loading of a file.
            if (FRunning)
                CancelExecution();
            else
                frmEdit->StopLoading(false);
        };
    }
    LeadContextMenu(frmEdit, {aExecute, aExecuteSelected, aExecuteUnderCursor, aExecuteFromCursor});
    LeadContextMenu(frmRes, {aSaveResults, aClearResults});

    tlMessages->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode* node) {
        MessageFocused(node);
    };
    tlMessages->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) {
        MessageOpened(tlMessages->FocusedNode());
    };
    tlExplorer->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode* node) {
        ExplorerFocused(node);
    };
    tlExplorer->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) {
        if (Pages->ActivePage() == tsScript)
            frmEdit->smmEdit()->setFocus();
    };

    // The toolbar.
    auto button = [this](TAction* action) {
        // The leading "a" of the action's name is replaced: aOpen gives the button bbOpen.
        const QString name = QStringLiteral("bb") + action->objectName().mid(1);
        auto* item = bm->AddItem<TBarButton>(name);
        item->SetAction(action);
        return item;
    };
    TBarItemLinks& links = barTools->ItemLinks();
    links.BeginUpdate();
    links.Add(button(aNew));
    links.Add(button(aOpen));
    links.Add(button(aSave));
    links.Add(button(aExecuteFromFile), true);
    links.Add(button(aExecute));
    links.Add(button(aExecuteSelected));
    links.Add(button(aCancelExecution));
    btvDatabases = new TcxTreeListComboBox(nullptr, QStringLiteral("btvDatabases"));
    btvDatabases->setFixedWidth(300);
    auto* databases = bm->AddItem<TBarControlContainerItem>(QStringLiteral("bbDatabases"));
    databases->SetCaption(QStringLiteral("Databases"));
    databases->SetWidth(300);
    databases->SetHostedControl(btvDatabases);
    links.Add(databases, true);
    btvDatabases->OnEditValueChanged = [this](TcxCustomTreeListComboBox*) {
        // RefreshDestination rebuilds the tree and sets its node itself. Changes during that time
        // are not the user's and must not change the destination.
        if (FRefreshingDestination)
            return;
        TcxTreeListNode* node = btvDatabases->ItemNode();
        if (!node)
            return;
        if (node->Parent()) {
            SetDatabase(qobject_cast<TMetaDatabase*>(node->Data() ? node->Data()->parent() : nullptr));
        } else {
            // A node at the top level is a host. Choosing it drops the database and keeps the host
            // as the destination.
            FHostText = node->Texts(0);
            SetDatabase(nullptr);
        }
        TimerChange->start();
    };
    links.Add(button(aViewExplorer), true);
    links.Add(button(aResults));
    links.Add(button(aDisableAllCodeFeatures));
    links.Add(button(aShowOptions), true);
    links.EndUpdate();

    FHostText = QStringLiteral("localhost");
    RefreshDestination();
    UpdateCaption();
    UpdateActions();
}

QString TfmBaseSQLScript::GetStorageSection(int) const
{
    return QStringLiteral("SQLScript");
}

void TfmBaseSQLScript::InitHelpContext()
{
    setProperty("HelpContext", 9130);
}

void TfmBaseSQLScript::RestoreLayout()
{
    TfmBaseChildWithNavBar::RestoreLayout();
    if (TFormStorage* storage = FormStorage())
        FLastDir = storage->StoredValue(QStringLiteral("LastDir")).toString();
    // Applied after the inherited restore, so that the option decides about the explorer and not
    // the stored layout.
    if (TBaseSQLScriptOptions* options = AppSQLScriptOptions())
        ngExplorer->SetVisible(options->ParseSQL);
}

void TfmBaseSQLScript::SaveLayout()
{
    if (TFormStorage* storage = FormStorage())
        storage->SetStoredValue(QStringLiteral("LastDir"), FLastDir);
    TfmBaseChildWithNavBar::SaveLayout();
}

TMetaDatabase* TfmBaseSQLScript::GetDefaultDatabase() const
{
    return ChildWindowHooks().GetCurrentDatabase ? ChildWindowHooks().GetCurrentDatabase() : nullptr;
}

void TfmBaseSQLScript::GetNewDatabaseAlias(const TScriptRunSettings& database, QString& alias)
{
    // Only the last extension goes: sales.v2.fdb becomes the alias sales.v2.
    alias = QFileInfo(database.FileName).completeBaseName();
}

// ---- questions

int TfmBaseSQLScript::Ask(const QString& text, const QStringList& buttons)
{
    if (OnAsk)
        return OnAsk(text, buttons);
    const int result = ShowButtonsDialog(text, mtConfirmation, buttons);
    // The dialog answers with mrFirstCaption plus the button's index. The index counts from 0; any
    // other result, such as that of a closed dialog, becomes -1, which no caller here takes for
    // consent.
    return result >= mrFirstCaption && result < mrFirstCaption + int(buttons.size()) ? result - mrFirstCaption : -1;
}

void TfmBaseSQLScript::ShowErrorText(const QString& text)
{
    if (OnShowError)
        OnShowError(text);
    else
        ErrorMessage(text);
}

// ---- caption and files

int TfmBaseSQLScript::CaptionBudget() const
{
    int budget = 160;
    if (IsMDIStyle())
        if (QWidget* main = GetMainForm())
            budget = 154 - int(main->windowTitle().size());
    return budget;
}

QString TfmBaseSQLScript::CaptionForFile(const QString& fileName, int budget, const QString& format)
{
    // The room for the path is the budget less the fixed part of the caption. "SQL Script [%s]"
    // has 13 fixed characters, so a budget of 160 leaves 147 for the path.
    const int room = budget - int(Fill(format, QString()).size());
    QString path = fileName;
    if (int(path.size()) > room) {
        // The room can be negative under a long main title and is raised to 0. The shortened path
        // is used only if it really is shorter.
        const QString shorter = ShortenPath(path, std::max(room, 0));
        if (shorter.size() < path.size())
            path = shorter;
    }
    return Fill(format, path);
}

QString TfmBaseSQLScript::GetWindowText() const
{
    return windowTitle();
}

void TfmBaseSQLScript::UpdateCaption()
{
    const QString format = Msg("sSQLScriptCaption", "SQL Script [%s]");
    const bool progress = ShowsProgress() && !FRunFinished;
    int budget = CaptionBudget();
    // Seven characters are set aside for the widest percentage, so the shortened path does not
    // change its length while the number grows.
    if (progress)
        budget -= int(QStringLiteral(" - 100%").size());
    QString caption = FFileName.isEmpty() ? Fill(format, Msg("sUntitled", "Untitled"))
                                          : CaptionForFile(FFileName, budget, format);
    if (progress)
        caption = QStringLiteral("%1 - %2%").arg(caption, FPercentText);
    setWindowTitle(caption);
    TfmBaseChildWithNavBar::UpdateCaption();
    if (barTools)
        barTools->SetCaption(FFileName.isEmpty() ? Fill(format, Msg("sUntitled", "Untitled"))
                                                 : Fill(format, QFileInfo(FFileName).fileName()));
    // The watcher follows the file.
    const QString absolute = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absoluteFilePath();
    // This method runs at each new percent of a run. The watcher is replaced only when the path
    // differs, so it does not restart and miss changes; without a file name there is none.
    if (!FWatcher || FWatcher->FileName() != absolute) {
        FWatcher.reset();
        if (!absolute.isEmpty()) {
            FWatcher = std::make_unique<TReadChangeThread>(absolute);
            connect(FWatcher.get(), &TReadChangeThread::Changed, this,
                    [this](const QString&) { FileChangedOnDisk(); });
        }
    }
}

QDateTime TfmBaseSQLScript::ReadFileTime() const
{
    const QFileInfo info(FFileName);
    // A missing file gives an invalid time, which FileChangedOnDisk does not treat as unchanged.
    return info.exists() ? info.lastModified() : QDateTime();
}

void TfmBaseSQLScript::SetModifiedFlag(bool modified)
{
    if (FModified == modified)
        return;
    FModified = modified;
    UpdateActions();
    UpdateModifiedState();
}

void TfmBaseSQLScript::SetFileName(const QString& fileName)
{
    FFileName = fileName;
}

void TfmBaseSQLScript::SetDependentOptions(const TOpenAsDependentOptions* options)
{
    // Null puts the defaults back, which also takes off the close callbacks of an earlier caller
    // and hides the Return panel below.
    FDependentOptions = options ? *options : TOpenAsDependentOptions();
    paOpenAsDpnd->setVisible(options && options->ShowReturnButton);
    if (options && !options->ReturnCaption.isEmpty())
        static_cast<QPushButton*>(buReturn)->setText(options->ReturnCaption);
}

void TfmBaseSQLScript::EditorChanged()
{
    // The first change after a load is the loaded text itself. It counts as modified only if
    // SetLoadModified asked for that; the request holds for one load and is then set back to -1.
    if (FLoading) {
        FLoading = false;
        SetModifiedFlag(FLoadModified > 0);
        FLoadModified = -1;
    } else {
        SetModifiedFlag(true);
        Timer->start();
    }
    // From here on results of an older parse are recognized as outdated: ParseEnded does not set
    // FParsed for them and AddTreeItems drops their items.
    ++FTextGeneration;
    FParsed = false;
    if (FTree)
        FTree->Restart();
    ClearExplorer();
}

bool TfmBaseSQLScript::LoadScriptFile(const QString& fileName, int charset, bool untitled)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    stScript->SetPanelText(kMessagePanel, Msg("sLoadingScript", "Loading script from file..."));
    // Set before the call because the editor may report the change while LoadFromFile is still at
    // work.
    FLoading = true;
    QString name = fileName;
    // True means that loading has begun, not that it is complete. What depends on the whole text
    // waits for OnLoadFinished or for IsLoading to become false.
    const bool started = frmEdit->LoadFromFile(name, false, {}, TCharsetType(charset));
    QApplication::restoreOverrideCursor();
    if (!started) {
        FLoading = false;
        return false;
    }
    FUntitled = untitled;
    FFileName = name;
    FFileTime = ReadFileTime();
    UpdateCaption();
    return true;
}

QString TfmBaseSQLScript::InitialFolder() const
{
    // The script folder of the current database comes first, then the window's last folder, then
    // the one in the application settings.
    QString folder = FLastDir;
    if (auto* database = qobject_cast<TManagerDatabase*>(GetDatabase()))
        if (!database->ScriptDir.isEmpty())
            folder = QString::fromUtf8(database->ScriptDir);
    if (folder.isEmpty())
        if (TIBAppSettings* settings = GetAppSettings())
            folder = QString::fromUtf8(settings->ScriptDir);
    return folder;
}

void TfmBaseSQLScript::SetLastFolder(const QString& folder)
{
    // The folder is kept for this window and also written to the settings, where windows without a
    // folder of their own find it. An empty one is not passed on.
    FLastDir = folder;
    if (!folder.isEmpty())
        if (TIBAppSettings* settings = GetAppSettings())
            settings->ScriptDir = folder.toUtf8();
}

bool TfmBaseSQLScript::AskSaveChanges()
{
    // True means that the caller may replace or close the text. That is so when nothing has
    // changed, after "No", or after a save that succeeded. Cancel and a closed dialog give false,
    // and so does a failed save.
    if (!FModified)
        return true;
    raise();
    const int answer = Ask(Msg("sSaveChanges", "Save changes?"),
                           {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")});
    if (answer == 0)
        return Save();
    return answer == 1;
}

bool TfmBaseSQLScript::Open()
{
    if (!AskSaveChanges())
        return false;
    QString name;
    bool chosen = false;
    if (OnAskFileName) {
        chosen = OnAskFileName(name, false, InitialFolder());
        if (chosen) {
            FLoading = true;
            chosen = frmEdit->LoadFromFile(name, false);
        }
    } else {
        FLoading = true;
        chosen = frmEdit->LoadFromFile(name, true, InitialFolder());
    }
    // Reached when the choice was cancelled and when loading could not start. The loading flag was
    // set beforehand and has to go, or the next edit would count as a load.
    if (!chosen) {
        FLoading = false;
        return false;
    }
    FFileName = name;
    FUntitled = false;
    FFileTime = ReadFileTime();
    ClearMessages();
    UpdateCaption();
    SetLastFolder(QFileInfo(name).absolutePath());
    AddRecentFile(name);
    Timer->start();
    return true;
}

bool TfmBaseSQLScript::Reopen(const QString& fileName)
{
    if (!AskSaveChanges())
        return false;
    if (!QFileInfo::exists(fileName)) {
        ShowErrorText(Fill(Msg("sFileNotExist", "The file '%s' does not exist."), fileName));
        return false;
    }
    // The file is read with the character set the editor has now; dropped files are loaded with 0
    // instead.
    if (!LoadScriptFile(fileName, int(frmEdit->Charset()), false))
        return false;
    AddRecentFile(fileName);
    return true;
}

void TfmBaseSQLScript::New()
{
    if (!AskSaveChanges())
        return;
    FFileName.clear();
    FUntitled = false;
    UpdateCaption();
    frmEdit->Clear();
    ClearMessages();
    // Clearing the editor can itself report a change, which marks the text as modified. So the
    // flag is cleared after it, and FParsed is set last, as an empty text has nothing to parse.
    SetModifiedFlag(false);
    FParsed = true;
    ClearExplorer();
    FWatcher.reset();
}

bool TfmBaseSQLScript::Save()
{
    // An untitled text may carry a file name, that of the file it was loaded from. It is still
    // sent to SaveAs, so that this file is not overwritten without asking.
    if (FUntitled || FFileName.trimmed().isEmpty())
        return SaveAs();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The path stays as it is: "/" separates folders here.
    QString name = FFileName;
    const bool saved = frmEdit->SaveToFile(name, false, true, InitialFolder());
    QApplication::restoreOverrideCursor();
    if (!saved)
        return false;
    if (FWatcher)
        FWatcher->NoteOwnSave();
    FFileName = name;
    FUntitled = false;
    SetModifiedFlag(false);
    // The time after the window's own write becomes the known one. A change report caused by that
    // write then compares equal in FileChangedOnDisk and raises no question.
    FFileTime = ReadFileTime();
    return true;
}

bool TfmBaseSQLScript::SaveAs()
{
    QString name = FFileName;
    // The proposal is the name of the first object or statement in the explorer, and "Script" when
    // the explorer offers none.
    if (FUntitled || name.isEmpty()) {
        name = NameFromExplorer();
        if (name.isEmpty())
            name = QStringLiteral("Script");
    }
    bool saved;
    if (OnAskFileName) {
        saved = OnAskFileName(name, true, InitialFolder()) && frmEdit->SaveToFile(name, false);
    } else {
        saved = frmEdit->SaveToFile(name, true, true, InitialFolder());
    }
    if (!saved)
        return false;
    SetLastFolder(QFileInfo(name).absolutePath());
    FFileName = name;
    FUntitled = false;
    stScript->SetPanelText(kMessagePanel, Msg("sLocSaveMessages", "Saving messages to file..."));
    // UpdateCaption makes a new watcher when the name has changed. NoteOwnSave follows it, so that
    // the note reaches the watcher of the new file and not the old one.
    UpdateCaption();
    if (FWatcher)
        FWatcher->NoteOwnSave();
    AddRecentFile(name);
    SetModifiedFlag(false);
    stScript->SetPanelText(kMessagePanel, QString());
    FFileTime = ReadFileTime();
    return true;
}

QString TfmBaseSQLScript::NameFromExplorer() const
{
    for (int i = 0; i < tlExplorer->Count(); ++i) {
        TcxTreeListNode* group = tlExplorer->Items(i);
        // The first group whose first entry qualifies decides; empty groups are passed over. An
        // empty result makes SaveAs fall back to its fixed name.
        if (group->Count() == 0)
            continue;
        TcxTreeListNode* first = group->Items(0);
        if (first->ImageIndex() == 9)
            continue;
        return NameFromStatementText(first->Texts(0));
    }
    return {};
}

QString TfmBaseSQLScript::NameFromStatementText(const QString& source)
{
    QString text = source;
    // One pair of equal quotes around the whole text is removed. Quotes further in act as
    // separators in the loop below.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    if (text.size() >= 128)
        text.truncate(127);
    QString out;
    int spaces = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = u >= 128 || c.isLetterOrNumber() || u == u'_';
        if (kept) {
            out += c;
            continue;
        }
        // Any other character of the lower half separates like a space.
        if (out.isEmpty() || out.back() == u' ')
            continue;
        // At most five words are taken, and a run of separators counts once. "CREATE TABLE T (A,
        // B)" gives "CREATE TABLE T A B": the closing bracket is the fifth separator and ends the
        // loop.
        if (++spaces >= 5)
            break;
        out += u' ';
    }
    return out.trimmed();
}

QString TfmBaseSQLScript::RecentFilesKey()
{
    IServerKind* kind = GetServerKind();
    const QString root = kind ? kind->GetToolKey(11) : QString();
    return (root.isEmpty() ? QStringLiteral("Software\\Tolv\\Tools") : root) +
           QStringLiteral("\\SQLScript\\ScriptFiles");
}

QStringList TfmBaseSQLScript::ReadRecentFiles()
{
    QStringList files;
    // The file names are the names of the key's values; the values themselves are not read.
    // Without the key the list is empty.
    TRegistry registry;
    if (registry.OpenKeyReadOnly(RecentFilesKey()))
        for (const QString& name : registry.GetValueNames())
            if (files.size() < kMaxRecent && !name.isEmpty())
                files << name;
    return files;
}

void TfmBaseSQLScript::StoreRecentFiles() const
{
    TRegistry registry;
    // The key is deleted and written anew, since files that have left the list would otherwise
    // remain as values.
    registry.DeleteKey(RecentFilesKey());
    if (!registry.OpenKey(RecentFilesKey(), true))
        return;
    for (const QString& file : FRecent)
        registry.WriteBool(file, true);
}

void TfmBaseSQLScript::AddRecentFile(const QString& fileName)
{
    // The store compares names without case: so does the list.
    for (qsizetype i = FRecent.size() - 1; i >= 0; --i)
        if (FRecent.at(i).compare(fileName, Qt::CaseInsensitive) == 0)
            FRecent.removeAt(i);
    // Older entries of the same file are gone by now, so the file moves to the front instead of
    // appearing twice: a, b with B added gives B, a.
    FRecent.prepend(fileName);
    while (FRecent.size() > kMaxRecent)
        FRecent.removeLast();
    FillReopenMenu();
}

void TfmBaseSQLScript::FillReopenMenu()
{
    // Clearing deletes the entries the menu made itself. aOpen and aExecuteFromFile were made
    // before the menu and are not owned by it, so they survive and can be added again.
    pmReopen->clear();
    pmReopen->addAction(aOpen);
    pmReopen->addAction(aExecuteFromFile);
    if (!FRecent.isEmpty())
        pmReopen->addSeparator();
    for (const QString& file : FRecent) {
        QAction* item = pmReopen->addAction(file);
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] { Reopen(file); });
    }
}

void TfmBaseSQLScript::FileChangedOnDisk()
{
    if (FFileName.isEmpty())
        return;
    const QDateTime time = ReadFileTime();
    // An equal time is the window's own save or a change already dealt with. An invalid time means
    // the file is gone, and that is asked about too.
    if (time.isValid() && time == FFileTime)
        return;
    // A window in the background does not interrupt the user. The question is kept until
    // FormActivate, which calls this method again.
    if (!isActiveWindow() && !(WindowsManager() && WindowsManager()->ActiveWindow() == this)) {
        FChangePending = true;
        return;
    }
    // The question runs an event loop, in which the watcher may report again. The flag keeps a
    // second question from opening over the first.
    if (FAsking)
        return;
    FAsking = true;
    // Remembered before asking, so that after "No" the same change is not asked about again.
    FFileTime = time;
    const QString text = Fill(Msg("sChangeScript", "'%s' has been modified. Would you like to reload it?"),
                              QFileInfo(FFileName).fileName());
    if (Ask(text, {QStringLiteral("Yes"), QStringLiteral("No")}) == 0)
        LoadScriptFile(FFileName, int(frmEdit->Charset()), FUntitled);
    FAsking = false;
}

void TfmBaseSQLScript::FormActivate()
{
    TfmBaseChildWithNavBar::FormActivate();
    if (FChangePending) {
        FChangePending = false;
        FileChangedOnDisk();
    }
}

void TfmBaseSQLScript::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfmBaseSQLScript::dropEvent(QDropEvent* event)
{
    if (DropFiles(event->mimeData()->urls()))
        event->acceptProposedAction();
}

bool TfmBaseSQLScript::DropFiles(const QList<QUrl>& urls)
{
    // Exactly one dropped file is loaded.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return false;
    return LoadScriptFile(urls.front().toLocalFile(), 0, false);
}

// ---- destination

void TfmBaseSQLScript::SetDatabase(TMetaDatabase* database)
{
    // Leaving early for the same database avoids the change notices and the refresh, and ends the
    // circle when a refresh chooses what is already set.
    if (database == GetDatabase())
        return;
    DatabaseChanging();
    TfmBaseChildWithNavBar::SetDatabase(database);
    frmEdit->SetDatabase(database);
    // The destination host follows the database. Null keeps the last host, so a run can go to a
    // host without a chosen database.
    if (auto* db = qobject_cast<TIFDatabase*>(database))
        FHostText = HostTextOf(db);
    UpdateActions();
    if (TimerChange)
        TimerChange->start();
}

void TfmBaseSQLScript::SetDestinationHost(const QString& text)
{
    FHostText = text;
    TimerChange->start();
}

void TfmBaseSQLScript::FillHosts()
{
    QStringList hosts;
    for (TIFDatabase* db : Registered()) {
        const QString text = HostTextOf(db);
        if (!hosts.contains(text, Qt::CaseInsensitive))
            hosts << text;
    }
    if (hosts.isEmpty())
        hosts << QStringLiteral("localhost");
    // The chosen host is listed even if no registered database is on it; otherwise a host given
    // through SetDestinationHost could not be shown.
    if (!FHostText.isEmpty() && !hosts.contains(FHostText, Qt::CaseInsensitive))
        hosts << FHostText;
    icbHosts->clear();
    icbHosts->addItems(hosts);
    icbHosts->setCurrentIndex(std::max<int>(0, int(hosts.indexOf(FHostText))));
}

void TfmBaseSQLScript::FillDatabases()
{
    icbDatabases->clear();
    icbDatabases->addItem(QStringLiteral("(none)"), QVariant::fromValue<QObject*>(nullptr));
    // Entry 0 is "(none)" and remains current unless the window's database is on the chosen host.
    int current = 0;
    for (TIFDatabase* db : Registered()) {
        if (HostTextOf(db).compare(FHostText, Qt::CaseInsensitive) != 0)
            continue;
        icbDatabases->addItem(QString::fromUtf8(db->GetAlias()), QVariant::fromValue<QObject*>(db));
        if (db == GetDatabase())
            current = icbDatabases->count() - 1;
    }
    icbDatabases->setCurrentIndex(current);
}

void TfmBaseSQLScript::RefreshDestination()
{
    // Filling the boxes and setting the tree's node can come back here through their change
    // handlers. The flag stops that, and the handlers test it as well.
    if (FRefreshingDestination)
        return;
    FRefreshingDestination = true;
    FillHosts();
    FillDatabases();
    // The tree combo: the hosts, under each its connected databases by alias.
    TcxTreeList* tree = btvDatabases->Tree();
    tree->BeginUpdate();
    tree->Clear();
    if (tree->ColumnCount() == 0)
        tree->CreateColumn();
    QHash<QString, TcxTreeListNode*> hostNodes;
    TcxTreeListNode* chosen = nullptr;
    for (int i = 0; i < icbHosts->count(); ++i) {
        TcxTreeListNode* node = tree->Add();
        node->SetTexts(0, icbHosts->itemText(i));
        // The keys are in lower case because hosts are compared without case: "DB1" and "db1" lead
        // to one node.
        hostNodes.insert(icbHosts->itemText(i).toLower(), node);
        if (!GetDatabase() && icbHosts->itemText(i).compare(FHostText, Qt::CaseInsensitive) == 0)
            chosen = node;
    }
    // Databases that are not connected are left out, except for the window's own one, which must
    // have a node to be shown as chosen.
    QList<TIFDatabase*> connected;
    for (TIFDatabase* db : Registered())
        if (db->GetConnected() || db == GetDatabase())
            connected << db;
    std::sort(connected.begin(), connected.end(), [](TIFDatabase* a, TIFDatabase* b) {
        return QString::fromUtf8(a->GetAlias()).compare(QString::fromUtf8(b->GetAlias()), Qt::CaseInsensitive) < 0;
    });
    for (TIFDatabase* db : connected) {
        TcxTreeListNode* host = hostNodes.value(HostTextOf(db).toLower());
        if (!host)
            continue;
        TcxTreeListNode* node = host->AddChild();
        node->SetTexts(0, QString::fromUtf8(db->GetAlias()));
        // The node's data object names the database through its parent.
        auto* marker = new QObject;
        marker->setParent(nullptr);
        node->SetData(marker);
        marker->setProperty("Database", QVariant::fromValue<QObject*>(db));
        if (db == GetDatabase())
            chosen = node;
    }
    tree->FullExpand();
    tree->EndUpdate();
    if (chosen)
        btvDatabases->SetItemNode(chosen);
    FRefreshingDestination = false;
}

// ---- parse and explorer

void TfmBaseSQLScript::BeforeParse()
{
    // During a run the progress bar belongs to the run, and a parse does not bring it up.
    if (ShowsProgress() && FRunFinished)
        pbProgress->show();
    stScript->SetPanelText(kMessagePanel, Msg("sParsingScript", "Parsing script..."));
}

void TfmBaseSQLScript::StartParse(bool restart)
{
    // A finished parse of the present text is reused. restart forces a new one even then.
    if (FParsed && !restart)
        return;
    if (frmEdit->IsLoading()) {
        Timer->start();
        return;
    }
    // One parser thread is made at the first need and kept for later parses, so pointers to its
    // parser stay valid until StopThreads.
    if (!FParser) {
        FParser = CreateParserThread();
        FParser->ProgressMessages = ShowsProgress();
    }
    // A parse of exactly this text is under way already; starting again would throw its work away.
    // After an edit the generations differ and the parse starts over.
    if (!restart && !FParseFinished && FParseGeneration == FTextGeneration)
        return;
    FParseGeneration = FTextGeneration;
    FParseFinished = false;
    if (auto* wait = qobject_cast<TWaitingFrame*>(frmParseWait))
        if (ngExplorer->Visible())
            wait->ShowWaitingText(Msg("sParsingScript", "Parsing script..."));
    BeforeParse();
    FStartTimeParse.start();
    // The conversion of a long text is the parse thread's.
    if (TSQLUniMemo* memo = frmEdit->smmEdit(); memo->isUtf8())
        FParser->StartParseUtf8(memo->TextBytes());
    else
        FParser->StartParse(frmEdit->GetText());
    TBaseSQLScriptOptions* options = AppSQLScriptOptions();
    if (ngExplorer->Visible() && (!options || options->ParseSQL))
        StartTreeFill();
}

void TfmBaseSQLScript::StartTreeFill()
{
    if (!ngExplorer->Visible() || !FParser)
        return;
    // The nodes go at once, also when the filling itself has to wait for the end of a run.
    ClearExplorer();
    // A run takes the statements first (the fill shares their lock): the explorer fills
    // when it has ended.
    if (FRunning) {
        FTreeFillPending = true;
        return;
    }
    FTreeFillPending = false;
    if (!FTree)
        FTree = CreateTreeThread();
    FTree->Restart();
}

void TfmBaseSQLScript::ClearExplorer()
{
    tlExplorer->Clear();
    // The two tables hold bare pointers to nodes that Clear has just deleted, so they have to be
    // emptied together with the tree.
    FGroupNodes.clear();
    FObjectNodes.clear();
}

void TfmBaseSQLScript::AddTreeItems(const std::vector<TScriptTreeItem>& items)
{
    // Items of an older text are dropped.
    if (FParseGeneration != FTextGeneration)
        return;
    // A group node stores its number under the first role and under the second how many of its
    // leading children are object nodes.
    constexpr int kGroupRole = Qt::UserRole + 1;
    constexpr int kObjectsRole = Qt::UserRole + 2;
    tlExplorer->BeginUpdate();
    // Statement nodes are made whole and appended to each parent at once: one insertion
    // per parent and batch instead of one per node.
    std::vector<std::pair<TcxTreeListNode*, QList<QTreeWidgetItem*>>> appended;
    // The table keeps indexes into the vector, not references: adding another parent can move the
    // elements.
    QHash<TcxTreeListNode*, size_t> appendedAt;
    QHash<TcxTreeListNode*, qlonglong> counted;
    for (const TScriptTreeItem& item : items) {
        const bool objectless = item.ObjectCaption.isEmpty() || IsObjectlessImage(item.Image);
        TcxTreeListNode* group = FGroupNodes.value(item.Group);
        if (!group) {
            // Groups in group order.
            int at = 0;
            // The position is found by the stored group number, so the groups stand in ascending
            // order whichever statement of the script comes first.
            while (at < tlExplorer->Count() && tlExplorer->Items(at)->data(0, kGroupRole).toInt() < item.Group)
                ++at;
            group = new TcxTreeListNode;
            tlExplorer->insertTopLevelItem(at, group);
            group->SetTexts(0, TIFServer::StatementGroupCaption(item.Group));
            group->SetImageIndex(IsObjectlessImage(item.Image) ? 19 : item.Image);
            group->setData(0, kGroupRole, item.Group);
            group->setData(0, kObjectsRole, 0);
            FGroupNodes.insert(item.Group, group);
        }
        ++counted[group];
        TcxTreeListNode* parent = group;
        int image = item.Image;
        if (!objectless) {
            // The group number is part of the key, so one caption used in two groups gets a node
            // in each of them.
            const QString key = QString::number(item.Group) + u'\n' + item.ObjectCaption;
            TcxTreeListNode* object = FObjectNodes.value(key);
            if (!object) {
                // Objects lead the group in caption order: a binary search over them.
                const int objects = group->data(0, kObjectsRole).toInt();
                // Only the leading object nodes are searched, since the statement nodes after them
                // are in script order. With A, C, E and the new caption D the search goes to C,
                // then E, and ends at 2, between the two.
                int low = 0, high = objects;
                while (low < high) {
                    const int mid = (low + high) / 2;
                    if (TScriptTree::CompareCaptions(group->Items(mid)->Texts(0), item.ObjectCaption) < 0)
                        low = mid + 1;
                    else
                        high = mid;
                }
                object = new TcxTreeListNode;
                group->insertChild(low, object);
                object->SetTexts(0, item.ObjectCaption);
                object->SetImageIndex(item.Image);
                // The count has to grow with each object node. Too small a value would hide the
                // last objects from the search and break the caption order.
                group->setData(0, kObjectsRole, objects + 1);
                FObjectNodes.insert(key, object);
            }
            parent = object;
            image = 18;
        }
        auto* node = new TcxTreeListNode;
        node->SetTexts(0, item.Caption);
        node->SetImageIndex(image);
        // Statement nodes alone carry this number, counted from 1. ExplorerFocused uses its
        // presence to tell them from groups and objects.
        node->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(item.Number));
        auto at = appendedAt.constFind(parent);
        if (at == appendedAt.cend()) {
            appended.emplace_back(parent, QList<QTreeWidgetItem*>());
            at = appendedAt.insert(parent, appended.size() - 1);
        }
        appended[*at].second.append(node);
    }
    for (auto& [parent, nodes] : appended)
        parent->addChildren(nodes);
    // Items arrive in batches, so the batch's count is added to the stored one. A new group has no
    // value yet, which reads as 0.
    for (auto at = counted.cbegin(); at != counted.cend(); ++at)
        at.key()->setData(0, kStatementCountRole, at.key()->data(0, kStatementCountRole).toLongLong() + at.value());
    // Nodes with children are drawn with their count (groups bold): their width says so.
    for (auto& [parent, nodes] : appended)
        FitCountedNode(parent);
    // A group whose new statements all went to object nodes is not among the parents above, yet
    // its count has grown and may need more width.
    for (auto at = counted.cbegin(); at != counted.cend(); ++at)
        if (!appendedAt.contains(at.key()))
            FitCountedNode(at.key());
    tlExplorer->EndUpdate();
}

void TfmBaseSQLScript::FitCountedNode(TcxTreeListNode* node)
{
    QFont font = tlExplorer->font();
    font.setBold(!node->parent());
    const QVariant statements = node->data(0, kStatementCountRole);
    const qlonglong count = statements.isValid() ? statements.toLongLong() : qlonglong(node->childCount());
    const QFontMetrics regular(tlExplorer->font());
    const int icon = tlExplorer->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tlExplorer);
    const int margins = 2 * tlExplorer->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tlExplorer) + 12;
    // The count is drawn beside the caption and is not part of its text, so the tree cannot
    // measure it. The width is the icon, the margins, the caption in its own font (bold for
    // groups) and the count in the regular font.
    const int width = icon + margins + QFontMetrics(font).horizontalAdvance(node->Texts(0)) +
                      regular.horizontalAdvance(QStringLiteral(" (%1)").arg(count));
    node->setSizeHint(0, QSize(width, qMax(tlExplorer->DefaultRowHeight(), regular.height() + 4)));
}

void TfmBaseSQLScript::ExplorerFocused(TcxTreeListNode* node)
{
    if (!node)
        return;
    const QVariant number = node->data(0, Qt::UserRole);
    // Group and object nodes have no number, and focusing them leaves the editor as it is.
    if (number.isValid())
        SelectStatement(number.toLongLong());
}

void TfmBaseSQLScript::ParseEnded(bool complete)
{
    pbProgress->setValue(pbProgress->maximum());
    FParseFinished = true;
    // Only a complete parse of the present text counts. If the user has edited meanwhile, FParsed
    // stays false and the started timer brings the next parse.
    if (FParseGeneration == FTextGeneration && complete)
        FParsed = true;
    stScript->SetPanelText(kMessagePanel,
                           Msg("sParsed", "Parsed") + QStringLiteral("! ") + FormatDuration(ShownElapsed(FStartTimeParse)));
    if (auto* wait = qobject_cast<TWaitingFrame*>(frmParseWait))
        wait->HideWaiting();
    if (FRunFinished)
        pbProgress->hide();
    UpdateActions();
}

int64_t TfmBaseSQLScript::GetStatementIndexAtCursor() const
{
    if (!FParsed || !FParser)
        return -1;
    TIBParser* parser = FParser->Parser();
    // The caret offset counts from 0 and statement positions from 1. With statements ending at 10
    // and 25, offset 9 gives the first and offset 10 the second.
    const int64_t caret = frmEdit->smmEdit()->CaretOffset() + 1;
    const int64_t count = parser->GetStatementCount();
    for (int64_t i = 0; i < count; ++i) {
        TBaseStatement* statement = parser->GetStatement(i);
        if (statement && statement->EndPosition >= caret)
            return i;
    }
    // The caret is behind the last statement. The same value is returned above while the text is
    // not parsed.
    return -1;
}

int64_t TfmBaseSQLScript::GetStatementIndexAtSelection() const
{
    if (!FParsed || !FParser)
        return -1;
    TSQLUniMemo* memo = frmEdit->smmEdit();
    const QString selected = memo->SelText();
    int64_t start = memo->SelStart();
    int skip = 0;
    // Blanks and semicolons at the start of a selection belong to the gap after the previous
    // statement. Without skipping them, a selection beginning at that semicolon could find the
    // previous statement. For "; SELECT" two characters are skipped.
    while (skip < selected.size() && (selected.at(skip).isSpace() || selected.at(skip) == u';'))
        ++skip;
    start += skip + 1;
    TIBParser* parser = FParser->Parser();
    const int64_t count = parser->GetStatementCount();
    for (int64_t i = 0; i < count; ++i) {
        TBaseStatement* statement = parser->GetStatement(i);
        if (statement && statement->EndPosition >= start)
            return i;
    }
    return -1;
}

void TfmBaseSQLScript::SelectStatement(int64_t number)
{
    // The number counts from 1 as in the messages, while GetStatement counts from 0. Numbers
    // outside the parsed statements are ignored, as a message may be older than the present text.
    if (!FParser || number < 1)
        return;
    TIBParser* parser = FParser->Parser();
    if (number > parser->GetStatementCount())
        return;
    TBaseStatement* statement = parser->GetStatement(number - 1);
    if (!statement)
        return;
    Pages->SetActivePage(tsScript);
    TSQLUniMemo* memo = frmEdit->smmEdit();
    // The characters around the statement are read in small ranges: a long script is not
    // copied whole for each selection.
    const int64_t size = memo->TextLength();
    constexpr int64_t kChunk = 256;
    QString chunk;
    int64_t chunkStart = 0;
    auto at = [&](int64_t i) {
        // The last range read is kept and a new one is fetched when an index falls outside it,
        // starting about 128 characters earlier so that steps in both directions stay inside. A
        // character that cannot be had is a null QChar, which matches none of the tests below.
        if (i < chunkStart || i >= chunkStart + chunk.size()) {
            // Where the range really starts: an offset inside a surrogate pair moves.
            chunkStart = memo->PositionToOffset(memo->OffsetToPosition(std::max<int64_t>(0, i - kChunk / 2)));
            chunk = memo->TextRange(chunkStart, std::min(size, chunkStart + kChunk));
            if (i < chunkStart || i >= chunkStart + chunk.size())
                return QChar();
        }
        return chunk.at(i - chunkStart);
    };
    // Positions from the parse are limited to the text's present length before they are used as
    // offsets.
    int64_t start = std::clamp<int64_t>(statement->StartPosition - 1, 0, size);
    // Blanks before it only when they reach back to the start of the text.
    int64_t back = start;
    while (back > 0 && (at(back - 1) == u' ' || at(back - 1) == u'\t'))
        --back;
    if (back == 0)
        start = 0;
    // Line breaks left over from the statement before are not selected.
    while (start < size && (at(start) == u'\n' || at(start) == u'\r'))
        ++start;
    // EndPosition counts from 1 and names the last character, which makes it the offset just
    // behind the statement. Trailing blanks and one line break are then added: for "A;" followed
    // by CR LF with EndPosition 2, the selection ends at 4.
    int64_t end = std::min<int64_t>(statement->EndPosition, size);
    while (end < size && (at(end) == u' ' || at(end) == u'\t'))
        ++end;
    if (end < size && at(end) == u'\r')
        ++end;
    if (end < size && at(end) == u'\n')
        ++end;
    memo->SelectRange(start, end);
}

// ---- runs

bool TfmBaseSQLScript::CanExecute() const
{
    return !FRunning && !frmEdit->IsLoading();
}

void TfmBaseSQLScript::ExecuteSelected()
{
    if (frmEdit->smmEdit()->SelLength() > 0) {
        Execute(1);
        return;
    }
    // Without a selection the whole script is offered instead, and only an explicit OK runs it.
    if (Ask(Msg("sExecuteEntireText", "No text is selected. Execute the entire script?"),
            {QStringLiteral("OK"), QStringLiteral("Cancel")}) == 0)
        Execute(0);
}

void TfmBaseSQLScript::Execute(int mode)
{
    if (frmEdit->IsLoading())
        return;
    if (FRunning) {
        // A new run cancels the running one first and follows it from the event loop.
        if (!ConfirmCancel())
            return;
        // ConfirmCancel can return with the run already over, and then this run starts right away.
        // Otherwise the mode is kept and RunEnded starts it; the worker is still stopping and must
        // not be replaced yet.
        if (FRunning) {
            FPendingMode = mode;
            FPendingFile.clear();
            return;
        }
    }
    TBaseSQLScriptOptions* options = AppSQLScriptOptions();
    // Running a part of the script may keep earlier messages if the option says so. A run of the
    // whole script or from the cursor clears them in any case.
    if (mode == 0 || mode == 3 || !(options && options->NotClearErrorsOnExecSelText))
        ClearMessages();
    FErrorsSeen = false;
    // Set before the parse is started: StartTreeFill sees it and puts the explorer off until the
    // run has ended, so that the filling does not compete with the run for the statements.
    FRunning = true;
    FFromFile = false;
    FExecutionMode = mode;
    FResultsFile.reset();
    UpdateActions();
    // The parse starts right below, so a delayed one waiting on the timer is not needed any more.
    Timer->stop();
    // The parse goes before StartRun, which passes the parser on. The run does not wait here for
    // the parse to finish.
    StartParse(!FParsed);
    StartRun();
}

void TfmBaseSQLScript::ExecuteFromFile(const QString& given)
{
    if (FRunning)
        return;
    QString fileName = given;
    uint8_t charset = 0;
    bool askCharset = false;
    if (fileName.isEmpty()) {
        if (OnAskFileName) {
            if (!OnAskFileName(fileName, false, InitialFolder()))
                return;
        } else {
            TCodePageOpenDlg dialog(this);
            dialog.setObjectName(QStringLiteral("dlgOpenScript"));
            dialog.SetTitle(Msg("sOpenSQLFile", "Open SQL File"));
            dialog.SetFilter(QStringLiteral("SQL scripts (*.sql)|*.sql|Text files (*.txt)|*.txt|All files (*.*)|*.*"));
            dialog.SetInitialDir(InitialFolder());
            if (!dialog.Execute())
                return;
            fileName = dialog.FileName();
            // An encoding chosen in the dialog is used; left on automatic, the run detects it
            // from the file; "select manually" asks for it with the code page dialog.
            const int mode = dialog.GetCharsetMode();
            charset = uint8_t(mode == 0 ? CharsetTypeFromCaption(dialog.CharsetName()) : ctUndefined);
            askCharset = mode == 2;
        }
    }
    ExecuteFile(fileName, charset, askCharset);
}

void TfmBaseSQLScript::ExecuteFile(const QString& fileName, uint8_t charset, bool askCharset)
{
    if (FRunning)
        return;
    SetLastFolder(QFileInfo(fileName).absolutePath());
    FErrorsSeen = false;
    FResultsFile.reset();
    if (aResults->isChecked()) {
        // Asked once; the answer holds for the window's later runs from a file until the
        // result log is switched off and on again.
        if (FSaveResultsAnswer < 0)
            FSaveResultsAnswer =
                Ask(Msg("sSaveResults", "Save results to text file?"), {QStringLiteral("Yes"), QStringLiteral("No")}) == 0
                    ? 1
                    : 0;
        if (FSaveResultsAnswer == 1) {
            QString results;
            bool chosen;
            if (OnAskFileName) {
                chosen = OnAskFileName(results, true, InitialFolder());
            } else {
                results = QFileDialog::getSaveFileName(this, QStringLiteral("Save script"), InitialFolder(),
                                                       QStringLiteral("Text files (*.txt);;All files (*)"));
                chosen = !results.isEmpty();
                if (chosen && QFileInfo(results).suffix().isEmpty())
                    results += QStringLiteral(".txt");
            }
            if (chosen) {
                auto file = std::make_unique<QFile>(results);
                // If the file cannot be opened the error is shown and the script still runs,
                // without a results file.
                if (file->open(QIODevice::WriteOnly | QIODevice::Truncate))
                    FResultsFile = std::move(file);
                else
                    ShowErrorText(file->errorString() + QStringLiteral(": ") + results);
            }
        }
    }
    ClearMessages();
    FRunning = true;
    FFromFile = true;
    FExecutionMode = 0;
    // StartRun takes these values into its request and clears them, so they do not reach a later
    // run.
    FPendingFile = fileName;
    FPendingCharset = charset;
    FPendingAskCharset = askCharset;
    UpdateActions();
    // The run reads the file by itself, so the editor's text is not needed for it and is parsed
    // afterwards, if it has not been already.
    StartRun();
    StartParse(false);
}

TScriptRunSettings TfmBaseSQLScript::RunSettingsOf(TIFDatabase* database)
{
    TScriptRunSettings s;
    s.Alias = QString::fromUtf8(database->GetAlias());
    s.Host = QString::fromUtf8(database->GetHost());
    // An empty port or one that is not a number becomes 0, which SameRegisteredDatabase reads as
    // the default port.
    s.Port = QString::fromUtf8(database->GetPort()).toInt();
    s.FileName = QString::fromUtf8(database->GetName());
    s.ConnectionType = database->GetTunnelInUse() ? 1 : 0;
    // The dialect is asked of a connected database only; for one that is not connected 3 is
    // assumed.
    s.Dialect = database->GetConnected() ? database->GetSQLDialect() : 3;
    s.Values.ClientLibrary = QString::fromUtf8(database->GetLibraryName());
    s.Values.Login = QString::fromUtf8(database->GetLogin());
    s.Values.Password = QString::fromUtf8(database->GetPassword());
    s.Values.Role = QString::fromUtf8(database->GetRole());
    s.Values.CharSet = QString::fromUtf8(database->GetCharSet());
    s.Values.SSHHost = database->GetSSHHost();
    s.Values.SSHPort = database->GetSSHPort();
    s.Values.SSHUser = database->GetSSHLogin();
    s.Values.SSHPassword = database->GetSSHPassword();
    s.Values.SSHKeyFile = database->GetSSHKeyFile();
    s.Values.UseSSHKeyFile = database->GetSSHUseKeyFile();
    s.Values.PassPhrase = database->GetSSHKeyPassphrase();
    s.StorePasswords = database->StorePasswords();
    return s;
}

void TfmBaseSQLScript::FillRunRequest(TScriptRunRequest& request)
{
    QStringList hosts;
    for (TIFDatabase* db : Registered()) {
        request.Databases.push_back(RunSettingsOf(db));
        TScriptRunHost host;
        host.Name = QString::fromUtf8(db->GetHost());
        host.Port = QString::fromUtf8(db->GetPort()).toInt();
        host.Registered = true;
        // Several databases on one host and port give one host entry. Databases without a host
        // name add none, as they are local.
        if (!host.Name.isEmpty() && !hosts.contains(HostTextOf(db), Qt::CaseInsensitive)) {
            hosts << HostTextOf(db);
            request.Hosts.push_back(host);
        }
    }
    if (auto* db = qobject_cast<TIFDatabase*>(GetDatabase()))
        request.DatabaseAlias = QString::fromUtf8(db->GetAlias());
    // "localhost" is this window's display text for a local destination; the run gets an empty
    // host for it.
    request.DestinationHost = FHostText == QStringLiteral("localhost") ? QString() : FHostText;
}

void TfmBaseSQLScript::StartRun()
{
    if (FBatch) {
        // AbandonCalls comes before the wait. The wait blocks this thread, and a worker that is
        // waiting for this thread to answer a call could not end.
        FBatch->AbandonCalls();
        FBatch->wait();
        FBatch.reset();
    }
    // Notices left over from the run before would otherwise appear in the new run's log.
    FNotices.Take();
    std::unique_ptr<TBatchThread> thread = CreateBatchThread();
    TScriptRunRequest request;
    FillRunRequest(request);
    if (TBaseSQLScriptOptions* options = AppSQLScriptOptions())
        request.Options = TBaseScriptOptions(int(options->BatchOptions));
    if (FFromFile) {
        request.FileName = FPendingFile;
        request.FileCharset = FPendingCharset;
        request.AutomaticCodePage = FPendingAskCharset;
        FPendingFile.clear();
        FPendingCharset = 0;
        FPendingAskCharset = false;
    } else {
        // The parser is lent, not copied, and belongs to the parser thread. This is why
        // StopThreads ends the batch before the parser.
        request.Parser = FParser ? FParser->Parser() : nullptr;
        TSQLUniMemo* memo = frmEdit->smmEdit();
        request.ExecutionMode = FExecutionMode;
        // Start counts from 1 like the statement positions. From the cursor on, a caret at offset
        // 40 in a text of 100 characters gives Start 41 and Length 60. The whole script needs no
        // range.
        switch (FExecutionMode) {
        case 1:
            request.Start = memo->SelStart() + 1;
            request.Length = memo->SelLength();
            break;
        case 2:
            request.Start = memo->CaretOffset() + 1;
            request.Length = 1;
            break;
        case 3:
            request.Start = memo->CaretOffset() + 1;
            request.Length = memo->TextLength() - memo->CaretOffset();
            break;
        default:
            break;
        }
    }
    PrepareRequest(request);
    // Taken after PrepareRequest, so databases it adds are among them. AfterRun unregisters a
    // database only if its alias is in this list.
    FRunAliases.clear();
    for (const TScriptRunSettings& s : request.Databases)
        FRunAliases << s.Alias;
    FDroppedAliases.clear();
    // BeforeRun has not been called yet, so there is no waiting panel, timer or caption to undo
    // and taking back FRunning is enough.
    if (!thread || !thread->Prepare(request)) {
        FRunning = false;
        UpdateActions();
        return;
    }
    FBatch = std::move(thread);
    BindBatchThread(FBatch.get());
    // The thread's end is handled from this window's event loop. RunEnded touches widgets, which
    // the worker's thread may not do.
    connect(FBatch.get(), &QThread::finished, this, [this] { RunEnded(true); }, Qt::QueuedConnection);
    FRunFinished = false;
    BeforeRun();
    FBatch->start();
}

void TfmBaseSQLScript::BeforeRun()
{
    FRunFinished = false;
    FLastPercentText.clear();
    FCurrentNumber = -1;
    FMessageTexts = 0;
    // A run of the whole script or from the cursor starts an empty log. The selection or a single
    // statement adds to what is there.
    if (FExecutionMode == 0 || FExecutionMode == 3) {
        frmRes->SetReadOnly(false);
        frmRes->Clear();
        frmRes->SetReadOnly(true);
    }
    FCancelRequested = false;
    FConnectionAborted = false;
    PauseIndexing(true);
    tmCancelAbort->stop();
    if (TWaitingFrame* waiting = frmEdit->frmWaiting()) {
        waiting->SetCancelVisible(true);
        waiting->ShowWaiting();
    }
    if (ShowsProgress()) {
        // A range from 0 to 0 makes the bar show activity without a value until the first stage
        // message brings the total.
        pbProgress->setRange(0, 0);
        pbProgress->show();
        FPercentText = QStringLiteral("0");
        UpdateCaption();
        if (FParser)
            FParser->ProgressMessages = false;
    }
    FStartTime.start();
    tmExecProgress->start();
}

void TfmBaseSQLScript::UpdateWaitingText(int64_t number, TBaseStatement* statement)
{
    QString text;
    if (statement) {
        GetStatementCaption(statement, text);
        if (text.isEmpty()) {
            text = statement->GetSQLText().simplified();
            // A statement without a caption is shown by its beginning, cut at the first space from
            // offset 14 on, so that no word is split. "INSERT INTO CUSTOMERS VALUES (1)" becomes
            // "INSERT INTO CUSTOMERS".
            if (text.size() >= 16) {
                const qsizetype space = text.indexOf(u' ', 14);
                if (space >= 0)
                    text.truncate(space);
            }
        }
    } else {
        text = Msg("sExecuting", "Executing");
    }
    TIBParser* parser = FParser ? FParser->Parser() : nullptr;
    // Dots at the end are removed because three are added below.
    while (text.endsWith(u'.'))
        text.chop(1);
    if (number <= 0)
        text += QStringLiteral("...");
    else if (!FFromFile && FExecutionMode == 0 && parser && parser->Parsing() &&
             number < parser->GetStatementCount())
        text += QStringLiteral("... (%1/%2)").arg(number).arg(parser->GetStatementCount());
    else
        text += QStringLiteral("... (%1)").arg(number);
    if (TWaitingFrame* waiting = frmEdit->frmWaiting())
        if (waiting->IsShowing())
            waiting->ShowWaiting(text);
}

void TfmBaseSQLScript::ShowPercent(int64_t position)
{
    // Positions are divided by the scale set with the stage message, as those of a very large
    // script do not fit the bar's int range.
    const int value = int(double(position) / FProgressScale);
    pbProgress->setValue(std::clamp(value, pbProgress->minimum(), std::max(pbProgress->minimum(), pbProgress->maximum())));
    // With a maximum of 0 the bar only shows activity, and no percentage can be worked out.
    if (!ShowsProgress() || pbProgress->maximum() <= 0)
        return;
    const int percent = int(100.0 * (pbProgress->value() - pbProgress->minimum()) /
                            std::max(1, pbProgress->maximum() - pbProgress->minimum()));
    FPercentText = QString::number(percent);
    // The caption is rebuilt when the whole percent changes and not for each statement;
    // UpdateCaption also shortens the path and checks the watcher.
    if (FPercentText != FLastPercentText) {
        FLastPercentText = FPercentText;
        UpdateCaption();
    }
}

bool TfmBaseSQLScript::ExecProgressTick(bool whole)
{
    std::vector<TScriptStatementNotice> notices = FNotices.Take();
    // Many statements can run between two ticks. All their log texts are kept, but the waiting
    // text and the bar show only the last one.
    const TScriptStatementNotice* last = nullptr;
    for (const TScriptStatementNotice& notice : notices) {
        if (notice.Kind == TScriptStatementNotice::nkStatement) {
            last = &notice;
            FCurrentNumber = notice.Number;
        }
        // The worker masked the texts.
        if (FLogTexts && !notice.LogText.isEmpty())
            FPendingLog << notice.LogText;
    }
    if (last) {
        TBaseStatement* statement = nullptr;
        // Statements of a run from a file are not those of the editor's parser, so for them there
        // is none to show and the number stands alone. The range test covers a parse that is not
        // that far yet.
        if (!FFromFile && FParser && last->Number >= 1 &&
            last->Number <= FParser->Parser()->GetStatementCount())
            statement = FParser->Parser()->GetStatement(last->Number - 1);
        UpdateWaitingText(last->Number, statement);
        // The batch says whether its total counts statements or characters; the value shown has to
        // be of the same kind.
        const bool byStatements = FBatch ? FBatch->StatementCountProgress : true;
        ShowPercent(byStatements ? last->Number : last->EndPosition);
    }
    return AppendPendingLog(whole);
}

bool TfmBaseSQLScript::AppendPendingLog(bool whole)
{
    // About 0.5 MB of text per slice: a fast run makes several MB between two ticks.
    constexpr qsizetype kSliceChars = qsizetype(1) << 18;
    while (FPendingLogAt < FPendingLog.size()) {
        const qsizetype from = FPendingLogAt;
        qsizetype chars = 0;
        // The first text of a slice is taken whatever its size, so that one larger than the whole
        // slice cannot stop the loop from advancing. The 2 stands for the empty line between
        // texts.
        while (FPendingLogAt < FPendingLog.size() && (FPendingLogAt == from || chars < kSliceChars))
            chars += FPendingLog.at(FPendingLogAt++).size() + 2;
        QString text;
        text.reserve(chars);
        for (qsizetype i = from; i < FPendingLogAt; ++i) {
            if (i > from)
                text += QStringLiteral("\n\n");
            text += FPendingLog.at(i);
        }
        // The texts are dropped together once the last one is written. Until then the index moves
        // on, which saves shifting the list after each text.
        if (FPendingLogAt >= FPendingLog.size()) {
            FPendingLog.clear();
            FPendingLogAt = 0;
        }
        AppendToResultLog(text);
        // With whole set the loop goes on to the end. Otherwise one slice is written and the
        // window can react before the next.
        if (!whole)
            break;
    }
    const bool done = FPendingLogAt >= FPendingLog.size();
    // One queued call at a time: ticks and queued slices both come through here, and without the
    // flag each would queue another.
    if (!done && !FLogDrainQueued) {
        FLogDrainQueued = true;
        QTimer::singleShot(0, this, [this] {
            FLogDrainQueued = false;
            AppendPendingLog(false);
        });
    }
    return done;
}

void TfmBaseSQLScript::AppendToResultLog(const QString& text)
{
    // The memo alone is writable for the append: the frame's read-only switch changes its
    // actions, and the window would update them for every block.
    TSQLUniMemo* memo = frmRes->smmEdit();
    memo->SetReadOnly(false);
    // An empty line separates the blocks, but the log does not begin with one.
    const bool empty = memo->length() == 0;
    memo->AppendText((empty ? QString() : QStringLiteral("\n\n")) + text);
    memo->SetReadOnly(true);
    if (FResultsFile) {
        QString lines = text;
        // Existing CR LF pairs are reduced to LF first; replacing LF directly would turn them into
        // CR CR LF.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(u'\n', QStringLiteral("\r\n"));
        lines = QStringLiteral("\r\n") + lines + QStringLiteral("\r\n");
        QByteArray bytes;
        bytes.reserve(lines.size() * 2);
        // The file is UTF-16 with the low byte first: "A" is written as the bytes 41 00 in
        // hexadecimal.
        for (QChar c : lines) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        // A short write, as on a full disk, is an error and not a silent gap in the results.
        if (FResultsFile->write(bytes) != bytes.size())
            throw Exception(FResultsFile->errorString());
    }
}

void TfmBaseSQLScript::StatementError(TBaseStatement* statement, const Exception& error, bool& stop)
{
    HandleStatementError(statement, stop, error.Message());
}

void TfmBaseSQLScript::HandleStatementError(TBaseStatement* statement, bool& stop, const QString& message)
{
    int64_t number = -1;
    QString sql;
    int64_t position = -1;
    if (statement) {
        if (FFromFile) {
            // The file's statements are counted as they run: a statement that failed while it
            // ran has been counted before its error comes, one that failed before has not.
            const bool counted = FBatch && FBatch->LastNoticedStart() == statement->StartPosition;
            // With four statements counted, one that fails before it runs is number 5. One that
            // fails while running has made the count 5 already and gets the same number.
            number = FBatch ? FBatch->Executed() + (counted ? 0 : 1) : 0;
            // The texts are kept in memory with the messages, so only the first 100000 errors get
            // theirs. Later messages have a number but no text, and MessageOpened then does not
            // open the error view.
            if (FMessageTexts < kMessageSqlLimit) {
                // The text stays in the message list and is shown later, so passwords are masked
                // before it gets there.
                sql = MaskPasswords(statement->GetSQLText());
                ++FMessageTexts;
            }
            position = statement->StartPosition;
        } else {
            number = statement->Index() + 1;
        }
    }
    // In a run from a file the number set by the notices stands. An error without a statement sets
    // -1, which makes RunEnded select nothing.
    FCurrentNumber = statement ? (FFromFile ? FCurrentNumber : number) : -1;
    AddMessage(number, message, true, true, -1, sql, position);
    // After a confirmed cancel an error ends the run, even if the options would let it go on after
    // errors.
    if (FCancelRequested)
        stop = true;
    if (stop) {
        ExecProgressTick();
        if (TWaitingFrame* waiting = frmEdit->frmWaiting())
            waiting->HideWaiting();
    }
}

void TfmBaseSQLScript::AddMessage(int64_t number, const QString& text, bool isError, bool addToList,
                                  int image, const QString& sqlText, int64_t position)
{
    stScript->SetPanelText(kMessagePanel, QString());
    spMessages->OpenSplitter();
    if (FLogTexts) {
        // Statements that ran before this message may still be waiting as notices. They are taken
        // first, so that the log keeps the order of events.
        ExecProgressTick();
        AppendToResultLog(u'"' + text + u'"');
    }
    if (isError)
        FErrorsSeen = true;
    if (!addToList)
        return;
    // Adding a node can move the list's focus, and the handler would then select that statement in
    // the editor during the run. It is taken off for the insertion and put back.
    auto focus = tlMessages->OnFocusedNodeChanged;
    tlMessages->OnFocusedNodeChanged = nullptr;
    TcxTreeListNode* node = tlMessages->Add();
    // A positive number is shown, a negative one means an unknown statement and gives "?", and 0
    // leaves the cell empty for messages about the run as a whole.
    node->SetTexts(0, number > 0 ? QString::number(number) : number < 0 ? QStringLiteral("?") : QString());
    node->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(number));
    node->SetTexts(1, text);
    if (image >= 0)
        node->SetImageIndex(image);
    if (!sqlText.isEmpty())
        node->SetTexts(2, sqlText);
    if (position >= 0)
        node->SetTexts(3, QString::number(position));
    tlMessages->OnFocusedNodeChanged = focus;
}

void TfmBaseSQLScript::ClearMessages()
{
    tlMessages->Clear();
    spMessages->CloseSplitter();
}

QStringList TfmBaseSQLScript::MessageTexts() const
{
    QStringList out;
    for (int i = 0; i < tlMessages->Count(); ++i)
        out << tlMessages->Items(i)->Texts(1);
    return out;
}

void TfmBaseSQLScript::CopySelectedMessage()
{
    if (TcxTreeListNode* node = tlMessages->FocusedNode())
        QApplication::clipboard()->setText(node->Texts(1));
}

void TfmBaseSQLScript::CopyAllMessages()
{
    QApplication::clipboard()->setText(MessageTexts().join(u'\n'));
}

void TfmBaseSQLScript::SaveResults()
{
    QString name;
    bool chosen;
    if (OnAskFileName) {
        chosen = OnAskFileName(name, true, InitialFolder());
        chosen = chosen && frmRes->SaveToFile(name, false);
    } else {
        chosen = frmRes->SaveToFile(name, true, true, InitialFolder());
    }
    Q_UNUSED(chosen);
}

void TfmBaseSQLScript::MessageFocused(TcxTreeListNode* node)
{
    // The numbers refer to the parsed statements. After an edit they could point at other text, so
    // nothing is selected until the text is parsed again.
    if (!node || !FParsed)
        return;
    const int64_t number = node->data(0, Qt::UserRole).toLongLong();
    if (number > 0)
        SelectStatement(number);
}

void TfmBaseSQLScript::MessageOpened(TcxTreeListNode* node)
{
    if (!node)
        return;
    // A message with a text of its own comes from a run from a file, whose statements are not in
    // the editor; it goes to the error view. The others select their statement here.
    if (!node->Texts(2).isEmpty()) {
        const QString sql = node->Texts(2);
        const QString message = node->Texts(1);
        const int64_t position = node->Texts(3).toLongLong();
        if (OnShowScriptError)
            OnShowScriptError(sql, message, position);
        else if (ScriptWindowHooks().ShowScriptError)
            ScriptWindowHooks().ShowScriptError(sql, message, GetDatabase(), position);
        return;
    }
    MessageFocused(node);
    if (Pages->ActivePage() == tsScript)
        frmEdit->smmEdit()->setFocus();
}

void TfmBaseSQLScript::CancelExecution()
{
    if (FRunning)
        ConfirmCancel();
}

bool TfmBaseSQLScript::ConfirmCancel()
{
    // Nothing more runs while the user decides: what the log shows at the answer is what ran.
    TBatchThread* batch = FRunFinished ? nullptr : FBatch.get();
    if (batch)
        batch->Pause();
    // The question runs an event loop, in which the worker's end can arrive. RunEnded sees this
    // flag and only notes that in FRunEndPending.
    FAskingCancel = true;
    const bool confirmed =
        Ask(Msg("sCancelExecution", "Cancel execution?"), {QStringLiteral("OK"), QStringLiteral("Cancel")}) == 0;
    FAskingCancel = false;
    // A run that ended during the question is not marked as cancelled, even if the answer was OK.
    if (confirmed && FRunning && !FRunEndPending) {
        FCancelRequested = true;
        if (batch) {
            try {
                // An error from the cancel itself is shown and the method goes on. The timer below
                // still starts and can abort the attachments.
                batch->Cancel();
            } catch (const std::exception& e) {
                ShowErrorText(QString::fromUtf8(e.what()));
            }
            // A server that does not answer the cancel keeps the run waiting: its
            // attachments are aborted after a while.
            tmCancelAbort->start();
        }
    } else if (batch) {
        batch->Resume();
    }
    if (FRunEndPending) {
        // The run had ended by itself before the answer: it ends as it ran.
        FRunEndPending = false;
        RunEnded();
    }
    // The answer is returned even if the run is already over, so callers test FRunning again
    // before they decide to wait.
    return confirmed;
}

void TfmBaseSQLScript::AbortRunConnections()
{
    // The timer can fire just as the run ends; then there is nothing left to abort.
    if (!FBatch || FRunFinished || !FRunning || FBatch->isFinished())
        return;
    // Remembered only if an attachment was really ended. RunEnded then says how much of the script
    // was committed.
    FConnectionAborted = FBatch->AbortConnections() > 0;
}

void TfmBaseSQLScript::RunEnded(bool sliced)
{
    // The end can be reported twice, by the queued signal and by FormCloseQuery. The first one
    // sets FRunFinished and the second does nothing.
    if (!FBatch || FRunFinished)
        return;
    if (FAskingCancel) {
        FRunEndPending = true;
        return;
    }
    // A long log is written a slice at a time, so that the window stays responsive. The end of the
    // run is put off until ExecProgressTick reports that nothing is left.
    if (sliced && !ExecProgressTick(false)) {
        // The rest of the log first, a slice per pass of the event loop.
        QTimer::singleShot(0, this, [this] { RunEnded(true); });
        return;
    }
    pbProgress->setValue(pbProgress->maximum());
    FDuration = ShownElapsed(FStartTime);
    FRunFinished = true;
    tmExecProgress->stop();
    ExecProgressTick();
    // The results file is closed after the last notices have been written to it.
    FResultsFile.reset();
    if (TWaitingFrame* waiting = frmEdit->frmWaiting())
        waiting->HideWaiting();
    tmCancelAbort->stop();
    // Errors take precedence: a run that had errors and was then cancelled is reported as done
    // with errors.
    FSummary = FErrorsSeen ? Msg("sDoneWErrors", "Done with errors")
               : FCancelRequested ? Msg("sInterrupted", "Interrupted by user!")
                                  : Msg("sDone", "Done");
    if (FConnectionAborted) {
        // The server did not answer the cancel: what the run committed before stands.
        const int64_t committed = FBatch->CommittedStatements();
        QString text = ConnectionLostText() +
                       Msg("sCancelAborted", ": Cancel ended the attachment the server did not answer. ");
        text += committed > 0
                    ? Msg("sCommittedThrough", "The changes of the first %1 statements were committed; "
                                               "the rest were rolled back.")
                          .arg(committed)
                    : Msg("sNothingCommitted", "Nothing was committed.");
        // Number 0 gives a message without a statement number. It counts as an error, so the plain
        // notice of success does not appear unless erroneous statements are to be skipped.
        AddMessage(0, text, true, true, -1);
        FSummary = text;
    }
    if (ShowsProgress()) {
        FPercentText = QStringLiteral("0");
        UpdateCaption();
    }
    TBaseSQLScriptOptions* options = AppSQLScriptOptions();
    const bool skip = options && (int(options->BatchOptions) & TBaseSQLScriptOptions::bsoSkipErroneous);
    const bool closing = FCloseAfterRun;
    // The closing notice is left out when the window is about to close or nobody is there to
    // confirm it. After errors it appears only if the options skip erroneous statements.
    if (!closing && !QuittingWithoutUser() && (skip || !FErrorsSeen)) {
        if (options && options->MsgWhenDone) {
            bool dontShow = false;
            if (OnInform)
                OnInform(FSummary, dontShow);
            else
                ShowButtonsDialogWithCheck(FSummary, mtInformation, {QStringLiteral("OK")},
                                           Msg("sDontAskAnyMore", "Don't show this message"), dontShow);
            if (dontShow)
                options->MsgWhenDone = false;
        } else {
            QApplication::beep();
        }
    }
    if (!FFromFile && FParsed && SelectsStoppedStatement()) {
        // -1 and 0 mean that no statement is known, and then the editor's selection is left alone.
        const int64_t number = std::max<int64_t>(FCurrentNumber, 0);
        if (FParser && number < FParser->Parser()->GetStatementCount() && number > 0)
            SelectStatement(number);
    }
    EndRun();
    stScript->SetPanelText(kMessagePanel, FSummary + QStringLiteral("! ") + FormatDuration(FDuration));
    pbProgress->hide();
    if (FParser)
        FParser->ProgressMessages = ShowsProgress();
    // The window was asked to close during the run. It closes now, and a run that was waiting to
    // follow is not started.
    if (closing) {
        FCloseAfterRun = false;
        ClosePosted();
        return;
    }
    if (FPendingMode >= 0) {
        const int mode = FPendingMode;
        FPendingMode = -1;
        // Started from the event loop, after this method has returned, because StartRun deletes
        // the batch thread whose end is being handled here.
        QTimer::singleShot(0, this, [this, mode] { Execute(mode); });
    }
}

void TfmBaseSQLScript::PauseIndexing(bool paused)
{
    for (TBaseEditFrame* frame : {frmEdit, frmRes})
        if (TSQLHighlighterThread* highlighter = frame ? frame->smmEdit()->Highlighter() : nullptr)
            highlighter->SetIndexPaused(paused);
}

void TfmBaseSQLScript::EndRun()
{
    // AfterRun reads the run's copy of the databases, which belongs to the batch thread; that
    // thread is kept until the next run or StopThreads.
    AfterRun();
    PauseIndexing(false);
    // Cleared before the explorer is filled, as StartTreeFill would otherwise put the filling off
    // once more.
    FRunning = false;
    if (FTreeFillPending)
        StartTreeFill();
    UpdateActions();
}

void TfmBaseSQLScript::BeforeCreateDatabase(TBaseStatement* statement, TScriptDatabase* database)
{
    if (statement)
        FCurrentNumber = statement->Index() + 1;
    BeforeStatement(statement, database);
}

void TfmBaseSQLScript::AfterCreateDatabase(TBaseStatement* statement, TScriptDatabase* database)
{
    AfterStatement(statement, database);
}

void TfmBaseSQLScript::DatabaseDropped(const QString& alias, const QString&)
{
    if (!alias.isEmpty())
        FDroppedAliases << alias;
}

bool TfmBaseSQLScript::SelectCodePage(const QString& fileName, uint8_t& charset)
{
    if (OnSelectCodePage)
        return OnSelectCodePage(fileName, charset);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorText(file.errorString() + QStringLiteral(": ") + fileName);
        return false;
    }
    TCharsetType chosen = ctUndefined;
    // A detected Unicode file runs without asking.
    if (!frmEdit->SelectCodePage(&file, GetDatabase(), true, chosen))
        return false;
    charset = uint8_t(chosen);
    return true;
}

TIFDatabase* TfmBaseSQLScript::FindRegisteredDatabase(const QString& alias)
{
    if (alias.isEmpty())
        return nullptr;
    for (TIFDatabase* db : Registered())
        if (QString::fromUtf8(db->GetAlias()).compare(alias, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

bool TfmBaseSQLScript::AskLogin(const QString& database, QString& login, QString& password,
                                bool& storePassword)
{
    // Parameters travel as lines of the form name=value. The values are cut off by the length of
    // the prefix, 10 for the login and 9 for the password, so an equals sign inside a password is
    // kept.
    QStringList params{QStringLiteral("user_name=") + login};
    if (!AskParamsLogin(database, params, storePassword))
        return false;
    for (const QString& line : params) {
        if (line.startsWith(QLatin1String("user_name=")))
            login = line.mid(10);
        else if (line.startsWith(QLatin1String("password=")))
            password = line.mid(9);
    }
    return true;
}

void TfmBaseSQLScript::AfterRun()
{
    TScriptRunRepository* copy = FBatch ? FBatch->RunRepository() : nullptr;
    // Without a repository nothing is carried back to the registrations.
    if (!copy)
        return;
    QStringList present;
    for (const auto& db : copy->Databases())
        present << db->Alias();
    // A copy taken before the loop, so unregistering databases does not disturb the walk through
    // it.
    const QList<TIFDatabase*> registered = Registered();
    // Registrations the run started with and dropped: only those go.
    if (UnregistersDroppedDatabases()) {
        for (qsizetype i = registered.size() - 1; i >= 0; --i) {
            TIFDatabase* db = registered.at(i);
            const QString alias = QString::fromUtf8(db->GetAlias());
            // A database registered while the script ran was not known to the run. Its absence
            // from the run's list says nothing, so it stays registered.
            const bool wasThere = FRunAliases.contains(alias, Qt::CaseInsensitive);
            const bool gone = !present.contains(alias, Qt::CaseInsensitive) ||
                              FDroppedAliases.contains(alias, Qt::CaseInsensitive);
            if (wasThere && gone && ScriptWindowHooks().UnregisterDatabase)
                ScriptWindowHooks().UnregisterDatabase(db);
        }
    }
    // Changed settings come back, never the credentials or the connection's route.
    if (CopiesDatabaseSettings()) {
        // Asked for again, because the loop above may have removed some of the databases.
        for (TIFDatabase* db : Registered()) {
            const QString alias = QString::fromUtf8(db->GetAlias());
            for (const auto& entry : copy->Databases()) {
                if (entry->Failed || entry->Alias().compare(alias, Qt::CaseInsensitive) != 0)
                    continue;
                const TScriptRunSettings& s = entry->Settings();
                // Empty values and equal ones are left alone, so a database is written to only
                // when the script changed something.
                if (!s.FileName.isEmpty() && s.FileName != QString::fromUtf8(db->GetName()))
                    db->SetName(s.FileName.toUtf8());
                if (!s.Values.CharSet.isEmpty() && s.Values.CharSet != QString::fromUtf8(db->GetCharSet()))
                    db->SetCharSet(s.Values.CharSet.toUtf8());
            }
        }
    }
    // Databases the script created or connected unregistered are offered, unless the options
    // say not to register them or nobody is there to answer.
    const TBaseSQLScriptOptions* options = AppSQLScriptOptions();
    if (OffersNewDatabases() && (!options || options->RegisterDatabases) && !QuittingWithoutUser()) {
        QStringList aliases;
        std::vector<TScriptRunSettings> offered;
        for (const auto& entry : copy->Databases()) {
            if (entry->Failed || !entry->AddedByScript || entry->Settings().FileName.isEmpty())
                continue;
            TScriptRunSettings s = entry->Settings();
            // A database registered already, under its alias or another one, is not offered.
            bool taken = false;
            for (TIFDatabase* db : Registered())
                taken = taken || QString::fromUtf8(db->GetAlias()).compare(s.Alias, Qt::CaseInsensitive) == 0 ||
                        SameRegisteredDatabase(TfmBaseSQLScript::RunSettingsOf(db), s);
            if (taken)
                continue;
            // A database connected without an alias gets one made from its file name, since the
            // choice below is made by alias.
            if (s.Alias.trimmed().isEmpty())
                GetNewDatabaseAlias(s, s.Alias);
            aliases << s.Alias;
            offered.push_back(s);
        }
        if (!aliases.isEmpty()) {
            QStringList chosen = aliases;
            if (OnSelectDatabasesToRegister)
                OnSelectDatabasesToRegister(chosen);
            else if (ScriptWindowHooks().SelectDatabasesToRegister)
                ScriptWindowHooks().SelectDatabasesToRegister(chosen);
            else
                chosen.clear();
            for (const TScriptRunSettings& s : offered)
                if (chosen.contains(s.Alias) && ScriptWindowHooks().RegisterDatabase)
                    ScriptWindowHooks().RegisterDatabase(s);
        }
    }
    // Registrations may have come and gone, so the host and database lists are read again.
    RefreshDestination();
}

// ---- actions and events

void TfmBaseSQLScript::ObjectActionsUpdate()
{
    TfmBaseChildWithNavBar::ObjectActionsUpdate();
    UpdateActions();
}

void TfmBaseSQLScript::UpdateActions()
{
    // Can be reached through inherited calls before the actions exist; aOpen stands for all of
    // them.
    if (!aOpen)
        return;
    aOpen->setEnabled(!FRunning);
    aSave->setEnabled(!FRunning);
    aSaveAs->setEnabled(!FRunning);
    aNew->setEnabled(!FRunning);
    const bool canRun = CanExecute();
    aExecute->setEnabled(canRun);
    aExecuteFromFile->setEnabled(canRun);
    aCancelExecution->setEnabled(FRunning);
    const bool results = tsResults->TabVisible();
    aSaveResults->setEnabled(results);
    aClearResults->setEnabled(results);
    aCopyAll->setEnabled(tlMessages->Count() > 0);
    aCopyCurrent->setEnabled(tlMessages->Count() > 0 && tlMessages->FocusedNode());
    aClearMessages->setEnabled(tlMessages->Count() > 0);
    const int64_t statements = FParser ? FParser->Parser()->GetStatementCount() : 0;
    // Running at the cursor needs statements to find the place. Whether those parsed so far are
    // enough or the parse has to be complete is up to NeedsCompleteParse.
    const bool parsedEnough = statements > 0 && (!NeedsCompleteParse() || FParsed);
    const bool underCursor = canRun && frmEdit->smmEdit()->length() > 0 && parsedEnough;
    aExecuteUnderCursor->setEnabled(underCursor);
    aExecuteFromCursor->setEnabled(underCursor);
    aExecuteSelected->setEnabled(canRun);
    UpdateNavBarGroupItems(ngGeneral, false);
}

bool TfmBaseSQLScript::event(QEvent* event)
{
    if (auto* progress = TScriptProgressEvent::Taken(event)) {
        switch (progress->Code) {
        case TScriptProgressEvent::pcStage: {
            // A negative total means that the sender left it open, and the batch is asked for it.
            int64_t total = progress->Value;
            if (total < 0 && FBatch)
                total = FBatch->BatchProgressTotal();
            // The bar counts in int. A total of 4294967294 is twice the largest int, so the scale
            // becomes 2 and the bar runs to 2147483647; smaller totals keep the scale 1.
            FProgressScale = total > std::numeric_limits<int>::max()
                                 ? double(total) / std::numeric_limits<int>::max()
                                 : 1.0;
            FProgressMax = total;
            // While a run is on, a parse does not change the range, as the bar then shows the run.
            if (progress->ThreadKind == 2 || FRunFinished) {
                pbProgress->setRange(0, int(double(total) / FProgressScale));
                pbProgress->setValue(0);
            }
            break;
        }
        case TScriptProgressEvent::pcStep:
            // Kind 1 is the parse. Its steps are dropped during a run, for which the bar is in
            // use.
            if (progress->ThreadKind == 1 && !FRunFinished)
                break;
            if (ShowsProgress())
                pbProgress->show();
            pbProgress->setValue(int(double(progress->Value) / FProgressScale));
            if (auto* wait = qobject_cast<TWaitingFrame*>(frmParseWait); wait && wait->IsShowing() &&
                                                                       pbProgress->maximum() > 0)
                wait->ShowWaitingText(
                    Fill(Msg("sParsingScriptProgress", "Parsing script (%d%%)..."), QString())
                        .replace(QStringLiteral("%d%%"),
                                 QString::number(int(100.0 * pbProgress->value() / pbProgress->maximum())) +
                                     u'%'));
            break;
        case TScriptProgressEvent::pcStatus:
            // The panel has one line, so the rest of a longer text is cut off.
            stScript->SetPanelText(kMessagePanel, progress->Text.section(u'\n', 0, 0));
            break;
        case TScriptProgressEvent::pcEnded:
            if (progress->ThreadKind == 1)
                ParseEnded(progress->Value == 0);
            else
                stScript->SetPanelText(kMessagePanel, QString());
            break;
        default:
            break;
        }
        return true;
    }
    return TfmBaseChildWithNavBar::event(event);
}

bool TfmBaseSQLScript::FormCloseQuery()
{
    if (FDependentOptions.OnCloseQuery) {
        bool canClose = true;
        // The caller that opened the window as its dependent can refuse first, before a run is
        // stopped or a question is asked.
        FDependentOptions.OnCloseQuery(this, canClose);
        if (!canClose)
            return false;
    }
    if (FRunning) {
        raise();
        // The close is already waiting for the run to end, and a second request adds nothing.
        if (FCloseAfterRun)
            return false;
        if (QuittingWithoutUser()) {
            // Nobody answers: the run stops before its next statement, commits nothing and
            // ends here, its calls to this thread answered meanwhile.
            FCancelRequested = true;
            if (FBatch) {
                FBatch->Cancel(true);
                const auto waitForRun = [this] {
                    QElapsedTimer waited;
                    waited.start();
                    // The worker may be waiting for calls to this thread, so they are answered in
                    // the loop; merely sleeping would hold it up. After kQuitRunWaitMs the loop
                    // gives up.
                    while (!FBatch->isFinished() && waited.elapsed() < kQuitRunWaitMs) {
                        TThread::CheckSynchronize();
                        QCoreApplication::sendPostedEvents();
                        QThread::msleep(5);
                    }
                };
                waitForRun();
                // A server that does not answer the cancel: its attachments are aborted,
                // which ends the call the run waits in.
                if (!FBatch->isFinished()) {
                    AbortRunConnections();
                    waitForRun();
                }
                // The posted events may have delivered the end already. RunEnded then does nothing
                // a second time.
                if (FBatch->isFinished())
                    RunEnded();
            }
            // The run outlasted both waits, and the window cannot go while its worker is still
            // using it.
            if (FRunning)
                return false;
        } else if (!ConfirmCancel()) {
            return false;
        }
        // A run that ended while the question was open is over at this point, and closing goes on
        // at once.
        if (FRunning) {
            // The window closes once the run has ended; the wait is the event loop's.
            FCloseAfterRun = true;
            return false;
        }
    }
    if (!IsClosingFlag() && !AskSaveChanges())
        return false;
    // The list of recent files is stored when the close is accepted, not at each change.
    StoreRecentFiles();
    return true;
}

void TfmBaseSQLScript::FormDestroy()
{
    if (FDependentOptions.OnClose)
        FDependentOptions.OnClose(this);
    DatabaseChanging();
    StopThreads();
    TfmBaseChildWithNavBar::FormDestroy();
}

void TfmBaseSQLScript::StopThreads()
{
    if (Timer)
        Timer->stop();
    if (TimerChange)
        TimerChange->stop();
    if (tmExecProgress)
        tmExecProgress->stop();
    if (FBatch) {
        // The finished signal must not reach a window that is being destroyed. Cancel then stops
        // the server's work and AbandonCalls releases calls to this thread, and only after that
        // can the wait end.
        FBatch->disconnect(this);
        FBatch->Cancel();
        FBatch->AbandonCalls();
        FBatch->wait();
        FBatch.reset();
    }
    // The tree thread goes before the parser, because it reads the parser's statements.
    if (FTree) {
        FTree->Finish();
        FTree.reset();
    }
    if (FParser) {
        FParser->Finish();
        FParser.reset();
    }
    FWatcher.reset();
}

// ---- routines

QList<TfmBaseSQLScript*> SQLScriptWindows()
{
    // Returned as a copy, so a caller may close windows while it walks the list, although each
    // destroyed window leaves the original.
    return OpenScriptWindows();
}

namespace {

// The windows whose close has not been accepted: a closed one waits for its deletion and is
// never shown again.
QList<TfmBaseSQLScript*> ReusableScriptWindows()
{
    QList<TfmBaseSQLScript*> windows;
    for (TfmBaseSQLScript* w : OpenScriptWindows())
        if (!w->HasVisualState(vsClosing))
            windows << w;
    return windows;
}

} // namespace

TfmBaseSQLScript* OpenSQLScriptWindow(const QString& fileName, int charset, bool modified,
                                      bool untitled, bool newWindow, bool match,
                                      TMetaDatabase* database, const TOpenAsDependentOptions* options)
{
    TfmBaseSQLScript* window = nullptr;
    const QList<TfmBaseSQLScript*> reusable = ReusableScriptWindows();
    // An exact match of database and file name is preferred. Without one the first usable window
    // is taken, unless a new one is demanded.
    if (match && !fileName.isEmpty() && database) {
        for (TfmBaseSQLScript* w : reusable)
            if (w->GetDatabase() == database && w->FileName() == fileName) {
                window = w;
                break;
            }
    }
    if (!window && !newWindow && !reusable.isEmpty())
        window = reusable.front();
    if (!window) {
        const TFormCreator* creator = FindFormCreator(creators::kCreateSQLScript);
        QObject* made = creator && *creator ? (*creator)(qApp) : nullptr;
        window = qobject_cast<TfmBaseSQLScript*>(made);
        if (!window) {
            // The creator may have returned an object of another class. It belongs to nobody else
            // here and is deleted; deleting null does nothing.
            delete made;
            return nullptr;
        }
        TMetaDatabase* bound = database ? database : window->GetDefaultDatabase();
        if (bound)
            window->SetDatabase(bound);
        window->show();
    } else {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
    // A window that already shows this file keeps its text and any edits in it.
    if (!fileName.isEmpty() && fileName != window->FileName()) {
        if (window->LoadScriptFile(fileName, charset, untitled))
            window->SetLoadModified(modified);
    }
    window->SetDependentOptions(options);
    if (database) {
        // A database that is not connected gives only its host as the destination; the window is
        // not bound to it here.
        if (database->GetConnected())
            window->SetDatabase(database);
        else if (auto* db = qobject_cast<TIFDatabase*>(database))
            window->SetDestinationHost(HostTextOf(db));
    }
    return window;
}

TfmBaseSQLScript* OpenSQLScriptText(const QString& text, bool modified, bool newWindow,
                                    TMetaDatabase* database)
{
    TfmBaseSQLScript* window = OpenSQLScriptWindow({}, 0, modified, false, newWindow, false, database);
    if (!window)
        return nullptr;
    window->frmEdit->SetText(text);
    // Setting the text counts as an edit and marks the window as modified, so the wanted state is
    // set after it.
    window->SetModifiedFlag(modified);
    return window;
}

TfmBaseSQLScript* FindSQLScriptWindow(const QString& fileName)
{
    for (TfmBaseSQLScript* window : ReusableScriptWindows())
        if (window->FileName() == fileName)
            return window;
    return nullptr;
}

bool CloseSQLScriptWindows(const QString& fileName)
{
    for (TfmBaseSQLScript* window : SQLScriptWindows()) {
        if (window->FileName() != fileName)
            continue;
        // Closing can delete the window. The guarded pointer becomes null then, where the bare one
        // would dangle.
        QPointer<TfmBaseSQLScript> guard(window);
        window->close();
        QCoreApplication::processEvents();
        // A deferred deletion is not carried out by processEvents alone here, so it is sent on
        // explicitly. A window that is still visible has refused to close, and the remaining ones
        // are left open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (guard && guard->isVisible())
            return false;
    }
    return true;
}

QString MovedScriptPath(const QString& fileName, const QString& oldPath, const QString& newPath, bool folder)
{
    if (fileName.isEmpty())
        return fileName;
    // For a single file the whole absolute path has to match. For a folder the rest below replaces
    // the leading part of the path.
    if (!folder)
        return QFileInfo(fileName).absoluteFilePath() == QFileInfo(oldPath).absoluteFilePath() ? newPath : fileName;
    QString from = oldPath.trimmed();
    QString to = newPath.trimmed();
    while (from.endsWith(u'/') && from.size() > 1)
        from.chop(1);
    while (to.endsWith(u'/') && to.size() > 1)
        to.chop(1);
    if (from.isEmpty() || !fileName.startsWith(from, Qt::CaseInsensitive) ||
        (fileName.size() > from.size() && fileName.at(from.size()) != u'/'))
        return fileName;
    return to + fileName.mid(from.size());
}

void RenameSQLScriptFolder(const QString& oldFolder, const QString& newFolder)
{
    for (TfmBaseSQLScript* window : SQLScriptWindows()) {
        const QString moved = MovedScriptPath(window->FileName(), oldFolder, newFolder, true);
        if (moved != window->FileName()) {
            // The name changes without a reload, so unsaved edits stay. UpdateCaption then also
            // moves the watcher to the new path.
            window->SetFileName(moved);
            window->UpdateCaption();
        }
    }
}

bool HasNoRecentScripts()
{
    // Read from the registry, so files opened in windows that have not been closed yet do not
    // count.
    return TfmBaseSQLScript::ReadRecentFiles().isEmpty();
}

} // namespace harlock
