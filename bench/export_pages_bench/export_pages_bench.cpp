// export_pages_bench [--strict]: the strip list of the RTF, XLSX, DOCX, ODS and ODT pages
// filled from the engine with 200 strip styles, beside a plain QTreeWidget filled with the
// same captions in the same run; and the XLS page loaded from an engine with 500 fields,
// each with its own format, and 200 extension items, beside a plain QTreeWidget with the
// same 700 captions.
// Each way runs three times and the median counts. Goals: within 3x the plain list and
// under 100 ms (the XLS page: under 200 ms); with --strict a missed goal exits 1.
#include "bench/common/BenchTiming.h"
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXLSPage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace harlock;

namespace {

// The engine's strip lists and the plain tree both take this count, so the two sides of a ratio
// hold the same number of rows.
constexpr int kStrips = 200;
constexpr int kXlsFields = 500;
constexpr int kXlsExtensions = 200;
constexpr int kRuns = 3;

// Answers the source query with an empty text: no export is run in this bench, the wizard only has
// its page controls loaded.
class TBenchExportWizard : public TfmCustomExport {
public:
    void GetSourceSQL(QString& sql) override { sql.clear(); }
};

// Times one fill together with the event pass after it, so layout and painting that the fill only
// queued count as well as the insertion itself.
double FillPage(const std::function<void()>& fill)
{
    QElapsedTimer timer;
    timer.start();
    fill();
    QCoreApplication::processEvents();
    return bench::ms(timer);
}

// The yardstick for FillPage: the same timer span, event pass included. The tree is reused between
// runs, so from the second run on the time also covers clearing the previous items, as a page that
// is refilled has old content to replace.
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

// FillPlain for captions given by the caller. With an empty list topLevelItem(0) is null, and
// setCurrentItem then just leaves no current item.
double FillPlainCaptions(QTreeWidget& tree, const QStringList& captions)
{
    QElapsedTimer timer;
    timer.start();
    tree.clear();
    for (const QString& caption : captions)
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{caption}));
    tree.setCurrentItem(tree.topLevelItem(0));
    QCoreApplication::processEvents();
    return bench::ms(timer);
}

