#include "foundation/util/CommonClasses.h"

#include "foundation/util/CompressedFileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <zlib.h>

namespace harlock {

TDecompressor::TDecompressor(const QString& fileName, std::function<bool()> terminated,
                             const QString& outputFileName, const TCompressedFileHeader& header)
    : FFileName(fileName), FHeaderRecord(header), FOutputFileName(outputFileName),
      FOwner(std::move(terminated))
{
}

int32_t TDecompressor::LastVolumeNumber() const
{
    const QFileInfo first(FFileName);
    const QString stem = QFileInfo(CompressedVolumeName(FFileName, 1)).fileName().chopped(1);
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(stem) +
                                     QStringLiteral("([1-9][0-9]*)$"));
    int32_t last = 0;
    const QStringList names = first.dir().entryList(QDir::Files);
    for (const QString& name : names) {
        const auto m = pattern.match(name);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    }
    return last;
}

QString TDecompressor::Decompress()
{
    QString outputName = FOutputFileName;
    QFile output;
    if (outputName.isEmpty()) {
        QTemporaryFile temporary(QDir::temp().filePath(QStringLiteral("zsqXXXXXX.tmp")));
        temporary.setAutoRemove(false);
        if (!temporary.open())
            throw ECompressedFileError(QStringLiteral("Cannot create a temporary file: ") +
                                       temporary.errorString());
        outputName = temporary.fileName();
    }
    output.setFileName(outputName);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECompressedFileError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(outputName, output.errorString()));
    FHeaderRecord.SourceName = FFileName;
    FHeaderRecord.OutputName = outputName;

    const int32_t lastVolume = LastVolumeNumber();
    QString name = FFileName;
    int32_t number = 1;
    for (;;) {
        QFile volume(name);
        if (!volume.open(QIODevice::ReadOnly))
            throw ECompressedFileError(
                QStringLiteral("Cannot open file \"%1\": %2").arg(name, volume.errorString()));
        FVolumeSize = volume.size();
        const QByteArray header = volume.read(9);
        std::copy_n(header.constData(), header.size(), FHeaderRecord.Bytes);
        if (FVolumeSize >= 10) {
            if (OnProgress)
                OnProgress(this, FFileName, FVolumeSize, -1);
            z_stream z{};
            if (inflateInit(&z) != Z_OK)
                throw ECompressedFileError(QStringLiteral("Cannot start decompression."));
            char in[65536];
            char out[1024];
            int rc = Z_OK;
            bool stopped = false;
            while (rc != Z_STREAM_END && !stopped) {
                const qint64 n = volume.read(in, sizeof in);
                if (n <= 0)
                    break;
                z.next_in = reinterpret_cast<Bytef*>(in);
                z.avail_in = uInt(n);
                while (z.avail_in > 0 && rc != Z_STREAM_END) {
                    z.next_out = reinterpret_cast<Bytef*>(out);
                    z.avail_out = sizeof out;
                    rc = inflate(&z, Z_NO_FLUSH);
                    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                        inflateEnd(&z);
                        throw ECompressedFileError(
                            QStringLiteral("The compressed file \"%1\" is damaged.").arg(name));
                    }
                    const qint64 produced = qint64(sizeof out) - z.avail_out;
                    FHeaderRecord.Counter += produced;
                    if (produced > 0 && output.write(out, produced) != produced) {
                        inflateEnd(&z);
                        throw ECompressedFileError(QStringLiteral("Cannot write file \"%1\": %2")
                                                       .arg(outputName, output.errorString()));
                    }
                    // A stop request ends the copy at the next full block.
                    if (produced == qint64(sizeof out) && Terminated()) {
                        stopped = true;
                        break;
                    }
                }
                if (OnProgress)
                    OnProgress(this, FFileName, FVolumeSize, volume.pos());
            }
            // Flush what the last input still holds.
            while (rc == Z_OK && !stopped) {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                rc = inflate(&z, Z_NO_FLUSH);
                const qint64 produced = qint64(sizeof out) - z.avail_out;
                if (produced == 0)
                    break;
                output.write(out, produced);
            }
            inflateEnd(&z);
            if (rc != Z_STREAM_END && !stopped)
                throw ECompressedFileError(
                    QStringLiteral("The compressed file \"%1\" is incomplete.").arg(name));
            if (stopped)
                break;
        }
        volume.close();
        name = CompressedVolumeName(FFileName, number);
        ++number;
        if (Terminated())
            break;
        if (!QFileInfo::exists(name)) {
            // A later volume without this one: the set has a gap.
            if (number - 1 <= lastVolume)
                throw ECompressedFileError(
                    QStringLiteral("The volume \"%1\" of the compressed file \"%2\" is missing.")
                        .arg(name, FFileName));
            break;
        }
    }
    output.close();
    return outputName;
}

} // namespace harlock
