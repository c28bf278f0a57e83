/*
 * Stores settings as sections of named values, either in INI text or in the registry, behind the
 * common TCustomIniFile calls. TMemIniFile parses the whole file into an ordered list of sections
 * and entries, with upper-case indexes for lookup, and writes it back only on UpdateFile. TIniFile
 * builds on it and saves after each change. TRegistryIniFile treats the file name as a key path
 * and sections as its subkeys, and opens the needed key at the start of each call.
 */
#include "foundation/storing/IniFiles.h"

#include "foundation/storing/PropInfo.h"
#include "platform/Registry.h"

#include <QFile>
#include <QSaveFile>

namespace harlock {

int32_t TCustomIniFile::ReadInteger(const QByteArray& section, const QByteArray& ident,
                                    int32_t defaultValue)
{
    const QByteArray text = ReadString(section, ident, {});
    int64_t value = 0;
    // Missing, empty and unparsable text all give the default, so a caller cannot tell these cases
    // apart.
    if (text.isEmpty() || !TextToInt(text, value))
        return defaultValue;
    return static_cast<int32_t>(value);
}

void TCustomIniFile::WriteInteger(const QByteArray& section, const QByteArray& ident, int32_t value)
{
    // The number is stored as decimal text through the virtual WriteString, so it also follows the
    // saving rule of the derived class.
    WriteString(section, ident, QByteArray::number(value));
}

// ---------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName)
{
    // An empty name gives a store that starts empty and reads no file. A file that cannot be
    // opened has the same result and raises no error.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        SetText(file.readAll());
}

TMemIniFile::Section* TMemIniFile::FindSection(const QByteArray& name)
{
    // The index is keyed by the upper-case name, so "Main" and "MAIN" are the same section. Null
    // means that there is none.
    return FSectionIndex.value(name.toUpper(), nullptr);
}

// Finds or creates a section. A second "[main]" after "[Main]" therefore adds to the first one,
// which keeps its original spelling.
TMemIniFile::Section& TMemIniFile::AddSection(const QByteArray& name)
{
    if (Section* s = FindSection(name))
        return *s;
    // Sections are allocated one by one, so the pointers held in the index stay valid when the
    // list grows.
    FSections.push_back(std::make_unique<Section>());
    Section& s = *FSections.back();
    s.Name = name;
    FSectionIndex.insert(name.toUpper(), &s);
    return s;
}

// Rebuilds the map from upper-case names to positions in Entries. It is needed after a removal,
// because the entries behind the removed one move down by one.
void TMemIniFile::Reindex(Section& section)
{
    section.Index.clear();
    for (size_t i = 0; i < section.Entries.size(); ++i) {
        const Entry& e = section.Entries[i];
        // The first of several equal names wins, as in SetText. Lines without a value are left
        // out, so lookups do not find them.
        if (e.HasValue && !section.Index.contains(e.Ident.toUpper()))
            section.Index.insert(e.Ident.toUpper(), i);
    }
}

void TMemIniFile::SetText(const QByteArray& text)
{
    // The index points into the sections, so both are cleared together.
    FSections.clear();
    FSectionIndex.clear();
    Section* current = nullptr;
    for (QByteArray line : text.split('\n')) {
        // Trimming also removes the carriage return left by splitting at the line feed, so both
        // kinds of line ending are read.
        line = line.trimmed();
        // Blank and comment lines are not kept, so Text does not give them back.
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = &AddSection(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Lines before the first section header belong to no section and are skipped.
        if (!current)
            continue;
        Entry e;
        const qsizetype eq = line.indexOf('=');
        // The split is at the first equals sign: "a = b=c" gives the name "a" and the value "b=c".
        // A line that starts with the sign, such as "=x", has no name and is kept whole as an
        // entry without a value.
        if (eq > 0) {
            e.Ident = line.left(eq).trimmed();
            e.Value = line.mid(eq + 1).trimmed();
        } else {
            e.Ident = line;
            e.HasValue = false;
        }
        current->Entries.push_back(e);
        // The entry is already in the list, so its position is size - 1. A repeated name stays in
        // Entries and is written out again, but reads use the first one.
        if (e.HasValue && !current->Index.contains(e.Ident.toUpper()))
            current->Index.insert(e.Ident.toUpper(), current->Entries.size() - 1);
    }
}

// Writes sections and entries in their stored order, with CRLF line ends and an empty line after
// each section. Spaces around names, values and equals signs were trimmed on reading and do not
// come back.
QByteArray TMemIniFile::Text() const
{
    QByteArray text;
    for (const auto& s : FSections) {
        text += '[' + s->Name + "]\r\n";
        for (const Entry& e : s->Entries) {
            text += e.HasValue ? e.Ident + '=' + e.Value : e.Ident;
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

void TMemIniFile::UpdateFile()
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an error on
    // the way leaves the old file as it was.
    QSaveFile file(FileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(Text()) < 0 || !file.commit())
        throw EIniFileException(
            QStringLiteral("Unable to write to %1: %2").arg(FileName(), file.errorString()));
}

QByteArray TMemIniFile::ReadString(const QByteArray& section, const QByteArray& ident,
                                   const QByteArray& defaultValue)
{
    Section* s = FindSection(section);
    if (!s)
        return defaultValue;
    auto it = s->Index.find(ident.toUpper());
    // An entry that exists with an empty value gives the empty value; the default is only for a
    // missing section or name.
    return it == s->Index.end() ? defaultValue : s->Entries[*it].Value;
}

void TMemIniFile::WriteString(const QByteArray& section, const QByteArray& ident,
                              const QByteArray& value)
{
    Section& s = AddSection(section);
    auto it = s.Index.find(ident.toUpper());
    if (it != s.Index.end()) {
        // Only the value changes: the entry keeps its place and the spelling of its name.
        s.Entries[*it].Value = value;
        return;
    }
    s.Entries.push_back({ident, value, true});
    s.Index.insert(ident.toUpper(), s.Entries.size() - 1);
}

bool TMemIniFile::SectionExists(const QByteArray& section)
{
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QByteArray& section, const QByteArray& ident)
{
    Section* s = FindSection(section);
    return s && s->Index.contains(ident.toUpper());
}

// Lists the names in stored order, without lines that have no value. A name that occurs twice is
// listed twice.
QByteArrayList TMemIniFile::ReadSection(const QByteArray& section)
{
    QByteArrayList idents;
    if (Section* s = FindSection(section))
        for (const Entry& e : s->Entries)
            if (e.HasValue)
                idents << e.Ident;
    return idents;
}

QByteArrayList TMemIniFile::ReadSections()
{
    QByteArrayList names;
    for (const auto& s : FSections)
        names << s->Name;
    return names;
}

void TMemIniFile::EraseSection(const QByteArray& section)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    // The index entry has to go as well, since erasing the section from the list frees the object
    // it points to.
    FSectionIndex.remove(section.toUpper());
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (it->get() == s) {
            FSections.erase(it);
            // The erase invalidates the loop iterator, so the loop must end here.
            break;
        }
    }
}

void TMemIniFile::DeleteKey(const QByteArray& section, const QByteArray& ident)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    auto it = s->Index.find(ident.toUpper());
    if (it == s->Index.end())
        return;
    // With X=1, Y=2, X=3, deleting X removes the first entry; after Reindex Y is at 0 and X at 1,
    // so X then reads as 3.
    s->Entries.erase(s->Entries.begin() + static_cast<qsizetype>(*it));
    Reindex(*s);
}

// ---------------------------------------------------------------------------

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& ident,
                                const QByteArray& defaultValue)
{
    // Checked first so that a default is returned as given, even when it is in quotes.
    if (!ValueExists(section, ident))
        return defaultValue;
    QByteArray value = TMemIniFile::ReadString(section, ident, defaultValue);
    // Removes one pair of equal quotes around the value: "'abc'" gives "abc". The size test keeps
    // a lone quote character from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// Changes the entry in memory and then rewrites the whole file, so each call costs a full save and
// can throw EIniFileException. The change in memory remains when the save fails.
void TIniFile::WriteString(const QByteArray& section, const QByteArray& ident,
                           const QByteArray& value)
{
    TMemIniFile::WriteString(section, ident, value);
    UpdateFile();
}

void TIniFile::EraseSection(const QByteArray& section)
{
    TMemIniFile::EraseSection(section);
    UpdateFile();
}

void TIniFile::DeleteKey(const QByteArray& section, const QByteArray& ident)
{
    TMemIniFile::DeleteKey(section, ident);
    UpdateFile();
}

// ---------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const QString& fileName)
    : TRegistryIniFile(fileName, HKEY_CURRENT_USER)
{
}

TRegistryIniFile::TRegistryIniFile(const QString& fileName, uint32_t rootKey)
    : TCustomIniFile(fileName), FRegistry(std::make_unique<TRegistry>())
{
    FRegistry->SetRootKey(rootKey);
}

// Defined here, where TRegistry is a complete type, as the unique_ptr needs to delete it.
TRegistryIniFile::~TRegistryIniFile() = default;

// Opens the key that the other methods then read or write through FRegistry, so they must call
// this first and go on only when it gives true. File name "Software\App" and section "Main" give
// "\Software\App\Main"; an empty section opens the key of the file itself.
bool TRegistryIniFile::OpenSection(const QByteArray& section, bool create)
{
    QString path = QStringLiteral("\\") + FileName();
    if (!section.isEmpty())
        path += QLatin1Char('\\') + QString::fromUtf8(section);
    return FRegistry->OpenKey(path, create);
}

QByteArray TRegistryIniFile::ReadString(const QByteArray& section, const QByteArray& ident,
                                        const QByteArray& defaultValue)
{
    // Reading never creates the key; only the write methods pass true.
    if (!OpenSection(section, false))
        return defaultValue;
    const QString name = QString::fromUtf8(ident);
    switch (FRegistry->GetDataType(name)) {
    case rdString:
    case rdExpandString:
        return FRegistry->ReadString(name);
    case rdInteger:
        // Integers are given as decimal text, so a value stored by WriteInteger can also be read
        // as a string. Types other than text and integer give the default.
        return QByteArray::number(FRegistry->ReadInteger(name));
    default:
        return defaultValue;
    }
}

void TRegistryIniFile::WriteString(const QByteArray& section, const QByteArray& ident,
                                   const QByteArray& value)
{
    if (OpenSection(section, true))
        FRegistry->WriteString(QString::fromUtf8(ident), value);
}

int32_t TRegistryIniFile::ReadInteger(const QByteArray& section, const QByteArray& ident,
                                      int32_t defaultValue)
{
    if (!OpenSection(section, false))
        return defaultValue;
    const QString name = QString::fromUtf8(ident);
    switch (FRegistry->GetDataType(name)) {
    case rdInteger:
        return FRegistry->ReadInteger(name);
    case rdString:
    case rdExpandString: {
        int64_t value = 0;
        // Accepts numbers stored as text, such as those written by WriteString; text that does not
        // parse gives the default.
        return TextToInt(FRegistry->ReadString(name), value) ? static_cast<int32_t>(value)
                                                             : defaultValue;
    }
    default:
        return defaultValue;
    }
}

// Stores a registry integer instead of the decimal text that the base class would write. Both read
// methods understand either form.
void TRegistryIniFile::WriteInteger(const QByteArray& section, const QByteArray& ident,
                                    int32_t value)
{
    if (OpenSection(section, true))
        FRegistry->WriteInteger(QString::fromUtf8(ident), value);
}

bool TRegistryIniFile::SectionExists(const QByteArray& section)
{
    return OpenSection(section, false);
}

bool TRegistryIniFile::ValueExists(const QByteArray& section, const QByteArray& ident)
{
    return OpenSection(section, false) && FRegistry->ValueExists(QString::fromUtf8(ident));
}

// The names of a section are the value names of its key, while ReadSections lists the subkeys of
// the file's key.
QByteArrayList TRegistryIniFile::ReadSection(const QByteArray& section)
{
    QByteArrayList idents;
    if (OpenSection(section, false))
        for (const QString& name : FRegistry->GetValueNames())
            idents << name.toUtf8();
    return idents;
}

QByteArrayList TRegistryIniFile::ReadSections()
{
    QByteArrayList names;
    if (OpenSection({}, false))
        for (const QString& name : FRegistry->GetKeyNames())
            names << name.toUtf8();
    return names;
}

void TRegistryIniFile::EraseSection(const QByteArray& section)
{
    // The parent key is opened and the section is then deleted by name as its subkey.
    if (OpenSection({}, false))
        FRegistry->DeleteKey(QString::fromUtf8(section));
}

void TRegistryIniFile::DeleteKey(const QByteArray& section, const QByteArray& ident)
{
    if (OpenSection(section, false))
        FRegistry->DeleteValue(QString::fromUtf8(ident));
}

} // namespace harlock
