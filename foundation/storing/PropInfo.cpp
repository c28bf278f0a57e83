/*
 * Describes the Qt properties of objects and gadgets in cached lists and moves their values in and
 * out as ordinals, floats, strings or lists. A caller takes an entry from GetPropList or
 * GetGadgetPropList and hands it with a TPropHolder to a Get or Set function, which converts the
 * value and reaches the property through the holder. The list cache in PropListOf is the state
 * shared between calls, and a mutex guards it. The second half turns enumeration values, string
 * lists and numbers into text and back.
 */
#include "foundation/storing/PropInfo.h"

#include "foundation/storing/AnsiText.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace harlock {

namespace {

// Sorts the built-in types only; enumerations, flags, object pointers, gadgets and the two
// registered types are picked out by Describe before it gets here. isUnsigned is set for the
// unsigned types up to 32 bits, because GetOrdProp and SetOrdProp widen those differently.
TPropKind KindOfType(int typeId, bool& isUnsigned)
{
    isUnsigned = false;
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
        return TPropKind::pkInteger;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        isUnsigned = true;
        return TPropKind::pkInteger;
    case QMetaType::Char:
        return TPropKind::pkChar;
    case QMetaType::QChar:
    case QMetaType::Char16:
        return TPropKind::pkWChar;
    // A bool has no QMetaEnum, so Describe also sets IsBoolean and the enumeration code tests that
    // flag before it touches the enumerator.
    case QMetaType::Bool:
        return TPropKind::pkEnumeration;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropKind::pkFloat;
    case QMetaType::QByteArray:
        return TPropKind::pkString;
    case QMetaType::QString:
        return TPropKind::pkWString;
    case QMetaType::QStringList:
        return TPropKind::pkStringList;
    case QMetaType::QVariant:
        return TPropKind::pkVariant;
    // Long and ULong land here even on platforms where they are 32 bits wide.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return TPropKind::pkInt64;
    default:
        return TPropKind::pkUnknown;
    }
}

// The order of the tests matters: Qt reports a flags property as an enum type too, so isFlagType
// must be asked before isEnumType or sets would be taken for plain enumerations.
TPropInfo Describe(const QMetaProperty& property)
{
    TPropInfo info;
    info.Property = property;
    info.Name = property.name();
    info.StoredName = QString::fromLatin1(info.Name);
    const QMetaType type = property.metaType();
    if (property.isFlagType()) {
        info.Kind = TPropKind::pkSet;
        info.Enumerator = property.enumerator();
        // One past the highest bit of a 32-bit set, so the first element found replaces it.
        int32_t lowest = 32;
        for (int i = 0; i < info.Enumerator.keyCount(); ++i) {
            const auto value = static_cast<uint32_t>(info.Enumerator.value(i));
            // A power of two shares no bit with the number below it: 4 & 3 is 0 and 4 is kept,
            // while 6 & 5 is 4 and 6 is skipped.
            if (value == 0 || (value & (value - 1)) != 0)
                continue; // combinations and the empty value are no elements
            int32_t ordinal = 0;
            // Finds the bit index: 8 shifted right by 3 is 1, so its ordinal is 3. The test above
            // leaves exactly one bit set, which is what makes this loop end.
            while ((value >> ordinal) != 1u)
                ++ordinal;
            info.Elements.push_back({ordinal, info.Enumerator.key(i)});
            lowest = std::min(lowest, ordinal);
        }
        std::sort(info.Elements.begin(), info.Elements.end(),
                  [](const TSetElement& a, const TSetElement& b) { return a.Ordinal < b.Ordinal; });
        // With keys of the values 0, 2, 4 and 6 the elements are the ordinals 1 and 2 and the
        // lowest is 1. A set without single-bit keys gets 0 instead of the starting 32.
        info.LowestOrdinal = info.Elements.empty() ? 0 : lowest;
    } else if (property.isEnumType()) {
        info.Kind = TPropKind::pkEnumeration;
        info.Enumerator = property.enumerator();
    } else if (type.flags() & QMetaType::PointerToQObject) {
        info.Kind = TPropKind::pkClass;
    } else if (type.flags() & QMetaType::IsGadget) {
        info.Kind = TPropKind::pkGadget;
    } else if (type.id() == qMetaTypeId<TGadgetList>()) {
        info.Kind = TPropKind::pkGadgetList;
    } else if (type.id() == qMetaTypeId<TMethod>()) {
        info.Kind = TPropKind::pkMethod;
    } else {
        info.Kind = KindOfType(type.id(), info.IsUnsigned);
        info.IsBoolean = type.id() == QMetaType::Bool;
    }
    return info;
}

