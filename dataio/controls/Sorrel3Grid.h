/*
 * Splits a grid control into layers: TTolvCustomGrid keeps the counts, sizes, current cell, scroll
 * position and mouse state, TTolvDrawGrid turns part of its virtual hooks into std::function
 * events, and TTolvWideStringDrawGrid ties those hooks to a TTolvWideStringGrid. The base grid
 * holds no cell contents: drawing goes out through PaintCell, text for editing comes in through
 * CellEditText and goes back through StoreEditText. Grid and editor point at each other, and the
 * editor is a friend so that it can reach the grid's hooks and private members. Several private
 * helpers take a rows flag, so one declaration serves both axes.
 */
#pragma once

// The import pack's grid control: fixed rows and columns, a current cell with a range
// selection, keyboard and mouse navigation, sizing and moving of lines with the mouse, and
// an in-place editor. Drawing a cell's content is left to descendants.

#include "dataio/controls/Sorrel3WideStringCanvas.h"
#include "foundation/util/CommonClasses.h"
#include "importkit/base/Sorrel3WideStringGrid.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <vector>

namespace harlock {

// Each option is one bit, so options combine with | and are tested with &. The enum is unscoped,
// which lets the result convert to TGridOptions without a cast.
enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;
// Bits 0 to 4, which makes 31. Sizing, moving, editing, tabs and row selection are all off until
// SetOptions turns them on.
constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

// Flags rather than exclusive values: a cell that is both selected and focused is passed as 1 | 2
// = 3.
enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;

// Exclusive values, unlike the option and draw flags: the grid is in one of these at a time, held
// in FState.
enum class TGridState { Normal, Selecting, RowSizing, ColSizing, RowMoving, ColMoving };

// X is the column and Y the row, as CurrentCol and CurrentRow read them. A coordinate of -1 stands
// for no cell on that axis.
struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

// Per-line extents: none until the first one is set, then one value per line.
class TTolvGridExtents {
public:
    static constexpr int MaxCount = 134217726;
    // Not the same as Count() > 0: a list that exists but has no entries is allocated and still
    // counts 0.
    bool Allocated() const { return FValues.has_value(); }
    void Allocate(int count, int value);
    void Free() { FValues.reset(); }
    // The number of stored values, not of lines in the grid: it is 0 while nothing is allocated,
    // however many columns or rows there are.
    int Count() const { return FValues ? int(FValues->size()) : 0; }
    // The caller passes the fallback because the list does not know the grid's default size;
    // ColWidths and RowHeights hand in their own defaults.
    int Get(int index, int fallback) const;
    void Set(int index, int value);
    void Resize(int count, int value);
    void Move(int from, int to);
    // From index on: amount lines inserted (> 0) or removed (< 0), the rest at value.
    void InsertOrRemove(int index, int amount, int value);

private:
    // The optional separates "no sizes stored" from an empty vector; Allocated and Count both rest
    // on that difference.
    std::optional<std::vector<int>> FValues;
};

// Declared ahead because the editor keeps a pointer to the grid and the grid a pointer to the
// editor.
class TTolvCustomGrid;

// The cell editor: a masked line edit over the current cell.
class TTolvInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTolvInplaceEdit(TTolvCustomGrid* grid);
    TTolvCustomGrid* Grid() const { return FGrid; }
    void LoadContents();
    void MoveTo(const QRect& rect);
    void HideEditor();
    void Deselect();
    // The text as loaded (Escape goes back to it).
    QString LoadedText() const { return FLoaded; }
    // The time of the grid's last left press, for double-click detection.
    void SetClickTime(qint64 ms) { FClickTime = ms; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool CaretAtLeft() const;
    bool CaretAtRight() const;

    TTolvCustomGrid* FGrid;
    QString FLoaded;
    qint64 FClickTime = 0;
};

// PaintCell is pure virtual, so this class cannot be created itself; a descendant must at least
// draw its cells. The other hooks declared here have default behaviour.
class TTolvCustomGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int AutoScrollMs = 60;

    explicit TTolvCustomGrid(QWidget* parent = nullptr);
    ~TTolvCustomGrid() override;

