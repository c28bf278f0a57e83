#include "exportkit/Halvane4ZipMcpt.h"

#include "platform/RuntimeDir.h"

#include "exportkit/Halvane4.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4Office.h"
#include "foundation/util/ZipFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QUuid>

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace harlock {

namespace halvanezip {

// ---------------------------------------------------------------- XML writer

void TByteBuffer::Grow(qsizetype n)
{
    constexpr qsizetype kMinimum = 4096;
    const qsizetype capacity = std::max({FSize + n, 2 * FCapacity, kMinimum});
    auto data = std::make_unique<char[]>(size_t(capacity));
    if (FSize > 0)
        std::memcpy(data.get(), FData.get(), size_t(FSize));
    FData = std::move(data);
    FCapacity = capacity;
}

void AppendUtf8(TByteBuffer& out, QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    // Three bytes at most for each UTF-16 unit (a surrogate pair takes four for two).
    char* const start = out.Room(3 * n);
    char* p = start;
    const char16_t* u = text.utf16();
    qsizetype i = 0;
    while (i < n && u[i] < 0x80)
        *p++ = char(u[i++]);
    if (i < n) {
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        p = encoder.appendToBuffer(p, text.sliced(i));
    }
    out.Commit(p - start);
}

void TXmlPiece::AppendTo(TByteBuffer& out) const
{
    switch (FKind) {
    case kBytes:
        out.Append(FBytes);
        break;
    case kLatin1: {
        qsizetype i = 0;
        while (i < FBytes.size() && uchar(FBytes[i]) < 0x80)
            ++i;
        out.Append(FBytes.first(i));
        for (; i < FBytes.size(); ++i) {
            const uchar c = uchar(FBytes[i]);
            if (c < 0x80) {
                out.Append(char(c));
            } else {
                out.Append(char(0xC0 | (c >> 6)));
                out.Append(char(0x80 | (c & 0x3F)));
            }
        }
        break;
    }
    case kText:
        AppendUtf8(out, FText);
        break;
    }
}

TQXMLWriter::TQXMLWriter(QIODevice* stream, TMode mode) : FStream(stream), FMode(mode)
{
    if (mode == Buffered)
        FBuffer.Reserve(kBlockSize + kBlockSize / 4);
}

TQXMLWriter::~TQXMLWriter()
{
    try {
        Flush();
    } catch (const std::exception&) {
        // The stream keeps its error; the owner that checks it reports it.
    }
}

QIODevice* TQXMLWriter::Stream()
{
    Flush();
    return FStream;
}

void TQXMLWriter::SetStream(QIODevice* stream)
{
    Flush();
    FStream = stream;
}

qint64 TQXMLWriter::Pos() const
{
    return (FStream ? FStream->pos() : 0) + FBuffer.Size();
}

void TQXMLWriter::Flush()
{
    if (!FStream) {
        FBuffer.Clear();
        return;
    }
    if (!FBuffer.IsEmpty()) {
        const qint64 n = FBuffer.Size();
        const bool written = FStream->write(FBuffer.Data(), n) == n;
        FBuffer.Clear();
        if (!written)
            throw EHalvaneError(WriteErrorText(FStream));
    }
    // A file's own buffer goes on to the file, so that a full disk is seen here.
    auto* file = FMode == Buffered ? qobject_cast<QFileDevice*>(FStream) : nullptr;
    if (file && file->isOpen() && (!file->flush() || file->error() != QFileDevice::NoError))
        throw EHalvaneError(WriteErrorText(FStream));
}

void TQXMLWriter::Open(TXmlPiece name)
{
    if (FStack.Count() > 0 && FStack.StartTagOpen)
        FBuffer.Append('>');
    FBuffer.Append('<');
    const qsizetype at = FBuffer.Size();
    name.AppendTo(FBuffer);
    FStack.Push(QByteArrayView(FBuffer.Data() + at, FBuffer.Size() - at));
}

void TQXMLWriter::Close(bool lineBreak)
{
    if (FStack.StartTagOpen) {
        FBuffer.Append("/>", 2);
    } else {
        FBuffer.Append("</", 2);
        FBuffer.Append(FStack.Peek());
        FBuffer.Append('>');
    }
    FStack.Drop();
    if (lineBreak)
        FBuffer.Append("\r\n", 2);
}

template <typename L>
void TQXMLWriter::AppendAttributes(const L& names, const L& values, bool startTagForm)
{
    const qsizetype n = std::min(qsizetype(names.size()), qsizetype(values.size()));
    if (startTagForm && n > 0)
        FBuffer.Append(' ');
    auto name = names.begin();
    auto value = values.begin();
    for (qsizetype i = 0; i < n; ++i, ++name, ++value) {
        if (!startTagForm)
            FBuffer.Append(' ');
        TXmlPiece(*name).AppendTo(FBuffer);
        FBuffer.Append("=\"", 2);
        TXmlPiece(*value).AppendTo(FBuffer);
        if (startTagForm)
            FBuffer.Append("\" ", 2);
        else
            FBuffer.Append('"');
    }
}

void TQXMLWriter::WriteDeclaration(const QString& version, const QString& encoding, const QString& standalone)
{
    FBuffer.Append("<?xml ");
    if (!version.isEmpty()) {
        FBuffer.Append("version=\"");
        AppendUtf8(FBuffer, version);
        FBuffer.Append("\" ");
    }
    if (!encoding.isEmpty()) {
        FBuffer.Append("encoding=\"");
        AppendUtf8(FBuffer, encoding);
        FBuffer.Append("\" ");
    }
    if (!standalone.isEmpty()) {
        FBuffer.Append("standalone=\"");
        AppendUtf8(FBuffer, standalone);
        FBuffer.Append("\" ");
    }
    FBuffer.Append("?>\r\n");
    Done();
}

void TQXMLWriter::OpenElement(TXmlPiece name)
{
    Open(name);
    Done();
}

void TQXMLWriter::WriteAttribute(TXmlPiece name, TXmlPiece value)
{
    FBuffer.Append(' ');
    name.AppendTo(FBuffer);
    FBuffer.Append("=\"", 2);
    value.AppendTo(FBuffer);
    FBuffer.Append('"');
    Done();
}

void TQXMLWriter::OpenElementWithAttributes(TXmlPiece name, std::initializer_list<TXmlPiece> names,
                                            std::initializer_list<TXmlPiece> values)
{
    Open(name);
    AppendAttributes(names, values, false);
    Done();
}

void TQXMLWriter::OpenElementWithAttributes(TXmlPiece name, const QStringList& names, const QStringList& values)
{
    Open(name);
    AppendAttributes(names, values, false);
    Done();
}

void TQXMLWriter::CloseElement(bool lineBreak)
{
    Close(lineBreak);
    Done();
}

void TQXMLWriter::WriteElement(TXmlPiece name, std::initializer_list<TXmlPiece> names,
                               std::initializer_list<TXmlPiece> values, TXmlPiece text)
{
    Open(name);
    AppendAttributes(names, values, false);
    if (!text.IsEmpty()) {
        FStack.StartTagOpen = false;
        FBuffer.Append('>');
        text.AppendTo(FBuffer);
    }
    Close(true);
    Done();
}

void TQXMLWriter::WriteEmptyElement(TXmlPiece name, std::initializer_list<TXmlPiece> names,
                                    std::initializer_list<TXmlPiece> values)
{
    Open(name);
    AppendAttributes(names, values, false);
    Close(true);
    Done();
}

void TQXMLWriter::WriteEmptyElement(TXmlPiece name, const QStringList& names, const QStringList& values)
{
    Open(name);
    AppendAttributes(names, values, false);
    Close(true);
    Done();
}

void TQXMLWriter::WriteTextElement(TXmlPiece name, TXmlPiece text)
{
    WriteElement(name, {}, {}, text);
}

template <typename L>
void TQXMLWriter::WriteStartTagOf(TXmlPiece name, TXmlPiece text, const L& names, const L& values)
{
    FBuffer.Append('<');
    name.AppendTo(FBuffer);
    AppendAttributes(names, values, true);
    FBuffer.Append('>');
    text.AppendTo(FBuffer);
    Done();
}

void TQXMLWriter::WriteStartTag(TXmlPiece name, TXmlPiece text, std::initializer_list<TXmlPiece> names,
                                std::initializer_list<TXmlPiece> values)
{
    WriteStartTagOf(name, text, names, values);
}

void TQXMLWriter::WriteStartTag(TXmlPiece name, TXmlPiece text, const QStringList& names, const QStringList& values)
{
    WriteStartTagOf(name, text, names, values);
}

void TQXMLWriter::WriteEndTag(TXmlPiece name, bool lineBreak)
{
    FBuffer.Append("</", 2);
    name.AppendTo(FBuffer);
    FBuffer.Append('>');
    if (lineBreak)
        FBuffer.Append("\r\n", 2);
    Done();
}

template <typename L>
void TQXMLWriter::WriteFullElementOf(TXmlPiece name, TXmlPiece text, const L& names, const L& values)
{
    FBuffer.Append('<');
    const qsizetype at = FBuffer.Size();
    name.AppendTo(FBuffer);
    const qsizetype length = FBuffer.Size() - at;
    AppendAttributes(names, values, true);
    if (!text.IsEmpty()) {
        FBuffer.Append('>');
        text.AppendTo(FBuffer);
        FBuffer.Append("</", 2);
        FBuffer.AppendOwn(at, length);
        FBuffer.Append('>');
    } else {
        FBuffer.Append("/>", 2);
    }
    Done();
}

void TQXMLWriter::WriteFullElement(TXmlPiece name, TXmlPiece text, std::initializer_list<TXmlPiece> names,
                                   std::initializer_list<TXmlPiece> values)
{
    WriteFullElementOf(name, text, names, values);
}

void TQXMLWriter::WriteFullElement(TXmlPiece name, TXmlPiece text, const QStringList& names,
                                   const QStringList& values)
{
    WriteFullElementOf(name, text, names, values);
}

void TQXMLWriter::WriteRaw(TXmlPiece text)
{
    text.AppendTo(FBuffer);
    Done();
}

void TQXMLWriter::WriteRawLine(TXmlPiece text)
{
    text.AppendTo(FBuffer);
    FBuffer.Append("\r\n", 2);
    Done();
}

} // namespace halvanezip

// ---------------------------------------------------------------- package folder

namespace {

// A minizip result as text: the system's reason for ZIP_ERRNO.
QString zipErrorText(int rc, int systemError)
{
    if (rc == ZIP_ERRNO && systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return QStringLiteral("error %1").arg(rc);
}

std::mutex& packageLock()
{
    static std::mutex lock;
    return lock;
}

// The package folders this process made and has not removed yet.
std::vector<QString>& packageFolders()
{
    static std::vector<QString> folders;
    return folders;
}

// The finished deflated parts by their clean absolute paths: their sizes and CRCs.
struct TDeflatedPart {
    qint64 RawSize = 0;
    quint32 Crc = 0;
    bool Last = true; // the stream is finished; otherwise it is a piece to splice
};
std::map<QString, TDeflatedPart>& deflatedParts()
{
    static std::map<QString, TDeflatedPart> parts;
    return parts;
}

// Forgets the deflated parts inside folder.
void forgetDeflatedParts(const QString& folder)
{
    std::lock_guard<std::mutex> guard(packageLock());
    auto& parts = deflatedParts();
    for (auto it = parts.begin(); it != parts.end();)
        it = it->first.startsWith(folder + QLatin1Char('/')) ? parts.erase(it) : std::next(it);
}

bool deflatedPart(const QString& path, TDeflatedPart& part)
{
    std::lock_guard<std::mutex> guard(packageLock());
    const auto it = deflatedParts().find(path);
    if (it == deflatedParts().end())
        return false;
    part = it->second;
    return true;
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool isLink(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    return ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool existsNoFollow(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    return ::lstat(name.constData(), &st) == 0;
}

// The package folder that holds path (path itself or an ancestor), reached without a
// symbolic link on the way; empty when none.
QString owningPackageFolder(const QString& path)
{
    std::lock_guard<std::mutex> guard(packageLock());
    for (const QString& root : packageFolders()) {
        if (path != root && !path.startsWith(root + QLatin1Char('/')))
            continue;
        if (isLink(root))
            return QString();
        // Every folder between the root and path must be a real folder.
        const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString walk = root;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            walk += QLatin1Char('/') + parts[i];
            if (isLink(walk))
                return QString();
        }
        return root;
    }
    return QString();
}

void forgetPackageFolder(const QString& root)
{
    std::lock_guard<std::mutex> guard(packageLock());
    auto& folders = packageFolders();
    folders.erase(std::remove(folders.begin(), folders.end(), root), folders.end());
}

bool deleteTree(const QString& path, bool clearAttributes, bool stopOnFailure, bool removeFolder)
{
    bool result = true;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString full = entry.absoluteFilePath();
        bool ok;
        if (isLink(full)) {
            // The link goes, never its target.
            ok = ::unlink(QFile::encodeName(full).constData()) == 0;
        } else if (entry.isDir()) {
            if (clearAttributes)
                QFile::setPermissions(full, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            ok = deleteTree(full, clearAttributes, stopOnFailure, true);
        } else {
            if (clearAttributes)
                QFile::setPermissions(full, QFile::ReadOwner | QFile::WriteOwner);
            ok = QFile::remove(full);
        }
        result = ok;
        if (!ok && stopOnFailure)
            return false;
    }
    if (result && removeFolder)
        result = QDir().rmdir(path);
    return result;
}

void collectFiles(const QString& root, const QString& folder, std::vector<std::pair<QString, QString>>& out)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString full = entry.absoluteFilePath();
        // A link could carry a file from outside the package into the archive.
        if (isLink(full))
            continue;
        if (entry.isDir())
            collectFiles(root, full, out);
        else if (entry.isFile())
            out.emplace_back(full.mid(root.size() + 1), full);
    }
}

} // namespace

TBaseArchiveClass::TBaseArchiveClass() : TempDir(GetTempFolderName()) {}

QString TBaseArchiveClass::GetTempFolderName()
{
    return QDir::cleanPath(ProgramTempDir()) + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithBraces);
}

