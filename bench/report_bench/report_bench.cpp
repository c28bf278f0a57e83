// report_bench [--strict] [--first-page] DB ROWS: a report with a six-memo master band over
// FETCH_BENCH10 (as fetch_bench makes it) and "page N from M" in its page footer, prepared and
// written to PDF, and in the same run the same rows and columns through the table print document.
// At ROWS/10 and ROWS it prints seconds per 1,000 rows of each and their ratio and the longest
// stall of the event loop. At ROWS: the time until the preview has painted the first page (given
// to it as the report window does, painted when the event loop comes to it) beside a bare fetch of
// that page's rows on the same open attachment (transaction, prepare, execute and fetch through
// the client library) and the paint alone, beside the paint of the same rows and columns in a
// plain QTableView of the preview's size (the floor any window showing those rows pays), medians
// of seven rounds that alternate which goes first, and the first page beside the bare fetch and
// the table's paint together; and the whole preparation beside the same
// report prepared in two passes, as it was before the page count was filled in after one pass.
// --first-page measures the first page alone. Goals: the report within 2x the table document;
// per-row time at ROWS within 1.25x that at ROWS/10; the first page within 1 s and within 2x the
// bare fetch; no stall over 100 ms. With --strict a missed goal exits 1.
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/FetchBench10.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace harlock;

namespace {

const char* const Columns[] = {"ID", "I", "N", "V", "TS", "DT"};

// twoPasses: a footer filter that names the page count makes the engine take two passes.
QByteArray Document(int64_t rows, bool twoPasses = false)
{
    QString memos;
    for (int c = 0; c < 6; ++c)
        memos += QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="%2" Width="118" Height="18" Text="[Rows.&quot;%3&quot;]" Frame.Typ="15"/>)")
                     .arg(c)
                     .arg(c * 119)
                     .arg(QLatin1String(Columns[c]));
    return QStringLiteral(R"(<TfrxReport EngineOptions.DoublePass="True">
<TfrxDataPage Name="Data"><TfrxFIBDatabase Name="RuvkDatabase_1"/><TfrxFIBQuery Name="RuvkQuery_1" UserName="Rows" Database="RuvkDatabase_1" SQL.Text="select first %1 ID, I, N, V, TS, DT from FETCH_BENCH10"/></TfrxDataPage>
<TfrxReportPage Name="Page1">
  <TfrxPageHeader Name="PH" Height="20"><TfrxMemoView Name="H" Width="700" Height="20" Text="FETCH_BENCH10" Font.Style="1"/></TfrxPageHeader>
  <TfrxMasterData Name="MD" Top="40" Height="18" DataSet="RuvkQuery_1">%2</TfrxMasterData>
  <TfrxPageFooter Name="PF" Top="80" Height="20"%3><TfrxMemoView Name="F" Left="100" Height="20" AutoWidth="True" Align="baRight" Text="page [page#] from [totalpages]"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)")
        .arg(rows)
        .arg(memos, twoPasses ? QStringLiteral(R"( Filter="TotalPages# &gt; 0")") : QString())
        .toUtf8();
}

struct TFigures {
    double Report = 0, Prepare = 0, Table = 0, Stall = 0;
    int Pages = 0;
};

// Calls OnPainted after each paint event of the watched widget.
class TBenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget* Watched = nullptr;
    std::function<void()> OnPainted;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = Watched && receiver == Watched && event->type() == QEvent::Paint;
        const bool done = QApplication::notify(receiver, event);
        if (paint && OnPainted)
            OnPainted();
        return done;
    }
};

// Serves events until done() holds; raises `failure` after 60 s.
void ServeUntil(const std::function<bool()>& done, const char* failure)
{
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > 60000)
            throw std::runtime_error(failure);
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Milliseconds until the preview has painted the first page, given to it as the report
// window does (the page set as the document, painted when the event loop comes to it); the
// preparation is cancelled then. rowsShown: the data rows on that page, their texts into cells
// (six a row); prepared: the milliseconds until the engine had it.
double FirstPage(TBenchApplication& app, TIFDatabase& db, int64_t rows, int& rowsShown, double& prepared,
                 QStringList& cells)
{
    TfrxReport report;
    report.LoadFromBytes(Document(rows));
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = &db;
    TfrxPreparedReport document(&engine.PreviewPages());
    TPrintPreview preview;
    preview.resize(800, 900);
    preview.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    components.Bind(report, engine);
    double first = -1;
    prepared = -1;
    engine.OnPageFinished = [&](int page) {
        if (page != 0)
            return;
        prepared = bench::ms(t);
        document.SetupPrinter(preview.Printer());
        preview.SetDocument(&document);
        cells.clear();
        for (const QString& text : engine.PreviewPages().PageTexts(0))
            if (!text.startsWith(QLatin1String("page ")) && text != QLatin1String("FETCH_BENCH10"))
                cells << text;
        rowsShown = int(cells.size()) / 6;
    };
    app.Watched = preview.PreviewWidget()->widget();
    app.OnPainted = [&] {
        if (prepared < 0 || first >= 0)
            return;
        first = bench::ms(t);
        engine.Cancel();
    };
    engine.Prepare();
    // A preparation that ended before the loop came to the paint.
    if (prepared >= 0)
        ServeUntil([&] { return first >= 0; }, "the first page was never painted");
    app.Watched = nullptr;
    app.OnPainted = nullptr;
    preview.SetDocument(nullptr);
    components.StopFetching();
    return first;
}

