#include "foundation/locale/FormLocalizer.h"

#include "foundation/util/StringHelpers.h"
#include "platform/Locked.h"

#include <QMetaProperty>
#include <QVariant>

#include <map>
#include <optional>
#include <set>

namespace harlock {

// THashedStringList -------------------------------------------------------------------------

QStringList THashedStringList::Entries() const
{
    QStringList entries;
    entries.reserve(FKeys.size());
    for (qsizetype i = 0; i < FKeys.size(); ++i)
        entries.append(FKeys[i] + QLatin1Char('=') + FValues[i]);
    return entries;
}

void THashedStringList::SetEntries(const QStringList& entries)
{
    FKeys.clear();
    FValues.clear();
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        FKeys.append(eq < 0 ? entry : entry.left(eq));
        FValues.append(eq < 0 ? QString() : entry.mid(eq + 1));
    }
    Reindex();
}

void THashedStringList::Reindex()
{
    FIndex.clear();
    for (qsizetype i = FKeys.size() - 1; i >= 0; --i)
        FIndex.insert(FKeys[i].toLower(), int(i));
}

int THashedStringList::IndexOf(const QString& key) const
{
    return FIndex.value(key.toLower(), -1);
}

QString THashedStringList::ValueOf(const QString& key) const
{
    const int i = IndexOf(key);
    return i < 0 ? QString() : FValues[i];
}

void THashedStringList::Set(const QString& key, const QString& value)
{
    const int i = IndexOf(key);
    if (i >= 0) {
        FValues[i] = value;
        return;
    }
    FKeys.append(key);
    FValues.append(value);
    FIndex.insert(key.toLower(), int(FKeys.size() - 1));
}

void THashedStringList::RemoveAt(int index)
{
    FKeys.removeAt(index);
    FValues.removeAt(index);
    Reindex();
}

void THashedStringList::Clear()
{
    FKeys.clear();
    FValues.clear();
    FIndex.clear();
}

// Comma text --------------------------------------------------------------------------------

