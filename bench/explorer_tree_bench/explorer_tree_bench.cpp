// The explorer's connect command on a registered database until its tree is filled and
// ready: an offscreen explorer with the default options, refresh on connect on.
//
//   explorer_tree_bench <host:/database path | -> [--create] [rounds] [--scale <host:/path> [N]] [--strict]
//
// Three databases are used: the path itself (full size) and the path with "-half" and
// "-quarter" before its extension. With --create each gets its share of 500 tables (5
// columns, 1 index each), 500 triggers, 200 procedures and 100 views. The login comes
// from ISC_USER and ISC_PASSWORD; the registration lives in a temporary store.
//
// Prints per size: seconds to the filled tree, microseconds per object, the bare attach
// plus the name queries of the client library, and the longest stall of the GUI thread;
// then per folder of the full database a refresh of its objects with the longest stall,
// and the longest stall while the focus walks 100 tables with the assistant's DDL shown.
//
// With --scale: a database of N tables and N procedures (20,000 by default; made when missing)
// and its "-half" sibling of half as many: the connect until the tree is filled, and the
// Refresh of the database node, per size, and the ratio of full to half (goal <= 2.4 for twice
// the objects, linear). With --strict a missed goal exits 1. A path "-" leaves out the first
// part.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "explorer/DBExplorerF.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "sqleditor/BaseDDLFm.h"
#include "settings/IBOptions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

struct TSize {
    const char* Name;
    int Divisor;
};
const TSize kSizes[] = {{"quarter", 4}, {"half", 2}, {"full", 1}};

QString SizedPath(const QString& connection, const TSize& size)
{
    if (size.Divisor == 1)
        return connection;
    const qsizetype dot = connection.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('-') + QString::fromLatin1(size.Name);
    return dot > connection.lastIndexOf(QLatin1Char('/'))
               ? connection.left(dot) + suffix + connection.mid(dot)
               : connection + suffix;
}

int ObjectCount(int divisor)
{
    return (500 + 500 + 200 + 100) / divisor;
}

void CreateObjects(const QString& connection, int divisor)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = tableExists(db, tr, QStringLiteral("ET_0"));
    tr.Commit();
    if (exists)
        return;
    const int tables = 500 / divisor, procedures = 200 / divisor, views = 100 / divisor;
    for (int t = 0; t < tables; ++t)
        executeStatements(
            db, tr,
            {QStringLiteral(
                 "create table ET_%1 (ID integer not null, NAME varchar(40), AMOUNT numeric(15,2),"
                 " CREATED timestamp, NOTE varchar(200), constraint PK_ET_%1 primary key (ID))")
                 .arg(t),
             QStringLiteral("create trigger ET_%1_BI for ET_%1 before insert as begin"
                            " new.CREATED = current_timestamp; end")
                 .arg(t)});
    for (int p = 0; p < procedures; ++p)
        executeStatements(db, tr,
                          {QStringLiteral("create procedure EP_%1 returns (N integer) as begin"
                                          " select count(*) from ET_%2 into :N; suspend; end")
                               .arg(p)
                               .arg(p % tables)});
    for (int v = 0; v < views; ++v)
        executeStatements(db, tr,
                          {QStringLiteral("create view EV_%1 as select ID, NAME from ET_%2")
                               .arg(v)
                               .arg(v % tables)});
    std::fprintf(stderr, "created %s\n", qPrintable(connection));
}

// Attach plus the name queries of the folders, through the data-access layer alone.
double BareAttachAndNames(const QString& connection)
{
    QElapsedTimer t;
    t.start();
    TpFIBDatabase db;
    db.SetName(QStringLiteral("BenchBare"));
    db.SetDBName(connection);
    db.SetDBParams(loginParams());
    db.Open();
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    for (const char* sql : {"select rdb$relation_name from rdb$relations where rdb$system_flag = 0",
                            "select rdb$trigger_name from rdb$triggers where rdb$system_flag = 0",
                            "select rdb$procedure_name from rdb$procedures",
                            "select rdb$field_name from rdb$fields where rdb$system_flag = 0",
                            "select rdb$generator_name from rdb$generators"}) {
        TFIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&tr);
        q.SetSQLText(QString::fromLatin1(sql));
        q.ExecQuery();
        while (!q.Eof())
            q.Next();
        q.Close();
    }
    tr.Commit();
    db.Close();
    return ms(t);
}

int CountNodes(TcxTreeListNode* node)
{
    int count = 1;
    for (int i = 0; i < node->Count(); ++i)
        count += CountNodes(node->Items(i));
    return count;
}

