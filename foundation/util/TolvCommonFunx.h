#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace harlock {

class TRegistry;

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

// Writes what registry export text holds into the registry (string, dword and
// hex(2) values; other types are skipped). The text is UTF-16LE after a byte-order
// mark, otherwise 8-bit text. Raises on a value that cannot be written; what was
// written before stays. Without a registry the user's store is used.
void ImportRegText(const QByteArray& data, TRegistry* registry = nullptr);
void ImportRegText(QIODevice* stream, TRegistry* registry = nullptr);

} // namespace harlock
