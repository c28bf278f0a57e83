#pragma once
// The tree list: nodes with typed values per column, pictures from the shared image
// lists, owned data, lazy children, custom-drawn cells, in-place editors from the editor
// factory, cell hints, an incremental search of its own, update brackets and hit tests.

#include "widgets/core/UpdateLock.h"
#include "widgets/editors/EditorFactory.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TImageList;
class TcxTreeList;

// Where MoveTo puts a node relative to the destination.
enum TcxTreeListNodeAttachMode { tlamAdd, tlamAddFirst, tlamAddChild, tlamAddChildFirst, tlamInsert };

class TcxTreeListNode : public QTreeWidgetItem {
public:
    TcxTreeListNode();
    ~TcxTreeListNode() override;

    TcxTreeList* TreeList() const;
    // Values per column; the text is the value as the column's editor shows it.
    QVariant Values(int column) const;
    void SetValues(int column, const QVariant& value);
    QString Texts(int column) const;
    void SetTexts(int column, const QString& text) { SetValues(column, text); }

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // The picture while the node is selected (-1: ImageIndex).
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int index);
    // The overlay picture drawn over the image (-1: none).
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int index);

    // The object of the node, owned by it and freed with it.
    QObject* Data() const { return FData.get(); }
    void SetData(QObject* data) { FData.reset(data); }
    // Shows the expand button before the children are loaded.
    bool HasChildren() const;
    void SetHasChildren(bool value);

    int Level() const;
    int Index() const;
    TcxTreeListNode* Parent() const { return static_cast<TcxTreeListNode*>(parent()); }
    int Count() const { return childCount(); }
    TcxTreeListNode* Items(int index) const { return static_cast<TcxTreeListNode*>(child(index)); }
    TcxTreeListNode* AddChild();
    TcxTreeListNode* AddChildFirst();
    TcxTreeListNode* GetFirstChild() const { return Items(0); }
    TcxTreeListNode* GetNextSibling() const;
    TcxTreeListNode* GetPrevSibling() const;
    // The next node in tree order (children first), whether expanded or not.
    TcxTreeListNode* GetNext() const;
    // The next node shown (inside expanded parents).
    TcxTreeListNode* GetNextVisible() const;
    bool Expanded() const { return isExpanded(); }
    void SetExpanded(bool value) { setExpanded(value); }
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Focused() const;
    void SetFocused(bool value);
    // By the selection itself (the item's own flag lags when a handler narrows a selection).
    bool Selected() const;
    void SetSelected(bool value) { setSelected(value); }
    void MakeVisible();
    void MoveTo(TcxTreeListNode* destination, TcxTreeListNodeAttachMode mode);
    void DeleteChildren();
    // Deletes the node (the object goes with it).
    void Delete();

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class TTreeListDelegate;
    void ForgetSizeHint() { FSizeHintGeneration = 0; }

    std::vector<QVariant> FValues;
    std::unique_ptr<QObject> FData;
    int FImageIndex = -1, FSelectedIndex = -1, FStateIndex = -1;
    // The first column's size hint while the tree's hint generation is the same.
    mutable QSize FSizeHint;
    mutable uint32_t FSizeHintGeneration = 0;
};

class TcxTreeListColumn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxTreeListColumn")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int MinWidth MEMBER FMinWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Tag MEMBER FTag)

public:
    TcxTreeListColumn(TcxTreeList* tree, int index, const QString& name);
    int ItemIndex() const { return FIndex; }
    QString Caption() const;
    void SetCaption(const QString& text);
    int Width() const;
    void SetWidth(int width);
    bool Visible() const;
    void SetVisible(bool value);
    // The editor of the column's cells; ReadOnly keeps them from editing.
    TEditProperties Properties;
    int FMinWidth = 20;
    int FTag = 0;

private:
    TcxTreeList* FTree;
    int FIndex;
};

// A band: a caption over a run of adjacent columns, drawn as a second header row.
struct TcxTreeListBand {
    QString Caption;
    int FirstColumn = 0;
    int ColumnCount = 1;
};

