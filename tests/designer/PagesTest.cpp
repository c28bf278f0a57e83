// Pages: selection, movables, focus, hit tests, painting, view ports and entity metadata.
#include "tests/designer/TestObjects.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace harlock;
using namespace harlock::testing;

namespace {

// The model is declared before the page because members initialise in declaration order and the
// page comes from model.NewPage(). Tests hold it as a plain pointer and never delete it.
struct Fixture {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;

    Fixture() : page(model.NewPage()) { model.SetCurrentPage(page); }
};

// Red fill makes any pixel the page leaves unpainted differ from its white background. The clip
// region is set explicitly because Paint counts only the objects that meet it.
QImage PaintPage(TvDBDCustomModelPage* page, const TvDBDScalingSystem& scaling,
                 QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.setClipRegion(QRegion(image.rect()));
    page->Paint(p, scaling, true, nullptr);
    return image;
}

bool IsBlack(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

} // namespace

TEST(Pages, SelectInRectLeavesObjectsOnTheRightAndBottomEdges)
{
    struct Case {
        TvDBDRect box;
        bool selected;
    };
    // The right and bottom limits are exclusive: against a selection of 0 to 100, a box ending at
    // 99 is picked up and one ending at 100 is not. A box that only partly overlaps, such as the
    // one starting at -1, is left out too.
    const Case cases[] = {
        {{10, 10, 40, 40}, true}, {{0, 0, 99, 99}, true},    {{0, 0, 100, 50}, false},
        {{0, 0, 50, 100}, false}, {{-1, 10, 20, 20}, false}, {{50, 50, 150, 60}, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        TTestBox* box = AddBox(f.page, c.box.Left, c.box.Top, c.box.Width(), c.box.Height());
        f.page->SelectInRect(TvDBDRect(0, 0, 100, 100));
        EXPECT_EQ(box->Selected(), c.selected)
            << c.box.Left << "," << c.box.Top << "," << c.box.Right << "," << c.box.Bottom;
    }
    Fixture f;
    TTestBox* hidden = AddBox(f.page, 10, 10, 10, 10);
    hidden->SetVisible(false);
    f.page->SelectInRect(TvDBDRect(0, 0, 100, 100));
    EXPECT_FALSE(hidden->Selected()) << "a hidden object is not picked up";
}

TEST(Pages, SelectedMovablesCarryLinksWhoseBothEndsMove)
{
    Fixture f;
    TTestBox* a = AddBox(f.page, 0, 0, 10, 10);
    TTestBox* b = AddBox(f.page, 100, 0, 10, 10);
    TTestBox* c = AddBox(f.page, 200, 0, 10, 10);
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    TTestBox* row = AddBox(f.page, 300, 0, 10, 10, QString(), group);
    // With the row itself immovable, selecting it must pass the move on to its group.
    row->Movable = false;
    auto* ab = TvDBDFloatObject::New<TTestLink>(f.page, nullptr);
    ab->Connect(a, b);
    auto* ac = TvDBDFloatObject::New<TTestLink>(f.page, nullptr);
    ac->Connect(a, c);
    auto* rowToB = TvDBDFloatObject::New<TTestLink>(f.page, nullptr);
    rowToB->Connect(row, b);
    for (TvDBDFloatObject* link :
         {static_cast<TvDBDFloatObject*>(ab), static_cast<TvDBDFloatObject*>(ac),
          static_cast<TvDBDFloatObject*>(rowToB)})
        link->SetVisible(true);

    a->SetSelected(true);
    b->SetSelected(true);
    std::vector<TvDBDFloatObject*> list;
    // Objects come first, then links. The link ab qualifies because both its ends are selected,
    // while ac stays out because c is not.
    f.page->GetSelectedMovables(list);
    EXPECT_EQ(list, (std::vector<TvDBDFloatObject*>{a, b, ab}));

    // A selected row moves its movable parent, once; the parent's connectors are its children's.
    row->SetSelected(true);
    // Now the group is reachable twice, directly and through its row, yet it must be listed once.
    // The link rowToB joins the list although it is attached to the row and not to the group.
    group->SetSelected(true);
    f.page->GetSelectedMovables(list);
    EXPECT_EQ(list, (std::vector<TvDBDFloatObject*>{a, b, group, ab, rowToB}));

    // Hiding b also drops ab and rowToB, since each loses a moving end. The same vector shrinks
    // from five entries to two, so the call replaces old contents instead of appending.
    b->SetVisible(false);
    f.page->GetSelectedMovables(list);
    EXPECT_EQ(list, (std::vector<TvDBDFloatObject*>{a, group})) << "a hidden object does not move";
}

TEST(Pages, BringFocusedToFrontMovesTheTopAncestorToIndexZero)
{
    for (bool bring : {false, true}) {
        Fixture f;
        f.page->Options()->SetBringFocusedToFront(bring);
        TTestBox* first = AddBox(f.page, 0, 0, 10, 10);
        AddBox(f.page, 0, 0, 10, 10);
        auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
        group->SetVisible(true);
        TTestBox* row = AddBox(f.page, 0, 0, 5, 5, QString(), group);
        // Focus goes to the child row, but the object that changes place is its group, which moves
        // from index 2 to index 0 when the option is on.
        f.page->SetFocusedObject(row);
        EXPECT_EQ(f.page->FocusedObject(), row);
        EXPECT_EQ(f.page->Objects(0), bring ? static_cast<TvDBDFloatObject*>(group) : first);
        // The count covers top-level objects only: two boxes and the group, without the row.
        EXPECT_EQ(f.page->ObjectCount(), 3);
    }
}

TEST(Pages, HitTestTriesFrontLayersAndLowIndicesFirst)
{
    Fixture f;
    TTestBox* low = AddBox(f.page, 0, 0, 100, 100);
    TTestBox* high = AddBox(f.page, 0, 0, 100, 100);
    TTestBox* back = AddBox(f.page, 0, 0, 200, 200);
    back->Layer = lyBack;
    TvDBDFloatObject* obj = nullptr;
    // All three boxes cover this point. The back layer loses first, then low beats high because
    // both share a layer and low has the smaller index.
    EXPECT_EQ(f.page->HitTest(nullptr, QPoint(50, 50), obj), hkBody);
    EXPECT_EQ(obj, low);
    high->Layer = lyFront;
    f.page->HitTest(nullptr, QPoint(50, 50), obj);
    EXPECT_EQ(obj, high);
    f.page->HitTest(nullptr, QPoint(150, 150), obj);
    EXPECT_EQ(obj, back);
    // The pointer still holds the back box from the call before, so this also checks that a miss
    // resets it to null.
    EXPECT_EQ(f.page->HitTest(nullptr, QPoint(250, 250), obj), hkNone);
    EXPECT_EQ(obj, nullptr);
}

TEST(Pages, ObjectsPaintByLayersWithTheLowestIndexOnTop)
{
    Fixture f;
    f.page->Options()->SetDrawGrid(false);
    TTestBox* top = AddBox(f.page, 10, 10, 50, 50);
    TTestBox* below = AddBox(f.page, 30, 30, 50, 50);
    TTestBox* back = AddBox(f.page, 0, 0, 100, 100);
    // Brush colours keep red in the lowest byte, the reverse of qRgb order, so 0x0000FF is read
    // back as qRgb(255, 0, 0).
    top->SetBrushColor(0x0000FF);   // red
    below->SetBrushColor(0x00FF00); // green
    back->SetBrushColor(0xFF0000);  // blue
    back->Layer = lyFront;
    // The point (40, 40) lies in all three boxes, so its colour shows which was painted last.
    // Later, (70, 70) lies only in the green and blue boxes, and (90, 95) only in the blue one.
    QImage image = PaintPage(f.page, TvDBDScalingSystem());
    EXPECT_EQ(image.pixel(40, 40), qRgb(0, 0, 255)) << "the front layer is painted last";
    back->Layer = lyBack;
    image = PaintPage(f.page, TvDBDScalingSystem());
    EXPECT_EQ(image.pixel(40, 40), qRgb(255, 0, 0)) << "index 0 ends on top";
    EXPECT_EQ(image.pixel(70, 70), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(90, 95), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(300, 200), qRgb(255, 255, 255)) << "the page background";

    QImage small(50, 50, QImage::Format_RGB32);
    QPainter p(&small);
    p.setClipRegion(QRegion(200, 200, 10, 10));
    EXPECT_EQ(f.page->Paint(p, TvDBDScalingSystem(), true, nullptr), 0) << "nothing intersects";
    // This clip meets the box starting at 10 and the one starting at 0, but not the one starting
    // at 30, so Paint returns 2.
    p.setClipRegion(QRegion(0, 0, 20, 20));
    EXPECT_EQ(f.page->Paint(p, TvDBDScalingSystem(), true, nullptr), 2);
}

TEST(Pages, GridDotsAreDrawnOnlyWhenMoreThanFourPixelsApart)
{
    struct Case {
        int grid, zoom;
        bool drawn;
    };
    // The limit applies to the spacing after zoom: grid 10 at 50 percent gives 5 pixels and is
    // drawn, at 40 percent it gives 4 and is not. A zero grid must draw nothing.
    const Case cases[] = {{10, 100, true}, {10, 50, true},  {10, 40, false},
                          {5, 100, true},  {4, 100, false}, {0, 100, false}};
    for (const Case& c : cases) {
        Fixture f;
        f.page->Options()->SetGridXSize(c.grid);
        f.page->Options()->SetGridYSize(c.grid);
        const TvDBDScalingSystem s(c.zoom, 0, 0);
        const QImage image = PaintPage(f.page, s);
        // A zero grid has no spacing of its own, so the probes fall back to 10 and look for dots
        // at ordinary positions.
        const int step = c.grid > 0 ? s.LtoD(c.grid) : 10;
        EXPECT_EQ(IsBlack(image, step, step), c.drawn) << "grid " << c.grid << " zoom " << c.zoom;
        EXPECT_EQ(IsBlack(image, 2 * step, 3 * step), c.drawn)
            << "grid " << c.grid << " zoom " << c.zoom;
        // The pixel beside a dot stays blank, which tells separate dots from a solid line.
        if (step > 2) {
            EXPECT_FALSE(IsBlack(image, step + 1, step));
        }
    }
    Fixture f;
    // The origin is subtracted from the position: a dot at (10, 10) lands at x = 10 - 3 = 7 and y
    // = 10 - 7 = 3.
    const QImage shifted = PaintPage(f.page, TvDBDScalingSystem(100, 3, 7));
    EXPECT_TRUE(IsBlack(shifted, 7, 3)) << "dots follow the origin";
    EXPECT_FALSE(IsBlack(shifted, 10, 10));
    f.page->Options()->SetDrawGrid(false);
    EXPECT_FALSE(IsBlack(PaintPage(f.page, TvDBDScalingSystem()), 10, 10));
}

TEST(Pages, PageBoundsAreDashedEveryPrintedPage)
{
    Fixture f;
    TvDBDCustomModelOptions* options = f.page->Options();
    options->SetDrawGrid(false);
    options->PrintStepX = 150;
    options->PrintStepY = 100;
    const QImage image = PaintPage(f.page, TvDBDScalingSystem());
    // The dash pattern repeats every 8 pixels with the first 2 black: 16 and 17 are set, 18 to 23
    // are gaps, and 24 starts again.
    for (int y : {16, 17, 24, 25})
        EXPECT_TRUE(IsBlack(image, 150, y)) << y;
    for (int y : {18, 19, 23})
        EXPECT_FALSE(IsBlack(image, 150, y)) << y;
    // The row at 200 is the second page boundary, 2 * 100. Dashes are counted from 0 and do not
    // restart at the crossing at 150, so 160 = 20 * 8 is black.
    for (int x : {0, 1, 8, 9, 160, 161})
        EXPECT_TRUE(IsBlack(image, x, 200)) << x;
    EXPECT_FALSE(IsBlack(image, 149, 19));

    // One step below 100 switches off the bounds in both directions: the vertical line at 150
    // vanishes although PrintStepX is unchanged.
    options->PrintStepY = 99;
    EXPECT_FALSE(IsBlack(PaintPage(f.page, TvDBDScalingSystem()), 150, 16))
        << "a page under 100 units";
    // The valid step is restored first, so that the option alone explains the missing line.
    options->PrintStepY = 100;
    options->SetDrawPageBounds(false);
    EXPECT_FALSE(IsBlack(PaintPage(f.page, TvDBDScalingSystem()), 150, 16));
}

TEST(Pages, DrawToBitmapKeepsTheMargins)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 100, 100, 50, 40);
    box->SetBrushColor(0x0000FF);
    QImage bitmap;
    // With an empty rectangle the area comes from the objects, here 50 by 40, and the margins add
    // 42 to each dimension. Pixel (25, 25) is therefore inside the box and (10, 10) in the margin.
    EXPECT_EQ(f.page->DrawToBitmap(bitmap, 100, nullptr, TvDBDRect()), 1);
    EXPECT_EQ(bitmap.size(), QSize(50 + 42, 40 + 42));
    EXPECT_EQ(bitmap.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.pixel(10, 10), qRgb(255, 255, 255)) << "no grid outside the screen";
    QPicture picture;
    // An explicit rectangle is used as given, with no margins: 50 by 40 at 200 percent is 100 by
    // 80, and the bounding rectangle is one larger each way.
    EXPECT_EQ(f.page->DrawToMetafile(picture, 200, nullptr, TvDBDRect(100, 100, 150, 140)), 1);
    EXPECT_EQ(picture.boundingRect(), QRect(0, 0, 101, 81));
}

