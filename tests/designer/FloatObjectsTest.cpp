// Float objects: the lock protocol, geometry, the look cache, complex objects and dragging.
#include "tests/designer/TestObjects.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

using namespace harlock;
using namespace harlock::testing;

namespace {

// The model must outlive its page and window. The destructor body runs before any member is
// destroyed, so the model drops its pointer to the window while both still exist.
struct Fixture {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;
    TRecordingWindow window;

    Fixture() : page(model.NewPage())
    {
        // The page becomes current before the window joins the model, so the window is then given
        // the page explicitly.
        model.SetCurrentPage(page);
        model.AddWindow(&window);
        window.SetPage(page);
    }
    ~Fixture() { model.RemoveWindow(&window); }
};

// An editor window whose close handling the test decides.
class TEditorForm : public QWidget {
public:
    // When this is empty the event is left as it arrives. Qt delivers close events already
    // accepted, so the form then simply closes.
    std::function<void(QCloseEvent*)> OnClose;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The base class handler is not called, so the callback alone decides between accepting
        // and ignoring.
        if (OnClose)
            OnClose(e);
    }
};

} // namespace

TEST(FloatObjects, SettingTheCurrentValueTakesNoSnapshotAndNoRepaint)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 10, 10, 50, 40);
    // Creating the box may itself have repainted and run changes, so both counters are cleared to
    // let only the setters below count.
    f.window.Reset();
    box->DoChangedCount = 0;

    // Each setter is handed the result of its own getter, so a setter that skips the comparison
    // with the stored value shows up in one of the three counts.
    box->SetBrushColor(box->GetBrushColor());
    box->SetFontName(box->GetFontName());
    box->SetFontSize(box->GetFontSize());
    box->SetPenColor(box->GetPenColor());
    box->SetText(box->Text());
    box->MoveTo(box->GetBasePoint());
    EXPECT_EQ(f.model.UndoCount(), 0);
    EXPECT_EQ(f.window.InvalidateCount, 0);
    EXPECT_EQ(box->DoChangedCount, 0);

    box->SetBrushColor(0x00FF00);
    EXPECT_EQ(f.model.UndoCount(), 1);
    // The entry holds the state before the change, here the white brush the box was created with,
    // and not the new colour.
    EXPECT_EQ(f.model.UndoEntry(0).BrushColor, clWhite);
    // The old and the new area, in device pixels of the window's view port.
    EXPECT_TRUE(f.window.Invalidated.contains(QPoint(10, 10)));
    EXPECT_EQ(box->DoChangedCount, 1);
}

// A new value is one change of the object; only the setters of its look take an undo snapshot.
TEST(FloatObjects, ASetterChangesOnceAndOnlyLookSettersTakeASnapshot)
{
    // The snapshot field says whether the setter must leave one undo entry. Every setter must
    // cause exactly one change, whatever that field says.
    struct Case {
        const char* name;
        std::function<void(TTestBox*)> set;
        bool snapshot;
    };
    const Case cases[] = {
        {"Text", [](TTestBox* b) { b->SetText(QStringLiteral("ID")); }, false},
        {"TextRect", [](TTestBox* b) { b->SetTextRectL(TvDBDRect(1, 2, 30, 20)); }, false},
        {"FontCharset", [](TTestBox* b) { b->SetFontCharset(b->GetFontCharset() + 1); }, false},
        {"FontPitch", [](TTestBox* b) { b->SetFontPitch(b->GetFontPitch() + 1); }, false},
        {"FontName", [](TTestBox* b) { b->SetFontName("Courier New"); }, true},
        {"FontSize", [](TTestBox* b) { b->SetFontSize(b->GetFontSize() + 2); }, true},
        {"FontStyle",
         [](TTestBox* b) {
             // Flipping the lowest bit gives a value that differs from the current style whatever
             // that style is, so the setter cannot take the call for a no-op.
             b->SetFontStyle(TFont::TFontStyles::fromInt(b->GetFontStyle().toInt() ^ 1));
         },
         true},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case starts the undo history at zero, so an entry from one
        // setter cannot be counted for the next.
        Fixture f;
        TTestBox* box = AddBox(f.page, 10, 10, 50, 40);
        box->DoChangedCount = 0;
        c.set(box);
        EXPECT_EQ(box->DoChangedCount, 1) << c.name;
        // Only the cfChanged bits are compared, because a setter may raise other flags as well.
        EXPECT_EQ(box->LastFlags & cfChanged, cfChanged) << c.name;
        EXPECT_EQ(f.model.UndoCount(), c.snapshot ? 1 : 0) << c.name;
    }
}

