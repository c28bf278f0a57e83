// The program's start with many registered databases, as `main` wires it.
// Usage: startup_bench [--strict] [--runs N] [--harlock PATH] [--flamerobin PATH] COUNT...
// For each COUNT (default 0 500 2000), in a fresh child process per run (median of N, default 3):
//   in_process_ms   TStartUp::Start() up to the painted main window, offscreen (for 0 also
//                   after a copy that left its runtime files as a kill does);
//   per_registration_us   the cost of each registration over the COUNT=0 start.
// With a display (DISPLAY set) and the programs found, also the whole process from exec to its
// visible main window bearing its caption (an X11 poll through `xdotool search`) and on to its
// painted content (the window's pixels, grabbed from the X server, hold more than a background's
// few colours), for Harlock and for FlameRobin with as many entries in its databases file, and
// their ratios; the two programs take turns, run by run. Each program keeps its cache folder
// over the runs and starts once unmeasured first, as after an earlier session of the user.
// Goals, by paint: at most as long as FlameRobin at 0 and 500 registrations, 1.2x at 2,000; per
// registration linear from 500 to 2000. With --strict a missed goal exits 1 (a goal whose peer
// is not installed is reported as skipped).
#include "app/AppWiring.h"
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFServer.h"
#include "servers/ServerStartup.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

// The private runtime folder below a run's folder (0700, as the runtime folder must be).
void MakeRuntimeDir(const QString& dir)
{
    QDir().mkpath(dir + "/runtime");
    QFile::setPermissions(dir + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Writes COUNT registrations (seven hosts) into the store HARLOCK_REGISTRY_FILE names.
void WriteStore(TProgramWiring& wiring, int count)
{
    TIBAppSettings* settings = GetAppSettings();
    settings->Load();
    settings->Ver3BeenRun = true;
    settings->GetEnvPreferences()->MultiInstances = true;
    settings->GetEnvPreferences()->ShowSplash = false;
    settings->Save();
    TIFRepository repository;
    repository.SetRegistryKey(wiring.ServerKind()->Server()->GetRepositoryKey());
    repository.InstallPropertyHooks();
    for (int i = 0; i < count; ++i) {
        TIFDatabase* db = repository.AddIFDatabase();
        db->SetAlias("Database " + QByteArray::number(i));
        db->SetName("/data/db" + QByteArray::number(i) + ".fdb");
        db->SetHost("server" + QByteArray::number(i % 7));
        db->SetLogin("SYSDBA");
    }
    repository.Save();
    FreeAppSettings();
    CreateAppSettings();
}

// One start in this process; prints the ms to the painted main window.
int RunOne(int argc, char** argv, int count, const QString& storeDir)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(storeDir + "/bench.sqlite"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(storeDir + "/runtime"));
    MakeRuntimeDir(storeDir);
    QApplication app(argc, argv);
    TProgramWiring wiring;
    WriteStore(wiring, count);

    QElapsedTimer timer;
    timer.start();
    TStartUp startUp(ProgramStartUpOptions({}));
    if (!startUp.Start())
        return 1;
    QWidget* main = startUp.MainWindow();
    if (!main)
        return 1;
    // Layout and the first paint of the whole window, tree included.
    main->grab();
    const qint64 ms = timer.elapsed();
    std::printf("%lld\n", static_cast<long long>(ms));
    std::fflush(stdout);
    // Teardown is not measured (and a close would ask whether to quit).
    std::_Exit(0);
}

// afterKill: each measured start follows one in the same folders that ended without its
// teardown, as a killed copy does, leaving its socket and locks in the runtime folder.
double MedianOf(const QString& self, int count, int runs, bool afterKill = false)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QTemporaryDir dir;
        if (afterKill) {
            QProcess killed;
            killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            killed.start(self, {QStringLiteral("--one"), QString::number(count), dir.path()});
            killed.waitForFinished(120000);
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--one"), QString::number(count), dir.path()});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "start with %d registrations failed\n", count);
            return -1;
        }
        bool ok = false;
        const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (ok)
            times.push_back(ms);
    }
    return times.empty() ? -1 : bench::median(times);
}

