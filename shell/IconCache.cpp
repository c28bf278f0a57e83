/*
 * Serves rendered theme pictures from PNG files in the user's cache folder and spares the first
 * paint the disk reads. A worker thread loads the files into a hash guarded by a mutex, keyed by
 * file path, and ReadCachedIcon takes from that hash before it turns to the file. Nobody waits for
 * the worker here: a picture it has not reached yet is read from disk.
 */
#include "shell/IconCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>

namespace harlock {

// The user's cache folder of rendered theme pictures; empty when there is none.
const QString& IconCacheFolder()
{
    static const QString folder = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        return base.isEmpty() ? QString() : base + QStringLiteral("/Tolv/icons");
    }();
    return folder;
}

namespace {

// The cached pictures a worker read at start-up, by file; each is taken once.
struct TIconReadAhead {
    QMutex Lock;
    QHash<QString, QImage> Images;
};

TIconReadAhead& IconReadAhead()
{
    static TIconReadAhead readAhead;
    // Registers the clean-up once, on first use from either thread. The pictures go when the
    // application object is destroyed, so the worker must have ended by then or it could fill the
    // hash again.
    static const bool cleared = [] {
        qAddPostRoutine([] {
            const QMutexLocker locked(&readAhead.Lock);
            readAhead.Images.clear();
        });
        return true;
    }();
    Q_UNUSED(cleared);
    return readAhead;
}

QImage TakeReadAheadIcon(const QString& cached)
{
    TIconReadAhead& readAhead = IconReadAhead();
    const QMutexLocker locked(&readAhead.Lock);
    return readAhead.Images.take(cached);
}

class TIconCacheRead : public QThread {
public:
    explicit TIconCacheRead(const QString& folder) : FFolder(folder) {}

protected:
    void run() override
    {
        // The pictures of an earlier run, as many as the toolbars of a few windows draw.
        constexpr int kMaxFiles = 1024;
        const QFileInfoList files =
            QDir(FFolder).entryInfoList({QStringLiteral("*.png")}, QDir::Files);
        for (qsizetype i = 0; i < files.size() && i < kMaxFiles; ++i) {
            QImage image;
            if (!image.load(files[i].filePath(), "PNG"))
                continue;
            // The lock is taken after decoding, so a painting thread waits for one insert at most
            // and not for a file read.
            TIconReadAhead& readAhead = IconReadAhead();
            const QMutexLocker locked(&readAhead.Lock);
            readAhead.Images.insert(files[i].filePath(), image);
        }
    }

private:
    const QString FFolder;
};

} // namespace

QPixmap ReadCachedIcon(const QString& cached)
{
    // The worker keeps QImage because QPixmap belongs to the GUI thread; the conversion happens
    // here.
    const QImage readAhead = TakeReadAheadIcon(cached);
    if (!readAhead.isNull())
        return QPixmap::fromImage(readAhead);
    QPixmap file;
    return file.load(cached, "PNG") ? file : QPixmap();
}

std::unique_ptr<QThread> StartIconCacheRead()
{
    const QString& folder = IconCacheFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return nullptr;
    auto thread = std::make_unique<TIconCacheRead>(folder);
    thread->start();
    return thread;
}

} // namespace harlock
