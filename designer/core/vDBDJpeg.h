#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace harlock {

class TvDBDCustomModelPage;

// The page at the zoom as a baseline JPEG of the quality (1-100), the picture DrawToBitmap paints.
// The page is painted in bands on the calling thread while a second thread encodes the rows
// already painted. False when the picture cannot be made or written: error stays empty when the
// page is too large for a picture, else it tells why.
bool vDBDWritePageJpeg(TvDBDCustomModelPage* page, int32_t zoom, int quality, QIODevice& out,
                       QString* error = nullptr);

} // namespace harlock
