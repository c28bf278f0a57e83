// The dependency tree view on screen: painting onto another canvas, drag scrolling and the
// node events.
#include "subeditors/ImgObjDepTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Paints the dependency view onto an image and sends synthetic mouse events to a shown widget, to
// check drawing, drag scrolling and node events. The painting test fills its canvas with this
// magenta first, so a pixel that still has the colour was not touched by PaintTo. The mouse tests
// deliver events synchronously to the viewport and can check the result on the next line. Dragging
// also depends on painting: after a scroll the view takes no further movement until it has been
// repainted.
const QColor Marker(255, 0, 255);

// Root R with both sides, a cycle back to R and an item reached twice.
void FillSample(TImgObjDepTreeView& view)
{
    // AddLink names the item depended on first and its dependent last. With T_ORDERS as root,
    // dependents go to the left and dependencies to the right.
    view.AddLink("T_ORDERS", 2, 28, "V_ORDERS");  // V_ORDERS depends on T_ORDERS
    view.AddLink("T_ORDERS", 2, 26, "P_BOOK");
    // P_BOOK depends on T_ORDERS directly and also through V_ORDERS, which gives the left side its
    // repeated node.
    view.AddLink("V_ORDERS", 28, 26, "P_BOOK");
    view.AddLink("D_MONEY", 64, 2, "T_ORDERS");   // T_ORDERS depends on D_MONEY
    view.AddLink("T_CUSTOMERS", 2, 2, "T_ORDERS");
    // D_MONEY is reached on the right directly and through T_CUSTOMERS.
    view.AddLink("D_MONEY", 64, 2, "T_CUSTOMERS");
    view.AddLink("T_ORDERS", 2, 2, "T_CUSTOMERS"); // a cycle of two tables
    view.AddLink("P_BOOK", 26, 60, "TRG_BOOK");    // P_BOOK shows twice on the left
}