    int ColCount() const { return FColCount; }
    void SetColCount(int n);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int n);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int n);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int n);
    // Goes through the default width, so a valid answer does not need a stored width: with nothing
    // allocated the initial grid relies on FDefaultColWidth, 64.
    int ColWidths(int i) const { return FColWidths.Get(i, FDefaultColWidth); }
    void SetColWidths(int i, int value);
    int RowHeights(int i) const { return FRowHeights.Get(i, FDefaultRowHeight); }
    void SetRowHeights(int i, int value);
    // A reference to the live list, not a copy: later width changes show through it. It is const,
    // so changes have to go through the grid's own methods.
    const TTolvGridExtents& ColExtents() const { return FColWidths; }
    const TTolvGridExtents& RowExtents() const { return FRowHeights; }
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int v);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int v);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor c);
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int w);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions options);

    int CurrentCol() const { return FCurrent.X; }
    int CurrentRow() const { return FCurrent.Y; }
    void SetCurrentRow(int row);
    void SetCurrentCol(int col);
    // Moves the current cell (and the anchor unless keepAnchor), scrolled into view.
    void FocusCell(int col, int row, bool moveAnchor);
    TGridCoord Anchor() const { return FAnchor; }
    // The selected rectangle, left/top to right/bottom.
    QRect Selection() const;
    bool IsSelected(int col, int row) const;
    int FirstVisibleCol() const { return FTopLeft.X; }
    int FirstVisibleRow() const { return FTopLeft.Y; }
    void SetTopLeft(int col, int row);
    int VisibleColCount() const;
    int VisibleRowCount() const;
    TGridState State() const { return FState; }

    // The viewport rectangle of a cell; empty when it is not visible.
    QRect CellRect(int col, int row) const;
    // The cell at a viewport point; -1 for an axis with none.
    TGridCoord MouseCoord(QPoint point) const;

    // Reports the mode flag, not whether an editor widget exists; for the widget see Editor(),
    // which can still be null.
    bool EditorActive() const { return FEditorMode; }
    void SetEditorActive(bool on);
    TTolvInplaceEdit* Editor() const { return FEditor; }
    TGridCoord EditorCell() const { return FEditorCell; }
    void InvalidateEditor();

    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    void RemoveColumn(int c);
    void RemoveRow(int r);
    // Inserts (amount > 0) or removes (amount < 0) lines at index.
    void InsertOrRemoveLines(int index, int amount, bool rows);

    // The auto-scroll tick of selecting and moving drags (the timer's handler).
    void AutoScrollTick();
    // Asks the timer itself, so there is no separate flag that could fall out of step with it.
    bool AutoScrolling() const { return FTimer.isActive(); }

    // Empty until assigned. Calling an empty std::function throws, so each call has to be preceded
    // by a test.
    std::function<void()> OnDblClick;
    std::function<void()> OnClick;

protected:
    // Lets the editor call the protected hooks and private members such as ApplyKey and WriteBack,
    // which are not open to other users of the grid.
    friend class TTolvInplaceEdit;

    virtual void PaintCell(TTolvWideStringCanvas& canvas, int col, int row, const QRect& rect,
                           TGridDrawState state) = 0;
    // The yes/no hooks with inline bodies answer true here, apart from EditAllowed, which returns
    // a flag. A descendant overrides just the ones it wants to restrict.
    virtual bool AllowCellSelect(int, int) { return true; }
    virtual bool EditorAcceptsChar(QChar) { return true; }
    virtual bool GridAcceptsKey(int, Qt::KeyboardModifiers) { return true; }
    virtual bool EditAllowed() const { return FCanEditModify; }
    virtual QString CellEditText(int, int) { return {}; }
    virtual QString CellEditMask(int, int) { return {}; }
    // Drops the text by default. A descendant that supplies text through CellEditText needs to
    // override this as well, or the user's edits go nowhere.
    virtual void StoreEditText(int, int, const QString&) {}
    virtual int CellEditLimit() { return 0; }
    virtual void AfterColumnMove(int, int) {}
    virtual void AfterRowMove(int, int) {}
    // Receives the counts from before the change, columns first; the new ones are read from
    // ColCount and RowCount.
    virtual void AfterCountChange(int, int) {}
    virtual void AfterScroll();
    // The two indexes are references, so an override can change them as well as answer. The
    // validate and finish hooks take them by value and can only answer.
    virtual bool StartColumnDrag(int&, int&, QPoint) { return true; }
    virtual bool StartRowDrag(int&, int&, QPoint) { return true; }
    virtual bool ValidateColumnDrop(int, int, QPoint) { return true; }
    virtual bool ValidateRowDrop(int, int, QPoint) { return true; }
    virtual bool FinishColumnDrag(int, int, QPoint) { return true; }
    virtual bool FinishRowDrag(int, int, QPoint) { return true; }
    virtual bool EditorShowable() const;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void RestartAtFixedCorner();
    // The layout of one axis. Columns and rows use the same structure so that CalcAxis can work
    // out either of them, chosen by its rows flag.
    struct TAxis {
        int LineWidth = 0;
        int FixedBoundary = 0;
        int GridBoundary = 0;
        int GridExtent = 0;
        int LastFullVisibleCell = 0;
        int FullVisBoundary = 0;
        int FixedCellCount = 0;
        int FirstGridCell = 0;
        int GridCellCount = 0;
    };
    TAxis ColAxis() const;
    TAxis RowAxis() const;
    TAxis CalcAxis(bool rows, int extent) const;
    int Extent(bool rows, int i) const { return rows ? RowHeights(i) : ColWidths(i); }
    // A column's width or a row's height set (the extents allocated at first).
    void SetExtent(bool rows, int i, int value);
    // The fixed columns or rows set; the current cell and the view go to their corner.
    void SetFixedLines(bool rows, int n);
    int CellAt(bool rows, int coord) const;
    int LineStart(bool rows, int i) const;
    int MaxTopLeft(bool rows, int target) const;
    void ChangeSize(int cols, int rows);
    void ClampTopLeft();
    void ScrollIntoView(int col, int row);
    void UpdateScrollRanges();
    void ApplyKey(int key, Qt::KeyboardModifiers modifiers);
    bool SizingZone(QPoint p, bool& rows, int& index, int& lineStart) const;
    void MoveAnchor(int col, int row);
    void UpdateDrag(QPoint p);
    void UpdateEditor();
    void HideEditorInternal();
    void WriteBack();
    void ShowEditorChar(const QString& text);
    void Cancel();
    void PaintLines(QPainter& painter, const TAxis& cols, const TAxis& rows);

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    TColor FFixedColor = clBtnFace;
    TColor FColor = clWindow;
    int FGridLineWidth = 1;
    TGridOptions FOptions = DefaultGridOptions;
    // Both lists start unallocated, so a new grid keeps no size per line.
    TTolvGridExtents FColWidths;
    TTolvGridExtents FRowHeights;
    // With one fixed column and one fixed row at index 0, cell 1,1 is the first one past the fixed
    // corner. Anchor and top left start there too, so the current cell begins in view and the
    // range covers a single cell.
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    TGridState FState = TGridState::Normal;
    bool FCanEditModify = true;
    bool FEditorMode = false;
    // Null at first; code that uses it must allow for a grid that has no editor yet.
    TTolvInplaceEdit* FEditor = nullptr;
    TGridCoord FEditorCell{-1, -1};
    // A QBasicTimer has no signal; its ticks arrive in timerEvent, which is why the grid overrides
    // that.
    QBasicTimer FTimer;
    QPoint FMouse;
    // Line indexes start at 0, so -1 can mean that no line is being sized; FMoveIndex and FMovePos
    // begin at -1 in the same way.
    int FSizingIndex = -1;
    int FSizingStart = 0;
    int FSizingPos = 0;
    int FMoveIndex = -1;
    int FMovePos = -1;
    bool FSyncingBars = false;
};

