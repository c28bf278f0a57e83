// The Dependencies tab of a table with 50 dependents and the Dependency Tree window's load
// of the whole database, next to the bare read of the same dependency rows.
//
//   dependency_bench <host:/database path> [--create] [--trace] [rounds]
//
// The database is the explorer_tree_bench one (its ET_ tables); --create adds 20 views,
// 20 procedures and 10 tables with a computed column that read ET_0, so that ET_0 has 50
// dependents. The login comes from ISC_USER and ISC_PASSWORD.
//
// Prints the medians: the bare read (GetAllDependencies on the connected registration, and
// on an attachment of its own as the workers read), the tab of ET_0 in simplified and in
// full resolving, the window's load, one root switch, and the longest stall of the GUI
// thread over the tab and the window runs. The runs after the first find the attached copy
// that the one before parked; the first loads of a new window, which find nothing parked,
// are printed apart: opened with the object (the load attaches) and opened without one (the
// copy attaches before the user picks the object).
// The last round's bare read and window load count their server calls; --trace lists them
// with their times.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Quit.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "subeditors/DependencyFm.h"
#include "subeditors/IBDepTreeF.h"
#include "subeditors/ImgObjDepTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

void CreateDependents(const QString& connection)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool base = tableExists(db, tr, QStringLiteral("ET_0"));
    const bool done = tableExists(db, tr, QStringLiteral("DC_9"));
    tr.Commit();
    if (!base)
        throw std::runtime_error("ET_0 is missing: run explorer_tree_bench --create on the database first");
    if (done)
        return;
    for (int i = 0; i < 20; ++i)
        executeStatements(db, tr,
                          {QStringLiteral("create view DV_%1 as select ID, NAME, AMOUNT from ET_0").arg(i),
                           QStringLiteral("create procedure DP_%1 returns (N integer) as begin"
                                          " select count(*) from ET_0 where ID > %1 into :N; suspend; end")
                               .arg(i)});
    for (int i = 0; i < 10; ++i)
        executeStatements(db, tr,
                          {QStringLiteral("create table DC_%1 (K integer,"
                                          " C computed by ((select count(*) from ET_0 where ID = K)))")
                               .arg(i)});
    std::fprintf(stderr, "added the dependents of ET_0\n");
}

// Keeps what a run asks the server: every prepare, execute, attach and transaction with
// its time from the start of the run and its thread.
class TRunTrace : public TFIBSQLMonitorHook {
public:
    struct TEvent {
        double At;
        bool Gui;
        QString What;
    };

    static void Start()
    {
        QMutexLocker lock(&FLock);
        FEvents.clear();
        FOn = true;
        FClock.start();
    }
    // Stops and prints the count of server calls (and with list set, every call).
    static void Stop(const char* run, bool list)
    {
        Note(QStringLiteral("done"));
        std::vector<TEvent> events;
        {
            QMutexLocker lock(&FLock);
            FOn = false;
            events.swap(FEvents);
        }
        int prepares = 0, attaches = 0;
        for (const TEvent& event : events) {
            prepares += event.What.startsWith(QLatin1String("prepare"));
            attaches += event.What == QLatin1String("attach");
            if (list)
                std::printf("%8.2f %s %s\n", event.At, event.Gui ? "gui   " : "worker", qPrintable(event.What));
        }
        std::printf("server calls of %s: %d statements, %d attaches\n", run, prepares, attaches);
    }
    static void Note(const QString& what)
    {
        QMutexLocker lock(&FLock);
        if (FOn)
            FEvents.push_back({FClock.nsecsElapsed() / 1e6, QThread::currentThread() == qApp->thread(), what});
    }

