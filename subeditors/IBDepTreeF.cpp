/*
 * Draws the dependencies of one database as a diagram around a chosen root object, and keeps one
 * such window per database when it is opened through ShowDependencyTree. Reload starts a worker
 * thread that gathers the links from a copy of the database; its finished signal leads through
 * LoadTerminated and ShowLinks to SelectCurrentObject, which makes the remembered object the root.
 * An opener thread may attach the copy beforehand, and a load asked for meanwhile waits for it.
 * FThread and FOpener name the current workers, and a finished signal from any other is ignored.
 * The object has to be set before the load ends, since only its name and kind outlive the old
 * diagram.
 */
#include "subeditors/IBDepTreeF.h"

#include "explorer/BaseSelObjectF.h"
#include "explorer/DBExplorerF.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "foundation/util/ShortCuts.h"
#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/WaitingFm.h"
#include "subeditors/BaseDepTreePrintPreviewF.h"
#include "subeditors/DepTreePicture.h"
#include "subeditors/ImgObjDepTreeView.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace harlock {

namespace {

// Can be null, so callers keep a fallback: without options sub-objects and domains count as shown
// and the history menus take 20 entries.
TIBToolOptions* Tools()
{
    return AppIBToolOptions();
}

// The list holds guarded pointers, so a window destroyed elsewhere reads as null here instead of
// dangling. Loops over it have to test the entry first.
QList<QPointer<TfmIBDepTree>>& OpenWindows()
{
    static QList<QPointer<TfmIBDepTree>> windows;
    return windows;
}

// Without a server kind nothing counts as a sub-object.
bool IsSubObjectKind(int32_t kind)
{
    IServerKind* server = GetServerKind();
    return server && server->IsSubObjectKind(kind);
}

QString KindCaption(int32_t nodeKind)
{
    IServerKind* server = GetServerKind();
    return server ? server->GetKindCaption(nodeKind) : QString();
}

} // namespace

// ---- the thread

TIFDepTreeThread::TIFDepTreeThread(TMetaDatabase* database, bool withDomains, bool subObjects,
                                   std::unique_ptr<TDependencyCopy> copy)
    : TDependencyWorker(database, std::move(copy)), FAlias(database ? QString::fromUtf8(database->GetAlias()) : QString()),
      FWithDomains(withDomains), FSubObjects(subObjects)
{
}

