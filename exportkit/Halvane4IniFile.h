#pragma once

#include "foundation/storing/IniFiles.h"

#include <QString>
#include <QStringList>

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
    void Erase(const QString& section);
};

// Erases every section.
void ClearIniFile(TCustomIniFile& iniFile);
// The section holds at least one ident.
bool IniSectionHasValues(TCustomIniFile& iniFile, const QString& section);

} // namespace harlock
