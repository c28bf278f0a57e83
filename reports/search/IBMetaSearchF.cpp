/*
 * Runs a metadata search in a worker and shows its hits as a tree of kinds, objects and
 * occurrences beside the object's DDL. ShowMetaSearch gives the window its request and database;
 * SetDatabase starts the thread, posted events fill the tree and SearchFinished closes the run.
 * FSerial ties messages to their run, so leftovers of a replaced search are dropped. The drop-down
 * holds a twin of the tree, matched by row position, so rows must go into both in the same order.
 * FSyncingTwin and FListingMatches quiet the selection handlers while code moves the focus.
 */
#include "reports/search/IBMetaSearchF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Exception.h"
#include "platform/fib/FibDatabase.h"
#include "reports/search/SearchMetadataThread.h"
#include "servers/BaseServer.h"
#include "services/MonitorWindowSupport.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/DeferredRequest.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FindTextF.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>

namespace harlock {

namespace {

// The QPointer turns null once the window is destroyed, and ShowMetaSearch then creates a new one.
QPointer<TfmIBMetaSearch>& Global()
{
    static QPointer<TfmIBMetaSearch> window;
    return window;
}

// An occurrence row keeps its place in the DDL text.
constexpr int MatchOffsetRole = Qt::UserRole + 1;
constexpr int MatchLengthRole = Qt::UserRole + 2;
// A kind row keeps its object group.
constexpr int GroupRole = Qt::UserRole + 3;

QString Format(const char* key, const char* format, const QVariantList& args)
{
    return LocalizeFormat(QString::fromLatin1(key), QString::fromUtf8(format), args);
}

// The line around an occurrence, without its breaks and surrounding blanks.
QString OccurrenceLine(const QString& text, qsizetype at)
{
    // The position is zero-based. In "A\r\n  B = 1\r\n" with position 7, the walk stops at 3 and
    // 10, and the trimmed result is "B = 1".
    qsizetype from = at;
    while (from > 0 && text[from - 1] != u'\n' && text[from - 1] != u'\r')
        --from;
    qsizetype to = at;
    while (to < text.size() && text[to] != u'\n' && text[to] != u'\r')
        ++to;
    return text.mid(from, to - from).trimmed();
}

} // namespace

TfmIBMetaSearch::TfmIBMetaSearch(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmIBMetaSearch"));
    SetObjectName(GetWindowText());
    resize(860, 560);
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    layout->setSpacing(0);
    paScriptHeader = Named("paScriptHeader", new QLabel(ClientPanel()));
    paScriptHeader->setMargin(3);
    layout->addWidget(paScriptHeader);
    frmDDL = Named("frmDDL", new TBaseDDLFrame(ClientPanel()));
    // The cancel button does not wait: the worker is told to stop, and its end arrives later
    // through OnTerminate.
    frmDDL->SetCancelHandler([this](TWaitingFrame*) { StopSearch(false); });
    layout->addWidget(frmDDL, 1);

    auto* status = Named("sbStatus", new QWidget(ClientPanel()));
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(4, 2, 4, 2);
    laStatus = Named("laStatus", new QLabel(status));
    row->addWidget(laStatus, 1);
    pbProgress = Named("pbProgress", new QProgressBar(status));
    pbProgress->setMaximumWidth(180);
    pbProgress->setTextVisible(false);
    pbProgress->hide();
    row->addWidget(pbProgress);
    layout->addWidget(status);

    tlResults = Named("tlResults", new TcxTreeList(this));
    tlResults->CreateColumn(QString(), QStringLiteral("tlResultsData"));
    tlResults->setHeaderHidden(true);
    tlResults->SetEditing(false);
    tlResults->setIndentation(14);
    // One column as wide as its widest row; the tree scrolls sideways.
    tlResults->header()->setStretchLastSection(false);
    tlResults->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (dmImages() && dmImages()->ImageList)
        tlResults->SetImages(dmImages()->ImageList);

    BuildActions();
    ngExplorer = NavBar()->AddGroup(QStringLiteral("ngExplorer"), Loc("sExplorer", "Explorer"));
    ngExplorer->SetControl(tlResults, 320);
    // The results take what the other groups leave of the bar, at least 100 pixels.
    ngExplorer->OnCalcClientHeight = [this](TNavBarGroup*) {
        // Adds up the visible children of the bar that are neither the tree nor a holder of it. A
        // bar 600 high with 150 taken by others leaves 600 - 150 - 4 = 446.
        int others = 0;
        for (QWidget* child : NavBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isAncestorOf(tlResults) && child != tlResults)
                others += child->height();
        return std::max(100, NavBar()->height() - others - 4);
    };
    ngExplorer->SetVisible(false);

    // Keeps the drop-down in step with the tree. While FSyncingTwin is set, the change came from
    // code that handles the rest itself; while FListingMatches is set, the twin still follows but
    // no display is started.
    connect(tlResults, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (FSyncingTwin)
            return;
        auto* node = static_cast<TcxTreeListNode*>(current);
        ChooseTwinOf(node);
        if (!FListingMatches)
            ResultNodeFocused(node);
    });
    connect(tlResults, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenNodeObject(static_cast<TcxTreeListNode*>(item)); });
    // Each start begins the half second anew, so moving quickly through the rows reads just the
    // definition the user stops at. Kind rows and the root show nothing.
    Timer.setSingleShot(true);
    Timer.setInterval(500);
    connect(&Timer, &QTimer::timeout, this, [this] {
        TcxTreeListNode* node = tlResults->FocusedNode();
        if (node && node->Level() > lvGroup)
            ShowResultNode(node);
    });
    FRequest = FindInfo();
    UpdateSearchActions(false);
}