// Runs on the worker thread and touches no widget: text goes out through signals and the result
// stays in FLinks until LoadTerminated reads it.
void TIFDepTreeThread::run()
{
    emit StageStarted(0);
    emit StatusText(LocalizeFormat(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"), {FAlias}));
    RunOnCopy([this](TIFDatabase* copy) {
        emit StatusText(Loc("sDependenceAnalysis", "Dependence Analysis..."));
        QList<TIFDependencyEntry> dependents;
        QList<TIFDependencyEntry> dependedOn;
        GetAllDependencies(copy, dependents, dependedOn, FSubObjects, FWithDomains, FSubObjects, Progress(), false);
        // The two lists are read in parallel: dependents[i] depends on dependedOn[i]. With unequal
        // lengths the pairs would be unreliable, so no link is made at all.
        if (FTerminated || dependents.size() != dependedOn.size())
            return;
        emit StatusText(Loc("sLoadingTree", "Loading Tree..."));
        // Each object is named once, however many rows it has; a sub-object's path comes
        // from the relation any of its rows names, the lists of the copy only without one.
        QHash<QPair<QString, int>, QString> relations;
        // Both sides are read before the first path is built, because the row that names the
        // relation may come after a row of the same object that does not. If several rows name
        // one, the last wins.
        for (const QList<TIFDependencyEntry>* side : {&dependents, &dependedOn})
            for (const TIFDependencyEntry& entry : *side)
                if (!entry.Relation.isEmpty())
                    relations.insert({entry.Name, entry.Kind}, entry.Relation);
        QHash<QPair<QString, int>, QString> paths;
        // The name alone is not a key, as objects of different kinds may share it. A key missing
        // from relations yields an empty string, which leaves the path to the copy's lists. With
        // 50 rows for one table the path is worked out once and found 49 times.
        const auto path = [&](const TIFDependencyEntry& entry) {
            const QPair<QString, int> key{entry.Name, entry.Kind};
            auto it = paths.find(key);
            if (it == paths.end())
                it = paths.insert(key, GetObjectExplorerPath(copy, entry.Name, entry.Kind, relations.value(key)));
            return *it;
        };
        // The flag is tested for every row, since a path may need a lookup in the copy; a stop
        // then takes effect after the row in hand.
        for (qsizetype i = 0; i < dependents.size() && !FTerminated; ++i) {
            // The dependency lists use the server's object types, the diagram uses node kinds. A
            // type without a node kind comes back negative and its row is skipped.
            const int32_t dependentKind = ObjectTypeToNodeKind(TIFDBObject(dependents[i].Kind));
            const int32_t dependedOnKind = ObjectTypeToNodeKind(TIFDBObject(dependedOn[i].Kind));
            // A self reference (a recursive procedure) is no link of the diagram.
            if (dependentKind < 0 || dependedOnKind < 0 || dependents[i] == dependedOn[i])
                continue;
            FLinks.append({path(dependents[i]), dependentKind, path(dependedOn[i]), dependedOnKind});
        }
    });
    // A stopped run may have collected part of the links; an incomplete diagram must not pass for
    // the whole one.
    if (FTerminated)
        FLinks.clear();
}

// ---- the window

TfmIBDepTree::TfmIBDepTree(QWidget* parent) : TfmBaseDBDepend(parent)
{
    // Two names that differ by one capital: setObjectName is Qt's name of the widget,
    // SetObjectName stores the database object the window shows. The text given here is a
    // placeholder until an object is chosen.
    setObjectName(QStringLiteral("fmIBDepTree"));
    SetObjectName(Loc("sDependencyTree", "Dependency Tree"));
    resize(760, 540);
    FPrintOptions = new TPrintOptions(this);
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    layout->setSpacing(0);
    auto* paTree = Named("paTree", new QWidget(ClientPanel()));
    auto* treeLayout = Unpadded(new QVBoxLayout(paTree));
    dtvDep = new TImgObjDepTreeView(paTree, QStringLiteral("dtvDep"));
    if (dmImages() && dmImages()->ImageList)
        dtvDep->SetImages(dmImages()->ImageList);
    treeLayout->addWidget(dtvDep);
    layout->addWidget(paTree, 1);
    // The frame is a child of paTree but not part of its layout. It serves both as the progress
    // display with a cancel button and as the place for the "no dependencies" message.
    frmWaiting = Named("frmWaiting", new TWaitingFrame(paTree));
    frmWaiting->SetCancelVisible(true);
    frmWaiting->OnCancel = [this](TWaitingFrame*) { StopLoading(); };
    frmWaiting->HideWaiting();

    layout->addWidget(CreateDependencyStatusBar(ClientPanel(), QStringLiteral("Status"), laStatus, pbProgress));

    // Has to come before ApplyViewStyle and UpdateOptionActions below, which use the actions, the
    // combo box and the navigation items made here.
    BuildActions();

    dtvDep->OnItemClick = [this](TDepTreeView*, TDepItem* item) { ItemChosen(item); };
    dtvDep->OnItemDblClick = [this](TDepTreeView*, TDepItem* item) { OpenItemEditor(item); };
    dtvDep->OnContextPopup = [this](TDepTreeView* view, const QPoint& at) {
        // The item under the mouse is stored before the actions are updated, because Set as Root
        // and Open Editor are enabled according to it. A click beside the items gives null and
        // opens the general menu.
        FContextItem = view->PopupItem();
        ObjectActionsUpdate();
        (FContextItem ? pmItem : pmArea)->popup(view->viewport()->mapToGlobal(at));
    };
    TIBToolOptions* tools = Tools();
    dtvDep->SetRootInView(tools ? tools->DepTreeRootInView : true);
    ApplyViewStyle(tools ? int(tools->DepTreeViewStyle) : 0);
    UpdateOptionActions();
    OpenWindows().append(this);
}

TfmIBDepTree::~TfmIBDepTree()
{
    // StopLoading ends the opener only when a load is waiting for it. One started by PrepareCopy
    // for later use is left to StopOpener, so both calls are needed.
    StopLoading();
    StopOpener();
    OpenWindows().removeAll(QPointer<TfmIBDepTree>(this));
    // Also drops entries whose windows are already gone.
    OpenWindows().removeAll(QPointer<TfmIBDepTree>());
}

void TfmIBDepTree::BuildActions()
{
    FBars = new TBarManager(this, QStringLiteral("bm"));
    TBar* bar = AddTopIconBar(FBars, QStringLiteral("Tools"), QStringLiteral("Tools"));

    // Makes an action of the Tools category. A null key means no shortcut, a null hint leaves the
    // hint unset, and the callback is copied into OnExecute because the parameter ends with this
    // call.
    const auto add = [this](const char* name, const char* caption, const char* hint, int image, const char* key,
                            std::function<void()> run) {
        TAction* action = ObjectActions()->Add(QString::fromLatin1(name), QString::fromLatin1(caption),
                                               key ? TextToShortCut(QString::fromLatin1(key)) : scNone, image);
        action->SetCategory(QStringLiteral("Tools"));
        if (hint)
            action->SetHint(QString::fromLatin1(hint));
        // Keeps the shortcut to the window that has the focus, so that several open trees do not
        // compete for F5 or Ctrl+P.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->OnExecute = [run](TAction*) { run(); };
        return action;
    };
    aBoth = add("aBoth", "Show All", "Show All Objects", 607, nullptr, [this] { SetViewStyle(0); });
    aDependent = add("aDependent", "Show Depending On Root", "Show Only Objects That Depend On Root Object", 608,
                     nullptr, [this] { SetViewStyle(1); });
    aDependOn = add("aDependOn", "Show Root Depends On", "Show Only Objects That Root Object Depends On", 609,
                    nullptr, [this] { SetViewStyle(2); });
    for (TAction* style : {aBoth, aDependent, aDependOn})
        style->setCheckable(true);
    aDependent->SetTag(1);
    aDependOn->SetTag(2);
    aStyle = add("aStyle", "Layout", "Dependency Tree View Style", 607, nullptr, [this] { NextViewStyle(); });
    aPrevObj = add("aPrevObj", "Previous Object", "Previous Object", 9, "Ctrl+P", [this] { GoBack(0); });
    aNextObj = add("aNextObj", "Next Object", "Next Object", 10, "Ctrl+N", [this] { GoForward(0); });
    aShowSubObj = add("aShowSubObj", "Show Subobjects", "Show Subobjects", 90, nullptr, [this] { ToggleSubObjects(); });
    aShowDomains = add("aShowDomains", "Show Domains", "Show Domains", 186, nullptr, [this] { ToggleDomains(); });
    aShowSubObj->setCheckable(true);
    aShowDomains->setCheckable(true);
    aRefresh = add("aRefresh", "Refresh", nullptr, 34, "F5", [this] { Reload(); });
    aSetAsRoot = add("aSetAsRoot", "Set as Root", nullptr, -1, nullptr, [this] {
        if (FContextItem)
            ItemChosen(FContextItem);
    });
    // The item of the last context menu comes first; without one the root is opened, provided an
    // object is set.
    aOpenEditor = add("aOpenEditor", "Open Editor...", nullptr, -1, nullptr, [this] {
        if (FContextItem)
            OpenItemEditor(FContextItem);
        else if (FNodeKind != 0 && dtvDep->RootItem())
            OpenItemEditor(dtvDep->RootItem());
    });
    aSaveAsImage = add("aSaveAsImage", "Save as Picture...", "Save as Picture", 114, nullptr,
                       [this] { SaveAsPicture(); });
    aPrintSetup = add("aPrintSetup", "Print Setup...", "Print Setup", 110, nullptr,
                      [this] { ShowPrintOptions(*FPrintOptions, false, false, false); });
    PrintAction()->SetImageIndex(35);
    aSelObj = add("aSelObj", "Select Object...", "Select Object", 135, "Ctrl+S", [this] { SelectObject(); });

    // The bar item's name is made from the action's: aRefresh becomes bbRefresh. The history menus
    // use the same prefix with names of their own, so a new action should not be called
    // aBackHistory0 or the like.
    const auto button = [this](TAction* action) {
        auto* item = FBars->AddItem<TBarButton>(QStringLiteral("bb") + action->objectName().mid(1));
        item->SetAction(action);
        return item;
    };
    TBarItemLinks& links = bar->ItemLinks();
    links.BeginUpdate();
    links.Add(button(PrintAction()));
    links.Add(button(aPrintSetup));
    links.Add(button(aSaveAsImage), true);
    links.Add(button(aRefresh), true);
    pmPrevHistory = new TBarPopupMenu(FBars, QStringLiteral("pmPrevHistory"));
    // The menu is built anew at each popup, since the history changes with every root chosen.
    pmPrevHistory->OnPopup = [this](TBarPopupMenu*, bool&) { FillHistoryMenu(true); };
    pmNextHistory = new TBarPopupMenu(FBars, QStringLiteral("pmNextHistory"));
    pmNextHistory->OnPopup = [this](TBarPopupMenu*, bool&) { FillHistoryMenu(false); };
    TBarButton* prev = button(aPrevObj);
    prev->SetButtonStyle(TBarButton::bsDropDown);
    prev->SetDropDownMenu(pmPrevHistory);
    TBarButton* next = button(aNextObj);
    next->SetButtonStyle(TBarButton::bsDropDown);
    next->SetDropDownMenu(pmNextHistory);
    links.Add(prev, true);
    links.Add(next);
    links.Add(button(aSelObj));
    auto* styles = new TBarPopupMenu(FBars, QStringLiteral("pmStyle"));
    for (TAction* style : {aBoth, aDependent, aDependOn})
        styles->ItemLinks().Add(button(style));
    TBarButton* layoutButton = button(aStyle);
    layoutButton->SetButtonStyle(TBarButton::bsDropDown);
    layoutButton->SetDropDownMenu(styles);
    links.Add(layoutButton, true);
    links.Add(button(aShowSubObj), true);
    links.Add(button(aShowDomains));
    links.EndUpdate();

    // Works like button above, with the prefix nbi: aRefresh becomes nbiRefresh.
    const auto navItem = [this](TNavBarGroup* group, TAction* action, const char* caption) {
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + action->objectName().mid(1),
                                              QString::fromLatin1(caption));
        SetNavBarItemAction(item, action);
        group->AddLink(item);
        return item;
    };
    navItem(DatabaseGroup(), aRefresh, "Refresh");
    navItem(DatabaseGroup(), aPrintSetup, "Print setup");
    navItem(DatabaseGroup(), aSaveAsImage, "Save as picture");
    ngObject = NavBar()->AddGroup(QStringLiteral("ngObject"), QStringLiteral("Object"));
    navItem(ngObject, aPrevObj, "Previous object");
    navItem(ngObject, aNextObj, "Next object");
    // The caption given here fits the switched-on state; UpdateOptionActions sets the one that
    // matches the options.
    nbiShowSubObj = navItem(ngObject, aShowSubObj, "Hide subobjects");
    nbiShowDomains = navItem(ngObject, aShowDomains, "Hide domains");
    navItem(ngObject, aSelObj, "Select object");
    ngLayout = NavBar()->AddGroup(QStringLiteral("ngLayout"), QStringLiteral("Diagram Layout"));
    icbStyle = Named("icbStyle", new QComboBox(this));
    const TImageList* images = dmImages() ? dmImages()->ImageList : nullptr;
    // The order is the meaning: the combo index is handed to SetViewStyle as the style, so 0 is
    // all, 1 is what depends on the root and 2 is what the root depends on.
    const std::pair<const char*, int> entries[] = {
        {"Show all", 607}, {"Show depending on Root", 608}, {"Show Root depends on", 609}};
    for (const auto& [text, image] : entries)
        icbStyle->addItem(images ? images->Icon(image) : QIcon(), QString::fromLatin1(text));
    connect(icbStyle, &QComboBox::activated, this, [this](int index) { SetViewStyle(index); });
    ngLayout->SetControl(icbStyle, icbStyle->sizeHint().height() + 8);

    pmItem = Named("pmItem", new QMenu(this));
    pmItem->addAction(aSetAsRoot);
    pmItem->addAction(aOpenEditor);
    pmArea = Named("pmArea", new QMenu(this));
    pmArea->addAction(aRefresh);
    pmArea->addSeparator();
    pmArea->addAction(aPrevObj);
    pmArea->addAction(aNextObj);
    pmArea->addSeparator();
    pmArea->addAction(aSelObj);
    pmArea->addAction(aShowSubObj);
    pmArea->addAction(aShowDomains);
}

QString TfmIBDepTree::GetWindowText() const
{
    return Loc("sDependencyTree", "Dependency Tree");
}

// Kind 0 marks "no object" and is tested instead of the name, which then holds the placeholder
// text. During a load the percentage follows, so a progress text of 47 ends the title with " -
// 47%".
void TfmIBDepTree::UpdateCaption()
{
    QString text;
    const QString name = GetObjectName();
    if (FNodeKind == 0)
        text = Loc("sNoObject", "No Object");
    else
        text = QStringLiteral("[") + KindCaption(FNodeKind) + QStringLiteral(" ") + name + QStringLiteral("]");
    text = CaptionWithAlias(text, GetDatabase());
    text = LocalizeFormat(QStringLiteral("sDepTreeCaption"), QStringLiteral("Dependency Tree - %s"), {text});
    if (IsLoading())
        text += QStringLiteral(" - ") + FProgressText + QStringLiteral("%");
    setWindowTitle(text);
    TfmBaseDBDepend::UpdateCaption();
}

void TfmIBDepTree::SetDatabase(TMetaDatabase* database)
{
    if (database == GetDatabase())
        return;
    // Both workers belong to the old database and are let go before it is replaced. StopLoading
    // sets FFinished, which is why the flag is cleared further down and not before.
    StopLoading();
    StopOpener();
    TfmBaseDBDepend::SetDatabase(database);
    // The entries are names and kinds from the old database and mean nothing in the new one.
    FHistory.Clear();
    dtvDep->Clear();
    FContextItem = nullptr;
    FFinished = false;
    UpdateCaption();
}

// Drops the diagram and loads it again, while the object's name and kind stay so that the end of
// the load can select it. A call during a load does nothing. Without a connection the view is left
// empty and no load starts, which callers notice through IsLoading().
void TfmIBDepTree::Reload()
{
    if (IsLoading())
        return;
    // Points into the items that dtvDep->Clear() destroys below, so it has to go first.
    FContextItem = nullptr;
    FFinished = false;
    FInterrupted = false;
    FNoDependencies.clear();
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    if (!database || !database->GetConnected()) {
        dtvDep->Clear();
        ObjectActionsUpdate();
        return;
    }
    // An opener is already attaching a copy. A second attachment would repeat that work, so the
    // request is noted in FLoadAfterOpen and CopyOpened starts the load.
    if (FOpener) {
        // The load goes on the copy being attached once it is.
        FLoadAfterOpen = true;
        frmWaiting->ShowWaiting();
        SetStatus(LocalizeFormat(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
                                 {QString::fromUtf8(database->GetAlias())}));
    } else {
        StartLoad({});
    }
    // The old diagram goes while the server works.
    dtvDep->Clear();
    // Hidden while a load runs; StopLoading and LoadTerminated show it again.
    ngObject->SetVisible(false);
    ObjectActionsUpdate();
    UpdateCaption();
}

// The options are read here and fixed for the whole run, so a later change needs another load. An
// empty copy is allowed: Reload passes one, and so does an opener that failed.
void TfmIBDepTree::StartLoad(std::unique_ptr<TDependencyCopy> copy)
{
    TIBToolOptions* tools = Tools();
    auto* thread = new TIFDepTreeThread(GetDatabase(), tools ? tools->ShowDomainsInDepTree : true,
                                        tools ? tools->ShowSubObjectsInDepTree : true, std::move(copy));
    FThread = thread;
    // The first callback answers whether this worker is still the current one. It turns false as
    // soon as StopLoading clears FThread, which tells a late report from a current one.
    FollowDependencyWorker(
        thread, this, frmWaiting, pbProgress, [this, thread] { return thread == FThread; },
        [this](const QString& text) { SetStatus(text); },
        [this](int percent) {
            // Stored before the caption is rebuilt, because UpdateCaption appends this text.
            FProgressText = QString::number(percent);
            UpdateCaption();
        });
    // The signal is handled on the GUI thread, as the window is the receiver's context. The
    // pointer is captured so that LoadTerminated can tell an abandoned worker from the current
    // one.
    connect(thread, &QThread::finished, this, [this, thread] { LoadTerminated(thread); });
    thread->start(QThread::LowestPriority);
}

// Attaches a copy ahead of the first load, to shorten the wait once an object is picked. It does
// nothing if a copy is being attached or already parked, if a load runs or has ended, if the view
// holds items, or if the database is not connected.
void TfmIBDepTree::PrepareCopy()
{
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    if (FOpener || IsLoading() || FFinished || dtvDep->ItemCount() > 0 || !database || !database->GetConnected() ||
        HasParkedDependencyCopy(database))
        return;
    auto* opener = new TDependencyCopyOpener(database);
    FOpener = opener;
    connect(opener, &QThread::finished, this, [this, opener] { CopyOpened(opener); });
    opener->start(QThread::LowestPriority);
}

void TfmIBDepTree::CopyOpened(TDependencyCopyOpener* opener)
{
    // StopOpener may have let this opener go while its finished signal was still queued.
    if (opener != FOpener)
        return;
    FOpener = nullptr;
    std::unique_ptr<TDependencyCopy> copy = opener->TakeAttachedCopy();
    opener->deleteLater();
    // Nobody has asked for a load yet, so the copy is parked for the next one to pick up.
    if (!FLoadAfterOpen) {
        ParkDependencyCopy(std::move(copy));
        return;
    }
    // A copy that failed to attach leaves the load to try again and report.
    FLoadAfterOpen = false;
    StartLoad(std::move(copy));
}

void TfmIBDepTree::StopOpener()
{
    if (!FOpener)
        return;
    TDependencyCopyOpener* opener = FOpener;
    // Cleared before the release, so that a finished signal already on its way fails the test in
    // CopyOpened. FLoadAfterOpen is not touched here; StopLoading resets it.
    FOpener = nullptr;
    StopAndRelease(opener, this);
}

// Ends either form of loading: one still waiting for the opener, or one whose worker runs. It
// leaves an empty diagram with FInterrupted set, which makes the next SelectRootByName load again.
// OnLoaded is called here too, so a listener hears of the end in both cases.
void TfmIBDepTree::StopLoading()
{
    if (!IsLoading())
        return;
    if (FLoadAfterOpen) {
        FLoadAfterOpen = false;
        StopOpener();
    }
    if (TIFDepTreeThread* thread = FThread) {
        // Freed once it has ended; the GUI does not wait for it.
        FThread = nullptr;
        StopAndRelease(thread, this);
    }
    FInterrupted = true;
    // An interrupted load counts as finished, otherwise Refresh and the other actions would stay
    // disabled.
    FFinished = true;
    pbProgress->hide();
    frmWaiting->HideWaiting();
    SetStatus(Loc("sInterrupted", "Interrupted by user!"));
    // Back to zero for the next load, whose caption would otherwise start with the last percentage
    // of this one.
    FProgressText = QStringLiteral("0");
    ngObject->SetVisible(true);
    UpdateCaption();
    ObjectActionsUpdate();
    if (OnLoaded)
        OnLoaded(this);
}

// Takes over the result of the current worker. An error goes to the status line and leaves the
// diagram empty; otherwise the links are shown, even if there are none, in which case the chosen
// object gets the "no dependencies" message.
void TfmIBDepTree::LoadTerminated(TIFDepTreeThread* thread)
{
    // StopLoading has already dealt with a worker that is no longer FThread, and a newer one may
    // be running.
    if (thread != FThread)
        return;
    FThread = nullptr;
    // Parked now: a load asked for before the thread is freed finds the copy.
    ParkDependencyCopy(thread->TakeAttachedCopy());
    thread->deleteLater();
    FFinished = true;
    pbProgress->setValue(pbProgress->maximum());
    pbProgress->hide();
    frmWaiting->HideWaiting();
    FProgressText = QStringLiteral("0");
    ngObject->SetVisible(true);
    if (!thread->Error().isEmpty()) {
        SetStatus(LocalizeFormat(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {thread->Error()}));
        UpdateCaption();
        ObjectActionsUpdate();
    } else {
        SetStatus(Loc("sCompletedSuccessfully", "Process completed successfully!"));
        ShowLinks(thread->Links());
    }
    if (OnLoaded)
        OnLoaded(this);
}

// Adds the links to whatever the view holds and then selects the remembered object. After Reload
// the view is empty, but existing items are reused if it is not.
void TfmIBDepTree::ShowLinks(const QList<TDepTreeLink>& links)
{
    FFinished = true;
    // Each object is looked up in the view's table once; the rest of its links find it here.
    QHash<QPair<QString, int>, TDepItem*> items;
    items.reserve(links.size());
    // Taken once before the loop: if the view starts empty, every item in it is made here and
    // already in the table, so searching the view would find nothing new.
    const bool empty = dtvDep->ItemCount() == 0;
    const auto item = [&](const QString& caption, int kind) {
        // The reference is to the table's own slot, which starts as null and is filled in place.
        // For the links A to B and A to C the table ends with three entries, and A's second lookup
        // returns the first item.
        TDepItem*& found = items[{caption, kind}];
        if (!found && !empty)
            found = dtvDep->FindItem(caption, kind);
        if (!found)
            found = dtvDep->NewItem(caption, kind);
        return found;
    };
    for (const TDepTreeLink& link : links) {
        // The arrow starts at the dependent object: it receives the dependency on the other one.
        TDepItem* dependedOn = item(link.DependedOn, link.DependedOnKind);
        item(link.Dependent, link.DependentKind)->AddDependency(dependedOn);
    }
    UpdateCaption();
    ObjectActionsUpdate();
    SelectCurrentObject();
}

// The label shows one line, so a server message is cut at its first line break: "Error: a\r\nb" is
// shown as "Error: a".
void TfmIBDepTree::SetStatus(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1String("\r\n"));
    laStatus->setText(end < 0 ? text : text.left(end));
}

