/*
 * Compresses text into a set of volume files and inflates a zlib stream held in memory up to a
 * size limit. The constructor prepares the header and opens the first volume; writeData recodes
 * the text if asked, sends it through Deflate and starts another volume once the file has reached
 * its size. FinishVolume has to run before OpenVolume replaces the file and the compressor,
 * because it writes the end of the stream and frees zlib's state. close does the same for the last
 * volume.
 */
#include "foundation/util/CompressedFileStream.h"

#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace harlock {

// Assigning through the reference replaces the recoder for every stream. No lock guards it, so
// install it before any thread writes.
TScriptRecoder& CompressedScriptRecoder()
{
    static TScriptRecoder recoder = [](QStringView text, uint8_t) { return text.toUtf8(); };
    return recoder;
}

TInflateResult InflateBounded(const char* data, uint64_t size, uint64_t limit, QByteArray& out)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return TInflateResult::Damaged;
    // zlib counts in 32 bits: the input is handed over in slices.
    constexpr uint64_t Slice = uint64_t(1) << 30;
    const auto* next = reinterpret_cast<const Bytef*>(data);
    uint64_t left = size;
    const uint64_t most = std::min<uint64_t>(limit, uint64_t(std::numeric_limits<qsizetype>::max()));
    // One byte past the limit tells a stream that ends there from a longer one.
    const uint64_t ceiling = most < uint64_t(std::numeric_limits<qsizetype>::max()) ? most + 1 : most;
    // With limit 100000 and size 1000 the ceiling is 100001: out starts at 65536 bytes, and
    // doubling to 131072 is cut back to 100001. Output that fills this last byte is TooLarge,
    // while exactly 100000 bytes leave room to reach the end mark.
    uint64_t capacity = std::min<uint64_t>(ceiling, std::max<uint64_t>(size * 4, 65536));
    qsizetype produced = 0;
    TInflateResult result = TInflateResult::Damaged;
    for (;;) {
        if (z.avail_in == 0 && left > 0) {
            const uint64_t n = std::min(left, Slice);
            z.next_in = const_cast<Bytef*>(next);
            z.avail_in = uInt(n);
            next += n;
            left -= n;
        }
        if (produced == out.size()) {
            if (uint64_t(out.size()) >= ceiling) {
                result = TInflateResult::TooLarge;
                break;
            }
            const uint64_t grown = out.isEmpty() ? capacity : uint64_t(out.size()) * 2;
            out.resize(qsizetype(std::min(grown, ceiling)));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = uInt(std::min<uint64_t>(uint64_t(out.size() - produced), Slice));
        const uInt before = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += qsizetype(before - z.avail_out);
        if (rc == Z_STREAM_END) {
            result = uint64_t(produced) > most ? TInflateResult::TooLarge : TInflateResult::Done;
            break;
        }
        // Z_BUF_ERROR with all input used: the stream ends before its end mark.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && (z.avail_in > 0 || left > 0) && z.avail_out == 0))
            break;
    }
    inflateEnd(&z);
    if (uint64_t(produced) > most && result == TInflateResult::Done)
        result = TInflateResult::TooLarge;
    out.truncate(produced);
    return result;
}

int ZlibLevel(uint8_t level)
{
    switch (level) {
    case cmlNone:
        return Z_NO_COMPRESSION;
    case cmlFastest:
        return Z_BEST_SPEED;
    case cmlMaximum:
        return Z_BEST_COMPRESSION;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

// "tale.txt" with 1 gives "tale.ZSQ1", and that name with 2 gives "tale.ZSQ2", so writeData can
// build each name from the previous volume's.
QString CompressedVolumeName(const QString& fileName, int32_t number)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    QString base = fileName;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".ZSQ") + QString::number(number);
}

// Open is true between deflateInit and deflateEnd, so a second FinishVolume does nothing.
// Destroying the struct frees no zlib state.
struct TCompressedFileStream::TZStream {
    z_stream Stream{};
    bool Open = false;
};

