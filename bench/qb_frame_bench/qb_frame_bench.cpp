// qb_frame_bench DB ROWS: the query builder window on the table of dataset_bench (made and
// filled when asked). Prints, in one run:
// - the ms from Execute on the Builder page to the first painted rows of a SELECT over the
//   table, beside the SQL editor's same path (goal: within 1.1 times);
// - the ms of the Edit to Builder switch of a statement joining 100 tables (made when
//   missing), beside the parse and write of the same text alone (goal: within 3 times), and
//   how much of the switch the field lists take (their batched read and the lookups); the
//   first switch, which reads the lists that the later ones find kept, is printed apart.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/SQLEditorRun.h"
#include "bench/dataset_bench/DsBenchTable.h"
#include "dataview/run/IBDataFm.h"
#include "foundation/util/Classes.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/IBSQLBuilderF.h"
#include "querybuilder/QBWindow.h"
#include "settings/IBOptions.h"
#include "sqleditor/EditFm.h"
#include "sqlparse/qb/QBIBParser.h"
#include "tests/support/QBHeadlessBuilder.h"
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace harlock;

namespace {

constexpr int kJoinTables = 100;

QString JoinOf(int tables)
{
    QString text = QStringLiteral("SELECT T0.ID, T0.NAME FROM QBJ0 T0");
    for (int t = 1; t < tables; ++t)
        text += QStringLiteral(" %1 JOIN QBJ%2 T%2 ON T%3.ID = T%2.PID")
                    .arg(t % 3 == 0 ? QStringLiteral("LEFT") : QStringLiteral("INNER"))
                    .arg(t)
                    .arg(t - 1);
    return text + QStringLiteral(" WHERE T0.ID > 5 ORDER BY T0.NAME");
}

void PrepareJoinTables(TpFIBDatabase& db, int tables)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = bench::tableExists(db, tr, QStringLiteral("QBJ%1").arg(tables - 1));
    tr.Commit();
    if (exists)
        return;
    QStringList statements;
    for (int t = 0; t < tables; ++t)
        statements << QStringLiteral("create table QBJ%1 (ID integer, PID integer, NAME varchar(20))").arg(t);
    bench::executeStatements(db, tr, statements);
    std::fprintf(stderr, "created %d join tables\n", tables);
}