    void SQLPrepare(TFIBQuery& query) override { Note(QStringLiteral("prepare ") + query.SQLText().simplified().left(90)); }
    void SQLExecute(TFIBQuery&) override { Note(QStringLiteral("execute")); }
    void DBConnect(TpFIBDatabase&) override
    {
        ++Attaches;
        Note(QStringLiteral("attach"));
    }
    // Every attach of the run.
    static inline std::atomic<int> Attaches = 0;
    void DBDisconnect(TpFIBDatabase&) override { Note(QStringLiteral("detach")); }
    void TRStart(TFIBTransaction&) override { Note(QStringLiteral("start transaction")); }
    void TRCommit(TFIBTransaction&) override { Note(QStringLiteral("commit")); }

private:
    static inline QMutex FLock;
    static inline QElapsedTimer FClock;
    static inline std::vector<TEvent> FEvents;
    static inline bool FOn = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("HARLOCK_REGISTRY_FILE", store.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dependency_bench <host:/database path> [--create] [--trace] [rounds]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    bool create = false;
    bool trace = false;
    int rounds = 5;
    for (int i = 2; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--create")
            create = true;
        else if (QByteArray(argv[i]) == "--trace")
            trace = true;
        else
            rounds = std::max(1, atoi(argv[i]));
    }
    try {
        if (create)
            CreateDependents(connection);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot create the dependents: %s\n", e.what());
        return 1;
    }

    TIFServer server;
    TIBClassFactory factory;
    TServerKindInstaller installer(&server, &factory);
    CreateAppSettings();
    TIBToolOptions* tools = GetAppSettings()->GetToolOptions();
    tools->UseSimpleDependencies = true;
    int failures = 0;
    {
        TIFRepository repository;
        TIFDatabase* db = repository.AddIFDatabase();
        db->SetAlias("bench-dependencies");
        registerModel(*db, connection);
        db->SharedConnection = false;
        if (!db->Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }

        QElapsedTimer tick;
        double longestStall = 0;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, ms(tick));
            tick.restart();
        });
        // The longest stall per kind of run, over the measured rounds.
        double tabStall = 0, windowStall = 0, switchStall = 0;
        bool measured = false;
        const auto watched = [&](double& stall, const std::function<void()>& run) {
            longestStall = 0;
            tick.start();
            probe.start();
            run();
            probe.stop();
            // The gap up to the end of the run counts too.
            longestStall = std::max(longestStall, ms(tick));
            if (measured)
                stall = std::max(stall, longestStall);
        };

        std::vector<double> bareMs, attachedMs, tabMs, fullMs, windowMs, switchMs;
        int reloadAttaches = 0;
        int dependents = 0, links = 0;
        TDependencyFrame frame;
        frame.resize(800, 600);
        frame.show();
        int loads = 0;
        frame.OnLoaded = [&](TDependencyFrame*) { ++loads; };
        SetMonitorHookFactory([] { return std::make_unique<TRunTrace>(); });
        ResetMonitorHook();
        // The first load attaches its copy; the later ones find it parked.
        QElapsedTimer firstLoad;
        firstLoad.start();
        TfmIBDepTree* window = ShowDependencyTree(db, QStringLiteral("ET_0"), nkTable);
        int windowLoads = 0;
        window->OnLoaded = [&](TfmIBDepTree*) { ++windowLoads; };
        waitFor([&] { return !window->IsLoading(); });
        const double firstLoadMs = ms(firstLoad);
        for (int round = 0; round <= rounds; ++round) {
            measured = round > 0;
            // The last round's bare read and window load keep their server calls.
            const bool traced = round == rounds;
            if (traced)
                TRunTrace::Start();
            QElapsedTimer t;
            t.start();
            QList<TIFDependencyEntry> dependentsList, dependedOn;
            GetAllDependencies(db, dependentsList, dependedOn, tools->ShowSubObjectsInDepTree,
                               tools->ShowDomainsInDepTree, tools->ShowSubObjectsInDepTree);
            const double bare = ms(t);
            if (traced)
                TRunTrace::Stop("the last bare read", trace);

            // The same read on an attachment of its own, as the workers make one.
            t.restart();
            {
                std::unique_ptr<TIFDatabase> own(CreateMetaObject<TIFDatabase>(nullptr));
                own->AssignSettings(db);
                own->SetLoginPrompt(false);
                own->Connect();
                QList<TIFDependencyEntry> a, b;
                GetAllDependencies(own.get(), a, b, tools->ShowSubObjectsInDepTree, tools->ShowDomainsInDepTree,
                                   tools->ShowSubObjectsInDepTree, {}, false);
                own->Disconnect();
            }
            const double attached = ms(t);

            const int before = loads;
            t.restart();
            watched(tabStall, [&] {
                frame.ShowDependencies(QStringLiteral("ET_0"), ogTables, 0, db);
                waitFor([&] { return loads > before; });
            });
            const double tab = ms(t);
            if (!frame.StatusText().startsWith(QLatin1String("Process completed"))) {
                std::fprintf(stderr, "tab: %s\n", qPrintable(frame.StatusText()));
                ++failures;
            }
            dependents = 0;
            for (int i = 0; i < frame.tlOnObj->topLevelItemCount(); ++i)
                dependents += frame.tlOnObj->topLevelItem(i)->childCount();

            // Full resolving: the copy reads the table's own dependency list.
            tools->UseSimpleDependencies = false;
            const int fullBefore = loads;
            t.restart();
            watched(tabStall, [&] {
                frame.ShowDependencies(QStringLiteral("ET_0"), ogTables, 0, db);
                waitFor([&] { return loads > fullBefore; });
            });
            const double full = ms(t);
            tools->UseSimpleDependencies = true;
            if (!frame.StatusText().startsWith(QLatin1String("Process completed"))) {
                std::fprintf(stderr, "full tab: %s\n", qPrintable(frame.StatusText()));
                ++failures;
            }
            int fullDependents = 0;
            for (int i = 0; i < frame.tlOnObj->topLevelItemCount(); ++i)
                fullDependents += frame.tlOnObj->topLevelItem(i)->childCount();
            if (fullDependents != dependents) {
                std::fprintf(stderr, "full tab: %d dependents, simplified %d\n", fullDependents, dependents);
                ++failures;
            }

            const int windowBefore = windowLoads;
            if (traced)
                TRunTrace::Start();
            const int attachesBefore = TRunTrace::Attaches;
            t.restart();
            watched(windowStall, [&] {
                window->Reload();
                waitFor([&] { return windowLoads > windowBefore; });
            });
            const double load = ms(t);
            if (measured)
                reloadAttaches += TRunTrace::Attaches - attachesBefore;
            if (traced)
                TRunTrace::Stop("the last window load", trace);
            links = window->dtvDep->ItemCount();

            // Every root switch lays the diagram out anew from the loaded items.
            TDepItem* root = window->dtvDep->FindItem(QStringLiteral("ET_0"), nkTable);
            std::vector<TDepItem*> roots;
            if (root)
                roots.assign(root->Dependents().begin(), root->Dependents().end());
            t.restart();
            int switches = 0;
            watched(switchStall, [&] {
                for (TDepItem* item : roots) {
                    window->ItemChosen(item);
                    window->ItemChosen(root);
                    switches += 2;
                }
            });
            const double perSwitch = switches ? ms(t) / switches : 0;
            if (round > 0) {
                bareMs.push_back(bare);
                attachedMs.push_back(attached);
                tabMs.push_back(tab);
                fullMs.push_back(full);
                windowMs.push_back(load);
                switchMs.push_back(perSwitch);
            }
        }
        // First loads of a new window with nothing parked: opened with the object, the load
        // attaches its copy; opened without one, the copy attaches while the user picks the
        // object (here: until it is attached), and the pick's load is timed.
        std::vector<double> firstMs, preparedMs;
        for (int round = 0; round < rounds; ++round) {
            for (bool prepared : {false, true}) {
                delete window;
                DropParkedDependencyCopies();
                waitFor([] { return RunningWorkers() == 0; });
                const bool traced = round == rounds - 1;
                QElapsedTimer t;
                t.start();
                if (traced && !prepared)
                    TRunTrace::Start();
                window = ShowDependencyTree(db, prepared ? QString() : QStringLiteral("ET_0"), prepared ? 0 : nkTable);
                if (prepared) {
                    waitFor([&] { return !window->IsPreparingCopy(); });
                    if (traced)
                        TRunTrace::Start();
                    t.restart();
                    window->SelectRootByName(QStringLiteral("ET_0"), nkTable);
                }
                waitFor([&] { return !window->IsLoading(); });
                (prepared ? preparedMs : firstMs).push_back(ms(t));
                if (traced)
                    TRunTrace::Stop(prepared ? "the last first load after opening without an object"
                                             : "the last first load, attaching its copy",
                                    trace);
                if (!window->dtvDep->RootItem()) {
                    std::fprintf(stderr, "first load: %s\n", qPrintable(window->StatusText()));
                    ++failures;
                }
            }
        }

        SetMonitorHookFactory({});
        ResetMonitorHook();
        std::printf("attaches in the measured reloads: %d\n", reloadAttaches);
        std::printf("bare dependency read: %.1f ms\n", median(bareMs));
        std::printf("bare attach, read and detach: %.1f ms\n", median(attachedMs));
        std::printf("tab of ET_0, simplified (%d dependents): %.1f ms\n", dependents, median(tabMs));
        std::printf("tab over the bare read: %.1f ms\n", median(tabMs) - median(bareMs));
        std::printf("tab of ET_0, full resolving: %.1f ms\n", median(fullMs));
        std::printf("window load (%d items): %.1f ms\n", links, median(windowMs));
        std::printf("window load over the bare read: %.2fx\n", median(windowMs) / std::max(0.001, median(bareMs)));
        std::printf("window load over the bare attach and read: %.2fx\n",
                    median(windowMs) / std::max(0.001, median(attachedMs)));
        std::printf("first window load of the run, attaching its copy: %.1f ms\n", firstLoadMs);
        std::printf("first window load, attaching its copy: %.1f ms, %.2fx the bare read\n", median(firstMs),
                    median(firstMs) / std::max(0.001, median(bareMs)));
        std::printf("first window load after opening without an object: %.1f ms, %.2fx the bare read\n",
                    median(preparedMs), median(preparedMs) / std::max(0.001, median(bareMs)));
        std::printf("root switch: %.2f ms\n", median(switchMs));
        std::printf("longest GUI-thread stall, tab: %.1f ms\n", tabStall);
        std::printf("longest GUI-thread stall, window load: %.1f ms\n", windowStall);
        std::printf("root switches without events between them: %.1f ms\n", switchStall);
        delete window;
    }
    FreeAppSettings();
    return failures ? 1 : 0;
}
