#include "shell/TolvBaseF.h"

#include "foundation/locale/ProductConsts.h"
#include "foundation/util/TolvCommonFunx.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace harlock {

namespace {

QString& HelpLanguage()
{
    static QString language;
    return language;
}

} // namespace

void SetHelpLanguage(const QString& language)
{
    HelpLanguage() = language;
}

QString HelpFolder()
{
    const QString base = GetAppDirectory() + GetIBAppConsts()->Product()->GetBaseFileName();
    if (!HelpLanguage().isEmpty()) {
        const QString localized = base + QLatin1Char('_') + HelpLanguage();
        if (QFileInfo(localized).isDir())
            return localized + QLatin1Char('/');
    }
    return base + QLatin1Char('/');
}

bool ShowHelpTopic(int number)
{
    const QString page = HelpFolder() + QStringLiteral("hs%1.html").arg(number);
    if (!QFileInfo(page).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace harlock
