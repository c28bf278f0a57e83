/*
 * Paints the wizard header by hand in paintEvent from fields that the setters store. A setter
 * calls update, so the repaint comes later from the event loop and several changes can share one.
 * CurrentComment picks the text for the page index, and GradientColor supplies the colours of the
 * bottom strip.
 */
#include "shell/wizards/dnWInfoPanel.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

namespace harlock {

TWizardInfoPanel::TWizardInfoPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wipWizard"));
    resize(220, 60);
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    QFont captionFont = font();
    captionFont.setBold(true);
    setFont(captionFont);
    // Copied after the bold font is set and then made regular, so comments share the caption's
    // family and size. Later changes to the widget's font do not reach this copy.
    FCommentsFont = QWidget::font();
    FCommentsFont.setBold(false);
}

void TWizardInfoPanel::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TWizardInfoPanel::SetColorStart(const QColor& color)
{
    FColorStart = color;
    update();
}

void TWizardInfoPanel::SetColorEnd(const QColor& color)
{
    FColorEnd = color;
    update();
}

void TWizardInfoPanel::SetImage(const QPixmap& image)
{
    FImage = image;
    update();
}

void TWizardInfoPanel::SetComments(const QStringList& comments)
{
    FComments = comments;
    update();
}

void TWizardInfoPanel::SetCommentsFont(const QFont& font)
{
    FCommentsFont = font;
    update();
}

void TWizardInfoPanel::SetPageIndex(int index)
{
    FPageIndex = index;
    update();
}

QString TWizardInfoPanel::CurrentComment() const
{
    if (FComments.isEmpty())
        return QStringLiteral("Some comment text");
    // The clamp needs a non-empty list, hence the return above. With three comments, index 5 shows
    // the last and -1 the first.
    return FComments.at(std::clamp<int>(FPageIndex, 0, int(FComments.size()) - 1));
}

QColor TWizardInfoPanel::GradientColor(int index) const
{
    auto channel = [index](int start, int end) {
        // Index 254 already gives the end colour, so the clamp is what keeps 255 in range. From
        // dark blue to white, index 127 gives red 128 and blue 192.
        return std::clamp(int(std::lround(start + double(end - start) * index / 254.0)), 0, 255);
    };
    return QColor(channel(FColorStart.red(), FColorEnd.red()), channel(FColorStart.green(), FColorEnd.green()),
                  channel(FColorStart.blue(), FColorEnd.blue()));
}

void TWizardInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(area, background);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, area.bottom(), area.right(), area.bottom());

    const QFontMetrics captionMetrics(font());
    const int lineHeight = captionMetrics.boundingRect(QLatin1Char('W')).height();
    const int bandTop = (area.height() - lineHeight) / 2;

    if (!FImage.isNull()) {
        const int y = bandTop + lineHeight / 2 - FImage.height() / 2;
        painter.drawPixmap(area.width() - FImage.width() - 8, std::max(0, y), FImage);
    }

    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(20, 8, area.width() - 28, captionMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                     FCaption);

    painter.setFont(FCommentsFont);
    const int commentTop = 8 + captionMetrics.height();
    const int commentRight = area.width() - (FImage.isNull() ? 8 : FImage.width() + 16);
    const QRect available(40, commentTop, std::max(0, commentRight - 40), area.height() - commentTop);
    QRect block = painter.boundingRect(available, Qt::TextWordWrap, CurrentComment());
    // The gap is the free height between the text and the strip, and half of it centres the text.
    // Text that is too tall stays directly under the caption.
    const int gap = area.height() - 6 - block.bottom();
    if (gap > 0)
        block.translate(0, gap / 2);
    painter.drawText(block.adjusted(0, 0, 2, 0), Qt::TextWordWrap, CurrentComment());

    const int stripTop = area.height() - 6;
    // One band's right edge is the next one's left, so no gaps appear. At width 220 the first band
    // runs from 0 to 0 and is skipped. A height of 5 leaves the bottom row to the dark line.
    for (int i = 0; i < 256; ++i) {
        const int left = i * area.width() / 255;
        const int right = (i + 1) * area.width() / 255;
        if (right > left)
            painter.fillRect(QRect(left, stripTop, right - left, 5), GradientColor(i));
    }
}

} // namespace harlock
