/*
 * Draws and edits a scrollable grid with fixed lines at its top and left. CalcAxis turns line
 * sizes and the top-left cell into pixel boundaries, from which painting, hit tests, paging and
 * drags work. A mouse press sets FState, moves and timer ticks go through UpdateDrag, and the
 * release applies a new size or order. FCurrent and FAnchor span the selection. The in-place
 * editor sits over the current cell and stores its text through WriteBack. The derived grids pass
 * the virtual hooks on to callbacks and to a string store.
 */
#include "dataio/controls/Sorrel3Grid.h"

#include "widgets/core/Controls.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

namespace harlock {

namespace {

constexpr TColor kBlack = 0x00000000;
constexpr TColor kSilver = 0x00C0C0C0;
constexpr TColor kGray = 0x00808080;
// Pixels around a grid line in which a press starts sizing; SizingZone widens thinner lines to
// this.
constexpr int kSizingZone = 7;
constexpr int kMoveLineWidth = 5;

[[noreturn]] void GridError(const char* message)
{
    throw EInvalidGridOperation(QString::fromLatin1(message));
}

const char* const kIndexOutOfRange = "Grid index out of range";

} // namespace

// -- extents ----------------------------------------------------------------------------------

void TTolvGridExtents::Allocate(int count, int value)
{
    // The table exists just after a line gets a size of its own; until then Get answers the
    // caller's default for all lines, and Resize, Move and InsertOrRemove have nothing to do.
    if (count >= MaxCount)
        GridError("Grid too large for operation");
    FValues.emplace(size_t(std::max(0, count)), value);
}

// Reading is lenient: no table or an index outside it gives the fallback. Set raises for the same
// cases.
int TTolvGridExtents::Get(int index, int fallback) const
{
    if (!FValues || index < 0 || index >= int(FValues->size()))
        return fallback;
    return (*FValues)[size_t(index)];
}

void TTolvGridExtents::Set(int index, int value)
{
    if (!FValues || index < 0 || index >= int(FValues->size()))
        GridError(kIndexOutOfRange);
    (*FValues)[size_t(index)] = value;
}

void TTolvGridExtents::Resize(int count, int value)
{
    // Without a table new lines take the default size anyway. With one, added lines get value and
    // lines cut off at the end lose their sizes.
    if (!FValues)
        return;
    if (count >= MaxCount)
        GridError("Grid too large for operation");
    FValues->resize(size_t(std::max(0, count)), value);
}

void TTolvGridExtents::Move(int from, int to)
{
    if (!FValues || from == to)
        return;
    auto& v = *FValues;
    if (from < 0 || to < 0 || from >= int(v.size()) || to >= int(v.size()))
        GridError(kIndexOutOfRange);
    // The target index counts after the removal, so the size ends up exactly at to: moving 1 to 3
    // in {10, 20, 30, 40} gives {10, 30, 40, 20}.
    const int value = v[size_t(from)];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, value);
}

void TTolvGridExtents::InsertOrRemove(int index, int amount, int value)
{
    if (!FValues)
        return;
    if (index < 0 || index > int(FValues->size()))
        GridError(kIndexOutOfRange);
    Resize(int(FValues->size()) + amount, value);
    std::fill(FValues->begin() + index, FValues->end(), value);
}

// -- editor -----------------------------------------------------------------------------------

TTolvInplaceEdit::TTolvInplaceEdit(TTolvCustomGrid* grid) : QLineEdit(grid->viewport()), FGrid(grid)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    hide();
    // Every change goes back to the grid at once.
    connect(this, &QLineEdit::textChanged, this, [this] { FGrid->WriteBack(); });
}

void TTolvInplaceEdit::LoadContents()
{
    // Loading is not an edit: with signals on, clear and setText would reach WriteBack through
    // textChanged and store the half-loaded text in the cell.
    const QSignalBlocker block(this);
    clear();
    const int col = FGrid->CurrentCol();
    const int row = FGrid->CurrentRow();
    setInputMask(FGrid->CellEditMask(col, row));
    // Kept so that Escape can put the text back as it was when the editor came to this cell.
    FLoaded = FGrid->CellEditText(col, row);
    setText(FLoaded);
    const int limit = FGrid->CellEditLimit();
    // A limit of 0 or less leaves the text at QLineEdit's usual 32767 characters; -1 in addition
    // clears the grid's modify flag below.
    setMaxLength(limit > 0 ? limit : 32767);
    FGrid->FCanEditModify = limit != -1;
    setReadOnly(!FGrid->EditAllowed());
}

void TTolvInplaceEdit::MoveTo(const QRect& rect)
{
    // CellRect is empty for a cell that is scrolled out of view, which hides the editor. Its text
    // and cell stay, so scrolling back can show it again.
    if (rect.isEmpty()) {
        HideEditor();
        return;
    }
    setGeometry(rect);
    setTextMargins(2, 2, 2, 0);
    show();
    // The editor takes the focus just when the grid has it, so a refresh of the grid does not pull
    // the focus from another control.
    if (FGrid->hasFocus() || FGrid->viewport()->hasFocus())
        setFocus();
}

void TTolvInplaceEdit::HideEditor()
{
    if (!isVisible())
        return;
    // Read before hide, because hiding a widget takes the focus from it. The grid then gets it
    // back, and keys keep working there.
    const bool focused = hasFocus();
    hide();
    if (focused)
        FGrid->setFocus();
}

void TTolvInplaceEdit::Deselect()
{
    deselect();
    setCursorPosition(int(text().size()));
}

// True with the caret before the first character, or with the whole text selected. In "abc",
// selecting "ab" gives false: start is 0 but end is 2. An arrow key then still acts inside the
// text.
bool TTolvInplaceEdit::CaretAtLeft() const
{
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    return start == 0 && (end == 0 || end == int(text().size()));
}

// The counterpart for the right edge: the caret after the last character, or the whole text
// selected. In "abc", selecting "bc" gives false although the selection ends at 3.
bool TTolvInplaceEdit::CaretAtRight() const
{
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    return (start == 0 || !hasSelectedText()) && end == int(text().size());
}

