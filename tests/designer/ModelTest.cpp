// The model: scaling, options, pages, the object adder and undo.
#include "tests/designer/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::testing;

namespace {

// The window joins before the page is made current and is never given a page directly, so in these
// tests it gets its page from the model.
struct Fixture {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;
    TRecordingWindow window;

    Fixture() : page(model.NewPage())
    {
        model.AddWindow(&window);
        model.SetCurrentPage(page);
    }
    ~Fixture() { model.RemoveWindow(&window); }
};

} // namespace

TEST(Scaling, LogicalAndDevicePixelsRoundHalvesToEven)
{
    // Zoom is a percentage: LtoD is value * zoom / 100 and DtoL is value * 100 / zoom. An exact
    // half goes to the even neighbour, so 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. The two are
    // therefore not exact inverses: at zoom 5, 10 becomes 0.
    struct Case {
        int zoom;
        int32_t value;
        int32_t ltod, dtol;
    };
    const Case cases[] = {
        {5, 10, 0, 200},                       // 0.5 -> 0
        {5, 30, 2, 600},                       // 1.5 -> 2
        {5, 50, 2, 1000},                      // 2.5 -> 2
        {5, 1, 0, 20},      {33, 50, 16, 152}, // 16.5 -> 16; 151.5 -> 152
        {33, 150, 50, 455},                    // 49.5 -> 50; 454.55 -> 455
        {33, 1, 0, 3},                         // 0.33; 3.03
        {50, 1, 0, 2},                         // 0.5 -> 0
        {50, 3, 2, 6},                         // 1.5 -> 2
        {50, 5, 2, 10},                        // 2.5 -> 2
        {50, -3, -2, -6},                      // -1.5 -> -2
        {150, 1, 2, 1},                        // 1.5 -> 2; 0.67 -> 1
        {150, 3, 4, 2},                        // 4.5 -> 4
        {150, 5, 8, 3},                        // 7.5 -> 8; 3.33 -> 3
        {1000, 1, 10, 0},                      // 0.1 -> 0
        {1000, 5, 50, 0},                      // 0.5 -> 0
        {1000, 15, 150, 2},                    // 1.5 -> 2
        {1000, 25, 250, 2},                    // 2.5 -> 2
    };
    for (const Case& c : cases) {
        // Both origins are zero, so only the scaling and its rounding are tested.
        const TvDBDScalingSystem s(c.zoom, 0, 0);
        EXPECT_EQ(s.LtoD(c.value), c.ltod) << "LtoD zoom " << c.zoom << " of " << c.value;
        EXPECT_EQ(s.DtoL(c.value), c.dtol) << "DtoL zoom " << c.zoom << " of " << c.value;
    }
}

TEST(Scaling, OriginsShiftDevicePoints)
{
    const TvDBDScalingSystem s(150, 10, 20);
    // Origins are in device pixels and are subtracted after rounding: 3 * 1.5 = 4.5 gives 4, less
    // 10 is -6.
    EXPECT_EQ(s.LtoDPoint(QPoint(3, 5)), QPoint(4 - 10, 8 - 20));
    // On the way back the origin is added first: -6 + 10 = 4, and 4 / 1.5 = 2.67 gives 3.
    EXPECT_EQ(s.DtoLPoint(QPoint(-6, -12)), QPoint(3, 5));
    EXPECT_EQ(s.LtoDRect(TvDBDRect(0, 0, 100, 100)), TvDBDRect(-10, -20, 140, 130));
    EXPECT_EQ(s.DtoLRect(TvDBDRect(-10, -20, 140, 130)), TvDBDRect(0, 0, 100, 100));
    const TvDBDScalingSystem half(50, 15, 25);
    // The same origin in logical units: 15 device pixels at 50 % are 30.
    EXPECT_EQ(half.OriginXL(), 30);
    EXPECT_EQ(half.OriginYL(), 50);
    QPoint points[] = {{2, 4}, {40, 60}};
    // The points are converted in place, so the array holds device points afterwards.
    half.LtoDPoints(points, 2);
    EXPECT_EQ(points[0], QPoint(1 - 15, 2 - 25));
    EXPECT_EQ(points[1], QPoint(20 - 15, 30 - 25));
}

