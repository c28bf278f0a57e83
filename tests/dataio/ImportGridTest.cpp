/*
 * Drives visible grids with simulated keys and mouse events and checks the resulting current cell,
 * selection, scroll position and row and column sizes. The first fixture uses a bare grid of 10
 * columns and 20 rows; the second lays a grid over a separate text store of 6 by 8 cells, so that
 * what is typed into the cell editor can be read back from the store. Cells are given as column,
 * then row, counted from 0, with one fixed column and row, so the first movable cell is (1, 1).
 * Mouse events go to the viewport, keys to the grid or its open editor. Both fixtures need a
 * platform on which a window can become active.
 */
#include "dataio/controls/Sorrel3Grid.h"

#include "importkit/base/Sorrel3WideStringGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

class TPlainGrid : public TTolvDrawGrid {
public:
    using TTolvDrawGrid::TTolvDrawGrid;
};

class ImportGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TPlainGrid>();
        grid->resize(400, 300);
        grid->SetColCount(10);
        grid->SetRowCount(20);
        grid->show();
        grid->activateWindow();
        // A fatal failure in SetUp keeps the test body from running, so no test sends keys to a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
    }
    QPoint Center(int col, int row) const { return grid->CellRect(col, row).center(); }
    QWidget* Area() const { return grid->viewport(); }
    std::unique_ptr<TPlainGrid> grid;
};

