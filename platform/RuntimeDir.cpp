#include "platform/RuntimeDir.h"

#include "platform/OSError.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
