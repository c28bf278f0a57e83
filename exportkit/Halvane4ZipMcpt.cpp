#include "exportkit/Halvane4ZipMcpt.h"

#include "platform/RuntimeDir.h"

#include "exportkit/Halvane4Messages.h"
#include "foundation/util/ZipFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <minizip/zip.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace harlock {

namespace halvanezip {

namespace {

constexpr qint64 kZip64Threshold = 0xffffffffLL;
constexpr int kDosYearBase = 1980;

uLong dosDateOf(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    const int year = std::max(d.year(), kDosYearBase) - kDosYearBase;
    return (uLong(year) << 25) | (uLong(d.month()) << 21) | (uLong(d.day()) << 16) | (uLong(tm.hour()) << 11) |
           (uLong(tm.minute()) << 5) | (uLong(tm.second()) >> 1);
}

// Large files are deflated in chunks on several threads: each chunk primed with the 32 KB
// before it and ended by a sync flush, the last one finished, so the pieces join into one
// deflate stream at the same level.
constexpr qint64 kChunkSize = 1 << 20;
constexpr qint64 kParallelFrom = 2 * kChunkSize;
constexpr int kDictionarySize = 32768;
constexpr int kMaxThreads = 6;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

bool deflateChunk(const QByteArray& input, const QByteArray& dictionary, bool finish, QByteArray& output)
{
    z_stream z{};
    if (deflateInit2(&z, TMiniZip::kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    if (!dictionary.isEmpty() &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.constData()), uInt(dictionary.size())) !=
            Z_OK) {
        deflateEnd(&z);
        return false;
    }
    // Room for the data, a sync marker and the stream's end.
    constexpr uLong kSlack = 64;
    output.resize(qsizetype(deflateBound(&z, uLong(input.size())) + kSlack));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    z.avail_in = uInt(input.size());
    z.next_out = reinterpret_cast<Bytef*>(output.data());
    z.avail_out = uInt(output.size());
    const int rc = deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = finish ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    output.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return ok;
}

} // namespace

int TMiniZip::AddLargeFile(QFile& in, const QString& sourceFile, const QByteArray& entry, const void* fileInfo,
                           qint64 size)
{
    auto* zip = static_cast<zipFile>(FZipHandle);
    int rc = zipOpenNewFileInZip3_64(zip, entry.constData(), static_cast<const zip_fileinfo*>(fileInfo), nullptr, 0,
                                     nullptr, 0, nullptr, Z_DEFLATED, kLevel, 1, -kWindowBits, kMemLevel,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, size >= kZip64Threshold ? 1 : 0);
    if (rc != ZIP_OK)
        return rc;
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
        finished = in.atEnd();
        if (inputs.empty()) {
            // The last batch ended exactly at the end: an empty final block closes the stream.
            inputs.emplace_back();
        }
        std::vector<QByteArray> outputs(inputs.size());
        std::vector<char> ok(inputs.size(), 0);
        std::vector<QByteArray> dictionaries(inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            const QByteArray& before = i == 0 ? dictionary : inputs[i - 1];
            dictionaries[i] = before.right(kDictionarySize);
        }
        {
            std::vector<std::thread> workers;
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
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(inputs[i].constData()), size_t(inputs[i].size()));
            total += inputs[i].size();
            if (OnProgress)
                OnProgress(this, ptZipping, sourceFile, inputs[i].size());
            if (!outputs[i].isEmpty() && zipWriteInFileInZip(zip, outputs[i].constData(), unsigned(outputs[i].size())) < 0)
                failed = true;
        }
        if (!inputs.empty())
            dictionary = inputs.back().right(kDictionarySize);
    }
    const int closeRc = zipCloseFileInZipRaw64(zip, ZPOS64_T(total), crc);
    if (failed || total != size)
        return -1;
    return closeRc;
}

TMiniZip::TMiniZip(QObject* owner) : QObject(owner), FBuffer(kBufferSize) {}

