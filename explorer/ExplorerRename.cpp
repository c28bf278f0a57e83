/*
 * Renames what an explorer node stands for and carries the new name to wherever it is kept: the
 * server, the favourites or the disk. An edit in the tree passes through MainTreeEditing, which
 * keeps the old caption in FOldCaption, and MainTreeEdited, which hands over to RenameObject;
 * RenameNode takes the same path from code. RenameObject compares the node's text with
 * FOldCaption, so that field must be set before the text changes. Scripts and their folders take a
 * path of their own: the disk is changed first, then payloads and captions, and failures are
 * thrown as EExplorerError. The shared notifier tells its listeners about finished renames.
 */
#include "explorer/ExplorerRename.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerRules.h"
#include "explorer/ExplorerTree.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaObjects.h"
#include "servers/BaseFavorites.h"
#include "servers/IFServer.h"
#include "servers/IFServerHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace harlock {

namespace {

bool IsFavoriteEntryKind(int32_t kind)
{
    return kind == nkUserFolder || kind == nkFavoriteQuery || kind == nkStoredFavoriteQuery;
}

} // namespace

// The static is built on the first call and shared by the whole process, so senders and listeners
// meet on one object.
TExplorerRenameNotifier* ExplorerRenameNotifier()
{
    static TExplorerRenameNotifier notifier;
    return &notifier;
}

// The explorer is also the QObject parent and deletes the renamer; whoever creates one does not
// own it.
TExplorerRenamer::TExplorerRenamer(TfmDBExplorer* explorer) : QObject(explorer), FExplorer(explorer) {}

TExplorerRenamer* CreateExplorerRenamer(TfmDBExplorer* explorer, TcxTreeList* tree)
{
    auto* renamer = new TExplorerRenamer(explorer);
    renamer->Attach(tree);
    return renamer;
}

void TExplorerRenamer::Attach(TcxTreeList* tree)
{
    tree->SetEditing(true);
    // Editing starts with the platform's edit key alone, so a click on the focused node does not
    // open the editor.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree->OnEditing = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn*,
                             bool& allow) { allow = MainTreeEditing(node); };
    tree->OnEdited = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn*,
                            const QString&, const QString&) { MainTreeEdited(node); };
}

bool TExplorerRenamer::CanRenameNode(TcxTreeListNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    if (!node || !payload || !FExplorer)
        return false;
    const TExplorerTree tree(node->TreeList());
    const int32_t category = tree.GetNodeCategory(node);
    const int32_t kind = NodeKind(node);
    // User folders can be renamed in both favourite categories, but a query only in the category
    // of favourite queries. Other nodes below the favourites merely point to an object and are
    // refused.
    if (category == nkFavoriteObjects || category == nkFavoriteQuery)
        return IsFavoriteEntryKind(kind) && (kind == nkUserFolder || category == nkFavoriteQuery);
    if (IsServiceObjectNode(node))
        return false;
    // A column of a view is renamed with its view's text, never alone.
    if (payload->Kind == nkField && payload->ParentKind != nkTable)
        return false;
    // Database objects need the compile executor hook besides the rule; favourites were answered
    // above and do not depend on it.
    return CanRenameNodeRule(GetNodeFacts(tree, node, {node})) && bool(CompileExecutorHook());
}

// The RenameInPlace option governs typing in the tree only; RenameNode does not ask for it. The
// old caption is stored just when editing is allowed.
bool TExplorerRenamer::MainTreeEditing(TcxTreeListNode* node)
{
    TIBDBExplorerOptions* options = AppDBExplorerOptions();
    if (!options || !options->RenameInPlace || !CanRenameNode(node))
        return false;
    FOldCaption = node->Texts(0);
    return true;
}

void TExplorerRenamer::MainTreeEdited(TcxTreeListNode* node)
{
    RenameObject(node);
    if (FExplorer)
        FExplorer->RefreshActions();
}

// Puts the new text into the node as if it had been typed, then runs the common path. A name equal
// to the present caption gives false, since RenameObject sees no change.
bool TExplorerRenamer::RenameNode(TcxTreeListNode* node, const QString& newName)
{
    if (!CanRenameNode(node))
        return false;
    FOldCaption = node->Texts(0);
    node->SetTexts(0, newName);
    return RenameObject(node);
}