QString ListToCommaTextW(const QStringList& items)
{
    if (items.size() == 1 && items[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString& item : items)
        parts.append(item.isEmpty() || NeedsCommaQuotes(item) ? QuotedText(item, QLatin1Char('"'))
                                                              : item);
    return parts.join(QLatin1Char(','));
}

QStringList CommaTextToListW(const QString& text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto blank = [&](qsizetype k) {
        return k < n && text.at(k).unicode() >= 1 && text.at(k).unicode() <= 32;
    };
    while (blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            item = ReadQuoted(text, i);
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i).unicode() > 32 && text.at(i) != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        while (blank(i))
            ++i;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            if (i + 1 >= n)
                items.append(QString());
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}

QString NormalizeCommaList(const QString& text)
{
    QStringList items;
    QString current;
    bool inside = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inside = !inside;
        if (c == QLatin1Char(',') && !inside) {
            items.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        items.append(current);
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    for (QString& item : items) {
        if (item.size() > 1 &&
            (item.startsWith(QLatin1Char('"')) || item.startsWith(QLatin1Char('#'))) &&
            (isDigit(item.back()) || item.back() == QLatin1Char('"')))
            item = QuotedText(DecodeLanguageText(item), QLatin1Char('"'));
    }
    return items.join(QLatin1Char(','));
}

// Object model access -----------------------------------------------------------------------

namespace {

using TListHooks = std::map<std::pair<QByteArray, QString>, TLocalizerListAccess>;

TLocked<TListHooks>& listHooks()
{
    static TLocked<TListHooks> hooks;
    return hooks;
}

const char* const kOwnerProperty = "localizationOwner";
// The document text of a text editor as the localizer last saw or wrote it: content the
// program put there afterwards (a log, a loaded document) is never overwritten.
const char* const kLocalizedTextMark = "localizedDocumentText";

// A copy: a registration on another thread may replace the entry while the caller uses it.
std::optional<TLocalizerListAccess> findListHook(const QObject* object, const QString& path)
{
    return listHooks().With([&](TListHooks& hooks) -> std::optional<TLocalizerListAccess> {
        if (hooks.empty())
            return std::nullopt;
        for (const QMetaObject* mo = object->metaObject(); mo; mo = mo->superClass()) {
            const auto it = hooks.find({QByteArray(mo->className()), path.toLower()});
            if (it != hooks.end())
                return it->second;
        }
        return std::nullopt;
    });
}

bool isLocalizer(const QObject* object)
{
    return qobject_cast<const TQCustomLocalizer*>(object) != nullptr;
}

bool isOwnerObject(const QObject* object)
{
    if (object->property(kOwnerProperty).toBool())
        return true;
    for (const QObject* child : object->children())
        if (qobject_cast<const TQFormLocalizer*>(child))
            return true;
    return false;
}

// The named objects an owner owns: its descendants through containers that own nothing.
void collectOwned(const QObject* owner, const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        if (isLocalizer(child))
            continue;
        if (!child->objectName().isEmpty())
            out.append(child);
        if (!isOwnerObject(child))
            collectOwned(owner, child, out);
    }
}

QList<QObject*> ownedObjects(const QObject* owner)
{
    QList<QObject*> out;
    collectOwned(owner, owner, out);
    return out;
}

QObject* findOwned(const QObject* owner, const QString& name)
{
    for (QObject* object : ownedObjects(owner))
        if (object->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return object;
    return nullptr;
}

QObject* ownerOf(const QObject* object, const QObject* root)
{
    QObject* p = object->parent();
    while (p && p != root && !isOwnerObject(p))
        p = p->parent();
    return p;
}

enum class Kind { None, Text, List, Object };

struct Property {
    Kind kind = Kind::None;
    QByteArray name;
    bool stored = true;
};

QList<QByteArray> candidates(const QObject* object, const QString& designName, bool isRoot)
{
    QList<QByteArray> names{designName.toLatin1()};
    const QString lower = designName.toLower();
    if (lower == QLatin1String("caption")) {
        if (isRoot)
            names << "windowTitle";
        names << "title"
              << "text"
              << "windowTitle";
    } else if (lower == QLatin1String("hint")) {
        names << "toolTip";
    } else if (lower == QLatin1String("text")) {
        names << "text"
              << "plainText";
    } else if (lower == QLatin1String("title")) {
        names << "title"
              << "windowTitle";
    } else if (lower == QLatin1String("description")) {
        names << "whatsThis";
    }
    Q_UNUSED(object);
    return names;
}

Property resolve(const QObject* object, const QString& designName, bool isRoot)
{
    Property p;
    const QMetaObject* mo = object->metaObject();
    for (const QByteArray& name : candidates(object, designName, isRoot)) {
        const int index = mo->indexOfProperty(name.constData());
        QMetaType type;
        if (index >= 0) {
            const QMetaProperty mp = mo->property(index);
            type = mp.metaType();
            p.stored = mp.isStored();
        } else if (object->dynamicPropertyNames().contains(name)) {
            type = object->property(name.constData()).metaType();
        } else {
            continue;
        }
        p.name = name;
        if (type.id() == QMetaType::QString)
            p.kind = Kind::Text;
        else if (type.id() == QMetaType::QStringList)
            p.kind = Kind::List;
        else if (type.id() == QMetaType::QObjectStar ||
                 (type.flags() & QMetaType::PointerToQObject))
            p.kind = Kind::Object;
        else
            continue;
        return p;
    }
    return {};
}

QObject* objectValue(const QObject* object, const Property& p)
{
    const QVariant v = object->property(p.name.constData());
    return v.metaType().flags() & QMetaType::PointerToQObject ? v.value<QObject*>() : nullptr;
}

} // namespace

void RegisterLocalizerListProperty(const char* className, const QString& propertyPath,
                                   TLocalizerListAccess access)
{
    listHooks().With([&](TListHooks& hooks) {
        hooks[{QByteArray(className), propertyPath.toLower()}] = std::move(access);
    });
}

void SetLocalizationOwner(QObject* object, bool owner)
{
    object->setProperty(kOwnerProperty, owner);
}

// TQFormLocalizer ---------------------------------------------------------------------------

namespace {

QObject* checkedOwner(QObject* owner)
{
    if (!owner)
        throw EQLocalError(QStringLiteral("Owner is not specified!"));
    for (const QObject* child : owner->children())
        if (qobject_cast<const TQFormLocalizer*>(child))
            throw EQLocalError(QStringLiteral("'%1' already contains instance of %2 class!")
                                   .arg(owner->objectName(), QStringLiteral("TQFormLocalizer")));
    return owner;
}

} // namespace

TQFormLocalizer::TQFormLocalizer(QObject* owner)
    : TQCustomLocalizer(checkedOwner(owner)),
      FPropNames({QStringLiteral("Caption"), QStringLiteral("Hint")})
{
}

TQFormLocalizer::~TQFormLocalizer()
{
    FDestroying = true;
}

QString TQFormLocalizer::GetComponentPath(QObject* component, QObject* root)
{
    if (!component)
        return {};
    if (component == root)
        return root->objectName();
    if (component->objectName().isEmpty())
        return {};
    QStringList names{component->objectName()};
    for (QObject* o = ownerOf(component, root); o != root; o = ownerOf(o, root)) {
        if (!o || o->objectName().isEmpty())
            return {};
        names.prepend(o->objectName());
    }
    return names.join(QLatin1Char('.'));
}

QString TQFormLocalizer::GetPropertyPath(QObject* component, QObject* root,
                                         const QString& propertyPath)
{
    if (TrimBlanks(propertyPath).isEmpty())
        return {};
    if (component == root)
        return propertyPath;
    const QString path = GetComponentPath(component, root);
    return path.isEmpty() ? QString() : path + QLatin1Char('.') + propertyPath;
}

bool TQFormLocalizer::IsExcluded(const QString& path) const
{
    return FExcluded.contains(path, Qt::CaseInsensitive);
}

bool TQFormLocalizer::FindTarget(const QString& key, QObject*& target, QString& propertyPath) const
{
    QObject* current = Owner();
    QString rest = key;
    QString walked;
    while (rest.contains(QLatin1Char('.'))) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString part = rest.left(dot);
        QObject* found = findOwned(current, part);
        if (!found)
            break;
        current = found;
        walked += (walked.isEmpty() ? QString() : QStringLiteral(".")) + part;
        rest = rest.mid(dot + 1);
    }
    if (rest.contains(QLatin1Char('.')) && !FPropNames.contains(rest, Qt::CaseInsensitive))
        return false;
    if (IsExcluded(walked.isEmpty() ? rest : walked))
        return false;
    target = current;
    propertyPath = rest;
    return true;
}

void TQFormLocalizer::DoPropertyLocalizing(QObject* object, const QString& path, bool& allow,
                                           QString& value)
{
    if (OnPropertyLocalizing)
        OnPropertyLocalizing(this, object, path, value, allow);
}

void TQFormLocalizer::DoPropertyLocalized(QObject* object, const QString& path,
                                          const QString& value)
{
    if (OnPropertyLocalized)
        OnPropertyLocalized(this, object, path, value);
}

void TQFormLocalizer::DoPropertySaving(QObject* object, const QString& path, bool& allow,
                                       QString& value)
{
    if (OnPropertySaving)
        OnPropertySaving(this, object, path, value, allow);
}

void TQFormLocalizer::DoPropertySaved(QObject* object, const QString& path, const QString& value)
{
    if (OnPropertySaved)
        OnPropertySaved(this, object, path, value);
}

void TQFormLocalizer::ApplyPropertyText(QObject* target, const QString& path,
                                        const QStringList& names, const QString& text)
{
    if (!names.contains(path, Qt::CaseInsensitive))
        return;
    bool allow = true;
    QString value = text;
    DoPropertyLocalizing(target, path, allow, value);
    if (!allow)
        return;
    try {
        WritePropertyText(target, path, value);
    } catch (const std::exception&) {
        // A property that refuses its text keeps the one it has.
    }
    DoPropertyLocalized(target, path, value);
}

void TQFormLocalizer::WritePropertyText(QObject* object, const QString& path, const QString& text)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size() && object; ++i) {
        const QString rest = parts.mid(i).join(QLatin1Char('.'));
        if (const std::optional<TLocalizerListAccess> hook = findListHook(object, rest)) {
            if (hook->Write)
                hook->Write(object, CommaTextToListW(NormalizeCommaList(text)));
            return;
        }
        const Property p = resolve(object, parts[i], object == Owner());
        const bool last = i == parts.size() - 1;
        if (p.kind == Kind::Object && !last) {
            object = objectValue(object, p);
            continue;
        }
        if (!last)
            return;
        if (p.kind == Kind::List) {
            object->setProperty(p.name.constData(), CommaTextToListW(NormalizeCommaList(text)));
        } else if (p.kind == Kind::Text) {
            const QString current = object->property(p.name.constData()).toString();
            const bool document = p.name == "plainText";
            if (document) {
                const QVariant mark = object->property(kLocalizedTextMark);
                if (mark.isValid() && mark.toString() != current)
                    return;
            }
            if ((SaveOptions & soSaveEmpty) || !current.isEmpty()) {
                object->setProperty(p.name.constData(), text);
                if (document)
                    object->setProperty(kLocalizedTextMark, text);
            }
        }
        return;
    }
}