// What a custom-draw handler may change before the cell is painted, or paint itself
// (Done = true).
struct TcxTreeListCustomDrawInfo {
    TcxTreeListNode* Node = nullptr;
    TcxTreeListColumn* Column = nullptr;
    QRect Bounds;
    bool Selected = false;
    bool Focused = false;
    QFont Font;
    QColor TextColor;
    QColor Background; // invalid: the default
    QString Text;
    // A second text after the first in a colour of its own (a count after a folder).
    QString ExtraText;
    QColor ExtraColor;
    // A part of Text painted inverted (background and text colours swapped): a search match.
    int MatchStart = -1;
    int MatchLength = 0;
    bool Done = false;
};

struct TcxTreeListHitTest {
    TcxTreeListNode* Node = nullptr;
    TcxTreeListColumn* Column = nullptr;
    bool HitAtButton = false; // the expand button
    bool HitAtImage = false;
    bool HitAtIndent = false;
};

class TcxTreeList : public QTreeWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxTreeList")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(bool ShowRoot READ rootIsDecorated WRITE setRootIsDecorated)
    Q_PROPERTY(bool ShowHeader READ ShowHeader WRITE SetShowHeader)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool IncSearch READ IncSearch WRITE SetIncSearch)
    Q_PROPERTY(int IncSearchColumn MEMBER FIncSearchColumn)
    Q_PROPERTY(bool CellHints MEMBER FCellHints)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)

