#pragma once

// The work area of a query builder control: a 5000 x 5000 scrolling surface that holds the
// table and procedure boxes and the join lines between their fields, paints them, routes
// mouse and keyboard input to them, moves and resizes boxes, creates joins when a field is
// dragged onto a field of another box, edits a box alias in place and remembers where boxes
// stood. What the user does to tables and joins is written into the query model, and boxes
// and lines follow what the model announces; procedure parameter values go to the model too.
//
// Boxes, lines and table pairs are made through TQBFloatFactory, which the box and line
// units install; all of them derive from the bases below.

#include "querybuilder/QBHitCodes.h"
#include "sqlparse/qb/QBJoinKind.h"
#include "sqlparse/qb/QBModelListener.h"
#include "sqlparse/qb/QBParamDirection.h"
#include "sqlparse/qb/QBTableColumns.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPen>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDropEvent;
class QMenu;
class QPainter;
class QScrollBar;

class QDrag;

namespace harlock {

class TQBJoinDef;
class TQBPalette;
class TQBSelectParser;
class TQBTableDef;
class TQBStyle;
class TQBWorkArea;
class TQBFloatBox;
class THintWindow;

// The side length of the work area's surface.
constexpr int kQBAreaSize = 5000;

// Row kinds of TQBListItem.
enum : uint8_t { qrkCaption = 0, qrkAll = 1, qrkField = 2, qrkParameter = 3 };

// One row of a box: a column or a procedure parameter. Value: an invalid QVariant when no
// value was given, a valid null QVariant for SQL NULL.
class TQBListItem {
public:
    TQBListItem(TQBFloatBox* box, const QString& name, uint8_t dataType, uint8_t rowKind = qrkField);
    virtual ~TQBListItem() = default;
    TQBListItem(const TQBListItem&) = delete;
    TQBListItem& operator=(const TQBListItem&) = delete;

    QString Name;
    QVariant Value;
    uint8_t DataType = 0;
    bool Null = true;
    uint8_t RowKind = qrkField;
    // Some join line ends at this row.
    bool Joined = false;

    TQBFloatBox* Box() const { return FBox; }
    bool Defined() const { return FDefined; }
    // Stores the flag, repaints the row and, for a parameter row, tells the box.
    virtual void SetDefined(bool value);
    bool Highlighted() const { return FHighlighted; }
    // Draws the row highlighted (the drop target of a field drag) or normally.
    void SetHighlighted(bool value);
    void Repaint();

private:
    TQBFloatBox* FBox = nullptr;
    bool FDefined = false;
    bool FHighlighted = false;
};

// A mouse message as the work area hands it to an object: the position in area coordinates.
struct TQBMouseMessage {
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
    QPoint Pos;
    bool Handled = false;
};

// The base of every object on the work area.
class TQBFloatObject {
public:
    explicit TQBFloatObject(TQBWorkArea* owner) : Owner(owner) {}
    virtual ~TQBFloatObject() = default;
    TQBFloatObject(const TQBFloatObject&) = delete;
    TQBFloatObject& operator=(const TQBFloatObject&) = delete;