// The XLS page: its controls loaded from the engine, the field list filled by the caller.
bool XlsPage(QTreeWidget& plain)
{
    TBenchExportWizard wizard;
    wizard.SetExportTypeIndex(aeXLS);
    THalvane4XLS* xls = wizard.GetEngine()->XLSComponent();
    QStringList fields, captions;
    for (int i = 0; i < kXlsFields; ++i)
        fields << QStringLiteral("FIELD_%1").arg(i);
    // The names come first because the loop below addresses the formats by the position of these
    // same names.
    xls->FieldFormats().AssignNames(fields);
    for (int i = 0; i < kXlsFields; ++i) {
        TxlsFieldFormat& f = xls->FieldFormats().Items(i);
        // Sizes cycle from 8 to 17: field 13 gets 8 + 3 = 11. Neighbouring fields therefore differ
        // in format.
        f.Font.Size = 8 + i % 10;
        // The modulo keeps the index below kXlsColorCount, so the cast yields a colour of the
        // palette however many fields there are.
        f.Fill.Background = TxlsColor(i % kXlsColorCount);
        f.Fill.Pattern = ptSolid;
    }
    // A quarter each of links, notes, extra cells and merged ranges.
    captions = fields;
    // 200 / 4 = 50 passes, each adding four items to the engine and four captions to the plain
    // list: 500 + 50 * 4 = 700 captions. An item added here without its caption would make the
    // comparison uneven.
    for (int i = 0; i < kXlsExtensions / 4; ++i) {
        TxlsHyperlink& link = xls->Hyperlinks().Add();
        link.Row = i + 1;
        link.Col = 5;
        link.Title = QStringLiteral("Link %1").arg(i + 1);
        link.Target = QStringLiteral("https://example.org/%1").arg(i + 1);
        captions << link.Title;
        TxlsNote& note = xls->Notes().Add();
        note.Row = i + 1;
        note.Col = 6;
        note.Lines = {QStringLiteral("Note %1").arg(i + 1)};
        captions << QStringLiteral("Note_%1").arg(i + 1);
        TxlsCell& cell = xls->Cells().Add();
        cell.Col = 7;
        cell.Row = i + 1;
        cell.StringValue = QStringLiteral("value");
        captions << QStringLiteral("Cell(Col: 7 Row: %1)").arg(i + 1);
        xls->MergedCells().Add() = {1, i + 1, 3, i + 1};
        captions << QStringLiteral("Merged Cells %1").arg(i + 1);
    }
    // Shown, and its events handled, before the first timing, so the cost of opening the window
    // stays out of the runs.
    wizard.show();
    QCoreApplication::processEvents();
    std::vector<double> filled, tree;
    // The two ways alternate, so a slow spell of the machine tends to hit both and disturb the
    // ratio less.
    for (int i = 0; i < kRuns; ++i) {
        filled.push_back(FillPage([&] {
            wizard.LoadControlsFromEngine(true);
            wizard.XLSPage->FillXLSFields(fields);
        }));
        tree.push_back(FillPlainCaptions(plain, captions));
    }
    const double ms = bench::median(filled), t = bench::median(tree);
    // A plain time of zero gives ratio 0, which leaves only the limit in milliseconds to decide.
    const double ratio = t > 0 ? ms / t : 0;
    std::printf("XLS page, %d fields and %d extension items: %.2f ms; plain tree: %.2f ms; ratio %.2f\n",
                kXlsFields, kXlsExtensions, ms, t, ratio);
    // Exactly 200 ms is a miss, while a ratio of exactly 3 still passes.
    if (ms >= 200 || ratio > 3) {
        std::printf("XLS: goal missed: within 3x the plain list and under 200 ms\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool strict = argc > 1 && std::strcmp(argv[1], "--strict") == 0;
    QApplication app(argc, argv);
    // One page to measure. Strips puts the styles into the engine, Fill loads them from there into
    // the controls and is the only timed step, and Page finds the style tabs. Each takes the
    // wizard as an argument because the loop in main makes a new one per page.
    struct TPage {
        const char* Name;
        TAllowedExport Type;
        std::function<void(TBenchExportWizard&)> Strips;
        std::function<void(TBenchExportWizard&)> Fill;
        std::function<TExportStylePage*(TBenchExportWizard&)> Page;
    };
    const TPage pages[] = {
        {"RTF", aeRTF,
         [](TBenchExportWizard& w) {
             // Only the number of styles matters here, so they keep their default values. Lists
             // with a resize are sized at once, the others grow through Add.
             w.GetEngine()->RTFComponent()->Options().StripStyles.resize(kStrips);
         },
         [](TBenchExportWizard& w) { w.RTFPage->LoadFromOptions(); },
         [](TBenchExportWizard& w) { return w.RTFPage->StylePage; }},
        {"XLSX", aeXlsx,
         [](TBenchExportWizard& w) {
             for (int i = 0; i < kStrips; ++i)
                 w.GetEngine()->XlsxComponent()->XlsxOptions().StripStylesList.Add();
         },
         [](TBenchExportWizard& w) { w.XlsxPage->LoadFromComponent(); },
         [](TBenchExportWizard& w) { return w.XlsxPage->StylePage; }},
        {"DOCX", aeDocx,
         [](TBenchExportWizard& w) {
             w.GetEngine()->DocxComponent()->DocxOptions().StripStylesList.resize(kStrips);
         },
         [](TBenchExportWizard& w) { w.DocxPage->LoadFromOptions(); },
         [](TBenchExportWizard& w) { return w.DocxPage->StylePage; }},
        {"ODS", aeODS,
         [](TBenchExportWizard& w) {
             for (int i = 0; i < kStrips; ++i)
                 w.GetEngine()->ODSComponent()->ODSOptions().StripStylesList.Add();
         },
         [](TBenchExportWizard& w) { w.ODSPage->LoadFromComponent(); },
         [](TBenchExportWizard& w) { return w.ODSPage->StylePage; }},
        {"ODT", aeODT,
         [](TBenchExportWizard& w) {
             for (int i = 0; i < kStrips; ++i)
                 w.GetEngine()->ODTComponent()->ODTOptions().StripStylesList.Add();
         },
         [](TBenchExportWizard& w) { w.ODTPage->LoadFromComponent(); },
         [](TBenchExportWizard& w) { return w.ODTPage->StylePage; }},
    };
    // One tree serves as the yardstick for every page, the XLS one included. It is shown so that
    // its painting is part of its time, as it is for the wizard.
    QTreeWidget plain;
    plain.show();
    bool met = true;
    for (const TPage& p : pages) {
        // A new wizard per page, so styles and controls of the page before add nothing to this
        // one.
        TBenchExportWizard wizard;
        // The index equals the type's value below aeSQL and is one less from aeSQL on: a type two
        // above aeSQL is passed as aeSQL + 1.
        wizard.SetExportTypeIndex(p.Type < aeSQL ? p.Type : p.Type - 1);
        p.Strips(wizard);
        TExportStylePage* page = p.Page(wizard);
        // The strip tab is brought to the front before the timing. A list on a hidden tab would
        // not be painted, and the page would look faster than a user sees it.
        page->pcStyles->setCurrentWidget(page->tsStripStyles);
        wizard.show();
        QCoreApplication::processEvents();
        std::vector<double> filled, tree;
        for (int i = 0; i < kRuns; ++i) {
            filled.push_back(FillPage([&] { p.Fill(wizard); }));
            tree.push_back(FillPlain(plain));
        }
        const double ms = bench::median(filled), t = bench::median(tree);
        const double ratio = t > 0 ? ms / t : 0;
        std::printf("%s strip list, %d styles: %.2f ms; plain tree: %.2f ms; ratio %.2f\n", p.Name,
                    kStrips, ms, t, ratio);
        if (ms >= 100 || ratio > 3) {
            std::printf("%s: goal missed: within 3x the plain list and under 100 ms\n", p.Name);
            met = false;
        }
    }
    // XlsPage stands on the left of the && so that it runs and prints its figures even after an
    // earlier page has missed its goal.
    met = XlsPage(plain) && met;
    return strict && !met ? 1 : 0;
}