// Milliseconds from giving a plain QTableView of the preview's size a model of the page's rows
// (six cells a row, the report's column names as headers) until it has painted them.
double TablePaint(TBenchApplication& app, const QStringList& cells)
{
    QStandardItemModel model(int(cells.size()) / 6, 6);
    for (int c = 0; c < 6; ++c)
        model.setHorizontalHeaderItem(c, new QStandardItem(QLatin1String(Columns[c])));
    for (int i = 0; i + 6 <= cells.size(); ++i)
        model.setItem(i / 6, i % 6, new QStandardItem(cells[i]));
    QTableView view;
    view.resize(800, 900);
    view.show();
    QApplication::processEvents();
    double painted = -1;
    QElapsedTimer t;
    app.Watched = view.viewport();
    app.OnPainted = [&] {
        if (painted < 0)
            painted = bench::ms(t);
    };
    t.start();
    view.setModel(&model);
    ServeUntil([&] { return painted >= 0; }, "the table was never painted");
    app.Watched = nullptr;
    app.OnPainted = nullptr;
    return painted;
}

// Milliseconds for the bare client library to start a transaction, prepare and execute the
// report's statement and fetch its first `count` rows.
double BareFirstRows(TIFDatabase& db, int64_t rows, int count)
{
    TpFIBDatabase& fib = *db.GetFIBDatabase();
    QElapsedTimer t;
    t.start();
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    tr.StartTransaction();
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, fib.Handle(), &stmt);
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(6)));
    out->version = SQLDA_VERSION1;
    out->sqln = 6;
    const QByteArray sql = QStringLiteral("select first %1 ID, I, N, V, TS, DT from FETCH_BENCH10").arg(rows).toUtf8();
    isc_dsql_prepare(status, tr.Handle(), &stmt, 0, sql.constData(), 3, out);
    if (status[0] == 1 && status[1])
        throw std::runtime_error("the bare prepare failed");
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        buffers[size_t(i)].resize(size_t(v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0)));
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }
    isc_dsql_execute(status, tr.Handle(), &stmt, 3, nullptr);
    for (int fetched = 0; fetched < count && isc_dsql_fetch(status, &stmt, 3, out) == 0;)
        ++fetched;
    const double took = bench::ms(t);
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    std::free(out);
    tr.Commit();
    return took;
}

// Seconds to prepare the report (with its query) in two passes.
double TwoPasses(TIFDatabase& db, int64_t rows)
{
    TfrxReport report;
    report.LoadFromBytes(Document(rows, true));
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = &db;
    QElapsedTimer t;
    t.start();
    components.Bind(report, engine);
    if (!engine.Prepare())
        throw std::runtime_error("the preparation was cancelled");
    components.StopFetching();
    return bench::ms(t) / 1000;
}

