#pragma once

#include "foundation/util/Exception.h"
#include "platform/Registry.h"
#include "foundation/util/ShortCuts.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

// A key value: virtual key code in bits 0-15, shift state (ksShift, ksAlt, ksCtrl) in bits 16-18.
using TKeyValue = int32_t;
constexpr uint32_t ksShift = 1;
constexpr uint32_t ksAlt = 2;
constexpr uint32_t ksCtrl = 4;

// The key sequence of one binding: one key, or two for a chord.
using TShortKeys = std::vector<TKeyValue>;

TKeyValue MakeKey(uint32_t key, uint32_t shift);
inline uint32_t KeyCode(TKeyValue value) { return uint32_t(value) & 0xFFFFu; }
inline uint32_t KeyShift(TKeyValue value) { return (uint32_t(value) >> 16) & 7u; }
// Equal when both key codes are non-zero and code and shift state agree.
bool KeyEquals(TKeyValue a, TKeyValue b);
// Both non-empty and every element of prefix equals the element of keys at the same place.
bool KeysStartWith(const TShortKeys& keys, const TShortKeys& prefix);
// A shortcut word <-> a key value.
TKeyValue ShortCutToKey(TShortCut shortCut);
TShortCut KeyToShortCut(TKeyValue value);
// A shortcut pair (first shortcut low, pending second high) split at the first zero half.
TShortKeys ShortCutToShortKeys(uint32_t pair);
// The shortcut of the first key; 0 for an empty sequence.
TShortCut ShortKeysToShortCut(const TShortKeys& keys);
// The platform's menu text of one key ("Ctrl+Shift+F"); empty when the key has no Qt key.
QString ShortKeyToText(TKeyValue value);
// Parses "Ctrl+Q, S"; an empty sequence when a key is not known.
TShortKeys TextToShortKeys(const QString& text);

class EKeysExists : public Exception {
public:
    EKeysExists(const QString& message, int32_t commandId) : Exception(message), CommandID(commandId) {}
    int32_t CommandID;
};

class TKeyMap {
public:
    TKeyMap() = default;
    TKeyMap(const TShortKeys& keys, int32_t commandId, bool fixed = false)
        : Keys(keys), CommandID(commandId), Fixed(fixed)
    {
    }
    void Assign(const TKeyMap& source) { *this = source; }
    // The key texts joined by ", "; empty for none.
    QString GetKeysText() const;

    TShortKeys Keys;
    int32_t CommandID = 0;
    bool Fixed = false;
};

using TKeyMaps = std::vector<std::unique_ptr<TKeyMap>>;

class TsqlCommand {
public:
    QString Name;
    QString Category;
    QString Description;
    TKeyMap KeyMap;
};

class TKeyMapping;
class TsqlCommands;
using TGetExtraCommandsEvent = std::function<void(QObject* sender, TsqlCommands* commands)>;

// The command table: one entry per default binding; ids may repeat.
class TsqlCommands {
public:
    void Add(int32_t commandId, const QString& name, const QString& description, const QString& category,
             const TShortKeys& keys);
    void Clear() { FItems.clear(); }
    int GetCount() const { return int(FItems.size()); }
    TsqlCommand* GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    // First entry at or after startIndex with the id; -1 when none.
    int IndexOfCommand(int32_t commandId, int startIndex = 0) const;
    // The command of a shortcut pair; -1 while a chord is pending, 0 for none.
    int32_t FindCommand(uint32_t pair) const;

    static void LoadDefaultCommands(TKeyMapping* mapping, TsqlCommands* commands,
                                    const TGetExtraCommandsEvent& handler);

private:
    std::vector<std::unique_ptr<TsqlCommand>> FItems;
};

// The default command table of the program, filled with the default entries on first use.
TsqlCommands& DefaultCommands();

class TKeyMappingScheme {
public:
    explicit TKeyMappingScheme(TKeyMapping* mapping = nullptr) : FMapping(mapping) {}
    virtual ~TKeyMappingScheme() = default;

    virtual void AssignTo(TKeyMappingScheme& dest) const;
    virtual void Assign(const TKeyMappingScheme& source);
    virtual void LoadDefaults();
    virtual void Clear();