// Each row starts from a known cell, presses one key and compares the end cell and the selection.
// Tab past the last column goes to the next row and from the last cell back to the first, and with
// row selection Left and Right move by rows.
TEST_F(ImportGrid, TheKeyboardTable)
{
    // Selection is measured in cells: Shift+Down from (1, 1) selects one column and two rows,
    // QRect(1, 1, 1, 2), and a selected row spans the 9 movable columns. TopRow is the first
    // visible row expected afterwards, and 0 leaves it unchecked. Ctrl+Down expects 2 because it
    // scrolls while the current cell stays.
    const struct {
        int Key;
        Qt::KeyboardModifiers Mods;
        TGridOptions Extra;
        TGridCoord Start, End;
        QRect Selection;
        int TopRow = 1;
    } cases[] = {
        {Qt::Key_Down, {}, 0, {1, 1}, {1, 2}, QRect(1, 2, 1, 1)},
        {Qt::Key_Down, Qt::ShiftModifier, 0, {1, 1}, {1, 2}, QRect(1, 1, 1, 2)},
        {Qt::Key_Right, Qt::ShiftModifier, 0, {2, 3}, {3, 3}, QRect(2, 3, 2, 1)},
        {Qt::Key_Up, {}, 0, {1, 1}, {1, 1}, QRect(1, 1, 1, 1)},
        {Qt::Key_Left, {}, 0, {1, 4}, {1, 4}, QRect(1, 4, 1, 1)},
        {Qt::Key_Home, {}, 0, {4, 3}, {1, 3}, QRect(1, 3, 1, 1)},
        {Qt::Key_End, {}, 0, {4, 3}, {9, 3}, QRect(9, 3, 1, 1)},
        {Qt::Key_Home, Qt::ControlModifier, 0, {4, 3}, {1, 1}, QRect(1, 1, 1, 1)},
        {Qt::Key_End, Qt::ControlModifier, 0, {4, 3}, {9, 19}, QRect(9, 19, 1, 1), 0},
        {Qt::Key_Down, Qt::ControlModifier, 0, {2, 5}, {2, 5}, QRect(2, 5, 1, 1), 2},
        {Qt::Key_Tab, {}, goTabs, {9, 2}, {1, 3}, QRect(1, 3, 1, 1)},
        {Qt::Key_Backtab, Qt::ShiftModifier, goTabs, {1, 3}, {9, 2}, QRect(9, 2, 1, 1)},
        {Qt::Key_Tab, {}, goTabs, {9, 19}, {1, 1}, QRect(1, 1, 1, 1), 0},
        {Qt::Key_Left, {}, goRowSelect, {1, 4}, {1, 3}, QRect(1, 3, 9, 1)},
        {Qt::Key_Right, {}, goRowSelect, {1, 4}, {1, 5}, QRect(1, 5, 9, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.Key << " mods " << int(c.Mods)
                                        << " from " << std::dec << c.Start.X << "," << c.Start.Y);
        grid->SetOptions(DefaultGridOptions | c.Extra);
        // Undoes the scrolling of the case before, as the expected top rows count from a view that
        // starts at row 1.
        grid->SetTopLeft(1, 1);
        grid->FocusCell(c.Start.X, c.Start.Y, true);
        QTest::keyClick(grid.get(), Qt::Key(c.Key), c.Mods);
        EXPECT_EQ(grid->CurrentCol(), c.End.X);
        EXPECT_EQ(grid->CurrentRow(), c.End.Y);
        EXPECT_EQ(grid->Selection(), c.Selection);
        if (c.TopRow > 0) {
            EXPECT_EQ(grid->FirstVisibleRow(), c.TopRow);
        }
    }
    // Page Down moves the current row and the top row by a page.
    grid->SetOptions(DefaultGridOptions);
    grid->SetTopLeft(1, 1);
    grid->FocusCell(1, 1, true);
    // A page is one row less than the visible count. Starting at row 1, both the current row and
    // the top row must land on 1 + page.
    const int page = grid->VisibleRowCount() - 1;
    ASSERT_GT(page, 1);
    QTest::keyClick(grid.get(), Qt::Key_PageDown);
    EXPECT_EQ(grid->CurrentRow(), 1 + page);
    EXPECT_EQ(grid->FirstVisibleRow(), 1 + page);
    // Ctrl+End scrolled the last cell into view.
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(grid->CellRect(9, 19).isEmpty());
}

// The values sit at the limits: 10 columns have indexes 0 to 9, so index 10 is refused, and so are
// 10 fixed columns. Removing 6 rows from row 15 would reach 21 of 20.
TEST_F(ImportGrid, MisuseRaisesTheGridMessagesAndLeavesTheGridAsItWas)
{
    const struct {
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {[&] { grid->SetFixedCols(10); }, "Fixed column count must be less than column count"},
        {[&] { grid->SetFixedRows(20); }, "Fixed row count must be less than row count"},
        {[&] { grid->SetFixedCols(-1); }, "Grid index out of range"},
        {[&] { grid->SetColWidths(10, 5); }, "Grid index out of range"},
        {[&] { grid->FocusCell(10, 1, true); }, "Grid index out of range"},
        {[&] { grid->InsertOrRemoveLines(15, -6, true); }, "Too many rows or columns deleted"},
    };
    for (const auto& c : cases) {
        try {
            c.Call();
            // Reached when the call did not throw. The checks after the catch then run in either
            // case, since a refused call must leave the counts as they were.
            ADD_FAILURE() << c.Message;
        } catch (const EInvalidGridOperation& e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Message));
        }
        EXPECT_EQ(grid->ColCount(), 10);
        EXPECT_EQ(grid->RowCount(), 20);
        EXPECT_EQ(grid->FixedCols(), 1);
        EXPECT_EQ(grid->FixedRows(), 1);
    }
    // Counts below the fixed ones pull them down instead.
    grid->SetColCount(0);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    grid->SetRowCount(1);
    EXPECT_EQ(grid->FixedRows(), 0);
}

// The new width is the distance from the left edge of the column to the point of release. A
// release that would leave one pixel is ignored.
TEST_F(ImportGrid, DraggingAColumnBorderSizesItAboveOnePixel)
{
    grid->SetOptions(DefaultGridOptions | goColSizing);
    const int start = grid->CellRect(2, 0).left();
    // QRect::right() is the last pixel inside the cell, so the border lies one further.
    const int border = grid->CellRect(2, 0).right() + 1;
    const int y = grid->CellRect(2, 0).center().y();
    // The second release, at start + 1, would give a width of 1, so the column keeps the 90 of the
    // first case.
    const struct {
        int To;
        int Width;
    } cases[] = {{start + 90, 90}, {start + 1, 90}, {start + 30, 30}};
    int from = border;
    for (const auto& c : cases) {
        QTest::mousePress(Area(), Qt::LeftButton, {}, QPoint(from, y));
        EXPECT_EQ(grid->State(), TGridState::ColSizing);
        QTest::mouseMove(Area(), QPoint(c.To, y));
        QTest::mouseRelease(Area(), Qt::LeftButton, {}, QPoint(c.To, y));
        EXPECT_EQ(grid->ColWidths(2), c.Width) << c.To;
        EXPECT_EQ(grid->State(), TGridState::Normal);
        // The border moved with the column, so the next press has to aim at its new place.
        from = grid->CellRect(2, 0).right() + 1;
    }
    EXPECT_EQ(grid->ColWidths(3), grid->DefaultColWidth());
    // Escape during the drag leaves the width as it was.
    QTest::mousePress(Area(), Qt::LeftButton, {}, QPoint(from, y));
    QTest::mouseMove(Area(), QPoint(start + 60, y));
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    EXPECT_EQ(grid->State(), TGridState::Normal);
    // The button is still down after Escape. Its release must not apply the width of 60 the drag
    // had reached.
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, QPoint(start + 60, y));
    EXPECT_EQ(grid->ColWidths(2), 30);
    // Without the option the border is a plain cell.
    grid->SetOptions(DefaultGridOptions);
    QTest::mousePress(Area(), Qt::LeftButton, {}, QPoint(from, y));
    EXPECT_EQ(grid->State(), TGridState::Normal);
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, QPoint(from, y));
}