// The properties from the first one on (QObject's own come before it in an object's class).
std::vector<TPropInfo> BuildPropList(const QMetaObject* meta, int first)
{
    std::vector<TPropInfo> list;
    // Property name to its index in list; an index stays right when the vector grows and moves its
    // items.
    QHash<QByteArray, size_t> places;
    // propertyCount and property(i) cover the base classes as well, lowest class first, which
    // gives the inherited-first order.
    for (int i = first; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable())
            continue;
        const QByteArray name = property.name();
        auto it = places.find(name);
        if (it != places.end()) {
            list[*it] = Describe(property); // redeclared: the inherited place, the new accessors
            continue;
        }
        places.insert(name, list.size());
        list.push_back(Describe(property));
    }
    return list;
}

// Raw bytes of an enumeration or flags value, widened.
int64_t RawOrdinal(const QVariant& v)
{
    // The storage size decides how the value is read, since an enumeration may have an underlying
    // type other than int. The reads are signed, so a one-byte 0xFF comes back as -1.
    const qsizetype size = v.metaType().sizeOf();
    const void* data = v.constData();
    switch (size) {
    case 1:
        return *static_cast<const int8_t*>(data);
    case 2:
        return *static_cast<const int16_t*>(data);
    case 8:
        return *static_cast<const int64_t*>(data);
    default:
        return *static_cast<const int32_t*>(data);
    }
}

// Counterpart of RawOrdinal: builds a variant of the exact property type from an ordinal. The
// value is cut to the type's size, so 300 for a one-byte enumeration is stored as 44.
QVariant RawVariant(QMetaType type, int64_t ordinal)
{
    const qsizetype size = type.sizeOf();
    int8_t v8 = static_cast<int8_t>(ordinal);
    int16_t v16 = static_cast<int16_t>(ordinal);
    int32_t v32 = static_cast<int32_t>(ordinal);
    const void* data = &v32;
    if (size == 1)
        data = &v8;
    else if (size == 2)
        data = &v16;
    else if (size == 8)
        data = &ordinal;
    // The constructor copies the bytes, so the pointer into this function's locals need not
    // outlive the call.
    return QVariant(type, data);
}

} // namespace

// Compares the bare name without parameters, so one overload is enough; inherited methods and
// signals count too. A null object or an empty name gives false.
bool HasMethodNamed(const QObject* object, const QByteArray& name)
{
    if (!object || name.isEmpty())
        return false;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == name)
            return true;
    return false;
}

// Builds the list on the first request for a meta-object and hands out the same one afterwards.
// first is not part of the key, so a given meta-object must be asked for with the same first each
// time.
static const std::vector<TPropInfo>& PropListOf(const QMetaObject* meta, int first)
{
    static QMutex mutex;
    static QHash<const QMetaObject*, std::shared_ptr<const std::vector<TPropInfo>>> cache;
    // Held through the build too, so two threads asking for the same class at once do not both
    // build its list.
    QMutexLocker lock(&mutex);
    auto it = cache.find(meta);
    if (it == cache.end())
        it = cache.insert(meta, std::make_shared<const std::vector<TPropInfo>>(BuildPropList(meta, first)));
    // The reference stays valid after the lock is released: entries are not removed, and the
    // vector sits behind a shared_ptr, so a rehash of the cache does not move it.
    return **it;
}

// A set Gadget pointer decides the route; Object is used when it is null.
QVariant TPropHolder::Read(const QMetaProperty& property) const
{
    return Gadget ? property.readOnGadget(Gadget) : property.read(Object);
}

bool TPropHolder::Write(const QMetaProperty& property, const QVariant& value) const
{
    return Gadget ? property.writeOnGadget(Gadget, value) : property.write(Object, value);
}

