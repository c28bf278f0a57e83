// Gallery pages of the design canvas: a small model of boxes at two zooms, with a rubber band
// and a move frame in progress.
#include "designer/canvas/vDBDesignWindow.h"
#include "tests/designer/TestObjects.h"
#include "tests/gallery/Gallery.h"

#include <QCoreApplication>
#include <QMouseEvent>

using namespace harlock;
using namespace harlock::testing;

namespace {

// The canvas owns its model (a child object, freed after the canvas left it).
TvDBDesignWindow* canvas(int zoom)
{
    // The function ignores its arguments, so the sheet bounds come out the same whatever the print
    // options say. It is set globally, not per window, and stays in force after this page is
    // built.
    SetvDBDPrintLayoutFunc([](TvDBDCustomModelPage*, const TPrintOptions&, bool) {
        return TvDBDPrintLayout{3, 3, 420, 300};
    });
    auto* window = new TvDBDesignWindow;
    window->setObjectName(QStringLiteral("Main"));
    window->resize(640, 480);
    auto* model = new TvDBDCustomModel(window);
    TvDBDCustomModelPage* page = model->NewPage();
    model->SetCurrentPage(page);
    page->Options()->SetSnapToGrid(false);
    const struct {
        int x, y, w, h;
        TColor color;
        const char* text;
    } boxes[] = {
        {40, 40, 160, 90, 0xE0F0FF, "CUSTOMER"},
        {300, 60, 140, 120, 0xE0FFE0, "ORDERS"},
        {120, 220, 200, 70, 0xFFE8E0, "PRODUCT"},
        {480, 260, 120, 160, 0xC0FFFF, "NOTE"},
    };
    for (const auto& b : boxes) {
        TTestBox* box = AddBox(page, b.x, b.y, b.w, b.h, QString::fromLatin1(b.text));
        box->SetBrushColor(b.color);
    }
    // The page is filled before the window gets the model, and the zoom comes after that.
    window->SetModel(model);
    window->SetZoom(zoom);
    return window;
}

// Sends one event straight to the viewport and returns when it has been handled, so calls can be
// chained as a gesture. The button is the one that changed and buttons are those held: a move
// passes NoButton with LeftButton, a release the reverse.
void mouse(TvDBDesignWindow* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    QWidget* vp = w->viewport();
    QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &e);
}

} // namespace

HARLOCK_GALLERY_PAGE("DesignCanvas", "zoom-100-grid-bounds", [] { return canvas(100); });
HARLOCK_GALLERY_PAGE("DesignCanvas", "zoom-25", [] { return canvas(25); });
HARLOCK_GALLERY_PAGE(
    "DesignCanvas", "rubber-band", [] { return canvas(100); },
    [](QWidget* w) {
        auto* c = static_cast<TvDBDesignWindow*>(w);
        // At zoom 100 the point (20, 200) is left of every box, the leftmost starting at x 40, so
        // the press hits empty canvas and starts a band, not a move.
        mouse(c, QEvent::MouseButtonPress, QPoint(20, 200), Qt::LeftButton, Qt::LeftButton);
        mouse(c, QEvent::MouseMove, QPoint(30, 210), Qt::NoButton, Qt::LeftButton);
        // The band now runs from (20, 200) to (360, 330) and encloses PRODUCT, which spans 120 to
        // 320 by 220 to 290. No release follows, so it is still open when the page is shown.
        mouse(c, QEvent::MouseMove, QPoint(360, 330), Qt::NoButton, Qt::LeftButton);
    });
HARLOCK_GALLERY_PAGE(
    "DesignCanvas", "move-frame", [] { return canvas(100); },
    [](QWidget* w) {
        auto* c = static_cast<TvDBDesignWindow*>(w);
        c->Page()->Objects(1)->SetSelected(true);
        mouse(c, QEvent::MouseButtonPress, QPoint(80, 80), Qt::LeftButton, Qt::LeftButton);
        mouse(c, QEvent::MouseButtonRelease, QPoint(80, 80), Qt::LeftButton, Qt::NoButton);
        // The click on CUSTOMER can replace the selection, so the other box is selected again
        // before the drag begins.
        c->Page()->Objects(1)->SetSelected(true);
        mouse(c, QEvent::MouseButtonPress, QPoint(80, 80), Qt::LeftButton, Qt::LeftButton);
        mouse(c, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton, Qt::LeftButton);
        // The drag ends 70 right and 90 down of its start at (80, 80), again without a release,
        // which leaves the frame visible.
        mouse(c, QEvent::MouseMove, QPoint(150, 170), Qt::NoButton, Qt::LeftButton);
    });