TEST(FloatObjects, NestedLocksRunTheChangeOnceWithTheUnionOfTheFlags)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    TTestBox* box = AddBox(f.page, 10, 10, 50, 40, QString(), group);
    TTestBox* listener = AddBox(f.page, 200, 200, 10, 10);
    box->Listeners.push_back(listener);
    // Attaching the box to the group may already have recalculated both, so the counters are
    // zeroed only once the tree is complete.
    box->DoChangedCount = box->CalcCount = 0;
    group->CalcCount = group->DoChangedCount = 0;

    // The lock counts its depth. Two begins give depth 2, the first EndUpdate leaves 1, and
    // SetPenWidth still falls under the outer lock. Three setters therefore end in one DoChanged,
    // run by the last EndUpdate.
    box->BeginUpdate();
    box->BeginUpdate();
    box->SetBrushColor(0x112233);
    box->SetText(QStringLiteral("ID"));
    box->EndUpdate();
    EXPECT_EQ(box->DoChangedCount, 0) << "the inner lock ends without the change";
    box->SetPenWidth(3);
    box->EndUpdate();

    EXPECT_EQ(box->DoChangedCount, 1);
    // This is an exact comparison, unlike a mask test: a flag that none of the three setters
    // raised would fail it too.
    EXPECT_EQ(box->LastFlags, cfLook | cfChanged);
    EXPECT_EQ(box->CalcCount, 1);
    ASSERT_EQ(listener->Notified.size(), 1u);
    EXPECT_EQ(listener->Notified[0],
              std::make_pair(static_cast<TvDBDFloatObject*>(box), int32_t(ncChanged)));
    EXPECT_EQ(group->CalcCount, 1) << "the parent recomputes its bounds";
    EXPECT_EQ(group->DoChangedCount, 0) << "the parent changes only when the child says so";
    // The collected flags must be cleared when the lock ends, or they would be carried into the
    // next change.
    EXPECT_EQ(box->ChangeFlags(), 0);

    // With this set, the child's change also runs the parent's change. Without it, the parent only
    // recalculated its bounds above.
    box->ReportParentChanged = true;
    box->SetText(QStringLiteral("NAME"));
    EXPECT_EQ(group->DoChangedCount, 1);
    // The list holds plain pointers. It is emptied so that the box has nobody left to notify while
    // the fixture tears the objects down.
    box->Listeners.clear();
}

TEST(FloatObjects, AChildChangedWhileItsParentIsLockedTakesNoSnapshot)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    TTestBox* child = AddBox(f.page, 0, 0, 10, 10, QString(), group);

    // Only the parent is locked here. The child's setter has to look at its parent's lock as well
    // as its own before it records anything.
    group->BeginUpdate();
    child->SetBrushColor(0x0000FF);
    group->EndUpdate();
    EXPECT_EQ(f.model.UndoCount(), 0);

    // A count of 1 and not 2 also shows that the change made under the lock was not recorded late,
    // when the lock ended.
    child->SetBrushColor(0x00FF00);
    EXPECT_EQ(f.model.UndoCount(), 1) << "with the parent unlocked the child is recorded";
}

TEST(FloatObjects, MoveToGrowsThePageExtentPastTheRightAndBottomEdges)
{
    // The extent starts at 10000 in both directions and each axis grows by itself. Growth begins
    // when the object's edge less 2 passes the extent, and the new extent is the edge plus 200: a
    // box 150 wide moved to 9853 ends at 10003, 10001 is more than 10000, and the page becomes
    // 10203 wide.
    struct Case {
        QPoint to;
        int32_t right, bottom;
    };
    const Case cases[] = {
        {{9900, 0}, 10250, 10000}, // right edge 10050 - 2 passes 10000
        {{9800, 0}, 10000, 10000}, // right edge 9950 - 2 does not
        {{9853, 0}, 10203, 10000}, // 10003 - 2 = 10001 passes
        {{9852, 0}, 10000, 10000}, // 10002 - 2 = 10000 does not
        {{0, 9900}, 10000, 10250},
    };
    for (const Case& c : cases) {
        Fixture f;
        TTestBox* box = AddBox(f.page, 0, 0, 150, 150);
        box->MoveTo(c.to);
        EXPECT_EQ(f.page->Options()->ModelRect().Right, c.right) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(f.page->Options()->ModelRect().Bottom, c.bottom) << c.to.x() << "," << c.to.y();
        // The growth must not shift or clip the move itself.
        EXPECT_EQ(box->GetBasePoint(), c.to);
    }
}

