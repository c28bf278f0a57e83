// The SQL editor window's toolbar, navigation groups, menus and favourite-query commands.

#include "sqleditor/BaseSQLEditorF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FavoriteObserver.h"
#include "sqleditor/PlanColumnMenus.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/window/ResultsGrid.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCursor>
#include <QMenu>

#include <tuple>

namespace harlock {

namespace {

// Walks settings, editor properties and display in turn, and gives null as soon as one step is
// missing. Callers read a null display as "lexer not disabled", so a window without settings still
// updates its bars.
TEditorDisplay* EditorDisplay()
{
    TIBAppSettings* settings = GetAppSettings();
    TEditorProperties* editor = settings ? settings->GetEditor() : nullptr;
    return editor ? editor->GetDisplay() : nullptr;
}

// Names of the items in one link list; "-" starts a group.
using TLinkNames = std::initializer_list<const char*>;

} // namespace

// The hook lives in a function-local static and is returned by reference, so assigning to the
// result installs one exporter shared by all editor windows. It is empty until assigned, and
// calling an empty std::function throws, hence the test in the Export Plan button before the call.
std::function<void(TfmBaseSQLEditor*, TcxTreeList*)>& TfmBaseSQLEditor::PlanExporter()
{
    static std::function<void(TfmBaseSQLEditor*, TcxTreeList*)> exporter;
    return exporter;
}

// Shared in the same way as PlanExporter(). An empty opener also keeps aVisualBuilder disabled in
// ObjectActionsUpdate.
std::function<void(TfmBaseSQLEditor*, const QString&)>& TfmBaseSQLEditor::QueryBuilderOpener()
{
    static std::function<void(TfmBaseSQLEditor*, const QString&)> opener;
    return opener;
}

// An action is found by the exact name it was added under. Callers that pass a literal have to
// expect null: a button or navigation item is then left out and no error is raised.
TAction* TfmBaseSQLEditor::FindObjectAction(const char* name) const
{
    return ObjectActions()->Find(QString::fromLatin1(name));
}

// The lookup goes through the object names of the results frame on each call, and no pointer is
// kept. A frame that is created late or replaced is therefore picked up by the next trigger or
// update; without a frame the answer is null.
QAction* TfmBaseSQLEditor::ResultsAction(const char* name) const
{
    return FResultsFrame ? FResultsFrame->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

// Has to run after the query and file actions exist, since their hints and categories are set at
// the end, and before BuildBars and BuildNavBarGroups, which look these actions up or read their
// members. An action missing at that point would be dropped from the bars silently.
void TfmBaseSQLEditor::BuildFavoriteActions()
{
    TActionList* list = ObjectActions();
    // Adds one action to the window's list and wires it: run is copied into OnExecute, so it may
    // capture this but must not refer to locals of BuildFavoriteActions.
    auto add = [&](const char* name, const char* caption, const char* hint,
                   std::function<void()> run) {
        TAction* action = list->Add(QString::fromLatin1(name), QString::fromLatin1(caption));
        if (hint)
            action->SetHint(QString::fromLatin1(hint));
        // A window-wide shortcut works only for an action attached to a widget of that window,
        // which is what addAction does here. Without it Ctrl+Alt+B, for example, would depend on a
        // menu or bar happening to hold the action.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        action->OnExecute = [run](TAction*) { run(); };
        return action;
    };
    aAddToFavorites = add("aAddToFavorites", "Add to Favorite Queries", nullptr,
                          [this] { AddToFavorites(); });
    aSaveChangesToFavorite = add("aSaveChangesToFavorite", "Save Changes to Favorite Query",
                                 nullptr, [this] { SaveChangesToFavorite(); });
    // The target is chosen when the command runs: the log on the Logs page, the query editor on
    // any other page. One action can so serve both the Edit and the Logs navigation groups.
    aFindText = add("aFindText", "Find Text", nullptr, [this] {
        TBaseEditFrame* frame = Pages->ActivePage() == tsLogs ? frmLog : frmEdit;
        if (TAction* find = frame->FindFrameAction(QStringLiteral("sqlSearch")))
            find->trigger();
    });
    // Makes a handler that forwards to the grid frame's action of the same name, resolved at
    // trigger time. The lambda keeps the pointer and not the characters, so the name must be a
    // string literal or otherwise outlive the action.
    auto results = [this](const char* name) {
        return [this, name] {
            if (QAction* action = ResultsAction(name))
                action->trigger();
        };
    };
    aExportData = add("aExportData", "Export Data", nullptr, results("aExportData"));
    aExportData->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E));
    aExportAsInsert = add("aExportAsInsert", "Export as SQL Script...", "Export Data as SQL Script",
                          results("aExportAsInsert"));
    aExportAsInsert->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    aImportData = add("aImportData", "Import Data", nullptr, results("aImportData"));
    // The opener receives the whole text of the editor, not the selection.
    aVisualBuilder = add("aVisualBuilder", "Run Query Builder", "Run Visual Query Builder", [this] {
        if (QueryBuilderOpener())
            QueryBuilderOpener()(this, frmEdit->GetText());
    });
    aVisualBuilder->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    aSelectDB = add("aSelectDB", "Select Database", nullptr, [this] { PopupDatabaseList(); });
    aSelectDB->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D));
    // These six actions are dereferenced without a test, so they must already have been created.
    for (TAction* a : {aNewQuery, aDeleteQuery, aClearHistory, aRenameQuery, aSaveHistory,
                       aRestoreHistory})
        a->SetCategory(QStringLiteral("Query"));
    aSaveHistory->SetHint(QStringLiteral("Save Queries for the Next Session"));
    aRestoreHistory->SetHint(QStringLiteral("Restore Queries Saved on the Previous Session"));
    aSaveAllToFile->SetHint(QStringLiteral("Save All Queries to Files"));
}

