#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace harlock {

class ECompressedFileError : public Exception {
public:
    using Exception::Exception;
};

// Turns UTF-16 text into the bytes of a text encoding (TCharsetType ordinal)
// for recoded compressed scripts; the charsets library installs the program's
// tables here. The default writes UTF-8.
using TScriptRecoder = std::function<QByteArray(QStringView text, uint8_t charsetId)>;
TScriptRecoder& CompressedScriptRecoder();

// How InflateBounded ended.
enum class TInflateResult { Done, Damaged, TooLarge };

// Inflates the one zlib stream that [data, data + size) holds into out, which grows
// in steps as the output needs and never past limit bytes: a stream that would give
// more answers TooLarge, a damaged or cut one Damaged (out is then undefined).
TInflateResult InflateBounded(const char* data, uint64_t size, uint64_t limit, QByteArray& out);

// The compression levels a caller picks.
enum TCompressionLevel : uint8_t { cmlNone = 0, cmlFastest = 1, cmlDefault = 2, cmlMaximum = 3 };

// The zlib level of a TCompressionLevel.
int ZlibLevel(uint8_t level);

// Name of volume number (1, 2, …) after the first: the extension becomes ".ZSQ" + number.
QString CompressedVolumeName(const QString& fileName, int32_t number);

// Write-only stream of a compressed script: a set of volume files, each a
// 9-byte header and one zlib stream of its part of the text.
class TCompressedFileStream : public QIODevice {
    Q_OBJECT
public:
    TCompressedFileStream(const QString& fileName, uint8_t level, int64_t volumeSize,
                          QObject* parent = nullptr);
    ~TCompressedFileStream() override;

    // Uncompressed bytes written to the current volume.
    qint64 size() const override { return FVolumeBytes; }
    bool isSequential() const override { return true; }
    // Finishes the last volume; the destructor does it too.
    void close() override;

    uint8_t CharsetId = 0;
    bool Recode = false;

    const QString& FileName() const { return FFileName; }
    int32_t VolumeNumber() const { return FVolumeNumber; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct TZStream;
    void OpenVolume(const QString& name);
    void Deflate(const char* data, qint64 size, bool finish);
    void FinishVolume();

    std::unique_ptr<QFile> FFileStream;
    std::unique_ptr<TZStream> FCompressor;
    uint8_t FLevel = cmlDefault;
    QString FFileName;
    int64_t FVolumeSize = 0;
    int32_t FVolumeNumber = 1;
    QByteArray FHeader;
    qint64 FVolumeBytes = 0;
    bool FClosed = false;
};

} // namespace harlock
