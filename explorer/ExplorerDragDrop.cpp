/*
 * Decides where dragged tree nodes and SQL editor text may land in the explorer's tree, and
 * carries out the drop. Node drags arrive through the tree's callbacks, editor text through an
 * event filter on the viewport. A node drop is checked again by MainTreeDragOver, then
 * MainTreeMoveTo moves or copies nodes, and MainTreeDragDrop follows up with script files and the
 * registration order. FDropHandled ties these steps together: once the favourites branch has done
 * the whole job, the last step leaves the drop alone. Editor text goes from the check straight to
 * the last step.
 */
#include "explorer/ExplorerDragDrop.h"
#include "explorer/ExplorerRename.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerOpeners.h"
#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "servers/BaseFavorites.h"
#include "servers/BaseServer.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

namespace harlock {

namespace {

// A node counts as lying inside itself. The callers use this to keep a folder from being moved
// into itself or into one of its own descendants.
bool LiesInside(const TcxTreeListNode* node, const TcxTreeListNode* ancestor)
{
    for (const TcxTreeListNode* n = node; n; n = n->Parent())
        if (n == ancestor)
            return true;
    return false;
}

// Qt gives no source object for a drag from another application; a null source fails both tests
// and ends as Other.
TDragSourceKind SourceKind(const QObject* source, const TcxTreeList* tree)
{
    if (source && source == tree)
        return TDragSourceKind::Tree;
    if (qobject_cast<const TSQLUniMemo*>(source))
        return TDragSourceKind::SQLEditor;
    return TDragSourceKind::Other;
}

// Watches a tree's viewport for text dragged out of an SQL editor.
class TEditorTextDropFilter : public QObject {
public:
    // The tree is the filter's parent, so the filter is destroyed with it and needs no other
    // owner.
    TEditorTextDropFilter(TcxTreeList* tree, std::function<bool(QDropEvent*, bool)> handler)
        : QObject(tree), FHandler(std::move(handler))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The enter and move events derive from QDropEvent, which makes the casts valid. True from
        // the handler keeps the event from reaching the viewport; the remaining event types pass
        // untouched.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return FHandler(static_cast<QDropEvent*>(event), false);
        case QEvent::Drop:
            return FHandler(static_cast<QDropEvent*>(event), true);
        default:
            return false;
        }
    }

private:
    std::function<bool(QDropEvent*, bool)> FHandler;
};

} // namespace

TExplorerDragDrop::TExplorerDragDrop(TfmDBExplorer* explorer) : QObject(explorer), FExplorer(explorer) {}

TExplorerDragDrop* CreateExplorerDragDrop(TfmDBExplorer* explorer, TcxTreeList* tree)
{
    // The explorer becomes the parent and deletes the object; the returned pointer carries no
    // ownership.
    auto* drop = new TExplorerDragDrop(explorer);
    drop->Attach(tree);
    return drop;
}

// Sets the tree up for both sources of drags. The callbacks keep a pointer to this object, so it
// must live as long as the tree can call them.
void TExplorerDragDrop::Attach(TcxTreeList* tree)
{
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
    tree->OnDragOverNodes = [this](TcxTreeList* t, const QList<TcxTreeListNode*>& nodes,
                                   TcxTreeListNode* target, bool& accept) {
        // With an empty list the focused node is taken as the dragged one, just as DropNodes does,
        // so the hover and the drop judge the same node.
        TcxTreeListNode* dragged = nodes.isEmpty() ? t->FocusedNode() : nodes.first();
        accept = MainTreeDragOver(t, TDragSourceKind::Tree, dragged, target, target != nullptr);
    };
    tree->OnMoveTo = [this](TcxTreeList* t, const QList<TcxTreeListNode*>& nodes,
                            TcxTreeListNode* target) { DropNodes(t, nodes, target); };
    tree->viewport()->installEventFilter(new TEditorTextDropFilter(
        tree, [this, tree](QDropEvent* event, bool drop) {
            return HandleViewportEvent(tree, event, drop);
        }));
}