// Splits keys between the text and the grid. Keys that move to another cell go to the grid's
// ApplyKey, keys that would change the text pass the EditAllowed test first, and what is left goes
// to QLineEdit.
void TTolvInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool always = FGrid->Options() & goAlwaysShowEditor;
    auto toGrid = [&] {
        FGrid->ApplyKey(key, mods);
        event->accept();
    };
    switch (key) {
    case Qt::Key_Escape:
        // Back to the text as loaded, and out of the editor.
        setText(FLoaded);
        // The setText above has already stored the loaded text through textChanged if it differed,
        // so the write-back on closing stores that same text.
        FGrid->SetEditorActive(false);
        event->accept();
        return;
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        toGrid();
        return;
    case Qt::Key_Tab: case Qt::Key_Backtab:
        if (!(mods & Qt::AltModifier) && (FGrid->Options() & goTabs)) {
            toGrid();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Left: case Qt::Key_Home:
        // With an editor that is always shown the arrow keys are the way out of a cell: they leave
        // it at the edge of the text, or anywhere with Ctrl. In the other mode they stay in the
        // text.
        if (always && ((mods & Qt::ControlModifier) || CaretAtLeft())) {
            toGrid();
            return;
        }
        break;
    case Qt::Key_Right: case Qt::Key_End:
        if (always && ((mods & Qt::ControlModifier) || CaretAtRight())) {
            toGrid();
            return;
        }
        break;
    case Qt::Key_F2:
        Deselect();
        return;
    case Qt::Key_Return: case Qt::Key_Enter:
        // An editor opened on demand is closed by Enter. One that is always shown stays, and Enter
        // switches between the whole text selected and the caret at its end.
        if (!always) {
            FGrid->SetEditorActive(false);
            return;
        }
        if (selectionStart() == 0 && selectionEnd() == int(text().size()))
            Deselect();
        else
            selectAll();
        return;
    case Qt::Key_Delete: case Qt::Key_Backspace:
        if (!FGrid->EditAllowed())
            return;
        break;
    default:
        // Text below a space is a control character, such as that of Ctrl+C; it skips these checks
        // and is left to QLineEdit.
        if (!event->text().isEmpty() && event->text().at(0) >= QChar(u' ')) {
            if (!FGrid->EditAllowed())
                return;
            if (!FGrid->EditorAcceptsChar(event->text().at(0))) {
                QApplication::beep();
                return;
            }
        }
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void TTolvInplaceEdit::mousePressEvent(QMouseEvent* event)
{
    // A press right after the grid's own press on the cell is the second click.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (event->button() == Qt::LeftButton && FClickTime != 0 &&
        now - FClickTime <= QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        // Used up by this click, so a third quick press counts as a plain one and not as another
        // double click.
        FClickTime = 0;
        mouseDoubleClickEvent(event);
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TTolvInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (FGrid->OnDblClick)
        FGrid->OnDblClick();
    QLineEdit::mouseDoubleClickEvent(event);
}

// -- grid -------------------------------------------------------------------------------------

TTolvCustomGrid::TTolvCustomGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Grid"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive just with a button down, and the sizing cursor could
    // not show while the mouse passes over a line.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt then does not clear the viewport before painting, so paintEvent has to fill the whole
    // clip itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    UpdateScrollRanges();
}

TTolvCustomGrid::~TTolvCustomGrid() = default;

// Measures one axis in left-to-right pixels. With an extent of 200, one fixed column and data
// columns of 64 and lines of 1, FixedBoundary is 65; starting at column 1, columns end at 130 and
// 195, and the third would end at 260. So LastFullVisibleCell is 2, FullVisBoundary 195 and
// GridBoundary 200.
TTolvCustomGrid::TAxis TTolvCustomGrid::CalcAxis(bool rows, int extent) const
{
    TAxis a;
    const TGridOptions lines = rows ? (goFixedHorzLine | goHorzLine) : (goFixedVertLine | goVertLine);
    // The line width counts when either the fixed or the data lines are on, so both parts keep the
    // same spacing and stay aligned.
    a.LineWidth = (FOptions & lines) ? FGridLineWidth : 0;
    a.FixedCellCount = rows ? FFixedRows : FFixedCols;
    a.GridCellCount = rows ? FRowCount : FColCount;
    a.FirstGridCell = rows ? FTopLeft.Y : FTopLeft.X;
    a.GridExtent = extent;
    for (int i = 0; i < a.FixedCellCount; ++i)
        a.FixedBoundary += Extent(rows, i) + a.LineWidth;
    a.GridBoundary = a.FixedBoundary;
    a.FullVisBoundary = a.FixedBoundary;
    // Stays at the first scrolled cell even when that does not fit, so the visible counts never
    // fall below 1 and paging still moves.
    a.LastFullVisibleCell = a.FirstGridCell;
    for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
        a.GridBoundary += Extent(rows, i) + a.LineWidth;
        // The line after a cell may lie outside: with an extent of 194 the column ending at 195
        // still counts as fully visible.
        if (a.GridBoundary > a.GridExtent + a.LineWidth) {
            a.GridBoundary = a.GridExtent;
            break;
        }
        a.LastFullVisibleCell = i;
        a.FullVisBoundary = a.GridBoundary;
    }
    return a;
}

TTolvCustomGrid::TAxis TTolvCustomGrid::ColAxis() const
{
    return CalcAxis(false, viewport()->width());
}

TTolvCustomGrid::TAxis TTolvCustomGrid::RowAxis() const
{
    return CalcAxis(true, viewport()->height());
}

// Finds the line under a pixel by adding up extents. The grid line belongs to the cell before it:
// with FixedBoundary 65 and cells of 64 plus 1, pixel 129 is still the first data cell and 130 the
// second. The result is -1 outside the cells.
int TTolvCustomGrid::CellAt(bool rows, int coord) const
{
    const TAxis a = rows ? RowAxis() : ColAxis();
    int start = 0;
    int pos = 0;
    int end = a.GridCellCount;
    if (coord < a.FixedBoundary) {
        end = a.FixedCellCount;
    } else {
        // Right of or below the fixed part the cells start at the scrolled position; the lines
        // between the fixed ones and that cell are hidden.
        start = a.FirstGridCell;
        pos = a.FixedBoundary;
    }
    if (coord < 0)
        return -1;
    for (int i = start; i < end; ++i) {
        pos += Extent(rows, i) + a.LineWidth;
        if (pos > coord)
            return i;
        if (pos > a.GridExtent)
            break;
    }
    return -1;
}

TGridCoord TTolvCustomGrid::MouseCoord(QPoint point) const
{
    int x = point.x();
    // All axis values run from left to right, so the point is mirrored first for a right-to-left
    // layout.
    if (layoutDirection() == Qt::RightToLeft)
        x = viewport()->width() - x;
    TGridCoord c{CellAt(false, x), CellAt(true, point.y())};
    // A miss on one axis makes both -1, which lets mousePressEvent test X alone.
    if (c.X < 0 || c.Y < 0)
        c = {-1, -1};
    return c;
}

// The pixel at which a line starts, or -1 when it is scrolled off before the first visible cell or
// begins past the extent. Fixed lines always have a position, as they do not scroll.
int TTolvCustomGrid::LineStart(bool rows, int i) const
{
    const TAxis a = rows ? RowAxis() : ColAxis();
    int pos = 0;
    if (i < a.FixedCellCount) {
        for (int k = 0; k < i; ++k)
            pos += Extent(rows, k) + a.LineWidth;
        return pos;
    }
    if (i < a.FirstGridCell)
        return -1;
    pos = a.FixedBoundary;
    for (int k = a.FirstGridCell; k < i; ++k) {
        pos += Extent(rows, k) + a.LineWidth;
        if (pos > a.GridExtent)
            return -1;
    }
    return pos;
}

QRect TTolvCustomGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return {};
    const int x = LineStart(false, col);
    const int y = LineStart(true, row);
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return {};
    QRect r(x, y, ColWidths(col), RowHeights(row));
    // QRect's right is the last pixel inside, hence the -1: in a viewport of 200 a cell at 65 to
    // 128 moves to 200 - 128 - 1 = 71 and covers 71 to 134.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(viewport()->width() - r.right() - 1);
    return r;
}

int TTolvCustomGrid::MaxTopLeft(bool rows, int target) const
{
    const TAxis a = rows ? RowAxis() : ColAxis();
    int line = target;
    int space = a.GridExtent - a.FixedBoundary + a.LineWidth;
    int result = target;
    while (line >= a.FixedCellCount) {
        const int e = Extent(rows, line);
        if (e > 0) {
            space -= e + a.LineWidth;
            if (space < 0)
                break;
        }
        result = line;
        --line;
    }
    return std::max(result, a.FixedCellCount);
}

int TTolvCustomGrid::VisibleColCount() const
{
    const TAxis a = ColAxis();
    return a.LastFullVisibleCell - FTopLeft.X + 1;
}

int TTolvCustomGrid::VisibleRowCount() const
{
    const TAxis a = RowAxis();
    return a.LastFullVisibleCell - FTopLeft.Y + 1;
}

void TTolvCustomGrid::SetColCount(int n)
{
    if (n == FColCount)
        return;
    n = std::max(1, n);
    // SetFixedLines refuses a fixed count that reaches the line count, so the fixed part shrinks
    // while the old count still holds. One column, not fixed, is the least that remains.
    if (FFixedCols >= n)
        SetFixedCols(n - 1);
    ChangeSize(n, FRowCount);
    // In row selection the anchor marks the right end of the highlighted rows and has to follow
    // the last column.
    if (FOptions & goRowSelect) {
        FAnchor.X = n - 1;
        viewport()->update();
    }
}

void TTolvCustomGrid::SetRowCount(int n)
{
    if (n == FRowCount)
        return;
    n = std::max(1, n);
    if (FFixedRows >= n)
        SetFixedRows(n - 1);
    ChangeSize(FColCount, n);
}