TEST(FloatObjects, ChildrenKeepTheirPlaceRelativeToTheParent)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    group->MoveTo(QPoint(100, 50));
    // AddBox takes page co-ordinates even for a child. With the parent at (100, 50), a box placed
    // at (110, 60) is stored as (10, 10).
    TTestBox* a = AddBox(f.page, 110, 60, 20, 10, QString(), group);
    TTestBox* b = AddBox(f.page, 100, 80, 50, 5, QString(), group);
    EXPECT_EQ(a->BasePointL(), QPoint(10, 10));
    // The bounds are the union of the children in the parent's own co-ordinates: a covers (10, 10,
    // 30, 20) and b covers (0, 30, 50, 35), which together give (0, 10, 50, 35).
    EXPECT_EQ(group->ObjRectL(), TvDBDRect(0, 10, 50, 35));

    // Only the group is moved. The children keep their relative points, so their page positions
    // follow: a goes to 200 + 10 = 210 on both axes.
    group->MoveTo(QPoint(200, 200));
    EXPECT_EQ(a->GetObjRect(), TvDBDRect(210, 210, 230, 220));
    EXPECT_EQ(b->GetBasePoint(), QPoint(200, 230));
}

TEST(FloatObjects, AComplexObjectWithNoVisibleChildHasEmptyBounds)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->MoveTo(QPoint(40, 40));
    TTestBox* child = AddBox(f.page, 50, 50, 30, 30, QString(), group);
    EXPECT_EQ(group->ObjRectL(), TvDBDRect(10, 10, 40, 40));
    child->SetVisible(false);
    // A hidden child no longer counts, so the bounds shrink to nothing at the group's base point,
    // the same result as for a group that never had a child.
    EXPECT_EQ(group->ObjRectL(), TvDBDRect(0, 0, 0, 0));
    auto* empty = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    EXPECT_EQ(empty->ObjRectL(), TvDBDRect(0, 0, 0, 0));
}

TEST(FloatObjects, HitTestOfAComplexObjectReportsTheFrontChildOrItself)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    TTestBox* back = AddBox(f.page, 0, 0, 100, 100, QString(), group);
    TTestBox* front = AddBox(f.page, 20, 20, 20, 20, QString(), group);
    // Index 0 is the front-most child.
    group->BeginUpdate();
    group->RemoveChild(front);
    group->RemoveChild(back);
    group->AddChild(front);
    group->AddChild(back);
    group->EndUpdate();
    front->HitKind = hkSizeHorz;

    TvDBDFloatObject* obj = nullptr;
    EXPECT_EQ(group->HitTest(&f.window, QPoint(25, 25), obj), hkSizeHorz);
    EXPECT_EQ(obj, front);
    // The front child still decides the kind of hit, but as it is no target itself the group is
    // reported in its place.
    front->HitTarget = false;
    EXPECT_EQ(group->HitTest(&f.window, QPoint(25, 25), obj), hkSizeHorz);
    EXPECT_EQ(obj, group);
    // The front box ends at 40, so this point passes it and falls through to the box behind.
    EXPECT_EQ(group->HitTest(&f.window, QPoint(90, 90), obj), hkBody);
    EXPECT_EQ(obj, back);
    front->SetVisible(false);
    back->SetVisible(false);
    // Hidden children take no hits. The out parameter still holds the back box from the call
    // before, so it has to be reset and not merely left alone.
    EXPECT_EQ(group->HitTest(&f.window, QPoint(25, 25), obj), hkNone);
    EXPECT_EQ(obj, nullptr);
}