QString TfmIBDepTree::StatusText() const
{
    return laStatus->text();
}

// Only remembers the object; the diagram is left alone. An empty name forces kind 0, whatever kind
// was passed, because kind 0 is what the other methods test.
void TfmIBDepTree::SetObject(const QString& name, int32_t nodeKind)
{
    SetObjectName(name.isEmpty() ? Loc("sDependencyTree", "Dependency Tree") : name);
    FNodeKind = name.isEmpty() ? 0 : nodeKind;
    UpdateCaption();
}

// Makes the remembered object the root, or reports that it has no links. With no object set the
// diagram stays without a root.
void TfmIBDepTree::SelectCurrentObject()
{
    const QString name = GetObjectName();
    if (FNodeKind == 0 || name.isEmpty())
        return;
    TIBToolOptions* tools = Tools();
    // The option is read again because another window may have changed it since; without options
    // the view keeps its present style.
    ApplyViewStyle(tools ? int(tools->DepTreeViewStyle) : int(dtvDep->ViewStyle()));
    if (TDepItem* item = dtvDep->FindItem(name, FNodeKind))
        ItemChosen(item);
    else
        ShowNoDependencies(name, FNodeKind);
}

// Leaves the remembered name and kind as they are and removes the root, so the message does not
// stand over another object's tree. The message stays until a root is chosen or found, or a load
// replaces it.
void TfmIBDepTree::ShowNoDependencies(const QString& name, int32_t nodeKind)
{
    if (name.isEmpty())
        return;
    QApplication::beep();
    FNoDependencies = LocalizeFormat(QStringLiteral("sNoDependencies"),
                                     QStringLiteral("There are no dependencies for %s '%s'."),
                                     {KindCaption(nodeKind).toLower(), name});
    frmWaiting->ShowWaitingText(FNoDependencies);
    dtvDep->SetRootItem(nullptr);
}

