/*
 * Builds a scroll area around one client widget whose align layout places the children, and
 * scrolls a given child into sight on request.
 */
#include "widgets/core/ScrollBox.h"

namespace harlock {

TScrollBox::TScrollBox(QWidget* parent, const QString& name) : QScrollArea(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    FClient = new QWidget;
    FClient->setObjectName(objectName() + QStringLiteral("Client"));
    FLayout = new TAlignLayout(FClient);
    setWidget(FClient);
    setWidgetResizable(true);
}

void TScrollBox::ScrollInView(QWidget* child)
{
    ensureWidgetVisible(child);
}

} // namespace harlock