// Builds in dependency order: helpers, toggles and submenus first, then the popup menus that link
// them, last the Tools bar that hangs those menus on its drop-down buttons. bm is also what
// UpdateBarsState and ObjectActionsUpdate test to learn whether there are bars to update.
void TfmBaseSQLEditor::BuildBars()
{
    // The category names given here are looked up again by IndexOfCategory below, so both
    // spellings must stay the same.
    std::tie(bm, dcTop) = AddTopBarDock({"Default", "Run Menu", "Plan Menu", "Query Menu"});

    // One button per action, made once; a drop-down button keeps its own action so the
    // bound action never carries the menu into other menus.
    auto button = [this](const char* actionName, int category = 0) -> TBarItem* {
        // The leading "a" is replaced by "bb": "aRunSelected" becomes "bbRunSelected". The name is
        // the key for reuse, so a second request for the same action returns the first button and
        // keeps its first category.
        const QString name = QStringLiteral("bb") + QString::fromLatin1(actionName).mid(1);
        if (TBarItem* existing = bm->ItemByName(name))
            return existing;
        TAction* action = FindObjectAction(actionName);
        if (!action)
            return nullptr;
        auto* item = bm->AddItem<TBarButton>(name, category);
        item->SetAction(action);
        return item;
    };
    // A drop-down button has no bound action. Caption, hint and image are copied once, a click
    // triggers the action, and the enabled state is followed through the changed signal.
    auto dropDown = [this](const char* name, TAction* action, TBarPopupMenu* menu) {
        auto* item = bm->AddItem<TBarButton>(QString::fromLatin1(name));
        item->SetCaption(action->Caption());
        item->SetHint(action->Hint().isEmpty() ? action->Caption() : action->Hint());
        item->SetImageIndex(action->ImageIndex());
        item->SetDropDownMenu(menu);
        item->OnClick = [action](TBarItem*) { action->trigger(); };
        auto follow = [item, action] { item->SetEnabled(action->isEnabled()); };
        // The item is the context object of the connection, so the connection ends with the item
        // and the lambda cannot touch a deleted button.
        connect(action, &QAction::changed, item, follow);
        // The signal reports later changes only; this first call takes over the state the action
        // has now.
        follow();
        return item;
    };
    // Makes a button that keeps a down state and flips it on a click before OnClick runs. The
    // handlers therefore read Down() as the new value and do not invert it.
    auto toggle = [this](const char* name, const char* caption, const char* hint, int category) {
        auto* item = bm->AddItem<TBarButton>(QString::fromLatin1(name), category);
        item->SetCaption(QString::fromLatin1(caption));
        if (hint)
            item->SetHint(QString::fromLatin1(hint));
        item->SetButtonStyle(TBarButton::bsChecked);
        return item;
    };
    // Adds links by action name. A "-" is remembered until an item is really added, so unknown
    // actions never leave a doubled or trailing separator: in "-", "aCommit", "aRollback", "-",
    // "aFindText" with neither transaction action present, aFindText gets a single separator.
    auto fill = [&](TBarItemLinks& links, TLinkNames names, int category = 0) {
        bool group = false;
        for (const char* n : names) {
            if (n[0] == '-') {
                group = true;
                continue;
            }
            if (TBarItem* item = button(n, category)) {
                // A group mark is ignored on an empty list, which keeps a menu from opening with a
                // separator. On the Tools bar bbDBList is already there, so the "-" before
                // aLoadFile counts.
                links.Add(item, group && links.Count() > 0);
                group = false;
            }
        }
    };
    const int runCategory = bm->IndexOfCategory(QStringLiteral("Run Menu"));
    const int planCategory = bm->IndexOfCategory(QStringLiteral("Plan Menu"));
    const int queryCategory = bm->IndexOfCategory(QStringLiteral("Query Menu"));

    bbSwitch = toggle("bbSwitch", "Switch to Results Tab", nullptr, runCategory);
    bbSwitch->SetDown(true);
    // ExecuteStatement reads FSwitchToResults after opening rows, so a change takes effect with
    // the next result shown.
    bbSwitch->OnClick = [this](TBarItem*) { FSwitchToResults = bbSwitch->Down(); };
    bbExplainOnExec = toggle("bbExplainOnExec", "Explain Query on Execution",
                             "Show Execution Plan on Query Execution", runCategory);
    // The option is the lasting value, and UpdateBarsState sets the button from it again. Without
    // options the click has no lasting effect, because the next update releases the button.
    bbExplainOnExec->OnClick = [this](TBarItem*) {
        if (TBaseSQLEditorOptions* options = AppSQLEditorOptions())
            options->ExplainQuery = bbExplainOnExec->Down();
    };
    bbResultsOnSameTab = toggle("bbResultsOnSameTab", "Show Results on Edit Tab", nullptr, 0);
    bbResultsOnSameTab->OnClick = [this](TBarItem*) {
        // The button already toggled itself; the setting follows it.
        if (TBaseSQLEditorOptions* options = AppSQLEditorOptions())
            options->QueryResultsOnSameTab = bbResultsOnSameTab->Down();
        ToggleResultsOnSameTab();
    };
    bbDisableAllCodeFeatures = toggle("bbDisableAllCodeFeatures", "Disable all code features",
                                      "Disable All Code Features", 0);
    // Passes on the state the button has just taken. SetCodeFeaturesDisabled ends by setting the
    // button from the stored setting, so the two cannot drift apart.
    bbDisableAllCodeFeatures->OnClick = [this](TBarItem*) {
        SetCodeFeaturesDisabled(bbDisableAllCodeFeatures->Down());
    };
    bbExportPlan = bm->AddItem<TBarButton>(QStringLiteral("bbExportPlan"), planCategory);
    bbExportPlan->SetCaption(QStringLiteral("Export Plan..."));
    bbExportPlan->SetHint(QStringLiteral("Export Plan"));
    // Both parts are needed, a plan list and an installed exporter; with either missing the click
    // does nothing.
    bbExportPlan->OnClick = [this](TBarItem*) {
        if (FPlanList && PlanExporter())
            PlanExporter()(this, FPlanList);
    };
    bsiVisiblePlanBands = bm->AddItem<TBarSubItem>(QStringLiteral("bsiVisiblePlanBands"), planCategory);
    bsiVisiblePlanBands->SetCaption(QStringLiteral("Visible Bands"));
    // The check marks are brought up to date when the submenu opens, since columns and bands also
    // change through ApplyPlanColumnRules and the restored layout.
    bsiVisiblePlanBands->OnPopup = [this](TBarSubItem*) { UpdatePlanBandButtons(); };
    bsiVisiblePlanColumns = bm->AddItem<TBarSubItem>(QStringLiteral("bsiVisiblePlanColumns"), planCategory);
    bsiVisiblePlanColumns->SetCaption(QStringLiteral("Visible Columns"));
    bsiVisiblePlanColumns->OnPopup = [this](TBarSubItem*) { UpdatePlanColumnButtons(); };
    bsiQuery = bm->AddItem<TBarSubItem>(QStringLiteral("bsiQuery"), queryCategory);
    bsiQuery->SetCaption(QStringLiteral("Query Operations"));
    bsiQuery->SetImageIndex(21);
    // This fill creates the query buttons. The history menu below asks for four of the same names
    // and gets these buttons back, so both menus show one set of items.
    fill(bsiQuery->ItemLinks(), {"aNewQuery", "aDeleteQuery", "aClearHistory", "aRenameQuery", "-",
                                 "aSaveHistory", "aRestoreHistory"},
         queryCategory);

    pmRun = new TBarPopupMenu(bm, QStringLiteral("pmRun"));
    // Plain Execute is missing from this menu because the drop-down button that carries the menu
    // runs it itself.
    fill(pmRun->ItemLinks(), {"aRunSelected", "aRunUnderCursor"}, runCategory);
    pmRun->ItemLinks().Add(bbSwitch, true);
    pmRun->ItemLinks().Add(bbExplainOnExec);
    pmSaveFile = new TBarPopupMenu(bm, QStringLiteral("pmSaveFile"));
    fill(pmSaveFile->ItemLinks(), {"aSaveFile", "aSaveAllToFile", "aSaveAs"});
    pmPlan = new TBarPopupMenu(bm, QStringLiteral("pmPlan"));
    pmPlan->ItemLinks().Add(bbExportPlan);
    pmPlan->ItemLinks().Add(bsiVisiblePlanBands, true);
    pmPlan->ItemLinks().Add(bsiVisiblePlanColumns);
    pmHistory = new TBarPopupMenu(bm, QStringLiteral("pmHistory"));
    fill(pmHistory->ItemLinks(), {"aNewQuery", "aDeleteQuery", "aClearHistory", "aRenameQuery"},
         queryCategory);
    // Qt emits customContextMenuRequested only under this policy. The position arrives in the tab
    // control's coordinates and has to be mapped to the screen for the popup.
    tcHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tcHistory, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmHistory->Popup(tcHistory->mapToGlobal(pos)); });

    bbDBList = bm->AddItem<TBarButton>(QStringLiteral("bbDBList"));
    bbDBList->SetCaption(QStringLiteral("Databases"));
    bbDBList->SetHint(QStringLiteral("Select Database"));
    bbDBList->SetImageIndex(0);
    // Goes through the action and not straight to PopupDatabaseList, so button and shortcut share
    // one path and a disabled action blocks both.
    bbDBList->OnClick = [this](TBarItem*) { aSelectDB->trigger(); };

    barTools = bm->AddBar(QStringLiteral("Tools"), QStringLiteral("Tools"), dcTop, 0, 0);
    barTools->setProperty("AllowClose", false);
    barTools->SetWholeRow(true);
    // Refuses the two side docks, which leaves the whole-row bar at the horizontal ones.
    barTools->SetNotDocking(dsLeftFlag | dsRightFlag);
    barTools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    TBarItemLinks& links = barTools->ItemLinks();
    // Links are added between BeginUpdate and EndUpdate; an early return between the two would
    // leave the bar's links in the updating state.
    links.BeginUpdate();
    links.Add(bbDBList);
    fill(links, {"-", "aLoadFile"});
    // The name "bbSaveFileMenu" must differ from "bbSaveFile", the plain button fill has already
    // made for pmSaveFile. The menu has to exist by now, since the button takes the pointer.
    links.Add(dropDown("bbSaveFileMenu", aSaveFile, pmSaveFile));
    fill(links, {"aSaveAllToFile"});
    links.Add(bsiQuery, true);
    fill(links, {"-", "aAddToFavorites", "aSaveChangesToFavorite"});
    // The true argument begins a new group in front of the run button.
    if (TAction* run = aRunQuery)
        links.Add(dropDown("bbRunQueryMenu", run, pmRun), true);
    fill(links, {"aExplainQuery"});
    links.Add(bbResultsOnSameTab, true);
    links.Add(bbDisableAllCodeFeatures);
    fill(links, {"-", "aCommit", "aRollback", "-", "aFindText", "-", "aExportData", "aExportAsInsert",
                 "aImportData", "-", "aVisualBuilder", "-", "aShowOptions", "aSQLHelp", "aDefaultSize"});
    links.EndUpdate();
}