TEST(Pages, AViewPortIsFoundByNameThenBound)
{
    Fixture f;
    TvDBDPageViewPort* saved = f.page->AddViewPort(QStringLiteral("Main"), 150, 10, 20);
    TRecordingWindow main(QStringLiteral("Main"));
    TRecordingWindow navigator(QStringLiteral("Navigator"));
    navigator.DefZoom = 25;
    // Lookup tries the port already bound to the window, then an unbound port with the window's
    // name, and otherwise creates one with the window's name and default zoom. Binding keeps the
    // saved zoom of 150.
    EXPECT_EQ(f.page->GetViewPort(&main), saved);
    EXPECT_EQ(saved->Window, &main);
    EXPECT_EQ(saved->Zoom(), 150);
    TvDBDPageViewPort* nav = f.page->GetViewPort(&navigator);
    EXPECT_NE(nav, saved);
    EXPECT_EQ(nav->Zoom(), 25);
    EXPECT_EQ(nav->Name, QStringLiteral("Navigator"));
    EXPECT_EQ(f.page->GetViewPort(&main), saved) << "bound ports are found by window";
    TRecordingWindow twin(QStringLiteral("Main"));
    EXPECT_NE(f.page->GetViewPort(&twin), saved) << "a bound port is not taken by a second window";
    // Releasing only unbinds the port. All three remain: the saved one, the navigator's and the
    // twin's.
    f.page->ReleaseViewPorts(&main);
    EXPECT_EQ(saved->Window, nullptr);
    EXPECT_EQ(f.page->ViewPortCount(), 3);
}