// Both counts change through apply, which also pulls the fixed lines, current cell, anchor and
// view inside the new counts. AfterCountChange may still raise; then the former counts are put
// back and the exception goes on to the caller.
void TTolvCustomGrid::ChangeSize(int cols, int rows)
{
    const int oldCols = FColCount;
    const int oldRows = FRowCount;
    auto apply = [this](int c, int r) {
        FColCount = c;
        FRowCount = r;
        FFixedCols = std::min(FFixedCols, c - 1);
        FFixedRows = std::min(FFixedRows, r - 1);
        FColWidths.Resize(c, FDefaultColWidth);
        FRowHeights.Resize(r, FDefaultRowHeight);
        // A current cell that is cut off moves to the last line left and takes the anchor along;
        // otherwise the anchor is limited on its own. Going from 10 to 4 rows moves row 7 to row
        // 3.
        const TGridCoord clamped{std::min(FCurrent.X, c - 1), std::min(FCurrent.Y, r - 1)};
        if (!(clamped == FCurrent)) {
            FCurrent = clamped;
            FAnchor = clamped;
        }
        FAnchor = {std::min(FAnchor.X, c - 1), std::min(FAnchor.Y, r - 1)};
        ClampTopLeft();
        UpdateScrollRanges();
        viewport()->update();
    };
    try {
        apply(cols, rows);
        AfterCountChange(oldCols, oldRows);
    } catch (...) {
        apply(oldCols, oldRows);
        throw;
    }
    UpdateEditor();
}

// After a change of the fixed lines: the current cell, the anchor and the view at their corner.
void TTolvCustomGrid::RestartAtFixedCorner()
{
    FCurrent = {FFixedCols, FFixedRows};
    // With row selection the anchor is at the last column, so that the selected row spans the full
    // width.
    FAnchor = {(FOptions & goRowSelect) ? FColCount - 1 : FFixedCols, FFixedRows};
    FTopLeft = {FFixedCols, FFixedRows};
    UpdateScrollRanges();
    viewport()->update();
    UpdateEditor();
}

void TTolvCustomGrid::SetFixedCols(int n)
{
    SetFixedLines(false, n);
}

void TTolvCustomGrid::SetFixedRows(int n)
{
    SetFixedLines(true, n);
}

void TTolvCustomGrid::SetFixedLines(bool rows, int n)
{
    int& fixed = rows ? FFixedRows : FFixedCols;
    if (n == fixed)
        return;
    // Both checks come before the assignment, so a refused count leaves the grid as it was. At
    // least one line has to stay scrollable.
    if (n < 0)
        GridError(kIndexOutOfRange);
    if (n >= (rows ? FRowCount : FColCount))
        GridError(rows ? "Fixed row count must be less than row count"
                       : "Fixed column count must be less than column count");
    fixed = n;
    RestartAtFixedCorner();
}

void TTolvCustomGrid::SetColWidths(int i, int value)
{
    SetExtent(false, i, value);
}

void TTolvCustomGrid::SetRowHeights(int i, int value)
{
    SetExtent(true, i, value);
}

void TTolvCustomGrid::SetExtent(bool rows, int i, int value)
{
    TTolvGridExtents& extents = rows ? FRowHeights : FColWidths;
    const int count = rows ? FRowCount : FColCount;
    const int standard = rows ? FDefaultRowHeight : FDefaultColWidth;
    // The first individual size creates the table, filled with the default, so the other lines
    // keep their size.
    if (!extents.Allocated())
        extents.Allocate(count, standard);
    if (i < 0 || i >= count)
        GridError(kIndexOutOfRange);
    if (extents.Get(i, standard) == value)
        return;
    extents.Set(i, value);
    viewport()->update();
    UpdateScrollRanges();
    UpdateEditor();
}

void TTolvCustomGrid::SetDefaultColWidth(int v)
{
    // Dropping the table gives up all individual widths; each column then follows the new default.
    FColWidths.Free();
    FDefaultColWidth = v;
    UpdateScrollRanges();
    UpdateEditor();
    viewport()->update();
}

void TTolvCustomGrid::SetDefaultRowHeight(int v)
{
    FRowHeights.Free();
    FDefaultRowHeight = v;
    UpdateScrollRanges();
    UpdateEditor();
    viewport()->update();
}

void TTolvCustomGrid::SetFixedColor(TColor c)
{
    FFixedColor = c;
    viewport()->update();
}

void TTolvCustomGrid::SetColor(TColor c)
{
    FColor = c;
    viewport()->update();
}

void TTolvCustomGrid::SetGridLineWidth(int w)
{
    FGridLineWidth = std::max(0, w);
    UpdateScrollRanges();
    viewport()->update();
}

void TTolvCustomGrid::SetOptions(TGridOptions options)
{
    // Row selection and a permanent editor exclude each other, and row selection wins. This comes
    // before the comparison, so asking for both again counts as no change.
    if (options & goRowSelect)
        options &= ~TGridOptions(goAlwaysShowEditor);
    if (options == FOptions)
        return;
    FOptions = options;
    if (!FEditorMode) {
        if (FOptions & goAlwaysShowEditor)
            SetEditorActive(true);
        else
            HideEditorInternal();
    }
    if (FOptions & goRowSelect)
        FAnchor = {FColCount - 1, FCurrent.Y};
    viewport()->update();
}

// The rectangle includes both corner cells, whichever of them is the current cell. In row
// selection the columns of both are ignored and the span runs from the first data column to the
// last.
QRect TTolvCustomGrid::Selection() const
{
    if (FOptions & goRowSelect)
        return QRect(QPoint(FFixedCols, std::min(FCurrent.Y, FAnchor.Y)),
                     QPoint(FColCount - 1, std::max(FCurrent.Y, FAnchor.Y)));
    return QRect(QPoint(std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y)),
                 QPoint(std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)));
}

bool TTolvCustomGrid::IsSelected(int col, int row) const
{
    return Selection().contains(col, row);
}

// The upper end is the position at which the last line is just fully visible. It is raised to the
// fixed count because std::clamp needs its lower bound not above the upper one.
void TTolvCustomGrid::ClampTopLeft()
{
    const int maxX = MaxTopLeft(false, FColCount - 1);
    const int maxY = MaxTopLeft(true, FRowCount - 1);
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, maxX));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, maxY));
}

void TTolvCustomGrid::SetTopLeft(int col, int row)
{
    const TGridCoord was = FTopLeft;
    FTopLeft = {col, row};
    ClampTopLeft();
    if (FTopLeft == was)
        return;
    // Setting the bars calls scrollContentsBy; the flag keeps that from treating the change as the
    // user's. Bars count lines, not pixels: value 0 is the first line after the fixed ones.
    FSyncingBars = true;
    horizontalScrollBar()->setValue(FTopLeft.X - FFixedCols);
    verticalScrollBar()->setValue(FTopLeft.Y - FFixedRows);
    FSyncingBars = false;
    viewport()->update();
    AfterScroll();
}

// Scrolls as little as needed: a cell before the view becomes its first line, and one past the
// view becomes its last full one. Fixed lines are always in view and move nothing.
void TTolvCustomGrid::ScrollIntoView(int col, int row)
{
    const TAxis ca = ColAxis();
    const TAxis ra = RowAxis();
    int x = FTopLeft.X;
    int y = FTopLeft.Y;
    if (col >= FFixedCols) {
        if (col < x)
            x = col;
        else if (col > ca.LastFullVisibleCell)
            x = MaxTopLeft(false, col);
    }
    if (row >= FFixedRows) {
        if (row < y)
            y = row;
        else if (row > ra.LastFullVisibleCell)
            y = MaxTopLeft(true, row);
    }
    SetTopLeft(x, y);
}

void TTolvCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        GridError(kIndexOutOfRange);
    // A refusal is silent: the current cell, the anchor and the view stay as they are, unlike an
    // index outside the grid, which raises.
    if (!AllowCellSelect(col, row))
        return;
    FCurrent = {col, row};
    if (FOptions & goRowSelect)
        FCurrent.X = FFixedCols;
    // Leaving the anchor in place is what extends a selection; without goRangeSelect it follows in
    // any case, so just one cell or row is selected.
    if (moveAnchor || !(FOptions & goRangeSelect))
        FAnchor = (FOptions & goRowSelect) ? TGridCoord{FColCount - 1, row} : FCurrent;
    // Uses the column asked for, as row selection has just set FCurrent.X to the first data
    // column.
    ScrollIntoView(col, row);
    viewport()->update();
    UpdateEditor();
}

void TTolvCustomGrid::SetCurrentRow(int row)
{
    if (row != FCurrent.Y)
        FocusCell(FCurrent.X, row, true);
}

void TTolvCustomGrid::SetCurrentCol(int col)
{
    if (col != FCurrent.X)
        FocusCell(col, FCurrent.Y, true);
}

// Extends the selection from the other end: FCurrent stays and the anchor moves. Without range
// selection there is nothing to extend, so this becomes an ordinary cell change.
void TTolvCustomGrid::MoveAnchor(int col, int row)
{
    if (!(FOptions & goRangeSelect)) {
        FocusCell(col, row, true);
        return;
    }
    FAnchor = {col, row};
    if (FOptions & goRowSelect)
        FAnchor.X = FColCount - 1;
    viewport()->update();
}

void TTolvCustomGrid::UpdateScrollRanges()
{
    // setRange can change a bar's value and call scrollContentsBy with half-updated bars, so the
    // flag covers ranges and values together.
    FSyncingBars = true;
    const int maxX = MaxTopLeft(false, FColCount - 1);
    const int maxY = MaxTopLeft(true, FRowCount - 1);
    horizontalScrollBar()->setRange(0, std::max(0, maxX - FFixedCols));
    verticalScrollBar()->setRange(0, std::max(0, maxY - FFixedRows));
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    horizontalScrollBar()->setValue(FTopLeft.X - FFixedCols);
    verticalScrollBar()->setValue(FTopLeft.Y - FFixedRows);
    FSyncingBars = false;
}

void TTolvCustomGrid::scrollContentsBy(int, int)
{
    if (FSyncingBars)
        return;
    const TGridCoord was = FTopLeft;
    // The inverse of what SetTopLeft writes to the bars: with 2 fixed rows, value 5 puts row 7 at
    // the top.
    FTopLeft = {FFixedCols + horizontalScrollBar()->value(), FFixedRows + verticalScrollBar()->value()};
    ClampTopLeft();
    if (FTopLeft == was)
        return;
    viewport()->update();
    AfterScroll();
}

void TTolvCustomGrid::AfterScroll()
{
    // The editor is a child of the viewport at a pixel position and does not scroll along by
    // itself; MoveTo hides it when its cell has left the view.
    if (FEditorMode && FEditor)
        FEditor->MoveTo(CellRect(FCurrent.X, FCurrent.Y));
}

void TTolvCustomGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void TTolvCustomGrid::PaintLines(QPainter& painter, const TAxis& ca, const TAxis& ra)
{
    // Silver lines on a silver background would not show, so the data lines turn gray there.
    const bool dataSilver = (ColorToQColor(FColor, &palette()).rgb() & 0xFFFFFF) == 0xC0C0C0;
    const QColor dataLine = ColorToQColor(dataSilver ? kGray : kSilver);
    const QColor fixedLine = ColorToQColor(kBlack);
    const QColor fixedFace = ColorToQColor(FFixedColor, &palette());
    const QColor gridFace = ColorToQColor(FColor, &palette());
    // Draws the lines of one of four parts: corner, top band, left band and data. x0 to y1 are its
    // pixel bounds, c0 to r1 its half-open ranges of columns and rows; a part counts as fixed when
    // either flag is set.
    auto area = [&](int x0, int x1, int y0, int y1, int c0, int c1, int r0, int r1, bool fixedV,
                    bool fixedH) {
        const bool vOn = FOptions & (fixedV ? goFixedVertLine : goVertLine);
        const bool hOn = FOptions & (fixedH ? goFixedHorzLine : goHorzLine);
        const bool fixed = fixedV || fixedH;
        if (ca.LineWidth > 0) {
            // A line that is switched off still takes its width, so it is drawn in the colour of
            // the cells around it rather than left out.
            painter.setPen(QPen(vOn ? (fixed ? fixedLine : dataLine) : (fixed ? fixedFace : gridFace),
                                ca.LineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            int x = x0;
            for (int c = c0; c < c1 && x < x1; ++c) {
                x += ColWidths(c);
                const int lx = x + ca.LineWidth / 2;
                painter.drawLine(lx, y0, lx, y1);
                x += ca.LineWidth;
            }
        }
        if (ra.LineWidth > 0) {
            painter.setPen(QPen(hOn ? (fixed ? fixedLine : dataLine) : (fixed ? fixedFace : gridFace),
                                ra.LineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            int y = y0;
            for (int r = r0; r < r1 && y < y1; ++r) {
                y += RowHeights(r);
                const int ly = y + ra.LineWidth / 2;
                painter.drawLine(x0, ly, x1, ly);
                y += ra.LineWidth;
            }
        }
    };
    const int w = ca.GridBoundary;
    const int h = ra.GridBoundary;
    area(0, ca.FixedBoundary, 0, ra.FixedBoundary, 0, FFixedCols, 0, FFixedRows, true, true);
    area(ca.FixedBoundary, w, 0, ra.FixedBoundary, FTopLeft.X, FColCount, 0, FFixedRows, false, true);
    area(0, ca.FixedBoundary, ra.FixedBoundary, h, 0, FFixedCols, FTopLeft.Y, FRowCount, true, false);
    area(ca.FixedBoundary, w, ra.FixedBoundary, h, FTopLeft.X, FColCount, FTopLeft.Y, FRowCount,
         false, false);
}

void TTolvCustomGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect clip = event->rect();
    painter.fillRect(clip, ColorToQColor(FColor, &palette()));
    // Just the lines are mirrored by a transform, which turns x into width - x. Cells cannot be,
    // as their text would come out reversed; they are mirrored one rectangle at a time below.
    if (layoutDirection() == Qt::RightToLeft) {
        painter.translate(viewport()->width(), 0);
        painter.scale(-1, 1);
    }
    const TAxis ca = ColAxis();
    const TAxis ra = RowAxis();
    PaintLines(painter, ca, ra);
    // Back to plain coordinates before the cells are drawn.
    painter.resetTransform();
    TTolvWideStringCanvas canvas;
    canvas.SetHandle(&painter, layoutDirection() == Qt::RightToLeft);
    painter.setFont(font());
    const QColor fixedFace = ColorToQColor(FFixedColor, &palette());
    const QColor gridFace = ColorToQColor(FColor, &palette());
    const QColor textColor = palette().color(QPalette::Text);
    // Line starts of the visible columns and rows, once per paint.
    auto starts = [&](bool rows, const TAxis& a, int from, int to) {
        std::vector<std::pair<int, int>> out; // index, start
        // A range from 0 is the fixed part, or the data part when nothing is fixed; FixedBoundary
        // is 0 then, so 0 is right for both.
        int pos = from == 0 ? 0 : a.FixedBoundary;
        for (int i = from; i < to && pos < a.GridExtent; ++i) {
            out.emplace_back(i, pos);
            pos += Extent(rows, i) + a.LineWidth;
        }
        return out;
    };
    const auto fixedCols = starts(false, ca, 0, FFixedCols);
    const auto dataCols = starts(false, ca, FTopLeft.X, FColCount);
    const auto fixedRows = starts(true, ra, 0, FFixedRows);
    const auto dataRows = starts(true, ra, FTopLeft.Y, FRowCount);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int clientWidth = viewport()->width();
    auto cells = [&](const std::vector<std::pair<int, int>>& cols,
                     const std::vector<std::pair<int, int>>& rows) {
        for (const auto& [r, y] : rows) {
            for (const auto& [c, x] : cols) {
                QRect rect(x, y, ColWidths(c), RowHeights(r));
                if (rtl)
                    rect.moveLeft(clientWidth - rect.right() - 1);
                // Skipping cells outside the clip keeps a repaint of one cell from calling
                // PaintCell for the whole view.
                if (rect.isEmpty() || !rect.intersects(clip))
                    continue;
                TGridDrawState state = 0;
                const bool fixed = c < FFixedCols || r < FFixedRows;
                if (fixed)
                    state |= gdFixed;
                const bool focused = c == FCurrent.X && r == FCurrent.Y;
                if (!fixed && IsSelected(c, r))
                    state |= gdSelected;
                if (focused && !(FOptions & goRowSelect))
                    state |= gdFocused;
                QColor back = fixed ? fixedFace : gridFace;
                QColor text = textColor;
                // The current cell is left unhighlighted inside a selection unless
                // goDrawFocusSelected is set, so it stands out. In row selection gdFocused is
                // never set, so the whole row is highlighted.
                const bool highlight = (state & gdSelected) &&
                                       (!(state & gdFocused) || (FOptions & goDrawFocusSelected));
                if (highlight) {
                    back = palette().color(QPalette::Highlight);
                    text = palette().color(QPalette::HighlightedText);
                }
                painter.fillRect(rect, back);
                painter.setPen(text);
                painter.setBrush(back);
                // PaintCell can be a user's callback; save and restore keep its pen, font or clip
                // from reaching the next cell.
                painter.save();
                PaintCell(canvas, c, r, rect, state);
                painter.restore();
                // The focus frame is left out while the editor is visible, as the editor covers
                // that cell.
                if ((state & gdFocused) && hasFocus() && !(FEditor && FEditor->isVisible())) {
                    painter.setPen(QPen(textColor, 1, Qt::DotLine));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(rect.adjusted(0, 0, -1, -1));
                }
            }
        }
    };
    cells(fixedCols, fixedRows);
    cells(dataCols, fixedRows);
    cells(fixedCols, dataRows);
    cells(dataCols, dataRows);
    // The drop line of a line move; the sizing line.
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
    if (FState == TGridState::ColSizing || FState == TGridState::RowSizing) {
        if (FState == TGridState::ColSizing)
            painter.drawLine(FSizingPos, 0, FSizingPos, ra.GridBoundary);
        else
            painter.drawLine(0, FSizingPos, ca.GridBoundary, FSizingPos);
    }
    if ((FState == TGridState::RowMoving || FState == TGridState::ColMoving) && FMovePos >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Text), kMoveLineWidth, Qt::DotLine));
        if (FState == TGridState::RowMoving) {
            const QRect r = CellRect(FFixedCols, FMovePos);
            // The moved row takes the target's place, so the line is drawn on the side where it
            // will land: dragging row 2 to 5 marks the bottom of row 5, dragging 5 to 2 the top of
            // row 2.
            const int y = FMovePos > FMoveIndex ? r.bottom() : r.top();
            painter.drawLine(0, y, viewport()->width(), y);
        } else {
            const QRect r = CellRect(FMovePos, FFixedRows);
            const int x = FMovePos > FMoveIndex ? r.right() : r.left();
            painter.drawLine(x, 0, x, viewport()->height());
        }
    }
}