QImage Paint(const TDepTreeView& view, const QSize& size, const QPoint& offset, bool* any = nullptr)
{
    // RGB32 has no transparency, so what is read back compares directly with the marker.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Marker);
    QPainter painter(&image);
    const bool painted = view.PaintTo(painter, offset);
    if (any)
        *any = painted;
    return image;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    // Images of different size count as wholly different, which also keeps the loop from reading
    // outside the smaller one.
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            // The channel differences are summed: 16 in each of the three gives 48 and still
            // passes, while 20 + 20 + 10 = 50 counts. Slight edge smoothing differences thus stay
            // unnoticed.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 48)
                ++count;
        }
    return count;
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The button is the one that changed and the buttons are those held after the event. A drag
    // move therefore has NoButton with LeftButton held, and a release has it the other way round.
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(DepTreeViewPaint, PaintToMatchesTheGoldenPictureWithoutFillingTheBackground)
{
    // The view is never shown in this test, so the calls to PaintTo are what run the text hook.
    TImgObjDepTreeView view;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    view.setFont(font);
    FillSample(view);
    // Texts stay out of the picture (font rendering differs between machines); the hook
    // marks where each one would start.
    int texts = 0;
    // Setting drawText to false keeps the view from drawing the caption itself. The little grey
    // square still puts the text position into the picture.
    view.OnDrawText = [&texts](TDepTreeView*, const TDepNode&, int x, int y, QPainter& painter, bool& drawText) {
        ++texts;
        painter.fillRect(QRect(x, y, 3, 3), Qt::darkGray);
        drawText = false;
    };
    ASSERT_TRUE(view.SetRootByName("T_ORDERS", 2));
    int width = 0, height = 0;
    view.GetContentSize(width, height);
    ASSERT_GT(width, 100);
    bool any = false;
    const QImage picture = Paint(view, QSize(width, height), QPoint(0, 0), &any);
    EXPECT_TRUE(any);
    // The hook runs once for each node. This has to be checked before the later paints raise the
    // counter again.
    EXPECT_EQ(texts, int(view.Layout().Nodes().size()));
    // The background is the caller's: the corners and the gap between nodes keep the marker.
    EXPECT_EQ(QColor(picture.pixel(0, 0)), Marker);
    EXPECT_EQ(QColor(picture.pixel(width - 1, height - 1)), Marker);
    // The content starts 10 pixels from the left, so x = 5 lies in the empty border.
    EXPECT_EQ(QColor(picture.pixel(5, height / 2)), Marker);
    // The root's node is sky blue inside, the cycle's tooltip-coloured, the repeated node money green.
    bool cycle = false, repeated = false;
    for (const TDepNode& node : view.Layout().Nodes()) {
        const QColor inside(picture.pixel(node.Rect.right() - 3, node.Rect.bottom() - 3));
        // The cycle node is the root item too but has its own colour, so it is left out here.
        if (node.IsRootItem && !node.IsCycle) {
            EXPECT_EQ(inside, QColor(0xA6, 0xCA, 0xF0));
        }
        cycle |= node.IsCycle;
        repeated |= node.IsRepeated;
        if (node.IsRepeated && !node.IsRootItem) {
            EXPECT_EQ(inside, QColor(0xC0, 0xDC, 0xC0));
        }
        // Five pixels below the top edge keeps the sample on the straight part of the left border.
        const QColor border(picture.pixel(node.Rect.left(), node.Rect.top() + 5));
        EXPECT_EQ(border, DepNodeLook(node).Pen);
    }
    EXPECT_TRUE(cycle);
    EXPECT_TRUE(repeated);

    const QString golden = QStringLiteral(HARLOCK_TEST_DATA_DIR "/subeditors/deptree_paint.png");
    // With this variable set, the golden file is rewritten from the current output. The comparison
    // below then reads that same file, so such a run tells nothing about a change in the drawing.
    if (qEnvironmentVariableIsSet("HARLOCK_WRITE_GOLDEN")) {
        // QImage::save does not create missing directories.
        QDir().mkpath(QFileInfo(golden).path());
        picture.save(golden);
    }
    // The PNG may load in another pixel format. A missing file stays a null image after the
    // conversion and is caught by the next check.
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    // Half a percent of the pixels may differ: a picture of 400 x 200 allows 400.
    EXPECT_LE(DifferentPixels(picture, expected), picture.width() * picture.height() / 200);

    // An offset moves the drawing; far away nothing lands on the canvas.
    const QImage shifted = Paint(view, QSize(width, height), QPoint(10, 0));
    // The offset is the diagram point at the canvas origin, so with 10 the canvas column 20 shows
    // diagram column 30.
    EXPECT_EQ(shifted.pixel(20, 30), picture.pixel(30, 30));
    // The offset lies beyond the whole content, so PaintTo has to report that it drew nothing.
    Paint(view, QSize(width, height), QPoint(width + 50, 0), &any);
    EXPECT_FALSE(any);
}

