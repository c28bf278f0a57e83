/*
 * Drives a debugging session for a stored procedure, trigger or script block and shows its source,
 * variables, watches, results, call stack and messages. A command such as Run or a step passes
 * through CheckBreakpoint to StartOneStep, the engine works on a worker, and StepDone decides
 * whether to take another step or to stop and refresh the display. FState and FRunning tell what
 * may be done: handlers that change variables or switch the source test them first, because a
 * worker may be using the engine. Another source is brought up through RequestNavigation, a short
 * timer and Navigate. Breakpoints are kept by object name in the window and stay through a
 * restart, while the engine's session is reset and started again.
 */
#include "script/debug/BaseDebugF.h"
#include "script/debug/AddWatchF.h"
#include "script/debug/BreakpointPropsF.h"
#include "script/debug/ModifyVarF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/Splitter.h"
#include "widgets/core/StatusBar.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <tuple>
#include <vector>

namespace harlock {

namespace {

// A commit or rollback shows the waiting frame once it has taken this long.
constexpr int kWaitDelayMs = 300;

// The stored-procedure editor options, which keep the debugger's tracing choice.
TIBStoredProcOptions* StoredProcOptions()
{
    // Null when there are no application settings or tool options, so callers test the result
    // before they read or store the choice.
    TIBAppSettings* settings = GetAppSettings();
    TIBToolOptions* tools = settings ? settings->GetToolOptions() : nullptr;
    return tools ? tools->GetObjEditors()->GetStoredProc() : nullptr;
}

TcxTreeList* MakeList(QWidget* page, const QString& name, const QStringList& columns)
{
    new TAlignLayout(page);
    auto* list = new TcxTreeList(page, name);
    PlaceAligned(page, list, alClient);
    for (const QString& c : columns)
        list->CreateColumn(c)->SetWidth(c == QLatin1String("Value") || c == QLatin1String("Text") ? 220 : 110);
    list->setRootIsDecorated(false);
    // Rows must stay in the order they were added: a row's number in the call stack is the
    // activation's index, and FillResults matches rows to results by position.
    list->setSortingEnabled(false);
    list->SetEditing(false);
    return list;
}

// A function-local static is built on first use, so it exists before the first window enters
// itself. The constructor adds a window and the destructor removes it.
QList<TfmBaseDebug*>& OpenWindows()
{
    static QList<TfmBaseDebug*> windows;
    return windows;
}

const char* const DebugInProgress = "Debug session in progress!\r\nAre you sure to cancel current session?";

// Line and column (0-based) of a 1-based character position in a text.
QPoint PositionOf(const QString& text, int position)
{
    const QString before = text.left(std::max(0, position - 1));
    const int line = int(before.count(QLatin1Char('\n')));
    const int column = int(before.size() - before.lastIndexOf(QLatin1Char('\n')) - 1);
    return {column, line};
}

// Node kinds of the explorer to object kinds of the debugger.
int32_t DebugKindOf(int32_t kind)
{
    switch (kind) {
    case nkProcedure:
        return dokProcedure;
    case nkTrigger:
        return dokTrigger;
    case nkDBTrigger:
        return dokDatabaseTrigger;
    default:
        // Other kinds pass through unchanged, so a request that already holds a debugger kind can
        // take the same path.
        return kind;
    }
}

} // namespace

QList<TfmBaseDebug*> DebugWindows()
{
    // Returned as a copy: a caller can close windows while walking it without disturbing the list
    // itself.
    return OpenWindows();
}

TfmBaseDebug::TfmBaseDebug(QWidget* parent) : TfmBaseDBDepend(parent)
{
    setObjectName(QStringLiteral("fmDebug"));
    OpenWindows().append(this);
    // The order matters. The bars are made from the actions, so the actions have to exist first,
    // and the splitters, lists and editors that the action handlers use are made before either.
    BuildControls();
    BuildActions();
    BuildBars();
    FEngine.SetHost(this);
    // Each step or evaluation that the window starts comes back through one of these two signals,
    // and the session goes on from their handlers.
    connect(&FEngine, &TDebugEngine::StepFinished, this, [this](bool ok) { StepDone(ok); });
    connect(&FEngine, &TDebugEngine::EvaluationFinished, this,
            [this](const TBreakpointEvaluation& result) { BreakpointEvaluated(result); });
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The delay lets the click or tab change that asked for a navigation finish first, because
    // Navigate rebuilds lists and selects tabs whose own handlers may still be running.
    Timer->setSingleShot(true);
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { Navigate(); });
}

TfmBaseDebug::~TfmBaseDebug()
{
    OpenWindows().removeAll(this);
    // The override cursor belongs to the whole application: left set, it would stay after the
    // window is gone.
    if (FWaitCursor)
        QApplication::restoreOverrideCursor();
    if (FEngine.Stepping()) {
        // Without the cancel the loop below would wait until the statement ended by itself.
        FEngine.CancelStatement();
        // The worker posts to the engine; let it end before the engine goes.
        while (FEngine.Stepping())
            QCoreApplication::sendPostedEvents(&FEngine);
    }
    {
        // No event loop runs here: a server that does not answer the rollback within the
        // bound loses the attachment.
        auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
        TpFIBDatabase* connection = database ? database->GetFIBDatabase() : nullptr;
        const TFIBCancelWatch bound(
            connection, [] { return true; }, std::chrono::milliseconds(10),
            std::chrono::milliseconds(CancelBoundMs), true);
        // Destructors are noexcept by default, so an exception that left this one would end the
        // program. A failed rollback is therefore swallowed here.
        try {
            FEngine.Reset();
        } catch (const std::exception&) {
        }
    }
    if (TIBStoredProcOptions* options = StoredProcOptions())
        options->TraceEmbeddedCalls = aTraceEmbedded->isChecked();
    // The editor holds a plain pointer to a set that FBreakpoints owns, so it lets go of the set
    // before the sets are destroyed.
    if (frmEdit && frmEdit->smmEdit())
        frmEdit->smmEdit()->SetBreakpoints(nullptr);
    FBreakpoints.clear();
}

void TfmBaseDebug::BuildControls()
{
    QWidget* client = ClientPanel();
    new TAlignLayout(client);
    stStatus = new TStatusBar(client, QStringLiteral("stStatus"));
    PlaceAligned(client, stStatus, alBottom);

    QWidget* paPages = MakeAlignPanel(client, QStringLiteral("paPages"));
    PlaceAligned(client, paPages, alBottom);
    SetAlignedExtent(paPages, alBottom, 220);
    auto* spEditorSplitter = new TSplitter(client, QStringLiteral("spEditorSplitter"));
    PlaceAligned(client, spEditorSplitter, alBottom);
    spEditorSplitter->SetControl(paPages);
    spEditorSplitter->SetOpenSize(220);

    tcEdit = new QTabBar(client);
    tcEdit->setObjectName(QStringLiteral("tcEdit"));
    tcEdit->setVisible(false);
    PlaceAligned(client, tcEdit, alTop);
    frmEdit = new TEditFrame(client);
    frmEdit->setObjectName(QStringLiteral("frmEdit"));
    PlaceAligned(client, frmEdit, alClient);

    Pages = new TPageControl(paPages, QStringLiteral("Pages"));
    PlaceAligned(paPages, Pages, alClient);
    tsParams = Pages->AddPage(QStringLiteral("tsParams"), QStringLiteral("&Parameters and Variables"));
    tsWatches = Pages->AddPage(QStringLiteral("tsWatches"), QStringLiteral("&Watches"));
    tsResult = Pages->AddPage(QStringLiteral("tsResult"), QStringLiteral("&Results"));
    tsLastStmt = Pages->AddPage(QStringLiteral("tsLastStmt"), QStringLiteral("Last &Statement"));
    tsBreakpoints = Pages->AddPage(QStringLiteral("tsBreakpoints"), QStringLiteral("&Breakpoints"));
    tsMessages = Pages->AddPage(QStringLiteral("tsMessages"), QStringLiteral("&Messages"));
    tsStack = Pages->AddPage(QStringLiteral("tsStack"), QStringLiteral("&Call Stack"));
    // The order of the columns is a contract: the Fill methods and the handlers address cells by
    // number. Cell 1 of a watch, for example, is the object's name, which Delete Watch uses to
    // find the owner.
    tlParams = MakeList(tsParams, QStringLiteral("tlParams"), {"Name", "Value", "Type", "Kind"});
    tlWatches = MakeList(tsWatches, QStringLiteral("tlWatches"), {"Name", "Address", "Value", "Type", "Kind"});
    // Starts with the one fixed column; FillResults adds the others when a result needs them.
    tlResults = MakeList(tsResult, QStringLiteral("tlResults"), {"#"});
    tlBreakpoints = MakeList(tsBreakpoints, QStringLiteral("tlBreakpoints"),
                             {"Address", "Line", "Condition", "Eval expression", "Passes"});
    tlStack = MakeList(tsStack, QStringLiteral("tlStack"), {"Call"});
    tlStack->SetShowHeader(false);
    tlStack->Columns(0)->SetWidth(400);

    new TAlignLayout(tsMessages);
    mmMessages = new QPlainTextEdit(tsMessages);
    mmMessages->setObjectName(QStringLiteral("mmMessages"));
    mmMessages->setReadOnly(true);
    PlaceAligned(tsMessages, mmMessages, alBottom);
    SetAlignedExtent(mmMessages, alBottom, 60);
    tlMessages = new TcxTreeList(tsMessages, QStringLiteral("tlMessages"));
    PlaceAligned(tsMessages, tlMessages, alClient);
    // The test on the first two letters picks out Text, which needs the room, and not Type, which
    // also begins with T.
    for (const char* c : {"Address", "Line", "Type", "Text"})
        tlMessages->CreateColumn(QString::fromLatin1(c))->SetWidth(c[0] == 'T' && c[1] == 'e' ? 400 : 110);
    tlMessages->setRootIsDecorated(false);
    tlMessages->SetEditing(false);
    connect(tlMessages, &QTreeWidget::currentItemChanged, mmMessages, [this] {
        TcxTreeListNode* n = tlMessages->FocusedNode();
        // Cell 4 lies past the four visible columns and holds the index into FMessageRecords that
        // AddDebugMessage stored. Without a focused row the index is -1 and the details are
        // emptied.
        const int i = n ? n->Values(0 + 4).toInt() : -1;
        mmMessages->setPlainText(i >= 0 && i < FMessageRecords.size() ? FMessageRecords[i].Details : QString());
    });

    new TAlignLayout(tsLastStmt);
    frmLastStatement = new TEditFrame(tsLastStmt);
    frmLastStatement->setObjectName(QStringLiteral("frmLastStatement"));
    PlaceAligned(tsLastStmt, frmLastStatement, alClient);
}

