/*
 * Finds the palette and style a work area paints with and repaints watched widgets when the
 * desktop look changes. The lookups return references either into the query owner or to a shared
 * default, so a caller should use them at once rather than keep them. A widget takes part in the
 * repainting after Watch has installed the notifier as its event filter.
 */
#include "querybuilder/QBThemes.h"

#include "querybuilder/QBFloatPanel.h"
#include "widgets/core/Controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QStyle>

namespace harlock {

const TQBPalette& QBPaletteOf(const TQBWorkArea* area)
{
    static const TQBPalette defaults;
    const TQBPalette* palette = area && area->QueryOwner() ? area->QueryOwner()->QBPalette() : nullptr;
    return palette ? *palette : defaults;
}

const TQBStyle& QBStyleOf(const TQBWorkArea* area)
{
    static const TQBStyle defaults;
    const TQBStyle* style = area && area->QueryOwner() ? area->QueryOwner()->QBStyle() : nullptr;
    return style ? *style : defaults;
}

QColor QBColor(const TQBWorkArea* area, TQBPalette::TQBPaletteColor which)
{
    const TColor color = QBPaletteOf(area).Color(which);
    if (area) {
        const QPalette palette = area->palette();
        return ColorToQColor(color, &palette);
    }
    return ColorToQColor(color);
}

bool QBThemed(const TQBWorkArea* area)
{
    return QBStyleOf(area).GetTableStyle() == TQBStyle::qtsXPStyle
           && TThemeChangedNotificator::Instance().ThemesAvailable();
}

TThemeChangedNotificator& TThemeChangedNotificator::Instance()
{
    // Never deleted, so widgets destroyed late at program exit still have a valid filter object.
    static auto* notifier = new TThemeChangedNotificator;
    return *notifier;
}

// Before the application object exists qApp is null and the answer is false.
bool TThemeChangedNotificator::ThemesAvailable() const { return qApp && QApplication::style(); }

void TThemeChangedNotificator::Watch(QWidget* area)
{
    if (!area || area->property("qbThemeWatched").toBool())
        return;
    area->setProperty("qbThemeWatched", true);
    area->installEventFilter(this);
}

bool TThemeChangedNotificator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            ++FChanges;
            // The content of a scroll area is painted on its viewport, which an update of the area
            // itself does not reach.
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget))
                scroll->viewport()->update();
            else
                widget->update();
            emit ThemeChanged(widget);
        }
    }
    // The event goes on to the widget, which has its own work to do with it.
    return QObject::eventFilter(watched, event);
}

} // namespace harlock