TfmIBMetaSearch::~TfmIBMetaSearch()
{
    // Nothing of a running search reaches the window any more, and the result tree, which
    // the navigation bar holds, tells nothing while it goes.
    Timer.stop();
    tlResults->disconnect(this);
    tlcResults->OnEditValueChanged = nullptr;
    FThread.reset();
    delete tlResults;
    tlResults = nullptr;
    // Gone before the toolbar's item, which would hand it back to this window while it goes.
    delete tlcResults;
    tlcResults = nullptr;
    // Cleared here, early in the destruction, so that CurrentMetaSearch stops handing out a window
    // that is going away.
    if (Global() == this)
        Global() = nullptr;
}

void TfmIBMetaSearch::BuildActions()
{
    TBar* bar = BuildMonitorBars(this, FBars, QStringLiteral("Tool Bar"), QStringLiteral("ngSearch"),
                     Loc("sSearchMetadata", "Search in Metadata"),
                     {
                         {&aSearch, "aSearch", "Search...", "Search", nullptr,
                          [this] {
                              // The dialog starts from this window's database rather than the one
                              // left by an earlier search.
                              MetaSearchOptions().Database = GetDatabase();
                              ShowFindObjectDialog(this, true, nullptr);
                          }},
                         {&aNextMatch, "aNextMatch", "Next Search Match", "Next search match", "F3",
                          [this] { GoToNextMatch(); }},
                     });
    tlcResults = new TcxTreeListComboBox(this, QStringLiteral("tlcResults"));
    tlcResults->Properties()->SetDropDownListStyle(lsFixedList);
    tlcResults->Properties()->SetDropDownRows(20);
    tlcResults->Properties()->SetDropDownWidth(400);
    tlcResults->Properties()->SetDropDownSizeable(true);
    if (dmImages() && dmImages()->ImageList)
        tlcResults->Properties()->SetImages(dmImages()->ImageList);
    tlcResults->Tree()->setHeaderHidden(true);
    tlcResults->setFixedWidth(300);
    auto* results = FBars->AddItem<TBarControlContainerItem>(QStringLiteral("bccResults"));
    results->SetCaption(Loc("sResults", "Results"));
    results->SetWidth(300);
    results->SetHostedControl(tlcResults);
    bar->ItemLinks().Add(results, true);
    tlcResults->OnEditValueChanged = [this](TcxCustomTreeListComboBox*) { TwinChosen(); };
}

QString TfmIBMetaSearch::GetWindowText() const
{
    return Loc("sSearchMetadata", "Search in Metadata");
}

void TfmIBMetaSearch::UpdateCaption()
{
    QString inner = QStringLiteral("[%1]").arg(FRequest.FindText);
    if (TMetaDatabase* database = GetDatabase())
        inner += QStringLiteral(" - [%1]").arg(QString::fromUtf8(database->GetAlias()));
    QString caption = Format("sMetaSearchCaption", "Search In Metadata - %s", {inner});
    if (Searching())
        caption = QStringLiteral("%1 - %2%").arg(caption, FPercentText);
    // Both values go in through one arg call, so a search text that itself contains "%2" is not
    // taken for a place to fill.
    setWindowTitle(caption);
}

bool TfmIBMetaSearch::CanChangeDatabase() const
{
    // The running worker was created for the current database, so the choice stays locked until it
    // is over.
    return !Searching();
}

