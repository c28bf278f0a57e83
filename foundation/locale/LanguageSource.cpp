#include "foundation/locale/LanguageSource.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/util/DelphiFormat.h"
#include "foundation/util/StringHelpers.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

namespace harlock {

namespace {

QString trimBlanks(QStringView text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first).toString();
}

struct FontCharSetName {
    const char* name;
    int code;
};

const FontCharSetName kFontCharSets[] = {
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

} // namespace

// Value encoding ----------------------------------------------------------------------------

QString EncodeLanguageText(const QString& text)
{
    QString quoted = QuotedText(text, QLatin1Char('"'));
    QString result;
    result.reserve(quoted.size() + 8);
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const QChar c = quoted.at(i);
        const bool previousControl = i > 0 && quoted.at(i - 1).unicode() < 32;
        if (c.unicode() >= 32) {
            if (previousControl)
                result += QLatin1Char('"');
            result += c;
        } else {
            if (i > 0 && !previousControl)
                result += QLatin1Char('"');
            result += QLatin1Char('#') + QString::number(c.unicode());
        }
    }
    return result;
}

QString DecodeLanguageText(const QString& value)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (value.size() > 1 &&
        (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('#'))) &&
        (isDigit(value.back()) || value.back() == QLatin1Char('"'))) {
        QString result;
        bool inside = false;
        qsizetype i = 0;
        while (i < value.size()) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('"')) {
                if (inside && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('"')) {
                    result += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                inside = !inside;
                ++i;
                continue;
            }
            if (!inside && c == QLatin1Char('#') && i + 1 < value.size() &&
                isDigit(value.at(i + 1))) {
                qsizetype j = i + 1;
                while (j < value.size() && isDigit(value.at(j)))
                    ++j;
                bool ok = false;
                const int code = value.mid(i + 1, j - i - 1).toInt(&ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a valid integer value")
                                            .arg(value.mid(i + 1, j - i - 1)));
                result += QChar(char16_t(code & 0xFF));
                i = j;
                continue;
            }
            if (inside)
                result += c;
            ++i;
        }
        return result;
    }
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))) {
        QString result;
        for (qsizetype i = 1; i < value.size(); ++i) {
            if (value.at(i) == QLatin1Char('"')) {
                if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('"')) {
                    result += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            result += value.at(i);
        }
        return result;
    }
    return value;
}

int FontCharSetFromName(const QString& name)
{
    for (const auto& entry : kFontCharSets)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.code;
    return 1;
}

QString FontCharSetToName(int code)
{
    for (const auto& entry : kFontCharSets)
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("DEFAULT_CHARSET");
}

// TQLocalIniFile ----------------------------------------------------------------------------

TQLocalIniFile::TQLocalIniFile(const QString& fileName) : FFileName(fileName)
{
    QFile file(fileName);
    if (!fileName.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        SetText(bytes.startsWith("\xEF\xBB\xBF") ? DecodeText(bytes, ctUtf8)
                                                 : DecodeText(bytes, ctAscii));
    }
}

TQLocalIniFile::~TQLocalIniFile() = default;

void TQLocalIniFile::SetText(const QString& text)
{
    FSections.clear();
    FSectionIndex.clear();
    Section* current = nullptr;
    bool currentIsDuplicate = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = trimBlanks(QStringView(line).mid(1, line.size() - 2));
            FSections.append({name, {}, {}});
            current = &FSections.last();
            const QString lower = name.toLower();
            currentIsDuplicate = FSectionIndex.contains(lower);
            if (!currentIsDuplicate)
                FSectionIndex.insert(lower, FSections.size() - 1);
            continue;
        }
        if (!current)
            continue;
        Line entry;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            entry.Key = line;
        } else {
            entry.Key = trimBlanks(QStringView(line).left(eq));
            entry.Value = trimBlanks(QStringView(line).mid(eq + 1));
            entry.HasValue = true;
            const QString lower = entry.Key.toLower();
            if (!current->Index.contains(lower))
                current->Index.insert(lower, current->Lines.size());
        }
        current->Lines.append(entry);
    }
    Q_UNUSED(currentIsDuplicate);
}

QString TQLocalIniFile::ToText() const
{
    QString text;
    for (const Section& section : FSections) {
        text += QLatin1Char('[') + section.Name + QLatin1String("]\r\n");
        for (const Line& line : section.Lines)
            text += (line.HasValue ? line.Key + QLatin1Char('=') + line.Value : line.Key) +
                    QLatin1String("\r\n");
        text += QLatin1String("\r\n");
    }
    return text;
}