TEST(FloatObjects, TheLookCacheKeepsFiveZoomsMostRecentFirst)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    QImage image(20, 20, QImage::Format_RGB32);
    QPainter p(&image);
    // Filling leaves 50, 40, 30, 20, 10 from front to back. Using 10 again moves it to the front,
    // which makes 20 the last, so zoom 60 pushes out 20 and the order becomes 60, 10, 50, 40, 30.
    for (int zoom : {10, 20, 30, 40, 50})
        box->ApplyLook(p, lpFont, TvDBDScalingSystem(zoom, 0, 0));
    EXPECT_EQ(box->LookCash().Count(), 5);
    box->ApplyLook(p, lpFont, TvDBDScalingSystem(10, 0, 0)); // 10 is used again
    box->ApplyLook(p, lpFont, TvDBDScalingSystem(60, 0, 0)); // a sixth zoom evicts 20
    ASSERT_EQ(box->LookCash().Count(), 5);
    std::vector<int> zooms;
    for (int i = 0; i < box->LookCash().Count(); ++i)
        zooms.push_back(box->LookCash().Item(i).Scaling.Zoom);
    EXPECT_EQ(zooms, (std::vector<int>{60, 10, 50, 40, 30}));
    EXPECT_EQ(box->LookCash().Item(0).Font.Size, 6) << "the cached font is scaled (10 pt at 60 %)";

    box->SetFontSize(12);
    EXPECT_EQ(box->LookCash().Count(), 0) << "a font change empties the cache";
    // The font change has just emptied the cache. One entry is put back first, as otherwise the
    // check after the pen change would hold without testing anything.
    box->ApplyLook(p, lpPen, TvDBDScalingSystem(100, 0, 0));
    box->SetPenStyle(Qt::DashLine);
    EXPECT_EQ(box->LookCash().Count(), 0) << "a pen change empties the cache";
}

TEST(FloatObjects, ClearPensAndHollowBrushes)
{
    // A pen is clear through its colour or through a width of 0, whereas a brush is hollow only
    // through its colour. Each row breaks one of these, and the other tool must still draw.
    struct Case {
        const char* name;
        TColor pen;
        int width;
        TColor brush;
        bool penDrawn, brushDrawn;
    };
    const Case cases[] = {
        {"plain", clBlack, 1, 0x00FF00, true, true},
        {"pen clNone", clNone, 1, 0x00FF00, false, true},
        {"pen width 0", clBlack, 0, 0x00FF00, false, true},
        {"brush clNone", clBlack, 1, clNone, true, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        TTestBox* box = AddBox(f.page, 2, 2, 16, 16);
        box->SetPenColor(c.pen);
        box->SetPenWidth(c.width);
        box->SetBrushColor(c.brush);
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read. Its pen and brush have to be checked inside, while it
            // still exists.
            QPainter p(&image);
            box->Paint(p, QRegion(image.rect()), nullptr, true, TvDBDScalingSystem());
            EXPECT_EQ(p.pen().style() == Qt::NoPen, !c.penDrawn) << c.name;
            EXPECT_EQ(p.brush().style() == Qt::NoBrush, !c.brushDrawn) << c.name;
        }
        // The box spans 2 to 18, so (2, 10) lies on its left edge and (10, 10) in its middle.
        // Where nothing is drawn the pixel keeps the white fill and matches neither colour. The
        // fill colour uses only the middle byte, so it reads as green whichever end red is on.
        EXPECT_EQ(image.pixel(2, 10) == qRgb(0, 0, 0), c.penDrawn) << c.name;
        EXPECT_EQ(image.pixel(10, 10) == qRgb(0, 255, 0), c.brushDrawn) << c.name;
    }
}

TEST(FloatObjects, ANegativePenWidthIsStoredAsZero)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    box->SetPenWidth(-3);
    EXPECT_EQ(box->GetPenWidth(), 0);
    // The Qt property must show the same clamped value as the getter.
    EXPECT_EQ(box->property("PenWidth").toInt(), 0);
}

TEST(FloatObjects, ADragStartsBeyondFourPixels)
{
    // Each axis is measured by itself and must differ by more than 4. (96, 96) is about 5.7 away
    // along the diagonal but only 4 on each axis, so no drag starts, while (95, 104) starts one
    // through its 5 in x.
    struct Case {
        QPoint to;
        bool starts;
    };
    const Case cases[] = {
        {{104, 100}, false}, {{100, 104}, false}, {{96, 96}, false},
        {{105, 100}, true},  {{100, 95}, true},   {{95, 104}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        TTestBox* box = AddBox(f.page, 0, 0, 200, 200);
        // Selection and capture are set up first because a drag needs both. Without them the rows
        // that expect a start would fail for another reason than distance.
        box->SetSelected(true);
        f.window.Captured = box;
        // The press fixes the point from which the following move is measured.
        box->MouseDown(&f.window, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100),
                       QPoint(100, 100), hkBody);
        box->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, c.to, c.to, hkBody);
        EXPECT_EQ(f.window.MoveStarts, c.starts ? 1 : 0) << c.to.x() << "," << c.to.y();
    }
}