void TfmIBMetaSearch::SetRequest(const TSearchInfo& request)
{
    // Compared before the assignment, because SetDatabase needs to know whether this request
    // differs from the previous one.
    FRequestUnchanged = SameSearchInfo(request, FRequest);
    FRequest = request;
}

void TfmIBMetaSearch::SetDatabase(TMetaDatabase* database)
{
    // Asking again for the same search just leaves its results in place. An interrupted search, a
    // changed request or a window that has not searched yet goes on to a new run.
    if (database == GetDatabase() && FRequestUnchanged && !FInterrupted && FThread)
        return;
    TfmBaseDBDependTool::SetDatabase(database);
    frmDDL->SetDatabase(GetDatabase());
    MetaSearchOptions().Database = GetDatabase();
    UpdateCaption();
    if (GetDatabase())
        StartSearch();
}

void TfmIBMetaSearch::StartSearch()
{
    // The old worker goes first, before the trees and flags it reports to are reset.
    FThread.reset();
    {
        // Clearing moves the focus in both trees; without the guard the handlers would run on rows
        // that are being deleted.
        FSyncingTwin = true;
        const auto synced = qScopeGuard([this] { FSyncingTwin = false; });
        tlcResults->SetItemNode(nullptr);
        tlcResults->Tree()->Clear();
        tlResults->Clear();
    }
    // Both pointed into the tree just cleared. A null root also makes the next hit build the kind
    // rows again.
    FRootNode = FShownNode = nullptr;
    FFoundAny = false;
    FFinished = false;
    FInterrupted = false;
    FFinalMessage.clear();
    FEndError.clear();
    frmDDL->ClearText();
    paScriptHeader->clear();
    TMetaDatabase* database = GetDatabase();
    if (!database)
        return;
    FThread = std::make_unique<TIBSearchMetadataThread>(this, database, FRequest, ++FSerial);
    const int serial = FSerial;
    QPointer<TfmIBMetaSearch> self(this);
    // The callback holds a guarded pointer and its own serial, so it does nothing once the window
    // is gone or another run has taken over.
    FThread->OnTerminate = [self, serial](TThread*) {
        if (self && self->FSerial == serial)
            self->SearchFinished();
    };
    UpdateSearchActions(true);
    frmDDL->SetCancelVisible(true);
    frmDDL->ShowWaiting(Loc("sPreparing", "Preparing..."));
    UpdateCaption();
    FThread->Start();
}

void TfmIBMetaSearch::StopSearch(bool wait)
{
    if (!FThread || FFinished)
        return;
    // Set before the worker is told to stop, so that SearchFinished, whenever it comes, reports an
    // interruption.
    FInterrupted = true;
    FThread->Stop();
    if (wait) {
        const TDeferredDeleteHold hold;
        // Events are served while waiting, so messages between worker and window still get
        // through. User input is held back, so no click or key can start something new meanwhile.
        while (FThread->isRunning())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        FThread->WaitFor();
    }
}

void TfmIBMetaSearch::closeEvent(QCloseEvent* event)
{
    // The worker has ended before the base class handles the close.
    StopSearch(true);
    TfmBaseDBDependTool::closeEvent(event);
}

bool TfmIBMetaSearch::event(QEvent* event)
{
    if (auto* search = TakeMessageEvent<TMetaSearchEvent>(event)) {
        // A search that is over or replaced tells nothing.
        if (search->Serial == FSerial && FThread)
            SearchEvent(*search);
        // A stale message counts as handled too and does not reach the base class.
        return true;
    }
    return TfmBaseDBDependTool::event(event);
}

void TfmIBMetaSearch::SearchEvent(const TMetaSearchEvent& event)
{
    if (event.Msg == WM_METASEARCHFOUND) {
        ObjectFound(event.Text, int32_t(event.WParam));
        return;
    }
    switch (event.WParam) {
    case TMetaSearchEvent::mspPhase:
        // LParam is the number of steps in the phase. Zero or less gives the range 0 to 0, which a
        // QProgressBar shows as a busy bar.
        pbProgress->setRange(0, int(std::max<intptr_t>(event.LParam, 0)));
        pbProgress->setValue(0);
        pbProgress->show();
        FPercentText = QStringLiteral("0");
        UpdateCaption();
        break;
    case TMetaSearchEvent::mspStep:
        // A negative LParam means one step further, any other value is the new position. At 30 of
        // 120 the caption shows 100 * 30 / 120 = 25; with a maximum of 0 the percentage is
        // skipped, which also avoids dividing by zero.
        pbProgress->setValue(event.LParam < 0 ? pbProgress->value() + 1 : int(event.LParam));
        if (pbProgress->maximum() > 0) {
            FPercentText = QString::number(100 * pbProgress->value() / pbProgress->maximum());
            UpdateCaption();
        }
        break;
    case TMetaSearchEvent::mspStatus:
        // The label has room for one line, so the text is cut at the first line break.
        SetStatus(event.Text.section(QStringLiteral("\r\n"), 0, 0));
        break;
    case TMetaSearchEvent::mspEnded:
        // Kept for SearchFinished, which runs later and would otherwise take an empty result for
        // "not found".
        FEndError = event.Text;
        SetStatus(event.Text.isEmpty() ? Loc("sCompletedSuccessfully", "Process completed successfully!")
                                       : Format("sErrorFmt", "Error: %s", {event.Text}));
        break;
    default:
        break;
    }
}

