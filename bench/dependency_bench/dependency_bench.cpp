// The Dependencies tab of a table with 50 dependents and the Dependency Tree window's load
// of the whole database, next to the bare read of the same dependency rows.
//
//   dependency_bench <host:/database path> [--create] [rounds]
//
// The database is the explorer_tree_bench one (its ET_ tables); --create adds 20 views,
// 20 procedures and 10 tables with a computed column that read ET_0, so that ET_0 has 50
// dependents. The login comes from ISC_USER and ISC_PASSWORD.
//
// Prints the medians: the bare read (GetAllDependencies on the connected registration, and
// on an attachment of its own as the workers read), the tab of ET_0 in simplified and in
// full resolving, the window's load, one root switch, and the longest stall of the GUI
// thread over the tab and the window runs. The runs after the first find the attached copy
// that the one before parked; the window's first load, which attaches, is printed apart.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "subeditors/DependencyFm.h"
#include "subeditors/IBDepTreeF.h"
#include "subeditors/ImgObjDepTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("HARLOCK_REGISTRY_FILE", store.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dependency_bench <host:/database path> [--create] [rounds]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    bool create = false;
    int rounds = 5;
    for (int i = 2; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--create")
            create = true;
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
        int dependents = 0, links = 0;
        TDependencyFrame frame;
        frame.resize(800, 600);
        frame.show();
        int loads = 0;
        frame.OnLoaded = [&](TDependencyFrame*) { ++loads; };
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
            QElapsedTimer t;
            t.start();
            QList<TIFDependencyEntry> dependentsList, dependedOn;
            GetAllDependencies(db, dependentsList, dependedOn, tools->ShowSubObjectsInDepTree,
                               tools->ShowDomainsInDepTree, tools->ShowSubObjectsInDepTree);
            const double bare = ms(t);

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
            t.restart();
            watched(windowStall, [&] {
                window->Reload();
                waitFor([&] { return windowLoads > windowBefore; });
            });
            const double load = ms(t);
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
        std::printf("bare dependency read: %.1f ms\n", median(bareMs));
        std::printf("bare attach, read and detach: %.1f ms\n", median(attachedMs));
        std::printf("tab of ET_0, simplified (%d dependents): %.1f ms\n", dependents, median(tabMs));
        std::printf("tab over the bare read: %.1f ms\n", median(tabMs) - median(bareMs));
        std::printf("tab of ET_0, full resolving: %.1f ms\n", median(fullMs));
        std::printf("window load (%d items): %.1f ms\n", links, median(windowMs));
        std::printf("window load over the bare read: %.2fx\n", median(windowMs) / std::max(0.001, median(bareMs)));
        std::printf("window load over the bare attach and read: %.2fx\n",
                    median(windowMs) / std::max(0.001, median(attachedMs)));
        std::printf("first window load, attaching its copy: %.1f ms\n", firstLoadMs);
        std::printf("root switch: %.2f ms\n", median(switchMs));
        std::printf("longest GUI-thread stall, tab: %.1f ms\n", tabStall);
        std::printf("longest GUI-thread stall, window load: %.1f ms\n", windowStall);
        std::printf("root switches without events between them: %.1f ms\n", switchStall);
        delete window;
    }
    FreeAppSettings();
    return failures ? 1 : 0;
}