bool TBaseArchiveClass::CreatePackageFolder(const QString& path)
{
    const QString clean = cleanAbsolute(path);
    const QString parent = QFileInfo(clean).path();
    if (!QDir().mkpath(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) != 0)
        return false;
    std::lock_guard<std::mutex> guard(packageLock());
    packageFolders().push_back(clean);
    return true;
}

bool TBaseArchiveClass::DeleteFolder(const QString& path, bool clearAttributes, bool stopOnFailure,
                                     bool removeFolder)
{
    if (path.isEmpty())
        return false;
    const QString clean = cleanAbsolute(path);
    if (clean == QLatin1String("/") || clean == QDir::cleanPath(QDir::homePath()))
        return false;
    const QString root = owningPackageFolder(clean);
    if (root.isEmpty() || !existsNoFollow(clean))
        return false;
    if (isLink(clean)) {
        // A link as the folder itself: the link goes.
        return removeFolder && ::unlink(QFile::encodeName(clean).constData()) == 0;
    }
    if (!QFileInfo(clean).isDir())
        return false;
    const bool ok = deleteTree(clean, clearAttributes, stopOnFailure, removeFolder);
    forgetDeflatedParts(clean);
    if (ok && removeFolder && clean == root)
        forgetPackageFolder(root);
    return ok;
}