// Starting at QObject's own property count skips objectName and whatever else QObject itself
// declares.
const std::vector<TPropInfo>& GetPropList(const QObject* object)
{
    return PropListOf(object->metaObject(), QObject::staticMetaObject.propertyCount());
}

const std::vector<TPropInfo>& GetGadgetPropList(const QMetaObject* gadget)
{
    return PropListOf(gadget, 0);
}

// Widens any ordinal kind to 64 bits. Sets, chars and unsigned integers come out non-negative,
// while enumerations and signed integers keep their sign.
int64_t GetOrdProp(const TPropHolder& object, const TPropInfo& info)
{
    const QVariant v = object.Read(info.Property);
    switch (info.Kind) {
    case TPropKind::pkEnumeration:
        if (info.IsBoolean)
            return v.toBool() ? 1 : 0;
        return RawOrdinal(v);
    case TPropKind::pkSet:
        // Without the cast a set with bit 31 in use would be sign-extended to a negative number;
        // with it that bit alone reads as 2147483648.
        return static_cast<uint32_t>(RawOrdinal(v));
    case TPropKind::pkWChar:
        return v.metaType().id() == QMetaType::QChar ? v.value<QChar>().unicode()
                                                     : v.value<char16_t>();
    case TPropKind::pkChar:
        // Where char is signed, codes from 128 up would otherwise turn negative.
        return static_cast<unsigned char>(v.value<char>());
    default:
        return info.IsUnsigned ? static_cast<int64_t>(v.toULongLong()) : v.toLongLong();
    }
}

// Reverses GetOrdProp and returns false when the value cannot be converted or the write fails.
bool SetOrdProp(const TPropHolder& object, const TPropInfo& info, int64_t value)
{
    const QMetaType type = info.Property.metaType();
    switch (info.Kind) {
    case TPropKind::pkEnumeration:
        if (info.IsBoolean)
            return object.Write(info.Property, QVariant(value != 0));
        // The variant carries the property's own type, so the write needs no conversion from an
        // integer.
        return object.Write(info.Property, RawVariant(type, value));
    case TPropKind::pkSet:
        return object.Write(info.Property, RawVariant(type, value));
    case TPropKind::pkWChar:
        if (type.id() == QMetaType::QChar)
            return object.Write(info.Property, QVariant::fromValue(QChar(char16_t(value))));
        return object.Write(info.Property, QVariant::fromValue(char16_t(value)));
    case TPropKind::pkChar:
        return object.Write(info.Property, QVariant::fromValue(char(value)));
    default: {
        // The mask keeps the low 32 bits, so -1 for an unsigned property becomes 4294967295 before
        // it is converted to the property's type.
        QVariant v = info.IsUnsigned ? QVariant(qulonglong(uint64_t(value) & 0xFFFFFFFFu))
                                     : QVariant(qlonglong(value));
        if (!v.convert(type))
            return false;
        return object.Write(info.Property, v);
    }
    }
}

double GetFloatProp(const TPropHolder& object, const TPropInfo& info)
{
    return object.Read(info.Property).toDouble();
}

// Converts to the property's type first, which narrows the value for a float property; a failed
// conversion leaves the property untouched.
bool SetFloatProp(const TPropHolder& object, const TPropInfo& info, double value)
{
    QVariant v(value);
    if (!v.convert(info.Property.metaType()))
        return false;
    return object.Write(info.Property, v);
}

// Gives either string kind as 8-bit text: a QString passes through WideToAnsi, a QByteArray is
// taken as it is.
QByteArray GetStrProp(const TPropHolder& object, const TPropInfo& info)
{
    if (info.Kind == TPropKind::pkWString)
        return WideToAnsi(object.Read(info.Property).toString());
    return object.Read(info.Property).toByteArray();
}

bool SetStrProp(const TPropHolder& object, const TPropInfo& info, const QByteArray& value)
{
    if (info.Kind == TPropKind::pkWString)
        return object.Write(info.Property, QVariant(AnsiToWide(value)));
    return object.Write(info.Property, QVariant::fromValue(value));
}

