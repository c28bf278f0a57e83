/*
 * Sizes, hides and shows one neighbouring control, by mouse or by call. A drag ends in MoveBy like
 * a direct call does: it bounds the size, asks CanResize and then sets the control's extent. The
 * splitter's own align picks the axis and the sign of a move. FOpenSize carries the size over the
 * time the control is hidden.
 */
#include "widgets/core/Splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace harlock {

TSplitter::TSplitter(QWidget* parent, const QString& name) : QWidget(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    resize(8, 8);
    setProperty("harlockAlignExtent", 8);
}

void TSplitter::SetControl(QWidget* control)
{
    FControl = control;
    // An align set beforehand is kept. The cursor comes last because it depends on the align
    // chosen here.
    if (control && GetAlign(this) == alNone)
        SetAlign(this, GetAlign(control));
    setCursor(horizontalGrip() ? Qt::SplitVCursor : Qt::SplitHCursor);
}

bool TSplitter::horizontalGrip() const
{
    const TAlign a = GetAlign(this);
    return a == alTop || a == alBottom;
}

int TSplitter::sizeOf(const QWidget* w) const
{
    return AlignedExtent(w, horizontalGrip() ? alTop : alLeft);
}

int TSplitter::OpenSize() const
{
    // Without a control this is -1 until SetOpenSize gives a size.
    if (FState == ssClosed || !FControl)
        return FOpenSize;
    return sizeOf(FControl);
}

void TSplitter::SetOpenSize(int size)
{
    FOpenSize = size;
    if (FControl && FState == ssOpened)
        SetAlignedExtent(FControl, horizontalGrip() ? alTop : alLeft, size);
}

void TSplitter::CloseSplitter()
{
    if (!FControl || FState == ssClosed)
        return;
    FOpenSize = sizeOf(FControl);
    FState = ssClosed;
    FControl->hide();
    if (AfterClose)
        AfterClose(this);
}

bool TSplitter::OpenSplitter()
{
    // With the splitter already open this answers true and runs no handler.
    if (!FControl || FState == ssOpened)
        return FState == ssOpened;
    bool allow = true;
    if (BeforeOpen)
        BeforeOpen(this, allow);
    if (!allow)
        return false;
    FState = ssOpened;
    if (FOpenSize >= 0)
        SetAlignedExtent(FControl, horizontalGrip() ? alTop : alLeft, FOpenSize);
    FControl->show();
    if (AfterOpen)
        AfterOpen(this);
    return true;
}

int TSplitter::MoveBy(int delta)
{
    if (!FControl || FState == ssClosed)
        return -1;
    const TAlign a = GetAlign(this);
    const int start = sizeOf(FControl);
    // A control at the bottom or right lies beyond the splitter, so moving towards it shrinks it:
    // from 200, a delta of 30 gives 170 for alBottom but 230 for alTop.
    int size = (a == alTop || a == alLeft) ? start + delta : start - delta;
    size = qMax(size, FMinSize);
    if (QWidget* p = parentWidget()) {
        // The control never pushes the splitter out of the parent.
        const int room = (horizontalGrip() ? p->height() : p->width()) - (horizontalGrip() ? height() : width());
        // This bound comes after FMinSize and so wins: a parent of 100 with a splitter of 8 allows
        // 92, even with a minimum of 120. CanResize sees the bounded size, and what it puts there
        // is used as it is.
        if (room > 0)
            size = qMin(size, room);
    }
    bool accept = true;
    if (CanResize)
        CanResize(this, size, accept);
    if (!accept)
        return start;
    SetAlignedExtent(FControl, horizontalGrip() ? alTop : alLeft, size);
    if (OnMoved)
        OnMoved(this);
    return size;
}

void TSplitter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QStyleOption opt;
    opt.initFrom(this);
    opt.state = horizontalGrip() ? QStyle::State_None : QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &opt, &p, this);
    // The open/close knob in the middle.
    p.setPen(palette().color(QPalette::Dark));
    const QPoint c = rect().center();
    for (int i = -8; i <= 8; i += 4) {
        if (horizontalGrip())
            p.drawPoint(c.x() + i, c.y());
        else
            p.drawPoint(c.x(), c.y() + i);
    }
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FControl || FState == ssClosed)
        return;
    FDragging = true;
    // Screen coordinates are needed because the splitter itself moves during the drag, which would
    // shift widget coordinates under the mouse.
    FDragStart = event->globalPosition().toPoint();
    FDragStartSize = sizeOf(FControl);
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    const QPoint now = event->globalPosition().toPoint();
    const int delta = horizontalGrip() ? now.y() - FDragStart.y() : now.x() - FDragStart.x();
    // Moves are relative to the size at the press.
    const int current = sizeOf(FControl);
    const TAlign a = GetAlign(this);
    const int wanted = (a == alTop || a == alLeft) ? FDragStartSize + delta : FDragStartSize - delta;
    // MoveBy counts from the current size, so the step is the difference to the wanted one, with
    // the sign turned for alBottom and alRight. Pressed at 200, now 190, mouse at -30: wanted is
    // 230, the step is -40, and MoveBy gets 190 + 40 = 230.
    MoveBy((a == alTop || a == alLeft) ? wanted - current : current - wanted);
}

void TSplitter::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = false;
}

void TSplitter::mouseDoubleClickEvent(QMouseEvent*)
{
    if (FState == ssOpened)
        CloseSplitter();
    else
        OpenSplitter();
}

} // namespace harlock
