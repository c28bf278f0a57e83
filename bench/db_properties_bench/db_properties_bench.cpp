// db_properties_bench [--strict] DB: the ms from opening the database properties dialog on a
// connected registration of DB ("host:/path", created when missing) to its filled Info page,
// and beside it the ms of `fbstat -h` (gstat) on the same database. Median of seven rounds
// each, the two taken in turn; goal: the dialog within twice the header read. With --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchRegistration.h"
#include "servers/DatabasePropertiesF.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace harlock;

namespace {

constexpr int kRounds = 7;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int arg = 1;
    const bool strict = argc > arg && QByteArray(argv[arg]) == "--strict";
    if (strict)
        ++arg;
    if (argc <= arg) {
        std::fprintf(stderr, "usage: db_properties_bench [--strict] DB\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[arg]);
    try {
        bench::TBenchProgram program;
        {
            TpFIBDatabase create;
            bench::openOrCreate(create, connection);
        }
        std::unique_ptr<TIFDatabase> db = bench::connectedRegistration(connection);

        const QString gstat = QStandardPaths::findExecutable(QStringLiteral("fbstat")).isEmpty()
                                  ? QStringLiteral("gstat")
                                  : QStringLiteral("fbstat");
        // The rounds alternate, so a busy machine weighs on both sides alike.
        std::vector<double> dialog;
        std::vector<double> load;
        std::vector<double> header;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            {
                TfmDatabaseProperties properties;
                const qint64 built = timer.nsecsElapsed();
                properties.SetDatabase(db.get());
                load.push_back(double(timer.nsecsElapsed() - built) / 1e6);
                if (properties.InfoText(QStringLiteral("Page size")).isEmpty())
                    throw std::runtime_error("the Info page stayed empty");
                dialog.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            QProcess process;
            timer.restart();
            process.start(gstat, {QStringLiteral("-h"), connection});
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                throw std::runtime_error("gstat -h failed");
            header.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double ms = Median(dialog);
        const double gstatMs = Median(header);
        std::printf("properties dialog to filled Info page: %.1f ms\n", ms);
        std::printf("  of which reading and showing the values: %.1f ms\n", Median(load));
        std::printf("%s -h: %.1f ms\n", qPrintable(gstat), gstatMs);
        std::printf("ratio: %.2f (goal <= 2)\n", gstatMs > 0 ? ms / gstatMs : 0.0);
        db->Disconnect();
        FreeAppSettings();
        return strict && ms > 2 * gstatMs ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db_properties_bench: %s\n", e.what());
        return 1;
    }
}
