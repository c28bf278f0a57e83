/*
 * Opens ZIP packages through minizip over Qt devices and hands out their entries, or unpacks them
 * to disk. Constructing a TPackage runs the whole directory check, so entries can be looked up and
 * opened only after every header has passed. Each opened part has a ZIP handle of its own, placed
 * by the directory position recorded during the check, and tests length and CRC once it is read to
 * its end. TMiniZip creates its package on first use and extracts through the same parts. Package
 * and part failures are thrown as EDocumentFileError, while disk failures during extraction come
 * back as return codes.
 */
#include "importkit/readers/Sorrel3ZipMcpt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>

namespace harlock::sorrel {

namespace {

// 2 GiB, that is 2147483648 bytes. The cast comes before the shift because the result does not fit
// a 32-bit int.
constexpr quint64 kDefaultMaxDeclaredTotal = quint64(2) << 30;
constexpr int kChunk = 8192;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr int kCentralHeaderSize = 46;
constexpr int kLocalHeaderSize = 30;
// CRC, packed size and size at four bytes each. The descriptor's signature is optional, so this is
// the least it can take.
constexpr int kMinDataDescriptor = 12;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflate = Z_DEFLATED;
constexpr quint16 kFlagEncrypted = 0x0001;
constexpr quint16 kFlagStrongEncryption = 0x0040;
constexpr quint16 kFlagDataDescriptor = 0x0008;
constexpr int kHostUnix = 3;
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixSymlink = 0120000;

// Shared by the whole process, hence atomic: it can be set while another thread checks a package.
std::atomic<quint64> maxDeclaredTotal{kDefaultMaxDeclaredTotal};

// The ZIP reader reads through Qt devices: a file, or bytes held in memory.
struct TIoSource {
    QString FileName;
    // Not owned. When set, it takes precedence over FileName.
    const QByteArray* Bytes = nullptr;
};

// The returned device belongs to the caller, which ends it with IoClose or delete. Name and mode
// are ignored, so Check can also call this directly for its raw device.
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

uLong IoRead(voidpf, voidpf stream, void* buf, uLong size)
{
    const qint64 n = static_cast<QIODevice*>(stream)->read(static_cast<char*>(buf), qint64(size));
    // A failed read gives -1, which would turn into a huge count as uLong; 0 reaches minizip as a
    // short read.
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
    // The end itself is a valid position: with 100 bytes, 100 passes and 101 fails. QFile would
    // accept a seek past its end, so the range is tested here.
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

// The handle keeps the address of source, so source must outlive it. The table of functions is
// copied by minizip and may be local. The name "package" only reaches IoOpen, which ignores it.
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
    return unzOpen2_64("package", &io);
}

QDateTime StampOf(const unz_file_info64& info)
{
    const tm_unz& t = info.tmu_date;
    // tm_mon counts from 0, QDate from 1. A date or time that is not valid is replaced on its own,
    // so a bad date keeps a good time.
    const QDate date(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday));
    const QTime time(int(t.tm_hour), int(t.tm_min), int(t.tm_sec));
    return QDateTime(date.isValid() ? date : QDate(1980, 1, 1), time.isValid() ? time : QTime(0, 0));
}

// Reads count bytes at pos of the device; false when they are not all there.
bool ReadAt(QIODevice& device, quint64 pos, char* into, qint64 count)
{
    // The position is compared while still unsigned; a value above the qint64 range would turn
    // negative in the cast.
    if (pos > quint64(device.size()) || !device.seek(qint64(pos)))
        return false;
    return device.read(into, count) == count;
}

// The bytes of one entry from its local header up to End, which is excluded. Entry points into the
// package's list, so that list must not grow while spans are in use.
struct TLocalSpan {
    quint64 Start = 0;
    quint64 End = 0;
    const TPackageEntry* Entry = nullptr;
};

} // namespace

quint64 TPackageLimits::MaxDeclaredTotal()
{
    return maxDeclaredTotal.load();
}

