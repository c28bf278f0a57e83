/*
 * Turns key presses into editor command ids and keeps the user's key bindings in the registry. A
 * press arrives as a pair of shortcut words, is split into key values and is compared with the
 * bindings of the active scheme, or with the default command table when no scheme is at hand. A
 * mapping owns its schemes, and each scheme owns its bindings. Scheme 0 is built from the command
 * table and is not saved; the others live in numbered keys below the mapping's RegKey, so RegKey
 * has to be set before schemes are loaded or saved.
 */
#include "sqleditor/control/KeyMapping.h"

#include "metamodel/core/SingletonRegister.h"

#include "widgets/memo/SyntaxMemo.h"

#include <QKeySequence>
#include <QPointer>

#include <algorithm>

namespace harlock {

namespace {

QString keysExistsText()
{
    return GetLocalizedText(QStringLiteral("idsKeysExists"), QStringLiteral("This key combination already exists"));
}

// Registry paths relative to the root, whatever key is open.
QString absolute(const QString& path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

bool isSchemeKeyName(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The walk shared by the scheme and the command table: the first binding whose keys are a
// prefix of the pressed keys wins; a binding starting with the first pressed key makes it pending.
template <typename KeysOf>
int32_t findCommand(uint32_t pair, int count, KeysOf keysOf, std::function<int32_t(int)> idOf)
{
    // For a binding Ctrl+K, B the first press gives one key: the binding is longer, so it does not
    // match, but its first key does and the result is -1. With B in the high half both keys match
    // and the id is returned. A complete match returns at once, even after an earlier binding has
    // set pending.
    const TShortKeys keys = ShortCutToShortKeys(pair);
    bool pending = false;
    for (int i = 0; i < count; ++i) {
        const TShortKeys& bound = keysOf(i);
        if (KeysStartWith(keys, bound))
            return idOf(i);
        if (!keys.empty() && !bound.empty() && KeyEquals(bound.front(), keys.front()))
            pending = true;
    }
    return pending ? -1 : 0;
}

} // namespace

TKeyValue MakeKey(uint32_t key, uint32_t shift)
{
    // Shift and Ctrl (1 | 4 = 5) with code 0x51 give 0x50051. The masks keep stray high bits of
    // either argument out of the other's field.
    return TKeyValue(((shift & 7u) << 16) | (key & 0xFFFFu));
}

bool KeyEquals(TKeyValue a, TKeyValue b)
{
    // A zero code means no key, so such a value does not even equal itself.
    return KeyCode(a) != 0 && KeyCode(b) != 0 && KeyCode(a) == KeyCode(b) && KeyShift(a) == KeyShift(b);
}

bool KeysStartWith(const TShortKeys& keys, const TShortKeys& prefix)
{
    // An empty prefix counts as no match; otherwise a binding without keys would answer to every
    // key press.
    if (keys.empty() || prefix.empty() || keys.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!KeyEquals(prefix[i], keys[i]))
            return false;
    return true;
}

TKeyValue ShortCutToKey(TShortCut shortCut)
{
    uint32_t shift = 0;
    if (shortCut & scShift)
        shift |= ksShift;
    if (shortCut & scAlt)
        shift |= ksAlt;
    if (shortCut & scCtrl)
        shift |= ksCtrl;
    // The low byte of a shortcut word is the key code; the modifier flags tested above lie outside
    // it.
    return MakeKey(shortCut & 0xFFu, shift);
}

TShortCut KeyToShortCut(TKeyValue value)
{
    // Only the low 8 of the 16 code bits fit into a shortcut word, so a code above 0xFF does not
    // survive the round trip.
    TShortCut sc = TShortCut(KeyCode(value) & 0xFFu);
    if (KeyShift(value) & ksShift)
        sc |= scShift;
    if (KeyShift(value) & ksAlt)
        sc |= scAlt;
    if (KeyShift(value) & ksCtrl)
        sc |= scCtrl;
    return sc;
}

TShortKeys ShortCutToShortKeys(uint32_t pair)
{
    TShortKeys keys;
    // The low half comes first because it holds the first key pressed. If it is zero the result is
    // empty, whatever the high half contains.
    for (const uint32_t half : {pair & 0xFFFFu, pair >> 16}) {
        if (half == 0)
            break;
        keys.push_back(ShortCutToKey(TShortCut(half)));
    }
    return keys;
}

TShortCut ShortKeysToShortCut(const TShortKeys& keys)
{
    // Later keys of a chord are dropped, since one shortcut word holds a single key.
    return keys.empty() ? scNone : KeyToShortCut(keys.front());
}

QString ShortKeyToText(TKeyValue value)
{
    const QKeySequence seq = ShortCutToKeySequence(KeyToShortCut(value));
    return seq.isEmpty() ? QString() : seq.toString(QKeySequence::NativeText);
}

TShortKeys TextToShortKeys(const QString& text)
{
    TShortKeys keys;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const TShortCut sc = TextToShortCut(part.trimmed());
        // Giving up on the whole text keeps a chord with an unknown second key from turning into a
        // binding of its first key alone.
        if (sc == scNone)
            return {};
        keys.push_back(ShortCutToKey(sc));
    }
    return keys;
}

QString TKeyMap::GetKeysText() const
{
    QStringList texts;
    for (const TKeyValue key : Keys)
        texts << ShortKeyToText(key);
    return texts.join(QStringLiteral(", "));
}

// -- TsqlCommands ----------------------------------------------------------------------------

void TsqlCommands::Add(int32_t commandId, const QString& name, const QString& description,
                       const QString& category, const TShortKeys& keys)
{
    auto command = std::make_unique<TsqlCommand>();
    command->Name = name;
    command->Description = description;
    command->Category = category;
    command->KeyMap = TKeyMap(keys, commandId);
    FItems.push_back(std::move(command));
}

// Ids may repeat, so walk all entries of a command by passing the last result plus 1 until -1
// comes back. A negative startIndex counts as 0.
int TsqlCommands::IndexOfCommand(int32_t commandId, int startIndex) const
{
    for (int i = std::max(startIndex, 0); i < GetCount(); ++i)
        if (FItems[size_t(i)]->KeyMap.CommandID == commandId)
            return i;
    return -1;
}

int32_t TsqlCommands::FindCommand(uint32_t pair) const
{
    return findCommand(
        pair, GetCount(), [this](int i) -> const TShortKeys& { return FItems[size_t(i)]->KeyMap.Keys; },
        [this](int i) { return FItems[size_t(i)]->KeyMap.CommandID; });
}

TsqlCommands& DefaultCommands()
{
    // Built once, on the first call, without a mapping or a handler for extra commands.
    // RebuildSchemes later passes this same object to LoadDefaultCommands together with its
    // handler.
    static TsqlCommands commands = [] {
        TsqlCommands c;
        TsqlCommands::LoadDefaultCommands(nullptr, &c, {});
        return c;
    }();
    return commands;
}

// -- TKeyMappingScheme -----------------------------------------------------------------------

void TKeyMappingScheme::copyMapsFrom(const TKeyMappingScheme& source)
{
    // The source must be another scheme, because clearing comes before copying. Each binding is
    // duplicated, so later edits in one scheme do not show in the other.
    FMaps.clear();
    for (const auto& map : source.FMaps)
        FMaps.push_back(std::make_unique<TKeyMap>(*map));
}

// Passes on IsDefault but not Key; TKeyMapping::Assign, which needs both, copies Key itself.
void TKeyMappingScheme::AssignTo(TKeyMappingScheme& dest) const
{
    dest.copyMapsFrom(*this);
    dest.IsDefault = IsDefault;
    dest.Name = Name;
}

// Unlike AssignTo, this takes over Key and leaves IsDefault as it was, so the scheme will then
// save to the source's registry key.
void TKeyMappingScheme::Assign(const TKeyMappingScheme& source)
{
    if (&source == this)
        return;
    FMaps.clear();
    copyMapsFrom(source);
    Name = source.Name;
    Key = source.Key;
}

// Without withKey the scheme keeps its own registry place, so an edited copy can be handed back
// without changing where it is stored. IsDefault is untouched either way.
void TKeyMappingScheme::AssignFrom(const TKeyMappingScheme& scheme, bool withKey)
{
    if (&scheme == this)
        return;
    copyMapsFrom(scheme);
    Name = scheme.Name;
    if (withKey)
        Key = scheme.Key;
}

void TKeyMappingScheme::LoadDefaults()
{
    Name = GetLocalizedText(QStringLiteral("idsDefaultSchemeName"), QStringLiteral("Default"));
    // A key that is not a number cannot clash with the numbers given out by AddScheme, and
    // LoadSchemes skips a subkey of that name.
    Key = QStringLiteral("Default");
    FMaps.clear();
    IsDefault = true;
    const TsqlCommands& table = DefaultCommands();
    // The bindings are copies, so a later change of the command table reaches this scheme only
    // through another LoadDefaults.
    for (int i = 0; i < table.GetCount(); ++i)
        FMaps.push_back(std::make_unique<TKeyMap>(table.GetItem(i)->KeyMap));
}

void TKeyMappingScheme::Clear()
{
    if (!IsDefault)
        FMaps.clear();
}

// Finds a binding that is a prefix of keys, not just an equal one: with Ctrl+K bound, Ctrl+K, B is
// reported as taken, because findCommand would already fire on Ctrl+K.
int TKeyMappingScheme::IndexOfKeys(const TShortKeys& keys) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (KeysStartWith(keys, FMaps[size_t(i)]->Keys))
            return i;
    return -1;
}

void TKeyMappingScheme::AddKeys(int32_t commandId, const TShortKeys& keys, bool fixed)
{
    const int hit = IndexOfKeys(keys);
    // Thrown before anything is added, so the scheme is unchanged. The exception carries the id of
    // the command that holds the keys.
    if (hit >= 0)
        throw EKeysExists(keysExistsText(), FMaps[size_t(hit)]->CommandID);
    FMaps.push_back(std::make_unique<TKeyMap>(keys, commandId, fixed));
}

bool TKeyMappingScheme::AddKeyToMap(int index, TKeyValue key)
{
    if (index < 0 || index >= GetCount() || FMaps[size_t(index)]->Fixed)
        return false;
    TKeyMap& map = *FMaps[size_t(index)];
    // The key is added first because the whole extended sequence has to be compared with the other
    // bindings; on a collision it is taken off again before the throw.
    map.Keys.push_back(key);
    // The binding being extended is no collision with itself.
    for (int i = 0; i < GetCount(); ++i) {
        if (i != index && KeysStartWith(map.Keys, FMaps[size_t(i)]->Keys)) {
            map.Keys.pop_back();
            throw EKeysExists(keysExistsText(), FMaps[size_t(i)]->CommandID);
        }
    }
    return true;
}

// Refuses fixed bindings and indexes out of range. After a deletion the later bindings move down
// by one, so indexes held by a caller must be renewed.
bool TKeyMappingScheme::DeleteMap(int index)
{
    if (index < 0 || index >= GetCount() || FMaps[size_t(index)]->Fixed)
        return false;
    FMaps.erase(FMaps.begin() + index);
    return true;
}

// Fixed bindings of the command stay. False means that nothing was removed, either because the
// command had no binding or because all of them are fixed.
bool TKeyMappingScheme::DeleteCommandMaps(int32_t commandId)
{
    const auto before = FMaps.size();
    std::erase_if(FMaps, [commandId](const auto& m) { return m->CommandID == commandId && !m->Fixed; });
    return FMaps.size() != before;
}

int TKeyMappingScheme::IndexOfCommand(int32_t commandId, int startIndex) const
{
    for (int i = std::max(startIndex, 0); i < GetCount(); ++i)
        if (FMaps[size_t(i)]->CommandID == commandId)
            return i;
    return -1;
}

int32_t TKeyMappingScheme::FindCommand(uint32_t pair) const
{
    return findCommand(
        pair, GetCount(), [this](int i) -> const TShortKeys& { return FMaps[size_t(i)]->Keys; },
        [this](int i) { return FMaps[size_t(i)]->CommandID; });
}

QString TKeyMappingScheme::GetRegPath() const
{
    // With RegKey Software\Demo and Key 3 the path is \Software\Demo\3.
    return absolute((FMapping ? FMapping->RegKey() : QString()) + QLatin1Char('\\') + Key);
}

// The old bindings are gone even when loading fails, but Name is then kept. AddScheme relies on
// this to give a new scheme its name.
bool TKeyMappingScheme::LoadFromRegistry(const QString& key)
{
    Key = key;
    IsDefault = false;
    FMaps.clear();
    return LoadScheme();
}

bool TKeyMappingScheme::LoadScheme()
{
    if (!FMapping || FMapping->RegKey().isEmpty())
        return false;
    auto reg = FMapping->OpenRegistry();
    reg->SetRootKey(FMapping->Root());
    const QString path = GetRegPath();
    // The Name value marks a stored scheme; a key without it is treated as none.
    if (!reg->OpenKeyReadOnly(path) || !reg->ValueExists(QStringLiteral("Name")))
        return false;
    FMaps.clear();
    Name = reg->ReadWideString(QStringLiteral("Name"));
    // Bindings are numbered from 1 and the first missing number ends the scan. A key that exists
    // but has no readable CommandID is only passed over.
    for (int m = 1;; ++m) {
        const QString bindingPath = path + QLatin1Char('\\') + QString::number(m);
        if (!reg->OpenKeyReadOnly(bindingPath))
            break;
        if (!reg->ValueExists(QStringLiteral("CommandID")))
            continue;
        int32_t commandId = 0;
        try {
            commandId = reg->ReadInteger(QStringLiteral("CommandID"));
        } catch (const ERegistryException&) {
            continue;
        }
        TShortKeys keys;
        for (int i = 1; reg->ValueExists(QStringLiteral("Shift%1").arg(i)) &&
                        reg->ValueExists(QStringLiteral("Key%1").arg(i));
             ++i) {
            // An unreadable pair is passed over; the loop moves on to the next number.
            try {
                const int32_t shift = reg->ReadInteger(QStringLiteral("Shift%1").arg(i));
                const int32_t code = reg->ReadInteger(QStringLiteral("Key%1").arg(i));
                keys.push_back(MakeKey(uint32_t(code), uint32_t(shift)));
            } catch (const ERegistryException&) {
            }
        }
        // A binding left without keys is dropped. Loaded bindings are not fixed, since
        // SaveToRegistry writes no fixed ones.
        if (!keys.empty())
            AddKeys(commandId, keys, false);
    }
    return true;
}

void TKeyMappingScheme::SaveToRegistry()
{
    if (IsDefault || !FMapping || FMapping->RegKey().isEmpty())
        return;
    auto reg = FMapping->OpenRegistry();
    reg->SetRootKey(FMapping->Root());
    const QString path = GetRegPath();
    reg->BeginUpdate();
    try {
        // The whole key is removed first; otherwise, after going from five bindings to three, the
        // old keys 4 and 5 would be loaded again next time.
        reg->DeleteKey(path);
        reg->OpenKey(path, true);
        reg->WriteString(QStringLiteral("Name"), Name);
        int number = 0;
        for (const auto& map : FMaps) {
            // Skipped before the number is raised, so the written numbers have no gap at which
            // LoadScheme would stop early.
            if (map->Fixed)
                continue;
            reg->OpenKey(path + QLatin1Char('\\') + QString::number(++number), true);
            reg->WriteInteger(QStringLiteral("CommandID"), map->CommandID);
            for (size_t i = 0; i < map->Keys.size(); ++i) {
                reg->WriteInteger(QStringLiteral("Shift%1").arg(i + 1), int32_t(KeyShift(map->Keys[i])));
                reg->WriteInteger(QStringLiteral("Key%1").arg(i + 1), int32_t(KeyCode(map->Keys[i])));
            }
        }
        reg->Commit();
    } catch (...) {
        reg->Rollback();
        throw;
    }
}

void TKeyMappingScheme::DeleteFromRegistry()
{
    // With an empty RegKey the path would be just the scheme's key directly below the root,
    // outside the mapping's own area.
    if (!FMapping || FMapping->RegKey().isEmpty())
        return;
    auto reg = FMapping->OpenRegistry();
    reg->SetRootKey(FMapping->Root());
    reg->DeleteKey(GetRegPath());
}

// -- TKeyMappingSchemes ----------------------------------------------------------------------

TKeyMappingScheme* TKeyMappingSchemes::Add()
{
    // The list holds pointers, so a scheme returned here stays at its address when more are added;
    // it lives until it is removed or the list is replaced.
    FItems.push_back(std::make_unique<TKeyMappingScheme>(FMapping));
    return FItems.back().get();
}

TKeyMappingScheme* TKeyMappingSchemes::AddScheme(const QString& name)
{
    int number = 1;
    // With the keys Default, 1 and 3 in use, the new scheme gets 2. Only schemes in memory are
    // checked, so that number may still have a key in the registry.
    for (;; ++number) {
        const QString key = QString::number(number);
        if (std::none_of(FItems.begin(), FItems.end(), [&key](const auto& s) { return s->Key == key; }))
            break;
    }
    TKeyMappingScheme* scheme = Add();
    scheme->Name = name; // a leftover key with a name there replaces it
    scheme->LoadFromRegistry(QString::number(number));
    return scheme;
}

int TKeyMappingSchemes::IndexOf(const TKeyMappingScheme* scheme) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == scheme)
            return i;
    return -1;
}