void TfmIBMetaSearch::SetStatus(const QString& text)
{
    laStatus->setText(text);
}

QString TfmIBMetaSearch::StatusText() const
{
    return laStatus->text();
}

void TfmIBMetaSearch::BuildResultRoot()
{
    TMetaDatabase* database = GetDatabase();
    IServerKind* server = GetServerKind();
    auto* base = dynamic_cast<TBaseServer*>(server);
    FRootNode = tlResults->Add();
    FRootNode->SetTexts(0, database ? QString::fromUtf8(database->GetAlias()) : QString());
    FRootNode->SetImageIndex(0);
    QFont bold = tlResults->font();
    bold.setBold(true);
    FRootNode->setFont(0, bold);
    QList<int32_t> groups;
    // A server that is not a TBaseServer offers no kinds here, and the tree then has just the row
    // for checks.
    const int32_t kinds = base ? base->GetNodeKindCountOf(database) : 0;
    for (int32_t i = 0; i < kinds; ++i) {
        const int32_t kind = base->GetNodeKindOf(database, i);
        // Several kinds can share a group; the first one met gives the row its caption and icon,
        // and the others are skipped. Hits are later placed by the group number stored in the row.
        const int32_t group = GetObjectKindGroup(kind);
        if (groups.contains(group))
            continue;
        groups << group;
        TcxTreeListNode* node = FRootNode->AddChild();
        node->SetTexts(0, server->GetKindPluralCaption(kind));
        node->SetImageIndex(kind);
        node->setData(0, GroupRole, group);
    }
    // The check constraints, which the worker searches after the folders' kinds.
    if (!groups.contains(ogChecks)) {
        TcxTreeListNode* node = FRootNode->AddChild();
        node->SetTexts(0, server ? server->GetKindPluralCaption(nkCheck) : QStringLiteral("Checks"));
        node->SetImageIndex(nkCheck);
        node->setData(0, GroupRole, int32_t(ogChecks));
    }
    FRootNode->SetExpanded(true);
    // The root's twin comes first, because AddTwin finds the place for a child through the twin of
    // its parent.
    TcxTreeListNode* twin = AddTwin(FRootNode);
    for (int i = 0; i < FRootNode->Count(); ++i)
        AddTwin(FRootNode->Items(i));
    twin->SetExpanded(true);
}

TcxTreeListNode* TfmIBMetaSearch::TwinOf(TcxTreeListNode* node) const
{
    if (!node)
        return nullptr;
    TcxTreeList* from = node->TreeList();
    // Works in both directions: a row of the tree gives its counterpart in the drop-down and the
    // reverse. A node of some other tree has none.
    TcxTreeList* to = from == tlResults ? tlcResults->Tree() : from == tlcResults->Tree() ? tlResults : nullptr;
    if (!to)
        return nullptr;
    // Both trees are built alike: the twin is at the same row of each level.
    QList<int> rows;
    // Collects the row numbers from the top down. The third object of the second kind gives 0, 1,
    // 2: first root, its second child, that child's third child.
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        rows.prepend(n->Parent() ? n->Parent()->indexOfChild(n) : from->indexOfTopLevelItem(n));
    TcxTreeListNode* twin = nullptr;
    for (int row : rows) {
        const int count = twin ? twin->Count() : to->Count();
        if (row < 0 || row >= count)
            return nullptr;
        twin = twin ? twin->Items(row) : to->Items(row);
    }
    // Position alone could hit the wrong row if the trees differ, so caption and icon must agree
    // as well. Whoever changes a caption in one tree must change it in the other.
    return twin && twin->Texts(0) == node->Texts(0) && twin->ImageIndex() == node->ImageIndex() ? twin : nullptr;
}

