// Samples of the XLSX, DOCX, ODS and ODT styles as their wizard pages preview them.
#include "Gallery.h"

#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <functional>

namespace harlock::gallery {
namespace {

class TSampleBox : public QWidget {
public:
    explicit TSampleBox(std::function<void(QPainter&, const QRect&)> draw) : FDraw(std::move(draw))
    {
        setFixedSize(150, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        FDraw(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> FDraw;
};

QWidget* MakeSamples()
{
    auto* w = new QWidget;
    w->setWindowTitle(QStringLiteral("XLSX, DOCX, ODS and ODT style samples"));
    auto* grid = new QGridLayout(w);
    grid->addWidget(new QLabel(QStringLiteral("XLSX")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("DOCX")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("ODS")), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("ODT")), 0, 5);
    int row = 1;
    const std::pair<TMSCellAlignment, TMSCellVerticalAligment> places[] = {
        {TMSEnums::caLeft, TMSEnums::cvaTop}, {TMSEnums::caCenter, TMSEnums::cvaMiddle},
        {TMSEnums::caRight, TMSEnums::cvaBottom}};
    for (const auto& [h, v] : places) {
        TXlsxCellStyle plain;
        plain.Alignment = h;
        plain.VerticalAligment = v;
        TXlsxCellStyle filled = plain;
        filled.UseBackground = true;
        filled.BackgroundColor = 0xE0C080;
        filled.Font.Name = QStringLiteral("DejaVu Serif");
        filled.Font.Bold = true;
        filled.Font.Color = 0x000080;
        grid->addWidget(new TSampleBox([plain](QPainter& p, const QRect& r) { DrawXlsxStylePreview(p, r, &plain); }), row, 0);
        grid->addWidget(new TSampleBox([filled](QPainter& p, const QRect& r) { DrawXlsxStylePreview(p, r, &filled); }), row, 1);
        TDocxCellStyle doc;
        doc.Alignment = h;
        doc.UseBackground = row == 2;
        doc.BackgroundColor = 0x80FFFF;
        doc.Font.Italic = row == 3;
        doc.Font.Size = 9 + 2 * row;
        grid->addWidget(new TSampleBox([doc](QPainter& p, const QRect& r) { DrawDocxStylePreview(p, r, &doc); }), row, 3);
        TODSCellParagraphStyle sheet;
        sheet.Alignment = TODFTextAlignment(h);
        sheet.VerticalAligment = TODFTextVerticalAligment(v);
        sheet.BackgroundColor = row == 2 ? 0xC0FFC0 : 0xFFFFFF;
        sheet.Font.Underline = row == 3;
        grid->addWidget(new TSampleBox([sheet](QPainter& p, const QRect& r) { DrawODSStyleSample(p, r, sheet); }), row, 4);
        // The header style of a text has no vertical alignment: centred.
        TODTCellParagraphStyle cell;
        cell.Alignment = TODFTextAlignment(h);
        cell.VerticalAligment = TODFTextVerticalAligment(v);
        cell.AllowHighlight = row != 2;
        cell.HighlightColor = 0x00FFFF;
        cell.Font.Bold = row == 1;
        TODTParagraphStyle header;
        header.Alignment = TODFTextAlignment(h);
        header.BackgroundColor = 0xF0E0D0;
        if (row == 2)
            grid->addWidget(new TSampleBox([header](QPainter& p, const QRect& r) { DrawODTStyleSample(p, r, header); }), row, 5);
        else
            grid->addWidget(new TSampleBox([cell](QPainter& p, const QRect& r) { DrawODTStyleSample(p, r, cell); }), row, 5);
        ++row;
    }
    return w;
}

} // namespace

HARLOCK_GALLERY_PAGE("ExportStyleSamples", "xlsx-docx", [] { return MakeSamples(); });

} // namespace harlock::gallery
