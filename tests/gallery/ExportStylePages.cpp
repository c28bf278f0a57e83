// Samples of XLS border styles, XLS cell formats and RTF styles as the wizard pages show them.
#include "Gallery.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XLSFormat.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <functional>

namespace harlock::gallery {
namespace {

class TPreviewBox : public QWidget {
public:
    TPreviewBox(QSize size, std::function<void(QPainter&, const QRect&)> draw) : FDraw(std::move(draw))
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        FDraw(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> FDraw;
};

QWidget* MakeBorderStyles()
{
    auto* w = new QWidget;
    w->setWindowTitle(QStringLiteral("XLS border styles"));
    auto* grid = new QGridLayout(w);
    for (int style = bstNone; style <= bstSlantedDashDot; ++style) {
        grid->addWidget(new QLabel(QString::number(style)), style, 0);
        grid->addWidget(new TPreviewBox(QSize(140, 18), [style](QPainter& p, const QRect& r) {
                            DrawBorderStyleSample(p, r, TxlsBorderStyle(style), Qt::black);
                        }),
                        style, 1);
    }
    return w;
}

QWidget* MakeXlsFormats()
{
    auto* w = new QWidget;
    w->setWindowTitle(QStringLiteral("XLS cell formats"));
    auto* grid = new QGridLayout(w);
    struct TSample {
        TxlsHorizontalAlignment H;
        TxlsVerticalAlignment V;
        TxlsFill Fill;
        TxlsFontUnderline Underline;
        TxlsBorderStyle Border;
    };
    const TSample samples[] = {
        {halGeneral, valBottom, {clrWhite, ptNone, clrBlack}, fulNone, bstNone},
        {halLeft, valTop, {clrLightYellow, ptSolid, clrBlack}, fulSingle, bstThin},
        {halCenter, valCenter, {clrWhite, ptChess, clrGray25Percent}, fulDouble, bstMedium},
        {halRight, valBottom, {clrPaleBlue, ptThinDiagRight, clrBlue}, fulSingleAccounting, bstDashDot},
        {halFill, valJustify, {clrTan, ptCrissCross, clrBrown}, fulDoubleAccounting, bstDouble},
        {halRight, valTop, {clrLime, ptThinSpots, clrDarkGreen}, fulNone, bstThick},
    };
    int row = 0;
    for (const TSample& s : samples) {
        TxlsFormat format;
        format.Alignment = {s.H, s.V};
        format.Fill = s.Fill;
        format.Font.Underline = s.Underline;
        format.Font.Size = 11 + row;
        format.Font.Name = QStringLiteral("DejaVu Sans");
        if (row % 2)
            format.Font.Style = xfsBold;
        if (row == 4)
            format.Font.Style = xfsItalic | xfsStrikeOut;
        format.Font.Color = row == 3 ? clrDarkRed : clrBlack;
        format.Borders.Top = format.Borders.Bottom = format.Borders.Left = format.Borders.Right = {s.Border, clrDarkBlue};
        grid->addWidget(new TPreviewBox(QSize(160, 56),
                                        [format](QPainter& p, const QRect& r) { DrawXlsFormatSample(p, r, format); }),
                        row / 3, row % 3);
        ++row;
    }
    return w;
}

QWidget* MakeRtfStyles()
{
    auto* w = new QWidget;
    w->setWindowTitle(QStringLiteral("RTF styles"));
    auto* grid = new QGridLayout(w);
    TrtfStyle caption;
    SetCaptionStyleDefaults(caption);
    caption.BackgroundColor = 0xC0E0FF;
    caption.HighlightColor = 0x80FFFF;
    caption.Font.setPixelSize(18);
    TrtfStyle data;
    data.Font = QFont(QStringLiteral("DejaVu Serif"));
    data.Font.setPixelSize(16);
    data.Font.setItalic(true);
    data.FontColor = 0x800000;
    data.AllowBackground = false;
    data.AllowHighlight = false;
    grid->addWidget(new QLabel(QStringLiteral("Caption")), 0, 0);
    grid->addWidget(new TPreviewBox(QSize(160, 48), [caption](QPainter& p, const QRect& r) { DrawRtfStyleSample(p, r, caption); }), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data")), 1, 0);
    grid->addWidget(new TPreviewBox(QSize(160, 48), [data](QPainter& p, const QRect& r) { DrawRtfStyleSample(p, r, data); }), 1, 1);
    return w;
}

} // namespace

HARLOCK_GALLERY_PAGE("ExportStyleSamples", "xls-borders", [] { return MakeBorderStyles(); });
HARLOCK_GALLERY_PAGE("ExportStyleSamples", "xls-formats", [] { return MakeXlsFormats(); });
HARLOCK_GALLERY_PAGE("ExportStyleSamples", "rtf", [] { return MakeRtfStyles(); });

} // namespace harlock::gallery
