/*
 * Saves the wizard's choices as an INI text and reads them back. Both directions use the same
 * section and key names and the kind table below, so a change to one side must be made on the
 * other. Saving builds the text in memory and writes it through a file of its own, to control the
 * permissions. Loading first checks that the file exists and names a registered database, and only
 * then overwrites the caller's data, with defaults for missing keys.
 */
#include "reports/ExtractTemplate.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace harlock {

namespace {

const QByteArray kGeneral = "General";
const QByteArray kOptions = "Options";
const QByteArray kDataTables = "DataTables";

QByteArray Bool(bool value)
{
    return value ? QByteArray("1") : QByteArray("0");
}

bool ReadBool(TMemIniFile& ini, const QByteArray& section, const QByteArray& key, bool defaultValue)
{
    // The default passes through the same text form as a stored value. Only "0", "false" in any
    // letter case and an empty text are false, so "-1" or "yes" read as true.
    const QByteArray text = ini.ReadString(section, key, Bool(defaultValue)).trimmed().toLower();
    return !(text == "0" || text == "false" || text.isEmpty());
}

void WriteList(TMemIniFile& ini, const QByteArray& section, const QString& prefix, const QStringList& names)
{
    // The count is written for an empty list too. Items are numbered from 0: two tables give
    // Count=2, Table_0 and Table_1.
    ini.WriteInteger(section, "Count", static_cast<int32_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        ini.WriteString(section, QStringLiteral("%1_%2").arg(prefix).arg(i).toUtf8(), names[i].toUtf8());
}

QStringList ReadList(TMemIniFile& ini, const QByteArray& section, const QString& prefix)
{
    QStringList names;
    // A missing or negative count gives an empty list. Empty or missing items are skipped, so the
    // result can be shorter than the count.
    const int32_t count = ini.ReadInteger(section, "Count", 0);
    for (int32_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(
            ini.ReadString(section, QStringLiteral("%1_%2").arg(prefix).arg(i).toUtf8(), {}));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

// The captions are section names in the file and their order is the order of writing. They stay
// untranslated so that a template does not depend on the program's language; changing one would
// cut off the lists saved under it.
const std::vector<TExtractTemplateKind>& ExtractTemplateKinds()
{
    static const std::vector<TExtractTemplateKind> kinds{
        {ifobDomain, QStringLiteral("Domains")},       {ifobTable, QStringLiteral("Tables")},
        {ifobView, QStringLiteral("Views")},           {ifobProcedure, QStringLiteral("Procedures")},
        {ifobFunction, QStringLiteral("Functions")},   {ifobPackage, QStringLiteral("Packages")},
        {ifobTrigger, QStringLiteral("Triggers")},     {ifobDBTrigger, QStringLiteral("DDL Triggers")},
        {ifobGenerator, QStringLiteral("Generators")}, {ifobException, QStringLiteral("Exceptions")},
        {ifobUDF, QStringLiteral("UDFs")},             {ifobBlobFilter, QStringLiteral("BLOB Filters")},
        {ifobRole, QStringLiteral("Roles")},           {ifobEmbeddedUser, QStringLiteral("Embedded Users")},
        {ifobCollation, QStringLiteral("Collations")}, {ifobJournal, QStringLiteral("Journals")},
    };
    return kinds;
}

void SaveExtractTemplate(const QString& fileName, const TExtractTemplate& data,
                         const QList<TIFDBObject>& kinds, bool journals)
{
    // The old file goes first, so its sections cannot carry over into the new template and the
    // file created below does not inherit its permissions.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw Exception(LocalizeString(QStringLiteral("sFileWriteError"), QStringLiteral("File write error!")));
    const TExtractRunChoices& c = data.Choices;
    TMemIniFile ini(fileName);
    ini.WriteString(kGeneral, "Database", data.Database.toUtf8());
    ini.WriteString(kGeneral, "ExtractCompletely", Bool(c.ExtractAll));
    // Components is stored as two flags: Both is 1 and 1, Structure is 1 and 0, Data is 0 and 1.
    ini.WriteString(kGeneral, "ExtractMetadata", Bool(c.Components != TExtractComponents::Data));
    ini.WriteString(kGeneral, "ExtractData", Bool(c.Components != TExtractComponents::Structure));
    ini.WriteString(kGeneral, "ExtractBlob", Bool(!c.BlobNone));
    ini.WriteString(kGeneral, "BlobIntoFile", Bool(c.BlobToFile));
    ini.WriteString(kGeneral, "ExtractArrays", Bool(c.Arrays));
    ini.WriteString(kGeneral, "BlobFileName", c.BlobFileName.toUtf8());
    ini.WriteString(kGeneral, "CompressBlob", Bool(c.CompressBlob));
    ini.WriteInteger(kGeneral, "CompressionLevel", c.BlobCompressionLevel);
    ini.WriteString(kGeneral, "CompressFile", Bool(c.Compress));
    ini.WriteInteger(kGeneral, "FileCompressionLevel", c.CompressionLevel);
    ini.WriteInteger(kGeneral, "FileSplitSize", c.SplitMb);
    // Mind the names: this key holds AllMeta, while the ExtractAll choice is stored above as
    // "ExtractCompletely".
    ini.WriteString(kGeneral, "ExtractAll", Bool(c.AllMeta));
    ini.WriteString(kGeneral, "ExtractAllData", Bool(c.AllData));
    // Holds the destination, the script editor or a file, despite the name of the key.
    ini.WriteString(kGeneral, "ScriptOptions", Bool(c.ToScriptEditor));
    ini.WriteString(kGeneral, "ScriptCharset", data.ScriptCharset.toUtf8());
    ini.WriteString(kGeneral, "FileName", c.FileName.toUtf8());

    ini.WriteString(kOptions, "GenerateCreateDB", Bool(c.AddCreate));
    ini.WriteString(kOptions, "IncludePassword", Bool(c.AddPassword));
    ini.WriteString(kOptions, "IncludeClient", Bool(c.AddClient));
    ini.WriteString(kOptions, "IncludeSSH", Bool(c.AddTunneling));
    // Written only when journals apply; loading leaves AddJournal alone under the same condition.
    if (journals)
        ini.WriteString(kOptions, "GenerateCreateJournal", Bool(c.AddJournal));
    ini.WriteString(kOptions, "GenerateDropStatements", Bool(c.UseDrop));
    ini.WriteString(kOptions, "GenerateSetAutoDDL", Bool(c.AddSetAutoDDL));
    ini.WriteString(kOptions, "GenerateSetAutoDDLOn", Bool(c.AutoDDLOn));
    ini.WriteString(kOptions, "SetGenerators", Bool(c.SetGenerators));
    ini.WriteString(kOptions, "IncludeDescriptions", Bool(c.IncludeDescriptions));
    ini.WriteString(kOptions, "IncludeTriggerMessages", Bool(c.IncludeTriggerMessages));
    ini.WriteString(kOptions, "IncludePrivileges", Bool(c.IncludePrivileges));
    ini.WriteString(kOptions, "GenerateConnectDB", Bool(c.AddConnect));
    ini.WriteString(kOptions, "UseDependencies", Bool(c.WithDependencies));
    ini.WriteString(kOptions, "InsertCommit", Bool(c.InsertCommit));
    ini.WriteInteger(kOptions, "CommitAfter", c.RecordsInBlock);
    ini.WriteString(kOptions, "LoadToEditor", Bool(data.LoadToEditor));

    for (const TExtractTemplateKind& kind : ExtractTemplateKinds()) {
        // Only the kinds passed by the caller are written, so others get no section at all.
        if (!kinds.contains(kind.Kind) || kind.Caption.isEmpty())
            continue;
        const auto found = c.Selected.find(kind.Kind);
        // The item prefix is the caption without its last letter: "Tables" gives Table_0. A kind
        // with nothing selected gets a count of 0.
        WriteList(ini, kind.Caption.toUtf8(), kind.Caption.chopped(1),
                  found == c.Selected.end() ? QStringList() : found->second);
    }
    WriteList(ini, kDataTables, QStringLiteral("DataTable"), c.DataTables);
    // The text is written here rather than by the INI object, so that the permissions can be set
    // between opening and writing.
    QFile file(fileName);
    // A template that keeps the password choice is the owner's only, before any byte is in.
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                        (!c.AddPassword ||
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed.
    if (!opened || file.write(ini.Text()) < 0 || !file.flush())
        throw Exception(LocalizeString(QStringLiteral("sFileWriteError"), QStringLiteral("File write error!")));
}

void LoadExtractTemplate(const QString& fileName, const QStringList& registered, bool journals,
                         const std::function<QString(TIFDBObject)>& localized,
                         TExtractTemplate& data)
{
    // A folder of that name is refused as well.
    if (!QFileInfo(fileName).isFile())
        throw Exception(LocalizeString(QStringLiteral("sCouldNotFindTemplate"),
                                       QStringLiteral("Could not find the template file %s!"))
                            .replace(QStringLiteral("%s"), fileName));
    TMemIniFile ini(fileName);
    const QString database = QString::fromUtf8(ini.ReadString(kGeneral, "Database", {}));
    auto match = std::find_if(registered.begin(), registered.end(), [&](const QString& name) {
        return name.compare(database, Qt::CaseInsensitive) == 0;
    });
    // Thrown before anything in data has changed, so the caller's choices stay as they were after
    // either of these two errors.
    if (database.isEmpty() || match == registered.end())
        throw Exception(LocalizeString(QStringLiteral("sUnknownDatabaseInTemplate"),
                                       QStringLiteral("Unknown database name '%s' in the template file."))
                            .replace(QStringLiteral("%s"), database));
    // The registered spelling is taken over, since the match ignored letter case.
    data.Database = *match;
    TExtractRunChoices& c = data.Choices;
    // The one key whose default is the current choice; the others fall back to fixed values.
    c.ExtractAll = ReadBool(ini, kGeneral, "ExtractCompletely", c.ExtractAll);
    const bool metadata = ReadBool(ini, kGeneral, "ExtractMetadata", true);
    const bool withData = ReadBool(ini, kGeneral, "ExtractData", false);
    // Metadata off means data only, even if the data flag is off too, because there is no value
    // for neither.
    c.Components = !metadata ? TExtractComponents::Data
                   : withData ? TExtractComponents::Both
                              : TExtractComponents::Structure;
    const bool blobs = ReadBool(ini, kGeneral, "ExtractBlob", false);
    c.BlobToFile = ReadBool(ini, kGeneral, "BlobIntoFile", false);
    // Writing BLOBs to a file implies extracting them: BlobIntoFile=1 with ExtractBlob=0 still
    // gives BlobNone false.
    c.BlobNone = !c.BlobToFile && !blobs;
    c.Arrays = ReadBool(ini, kGeneral, "ExtractArrays", false);
    c.BlobFileName = QString::fromUtf8(ini.ReadString(kGeneral, "BlobFileName", {}));
    c.CompressBlob = ReadBool(ini, kGeneral, "CompressBlob", false);
    // Clamped before the cast: 300 becomes 3, where a bare cast to eight bits would give 44.
    c.BlobCompressionLevel = static_cast<uint8_t>(std::clamp(ini.ReadInteger(kGeneral, "CompressionLevel", 0), 0, 3));
    c.Compress = ReadBool(ini, kGeneral, "CompressFile", false);
    c.CompressionLevel = static_cast<uint8_t>(std::clamp(ini.ReadInteger(kGeneral, "FileCompressionLevel", 0), 0, 3));
    // The same limits that OpenScriptOutput applies.
    c.SplitMb = std::clamp(ini.ReadInteger(kGeneral, "FileSplitSize", 100), 1, 4000);
    c.AllMeta = ReadBool(ini, kGeneral, "ExtractAll", false);
    c.AllData = ReadBool(ini, kGeneral, "ExtractAllData", false);
    c.ToScriptEditor = ReadBool(ini, kGeneral, "ScriptOptions", false);
    data.ScriptCharset = QString::fromUtf8(ini.ReadString(kGeneral, "ScriptCharset", {}));
    c.FileName = QString::fromUtf8(ini.ReadString(kGeneral, "FileName", {}));

    c.AddCreate = ReadBool(ini, kOptions, "GenerateCreateDB", true);
    c.AddPassword = ReadBool(ini, kOptions, "IncludePassword", false);
    c.AddClient = ReadBool(ini, kOptions, "IncludeClient", false);
    c.AddTunneling = ReadBool(ini, kOptions, "IncludeSSH", false);
    if (journals)
        c.AddJournal = ReadBool(ini, kOptions, "GenerateCreateJournal", false);
    c.UseDrop = ReadBool(ini, kOptions, "GenerateDropStatements", false);
    c.AddSetAutoDDL = ReadBool(ini, kOptions, "GenerateSetAutoDDL", false);
    // The defaults here are not those of a new TExtractRunChoices: without its key AutoDDLOn
    // becomes false, and InsertCommit below becomes true.
    c.AutoDDLOn = ReadBool(ini, kOptions, "GenerateSetAutoDDLOn", false);
    c.SetGenerators = ReadBool(ini, kOptions, "SetGenerators", false);
    c.IncludeDescriptions = ReadBool(ini, kOptions, "IncludeDescriptions", false);
    c.IncludeTriggerMessages = ReadBool(ini, kOptions, "IncludeTriggerMessages", false);
    c.IncludePrivileges = ReadBool(ini, kOptions, "IncludePrivileges", true);
    c.AddConnect = ReadBool(ini, kOptions, "GenerateConnectDB", false);
    c.WithDependencies = ReadBool(ini, kOptions, "UseDependencies", false);
    c.InsertCommit = ReadBool(ini, kOptions, "InsertCommit", true);
    // Zero or a negative number in the file becomes 1.
    c.RecordsInBlock = std::max(1, ini.ReadInteger(kOptions, "CommitAfter", 500));
    data.LoadToEditor = ReadBool(ini, kOptions, "LoadToEditor", false);

    // Cleared so that kinds missing from the template do not keep an earlier selection.
    c.Selected.clear();
    for (const TExtractTemplateKind& kind : ExtractTemplateKinds()) {
        QString caption = kind.Caption;
        // Falls back to a section named by the translated caption, but only if the untranslated
        // one is missing and the caller supplied a lookup.
        if (!ini.SectionExists(caption.toUtf8()) && localized) {
            const QString other = localized(kind.Kind);
            if (!other.isEmpty() && ini.SectionExists(other.toUtf8()))
                caption = other;
        }
        if (!ini.SectionExists(caption.toUtf8()))
            continue;
        // The item prefix comes from the caption that was found, so a translated section is read
        // with a translated prefix, again one letter shorter.
        const QStringList names = ReadList(ini, caption.toUtf8(), caption.chopped(1));
        // A kind with no names gets no entry, which FillLists treats as nothing chosen.
        if (!names.isEmpty())
            c.Selected[kind.Kind] = names;
    }
    // Replaces the earlier list; a template without this section leaves it empty.
    c.DataTables = ReadList(ini, kDataTables, QStringLiteral("DataTable"));
}

} // namespace harlock
