/*
 * Converts a report template between its INI text and the settings structure. Reading lays the
 * text over the values the structure already holds, while writing puts out the general and option
 * keys each time and the style sheet only when it was changed. The two directions mirror each
 * other: line breaks of header and footer travel as macros, sheet lines as quoted strings and
 * object types by name, so a change to one side needs its counterpart in the other.
 */
#include "reports/HTMLReportTemplate.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/StringHelpers.h"
#include "settings/SettingsRoutines.h"

#include <algorithm>

namespace harlock {

namespace {

const QByteArray General = "General";
const QByteArray Options = "Options";
const QByteArray CSSSection = "CSS";

// Texts of several lines are kept in one value with their line breaks as macros.
QString DecodeText(const QByteArray& value)
{
    QString text = ReplaceTextMacros(QString::fromUtf8(value));
    // The length test keeps a lone quote from counting as both the opening and the closing one: a
    // single quote stays as it is, while "a" in quotes, three characters, becomes a.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

QByteArray EncodeText(const QString& text)
{
    return EncodeTextMacros(text).toUtf8();
}

bool ReadBool(TMemIniFile& ini, const QByteArray& section, const QByteArray& key, bool value)
{
    // The current value is passed as the default, so a missing key changes nothing. Text other
    // than 1 or true in any case, such as yes, reads as false.
    const QByteArray text = ini.ReadString(section, key, value ? "1" : "0").trimmed();
    return text == "1" || text.compare("true", Qt::CaseInsensitive) == 0;
}

} // namespace

void ReadHTMLReportTemplate(const QByteArray& text, THTMLReportTemplate& data)
{
    TMemIniFile ini(QString{});
    ini.SetText(text);
    data.OutputDirectory = QString::fromUtf8(ini.ReadString(General, "OutputDirectory", data.OutputDirectory.toUtf8()));
    const QString objects = QString::fromUtf8(ini.ReadString(General, "DatabaseObjects", {}));
    // Cleared before the key is looked at, so earlier choices never mix with those of the
    // template.
    data.DatabaseObjects.reset();
    if (!objects.isEmpty())
        for (int value = 0; value < HTMLReportObjectTypeCount; ++value)
            if (objects.contains(HTMLReportObjectTypeName(THTMLReportObjectType(value))))
                data.DatabaseObjects.set(size_t(value));
    // With the limits 0 and 3, a stored 9 becomes 3 and -1 becomes 0.
    data.DDLFontSize = std::clamp(int(ini.ReadInteger(Options, "DDLFontSize", data.DDLFontSize)), 0, 3);
    data.LoadReport = ReadBool(ini, Options, "LoadReport", data.LoadReport);
    // Asking for the key first tells a missing header, which keeps the current text, from an empty
    // one, which clears it.
    if (ini.ValueExists(Options, "Header"))
        data.Header = DecodeText(ini.ReadString(Options, "Header", {}));
    if (ini.ValueExists(Options, "Footer"))
        data.Footer = DecodeText(ini.ReadString(Options, "Footer", {}));
    const QByteArrayList lines = ini.ReadSection(CSSSection);
    if (!lines.isEmpty()) {
        data.HasCSS = true;
        // The stored lines replace the sheet as a whole. Key names serve only to fetch the values;
        // the order is the one ReadSection gives.
        data.CSS.clear();
        for (const QByteArray& key : lines)
            data.CSS << DequoteString(QString::fromUtf8(ini.ReadString(CSSSection, key, {})), QLatin1Char('"'));
    }
    data.CSSTemplate = std::clamp(int(ini.ReadInteger(Options, "CSSTemplate", 1)), 0, 4);
}

QByteArray WriteHTMLReportTemplate(const THTMLReportTemplate& data)
{
    TMemIniFile ini(QString{});
    ini.WriteString(General, "OutputDirectory", data.OutputDirectory.toUtf8());
    QStringList names;
    for (int value = 0; value < HTMLReportObjectTypeCount; ++value)
        if (data.DatabaseObjects.test(size_t(value)))
            names << HTMLReportObjectTypeName(THTMLReportObjectType(value));
    ini.WriteString(General, "DatabaseObjects", names.join(QLatin1Char(',')).toUtf8());
    ini.WriteInteger(Options, "DDLFontSize", data.DDLFontSize);
    ini.WriteString(Options, "Header", EncodeText(data.Header));
    ini.WriteString(Options, "Footer", EncodeText(data.Footer));
    ini.WriteString(Options, "LoadReport", data.LoadReport ? "1" : "0");
    ini.WriteInteger(Options, "CSSTemplate", data.CSSTemplate);
    if (data.HasCSS)
        for (int i = 0; i < data.CSS.size(); ++i) {
            QString line = data.CSS.at(i);
            // Inner quotes are doubled before the outer pair is added, and DequoteString undoes
            // both on reading.
            line.replace(QLatin1Char('"'), QLatin1String("\"\""));
            ini.WriteString(CSSSection, "Line" + QByteArray::number(i), ('"' + line + '"').toUtf8());
        }
    return ini.Text();
}

} // namespace harlock
