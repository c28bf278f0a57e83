#pragma once

#include "foundation/storing/IniFiles.h"

#include <QString>
#include <QStringList>

#include <span>
#include <type_traits>
#include <variant>

namespace harlock {

// The INI file of the export templates and style files: an in-memory INI file
// whose 8-bit values are text of the system code page (see SetSystemCodePage).
// Booleans are "1" and "0". Written to disk by UpdateFile.
class TQIniFile : public TMemIniFile {
public:
    explicit TQIniFile(const QString& fileName) : TMemIniFile(fileName) {}

    QString ReadWideString(const QString& section, const QString& ident, const QString& defaultValue);
    void WriteWideString(const QString& section, const QString& ident, const QString& value);
    // Every "ident=value" line of the section, in file order.
    void ReadWideSectionValues(const QString& section, QStringList& strings);
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    void WriteBool(const QString& section, const QString& ident, bool value);
    int ReadInt(const QString& section, const QString& ident, int defaultValue);
    void WriteInt(const QString& section, const QString& ident, int value);
    // A style's font: FontName, FontSize, FontColor, FontBold, FontItalic and FontUnderline.
    void WriteFontKeys(const QString& section, const QString& name, int size, int color, bool bold,
                       bool italic, bool underline);
    void Erase(const QString& section);
};

// A plain setting of a template: its key and the member that holds it. Saved and loaded
// alike; loading keeps the member's value where the template lacks the key.
template <typename TOwner> struct TTemplateValue {
    const char* Key;
    std::variant<bool TOwner::*, int TOwner::*, QString TOwner::*> Member;
};

template <typename TOwner>
void SaveTemplateValues(TQIniFile& ini, const QString& section, const TOwner& owner,
                        std::type_identity_t<std::span<const TTemplateValue<TOwner>>> values)
{
    for (const TTemplateValue<TOwner>& v : values) {
        const QString key = QString::fromLatin1(v.Key);
        std::visit(
            [&](auto member) {
                const auto& value = owner.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    ini.WriteBool(section, key, value);
                else if constexpr (std::is_same_v<T, int>)
                    ini.WriteInt(section, key, value);
                else
                    ini.WriteWideString(section, key, value);
            },
            v.Member);
    }
}

template <typename TOwner>
void LoadTemplateValues(TQIniFile& ini, const QString& section, TOwner& owner,
                        std::type_identity_t<std::span<const TTemplateValue<TOwner>>> values)
{
    for (const TTemplateValue<TOwner>& v : values) {
        const QString key = QString::fromLatin1(v.Key);
        std::visit(
            [&](auto member) {
                auto& value = owner.*member;
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    value = ini.ReadBool(section, key, value);
                else if constexpr (std::is_same_v<T, int>)
                    value = ini.ReadInt(section, key, value);
                else
                    value = ini.ReadWideString(section, key, value);
            },
            v.Member);
    }
}

// Erases every section.
void ClearIniFile(TCustomIniFile& iniFile);
// The section holds at least one ident.
bool IniSectionHasValues(TCustomIniFile& iniFile, const QString& section);

} // namespace harlock