TEST(ModelOptions, TheLooksAreTheDefaultsOfTheFourteenKinds)
{
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page = model.NewPage();
    // The page's options are checked along with the model's, because they are a separate copy and
    // must carry all the looks too.
    for (TvDBDCustomModelOptions* options : {model.Options(), page->Options()})
        for (int i = 0; i < vdbdObjectTypeCount; ++i) {
            TvDBDObjectAttr expected;
            SetDefaultObjectAttr(&expected, TvDBDObjectType(i));
            EXPECT_TRUE(*options->ObjectAttr(TvDBDObjectType(i)) == expected)
                << TvDBDCustomModelOptions::ObjectTypeName(TvDBDObjectType(i)).toStdString();
        }
    EXPECT_EQ(TvDBDCustomModelOptions::ObjectTypeName(vdbdWorkspace), QStringLiteral("Page"));
    EXPECT_EQ(TvDBDCustomModelOptions::ObjectTypeName(vdbdComment), QStringLiteral("Comment"));
}

TEST(ModelOptions, GridSizesOutsideTheRangeAreRefused)
{
    // Both limits belong to the accepted range, so 0 and 200 pass while -1 and 201 are refused,
    // each with a message that names the axis.
    struct Case {
        bool x;
        int value;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {true, 201, "GridXSize must be <=200"},
        {false, 201, "GridYSize must be <=200"},
        {true, -1, "GridXSize must be >=0"},
        {false, -1, "GridYSize must be >=0"},
        {true, 0, nullptr},
        {false, 200, nullptr},
        {true, 200, nullptr},
        {false, 0, nullptr},
    };
    for (const Case& c : cases) {
        TvDBDCustomModel model;
        TvDBDCustomModelOptions* options = model.Options();
        // The pair of lambdas picks the axis, so one body serves both setters.
        auto set = [&] { c.x ? options->SetGridXSize(c.value) : options->SetGridYSize(c.value); };
        auto get = [&] { return c.x ? options->GetGridXSize() : options->GetGridYSize(); };
        if (c.message) {
            try {
                set();
                // This is reached only when the setter did not throw. An exception of another type
                // is not caught here and fails the test as well.
                ADD_FAILURE() << "accepted " << c.value;
            } catch (const EvDBDOptionsError& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
            }
            // 10 is the size the options start with, so the range has to be checked before the
            // value is stored.
            EXPECT_EQ(get(), 10) << "left unchanged";
        } else {
            set();
            EXPECT_EQ(get(), c.value);
        }
    }
}

TEST(ModelOptions, GridChangesOfAPageRepaintIt)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    box->DoChangedCount = 0;
    f.window.Reset();
    f.page->Options()->SetGridXSize(20);
    // The objects on the page are told too, through the cfOptions flag, and not only the window.
    EXPECT_EQ(box->LastFlags & cfOptions, cfOptions);
    EXPECT_GE(f.window.WholeInvalidations, 1);
    f.window.Reset();
    // The page took its copy of the options when it was created, so a later change to the model's
    // options neither reaches it nor repaints it.
    f.model.Options()->SetGridXSize(30);
    EXPECT_EQ(f.window.WholeInvalidations, 0) << "the model's own options have no page";
    f.page->Options()->ObjectAttr(vdbdTable)->SetBackgroundColor(0x00FF00);
    EXPECT_GE(f.window.WholeInvalidations, 1) << "a look change repaints too";
}

// A setter given the value the options hold repaints nothing; another value repaints the page.
TEST(ModelOptions, OnlyAChangedValueRepaintsThePage)
{
    Fixture f;
    TvDBDCustomModelOptions* o = f.page->Options();
    struct Case {
        const char* name;
        std::function<void(bool change)> set;
    };
    // For the flags, change != current gives the value to set. If the flag is true, a change of
    // false yields true, the same value, and a change of true yields false, the opposite. No row
    // has to know the default.
    const Case cases[] = {
        {"DrawGrid", [o](bool change) { o->SetDrawGrid(change != o->GetDrawGrid()); }},
        {"DrawPageBounds",
         [o](bool change) { o->SetDrawPageBounds(change != o->GetDrawPageBounds()); }},
        {"GridXSize", [o](bool change) { o->SetGridXSize(o->GetGridXSize() + (change ? 5 : 0)); }},
        {"GridYSize", [o](bool change) { o->SetGridYSize(o->GetGridYSize() + (change ? 5 : 0)); }},
    };
    for (const Case& c : cases) {
        f.window.Reset();
        // The unchanged value goes first. It must leave the counter at zero, so no reset is needed
        // before the changed one.
        c.set(false);
        EXPECT_EQ(f.window.WholeInvalidations, 0) << c.name;
        c.set(true);
        EXPECT_GE(f.window.WholeInvalidations, 1) << c.name;
    }
}

