/*
 * Gives child forms one interface over two window styles: sub-windows of an MDI area, or top-level
 * windows of the main window. FArea decides the style, and FrameOf turns a form into the widget
 * that carries its state and bounds. AddChild comes first, since it sets up that frame and
 * installs the event filter that turns closing, and in free style activation, into signals. In MDI
 * style, activation comes from the area's own signal instead.
 */
#include "widgets/core/ChildHost.h"

#include "widgets/core/Controls.h"
#include "widgets/core/WindowState.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace harlock {

QList<QRect> CascadeBounds(const QRect& area, int count, int step)
{
    QList<QRect> out;
    if (count <= 0)
        return out;
    // The windows share one size, reduced so that the last still ends at the area's edge: 800x600
    // with 3 windows and step 20 gives 760x560 at offsets 0, 20 and 40.
    QRect r = area;
    r.setRight(r.right() - step * (count - 1));
    r.setBottom(r.bottom() - step * (count - 1));
    for (int i = 0; i < count; ++i) {
        out.append(r);
        r.translate(step, step);
    }
    return out;
}

QList<QRect> TileBounds(const QRect& area, int count, bool horizontal)
{
    QList<QRect> out;
    int start = horizontal ? area.top() : area.left();
    const int end = horizontal ? area.bottom() + 1 : area.right() + 1;
    for (int k = 0; k < count; ++k) {
        // Dividing what is left by the windows still to come spreads the rounding: 100 pixels for
        // 3 windows give 33, 33 and 34, with no gap at the end.
        const int size = (end - start) / (count - k);
        if (horizontal)
            out.append(QRect(area.left(), start, area.width(), size));
        else
            out.append(QRect(start, area.top(), size, area.height()));
        start += size;
    }
    return out;
}

TChildHost::TChildHost(QWidget* mainWindow, QMdiArea* mdiArea) : QObject(mainWindow), FMain(mainWindow), FArea(mdiArea)
{
    if (mdiArea)
        connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // The area passes nullptr when no sub-window is active any more; nothing is emitted
            // then.
            for (QWidget* c : Children())
                if (sub && subWindowOf(c) == sub) {
                    emit ChildActivated(c);
                    break;
                }
        });
}