bool TBaseArchiveClass::DeleteTempDir()
{
    return DeleteFolder(TempDir, true, false, true);
}

void TBaseArchiveClass::Compress()
{
    struct TCleanup {
        TBaseArchiveClass* Self;
        ~TCleanup() { Self->DeleteTempDir(); }
    } cleanup{this};
    QString dir = FFileName.contains(QLatin1Char('/')) ? QFileInfo(FFileName).path() : QString();
    if (dir.isEmpty())
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
        if (!QFileInfo(dir).isDir())
            throw EHalvaneError(FormatMessage(sHVM_DirNotFound, dir));
    }
    {
        QFile target(FFileName);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EZipError(QStringLiteral("Cannot create %1: %2").arg(FFileName, target.errorString()));
    }
    std::vector<std::pair<QString, QString>> files;
    const QString root = QDir::cleanPath(TempDir);
    if (QFileInfo(root).isDir() && !isLink(root))
        collectFiles(root, root, files);
    std::sort(files.begin(), files.end());
    if (!StoredFirst.isEmpty()) {
        const auto first = std::find_if(files.begin(), files.end(),
                                        [this](const auto& f) { return f.first == StoredFirst; });
        if (first != files.end())
            std::rotate(files.begin(), first, first + 1);
    }
    TZipWriter zip;
    zip.SetFileName(FFileName);
    for (const auto& [entry, full] : files) {
        TDeflatedPart part;
        const bool deflated = deflatedPart(cleanAbsolute(full), part);
        // A piece of a deflated part is no entry of its own.
        if (deflated && !part.Last)
            continue;
        const int rc = deflated ? zip.AddDeflated(full, entry, part.RawSize, part.Crc)
                                : zip.AddFile(full, entry, !StoredFirst.isEmpty() && entry == StoredFirst);
        if (rc != 0) {
            const QString reason = zipErrorText(rc, errno);
            zip.Close();
            throw EZipError(QStringLiteral("Cannot write %1 into the archive %2: %3").arg(entry, FFileName, reason));
        }
    }
    const int closeRc = zip.Close();
    if (closeRc != 0)
        throw EZipError(QStringLiteral("Cannot write the archive %1: %2").arg(FFileName, zipErrorText(closeRc, errno)));
}

