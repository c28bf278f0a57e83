// The palette picker: swatch choice by click and double click, the hover names, the
// positions without a swatch and the answer of a cancelled dialog.
#include "dataio/export/ExportXLSColorEditorF.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

QPoint CellCentre(int index)
{
    return TXlsPaletteBox::CellRect(index).center();
}

// Sends a press and its release directly to the box. sendEvent returns after the handlers have
// run, so the caller can check the selection at once.
void Press(QWidget* box, const QPoint& pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(box->mapToGlobal(pos)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    // A release event lists the buttons still held afterwards, hence NoButton here while the press
    // carries LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), QPointF(box->mapToGlobal(pos)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

// A move with no button held, which is plain hovering.
void Move(QWidget* box, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(box->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
}

// Opens the picker on start, runs the steps on the shown dialog; a dialog still open after
// them is cancelled so that a failing step cannot hang the test.
uint8_t Pick(uint8_t start, const std::function<void(TfmExportXLSColorEditor&)>& steps)
{
    // The timer is set before the dialog exists and fires once an event loop runs, which is the
    // dialog's own loop inside the blocking call below.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<TfmExportXLSColorEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        steps(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    // Does not return until the dialog has closed, so the steps have finished by the time the
    // answer reaches the test.
    return SelectXLSColor(start);
}

TEST(ExportXLSColorEditor, ClickThenOkAnswersTheSwatchUnderThePointer)
{
    struct Case {
        QPoint Pos;
        uint8_t Expected;
    };
    // Swatches repeat every 22 pixels in rows of eight: (21, 21) is still swatch 0 and (22, 0) is
    // swatch 1. An x of 176 is 8 * 22, one column too far, so row 0 gives 0 * 8 + 8 = 8 and row 3
    // gives 3 * 8 + 8 = 32.
    const Case cases[] = {
        {CellCentre(0), 0},
        {CellCentre(7), 7},
        {CellCentre(32), 32},
        {CellCentre(39), 39},
        {QPoint(0, 0), 0},
        {QPoint(21, 21), 0},
        {QPoint(22, 0), 1},
        // The strip right of the eighth column belongs to the next row's first swatch.
        {QPoint(176, 5), 8},
        {QPoint(176, 3 * 22 + 5), 32},
    };
    for (const Case& c : cases) {
        // The start value 20 is not expected by any row, so a click that selects nothing cannot
        // pass.
        const uint8_t answer = Pick(20, [&](TfmExportXLSColorEditor& d) {
            Press(d.pbColors, c.Pos);
            EXPECT_EQ(d.SelectedIndex, c.Expected);
            d.bOk->click();
        });
        EXPECT_EQ(answer, c.Expected) << c.Pos.x() << "," << c.Pos.y();
    }
}

TEST(ExportXLSColorEditor, PositionsWithoutSwatchSelectNothingAndShowNoName)
{
    // Row 4 right of the eighth column and below the last row: palette entries without a
    // swatch or a name.
    const QPoint positions[] = {QPoint(176, 4 * 22 + 5), QPoint(5, 5 * 22 + 3), QPoint(170, 130)};
    // Counted as row * 8 + column, the three positions come to 40, 40 and 47, all beyond the last
    // swatch, 39.
    for (const QPoint& pos : positions) {
        const uint8_t answer = Pick(5, [&](TfmExportXLSColorEditor& d) {
            // Puts a name into the tool tip first. Otherwise the empty tool tip expected below
            // could just be one that was never set.
            Move(d.pbColors, CellCentre(9));
            EXPECT_EQ(d.pbColors->toolTip(), QStringLiteral("Orange"));
            Move(d.pbColors, pos);
            EXPECT_TRUE(d.pbColors->toolTip().isEmpty());
            EXPECT_GE(d.HoverIndex, TXlsPaletteBox::kSwatchCount);
            EXPECT_LE(d.HoverIndex, TXlsPaletteBox::kLastPaletteIndex);
            Press(d.pbColors, pos);
            EXPECT_EQ(d.SelectedIndex, 5);
            // On a swatch a double click closes the dialog with that choice. Here it must leave
            // the dialog open, so OK is still needed to end it.
            QTest::mouseDClick(d.pbColors, Qt::LeftButton, {}, pos);
            EXPECT_TRUE(d.isVisible());
            d.bOk->click();
        });
        EXPECT_EQ(answer, 5);
    }
}

TEST(ExportXLSColorEditor, HoverNamesFollowTheSwatches)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Black"}, {7, "Gray-80%"}, {23, "Gray-40%"}, {35, "Liht Green"}, {39, "White"}};
    Pick(0, [&](TfmExportXLSColorEditor& d) {
        // The first swatch names itself only after the pointer was over another one.
        Move(d.pbColors, CellCentre(0));
        EXPECT_TRUE(d.pbColors->toolTip().isEmpty());
        for (const auto& [index, name] : cases) {
            // Each swatch is entered from a different one, 0 from 1 and the others from 0, because
            // the name is set when the pointer changes swatch.
            Move(d.pbColors, CellCentre(index == 0 ? 1 : 0));
            Move(d.pbColors, CellCentre(index));
            EXPECT_EQ(d.HoverIndex, index);
            EXPECT_EQ(d.pbColors->toolTip(), QLatin1String(name));
        }
        // Index 40 is the first one after the last swatch, so the names must end exactly there.
        EXPECT_EQ(XlsColorName(40), QString());
        EXPECT_EQ(XlsColorName(55), QString());
    });
}

TEST(ExportXLSColorEditor, DoubleClickClosesWithThatSwatch)
{
    const uint8_t answer = Pick(0, [](TfmExportXLSColorEditor& d) {
        // Starting from 0, the answer 13 can only come from the double click, as OK is never
        // pressed.
        QTest::mouseDClick(d.pbColors, Qt::LeftButton, {}, CellCentre(13));
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(answer, 13);
}

TEST(ExportXLSColorEditor, CancelAndEscapeAnswerTheColourPassedIn)
{
    // Escape, the Cancel button and closing the window must all end in the same answer.
    const std::function<void(TfmExportXLSColorEditor&)> closers[] = {
        [](TfmExportXLSColorEditor& d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &escape);
        },
        [](TfmExportXLSColorEditor& d) { d.bCancel->click(); },
        [](TfmExportXLSColorEditor& d) { d.close(); },
    };
    for (const auto& close : closers) {
        // The distance from the start of the array is the index of the closer, which names the
        // failing one.
        SCOPED_TRACE(&close - closers);
        const uint8_t answer = Pick(26, [&](TfmExportXLSColorEditor& d) {
            EXPECT_EQ(d.SelectedIndex, 26);
            // Another swatch is selected first, so the answer 26 shows that cancelling drops a
            // choice already made.
            QTest::mouseClick(d.pbColors, Qt::LeftButton, {}, CellCentre(3));
            EXPECT_EQ(d.SelectedIndex, 3);
            close(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(answer, 26);
    }
}

TEST(ExportXLSColorEditor, ActivationHandlerRunsWhenShown)
{
    int activations = 0;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfmExportXLSColorEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        // Activation arrives as an event, so the loop needs a moment to deliver it before the
        // dialog is closed.
        QTest::qWait(20);
        dialog->reject();
    });
    SelectXLSColor(1, [&activations] { ++activations; });
    // A lower bound only, because a window can be activated more than once while it is shown.
    EXPECT_GE(activations, 1);
}

} // namespace
} // namespace harlock