// Works out a new cell and a new view position for a key, limits both, then applies the view
// before the cell. The editor calls this too, for keys that leave its text.
void TTolvCustomGrid::ApplyKey(int key, Qt::KeyboardModifiers mods)
{
    if (!GridAcceptsKey(key, mods))
        return;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool rowSelect = FOptions & goRowSelect;
    const TAxis ca = ColAxis();
    const TAxis ra = RowAxis();
    // One less than the number of full lines, so a page keeps one line in common: with rows 3 to 9
    // in full view the page is 6 and Page Down starts the view at row 9.
    const int pageWidth = std::max(1, ca.LastFullVisibleCell - FTopLeft.X);
    const int pageHeight = std::max(1, ra.LastFullVisibleCell - FTopLeft.Y);
    TGridCoord cell = FCurrent;
    TGridCoord top = FTopLeft;
    // Left and right swap in a right-to-left layout, where the next column lies on the left.
    if (layoutDirection() == Qt::RightToLeft) {
        if (key == Qt::Key_Left)
            key = Qt::Key_Right;
        else if (key == Qt::Key_Right)
            key = Qt::Key_Left;
    }
    switch (key) {
    case Qt::Key_Up:
        // Ctrl scrolls the view by a row and leaves the current cell, which may go out of sight.
        ctrl ? --top.Y : --cell.Y;
        break;
    case Qt::Key_Down:
        ctrl ? ++top.Y : ++cell.Y;
        break;
    case Qt::Key_Left:
        if (rowSelect)
            --cell.Y;
        else if (ctrl) {
            cell.X -= pageWidth;
            top.X -= pageWidth;
        } else
            --cell.X;
        break;
    case Qt::Key_Right:
        if (rowSelect)
            ++cell.Y;
        else if (ctrl) {
            cell.X += pageWidth;
            top.X += pageWidth;
        } else
            ++cell.X;
        break;
    case Qt::Key_PageUp:
        // With Ctrl the cell goes to the first row in view and the view stays; Ctrl with Page Down
        // likewise takes the last full row.
        if (ctrl)
            cell.Y = top.Y;
        else {
            cell.Y -= pageHeight;
            top.Y -= pageHeight;
        }
        break;
    case Qt::Key_PageDown:
        if (ctrl)
            cell.Y = ra.LastFullVisibleCell;
        else {
            cell.Y += pageHeight;
            top.Y += pageHeight;
        }
        break;
    case Qt::Key_Home:
        if (ctrl)
            cell = {FFixedCols, FFixedRows};
        else if (rowSelect)
            cell.Y = FFixedRows;
        else
            cell.X = FFixedCols;
        break;
    case Qt::Key_End:
        if (ctrl)
            cell = {FColCount - 1, FRowCount - 1};
        else if (rowSelect)
            cell.Y = FRowCount - 1;
        else
            cell.X = FColCount - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & Qt::AltModifier)
            return;
        if (key == Qt::Key_Tab && !shift) {
            // Tab runs through the data cells row by row and wraps: after the last column comes
            // the first of the next row, and after the last cell the first one. Shift goes the
            // same way backwards.
            if (++cell.X >= FColCount) {
                cell.X = FFixedCols;
                if (++cell.Y >= FRowCount)
                    cell.Y = FFixedRows;
            }
        } else {
            if (--cell.X < FFixedCols) {
                cell.X = FColCount - 1;
                if (--cell.Y < FFixedRows)
                    cell.Y = FRowCount - 1;
            }
        }
        break;
    case Qt::Key_F2:
        SetEditorActive(true);
        return;
    default:
        return;
    }
    const int maxX = MaxTopLeft(false, FColCount - 1);
    const int maxY = MaxTopLeft(true, FRowCount - 1);
    top.X = std::clamp(top.X, FFixedCols, std::max(FFixedCols, maxX));
    top.Y = std::clamp(top.Y, FFixedRows, std::max(FFixedRows, maxY));
    SetTopLeft(top.X, top.Y);
    // Keys at an edge leave the grid as it is: Up in the first data row is limited back to the
    // current cell, and FocusCell, which raises outside the grid, is not called.
    cell.X = std::clamp(cell.X, FFixedCols, FColCount - 1);
    cell.Y = std::clamp(cell.Y, FFixedRows, FRowCount - 1);
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // Shift with a movement key keeps the anchor and so extends the selection; Shift+Tab just
    // means backwards and moves the anchor too.
    if (!(cell == FCurrent))
        FocusCell(cell.X, cell.Y, !shift || tab);
}

