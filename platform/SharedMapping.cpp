#include "platform/SharedMapping.h"

#include "platform/OSError.h"
#include "platform/RuntimeDir.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace harlock {

SharedMapping::~SharedMapping()
{
    Close();
}

QString SharedMapping::ObjectName(const QString& name)
{
    return QLatin1Char('/') + SafeObjectFileName(name);
}

void SharedMapping::mapFd(int fd, size_t size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseOSError(QStringLiteral("Cannot examine the shared memory %1").arg(FName), error);
    }
    if (st.st_uid != ::getuid()) {
        ::close(fd);
        RaiseOSError(QStringLiteral("The shared memory %1 belongs to another user").arg(FName),
                     EPERM);
    }
    // A block that another process has just created may not have its size yet.
    if (size_t(st.st_size) < size) {
        if (::ftruncate(fd, off_t(size)) != 0) {
            const int error = errno;
            ::close(fd);
            RaiseOSError(QStringLiteral("Cannot size the shared memory %1").arg(FName), error);
        }
    } else {
        size = size_t(st.st_size);
    }
    if (size == 0) {
        ::close(fd);
        RaiseOSError(QStringLiteral("The shared memory %1 is empty").arg(FName), EINVAL);
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int error = errno;
    ::close(fd);
    if (data == MAP_FAILED)
        RaiseOSError(QStringLiteral("Cannot map the shared memory %1").arg(FName), error);
    FData = data;
    FSize = size;
}

void SharedMapping::Create(const QString& name, size_t size)
{
    Close();
    FName = name;
    const QByteArray object = ObjectName(name).toUtf8();
    int fd = ::shm_open(object.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    FExisted = false;
    if (fd < 0 && errno == EEXIST) {
        FExisted = true;
        fd = ::shm_open(object.constData(), O_RDWR | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        RaiseOSError(QStringLiteral("Cannot create the shared memory %1").arg(name), errno);
    mapFd(fd, size);
}

bool SharedMapping::Open(const QString& name)
{
    Close();
    FName = name;
    const QByteArray object = ObjectName(name).toUtf8();
    const int fd = ::shm_open(object.constData(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        RaiseOSError(QStringLiteral("Cannot open the shared memory %1").arg(name), errno);
    }
    FExisted = true;
    mapFd(fd, 0);
    return true;
}

void SharedMapping::Close()
{
    if (FData)
        ::munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}

bool SharedMapping::Unlink(const QString& name)
{
    return ::shm_unlink(ObjectName(name).toUtf8().constData()) == 0;
}

} // namespace harlock