TEST(DepTreeViewMouse, DragScrollsByTheMovementAndWaitsForAPaint)
{
    TImgObjDepTreeView view;
    // Forty children make the diagram far taller than the 200 pixel window, and the long
    // grandchild names below make it wider. Both scroll ranges are needed for the drag.
    for (int i = 0; i < 40; ++i)
        view.AddLink(QStringLiteral("CHILD_%1").arg(i), 2, 2, "ROOT");
    for (int i = 0; i < 10; ++i)
        view.AddLink(QStringLiteral("GRANDCHILD_WITH_A_LONG_NAME_%1").arg(i), 2, 2, QStringLiteral("CHILD_%1").arg(i));
    // Keeps the view from scrolling to the root, so the drag starts at (0, 0) and the positions
    // below are plain sums of the movements.
    view.SetRootInView(false);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.SetRootByName("ROOT", 2));
    QWidget* port = view.viewport();
    // The drag below goes 30 pixels down and 5 across before it tests the end of the range, so the
    // ranges must leave room for that.
    ASSERT_GT(view.verticalScrollBar()->maximum(), 50);
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 10);
    EXPECT_EQ(port->cursor().shape(), Qt::OpenHandCursor);
    // repaint() paints at once, unlike update(), which is what makes the view ready for the next
    // movement.
    port->repaint();
    ASSERT_TRUE(view.DragReady());

    SendMouse(port, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(port->cursor().shape(), Qt::ClosedHandCursor);
    SendMouse(port, QEvent::MouseMove, QPoint(95, 80), Qt::NoButton, Qt::LeftButton);
    // The content follows the hand: moving from (100, 100) to (95, 80) scrolls by 5 and 20.
    EXPECT_EQ(view.ScrollPosition(), QPoint(5, 20));
    EXPECT_FALSE(view.DragReady());
    // No paint yet: the view does not follow, but remembers.
    SendMouse(port, QEvent::MouseMove, QPoint(95, 70), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view.ScrollPosition(), QPoint(5, 20));
    port->repaint();
    EXPECT_TRUE(view.DragReady());
    // The same position is sent again after the paint. The skipped 10 pixels are made up, because
    // movement is counted from the last position that was applied: 20 + 10 = 30.
    SendMouse(port, QEvent::MouseMove, QPoint(95, 70), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view.ScrollPosition(), QPoint(5, 30));
    port->repaint();
    // Past the range the target stops at the end.
    SendMouse(port, QEvent::MouseMove, QPoint(95, -5000), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view.ScrollPosition().y(), view.verticalScrollBar()->maximum());
    port->repaint();
    // Moving back by 10 scrolls back by 10 straight away. The overshoot of the previous move is
    // not stored, or the view would stand still until the pointer had covered it again.
    SendMouse(port, QEvent::MouseMove, QPoint(95, -4990), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view.ScrollPosition().y(), view.verticalScrollBar()->maximum() - 10);
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(95, -4990), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(port->cursor().shape(), Qt::OpenHandCursor);

    // Without scroll bars there is no hand and no drag.
    TImgObjDepTreeView small;
    small.AddLink("A", 2, 2, "B");
    // Large enough for both nodes, so no scroll bar is needed.
    small.resize(400, 300);
    small.show();
    ASSERT_TRUE(small.SetRootByName("B", 2));
    EXPECT_NE(small.viewport()->cursor().shape(), Qt::OpenHandCursor);
}

TEST(DepTreeViewMouse, NodeEventsWorkOnTheRectangles)
{
    TImgObjDepTreeView view;
    view.AddLink("A", 2, 2, "B");
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(view.SetRootByName("B", 2));
    const TDepNode& root = view.Layout().Nodes()[size_t(view.Layout().RootNode())];
    // Node rectangles are in diagram coordinates and mouse events in viewport coordinates, with
    // the scroll position as the difference.
    const QPoint inRoot = root.Rect.center() - view.ScrollPosition();
    TDepItem* clicked = nullptr;
    TDepItem* doubled = nullptr;
    TDepItem* popup = nullptr;
    int clicks = 0;
    view.OnItemClick = [&](TDepTreeView*, TDepItem* item) { clicked = item; ++clicks; };
    view.OnItemDblClick = [&](TDepTreeView*, TDepItem* item) { doubled = item; };
    // PopupItem is read inside the handler because it holds the item only while the handler runs.
    // The last check of this test expects null again.
    view.OnContextPopup = [&](TDepTreeView* sender, const QPoint&) { popup = sender->PopupItem(); };
    QWidget* port = view.viewport();
    SendMouse(port, QEvent::MouseButtonPress, inRoot, Qt::LeftButton, Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, inRoot, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked, view.FindItem("B", 2));
    SendMouse(port, QEvent::MouseButtonDblClick, inRoot, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubled, view.FindItem("B", 2));
    // Outside every node: no event.
    SendMouse(port, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    // Neither the double click above nor this release in the empty border may raise the count.
    EXPECT_EQ(clicks, 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inRoot, port->mapToGlobal(inRoot));
    QApplication::sendEvent(port, &menu);
    EXPECT_EQ(popup, view.FindItem("B", 2));
    EXPECT_EQ(view.PopupItem(), nullptr);
}
