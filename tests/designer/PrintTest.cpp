// Printing pages over sheets into PDF files, and the print preview.
#include "designer/core/vDBDConnector.h"
#include "designer/print/vDBDPrintPreview.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/designer/TestObjects.h"
#include "tests/reports/PdfText.h"
#include "widgets/core/Actions.h"
#include "widgets/print/PrintPreview.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace harlock;
using namespace harlock::testing;

namespace {

// A PDF printer at 96 dpi on A4 without printer margins: a sheet is 793 x 1123 pixels, the
// drawing area at 10 mm margins 717 pixels wide.
std::unique_ptr<QPrinter> PdfPrinter(const QString& file)
{
    // QPrinter::HighResolution brings a resolution of its own, so setResolution has to follow it
    // to fix 96 dpi. A4 is 595 x 842 points, which at 96 dpi makes 793 x 1123 pixels. A 10 mm
    // margin is 38 pixels, and 793 - 2 * 38 leaves the 717 that the layout test expects.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(96);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    // In full page mode the painter's origin is the corner of the paper rather than of the
    // printable area, so printer margins do not shift the drawing.
    printer->setFullPage(true);
    printer->setOutputFileName(file);
    return printer;
}

// Asks pdfinfo and returns -1 when the tool does not start, takes longer than 20 seconds, exits
// with an error or prints no "Pages:" line. A comparison with a real page count then fails instead
// of hanging.
int PdfPageCount(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(20000) || info.exitCode() != 0)
        return -1;
    // "Pages:" is six characters long, so mid(6) leaves the padding and the number: "Pages:   4"
    // gives 4.
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The initialiser gets the page from the model, so model must stay declared before page. Snapping
// is off so that boxes keep the exact coordinates a test gives them. The temporary directory
// deletes its files together with the fixture, so a PDF has to be read while the fixture is still
// alive.
struct Fixture {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;
    QTemporaryDir dir;
    Fixture() : page(model.NewPage()) { page->Options()->SetSnapToGrid(false); }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    TTestBox* Box(TvDBDCustomModelPage* p, int x, int y, int w = 60, int h = 40)
    {
        TTestBox* box = AddBox(p, x, y, w, h, QStringLiteral("BOX"));
        box->OnBeforeChange = nullptr;
        return box;
    }
    TTestBox* Box(int x, int y, int w = 60, int h = 40) { return Box(page, x, y, w, h); }
};

} // namespace

