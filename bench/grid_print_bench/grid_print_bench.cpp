// grid_print_bench ROWS: the grid's print report over a 10-column result of ROWS
// rows in memory. Prints the ms of the grid's own load of the rows and, in the
// same run, the ms to build the report (the rows walked into the report link and
// laid out on A4 pages), with the pages it gave and its ratio to the load, and
// the ms to print every page to a PDF file.
#include "bench/common/BenchTiming.h"
#include "platform/db/MemData.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace harlock;

namespace {

void fill(TdxMemData& ds, int rows)
{
    ds.AddField(QStringLiteral("ID"), ftInteger);
    for (int c = 1; c < 10; ++c)
        ds.AddField(QStringLiteral("COL%1").arg(c), c % 3 == 0 ? ftInteger : ftString, 20);
    ds.Open();
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        values = {QVariant(), r + 1};
        for (int c = 1; c < 10; ++c)
            values << (c % 3 == 0 ? QVariant(r * c) : QVariant(QStringLiteral("Text %1.%2").arg(r).arg(c)));
        ds.AppendRecord(values);
    }
}

bool waitFor(const std::function<bool()>& done, int ms = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grid_print_bench ROWS\n");
        return 2;
    }
    const int rows = std::max(1, std::atoi(argv[1]));
    TdxMemData ds;
    fill(ds, rows);

    std::vector<double> loads, builds, prints;
    int pages = 0;
    QTemporaryDir dir;
    for (int run = 0; run < 3; ++run) {
        TGridControl grid;
        grid.resize(1200, 800);
        grid.show();
        TGridView* view = grid.RootLevel()->Add()->CreateView(gvkTable);
        view->SetGridMode(false);
        QElapsedTimer t;
        t.start();
        view->SetDataSet(&ds);
        if (!waitFor([&] { return view->RecordCount() >= rows && !view->Loading(); })) {
            std::fprintf(stderr, "the grid did not load the rows\n");
            return 1;
        }
        loads.push_back(bench::ms(t));

        QPdfWriter pdf(dir.filePath(QStringLiteral("report.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        t.restart();
        std::unique_ptr<TGridReportLink> link = MakeGridReportLink(view, TGridReportLinkOptions());
        link->Layout(painter, painter.viewport());
        builds.push_back(bench::ms(t));
        pages = link->PageCount();
        painter.end();
        t.restart();
        PrintDocumentToPdf(*link, dir.filePath(QStringLiteral("printed.pdf")));
        prints.push_back(bench::ms(t));
        view->SetDataSet(nullptr);
    }
    const double load = bench::median(loads), build = bench::median(builds);
    std::printf("rows: %d\n", rows);
    std::printf("grid load ms: %.1f\n", load);
    std::printf("report build ms: %.1f (%d pages)\n", build, pages);
    std::printf("report build / load: %.2f\n", load > 0 ? build / load : 0.0);
    std::printf("report printed to PDF ms: %.1f\n", bench::median(prints));
    return 0;
}
