#pragma once

#include "foundation/util/CommonClasses.h"
#include "foundation/util/Exception.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <memory>

class QObject;
class QThread;
class QVBoxLayout;
class QWidget;

namespace harlock {

// Raised when a GUI object is touched off the main thread.
class EControlThread : public Exception {
public:
    using Exception::Exception;
};

// A system colour (0x80000000 + index) as the palette role that stands for it,
// with the colour group; false for an RGB colour or an unknown index.
bool SystemColorRole(TColor color, QPalette::ColorRole* role, QPalette::ColorGroup* group = nullptr);
// An RGB colour (0x00BBGGRR) or a system colour resolved through the application palette.
QColor ColorToQColor(TColor color, const QPalette* palette = nullptr);
TColor QColorToColor(const QColor& color);

// Font names the forms use, mapped to installed fonts.
void InstallFontSubstitutions();
// A settings font as a Qt font: positive sizes are points, negative ones pixels at 96 dpi.
QFont FontToQFont(const TFont& font);
void QFontToFont(const QFont& qfont, TFont& font);

// Once per process, before the first control: font substitutions and the default
// application font ("MS Sans Serif" 8 as the forms expect).
void InitControlLayer();

// Loads Qt's image-format plug-ins on a worker thread, returned running (wait for it before
// the application ends): the first picture read without a named format (a toolbar's
// extension button) would otherwise load all of them on the GUI thread.
std::unique_ptr<QThread> StartImageFormatLoad();

// Makes a top-level widget's native window (as its show() does first) and its drawing buffer at
// the widget's size, and faults the buffer's pages in on a worker thread, returned running
// (wait for it before the application ends); null when the platform draws into no memory
// buffer. The first paint of a large window spent milliseconds on those page faults.
std::unique_ptr<QThread> StartDrawingBufferPrefault(QWidget* window);

// Every control and item carries an int32 Tag; plain Qt objects keep it as a dynamic property.
int32_t GetTag(const QObject* object);
void SetTag(QObject* object, int32_t tag);

// The class name the option search and the localization editor know a control by:
// the control's "ControlClassName" class info, else its meta-object class name.
QString ControlClassName(const QObject* object);

// The caption of the window a control sits in: the title of the nearest of it and its
// parents that has one (a child window inside the MDI area has one, its frames none).
QString WindowCaptionOf(const QWidget* widget);
// A question a window asks, led by that window's caption ("Query Builder - [db]: ...").
QString QuestionOfWindow(const QWidget* widget, const QString& question);

// Raises EControlThread unless called on the application's thread.
void CheckMainThread(const char* where);

// The objects of a guarded list that still exist, in order.
template <typename T>
QList<T*> LiveObjects(const QList<QPointer<T>>& list)
{
    QList<T*> out;
    out.reserve(list.size());
    for (const QPointer<T>& p : list)
        if (p)
            out.append(p.data());
    return out;
}

// The widget given its parent and object name; answers the widget.
template <typename T>
T* Named(QWidget* parent, const char* name, T* widget)
{
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The object given its object name, made with its parent; answers the object.
template <typename T>
T* Named(const char* name, T* object)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The layout without margins; answers the layout.
template <typename T> T* Unpadded(T* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A vertical box filling the page, 4 pixels in from its edges.
QVBoxLayout* PageColumn(QWidget* page);

// Makes the widget a child of the panel that fills it and shows it; a panel without a
// layout gets a vertical box without margins.
void PutIntoPanel(QWidget* panel, QWidget* widget);

// The application's hint timing (ms).
constexpr int HintPause = 500;
constexpr int HintHidePause = 2500;

} // namespace harlock