QMdiSubWindow* TChildHost::subWindowOf(const QWidget* form) const
{
    // A free form's parent is the main window, so the cast yields nullptr; callers use that to
    // tell the two styles apart.
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

QWidget* TChildHost::FrameOf(const QWidget* form) const
{
    if (QMdiSubWindow* sub = subWindowOf(form))
        return sub;
    return const_cast<QWidget*>(form);
}

void TChildHost::AddChild(QWidget* form)
{
    if (!form || Contains(form))
        return;
    FChildren.append(form);
    if (FArea) {
        QMdiSubWindow* sub = FArea->addSubWindow(form);
        // Qt sets this on the sub-window it creates. With it cleared, closing just hides the
        // frame, and the form inside survives to be shown again.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->installEventFilter(this);
        sub->move(1, 1);
    } else {
        // A top-level window owned by the main window: it stays above it and goes with it.
        form->setParent(FMain, Qt::Window);
        form->installEventFilter(this);
    }
}

void TChildHost::RemoveChild(QWidget* form)
{
    FChildren.removeAll(form);
    // Also drops entries whose forms were destroyed in the meantime.
    FChildren.removeAll(nullptr);
    if (!form)
        return;
    form->removeEventFilter(this);
    if (QMdiSubWindow* sub = subWindowOf(form)) {
        sub->removeEventFilter(this);
        // The form is a child of the sub-window and would be deleted with it, so it is detached
        // first. deleteLater() keeps the sub-window alive when this is called during its own close
        // event.
        form->setParent(nullptr);
        FArea->removeSubWindow(sub);
        sub->deleteLater();
    }
}

QList<QWidget*> TChildHost::Children() const
{
    return LiveObjects(FChildren);
}

bool TChildHost::Contains(const QWidget* form) const
{
    for (const QPointer<QWidget>& c : FChildren)
        if (c == form)
            return true;
    return false;
}

void TChildHost::ShowChild(QWidget* form)
{
    if (QMdiSubWindow* sub = subWindowOf(form)) {
        // Form and sub-window each have their own hidden flag, so showing the frame alone could
        // leave it empty.
        form->show();
        sub->show();
    } else if (form) {
        form->show();
    }
}

void TChildHost::ActivateChild(QWidget* form)
{
    if (QMdiSubWindow* sub = subWindowOf(form)) {
        if (sub->isMinimized())
            sub->showNormal();
        FArea->setActiveSubWindow(sub);
    } else if (form) {
        if (form->isMinimized())
            form->showNormal();
        form->raise();
        form->activateWindow();
    }
}

void TChildHost::CloseChild(QWidget* form)
{
    if (QMdiSubWindow* sub = subWindowOf(form))
        sub->close();
    else if (form)
        form->close();
}

int FrameWindowState(const QWidget* frame)
{
    // A window can carry the minimized and maximized flags at once; it then counts as minimized.
    return frame->isMinimized() ? wsMinimized : frame->isMaximized() ? wsMaximized : wsNormal;
}

void ShowFrameInState(QWidget* frame, int state, bool showHidden)
{
    switch (state) {
    case wsMinimized:
        frame->showMinimized();
        break;
    case wsMaximized:
        frame->showMaximized();
        break;
    default:
        if (showHidden || frame->isVisible())
            frame->showNormal();
        else
            frame->setWindowState(Qt::WindowNoState);
        break;
    }
}

int TChildHost::ChildState(const QWidget* form) const
{
    const QWidget* frame = FrameOf(form);
    return frame ? FrameWindowState(frame) : wsNormal;
}

void TChildHost::SetChildState(QWidget* form, int state)
{
    // With true, setting the normal state also shows a hidden child.
    if (QWidget* frame = FrameOf(form))
        ShowFrameInState(frame, state, true);
}

QRect TChildHost::ChildBounds(const QWidget* form) const
{
    const QWidget* frame = FrameOf(form);
    return frame ? frame->geometry() : QRect();
}

void TChildHost::SetChildBounds(QWidget* form, const QRect& bounds)
{
    if (QWidget* frame = FrameOf(form))
        frame->setGeometry(bounds);
}

void TChildHost::SetChildCaption(QWidget* form, const QString& caption)
{
    if (!form)
        return;
    form->setWindowTitle(caption);
    if (QMdiSubWindow* sub = subWindowOf(form))
        sub->setWindowTitle(caption);
}

QString TChildHost::ChildCaption(const QWidget* form) const
{
    return form ? form->windowTitle() : QString();
}

void TChildHost::SetChildIcon(QWidget* form, const QIcon& icon)
{
    if (!form)
        return;
    form->setWindowIcon(icon);
    if (QMdiSubWindow* sub = subWindowOf(form))
        sub->setWindowIcon(icon);
}

QRect TChildHost::ChildArea() const
{
    // The viewport's rectangle starts at (0, 0), in the coordinates that sub-windows are placed
    // in.
    if (FArea)
        return FArea->viewport()->rect();
    const QScreen* screen = FMain && FMain->screen() ? FMain->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int TChildHost::CaptionHeight() const
{
    QStyle* style = FArea ? FArea->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight);
}

void TChildHost::Cascade(const QList<QWidget*>& forms)
{
    QList<QWidget*> shown;
    for (QWidget* f : forms)
        if (f && ChildState(f) != 1)
            shown.append(f);
    const QList<QRect> bounds = CascadeBounds(ChildArea(), int(shown.size()), CaptionHeight());
    for (int i = 0; i < shown.size(); ++i) {
        // State before bounds: leaving the maximized state restores the old normal geometry, which
        // would overwrite bounds set earlier. Activating in list order leaves the last form on
        // top.
        SetChildState(shown[i], wsNormal);
        SetChildBounds(shown[i], bounds[i]);
        ActivateChild(shown[i]);
    }
}

void TChildHost::tile(const QList<QWidget*>& forms, bool horizontal)
{
    QList<QWidget*> shown;
    for (QWidget* f : forms)
        if (f && ChildState(f) != 1)
            shown.append(f);
    const QList<QRect> bounds = TileBounds(ChildArea(), int(shown.size()), horizontal);
    for (int i = 0; i < shown.size(); ++i) {
        // The same order of state and bounds as in Cascade, but tiles do not overlap, so no form
        // needs activating.
        SetChildState(shown[i], wsNormal);
        SetChildBounds(shown[i], bounds[i]);
    }
}

void TChildHost::TileHorizontal(const QList<QWidget*>& forms)
{
    tile(forms, true);
}

void TChildHost::TileVertical(const QList<QWidget*>& forms)
{
    tile(forms, false);
}

bool TChildHost::eventFilter(QObject* watched, QEvent* event)
{
    // The watched object is the sub-window in MDI style and the form in free style.
    const bool activate = event->type() == QEvent::WindowActivate && !FArea;
    const bool close = event->type() == QEvent::Close;
    if (activate || close) {
        // The filter runs before the frame handles the event, so ChildClosed goes out while the
        // close is still under way. A listener must not delete the frame outright; RemoveChild
        // defers that.
        for (QWidget* c : Children())
            if (watched == FrameOf(c)) {
                if (activate)
                    emit ChildActivated(c);
                else
                    emit ChildClosed(c);
                break;
            }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace harlock