TMiniZip::~TMiniZip()
{
    Close();
}

int TMiniZip::Close()
{
    if (!FZipHandle)
        return 0;
    const int rc = zipClose(static_cast<zipFile>(FZipHandle), nullptr);
    FZipHandle = nullptr;
    return rc;
}

void TMiniZip::SetFileName(const QString& value)
{
    if (value == FFileName)
        return;
    Close();
    FFileName = value;
}

void TMiniZip::OpenZip()
{
    if (FZipHandle || FFileName.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(FFileName);
    FZipHandle = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
}

int TMiniZip::AddFile(const QString& sourceFile, const QString& nameInZip, bool stored)
{
    OpenZip();
    const QFileInfo info(sourceFile);
    if (!info.isFile() || nameInZip.isEmpty() || !FZipHandle)
        return -1;
    auto* zip = static_cast<zipFile>(FZipHandle);
    zip_fileinfo zi{};
    const QDateTime stamp = info.lastModified().toLocalTime();
    zi.tmz_date.tm_sec = uInt(stamp.time().second());
    zi.tmz_date.tm_min = uInt(stamp.time().minute());
    zi.tmz_date.tm_hour = uInt(stamp.time().hour());
    zi.tmz_date.tm_mday = uInt(stamp.date().day());
    zi.tmz_date.tm_mon = uInt(stamp.date().month() - 1);
    zi.tmz_date.tm_year = uInt(stamp.date().year());
    zi.dosDate = dosDateOf(stamp);
    const QByteArray entry = nameInZip.toUtf8();
    const qint64 size = info.size();
    if (size >= kParallelFrom && !stored) {
        QFile in(sourceFile);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        if (OnProgress)
            OnProgress(this, ptZipStart, sourceFile, size);
        return AddLargeFile(in, sourceFile, entry, &zi, size);
    }
    int rc = zipOpenNewFileInZip64(zip, entry.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                   stored ? 0 : Z_DEFLATED, stored ? 0 : kLevel, size >= kZip64Threshold ? 1 : 0);
    if (rc != ZIP_OK)
        return rc;
    QFile in(sourceFile);
    if (FBuffer.empty() || !in.open(QIODevice::ReadOnly)) {
        zipCloseFileInZip(zip);
        return -1;
    }
    if (OnProgress)
        OnProgress(this, ptZipStart, sourceFile, size);
    bool failed = false;
    while (true) {
        const qint64 n = in.read(FBuffer.data(), kBufferSize);
        if (n < 0) {
            failed = true;
            break;
        }
        if (OnProgress)
            OnProgress(this, ptZipping, sourceFile, n);
        if (n == 0)
            break;
        if (n < kBufferSize && !in.atEnd()) {
            failed = true;
            break;
        }
        if (zipWriteInFileInZip(zip, FBuffer.data(), unsigned(n)) < 0) {
            failed = true;
            break;
        }
    }
    const int closeRc = zipCloseFileInZip(zip);
    if (failed)
        return -1;
    return closeRc;
}

// ---------------------------------------------------------------- XML writer

TQXMLWriter::TQXMLWriter(QIODevice* stream) : FStream(stream) {}

void TQXMLWriter::Write(const QString& text)
{
    if (!FStream || text.isEmpty())
        return;
    FStream->write(PrepareText(text).toUtf8());
}

void TQXMLWriter::WriteDeclaration(const QString& version, const QString& encoding, const QString& standalone)
{
    QString text = QStringLiteral("<?xml ");
    if (!version.isEmpty())
        text += QStringLiteral("version=\"%1\" ").arg(version);
    if (!encoding.isEmpty())
        text += QStringLiteral("encoding=\"%1\" ").arg(encoding);
    if (!standalone.isEmpty())
        text += QStringLiteral("standalone=\"%1\" ").arg(standalone);
    text += QStringLiteral("?>\r\n");
    Write(text);
}

void TQXMLWriter::OpenElement(const QString& name)
{
    QString text;
    if (FStack.Count() > 0 && FStack.StartTagOpen)
        text += QLatin1Char('>');
    text += QLatin1Char('<');
    text += name;
    Write(text);
    FStack.Push(name);
}

void TQXMLWriter::WriteAttribute(const QString& name, const QString& value)
{
    Write(QLatin1Char(' ') + name + QLatin1String("=\"") + value + QLatin1Char('"'));
}

void TQXMLWriter::OpenElementWithAttributes(const QString& name, const QStringList& names,
                                            const QStringList& values)
{
    OpenElement(name);
    const qsizetype n = std::min(names.size(), values.size());
    if (n == 0)
        return;
    QString text;
    for (qsizetype i = 0; i < n; ++i)
        text += QLatin1Char(' ') + names[i] + QLatin1String("=\"") + values[i] + QLatin1Char('"');
    Write(text);
}

void TQXMLWriter::CloseElement(bool lineBreak)
{
    const bool open = FStack.StartTagOpen;
    const QString name = FStack.Pop();
    QString text = open ? QStringLiteral("/>") : QLatin1String("</") + name + QLatin1Char('>');
    if (lineBreak)
        text += QLatin1String("\r\n");
    Write(text);
}

void TQXMLWriter::WriteElement(const QString& name, const QStringList& names, const QStringList& values,
                               const QString& text)
{
    OpenElementWithAttributes(name, names, values);
    if (!text.isEmpty()) {
        FStack.StartTagOpen = false;
        Write(QLatin1Char('>') + text);
    }
    CloseElement(true);
}

void TQXMLWriter::WriteEmptyElement(const QString& name, const QStringList& names, const QStringList& values)
{
    OpenElementWithAttributes(name, names, values);
    CloseElement(true);
}

void TQXMLWriter::WriteTextElement(const QString& name, const QString& text)
{
    WriteElement(name, {}, {}, text);
}

void TQXMLWriter::WriteAttributes(const QStringList& names, const QStringList& values)
{
    const qsizetype n = std::min(names.size(), values.size());
    QString text;
    if (n > 0)
        text += QLatin1Char(' ');
    for (qsizetype i = 0; i < n; ++i)
        text += names[i] + QLatin1String("=\"") + values[i] + QLatin1String("\" ");
    Write(text);
}

void TQXMLWriter::WriteStartTag(const QString& name, const QString& text, const QStringList& names,
                                const QStringList& values)
{
    Write(QLatin1Char('<') + name);
    WriteAttributes(names, values);
    Write(QLatin1Char('>') + text);
}

void TQXMLWriter::WriteEndTag(const QString& name, bool lineBreak)
{
    Write(QLatin1String("</") + name + QLatin1Char('>') + (lineBreak ? QLatin1String("\r\n") : QLatin1String("")));
}

void TQXMLWriter::WriteFullElement(const QString& name, const QString& text, const QStringList& names,
                                   const QStringList& values)
{
    Write(QLatin1Char('<') + name);
    WriteAttributes(names, values);
    if (!text.isEmpty())
        Write(QLatin1Char('>') + text + QLatin1String("</") + name + QLatin1Char('>'));
    else
        Write(QStringLiteral("/>"));
}

void TQXMLWriter::WriteRaw(const QString& text)
{
    Write(text);
}

void TQXMLWriter::WriteRawLine(const QString& text)
{
    Write(text + QLatin1String("\r\n"));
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
    halvanezip::TMiniZip zip;
    zip.SetFileName(FFileName);
    for (const auto& [entry, full] : files) {
        const int rc = zip.AddFile(full, entry, !StoredFirst.isEmpty() && entry == StoredFirst);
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

void TBaseArchiveClass::PackFolder(const QString& tempDir, const QString& target)
{
    TBaseArchiveClass archive;
    archive.TempDir = tempDir;
    archive.SetFileName(target);
    archive.Compress();
}

} // namespace harlock
