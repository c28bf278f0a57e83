/*
 * Saves a diagram at its full content size, whatever part of it the view shows. The filter index
 * completes the file name and also selects the writer: SVG is painted straight into a generator,
 * while the other formats are first painted into an image. That image goes to WriteGif or to Qt's
 * own image writer. Failures pass through Fail, which stores the reason and answers false.
 */
#include "subeditors/DepTreePicture.h"

#include "subeditors/DepTreeView.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace harlock {

namespace {

// Answers false in every case, so a caller can report and leave in one statement; error may be
// null.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The 256 most frequent colours of a picture: a diagram has a few box and line colours and
// the shades of its text.
QList<QRgb> Palette(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        // The scan line is read as 32-bit pixels, so the image must be in such a format; WriteGif
        // converts to RGB32 first.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    std::vector<std::pair<int, QRgb>> byCount;
    byCount.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.push_back({it.value(), it.key()});
    // The most frequent colours come first, so the cut at 256 drops the rarest ones.
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QRgb> table;
    for (size_t i = 0; i < byCount.size() && i < 256; ++i)
        table << byCount[i].second;
    return table;
}

} // namespace

bool WriteGif(const QImage& picture, const QString& fileName, QString* error)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Palette(source), Qt::ThresholdDither);
    const QList<QRgb> table = image.colorTable();
    int bits = 1;
    // A GIF colour map holds a power of two entries: 5 colours need 3 bits and a map of 8, whose
    // unused entries stay black.
    while ((1 << bits) < table.size() && bits < 8)
        ++bits;
    std::vector<GifColorType> colors(size_t(1) << bits);
    for (int i = 0; i < table.size() && i < int(colors.size()); ++i)
        colors[size_t(i)] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    int code = 0;
    // The false lets giflib overwrite an existing file.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(fileName).constData(), false, &code);
    if (!gif)
        return Fail(error, QString::fromUtf8(GifErrorString(code)));
    ColorMapObject* map = GifMakeMapObject(int(colors.size()), colors.data());
    // The order is fixed: screen descriptor, image descriptor, then the rows. The first failure
    // stops the rest.
    bool ok = map && EGifPutScreenDesc(gif, image.width(), image.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(image.constScanLine(y)), image.width()) == GIF_OK;
    // EGifCloseFile frees gif, so its error has to be read before the close.
    const int writeError = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK)
        ok = false;
    return ok ? true : Fail(error, QString::fromUtf8(GifErrorString(writeError ? writeError : code)));
}


QString DepTreePictureFilter()
{
    return QStringLiteral("Bitmaps (*.bmp);;JPEG images (*.jpg *.jpeg);;GIF Images (*.gif);;"
                          "Scalable Vector Graphics (*.svg);;All Files (*)");
}

QString DepTreePictureExtension(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return QStringLiteral("jpg");
    case 3:
        return QStringLiteral("gif");
    case 4:
        return QStringLiteral("svg");
    default:
        return QStringLiteral("bmp");
    }
}

QString DepTreePictureFileName(const QString& fileName, int filterIndex)
{
    // "tree" with filter 2 becomes "tree.jpg", while a name that already has a suffix is left
    // alone.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + DepTreePictureExtension(filterIndex);
}

bool SaveDepTreePicture(const TDepTreeView& view, const QString& name, int filterIndex, QString* error)
{
    const QString fileName = DepTreePictureFileName(name, filterIndex);
    int width = 0, height = 0;
    // An empty layout reports 0 by 0, which is refused here before any file is created.
    view.GetContentSize(width, height);
    if (width <= 0 || height <= 0)
        return Fail(error, QStringLiteral("The diagram is empty"));
    if (filterIndex == 4) {
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        QPainter painter;
        // An output that cannot be opened shows up as a failed begin, so the painter is not
        // started by its constructor.
        if (!painter.begin(&svg))
            return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
        painter.fillRect(QRect(0, 0, width, height), Qt::white);
        view.PaintTo(painter, QPoint(0, 0));
        return painter.end() ? true : Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    }
    QImage image(width, height, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, and PaintTo draws no background of its own.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read for writing.
        QPainter painter(&image);
        view.PaintTo(painter, QPoint(0, 0));
    }
    if (filterIndex == 3)
        return WriteGif(image, fileName, error);
    const char* format = filterIndex == 2 ? "JPG" : "BMP";
    // JPEG is written at quality 95; -1 leaves the choice to Qt.
    if (!image.save(fileName, format, filterIndex == 2 ? 95 : -1))
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    return true;
}

} // namespace harlock