// Drops the scheme from memory only; its registry key stays and the active scheme is not adjusted.
// LoadSchemes uses it for a scheme that failed to load.
void TKeyMappingSchemes::Remove(TKeyMappingScheme* scheme)
{
    const int index = IndexOf(scheme);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
}

void TKeyMappingSchemes::DeleteScheme(int index)
{
    if (index < 0 || index >= Count())
        return;
    TKeyMappingScheme* scheme = GetItem(index);
    if (scheme->IsDefault)
        return;
    // Must come before the erase, or the mapping would keep a pointer to a destroyed scheme. Item
    // 0 is the default scheme, which the constructor and RebuildSchemes add first.
    if (FMapping && FMapping->ActiveScheme() == scheme)
        FMapping->SetActiveScheme(GetItem(0));
    scheme->DeleteFromRegistry();
    FItems.erase(FItems.begin() + index);
}

// -- TKeyMapping -----------------------------------------------------------------------------

TKeyMapping::TKeyMapping(QObject* owner) : QObject(owner), FSchemes(std::make_unique<TKeyMappingSchemes>(this))
{
    // Only the default scheme exists at this point, because RegKey is still empty; stored schemes
    // come in with RebuildSchemes.
    FActiveScheme = FSchemes->Add();
    FActiveScheme->LoadDefaults();
}