void TQLocalIniFile::UpdateFile() const
{
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EQLocalError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, file.errorString()));
    file.write(EncodeText(ToText(), ctAscii));
    if (!file.commit())
        throw EQLocalError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, file.errorString()));
}

TQLocalIniFile::Section* TQLocalIniFile::FindSection(const QString& name)
{
    const auto it = FSectionIndex.constFind(name.toLower());
    return it == FSectionIndex.cend() ? nullptr : &FSections[*it];
}

const TQLocalIniFile::Section* TQLocalIniFile::FindSection(const QString& name) const
{
    const auto it = FSectionIndex.constFind(name.toLower());
    return it == FSectionIndex.cend() ? nullptr : &FSections[*it];
}

const QString* TQLocalIniFile::FindValue(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    const auto it = s->Index.constFind(key.toLower());
    return it == s->Index.cend() ? nullptr : &s->Lines[*it].Value;
}

bool TQLocalIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TQLocalIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindValue(section, key) != nullptr;
}

QStringList TQLocalIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : FSections)
        if (FSectionIndex.value(s.Name.toLower()) == &s - FSections.constData())
            names.append(s.Name);
    return names;
}

QString TQLocalIniFile::ReadString(const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    const QString* value = FindValue(section, key);
    return value ? *value : defaultValue;
}

void TQLocalIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = FindSection(section);
    if (!s) {
        FSections.append({section, {}, {}});
        FSectionIndex.insert(section.toLower(), FSections.size() - 1);
        s = &FSections.last();
    }
    const QString lower = key.toLower();
    const auto it = s->Index.constFind(lower);
    if (it != s->Index.cend()) {
        s->Lines[*it].Value = value;
        return;
    }
    s->Index.insert(lower, s->Lines.size());
    s->Lines.append({key, value, true});
}

void TQLocalIniFile::ReadSection(const QString& section, QStringList& entries) const
{
    entries.clear();
    const Section* s = FindSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->Lines.size(); ++i) {
        const Line& line = s->Lines[i];
        if (line.HasValue && s->Index.value(line.Key.toLower()) == i)
            entries.append(line.Key + QLatin1Char('=') + line.Value);
    }
}

void TQLocalIniFile::EraseSection(const QString& section)
{
    const QString lower = section.toLower();
    for (qsizetype i = FSections.size() - 1; i >= 0; --i)
        if (FSections[i].Name.toLower() == lower)
            FSections.removeAt(i);
    FSectionIndex.clear();
    for (qsizetype i = 0; i < FSections.size(); ++i)
        if (!FSectionIndex.contains(FSections[i].Name.toLower()))
            FSectionIndex.insert(FSections[i].Name.toLower(), i);
}

void TQLocalIniFile::Clear()
{
    FSections.clear();
    FSectionIndex.clear();
}

// TQLanguageFile ----------------------------------------------------------------------------

QString TQLanguageFile::ReadString(const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    return DecodeLanguageText(TQLocalIniFile::ReadString(section, key, defaultValue));
}

void TQLanguageFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TQLocalIniFile::WriteString(section, key, EncodeLanguageText(value));
    UpdateFile();
}

void TQLanguageFile::ReadSection(const QString& section, QStringList& entries) const
{
    TQLocalIniFile::ReadSection(section, entries);
    for (QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        entry = entry.left(eq + 1) + DecodeLanguageText(entry.mid(eq + 1));
    }
}

void TQLanguageFile::EraseSection(const QString& section)
{
    TQLocalIniFile::EraseSection(section);
    UpdateFile();
}

// TQCustomLocalizer -------------------------------------------------------------------------

TQCustomLocalizer::TQCustomLocalizer(QObject* owner) : QObject(owner) {}

TQCustomLocalizer::~TQCustomLocalizer()
{
    FDestroying = true;
    if (FSource)
        FSource->RemoveLocalizer(this);
}

void TQCustomLocalizer::SetSource(TQCustomLanguageSource* source)
{
    if (source == FSource)
        return;
    if (FSource)
        FSource->RemoveLocalizer(this);
    const int oldIndex = FSource ? FSource->ActiveLanguage() : -1;
    const int newIndex = source ? source->ActiveLanguage() : -1;
    bool allow = true;
    if (oldIndex != newIndex) {
        DoLanguageChanging(newIndex, allow);
        FSource = source;
        DoLanguageChanged();
    } else {
        FSource = source;
    }
    if (FSource)
        FSource->AddLocalizer(this, allow);
}