// An item's ImageIndex doubles as its node kind, so caption and image together are enough to find
// the object again after a reload.
std::optional<TDepTreeHistoryEntry> TfmIBDepTree::ShownRoot() const
{
    if (TDepItem* root = dtvDep->RootItem())
        return TDepTreeHistoryEntry{root->Caption, root->ImageIndex};
    return std::nullopt;
}

void TfmIBDepTree::ItemChosen(TDepItem* item)
{
    if (!item)
        return;
    // Has to come before SetRootItem: ShownRoot reads the root still on display, which is the one
    // that goes into the history.
    FHistory.RootChosen(ShownRoot());
    dtvDep->SetRootItem(item);
    FNodeKind = item->ImageIndex;
    SetObjectName(item->Caption);
    FNoDependencies.clear();
    frmWaiting->HideWaiting();
    UpdateCaption();
    ObjectActionsUpdate();
}

// Makes the named object the root without recording it in the history, as GoBack and GoForward
// have already moved the entries. The name and kind are stored first, because a load started here
// selects them when it ends. The result is true if the object was found or a load is under way;
// during a load that was already running it can be false, so callers also ask IsLoading().
bool TfmIBDepTree::SelectRootByName(const QString& name, int32_t nodeKind)
{
    FNodeKind = name.isEmpty() ? 0 : nodeKind;
    SetObjectName(name);
    // The diagram is missing, either because its load was interrupted or because none has run yet,
    // so a search would say nothing about the object.
    if (FInterrupted || (!dtvDep->RootItem() && !IsLoading() && dtvDep->ItemCount() == 0)) {
        // The load selects the object when it ends.
        Reload();
        UpdateCaption();
        return IsLoading();
    }
    const bool found = !name.isEmpty() && dtvDep->SetRootByName(name, nodeKind);
    if (found) {
        FNoDependencies.clear();
        frmWaiting->HideWaiting();
    } else {
        // The caption already names the new object, so the old root may not stay beneath it.
        dtvDep->SetRootItem(nullptr);
    }
    UpdateCaption();
    ObjectActionsUpdate();
    return found;
}

