// The print setup dialog on its settings and the preview base with a test document.

#include "shell/BasePrintPreviewF.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/OkCancelFr.h"

#include "tests/shell/helpers/TempRegistry.h"
#include "widgets/core/Actions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// A preview with a page count set by the test. It logs the page numbers it is asked to render and
// to print, so a test can check what the actions of the base class pass on.
class TTestPreview : public TfmBasePrintPreview {
public:
    int Pages = 1;
    QList<int> Rendered;
    QList<int> Printed;
    TPrintOptions Options;
    int GetPageCount() override { return Pages; }
    // The sizes expected in the tests are shares of this one: 50 % gives 100 x 150.
    void GetPageSize(QSize& size) override { size = QSize(200, 300); }
    // Stops at the last page, as GetPrevPage stops at 1, so paging too far stays on a valid page.
    int GetNextPage(int page) override { return std::min(page + 1, Pages); }
    int GetPrevPage(int page) override { return std::max(page - 1, 1); }
    // Draws into the metafile of the base class. The painter ends when it goes out of scope, which
    // closes the recording before the method returns.
    void RenderPage(int page) override
    {
        Rendered << page;
        QPainter painter(&Metafile());
        painter.drawRect(0, 0, 200, 300);
        painter.drawText(20, 20, QStringLiteral("Page %1").arg(page));
    }
    // Records the request without touching a printer.
    void PrintPages(int page) override { Printed << page; }
    // The pointer is to a member and is good only while the preview lives.
    TPrintOptions* GetPrintOptions() override { return &Options; }
};

class PrintBases : public TempRegistryTest {
protected:
    void TearDown() override
    {
        // The runners capture locals of the test by reference, so one left set would refer to
        // variables that are gone. Being in TearDown, the reset also happens after a failed
        // assertion.
        PrintOptionsRunner = nullptr;
        TempRegistryTest::TearDown();
    }
};

} // namespace

TEST_F(PrintBases, OnePageDisablesTheNavigationAndMorePagesPageThrough)
{
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        std::unique_ptr<TTestPreview> preview(CreateForm<TTestPreview>());
        // Set before PreparePreview, after which the paging controls must already match the count.
        preview->Pages = pages;
        preview->PreparePreview();
        const bool paging = pages > 1;
        EXPECT_EQ(preview->sePage->isEnabled(), paging);
        EXPECT_EQ(preview->aNextPage->isEnabled(), paging);
        EXPECT_EQ(preview->aPrevPage->isEnabled(), paging);
        EXPECT_EQ(preview->PageNumber(), 1);
        EXPECT_EQ(preview->pbPage->size(), QSize(100, 150)); // 50 % of the page
        if (paging) {
            // Three steps over three pages go 1, 2, 3, 3: the last one must stay on page 3.
            preview->aNextPage->Execute();
            preview->aNextPage->Execute();
            preview->aNextPage->Execute();
            EXPECT_EQ(preview->PageNumber(), 3);
            preview->aPrevPage->Execute();
            EXPECT_EQ(preview->PageNumber(), 2);
            EXPECT_EQ(preview->Rendered.last(), 2);
            preview->aPrintPage->Execute();
            preview->aPrint->Execute();
            // Print Page passes the current page, 2, while Print passes 0 instead of a page
            // number.
            EXPECT_EQ(preview->Printed, QList<int>({2, 0}));
        }
    }
}

TEST_F(PrintBases, AZoomOutsideTheLimitsBeepsAndTakesTheLimit)
{
    std::unique_ptr<TTestPreview> preview(CreateForm<TTestPreview>());
    preview->PreparePreview();
    struct Case {
        const char* typed;
        int shown;
        // The running total of the one preview, not the beeps of this row: 200 is within the
        // limits and leaves it at 1.
        int beeps;
    };
    for (const Case& c : {Case{"2000", 1000, 1}, Case{"200", 200, 1}, Case{"2", 5, 2}}) {
        SCOPED_TRACE(c.typed);
        // The keys go to the line edit inside the spin box, which is where the text is typed.
        auto* edit = preview->seZoom->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The typed digits must replace the old value, not be added to it.
        preview->seZoom->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // Return commits the text; only then is the value held to the limits.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(preview->Zoom(), c.shown);
        EXPECT_EQ(preview->BeepCount(), c.beeps);
        // The page is 200 wide, so a zoom of 5 gives 10 and one of 1000 gives 2000.
        EXPECT_EQ(preview->pbPage->width(), 200 * c.shown / 100);
    }
}