// A waiting frame that shows nothing.
struct TSilentWait : IExplorerWait {
    void SetText(const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("HARLOCK_REGISTRY_FILE",
            store.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: explorer_tree_bench <host:/database path | -> [--create] [rounds] [--scale <host:/path> [N]] [--strict]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    const bool standard = connection != QLatin1String("-");
    bool create = false;
    bool strict = false;
    int rounds = 3;
    QString scale;
    int scaleObjects = 20000;
    for (int i = 2; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--create") {
            create = true;
        } else if (QByteArray(argv[i]) == "--strict") {
            strict = true;
        } else if (QByteArray(argv[i]) == "--scale" && i + 1 < argc) {
            scale = QString::fromLocal8Bit(argv[++i]);
            if (i + 1 < argc && QByteArray(argv[i + 1]).toInt() > 0)
                scaleObjects = std::max(2, atoi(argv[++i]));
        } else {
            rounds = std::max(1, atoi(argv[i]));
        }
    }
    const TSize scaleSizes[] = {{"half", 2}, {"full", 1}};
    try {
        if (create && standard)
            for (const TSize& size : kSizes)
                CreateObjects(SizedPath(connection, size), size.Divisor);
        if (!scale.isEmpty())
            for (const TSize& size : scaleSizes)
                createScaleObjects(SizedPath(scale, size), scaleObjects / size.Divisor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot create the databases: %s\n", e.what());
        return 1;
    }

    TIFServer server;
    TIBClassFactory factory;
    TServerKindInstaller installer(&server, &factory);
    CreateAppSettings();
    int failures = 0;
    {
        TIFRepository repository;
        repository.SetRegistryKey(server.GetRepositoryKey());
        server.SetupRepository(&repository);
        QList<TIFDatabase*> databases;
        for (const TSize& size : kSizes) {
            if (!standard)
                break;
            const QString path = SizedPath(connection, size);
            TIFDatabase* db = repository.AddIFDatabase();
            db->SetAlias(QByteArray("bench-") + size.Name);
            bench::setConnection(*db, path);
            db->SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
            db->SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
            db->SetCharSet("UTF8");
            databases << db;
        }
        QList<TIFDatabase*> scaleDatabases;
        if (!scale.isEmpty())
            for (const TSize& size : scaleSizes) {
                TIFDatabase* db = repository.AddIFDatabase();
                db->SetAlias(QByteArray("scale-") + size.Name);
                bench::setConnection(*db, SizedPath(scale, size));
                db->SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
                db->SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
                db->SetCharSet("UTF8");
                scaleDatabases << db;
            }
        ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
            return std::make_unique<TSilentWait>();
        };
        TfmDBExplorer explorer;
        explorer.resize(300, 800);
        explorer.show();

        // The GUI thread's longest gap between two ticks of a 5 ms timer.
        QElapsedTimer tick;
        double longestStall = 0;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, ms(tick));
            tick.restart();
        });

        for (int s = 0; s < int(databases.size()); ++s) {
            const TSize& size = kSizes[s];
            TIFDatabase* db = databases[s];
            std::vector<double> connectMs, bareMs;
            double stall = 0;
            int nodes = 0;
            for (int round = 0; round <= rounds; ++round) {
                if (db->GetConnected())
                    explorer.DisconnectDatabase(db);
                longestStall = 0;
                tick.start();
                probe.start();
                QElapsedTimer t;
                t.start();
                const bool ok = explorer.ConnectDatabase(db, false, true);
                const double elapsed = ms(t);
                probe.stop();
                if (!ok) {
                    ++failures;
                    continue;
                }
                nodes = CountNodes(explorer.Tree().FindDatabaseNode(db));
                try {
                    const double bare = BareAttachAndNames(SizedPath(connection, size));
                    if (round > 0) {
                        connectMs.push_back(elapsed);
                        bareMs.push_back(bare);
                        stall = std::max(stall, longestStall);
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "bare attach failed: %s\n", e.what());
                    ++failures;
                }
            }
            const double median_ms = median(connectMs);
            std::printf("explorer connect %s (%d objects, %d nodes): %.3f s\n", size.Name,
                        ObjectCount(size.Divisor), nodes, median_ms / 1000);
            std::printf("explorer connect %s per object: %.1f us\n", size.Name,
                        median_ms * 1000 / ObjectCount(size.Divisor));
            std::printf("bare attach and name queries %s: %.3f s\n", size.Name,
                        median(bareMs) / 1000);
            std::printf("longest GUI-thread stall %s: %.1f ms\n", size.Name, stall);
        }
        // Each folder of the full database read again (its Refresh): the read runs in a
        // worker behind the waiting frame; the GUI thread's longest stall over them.
        {
            TIFDatabase* full = standard ? databases.back() : nullptr;
            const struct {
                int32_t Group;
                const char* Name;
            } folders[] = {{ogTables, "tables"}, {ogTriggers, "triggers"}, {ogProcedures, "procedures"}, {ogViews, "views"}};
            if (full && full->GetConnected())
                for (const auto& folder : folders) {
                    longestStall = 0;
                    tick.start();
                    probe.start();
                    QElapsedTimer t;
                    t.start();
                    explorer.RefreshKindFolder(folder.Group, full, true, true);
                    const double elapsed = ms(t);
                    probe.stop();
                    std::printf("folder load %s (full): %.1f ms, longest GUI-thread stall %.1f ms\n", folder.Name,
                                elapsed, std::max(longestStall, ms(tick)));
                }
        }
        // Focus changes over the full database's tables with the assistant showing their
        // DDL, read again from the server as the default options say: the GUI thread's
        // longest stall over the walk (the reads run in a worker).
        InstallExplorerTextHooks();
        InstallDDLFrameCreator();
        TIFDatabase* full = standard ? databases.back() : nullptr;
        TcxTreeListNode* tables = full && full->GetConnected() ? explorer.Tree().FindObjectNode(full, ogTables) : nullptr;
        if (tables && explorer.EnsureNodeLoaded(tables)) {
            const int count = std::min(100, tables->Count());
            longestStall = 0;
            tick.start();
            probe.start();
            QElapsedTimer walk;
            walk.start();
            double firstStall = 0;
            for (int i = 0; i < count; ++i) {
                if (i == 1) {
                    // The first change makes the DDL frame (its editor and lexer): told apart.
                    firstStall = longestStall;
                    longestStall = 0;
                }
                explorer.SelectNode(tables->Items(i));
                explorer.ChangeTimerTimer();
                // Until the read behind it is back, as a user who waits for the text.
                QElapsedTimer wait;
                wait.start();
                do
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                while (explorer.IsDatabaseBusy(full) && wait.elapsed() < 10000);
            }
            probe.stop();
            std::printf("assistant focus changes over %d tables: %.1f ms each, longest GUI-thread stall "
                        "%.1f ms (the first change, which makes the frame: %.1f ms)\n",
                        count, ms(walk) / std::max(1, count), longestStall, firstStall);
        }
        RemoveExplorerTextHooks();
        // The scale databases: connect, then the database node's Refresh, per size.
        double connectOf[2] = {0, 0}, refreshOf[2] = {0, 0};
        for (int s = 0; s < int(scaleDatabases.size()); ++s) {
            TIFDatabase* db = scaleDatabases[s];
            const int objects = 2 * (scaleObjects / scaleSizes[s].Divisor);
            std::vector<double> connectMs, refreshMs;
            double stall = 0;
            for (int round = 0; round < 2; ++round) {
                if (db->GetConnected())
                    explorer.DisconnectDatabase(db);
                longestStall = 0;
                tick.start();
                probe.start();
                QElapsedTimer t;
                t.start();
                if (!explorer.ConnectDatabase(db, false, true)) {
                    probe.stop();
                    ++failures;
                    break;
                }
                connectMs.push_back(ms(t));
                t.restart();
                explorer.RefreshDatabaseNode(db, true, true, true);
                refreshMs.push_back(ms(t));
                probe.stop();
                stall = std::max(stall, std::max(longestStall, ms(tick)));
            }
            connectOf[s] = median(connectMs);
            refreshOf[s] = median(refreshMs);
            std::printf("scale %s (%d objects): connect %.3f s, refresh %.3f s, longest GUI-thread stall %.1f ms\n",
                        scaleSizes[s].Name, objects, connectOf[s] / 1000, refreshOf[s] / 1000, stall);
            if (db->GetConnected())
                explorer.DisconnectDatabase(db);
        }
        if (scaleDatabases.size() == 2) {
            const double connectRatio = connectOf[1] / std::max(connectOf[0], 1e-6);
            const double refreshRatio = refreshOf[1] / std::max(refreshOf[0], 1e-6);
            std::printf("scale full/half for twice the objects: connect %.2f, refresh %.2f (goal <= 2.4)\n",
                        connectRatio, refreshRatio);
            if (strict && (connectRatio > 2.4 || refreshRatio > 2.4))
                ++failures;
        }
        for (TIFDatabase* db : databases)
            if (db->GetConnected())
                explorer.DisconnectDatabase(db);
        ExplorerWaitFactory() = nullptr;
    }
    FreeAppSettings();
    return failures ? 1 : 0;
}
