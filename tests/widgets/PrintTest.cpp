#include "widgets/print/PrintPreview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TTablePrintDocument Table(int rows, int columns)
{
    TTablePrintDocument doc;
    doc.Title = QStringLiteral("EMPLOYEE data");
    for (int c = 0; c < columns; ++c)
        doc.Columns << QStringLiteral("COL_%1").arg(c);
    doc.RowCount = [rows] { return rows; };
    doc.Text = [](int r, int c) { return QStringLiteral("r%1c%2").arg(r).arg(c); };
    return doc;
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(Print, TableToPdfRepeatsHeadersWithPageNumbers)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdfinfo.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("table.pdf"));
    TTablePrintDocument doc = Table(1000, 12);
    const int printed = PrintDocumentToPdf(doc, file);
    ASSERT_GT(printed, 10);
    EXPECT_EQ(printed, doc.PageCount());

    const QString info = RunTool(pdfinfo, {file});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), printed);

    // Every page carries the column header and its own page number; every row is printed once.
    const QString text = RunTool(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), printed);
    int rowsSeen = 0;
    for (int p = 0; p < printed; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("COL_"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(printed))) << p;
        rowsSeen += int(pages[p].count(QRegularExpression(QStringLiteral("\\br\\d+c0\\b"))));
    }
    // Twelve columns fit A4 portrait or spill to a second column group; either way the
    // first column's cells appear exactly once.
    EXPECT_EQ(rowsSeen, 1000);
}

TEST(Print, PreviewZoomLimitsAndOnePageNavigation)
{
    TPrintPreview preview(nullptr, QStringLiteral("ppDiagram"));
    int beeps = 0;
    preview.OnBeep = [&] { ++beeps; };
    EXPECT_EQ(preview.Zoom(), 50);
    EXPECT_FALSE(preview.SetZoom(2000));
    EXPECT_EQ(preview.Zoom(), 1000);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(preview.SetZoom(1));
    EXPECT_EQ(preview.Zoom(), 5);
    EXPECT_TRUE(preview.SetZoom(120));
    preview.ZoomIn();
    EXPECT_EQ(preview.Zoom(), 130);
    EXPECT_EQ(beeps, 2);

    TTablePrintDocument one = Table(5, 3);
    preview.SetDocument(&one);
    preview.resize(600, 500);
    preview.show();
    EXPECT_EQ(preview.PageCount(), 1);
    EXPECT_FALSE(preview.PageEdit()->isEnabled());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(preview.NavigationButton(i)->isEnabled()) << i;

    TTablePrintDocument many = Table(300, 3);
    preview.SetDocument(&many);
    ASSERT_GT(preview.PageCount(), 2);
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_FALSE(preview.NavigationButton(1)->isEnabled());
    EXPECT_TRUE(preview.NavigationButton(2)->isEnabled());
    preview.NavigationButton(3)->click();
    EXPECT_EQ(preview.PageNumber(), preview.PageCount());
    EXPECT_FALSE(preview.NavigationButton(2)->isEnabled());
    preview.SetPageNumber(999);
    EXPECT_EQ(preview.PageNumber(), preview.PageCount());
    preview.PageEdit()->setValue(2);
    EXPECT_EQ(preview.PageNumber(), 2);
}

// A long document is laid out once; the preview paints only the page it shows, with the
// document's text at the printer's metrics.
TEST(Print, ThePreviewPaintsOnlyTheShownPage)
{
    struct TCounting : TTablePrintDocument {
        std::vector<int> painted;
        void PaintPage(QPainter& painter, int page, const QRect& body) override
        {
            painted.push_back(page);
            TTablePrintDocument::PaintPage(painter, page, body);
        }
    };
    TCounting doc;
    static_cast<TTablePrintDocument&>(doc) = Table(20000, 3);
    TPrintPreview preview;
    preview.resize(600, 500);
    preview.show();
    preview.SetDocument(&doc);
    ASSERT_GT(preview.PageCount(), 200);
    QCoreApplication::processEvents();
    for (int page : doc.painted)
        EXPECT_EQ(page, 0);
    EXPECT_LE(doc.painted.size(), 1u);

    const QImage first = preview.PageImage();
    ASSERT_FALSE(first.isNull());
    doc.painted.clear();
    preview.SetPageNumber(150);
    const QImage other = preview.PageImage();
    QCoreApplication::processEvents();
    EXPECT_EQ(doc.painted, std::vector<int>({149}));
    EXPECT_NE(first, other);
    // A page is a sheet in the paper's proportions, not a strip.
    EXPECT_GT(other.height(), other.width());
    EXPECT_LT(other.height(), other.width() * 2);
}

// A printer with nothing to print on: none installed (a PDF without a file, as Qt makes one
// on a machine without printers), or a file in a folder that does not exist. Nothing is
// printed and the reason names the cause.
TEST(Print, APrinterThatCannotStartPrintsNothingAndSaysWhy)
{
    QTemporaryDir dir;
    const struct {
        const char* Name;
        QString File;
        bool NoDevice;
        QString Reason;
    } cases[] = {
        {"no output file", QString(), true, QString()},
        {"a file that cannot be written", dir.filePath(QStringLiteral("missing/out.pdf")), false,
         QStringLiteral("cannot be written")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.File);
        EXPECT_EQ(PrinterHasNoDevice(printer), c.NoDevice);
        TTablePrintDocument doc = Table(10, 2);
        QString failure;
        EXPECT_EQ(PrintDocument(doc, printer, -1, -1, &failure), 0);
        EXPECT_TRUE(failure.startsWith(QStringLiteral("The printer cannot start the document: ")))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.Reason)) << failure.toStdString();
        EXPECT_EQ(failure, PrintFailureText(printer));
    }
    // A printer that starts says nothing.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("ok.pdf")));
    TTablePrintDocument doc = Table(10, 2);
    QString failure = QStringLiteral("stale");
    EXPECT_GT(PrintDocument(doc, pdf, -1, -1, &failure), 0);
    EXPECT_TRUE(failure.isEmpty());
}

// A print refused for want of a file leaves the printer as it was: the file the user chooses
// next (as the print dialog's Print to File does) takes the document.
TEST(Print, APrinterRefusedForWantOfAFileTakesTheFileChosenNext)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chosen.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    TTablePrintDocument doc = Table(10, 2);
    QString failure;
    ASSERT_EQ(PrintDocument(doc, printer, -1, -1, &failure), 0);
    ASSERT_FALSE(failure.isEmpty());
    EXPECT_NE(printer.printerState(), QPrinter::Active);
    printer.setOutputFileName(file);
    EXPECT_EQ(printer.outputFileName(), file);
    EXPECT_GT(PrintDocument(doc, printer, -1, -1, &failure), 0) << failure.toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
}
