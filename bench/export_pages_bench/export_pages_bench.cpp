// export_pages_bench [--strict]: the RTF page's strip list filled from the engine with 200
// strip styles, beside a plain QTreeWidget filled with the same captions in the same run.
// Each way runs three times and the median counts. Goals: within 3x the plain list and
// under 100 ms; with --strict a missed goal exits 1.
#include "bench/common/BenchTiming.h"
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportStylePage.h"
#include "exportkit/Halvane4RTF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace harlock;

namespace {

constexpr int kStrips = 200;
constexpr int kRuns = 3;

class TBenchExportWizard : public TfmCustomExport {
public:
    void GetSourceSQL(QString& sql) override { sql.clear(); }
};

double FillPage(TBenchExportWizard& wizard)
{
    QElapsedTimer timer;
    timer.start();
    wizard.FillRTFPage();
    QCoreApplication::processEvents();
    return bench::ms(timer);
}

double FillPlain(QTreeWidget& tree)
{
    QElapsedTimer timer;
    timer.start();
    tree.clear();
    for (int i = 1; i <= kStrips; ++i)
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("STYLE_%1").arg(i)}));
    tree.setCurrentItem(tree.topLevelItem(0));
    QCoreApplication::processEvents();
    return bench::ms(timer);
}

} // namespace

int main(int argc, char** argv)
{
    const bool strict = argc > 1 && std::strcmp(argv[1], "--strict") == 0;
    QApplication app(argc, argv);
    TBenchExportWizard wizard;
    wizard.SetExportTypeIndex(aeRTF);
    wizard.GetEngine()->RTFComponent()->Options().StripStyles.resize(kStrips);
    wizard.RTFStylePage->pcStyles->setCurrentWidget(wizard.RTFStylePage->tsStripStyles);
    wizard.show();
    QTreeWidget plain;
    plain.show();
    QCoreApplication::processEvents();
    std::vector<double> page, tree;
    for (int i = 0; i < kRuns; ++i) {
        page.push_back(FillPage(wizard));
        tree.push_back(FillPlain(plain));
    }
    const double p = bench::median(page), t = bench::median(tree);
    const double ratio = t > 0 ? p / t : 0;
    std::printf("RTF strip list, %d styles: %.2f ms; plain tree: %.2f ms; ratio %.2f\n", kStrips, p,
                t, ratio);
    const bool met = p < 100 && ratio <= 3;
    if (!met)
        std::printf("goal missed: within 3x the plain list and under 100 ms\n");
    return strict && !met ? 1 : 0;
}
