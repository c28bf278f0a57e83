/*
 * Covers how child forms are placed and remembered: functions that fit, move, cascade and tile
 * rectangles, a child host that works with or without an MDI area, and a form storage that keeps
 * placement, properties and named values in a registry file. The rectangle functions are checked
 * against tables of fixed results, and the MDI test then uses the same functions to work out the
 * bounds it expects from the host. The storage round trip saves through one object and reads back
 * through the registry and a second form, so state cached in the first can't make it pass.
 */
#include "widgets/core/ChildHost.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/WindowState.h"

#include "platform/Registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

TEST(FormPlacement, BoundsFromALargerScreenAreFittedIntoTheArea)
{
    const QRect area(0, 0, 1400, 900);
    // Each side is first cut down to the area and then shifted inside. A width of 1438 becomes
    // 1400, which leaves only 0 for the left edge. With 1200 + 800 = 2000 the right edge is 600
    // too far, so the left edge moves from 1200 to 600.
    const struct {
        QRect bounds, fitted;
    } cases[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},     // inside: unchanged
        {{2, 2, 1438, 898}, {0, 2, 1400, 898}},         // wider than the screen
        {{1200, 700, 800, 600}, {600, 300, 800, 600}},  // off the right and bottom edges
        {{-300, -40, 500, 400}, {0, 0, 500, 400}},      // off the left and top edges
        {{-10, -10, 3000, 2000}, {0, 0, 1400, 900}},    // larger both ways
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitIntoArea(c.bounds, area), c.fitted) << c.bounds.x() << "," << c.bounds.y();
    // An empty area gives nothing to fit into, so the bounds come back unchanged.
    EXPECT_EQ(FitIntoArea(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}

TEST(FormPlacement, MovedIntoTheAreaBoundsKeepTheirSize)
{
    const QRect area(10, 20, 600, 400);
    // Only the position may change here. The area spans 10 to 610 across and 20 to 420 down, so a
    // window 200 wide goes back to 610 - 200 = 410 and one 100 high to 420 - 100 = 320.
    const struct {
        QRect bounds, moved;
    } cases[] = {
        {{50, 60, 200, 100}, {50, 60, 200, 100}},     // inside: unchanged
        {{500, 350, 200, 100}, {410, 320, 200, 100}}, // off the right and bottom edges
        {{0, 0, 200, 100}, {10, 20, 200, 100}},       // off the left and top edges
        {{300, 300, 900, 700}, {10, 20, 900, 700}},   // larger: the top left stays in the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveIntoArea(c.bounds, area), c.moved) << c.bounds.x() << "," << c.bounds.y();
}

TEST(ChildHost, CascadeAndTileFormulas)
{
    const QRect area(0, 0, 600, 400);
    struct Case {
        int count;
        bool horizontal;
        QList<QRect> tiles;
    };
    // Horizontal tiling gives full-width rows, the other kind full-height columns. The division
    // rounds down and the last tile takes the rest: 400 / 3 is 133, so the third row starts at 266
    // and is 134 high.
    const Case cases[] = {
        {1, true, {QRect(0, 0, 600, 400)}},
        {3, true, {QRect(0, 0, 600, 133), QRect(0, 133, 600, 133), QRect(0, 266, 600, 134)}},
        {3, false, {QRect(0, 0, 200, 400), QRect(200, 0, 200, 400), QRect(400, 0, 200, 400)}},
        {4, false, {QRect(0, 0, 150, 400), QRect(150, 0, 150, 400), QRect(300, 0, 150, 400), QRect(450, 0, 150, 400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(TileBounds(area, c.count, c.horizontal), c.tiles);
    }
    // Each window is two steps smaller than the area, 560 by 360, so the third one, shifted by 40,
    // ends exactly at the area's lower right corner.
    EXPECT_EQ(CascadeBounds(area, 3, 20),
              QList<QRect>({QRect(0, 0, 560, 360), QRect(20, 20, 560, 360), QRect(40, 40, 560, 360)}));
    EXPECT_TRUE(CascadeBounds(area, 0, 20).isEmpty());
}

TEST(ChildHost, MdiChildrenCascadedAndTiledMinimizedLeftOut)
{
    QWidget main;
    main.resize(800, 600);
    auto* area = new QMdiArea(&main);
    area->setGeometry(0, 0, 800, 600);
    TChildHost host(&main, area);
    main.show();
    QList<QWidget*> forms;
    for (int i = 0; i < 3; ++i) {
        auto* form = new QWidget;
        form->setObjectName(QStringLiteral("fmChild%1").arg(i));
        host.AddChild(form);
        host.SetChildCaption(form, QStringLiteral("Child %1").arg(i));
        host.ShowChild(form);
        forms.append(form);
    }
    ASSERT_TRUE(host.IsMDI());
    EXPECT_EQ(host.FrameOf(forms[0])->pos(), QPoint(1, 1));
    EXPECT_EQ(host.ChildCaption(forms[2]), QStringLiteral("Child 2"));

    const QRect client = host.ChildArea();
    // The cascade step is the caption height, so each window leaves the caption of the one below
    // it uncovered.
    const int step = host.CaptionHeight();
    host.Cascade(forms);
    const QList<QRect> cascade = CascadeBounds(client, 3, step);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.ChildBounds(forms[i]), cascade[i]) << i;
    // The last form in the list ends up active.
    EXPECT_EQ(area->activeSubWindow(), host.FrameOf(forms[2]));

    host.SetChildState(forms[1], wsMinimized);
    EXPECT_EQ(host.ChildState(forms[1]), wsMinimized);
    host.TileVertical(forms);
    // The minimized form takes no tile: the area is split in two, and the third form gets the
    // second half.
    const QList<QRect> tiles = TileBounds(client, 2, false);
    EXPECT_EQ(host.ChildBounds(forms[0]), tiles[0]);
    EXPECT_EQ(host.ChildBounds(forms[2]), tiles[1]);
    EXPECT_EQ(host.ChildState(forms[1]), wsMinimized);

    host.SetChildState(forms[0], wsMaximized);
    EXPECT_EQ(host.ChildState(forms[0]), wsMaximized);
    // Removing a child only takes it out of the host; the widget lives on, and the test deletes
    // it.
    host.RemoveChild(forms[2]);
    EXPECT_EQ(host.Children().size(), 2);
    delete forms[2];
}

TEST(ChildHost, FreeStyleChildrenAreOwnedTopLevelWindows)
{
    QWidget main;
    // Without an MDI area the host works in free style, where children are windows of their own.
    TChildHost host(&main, nullptr);
    auto* form = new QWidget;
    host.AddChild(form);
    EXPECT_FALSE(host.IsMDI());
    EXPECT_TRUE(form->isWindow());
    // The form is a window and still has a parent, so it is deleted along with the main widget.
    EXPECT_EQ(form->parentWidget(), &main);
    host.SetChildBounds(form, QRect(50, 60, 300, 200));
    host.ShowChild(form);
    // Only the size is compared, since the window system may choose another position for a
    // top-level window.
    EXPECT_EQ(host.ChildBounds(form).size(), QSize(300, 200));
    // No sub-window is wrapped around a free-style child, so it is its own frame.
    EXPECT_EQ(host.FrameOf(form), form);
}

namespace {

// Each test gets its own store file, which goes with the temporary directory.
class FormStorageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("registry.sqlite"); }
};

} // namespace

TEST_F(FormStorageTest, PlacementPropertiesAndValuesRoundTrip)
{
    QWidget form;
    form.setObjectName("fmSQLEditor");
    auto* panel = new QWidget(&form);
    panel->setObjectName("paResults");
    panel->resize(100, 140);
    form.setGeometry(40, 50, 500, 300);
    form.show();
    {
        TFormStorage storage(&form);
        storage.SetRegistryFile(file());
        storage.SetIniFileName("Software\\Tolv\\Harlock\\Forms");
        storage.SetIniSection("SQLEditor");
        // The name joins a child's object name and a property, so the child is found by name. The
        // second form needs a panel called paResults for the height to reach it.
        storage.SetStoredProps({"paResults.Height"});
        storage.AddStoredValue("WinState", 0);
        // Adding a value also gives its default. This one is never set afterwards, so the default
        // is what gets saved.
        storage.AddStoredValue("DBExplorerVisible", true);
        storage.AddStoredValue("LastSelectedDB", QString());
        storage.SetStoredValue("WinState", 2);
        storage.SetStoredValue("LastSelectedDB", "employee");
        storage.SaveFormPlacement();
        // Written straight into the section, outside the declared values, next to what the save
        // put there.
        storage.WriteInteger("MDI", 1);
    }
    TRegistry reg(file());
    // The ini file name serves as the key path and the section as the key below it.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Tolv\\Harlock\\Forms\\SQLEditor"));
    EXPECT_EQ(reg.ReadInteger("WinState"), 2);
    EXPECT_EQ(reg.ReadInteger("MDI"), 1);
    EXPECT_TRUE(reg.ReadBool("DBExplorerVisible"));
    EXPECT_EQ(reg.ReadWideString("LastSelectedDB"), QStringLiteral("employee"));
    EXPECT_EQ(reg.ReadInteger("paResults.Height"), 140);
    EXPECT_EQ(reg.ReadInteger("Width"), 500);

    QWidget other;
    other.setObjectName("fmSQLEditor");
    auto* otherPanel = new QWidget(&other);
    otherPanel->setObjectName("paResults");
    // A height other than the stored 140, so that the restore has something to change.
    otherPanel->resize(100, 20);
    other.show();
    TFormStorage back(&other);
    back.SetRegistryFile(file());
    back.SetIniFileName("Software\\Tolv\\Harlock\\Forms");
    back.SetIniSection("SQLEditor");
    back.SetStoredProps({"paResults.Height"});
    back.AddStoredValue("WinState", 0);
    back.AddStoredValue("LastSelectedDB", QString());
    back.AddStoredValue("GridMode", 1); // absent: its default
    int restored = 0;
    back.OnRestorePlacement = [&](TFormStorage*) { ++restored; };
    back.RestoreFormPlacement();
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(back.StoredValue("WinState").toInt(), 2);
    // Stored values are found whatever the case of their name.
    EXPECT_EQ(back.StoredValue("lastselecteddb").toString(), QStringLiteral("employee"));
    EXPECT_EQ(back.StoredValue("GridMode").toInt(), 1);
    EXPECT_EQ(otherPanel->height(), 140);
    EXPECT_EQ(other.geometry().size(), QSize(500, 300));
    EXPECT_EQ(back.ReadInteger("MDI", -1), 1);
    // The second argument comes back when nothing is stored under the name.
    EXPECT_EQ(back.ReadInteger("Missing", -1), -1);
}

TEST_F(FormStorageTest, StoredStyleDecidesWhetherPlacementIsTaken)
{
    struct Case {
        int storedMdi;
        bool mdiStyle, renaming, normal, usable;
    };
    // A placement counts only when the stored style, 1 for MDI and 0 for free, equals the current
    // one; -1 and 7 match neither. In MDI style a rename or a window that is not in its normal
    // state rules it out as well, while the last row shows that free style accepts a window that
    // is not normal.
    const Case cases[] = {
        {1, true, false, true, true},   {0, false, false, true, true}, {0, true, false, true, false},
        {1, false, false, true, false}, {-1, true, false, true, false}, {7, false, false, true, false},
        {1, true, true, true, false},   {1, true, false, false, false}, {0, false, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredPlacementUsable(c.storedMdi, c.mdiStyle, c.renaming, c.normal), c.usable)
            << c.storedMdi << c.mdiStyle << c.renaming << c.normal;

    // A window stored in free style and opened in MDI style gets the default bounds.
    QWidget main;
    auto* area = new QMdiArea(&main);
    area->setGeometry(0, 0, 700, 500);
    TChildHost host(&main, area);
    main.show();
    auto* form = new QWidget;
    host.AddChild(form);
    host.ShowChild(form);
    TFormStorage storage(nullptr, form);
    storage.SetRegistryFile(file());
    storage.SetIniFileName("Software\\Tolv\\Harlock\\Forms");
    storage.SetIniSection("Script");
    // The placement is written by hand and marked as free style, although the form sits in an MDI
    // host.
    TFormPlacement stored;
    stored.NormalBounds = QRect(300, 200, 250, 150);
    stored.Valid = true;
    storage.WritePlacement(stored);
    storage.WriteInteger("MDI", 0);
    // Kept to show that the form wasn't at the stored bounds to begin with, which would make the
    // check after the branch meaningless.
    const QRect before = host.ChildBounds(form);
    // A stored 0 against an MDI host is not usable, so the other branch runs and the form fills
    // the child area.
    if (StoredPlacementUsable(storage.ReadInteger("MDI", -1), host.IsMDI(), false, true))
        storage.RestoreFormPlacement();
    else
        host.SetChildBounds(form, host.ChildArea());
    EXPECT_NE(host.ChildBounds(form), QRect(300, 200, 250, 150));
    EXPECT_EQ(host.ChildBounds(form), host.ChildArea());
    EXPECT_NE(before, QRect(300, 200, 250, 150));
}

TEST_F(FormStorageTest, UnreadableLayoutGivesDefaults)
{
    {
        TRegistry reg(file());
        ASSERT_TRUE(reg.OpenKey("\\Forms\\Bad", true));
        // Text is put where numbers are expected.
        reg.WriteString("Left", QStringLiteral("x"));
        reg.WriteString("WinState", QStringLiteral("nine"));
    }
    QWidget form;
    form.setGeometry(10, 20, 200, 100);
    TFormStorage storage(&form);
    storage.SetRegistryFile(file());
    storage.SetIniFileName("Forms");
    storage.SetIniSection("Bad");
    storage.AddStoredValue("WinState", 0);
    // One unreadable coordinate, with the others absent, makes the whole placement invalid, and
    // the restore below then leaves the geometry alone.
    EXPECT_FALSE(storage.ReadPlacement().Valid);
    storage.RestoreFormPlacement();
    // The text doesn't read as a number, so the value keeps the default it was added with.
    EXPECT_EQ(storage.StoredValue("WinState").toInt(), 0);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 200, 100));
}

TEST(ChildHost, OnlyRegisteredChildrenReportActivation)
{
    // The explorer in MDI style is a plain child widget beside the MDI area: its focus is no
    // child activation, so the window manager's active window stays.
    QWidget main;
    main.resize(800, 600);
    auto* explorer = new QLineEdit(&main);
    explorer->setGeometry(0, 0, 200, 30);
    auto* area = new QMdiArea(&main);
    area->setGeometry(200, 0, 600, 600);
    TChildHost host(&main, area);
    QList<QWidget*> activated;
    QObject::connect(&host, &TChildHost::ChildActivated, [&](QWidget* w) { activated << w; });
    auto* editor = new QLineEdit;
    host.AddChild(editor);
    host.ShowChild(editor);
    main.show();
    // Qt gives keyboard focus only inside the active window, so the focus changes below need the
    // main window to be active.
    QApplication::setActiveWindow(&main);
    host.ActivateChild(editor);
    editor->setFocus();
    QCoreApplication::processEvents();
    explorer->setFocus();
    QCoreApplication::processEvents();
    // A single entry: giving focus to the child that is already active adds no second report, and
    // the explorer's focus adds none either.
    EXPECT_EQ(activated, QList<QWidget*>({editor}));
    int closed = 0;
    QObject::connect(&host, &TChildHost::ChildClosed, [&](QWidget*) { ++closed; });
    host.CloseChild(editor);
    EXPECT_EQ(closed, 1);
}

// Normal shows a hidden frame only when asked to; otherwise it only clears the state.
TEST(ChildHost, NormalStateOfAHiddenFrame)
{
    for (const bool showHidden : {true, false}) {
        QWidget frame;
        // Setting the state doesn't show the widget, so the frame is maximized and still hidden
        // when the call under test runs.
        frame.setWindowState(Qt::WindowMaximized);
        EXPECT_EQ(FrameWindowState(&frame), wsMaximized);
        ShowFrameInState(&frame, wsNormal, showHidden);
        EXPECT_EQ(frame.isVisible(), showHidden) << showHidden;
        EXPECT_EQ(FrameWindowState(&frame), wsNormal) << showHidden;
    }
}
