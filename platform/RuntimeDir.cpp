#include "platform/RuntimeDir.h"

#include "platform/Locked.h"
#include "platform/OSError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace harlock {

void EnsurePrivateDir(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        RaiseOSError(QStringLiteral("Cannot create the folder %1").arg(folder), errno);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        RaiseOSError(QStringLiteral("Cannot examine the folder %1").arg(folder), errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        RaiseOSError(QStringLiteral("The folder %1 does not belong to this user").arg(folder),
                     EPERM);
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        RaiseOSError(QStringLiteral("Cannot protect the folder %1").arg(folder), errno);
}

QString TolvRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty() && runtime.startsWith(QLatin1Char('/')))
        folder = runtime + QStringLiteral("/tolv");
    else
        folder = QStringLiteral("/tmp/tolv-%1").arg(::getuid());
    EnsurePrivateDir(folder);
    return folder;
}

namespace {

TLocked<QString>& TempDirPath()
{
    static TLocked<QString> path;
    return path;
}

// The name part of the program's temporary folders: the application's name in file-safe letters.
QString TempDirStem()
{
    QString stem;
    for (QChar c : QCoreApplication::applicationName())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            stem += c;
        else if (c == QLatin1Char('_') || c == QLatin1Char('.'))
            stem += c;
    return stem.isEmpty() ? QStringLiteral("harlock") : stem;
}

pid_t gTempDirOwner = 0;

// At the end of any program that made the folder (a bench, a test); a forked child that
// exits leaves its parent's folder alone.
void RemoveTempDirAtExit()
{
    if (::getpid() == gTempDirOwner)
        RemoveProgramTempDir();
}

} // namespace

QString ProgramTempDir()
{
    return TempDirPath().With([](QString& path) -> QString {
        // TMPDIR changed (a test points it elsewhere): the folder moves there.
        const QString temp = QDir::tempPath();
        if (!path.isEmpty() &&
            QFileInfo(path).absolutePath() != QFileInfo(temp).absoluteFilePath()) {
            QDir(path).removeRecursively();
            path.clear();
        }
        if (path.isEmpty()) {
            QByteArray pattern = QFile::encodeName(temp + QLatin1Char('/') + TempDirStem() +
                                                   QStringLiteral("-%1-XXXXXX").arg(::getpid()));
            if (!::mkdtemp(pattern.data()))
                return QDir::tempPath();
            path = QFile::decodeName(pattern);
            gTempDirOwner = ::getpid();
            static const bool registered = std::atexit(RemoveTempDirAtExit) == 0;
            Q_UNUSED(registered);
        }
        return path;
    });
}

void RemoveProgramTempDir()
{
    TempDirPath().With([](QString& path) {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
        path.clear();
    });
}

bool ProcessHasEnded(qint64 pid)
{
    if (pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int RemoveStaleProgramTempDirs()
{
    const QString stem = TempDirStem();
    const QRegularExpression form(QStringLiteral("^%1-([0-9]+)-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(stem)));
    const QDir temp(QDir::tempPath());
    int removed = 0;
    for (const QString& name : temp.entryList({stem + QStringLiteral("-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = form.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || !ProcessHasEnded(pid))
            continue;
        const QString path = temp.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

QString SafeObjectFileName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    QString result;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || (c == '.' && !result.isEmpty()))
            result += QLatin1Char(char(c));
        else
            result += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    if (result.isEmpty())
        result = QStringLiteral("%00");
    if (result.size() > 160) {
        const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex();
        result = result.left(110) + QLatin1Char('~') + QString::fromLatin1(hash);
    }
    return result;
}

} // namespace harlock