std::unique_ptr<QFile> TBaseArchiveClass::CreatePartFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file->errorString()));
    return file;
}

std::unique_ptr<TDeflatingFile> TBaseArchiveClass::CreateDeflatedPartFile(const QString& path)
{
    auto file = std::make_unique<TDeflatingFile>(cleanAbsolute(path));
    if (!file->Open())
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file->errorString()));
    return file;
}

void TBaseArchiveClass::FinishDeflatedPart(TDeflatingFile& file, bool last)
{
    if (!file.Finish(last))
        throw EHalvaneError(WriteErrorText(&file));
    std::lock_guard<std::mutex> guard(packageLock());
    deflatedParts()[file.StagingPath()] = {file.RawSize(), file.Crc(), last};
}

bool TBaseArchiveClass::IsDeflatedPart(const QString& path)
{
    TDeflatedPart part;
    return deflatedPart(cleanAbsolute(path), part);
}

void TBaseArchiveClass::SpliceDeflatedPart(TDeflatingFile& into, const QString& path)
{
    TDeflatedPart part;
    if (!deflatedPart(cleanAbsolute(path), part) || part.Last ||
        !into.Splice(cleanAbsolute(path), part.RawSize, part.Crc))
        throw EHalvaneError(WriteErrorText(&into));
}