void TfmBaseSQLEditor::BuildFrameMenus()
{
    // The editor's menu: Execute and Reset Execution Point lead it; the window has its own
    // file and favourite commands.
    if (auto* frame = qobject_cast<TEditFrame*>(frmEdit))
        frame->OnContextMenuShown = [this, frame](QMenu* menu) {
            // The handler runs each time the menu is shown, and removing an action the menu does
            // not hold has no effect in Qt, so a repeated call is harmless. The frame still owns
            // sqlSaveAsFavorite, and AddToFavorites goes on triggering it.
            for (const char* name : {"sqlLoadFromFile", "sqlSaveToFile", "sqlSaveAsFavorite"})
                if (TAction* own = frame->FindFrameAction(QString::fromLatin1(name)))
                    menu->removeAction(own);
            // A menu object that is shown a second time already holds the commands; without this
            // test they would be inserted again at each opening.
            if (menu->actions().contains(aRunQuery))
                return;
            // All insertions go before the same first entry and so keep their order: Execute,
            // Reset Execution Point, separator, then the frame's entries. On an empty menu first
            // is null, and Qt appends instead.
            QAction* first = menu->actions().value(0);
            menu->insertAction(first, aRunQuery);
            if (TAction* reset = FindObjectAction("aResetExecPoint"))
                menu->insertAction(first, reset);
            menu->insertSeparator(first);
        };
    // The log's menu begins with Clear Logs.
    if (auto* log = qobject_cast<TEditFrame*>(frmLog))
        log->OnContextMenuShown = [this](QMenu* menu) {
            // Looked up when the menu opens, because the handler may be installed before
            // BuildRunControls has created aClearLogs.
            TAction* clear = FindObjectAction("aClearLogs");
            if (!clear || menu->actions().contains(clear))
                return;
            QAction* first = menu->actions().value(0);
            menu->insertAction(first, clear);
            menu->insertSeparator(first);
        };
}

