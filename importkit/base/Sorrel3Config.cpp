// The settings of an import component in the sections of an INI file.
#include "importkit/base/Sorrel3.h"

#include "importkit/base/Sorrel3Utils.h"

#include "foundation/storing/IniFiles.h"

#include <QMetaEnum>

namespace harlock {

namespace {

const QByteArray kBase = QByteArrayLiteral("BASE");
const QByteArray kMap = QByteArrayLiteral("MAP");
const QByteArray kBaseFormats = QByteArrayLiteral("BASE_FORMATS");
const QByteArray kBooleanTrue = QByteArrayLiteral("BOOLEAN_TRUE");
const QByteArray kBooleanFalse = QByteArrayLiteral("BOOLEAN_FALSE");
const QByteArray kNullValues = QByteArrayLiteral("NULL_VALUES");
const QByteArray kKeyColumns = QByteArrayLiteral("KeyColumns");
// These two prefixes are followed by a field's name, and for a replacement also by its number.
// They stand in capitals because the save compares them with a section's name turned to capitals;
// with a small letter in them nothing would match and old sections would stay in the file.
const QByteArray kDataFormats = QByteArrayLiteral("DATA_FORMATS_");
const QByteArray kReplacements = QByteArrayLiteral("REPLACEMENTS_");

// Typed access to the 8-bit values of an INI file (text in the ANSI page, booleans 1 and 0).
class TSorrelIni {
public:
    // Keeps a reference to the caller's file, so the object must not outlive it; the save and the
    // load each make a local one for their own run.
    explicit TSorrelIni(TCustomIniFile& ini) : FIni(ini) {}

