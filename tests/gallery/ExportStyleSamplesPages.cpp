// Samples of the XLSX and DOCX cell styles as their wizard pages preview them.
#include "Gallery.h"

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
    w->setWindowTitle(QStringLiteral("XLSX and DOCX style samples"));
    auto* grid = new QGridLayout(w);
    grid->addWidget(new QLabel(QStringLiteral("XLSX")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("DOCX")), 0, 3);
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
        ++row;
    }
    return w;
}

} // namespace

HARLOCK_GALLERY_PAGE("ExportStyleSamples", "xlsx-docx", [] { return MakeSamples(); });

} // namespace harlock::gallery
