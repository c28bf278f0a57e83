// Gallery pages of the designer's shapes and connectors on the canvas, and the print preview
// of a page that spans two sheets.
#include "designer/canvas/vDBDesignWindow.h"
#include "designer/print/vDBDPrintPreview.h"
#include "tests/designer/TestObjects.h"
#include "tests/gallery/Gallery.h"

#include <QPrinter>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Builds two kinds of page from the shared diagram sample: a canvas with extra shapes at a given
// zoom, and a print preview whose drawing runs on to a second sheet. DiagramCanvas gives its model
// to the window as a child. TwoSheetPreview starts with a model that has no parent and ties the
// model and the print job to the preview once that exists.
TvDBDesignWindow* DiagramCanvas(int zoom)
{
    auto* window = new TvDBDesignWindow;
    window->resize(640, 420);
    auto* model = new TvDBDCustomModel(window);
    TvDBDCustomModelPage* page = model->NewPage();
    model->SetCurrentPage(page);
    page->Options()->SetSnapToGrid(false);
    AddDiagramSample(page);
    // A loop between overlapping boxes, an ellipse and a filled polygon.
    TvDBDRectObject* a = AddRect(page, {400, 200, 520, 250}, QStringLiteral("SELF A"), 0xFFFFE0);
    TvDBDRectObject* b = AddRect(page, {480, 170, 600, 230}, QStringLiteral("SELF B"), 0xE0FFFF);
    // The boxes share the area from (480, 200) to (520, 230), so there is no gap between them for
    // a straight connector.
    AddConnector(page, a, b, Qt::DashDotLine);
    auto* ellipse = TvDBDFloatObject::New<TvDBDEllipseObject>(page, nullptr);
    ellipse->SetCenterL(QPoint(100, 300));
    ellipse->SetRadiusX(50);
    ellipse->SetRadiusY(25);
    ellipse->SetBrushColor(0xC0E0C0);
    ellipse->SetVisible(true);
    auto* polygon = TvDBDFloatObject::New<TvDBDPolygonObject>(page, nullptr);
    for (const QPoint& p : {QPoint(220, 280), QPoint(300, 260), QPoint(320, 330), QPoint(240, 350)})
        polygon->AddPointL(p);
    polygon->SetBrushColor(0xA0C0FF);
    polygon->SetVisible(true);
    window->SetModel(model);
    window->SetZoom(zoom);
    return window;
}

QWidget* TwoSheetPreview()
{
    // Static, so the printer outlives the jobs and previews that point to it.
    static QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // At 96 dots per inch an A4 sheet is about 794 dots wide (210 / 25.4 * 96), so the box added
    // below at x 900 lies beyond the first sheet.
    printer.setResolution(96);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    auto* model = new TvDBDCustomModel;
    TvDBDCustomModelPage* page = model->NewPage();
    page->Options()->SetSnapToGrid(false);
    AddDiagramSample(page);
    TvDBDRectObject* far =
        AddRect(page, {900, 60, 1040, 120}, QStringLiteral("INVOICES"), 0xF0E0FF);
    AddConnector(page, page->Objects(2), far);
    page->PrintOptions()->HeaderText = QStringLiteral("Orders diagram, sheet #PAGE");
    auto* job = new TvDBDPrintJob(page, true, true, &printer);
    auto* preview = new TfPrintPreview(page, job);
    model->setParent(preview);
    // Qt emits destroyed before it deletes the children, so the job goes while the model, and with
    // it the page, still exists.
    QObject::connect(preview, &QObject::destroyed, [job] { delete job; });
    preview->resize(760, 640);
    preview->PreparePreview();
    preview->SetZoom(45); // the whole sheet, header and footer
    return preview;
}

} // namespace

HARLOCK_GALLERY_PAGE("DesignShapes", "diagram-100", [] { return DiagramCanvas(100); });
HARLOCK_GALLERY_PAGE("DesignShapes", "diagram-200", [] { return DiagramCanvas(200); });
HARLOCK_GALLERY_PAGE("DesignPrintPreview", "two-sheets-header-footer",
                     [] { return TwoSheetPreview(); });
HARLOCK_GALLERY_PAGE(
    "DesignPrintPreview", "second-sheet", [] { return TwoSheetPreview(); },
    [](QWidget* w) {
        // The cast relies on the builder paired with this step. The preview is asked for the page
        // after 1, so no sheet number is assumed.
        auto* p = static_cast<TfPrintPreview*>(w);
        p->SetPageNumber(p->GetNextPage(1));
    });
