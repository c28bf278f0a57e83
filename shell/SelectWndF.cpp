/*
 * Pops up a list of windows and returns the index the user stops on. Prepare copies the actions,
 * sizes the list and moves the highlight one step from the start index; Execute then runs it
 * modally. While it is open, key presses move FSelectedIndex, releasing Ctrl accepts the dialog,
 * and paintEvent draws rows and highlight from the same state.
 */
#include "shell/SelectWndF.h"

#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>

namespace harlock {

namespace {

// A QPointer, so it turns null by itself when ShowWindowSwitcher deletes the dialog.
QPointer<TfmSelectWnd> gSwitcher;

} // namespace

TfmSelectWnd::TfmSelectWnd(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmSelectWnd"));
    setWindowTitle(QStringLiteral("Window List"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(144, 176);
}

bool TfmSelectWnd::Prepare(int startIndex, const QList<QAction*>& windowsBar, bool backwards)
{
    if (windowsBar.isEmpty())
        return false;
    FBar = windowsBar;
    FSelectedIndex = startIndex;
    FItemCount = int(windowsBar.size());
    const QFontMetrics fm(font());
    int widest = 0;
    for (QAction* a : windowsBar)
        widest = std::max(widest, fm.horizontalAdvance(a->text()));
    // The 28 pixels leave room for the icon, as text starts at x 25. Three rows give a height of 3
    // * 21 + 4 = 67.
    setFixedSize(std::max(widest + 28, 150), FItemCount * kRowHeight + 4);
    // startIndex is the window to leave, so the highlight steps off it at once: of 3 windows,
    // start 2 going forward gives 0.
    if (backwards)
        SelectPrevious();
    else
        SelectNext();
    return true;
}

int TfmSelectWnd::Execute(int startIndex, const QList<QAction*>& windowsBar, bool backwards)
{
    if (!Prepare(startIndex, windowsBar, backwards))
        return -1;
    exec();
    // The result of exec() plays no part: the highlighted index is returned however the list was
    // closed.
    return FSelectedIndex;
}

void TfmSelectWnd::SelectNext()
{
    if (FItemCount <= 0)
        return;
    // Wraps from the last row to the first; a start index of -1 or one past the end also lands on
    // 0.
    FSelectedIndex = FSelectedIndex + 1 >= FItemCount || FSelectedIndex < 0 ? 0 : FSelectedIndex + 1;
    update();
}

void TfmSelectWnd::SelectPrevious()
{
    if (FItemCount <= 0)
        return;
    FSelectedIndex = FSelectedIndex <= 0 || FSelectedIndex > FItemCount ? FItemCount - 1 : FSelectedIndex - 1;
    update();
}

void TfmSelectWnd::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Qt reports Shift+Tab as Key_Backtab on its own or as Tab with the Shift modifier, so
        // both forms step backwards.
        if (event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier))
            SelectPrevious();
        else
            SelectNext();
        event->accept();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

void TfmSelectWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Any key released with Ctrl no longer held closes the list.
    Qt::KeyboardModifiers mods = event->modifiers();
    // The modifiers of this event may still include Ctrl although Ctrl is the key being released,
    // so it is removed by hand.
    if (event->key() == Qt::Key_Control)
        mods &= ~Qt::ControlModifier;
    if (!(mods & Qt::ControlModifier)) {
        accept();
        return;
    }
    TBaseForm::keyReleaseEvent(event);
}

void TfmSelectWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    for (int i = 0; i < FItemCount && i < FBar.size(); ++i) {
        const int y = i * kRowHeight + 4;
        QAction* a = FBar[i];
        const int image = a->property("ImageIndex").isValid() ? a->property("ImageIndex").toInt() : -1;
        // An image list picture comes first, then the action's own icon; with neither, the row
        // shows text alone.
        if (FImages && image >= 0)
            p.drawPixmap(4, y, FImages->Icon(image).pixmap(16, 16));
        else if (!a->icon().isNull())
            p.drawPixmap(4, y, a->icon().pixmap(16, 16));
        p.drawText(QRect(25, y, width() - 25, kRowHeight), Qt::AlignLeft | Qt::AlignTop, a->text());
    }
    if (FSelectedIndex >= 0 && FSelectedIndex < FItemCount) {
        // Row 1 is framed from y 22 to 42, and row 2 starts at 43, so neighbouring frames do not
        // overlap.
        const QRect r(QPoint(1, FSelectedIndex * kRowHeight + 1), QPoint(width() - 2, FSelectedIndex * kRowHeight + 21));
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Shadow));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

int ShowWindowSwitcher(int startIndex, const QList<QAction*>& windowsBar, bool backwards)
{
    if (windowsBar.isEmpty())
        return -1;
    auto* dialog = new TfmSelectWnd(QApplication::activeWindow());
    gSwitcher = dialog;
    const int result = dialog->Execute(startIndex, windowsBar, backwards);
    delete dialog;
    return result;
}

TfmSelectWnd* ActiveWindowSwitcher()
{
    return gSwitcher;
}

} // namespace harlock