// Fills the general group and then adds four groups of this window. ngLog comes last, and
// ObjectActionsUpdate takes a non-null ngLog as the sign that all groups and both extra items
// exist.
void TfmBaseSQLEditor::BuildNavBarGroups()
{
    TNavBar* bar = NavBar();
    // An item is made only for an existing action, so a null entry in the tables below is skipped
    // and the group simply has one link less.
    auto item = [bar](const char* name, const char* caption, TAction* action) -> TNavBarItem* {
        if (!action)
            return nullptr;
        TNavBarItem* it = bar->AddItem(QString::fromLatin1(name), QString::fromLatin1(caption));
        SetNavBarItemAction(it, action);
        return it;
    };
    // The group itself is created even when all its actions are null, so the returned pointer can
    // be used without a test.
    auto group = [&](const char* name, const char* caption,
                     std::initializer_list<std::tuple<const char*, const char*, TAction*>> items) {
        TNavBarGroup* g = bar->AddGroup(QString::fromLatin1(name), QString::fromLatin1(caption));
        for (const auto& [n, c, a] : items)
            if (TNavBarItem* it = item(n, c, a))
                g->AddLink(it);
        return g;
    };

    // The commands of the window lead the general group, before the inherited ones.
    TNavBarGroup* general = DatabaseGroup();
    // Taken as a copy because RemoveLink changes the group's list during the loop. The same items
    // are linked again at the end, in their old order and below the window's own commands.
    const QList<TNavBarItem*> inherited = general->Links();
    for (TNavBarItem* it : inherited)
        general->RemoveLink(it);
    // The first tuple fixes the element type of the whole list, hence the casts to TAction* for
    // members that may be declared with another type.
    for (const auto& [n, c, a] :
         {std::tuple{"nbiRunQuery", "Execute", static_cast<TAction*>(aRunQuery)},
          {"nbiExplainQuery", "Explain query", FindObjectAction("aExplainQuery")},
          {"nbiRunSelected", "Execute selected only", static_cast<TAction*>(aRunSelected)},
          {"nbiRunUnderCursor", "Execute under cursor", FindObjectAction("aRunUnderCursor")},
          {"nbiVisualBuilder", "Query Builder", aVisualBuilder}})
        if (TNavBarItem* it = item(n, c, a))
            general->AddLink(it);
    nbiResultsOnEditTab = bar->AddItem(QStringLiteral("nbiResultsOnEditTab"),
                                       Loc("sResultsOnEditTab", "Results on Edit tab"));
    // This item has no down state of its own, so the handler inverts the option itself, unlike
    // bbResultsOnSameTab, whose button has already flipped. Both then call ToggleResultsOnSameTab.
    nbiResultsOnEditTab->OnClick = [this](TNavBarItem*) {
        if (TBaseSQLEditorOptions* options = AppSQLEditorOptions())
            options->QueryResultsOnSameTab = !options->QueryResultsOnSameTab;
        ToggleResultsOnSameTab();
    };
    general->AddLink(nbiResultsOnEditTab);
    nbiDisableAllCodeFeatures = bar->AddItem(QStringLiteral("nbiDisableAllCodeFeatures"),
                                             Loc("sDisableAllCodeFeatures", "Disable all code features"));
    // The bar button serves as the state here: it is flipped first and then read, which gives the
    // same call a click on the button makes. The button must exist, so BuildBars has to run before
    // a click can come.
    nbiDisableAllCodeFeatures->OnClick = [this](TNavBarItem*) {
        bbDisableAllCodeFeatures->SetDown(!bbDisableAllCodeFeatures->Down());
        SetCodeFeaturesDisabled(bbDisableAllCodeFeatures->Down());
    };
    general->AddLink(nbiDisableAllCodeFeatures);
    for (TNavBarItem* it : inherited)
        general->AddLink(it);

    ngQueries = group("ngQueries", "Queries",
                      {{"nbiNewQuery", "Add new query", aNewQuery},
                       {"nbiRenameQuery", "Rename current query", aRenameQuery},
                       {"nbiDeleteQuery", "Remove current query", aDeleteQuery},
                       {"nbiClearHistory", "Remove all queries", aClearHistory},
                       {"nbiSaveHistory", "Save queries", aSaveHistory},
                       {"nbiRestoreHistory", "Restore saved queries", aRestoreHistory},
                       {"nbiAddToFavorites", "Add to favorite queries", aAddToFavorites},
                       {"nbiSaveChangesToFavorite", "Save changes to Favorite Query",
                        aSaveChangesToFavorite}});
    ngEdit = group("ngEdit", "Edit",
                   {{"nbiFindText", "Find text", aFindText},
                    {"nbiLoadFile", "Load from file", aLoadFile},
                    {"nbiSaveFile", "Save to file", aSaveFile},
                    {"nbiSaveAs", "Save to file as", aSaveAs},
                    {"nbiSaveAllToFile", "Save all", aSaveAllToFile}});
    ngDataManagment = group("ngDataManagment", "Data Management",
                            {{"nbiCommit", "Commit transaction", FindObjectAction("aCommit")},
                             {"nbiRollback", "Rollback transaction", FindObjectAction("aRollback")},
                             {"nbiExportData", "Export data", aExportData},
                             {"nbiExportAsInsert", "Export as SQL script", aExportAsInsert},
                             {"nbiImportData", "Import data", aImportData}});
    // "Find text" shares aFindText with the Edit group, while "Save log to file" uses the log
    // frame's own action and so writes the log and not the query.
    ngLog = group("ngLog", "Logs",
                  {{"nbiFindLog", "Find text", aFindText},
                   {"nbiSaveLog", "Save log to file",
                    frmLog->FindFrameAction(QStringLiteral("sqlSaveToFile"))},
                   {"nbiClearLogs", "Clear logs", FindObjectAction("aClearLogs")}});
}