TEST(FloatObjects, NoDragWithoutCaptureSelectionButtonOrWhenReadOnly)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 200, 200);
    box->SetSelected(true);
    f.window.Captured = box;
    box->MouseDown(&f.window, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100),
                   QPoint(100, 100), hkBody);
    // This is 50 pixels from the press, far beyond the threshold, so distance never explains a
    // refusal. Each condition is restored before the next is broken, which leaves exactly one
    // missing at every move.
    const QPoint far(150, 150);
    box->MouseMove(&f.window, Qt::NoButton, Qt::NoModifier, far, far, hkBody);
    f.window.ReadOnly = true;
    box->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, far, far, hkBody);
    f.window.ReadOnly = false;
    // A window that is not idle refuses the drag as well.
    f.window.Idle = false;
    box->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, far, far, hkBody);
    f.window.Idle = true;
    box->SetSelected(false);
    box->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, far, far, hkBody);
    box->SetSelected(true);
    f.window.Captured = nullptr;
    box->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, far, far, hkBody);
    EXPECT_EQ(f.window.MoveStarts, 0);
}

TEST(FloatObjects, SelectionEntersAndLeavesThePageList)
{
    Fixture f;
    TTestBox* a = AddBox(f.page, 0, 0, 10, 10);
    TTestBox* b = AddBox(f.page, 20, 0, 10, 10);
    // b is selected before a, although it was created later, so the checks below can tell the
    // order of selection from the order of creation.
    b->SetSelected(true);
    a->SetSelected(true);
    // Selecting twice must not enter the object twice, or one deselection would leave a stale
    // entry behind.
    a->SetSelected(true);
    ASSERT_EQ(f.page->SelectedCount(), 2);
    EXPECT_EQ(f.page->Selection(0), b);
    b->SetSelected(false);
    EXPECT_EQ(f.page->SelectedCount(), 1);
    EXPECT_EQ(f.page->Selection(0), a);
}

TEST(FloatObjects, FreeingAnObjectLeavesEveryListAndItsConnectors)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    TTestBox* child = AddBox(f.page, 0, 0, 10, 10, QString(), group);
    TTestBox* other = AddBox(f.page, 100, 0, 10, 10);
    auto* link = TvDBDFloatObject::New<TTestLink>(f.page, nullptr);
    link->Connect(child, other);
    child->SetSelected(true);
    // The child is planted in every place that can refer to it: parent, selection, hot object,
    // focus, both object lists and a connector. Free has to clear each of them, or a dangling
    // pointer stays behind.
    f.page->HotObject = child;
    f.page->SetFocusedObject(child);
    const int all = f.model.AllObjects().Count();

    child->Free();
    EXPECT_EQ(group->ChildCount(), 0);
    EXPECT_EQ(f.page->SelectedCount(), 0);
    EXPECT_EQ(f.page->HotObject, nullptr);
    EXPECT_EQ(f.page->FocusedObject(), nullptr);
    EXPECT_EQ(f.model.AllObjects().Count(), all - 1);
    EXPECT_EQ(f.page->AllObjects().Count(), all - 1);
    // The link survives the loss of one end. It only forgets its source and stays registered with
    // the other box.
    EXPECT_EQ(link->Source, nullptr);
    ASSERT_EQ(f.window.Removed.size(), 1u);
    // The pointer is compared by address only; after Free it must not be dereferenced.
    EXPECT_EQ(f.window.Removed[0], child);
    EXPECT_EQ(other->InConnectors().size(), 1u);

    group->Free(); // the remaining children go with it
    // The other box and the link remain.
    EXPECT_EQ(f.page->ObjectCount(), 2);
}

