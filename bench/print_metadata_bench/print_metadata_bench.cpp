// The composite metadata report of 100 and of 400 tables written to a PDF: the preparation
// in the report worker, then the layout and the pages on the GUI thread.
//
//   print_metadata_bench <host:/database path> [--create]
//
// The database is the one `read_tables_bench --create` makes (500 tables BT_0 ...); --create
// makes it when it has none yet. Each size prints the seconds of the preparation and of the
// PDF, the milliseconds per table, and the longest stall of the GUI thread's event loop
// while the worker prepared. The login comes from ISC_USER and ISC_PASSWORD.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/IBFRModule.h"
#include "reports/PrintMetadataRun.h"
#include "reports/ReportLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

double Measure(int tables, const QString& connection)
{
    std::unique_ptr<TIFDatabase> db = connectedRegistration(connection);
    auto module = std::make_unique<TdmIBFastRep>();
    for (int t = 0; t < tables; ++t)
        module->AddObjectToPrint(QStringLiteral("BT_%1").arg(t), nkTable, 127);
    TMetadataReportJob job(std::move(module), db.get());

    // The event loop's longest gap while the worker runs.
    QElapsedTimer beat;
    qint64 stall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, beat.restart());
    });
    QEventLoop loop;
    bool made = false;
    QObject::connect(&job, &TMetadataReportJob::Finished, &loop, [&](bool ok) {
        made = ok;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    beat.start();
    ticker.start();
    job.Start();
    loop.exec();
    ticker.stop();
    const double prepare = timer.nsecsElapsed() / 1e9;
    if (!made)
        throw std::runtime_error(job.Failure().toStdString());

    QTemporaryDir folder;
    timer.restart();
    const int pages = job.Report()->WritePdf(folder.filePath(QStringLiteral("report.pdf")));
    const double pdf = timer.nsecsElapsed() / 1e9;
    db->Disconnect();

    const double perTable = (prepare + pdf) * 1000 / tables;
    std::printf("%d tables pages %d\n", tables, pages);
    std::printf("%d tables preparation seconds %.3f\n", tables, prepare);
    std::printf("%d tables pdf seconds %.3f\n", tables, pdf);
    std::printf("%d tables ms per table %.3f\n", tables, perTable);
    std::printf("%d tables longest gui stall ms %lld\n", tables, static_cast<long long>(stall));
    return perTable;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_metadata_bench <host:/database path> [--create]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    try {
        if (argc > 2 && QByteArray(argv[2]) == "--create")
            createBenchTables(connection, 500);
        const double small = Measure(100, connection);
        const double large = Measure(400, connection);
        std::printf("ms per table 400 / 100 %.2f\n", small > 0 ? large / small : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
