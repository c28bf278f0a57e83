// deptree_bench N: the dependency tree view's layout and paint of a generated graph of N
// nodes (three children each, a tenth of them reaching an item expanded elsewhere, a few
// cycles back up), beside drawing the same rectangles and elbow lines with a bare
// QPainter. Both paint the whole drawing page by page over one 1024 x 1024 image. Prints
// milliseconds (median of 5; the first run, which fills the view's per-caption text caches,
// is printed too) and the ratio.
#include "bench/common/BenchTiming.h"
#include "subeditors/ImgObjDepTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

constexpr int PageSize = 1024;

QString Name(int i)
{
    return QStringLiteral("OBJECT_%1").arg(i, 5, 10, QLatin1Char('0'));
}

void Generate(TImgObjDepTreeView& view, int n)
{
    // Node i depends on 3i+1 … 3i+3.
    for (int i = 0; i < n; ++i)
        for (int c = 3 * i + 1; c <= 3 * i + 3 && c < n; ++c)
            view.AddLink(Name(c), 2, 2, Name(i));
    // A tenth of the inner nodes also depend on their neighbour's first child, which then
    // shows a second time (repeated, without children) one level deeper.
    const int inner = n / 3;
    for (int i = 1; i + 1 < inner; i += 10)
        if (3 * (i + 1) + 1 < n)
            view.AddLink(Name(3 * (i + 1) + 1), 2, 2, Name(i));
    // A few cycles: a deep node back to an ancestor.
    for (int i = n - 1; i > n - 6 && i > 0; --i)
        view.AddLink(Name((i - 1) / 3), 2, 2, Name(i));
}

template <class Paint>
void PaintPages(const QSize& content, QImage& page, Paint paint)
{
    for (int y = 0; y < content.height(); y += PageSize)
        for (int x = 0; x < content.width(); x += PageSize) {
            QPainter painter(&page);
            paint(painter, QPoint(x, y));
        }
}

void Bare(const TDepTreeLayout& layout, QPainter& painter, const QPoint& offset)
{
    const QRect clip(offset, QSize(PageSize, PageSize));
    painter.setPen(Qt::black);
    for (const TDepConnector& c : layout.Connectors()) {
        if (!QRect(c.Start, c.End).normalized().adjusted(-12, -4, 12, 4).intersects(clip))
            continue;
        const QPoint a = c.Start - offset, b = c.End - offset;
        const int mid = c.MiddleX - offset.x();
        const QPoint line[4] = {a, QPoint(mid, a.y()), QPoint(mid, b.y()), b};
        painter.drawPolyline(line, 4);
    }
    painter.setBrush(Qt::white);
    for (const TDepNode& node : layout.Nodes())
        if (node.Rect.intersects(clip))
            painter.drawRect(node.Rect.translated(-offset).adjusted(0, 0, -1, -1));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    TImgObjDepTreeView view;
    view.resize(800, 600);
    Generate(view, n);
    QImage page(PageSize, PageSize, QImage::Format_RGB32);
    page.fill(Qt::white);
    std::vector<double> ours, bare, layouts;
    for (int run = 0; run < 5; ++run) {
        view.SetRootItem(nullptr);
        QElapsedTimer t;
        t.start();
        view.SetRootByName(Name(0), 2);
        const double layout = bench::ms(t);
        int w = 0, h = 0;
        view.GetContentSize(w, h);
        PaintPages(QSize(w, h), page, [&](QPainter& p, const QPoint& o) { view.PaintTo(p, o); });
        ours.push_back(bench::ms(t));
        layouts.push_back(layout);
        t.restart();
        PaintPages(QSize(w, h), page, [&](QPainter& p, const QPoint& o) { Bare(view.Layout(), p, o); });
        bare.push_back(bench::ms(t));
    }
    int w = 0, h = 0;
    view.GetContentSize(w, h);
    const double o = bench::median(ours), b = bench::median(bare);
    std::printf("nodes %d shown %d content %dx%d\n", n, int(view.Layout().Nodes().size()), w, h);
    std::printf("layout ms %.2f\n", bench::median(layouts));
    std::printf("layout+paint ms %.2f (first run, before the per-caption caches: %.2f)\n", o, ours.front());
    std::printf("bare paint ms %.2f\n", b);
    std::printf("ratio %.2f\n", b > 0 ? o / b : 0.0);
    return 0;
}