// What a start that shows no main window has: its windows (visible or not) and, with gdb
// installed, where its threads wait.
void ReportWindows(qint64 pid)
{
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(20000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    for (const bool visible : {false, true}) {
        QStringList args = {QStringLiteral("search")};
        if (visible)
            args << QStringLiteral("--onlyvisible");
        args << QStringLiteral("--pid") << QString::number(pid) << QStringLiteral("--name") << QString();
        const QStringList windows = run(QStringLiteral("xdotool"), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::fprintf(stderr, "  %s windows: %lld\n", visible ? "visible" : "all", static_cast<long long>(windows.size()));
        for (const QString& window : windows)
            std::fprintf(stderr, "    %s \"%s\"\n", qPrintable(window),
                         qPrintable(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).trimmed()));
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        return;
    const QString stacks = run(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid),
                                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")});
    for (const QString& line : stacks.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Thread ")))
            std::fprintf(stderr, "  %s\n", qPrintable(line.left(200)));
}

// Whether the window's content is painted: its pixels hold more colours than an unpainted
// window's background (one, or the two of the root's pattern). Needs the xcb platform. Only the
// window's top left 360x360 pixels are grabbed, the same for either program: a grab's cost
// grows with its size (FlameRobin's window is 360x480, Harlock's the screen's), and the X
// server serves no other client during one, the program it waits for among them.
bool Painted(WId window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    constexpr int kGrabSide = 360;
    const QImage image = screen->grabWindow(window, 0, 0, kGrabSide, kGrabSide).toImage();
    if (image.width() < 8 || image.height() < 8)
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            colours.insert(image.pixel(x * (image.width() - 1) / 63, y * (image.height() - 1) / 63));
            if (colours.size() >= 8)
                return true;
        }
    return false;
}

struct TWhole {
    // ms from exec to the visible window bearing its caption, and to its painted content;
    // -1 when not seen.
    double Caption = -1, Paint = -1;
};

// Waits for a visible top-level window whose name matches, then for its painted content.
TWhole WholeProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    const QString& windowName)
{
    QElapsedTimer timer;
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    // The X server lets go of the program that ran before (its screen-sized window, its
    // resources) while the next one connects; without a pause that cleanup counts in whichever
    // program starts next.
    QThread::msleep(300);
    timer.start();
    app.start(program, args);
    if (!app.waitForStarted(10000))
        return {};
    // Polled every 10 ms: `xdotool search --sync` polls only twice a second.
    bool found = false;
    double ms = -1;
    QList<WId> windows;
    while (!found && timer.elapsed() < 60000 && app.state() == QProcess::Running) {
        QProcess probe;
        // --all: every condition must hold (xdotool ORs them otherwise, so the first visible
        // window of the process matched whatever its name).
        probe.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--pid"), QString::number(app.processId()),
                                                QStringLiteral("--name"), windowName});
        found = probe.waitForFinished(5000) && probe.exitCode() == 0;
        if (found) {
            const QByteArray ids = probe.readAllStandardOutput().trimmed();
            for (const QByteArray& id : ids.split('\n'))
                if (const qulonglong w = id.trimmed().toULongLong())
                    windows << WId(w);
            found = !windows.isEmpty();
        }
        if (found)
            ms = static_cast<double>(timer.elapsed());
        else
            QThread::msleep(10);
    }
    TWhole whole;
    whole.Caption = found ? ms : -1;
    while (found && whole.Paint < 0 && timer.elapsed() < 60000 && app.state() == QProcess::Running) {
        for (const WId w : windows)
            if (Painted(w)) {
                whole.Paint = static_cast<double>(timer.elapsed());
                break;
            }
        if (whole.Paint < 0)
            QThread::msleep(5);
    }
    if (found && whole.Paint < 0)
        std::fprintf(stderr, "%s: the main window was never painted\n", qPrintable(program));
    if (!found) {
        std::fprintf(stderr, "%s: no visible main window after %lld ms (%s, exit code %d)\n",
                     qPrintable(program), static_cast<long long>(timer.elapsed()),
                     app.state() == QProcess::Running ? "still running" : "ended", app.exitCode());
        if (app.state() == QProcess::Running)
            ReportWindows(app.processId());
    }
    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    return whole;
}

