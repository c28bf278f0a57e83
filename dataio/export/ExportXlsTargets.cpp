/*
 * Decides whether the text of a hyperlink target may be opened and hands accepted ones to the
 * desktop. The text is trimmed and parsed as a strict URL, then judged by its scheme: web, mail or
 * local file. OpenHyperlinkTarget runs that check first and then turns local paths into file URLs.
 */
#include "dataio/export/ExportXlsTargets.h"

#include "foundation/locale/LanguageSource.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QUrl>

namespace harlock {

namespace {

// Suffixes a desktop may start as a program even without the execute permission.
bool IsProgramSuffix(const QString& suffix)
{
    static const QStringList programs = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("pif"), QStringLiteral("scr"), QStringLiteral("msi"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("ps1"), QStringLiteral("hta"), QStringLiteral("lnk"),
        QStringLiteral("jar"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("py"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("desktop"), QStringLiteral("appimage"),
        QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("deb"), QStringLiteral("rpm"),
        QStringLiteral("app"), QStringLiteral("command")};
    // The list is in lower case, so the suffix is lowered before the lookup; "EXE" matches "exe".
    return programs.contains(suffix.toLower());
}

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp");
}

// The local file a target names: a plain path or a file URL; empty for anything else.
QString LocalPathOf(const QString& target, const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return url.isLocalFile() ? url.toLocalFile() : QString();
    // A drive letter parses as a one-letter scheme: "C:/data/a.txt" gives scheme "c", so the colon
    // at position 1 marks it as a path. A text without any scheme is also taken as a path.
    if (url.scheme().isEmpty() || (url.scheme().size() == 1 && target.size() > 2 && target[1] == u':'))
        return target;
    // The empty result makes IsSafeLocalFile refuse every other scheme.
    return {};
}

bool IsSafeLocalFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // isFile() turns away folders, and suffix() looks only at the part after the last dot, so
    // "a.txt.exe" counts as "exe".
    return info.exists() && info.isFile() && !info.isExecutable() && !IsProgramSuffix(info.suffix());
}

} // namespace

bool IsSafeHyperlinkTarget(const QString& text)
{
    const QString target = text.trimmed();
    if (target.isEmpty())
        return false;
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (IsWebScheme(scheme))
        return !url.host().isEmpty();
    // The path of a mail URL holds the address, so "mailto:" alone or with only a subject is
    // refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return IsSafeLocalFile(LocalPathOf(target, url));
}

bool OpenHyperlinkTarget(const QString& text, QString* refusal)
{
    const QString target = text.trimmed();
    if (!IsSafeHyperlinkTarget(target)) {
        // Written only on a refusal by the check; if the desktop fails to open the target, the
        // result is false as well but refusal stays untouched.
        if (refusal)
            *refusal = LocalizeString(QStringLiteral("sExportXlsTargetRefused"),
                                      QStringLiteral("The target %s is not opened from here"))
                           .replace(QStringLiteral("%s"), target);
        return false;
    }
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A plain path has no scheme, so it is rebuilt as a file URL. A relative path is resolved
    // against the current directory.
    const QUrl open = IsWebScheme(scheme) || scheme == QLatin1String("mailto")
                          ? url
                          : QUrl::fromLocalFile(QFileInfo(LocalPathOf(target, url)).absoluteFilePath());
    // Override cursors form a stack, so this needs the matching restore before every return.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool opened = QDesktopServices::openUrl(open);
    QGuiApplication::restoreOverrideCursor();
    return opened;
}

} // namespace harlock
