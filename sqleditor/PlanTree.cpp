/*
 * Lays out a tree of plan nodes on a grid, paints it inside a scroll area and lets the mouse
 * scroll it and select nodes. A node's level gives its column and Arrange gives its row; NodePos
 * turns both into picture pixels, on which painting, hit testing and scrolling rest. Changes to
 * the tree go through BeginUpdate and EndUpdate, and the outermost EndUpdate runs the layout and
 * repaints. Mouse events of the paint box and the viewport meet in eventFilter, which hands them
 * on in viewport coordinates. The tree owns the nodes through FNodes; the other node pointers
 * merely refer to them.
 */
#include "sqleditor/PlanTree.h"

#include "widgets/core/ImageLists.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace harlock {

namespace {

const QColor kPipeGray(0x80, 0x80, 0x80);

// Splits at CR or CR LF (LF alone too); stops at the first empty line.
QStringList SplitCaption(const QString& text)
{
    QStringList lines;
    QString current;
    auto flush = [&]() -> bool {
        if (current.isEmpty())
            return false;
        lines << current;
        current.clear();
        return true;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break, otherwise the LF would look like an empty line and end
            // the split. "a", CR LF, "b" gives two lines; "a", CR, CR, "b" gives just "a".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (!flush())
                return lines;
            continue;
        }
        current += c;
    }
    flush();
    return lines;
}

} // namespace

// The picture: paints the tree and passes the mouse to it.
class TPlanPaintBox : public QWidget {
public:
    explicit TPlanPaintBox(TCustomPlanTree* tree) : QWidget(tree), FTree(tree)
    {
        setObjectName(QStringLiteral("PaintBox"));
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FTree->Paint(painter);
    }

private:
    // Kept separately because setWidget makes the viewport this widget's parent, so parentWidget()
    // does not lead to the tree.
    TCustomPlanTree* FTree;
};

// ---------------------------------------------------------------- node

TPlanNode::TPlanNode(TCustomPlanTree* tree, TPlanNode* parent)
    : FTree(tree), FParent(parent), FLevel(parent ? parent->FLevel + 1 : 0)
{
}

// The tree changes the flag, since it has to deselect the previous node and run the selection
// callbacks. A veto from OnSelectQuery leaves the flag as it was.
void TPlanNode::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FTree->SetSelected(value ? this : nullptr);
}

void TPlanNode::SetImageIndex(int value)
{
    FImageIndex = value;
    FTree->RepaintNode(this);
}

// The text has no influence on the layout, as grid cells have a fixed size, so a repaint of this
// node's cell is enough.
void TPlanNode::SetText(const QString& text)
{
    FText = text;
    FLines = SplitCaption(text);
    FTree->RepaintNode(this);
}

TPlanNode* TPlanNode::AddChild() { return FTree->AddChild(this); }

// Compares picture coordinates with the scroll bar values, which are the picture offset of the
// viewport. The row comes from the last layout, so a call inside an open BeginUpdate works with
// old positions.
void TPlanNode::MakeVisible()
{
    TCustomPlanTree* t = FTree;
    const QPoint p = t->NodePos(this);
    QScrollBar* h = t->horizontalScrollBar();
    QScrollBar* v = t->verticalScrollBar();
    const int w = t->viewport()->width(), hh = t->viewport()->height();
    // Half a gap is left beside the node: with a gap of 40, a node at x 96 hidden on the left
    // scrolls to 76.
    if (p.x() < h->value())
        h->setValue(p.x() - t->HorRange() / 2);
    else if (p.x() + t->FNodeWidth > h->value() + w)
        h->setValue(p.x() + t->FNodeWidth + t->HorRange() / 2 - w);
    // Scrolling down adds the whole vertical gap, because the caption lies in the gap below the
    // image.
    if (p.y() < v->value())
        v->setValue(p.y());
    else if (p.y() + t->FNodeHeight > v->value() + hh)
        v->setValue(p.y() + t->FNodeHeight + t->VertRange() - hh);
}

// ---------------------------------------------------------------- control

TCustomPlanTree::TCustomPlanTree(QWidget* parent) : QScrollArea(parent)
{
    FPaintBox = new TPlanPaintBox(this);
    setWidget(FPaintBox);
    // The paint box keeps the size that Arrange gives it; a resizable widget would be stretched to
    // the viewport instead.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
    // Both are watched because the paint box is only as large as the picture, and the mouse may
    // also be over the bare viewport beside it.
    FPaintBox->installEventFilter(this);
    viewport()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    SetCursorNumber(crHandFree);
    Arrange();
}