void TBaseArchiveClass::PackFolder(const QString& tempDir, const QString& target)
{
    TBaseArchiveClass archive;
    archive.TempDir = tempDir;
    archive.SetFileName(target);
    archive.Compress();
}

TPackageFolderMaker::TPackageFolderMaker(const QString& targetFileName,
                                         std::initializer_list<const char*> subfolders)
    : FTargetFileName(targetFileName), FTempDir(TBaseArchiveClass::GetTempFolderName()),
      FSubfolders(subfolders)
{
}

TPackageFolderMaker::~TPackageFolderMaker()
{
    if (QFileInfo::exists(FTempDir))
        TBaseArchiveClass::DeleteFolder(FTempDir, true, false, true);
}

void TPackageFolderMaker::CreateFolders()
{
    if (!TBaseArchiveClass::CreatePackageFolder(FTempDir))
        return;
    for (const char* sub : FSubfolders)
        QDir().mkpath(FTempDir + QLatin1String(sub));
}

bool TPackageFolderMaker::FoldersExist() const
{
    if (!QFileInfo(FTempDir).isDir())
        return false;
    for (const char* sub : FSubfolders)
        if (!QFileInfo(FTempDir + QLatin1String(sub)).isDir())
            return false;
    return true;
}

void TPackageFolderMaker::WritePart(const QString& path,
                                    const std::function<void(halvanezip::TQXMLWriter&)>& write)
{
    auto file = TBaseArchiveClass::CreatePartFile(FTempDir + path);
    halvanezip::TQXMLWriter w(file.get(), halvanezip::TQXMLWriter::Buffered);
    w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
    write(w);
    w.Flush();
}

void TPackageFolderMaker::WritePackageRelationships(const char* documentTarget)
{
    WritePart(QStringLiteral("/_rels/.rels"), [documentTarget](halvanezip::TQXMLWriter& w) {
        w.OpenElementWithAttributes("Relationships", {"xmlns"}, {msxml::kPackageRelationships});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"},
                            {"rId3", msxml::kRelExtendedProperties, "docProps/app.xml"});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"},
                            {"rId2", msxml::kRelCoreProperties, "docProps/core.xml"});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"},
                            {"rId1", msxml::kRelOfficeDocument, documentTarget});
        w.CloseElement(true);
    });
}

void TPackageFolderMaker::Pack()
{
    TBaseArchiveClass::PackFolder(FTempDir, FTargetFileName);
}

} // namespace harlock
