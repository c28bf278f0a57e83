#pragma once

// Renaming in the explorer: a node's caption edited in place (F2) or through the Rename
// Object command; a database object is renamed on the server through the model and the
// compile executor, then every copy of its node, the tab paths, the open windows and the
// favourites follow.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TExplorerObject;
class TfmDBExplorer;
class TMetaObject;

// Every window hears of a rename done in the explorer, synchronously.
class TExplorerRenameNotifier : public QObject {
    Q_OBJECT
signals:
    void ObjectRenamed(const harlock::TExplorerObject* oldObject,
                       const harlock::TExplorerObject* newObject);
    // A script file (or, with folder, a scripts folder) moved on disk through the explorer.
    void ScriptPathChanged(const QString& oldPath, const QString& newPath, bool folder);
};
TExplorerRenameNotifier* ExplorerRenameNotifier();

// Moves a script file on disk; false when source and destination are one file. Raises
// when a file of the destination's name exists or the move fails.
bool MoveScriptFileOnDisk(const QString& source, const QString& destination);

class TExplorerRenamer : public QObject {
public:
    explicit TExplorerRenamer(TfmDBExplorer* explorer);

    // Hands the tree's editing to this renamer; the edit key (F2) starts editing a node
    // while the explorer option RenameInPlace is on.
    void Attach(TcxTreeList* tree);
    // Whether editing the node may start (the old caption is kept when it may).
    bool MainTreeEditing(TcxTreeListNode* node);
    void MainTreeEdited(TcxTreeListNode* node);
    // The node's caption differs from the old one: renames what it stands for. False when
    // nothing was renamed (the old caption is back).
    bool RenameObject(TcxTreeListNode* node);
    // The Rename Object command on a node with a given name.
    bool RenameNode(TcxTreeListNode* node, const QString& newName);
    bool CanRenameNode(TcxTreeListNode* node) const;
    // Gives the model object the name and applies it on the server; raises what failed.
    void RenameMetaObject(TMetaObject* object, const QString& newName);
    // The signal, and every open window of the object takes its new name.
    void NotifyWindowsOfRename(const TExplorerObject& oldObject, const TExplorerObject& newObject);

    // Script files and folders on disk. A typed name is refused when it holds "/", "\"
    // or a ".." part. RenameScript gives the file the name + ".sql" in its directory;
    // RenameScriptFolder renames the directory in place (a folder moves only so, never by
    // a copy) and refuses a name a sibling directory has ("Directory with the same name
    // already exists!"). Both raise what failed and leave the tree as it was then; on
    // success the node and its copies take the new caption, the paths below a folder the
    // new prefix, and the script windows hear of it.
    static bool IsAcceptableScriptName(const QString& name);
    void RenameScript(TcxTreeListNode* node, const QString& newName);
    void RenameScriptFolder(TcxTreeListNode* node, const QString& newName);
    // Every path below the node that starts with oldPrefix (ignoring case) takes newPrefix.
    static void RebaseScriptPaths(TcxTreeListNode* node, const QString& oldPrefix,
                                  const QString& newPrefix);

    const QString& OldCaption() const { return FOldCaption; }
    // The system beep (tests count it).
    std::function<void()> Beep;

private:
    TfmDBExplorer* FExplorer;
    QString FOldCaption;
};

} // namespace harlock
