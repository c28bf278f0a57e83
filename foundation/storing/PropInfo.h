#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

namespace harlock {

class TCollection;

// Kinds of published properties as the storing sees them.
enum class TPropKind {
    pkUnknown,     // never stored
    pkInteger,     // int, uint, short, ushort, signed and unsigned char
    pkChar,        // char
    pkWChar,       // QChar, char16_t
    pkEnumeration, // Q_ENUM and bool
    pkFloat,       // double, float
    pkString,      // QByteArray: 8-bit text
    pkWString,     // QString
    pkSet,         // QFlags declared with Q_FLAG
    pkClass,       // QObject* (nested object or collection)
    pkStringList,  // QStringList (a class property in the layouts)
    pkVariant,     // QVariant
    pkInt64,       // qint64, quint64: never stored
    pkMethod,      // TMethod: an event handler
    pkGadget,      // a Q_GADGET value: a nested section in INI files, read and written whole
    pkGadgetList,  // TGadgetList: a list of Q_GADGET values, each item a section of its own
};

// An event handler as a published property: the object that handles the event
// and the name of its method (a slot or Q_INVOKABLE).
struct TMethod {
    QPointer<QObject> Data;
    QByteArray Code;

    bool IsAssigned() const { return Data && !Code.isEmpty(); }
    bool operator==(const TMethod& other) const { return Data == other.Data && Code == other.Code; }
};

// True when the object's class has a method of that name.
bool HasMethodNamed(const QObject* object, const QByteArray& name);

// An element of a set: its ordinal (bit index) and name.
struct TSetElement {
    int32_t Ordinal;
    QByteArray Name;
};

// A list of Q_GADGET values kept by the property's owner, as its published property
// gives it: INI storage writes the list's section with an "ItemN" key for each item and
// each item as a section of its own below it, and reads the items back in place.
struct TGadgetList {
    const QMetaObject* ItemMeta = nullptr;
    std::function<int()> Count;
    std::function<void*(int index)> At;
    std::function<void()> Clear;
    // Appends an item of the default values and gives it.
    std::function<void*()> Append;

    bool IsValid() const { return ItemMeta && Count && At && Clear && Append; }
};

namespace storing_detail {
template <typename TList> int ListCount(const TList& list)
{
    if constexpr (requires { list.Count(); })
        return int(list.Count());
    else
        return int(list.size());
}
} // namespace storing_detail

// The view of a list with Count/Items/Add/Clear or size/operator[]/emplace_back/clear;
// project gives the gadget of the entry at an index. The list outlives the view.
template <typename TList, typename TProject> TGadgetList GadgetListOf(TList& list, TProject project)
{
    using TItem = std::remove_reference_t<decltype(project(list, 0))>;
    TGadgetList view;
    view.ItemMeta = &TItem::staticMetaObject;
    view.Count = [&list] { return storing_detail::ListCount(list); };
    view.At = [&list, project](int index) -> void* { return &project(list, index); };
    view.Clear = [&list] {
        if constexpr (requires { list.Clear(); })
            list.Clear();
        else
            list.clear();
    };
    view.Append = [&list, project]() -> void* {
        if constexpr (requires { list.Add(); })
            list.Add();
        else
            list.emplace_back();
        return &project(list, storing_detail::ListCount(list) - 1);
    };
    return view;
}

template <typename TList> TGadgetList GadgetListOf(TList& list)
{
    return GadgetListOf(
        list, [](TList & l, int index) -> auto& {
            if constexpr (requires { l.Items(index); })
                return l.Items(index);
            else
                return l[size_t(index)];
        });
}

// What holds the properties the accessors below read and write: an object, or a
// Q_GADGET value in place (its meta-object says the type).
struct TPropHolder {
    TPropHolder(const QObject* object) : Object(const_cast<QObject*>(object)) {}
    TPropHolder(void* gadget, const QMetaObject* meta) : Gadget(gadget), GadgetMeta(meta) {}
    QVariant Read(const QMetaProperty& property) const;
    bool Write(const QMetaProperty& property, const QVariant& value) const;

    QObject* Object = nullptr;
    void* Gadget = nullptr;
    const QMetaObject* GadgetMeta = nullptr;
};

// What the storing needs of one published property.
struct TPropInfo {
    QMetaProperty Property;
    QByteArray Name;
    QString StoredName; // Name as the stores name its value, made once
    TPropKind Kind = TPropKind::pkUnknown;
    bool IsBoolean = false;
    bool IsUnsigned = false;
    QMetaEnum Enumerator;              // enumeration or set
    std::vector<TSetElement> Elements; // set elements, lowest ordinal first
    int32_t LowestOrdinal = 0;

    bool HasWriter() const { return Property.isWritable(); }
};

// The published properties of an object's class in declaration order,
// inherited ones first (a redeclared property keeps its inherited place).
// QObject's own properties are not part of it. Cached per class.
const std::vector<TPropInfo>& GetPropList(const QObject* object);
// The properties of a Q_GADGET type in declaration order. Cached per type.
const std::vector<TPropInfo>& GetGadgetPropList(const QMetaObject* gadget);

// Typed access. Ordinals of integers, chars, enumerations and sets.
int64_t GetOrdProp(const TPropHolder& object, const TPropInfo& info);
bool SetOrdProp(const TPropHolder& object, const TPropInfo& info, int64_t value);
double GetFloatProp(const TPropHolder& object, const TPropInfo& info);
bool SetFloatProp(const TPropHolder& object, const TPropInfo& info, double value);
QByteArray GetStrProp(const TPropHolder& object, const TPropInfo& info);
bool SetStrProp(const TPropHolder& object, const TPropInfo& info, const QByteArray& value);
QString GetWideStrProp(const TPropHolder& object, const TPropInfo& info);
bool SetWideStrProp(const TPropHolder& object, const TPropInfo& info, const QString& value);
QObject* GetObjectProp(const TPropHolder& object, const TPropInfo& info);
QStringList GetStringListProp(const TPropHolder& object, const TPropInfo& info);
bool SetStringListProp(const TPropHolder& object, const TPropInfo& info, const QStringList& value);

// Name of an enumeration value ("True", "clRed"…); empty when the ordinal has none.
QByteArray GetEnumName(const TPropInfo& info, int64_t ordinal);
// Ordinal of a value name compared ignoring the case of ASCII letters; false when none.
bool GetEnumValue(const TPropInfo& info, const QByteArray& name, int64_t& ordinal);

// Comma text of a string list, binding for stored values.
QByteArray ListToCommaText(const QByteArrayList& list);
QByteArrayList CommaTextToList(const QByteArray& text);
QByteArray StringListToCommaText(const QStringList& list);
QStringList CommaTextToStringList(const QByteArray& text);

// General float text: up to 15 significant digits, fixed notation from 1E-5
// to below 1E15, otherwise scientific ("1E20", "1.5E-7"); the decimal
// separator of the user's locale.
QByteArray FloatToText(double value);
// The text parsed with the user's locale; false when unparsable.
bool TextToFloat(const QByteArray& text, double& value);
// Decimal, or hexadecimal after "0x"/"0X" (or "$"); false when unreadable.
bool TextToInt(const QByteArray& text, int64_t& value);

} // namespace harlock

Q_DECLARE_METATYPE(harlock::TMethod)
Q_DECLARE_METATYPE(harlock::TGadgetList)
