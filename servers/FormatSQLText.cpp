/*
 * Lays out an SQL text with the formatter for the database's server type, or hands the text back
 * untouched when that type has none.
 */
#include "servers/FormatSQLText.h"

#include "servers/BaseServer.h"
#include "settings/IBOptions.h"
#include "settings/SQLFormatterSettings.h"
#include "sqlparse/format/SQLFormat.h"

namespace harlock {

QString FormatSQLText(const TBaseServer& server, const QString& text, TMetaDatabase* database)
{
    const int type = server.GetServerVersionKind(database);
    std::unique_ptr<TSQLFormat> format = CreateSQLFormat(type);
    if (!format)
        return text;
    TIBAppSettings* settings = GetAppSettings();
    // Either settings object may be absent and is then passed as null.
    format->Options = SQLFormatOptionsFromSettings(settings ? settings->GetFormatter() : nullptr,
                                                   settings ? settings->GetEditor() : nullptr, type);
    format->SetSQLText(text);
    return format->FormatText();
}

} // namespace harlock
