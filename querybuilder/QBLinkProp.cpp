/*
 * Draws and edits the join lines between the rows of two boxes, and holds the dialog for a join's
 * kind and operator. A line has an end and a stub point at each side, which RecalcEnds computes
 * from the rows, and between them the points the user has added. Whatever changes the points
 * during editing calls RecalcEnds and invalidates the region before and after. The join kind
 * belongs to the pair of boxes and is shared by its links, while the operator belongs to the
 * single link. The dialog is filled by Prepare and writes back through Apply when OK is pressed.
 */
#include "querybuilder/QBLinkProp.h"

#include "foundation/util/Exception.h"
#include "querybuilder/QBDialogs.h"
#include "querybuilder/QBDrawRoutines.h"
#include "querybuilder/QBThemes.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace harlock {

namespace {

// The padding must cover what is drawn beside the line: a triangle reaches 4 pixels to each side
// and a point's circle 3. With less, repainting would leave traces.
constexpr int kRegionPad = 5;
constexpr int kMarkerLength = 8;
constexpr int kEllipse = 6;

// Where a link attaches to a row: the rectangle links use for it.
QRect AttachRect(const TQBListItem* row)
{
    const TQBFloatBox* box = row->Box();
    // Tables work out the rectangle of a row themselves; for other boxes it is built from the
    // row's rectangle.
    if (const auto* table = dynamic_cast<const TQBTable*>(box))
        return table->ItemBoundsRect(row);
    // A row without a visible rectangle attaches its link to the caption, so the line still ends
    // at the box.
    const QRect r = box->RowRect(row);
    if (r.isEmpty())
        return QRect(box->Left(), box->Top(), box->Width(), box->CaptionHeight());
    // The full width of the box is used, so the line ends at the box's edge and not at the edge of
    // the row.
    return QRect(box->Left(), r.top(), box->Width(), r.height());
}

// The caption of a box in the dialog: the table name, with the alias in brackets when
// it has a different one.
QString DialogName(const TQBFloatBox* box)
{
    // A table EMPLOYEE with the alias E gives "EMPLOYEE (E)". The caption keys of the registry
    // layout put the alias first instead.
    const QString alias = box->RawAlias();
    if (!alias.trimmed().isEmpty() && alias != box->Name())
        return box->Name() + QStringLiteral(" (") + alias + QLatin1Char(')');
    return box->Name();
}

} // namespace

// ---------------------------------------------------------------------------
// Join

TQBTable* TQBJoin::GetTable(int i) const { return i == 0 || i == 1 ? dynamic_cast<TQBTable*>(Box(i)) : nullptr; }

// Works for any kind of box, while GetTable gives null for a box that is not a TQBTable. An index
// other than 0 or 1 gives an empty name.
QString TQBJoin::GetTableName(int i) const
{
    return i == 0 || i == 1 ? Box(i)->Name() : QString();
}

// ---------------------------------------------------------------------------
// Link

std::function<bool(const QString&)> TQBLink::ConfirmHandler;

TQBLink::TQBLink(TQBWorkArea* owner, TQBListItem* first, TQBListItem* second, TQBTablePair* join)
    : TQBFloatLine(owner, first, second, join)
{
    // Four points are the smallest complete line: the ends at 0 and 3, the stubs at 1 and 2.
    // RecalcEnds fills in all of them.
    FPoints = QList<QPoint>(4);
    RecalcEnds();
}

TQBJoin* TQBLink::Join() const { return dynamic_cast<TQBJoin*>(Pair()); }

// FPoints does not take account of scrolling; the offset is subtracted only here. The drawing and
// hit code of this class uses FPoints directly.
QPoint TQBLink::GetPoint(int i) const
{
    if (i < 0 || i >= FPoints.size())
        throw Exception(QStringLiteral("Invalid index = %1 ").arg(i));
    return Owner ? FPoints[i] - Owner->ScrollOffset() : FPoints[i];
}

// Stores the point and updates the bounds only. It neither repaints the line nor attaches its ends
// again.
void TQBLink::SetPoint(int i, const QPoint& point)
{
    if (i < 0 || i >= FPoints.size())
        throw Exception(QStringLiteral("Invalid index = %1 ").arg(i));
    FPoints[i] = point;
    UpdateBounds();
}

