// table_tabs_bench DB: the columns, constraints and indices tabs of a table editor filled for
// a table of 1,000 columns and 100 indices, 49 of them behind unique constraints, and 20
// checks (made where missing), each beside a plain QTreeWidget filled with the same texts in
// the same run, each fill timed to its list painted once. The table is read once before; a
// refill works on the model; the first fill of the columns tab also reads the table's triggers.
// Prints the first fill, the median milliseconds of a refill and of the plain widget, and the
// ratio of the two.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "subeditors/ConstraintsFm.h"
#include "subeditors/FieldsFm.h"
#include "subeditors/IndicesFm.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

constexpr int Columns = 1000;
// With the primary key's: 100 indices, half of them behind unique constraints.
constexpr int Uniques = 49;
constexpr int PlainIndices = 50;
constexpr int Checks = 20;
constexpr int Runs = 15;
const QString TableName = QStringLiteral("TT_WIDE");

class TTabsHost : public TfmBaseChild {
public:
    TTabsHost() : TfmBaseChild(nullptr) { resize(900, 600); }
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 1; }
    bool AutoRestoreLayout() const override { return false; }
};

void Make(const QString& name)
{
    TpFIBDatabase fib;
    bench::openOrCreate(fib, name);
    TFIBTransaction check;
    check.SetDefaultDatabase(&fib);
    check.StartTransaction();
    const bool exists = bench::tableExists(fib, check, TableName);
    check.Commit();
    if (exists) {
        fib.Close();
        return;
    }
    QString create = QStringLiteral("CREATE TABLE %1 (C0 INTEGER NOT NULL PRIMARY KEY").arg(TableName);
    for (int i = 1; i < Columns; ++i)
        create += i % 3 == 0 ? QStringLiteral(", C%1 VARCHAR(8) DEFAULT 'x'").arg(i)
                             : QStringLiteral(", C%1 INTEGER").arg(i);
    create += QLatin1Char(')');
    QStringList statements = {create};
    for (int i = 1; i <= Uniques; ++i)
        statements << QStringLiteral("ALTER TABLE %2 ADD CONSTRAINT UQ_TT_%1 UNIQUE (C%1)").arg(i).arg(TableName);
    for (int i = Uniques + 1; i <= Uniques + PlainIndices; ++i)
        statements << QStringLiteral("CREATE INDEX IX_TT_%1 ON %2 (C%1)").arg(i).arg(TableName);
    for (int i = 1; i <= Checks; ++i)
        statements << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT CHK_TT_%2 CHECK (C%3 >= 0)")
                          .arg(TableName)
                          .arg(i)
                          .arg(i * 3 + 1);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    bench::executeStatements(fib, tr, statements);
    fib.Close();
}

// The texts of every row as the tab shows them, for the plain widget.
QList<QStringList> GridTexts(TcxTreeList* grid)
{
    QList<QStringList> rows;
    for (int i = 0; i < grid->Count(); ++i) {
        QStringList row;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            row << grid->Items(i)->Texts(c);
        rows << row;
    }
    return rows;
}

double PlainFill(QTreeWidget& tree, const QList<QStringList>& rows)
{
    QElapsedTimer timer;
    timer.start();
    tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& row : rows)
        items << new QTreeWidgetItem(row);
    tree.addTopLevelItems(items);
    tree.viewport()->repaint();
    return bench::ms(timer);
}

struct TFigures {
    double Tab = 0;
    double Plain = 0;
    int Rows = 0;
};

TFigures Measure(TIFSubObjFrame* frame)
{
    std::vector<double> tab, plain;
    QTreeWidget tree;
    tree.resize(900, 400);
    tree.show();
    for (int run = 0; run < Runs; ++run) {
        // Each fill ends with its list painted once; what else waits runs outside the timing.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        frame->RefreshWith(false);
        frame->tlObjects->viewport()->repaint();
        tab.push_back(bench::ms(timer));
        const QList<QStringList> rows = GridTexts(frame->tlObjects);
        tree.setColumnCount(frame->tlObjects->ColumnCount());
        tree.resize(frame->tlObjects->size());
        QCoreApplication::processEvents();
        plain.push_back(PlainFill(tree, rows));
    }
    return {bench::median(tab), bench::median(plain), frame->tlObjects->Count()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir registry;
    qputenv("HARLOCK_REGISTRY_FILE", registry.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: table_tabs_bench DB   (DB as host:path)\n");
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    try {
        TIFServer server;
        TIBClassFactory factory;
        TServerKindInstaller installer{&server, &factory};
        Make(name);
        std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
        bench::registerModel(*db, name);
        if (!db->Connect())
            throw std::runtime_error("cannot connect");
        db->GetObjectCollection(ifobTable)->Refresh();
        if (!db->FindTable(TableName.toUtf8(), false))
            throw std::runtime_error("no table TT_WIDE");
        TTabsHost host;
        host.show();
        struct TTab {
            const char* Name;
            TIFSubObjFrame* Frame;
        };
        std::vector<double> opened;
        auto open = [&](TIFSubObjFrame* frame) {
            PrepareSubObjFrame(frame, &host, nullptr, TableName, {}, db.get(), host.ClientPanel());
            QElapsedTimer timer;
            timer.start();
            OpenSubObjFrame(frame, false, TableName, db.get());
            opened.push_back(bench::ms(timer));
            return frame;
        };
        auto* constraints = CreateForm<TConstraintFrame>(&host);
        const TTab tabs[] = {
            {"columns", open(CreateForm<TFieldsFrame>(&host))},
            {"constraints (uniques)", (open(constraints), constraints->SetPageIndex(TConstraintFrame::piUnique),
                                      static_cast<TIFSubObjFrame*>(constraints))},
            {"indices", open(CreateForm<TIndicesFrame>(&host))},
        };
        bool met = true;
        int index = 0;
        for (const TTab& tab : tabs) {
            std::printf("%s tab opened (its first fill, the server's reads included) ms %.1f\n", tab.Name,
                        opened[size_t(index++)]);
            tab.Frame->show();
            const TFigures f = Measure(tab.Frame);
            const double ratio = f.Tab / std::max(f.Plain, 0.001);
            std::printf("%s tab, %d rows: fill ms %.1f, plain QTreeWidget ms %.1f, ratio %.2f\n", tab.Name, f.Rows,
                        f.Tab, f.Plain, ratio);
            met = met && ratio <= 3.0 && f.Tab < 300;
            tab.Frame->hide();
        }
        std::printf("goals (each within 3x plain and under 300 ms): %s\n", met ? "met" : "missed");
        db->Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "table_tabs_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