void TPackageLimits::SetMaxDeclaredTotalForTest(quint64 bytes)
{
    // Zero restores the default limit.
    maxDeclaredTotal = bytes ? bytes : kDefaultMaxDeclaredTotal;
}

// ---------------------------------------------------------------------------------------------
// TPackage

TPackage::TPackage(const QString& fileName) : FFileName(fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw EDocumentFileError(QStringLiteral("File %1 not found").arg(fileName));
    Check();
}

// The flag, not the content, decides where data comes from: empty bytes are still read as bytes,
// and the name then serves only for messages.
TPackage::TPackage(const QByteArray& bytes, const QString& fileName) : FFileName(fileName), FBytes(bytes), FInMemory(true)
{
    Check();
}

TPackage::~TPackage() = default;

// Returns the reason a name is refused, or an empty string for an acceptable one. The tests work
// on the raw bytes; the decoded text is for the messages.
QString TPackage::NameFault(const QByteArray& name)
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
    // One trailing slash marks a folder and is dropped, so "word/media/" passes, while
    // "word//media" still yields an empty segment and is refused.
    const QByteArray body = name.endsWith('/') ? name.chopped(1) : name;
    for (const QByteArray& segment : body.split('/')) {
        if (segment == "..")
            return QStringLiteral("the entry name \"%1\" leaves the package").arg(text);
        if (segment.isEmpty() || segment == ".")
            return QStringLiteral("the entry name \"%1\" is not a plain path").arg(text);
        // Refuses a colon in any segment, as in "word/a:b", not just at the second byte of the
        // name.
        if (segment.contains(':'))
            return QStringLiteral("the entry name \"%1\" holds a drive letter").arg(text);
    }
    return QString();
}