    // A value in a pair of quotes is the text between them, as the system's profile reader
    // takes it: that keeps blanks at a value's ends, which the file's reading trims.
    QString Text(const QByteArray& section, const QString& ident, const QString& current)
    {
        const QByteArray key = SorrelAnsiBytes(ident);
        // A missing key keeps the current value, while a key that is there with nothing after it
        // gives an empty text. The two cases must stay apart, or a text cleared on purpose would
        // turn back into the old one.
        if (!FIni.ValueExists(section, key))
            return current;
        QByteArray value = FIni.ReadString(section, key, QByteArray());
        // Both ends must carry the same kind of quote, and the size check leaves a lone quote
        // alone. One pair is taken off: "'a'" becomes 'a' and keeps its inner quotes.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return SorrelAnsiText(value);
    }
    // The inverse of Text: adds double quotes where reading would otherwise change the value. A
    // separator of one blank is written as " " and comes back as one blank. A value that is 'x'
    // with its own quotes is written as "'x'", so that Text strips the added pair and not the
    // value's.
    void SetText(const QByteArray& section, const QString& ident, const QString& value)
    {
        QByteArray bytes = SorrelAnsiBytes(value);
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        const bool quoted = bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') &&
                            bytes.back() == bytes.front();
        // Emptiness is tested first because front and back need at least one byte.
        if (!bytes.isEmpty() && (blank(bytes.front()) || blank(bytes.back()) || quoted))
            bytes = '"' + bytes + '"';
        FIni.WriteString(section, SorrelAnsiBytes(ident), bytes);
    }
    // Written as it stands: a replacement's texts also go as hex, which keeps their blanks.
    void SetPlainText(const QByteArray& section, const QString& ident, const QString& value)
    {
        FIni.WriteString(section, SorrelAnsiBytes(ident), SorrelAnsiBytes(value));
    }
    int Int(const QByteArray& section, const char* ident, int current)
    {
        return FIni.ReadInteger(section, ident, current);
    }
    // Takes 64 bits so that a generator's value is written whole; Int64 is the matching reader.
    void SetInt(const QByteArray& section, const char* ident, int64_t value)
    {
        FIni.WriteString(section, ident, QByteArray::number(qlonglong(value)));
    }
    int64_t Int64(const QByteArray& section, const char* ident, int64_t current)
    {
        bool ok = false;
        // Parsed from the text, as the value may need more than an int. A missing key, an empty
        // value, other characters or a number beyond 64 bits leave ok false and give the current
        // value.
        const qlonglong v = FIni.ReadString(section, ident, QByteArray()).trimmed().toLongLong(&ok);
        return ok ? v : current;
    }
    bool Bool(const QByteArray& section, const char* ident, bool current)
    {
        // Any number except 0 counts as true, though SetBool writes just 1 or 0.
        return FIni.ReadInteger(section, ident, current ? 1 : 0) != 0;
    }
    void SetBool(const QByteArray& section, const char* ident, bool value)
    {
        FIni.WriteString(section, ident, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    }
    // An enumeration's ordinal; one it does not have leaves the current value.
    template <typename E>
    E Enum(const QByteArray& section, const char* ident, E current)
    {
        const int v = FIni.ReadInteger(section, ident, int(current));
        // valueToKey gives null for a number that no enumerator has, so an ordinal out of the
        // enumeration's set does not reach the switches that work on it. The type must be
        // registered with Qt's meta-object system for this to compile.
        return QMetaEnum::fromType<E>().valueToKey(v) ? E(v) : current;
    }
    // The section's keys as texts, in file order.
    QStringList Keys(const QByteArray& section)
    {
        QStringList keys;
        for (const QByteArray& key : FIni.ReadSection(section))
            keys << SorrelAnsiText(key);
        return keys;
    }
    void SetKeys(const QByteArray& section, const QStringList& keys)
    {
        // Each text is stored as a key without a value, the form that Keys reads back. Without
        // erasing first, entries taken out of the list would return on the next load.
        FIni.EraseSection(section);
        for (const QString& key : keys)
            FIni.WriteString(section, SorrelAnsiBytes(key), QByteArray());
    }
    // For values that must be read without the unquoting and conversion of Text, such as the hex
    // keys of replacements.
    TCustomIniFile& File() { return FIni; }

private:
    TCustomIniFile& FIni;
};

// A separator is a single character: of a longer text the first one counts, and an empty text
// keeps the current one.
QChar firstChar(const QString& text, QChar current)
{
    return text.isEmpty() ? current : text.at(0);
}

// The field of a "REPLACEMENTS_<FIELD>_<n>" section; empty when the name is no such one.
QString replacementField(const QString& section)
{
    const QString prefix = QString::fromLatin1(kReplacements);
    if (!section.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    // Walks back over the number at the end. In "REPLACEMENTS_PRICE_0" the prefix takes 13
    // characters, end stops at 19 behind the last underscore, and the field is the 5 characters
    // from 13 on, "PRICE". A field name may itself hold underscores and digits:
    // "REPLACEMENTS_A_1_2" gives "A_1".
    qsizetype end = section.size();
    while (end > prefix.size() && section.at(end - 1).isDigit())
        --end;
    // Refuses a name without a number at its end, one with nothing but digits behind the prefix,
    // and one whose number does not follow an underscore.
    if (end == section.size() || end <= prefix.size() || section.at(end - 1) != QLatin1Char('_'))
        return QString();
    return section.mid(prefix.size(), end - 1 - prefix.size());
}

// A replacement text: the hex key wins when it decodes and differs from the plain one.
QString replacementText(TSorrelIni& ini, const QByteArray& section, const char* plainKey,
                        const char* hexKey)
{
    // The plain text may have lost something on the way: blanks at its ends are trimmed by the
    // file's reading, and a pair of quotes of its own is taken off by Text. A search text of one
    // blank reads as empty here, and its hex form then brings the blank back.
    const QString plain = ini.Text(section, QString::fromLatin1(plainKey), QString());
    const QByteArray hex = ini.File().ReadString(section, hexKey, QByteArray()).trimmed();
    QString decoded;
    // The comparison ignores case, so when the two forms differ in letter case alone the plain one
    // is returned. A hex text that does not decode also leaves the plain one in force.
    if (!hex.isEmpty() && HexTextToStr(hex, decoded) &&
        decoded.compare(plain, Qt::CaseInsensitive) != 0)
        return decoded;
    return plain;
}

} // namespace

void TSorrel3::SaveConfiguration(TCustomIniFile& file)
{
    TSorrelIni ini(file);
    // Sections of field formats and replacements no longer set must not come back on a load.
    for (const QByteArray& section : file.ReadSections())
        if (section.toUpper().startsWith(kDataFormats) ||
            section.toUpper().startsWith(kReplacements))
            file.EraseSection(section);

    ini.SetText(kBase, QStringLiteral("FileName"), FFileName);
    // Cleared before it is written, so that lines removed from the map do not stay behind as keys.
    file.EraseSection(kMap);
    for (const QString& line : FMap) {
        // Splits at the first "=" and leaves later ones in the value: "A=B=C" is stored as key A
        // with value "B=C". A line without "=" becomes a key with an empty value, and the load
        // gives it back as "line=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ini.SetText(kMap, eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
    ini.SetText(kBaseFormats, QStringLiteral("DecimalSeparator"), FFormats.DecimalSeparator());
    ini.SetText(kBaseFormats, QStringLiteral("ThousandSeparator"), FFormats.ThousandSeparator());
    ini.SetText(kBaseFormats, QStringLiteral("ShortDateFormat"), FFormats.ShortDateFormat());
    ini.SetText(kBaseFormats, QStringLiteral("LongDateFormat"), FFormats.LongDateFormat());
    ini.SetText(kBaseFormats, QStringLiteral("ShortTimeFormat"), FFormats.ShortTimeFormat());
    ini.SetText(kBaseFormats, QStringLiteral("LongTimeFormat"), FFormats.LongTimeFormat());
    ini.SetKeys(kBooleanTrue, FFormats.BooleanTrue());
    ini.SetKeys(kBooleanFalse, FFormats.BooleanFalse());
    ini.SetKeys(kNullValues, FFormats.NullValues());

    for (int i = 0; i < FFieldFormats.Count(); ++i) {
        const TSorrelFieldFormat& ff = FFieldFormats.Items(i);
        // The name is part of the section's name, so an entry without one has no section to go to;
        // its replacements are left out as well.
        if (ff.FieldName.trimmed().isEmpty())
            continue;
        const QByteArray section = kDataFormats + SorrelAnsiBytes(ff.FieldName);
        ini.SetInt(section, "GeneratorValue", ff.GeneratorValue);
        ini.SetInt(section, "GeneratorStep", ff.GeneratorStep);
        ini.SetText(section, QStringLiteral("ConstantValue"), ff.ConstantValue);
        ini.SetText(section, QStringLiteral("NullValue"), ff.NullValue);
        ini.SetText(section, QStringLiteral("DefaultValue"), ff.DefaultValue);
        ini.SetText(section, QStringLiteral("LeftQuote"), ff.LeftQuote);
        ini.SetText(section, QStringLiteral("RightQuote"), ff.RightQuote);
        ini.SetInt(section, "QuoteAction", ff.QuoteAction);
        ini.SetInt(section, "CharCase", ff.CharCase);
        ini.SetInt(section, "CharSet", ff.CharSet);
        ini.SetInt(section, "Function", ff.Functions);
        for (int r = 0; r < ff.Replacements.Count(); ++r) {
            const TSorrelReplacement& rep = ff.Replacements.Items(r);
            // Numbered from 0 for each field, as in "REPLACEMENTS_PRICE_0" and
            // "REPLACEMENTS_PRICE_1". The name goes in as capitals, which is why the load looks
            // the field up without regard to case. The form must stay in step with
            // replacementField.
            const QByteArray rs =
                kReplacements + SorrelAnsiBytes(ff.FieldName.toUpper()) + '_' + QByteArray::number(r);
            ini.SetPlainText(rs, QStringLiteral("TextToFind"), rep.TextToFind);
            ini.SetPlainText(rs, QStringLiteral("ReplaceWith"), rep.ReplaceWith);
            file.WriteString(rs, "TextToFindHex", StrToHexText(rep.TextToFind));
            file.WriteString(rs, "ReplaceWithHex", StrToHexText(rep.ReplaceWith));
            ini.SetBool(rs, "IgnoreCase", rep.IgnoreCase);
        }
    }

    ini.SetBool(kBase, "CommitAfterDone", FCommitAfterDone);
    ini.SetInt(kBase, "CommitRecCount", FCommitRecCount);
    ini.SetInt(kBase, "ImportRecCount", FImportRecCount);
    ini.SetBool(kBase, "EnableErrorLog", FErrorLog);
    ini.SetText(kBase, QStringLiteral("ErrorLogFileName"), FErrorLogFileName);
    ini.SetBool(kBase, "RewriteErrorLogFile", FRewriteErrorLogFile);
    ini.SetBool(kBase, "ShowErrorLog", FShowErrorLog);
    ini.SetInt(kBase, "ImportDestination", FImportDestination);
    ini.SetInt(kBase, "ImportMode", FImportMode);
    ini.SetKeys(kKeyColumns, FKeyColumns);
    ini.SetInt(kBase, "GridCaptionRow", FGridCaptionRow);
    ini.SetInt(kBase, "GridStartRow", FGridStartRow);
    ini.SetBool(kBase, "ImportEmptyRows", FImportEmptyRows);
    ini.SetBool(kBase, "AutoTrimValue", FAutoTrimValue);
}

// Reads what SaveConfiguration writes, so a key or section renamed in one must be renamed in the
// other. The map, the word lists, the key columns and the field formats are replaced as a whole;
// entries set before the call are gone afterwards.
void TSorrel3::LoadConfiguration(TCustomIniFile& file)
{
    TSorrelIni ini(file);
    SetFileName(ini.Text(kBase, QStringLiteral("FileName"), FFileName));

    FMap.clear();
    for (const QString& key : ini.Keys(kMap))
        FMap << key + QLatin1Char('=') + ini.Text(kMap, key, QString());

    // The default passed to Text is empty, so a missing key and an empty value both end in
    // firstChar, which keeps the separator now set.
    FFormats.SetDecimalSeparator(firstChar(
        ini.Text(kBaseFormats, QStringLiteral("DecimalSeparator"), QString()), FFormats.DecimalSeparator()));
    FFormats.SetThousandSeparator(
        firstChar(ini.Text(kBaseFormats, QStringLiteral("ThousandSeparator"), QString()),
                  FFormats.ThousandSeparator()));
    FFormats.SetShortDateFormat(
        ini.Text(kBaseFormats, QStringLiteral("ShortDateFormat"), FFormats.ShortDateFormat()));
    FFormats.SetLongDateFormat(
        ini.Text(kBaseFormats, QStringLiteral("LongDateFormat"), FFormats.LongDateFormat()));
    FFormats.SetShortTimeFormat(
        ini.Text(kBaseFormats, QStringLiteral("ShortTimeFormat"), FFormats.ShortTimeFormat()));
    FFormats.SetLongTimeFormat(
        ini.Text(kBaseFormats, QStringLiteral("LongTimeFormat"), FFormats.LongTimeFormat()));
    // The lists have no fallback to their current content: where a section has no keys, the list
    // becomes empty. SorrelStrToBoolValue still takes "true" and "false" then.
    FFormats.SetBooleanTrue(ini.Keys(kBooleanTrue));
    FFormats.SetBooleanFalse(ini.Keys(kBooleanFalse));
    FFormats.SetNullValues(ini.Keys(kNullValues));

    const QByteArrayList sections = file.ReadSections();
    FFieldFormats.Clear();
    auto readFieldFormat = [&](const QByteArray& section, const QString& fieldName) {
        // A section without keys adds no entry, so a column for which no format was saved does not
        // show up in the list with blank settings.
        if (file.ReadSection(section).isEmpty())
            return;
        TSorrelFieldFormat& ff = FFieldFormats.Add();
        ff.FieldName = fieldName;
        // The list has just been cleared, so missing keys fall back to neutral values here and not
        // to those of an earlier format.
        ff.GeneratorValue = ini.Int64(section, "GeneratorValue", 0);
        ff.GeneratorStep = ini.Int(section, "GeneratorStep", 0);
        ff.ConstantValue = ini.Text(section, QStringLiteral("ConstantValue"), QString());
        ff.NullValue = ini.Text(section, QStringLiteral("NullValue"), QString());
        ff.DefaultValue = ini.Text(section, QStringLiteral("DefaultValue"), QString());
        ff.LeftQuote = ini.Text(section, QStringLiteral("LeftQuote"), QString());
        ff.RightQuote = ini.Text(section, QStringLiteral("RightQuote"), QString());
        ff.QuoteAction = ini.Enum(section, "QuoteAction", qaNone);
        ff.CharCase = ini.Enum(section, "CharCase", iccNone);
        ff.CharSet = ini.Enum(section, "CharSet", icsNone);
        ff.Functions = ini.Enum(section, "Function", ifNone);
    };
    if (FImportDestination == qidUserDefined) {
        for (const QByteArray& section : sections) {
            // Capitals serve the search alone; the field's name is cut from the section as written
            // and keeps its spelling.
            const qsizetype at = section.toUpper().indexOf(kDataFormats);
            if (at >= 0)
                readFieldFormat(section, SorrelAnsiText(section.mid(at + kDataFormats.size())));
        }
    } else {
        for (int i = 0; i < DestinationColumnCount(); ++i) {
            const QString column = DestinationColumnName(i);
            readFieldFormat(kDataFormats + SorrelAnsiBytes(column), column);
        }
    }

    // Runs after the field formats are read, since a replacement is attached to the entry that its
    // field already has.
    for (const QByteArray& section : sections) {
        const QString field = replacementField(SorrelAnsiText(section));
        if (field.isEmpty())
            continue;
        const int index = FFieldFormats.IndexByName(field);
        TSorrelFieldFormat* ff = index >= 0 ? &FFieldFormats.Items(index) : nullptr;
        const QString find = replacementText(ini, section, "TextToFind", "TextToFindHex");
        const QString with = replacementText(ini, section, "ReplaceWith", "ReplaceWithHex");
        const bool ignoreCase = ini.Bool(section, "IgnoreCase", false);
        // A field that has replacements but no format entry gets one now, under the name found in
        // the section. An entry that was there before is checked instead, so that the same
        // replacement is not taken twice.
        if (!ff) {
            ff = &FFieldFormats.Add();
            ff->FieldName = field;
        } else if (ff->Replacements.Contains(find, with, ignoreCase)) {
            continue;
        }
        // The order of adding matters: SorrelFormatFieldValue applies the replacements one after
        // another, each to the result of the one before.
        TSorrelReplacement& rep = ff->Replacements.Add();
        rep.TextToFind = find;
        rep.ReplaceWith = with;
        rep.IgnoreCase = ignoreCase;
    }

    FCommitAfterDone = ini.Bool(kBase, "CommitAfterDone", FCommitAfterDone);
    FCommitRecCount = ini.Int(kBase, "CommitRecCount", FCommitRecCount);
    FImportRecCount = ini.Int(kBase, "ImportRecCount", FImportRecCount);
    FErrorLog = ini.Bool(kBase, "EnableErrorLog", FErrorLog);
    FErrorLogFileName = ini.Text(kBase, QStringLiteral("ErrorLogFileName"), FErrorLogFileName);
    FRewriteErrorLogFile = ini.Bool(kBase, "RewriteErrorLogFile", FRewriteErrorLogFile);
    FShowErrorLog = ini.Bool(kBase, "ShowErrorLog", FShowErrorLog);
    FImportDestination = ini.Enum(kBase, "ImportDestination", qidDataSet);
    // Missing keys give fixed values from here on, -1 for the two grid rows, whereas the commit,
    // count and log settings above keep what the component holds.
    FImportMode = ini.Enum(kBase, "ImportMode", qimInsertAll);
    FKeyColumns = ini.Keys(kKeyColumns);
    FGridCaptionRow = ini.Int(kBase, "GridCaptionRow", -1);
    FGridStartRow = ini.Int(kBase, "GridStartRow", -1);
    FImportEmptyRows = ini.Bool(kBase, "ImportEmptyRows", true);
    FAutoTrimValue = ini.Bool(kBase, "AutoTrimValue", false);
}

// Writes the settings of a source with sheets into a section of the caller's choice. The switches
// pair a key with a pointer to a flag, so that each caller can add flags of its own.
void TSorrel3::SaveSheetChoice(TCustomIniFile& ini, const QByteArray& section,
                               const QString& sheetName, std::initializer_list<TIniSwitch> switches)
{
    ini.WriteInteger(section, "SkipRows", SkipFirstRows());
    ini.WriteString(section, "SheetName", SorrelAnsiBytes(sheetName));
    for (const TIniSwitch& s : switches)
        ini.WriteInteger(section, s.Ident, *s.Value ? 1 : 0);
}

// Must get the same section and the same switches as the save. Values already set serve as the
// defaults, so a missing key changes nothing; the flags are written through the pointers in the
// list and must still exist.
void TSorrel3::LoadSheetChoice(TCustomIniFile& ini, const QByteArray& section, QString& sheetName,
                               std::initializer_list<TIniSwitch> switches)
{
    SetSkipFirstRows(ini.ReadInteger(section, "SkipRows", SkipFirstRows()));
    sheetName = SorrelAnsiText(ini.ReadString(section, "SheetName", SorrelAnsiBytes(sheetName)));
    for (const TIniSwitch& s : switches)
        *s.Value = ini.ReadInteger(section, s.Ident, *s.Value ? 1 : 0) != 0;
}

} // namespace harlock