// The filters come off while this class is still whole; the watched widgets are destroyed later,
// by the base classes.
TCustomPlanTree::~TCustomPlanTree()
{
    FPaintBox->removeEventFilter(this);
    viewport()->removeEventFilter(this);
}

TPlanNode* TCustomPlanTree::AddRoot() { return AddChild(nullptr); }

// FNodes owns the node, while the parent or the root list holds a plain pointer. Each call lays
// the whole tree out again unless the caller holds an outer BeginUpdate, which is worth doing when
// many nodes are added.
TPlanNode* TCustomPlanTree::AddChild(TPlanNode* parent)
{
    BeginUpdate();
    FNodes.push_back(std::unique_ptr<TPlanNode>(new TPlanNode(this, parent)));
    TPlanNode* node = FNodes.back().get();
    if (parent)
        parent->FChildren.push_back(node);
    else
        FRoots.push_back(node);
    EndUpdate();
    return node;
}

void TCustomPlanTree::BeginUpdate() { ++FUpdateCount; }

// Calls nest: after two BeginUpdate calls the first EndUpdate just counts down and the second does
// the work. A call without a matching BeginUpdate throws before the counter changes.
void TCustomPlanTree::EndUpdate()
{
    if (FUpdateCount <= 0)
        throw EPlanUpdate(QStringLiteral("Not called TPlanTree.EndUpdate mehod"));
    if (--FUpdateCount == 0) {
        Arrange();
        FPaintBox->update();
    }
}

// The plain pointers in the hint, the selection, the roots and the matrix go before FNodes frees
// the nodes they point to. The selection is dropped directly, so OnSelection is not called.
void TCustomPlanTree::Clear()
{
    BeginUpdate();
    CancelHint();
    FSelected = nullptr;
    FRoots.clear();
    FMatrix.clear();
    FNodes.clear();
    EndUpdate();
}

void TCustomPlanTree::SetHorRange(int value)
{
    // The lower limit keeps captions drawable: with the smallest node width of 8 and a gap of 16,
    // CaptionRect still has 8 + 16 - 14 = 10 pixels.
    if (value < 16 || value > 1000)
        throw EPlanHorRange(
            QStringLiteral("Illegal horizontal range between plan nodes (%1)").arg(value));
    FHorRange = value;
    Arrange();
    FPaintBox->update();
}

void TCustomPlanTree::SetVertRange(int value)
{
    // With a gap of 8, 8 - 4 = 4 pixels remain for the caption height, so it cannot turn negative.
    if (value < 8 || value > 1000)
        throw EPlanVertRange(
            QStringLiteral("Illegal vertical range between plan nodes (%1)").arg(value));
    FVertRange = value;
    Arrange();
    FPaintBox->update();
}

void TCustomPlanTree::SetMode(TPlanMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    // The empty pair triggers a layout and repaint, or leaves them to an outer update that is
    // still open.
    BeginUpdate();
    EndUpdate();
}

void TCustomPlanTree::SetRootLine(bool value)
{
    if (value == FRootLine)
        return;
    FRootLine = value;
    FPaintBox->update();
}

// The image size sets the grid cell, so the layout follows. Without a list nodes measure 16 by 16,
// and neither side goes below 8.
void TCustomPlanTree::SetImages(TImageList* images)
{
    FImages = images;
    const QSize size = images ? images->Size() : QSize(16, 16);
    FNodeWidth = std::max(8, size.width());
    FNodeHeight = std::max(8, size.height());
    Arrange();
    FPaintBox->update();
}

// The top left corner of the node's image. Each cell starts with its gap, so with width 16 and gap
// 40 level 2 lies at (16 + 40) * 2 + 40 = 152.
QPoint TCustomPlanTree::NodePos(const TPlanNode* node) const
{
    return {(FNodeWidth + FHorRange) * node->FLevel + FHorRange,
            (FNodeHeight + FVertRange) * node->FRow + FVertRange};
}

