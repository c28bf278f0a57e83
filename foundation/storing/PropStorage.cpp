/*
 * Walks an object's property list and stores it in the registry or an INI file, with nested
 * objects and collection items one level below their owner. SaveWalk and LoadWalk recurse through
 * SaveNested and LoadNested; the open key is their shared position, and TKeyReturn puts it back
 * after a subkey. TIniStorage recurses likewise, with SubPath as the position and sections in
 * place of keys. The registry walk leaves out values equal to a defaults object and takes them
 * from it on loading, so both sides need the same defaults. Routines mode turns this off and lets
 * errors pass.
 */
#include "foundation/storing/PropStorage.h"
#include "foundation/storing/StoredDefaults.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/StoringClasses.h"
#include "foundation/util/UpdateGuard.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

namespace harlock {

namespace {

// Variants and methods are stored for the routines only. The gadget kinds end in the default
// branch here and reach the ini file through IsIniStoredKind.
bool IsStoredKind(TPropKind kind, bool routines)
{
    switch (kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkChar:
    case TPropKind::pkWChar:
    case TPropKind::pkEnumeration:
    case TPropKind::pkFloat:
    case TPropKind::pkString:
    case TPropKind::pkWString:
    case TPropKind::pkSet:
    case TPropKind::pkClass:
    case TPropKind::pkStringList:
        return true;
    case TPropKind::pkVariant:
    case TPropKind::pkMethod:
        return routines;
    default:
        return false;
    }
}

// The ini file stores gadgets and gadget lists as well.
bool IsIniStoredKind(TPropKind kind)
{
    return kind == TPropKind::pkGadget || kind == TPropKind::pkGadgetList ||
           IsStoredKind(kind, false);
}

// True when the handler is set and refuses the property.
bool RefusedBy(const TStoragePropertyEvent& handler, QObject* owner, const QByteArray& name)
{
    if (!handler)
        return false;
    // Starts as true, so a handler that leaves it alone lets the property through.
    bool accept = true;
    handler(owner, name, accept);
    return !accept;
}

QString RegName(const QByteArray& name)
{
    return QString::fromLatin1(name);
}

ERegistryException CannotCreate(const QString& key)
{
    return ERegistryException(QStringLiteral("Cannot create key: %1").arg(key));
}

// Opens the remembered key again when the walk leaves a subkey, also when an
// error passes.
class TKeyReturn {
public:
    explicit TKeyReturn(TRegistry& reg) : FReg(reg), FPosition(reg.Position()) {}
    ~TKeyReturn()
    {
        // An exception leaving a destructor would end the program, so a failed return is
        // swallowed. The absolute path, with its leading backslash, is tried only when
        // RestorePosition reports false.
        try {
            if (!FReg.RestorePosition(FPosition))
                FReg.OpenKey(QStringLiteral("\\") + FPosition.Path, false);
        } catch (...) {
        }
    }
    TKeyReturn(const TKeyReturn&) = delete;
    TKeyReturn& operator=(const TKeyReturn&) = delete;

private:
    TRegistry& FReg;
    TRegistry::TKeyPosition FPosition;
};

// Ends a collection update also when an error passes.
class TUpdateScope {
public:
    explicit TUpdateScope(TCollection* c) : FCollection(c) { FCollection->BeginUpdate(); }
    ~TUpdateScope() { FCollection->EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TCollection* FCollection;
};

TCollectionItem* CreateItemAt(TCollection* collection, int32_t index)
{
    // The registry and the ini loader both create their items here, so a movable collection goes
    // through InsertCollectionItem in either case.
    if (auto* movable = qobject_cast<TMovableCollection*>(collection))
        return InsertCollectionItem(movable, index);
    return collection->Insert(index);
}

// Packs the flags for the ini file, with bits counted from the lowest ordinal. With LowestOrdinal
// 1 and the elements 1 and 3 set, flags is 10 (bits 1 and 3) and the mask is 5 (bits 0 and 2).
// Ordinals from 32 up are left out.
int32_t SetMaskOf(const TPropInfo& info, int64_t flags)
{
    int32_t mask = 0;
    for (const TSetElement& e : info.Elements)
        if (e.Ordinal < 32 && (flags & (int64_t(1) << e.Ordinal)))
            mask |= int32_t(1u << (e.Ordinal - info.LowestOrdinal));
    return mask;
}

// The reverse of SetMaskOf: with LowestOrdinal 1, mask 5 gives flags 10 again. It goes by the
// known elements, so a mask bit that belongs to none of them is dropped. The registry loader uses
// it too, for sets held as one number.
int64_t SetFlagsOf(const TPropInfo& info, int64_t mask)
{
    int64_t flags = 0;
    for (const TSetElement& e : info.Elements) {
        const int32_t bit = e.Ordinal - info.LowestOrdinal;
        if (e.Ordinal < 32 && bit < 32 && (mask & (int64_t(1) << bit)))
            flags |= int64_t(1) << e.Ordinal;
    }
    return flags;
}

} // namespace

namespace {

struct TDefaultsEntry {
    TDefaultsItemMaker Maker;
    TAlwaysStoredProperty AlwaysStored;
};

// Built on the first call, so a registration made while other static objects are being constructed
// already finds the table. It has no lock: registrations and lookups must not overlap between
// threads.
QHash<const QMetaObject*, TDefaultsEntry>& DefaultsMakers()
{
    static QHash<const QMetaObject*, TDefaultsEntry> makers;
    return makers;
}

// Climbs from the collection's own class to its bases, so the entry of the nearest registered
// class wins and a derived collection inherits its base's entry. The pointer leads into the table;
// use it before the next registration, as an insert may move entries.
const TDefaultsEntry* DefaultsEntryOf(const TCollection* collection)
{
    const auto& makers = DefaultsMakers();
    if (!collection || makers.isEmpty())
        return nullptr;
    for (const QMetaObject* m = collection->metaObject(); m; m = m->superClass()) {
        const auto found = makers.constFind(m);
        if (found != makers.cend())
            return &*found;
    }
    return nullptr;
}

} // namespace

void RegisterDefaultsItem(const QMetaObject* collectionClass, TDefaultsItemMaker maker,
                          TAlwaysStoredProperty alwaysStored)
{
    // A second registration for the same class replaces the first one, maker and always-stored
    // test together.
    DefaultsMakers().insert(collectionClass, {std::move(maker), std::move(alwaysStored)});
}

TAlwaysStoredProperty AlwaysStoredProperties(const TCollection* collection)
{
    const TDefaultsEntry* entry = DefaultsEntryOf(collection);
    return entry ? entry->AlwaysStored : TAlwaysStoredProperty();
}

// The caller owns the item. Null, for an unregistered class or an empty maker, means that the
// items are saved in full and get no default values on loading.
std::unique_ptr<TCollectionItem> NewDefaultsItem(const TCollection* collection)
{
    const TDefaultsEntry* entry = DefaultsEntryOf(collection);
    return entry && entry->Maker ? entry->Maker(collection) : nullptr;
}

// ---------------------------------------------------------------------------
// Registry walk

namespace storing_detail {

namespace {

using Options = TRegistryWalkOptions;

// True for the kinds whose value is left out of the store when it equals the default.
bool IsDefaultableKind(TPropKind kind)
{
    // Nested objects are left out because their properties are compared one by one in their own
    // walk. Variants and methods drop out since IsStoredKind is asked with routines false.
    return kind != TPropKind::pkClass && IsStoredKind(kind, false);
}

// The values of a defaults object, each read once, and those of its nested objects.
class TDefaults {
public:
    // Neither the object nor the property list is copied, so both must outlive this one. FValues
    // runs parallel to FProps and takes its size from it, which needs FProps to be declared before
    // FValues.
    explicit TDefaults(const QObject* object, TAlwaysStoredProperty alwaysStored = {})
        : FObject(object), FProps(GetPropList(object)), FValues(FProps.size()),
          FAlwaysStored(std::move(alwaysStored))
    {
    }
    // A property written whatever its value, which a load never gives the default's value.
    bool AlwaysStored(const TPropInfo& info) const { return FAlwaysStored && FAlwaysStored(info.Name); }
    // Nothing to compare with when the object is of another class.
    static TDefaults* For(TDefaults* defaults, const QObject* object)
    {
        // The class must be exactly the same, not merely related: values are found by a property's
        // position in the class's list, and an entry of another class's list would give a wrong
        // index. Null makes the caller write everything and copy nothing.
        return defaults && object && object->metaObject() == defaults->FObject->metaObject()
                   ? defaults
                   : nullptr;
    }