TEST(ModelOptions, SnapsToTheNearestGridLine)
{
    struct Case {
        int grid;
        bool snap;
        int32_t in, out;
    };
    // The rows fit adding (grid - 1) / 2 and cutting the sum to a multiple of the grid towards
    // zero. With grid 10, 15 + 4 = 19 gives 10, 16 + 4 = 20 gives 20 and -16 + 4 = -12 gives -10.
    // With grid 7, 11 + 3 = 14 stays 14. A grid of 0 has no lines and cannot be divided by, so the
    // value comes back as it was.
    const Case cases[] = {
        {10, true, 14, 10}, {10, true, 15, 10}, {10, true, 16, 20},   {10, true, -4, 0},
        {10, true, -6, 0},  {10, true, 30, 30}, {10, true, -16, -10}, {10, false, 14, 14},
        {0, true, 14, 14},  {0, true, -6, -6},  {0, true, 0, 0},      {7, true, 11, 14},
    };
    for (const Case& c : cases) {
        TvDBDCustomModel model;
        TvDBDCustomModelPage* page = model.NewPage();
        page->Options()->SetGridXSize(c.grid);
        page->Options()->SetGridYSize(c.grid);
        page->Options()->SetSnapToGrid(c.snap);
        EXPECT_EQ(page->SnapX(c.in), c.out) << "grid " << c.grid << " x " << c.in;
        EXPECT_EQ(page->SnapY(c.in), c.out) << "grid " << c.grid << " y " << c.in;
    }
}

TEST(ModelOptions, PagesStartAsACopyOfTheModelsOptions)
{
    TvDBDCustomModel model;
    // These are set before the page exists, because the copy is taken when the page is created.
    model.Options()->SetGridXSize(25);
    model.Options()->SetBringFocusedToFront(true);
    model.Options()->ObjectAttr(vdbdView)->SetPenColor(0x0000FF);
    model.PrintOptions()->Zoom = 80;
    TvDBDCustomModelPage* page = model.NewPage();
    EXPECT_EQ(page->Options()->GetGridXSize(), 25);
    EXPECT_TRUE(page->Options()->GetBringFocusedToFront());
    EXPECT_EQ(page->Options()->ObjectAttr(vdbdView)->GetPenColor(), 0x0000FF);
    EXPECT_EQ(page->PrintOptions()->Zoom, 80);
    // The owner is not part of the copy: the page's options must point to their own page, or their
    // changes would repaint nothing.
    EXPECT_EQ(page->Options()->Page(), page);
    EXPECT_EQ(page->Name(), QStringLiteral("New page"));
}

TEST(ModelOptions, PrintPageCountsComeFromTheLayout)
{
    Fixture f;
    int calls = 0;
    // The layout function is set for the whole process and not for one model. This one captures a
    // local variable by reference, so it must not stay installed after the test.
    SetvDBDPrintLayoutFunc([&](TvDBDCustomModelPage*, const TPrintOptions&, bool) {
        ++calls;
        return TvDBDPrintLayout{3, 2, 700, 1000};
    });
    TvDBDCustomModelOptions* options = f.page->Options();
    // The result says whether the counts changed. The first argument forces a new calculation even
    // when the counts are known.
    EXPECT_TRUE(options->UpdatePrintPageCount(false, true));
    EXPECT_EQ(options->PrintPagesX, 3);
    EXPECT_EQ(options->PrintStepY, 1000);
    EXPECT_FALSE(options->UpdatePrintPageCount(false, true)) << "known and fresh";
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(options->UpdatePrintPageCount(true, true)) << "forced, the same counts";
    EXPECT_EQ(calls, 2);

    // A printer error is swallowed even though the second argument is false. The counts fall from
    // 3 to 0, which is a change, so the call still returns true.
    SetvDBDPrintLayoutFunc(
        [](TvDBDCustomModelPage*, const TPrintOptions&, bool) -> TvDBDPrintLayout {
            throw EvDBDPrinterError(QStringLiteral("no printer"));
        });
    EXPECT_TRUE(options->UpdatePrintPageCount(true, false)) << "a printer error is swallowed";
    EXPECT_EQ(options->PrintPagesX, 0);
    SetvDBDPrintLayoutFunc(
        [](TvDBDCustomModelPage*, const TPrintOptions&, bool) -> TvDBDPrintLayout {
            throw Exception(QStringLiteral("layout"));
        });
    // The second argument decides about other exceptions: true swallows them and false lets them
    // through. The counts are zero after either.
    EXPECT_NO_THROW(options->UpdatePrintPageCount(true, true));
    EXPECT_THROW(options->UpdatePrintPageCount(true, false), Exception);
    EXPECT_EQ(options->PrintStepX, 0);
    // An empty function takes the local one out again.
    SetvDBDPrintLayoutFunc({});
}