// The name is set in the model before the changes are applied, so an exception from ApplyChanges
// can leave the new name on the object; RenameObject puts the old one back.
void TExplorerRenamer::RenameMetaObject(TMetaObject* object, const QString& newName)
{
    object->SetName(newName.toUtf8());
    // A column's change goes to the server with its table's.
    if (TMetaObject* owner = object->GetOwnerObject(); owner && !qobject_cast<TIFMetaItem*>(object))
        owner->ApplyChanges();
    else
        object->ApplyChanges();
}

void TExplorerRenamer::NotifyWindowsOfRename(const TExplorerObject& oldObject,
                                             const TExplorerObject& newObject)
{
    emit ExplorerRenameNotifier()->ObjectRenamed(&oldObject, &newObject);
    TWindowsManager* manager = WindowsManager();
    if (!manager)
        return;
    const int32_t group = GetObjectKindGroup(oldObject.Kind);
    // A window belongs to the object when database, kind group and old name all agree, which is
    // why the unchanged copy of the payload is needed here. The loop runs over a copy of the
    // window list, so changes to the list itself do not disturb it.
    for (TfmBaseChild* window : manager->GetWindowsCopy())
        if (window && window->GetDatabase() == oldObject.Database &&
            window->GetObjectKind() == group && window->GetObjectName() == oldObject.Name)
            window->RenameObject(newObject.Name);
}

// Returns true only once the rename went through. An unchanged text ends quietly with false; a
// refused or failed rename also puts the old caption back into the node.
bool TExplorerRenamer::RenameObject(TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    const QString oldCaption = FOldCaption;
    if (!node || !payload || node->Texts(0) == oldCaption || !FExplorer)
        return false;
    const QString edited = node->Texts(0);
    auto restore = [&] { node->SetTexts(0, oldCaption); };
    auto beep = [this] {
        if (Beep)
            Beep();
        else
            QApplication::beep();
    };
    if (edited.trimmed().isEmpty()) {
        ExplorerDialogs().Information(Loc("sObjectNameNotSpecified", "Object name is not specified."));
        restore();
        return false;
    }
    TExplorerMirror& mirror = FExplorer->Mirror();
    const int32_t kind = NodeKind(node);
    const TExplorerTree tree(node->TreeList());

    // Favourite folders and queries are named in the tree alone.
    if (IsFavoriteEntryKind(kind)) {
        // Only siblings of the same kind clash, and the comparison is case-sensitive: "Sales" and
        // "sales" may stand side by side, as may a folder and a query of one name.
        for (int i = 0; node->Parent() && i < node->Parent()->Count(); ++i) {
            TcxTreeListNode* sibling = node->Parent()->Items(i);
            if (sibling != node && NodeKind(sibling) == kind && sibling->Texts(0) == edited) {
                restore();
                beep();
                return false;
            }
        }
        mirror.RenameNodeEverywhere(node, edited, oldCaption);
        if (tree.GetNodeCategory(node) == nkFavoriteQuery) {
            if (TBaseFavorites* store = ExplorerFavoritesStore()) {
                // The edited node may belong to another tree than the main one; the store is given
                // the main tree's node where there is one.
                TcxTreeListNode* main = mirror.GetMainTreeNode(node);
                store->RenameFavorite(main ? main : node, oldCaption, false, kind);
                store->SaveFavorites(main ? main : node, payload->Database);
            }
        } else {
            payload->AssignName(edited);
            if (tree.GetNodeCategory(node) == nkFavoriteObjects)
                StoreFavoriteObjects(payload->Database);
        }
        return true;
    }

    TMetaObject* object = nullptr;
    try {
        // An exception is reported and leaves the object null, so it ends in the same restore
        // below as an object that was not found.
        object = ReadExplorerMetaObject(FExplorer, payload);
    } catch (const std::exception& error) {
        ExplorerDialogs().Error(QString::fromUtf8(error.what()));
    }
    TBaseServer* server = GetBaseServer();
    if (!object || !server) {
        restore();
        return false;
    }
    // The typed text is a caption, which the server splits by its own rules; only the name part
    // goes to the object.
    const QString newName =
        server->SplitCaption(payload->Database, payload->Kind, edited, false).Name;
    // Kept for two uses: putting the name back after a failure, and telling listeners which object
    // was renamed once the object itself has the new name.
    const QByteArray oldName = object->GetName();
    // A failed rename is rolled back, and the rollback's reload may replace the object.
    const QPointer<TMetaObject> renamed(object);
    try {
        RenameMetaObject(object, newName);
    } catch (const std::exception& error) {
        restore();
        // The pointer is null if the reload deleted the object, and the name may already be the
        // old one again; in both cases nothing is left to put back.
        if (renamed && renamed->GetName() != oldName)
            renamed->SetName(oldName);
        // A rollback exception gets no message box here, though the caption is restored and false
        // returned as for other failures.
        if (!dynamic_cast<const ETransactionRollback*>(&error))
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
        return false;
    }
    // The copy must be taken before AssignName, or the old and new objects in the notification
    // would carry the same name.
    std::unique_ptr<TExplorerObject> before = TExplorerObject::CreateCopy(payload);
    payload->AssignName(newName);
    NotifyWindowsOfRename(*before, *payload);
    const bool subObject = server->IsSubObjectKind(payload->Kind);
    TManagerDatabase* database = payload->Database;
    // A sub-object is announced as a change of its owner, with the sub-object's kind group and
    // name added; another object is announced under its own new name, with -1 and an empty name in
    // those places.
    if (subObject) {
        const QString owner = payload->GetOwnerCaption();
        const int32_t ownerGroup = GetObjectKindGroup(payload->ParentKind);
        FExplorer->NotifyObjectChanged(owner, ownerGroup, GetObjectKindGroup(payload->Kind),
                                       newName, FExplorer, database, QString::fromUtf8(oldName));
        // The owner's node shows its sub-objects as the model holds them now.
        mirror.RenameNodeEverywhere(node, newName, oldCaption);
        // Comes after the mirrored rename because refreshing the owner may rebuild its children,
        // the edited node among them.
        FExplorer->RefreshObjectNode(owner, ownerGroup, database);
    } else {
        // Read after AssignName, so the display text is formed from the new name.
        const QString caption = payload->GetDisplayText();
        mirror.RenameNodeEverywhere(node, caption, oldCaption);
        FExplorer->NotifyObjectChanged(newName, GetObjectKindGroup(payload->Kind), -1, {},
                                       FExplorer, database, QString::fromUtf8(oldName));
    }
    FExplorer->RefreshActions();
    return true;
}

