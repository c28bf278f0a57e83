/*
 * Builds a dark caption bar from two labels in a row, an icon column and a text that takes the
 * remaining width. The text label is the only store of the title. SetImages and SetImageIndex may
 * come in either order, because both end in DrawImage, which does nothing until a list is set and
 * the index lies inside it. A picture given to SetIcon stays hidden until SetShowIcon(true).
 */
#include "sqleditor/dnTitlePanel.h"

#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace harlock {

TTitlePanel::TTitlePanel(QWidget* parent, const QString& name) : QFrame(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // Auto-fill paints the Window role, so the dark background depends on both settings; the child
    // labels inherit this palette and the font.
    colours.setColor(QPalette::Window, colours.color(QPalette::Dark));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Base));
    setPalette(colours);
    QFont caption(QStringLiteral("Tahoma"));
    caption.setPixelSize(11);
    caption.setBold(true);
    setFont(caption);
    resize(440, 18);
    setMinimumHeight(18);
    auto* layout = Unpadded(new QHBoxLayout(this));
    layout->setSpacing(0);
    FImage = new QLabel(this);
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setFixedWidth(0);
    FImage->hide();
    FLabel = new QLabel(this);
    FLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(FImage);
    layout->addWidget(FLabel, 1);
}

QString TTitlePanel::Title() const
{
    const QString text = FLabel->text();
    return text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text;
}

QString TTitlePanel::LabelText() const
{
    return FLabel->text();
}

void TTitlePanel::SetTitle(const QString& value)
{
    if (FLabel->text() == value)
        return;
    // A non-empty title gets one leading space as a margin, which Title() strips again: "Orders"
    // is held as " Orders".
    FLabel->setText(value.isEmpty() ? QString() : QLatin1Char(' ') + value);
    update();
}

void TTitlePanel::SetShowIcon(bool value)
{
    FShowIcon = value;
    FImage->setVisible(value);
    FImage->setFixedWidth(value ? height() : 0);
    update();
}

int TTitlePanel::IconWidth() const
{
    return FShowIcon ? FImage->width() : 0;
}

void TTitlePanel::SetIcon(const QPixmap& picture)
{
    FIcon = picture;
    FImage->setPixmap(picture);
    update();
}

void TTitlePanel::SetImages(TImageList* images)
{
    FImages = images;
    DrawImage();
}

void TTitlePanel::SetImageIndex(int value)
{
    FImageIndex = value;
    // An index outside the list keeps the previous icon.
    DrawImage();
}

void TTitlePanel::DrawImage()
{
    if (!FImages || FImageIndex < 0 || FImageIndex >= FImages->Count())
        return;
    // At least 1, since a zero-sized pixmap cannot be painted on.
    const int side = std::max(height(), 1);
    QPixmap picture(side, side);
    picture.fill(QColor(255, 0, 255));
    QPainter painter(&picture);
    const QPixmap image = FImages->Pixmap(FImageIndex);
    // Centres the image: with side 18 a 16-pixel image starts at 1, and a 24-pixel one at -3,
    // cropped evenly.
    painter.drawPixmap((side - image.width()) / 2, (side - image.height()) / 2, image);
    painter.end();
    SetIcon(picture);
}

Qt::Alignment TTitlePanel::Alignment() const
{
    return FLabel->alignment() & Qt::AlignHorizontal_Mask;
}

void TTitlePanel::SetAlignment(Qt::Alignment value)
{
    // Vertical flags in the value are dropped; the text stays vertically centred.
    FLabel->setAlignment((value & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    update();
}

void TTitlePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Keeps the visible icon column as wide as the panel is high.
    if (FShowIcon && FImage->width() != height())
        FImage->setFixedWidth(height());
}

} // namespace harlock