    void AssignFrom(const TKeyMappingScheme& scheme, bool withKey);
    void AddKeys(int32_t commandId, const TShortKeys& keys, bool fixed = false);
    void AddKeyMap(const TKeyMap& map) { AddKeys(map.CommandID, map.Keys, map.Fixed); }
    bool AddKeyToMap(int index, TKeyValue key);
    bool DeleteMap(int index);
    bool DeleteCommandMaps(int32_t commandId);
    int IndexOfKeys(const TShortKeys& keys) const;
    int IndexOfCommand(int32_t commandId, int startIndex = 0) const;
    TKeyMap* GetKeyMap(int index) const { return FMaps.at(size_t(index)).get(); }
    int GetCount() const { return int(FMaps.size()); }
    int32_t FindCommand(uint32_t pair) const;

    QString GetRegPath() const;
    bool LoadFromRegistry(const QString& key);
    bool LoadScheme();
    void SaveToRegistry();
    void DeleteFromRegistry();

    TKeyMapping* Mapping() const { return FMapping; }
    const TKeyMaps& Maps() const { return FMaps; }

    QString Key;
    bool IsDefault = false;
    QString Name;

private:
    void copyMapsFrom(const TKeyMappingScheme& source);
    TKeyMapping* FMapping;
    TKeyMaps FMaps;
};

class TKeyMappingSchemes {
public:
    explicit TKeyMappingSchemes(TKeyMapping* mapping) : FMapping(mapping) {}
    TKeyMappingScheme* Add();
    // A new scheme keyed by the smallest free positive number, loaded from a leftover key there.
    TKeyMappingScheme* AddScheme(const QString& name);
    void DeleteScheme(int index);
    void Remove(TKeyMappingScheme* scheme);
    TKeyMappingScheme* GetItem(int index) const { return FItems.at(size_t(index)).get(); }
    int IndexOf(const TKeyMappingScheme* scheme) const;
    int Count() const { return int(FItems.size()); }

private:
    TKeyMapping* FMapping;
    std::vector<std::unique_ptr<TKeyMappingScheme>> FItems;
};

// The key-mapping schemes of the editors, stored below RegKey.
class TKeyMapping : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString RegKey READ RegKey WRITE SetRegKey)
    Q_PROPERTY(uint Root READ Root WRITE SetRoot)
public:
    explicit TKeyMapping(QObject* owner = nullptr);
    ~TKeyMapping() override;

    QString RegKey() const { return FRegKey; }
    void SetRegKey(const QString& value) { FRegKey = value; }
    HKEY Root() const { return FRoot; }
    void SetRoot(HKEY value) { FRoot = value; }

    // The registry store used (the user's store unless a file is given, as tests do).
    void SetRegistryFile(const QString& fileName) { FRegistryFile = fileName; }
    std::unique_ptr<TRegistry> OpenRegistry() const;

    void RebuildSchemes();
    void ResetSchemes();
    TKeyMappingScheme* AddScheme(const QString& name) { return FSchemes->AddScheme(name); }
    void DeleteScheme(int index) { FSchemes->DeleteScheme(index); }
    TKeyMappingScheme* GetScheme(int index) const { return FSchemes->GetItem(index); }
    int GetSchemeCount() const { return FSchemes->Count(); }
    TKeyMappingSchemes* Schemes() const { return FSchemes.get(); }
    TKeyMappingScheme* ActiveScheme() const { return FActiveScheme; }
    void SetActiveScheme(TKeyMappingScheme* scheme);
    void Assign(const TKeyMapping& source);

    TGetExtraCommandsEvent OnGetExtraCommands;

private:
    void LoadSchemes();

    QString FRegKey;
    HKEY FRoot = HKEY_CURRENT_USER;
    QString FRegistryFile;
    std::unique_ptr<TKeyMappingSchemes> FSchemes;
    TKeyMappingScheme* FActiveScheme = nullptr;
};

// Routes the key presses of every memo without a lookup of its own to the active scheme of
// the mapping, or to the default command table while there is no mapping (app/ installs it).
void InstallEditorKeyMapping(TKeyMapping* mapping);
// The mapping installed last; nullptr while there is none.
TKeyMapping* EditorKeyMapping();

} // namespace harlock