// Takes the smallest rectangle around all points and widens it by 3 pixels: a line from (10, 20)
// to (50, 20) gets the corners (7, 17) and (53, 23). There must be at least one point.
void TQBLink::UpdateBounds()
{
    int left = FPoints[0].x();
    int right = left;
    int top = FPoints[0].y();
    int bottom = top;
    for (const QPoint& p : FPoints) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    FBounds = QRect(QPoint(left - 3, top - 3), QPoint(right + 3, bottom + 3));
}

// Puts the ends on the rows' edges and the stubs StubLength further out, choosing the side for
// each end. It must run after a box has moved or a point has changed. A missing pair, box or row
// raises an exception.
QRect TQBLink::RecalcEnds()
{
    for (int i = 0; i < 2; ++i)
        if (!Pair() || !Pair()->Box(i) || !Row(i))
            throw Exception(QStringLiteral("Invalid table %1 in Link control")
                                .arg(Pair() && Pair()->Box(i) ? Pair()->Box(i)->Name() : QString()));
    const QRect first = AttachRect(Row(0));
    const QRect second = AttachRect(Row(1));
    const int n = int(FPoints.size());
    // Each end looks towards a reference: the nearest added point or, with fewer than five points,
    // the right edge of the other rectangle. With boxes at 10 to 110 and 200 to 300, the first
    // looks at 300 and leaves on the right at 110, and the second looks at 110 and leaves on the
    // left at 200.
    const int firstReference = n < 5 ? second.left() + second.width() : FPoints[2].x();
    const int secondReference = n < 5 ? first.left() + first.width() : FPoints[n - 3].x();
    const auto attach = [](const QRect& r, int reference, QPoint& end, QPoint& stub) {
        const int y = r.top() + r.height() / 2;
        if (reference < r.left()) {
            end = QPoint(r.left(), y);
            stub = QPoint(r.left() - StubLength, y);
        } else {
            end = QPoint(r.left() + r.width(), y);
            stub = QPoint(r.left() + r.width() + StubLength, y);
        }
    };
    attach(first, firstReference, FPoints[0], FPoints[1]);
    attach(second, secondReference, FPoints[n - 1], FPoints[n - 2]);
    UpdateBounds();
    return FBounds;
}

// Part 1 is the first two segments, part 2 the last two, and any other value the whole line. With
// six points, part 1 covers points 0 to 2 and part 2 points 3 to 5.
QRegion TQBLink::RegionPart(int part) const
{
    const int n = int(FPoints.size());
    int from = 0;
    int to = n - 1;
    if (part == 1)
        to = std::min(2, n - 1);
    else if (part == 2)
        from = std::max(0, n - 3);
    QRegion region;
    // Each segment adds the rectangle it spans, so for a slanting segment the region is larger
    // than the line itself.
    for (int i = from; i < to; ++i)
        region |= QRect(FPoints[i], FPoints[i + 1]).normalized().adjusted(-kRegionPad, -kRegionPad, kRegionPad, kRegionPad);
    // During a drag the two dashed lines to the mouse are part of the region, so that they are
    // painted and wiped along with it.
    if (FDragging && FDragIndex > 0 && FDragIndex < n - 1)
        for (int i : {FDragIndex - 1, FDragIndex + 1})
            region |= QRect(FPoints[i], DragPoint).normalized().adjusted(-kRegionPad, -kRegionPad, kRegionPad, kRegionPad);
    return region;
}

void TQBLink::Invalidate()
{
    if (Owner)
        Owner->InvalidateArea(Region());
}

// Reads like the condition, for example "E.DEPT_NO=D.DEPT_NO".
QString TQBLink::GetHint()
{
    return Pair()->Box(0)->Alias() + QLatin1Char('.') + Row(0)->Name + Operator + Pair()->Box(1)->Alias()
           + QLatin1Char('.') + Row(1)->Name;
}

// Stored layouts are found by this key, so changing its form would cut links off from their saved
// points. It uses table names where the hint uses aliases, and leaves out the operator, so editing
// either of those keeps the saved line.
QString TQBLink::StorageKey() const
{
    return Pair()->Box(0)->Name() + QLatin1Char('_') + Row(0)->Name + QLatin1Char('-') + Pair()->Box(1)->Name()
           + QLatin1Char('_') + Row(1)->Name;
}