public:
    explicit TcxTreeList(QWidget* parent = nullptr, const QString& name = {});
    ~TcxTreeList() override;

    // --- columns
    TcxTreeListColumn* CreateColumn(const QString& caption = {}, const QString& name = {});
    int ColumnCount() const { return int(FColumns.size()); }
    TcxTreeListColumn* Columns(int index) const { return FColumns.value(index); }
    bool ShowHeader() const { return !isHeaderHidden(); }
    void SetShowHeader(bool value) { setHeaderHidden(!value); }
    // Widths as comma text ("120,80,60"); on reading, a bad or non-positive number leaves
    // that column's width as it is.
    QString ColumnWidthsText() const;
    void SetColumnWidthsText(const QString& text);

    // Bands over the columns; the header shows them while BandsVisible.
    int CreateBand(const QString& caption, int firstColumn, int columnCount);
    int BandCount() const { return int(FBands.size()); }
    TcxTreeListBand& Bands(int index) { return FBands[index]; }
    const QList<TcxTreeListBand>& BandList() const { return FBands; }
    bool BandsVisible() const { return FBandsVisible; }
    void SetBandsVisible(bool value);
    // The band row's rectangle of a band in header coordinates (empty while hidden).
    QRect BandRect(int index) const;

    // --- nodes
    TcxTreeListNode* Add();
    TcxTreeListNode* AddFirst();
    int Count() const { return topLevelItemCount(); }
    TcxTreeListNode* Items(int index) const { return static_cast<TcxTreeListNode*>(topLevelItem(index)); }
    // Every node in tree order.
    int AbsoluteCount() const;
    TcxTreeListNode* Root(int index) const { return Items(index); }
    void Clear();
    TcxTreeListNode* FocusedNode() const;
    void SetFocusedNode(TcxTreeListNode* node);
    QList<TcxTreeListNode*> Selections() const;
    int SelectionCount() const { return int(selectedItems().size()); }
    void ClearSelection() { clearSelection(); }
    TcxTreeListNode* TopVisibleNode() const;
    // The first node whose column text equals (or, with partial, starts with) the text,
    // without case, after `start` in tree order (wrapping); inside expanded nodes only
    // when visibleOnly.
    TcxTreeListNode* FindNodeByText(const QString& text, int column, TcxTreeListNode* start = nullptr,
                                    bool partial = false, bool visibleOnly = false) const;

    // --- updates
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdate.IsUpdating(); }
    // Expands or collapses every node without calling the expansion events.
    void FullExpand();
    void FullCollapse();
    // Rebuilds the children of a node (the top level for nullptr) keeping the expanded
    // and selected nodes, the focused node and the scroll position by their text path.
    void RefillChildren(TcxTreeListNode* node, const std::function<void(TcxTreeListNode* parent)>& fill);
    // Clears and refills the whole tree in one update with OnFocusedNodeChanged muted and
    // expands it; then scrolls to the node fill set in scrollTo (if any) and, with the event
    // on again, focuses and selects the node fill returns (none: the first node).
    void RefillExpanded(const std::function<TcxTreeListNode*(TcxTreeListNode*& scrollTo)>& fill);

    TcxTreeListHitTest HitTest(const QPoint& viewportPos) const;

    // --- options
    void SetImages(TImageList* images)
    {
        FImages = images;
        ForgetSizeHints();
        viewport()->update();
    }
    TImageList* Images() const { return FImages; }
    void SetStateImages(TImageList* images) { FStateImages = images; viewport()->update(); }
    bool Editing() const { return FEditing; }
    void SetEditing(bool value);
    bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
    void SetMultiSelect(bool value);
    int DefaultRowHeight() const { return FRowHeight; }
    void SetDefaultRowHeight(int value);
    // Keeps each node's first-column size hint until the node, the fonts, the style or the
    // pictures change, so a column sized to its contents measures each row once. For trees
    // whose first column's editor properties do not change.
    void SetCachedSizeHints(bool value);
    bool IncSearch() const { return FIncSearch; }
    void SetIncSearch(bool value) { FIncSearch = value; }
    // An in-place editor is open.
    bool IsEditing() const { return state() == EditingState; }
    QString SearchText() const { return FSearchText; }
    void CancelSearch() { FSearchText.clear(); }

    // --- events
    std::function<void(TcxTreeList*, QPainter*, TcxTreeListCustomDrawInfo&)> OnCustomDrawCell;
    std::function<void(TcxTreeList*, TcxTreeListNode* previous, TcxTreeListNode* focused)> OnFocusedNodeChanged;
    std::function<void(TcxTreeList*)> OnSelectionChanged;
    std::function<void(TcxTreeList*, TcxTreeListNode*, bool& allow)> OnCanSelectNode;
    // Lazy children are added here; allow = false keeps the node collapsed.
    std::function<void(TcxTreeList*, TcxTreeListNode*, bool& allow)> OnExpanding;
    std::function<void(TcxTreeList*, TcxTreeListNode*)> OnExpanded;
    std::function<void(TcxTreeList*, TcxTreeListNode*, bool& allow)> OnCollapsing;
    std::function<void(TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn*, bool& allow)> OnEditing;
    std::function<void(TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn*, const QString& oldText,
                       const QString& newText)>
        OnEdited;
    std::function<void(TcxTreeList*, const TcxTreeListHitTest&)> OnDblClick;
    std::function<void(TcxTreeList*, TcxTreeListNode*)> OnDeletion;
    // The hint of a node under the mouse (empty: the clipped-text cell hint, if any).
    std::function<QString(TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn*)> OnGetNodeHint;
    std::function<void(TcxTreeList*, int column)> OnColumnSizeChanged;
    // Tab out of a cell editor, after the edit is posted: the handler moves to the cell
    // that follows, and no editor opens there. Without it Tab goes to the next row's
    // editor.
    std::function<void(TcxTreeList*)> OnTabFromEditor;
    // A drop of nodes of this tree: the handler moves them (Qt never does).
    std::function<void(TcxTreeList*, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target,
                       bool& accept)>
        OnDragOverNodes;
    std::function<void(TcxTreeList*, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target)> OnMoveTo;

    // Used by the nodes.
    bool Destroying() const { return FDestroying; }
    QIcon NodeIcon(const TcxTreeListNode* node) const;
    bool IsNodeSelected(const QTreeWidgetItem* node) const;
    const TEditProperties* CellProperties(int column) const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TcxTreeListNode;
    friend class TTreeListDelegate;
    void ItemExpanded(QTreeWidgetItem* item);
    void ItemCollapsed(QTreeWidgetItem* item);
    void CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void SelectionChanged();
    bool IncrementalSearch(const QString& text);
    TcxTreeListNode* DropTarget(const QPoint& pos) const;
    void ForgetSizeHints();

    QList<TcxTreeListColumn*> FColumns;
    QList<TcxTreeListBand> FBands;
    bool FBandsVisible = false;
    TUpdateCounter FUpdate;
    QPointer<TImageList> FImages, FStateImages;
    bool FEditing = false;
    bool FIncSearch = false;
    int FIncSearchColumn = 0;
    bool FCellHints = true;
    int FRowHeight = 18;
    int FTag = 0;
    int FDetachExpansion = 0;
    bool FDestroying = false;
    bool FNarrowing = false;
    // 0: size hints are not kept; otherwise the generation the kept hints belong to.
    uint32_t FSizeHintGeneration = 0;
    QString FSearchText;
};

} // namespace harlock