    bool Same(const QObject* object, const TPropInfo& info)
    {
        const TValue& d = Value(info);
        switch (info.Kind) {
        case TPropKind::pkInteger:
        case TPropKind::pkChar:
        case TPropKind::pkWChar:
        case TPropKind::pkEnumeration:
        case TPropKind::pkSet:
            return GetOrdProp(object, info) == d.Ord;
        case TPropKind::pkFloat: {
            // Bit for bit: a stored -0.0 or NaN comes back as it was.
            const double v = GetFloatProp(object, info);
            return std::memcmp(&v, &d.Float, sizeof v) == 0;
        }
        case TPropKind::pkString:
            return GetStrProp(object, info) == d.Str;
        case TPropKind::pkWString:
            return GetWideStrProp(object, info) == d.WStr;
        case TPropKind::pkStringList:
            return GetStringListProp(object, info) == d.List;
        default:
            return false;
        }
    }

    // Gives the object the default's value of a property the store does not hold.
    void CopyTo(QObject* object, const TPropInfo& info)
    {
        // An equal value is not set again, which spares the object a needless call of its setter.
        // Properties without a writer are passed over.
        if (!info.HasWriter() || Same(object, info))
            return;
        const TValue& d = Value(info);
        switch (info.Kind) {
        case TPropKind::pkInteger:
        case TPropKind::pkChar:
        case TPropKind::pkWChar:
        case TPropKind::pkEnumeration:
        case TPropKind::pkSet:
            SetOrdProp(object, info, d.Ord);
            break;
        case TPropKind::pkFloat:
            SetFloatProp(object, info, d.Float);
            break;
        case TPropKind::pkString:
            SetStrProp(object, info, d.Str);
            break;
        case TPropKind::pkWString:
            SetWideStrProp(object, info, d.WStr);
            break;
        case TPropKind::pkStringList:
            SetStringListProp(object, info, d.List);
            break;
        default:
            break;
        }
    }

    // Whether the object (of the same class) holds every default value, nested objects too.
    bool HeldBy(const QObject* object)
    {
        for (const TPropInfo& info : FProps) {
            if (info.Kind == TPropKind::pkClass) {
                TDefaults* nested = Nested(info);
                const QObject* value = GetObjectProp(object, info);
                if (nested && value && (!For(nested, value) || !nested->HeldBy(value)))
                    return false;
            } else if (IsDefaultableKind(info.Kind) && !AlwaysStored(info) && !Same(object, info)) {
                return false;
            }
        }
        return true;
    }

    // Built at the first request and kept, also when the result is null, so one set of nested
    // defaults serves all items of a collection. It is made without an always-stored test, so that
    // exemption holds for the outer object's own properties only.
    TDefaults* Nested(const TPropInfo& info)
    {
        const size_t index = IndexOf(info);
        auto found = FNested.find(index);
        if (found == FNested.end()) {
            const QObject* nested = GetObjectProp(FObject, info);
            found = FNested.emplace(index, nested ? std::make_unique<TDefaults>(nested) : nullptr).first;
        }
        return found->second.get();
    }

private:
    struct TValue {
        bool Read = false;
        int64_t Ord = 0;
        double Float = 0;
        QByteArray Str;
        QString WStr;
        QStringList List;
    };

    // info is an entry of the class's property list (the object's and the default's).
    size_t IndexOf(const TPropInfo& info) const { return size_t(&info - FProps.data()); }

    // Fills a property's slot at the first request and answers from it afterwards. A change to the
    // defaults object during the walk would therefore go unseen for values already read.
    const TValue& Value(const TPropInfo& info)
    {
        TValue& v = FValues[IndexOf(info)];
        if (v.Read)
            return v;
        v.Read = true;
        switch (info.Kind) {
        case TPropKind::pkInteger:
        case TPropKind::pkChar:
        case TPropKind::pkWChar:
        case TPropKind::pkEnumeration:
        case TPropKind::pkSet:
            v.Ord = GetOrdProp(FObject, info);
            break;
        case TPropKind::pkFloat:
            v.Float = GetFloatProp(FObject, info);
            break;
        case TPropKind::pkString:
            v.Str = GetStrProp(FObject, info);
            break;
        case TPropKind::pkWString:
            v.WStr = GetWideStrProp(FObject, info);
            break;
        case TPropKind::pkStringList:
            v.List = GetStringListProp(FObject, info);
            break;
        default:
            break;
        }
        return v;
    }

