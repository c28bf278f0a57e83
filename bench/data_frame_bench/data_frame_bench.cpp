// data_frame_bench [--strict] DB ROWS: the Firebird data frame over the 10-column table of
// dataset_bench (made and filled when asked), the whole path of a run: the run
// thread, the record count and the views. Prints the ms from the open to the
// first painted screen in "Load Visible Rows" and "Load All Rows", and the
// seconds to load every row against the dataset walk of the same rows, and the
// longest event-loop stall from the open to the last row. The goal: Load All Rows within
// 1.5x the walk plus the frame's own first paint of an empty result (measured alone, in
// the same run); with --strict a missed goal exits 1.
#include "bench/common/BenchTiming.h"
#include "bench/dataset_bench/DsBenchTable.h"
#include "dataview/run/IBDataFm.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "bench/common/BenchModel.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace harlock;

namespace {

struct TOpenResult {
    double FirstScreenMs = 0;
    double LongestStallMs = 0;
    double AllRowsS = 0;
    int Rows = 0;
};

// Notes the first paint of the main view's rows that a user sees: the grid's
// updates on, the waiting panel gone and the first screen's rows in.
class TFirstPaint : public QObject {
public:
    TFirstPaint(TIBDataFrame& frame, int64_t rows) : FFrame(frame), FRows(rows)
    {
        qApp->installEventFilter(this);
    }
    ~TFirstPaint() override { qApp->removeEventFilter(this); }
    bool Seen() const { return FSeen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FSeen || event->type() != QEvent::Paint)
            return false;
        TGridView* view = FFrame.RootView();
        if (view && view->ItemView() && watched == view->ItemView()->viewport() &&
            FFrame.Grid()->updatesEnabled() && !FFrame.frmWaiting->IsShowing() &&
            view->RecordCount() >= std::min<int64_t>(25, FRows))
            FSeen = true; // the paint itself runs before the waiting loop looks again
        return false;
    }

private:
    TIBDataFrame& FFrame;
    int64_t FRows;
    bool FSeen = false;
};

// One open of the frame: the first painted screen, then (load all) every row.
TOpenResult OpenOnce(TIFDatabase& model, int64_t rows, bool loadAll, bool count,
                     const QString& sql = QString())
{
    model.LoadAllRowsMode = loadAll;
    model.SwitchToGridModeRecs = loadAll ? int(rows) + 1 : 3000;
    model.GetRecordsCountMode = count ? grcAlways : grcNever;
    TIBDataFrame frame;
    frame.SetHost(hkSQLEditor, nullptr);
    frame.SetDatabase(&model);
    frame.resize(1200, 800);
    frame.show();
    frame.SetSQL(sql.isEmpty() ? bench::dsBenchSelect(rows) : sql);
    TFirstPaint painted(frame, rows);
    QElapsedTimer t;
    bench::TStallMeter stalls;
    t.start();
    stalls.Start();
    frame.RefreshData();
    stalls.Mark();
    bench::waitFor([&] { return painted.Seen(); });
    TOpenResult r;
    r.FirstScreenMs = bench::ms(t);
    if (loadAll) {
        bench::waitFor([&] { return !frame.Grid()->Loading() && !frame.IsRunning(); });
        r.AllRowsS = bench::ms(t) / 1000;
    }
    r.LongestStallMs = stalls.Stop();
    r.Rows = frame.RootView() ? frame.RootView()->RecordCount() : 0;
    return r;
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
    bool met = true;
    try {
        int64_t rows = 0;
        {
            TpFIBDatabase db;
            if (!bench::openDsBench(argc, argv, "data_frame_bench", db, rows))
                return 2;
            int64_t walked = 0;
            double perRow = 0;
            bench::walkDsBenchTable(db, rows, walked, perRow);
            double walk = 1e300;
            for (int i = 0; i < 2; ++i)
                walk = std::min(walk, bench::walkDsBenchTable(db, rows, walked, perRow));
            std::printf("rows: %lld\n", static_cast<long long>(walked));
            std::printf("dataset walk s: %.3f\n", walk);

            std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
            bench::registerModel(*model, QString::fromLocal8Bit(argv[1]));
            if (!model->Connect()) {
                std::fprintf(stderr, "cannot connect %s\n", argv[1]);
                return 1;
            }
            // Load All Rows keeps the grid locked under the waiting panel until
            // every row is in, so its first screen comes with the last row. It
            // counts first (always-count mode): uncounted, "Default" would
            // switch to Load Visible Rows.
            // The frame's own part: the open of a result without rows to its painted screen.
            double empty = 0;
            {
                const QString none = QStringLiteral("select first 0 * from DS_BENCH10");
                std::vector<double> screens;
                OpenOnce(*model, 0, true, true, none); // warm-up
                for (int run = 0; run < 3; ++run)
                    screens.push_back(OpenOnce(*model, 0, true, true, none).FirstScreenMs);
                empty = bench::median(screens);
                std::printf("empty result: open to first painted screen ms: %.1f\n", empty);
            }
            struct TMode {
                bool LoadAll, Count;
                const char* Name;
            };
            for (const TMode& m :
                 {TMode{false, false, "Load Visible Rows"}, TMode{true, true, "Load All Rows"}}) {
                std::vector<double> screens, alls;
                double stall = 0;
                int shown = 0;
                OpenOnce(*model, rows, m.LoadAll, m.Count); // warm-up
                for (int run = 0; run < 3; ++run) {
                    const TOpenResult r = OpenOnce(*model, rows, m.LoadAll, m.Count);
                    screens.push_back(r.FirstScreenMs);
                    alls.push_back(r.AllRowsS);
                    stall = std::max(stall, r.LongestStallMs);
                    shown = r.Rows;
                }
                std::printf("%s: open to first painted screen ms: %.1f\n", m.Name,
                            bench::median(screens));
                std::printf("%s: longest event-loop stall ms: %.1f\n", m.Name, stall);
                if (m.LoadAll) {
                    const double all = bench::median(alls);
                    std::printf("%s: all rows s: %.3f (%d rows)\n", m.Name, all, shown);
                    std::printf("%s: all rows / walk: %.3f\n", m.Name, all / walk);
                    const double peer = walk * 1000 + empty;
                    const bool allMet = all * 1000 <= 1.5 * peer;
                    std::printf("%s: all rows / (walk + empty first paint): %.2f (goal <= 1.5: %s)\n", m.Name,
                                all * 1000 / peer, allMet ? "met" : "not met");
                    met = met && allMet;
                }
            }
            model->Disconnect();
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