TCompressedFileStream::TCompressedFileStream(const QString& fileName, uint8_t level,
                                             int64_t volumeSize, QObject* parent)
    : QIODevice(parent), FLevel(level), FFileName(fileName), FVolumeSize(volumeSize)
{
    // Filled before OpenVolume, which writes from it. The volume size is stored from index 8 with
    // its lowest byte first: 1000 puts E8 and 03 (hex) at 8 and 9.
    FHeader = QByteArray(16, '\0');
    FHeader[0] = char(level);
    for (int i = 0; i < 8; ++i)
        FHeader[8 + i] = char((uint64_t(volumeSize) >> (8 * i)) & 0xFF);
    OpenVolume(fileName);
    // Open for reading too, so that a read reaches readData and is refused there.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TCompressedFileStream::~TCompressedFileStream()
{
    // A destructor must not throw, so an error in finishing the last volume is lost here; call
    // close first to see it.
    try {
        close();
    } catch (...) {
    }
}

void TCompressedFileStream::OpenVolume(const QString& name)
{
    FFileName = name;
    FFileStream = std::make_unique<QFile>(name);
    if (!FFileStream->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECompressedFileError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(name, FFileStream->errorString()));
    if (FFileStream->write(FHeader.constData(), 9) != 9)
        throw ECompressedFileError(
            QStringLiteral("Cannot write file \"%1\": %2").arg(name, FFileStream->errorString()));
    FCompressor = std::make_unique<TZStream>();
    if (deflateInit(&FCompressor->Stream, ZlibLevel(FLevel)) != Z_OK)
        throw ECompressedFileError(QStringLiteral("Cannot start compression."));
    FCompressor->Open = true;
    FVolumeBytes = 0;
}

void TCompressedFileStream::Deflate(const char* data, qint64 size, bool finish)
{
    z_stream& z = FCompressor->Stream;
    char out[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        const int rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
            throw ECompressedFileError(QStringLiteral("Compression failed."));
        const qint64 produced = qint64(sizeof out) - z.avail_out;
        if (produced > 0 && FFileStream->write(out, produced) != produced)
            throw ECompressedFileError(QStringLiteral("Cannot write file \"%1\": %2")
                                           .arg(FFileName, FFileStream->errorString()));
        // A full output buffer may mean that zlib still holds output, so a plain write goes on
        // until space is left over. Finishing repeats Z_FINISH until the end mark is out.
        if (finish ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            break;
    }
}

void TCompressedFileStream::FinishVolume()
{
    if (!FCompressor || !FCompressor->Open)
        return;
    Deflate(nullptr, 0, true);
    deflateEnd(&FCompressor->Stream);
    FCompressor->Open = false;
    FFileStream->close();
}

qint64 TCompressedFileStream::readData(char*, qint64)
{
    throw ECompressedFileError(QStringLiteral("Compressed file stream can not read any data!"));
}

qint64 TCompressedFileStream::writeData(const char* data, qint64 maxSize)
{
    if (FClosed || maxSize < 0)
        return -1;
    QByteArray recoded;
    const char* bytes = data;
    qint64 count = maxSize;
    if (Recode) {
        // The bytes must be whole UTF-16 units. Each write is recoded alone, so do not split a
        // surrogate pair between two writes.
        const QStringView text(reinterpret_cast<const char16_t*>(data), maxSize / 2);
        recoded = CompressedScriptRecoder()(text, CharsetId);
        bytes = recoded.constData();
        count = recoded.size();
    }
    // zlib takes at most 4 GB per call.
    for (qint64 done = 0; done < count;) {
        const qint64 slice = std::min<qint64>(count - done, qint64(1) << 30);
        Deflate(bytes + done, slice, false);
        done += slice;
    }
    FVolumeBytes += count;
    // Checked after the whole write, so one write never spans two volumes and a file can outgrow
    // the limit: at 990 of 1000 bytes, a write that adds 200 leaves 1190. Text still buffered
    // inside zlib is not counted yet.
    if (FFileStream->size() >= FVolumeSize) {
        FinishVolume();
        OpenVolume(CompressedVolumeName(FFileName, FVolumeNumber));
        ++FVolumeNumber;
    }
    return maxSize;
}

void TCompressedFileStream::close()
{
    if (FClosed)
        return;
    // Set first, so that the destructor's call returns at once even when finishing throws.
    FClosed = true;
    // FVolumeNumber is still 1 in the first volume, which therefore stays on disk even when
    // nothing was written.
    const bool empty = FVolumeBytes == 0 && FVolumeNumber > 1;
    const QString last = FFileName;
    FinishVolume();
    // A volume opened after the last write holds no text.
    if (empty)
        QFile::remove(last);
    QIODevice::close();
}

} // namespace harlock