bool TfmBaseSQLEditor::SwitchToResultsDown() const { return FSwitchToResults; }

// Does not flip anything, despite the name: the caller has already changed the option, and this
// applies the stored value and brings the buttons in line. Missing options count as off.
void TfmBaseSQLEditor::ToggleResultsOnSameTab()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    const bool on = options && options->QueryResultsOnSameTab;
    ApplyResultsOnSameTab(on);
    UpdateBarsState();
}

// The setting belongs to the application, not to this window, so a change is stored in the display
// and script options and pushed into the open edit frames. An unchanged value skips that walk.
void TfmBaseSQLEditor::SetCodeFeaturesDisabled(bool disabled)
{
    TEditorDisplay* display = EditorDisplay();
    if (display && display->DisableLexer != disabled) {
        display->DisableLexer = disabled;
        if (TBaseSQLScriptOptions* script = AppSQLScriptOptions())
            script->DisableLexer = disabled;
        // allWidgets spans all windows of the program, so editors in other tools switch too. Their
        // captions follow when ObjectActionsUpdate of that window sees that FCodeFeaturesState is
        // out of date.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* frame = qobject_cast<TEditFrame*>(w))
                frame->SetEditFrameOption(disabled);
    }
    // Runs even when nothing was stored. Without a display, for instance, the button the user just
    // pressed is released again.
    UpdateCodeFeaturesItems();
}

