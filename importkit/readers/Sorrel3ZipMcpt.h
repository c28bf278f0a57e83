#pragma once

// Office packages (ZIP archives of XML parts) read in place. A package is checked as a
// whole before any part is read: names stay inside the package, no duplicates, no
// symlinks or encrypted entries, only stored and deflated data, bounded entry count and
// declared size, local data that does not overlap. Parts open as inflating streams that
// never yield more than their declared size and check their CRC at the end.

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock::sorrel {

// A package that is no ZIP, is not safe to read, or is damaged; the message names the file.
class EDocumentFileError : public Exception {
public:
    using Exception::Exception;
};

struct TPackageEntry {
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

// Limits of a package. The declared total can be lowered for tests.
struct TPackageLimits {
    static constexpr quint64 kMaxEntries = 65535;
    static quint64 MaxDeclaredTotal(); // 2 GiB unless lowered
    static void SetMaxDeclaredTotalForTest(quint64 bytes); // 0 restores the default
};

class TPackage;

// One part, inflated while read.
class TPackagePart {
public:
    ~TPackagePart();
    TPackagePart(const TPackagePart&) = delete;
    TPackagePart& operator=(const TPackagePart&) = delete;

    // Up to max bytes; 0 at the end. A read past the declared size, a short part or a
    // CRC mismatch raise "The file %s is damaged".
    qint64 Read(char* data, qint64 max);
    QByteArray ReadAll();
    const TPackageEntry& Entry() const { return FEntry; }

private:
    friend class TPackage;
    TPackagePart(const TPackage& package, const TPackageEntry& entry);
    void Damaged() const;

    struct TState;
    std::unique_ptr<TState> FState;
    TPackageEntry FEntry;
    QString FFileName;
    quint64 FRead = 0;
    bool FDone = false;
};

// A checked package over a file or over bytes held in memory.
class TPackage {
public:
    // Opens and checks the file; raises EDocumentFileError when it is no ZIP or unsafe.
    explicit TPackage(const QString& fileName);
    // The same over bytes (fileName names them in messages).
    TPackage(const QByteArray& bytes, const QString& fileName);
    ~TPackage();
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    const QString& FileName() const { return FFileName; }
    const std::vector<TPackageEntry>& Entries() const { return FEntries; }
    // The entry of a relative name ("xl/workbook.xml"), or nullptr.
    const TPackageEntry* Find(const QString& name) const;
    // Raises EDocumentFileError "... has no part %s" when there is no such file entry.
    std::unique_ptr<TPackagePart> Open(const QString& name) const;
    std::unique_ptr<TPackagePart> Open(const TPackageEntry& entry) const;

    // Resolves target against the folder of base ("xl/workbook.xml" + "worksheets/s.xml"
    // gives "xl/worksheets/s.xml"; a rooted "/xl/x.xml" is taken from the package root).
    // Empty when the result would leave the package.
    static QString ResolveTarget(const QString& base, const QString& target);
    // Why a stored name is refused, or empty when it is acceptable.
    static QString NameFault(const QByteArray& name);

private:
    friend class TPackagePart;
    void Check();

    QString FFileName;
    QByteArray FBytes;
    bool FInMemory = false;
    std::vector<TPackageEntry> FEntries;
};

enum PrgsType { ptZip, ptUnzip, ptZipStart, ptZipping };

// The unzip component: extracts a checked package below a caller's folder.
class TMiniZip {
public:
    // ProgrType, Filename (the target), byte count of the chunk (0 at the end of an entry).
    using TPrgsEvent = std::function<void(PrgsType, const QString&, qint64)>;
    // LastWriteTime, uncompressed_size, compressed_size, DestFilename, CanOverwrite.
    using TUnzipFileEvent = std::function<void(const QDateTime&, qint64, qint64, const QString&, bool&)>;

    TMiniZip();
    ~TMiniZip();

    bool UzWithoutPath = false;
    bool UzOverwrite = true;
    TPrgsEvent OnProgress;
    TUnzipFileEvent OnUnzipFile;

    const QString& ZipFileName() const { return FZipFileName; }
    // A different name closes the open package.
    void SetZipFileName(const QString& name);

    // Checks the package and every entry's data, then extracts every entry below
    // destFolder. A refused or damaged package raises EDocumentFileError and writes
    // nothing. False when a target could not be written.
    bool ExtractAll(const QString& destFolder);
    // Extracts the current entry (the first after opening): 0 on success, 1 when an
    // existing file was not to be overwritten, negative on a write error. Raises
    // EDocumentFileError on a refused package or damaged data (the target is removed).
    int ExtractCurrentFile(const QString& destFolder);
    // Moves to the next entry; false after the last.
    bool GoToNextFile();

private:
    void OpenArchive();

    QString FZipFileName;
    std::unique_ptr<TPackage> FPackage;
    size_t FCurrent = 0;
};

} // namespace harlock::sorrel
