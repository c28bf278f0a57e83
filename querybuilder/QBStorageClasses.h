#pragma once

// The registry and INI classes the query builder's layout storage reads and writes with.

#include "foundation/storing/IniFiles.h"
#include "platform/Registry.h"

#include <QString>
#include <QStringList>

namespace harlock {

// Registry access with wide key names.
class TvrkRegistry : public TRegistry {
public:
    using TRegistry::TRegistry;

    // Opens (with canCreate, creates) a key and makes it the current key. A key without
    // a leading "\" is relative to the open key (to the root when none is open); an empty
    // key with canCreate opens the base key itself. False, with the current key left as
    // it was, when the key cannot be opened or created.
    bool OpenKeyW(const QString& key, bool canCreate);
    // The sub-key names of the current key, in the store's order; the list is cleared first.
    void GetKeyNamesW(QStringList* list);
};

// The layout storage's INI file: every write goes to the disk at once, a value read back
// loses one enclosing pair of quotes; the wide forms keep text as UTF-8.
class TTolvIniFile : public TIniFile {
public:
    explicit TTolvIniFile(const QString& fileName) : TIniFile(fileName) {}

    using TIniFile::ReadString;
    using TIniFile::WriteString;
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue);
    void WriteString(const QString& section, const QString& ident, const QString& value);
};

} // namespace harlock

namespace harlock {

// A text as one INI value: quoted with inner quotes doubled, control characters written
// as #code runs outside the quotes, the whole in one more pair of quotes.
QString EncodeIniText(const QString& text);
// Reverses EncodeIniText after the reader removed the outer pair.
QString DecodeIniText(const QString& value);

} // namespace harlock
