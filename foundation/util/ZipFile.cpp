/*
 * Writes and reads ZIP archives on top of minizip and zlib. The writing side lets minizip compress
 * small files, and deflates large ones itself in chunks on several threads, joining the pieces
 * into one raw entry; a stream can also be deflated into a staging file and added to an archive
 * later. The reading side checks the directory of a package before a part can be opened, and each
 * part then checks its length and CRC when it is read to the end. Extraction runs on that reader
 * and keeps its targets below the destination folder.
 */
#include "foundation/util/ZipFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <deque>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace harlock {

namespace {

constexpr int kChunk = 1 << 20;

} // namespace

// Packs one file into a new archive as its single entry, named without its folder. Errors are
// gathered as codes instead of thrown at once, so that the archive is closed and the partial file
// removed before the exception leaves.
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
    // The ZIP64 choice comes before the data, because it decides how the entry's header is laid
    // out; that is why the size is taken up front.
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
    // Both closes run whatever happened before, since zipClose also frees the handle. Their codes
    // count as much as the copy's: the last compressed bytes and the directory are written here.
    const int closeEntry = zipCloseFileInZip(zip);
    const int closeZip = zipClose(zip, nullptr);
    if (rc != ZIP_OK || closeEntry != ZIP_OK || closeZip != ZIP_OK) {
        QFile::remove(archive);
        throw EZipError(QStringLiteral("Cannot write the archive %1 (error %2)")
                            .arg(archive)
                            .arg(rc != ZIP_OK ? rc : closeEntry != ZIP_OK ? closeEntry : closeZip));
    }
}

// Opening looks for the archive's end record; going to the first entry makes minizip read a
// directory header as well. The data of the entries is not looked at.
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

// Unpacks the first entry to target, whatever name the archive gives it, and ignores further
// entries. Once target has been opened its old content is gone, and a later failure removes the
// file.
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
    // The target is opened after the entry, so an archive that cannot be read leaves an existing
    // file untouched.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(zip);
        unzClose(zip);
        throw EZipError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    std::vector<char> buffer(kChunk);
    int n = 0;
    bool written = true;
    // n is negative on a read error and 0 at the end. A failed write leaves n positive, so it
    // needs the separate flag.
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


// ---------------------------------------------------------------------------------------------
// TZipWriter

namespace {

// The highest 32-bit value is itself the mark for a ZIP64 field, so a size of 4294967294 still
// fits the short form and 4294967295 does not.
constexpr qint64 kZip64Threshold = 0xffffffffLL;
constexpr int kDosYearBase = 1980;

// Packs a stamp into the 32-bit DOS form: 7 bits for the years since 1980, 4 for the month, 5 for
// the day, then 5 for the hour, 6 for the minute and 5 for steps of two seconds. The year 2024 is
// stored as 44, and 31 seconds as 15, which reads back as 30. Years before 1980 are raised to
// 1980, as the field has no sign.
uLong dosDateOf(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    const int year = std::max(d.year(), kDosYearBase) - kDosYearBase;
    return (uLong(year) << 25) | (uLong(d.month()) << 21) | (uLong(d.day()) << 16) | (uLong(tm.hour()) << 11) |
           (uLong(tm.minute()) << 5) | (uLong(tm.second()) >> 1);
}

// An entry's time stamp: the file's last change, in local time as zip tools read it.
zip_fileinfo entryInfoOf(const QFileInfo& info)
{
    zip_fileinfo zi{};
    const QDateTime stamp = info.lastModified().toLocalTime();
    zi.tmz_date.tm_sec = uInt(stamp.time().second());
    zi.tmz_date.tm_min = uInt(stamp.time().minute());
    zi.tmz_date.tm_hour = uInt(stamp.time().hour());
    zi.tmz_date.tm_mday = uInt(stamp.date().day());
    // minizip counts months from 0, QDate from 1.
    zi.tmz_date.tm_mon = uInt(stamp.date().month() - 1);
    zi.tmz_date.tm_year = uInt(stamp.date().year());
    // minizip takes dosDate when it is not 0 and falls back to the tmz_date fields otherwise, so
    // both must say the same.
    zi.dosDate = dosDateOf(stamp);
    return zi;
}

// A new entry for a file: the open archive, the entry's header fields and its UTF-8 name;
// no archive when the file is missing or the name empty.
struct TNewEntry {
    zipFile Zip = nullptr;
    zip_fileinfo Info{};
    QByteArray Name;
};

TNewEntry newEntry(void* zipHandle, const QFileInfo& file, const QString& nameInZip)
{
    // The empty result is the common refusal that AddFile and AddDeflated turn into -1. No entry
    // has been opened by then, so there is nothing to close.
    if (!file.isFile() || nameInZip.isEmpty() || !zipHandle)
        return {};
    return {static_cast<zipFile>(zipHandle), entryInfoOf(file), nameInZip.toUtf8()};
}

// Copies the rest of in into the open entry, a buffer at a time; onRead is told each read's
// size first (0 at the end) and may end the copy as failed. False when a read, a write or
// onRead fails.
bool copyIntoEntry(zipFile zip, QIODevice& in, char* buffer, qint64 size,
                   const std::function<bool(qint64)>& onRead = {})
{
    for (;;) {
        const qint64 n = in.read(buffer, size);
        if (n < 0 || (onRead && !onRead(n)))
            return false;
        if (n == 0)
            return true;
        if (zipWriteInFileInZip(zip, buffer, unsigned(n)) < 0)
            return false;
    }
}

// Large files are deflated in chunks on several threads: each chunk primed with the 32 KB
// before it and ended by a sync flush, the last one finished, so the pieces join into one
// deflate stream at the same level.
constexpr qint64 kChunkSize = 1 << 20;
// A file of 2 MiB or more gives at least two chunks, so a second thread has something to do.
constexpr qint64 kParallelFrom = 2 * kChunkSize;
// Deflate refers back at most 32 KB, so a longer dictionary would bring nothing.
constexpr int kDictionarySize = 32768;
constexpr int kMaxThreads = 6;
// 15 bits make the 32 KB window that the dictionary size matches. The value is passed negated,
// which gives raw deflate without the zlib header and trailer, the form a ZIP entry holds.
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

// Compresses one chunk into a piece of raw deflate data. The z_stream is local and the rest comes
// in as arguments, so several calls can run at once on different chunks. The dictionary must be
// the raw bytes right before the chunk in the stream, because a reader will have exactly those in
// its window. Empty input with finish set is valid and gives just a closing block.
bool deflateChunk(const QByteArray& input, const QByteArray& dictionary, bool finish, QByteArray& output)
{
    z_stream z{};
    if (deflateInit2(&z, TZipWriter::kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    if (!dictionary.isEmpty() &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.constData()), uInt(dictionary.size())) !=
            Z_OK) {
        deflateEnd(&z);
        return false;
    }
    // Room for the data, a sync marker and the stream's end.
    constexpr uLong kSlack = 64;
    // Sized for the worst case, because deflate is called once and there is no loop to go on with
    // a second buffer.
    output.resize(qsizetype(deflateBound(&z, uLong(input.size())) + kSlack));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    z.avail_in = uInt(input.size());
    z.next_out = reinterpret_cast<Bytef*>(output.data());
    z.avail_out = uInt(output.size());
    // A sync flush ends on a byte boundary without a final block, so the next piece can follow
    // directly. Z_FINISH writes the final block, at which a reader stops, so just the last piece
    // of a stream may have it.
    const int rc = deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = finish ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    output.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return ok;
}

} // namespace