bool TExplorerDragDrop::HandleViewportEvent(TcxTreeList* tree, QDropEvent* event, bool drop)
{
    // False hands the event back to the tree, whose own handling leads node drags to the callbacks
    // set in Attach.
    if (SourceKind(event->source(), tree) != TDragSourceKind::SQLEditor || !event->mimeData() ||
        !event->mimeData()->hasText())
        return false;
    // Over empty space there is no item, so the target is null and MainTreeDragOver refuses it.
    auto* target = static_cast<TcxTreeListNode*>(tree->itemAt(event->position().toPoint()));
    if (!drop) {
        if (MainTreeDragOver(tree, TDragSourceKind::SQLEditor, nullptr, target, true))
            event->acceptProposedAction();
        else
            event->ignore();
        // The event is consumed even when refused. If it went on, the tree's own drag handling
        // could overrule the answer given here.
        return true;
    }
    if (DropEditorText(tree, target, event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
    return true;
}

// ---------------------------------------------------------------------------------------
// The three steps

bool TExplorerDragDrop::MainTreeDragOver(TcxTreeList* tree, TDragSourceKind source,
                                         TcxTreeListNode* dragged, TcxTreeListNode* target,
                                         bool onTarget)
{
    // Cleared on each check, so that the result of an earlier drop cannot suppress the next one.
    FDropHandled = false;
    const TExplorerTree shape(tree);
    const int32_t targetCategory = shape.GetNodeCategory(target);
    if (source == TDragSourceKind::SQLEditor) {
        if (targetCategory != nkFavoriteQuery || !target)
            return false;
        if (!tree->hasFocus())
            tree->setFocus();
        // Focus follows the pointer while text is dragged over favourites, which shows where it
        // would land.
        tree->SetFocusedNode(target);
        return true;
    }
    // A null or identical target is sorted out here; the rules below use both nodes without
    // testing them again.
    if (source != TDragSourceKind::Tree || !dragged || !target || dragged == target)
        return false;
    const int32_t draggedCategory = shape.GetNodeCategory(dragged);
    const int32_t draggedKind = NodeKind(dragged);
    const int32_t targetKind = NodeKind(target);
    TManagerDatabase* draggedDatabase = shape.NodeDatabase(dragged);
    TManagerDatabase* targetDatabase = shape.NodeDatabase(target);
    if (draggedCategory == nkFavoriteQuery && targetCategory != nkFavoriteObjects) {
        // Favourite queries and their folders move only onto a folder of the favourite queries of
        // the same database. The last condition refuses a folder dropped into its own subtree,
        // which would cut it off from the tree.
        const bool accept =
            (draggedKind == nkUserFolder || IsFavoriteQueryKind(draggedKind)) &&
            draggedDatabase == targetDatabase && targetCategory == nkFavoriteQuery &&
            (targetKind == nkUserFolder || targetKind == nkFavoriteQueries) && onTarget &&
            !LiesInside(target, dragged);
        if (accept)
            tree->SetFocusedNode(target);
        return accept;
    }
    if (draggedCategory == nkLocalScript && targetCategory != nkFavoriteObjects) {
        // A local script moves only onto a scripts folder of the same database; dropping it on
        // another script is refused.
        const bool accept = draggedKind == nkLocalScript && draggedDatabase == targetDatabase &&
                            targetCategory == nkLocalScript && targetKind == nkLocalScriptsFolder &&
                            onTarget;
        if (accept)
            tree->SetFocusedNode(target);
        return accept;
    }
    const int32_t draggedClass = shape.GetNodeClass(dragged);
    const int32_t targetClass = shape.GetNodeClass(target);
    // Databases keep to their parent (the explorer does not group databases).
    if (draggedClass == ncDatabase)
        return dragged->Parent() == target->Parent() && targetClass == ncDatabase;
    if (targetCategory != nkFavoriteObjects || (targetClass != ncFolder && targetClass != ncUserFolder)) {
        // Outside the favourite folders the one drop left is copying an object to another
        // database. It takes a single selected object at most, a connected target and a kind that
        // the server counts as a database object.
        TBaseServer* server = GetBaseServer();
        TExplorerObject* payload = NodePayload(dragged);
        return draggedClass == ncObject && payload && targetDatabase && draggedDatabase != targetDatabase &&
               tree->SelectionCount() <= 1 && targetDatabase->GetConnected() && server &&
               server->IsDatabaseObjectKind(NodeObjectKind(dragged));
    }
    // Into the favourite objects: user folders onto the folder itself; objects, sub-objects
    // and user folders of the same database onto a user folder.
    const bool accepted = targetClass == ncFolder ? draggedClass == ncUserFolder : (draggedClass == ncObject || draggedClass == ncSubObject || draggedClass == ncUserFolder);
    // A drop onto the present parent is refused because it would change nothing.
    return accepted && draggedDatabase == targetDatabase && onTarget && !LiesInside(target, dragged) &&
           target != dragged->Parent();
}

void TExplorerDragDrop::MainTreeMoveTo(TcxTreeList* tree, TcxTreeListNode* target,
                                       const QList<TcxTreeListNode*>& nodes, bool& isCopy,
                                       bool& done)
{
    // The results are reset before the first test, so an early return reports neither a copy nor a
    // finished move.
    isCopy = false;
    done = false;
    FDropHandled = false;
    if (!target || nodes.isEmpty())
        return;
    const TExplorerTree shape(tree);
    const int32_t targetCategory = shape.GetNodeCategory(target);
    TcxTreeListNode* first = nodes.first();
    const int32_t firstKind = NodeKind(first);
    if (targetCategory != nkFavoriteObjects &&
        (firstKind == nkLocalScript || firstKind == nkSharedScript ||
         firstKind == nkReadOnlySharedScript)) {
        // Scripts are reported as done without moving a node. MainTreeDragDrop moves the file and
        // refreshes the folder, which brings the node to its new place.
        done = true;
        return;
    }
    TManagerDatabase* targetDatabase = shape.NodeDatabase(target);
    // An object from another database is duplicated there and not moved. The object's own database
    // becomes the source and the target node's database the destination.
    if (nodes.size() == 1 && shape.GetNodeClass(first) == ncObject &&
        shape.NodeDatabase(first) != targetDatabase) {
        std::unique_ptr<TExplorerObject> object = CopyNodeObject(first);
        if (object && targetDatabase) {
            TDuplicateRequest request;
            request.Database = object->Database;
            request.Target = targetDatabase;
            request.Kind = object->Kind;
            request.Name = object->GetFullPath();
            request.TableName = object->ParentName;
            CallCreator(creators::kDuplicateObjectTo, request);
        }
        // Set even when there was no payload or target database to work with: the drop is over in
        // any case, and the node must not be moved as well.
        isCopy = true;
        done = true;
        return;
    }
    const int32_t targetKind = NodeKind(target);
    if (((targetKind == nkUserFolder || targetKind == nkFavoriteQueries) && targetCategory == nkFavoriteQuery) ||
        ((targetKind == nkUserFolder || targetKind == nkFavoriteObjects) && targetCategory == nkFavoriteObjects)) {
        MoveIntoFavorites(tree, target, nodes);
        target->SetExpanded(true);
        done = true;
        // Tells MainTreeDragDrop that nodes and storage are both up to date, so that it does not
        // treat the same drop again.
        FDropHandled = true;
        return;
    }
    if (shape.GetNodeClass(target) == ncDatabase) {
        tree->BeginUpdate();
        // The direction decides on which side of the target the node lands, so that it takes the
        // target's place. With A, B, C, D, dragging D onto B gives A, D, B, C; dragging A onto C
        // inserts it before D and gives B, C, A, D. Onto the last node there is no next sibling,
        // so it is added at the end.
        const bool up = target->Index() < first->Index();
        for (TcxTreeListNode* node : nodes) {
            if (node == target || node->Parent() != target->Parent())
                continue;
            if (up)
                node->MoveTo(target, tlamInsert);
            else if (TcxTreeListNode* next = target->GetNextSibling())
                node->MoveTo(next, tlamInsert);
            else
                node->MoveTo(target, tlamAdd);
        }
        tree->EndUpdate();
        // FDropHandled stays false here on purpose of the next step: MainTreeDragDrop still has to
        // store the new order.
        done = true;
    }
}

void TExplorerDragDrop::MoveIntoFavorites(TcxTreeList* tree, TcxTreeListNode* target,
                                          const QList<TcxTreeListNode*>& nodes)
{
    const TExplorerTree shape(tree);
    const int32_t targetCategory = shape.GetNodeCategory(target);
    const bool objects = targetCategory == nkFavoriteObjects;
    // Only favourite queries go through the store. For favourite objects it stays null, and
    // StoreFavoriteObjects saves them instead.
    TBaseFavorites* store = objects ? nullptr : ExplorerFavoritesStore();
    TMetaDatabase* targetDatabase = shape.NodeDatabase(target);
    bool beeped = false;
    for (TcxTreeListNode* node : nodes) {
        if (node == target || LiesInside(target, node))
            continue;
        // A node that already has its like in the folder is skipped, and the loop goes on with the
        // others. Only the first such case selects the existing node and beeps, so a drop of many
        // duplicates gives one signal.
        if (TcxTreeListNode* existing = FindDuplicateChild(target, node)) {
            if (!beeped) {
                FExplorer->SelectNode(existing);
                if (Beep)
                    Beep();
                else
                    QApplication::beep();
                beeped = true;
            }
            continue;
        }
        // The first child that SortsBefore accepts becomes the insertion point, and the node
        // itself is passed over. If none is found, the node is placed without a neighbour, at the
        // end of the folder.
        TcxTreeListNode* before = nullptr;
        for (int i = 0; i < target->Count() && !before; ++i)
            if (target->Items(i) != node && SortsBefore(target->Items(i), node))
                before = target->Items(i);
        if (objects && shape.GetNodeCategory(node) != nkFavoriteObjects) {
            // A copy of the object joins the folder; the object stays where it is.
            const TExplorerObject* payload = NodePayload(node);
            if (!payload)
                continue;
            // A favourite query keeps the caption shown in the tree, while other objects appear
            // under their path.
            const QString caption = IsFavoriteQueryKind(NodeKind(node)) ? node->Texts(0) : payload->GetPath();
            TcxTreeListNode* copy = InsertExplorerNode(tree, target, before, caption, NodeKind(node),
                                                       TExplorerObject::CreateCopy(payload));
            // Kinds that the server shows with content get the expand mark, although the copy has
            // no children yet.
            if (TBaseServer* server = GetBaseServer(); server && server->IsKindShownInTree(NodeKind(node), true))
                ExplorerNode(copy)->SetHasChildren(true);
            FExplorer->Mirror().MirrorNewNode(copy);
            StoreFavoriteObjects(targetDatabase);
            continue;
        }
        // The mirrored copies are removed while the node is still in its old place and made anew
        // after the move. The node itself must survive this call, since it is moved right after.
        FExplorer->Mirror().DeleteNodeEverywhere(node, false);
        if (before)
            node->MoveTo(before, tlamInsert);
        else
            node->MoveTo(target, tlamAddChild);
        FExplorer->Mirror().MirrorNewNode(node);
        if (objects)
            StoreFavoriteObjects(targetDatabase);
        if (store) {
            TExplorerObject* payload = NodePayload(node);
            TManagerDatabase* database = payload ? payload->Database : nullptr;
            // The store takes over the new place before the target folder is saved; the other way
            // round the old arrangement would be written.
            store->MoveNode(node, target);
            store->SaveFavorites(target, database);
        }
    }
}

void TExplorerDragDrop::MainTreeDragDrop(TcxTreeList* tree, TDragSourceKind source,
                                         TcxTreeListNode* dragged, TcxTreeListNode* target,
                                         const QString& editorText)
{
    const TExplorerTree shape(tree);
    if (source == TDragSourceKind::Tree) {
        // A drop into the favourites was finished by MainTreeMoveTo and stops here.
        if (FDropHandled || !dragged || !target)
            return;
        const int32_t draggedKind = NodeKind(dragged);
        if (draggedKind == nkLocalScript && NodeKind(target) == nkLocalScriptsFolder) {
            try {
                // MoveScriptFile throws when a payload is missing. The error is shown here and the
                // folder is not refreshed.
                MoveScriptFile(target, dragged);
            } catch (const std::exception& error) {
                ExplorerDialogs().Error(QString::fromUtf8(error.what()));
                return;
            }
            if (TManagerDatabase* database = shape.NodeDatabase(target)) {
                FExplorer->SelectNode(target);
                FExplorer->RefreshKindFolder(ogLocalScripts, database, true, true);
            }
            return;
        }
        // MoveDatabaseItem stands last in the condition because it changes the order; the
        // repository is saved only if it did.
        if (dragged->Parent() == target->Parent() && shape.GetNodeClass(dragged) == ncDatabase &&
            MoveDatabaseItem(dragged, target))
            FExplorer->SaveRepository();
        return;
    }
    if (source != TDragSourceKind::SQLEditor || !target)
        return;
    const int32_t targetClass = shape.GetNodeClass(target);
    // The favourite belongs to the database whose folder takes it.
    TMetaDatabase* current = shape.NodeDatabase(target);
    // A target outside any database falls back on the current one, which may also be missing.
    if (!current && dmGlobal())
        current = dmGlobal()->GetCurrentDatabase();
    // Text dropped on a folder becomes a new favourite query there; dropped on an existing query,
    // the user is asked first.
    if (targetClass == ncFolder || targetClass == ncUserFolder) {
        AddAndSaveFavoriteQuery(target, {}, editorText, current, -1, true);
        return;
    }
    if (targetClass == ncObject && IsFavoriteQueryKind(NodeKind(target))) {
        const QString question =
            Loc("sAppendToFavorite", "Append to existing Favorite Query?");
        // The hook, when set, replaces the message box and must use the same values: 1 for yes, 0
        // for no, anything else for cancel.
        const int answer =
            AskYesNoCancel ? AskYesNoCancel(question)
                           : [&] {
                                 const auto button = QMessageBox::question(
                                     tree, QApplication::applicationDisplayName(), question,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                                 return button == QMessageBox::Yes ? 1
                                        : button == QMessageBox::No ? 0
                                                                    : -1;
                             }();
        // Yes extends the query under the pointer, no creates a new one beside it in the same
        // folder, and cancel changes nothing.
        if (answer == 1)
            AppendToFavoriteQuery(target, editorText);
        else if (answer == 0)
            AddAndSaveFavoriteQuery(target->Parent(), {}, editorText, current, -1, true);
    }
}

bool TExplorerDragDrop::DropNodes(TcxTreeList* tree, const QList<TcxTreeListNode*>& nodes,
                                  TcxTreeListNode* target)
{
    // Runs the three steps of a node drop in order. The check is repeated because the drop must
    // not rely on the last hover having seen the same nodes and target.
    TcxTreeListNode* dragged = nodes.isEmpty() ? tree->FocusedNode() : nodes.first();
    if (!MainTreeDragOver(tree, TDragSourceKind::Tree, dragged, target, target != nullptr))
        return false;
    bool isCopy = false, done = false;
    MainTreeMoveTo(tree, target, nodes, isCopy, done);
    MainTreeDragDrop(tree, TDragSourceKind::Tree, dragged, target);
    // The result is that of the move step alone; what MainTreeDragDrop did afterwards is not
    // reflected in it.
    return done;
}

bool TExplorerDragDrop::DropEditorText(TcxTreeList* tree, TcxTreeListNode* target,
                                       const QString& text)
{
    if (!MainTreeDragOver(tree, TDragSourceKind::SQLEditor, nullptr, target, true))
        return false;
    MainTreeDragDrop(tree, TDragSourceKind::SQLEditor, nullptr, target, text);
    // True means that the text was accepted, even if the user then cancelled the question about
    // appending.
    return true;
}

// ---------------------------------------------------------------------------------------
// Registration order

bool TExplorerDragDrop::MoveDatabaseItem(TcxTreeListNode* dragged, TcxTreeListNode* target)
{
    const TExplorerTree shape(dragged->TreeList());
    TManagerDatabase* from = shape.NodeDatabase(dragged);
    TManagerDatabase* to = shape.NodeDatabase(target);
    if (!from || !to || from == to)
        return false;
    // The dragged database takes the index that the target holds now: with the dragged one at 0
    // and the target at 2, it is set to 2. False means nothing changed, and the caller then skips
    // saving.
    const int32_t index = to->Index();
    if (index < 0 || from->Index() == index)
        return false;
    from->SetIndex(index);
    return true;
}

int TExplorerDragDrop::FindHostDatabaseIndex(const QString& caption) const
{
    const QList<TManagerDatabase*> databases = FExplorer->RegisteredDatabases();
    for (int i = 0; i < databases.size(); ++i) {
        // Both names are lowered before the locale-aware comparison, so case does not matter. If
        // two databases share a display name, the first one in the list is returned.
        if (QString::localeAwareCompare(GetDatabaseDisplayName(databases[i]).toLower(),
                                        caption.toLower()) == 0)
            return i;
    }
    return -1;
}

bool TExplorerDragDrop::MoveHostItem(TcxTreeListNode* dragged, TcxTreeListNode* target)
{
    // Goes by the nodes' captions, where MoveDatabaseItem goes by the databases behind the nodes.
    // A caption that matches no registered database gives -1 and ends the move.
    const int from = FindHostDatabaseIndex(dragged->Texts(0));
    const int to = FindHostDatabaseIndex(target->Texts(0));
    if (from < 0 || to < 0 || from == to)
        return false;
    FExplorer->RegisteredDatabases().value(from)->SetIndex(to);
    return true;
}

// ---------------------------------------------------------------------------------------
// Scripts

void TExplorerDragDrop::MoveScriptFile(TcxTreeListNode* targetFolder, TcxTreeListNode* script)
{
    // The folder's payload holds the directory in its name, the script's payload the full file
    // name. Both are needed, and a missing one is raised as an error for MainTreeDragDrop to show.
    TExplorerObject* folder = NodePayload(targetFolder);
    TExplorerObject* file = NodePayload(script);
    if (!folder || !file)
        throw EExplorerError(Loc("sCannotMoveScript", "The script cannot be moved."));
    QString directory = folder->Name;
    // Either kind of slash counts as a separator, so none is doubled: "/sql" and "/old/a.sql" give
    // "/sql/a.sql", and so does "/sql/".
    if (!directory.endsWith(QLatin1Char('/')) && !directory.endsWith(QLatin1Char('\\')))
        directory += QLatin1Char('/');
    const QString source = file->Name;
    const QString destination = directory + QFileInfo(source).fileName();
    // If the file was not moved, the payload keeps its old path and no window is told, so both
    // still match the disk.
    if (!MoveScriptFileOnDisk(source, destination))
        return;
    // The payload is changed only after the file has moved, and the old path is kept in source
    // because the signal needs both.
    file->Name = destination;
    // Open script windows of the file follow it.
    emit ExplorerRenameNotifier()->ScriptPathChanged(source, destination, false);
}

} // namespace harlock
