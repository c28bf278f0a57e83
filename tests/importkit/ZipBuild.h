/*
 * Builds small ZIP archives and gives byte-level access to them. WriteZip makes a well-formed
 * file; a test that needs a malformed one loads it with ReadBytes, locates an entry through
 * CentralHeader and LocalHeader, overwrites single fields with Put16 or Put32 and stores the
 * result with WriteBytes. The patch helpers check no bounds, so an offset must come from an
 * archive that really has the entry.
 */
#pragma once

// ZIP packages written by the tests with libminizip's writer, and byte patches of their
// headers for what the writer never produces.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <minizip/zip.h>

#include <vector>

namespace harlock::ziptest {

struct TZipItem {
    QByteArray Name;
    QByteArray Data;
    int Method = Z_DEFLATED;
    // When the high byte of VersionMadeBy is 3, for Unix, the upper 16 bits hold the file mode;
    // 0120777 << 16 makes a symbolic link.
    unsigned long ExternalAttr = 0;
    unsigned VersionMadeBy = 20;
    // Bit 0 marks the entry as encrypted.
    unsigned FlagBase = 0;
};

// Writes the items into path; false when the writer failed.
inline bool WriteZip(const QString& path, const std::vector<TZipItem>& items)
{
    const QByteArray file = QFile::encodeName(path);
    zipFile zip = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const TZipItem& item : items) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        info.tmz_date.tm_mon = 4;
        info.tmz_date.tm_mday = 17;
        info.tmz_date.tm_hour = 10;
        info.external_fa = item.ExternalAttr;
        const int level = item.Method == Z_DEFLATED ? Z_DEFAULT_COMPRESSION : 0;
        // After a failure the remaining calls are skipped through ok. The negative window size
        // asks for raw deflate data without a zlib header, as ZIP stores them.
        ok = ok && zipOpenNewFileInZip4_64(zip, item.Name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           item.Method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, item.VersionMadeBy, item.FlagBase,
                                           item.Data.size() > 0x7fffffff ? 1 : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, item.Data.constData(), unsigned(item.Data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first so that the archive is closed even when ok is already false.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Offset of the n-th central header (without ZIP64 records); -1 when absent.
inline qsizetype CentralHeader(const QByteArray& zip, int n)
{
    const qsizetype end = zip.lastIndexOf(QByteArray::fromHex("504b0506"));
    if (end < 0)
        return -1;
    // The end record keeps the start of the central directory at offset 16.
    qsizetype at = qFromLittleEndian<quint32>(zip.constData() + end + 16);
    // A central header is 46 bytes plus the lengths of name, extra field and comment; with the
    // name b.xml and neither of the others it takes 51.
    for (int i = 0; i < n; ++i)
        at += 46 + qFromLittleEndian<quint16>(zip.constData() + at + 28) +
              qFromLittleEndian<quint16>(zip.constData() + at + 30) + qFromLittleEndian<quint16>(zip.constData() + at + 32);
    return at;
}

inline qsizetype LocalHeader(const QByteArray& zip, int n)
{
    // Offset 42 of the central header holds the position of the local one.
    return qFromLittleEndian<quint32>(zip.constData() + CentralHeader(zip, n) + 42);
}

inline void Put16(QByteArray& zip, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, zip.data() + at);
}

inline void Put32(QByteArray& zip, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, zip.data() + at);
}

} // namespace harlock::ziptest
