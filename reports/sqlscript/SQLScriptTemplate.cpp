/*
 * Turns a TSQLScriptTemplate into INI text and back through TMemIniFile. Saving removes the old
 * file, sets the keys section by section and writes them all with one UpdateFile; loading from a
 * file and from text both end in ReadSQLScriptTemplate, so defaults and limits are applied in one
 * place. The key names, odd spellings included, are the file format and must be the same in both
 * directions. Some keys exist only when a flag before them is on, so the flag is read first.
 * withCompression decides whether the compression keys of Dest take part at all.
 */
#include "reports/sqlscript/SQLScriptTemplate.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"

#include <QFile>

#include <algorithm>

namespace harlock {

namespace {

const QByteArray kGeneral = "General";
const QByteArray kDest = "Dest";
const QByteArray kBlob = "Blob";
const QByteArray kFields = "Fields";
const QByteArray kOptions = "Options";
const QByteArray kFinish = "Finish";
// A template holds at most this many field names.
constexpr int32_t kMaxFields = 65536;

// ReadBool passes this text as the default of a missing key, so both directions use the same two
// spellings.
QByteArray Bool(bool value)
{
    return value ? QByteArray("1") : QByteArray("0");
}

bool ReadBool(TMemIniFile& ini, const QByteArray& section, const QByteArray& key, bool defaultValue)
{
    // The default goes in as "1" or "0", so a missing key runs through the same test as a stored
    // one. An empty value gives the default; otherwise "0" and "false" in any letter case are
    // false and the rest is true.
    const QByteArray text = ini.ReadString(section, key, Bool(defaultValue)).trimmed().toLower();
    if (text.isEmpty())
        return defaultValue;
    return !(text == "0" || text == "false");
}

QString ReadText(TMemIniFile& ini, const QByteArray& section, const QByteArray& key)
{
    return QString::fromUtf8(ini.ReadString(section, key, {}));
}

void WriteText(TMemIniFile& ini, const QByteArray& section, const QByteArray& key, const QString& value)
{
    ini.WriteString(section, key, value.toUtf8());
}

} // namespace

void SaveSQLScriptTemplate(const QString& fileName, const TSQLScriptTemplate& d, bool withCompression)
{
    const QString failed = LocalizeString(QStringLiteral("sFileWriteError"), QStringLiteral("File write error!"));
    // A TMemIniFile made on an existing file starts with that file's keys. Removing it first keeps
    // keys this save leaves out, such as BlobFile when BlobIntoFile is off, from staying behind.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw Exception(failed);
    TMemIniFile ini(fileName);
    ini.WriteInteger(kGeneral, "Server", d.Server);
    ini.WriteString(kGeneral, "CreateTable", Bool(d.CreateTable));
    ini.WriteString(kDest, "SaveToFile", Bool(d.SaveToFile));
    if (d.SaveToFile)
        WriteText(ini, kDest, "FileName", d.FileName);
    WriteText(ini, kDest, "CharsetName", d.CharsetName);
    // Both the text and the index are written. The reader prefers the text and takes the index
    // only from a template without CharsetName.
    ini.WriteInteger(kDest, "Charset", d.Charset);
    WriteText(ini, kDest, "TableName", d.TableName);
    WriteText(ini, kDest, "Schema", d.Schema);
    ini.WriteString(kBlob, "DontExtarctBlob", Bool(d.DontExtractBlob));
    ini.WriteString(kBlob, "ExtrBlobAsString", Bool(d.BlobAsString));
    ini.WriteString(kBlob, "ExtrBlobIntoFile", Bool(d.BlobIntoFile));
    if (d.BlobIntoFile) {
        WriteText(ini, kBlob, "BlobFile", d.BlobFile);
        ini.WriteString(kBlob, "Compress", Bool(d.CompressBlob));
        if (d.CompressBlob)
            ini.WriteInteger(kBlob, "CompressLevel", d.BlobCompressLevel);
        ini.WriteString(kBlob, "ArrayIntoFile", Bool(d.ArrayIntoFile));
    }
    ini.WriteInteger(kFields, "Count", int32_t(d.Fields.size()));
    // The names go out as Field0, Field1 and so on without a gap, which the reader relies on.
    for (qsizetype i = 0; i < d.Fields.size(); ++i)
        WriteText(ini, kFields, "Field" + QByteArray::number(i), d.Fields[i]);
    ini.WriteString(kOptions, "ReplaceNonPrint", Bool(d.ReplaceNonPrint));
    ini.WriteString(kOptions, "QuoteIdentifiers", Bool(d.QuoteIdentifiers));
    ini.WriteInteger(kOptions, "Block", d.Block);
    ini.WriteString(kOptions, "CommitAfterBock", Bool(d.CommitAfterBlock));
    ini.WriteString(kFinish, "LoadIntoEditor", Bool(d.LoadIntoEditor));
    ini.WriteString(kFinish, "CloseAfterComplite", Bool(d.CloseAfterComplete));
    if (withCompression) {
        ini.WriteString(kDest, "Compress", Bool(d.Compress));
        if (d.Compress) {
            ini.WriteInteger(kDest, "CompressLevel", d.CompressLevel);
            ini.WriteInteger(kDest, "SplitFile", d.SplitFile);
        }
    }
    try {
        ini.UpdateFile();
    } catch (const std::exception&) {
        throw Exception(failed);
    }
    // A second test for a write that failed without an exception: no file afterwards is the same
    // error.
    if (!QFile::exists(fileName))
        throw Exception(failed);
}

TSQLScriptTemplate ReadSQLScriptTemplate(TMemIniFile& ini, bool withCompression)
{
    TSQLScriptTemplate d;
    if (withCompression) {
        d.Compress = ReadBool(ini, kDest, "Compress", false);
        if (d.Compress) {
            // Out of range numbers are pulled to the nearest limit: a level of 9 becomes 3, a
            // SplitFile of 0 becomes 1 and 9000 becomes 4000.
            d.CompressLevel = std::clamp(ini.ReadInteger(kDest, "CompressLevel", 0), 0, 3);
            d.SplitFile = std::clamp(ini.ReadInteger(kDest, "SplitFile", 100), 1, 4000);
        }
    }
    d.Server = ini.ReadInteger(kGeneral, "Server", 0);
    d.CreateTable = ReadBool(ini, kGeneral, "CreateTable", false);
    d.SaveToFile = ReadBool(ini, kDest, "SaveToFile", false);
    if (d.SaveToFile)
        d.FileName = ReadText(ini, kDest, "FileName");
    if (ini.ValueExists(kDest, "CharsetName"))
        d.CharsetName = ReadText(ini, kDest, "CharsetName");
    else
        d.Charset = ini.ReadInteger(kDest, "Charset", 0);
    d.TableName = ReadText(ini, kDest, "TableName");
    d.Schema = ReadText(ini, kDest, "Schema");
    d.DontExtractBlob = ReadBool(ini, kBlob, "DontExtarctBlob", false);
    d.BlobAsString = ReadBool(ini, kBlob, "ExtrBlobAsString", true);
    d.BlobIntoFile = ReadBool(ini, kBlob, "ExtrBlobIntoFile", false);
    if (d.BlobIntoFile) {
        d.BlobFile = ReadText(ini, kBlob, "BlobFile");
        d.CompressBlob = ReadBool(ini, kBlob, "Compress", false);
        if (d.CompressBlob)
            d.BlobCompressLevel = std::clamp(ini.ReadInteger(kBlob, "CompressLevel", 0), 0, 3);
        d.ArrayIntoFile = ReadBool(ini, kBlob, "ArrayIntoFile", false);
    }
    // Count comes from the file, so it is bounded before the loop. The loop also ends at the first
    // missing key: Count=5 with Field0, Field1 and Field3 gives two fields.
    const int32_t count = std::clamp(ini.ReadInteger(kFields, "Count", 0), 0, kMaxFields);
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray key = "Field" + QByteArray::number(i);
        if (!ini.ValueExists(kFields, key))
            break;
        d.Fields << ReadText(ini, kFields, key);
    }
    d.ReplaceNonPrint = ReadBool(ini, kOptions, "ReplaceNonPrint", false);
    d.QuoteIdentifiers = ReadBool(ini, kOptions, "QuoteIdentifiers", true);
    // A zero or negative block size becomes 1; a missing key gives 500.
    d.Block = std::max(1, ini.ReadInteger(kOptions, "Block", 500));
    d.CommitAfterBlock = ReadBool(ini, kOptions, "CommitAfterBock", false);
    d.LoadIntoEditor = ReadBool(ini, kFinish, "LoadIntoEditor", true);
    d.CloseAfterComplete = ReadBool(ini, kFinish, "CloseAfterComplite", false);
    return d;
}

TSQLScriptTemplate LoadSQLScriptTemplate(const QString& fileName, bool withCompression)
{
    // Tested here so that a missing file is an error and not a template full of defaults.
    if (!QFile::exists(fileName))
        throw Exception(LocalizeFormat(QStringLiteral("sFileNotFound"), QStringLiteral("File '%s' not found."),
                                       {fileName}));
    TMemIniFile ini(fileName);
    return ReadSQLScriptTemplate(ini, withCompression);
}

TSQLScriptTemplate ParseSQLScriptTemplate(const QByteArray& text, bool withCompression)
{
    // No file stands behind this one: the keys come from SetText.
    TMemIniFile ini(QString{});
    ini.SetText(text);
    return ReadSQLScriptTemplate(ini, withCompression);
}

} // namespace harlock