// Goes back n entries beyond the nearest: the button passes 0, the menu the row's number. With
// three entries 0 to 2 are valid and 3 does nothing.
void TfmIBDepTree::GoBack(int n)
{
    if (n < 0 || n >= FHistory.Back().size())
        return;
    // The shown root is handed over before it changes, so that the history can offer it in the
    // other direction.
    const TDepTreeHistoryEntry entry = FHistory.GoBack(n, ShownRoot());
    SelectRootByName(entry.Name, entry.Kind);
}

void TfmIBDepTree::GoForward(int n)
{
    if (n < 0 || n >= FHistory.Forward().size())
        return;
    const TDepTreeHistoryEntry entry = FHistory.GoForward(n, ShownRoot());
    SelectRootByName(entry.Name, entry.Kind);
}

// Rebuilds one history menu. The row's number is also the n that GoBack or GoForward expects, so
// the entries must stay in the order in which MenuEntries returns them.
void TfmIBDepTree::FillHistoryMenu(bool back)
{
    TBarPopupMenu* menu = back ? pmPrevHistory : pmNextHistory;
    const QString prefix = back ? QStringLiteral("bbBackHistory") : QStringLiteral("bbForwardHistory");
    menu->ItemLinks().Clear();
    // Bar items outlive the menu's links and are found by name. The names count up from 0 without
    // gaps, so the first one missing ends the search, however many rows the last popup had.
    for (int i = 0;; ++i) {
        TBarItem* old = FBars->ItemByName(prefix + QString::number(i));
        if (!old)
            break;
        FBars->DeleteItem(old);
    }
    TIBToolOptions* tools = Tools();
    const QList<TDepTreeHistoryEntry> entries = FHistory.MenuEntries(back, tools ? tools->HistItemNumInDepTree : 20);
    for (int i = 0; i < entries.size(); ++i) {
        auto* item = FBars->AddItem<TBarButton>(prefix + QString::number(i));
        item->SetCaption(entries[i].Name);
        item->SetImageIndex(entries[i].Kind);
        item->SetTag(i);
        item->OnClick = [this, back, i](TBarItem*) { back ? GoBack(i) : GoForward(i); };
        menu->ItemLinks().Add(item);
    }
}