TEST(FloatObjects, AnEndChangeReachesTheConnectors)
{
    Fixture f;
    TTestBox* a = AddBox(f.page, 0, 0, 10, 10);
    TTestBox* b = AddBox(f.page, 100, 0, 10, 10);
    auto* link = TvDBDFloatObject::New<TTestLink>(f.page, nullptr);
    link->Connect(a, b);
    // One end moves and the other only changes its text. Each counts once, so the connector hears
    // of any change at either end, not just of changes to geometry.
    a->MoveTo(QPoint(5, 5));
    b->SetText(QStringLiteral("B"));
    EXPECT_EQ(link->EndChanges, 2);
}

// The hint is for the user: the object's text, without its class or co-ordinates.
TEST(FloatObjects, TheHintIsTheObjectsTextForTheUser)
{
    Fixture f;
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    // The box sits in a group that has been moved, so co-ordinates slipping into the hint,
    // relative or absolute, would make it differ from the plain text.
    group->MoveTo(QPoint(10, 20));
    TTestBox* box = AddBox(f.page, 15, 30, 40, 8, QStringLiteral("ID"), group);
    QString hint;
    box->GetHint(hint);
    EXPECT_EQ(hint, QStringLiteral("ID"));
}

TEST(FloatObjects, NewObjectsTakeTheLookOfTheirType)
{
    Fixture f;
    // The page's own options are changed here, and before the box is created, because a new object
    // copies its look at that moment.
    TvDBDObjectAttr* attr = f.page->Options()->ObjectAttr(vdbdWorkspace);
    attr->SetBackgroundColor(0x123456);
    attr->GetFont()->Size = 14;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    EXPECT_EQ(box->GetBrushColor(), 0x123456);
    EXPECT_EQ(box->GetFontSize(), 14);
    // The font name was not touched, so it comes from the default look.
    EXPECT_EQ(box->GetFontName(), QByteArray("Verdana"));
    EXPECT_EQ(f.model.UndoCount(), 0) << "creation takes no snapshot";
}

TEST(FloatObjects, TextExtentIsMeasuredAtNinetySixDpi)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    QSize one, two, none;
    box->SetText(QStringLiteral("WWWW"));
    box->GetTextExtent(one);
    // CR LF counts as one break and a lone CR as another, which gives the lines WW, WWWW and W.
    box->SetText(QStringLiteral("WW\r\nWWWW\rW"));
    box->GetTextExtent(two);
    box->SetText(QString());
    box->GetTextExtent(none);
    // This guards the width comparison below, which two zero widths would satisfy.
    EXPECT_GT(one.width(), 0);
    EXPECT_EQ(two.width(), one.width()) << "the widest line";
    EXPECT_EQ(two.height(), 3 * one.height()) << "three lines";
    // Empty text has no height either, not that of one blank line.
    EXPECT_EQ(none, QSize(0, 0));
}

TEST(FloatObjects, AHookedEditorClosesOnceWithUndoSuppressed)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    TEditorForm form;
    int closes = 0;
    bool suppressed = false;
    form.OnClose = [&](QCloseEvent* e) {
        ++closes;
        // The flag is raised only while the close is being handled, so it is sampled inside the
        // handler; after close() returns it is already restored.
        suppressed = f.model.UndoDisabled;
        e->accept();
    };
    form.show();
    box->HookEditorClose(&form);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closes, 1) << "the form's own handling runs once";
    EXPECT_TRUE(suppressed);
    EXPECT_FALSE(f.model.UndoDisabled) << "restored afterwards";
    EXPECT_EQ(box->HookedForm(), nullptr);
    // The same form is shown and closed again without a new hook. The handler overwrites the
    // sampled flag, so a false value proves that this close ran with undo enabled.
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(suppressed) << "the hook is gone";

    box->HookEditorClose(&form);
    form.OnClose = [&](QCloseEvent* e) { e->ignore(); };
    form.show();
    EXPECT_FALSE(form.close()) << "a refused close stays refused";
    EXPECT_TRUE(form.isVisible());

    box->HookEditorClose(&form);
    form.OnClose = [&](QCloseEvent* e) {
        ++closes;
        suppressed = f.model.UndoDisabled;
        e->accept();
    };
    // The form is still hooked when the object goes, so closing it must not reach the freed
    // object. The refusing handler did not count, so the total moves from 2 to 3 and the form's
    // own handling runs once.
    box->Free();
    EXPECT_TRUE(form.close()) << "an object freed first gives the form its handling back";
    EXPECT_EQ(closes, 3);
    EXPECT_FALSE(suppressed);
}