void TQCustomLocalizer::DoLanguageChanging(int index, bool& allow)
{
    if (OnLanguageChanging)
        OnLanguageChanging(this, index, allow);
}

void TQCustomLocalizer::DoLanguageChanged()
{
    if (OnLanguageChanged)
        OnLanguageChanged(this);
}

void TQCustomLocalizer::SourceDestroyed()
{
    FSource = nullptr;
    Localize();
}

QString TQCustomLocalizer::GetActiveLanguageFile() const
{
    if (!FSource || FSource->ActiveLanguage() < 0)
        return {};
    return FSource->GetLanguageFileName(FSource->ActiveLanguage());
}

// TQLanguageSettings ------------------------------------------------------------------------

TQLanguageSettings::TQLanguageSettings(TQCustomLanguageSource* source) : FSource(source)
{
    if (!source)
        throw EQLocalError(QStringLiteral("Language source must be specified!"));
}

bool TQLanguageSettings::Stored() const
{
    return FSource->ActiveLanguage() < 0;
}

QString TQLanguageSettings::LanguageName() const
{
    if (Stored())
        return QStringLiteral("Default");
    return FSource->ReadString(kGeneralSettingsSection, QStringLiteral("LanguageName"), QString());
}

void TQLanguageSettings::SetLanguageName(const QString& name)
{
    if (FSource->IsLoading() || Stored() || FSource->GetReadOnly())
        return;
    FSource->WriteString(kGeneralSettingsSection, QStringLiteral("LanguageName"), name);
}

int TQLanguageSettings::BiDiMode() const
{
    if (Stored())
        return FBiDiMode;
    bool ok = false;
    const int mode =
        FSource
            ->ReadString(kGeneralSettingsSection, QStringLiteral("BiDiMode"), QStringLiteral("0"))
            .toInt(&ok);
    return ok && mode >= 0 && mode <= 3 ? mode : 0;
}

void TQLanguageSettings::Put(uint8_t& field, int value, const QString& key, const QString& text)
{
    if (FSource->IsLoading())
        return;
    if (Stored() || FSource->GetReadOnly())
        field = uint8_t(value);
    else
        FSource->WriteString(kGeneralSettingsSection, key, text);
}

void TQLanguageSettings::SetBiDiMode(int mode)
{
    Put(FBiDiMode, mode, QStringLiteral("BiDiMode"), QString::number(mode));
}

int TQLanguageSettings::FontCharSet() const
{
    if (Stored())
        return FCharSet;
    return FontCharSetFromName(FSource->ReadString(
        kGeneralSettingsSection, QStringLiteral("FontCharSet"), QStringLiteral("DEFAULT_CHARSET")));
}

void TQLanguageSettings::SetFontCharSet(int charSet)
{
    Put(FCharSet, charSet, QStringLiteral("FontCharSet"), FontCharSetToName(charSet));
}

void TQLanguageSettings::Assign(const TQLanguageSettings& other)
{
    FBiDiMode = other.FBiDiMode;
    FCharSet = other.FCharSet;
}

// TQCustomLanguageSource --------------------------------------------------------------------

TQCustomLanguageSource::TQCustomLanguageSource(QObject* owner)
    : QObject(owner), FSettings(std::make_unique<TQLanguageSettings>(this))
{
}

TQCustomLanguageSource::~TQCustomLanguageSource()
{
    // Derived sources close their file in their own destructor.
    const QList<TQCustomLocalizer*> localizers = FLocalizers;
    FLocalizers.clear();
    FActiveLanguage = -1;
    // Let go whatever the localizer does on the news: one that is a child of this source
    // goes after it and must not reach back.
    for (TQCustomLocalizer* localizer : localizers) {
        localizer->FSource = nullptr;
        localizer->SourceDestroyed();
    }
}

void TQCustomLanguageSource::SetActiveLanguage(int index)
{
    if (FLoading) {
        FLoadingIndex = index;
        FReady = false;
        return;
    }
    if (index < -1 || index >= FLanguages.size())
        throw EQLocalError(QStringLiteral("Index out of bounds (%1)").arg(index));
    if (index == FActiveLanguage) {
        FReady = true;
        return;
    }
    if (FReady) {
        bool allow = true;
        DoLanguageChanging(index, allow);
        if (!allow)
            return;
    }
    {
        QWriteLocker lock(&FLock);
        if (FActiveLanguage >= 0)
            DeactivateLanguage();
        FActiveLanguage = index;
        if (FActiveLanguage >= 0)
            ActivateLanguage();
    }
    NotifyLocalizers();
    if (FReady)
        DoLanguageChanged();
    FReady = true;
}