    const QObject* FObject;
    const std::vector<TPropInfo>& FProps;
    std::vector<TValue> FValues;
    std::unordered_map<size_t, std::unique_ptr<TDefaults>> FNested;
    TAlwaysStoredProperty FAlwaysStored;
};

// A default value is not written; in a key that was not just made, what an earlier save
// wrote for it goes.
void DropStored(TRegistry& reg, const TPropInfo& info, bool freshKey)
{
    if (freshKey)
        return;
    // A set normally lives in a subkey, but an older store may hold it as a number in a value of
    // the same name. Both must go, or the next load would find one and not use the default.
    if (info.Kind == TPropKind::pkSet && reg.KeyExists(info.StoredName))
        reg.DeleteKey(info.StoredName);
    if (reg.ValueExists(info.StoredName))
        reg.DeleteValue(info.StoredName);
}

TDefaults* NestedDefaults(TDefaults* defaults, const TPropInfo& info)
{
    return defaults ? defaults->Nested(info) : nullptr;
}

void SaveWalk(TRegistry& reg, QObject* object, const Options& o, bool pruneItems,
              TDefaults* defaults, bool freshKey);
void LoadWalk(TRegistry& reg, QObject* object, const Options& o, TDefaults* defaults);

// Saves one object into the subkey name and returns to the parent key on every way out. A plain
// object's subkey is kept and updated, a collection's is deleted first. The key is created even
// for a null value, which SaveWalk then passes over, and also when every property equals its
// default; LoadNested needs it to exist before it hands out defaults.
void SaveNested(TRegistry& reg, QObject* value, const QByteArray& name, const Options& o,
                TDefaults* defaults = nullptr, bool freshKey = false)
{
    const QString key = RegName(name);
    TKeyReturn back(reg);
    if (qobject_cast<TCollection*>(value)) {
        // Written anew: nothing below it is left from before.
        if (!freshKey && reg.KeyExists(key))
            reg.DeleteKey(key);
        freshKey = true;
    }
    // Routines reports a key that cannot be created, the storage leaves out this branch and goes
    // on.
    if (!reg.OpenKey(key, true)) {
        if (o.Routines)
            throw CannotCreate(key);
        return;
    }
    // No pruning here: a nested collection's old item keys went with its deleted key. Only the
    // object the walk starts with may need it.
    SaveWalk(reg, value, o, false, defaults, freshKey);
}

void SaveProperty(TRegistry& reg, QObject* object, const TPropInfo& info, const Options& o,
                  TDefaults* defaults, bool freshKey)
{
    const QString& name = info.StoredName;
    // Dropping the stored value matters as much as not writing it: with 5 stored earlier and the
    // property now back at its default 3, a leftover 5 would return on the next load.
    if (defaults && IsDefaultableKind(info.Kind) && !defaults->AlwaysStored(info) &&
        defaults->Same(object, info)) {
        DropStored(reg, info, freshKey);
        return;
    }
    switch (info.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkChar:
    case TPropKind::pkWChar:
        reg.WriteInteger(name, static_cast<int32_t>(GetOrdProp(object, info)));
        break;
    case TPropKind::pkEnumeration:
        // Stored by name, and LoadProperty looks the name up again, so the text does not depend on
        // the ordinal.
        reg.WriteString(name, GetEnumName(info, GetOrdProp(object, info)));
        break;
    case TPropKind::pkFloat:
        reg.WriteFloat(name, GetFloatProp(object, info));
        break;
    case TPropKind::pkString: {
        QByteArray text = GetStrProp(object, info);
        // The handler gets the text by reference and may change what is stored. LoadProperty calls
        // OnLoadString on the text it has read, before the property is set.
        if (!o.Routines && o.OnSaveString && *o.OnSaveString)
            (*o.OnSaveString)(object, info.Name, text);
        reg.WriteString(name, text);
        break;
    }
    case TPropKind::pkWString:
        // The two modes use different encodings, ANSI for the routines and UTF-8 for the storage.
        // LoadProperty makes the same choice, so a wide string must be read in the mode that wrote
        // it.
        if (o.Routines)
            reg.WriteString(name, WideToAnsi(GetWideStrProp(object, info)));
        else
            reg.WriteString(name, GetWideStrProp(object, info).toUtf8());
        break;
    case TPropKind::pkSet: {
        const int64_t flags = GetOrdProp(object, info);
        if (reg.ValueExists(name))
            reg.DeleteValue(name); // a number written before options had their own values
        TKeyReturn back(reg);
        if (!reg.OpenKey(name, true)) {
            if (o.Routines)
                throw CannotCreate(name);
            return;
        }
        // Each element gets its own value, 0 as well as 1, so an element that is no longer set
        // overwrites the 1 of an earlier save.
        for (const TSetElement& e : info.Elements)
            reg.WriteInteger(RegName(e.Name),
                             e.Ordinal < 32 && (flags & (int64_t(1) << e.Ordinal)) ? 1 : 0);
        break;
    }
    case TPropKind::pkStringList:
        reg.WriteString(name, StringListToCommaText(GetStringListProp(object, info)));
        break;
    case TPropKind::pkClass:
        SaveNested(reg, GetObjectProp(object, info), info.Name, o, NestedDefaults(defaults, info),
                   freshKey);
        break;
    case TPropKind::pkVariant:
        reg.WriteString(name, WideToAnsi(info.Property.read(object).toString()));
        break;
    case TPropKind::pkMethod: {
        // Only the method's name is stored, and only while its object still has a method of that
        // name. Otherwise the empty text is written, which LoadProperty takes as an order to clear
        // the method.
        const auto method = info.Property.read(object).value<TMethod>();
        reg.WriteString(name, method.IsAssigned() && HasMethodNamed(method.Data, method.Code)
                                  ? method.Code
                                  : QByteArray());
        break;
    }
    default:
        break;
    }
}

// A missing subkey leaves the nested object as it is, without default values. An existing but
// empty one still starts LoadWalk, which then copies the defaults for what the store lacks.
void LoadNested(TRegistry& reg, QObject* value, const QByteArray& name, const Options& o,
                TDefaults* defaults = nullptr)
{
    if (!value)
        return;
    TKeyReturn back(reg);
    if (reg.OpenKey(RegName(name), false))
        LoadWalk(reg, value, o, defaults);
}

// The data and its type in one lookup, false when the value is absent.
bool ReadValue(TRegistry& reg, const QString& name, uint32_t& type, QByteArray& data)
{
    return reg.TryReadRawData(name, &type, &data);
}

[[noreturn]] void InvalidType(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// Puts the number together from its bytes, lowest first, so neither the host's byte order nor the
// buffer's alignment matters: 02 01 00 00 gives 258. Another type or size raises, which skips one
// property in the storage walk and ends the load in the routines.
int32_t AsDword(const QString& name, uint32_t type, const QByteArray& data)
{
    if (type != REG_DWORD || data.size() != 4)
        InvalidType(name);
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// A float is eight raw bytes, which keeps values such as -0.0 exact for the bitwise comparison in
// Same.
double AsFloat(const QString& name, uint32_t type, const QByteArray& data)
{
    if (type != REG_BINARY || data.size() != 8)
        InvalidType(name);
    return qFromLittleEndian<double>(data.constData());
}

// Returns the caller's own buffer after the type check, not a copy, so the result is good only as
// long as data lives and stays unchanged.
const QByteArray& AsString(const QString& name, uint32_t type, const QByteArray& data)
{
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        InvalidType(name);
    return data;
}

// Loads one property; a value the store does not hold is the default's (when given).
void LoadProperty(TRegistry& reg, QObject* object, const TPropInfo& info, const Options& o,
                  TDefaults* defaults)
{
    const QString& name = info.StoredName;
    uint32_t type = REG_NONE;
    QByteArray data;
    // Records that the store holds something, not that it could be used. An enumeration name that
    // is no longer known sets found and leaves the property alone, so the default is not copied
    // over it.
    bool found = false;
    switch (info.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkChar:
    case TPropKind::pkWChar:
        // The storage does not even read a value for a property without a writer. found then stays
        // false, and CopyTo makes the same writer test before it would set a default.
        if ((o.Routines || info.HasWriter()) && (found = ReadValue(reg, name, type, data)))
            SetOrdProp(object, info, AsDword(name, type, data));
        break;
    case TPropKind::pkEnumeration: {
        if (!(found = ReadValue(reg, name, type, data)))
            break;
        int64_t ordinal = 0;
        // The routines accept the name as text only and raise on any other type. The storage takes
        // text or a number and ignores the rest.
        if (o.Routines) {
            if (GetEnumValue(info, AsString(name, type, data), ordinal))
                SetOrdProp(object, info, ordinal);
        } else if (type == REG_DWORD) {
            // A number is the value's ordinal, as stores hold it from before value names.
            const int32_t number = AsDword(name, type, data);
            // For a Boolean each number but 0 is true. For other enumerations the number must
            // belong to a known key, so an ordinal without one leaves the property unchanged.
            if (info.IsBoolean)
                SetOrdProp(object, info, number != 0 ? 1 : 0);
            else if (info.Enumerator.isValid() && info.Enumerator.valueToKey(number))
                SetOrdProp(object, info, number);
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            if (GetEnumValue(info, data, ordinal))
                SetOrdProp(object, info, ordinal);
        }
        break;
    }
    case TPropKind::pkFloat:
        if ((found = ReadValue(reg, name, type, data)))
            SetFloatProp(object, info, AsFloat(name, type, data));
        break;
    case TPropKind::pkString:
        if ((found = ReadValue(reg, name, type, data))) {
            QByteArray text = AsString(name, type, data);
            if (!o.Routines && o.OnLoadString && *o.OnLoadString)
                (*o.OnLoadString)(object, info.Name, text);
            SetStrProp(object, info, text);
        }
        break;
    case TPropKind::pkWString:
        if ((found = ReadValue(reg, name, type, data))) {
            const QByteArray& bytes = AsString(name, type, data);
            SetWideStrProp(object, info, o.Routines ? AnsiToWide(bytes) : QString::fromUtf8(bytes));
        }
        break;
    case TPropKind::pkSet: {
        if (!reg.KeyExists(name)) {
            // Stores from before options had their own values hold the set as one number.
            if (!o.Routines && (found = ReadValue(reg, name, type, data)) && type == REG_DWORD)
                SetOrdProp(object, info, SetFlagsOf(info, AsDword(name, type, data)));
            break;
        }
        // The subkey's presence alone counts as stored, so a set with all elements off is not
        // mistaken for a missing one and replaced by the default.
        found = true;
        TKeyReturn back(reg);
        if (!reg.OpenKey(name, false))
            break;
        int64_t flags = 0;
        // Flags are gathered first and set once at the end. An element without a value counts as
        // off; one of the wrong type raises before the property is touched, so the set is never
        // half loaded.
        for (const TSetElement& e : info.Elements) {
            const QString element = RegName(e.Name);
            if (e.Ordinal < 32 && ReadValue(reg, element, type, data) &&
                AsDword(element, type, data) != 0)
                flags |= int64_t(1) << e.Ordinal;
        }
        SetOrdProp(object, info, flags);
        break;
    }
    case TPropKind::pkStringList:
        if ((found = ReadValue(reg, name, type, data)))
            SetStringListProp(object, info, CommaTextToStringList(AsString(name, type, data)));
        break;
    case TPropKind::pkClass:
        LoadNested(reg, GetObjectProp(object, info), info.Name, o, NestedDefaults(defaults, info));
        break;
    case TPropKind::pkVariant:
        if ((found = ReadValue(reg, name, type, data)))
            info.Property.write(object, QVariant(AnsiToWide(AsString(name, type, data))));
        break;
    case TPropKind::pkMethod: {
        if (!(found = ReadValue(reg, name, type, data)))
            break;
        const QByteArray& text = AsString(name, type, data);
        // The current method is read first because the store knows only the name: the bound object
        // in Data is kept and just Code changes. A name the object does not have clears the
        // method.
        auto method = info.Property.read(object).value<TMethod>();
        if (text.isEmpty())
            method.Code.clear();
        else if (method.Data)
            method.Code = HasMethodNamed(method.Data, text) ? text : QByteArray();
        else
            break; // no handler object bound: left as it is
        info.Property.write(object, QVariant::fromValue(method));
        break;
    }
    default:
        break;
    }
    // Reached only when the store has no value. Always-stored properties are exempt, since for
    // them a missing value does not stand for the default.
    if (!found && defaults && IsDefaultableKind(info.Kind) && !defaults->AlwaysStored(info))
        defaults->CopyTo(object, info);
}

// Removes the item subkeys that the saved items do not rewrite, so that deleted
// items do not come back on the next load.
void PruneItemKeys(TRegistry& reg, TCollection* collection, const std::vector<TPropInfo>& props)
{
    const QStringList names = reg.GetKeyNames();
    for (const QString& key : names) {
        if (!key.startsWith(QLatin1String("Item")))
            continue;
        bool ok = false;
        const QString suffix = key.mid(4);
        const int index = suffix.toInt(&ok);
        // Only the exact spelling SaveWalk writes is kept. With two items, Item0 and Item1 stay,
        // while Item2, ItemX and Item01 go: 01 reads as 1, but its text is not "1".
        if (ok && index >= 0 && index < collection->Count() && suffix == QString::number(index))
            continue;
        // The collection may have a property of its own whose name starts with Item and whose data
        // sits in a subkey. Such a key is spared, compared without regard to case as registry key
        // names are.
        const bool isProperty = std::any_of(props.begin(), props.end(), [&](const TPropInfo& p) {
            return key.compare(p.StoredName, Qt::CaseInsensitive) == 0;
        });
        if (!isProperty)
            reg.DeleteKey(key);
    }
}

// Saves into the key that is open now: properties first, then each collection item in its own
// subkey. In storage mode a std::exception costs only the property or item it came from and the
// walk goes on; in Routines mode it ends the walk. A property refused by the handler is neither
// written nor dropped, so this walk leaves an earlier value of it in place.
void SaveWalk(TRegistry& reg, QObject* object, const Options& o, bool pruneItems,
              TDefaults* defaults, bool freshKey)
{
    defaults = o.Routines ? nullptr : TDefaults::For(defaults, object);
    if (!object)
        return;
    const std::vector<TPropInfo>& props = GetPropList(object);
    for (const TPropInfo& info : props) {
        if (!IsStoredKind(info.Kind, o.Routines))
            continue;
        if (!o.Routines && o.OnSaveProperty && RefusedBy(*o.OnSaveProperty, object, info.Name))
            continue;
        if (o.Routines) {
            SaveProperty(reg, object, info, o, nullptr, false);
            continue;
        }
        try {
            SaveProperty(reg, object, info, o, defaults, freshKey);
        } catch (const std::exception&) {
        }
    }
    auto* collection = qobject_cast<TCollection*>(object);
    if (!collection)
        return;
    if (pruneItems)
        PruneItemKeys(reg, collection, props);
    // One defaults item serves the whole collection, so its values are read once and not per item.
    // It is declared before itemDefaults, which points to it, and so is destroyed after it.
    const std::unique_ptr<TCollectionItem> defaultsItem =
        o.Routines ? nullptr : NewDefaultsItem(collection);
    std::unique_ptr<TDefaults> itemDefaults =
        defaultsItem ? std::make_unique<TDefaults>(defaultsItem.get(), AlwaysStoredProperties(collection))
                     : nullptr;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        const QByteArray name = "Item" + QByteArray::number(i);
        if (o.Routines) {
            SaveNested(reg, collection->GetItem(i), name, o);
            continue;
        }
        try {
            SaveNested(reg, collection->GetItem(i), name, o, itemDefaults.get(), freshKey);
        } catch (const std::exception&) {
        }
    }
}

// The counterpart of SaveWalk, reading from the key that is open now. Properties come first, then
// a collection is emptied and rebuilt from the Item subkeys; without such keys it ends up empty. A
// refused property keeps its present value and gets no default either. Errors are swallowed or
// passed on as in SaveWalk.
void LoadWalk(TRegistry& reg, QObject* object, const Options& o, TDefaults* defaults)
{
    if (!object)
        return;
    defaults = o.Routines ? nullptr : TDefaults::For(defaults, object);
    for (const TPropInfo& info : GetPropList(object)) {
        if (!IsStoredKind(info.Kind, o.Routines))
            continue;
        if (!o.Routines && o.OnLoadProperty && RefusedBy(*o.OnLoadProperty, object, info.Name))
            continue;
        if (o.Routines) {
            LoadProperty(reg, object, info, o, nullptr);
            continue;
        }
        try {
            LoadProperty(reg, object, info, o, defaults);
        } catch (const std::exception&) {
        }
    }
    auto* collection = qobject_cast<TCollection*>(object);
    if (!collection)
        return;

    TUpdateScope update(collection);
    collection->Clear();
    struct Suffix {
        QString Text;
        int64_t Order;
        int32_t Index;
    };
    std::vector<Suffix> suffixes;
    const QStringList names = reg.GetKeyNames();
    for (const QString& key : names) {
        if (!key.startsWith(QLatin1String("Item")))
            continue;
        // The text is kept as found, because the key must be opened again under exactly this name.
        // Index -1 marks a suffix that is no number.
        Suffix s{key.mid(4), 0, -1};
        bool ok = false;
        const int value = s.Text.toInt(&ok);
        if (ok)
            s.Index = value;
        // Numbers sort by value, other suffixes normally behind them in listing order. Item10,
        // ItemA, Item2 get the orders 10, 100001 and 2, and so load as Item2, Item10, ItemA.
        s.Order = ok ? value : static_cast<int64_t>(suffixes.size()) + 100000;
        suffixes.push_back(s);
    }
    // The registry's listing order is kept by PropRoutines; the storage sorts.
    if (!o.Routines)
        std::stable_sort(suffixes.begin(), suffixes.end(),
                         [](const Suffix& a, const Suffix& b) { return a.Order < b.Order; });
    const std::unique_ptr<TCollectionItem> defaultsItem =
        o.Routines ? nullptr : NewDefaultsItem(collection);
    std::unique_ptr<TDefaults> itemDefaults =
        defaultsItem ? std::make_unique<TDefaults>(defaultsItem.get(), AlwaysStoredProperties(collection))
                     : nullptr;
    bool checkedNew = false;
    for (const Suffix& s : suffixes) {
        int32_t index = s.Index;
        // An index past the end appends, which closes gaps: Item2 and Item10 alone become items 0
        // and 1. In the unsorted routines mode it also puts things right: for Item0, Item1,
        // Item10, Item2 the third is appended at 2, then Item2 is inserted at 2, before it.
        if (index < 0 || index > collection->Count())
            index = collection->Count();
        TCollectionItem* item = CreateItemAt(collection, index);
        const QByteArray name = "Item" + s.Text.toLatin1();
        if (o.Routines) {
            LoadNested(reg, item, name, o);
            continue;
        }
        // New items that start with the default values keep theirs where the store has none.
        if (itemDefaults && !checkedNew) {
            // Tested on the first new item only, before anything is loaded into it, and taken to
            // hold for the rest. If it already has every default value, copying them would change
            // nothing, so the defaults are dropped for the whole loop.
            checkedNew = true;
            if (TDefaults::For(itemDefaults.get(), item) && itemDefaults->HeldBy(item))
                itemDefaults.reset();
        }
        try {
            LoadNested(reg, item, name, o, itemDefaults.get());
        } catch (const std::exception&) {
        }
    }
}

// The always-stored properties of the collection an item stands in.
TAlwaysStoredProperty ItemAlwaysStored(const QObject* object)
{
    // An object that is no collection item, or one outside a collection, gives null here and so an
    // empty test that exempts nothing.
    const auto* item = qobject_cast<const TCollectionItem*>(object);
    return AlwaysStoredProperties(item ? item->Collection() : nullptr);
}

} // namespace

// defaults stays the caller's and must live until the call returns; Routines mode ignores it.
// freshKey promises that the open key was just made: old values are then not looked for, so
// passing true for a used key would leave stale ones behind.
void SaveObjectToKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& o,
                     bool pruneItems, const QObject* defaults, bool freshKey)
{
    std::unique_ptr<TDefaults> values =
        defaults ? std::make_unique<TDefaults>(defaults, ItemAlwaysStored(object)) : nullptr;
    SaveWalk(reg, object, o, pruneItems, values.get(), freshKey);
}

void LoadObjectFromKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& o,
                       const QObject* defaults)
{
    std::unique_ptr<TDefaults> values =
        defaults ? std::make_unique<TDefaults>(defaults, ItemAlwaysStored(object)) : nullptr;
    LoadWalk(reg, object, o, values.get());
}

// Without a defaults object the root's own properties are all written. Items of a collection are
// still compared with the defaults item registered for its class, unless Routines is set.
void SaveObjectToKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& o,
                     bool pruneItems)
{
    SaveWalk(reg, object, o, pruneItems, nullptr, false);
}

void LoadObjectFromKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& o)
{
    LoadWalk(reg, object, o, nullptr);
}

} // namespace storing_detail

