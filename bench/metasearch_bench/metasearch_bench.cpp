// The metadata search's walk over a whole database against `isql -x` of the same database,
// and the GUI thread's longest stall while an offscreen search window takes the hits of a
// text found in every table.
//
//   metasearch_bench [--strict] DB TEXT [--create N] [--runs N]
//
// DB is host:/path; --create gives a database without tables the extraction schema of N
// tables (each with 2 indices, a foreign key and a trigger). The walk is timed from the
// worker's start to its end message, isql -x as a whole process, in turn N times (default 3);
// the medians are compared (goal: the walk within 1.5x of isql -x). The window's search is
// of "XT_", which every table's definition holds (goal: no stall over 100 ms). With --strict
// a missed goal exits 1. The login comes from ISC_USER and ISC_PASSWORD (isql reads them too).

#include "bench/common/BenchProgram.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/ExtractSchema.h"
#include "reports/search/IBMetaSearchF.h"
#include "reports/search/SearchMetadataThread.h"
#include "sqleditor/FindTextF.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace harlock;
using namespace harlock::bench;

namespace {

// Takes the worker's events: counts the hits and quits the loop at the end message.
class TEndWatch : public QObject {
public:
    QEventLoop Loop;
    QElapsedTimer Timer;
    double EndedMs = -1;
    int Hits = 0;
    QString Error;

protected:
    bool event(QEvent* event) override
    {
        auto* e = TakeMessageEvent<TMetaSearchEvent>(event);
        if (!e)
            return QObject::event(event);
        if (e->Msg == WM_METASEARCHFOUND) {
            ++Hits;
        } else if (e->WParam == TMetaSearchEvent::mspEnded) {
            EndedMs = ms(Timer);
            Error = e->Text;
            Loop.quit();
        }
        return true;
    }
};

TSearchInfo Request(const QString& text)
{
    TSearchInfo request;
    request.FindText = text;
    return request;
}

// Seconds of the worker's walk from its start to its end message.
double Walk(TIFDatabase* database, const QString& text, int& hits)
{
    TEndWatch watch;
    TIBSearchMetadataThread thread(&watch, database, Request(text), 1);
    // A thread that ends without the end message (a failed connect) ends the loop too.
    QObject::connect(&thread, &QThread::finished, &watch.Loop, [&] {
        QCoreApplication::sendPostedEvents(&watch);
        watch.Loop.quit();
    }, Qt::QueuedConnection);
    watch.Timer.start();
    thread.Start();
    watch.Loop.exec();
    thread.WaitFor();
    QCoreApplication::sendPostedEvents(&watch);
    if (watch.EndedMs < 0)
        throw std::runtime_error("the search ended without its end message");
    if (!watch.Error.isEmpty())
        throw std::runtime_error("the search failed: " + watch.Error.toStdString());
    hits = watch.Hits;
    return watch.EndedMs / 1000;
}

double Isql(const QString& connection)
{
    QProcess isql;
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), connection});
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb -x failed: " + isql.readAllStandardError().toStdString());
    return ms(timer) / 1000;
}

struct TWindowRun {
    double Seconds = 0;
    double Stall = 0;
    int Objects = 0;
};

// The window's search of text to its end, the event loop watched meanwhile.
TWindowRun WindowSearch(TIFDatabase* database, const QString& text)
{
    FindInfo() = Request(text);
    MetaSearchOptions().Database = database;
    TStallMeter meter;
    QElapsedTimer timer;
    timer.start();
    meter.Start();
    QPointer<TfmIBMetaSearch> window = ShowMetaSearch();
    meter.Mark();
    if (!window)
        throw std::runtime_error("no search window");
    while (window && !window->Finished() && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    TWindowRun run;
    run.Stall = meter.Stop();
    run.Seconds = ms(timer) / 1000;
    if (!window || !window->Finished())
        throw std::runtime_error("the window's search did not end");
    if (!window->FinalMessage().isEmpty() && !window->FoundAny())
        throw std::runtime_error("the window found nothing: " + window->FinalMessage().toStdString());
    TcxTreeListNode* root = window->tlResults->Count() ? window->tlResults->Items(0) : nullptr;
    for (int i = 0; root && i < root->Count(); ++i)
        run.Objects += root->Items(i)->Count();
    window->close();
    delete window.data();
    QCoreApplication::processEvents();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    int create = 0;
    int runs = 3;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--strict")
            strict = true;
        else if (arg == "--create" && i + 1 < argc)
            create = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            positional << QString::fromLocal8Bit(argv[i]);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: metasearch_bench [--strict] DB TEXT [--create N] [--runs N]\n");
        return 2;
    }
    const QString connection = positional[0];
    const QString text = positional[1];
    bool met = true;
    try {
        if (create > 0)
            createExtractSchema(connection, create);
        TBenchProgram program;
        std::unique_ptr<TIFDatabase> database = connectedRegistration(connection);
        std::vector<double> walks, isqls;
        int hits = 0;
        for (int run = 0; run < runs; ++run) {
            walks.push_back(Walk(database.get(), text, hits));
            isqls.push_back(Isql(connection));
            std::printf("run %d: walk %.3f s (%d hits), isql -x %.3f s\n", run + 1, walks.back(), hits,
                        isqls.back());
        }
        const double walk = median(walks);
        const double isql = median(isqls);
        const double ratio = walk / isql;
        std::printf("median of %d: walk %.3f s, isql -x %.3f s, ratio %.2f (goal <= 1.5)\n", runs, walk, isql,
                    ratio);

        double stall = 0;
        for (int run = 0; run < runs; ++run) {
            const TWindowRun w = WindowSearch(database.get(), QStringLiteral("XT_"));
            stall = std::max(stall, w.Stall);
            std::printf("window run %d: %d objects listed in %.3f s, longest GUI-thread stall %.1f ms\n", run + 1,
                        w.Objects, w.Seconds, w.Stall);
        }
        std::printf("longest GUI-thread stall %.1f ms (goal <= 100 ms)\n", stall);
        met = ratio <= 1.5 && stall <= 100;
        std::printf("goals %s\n", met ? "met" : "missed");
        database->Disconnect();
        database.reset();
        FreeAppSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "metasearch_bench: %s\n", error.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
