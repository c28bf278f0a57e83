// Writing the HTML report of a database at a quarter and at full size, against the time the
// extractor takes for the definitions of the same objects.
//
//   html_report_bench [--strict] <host:/database path> [--create]
//
// The database is the one `read_tables_bench --create` makes (500 tables); --create makes it
// when it has none yet. The quarter is a database of 125 such tables beside it
// ("<path>.quarter.fdb", made when missing). Each size prints the report's seconds and
// milliseconds per object page and the extraction's seconds. The full size runs once more
// through the wizard's worker without a window (on its own copy of the registration, with
// its stop checks): goal within 1.1x of the direct run; with --strict a missed goal exits
// 1. The login comes from ISC_USER and ISC_PASSWORD.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "ddl/IBExtractMetadata.h"
#include "reports/HTMLReportRunner.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

using E = THTMLReportEnums;

THTMLReportSettings Settings(const QString& folder)
{
    THTMLReportSettings settings;
    settings.Folder = folder;
    for (auto kind : {E::moDomain, E::moTable, E::moView, E::moProcedure, E::moTrigger,
                      E::moGenerator, E::moException, E::moIndex, E::moForeignKey, E::moCheck,
                      E::moRole})
        settings.ObjectTypes.set(kind);
    return settings;
}

// The worker's run, best of three.
double MeasureWorker(const QString& connection)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir folder;
        std::unique_ptr<TIFDatabase> db = connectedRegistration(connection);
        THTMLReportThread thread(nullptr, nullptr, Settings(folder.path()));
        thread.CopyDatabase(db.get());
        if (thread.DatabaseCopy)
            thread.DatabaseCopy->moveToThread(&thread);
        QElapsedTimer timer;
        timer.start();
        thread.start();
        thread.wait();
        const double seconds = timer.nsecsElapsed() / 1e9;
        db->Disconnect();
        if (thread.Result().Failed)
            throw std::runtime_error(thread.Result().Error.toStdString());
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The direct run, best of three.
double MeasureDirect(const QString& connection)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir folder;
        std::unique_ptr<TIFDatabase> db = connectedRegistration(connection);
        QElapsedTimer timer;
        timer.start();
        const THTMLReportResult result = RunHTMLReport(db.get(), Settings(folder.path()));
        const double seconds = timer.nsecsElapsed() / 1e9;
        db->Disconnect();
        if (result.Failed)
            throw std::runtime_error(result.Error.toStdString());
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void Measure(const char* label, const QString& connection)
{
    QTemporaryDir folder;
    THTMLReportSettings settings;
    settings.Folder = folder.path();
    for (auto kind : {E::moDomain, E::moTable, E::moView, E::moProcedure, E::moTrigger,
                      E::moGenerator, E::moException, E::moIndex, E::moForeignKey, E::moCheck,
                      E::moRole})
        settings.ObjectTypes.set(kind);
    std::unique_ptr<TIFDatabase> db = connectedRegistration(connection);
    QElapsedTimer timer;
    timer.start();
    const THTMLReportResult result = RunHTMLReport(db.get(), settings);
    const double report = timer.nsecsElapsed() / 1e9;
    db->Disconnect();
    if (result.Failed)
        throw std::runtime_error(result.Error.toStdString());

    db = connectedRegistration(connection);
    timer.restart();
    TIFMetaData extractor;
    extractor.SetDatabase(db.get());
    extractor.ExtractAll = true;
    extractor.Charset = ctUtf8;
    extractor.WriteByteOrderMark = false;
    extractor.AddToSequence = false;
    extractor.SelectAllObjects(false);
    QBuffer script;
    script.open(QIODevice::WriteOnly);
    extractor.ExtractMetadata(&script);
    const double extract = timer.nsecsElapsed() / 1e9;
    db->Disconnect();

    std::printf("%s objects %d\n", label, result.Total);
    std::printf("%s report seconds %.3f\n", label, report);
    std::printf("%s report ms per object %.3f\n", label,
                result.Total ? report * 1000 / result.Total : 0.0);
    std::printf("%s extraction seconds %.3f (%lld bytes)\n", label, extract,
                static_cast<long long>(script.size()));
    std::printf("%s report / extraction %.2f\n", label, extract > 0 ? report / extract : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures are written through QImage.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool strict = false;
    if (argc > 1 && QByteArray(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: html_report_bench [--strict] <host:/database path> [--create]\n");
        return 2;
    }
    bool met = true;
    const QString connection = QString::fromLocal8Bit(argv[1]);
    QString quarter = connection;
    if (quarter.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive))
        quarter.chop(4);
    quarter += QLatin1String(".quarter.fdb");
    try {
        if (argc > 2 && QByteArray(argv[2]) == "--create")
            createBenchTables(connection, 500);
        createBenchTables(quarter, 125);
        Measure("quarter", quarter);
        Measure("full", connection);
        const double direct = MeasureDirect(connection);
        const double worker = MeasureWorker(connection);
        const double ratio = direct > 0 ? worker / direct : 0.0;
        std::printf("full direct seconds %.3f\n", direct);
        std::printf("full worker seconds %.3f\n", worker);
        std::printf("full worker / direct %.2f (goal 1.10)\n", ratio);
        met = ratio <= 1.1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