void TfmBaseDebug::BuildActions()
{
    // Shown in menus; the keys themselves go through the window's key filter.
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      std::function<void()> run) {
        return AddWindowAction(name, QString::fromUtf8(caption), keys, std::move(run),
                               Qt::WidgetWithChildrenShortcut);
    };
    aRun = add("aRun", "Run", QKeySequence(Qt::Key_F9), [this] { Run(); });
    aPause = add("aPause", "Pause", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Pause(); });
    aReset = add("aReset", "Reset", QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { Reset(); });
    aTraceInto = add("aTraceInto", "Trace Into", QKeySequence(Qt::Key_F7), [this] { TraceInto(); });
    aStepOver = add("aStepOver", "Step Over", QKeySequence(Qt::Key_F8), [this] { StepOver(); });
    aUntilReturn = add("aUntilReturn", "Run Until Return", QKeySequence(Qt::SHIFT | Qt::Key_F8),
                       [this] { RunUntilReturn(); });
    aRunToCursor = add("aRunToCursor", "Run to Cursor", QKeySequence(Qt::Key_F4), [this] { RunToCursor(); });
    aToggleBreakpoint = add("aToggleBreakpoint", "Toggle Breakpoint", QKeySequence(Qt::CTRL | Qt::Key_F8),
                            [this] { ToggleBreakpointAtCaret(); });
    aToggleBreakpoint->SetHint(QStringLiteral("Add/Remove Breakpoint"));
    aCommit = add("aCommit", "Commit Retaining", {}, [this] {
        // EndTransaction does nothing when no debug transaction is open and shows whatever the
        // work throws, so this handler has only the lost connection to translate.
        EndTransaction([this] {
            try {
                FEngine.CommitRetaining();
            } catch (const std::exception& e) {
                // What the server did with a commit whose answer never came is not known.
                if (IsConnectionLostError(e))
                    throw EFIBCommitOutcomeUnknown();
                throw;
            }
        });
        UpdateActions();
    });
    aTraceEmbedded = add("aTraceEmbedded", "Trace Embedded Calls", {}, [this] {
        FEngine.TraceEmbedded = aTraceEmbedded->isChecked();
    });
    aTraceEmbedded->setCheckable(true);
    aTraceEmbedded->SetHint(QStringLiteral("Always trace embedded calls"));
    aAddWatch = add("aAddWatch", "Add Watch at Cursor", QKeySequence(Qt::CTRL | Qt::Key_F5),
                    [this] { AddWatchAtCaret(); });
    aDeleteWatch = add("aDeleteWatch", "Delete Watch", {}, [this] {
        TcxTreeListNode* n = tlWatches->FocusedNode();
        if (!n)
            return;
        // The flag is cleared in the object's templates and in each activation of that name, since
        // a recursive procedure can be on the stack several times and one flag left set would
        // bring the row back.
        if (TIFObjectSaveContext* o = FEngine.CallStack().FindByName(n->Texts(1)))
            for (TVarInfo& v : o->Templates)
                if (v.Name == n->Texts(0))
                    v.Watched = false;
        for (int i = 0; i < FEngine.CallStack().Count(); ++i) {
            TActivation* a = FEngine.CallStack().At(i);
            if (a->Object->Name == n->Texts(1))
                if (TVarInfo* v = a->FindVariable(n->Texts(0)))
                    v->Watched = false;
        }
        FillWatchesPage();
    });
    aWatchSelection = add("aWatchSelection", "Watch Selection...", {}, [this] {
        // Works on the top activation, whichever source is on display. Cancel leaves the flags as
        // they were, so the page is refilled only after OK.
        if (TActivation* a = FEngine.Top(); a && ShowAddWatch(a->Variables))
            FillWatchesPage();
    });
    aDeleteAllWatches = add("aDeleteAllWatches", "Delete All Watches", {}, [this] {
        for (int i = 0; i < FEngine.CallStack().Count(); ++i)
            for (TVarInfo& v : FEngine.CallStack().At(i)->Variables)
                v.Watched = false;
        FillWatchesPage();
    });
    aCloseDebugger = add("aCloseDebugger", "Close Debugger", QKeySequence(Qt::CTRL | Qt::Key_F4),
                         [this] { close(); });
    aParameters = add("aParameters", "Parameters", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                      [this] { EditParameters(); });
    aEvaluate = add("aEvaluate", "Evaluate/Modify...", {}, [this] { EvaluateAtCaret(); });
    aToggleBreakpointStyle = add("aToggleBreakpointStyle", "Enabled", {}, [this] { ToggleFocusedBreakpointEnabled(); });
    aToggleBreakpointStyle->setCheckable(true);
    aToggleBreakpointStyle->SetHint(QStringLiteral("Breakpoint Enabled"));
    aBreakpointProperties = add("aBreakpointProperties", "Properties...", {}, [this] { GoToFocusedBreakpoint(true); });
    aDeleteBreakpoint = add("aDeleteBreakpoint", "Delete", {}, [this] { DeleteFocusedBreakpoint(); });
    aDeleteBreakpoint->SetHint(QStringLiteral("Delete Breakpoint"));
    aDeleteAllBreakpoints = add("aDeleteAllBreakpoints", "Delete All Breakpoints", {}, [this] { DeleteAllBreakpoints(); });
    aEnableAllBreakpoints = add("aEnableAllBreakpoints", "Enable All Breakpoints", {}, [this] { SetAllBreakpoints(true); });
    aDisableAllBreakpoints = add("aDisableAllBreakpoints", "Disable All Breakpoints", {}, [this] { SetAllBreakpoints(false); });
    aClosePage = add("aClosePage", "Close Page", {}, [this] { CloseSourcePage(tcEdit->currentIndex()); });
    aCloseOther = add("aCloseOther", "Close Other Pages", {}, [this] { CloseOtherSourcePages(); });
    // Only a starting value: BuildBars replaces it with the stored choice.
    FEngine.TraceEmbedded = false;
}

void TfmBaseDebug::BuildBars()
{
    std::tie(bm, dcTop) = AddTopBarDock({"Default"});
    barDebug = bm->AddBar(QStringLiteral("DebugBar"), QStringLiteral("Debug"), dcTop, 0, 0);
    barDebug->setProperty("AllowClose", false);
    barDebug->SetWholeRow(true);
    barDebug->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (TAction* a : {aRun, aPause, aReset, aStepOver, aTraceInto, aUntilReturn, aRunToCursor})
        barDebug->addAction(a);

    TNavBar* bar = NavBar();
    TNavBarGroup* debug = bar->AddGroup(QStringLiteral("ngDebug"), QStringLiteral("Debug"));
    for (TAction* a : {aRun, aPause, aReset, aStepOver, aTraceInto, aUntilReturn, aRunToCursor,
                       aToggleBreakpoint, aAddWatch, aEvaluate, aParameters, aTraceEmbedded, aCommit}) {
        // The first letter of the action's name is dropped: an action named aRun gives the item
        // nbiRun.
        TNavBarItem* it = bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->Caption());
        SetNavBarItemAction(it, a);
        debug->AddLink(it);
    }
    // Tracing starts as the user left it.
    const TIBStoredProcOptions* options = StoredProcOptions();
    // Without stored options tracing starts switched off.
    aTraceEmbedded->setChecked(options && options->TraceEmbeddedCalls);
    // Copied to the engine by hand because QAction::setChecked does not emit triggered, so the
    // action's own handler cannot be relied on here.
    FEngine.TraceEmbedded = aTraceEmbedded->isChecked();
}