TEST(Model, AnObjectAddedByAClickIsHiddenByOneUndo)
{
    Fixture f;
    int changed = 0, destroyed = 0;
    // Setting the adder and dropping it each report a change, hence the 2 expected below.
    f.model.ObjAdderChanged = [&](QObject*) { ++changed; };
    f.model.ObjAdderDestroyed = [&](QObject*) { ++destroyed; };
    f.model.SetAdder(TvDBDFloatObject::ClassOf<TTestBox>().NewAdder(&f.model));
    ASSERT_NE(f.model.Adder(), nullptr);

    // The shifted click must be ignored without using up the adder, since the next call goes
    // through it again.
    f.model.Adder()->MouseDown(&f.window, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier,
                               QPoint(120, 80), QPoint(120, 80), hkNone);
    EXPECT_EQ(f.page->ObjectCount(), 0) << "only a plain left click adds";
    // The adder is dropped during this very call, so from here on Adder() is null and must not be
    // called through.
    f.model.Adder()->MouseDown(&f.window, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                               QPoint(120, 80), QPoint(120, 80), hkNone);
    EXPECT_EQ(f.model.Adder(), nullptr) << "the adder is dropped";
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(changed, 2);
    ASSERT_EQ(f.page->ObjectCount(), 1);
    TvDBDFloatObject* obj = f.page->Objects(0);
    EXPECT_TRUE(obj->Visible());
    EXPECT_EQ(obj->GetBasePoint(), QPoint(120, 80));

    // Undoing an addition hides the object and does not free it. The pointer therefore stays
    // valid, and redo can show the same object at the same place.
    EXPECT_EQ(f.model.Undo(), 1);
    EXPECT_FALSE(obj->Visible());
    EXPECT_EQ(f.model.Undo(), 0) << "the history held only that group";
    EXPECT_EQ(f.model.Redo(), 1);
    EXPECT_TRUE(obj->Visible());
    EXPECT_EQ(obj->GetBasePoint(), QPoint(120, 80));
    EXPECT_EQ(f.model.Redo(), 0);
}

TEST(Model, AGroupOfChangesUndoesInOneStep)
{
    Fixture f;
    TTestBox* boxes[] = {AddBox(f.page, 0, 0, 10, 10), AddBox(f.page, 20, 0, 10, 10),
                         AddBox(f.page, 40, 0, 10, 10)};
    TTestBox* lone = AddBox(f.page, 60, 0, 10, 10);
    lone->SetBrushColor(0x010101);
    // The entries recorded between the two calls form one step. The history is then the lone box
    // and a group of three.
    f.model.SetUndoGrouping(true);
    for (TTestBox* box : boxes)
        box->SetBrushColor(0x00FF00);
    f.model.SetUndoGrouping(false);

    // Undo returns the number of records applied, not of steps, so the group gives 3 and the lone
    // entry further down gives 1.
    EXPECT_EQ(f.model.Undo(), 3);
    for (TTestBox* box : boxes)
        EXPECT_EQ(box->GetBrushColor(), clWhite);
    EXPECT_EQ(lone->GetBrushColor(), 0x010101) << "the ungrouped entry before is a step of its own";
    EXPECT_EQ(f.model.Redo(), 3);
    for (TTestBox* box : boxes)
        EXPECT_EQ(box->GetBrushColor(), 0x00FF00);
    EXPECT_EQ(f.model.Undo(), 3);
    EXPECT_EQ(f.model.Undo(), 1);
    EXPECT_EQ(lone->GetBrushColor(), clWhite);
}

// A step of many records repaints each window whole, once, instead of each object's parts:
// a dirty region of thousands of parts costs more than the paint.
TEST(Model, AReplayedStepRepaintsTheWindowWholeOnce)
{
    Fixture f;
    std::vector<TTestBox*> boxes;
    for (int i = 0; i < 100; ++i)
        boxes.push_back(AddBox(f.page, (i % 10) * 20, (i / 10) * 20, 10, 10));
    // The snapshots are taken by hand through OnBeforeChange, because MoveTo records none. The
    // moves come after the group is closed, so the single step holds the old place of all 100
    // boxes.
    f.model.SetUndoGrouping(true);
    for (TTestBox* box : boxes)
        box->OnBeforeChange(box);
    f.model.SetUndoGrouping(false);
    for (TTestBox* box : boxes)
        box->MoveTo(box->GetBasePoint() + QPoint(300, 0));
    // The X is that of the first box, which starts at 0 and is moved to 300: undo must bring back
    // 0 and redo 300.
    const struct {
        const char* What;
        int (TvDBDCustomModel::*Step)();
        int X;
    } steps[] = {{"undo", &TvDBDCustomModel::Undo, 0}, {"redo", &TvDBDCustomModel::Redo, 300}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.What);
        f.window.Reset();
        EXPECT_EQ((f.model.*step.Step)(), 100);
        EXPECT_EQ(boxes.front()->GetBasePoint().x(), step.X);
        EXPECT_EQ(f.window.InvalidateCount, 0);
        EXPECT_EQ(f.window.WholeInvalidations, 1);
    }
    // The whole-window repaint must end with the step, or later single changes would go on
    // repainting everything.
    f.window.Reset();
    boxes.front()->MoveTo(QPoint(500, 500));
    EXPECT_GT(f.window.InvalidateCount, 0) << "a single change repaints its parts again";
    EXPECT_EQ(f.window.WholeInvalidations, 0);
}

