// report_designer_bench [--strict] [OBJECTS]: an offscreen report designer on a report of
// OBJECTS memos (default 2,000) in bands of 100 on an A3 landscape page. Times the first
// paint of a 1,600 x 1,000 view of the page (the glyphs rasterised beforehand) and 60 drag steps of 100 selected memos (one
// step: a grid step of the selection and a synchronous repaint of the view); in the same
// run a plain widget paints the same rectangles and texts. Goals: both figures within 2x
// of the plain widget's, and a drag step under 16 ms; with --strict a missed goal exits 1.
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace harlock;

namespace {

constexpr int kPerBand = 100;
constexpr int kColumns = 10;
constexpr double kMemoWidth = 150, kMemoHeight = 18;
constexpr int kSteps = 60;
const QSize kView(1600, 1000);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The same rectangles and texts with a bare painter.
class TPlainWidget : public QWidget {
public:
    std::vector<QRectF> Rects;
    std::vector<QString> Texts;
    QFont Font;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setFont(Font);
        const QRectF view(rect());
        for (size_t i = 0; i < Rects.size(); ++i) {
            if (!view.intersects(Rects[i]))
                continue;
            p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
            p.drawRect(Rects[i]);
            p.setPen(Qt::black);
            p.drawText(Rects[i].adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Texts[i]);
        }
    }
};

double TimeRender(QWidget* widget, QImage& target)
{
    QElapsedTimer t;
    t.start();
    target.fill(Qt::gray);
    widget->render(&target, QPoint(), QRegion(QRect(QPoint(0, 0), kView)));
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    int argi = 1;
    if (argc > argi && QByteArray(argv[argi]) == "--strict") {
        strict = true;
        ++argi;
    }
    const int count = argc > argi ? std::max(100, std::atoi(argv[argi])) : 2000;

    TfrxReport report;
    TfrxComponent* page = report.Root().AddObject(QStringLiteral("TfrxReportPage"), QStringLiteral("Page1"));
    TfrxPageSettings settings;
    settings.PaperSize = 8;
    settings.Landscape = true;
    settings.Apply(*page);
    TPlainWidget plain;
    const int bands = (count + kPerBand - 1) / kPerBand;
    for (int b = 0, n = 0; b < bands; ++b) {
        TfrxComponent* band = page->AddObject(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData%1").arg(b + 1));
        band->SetPropFloat(QStringLiteral("Height"), (kPerBand / kColumns) * kMemoHeight);
        for (int i = 0; i < kPerBand && n < count; ++i, ++n) {
            TfrxComponent* memo = band->AddObject(QStringLiteral("TfrxMemoView"), QStringLiteral("Memo%1").arg(n + 1));
            memo->SetPropFloat(QStringLiteral("Left"), (i % kColumns) * kMemoWidth);
            memo->SetPropFloat(QStringLiteral("Top"), (i / kColumns) * kMemoHeight);
            memo->SetPropFloat(QStringLiteral("Width"), kMemoWidth);
            memo->SetPropFloat(QStringLiteral("Height"), kMemoHeight);
            memo->SetProp(QStringLiteral("Text"), QStringLiteral("[Q.\"FIELD_%1\"]").arg(n + 1));
        }
    }
    TfrxDesigner designer;
    designer.resize(kView + QSize(300, 40));
    designer.SetReport(&report);
    designer.show();
    QApplication::processEvents();
    TfrxDesignerCanvas* canvas = designer.Canvas();
    for (const auto& band : page->Objects)
        for (const auto& memo : band->Objects) {
            plain.Rects.push_back(canvas->ObjectRect(*memo));
            plain.Texts.push_back(memo->Prop(QStringLiteral("Text")));
        }
    // The memos' own font, so that both sides draw the same glyphs.
    plain.Font = frxFont(*page->Objects.front()->Objects.front());
    plain.resize(kView);

    QImage target(kView, QImage::Format_RGB32);
    // The glyphs are rasterised once beforehand, for neither side to pay for the other.
    {
        QPainter warm(&target);
        warm.setFont(plain.Font);
        for (const QString& text : plain.Texts)
            warm.drawText(QPointF(0, 20), text);
    }
    // The first widget render of the process sets up what every later one shares; a blank
    // widget pays for it, so that each side's first paint is its own.
    {
        QWidget blank;
        blank.resize(kView);
        TimeRender(&blank, target);
    }
    const double designerFirst = TimeRender(canvas, target);
    const double plainFirst = TimeRender(&plain, target);

    // A hundred memos of the first band dragged right and back, a grid step at a time.
    QList<TfrxComponent*> selection;
    for (const auto& memo : page->Objects.front()->Objects)
        selection << memo.get();
    designer.Select(selection);
    std::vector<double> drag, plainDrag;
    designer.BeginDrag();
    for (int s = 0; s < kSteps; ++s) {
        const double dx = (s / 10) % 2 == 0 ? designer.GridSize() : -designer.GridSize();
        QElapsedTimer t;
        t.start();
        designer.MoveSelection(dx, 0);
        target.fill(Qt::gray);
        canvas->render(&target, QPoint(), QRegion(QRect(QPoint(0, 0), kView)));
        drag.push_back(t.nsecsElapsed() / 1e6);
        for (size_t i = 0; i < size_t(selection.size()); ++i)
            plain.Rects[i].translate(dx, 0);
        plainDrag.push_back(TimeRender(&plain, target));
    }
    designer.EndDrag();

    const double dm = Median(drag), pm = Median(plainDrag);
    const bool firstMet = designerFirst <= 2 * plainFirst;
    const bool dragMet = dm <= 2 * pm;
    const bool frameMet = dm < 16;
    std::printf("objects: %d\n", count);
    std::printf("first paint: designer %.2f ms, plain widget %.2f ms, ratio %.2f (goal <= 2.0): %s\n", designerFirst,
                plainFirst, plainFirst > 0 ? designerFirst / plainFirst : 0, firstMet ? "met" : "missed");
    std::printf("drag step of %d objects: designer median %.2f ms, plain widget %.2f ms, ratio %.2f (goal <= 2.0): %s\n",
                int(selection.size()), dm, pm, pm > 0 ? dm / pm : 0, dragMet ? "met" : "missed");
    std::printf("drag step against 16 ms: %s\n", frameMet ? "within" : "over");
    return (firstMet && dragMet && frameMet) || !strict ? 0 : 1;
}
