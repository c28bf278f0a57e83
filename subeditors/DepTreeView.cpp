/*
 * Lays out and shows a graph of items as a tree that grows to the right with what the root depends
 * on, to the left with what depends on it, or both ways. TDepTreeLayout turns the items into
 * positioned nodes, then connectors, then indexes sorted by height, all in content coordinates.
 * TDepTreeView rebuilds that layout when the root, style, images or font change, and subtracts the
 * scroll position when painting. Nodes point at items they do not own, so the layout has to be
 * cleared before its items are destroyed.
 */
#include "subeditors/DepTreeView.h"

#include "foundation/util/CommonClasses.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>

#include <algorithm>
#include <climits>

namespace harlock {

namespace {

// Distances are in content pixels: ChildGap lies between a parent and its children sideways,
// SiblingGap between stacked subtrees, and Margin around the whole tree.
constexpr int ChildGap = 20;
constexpr int SiblingGap = 10;
constexpr int Margin = 10;
constexpr int StubLength = 5;
constexpr int ArrowLength = 6;
constexpr int ArrowHalfWidth = 2;

// 0x00BBGGRR values.
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clInfoBk = int32_t(0x80000018);

void RemoveFrom(std::vector<TDepItem*>& list, const TDepItem* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// ---------------------------------------------------------------- TDepItem

TDepItem::~TDepItem()
{
    // Neighbours that live on forget this item.
    for (TDepItem* other : FDependsOn)
        if (other != this)
            RemoveFrom(other->FDependents, this);
    // AddDependency records a link in both items, so both directions have to be cut; otherwise a
    // survivor would keep a pointer to a destroyed item.
    for (TDepItem* other : FDependents)
        if (other != this)
            RemoveFrom(other->FDependsOn, this);
}

// Keeps the two lists mirrored: whatever stands in one item's FDependsOn has that item in its
// FDependents. Each side is checked separately, so adding the same link twice changes nothing, and
// a null item is ignored.
void TDepItem::AddDependency(TDepItem* item)
{
    if (!item)
        return;
    if (std::find(FDependsOn.begin(), FDependsOn.end(), item) == FDependsOn.end())
        FDependsOn.push_back(item);
    if (std::find(item->FDependents.begin(), item->FDependents.end(), this) == item->FDependents.end())
        item->FDependents.push_back(this);
}

// ---------------------------------------------------------------- TDepTreeLayout

QSize TDepTreeLayout::NodeSize(const QSize& text, bool withImage, const QSize& image)
{
    // A text of 60 by 13 gives a box of 68 by 21; with a 16 by 16 image it is 88 by 21. Small
    // captions are raised to 50 by 20 at the end. PaintNodes places image and text by the same
    // paddings.
    int width = text.width() + 8;
    int height = text.height() + 8;
    if (withImage) {
        width = text.width() + image.width() + 12;
        height = std::max(text.height() + 8, image.height() + 4);
    }
    return {std::max(width, 50), std::max(height, 20)};
}

// Only results are dropped; the measuring callback and the image figures stay for the next Build.
void TDepTreeLayout::Clear()
{
    FNodes.clear();
    FConnectors.clear();
    FExpanded.clear();
    FNodesByTop.clear();
    FConnectorsByTop.clear();
    FConnectorBounds.clear();
    FMaxNodeHeight = 0;
    FRootNode = -1;
    FRoot = nullptr;
}

// Places an item and, by recursion, everything below it, and answers the index of its node. The
// argument x is the edge facing the parent, and y is the top of the space meant for the whole
// subtree. A node is stored before its children, so a parent has a lower index than they do. Its
// own height in that space is settled last, when the children have told how much room they take.
int TDepTreeLayout::BuildNode(TDepItem* item, int x, bool leftSide, int y, int parent)
{
    const bool root = item == FRoot;
    const QSize text = MeasureText ? MeasureText(item, root) : QSize();
    const bool image = item->ImageIndex >= 0 && item->ImageIndex < ImageCount;
    const QSize size = NodeSize(text, image, ImageSize);
    // The node is addressed by index because the recursion appends to FNodes, which may move its
    // elements and leave a reference dangling.
    const int index = int(FNodes.size());
    {
        TDepNode node;
        node.Item = item;
        node.Parent = parent;
        node.LeftSide = leftSide;
        node.IsRootItem = root;
        node.Rect = QRect(leftSide ? x - size.width() : x, y, size.width(), size.height());
        FNodes.push_back(node);
    }
    // The children's near edge is ChildGap beyond this box, on the side away from the parent.
    const int childX = leftSide ? x - size.width() - ChildGap : x + size.width() + ChildGap;
    const std::vector<TDepItem*>& children = leftSide ? item->Dependents() : item->DependsOn();
    int offset = 0;
    bool any = false;
    // Visiting is set while an item's children are being laid out, so meeting it again means the
    // path has run into itself. This test comes first because such an item is in FExpanded too and
    // would otherwise be marked as repeated. Both cases stop the recursion, which is what makes it
    // end on a cyclic graph.
    if (item->Visiting) {
        FNodes[size_t(index)].IsCycle = true;
    } else if (!children.empty() && FExpanded.count(item)) {
        // The children were already laid out at another place on this side. An item without
        // children has nothing to repeat and is shown as an ordinary node each time.
        FNodes[size_t(index)].IsRepeated = true;
    } else {
        item->Visiting = true;
        FExpanded.insert(item);
        // The list may not change while it is walked; a copy keeps the walk sound when an
        // owner's draw handler adds links.
        const std::vector<TDepItem*> list = children;
        for (TDepItem* child : list) {
            const int shown = BuildNode(child, childX, leftSide, y + offset, index);
            offset += FNodes[size_t(shown)].SubtreeHeight + SiblingGap;
            any = true;
        }
        item->Visiting = false;
    }
    TDepNode& node = FNodes[size_t(index)];
    // The gap after the last child is taken off again: children of 20, 20 and 30 leave offset at
    // 100 and the subtree 90 high. A box of 20 is then centred 35 below y. A box taller than its
    // children moves above y instead, which Build corrects through minTop.
    node.SubtreeHeight = any ? offset - SiblingGap : size.height();
    node.Rect.moveTop(y + (node.SubtreeHeight - size.height()) / 2);
    return index;
}

// Builds one or two half trees around the root, shifts them into positive coordinates and then
// derives connectors and indexes. A null root leaves the layout empty.
void TDepTreeLayout::Build(TDepItem* root, TDependencyType style)
{
    Clear();
    FStyle = style;
    FRoot = root;
    if (!root)
        return;
    if (style == dtDependent) {
        FRootNode = BuildNode(root, 0, true, 0, -1);
    } else {
        FRootNode = BuildNode(root, 0, false, 0, -1);
        if (style == dtBoth) {
            // The root and the shared items were expanded on the right side; without this the left
            // copy of the root would count as repeated and get no children.
            FExpanded.clear();
            // Passing the width of the right root as the right edge makes the left copy begin at
            // the same x of 0.
            const int left = BuildNode(root, FNodes[size_t(FRootNode)].Rect.width(), true, 0, -1);
            // Each side centres its root on its own children, so the left side is moved until both
            // roots have the same top.
            const int dy = FNodes[size_t(FRootNode)].Rect.top() - FNodes[size_t(left)].Rect.top();
            for (size_t i = size_t(left); i < FNodes.size(); ++i)
                FNodes[i].Rect.translate(0, dy);
            // The left side's root lies exactly over the right one: its children hang from
            // the right root, and the copy goes.
            for (size_t i = size_t(left) + 1; i < FNodes.size(); ++i) {
                // Removing the copy shifts later nodes down by one, and the parent indexes must
                // follow. If the copy is node 4, parent 4 becomes the right root and parent 6
                // becomes 5.
                if (FNodes[i].Parent == left)
                    FNodes[i].Parent = FRootNode;
                else if (FNodes[i].Parent > left)
                    --FNodes[i].Parent;
            }
            FNodes.erase(FNodes.begin() + left);
        }
    }
    FExpanded.clear();
    int minLeft = INT_MAX, minTop = INT_MAX;
    for (const TDepNode& node : FNodes) {
        minLeft = std::min(minLeft, node.Rect.left());
        minTop = std::min(minTop, node.Rect.top());
    }
    // A left side reaching to -130 gives a shift of 140, so the leftmost box starts at Margin. A
    // tree that starts at 0 moves by Margin alone.
    const int dx = Margin - std::min(0, minLeft);
    const int dy = Margin - std::min(0, minTop);
    for (TDepNode& node : FNodes)
        node.Rect.translate(dx, dy);
    // Connectors store absolute points, so they are made only once the nodes have their final
    // places; Index in turn needs the finished connectors.
    Connect();
    Index();
}

// Prepares the orders by top edge that VisibleItems searches, so a repaint need not test each
// node. It has to run again after any change to nodes or connectors.
void TDepTreeLayout::Index()
{
    FNodesByTop.resize(FNodes.size());
    FMaxNodeHeight = 0;
    for (size_t i = 0; i < FNodes.size(); ++i) {
        FNodesByTop[i] = int(i);
        FMaxNodeHeight = std::max(FMaxNodeHeight, FNodes[i].Rect.height());
    }
    std::stable_sort(FNodesByTop.begin(), FNodesByTop.end(),
                     [this](int a, int b) { return FNodes[size_t(a)].Rect.top() < FNodes[size_t(b)].Rect.top(); });
    FConnectorBounds.resize(FConnectors.size());
    FConnectorsByTop.resize(FConnectors.size());
    for (size_t i = 0; i < FConnectors.size(); ++i) {
        const TDepConnector& c = FConnectors[i];
        // End may lie above Start, hence normalized(). The added border covers the arrowhead,
        // which reaches ArrowLength to the left of End and ArrowHalfWidth above and below it.
        QRect bounds = QRect(c.Start, c.End).normalized().adjusted(-ArrowLength - 1, -ArrowHalfWidth - 1, 1,
                                                                   ArrowHalfWidth + 1);
        // The cross at the end of a stub reaches 3 pixels out, which the border of 4 covers.
        if (c.Stub)
            bounds = bounds.united(QRect(c.StubStart, c.StubEnd).normalized().adjusted(-4, -4, 4, 4));
        FConnectorBounds[i] = bounds;
        FConnectorsByTop[i] = int(i);
    }
    std::stable_sort(FConnectorsByTop.begin(), FConnectorsByTop.end(), [this](int a, int b) {
        return FConnectorBounds[size_t(a)].top() < FConnectorBounds[size_t(b)].top();
    });
}

void TDepTreeLayout::VisibleItems(const QRect& clip, std::vector<int>& nodes, std::vector<int>& connectors) const
{
    nodes.clear();
    connectors.clear();
    // Nodes: those whose top lies within one node height above the rectangle or inside it.
    const int from = clip.top() - FMaxNodeHeight;
    // With a clip top of 500 and a tallest box of 30 the search starts at 470; anything that
    // starts higher ends before the clip.
    auto it = std::lower_bound(FNodesByTop.begin(), FNodesByTop.end(), from,
                               [this](int index, int y) { return FNodes[size_t(index)].Rect.top() < y; });
    for (; it != FNodesByTop.end() && FNodes[size_t(*it)].Rect.top() <= clip.bottom(); ++it)
        if (FNodes[size_t(*it)].Rect.intersects(clip))
            nodes.push_back(*it);
    // Connectors may span far: every one starting above the rectangle's bottom is tested.
    for (int index : FConnectorsByTop) {
        const QRect& bounds = FConnectorBounds[size_t(index)];
        // The list is sorted by top, so no later connector can reach the clip either.
        if (bounds.top() > clip.bottom())
            break;
        if (bounds.intersects(clip))
            connectors.push_back(index);
    }
    // Back to index order, so overlapping parts are painted in the order they were built, whatever
    // the clip.
    std::sort(nodes.begin(), nodes.end());
    std::sort(connectors.begin(), connectors.end());
}

// Makes one connector from each node to its parent; the root has none. Start is always the left
// end and End the right one, so every arrow points right, from the dependent item to the one it
// depends on.
void TDepTreeLayout::Connect()
{
    FConnectors.clear();
    FConnectors.reserve(FNodes.size());
    for (int i = 0; i < int(FNodes.size()); ++i) {
        const TDepNode& node = FNodes[size_t(i)];
        if (i == FRootNode || node.Parent < 0)
            continue;
        const TDepNode& parent = FNodes[size_t(node.Parent)];
        const QRect& r = node.Rect;
        const QRect& p = parent.Rect;
        const int nodeMiddle = r.top() + r.height() / 2;
        const int parentY = p.top() + r.height() / 2;
        TDepConnector c;
        c.Node = i;
        const bool leftOfParent = r.left() < p.left();
        if (leftOfParent) {
            c.Start = QPoint(r.left() + r.width(), nodeMiddle);
            c.End = QPoint(p.left(), parentY);
        } else {
            c.Start = QPoint(p.left() + p.width(), parentY);
            c.End = QPoint(r.left(), nodeMiddle);
        }
        // The line turns halfway across the gap between the two boxes.
        c.MiddleX = (c.Start.x() + c.End.x()) / 2;
        // The root node itself was skipped above, so IsRootItem here means that the root was met
        // again further down the tree.
        c.Line = !(node.IsRootItem && FStyle == dtDependent);
        c.Arrow = !(node.IsRootItem && FStyle == dtDependOn);
        // The stub leaves the far side of the box, where the children that are not shown again
        // would have been.
        if (node.IsRepeated || node.IsCycle) {
            c.Stub = true;
            const int edge = leftOfParent ? r.left() : r.left() + r.width();
            const int end = leftOfParent ? edge - StubLength : edge + StubLength;
            c.StubStart = QPoint(edge, nodeMiddle);
            c.StubEnd = QPoint(end, nodeMiddle);
        }
        FConnectors.push_back(c);
    }
}

// The left and top margins are already in the node rectangles, so only the right and bottom ones
// are added. Without nodes this still answers Margin by Margin, which is why the view tests for an
// empty layout first.
QSize TDepTreeLayout::ContentSize() const
{
    int right = 0, bottom = 0;
    for (const TDepNode& node : FNodes) {
        right = std::max(right, node.Rect.left() + node.Rect.width());
        bottom = std::max(bottom, node.Rect.top() + node.Rect.height());
    }
    return {right + Margin, bottom + Margin};
}

int TDepTreeLayout::NodeAt(const QPoint& contentPoint) const
{
    // Searches backwards so that, where boxes overlap, the one with the higher index is found; -1
    // means no box was hit.
    for (int i = int(FNodes.size()) - 1; i >= 0; --i)
        if (FNodes[size_t(i)].Rect.contains(contentPoint))
            return i;
    return -1;
}

// The later tests win: root over repeated, repeated over cycle. PaintNodes sorts nodes into groups
// by the same ranking, and the two must be changed together.
TDepNodeLook DepNodeLook(const TDepNode& node)
{
    TColor pen = clBlack, brush = clWindow;
    if (node.IsCycle) {
        pen = clRed;
        brush = clInfoBk;
    }
    if (node.IsRepeated) {
        pen = clGreen;
        brush = clMoneyGreen;
    }
    if (node.IsRootItem) {
        pen = clBlue;
        brush = clSkyBlue;
    }
    return {ColorToQColor(pen), ColorToQColor(brush)};
}

// ---------------------------------------------------------------- TDepTreeView

TDepTreeView::TDepTreeView(QWidget* parent, const QString& name) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    resize(200, 200);
    viewport()->setBackgroundRole(QPalette::Base);
    // paintEvent fills the background itself, so Qt need not do it as well.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    horizontalScrollBar()->setSingleStep(10);
    verticalScrollBar()->setSingleStep(10);
    // Uses the metrics that Rebuild creates just before it calls Build; a layout built without
    // them would read empty optionals. The cached widths hold for one font only, and changeEvent
    // drops them when it changes.
    FLayout.MeasureText = [this](const TDepItem* item, bool root) {
        const QFontMetrics& fm = root ? *FBoldMetrics : *FPlainMetrics;
        // Widths are kept per caption: switching the root lays the same items out again.
        QHash<QString, int>& widths = FTextWidths[root ? 1 : 0];
        auto it = widths.constFind(item->Caption);
        if (it == widths.constEnd())
            it = widths.insert(item->Caption, fm.horizontalAdvance(item->Caption));
        return QSize(it.value(), fm.height());
    };
}

// The root's mark is taken back, so a root item still set here has to be alive when the view is
// destroyed. FDestroying makes later calls of SetRootItem and SetViewStyle return at once.
TDepTreeView::~TDepTreeView()
{
    FDestroying = true;
    if (FRootItem)
        FRootItem->IsRoot = false;
}

void TDepTreeView::SetImages(TImageList* images)
{
    // Image size and count enter into the box sizes, so a new list needs a new layout and not just
    // a repaint.
    FImages = images;
    if (FRootItem)
        Rebuild();
}

void TDepTreeView::SetViewStyle(TDependencyType style)
{
    if (style == FViewStyle || FDestroying)
        return;
    FViewStyle = style;
    if (FRootItem)
        Rebuild();
}

// Moves the IsRoot mark from the old item to the new one and lays the tree out again. Setting the
// present root once more returns early, so it does not pick up links added in the meantime.
void TDepTreeView::SetRootItem(TDepItem* item)
{
    if (item == FRootItem || FDestroying)
        return;
    if (FRootItem)
        FRootItem->IsRoot = false;
    FRootItem = item;
    if (item) {
        item->IsRoot = true;
        Rebuild();
    } else {
        // The old nodes may stand for items that are about to go.
        FLayout.Clear();
        UpdateScrollRanges();
        UpdateHandCursor();
        viewport()->update();
    }
}

// Lays out the whole tree with the current font, images and style, then resets the scroll
// position. While FLayoutRunning is set, paintEvent and PaintTo return without touching the
// half-built nodes.
void TDepTreeView::Rebuild()
{
    FLayoutRunning = true;
    QFont plain = font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    // Both metrics must exist before Build, since measuring reads them.
    FPlainMetrics.emplace(plain);
    FBoldMetrics.emplace(bold);
    FLayout.ImageSize = FImages ? FImages->Size() : QSize();
    FLayout.ImageCount = FImages ? FImages->Count() : 0;
    FLayout.Build(FRootItem, FViewStyle);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // Scroll bars clamp a value to their range, so the new ranges have to be known before the root
    // is scrolled into view.
    UpdateScrollRanges();
    if (FRootInView && FLayout.RootNode() >= 0) {
        const QRect r = FLayout.Nodes()[size_t(FLayout.RootNode())].Rect;
        const QSize view = viewport()->size();
        // Scrolls just far enough to show the far edge, but the near edge has priority. With an
        // extent of 200, a box from 250 to 310 gives 110; a box from 250 to 500 would give 300 and
        // is set back to 250.
        auto scrollInView = [](QScrollBar* bar, int low, int high, int extent) {
            int value = 0;
            if (high > extent)
                value = high - extent;
            if (low - value < 0)
                value = low;
            bar->setValue(std::max(0, value));
        };
        scrollInView(horizontalScrollBar(), r.left(), r.left() + r.width(), view.width());
        scrollInView(verticalScrollBar(), r.top(), r.top() + r.height(), view.height());
    }
    FLayoutRunning = false;
    viewport()->update();
    UpdateHandCursor();
}

// The range is what does not fit: content of 500 in a view of 200 scrolls from 0 to 300. Content
// that fits gives a maximum of 0, which ScrollBarShown takes as nothing to scroll.
void TDepTreeView::UpdateScrollRanges()
{
    const QSize content = FLayout.Nodes().empty() ? QSize() : FLayout.ContentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
}

bool TDepTreeView::ScrollBarShown() const
{
    return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

void TDepTreeView::UpdateHandCursor()
{
    // The closed hand stays for the whole drag; mouseReleaseEvent clears FDragging before it calls
    // this.
    if (FDragging)
        return;
    if (ScrollBarShown())
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

QPoint TDepTreeView::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Answers 0 by 0 for an empty layout, which SaveDepTreePicture relies on to refuse an empty
// diagram.
void TDepTreeView::GetContentSize(int& width, int& height) const
{
    const QSize size = FLayout.Nodes().empty() ? QSize(0, 0) : FLayout.ContentSize();
    width = size.width();
    height = size.height();
}

TDepItem* TDepTreeView::ItemAt(const QPoint& viewportPoint) const
{
    // Nodes are stored in content coordinates, so the scroll position is added to the viewport
    // point.
    const int index = FLayout.NodeAt(viewportPoint + ScrollPosition());
    return index >= 0 ? FLayout.Nodes()[size_t(index)].Item : nullptr;
}

// Paints the part of the diagram inside clip for both the screen and PaintTo. Content point minus
// shift gives the painter's point, and clip is in the painter's coordinates. Connectors come
// first, so boxes cover them, and pictures and texts go on top.
void TDepTreeView::PaintNodes(QPainter& painter, const QPoint& shift, const QRect& clip) const
{
    const std::vector<TDepNode>& nodes = FLayout.Nodes();
    const std::vector<TDepConnector>& connectors = FLayout.Connectors();
    std::vector<int> shownNodes, shownConnectors;
    FLayout.VisibleItems(clip.translated(shift), shownNodes, shownConnectors);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ColorToQColor(0x000000), 0));
    painter.setBrush(Qt::NoBrush);
    for (int index : shownConnectors) {
        const TDepConnector& c = connectors[size_t(index)];
        const QPoint a = c.Start - shift, b = c.End - shift;
        const int mid = c.MiddleX - shift.x();
        if (c.Line) {
            // Three segments: across to the middle, up or down to the other height, and across
            // again.
            const QPoint line[4] = {a, QPoint(mid, a.y()), QPoint(mid, b.y()), b};
            painter.drawPolyline(line, 4);
        }
        if (c.Arrow) {
            painter.drawLine(b, QPoint(b.x() - ArrowLength, b.y() - ArrowHalfWidth));
            painter.drawLine(b, QPoint(b.x() - ArrowLength, b.y() + ArrowHalfWidth));
        }
        if (c.Stub) {
            const QPoint s = c.StubStart - shift, e = c.StubEnd - shift;
            painter.drawLine(s, e);
            const int g = e.x(), y = e.y();
            painter.drawLine(QPoint(g - 2, y - 2), QPoint(g + 3, y + 3));
            painter.drawLine(QPoint(g + 2, y - 2), QPoint(g - 3, y + 3));
        }
    }
    QFont plain = font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    const bool haveImages = FImages && FImages->Count() > 0;
    const int imageWidth = haveImages ? FImages->Width() : 0;
    const int imageHeight = haveImages ? FImages->Height() : 0;
    const QColor textColor = palette().color(QPalette::WindowText);
    // Boxes grouped by their look (one pen and brush each), then pictures and texts.
    std::vector<int> byLook[4];
    for (int index : shownNodes) {
        const TDepNode& node = nodes[size_t(index)];
        // The ranking must match DepNodeLook, because the first node of a group supplies pen and
        // brush for all of them.
        const int look = node.IsRootItem ? 3 : node.IsRepeated ? 2 : node.IsCycle ? 1 : 0;
        byLook[look].push_back(index);
    }
    for (const std::vector<int>& group : byLook) {
        if (group.empty())
            continue;
        const TDepNodeLook look = DepNodeLook(nodes[size_t(group.front())]);
        painter.setPen(QPen(look.Pen, 0));
        painter.setBrush(look.Brush);
        // An outlined rectangle covers one pixel more than its width and height, so one is taken
        // off each.
        for (int index : group)
            painter.drawRect(nodes[size_t(index)].Rect.translated(-shift).adjusted(0, 0, -1, -1));
    }
    painter.setFont(plain);
    painter.setPen(textColor);
    bool boldSet = false;
    for (int index : shownNodes) {
        const TDepNode& node = nodes[size_t(index)];
        const QRect r = node.Rect.translated(-shift);
        const bool image = haveImages && node.Item->ImageIndex >= 0 && node.Item->ImageIndex < FImages->Count();
        if (image)
            FImages->Draw(painter, r.left() + 2, r.top() + (r.height() - imageHeight) / 2, node.Item->ImageIndex);
        const int x = image ? imageWidth + 4 : 4;
        const int y = 4;
        bool drawText = true;
        // The handler draws with the origin at the box's top left corner, and whatever it changes
        // on the painter is undone afterwards. The caption is drawn below only if drawText is
        // still true after the call.
        if (OnDrawText) {
            painter.save();
            painter.translate(r.topLeft());
            OnDrawText(const_cast<TDepTreeView*>(this), node, x, y, painter, drawText);
            painter.restore();
        }
        if (drawText) {
            const bool root = node.IsRootItem;
            // The font is switched only when the weight changes. The restore after a handler call
            // keeps boldSet in step with the painter.
            if (root != boldSet) {
                painter.setFont(root ? bold : plain);
                boldSet = root;
            }
            // Prepared texts are kept per caption and weight across repaints; changeEvent empties
            // them, since they are laid out for one font.
            QHash<QString, QStaticText>& texts = FStaticTexts[root ? 1 : 0];
            auto it = texts.find(node.Item->Caption);
            if (it == texts.end()) {
                QStaticText text(node.Item->Caption);
                text.setTextFormat(Qt::PlainText);
                text.setPerformanceHint(QStaticText::AggressiveCaching);
                text.prepare(QTransform(), root ? bold : plain);
                it = texts.insert(node.Item->Caption, text);
            }
            painter.drawStaticText(QPoint(r.left() + x, r.top() + y), it.value());
        }
    }
    painter.restore();
}

// Paints the diagram into any painter, with offset as the content point that lands on the
// painter's origin. The answer tells whether a box lay in the painted area; during a layout it is
// false and nothing is drawn.
bool TDepTreeView::PaintTo(QPainter& painter, const QPoint& offset) const
{
    if (FLayoutRunning)
        return false;
    QRect device = painter.window();
    if (painter.device())
        device = QRect(0, 0, painter.device()->width(), painter.device()->height());
    // The device area is mapped back through the painter's transform, so a scaled or moved painter
    // still gets everything that falls on its device.
    const QRect clip = painter.worldTransform().inverted().mapRect(device);
    PaintNodes(painter, offset, clip);
    std::vector<int> nodes, connectors;
    FLayout.VisibleItems(clip.translated(offset), nodes, connectors);
    return !nodes.empty();
}

void TDepTreeView::paintEvent(QPaintEvent* event)
{
    if (FLayoutRunning)
        return;
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    PaintNodes(painter, ScrollPosition(), event->rect());
    // Tells mouseMoveEvent that the last scroll has reached the screen and the next one may
    // follow.
    FDragReady = true;
}

void TDepTreeView::changeEvent(QEvent* event)
{
    // Both caches depend on the font, so they have to be emptied before Rebuild measures again.
    if (event->type() == QEvent::FontChange) {
        for (int i = 0; i < 2; ++i) {
            FTextWidths[i].clear();
            FStaticTexts[i].clear();
        }
        if (FRootItem)
            Rebuild();
    }
    QAbstractScrollArea::changeEvent(event);
}

void TDepTreeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, and the cursor depends on the ranges, so the order
    // matters.
    UpdateScrollRanges();
    UpdateHandCursor();
}

void TDepTreeView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TDepTreeView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Dragging starts only when there is something to scroll. The targets start at the current
    // scroll values and then follow the mouse, even while the view lags behind.
    if (event->button() == Qt::LeftButton && ScrollBarShown()) {
        FDragging = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
        FDragPoint = event->globalPosition().toPoint();
        FDragTargetX = horizontalScrollBar()->value();
        FDragTargetY = verticalScrollBar()->value();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TDepTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->globalPosition().toPoint();
    const QPoint delta = point - FDragPoint;
    FDragPoint = point;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Moving the mouse 15 to the right lowers the target by 15, so the content follows the hand.
    // The clamp keeps movement past an end from piling up and having to be undone first.
    FDragTargetX = std::clamp(FDragTargetX - delta.x(), h->minimum(), h->maximum());
    FDragTargetY = std::clamp(FDragTargetY - delta.y(), v->minimum(), v->maximum());
    // The targets above are already updated, so movement that arrives before the next paint is not
    // lost but applied with a later move.
    if (!FDragReady)
        return;
    const int oldX = h->value(), oldY = v->value();
    h->setValue(FDragTargetX);
    v->setValue(FDragTargetY);
    // After a scroll the view follows again once it has painted.
    if (h->value() != oldX || v->value() != oldY)
        FDragReady = false;
}

void TDepTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (FDragging) {
        FDragging = false;
        UpdateHandCursor();
    }
    // The handler runs last, after the drag has ended and the cursor is set, so nothing here uses
    // the layout once it has returned.
    if (TDepItem* item = ItemAt(event->position().toPoint()); item && OnItemClick)
        OnItemClick(this, item);
}

void TDepTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (TDepItem* item = ItemAt(event->position().toPoint()); item && OnItemDblClick)
        OnItemDblClick(this, item);
}

void TDepTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse requests arrive through the viewport, keyboard ones on the frame.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard
                             ? viewport()->mapFrom(this, event->pos())
                             : event->pos();
    // The item is known only while OnContextPopup runs and is reset right after, so a handler has
    // to read it before it returns.
    FPopupItem = ItemAt(point);
    if (OnContextPopup)
        OnContextPopup(this, point);
    FPopupItem = nullptr;
    event->accept();
}

} // namespace harlock