// Sets the view and every control that shows the style, but does not store it; SetViewStyle does
// that. Anything other than 1 or 2 becomes 0, and the button's image follows by offset: style 2
// gives 609.
void TfmIBDepTree::ApplyViewStyle(int style)
{
    style = style == 1 || style == 2 ? style : 0;
    aBoth->setChecked(style == 0);
    aDependent->setChecked(style == 1);
    aDependOn->setChecked(style == 2);
    aStyle->SetImageIndex(607 + style);
    if (icbStyle->currentIndex() != style) {
        const QSignalBlocker block(icbStyle);
        icbStyle->setCurrentIndex(style);
    }
    dtvDep->SetViewStyle(TDependencyType(style));
}

void TfmIBDepTree::SetViewStyle(int style)
{
    ApplyViewStyle(style);
    // The style is read back from the view, so the option holds what is really displayed.
    if (TIBToolOptions* tools = Tools())
        tools->DepTreeViewStyle = TBaseToolOptions::TDepTreeViewStyle(int(dtvDep->ViewStyle()));
}

void TfmIBDepTree::NextViewStyle()
{
    // Goes round the three styles: 0, 1, 2 and from there back to 0, as (2 + 1) % 3 is 0.
    SetViewStyle((int(dtvDep->ViewStyle()) + 1) % 3);
}