// The grid with events for its hooks.
class TTolvDrawGrid : public TTolvCustomGrid {
    Q_OBJECT
public:
    using TTolvCustomGrid::TTolvCustomGrid;

    std::function<void(TTolvWideStringCanvas&, int col, int row, const QRect&, TGridDrawState)>
        OnDrawCell;
    // The handler answers by writing to the reference, not by a return value; the two edit events
    // below hand back their text the same way.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(int col, int row, QString& value)> OnGetEditText;
    std::function<void(int col, int row, QString& value)> OnGetEditMask;
    std::function<void(int col, int row, const QString& value)> OnSetEditText;
    std::function<void(int from, int to)> OnColumnMoved;
    std::function<void(int from, int to)> OnRowMoved;
    std::function<void()> OnTopLeftChanged;

protected:
    void PaintCell(TTolvWideStringCanvas& canvas, int col, int row, const QRect& rect,
                   TGridDrawState state) override;
    // Only part of the hooks have an event. The drag hooks, EditorAcceptsChar, GridAcceptsKey and
    // CellEditLimit have none, so changing those still takes a descendant.
    bool AllowCellSelect(int col, int row) override;
    QString CellEditText(int col, int row) override;
    QString CellEditMask(int col, int row) override;
    void StoreEditText(int col, int row, const QString& value) override;
    void AfterColumnMove(int from, int to) override;
    void AfterRowMove(int from, int to) override;
    void AfterScroll() override;
};

// The visible form of the headless wide-string grid: draws its cells and edits them.
class TTolvWideStringDrawGrid : public TTolvDrawGrid {
    Q_OBJECT
public:
    explicit TTolvWideStringDrawGrid(TTolvWideStringGrid* store, QWidget* parent = nullptr);
    ~TTolvWideStringDrawGrid() override;
    TTolvWideStringGrid* Store() const { return FStore; }
    // The store's counts taken over.
    void SyncCounts();

protected:
    void PaintCell(TTolvWideStringCanvas& canvas, int col, int row, const QRect& rect,
                   TGridDrawState state) override;
    QString CellEditText(int col, int row) override;
    void StoreEditText(int col, int row, const QString& value) override;
    void AfterCountChange(int oldCols, int oldRows) override;
    // Replaces the TTolvDrawGrid version, so OnColumnMoved can be raised from there only if this
    // override calls it. The same goes for the other hooks overridden in both classes.
    void AfterColumnMove(int from, int to) override;
    void AfterRowMove(int from, int to) override;

private:
    // Given to the constructor; the class declares no setter for another one.
    TTolvWideStringGrid* FStore;
    bool FStoring = false;
};

} // namespace harlock
