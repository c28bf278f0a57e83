// query_control_bench [N]: a SELECT of N tables joined in a chain, 20 columns each and two
// output columns per table, given to the query control and written back. Prints the best of
// five runs of SetSQL up to a painted diagram and of GetSQL, in ms, at 10 and at N (default
// 40), their ratios and whether the goals hold (N within 4.5 times of 10, SetSQL at N under
// 200 ms).
#include "platform/db/MemData.h"
#include "bench/common/BenchSetGet.h"
#include "querybuilder/QBWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

constexpr int kColumns = 20;

QString Statement(int tables)
{
    QStringList columns;
    QString from = QStringLiteral("T1 A1");
    for (int t = 1; t <= tables; ++t) {
        columns << QStringLiteral("A%1.C1").arg(t) << QStringLiteral("A%1.C%2").arg(t).arg(2 + t % (kColumns - 2));
        if (t > 1)
            from += QStringLiteral(" INNER JOIN T%1 A%1 ON (A%2.C0 = A%1.C0)").arg(t).arg(t - 1);
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
}

using TTimes = bench::TSetGetTimes;

TTimes Measure(int tables)
{
    TdxMemData data;
    for (int c = 0; c < kColumns; ++c)
        data.FieldDefs().Add(QStringLiteral("C%1").arg(c), c == 0 ? ftInteger : ftString, 20);
    TCustomQueryBuilder builder;
    builder.resize(1000, 700);
    builder.OnGetTableFieldsW = [&](const QString&, TDataSet*& dataSet) { dataSet = &data; };
    builder.show();
    const QString text = Statement(tables);
    TTimes best{1e18, 1e18};
    for (int run = 0; run < 5; ++run) {
        QCoreApplication::processEvents();
        builder.Clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        builder.SetSQL(text);
        builder.WorkArea()->viewport()->repaint();
        best.Set = std::min(best.Set, timer.nsecsElapsed() / 1e6);
        timer.restart();
        QString written = builder.GetSQL();
        best.Get = std::min(best.Get, timer.nsecsElapsed() / 1e6);
        // The text alone takes well under a millisecond: more runs for a steady figure.
        for (int again = 0; again < 20; ++again) {
            timer.restart();
            written = builder.GetSQL();
            best.Get = std::min(best.Get, timer.nsecsElapsed() / 1e6);
        }
        if (builder.WorkArea()->BoxCount() != tables || builder.WorkArea()->Links().size() != tables - 1
            || written.isEmpty()) {
            std::fprintf(stderr, "unexpected diagram: %d boxes, %d links\n", builder.WorkArea()->BoxCount(),
                         int(builder.WorkArea()->Links().size()));
            std::exit(1);
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    Measure(10); // warms the caches and the font machinery
    const TTimes small = Measure(10);
    const TTimes large = Measure(tables);
    const double setRatio = large.Set / std::max(small.Set, 1e-6);
    const double getRatio = large.Get / std::max(small.Get, 1e-6);
    bench::printSetGetFigures(10, small, tables, large);
    std::printf("SetSQL ratio goal (<= 4.5): %s\n", setRatio <= 4.5 ? "met" : "missed");
    std::printf("GetSQL ratio goal (<= 4.5): %s\n", getRatio <= 4.5 ? "met" : "missed");
    std::printf("SetSQL N=%d under 200 ms: %s\n", tables, large.Set < 200 ? "met" : "missed");
    return 0;
}