bool TTolvCustomGrid::focusNextPrevChild(bool next)
{
    // Returning false makes Qt deliver Tab as a key press instead of moving the focus, so that it
    // reaches keyPressEvent.
    if (FOptions & goTabs)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TTolvCustomGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Other keys are swallowed during a drag, because a change of the current cell or the view
    // would upset the line indexes it holds.
    if (FState != TGridState::Normal) {
        // A drag ends without effect.
        if (key == Qt::Key_Escape)
            Cancel();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!(FOptions & goAlwaysShowEditor)) {
            SetEditorActive(!FEditorMode);
            event->accept();
        }
        return;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(FOptions & goTabs)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_F2:
        ApplyKey(key, event->modifiers());
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Typing on a cell opens the editor and passes the text on. Ctrl and Alt combinations are left
    // out, so shortcuts do not start an edit.
    if ((FOptions & goEditing) && !text.isEmpty() &&
        (text.at(0) >= QChar(u' ') || key == Qt::Key_Backspace) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ShowEditorChar(text);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Tells whether a press would resize a line, and which. Columns are sized in the fixed rows and
// rows in the fixed columns, so a grid without fixed rows offers no column sizing.
bool TTolvCustomGrid::SizingZone(QPoint p, bool& rows, int& index, int& lineStart) const
{
    if (!(FOptions & (goRowSizing | goColSizing)))
        return false;
    const TAxis ca = ColAxis();
    const TAxis ra = RowAxis();
    auto scan = [&](bool r, int coord, const TAxis& a) {
        const int zone = a.LineWidth < kSizingZone ? kSizingZone : a.LineWidth;
        const int before = a.LineWidth < kSizingZone ? (kSizingZone - a.LineWidth) / 2 : 0;
        int pos = a.FixedBoundary;
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            const int start = pos;
            pos += Extent(r, i);
            if (coord >= pos - before && coord < pos - before + zone) {
                index = i;
                lineStart = start;
                return true;
            }
            pos += a.LineWidth;
            if (pos > a.GridExtent)
                break;
        }
        return false;
    };
    if ((FOptions & goColSizing) && p.y() < ra.FixedBoundary && p.x() >= ca.FixedBoundary) {
        rows = false;
        return scan(false, p.x(), ca);
    }
    if ((FOptions & goRowSizing) && p.x() < ca.FixedBoundary && p.y() >= ra.FixedBoundary) {
        rows = true;
        return scan(true, p.y(), ra);
    }
    return false;
}

void TTolvCustomGrid::mousePressEvent(QMouseEvent* event)
{
    // Comes first, so the edited text is stored before the press changes the current cell. Other
    // buttons than the left one end the edit and take the focus, nothing more.
    HideEditorInternal();
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    FMouse = p;
    // Should this press bring up the editor, a second quick press lands on it and not on the grid;
    // the time lets the editor recognise the double click.
    if (FEditor)
        FEditor->SetClickTime(QDateTime::currentMSecsSinceEpoch());
    bool rows = false;
    int index = -1;
    int start = 0;
    // Tested before the cell, since the strip overlaps cells on which a press would otherwise
    // start a line move.
    if (SizingZone(p, rows, index, start)) {
        FState = rows ? TGridState::RowSizing : TGridState::ColSizing;
        FSizingIndex = index;
        FSizingStart = start;
        FSizingPos = rows ? p.y() : p.x();
        viewport()->update();
        return;
    }
    const TGridCoord cell = MouseCoord(p);
    if (cell.X < 0)
        return;
    if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
        // An editable grid does not select by dragging: FState stays Normal, the first press picks
        // the cell, a press on the current cell opens the editor, and OnClick runs here rather
        // than on release.
        if (FOptions & goEditing) {
            if (cell == FCurrent) {
                SetEditorActive(true);
            } else {
                FocusCell(cell.X, cell.Y, true);
            }
            if (OnClick)
                OnClick();
            return;
        }
        FState = TGridState::Selecting;
        // The timer keeps the view scrolling while the mouse is held still outside the data cells.
        FTimer.start(AutoScrollMs, this);
        if (event->modifiers() & Qt::ShiftModifier)
            MoveAnchor(cell.X, cell.Y);
        else
            FocusCell(cell.X, cell.Y, true);
        return;
    }
    if ((FOptions & goRowMoving) && cell.X < FFixedCols && cell.Y >= FFixedRows) {
        int from = cell.Y;
        int to = cell.Y;
        // The hook can refuse the drag; the state then stays Normal and the release does nothing.
        if (StartRowDrag(from, to, p)) {
            FState = TGridState::RowMoving;
            FMoveIndex = from;
            FMovePos = to;
            FTimer.start(AutoScrollMs, this);
            viewport()->update();
        }
    } else if ((FOptions & goColMoving) && cell.Y < FFixedRows && cell.X >= FFixedCols) {
        int from = cell.X;
        int to = cell.X;
        if (StartColumnDrag(from, to, p)) {
            FState = TGridState::ColMoving;
            FMoveIndex = from;
            FMovePos = to;
            FTimer.start(AutoScrollMs, this);
            viewport()->update();
        }
    }
}

// One step of the drag in progress. Mouse moves call it, the timer repeats it for line moves with
// the last mouse position, and the release of a selection calls it a last time.
void TTolvCustomGrid::UpdateDrag(QPoint p)
{
    const TAxis ca = ColAxis();
    const TAxis ra = RowAxis();
    switch (FState) {
    case TGridState::Selecting: {
        const TGridCoord cell = MouseCoord(p);
        // A partly visible cell at the edge can be selected, so one line past the last full one is
        // allowed. The -1 of a miss fails the first test.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows &&
            cell.X <= ca.LastFullVisibleCell + 1 && cell.Y <= ra.LastFullVisibleCell + 1)
            MoveAnchor(cell.X, cell.Y);
        break;
    }
    case TGridState::RowMoving:
    case TGridState::ColMoving: {
        const bool rows = FState == TGridState::RowMoving;
        const TAxis& a = rows ? ra : ca;
        const int coord = rows ? p.y() : p.x();
        int candidate = -1;
        const int first = rows ? FTopLeft.Y : FTopLeft.X;
        if (coord < a.FixedBoundary) {
            // The drop target reaches the first visible line before the view scrolls. With rows 5
            // to 9 in view and the target at 7, the first step over the fixed rows sets it to 5,
            // and the next one scrolls to 4.
            if (FMovePos <= first && first > a.FixedCellCount) {
                rows ? SetTopLeft(FTopLeft.X, FTopLeft.Y - 1) : SetTopLeft(FTopLeft.X - 1, FTopLeft.Y);
            }
            candidate = rows ? FTopLeft.Y : FTopLeft.X;
        } else if (coord >= a.FullVisBoundary) {
            const TAxis now = rows ? RowAxis() : ColAxis();
            if (FMovePos >= now.LastFullVisibleCell && now.LastFullVisibleCell < a.GridCellCount - 1)
                rows ? SetTopLeft(FTopLeft.X, FTopLeft.Y + 1) : SetTopLeft(FTopLeft.X + 1, FTopLeft.Y);
            // Measured again, because the scroll above may have changed the last full line.
            candidate = (rows ? RowAxis() : ColAxis()).LastFullVisibleCell;
        } else {
            candidate = CellAt(rows, coord);
        }
        if (candidate < 0 || candidate == FMovePos)
            break;
        // A refused drop leaves the target at the last accepted line, which is where a release
        // then moves the line.
        if (rows ? !ValidateRowDrop(FMoveIndex, candidate, p) : !ValidateColumnDrop(FMoveIndex, candidate, p))
            break;
        FMovePos = candidate;
        viewport()->update();
        break;
    }
    case TGridState::ColSizing:
        FSizingPos = p.x();
        viewport()->update();
        break;
    case TGridState::RowSizing:
        FSizingPos = p.y();
        viewport()->update();
        break;
    case TGridState::Normal:
        break;
    }
}

void TTolvCustomGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Kept for AutoScrollTick, which has no event of its own to read a position from.
    FMouse = p;
    if (FState == TGridState::Normal) {
        bool rows = false;
        int index = 0;
        int start = 0;
        if (SizingZone(p, rows, index, start))
            viewport()->setCursor(rows ? Qt::SplitVCursor : Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    UpdateDrag(p);
}

void TTolvCustomGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FMouse = p;
    // The state is cleared before the hooks run, so an exception from one of them or a nested call
    // finds no drag in progress.
    const TGridState state = FState;
    FState = TGridState::Normal;
    FTimer.stop();
    switch (state) {
    case TGridState::Selecting:
        // UpdateDrag acts on FState, so the state is put back for one last step at the release
        // point.
        FState = TGridState::Selecting;
        UpdateDrag(p);
        FState = TGridState::Normal;
        UpdateEditor();
        if (OnClick)
            OnClick();
        break;
    case TGridState::ColSizing:
    case TGridState::RowSizing: {
        // Measured from the start of the line: a column that starts at 65 and is released at 165
        // becomes 100 wide. Results of 1 or less are dropped and the old size stays.
        const int extent = (state == TGridState::ColSizing ? p.x() : p.y()) - FSizingStart;
        if (extent > 1)
            state == TGridState::ColSizing ? SetColWidths(FSizingIndex, extent)
                                           : SetRowHeights(FSizingIndex, extent);
        break;
    }
    case TGridState::RowMoving:
        // The hook is asked first and so runs even when the line was dropped where it started.
        if (FinishRowDrag(FMoveIndex, FMovePos, p) && FMovePos != FMoveIndex)
            MoveRow(FMoveIndex, FMovePos);
        UpdateEditor();
        break;
    case TGridState::ColMoving:
        if (FinishColumnDrag(FMoveIndex, FMovePos, p) && FMovePos != FMoveIndex)
            MoveColumn(FMoveIndex, FMovePos);
        UpdateEditor();
        break;
    case TGridState::Normal:
        break;
    }
    viewport()->update();
}

void TTolvCustomGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
    // The second press of a double click is a press too (a click on the current cell
    // shows the editor).
    mousePressEvent(event);
}

void TTolvCustomGrid::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    // Any wheel step moves the current cell by one row, whatever its size, and the view follows
    // through FocusCell. The event is accepted at both ends too, so a surrounding scroll area does
    // not take over.
    if (dy < 0 && FCurrent.Y < FRowCount - 1)
        FocusCell(FCurrent.X, FCurrent.Y + 1, true);
    else if (dy > 0 && FCurrent.Y > FFixedRows)
        FocusCell(FCurrent.X, FCurrent.Y - 1, true);
    event->accept();
}

void TTolvCustomGrid::AutoScrollTick()
{
    // Repeating the last position keeps the view moving while the mouse rests past the edge.
    if (FState == TGridState::RowMoving || FState == TGridState::ColMoving) {
        UpdateDrag(FMouse);
        return;
    }
    if (FState != TGridState::Selecting)
        return;
    const TAxis ca = ColAxis();
    const TAxis ra = RowAxis();
    int x = FMouse.x();
    if (layoutDirection() == Qt::RightToLeft)
        x = viewport()->width() - x;
    TGridCoord anchor = FAnchor;
    TGridCoord top = FTopLeft;
    // The view and the anchor move one line per tick, so the selection grows with the scrolling.
    // The first data line and the last line end it.
    if (x < ca.FixedBoundary) {
        if (top.X > FFixedCols)
            --top.X;
        anchor.X = std::max(FFixedCols, anchor.X - 1);
    } else if (x >= ca.FullVisBoundary && ca.LastFullVisibleCell < FColCount - 1) {
        ++top.X;
        anchor.X = std::min(FColCount - 1, anchor.X + 1);
    }
    if (FMouse.y() < ra.FixedBoundary) {
        if (top.Y > FFixedRows)
            --top.Y;
        anchor.Y = std::max(FFixedRows, anchor.Y - 1);
    } else if (FMouse.y() >= ra.FullVisBoundary && ra.LastFullVisibleCell < FRowCount - 1) {
        ++top.Y;
        anchor.Y = std::min(FRowCount - 1, anchor.Y + 1);
    }
    SetTopLeft(top.X, top.Y);
    if (!(anchor == FAnchor))
        MoveAnchor(anchor.X, anchor.Y);
}

void TTolvCustomGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == FTimer.timerId())
        AutoScrollTick();
    else
        QAbstractScrollArea::timerEvent(event);
}

// A pending size or line move is dropped, as mouseReleaseEvent is what applies them. A selection
// made so far stays.
void TTolvCustomGrid::Cancel()
{
    FTimer.stop();
    FState = TGridState::Normal;
    viewport()->update();
}

void TTolvCustomGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (FState != TGridState::Normal)
        Cancel();
    viewport()->update();
}

namespace {

// Where line i goes when the line from moves to to.
void ShiftForMove(int& i, int from, int to)
{
    // Moving 2 to 5 sends 2 to 5, turns 3, 4 and 5 into 2, 3 and 4, and leaves 6. Moving 5 to 2
    // sends 5 to 2 and turns 2, 3 and 4 into 3, 4 and 5.
    if (i == from)
        i = to;
    else if (from < to && i > from && i <= to)
        --i;
    else if (from > to && i >= to && i < from)
        ++i;
}

} // namespace

void TTolvCustomGrid::MoveColumn(int from, int to)
{
    if (from == to)
        return;
    if (from < 0 || to < 0 || from >= FColCount || to >= FColCount)
        GridError(kIndexOutOfRange);
    // The editor has to store its text before the columns move, because FEditorCell still holds
    // the old column number.
    HideEditorInternal();
    FColWidths.Move(from, to);
    const auto shift = [from, to](int& i) { ShiftForMove(i, from, to); };
    shift(FCurrent.X);
    shift(FAnchor.X);
    viewport()->update();
    // Here a derived grid moves its own data. It runs before UpdateEditor, which may read the
    // cell's text anew at its new place.
    AfterColumnMove(from, to);
    UpdateScrollRanges();
    UpdateEditor();
}

void TTolvCustomGrid::MoveRow(int from, int to)
{
    if (from == to)
        return;
    if (from < 0 || to < 0 || from >= FRowCount || to >= FRowCount)
        GridError(kIndexOutOfRange);
    HideEditorInternal();
    FRowHeights.Move(from, to);
    const auto shift = [from, to](int& i) { ShiftForMove(i, from, to); };
    shift(FCurrent.Y);
    shift(FAnchor.Y);
    viewport()->update();
    AfterRowMove(from, to);
    UpdateScrollRanges();
    UpdateEditor();
}

// The column first goes to the end, where lowering the count cuts it off; the others keep their
// sizes and contents. Move hooks therefore run for a removal too, unless it is the last column.
void TTolvCustomGrid::RemoveColumn(int c)
{
    MoveColumn(c, FColCount - 1);
    SetColCount(FColCount - 1);
}

