/*
 * A frame with a hand cursor that reports the pointer entering and leaving through callbacks,
 * using FInside to pass on just the first of repeated enter or leave events.
 */
#include "shell/dialogs/VPanel.h"

namespace harlock {

TVPanel::TVPanel(QWidget* parent, const QString& name) : QFrame(parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
}

void TVPanel::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    if (FInside)
        return;
    FInside = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TVPanel::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    if (!FInside)
        return;
    FInside = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

} // namespace harlock