TEST(Pages, UpdateLocksDeferTheContentRectangle)
{
    Fixture f;
    TRecordingWindow window;
    f.model.AddWindow(&window);
    window.SetPage(f.page);
    f.page->BeginUpdate();
    TTestBox* box = AddBox(f.page, 10, 20, 30, 40);
    // While the lock is held the rectangle stays empty although the page already has a box.
    // EndUpdate brings it up to date, and the later move, made without a lock, shows at once.
    EXPECT_EQ(f.page->ContentRectL(), TvDBDRect());
    f.page->EndUpdate();
    EXPECT_EQ(f.page->ContentRectL(), TvDBDRect(10, 20, 40, 60));
    EXPECT_GE(window.WholeInvalidations, 1);
    box->MoveTo(QPoint(0, 0));
    EXPECT_EQ(f.page->ContentRectL(), TvDBDRect(0, 0, 30, 40));
    f.page->Clear();
    EXPECT_EQ(f.page->ObjectCount(), 0);
    EXPECT_EQ(f.page->ContentRectL(), TvDBDRect());
    // The window is destroyed before the fixture, as locals die in reverse order, so it must leave
    // the model while both still exist.
    f.model.RemoveWindow(&window);
}

TEST(Pages, FindByPrefixComparesTheCaptionStart)
{
    struct Case {
        const char* text;
        bool caseSensitive;
        const char* found; // nullptr: none
    };
    // TOMER occurs inside CUSTOMER but not at its start, so it finds nothing. An empty prefix fits
    // every caption and returns the first object.
    const Case cases[] = {
        {"CUST", true, "CUSTOMER"}, {"cust", false, "CUSTOMER"}, {"cust", true, nullptr},
        {"ORD", true, "ORDERS"},    {"TOMER", false, nullptr},   {"", true, "CUSTOMER"},
    };
    Fixture f;
    AddBox(f.page, 0, 0, 10, 10, QStringLiteral("CUSTOMER"));
    AddBox(f.page, 0, 0, 10, 10, QStringLiteral("ORDERS"));
    for (const Case& c : cases) {
        TvDBDFloatObject* obj = f.page->FindByPrefix(QString::fromLatin1(c.text), c.caseSensitive);
        if (c.found) {
            // The assertion ends the test here on null, before the next line dereferences the
            // pointer.
            ASSERT_NE(obj, nullptr) << c.text;
            EXPECT_EQ(obj->Text(), QString::fromLatin1(c.found));
        } else {
            EXPECT_EQ(obj, nullptr) << c.text;
        }
    }
}

