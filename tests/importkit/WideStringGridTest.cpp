// The sparse cell store: cells by (column, row) far beyond the grid's counts, views,
// moves, inserts and removals, and the sections it allocates.
#include "importkit/base/Sorrel3WideStringGrid.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(WideStringGrid, CellsAreStoredSparselyAtAnyIndex)
{
    struct TCase {
        int Col;
        int Row;
    };
    // The last cell of a worksheet, beyond what a 16-bit section directory could reach,
    // and neighbours of section borders.
    const TCase cases[] = {{0, 0}, {2, 40}, {15, 16}, {16, 15}, {16383, 1048575}, {511, 1048559}, {512, 1048560}};
    // Reading an untouched grid must give an empty text and a null object without allocating
    // anything, hence the section count of 0 after the two reads.
    TTolvWideStringGrid grid;
    EXPECT_EQ(grid.Cells(0, 0), QString());
    EXPECT_EQ(grid.Objects(0, 0), nullptr);
    EXPECT_EQ(grid.Data().Count(), 0);
    EXPECT_EQ(grid.Data().Array().SectionCount(), 0);
    QObject marker;
    // Everything is written before anything is checked, so a cell whose index collides with that
    // of a later one is found out.
    for (const TCase& c : cases) {
        const QString text = QStringLiteral("%1:%2").arg(c.Col).arg(c.Row);
        grid.SetCells(c.Col, c.Row, text);
        grid.SetObjects(c.Col, c.Row, &marker);
    }
    for (const TCase& c : cases) {
        EXPECT_EQ(grid.Cells(c.Col, c.Row), QStringLiteral("%1:%2").arg(c.Col).arg(c.Row));
        EXPECT_EQ(grid.Objects(c.Col, c.Row), &marker);
        // None of these right-hand neighbours is itself a case, so a text here would mean that a
        // write reached the wrong column.
        EXPECT_EQ(grid.Cells(c.Col + 1, c.Row), QString());
    }
    // Writing far outside the grid does not enlarge it: the row and column counts stay at 5. The
    // store's own count is the highest used row plus one, 1048575 + 1 = 1048576.
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.Data().Count(), 1048576);
    // Nothing dense: one section per group of neighbouring rows in use.
    EXPECT_LE(grid.Data().Array().SectionCount(), 7);
    EXPECT_LE(grid.RowList(1048575)->Items().Array().SectionCount(), 1);
    // The row holds a single cell at column 16383, and its count is again the highest used index
    // plus one.
    EXPECT_EQ(grid.RowList(1048575)->Count(), 16384);

    // An empty text without object removes the item and lowers the row's count.
    grid.SetObjects(16383, 1048575, nullptr);
    grid.SetCells(16383, 1048575, QString());
    EXPECT_EQ(grid.Cells(16383, 1048575), QString());
    // The removed cell was the only one in its row, so the count drops to 0. The row's view still
    // reports 5, because it goes by the grid's column count and not by the stored items.
    EXPECT_EQ(grid.RowList(1048575)->Count(), 0);
    EXPECT_EQ(grid.RowStrings(1048575).Count(), 5);
    // An empty text keeps the item while it carries an object.
    grid.SetCells(2, 40, QString());
    EXPECT_EQ(grid.Objects(2, 40), &marker);
    // The item at column 2 survives because of its object, so the count stays 2 + 1 = 3.
    EXPECT_EQ(grid.RowList(40)->Count(), 3);

    // One pair has a bad column and the other a bad row, so each of the four accessors has to
    // check both indexes.
    for (const auto& bad : {std::pair{-1, 0}, std::pair{0, -3}}) {
        EXPECT_THROW(grid.Cells(bad.first, bad.second), EListError);
        EXPECT_THROW(grid.SetCells(bad.first, bad.second, QStringLiteral("x")), EListError);
        EXPECT_THROW(grid.Objects(bad.first, bad.second), EListError);
        EXPECT_THROW(grid.SetObjects(bad.first, bad.second, &marker), EListError);
    }
    try {
        grid.Cells(0, -7);
    } catch (const EListError& e) {
        // The message must carry the offending index, here the row, since the column 0 is valid.
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (-7)"));
    }
}