TEST(DiagramPrinting, LayoutCases)
{
    // At 100 % a drawing 1000 wide needs two sheets of 717 pixels; at 50 % one is enough. Two
    // sheets offer 1434 pixels for the drawing 3000 wide: 48 % of it is still slightly more, so 47
    // % comes into force. At 200000 the scale stops at 1 %, and the roughly 2000 pixels left take
    // three columns although one was asked for.
    const struct {
        const char* name;
        int right, bottom; // the far corner of the drawing
        bool fit;
        int scale, wide, tall;
        int columns, rows, scaleInForce;
    } cases[] = {
        {"scale 100", 1000, 500, false, 100, 1, 1, 2, 1, 100},
        {"scale 50", 1000, 500, false, 50, 1, 1, 1, 1, 50},
        {"fit 2 x 1 from 48 down to 47", 3000, 500, true, 100, 2, 1, 2, 1, 47},
        {"fit 1 x 1 beyond 1 %", 200000, 500, true, 100, 1, 1, 3, 1, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        auto printer = PdfPrinter(f.File("layout.pdf"));
        f.Box(10, 10);
        // A box is 60 x 40 by default, so taking that off puts its lower right corner exactly on
        // the far corner of the case.
        f.Box(c.right - 60, c.bottom - 40);
        TPrintOptions options;
        options.Arrange = c.fit;
        options.Zoom = c.scale;
        options.PagesHorizontally = c.wide;
        options.PagesVertically = c.tall;
        TvDBDPrintJob job(f.page, true, true, printer.get());
        ASSERT_TRUE(job.Prepare(&options, false)) << c.name;
        EXPECT_EQ(job.DrawWidth, 717) << c.name;
        EXPECT_EQ(job.MarginLeft, 38) << c.name;
        EXPECT_EQ(job.Columns, c.columns) << c.name;
        EXPECT_EQ(job.Rows, c.rows) << c.name;
        EXPECT_EQ(job.ScalePercent, c.scaleInForce) << c.name;
        // The count is that of the whole grid, blank sheets included.
        EXPECT_EQ(job.PageCount, c.columns * c.rows) << c.name;
    }
}

// Covers how a selection grows into the list of objects to print: a selected child stands for the
// group that owns it, and connectors follow from the objects at their ends without being selected
// themselves.
TEST(DiagramPrinting, SelectionOnlyTakesWholeBoxesAndTheirConnectors)
{
    Fixture f;
    auto* table = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    TTestBox* row = AddBox(f.page, 100, 100, 80, 20, QStringLiteral("ID"), table);
    AddBox(f.page, 100, 120, 80, 20, QStringLiteral("NAME"), table);
    table->SetVisible(true);
    TTestBox* other = f.Box(400, 100);
    TTestBox* picked = f.Box(100, 400);
    auto connect = [&](TvDBDFloatObject* s, TvDBDFloatObject* d) {
        auto* c = TvDBDFloatObject::New<TvDBDConnector>(f.page, nullptr);
        c->SetSource(s);
        c->SetDest(d);
        c->SetVisible(true);
        return c;
    };
    TvDBDConnector* leftOut = connect(table, other);
    TvDBDConnector* kept = connect(table, picked);
    // Selecting one row brings in the whole table. The connector from the table to the picked box
    // has both ends in the printout and is kept; the one to the other box has only its source
    // there and is left out.
    row->SetSelected(true);
    picked->SetSelected(true);

    TPrintOptions options;
    options.SelectionOnly = true;
    auto printer = PdfPrinter(f.File("selection.pdf"));
    TvDBDPrintJob job(f.page, true, true, printer.get());
    ASSERT_TRUE(job.Prepare(&options, false));
    EXPECT_TRUE(job.PrintList.Contains(table));
    EXPECT_TRUE(job.PrintList.Contains(picked));
    EXPECT_TRUE(job.PrintList.Contains(kept));
    EXPECT_FALSE(job.PrintList.Contains(leftOut));
    EXPECT_FALSE(job.PrintList.Contains(other));
    EXPECT_FALSE(job.PrintList.Contains(row)); // printed as part of its box
    // The printout starts at the selection, not at the page origin.
    EXPECT_EQ(job.ContentRectL.Left, 100);
    EXPECT_EQ(job.ContentRectL.Top, 100);

    // With no objects there is nothing to lay out, and Prepare reports that by returning false, so
    // callers have to check its result before printing.
    Fixture empty;
    TvDBDPrintJob none(empty.page, true, true, printer.get());
    EXPECT_FALSE(none.Prepare(&options, false));
}

TEST(DiagramPrinting, MacrosAreReplacedCaseSensitively)
{
    Fixture f;
    f.Box(10, 10);
    auto printer = PdfPrinter(f.File("m.pdf"));
    TvDBDPrintJob job(f.page, true, true, printer.get());
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // A fixed clock makes the expected date and time known in advance.
    job.Clock = [at] { return at; };
    // Number and count are set by hand because Prepare is not called here; ExpandMacros reads them
    // straight from the job. The lower-case #page has to come through unchanged, and the repeated
    // #PAGE has to be replaced both times.
    job.PageNumber = 3;
    job.PageCount = 4;
    QString text;
    job.ExpandMacros(QStringLiteral("#PAGE/#PAGE of #PCOUNT, #page #DATE #TIME"), text);
    // The expected text is formatted with the default locale instead of being written out, so the
    // test holds whatever the regional settings are. The date uses the short format, the time the
    // long one.
    const QLocale locale;
    EXPECT_EQ(text, QStringLiteral("3/3 of 4, #page ") +
                        locale.toString(at.date(), QLocale::ShortFormat) + u' ' +
                        locale.toString(at.time(), QLocale::LongFormat));
}

TEST(DiagramPrinting, PdfDocuments)
{
    // Both tools are needed, one for the page count and one for the text, so the whole test is
    // skipped when either is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString date = QLocale().toString(at.date(), QLocale::ShortFormat);

    // Sheets at scale 100 and 50; the footer of every sheet; the header's macros.
    {
        Fixture f;
        f.Box(10, 10);
        // This box ends at (1000, 500), the same drawing as in the first two layout cases: two
        // sheets at 100 %, one at 50 %.
        f.Box(940, 460);
        for (int scale : {100, 50}) {
            const QString file = f.File(scale == 100 ? "s100.pdf" : "s50.pdf");
            auto printer = PdfPrinter(file);
            TPrintOptions options;
            options.Zoom = scale;
            // Only the header is set here. The "Page 1 of 2" checked below comes from the default
            // footer.
            options.HeaderText = QStringLiteral("Sheet #PAGE, #page, #DATE");
            TvDBDPrintJob job(f.page, true, true, printer.get());
            job.Clock = [at] { return at; };
            ASSERT_TRUE(job.Prepare(&options, false));
            EXPECT_TRUE(job.PrintPages(job.FromPage, job.ToPage));
            const int sheets = scale == 100 ? 2 : 1;
            EXPECT_EQ(PdfPageCount(file), sheets);
            const QStringList pages = test::PdfPages(file);
            ASSERT_EQ(pages.size(), sheets);
            EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of %1").arg(sheets)));
            EXPECT_TRUE(pages[0].contains(QStringLiteral("Sheet 1, #page, ") + date))
                << pages[0].toStdString();
        }
    }
    // Skipped empty sheets keep their numbers: sheets 1 and 3 of 4 hold objects.
    {
        Fixture f;
        f.Box(10, 10);
        f.Box(10, 1200);
        // The hidden box counts for the extent of the drawing but not as content of a sheet. The
        // grid is 2 x 2 and numbered row by row, so the boxes at the left fall on sheets 1 and 3.
        f.Box(1000, 10)->SetVisible(false); // widens the drawing to two columns
        const QString file = f.File("skip.pdf");
        auto printer = PdfPrinter(file);
        TPrintOptions options;
        options.SkipEmptyPages = true;
        TvDBDPrintJob job(f.page, true, true, printer.get());
        ASSERT_TRUE(job.Prepare(&options, false));
        // The count still includes the empty sheets, which is why the footers below say "of 4" in
        // a document of two pages.
        ASSERT_EQ(job.PageCount, 4);
        job.PrintPages(job.FromPage, job.ToPage);
        const QStringList pages = test::PdfPages(file);
        ASSERT_EQ(pages.size(), 2);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 4")));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 3 of 4")));
    }
    // Every page of a model in one document, each with its own options.
    {
        Fixture f;
        f.Box(10, 10);
        TvDBDCustomModelPage* second = f.model.NewPage();
        f.Box(second, 10, 10);
        // Ends at x 1060, so the second page takes two sheets. With one sheet each for the first
        // and third page the document has 1 + 2 + 1 = 4.
        f.Box(second, 1000, 10);
        TvDBDCustomModelPage* third = f.model.NewPage();
        f.Box(third, 10, 10);
        third->PrintOptions()->FooterText = QStringLiteral("Third #PAGE");
        const QString file = f.File("all.pdf");
        auto printer = PdfPrinter(file);
        vDBDPrintAllPages(&f.model, printer.get());
        const QStringList pages = test::PdfPages(file);
        ASSERT_EQ(PdfPageCount(file), 4);
        ASSERT_EQ(pages.size(), 4);
        // Sheet numbers start again with each model page: the third sheet of the document is the
        // second of its page, and the last one expands #PAGE to 1.
        EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 2 of 2")));
        EXPECT_TRUE(pages[3].contains(QStringLiteral("Third 1")));
        // One page with its own options.
        const QString one = f.File("one.pdf");
        auto onePrinter = PdfPrinter(one);
        // Null options make the page's own ones apply.
        vDBDPrintPage(second, nullptr, onePrinter.get());
        EXPECT_EQ(PdfPageCount(one), 2);
    }
    // Cancel in a 12-sheet job stops within one sheet and leaves no broken file.
    {
        Fixture f;
        f.Box(10, 10);
        // Some 2550 x 3030 pixels of drawing need four columns and three rows, which gives the 12
        // sheets.
        f.Box(2500, 3000);
        const QString file = f.File("cancel.pdf");
        auto printer = PdfPrinter(file);
        QWidget host;
        host.resize(400, 300);
        TvDBDPrintJob job(f.page, true, true, printer.get());
        job.WaitParent = &host;
        ASSERT_TRUE(job.Prepare(nullptr, false));
        ASSERT_EQ(job.PageCount, 12);
        int sheets = 0;
        QString shown;
        // Called after a sheet has been printed. On the fifth call the click asks for the stop, so
        // no sixth call may follow. The label is read before the click and still shows the
        // progress of the sheet before, hence "4 / 12" beside a count of 5.
        job.OnSheetPrinted = [&](int printed, int total) {
            sheets = printed;
            if (job.WaitingFrame())
                shown = job.WaitingFrame()->MessageLabel()->text();
            if (printed == 5)
                job.WaitingFrame()->CancelButton()->click();
        };
        EXPECT_FALSE(job.PrintPages(job.FromPage, job.ToPage));
        EXPECT_EQ(sheets, 5);
        EXPECT_EQ(shown, QStringLiteral("4 / 12"));
        // The file may be missing after a cancel, but if it exists pdfinfo must be able to read it
        // and find at least one page.
        if (QFile::exists(file)) {
            EXPECT_GE(PdfPageCount(file), 1);
        }
    }
}