// One start of Harlock with count registrations; cache: its cache folder over the runs.
TWhole HarlockProcess(const QString& self, const QString& harlock, int count, const QString& cache)
{
    QTemporaryDir dir;
    // The store is written by a child that exits, as a user's earlier session did.
    QProcess writer;
    writer.start(self, {QStringLiteral("--store"), QString::number(count), dir.path()});
    if (!writer.waitForFinished(120000) || writer.exitCode() != 0)
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HARLOCK_REGISTRY_FILE"), dir.path() + "/bench.sqlite");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + "/runtime");
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    return WholeProcess(harlock, {}, env, QStringLiteral("^Dunmere for InterBase and Firebird"));
}

// FlameRobin keeps its registrations in $HOME/.flamerobin/fr_databases.conf.
void WriteFlameRobinHome(const QString& home, int count)
{
    QDir().mkpath(home + "/.flamerobin");
    QFile file(home + "/.flamerobin/fr_databases.conf");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <nextId>" << count + 8 << "</nextId>\n";
    int id = 1;
    for (int h = 0; h < 7; ++h) {
        out << "  <server>\n    <name>server" << h << "</name>\n    <host>server" << h
            << "</host>\n    <port></port>\n    <id>" << id++ << "</id>\n";
        for (int i = h; i < count; i += 7) {
            out << "    <database>\n      <id>" << 1000 + i << "</id>\n      <name>Database " << i
                << "</name>\n      <path>/data/db" << i << ".fdb</path>\n      <charset>NONE</charset>\n"
                << "      <username>SYSDBA</username>\n      <password></password>\n"
                << "      <encrypted>0</encrypted>\n      <role></role>\n    </database>\n";
        }
        out << "  </server>\n";
    }
    out << "</root>\n";
}

TWhole FlameRobinProcess(const QString& flamerobin, int count, const QString& cache)
{
    QTemporaryDir dir;
    WriteFlameRobinHome(dir.path(), count);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + "/.config");
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    return WholeProcess(flamerobin, {}, env, QStringLiteral("^FlameRobin Database Admin"));
}

