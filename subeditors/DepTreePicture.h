#pragma once

// Saving a dependency diagram as a picture at its full size: bitmap, JPEG, GIF (an 8-bit
// palette image) or SVG, chosen by the save dialog's filter.

#include <QString>

class QImage;

namespace harlock {

class TDepTreeView;

// The save dialog's filters, in order: 1 bitmap, 2 JPEG, 3 GIF, 4 SVG, 5 all files.
QString DepTreePictureFilter();
// The extension a filter adds to a name that has none ("bmp" for bitmaps and all files).
QString DepTreePictureExtension(int filterIndex);
// The file name with the filter's extension added when it has none.
QString DepTreePictureFileName(const QString& fileName, int filterIndex);
// Writes the picture as a GIF of one frame with its own palette of the 256 most frequent
// colours; false with the reason in error.
bool WriteGif(const QImage& picture, const QString& fileName, QString* error = nullptr);
// Writes the picture (created or replaced); false with the reason in error.
bool SaveDepTreePicture(const TDepTreeView& view, const QString& fileName, int filterIndex,
                        QString* error = nullptr);

} // namespace harlock