void TTolvCustomGrid::RemoveRow(int r)
{
    MoveRow(r, FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

void TTolvCustomGrid::InsertOrRemoveLines(int index, int amount, bool rows)
{
    int& count = rows ? FRowCount : FColCount;
    if (index < 0)
        GridError(kIndexOutOfRange);
    // A removal cannot take more lines than there are from index on: with 7 lines and index 4, -3
    // is allowed and -4 raises.
    if (count + amount < index)
        GridError("Too many rows or columns deleted");
    HideEditorInternal();
    const int oldCols = FColCount;
    const int oldRows = FRowCount;
    TTolvGridExtents& extents = rows ? FRowHeights : FColWidths;
    extents.InsertOrRemove(index, amount, rows ? FDefaultRowHeight : FDefaultColWidth);
    count += amount;
    const int fixed = rows ? FFixedRows : FFixedCols;
    int& current = rows ? FCurrent.Y : FCurrent.X;
    // Keeps the current cell on its line. Removing 2 at index 3 turns 6 into 4, while the removed
    // 4 goes to 3; inserting 2 at index 3 turns 3 into 5.
    if (current >= index) {
        if (amount < 0 && current < index - amount)
            current = index;
        else
            current += amount;
    }
    current = std::clamp(current, fixed, std::max(fixed, count - 1));
    (rows ? FAnchor.Y : FAnchor.X) = current;
    ClampTopLeft();
    UpdateScrollRanges();
    viewport()->update();
    // Called once counts, current cell and view agree, so the hook can read the grid.
    AfterCountChange(oldCols, oldRows);
    UpdateEditor();
}

// -- editing ----------------------------------------------------------------------------------

bool TTolvCustomGrid::EditorShowable() const
{
    if (!(FOptions & goEditing) || (FOptions & goRowSelect) || !FEditorMode)
        return false;
    if (FOptions & goAlwaysShowEditor)
        return true;
    // Without goAlwaysShowEditor the editor shows just while the focus is in the grid or a child
    // of it, the editor included.
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void TTolvCustomGrid::SetEditorActive(bool on)
{
    if (on) {
        FEditorMode = true;
        UpdateEditor();
        // UpdateEditor may have selected the whole text; opened on purpose, the editor starts with
        // the caret at the end.
        if (FEditor && FEditor->isVisible())
            FEditor->Deselect();
    } else {
        FEditorMode = false;
        HideEditorInternal();
    }
}

// Brings the editor to the current cell. It is created on first need; a change of cell first
// stores and hides the old edit, then loads the new text. When the editor may not show, nothing is
// touched, not even a visible one.
void TTolvCustomGrid::UpdateEditor()
{
    if (!EditorShowable())
        return;
    auto load = [this] {
        FEditorCell = FCurrent;
        FEditor->LoadContents();
        FEditor->selectAll();
    };
    if (!FEditor) {
        FEditor = new TTolvInplaceEdit(this);
        FEditor->setFont(font());
        load();
    } else if (!(FCurrent == FEditorCell)) {
        HideEditorInternal();
        load();
    }
    // Asked again because hiding moves the focus and storing can run callbacks, either of which
    // may have changed the answer.
    if (EditorShowable())
        FEditor->MoveTo(CellRect(FCurrent.X, FCurrent.Y));
}

void TTolvCustomGrid::WriteBack()
{
    // FEditorCell, not FCurrent, names the target, since the current cell has usually moved on by
    // the time the old text is stored. A column of -1 means the editor belongs to no cell.
    if (FEditor && FEditorCell.X >= 0)
        StoreEditText(FEditorCell.X, FEditorCell.Y, FEditor->text());
}

void TTolvCustomGrid::HideEditorInternal()
{
    if (!FEditor)
        return;
    // The editor is detached and hidden even when storing raises, so the refused text is not
    // stored a second time.
    struct Reset {
        TTolvCustomGrid* Grid;
        ~Reset()
        {
            Grid->FEditorCell = {-1, -1};
            Grid->FEditor->HideEditor();
        }
    } reset{this};
    WriteBack();
}

void TTolvCustomGrid::InvalidateEditor()
{
    // Detached first, so the text in the editor is not written back; UpdateEditor then sees a
    // different cell and loads its text anew.
    FEditorCell = {-1, -1};
    UpdateEditor();
}

void TTolvCustomGrid::ShowEditorChar(const QString& text)
{
    SetEditorActive(true);
    if (!FEditor || !FEditor->isVisible())
        return;
    FEditor->setFocus();
    // With the whole text selected, the typed character replaces it. It is sent as a key event so
    // that it passes the editor's own checks.
    FEditor->selectAll();
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(FEditor, &key);
}

// -- draw grid --------------------------------------------------------------------------------

void TTolvDrawGrid::PaintCell(TTolvWideStringCanvas& canvas, int col, int row, const QRect& rect,
                              TGridDrawState state)
{
    if (OnDrawCell)
        OnDrawCell(canvas, col, row, rect, state);
}

bool TTolvDrawGrid::AllowCellSelect(int col, int row)
{
    // Cells can be selected unless the callback says otherwise.
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(col, row, can);
    return can;
}

QString TTolvDrawGrid::CellEditText(int col, int row)
{
    QString value;
    if (OnGetEditText)
        OnGetEditText(col, row, value);
    return value;
}

QString TTolvDrawGrid::CellEditMask(int col, int row)
{
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(col, row, value);
    return value;
}

void TTolvDrawGrid::StoreEditText(int col, int row, const QString& value)
{
    if (OnSetEditText)
        OnSetEditText(col, row, value);
}

void TTolvDrawGrid::AfterColumnMove(int from, int to)
{
    if (OnColumnMoved)
        OnColumnMoved(from, to);
}

void TTolvDrawGrid::AfterRowMove(int from, int to)
{
    if (OnRowMoved)
        OnRowMoved(from, to);
}

void TTolvDrawGrid::AfterScroll()
{
    // The base goes first, so the editor is already in its new place when the callback runs.
    TTolvCustomGrid::AfterScroll();
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

// -- wide-string grid -------------------------------------------------------------------------

TTolvWideStringDrawGrid::TTolvWideStringDrawGrid(TTolvWideStringGrid* store, QWidget* parent)
    : TTolvDrawGrid(parent), FStore(store)
{
    setObjectName(QStringLiteral("WideStringGrid"));
    // While the grid stores text from its own editor, FStoring holds back the repaint, as the
    // editor shows the new text over that cell.
    FStore->OnCellChanged = [this](int col, int row) {
        if (!FStoring)
            viewport()->update(CellRect(col, row));
    };
    FStore->OnRepaint = [this] { viewport()->update(); };
    SyncCounts();
}

TTolvWideStringDrawGrid::~TTolvWideStringDrawGrid()
{
    // The callbacks hold this grid and must not outlive it. The store is not deleted here, and it
    // has to exist until this point.
    FStore->OnCellChanged = nullptr;
    FStore->OnRepaint = nullptr;
}

void TTolvWideStringDrawGrid::SyncCounts()
{
    // Both counts are read before either is set: SetColCount can reach AfterCountChange, which
    // writes the grid's own counts into the store. An empty store still gives one cell.
    const int cols = std::max(1, FStore->ColCount());
    const int rows = std::max(1, FStore->RowCount());
    SetColCount(cols);
    SetRowCount(rows);
}

void TTolvWideStringDrawGrid::PaintCell(TTolvWideStringCanvas& canvas, int col, int row,
                                        const QRect& rect, TGridDrawState state)
{
    // A draw callback replaces the text output altogether.
    if (OnDrawCell) {
        TTolvDrawGrid::PaintCell(canvas, col, row, rect, state);
        return;
    }
    const QString text = FStore->Cells(col, row);
    if (text.isEmpty())
        return;
    canvas.SetBrush(Qt::NoBrush);
    // Centres the text vertically: in a cell 24 high a text of 14 starts 5 below the top.
    const int y = rect.top() + (rect.height() - canvas.WideTextHeight(text)) / 2;
    if (canvas.RightToLeft())
        canvas.WideTextRect(rect, rect.left() + 2 - 1, y, text);
    else
        canvas.WideTextRect(rect, rect.left() + 2, y, text);
}

QString TTolvWideStringDrawGrid::CellEditText(int col, int row)
{
    if (OnGetEditText)
        return TTolvDrawGrid::CellEditText(col, row);
    return FStore->Cells(col, row);
}

void TTolvWideStringDrawGrid::StoreEditText(int col, int row, const QString& value)
{
    FStoring = true;
    // Clears the flag on an exception as well; left set, later changes in the store would no
    // longer repaint their cells.
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FStoring};
    FStore->SetCells(col, row, value);
    TTolvDrawGrid::StoreEditText(col, row, value);
}

// Reached from both ways of changing counts. An exception from the store goes back to ChangeSize,
// which restores the former counts.
void TTolvWideStringDrawGrid::AfterCountChange(int, int)
{
    FStore->SetColCount(ColCount());
    FStore->SetRowCount(RowCount());
}

void TTolvWideStringDrawGrid::AfterColumnMove(int from, int to)
{
    // The store follows before the callback runs, so a handler reads the cells in their new order.
    FStore->MoveColumn(from, to);
    TTolvDrawGrid::AfterColumnMove(from, to);
}

void TTolvWideStringDrawGrid::AfterRowMove(int from, int to)
{
    FStore->MoveRow(from, to);
    TTolvDrawGrid::AfterRowMove(from, to);
}

} // namespace harlock