TcxTreeListNode* TfmIBMetaSearch::AddTwin(TcxTreeListNode* node)
{
    TcxTreeList* tree = tlcResults->Tree();
    TcxTreeListNode* parent = node->Parent() ? TwinOf(node->Parent()) : nullptr;
    // Without a twin for the parent the row would end up at the top level, so it is not added at
    // all.
    if (node->Parent() && !parent)
        return nullptr;
    tree->BeginUpdate();
    // The new row goes to the end of its parent, so node must be the last of its own siblings and
    // those before it must have their twins already.
    TcxTreeListNode* twin = parent ? parent->AddChild() : tree->Add();
    twin->SetTexts(0, node->Texts(0));
    twin->SetImageIndex(node->ImageIndex());
    twin->setFont(0, node->font(0));
    for (int role : {MatchOffsetRole, MatchLengthRole, GroupRole})
        twin->setData(0, role, node->data(0, role));
    tree->EndUpdate();
    return twin;
}

void TfmIBMetaSearch::ChooseTwinOf(TcxTreeListNode* node)
{
    // A null node has a null twin, so losing the focus in the tree clears the drop-down as well.
    TcxTreeListNode* twin = TwinOf(node);
    if (twin == tlcResults->ItemNode())
        return;
    FSyncingTwin = true;
    const auto synced = qScopeGuard([this] { FSyncingTwin = false; });
    tlcResults->SetItemNode(twin);
}

void TfmIBMetaSearch::TwinChosen()
{
    // During a run the drop-down does not steer the tree; choices count once the search has
    // finished.
    if (FSyncingTwin || FListingMatches || !FFinished)
        return;
    TcxTreeListNode* node = TwinOf(tlcResults->ItemNode());
    if (!node || node == tlResults->FocusedNode())
        return;
    {
        FSyncingTwin = true;
        const auto synced = qScopeGuard([this] { FSyncingTwin = false; });
        tlResults->SetFocusedNode(node);
    }
    // Called directly, because the guard above kept the tree's own handler from doing it.
    ResultNodeFocused(node);
}

void TfmIBMetaSearch::ObjectFound(const QString& path, int32_t group)
{
    FFoundAny = true;
    IServerKind* server = GetServerKind();
    const int32_t kind = FindObjectKindImage(group);
    frmDDL->ShowWaitingText(
        Format("sObjectFound", "%s %s found", {server ? server->GetKindCaption(kind) : QString(), path}));
    tlResults->BeginUpdate();
    if (!FRootNode)
        BuildResultRoot();
    for (int i = 0; i < FRootNode->Count(); ++i) {
        TcxTreeListNode* groupNode = FRootNode->Items(i);
        if (groupNode->data(0, GroupRole).toInt() != group)
            continue;
        TcxTreeListNode* node = groupNode->AddChild();
        node->SetTexts(0, path);
        node->SetImageIndex(kind);
        QFont bold = tlResults->font();
        bold.setBold(true);
        groupNode->setFont(0, bold);
        // The count of a kind's hits after its caption.
        TcxTreeListNode* groupTwin = TwinOf(groupNode);
        // The twin is looked up before this point because TwinOf compares captions and would miss
        // it after the change. The old count is cut off at " (": "Tables (3)" becomes "Tables" and
        // then "Tables (4)".
        const QString caption = groupNode->Texts(0).section(QStringLiteral(" ("), 0, 0);
        groupNode->SetTexts(0, QStringLiteral("%1 (%2)").arg(caption).arg(groupNode->Count()));
        if (groupTwin) {
            // Both captions must agree again before AddTwin(node), which looks up the group's twin
            // by caption.
            groupTwin->SetTexts(0, groupNode->Texts(0));
            groupTwin->setFont(0, bold);
            AddTwin(node);
        }
        break;
    }
    tlResults->EndUpdate();
}