void TQBLink::SetSelected(bool value)
{
    TQBFloatLine::SetSelected(value);
    // The rows of the active link are drawn bold.
    Row(0)->Repaint();
    Row(1)->Repaint();
    Invalidate();
}

void TQBLink::Paint(QPainter& painter)
{
    const int n = int(FPoints.size());
    // The colour comes from the pen the caller has set on the painter. It is kept for the dashed
    // lines and the filled triangles.
    QPen pen = painter.pen();
    const QColor color = pen.color();
    pen.setWidth(Selected ? 2 : 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A copy is drawn, so that the one-pixel shift below does not get into the stored points.
    QList<QPoint> line = FPoints;
    // 1 means that the line leaves the box to the right, -1 to the left. The markers use it to lie
    // outside the box.
    const int startDir = FPoints[0].x() < FPoints[1].x() ? 1 : -1;
    const int endDir = FPoints[n - 1].x() < FPoints[n - 2].x() ? 1 : -1;
    // Leaving to the left the line starts one pixel further out, off the box's edge.
    if (startDir < 0)
        line[0].rx() -= 1;
    painter.drawPolyline(line.data(), int(line.size()));
    // Only added points get a circle. The ends and stubs are computed and cannot be moved, so a
    // line of four points has none.
    for (int i = 2; i < n - 2; ++i)
        painter.drawEllipse(FPoints[i], 3, 3);
    // While a point is dragged the line is still drawn through its old place; the dashed lines
    // show where it would go.
    if (FDragging && FDragIndex > 1 && FDragIndex < n - 2) {
        QPen band(color);
        band.setStyle(Qt::DashLine);
        painter.setPen(band);
        painter.drawLine(FPoints[FDragIndex - 1], DragPoint);
        painter.drawLine(DragPoint, FPoints[FDragIndex + 1]);
    }
    pen.setWidth(1);
    painter.setPen(pen);
    const auto marker = [&](const QPoint& at, int dir, bool allRows) {
        // The side whose rows are all included gets a filled triangle with its tip at the box, the
        // other a white circle. A left outer join has the triangle at the first end, a full outer
        // join at both.
        if (allRows) {
            const QPoint tri[3] = {at, QPoint(at.x() + dir * kMarkerLength, at.y() - kMarkerLength / 2),
                                   QPoint(at.x() + dir * kMarkerLength, at.y() + kMarkerLength / 2)};
            painter.setBrush(color);
            painter.drawPolygon(tri, 3);
        } else {
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRect(dir > 0 ? at.x() : at.x() - kEllipse, at.y() - kEllipse / 2, kEllipse, kEllipse));
        }
    };
    const uint8_t kind = Pair()->JoinKind;
    marker(FPoints[0], startDir, kind == jkLeftOuter || kind == jkFullOuter);
    marker(FPoints[n - 1], endDir, kind == jkRightOuter || kind == jkFullOuter);
    painter.setBrush(Qt::NoBrush);
}

// A segment gives qhcField, which a point close by then overrides: qhcUpArrow at the two ends and
// qhcSizeAll at an added point. The stubs change nothing, so a hit there counts as a hit on the
// line.
int TQBLink::HitTest(const QPoint& p)
{
    const int n = int(FPoints.size());
    int code = FindPolylineSegment(FPoints, p, n) >= 0 ? qhcField : qhcNone;
    for (int i = 0; i < n; ++i) {
        if (std::abs(p.x() - FPoints[i].x()) > PointTolerance || std::abs(p.y() - FPoints[i].y()) > PointTolerance)
            continue;
        if (i == 0 || i == n - 1)
            code = qhcUpArrow;
        else if (i >= 2 && i <= n - 3)
            code = qhcSizeAll;
    }
    return code;
}

