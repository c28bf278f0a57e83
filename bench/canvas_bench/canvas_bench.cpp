// canvas_bench [BOXES]: a 1,600 x 1,000 design canvas showing BOXES boxes of 10 text rows
// (default 500) and as many connectors. Times 200 scroll frames at 100 % and a Ctrl+wheel zoom
// sweep from the fit zoom to 200 %, one frame being one synchronous repaint of the viewport;
// in the same run a plain QPainter loop draws the same rectangles, lines and texts of each
// frame. Prints the median and the worst frame of both and the goals: median within 1.5x and
// worst within 2x of the plain loop's, and the worst against 16 ms.
#include "designer/canvas/vDBDesignWindow.h"
#include "designer/core/vDBDConnector.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace harlock;

namespace {

constexpr int kRows = 10;
constexpr int kRowHeight = 16;
constexpr int kBoxWidth = 140;
constexpr int kScrollFrames = 200;
const QSize kCanvas(1600, 1000);

// A box of a caption and ten text rows.
class TBenchBox : public TvDBDComplexFloatObject {
public:
    using TvDBDComplexFloatObject::TvDBDComplexFloatObject;
};

// Lays out one text row for a box still standing at 0,0; main moves the box once its rows exist.
// OnBeforeChange is cleared first, so that none of the setters below runs with that hook.
TvDBDRectObject* Row(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* box, int y,
                     const QString& text)
{
    auto* row = TvDBDFloatObject::New<TvDBDRectObject>(page, box);
    row->OnBeforeChange = nullptr;
    row->SetRectL(TvDBDRect(0, y, kBoxWidth, y + kRowHeight));
    row->SetTextRectL(TvDBDRect(4, y + 1, kBoxWidth - 4, y + kRowHeight - 1));
    row->SetText(text);
    row->SetVisible(true);
    return row;
}

QPoint Place(int i)
{
    return QPoint(20 + (i % 25) * 200, 20 + (i / 25) * 240);
}

// Takes a copy, because sorting must not reorder the caller's samples. An even count gives the
// upper of the two middle values: of 200 frames, the 101st smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The same picture drawn with a bare painter: boxes, rows, texts and the routes.
struct TPlain {
    std::vector<QRect> Boxes;
    std::vector<std::vector<QPoint>> Routes;
    QImage Target{kCanvas, QImage::Format_RGB32};