TEST(Model, APushAfterTwoUndosDropsTheRedoTail)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    // Each entry keeps the colour before its change: white, 1, 2 and 3. Two undos therefore bring
    // back 3 and then 2.
    for (TColor c : {0x000001, 0x000002, 0x000003, 0x000004})
        box->SetBrushColor(c);
    ASSERT_EQ(f.model.UndoCount(), 4);
    f.model.Undo();
    f.model.Undo();
    EXPECT_EQ(box->GetBrushColor(), 0x000002);
    EXPECT_TRUE(f.model.CanRedo());
    // The position is the index of the last step done. It was 3, and the two undos moved it to 1.
    // The new entry replaces those at 2 and 3, so the count is 3 and the position 2.
    box->SetFontColor(0x0000FF);
    EXPECT_EQ(f.model.UndoCount(), 3);
    EXPECT_EQ(f.model.UndoPos(), 2);
    EXPECT_FALSE(f.model.CanRedo());
    EXPECT_EQ(f.model.Redo(), 0);
}

// Dropping the steps from N on keeps the earlier ones as they stand: done steps undo, undone
// ones below N redo, a group stays one step, and the drop itself replays nothing.
TEST(Model, ClearUndoFromKeepsTheStepsBelow)
{
    // undosBefore moves the position back before the drop at index from. In the second row two
    // undos leave position 0 and box colour 1; dropping step 2 keeps step 1 undone, so a redo
    // brings colour 3. In the first row nothing was undone, so the box keeps colour 4 although
    // that step is gone, and the next undo goes straight to 1. An index past the end, like 9,
    // drops nothing.
    struct Case {
        int undosBefore;
        int from;
        int count;
        int pos;
        bool canRedo;
        int stepApplies; // by a redo where one is left, else by an undo
        TColor boxAfterStep;
    };
    // Steps: {box 1, other 2} as one group, box 3, box 4.
    const Case cases[] = {
        {0, 2, 2, 1, false, 1, 0x000001}, {2, 2, 2, 0, true, 1, 0x000003},
        {3, 2, 2, -1, true, 2, 0x000001}, {0, 0, 0, -1, false, 0, 0x000004},
        {0, 9, 3, 2, false, 1, 0x000003},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "undos " << k.undosBefore << " from " << k.from);
        Fixture f;
        TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
        TTestBox* other = AddBox(f.page, 20, 0, 10, 10);
        f.model.SetUndoGrouping(true);
        box->SetBrushColor(0x000001);
        other->SetBrushColor(0x000002);
        f.model.SetUndoGrouping(false);
        box->SetBrushColor(0x000003);
        box->SetBrushColor(0x000004);
        ASSERT_EQ(f.model.UndoCount(), 3);
        for (int i = 0; i < k.undosBefore; ++i)
            f.model.Undo();
        // The colour is noted so that the check after the drop can show that nothing was replayed.
        const TColor kept = box->GetBrushColor();
        f.model.ClearUndoFrom(k.from);
        EXPECT_EQ(box->GetBrushColor(), kept);
        EXPECT_EQ(f.model.UndoCount(), k.count);
        EXPECT_EQ(f.model.UndoPos(), k.pos);
        EXPECT_EQ(f.model.CanRedo(), k.canRedo);
        EXPECT_EQ(k.canRedo ? f.model.Redo() : f.model.Undo(), k.stepApplies);
        EXPECT_EQ(box->GetBrushColor(), k.boxAfterStep);
        if (k.count == 0)
            continue;
        // Walking all the way down to white proves that the steps kept still hold their old
        // records, including the group's second box.
        while (f.model.CanUndo())
            f.model.Undo();
        EXPECT_EQ(box->GetBrushColor(), clWhite);
        EXPECT_EQ(other->GetBrushColor(), clWhite);
    }
}