void TfmIBMetaSearch::SearchFinished()
{
    // What the worker posted before it ended comes first, however the end was delivered.
    QCoreApplication::sendPostedEvents(this, MessageEventType(WM_METASEARCHFOUND));
    QCoreApplication::sendPostedEvents(this, MessageEventType(WM_WORKERPROGRESS));
    // Set after the posted messages are delivered, so the last hits are in the tree before the
    // drop-down is allowed to steer it.
    FFinished = true;
    pbProgress->setValue(pbProgress->maximum());
    pbProgress->hide();
    QString failure;
    // An exception that ended the worker is rethrown here just to read its message; it takes
    // precedence over the error the walk reported itself.
    if (std::exception_ptr fatal = FThread ? FThread->FatalException() : nullptr)
        try {
            std::rethrow_exception(fatal);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    // A walk that ended on an error (an invalid pattern, a failed refresh) tells it, not "not found".
    if (failure.isEmpty())
        failure = FEndError;
    if (!failure.isEmpty())
        SetStatus(Format("sErrorFmt", "Error: %s", {failure}));
    // Comes after the error text, so a stop by the user wins when the cancelled call also raised
    // an error.
    if (FInterrupted)
        SetStatus(Loc("sInterrupted", "Interrupted by user!"));
    FPercentText = QStringLiteral("0");
    UpdateCaption();
    UpdateSearchActions(false);
    frmDDL->HideWaiting();
    if (FInterrupted || !FFoundAny || !failure.isEmpty()) {
        QApplication::beep();
        FFinalMessage = FInterrupted          ? Loc("sInterrupted", "Interrupted by user!")
                        : !failure.isEmpty() ? Format("sErrorFmt", "Error: %s", {failure})
                                             : Format("sMetadataNotFound", "String '%s' has not been found in metadata.",
                                                      {FRequest.FindText});
        // With no hits the message stays in place of the DDL. With some hits, even after a stop or
        // an error, the method goes on and shows them.
        if (!FFoundAny) {
            frmDDL->SetCancelVisible(false);
            frmDDL->ShowWaitingText(FFinalMessage);
            return;
        }
    }
    if (tlResults->isVisible())
        tlResults->setFocus();
    // The first object of the first kind that has one.
    for (int i = 0; FRootNode && i < FRootNode->Count(); ++i)
        if (FRootNode->Items(i)->Count() > 0) {
            tlResults->SetFocusedNode(FRootNode->Items(i)->Items(0));
            break;
        }
    // Started explicitly, so the first object is shown even if the focus did not change and the
    // tree sent no notice.
    Timer.start();
}

void TfmIBMetaSearch::UpdateSearchActions(bool busy)
{
    const bool wasVisible = ngExplorer && ngExplorer->Visible();
    if (ngExplorer) {
        // The result group appears when a search is over and has found something. It is expanded
        // just on going from hidden to shown, so a group the user folded stays folded on later
        // calls.
        ngExplorer->SetVisible(!busy && FFoundAny);
        if (!wasVisible && ngExplorer->Visible())
            ngExplorer->SetExpanded(true);
    }
    aSearch->setEnabled(!busy);
    aNextMatch->setEnabled(!busy && FFoundAny);
    if (DatabaseCombo())
        DatabaseCombo()->setEnabled(!busy);
}

void TfmIBMetaSearch::ResultNodeFocused(TcxTreeListNode* node)
{
    if (!node)
        return;
    // The text of this occurrence is already in the editor, so it is selected at once; any other
    // row waits for the timer, since showing it may need a read from the server.
    if (node->Level() == lvMatch && node->Parent() == FShownNode) {
        SelectMatch(node);
        return;
    }
    Timer.start();
}

void TfmIBMetaSearch::ShowResultNode(TcxTreeListNode* node)
{
    if (!node || node->Level() < lvObject)
        return;
    // An occurrence row shows its object's definition, and the object row carries the name and
    // kind needed to read it.
    TcxTreeListNode* objectNode = node->Level() == lvMatch ? node->Parent() : node;
    if (objectNode != FShownNode) {
        TMetaDatabase* database = GetDatabase();
        IServerKind* server = GetServerKind();
        // The icon number doubles as the object kind, as ObjectFound stored it. Giving a row
        // another icon would make the lookup below search for the wrong kind.
        const int32_t kind = objectNode->ImageIndex();
        paScriptHeader->setText(QStringLiteral(" %1 [%2]").arg(server ? server->GetKindCaption(kind) : QString(),
                                                               objectNode->Texts(0)));
        // The object's own definition, as the search read it: read in a worker, since the
        // object may not be loaded yet.
        QString text;
        QString failure;
        auto* db = qobject_cast<TIFDatabase*>(database);
        std::unique_ptr<TExplorerObject> object =
            database ? TExplorerObject::CreateNamed(database, objectNode->Texts(0), kind) : nullptr;
        // The read serves events: a new search or the window's end may come meanwhile.
        QPointer<TfmIBMetaSearch> self(this);
        const int serial = FSerial;
        const bool read = db && object &&
                          RunModelWork(
                              db,
                              [&] {
                                  try {
                                      TMetaObject* item = object->FindMetaObject();
                                      if (!item)
                                          return;
                                      item->CheckRefresh();
                                      db->PushDefinitionOptions();
                                      // Plain options apply for this one read; the guard puts the
                                      // earlier ones back even when the read throws.
                                      db->SetPlainDefinitionOptions();
                                      const auto restore = qScopeGuard([db] { db->PopDefinitionOptions(); });
                                      text = TIBSearchMetadataThread::DefinitionText(item);
                                  } catch (const std::exception& e) {
                                      failure = QString::fromUtf8(e.what());
                                  }
                              },
                              [db] {
                                  if (TpFIBDatabase* fib = db->GetFIBDatabase())
                                      fib->CancelOperation();
                              },
                              this, 300);
        // The window is checked before its members are touched. An equal serial means that no new
        // search has cleared the tree, so objectNode still stands for a row; a read that did not
        // complete leaves the display as it was.
        if (!self || FSerial != serial || !read)
            return;
        // A failed read shows its error in place of the definition; text is then empty, so no
        // occurrences are listed.
        frmDDL->SetText(failure.isEmpty() ? text : failure);
        FShownNode = objectNode;
        // Occurrences are listed once per object. Coming back to it reads the definition again but
        // keeps the rows already there.
        if (objectNode->Count() == 0)
            ListMatches(objectNode, text);
    }
    if (node->Level() == lvMatch)
        SelectMatch(node);
    frmDDL->HideWaiting();
}

void TfmIBMetaSearch::ListMatches(TcxTreeListNode* objectNode, const QString& text)
{
    // Adding and expanding rows can move the focus; the flag keeps that from starting the timer or
    // a choice in the drop-down.
    FListingMatches = true;
    TcxTreeListNode* focused = tlResults->FocusedNode();
    tlResults->BeginUpdate();
    const bool backward = FRequest.Backward != 0;
    int32_t from = 1, to = int32_t(text.size());
    while (from <= to) {
        // SearchText takes the range in these two variables and leaves the hit in them, counted
        // from 1, with end just past the last character.
        int32_t start = from, end = to;
        if (!SearchText(text, start, FRequest, backward, end))
            break;
        TcxTreeListNode* match = objectNode->AddChild();
        match->SetTexts(0, OccurrenceLine(text, start - 1));
        match->SetImageIndex(MatchImage);
        // Offsets are stored from 0. A hit with start 4 and end 6 is stored as offset 3 and length
        // 2, and a forward search then goes on from 6.
        match->setData(0, MatchOffsetRole, start - 1);
        match->setData(0, MatchLengthRole, end - start);
        if (backward) {
            if (start <= 1)
                break;
            // A backward search shrinks the range from its end, so the rows run from the last
            // occurrence to the first. A hit at position 1 has nothing before it and ends the
            // loop.
            to = start - 1;
        } else {
            // An empty hit, which has end equal to start, would be found again forever; moving one
            // character on prevents that.
            from = end > start ? end : start + 1;
        }
    }
    objectNode->SetExpanded(true);
    tlResults->EndUpdate();
    // Done after all rows are in place, in the same order, and just when the twin has none yet, so
    // nothing is doubled.
    if (TcxTreeListNode* twin = TwinOf(objectNode); twin && twin->Count() == 0) {
        for (int i = 0; i < objectNode->Count(); ++i)
            AddTwin(objectNode->Items(i));
        twin->SetExpanded(true);
    }
    // Puts the focus back on the row the user was on while the flag still keeps the handler from
    // reloading it.
    if (tlResults->FocusedNode() != focused)
        tlResults->SetFocusedNode(focused);
    FListingMatches = false;
}

void TfmIBMetaSearch::SelectMatch(TcxTreeListNode* matchNode)
{
    // The stored offset counts from the start of the definition, so the editor must already hold
    // the text of this row's object; both kinds of caller see to that first.
    TSQLUniMemo* memo = frmDDL->frmEdit()->smmEdit();
    const int64_t offset = matchNode->data(0, MatchOffsetRole).toLongLong();
    const int64_t length = matchNode->data(0, MatchLengthRole).toLongLong();
    memo->SelectRange(offset, offset + length);
    memo->ensureCursorVisible();
    frmDDL->HideWaiting();
}

// Moves on to the next object or occurrence row and starts again at the top after the last one. An
// object that was not shown before has no occurrence rows yet, so it is shown first, which lists
// them, and then its first one is selected.
void TfmIBMetaSearch::GoToNextMatch()
{
    if (tlResults->Count() == 0)
        return;
    const auto deep = [](TcxTreeListNode* node) { return node && node->Level() >= lvObject; };
    TcxTreeListNode* focused = tlResults->FocusedNode();
    TcxTreeListNode* target = nullptr;
    for (TcxTreeListNode* n = focused ? focused->GetNext() : tlResults->Items(0); n && !target; n = n->GetNext())
        if (deep(n))
            target = n;
    // Runs when nothing lies below the focus, and may come back to the row it started from if that
    // is the single hit.
    for (TcxTreeListNode* n = tlResults->Items(0); n && !target; n = n->GetNext())
        if (deep(n))
            target = n;
    if (!target)
        return;
    // An object already listed is passed over in favour of its first occurrence, so one key press
    // reaches a place in the text.
    if (target->Level() == lvObject && target->Count() > 0)
        target = target->Items(0);
    // The row is shown directly below, so the focus change must not start the delayed display too.
    FListingMatches = true;
    tlResults->SetFocusedNode(target);
    FListingMatches = false;
    ShowResultNode(target);
    if (target->Level() == lvObject && target->Count() > 0) {
        target = target->Items(0);
        FListingMatches = true;
        tlResults->SetFocusedNode(target);
        FListingMatches = false;
        SelectMatch(target);
    }
    Timer.stop();
}

void TfmIBMetaSearch::OpenNodeObject(TcxTreeListNode* node)
{
    if (!node || node->Level() < lvObject)
        return;
    TcxTreeListNode* objectNode = node->Level() == lvMatch ? node->Parent() : node;
    // A sub-object's hit opens its owner; a caption's suffix (" on TABLE") is no part of a name.
    QString name = objectNode->Texts(0).section(QLatin1Char('.'), 0, 0);
    // For a check, "CHK_1 on EMP" opens the table EMP, the part after the four characters of " on
    // ". For other kinds, "IDX_1 on EMP" opens IDX_1 itself.
    const qsizetype on = name.indexOf(QLatin1String(" on "));
    if (objectNode->ImageIndex() == nkCheck && on > 0)
        name = name.mid(on + 4);
    else if (on > 0)
        name = name.left(on);
    // A handler set on the window takes the place of the explorer; with neither present nothing
    // happens.
    if (OnOpenObject)
        OnOpenObject(GetDatabase(), name);
    else if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->OpenObjectByName(name, GetDatabase());
}

// ---- entries

TfmIBMetaSearch* CurrentMetaSearch()
{
    return Global();
}

TfmIBMetaSearch* ShowMetaSearch()
{
    TMetaDatabase* database = MetaSearchOptions().Database;
    if (!database)
        return nullptr;
    QPointer<TfmIBMetaSearch>& window = Global();
    if (!window)
        window = CreateForm<TfmIBMetaSearch>();
    // The request goes in before the database, because SetDatabase decides from it whether to
    // search. In a new window it equals the one the constructor copied, but no thread exists yet,
    // so the search still starts.
    window->SetRequest(FindInfo());
    BringMonitorToFront(window);
    window->SetDatabase(database);
    return window;
}

// A text is searched at once, with the other find settings as they stand; an empty one opens the
// find dialog instead.
bool SearchInMetadata(const QString& text)
{
    if (!text.isEmpty()) {
        FindInfo().FindText = text;
        return ShowMetaSearch() != nullptr;
    }
    return ShowFindObjectDialog(QApplication::activeWindow(), true, nullptr);
}

bool SearchObjectInMetadata(TMetaDatabase* database, const QString& name)
{
    if (!database)
        return false;
    // Replaces just the text of the shared find request; its other settings keep their last
    // values.
    FindInfo().FindText = name;
    MetaSearchOptions().Database = database;
    return ShowMetaSearch() != nullptr;
}

void InstallMetaSearchCreator()
{
    RegisterFormCreator(creators::kMetadataSearch, [](TObjectRequest& request) -> QObject* {
        // The search starts after the creator has returned. The database may be gone by then, so
        // it is held by a QPointer and checked first. A name takes precedence over a text.
        RunDeferred([database = QPointer<TMetaDatabase>(request.Database), name = request.Name,
                     text = request.Text] {
            if (!database)
                return;
            MetaSearchOptions().Database = database;
            if (!name.isEmpty())
                SearchObjectInMetadata(database, name);
            else if (!text.isEmpty())
                // The find dialog's metadata page: the request is the program's find request.
                ShowMetaSearch();
            else
                SearchInMetadata({});
        });
        // No form is handed back, because the window is created and shown by the deferred call.
        return nullptr;
    });
}

void RemoveMetaSearchCreator()
{
    UnregisterFormCreator(creators::kMetadataSearch);
}

} // namespace harlock