TEST(DiagramPrinting, Preview)
{
    Fixture f;
    f.Box(10, 10);
    f.Box(10, 1200);
    // The same layout as for the skipped sheets: four sheets, with visible objects on 1 and 3.
    f.Box(1000, 10)->SetVisible(false);
    auto printer = PdfPrinter(f.File("preview.pdf"));
    TvDBDPrintJob job(f.page, true, true, printer.get());
    TfPrintPreview preview(f.page, &job);
    preview.PreparePreview();
    EXPECT_EQ(preview.GetPageCount(), 4);
    QSize size;
    preview.GetPageSize(size);
    EXPECT_EQ(size, QSize(793, 1123));
    // Empty sheets are not skipped yet, so the steps go to the direct neighbours.
    EXPECT_EQ(preview.GetNextPage(1), 2);
    EXPECT_EQ(preview.GetPrevPage(3), 2);
    preview.SetZoom(100);
    EXPECT_EQ(preview.pbPage->size(), QSize(793, 1123));
    preview.SetZoom(50);
    // Halves are cut off, not rounded: 793 / 2 gives 396 and 1123 / 2 gives 561.
    EXPECT_EQ(preview.pbPage->size(), QSize(396, 561));

    // The border frames the drawing area of a sheet.
    auto render = [&](int page) {
        preview.RenderPage(page);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.drawPicture(0, 0, preview.Metafile());
        return image;
    };
    const QRect draw = job.PrinterToScreenRect(job.DrawRect);
    // Sheet 2 holds no visible object, so black ink on the left edge, 100 pixels below the corner,
    // can only come from the border.
    EXPECT_EQ(render(2).pixel(draw.left(), draw.top() + 100), qRgb(0, 0, 0));
    f.page->PrintOptions()->ShowBounds = false;
    // Changed page options reach the job through a new PreparePreview.
    preview.PreparePreview();
    EXPECT_EQ(render(2).pixel(draw.left(), draw.top() + 100), qRgb(255, 255, 255));

    // Empty sheets are stepped over when they are skipped.
    f.page->PrintOptions()->SkipEmptyPages = true;
    preview.PreparePreview();
    EXPECT_EQ(preview.GetNextPage(1), 3);
    EXPECT_EQ(preview.GetPrevPage(3), 1);
    // Sheet 4 is empty, so there is nothing to go on to and the current number comes back.
    EXPECT_EQ(preview.GetNextPage(3), 3);

    // A bad page number.
    preview.RenderPage(9);
    EXPECT_TRUE(preview.BadPage);

    // Print options edited in the preview go into the page's options.
    PrintOptionsRunner = [](TfmBasePrintOptions* d) {
        d->edZoom->setValue(50);
        return int(QDialog::Accepted);
    };
    preview.aPrintSetup->trigger();
    // The runner is global, so it is cleared to keep later tests from using this one.
    PrintOptionsRunner = nullptr;
    EXPECT_EQ(f.page->PrintOptions()->Zoom, 50);
    EXPECT_EQ(job.ScalePercent, 50);
    // At 50 % the drawing shrinks to about 525 x 615 pixels and fits on one sheet. The page number
    // box has to follow the new count.
    EXPECT_EQ(preview.GetPageCount(), 1);
    EXPECT_EQ(preview.sePage->maximum(), 1);
}

