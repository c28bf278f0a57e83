// script_window_bench [--strict] DB ROWS [ROUNDS]: script_bench's ROWS-row INSERT script through
// the offscreen SQL Script window, by F9 (the explorer filling as the text is parsed) and by
// Execute from File, with a 10 ms probe of the GUI thread; then a cancel confirmed halfway
// through an F9 run's statements. Prints rows/s of each next to the headless executor from the
// file, the longest stall of the GUI thread and the time from the confirmation to the end of the
// run. Goals: each window run at least 0.9x the headless executor, no stall over 100 ms, the
// cancelled run ended within 1 s; each figure is the median of ROUNDS (3) alternating rounds;
// with --strict a missed goal exits 1. Also printed: the longest stall of each kind of run at
// that size, and the CPU time of the F9 run's parse, explorer-fill and highlighting threads.
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/ScriptBenchData.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibTransaction.h"
#include "script/IBScript.h"
#include "script/IBSQLScriptF.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/BaseEditFm.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

// The longest gap between the ticks of a 10 ms timer while it runs.
class TProbe {
public:
    TProbe()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            FLongest = std::max(FLongest, double(FTick.nsecsElapsed()) / 1e6 - 10.0);
            FTick.restart();
        });
    }
    void Start()
    {
        FLongest = 0;
        FTick.start();
        FTimer.start();
    }
    double Stop()
    {
        FTimer.stop();
        return FLongest;
    }

private:
    QTimer FTimer;
    QElapsedTimer FTick;
    double FLongest = 0;
};

double Headless(const QString& dbName, const QString& file)
{
    TScriptRunRepository repository;
    TScriptRunDatabase* database =
        repository.AddRegisteredDatabase(bench::ScriptRunSettings(dbName));
    TIBScript script;
    script.OwnRepository = &repository;
    script.Options = bsoAutostart | bsoAutoConnect;
    script.SetDatabase(database);
    QString failure;
    script.OnError = [&](TBaseScript*, TBaseStatement*, bool& stop, const Exception& e) {
        if (failure.isEmpty())
            failure = e.Message();
        stop = true;
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the script");
    QElapsedTimer timer;
    timer.start();
    script.Run(&f, nullptr);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    return double(timer.nsecsElapsed()) / 1e9;
}

// The server's share of a cancel: rows INSERTs run in one transaction (one EXECUTE BLOCK),
// then the rollback that undoes them, timed alone (ms).
double BareRollbackMs(const QString& dbName, long rows)
{
    TpFIBDatabase db;
    bench::openOrCreate(db, dbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    db.ExecuteImmediate(
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < %1) do begin "
                       "insert into EXEC_BENCH values (:i, 'name ' || :i, :i * 1.01, "
                       "timestamp '2024-01-02 03:04:05.1234'); i = i + 1; end end")
            .arg(rows),
        &tr);
    QElapsedTimer timer;
    timer.start();
    tr.Rollback();
    return bench::ms(timer);
}

double CpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU time (ms) of the program's live threads by thread name: a thread that ended is not
// listed.
std::map<std::string, double> ThreadCpuMs()
{
    std::map<std::string, double> byName;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const std::string name = comm.readAll().trimmed().toStdString();
        byName[name] += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return byName;
}

struct TWindowRun {
    // The CPU time of the GUI thread and of the whole program during the run.
    double GuiCpuMs = 0;
    double CpuMs = 0;
    double Seconds = 0;
    double Stall = 0;
    double CancelMs = -1;
    int64_t Committed = 0;
    // The CPU time of the window's threads that outlive the run (parse, explorer fill,
    // highlighting) during it, by thread name.
    std::map<std::string, double> ThreadMs;
};