// ---------------------------------------------------------------------------
// TRegistryStorage

namespace {

// The options hold pointers to the storage's own handlers, not copies, so the storage must outlive
// the walk. Routines is left as the options type sets it.
storing_detail::TRegistryWalkOptions OptionsOf(const TRegistryStorage& s)
{
    storing_detail::TRegistryWalkOptions o;
    o.OnSaveString = &s.OnSaveString;
    o.OnLoadString = &s.OnLoadString;
    o.OnSaveProperty = &s.OnSaveProperty;
    o.OnLoadProperty = &s.OnLoadProperty;
    return o;
}

std::unique_ptr<TRegistry> OpenRegistry(const QString& file, HKEY root)
{
    auto reg = file.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(file);
    reg->SetRootKey(root);
    return reg;
}

} // namespace

void TRegistryStorage::Load()
{
    if (!Owner)
        return;
    auto reg = OpenRegistry(RegistryFile, RootKey);
    // Taken before the key is opened and held until the walk is over. It is declared after reg,
    // which it refers to, and so is released before it.
    TRegistryRead snapshot(*reg);
    if (!reg->OpenKey(RegistryKey, false))
        return;
    storing_detail::LoadObjectFromKey(*reg, Owner, OptionsOf(*this));
    reg->CloseKey();
}