void TQCustomLanguageSource::SetLanguages(const QStringList& languages)
{
    FLanguages = languages;
    SetActiveLanguage(-1);
}

QString TQCustomLanguageSource::GetLanguageValue(int index) const
{
    if (index == -1)
        return {};
    if (index < -1 || index >= FLanguages.size())
        throw EQLocalError(QStringLiteral("Index out of bounds (%1)").arg(index));
    const QString& entry = FLanguages.at(index);
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : entry.mid(eq + 1);
}

QString TQCustomLanguageSource::GetLanguageFileName(int index) const
{
    QString name = GetLanguageValue(index);
    if (!name.isEmpty() && OnGetLanguageFileName)
        name = OnGetLanguageFileName(name);
    return name;
}

void TQCustomLanguageSource::CheckWritable() const
{
    if (GetReadOnly())
        throw EQLocalError(QStringLiteral("Cannot write to source file (ReadOnly = True)!"));
}

QString TQCustomLanguageSource::ReadString(const QString&, const QString&,
                                           const QString& defaultValue) const
{
    return DecodeLanguageText(defaultValue);
}

void TQCustomLanguageSource::WriteString(const QString&, const QString&, const QString&)
{
    CheckWritable();
}

void TQCustomLanguageSource::ReadSection(const QString&, QStringList& entries) const
{
    entries.clear();
}

void TQCustomLanguageSource::WriteSection(const QString&, const QStringList&)
{
    CheckWritable();
}

void TQCustomLanguageSource::EraseSection(const QString&)
{
    CheckWritable();
}

void TQCustomLanguageSource::ClearTexts()
{
    CheckWritable();
}

void TQCustomLanguageSource::AddLocalizer(TQCustomLocalizer* localizer, bool allow)
{
    if (!localizer || FLocalizers.contains(localizer))
        return;
    FLocalizers.append(localizer);
    if (FActiveLanguage >= 0 && allow)
        localizer->Localize();
}

void TQCustomLanguageSource::RemoveLocalizer(TQCustomLocalizer* localizer)
{
    FLocalizers.removeAll(localizer);
}

void TQCustomLanguageSource::NotifyLocalizers()
{
    const QList<TQCustomLocalizer*> localizers = FLocalizers;
    for (TQCustomLocalizer* localizer : localizers)
        if (FLocalizers.contains(localizer))
            localizer->Localize();
}

void TQCustomLanguageSource::DoLanguageChanging(int index, bool& allow)
{
    for (TQCustomLocalizer* localizer : FLocalizers) {
        bool ignored = true;
        localizer->DoLanguageChanging(index, ignored);
    }
    if (OnLanguageChanging)
        OnLanguageChanging(this, index, allow);
}

void TQCustomLanguageSource::DoLanguageChanged()
{
    for (TQCustomLocalizer* localizer : FLocalizers)
        localizer->DoLanguageChanged();
    if (OnLanguageChanged)
        OnLanguageChanged(this);
}

void TQCustomLanguageSource::BeginLoading()
{
    FLoading = true;
}

void TQCustomLanguageSource::EndLoading()
{
    FLoading = false;
    if (FLoadingIndex >= -1 && FLoadingIndex < FLanguages.size())
        SetActiveLanguage(FLoadingIndex);
}

void TQCustomLanguageSource::Assign(const TQCustomLanguageSource& other)
{
    FLanguages = other.FLanguages;
    FSettings->Assign(*other.FSettings);
    OriginalName = other.OriginalName;
    OnLanguageChanged = other.OnLanguageChanged;
    OnLanguageChanging = other.OnLanguageChanging;
    FActiveLanguage = other.FActiveLanguage;
}

// TQLanguageSource --------------------------------------------------------------------------

TQLanguageSource::~TQLanguageSource()
{
    QWriteLocker lock(&FLock);
    FFile.reset();
}

void TQLanguageSource::ActivateLanguage()
{
    FFile.reset();
    if (ActiveLanguage() >= 0)
        FFile = std::make_unique<TQLanguageFile>(GetLanguageFileName(ActiveLanguage()));
}

