#pragma once

// Zip archives: writing files into one (deflated on several threads when large), and
// reading one that is checked as a whole before any entry is read. The reader refuses
// names that leave the archive, duplicates, symbolic links, encrypted entries, methods
// other than stored and deflated, too many entries or too large declared sizes, and local
// data that overlaps; entries open as inflating streams that never yield more than their
// declared size and check their CRC at the end.

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace harlock {

// A zip archive that cannot be read or written; the message names the file.
class EZipError : public Exception {
public:
    using Exception::Exception;
};

// An archive that is no zip, is not safe to read, or is damaged; the message names the file.
class EZipPackageError : public Exception {
public:
    using Exception::Exception;
};

// Writes archive as a zip holding the one file source under its file name.
void ZipSingleFile(const QString& source, const QString& archive);
// Whether file is a zip archive with at least one entry.
bool IsZipArchive(const QString& file);
// Extracts the first entry of archive into target.
void UnzipFirstEntry(const QString& archive, const QString& target);

enum PrgsType : int { ptZip, ptUnzip, ptZipStart, ptZipping };

// Progress of a zip run: its kind, the file (source or target), a byte count (the whole
// size at ptZipStart, the chunk's otherwise, 0 at the end of an entry).
using TZipProgressEvent = std::function<void(PrgsType type, const QString& fileName, qint64 size)>;

// Writes files into a new zip archive (deflate, level 9, or stored).
class TZipWriter {
public:
    static constexpr int kBufferSize = 8192;
    static constexpr int kLevel = 9;

    TZipWriter();
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    QString FileName() const { return FFileName; }
    // Another name closes an open archive first.
    void SetFileName(const QString& value);
    // Opens a new archive on FileName when none is open (the file is created or truncated).
    void OpenZip();
    bool IsOpen() const { return FZipHandle != nullptr; }
    // Adds sourceFile under nameInZip, deflated, or stored as it is with no extra field;
    // 0 on success, -1 or minizip's error otherwise.
    int AddFile(const QString& sourceFile, const QString& nameInZip, bool stored = false);
    // Adds the finished staging file of a TDeflatingFile under nameInZip, its bytes as they
    // are; 0 on success, -1 or minizip's error otherwise.
    int AddDeflated(const QString& stagingFile, const QString& nameInZip, qint64 rawSize, quint32 crc);
    // Closes the archive (central directory written); minizip's result, 0 when none was open.
    int Close();

    TZipProgressEvent OnProgress;

private:
    int AddLargeFile(QFile& in, const QString& sourceFile, const QByteArray& entry, const void* fileInfo,
                     qint64 size);

    QString FFileName;
    void* FZipHandle = nullptr;
    std::vector<char> FBuffer;
};

// A zip entry deflated while it is written, so that its compression runs beside the work
// that makes its bytes: chunks of 1 MB deflated on worker threads as large files are (each
// primed with the 32 KB before it, ended by a sync flush, the last one finishing the
// stream) go in order into a staging file, which TZipWriter::AddDeflated copies into an
// archive. The chunks in flight are bounded: memory stays flat.
class TDeflatingFile : public QIODevice {
public:
    explicit TDeflatingFile(const QString& stagingPath);
    // Waits for the chunks in flight; an unfinished stream stays unfinished.
    ~TDeflatingFile() override;

    // Creates the staging file for writing.
    bool Open();
    // Deflates the rest and ends the stream; false when a chunk or the staging file failed
    // (errorString says why). Not last: the stream ends with a sync flush, so that it can
    // be spliced into another one.
    bool Finish(bool last = true);
    // Ends the chunk being filled and appends the staging file of a stream finished as not
    // last, of rawSize bytes with their crc.
    bool Splice(const QString& stagingFile, qint64 rawSize, quint32 crc);
    bool isSequential() const override { return true; }
    QString StagingPath() const;
    qint64 RawSize() const;
    quint32 Crc() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct TState;
    std::unique_ptr<TState> d;
};

struct TZipEntry {
    QString Name;           // as stored, "/" separated
    quint64 Size = 0;       // declared uncompressed size
    quint64 Packed = 0;     // compressed size
    quint32 Crc = 0;
    int Method = 0;         // 0 stored, 8 deflate
    bool Directory = false; // the name ends with "/"
    QDateTime Stamp;        // stored date, local time
    quint64 CentralPos = 0; // place of the entry in the central directory
    quint64 EntryNumber = 0;
};

// Limits of a checked archive. The declared total can be lowered for tests.
struct TZipLimits {
    static constexpr quint64 kMaxEntries = 65535;
    static quint64 MaxDeclaredTotal(); // 2 GiB unless lowered
    static void SetMaxDeclaredTotalForTest(quint64 bytes); // 0 restores the default
};

class TZipPackage;

// One entry of a checked archive, inflated while read.
class TZipPart {
public:
    ~TZipPart();
    TZipPart(const TZipPart&) = delete;
    TZipPart& operator=(const TZipPart&) = delete;

    // Up to max bytes; 0 at the end. A read past the declared size, a short entry or a
    // CRC mismatch raise "The file %s is damaged".
    qint64 Read(char* data, qint64 max);
    QByteArray ReadAll();
    const TZipEntry& Entry() const { return FEntry; }

private:
    friend class TZipPackage;
    TZipPart(const TZipPackage& package, const TZipEntry& entry);
    void Damaged() const;

    struct TState;
    std::unique_ptr<TState> FState;
    TZipEntry FEntry;
    QString FFileName;
    quint64 FRead = 0;
    bool FDone = false;
};

// A checked archive over a file or over bytes held in memory.
class TZipPackage {
public:
    // Opens and checks the file; raises EZipPackageError when it is no zip or unsafe.
    explicit TZipPackage(const QString& fileName);
    // The same over bytes (fileName names them in messages).
    TZipPackage(const QByteArray& bytes, const QString& fileName);
    ~TZipPackage();
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    const QString& FileName() const { return FFileName; }
    const std::vector<TZipEntry>& Entries() const { return FEntries; }
    // The entry of a relative name ("xl/workbook.xml"), or nullptr.
    const TZipEntry* Find(const QString& name) const;
    // Raises EZipPackageError "... has no part %s" when there is no such file entry.
    std::unique_ptr<TZipPart> Open(const QString& name) const;
    std::unique_ptr<TZipPart> Open(const TZipEntry& entry) const;

    // Resolves target against the folder of base ("xl/workbook.xml" + "worksheets/s.xml"
    // gives "xl/worksheets/s.xml"; a rooted "/xl/x.xml" is taken from the archive root).
    // Empty when the result would leave the archive.
    static QString ResolveTarget(const QString& base, const QString& target);
    // Why a stored name is refused, or empty when it is acceptable.
    static QString NameFault(const QByteArray& name);

private:
    friend class TZipPart;
    void Check();

    QString FFileName;
    QByteArray FBytes;
    bool FInMemory = false;
    std::vector<TZipEntry> FEntries;
};

// Extracts a checked archive below a caller's folder.
class TZipExtractor {
public:
    // LastWriteTime, uncompressed_size, compressed_size, DestFilename, CanOverwrite.
    using TUnzipFileEvent = std::function<void(const QDateTime&, qint64, qint64, const QString&, bool&)>;

    TZipExtractor();
    ~TZipExtractor();

    bool UzWithoutPath = false;
    bool UzOverwrite = true;
    TZipProgressEvent OnProgress;
    TUnzipFileEvent OnUnzipFile;

    const QString& ZipFileName() const { return FZipFileName; }
    // A different name closes the open archive.
    void SetZipFileName(const QString& name);

    // Checks the archive and every entry's data, then extracts every entry below
    // destFolder. A refused or damaged archive raises EZipPackageError and writes
    // nothing. False when a target could not be written.
    bool ExtractAll(const QString& destFolder);
    // Extracts the current entry (the first after opening): 0 on success, 1 when an
    // existing file was not to be overwritten, negative on a write error. Raises
    // EZipPackageError on a refused archive or damaged data (the target is removed).
    int ExtractCurrentFile(const QString& destFolder);
    // Moves to the next entry; false after the last.
    bool GoToNextFile();

private:
    void OpenArchive();

    QString FZipFileName;
    std::unique_ptr<TZipPackage> FPackage;
    size_t FCurrent = 0;
};

} // namespace harlock
