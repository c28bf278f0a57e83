// The design canvas, offscreen, driven by mouse, wheel and key events.
#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDTables.h"
#include "tests/designer/FakeHost.h"
#include "tests/designer/TestObjects.h"
#include "tests/support/Eventually.h"

#include "widgets/core/Controls.h"
#include "widgets/core/HintWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Drives a real design window with synthetic mouse, wheel and key events and checks what it does
// to the model and what it paints. Canvas holds a model, a page and the shown window; its helpers
// send events straight to the widgets, so a result can be read as soon as the call returns, while
// paints, timers and focus need the event loop to run. Grab paints the view anew, whereas Screen
// reads what is already on the screen, and several tests compare the two. Unless a test zooms or
// scrolls, a point in the view is also the point on the page.
struct Canvas {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;
    std::unique_ptr<TvDBDesignWindow> window;

    Canvas() : page(model.NewPage())
    {
        model.SetCurrentPage(page);
        // Off by default, so that drags land where the pointer goes; tests about snapping turn it
        // on.
        page->Options()->SetSnapToGrid(false);
        window = std::make_unique<TvDBDesignWindow>();
        window->setObjectName(QStringLiteral("Main"));
        window->resize(400, 300);
        window->SetModel(&model);
        window->show();
    }
    // The window goes while the model it shows is still alive.
    ~Canvas() { window.reset(); }
    QWidget* vp() const { return window->viewport(); }

    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The position is in view coordinates, and the global one is derived from it, so the two
        // agree wherever the window stands.
        QMouseEvent e(type, QPointF(pos), QPointF(vp()->mapToGlobal(pos)), button, buttons, mods);
        QCoreApplication::sendEvent(vp(), &e);
    }
    void Press(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, pos, button, button, mods);
    }
    // In Qt a move event names no button of its own; the held ones are in the button set. That set
    // alone tells Drag from Hover.
    void Drag(QPoint pos) { Mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void Hover(QPoint pos) { Mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
    void Release(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // The released button is no longer in the set of held ones.
        Mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    void Click(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(pos, mods);
        Release(pos);
    }
    void Wheel(QPoint pos, int delta, Qt::KeyboardModifiers mods)
    {
        // The turn goes in the angle delta, where 120 is one notch of a common wheel; the pixel
        // delta stays empty.
        QWheelEvent e(QPointF(pos), QPointF(vp()->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(vp(), &e);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        // Keys go to the window itself, not to its viewport as the mouse events do.
        QCoreApplication::sendEvent(window.get(), &e);
    }
    QImage Grab() const { return window->viewport()->grab().toImage(); }
    // What the view shows on the screen, as painted there, once the pending paints are done.
    QImage Screen() const
    {
        QCoreApplication::processEvents();
        const QPoint at = vp()->mapTo(window.get(), QPoint(0, 0));
        // Reads the pixels back rather than asking for a paint. The format is fixed because images
        // of different formats do not compare as equal.
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), vp()->width(), vp()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

// Ten tables of a database model in a row, on a canvas.
struct TTablesOnCanvas {
    TvDBDModel Model;
    TFakeHost Host;
    Canvas C;
    TvDBDCustomModelPage* Page = nullptr;
    std::vector<TvDBDTable*> Tables;

    TTablesOnCanvas()
    {
        Host.Install(Model);
        Host.InstallLists(Model);
        // The canvas lets go of its own model first and gets the database model once the ten
        // tables are in place.
        C.window->SetModel(nullptr);
        Page = Model.NewPage();
        Model.SetCurrentPage(Page);
        Page->Options()->SetSnapToGrid(false);
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("T%1").arg(i);
            // The host must know the columns before the table of that name is added below. The
            // tables stand 150 apart, from x 20 to x 1370, so most lie outside a view 400 wide at
            // 100 %.
            Host.Tables[name] = {TFakeHost::Col("ID", "INTEGER", true),
                                 TFakeHost::Col("NAME", "VARCHAR(20)")};
            Tables.push_back(Model.AddTable(Page, name, QPoint(20 + i * 150, 20)));
        }
        C.window->SetModel(&Model);
    }
    // The body runs before the members are destroyed, so the canvas leaves the model while both
    // are whole.
    ~TTablesOnCanvas() { C.window->SetModel(nullptr); }
};

bool IsBlack(const QImage& image, int x, int y)
{
    // An exact match; a dark grey does not count.
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

} // namespace

TEST(DesignWindow, CtrlWheelZoomsInAndOutInSteps)
{
    Canvas c;
    // The steps widen with the zoom: by 10 up to 120, by 40 up to 440, then by 80. Turning back
    // passes the same values and goes on below 100 by 10.
    const std::vector<int> in = {110, 120, 160, 200, 240, 280, 320, 360, 400, 440, 520, 600};
    std::vector<int> seen;
    int zoomEvents = 0;
    c.window->OnZoomChange = [&](QObject*) { ++zoomEvents; };
    for (size_t i = 0; i < in.size(); ++i) {
        c.Wheel(QPoint(200, 150), 120, Qt::ControlModifier);
        seen.push_back(c.window->Zoom());
    }
    EXPECT_EQ(seen, in);
    EXPECT_EQ(zoomEvents, int(in.size()));
    const std::vector<int> out = {520, 440, 400, 360, 320, 280, 240,
                                  200, 160, 120, 110, 100, 90,  80};
    seen.clear();
    for (size_t i = 0; i < out.size(); ++i) {
        c.Wheel(QPoint(200, 150), -120, Qt::ControlModifier);
        seen.push_back(c.window->Zoom());
    }
    EXPECT_EQ(seen, out);

    c.window->SetZoomMax(300);
    // The next step after 280 would be 320, past the new limit.
    c.window->SetZoom(280);
    c.Wheel(QPoint(200, 150), 120, Qt::ControlModifier);
    EXPECT_EQ(c.window->Zoom(), 300) << "clamped to ZoomMax";
}

TEST(DesignWindow, CtrlWheelKeepsThePointUnderThePointer)
{
    Canvas c;
    c.window->SetOriginX(300);
    c.window->SetOriginY(200);
    const QPoint pointer(200, 150);
    const QPoint before = c.window->ViewPort()->Scaling.DtoLPoint(pointer);
    c.Wheel(pointer, 120, Qt::ControlModifier);
    c.Wheel(pointer, 120, Qt::ControlModifier);
    c.Wheel(pointer, 120, Qt::ControlModifier);
    EXPECT_EQ(c.window->Zoom(), 160);
    const QPoint after = c.window->ViewPort()->Scaling.DtoLPoint(pointer);
    // The origin is a whole number of pixels, so the point may be off by one after three zooms.
    EXPECT_LE(std::abs(after.x() - before.x()), 1);
    EXPECT_LE(std::abs(after.y() - before.y()), 1);

    const int y = c.window->OriginY();
    c.Wheel(pointer, -120, Qt::NoModifier);
    // A notch scrolls by a sixth of the window's own size, not the viewport's: 300 / 6 = 50 down,
    // and 400 / 6 = 66 sideways.
    EXPECT_EQ(c.window->OriginY(), y + c.window->height() / 6) << "a plain turn scrolls down";
    const int x = c.window->OriginX();
    c.Wheel(pointer, 120, Qt::ShiftModifier);
    EXPECT_EQ(c.window->OriginX(), x - c.window->width() / 6) << "with Shift it scrolls left";
}

TEST(DesignWindow, ZoomLimitsAreStoredWithinRangeAndClampTheViewPort)
{
    Canvas c;
    // The limits themselves are held to 1 and 10000 when they are set.
    c.window->SetZoomMin(-3);
    EXPECT_EQ(c.window->ZoomMin(), 1);
    c.window->SetZoomMin(0);
    EXPECT_EQ(c.window->ZoomMin(), 1);
    c.window->SetZoomMax(20000);
    EXPECT_EQ(c.window->ZoomMax(), 10000);
    c.window->SetZoom(9000);
    EXPECT_EQ(c.window->Zoom(), 9000);
    // A new limit also pulls in the current zoom: 9000 drops to 500 here, and 20 rises to 50
    // below.
    c.window->SetZoomMax(500);
    EXPECT_EQ(c.window->Zoom(), 500);
    c.window->SetZoom(20);
    c.window->SetZoomMin(50);
    EXPECT_EQ(c.window->Zoom(), 50);
    c.window->SetZoom(2);
    EXPECT_EQ(c.window->Zoom(), 50);
}

TEST(DesignWindow, TheRubberBandSelectsWhatLiesInside)
{
    Canvas c;
    TTestBox* inside = AddBox(c.page, 20, 20, 40, 40);
    // Reaches from 100 to 200, so the band that ends at 150 cuts through it and must not select
    // it.
    TTestBox* crossing = AddBox(c.page, 100, 100, 100, 100);
    c.Press(QPoint(5, 5));
    c.Drag(QPoint(9, 9));
    EXPECT_FALSE(c.window->RubberVisible()) << "4 pixels are not a drag";
    EXPECT_EQ(c.window->Mode(), wmIdle);
    c.Drag(QPoint(150, 150));
    EXPECT_EQ(c.window->Mode(), wmSelecting);
    EXPECT_TRUE(c.window->RubberVisible());
    EXPECT_EQ(c.window->RubberRectL(), TvDBDRect(5, 5, 150, 150));
    const QImage picture = c.Grab();
    int black = 0;
    // Runs down the band's left edge at x 5. More than 10 black pixels of 80 are enough, so a
    // dashed line passes too.
    for (int y = 20; y < 100; ++y)
        black += IsBlack(picture, 5, y);
    EXPECT_GT(black, 10) << "the band is drawn";
    c.Release(QPoint(150, 150));
    EXPECT_TRUE(inside->Selected());
    EXPECT_FALSE(crossing->Selected());
    EXPECT_EQ(c.window->Mode(), wmIdle);
    EXPECT_FALSE(c.window->RubberVisible());

    c.Click(QPoint(300, 280));
    EXPECT_FALSE(inside->Selected()) << "a click on empty ground clears the selection";
}

TEST(DesignWindow, ShiftSelectsARangeOfSiblingsAndCtrlToggles)
{
    Canvas c;
    // The rows need a common parent: Shift picks a range among siblings.
    auto* group = TvDBDFloatObject::New<TTestGroup>(c.page, nullptr);
    group->SetVisible(true);
    std::vector<TTestBox*> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(AddBox(c.page, 100, 20 + 20 * i, 80, 20, QString(), group));
    // The middle of row i: rows are 20 high and start at y 20, so row 1 is hit at y 50.
    auto at = [](int i) { return QPoint(120, 30 + 20 * i); };
    auto selected = [&] {
        std::vector<int> s;
        for (int i = 0; i < 5; ++i)
            if (rows[size_t(i)]->Selected())
                s.push_back(i);
        return s;
    };

    c.Click(at(1));
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    c.Click(at(3), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    c.Click(at(4));
    EXPECT_EQ(selected(), (std::vector<int>{4})) << "a plain click on a row selects that row alone";
    // The range runs from the last plain click, row 4, back to row 2, and row 1 from the earlier
    // range stays out.
    c.Click(at(2), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4})) << "backwards";
    c.Click(at(3), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
    c.Click(at(3), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
}

TEST(DesignWindow, APressCapturesTheObjectUntilTheRelease)
{
    Canvas c;
    TTestBox* box = AddBox(c.page, 20, 20, 40, 40);
    c.Press(QPoint(30, 30));
    EXPECT_EQ(c.window->GetCapturedObject(), box);
    EXPECT_TRUE(box->Selected());
    EXPECT_EQ(box->DownPointL, QPoint(30, 30));
    c.Release(QPoint(30, 30));
    EXPECT_EQ(c.window->GetCapturedObject(), nullptr);
    EXPECT_TRUE(box->Selected())
        << "a press and a release leave the selection as the press made it";

    c.Press(QPoint(30, 30), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(c.window->GetCapturedObject(), nullptr) << "the right button does not capture";
    c.Release(QPoint(30, 30), Qt::RightButton);

    c.Press(QPoint(30, 30));
    c.Release(QPoint(30, 30));
    // Follows the order Qt uses for a double click: press, release, double click, release. The
    // mode lasts until that last release.
    c.Mouse(QEvent::MouseButtonDblClick, QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(box->DblClicks, 1);
    EXPECT_EQ(c.window->Mode(), wmDoubleClicked);
    c.Release(QPoint(30, 30));
    EXPECT_EQ(c.window->Mode(), wmIdle);

    c.Press(QPoint(30, 30));
    // Freed while captured. The canvas must forget it at once, as the release that follows would
    // otherwise go to an object that is gone.
    box->Free();
    EXPECT_EQ(c.window->GetCapturedObject(), nullptr) << "a freed object is dropped";
    c.Release(QPoint(30, 30));
}

TEST(DesignWindow, DraggingMovesTheSelectionWithinThePage)
{
    Canvas c;
    // A small page, so that a drag can reach its edges; the scroll bars are then brought up to
    // date with it.
    c.page->Options()->SetModelRect(TvDBDRect(0, 0, 300, 250));
    c.window->UpdateScrollBars();
    TTestBox* box = AddBox(c.page, 20, 20, 40, 40);
    TTestBox* other = AddBox(c.page, 100, 100, 20, 20);
    other->SetSelected(true);
    // Shift adds the box to the selection, so both objects go along in the drag.
    c.Press(QPoint(30, 30), Qt::ShiftModifier);
    // Four pixels do not start a move yet.
    c.Drag(QPoint(34, 30));
    EXPECT_EQ(c.window->Mode(), wmIdle);
    c.Drag(QPoint(40, 40));
    ASSERT_EQ(c.window->Mode(), wmMoving);
    EXPECT_TRUE(c.window->MoveFrameVisible());
    EXPECT_EQ(c.window->MoveList().size(), 2u);
    c.Drag(QPoint(10, 5)); // the group would pass the top-left corner
    // The pointer went by (-20, -25), which would put the group's top at -5. The frame around both
    // stops at 0, and the distance between the boxes is kept.
    EXPECT_EQ(c.window->MoveBoundsL(), TvDBDRect(0, 0, 100, 100));
    c.Release(QPoint(10, 5));
    EXPECT_EQ(box->GetBasePoint(), QPoint(0, 0));
    EXPECT_EQ(other->GetBasePoint(), QPoint(80, 80));
    EXPECT_EQ(c.window->Mode(), wmIdle);

    // One call must bring both boxes back.
    EXPECT_EQ(c.model.Undo(), 2) << "the move is one undo step";
    EXPECT_EQ(box->GetBasePoint(), QPoint(20, 20));
    EXPECT_EQ(other->GetBasePoint(), QPoint(100, 100));

    // A plain press on an object that is already selected keeps the whole selection, so the other
    // box moves too.
    c.Press(QPoint(30, 30));
    c.Drag(QPoint(40, 30));
    c.Drag(QPoint(395, 295)); // past the bottom-right corner
    c.Release(QPoint(395, 295));
    // The group ends at (120, 120), so it can go 180 right and 130 down; the box that ended at 60
    // then ends at 240.
    EXPECT_EQ(other->GetObjRect().Right, 300) << "the group stops at the page's corner";
    EXPECT_EQ(other->GetObjRect().Bottom, 250);
    EXPECT_EQ(box->GetObjRect().Right, 240);
}

// A group of tables dragged or nudged reaches the host as one change, however many boxes it
// holds: the host answers each change with work over the whole page.
TEST(DesignWindow, MovingAGroupReachesTheHostOnce)
{
    const struct {
        const char* What;
        std::function<void(Canvas&, const TvDBDRect&)> Move;
    } moves[] = {
        {"drag",
         [](Canvas& c, const TvDBDRect& grab) {
             const QPoint at(grab.Left + 10, grab.Top + 5);
             c.Press(at);
             // The first step passes the drag threshold and starts the move; the next one carries
             // the frames on.
             c.Drag(at + QPoint(10, 10));
             // An ASSERT in a lambda leaves just the lambda, so the checks after the call still
             // run.
             ASSERT_EQ(c.window->Mode(), wmMoving);
             c.Drag(at + QPoint(20, 20));
             c.Release(at + QPoint(20, 20));
         }},
        {"arrow key", [](Canvas& c, const TvDBDRect&) { c.Key(Qt::Key_Right); }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.What);
        TTablesOnCanvas t;
        for (TvDBDTable* table : t.Tables)
            table->SetSelected(true);
        int changes = 0;
        // Counted from here on, after the selection, so that selecting the tables does not add to
        // the count.
        t.Model.OnChange = [&changes](QObject*) { ++changes; };
        const int before = t.Tables.back()->GetBasePoint().x();
        move.Move(t.C, t.Tables.front()->GetObjRect());
        EXPECT_GT(t.Tables.back()->GetBasePoint().x(), before);
        EXPECT_EQ(changes, 1);
    }
}

// A new selection of many boxes reaches the host once too.
TEST(DesignWindow, SelectingAGroupReachesTheHostOnce)
{
    const struct {
        const char* What;
        // The click on the empty page must have something to clear, so its case starts with the
        // tables selected.
        bool SelectedFirst;
        std::function<void(TTablesOnCanvas&)> Select;
        int Selected;
    } cases[] = {
        {"rubber band", false,
         [](TTablesOnCanvas& t) {
             const TvDBDScalingSystem& s = *t.C.window->WindowScaling();
             // The corners are page points turned into view points, as the view is zoomed out
             // here.
             const QPoint from = s.LtoDPoint(QPoint(5, 5)), to = s.LtoDPoint(QPoint(1800, 400));
             t.C.Press(from);
             t.C.Drag(from + QPoint(10, 10));
             t.C.Drag(to);
             t.C.Release(to);
         },
         10},
        {"select all", false, [](TTablesOnCanvas& t) { t.Page->SelectAll(); }, 10},
        {"click on the empty page", true,
         [](TTablesOnCanvas& t) {
             const QPoint at = t.C.window->WindowScaling()->LtoDPoint(QPoint(5, 290));
             t.C.Press(at);
             t.C.Release(at);
         },
         0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.What);
        TTablesOnCanvas t;
        // At 20 % the page's 1800 units take 360 pixels, so the band can go round the whole row
        // without scrolling.
        t.C.window->SetZoom(20);
        if (test.SelectedFirst)
            for (TvDBDTable* table : t.Tables)
                table->SetSelected(true);
        int changes = 0;
        // Set after the tables were selected, so just the action under test is counted.
        t.Model.OnChange = [&changes](QObject*) { ++changes; };
        test.Select(t);
        int boxes = 0;
        for (TvDBDTable* table : t.Tables)
            boxes += table->Selected() ? 1 : 0;
        EXPECT_EQ(boxes, test.Selected);
        EXPECT_EQ(changes, 1);
    }
}

// The frames of a drag of many boxes: each step repaints where they were and where they are.
TEST(DesignWindow, ADragOfManyFramesRepaintsTheirOldAndNewPlaces)
{
    Canvas c;
    c.window->resize(600, 500);
    std::vector<TTestBox*> boxes;
    for (int i = 0; i < 120; ++i) {
        // Twelve boxes to a row, 30 apart and 20 wide, which leaves gaps of 10 that need no paint.
        boxes.push_back(AddBox(c.page, 10 + (i % 12) * 30, 10 + (i / 12) * 30, 20, 20));
        boxes.back()->SetSelected(true);
    }
    struct TPaints : QObject {
        QRegion Painted;
        // Collects the painted region and returns false, so that the paint itself still goes
        // ahead.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                Painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } paints;
    QCoreApplication::processEvents();
    c.vp()->installEventFilter(&paints);
    c.Press(QPoint(15, 15));
    c.Drag(QPoint(25, 25));
    ASSERT_EQ(c.window->Mode(), wmMoving);
    // Lets the paints of the first step finish; the region is then emptied, so it holds the second
    // step alone.
    QCoreApplication::processEvents();
    const std::vector<TvDBDRect> before = c.window->MoveRectsL();
    paints.Painted = QRegion();
    c.Drag(QPoint(45, 35));
    QCoreApplication::processEvents();
    const std::vector<TvDBDRect> after = c.window->MoveRectsL();
    ASSERT_EQ(after.size(), boxes.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // A frame that had not moved would make the check of its two places empty.
        ASSERT_NE(after[i], before[i]);
        // Right and Bottom lie just outside the rectangle, hence the - 1 for the last pixel
        // inside.
        for (const TvDBDRect& r : {before[i], after[i]})
            for (const QPoint& corner : {QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)})
                EXPECT_TRUE(paints.Painted.contains(corner))
                    << i << " " << corner.x() << "," << corner.y();
    }
    c.vp()->removeEventFilter(&paints);
    c.Release(QPoint(45, 35));
}

// While only the frames of a drag move, the view copies the page from its picture instead of
// drawing the boxes again; the screen shows what a paint of the view shows, also when the page
// changes meanwhile, and after the drop.
TEST(DesignWindow, ADragDrawsItsFramesOverAPictureOfThePage)
{
    using TBoxes = std::vector<TTestBox*>;
    const struct {
        const char* Name;
        int Boxes;
        // What happens between two steps of the drag; empty for the plain cases, which is tested
        // before the call.
        std::function<void(Canvas&, TBoxes&)> Meanwhile;
    } cases[] = {
        {"many frames", 120, {}},
        {"a few frames", 3, {}},
        {"a dragged box changed", 120, [](Canvas&, TBoxes& b) { b[5]->SetBrushColor(0x00FF00); }},
        {"a box left changed", 3, [](Canvas&, TBoxes& b) { b.back()->SetBrushColor(0x00FF00); }},
        {"the grid shown", 120, [](Canvas& c, TBoxes&) { c.page->Options()->SetDrawGrid(true); }},
        {"a scroll", 120, [](Canvas& c, TBoxes&) { c.window->SetOriginY(30); }},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Name);
        Canvas c;
        c.window->resize(600, 500);
        // Off in each case, so that showing the grid in the middle of the drag is a real change.
        c.page->Options()->SetDrawGrid(false);
        AddDiagramSample(c.page);
        TBoxes boxes;
        for (int i = 0; i < t.Boxes; ++i) {
            boxes.push_back(AddBox(c.page, 10 + (i % 12) * 30, 220 + (i / 12) * 30, 20, 20));
            boxes.back()->SetSelected(true);
        }
        // Added last and not selected, so back() is the one box that stays while the others are
        // dragged.
        boxes.push_back(AddBox(c.page, 500, 400, 40, 40)); // not dragged
        boxes.back()->SetBrushColor(0x0000FF);
        // What the screen shows equals a paint of the view; the boxes the screen's paint drew.
        auto check = [&](const char* when) {
            // Counts are reset first and read before Grab, since Grab draws the boxes again and
            // would add to them.
            for (TTestBox* box : boxes)
                box->PaintCount = 0;
            const QImage shown = c.Screen();
            int drawn = 0;
            for (TTestBox* box : boxes)
                drawn += box->PaintCount;
            EXPECT_EQ(shown, c.Grab().convertToFormat(QImage::Format_RGB32)) << when;
            return drawn;
        };
        c.Screen();
        c.Press(QPoint(15, 225));
        c.Drag(QPoint(25, 235));
        ASSERT_EQ(c.window->Mode(), wmMoving);
        // No box is drawn, as the view copies its picture of the page and puts the frames over it.
        EXPECT_EQ(check("the drag's start"), 0);
        c.Drag(QPoint(35, 240));
        EXPECT_EQ(check("a step"), 0);
        if (t.Meanwhile) {
            t.Meanwhile(c, boxes);
            c.Drag(QPoint(45, 250));
            // The number is left open here: after a change the boxes may have to be drawn again.
            // The screen must still match a fresh paint.
            check("a step after the change");
        }
        c.Release(QPoint(45, 250));
        // The boxes have new places now, so the picture no longer holds and they are drawn again.
        EXPECT_GT(check("the drop"), 0);
        EXPECT_NE(boxes.front()->GetBasePoint(), QPoint(10, 220));
    }
}

TEST(DesignWindow, DraggingSnapsTheGroupToTheGrid)
{
    Canvas c;
    c.page->Options()->SetSnapToGrid(true);
    TTestBox* box = AddBox(c.page, 23, 27, 40, 40);
    c.Press(QPoint(30, 30));
    c.Drag(QPoint(50, 50));
    ASSERT_EQ(c.window->Mode(), wmMoving);
    c.Drag(QPoint(64, 58));
    c.Release(QPoint(64, 58));
    // The start, (23, 27), is off the grid. Snapping must bring the box onto it, not keep its
    // offset.
    EXPECT_EQ(box->GetBasePoint().x() % 10, 0);
    EXPECT_EQ(box->GetBasePoint().y() % 10, 0);

    // Snapping never carries the group past the page edge.
    c.page->Options()->SetModelRect(TvDBDRect(0, 0, 300, 250));
    c.window->UpdateScrollBars();
    // Sizes that are no multiple of 10, so the page edge and the grid disagree: flush right the
    // box would start at 300 - 43 = 257, and rounding to 260 would end it at 303. Starting at 250
    // it ends at 293, within the range checked below.
    box->SetSize(43, 47);
    c.Press(QPoint(55, 65));
    c.Drag(QPoint(70, 80));
    ASSERT_EQ(c.window->Mode(), wmMoving);
    c.Drag(QPoint(380, 280));
    c.Release(QPoint(380, 280));
    EXPECT_LE(box->GetObjRect().Right, 300);
    EXPECT_LE(box->GetObjRect().Bottom, 250);
    EXPECT_GE(box->GetObjRect().Right, 290);
}

TEST(DesignWindow, ArrowKeysNudgeTheSelectionButNotOutOfThePage)
{
    struct Case {
        bool snap;
        int grid;
        QPoint start;
        int key;
        QPoint end;
    };
    // With snapping the step is the grid size, otherwise 10, and a grid of 0 falls back to 10 as
    // well. A start off the grid lands on it: 3 + 10 = 13 becomes 10. The page is 10000 wide, so a
    // box of 40 can go no further than 9960.
    const Case cases[] = {
        {false, 10, {0, 0}, Qt::Key_Left, {0, 0}},
        {false, 10, {0, 0}, Qt::Key_Up, {0, 0}},
        {false, 10, {0, 0}, Qt::Key_Right, {10, 0}},
        {true, 20, {0, 0}, Qt::Key_Down, {0, 20}},
        {true, 0, {5, 5}, Qt::Key_Right, {15, 5}},
        {true, 10, {3, 0}, Qt::Key_Right, {10, 0}},
        {false, 10, {9960, 0}, Qt::Key_Right, {9960, 0}},
        {false, 10, {9950, 0}, Qt::Key_Right, {9960, 0}},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.page->Options()->SetSnapToGrid(k.snap);
        c.page->Options()->SetGridXSize(k.grid);
        c.page->Options()->SetGridYSize(k.grid);
        TTestBox* box = AddBox(c.page, k.start.x(), k.start.y(), 40, 40);
        box->SetSelected(true);
        c.Key(k.key);
        EXPECT_EQ(box->GetBasePoint(), k.end)
            << "snap " << k.snap << " grid " << k.grid << " from " << k.start.x();
    }
    Canvas c;
    // This box cannot go left, and the other must then stay too, so that the group keeps its
    // shape.
    TTestBox* edge = AddBox(c.page, 0, 50, 40, 40);
    TTestBox* free = AddBox(c.page, 100, 50, 40, 40);
    edge->SetSelected(true);
    free->SetSelected(true);
    c.Key(Qt::Key_Left);
    EXPECT_EQ(free->GetBasePoint(), QPoint(100, 50)) << "one object at the edge stops them all";
    // The same keys now move the view, here by 40 pixels.
    c.page->ClearSelection();
    c.Key(Qt::Key_Down);
    EXPECT_EQ(c.window->OriginY(), 40) << "without a selection the arrows scroll";
}

TEST(DesignWindow, PageKeysScrollToTheCorners)
{
    Canvas c;
    // Measured, since the viewport need not be as large as the window.
    const int vw = c.vp()->width(), vh = c.vp()->height();
    // Ctrl goes to the corners of the page; without it the page keys scroll by one view, down or,
    // with Shift, sideways.
    c.Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(c.window->OriginX(), 10000 - vw);
    EXPECT_EQ(c.window->OriginY(), 10000 - vh);
    EXPECT_EQ(c.window->GetVisibleRectL().Right, 10000);
    EXPECT_EQ(c.window->GetVisibleRectL().Bottom, 10000);
    c.Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(c.window->OriginX(), 0);
    EXPECT_EQ(c.window->OriginY(), 0);
    c.Key(Qt::Key_PageDown);
    EXPECT_EQ(c.window->OriginY(), vh);
    c.Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(c.window->OriginX(), vw);
    // End and Home take one direction at a time: down without Shift, sideways with it.
    c.Key(Qt::Key_End);
    EXPECT_EQ(c.window->OriginY(), 10000 - vh);
    c.Key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(c.window->OriginX(), 0);
    TTestBox* box = AddBox(c.page, 0, 0, 10, 10);
    c.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(box->Selected());
    c.window->SetMode(wmZoomRect);
    c.Key(Qt::Key_Escape);
    EXPECT_EQ(c.window->Mode(), wmIdle);
}

TEST(DesignWindow, ScrollBarRangesFollowTheZoom)
{
    Canvas c;
    QScrollBar* h = c.window->horizontalScrollBar();
    QScrollBar* v = c.window->verticalScrollBar();
    const int vw = c.vp()->width(), vh = c.vp()->height();
    EXPECT_EQ(h->maximum(), 10000 - vw);
    c.window->SetZoom(50);
    EXPECT_EQ(h->minimum(), 0);
    // The range is the zoomed page less the view: 10000 at 50 % is 5000 pixels, at 200 % it is
    // 20000.
    EXPECT_EQ(h->maximum(), 5000 - vw);
    EXPECT_EQ(v->maximum(), 5000 - vh);
    EXPECT_EQ(h->pageStep(), vw);
    EXPECT_EQ(h->singleStep(), 40);
    c.window->SetZoom(200);
    EXPECT_EQ(h->maximum(), 20000 - vw);
    c.window->SetOriginX(h->maximum());
    EXPECT_EQ(c.window->OriginX(), 20000 - vw);
    // The origin stands at the far end of the 200 % range, far beyond what is left at 10 %, and
    // must be pulled back.
    c.window->SetZoom(10);
    EXPECT_EQ(h->maximum(), 1000 - vw);
    EXPECT_EQ(c.window->OriginX(), 1000 - vw) << "the origin is kept within the range";
    c.window->SetModel(nullptr);
    EXPECT_EQ(h->maximum(), 0);
}

TEST(DesignWindow, DraggingAtTheEdgeScrolls)
{
    Canvas c;
    int scrolls = 0;
    c.window->OnOrgChange = [&](QObject*) { ++scrolls; };
    c.Press(QPoint(50, 50));
    // Three pixels from the right edge but well away from the bottom, so it scrolls sideways only.
    c.Drag(QPoint(c.vp()->width() - 3, 60));
    ASSERT_EQ(c.window->Mode(), wmSelecting);
    // The pointer rests from here on; the scrolling goes on by itself and needs the event loop.
    EXPECT_EVENTUALLY(c.window->OriginX() >= 80, 60000);
    EXPECT_EQ(c.window->OriginY(), 0);
    EXPECT_EQ(c.window->OriginX() % 40, 0) << "steps of at least 40 pixels";
    EXPECT_GT(c.window->RubberRectL().Right, c.vp()->width()) << "the band follows the scroll";
    c.Release(QPoint(c.vp()->width() - 3, 60));
    const int x = c.window->OriginX();
    // Time in which a scroll still running would show.
    QTest::qWait(100);
    EXPECT_EQ(c.window->OriginX(), x) << "the release stops the scrolling";
    EXPECT_GT(scrolls, 0);
}

TEST(DesignWindow, TheCursorFollowsTheHitKind)
{
    struct Case {
        int32_t kind;
        // Read-only changes the cursor alone: the last case expects an arrow, while the hit kind
        // is still reported.
        bool readOnly;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {hkBody, false, Qt::ArrowCursor},           {hkUpArrow, false, Qt::UpArrowCursor},
        {hkSizeHorz, false, Qt::SizeHorCursor},     {hkSizeVert, false, Qt::SizeVerCursor},
        {hkSizeRising, false, Qt::SizeBDiagCursor}, {hkSizeFalling, false, Qt::SizeFDiagCursor},
        {hkSizeHorz, true, Qt::ArrowCursor},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.window->SetReadOnly(k.readOnly);
        TTestBox* box = AddBox(c.page, 20, 20, 40, 40);
        box->HitKind = k.kind;
        c.Hover(QPoint(30, 30));
        EXPECT_EQ(c.vp()->cursor().shape(), k.shape) << "kind " << k.kind;
        EXPECT_EQ(c.window->HotKind(), k.kind);
        // Off the box the cursor must go back to the arrow.
        c.Hover(QPoint(200, 200));
        EXPECT_EQ(c.vp()->cursor().shape(), Qt::ArrowCursor);
    }
    Canvas c;
    c.window->SetMode(wmHandFlat);
    EXPECT_EQ(c.vp()->cursor().shape(), Qt::OpenHandCursor);
    c.window->SetMode(wmHandGrab);
    c.Hover(QPoint(50, 50));
    EXPECT_EQ(c.vp()->cursor().shape(), Qt::ClosedHandCursor);
}

TEST(DesignWindow, FitZoomComparesTheRatiosOfTheControl)
{
    Canvas c;
    ASSERT_EQ(c.window->size(), QSize(400, 300));
    struct Case {
        TvDBDRect rect;
        int zoom;
    };
    // The smaller ratio of window to rectangle wins and is cut to a whole number: 300 by 200 gives
    // 400 / 300 = 133, not 300 / 200 = 150, and 640 wide gives 62. A rectangle with neither side
    // above 10 gives -1; at 11 by 5 it counts again, 400 / 11 = 3636 %.
    const Case cases[] = {
        {{0, 0, 800, 300}, 50}, {{0, 0, 100, 600}, 50}, {{0, 0, 300, 200}, 133},
        {{0, 0, 640, 100}, 62}, {{0, 0, 10, 5}, -1},    {{0, 0, 5, 10}, -1},
        {{0, 0, 11, 5}, 3636},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.window->CalcFitZoom(k.rect), k.zoom)
            << k.rect.Width() << "x" << k.rect.Height();

    c.window->ZoomToRect(TvDBDRect(100, 200, 900, 500), false);
    EXPECT_EQ(c.window->Zoom(), 50);
    // The origin is in zoomed pixels: the corner (100, 200) at 50 % is (50, 100).
    EXPECT_EQ(c.window->OriginX(), 50);
    EXPECT_EQ(c.window->OriginY(), 100);

    c.window->ZoomToFit();
    EXPECT_EQ(c.window->Zoom(), 50) << "an empty page changes nothing";
    auto* group = TvDBDFloatObject::New<TTestGroup>(c.page, nullptr);
    group->SetVisible(true);
    AddBox(c.page, 20, 20, 40, 40, QString(), group);
    c.window->ZoomToFit();
    EXPECT_EQ(c.window->Zoom(), 100) << "never above 100 %";
    // The bare value is 300 / 60 = 500 %; ZoomToFit holds it to 100.
    EXPECT_EQ(c.window->GetFitZoom(), 500);
}

// A page too large for the smallest zoom whose boxes leave its top-left corner empty: the
// fit shows the box nearest that corner, not the empty corner.
TEST(DesignWindow, AFitTooLargeForTheSmallestZoomStartsAtTheNearestBox)
{
    Canvas c;
    c.window->SetZoomMin(10);
    auto addGroup = [&](int x, int y) {
        auto* group = TvDBDFloatObject::New<TTestGroup>(c.page, nullptr);
        group->SetVisible(true);
        AddBox(c.page, x, y, 200, 120, QString(), group);
        return group;
    };
    // Also one whose fit would round to a zoom of 0 %.
    addGroup(160000, 0);
    // From the corner it is 40000 away, nearer than the others at 160000 and about 54000.
    TvDBDFloatObject* nearest = addGroup(0, 40000);
    addGroup(30000, 45000);
    c.window->ZoomToFit();
    EXPECT_EQ(c.window->Zoom(), 10);
    EXPECT_TRUE(c.window->GetVisibleRectL().Intersects(nearest->GetObjRect()))
        << c.window->OriginX() << "," << c.window->OriginY();
    // A page that fits keeps its top-left corner in view.
    Canvas small;
    small.window->SetZoomMin(10);
    auto* group = TvDBDFloatObject::New<TTestGroup>(small.page, nullptr);
    group->SetVisible(true);
    // These two boxes leave the corner empty as well, but reach to 1200 by 1620, which fits at
    // about 18 %, above the minimum of 10. So the view starts at the corner.
    AddBox(small.page, 1000, 0, 200, 120, QString(), group);
    AddBox(small.page, 0, 1500, 200, 120, QString(), group);
    small.window->ZoomToFit();
    EXPECT_EQ(small.window->OriginX(), 0);
    EXPECT_EQ(small.window->OriginY(), 0);
}

TEST(DesignWindow, ReleasingAZoomRectangleZoomsToIt)
{
    Canvas c;
    int adderChanges = 0;
    c.model.ObjAdderChanged = [&](QObject*) { ++adderChanges; };
    // Raised so that the limit does not cut the zoom expected below.
    c.window->SetZoomMax(10000);
    c.window->StartZoomRect();
    EXPECT_EQ(c.window->Mode(), wmZoomRect);
    c.Press(QPoint(10, 10));
    // The band is 20 by 15, which has the window's proportions, so 300 / 15 gives 2000 too.
    c.Drag(QPoint(30, 25));
    EXPECT_TRUE(c.window->RubberVisible());
    c.Release(QPoint(30, 25));
    EXPECT_EQ(c.window->Zoom(), 2000) << "without the 100 % limit: 400 / 20";
    EXPECT_GE(adderChanges, 1);
}

TEST(DesignWindow, GridDotsAndPageBoundsOnThePicture)
{
    Canvas c;
    // Fixes the page layout, so that the bounds fall at known places, x 150 and y 200 among them.
    SetvDBDPrintLayoutFunc([](TvDBDCustomModelPage*, const TPrintOptions&, bool) {
        return TvDBDPrintLayout{2, 2, 150, 100};
    });
    QImage picture = c.Grab();
    EXPECT_TRUE(IsBlack(picture, 10, 10));
    EXPECT_TRUE(IsBlack(picture, 40, 70));
    EXPECT_FALSE(IsBlack(picture, 15, 15));
    // The bounds are probed at places off the multiples of 10, where a grid dot cannot be taken
    // for a dash.
    EXPECT_TRUE(IsBlack(picture, 150, 16)) << "a page bound";
    EXPECT_TRUE(IsBlack(picture, 150, 25));
    EXPECT_FALSE(IsBlack(picture, 150, 19));
    EXPECT_TRUE(IsBlack(picture, 33, 200));
    EXPECT_FALSE(IsBlack(picture, 35, 200));

    c.window->SetOriginX(5);
    picture = c.Grab();
    // With the origin at 5, view x 5 shows page x 10, and the bound at 150 moves to 145.
    EXPECT_TRUE(IsBlack(picture, 5, 10)) << "the grid scrolls with the page";
    EXPECT_TRUE(IsBlack(picture, 145, 16));
    EXPECT_TRUE(IsBlack(picture, 3, 200)) << "dashes keep their place on the page";
    EXPECT_FALSE(IsBlack(picture, 6, 200));

    c.window->SetZoom(25);
    picture = c.Grab();
    EXPECT_FALSE(IsBlack(picture, 10, 10)) << "no grid at 25 %";
    // The function is not tied to this canvas, so left in place it would serve the tests that
    // follow.
    SetvDBDPrintLayoutFunc({});
}

// A paint in bands puts on the screen what a paint at once draws, once, and nothing before
// it is whole; a zoom, a scroll or a click meanwhile is answered at once and shows in it.
TEST(DesignWindow, APaintInBandsShowsWhatAPaintAtOnceShows)
{
    struct TCase {
        const char* Name;
        std::function<void(Canvas&, TTestBox*)> Meanwhile;
        // False where the picture taken halfway must equal the final one.
        bool Changes = true; // of what the view shows
    };
    const TCase cases[] = {
        {"nothing", [](Canvas&, TTestBox*) {}, false},
        {"a box changed where a band is drawn",
         [](Canvas&, TTestBox* box) { box->SetBrushColor(0x00FF00); }},
        {"a zoom",
         [](Canvas& c, TTestBox*) {
             c.window->SetZoom(150);
             EXPECT_EQ(c.window->Zoom(), 150);
         }},
        {"a scroll",
         [](Canvas& c, TTestBox*) {
             c.window->SetZoom(200);
             c.window->SetOriginY(60);
             EXPECT_EQ(c.window->OriginY(), 60);
         }},
        {"a click",
         [](Canvas& c, TTestBox*) {
             c.Click(QPoint(60, 40));
             ASSERT_EQ(c.page->SelectedCount(), 1) << "the click selects the box";
         }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        Canvas c;
        // The empty page as it stands on the screen, before anything is added.
        const QImage before = c.Screen();
        AddDiagramSample(c.page);
        TTestBox* box = AddBox(c.page, 300, 10, 30, 30);
        box->SetBrushColor(0x0000FF);
        int paints = 0;
        c.window->OnPaint = [&](QObject*) { ++paints; };
        c.window->PaintInBands(6);
        ASSERT_TRUE(c.window->BandsPending());
        // One turn at a time until two bands are drawn.
        QDeadlineTimer deadline(60000);
        // Stops with four of the six bands left, so that the change below falls in the middle. The
        // deadline keeps the loop from running on without end.
        while (c.window->BandsPending() && c.window->BandsLeft() > 4 && !deadline.hasExpired())
            QCoreApplication::processEvents();
        EXPECT_EQ(c.Screen(), before) << "nothing shows before the picture is whole";
        // Screen runs the event loop, which may draw further bands, so it is checked that some are
        // still to come.
        ASSERT_TRUE(c.window->BandsPending());
        const QImage taken = c.Grab().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(c.Screen(), before) << "a picture taken meanwhile leaves the screen";
        // Reset after the grab, which paints as well and would count.
        paints = 0;
        t.Meanwhile(c, box);
        EXPECT_TRUE(c.window->BandsPending());
        ASSERT_EVENTUALLY(!c.window->BandsPending(), 60000);
        const QImage shown = c.Screen();
        // Read before the grab in the next line, for the same reason.
        EXPECT_EQ(paints, 1) << "the view is painted once";
        EXPECT_EQ(shown, c.Grab().convertToFormat(QImage::Format_RGB32));
        EXPECT_NE(shown, before);
        if (!t.Changes) {
            EXPECT_EQ(taken, shown) << "a picture taken meanwhile shows the page";
        }
    }
}

// The page going while the canvas paints it in bands (a page deleted, a new diagram) ends the
// bands: the view paints again, and nothing draws a page that is no more.
TEST(DesignWindow, APageGoingEndsItsPaintInBands)
{
    Canvas c;
    AddDiagramSample(c.page);
    c.window->PaintInBands(6);
    ASSERT_TRUE(c.window->BandsPending());
    // Taking the page away stands for its end; the bands must stop at once, not at the next turn
    // of the event loop.
    c.window->SetPage(nullptr);
    EXPECT_FALSE(c.window->BandsPending());
    // The view must accept paints again, or it would keep its old picture.
    EXPECT_TRUE(c.window->viewport()->updatesEnabled());
    // Gives a leftover band the chance to run, which would then draw without a page.
    QCoreApplication::processEvents();
}

TEST(DesignWindow, TwoCanvasesOnOneModelKeepTheirOwnZoom)
{
    Canvas c;
    // Declared after the canvas, so it is destroyed before the model it shows.
    TvDBDesignWindow navigator;
    navigator.setObjectName(QStringLiteral("Navigator"));
    navigator.SetDefZoom(25);
    navigator.resize(200, 150);
    navigator.SetModel(&c.model);
    EXPECT_EQ(navigator.Zoom(), 25);
    c.window->SetZoom(150);
    EXPECT_EQ(navigator.Zoom(), 25);
    EXPECT_EQ(c.model.WindowCount(), 2);

    TvDBDCustomModelPage* second = c.model.NewPage();
    int zoomEvents = 0;
    c.window->OnZoomChange = [&](QObject*) { ++zoomEvents; };
    c.model.SetCurrentPage(second);
    EXPECT_EQ(c.window->Zoom(), 100);
    EXPECT_EQ(navigator.Zoom(), 25);
    // One event for the step from 150 to 100; the second page is new to this canvas and opens at
    // its default zoom.
    EXPECT_EQ(zoomEvents, 1) << "the page switch brought another zoom";
    c.window->SetZoom(300);
    c.model.SetCurrentPage(c.page);
    EXPECT_EQ(c.window->Zoom(), 150) << "each page keeps each canvas's view port";
    EXPECT_EQ(c.page->LastWindow, &navigator) << "the last canvas that started showing it";

    // A page set directly must be followed as well when the model deletes it.
    navigator.SetPage(second); // shown directly, not as the current page
    c.model.DeletePage(second);
    EXPECT_EQ(navigator.Page(), nullptr) << "a deleted page is let go";
    EXPECT_EQ(c.window->Page(), c.page);
    navigator.SetModel(nullptr);
    EXPECT_EQ(c.model.WindowCount(), 1);
    EXPECT_EQ(c.page->LastWindow, nullptr) << "a canvas that leaves is forgotten";
}

TEST(DesignWindow, TheHintOfTheHotObjectShowsAfterAPause)
{
    Canvas c;
    c.window->activateWindow();
    c.window->setFocus();
    // The window system grants focus in its own time, so it is waited for before the hover.
    ASSERT_EVENTUALLY(c.window->hasFocus(), 60000);
    AddBox(c.page, 20, 20, 40, 40, QStringLiteral("CUSTOMER"));
    c.Hover(QPoint(30, 30));
    c.Hover(QPoint(31, 30));
    EXPECT_FALSE(c.window->HintWindow()->IsShowing());
    ASSERT_EVENTUALLY(c.window->HintWindow()->IsShowing(), 60000);
    EXPECT_EQ(c.window->HintWindow()->text(), QStringLiteral("CUSTOMER"));
    EXPECT_EQ(c.window->HintWindow()->MaxWidth, 200);
    c.Hover(QPoint(35, 30));
    // The pointer is still over the same box, so it is the move itself that hides the hint.
    EXPECT_FALSE(c.window->HintWindow()->IsShowing()) << "a move hides it";
}

TEST(DesignWindow, AnAdderTakesThePressAndCreatesTheObject)
{
    Canvas c;
    // The model owns the adder from here on and drops it once the object is made, so Adder() is
    // null below.
    c.model.SetAdder(
        std::make_unique<TvDBDFloatObjectAdder>(&c.model, TvDBDFloatObject::ClassOf<TTestBox>()));
    c.window->SetMode(wmAddObject);
    c.Click(QPoint(120, 90));
    ASSERT_EQ(c.page->ObjectCount(), 1);
    EXPECT_EQ(c.page->Objects(0)->GetBasePoint(), QPoint(120, 90));
    EXPECT_EQ(c.model.Adder(), nullptr);
    EXPECT_EQ(c.window->Mode(), wmIdle);

    // Only a plain left press adds: the press of a double click, a press with a modifier key
    // or another button leave the adder waiting.
    struct Case {
        const char* what;
        std::function<void(Canvas&)> act;
    };
    const Case refused[] = {
        {"double click",
         [](Canvas& k) {
             k.Mouse(QEvent::MouseButtonDblClick, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
         }},
        {"shift", [](Canvas& k) { k.Click(QPoint(50, 50), Qt::ShiftModifier); }},
        {"right button",
         [](Canvas& k) {
             k.Press(QPoint(50, 50), Qt::NoModifier, Qt::RightButton);
             k.Release(QPoint(50, 50), Qt::RightButton);
         }},
    };
    for (const Case& k : refused) {
        // A new canvas for each case, with an adder that nothing has used yet.
        Canvas d;
        d.model.SetAdder(std::make_unique<TvDBDFloatObjectAdder>(
            &d.model, TvDBDFloatObject::ClassOf<TTestBox>()));
        k.act(d);
        EXPECT_EQ(d.page->ObjectCount(), 0) << k.what;
        EXPECT_NE(d.model.Adder(), nullptr) << k.what;
    }
}

TEST(DesignWindow, APageInAnUpdateIsNotPainted)
{
    Canvas c;
    TTestBox* box = AddBox(c.page, 20, 20, 40, 40);
    // The colour has red in its low byte, so 0x0000FF is painted as qRgb(255, 0, 0).
    box->SetBrushColor(0x0000FF);
    int paints = 0;
    c.window->OnPaint = [&](QObject*) { ++paints; };
    EXPECT_EQ(c.Grab().pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(paints, 1);
    // Until EndUpdate the page may be half changed, so a grab must not reach OnPaint.
    c.model.BeginUpdate();
    c.Grab();
    EXPECT_EQ(paints, 1) << "nothing painted while updating";
    c.model.EndUpdate();
}

TEST(DesignWindow, AModelFreedFirstLeavesTheCanvasEmpty)
{
    // Held by pointer, so that it can be destroyed while the window lives on.
    auto model = std::make_unique<TvDBDCustomModel>();
    TvDBDCustomModelPage* page = model->NewPage();
    model->SetCurrentPage(page);
    AddBox(page, 10, 10, 40, 40);
    TvDBDesignWindow window;
    window.resize(200, 150);
    window.SetModel(model.get());
    window.show();
    ASSERT_EQ(window.Page(), page);
    model.reset();
    EXPECT_EQ(window.Model(), nullptr);
    EXPECT_EQ(window.Page(), nullptr);
    const QImage picture = window.viewport()->grab().toImage();
    // Without a page the view shows the plain button colour, also at (20, 20), where the box was.
    EXPECT_EQ(picture.pixel(20, 20), ColorToQColor(clBtnFace, &window.palette()).rgb());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A press on the empty canvas must do nothing, as there is no page left to look for an object
    // on.
    QCoreApplication::sendEvent(window.viewport(), &press);
    EXPECT_EQ(window.GetCapturedObject(), nullptr);
}

TEST(DesignWindow, ConnectorSegmentIsDraggedAndFollowsAMovedBox)
{
    Canvas c;
    TTestBox* source = AddBox(c.page, 10, 10, 80, 40);
    TTestBox* dest = AddBox(c.page, 250, 30, 80, 40);
    TvDBDConnector* link = AddConnector(c.page, source, dest);
    // The right side of the source is at 10 + 80 = 90 and its middle at y 30; the bend lies
    // halfway between x 90 and 250.
    ASSERT_EQ(link->Points(), (TvDBDPoints{{90, 30}, {170, 30}, {170, 50}, {250, 50}}));

    // The middle segment, dragged by the mouse to x 200.
    c.Hover(QPoint(171, 40));
    c.Press(QPoint(171, 40));
    EXPECT_EQ(link->DragSegment, 1);
    c.Drag(QPoint(185, 40));
    c.Drag(QPoint(200, 40));
    c.Release(QPoint(200, 40));
    EXPECT_EQ(link->DragSegment, -1);
    EXPECT_EQ(link->Points(), (TvDBDPoints{{90, 30}, {200, 30}, {200, 50}, {250, 50}}));
    // The press took the segment, not the box behind it.
    EXPECT_FALSE(source->Selected());

    // Moving the destination down keeps the dragged segment where the user left it.
    dest->MoveTo(QPoint(250, 60));
    EXPECT_EQ(link->Points(), (TvDBDPoints{{90, 30}, {200, 30}, {200, 80}, {250, 80}}));
}

// The box whose menu was opened last, freed (a new diagram): the commands that look at it
// find none, not a freed object.
TEST(DesignWindow, TheMenusBoxFreedLeavesNoPopupObject)
{
    TTablesOnCanvas t;
    // Stands for opening the menu and makes the table the model's popup object.
    t.Tables[3]->BeforePopup();
    ASSERT_EQ(t.Model.PopupObject, t.Tables[3]);
    t.Tables[3]->Free();
    EXPECT_EQ(t.Model.PopupObject, nullptr);
}