void TRegistryStorage::Save()
{
    if (!Owner)
        return;
    auto reg = OpenRegistry(RegistryFile, RootKey);
    TRegistryUpdate update(*reg);
    if (!reg->OpenKey(RegistryKey, true))
        return;
    storing_detail::SaveObjectToKey(*reg, Owner, OptionsOf(*this), true);
    reg->CloseKey();
    // Without this step the update would end uncommitted, as it does when the key cannot be
    // opened. A property that failed does not prevent it, because the walk has already swallowed
    // the std::exception.
    update.Commit();
}

// key is used as it is given and not appended to RegistryKey. Apart from that it works as Save
// does, with the same handlers and with pruning of old items.
void TRegistryStorage::SaveCollection(TCollection* collection, const QString& key)
{
    if (!collection)
        return;
    auto reg = OpenRegistry(RegistryFile, RootKey);
    TRegistryUpdate update(*reg);
    if (!reg->OpenKey(key, true))
        return;
    storing_detail::SaveObjectToKey(*reg, collection, OptionsOf(*this), true);
    reg->CloseKey();
    update.Commit();
}

// ---------------------------------------------------------------------------
// TIniStorage

namespace {

// The sub-path one name deeper for the life of the scope.
class TSubPathScope : public TScopedValue<QByteArray> {
public:
    // Nested scopes build the path: "Grid", then "Item0" inside it, gives "Grid\Item0". The first
    // name gets no leading backslash, as CurrentSection puts in the one after the root section.
    TSubPathScope(QByteArray& subPath, const QByteArray& name)
        : TScopedValue<QByteArray>(subPath, subPath.isEmpty() ? name : subPath + '\\' + name)
    {
    }
};

} // namespace

