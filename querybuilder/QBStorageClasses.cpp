/*
 * Gives the layout storage QString access to the registry and to INI files, and packs a text into
 * a single INI value. A registry key that fails to open comes back as false instead of an
 * exception. EncodeIniText and DecodeIniText form a pair around the INI file: the encoder wraps
 * its result in an extra pair of quotes because reading a value back strips one.
 */
#include "querybuilder/QBStorageClasses.h"

namespace harlock {

bool TvrkRegistry::OpenKeyW(const QString& key, bool canCreate)
{
    try {
        // An empty key is passed without the create flag, since there is no name to create.
        return OpenKey(key, canCreate && !key.isEmpty());
    } catch (const ERegistryException&) {
        // OpenKey changes the current key only on success.
        return false;
    }
}

void TvrkRegistry::GetKeyNamesW(QStringList* list)
{
    if (!list)
        return;
    // Cleared before the test, so without an open key the caller gets an empty list.
    list->clear();
    if (!HasOpenKey())
        return;
    *list = GetKeyNames();
}

QString TTolvIniFile::ReadString(const QString& section, const QString& ident,
                                 const QString& defaultValue)
{
    return QString::fromUtf8(
        TIniFile::ReadString(section.toUtf8(), ident.toUtf8(), defaultValue.toUtf8()));
}

void TTolvIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    TIniFile::WriteString(section.toUtf8(), ident.toUtf8(), value.toUtf8());
}

} // namespace harlock

namespace harlock {

QString EncodeIniText(const QString& text)
{
    // The text a"b, a line feed and c become ""a""b"#10"c"": the outer quote and the opening inner
    // one come first, a control character closes the quoted part, and the next ordinary one opens
    // a new part.
    QString out = QStringLiteral("\"\"");
    bool quoted = true;
    for (const QChar c : text) {
        if (c.unicode() < 32) {
            if (quoted)
                out += u'"';
            quoted = false;
            out += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!quoted)
            out += u'"';
        quoted = true;
        out += c;
        if (c == u'"')
            out += u'"';
    }
    // A run at the end is followed by an empty quoted part, as after any run.
    if (!quoted)
        out += u'"';
    return out + QStringLiteral("\"\"");
}

QString DecodeIniText(const QString& value)
{
    QString out;
    int i = 0;
    const int n = int(value.size());
    while (i < n) {
        const QChar c = value[i];
        if (c == u'"') {
            ++i;
            // A part whose closing quote is missing runs to the end of the value.
            while (i < n) {
                if (value[i] == u'"') {
                    if (i + 1 < n && value[i + 1] == u'"') {
                        out += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += value[i++];
            }
        } else if (c == u'#') {
            int j = i + 1;
            while (j < n && value[j].isDigit())
                ++j;
            // A # without digits is kept as text.
            if (j == i + 1) {
                out += c;
                ++i;
                continue;
            }
            out += QChar(char16_t(value.mid(i + 1, j - i - 1).toUInt()));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace harlock
