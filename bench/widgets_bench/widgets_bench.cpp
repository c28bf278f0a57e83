// Control layer figures: a form with the main window's bars created, laid out and
// painted, and the bar layout saved to and loaded from the registry store.
// Usage: widgets_bench <store file> [repetitions=20]
// Prints the median ms of each figure with its goal.
#include "bench/common/BenchTiming.h"
#include "tests/widgets/helpers/MainFormFixture.h"

#include "widgets/core/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace harlock;
using namespace harlock::testing;

void TreeListFigures(int reps);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: widgets_bench <store file> [repetitions]\n");
        return 2;
    }
    InitControlLayer();
    const QString store = QString::fromLocal8Bit(argv[1]);
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(store + QLatin1String(suffix));
    const QString path = QStringLiteral("Software\\Tolv\\Harlock\\Forms\\MainForm\\Bars");

    std::vector<double> paint, save, load;
    // The first form also pays for loading the icon theme index and fonts: reported apart.
    double first = 0;
    for (int i = 0; i <= reps; ++i) {
        QElapsedTimer t;
        t.start();
        MainFormFixture f = BuildMainForm();
        f.Form->show();
        QCoreApplication::processEvents();
        QPixmap canvas(f.Form->size());
        QPainter painter(&canvas);
        f.Form->render(&painter);
        painter.end();
        (i == 0 ? first : paint.emplace_back()) = bench::ms(t);

        t.restart();
        f.Manager->SaveToRegistry(path, store);
        save.push_back(bench::ms(t));

        MainFormFixture g = BuildMainForm();
        g.Form->show();
        QCoreApplication::processEvents();
        t.restart();
        if (!g.Manager->LoadFromRegistry(path, store)) {
            std::fprintf(stderr, "layout not found\n");
            return 1;
        }
        QCoreApplication::processEvents();
        load.push_back(bench::ms(t));
        delete g.Form;
        delete f.Form;
        QCoreApplication::processEvents();
    }
    std::printf("main form with bars, first paint in a fresh process: %.1f ms (goal <= 300)\n", first);
    std::printf("main form with bars, created, laid out and painted: %.1f ms median of %d (goal <= 300)\n",
                bench::median(paint), reps);
    std::printf("bar layout save (5 bars): %.2f ms median of %d (goal <= 50)\n", bench::median(save), reps + 1);
    std::printf("bar layout load (5 bars): %.2f ms median of %d (goal <= 50)\n", bench::median(load), reps + 1);
    TreeListFigures(reps);
    return 0;
}