// ---------------------------------------------------------------------------------------
// Scripts on disk

bool MoveScriptFileOnDisk(const QString& source, const QString& destination)
{
    // Absolute paths are compared, so a relative and an absolute spelling of one file count as the
    // same. False then means that nothing had to be moved, while a failure is thrown.
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return false;
    // A file of that name stays as it is; the move is refused.
    if (QFileInfo::exists(destination))
        throw EExplorerError(LocalizeFormat(QStringLiteral("sMoveTargetExists"),
                                            QStringLiteral("Cannot move '%s': '%s' already exists."),
                                            {source, destination}));
    if (!QDir().rename(source, destination))
        throw EExplorerError(LocalizeFormat(QStringLiteral("sCannotMoveFile"),
                                            QStringLiteral("Cannot move '%s' to '%s'."),
                                            {source, destination}));
    return true;
}

// A separator would turn the rename into a move to another directory, and "." and ".." name
// directories themselves. The test is made on the trimmed text: " .. " is refused, "..a" is
// accepted.
bool TExplorerRenamer::IsAcceptableScriptName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')))
        return false;
    return trimmed != QLatin1String("..") && trimmed != QLatin1String(".");
}

namespace {

void RefuseScriptName(const QString& name)
{
    if (!TExplorerRenamer::IsAcceptableScriptName(name))
        throw EExplorerError(LocalizeFormat(QStringLiteral("sBadScriptName"),
                                            QStringLiteral("'%s' is not a valid name."), {name}));
}

} // namespace