QString TQFormLocalizer::ReadPropertyText(QObject* object, const QString& path) const
{
    if (!object)
        return {};
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? path : path.left(dot);
    const QString subPath = dot < 0 ? QString() : path.mid(dot + 1);
    if (name.isEmpty())
        return {};
    if (object != Owner() && GetComponentPath(object, Owner()).isEmpty())
        return {};
    if (const std::optional<TLocalizerListAccess> hook = findListHook(object, path))
        return hook->Read ? ListToCommaTextW(hook->Read(object)) : QString();
    const Property p = resolve(object, name, object == Owner());
    if (p.kind == Kind::None || !p.stored)
        return {};
    switch (p.kind) {
    case Kind::Text:
        return subPath.isEmpty() ? object->property(p.name.constData()).toString() : QString();
    case Kind::List:
        return ListToCommaTextW(object->property(p.name.constData()).toStringList());
    case Kind::Object: {
        QObject* value = objectValue(object, p);
        return value && !subPath.isEmpty() ? ReadPropertyText(value, subPath) : QString();
    }
    default:
        return {};
    }
}

void TQFormLocalizer::ApplyBiDiMode(int mode)
{
    QObject* owner = Owner();
    if (owner->metaObject()->indexOfProperty("layoutDirection") < 0)
        return;
    const int direction = mode == 0 ? Qt::LeftToRight : Qt::RightToLeft;
    if (owner->property("layoutDirection").toInt() != direction)
        owner->setProperty("layoutDirection", direction);
}