// With Section "Form" and SubPath "Grid\Item0" this gives "Form\Grid\Item0". A root that already
// ends with a backslash gets no second one.
QByteArray TIniStorage::CurrentSection() const
{
    if (SubPath.isEmpty())
        return Section;
    return Section.endsWith('\\') ? Section + SubPath : Section + '\\' + SubPath;
}

void TIniStorage::Load()
{
    if (!Owner)
        return;
    TMemIniFile ini(FileName);
    LoadFrom(ini);
}

void TIniStorage::Save()
{
    if (!Owner)
        return;
    TMemIniFile ini(FileName);
    SaveTo(ini);
}

void TIniStorage::LoadFrom(TCustomIniFile& ini)
{
    // The root section itself, or sections below it; a section whose name
    // merely contains the root name is another object's.
    bool found = ini.SectionExists(Section);
    // Without this search an absent object would still be loaded, which would empty its
    // collections and set its string lists from an empty text. The prefix ends with a backslash,
    // so for "Form" the section "form\Grid" counts and "Form2" does not.
    if (!found) {
        const QByteArray prefix = (Section.endsWith('\\') ? Section : Section + '\\').toUpper();
        for (const QByteArray& name : ini.ReadSections())
            if (name.toUpper().startsWith(prefix)) {
                found = true;
                break;
            }
    }
    if (!found)
        return;
    // SubPath is the walk's shared position and must be empty at the start, or each section name
    // would come out one or more levels too deep.
    SubPath.clear();
    LoadObject(ini, Owner);
}