TEST(WideStringGrid, RowSectionsFollowTheColumnCountAtFirstWrite)
{
    struct TCase {
        int ColCount;
        TSPAQuantum Quantum;
    };
    // The two counts lie on either side of the limit: up to 512 columns a row uses small sections,
    // from 513 on large ones.
    for (const TCase& c : {TCase{512, SPASmall}, TCase{513, SPALarge}}) {
        TTolvWideStringGrid grid;
        grid.SetColCount(c.ColCount);
        grid.SetCells(1, 1, QStringLiteral("x"));
        // The first write has already created the list of row 1, so shrinking the grid must not
        // change its section size. A list created at 5 columns would be small, which the 513 case
        // would reveal.
        grid.SetColCount(5);
        grid.SetCells(2, 1, QStringLiteral("y"));
        EXPECT_EQ(grid.RowList(1)->Items().Quantum(), c.Quantum) << c.ColCount;
    }
}

TEST(WideStringGrid, ViewsReadThroughTheGrid)
{
    TTolvWideStringGrid grid;
    TTolvWideStringGridStrings& row = grid.RowStrings(1);
    // Add fills the first free cell and returns its column. The empty text at column 2 is stored
    // as a single space, so the cell counts as taken and the next Add goes on to column 3.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(row.Add(c == 2 ? QString() : QStringLiteral("v%1").arg(c)), c);
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral(" "));
    // All five columns are taken, so Add returns -1 and does not write beyond the grid.
    EXPECT_EQ(row.Add(QStringLiteral("more")), -1);
    grid.SetCells(3, 1, QString());
    // Clearing column 3 frees it, and Add finds that gap although column 4 after it is still
    // filled.
    EXPECT_EQ(row.Add(QStringLiteral("again")), 3);

    EXPECT_THROW(row.Delete(0), EInvalidGridOperation);
    EXPECT_THROW(row.Insert(0, QStringLiteral("x")), EInvalidGridOperation);

    TTolvWideStringGridStrings& col = grid.ColStrings(0);
    // Asking twice must give the same view object, not a new one.
    EXPECT_EQ(&col, &grid.ColStrings(0));
    // Seven rows are written into a grid of five, so rows 5 and 6 lie beyond the view. This also
    // replaces "v0", the first text of row 1.
    for (int r = 0; r < 7; ++r)
        grid.SetCells(0, r, QStringLiteral("c%1").arg(r));
    EXPECT_EQ(col.Count(), 5);
    // Clearing a column view empties its RowCount cells, leaving rows beyond it.
    std::vector<int> order;
    // The handler records the row of every change, which shows that Clear works from the last row,
    // 4, down to row 0. It is taken off again right after the call so that later edits do not add
    // to the list.
    grid.OnCellChanged = [&](int, int r) { order.push_back(r); };
    col.Clear();
    grid.OnCellChanged = nullptr;
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(grid.Cells(0, r), QString());
    EXPECT_EQ(grid.Cells(0, 5), QStringLiteral("c5"));
    // Reading front and back of an empty vector is undefined, so the size has to be asserted
    // first.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), 4);
    EXPECT_EQ(order.back(), 0);

    row.Clear();
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid.Cells(c, 1), QString());

    int repaints = 0;
    grid.OnRepaint = [&] { ++repaints; };
    // Six texts are assigned to five columns: the sixth is dropped, and the whole assignment
    // causes one repaint, not one for each cell.
    grid.RowStrings(2).Assign({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e"), QStringLiteral("beyond")});
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("e"));
    EXPECT_EQ(grid.Cells(5, 2), QString());
}

