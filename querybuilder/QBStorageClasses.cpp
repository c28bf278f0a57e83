#include "querybuilder/QBStorageClasses.h"

namespace harlock {

bool TvrkRegistry::OpenKeyW(const QString& key, bool canCreate)
{
    try {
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