void TIniStorage::SaveTo(TCustomIniFile& ini)
{
    SubPath.clear();
    SaveObject(ini, Owner);
    // Called once, after the whole walk. Save works on a TMemIniFile, which holds its changes in
    // memory until this call puts them into the file.
    ini.UpdateFile();
}

namespace {

// A list's section and its items' own, so a shorter list leaves none of a longer one behind.
void EraseListSections(TCustomIniFile& ini, const QByteArray& section)
{
    // The backslash limits the match to true subsections: for "Form\Cols" the section
    // "Form\Cols\Item0" goes and "Form\Cols2" stays. Both sides are lowered so that case makes no
    // difference.
    const QByteArray below = (section + '\\').toLower();
    for (const QByteArray& other : ini.ReadSections())
        if (other.toLower().startsWith(below))
            ini.EraseSection(other);
    ini.EraseSection(section);
}

// Only the first four characters count, in either case, so "Item0" and "ITEM7" both qualify. The
// number behind them is not read.
bool IsItemIdent(const QByteArray& ident)
{
    return ident.size() >= 4 && qstrnicmp(ident.constData(), "Item", 4) == 0;
}

} // namespace

// The scope must come first, since CurrentSection names the nested object's section only from then
// on. A collection's old sections are erased before SaveObject writes the new ones.
void TIniStorage::SaveNested(TCustomIniFile& ini, QObject* value, const QByteArray& name)
{
    TSubPathScope scope(SubPath, name);
    if (qobject_cast<TCollection*>(value))
        EraseListSections(ini, CurrentSection());
    SaveObject(ini, value);
}

// Works for lists whose items are gadgets, described by ItemMeta and not by a QObject. Handlers
// therefore get owner, the object that holds the list. An invalid list returns before anything is
// erased, so what the file holds for it stays.
void TIniStorage::SaveGadgetList(TCustomIniFile& ini, const TGadgetList& list,
                                 const QByteArray& name, QObject* owner)
{
    if (!list.IsValid())
        return;
    TSubPathScope scope(SubPath, name);
    const QByteArray section = CurrentSection();
    EraseListSections(ini, section);
    const std::vector<TPropInfo>& props = GetGadgetPropList(list.ItemMeta);
    for (int k = 0; k < list.Count(); ++k) {
        const QByteArray ident = "Item" + QByteArray::number(k);
        // This entry is what makes the item exist for LoadGadgetList, which goes by the entry's
        // name and does not read its value. An item with no stored property of its own still comes
        // back.
        ini.WriteString(section, ident, section + '\\' + ident);
        TSubPathScope item(SubPath, ident);
        SaveProperties(ini, TPropHolder(list.At(k), list.ItemMeta), props, owner);
    }
}

// Empties the list and appends one item for each Item entry, in the order the section lists them.
// The pointer from Append is used only within its own turn of the loop, before the next Append
// could move the items.
void TIniStorage::LoadGadgetList(TCustomIniFile& ini, const TGadgetList& list,
                                 const QByteArray& name, QObject* owner)
{
    if (!list.IsValid())
        return;
    TSubPathScope scope(SubPath, name);
    const std::vector<TPropInfo>& props = GetGadgetPropList(list.ItemMeta);
    list.Clear();
    for (const QByteArray& ident : ini.ReadSection(CurrentSection())) {
        if (!IsItemIdent(ident))
            continue;
        void* item = list.Append();
        TSubPathScope itemScope(SubPath, ident);
        LoadProperties(ini, TPropHolder(item, list.ItemMeta), props, owner);
    }
}

// Writes the object's own properties, then a collection's items, each as an entry in this section
// and a section below it. The entries bring the items back in LoadObject, even those without
// stored properties.
void TIniStorage::SaveObject(TCustomIniFile& ini, QObject* object)
{
    if (!object)
        return;
    const QByteArray section = CurrentSection();
    SaveProperties(ini, object, GetPropList(object), object);
    if (auto* collection = qobject_cast<TCollection*>(object)) {
        for (int32_t k = 0; k < collection->Count(); ++k) {
            const QByteArray ident = "Item" + QByteArray::number(k);
            ini.WriteString(section, ident, section + '\\' + ident);
            SaveNested(ini, collection->GetItem(k), ident);
        }
    }
}