// Walks the central directory, compares each entry with its local header, then tests that the data
// ranges are disjoint. FEntries is filled in directory order. Any failure throws out of the
// constructor, so no partly checked package can be used.
void TPackage::Check()
{
    // For packages that can be read but break a rule; damaged is for headers that contradict each
    // other or cannot be read. Both throw, and the code after a call relies on their not
    // returning.
    const auto refuse = [this](const QString& why) {
        throw EDocumentFileError(QStringLiteral("The file %1 is not a safe office document: %2").arg(FFileName, why));
    };
    const auto damaged = [this] { throw EDocumentFileError(QStringLiteral("The file %1 is damaged").arg(FFileName)); };

    TIoSource source{FFileName, FInMemory ? &FBytes : nullptr};
    unzFile zip = OpenZip(source);
    if (!zip)
        throw EDocumentFileError(QStringLiteral("The file %1 is not a ZIP package").arg(FFileName));
    // Closes the handle on every way out, including the throws below. It is declared after source
    // and so is destroyed before it.
    struct TCloser {
        unzFile Zip;
        ~TCloser() { unzClose(Zip); }
    } closer{zip};

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        throw EDocumentFileError(QStringLiteral("The file %1 is not a ZIP package").arg(FFileName));
    if (global.number_entry > TPackageLimits::kMaxEntries)
        refuse(QStringLiteral("it has %1 entries, more than %2").arg(global.number_entry).arg(TPackageLimits::kMaxEntries));
    if (global.number_entry == 0)
        refuse(QStringLiteral("it has no entries"));

    // Raw central and local headers are read through a device of their own.
    std::unique_ptr<QIODevice> raw(static_cast<QIODevice*>(IoOpen(&source, nullptr, 0)));
    if (!raw)
        throw EDocumentFileError(QStringLiteral("The file %1 cannot be read").arg(FFileName));

    QSet<QString> names;
    quint64 total = 0;
    std::vector<quint64> localOffsets;
    // A ZIP name length has 16 bits, at most 65535, so a name always fits in these 65536 bytes.
    QByteArray nameBuffer(0x10000, '\0');
    int rc = unzGoToFirstFile(zip);
    for (quint64 n = 0; rc == UNZ_OK; ++n) {
        // The test above used the declared count; this one bounds the walk itself.
        if (n >= TPackageLimits::kMaxEntries)
            refuse(QStringLiteral("it has more than %1 entries").arg(TPackageLimits::kMaxEntries));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), uLong(nameBuffer.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            damaged();
        // Built from the stated length rather than up to the first NUL, so that NameFault can see
        // an embedded NUL.
        const QByteArray name(nameBuffer.constData(), qsizetype(std::min<uLong>(info.size_filename, nameBuffer.size())));
        const QString fault = NameFault(name);
        if (!fault.isEmpty())
            refuse(fault);
        TPackageEntry entry;
        entry.Name = QString::fromUtf8(name);
        entry.Size = info.uncompressed_size;
        entry.Packed = info.compressed_size;
        entry.Crc = quint32(info.crc);
        entry.Method = int(info.compression_method);
        entry.Directory = name.endsWith('/');
        entry.Stamp = StampOf(info);
        // Position and number together let TPackagePart go straight to the entry without a search
        // by name.
        entry.CentralPos = unzGetOffset64(zip);
        entry.EntryNumber = n;
        // Compares decoded names, so different bytes that decode to the same text also count as
        // duplicates. Find returns the first match and could not reach a second one.
        if (names.contains(entry.Name))
            refuse(QStringLiteral("the entry name \"%1\" occurs twice").arg(entry.Name));
        names.insert(entry.Name);
        if (info.flag & (kFlagEncrypted | kFlagStrongEncryption))
            refuse(QStringLiteral("the entry \"%1\" is encrypted").arg(entry.Name));
        // The high byte of the version is the host system, and for Unix the upper 16 bits of the
        // attributes are the file mode. Example: 0xA1FF0000 gives mode 0120777, whose type bits
        // are 0120000, a link.
        if (int(info.version >> 8) == kHostUnix && ((info.external_fa >> 16) & kUnixTypeMask) == kUnixSymlink)
            refuse(QStringLiteral("the entry \"%1\" is a symbolic link").arg(entry.Name));
        if (entry.Method != kMethodStored && entry.Method != kMethodDeflate)
            refuse(QStringLiteral("the entry \"%1\" uses compression method %2").arg(entry.Name).arg(entry.Method));
        if (entry.Method == kMethodStored && entry.Size != entry.Packed)
            damaged();
        if (entry.Directory && entry.Size != 0)
            refuse(QStringLiteral("the folder entry \"%1\" holds data").arg(entry.Name));
        total += entry.Size;
        // The size is also tested alone because the sum can wrap: a total of 10 plus a size of
        // 2^64 - 5 gives 5, which would pass the second test.
        if (entry.Size > TPackageLimits::MaxDeclaredTotal() || total > TPackageLimits::MaxDeclaredTotal())
            refuse(QStringLiteral("its parts declare more than %1 bytes").arg(TPackageLimits::MaxDeclaredTotal()));

        // The local header offset, from the central header (or its ZIP64 extra field).
        char central[kCentralHeaderSize];
        if (!ReadAt(*raw, entry.CentralPos, central, kCentralHeaderSize) ||
            qFromLittleEndian<quint32>(central) != kCentralSignature)
            damaged();
        quint64 offset = qFromLittleEndian<quint32>(central + 42);
        // This value means that the real offset is in the ZIP64 extra field, which follows the
        // fixed header and the name.
        if (offset == 0xffffffffu) {
            const quint16 extraLength = qFromLittleEndian<quint16>(central + 30);
            QByteArray extra(extraLength, '\0');
            if (!ReadAt(*raw, entry.CentralPos + kCentralHeaderSize + info.size_filename, extra.data(), extraLength))
                damaged();
            bool found = false;
            for (int at = 0; at + 4 <= extra.size() && !found;) {
                const quint16 id = qFromLittleEndian<quint16>(extra.constData() + at);
                const quint16 size = qFromLittleEndian<quint16>(extra.constData() + at + 2);
                // A record that claims more bytes than remain ends the search; without a usable
                // offset the package counts as damaged.
                if (at + 4 + size > extra.size())
                    break;
                if (id == kZip64ExtraId) {
                    // The ZIP64 record holds only the values whose 32-bit fields are all ones, in
                    // the order size, packed size, offset. With both sizes present the offset
                    // starts 16 bytes in and the record needs at least 24 bytes; with neither, it
                    // starts at once.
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
        // Both headers must tell the same story, or a reader going by the local one would treat
        // the data differently.
        if (localMethod != entry.Method || (localFlags & (kFlagEncrypted | kFlagStrongEncryption)))
            damaged();
        // With a data descriptor the sizes follow the data and the local header may hold zeros, so
        // there is nothing to compare. All ones stands for a ZIP64 size and is passed over.
        if (!(localFlags & kFlagDataDescriptor)) {
            const quint32 localPacked = qFromLittleEndian<quint32>(local + 18);
            const quint32 localSize = qFromLittleEndian<quint32>(local + 22);
            if ((localPacked != 0xffffffffu && localPacked != entry.Packed) ||
                (localSize != 0xffffffffu && localSize != entry.Size))
                damaged();
        }
        FEntries.push_back(entry);
        // Offsets are stored in pairs: entry i has its start at 2 * i and its end at 2 * i + 1.
        localOffsets.push_back(offset);
        // Name and extra lengths come from the local header, as its extra field may differ in
        // length from the central one.
        const quint64 headerEnd = offset + kLocalHeaderSize + qFromLittleEndian<quint16>(local + 26) +
                                  qFromLittleEndian<quint16>(local + 28);
        // Example: offset 0, a name of 8 bytes, no extra field, 100 packed bytes and a descriptor
        // end at 30 + 8 + 100 + 12 = 150.
        localOffsets.push_back(headerEnd + entry.Packed + ((localFlags & kFlagDataDescriptor) ? kMinDataDescriptor : 0));
        rc = unzGoToNextFile(zip);
    }
    // Any other code means the walk broke off at a header that could not be read.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        damaged();
    if (FEntries.size() != global.number_entry)
        damaged();

    // Local data must not overlap and must end before the central directory.
    std::vector<TLocalSpan> spans;
    // Built only after the walk, since the spans point into FEntries and adding entries could move
    // them.
    for (size_t i = 0; i < FEntries.size(); ++i)
        spans.push_back({localOffsets[2 * i], localOffsets[2 * i + 1], &FEntries[i]});
    std::sort(spans.begin(), spans.end(), [](const TLocalSpan& a, const TLocalSpan& b) { return a.Start < b.Start; });
    quint64 centralStart = ~quint64(0);
    for (const TPackageEntry& e : FEntries)
        centralStart = std::min(centralStart, e.CentralPos);
    for (size_t i = 0; i < spans.size(); ++i) {
        // After sorting by start, comparing neighbours is enough. Ranges may touch, as with an end
        // of 150 and a start of 150, but two entries sharing one local header are refused.
        if ((i > 0 && spans[i].Start < spans[i - 1].End) || spans[i].End > centralStart)
            refuse(QStringLiteral("the data of the entry \"%1\" overlaps another entry").arg(spans[i].Entry->Name));
    }
}

// Exact, case-sensitive match; folder names keep their trailing slash. The pointer refers to the
// package's own list, so it must not outlive the package.
const TPackageEntry* TPackage::Find(const QString& name) const
{
    for (const TPackageEntry& e : FEntries)
        if (e.Name == name)
            return &e;
    return nullptr;
}

std::unique_ptr<TPackagePart> TPackage::Open(const QString& name) const
{
    const TPackageEntry* entry = Find(name);
    // A folder entry has no data to read and is reported like a missing part.
    if (!entry || entry->Directory)
        throw EDocumentFileError(QStringLiteral("The file %1 has no part %2").arg(FFileName, name));
    return Open(*entry);
}

std::unique_ptr<TPackagePart> TPackage::Open(const TPackageEntry& entry) const
{
    return std::unique_ptr<TPackagePart>(new TPackagePart(*this, entry));
}

// Resolves a target against the folder of base. "word/document.xml" with "../media/a.png" drops
// the file name, then "word", and gives "media/a.png". An empty result means there is no such
// place inside the package.
QString TPackage::ResolveTarget(const QString& base, const QString& target)
{
    if (target.isEmpty() || target.contains(QLatin1Char('\\')) || target.contains(QChar(0)) ||
        target.contains(QLatin1Char(':')))
        return QString();
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = base.split(QLatin1Char('/'));
        // Drops the file name of base. Splitting an empty base still gives one empty string, so
        // there is something to remove.
        parts.removeLast();
    }
    for (const QString& segment : target.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // The path would climb above the package root.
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
// TPackagePart

struct TPackagePart::TState {
    // Kept in the heap-allocated state because the ZIP handle holds its address for as long as it
    // is open.
    TIoSource Source;
    unzFile Zip = nullptr;
    // True while an entry is open in the handle. Read closes the entry itself at the end, and the
    // destructor must not close it again.
    bool Open = false;
    ~TState()
    {
        if (Zip) {
            if (Open)
                unzCloseCurrentFile(Zip);
            unzClose(Zip);
        }
    }
};

TPackagePart::TPackagePart(const TPackage& package, const TPackageEntry& entry)
    : FState(std::make_unique<TState>()), FEntry(entry), FFileName(package.FFileName)
{
    // For a package in memory this points at the package's bytes, so the package must outlive the
    // part.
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

TPackagePart::~TPackagePart() = default;

void TPackagePart::Damaged() const
{
    throw EDocumentFileError(QStringLiteral("The file %1 is damaged").arg(FFileName));
}

// Returns the number of bytes read, or 0 at the end, and throws on damage. The final check runs in
// the call after the last byte, so a caller must read until 0 to have the data verified.
qint64 TPackagePart::Read(char* data, qint64 max)
{
    if (FDone || max <= 0)
        return 0;
    // Cannot wrap, as no read asks for more than is left.
    const quint64 left = FEntry.Size - FRead;
    if (left == 0) {
        // The declared size is reached: the data must end here and its CRC match.
        char probe;
        // Data that runs past the declared size yields a byte or an error here. minizip reports a
        // CRC mismatch when the entry is closed.
        const int extra = unzReadCurrentFile(FState->Zip, &probe, 1);
        const int closed = unzCloseCurrentFile(FState->Zip);
        FState->Open = false;
        FDone = true;
        if (extra != 0 || closed != UNZ_OK)
            Damaged();
        return 0;
    }
    // The cap of 1 GiB keeps the count within unsigned and the result within int.
    const unsigned want = unsigned(std::min<quint64>({left, quint64(max), quint64(1) << 30}));
    const int n = unzReadCurrentFile(FState->Zip, data, want);
    // Zero bytes here also means damage, since the declared size has not been reached.
    if (n <= 0) {
        FDone = true;
        Damaged();
    }
    FRead += quint64(n);
    return n;
}

// Expects a part that has not been read from: the buffer has the full size, and an earlier partial
// read would leave it short and end in Damaged.
QByteArray TPackagePart::ReadAll()
{
    if (FEntry.Size > quint64(std::numeric_limits<int>::max()))
        throw EDocumentFileError(QStringLiteral("The part %1 of the file %2 is too large").arg(FEntry.Name, FFileName));
    QByteArray all(qsizetype(FEntry.Size), Qt::Uninitialized);
    qsizetype at = 0;
    while (at < all.size()) {
        const qint64 n = Read(all.data() + at, all.size() - at);
        if (n <= 0)
            Damaged();
        at += n;
    }
    char end;
    // With nothing left this stores no byte but triggers the length and CRC check, also for an
    // empty part whose loop above never ran.
    Read(&end, 1);
    return all;
}

// ---------------------------------------------------------------------------------------------
// TMiniZip

TMiniZip::TMiniZip() = default;
TMiniZip::~TMiniZip() = default;

void TMiniZip::SetZipFileName(const QString& name)
{
    // Setting the same name again keeps the open package and the current position.
    if (name != FZipFileName) {
        FPackage.reset();
        FCurrent = 0;
    }
    FZipFileName = name;
}

void TMiniZip::OpenArchive()
{
    if (!FPackage) {
        FPackage = std::make_unique<TPackage>(FZipFileName);
        FCurrent = 0;
    }
}

bool TMiniZip::GoToNextFile()
{
    OpenArchive();
    // Stays on the last entry when there is no next one. A checked package has at least one entry.
    if (FCurrent + 1 >= FPackage->Entries().size())
        return false;
    ++FCurrent;
    return true;
}

bool TMiniZip::ExtractAll(const QString& destFolder)
{
    OpenArchive();
    // Every entry's data is checked before anything is written.
    char buffer[kChunk];
    for (const TPackageEntry& entry : FPackage->Entries()) {
        if (entry.Directory)
            continue;
        auto part = FPackage->Open(entry);
        // Reading on to 0 is what triggers the CRC check; a damaged entry throws here, before the
        // first file is written.
        while (part->Read(buffer, kChunk) > 0) {
        }
    }
    FCurrent = 0;
    for (size_t i = 0; i < FPackage->Entries().size(); ++i) {
        FCurrent = i;
        const int rc = ExtractCurrentFile(destFolder);
        // A negative code fails the run. A positive one, an existing file that may not be
        // replaced, ends it early but still returns true.
        if (rc < 0)
            return false;
        if (rc != 0)
            break;
    }
    return true;
}

// Returns 0 when the entry was written or passed over, 1 when the target exists and may not be
// overwritten, and a negative code for a refused path or a failed write.
int TMiniZip::ExtractCurrentFile(const QString& destFolder)
{
    OpenArchive();
    const TPackageEntry& entry = FPackage->Entries().at(FCurrent);
    QString name = entry.Name;
    if (UzWithoutPath) {
        // "word/media/a.png" becomes "a.png". Folder entries have nothing left to create and are
        // passed over.
        name = name.section(QLatin1Char('/'), -1);
        if (entry.Directory || name.isEmpty())
            return 0;
    }
    const QString root = QDir::cleanPath(QDir(destFolder).absolutePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The slash in the comparison matters: with root "/out", a target "/out2/x" would otherwise
    // count as inside.
    if (!target.startsWith(root + QLatin1Char('/')))
        return UNZ_PARAMERROR;
    // No folder of the target below root may be a link that leads elsewhere.
    const QString relative = target.mid(root.size() + 1);
    const QStringList segments = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walk = root;
    // Tests each prefix in turn, "/out/word" and then "/out/word/a.png", before mkpath, which
    // would follow such a link.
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
    // Called before the test for an existing file, so it also hears of entries that then return 1.
    if (OnUnzipFile)
        OnUnzipFile(entry.Stamp, qint64(entry.Size), qint64(entry.Packed), target, canOverwrite);
    if (!canOverwrite && QFileInfo::exists(target))
        return 1;
    // Writes to a temporary file that replaces the target on commit. If Read throws on damaged
    // data, an existing target stays as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    auto part = FPackage->Open(entry);
    char buffer[kChunk];
    for (;;) {
        const qint64 n = part->Read(buffer, kChunk);
        // Also called with 0 once the data has ended, before the file is committed.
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
    QFile written(target);
    // Opened only after the commit, when the target is the new file. ReadWrite is needed because
    // WriteOnly would truncate it. Failing to set the times does not fail the extraction.
    if (written.open(QIODevice::ReadWrite)) {
        written.setFileTime(entry.Stamp, QFileDevice::FileModificationTime);
        written.setFileTime(entry.Stamp, QFileDevice::FileBirthTime);
    }
    return 0;
}

} // namespace harlock::sorrel