void TQLanguageSource::DeactivateLanguage()
{
    FFile.reset();
}

QString TQLanguageSource::ReadString(const QString& section, const QString& key,
                                     const QString& defaultValue) const
{
    QReadLocker lock(&FLock);
    if (!FFile || key.isEmpty())
        return DecodeLanguageText(defaultValue);
    return FFile->ReadString(section, key, defaultValue);
}

void TQLanguageSource::WriteString(const QString& section, const QString& key, const QString& value)
{
    QWriteLocker lock(&FLock);
    if (FFile && !key.isEmpty())
        FFile->WriteString(section, key, value);
}

void TQLanguageSource::ReadSection(const QString& section, QStringList& entries) const
{
    QReadLocker lock(&FLock);
    if (!FFile)
        return;
    FFile->ReadSection(section, entries);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QString& e) { return e.endsWith(QLatin1Char('=')); }),
                  entries.end());
    if (SortSections)
        entries.sort(Qt::CaseInsensitive);
}

void TQLanguageSource::WriteSection(const QString& section, const QStringList& entries)
{
    QWriteLocker lock(&FLock);
    if (!FFile)
        return;
    QStringList list = entries;
    if (SortSections)
        list.sort(Qt::CaseInsensitive);
    for (const QString& entry : list) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            FFile->WriteString(section, entry.left(eq), entry.mid(eq + 1));
    }
}

void TQLanguageSource::EraseSection(const QString& section)
{
    QWriteLocker lock(&FLock);
    if (FFile && !section.isEmpty())
        FFile->EraseSection(section);
}

void TQLanguageSource::ClearTexts()
{
    QWriteLocker lock(&FLock);
    if (FFile)
        FFile->Clear();
}

void TQLanguageSource::Assign(const TQLanguageSource& other)
{
    TQCustomLanguageSource::Assign(other);
    DefaultFileExt = other.DefaultFileExt;
    SortSections = other.SortSections;
}

// Lookup ------------------------------------------------------------------------------------

namespace {

std::mutex& procLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const TLocalizeProc>& installedProc()
{
    static std::shared_ptr<const TLocalizeProc> proc;
    return proc;
}

QString lookup(const QString& identifier, const QString& defaultText, const QString& section)
{
    std::shared_ptr<const TLocalizeProc> proc;
    {
        std::lock_guard<std::mutex> guard(procLock());
        proc = installedProc();
    }
    QString result = defaultText;
    // The source decodes what it reads, the default too: a text of the program that starts
    // as a file's quoted or coded text ("\"%s\" is not valid") goes to it encoded, so that
    // it comes back as it stands.
    const bool coded =
        defaultText.startsWith(QLatin1Char('"')) || defaultText.startsWith(QLatin1Char('#'));
    if (proc && *proc)
        (*proc)(identifier, coded ? EncodeLanguageText(defaultText) : defaultText, section, result);
    return result;
}

} // namespace

void SetLocalizeProc(TLocalizeProc proc)
{
    auto shared = proc ? std::make_shared<const TLocalizeProc>(std::move(proc)) : nullptr;
    std::lock_guard<std::mutex> guard(procLock());
    installedProc() = std::move(shared);
}

TLocalizeProc LanguageSourceLookup(TQCustomLanguageSource* source)
{
    QPointer<TQCustomLanguageSource> guarded(source);
    return [guarded](const QString& identifier, const QString& defaultText, const QString& section,
                     QString& result) {
        TQCustomLanguageSource* s = guarded.data();
        result = s ? s->ReadString(section, identifier, defaultText) : defaultText;
    };
}

QString LocalizeMessage(const QString& identifier, const QString& defaultText)
{
    return lookup(identifier, defaultText, kMessageStringsSection);
}

QString LocalizeString(const QString& identifier, const QString& defaultText)
{
    return LocalizeMessage(identifier, defaultText);
}

QString Loc(const char* identifier, const char* defaultText)
{
    return LocalizeMessage(QString::fromLatin1(identifier), QString::fromUtf8(defaultText));
}

QString LocalizeSetting(const QString& identifier, const QString& defaultText)
{
    return lookup(identifier, defaultText, kGeneralSettingsSection);
}

QString LocalizeFormat(const QString& identifier, const QString& defaultFormat,
                       const QVariantList& args)
{
    const QString format = LocalizeMessage(identifier, defaultFormat);
    try {
        return FormatString(format, args);
    } catch (const EConvertError&) {
        return format;
    }
}

} // namespace harlock