// Deflates the file in batches of up to one chunk per thread and writes the pieces in file order.
// The entry is opened in raw mode, the 1 after the level, so minizip stores the pieces as they
// come and takes CRC and size from the closing call. The archive must be open already and in must
// stand at the file's start. Returns ZIP_OK, minizip's error code, or -1 for a failed chunk, a
// failed write or a source whose length is not size.
int TZipWriter::AddLargeFile(QFile& in, const QString& sourceFile, const QByteArray& entry, const void* fileInfo,
                           qint64 size)
{
    auto* zip = static_cast<zipFile>(FZipHandle);
    int rc = zipOpenNewFileInZip3_64(zip, entry.constData(), static_cast<const zip_fileinfo*>(fileInfo), nullptr, 0,
                                     nullptr, 0, nullptr, Z_DEFLATED, kLevel, 1, -kWindowBits, kMemLevel,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, size >= kZip64Threshold ? 1 : 0);
    if (rc != ZIP_OK)
        return rc;
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxThreads);
    uLong crc = crc32(0, nullptr, 0);
    qint64 total = 0;
    QByteArray dictionary;
    bool failed = false;
    bool finished = false;
    while (!failed && !finished) {
        std::vector<QByteArray> inputs;
        for (int i = 0; i < threads; ++i) {
            QByteArray chunk = in.read(kChunkSize);
            if (chunk.isEmpty())
                break;
            inputs.push_back(std::move(chunk));
            if (in.atEnd())
                break;
        }
        // The batch that reaches the end of the file closes the stream. A file of 2.5 MiB on four
        // threads is read as 1, 1 and 0.5 MiB, and the third piece is the one that gets the final
        // block.
        finished = in.atEnd();
        if (inputs.empty()) {
            // The last batch ended exactly at the end: an empty final block closes the stream.
            inputs.emplace_back();
        }
        std::vector<QByteArray> outputs(inputs.size());
        // char and not bool: a vector of bool packs several flags into one byte, which threads
        // could not write independently.
        std::vector<char> ok(inputs.size(), 0);
        std::vector<QByteArray> dictionaries(inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            // The first chunk of a batch is primed from the tail saved by the batch before, the
            // others from their neighbour. These are raw bytes and so are known up front, which is
            // what lets the chunks be deflated at the same time.
            const QByteArray& before = i == 0 ? dictionary : inputs[i - 1];
            dictionaries[i] = before.right(kDictionarySize);
        }
        {
            std::vector<std::thread> workers;
            // Each worker writes to its own slot i, and the vectors keep their size until the
            // joins, so no lock is needed.
            for (size_t i = 0; i < inputs.size(); ++i)
                workers.emplace_back([&, i] {
                    ok[i] = deflateChunk(inputs[i], dictionaries[i], finished && i + 1 == inputs.size(), outputs[i]);
                });
            for (std::thread& t : workers)
                t.join();
        }
        for (size_t i = 0; i < inputs.size() && !failed; ++i) {
            if (!ok[i]) {
                failed = true;
                break;
            }
            // The CRC covers the raw bytes, not the deflated ones, and must be fed in file order.
            // This loop runs on the calling thread, as does OnProgress.
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(inputs[i].constData()), size_t(inputs[i].size()));
            total += inputs[i].size();
            if (OnProgress)
                OnProgress(ptZipping, sourceFile, inputs[i].size());
            if (!outputs[i].isEmpty() && zipWriteInFileInZip(zip, outputs[i].constData(), unsigned(outputs[i].size())) < 0)
                failed = true;
        }
        if (!inputs.empty())
            dictionary = inputs.back().right(kDictionarySize);
    }
    // The entry is closed after a failure too. total then shows whether the source grew or shrank
    // against the size that was measured before reading.
    const int closeRc = zipCloseFileInZipRaw64(zip, ZPOS64_T(total), crc);
    if (failed || total != size)
        return -1;
    return closeRc;
}

// The working state of one deflating stream. Pending gathers raw bytes, Submit turns them into a
// background task, and CollectOne takes results from the front of InFlight, so the pieces are
// written in the order of submission whichever task ends first. The file and the counters are
// touched on the caller's thread; a task works on the values it captured and returns a TChunk.
struct TDeflatingFile::TState {
    struct TChunk {
        QByteArray Output;
        // The CRC of this chunk alone, started from 0; CollectOne joins it to the stream's.
        uLong Crc = 0;
        qint64 Size = 0;
        bool Ok = false;
    };

    QFile Out;
    QByteArray Pending;
    QByteArray Dictionary;
    std::deque<std::future<TChunk>> InFlight;
    int Threads = 1;
    // Raw and Crc cover collected and spliced data, not what is pending or in flight, so they are
    // complete after Finish.
    qint64 Raw = 0;
    uLong Crc = 0;
    bool Failed = false;
    bool Finished = false;
    QString Reason;

    // The first failure's reason: the staging file's, else the system's.
    void Fail(const QIODevice* device)
    {
        // Read first, before a Qt call below can change it. Callers that set errno to 0 ahead of a
        // write keep an older error from being blamed.
        const int code = errno;
        if (!Failed) {
            // "Unknown error" is what QIODevice says when no error text was set, so it is passed
            // over in favour of the system's.
            Reason = device && !device->errorString().isEmpty() && device->errorString() != QLatin1String("Unknown error")
                         ? device->errorString()
                     : code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                 : QStringLiteral("The stream cannot be deflated");
        }
        Failed = true;
    }