TKeyMapping::~TKeyMapping()
{
    // Unnamed schemes other than the active one do not outlive the component.
    try {
        for (int i = 0; i < FSchemes->Count(); ++i) {
            TKeyMappingScheme* s = FSchemes->GetItem(i);
            if (s != FActiveScheme && !s->IsDefault && s->Name.isEmpty() && !FRegKey.isEmpty())
                s->DeleteFromRegistry();
        }
    } catch (const ERegistryException&) {
    }
}

std::unique_ptr<TRegistry> TKeyMapping::OpenRegistry() const
{
    return FRegistryFile.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(FRegistryFile);
}

void TKeyMapping::RebuildSchemes()
{
    // The table is filled first because LoadDefaults copies from it. Replacing the list destroys
    // all schemes, so pointers from GetScheme become invalid and unsaved changes are lost.
    TsqlCommands::LoadDefaultCommands(this, &DefaultCommands(), OnGetExtraCommands);
    FSchemes = std::make_unique<TKeyMappingSchemes>(this);
    FActiveScheme = FSchemes->Add();
    FActiveScheme->LoadDefaults();
    LoadSchemes();
}

void TKeyMapping::LoadSchemes()
{
    if (FRegKey.isEmpty())
        return;
    auto reg = OpenRegistry();
    reg->SetRootKey(FRoot);
    if (!reg->OpenKeyReadOnly(absolute(FRegKey)))
        return;
    const QString active = reg->ReadWideString(QStringLiteral("ActiveScheme"));
    const QStringList names = reg->GetKeyNames();
    // Each scheme opens a registry object of its own, so this one is released once the names are
    // read.
    reg.reset();
    for (const QString& name : names) {
        if (!isSchemeKeyName(name))
            continue;
        TKeyMappingScheme* scheme = FSchemes->Add();
        if (!scheme->LoadFromRegistry(name)) {
            FSchemes->Remove(scheme);
            continue;
        }
        // Set directly, since SetActiveScheme would write the value just read back to the
        // registry. If no loaded scheme matches, the default one stays active.
        if (name == active)
            FActiveScheme = scheme;
    }
}