TEST(WideStringGrid, LinesMoveInsertAndRemove)
{
    // Rows 0 and 2 hold "r<row>c<col>" in columns 0-4; row 1 has no list.
    const auto fill = [](TTolvWideStringGrid& g) {
        for (int r : {0, 2})
            for (int c = 0; c < 5; ++c)
                g.SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    };
    const auto row = [](const TTolvWideStringGrid& g, int r) {
        QStringList out;
        // Six columns are read, one more than the grid counts, so that a text pushed out to column
        // 5 by an insertion is visible. A row without any text gives five commas.
        for (int c = 0; c < 6; ++c)
            out << g.Cells(c, r);
        return out.join(QLatin1Char(','));
    };
    struct TCase {
        const char* Label;
        std::function<void(TTolvWideStringGrid&)> Act;
        const char* Row0;
        const char* Row2;
        const char* Row3;
    };
    // Moving column 1 to 3 takes it out and puts it back at its final index: c0, c2, c3, c1, c4.
    // Moving row 0 to 2 shifts the old rows 1 and 2 up by one, so row 0 becomes the empty one.
    // Deleting row 0 brings the old row 2 to row 1, which is not among the rows compared here, so
    // all three are empty and row 1 is checked after the loop.
    const TCase cases[] = {
        {"move column 1 to 3", [](TTolvWideStringGrid& g) { g.MoveColumn(1, 3); }, "r0c0,r0c2,r0c3,r0c1,r0c4,",
         "r2c0,r2c2,r2c3,r2c1,r2c4,", ",,,,,"},
        {"move row 0 to 2", [](TTolvWideStringGrid& g) { g.MoveRow(0, 2); }, ",,,,,", "r0c0,r0c1,r0c2,r0c3,r0c4,",
         ",,,,,"},
        {"insert row 1", [](TTolvWideStringGrid& g) { g.InsertRow(1); }, "r0c0,r0c1,r0c2,r0c3,r0c4,", ",,,,,",
         "r2c0,r2c1,r2c2,r2c3,r2c4,"},
        {"delete row 0", [](TTolvWideStringGrid& g) { g.DeleteRow(0); }, ",,,,,", ",,,,,", ",,,,,"},
        {"insert column 0", [](TTolvWideStringGrid& g) { g.InsertColumn(0); }, ",r0c0,r0c1,r0c2,r0c3,r0c4",
         ",r2c0,r2c1,r2c2,r2c3,r2c4", ",,,,,"},
        {"delete column 4", [](TTolvWideStringGrid& g) { g.DeleteColumn(4); }, "r0c0,r0c1,r0c2,r0c3,,",
         "r2c0,r2c1,r2c2,r2c3,,", ",,,,,"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TTolvWideStringGrid grid;
        fill(grid);
        c.Act(grid);
        EXPECT_EQ(row(grid, 0), QLatin1String(c.Row0));
        EXPECT_EQ(row(grid, 2), QLatin1String(c.Row2));
        EXPECT_EQ(row(grid, 3), QLatin1String(c.Row3));
    }
    // After deleting row 0 the old row 2 is row 1.
    TTolvWideStringGrid grid;
    fill(grid);
    grid.DeleteRow(0);
    EXPECT_EQ(row(grid, 1), QStringLiteral("r2c0,r2c1,r2c2,r2c3,r2c4,"));
    EXPECT_EQ(grid.RowCount(), 4);
}

TEST(SparseList, InsertDeleteAndHighBound)
{
    // Only the addresses matter: each element serves as a distinct pointer to recognise after the
    // moves.
    int items[4] = {};
    TTolvSparseList list(SPASmall);
    list.Put(3, &items[0]);
    list.Put(100000, &items[1]);
    EXPECT_EQ(list.Count(), 100001);
    // Putting null at the highest index removes the item, and the count falls back to the next
    // used index plus one, 3 + 1 = 4, not to 100000.
    list.Put(100000, nullptr);
    EXPECT_EQ(list.Count(), 4);
    // The item at 3 moves to 4 and the count grows to 5.
    list.Insert(0, &items[2]);
    EXPECT_EQ(list.Get(0), &items[2]);
    EXPECT_EQ(list.Get(4), &items[0]);
    EXPECT_EQ(list.Count(), 5);
    // Inserting beyond the end is allowed: the item lands at 9 and the count becomes 10.
    list.Insert(9, &items[3]);
    EXPECT_EQ(list.Count(), 10);
    // Everything moves down by one: the item at 4 goes to 3 and the one at 9 to 8.
    list.Delete(0);
    EXPECT_EQ(list.Get(3), &items[0]);
    EXPECT_EQ(list.Get(8), &items[3]);
    EXPECT_EQ(list.Count(), 9);
    // Deleting beyond the end changes nothing and raises no error, unlike the negative indexes
    // below.
    list.Delete(50);
    EXPECT_EQ(list.Count(), 9);
    list.Exchange(3, 8);
    EXPECT_EQ(list.Get(3), &items[3]);
    EXPECT_EQ(list.Get(8), &items[0]);
    std::vector<int> seen;
    // Only used indexes are visited, in ascending order. A result of 0 continues the walk, and the
    // call below shows that another value, 7, is handed back to the caller.
    list.ForAll([&](int i, void*) {
        seen.push_back(i);
        return 0;
    });
    EXPECT_EQ(seen, (std::vector<int>{3, 8}));
    EXPECT_EQ(list.ForAll([](int i, void*) { return i == 8 ? 7 : 0; }), 7);
    EXPECT_THROW(list.Insert(-1, nullptr), EListError);
    EXPECT_THROW(list.Put(-1, nullptr), EListError);
}

} // namespace
} // namespace harlock
