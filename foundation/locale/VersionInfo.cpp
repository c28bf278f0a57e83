/*
 * Answers questions about the program's version and about visual themes. The version numbers come
 * from build macros through GetAppVersionNumbers, and the text forms and the build number are
 * derived from it, so they cannot disagree. The theme answer comes from an installable query kept
 * under a mutex, with a fallback when none is set.
 */
#include "foundation/locale/VersionInfo.h"

#include <QGuiApplication>

#include <mutex>

#ifndef HARLOCK_VERSION_MAJOR
#error "VersionInfo.cpp is compiled with the version of the build"
#endif

namespace harlock {

namespace {

constexpr uint16_t kLanguage = 0x0409; // U.S. English
constexpr uint16_t kCodePage = 0x04E4; // the Windows Latin-1 code page of version blocks

std::mutex& queryLock()
{
    static std::mutex lock;
    return lock;
}

std::function<bool()>& themeQuery()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

std::optional<uint32_t> GetVersionTranslation()
{
    // The halves are packed as 0x04E40409, with the language in the low one.
    return uint32_t(kLanguage) | (uint32_t(kCodePage) << 16);
}

QString GetVersionTranslationText()
{
    const auto translation = GetVersionTranslation();
    if (!translation)
        return {};
    // The text form wants the language first, so the halves are exchanged: 0x04E40409 becomes
    // 0x040904E4.
    const uint32_t swapped = ((*translation & 0xFFFF) << 16) | (*translation >> 16);
    // Padding to eight digits keeps the leading zero; without it the text would be "40904E4".
    return QStringLiteral("%1").arg(swapped, 8, 16, QLatin1Char('0')).toUpper();
}

QString GetVersionString(const QString& name)
{
    uint16_t major, minor, release, build;
    GetAppVersionNumbers(major, minor, release, build);
    const QString numbers =
        QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    struct Entry {
        const char* name;
        QString value;
    } const entries[] = {
        {"FileVersion", numbers},
        {"ProductVersion", numbers},
        {"ProductName", QStringLiteral("Dunmere for InterBase and Firebird")},
        {"FileDescription", QStringLiteral("Dunmere for InterBase and Firebird")},
        {"CompanyName", QStringLiteral("Tolv")},
        {"InternalName", QStringLiteral("Harlock")},
        {"OriginalFilename", QStringLiteral("Harlock")},
        {"LegalCopyright", QStringLiteral("Copyright Tolv")},
    };
    // The comparison is case-sensitive, so "fileversion" finds nothing and gives an empty string.
    for (const Entry& e : entries)
        if (name == QLatin1String(e.name))
            return e.value;
    return {};
}

QString GetAppFileVersion()
{
    return GetVersionString(QStringLiteral("FileVersion"));
}

void GetAppVersionNumbers(uint16_t& major, uint16_t& minor, uint16_t& release, uint16_t& build)
{
    major = HARLOCK_VERSION_MAJOR;
    minor = HARLOCK_VERSION_MINOR;
    release = HARLOCK_VERSION_PATCH;
    build = HARLOCK_VERSION_TWEAK;
}

uint16_t GetAppBuildNumber()
{
    uint16_t major, minor, release, build;
    GetAppVersionNumbers(major, minor, release, build);
    return build;
}

QString GetAppVersionText()
{
    uint16_t major, minor, release, build;
    GetAppVersionNumbers(major, minor, release, build);
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

bool IsWindowsXPOrLater()
{
    return true;
}

bool IsVisualThemeActive()
{
    std::function<bool()> query;
    {
        // The query is copied under the lock but called after its release. The mutex is not
        // recursive, so a query that called SetVisualThemeQuery would otherwise block itself.
        std::lock_guard<std::mutex> guard(queryLock());
        query = themeQuery();
    }
    try {
        if (query)
            return query();
    } catch (...) {
        // A query that throws counts as no theme; the fallback below is used only when no query is
        // installed.
        return false;
    }
    // The instance is null before the application object exists, and the cast then gives null, so
    // the answer is false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void SetVisualThemeQuery(std::function<bool()> query)
{
    std::lock_guard<std::mutex> guard(queryLock());
    // An empty function removes the query and brings back the fallback.
    themeQuery() = std::move(query);
}

} // namespace harlock
