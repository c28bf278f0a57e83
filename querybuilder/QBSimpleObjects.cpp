/*
 * Draws plain table boxes and the links between them, and registers both with the factory a work
 * area takes its boxes and lines from. A box is a caption over rows of fixed height. RowAt and
 * RowRect translate between points and rows, and hit testing, painting and the end points of lines
 * rest on them. A line paints and hit-tests the points and region its last Reroute stored, so
 * Reroute has to run before the first Paint and again after a box moves or scrolls.
 */
#include "querybuilder/QBSimpleObjects.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace harlock {

TQBSimpleBox::TQBSimpleBox(TQBWorkArea* owner, const QString& name, const TQBFieldList& fields,
                           const TQBFieldList& parameters, bool procedure)
    : TQBFloatBox(owner, name), FProcedure(procedure)
{
    // Parameter rows are added before the field rows, so a procedure's arguments stand at the top;
    // parameters that are not inputs get no row from this list.
    for (const TQBFieldInfo& p : parameters)
        if (p.ParamType == qptInput || p.ParamType == qptInputOutput)
            AddRow(p.Name, p.DataType, qrkParameter);
    for (const TQBFieldInfo& f : fields)
        AddRow(f.Name, f.DataType, qrkField);
    // Five rows give 18 + 5 * 16 + 2 = 100; the last two pixels keep the bottom frame clear of the
    // last row.
    FHeight = Caption + int(Rows().size()) * RowHeight + 2;
}

QString TQBSimpleBox::GetHint()
{
    return RawAlias().isEmpty() ? Name() : Name() + QLatin1Char(' ') + RawAlias();
}

QSize TQBSimpleBox::PreferredSize() const
{
    QFont bold = Owner ? Owner->BoxFont() : QFont();
    // Paint draws the caption in bold, so the width is measured in bold; a caption 100 pixels wide
    // asks for 116, one of 30 gets the minimum of 60.
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return QSize(std::max(60, fm.horizontalAdvance(Alias()) + 16), Caption + int(Rows().size()) * RowHeight + 2);
}

