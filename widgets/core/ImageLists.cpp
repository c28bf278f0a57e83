/*
 * Turns a picture's index into pixels. An item holds either a finished pixmap or only a source,
 * and a source is drawn the first time Pixmap asks for it. Drawing looks the icon name up in the
 * theme folders, falls back to a numbered glyph, puts the emblem on top and keeps the result in
 * the item, where Icon, Draw and OverlayIcon find it through Pixmap. The folder and file lookups
 * are shared by all lists and have no lock, so calls must stay on one thread.
 */
#include "widgets/core/ImageLists.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QApplication>

namespace harlock {

namespace {

// The folders that hold the installed themes' icons of one size (breeze first, then Adwaita),
// in the order a name is looked for.
const QStringList& iconDirs(int size)
{
    static QHash<int, QStringList> bySize;
    auto it = bySize.find(size);
    if (it != bySize.end())
        return *it;
    // The entry is made before the scan, so a size without any folder is remembered as an empty
    // list and the disk is not walked again.
    QStringList& dirs = bySize[size];
    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                  QStandardPaths::LocateDirectory);
    if (roots.isEmpty())
        roots << QStringLiteral("/usr/share/icons");
    const QString square = QStringLiteral("%1x%1").arg(size);
    // The theme is the outer loop, so every breeze folder under all roots comes before the first
    // Adwaita one.
    for (const char* theme : {"breeze", "Adwaita"}) {
        for (const QString& root : roots) {
            const QDir base(root + QLatin1Char('/') + QLatin1String(theme));
            if (!base.exists())
                continue;
            for (const QString& sub : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (sub == square) { // <size>x<size>/<context>
                    const QDir sized(base.filePath(sub));
                    for (const QString& context : sized.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                        dirs << sized.filePath(context);
                } else { // <context>/<size>
                    const QString dir = base.filePath(sub + QLatin1Char('/') + QString::number(size));
                    if (QFileInfo(dir).isDir())
                        dirs << dir;
                }
            }
        }
    }
    return dirs;
}

// name -> file per size, looked up once per name (a theme holds thousands of files, a start
// asks for about a hundred): the first folder that has it, a PNG before an SVG.
QString iconFile(const QString& name, int size)
{
    static QHash<int, QHash<QString, QString>> found;
    QHash<QString, QString>& files = found[size];
    const auto it = files.constFind(name);
    if (it != files.cend())
        return *it;
    QString file;
    for (const QString& dir : iconDirs(size)) {
        // The extension is the inner loop: an SVG in an earlier folder wins over a PNG in a later
        // one.
        for (const QLatin1String extension : {QLatin1String(".png"), QLatin1String(".svg")}) {
            const QFileInfo candidate(dir + QLatin1Char('/') + name + extension);
            if (candidate.isFile()) {
                file = candidate.absoluteFilePath();
                break;
            }
        }
        if (!file.isEmpty())
            break;
    }
    // A miss is stored too, as an empty string, so an icon installed while the program runs is not
    // noticed once its name was asked for.
    files.insert(name, file);
    return file;
}

QColor glyphColor(int seed)
{
    // 47 shares no factor with 360, so seeds 0 to 359 each get a hue of their own and neighbours
    // lie far apart: seed 1 gives 47, seed 10 gives 470 % 360 = 110.
    return QColor::fromHsv((seed * 47) % 360, 90, 200);
}

void drawEmblem(QPainter& p, const QSize& size, TImageSource::TOverlay overlay)
{
    if (overlay == TImageSource::ovNone)
        return;
    // The emblem fills the bottom-right quarter but is at least 7 pixels wide. A 16x16 picture
    // gives e = 8, a circle in the square from (8, 8), centre (12, 12), and strokes reaching a = 2
    // from it.
    const int e = qMax(7, size.width() / 2);
    const QRectF r(size.width() - e, size.height() - e, e, e);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = overlay == TImageSource::ovNew ? QColor(46, 160, 67)
                  : overlay == TImageSource::ovEdit ? QColor(52, 120, 210)
                                                     : QColor(210, 50, 50);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the one-pixel white outline inside r, so it is not cut off at the
    // picture's edge.
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    const qreal a = e * 0.25;
    switch (overlay) {
    case TImageSource::ovNew:
        p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
        break;
    case TImageSource::ovEdit:
        p.drawLine(QPointF(c.x() - a, c.y() + a), QPointF(c.x() + a, c.y() - a));
        break;
    case TImageSource::ovDrop:
        p.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        p.drawLine(QPointF(c.x() - a, c.y() + a), QPointF(c.x() + a, c.y() - a));
        break;
    default:
        break;
    }
}

} // namespace

QString FindThemeIcon(const QString& name, int size)
{
    if (name.isEmpty())
        return {};
    // A slash would make the name a path below each icon folder, so such a name counts as not
    // found.
    if (name.contains(QLatin1Char('/')))
        return {};
    return iconFile(name, size);
}

QPixmap GeneratedGlyph(const QSize& size, const QString& label, int seed)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = glyphColor(seed);
    p.setPen(c.darker(160));
    p.setBrush(c);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawRoundedRect(r, 3, 3);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Labels of three or more characters get smaller type to fit: at height 16 one or two
    // characters are 7 pixels high, longer ones 5, which is also the lower limit.
    f.setPixelSize(qMax(5, label.size() > 2 ? size.height() * 5 / 16 : size.height() * 7 / 16));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, label);
    return pm;
}