// Shows the stored setting in button and navigation item. The captions name what the next click
// does: with the features disabled they read "Enable all code features".
void TfmBaseSQLEditor::UpdateCodeFeaturesItems()
{
    TEditorDisplay* display = EditorDisplay();
    const bool disabled = display && display->DisableLexer;
    // Remembers which state the captions show, 1 for disabled and 0 for enabled, so that
    // ObjectActionsUpdate calls here only after a change.
    FCodeFeaturesState = disabled ? 1 : 0;
    if (bbDisableAllCodeFeatures)
        bbDisableAllCodeFeatures->SetDown(disabled);
    const QString caption = disabled ? Loc("sEnableAllCodeFeatures", "Enable all code features")
                                     : Loc("sDisableAllCodeFeatures", "Disable all code features");
    const QString hint = disabled ? Loc("sEnableAllCodeFeaturesC", "Enable All Code Features")
                                  : Loc("sDisableAllCodeFeaturesC", "Disable All Code Features");
    if (nbiDisableAllCodeFeatures)
        nbiDisableAllCodeFeatures->SetCaption(caption);
    if (bbDisableAllCodeFeatures) {
        bbDisableAllCodeFeatures->SetCaption(caption);
        bbDisableAllCodeFeatures->SetHint(hint);
    }
}

void TfmBaseSQLEditor::UpdateBarsState()
{
    if (!bm || !nbiResultsOnEditTab)
        return;
    // Where the results frame really sits tells the mode: a child of paResults means the results
    // are on the Edit tab.
    const bool onEdit = FResultsFrame && FResultsFrame->parentWidget() == paResults;
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    // The real placement wins over the option while a frame exists; the option decides only before
    // the first frame is there.
    bbResultsOnSameTab->SetDown(FResultsFrame ? onEdit : options && options->QueryResultsOnSameTab);
    const bool down = bbResultsOnSameTab->Down();
    const int tag = down ? 1 : 0;
    // The caption is set only when the state differs from the one kept in "Tag" or when it is
    // still empty, since this runs on each action update. Example: button down gives tag 1 and
    // "Results on separate tab"; the next pass finds 1 and leaves the item alone.
    if (nbiResultsOnEditTab->property("Tag").toInt() != tag ||
        nbiResultsOnEditTab->Caption().isEmpty()) {
        nbiResultsOnEditTab->setProperty("Tag", tag);
        nbiResultsOnEditTab->SetCaption(down ? Loc("sResultsOnSeparateTab", "Results on separate tab")
                                             : Loc("sResultsOnEditTab", "Results on Edit tab"));
    }
    bbExplainOnExec->SetDown(options && options->ExplainQuery);
}

// Recomputes enabled and visible states from scratch on each call. The inherited pass goes first,
// so what is set here for shared actions and groups has the last word.
void TfmBaseSQLEditor::ObjectActionsUpdate()
{
    TfmBaseDBDependTool::ObjectActionsUpdate();
    // Nothing to follow before the bars and groups are built.
    if (!bm || !ngLog)
        return;
    TTabSheet* page = Pages->ActivePage();
    aFindText->setEnabled(page == tsEdit || page == tsLogs);
    auto gridAction = [this](const char* name) {
        // An action of the grid counts only when it is both visible and enabled there, so a
        // command the grid hides is not offered by the window either.
        QAction* own = ResultsAction(name);
        return own && own->isVisible() && own->isEnabled();
    };
    // The grid's own commands count only while it is idle and shows data: a grid
    // without rows leaves its actions as they were made.
    IResultsGrid* grid = ResultsGrid();
    const bool active = grid && !grid->IsBusy() && grid->IsDataActive();
    aExportData->setEnabled(active && grid->HasData() && gridAction("aExportData"));
    aExportAsInsert->setEnabled(active && grid->HasData() && gridAction("aExportAsInsert"));
    // Import needs active data but not HasData(), which the two exports ask for in addition.
    aImportData->setEnabled(active && gridAction("aImportData"));
    aVisualBuilder->setEnabled(bool(QueryBuilderOpener()) && GetDatabase());
    const int tab = ActiveTab();
    // The tab index is checked against the query list because no tab may be active (-1) and
    // because tabs and queries are separate lists.
    const bool favorite = FQueries && tab >= 0 && tab < FQueries->Count() &&
                          FQueries->Items(tab)->IsFavorite();
    aSaveChangesToFavorite->setEnabled(favorite);
    aSaveChangesToFavorite->setVisible(favorite);
    aAddToFavorites->setEnabled(GetDatabase() && EditFrameHooks().AddFavoriteQuery);
    // Queries kept automatically need no explicit save and restore.
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    const bool explicitStore = !(options && options->SQLEditorKeepContents);
    aSaveHistory->setVisible(explicitStore);
    aRestoreHistory->setVisible(explicitStore);

    TAction* commit = FindObjectAction("aCommit");
    // This pass handles items by their actions. The visibilities set after it must stay after it:
    // the two items without an action would otherwise have no rule to show them, and the Edit and
    // Logs groups depend on the active page.
    for (TNavBarGroup* g : {ngQueries, ngEdit, ngDataManagment, ngLog})
        UpdateNavBarGroupItems(g, false);
    UpdateNavBarGroupItems(DatabaseGroup(), false);
    nbiResultsOnEditTab->SetVisible(true);
    nbiDisableAllCodeFeatures->SetVisible(true);
    DatabaseGroup()->SetVisible(true);
    ngEdit->SetVisible(page == tsEdit);
    ngLog->SetVisible(page == tsLogs);
    const bool exportShown = aExportData->isEnabled() || aExportAsInsert->isEnabled();
    // Either export or an enabled commit brings the group up. Rollback needs no test of its own,
    // as UpdateEditorActions gives both transaction actions the same state.
    ngDataManagment->SetVisible(exportShown || (commit && commit->isEnabled()));
    DatabaseListGroup()->SetVisible(DatabaseCombo()->isEnabled());
    UpdateBarsState();
    TEditorDisplay* display = EditorDisplay();
    // The setting may have been changed from another window, so the cached state is compared with
    // the stored one on each update.
    if (FCodeFeaturesState != (display && display->DisableLexer ? 1 : 0))
        UpdateCodeFeaturesItems();
}