// Shared by objects and gadgets through TPropHolder; for a gadget, owner is the QObject around it,
// which the handlers are given. Unlike the registry walk it compares with no defaults: each
// accepted property of a stored kind is written, and an exception ends the save.
void TIniStorage::SaveProperties(TCustomIniFile& ini, const TPropHolder& object,
                                 const std::vector<TPropInfo>& props, QObject* owner)
{
    const QByteArray section = CurrentSection();
    for (const TPropInfo& info : props) {
        if (!IsIniStoredKind(info.Kind) || RefusedBy(OnSaveProperty, owner, info.Name))
            continue;
        switch (info.Kind) {
        case TPropKind::pkInteger:
        case TPropKind::pkChar:
        case TPropKind::pkWChar:
            ini.WriteString(section, info.Name, QByteArray::number(GetOrdProp(object, info)));
            break;
        case TPropKind::pkEnumeration:
            ini.WriteString(section, info.Name, GetEnumName(info, GetOrdProp(object, info)));
            break;
        case TPropKind::pkFloat:
            ini.WriteString(section, info.Name, FloatToText(GetFloatProp(object, info)));
            break;
        case TPropKind::pkString:
        case TPropKind::pkWString: {
            // Wide strings take the same path as plain ones here, and LoadProperties sets both
            // with SetStrProp, so OnSaveString and OnLoadString see either kind.
            QByteArray text = GetStrProp(object, info);
            if (OnSaveString)
                OnSaveString(owner, info.Name, text);
            ini.WriteString(section, info.Name, text);
            break;
        }
        case TPropKind::pkSet:
            ini.WriteString(section, info.Name,
                            QByteArray::number(SetMaskOf(info, GetOrdProp(object, info))));
            break;
        case TPropKind::pkStringList:
            ini.WriteString(section, info.Name,
                            StringListToCommaText(GetStringListProp(object, info)));
            break;
        case TPropKind::pkClass:
            SaveNested(ini, GetObjectProp(object, info), info.Name);
            break;
        case TPropKind::pkGadget: {
            // value is a copy of the gadget, which is enough for saving. It must live through the
            // recursive call, as the holder points into it.
            QVariant value = object.Read(info.Property);
            const QMetaObject* meta = value.metaType().metaObject();
            TSubPathScope scope(SubPath, info.Name);
            SaveProperties(ini, TPropHolder(value.data(), meta), GetGadgetPropList(meta), owner);
            break;
        }
        case TPropKind::pkGadgetList:
            SaveGadgetList(ini, object.Read(info.Property).value<TGadgetList>(), info.Name, owner);
            break;
        default:
            break;
        }
    }
}

void TIniStorage::LoadNested(TCustomIniFile& ini, QObject* value, const QByteArray& name)
{
    if (!value)
        return;
    TSubPathScope scope(SubPath, name);
    LoadObject(ini, value);
}

// Loads the properties, then rebuilds a collection from its Item entries. It clears the collection
// even when there are no entries, so a nested collection missing from the file ends up empty. The
// update scope keeps the clearing and all inserts within one collection update.
void TIniStorage::LoadObject(TCustomIniFile& ini, QObject* object)
{
    if (!object)
        return;
    const QByteArray section = CurrentSection();
    LoadProperties(ini, object, GetPropList(object), object);
    auto* collection = qobject_cast<TCollection*>(object);
    if (!collection)
        return;
    TUpdateScope update(collection);
    collection->Clear();
    for (const QByteArray& ident : ini.ReadSection(section)) {
        if (!IsItemIdent(ident))
            continue;
        // Items are appended in the order of the entries and the number in the name is not used:
        // Item5 listed before Item2 becomes item 0, and Item2 becomes item 1. Its properties still
        // come from the section named Item5.
        TCollectionItem* item = CreateItemAt(collection, collection->Count());
        LoadNested(ini, item, ident);
    }
}

void TIniStorage::LoadProperties(TCustomIniFile& ini, const TPropHolder& object,
                                 const std::vector<TPropInfo>& props, QObject* owner)
{
    const QByteArray section = CurrentSection();
    for (const TPropInfo& info : props) {
        if (!IsIniStoredKind(info.Kind) || RefusedBy(OnLoadProperty, owner, info.Name))
            continue;
        // For plain values a missing entry leaves the property as it is, since the ini file has no
        // defaults object to take a value from.
        const bool exists = ini.ValueExists(section, info.Name);
        switch (info.Kind) {
        case TPropKind::pkInteger:
        case TPropKind::pkChar:
        case TPropKind::pkWChar:
            if (exists) {
                int64_t value = 0;
                TextToInt(ini.ReadString(section, info.Name, {}), value);
                SetOrdProp(object, info, value);
            }
            break;
        case TPropKind::pkEnumeration:
            if (exists) {
                int64_t ordinal = 0;
                // A name the enumeration does not know leaves the property unchanged.
                if (GetEnumValue(info, ini.ReadString(section, info.Name, {}), ordinal))
                    SetOrdProp(object, info, ordinal);
            }
            break;
        case TPropKind::pkFloat:
            if (exists) {
                double value = 0;
                TextToFloat(ini.ReadString(section, info.Name, {}), value);
                SetFloatProp(object, info, value);
            }
            break;
        case TPropKind::pkString:
        case TPropKind::pkWString:
            if (exists) {
                QByteArray text = ini.ReadString(section, info.Name, {});
                if (OnLoadString)
                    OnLoadString(owner, info.Name, text);
                SetStrProp(object, info, text);
            }
            break;
        case TPropKind::pkSet:
            if (exists) {
                int64_t mask = 0;
                TextToInt(ini.ReadString(section, info.Name, {}), mask);
                SetOrdProp(object, info, SetFlagsOf(info, mask));
            }
            break;
        case TPropKind::pkStringList:
            // Set whether or not the entry exists; a missing one is handled as an empty text.
            SetStringListProp(object, info,
                              CommaTextToStringList(ini.ReadString(section, info.Name, {})));
            break;
        case TPropKind::pkClass:
            LoadNested(ini, GetObjectProp(object, info), info.Name);
            break;
        case TPropKind::pkGadget: {
            // Read returns a copy, so the values are loaded into it and the whole gadget is
            // written back afterwards. Reading it first lets members without an entry in the file
            // keep their present values.
            QVariant value = object.Read(info.Property);
            const QMetaObject* meta = value.metaType().metaObject();
            {
                TSubPathScope scope(SubPath, info.Name);
                LoadProperties(ini, TPropHolder(value.data(), meta), GetGadgetPropList(meta), owner);
            }
            object.Write(info.Property, value);
            break;
        }
        case TPropKind::pkGadgetList:
            // No write-back follows as it does for a single gadget: LoadGadgetList changes the
            // items through the list object itself.
            LoadGadgetList(ini, object.Read(info.Property).value<TGadgetList>(), info.Name, owner);
            break;
        default:
            break;
        }
    }
}

} // namespace harlock