TImageList::TImageList(QObject* parent, const QSize& size, const QString& name) : QObject(parent), FSize(size)
{
    if (!name.isEmpty())
        setObjectName(name);
}

int TImageList::Add(const QPixmap& pixmap)
{
    Item item;
    // Scaling keeps the proportions, so the stored pixmap can be smaller than the list's size:
    // 32x16 added to a 16x16 list becomes 16x8.
    item.pixmap = pixmap.size() == FSize ? pixmap
                                         : pixmap.scaled(FSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    item.rendered = true;
    // Together with rendered this keeps Pixmap from drawing over the given picture and makes
    // IsGenerated answer false.
    item.explicitPixmap = true;
    FItems.append(item);
    return Count() - 1;
}

int TImageList::AddIcon(const QIcon& icon)
{
    return Add(icon.pixmap(FSize));
}

int TImageList::AddMasked(const QImage& image, const QColor& maskColor)
{
    // The 32-bit format lets a scan line be read as QRgb values. The work is done on a copy, so
    // the caller's image keeps its pixels.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a half-transparent pixel of the mask colour is
    // cleared as well.
    const QRgb mask = maskColor.rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == mask)
                line[x] = 0;
    }
    return Add(QPixmap::fromImage(img));
}

// Only the source is stored; no icon is looked up until the picture is first needed.
int TImageList::AddSource(const TImageSource& source)
{
    Item item;
    item.source = source;
    FItems.append(item);
    return Count() - 1;
}

