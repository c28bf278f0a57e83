/*
 * Copies the shared node pictures into a second list, clears one entry and draws letters over
 * three others, so that a row can show a key state on top of its own picture.
 */
#include "subeditors/SubObjTabImages.h"

#include "shell/ImagesDm.h"
#include "widgets/core/ImageLists.h"

#include <QFont>
#include <QPainter>
#include <QPointer>

namespace harlock {

namespace {

// A lettered mark in the lower right corner of an otherwise clear picture.
QPixmap CornerMark(const QSize& size, QChar letter, const QColor& colour)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    // A 16-pixel width gives 16 * 5 / 8 + 1 = 11, so the mark covers pixels 5 to 15 and its letter
    // is 9 pixels high.
    const int side = size.width() * 5 / 8 + 1;
    const QRect mark(size.width() - side, size.height() - side, side, side);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(side - 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(mark, Qt::AlignCenter, QString(letter));
    return picture;
}

} // namespace

TImageList* KeyStateImages()
{
    // The image module owns the list, so this pointer clears itself when the module goes; a list
    // under another module is not reused.
    static QPointer<TImageList> list;
    TdmImages* images = dmImages();
    if (!images || !images->ImageList)
        return nullptr;
    if (list && list->parent() == images)
        return list;
    const TImageList& nodes = *images->ImageList;
    list = new TImageList(images, nodes.Size(), QStringLiteral("KeyStateImages"));
    // The copies must be in before Replace, which works on existing indices.
    list->AddImages(nodes);
    QPixmap clear(nodes.Size());
    clear.fill(Qt::transparent);
    list->Replace(21, clear);
    list->Replace(46, CornerMark(nodes.Size(), QLatin1Char('P'), QColor(0xc8, 0x8a, 0x00)));
    list->Replace(47, CornerMark(nodes.Size(), QLatin1Char('F'), QColor(0x2a, 0x6a, 0xc8)));
    list->Replace(49, CornerMark(nodes.Size(), QLatin1Char('U'), QColor(0x3a, 0x9a, 0x3a)));
    return list;
}

} // namespace harlock
