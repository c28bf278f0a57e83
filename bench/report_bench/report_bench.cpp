// report_bench [--strict] DB ROWS: a report with a six-memo master band over FETCH_BENCH10
// (as fetch_bench makes it), prepared in two passes and written to PDF, and in the same
// run the same rows and columns through the table print document. At ROWS/10 and ROWS it
// prints seconds per 1,000 rows of each and their ratio; at ROWS the time until the
// preview shows the first page and the longest stall of the event loop.
// Goals: the report within 2x the table document; per-row time at ROWS within 1.25x that
// at ROWS/10; the first page within 1.5 s at 10,000 rows; no stall over 100 ms.
// With --strict a missed goal exits 1.
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/FetchBench10.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

const char* const Columns[] = {"ID", "I", "N", "V", "TS", "DT"};

QByteArray Document(int64_t rows)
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
  <TfrxPageFooter Name="PF" Top="80" Height="20"><TfrxMemoView Name="F" Left="100" Height="20" AutoWidth="True" Align="baRight" Text="page [page#] from [totalpages]"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)")
        .arg(rows)
        .arg(memos)
        .toUtf8();
}

struct TFigures {
    double Report = 0, Prepare = 0, Table = 0, FirstPage = -1, Stall = 0;
    int Pages = 0;
};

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
        if (page != 0 || f.FirstPage >= 0)
            return;
        document.SetupPrinter(preview.Printer());
        preview.SetDocument(&document);
        preview.repaint();
        f.FirstPage = bench::ms(t);
    };
    if (!engine.Prepare())
        throw std::runtime_error("the preparation was cancelled");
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
    QApplication app(argc, argv);
    int arg = 1;
    const bool strict = argc > arg && QByteArray(argv[arg]) == "--strict";
    if (strict)
        ++arg;
    if (argc < arg + 2) {
        std::fprintf(stderr, "usage: report_bench [--strict] DB ROWS\n");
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
        std::printf("per-row time at %lld / at %lld: %.2f\n", static_cast<long long>(rows),
                    static_cast<long long>(rows / 10), perRowLarge / std::max(1e-12, perRowSmall));
        std::printf("first page shown ms at %lld rows: %.1f\n", static_cast<long long>(rows), large.FirstPage);
        if (perRowLarge > 1.25 * perRowSmall)
            missed = true;
        if (rows <= 10000 && large.FirstPage > 1500)
            missed = true;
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