    // Starts a task for the pending bytes, possibly none; finish gives its piece the final block.
    void Submit(bool finish)
    {
        QByteArray input = std::move(Pending);
        Pending = QByteArray();
        Pending.reserve(kChunkSize);
        QByteArray dictionary = Dictionary;
        // The next chunk's dictionary is the tail of this raw input. It is taken here and not from
        // the task, so no chunk has to wait for the one before it.
        Dictionary = input.right(kDictionarySize);
        // With launch::async the work begins at once on another thread. The default policy could
        // put it off until get, and the chunks would then be deflated one after another.
        InFlight.push_back(std::async(std::launch::async, [input, dictionary, finish] {
            TChunk chunk;
            chunk.Size = input.size();
            chunk.Crc = crc32_z(0, reinterpret_cast<const Bytef*>(input.constData()), size_t(input.size()));
            chunk.Ok = deflateChunk(input, dictionary, finish, chunk.Output);
            return chunk;
        }));
        // Limits threads and memory. With Threads at 4 the fourth task makes the caller wait for
        // the oldest, leaving three in flight; with 1 each chunk is waited for right away.
        while (int(InFlight.size()) >= Threads)
            CollectOne();
    }

    // Blocks until the oldest task is done and writes its piece. After a failure results are still
    // taken off the queue but dropped, so that nothing is written behind a gap.
    void CollectOne()
    {
        TChunk chunk = InFlight.front().get();
        InFlight.pop_front();
        if (Failed)
            return;
        if (!chunk.Ok) {
            errno = 0;
            Fail(nullptr);
            return;
        }
        errno = 0;
        if (Out.write(chunk.Output) != chunk.Output.size()) {
            Fail(&Out);
            return;
        }
        // Joins two CRCs without reading the data again, which is why the tasks can compute theirs
        // apart. The earlier bytes come first, and the length is that of the second part.
        Crc = crc32_combine(Crc, chunk.Crc, z_off_t(chunk.Size));
        Raw += chunk.Size;
    }

    void WaitAll()
    {
        while (!InFlight.empty())
            CollectOne();
    }
};

TDeflatingFile::TDeflatingFile(const QString& stagingPath) : d(std::make_unique<TState>())
{
    d->Out.setFileName(stagingPath);
    d->Threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxThreads);
    d->Crc = crc32(0, nullptr, 0);
    d->Pending.reserve(kChunkSize);
}

// Marking the stream as failed first makes WaitAll drop the remaining results: running tasks are
// waited for, but a stream given up midway writes no more. After Finish the queue is empty.
TDeflatingFile::~TDeflatingFile()
{
    d->Fail(nullptr);
    d->WaitAll();
}