void TfmBaseDebug::FormCreate()
{
    TfmBaseDBDepend::FormCreate();
    frmEdit->SetStatusBar(stStatus);
    frmEdit->SetReadOnly(true);
    frmEdit->SetDebugMode(true);
    // Values show dates and times as the grids do.
    if (TBaseGridOptions* grid = GetAppSettings() ? GetAppSettings()->GetGrid() : nullptr) {
        const auto take = [](QString& target, const QByteArray& pattern) {
            // A blank pattern keeps the engine's own format; any other is taken without the blanks
            // around it.
            if (!pattern.trimmed().isEmpty())
                target = QString::fromUtf8(pattern).trimmed();
        };
        take(FEngine.Format.DateFormat, grid->GetDateFormat());
        take(FEngine.Format.TimeFormat, grid->GetTimeFormat());
        take(FEngine.Format.DateTimeFormat, grid->GetDateTimeFormat());
    }
    frmLastStatement->SetReadOnly(true);
    frmLastStatement->SetStatusBar(nullptr);
    if (TNavBarGroup* g = DatabaseListGroup())
        g->SetVisible(false);
    TSQLUniMemo* memo = frmEdit->smmEdit();
    // A breakpoint the user has set is enabled or disabled and has a row in the list. Any other
    // state, such as bsAvailable on a line that could take a breakpoint, means it was removed, so
    // its row goes too.
    memo->OnSetBreakpointStyle = [this](TSQLUniMemo*, TBreakpoint* b) {
        if (b->State == bsEnabled || b->State == bsDisabled)
            UpdateBreakpointRow(b, FDisplayedName);
        else
            RemoveBreakpointRow(b);
        UpdateActions();
    };
    // Moving the caret changes the variable under it, and with it whether Add Watch and Evaluate
    // are enabled.
    frmEdit->OnCaretPosChanged = [this](TSQLUniMemo*, QPoint) { UpdateActions(); };
    // The debugger's keys are caught in eventFilter, which sees only the events of filtered
    // objects. A list left out here would get keys such as F8 before the window does.
    for (QWidget* w : {static_cast<QWidget*>(memo), static_cast<QWidget*>(tlParams), static_cast<QWidget*>(tlWatches),
                       static_cast<QWidget*>(tlBreakpoints), static_cast<QWidget*>(tlMessages),
                       static_cast<QWidget*>(tlStack), static_cast<QWidget*>(tlResults)})
        w->installEventFilter(this);
    connect(tlParams, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyFocusedVariable(); });
    connect(tlWatches, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyFocusedWatch(); });
    connect(tlBreakpoints, &QTreeWidget::itemDoubleClicked, this, [this] { GoToFocusedBreakpoint(false); });
    connect(tlBreakpoints, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(tlMessages, &QTreeWidget::itemDoubleClicked, this, [this] {
        TcxTreeListNode* n = tlMessages->FocusedNode();
        const int i = n ? n->Values(4).toInt() : -1;
        // A message recorded with no activation on the stack has no context name, so there is no
        // source to open for it.
        if (i < 0 || i >= FMessageRecords.size() || FMessageRecords[i].ContextName.isEmpty())
            return;
        const TExceptionWithContext& record = FMessageRecords[i];
        TNavigation target;
        target.Name = record.ContextName;
        target.Kind = record.ContextKind;
        target.Line = record.Line;
        target.Column = record.Column;
        target.ErrorMark = true;
        RequestNavigation(target);
    });
    connect(tlStack, &QTreeWidget::itemDoubleClicked, this, [this] {
        TcxTreeListNode* n = tlStack->FocusedNode();
        // FillCallStack adds one row for each activation in stack order, so the row's number is
        // the activation's index. Navigate checks it again, because the stack can change before
        // the timer fires.
        const int index = n ? tlStack->indexOfTopLevelItem(n) : -1;
        if (index < 0 || index >= FEngine.CallStack().Count())
            return;
        TNavigation target;
        target.Name = FEngine.CallStack().At(index)->Object->Name;
        target.Activation = index;
        target.Refresh = true;
        RequestNavigation(target);
    });
    connect(tcEdit, &QTabBar::currentChanged, this, [this](int index) { SourcePageChanged(index); });
    // A procedure named in the source opens as a page; the page's own name opens its editor.
    frmEdit->OnLinkClicked = [this](const QPoint&, const QString& name, int kind) {
        // A page below 0 means that no source is on display; a procedure's name is then always
        // worth a page of its own.
        const int page = tcEdit->currentIndex();
        if (kind == dokProcedure && (page < 0 || tcEdit->tabText(page) != name)) {
            TNavigation target;
            target.Name = name;
            target.Kind = dokProcedure;
            RequestNavigation(target);
        } else if (EditFrameHooks().LocateObject && GetDatabase()) {
            EditFrameHooks().LocateObject(GetDatabase(), name);
        }
    };
    // Tool tip events go to the viewport and not to the memo, so the viewport needs the filter as
    // well.
    memo->viewport()->installEventFilter(this);

    pmBreakpoints = new QMenu(this);
    pmBreakpoints->setObjectName(QStringLiteral("pmBreakpoints"));
    pmBreakpoints->addAction(aToggleBreakpointStyle);
    pmBreakpoints->addAction(aBreakpointProperties);
    pmBreakpoints->addAction(aDeleteBreakpoint);
    pmBreakpoints->addSeparator();
    pmBreakpoints->addAction(aEnableAllBreakpoints);
    pmBreakpoints->addAction(aDisableAllBreakpoints);
    pmBreakpoints->addAction(aDeleteAllBreakpoints);
    tlBreakpoints->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tlBreakpoints, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // What the menu offers depends on the focused row, so the actions are brought up to date
        // before it opens.
        UpdateActions();
        pmBreakpoints->popup(tlBreakpoints->viewport()->mapToGlobal(at));
    });
    pmPages = new QMenu(this);
    pmPages->setObjectName(QStringLiteral("pmPages"));
    pmPages->addAction(aClosePage);
    pmPages->addAction(aCloseOther);
    pmPages->addSeparator();
    // One checked item per page, by caption; choosing one selects its page.
    QMenu* pages = pmPages->addMenu(QStringLiteral("Pages"));
    pages->setObjectName(QStringLiteral("smPages"));
    connect(pages, &QMenu::aboutToShow, this, [this, pages] {
        // The menu is built anew at each opening because pages come and go; clear() deletes the
        // old items along with their connections.
        pages->clear();
        QList<int> order;
        for (int i = 0; i < tcEdit->count(); ++i)
            order << i;
        // Tab indexes are sorted, not captions, so each item still knows its tab. With the tabs
        // P2, A1 the order becomes 1, 0 and the first item selects tab 1.
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return tcEdit->tabText(a).compare(tcEdit->tabText(b), Qt::CaseInsensitive) < 0;
        });
        for (int i : order) {
            QAction* item = pages->addAction(tcEdit->tabText(i));
            item->setCheckable(true);
            item->setChecked(i == tcEdit->currentIndex());
            connect(item, &QAction::triggered, this, [this, i] { tcEdit->setCurrentIndex(i); });
        }
    });
    tcEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tcEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Close Page acts on the current tab, so a right click selects the tab under the mouse
        // first. Beside the tabs tabAt gives -1 and the current page stays selected.
        const int index = tcEdit->tabAt(at);
        if (index >= 0)
            tcEdit->setCurrentIndex(index);
        UpdateActions();
        pmPages->popup(tcEdit->mapToGlobal(at));
    });
    // The stepping commands join the editor's own menu (which is kept between shows), each
    // group where its actions apply.
    frmEdit->OnContextMenuShown = [this](QMenu* menu) {
        // removeAction only detaches an action. The separators were made for the last opening and
        // are deleted; the commands belong to the window and are used again.
        for (QAction* a : std::as_const(FEditorMenuItems)) {
            menu->removeAction(a);
            if (a->isSeparator())
                delete a;
        }
        FEditorMenuItems.clear();
        UpdateActions();
        for (const QList<TAction*>& group : QList<QList<TAction*>>{
                 {aRun, aTraceInto, aStepOver, aUntilReturn, aRunToCursor}, {aAddWatch, aEvaluate}, {aTraceEmbedded}}) {
            // Disabled commands are left out, and the separator is added only with the first
            // enabled one, so a group with nothing to offer leaves no stray line.
            bool separated = false;
            for (TAction* a : group) {
                if (!a->isEnabled())
                    continue;
                if (!separated && !menu->isEmpty())
                    FEditorMenuItems << menu->addSeparator();
                separated = true;
                menu->addAction(a);
                FEditorMenuItems << a;
            }
        }
    };
    UpdateActions();
}

void TfmBaseDebug::SetDatabase(TMetaDatabase* database)
{
    TfmBaseDBDepend::SetDatabase(database);
    frmEdit->SetDatabase(database);
    frmLastStatement->SetDatabase(database);
    // The engine takes only a TIFDatabase; for anything else, null included, it keeps the database
    // it had.
    if (auto* db = qobject_cast<TIFDatabase*>(database))
        FEngine.SetDatabase(db);
}

QString TfmBaseDebug::GetKindCaption() const
{
    return FKind == dokScriptBlock ? Loc("sScriptDebug", "Script Debug")
                                   : Loc("sProcDebug", "Stored Procedure Debug");
}

QString TfmDebug::GetKindCaption() const
{
    // Only the two trigger kinds get a caption of their own here; procedures and script blocks are
    // told apart by the base class.
    if (DebuggedKind() == dokTrigger)
        return Loc("sTrigDebug", "Trigger Debug");
    if (DebuggedKind() == dokDatabaseTrigger)
        return Loc("sDBTrigDebug", "DB Trigger Debug");
    return TfmBaseDebug::GetKindCaption();
}

bool TfmDebug::IsSupportedKind(int32_t kind) const
{
    return TfmBaseDebug::IsSupportedKind(kind) || kind == dokTrigger || kind == dokDatabaseTrigger;
}

void TfmBaseDebug::UpdateCaption()
{
    // The caption follows the source on display, such as a called procedure. Until one is shown,
    // the name of the debugged object stands in.
    const QString name = FDisplayedName.isEmpty() ? FName : FDisplayedName;
    QString caption = GetKindCaption();
    if (TMetaDatabase* db = GetDatabase())
        caption += QStringLiteral(" - [%1] - [%2]").arg(name, QString::fromUtf8(db->GetAlias()));
    else
        caption += QStringLiteral(" - [%1]").arg(name);
    setWindowTitle(caption);
    if (barDebug)
        barDebug->setWindowTitle(caption);
    // The window bar's button and the frame take the caption too.
    TfmBaseDBDepend::UpdateCaption();
}

QString TfmBaseDebug::GetBarsStoragePath() const
{
    return TfmBaseDBDepend::GetBarsStoragePath() + QStringLiteral("\\CommonBars\\Debugger");
}

void TfmBaseDebug::SetDebugged(int32_t kind, const QString& name, const QString& source)
{
    FKind = kind;
    FName = name;
    FSource = source;
    SetObjectName(name);
    UpdateCaption();
}

bool TfmBaseDebug::Confirm(const QString& text)
{
    // When OnConfirm is set, it answers in place of the message box.
    if (OnConfirm)
        return OnConfirm(text);
    return ConfirmMessage(text);
}

// ---- Starting

bool TfmBaseDebug::RunTransactionWork(const std::function<void()>& work)
{
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    // Held weakly, because the callbacks below may run after the connection object is gone and
    // then have to do nothing. One asks the server to cancel the operation, the other drops the
    // connection.
    const QPointer<TpFIBDatabase> connection = database ? database->GetFIBDatabase() : nullptr;
    return RunServerWork(
        work,
        [connection] {
            if (connection)
                connection->CancelOperation();
        },
        this, kWaitDelayMs, {},
        [connection] {
            if (connection)
                connection->DropConnection();
        });
}

bool TfmBaseDebug::EndTransaction(const std::function<void()>& work)
{
    // With no open transaction there is nothing to end, and that counts as success. False means
    // that the work did not complete: either RunTransactionWork returned false, or it threw and
    // the error has been shown.
    if (!FEngine.InDebugTransaction())
        return true;
    try {
        return RunTransactionWork(work);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (OnShowError)
            OnShowError(text);
        else
            ShowErrorText(text);
        return false;
    }
}

bool TfmBaseDebug::StartDebugging()
{
    if (FState == dsBusy) {
        // The statement in progress is cancelled first; the restart follows its end.
        if (!Confirm(Loc("sDebugInProgress", DebugInProgress)))
            return false;
        // Only a request is left here. When the worker is done, StepDone or BreakpointEvaluated
        // finds the flag through RestartIfResetPending and starts again. The true returned below
        // therefore means that the restart was accepted, not that it has happened.
        FResetPending = true;
        FRunning = false;
        FEngine.RequestStop();
        FEngine.CancelStatement();
        return true;
    }
    // Only a session that could still go on, Ready or Paused, is worth the question; one that has
    // finished or failed is replaced without asking.
    if (FState != dsFinished && FState != dsError && FState != dsClosing &&
        !Confirm(Loc("sDebugInProgress", DebugInProgress)))
        return false;
    FRunning = false;
    // The remembered stop belongs to the old session: left set, it could let a statement of the
    // new one slip past its breakpoint.
    FStoppedAt = nullptr;
    // The transaction ends before the engine is reset and before any page is cleared. If that
    // fails the restart is given up, and the pages still show the old session.
    if (!EndTransaction([this] { FEngine.Rollback(); }))
        return false;
    FEngine.Reset();
    tlStack->Clear();
    tlMessages->Clear();
    FMessageRecords.clear();
    mmMessages->clear();
    // Scintilla ignores changes to a read-only text, so the flag is lifted around each write and
    // set again at once.
    frmLastStatement->SetReadOnly(false);
    frmLastStatement->Clear();
    frmLastStatement->SetReadOnly(true);
    // Breakpoints and their conditions stay through a restart and only the hits start from 0
    // again, so a pass count of 3 means the third hit of the new session. Lines that are merely
    // available are left out, because UpdateBreakpointRow would add a row for each of them.
    for (auto& [name, points] : FBreakpoints)
        for (int i = 0; i < points->Count(); ++i)
            if (points->Item(i).State >= bsEnabled) {
                points->Item(i).HitCount = 0;
                UpdateBreakpointRow(&points->Item(i), name);
            }
    FEngine.SetTriggerEvents(FEvents);
    try {
        FEngine.Start(FName, FSource, FKind, FInputs, FEvents);
    } catch (const EPrecompilerError& e) {
        // The precompiler counts lines and positions from 1 and the message records from 0;
        // AddDebugMessage adds 1 again for the visible line number.
        AddDebugMessage(mkError, Loc("sPrecompilerError", "Precompiler Error"), e.GetErrorText(), e.GetLine() - 1,
                        e.GetPosition() - 1);
        FState = dsFinished;
        UpdateActions();
        return false;
    } catch (const std::exception& e) {
        AddDebugMessage(mkError, Loc("sError", "Error"), QString::fromUtf8(e.what()), -1, -1);
        // In this state the stepping commands are disabled while Reset stays available, so the
        // user can try again.
        FState = dsFinished;
        UpdateActions();
        return false;
    }
    FState = dsReady;
    // With no name on record, ShowContextSource takes the first source as a change and builds the
    // caption for it.
    FDisplayedName.clear();
    ShowDisplayedContext();
    FillWatchesPage();
    UpdateActions();
    return true;
}