// Parse and write of the text alone, as the parser benchmark measures them.
double ParseWriteMs(const QString& text)
{
    TQBHeadlessBuilder builder([] { return std::unique_ptr<TQBSelectParser>(new TQBIBSelectParser()); });
    QElapsedTimer timer;
    timer.start();
    const int rounds = 5;
    for (int r = 0; r < rounds; ++r) {
        builder.SetSQL(text);
        builder.MainParser()->GetSQL();
    }
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

TfmBaseSQLBuilder* OpenWindow(TIFDatabase& model)
{
    auto* window = CreateForm<TfmIBSQLBuilder>();
    window->SetSkipConnectCheck(true);
    window->Frame->OnAskYesNo = [](const QString&) { return true; };
    window->Frame->OnShowError = [](const QString& m) { std::fprintf(stderr, "error: %s\n", qPrintable(m)); };
    window->resize(1200, 800);
    window->SetDatabase(&model);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// Execute on the Builder page until the grid shows its first screen of rows, painted.
double BuilderFirstRows(TfmBaseSQLBuilder* window, const QString& sql, int64_t rows, double* stall)
{
    TIBQueryBuilderFrame* frame = window->Frame;
    frame->SetSQLText(sql);
    if (frame->GetActivePageKind() != 1) {
        std::fprintf(stderr, "the diagram does not take: %s\n", qPrintable(sql));
        return -1;
    }
    QCoreApplication::processEvents();
    const int screenRows = int(std::min<int64_t>(25, rows));
    QElapsedTimer t;
    bench::TStallMeter stalls;
    t.start();
    stalls.Start();
    window->ExecuteQuery();
    stalls.Mark();
    bench::waitFor([&] {
        TThreadedDataFrame* grid = frame->ThreadedGrid();
        return grid && !grid->IsRunning() && grid->RootView() && grid->RootView()->RecordCount() >= screenRows;
    });
    window->repaint();
    const double elapsed = bench::ms(t);
    *stall = stalls.Stop();
    frame->Rollback();
    return elapsed;
}

// The Edit to Builder switch of the text; fields gets the part spent reading field lists.
double EditToBuilderMs(TfmBaseSQLBuilder* window, const QString& text, double* fields)
{
    TIBQueryBuilderFrame* frame = window->Frame;
    frame->SetSuppressRestore(true);
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(text);
    QCoreApplication::processEvents();
    TFullQueryBuilder* builder = frame->Builder();
    const auto read = builder->OnGetTableFieldsW;
    const auto batch = builder->OnTableFieldsBatch;
    double spent = 0;
    builder->OnGetTableFieldsW = [&](const QString& name, TDataSet*& data) {
        QElapsedTimer t;
        t.start();
        read(name, data);
        spent += bench::ms(t);
    };
    builder->OnTableFieldsBatch = [&](const QStringList& names) {
        QElapsedTimer t;
        t.start();
        batch(names);
        spent += bench::ms(t);
    };
    QElapsedTimer t;
    t.start();
    frame->SetActivePageKind(1);
    const double elapsed = bench::ms(t);
    builder->OnGetTableFieldsW = read;
    builder->OnTableFieldsBatch = batch;
    *fields = spent;
    if (frame->GetActivePageKind() != 1)
        std::fprintf(stderr, "the switch was refused\n");
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        int64_t rows = 0;
        TpFIBDatabase db;
        if (!bench::openDsBench(argc, argv, "qb_frame_bench", db, rows))
            return 2;
        PrepareJoinTables(db, kJoinTables);
        std::unique_ptr<TIFDatabase> model = bench::StartEditorModel(argv[1]);
        if (!model)
            return 1;
        const QString sql = bench::dsBenchSelect(rows);
        TfmBaseSQLBuilder* window = OpenWindow(*model);
        double stall = 0;
        std::vector<double> editor, builder, stalls;
        bench::EditorFirstRows(*model, sql, rows); // warm-up
        BuilderFirstRows(window, sql, rows, &stall);
        for (int run = 0; run < 3; ++run) {
            editor.push_back(bench::EditorFirstRows(*model, sql, rows));
            builder.push_back(BuilderFirstRows(window, sql, rows, &stall));
            stalls.push_back(stall);
        }
        const QString join = JoinOf(kJoinTables);
        std::vector<double> parse, switches, fields;
        ParseWriteMs(join);
        double spent = 0;
        // The first switch reads the column lists; the later ones find them kept.
        const double first = EditToBuilderMs(window, join, &spent);
        const double firstFields = spent;
        for (int run = 0; run < 3; ++run) {
            parse.push_back(ParseWriteMs(join));
            switches.push_back(EditToBuilderMs(window, join, &spent));
            fields.push_back(spent);
        }
        const double e = bench::median(editor);
        const double b = bench::median(builder);
        const double p = bench::median(parse);
        const double s = bench::median(switches);
        std::printf("rows: %lld\n", static_cast<long long>(rows));
        std::printf("SQL editor: execute to first painted rows ms: %.1f\n", e);
        std::printf("query builder: execute on the Builder page to first painted rows ms: %.1f\n", b);
        std::printf("builder / editor: %.2f (goal <= 1.1)\n", b / e);
        std::printf("longest event-loop stall of a builder run ms: %.1f\n", *std::max_element(stalls.begin(), stalls.end()));
        std::printf("join of %d tables: parse and write alone ms: %.2f\n", kJoinTables, p);
        std::printf("join of %d tables: Edit to Builder switch ms: %.2f\n", kJoinTables, s);
        std::printf("  of which field lists from the server ms: %.2f\n", bench::median(fields));
        std::printf("switch / parse and write: %.1f (goal <= 3)\n", s / p);
        std::printf("first switch, column lists read ms: %.2f (lists %.2f), over parse and write: %.1f\n", first,
                    firstFields, first / p);
        delete window;
        model->Disconnect();
        FreeAppSettings();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
