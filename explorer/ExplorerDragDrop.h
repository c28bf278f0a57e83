#pragma once

// Dragging in the explorer trees: databases reordered among their siblings (the
// registration order saved), an object dropped on another connected database copied by the
// duplicate wizard, favourite queries and their folders moved between folders, a local
// script moved into another scripts folder on disk, and SQL editor text made a favourite
// query. The tree's drag events end in the handlers here, which tests call directly.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDropEvent;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TfmDBExplorer;

enum class TDragSourceKind { Tree, SQLEditor, Other };

class TExplorerDragDrop : public QObject {
public:
    explicit TExplorerDragDrop(TfmDBExplorer* explorer);

    // Takes over the tree's node drops and accepts text from the SQL editors.
    void Attach(TcxTreeList* tree);

    // Whether the target accepts what is dragged (dragged: the tree's dragged node).
    bool MainTreeDragOver(TcxTreeList* tree, TDragSourceKind source, TcxTreeListNode* dragged,
                          TcxTreeListNode* target, bool onTarget);
    // The moves that stay inside the tree.
    void MainTreeMoveTo(TcxTreeList* tree, TcxTreeListNode* target,
                        const QList<TcxTreeListNode*>& nodes, bool& isCopy, bool& done);
    // What a drop needs beyond moving nodes.
    void MainTreeDragDrop(TcxTreeList* tree, TDragSourceKind source, TcxTreeListNode* dragged,
                          TcxTreeListNode* target, const QString& editorText = {});
    // A drop of the tree's own nodes on the target: the three steps above.
    bool DropNodes(TcxTreeList* tree, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target);
    // A drop of SQL editor text on the target.
    bool DropEditorText(TcxTreeList* tree, TcxTreeListNode* target, const QString& text);

    bool MoveDatabaseItem(TcxTreeListNode* dragged, TcxTreeListNode* target);
    int FindHostDatabaseIndex(const QString& caption) const;
    bool MoveHostItem(TcxTreeListNode* dragged, TcxTreeListNode* target);
    // Moves the script's file or folder into the target folder; never replaces a file there.
    // Raises EExplorerError with the reason when the move is refused.
    void MoveScriptFile(TcxTreeListNode* targetFolder, TcxTreeListNode* script);

    bool DropHandled() const { return FDropHandled; }
    // The system beep and the Yes/No/Cancel question (1 yes, 0 no, -1 cancel); tests answer.
    std::function<void()> Beep;
    std::function<int(const QString& text)> AskYesNoCancel;

private:
    bool HandleViewportEvent(TcxTreeList* tree, QDropEvent* event, bool drop);
    void MoveIntoFavorites(TcxTreeList* tree, TcxTreeListNode* target,
                           const QList<TcxTreeListNode*>& nodes);

    TfmDBExplorer* FExplorer;
    bool FDropHandled = false;
};

} // namespace harlock
