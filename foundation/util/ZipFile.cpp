#include "foundation/util/ZipFile.h"

#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <vector>

namespace harlock {

namespace {

constexpr int kChunk = 1 << 20;

} // namespace

void ZipSingleFile(const QString& source, const QString& archive)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EZipError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    const QByteArray archiveName = QFile::encodeName(archive);
    zipFile zip = zipOpen64(archiveName.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw EZipError(QStringLiteral("Cannot create the archive %1").arg(archive));
    zip_fileinfo info{};
    const QByteArray entry = QFileInfo(source).fileName().toUtf8();
    const qint64 size = in.size();
    int rc = zipOpenNewFileInZip64(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, size >= 0xffffffffLL ? 1 : 0);
    std::vector<char> buffer(kChunk);
    while (rc == ZIP_OK) {
        const qint64 n = in.read(buffer.data(), kChunk);
        if (n < 0) {
            rc = ZIP_ERRNO;
            break;
        }
        if (n == 0)
            break;
        rc = zipWriteInFileInZip(zip, buffer.data(), unsigned(n));
    }
    const int closeEntry = zipCloseFileInZip(zip);
    const int closeZip = zipClose(zip, nullptr);
    if (rc != ZIP_OK || closeEntry != ZIP_OK || closeZip != ZIP_OK) {
        QFile::remove(archive);
        throw EZipError(QStringLiteral("Cannot write the archive %1 (error %2)")
                            .arg(archive)
                            .arg(rc != ZIP_OK ? rc : closeEntry != ZIP_OK ? closeEntry : closeZip));
    }
}

bool IsZipArchive(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    unzFile zip = unzOpen64(name.constData());
    if (!zip)
        return false;
    const bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    unzClose(zip);
    return ok;
}

void UnzipFirstEntry(const QString& archive, const QString& target)
{
    const QByteArray name = QFile::encodeName(archive);
    unzFile zip = unzOpen64(name.constData());
    if (!zip)
        throw EZipError(QStringLiteral("%1 is not a zip archive").arg(archive));
    int rc = unzGoToFirstFile(zip);
    if (rc == UNZ_OK)
        rc = unzOpenCurrentFile(zip);
    if (rc != UNZ_OK) {
        unzClose(zip);
        throw EZipError(QStringLiteral("Cannot read the archive %1 (error %2)").arg(archive).arg(rc));
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(zip);
        unzClose(zip);
        throw EZipError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    std::vector<char> buffer(kChunk);
    int n = 0;
    bool written = true;
    while ((n = unzReadCurrentFile(zip, buffer.data(), kChunk)) > 0)
        if (out.write(buffer.data(), n) != n) {
            written = false;
            break;
        }
    const int closeEntry = unzCloseCurrentFile(zip); // checks the CRC
    unzClose(zip);
    out.close();
    if (n < 0 || !written || closeEntry != UNZ_OK) {
        QFile::remove(target);
        throw EZipError(QStringLiteral("Cannot extract the archive %1 (error %2)")
                            .arg(archive)
                            .arg(n < 0 ? n : closeEntry));
    }
}

} // namespace harlock
