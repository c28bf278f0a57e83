// script_window_bench [--strict] DB ROWS: script_bench's ROWS-row INSERT script through the
// offscreen SQL Script window, by F9 (the explorer filling as the text is parsed) and by
// Execute from File, with a 10 ms probe of the GUI thread; then a cancel confirmed halfway
// through an F9 run. Prints rows/s of each next to the headless executor from the file, the
// longest stall of the GUI thread and the time from the confirmation to the end of the run.
// Goals: each window run at least 0.9x the headless executor, no stall over 100 ms, the
// cancelled run ended within 1 s; with --strict a missed goal exits 1.
#include "bench/common/BenchProgram.h"
#include "bench/common/ScriptBenchData.h"
#include "ibmodel/IBMeta.h"
#include "script/IBScript.h"
#include "script/IBSQLScriptF.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/BaseEditFm.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
    TScriptRunDatabase* database = repository.AddRegisteredDatabase(bench::ScriptRunSettings(dbName));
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

struct TWindowRun {
    double Seconds = 0;
    double Stall = 0;
    double CancelMs = -1;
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

// One run through the window; cancelAfter > 0 confirms a cancel after that many seconds.
TWindowRun RunWindow(TIFDatabase* database, const QString& file, const QString& text, bool fromFile,
                     double cancelAfter)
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
    if (fromFile)
        window->aExecuteFromFile->trigger();
    else
        window->aExecute->trigger();
    if (cancelAfter > 0) {
        while (window->IsRunning() && double(timer.nsecsElapsed()) / 1e9 < cancelAfter)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer cancel;
        cancel.start();
        window->aCancelExecution->trigger();
        if (!WaitIdle(window, 30000))
            throw std::runtime_error("the cancelled run did not end");
        result.CancelMs = double(cancel.nsecsElapsed()) / 1e6;
    } else if (!WaitIdle(window, 600000)) {
        throw std::runtime_error("the run did not end");
    }
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    result.Stall = probe.Stop();
    if (cancelAfter <= 0 && window->ErrorsSeen())
        throw std::runtime_error("the window's run failed: " + window->MessageTexts().join(u'\n').toStdString());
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
        std::fprintf(stderr, "usage: script_window_bench [--strict] DB ROWS\n");
        return 2;
    }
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
        ChildWindowHooks().RegisteredDatabases = [&] { return QList<TMetaDatabase*>{database.get()}; };

        auto check = [&](const char* what) {
            if (bench::CountRows(dbName) != rows)
                throw std::runtime_error(std::string(what) + ": wrong row count");
        };
        std::printf("rows: %ld\n", rows);
        bench::RecreateTable(dbName);
        const double headless = Headless(dbName, script);
        check("headless");
        std::printf("headless executor from file rows/s: %.0f\n", double(rows) / headless);
        bench::RecreateTable(dbName);
        const TWindowRun f9 = RunWindow(database.get(), script, text, false, 0);
        check("F9");
        std::printf("window F9 rows/s: %.0f (%.2fx headless), longest stall %.0f ms\n",
                    double(rows) / f9.Seconds, headless / f9.Seconds, f9.Stall);
        bench::RecreateTable(dbName);
        const TWindowRun file = RunWindow(database.get(), script, text, true, 0);
        check("from file");
        std::printf("window from file rows/s: %.0f (%.2fx headless), longest stall %.0f ms\n",
                    double(rows) / file.Seconds, headless / file.Seconds, file.Stall);
        bench::RecreateTable(dbName);
        const TWindowRun cancelled = RunWindow(database.get(), script, text, false, f9.Seconds / 2);
        std::printf("cancel at half of the F9 run: ended %.0f ms after the confirmation, longest stall %.0f ms\n",
                    cancelled.CancelMs, cancelled.Stall);
        met = headless / f9.Seconds >= 0.9 && headless / file.Seconds >= 0.9 && f9.Stall <= 100 &&
              file.Stall <= 100 && cancelled.Stall <= 100 && cancelled.CancelMs <= 1000;
        ChildWindowHooks().RegisteredDatabases = nullptr;
        FreeAppSettings();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("goals: %s\n", met ? "met" : "missed");
    return met || !strict ? 0 : 1;
}