TEST_F(ImportGrid, DraggingAFixedCellMovesItsRow)
{
    grid->SetOptions(DefaultGridOptions | goRowMoving);
    std::vector<std::pair<int, int>> moved;
    grid->OnRowMoved = [&](int a, int b) { moved.emplace_back(a, b); };
    // The odd height and the current cell mark row 2, so both can be found again after the move.
    grid->SetRowHeights(2, 30);
    grid->FocusCell(3, 2, true);
    // The row is grabbed by its cell in the fixed column 0.
    QTest::mousePress(Area(), Qt::LeftButton, {}, Center(0, 2));
    EXPECT_EQ(grid->State(), TGridState::RowMoving);
    QTest::mouseMove(Area(), Center(0, 4));
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, Center(0, 4));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(2, 4));
    // The height and the current cell went with the row.
    EXPECT_EQ(grid->RowHeights(4), 30);
    EXPECT_EQ(grid->RowHeights(2), grid->DefaultRowHeight());
    EXPECT_EQ(grid->CurrentRow(), 4);
    EXPECT_FALSE(grid->AutoScrolling());
}

TEST_F(ImportGrid, RangesAreSelectedWithShiftAndTheMouse)
{
    // This click sets the fixed corner of the range. The Shift click then moves the other corner
    // to (4, 5), while the current cell stays at (2, 2).
    QTest::mouseClick(Area(), Qt::LeftButton, {}, Center(2, 2));
    QTest::mouseClick(Area(), Qt::LeftButton, Qt::ShiftModifier, Center(4, 5));
    EXPECT_EQ(grid->Selection(), QRect(QPoint(2, 2), QPoint(4, 5)));
    EXPECT_EQ(grid->CurrentCol(), 2);

    QTest::mousePress(Area(), Qt::LeftButton, {}, Center(1, 3));
    QTest::mouseMove(Area(), Center(3, 4));
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, Center(3, 4));
    EXPECT_EQ(grid->Selection(), QRect(QPoint(1, 3), QPoint(3, 4)));

    // With editing, a click only moves the current cell.
    grid->SetOptions(DefaultGridOptions | goEditing);
    QTest::mouseClick(Area(), Qt::LeftButton, Qt::ShiftModifier, Center(2, 6));
    EXPECT_EQ(grid->Selection(), QRect(2, 6, 1, 1));
    // Shift+arrows still make a range.
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), QRect(QPoint(2, 6), QPoint(2, 7)));
}

TEST_F(ImportGrid, DraggingPastTheEdgeScrollsOnTheTimer)
{
    QTest::mousePress(Area(), Qt::LeftButton, {}, Center(2, 2));
    EXPECT_TRUE(grid->AutoScrolling());
    const QPoint below(Center(2, 2).x(), Area()->height() + 10);
    QTest::mouseMove(Area(), below);
    // Anchor is the moving end of the range here, the row the drag has reached, while the current
    // row stays where the button went down.
    const int lastRow = grid->Anchor().Y;
    // The ticks are called by hand to get an exact count: three of them take the top row from 1 to
    // 4 and the moving end three rows further.
    for (int i = 0; i < 3; ++i)
        grid->AutoScrollTick();
    EXPECT_EQ(grid->FirstVisibleRow(), 4);
    EXPECT_EQ(grid->Anchor().Y, lastRow + 3);
    // The timer itself ticks too.
    const int before = grid->FirstVisibleRow();
    // Waiting runs the event loop, which the timer needs in order to fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->FirstVisibleRow() > before; }, 5000));
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, below);
    EXPECT_FALSE(grid->AutoScrolling());
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_GT(grid->Selection().height(), 3);
    // Never past the last row.
    const int top = grid->FirstVisibleRow();
    grid->AutoScrollTick();
    EXPECT_EQ(grid->FirstVisibleRow(), top);
}

