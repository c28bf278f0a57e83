// Explorer tabs over a large tree: an offscreen explorer whose database node holds ten
// folders of NODES / 10 objects in all.
//
//   explorer_tabs_bench NODES [rounds]
//
// Prints the medians of: the fill of the tree (the nodes a folder load makes), restoring
// ten tabs rooted at the folders from the registry, and rebuilding one folder with a
// renamed object in the tab that shows it.

#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"
#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerTabs.h"
#include "ibmodel/IBMeta.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

// Times three steps per round on a tree filled by hand, with no database opened by this code: the
// fill, the return of ten stored tabs, and the update of a tab after a rename. The tabs are
// written to the registry from the folders just made, closed, and loaded again, so each step works
// on what the one before left. After the restore and the rebuild the result is checked, and a
// wrong one ends the program with 1. Repository and explorer live in an inner block that ends
// before the settings are freed.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Ten is the least that gives each folder an object, which the rename below needs. The
    // division rounds down: 25 makes ten folders of 2.
    if (argc < 2 || atoi(argv[1]) < 10) {
        std::fprintf(stderr, "usage: explorer_tabs_bench NODES [rounds]   (NODES >= 10)\n");
        return 2;
    }
    const int nodes = atoi(argv[1]);
    // At least one round, so the medians have a value to work on.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    TBenchProgram program;
    {
        TIFRepository repository;
        repository.SetRegistryKey(program.Server().GetRepositoryKey());
        program.Server().SetupRepository(&repository);
        TIFDatabase* db = repository.AddIFDatabase();
        db->SetAlias("bench");
        db->SetHost("localhost");
        db->SetName("/data/bench.fdb");
        TfmDBExplorer explorer;
        explorer.resize(300, 800);
        explorer.show();
        TExplorerTabs* tabs = explorer.Tabs();
        TcxTreeList* tree = explorer.MainTree();
        // One kind per folder, indexed by f, so the list must hold as many entries as the loop
        // makes folders.
        const int kinds[] = {2, 28, 26, 59, 64, 87, 60, 3, 14, 10};
        std::vector<double> fillMs, restoreMs, rebuildMs;
        for (int round = 0; round < rounds; ++round) {
            explorer.RebuildTree();
            // Looked up again in each round, after the rebuild, rather than kept from the round
            // before.
            TcxTreeListNode* dbNode = explorer.Tree().FindDatabaseNode(db);
            SetNodeKind(dbNode, nkConnectedDatabase);
            QElapsedTimer t;
            t.start();
            tree->BeginUpdate();
            QList<TcxTreeListNode*> folders;
            for (int f = 0; f < 10; ++f) {
                const int32_t kind = kinds[f];
                TcxTreeListNode* folder =
                    AddExplorerNode(tree, dbNode, QStringLiteral("Folder %1").arg(f), GetObjectImageIndex(kind),
                                    TExplorerObject::CreateForNode(db, pkKindFolder, {}));
                // The objects are made without a parent and handed over in one addChildren call,
                // which also passes their ownership to the folder. Adding them one by one would
                // announce each insertion separately.
                QList<QTreeWidgetItem*> batch;
                for (int i = 0; i < nodes / 10; ++i) {
                    auto* node = new TcxTreeListNode;
                    const QString name = QStringLiteral("OBJECT_%1_%2").arg(f).arg(i, 6, 10, QLatin1Char('0'));
                    node->SetTexts(0, name);
                    SetNodeKind(node, kind);
                    ExplorerNode(node)->SetPayload(TExplorerObject::CreateForNode(db, kind, name));
                    batch << node;
                }
                folder->addChildren(batch);
                folders << folder;
            }
            tree->EndUpdate();
            // Read after EndUpdate, so the work put off until then counts as part of the fill.
            fillMs.push_back(ms(t));

            // Ten tabs, one per folder, as a restart finds them.
            QList<TStoredTab> stored;
            for (int f = 0; f < 10; ++f)
                stored.append({QStringLiteral("Tab %1").arg(f), explorer.Tree().BuildNodePath(folders[f], true), false});
            // A key of its own keeps the stored test tabs apart from those under the explorer's
            // usual key.
            const QString key = tabs->TabsKey() + QStringLiteral("Bench");
            WriteStoredTabs(key, stored, -1);
            // Closes the open tabs first, so the count of ten checked below comes from LoadTabs
            // alone. The clock restarts after this, leaving the write and the closing out of the
            // time.
            while (!tabs->Tabs().isEmpty())
                tabs->DeleteTab(tabs->Tabs().last());
            t.restart();
            tabs->LoadTabs(key);
            restoreMs.push_back(ms(t));
            // The count is tested first, so the first tab is looked at only when it exists. With
            // 20000 nodes it must list 2000 objects.
            if (tabs->Tabs().size() != 10 || tabs->Tabs()[0]->TreeList()->Count() != nodes / 10) {
                std::fprintf(stderr, "the tabs did not come back whole\n");
                return 1;
            }

            // Changes the node in the main tree only; the tab rooted at this folder has nodes of
            // its own and takes the new text from RebuildNodeInViews. The check below compares the
            // two texts.
            TcxTreeListNode* renamed = folders[0]->Items(0);
            renamed->SetTexts(0, renamed->Texts(0) + QStringLiteral("_RENAMED"));
            t.restart();
            tabs->RebuildNodeInViews(folders[0]);
            rebuildMs.push_back(ms(t));
            if (tabs->Tabs()[0]->TreeList()->Items(0)->Texts(0) != renamed->Texts(0)) {
                std::fprintf(stderr, "the tab did not follow the rename\n");
                return 1;
            }
            // Leaves no tab open on this round's folders when the next round rebuilds the tree.
            while (!tabs->Tabs().isEmpty())
                tabs->DeleteTab(tabs->Tabs().last());
        }
        std::printf("fill of %d nodes: %.1f ms\n", nodes, median(fillMs));
        std::printf("restore of ten tabs over %d nodes: %.1f ms\n", nodes, median(restoreMs));
        std::printf("rebuild of a folder with a renamed object in its tab: %.1f ms\n", median(rebuildMs));
    }
    FreeAppSettings();
    return 0;
}