const char* Met(bool met) { return met ? "met" : "not met"; }

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--one")
        return RunOne(argc, argv, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc >= 4 && std::string(argv[1]) == "--store") {
        const QString dir = QString::fromLocal8Bit(argv[3]);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(dir + "/bench.sqlite"));
        MakeRuntimeDir(dir);
        QApplication app(argc, argv);
        TProgramWiring wiring;
        WriteStore(wiring, std::atoi(argv[2]));
        return 0;
    }

    // On a display the bench grabs the programs' windows from the X server.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (display)
        qputenv("QT_QPA_PLATFORM", "xcb");
    std::unique_ptr<QCoreApplication> core =
        display ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    int runs = 3;
    QString harlock = QDir(QCoreApplication::applicationDirPath()).filePath("../../app/Harlock");
    QString flamerobin = QStandardPaths::findExecutable(QStringLiteral("flamerobin"));
    QList<int> counts;
    bool strict = false;
    bool met = true;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--strict")
            strict = true;
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--harlock" && i + 1 < args.size())
            harlock = args[++i];
        else if (args[i] == "--flamerobin" && i + 1 < args.size())
            flamerobin = args[++i];
        else
            counts << args[i].toInt();
    }
    if (counts.isEmpty())
        counts = {0, 500, 2000};
    if (!counts.contains(0))
        counts.prepend(0);

    std::map<int, double> inProcess;
    for (int count : counts) {
        inProcess[count] = MedianOf(self, count, runs);
        std::printf("in_process_ms %d registrations: %.0f\n", count, inProcess[count]);
    }
    const double afterKill = MedianOf(self, 0, runs, true);
    const bool killMet = afterKill > 0 && afterKill <= 1.2 * std::max(1.0, inProcess[0]);
    met = met && killMet;
    std::printf("in_process_ms 0 registrations after a killed copy: %.0f (goal within 1.2x of a normal "
                "start: %s)\n",
                afterKill, Met(killMet));
    auto perRegistration = [&](int count) {
        return count > 0 ? (inProcess[count] - inProcess[0]) * 1000.0 / count : 0.0;
    };
    for (int count : counts)
        if (count > 0)
            std::printf("per_registration_us %d: %.1f\n", count, perRegistration(count));
    if (inProcess.count(500) && inProcess.count(2000)) {
        const double growth = perRegistration(2000) / std::max(1.0, perRegistration(500));
        std::printf("per_registration_growth 2000/500: %.2f (goal <= 1.5: %s)\n", growth, Met(growth <= 1.5));
        met = met && growth <= 1.5;
    }

    const bool haveXdotool = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    if (!display || !haveXdotool || !QFile::exists(harlock)) {
        std::printf("whole_process: skipped (needs DISPLAY, xdotool and %s)\n", qPrintable(harlock));
        return met || !strict ? 0 : 1;
    }
    for (int count : counts) {
        // Run by run in turns, each program's first start unmeasured.
        QTemporaryDir ourCache, theirCache;
        std::vector<double> ourCaption, ourPaint, theirCaption, theirPaint;
        bool failed = false;
        for (int r = -1; r < runs && !failed; ++r) {
            const TWhole ours = HarlockProcess(self, harlock, count, ourCache.path());
            failed = ours.Paint < 0;
            if (r >= 0 && !failed) {
                ourCaption.push_back(ours.Caption);
                ourPaint.push_back(ours.Paint);
            }
            if (flamerobin.isEmpty() || failed)
                continue;
            const TWhole theirs = FlameRobinProcess(flamerobin, count, theirCache.path());
            if (r >= 0 && theirs.Paint >= 0) {
                theirCaption.push_back(theirs.Caption);
                theirPaint.push_back(theirs.Paint);
            }
        }
        const double caption = ourCaption.empty() ? -1 : bench::median(ourCaption);
        const double ours = ourPaint.empty() ? -1 : bench::median(ourPaint);
        std::printf("whole_process_ms harlock %d registrations: by caption %.0f, by paint %.0f\n", count, caption,
                    ours);
        met = met && ours > 0;
        if (flamerobin.isEmpty()) {
            std::printf("whole_process_ms flamerobin: skipped (not installed)\n");
            continue;
        }
        const double theirCaptionMs = theirCaption.empty() ? -1 : bench::median(theirCaption);
        const double theirs = theirPaint.empty() ? -1 : bench::median(theirPaint);
        std::printf("whole_process_ms flamerobin %d registrations: by caption %.0f, by paint %.0f\n", count,
                    theirCaptionMs, theirs);
        // By paint: at most as long up to 500 registrations, 1.2 times as long at 2,000.
        const double goal = count <= 500 ? 1.0 : 1.2;
        if (ours > 0 && theirs > 0) {
            std::printf("ratio harlock/flamerobin %d: by paint %.2f (goal <= %.1f: %s); by caption %.2f\n", count,
                        ours / theirs, goal, Met(ours / theirs <= goal), caption / std::max(1.0, theirCaptionMs));
            met = met && ours / theirs <= goal;
        } else {
            met = false;
        }
    }
    return met || !strict ? 0 : 1;
}