TFigures Run(TIFDatabase& db, int64_t rows, const QString& folder)
{
    TFigures f;
    bench::TStallMeter stall;
    stall.Start();
    TfrxReport report;
    report.LoadFromBytes(Document(rows));
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = &db;
    components.Bind(report, engine);
    TfrxPreparedReport document(&engine.PreviewPages());
    TPrintPreview preview;
    preview.resize(800, 900);
    preview.show();
    QElapsedTimer t;
    t.start();
    engine.OnPageFinished = [&](int page) {
        if (page != 0)
            return;
        document.SetupPrinter(preview.Printer());
        preview.SetDocument(&document);
        preview.repaint();
    };
    if (!engine.Prepare())
        throw std::runtime_error("the preparation was cancelled");
    components.StopFetching();
    f.Prepare = bench::ms(t) / 1000;
    document.WritePdf(folder + QStringLiteral("/report.pdf"));
    f.Report = bench::ms(t) / 1000;
    f.Pages = engine.PreviewPages().Count();
    preview.SetDocument(nullptr);
    f.Stall = stall.Stop();

    // The same rows and columns through the table document.
    t.restart();
    TFIBTransaction tr;
    tr.SetDefaultDatabase(db.GetFIBDatabase());
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    TFIBQuery q;
    q.SetDatabase(db.GetFIBDatabase());
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select first %1 ID, I, N, V, TS, DT from FETCH_BENCH10").arg(rows));
    tr.StartTransaction();
    q.ExecQuery();
    std::vector<QStringList> cells;
    while (!q.Eof()) {
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << q.Fields(c).AsString();
        cells.push_back(std::move(row));
        q.Next();
    }
    q.Close();
    tr.Commit();
    TTablePrintDocument table;
    table.Title = QStringLiteral("FETCH_BENCH10");
    for (const char* c : Columns)
        table.Columns << QLatin1String(c);
    table.RowCount = [&] { return int(cells.size()); };
    table.Text = [&](int r, int c) { return cells[size_t(r)][c]; };
    PrintDocumentToPdf(table, folder + QStringLiteral("/table.pdf"));
    f.Table = bench::ms(t) / 1000;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TBenchApplication app(argc, argv);
    int arg = 1;
    bool strict = false, firstOnly = false;
    for (; argc > arg && QByteArray(argv[arg]).startsWith("--"); ++arg) {
        strict = strict || QByteArray(argv[arg]) == "--strict";
        firstOnly = firstOnly || QByteArray(argv[arg]) == "--first-page";
    }
    if (argc < arg + 2) {
        std::fprintf(stderr, "usage: report_bench [--strict] [--first-page] DB ROWS\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[arg]);
    const int64_t rows = std::max<int64_t>(10, std::atoll(argv[arg + 1]));
    try {
        {
            TpFIBDatabase maker;
            bench::openOrCreate(maker, dbName);
            bench::prepareTable(maker, rows);
            maker.Close();
        }
        std::unique_ptr<TIFDatabase> db = bench::connectedRegistration(dbName);
        QTemporaryDir folder;
        bool missed = false;
        TFigures small, large;
        for (const int64_t n : {rows / 10, rows}) {
            if (firstOnly)
                break;
            // The first run warms the caches.
            if (n == rows / 10)
                Run(*db, n, folder.path());
            const TFigures f = Run(*db, n, folder.path());
            (n == rows ? large : small) = f;
            std::printf("rows: %lld (%d pages)\n", static_cast<long long>(n), f.Pages);
            std::printf("report s per 1000 rows: %.4f\n", f.Report * 1000 / double(n));
            std::printf("report prepared (with its query) s per 1000 rows: %.4f\n", f.Prepare * 1000 / double(n));
            std::printf("table document s per 1000 rows: %.4f\n", f.Table * 1000 / double(n));
            std::printf("report / table: %.2f\n", f.Report / std::max(1e-9, f.Table));
            std::printf("longest stall ms: %.1f\n", f.Stall);
            if (f.Report > 2 * f.Table)
                missed = true;
            if (f.Stall > 100)
                missed = true;
        }
        const double perRowSmall = small.Report / double(rows / 10), perRowLarge = large.Report / double(rows);
        if (!firstOnly)
            std::printf("per-row time at %lld / at %lld: %.2f\n", static_cast<long long>(rows),
                    static_cast<long long>(rows / 10), perRowLarge / std::max(1e-12, perRowSmall));
        if (!firstOnly && perRowLarge > 1.25 * perRowSmall)
            missed = true;

        std::vector<double> firsts, prepareds, paints, bares, tables;
        int rowsShown = 0;
        QStringList cells;
        // The bare fetch and the table need the page's rows: one unmeasured preview first,
        // which also warms the caches of all three.
        {
            double prepared = -1;
            FirstPage(app, *db, rows, rowsShown, prepared, cells);
            TablePaint(app, cells);
        }
        for (int i = 0; i < 7; ++i) {
            double prepared = -1;
            if (i % 2 == 1) {
                bares.push_back(BareFirstRows(*db, rows, rowsShown));
                tables.push_back(TablePaint(app, cells));
            }
            firsts.push_back(FirstPage(app, *db, rows, rowsShown, prepared, cells));
            prepareds.push_back(prepared);
            paints.push_back(firsts.back() - prepared);
            if (i % 2 == 0) {
                bares.push_back(BareFirstRows(*db, rows, rowsShown));
                tables.push_back(TablePaint(app, cells));
            }
        }
        const double first = bench::median(firsts), bare = bench::median(bares);
        std::printf("first page shown ms at %lld rows: %.2f (goal <= 1000); prepared by the engine: %.2f (medians of 7)\n",
                    static_cast<long long>(rows), first, bench::median(prepareds));
        // The paint alone is a floor no preparation can go below.
        const double paint = bench::median(paints), table = bench::median(tables);
        std::printf("of it the preview's paint after the page was ready ms: %.2f; a QTableView of its rows: %.2f (%.2f)\n",
                    paint, table, paint / std::max(1e-9, table));
        std::printf("bare fetch of its %d rows ms: %.2f\n", rowsShown, bare);
        std::printf("first page / bare fetch: %.2f (goal <= 2)\n", first / std::max(1e-9, bare));
        // What any window showing those rows pays: their fetch and a paint of them.
        std::printf("bare fetch and the QTableView's paint ms: %.2f; first page / that: %.2f\n",
                    bare + table, first / std::max(1e-9, bare + table));
        if (first < 0 || first > 1000 || first > 2 * bare)
            missed = true;
        const double twice = firstOnly ? 0 : TwoPasses(*db, rows);
        if (!firstOnly)
            std::printf("whole preparation s at %lld rows: %.3f; in two passes (as before): %.3f (%.2f)\n",
                    static_cast<long long>(rows), large.Prepare, twice, large.Prepare / std::max(1e-9, twice));
        db->Disconnect();
        if (missed)
            std::printf("a goal was missed\n");
        if (strict && missed)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
