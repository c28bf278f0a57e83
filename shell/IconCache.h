#pragma once

#include <QString>

#include <memory>

class QPixmap;
class QThread;

namespace harlock {

// The user's cache folder of rendered theme pictures; empty when there is none.
const QString& IconCacheFolder();
// Reads the theme pictures an earlier run rendered into that folder on a worker thread,
// returned running (wait for it before the application ends), for the first paint of the
// toolbars to take instead of reading each file; null without a cache folder.
std::unique_ptr<QThread> StartIconCacheRead();
// A rendered picture's PNG in that folder: the start-up read's copy the first time it is
// asked for, the file otherwise; null when neither is there.
QPixmap ReadCachedIcon(const QString& cached);

} // namespace harlock