TEST(DiagramPrinting, PreviewPrintAllRunsToTheLastSheetWithoutAnUpperLimit)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdfinfo) not installed";
    Fixture f;
    f.Box(10, 10);
    f.Box(2000, 10);
    const QString file = f.File("range.pdf");
    auto printer = PdfPrinter(file);
    f.page->PrintOptions()->AllPages = false;
    f.page->PrintOptions()->PageFrom = 2;
    // A PageTo of 0 stands for no upper limit. The drawing ends at x 2060 and takes three sheets;
    // starting from 2, sheets 2 and 3 are printed, which makes the two pages expected.
    f.page->PrintOptions()->PageTo = 0;
    TvDBDPrintJob job(f.page, true, true, printer.get());
    TfPrintPreview preview(f.page, &job);
    preview.PreparePreview();
    ASSERT_EQ(preview.GetPageCount(), 3);
    preview.PrintPages(0);
    EXPECT_EQ(PdfPageCount(file), 2);
}

TEST(DiagramPrinting, NothingToPrintOpensNoPreview)
{
    Fixture f;
    QStringList shown;
    // The hook is global; the earlier one is kept and put back after the call.
    const auto saved = MessageFormShowHook;
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* box = qobject_cast<TMessageForm*>(form)) {
            shown << box->MessageLabel()->text();
            // The box is closed through the event queue, once its own loop is running, because the
            // hook is called while the box is only being shown. Passing the box as context drops
            // the timer if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->done(mrOk); });
        }
    };
    int previews = 0;
    // The comma expression counts the call and returns mrOk, so an opened preview would show both
    // in the count and in a result other than mrCancel.
    PrintPreviewRunner = [&](TfPrintPreview*) { return ++previews, int(mrOk); };
    EXPECT_EQ(ShowPrintPreview(f.page), int(mrCancel));
    MessageFormShowHook = saved;
    PrintPreviewRunner = nullptr;
    EXPECT_EQ(shown, QStringList{QStringLiteral("There are no objects to print!")});
    EXPECT_EQ(previews, 0);
}