// Mind the parameter order: the hit code stands between x and y, and as all three are int, a
// mix-up compiles.
void TQBLink::FillPopupMenu(QMenu* menu, int x, int hitCode, int y)
{
    // The menu actions run later and take no position, so the place is kept here for InsertPoint
    // and DeletePoint.
    DragPoint = QPoint(x, y);
    if (hitCode == qhcSizeAll)
        menu->addAction(QStringLiteral("Delete point"), [this] { DeletePoint(); });
    else if (hitCode == qhcField)
        menu->addAction(QStringLiteral("Insert point"), [this] { InsertPoint(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete link"), [this] { DeleteLink(); });
    menu->addAction(QStringLiteral("Property"), [this] { ShowProperties(); });
}

// Starts a drag only on an added point. FDragging is set only together with a valid FDragIndex,
// which MouseUp relies on when it writes the point.
void TQBLink::MouseDown(TQBMouseMessage& message, int hitCode)
{
    FDragIndex = -1;
    FDragging = false;
    const int n = int(FPoints.size());
    if (hitCode == qhcSizeAll) {
        for (int i = 2; i <= n - 3; ++i)
            if (std::abs(message.Pos.x() - FPoints[i].x()) <= PointTolerance
                && std::abs(message.Pos.y() - FPoints[i].y()) <= PointTolerance)
                FDragIndex = i;
        if (FDragIndex >= 0) {
            FDragging = true;
            DragPoint = FPoints[FDragIndex];
        }
    } else if (hitCode == qhcUpArrow) {
        // Records which end was hit, but FDragging stays false, so the end is not moved by this
        // class.
        FDragIndex = std::abs(message.Pos.x() - FPoints[0].x()) <= PointTolerance
                             && std::abs(message.Pos.y() - FPoints[0].y()) <= PointTolerance
                         ? 0
                         : n - 1;
    }
    TQBFloatLine::MouseDown(message, hitCode);
}

void TQBLink::MouseMove(TQBMouseMessage& message, int hitCode)
{
    if (FDragging && (message.Buttons & Qt::LeftButton)) {
        // Called twice on purpose: first for the dashed lines at the old mouse position, then for
        // those at the new one.
        Invalidate();
        DragPoint = message.Pos;
        Invalidate();
    }
    TQBFloatLine::MouseMove(message, hitCode);
}

void TQBLink::MouseUp(TQBMouseMessage& message, int hitCode)
{
    if (FDragging) {
        // Must come before FDragging is cleared, because the region includes the dashed lines only
        // while it is set.
        Invalidate();
        FDragging = false;
        FPoints[FDragIndex] = message.Pos;
        // The moved point may be the reference of an end, which can then change to the other side
        // of its box.
        RecalcEnds();
        Invalidate();
    }
    FDragIndex = -1;
    TQBFloatLine::MouseUp(message, hitCode);
}

// Takes over a whole line, for example from a stored layout. The list must have at least two
// points, or the call does nothing; the ends are then computed anew from the rows.
void TQBLink::SetPoints(const QList<QPoint>& points)
{
    if (points.size() < 2)
        return;
    Invalidate();
    FPoints = points;
    RecalcEnds();
    Invalidate();
}

void TQBLink::InsertPoint()
{
    const int n = int(FPoints.size());
    const int segment = FindPolylineSegment(FPoints, DragPoint, n);
    // The first and last segments are the stubs and cannot be split; -1 means that no segment was
    // hit. With four points only segment 1 is left, and the new point gets index 2, the first
    // place of an added point.
    if (segment <= 0 || segment >= n - 2)
        return;
    Invalidate();
    FPoints.insert(segment + 1, DragPoint);
    RecalcEnds();
    Invalidate();
}

void TQBLink::DeletePoint()
{
    const int n = int(FPoints.size());
    int found = -1;
    // Only added points are looked at, so ends and stubs cannot be removed here, and a line of
    // five points goes back to four.
    for (int i = 2; i <= n - 3; ++i)
        if (std::abs(DragPoint.x() - FPoints[i].x()) <= PointTolerance
            && std::abs(DragPoint.y() - FPoints[i].y()) <= PointTolerance)
            found = i;
    if (found < 0)
        return;
    Invalidate();
    FPoints.removeAt(found);
    RecalcEnds();
    Invalidate();
}

QString TQBLink::DeleteQuestion() const
{
    return QStringLiteral("Do you really want to delete the link between ") + QStringLiteral("\r\n")
           + Pair()->Box(0)->Name() + QLatin1Char(' ') + QStringLiteral("and") + QLatin1Char(' ')
           + Pair()->Box(1)->Name();
}

void TQBLink::DeleteLink()
{
    const QString question = DeleteQuestion();
    // A ConfirmHandler, if set, answers in place of the dialog. The link is deleted last, and
    // nothing here uses it afterwards.
    if (ConfirmHandler ? ConfirmHandler(question) : ConfirmDialog(question))
        TQBFloatLine::DeleteSelf();
}

void TQBLink::ShowProperties()
{
    // Links of the same pair share the join kind, so after a change all of them are repainted and
    // not just this one.
    if (Owner && Owner->QueryOwner() && Owner->QueryOwner()->ShowLinkProperties(this))
        for (TQBFloatLine* line : Owner->Links())
            if (line->Pair() == Pair())
                Owner->InvalidateArea(line->Region());
}

// ---------------------------------------------------------------------------
// Link properties dialog

TfmLinkProp::TfmLinkProp(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fmLinkProp"));
    setWindowTitle(QStringLiteral("Link properties"));
    laCaption = Named("laCaption", new QLabel(this));
    QFont bold = laCaption->font();
    bold.setBold(true);
    laCaption->setFont(bold);
    laCaption->setAlignment(Qt::AlignCenter);
    laLeftField = Named("laLeftField", new QLabel(this));
    laLeftField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laRightField = Named("laRightField", new QLabel(this));
    laRightField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cbConditions = Named("cbConditions", new QComboBox(this));
    cbConditions->setEditable(true);
    SetOperators({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                  QStringLiteral("<="), QStringLiteral("<>")});
    chLeftOuter = Named("chLeftOuter", new QCheckBox(QStringLiteral("Include all"), this));
    chLeftOuter->setLayoutDirection(Qt::RightToLeft);
    chRightOuter = Named("chRightOuter", new QCheckBox(QStringLiteral("Include all"), this));
    buOK = Named("buOK", new QPushButton(QStringLiteral("OK"), this));
    buOK->setDefault(true);
    buCancel = Named("buCancel", new QPushButton(QStringLiteral("Cancel"), this));
    // The values are written before the dialog closes, so they are in place by the time Execute
    // returns true.
    connect(buOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without full outer joins the two boxes exclude each other: checking one clears the other.
    // Clearing also emits toggled, but with on false, so the handlers do not call each other in
    // circles.
    connect(chLeftOuter, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !AllowFullOuterJoin)
            chRightOuter->setChecked(false);
    });
    connect(chRightOuter, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !AllowFullOuterJoin)
            chLeftOuter->setChecked(false);
    });
    // The height is fixed at 130 because LayoutControls places the rows at fixed positions; only
    // the width can change.
    setMinimumHeight(130);
    setMaximumHeight(130);
    setMinimumWidth(FMinWidth);
    resize(FMinWidth, 130);
}