// ---------------------------------------------------------------- plan menus

void TfmBaseSQLEditor::SetPlanTreeList(TcxTreeList* list)
{
    // Null is allowed and just detaches the window from its list; the menus and the stored layout
    // are then left as they are.
    FPlanList = list;
    if (!list)
        return;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection to an earlier list is not removed, so the handler compares its own list with
    // the current one and stays silent for a replaced list.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
        if (list == FPlanList)
            pmPlan->Popup(list->viewport()->mapToGlobal(pos));
    });
    // The columns as stored: widths and which columns show.
    IServerKind* kind = GetServerKind();
    if (kind) {
        try {
            TRegistry reg;
            // Opened read-only so that merely showing a plan does not create the key. A value that
            // is absent leaves the list's own default, and a registry error leaves whatever had
            // been applied by then.
            if (reg.OpenKeyReadOnly(kind->GetToolsKey() + GetPlanLayoutKey())) {
                if (reg.ValueExists(QStringLiteral("Widths")))
                    list->SetColumnWidthsText(reg.ReadWideString(QStringLiteral("Widths")));
                // Holds the hidden columns as a comma-separated list of indexes: "2,5" hides
                // columns 2 and 5. An empty text yields no parts and hides nothing, and an index
                // the list does not have is skipped.
                if (reg.ValueExists(QStringLiteral("Hidden")))
                    for (const QString& n : reg.ReadWideString(QStringLiteral("Hidden"))
                                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
                        if (TcxTreeListColumn* c = list->Columns(n.toInt()))
                            c->SetVisible(false);
            }
        } catch (const ERegistryException&) {
        }
    }
    // Comes after the layout has been restored, so the menus are built over the final column
    // state.
    BuildPlanMenus();
}

// Stores only what the user chose. Columns hidden by the rules are shown again first: if the user
// hid column 3 and a rule hid column 5, "3" is written and 5 can return for a database that allows
// it.
void TfmBaseSQLEditor::StorePlanColumns()
{
    IServerKind* kind = GetServerKind();
    if (!FPlanList || !kind)
        return;
    for (int index : FHiddenPlanColumns)
        if (TcxTreeListColumn* c = FPlanList->Columns(index))
            c->SetVisible(true);
    FHiddenPlanColumns.clear();
    QStringList hidden;
    for (int i = 0; i < FPlanList->ColumnCount(); ++i)
        if (!FPlanList->Columns(i)->Visible())
            hidden << QString::number(i);
    try {
        TRegistry reg;
        // Here the key is created when it does not exist. A registry failure is swallowed, so
        // closing the window goes on and only the layout is lost.
        if (reg.OpenKey(kind->GetToolsKey() + GetPlanLayoutKey(), true)) {
            reg.WriteString(QStringLiteral("Widths"), FPlanList->ColumnWidthsText());
            reg.WriteString(QStringLiteral("Hidden"), hidden.join(QLatin1Char(',')));
        }
    } catch (const ERegistryException&) {
    }
}

// A fresh helper is made for each call from the current members, so it works on the list set last
// and nothing has to be refreshed when FPlanList changes.
TPlanColumnMenus TfmBaseSQLEditor::PlanMenus()
{
    return {bm, bsiVisiblePlanBands, bsiVisiblePlanColumns, FPlanList,
            [this](int column) { return IsPlanColumnAllowed(column); }};
}

void TfmBaseSQLEditor::BuildPlanMenus()
{
    PlanMenus().Build();
}

void TfmBaseSQLEditor::UpdatePlanColumnButtons()
{
    PlanMenus().UpdateColumns();
}

void TfmBaseSQLEditor::UpdatePlanBandButtons()
{
    PlanMenus().UpdateBands();
}

