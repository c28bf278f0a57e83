#pragma once

// The dependency tree view: the objects a root depends on laid out to its right, the
// objects depending on it to its left, as boxed nodes joined by elbow connectors. The
// layout is a plain class (geometry only); the view draws its nodes itself, scrolls by
// dragging and reports clicks, double clicks and context menus on the node rectangles.

#include "metamodel/core/MetaEnums.h"
#include "widgets/core/ImageLists.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

class QPainter;

namespace harlock {



// One node of the graph. The lists do not own their items.
class TDepItem {
public:
    TDepItem() = default;
    virtual ~TDepItem();
    TDepItem(const TDepItem&) = delete;
    TDepItem& operator=(const TDepItem&) = delete;

    // Item goes to this item's depends-on list and this item to Item's dependents, each
    // once; nothing for a null item.
    void AddDependency(TDepItem* item);

    const std::vector<TDepItem*>& DependsOn() const { return FDependsOn; }
    const std::vector<TDepItem*>& Dependents() const { return FDependents; }

    QString Caption;
    // Below 0: no image.
    int ImageIndex = -1;
    bool IsRoot = false;
    // Set while the layout walks below the item.
    bool Visiting = false;

private:
    std::vector<TDepItem*> FDependsOn;
    std::vector<TDepItem*> FDependents;
};

// One shown node: its rectangle in content coordinates and how it hangs in the tree.
struct TDepNode {
    TDepItem* Item = nullptr;
    // Index of the node it hangs from; -1 for a root.
    int Parent = -1;
    QRect Rect;
    int SubtreeHeight = 0;
    // The item already lies on the path from the root.
    bool IsCycle = false;
    // The item has links and was expanded elsewhere on this side.
    bool IsRepeated = false;
    bool LeftSide = false;
    // The node shows the root item (the root itself or a cycle back to it).
    bool IsRootItem = false;
};

// The connector of a node to its parent, in content coordinates.
struct TDepConnector {
    int Node = -1;
    QPoint Start, End;
    int MiddleX = 0;
    bool Line = true;
    bool Arrow = true;
    // The stub with its cross on the node's outer side (repeated or cycle nodes).
    bool Stub = false;
    QPoint StubStart, StubEnd;
};

// The geometry of one tree: nodes placed from a root for a view style.
class TDepTreeLayout {
public:
    // Text size of a caption (bold for the root).
    std::function<QSize(const TDepItem* item, bool root)> MeasureText;
    // The images' size; an item with ImageIndex in [0, ImageCount) gets one.
    QSize ImageSize;
    int ImageCount = 0;

    static QSize NodeSize(const QSize& text, bool withImage, const QSize& image);

    void Build(TDepItem* root, TDependencyType style);
    void Clear();

    const std::vector<TDepNode>& Nodes() const { return FNodes; }
    const std::vector<TDepConnector>& Connectors() const { return FConnectors; }
    // The root's node (the right side's in dtBoth); -1 without a root.
    int RootNode() const { return FRootNode; }
    TDependencyType Style() const { return FStyle; }
    // Right-most and bottom-most edges plus 10.
    QSize ContentSize() const;
    // The top-most node containing the point; -1 for none.
    int NodeAt(const QPoint& contentPoint) const;
    // The nodes and connectors (indices, in creation order) that may touch the rectangle.
    void VisibleItems(const QRect& clip, std::vector<int>& nodes, std::vector<int>& connectors) const;
    // The rectangle a connector covers with its arrow head and stub.
    const QRect& ConnectorBounds(int index) const { return FConnectorBounds[size_t(index)]; }

private:
    int BuildNode(TDepItem* item, int x, bool leftSide, int y, int parent);
    void Connect();
    void Index();

    std::vector<TDepNode> FNodes;
    std::vector<TDepConnector> FConnectors;
    std::unordered_set<const TDepItem*> FExpanded;
    // Nodes by top and connectors by the top of their bounds, for painting a part.
    std::vector<int> FNodesByTop;
    std::vector<int> FConnectorsByTop;
    std::vector<QRect> FConnectorBounds;
    int FMaxNodeHeight = 0;
    TDepItem* FRoot = nullptr;
    int FRootNode = -1;
    TDependencyType FStyle = dtBoth;
};

// Node colours by state, the later rule winning: plain, cycle, repeated, root.
struct TDepNodeLook {
    QColor Pen;
    QColor Brush;
};
TDepNodeLook DepNodeLook(const TDepNode& node);

class TDepTreeView : public QAbstractScrollArea {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TDepTreeView")
    Q_PROPERTY(bool RootInView MEMBER FRootInView)
    Q_PROPERTY(int ViewStyle READ ViewStyleValue WRITE SetViewStyleValue)
    Q_PROPERTY(int Tag MEMBER FTag)

public:
    explicit TDepTreeView(QWidget* parent = nullptr, const QString& name = {});
    ~TDepTreeView() override;

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    TDependencyType ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TDependencyType style);
    bool RootInView() const { return FRootInView; }
    void SetRootInView(bool value) { FRootInView = value; }

    TDepItem* RootItem() const { return FRootItem; }
    void SetRootItem(TDepItem* item);
    // The item under the mouse while the context-popup event runs.
    TDepItem* PopupItem() const { return FPopupItem; }

    const TDepTreeLayout& Layout() const { return FLayout; }
    // Node rectangles in viewport coordinates follow the scroll position.
    QPoint ScrollPosition() const;
    void GetContentSize(int& width, int& height) const;
    // Draws the whole tree (connectors and nodes, no background) shifted by -offset;
    // true when any node rectangle lies on the painter's device.
    bool PaintTo(QPainter& painter, const QPoint& offset) const;
    // The item of the node at a viewport point, or none.
    TDepItem* ItemAt(const QPoint& viewportPoint) const;
    // Set by every finished paint; a drag scroll waits for it.
    bool DragReady() const { return FDragReady; }

    std::function<void(TDepTreeView*, TDepItem*)> OnItemClick;
    std::function<void(TDepTreeView*, TDepItem*)> OnItemDblClick;
    // The owner may draw a node's text; leaving drawText true draws the caption.
    std::function<void(TDepTreeView*, const TDepNode&, int x, int y, QPainter&, bool& drawText)>
        OnDrawText;
    // A context menu asked for at a viewport point (PopupItem is the node's item).
    std::function<void(TDepTreeView*, const QPoint&)> OnContextPopup;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int ViewStyleValue() const { return int(FViewStyle); }
    void SetViewStyleValue(int value) { SetViewStyle(TDependencyType(value)); }
    void Rebuild();
    void UpdateScrollRanges();
    void UpdateHandCursor();
    bool ScrollBarShown() const;
    void PaintNodes(QPainter& painter, const QPoint& shift, const QRect& clip) const;

    QPointer<TImageList> FImages;
    TDependencyType FViewStyle = dtBoth;
    bool FRootInView = true;
    int FTag = 0;
    TDepItem* FRootItem = nullptr;
    TDepItem* FPopupItem = nullptr;
    TDepTreeLayout FLayout;
    std::optional<QFontMetrics> FPlainMetrics, FBoldMetrics;
    // Per caption, plain and bold: text widths and prepared texts.
    QHash<QString, int> FTextWidths[2];
    mutable QHash<QString, QStaticText> FStaticTexts[2];
    bool FLayoutRunning = false;
    bool FDestroying = false;
    // Drag scrolling.
    bool FDragging = false;
    bool FDragReady = true;
    QPoint FDragPoint;
    int FDragTargetX = 0, FDragTargetY = 0;
};

} // namespace harlock