    // Scales model coordinates by zoom percent, cuts them to whole pixels, then subtracts origin.
    // At zoom 150 and origin 0,0 a box at 220,20 of 140 x 176 lands at 330,30 with 210 x 264, and
    // its row 1 starts at y 54.
    void Frame(int zoom, const QPoint& origin)
    {
        QPainter p(&Target);
        p.fillRect(Target.rect(), Qt::white);
        const double s = zoom / 100.0;
        QFont font(QStringLiteral("DejaVu Sans"));
        // Qt takes no pixel size below 1, and a small zoom cuts to 0: zoom 5 gives 0.6.
        font.setPixelSize(std::max(1, int(12 * s)));
        p.setFont(font);
        const QRect view(origin, kCanvas);
        p.setPen(Qt::darkBlue);
        for (const auto& route : Routes) {
            std::vector<QPoint> d;
            for (const QPoint& q : route)
                d.push_back(QPoint(int(q.x() * s), int(q.y() * s)) - origin);
            p.drawPolyline(d.data(), int(d.size()));
        }
        p.setPen(Qt::black);
        for (const QRect& b : Boxes) {
            const QRect d(QPoint(int(b.left() * s), int(b.top() * s)) - origin,
                          QSize(int(b.width() * s), int(b.height() * s)));
            if (!d.intersects(QRect(QPoint(0, 0), kCanvas)))
                continue;
            for (int r = 0; r <= kRows; ++r) {
                const QRect rr(d.left(), d.top() + int(r * kRowHeight * s), d.width(),
                               int(kRowHeight * s));
                p.fillRect(rr, QColor(0xFF, 0xF8, 0xE0));
                p.drawRect(rr);
                p.drawText(rr.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                           r == 0 ? QStringLiteral("TABLE") : QStringLiteral("COLUMN_%1").arg(r));
            }
        }
    }
};

// The verdicts compare with the multiplied plain time, so they hold without a division; only the
// printed ratio needs the test for 0. A median of 3.0 ms beside 2.0 ms prints 1.50 and is met.
void Report(const char* name, const std::vector<double>& canvas, const std::vector<double>& plain)
{
    const double cm = Median(canvas), cw = Worst(canvas), pm = Median(plain), pw = Worst(plain);
    std::printf("%s canvas: median %.2f ms, worst %.2f ms (%zu frames)\n", name, cm, cw,
                canvas.size());
    std::printf("%s plain loop: median %.2f ms, worst %.2f ms\n", name, pm, pw);
    std::printf("%s median ratio %.2f (goal <= 1.5): %s\n", name, pm > 0 ? cm / pm : 0,
                cm <= 1.5 * pm ? "met" : "missed");
    std::printf("%s worst ratio %.2f (goal <= 2.0): %s\n", name, pw > 0 ? cw / pw : 0,
                cw <= 2.0 * pw ? "met" : "missed");
    std::printf("%s worst frame %.2f ms against 16 ms: %s\n", name, cw,
                cw <= 16.0 ? "within" : "over");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this must come before
    // it. A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With a single box the connector would join it to itself, hence at least two. An argument
    // that is not a number reads as 0 and becomes 2.
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 500;

    TvDBDesignWindow window;
    window.resize(kCanvas);
    auto* model = new TvDBDCustomModel(&window);
    model->UndoDisabled = true;
    TvDBDCustomModelPage* page = model->NewPage();
    model->SetCurrentPage(page);
    // The plain loop draws no grid, so the canvas must not either if the times are to compare.
    page->Options()->SetSnapToGrid(false);
    page->Options()->SetDrawGrid(false);
    TPlain plain;
    std::vector<TBenchBox*> boxes;
    for (int i = 0; i < count; ++i) {
        auto* box = TvDBDFloatObject::New<TBenchBox>(page, nullptr);
        box->OnBeforeChange = nullptr;
        Row(page, box, 0, QStringLiteral("TABLE_%1").arg(i));
        for (int r = 1; r <= kRows; ++r)
            Row(page, box, r * kRowHeight, QStringLiteral("COLUMN_%1").arg(r));
        box->MoveTo(Place(i));
        box->SetVisible(true);
        boxes.push_back(box);
        plain.Boxes.push_back(QRect(Place(i), QSize(kBoxWidth, (kRows + 1) * kRowHeight)));
    }
    // A second pass, as a connector needs both its boxes in place. The modulo closes the ring: the
    // last connector ends at box 0.
    for (int i = 0; i < count; ++i) {
        auto* c = TvDBDFloatObject::New<TvDBDConnector>(page, nullptr);
        c->OnBeforeChange = nullptr;
        c->SetSource(boxes[size_t(i)]);
        c->SetDest(boxes[size_t((i + 1) % count)]);
        c->SetVisible(true);
        plain.Routes.push_back(c->Points());
    }
    window.SetModel(model);
    window.show();
    QApplication::processEvents();
    QWidget* viewport = window.viewport();

    QElapsedTimer timer;
    // repaint() paints before it returns, where update() would only queue, so the timer covers the
    // paint. The plain loop then reads the window's present zoom and origin to draw the same view.
    auto frame = [&](std::vector<double>& canvasTimes, std::vector<double>& plainTimes) {
        timer.start();
        viewport->repaint();
        canvasTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        plain.Frame(window.Zoom(), QPoint(window.OriginX(), window.OriginY()));
        plainTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    };

    // Scrolling at 100 %.
    window.SetZoom(100);
    std::vector<double> scrollCanvas, scrollPlain;
    for (int i = 0; i < kScrollFrames; ++i) {
        // Twenty steps of 37 one way and twenty back, a round trip made five times in 200 frames.
        window.ScrollBy(0, i % 40 < 20 ? 37 : -37);
        frame(scrollCanvas, scrollPlain);
    }
    Report("scroll", scrollCanvas, scrollPlain);

    // Ctrl+wheel from the fit zoom up to 200 %.
    window.ZoomToFit();
    std::vector<double> zoomCanvas, zoomPlain;
    const QPointF at(kCanvas.width() / 2.0, kCanvas.height() / 2.0);
    // guard ends the sweep if the zoom stops rising below 200. If the fit zoom is 200 or more
    // already, no frame is taken and Report prints zeros.
    for (int guard = 0; window.Zoom() < 200 && guard < 200; ++guard) {
        // A delta of 120 is one wheel notch. sendEvent returns after the event is handled and
        // before frame starts its timer, so the wheel handling itself is not in the figures.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        frame(zoomCanvas, zoomPlain);
    }
    Report("zoom", zoomCanvas, zoomPlain);
    std::printf("objects: %d boxes of %d rows, %d connectors\n", count, kRows, count);
    return 0;
}