// ---- Stepping

void TfmBaseDebug::StepOver()
{
    SingleStep(smStepOver);
}

void TfmBaseDebug::TraceInto()
{
    SingleStep(smTraceInto);
}

void TfmBaseDebug::SingleStep(TStepMode mode)
{
    // The action's enabled state holds the whole precondition, an idle session with a current
    // statement. Testing it here guards calls that do not come through the action as well.
    if (!aStepOver->isEnabled())
        return;
    FRunning = false;
    // The user may be looking at a caller or another source, but a step always acts on the top
    // activation, so that one is shown first.
    ReturnToTop();
    // A true breakpoint reached by a step counts its hit and runs its eval, and never stops.
    CheckBreakpoint([this, mode](bool) { StartOneStep(mode); });
}

void TfmBaseDebug::Run()
{
    if (!aRun->isEnabled())
        return;
    BeginRun(smRun);
}

void TfmBaseDebug::RunUntilReturn()
{
    if (!aStepOver->isEnabled())
        return;
    // With three activations on the stack the depth is 3, and StepDone stops the run once fewer
    // than 3 are left, which is when the current one has returned. Calls made on the way only
    // raise the count and do not stop it.
    FUntilReturn = true;
    FReturnDepth = FEngine.CallStack().Count();
    BeginRun(smRun);
}

void TfmBaseDebug::RunToCursor()
{
    if (!aStepOver->isEnabled())
        return;
    // The target is read before BeginRun, because ReturnToTop there may switch to another source
    // and move the caret.
    FCursorContext = FDisplayedName;
    FCursorLine = frmEdit->smmEdit()->CaretLine();
    BeginRun(smRun);
}

void TfmBaseDebug::Pause()
{
    if (!FRunning)
        return;
    FRunning = false;
    // While the worker is busy a pause can only be asked for; StepDone or BreakpointEvaluated
    // later turns the request into the Paused state. With no step under way the run can end on the
    // spot.
    if (FEngine.Stepping()) {
        FPauseRequested = true;
        FEngine.RequestStop();
    } else {
        FState = dsPaused;
        EndRun();
    }
    UpdateActions();
}

bool TfmBaseDebug::Reset()
{
    // A reset is a restart of the same object. True can also mean that the restart still waits for
    // a statement being cancelled.
    const bool ok = StartDebugging();
    UpdateActions();
    return ok;
}

void TfmBaseDebug::BeginRun(TStepMode mode)
{
    ReturnToTop();
    FRunning = true;
    FRunMode = mode;
    // During a run the execution line is hidden, as it would go on pointing at the statement where
    // the run began.
    frmEdit->smmEdit()->ShowDebugLine(-1, 0);
    UpdateActions();
    NextStep();
}

void TfmBaseDebug::NextStep()
{
    // One turn of a run: StepDone comes back here each time the engine returns, until FRunning is
    // off or the session has finished.
    if (!FRunning)
        return EndRun();
    if (FEngine.Finished()) {
        FState = dsFinished;
        return EndRun();
    }
    // FRunning is tested again in the callback because the condition may have been evaluated on
    // the worker, and the user can end the run in the meantime. Only a real stop sets the Paused
    // state; otherwise the state is left as it is.
    CheckBreakpoint([this](bool stop) {
        if (stop || !FRunning) {
            if (stop)
                FState = dsPaused;
            return EndRun();
        }
        StartOneStep(FRunMode);
    });
}

