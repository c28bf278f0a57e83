// The composite metadata report of 100 and of 400 tables written to a PDF: the preparation
// in the report worker, then the layout and the pages on the GUI thread.
//
//   print_metadata_bench [--strict] <host:/database path> [--create]
//
// The database is the one `read_tables_bench --create` makes (500 tables BT_0 ...); --create
// makes it when it has none yet. Each size prints the seconds of the preparation and of the
// PDF, the milliseconds per table, and the longest stall of the GUI thread's event loop
// while the worker prepared. The 400 tables are printed once more through a Tables template
// (the engine's preparation on the GUI thread, then the PDF): goal within 1.5x of the
// built-in layout; with --strict a missed goal exits 1. The login comes from ISC_USER and
// ISC_PASSWORD.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/IBFRModule.h"
#include "reports/PrintMetadataRun.h"
#include "reports/ReportLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

// A tables template: each table with its description and DDL, its fields and indices.
const char TablesTemplate[] = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.4">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageFooter Name="PageFooter1" Top="900" Height="20">
      <TfrxMemoView Name="MemoPage" Width="400" Height="20" Text="Page [PAGE_NUMBER] of [DATABASE_NAME]"/>
    </TfrxPageFooter>
    <TfrxMasterData Name="MasterData1" Top="40" Height="40" DataSet="frxdTables" Stretched="True">
      <TfrxMemoView Name="MemoName" Width="600" Height="20" Text="Table [TABLE_NAME]: [TABLE_DESCRIPTION]"/>
      <TfrxRichView Name="TableDDL" Top="20" Width="600" Height="20" StretchMode="smActualHeight"/>
    </TfrxMasterData>
    <TfrxDetailData Name="DetailData1" Top="100" Height="20" DataSet="frxdFields">
      <TfrxMemoView Name="MemoField" Width="600" Height="20" Text="Field [FIELD_NAME] [FIELD_TYPE]"/>
    </TfrxDetailData>
    <TfrxDetailData Name="DetailData2" Top="140" Height="20" DataSet="frxdIndices">
      <TfrxMemoView Name="MemoIndex" Width="600" Height="20" Text="Index [INDEX_NAME] on [INDEX_ON_FIELD]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>
)";

double Measure(int tables, const QString& connection, const QString& templates = {})
{
    std::unique_ptr<TIFDatabase> db = connectedRegistration(connection);
    auto module = std::make_unique<TdmIBFastRep>();
    const char* way = templates.isEmpty() ? "" : " template";
    module->SetTemplateFolders(templates.isEmpty() ? QStringList{} : QStringList{templates});
    for (int t = 0; t < tables; ++t)
        module->AddObjectToPrint(QStringLiteral("BT_%1").arg(t), nkTable, 127);
    TMetadataReportJob job(std::move(module), db.get());

    // The event loop's longest gap while the worker runs.
    QElapsedTimer beat;
    qint64 stall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, beat.restart());
    });
    QEventLoop loop;
    bool made = false;
    QObject::connect(&job, &TMetadataReportJob::Finished, &loop, [&](bool ok) {
        made = ok;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    beat.start();
    ticker.start();
    job.Start();
    loop.exec();
    ticker.stop();
    const double prepare = timer.nsecsElapsed() / 1e9;
    if (!made)
        throw std::runtime_error(job.Failure().toStdString());

    QTemporaryDir folder;
    timer.restart();
    const int pages = job.Report() ? job.Report()->WritePdf(folder.filePath(QStringLiteral("report.pdf")))
                                   : PrintDocumentToPdf(*job.Document(), folder.filePath(QStringLiteral("report.pdf")));
    const double pdf = timer.nsecsElapsed() / 1e9;
    db->Disconnect();

    const double perTable = (prepare + pdf) * 1000 / tables;
    std::printf("%d tables%s pages %d\n", tables, way, pages);
    std::printf("%d tables%s preparation seconds %.3f\n", tables, way, prepare);
    std::printf("%d tables%s pdf seconds %.3f\n", tables, way, pdf);
    std::printf("%d tables%s ms per table %.3f\n", tables, way, perTable);
    std::printf("%d tables%s longest gui stall ms %lld\n", tables, way, static_cast<long long>(stall));
    return perTable;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    if (argc > 1 && QByteArray(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_metadata_bench [--strict] <host:/database path> [--create]\n");
        return 2;
    }
    bool met = true;
    const QString connection = QString::fromLocal8Bit(argv[1]);
    try {
        if (argc > 2 && QByteArray(argv[2]) == "--create")
            createBenchTables(connection, 500);
        const double small = Measure(100, connection);
        const double large = Measure(400, connection);
        std::printf("ms per table 400 / 100 %.2f\n", small > 0 ? large / small : 0.0);
        QTemporaryDir templates;
        QFile file(templates.filePath(QStringLiteral("Tables.fr3")));
        if (!file.open(QIODevice::WriteOnly) || file.write(TablesTemplate) < 0)
            throw std::runtime_error("cannot write the template");
        file.close();
        const double templated = Measure(400, connection, templates.path());
        const double ratio = large > 0 ? templated / large : 0.0;
        std::printf("400 tables template / built-in %.2f (goal 1.50)\n", ratio);
        met = ratio <= 1.5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
