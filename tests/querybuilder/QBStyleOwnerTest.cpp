/*
 * Checks which widgets repaint, and how often, when a palette or style object changes.
 * ConnectQBPalette and ConnectQBStyle tie such an object to an Owner, whose three widgets count
 * their paint events, while OnChange counts the notifications separately. Painting happens later
 * through the event loop, so each test makes its change, calls Flush and only then reads the
 * counters.
 */
#include "querybuilder/QBStyleOwner.h"

#include "tests/support/Eventually.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

class PaintCounter : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

class Owner : public TQBStyleOwner {
public:
    PaintCounter Area;
    PaintCounter Where;
    PaintCounter Having;
    bool Loading = false;
    int Layouts = 0;

    // Loading stands for an owner that is not ready to paint. The tests switch it to show that
    // notifications go on while repaints stop.
    bool CanRepaintStyle() const override { return !Loading; }
    // The interface is const but hands out widgets that can be changed, hence the cast here and in
    // the panel list.
    QWidget* StyleWorkArea() const override { return const_cast<PaintCounter*>(&Area); }
    QList<QWidget*> StyleConditionPanels() const override
    {
        return {const_cast<PaintCounter*>(&Where), const_cast<PaintCounter*>(&Having)};
    }
    void StyleLayoutChanged() override { ++Layouts; }
};

class QBStyleOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (PaintCounter* w : {&FOwner.Area, &FOwner.Where, &FOwner.Having}) {
            w->resize(50, 50);
            // A hidden widget gets no paint events, so the counters would stay at zero without
            // this. Showing paints too, which is why Settle follows.
            w->show();
        }
        Settle();
    }
    // Lets pending paints happen, then starts counting afresh.
    void Settle()
    {
        Flush();
        for (PaintCounter* w : {&FOwner.Area, &FOwner.Where, &FOwner.Having})
            w->Paints = 0;
    }
    // The condition is never true, so the wait runs to its limit of 50 and pending paints get time
    // to arrive. A test that expects zero paints needs this full wait as well.
    void Flush() { harlock::test::Eventually([] { return false; }, 50); }

    Owner FOwner;
};

TEST_F(QBStyleOwnerTest, AssignNotifiesPerDifferingColourAndPaintsOnce)
{
    TQBPalette palette(&FOwner.Area);
    ConnectQBPalette(&palette, &FOwner);
    int changes = 0;
    palette.OnChange = [&](QObject*) { ++changes; };

    TQBPalette other;
    other.SetTableClient(clRed);
    other.SetItemText(clGreen);
    other.SetWorkSpace(clBlue);
    other.SetConditionUnderlineText(clBlue); // its writer never notifies
    palette.Assign(&other);
    // Four colours differ, but the underline colour does not notify, which leaves 3. Its value is
    // still copied, as the next check shows.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(palette.GetConditionUnderlineText(), clBlue);
    Flush();
    // Three changes give one paint, because Qt merges update requests that are pending for the
    // same widget.
    EXPECT_EQ(FOwner.Area.Paints, 1);
    EXPECT_EQ(FOwner.Where.Paints, 0);

    // The same colours again change nothing.
    palette.Assign(&other);
    EXPECT_EQ(changes, 3);
    Flush();
    EXPECT_EQ(FOwner.Area.Paints, 1);
}

TEST_F(QBStyleOwnerTest, ConditionColoursRepaintThePanels)
{
    TQBPalette palette(&FOwner.Area);
    ConnectQBPalette(&palette, &FOwner);
    palette.SetConditionText(clRed);
    Flush();
    EXPECT_EQ(FOwner.Where.Paints, 1);
    EXPECT_EQ(FOwner.Having.Paints, 1);
    EXPECT_EQ(FOwner.Area.Paints, 0);
}

TEST_F(QBStyleOwnerTest, PaletteWithoutOwnerOrWhileLoadingOnlyNotifies)
{
    TQBPalette loose;
    int changes = 0;
    loose.OnChange = [&](QObject*) { ++changes; };
    loose.SetTableClient(clRed);
    EXPECT_EQ(changes, 1);

    TQBPalette palette(&FOwner.Area);
    ConnectQBPalette(&palette, &FOwner);
    palette.OnChange = [&](QObject*) { ++changes; };
    FOwner.Loading = true;
    palette.SetTableClient(clRed);
    EXPECT_EQ(changes, 2);
    Flush();
    EXPECT_EQ(FOwner.Area.Paints, 0);
}

TEST_F(QBStyleOwnerTest, StylePropertiesRepaintWhatShowsThem)
{
    TQBStyle style(&FOwner.Area);
    ConnectQBStyle(&style, &FOwner);
    int changes = 0;
    style.OnChange = [&](QObject*) { ++changes; };

    const struct {
        const char* what;
        std::function<void()> change;
        int area;
        int panels;
        int layouts;
    } cases[] = {
        {"table style", [&] { style.SetTableStyle(TQBStyle::qtsStandard); }, 1, 0, 0},
        {"border kind", [&] { style.GetObjectStyle()->SetBorderKind(TQBObjectStyle::qbkSunken); }, 1, 0, 0},
        {"flat", [&] { style.GetObjectStyle()->SetFlat(false); }, 1, 0, 0},
        {"button style", [&] { style.SetButtonStyle(TQBStyle::qbs3DLook); }, 0, 1, 0},
        {"old style look", [&] { style.SetOldStyleLook(true); }, 0, 0, 1},
        {"unchanged", [&] { style.SetOldStyleLook(true); }, 0, 0, 0},
    };
    // Each row has at most one expected effect, so the sum of its three numbers is also its count
    // of notifications. The total runs on across cases because changes is not reset.
    int expectedChanges = 0;
    for (const auto& c : cases) {
        Settle();
        // Settle clears the paint counters but not Layouts, so the case is measured from this
        // value.
        const int layouts = FOwner.Layouts;
        c.change();
        Flush();
        expectedChanges += c.area + c.panels + c.layouts;
        EXPECT_EQ(FOwner.Area.Paints, c.area) << c.what;
        EXPECT_EQ(FOwner.Where.Paints, c.panels) << c.what;
        EXPECT_EQ(FOwner.Layouts - layouts, c.layouts) << c.what;
        EXPECT_EQ(changes, expectedChanges) << c.what;
    }
}

} // namespace