TEST(Model, KeyedEntriesFindTheirObjectAgainAfterReCreation)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    // The key is what joins an entry to an object once the original is gone; the new box below
    // gets the same one.
    box->Key = QStringLiteral("CUSTOMER");
    box->SetBrushColor(0x00FF00);
    box->Free();
    TTestBox* other = AddBox(f.page, 90, 90, 10, 10);
    other->Key = QStringLiteral("ORDERS");
    TTestBox* again = AddBox(f.page, 50, 50, 10, 10);
    again->Key = QStringLiteral("CUSTOMER");
    // With the hook off, the new colour leaves no entry. Otherwise the undo below would take back
    // that change and never reach the entry of the freed box. The hook is put back afterwards.
    for (TTestBox* b : {other, again}) {
        const auto saved = b->OnBeforeChange;
        b->OnBeforeChange = nullptr;
        b->SetBrushColor(0x0000FF);
        b->OnBeforeChange = saved;
    }

    // The entry restores the whole state and not just the colour, so the new box also moves from
    // (50, 50) to the old box's (0, 0).
    EXPECT_EQ(f.model.Undo(), 1);
    EXPECT_EQ(again->GetBrushColor(), clWhite)
        << "the entry of the freed object reaches the new one";
    EXPECT_EQ(again->GetBasePoint(), QPoint(0, 0));
    EXPECT_EQ(other->GetBrushColor(), 0x0000FF);
    EXPECT_EQ(f.model.Redo(), 1);
    // Undo noted the state it replaced. Redo therefore gives the new box its own colour and place
    // back, not the colour that the freed box had last.
    EXPECT_EQ(again->GetBrushColor(), 0x0000FF);
    EXPECT_EQ(again->GetBasePoint(), QPoint(50, 50));
}

TEST(Model, EntriesOfAFreedUnkeyedObjectAreSkipped)
{
    Fixture f;
    TTestBox* gone = AddBox(f.page, 0, 0, 10, 10);
    TTestBox* kept = AddBox(f.page, 20, 0, 10, 10);
    kept->SetBrushColor(0x000001);
    gone->SetBrushColor(0x000002);
    gone->Free();
    int notified = 0;
    // The handler is attached only now, so the two recorded changes and the freeing do not count.
    f.model.OnUndoChanged = [&](TvDBDCustomModel*) { ++notified; };
    // An undo that applies nothing says nothing; a redo tells every time.
    struct Step {
        bool undo;
        int applied;
        int notified;
    };
    // The entry of the freed box is the newest. The first undo meets it and applies nothing, the
    // second restores the kept box, the first redo applies that again and the last one meets the
    // freed box's entry.
    const Step steps[] = {{true, 0, 0}, {true, 1, 1}, {false, 1, 2}, {false, 0, 3}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.undo ? f.model.Undo() : f.model.Redo(), s.applied);
        EXPECT_EQ(notified, s.notified);
        if (s.undo && s.applied) {
            EXPECT_EQ(kept->GetBrushColor(), clWhite);
        }
    }
}

TEST(Model, EntriesOfObjectsFreedWithTheirPageAreSkipped)
{
    Fixture f;
    // The kept box lives on this second page, so clearing the first must leave it and its entry
    // alone.
    TvDBDCustomModelPage* other = f.model.NewPage();
    TTestBox* first = AddBox(f.page, 0, 0, 10, 10);
    TTestBox* second = AddBox(f.page, 20, 0, 10, 10);
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    group->SetVisible(true);
    TTestBox* row = AddBox(f.page, 0, 0, 5, 5, QString(), group);
    TTestBox* kept = AddBox(other, 0, 0, 10, 10);
    // The entries alternate between freed and surviving objects, and one belongs to a child of a
    // group. A skipped entry still uses up a step of its own, so the calls below return 0, 1, 0
    // and 0 on the way back and 0, 0 and 1 on the way forward.
    first->SetBrushColor(0x000001);
    row->SetBrushColor(0x000002);
    kept->SetBrushColor(0x000003);
    second->SetBrushColor(0x000004);
    f.page->Clear();
    EXPECT_EQ(f.page->ObjectCount(), 0);
    EXPECT_EQ(f.page->AllObjects().Count(), 0);
    // Children have to leave the model's list together with their group, or the row would still be
    // found here.
    ASSERT_EQ(f.model.AllObjects().Count(), 1);
    EXPECT_EQ(f.model.AllObjects()[0], kept);
    EXPECT_EQ(f.model.Undo(), 0) << "the second box's entry";
    EXPECT_EQ(f.model.Undo(), 1);
    EXPECT_EQ(kept->GetBrushColor(), clWhite);
    EXPECT_EQ(f.model.Undo(), 0) << "the row's entry";
    EXPECT_EQ(f.model.Undo(), 0) << "the first box's entry";
    EXPECT_EQ(f.model.Redo(), 0);
    EXPECT_EQ(f.model.Redo(), 0);
    EXPECT_EQ(f.model.Redo(), 1);
    EXPECT_EQ(kept->GetBrushColor(), 0x000003);
}

