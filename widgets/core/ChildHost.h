#pragma once

#include <QIcon>
#include <QMdiArea>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMdiSubWindow;

namespace harlock {

// A window frame's state as a TWindowState.
int FrameWindowState(const QWidget* frame);
// Shows the frame minimized, maximized or normal (a TWindowState); normal shows a hidden
// frame only with showHidden, else it only drops the minimized or maximized state.
void ShowFrameInState(QWidget* frame, int state, bool showHidden);

// Where child windows live, fixed for the run: inside the main window's MDI area, or as
// free top-level windows owned by the main window (free style places windows absolutely,
// which X11 allows and Wayland does not; MDI works everywhere).
class TChildHost : public QObject {
    Q_OBJECT
public:
    // mdiArea: the MDI client of the main window (MDI style); nullptr for free style.
    TChildHost(QWidget* mainWindow, QMdiArea* mdiArea);

    bool IsMDI() const { return FArea != nullptr; }
    QMdiArea* MdiArea() const { return FArea; }
    QWidget* MainWindow() const { return FMain; }

    // Takes a form as a child window (MDI children start at left 1, top 1).
    void AddChild(QWidget* form);
    // Lets the form go (it is not deleted).
    void RemoveChild(QWidget* form);
    QList<QWidget*> Children() const;
    bool Contains(const QWidget* form) const;

    void ShowChild(QWidget* form);
    void ActivateChild(QWidget* form);
    void CloseChild(QWidget* form);
    // A TWindowState.
    int ChildState(const QWidget* form) const;
    void SetChildState(QWidget* form, int state);
    // Outer bounds: in MDI area coordinates for MDI children, screen coordinates otherwise.
    QRect ChildBounds(const QWidget* form) const;
    void SetChildBounds(QWidget* form, const QRect& bounds);
    void SetChildCaption(QWidget* form, const QString& caption);
    QString ChildCaption(const QWidget* form) const;
    void SetChildIcon(QWidget* form, const QIcon& icon);
    // The window frame the child is shown in (the sub-window in MDI style, the form otherwise).
    QWidget* FrameOf(const QWidget* form) const;
    // The area children are placed in: the MDI client, or the available screen area.
    QRect ChildArea() const;
    // Height of a window caption: the cascading step.
    int CaptionHeight() const;

    // Cascade: each window one caption height right and down of the previous, all of the
    // size of the area less (n-1) steps. Tiles: the area split evenly, one above the other
    // (horizontal) or side by side; minimized windows take no place and are not counted.
    void Cascade(const QList<QWidget*>& forms);
    void TileHorizontal(const QList<QWidget*>& forms);
    void TileVertical(const QList<QWidget*>& forms);

signals:
    void ChildActivated(QWidget* form);
    void ChildClosed(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiSubWindow* subWindowOf(const QWidget* form) const;
    void tile(const QList<QWidget*>& forms, bool horizontal);

    QPointer<QWidget> FMain;
    QPointer<QMdiArea> FArea;
    QList<QPointer<QWidget>> FChildren;
};

// The bounds of cascading n windows in area with the given step.
QList<QRect> CascadeBounds(const QRect& area, int count, int step);
// The bounds of tiling n windows: one above the other (horizontal) or side by side.
QList<QRect> TileBounds(const QRect& area, int count, bool horizontal);

} // namespace harlock