void TfmBaseDebug::StartOneStep(TStepMode mode)
{
    // Only one step can be on its way. This also covers callbacks that arrive after the window has
    // begun to close.
    if (FState == dsBusy || FState == dsClosing || FEngine.Stepping())
        return;
    if (FState == dsFinished || FState == dsError)
        return;
    FState = dsBusy;
    // The place is noted before the engine moves on, so that a failure without a position of its
    // own can still be marked at the statement where the step began.
    FStepLine = CurrentStatementLine(FEngine.Top(), &FStepColumn);
    // Only a single step shows the wait cursor; in a run the user keeps the normal one and can
    // press Pause. The flag makes sure that each override is undone exactly once.
    if (!FRunning && !FWaitCursor) {
        FWaitCursor = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    UpdateActions();
    // A run lets the worker go through many statements before it reports back, and the limits say
    // where it has to. A step reports back after its own work.
    if (FRunning)
        FEngine.StartRun(mode, RunLimits());
    else
        FEngine.StartStep(mode);
}

TDebugEngine::TRunLimits TfmBaseDebug::RunLimits() const
{
    // A Run comes back to the main thread before every statement that may stop it.
    TDebugEngine::TRunLimits limits;
    // An enabled breakpoint knows its line, while the engine stops at statements, so each
    // statement that begins on that line becomes a stop: two statements on one line give two
    // stops. Conditions and pass counts play no part here; a stop only brings the engine back, and
    // CheckBreakpoint then decides.
    for (const auto& [name, points] : FBreakpoints) {
        auto lines = FStatementLines.find(name);
        if (lines == FStatementLines.end())
            continue;
        for (int i = 0; i < points->Count(); ++i)
            if (points->Item(i).State == bsEnabled)
                for (const auto& [line, statement] : lines->second)
                    if (line == points->Item(i).Line)
                        limits.Stops.insert(statement);
    }
    // FCursorLine is -1 unless Run to Cursor set it.
    if (FCursorLine >= 0)
        if (auto lines = FStatementLines.find(FCursorContext); lines != FStatementLines.end())
            for (const auto& [line, statement] : lines->second)
                if (line == FCursorLine)
                    limits.Stops.insert(statement);
    // Zero stands for a run without a depth to return from.
    limits.ReturnDepth = FUntilReturn ? FReturnDepth : 0;
    return limits;
}

bool TfmBaseDebug::RestartIfResetPending()
{
    if (!FResetPending)
        return false;
    FResetPending = false;
    // Marked as finished so that StartDebugging does not ask the user a second time; the question
    // was answered when the reset was requested.
    FState = dsFinished;
    StartDebugging();
    UpdateActions();
    return true;
}

void TfmBaseDebug::StepDone(bool ok)
{
    if (FWaitCursor) {
        FWaitCursor = false;
        QApplication::restoreOverrideCursor();
    }
    const bool closing = FState == dsClosing;
    if (RestartIfResetPending())
        return;
    if (closing) {
        FRunning = false;
        // The first close was refused while the statement was in progress. Now FRunning is off and
        // the state is dsClosing, so FormCloseQuery lets this one pass without asking again.
        close();
        return;
    }
    // Taken and cleared at once, so that one request stops one run and not a later one.
    const bool paused = FPauseRequested;
    FPauseRequested = false;
    if (!ok && FEngine.LastFailure().Failed) {
        const TDebugFailure& f = FEngine.LastFailure();
        FState = dsError;
        FRunning = false;
        // EndRun comes before the message: it shows the top context and moves the caret, which
        // would wipe out the error mark that AddDebugMessage sets.
        EndRun();
        // A Run's failing statement is the engine's, not the one the run started at.
        if (f.Position >= 0)
            if (TIFObjectSaveContext* o = FEngine.CallStack().FindByName(f.Context); o && o->ParserContext) {
                // The failure's position is a character number in the source, counted from 1, and
                // is turned into the line and column of the mark.
                const QPoint p = PositionOf(o->ParserContext->Text(), f.Position);
                FStepLine = p.y();
                FStepColumn = p.x();
            }
        AddDebugMessage(mkError, f.ErrorCodeText(), f.Message, FStepLine, FStepColumn, f.Details());
        return;
    }
    if (FEngine.Finished()) {
        FState = dsFinished;
        FRunning = false;
        return EndRun();
    }
    // The statement has been executed, and the tests below look at the one that comes next.
    FState = paused ? dsPaused : dsReady;
    if (FRunning) {
        // The cursor target needs the same object as well as the same line, so a called procedure
        // with a statement on an equally numbered line does not end the run.
        if (FUntilReturn && FEngine.CallStack().Count() < FReturnDepth) {
            FState = dsPaused;
            FRunning = false;
        } else if (FCursorLine >= 0 && FEngine.Top() && FEngine.Top()->Object->Name == FCursorContext &&
                   CurrentStatementLine(FEngine.Top()) == FCursorLine) {
            FState = dsPaused;
            FRunning = false;
        }
    }
    // FRunning may have been cleared just above or by Pause while the worker was busy; in both
    // cases the display is refreshed instead of going on.
    if (FRunning)
        return NextStep();
    EndRun();
}

void TfmBaseDebug::EndRun()
{
    // The targets of Run Until Return and Run to Cursor are dropped as well, so they hold for one
    // run only.
    FRunning = false;
    FUntilReturn = false;
    FCursorLine = -1;
    ShowDisplayedContext();
    UpdateActions();
}

void TfmBaseDebug::CheckBreakpoint(std::function<void(bool stop)> next)
{
    // The callback runs at once when the server need not be asked. Otherwise BreakpointEvaluated
    // calls it later, unless a close, a restart or a pause has intervened; then it is dropped.
    TActivation* a = FEngine.Top();
    TStatement* s = a ? a->Current : nullptr;
    if (!s)
        return next(false);
    // The last run stopped at this very statement and counted its hit then, so it is let through
    // once. Without this, Run would stop at the same breakpoint again and never get past it.
    if (FStoppedAt == s) {
        FStoppedAt = nullptr;
        return next(false);
    }
    TBreakpoints* points = BreakpointsOf(a->Object->Name);
    TBreakpoint* b = points ? points->FindByLine(CurrentStatementLine(a)) : nullptr;
    if (!b || b->State != bsEnabled)
        return next(false);
    if (b->Condition.trimmed().isEmpty() && b->EvalExpression.trimmed().isEmpty())
        return next(FinishBreakpoint(b, a->Object->Name));
    // The condition and the eval expression go to the server: on a worker, as a step does.
    FEvaluated = b;
    FEvaluatedContext = a->Object->Name;
    FAfterBreakpoint = std::move(next);
    // dsBusy is meant only for the evaluation. The state before it is put back by
    // BreakpointEvaluated, because StartOneStep refuses to start while the state is dsBusy.
    FCheckState = FState;
    FState = dsBusy;
    if (!FRunning && !FWaitCursor) {
        FWaitCursor = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    UpdateActions();
    FEngine.StartEvaluation(b->Condition, b->EvalExpression);
}

void TfmBaseDebug::BreakpointEvaluated(const TBreakpointEvaluation& result)
{
    if (FWaitCursor) {
        FWaitCursor = false;
        QApplication::restoreOverrideCursor();
    }
    TBreakpoint* b = FEvaluated;
    const QString context = FEvaluatedContext;
    // The callback and the breakpoint are taken out before anything else happens: the callback can
    // start the next step, and a later check then fills the same fields again.
    std::function<void(bool)> next = std::move(FAfterBreakpoint);
    FEvaluated = nullptr;
    FAfterBreakpoint = nullptr;
    if (FState == dsClosing) {
        FRunning = false;
        close();
        return;
    }
    // Put back before the restart test and the callback, since both go by FState.
    FState = FCheckState;
    if (RestartIfResetPending())
        return;
    // The breakpoint's own line is used for the messages, as they are about its texts and not
    // about a failing statement.
    const int line = b ? b->Line : 0;
    if (result.Condition.Failed)
        ReportBreakpointFailure(result.Condition, line);
    // A breakpoint switched off or removed meanwhile no longer counts.
    const bool stop = b && result.Holds && b->State == bsEnabled && FinishBreakpoint(b, context);
    if (result.Expression.Failed)
        ReportBreakpointFailure(result.Expression, line);
    if (!FRunning)
        RefreshValues();
    // A pause asked for during the evaluation ends the run here. The callback is dropped, so the
    // statement at the breakpoint has not been executed yet.
    if (FPauseRequested) {
        FPauseRequested = false;
        FState = dsPaused;
        return EndRun();
    }
    if (next)
        next(stop);
}

bool TfmBaseDebug::FinishBreakpoint(TBreakpoint* b, const QString& context)
{
    ++b->HitCount;
    UpdateBreakpointRow(b, context);
    // With a pass count of 3 the first two hits go on and the third stops; with a count below 2
    // each hit may stop. Break must be set, and FRunning keeps a single step from stopping,
    // although its hit is counted.
    const bool stop = (b->PassCount < 2 || b->PassCount == b->HitCount) && b->Break && FRunning;
    // Remembered for CheckBreakpoint, which lets this statement through when the session goes on.
    if (stop)
        FStoppedAt = FEngine.Top() ? FEngine.Top()->Current : nullptr;
    return stop;
}

void TfmBaseDebug::ReportBreakpointFailure(const TBreakpointEvaluation::TFailure& failure, int line)
{
    if (failure.Breakpoint)
        AddDebugMessage(mkError, Loc("sBreakpointError", "Breakpoint Error"), failure.Message, line, 0,
                        failure.ErrorText);
    else
        AddDebugMessage(mkError, Loc("sError", "Error"), failure.Message, line, 0);
}

QString TfmBaseDebug::PassesText(const TBreakpoint& b)
{
    if (b.PassCount < 2)
        return QString::number(b.HitCount);
    // With a pass count of 3, no hits show 0 and four hits show 4 % 3 = 1. Six hits leave the
    // remainder 0 and are shown as 3, so a full round reads "3 of 3" and not "0 of 3".
    const int shown = b.HitCount == 0 ? 0 : (b.HitCount % b.PassCount == 0 ? b.PassCount : b.HitCount % b.PassCount);
    QString format = Loc("sPasses", "%d of %d");
    // The first placeholder is filled by its place, and the one that is left takes the pass count.
    // A translation therefore has to name the hits first and the pass count second.
    const int first = int(format.indexOf(QLatin1String("%d")));
    if (first >= 0)
        format.replace(first, 2, QString::number(shown));
    return format.replace(QLatin1String("%d"), QString::number(b.PassCount));
}

// ---- Breakpoints

TBreakpoints* TfmBaseDebug::BreakpointsOf(const QString& name)
{
    // Uses find and not the index operator, so that asking about an unknown name does not add an
    // empty entry.
    auto it = FBreakpoints.find(name);
    return it == FBreakpoints.end() ? nullptr : it->second.get();
}

TBreakpoint* TfmBaseDebug::BreakpointAt(int line) const
{
    return frmEdit->smmEdit()->GetBreakpointAt(line);
}

void TfmBaseDebug::MarkStatementLines(TIFObjectSaveContext* object)
{
    // One set for each object name, made when its source is first shown and used again later. That
    // is how breakpoints stay when the user looks at another source and comes back.
    auto& points = FBreakpoints[object->Name];
    if (!points)
        points = std::make_unique<TBreakpoints>(frmEdit->smmEdit());
    // The editor must have this object's set before the loop below, because the available lines
    // are added through the editor.
    frmEdit->smmEdit()->SetBreakpoints(points.get());
    const QString& text = object->ParserContext->Text();
    // Where each line begins: a statement's line is looked up, not counted from the start.
    std::vector<qsizetype> lineStarts{0};
    // For "a;\nb;\nc" this collects 0, 3 and 6.
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
        lineStarts.push_back(i + 1);
    auto& lines = FStatementLines[object->Name];
    lines.clear();
    for (TStatement* s : object->Statements) {
        const qsizetype at = std::max(0, s->StartPos - 1);
        // upper_bound finds the first line that begins after the offset, and the line before it
        // holds the statement. With line starts 0, 3 and 6 and offset 4 it yields index 2, so the
        // line is 1.
        const int line = int(std::upper_bound(lineStarts.begin(), lineStarts.end(), at) - lineStarts.begin()) - 1;
        lines.emplace_back(line, s);
        // A line that already has an entry keeps it with its state and condition; only the others
        // are marked as able to take a breakpoint. A second statement on the same line adds
        // nothing.
        if (!points->FindByLine(line))
            frmEdit->smmEdit()->AddBreakpoint(line, bsAvailable);
    }
}

void TfmBaseDebug::ToggleBreakpointAtCaret()
{
    frmEdit->smmEdit()->ToggleBreakpoint(frmEdit->smmEdit()->CaretLine());
}

void TfmBaseDebug::UpdateBreakpointRow(TBreakpoint* b, const QString& context)
{
    TcxTreeListNode* row = nullptr;
    // Cell 5 lies past the five visible columns and holds the breakpoint's address, which
    // identifies the row. FocusedBreakpoint turns the number back into a pointer, so a row must
    // not outlive its breakpoint.
    for (int i = 0; i < tlBreakpoints->Count() && !row; ++i)
        if (tlBreakpoints->Items(i)->Values(5).value<quintptr>() == quintptr(b))
            row = tlBreakpoints->Items(i);
    if (!row) {
        row = tlBreakpoints->Add();
        row->SetValues(5, QVariant::fromValue(quintptr(b)));
    }
    row->SetImageIndex(b->State == bsEnabled ? 221 : 498);
    row->SetTexts(0, context);
    // Lines are kept from 0 and shown from 1.
    row->SetTexts(1, QString::number(b->Line + 1));
    row->SetTexts(2, b->Condition);
    row->SetTexts(3, b->EvalExpression);
    row->SetTexts(4, PassesText(*b));
}

void TfmBaseDebug::RemoveBreakpointRow(TBreakpoint* b)
{
    // Walked from the end, because deleting a row moves the later ones up.
    for (int i = tlBreakpoints->Count() - 1; i >= 0; --i)
        if (tlBreakpoints->Items(i)->Values(5).value<quintptr>() == quintptr(b))
            delete tlBreakpoints->Items(i);
}

// ---- Showing

int TfmBaseDebug::CurrentStatementLine(TActivation* a, int* column) const
{
    // Without a current statement or a parsed source the line is -1, and the column stays as the
    // caller set it.
    if (!a || !a->Current || !a->Object->ParserContext)
        return -1;
    const QPoint p = PositionOf(a->Object->ParserContext->Text(), a->Current->StartPos);
    if (column)
        *column = p.x();
    return p.y();
}

int TfmBaseDebug::ExecutionLine() const
{
    return frmEdit->smmEdit()->DebugLine();
}

void TfmBaseDebug::ShowSource(TIFObjectSaveContext* object)
{
    // Both tests are needed: the name alone would not show whether the editor still holds this
    // object's breakpoint set. If both match, the text and marks are in place and nothing is
    // loaded again.
    if (FShownSourceOf == object->Name && frmEdit->smmEdit()->Breakpoints() == BreakpointsOf(object->Name))
        return;
    FShownSourceOf = object->Name;
    frmEdit->SetReadOnly(false);
    frmEdit->SetText(object->ParserContext->Text());
    frmEdit->SetReadOnly(true);
    MarkStatementLines(object);
}

void TfmBaseDebug::SelectSourcePage(const QString& name, int32_t kind)
{
    // One tab per context seen so far, known by its name and kind.
    int tab = -1;
    // The name alone is not enough, because objects of different kinds can share one.
    for (int i = 0; i < tcEdit->count() && tab < 0; ++i)
        if (tcEdit->tabText(i) == name && tcEdit->tabData(i).toInt() == kind)
            tab = i;
    // Selecting a tab raises currentChanged, which would ask for a navigation to the source that
    // is being shown right now.
    const QSignalBlocker block(tcEdit);
    if (tab < 0) {
        tab = tcEdit->addTab(name);
        tcEdit->setTabData(tab, kind);
    }
    tcEdit->setCurrentIndex(tab);
    // With a single page there is nothing to choose, so the tabs are hidden.
    tcEdit->setVisible(tcEdit->count() > 1);
}

bool TfmBaseDebug::IsOutermost(const TActivation* activation) const
{
    // The last entry of the stack is the object the session was started with; the calls made from
    // it stand before it. An empty stack has no outermost activation.
    const int count = FEngine.CallStack().Count();
    return activation && count > 0 && activation == FEngine.CallStack().At(count - 1);
}

TActivation* TfmBaseDebug::DisplayedActivation() const
{
    // A source opened without a call has no activation to offer. Otherwise the remembered one is
    // looked for in the stack, since it may have returned in the meantime. Only pointers are
    // compared, so a stale one is never followed, and the top activation takes its place.
    if (FShownObject)
        return nullptr;
    if (FShown)
        for (int i = 0; i < FEngine.CallStack().Count(); ++i)
            if (FEngine.CallStack().At(i) == FShown)
                return FShown;
    return FEngine.Top();
}

void TfmBaseDebug::ReturnToTop()
{
    // Nothing is redrawn when the top activation is on display already.
    TActivation* top = FEngine.Top();
    if (FShown || FShownObject || (top && FDisplayedName != top->Object->Name))
        ShowDisplayedContext();
}

void TfmBaseDebug::ShowDisplayedContext()
{
    TActivation* a = FEngine.Top();
    if (!a) {
        // With nothing on the stack the last source stays readable without an execution line, and
        // the results are still brought up to date.
        frmEdit->smmEdit()->ShowDebugLine(-1, 0);
        FillCallStack();
        FillResults();
        UpdateActions();
        return;
    }
    // Both are cleared before the pages are filled, because DisplayedActivation goes by them, and
    // through it the variables page and the mark in the call stack.
    FShown = nullptr;
    FShownObject = nullptr;
    ShowContextSource(a->Object, a);
    FillVariablesPage();
    FillWatchesPage();
    FillResults();
    FillCallStack();
    // While there is no last statement, the text on that page is left alone.
    if (!FEngine.LastStatement().isEmpty()) {
        frmLastStatement->SetReadOnly(false);
        frmLastStatement->SetText(FEngine.LastStatement());
        frmLastStatement->SetReadOnly(true);
    }
    UpdateActions();
}

void TfmBaseDebug::RefreshValues()
{
    // In a run the worker may be changing the variables; the page is filled again when the run
    // ends.
    if (FRunning)
        return;
    FillVariablesPage();
}

void TfmBaseDebug::FillVariablesPage()
{
    TActivation* a = DisplayedActivation();
    tlParams->Clear();
    // A source opened without a call has no variables of its own, so the object's templates supply
    // the rows.
    const std::vector<TVarInfo>* variables = a ? &a->Variables : FShownObject ? &FShownObject->Templates : nullptr;
    if (!variables)
        return;
    for (const TVarInfo& v : *variables) {
        if (v.Name == DbKeyVariable)
            continue;
        TcxTreeListNode* n = tlParams->Add();
        n->SetTexts(0, v.Name);
        n->SetTexts(1, FormatVariableValue(v, FEngine.Format));
        n->SetTexts(2, GetVariableTypeText(v, FEngine.Format.Dialect));
        n->SetTexts(3, GetVariableKindText(v.Kind));
        n->SetImageIndex(v.Kind == TVarInfo::vkInput ? 216 : v.Kind == TVarInfo::vkOutput ? 217 : 215);
    }
}

void TfmBaseDebug::FillWatchesPage()
{
    tlWatches->Clear();
    // Goes from the outermost activation to the latest call. A watched variable of a recursive
    // procedure gets one row for each activation in which its flag is set.
    for (int i = FEngine.CallStack().Count() - 1; i >= 0; --i) {
        TActivation* a = FEngine.CallStack().At(i);
        for (const TVarInfo& v : a->Variables) {
            if (!v.Watched)
                continue;
            TcxTreeListNode* n = tlWatches->Add();
            n->SetTexts(0, v.Name);
            n->SetTexts(1, a->Object->Name);
            n->SetTexts(2, FormatVariableValue(v, FEngine.Format));
            n->SetTexts(3, GetVariableTypeText(v, FEngine.Format.Dialect));
            n->SetTexts(4, GetVariableKindText(v.Kind));
        }
    }
}

void TfmBaseDebug::FillResults()
{
    const QStringList& columns = FEngine.ResultColumns();
    // Columns are added but never taken away: those left over from a wider result are hidden and
    // used again later. Column 0 is the fixed one, so result column i - 1 is shown in column i.
    // With two result columns, columns 1 and 2 are visible.
    while (tlResults->ColumnCount() < columns.size() + 1)
        tlResults->CreateColumn()->SetWidth(70);
    for (int i = 1; i < tlResults->ColumnCount(); ++i) {
        tlResults->Columns(i)->SetCaption(i - 1 < columns.size() ? columns[i - 1] : QString());
        tlResults->Columns(i)->SetVisible(i - 1 < columns.size());
    }
    tsResult->SetTabVisible(!columns.isEmpty());
    const QList<QStringList>& rows = FEngine.Results();
    // Surplus rows go first, from the end. What remains is taken as already filled, and only the
    // new rows are added below, so a refresh after each step does not rebuild a long result.
    while (tlResults->Count() > rows.size())
        delete tlResults->Items(tlResults->Count() - 1);
    for (int r = tlResults->Count(); r < rows.size(); ++r) {
        TcxTreeListNode* n = tlResults->Add();
        for (int c = 0; c < rows[r].size(); ++c)
            n->SetTexts(c, rows[r][c]);
    }
}

void TfmBaseDebug::FillCallStack()
{
    tlStack->Clear();
    for (int i = 0; i < FEngine.CallStack().Count(); ++i) {
        TActivation* a = FEngine.CallStack().At(i);
        QString text = a->Object->Name;
        // Triggers have no argument list and appear by name alone. A procedure P with the inputs 1
        // and 2 reads P(1, 2), and one without inputs P().
        if (a->Object->Kind != dokTrigger && a->Object->Kind != dokDatabaseTrigger) {
            QStringList values;
            for (const TVarInfo& v : a->Variables)
                if (v.Kind == TVarInfo::vkInput)
                    values << FormatVariableValue(v, FEngine.Format);
            text += QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        TcxTreeListNode* n = tlStack->Add();
        n->SetTexts(0, text);
        // The icon marks the activation on display, so the list is filled again whenever another
        // one is chosen.
        n->SetImageIndex(a == DisplayedActivation() ? 233 : -1);
    }
}

// ---- Navigation

void TfmBaseDebug::RequestNavigation(const TNavigation& target)
{
    // A request replaces the one still waiting and starts the interval again, so of several quick
    // clicks only the last is carried out.
    Timer->stop();
    FNavigation = target;
    Timer->start();
}

bool TfmBaseDebug::NavigationPending() const
{
    return Timer->isActive();
}

void TfmBaseDebug::SourcePageChanged(int index)
{
    // The index is -1 when no tab is left.
    if (index < 0)
        return;
    TNavigation target;
    target.Name = tcEdit->tabText(index);
    target.Kind = tcEdit->tabData(index).toInt();
    RequestNavigation(target);
}

void TfmBaseDebug::Navigate()
{
    Timer->stop();
    // The target is taken out and cleared first, so that a request made while this one is carried
    // out is not wiped out at the end.
    const TNavigation target = FNavigation;
    FNavigation = {};
    // The engine is not read while a worker uses it; a Run moves the display itself.
    if (tcEdit->currentIndex() < 0 || FRunning || FEngine.Stepping())
        return;
    TCallStack& stack = FEngine.CallStack();
    TActivation* activation = nullptr;
    // The search narrows down step by step: the very activation asked for, then the first one with
    // the name and kind, then an object the stack knows by name, and last a procedure that the
    // engine loads only to show it. A kind below 0 fits any kind.
    if (target.Activation >= 0 && target.Activation < stack.Count())
        activation = stack.At(target.Activation);
    for (int i = 0; i < stack.Count() && !activation; ++i)
        if (stack.At(i)->Object->Name == target.Name &&
            (target.Kind < 0 || stack.At(i)->Object->Kind == target.Kind))
            activation = stack.At(i);
    TIFObjectSaveContext* object = activation ? activation->Object : stack.FindByName(target.Name);
    if (!object && (target.Kind < 0 || target.Kind == dokProcedure))
        object = FEngine.LoadForDisplay(target.Name);
    if (!object || !object->ParserContext) {
        const QString text = QStringLiteral("Can't load object ") + target.Name;
        if (OnShowError)
            OnShowError(text);
        else
            ShowErrorText(text);
        UpdateActions();
        return;
    }
    ShowContextOf(object, activation);
    TSQLUniMemo* memo = frmEdit->smmEdit();
    // Comes after ShowContextOf, which may have put the caret on the execution line. The error
    // mark follows the caret move because such a move clears it.
    if (target.Line >= 0)
        memo->SetCaretPos(QPoint(std::max(0, target.Column), target.Line));
    if (target.ErrorMark && target.Line >= 0)
        memo->ShowErrorLine(target.Line, std::max(0, target.Column));
    if (target.Breakpoint && ShowBreakpointProps(target.Breakpoint, this, object->Name))
        UpdateBreakpointRow(target.Breakpoint, object->Name);
    memo->setFocus();
    UpdateActions();
}

void TfmBaseDebug::ShowContextOf(TIFObjectSaveContext* object, TActivation* activation)
{
    // The top activation takes the full refresh, which also forgets any other choice. For others
    // only the source, the variables and the mark in the call stack change.
    if (activation && activation == FEngine.Top()) {
        ShowDisplayedContext();
        return;
    }
    // At most one of the two is set: FShown for an activation on the stack, FShownObject for a
    // source without one.
    FShown = activation;
    FShownObject = activation ? nullptr : object;
    ShowContextSource(object, activation);
    FillVariablesPage();
    FillCallStack();
}

void TfmBaseDebug::ShowContextSource(TIFObjectSaveContext* object, TActivation* activation)
{
    ShowSource(object);
    if (FDisplayedName != object->Name) {
        FDisplayedName = object->Name;
        UpdateCaption();
    }
    SelectSourcePage(object->Name, object->Kind);
    int column = 0;
    // Without an activation the line is -1, which hides the execution line and leaves the caret
    // where it is.
    const int line = CurrentStatementLine(activation, &column);
    frmEdit->smmEdit()->ShowDebugLine(line, column);
    if (line >= 0)
        frmEdit->smmEdit()->SetCaretPos(QPoint(column, line));
}

void TfmBaseDebug::CloseSourcePage(int index)
{
    if (index < 0 || index >= tcEdit->count() || FRunning || FState == dsBusy)
        return;
    // The page of the debugged object itself stays open for the whole session.
    if (tcEdit->tabText(index) == FName && tcEdit->tabData(index).toInt() == FKind)
        return;
    // The page that becomes selected is shown through the tab change.
    tcEdit->removeTab(index);
    tcEdit->setVisible(tcEdit->count() > 1);
    UpdateActions();
}

void TfmBaseDebug::CloseOtherSourcePages()
{
    if (FRunning || FState == dsBusy)
        return;
    const int keep = tcEdit->currentIndex();
    // Removing tabs can change the current index, and the signal would ask for a navigation
    // although the source on display stays the same.
    const QSignalBlocker block(tcEdit);
    for (int i = tcEdit->count() - 1; i >= 0; --i)
        if (i != keep && !(tcEdit->tabText(i) == FName && tcEdit->tabData(i).toInt() == FKind))
            tcEdit->removeTab(i);
    tcEdit->setVisible(tcEdit->count() > 1);
    UpdateActions();
}

// ---- Breakpoint list

TBreakpoint* TfmBaseDebug::FocusedBreakpoint(QString* context) const
{
    TcxTreeListNode* n = tlBreakpoints ? tlBreakpoints->FocusedNode() : nullptr;
    if (!n)
        return nullptr;
    if (context)
        *context = n->Texts(0);
    return reinterpret_cast<TBreakpoint*>(n->Values(5).value<quintptr>());
}

void TfmBaseDebug::BreakpointRowCommand(TBreakpoint* b, const QString& context, int state)
{
    // More than a shortcut: the editor's commands below toggle, so enabling a breakpoint that is
    // enabled already would switch it off.
    if (!b || b->State == state)
        return;
    TSQLUniMemo* memo = frmEdit->smmEdit();
    // Both tests must hold for the editor to be showing this breakpoint's source; only then does
    // the line number mean the right line there.
    if (context == FShownSourceOf && memo->Breakpoints() == BreakpointsOf(context)) {
        // Through the editor, whose breakpoint event updates or removes the row.
        if (state == bsAvailable)
            memo->ToggleBreakpoint(b->Line);
        else
            memo->ToggleBreakpointEnabled(b->Line);
        return;
    }
    // The source is not in the editor, so no event will follow; the state, the row and the actions
    // are changed here instead.
    b->SetState(TBreakpointState(state));
    if (state == bsAvailable)
        RemoveBreakpointRow(b);
    else
        UpdateBreakpointRow(b, context);
    UpdateActions();
}

void TfmBaseDebug::ToggleFocusedBreakpointEnabled()
{
    QString context;
    if (TBreakpoint* b = FocusedBreakpoint(&context))
        BreakpointRowCommand(b, context, b->State == bsEnabled ? bsDisabled : bsEnabled);
}

void TfmBaseDebug::DeleteFocusedBreakpoint()
{
    QString context;
    if (TBreakpoint* b = FocusedBreakpoint(&context))
        BreakpointRowCommand(b, context, bsAvailable);
}

void TfmBaseDebug::DeleteAllBreakpoints()
{
    // Walked from the end, because each command can delete its own row.
    for (int i = tlBreakpoints->Count() - 1; i >= 0; --i) {
        TcxTreeListNode* n = tlBreakpoints->Items(i);
        BreakpointRowCommand(reinterpret_cast<TBreakpoint*>(n->Values(5).value<quintptr>()), n->Texts(0),
                             bsAvailable);
    }
}

void TfmBaseDebug::SetAllBreakpoints(bool enabled)
{
    // Here the rows stay, since only the state and icon change, so they can be walked forwards.
    for (int i = 0; i < tlBreakpoints->Count(); ++i) {
        TcxTreeListNode* n = tlBreakpoints->Items(i);
        BreakpointRowCommand(reinterpret_cast<TBreakpoint*>(n->Values(5).value<quintptr>()), n->Texts(0),
                             enabled ? bsEnabled : bsDisabled);
    }
}

// ---- Messages

void TfmBaseDebug::AddDebugMessage(int32_t entryKind, const QString& title, const QString& message,
                                   int line, int column, const QString& details)
{
    TExceptionWithContext record;
    record.Title = title;
    record.Message = message;
    // The details are never left emptier than the message, as the box below the list shows only
    // them.
    record.Details = details.isEmpty() ? message : details;
    record.Line = line;
    record.Column = column;
    record.EntryKind = entryKind;
    // A message belongs to the object on top of the stack. With an empty stack the name stays
    // empty, and a double click on the row does nothing.
    if (TActivation* a = FEngine.Top()) {
        record.ContextName = a->Object->Name;
        record.ContextKind = a->Object->Kind;
    }
    FMessageRecords << record;
    TcxTreeListNode* n = tlMessages->Add();
    n->SetImageIndex(entryKind == mkException ? 288 : entryKind == mkError ? 218 : entryKind == mkEvent ? 284 : 65);
    n->SetTexts(0, record.ContextName);
    n->SetTexts(1, line >= 0 ? QString::number(line + 1) : QString());
    n->SetTexts(2, title);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A row is one line high, so line breaks and runs of blanks become one space: "a\r\n  b" reads
    // "a b". The record keeps the full text.
    n->SetTexts(3, QString(message).replace(blanks, QStringLiteral(" ")).trimmed());
    // Stored before the row gets the focus, because the focus change reads this index to show the
    // details.
    n->SetValues(4, int(FMessageRecords.size() - 1));
    tlMessages->SetFocusedNode(n);
    // Only an error brings its page to the front and moves the caret; other messages are just
    // listed.
    if (entryKind == mkError) {
        Pages->SetActivePage(tsMessages);
        if (line >= 0) {
            // A caret move clears the error mark: the caret goes there first.
            frmEdit->smmEdit()->SetCaretPos(QPoint(std::max(0, column), line));
            frmEdit->smmEdit()->ShowErrorLine(line, std::max(0, column));
        }
    }
}

void TfmBaseDebug::DebugMessage(int kind, const QString& caption, const QString& text, int position)
{
    Q_UNUSED(position);
    // A failed step's error comes with its failure; errors a handler took stay unshown.
    if (kind == mkError)
        return;
    // The place comes from the current statement of the top activation. If there is none the line
    // is -1, and the row shows no number.
    int column = -1;
    const int line = CurrentStatementLine(FEngine.Top(), &column);
    AddDebugMessage(kind, caption, text, line, column);
}

void TfmBaseDebug::GoToFocusedBreakpoint(bool properties)
{
    QString context;
    if (TBreakpoint* b = FocusedBreakpoint(&context)) {
        // The breakpoint may be in a source that is not on display, so the way leads through a
        // navigation. For the properties the breakpoint goes along, and the dialog opens once its
        // source is shown.
        TNavigation target;
        target.Name = context;
        target.Line = b->Line;
        target.Column = 0;
        if (properties)
            target.Breakpoint = b;
        RequestNavigation(target);
    }
}

void TfmBaseDebug::ModifyFocusedVariable()
{
    TActivation* a = DisplayedActivation();
    TcxTreeListNode* n = tlParams->FocusedNode();
    // While a worker may be using the variables a null is passed, and ModifyVariable then returns
    // without opening the dialog.
    ModifyVariable(a, a && n && !FRunning && FState != dsBusy ? a->FindVariable(n->Texts(0)) : nullptr);
}

void TfmBaseDebug::ModifyFocusedWatch()
{
    TcxTreeListNode* n = tlWatches->FocusedNode();
    if (!n || FRunning || FState == dsBusy)
        return;
    TActivation* owner = nullptr;
    for (int i = 0; i < FEngine.CallStack().Count() && !owner; ++i)
        if (FEngine.CallStack().At(i)->Object->Name == n->Texts(1))
            owner = FEngine.CallStack().At(i);
    ModifyVariable(owner, owner ? owner->FindVariable(n->Texts(0)) : nullptr);
}

void TfmBaseDebug::ModifyVariable(const TActivation* owner, TVarInfo* v)
{
    if (!v || !ShowModifyVar(v, FEngine.Format.Dialect))
        return;
    // The debugged object's inputs start the next session with the value.
    if (v->Kind == TVarInfo::vkInput && IsOutermost(owner))
        FInputs.insert(v->Name, v->Value);
    FillVariablesPage();
    FillWatchesPage();
}

void TfmBaseDebug::EvaluateAtCaret()
{
    // The name comes from the displayed activation, whose variables are also the rows of the page,
    // so the matching row can be focused and changed just as after a double click.
    const QString name = VariableUnderCaret();
    if (name.isEmpty() || FRunning || FState == dsBusy)
        return;
    Pages->SetActivePage(tsParams);
    for (int i = 0; i < tlParams->Count(); ++i)
        if (tlParams->Items(i)->Texts(0) == name) {
            tlParams->SetFocusedNode(tlParams->Items(i));
            ModifyFocusedVariable();
            return;
        }
}

void TfmBaseDebug::EditParameters()
{
    if (!aParameters->isEnabled())
        return;
    TActivation* a = DisplayedActivation();
    if (!a)
        return;
    const bool trigger = a->Object->Kind == dokTrigger;
    if (!trigger && a->Object->Kind != dokProcedure && a->Object->Kind != dokScriptBlock)
        return;
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    const TIFTypeServer server = TIFTypeServer::Of(database);
    // The dialog works on a copy of the inputs. Nothing reaches the variables until it has been
    // accepted.
    std::unique_ptr<TIFParameters> parameters(TIFParameters::Create<TIFInputParameter>(nullptr));
    for (const TVarInfo& v : a->Variables) {
        if (v.Kind != TVarInfo::vkInput || v.Name == DbKeyVariable)
            continue;
        TIFParameter* p = parameters->Add();
        p->SetName(v.Name.toUtf8());
        TIFFieldData* type = p->GetDataType();
        int precision = v.Precision;
        TIFFieldType ib = FieldTypeCodeToDataType(v.FieldType, v.Scale, v.SubType, precision, server);
        // A type without a counterpart is edited as text.
        if (ib == ibftUnknown)
            ib = ibftVarchar;
        type->SetDataType(ib);
        type->SetScale(v.Scale);
        type->SetSubType(v.SubType);
        type->SetPrecision(precision);
        if (ib == ibftChar || ib == ibftVarchar)
            type->SetCharacterLen(v.Size);
        // An invalid and a null value both mean NULL; the dialog gets one form for them.
        p->SetValue(v.Value.isValid() && !v.Value.isNull() ? v.Value : QVariant::fromValue(nullptr));
    }
    // A trigger offers the events of its definition, the one it runs with chosen.
    TTriggerEvents events = trigger ? a->Object->TriggerEvents : 0;
    int chosen = -1;
    // The three event bits are tried in turn, and the first one set is preselected; -1 means none.
    for (int e = 0; trigger && e < 3 && chosen < 0; ++e)
        if (FEngine.TriggerEvents() & TriggerEventBit(e))
            chosen = e;
    bool ok = false;
    const QString caption = GetDatabase() ? QString::fromUtf8(GetDatabase()->GetAlias()) : QString();
    if (OnEditParameters)
        ok = OnEditParameters(parameters.get(), events);
    else if (trigger)
        ok = EditInputParams(parameters.get(), events, false, FName, chosen, caption, this);
    else
        ok = EditInputParams(parameters.get(), false, FName, caption, this);
    if (!ok)
        return;
    // Kept in FEvents as well, because the next start passes them to the engine again. If no event
    // is left, the earlier choice stays.
    if (trigger && events) {
        FEvents = events;
        FEngine.SetTriggerEvents(events);
    }
    // In dialect 3 quoted names keep their case, so "Id" and ID can be two variables and names
    // have to match exactly. In lower dialects case makes no difference.
    const bool exact = FEngine.Format.Dialect >= 3;
    const bool outermost = IsOutermost(a);
    for (int32_t i = 0; i < parameters->Count(); ++i) {
        TIFParameter* p = parameters->GetItem(i);
        const QString name = QString::fromUtf8(p->GetName());
        for (TVarInfo& v : a->Variables) {
            if (v.Kind != TVarInfo::vkInput || (exact ? v.Name != name : v.Name.compare(name, Qt::CaseInsensitive) != 0))
                continue;
            const QVariant value = p->GetValue();
            // NULL goes back as an invalid value, the reverse of the conversion made for the
            // dialog.
            v.Value = value.isValid() && !value.isNull() ? value : QVariant();
            if (outermost)
                FInputs.insert(v.Name, v.Value);
        }
    }
    FillVariablesPage();
    FillWatchesPage();
    // The call stack shows the values of the inputs, so it has to follow the change.
    FillCallStack();
}

// ---- Actions and keys

QString TfmBaseDebug::VariableUnderCaret() const
{
    return VariableAt(frmEdit->smmEdit()->CaretPos());
}

QString TfmBaseDebug::VariableAt(const QPoint& p) const
{
    TActivation* a = DisplayedActivation();
    // Names are looked up in the displayed activation, which makes sense only while the editor
    // shows that activation's source.
    if (!a || FDisplayedName != a->Object->Name)
        return {};
    TSQLUniMemo* memo = frmEdit->smmEdit();
    const QStringList lines = memo->Text().split(QLatin1Char('\n'));
    if (p.y() < 0 || p.y() >= lines.size())
        return {};
    const QString& line = lines[p.y()];
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    // The position may lie beyond the end of the line and is drawn back to it.
    int start = std::min<int>(p.x(), int(line.size()));
    int end = start;
    // In "x = v_sum + 1" with column 6, start moves back to 4 and end forward to 9, which gives
    // V_SUM. A caret right behind a word still finds it, because the first loop looks to the left.
    while (start > 0 && word(line[start - 1]))
        --start;
    while (end < line.size() && word(line[end]))
        ++end;
    const QString name = line.mid(start, end - start).toUpper();
    if (name.isEmpty())
        return {};
    // The variable's own spelling is returned, so callers can hand it to FindVariable whatever
    // case the source uses.
    for (const TVarInfo& v : a->Variables)
        if (v.Name.compare(name, Qt::CaseInsensitive) == 0)
            return v.Name;
    return {};
}

void TfmBaseDebug::AddWatchAtCaret()
{
    const QString name = VariableUnderCaret();
    if (name.isEmpty())
        return;
    // A name is found only when there is a displayed activation, so the pointer is not null here.
    if (TVarInfo* v = DisplayedActivation()->FindVariable(name))
        v->Watched = true;
    FillWatchesPage();
}

void TfmBaseDebug::UpdateActions()
{
    // Before BuildActions has run there is nothing to enable.
    if (!aRun)
        return;
    // This leaves Ready and Paused, the two states from which a session can go on.
    const bool idle = !FRunning && FState != dsBusy && FState != dsFinished && FState != dsError &&
                      FState != dsClosing;
    const bool current = FEngine.CurrentStatement() != nullptr;
    aPause->setEnabled(FRunning);
    // Depends on the transaction and not on idle: when the session has finished or failed, its
    // work can still be committed as long as the transaction is open and no step is under way.
    aCommit->setEnabled(!FEngine.Stepping() && FEngine.InDebugTransaction());
    aRun->setEnabled(idle);
    aTraceEmbedded->setEnabled(idle);
    for (TAction* a : {aTraceInto, aStepOver, aUntilReturn, aRunToCursor})
        a->setEnabled(idle && current);
    aToggleBreakpoint->setEnabled(FState != dsBusy || !FRunning);
    aReset->setEnabled(true);
    aAddWatch->setEnabled(!FRunning && FState != dsBusy && !VariableUnderCaret().isEmpty());
    aDeleteWatch->setEnabled(tlWatches->Count() > 0);
    aWatchSelection->setEnabled(!FRunning && FState != dsBusy && FEngine.Top() != nullptr);
    aDeleteAllWatches->setEnabled(tlWatches->Count() > 0);
    // Evaluate needs the same as Add Watch, a known variable under the caret and no work in
    // progress.
    aEvaluate->setEnabled(aAddWatch->isEnabled());
    aParameters->setEnabled(idle && FKind != dokDatabaseTrigger && FEngine.Top() != nullptr);
    TBreakpoint* focused = FocusedBreakpoint();
    aToggleBreakpointStyle->setEnabled(focused != nullptr);
    aToggleBreakpointStyle->setChecked(focused && focused->State == bsEnabled);
    aBreakpointProperties->setEnabled(focused && !FRunning && FState != dsBusy);
    aDeleteBreakpoint->setEnabled(focused != nullptr);
    for (TAction* a : {aDeleteAllBreakpoints, aEnableAllBreakpoints, aDisableAllBreakpoints})
        a->setEnabled(tlBreakpoints->Count() > 0);
    const int page = tcEdit->currentIndex();
    const bool own = page >= 0 && tcEdit->tabText(page) == FName && tcEdit->tabData(page).toInt() == FKind;
    aClosePage->setEnabled(page >= 0 && !own && !FRunning && FState != dsBusy);
    aCloseOther->setEnabled(tcEdit->count() > 2 || (tcEdit->count() == 2 && !own && !FRunning));
    QString state;
    switch (FState) {
    case dsReady: state = QStringLiteral("Ready"); break;
    case dsBusy: state = FRunning ? QStringLiteral("Running") : QStringLiteral("Busy"); break;
    case dsFinished: state = QStringLiteral("Finished"); break;
    case dsPaused: state = QStringLiteral("Paused"); break;
    case dsError: state = QStringLiteral("Error"); break;
    case dsClosing: state = QStringLiteral("Closing"); break;
    }
    stStatus->SetPanelText(0, state);
}

TAction* TfmBaseDebug::KeyAction(const QKeyEvent* key) const
{
    // Other modifier bits, such as the one for the keypad, are masked out, since the tests below
    // compare for equality.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    TAction* target = nullptr;
    switch (key->key()) {
    case Qt::Key_F8:
        target = mods == Qt::NoModifier      ? aStepOver
                 : mods == Qt::ShiftModifier ? aUntilReturn
                 : mods == Qt::ControlModifier ? aToggleBreakpoint
                                               : nullptr;
        break;
    case Qt::Key_F9:
        target = mods == Qt::NoModifier ? aRun : nullptr;
        break;
    case Qt::Key_F7:
        target = mods == Qt::NoModifier ? aTraceInto : nullptr;
        break;
    case Qt::Key_F4:
        target = mods == Qt::NoModifier ? aRunToCursor : mods == Qt::ControlModifier ? aCloseDebugger : nullptr;
        break;
    case Qt::Key_F2:
        target = mods == Qt::ControlModifier ? aReset : nullptr;
        break;
    case Qt::Key_P:
        target = mods == (Qt::ControlModifier | Qt::ShiftModifier) ? aParameters : nullptr;
        break;
    case Qt::Key_F5:
        target = mods == Qt::ControlModifier ? aAddWatch : nullptr;
        break;
    // Ctrl pressed by itself already pauses a run, so the P of Ctrl+P is not waited for.
    case Qt::Key_Control:
        target = FRunning ? aPause : nullptr;
        break;
    default:
        break;
    }
    // For a disabled action the key is not taken and goes on to the control that has the focus.
    return target && target->isEnabled() ? target : nullptr;
}

bool TfmBaseDebug::eventFilter(QObject* watched, QEvent* event)
{
    TSQLUniMemo* memo = frmEdit->smmEdit();
    if (event->type() == QEvent::ToolTip && watched == memo->viewport()) {
        // A variable of the context on display shows its value.
        auto* help = static_cast<QHelpEvent*>(event);
        // Scintilla gives -1 when the mouse is not close to a character, so no tip appears beside
        // the text. While the worker is busy there is none either, because the values may be
        // changing.
        const long position = long(memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                                       long(help->pos().x()), long(help->pos().y())));
        const QString name = position >= 0 && !FRunning && FState != dsBusy
                                 ? VariableAt(memo->StrPosToCaretPos(memo->PositionToOffset(position)))
                                 : QString();
        TActivation* a = name.isEmpty() ? nullptr : DisplayedActivation();
        if (TVarInfo* v = a ? a->FindVariable(name) : nullptr)
            QToolTip::showText(help->globalPos(), name + QStringLiteral(" = ") + FormatVariableValue(*v, FEngine.Format),
                               memo->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    // The window's keys go before the controls' and before shortcuts of other windows.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TAction* target = KeyAction(key)) {
            // An accepted ShortcutOverride tells Qt to deliver the key as a plain key press
            // instead of matching it against shortcuts. The action runs only on that key press, so
            // once and not twice.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                target->trigger();
            return true;
        }
    }
    return TfmBaseDBDepend::eventFilter(watched, event);
}

void TfmBaseDebug::keyPressEvent(QKeyEvent* event)
{
    // Takes the keys that reach the window itself, for example when the focus is in a control
    // without the filter.
    if (TAction* target = KeyAction(event)) {
        target->trigger();
        return;
    }
    TfmBaseDBDepend::keyPressEvent(event);
}

bool TfmBaseDebug::FormCloseQuery()
{
    if (FRunning || FState == dsBusy) {
        if (!Confirm(Loc("sDebugInProgress", DebugInProgress)))
            return false;
        // Asked only after the question, because the statement may have ended while the dialog was
        // open; the window can then close at once.
        if (FEngine.Stepping()) {
            // The window closes once the statement in progress has been cancelled.
            FState = dsClosing;
            FRunning = false;
            FEngine.RequestStop();
            FEngine.CancelStatement();
            // This close is refused. The state dsClosing makes StepDone or BreakpointEvaluated
            // call close() again when the worker has ended.
            return false;
        }
    }
    return true;
}

// ---- Opening

TfmBaseDebug* OpenDebugWindow(TMetaDatabase* database, int32_t kind, const QString& name,
                              const QVariantMap& inputs, const QString& source)
{
    // A window whose close was accepted waits for its deletion: it is not shown again.
    for (TfmBaseDebug* w : OpenWindows())
        if (!w->HasVisualState(vsClosing) && w->DebuggedName() == name && w->DebuggedKind() == kind) {
            // An open window for the object is only brought to the front; its session goes on, and
            // the inputs and source given here are not used.
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
            return w;
        }
    QString text = source;
    // The explorer's request for a trigger or procedure carries no text: the model has it.
    if (text.trimmed().isEmpty())
        if (auto* db = qobject_cast<TIFDatabase*>(database))
            text = TIFDebugModel(db).ObjectSource(kind, name);
    auto* window = CreateForm<TfmDebug>();
    // The database, the object and the inputs have to be in place before StartDebugging, which
    // reads them.
    window->SetDatabase(database);
    window->SetDebugged(kind, name, text);
    window->SetInputValues(inputs);
    if (!window->StartDebugging()) {
        // Copied before the window is deleted, since the message lives in it. The window has not
        // been shown yet, so this is how the user learns why the start failed.
        const QString message = window->Messages().isEmpty() ? QString() : window->Messages().last().Message;
        delete window;
        if (!message.isEmpty())
            ShowErrorText(message);
        return nullptr;
    }
    window->resize(900, 640);
    window->show();
    return window;
}

void InstallDebugWindows()
{
    InstallModifyVariable();
    // The factory's request carries no name and gets a bare window; the editors' and the
    // explorer's requests open (or raise) the object's window.
    RegisterFormCreator(creators::kDebugWindow, [](TDebugRequest& request) -> QObject* {
        if (request.Name.isEmpty() && !request.Kind)
            return CreateForm<TfmDebug>();
        TMetaDatabase* database = request.Database;
        const int32_t kind = DebugKindOf(request.Kind);
        QString name = request.Name;
        // An explorer path ends in the object's name.
        if (name.contains(QLatin1Char('\\')))
            name = name.section(QLatin1Char('\\'), -1);
        QVariantMap inputs;
        // Inputs that are NULL are left out, so only real values are handed to the session.
        if (auto* given = qobject_cast<TIFParameters*>(request.Inputs))
            for (int32_t i = 0; i < given->Count(); ++i)
                if (TIFParameter* p = given->GetItem(i); p && !p->GetValue().isNull())
                    inputs.insert(QString::fromUtf8(p->GetName()), p->GetValue());
        return OpenDebugWindow(database, kind, name, inputs, request.Text);
    });
    // "Breakpoint Properties..." of an edit frame in debug mode: inside the debugger the server
    // checks the texts, elsewhere any text is taken.
    EditFrameHooks().BreakpointProperties = [](QWidget* frame, int line) {
        auto* edit = qobject_cast<TEditFrame*>(frame);
        TBreakpoint* b = edit ? edit->smmEdit()->GetBreakpointAt(line) : nullptr;
        // A line that could take a breakpoint has an entry too, but without properties to edit.
        if (!b || (b->State != bsEnabled && b->State != bsDisabled))
            return;
        TfmBaseDebug* debugger = nullptr;
        // Climbs from the edit frame through its parents; if no debugger is found, the frame
        // belongs to an ordinary editor.
        for (QWidget* w = frame; w && !debugger; w = w->parentWidget())
            debugger = qobject_cast<TfmBaseDebug*>(w);
        if (ShowBreakpointProps(b, debugger ? static_cast<QWidget*>(debugger) : frame->window(),
                                debugger ? debugger->DisplayedName() : QString()) &&
            debugger)
            debugger->BreakpointChanged(b);
    };
}

void RemoveDebugWindows()
{
    // The hook and the creators are application-wide, so they are taken back together and later
    // requests no longer reach the debugger.
    UnregisterFormCreator(creators::kCreateModifyVariable);
    EditFrameHooks().BreakpointProperties = nullptr;
    UnregisterFormCreator(creators::kDebugWindow);
}

} // namespace harlock