void TfmLinkProp::SetOperators(const QStringList& operators)
{
    // Clearing the list would lose the text, so it is saved first. It is put back even if the new
    // list does not contain it; an empty text is replaced by the first operator.
    const QString text = cbConditions->currentText();
    cbConditions->clear();
    cbConditions->addItems(operators);
    cbConditions->setEditText(text.isEmpty() && !operators.isEmpty() ? operators.first() : text);
}

void TfmLinkProp::Prepare()
{
    auto* link = dynamic_cast<TQBLink*>(Link);
    if (!link)
        throw Exception(QStringLiteral("Invalid link"));
    const TQBFloatBox* first = link->Pair()->Box(0);
    const TQBFloatBox* second = link->Pair()->Box(1);
    laCaption->setText(QStringLiteral("join tables: ") + DialogName(first) + QLatin1Char(' ') + QStringLiteral("and")
                       + QLatin1Char(' ') + DialogName(second));
    laLeftField->setText(link->Row(0)->Name);
    laRightField->setText(link->Row(1)->Name);
    chLeftOuter->setText(QStringLiteral("Include all from") + QLatin1Char(' ') + first->Name());
    chRightOuter->setText(QStringLiteral("Include all from") + QLatin1Char(' ') + second->Name());
    const uint8_t kind = link->Pair()->JoinKind;
    {
        // Without the blockers, a full outer link shown while AllowFullOuterJoin is off would lose
        // one of its two check marks as they are set.
        const QSignalBlocker blockLeft(chLeftOuter);
        const QSignalBlocker blockRight(chRightOuter);
        chLeftOuter->setChecked(kind == jkLeftOuter || kind == jkFullOuter);
        chRightOuter->setChecked(kind == jkRightOuter || kind == jkFullOuter);
    }
    cbConditions->setEditText(link->Operator);
    const QFontMetrics metrics(font());
    const QFontMetrics boldMetrics(laCaption->font());
    const int leftCheck = metrics.horizontalAdvance(chLeftOuter->text()) + 25;
    const int rightCheck = metrics.horizontalAdvance(chRightOuter->text()) + 25;
    const int field = std::max(metrics.horizontalAdvance(laLeftField->text()), metrics.horizontalAdvance(laRightField->text()));
    // The widest row decides: the caption, two fields beside the operator box, or two check boxes,
    // and 360 at the least. The check boxes and fields count twice with their larger width,
    // because the layout is symmetrical about the centre.
    FMinWidth = std::max({boldMetrics.horizontalAdvance(laCaption->text()) + 22,
                          2 * field + cbConditions->width() + 22, 2 * std::max(leftCheck, rightCheck) + 28, 360});
    setMinimumWidth(FMinWidth);
    // The dialog is only widened here, so a larger width set by the user is kept.
    if (width() < FMinWidth)
        resize(FMinWidth, height());
    LayoutControls();
}