// The check marks tell the present state, while the navigation captions tell what a click will do:
// with domains shown the item reads "Hide domains".
void TfmIBDepTree::UpdateOptionActions()
{
    TIBToolOptions* tools = Tools();
    const bool subObjects = tools ? tools->ShowSubObjectsInDepTree : true;
    const bool domains = tools ? tools->ShowDomainsInDepTree : true;
    aShowSubObj->setChecked(subObjects);
    aShowDomains->setChecked(domains);
    nbiShowSubObj->SetCaption(subObjects ? Loc("sHideSubObj", "Hide subobjects") : Loc("sShowSubObj", "Show subobjects"));
    nbiShowDomains->SetCaption(domains ? Loc("sHideDomains", "Hide domains") : Loc("sShowDomains", "Show domains"));
}

void TfmIBDepTree::ToggleSubObjects()
{
    // The options decide what the worker collects, not what the view hides, so a change needs a
    // new load. Without options nothing is switched, and UpdateOptionActions puts back the check
    // mark that the click has just changed.
    if (TIBToolOptions* tools = Tools())
        tools->ShowSubObjectsInDepTree = !tools->ShowSubObjectsInDepTree;
    UpdateOptionActions();
    Reload();
}

void TfmIBDepTree::ToggleDomains()
{
    if (TIBToolOptions* tools = Tools())
        tools->ShowDomainsInDepTree = !tools->ShowDomainsInDepTree;
    UpdateOptionActions();
    Reload();
}

void TfmIBDepTree::ObjectActionsUpdate()
{
    TfmBaseDBDepend::ObjectActionsUpdate();
    // The base part can work without the actions; the rest needs those that BuildActions makes.
    if (!aRefresh)
        return;
    // FFinished alone is not enough for a window that has never loaded, nor is the absence of a
    // load: both have to hold before the diagram may be changed.
    const bool finished = FFinished && !IsLoading();
    int width = 0, height = 0;
    // An empty diagram has no width, and then printing and saving a picture are disabled.
    dtvDep->GetContentSize(width, height);
    for (TAction* action : {aRefresh, aShowSubObj, aShowDomains, aStyle, aBoth, aDependent, aDependOn})
        action->setEnabled(finished);
    // A window opened without an object picks one; the choice loads what is missing.
    aSelObj->setEnabled(!IsLoading() && GetDatabase());
    aPrevObj->setEnabled(finished && !FHistory.Back().isEmpty());
    aNextObj->setEnabled(finished && !FHistory.Forward().isEmpty());
    IServerKind* server = GetServerKind();
    const auto service = [server](const QString& name) { return server && server->IsServiceObjectName(name); };
    // Follows the choice made when the action runs: the context item if there is one, otherwise
    // the root. Names that the server kind reports as service objects have no editor here.
    if (FContextItem)
        aOpenEditor->setEnabled(finished && !service(FContextItem->Caption) && FContextItem->ImageIndex != 0 &&
                                FContextItem->ImageIndex != 19);
    else
        aOpenEditor->setEnabled(finished && dtvDep->RootItem() && !service(dtvDep->RootItem()->Caption));
    aSetAsRoot->setEnabled(finished && FContextItem);
    for (TAction* action : {PrintAction(), aPrintSetup, aSaveAsImage})
        action->setEnabled(finished && width > 0);
    ShowEnabledBaseNavItems();
    icbStyle->setEnabled(finished);
}

// The filter index counts from 1, as in SaveAsPicture, and helps to complete the file name.
bool TfmIBDepTree::SavePicture(const QString& fileName, int filterIndex, QString* error)
{
    return SaveDepTreePicture(*dtvDep, DepTreePictureFileName(fileName, filterIndex), filterIndex, error);
}

