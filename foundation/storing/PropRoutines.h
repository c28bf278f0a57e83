#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace harlock {

class TCustomIniFile;

// Saves the object's published properties (and a collection's items as "Item0",
// "Item1", … subkeys) under key, creating it; raises ERegistryException
// "Cannot create key: %s" when a key cannot be created. Errors pass to the
// caller. Item subkeys beyond the saved items are removed. registryFile empty:
// the user's store.
void SaveCollectionToRegistry(QObject* object, HKEY rootKey, const QString& key,
                              const QString& registryFile = {});
// Loads the object from key; false when the key does not exist. Errors pass.
bool LoadCollectionFromRegistry(QObject* object, HKEY rootKey, const QString& key,
                                const QString& registryFile = {});

// Values 0 … highIndex as decimal texts joined by separator in one REG_SZ value
// (separator NUL: the locale's list separator).
void WriteIntArrayToRegistry(const std::vector<int32_t>& values, int32_t highIndex, HKEY rootKey,
                             char separator, const QString& valueName, const QString& key,
                             const QString& registryFile = {});
// Reads such a value into values[0 … highIndex]; unreadable parts are skipped,
// slots after the last part keep their contents.
void ReadIntArrayFromRegistry(std::vector<int32_t>& values, int32_t highIndex, HKEY rootKey,
                              char separator, const QString& valueName, const QString& key,
                              const QString& registryFile = {});

// INI access that works on registry-backed and file INI objects; other INI
// objects give the default and take no writes. A value written to a file INI
// object that begins and ends with the same quote gets one more pair of
// double quotes, so that reading it back keeps the quotes.
int32_t ReadIniInteger(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                       int32_t defaultValue);
void WriteIniInteger(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                     int32_t value);
QByteArray ReadIniString(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                         const QByteArray& defaultValue);
void WriteIniString(TCustomIniFile* ini, const QByteArray& section, const QByteArray& ident,
                    const QByteArray& value);

// The list separator of the user's locale.
char LocaleListSeparator();

} // namespace harlock
