#pragma once

// What the boxes and links of the work area paint with: the builder's palette and look
// of the work area's owner, and the notifier that repaints a work area when the desktop
// style or palette changes.

#include "settings/QBStyles.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

namespace harlock {

class TQBWorkArea;

// The owner's palette, or a default one.
const TQBPalette& QBPaletteOf(const TQBWorkArea* area);
// The owner's style, or a default one.
const TQBStyle& QBStyleOf(const TQBWorkArea* area);
// A palette colour resolved against the work area's palette.
QColor QBColor(const TQBWorkArea* area, TQBPalette::TQBPaletteColor which);
// Styled painting: the table style asks for it and the desktop style can draw it.
bool QBThemed(const TQBWorkArea* area);

// Hears style and palette changes of the work areas it watches and repaints them.
class TThemeChangedNotificator : public QObject {
    Q_OBJECT
public:
    static TThemeChangedNotificator& Instance();

    // The application has a desktop style to draw frames, buttons and check marks with.
    bool ThemesAvailable() const;
    // Repaints the area whenever its style or palette changes; watching twice is harmless.
    void Watch(QWidget* area);
    // The number of changes heard so far.
    int Changes() const { return FChanges; }

signals:
    void ThemeChanged(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TThemeChangedNotificator() = default;
    int FChanges = 0;
};

} // namespace harlock
