// diagram_file_bench [N]: a diagram of N tables (default 500) of 10 rows, each with one foreign
// key to an earlier table, on the fake host. At N/4, N/2 and N it times saving the diagram file,
// loading it, building the same diagram through the model's own calls without a file (the
// relations read once all tables stand, as the loader reads them), freeing the diagram (as
// closing it does), and arranging the page, beside the step-by-step arrangement on the same input.
// Prints the absolute save and load times at N and the goals: per-table save, load and free at N
// within 1.3x of those at N/4, loading within 1.5x of the direct build, and the arranger at least
// 10x faster than the step-by-step one with an equal result, and at most 0.1% of its steps decided
// on the force summed in full. The step-by-step reference grows with the square of the tables:
// above 1,000 tables it is not run and the sizes above it are compared on the arranger alone. Save,
// load, build and free times are the fastest of seven runs, so that other work on the machine does
// not count in the ratios.
#include "bench/common/BenchTiming.h"
#include "designer/diagram/vDBDArrange.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDTables.h"
#include "tests/designer/ArrangeDirect.h"
#include "tests/designer/FakeHost.h"

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <unordered_map>

using namespace harlock;
using namespace harlock::bench;

namespace {

constexpr int kRows = 10;
constexpr int kRepeats = 7;
// The most steps that may need the force summed in full.
constexpr double kFallbackShare = 0.001;
// The largest diagram the step-by-step reference arranges.
constexpr int kDirectLimit = 1000;

QString TableName(int i)
{
    return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
}

void FillHost(testing::TFakeHost& host, int n)
{
    host.Tables.clear();
    host.Views.clear();
    host.Procs.clear();
    host.Relations.clear();
    std::mt19937 random(500);
    for (int i = 0; i < n; ++i) {
        std::vector<testing::TFakeColumn> columns;
        columns.push_back(testing::TFakeHost::Col("ID", "INTEGER", true, false, true));
        columns.push_back(testing::TFakeHost::Col("PARENT_ID", "INTEGER", false, true));
        for (int r = 2; r < kRows; ++r)
            columns.push_back(
                testing::TFakeHost::Col(QStringLiteral("COLUMN_%1").arg(r), "VARCHAR(40)"));
        host.Tables[TableName(i)] = columns;
        if (i > 0) {
            const int parent = int(random() % uint32_t(i));
            host.Relations[QStringLiteral("FK_%1").arg(i)] = {TableName(i),
                                                              TableName(parent),
                                                              {"PARENT_ID"},
                                                              {"ID"},
                                                              QStringLiteral("FK_%1").arg(i)};
        }
    }
}

struct TDiagram {
    TvDBDModel Model;
    testing::TFakeHost Host;
    explicit TDiagram(int n)
    {
        FillHost(Host, n);
        Host.Install(Model);
        Host.InstallLists(Model);
        // The relations by their holder, so that the host answers in constant time.
        for (const auto& [name, relation] : Host.Relations)
            Held[relation.Holder] << name;
        Model.GetRelationNames = [this](QObject*, const QString& holder, TvDBDNameList& s) {
            for (const QString& name : Held.value(holder))
                s.Add(name);
        };
    }
    QHash<QString, QStringList> Held;
    void Build(int n)
    {
        TvDBDCustomModelPage* page = Model.NewPage();
        Model.SetCurrentPage(page);
        Model.BeginUpdate();
        // Each holder reads its relations once all tables stand, as the loader does: a table
        // placed alone has every other box read its relations again.
        Model.DeferRelations = true;
        for (int i = 0; i < n; ++i)
            Model.AddTable(page, TableName(i), QPoint(20 + (i % 25) * 240, 20 + (i / 25) * 260));
        Model.DeferRelations = false;
        for (TvDBDCustomItemsList* item : vDBDPageItems(page))
            if (auto* table = qobject_cast<TvDBDTable*>(item))
                table->RefreshRelations();
        Model.EndUpdate();
    }
};

struct TFigures {
    double Save = 0, Load = 0, Build = 0, Free = 0, Arrange = 0, Fast = 0, Direct = 0;
    bool Equal = false;
    bool Compared = false;
    int64_t Decisions = 0, Fallbacks = 0;
};

TFigures Measure(int n)
{
    TFigures f;
    QElapsedTimer t;
    std::vector<double> builds, saves, loads, frees;
    QByteArray text;
    for (int k = 0; k < kRepeats; ++k) {
        auto d = std::make_unique<TDiagram>(n);
        t.start();
        d->Build(n);
        builds.push_back(ms(t));
        t.start();
        text = d->Model.SaveToBytes();
        saves.push_back(ms(t));
        // The diagram closed: its page and every box freed.
        t.start();
        d.reset();
        frees.push_back(ms(t));
    }
    for (int k = 0; k < kRepeats; ++k) {
        TDiagram d(n);
        t.start();
        d.Model.LoadFromBytes(text, QStringLiteral("bench.ddg"));
        loads.push_back(ms(t));
        if (k == 0 && d.Model.SaveToBytes() != text) {
            std::fprintf(stderr, "the loaded diagram saves another text\n");
            std::exit(1);
        }
    }
    auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    f.Build = fastest(builds);
    f.Save = fastest(saves);
    f.Load = fastest(loads);
    f.Free = fastest(frees);

    // The same input for both arrangements: the boxes in page order, the links in the
    // order of the connectors.
    TDiagram d(n);
    d.Build(n);
    TvDBDCustomModelPage* page = d.Model.CurrentPage();
    std::vector<QPoint> sizes;
    std::unordered_map<TvDBDFloatObject*, int> index;
    for (TvDBDFloatObject* obj : page->ObjectList())
        if (!qobject_cast<TvDBDConnector*>(obj)) {
            index[obj] = int(sizes.size());
            sizes.push_back(QPoint(obj->WidthL(), obj->HeightL()));
        }
    std::vector<std::pair<int, int>> links;
    for (TvDBDFloatObject* obj : page->AllObjects())
        if (auto* c = qobject_cast<TvDBDConnector*>(obj))
            if (index.count(c->Source()) && index.count(c->Dest()))
                links.emplace_back(index[c->Source()], index[c->Dest()]);
    t.start();
    TvKtArrange fast(sizes, links);
    TvDBDRect extent;
    fast.Arrange(extent);
    f.Fast = ms(t);
    f.Compared = n <= kDirectLimit;
    if (f.Compared) {
        t.start();
        testing::TDirectArrange direct(sizes, links);
        const std::vector<QPoint> expected = direct.Run();
        f.Direct = ms(t);
        f.Equal = fast.Positions() == expected;
    }
    f.Decisions = fast.Decisions();
    f.Fallbacks = fast.Fallbacks();
    t.start();
    page->Arrange({});
    f.Arrange = ms(t);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(8, std::atoi(argv[1])) : 500;
    const int sizes[] = {n / 4, n / 2, n};
    TFigures figures[3];
    for (int i = 0; i < 3; ++i) {
        figures[i] = Measure(sizes[i]);
        const TFigures& f = figures[i];
        if (f.Compared)
            std::printf(
                "%d tables: save %.1f ms, load %.1f ms, direct build %.1f ms, free %.1f ms, page "
                "arrange %.1f ms, arranger %.1f ms, step-by-step %.1f ms, equal %s\n",
                sizes[i], f.Save, f.Load, f.Build, f.Free, f.Arrange, f.Fast, f.Direct,
                f.Equal ? "yes" : "NO");
        else
            std::printf(
                "%d tables: save %.1f ms, load %.1f ms, direct build %.1f ms, free %.1f ms, page "
                "arrange %.1f ms, arranger %.1f ms, step-by-step not run (above %d tables)\n",
                sizes[i], f.Save, f.Load, f.Build, f.Free, f.Arrange, f.Fast, kDirectLimit);
    }
    const TFigures& small = figures[0];
    const TFigures& big = figures[2];
    const double saveRatio = (big.Save / sizes[2]) / (small.Save / sizes[0]);
    const double loadRatio = (big.Load / sizes[2]) / (small.Load / sizes[0]);
    std::printf("save of %d tables: %.1f ms; load: %.1f ms\n", n, big.Save, big.Load);
    std::printf("per-table save at %d against %d: %.2f (goal <= 1.3): %s\n", sizes[2], sizes[0],
                saveRatio, saveRatio <= 1.3 ? "met" : "missed");
    std::printf("per-table load at %d against %d: %.2f (goal <= 1.3): %s\n", sizes[2], sizes[0],
                loadRatio, loadRatio <= 1.3 ? "met" : "missed");
    const double freeRatio = (big.Free / sizes[2]) / (small.Free / sizes[0]);
    std::printf("per-table free at %d against %d: %.2f (goal <= 1.3): %s\n", sizes[2], sizes[0],
                freeRatio, freeRatio <= 1.3 ? "met" : "missed");
    std::printf("load against the direct build: %.2f (goal <= 1.5): %s\n", big.Load / big.Build,
                big.Load <= 1.5 * big.Build ? "met" : "missed");
    bool arrangeMet = true;
    for (int i = 0; i < 3; ++i) {
        const TFigures& f = figures[i];
        if (!f.Compared)
            continue;
        if (f.Decisions == 0) {
            // A group above the force layout's limit fills a square in breadth-first order in both:
            // nothing to race, only the result to compare.
            arrangeMet = arrangeMet && f.Equal;
            std::printf("arranger at %d: groups above %d tables fill a square without force steps "
                        "in both (%.1f / %.1f ms), equal result: %s\n",
                        sizes[i], vArrForceLimit, f.Fast, f.Direct, f.Equal ? "met" : "missed");
            continue;
        }
        const bool met = f.Equal && f.Fast * 10 <= f.Direct;
        arrangeMet = arrangeMet && met;
        std::printf("arranger at %d: %.1fx faster (goal >= 10, equal result): %s\n", sizes[i],
                    f.Fast > 0 ? f.Direct / f.Fast : 0, met ? "met" : "missed");
    }
    // The quick force sums decide nearly every step; a larger share summed in full means their
    // error bound has gone loose.
    bool fallbackMet = true;
    for (int i = 0; i < 3; ++i) {
        const TFigures& f = figures[i];
        const double share = f.Decisions > 0 ? double(f.Fallbacks) / double(f.Decisions) : 0;
        const bool met = share <= kFallbackShare;
        fallbackMet = fallbackMet && met;
        std::printf("steps decided on the force summed in full at %d: %lld of %lld, %.4f%% "
                    "(goal <= %.2f%%): %s\n",
                    sizes[i], (long long)f.Fallbacks, (long long)f.Decisions, share * 100,
                    kFallbackShare * 100, met ? "met" : "missed");
    }
    return arrangeMet && fallbackMet && (figures[0].Equal || !figures[0].Compared) ? 0 : 1;
}