TEST(Model, UndoChangesNothingWhileDisabledAndSkipsLinkedRecording)
{
    Fixture f;
    TTestBox* box = AddBox(f.page, 0, 0, 10, 10);
    f.model.UndoDisabled = true;
    // The colour changes as usual but is not recorded, and enabling undo again does not make up
    // for it.
    box->SetBrushColor(0x00FF00);
    f.model.UndoDisabled = false;
    EXPECT_EQ(f.model.UndoCount(), 0);
    int notified = 0;
    f.model.OnUndoChanged = [&](TvDBDCustomModel*) { ++notified; };
    box->SetVisible(false);
    EXPECT_EQ(f.model.UndoCount(), 1);
    EXPECT_EQ(notified, 1);
    // The entry holds the state before the change, when the box was still visible.
    EXPECT_TRUE(f.model.UndoEntry(0).Visible);
}

TEST(Model, DeletingPagesChoosesTheNextCurrentPage)
{
    // When the current page goes, the first of the remaining pages takes over, so deleting page 0
    // makes page 1 current. Deleting any other page leaves the choice alone.
    struct Case {
        int current;
        int deleted;
        int expected; // index in the original list, -1 none
    };
    const Case cases[] = {
        {1, 1, 0}, // the middle one: the first remaining page
        {2, 2, 0},
        {0, 0, 1},
        {0, 2, 0}, // not the current one: the current page stays
    };
    for (const Case& c : cases) {
        Fixture f;
        TvDBDCustomModelPage* pages[] = {f.page, f.model.NewPage(), f.model.NewPage()};
        f.model.SetCurrentPage(pages[c.current]);
        int unregistered = 0;
        f.model.OnPageBeforeUnregister = [&](TvDBDCustomModelPage* p) {
            // The comparison adds 1 only for the page being deleted, so the sum also proves that
            // no event for it came twice.
            unregistered += p == pages[c.deleted];
        };
        f.model.DeletePage(pages[c.deleted]);
        EXPECT_EQ(f.model.PageCount(), 2);
        EXPECT_EQ(unregistered, 1);
        EXPECT_EQ(f.model.CurrentPage(), pages[c.expected])
            << "current " << c.current << " deleted " << c.deleted;
        // The window has to follow, or it would keep pointing at a deleted page.
        EXPECT_EQ(f.window.Page, pages[c.expected]);
    }
    Fixture f;
    // With the last page gone there is nothing to fall back on, so both the model and the window
    // must end with null.
    f.model.DeletePage(f.page);
    EXPECT_EQ(f.model.PageCount(), 0);
    EXPECT_EQ(f.model.CurrentPage(), nullptr);
    EXPECT_EQ(f.window.Page, nullptr);
}

TEST(Model, PageEventsAndOrder)
{
    Fixture f;
    std::vector<QString> log;
    // The handler is attached after the fixture made its page, so only the second page is logged.
    f.model.OnPageAfterRegister = [&](TvDBDCustomModelPage* p) {
        log.push_back("register " + p->Name());
    };
    f.model.OnPagesSetChanged = [&](QObject*) { log.push_back(QStringLiteral("set")); };
    f.model.OnPageNameChanged = [&](TvDBDCustomModelPage* p) {
        log.push_back("name " + p->Name());
    };
    TvDBDCustomModelPage* second = f.model.NewPage();
    second->SetName(QStringLiteral("Orders"));
    // The same name again is no change and adds nothing to the log.
    second->SetName(QStringLiteral("Orders"));
    f.model.MovePage(1, 0);
    EXPECT_EQ(f.model.Page(0), second);
    EXPECT_EQ(log, (std::vector<QString>{"register New page", "set", "name Orders", "set"}));

    log.clear();
    // The lock holds back only the notice about the set of pages. Registration is still reported
    // at once, and EndUpdate then sends the notice.
    f.model.BeginUpdate();
    f.model.NewPage();
    EXPECT_EQ(log, (std::vector<QString>{"register New page"}))
        << "no set notification while updating";
    f.model.EndUpdate();
    EXPECT_EQ(log.back(), QStringLiteral("set"));

    QStringList tabs;
    std::vector<TvDBDCustomModelPage*> objects;
    f.model.FillTabs(tabs, objects);
    // Tabs follow the order after the move, so the renamed page comes first, and each entry lines
    // up with its page in the objects list.
    EXPECT_EQ(tabs, (QStringList{"Orders", "New page", "New page"}));
    EXPECT_EQ(objects[0], second);
}