TEST_F(ImportGrid, InsertingAndRemovingLinesResizesTheExtents)
{
    // Without a width of its own for some column the grid keeps no array; the first SetColWidths
    // creates one entry for each column.
    EXPECT_FALSE(grid->ColExtents().Allocated());
    grid->SetColWidths(2, 100);
    grid->SetColWidths(5, 50);
    ASSERT_EQ(grid->ColExtents().Count(), 10);
    grid->FocusCell(6, 1, true);
    // Two columns are inserted before column 4. The widths before that point stay, while those
    // from 4 on are the default again, so the 50 of column 5 does not move along to 7. The current
    // column 6 lies behind the point and becomes 8.
    grid->InsertOrRemoveLines(4, 2, false);
    EXPECT_EQ(grid->ColCount(), 12);
    EXPECT_EQ(grid->ColExtents().Count(), 12);
    EXPECT_EQ(grid->ColWidths(2), 100);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(grid->ColWidths(i), 64) << i;
    EXPECT_EQ(grid->CurrentCol(), 8);
    // Removes columns 6 to 9, which leaves 12 - 4 = 8.
    grid->InsertOrRemoveLines(6, -4, false);
    EXPECT_EQ(grid->ColCount(), 8);
    EXPECT_EQ(grid->ColExtents().Count(), 8);
    EXPECT_EQ(grid->CurrentCol(), 6); // inside the removed run: to its start
    grid->SetColCount(11);
    EXPECT_EQ(grid->ColExtents().Count(), 11);
    EXPECT_EQ(grid->ColWidths(10), 64);
    // Rows without an array keep none.
    grid->InsertOrRemoveLines(3, 1, true);
    EXPECT_EQ(grid->RowCount(), 21);
    EXPECT_FALSE(grid->RowExtents().Allocated());
    // A new default drops the widths set one by one, so column 2 goes from 100 to 40.
    grid->SetDefaultColWidth(40);
    EXPECT_FALSE(grid->ColExtents().Allocated());
    EXPECT_EQ(grid->ColWidths(2), 40);
}

// The editor over the visible wide-string grid.
class ImportGridEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.SetColCount(6);
        store.SetRowCount(8);
        // The grid works on the store it is given, so its size and texts are those of the store.
        grid = std::make_unique<TTolvWideStringDrawGrid>(&store);
        grid->resize(400, 300);
        grid->SetOptions(DefaultGridOptions | goEditing);
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
    }
    TTolvInplaceEdit* Editor() const { return grid->Editor(); }
    // Key events as an input method sends them: one per character, surrogate pairs whole.
    static void Type(QWidget* target, const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
            // The event has no key code and carries just the text, so the grid has to open the
            // editor by the text and not by the key.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, n));
            // The focus is looked up for each event, because the first character opens the editor
            // and moves the focus there.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &key);
            // Steps over the second half of a surrogate pair, which was sent together with the
            // first.
            i += n - 1;
        }
    }
    bool EditorShown() const { return Editor() && Editor()->isVisible(); }
    // Declared before the grid and so destroyed after it, as the grid holds a pointer to the
    // store.
    TTolvWideStringGrid store;
    std::unique_ptr<TTolvWideStringDrawGrid> grid;
};