bool WaitIdle(TfmBaseSQLScript* window, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (window->IsRunning()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// One run through the window; cancelAt > 0 confirms a cancel once that many statements ran
// (by time, a loaded machine put the confirmation into the script's closing COMMIT, which
// no cancel stops).
TWindowRun RunWindow(TIFDatabase* database, const QString& file, const QString& text, bool fromFile,
                     long cancelAt)
{
    auto* window = CreateForm<TfmIBSQLScript>();
    window->resize(900, 600);
    window->show();
    window->SetDatabase(database);
    window->OnAsk = [](const QString&, const QStringList&) { return 0; };
    window->OnInform = [](const QString&, bool&) {};
    window->OnAskFileName = [&](QString& name, bool save, const QString&) {
        if (save)
            return false;
        name = file;
        return true;
    };
    if (!fromFile)
        window->frmEdit->SetText(text);
    QCoreApplication::processEvents();
    TProbe probe;
    TWindowRun result;
    QElapsedTimer timer;
    probe.Start();
    timer.start();
    const double gui = CpuMs(CLOCK_THREAD_CPUTIME_ID), all = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const std::map<std::string, double> threadsBefore = ThreadCpuMs();
    if (fromFile)
        window->aExecuteFromFile->trigger();
    else
        window->aExecute->trigger();
    if (cancelAt > 0) {
        while (window->IsRunning() &&
               (!window->BatchThread() || window->BatchThread()->Executed() < cancelAt))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer cancel;
        cancel.start();
        window->aCancelExecution->trigger();
        if (!WaitIdle(window, 30000))
            throw std::runtime_error("the cancelled run did not end");
        result.CancelMs = double(cancel.nsecsElapsed()) / 1e6;
        result.Committed =
            window->BatchThread() ? window->BatchThread()->CommittedStatements() : -1;
    } else if (!WaitIdle(window, 600000)) {
        throw std::runtime_error("the run did not end");
    }
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    result.GuiCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - gui;
    result.CpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - all;
    for (const auto& [name, ms] : ThreadCpuMs()) {
        const auto before = threadsBefore.find(name);
        const double used = ms - (before == threadsBefore.end() ? 0.0 : before->second);
        if (used > 0.5 && name.rfind("script_window", 0) != 0)
            result.ThreadMs[name] = used;
    }
    result.Stall = probe.Stop();
    if (cancelAt <= 0 && window->ErrorsSeen())
        throw std::runtime_error("the window's run failed: " +
                                 window->MessageTexts().join(u'\n').toStdString());
    window->SetClosingFlag(true);
    delete window;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    if (argc > 1 && QByteArray(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: script_window_bench [--strict] DB ROWS [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const long rows = std::atol(argv[2]);
    bool met = true;
    try {
        bench::TBenchProgram program;
        const QTemporaryDir& dir = program.Dir();
        const QString script = dir.filePath(QStringLiteral("inserts.sql"));
        bench::WriteScript(script, rows);
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the script");
        const QString text = QString::fromUtf8(f.readAll());

        const TScriptRunSettings settings = bench::ScriptRunSettings(dbName);
        std::unique_ptr<TIFDatabase> database(CreateMetaObject<TIFDatabase>(nullptr));
        database->SetAlias("BENCH");
        database->SetHost(settings.Host.toUtf8());
        database->SetName(settings.FileName.toUtf8());
        database->SetLogin(settings.Values.Login.toUtf8());
        database->SetPassword(settings.Values.Password.toUtf8());
        database->SetStorePasswords(true);
        database->SetCharSet("UTF8");
        ChildWindowHooks().RegisteredDatabases = [&] {
            return QList<TMetaDatabase*>{database.get()};
        };

        auto check = [&](const char* what) {
            if (bench::CountRows(dbName) != rows)
                throw std::runtime_error(std::string(what) + ": wrong row count");
        };
        std::printf("rows: %ld, rounds: %d\n", rows, rounds);
        // Each round runs the headless executor and the window runs one after the other, so
        // that a change of the machine's load falls on both; the figures are medians.
        std::vector<double> headless, f9, file, f9Ratio, fileRatio, stall, cancelMs, rollbackMs;
        // The longest stall of each kind of run over the rounds.
        double f9Stall = 0, fileStall = 0, cancelStall = 0;
        // The program's CPU time per run: what the window adds to the client's work, which a
        // loaded machine takes from the server.
        std::vector<double> headlessCpu, f9Cpu, f9GuiCpu;
        std::map<std::string, std::vector<double>> f9ThreadCpu;
        for (int round = 0; round < rounds; ++round) {
            bench::RecreateTable(dbName);
            const double hCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            const double h = Headless(dbName, script);
            headlessCpu.push_back(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - hCpu);
            check("headless");
            bench::RecreateTable(dbName);
            const TWindowRun a = RunWindow(database.get(), script, text, false, 0);
            check("F9");
            bench::RecreateTable(dbName);
            const TWindowRun b = RunWindow(database.get(), script, text, true, 0);
            check("from file");
            bench::RecreateTable(dbName);
            const TWindowRun c = RunWindow(database.get(), script, text, false, rows / 2);
            // The cancelled run rolls back what it ran: nothing was committed.
            if (c.Committed != 0 || bench::CountRows(dbName) != 0)
                throw std::runtime_error("the cancelled run left rows behind");
            const double rollback = BareRollbackMs(dbName, rows / 2);
            std::printf(
                "round %d: headless %.0f rows/s, F9 %.0f rows/s (%.2fx), from file %.0f rows/s "
                "(%.2fx), cancel ended %.0f ms after the confirmation (bare rollback of the "
                "rows %.0f ms), stalls %.0f/%.0f/%.0f ms\n",
                round + 1, double(rows) / h, double(rows) / a.Seconds, h / a.Seconds,
                double(rows) / b.Seconds, h / b.Seconds, c.CancelMs, rollback, a.Stall, b.Stall,
                c.Stall);
            std::fflush(stdout);
            headless.push_back(double(rows) / h);
            f9.push_back(double(rows) / a.Seconds);
            file.push_back(double(rows) / b.Seconds);
            f9Ratio.push_back(h / a.Seconds);
            fileRatio.push_back(h / b.Seconds);
            stall.push_back(std::max({a.Stall, b.Stall, c.Stall}));
            f9Stall = std::max(f9Stall, a.Stall);
            fileStall = std::max(fileStall, b.Stall);
            cancelStall = std::max(cancelStall, c.Stall);
            cancelMs.push_back(c.CancelMs);
            rollbackMs.push_back(rollback);
            f9Cpu.push_back(a.CpuMs);
            f9GuiCpu.push_back(a.GuiCpuMs);
            for (const auto& [name, ms] : a.ThreadMs)
                f9ThreadCpu[name].push_back(ms);
        }
        const double f9x = bench::median(f9Ratio), filex = bench::median(fileRatio);
        const double longest = *std::max_element(stall.begin(), stall.end());
        const double cancel = bench::median(cancelMs);
        std::printf("headless executor from file rows/s: %.0f (median)\n", bench::median(headless));
        std::printf("window F9 rows/s: %.0f, %.2fx headless (median of the rounds' ratios; goal >= "
                    "0.90x)\n",
                    bench::median(f9), f9x);
        std::printf("window from file rows/s: %.0f, %.2fx headless (goal >= 0.90x)\n",
                    bench::median(file), filex);
        std::printf("longest stall of the GUI thread at %ld rows: %.0f ms (goal <= 100 ms); F9 %.0f ms, "
                    "from file %.0f ms, cancelled F9 %.0f ms\n",
                    rows, longest, f9Stall, fileStall, cancelStall);
        std::printf("cancel at half of the F9 run's statements: ended %.0f ms after the "
                    "confirmation (median; goal <= 1000 ms); "
                    "the server's bare rollback of those rows %.0f ms\n",
                    cancel, bench::median(rollbackMs));
        std::printf("the program's CPU time per run: headless %.0f ms, F9 %.0f ms (of it the GUI thread "
                    "%.0f ms)\n",
                    bench::median(headlessCpu), bench::median(f9Cpu), bench::median(f9GuiCpu));
        std::printf("the F9 run's threads beside the GUI thread and the run (median ms):");
        for (auto& [name, values] : f9ThreadCpu) {
            values.resize(size_t(rounds), 0.0);
            std::printf(" %s %.0f", name.c_str(), bench::median(values));
        }
        std::printf("\n");
        met = f9x >= 0.9 && filex >= 0.9 && longest <= 100 && cancel <= 1000;
        ChildWindowHooks().RegisteredDatabases = nullptr;
        FreeAppSettings();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("goals: %s\n", met ? "met" : "missed");
    return met || !strict ? 0 : 1;
}