TEST(Model, LocateObjectSelectsOnEveryPageAndShowsTheLastOne)
{
    Fixture f;
    TvDBDCustomModelPage* second = f.model.NewPage();
    TvDBDCustomModelPage* third = f.model.NewPage();
    // The text is what gets searched, ignoring case: "cust" finds CUSTOMER and CUSTOMS but not
    // ORDERS.
    TTestBox* orders = AddBox(f.page, 0, 0, 10, 10, QStringLiteral("ORDERS"));
    orders->SetSelected(true);
    TTestBox* customer = AddBox(second, 3000, 4000, 10, 10, QStringLiteral("CUSTOMER"));
    TTestBox* customs = AddBox(third, 0, 0, 10, 10, QStringLiteral("CUSTOMS"));
    TvDBDPageViewPort* port = second->AddViewPort(QStringLiteral("Main"), 50, 0, 0);

    // With true the search stays on the current page, which has no match. The old selection is
    // cleared all the same.
    EXPECT_FALSE(f.model.LocateObject(QStringLiteral("cust"), true));
    EXPECT_EQ(f.model.CurrentPage(), f.page);
    EXPECT_FALSE(orders->Selected()) << "every page's selection is cleared";

    EXPECT_TRUE(f.model.LocateObject(QStringLiteral("cust"), false));
    EXPECT_TRUE(customer->Selected());
    EXPECT_TRUE(customs->Selected());
    // Both other pages have a match, and the later one becomes current.
    EXPECT_EQ(f.model.CurrentPage(), third);
    // The view port is at 50 %, so its origin is (3000 - 50) / 2 = 1475 across and (4000 - 50) / 2
    // = 1975 down.
    EXPECT_EQ(port->OriginX(), 1475) << "scrolled to the object less 50";
    EXPECT_EQ(port->OriginY(), 1975);

    orders->SetSelected(true);
    f.model.SetCurrentPage(f.page);
    // A current page that keeps a selection stays current.
    f.page->ClearSelection();
    AddBox(f.page, 0, 0, 5, 5, QStringLiteral("CUSTARD"));
    EXPECT_TRUE(f.model.LocateObject(QStringLiteral("CUST"), true));
    EXPECT_EQ(f.model.CurrentPage(), f.page);
}

TEST(Model, ScrollIntoViewMovesEveryViewPortUnlessTheMainOneShowsTheObject)
{
    struct Case {
        TvDBDRect visible; // of the window of view port 1
        bool scrolled;
    };
    // The box covers 1000 to 1015 across and 800 to 810 down. The visible area is shrunk by 8 on
    // each side before the test, so one that starts at 1015 counts only from 1023 and misses the
    // box.
    const Case cases[] = {
        {{0, 0, 400, 300}, true},        // the object lies outside
        {{900, 700, 1400, 1100}, false}, // inside the shrunk rectangle
        {{1015, 0, 1400, 1100}, true},   // touches only the 8-unit rim
    };
    for (const Case& c : cases) {
        TvDBDCustomModel model;
        TvDBDCustomModelPage* page = model.NewPage();
        model.SetCurrentPage(page);
        // The navigator joins first and the main window second. Only the main window's visible
        // area decides, but every view port is moved.
        TRecordingWindow navigator(QStringLiteral("Navigator"));
        TRecordingWindow main(QStringLiteral("Main"));
        navigator.DefZoom = 25;
        model.AddWindow(&navigator);
        model.AddWindow(&main);
        navigator.SetPage(page);
        main.SetPage(page);
        main.Visible = c.visible;
        TTestBox* box = AddBox(page, 1000, 800, 15, 10);
        box->ScrollIntoView();
        EXPECT_EQ(main.Port->OriginX(), c.scrolled ? 950 : 0);
        EXPECT_EQ(main.Port->OriginY(), c.scrolled ? 750 : 0);
        // The origin is scaled by each view port's own zoom, and the half 237.5 goes to the even
        // 238.
        EXPECT_EQ(navigator.Port->OriginX(), c.scrolled ? 238 : 0) << "LtoD at 25 % of 950 (237.5)";
        EXPECT_EQ(navigator.Refreshes, c.scrolled ? 1 : 0);
        // The windows are declared after the model and so are destroyed before it. They must leave
        // it first, or it would be left with pointers to dead windows.
        model.RemoveWindow(&navigator);
        model.RemoveWindow(&main);
    }
}
