// The Tasks sub-menu of a node: the server kind's maintenance actions and the program's
// tools. Tools other libraries build open through their creators; actions that change the
// model run only where a compile executor applies the change.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "servers/IFExplorerActions.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>
#include <QRegularExpression>

#include <vector>

namespace harlock {

namespace {

// The actions whose work is a model change applied through the compile executor.
bool IsModelTaskAction(const QString& action)
{
    // Each of these eight names has its own branch in RunTaskAction. A name added here without
    // such a branch would be enabled by the compile executor but then run through the opener call
    // at the end of that method, so the two lists must change together.
    static const QSet<QString> actions{
        QStringLiteral("aActivateTrigger"),     QStringLiteral("aActivateProc"),
        QStringLiteral("aActivateIndex"),       QStringLiteral("aRecompute"),
        QStringLiteral("aRecomputeAllofTable"), QStringLiteral("aRecomputeAllofBase"),
        QStringLiteral("aAutoGrants"),          QStringLiteral("aEnableEUA")};
    return actions.contains(action);
}

} // namespace

// The map holds a language key and an English text, not finished captions. Loc therefore runs on
// each lookup, and the map, which is built only once, never has to be rebuilt for another
// language.
QString TaskActionCaption(const QString& action)
{
    static const QMap<QString, QPair<const char*, const char*>> captions{
        {QStringLiteral("aBackup"), {"sBackupDatabase", "Backup Database..."}},
        {QStringLiteral("aRestore"), {"sRestoreDatabase", "Restore Database..."}},
        {QStringLiteral("aDBValidation"), {"sDBValidation", "Database Validation..."}},
        {QStringLiteral("aDBStatistics"), {"sDBStatistics", "Database Statistics..."}},
        {QStringLiteral("aStartStopDB"), {"sStartStopDB", "Start/Stop Database..."}},
        {QStringLiteral("aTableChanges"), {"sTableChanges", "Table Altering Monitor"}},
        {QStringLiteral("aRoleManager"), {"sRoleManager", "Role Manager"}},
        {QStringLiteral("aDBInfo"), {"sDBInfo", "Database Monitor"}},
        {QStringLiteral("aRecomputeAllofBase"),
         {"sRecomputeAllofBase", "Recompute All Indices of Database"}},
        {QStringLiteral("aEnableEUA"), {"sEnableEUA", "Enable EUA"}},
        {QStringLiteral("aIBMessager"), {"sIBMessager", "Server Messages Editor"}},
        {QStringLiteral("aEventsList"), {"sEventsList", "Event Monitor"}},
        {QStringLiteral("aUserManager"), {"sUserManager", "User Manager"}},
        {QStringLiteral("aAutoGrants"), {"sAutoGrants", "Autogrant Privileges..."}},
        {QStringLiteral("aActivateTrigger"), {"sActivateTrigger", "Activate Trigger"}},
        {QStringLiteral("aActivateProc"), {"sActivateProc", "Activate Procedure"}},
        {QStringLiteral("aActivateIndex"), {"sActivateIndex", "Activate Index"}},
        {QStringLiteral("aRecompute"), {"sRecompute", "Recompute Index"}},
        {QStringLiteral("aRecomputeAllofTable"),
         {"sRecomputeAllofTable", "Recompute All Indices of Table"}},
        {QStringLiteral("aSweepJournal"), {"sSweepJournal", "Sweep Until..."}},
        {QStringLiteral("aDebug"), {"sDebug", "Debug"}},
        {QStringLiteral("aGrants"), {"sGrants", "Grants..."}},
        {QStringLiteral("aCreateJournal"), {"sCreateJournal", "Create Journal"}},
        {QStringLiteral("aDropJournal"), {"sDropJournal", "Drop Journal"}},
        {QStringLiteral("aViewJournal"), {"sViewJournal", "View Journal"}},
        {QStringLiteral("aTruncateTable"), {"sPurgeTable", "Purge Table..."}},
        {QStringLiteral("aDependencies"), {"sDependencies", "Dependencies..."}},
        {QStringLiteral("aSearch"), {"sSearchInMetadata", "Search in Metadata..."}},
        {QStringLiteral("aExtractDB"), {"sExtractDB", "Extract Metadata..."}},
        {QStringLiteral("aReorderFields"), {"sReorderFields", "Reorder Fields..."}},
        {QStringLiteral("aCreateView"), {"sCreateViewFromQuery", "Create View..."}},
        {QStringLiteral("aCreateProcedure"), {"sCreateProcFromQuery", "Create Procedure..."}},
        {QStringLiteral("aPurgeDatabase"), {"sPurgeDatabase", "Purge Database..."}},
        {QStringLiteral("aPrintMetadata"), {"sPrintMetadata", "Print Metadata..."}},
        {QStringLiteral("aHtmlReport"), {"sHTMLReport", "HTML Report..."}},
        {QStringLiteral("aToDoList"), {"sToDoList", "To-Do List"}},
        {QStringLiteral("aGrantManager"), {"sGrantManager", "Grant Manager"}},
        {QStringLiteral("aCreateSIUDProcs"), {"sCreateSIUDProcs", "Create SIUD Procedures..."}},
    };
    const auto found = captions.constFind(action);
    if (found == captions.constEnd()) {
        // An action without a caption of its own shows its name as words: "aServerLog" "Server Log".
        static const QRegularExpression wordStart(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
        // mid(1) drops the leading letter, and the expression matches the empty place between a
        // small and a capital letter, so no character is lost in the split. A run of capitals
        // stays together: "aViewSQLLog" would give "View SQLLog". This text does not pass through
        // Loc.
        return action.mid(1).split(wordStart).join(QLatin1Char(' '));
    }
    return Loc(found->first, found->second);
}

// FillTasksMenu uses this to grey out items and RunTaskAction asks it again before acting, so an
// action that became unavailable after the menu was filled does nothing. Model changes depend on
// the executor hook alone; for them no creator name is looked up.
bool CanRunTaskAction(const QString& action, int32_t kind)
{
    if (IsModelTaskAction(action))
        return bool(CompileExecutorHook());
    const QString creator = TaskActionCreatorName(action, kind);
    return !creator.isEmpty() && HasOpener(creator);
}

void TfmDBExplorer::FillTasksMenu(QMenu* menu)
{
    // The menu is rebuilt for the focused node on each call. Clearing comes before the payload
    // test, so a node without a payload leaves an empty menu instead of the items of the node
    // before it.
    menu->clear();
    TExplorerObject* payload = NodePayload(FMainTree->FocusedNode());
    if (!payload)
        return;
    TTaskMenuContext context = TaskMenuContextOf(payload);
    const int32_t kind = NodeObjectKind(FMainTree->FocusedNode());
    for (const TTaskMenuItem& item : BuildTasksMenu(kind, context)) {
        // The separator is held back while the menu is empty, so a first item that opens a group
        // does not put a line at the top.
        if (item.NewGroup && !menu->isEmpty())
            menu->addSeparator();
        QAction* action =
            menu->addAction(item.Caption.isEmpty() ? TaskActionCaption(item.Action) : item.Caption);
        action->setObjectName(item.Action);
        // Both conditions must hold: the menu builder's own judgement for this node, and the
        // presence of something in the program that can carry the action out.
        action->setEnabled(item.Enabled && CanRunTaskAction(item.Action, kind));
        // The lambda runs long after this loop has ended, when the item list no longer exists, so
        // it takes its own copy of the name.
        const QString name = item.Action;
        connect(action, &QAction::triggered, this, [this, name] { RunTaskAction(name); });
    }
}

void TfmDBExplorer::RunTaskAction(const QString& action)
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    TExplorerObject* payload = NodePayload(node);
    // The action works on a copy owned by this method. The copy stays valid even if running the
    // action replaces the node's payload or removes the node.
    std::unique_ptr<TExplorerObject> object = payload ? CopyNodeObject(node) : nullptr;
    if (!object || !CanRunTaskAction(action, object->Kind))
        return;
    if (action == QLatin1String("aActivateTrigger") || action == QLatin1String("aActivateProc")) {
        // The copies own the objects and the selection list only points at them, so the vector
        // must live until ToggleActiveState returns. Growing the vector moves the owning pointers
        // but not the objects, which keeps the addresses already listed valid.
        std::vector<std::unique_ptr<TExplorerObject>> copies;
        QList<TExplorerObject*> selection;
        for (TcxTreeListNode* selected : FMainTree->Selections())
            if (NodePayload(selected)) {
                copies.push_back(CopyNodeObject(selected));
                selection << copies.back().get();
            }
        // With no selected node that carries a payload, the action falls back to the focused
        // object, so the list passed on is never empty.
        if (selection.isEmpty())
            selection << object.get();
        ToggleActiveState(selection);
    } else if (action == QLatin1String("aActivateIndex")) {
        ToggleIndexActive(object.get());
    } else if (action == QLatin1String("aRecompute")) {
        RecomputeIndexStatistics(object.get());
    } else if (action == QLatin1String("aRecomputeAllofTable")) {
        RecomputeTableIndices(object.get());
    } else if (action == QLatin1String("aRecomputeAllofBase")) {
        RecomputeDatabaseIndices(qobject_cast<TIFDatabase*>(object->Database));
    } else if (action == QLatin1String("aAutoGrants")) {
        AutoGrantNode(object.get());
    } else if (action == QLatin1String("aEnableEUA")) {
        ToggleEua(qobject_cast<TIFDatabase*>(object->Database));
    } else {
        // What has no branch above is a tool. It gets the object's path, kind and database, and is
        // opened under the same creator name that CanRunTaskAction found an opener for.
        TObjectRequest request;
        request.Name = object->GetPath();
        request.Kind = object->Kind;
        request.Database = object->Database;
        // The database's Print Metadata prints the database, not an object named by its path.
        if (action == QLatin1String("aPrintMetadata"))
            request.Name.clear();
        CallOpener(TaskActionCreatorName(action, object->Kind), request);
    }
    // This runs after either kind of action, so the enabled states are worked out again from
    // whatever the action changed. The early return above skips it because nothing was done.
    UpdateActions();
}

} // namespace harlock