TEST(Pages, SelectAllAndClearSelection)
{
    Fixture f;
    TTestBox* a = AddBox(f.page, 0, 0, 10, 10);
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    TTestBox* row = AddBox(f.page, 0, 0, 5, 5, QString(), group);
    row->SetSelected(true);
    f.page->SelectAll();
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(group->Selected());
    // The row selected beforehand is still counted, next to the box and the group.
    EXPECT_EQ(f.page->SelectedCount(), 3);
    EXPECT_EQ(f.page->Select(a), 2) << "already selected: its index";
    f.page->ClearSelection();
    EXPECT_EQ(f.page->SelectedCount(), 0);
    EXPECT_FALSE(row->Selected());
    EXPECT_FALSE(a->Selected());
}

TEST(EntityMetadata, KeyMarksNumberKeysAndColumnsWhenThereAreSeveral)
{
    TvDBDEntityMetadata meta;
    auto key = [](QString name, QStringList cols) {
        auto k = std::make_unique<TvDBDKeyEntry>();
        k->Name = std::move(name);
        k->Columns = std::move(cols);
        return k;
    };
    meta.ForeignKeys.push_back(key("FK_A", {"ID", "CUST_ID"}));
    meta.ForeignKeys.push_back(key("FK_B", {"CUST_ID"}));
    meta.UniqueKeys.push_back(key("UQ", {"CODE"}));
    meta.Indices.push_back(key("IX", {"CODE", "NAME"}));
    meta.PrimaryKey = key("PK", {"ID"});
    struct Case {
        const char* column;
        const char* marks;
    };
    // A number after the kind gives the key's place and appears only when there are several of
    // that kind. A number after the dot gives the column's place in a key of several columns.
    // CUST_ID is second in the first foreign key and alone in the second, hence FK1.2 and FK2. The
    // primary key adds no mark, as ID shows.
    const Case cases[] = {
        {"CUST_ID", "(FK1.2)(FK2)"}, {"ID", "(FK1.1)"}, {"CODE", "(AK)(IE.1)"},
        {"NAME", "(IE.2)"},          {"NOTE", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meta.KeyMarks(QString::fromLatin1(c.column)), QString::fromLatin1(c.marks))
            << c.column;

    EXPECT_EQ(meta.FindKeyByColumns({"ID"}), meta.PrimaryKey.get());
    EXPECT_EQ(meta.FindKeyByColumns({"CODE"}), meta.UniqueKeys[0].get());
    EXPECT_EQ(meta.FindKeyByColumns({"code"}), nullptr) << "names compare case-sensitively";
    // Repeating a column does not match the one-column primary key, although each name belongs to
    // it.
    EXPECT_EQ(meta.FindKeyByColumns({"ID", "ID"}), nullptr);
    EXPECT_EQ(meta.FindForeignKey("FK_B"), meta.ForeignKeys[1].get());
    EXPECT_TRUE(meta.IsInForeignKey("CUST_ID"));
    // ID is in the primary key, which does not count as a unique key here.
    EXPECT_FALSE(meta.IsInUniqueKey("ID"));

    TvDBDColumnEntry optional;
    optional.Name = "NOTE";
    meta.MarkOptional = true;
    EXPECT_EQ(meta.OptionalMark(optional), QStringLiteral("(O)"));
    optional.NotNull = true;
    EXPECT_EQ(meta.OptionalMark(optional), QString());
    // NotNull is reset so that only the ptOut kind can suppress the mark.
    optional.NotNull = false;
    optional.Kind = ptOut;
    EXPECT_EQ(meta.OptionalMark(optional), QString());
    meta.Clear();
    EXPECT_EQ(meta.PrimaryKey, nullptr);
    EXPECT_EQ(meta.ForeignKeyCount(), 0);
}