TEST_F(PrintBases, CancelInSetupKeepsTheSettingsOkTakesThem)
{
    TPrintOptions options;
    options.HeaderText = QStringLiteral("Head");
    options.FooterAlignment = dtBottom | dtRight;
    TPrintOptions before;
    // A copy to compare with after the cancel, since ShowPrintOptions works on options itself.
    before.Assign(&options);
    // Both runs make the same changes, so only the result of the dialog decides whether they reach
    // the options.
    auto edit = [](TfmBasePrintOptions* d) {
        d->edZoom->setValue(250);
        d->rbArrange->setChecked(true);
        d->meHeader->setPlainText(QStringLiteral("Changed"));
        d->edTop->setValue(33);
        d->rgHeaderAlign->button(0)->click();
    };
    PrintOptionsRunner = [&](TfmBasePrintOptions* d) {
        EXPECT_EQ(d->meHeader->toPlainText(), QStringLiteral("Head"));
        // Button 2 stands for dtRight, as button 0, clicked in edit, stands for dtLeft.
        EXPECT_TRUE(d->rgFooterAlign->button(2)->isChecked());
        EXPECT_FALSE(d->edPagesHorz->isEnabled()); // the scale factor is on
        edit(d);
        // Choosing rbArrange in edit has to enable the page counts at once, while the dialog is
        // open.
        EXPECT_TRUE(d->edPagesHorz->isEnabled());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(ShowPrintOptions(options, false, true, false));
    EXPECT_TRUE(options == before);

    PrintOptionsRunner = [&](TfmBasePrintOptions* d) {
        // The second argument is true in this call, and the OK button is then captioned for
        // printing.
        EXPECT_EQ(d->frmOkCancel->buOK->text(), QStringLiteral("Print..."));
        edit(d);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(ShowPrintOptions(options, true, true, false));
    EXPECT_EQ(options.Zoom, 250);
    EXPECT_TRUE(options.Arrange);
    EXPECT_EQ(options.HeaderText, QStringLiteral("Changed"));
    EXPECT_EQ(options.TopMargin, 33);
    EXPECT_EQ(options.HeaderAlignment, uint32_t(dtLeft | dtWordBreak | dtBottom));
    // The edit did not touch the footer alignment, yet it gains dtWordBreak: on OK the flags are
    // made from the chosen button, not kept as they were.
    EXPECT_EQ(options.FooterAlignment, uint32_t(dtRight | dtWordBreak | dtBottom));
}

TEST_F(PrintBases, PrinterOnlyHidesTheLayoutAndTheOptions)
{
    PrintOptionsRunner = [](TfmBasePrintOptions* d) {
        // isHidden tells whether the widget itself was hidden. isVisible would also be false for
        // widgets of a dialog that is not on screen.
        EXPECT_TRUE(d->gbLayout->isHidden());
        EXPECT_TRUE(d->gbOptions->isHidden());
        EXPECT_FALSE(d->pcOptions->isTabVisible(1));
        return int(QDialog::Rejected);
    };
    TPrintOptions options;
    EXPECT_FALSE(ShowPrintOptions(options, false, false, true));
    // With the last argument false the options group is back, but the layout and the selection box
    // stay hidden.
    PrintOptionsRunner = [](TfmBasePrintOptions* d) {
        EXPECT_TRUE(d->gbLayout->isHidden());
        EXPECT_TRUE(d->chSelectionOnly->isHidden());
        EXPECT_FALSE(d->gbOptions->isHidden());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(ShowPrintOptions(options, false, false, false));
}

// A PDF file chosen as the printer (as the print dialog's Print to File does) shows in the
// setup's printer group: its name, and the file as the port.
TEST_F(PrintBases, APdfFileChosenAsThePrinterShowsWithItsFile)
{
    // One printer is shared by its users, so the format and file name are saved first and put back
    // whichever way the test ends.
    QPrinter& printer = SharedPrinter();
    const QPrinter::OutputFormat format = printer.outputFormat();
    const QString file = printer.outputFileName();
    const auto restore = qScopeGuard([&] {
        printer.setOutputFormat(format);
        printer.setOutputFileName(file);
    });
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The path only has to be shown: the dialog is rejected and the test prints nothing.
    printer.setOutputFileName(QStringLiteral("/work/out/diagram.pdf"));
    QStringList shown;
    PrintOptionsRunner = [&](TfmBasePrintOptions* d) {
        // The labels belong to the dialog, so their texts are copied out here. If the runner were
        // not called, the list would stay empty and the comparison below would fail.
        shown << d->laPrinterName->text() << d->laPrinterPort->text();
        return int(QDialog::Rejected);
    };
    TPrintOptions options;
    EXPECT_FALSE(ShowPrintOptions(options, true, true, false));
    EXPECT_EQ(shown, QStringList({QStringLiteral("Name: Print to File (PDF)"),
                                  QStringLiteral("Port: /work/out/diagram.pdf")}));
}