void TfmLinkProp::Apply()
{
    auto* link = dynamic_cast<TQBLink*>(Link);
    if (!link)
        throw Exception(QStringLiteral("Invalid link"));
    const bool left = chLeftOuter->isChecked();
    const bool right = chRightOuter->isChecked();
    // Both boxes checked give a full outer join, one gives its own side, and none an inner join.
    const uint8_t kind = left && right ? jkFullOuter
                         : left        ? jkLeftOuter
                         : right       ? jkRightOuter
                                       : jkInner;
    // On a work area the change goes through ChangeLink. Only a link without an owner is written
    // to directly.
    if (link->Owner) {
        link->Owner->ChangeLink(link, kind, cbConditions->currentText());
        return;
    }
    link->Pair()->JoinKind = kind;
    link->Operator = cbConditions->currentText();
}

// Shows the dialog modally for one link. Anything that is not a TQBLink raises an exception in
// Prepare, before the dialog appears.
bool TfmLinkProp::Execute(TQBFloatObject* link)
{
    Link = link;
    Prepare();
    return exec() == QDialog::Accepted;
}

void TfmLinkProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LayoutControls();
}

void TfmLinkProp::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void TfmLinkProp::LayoutControls()
{
    // Everything is placed around the centre. At a width of 360 the centre is 180: the operator
    // box takes 135 to 225, the field names get 126 pixels on each side of it, and the check boxes
    // 172 pixels each.
    const int w = width();
    const int centre = w / 2;
    laCaption->setGeometry(8, 8, w - 16, 18);
    const int comboWidth = cbConditions->width() > 0 ? std::min(cbConditions->width(), 90) : 90;
    cbConditions->setGeometry(centre - comboWidth / 2, 34, comboWidth, 22);
    laLeftField->setGeometry(8, 34, centre - comboWidth / 2 - 1 - 8, 22);
    // Half of an odd width is rounded down, so one pixel is added to keep the right field clear of
    // the operator box.
    laRightField->setGeometry(centre + comboWidth / 2 + 1 + (comboWidth & 1), 34,
                              w - 8 - (centre + comboWidth / 2 + 1), 22);
    const int checkWidth = std::max(0, centre - 4 - 4);
    chLeftOuter->setGeometry(centre - 4 - checkWidth, 66, checkWidth, 20);
    chRightOuter->setGeometry(centre + 4, 66, checkWidth, 20);
    buOK->setGeometry(centre - 20 - 75, 96, 75, 25);
    buCancel->setGeometry(centre + 20, 96, 75, 25);
}

// Registers the table objects and then the functions that make links and joins. It has to run
// before a work area asks the factory for either. The objects are made with new, and the caller
// receives the plain pointer.
void InstallQBFloatObjects()
{
    InstallQBTableObjects();
    TQBFloatFactory& f = QBFloatFactory();
    f.CreateLink = [](TQBWorkArea* area, TQBListItem* first, TQBListItem* second, TQBTablePair* pair) -> TQBFloatLine* {
        return new TQBLink(area, first, second, pair);
    };
    f.CreateJoin = [](TQBWorkArea* area, TQBFloatBox* first, TQBFloatBox* second) -> TQBTablePair* {
        return new TQBJoin(area, first, second);
    };
}

} // namespace harlock