void TKeyMapping::ResetSchemes()
{
    // Deleting from the end keeps the remaining indexes valid and also removes the stored keys, so
    // that the rebuild does not load them again.
    while (FSchemes->Count() > 1)
        FSchemes->DeleteScheme(FSchemes->Count() - 1);
    RebuildSchemes();
}

// A null scheme is accepted and leaves the stored choice as it is; the lookup set by
// InstallEditorKeyMapping then uses the default command table.
void TKeyMapping::SetActiveScheme(TKeyMappingScheme* scheme)
{
    if (scheme == FActiveScheme)
        return;
    FActiveScheme = scheme;
    if (!scheme || FRegKey.isEmpty())
        return;
    auto reg = OpenRegistry();
    reg->SetRootKey(HKEY_CURRENT_USER);
    if (reg->OpenKey(absolute(FRegKey), true))
        reg->WriteString(QStringLiteral("ActiveScheme"), scheme->Key);
}

void TKeyMapping::Assign(const TKeyMapping& source)
{
    if (&source == this)
        return;
    FRoot = source.FRoot;
    FRegKey = source.FRegKey;
    FRegistryFile = source.FRegistryFile;
    FSchemes = std::make_unique<TKeyMappingSchemes>(this);
    for (int i = 0; i < source.GetSchemeCount(); ++i) {
        const TKeyMappingScheme* from = source.GetScheme(i);
        TKeyMappingScheme* to = FSchemes->Add();
        from->AssignTo(*to);
        to->Key = from->Key;
    }
    // The active scheme is carried over by position, because the source's pointer refers to its
    // own list. If the source has none active, scheme 0 is taken.
    const int active = source.FSchemes->IndexOf(source.FActiveScheme);
    FActiveScheme = FSchemes->GetItem(active >= 0 ? active : 0);
    OnGetExtraCommands = source.OnGetExtraCommands;
}

namespace {
QPointer<TKeyMapping>& installedMapping()
{
    // QPointer turns null when the mapping is destroyed, so EditorKeyMapping does not return a
    // dangling pointer.
    static QPointer<TKeyMapping> mapping;
    return mapping;
}
} // namespace

TKeyMapping* EditorKeyMapping()
{
    return installedMapping();
}

void InstallEditorKeyMapping(TKeyMapping* mapping)
{
    installedMapping() = mapping;
    // The lookup holds its own guarded pointer and asks for the active scheme on each call: a
    // switch of scheme takes effect at the next lookup, and once the mapping is destroyed the
    // default table answers.
    QPointer<TKeyMapping> guarded(mapping);
    TSyntaxMemo::SetDefaultKeyToCommand([guarded](uint32_t pair) {
        if (guarded && guarded->ActiveScheme())
            return guarded->ActiveScheme()->FindCommand(pair);
        return DefaultCommands().FindCommand(pair);
    });
}

} // namespace harlock