int TImageList::AddImages(const TImageList& other)
{
    const int first = Count();
    for (int i = 0; i < other.Count(); ++i) {
        Item item = other.FItems[i];
        // With equal sizes the item is copied as it stands, and one not yet drawn is drawn later
        // by this list, a glyph then showing its index here. With different sizes the other list
        // draws it first and the scaled result counts as an added picture, though its source stays
        // for IconName.
        if (other.FSize != FSize) {
            item.pixmap = other.Pixmap(i).scaled(FSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            item.icon = QIcon();
            item.rendered = true;
            item.explicitPixmap = true;
        }
        FItems.append(item);
    }
    return first;
}

void TImageList::Replace(int index, const QPixmap& pixmap)
{
    if (index < 0 || index >= Count())
        return;
    Item& item = FItems[index];
    item.pixmap = pixmap.size() == FSize ? pixmap : pixmap.scaled(FSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The cached icon was made from the old picture, so it must go or Icon would keep answering
    // it. Overlay icons need no such step, because the new pixmap has a different cache key.
    item.icon = QIcon();
    item.rendered = true;
    item.explicitPixmap = true;
    item.source = {};
}

void TImageList::Clear()
{
    FItems.clear();
    FOverlayIcons.clear();
}

QPixmap TImageList::render(int index) const
{
    const Item& item = FItems[index];
    QPixmap pm(FSize);
    pm.fill(Qt::transparent);
    // Picks the nearest folder size that is not smaller, up to 32: a width of 16 uses 16, 20 uses
    // 22, and 24 or more uses 32. If that size lacks the icon, the 16 folders are tried next.
    const QString file = FindThemeIcon(item.source.IconName, FSize.width() <= 16 ? 16 : FSize.width() <= 22 ? 22 : 32);
    const QString fallback = file.isEmpty() ? FindThemeIcon(item.source.IconName, 16) : file;
    QPainter p(&pm);
    if (!fallback.isEmpty()) {
        const QIcon icon(fallback);
        icon.paint(&p, QRect(QPoint(0, 0), FSize));
    } else {
        p.drawPixmap(0, 0, GeneratedGlyph(FSize, QString::number(index), index));
    }
    drawEmblem(p, FSize, item.source.Overlay);
    p.end();
    return pm;
}

// The normal picture is kept in the item, which is why its fields are mutable; the disabled one is
// derived from it anew on each call.
QPixmap TImageList::Pixmap(int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return {};
    const Item& item = FItems[index];
    if (!item.rendered) {
        item.pixmap = render(index);
        item.rendered = true;
    }
    if (enabled)
        return item.pixmap;
    QStyleOption option;
    QStyle* style = QApplication::style();
    return style ? style->generatedIconPixmap(QIcon::Disabled, item.pixmap, &option) : item.pixmap;
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const Item& item = FItems[index];
    // A null icon means "not made yet", so Replace only has to reset it to have it rebuilt.
    if (item.icon.isNull())
        item.icon = QIcon(Pixmap(index));
    return item.icon;
}

QIcon TImageList::OverlayIcon(int index, int overlayIndex) const
{
    // Both pictures are fetched before the key is built, since fetching draws them and only then
    // are their cache keys the ones later calls will see.
    const QPixmap picture = Pixmap(index);
    const QPixmap overlay = Pixmap(overlayIndex);
    const QPair<qint64, qint64> key(picture.cacheKey(), overlay.cacheKey());
    if (const auto found = FOverlayIcons.constFind(key); found != FOverlayIcons.cend())
        return *found;
    QPixmap pm(FSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    DrawOverlay(p, 0, 0, index, overlayIndex);
    p.end();
    return FOverlayIcons.insert(key, QIcon(pm)).value();
}

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const
{
    const QPixmap pm = Pixmap(index, enabled);
    if (!pm.isNull())
        painter.drawPixmap(x, y, pm);
}

void TImageList::DrawOverlay(QPainter& painter, int x, int y, int index, int overlayIndex) const
{
    Draw(painter, x, y, index);
    Draw(painter, x, y, overlayIndex);
}

QString TImageList::IconName(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FItems[index].source.IconName;
}

// Answers by looking the name up rather than by drawing, so it works before the picture is first
// used.
bool TImageList::IsGenerated(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    const Item& item = FItems[index];
    return !item.explicitPixmap && FindThemeIcon(item.source.IconName).isEmpty();
}

TImageList* CreateMenuImages(QObject* parent)
{
    // The parent owns the list. Only sources are added, so creating it opens no icon files.
    auto* list = new TImageList(parent, QSize(16, 16), QStringLiteral("MenuImages"));
    for (int i = 0; i < kMenuImagesCount; ++i)
        list->AddSource(MenuImageSource(i));
    return list;
}

TImageList* CreateNodeImages(QObject* parent)
{
    // Node picture i keeps index i here; appended to a menu list of 839 pictures, it becomes 839 +
    // i, so picture 5 is found at 844.
    auto* list = new TImageList(parent, QSize(16, 16), QStringLiteral("ImageList"));
    for (int i = 0; i < kNodeImagesCount; ++i)
        list->AddSource(NodeImageSource(i));
    return list;
}

} // namespace harlock
