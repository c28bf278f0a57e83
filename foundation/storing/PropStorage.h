#pragma once

#include "foundation/storing/PropInfo.h"
#include "platform/Registry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace harlock {

class TCollection;
class TCustomIniFile;

// Called with a string property's text after it is read (load) or before it is
// written (save); the handler may replace the text.
using TStorageStringEvent =
    std::function<void(QObject* AObj, const QByteArray& AName, QByteArray& Value)>;
// Called before a property is loaded or saved; Accept (true on entry) false skips it.
using TStoragePropertyEvent =
    std::function<void(QObject* AObj, const QByteArray& AName, bool& Accept)>;

// Writes every published property of Owner (recursively through owned objects
// and collections) into a registry key and reads it back.
//
// An error while storing or loading one property is dropped and the next one
// follows; a subkey that cannot be created or opened is skipped; a missing key
// on load leaves the object as it is. Errors of OnSaveProperty/OnLoadProperty
// end the call. A save is one registry transaction.
class TRegistryStorage {
public:
    explicit TRegistryStorage(QObject* owner = nullptr) : Owner(owner) {}
    virtual ~TRegistryStorage() = default;

    void Load();
    void Save();
    // Writes the collection (its own properties, then its items) under key, a
    // path below RootKey. Item subkeys beyond the saved items are removed.
    void SaveCollection(TCollection* collection, const QString& key);

    HKEY RootKey = HKEY_CURRENT_USER;
    QString RegistryKey;
    QObject* Owner = nullptr;
    // The registry store file; empty for the user's store.
    QString RegistryFile;

    TStorageStringEvent OnSaveString;
    TStorageStringEvent OnLoadString;
    TStoragePropertyEvent OnSaveProperty;
    TStoragePropertyEvent OnLoadProperty;
};

// Writes every published property of Owner into sections of an INI file and
// reads it back: a nested object, a Q_GADGET value and each item of a collection or of a
// TGadgetList is a section of its own. Any error ends the call.
class TIniStorage {
public:
    explicit TIniStorage(QObject* owner = nullptr) : Owner(owner) {}
    virtual ~TIniStorage() = default;

    void Load();
    void Save();
    // Loads Owner when the file has the root section (or sections below it).
    virtual void LoadFrom(TCustomIniFile& ini);
    // Saves Owner and writes the file.
    virtual void SaveTo(TCustomIniFile& ini);

    // Section of the object being processed.
    QByteArray CurrentSection() const;

    QString FileName;
    QByteArray Section;
    QByteArray SubPath;
    QObject* Owner = nullptr;

    TStorageStringEvent OnSaveString;
    TStorageStringEvent OnLoadString;
    TStoragePropertyEvent OnSaveProperty;
    TStoragePropertyEvent OnLoadProperty;

private:
    void SaveObject(TCustomIniFile& ini, QObject* object);
    void LoadObject(TCustomIniFile& ini, QObject* object);
    // The properties of an object or of a gadget value it holds (owner: the object).
    void SaveProperties(TCustomIniFile& ini, const TPropHolder& holder, const std::vector<TPropInfo>& props,
                        QObject* owner);
    void LoadProperties(TCustomIniFile& ini, const TPropHolder& holder, const std::vector<TPropInfo>& props,
                        QObject* owner);
    void SaveNested(TCustomIniFile& ini, QObject* value, const QByteArray& name);
    void LoadNested(TCustomIniFile& ini, QObject* value, const QByteArray& name);
    void SaveGadgetList(TCustomIniFile& ini, const TGadgetList& list, const QByteArray& name,
                        QObject* owner);
    void LoadGadgetList(TCustomIniFile& ini, const TGadgetList& list, const QByteArray& name,
                        QObject* owner);
};

namespace storing_detail {

// The registry walk shared by TRegistryStorage and PropRoutines.
struct TRegistryWalkOptions {
    bool Routines = false; // PropRoutines rules: no hooks, errors pass, variants stored
    const TStorageStringEvent* OnSaveString = nullptr;
    const TStorageStringEvent* OnLoadString = nullptr;
    const TStoragePropertyEvent* OnSaveProperty = nullptr;
    const TStoragePropertyEvent* OnLoadProperty = nullptr;
};

// Saves object into the open key of reg; pruneItems removes stale item subkeys
// of a collection whose key was not just deleted.
void SaveObjectToKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& options,
                     bool pruneItems);
void LoadObjectFromKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& options);

} // namespace storing_detail

} // namespace harlock