TEST_F(ImportGridEditor, KeepsAnyUnicodeTextTypedIntoACell)
{
    grid->FocusCell(2, 3, true);
    // The first character opens the editor, the rest go to it.
    Type(grid.get(), QStringLiteral("Ж€😀"));
    // The three characters take four UTF-16 units, the last being a surrogate pair, and none may
    // be lost while the focus moves.
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(QApplication::focusWidget(), Editor());
    // Written back on every change.
    EXPECT_EQ(store.Cells(2, 3), QStringLiteral("Ж€😀"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(store.Cells(2, 3), QStringLiteral("Ж€😀"));
    // A closed editor belongs to no cell, which is told by -1 for both column and row.
    EXPECT_EQ(grid->EditorCell(), (TGridCoord{-1, -1}));
}

TEST_F(ImportGridEditor, AMaskRefusesALetter)
{
    grid->OnGetEditMask = [](int, int, QString& mask) { mask = QStringLiteral("999;_"); };
    grid->FocusCell(1, 1, true);
    grid->SetEditorActive(true);
    ASSERT_TRUE(EditorShown());
    // Under a mask the cursor position decides which place is filled, so typing starts at the
    // first one.
    Editor()->setCursorPosition(0);
    QTest::keyClicks(Editor(), QStringLiteral("1a2"));
    EXPECT_EQ(store.Cells(1, 1), QStringLiteral("12"));
}

TEST_F(ImportGridEditor, ArrowsLeaveTheEditorAtTheTextsEdges)
{
    store.SetCells(2, 2, QStringLiteral("ab"));
    // The text "ab" has cursor positions 0 to 2. With the editor always shown, Right at 2 goes to
    // the next column and at 1 moves inside the text. Without that option Right stays in the cell
    // even at the end, while Down leaves it.
    const struct {
        TGridOptions Extra;
        int Key;
        int CursorAt;
        TGridCoord End;
    } cases[] = {
        {goAlwaysShowEditor, Qt::Key_Right, 2, {3, 2}},
        {goAlwaysShowEditor, Qt::Key_Left, 0, {1, 2}},
        {goAlwaysShowEditor, Qt::Key_Right, 1, {2, 2}},
        {0, Qt::Key_Right, 2, {2, 2}},
        {0, Qt::Key_Down, 2, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key << " at " << c.CursorAt << " opts " << c.Extra);
        grid->SetOptions(DefaultGridOptions | goEditing | c.Extra);
        grid->FocusCell(2, 2, true);
        grid->SetEditorActive(true);
        ASSERT_TRUE(EditorShown());
        Editor()->setCursorPosition(c.CursorAt);
        QTest::keyClick(Editor(), Qt::Key(c.Key));
        EXPECT_EQ(grid->CurrentCol(), c.End.X);
        EXPECT_EQ(grid->CurrentRow(), c.End.Y);
        // Closes the editor, so that each case opens it anew over cell (2, 2).
        grid->SetEditorActive(false);
    }
    EXPECT_EQ(store.Cells(2, 2), QStringLiteral("ab"));
}

TEST_F(ImportGridEditor, ADoubleClickOpensTheEditorAndEscapeRestoresTheText)
{
    store.SetCells(3, 4, QStringLiteral("old"));
    int doubleClicks = 0;
    grid->OnDblClick = [&] { ++doubleClicks; };
    // As the platform delivers it: a click, then the double click in place of the second press.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 4).center());
    // A single click makes the cell current but leaves the editor closed.
    EXPECT_FALSE(EditorShown());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 4).center());
    ASSERT_EQ(grid->CurrentCol(), 3);
    ASSERT_EQ(grid->CurrentRow(), 4);
    ASSERT_TRUE(grid->EditorActive());
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(grid->EditorCell(), (TGridCoord{3, 4}));
    EXPECT_EQ(Editor()->geometry(), grid->CellRect(3, 4));
    EXPECT_EQ(Editor()->text(), QStringLiteral("old"));
    // With the old text selected, the first character typed replaces it.
    Editor()->selectAll();
    QTest::keyClicks(Editor(), QStringLiteral("new"));
    EXPECT_EQ(store.Cells(3, 4), QStringLiteral("new"));
    // The store already holds the new text, as each change is written at once, so Escape has to
    // write the old one back and not merely close the editor.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(store.Cells(3, 4), QStringLiteral("old"));
}

TEST_F(ImportGridEditor, TheGridFollowsTheStore)
{
    EXPECT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(grid->RowCount(), 8);
    store.SetCells(1, 2, QStringLiteral("first"));
    // Moving a row of the grid moves its texts in the store as well, so "first" goes from row 2 to
    // row 5.
    grid->MoveRow(2, 5);
    EXPECT_EQ(store.Cells(1, 5), QStringLiteral("first"));
    grid->SetRowCount(12);
    EXPECT_EQ(store.RowCount(), 12);
}

} // namespace
} // namespace harlock
