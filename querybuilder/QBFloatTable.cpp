/*
 * Draws and runs the boxes that stand for a table or a stored procedure in the query work area: a
 * caption with a check square and two buttons above a scrolling list of field and parameter rows.
 * Geometry methods turn the box's bounds and top row into rectangles, and painting, hit testing
 * and mouse handling share those rectangles, so drawing and clicks agree. Loading rows runs in a
 * fixed order: link ends are detached by name, the rows are rebuilt, then the ends are attached to
 * the new rows. Check changes made by the user go through SetChecked, which tells the work area's
 * handler and then recomputes the caption square. The work area lends one scroll bar and one
 * search box to its boxes, so a box touches them only while it is selected.
 */
#include "querybuilder/QBFloatTable.h"

#include "foundation/util/Exception.h"
#include "platform/Messages.h"
#include "platform/db/DBTypes.h"
#include "querybuilder/QBThemes.h"
#include "sqlparse/qb/QBOwner.h"
#include "sqlparse/qb/QBParser.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>

namespace harlock {

namespace {

constexpr int kGlyph = 12;
constexpr int kEdgeZone = 4;
const QColor kSelectedRow(192, 192, 192);
const QColor kDropTarget(0, 128, 128);

enum TQBGlyph { qgCollapse, qgExpand, qgClose };

// Raised: light top-left and dark bottom-right lines; sunken the other way round.
void DrawEdgeLines(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A two-line edge of the given kind; one grey line when flat.
void DrawEdge(QPainter& p, const QRect& r, TQBObjectStyle::TQBBorderKind kind, bool flat)
{
    const QColor light(Qt::white);
    const QColor face(0xE0, 0xE0, 0xE0);
    const QColor shadow(Qt::gray);
    const QColor dark(0x40, 0x40, 0x40);
    if (flat) {
        // With a one-pixel pen drawRect paints one pixel beyond the rectangle's width and height,
        // so the rectangle is shrunk by one to stay inside r.
        p.setPen(shadow);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    // The outer line's and the inner line's top-left and bottom-right colours, by kind.
    const std::array<std::array<QColor, 4>, 4> lines = {{
        {light, dark, shadow, light},   // qbkBump
        {shadow, light, light, shadow}, // qbkEtched
        {face, dark, light, shadow},    // qbkRaised
        {shadow, light, dark, face},    // qbkSunken
    }};
    // The kind is used as an index, so the table's order has to follow the enum's. A value outside
    // the four draws nothing; a negative one turns into a huge size_t and is caught by the same
    // test.
    if (size_t(kind) >= lines.size())
        return;
    const std::array<QColor, 4>& c = lines[size_t(kind)];
    const QRect outer = r.adjusted(0, 0, -1, -1);
    DrawEdgeLines(p, outer, c[0], c[1]);
    DrawEdgeLines(p, outer.adjusted(1, 1, -1, -1), c[2], c[3]);
}

void DrawGlyph(QPainter& p, const QRect& r, TQBGlyph glyph)
{
    // Pen, brush and antialiasing are changed below; save and restore keep those changes from
    // reaching whatever the caller paints next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidth(glyph == qgClose ? 2 : 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A 12-pixel button leaves a 6-pixel square for the glyph.
    const QRect g = r.adjusted(3, 3, -3, -3);
    switch (glyph) {
    case qgCollapse:
        p.fillRect(QRect(g.left(), g.bottom() - 1, g.width(), 2), Qt::black);
        break;
    case qgExpand:
        p.drawRect(g.adjusted(0, 0, -1, -1));
        p.drawLine(g.left(), g.top() + 1, g.right() - 1, g.top() + 1);
        break;
    case qgClose:
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
        break;
    }
    p.restore();
}

// A check glyph: a square for output rows, a circle for parameter rows; PartiallyChecked is the
// partial mark of the caption square.
void DrawCheck(QPainter& p, const QRect& r, Qt::CheckState state, bool parameter, bool themed, const QWidget* widget)
{
    // Centres a fixed 11-pixel box in r, whatever the size of r. For a 12 by 12 square at 0 the
    // centre is 5, so the box starts at 5 - 6 + 1 = 0 and covers pixels 0 to 10.
    const QRect box(r.center().x() - kGlyph / 2 + 1, r.center().y() - kGlyph / 2 + 1, kGlyph - 1, kGlyph - 1);
    if (themed && widget) {
        QStyleOptionButton option;
        option.initFrom(widget);
        option.rect = box;
        option.state = QStyle::State_Enabled
                       | (state == Qt::Checked            ? QStyle::State_On
                          : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                          : QStyle::State_Off);
        widget->style()->drawPrimitive(parameter ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                       &option, &p, widget);
        return;
    }
    p.save();
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    if (parameter) {
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(box.adjusted(0, 0, -1, -1));
        if (state == Qt::Checked) {
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(box.adjusted(3, 3, -4, -4));
        }
    } else {
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (state == Qt::Checked) {
            QPen pen(Qt::black);
            pen.setWidth(2);
            p.setPen(pen);
            // The three points of the tick are offsets into the 11-pixel box, so they have to be
            // changed together with kGlyph.
            const QPoint a(box.left() + 2, box.top() + 5);
            const QPoint b(box.left() + 4, box.top() + 8);
            const QPoint c(box.left() + 8, box.top() + 2);
            p.drawLine(a, b);
            p.drawLine(b, c);
        } else if (state == Qt::PartiallyChecked) {
            p.fillRect(box.adjusted(3, 3, -3, -3), Qt::gray);
        }
    }
    p.restore();
}

} // namespace

// Gives the type name shown in row captions and hints. Several types share one name, and ftUnknown
// counts as a string. A type not listed gives an empty string, which DrawRows takes as a sign to
// leave the type out.
QString FieldTypeName(uint8_t dataType)
{
    switch (dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return QStringLiteral("Integer");
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftFloat:
    case ftCurrency:
        return QStringLiteral("Float");
    case ftBCD:
        return QStringLiteral("BCD");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    case ftDateTime:
        return QStringLiteral("DateTime");
    case ftBytes:
        return QStringLiteral("Bytes");
    case ftVarBytes:
        return QStringLiteral("VarBytes");
    case ftBlob:
        return QStringLiteral("Blob");
    case ftGraphic:
        return QStringLiteral("Graphic");
    case ftParadoxOle:
        return QStringLiteral("ParadoxOle");
    case ftDBaseOle:
        return QStringLiteral("DBaseOle");
    case ftTypedBinary:
        return QStringLiteral("Typed binary");
    case ftCursor:
        return QStringLiteral("Cursor");
    case ftADT:
        return QStringLiteral("ADT");
    case ftArray:
        return QStringLiteral("Array");
    case ftReference:
        return QStringLiteral("Reference");
    case ftDataSet:
        return QStringLiteral("Data set");
    case ftOraBlob:
        return QStringLiteral("Ora blob");
    case ftOraClob:
        return QStringLiteral("Ora clob");
    case ftVariant:
        return QStringLiteral("Variant");
    case ftInterface:
        return QStringLiteral("Interface");
    case ftIDispatch:
        return QStringLiteral("IDispatch");
    case ftGuid:
        return QStringLiteral("Guid");
    case ftFMTBcd:
        return QStringLiteral("Decimal");
    case ftUnknown:
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftWideMemo:
        return QStringLiteral("String");
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Table box

TQBTable::TQBTable(TQBWorkArea* owner, const QString& name, const TQBFieldList& fields)
    : TQBFloatBox(owner, name)
{
    // The check has to come before the first use of owner, just below, which reads its font.
    if (!owner)
        throw Exception(QStringLiteral("Invalid parent for table object!"));
    const QFontMetrics metrics(owner->BoxFont());
    // Both heights follow the font but have a lower limit. A font 13 pixels high gives a caption
    // of 20 and rows of 16; one 18 pixels high gives 22 and 18.
    FCaptionHeight = std::max(20, metrics.height() + 4);
    FRowHeight = std::max(16, metrics.height());
    FLeft = 0;
    FTop = 0;
    FWidth = 100;
    TThemeChangedNotificator::Instance().Watch(owner);
    LoadFields(fields);
}

// The search connection made in KeyDown captures this but belongs to the work area's edit, so it
// would outlive the box and call into a destroyed object if it were not cut here.
TQBTable::~TQBTable() { QObject::disconnect(FSearchConnection); }

// Each row takes one pixel more than its height as spacing. VisibleRows is the inverse and has to
// change with it: with rows of 16, five rows add 85 pixels, and 85 / 17 gives five again.
int TQBTable::HeightForRows(int rows) const
{
    return rows * (FRowHeight + 1) + FCaptionHeight + BorderWidth + 2 * Margin;
}

QString TQBTable::RowName(const QString& fieldName) const
{
    // In a query control a qualified column name shows its last part.
    if (Owner && Owner->Parser() && !fieldName.startsWith(QLatin1Char('"'))) {
        // A name such as a.b.id becomes id. Names that open with a quote are kept whole, as a dot
        // may be part of the quoted text.
        const qsizetype dot = fieldName.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            return fieldName.mid(dot + 1);
    }
    return fieldName;
}

// First step of a reload. The links hold pointers to rows that are about to be replaced, so each
// end in this box is remembered by row name and kind instead. A link that loses a row is removed,
// and the ends that can be restored are returned for ReattachLinks. A box the owner does not hold
// yet, as during construction, has nothing to detach.
QList<TQBTable::TKeptEnd> TQBTable::DetachLinks(const TQBFieldList& fields, const TQBFieldList& parameters)
{
    QList<TKeptEnd> kept;
    if (!Owner || !Owner->Owns(this))
        return kept;
    const TQBSelectParser* parser = Owner->Parser();
    auto listed = [&](const TQBListItem* row) {
        const TQBFieldList& source = row->RowKind == qrkParameter ? parameters : fields;
        return std::any_of(source.cbegin(), source.cend(), [&](const TQBFieldInfo& f) {
            // Field rows were stored under the name RowName gave them, so the incoming name gets
            // the same treatment before the comparison; parameter names are stored as they come.
            const QString name = row->RowKind == qrkParameter ? f.Name : RowName(f.Name);
            return parser && parser->Tables ? parser->Tables->SameName(name, row->Name) : name == row->Name;
        });
    };
    for (TQBFloatLine* line : Owner->LinksOf(this)) {
        bool gone = false;
        QList<TKeptEnd> ends;
        for (int end = 0; end < 2; ++end) {
            const TQBListItem* row = line->Row(end);
            // The other end usually lies in another box and is left alone. A link from this box to
            // itself passes here twice, and then both ends are looked at.
            if (row->Box() != this)
                continue;
            if (listed(row))
                ends.append({line, end, row->Name, row->RowKind});
            else
                gone = true;
        }
        // One missing row is enough to drop the whole link, including an end that would have come
        // back. The ends gathered so far are then discarded, so the result holds no end of a
        // removed link.
        if (gone)
            Owner->RemoveLink(line, -1, true);
        else
            kept.append(ends);
    }
    Owner->ForgetRows(this);
    return kept;
}

// Last step of a reload: finds the new row for each remembered end by kind and name, with the same
// comparison DetachLinks used. If two rows of one kind share a name, the first one gets the link.
void TQBTable::ReattachLinks(const QList<TKeptEnd>& ends)
{
    for (const TKeptEnd& end : ends) {
        const TQBSelectParser* parser = Owner->Parser();
        TQBListItem* row = nullptr;
        for (TQBListItem* candidate : Rows())
            if (candidate->RowKind == end.RowKind
                && (parser && parser->Tables ? parser->Tables->SameName(candidate->Name, end.Name)
                                             : candidate->Name == end.Name)) {
                row = candidate;
                break;
            }
        // DetachLinks kept only ends whose row comes back.
        end.Link->ReplaceRow(end.End, row);
        row->Joined = true;
    }
    // Rerouting waits until all ends are replaced. A link from the box to itself appears twice in
    // the list, and after the first replacement its other end would still point to an old row.
    for (const TKeptEnd& end : ends)
        end.Link->Reroute();
    if (Owner && !ends.isEmpty())
        Owner->viewport()->update();
}

// Also empties the field list of the parser's definition for this box before loading the rows.
// Without a parser, or without a definition under this box's qualifier, just the rows are
// reloaded.
void TQBTable::ReloadFields(const TQBFieldList& fields)
{
    if (TQBSelectParser* parser = Owner ? Owner->Parser() : nullptr; parser && parser->Tables)
        if (TQBTableDef* def = parser->Tables->FindTable(GetQualifier()))
            while (def->Fields->Count() > 0)
                def->Fields->Delete(def->Fields->Count() - 1);
    LoadFields(fields);
}

void TQBTable::LoadFields(const TQBFieldList& fields)
{
    const QList<TKeptEnd> ends = DetachLinks(fields, {});
    LoadRows(fields);
    ReattachLinks(ends);
}

void TQBTable::LoadRows(const TQBFieldList& fields)
{
    ClearRows();
    for (const TQBFieldInfo& field : fields)
        AddRow(RowName(field.Name), field.DataType, qrkField);
    // The height is computed anew, so a height set by dragging is lost on reload, and a collapsed
    // box comes back expanded. Longer lists stop at MaxVisibleRows and scroll.
    FHeight = HeightForRows(std::min(MaxVisibleRows, int(Rows().size())));
    FExpanded = true;
    FPressedButton = -1;
    FHotButton = -1;
    // Has to follow the adding of rows, because it counts them.
    UpdateCheckState();
}

// An alias e for EMPLOYEE gives "e (EMPLOYEE)". A blank alias, or one equal to the name, gives the
// name alone.
QString TQBTable::GetCaptionText() const
{
    const QString alias = RawAlias();
    if (!alias.trimmed().isEmpty() && alias != Name())
        return alias + QStringLiteral(" (") + Name() + QLatin1Char(')');
    return Name();
}

QSize TQBTable::MinimumSize() const
{
    return QSize(FCaptionHeight + ButtonAreaWidth + 20, 2 * FRowHeight + FCaptionHeight + 4);
}

QSize TQBTable::PreferredSize() const
{
    // Measured in bold because PaintCaption draws the title in bold. The current width is a lower
    // limit, so the preferred size can widen a box but does not narrow it.
    QFont bold = Owner->BoxFont();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(GetCaptionText());
    return QSize(std::max(FWidth, FCaptionHeight + BorderWidth * 2 + text + ButtonAreaWidth + 8), FHeight);
}

// Counts whole rows; the division drops a row that is partly cut off. A box lower than its caption
// gives 0 rather than a negative count.
int TQBTable::VisibleRows() const
{
    return std::max(0, (FHeight - FCaptionHeight - BorderWidth - 2 * Margin) / (FRowHeight + 1));
}

// Raises a size that is too small to the minimum. If left or top changed as well, this is taken as
// dragging that edge, and the opposite edge stays put. With left 100, width 150 and a minimum of
// 90, dragging the left edge to 200 asks for width 50; left becomes 100 + 150 - 90 = 160 and the
// right edge remains at 250.
void TQBTable::SetBounds(int left, int top, int width, int height)
{
    const QSize minimum = MinimumSize();
    // Moving an edge keeps the opposite one where it is.
    if (width < minimum.width()) {
        if (left != FLeft)
            left = FLeft + FWidth - minimum.width();
        width = minimum.width();
    }
    if (height < minimum.height()) {
        if (top != FTop)
            top = FTop + FHeight - minimum.height();
        height = minimum.height();
    }
    const int count = int(Rows().size());
    // The new height has to be stored before VisibleRows is asked, since that works from FHeight.
    TQBFloatBox::SetBounds(left, top, width, height);
    const int visible = VisibleRows();
    // A taller box could leave empty space below the last row, so the list is pulled down. With 20
    // rows, top row 12 and room for 12 rows, 12 + 12 exceeds 20 and the top row becomes 8.
    if (FTopRow > 0 && FTopRow + visible > count)
        FTopRow = std::max(0, count - visible);
    UpdateScrollBar();
}

void TQBTable::SetExpanded(bool value)
{
    TQBFloatBox::SetExpanded(value);
    UpdateScrollBar();
}

void TQBTable::SetTopRow(int row)
{
    // The inner max keeps the upper limit at 0 when all rows fit; std::clamp needs a limit that is
    // not below the lower one.
    row = std::clamp(row, 0, std::max(0, int(Rows().size()) - VisibleRows()));
    if (row == FTopRow)
        return;
    FTopRow = row;
    UpdateScrollBar();
    Repaint();
    // ItemBoundsRect gives other answers after a scroll, so the owner is told even though the box
    // itself did not move.
    if (Owner)
        PostMessageEvent(Owner, WM_QBBOXRESIZED, intptr_t(this));
}

QRect TQBTable::CaptionRect() const
{
    // The caption text starts after a square as wide as the caption is high, which holds the check
    // square.
    const int left = FLeft + FCaptionHeight + BorderWidth;
    const int right = FLeft + FWidth - ButtonAreaWidth - BorderWidth;
    return QRect(left, FTop + BorderWidth, std::max(0, right - left), FCaptionHeight - 2 * BorderWidth);
}

QRect TQBTable::ListRect() const
{
    const QRect b = BoundsRect();
    const int inset = BorderWidth + Margin;
    const int top = FTop + FCaptionHeight + Margin;
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1. A box without room
    // for a list gives height 0, which PaintRows tests for.
    return QRect(b.left() + inset, top, b.width() - 2 * inset, std::max(0, b.bottom() + 1 - inset - top));
}

QRect TQBTable::ButtonAreaRect() const
{
    return QRect(FLeft + FWidth - BorderWidth - ButtonAreaWidth, FTop + BorderWidth, ButtonAreaWidth,
                 FCaptionHeight - BorderWidth);
}

QRect TQBTable::ButtonRect(int button) const
{
    const QRect area = ButtonAreaRect();
    // Buttons are numbered 1 for collapse and 2 for close, so slot 0 stays free. Each slot is 13
    // pixels wide: in an area starting at 100 the buttons begin at 113 and 126.
    return QRect(area.left() + button * (kGlyph + 1), area.top() + (area.height() - kGlyph) / 2, kGlyph, kGlyph);
}

QRect TQBTable::CheckSquareRect() const { return QRect(FLeft + BorderWidth + 2, FTop + BorderWidth + 2, 12, 12); }

// Gives an empty rectangle for a row that is scrolled out of view, for any row of a collapsed box,
// and for a row not in the list, whose index of -1 lies below the top row.
QRect TQBTable::RowRect(const TQBListItem* row) const
{
    const int index = int(Rows().indexOf(const_cast<TQBListItem*>(row)));
    const int visible = VisibleRows();
    if (!FExpanded || index < FTopRow || index >= FTopRow + visible)
        return {};
    const int inset = BorderWidth + Margin;
    // The scroll bar is shown just for the selected box, so only then do the rows give up its
    // width.
    const bool scrolled = Selected && int(Rows().size()) > visible;
    // With rows of 16 and top row 3, row 5 sits 2 * 17 = 34 pixels below the first one. RowAt
    // undoes this step, so the two have to change together.
    return QRect(FLeft + inset, FTop + FCaptionHeight + 1 + (index - FTopRow) * (FRowHeight + 1),
                 FWidth - 2 * inset - (scrolled ? ScrollBarWidth : 0), FRowHeight);
}

// Unlike RowRect this has an answer for rows out of sight too: rows above the view, or in a
// collapsed box, map to the caption, and rows below it to the strip along the bottom edge. The
// rectangle spans the full width of the box.
QRect TQBTable::ItemBoundsRect(const TQBListItem* row) const
{
    if (!FExpanded)
        return QRect(FLeft, FTop, FWidth, FCaptionHeight);
    const int index = int(Rows().indexOf(const_cast<TQBListItem*>(row)));
    if (index < FTopRow)
        return QRect(FLeft, FTop, FWidth, FCaptionHeight);
    if (index >= FTopRow + VisibleRows())
        return QRect(FLeft, FTop + FHeight - BorderWidth - Margin, FWidth, BorderWidth + Margin);
    const QRect r = RowRect(row);
    return QRect(FLeft, r.top(), FWidth, r.height());
}

TQBListItem* TQBTable::RowAt(const QPoint& p) const
{
    if (!FExpanded || !ListRect().contains(p))
        return nullptr;
    const int offset = p.y() - (FTop + FCaptionHeight + 1);
    // Needed because integer division rounds towards zero: an offset of -5 would otherwise count
    // as slot 0.
    if (offset < 0)
        return nullptr;
    // The spacing pixel below a row belongs to that row. With rows of 16, offset 16 is still slot
    // 0 and offset 17 is slot 1.
    const int slot = offset / (FRowHeight + 1);
    const int index = FTopRow + slot;
    // The first test refuses a row that is cut off at the bottom, the second the empty space after
    // the last row.
    if (slot >= VisibleRows() || index >= Rows().size())
        return nullptr;
    return Rows()[index];
}

// The clickable square at the start of a row, as wide as the row is high and so larger than the
// drawn glyph. DrawRows centres the check in the same area.
QRect TQBTable::RowCheckRect(const TQBListItem* row) const
{
    const QRect r = RowRect(row);
    return r.isEmpty() ? r : QRect(r.left(), r.top(), FRowHeight, r.height());
}

// ---- Check marks ----

void TQBTable::SetCheckedQuiet(TQBListItem* row, bool value)
{
    if (!row)
        return;
    row->SetDefined(value);
    UpdateCheckState();
}

void TQBTable::SetChecked(TQBListItem* row, bool value)
{
    if (!row)
        return;
    row->SetDefined(value);
    // The row already has its new state when the handler runs. Parameter rows are not reported.
    if (row->RowKind == qrkField && Owner && Owner->OnFieldCheckChanged)
        Owner->OnFieldCheckChanged(this, row);
    UpdateCheckState();
}

// Derives the caption square from the field rows; parameters do not count. Three of five checked
// gives the partial mark.
void TQBTable::UpdateCheckState()
{
    int outputs = 0;
    int checked = 0;
    for (const TQBListItem* row : Rows())
        if (row->RowKind == qrkField) {
            ++outputs;
            checked += row->Defined() ? 1 : 0;
        }
    // The test for 0 comes first, so a box without fields is unchecked rather than fully checked.
    const Qt::CheckState state = checked == 0 ? Qt::Unchecked : checked == outputs ? Qt::Checked : Qt::PartiallyChecked;
    if (state != FCheckState) {
        FCheckState = state;
        if (Owner)
            Owner->InvalidateArea(CheckSquareRect());
    }
}

void TQBTable::SetAllChecked(Qt::CheckState state)
{
    FCheckState = state;
    // Fixed before the loop, because each SetChecked recomputes FCheckState: after the first of
    // several rows it may be partial, and reading it again would turn the target round.
    const bool value = FCheckState == Qt::Checked;
    for (TQBListItem* row : Rows())
        if (row->RowKind == qrkField && row->Defined() != value)
            SetChecked(row, value);
    UpdateCheckState();
    // FCheckState was assigned at the start, so UpdateCheckState may find no difference and skip
    // its own repaint. This one makes sure the square is drawn again.
    if (Owner)
        Owner->InvalidateArea(CheckSquareRect());
}

void TQBTable::ParameterDefinedChanged(TQBListItem*) { Repaint(); }

QColor TQBTable::GetClientColor() const { return QBColor(Owner, TQBPalette::qpcTableClient); }

// ---- Scroll bar and focus ----

void TQBTable::UpdateScrollBar()
{
    // The bar is shared by the boxes of the work area, so a box that is not the selected one has
    // to leave it alone.
    if (!Owner || !Selected || Owner->Selected() != this)
        return;
    QScrollBar* bar = Owner->FieldScrollBar();
    const int count = int(Rows().size());
    const int visible = VisibleRows();
    if (!FExpanded || count <= visible) {
        bar->hide();
        return;
    }
    const QRect list = ListRect();
    const QRect r(list.left() + list.width() - ScrollBarWidth, list.top(), ScrollBarWidth, list.height());
    // Setting the range and the value emits signals; blocked, they are not mistaken for scrolling
    // by the user.
    const QSignalBlocker block(bar);
    bar->setGeometry(Owner->ToViewport(r));
    // The range comes before the value, because setValue clamps to the range in force at that
    // moment.
    bar->setRange(0, count - visible);
    bar->setPageStep(std::max(1, visible - 1));
    bar->setValue(FTopRow);
    bar->setEnabled(true);
    bar->show();
}

// Makes a row current and scrolls just far enough to show it. Any index is accepted and clamped,
// so KeyDown can pass current - 1 or current + page without checks. With 8 visible rows and top
// row 0, row 10 moves the top to 10 - 8 + 1 = 3.
void TQBTable::FocusRow(int index)
{
    if (Rows().isEmpty())
        return;
    index = std::clamp(index, 0, int(Rows().size()) - 1);
    // At least 1, or a box with no room for a row would scroll to the one after the focused row.
    const int visible = std::max(1, VisibleRows());
    if (index < FTopRow)
        SetTopRow(index);
    else if (index >= FTopRow + visible)
        SetTopRow(index - visible + 1);
    SetCurrentRow(Rows()[index]);
    Repaint();
}

// Goes to the first row whose name starts with the text, ignoring case. If none does, or the text
// is empty, the current row stays.
void TQBTable::Search(const QString& text)
{
    if (text.isEmpty())
        return;
    const QString upper = text.toUpper();
    for (int i = 0; i < Rows().size(); ++i)
        if (Rows()[i]->Name.toUpper().startsWith(upper)) {
            FocusRow(i);
            return;
        }
}

void TQBTable::SetSelected(bool value)
{
    TQBFloatBox::SetSelected(value);
    UpdateScrollBar();
    Repaint();
}

QString TQBTable::GetHint() { return FHint; }

// ---- Hit test and mouse ----

int TQBTable::HitTest(const QPoint& p)
{
    const QRect b = BoundsRect();
    if (!b.contains(p))
        return qhcNone;
    if (FExpanded)
        if (const int edge = EdgeHitCode(b, p, kEdgeZone); edge != qhcNone)
            return edge;
    if (p.y() >= FTop + FCaptionHeight)
        return qhcField;
    if (ButtonAreaRect().contains(p))
        return qhcButton;
    if (CheckSquareRect().contains(p))
        return qhcCheck;
    return qhcCaption;
}

// Returns -1 between or beside the buttons, the same value FPressedButton and FHotButton use for
// no button.
int TQBTable::ButtonAt(const QPoint& p) const
{
    for (int button = 1; button <= 2; ++button)
        if (ButtonRect(button).contains(p))
            return button;
    return -1;
}

void TQBTable::MouseDown(TQBMouseMessage& message, int hitCode)
{
    // Kept for MouseUp and DblClick, which both need to know where the press happened.
    FDownPoint = message.Pos;
    FDownCode = hitCode;
    if (message.Buttons & Qt::LeftButton) {
        if (hitCode == qhcCheck) {
            // The square acts on the press, not on the release. From the partial state it checks
            // all fields.
            SetAllChecked(FCheckState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        } else if (hitCode == qhcButton) {
            FPressedButton = ButtonAt(message.Pos);
            FHotButton = FPressedButton;
            Owner->InvalidateArea(ButtonAreaRect());
        } else if (hitCode == qhcField) {
            if (TQBListItem* row = RowAt(message.Pos)) {
                SetCurrentRow(row);
                Repaint();
            }
        }
    }
    // The base class gets a copy with the position relative to the box. Only Handled is copied
    // back, so the caller's message keeps its work area coordinates.
    TQBMouseMessage relative = message;
    relative.Pos -= QPoint(FLeft, FTop);
    TQBFloatObject::MouseDown(relative, hitCode);
    message.Handled = relative.Handled;
}

void TQBTable::MouseMove(TQBMouseMessage& message, int hitCode)
{
    FHint.clear();
    // Hint and hot button go by the area now under the mouse; the hitCode passed in is handed on
    // to the base class unchanged.
    const int code = HitTest(message.Pos);
    const bool buttonDown = message.Buttons != Qt::NoButton;
    const int hot = code == qhcButton ? ButtonAt(message.Pos) : -1;
    if (hot != FHotButton) {
        FHotButton = hot;
        Owner->InvalidateArea(ButtonAreaRect());
    }
    if (code == qhcButton && Selected) {
        if (hot == 1)
            FHint = QStringLiteral("Collapse/Expand table");
        else if (hot == 2)
            FHint = QStringLiteral("Close table");
    } else if (code == qhcField) {
        if (TQBListItem* row = RowAt(message.Pos))
            FHint = row->Name + QStringLiteral(" (") + FieldTypeName(row->DataType) + QLatin1Char(')');
    } else if (code == qhcCheck && !buttonDown) {
        FHint = FCheckState == Qt::Checked ? QStringLiteral("Unselect all fields") : QStringLiteral("Select all fields");
    } else if (code == qhcCaption && !buttonDown) {
        FHint = QStringLiteral("Double click to edit alias");
    }
    TQBMouseMessage relative = message;
    relative.Pos -= QPoint(FLeft, FTop);
    TQBFloatObject::MouseMove(relative, hitCode);
    message.Handled = relative.Handled;
}

void TQBTable::MouseLeave(TQBMouseMessage& message, int hitCode)
{
    if (FHotButton != -1) {
        FHotButton = -1;
        Owner->InvalidateArea(ButtonAreaRect());
    }
    TQBFloatBox::MouseLeave(message, hitCode);
}

void TQBTable::MouseUp(TQBMouseMessage& message, int hitCode)
{
    const int downCode = FDownCode;
    // Cleared at once, so that another release without a new press cannot toggle a row.
    FDownCode = 0;
    if (FPressedButton != -1) {
        const int pressed = FPressedButton;
        FPressedButton = -1;
        Owner->InvalidateArea(ButtonAreaRect());
        // A button acts only if the release is on the button that was pressed; moving off before
        // letting go cancels it.
        if (ButtonAt(message.Pos) == pressed) {
            if (pressed == 2)
                Close();
            else
                SetExpanded(!FExpanded);
        }
    } else if (downCode == qhcField && message.Button == Qt::LeftButton) {
        TQBListItem* row = CurrentRow();
        if (row && row->RowKind == qrkField) {
            // MouseDown made the pressed row current, so this is its square. Press and release
            // must both lie in it. If the row has scrolled out of view, the rectangle is empty and
            // contains neither point.
            const QRect square = RowCheckRect(row);
            if (square.contains(FDownPoint) && square.contains(message.Pos))
                SetChecked(row, !row->Defined());
        }
    }
    TQBMouseMessage relative = message;
    relative.Pos -= QPoint(FLeft, FTop);
    TQBFloatObject::MouseUp(relative, hitCode);
    message.Handled = relative.Handled;
}

void TQBTable::DblClick()
{
    const int code = HitTest(FDownPoint);
    // The release that follows the double click is no click of its own.
    FDownCode = 0;
    if (code == qhcCaption) {
        EditCaption();
        return;
    }
    if (code != qhcField)
        return;
    TQBListItem* row = RowAt(FDownPoint);
    if (!row)
        return;
    if (row->RowKind == qrkParameter) {
        Owner->SetParamValue(this, row);
        UpdateCheckState();
    } else if (!RowCheckRect(row).contains(FDownPoint)) {
        // A click on the square toggled it already.
        SetChecked(row, !row->Defined());
    }
}

void TQBTable::Close()
{
    // Set before the loop, so it already holds while the handler runs.
    FClosing = true;
    // Each checked field is unchecked and reported while the box and its rows still exist. The
    // rows are changed directly instead of through SetChecked, so the caption square is computed
    // once, after the loop.
    for (TQBListItem* row : Rows())
        if (row->RowKind == qrkField && row->Defined()) {
            row->SetDefined(false);
            if (Owner->OnFieldCheckChanged)
                Owner->OnFieldCheckChanged(this, row);
        }
    UpdateCheckState();
    TQBFloatBox::Close();
}

void TQBTable::FillPopupMenu(QMenu* menu, int, int hitCode, int)
{
    if (hitCode != qhcCaption)
        return;
    menu->addAction(QStringLiteral("Delete"), [this] { Close(); });
    menu->addSeparator();
    menu->addAction(IsSubquery() ? QStringLiteral("Edit subquery") : QStringLiteral("Rename"),
                    [this] { EditCaption(); });
}

bool TQBTable::IsSubquery() const
{
    const TQBSelectParser* parser = Owner ? Owner->Parser() : nullptr;
    return parser && parser->IsSubQueryAlias(Name());
}

void TQBTable::EditCaption()
{
    TQBSelectParser* parser = Owner ? Owner->Parser() : nullptr;
    // A subquery has no caption to edit here; its own query tab is opened instead.
    if (parser && parser->QueryOwner() && IsSubquery()) {
        parser->QueryOwner()->SelectQueryTab(Name());
        return;
    }
    // The call is qualified on purpose: TQBTable::DblClick leads back to EditCaption for a caption
    // click and would recurse.
    TQBFloatBox::DblClick();
}

// ---- Keyboard ----

void TQBTable::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    const int count = int(Rows().size());
    // Without a current row the arrow and page keys count from the first visible one.
    const int current = CurrentRow() ? int(Rows().indexOf(CurrentRow())) : FTopRow;
    // One row less than fits, so a page step keeps one row of the previous view in sight.
    const int page = std::max(1, VisibleRows() - 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (TQBListItem* row = CurrentRow()) {
            if (row->RowKind == qrkParameter)
                Owner->SetParamValue(this, row);
            else
                SetChecked(row, !row->Defined());
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        FocusRow(current + 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        FocusRow(current - 1);
        break;
    case Qt::Key_PageUp:
        FocusRow(current - page);
        break;
    case Qt::Key_PageDown:
        FocusRow(current + page);
        break;
    case Qt::Key_Home:
        FocusRow(0);
        break;
    case Qt::Key_End:
        FocusRow(count - 1);
        break;
    default:
        // A letter or digit opens the search box with that character as its first text. These key
        // codes equal the character codes of 0 to 9 and capital A to Z, and Search ignores case.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
            TQBEdit* edit = Owner->SearchBox();
            // Drops this box's earlier connection first; otherwise they would pile up and each
            // change of text would search several times.
            QObject::disconnect(FSearchConnection);
            FSearchConnection = QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
                // Other boxes may still be connected to the same edit, so only the selected one
                // responds.
                if (Owner->Selected() == this)
                    Search(text);
            });
            // Selecting comes before showing the search box, so that text arriving with it passes
            // the test in the connection above.
            Owner->Select(this);
            Owner->ShowSearchBox(this, QString(QChar(key)));
        }
        break;
    }
    TQBFloatBox::KeyDown(key, shift);
}

// ---- Painting ----

void TQBTable::PaintButton(QPainter& p, int button, bool themed)
{
    const QRect r = ButtonRect(button);
    // A pressed button looks sunken only while the mouse is over it, which matches MouseUp, where
    // a release elsewhere does nothing. While one button is held, none is drawn as hot.
    const bool pressed = FPressedButton == button && FHotButton == button;
    const bool hot = FPressedButton == -1 && FHotButton == button;
    const TQBGlyph glyph = button == 2 ? qgClose : FExpanded ? qgCollapse : qgExpand;
    if (themed) {
        QStyleOption option;
        option.initFrom(Owner);
        option.rect = r;
        option.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised)
                       | (hot ? QStyle::State_MouseOver : QStyle::State_None);
        Owner->style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, Owner);
        const QStyle::StandardPixmap icon = glyph == qgClose      ? QStyle::SP_TitleBarCloseButton
                                            : glyph == qgCollapse ? QStyle::SP_TitleBarMinButton
                                                                  : QStyle::SP_TitleBarNormalButton;
        const QPixmap pixmap = Owner->style()->standardIcon(icon, nullptr, Owner).pixmap(r.size() - QSize(2, 2));
        p.drawPixmap(r.topLeft() + QPoint(1, 1) + (pressed ? QPoint(1, 1) : QPoint()), pixmap);
        return;
    }
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    const bool flatButtons = QBStyleOf(Owner).GetObjectStyle()->GetFlatButtons();
    const QRect edge = r.adjusted(0, 0, -1, -1);
    if (pressed)
        DrawEdgeLines(p, edge, Qt::black, Qt::white);
    else if (hot)
        DrawEdgeLines(p, edge, Qt::white, Qt::gray);
    else if (flatButtons) {
        p.setPen(Qt::gray);
        p.drawRect(edge);
    } else
        DrawEdgeLines(p, edge, Qt::white, Qt::gray);
    DrawGlyph(p, r.translated(pressed ? 1 : 0, pressed ? 1 : 0), glyph);
}

void TQBTable::PaintCaption(QPainter& p, bool themed)
{
    const QRect caption(FLeft, FTop, FWidth, FCaptionHeight);
    const QColor color = QBColor(Owner, Selected ? TQBPalette::qpcActiveCaption : TQBPalette::qpcInactiveCaption);
    if (themed) {
        QLinearGradient gradient(caption.topLeft(), caption.bottomLeft());
        gradient.setColorAt(0, color.lighter(125));
        gradient.setColorAt(1, color);
        p.fillRect(caption, gradient);
    } else {
        p.fillRect(caption, color);
    }
    QFont bold = Owner->BoxFont();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QBColor(Owner, Selected ? TQBPalette::qpcActiveCaptionText : TQBPalette::qpcInactiveCaptionText));
    const QRect text = CaptionRect();
    QString title = GetCaptionText();
    if (title.trimmed().isEmpty())
        title = QStringLiteral(" ");
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(title, Qt::ElideRight, text.width()));
    p.setFont(Owner->BoxFont());
    PaintButton(p, 1, themed);
    PaintButton(p, 2, themed);
    DrawCheck(p, CheckSquareRect(), FCheckState, false, themed, Owner);
}