void TQFormLocalizer::Localize()
{
    QString section = Owner()->objectName();
    if (OnBeforeLocalize)
        OnBeforeLocalize(this, section);
    LocalizeSection(section);
}

void TQFormLocalizer::LocalizeSection(const QString& section)
{
    if (FDestroying)
        return;
    TQCustomLanguageSource* source = Source();
    if (!source || source->ActiveLanguage() < 0) {
        ApplyBiDiMode(0);
        RestoreOriginals();
        return;
    }
    // Fonts carry no character set under Qt; the reading order is the layout direction.
    ApplyBiDiMode(source->ActiveSettings()->BiDiMode());
    QStringList entries;
    source->ReadSection(section, entries);
    QHash<QString, QString> texts;
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString key = entry.left(eq).toLower();
        if (!texts.contains(key))
            texts.insert(key, entry.mid(eq + 1));
    }
    const int count = FOriginals.Count();
    for (int i = 0; i < count && i < FOriginals.Count(); ++i) {
        const QString key = FOriginals.Key(i);
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (IsExcluded(dot < 0 ? key : key.left(dot)))
            continue;
        const auto it = texts.constFind(key.toLower());
        const QString text = it != texts.cend() ? *it : DecodeLanguageText(FOriginals.Value(i));
        QObject* target = nullptr;
        QString path;
        if (!FindTarget(key, target, path))
            continue;
        try {
            ApplyPropertyText(target, path, FPropNames, text);
        } catch (Exception& e) {
            e.SetMessage(path + QStringLiteral(":\r\n") + e.Message());
            throw;
        }
    }
}

