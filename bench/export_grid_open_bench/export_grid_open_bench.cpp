// export_grid_open_bench ROWS [--strict]: the export wizard opened on a grid's ROWS loaded
// rows of 20 columns (copied into memory, field lists filled, a file name proposed) against
// the bare memory copy of the same rows, in the same run. Each way runs three times and the
// median counts. Goal at 20,000 rows: at most 1.2x the bare copy; with --strict a missed goal
// exits 1.
#include "bench/common/BenchTiming.h"
#include "dataio/export/IBDataExportF.h"
#include "platform/db/MemData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

constexpr int kColumns = 20;

std::unique_ptr<TdxMemData> Grid(int rows)
{
    auto grid = std::make_unique<TdxMemData>();
    grid->setObjectName(QStringLiteral("GRID"));
    for (int c = 0; c < kColumns; ++c)
        grid->AddField(QStringLiteral("COLUMN_%1").arg(c), c % 2 ? ftString : ftInteger, 24);
    grid->Open();
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        values.clear();
        values << QVariant(); // the row id
        for (int c = 0; c < kColumns; ++c)
            values << (c % 2 ? QVariant(QStringLiteral("value %1.%2").arg(r).arg(c)) : QVariant(r * kColumns + c));
        grid->AppendRecord(values);
    }
    return grid;
}

} // namespace

int main(int argc, char** argv)
{
    // The wizard keeps its last format in the registry: a private one.
    QTemporaryDir store;
    qputenv("HARLOCK_REGISTRY_FILE", store.filePath(QStringLiteral("registry.sqlite")).toUtf8());
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const bool strict = argc > 2 && std::strcmp(argv[2], "--strict") == 0;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    std::unique_ptr<TdxMemData> grid = Grid(rows);

    std::vector<double> bare, wizard;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        TdxMemData* copy = nullptr;
        MakeExportDataSet(grid.get(), false, false, true, false, copy);
        bare.push_back(bench::ms(t));
        delete copy;

        t.restart();
        TDataExportRequest request;
        request.Source = grid.get();
        request.FileStem = QStringLiteral("Query_Result");
        request.RecordCount = rows;
        std::unique_ptr<TfmDataExport> opened(ShowDataExportWizard(request));
        wizard.push_back(bench::ms(t));
        if (!opened->SourceIsMemoryCopy || opened->GetEngine()->DataSet->RecordCount() != rows) {
            std::fprintf(stderr, "the wizard did not copy the %d rows\n", rows);
            return 2;
        }
    }
    const double b = bench::median(bare), w = bench::median(wizard);
    const double ratio = b > 0 ? w / b : 0;
    std::printf("rows %d: bare copy %.1f ms, wizard open %.1f ms, ratio %.2f (goal <= 1.20)\n", rows, b, w, ratio);
    return strict && ratio > 1.2 ? 1 : 0;
}