// Hashes what DrawRows depends on for the visible rows. Anything new that DrawRows reads has to be
// added here, or the screen keeps showing an old picture. The list's position is left out, since
// the picture is drawn relative to its corner and survives a move of the box.
size_t TQBTable::RowsPictureKey() const
{
    const TQBWorkAreaOwner* host = Owner->QueryOwner();
    const auto* link = dynamic_cast<const TQBFloatLine*>(Owner->Selected());
    const QRect list = ListRect();
    size_t key = qHashMulti(0, list.width(), list.height(), FTopRow, VisibleRows(), Selected,
                            Rows().indexOf(CurrentRow()), host && host->ShowFieldTypes(),
                            host && host->HideSelection(), QBThemed(Owner), Owner->BoxFont().key());
    key = qHashMulti(key, GetClientColor().rgba(), QBColor(Owner, TQBPalette::qpcItemText).rgba(),
                     QBColor(Owner, TQBPalette::qpcSelectedItemText).rgba(), Owner->devicePixelRatioF(),
                     quintptr(Owner->style()));
    const int end = std::min(int(Rows().size()), FTopRow + VisibleRows());
    for (int i = FTopRow; i < end; ++i) {
        const TQBListItem* row = Rows()[i];
        // Selecting a link makes its rows bold, which changes the picture although the rows
        // themselves did not change.
        const bool bold = link && (link->Row(0) == row || link->Row(1) == row);
        key = qHashMulti(key, row->Name, row->DataType, row->RowKind, row->Defined(), row->Highlighted(), bold);
    }
    return key;
}