void TfmIBDepTree::SaveAsPicture()
{
    int filter = 1;
    QString file;
    // If set, AskPictureFile replaces the dialog, and the empty name it may return means that
    // nothing is saved.
    if (AskPictureFile) {
        file = AskPictureFile(DepTreePictureFilter(), filter);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save as Picture"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(DepTreePictureFilter());
        dialog.setDefaultSuffix(DepTreePictureExtension(1));
        // Keeps the suffix in step with the chosen format. The list counts from 0 and the formats
        // from 1, so the second filter, index 1, gives format 2.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
            const QStringList filters = dialog.nameFilters();
            dialog.setDefaultSuffix(DepTreePictureExtension(int(filters.indexOf(chosen)) + 1));
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        file = dialog.selectedFiles().constFirst();
        filter = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    }
    if (file.isEmpty())
        return;
    QString error;
    if (!SavePicture(file, filter, &error))
        SetStatus(LocalizeFormat(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {error}));
}

void TfmIBDepTree::Print()
{
    // Tested here as well as in ObjectActionsUpdate, so a direct call cannot print a half-finished
    // state.
    if (!FFinished || IsLoading())
        return;
    PrintDependencyTree(dtvDep, FPrintOptions);
}

void TfmIBDepTree::SelectObject()
{
    TMetaDatabase* database = GetDatabase();
    if (!database)
        return;
    TIBToolOptions* tools = Tools();
    QString name;
    int32_t kind = 0;
    // A cancelled choice leaves the window as it was.
    if (!SelectDBObject(database, name, kind, false, true, tools && !tools->ShowSubObjectsInDepTree))
        return;
    // If a load is running, the object may still turn up, and the end of that load decides about
    // the message.
    if (!SelectRootByName(name, kind) && !IsLoading())
        ShowNoDependencies(name, kind);
}

// Opens the editor of the item's object through the explorer window, and does nothing for a
// service object or without an explorer.
void TfmIBDepTree::OpenItemEditor(TDepItem* item)
{
    if (!item || !GetDatabase())
        return;
    IServerKind* server = GetServerKind();
    if (server && server->IsServiceObjectName(item->Caption))
        return;
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    if (!explorer)
        return;
    int32_t kind = item->ImageIndex;
    QString name = item->Caption;
    // A sub-object opens its owner's editor.
    if (IsSubObjectKind(kind) && name.contains(QLatin1Char('.'))) {
        name = name.section(QLatin1Char('.'), 0, 0);
        kind = dtvDep->FindItem(name, nkView) ? nkView : nkTable;
    }
    // Owned here and freed when the method returns; the explorer gets a plain pointer. A quiet
    // exception ends the attempt without a message, others pass on to the caller.
    std::unique_ptr<TExplorerObject> object = TExplorerObject::CreateForNode(GetDatabase(), kind, name);
    try {
        explorer->EditExplorerObject(object.get());
    } catch (const EQuietException&) {
    }
}

void TfmIBDepTree::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units. With three lines per notch, a turn away from the user moves the bar
    // by 1 * 20 * 3 = 60 towards the top; the scroll bar itself keeps the value in range.
    const int notches = event->angleDelta().y() / 120;
    QScrollBar* bar = dtvDep->verticalScrollBar();
    bar->setValue(bar->value() - notches * 20 * QApplication::wheelScrollLines());
    event->accept();
}

// Opens the tree of an object, reusing the window that already shows the database. Returns null
// without a database. An empty name is allowed and leaves the choice of the object to the user.
TfmIBDepTree* ShowDependencyTree(TMetaDatabase* database, const QString& name, int32_t nodeKind)
{
    if (!database)
        return nullptr;
    // With sub-objects hidden the wanted one would be missing from the diagram. The option is
    // switched on for good, and the flag tells the code below that a diagram already loaded lacks
    // them.
    bool switchedOn = false;
    if (TIBToolOptions* tools = Tools(); tools && IsSubObjectKind(nodeKind) && !tools->ShowSubObjectsInDepTree) {
        tools->ShowSubObjectsInDepTree = true;
        switchedOn = true;
    }
    for (const QPointer<TfmIBDepTree>& open : OpenWindows())
        if (open && open->GetDatabase() == database) {
            open->show();
            open->raise();
            open->activateWindow();
            open->UpdateOptionActions();
            // Searching the present diagram would be pointless, as it was collected without
            // sub-objects, so the object is stored and everything is loaded again.
            if (switchedOn) {
                open->SetObject(name, nodeKind);
                // The object was stored just before, because the end of the load reads it.
                open->Reload();
            } else if (name.isEmpty()) {
                // The window keeps its root; a copy is prepared only if no diagram has been loaded
                // yet.
                open->PrepareCopy();
            } else if (!open->SelectRootByName(name, nodeKind) && !open->IsLoading()) {
                open->ShowNoDependencies(name, nodeKind);
            }
            return open;
        }
    auto* window = CreateForm<TfmIBDepTree>();
    // The object and the database come before Reload, which needs the database to start and the
    // object to select at the end.
    window->SetObject(name, nodeKind);
    window->SetDatabase(database);
    // Without an object the copy for the first load attaches while the user picks one.
    if (!name.isEmpty())
        window->Reload();
    else
        window->PrepareCopy();
    window->show();
    window->raise();
    return window;
}

void InstallDependencyTreeCreator()
{
    RegisterFormCreator(creators::kDependencyTree, [](TObjectRequest& request) -> QObject* {
        // Without a database: the owner's, when it is a database window.
        TMetaDatabase* database = request.Database;
        // The owner's database is used only if the request has none of its own.
        if (auto* window = qobject_cast<TfmBaseDBDepend*>(request.Owner); !database && window)
            database = window->GetDatabase();
        if (database)
            return ShowDependencyTree(database, request.Name, request.Kind);
        // Without any database an empty window is returned, and unlike the one from
        // ShowDependencyTree it is not shown here.
        return CreateForm<TfmIBDepTree>();
    });
}

} // namespace harlock
