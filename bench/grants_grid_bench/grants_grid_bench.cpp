// grants_grid_bench N: the privilege grid filled with N objects through a scripted owner
// and one RefreshPrivileges, beside a plain QTreeWidget filled with the same rows and eight
// columns in the same run. Prints milliseconds (median of 5) and the ratio.
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBMeta.h"
#include "shell/TolvBaseF.h"
#include "subeditors/GrantsFm.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

// Takes N from the first argument, 5000 when absent, and runs five rounds. Each round builds and
// times a fresh frame, then a fresh plain tree, so neither side reuses widgets from an earlier
// round.
int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin on construction; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
    QStringList names;
    std::vector<TIBPrivilegeRecord> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        names << QStringLiteral("OBJECT_%1").arg(i, 6, 10, QLatin1Char('0'));
        // The two cells together cycle through nine combinations: row 5 gets 2 in cell 1 and 1 in
        // cell 5, and row 9 starts over at 0 and 0.
        records[size_t(i)][1] = uint8_t(i % 3);
        records[size_t(i)][5] = uint8_t((i / 3) % 3);
    }
    const int kinds[] = {2, 28, 26, 59};
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::vector<double> grid, plain;
    for (int run = 0; run < 5; ++run) {
        auto* frame = CreateForm<TGrantsFrame>(nullptr);
        frame->resize(800, 600);
        frame->SetDatabase(db.get());
        frame->SetGroupByType(true);
        frame->OnFill = [&](TGrantsFrame* f) {
            for (int i = 0; i < n; ++i)
                f->AddObject(names[i], {}, kinds[i % 4]);
        };
        frame->OnQuery = [](TGrantsFrame*, const QString&, int question, int) { return question != 1; };
        frame->OnGetPrivileges = [&](TGrantsFrame*, const QString& name, int& flags,
                                     std::optional<TIBPrivilegeRecord>& record, int, const QString&) {
            // Skips the seven characters of "OBJECT_" to get the row index back, so
            // "OBJECT_000042" gives 42. The prefix length here must match the name pattern built
            // above.
            const int i = name.mid(7).toInt();
            flags = i % 7 == 0 ? cpfUpdate : 0;
            record = records[size_t(i)];
        };
        // The clock starts after the frame is built and its handlers are set, and is read before
        // the delete, so only the two refresh calls count.
        QElapsedTimer t;
        t.start();
        frame->Refresh();
        frame->RefreshPrivileges();
        grid.push_back(bench::ms(t));
        delete frame;

        auto* tree = new QTreeWidget;
        tree->resize(800, 600);
        tree->setColumnCount(8);
        t.restart();
        QList<QTreeWidgetItem*> items;
        items.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, names[i]);
            for (int c = 1; c < 8; ++c)
                item->setData(c, Qt::DisplayRole, 221 + c);
            items << item;
        }
        // The finished items go in with one call, and the tree takes ownership of them, so
        // deleting the tree frees them too.
        tree->addTopLevelItems(items);
        plain.push_back(bench::ms(t));
        delete tree;
    }
    const double g = bench::median(grid), p = bench::median(plain);
    std::printf("objects %d\n", n);
    std::printf("grid fill+refresh ms %.2f\n", g);
    std::printf("plain tree fill ms %.2f\n", p);
    std::printf("ratio %.2f\n", p > 0 ? g / p : 0.0);
    return 0;
}
