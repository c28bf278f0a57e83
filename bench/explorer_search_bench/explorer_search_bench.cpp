// The explorer's search panel and the assistant's focus change.
//
//   explorer_search_bench NODES [host:/database path]
//
// Search: a tree of NODES captions (folders of 100 objects) searched keystroke by keystroke
// for a caption near its end, beside a plain QTreeWidget find over the same captions. With a
// database path (login from ISC_USER and ISC_PASSWORD) also the GUI-thread time of a focus
// change with the assistant showing a table's DDL read again from the server.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "explorer/DBExplorerF.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseDDLFm.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

// Measures a caption search in two trees of the same shape, then, given a database, how long a
// focus change holds the GUI thread. Both search functions take their captions from here, padded
// to six digits (42 gives OBJECT_000042), and return the median over the rounds of the mean time
// per keystroke. The focus part builds server, settings, repository and explorer in that order and
// takes them down in reverse by nested blocks. Its failure count becomes the exit code.
QString Caption(int i)
{
    return QStringLiteral("OBJECT_%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The keystrokes of typing the caption, each searched from the first node.
double ExplorerSearch(int nodes, const QString& target, int rounds)
{
    TcxTreeList tree(nullptr, QStringLiteral("Bench"));
    tree.CreateColumn(QString(), QStringLiteral("clName"));
    TExplorerTree ops(&tree);
    tree.BeginUpdate();
    TcxTreeListNode* folder = nullptr;
    for (int i = 0; i < nodes; ++i) {
        // Starts a folder at 0, 100, 200 and so on, so object 250 lands in Folder 2. As i = 0
        // passes the test, folder is set before the first object needs it.
        if (i % 100 == 0)
            folder = AddExplorerNode(&tree, nullptr, QStringLiteral("Folder %1").arg(i / 100), -1);
        AddExplorerNode(&tree, folder, Caption(i), 2);
    }
    tree.EndUpdate();
    std::vector<double> perKey;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Searches for prefixes of growing length, from one character to the whole caption. A miss
        // is reported but its time still counts.
        for (int k = 1; k <= target.size(); ++k)
            if (!ops.SearchNode(tree.Items(0), target.left(k), sdFirst, {}))
                std::fprintf(stderr, "no match for %s\n", qPrintable(target.left(k)));
        perKey.push_back(ms(t) / target.size());
    }
    return median(perKey);
}

// The yardstick for ExplorerSearch, with the same folders, captions and rounds. Items belong to
// the tree through their parent and are freed with it.
double PlainFind(int nodes, const QString& target, int rounds)
{
    QTreeWidget tree;
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < nodes; ++i) {
        if (i % 100 == 0)
            folder = new QTreeWidgetItem(&tree, {QStringLiteral("Folder %1").arg(i / 100)});
        new QTreeWidgetItem(folder, {Caption(i)});
    }
    std::vector<double> perKey;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // findItems gathers all matches, so a short prefix such as OBJECT_ returns the object
        // items of the whole tree. Without MatchRecursive it would look at the folders alone.
        for (int k = 1; k <= target.size(); ++k)
            if (tree.findItems(target.left(k), Qt::MatchContains | Qt::MatchRecursive).isEmpty())
                std::fprintf(stderr, "no plain match for %s\n", qPrintable(target.left(k)));
        perKey.push_back(ms(t) / target.size());
    }
    return median(perKey);
}

// Takes the place of the explorer's waiting frame and drops its texts, so no frame is drawn during
// the measurement.
struct TSilentWait : IExplorerWait {
    void SetText(const QString&) override {}
};

