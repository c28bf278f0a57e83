#include "subeditors/SubObjTabImages.h"

#include "shell/ImagesDm.h"
#include "widgets/core/ImageLists.h"

#include <QIcon>
#include <QPainter>
#include <QPointer>

namespace harlock {

namespace {

// A mark in the lower right corner of an otherwise clear picture.
QPixmap CornerMark(const TImageList& nodes, const char* icon, int fallback)
{
    QPixmap picture(nodes.Size());
    picture.fill(Qt::transparent);
    const QString file = FindThemeIcon(QString::fromLatin1(icon));
    const QPixmap mark = file.isEmpty() ? nodes.Pixmap(fallback) : QIcon(file).pixmap(nodes.Size());
    if (mark.isNull())
        return picture;
    const int side = nodes.Width() * 5 / 8;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(nodes.Width() - side, nodes.Height() - side, side, side), mark);
    return picture;
}

} // namespace

TImageList* KeyStateImages()
{
    static QPointer<TImageList> list;
    TdmImages* images = dmImages();
    if (!images || !images->ImageList)
        return nullptr;
    if (list && list->parent() == images)
        return list;
    const TImageList& nodes = *images->ImageList;
    list = new TImageList(images, nodes.Size(), QStringLiteral("KeyStateImages"));
    list->AddImages(nodes);
    QPixmap clear(nodes.Size());
    clear.fill(Qt::transparent);
    list->Replace(21, clear);
    list->Replace(46, CornerMark(nodes, "primarykey_constraint", 6));
    list->Replace(47, CornerMark(nodes, "foreignkey_constraint", 7));
    list->Replace(49, CornerMark(nodes, "unique_constraint", 22));
    return list;
}

} // namespace harlock