void TQBSimpleBox::Paint(QPainter& painter)
{
    const QRect r = BoundsRect();
    painter.fillRect(r, Qt::white);
    const QRect caption(r.left(), r.top(), r.width(), Caption);
    painter.fillRect(caption, Selected ? QColor(0x33, 0x66, 0xCC) : QColor(0x80, 0x80, 0x80));
    QFont font = painter.font();
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    // Point-placed text is the cheap path; the painter's clip keeps it inside the box.
    const QFontMetrics boldMetrics(bold);
    // Text is placed by its baseline: with ascent 12 and descent 4 it lies (18 + 12 - 4) / 2 = 13
    // below the top, leaving one pixel free above and below.
    painter.drawText(caption.left() + 4, caption.top() + (Caption + boldMetrics.ascent() - boldMetrics.descent()) / 2, Alias());
    const QFontMetrics metrics(font);
    const int baseline = (RowHeight + metrics.ascent() - metrics.descent()) / 2;
    if (Expanded()) {
        for (TQBListItem* row : Rows()) {
            const QRect rr = RowRect(row);
            if (rr.isEmpty())
                continue;
            if (row->Highlighted())
                painter.fillRect(rr, QColor(0xFF, 0xE0, 0x80));
            else if (row == CurrentRow() && Selected)
                painter.fillRect(rr, QColor(0xDD, 0xE8, 0xF8));
            // The font is set for each row, as the row before may have left bold or italic behind.
            if (row->Joined || row->RowKind == qrkParameter) {
                QFont rowFont = font;
                rowFont.setBold(row->Joined);
                rowFont.setItalic(row->RowKind == qrkParameter);
                painter.setFont(rowFont);
            } else {
                painter.setFont(font);
            }
            painter.setPen(Qt::black);
            QString text = row->Name;
            if (row->RowKind == qrkParameter)
                text += row->Defined() ? (row->Value.isNull() ? QStringLiteral(" = NULL")
                                                              : QStringLiteral(" = ") + row->Value.toString())
                                       : QStringLiteral(" = ?");
            painter.drawText(rr.left() + 4, rr.top() + baseline, text);
        }
    }
    painter.setFont(font);
    painter.setPen(Selected ? QColor(0x33, 0x66, 0xCC) : Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

int TQBSimpleBox::HitTest(const QPoint& p)
{
    const QRect r = BoundsRect();
    if (!r.contains(p))
        return qhcNone;
    // Edges are tested before the caption, which the top edge overlaps; otherwise that edge would
    // answer as caption.
    if (const int edge = EdgeHitCode(r, p, Edge); edge != qhcNone)
        return edge;
    if (p.y() < r.top() + Caption)
        return qhcCaption;
    return RowAt(p) ? qhcField : qhcSizeAll;
}

void TQBSimpleBox::FillPopupMenu(QMenu* menu, int, int, int)
{
    menu->addAction(QStringLiteral("Delete"), [this] { Close(); });
}

TQBListItem* TQBSimpleBox::RowAt(const QPoint& p) const
{
    if (!Expanded() || !BoundsRect().contains(p))
        return nullptr;
    const int y = p.y() - Top() - Caption;
    // Needed because -5 / 16 is 0, which would take a point in the caption for the first visible
    // row.
    if (y < 0)
        return nullptr;
    // A point 34 pixels below the caption with TopRow 3 is row 34 / 16 + 3 = 5.
    const int index = y / RowHeight + TopRow();
    return index < Rows().size() ? Rows()[index] : nullptr;
}

QRect TQBSimpleBox::RowRect(const TQBListItem* row) const
{
    // A row of another box has index -1 and so ends in the empty rectangle below.
    const int index = int(Rows().indexOf(const_cast<TQBListItem*>(row))) - TopRow();
    if (!Expanded() || index < 0)
        return {};
    const QRect r(Left() + 1, Top() + Caption + index * RowHeight, Width() - 2, RowHeight);
    // Clipping cuts a partly visible last row and empties one that lies below the box.
    return r.intersected(BoundsRect().adjusted(1, Caption, -1, -1));
}

QString TQBSimpleLine::GetHint()
{
    return Pair()->Box(0)->Alias() + QLatin1Char('.') + Row(0)->Name + QStringLiteral(" = ")
           + Pair()->Box(1)->Alias() + QLatin1Char('.') + Row(1)->Name;
}

void TQBSimpleLine::Reroute()
{
    const TQBFloatBox* a = Row(0)->Box();
    const TQBFloatBox* b = Row(1)->Box();
    auto rowY = [](const TQBFloatBox* box, const TQBListItem* row) {
        const QRect rr = box->RowRect(row);
        // A row out of view hands its end of the line to the middle of the caption.
        return rr.isEmpty() ? box->Top() + box->CaptionHeight() / 2 : rr.center().y();
    };
    const QRect ra = a->BoundsRect();
    const QRect rb = b->BoundsRect();
    const bool aLeft = ra.center().x() <= rb.center().x();
    // The ends lie one pixel outside the facing sides: a left box at x 10, 100 wide, gives 110,
    // and a right box at 200 gives 199, so the middle segment stands at (110 + 199) / 2 = 154.
    const QPoint s(aLeft ? ra.left() + ra.width() : ra.left() - 1, rowY(a, Row(0)));
    const QPoint e(aLeft ? rb.left() - 1 : rb.left() + rb.width(), rowY(b, Row(1)));
    const int mid = (s.x() + e.x()) / 2;
    FPoints = {s, QPoint(mid, s.y()), QPoint(mid, e.y()), e};
    FRegion = QRegion();
    // normalized() is needed because a segment may run left or up; three pixels on each side make
    // the thin line easier to hit.
    for (int i = 1; i < FPoints.size(); ++i)
        FRegion |= QRect(FPoints[i - 1], FPoints[i]).normalized().adjusted(-3, -3, 3, 3);
}

void TQBSimpleLine::Paint(QPainter& painter)
{
    QPen pen = painter.pen();
    pen.setWidth(Selected ? 3 : 1);
    painter.setPen(pen);
    painter.drawPolyline(FPoints.data(), int(FPoints.size()));
    for (const QPoint& end : {FPoints.first(), FPoints.last()})
        painter.drawRect(QRect(end - QPoint(2, 2), QSize(4, 4)));
}

int TQBSimpleLine::HitTest(const QPoint& p) { return FRegion.contains(p) ? qhcCaption : qhcNone; }

void TQBSimpleLine::FillPopupMenu(QMenu* menu, int, int, int)
{
    menu->addAction(QStringLiteral("Delete"), [this] { DeleteSelf(); });
}

void InstallSimpleFloatObjects()
{
    TQBFloatFactory& f = QBFloatFactory();
    f.CreateTable = [](TQBWorkArea* area, const QString& name, const TQBFieldList& fields) -> TQBFloatBox* {
        return new TQBSimpleBox(area, name, fields);
    };
    f.CreateStoredProc = [](TQBWorkArea* area, const TQBFieldList& parameters, const QString& name,
                            const TQBFieldList& fields) -> TQBFloatBox* {
        return new TQBSimpleBox(area, name, fields, parameters, true);
    };
    f.CreateLink = [](TQBWorkArea* area, TQBListItem* first, TQBListItem* second, TQBTablePair* pair) -> TQBFloatLine* {
        return new TQBSimpleLine(area, first, second, pair);
    };
    f.CreateJoin = nullptr;
}

} // namespace harlock