// Without a printer (a PDF printer without a file, as Qt gives one on a machine without
// printers) the preview's Print all and Print page say why, throw nothing out of the command,
// and the preview goes on showing its pages.
TEST(DiagramPrinting, ThePreviewsPrintCommandsWithoutAPrinterSayWhy)
{
    Fixture f;
    f.Box(10, 10);
    f.Box(2000, 10);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    QStringList shown;
    PrintFailureHook() = [&](QWidget*, const QString& reason) { shown << reason; };
    // The hook refers to the local list, so it must not outlive this test. The guard clears it
    // even when an ASSERT returns early, and being declared after the list it runs before the list
    // is destroyed.
    const auto unhook = qScopeGuard([] { PrintFailureHook() = nullptr; });
    TvDBDPrintJob job(f.page, true, true, &printer);
    TfPrintPreview preview(f.page, &job);
    preview.PreparePreview();
    // The pages can be laid out without a document being started, so the preview has its count
    // even here.
    const int pages = preview.GetPageCount();
    ASSERT_GT(pages, 1);
    for (TAction* command : {preview.aPrint, preview.aPrintPage}) {
        SCOPED_TRACE(command->objectName().toStdString());
        shown.clear();
        EXPECT_NO_THROW(command->trigger());
        // One trigger must report exactly one reason; the list is cleared before each command.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral(
                        "The printer cannot start the document: no printer is installed")) ||
                    shown[0].startsWith(
                        QStringLiteral("The printer cannot start the document: no output file")))
            << shown[0].toStdString();
        EXPECT_EQ(preview.GetPageCount(), pages);
    }
    // Printing the page alone, as the window's Print does, raises the reason to its caller.
    shown.clear();
    // Without the preview around it, the failure arrives as an exception and the caller has to
    // handle it.
    EXPECT_THROW(vDBDPrintPage(f.page, nullptr, &printer), std::exception);
}