// Undoes its own earlier hiding, then applies the rules anew, so it can be called again after a
// change of database. Without a database the columns it had hidden simply stay shown.
void TfmBaseSQLEditor::ApplyPlanColumnRules()
{
    if (!FPlanList)
        return;
    for (int index : FHiddenPlanColumns)
        if (TcxTreeListColumn* c = FPlanList->Columns(index))
            c->SetVisible(true);
    FHiddenPlanColumns.clear();
    if (!GetDatabase())
        return;
    for (int i = 0; i < FPlanList->ColumnCount(); ++i) {
        TcxTreeListColumn* c = FPlanList->Columns(i);
        // Only a column that is still visible is hidden and recorded. One the user had hidden
        // stays out of FHiddenPlanColumns, and the next pass does not bring it back against the
        // user's choice.
        if (c->Visible() && !IsPlanColumnAllowed(i)) {
            c->SetVisible(false);
            FHiddenPlanColumns << i;
        }
    }
}

void TfmBaseSQLEditor::FormClose()
{
    // The columns are read from the live list, so this has to come before the inherited close.
    StorePlanColumns();
    TfmBaseDBDependTool::FormClose();
}

// ---------------------------------------------------------------- favourites

void TfmBaseSQLEditor::AddToFavorites()
{
    // Reuses the edit frame's command. The favourite it creates reaches this window through
    // FavoriteAdded.
    if (TAction* add = frmEdit->FindFrameAction(QStringLiteral("sqlSaveAsFavorite")))
        add->trigger();
    frmEdit->SetModified(false);
}

// Copies a query's name and image to its tab. The index is checked against both lists, since the
// tab control may hold fewer tabs than there are queries.
void TfmBaseSQLEditor::ShowTabOf(int index)
{
    if (index < 0 || index >= FQueries->Count() || index >= tcHistory->count())
        return;
    const TEditorQuery* q = FQueries->Items(index);
    tcHistory->setTabText(index, q->Name);
    tcHistory->SetTabImage(index, q->ImageIndex);
}

// Reacts to a new favourite in one of two ways. An ordinary tab is turned into the favourite; if
// only a selection was saved, or the tab already stands for a favourite, the tab stays as it is
// and the new one is offered as a separate query.
void TfmBaseSQLEditor::FavoriteAdded(QObject* node, bool fromSelection)
{
    IEditorFavorites* favorites = GetEditorFavorites();
    QString name, path, text;
    int32_t kind = -1;
    // DescribeFavorite fills the four values and reports whether it could; on false none of them
    // is used.
    if (!node || !favorites || !favorites->DescribeFavorite(node, &name, &kind, &path, &text))
        return;
    const int tab = ActiveTab();
    if (tab < 0 || tab >= FQueries->Count())
        return;
    if (fromSelection || FQueries->Items(tab)->IsFavorite()) {
        if (Ask(Loc("sShowNewFavQuery", "Open added Favorite Query as new query in SQL Editor?"),
                MsgButton(mbYes) | MsgButton(mbNo)) == mrYes)
            OpenFavoriteQuery(name, kind, path, text);
        return;
    }
    // The active tab becomes the favourite.
    const QString editorText = frmEdit->GetText();
    // The entry is replaced and not edited, so nothing of the old query's state stays behind. The
    // text was read from the editor before this, and the index remains the same, which keeps the
    // list in step with the tabs.
    FQueries->Remove(tab);
    TEditorQuery* q = FQueries->Insert(tab);
    q->SQL = editorText;
    q->Name = name;
    q->RegName = name;
    // The favourite's kind is kept in ImageIndex. SaveChangesToFavorite passes it back to
    // FindFavorite as part of the key, together with RegName and FavPath.
    q->ImageIndex = kind;
    q->FavPath = path;
    // Has to follow the assignments, so that the state marked as stored is the finished entry.
    q->MarkStored();
    frmEdit->SetModified(false);
    ShowTabOf(tab);
    UpdateCaption();
}

void TfmBaseSQLEditor::SaveChangesToFavorite()
{
    const int tab = ActiveTab();
    IEditorFavorites* favorites = GetEditorFavorites();
    if (!favorites || tab < 0 || tab >= FQueries->Count() || !FQueries->Items(tab)->IsFavorite())
        return;
    TEditorQuery* q = FQueries->Items(tab);
    if (!favorites->HasFavorites(GetDatabase()))
        return;
    // Lives to the end of the method and so covers the save, the question and the recreation
    // alike.
    TFavoriteObserverBusy busy;
    // The favourite is looked up by the registered name, path and kind, not by the tab's visible
    // name. Not finding it means it was deleted or moved, and the user is asked before it is
    // created again.
    if (favorites->FindFavorite(GetDatabase(), q->RegName, q->FavPath, q->ImageIndex, nullptr)) {
        FQueries->SaveToFavorite(tab);
    } else if (Ask(Loc("sFavoriteRecreate",
                        "Favorite Query '%s' has been deleted or moved.\r\nRecreate?")
                       .replace(QStringLiteral("%s"), q->Name),
                   MsgButton(mbYes) | MsgButton(mbNo)) == mrYes) {
        // The entry takes the editor's text before RecreateFavorite is called, because that call
        // gets only the index and works from the entry.
        q->SQL = frmEdit->GetText();
        FQueries->RecreateFavorite(tab);
    }
    q->SQL = frmEdit->GetText();
    q->MarkStored();
    frmEdit->SetModified(false);
    UpdateModifiedState();
}

} // namespace harlock
