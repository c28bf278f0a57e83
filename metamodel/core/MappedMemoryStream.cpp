/*
 * Maps a file read-only and serves reads by copying from the view. The constructor opens the file,
 * takes its size and maps all of it or at most 4096 bytes; Read64 then moves FPosition through the
 * view, and the destructor undoes the mapping and closes the handle. A failed open or size query
 * throws, while a failed mapping leaves IsMapped false and reads that return 0.
 */
#include "metamodel/core/MappedMemoryStream.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

TMappedMemoryStream::TMappedMemoryStream(const QString& fileName, bool mapWholeFile)
    : FMapWholeFile(mapWholeFile), FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    FFileHandle = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (FFileHandle < 0)
        throw EMappedStreamError(QStringLiteral("Cannot open file \"%1\": %2")
                                     .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::fstat(FFileHandle, &info) != 0) {
        // Saved first, because close may overwrite errno. The handle is closed here, as no
        // destructor runs after a throwing constructor.
        const int error = errno;
        ::close(FFileHandle);
        FFileHandle = -1;
        throw EMappedStreamError(QStringLiteral("Cannot read file \"%1\": %2")
                                     .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
    }
    FSize = uint64_t(info.st_size);
    FViewSize = mapWholeFile ? FSize : std::min<uint64_t>(FSize, 4096);
    if (FViewSize == 0) {
        // Nothing to map: an empty view.
        FMapped = true;
        return;
    }
    void* view = ::mmap(nullptr, size_t(FViewSize), PROT_READ, MAP_SHARED, FFileHandle, 0);
    if (view == MAP_FAILED)
        return;
    ::posix_madvise(view, size_t(FViewSize), POSIX_MADV_SEQUENTIAL);
    FView = view;
    FMapped = true;
}

TMappedMemoryStream::~TMappedMemoryStream()
{
    if (FView)
        ::munmap(FView, size_t(FViewSize));
    if (FFileHandle >= 0)
        ::close(FFileHandle);
}

int64_t TMappedMemoryStream::Read64(void* buffer, int64_t count)
{
    if (count < 0)
        return 0;
    if (FPosition == FSize)
        FAtEnd = true;
    if (FPosition >= FViewSize || !FView)
        return 0;
    // With a view of 4096 bytes and position 4000, a request for 200 copies 96.
    const uint64_t n = std::min<uint64_t>(uint64_t(count), FViewSize - FPosition);
    std::memcpy(buffer, View() + FPosition, size_t(n));
    FPosition += n;
    return int64_t(n);
}

void TMappedMemoryStream::SetPosition64(uint64_t position)
{
    if (position <= FSize)
        FPosition = position;
}

} // namespace harlock