void TQBTable::PaintRows(QPainter& p)
{
    const QRect list = ListRect();
    // On the screen the rows come from a picture that is drawn again only when what it
    // shows changes; printing draws them directly.
    if (p.device() != Owner->viewport() || list.isEmpty()) {
        DrawRows(p);
        return;
    }
    const size_t key = RowsPictureKey();
    const qreal ratio = Owner->devicePixelRatioF();
    // The null test covers the first paint, when there is no picture yet whatever the stored key
    // is.
    if (key != FRowsPictureKey || FRowsPicture.isNull()) {
        // Allocated in device pixels and then marked with the ratio, so the text stays sharp on a
        // scaled screen: a list of 100 by 80 at ratio 2 gets 200 by 160 pixels.
        FRowsPicture = QPixmap(list.size() * ratio);
        FRowsPicture.setDevicePixelRatio(ratio);
        QPainter picture(&FRowsPicture);
        // DrawRows works in work area coordinates; the shift puts the list's corner at the
        // picture's origin.
        picture.translate(-list.topLeft());
        picture.setFont(p.font());
        DrawRows(picture);
        FRowsPictureKey = key;
    }
    p.drawPixmap(list.topLeft(), FRowsPicture);
}

void TQBTable::DrawRows(QPainter& p)
{
    const QRect list = ListRect();
    p.fillRect(list, GetClientColor());
    const QFont font = Owner->BoxFont();
    QFont bold = font;
    bold.setBold(true);
    // The cast gives null if nothing, or something other than a link, is selected; then no row is
    // bold.
    const auto* link = dynamic_cast<const TQBFloatLine*>(Owner->Selected());
    const QColor itemText = QBColor(Owner, TQBPalette::qpcItemText);
    const QColor selectedText = QBColor(Owner, TQBPalette::qpcSelectedItemText);
    const bool themed = QBThemed(Owner);
    const TQBWorkAreaOwner* host = Owner->QueryOwner();
    const bool showTypes = host && host->ShowFieldTypes();
    // An unselected box still marks its current row unless the host hides selections. The dotted
    // frame below is kept for the selected box.
    const bool showFocus = Selected || (host && !host->HideSelection());
    const int end = std::min(int(Rows().size()), FTopRow + VisibleRows());
    for (int i = FTopRow; i < end; ++i) {
        TQBListItem* row = Rows()[i];
        const QRect r = RowRect(row);
        QColor text = itemText;
        // The drop target colour wins over the current row's colour.
        if (row->Highlighted()) {
            p.fillRect(r, kDropTarget);
            text = selectedText;
        } else if (row == CurrentRow() && showFocus) {
            p.fillRect(r, kSelectedRow);
            text = selectedText;
        }
        const bool boldRow = link && (link->Row(0) == row || link->Row(1) == row);
        p.setFont(boldRow ? bold : font);
        DrawCheck(p, QRect(r.left(), r.top(), FRowHeight, r.height()), row->Defined() ? Qt::Checked : Qt::Unchecked,
                  row->RowKind == qrkParameter, themed, Owner);
        p.setPen(text);
        const QRect textRect = r.adjusted(FRowHeight, 0, 0, 0);
        QString caption = QStringLiteral(" ") + row->Name;
        // A type without a name shows nothing rather than empty brackets.
        if (const QString type = showTypes ? FieldTypeName(row->DataType) : QString(); !type.isEmpty())
            caption += QStringLiteral(" (") + type + QLatin1Char(')');
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        if (row == CurrentRow() && Selected) {
            QPen dotted(text);
            dotted.setStyle(Qt::DotLine);
            p.setPen(dotted);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    p.setFont(font);
}

// Paints from back to front: face, caption, rows, then the edges, which would be covered if they
// came before the rows.
void TQBTable::Paint(QPainter& p)
{
    const bool themed = QBThemed(Owner);
    const TQBObjectStyle* objectStyle = QBStyleOf(Owner).GetObjectStyle();
    const bool flat = objectStyle->GetFlat();
    const QRect b = BoundsRect();
    p.fillRect(b, QColor(0xE0, 0xE0, 0xE0));
    PaintCaption(p, themed);
    if (FExpanded) {
        PaintRows(p);
        const QRect inner(b.left() + BorderWidth, FTop + FCaptionHeight, b.width() - 2 * BorderWidth,
                          b.height() - FCaptionHeight - BorderWidth);
        if (themed)
            DrawEdge(p, inner, TQBObjectStyle::qbkRaised, flat);
        else
            DrawEdge(p, inner, TQBObjectStyle::qbkSunken, flat);
    }
    if (themed) {
        QStyleOptionFrame option;
        option.initFrom(Owner);
        option.rect = b;
        option.lineWidth = 2;
        option.state = QStyle::State_Enabled | QStyle::State_Raised | (Selected ? QStyle::State_Active : QStyle::State_None);
        Owner->style()->drawPrimitive(QStyle::PE_Frame, &option, &p, Owner);
        p.setPen(QBColor(Owner, Selected ? TQBPalette::qpcActiveCaption : TQBPalette::qpcInactiveCaption).darker(140));
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.adjusted(0, 0, -1, -1));
    } else {
        DrawEdge(p, b, objectStyle->GetBorderKind(), flat);
    }
}

// ---------------------------------------------------------------------------
// Procedure box

TQBStoredProc::TQBStoredProc(TQBWorkArea* owner, const TQBFieldList& parameters, const QString& name,
                             const TQBFieldList& fields)
    : TQBTable(owner, name, fields), FParameters(parameters)
{
    // The base constructor has already loaded the fields, but with its own LoadFields and before
    // FParameters was initialised. This second load brings in the parameter rows.
    LoadFields(fields);
}

void TQBStoredProc::LoadFields(const TQBFieldList& fields)
{
    // Passing the parameters lets links that end on a parameter row survive the reload; the base
    // version passes an empty list.
    const QList<TKeptEnd> ends = DetachLinks(fields, FParameters);
    LoadRows(fields);
    ReattachLinks(ends);
}

void TQBStoredProc::LoadRows(const TQBFieldList& fields)
{
    TQBTable::LoadRows(fields);
    for (const TQBFieldInfo& parameter : FParameters) {
        // Only parameters that take a value get a row; those that just return one are skipped.
        if (parameter.ParamType != qptInput && parameter.ParamType != qptInputOutput)
            continue;
        TQBListItem* row = AddRow(parameter.Name, parameter.DataType, qrkParameter);
        // A parameter given a value in the text starts checked.
        if (parameter.Value.isValid()) {
            row->Value = parameter.Value;
            // A value can be valid and still null. Such a parameter starts checked with Null set,
            // whereas one without a valid value stays unchecked.
            row->Null = parameter.Value.isNull();
            row->SetDefined(true);
        }
    }
    // The base version sized the box for the field rows alone, so the height is computed again
    // with the parameters. The caption square needs no update, as it ignores parameter rows.
    FHeight = HeightForRows(std::min(MaxVisibleRows, int(Rows().size())));
}

QColor TQBStoredProc::GetClientColor() const { return QBColor(Owner, TQBPalette::qpcProcClient); }

// Registers the creators for table and procedure boxes, so code that goes through the factory
// needs no knowledge of these two classes. It has to run before the factory is asked for either
// kind of box.
void InstallQBTableObjects()
{
    TQBFloatFactory& f = QBFloatFactory();
    f.CreateTable = [](TQBWorkArea* area, const QString& name, const TQBFieldList& fields) -> TQBFloatBox* {
        return new TQBTable(area, name, fields);
    };
    f.CreateStoredProc = [](TQBWorkArea* area, const TQBFieldList& parameters, const QString& name,
                            const TQBFieldList& fields) -> TQBFloatBox* {
        return new TQBStoredProc(area, parameters, name, fields);
    };
}

} // namespace harlock
