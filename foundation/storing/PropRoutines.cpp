/*
 * Stores an object's properties under a registry key, keeps an integer array as one separated text
 * value, and gives INI access to the two INI classes it handles. The object routines open a store,
 * hand it to the registry walk of storing_detail with Routines set, and close the key again.
 * Saving runs inside a TRegistryUpdate, which is committed as the last step. The array routines
 * open their key without such an update and take the locale's separator when they are given NUL.
 */
#include "foundation/storing/PropRoutines.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/storing/PropStorage.h"

#include <QLocale>

#include <memory>

namespace harlock {

namespace {

// An empty file name takes the default-constructed TRegistry. The root key is set here, before the
// caller's OpenKey, because key paths are looked up below it.
std::unique_ptr<TRegistry> OpenStore(const QString& file, HKEY root)
{
    auto reg = file.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(file);
    reg->SetRootKey(root);
    return reg;
}

storing_detail::TRegistryWalkOptions RoutineOptions()
{
    // In this mode the walk also stores variants and method names, keeps wide strings as ANSI,
    // uses neither defaults nor storage handlers, and lets exceptions reach the caller.
    storing_detail::TRegistryWalkOptions o;
    o.Routines = true;
    return o;
}

} // namespace

void SaveCollectionToRegistry(QObject* object, HKEY rootKey, const QString& key,
                              const QString& registryFile)
{
    auto reg = OpenStore(registryFile, rootKey);
    TRegistryUpdate update(*reg);
    if (!reg->OpenKey(key, true))
        throw ERegistryException(QStringLiteral("Cannot create key: %1").arg(key));
    storing_detail::SaveObjectToKey(*reg, object, RoutineOptions(), true);
    reg->CloseKey();
    // Reached only when the walk threw nothing; an exception leaves the function with the update
    // uncommitted.
    update.Commit();
}

bool LoadCollectionFromRegistry(QObject* object, HKEY rootKey, const QString& key,
                                const QString& registryFile)
{
    auto reg = OpenStore(registryFile, rootKey);
    TRegistryRead snapshot(*reg);
    if (!reg->OpenKey(key, false))
        return false;
    storing_detail::LoadObjectFromKey(*reg, object, RoutineOptions());
    reg->CloseKey();
    return true;
}

char LocaleListSeparator()
{
    // Where the comma is the decimal separator the list separator is ";".
    return QLocale().decimalPoint() == QLatin1String(",") ? ';' : ',';
}

void WriteIntArrayToRegistry(const std::vector<int32_t>& values, int32_t highIndex, HKEY rootKey,
                             char separator, const QString& valueName, const QString& key,
                             const QString& registryFile)
{
    const char sep = separator == '\0' ? LocaleListSeparator() : separator;
    auto reg = OpenStore(registryFile, rootKey);
    if (!reg->OpenKey(key, true))
        return;
    QByteArray text;
    // highIndex is inclusive and capped by the vector: {4, 5, 6} with highIndex 1 and ',' gives
    // "4,5". A negative highIndex or an empty vector writes an empty text.
    for (int32_t i = 0; i <= highIndex && i < static_cast<int32_t>(values.size()); ++i) {
        if (i > 0)
            text += sep;
        text += QByteArray::number(values[static_cast<size_t>(i)]);
    }
    reg->WriteString(valueName, text);
    reg->CloseKey();
}

void ReadIntArrayFromRegistry(std::vector<int32_t>& values, int32_t highIndex, HKEY rootKey,
                              char separator, const QString& valueName, const QString& key,
                              const QString& registryFile)
{
    const char sep = separator == '\0' ? LocaleListSeparator() : separator;
    auto reg = OpenStore(registryFile, rootKey);
    if (!reg->KeyExists(key) || !reg->OpenKey(key, false))
        return;
    QByteArray rest = reg->ValueExists(valueName) ? reg->ReadString(valueName) : QByteArray();
    reg->CloseKey();
    int32_t i = 0;
    while (!rest.isEmpty() && i <= highIndex) {
        const qsizetype pos = rest.indexOf(sep);
        const QByteArray part = pos < 0 ? rest : rest.left(pos);
        rest = pos < 0 ? QByteArray() : rest.mid(pos + 1);
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        // i stays where it is, so the next readable part takes the slot: "7,x,9" fills slots 0 and
        // 1 with 7 and 9. The part is already cut from rest, so the loop still ends.
        if (!ok)
            continue;
        if (static_cast<size_t>(i) >= values.size())
            values.resize(static_cast<size_t>(i) + 1);
        values[static_cast<size_t>(i)] = value;
        ++i;
    }
}

namespace {

bool IsHandledIni(TCustomIniFile* ini)
{
    return dynamic_cast<TRegistryIniFile*>(ini) || dynamic_cast<TIniFile*>(ini);
}

} // namespace

int32_t ReadIniInteger(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                       int32_t defaultValue)
{
    if (!IsHandledIni(ini))
        return defaultValue;
    return ini->ReadInteger(section, ident, defaultValue);
}

void WriteIniInteger(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                     int32_t value)
{
    if (IsHandledIni(ini))
        ini->WriteInteger(section, ident, value);
}

QByteArray ReadIniString(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                         const QByteArray& defaultValue)
{
    if (!IsHandledIni(ini))
        return defaultValue;
    return ini->ReadString(section, ident, defaultValue);
}

void WriteIniString(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                    const QByteArray& value)
{
    if (dynamic_cast<TRegistryIniFile*>(ini)) {
        ini->WriteString(section, ident, value);
        return;
    }
    if (!dynamic_cast<TIniFile*>(ini))
        return;
    QByteArray text = value;
    // The size test keeps a lone quote from counting as a pair. 'ab' with its single quotes is
    // written as "'ab'", while a value quoted on one side only stays as it is.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = '"' + text + '"';
    ini->WriteString(section, ident, text);
}

} // namespace harlock