    TQBWorkArea* Owner = nullptr;
    bool Selected = false;
    std::function<void(TQBFloatObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    std::function<void(TQBFloatObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
    std::function<void(TQBFloatObject*, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(TQBFloatObject*, int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TQBFloatObject*, int& key, Qt::KeyboardModifiers)> OnKeyUp;

    // Stores the flag; a selected box moves to the front of the work area's box list.
    virtual void SetSelected(bool value);
    virtual QString GetHint() = 0;
    // Paints in area coordinates.
    virtual void Paint(QPainter& painter) = 0;
    virtual void MouseDown(TQBMouseMessage& message, int hitCode);
    virtual void MouseMove(TQBMouseMessage& message, int hitCode);
    // Also repaints the work area.
    virtual void MouseUp(TQBMouseMessage& message, int hitCode);
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyUp(int& key, Qt::KeyboardModifiers shift);
    virtual void MouseLeave(TQBMouseMessage& message, int hitCode);
    // The hit code at a point of the work area; 0 when the object is not hit.
    virtual int HitTest(const QPoint& point) = 0;
    virtual void FillPopupMenu(QMenu* menu, int x, int hitCode, int y) = 0;
};

// A table, view or procedure box. Positions are in area coordinates.
class TQBFloatBox : public TQBFloatObject {
public:
    TQBFloatBox(TQBWorkArea* owner, const QString& name);
    ~TQBFloatBox() override;

    QString Name() const { return FName; }
    // The alias as set (blank: the box shows its name).
    QString RawAlias() const { return FAlias; }
    // The alias, or the name when the alias is blank.
    QString Alias() const { return FAlias.isEmpty() ? FName : FAlias; }
    void SetAlias(const QString& alias) { FAlias = alias; }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Right and bottom exclusive; only the caption when collapsed.
    virtual QRect BoundsRect() const;
    virtual QSize PreferredSize() const = 0;
    // The rectangle the alias editor covers.
    virtual QRect CaptionRect() const;
    virtual int CaptionHeight() const { return 18; }
    // Each of these repaints and tells the work area (moved: 0xB067, resized: 0xB068).
    virtual void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(FLeft, FTop, width, FHeight); }
    void SetHeight(int height) { SetBounds(FLeft, FTop, FWidth, height); }
    void MoveBy(int dx, int dy) { SetBounds(FLeft + dx, FTop + dy, FWidth, FHeight); }
    // Moves one edge, the opposite edge staying.
    void MoveLeftEdge(int left) { SetBounds(left, FTop, FWidth + FLeft - left, FHeight); }
    void MoveTopEdge(int top) { SetBounds(FLeft, top, FWidth, FHeight + FTop - top); }

    bool Expanded() const { return FExpanded; }
    virtual void SetExpanded(bool value);
    int TopRow() const { return FTopRow; }
    virtual void SetTopRow(int row);

    const QList<TQBListItem*>& Rows() const { return FRowList; }
    TQBListItem* AddRow(const QString& name, uint8_t dataType, uint8_t rowKind = qrkField);
    // The first row of that name, compared by the parser's rules when there is one.
    TQBListItem* FindItem(const QString& name) const;
    // Frees the rows; only for a box no line ends at.
    void ClearRows();
    TQBListItem* CurrentRow() const { return FCurrentRow; }
    void SetCurrentRow(TQBListItem* row) { FCurrentRow = row; }
    // The row under a point, or none.
    virtual TQBListItem* RowAt(const QPoint& point) const = 0;
    // The rectangle of a row in area coordinates (empty when scrolled out or collapsed).
    virtual QRect RowRect(const TQBListItem* row) const = 0;

    virtual bool IsStoredProc() const { return false; }
    // Set while the box is being closed.
    bool Closing() const { return FClosing; }
    // The Delete key: the box-closing hook, then 0xB069.
    virtual void Close();
    // Shows the alias editor over the caption.
    virtual void DblClick();
    // A parameter row's defined flag changed.
    virtual void ParameterDefinedChanged(TQBListItem*) {}
    // The work area scrolled while the box was selected (child controls follow).
    virtual void AreaScrolled() {}

    void Repaint();

protected:
    friend class TQBWorkArea;
    QString FName;
    QString FAlias;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 100;
    int FHeight = 100;
    bool FExpanded = true;
    int FTopRow = 0;
    bool FClosing = false;

private:
    std::vector<std::unique_ptr<TQBListItem>> FRows;
    QList<TQBListItem*> FRowList;
    TQBListItem* FCurrentRow = nullptr;
};

// A table pair: the two boxes that some join lines connect, with their join kind.
class TQBTablePair {
public:
    TQBTablePair(TQBWorkArea* owner, TQBFloatBox* first, TQBFloatBox* second)
        : Owner(owner), FBoxes{first, second}
    {
    }
    virtual ~TQBTablePair() = default;
    TQBTablePair(const TQBTablePair&) = delete;
    TQBTablePair& operator=(const TQBTablePair&) = delete;

    TQBWorkArea* Owner = nullptr;
    // 0 first, 1 second.
    TQBFloatBox* Box(int i) const { return FBoxes[i & 1]; }
    uint8_t JoinKind = jkInner;

private:
    TQBFloatBox* FBoxes[2];
};

// A join line between a row of the pair's first box and a row of its second box.
class TQBFloatLine : public TQBFloatObject {
public:
    TQBFloatLine(TQBWorkArea* owner, TQBListItem* first, TQBListItem* second, TQBTablePair* pair)
        : TQBFloatObject(owner), FRows{first, second}, FPair(pair)
    {
    }

    // The comparison of the join's columns.
    QString Operator = QStringLiteral("=");

    TQBListItem* Row(int i) const { return FRows[i & 1]; }
    // Moves an end to another row of the same box, whose rows were built again.
    void ReplaceRow(int i, TQBListItem* row) { FRows[i & 1] = row; }
    TQBTablePair* Pair() const { return FPair; }
    // The area the line covers, in area coordinates.
    virtual QRegion Region() const = 0;
    // Recomputes the route after a box moved or changed.
    virtual void Reroute() = 0;
    // Posts 0xB06B: the work area removes the line later.
    virtual void DeleteSelf();

private:
    TQBListItem* FRows[2];
    TQBTablePair* FPair = nullptr;
};

// How the work area makes its objects; the box and line units install theirs.
struct TQBFloatFactory {
    std::function<TQBFloatBox*(TQBWorkArea*, const QString& name, const TQBFieldList& fields)> CreateTable;
    std::function<TQBFloatBox*(TQBWorkArea*, const TQBFieldList& parameters, const QString& name,
                               const TQBFieldList& fields)>
        CreateStoredProc;
    std::function<TQBFloatLine*(TQBWorkArea*, TQBListItem* first, TQBListItem* second, TQBTablePair*)>
        CreateLink;
    // Unset: a plain TQBTablePair.
    std::function<TQBTablePair*(TQBWorkArea*, TQBFloatBox* first, TQBFloatBox* second)> CreateJoin;
};
TQBFloatFactory& QBFloatFactory();

// What the work area asks of the query builder control that holds it.
class TQBWorkAreaOwner {
public:
    virtual ~TQBWorkAreaOwner() = default;
    // The parser that owns the query model (none without one).
    virtual TQBSelectParser* QueryParser() const = 0;
    virtual QColor WorkSpaceColor() const { return QColor(0xAB, 0xAB, 0xAB); }
    virtual QColor ActiveCaptionColor() const { return QColor(0x99, 0xB4, 0xD1); }
    // The colours and the look boxes and links paint with (none: the defaults).
    virtual const TQBPalette* QBPalette() const { return nullptr; }
    virtual const TQBStyle* QBStyle() const { return nullptr; }
    // A field drag shows a cursor labelled with alias "." field.
    virtual bool LabelledDragCursor() const { return false; }
    // Rows show their type after the name; a box that is not active hides its focused row.
    virtual bool ShowFieldTypes() const { return false; }
    virtual bool HideSelection() const { return true; }
    // Asked before a box or line is added (removing false) or removed (removing true).
    virtual bool AllowBox(TQBFloatBox*, bool /*removing*/) { return true; }
    virtual bool AllowLine(TQBFloatLine*, bool /*removing*/) { return true; }
    // Writes a table the user adds to the diagram into the query model, which announces it
    // and the box follows; none when the owner keeps no tables in the model (the box is then
    // the diagram's own).
    virtual TQBTableDef* AddQueryTable(const QString& /*name*/, const QString& /*alias*/, bool /*procedure*/)
    {
        return nullptr;
    }
    // A table box was added: the query's output fields changed.
    virtual void QueryFieldsChanged() {}
    // A procedure box reports a value for an input parameter.
    virtual void ParameterValue(TQBFloatBox*, TQBListItem*) {}
    // The link properties dialog for the line; true on OK.
    virtual bool ShowLinkProperties(TQBFloatLine*) { return false; }
    // Drags of other controls over the work area, with points in the owner's coordinates.
    virtual void DragOver(QDropEvent* event, const QPoint&, bool& accept) { (void)event; accept = false; }
    virtual void DragDrop(QDropEvent*, const QPoint&) {}
};

// The remembered place of one box.
struct TQBObjectArrangement {
    QString Alias;
    int Top = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
    bool Expanded = true;
};

class TQBObjectArrangements {
public:
    TQBObjectArrangement& Add() { return FItems.emplace_back(); }
    TQBObjectArrangement& Items(int i) { return FItems[i]; }
    int Count() const { return int(FItems.size()); }
    // The first item whose alias equals s exactly; -1 when none.
    int IndexOfAlias(const QString& s) const;
    void Clear() { FItems.clear(); }

private:
    QList<TQBObjectArrangement> FItems;
};

// A single-line edit that always shows a one-pixel frame.
class TQBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQBEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Objects the work area owns, kept in a list order of their own (for boxes: front-most
// first). The list hands out plain pointers; Take gives an object's ownership back.
template <class T>
class TQBOwnedList {
public:
    const QList<T*>& Items() const { return FItems; }
    T* Append(std::unique_ptr<T> item) { return Insert(int(FItems.size()), std::move(item)); }
    T* Prepend(std::unique_ptr<T> item) { return Insert(0, std::move(item)); }
    // The object, no longer in the list; none when the list does not hold it.
    std::unique_ptr<T> Take(const T* item)
    {
        const auto owner = std::find_if(FOwners.begin(), FOwners.end(),
                                        [item](const std::unique_ptr<T>& o) { return o.get() == item; });
        if (owner == FOwners.end())
            return nullptr;
        std::unique_ptr<T> result = std::move(*owner);
        FOwners.erase(owner);
        FItems.removeOne(result.get());
        return result;
    }
    void Move(int from, int to) { FItems.move(from, to); }
    // Frees the objects in list order.
    void Clear()
    {
        for (T* item : std::exchange(FItems, {}))
            Take(item);
        FOwners.clear();
    }

private:
    T* Insert(int index, std::unique_ptr<T> item)
    {
        T* raw = item.get();
        FOwners.push_back(std::move(item));
        FItems.insert(index, raw);
        return raw;
    }

    std::vector<std::unique_ptr<T>> FOwners;
    QList<T*> FItems;
};

// The boxes and lines follow the parser's model: a table a caller announces gets its box, with
// the columns of the column provider, a join its line, and a table or join that leaves the
// model takes its box or line with it. A join the user makes, removes or changes goes into
// the model first, while the model has a table list; without one the lines are the diagram's
// own.
class TQBWorkArea : public QAbstractScrollArea, private TQBModelListener {
    Q_OBJECT
public:
    // The owner must implement TQBWorkAreaOwner, else "Given parent is not valid for work area!".
    explicit TQBWorkArea(QWidget* owner);
    ~TQBWorkArea() override;

    TQBWorkAreaOwner* QueryOwner() const { return FOwner; }
    // The model the boxes and lines follow (none: they follow none).
    void FollowModel(TQBSelectParser* parser);
    // The owner's parser (none without one).
    TQBSelectParser* Parser() const;
    // The columns of the boxes of tables the model announces (unset: such tables get none).
    void SetColumnProvider(TQBColumnProvider provider) { FColumnProvider = std::move(provider); }

    // ---- Boxes ----
    // Space kept between boxes placed automatically; boxes built from a statement's text get
    // room for their join lines.
    static constexpr int kBoxGap = 10;
    static constexpr int kParsedBoxGap = 40;
    // The gap of boxes made for tables the model announces.
    int AnnouncedBoxGap = kBoxGap;
    // A table added by the user: a table of the model of that alias that has no box yet gets
    // it; a new table goes into the model through the owner, and the box follows the model.
    TQBFloatBox* AddTable(const QString& name, const QString& alias, const TQBFieldList& fields,
                          int gap = kBoxGap);
    TQBFloatBox* AddTableAt(const QString& name, const QString& alias, const QPoint& point,
                            const TQBFieldList& fields);
    TQBFloatBox* AddStoredProc(const QString& name, const QString& alias, const TQBFieldList& parameters,
                               const TQBFieldList& fields, int gap = kBoxGap);
    TQBFloatBox* FindBox(const QString& alias) const;
    // The box that shows a table of the model, or none.
    TQBFloatBox* BoxOfTable(const TQBTableDef* table) const;
    QString UniqueBoxAlias(const QString& alias, const QString& prefix) const;
    // Front-most first.
    const QList<TQBFloatBox*>& Boxes() const { return FBoxes.Items(); }
    int BoxCount() const { return int(FBoxes.Items().size()); }
    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    QFont BoxFont() const { return FBoxFont; }
    TQBObjectArrangements& Arrangements() { return FArrangements; }

    // ---- Join lines ----
    // A join the user makes between rows of two boxes: into the model, whose announcement
    // draws the line; none when the pair is joined so already or the line is refused.
    TQBFloatLine* AddLink(TQBFloatBox* source, TQBFloatBox* target, TQBListItem* targetRow,
                          TQBListItem* sourceRow);
    // The pair of x and y; *reversed: stored in the order y, x. Without a pair *reversed
    // tells whether x belongs to no pair while y belongs to some pair.
    TQBTablePair* FindJoin(TQBFloatBox* x, TQBFloatBox* y, bool* reversed) const;
    // The line of the pair of x and y that joins row q of x to row p of y.
    TQBFloatLine* FindLink(TQBFloatBox* x, TQBFloatBox* y, TQBListItem* p, TQBListItem* q) const;
    // Takes a line's join out of the model, which takes the line with it; a line without a
    // model join goes by itself (a line the area does not hold: nothing). index, the line's
    // place in Links(), is not needed: the line is found by itself.
    void RemoveLink(TQBFloatLine* line, int index, bool repaint);
    // The join kind of the line's pair and the line's operator, through the model when it
    // holds the line's join.
    void ChangeLink(TQBFloatLine* line, uint8_t kind, const QString& op);
    const QList<TQBFloatLine*>& Links() const { return FLinks.Items(); }
    const QList<TQBTablePair*>& Pairs() const { return FPairs.Items(); }
    // The lines that end at a row of the box.
    QList<TQBFloatLine*> LinksOf(const TQBFloatBox* box) const;
    // The box's rows are about to be freed: drags, drop targets and highlights let go of them.
    void ForgetRows(const TQBFloatBox* box);

    // Whether fields of the two types may be joined (dragged links and links read from the
    // text alike): equal types, or both numeric, or both text.
    static bool FieldTypesCompatible(uint8_t a, uint8_t b);
    bool CheckLinkFieldsType = true;

    // ---- Selection, focus and editors ----
    TQBFloatObject* Selected() const { return FSelected; }
    void Select(TQBFloatObject* object);
    TQBFloatObject* HotObject() const { return FHot; }
    TQBListItem* HighlightedRow() const { return FHighlighted; }
    void ShowAliasEditor(TQBFloatBox* box);
    // Takes the alias editor's text as the box's alias; raises for an alias in use.
    void AcceptAlias();
    QLineEdit* AliasEditor() const { return FAliasEditor; }
    TQBEdit* SearchBox() const { return FSearchBox; }
    QScrollBar* FieldScrollBar() const { return FFieldScroll; }
    void ShowSearchBox(TQBFloatBox* box, const QString& text);
    // The work area's own menu, shown by a right click on no object.
    QMenu* PopupMenu = nullptr;
    // The message shown when the alias editor refuses a text (tests answer it).
    std::function<void(const QString& text)> OnError;

    // Procedure parameter values: the owner's event, then the model column's Value.
    void SetParamValue(TQBFloatBox* box, TQBListItem* row);

    // ---- Coordinates and painting ----
    QPoint ScrollOffset() const;
    QPoint ToArea(const QPoint& viewportPos) const { return viewportPos + ScrollOffset(); }
    QRect ToViewport(const QRect& areaRect) const { return areaRect.translated(-ScrollOffset()); }
    // Repaints a part of the area (area coordinates).
    void InvalidateArea(const QRect& rect);
    void InvalidateArea(const QRegion& region);
    // The diagram's size: the viewport, widened to the boxes, plus 10 where a box reaches
    // beyond it.
    QSize DiagramExtent() const;
    // Paints boxes and lines shifted by (-x, -y), the background only when asked; true when a
    // box, or failing that a line, lies in (x, y, w, h).
    bool DrawDiagramPart(QPainter& painter, bool background, int x, int y, int w, int h);
    void PaintDiagram(QPainter& painter, const QRegion& area, bool background);

    // ---- Hooks the builder sets ----
    std::function<void(TQBWorkArea*, TQBFloatLine*)> OnLinkAdded;
    std::function<void(TQBWorkArea*, TQBFloatLine*)> OnLinkRemoved;
    std::function<void(TQBWorkArea*, TQBFloatBox*, TQBFloatBox*, TQBListItem*, TQBListItem*, bool)>
        OnLinkSelectionChanged;
    std::function<void(TQBFloatBox*, TQBListItem*)> OnFieldCheckChanged;
    std::function<void(TQBWorkArea*, TQBFloatBox*)> OnBoxAdded;
    std::function<void(TQBWorkArea*, TQBFloatBox*)> OnBoxClosing;
    std::function<void(TQBFloatBox*, const QString& oldAlias)> OnAliasChanged;

    // Field drag in progress: the dragged row and the drop target.
    TQBListItem* DraggedRow() const { return FDragRow; }
    // A field row dragged out of the work area: a real drag whose source is the work area,
    // which answers DraggedRow() until it ends; other controls take it through the drag seam.
    Qt::DropAction DragFieldOut(TQBListItem* row);
    // Runs the drag in place of QDrag::exec (tests drop through the seam themselves).
    static std::function<Qt::DropAction(QDrag*)>& DragExecHook();
    std::function<void(TQBWorkArea*)> OnStartDrag;
    std::function<void(TQBWorkArea*, Qt::DropAction)> OnEndDrag;
    TQBListItem* DropTarget() const { return FDropTarget; }
    // Box list order changes made by SetSelected.
    void BringToFront(TQBFloatBox* box);
    bool Owns(const TQBFloatObject* object) const;
    // The line regions of a box in area coordinates.
    QRegion LinesRegion(const TQBFloatBox* box) const;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The alias a new box gets; the selection is dropped.
    QString NewBoxAlias(const QString& name, const QString& alias, const QString& prefix);
    // Every pointer to the object, or to a row of the box, lets go of it (before it is freed).
    void Forget(TQBFloatObject* object);
    // The same for every object, before all are freed.
    void ForgetAll();
    QPoint OwnerPoint(const QPoint& viewportPos) const;
    TQBFloatBox* PlaceBox(std::unique_ptr<TQBFloatBox> box, const QString& alias, const std::optional<QPoint>& at,
                          bool procedure, int gap = kBoxGap);
    void UpdateScrollRanges();
    TQBFloatObject* HitObject(const QPoint& areaPos, int* code) const;
    TQBMouseMessage MakeMessage(const QMouseEvent* event) const;
    void DragBox(const QPoint& areaPos, const QPoint& viewportPos);
    void FieldDragOver(const QPoint& areaPos);
    void EndFieldDrag(bool drop);
    void BeginFieldDrag();
    QCursor MakeLabelledCursor(const QString& text) const;
    void HandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
    // Through the model when the lines have joins there; alone otherwise.
    void RemoveBoxLinks(TQBFloatBox* box, bool throughModel = true);
    void RemoveBox(TQBFloatBox* box);
    // The parser whose joins the lines follow: the model while it has a table list.
    TQBSelectParser* JoinModel() const;
    // The model's join a line stands for, in the line's order.
    TQBJoinDef* JoinOfLine(const TQBFloatLine* line) const;
    // The diagram's own changes, with no model written.
    TQBFloatLine* MakeLine(TQBFloatBox* source, TQBFloatBox* target, TQBListItem* targetRow, TQBListItem* sourceRow);
    void DropLine(TQBFloatLine* line, bool repaint);
    TQBFloatBox* MakeTableBox(const TQBTableDef* table, const TQBTableColumns& columns, bool procedure,
                              const std::optional<QPoint>& at, int gap);
    TQBFloatBox* MakeBox(const QString& name, const QString& alias, const TQBTableColumns& columns,
                         bool procedure, const std::optional<QPoint>& at, int gap);
    // A box the user adds: for the model's table, through the owner, or the diagram's own.
    TQBFloatBox* AddUserBox(const QString& name, const QString& alias, const TQBTableColumns& columns,
                            bool procedure, const std::optional<QPoint>& at, int gap);
    void HoverTimeout();
    void FieldScrollTick(int direction);
    void HideAliasEditor(bool take);
    void TabBox(bool backwards);
    // The model's changes.
    void TableAdded(TQBTableDef* table) override;
    void TableRemoving(TQBTableDef* table) override;
    void JoinAdded(TQBJoinDef* join) override;
    void JoinRemoving(TQBJoinDef* join) override;
    void JoinChanged(TQBJoinDef* join) override;
    void ModelCleared() override;
    // The box whose alias names the table, the boxes and rows a join names, and its line
    // (none when not shown).
    struct TJoinEnds {
        TQBFloatBox* Left = nullptr;
        TQBFloatBox* Right = nullptr;
        TQBListItem* LeftRow = nullptr;
        TQBListItem* RightRow = nullptr;
        bool Shown() const { return LeftRow && RightRow; }
    };
    TQBFloatBox* BoxOfAlias(const QString& alias) const;
    // The box made for the table while it is in the model, or none.
    TQBFloatBox* MadeBoxOf(const TQBTableDef* table) const;
    TJoinEnds EndsOfJoin(const TQBJoinDef* join) const;
    TQBFloatLine* LineOfJoin(const TQBJoinDef* join) const;
    // The join's kind as the pair's boxes are ordered.
    uint8_t PairJoinKind(const TQBJoinDef* join, const TQBTablePair* pair) const;

    TQBWorkAreaOwner* FOwner = nullptr;
    QPointer<TQBSelectParser> FModel;
    TQBColumnProvider FColumnProvider;
    // A box the user adds while its table goes into the model: the columns and place the
    // model's announcement of the table gives it, and the box made.
    struct TPendingBox {
        QString Name;
        TQBTableColumns Columns;
        bool Procedure = false;
        std::optional<QPoint> At;
        int Gap = kBoxGap;
        TQBFloatBox* Made = nullptr;
    };
    std::optional<TPendingBox> FPendingBox;
    // The boxes made for the model's tables.
    QHash<const TQBTableDef*, TQBFloatBox*> FTableBoxes;
    // Set while a join the user makes goes into the model: its rows were checked already.
    bool FUserJoin = false;
    TQBOwnedList<TQBFloatBox> FBoxes;
    TQBOwnedList<TQBFloatLine> FLinks;
    TQBOwnedList<TQBTablePair> FPairs;
    TQBFloatObject* FHot = nullptr;
    int FHotCode = 0;
    TQBFloatObject* FSelected = nullptr;
    QPoint FDragOffset;
    int FDragCode = 0;
    bool FLeftDown = false;
    QPoint FLastMouse{-1, -1};
    QPoint FPressPos;
    QPoint FHintPoint;
    QPoint FScrollPoint;
    bool FScrollPointSet = false;
    TQBFloatBox* FScrollBox = nullptr;
    TQBListItem* FDragRow = nullptr;
    bool FFieldDragging = false;
    TQBListItem* FDropTarget = nullptr;
    TQBListItem* FHighlighted = nullptr;
    int FUpdateCount = 0;
    THintWindow* FHint = nullptr;
    QPen FPen{Qt::black};
    QFont FBoxFont;
    QCursor FDragCursor;
    TQBObjectArrangements FArrangements;
    QLineEdit* FAliasEditor = nullptr;
    TQBFloatBox* FAliasBox = nullptr;
    TQBEdit* FSearchBox = nullptr;
    QScrollBar* FFieldScroll = nullptr;
    QTimer FScrollUpTimer;
    QTimer FScrollDownTimer;
    QTimer FHoverTimer;
    QMenu* FObjectMenu = nullptr;
    QRect FDragStart;
};

} // namespace harlock
