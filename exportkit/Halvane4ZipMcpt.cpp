#include "exportkit/Halvane4ZipMcpt.h"

#include "platform/RuntimeDir.h"

#include "exportkit/Halvane4Messages.h"
#include "foundation/util/ZipFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace harlock {

namespace halvanezip {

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
    TZipWriter zip;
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