bool TDeflatingFile::Open()
{
    // The staging file comes first, so an open device has a file behind it.
    if (!d->Out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setErrorString(d->Out.errorString());
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TDeflatingFile::readData(char*, qint64)
{
    return -1;
}

// Cuts the incoming bytes into chunks of kChunkSize. Writing 2.5 MiB to an empty stream submits
// two chunks and leaves 0.5 MiB in Pending. An error reported here may belong to bytes that an
// earlier call accepted, because a piece reaches the file only when its task is collected.
qint64 TDeflatingFile::writeData(const char* data, qint64 size)
{
    if (d->Failed || d->Finished) {
        setErrorString(d->Failed ? d->Reason : QStringLiteral("The stream is finished"));
        return -1;
    }
    qint64 left = size;
    while (left > 0) {
        // A full chunk waits for more bytes: only the last one finishes the stream.
        if (d->Pending.size() == kChunkSize)
            d->Submit(false);
        const qint64 take = std::min<qint64>(left, kChunkSize - d->Pending.size());
        d->Pending.append(data, take);
        data += take;
        left -= take;
    }
    if (d->Failed) {
        setErrorString(d->Reason);
        return -1;
    }
    return size;
}

// Puts data that is already deflated into the stream at the current point. It must be raw deflate
// that ends on a byte boundary without a final block, as Finish(false) leaves it; a reader would
// stop at a final block. rawSize and crc describe its uncompressed bytes and are not checked here.
bool TDeflatingFile::Splice(const QString& stagingFile, qint64 rawSize, quint32 crc)
{
    if (d->Failed || d->Finished)
        return false;
    // Earlier bytes must be in the file before the spliced ones, so the pending chunk is flushed
    // even if it is short, and the tasks are waited for.
    if (!d->Pending.isEmpty())
        d->Submit(false);
    d->WaitAll();
    QFile in(stagingFile);
    if (!d->Failed && !in.open(QIODevice::ReadOnly))
        d->Fail(&in);
    if (d->Failed) {
        setErrorString(d->Reason);
        return false;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (qint64 n; (n = in.read(buffer.data(), buffer.size())) != 0;) {
        errno = 0;
        if (n < 0 || d->Out.write(buffer.constData(), n) != n) {
            d->Fail(n < 0 ? static_cast<QIODevice*>(&in) : &d->Out);
            setErrorString(d->Reason);
            return false;
        }
    }
    // The length to combine with is that of the raw data, not the size of the staging file.
    d->Crc = crc32_combine(d->Crc, uLong(crc), z_off_t(rawSize));
    d->Raw += rawSize;
    // The bytes before the next chunk are not at hand: it starts without a dictionary.
    d->Dictionary.clear();
    return true;
}

// Submits what is pending, waits for the tasks and closes the file. With last set the stream gets
// its final block and is complete; without it the stream stays open-ended, ready to be spliced
// into another. The submit also happens when nothing is pending, since an empty stream needs a
// final block too. A further call just reports the outcome again.
bool TDeflatingFile::Finish(bool last)
{
    if (!d->Finished) {
        if (!d->Failed)
            d->Submit(last);
        d->WaitAll();
        d->Finished = true;
        errno = 0;
        if (!d->Failed && !d->Out.flush())
            d->Fail(&d->Out);
        if (d->Failed)
            setErrorString(d->Reason);
        d->Out.close();
        QIODevice::close();
    }
    return !d->Failed;
}

QString TDeflatingFile::StagingPath() const
{
    return d->Out.fileName();
}

qint64 TDeflatingFile::RawSize() const
{
    return d->Raw;
}

quint32 TDeflatingFile::Crc() const
{
    return quint32(d->Crc);
}

// Adds a staging file as an entry without compressing it again. The file must hold one complete
// raw deflate stream, as a TDeflatingFile leaves it after Finish(true), and rawSize and crc must
// be that stream's RawSize and Crc: they go into the archive as given, and a reader checks the
// data against them.
int TZipWriter::AddDeflated(const QString& stagingFile, const QString& nameInZip, qint64 rawSize, quint32 crc)
{
    OpenZip();
    const TNewEntry e = newEntry(FZipHandle, QFileInfo(stagingFile), nameInZip);
    if (!e.Zip)
        return -1;
    QFile in(stagingFile);
    if (FBuffer.empty() || !in.open(QIODevice::ReadOnly))
        return -1;
    int rc =
        zipOpenNewFileInZip3_64(e.Zip, e.Name.constData(), &e.Info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, kLevel, 1, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY,
                                nullptr, 0, rawSize >= kZip64Threshold ? 1 : 0);
    if (rc != ZIP_OK)
        return rc;
    if (OnProgress)
        OnProgress(ptZipStart, stagingFile, rawSize);
    QByteArray buffer(kChunk, Qt::Uninitialized);
    const bool copied = copyIntoEntry(e.Zip, in, buffer.data(), buffer.size());
    if (OnProgress) {
        // The copy counts deflated bytes, so progress is reported as one step of the raw size,
        // followed by the 0 that AddFile's plain copy also sends at its end.
        OnProgress(ptZipping, stagingFile, rawSize);
        OnProgress(ptZipping, stagingFile, 0);
    }
    const int closeRc = zipCloseFileInZipRaw64(e.Zip, ZPOS64_T(rawSize), uLong(crc));
    return copied ? closeRc : -1;
}

TZipWriter::TZipWriter() : FBuffer(kBufferSize) {}

TZipWriter::~TZipWriter()
{
    Close();
}

// Finishes the archive; minizip writes the directory here, so an error means that the archive is
// not usable as a whole. The handle is cleared whatever the result, which makes a second call
// return 0. The destructor drops the code, so a caller who needs it must call Close.
int TZipWriter::Close()
{
    if (!FZipHandle)
        return 0;
    const int rc = zipClose(static_cast<zipFile>(FZipHandle), nullptr);
    FZipHandle = nullptr;
    return rc;
}

// An archive open under the old name is finished before the name changes; the same name again
// leaves it open.
void TZipWriter::SetFileName(const QString& value)
{
    if (value == FFileName)
        return;
    Close();
    FFileName = value;
}

// Creates the archive at the first add, so a writer that gets no files leaves none behind. A
// failed open leaves the handle null, which newEntry turns down. After Close the next add creates
// the file afresh under the same name and replaces what was there.
void TZipWriter::OpenZip()
{
    if (FZipHandle || FFileName.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(FFileName);
    FZipHandle = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
}

// Adds one file by one of two ways. From kParallelFrom on, a file that is to be compressed goes to
// AddLargeFile; smaller and stored ones pass through minizip a buffer at a time. Returns 0 on
// success, otherwise minizip's code or -1.
int TZipWriter::AddFile(const QString& sourceFile, const QString& nameInZip, bool stored)
{
    OpenZip();
    const QFileInfo info(sourceFile);
    const TNewEntry e = newEntry(FZipHandle, info, nameInZip);
    if (!e.Zip)
        return -1;
    const qint64 size = info.size();
    if (size >= kParallelFrom && !stored) {
        // Opened before the entry is created, so a large file that cannot be read adds no entry.
        QFile in(sourceFile);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        if (OnProgress)
            OnProgress(ptZipStart, sourceFile, size);
        return AddLargeFile(in, sourceFile, e.Name, &e.Info, size);
    }
    int rc = zipOpenNewFileInZip64(e.Zip, e.Name.constData(), &e.Info, nullptr, 0, nullptr, 0,
                                   nullptr, stored ? 0 : Z_DEFLATED, stored ? 0 : kLevel,
                                   size >= kZip64Threshold ? 1 : 0);
    if (rc != ZIP_OK)
        return rc;
    QFile in(sourceFile);
    if (FBuffer.empty() || !in.open(QIODevice::ReadOnly)) {
        zipCloseFileInZip(e.Zip);
        return -1;
    }
    if (OnProgress)
        OnProgress(ptZipStart, sourceFile, size);
    // A short read before the end fails the copy.
    const bool copied = copyIntoEntry(e.Zip, in, FBuffer.data(), kBufferSize, [&](qint64 n) {
        if (OnProgress)
            OnProgress(ptZipping, sourceFile, n);
        return n == 0 || n >= kBufferSize || in.atEnd();
    });
    const int closeRc = zipCloseFileInZip(e.Zip);
    return copied ? closeRc : -1;
}

// ---------------------------------------------------------------------------------------------
// Checked reading

namespace {

// 2 GiB, which holds unless SetMaxDeclaredTotalForTest sets another limit.
constexpr quint64 kDefaultMaxDeclaredTotal = quint64(2) << 30;
constexpr int kReadChunk = 8192;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr int kCentralHeaderSize = 46;
constexpr int kLocalHeaderSize = 30;
// CRC, packed size and plain size at 4 bytes each, without the optional signature. Counting the
// shortest form keeps the overlap test from turning away sound archives.
constexpr int kMinDataDescriptor = 12;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflate = Z_DEFLATED;
constexpr quint16 kFlagEncrypted = 0x0001;
constexpr quint16 kFlagStrongEncryption = 0x0040;
constexpr quint16 kFlagDataDescriptor = 0x0008;
constexpr int kHostUnix = 3;
// The file type bits of a Unix mode, which ZIP keeps in the upper half of the external attributes.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixSymlink = 0120000;

std::atomic<quint64> maxDeclaredTotal{kDefaultMaxDeclaredTotal};

// The ZIP reader reads through Qt devices: a file, or bytes held in memory.
struct TIoSource {
    QString FileName;
    const QByteArray* Bytes = nullptr;
};

// Opens the device that serves as minizip's stream; IoClose deletes it. The name and mode
// arguments are ignored, since the source alone decides what is read. Check also calls this
// directly to get a second device, which it then owns itself.
voidpf IoOpen(voidpf opaque, const void*, int)
{
    const auto* source = static_cast<const TIoSource*>(opaque);
    QIODevice* device = nullptr;
    if (source->Bytes) {
        auto* buffer = new QBuffer;
        buffer->setData(*source->Bytes);
        device = buffer;
    } else {
        device = new QFile(source->FileName);
    }
    if (!device->open(QIODevice::ReadOnly)) {
        delete device;
        return nullptr;
    }
    return device;
}

// An error counts as 0 bytes, which minizip sees as a short read.
uLong IoRead(voidpf, voidpf stream, void* buf, uLong size)
{
    const qint64 n = static_cast<QIODevice*>(stream)->read(static_cast<char*>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

uLong IoWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T IoTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QIODevice*>(stream)->pos());
}

long IoSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* device = static_cast<QIODevice*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = device->size();
    const qint64 to = base + qint64(offset);
    // QFile accepts a position past its end, so the range is tested here and an offset that leads
    // outside the data fails at the seek.
    if (to < 0 || to > device->size())
        return -1;
    return device->seek(to) ? 0 : -1;
}

int IoClose(voidpf, voidpf stream)
{
    delete static_cast<QIODevice*>(stream);
    return 0;
}

int IoError(voidpf, voidpf)
{
    return 0;
}

// Only the address of source is handed over, so source must live as long as the handle: Check
// keeps it in a local variable, TZipPart in its TState.
unzFile OpenZip(TIoSource& source)
{
    zlib_filefunc64_def io{};
    io.zopen64_file = IoOpen;
    io.zread_file = IoRead;
    io.zwrite_file = IoWrite;
    io.ztell64_file = IoTell;
    io.zseek64_file = IoSeek;
    io.zclose_file = IoClose;
    io.zerror_file = IoError;
    io.opaque = &source;
    // The name is just a label, as IoOpen does not look at it.
    return unzOpen2_64("package", &io);
}

// The entry's time stamp, with minizip's months counted from 0. Date and time fall back on their
// own, to the first day of 1980 and to midnight, so an entry with day 0 still keeps a valid hour.
QDateTime StampOf(const unz_file_info64& info)
{
    const tm_unz& t = info.tmu_date;
    const QDate date(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday));
    const QTime time(int(t.tm_hour), int(t.tm_min), int(t.tm_sec));
    return QDateTime(date.isValid() ? date : QDate(1980, 1, 1), time.isValid() ? time : QTime(0, 0));
}

// Reads count bytes at pos of the device; false when they are not all there.
bool ReadAt(QIODevice& device, quint64 pos, char* into, qint64 count)
{
    // Compared as unsigned before the cast, so a huge position taken from the archive cannot turn
    // negative.
    if (pos > quint64(device.size()) || !device.seek(qint64(pos)))
        return false;
    return device.read(into, count) == count;
}

struct TLocalSpan {
    // The bytes from the local header up to, but not including, End: header, packed data and a
    // minimal descriptor if there is one.
    quint64 Start = 0;
    quint64 End = 0;
    const TZipEntry* Entry = nullptr;
};

} // namespace

quint64 TZipLimits::MaxDeclaredTotal()
{
    return maxDeclaredTotal.load();
}

void TZipLimits::SetMaxDeclaredTotalForTest(quint64 bytes)
{
    // 0 restores the default.
    maxDeclaredTotal = bytes ? bytes : kDefaultMaxDeclaredTotal;
}

// ---------------------------------------------------------------------------------------------
// TZipPackage

TZipPackage::TZipPackage(const QString& fileName) : FFileName(fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw EZipPackageError(QStringLiteral("File %1 not found").arg(fileName));
    // Check throws when it refuses the archive, so a package that exists has passed it.
    Check();
}

// With the bytes in memory, fileName serves for messages and is not opened.
TZipPackage::TZipPackage(const QByteArray& bytes, const QString& fileName) : FFileName(fileName), FBytes(bytes), FInMemory(true)
{
    Check();
}

TZipPackage::~TZipPackage() = default;

// Tells what is wrong with an entry name; an empty result means the name may be used. "a/b.xml"
// and "a/" pass, "../a" leaves the package, and "./a" and "a//b" are not plain paths. The tests
// look at the raw bytes, so the decoding to QString has no say in them.
QString TZipPackage::NameFault(const QByteArray& name)
{
    if (name.isEmpty())
        return QStringLiteral("an entry has no name");
    if (name.contains('\0'))
        return QStringLiteral("the entry name \"%1\" holds a NUL").arg(QString::fromUtf8(name.left(name.indexOf('\0'))));
    const QString text = QString::fromUtf8(name);
    if (name.contains('\\'))
        return QStringLiteral("the entry name \"%1\" holds a backslash").arg(text);
    if (name.startsWith('/'))
        return QStringLiteral("the entry name \"%1\" is absolute").arg(text);
    if (name.size() >= 2 && name.at(1) == ':')
        return QStringLiteral("the entry name \"%1\" holds a drive letter").arg(text);
    // One trailing slash marks a folder and is cut off. "a/" thus passes, while "a//" still has an
    // empty segment and is refused.
    const QByteArray body = name.endsWith('/') ? name.chopped(1) : name;
    for (const QByteArray& segment : body.split('/')) {
        if (segment == "..")
            return QStringLiteral("the entry name \"%1\" leaves the package").arg(text);
        if (segment.isEmpty() || segment == ".")
            return QStringLiteral("the entry name \"%1\" is not a plain path").arg(text);
        // The drive test above looks at the second byte of the name; this one finds a colon in any
        // segment.
        if (segment.contains(':'))
            return QStringLiteral("the entry name \"%1\" holds a drive letter").arg(text);
    }
    return QString();
}

// Walks the directory with minizip, compares each entry with the raw bytes of its two headers and
// throws at the first fault. FEntries fills up on the way and stays in directory order. Nothing is
// unpacked here: the sizes are the declared ones, and TZipPart holds the data to them while
// reading.
void TZipPackage::Check()
{
    // This and the next lambda throw, so the code after a call can rely on the tested condition
    // being false.
    const auto refuse = [this](const QString& why) {
        throw EZipPackageError(QStringLiteral("The file %1 is not a safe office document: %2").arg(FFileName, why));
    };
    const auto damaged = [this] { throw EZipPackageError(QStringLiteral("The file %1 is damaged").arg(FFileName)); };

    TIoSource source{FFileName, FInMemory ? &FBytes : nullptr};
    unzFile zip = OpenZip(source);
    if (!zip)
        throw EZipPackageError(QStringLiteral("The file %1 is not a ZIP package").arg(FFileName));
    // Closes the reader on each way out, throws included.
    struct TCloser {
        unzFile Zip;
        ~TCloser() { unzClose(Zip); }
    } closer{zip};

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        throw EZipPackageError(QStringLiteral("The file %1 is not a ZIP package").arg(FFileName));
    if (global.number_entry > TZipLimits::kMaxEntries)
        refuse(QStringLiteral("it has %1 entries, more than %2").arg(global.number_entry).arg(TZipLimits::kMaxEntries));
    if (global.number_entry == 0)
        refuse(QStringLiteral("it has no entries"));

    // Raw central and local headers are read through a device of their own.
    std::unique_ptr<QIODevice> raw(static_cast<QIODevice*>(IoOpen(&source, nullptr, 0)));
    if (!raw)
        throw EZipPackageError(QStringLiteral("The file %1 cannot be read").arg(FFileName));

    QSet<QString> names;
    quint64 total = 0;
    // Two values for each entry: the start of its local data at 2 * i and its end at 2 * i + 1.
    std::vector<quint64> localOffsets;
    // The name length in the header has 16 bits, so 65536 bytes hold the longest name.
    QByteArray nameBuffer(0x10000, '\0');
    int rc = unzGoToFirstFile(zip);
    for (quint64 n = 0; rc == UNZ_OK; ++n) {
        // The walk has its own limit, apart from the count the archive declares; the two are
        // compared after the loop.
        if (n >= TZipLimits::kMaxEntries)
            refuse(QStringLiteral("it has more than %1 entries").arg(TZipLimits::kMaxEntries));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), uLong(nameBuffer.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            damaged();
        const QByteArray name(nameBuffer.constData(), qsizetype(std::min<uLong>(info.size_filename, nameBuffer.size())));
        const QString fault = NameFault(name);
        if (!fault.isEmpty())
            refuse(fault);
        TZipEntry entry;
        entry.Name = QString::fromUtf8(name);
        entry.Size = info.uncompressed_size;
        entry.Packed = info.compressed_size;
        entry.Crc = quint32(info.crc);
        entry.Method = int(info.compression_method);
        entry.Directory = name.endsWith('/');
        entry.Stamp = StampOf(info);
        // Position and number together let TZipPart jump straight back to this entry.
        entry.CentralPos = unzGetOffset64(zip);
        entry.EntryNumber = n;
        if (names.contains(entry.Name))
            refuse(QStringLiteral("the entry name \"%1\" occurs twice").arg(entry.Name));
        names.insert(entry.Name);
        if (info.flag & (kFlagEncrypted | kFlagStrongEncryption))
            refuse(QStringLiteral("the entry \"%1\" is encrypted").arg(entry.Name));
        // The high byte of the version names the system the entry was made on, and the attributes
        // are read as a Unix mode just for that one. A mode of 0120777 masks to 0120000, a link.
        if (int(info.version >> 8) == kHostUnix && ((info.external_fa >> 16) & kUnixTypeMask) == kUnixSymlink)
            refuse(QStringLiteral("the entry \"%1\" is a symbolic link").arg(entry.Name));
        if (entry.Method != kMethodStored && entry.Method != kMethodDeflate)
            refuse(QStringLiteral("the entry \"%1\" uses compression method %2").arg(entry.Name).arg(entry.Method));
        // Stored data is not packed, so its two sizes must be equal.
        if (entry.Method == kMethodStored && entry.Size != entry.Packed)
            damaged();
        if (entry.Directory && entry.Size != 0)
            refuse(QStringLiteral("the folder entry \"%1\" holds data").arg(entry.Name));
        total += entry.Size;
        // The single size is tested besides the sum, because the 64-bit sum could wrap: a size
        // near the top of the range added to a small total would come out small.
        if (entry.Size > TZipLimits::MaxDeclaredTotal() || total > TZipLimits::MaxDeclaredTotal())
            refuse(QStringLiteral("its parts declare more than %1 bytes").arg(TZipLimits::MaxDeclaredTotal()));

        // The local header offset, from the central header (or its ZIP64 extra field).
        char central[kCentralHeaderSize];
        if (!ReadAt(*raw, entry.CentralPos, central, kCentralHeaderSize) ||
            qFromLittleEndian<quint32>(central) != kCentralSignature)
            damaged();
        quint64 offset = qFromLittleEndian<quint32>(central + 42);
        // All ones in the 32-bit slot mean that the offset is in the ZIP64 extra field. The extra
        // fields follow the fixed header and the name.
        if (offset == 0xffffffffu) {
            const quint16 extraLength = qFromLittleEndian<quint16>(central + 30);
            QByteArray extra(extraLength, '\0');
            if (!ReadAt(*raw, entry.CentralPos + kCentralHeaderSize + info.size_filename, extra.data(), extraLength))
                damaged();
            bool found = false;
            // An extra field is a 2-byte id, a 2-byte length and that many bytes of data. The walk
            // ends at one that would run past the buffer.
            for (int at = 0; at + 4 <= extra.size() && !found;) {
                const quint16 id = qFromLittleEndian<quint16>(extra.constData() + at);
                const quint16 size = qFromLittleEndian<quint16>(extra.constData() + at + 2);
                if (at + 4 + size > extra.size())
                    break;
                if (id == kZip64ExtraId) {
                    // The ZIP64 field lists just the values whose 32-bit slot is all ones, in the
                    // order plain size, packed size, offset. With both sizes marked the offset is
                    // 16 bytes in, with neither it comes first.
                    int field = at + 4;
                    if (qFromLittleEndian<quint32>(central + 24) == 0xffffffffu)
                        field += 8;
                    if (qFromLittleEndian<quint32>(central + 20) == 0xffffffffu)
                        field += 8;
                    if (field + 8 <= at + 4 + size) {
                        offset = qFromLittleEndian<quint64>(extra.constData() + field);
                        found = true;
                    }
                }
                at += 4 + size;
            }
            if (!found)
                damaged();
        }
        char local[kLocalHeaderSize];
        if (!ReadAt(*raw, offset, local, kLocalHeaderSize) || qFromLittleEndian<quint32>(local) != kLocalSignature)
            damaged();
        const quint16 localFlags = qFromLittleEndian<quint16>(local + 6);
        const quint16 localMethod = qFromLittleEndian<quint16>(local + 8);
        // The local header must agree with the directory; otherwise two readers could unpack the
        // same entry differently.
        if (localMethod != entry.Method || (localFlags & (kFlagEncrypted | kFlagStrongEncryption)))
            damaged();
        // With a data descriptor the sizes follow the data and the local slots may be 0, so they
        // are compared only without one. All ones stand for ZIP64 and are passed over.
        if (!(localFlags & kFlagDataDescriptor)) {
            const quint32 localPacked = qFromLittleEndian<quint32>(local + 18);
            const quint32 localSize = qFromLittleEndian<quint32>(local + 22);
            if ((localPacked != 0xffffffffu && localPacked != entry.Packed) ||
                (localSize != 0xffffffffu && localSize != entry.Size))
                damaged();
        }
        FEntries.push_back(entry);
        localOffsets.push_back(offset);
        // The lengths of name and extra data come from the local header, where the extra data may
        // differ from the directory's. An entry at offset 0 with a 5-byte name, no extra data and
        // 100 packed bytes ends at 135, or at 147 with a descriptor.
        const quint64 headerEnd = offset + kLocalHeaderSize + qFromLittleEndian<quint16>(local + 26) +
                                  qFromLittleEndian<quint16>(local + 28);
        localOffsets.push_back(headerEnd + entry.Packed + ((localFlags & kFlagDataDescriptor) ? kMinDataDescriptor : 0));
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        damaged();
    if (FEntries.size() != global.number_entry)
        damaged();

    // Local data must not overlap and must end before the central directory.
    std::vector<TLocalSpan> spans;
    // FEntries has stopped growing, so pointers to its elements stay valid from here on.
    for (size_t i = 0; i < FEntries.size(); ++i)
        spans.push_back({localOffsets[2 * i], localOffsets[2 * i + 1], &FEntries[i]});
    std::sort(spans.begin(), spans.end(), [](const TLocalSpan& a, const TLocalSpan& b) { return a.Start < b.Start; });
    quint64 centralStart = ~quint64(0);
    // The lowest central header marks the start of the directory.
    for (const TZipEntry& e : FEntries)
        centralStart = std::min(centralStart, e.CentralPos);
    for (size_t i = 0; i < spans.size(); ++i) {
        // After sorting by start it is enough to compare neighbours. Spans 0 to 135 and 135 to 300
        // pass; if the second began at 120 it would be refused.
        if ((i > 0 && spans[i].Start < spans[i - 1].End) || spans[i].End > centralStart)
            refuse(QStringLiteral("the data of the entry \"%1\" overlaps another entry").arg(spans[i].Entry->Name));
    }
}

// The match is exact, case included. Check refuses duplicate names, so the first hit is the only
// one.
const TZipEntry* TZipPackage::Find(const QString& name) const
{
    for (const TZipEntry& e : FEntries)
        if (e.Name == name)
            return &e;
    return nullptr;
}

std::unique_ptr<TZipPart> TZipPackage::Open(const QString& name) const
{
    const TZipEntry* entry = Find(name);
    if (!entry || entry->Directory)
        throw EZipPackageError(QStringLiteral("The file %1 has no part %2").arg(FFileName, name));
    return Open(*entry);
}

std::unique_ptr<TZipPart> TZipPackage::Open(const TZipEntry& entry) const
{
    return std::unique_ptr<TZipPart>(new TZipPart(*this, entry));
}

// Resolves a target against the folder of the part base and returns an entry name, or an empty
// string when there is none. From "a/b.xml", "../c.xml" gives "c.xml" and "/d/e.xml" gives
// "d/e.xml", while "../../c.xml" climbs above the root and fails. Refusing colons rules out URLs
// and drive letters.
QString TZipPackage::ResolveTarget(const QString& base, const QString& target)
{
    if (target.isEmpty() || target.contains(QLatin1Char('\\')) || target.contains(QChar(0)) ||
        target.contains(QLatin1Char(':')))
        return QString();
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = base.split(QLatin1Char('/'));
        parts.removeLast();
    }
    for (const QString& segment : target.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << segment;
    }
    return parts.join(QLatin1Char('/'));
}

// ---------------------------------------------------------------------------------------------
// TZipPart

struct TZipPart::TState {
    // Zip keeps a pointer to Source, so Source must neither move nor go first. The destructor body
    // closes Zip before the members are destroyed.
    TIoSource Source;
    unzFile Zip = nullptr;
    bool Open = false;
    ~TState()
    {
        // This also runs when the TZipPart constructor throws halfway; Zip and Open tell how far
        // it came.
        if (Zip) {
            if (Open)
                unzCloseCurrentFile(Zip);
            unzClose(Zip);
        }
    }
};

// Opens the archive again on a handle of its own, so several parts can be read in turn without
// moving each other's position. The entry is found by the directory position and number that Check
// recorded, without a search by name.
TZipPart::TZipPart(const TZipPackage& package, const TZipEntry& entry)
    : FState(std::make_unique<TState>()), FEntry(entry), FFileName(package.FFileName)
{
    FState->Source = TIoSource{package.FFileName, package.FInMemory ? &package.FBytes : nullptr};
    FState->Zip = OpenZip(FState->Source);
    if (!FState->Zip)
        Damaged();
    unz64_file_pos pos{};
    pos.pos_in_zip_directory = entry.CentralPos;
    pos.num_of_file = entry.EntryNumber;
    if (unzGoToFilePos64(FState->Zip, &pos) != UNZ_OK || unzOpenCurrentFile(FState->Zip) != UNZ_OK)
        Damaged();
    FState->Open = true;
}

TZipPart::~TZipPart() = default;

void TZipPart::Damaged() const
{
    throw EZipPackageError(QStringLiteral("The file %1 is damaged").arg(FFileName));
}

// Returns up to max bytes, or 0 at the end; failures throw. The end is handled by the call after
// the last byte, so a caller has to read on until 0 to have the data verified: a part of 10 bytes
// read with a max of 8 gives 8, 2 and then 0. An empty part goes straight to that check.
qint64 TZipPart::Read(char* data, qint64 max)
{
    if (FDone || max <= 0)
        return 0;
    const quint64 left = FEntry.Size - FRead;
    if (left == 0) {
        // The declared size is reached: the data must end here and its CRC match.
        char probe;
        const int extra = unzReadCurrentFile(FState->Zip, &probe, 1);
        const int closed = unzCloseCurrentFile(FState->Zip);
        FState->Open = false;
        FDone = true;
        if (extra != 0 || closed != UNZ_OK)
            Damaged();
        return 0;
    }
    // Bounded by the declared rest, so that surplus data is left for the check at the end, and by
    // 1 GiB, because minizip returns the count as an int.
    const unsigned want = unsigned(std::min<quint64>({left, quint64(max), quint64(1) << 30}));
    const int n = unzReadCurrentFile(FState->Zip, data, want);
    // 0 is an error here as well: the data stopped before the declared size was reached.
    if (n <= 0) {
        FDone = true;
        Damaged();
    }
    FRead += quint64(n);
    return n;
}

// Reads the whole part and verifies it. It needs a fresh part, since after earlier reads the loop
// would run out of data and report damage.
QByteArray TZipPart::ReadAll()
{
    if (FEntry.Size > quint64(std::numeric_limits<int>::max()))
        throw EZipPackageError(QStringLiteral("The part %1 of the file %2 is too large").arg(FEntry.Name, FFileName));
    // May stay uninitialized, as the loop fills it completely or throws.
    QByteArray all(qsizetype(FEntry.Size), Qt::Uninitialized);
    qsizetype at = 0;
    while (at < all.size()) {
        const qint64 n = Read(all.data() + at, all.size() - at);
        if (n <= 0)
            Damaged();
        at += n;
    }
    char end;
    // Brings no data: this read past the last byte sets off the check of the end and the CRC.
    Read(&end, 1);
    return all;
}

// ---------------------------------------------------------------------------------------------
// TZipExtractor

TZipExtractor::TZipExtractor() = default;
TZipExtractor::~TZipExtractor() = default;

void TZipExtractor::SetZipFileName(const QString& name)
{
    // A new name drops the open package and goes back to the first entry; the same name keeps
    // both.
    if (name != FZipFileName) {
        FPackage.reset();
        FCurrent = 0;
    }
    FZipFileName = name;
}

// Builds the package at first need, so the exceptions of its check come out of whichever operation
// runs first.
void TZipExtractor::OpenArchive()
{
    if (!FPackage) {
        FPackage = std::make_unique<TZipPackage>(FZipFileName);
        FCurrent = 0;
    }
}

// The first entry is current from the start, so a loop handles the current entry before it calls
// this. At the last entry FCurrent stays where it is.
bool TZipExtractor::GoToNextFile()
{
    OpenArchive();
    if (FCurrent + 1 >= FPackage->Entries().size())
        return false;
    ++FCurrent;
    return true;
}

// Goes through the archive twice, once to verify and once to write, so damaged data is found while
// the folder is still untouched. In the second pass a negative code gives false, while 1, a file
// that exists and may not be replaced, ends the run early and still gives true.
bool TZipExtractor::ExtractAll(const QString& destFolder)
{
    OpenArchive();
    // Every entry's data is checked before anything is written.
    char buffer[kReadChunk];
    for (const TZipEntry& entry : FPackage->Entries()) {
        if (entry.Directory)
            continue;
        auto part = FPackage->Open(entry);
        // The bytes are dropped; what counts is that Read throws on a wrong length or CRC.
        while (part->Read(buffer, kReadChunk) > 0) {
        }
    }
    FCurrent = 0;
    for (size_t i = 0; i < FPackage->Entries().size(); ++i) {
        FCurrent = i;
        const int rc = ExtractCurrentFile(destFolder);
        if (rc < 0)
            return false;
        if (rc != 0)
            break;
    }
    return true;
}

// Writes the current entry below destFolder. For ExtractAll a result of 0 means go on, 1 means
// stop without an error, and a negative one means failure; damaged data throws.
int TZipExtractor::ExtractCurrentFile(const QString& destFolder)
{
    OpenArchive();
    const TZipEntry& entry = FPackage->Entries().at(FCurrent);
    QString name = entry.Name;
    if (UzWithoutPath) {
        // Keeps what follows the last slash, so "a/b/c.txt" becomes "c.txt". Folder entries have
        // nothing to write in this mode.
        name = name.section(QLatin1Char('/'), -1);
        if (entry.Directory || name.isEmpty())
            return 0;
    }
    const QString root = QDir::cleanPath(QDir(destFolder).absolutePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The slash belongs to the test: with the root /out, the path /out2/x also begins with /out
    // but lies outside it.
    if (!target.startsWith(root + QLatin1Char('/')))
        return UNZ_PARAMERROR;
    // No folder of the target below root may be a link that leads elsewhere.
    const QString relative = target.mid(root.size() + 1);
    const QStringList segments = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walk = root;
    // This comes before mkpath, so no folder is made through a link. The last segment is the
    // target itself, so a link in its place is refused too; root is not tested.
    for (const QString& segment : segments) {
        walk += QLatin1Char('/') + segment;
        if (QFileInfo(walk).isSymLink())
            return UNZ_PARAMERROR;
    }
    const QString folder = entry.Directory ? target : QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return 0;
    if (entry.Directory)
        return 0;
    bool canOverwrite = UzOverwrite;
    if (OnUnzipFile)
        OnUnzipFile(entry.Stamp, qint64(entry.Size), qint64(entry.Packed), target, canOverwrite);
    if (!canOverwrite && QFileInfo::exists(target))
        return 1;
    // QSaveFile writes to a temporary file and puts it in place at commit. If Read throws or a
    // write fails, an existing target stays as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    auto part = FPackage->Open(entry);
    char buffer[kReadChunk];
    // The loop runs on to the 0, at which Read has checked the CRC, so commit is not reached with
    // damaged data.
    for (;;) {
        const qint64 n = part->Read(buffer, kReadChunk);
        if (OnProgress)
            OnProgress(ptUnzip, target, n);
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return -1;
        }
    }
    if (!out.commit())
        return -1;
    // Opened once more, because setFileTime needs an open file and commit has closed the other.
    // Its results are ignored, so a file system without birth times does not fail the extraction.
    QFile written(target);
    if (written.open(QIODevice::ReadWrite)) {
        written.setFileTime(entry.Stamp, QFileDevice::FileModificationTime);
        written.setFileTime(entry.Stamp, QFileDevice::FileBirthTime);
    }
    return 0;
}

} // namespace harlock