QRect TCustomPlanTree::CaptionRect(const TPlanNode* node) const
{
    const QPoint p = NodePos(node);
    const QFontMetrics fm(font());
    int width = 0;
    int height = 0;
    for (const QString& line : node->FLines) {
        width = std::max(width, fm.horizontalAdvance(line));
        height += fm.height();
    }
    // A caption may reach into the gaps on both sides but leaves 14 pixels to the one in the next
    // column. In height it keeps 2 pixels from its own image and 2 from the image below.
    width = std::min(width, FNodeWidth + FHorRange - 14);
    height = std::min(height, FVertRange - 4);
    const int left = p.x() + (FNodeWidth - width) / 2;
    return {left, p.y() + FNodeHeight + 2, width, height};
}

// Uses the same limits as CaptionRect, but on the uncut size; the two must change together, or
// hints would appear for captions shown in full.
bool TCustomPlanTree::CaptionFits(const TPlanNode* node) const
{
    const QFontMetrics fm(font());
    int height = 0;
    for (const QString& line : node->FLines) {
        if (fm.horizontalAdvance(line) > FNodeWidth + FHorRange - 14)
            return false;
        height += fm.height();
    }
    return height <= FVertRange - 4;
}

QString TCustomPlanTree::FitLine(const QString& line, int width) const
{
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(line) <= width)
        return line;
    const QString dots = QStringLiteral("...");
    // Tries the longest beginning first. If not even the dots fit, the result is empty and
    // PaintNode draws nothing for that line.
    for (int n = int(line.size()) - 1; n >= 0; --n) {
        const QString candidate = line.left(n) + dots;
        if (fm.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return {};
}

QSize TCustomPlanTree::PictureSize() const
{
    int rows = 0;
    // Rows ascend within a column, so the last node of each column is its lowest. The extra
    // vertical gap at the end makes room for the captions of the bottom row.
    for (const auto& column : FMatrix)
        if (!column.empty())
            rows = std::max(rows, column.back()->FRow + 1);
    return {int(FMatrix.size()) * (FNodeWidth + FHorRange) + FHorRange,
            rows * (FNodeHeight + FVertRange) + FVertRange};
}

// Place gives every subtree rows of its own, and compact mode then pulls subtrees up into free
// cells. FLeft and FRight are the neighbours above and below in the same column; they are cleared
// first because Place sets them just where a neighbour exists.
void TCustomPlanTree::Arrange()
{
    FMatrix.clear();
    for (auto& node : FNodes)
        node->FLeft = node->FRight = nullptr;
    int r = 0;
    // Place returns the last row of a root's subtree, so the next root starts one row lower.
    for (TPlanNode* root : FRoots)
        r = Place(root, r) + 1;
    if (FMode == pmCompact && !FRoots.empty()) {
        // The first root stays on its row, so its limit is 0 and only its descendants move. Later
        // roots must follow in order, because each limit is measured from the final row of the
        // root before.
        Compact(FRoots[0], 0);
        for (size_t i = 1; i < FRoots.size(); ++i)
            Compact(FRoots[i], FRoots[i]->FRow - FRoots[i - 1]->FRow - 1);
    }
    FPaintBox->resize(PictureSize());
}

// Puts the node on row r or below, its first child on the same row and each further child below
// the whole subtree of the one before. A root with children A and B, where A has two leaves, gives
// root 0, A 0, leaves 0 and 1, B 2. The result is the last row the subtree uses.
int TCustomPlanTree::Place(TPlanNode* node, int r)
{
    const size_t column = size_t(node->FLevel);
    if (FMatrix.size() <= column)
        FMatrix.resize(column + 1);
    auto& nodes = FMatrix[column];
    int row = nodes.empty() ? 0 : nodes.back()->FRow + 1;
    row = std::max(row, r);
    node->FRow = row;
    if (!nodes.empty()) {
        node->FLeft = nodes.back();
        nodes.back()->FRight = node;
    }
    nodes.push_back(node);
    for (TPlanNode* child : node->FChildren)
        row = Place(child, row) + 1;
    return node->FChildren.empty() ? row : row - 1;
}

// Moves the node with its whole subtree up by at most limit rows, the free rows below its previous
// sibling, and then treats its children. In the example at Place, B on row 2 has limit 1 and rises
// to row 1. If B had a child on row 2, right below A's second leaf on row 1, the shift would be 0
// and B would stay.
void TCustomPlanTree::Compact(TPlanNode* node, int limit)
{
    if (node->FLeft && limit != 0) {
        int shift = limit;
        int deepest = node->FLevel - 1;
        std::vector<TPlanNode*> subtree;
        std::function<void(TPlanNode*)> walk = [&](TPlanNode* n) {
            subtree.push_back(n);
            // The walk meets the topmost node of each level first, so that one alone decides how
            // far the level can rise. With no neighbour above it can go up to row 0.
            if (n->FLevel > deepest) {
                deepest = n->FLevel;
                shift = std::min(shift, n->FLeft ? n->FRow - n->FLeft->FRow - 1 : n->FRow);
            }
            for (TPlanNode* c : n->FChildren)
                walk(c);
        };
        walk(node);
        if (shift > 0)
            for (TPlanNode* n : subtree)
                n->FRow -= shift;
    }
    if (node->FChildren.empty())
        return;
    // A first child gets limit 0 and so stays on its parent's row, where Paint draws a straight
    // pipe to it.
    Compact(node->FChildren[0], 0);
    for (size_t i = 1; i < node->FChildren.size(); ++i)
        Compact(node->FChildren[i], node->FChildren[i]->FRow - node->FChildren[i - 1]->FRow - 1);
}

TPlanNode* TCustomPlanTree::ColumnNode(int column, int row) const
{
    if (column < 0 || column >= int(FMatrix.size()))
        return nullptr;
    // Rows ascend but may have holes, so the search ends at the first row that is not smaller.
    for (TPlanNode* n : FMatrix[size_t(column)])
        if (n->FRow >= row)
            return n->FRow == row ? n : nullptr;
    return nullptr;
}

TPlanNode* TCustomPlanTree::NodeAtPicture(QPoint point) const
{
    const int x = point.x(), y = point.y();
    const int cw = FNodeWidth + FHorRange, ch = FNodeHeight + FVertRange;
    // The image fills the end of its cell, after the gap. With width 16 and gap 40, x 155 gives
    // column 2 and remainder 43, which is on the image.
    if (x >= 0 && y >= 0 && x % cw >= FHorRange && y % ch >= FVertRange)
        if (TPlanNode* n = ColumnNode(x / cw, y / ch))
            return n;
    // Captions are tested on a shifted grid that begins half a gap left of the images and at the
    // lower edge of the first row. Negative values are refused because integer division would
    // round them to column or row 0.
    const int a = x - FHorRange / 2;
    const int b = y - FVertRange - FNodeHeight;
    if (a < 0 || b < 0 || b % ch > FVertRange)
        return nullptr;
    TPlanNode* n = ColumnNode(a / cw, b / ch);
    if (!n)
        return nullptr;
    const QRect r = CaptionRect(n);
    // The 2 pixels between image and caption count as part of the node, so the pointer does not
    // lose it on the way.
    if (x >= r.left() && x < r.left() + r.width() && y >= r.top() - 2 && y < r.top() + r.height())
        return n;
    return nullptr;
}

TPlanNode* TCustomPlanTree::NodeAt(int x, int y) const
{
    // The paint box moves when the area scrolls, so this mapping already includes the scroll
    // offset.
    return NodeAtPicture(FPaintBox->mapFrom(viewport(), QPoint(x, y)));
}

// OnSelectQuery can refuse a new node, in which case the old selection stays; clearing the
// selection asks nobody. OnSelection reports the old node while it is still marked as selected,
// and the new one after it has been marked.
void TCustomPlanTree::SetSelected(TPlanNode* node)
{
    if (node == FSelected)
        return;
    if (node) {
        if (node->FTree != this)
            throw EPlanSelection(QStringLiteral("The node doesn't belong to this structure"));
        bool can = true;
        if (OnSelectQuery)
            OnSelectQuery(this, node, can);
        if (!can)
            return;
    }
    if (TPlanNode* old = FSelected) {
        if (OnSelection)
            OnSelection(this, old, false);
        old->FSelected = false;
        RepaintNode(old);
    }
    FSelected = node;
    if (node) {
        node->FSelected = true;
        if (OnSelection)
            OnSelection(this, node, true);
        RepaintNode(node);
    }
}

void TCustomPlanTree::RepaintNode(const TPlanNode* node)
{
    // Nothing is lost here, as the outermost EndUpdate repaints the whole picture.
    if (FUpdateCount > 0)
        return;
    const QPoint p = NodePos(node);
    FPaintBox->update(QRect(p.x() - FHorRange / 2, p.y(), FNodeWidth + FHorRange,
                            FNodeHeight + FVertRange));
}

void TCustomPlanTree::Paint(QPainter& painter)
{
    const QColor back = palette().color(QPalette::Base);
    painter.fillRect(FPaintBox->rect(), back);
    painter.setFont(font());
    const int w = FNodeWidth, h = FNodeHeight;
    // A wide gray line with a thin white one on top looks like a hollow pipe.
    auto pipe = [&](const QPolygon& line) {
        painter.setPen(QPen(kPipeGray, 3));
        painter.drawPolyline(line);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawPolyline(line);
    };
    if (FRootLine && FRoots.size() > 1) {
        const QPoint first = NodePos(FRoots[0]);
        const int mid = first.x() - FHorRange / 2 + 4;
        QPolygon line;
        line << QPoint(first.x() - 3, first.y() + h / 2) << QPoint(mid, first.y() + h / 2);
        for (size_t i = 1; i < FRoots.size(); ++i) {
            const QPoint p = NodePos(FRoots[i]);
            // Each branch runs to its root and back to the trunk, so that the next stretch goes
            // straight down.
            line << QPoint(mid, p.y() + h / 2) << QPoint(p.x() - 3, p.y() + h / 2)
                 << QPoint(mid, p.y() + h / 2);
        }
        pipe(line);
    }
    for (const auto& holder : FNodes) {
        const TPlanNode* node = holder.get();
        const QPoint p = NodePos(node);
        painter.fillRect(QRect(p, QSize(w, h)), back);
        if (FImages && node->FImageIndex >= 0)
            painter.drawPixmap(p, FImages->Pixmap(node->FImageIndex));
        if (!node->FChildren.empty()) {
            const int y = p.y() + h / 2;
            // This piece leads to the first child, which shares the row; the loop below draws the
            // others from the trunk at mid.
            pipe(QPolygon({QPoint(p.x() + w + 6, y), QPoint(p.x() + w + FHorRange - 3, y)}));
            const int mid = p.x() + w + FHorRange - FHorRange / 2 + 4;
            for (size_t i = 1; i < node->FChildren.size(); ++i) {
                const QPoint c = NodePos(node->FChildren[i]);
                pipe(QPolygon({QPoint(mid, y), QPoint(c.x() - FHorRange / 2 + 4, c.y() + h / 2),
                               QPoint(c.x() - 3, c.y() + h / 2)}));
            }
            // The arrow head points at the node and is drawn after the pipes, so it covers where
            // they begin.
            const int ax = p.x() + w + 3;
            painter.setPen(QPen(kPipeGray, 1));
            painter.setBrush(Qt::white);
            painter.drawPolygon(QPolygon({QPoint(ax + 9, y + 4), QPoint(ax, y), QPoint(ax + 9, y - 4),
                                          QPoint(ax + 4, y)}));
            painter.setBrush(Qt::NoBrush);
        }
        PaintNode(painter, node);
    }
}

void TCustomPlanTree::PaintNode(QPainter& painter, const TPlanNode* node)
{
    const QRect r = CaptionRect(node);
    const QFontMetrics fm(font());
    if (node->FSelected)
        painter.fillRect(r, palette().color(QPalette::Highlight));
    painter.setPen(palette().color(node->FSelected ? QPalette::HighlightedText : QPalette::WindowText));
    int y = r.top();
    for (const QString& line : node->FLines) {
        // A line that would be cut in height is left out with all after it. With a gap of 36 and a
        // line height of 14, 32 pixels hold two lines.
        if (y + fm.height() > r.top() + r.height())
            break;
        const QString shown = FitLine(line, r.width());
        if (!shown.isEmpty())
            painter.drawText(QRect(r.left(), y, r.width(), fm.height()), Qt::AlignHCenter, shown);
        y += fm.height();
    }
    if (node->FSelected && FImages && node->FImageIndex >= 0) {
        // The selected image drawn again, darkened where it is opaque.
        QImage image = FImages->Pixmap(node->FImageIndex).toImage().convertToFormat(
            QImage::Format_ARGB32);
        for (int iy = 0; iy < image.height(); ++iy)
            for (int ix = 0; ix < image.width(); ++ix) {
                const QColor c = image.pixelColor(ix, iy);
                // An opaque pixel loses 255 / 3 = 85 per channel, so 200 becomes 115 and 60
                // becomes 0; a fully transparent one stays unchanged.
                const int drop = c.alpha() / 3;
                image.setPixelColor(ix, iy,
                                    QColor(std::max(0, c.red() - drop), std::max(0, c.green() - drop),
                                           std::max(0, c.blue() - drop), c.alpha()));
            }
        painter.drawImage(NodePos(node), image);
    }
}

void TCustomPlanTree::SetCursorNumber(int number)
{
    FCursor = number;
    const Qt::CursorShape shape = number == crHandGet     ? Qt::ClosedHandCursor
                                  : number == crHandPoint ? Qt::PointingHandCursor
                                                          : Qt::OpenHandCursor;
    FPaintBox->setCursor(shape);
    viewport()->setCursor(shape);
}

void TCustomPlanTree::ShowHint(TPlanNode* node)
{
    // Without this test every mouse move over the same node would show the tooltip again.
    if (node == FHintNode)
        return;
    CancelHint();
    FHintNode = node;
    const QRect r = CaptionRect(node);
    const QPoint at = FPaintBox->mapToGlobal(QPoint(r.left() - 1, r.top() - 1));
    if (isVisible())
        QToolTip::showText(at, node->FLines.join(QLatin1Char('\n')), FPaintBox, QRect(), 10000);
}

void TCustomPlanTree::CancelHint()
{
    if (!FHintNode)
        return;
    FHintNode = nullptr;
    QToolTip::hideText();
}

// Points are in viewport coordinates, which stay put while a drag moves the paint box. Whether
// this press is a click or a drag is decided by the moves that follow.
void TCustomPlanTree::MouseDown(QPoint point)
{
    FAnchor = point;
    FPressed = true;
    FDragging = false;
}

void TCustomPlanTree::MouseMove(QPoint point)
{
    if (FPressed) {
        const QPoint d = FAnchor - point;
        // Below 3 pixels of distance the press still counts as a click: (2, 2) gives 8 and waits,
        // (3, 0) gives 9 and drags. Once a drag has begun, the test no longer applies.
        if (!FDragging && d.x() * d.x() + d.y() * d.y() < 9)
            return;
        FDragging = true;
        SetCursorNumber(crHandGet);
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* v = verticalScrollBar();
        const int oldH = h->value(), oldV = v->value();
        h->setValue(oldH + d.x());
        v->setValue(oldV + d.y());
        // The anchor follows the distance really scrolled, not the one asked for. If the pointer
        // moves 10 but the bar stops after 4, the other 6 must be taken back before the picture
        // moves the other way.
        FAnchor -= QPoint(h->value() - oldH, v->value() - oldV);
        CancelHint();
        return;
    }
    if (TPlanNode* node = NodeAt(point.x(), point.y())) {
        SetCursorNumber(crHandPoint);
        if (CaptionFits(node))
            CancelHint();
        else
            ShowHint(node);
    } else {
        CancelHint();
        SetCursorNumber(crHandFree);
    }
}

// A click selects the node under the point of the press, and a click on empty space clears the
// selection.
void TCustomPlanTree::MouseUp(QPoint point)
{
    if (FPressed && !FDragging)
        SetSelected(NodeAt(FAnchor.x(), FAnchor.y()));
    FPressed = false;
    FDragging = false;
    // With the press flags reset, this runs the hover branch and so restores the cursor and hint
    // after a drag.
    MouseMove(point);
}

// Mouse presses, moves and releases end here for both widgets, including those of other buttons,
// which do nothing. Moves arrive without a pressed button because both widgets have mouse tracking
// on.
bool TCustomPlanTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FPaintBox || watched == viewport()) {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                MouseDown(widget->mapTo(viewport(), e->position().toPoint()));
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            MouseMove(widget->mapTo(viewport(), e->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                MouseUp(widget->mapTo(viewport(), e->position().toPoint()));
            return true;
        }
        case QEvent::ToolTip:
            return true; // hints come from the mouse rule only
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TCustomPlanTree::leaveEvent(QEvent* event)
{
    CancelHint();
    QScrollArea::leaveEvent(event);
}

TPlanTree::TPlanTree(QWidget* parent) : TCustomPlanTree(parent)
{
    setFrameShape(QFrame::StyledPanel);
    resize(185, 41);
}

} // namespace harlock