// Takes the QString directly, without the 8-bit step of GetStrProp.
QString GetWideStrProp(const TPropHolder& object, const TPropInfo& info)
{
    return object.Read(info.Property).toString();
}

bool SetWideStrProp(const TPropHolder& object, const TPropInfo& info, const QString& value)
{
    return object.Write(info.Property, QVariant(value));
}

// The cast to QObject* also works for properties declared with a derived class; an unset pointer
// gives null.
QObject* GetObjectProp(const TPropHolder& object, const TPropInfo& info)
{
    return object.Read(info.Property).value<QObject*>();
}

QStringList GetStringListProp(const TPropHolder& object, const TPropInfo& info)
{
    return object.Read(info.Property).toStringList();
}

bool SetStringListProp(const TPropHolder& object, const TPropInfo& info, const QStringList& value)
{
    return object.Write(info.Property, QVariant(value));
}

QByteArray GetEnumName(const TPropInfo& info, int64_t ordinal)
{
    if (info.IsBoolean)
        return ordinal ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
    if (!info.Enumerator.isValid())
        return {};
    // valueToKey gives null for a value without a key, and a QByteArray made from null is empty.
    return QByteArray(info.Enumerator.valueToKey(static_cast<int>(ordinal)));
}

// Searches the keys itself because QMetaEnum's own lookup by name is case-sensitive. The first
// match in declaration order wins, and ordinal is left unchanged when the result is false.
bool GetEnumValue(const TPropInfo& info, const QByteArray& name, int64_t& ordinal)
{
    if (info.IsBoolean) {
        if (qstricmp(name.constData(), "False") == 0) {
            ordinal = 0;
            return true;
        }
        if (qstricmp(name.constData(), "True") == 0) {
            ordinal = 1;
            return true;
        }
        return false;
    }
    if (!info.Enumerator.isValid())
        return false;
    for (int i = 0; i < info.Enumerator.keyCount(); ++i) {
        if (qstricmp(info.Enumerator.key(i), name.constData()) == 0) {
            ordinal = info.Enumerator.value(i);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Comma text

QByteArray ListToCommaText(const QByteArrayList& list)
{
    if (list.isEmpty())
        return {};
    // A list holding one empty string needs its own form, since joining would give the same empty
    // text as an empty list.
    if (list.size() == 1 && list.front().isEmpty())
        return QByteArrayLiteral("\"\"");
    QByteArray result;
    for (const QByteArray& item : list) {
        bool quote = false;
        for (char c : item) {
            const auto u = static_cast<unsigned char>(c);
            // Blanks, control characters, commas and quotes would end or split an item on reading,
            // so such an item is quoted and its inner quotes doubled: a"b is written as "a""b".
            if (u <= 32 || c == '"' || c == ',') {
                quote = true;
                break;
            }
        }
        if (quote) {
            QByteArray quoted = item;
            quoted.replace("\"", "\"\"");
            result += '"' + quoted + '"';
        } else {
            result += item;
        }
        result += ',';
    }
    // Drops the comma after the last item. A list of a and an empty string leaves "a,", which
    // CommaTextToList reads back as two items.
    result.chop(1);
    return result;
}

// Reads what ListToCommaText writes and also accepts blanks alone as separators, so "a b" gives
// two items. A zero byte outside quotes ends the text.
QByteArrayList CommaTextToList(const QByteArray& text)
{
    QByteArrayList list;
    const qsizetype size = text.size();
    // Reading past the end gives 0, which lets the loops look ahead without a bounds check of
    // their own.
    auto at = [&](qsizetype i) -> unsigned char {
        return i < size ? static_cast<unsigned char>(text[i]) : 0;
    };
    auto isBlank = [](unsigned char c) { return c >= 1 && c <= 32; };
    qsizetype p = 0;
    while (isBlank(at(p)))
        ++p;
    while (at(p) != 0) {
        QByteArray item;
        if (at(p) == '"') {
            ++p;
            // Bounded by size and not by a zero byte, so a quoted item may contain one. A missing
            // closing quote makes the rest of the text the item.
            while (p < size) {
                if (text[p] == '"') {
                    if (at(p + 1) == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (at(p) > 32 && at(p) != ',')
                ++p;
            item = text.mid(start, p - start);
        }
        list << item;
        while (isBlank(at(p)))
            ++p;
        if (at(p) == ',') {
            // A comma as the very last character stands for one more, empty item, which the outer
            // loop would not see because it stops at the end.
            if (at(p + 1) == 0)
                list << QByteArray();
            do
                ++p;
            while (isBlank(at(p)));
        }
    }
    return list;
}

// Converts to 8-bit text before joining, so the quoting is decided on the bytes that end up in the
// result.
QByteArray StringListToCommaText(const QStringList& list)
{
    QByteArrayList bytes;
    bytes.reserve(list.size());
    for (const QString& s : list)
        bytes << WideToAnsi(s);
    return ListToCommaText(bytes);
}

QStringList CommaTextToStringList(const QByteArray& text)
{
    QStringList list;
    for (const QByteArray& b : CommaTextToList(text))
        list << AnsiToWide(b);
    return list;
}

// ---------------------------------------------------------------------------
// Numbers as text

QByteArray FloatToText(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");
    // Covers negative zero as well, which is written without its sign.
    if (value == 0)
        return QByteArrayLiteral("0");
    char buffer[64];
    // One digit before the point and 14 after it make the 15 significant digits.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.dddddddddddddde[+-]x…
    const char* p = buffer;
    QByteArray sign;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    QByteArray digits;
    // Collects digits only, so the separator that snprintf puts in does not matter.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const QByteArray point = QLocale().decimalPoint().toUtf8();
    QByteArray result;
    if (exponent >= -5 && exponent < 15) {
        // 1234.5 has the digits 12345 and exponent 3, so the first 4 are the whole part and 5 is
        // the fraction. 100 has the single digit 1 and exponent 2 and is padded with zeros.
        if (exponent >= 0) {
            QByteArray whole = digits.left(exponent + 1);
            while (whole.size() < exponent + 1)
                whole += '0';
            const QByteArray fraction = digits.mid(exponent + 1);
            result = whole + (fraction.isEmpty() ? QByteArray() : point + fraction);
        } else {
            // 0.00015 has the digits 15 and exponent -4, so three zeros follow the separator
            // before them.
            result = "0" + point + QByteArray(-exponent - 1, '0') + digits;
        }
    } else {
        result = digits.left(1);
        if (digits.size() > 1)
            result += point + digits.mid(1);
        result += 'E';
        if (exponent < 0)
            result += '-';
        result += QByteArray::number(std::abs(exponent));
    }
    return sign + result;
}

// Tries the locale's own reading first, then the C locale with the decimal separator replaced by a
// point. Blanks around the text are ignored, and value is 0 on failure.
bool TextToFloat(const QByteArray& text, double& value)
{
    bool ok = false;
    const QString t = QString::fromLatin1(text).trimmed();
    value = QLocale().toDouble(t, &ok);
    if (!ok) {
        // Plain digits with the locale's separator, as the float text writes them.
        QString plain = t;
        plain.replace(QLocale().decimalPoint(), QStringLiteral("."));
        value = QLocale::c().toDouble(plain, &ok);
    }
    if (!ok)
        value = 0;
    return ok;
}

// The sign is taken off before the prefix is looked at, so "-$10" gives -16. On failure value is
// set to 0.
bool TextToInt(const QByteArray& text, int64_t& value)
{
    QByteArray t = text.trimmed();
    bool negative = false;
    if (t.startsWith('-') || t.startsWith('+')) {
        negative = t.startsWith('-');
        t = t.mid(1);
    }
    bool ok = false;
    int64_t v = 0;
    if (t.startsWith("0x") || t.startsWith("0X"))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith('$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t[0] >= '0' && t[0] <= '9')
        v = t.toLongLong(&ok, 10);
    // The limit applies to the magnitude before the sign, so results run from -4294967295 to
    // 4294967295, which covers both signed and unsigned 32-bit values.
    if (!ok || v > 0xFFFFFFFFLL) {
        value = 0;
        return false;
    }
    value = negative ? -v : v;
    return true;
}

} // namespace harlock