void TQFormLocalizer::RestoreOriginals()
{
    RestoreOriginals(FPropNames, true);
}

void TQFormLocalizer::RestoreOriginals(const QStringList& names, bool remove)
{
    if (!Owner() || names.isEmpty())
        return;
    int i = 0;
    while (i < FOriginals.Count()) {
        QObject* target = nullptr;
        QString path;
        if (FindTarget(FOriginals.Key(i), target, path) &&
            names.contains(path, Qt::CaseInsensitive)) {
            ApplyPropertyText(target, path, names, DecodeLanguageText(FOriginals.Value(i)));
            if (remove) {
                FOriginals.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
}

void TQFormLocalizer::StoreOriginals()
{
    FOriginals.Clear();
    CollectOriginals(FPropNames);
}

void TQFormLocalizer::CollectOriginals(const QStringList& propertyPaths)
{
    WalkOwnerTree(Owner(), Owner(), propertyPaths, QString(), &FOriginals);
    for (int i = 0; i < FOriginals.Count(); ++i) {
        QObject* target = nullptr;
        QString path;
        if (!FindTarget(FOriginals.Key(i), target, path) || path.contains(QLatin1Char('.')))
            continue;
        const Property p = resolve(target, path, target == Owner());
        if (p.kind == Kind::Text && p.name == "plainText" &&
            !target->property(kLocalizedTextMark).isValid())
            target->setProperty(kLocalizedTextMark, target->property(p.name.constData()));
    }
}

void TQFormLocalizer::SaveTexts()
{
    TQCustomLanguageSource* source = Source();
    if (ClearBeforeSave && source)
        source->EraseSection(Owner()->objectName());
    SaveSection(Owner()->objectName());
}

void TQFormLocalizer::SaveSection(const QString& section)
{
    TQCustomLanguageSource* source = Source();
    if (!source || source->ActiveLanguage() < 0)
        return;
    WalkOwnerTree(Owner(), Owner(), FPropNames, section, nullptr);
}

void TQFormLocalizer::WalkOwnerTree(QObject* component, QObject* root, const QStringList& names,
                                    const QString& section, THashedStringList* target)
{
    if (component == root && !IsExcluded(root->objectName()))
        SaveComponent(component, names, section, target);
    const QList<QObject*> owned = ownedObjects(component);
    for (QObject* object : owned)
        if (!IsExcluded(GetComponentPath(object, root)))
            SaveComponent(object, names, section, target);
    if (SaveOptions & soIncludeFrames)
        for (QObject* object : owned)
            if (isOwnerObject(object))
                WalkOwnerTree(object, root, names, section, target);
}

void TQFormLocalizer::SaveComponent(QObject* component, const QStringList& names,
                                    const QString& section, THashedStringList* target)
{
    for (const QString& name : names) {
        const QString own = ReadPropertyText(component, name);
        QObject* chosen = component;
        QString chosenPath = name;
        QString text = own;
        if (FDependencies.Contains(name)) {
            std::set<QString> seen{name.toLower()};
            QString dependency = FDependencies.ValueOf(name);
            bool cycle = false;
            while (FDependencies.Contains(dependency)) {
                if (!seen.insert(dependency.toLower()).second) {
                    cycle = true;
                    break;
                }
                dependency = FDependencies.ValueOf(dependency);
            }
            QObject* object = component;
            const QStringList parts = dependency.split(QLatin1Char('.'));
            for (qsizetype k = 0; !cycle && object && k + 1 < parts.size(); ++k) {
                const Property p = resolve(object, parts[k], object == Owner());
                object = p.kind == Kind::Object ? objectValue(object, p) : nullptr;
            }
            if (!cycle && object && parts.size() > 1) {
                const QString dependencyText = ReadPropertyText(object, parts.last());
                const bool ownText =
                    dependencyText != own ||
                    (dependencyText.isEmpty() && (SaveOptions & soIgnoreDependencyIfEmpty));
                if (!ownText) {
                    chosen = object;
                    chosenPath = parts.last();
                    text = dependencyText;
                }
            }
        }
        if (TrimBlanks(text).isEmpty() && !(SaveOptions & soSaveEmpty))
            continue;
        const QString key = GetPropertyPath(chosen, Owner(), chosenPath);
        if (key.isEmpty())
            continue;
        if (target) {
            target->Set(key, EncodeLanguageText(text));
            continue;
        }
        bool allow = true;
        DoPropertySaving(component, chosenPath, allow, text);
        if (!allow)
            break;
        Source()->WriteString(section.isEmpty() ? Owner()->objectName() : section, key, text);
        DoPropertySaved(component, chosenPath, text);
    }
}

void TQFormLocalizer::DoLanguageChanging(int index, bool& allow)
{
    TQCustomLocalizer::DoLanguageChanging(index, allow);
    TQCustomLanguageSource* source = Source();
    if ((!source || source->ActiveLanguage() < 0) && index >= 0)
        StoreOriginals();
}

void TQFormLocalizer::DoLanguageChanged()
{
    TQCustomLanguageSource* source = Source();
    if (!source || source->ActiveLanguage() < 0)
        RestoreOriginals();
    TQCustomLocalizer::DoLanguageChanged();
}

void TQFormLocalizer::UpdateAllLanguages(QObject* component)
{
    TQCustomLanguageSource* source = Source();
    if (!source || !component)
        return;
    const int previous = source->ActiveLanguage();
    const QString section = component->objectName();
    try {
        for (int i = 0; i < source->Languages().size(); ++i) {
            source->SetActiveLanguage(i);
            QStringList entries;
            source->ReadSection(section, entries);
            source->EraseSection(section);
            QStringList kept;
            for (const QString& entry : entries) {
                const QString key = entry.left(entry.indexOf(QLatin1Char('=')));
                const qsizetype dot = key.indexOf(QLatin1Char('.'));
                const QString path = dot < 0 ? Owner()->objectName() : key.left(dot);
                if (IsExcluded(path))
                    continue;
                if (path.compare(Owner()->objectName(), Qt::CaseInsensitive) != 0 &&
                    !findOwned(Owner(), path))
                    continue;
                kept.append(entry);
            }
            source->WriteSection(section, kept);
        }
    } catch (...) {
        source->SetActiveLanguage(previous);
        throw;
    }
    source->SetActiveLanguage(previous);
}

void TQFormLocalizer::SetPropNames(const QStringList& names)
{
    if (names == FPropNames)
        return;
    TQCustomLanguageSource* source = Source();
    if (source && source->ActiveLanguage() >= 0) {
        QStringList dropped, added;
        for (const QString& n : FPropNames)
            if (!names.contains(n, Qt::CaseInsensitive))
                dropped.append(n);
        for (const QString& n : names)
            if (!FPropNames.contains(n, Qt::CaseInsensitive))
                added.append(n);
        RestoreOriginals(dropped, true);
        CollectOriginals(added);
    }
    FPropNames = names;
}

void TQFormLocalizer::SetDependencies(const QStringList& entries)
{
    FDependencies.SetEntries(entries);
    Localize();
}

void TQFormLocalizer::SetExcluded(const QStringList& paths)
{
    FExcluded = paths;
    Localize();
}

void TQFormLocalizer::Assign(const TQFormLocalizer& other)
{
    SetSource(other.Source());
    ClearBeforeSave = other.ClearBeforeSave;
    FPropNames = other.FPropNames;
    FOriginals = other.FOriginals;
    FDependencies = other.FDependencies;
    FExcluded = other.FExcluded;
    SaveOptions = other.SaveOptions;
    OnLanguageChanging = other.OnLanguageChanging;
    OnLanguageChanged = other.OnLanguageChanged;
    OnPropertyLocalizing = other.OnPropertyLocalizing;
    OnPropertySaving = other.OnPropertySaving;
    OnPropertyLocalized = other.OnPropertyLocalized;
    OnPropertySaved = other.OnPropertySaved;
}

} // namespace harlock
