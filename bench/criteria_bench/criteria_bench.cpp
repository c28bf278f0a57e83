// criteria_bench [N]: a WHERE of N conditions in nested groups (groups of five, every other
// group holding a group of two). Times the condition panel's reload with a full paint at N
// and at N / 10 (default N = 1000, so 100 and 1000), and a scroll through all rows at N, one
// page at a time, with the longest repaint.
#include "querybuilder/QBCriterionPanel.h"
#include "sqlparse/qb/QBIBParser.h"
#include "sqlparse/qb/QBParser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

QString WhereText(int n)
{
    QStringList groups;
    int made = 0;
    for (int g = 0; made < n; ++g) {
        QStringList members;
        for (int i = 0; i < 5 && made < n; ++i, ++made)
            members << QStringLiteral("T.F%1 = %2").arg(made % 20).arg(made);
        if (g % 2 == 1 && made + 2 <= n) {
            members << QStringLiteral("(T.A BETWEEN %1 AND %2 AND T.B IS NULL)").arg(made).arg(made + 1);
            made += 2;
        }
        groups << u'(' + members.join(QStringLiteral(" OR ")) + u')';
    }
    return QStringLiteral("SELECT T.A FROM T WHERE ") + groups.join(QStringLiteral(" AND "));
}

double ReloadAndPaint(TQBCriterionPanel& panel, TQBSelectParser& parser, int n)
{
    parser.ParseText(WhereText(n));
    QElapsedTimer timer;
    timer.start();
    panel.Reload();
    panel.viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    TQBIBSelectParser parser;
    TQBCriterionPanel panel(nullptr, TQBCriterionPanel::ckWhere);
    panel.SetParser(&parser);
    panel.Initialize();
    panel.resize(900, 600);
    panel.show();
    QApplication::processEvents();

    // Best of three, after a warm-up.
    auto best = [&](int count) {
        ReloadAndPaint(panel, parser, count);
        double fastest = 1e9;
        for (int i = 0; i < 3; ++i)
            fastest = std::min(fastest, ReloadAndPaint(panel, parser, count));
        return fastest;
    };
    const double small = best(n / 10);
    const double large = best(n);
    std::printf("reload+paint N=%d: %.2f ms\n", n / 10, small);
    std::printf("reload+paint N=%d: %.2f ms\n", n, large);
    std::printf("ratio: %.1f (goal within 12)\n", large / std::max(small, 0.001));

    QScrollBar* bar = panel.verticalScrollBar();
    double longest = 0;
    double total = 0;
    int paints = 0;
    for (int y = 0; y <= bar->maximum(); y += panel.viewport()->height() / 2) {
        bar->setValue(y);
        QElapsedTimer timer;
        timer.start();
        panel.viewport()->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        total += ms;
        ++paints;
    }
    std::printf("scroll N=%d: %d repaints, mean %.2f ms, longest %.2f ms (goal under 16)\n", n, paints,
                total / std::max(paints, 1), longest);
    std::printf("rows: %d\n", int(panel.VisibleRows().size()));
    return 0;
}
