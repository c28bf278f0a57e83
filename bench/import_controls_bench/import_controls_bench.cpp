// import_controls_bench [--strict]: the wide-string grid over a sparse store of
// 1,000,000 x 50 cells beside a plain QTableView over a model that answers the same texts:
// milliseconds per full-screen paint and per page step through 1,000 screens. Then the
// text viewer's load of a 1 MB and a 50 MB file. Each figure is the median of three runs.
// With --strict a missed goal exits 1: the grid within 1.5x the table view, the 50 MB load
// within 1.2x the 1 MB one.
#include "bench/common/BenchTiming.h"
#include "dataio/controls/Sorrel3Grid.h"
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "importkit/base/Sorrel3WideStringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace harlock;

namespace {

// Fills one sparse text store, lets a draw grid and a Qt table view read it in their own ways, and
// drives both through the same scroll steps. main takes the page length from the grid, runs
// TimeGrid and TimeTable in turn, and compares the medians of the TFigures they return. The viewer
// figures come last: WriteText makes the files in a temporary directory and TimeLoad opens them.
// The store must outlive the model, which holds only a reference to it.
constexpr int kRows = 1000000;
constexpr int kCols = 50;
constexpr int kScreens = 1000;
constexpr int kRuns = 3;

class TStoreModel : public QAbstractTableModel {
public:
    explicit TStoreModel(const TTolvWideStringGrid& store) : FStore(store) {}
    int rowCount(const QModelIndex& = {}) const override { return FStore.RowCount(); }
    int columnCount(const QModelIndex& = {}) const override { return FStore.ColCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles get an invalid QVariant, so the view uses its own defaults for font, colour
        // and alignment.
        if (role != Qt::DisplayRole)
            return {};
        // Cells takes the column first and the row second.
        return FStore.Cells(index.column(), index.row());
    }

private:
    const TTolvWideStringGrid& FStore;
};

struct TFigures {
    double Paint = 0;
    double Page = 0;
};

TFigures TimeGrid(TTolvWideStringDrawGrid& grid, int screenRows)
{
    TFigures f;
    QElapsedTimer t;
    t.start();
    // repaint paints before it returns, while update would only queue a paint event and leave the
    // clock with nothing to measure.
    grid.viewport()->repaint();
    f.Paint = bench::ms(t);
    t.restart();
    for (int i = 0; i < kScreens; ++i) {
        // Rows count from 1 here and from 0 in TimeTable: with screenRows 28 and i = 2 the grid
        // goes to row 57 and the table to 56.
        grid.SetTopLeft(1, 1 + i * screenRows);
        grid.viewport()->repaint();
    }
    f.Page = bench::ms(t) / kScreens;
    // Back to the top, so that the next run's Paint figure is taken on the same screen.
    grid.SetTopLeft(1, 1);
    return f;
}

TFigures TimeTable(QTableView& view, int screenRows)
{
    TFigures f;
    QElapsedTimer t;
    t.start();
    view.viewport()->repaint();
    f.Paint = bench::ms(t);
    t.restart();
    for (int i = 0; i < kScreens; ++i) {
        // The scroll bar's value is a row number only while the view scrolls per item, not per
        // pixel.
        view.verticalScrollBar()->setValue(i * screenRows);
        view.viewport()->repaint();
    }
    f.Page = bench::ms(t) / kScreens;
    view.verticalScrollBar()->setValue(0);
    return f;
}

QString WriteText(const QTemporaryDir& dir, const char* name, qint64 bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const QByteArray line = "0001  Ann Lee       2026-12-31     125.00  a remark on the line\r\n";
    QByteArray block;
    while (block.size() < (1 << 20))
        block += line;
    // Only whole blocks are written, so a file comes out slightly larger than asked. A block
    // passes 1 MiB by less than one line, hence 1 << 20 gives one block and 50LL << 20 gives
    // fifty.
    for (qint64 written = 0; written < bytes; written += block.size())
        f.write(block);
    return path;
}

double TimeLoad(const QString& path)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        // Each run gets a new viewer, built before the clock starts and destroyed after it is
        // read, so only LoadFromFile is timed.
        TSorrel3TXTViewer viewer;
        QElapsedTimer t;
        t.start();
        viewer.LoadFromFile(path);
        runs.push_back(bench::ms(t));
    }
    return bench::median(runs);
}

} // namespace

int main(int argc, char** argv)
{
    const bool strict = argc > 1 && std::strcmp(argv[1], "--strict") == 0;
    // Qt reads the platform name when QApplication is constructed, so this must come first. A
    // value already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    TTolvWideStringGrid store;
    store.SetColCount(kCols);
    store.SetRowCount(kRows);
    // 40 rows for each of 1,000 screens fill rows 0 to 39,999. That covers the walk while a screen
    // shows 40 rows or fewer; 700 pixels at the table's 24 per row make about 29. Every second
    // column is filled, so the paints meet empty cells too.
    const int filledRows = 40 * kScreens;
    for (int r = 0; r < filledRows; ++r)
        for (int c = 0; c < kCols; c += 2)
            store.SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));

    TTolvWideStringDrawGrid grid(&store);
    grid.resize(1000, 700);
    grid.show();
    TStoreModel model(store);
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->setDefaultSectionSize(64);
    view.verticalHeader()->setDefaultSectionSize(24);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.resize(1000, 700);
    view.show();
    // Lets the pending show and layout events run before the visible row count is read. The lower
    // bound of 1 keeps the page step from being zero, which would repaint one screen 1,000 times.
    QApplication::processEvents();
    const int screenRows = std::max(1, grid.VisibleRowCount());

    std::vector<double> gp, gs, tp, ts;
    for (int i = 0; i < kRuns; ++i) {
        const TFigures g = TimeGrid(grid, screenRows);
        const TFigures t = TimeTable(view, screenRows);
        gp.push_back(g.Paint);
        gs.push_back(g.Page);
        tp.push_back(t.Paint);
        ts.push_back(t.Page);
    }
    const double gridPaint = bench::median(gp), gridPage = bench::median(gs);
    const double viewPaint = bench::median(tp), viewPage = bench::median(ts);
    std::printf("wide-string grid paint: %.3f ms (table view %.3f ms)\n", gridPaint, viewPaint);
    std::printf("wide-string grid page step: %.3f ms (table view %.3f ms)\n", gridPage, viewPage);

    QTemporaryDir dir;
    const double small = TimeLoad(WriteText(dir, "small.txt", 1 << 20));
    const double large = TimeLoad(WriteText(dir, "large.txt", 50LL << 20));
    std::printf("viewer load 1 MB: %.3f ms, 50 MB: %.3f ms\n", small, large);

    bool ok = true;
    if (gridPage > 1.5 * viewPage || gridPaint > 1.5 * viewPaint) {
        std::printf("MISSED: the grid is slower than 1.5x the table view\n");
        ok = false;
    }
    // The floor of 0.5 ms keeps timer noise from deciding: a small load of 0.1 ms gives a limit of
    // 0.6 ms, not 0.12 ms.
    if (large > 1.2 * std::max(small, 0.5)) {
        std::printf("MISSED: the 50 MB load is over 1.2x the 1 MB one\n");
        ok = false;
    }
    return strict && !ok ? 1 : 0;
}
