/*
 * Puts a QString interface over the byte-based INI store: section names, keys and text values are
 * encoded on the way in and decoded on the way out. The typed readers and writers share one pair
 * of conversion helpers, so a key is looked up under the same bytes it was written with. Changes
 * reach only the in-memory file here; nothing in these methods saves it.
 */
#include "exportkit/Halvane4IniFile.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"

namespace harlock {

namespace {

QByteArray toAnsi(const QString& text)
{
    return EncodeText(text, ctAscii);
}

QString fromAnsi(const QByteArray& text)
{
    return DecodeText(text, ctAscii);
}

} // namespace

QString TQIniFile::ReadWideString(const QString& section, const QString& ident,
                                  const QString& defaultValue)
{
    // Testing for the key first keeps a stored empty value distinct from a missing one, and
    // returns the default without a trip through the 8-bit encoding.
    if (!ValueExists(toAnsi(section), toAnsi(ident)))
        return defaultValue;
    return fromAnsi(ReadString(toAnsi(section), toAnsi(ident), QByteArray()));
}

void TQIniFile::WriteWideString(const QString& section, const QString& ident, const QString& value)
{
    WriteString(toAnsi(section), toAnsi(ident), toAnsi(value));
}

void TQIniFile::ReadWideSectionValues(const QString& section, QStringList& strings)
{
    const QByteArray s = toAnsi(section);
    // Lines are appended, so whatever the caller's list already holds stays in front of them.
    for (const QByteArray& ident : ReadSection(s))
        strings << fromAnsi(ident) + QLatin1Char('=') + fromAnsi(ReadString(s, ident, QByteArray()));
}

bool TQIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue)
{
    // Any non-zero integer reads as true: a stored 2 gives 2 != 0. The default travels as 1 or 0.
    return ReadInteger(toAnsi(section), toAnsi(ident), defaultValue ? 1 : 0) != 0;
}

void TQIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(toAnsi(section), toAnsi(ident), value ? QByteArray("1") : QByteArray("0"));
}

int TQIniFile::ReadInt(const QString& section, const QString& ident, int defaultValue)
{
    return ReadInteger(toAnsi(section), toAnsi(ident), defaultValue);
}

void TQIniFile::WriteInt(const QString& section, const QString& ident, int value)
{
    WriteInteger(toAnsi(section), toAnsi(ident), value);
}

void TQIniFile::WriteFontKeys(const QString& section, const QString& name, int size, int color,
                              bool bold, bool italic, bool underline)
{
    WriteWideString(section, QStringLiteral("FontName"), name);
    WriteInt(section, QStringLiteral("FontSize"), size);
    WriteInt(section, QStringLiteral("FontColor"), color);
    WriteBool(section, QStringLiteral("FontBold"), bold);
    WriteBool(section, QStringLiteral("FontItalic"), italic);
    WriteBool(section, QStringLiteral("FontUnderline"), underline);
}

void TQIniFile::Erase(const QString& section)
{
    EraseSection(toAnsi(section));
}

void ClearIniFile(TCustomIniFile& iniFile)
{
    for (const QByteArray& section : iniFile.ReadSections())
        iniFile.EraseSection(section);
}

bool IniSectionHasValues(TCustomIniFile& iniFile, const QString& section)
{
    // A section that exists but has no keys counts as having no values.
    return !iniFile.ReadSection(EncodeText(section, ctAscii)).isEmpty();
}

} // namespace harlock
