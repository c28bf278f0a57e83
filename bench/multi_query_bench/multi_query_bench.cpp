// multi_query_bench [N]: a statement of N UNION members (default 20), each with one derived
// table and one condition subquery, given to the multi-query builder and written back. Prints
// the best of five SetSQL and GetSQL runs in ms at N and at 5, and their ratios.
#include "platform/db/MemData.h"
#include "bench/common/BenchSetGet.h"
#include "querybuilder/QBWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace harlock;

namespace {

QString Statement(int members)
{
    QStringList parts;
    for (int i = 1; i <= members; ++i)
        parts << QStringLiteral("SELECT O.ID, D%1.QTY FROM ORDERS O INNER JOIN (SELECT I.ORDER_ID, I.QTY FROM ITEMS I "
                                "WHERE I.QTY > %1) D%1 ON (O.ID = D%1.ORDER_ID) WHERE O.CUST_ID IN "
                                "(SELECT C.ID FROM CUSTOMERS C WHERE C.NAME LIKE 'N%1%')")
                     .arg(i);
    return parts.join(QStringLiteral(" UNION ALL "));
}

using TTimes = bench::TSetGetTimes;

TTimes Measure(int members)
{
    std::map<QString, std::unique_ptr<TdxMemData>> tables;
    auto add = [&](const QString& name, const QStringList& columns) {
        auto data = std::make_unique<TdxMemData>();
        for (const QString& c : columns)
            data->FieldDefs().Add(c, ftInteger, 0);
        tables[name] = std::move(data);
    };
    add(QStringLiteral("ORDERS"), {"ID", "CUST_ID", "AMOUNT"});
    add(QStringLiteral("ITEMS"), {"ORDER_ID", "QTY"});
    add(QStringLiteral("CUSTOMERS"), {"ID", "NAME"});
    add(QStringLiteral("DERIVED"), {"ORDER_ID", "QTY"});
    TFullQueryBuilder builder;
    builder.resize(900, 600);
    builder.OnGetTableFieldsW = [&](const QString& name, TDataSet*& data) {
        const bool derived = name.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
        auto it = tables.find(derived ? QStringLiteral("DERIVED") : name.toUpper());
        data = it == tables.end() ? nullptr : it->second.get();
    };
    const QString text = Statement(members);
    TTimes best{1e18, 1e18};
    for (int run = 0; run < 5; ++run) {
        // The events of the run before are handled, as the program's event loop would.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        builder.SetSQL(text);
        best.Set = std::min(best.Set, timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QString written = builder.GetSQL();
        best.Get = std::min(best.Get, timer.nsecsElapsed() / 1e6);
        if (builder.QueryCount() != members * 3 || written.isEmpty()) {
            std::fprintf(stderr, "unexpected queries: %d\n", builder.QueryCount());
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
    const int members = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const TTimes small = Measure(5);
    const TTimes large = Measure(members);
    bench::printSetGetFigures(5, small, members, large);
    return 0;
}
