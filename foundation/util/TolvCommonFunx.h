#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace harlock {

// The localization hook for code that must not depend on the language layer;
// start-up installs the text lookup of the language files.
using TCommonLocalizeProc =
    std::function<void(const QString& id, const QString& defaultText, QString& result)>;
void SetCommonLocalizeProc(TCommonLocalizeProc proc);
// The hook's text, or defaultText when no hook is set.
QString CommonLocalizeMessage(const QString& id, const QString& defaultText);
// CommonLocalizeMessage, then each "%s" or "%d" replaced by the next argument.
QString CommonLocalizeFormat(const QString& id, const QString& defaultFormat,
                             const QStringList& args);
// Replaces the "%s"/"%d" placeholders of format in order.
QString FormatPlaceholders(const QString& format, const QStringList& args);

} // namespace harlock
