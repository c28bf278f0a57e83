#include "sqlparse/script/ScriptDatabase.h"

namespace harlock {

TScriptConnectionParts ParseScriptConnectionString(const QString& connection)
{
    TScriptConnectionParts parts;
    QString text = connection.trimmed();
    if (text.startsWith(QLatin1String("\\\\"))) {
        // \\host\path: named pipes.
        const qsizetype slash = text.indexOf(u'\\', 2);
        parts.Protocol = 2;
        parts.Host = text.mid(2, slash < 0 ? -1 : slash - 2);
        parts.Path = slash < 0 ? QString() : text.mid(slash + 1);
        return parts;
    }
    // host[/port]:path; a single letter before ':' is a drive.
    const qsizetype colon = text.indexOf(u':');
    if (colon > 1) {
        QString host = text.left(colon);
        parts.Path = text.mid(colon + 1);
        const qsizetype slash = host.indexOf(u'/');
        if (slash >= 0) {
            parts.Port = host.mid(slash + 1).toInt();
            host.truncate(slash);
        }
        parts.Host = host;
        parts.Protocol = 1;
        return parts;
    }
    parts.Path = text;
    return parts;
}

} // namespace harlock