void TExplorerRenamer::RenameScript(TcxTreeListNode* node, const QString& newName)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload || NodeKind(node) != nkLocalScript)
        return;
    const QString name = newName.trimmed();
    RefuseScriptName(name);
    const QString source = payload->Name;
    // The payload's name is the full path, and the file stays in its directory: "/s/a.sql" renamed
    // to "b" becomes "/s/b.sql".
    const QString destination = QFileInfo(source).dir().filePath(name + QStringLiteral(".sql"));
    // Payload, caption and listeners are touched only after a real move; an exception leaves them
    // all as they were.
    if (!MoveScriptFileOnDisk(source, destination))
        return;
    payload->Name = destination;
    const QString caption = QFileInfo(destination).fileName();
    payload->OwnerName = caption;
    if (FExplorer)
        FExplorer->Mirror().RenameNodeEverywhere(node, caption, node->Texts(0));
    else
        node->SetTexts(0, caption);
    emit ExplorerRenameNotifier()->ScriptPathChanged(source, destination, false);
}

void TExplorerRenamer::RenameScriptFolder(TcxTreeListNode* node, const QString& newName)
{
    TExplorerObject* payload = NodePayload(node);
    const int32_t kind = NodeKind(node);
    if (!payload || (kind != nkLocalScriptsFolder && kind != nkSharedScriptsFolder))
        return;
    const QString name = newName.trimmed();
    RefuseScriptName(name);
    // Without this, QFileInfo would give "/s/a" as the path of "/s/a/", and the folder would end
    // up inside itself instead of beside its old place.
    const QString oldPath = WithoutTrailingSeparators(payload->Name);
    // The parent is the nearest scripts folder above; without one the directory's own.
    QString parentPath = QFileInfo(oldPath).path();
    for (TcxTreeListNode* up = node->Parent(); up; up = up->Parent())
        if (const int32_t upKind = NodeKind(up);
            (upKind == nkLocalScriptsFolder || upKind == nkSharedScriptsFolder) && NodePayload(up)) {
            parentPath = WithoutTrailingSeparators(NodePayload(up)->Name);
            break;
        }
    const QString newPath = QDir(parentPath).filePath(name);
    // Tested before the check for an existing directory, because the unchanged name would
    // otherwise be reported as taken by the folder itself.
    if (QFileInfo(newPath).absoluteFilePath() == QFileInfo(oldPath).absoluteFilePath())
        return;
    if (QFileInfo(newPath).isDir())
        throw EExplorerError(
            Loc("sDirectoryExists", "Directory with the same name already exists!"));
    if (!QDir().rename(oldPath, newPath))
        throw EExplorerError(LocalizeFormat(QStringLiteral("sCannotMoveFile"),
                                            QStringLiteral("Cannot move '%s' to '%s'."),
                                            {oldPath, newPath}));
    // Folder paths end in a separator, so a sibling whose name starts alike stays out.
    const bool trailing =
        payload->Name.endsWith(QLatin1Char('/')) || payload->Name.endsWith(QLatin1Char('\\'));
    // The payload keeps its form: "/s/a/" renamed to "b" becomes "/s/b/", and "/s/a" becomes
    // "/s/b".
    payload->Name = trailing ? newPath + QLatin1Char('/') : newPath;
    payload->OwnerName = name;
    if (FExplorer)
        FExplorer->Mirror().RenameNodeEverywhere(node, name, node->Texts(0));
    else
        node->SetTexts(0, name);
    // The files have moved along with their directory, so only the paths held by the nodes below
    // need the new prefix.
    RebaseScriptPaths(node, oldPath + QLatin1Char('/'), newPath + QLatin1Char('/'));
    emit ExplorerRenameNotifier()->ScriptPathChanged(oldPath, newPath, true);
}

// Changes payloads only, through all levels, even below a child whose own path does not match.
// With "/s/a/" replaced by "/s/b/", the path "/s/a/sub/q.sql" loses its first 5 characters and
// becomes "/s/b/sub/q.sql". The prefix is compared without regard to case, and a path no longer
// than the prefix is left alone.
void TExplorerRenamer::RebaseScriptPaths(TcxTreeListNode* node, const QString& oldPrefix,
                                         const QString& newPrefix)
{
    for (int i = 0; node && i < node->Count(); ++i) {
        TcxTreeListNode* child = node->Items(i);
        if (TExplorerObject* payload = NodePayload(child);
            payload && payload->Name.size() > oldPrefix.size() &&
            payload->Name.startsWith(oldPrefix, Qt::CaseInsensitive))
            payload->Name = newPrefix + payload->Name.mid(oldPrefix.size());
        RebaseScriptPaths(child, oldPrefix, newPrefix);
    }
}

} // namespace harlock