// The GUI-thread time of each focus change over the tables, the reads waited for.
int FocusChanges(const QString& connection)
{
    TIFServer server;
    TIBClassFactory factory;
    // Declared after the server and the factory it points to, so it is destroyed before them.
    TServerKindInstaller installer(&server, &factory);
    CreateAppSettings();
    int failures = 0;
    {
        // This block ends before FreeAppSettings, so the repository and the explorer are gone when
        // the settings are freed.
        TIFRepository repository;
        repository.SetRegistryKey(server.GetRepositoryKey());
        server.SetupRepository(&repository);
        TIFDatabase* db = repository.AddIFDatabase();
        db->SetAlias("bench-search");
        bench::setConnection(*db, connection);
        db->SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
        db->SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
        ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
            return std::make_unique<TSilentWait>();
        };
        GetAppSettings()->GetDBExplorerOptions()->SetTableDetails(TBaseDBExplorerOptions::tdDDL);
        GetAppSettings()->GetDBExplorerOptions()->RefreshOnShowInSQLAssistant = true;
        InstallExplorerTextHooks();
        InstallDDLFrameCreator();
        {
            TfmDBExplorer explorer;
            explorer.resize(300, 800);
            explorer.show();
            TcxTreeListNode* tables = explorer.ConnectDatabase(db, false) ? explorer.Tree().FindObjectNode(db, ogTables)
                                                                          : nullptr;
            // The order matters: the node is null when the connect failed, and its children are
            // counted only after loading. An empty folder must stop here, since the loop below
            // takes i % count.
            if (!tables || !explorer.EnsureNodeLoaded(tables) || tables->Count() == 0) {
                std::fprintf(stderr, "no tables to walk\n");
                ++failures;
            } else {
                std::vector<double> changes;
                // Walks up to 50 tables twice: 120 tables give 100 changes, of which 99 are timed.
                // Even a single table leaves one timed change, so changes.back() has an element to
                // read.
                const int count = std::min(50, tables->Count());
                for (int i = 0; i < count * 2; ++i) {
                    explorer.SelectNode(tables->Items(i % count));
                    QElapsedTimer t;
                    t.start();
                    // Called directly, so the time covers this call alone and not the event loop
                    // that follows.
                    explorer.ChangeTimerTimer();
                    // The first change makes the DDL frame: told apart.
                    if (i > 0)
                        changes.push_back(ms(t));
                    // Lets the read finish before the next change, so that one does not run into
                    // the other. Events are handled at least once, and the wait gives up after 10
                    // seconds.
                    QElapsedTimer wait;
                    wait.start();
                    do
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    while (explorer.IsDatabaseBusy(db) && wait.elapsed() < 10000);
                }
                // Ascending order puts the longest change at the back, where the printout takes
                // it.
                std::sort(changes.begin(), changes.end());
                std::printf("assistant focus change, GUI thread: %.2f ms median, %.2f ms longest (%zu changes)\n",
                            median(changes), changes.back(), changes.size());
            }
            if (db->GetConnected())
                explorer.DisconnectDatabase(db);
        }
        RemoveExplorerTextHooks();
        ExplorerWaitFactory() = nullptr;
    }
    FreeAppSettings();
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it must be set before that. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    // The store lives in a temporary directory that is removed when main returns; being declared
    // before the application, it outlives it.
    qputenv("HARLOCK_REGISTRY_FILE", store.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: explorer_search_bench NODES [host:/database path]\n");
        return 2;
    }
    // The floor of 100 also catches text that atoi turns into 0, and keeps nodes - 7 a valid
    // index: 10000 nodes make the target OBJECT_009993.
    const int nodes = std::max(100, atoi(argv[1]));
    const QString target = Caption(nodes - 7);
    const double explorer = ExplorerSearch(nodes, target, 5);
    const double plain = PlainFind(nodes, target, 5);
    std::printf("search keystroke over %d nodes: %.2f ms\n", nodes, explorer);
    std::printf("plain QTreeWidget find over %d nodes: %.2f ms (ratio %.2f)\n", nodes, plain, explorer / plain);
    return argc > 2 ? FocusChanges(QString::fromLocal8Bit(argv[2])) : 0;
}
