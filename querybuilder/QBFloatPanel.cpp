/*
 * Runs the diagram in which a query's tables are boxes and its joins are lines between their
 * fields, and keeps it in step with the parser model. User actions change the model first where
 * one is followed; its listener callbacks then make or drop the boxes and lines, and without a
 * model the same helpers act on the diagram directly. Boxes and lines post messages carrying their
 * own address when they move or want to go, and HandleMessage uses the address only after Owns has
 * found it. Lines refer to pairs and rows, so they are freed before the boxes.
 */
#include "querybuilder/QBFloatPanel.h"

#include "foundation/util/Exception.h"
#include "platform/Messages.h"
#include "platform/db/DBTypes.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqlparse/qb/QBModelCommands.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/core/Controls.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/core/HintWindow.h"

#include <QApplication>
#include <QBitmap>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace harlock {

namespace {

// The smallest width and height that dragging a box edge can leave.
constexpr int kMinBoxSide = 10;
// Bounds the search for a free place in PlaceBox; if it runs out, the box stays where the last
// pass put it.
constexpr int kPlacementPasses = 100000;

// The join groups: a field joins a field of its own group, or of its own type. A BCD field
// (ftBCD) and a BLOB (ftBlob) are in no group.
bool IsNumericGroup(uint8_t t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// The kind of a join whose tables are named the other way round.
uint8_t MirroredJoinKind(uint8_t kind)
{
    // Only the outer kinds have a side: A left outer joined to B is the same as B right outer
    // joined to A. Other kinds pass through unchanged.
    switch (kind) {
    case jkLeftOuter: return jkRightOuter;
    case jkRightOuter: return jkLeftOuter;
    default: return kind;
    }
}

bool IsTextGroup(uint8_t t)
{
    switch (t) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftWideMemo:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Rows

TQBListItem::TQBListItem(TQBFloatBox* box, const QString& name, uint8_t dataType, uint8_t rowKind)
    : Name(name), DataType(dataType), RowKind(rowKind), FBox(box)
{
}

// There is no test for an equal value, so setting the same state again still repaints and still
// notifies the box of a parameter row.
void TQBListItem::SetDefined(bool value)
{
    FDefined = value;
    Repaint();
    if (RowKind == qrkParameter && FBox)
        FBox->ParameterDefinedChanged(this);
}

void TQBListItem::SetHighlighted(bool value)
{
    // Skips the repaint when nothing changes.
    if (FHighlighted == value)
        return;
    FHighlighted = value;
    Repaint();
}

// Does nothing for a row without a box or a box without a work area. RowRect is in area
// coordinates, which InvalidateArea converts.
void TQBListItem::Repaint()
{
    if (FBox && FBox->Owner)
        FBox->Owner->InvalidateArea(FBox->RowRect(this));
}

// ---------------------------------------------------------------------------
// Float objects

void TQBFloatObject::SetSelected(bool value)
{
    // Selecting a box also raises it to the front of the box list, which decides both hit testing
    // and painting order. Lines are not reordered.
    Selected = value;
    if (value && Owner)
        if (auto* box = dynamic_cast<TQBFloatBox*>(this))
            Owner->BringToFront(box);
}

// The button is worked out from the set of pressed buttons: middle wins over right, and anything
// else is reported as left. The message counts as handled even without a handler.
void TQBFloatObject::MouseDown(TQBMouseMessage& message, int)
{
    if (OnMouseDown) {
        const Qt::MouseButton button = (message.Buttons & Qt::MiddleButton) ? Qt::MiddleButton
                                       : (message.Buttons & Qt::RightButton) ? Qt::RightButton
                                                                              : Qt::LeftButton;
        OnMouseDown(this, button, message.Modifiers, message.Pos.x(), message.Pos.y());
    }
    message.Handled = true;
}

void TQBFloatObject::MouseMove(TQBMouseMessage& message, int)
{
    if (OnMouseMove)
        OnMouseMove(this, message.Modifiers, message.Pos.x(), message.Pos.y());
    message.Handled = true;
}

void TQBFloatObject::MouseUp(TQBMouseMessage& message, int)
{
    if (OnMouseUp)
        OnMouseUp(this, message.Button, message.Modifiers, message.Pos.x(), message.Pos.y());
    // The members are read again after OnMouseUp, so its handler must not free this object; boxes
    // and lines remove themselves by posted message instead. repaint() draws at once rather than
    // on the next event loop pass.
    message.Handled = true;
    if (Owner)
        Owner->viewport()->repaint();
}

void TQBFloatObject::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TQBFloatObject::KeyUp(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TQBFloatObject::MouseLeave(TQBMouseMessage&, int) {}

TQBFloatBox::TQBFloatBox(TQBWorkArea* owner, const QString& name) : TQBFloatObject(owner), FName(name) {}

TQBFloatBox::~TQBFloatBox() = default;

// A collapsed box covers only its caption, while FHeight keeps the full height for when it is
// expanded again.
QRect TQBFloatBox::BoundsRect() const
{
    return QRect(FLeft, FTop, FWidth, FExpanded ? FHeight : CaptionHeight());
}

// Compares names by the model's rules when its tables are at hand and exactly otherwise. The first
// matching row wins.
TQBListItem* TQBFloatBox::FindItem(const QString& name) const
{
    const TQBSelectParser* parser = Owner ? Owner->Parser() : nullptr;
    for (TQBListItem* row : Rows()) {
        if (parser && parser->Tables ? parser->Tables->SameName(row->Name, name) : row->Name == name)
            return row;
    }
    return nullptr;
}

QRect TQBFloatBox::CaptionRect() const { return QRect(FLeft, FTop, FWidth, CaptionHeight()); }

void TQBFloatBox::SetBounds(int left, int top, int width, int height)
{
    // Taken before the fields change, so that both the place left and the place reached are
    // repainted.
    const QRect old = BoundsRect();
    const bool moved = left != FLeft || top != FTop;
    const bool sized = width != FWidth || height != FHeight;
    if (!moved && !sized)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (!Owner)
        return;
    Owner->InvalidateArea(QRegion(old) | QRegion(BoundsRect()));
    // One message is enough for a change of both place and size, since the work area reroutes the
    // box's lines for either.
    if (sized)
        PostMessageEvent(Owner, WM_QBBOXRESIZED, intptr_t(this));
    else
        PostMessageEvent(Owner, WM_QBBOXMOVED, intptr_t(this));
}

void TQBFloatBox::SetExpanded(bool value)
{
    if (FExpanded == value)
        return;
    const QRect old = BoundsRect();
    FExpanded = value;
    if (Owner) {
        // The height on screen has changed although FHeight has not, so the lines have to be
        // rerouted as after a resize.
        Owner->InvalidateArea(QRegion(old) | QRegion(BoundsRect()));
        PostMessageEvent(Owner, WM_QBBOXRESIZED, intptr_t(this));
    }
}

void TQBFloatBox::SetTopRow(int row)
{
    // With 8 rows the value stays within 0 to 7. The inner max keeps the upper limit at 0 for an
    // empty box, as clamp needs an ordered range.
    row = std::clamp(row, 0, std::max(0, int(FRowList.size()) - 1));
    if (row == FTopRow)
        return;
    FTopRow = row;
    Repaint();
    // The box keeps its size here, but its rows have moved, and the lines attached to them have to
    // follow.
    if (Owner)
        PostMessageEvent(Owner, WM_QBBOXRESIZED, intptr_t(this));
}

TQBListItem* TQBFloatBox::AddRow(const QString& name, uint8_t dataType, uint8_t rowKind)
{
    // FRows owns the rows and FRowList holds plain pointers in the same order. A row lives on the
    // heap, so its address stays good as more are added, until ClearRows.
    FRows.push_back(std::make_unique<TQBListItem>(this, name, dataType, rowKind));
    FRowList.append(FRows.back().get());
    return FRowList.last();
}

void TQBFloatBox::ClearRows()
{
    // The plain pointers go before the rows they point to. Lines and drag state of the work area
    // are not touched here.
    FCurrentRow = nullptr;
    FTopRow = 0;
    FRowList.clear();
    FRows.clear();
}

void TQBFloatBox::Close()
{
    // Tells TableRemoving that this box leaves through its own message. The removal is only
    // posted, so the caller can still use the box after this returns; RemoveBox clears the flag
    // again if the owner refuses.
    FClosing = true;
    if (Owner) {
        if (Owner->OnBoxClosing)
            Owner->OnBoxClosing(Owner, this);
        PostMessageEvent(Owner, WM_QBBOXCLOSE, 0, intptr_t(this));
    }
}

void TQBFloatBox::DblClick()
{
    if (Owner)
        Owner->ShowAliasEditor(this);
}

void TQBFloatBox::Repaint()
{
    if (Owner)
        Owner->InvalidateArea(BoundsRect());
}

void TQBFloatLine::DeleteSelf()
{
    // Posted for the same reason as a box's close: the line is still alive when this returns to
    // its caller.
    if (Owner)
        PostMessageEvent(Owner, WM_QBLINKDELETE, 0, intptr_t(this));
}

TQBFloatFactory& QBFloatFactory()
{
    // One factory for the whole program. Its creators may be unset: without one for tables or
    // procedures no such box is made, while a missing pair creator falls back to a plain
    // TQBTablePair.
    static TQBFloatFactory factory;
    return factory;
}

// The comparison is exact, case included, and the first entry wins.
int TQBObjectArrangements::IndexOfAlias(const QString& s) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Alias == s)
            return i;
    return -1;
}

// The built-in frame is off because paintEvent draws its own.
TQBEdit::TQBEdit(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

void TQBEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // drawRect paints one pixel beyond the width and height it is given, so the rectangle is
    // shrunk by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------
// Work area

TQBWorkArea::TQBWorkArea(QWidget* owner) : QAbstractScrollArea(owner)
{
    // The parent has to be a widget that also implements TQBWorkAreaOwner, because colours,
    // permissions and the parser are all asked of it.
    FOwner = dynamic_cast<TQBWorkAreaOwner*>(owner);
    if (!FOwner)
        throw Exception(QStringLiteral("Given parent is not valid for work area!"));
    setObjectName(QStringLiteral("WorkArea"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is down, and the hover cursor and
    // hints would not work.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FBoxFont = font();
    FHint = new THintWindow(this);
    FHint->MaxWidth = 200;

    FAliasEditor = Named("AliasEditor", new QLineEdit(viewport()));
    FAliasEditor->setFrame(false);
    QPalette pal = FAliasEditor->palette();
    pal.setColor(QPalette::Base, FOwner->ActiveCaptionColor());
    FAliasEditor->setPalette(pal);
    FAliasEditor->hide();
    // Enter, Escape and the loss of focus of both small editors are handled in eventFilter.
    FAliasEditor->installEventFilter(this);

    FSearchBox = Named("SearchBox", new TQBEdit(viewport()));
    FSearchBox->setFixedHeight(15);
    QPalette sp = FSearchBox->palette();
    sp.setColor(QPalette::Base, FOwner->WorkSpaceColor());
    FSearchBox->setPalette(sp);
    FSearchBox->hide();
    FSearchBox->installEventFilter(this);
    // The box is kept 20 pixels wider than its text, and deleting the last character closes it.
    connect(FSearchBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        FSearchBox->resize(FSearchBox->fontMetrics().horizontalAdvance(text) + 20, 15);
        if (text.isEmpty())
            FSearchBox->hide();
    });

    FFieldScroll = Named("FieldScrollBar", new QScrollBar(Qt::Vertical, viewport()));
    FFieldScroll->setFocusPolicy(Qt::NoFocus);
    FFieldScroll->hide();
    // The bar serves whichever box is selected; with a line or nothing selected a change is
    // ignored.
    connect(FFieldScroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (auto* box = dynamic_cast<TQBFloatBox*>(FSelected)) {
            box->SetTopRow(value);
            viewport()->update();
        }
    });

    FScrollUpTimer.setInterval(200);
    FScrollDownTimer.setInterval(200);
    // Single shot, and restarted by each mouse move over an object, so a hint needs half a second
    // of rest.
    FHoverTimer.setInterval(500);
    FHoverTimer.setSingleShot(true);
    connect(&FScrollUpTimer, &QTimer::timeout, this, [this] { FieldScrollTick(-1); });
    connect(&FScrollDownTimer, &QTimer::timeout, this, [this] { FieldScrollTick(1); });
    connect(&FHoverTimer, &QTimer::timeout, this, &TQBWorkArea::HoverTimeout);
    FObjectMenu = new QMenu(this);
    UpdateScrollRanges();
    // Comes last because the model's callbacks use the editors and the scroll bar created above.
    FollowModel(FOwner->QueryParser());
}

TQBWorkArea::~TQBWorkArea()
{
    // The owner may already be gone: lines, pairs and boxes are freed without hooks or
    // model changes.
    FAliasEditor->removeEventFilter(this);
    // With the filters gone, the hiding in ForgetAll cannot come back through eventFilter, which
    // would take over the alias or move the focus.
    FSearchBox->removeEventFilter(this);
    FollowModel(nullptr);
    ForgetAll();
    // Lines refer to pairs and to rows, and pairs refer to boxes, so they are freed in this order.
    FLinks.Clear();
    FPairs.Clear();
    FBoxes.Clear();
}

// Clears the plain pointers the work area keeps to an object. Call it while the object still
// exists, before it is freed: the casts below and the row checks read it.
void TQBWorkArea::Forget(TQBFloatObject* object)
{
    if (FHot == object)
        FHot = nullptr;
    if (FSelected == object) {
        FSelected = nullptr;
        if (dynamic_cast<TQBFloatLine*>(object))
            object->Selected = false;
        else
            FFieldScroll->hide();
    }
    const auto* box = dynamic_cast<const TQBFloatBox*>(object);
    if (!box)
        return;
    if (FAliasBox == box) {
        FAliasBox = nullptr;
        FAliasEditor->hide();
    }
    if (FScrollBox == box)
        FScrollBox = nullptr;
    ForgetRows(box);
}

// The wholesale form of Forget for when all objects go. It touches none of them, so nothing is
// deselected or repainted one by one.
void TQBWorkArea::ForgetAll()
{
    FHot = nullptr;
    FSelected = nullptr;
    FFieldScroll->hide();
    FAliasEditor->hide();
    FAliasBox = nullptr;
    FScrollBox = nullptr;
    FDragRow = nullptr;
    FFieldDragging = false;
    FDropTarget = nullptr;
    FHighlighted = nullptr;
}

// Asks the owner each time, whereas FModel is the parser listened to. The two can differ, so code
// that changes the model first checks that they agree.
TQBSelectParser* TQBWorkArea::Parser() const { return FOwner ? FOwner->QueryParser() : nullptr; }

// Leaves the old parser before joining the new one, so the work area listens to at most one. Null
// only stops listening.
void TQBWorkArea::FollowModel(TQBSelectParser* parser)
{
    if (FModel)
        FModel->RemoveModelListener(this);
    FModel = parser;
    if (parser)
        parser->AddModelListener(this);
}

TQBFloatBox* TQBWorkArea::BoxOfAlias(const QString& alias) const
{
    // A blank alias finds nothing here, while FindBox answers it with the only box.
    if (alias.trimmed().isEmpty())
        return nullptr;
    for (TQBFloatBox* box : Boxes())
        if (FModel ? FModel->Tables->SameName(box->Alias(), alias) : box->Alias() == alias)
            return box;
    return nullptr;
}

TQBFloatBox* TQBWorkArea::MadeBoxOf(const TQBTableDef* table) const
{
    TQBFloatBox* box = FTableBoxes.value(table);
    // The map may still name a box that has gone, so the address is looked for among the living
    // boxes and not dereferenced.
    return box && Boxes().contains(box) ? box : nullptr;
}

TQBFloatBox* TQBWorkArea::BoxOfTable(const TQBTableDef* table) const
{
    if (!table)
        return nullptr;
    // The map comes first; the search by name below also finds boxes that were made without a
    // table.
    if (TQBFloatBox* box = MadeBoxOf(table))
        return box;
    // A box shows a table's alias, or its name when it has none.
    return BoxOfAlias(table->Alias.trimmed().isEmpty() ? table->Name : table->Alias);
}

// A missing box leaves its row null too, so callers only need to test Shown before they use the
// four pointers.
TQBWorkArea::TJoinEnds TQBWorkArea::EndsOfJoin(const TQBJoinDef* join) const
{
    TJoinEnds ends;
    ends.Left = BoxOfAlias(join->LeftAlias);
    ends.Right = BoxOfAlias(join->RightAlias);
    ends.LeftRow = ends.Left ? ends.Left->FindItem(join->LeftField) : nullptr;
    ends.RightRow = ends.Right ? ends.Right->FindItem(join->RightField) : nullptr;
    return ends;
}

TQBFloatLine* TQBWorkArea::LineOfJoin(const TQBJoinDef* join) const
{
    const TJoinEnds e = EndsOfJoin(join);
    return e.Shown() ? FindLink(e.Left, e.Right, e.RightRow, e.LeftRow) : nullptr;
}

// Null means that lines exist only in the diagram: no followed model, one the owner has since
// replaced, or one without joins or tables. Callers then change the line directly.
TQBSelectParser* TQBWorkArea::JoinModel() const
{
    TQBSelectParser* parser = FModel;
    return parser && parser == Parser() && parser->Joins && parser->Tables && parser->Tables->Count() > 0 ? parser
                                                                                                       : nullptr;
}

TQBJoinDef* TQBWorkArea::JoinOfLine(const TQBFloatLine* line) const
{
    TQBSelectParser* parser = JoinModel();
    if (!parser)
        return nullptr;
    const TQBTablePair* pair = line->Pair();
    // Row(0) belongs to Box(0) and Row(1) to Box(1), because MakeLine hands the rows over in the
    // pair's order.
    return TQBModelCommands(parser).FindJoin({pair->Box(0)->Alias(), line->Row(0)->Name},
                                             {pair->Box(1)->Alias(), line->Row(1)->Name});
}

uint8_t TQBWorkArea::PairJoinKind(const TQBJoinDef* join, const TQBTablePair* pair) const
{
    // The kind as seen from the pair's first box. For a pair (orders, customers) and a join
    // customers left outer orders, the join's left table is Box(1), so the pair shows a right
    // outer join.
    return EndsOfJoin(join).Left == pair->Box(1) ? MirroredJoinKind(join->JoinKind) : join->JoinKind;
}

// Table addresses are the keys of this map; dropping them keeps a later table at the same address
// from being taken for an old one.
void TQBWorkArea::ModelCleared()
{
    // The boxes stay until whoever reads the model again rebuilds the diagram.
    FTableBoxes.clear();
}

void TQBWorkArea::TableAdded(TQBTableDef* table)
{
    // Blank tables get no box, and a table that already has one does not get a second.
    if (!table || table->IsBlank() || MadeBoxOf(table))
        return;
    // Set while AddUserBox is adding its table: the announced table takes the columns and the
    // place the user chose. The Made test lets only the first table of that name take them.
    if (FPendingBox && !FPendingBox->Made && FModel->Tables->SameName(FPendingBox->Name, table->Name)) {
        FPendingBox->Made = MakeTableBox(table, FPendingBox->Columns, FPendingBox->Procedure, FPendingBox->At,
                                         FPendingBox->Gap);
        return;
    }
    TQBTableColumns columns;
    // A table added from elsewhere needs its columns from the provider. Without them it stays
    // without a box, and AddUserBox can give it one later.
    if (FColumnProvider && FColumnProvider(table, columns))
        MakeTableBox(table, columns, table->TableKind == qbtkProcedure, std::nullopt, AnnouncedBoxGap);
}

void TQBWorkArea::TableRemoving(TQBTableDef* table)
{
    // Has to precede the removal from the map, since BoxOfTable looks there first.
    TQBFloatBox* box = BoxOfTable(table);
    FTableBoxes.remove(table);
    // A closing box leaves through its own message.
    if (!box || box->Closing())
        return;
    // The lines are dropped in the diagram only; the model is already taking the table out and
    // must not be changed again from inside its own notification.
    RemoveBoxLinks(box, false);
    Forget(box);
    InvalidateArea(box->BoundsRect());
    FTableBoxes.removeIf([box](const auto& entry) { return entry.value() == box; });
    FBoxes.Take(box);
}

void TQBWorkArea::JoinAdded(TQBJoinDef* join)
{
    const TJoinEnds e = EndsOfJoin(join);
    // No line is made when an end is missing, when the line is there already, or when the field
    // types do not fit. FUserJoin lifts the type test while AddLink adds a join of its own.
    if (!e.Shown() || FindLink(e.Left, e.Right, e.RightRow, e.LeftRow)
        || (!FUserJoin && CheckLinkFieldsType && !FieldTypesCompatible(e.LeftRow->DataType, e.RightRow->DataType)))
        return;
    if (TQBFloatLine* line = MakeLine(e.Left, e.Right, e.RightRow, e.LeftRow)) {
        // The kind sits on the pair and is shared by all lines between the two boxes, so the join
        // added last decides it.
        line->Pair()->JoinKind = PairJoinKind(join, line->Pair());
        line->Operator = join->Operator;
    }
}

void TQBWorkArea::JoinRemoving(TQBJoinDef* join)
{
    if (TQBFloatLine* line = LineOfJoin(join))
        DropLine(line, true);
}

void TQBWorkArea::JoinChanged(TQBJoinDef* join)
{
    TQBFloatLine* line = LineOfJoin(join);
    if (!line)
        return;
    line->Operator = join->Operator;
    line->Pair()->JoinKind = PairJoinKind(join, line->Pair());
    // A changed kind concerns each line of the pair, so all of them are repainted and not just
    // this one.
    for (TQBFloatLine* other : Links())
        if (other->Pair() == line->Pair())
            InvalidateArea(other->Region());
}

QPoint TQBWorkArea::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TQBWorkArea::UpdateScrollRanges()
{
    const QSize vp = viewport()->size();
    // The range ends where the area's far edge meets the viewport's, and is zero when the viewport
    // is larger than the area.
    horizontalScrollBar()->setRange(0, std::max(0, kQBAreaSize - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, kQBAreaSize - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

void TQBWorkArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void TQBWorkArea::scrollContentsBy(int, int)
{
    // Both small editors are placed in viewport coordinates and would stay behind while the
    // diagram moves under them. A pending alias is taken over, not lost.
    HideAliasEditor(true);
    FSearchBox->hide();
    if (auto* box = dynamic_cast<TQBFloatBox*>(FSelected))
        box->AreaScrolled();
    viewport()->update();
}

// Takes area coordinates, here and in the region form below; the scroll offset is subtracted
// before the viewport is told.
void TQBWorkArea::InvalidateArea(const QRect& rect)
{
    if (!rect.isEmpty())
        viewport()->update(ToViewport(rect));
}

void TQBWorkArea::InvalidateArea(const QRegion& region)
{
    if (!region.isEmpty())
        viewport()->update(region.translated(-ScrollOffset()));
}

void TQBWorkArea::EndUpdate()
{
    // Calls may be nested: only the one that brings the count to zero repaints, and a surplus call
    // is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        viewport()->update();
}

// Compares addresses and never reads the object, so it can be asked about a pointer whose object
// has already been freed, as a late message may carry.
bool TQBWorkArea::Owns(const TQBFloatObject* object) const
{
    for (TQBFloatBox* box : Boxes())
        if (box == object)
            return true;
    for (TQBFloatLine* line : Links())
        if (line == object)
            return true;
    return false;
}

void TQBWorkArea::BringToFront(TQBFloatBox* box)
{
    const int i = int(Boxes().indexOf(box));
    // Index 0 is the front. A box already there, or one not in the list (-1), is left alone.
    if (i > 0) {
        FBoxes.Move(i, 0);
        InvalidateArea(box->BoundsRect());
    }
}

// ---- Boxes ----

TQBFloatBox* TQBWorkArea::FindBox(const QString& alias) const
{
    // A blank alias means the only box when there is exactly one, and nothing otherwise.
    if (alias.trimmed().isEmpty())
        return Boxes().size() == 1 ? Boxes().first() : nullptr;
    for (TQBFloatBox* box : Boxes())
        if (box->Alias() == alias)
            return box;
    return nullptr;
}

// Returns the alias unchanged while it is free. Once it is taken, the last part after a dot,
// without identifier quotes, gets the first free number: a second "dbo.Orders" becomes "Orders1"
// and a third "Orders2".
QString TQBWorkArea::UniqueBoxAlias(const QString& alias, const QString& prefix) const
{
    auto taken = [this](const QString& candidate) {
        return std::any_of(Boxes().begin(), Boxes().end(),
                           [&](const TQBFloatBox* box) { return box->Alias() == candidate; });
    };
    QString base = alias;
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    // Found after a trailing dot has been cut off, so "dbo.Orders." still yields "Orders" and not
    // an empty name.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base = base.mid(dot + 1);
    const TQBSelectParser* parser = Parser();
    if (parser && parser->Scanner) {
        QString unquoted;
        for (QChar ch : base)
            if (!parser->Scanner->IsIdentQuote(ch))
                unquoted += ch;
        base = unquoted;
    }
    // Nothing usable is left of the name, so it is made from the prefix, for example "TABLE_1".
    if (base.trimmed().isEmpty()) {
        base = prefix + QLatin1Char('1');
        if (!taken(base))
            return base;
    } else if (!taken(alias)) {
        return alias;
    }
    // Ends by itself, since the finite number of boxes can hold only so many of the candidates.
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString TQBWorkArea::NewBoxAlias(const QString& name, const QString& alias, const QString& prefix)
{
    const QString given = alias.trimmed().isEmpty() ? name : alias.trimmed();
    const QString unique = UniqueBoxAlias(given, prefix);
    // The old selection goes before the new box is built; PlaceBox selects the new one.
    Select(nullptr);
    return unique;
}

TQBFloatBox* TQBWorkArea::AddTable(const QString& name, const QString& alias, const TQBFieldList& fields,
                                   int gap)
{
    return AddUserBox(name, alias, {fields, {}}, false, std::nullopt, gap);
}

TQBFloatBox* TQBWorkArea::AddTableAt(const QString& name, const QString& alias, const QPoint& point,
                                     const TQBFieldList& fields)
{
    // A given point is used as it stands: PlaceBox then does not look for a free place.
    return AddUserBox(name, alias, {fields, {}}, false, point, kBoxGap);
}

TQBFloatBox* TQBWorkArea::AddStoredProc(const QString& name, const QString& alias,
                                        const TQBFieldList& parameters, const TQBFieldList& fields, int gap)
{
    return AddUserBox(name, alias, {fields, parameters}, true, std::nullopt, gap);
}

// With a followed model the box is made indirectly: AddQueryTable adds the table, the model calls
// TableAdded, and that leaves the box in FPendingBox. Returns null when the diagram has no creator
// for the kind or refuses the box.
TQBFloatBox* TQBWorkArea::AddUserBox(const QString& name, const QString& alias, const TQBTableColumns& columns,
                                     bool procedure, const std::optional<QPoint>& at, int gap)
{
    const auto& factory = QBFloatFactory();
    // Checked before anything else, so that the model does not receive a table no box can be made
    // for.
    if (!(procedure ? bool(factory.CreateStoredProc) : bool(factory.CreateTable)))
        return nullptr;
    TQBSelectParser* parser = FModel;
    if (!parser || parser != Parser() || !parser->Tables)
        return MakeBox(name, alias, columns, procedure, at, gap);
    const QString given = alias.trimmed().isEmpty() ? name : alias.trimmed();
    const QString unique = UniqueBoxAlias(given, procedure ? QStringLiteral("PROC_") : QStringLiteral("TABLE_"));
    // A table of the model that waits for its box.
    TQBTableDefs* tables = parser->Tables;
    TQBTableDef* held = tables->FindTableByAlias(unique);
    // A table without an alias is known by its name, which the search by alias above may not
    // cover.
    for (int i = 0; !held && i < tables->Count(); ++i) {
        TQBTableDef* t = tables->Items(i);
        if (t->Alias.trimmed().isEmpty() && tables->SameName(t->Name, unique))
            held = t;
    }
    // The model already has this table and only its box is missing, so the box is attached to it
    // and no second table is added.
    if (held && !MadeBoxOf(held))
        return MakeTableBox(held, columns, procedure, at, gap);

    // Clears the pending box on each way out, exceptions included; otherwise a later table of the
    // same name would take these columns and this place.
    struct TPending {
        std::optional<TPendingBox>& Box;
        ~TPending() { Box.reset(); }
    } pending{FPendingBox};
    FPendingBox = TPendingBox{name, columns, procedure, at, gap, nullptr};
    // The alias is passed only when it differs from the name: the first "Orders" goes in without
    // one, the second with "Orders1".
    TQBTableDef* added = FOwner->AddQueryTable(name, unique == name ? QString() : unique, procedure);
    // The owner added no table, so the box is made for the diagram alone.
    if (!added)
        return MakeBox(name, alias, columns, procedure, at, gap);
    TQBFloatBox* made = FPendingBox->Made;
    // A box the diagram refused takes its new table out again.
    if (!made)
        TQBModelCommands(parser).RemoveTable(added);
    return made;
}

TQBFloatBox* TQBWorkArea::MakeTableBox(const TQBTableDef* table, const TQBTableColumns& columns, bool procedure,
                                       const std::optional<QPoint>& at, int gap)
{
    TQBFloatBox* box = MakeBox(table->Name, table->Alias, columns, procedure, at, gap);
    if (!box)
        return nullptr;
    // MakeBox may have numbered the alias to keep it unique, but the model's own alias has to win,
    // because joins find their boxes by it.
    if (!table->Alias.isEmpty() && box->Name() != table->Alias)
        box->SetAlias(table->Alias);
    FTableBoxes.insert(table, box);
    return box;
}

// Returns null when the factory has no creator for the kind, or when PlaceBox turns the new box
// down.
TQBFloatBox* TQBWorkArea::MakeBox(const QString& name, const QString& alias, const TQBTableColumns& columns,
                                  bool procedure, const std::optional<QPoint>& at, int gap)
{
    const TQBFloatFactory& factory = QBFloatFactory();
    if (procedure) {
        if (!factory.CreateStoredProc)
            return nullptr;
        const QString unique = NewBoxAlias(name, alias, QStringLiteral("PROC_"));
        return PlaceBox(std::unique_ptr<TQBFloatBox>(factory.CreateStoredProc(this, columns.Parameters, name,
                                                                              columns.Fields)),
                        unique, at, true, gap);
    }
    if (!factory.CreateTable)
        return nullptr;
    const QString unique = NewBoxAlias(name, alias, QStringLiteral("TABLE_"));
    return PlaceBox(std::unique_ptr<TQBFloatBox>(factory.CreateTable(this, name, columns.Fields)), unique, at, false,
                    gap);
}

// Takes over the new box, finds its place and puts it in front. A box that is refused is freed on
// return, before it has entered the list.
TQBFloatBox* TQBWorkArea::PlaceBox(std::unique_ptr<TQBFloatBox> owned, const QString& alias,
                                   const std::optional<QPoint>& at, bool procedure, int gap)
{
    if (!owned)
        return nullptr;
    TQBFloatBox* box = owned.get();
    // Set before the owner is asked, so that it judges the box under its final alias.
    if (alias != box->Name())
        box->SetAlias(alias);
    // The second argument is false for adding and true for removing.
    if (!FOwner->AllowBox(box, false))
        return nullptr;
    const QSize preferred = box->PreferredSize();
    QRect r(box->Left(), box->Top(), std::max(box->Width(), preferred.width()), box->Height());
    // Clear remembers where each box stood, so a diagram rebuilt from the model gets its old
    // layout back. A box with an unknown alias starts at an offset of 50, 20.
    const int arranged = FArrangements.IndexOfAlias(box->Alias());
    if (arranged >= 0) {
        const TQBObjectArrangement& a = FArrangements.Items(arranged);
        r.setSize(QSize(a.Width, a.Height));
        r.translate(a.Left, a.Top);
        // Written directly: SetExpanded would repaint and post a message for a box that is not in
        // the list yet.
        box->FExpanded = a.Expanded;
    } else {
        r.translate(50, 20);
    }
    if (at) {
        r.moveTopLeft(*at);
    } else {
        const int areaWidth = viewport()->width();
        // A gap wider than the work area's own keeps that much room on every side.
        const int margin = std::max(0, gap - kBoxGap);
        // Each pass steps to the right of the first box in the way. With a gap of 30, a 120 x 100
        // box at (50, 20) that hits one of the same size there moves to left 50 + 120 + 30 = 200.
        // If 200 + 120 reaches the area's width, it goes to (50, 20 + 100 + 30), the next row.
        // Procedure boxes never start a new row.
        for (int pass = 0; pass < kPlacementPasses; ++pass) {
            const QRect probe = r.adjusted(-margin, -margin, margin, margin);
            const auto hit = std::find_if(Boxes().begin(), Boxes().end(), [&](const TQBFloatBox* other) {
                return other->BoundsRect().intersects(probe);
            });
            if (hit == Boxes().end())
                break;
            const QRect other = (*hit)->BoundsRect();
            r.moveLeft(other.x() + other.width() + gap);
            if (!procedure && r.x() + r.width() >= areaWidth)
                r.moveTopLeft(QPoint(50, r.y() + r.height() + gap));
        }
    }
    if (r.top() < 0)
        r.moveTop(0);
    if (r.left() < 0)
        r.moveLeft(0);
    // Assigned directly for the same reason as the expanded state: SetBounds would post a message.
    box->FLeft = r.left();
    box->FTop = r.top();
    box->FWidth = r.width();
    box->FHeight = r.height();
    // The newest box goes to the front of the list. The plain pointer taken earlier stays good, as
    // only the ownership moves.
    FBoxes.Prepend(std::move(owned));
    if (OnBoxAdded)
        OnBoxAdded(this, box);
    Select(box);
    InvalidateArea(box->BoundsRect());
    // Procedure boxes do not report a change of the query's fields.
    if (!procedure)
        FOwner->QueryFieldsChanged();
    return box;
}

void TQBWorkArea::Clear()
{
    ForgetAll();
    FTableBoxes.clear();
    FLinks.Clear();
    FPairs.Clear();
    // Only the latest layout is kept; what an earlier Clear remembered is replaced by the boxes
    // present now.
    FArrangements.Clear();
    for (TQBFloatBox* box : Boxes()) {
        TQBObjectArrangement& a = FArrangements.Add();
        a.Alias = box->Alias();
        a.Top = box->Top();
        a.Left = box->Left();
        a.Width = box->Width();
        a.Height = box->Height();
        a.Expanded = box->Expanded();
    }
    // Freed last, since the loop above still reads them. The model is left as it is.
    FBoxes.Clear();
    viewport()->update();
}

// ---- Join lines ----

bool TQBWorkArea::FieldTypesCompatible(uint8_t a, uint8_t b)
{
    // Equal types always fit, even those in no group, so two BLOB fields can be joined. An integer
    // fits a float, but not a string.
    return a == b || (IsNumericGroup(a) && IsNumericGroup(b)) || (IsTextGroup(a) && IsTextGroup(b));
}

// When the pair exists, reversed tells whether it is stored as (y, x). When it does not, reversed
// tells how a new pair should be ordered, so the out value matters in both cases.
TQBTablePair* TQBWorkArea::FindJoin(TQBFloatBox* x, TQBFloatBox* y, bool* reversed) const
{
    bool xInPair = false;
    bool yInPair = false;
    for (TQBTablePair* pair : Pairs()) {
        if (pair->Box(0) == x && pair->Box(1) == y) {
            if (reversed)
                *reversed = false;
            return pair;
        }
        if (pair->Box(0) == y && pair->Box(1) == x) {
            if (reversed)
                *reversed = true;
            return pair;
        }
        xInPair = xInPair || pair->Box(0) == x || pair->Box(1) == x;
        yInPair = yInPair || pair->Box(0) == y || pair->Box(1) == y;
    }
    // The box that is already joined goes first. With only the pair (A, B) present, asking for C
    // and B finds C in no pair and B in one, so the new pair is to be (B, C).
    if (reversed)
        *reversed = !xInPair && yInPair;
    return nullptr;
}

TQBFloatLine* TQBWorkArea::FindLink(TQBFloatBox* x, TQBFloatBox* y, TQBListItem* p, TQBListItem* q) const
{
    TQBTablePair* pair = FindJoin(x, y, nullptr);
    if (!pair)
        return nullptr;
    // The rows may be given in either order, so callers need not know which box the pair names
    // first.
    for (TQBFloatLine* line : Links())
        if (line->Pair() == pair
            && ((line->Row(0) == q && line->Row(1) == p) || (line->Row(0) == p && line->Row(1) == q)))
            return line;
    return nullptr;
}

QList<TQBFloatLine*> TQBWorkArea::LinksOf(const TQBFloatBox* box) const
{
    QList<TQBFloatLine*> result;
    for (TQBFloatLine* line : Links())
        if (line->Pair()->Box(0) == box || line->Pair()->Box(1) == box)
            result.append(line);
    return result;
}

QRegion TQBWorkArea::LinesRegion(const TQBFloatBox* box) const
{
    QRegion region;
    for (TQBFloatLine* line : Links())
        if (line->Pair()->Box(0) == box || line->Pair()->Box(1) == box)
            region |= line->Region();
    return region;
}

// Makes the line in the diagram only and does not touch the model. JoinAdded calls it for a join
// of the model, AddLink when there is no model.
TQBFloatLine* TQBWorkArea::MakeLine(TQBFloatBox* source, TQBFloatBox* target, TQBListItem* targetRow,
                                    TQBListItem* sourceRow)
{
    const auto& create = QBFloatFactory().CreateLink;
    bool reversed = false;
    // The pair comes before the line because the line's creator needs it.
    TQBTablePair* pair = FindJoin(source, target, &reversed);
    const bool newPair = !pair;
    if (newPair) {
        const auto& makePair = QBFloatFactory().CreateJoin;
        TQBFloatBox* first = reversed ? target : source;
        TQBFloatBox* second = reversed ? source : target;
        pair = FPairs.Append(std::unique_ptr<TQBTablePair>(makePair ? makePair(this, first, second)
                                                                    : new TQBTablePair(this, first, second)));
    }
    // Keeps Row(i) in Box(i) whichever way the user dragged; JoinOfLine depends on it.
    const bool targetFirst = pair->Box(0) == target;
    std::unique_ptr<TQBFloatLine> made(targetFirst ? create(this, targetRow, sourceRow, pair)
                                                   : create(this, sourceRow, targetRow, pair));
    if (!made || !FOwner->AllowLine(made.get(), false)) {
        // A pair made just for the refused line would be left without lines, so it is taken out
        // again; a pair that existed before stays.
        if (newPair)
            FPairs.Take(pair);
        return nullptr;
    }
    TQBFloatLine* line = FLinks.Append(std::move(made));
    // DropLine clears these marks again once no other line uses the row.
    sourceRow->Joined = true;
    targetRow->Joined = true;
    line->Reroute();
    InvalidateArea(line->Region());
    sourceRow->Repaint();
    targetRow->Repaint();

    if (OnLinkAdded)
        OnLinkAdded(this, line);
    return line;
}

TQBFloatLine* TQBWorkArea::AddLink(TQBFloatBox* source, TQBFloatBox* target, TQBListItem* targetRow,
                                   TQBListItem* sourceRow)
{
    // A box cannot be joined to itself: the same table joined twice needs two boxes.
    if (!source || !target || source == target || !targetRow || !sourceRow || !QBFloatFactory().CreateLink)
        return nullptr;
    // One line per field pair.
    if (FindLink(source, target, targetRow, sourceRow))
        return nullptr;
    TQBSelectParser* parser = JoinModel();
    if (!parser)
        return MakeLine(source, target, targetRow, sourceRow);
    // The join's left table is the first box of the pair the line joins.
    bool reversed = false;
    const TQBTablePair* pair = FindJoin(source, target, &reversed);
    // Follows the same rule as MakeLine, so that the model's left table and the pair's first box
    // agree.
    const bool targetFirst = pair ? pair->Box(0) == target : reversed;
    const TQBJoinEnd sourceEnd{source->Alias(), sourceRow->Name};
    const TQBJoinEnd targetEnd{target->Alias(), targetRow->Name};
    const TQBJoinEnd& left = targetFirst ? targetEnd : sourceEnd;
    const TQBJoinEnd& right = targetFirst ? sourceEnd : targetEnd;
    TQBModelCommands commands(parser);
    // Remembered so that the clean-up below removes only a join this call has added.
    TQBJoinDef* held = commands.FindJoin(left, right);
    std::exception_ptr failure;
    // AddJoin notifies the work area, and JoinAdded makes the line during the call. An exception
    // is held back until a join without a line has been taken out, then passed on. The rollback
    // resets FUserJoin in both cases.
    try {
        const QScopedValueRollback<bool> own(FUserJoin, true);
        commands.AddJoin(left, right, pair ? pair->JoinKind : uint8_t(jkInner));
    } catch (...) {
        failure = std::current_exception();
    }
    TQBJoinDef* join = held ? held : parser->Joins->Find(left.Alias, left.Field, right.Field, right.Alias);
    TQBFloatLine* line = join ? LineOfJoin(join) : nullptr;
    // A line the owner refused takes its new join out again.
    if (!line && join && !held)
        commands.RemoveJoin(join);
    if (failure)
        std::rethrow_exception(failure);
    return line;
}

void TQBWorkArea::RemoveLink(TQBFloatLine* line, int, bool repaint)
{
    if (!Links().contains(line))
        return;
    if (TQBJoinDef* join = JoinOfLine(line)) {
        // The model announces the removal and JoinRemoving usually frees the line, so the pointer
        // may be dead afterwards. The next test compares the address only, and a line that is
        // still there is dropped below.
        TQBModelCommands(JoinModel()).RemoveJoin(join);
        if (!Links().contains(line))
            return;
    }
    DropLine(line, repaint);
}

// The kind is given as seen from the pair's first box. With a join in the model, JoinChanged
// brings the line up to date; without one the line and its pair are changed here.
void TQBWorkArea::ChangeLink(TQBFloatLine* line, uint8_t kind, const QString& op)
{
    TQBJoinDef* join = Links().contains(line) ? JoinOfLine(line) : nullptr;
    if (join) {
        // The join may name the pair's boxes the other way round.
        const bool reversed = EndsOfJoin(join).Left == line->Pair()->Box(1);
        TQBModelCommands(JoinModel()).ChangeJoin(join, reversed ? MirroredJoinKind(kind) : kind, op);
        return;
    }
    line->Operator = op;
    line->Pair()->JoinKind = kind;
    for (TQBFloatLine* other : Links())
        if (other->Pair() == line->Pair())
            InvalidateArea(other->Region());
}

void TQBWorkArea::DropLine(TQBFloatLine* line, bool repaint)
{
    // Ownership moves to a local, so the line is out of the list but stays readable until the
    // reset further down. A line that is not listed ends the call.
    std::unique_ptr<TQBFloatLine> owned = FLinks.Take(line);
    if (!owned)
        return;
    Forget(line);
    if (repaint)
        InvalidateArea(line->Region());
    TQBTablePair* pair = line->Pair();
    if (OnLinkRemoved)
        OnLinkRemoved(this, line);
    // Pair and rows are noted before the line is freed, because the checks afterwards need them.
    TQBListItem* rows[2] = {line->Row(0), line->Row(1)};
    owned.reset();
    // A pair lives as long as one line uses it; its last line takes it along.
    const bool pairUsed = std::any_of(Links().begin(), Links().end(), [&](const TQBFloatLine* l) { return l->Pair() == pair; });
    if (!pairUsed)
        FPairs.Take(pair);
    for (TQBListItem* row : rows) {
        const bool stillJoined = std::any_of(Links().begin(), Links().end(), [&](const TQBFloatLine* l) {
            return l->Row(0) == row || l->Row(1) == row;
        });
        // A row may carry several lines and loses its mark only with the last one.
        if (!stillJoined) {
            row->Joined = false;
            if (repaint)
                row->Repaint();
        }
    }
}

// Rows are owned by their box, so the drag, drop and highlight pointers into it have to go first.
// A drag that started in this box ends.
void TQBWorkArea::ForgetRows(const TQBFloatBox* box)
{
    if (FDragRow && FDragRow->Box() == box) {
        FDragRow = nullptr;
        FFieldDragging = false;
    }
    if (FDropTarget && FDropTarget->Box() == box)
        FDropTarget = nullptr;
    if (FHighlighted && FHighlighted->Box() == box)
        FHighlighted = nullptr;
}

void TQBWorkArea::RemoveBoxLinks(TQBFloatBox* box, bool throughModel)
{
    // Runs from the end, and one removal may take several lines away. If 5 was just handled and
    // only 3 lines are left, the next index is min(4, 2) = 2.
    for (int i = int(Links().size()) - 1; i >= 0; i = std::min(i - 1, int(Links().size()) - 1)) {
        TQBFloatLine* line = Links()[i];
        if (line->Pair()->Box(0) != box && line->Pair()->Box(1) != box)
            continue;
        if (throughModel)
            RemoveLink(line, i, true);
        else
            DropLine(line, true);
    }
}

void TQBWorkArea::RemoveBox(TQBFloatBox* box)
{
    // On a refusal the box stays, and clearing the flag lets TableRemoving treat it as an ordinary
    // box again.
    if (!FOwner->AllowBox(box, true)) {
        box->FClosing = false;
        return;
    }
    // Done while the box is still listed: finding a line's join needs the alias and the rows of
    // both boxes.
    RemoveBoxLinks(box);
    Forget(box);
    InvalidateArea(box->BoundsRect());
    FTableBoxes.removeIf([box](const auto& entry) { return entry.value() == box; });
    FBoxes.Take(box);
}

void TQBWorkArea::SetParamValue(TQBFloatBox* box, TQBListItem* row)
{
    if (!box || !row)
        return;
    // The row's value is read only after the owner has been asked, then copied to the model's
    // field of the same name, if there is one.
    FOwner->ParameterValue(box, row);
    TQBSelectParser* parser = Parser();
    if (!parser || !parser->Tables)
        return;
    if (TQBTableDef* table = parser->Tables->FindTable(box->Alias()))
        if (TQBFieldDef* field = table->Fields->FindByName(row->Name)) {
            field->Value = row->Value;
            // The value is the parameter's own: written as its type says.
            if (row->Value.isValid())
                field->DataType = row->DataType;
        }
}

// ---- Messages ----

bool TQBWorkArea::event(QEvent* event)
{
    const uint32_t message = EventTypeMessage(event->type());
    // Posted messages arrive as events whose type maps back to a message number. The test relies
    // on the numbers of the messages handled below lying between these two.
    if (message >= WM_QBBOXMOVED && message <= WM_QBLINKDELETE) {
        const auto* m = static_cast<TMessageEvent*>(event);
        HandleMessage(message, m->WParam, m->LParam);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab and Backtab stay with the work area (no focus chaining).
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Keeps Qt from moving the focus on Tab, which steps through the boxes here.
bool TQBWorkArea::focusNextPrevChild(bool) { return false; }

void TQBWorkArea::HandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_QBBOXMOVED:
    case WM_QBBOXRESIZED: {
        // Moves and resizes carry the box in wParam, the other messages carry their object in
        // lParam. The object may have gone since the message was posted, so it is checked before
        // use.
        auto* box = reinterpret_cast<TQBFloatBox*>(wParam);
        if (!Owns(box))
            return;
        for (TQBFloatLine* line : LinksOf(box)) {
            // Invalidated twice: the old route has to be erased and the new one drawn.
            InvalidateArea(line->Region());
            line->Reroute();
            InvalidateArea(line->Region());
        }
        break;
    }
    case WM_QBBOXCLOSE: {
        auto* box = reinterpret_cast<TQBFloatBox*>(lParam);
        if (Owns(box))
            RemoveBox(box);
        break;
    }
    case WM_QBREMOVEBOXLINKS: {
        auto* box = reinterpret_cast<TQBFloatBox*>(lParam);
        if (Owns(box))
            RemoveBoxLinks(box);
        break;
    }
    case WM_QBLINKDELETE: {
        auto* line = reinterpret_cast<TQBFloatLine*>(lParam);
        // The owner can refuse here, and the line then stays as it is.
        if (Owns(line) && FOwner->AllowLine(line, true))
            RemoveLink(line, -1, true);
        break;
    }
    default:
        break;
    }
}

// ---- Selection ----

void TQBWorkArea::Select(TQBFloatObject* object)
{
    // Selecting the same object again does nothing, so it raises no event either.
    if (object == FSelected)
        return;
    if (FSelected) {
        // The old object is told while FSelected still points to it. The field scroll bar belonged
        // to its selection and is hidden with it.
        FSelected->SetSelected(false);
        if (auto* box = dynamic_cast<TQBFloatBox*>(FSelected))
            InvalidateArea(box->BoundsRect());
        else if (auto* line = dynamic_cast<TQBFloatLine*>(FSelected))
            InvalidateArea(line->Region());
        FFieldScroll->hide();
    }
    FSelected = object;
    if (!object)
        return;
    object->SetSelected(true);
    if (auto* box = dynamic_cast<TQBFloatBox*>(object)) {
        InvalidateArea(box->BoundsRect());
    } else if (auto* line = dynamic_cast<TQBFloatLine*>(object)) {
        InvalidateArea(line->Region());
        // Raised when a line is selected; nothing is raised here when it loses the selection.
        if (OnLinkSelectionChanged)
            OnLinkSelectionChanged(this, line->Pair()->Box(0), line->Pair()->Box(1), line->Row(0), line->Row(1), true);
    }
}

void TQBWorkArea::TabBox(bool backwards)
{
    if (Boxes().isEmpty())
        return;
    TQBFloatBox* target = nullptr;
    if (!backwards) {
        // The last box is the one furthest back, and selecting it brings it to the front. With A,
        // B, C, repeated Tab selects C, then B, then A, and so visits them all.
        target = Boxes().last();
    } else {
        // Without a selected box the index is -1, which leads to the first box; the min keeps the
        // step inside the list.
        const int i = int(Boxes().indexOf(dynamic_cast<TQBFloatBox*>(FSelected)));
        target = Boxes()[std::min(int(Boxes().size()) - 1, i + 1)];
    }
    Select(target);
}

// ---- Alias editor and search box ----

void TQBWorkArea::ShowAliasEditor(TQBFloatBox* box)
{
    if (!box)
        return;
    FAliasBox = box;
    FAliasEditor->setFont(FBoxFont);
    // Laid over the caption in viewport coordinates, which is why scrolling closes the editor.
    FAliasEditor->setGeometry(ToViewport(box->CaptionRect()));
    FAliasEditor->setText(box->Alias());
    FAliasEditor->selectAll();
    FAliasEditor->show();
    FAliasEditor->setFocus();
}

// Throws when another box already has exactly this alias, before anything is changed, so the box
// keeps its old one. HideAliasEditor catches that and reports it.
void TQBWorkArea::AcceptAlias()
{
    TQBFloatBox* box = FAliasBox;
    if (!box)
        return;
    QString text = FAliasEditor->text().trimmed();
    for (const TQBFloatBox* other : Boxes())
        if (other != box && other->Alias() == text)
            throw Exception(QStringLiteral("Table with alias") + QLatin1Char(' ') + text + QLatin1Char(' ')
                            + QStringLiteral("already exists"));
    // An alias equal to the table's own name is stored as none.
    if (text == box->Name())
        text.clear();
    text.remove(QLatin1Char('.'));
    const QString old = box->Alias();
    box->SetAlias(text);
    box->Repaint();
    if (OnAliasChanged)
        OnAliasChanged(box, old);
}

void TQBWorkArea::HideAliasEditor(bool take)
{
    // Hiding the editor also takes its focus away, and the filter then calls this again. The
    // invisible editor ends that second call, so an alias is not taken twice and Escape is not
    // turned into an acceptance.
    if (!FAliasEditor->isVisible())
        return;
    FAliasEditor->hide();
    if (take) {
        try {
            AcceptAlias();
        } catch (const Exception& e) {
            if (OnError)
                OnError(e.Message());
            else
                ErrorMessage(e.Message());
        }
    }
    // Cleared only now, because AcceptAlias needs it.
    FAliasBox = nullptr;
    setFocus();
}

void TQBWorkArea::ShowSearchBox(TQBFloatBox* box, const QString& text)
{
    if (!box)
        return;
    const QRect r = ToViewport(box->BoundsRect());
    FSearchBox->move(r.left(), r.top() + box->CaptionHeight());
    FSearchBox->setText(text);
    // Repeated here because textChanged is not sent when the new text equals the old one.
    FSearchBox->resize(FSearchBox->fontMetrics().horizontalAdvance(text) + 20, 15);
    FSearchBox->show();
    FSearchBox->setFocus();
}

bool TQBWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAliasEditor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                HideAliasEditor(false);
                // True keeps the key from the line edit. The loss of focus below is passed on, so
                // the edit can finish its own handling.
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                HideAliasEditor(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            HideAliasEditor(true);
        }
    } else if (watched == FSearchBox) {
        if (event->type() == QEvent::FocusOut) {
            FSearchBox->hide();
            setFocus();
        } else if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // These keys end the search and are used up by it.
                FSearchBox->hide();
                setFocus();
                return true;
            default:
                break;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- Mouse ----

TQBFloatObject* TQBWorkArea::HitObject(const QPoint& areaPos, int* code) const
{
    // Front to back, so the topmost box wins where boxes overlap. Lines are tried only where no
    // box was hit, in keeping with their being painted beneath.
    for (TQBFloatBox* box : Boxes())
        if (const int c = box->HitTest(areaPos)) {
            *code = c;
            return box;
        }
    for (TQBFloatLine* line : Links())
        if (const int c = line->HitTest(areaPos)) {
            *code = c;
            return line;
        }
    *code = 0;
    return nullptr;
}

TQBMouseMessage TQBWorkArea::MakeMessage(const QMouseEvent* event) const
{
    TQBMouseMessage m;
    m.Button = event->button();
    m.Buttons = event->buttons();
    m.Modifiers = event->modifiers();
    // From here on mouse positions are in area coordinates; FLastMouse alone stays in viewport
    // coordinates.
    m.Pos = ToArea(event->position().toPoint());
    return m;
}

void TQBWorkArea::mousePressEvent(QMouseEvent* event)
{
    // Other buttons do nothing on the press; the right one opens its menu on release.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    FHint->HideHint();
    FHoverTimer.stop();
    setFocus();
    TQBMouseMessage m = MakeMessage(event);
    int code = 0;
    FHot = HitObject(m.Pos, &code);
    FHotCode = code;
    // A press on empty ground selects null and so clears the selection.
    if (FHot != FSelected)
        Select(FHot);
    FLeftDown = true;
    FDragCode = code;
    FPressPos = m.Pos;
    FLastMouse = event->position().toPoint();
    FDragRow = nullptr;
    if (!FHot)
        return;
    FHot->MouseDown(m, code);
    if (auto* box = dynamic_cast<TQBFloatBox*>(FHot)) {
        // Taken once at the press: DragBox works out each position from this rectangle and the
        // whole distance moved, so limits and rounding do not add up. The full height is kept even
        // for a collapsed box.
        FDragStart = QRect(box->Left(), box->Top(), box->Width(), box->Height());
        FDragOffset = m.Pos - box->BoundsRect().topLeft();
        if (code == qhcField) {
            TQBListItem* row = box->RowAt(m.Pos);
            // Only plain field rows can be dragged to make a join.
            if (row && row->RowKind == qrkField) {
                FDragRow = row;
                box->SetCurrentRow(row);
            }
        }
    } else {
        FDragOffset = m.Pos;
    }
}

void TQBWorkArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint vp = event->position().toPoint();
    // Qt can send a move without a change of place; taking it for movement would restart the hover
    // timer.
    if (vp == FLastMouse)
        return;
    FLastMouse = vp;
    TQBMouseMessage m = MakeMessage(event);
    // The pressed buttons are checked as well, in case the release went elsewhere and FLeftDown is
    // still set.
    if (!FLeftDown || !(event->buttons() & Qt::LeftButton)) {
        int code = 0;
        TQBFloatObject* hit = HitObject(m.Pos, &code);
        // Leaving also means passing to another part of the same object. Owns is asked because the
        // object may have been removed since the last move.
        if (FHot && (hit != FHot || code != FHotCode) && Owns(FHot))
            FHot->MouseLeave(m, FHotCode);
        FHot = hit;
        FHotCode = code;
        viewport()->setCursor(HitCodeCursor(code));
        if (hit) {
            hit->MouseMove(m, code);
            FHintPoint = m.Pos;
            FHoverTimer.start();
        } else {
            FHoverTimer.stop();
        }
        return;
    }
    HideAliasEditor(false);
    if (FDragRow) {
        // Small jitters during a click do not start a drag. With a drag distance of 10, a move of
        // 6 across and 4 down does.
        if (!FFieldDragging && (m.Pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
            BeginFieldDrag();
        // Leaving the work area, the field goes on as a drag other controls take.
        if (FFieldDragging && !viewport()->rect().contains(vp)) {
            // Runs the system's drag to its end before it returns and resets the drag state
            // itself.
            DragFieldOut(FDragRow);
            return;
        }
        if (FFieldDragging)
            FieldDragOver(m.Pos);
        return;
    }
    if (dynamic_cast<TQBFloatBox*>(FHot) && IsDragHitCode(FDragCode)) {
        DragBox(m.Pos, vp);
        return;
    }
    if (dynamic_cast<TQBFloatLine*>(FHot) && IsDragHitCode(FDragCode)) {
        FDragOffset = m.Pos;
        return;
    }
    if (FHot)
        FHot->MouseMove(m, FHotCode);
}

void TQBWorkArea::DragBox(const QPoint&, const QPoint& viewportPos)
{
    auto* box = static_cast<TQBFloatBox*>(FHot);
    // Dragging the caption past an edge scrolls by as much as the pointer is outside: at x = 812
    // in a viewport 800 wide, by 12.
    if (FDragCode == qhcCaption) {
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* v = verticalScrollBar();
        const QSize size = viewport()->size();
        if (viewportPos.x() > size.width() && h->value() + size.width() < kQBAreaSize)
            h->setValue(h->value() + viewportPos.x() - size.width());
        else if (viewportPos.x() < 0 && h->value() > 0)
            h->setValue(h->value() + viewportPos.x());
        if (viewportPos.y() > size.height() && v->value() + size.height() < kQBAreaSize)
            v->setValue(v->value() + viewportPos.y() - size.height());
        else if (viewportPos.y() < 0 && v->value() > 0)
            v->setValue(v->value() + viewportPos.y());
    }
    // Converted after the scrolling, so the box keeps up with the pointer while the area moves
    // beneath it.
    const QPoint area = ToArea(viewportPos);
    const int dx = area.x() - FPressPos.x();
    const int dy = area.y() - FPressPos.y();
    const QRect s = FDragStart;
    int left = s.left();
    int top = s.top();
    int width = s.width();
    int height = s.height();
    if (FDragCode == qhcCaption) {
        left = std::clamp(s.left() + dx, 0, std::max(0, kQBAreaSize - width));
        // The visible height limits the top, so a collapsed box can go lower than an expanded one.
        top = std::clamp(s.top() + dy, 0, std::max(0, kQBAreaSize - box->BoundsRect().height()));
    } else {
        const int right = s.left() + s.width();
        const int bottom = s.top() + s.height();
        if (HitMovesLeft(FDragCode)) {
            // The right edge stays put while the left one moves. A box at 100 with width 50,
            // dragged 45 to the right, stops at left 140 with width 10.
            left = std::clamp(s.left() + dx, 0, right - kMinBoxSide);
            width = right - left;
        }
        if (HitMovesTop(FDragCode)) {
            top = std::clamp(s.top() + dy, 0, bottom - kMinBoxSide);
            height = bottom - top;
        }
        if (HitSetsWidth(FDragCode))
            width = std::clamp(s.width() + dx, kMinBoxSide, kQBAreaSize - left);
        if (HitSetsHeight(FDragCode))
            height = std::clamp(s.height() + dy, kMinBoxSide, kQBAreaSize - top);
    }
    // The old routes have to be collected before the box moves, or their traces would stay on
    // screen.
    const QRegion before = LinesRegion(box);
    box->SetBounds(left, top, width, height);
    // The lines follow at once; the box itself is repainted only where it was and is.
    for (TQBFloatLine* line : LinksOf(box))
        line->Reroute();
    InvalidateArea(before | LinesRegion(box));
}

void TQBWorkArea::mouseReleaseEvent(QMouseEvent* event)
{
    TQBMouseMessage m = MakeMessage(event);
    // The right button selects the object anew and shows its own menu; on empty ground the general
    // menu appears, if one is set.
    if (event->button() == Qt::RightButton) {
        int code = 0;
        TQBFloatObject* hit = HitObject(m.Pos, &code);
        if (hit) {
            FObjectMenu->clear();
            // Clearing the selection first makes the next call a real change, so the selection
            // events come even for an object already selected.
            Select(nullptr);
            Select(hit);
            hit->FillPopupMenu(FObjectMenu, m.Pos.x(), code, m.Pos.y());
            if (!FObjectMenu->isEmpty())
                FObjectMenu->popup(viewport()->mapToGlobal(event->position().toPoint()));
        } else if (PopupMenu) {
            PopupMenu->popup(viewport()->mapToGlobal(event->position().toPoint()));
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasLeft = FLeftDown;
    FLeftDown = false;
    if (FFieldDragging) {
        // Has to run before FDragRow is cleared, as it takes the source of the new join from
        // there.
        EndFieldDrag(true);
        FDragRow = nullptr;
        FDragCode = 0;
        return;
    }
    FDragRow = nullptr;
    if (wasLeft && FDragCode == qhcCaption)
        if (auto* box = dynamic_cast<TQBFloatBox*>(FHot))
            InvalidateArea(LinesRegion(box));
    FDragCode = 0;
    // The object may have been removed since the press.
    if (FHot && Owns(FHot))
        FHot->MouseUp(m, FHotCode);
}

void TQBWorkArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (auto* line = dynamic_cast<TQBFloatLine*>(FSelected)) {
        // True asks for a repaint. A selected line ends the handling here, so the box branch and
        // the base class are not reached.
        if (FOwner->ShowLinkProperties(line))
            viewport()->update();
        return;
    }
    if (auto* box = dynamic_cast<TQBFloatBox*>(FSelected))
        box->DblClick();
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TQBWorkArea::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // One notch of 120 with 3 lines per notch scrolls 120 * 3 * 20 / 120 = 60 pixels. The
    // horizontal angle is used when the vertical one is zero.
    const int pixels = delta * QApplication::wheelScrollLines() * 20 / 120;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::NoModifier)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - pixels);
    else if (mods == Qt::ShiftModifier)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - pixels);
    else {
        // Left to the parent for any other combination of modifier keys.
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Field drag ----

QCursor TQBWorkArea::MakeLabelledCursor(const QString& text) const
{
    QFont bold = FBoxFont;
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Rounded up to a multiple of 16: a text 70 pixels wide gives (70 + 4 + 15) / 16 * 16 = 80.
    const int width = (fm.horizontalAdvance(text) + 4 + 15) / 16 * 16;
    const int height = fm.height() + 4;
    // Black where the picture is black; the white frame and text let the screen through.
    QBitmap image(width, height);
    image.fill(Qt::color1);
    QPainter p(&image);
    p.setPen(Qt::color0);
    p.drawRect(0, 0, width - 1, height - 1);
    p.setFont(bold);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
    p.end();
    return QCursor(image, image, width / 2, height / 2);
}

// The cursor is kept in FDragCursor, so that FieldDragOver can return to it after showing the
// forbidden one.
void TQBWorkArea::BeginFieldDrag()
{
    FFieldDragging = true;
    TQBFloatBox* box = FDragRow->Box();
    if (FOwner->LabelledDragCursor() && box->CurrentRow())
        FDragCursor = MakeLabelledCursor(box->Alias() + QLatin1Char('.') + box->CurrentRow()->Name);
    else
        FDragCursor = QCursor(Qt::DragLinkCursor);
    viewport()->setCursor(FDragCursor);
}

void TQBWorkArea::FieldDragOver(const QPoint& areaPos)
{
    TQBFloatBox* source = FDragRow->Box();
    TQBFloatBox* target = nullptr;
    for (TQBFloatBox* box : Boxes())
        if (box->HitTest(areaPos) == qhcField) {
            target = box;
            break;
        }
    // A field cannot be joined within its own box, so that box counts as empty ground.
    if (target == source)
        target = nullptr;
    // Stopped on each move and started again only near an edge, so the rows scroll while the
    // pointer rests there.
    FScrollUpTimer.stop();
    FScrollDownTimer.stop();
    FScrollPointSet = false;
    if (target) {
        const QRect r = target->BoundsRect();
        // The top 25 and the bottom 5 pixels scroll. For a box at top 100 with height 200 that is
        // above 125 and below 295.
        if (areaPos.y() < r.top() + 25 || areaPos.y() > r.top() + r.height() - 5) {
            FScrollPoint = areaPos;
            FScrollPointSet = true;
            FScrollBox = target;
            (areaPos.y() < r.top() + 25 ? FScrollUpTimer : FScrollDownTimer).start();
        }
    }
    TQBListItem* row = target ? target->RowAt(areaPos) : nullptr;
    // A drop needs a plain field row, fitting types where they are checked, and no line between
    // the two fields yet. Otherwise FDropTarget stays null and a release there does nothing.
    const bool accepted = row && row->RowKind == qrkField
                          && (!CheckLinkFieldsType || FieldTypesCompatible(FDragRow->DataType, row->DataType))
                          && !FindLink(source, target, row, FDragRow);
    FDropTarget = accepted ? row : nullptr;
    if (FHighlighted != FDropTarget) {
        if (FHighlighted)
            FHighlighted->SetHighlighted(false);
        FHighlighted = FDropTarget;
        if (FHighlighted)
            FHighlighted->SetHighlighted(true);
    }
    // Away from other boxes the drag cursor stays; the forbidden one appears only over a box that
    // cannot take the field there.
    viewport()->setCursor(accepted || !target ? FDragCursor : QCursor(Qt::ForbiddenCursor));
}

void TQBWorkArea::EndFieldDrag(bool drop)
{
    FFieldDragging = false;
    FScrollUpTimer.stop();
    FScrollDownTimer.stop();
    FScrollPointSet = false;
    FScrollBox = nullptr;
    // Noted locally so that the whole drag state is reset before AddLink runs, which may raise
    // events or fail.
    TQBListItem* target = FDropTarget;
    TQBListItem* source = FDragRow;
    FDropTarget = nullptr;
    if (FHighlighted)
        FHighlighted->SetHighlighted(false);
    FHighlighted = nullptr;
    viewport()->setCursor(Qt::ArrowCursor);
    FDragCursor = QCursor();
    // DragFieldOut passes false to end the drag inside the area without making a join.
    if (!drop || !target || !source)
        return;
    try {
        AddLink(source->Box(), target->Box(), target, source);
    } catch (const Exception& e) {
        if (OnError)
            OnError(e.Message());
        else
            ErrorMessage(e.Message());
    }
    viewport()->update();
}

// When set, the hook stands in for QDrag::exec and supplies the drop action itself.
std::function<Qt::DropAction(QDrag*)>& TQBWorkArea::DragExecHook()
{
    static std::function<Qt::DropAction(QDrag*)> hook;
    return hook;
}

Qt::DropAction TQBWorkArea::DragFieldOut(TQBListItem* row)
{
    if (!row || row->RowKind != qrkField || !Owns(row->Box()))
        return Qt::IgnoreAction;
    if (FFieldDragging)
        EndFieldDrag(false);
    FDragRow = row;
    if (OnStartDrag)
        OnStartDrag(this);
    // A guarded pointer, because the drag object may already have been deleted when exec returns.
    QPointer<QDrag> drag = new QDrag(this);
    QMimeData* mime = TDragRegistry::MakeMimeData(this, QStringList{row->Box()->Alias(), row->Name});
    drag->setMimeData(mime);
    const Qt::DropAction action = DragExecHook() ? DragExecHook()(drag) : drag->exec(Qt::CopyAction);
    TDragRegistry::Release(mime);
    if (drag)
        drag->deleteLater();
    // The drag takes the mouse release for itself, so mouseReleaseEvent may not see it and the
    // press state has to be reset here.
    FDragRow = nullptr;
    FDragCode = 0;
    FLeftDown = false;
    viewport()->setCursor(Qt::ArrowCursor);
    if (OnEndDrag)
        OnEndDrag(this, action);
    return action;
}

void TQBWorkArea::FieldScrollTick(int direction)
{
    // Scrolling goes on only while the pointer rests at the point that started it and the box
    // still exists. SetTopRow stops at the first and the last row.
    if (!FScrollPointSet || !FScrollBox || !Owns(FScrollBox) || ToArea(FLastMouse) != FScrollPoint) {
        FScrollUpTimer.stop();
        FScrollDownTimer.stop();
        return;
    }
    FScrollBox->SetTopRow(FScrollBox->TopRow() + direction);
}

void TQBWorkArea::HoverTimeout()
{
    FHoverTimer.stop();
    // The hint appears only if the pointer is still where the timer was started, measured in area
    // coordinates, so scrolling in between cancels it too.
    if (!FHot || !Owns(FHot) || ToArea(FLastMouse) != FHintPoint)
        return;
    const QString hint = FHot->GetHint();
    if (hint.isEmpty())
        return;
    FHint->ShowHint(hint, viewport()->mapToGlobal(FLastMouse + QPoint(10, 20)), 2000);
}

// ---- Drags of other controls ----

void TQBWorkArea::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

QPoint TQBWorkArea::OwnerPoint(const QPoint& viewportPos) const
{
    auto* ownerWidget = dynamic_cast<QWidget*>(FOwner);
    return ownerWidget ? viewport()->mapTo(ownerWidget, viewportPos) : viewportPos;
}

void TQBWorkArea::dragMoveEvent(QDragMoveEvent* event)
{
    bool accept = false;
    // The owner decides and sees the position in its own coordinates. accept starts as false, so
    // an owner that does nothing refuses the drag.
    FOwner->DragOver(event, OwnerPoint(event->position().toPoint()), accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQBWorkArea::dropEvent(QDropEvent* event) { FOwner->DragDrop(event, OwnerPoint(event->position().toPoint())); }

// ---- Keyboard ----

void TQBWorkArea::keyPressEvent(QKeyEvent* event)
{
    FHint->HideHint();
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Shift turns the direction round too, for systems that send Shift+Tab as Tab.
        TabBox(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete) {
        TQBFloatObject* selected = FSelected;
        if (selected) {
            // The selection is dropped at once, while Close and DeleteSelf only post their
            // message, so the object lives until that is handled and the owner may still refuse.
            FSelected = nullptr;
            selected->Selected = false;
            if (auto* box = dynamic_cast<TQBFloatBox*>(selected))
                box->Close();
            else if (auto* line = dynamic_cast<TQBFloatLine*>(selected))
                line->DeleteSelf();
        }
        event->accept();
        return;
    }
    if (!FSelected) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The handler gets a copy it may change; the changed value is not used afterwards.
    int k = key;
    FSelected->KeyDown(k, event->modifiers());
    event->accept();
}

void TQBWorkArea::keyReleaseEvent(QKeyEvent* event)
{
    if (!FSelected) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    int k = event->key();
    FSelected->KeyUp(k, event->modifiers());
}

// ---- Painting ----

void TQBWorkArea::paintEvent(QPaintEvent* event)
{
    // Nothing is drawn during an update; the matching EndUpdate asks for a full repaint.
    if (Updating())
        return;
    QPainter painter(viewport());
    const QPoint offset = ScrollOffset();
    // Shifts the painter so that boxes and lines draw in area coordinates. The event's region is
    // moved the other way to match.
    painter.translate(-offset);
    PaintDiagram(painter, event->region().translated(offset), true);
}

// Paints front to back. Each box is clipped to what is still free and its bounds are then taken
// away, so nothing behind it paints over it. The background and the lines get what is left, so
// lines pass beneath boxes.
void TQBWorkArea::PaintDiagram(QPainter& painter, const QRegion& area, bool background)
{
    QRegion rest = area;
    for (TQBFloatBox* box : Boxes()) {
        const QRect bounds = box->BoundsRect();
        if (!rest.intersects(bounds))
            continue;
        painter.save();
        // Intersecting keeps any clip the caller has set.
        painter.setClipRegion(rest & bounds, Qt::IntersectClip);
        painter.setFont(FBoxFont);
        box->Paint(painter);
        painter.restore();
        rest -= bounds;
    }
    painter.save();
    painter.setClipRegion(rest, Qt::IntersectClip);
    if (background)
        for (const QRect& r : rest)
            painter.fillRect(r, FOwner->WorkSpaceColor());
    painter.setPen(FPen);
    painter.setBrush(Qt::black);
    for (TQBFloatLine* line : Links())
        if (rest.intersects(line->Region().boundingRect()))
            line->Paint(painter);
    painter.restore();
}

// At least the viewport. With a viewport 800 wide, a box ending at 900 gives 910 and one ending at
// 795 gives 800. Collapsed boxes count with their full height.
QSize TQBWorkArea::DiagramExtent() const
{
    int width = viewport()->width();
    int height = viewport()->height();
    int right = 0;
    int bottom = 0;
    for (const TQBFloatBox* box : Boxes()) {
        right = std::max(right, box->Left() + box->Width());
        bottom = std::max(bottom, box->Top() + box->Height());
    }
    if (right > width)
        width = right + 10;
    if (bottom > height)
        height = bottom + 10;
    return QSize(width, height);
}

bool TQBWorkArea::DrawDiagramPart(QPainter& painter, bool background, int x, int y, int w, int h)
{
    const QRect part(x, y, w, h);
    painter.save();
    // Puts the part's top left corner at the painter's origin.
    painter.translate(-x, -y);
    PaintDiagram(painter, QRegion(part), background);
    painter.restore();
    // The part is painted in any case; the result only tells whether a box or a line lies in it.
    for (const TQBFloatBox* box : Boxes())
        if (box->BoundsRect().intersects(part))
            return true;
    for (const TQBFloatLine* line : Links())
        if (line->Region().intersects(part))
            return true;
    return false;
}

} // namespace harlock
