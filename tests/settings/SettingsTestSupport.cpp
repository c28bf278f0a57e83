/*
 * Turns a registry tree or an object's published properties into lines of text that tests can
 * compare, and changes an object's options so that a save and reload has something to show. Both
 * dumps walk recursively and append in enumeration order. The two property walks share one scheme:
 * properties of class kind are descended into, the others are read or written as scalars.
 */
#include "tests/settings/SettingsTestSupport.h"

#include "foundation/storing/PropInfo.h"

#include <QMetaEnum>

namespace harlock::test {

namespace {

// These values are printed as <system> whatever their type, so a dump made on one machine matches
// one from a machine with different fonts or folders. Names are matched without regard to case.
const char* const kMasked[] = {"SysFontName", "GridFontName", "ProjectDir", "DefaultDir"};

bool IsMasked(const QString& name)
{
    for (const char* masked : kMasked)
        if (name.compare(QLatin1String(masked), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DumpKey(TRegistry& reg, const QString& path, const QString& relative, QStringList& out)
{
    if (!reg.OpenKeyReadOnly(path))
        return;
    out.append(QStringLiteral("[") + relative + QStringLiteral("]"));
    for (const QString& name : reg.GetValueNames()) {
        const uint32_t type = reg.GetRegType(name);
        QString text;
        if (IsMasked(name)) {
            text = QStringLiteral("<system>");
        } else if (type == REG_DWORD) {
            // The cast to unsigned keeps negative numbers at eight digits: 10 gives 0x0000000a and
            // -1 gives 0xffffffff.
            text = QStringLiteral("DWORD 0x%1").arg(uint32_t(reg.ReadInteger(name)), 8, 16,
                                                    QLatin1Char('0'));
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            QString value = QString::fromUtf8(reg.ReadString(name));
            // Backslashes are doubled first; done last, this step would also double those that the
            // two line-break escapes put in.
            value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
            value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            text = QStringLiteral("SZ \"") + value + QLatin1Char('"');
        } else if (type == REG_BINARY) {
            const QByteArray data = reg.ReadBinaryData(name);
            text = QStringLiteral("BINARY ") + QString::fromLatin1(data.toHex(' '));
            if (data.size() == 8)
                text += QStringLiteral(" (%1)").arg(reg.ReadFloat(name));
        } else {
            text = QStringLiteral("TYPE %1").arg(type);
        }
        out.append(name + QStringLiteral(" = ") + text);
    }
    // Each recursive call opens another key on the same reg, so this key's values are printed and
    // its subkey names copied out before the first descent.
    const QStringList keys = reg.GetKeyNames();
    for (const QString& sub : keys)
        DumpKey(reg, path + QLatin1Char('\\') + sub,
                relative.isEmpty() ? sub : relative + QLatin1Char('\\') + sub, out);
}

void ChangeProperty(QObject* object, const TPropInfo& info)
{
    switch (info.Kind) {
    case TPropKind::pkEnumeration: {
        const int64_t current = GetOrdProp(object, info);
        if (info.IsBoolean) {
            SetOrdProp(object, info, current ? 0 : 1);
            return;
        }
        const QMetaEnum e = info.Enumerator;
        // Steps by position and not by value, so enumerations with gaps stay valid: with values 1,
        // 4 and 8, 1 becomes 4 and 8 goes back to 1.
        for (int i = 0; i < e.keyCount(); ++i)
            if (e.value(i) == current) {
                SetOrdProp(object, info, e.value((i + 1) % e.keyCount()));
                return;
            }
        SetOrdProp(object, info, e.value(0));
        return;
    }
    case TPropKind::pkSet:
        // Flips one bit: with a first element of ordinal 3, an empty set becomes 8 and 8 becomes
        // empty again. A set type without elements is left alone.
        if (!info.Elements.empty())
            SetOrdProp(object, info,
                       GetOrdProp(object, info) ^ (int64_t(1) << info.Elements.front().Ordinal));
        return;
    case TPropKind::pkInteger:
    case TPropKind::pkChar:
        SetOrdProp(object, info, GetOrdProp(object, info) + 1);
        return;
    case TPropKind::pkWChar:
        SetOrdProp(object, info, GetOrdProp(object, info) == '#' ? '$' : '#');
        return;
    case TPropKind::pkFloat:
        SetFloatProp(object, info, GetFloatProp(object, info) + 0.5);
        return;
    case TPropKind::pkString:
        SetStrProp(object, info, GetStrProp(object, info) + "_x");
        return;
    case TPropKind::pkWString:
        SetWideStrProp(object, info, GetWideStrProp(object, info) + QStringLiteral("_\u00e9"));
        return;
    case TPropKind::pkStringList:
        SetStringListProp(object, info,
                          GetStringListProp(object, info) << QStringLiteral("added"));
        return;
    default:
        return;
    }
}

} // namespace

QString DumpRegistryTree(const QString& key)
{
    TRegistry reg;
    QStringList out;
    DumpKey(reg, key, QString(), out);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ChangeEveryOption(QObject* object)
{
    if (!object || qobject_cast<TCollection*>(object))
        return;
    for (const TPropInfo& info : GetPropList(object)) {
        // Objects are entered before the writer test, since a property holding one may have no
        // setter while its own properties do.
        if (info.Kind == TPropKind::pkClass) {
            ChangeEveryOption(GetObjectProp(object, info));
            continue;
        }
        if (!info.HasWriter())
            continue;
        ChangeProperty(object, info);
    }
}

std::string DiffLines(const QStringList& actual, const QStringList& expected)
{
    QStringList out;
    const qsizetype n = std::max(actual.size(), expected.size());
    for (qsizetype i = 0; i < n && out.size() < 20; ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        if (a != e)
            out.append(QStringLiteral("%1: %2 | expected %3").arg(i).arg(a, e));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

QStringList PublishedValues(const QObject* object, const QString& path)
{
    QStringList out;
    if (!object)
        return out;
    for (const TPropInfo& info : GetPropList(object)) {
        const QString name = path + QLatin1Char('.') + QString::fromLatin1(info.Name);
        if (info.Kind == TPropKind::pkClass) {
            QObject* child = GetObjectProp(object, info);
            // A collection has published properties of its own besides its items, so it is listed
            // first and then each item under name[0], name[1] and so on.
            if (auto* collection = qobject_cast<TCollection*>(child)) {
                out += PublishedValues(collection, name);
                for (int i = 0; i < collection->Count(); ++i)
                    out += PublishedValues(collection->GetItem(i),
                                           name + QStringLiteral("[%1]").arg(i));
            } else {
                out += PublishedValues(child, name);
            }
            continue;
        }
        const QVariant value = info.Property.read(object);
        // QVariant turns a string list of several entries into an empty string, hence the join.
        out.append(name + QStringLiteral(" = ") +
                   (value.metaType().id() == QMetaType::QStringList
                        ? value.toStringList().join(QLatin1Char('|'))
                        : value.toString()));
    }
    return out;
}

} // namespace harlock::test
