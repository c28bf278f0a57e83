/*
 * Keeps detail levels and view extras in the registry and works out the order in which levels are
 * restored. WriteViewValues adds the level record, the active mark and the summary lists to a view
 * key, and ReadStoredLevel reads the record back. StoredLevelOrder lists the level keys parents
 * first, and StoredLevelParentPrefix names the view a level belongs under. The functions share the
 * caller's TRegistry object, so an opened key is closed before the next one is used.
 */
#include "dataview/layout/StoredGridLayout.h"

#include "foundation/charsets/Charsets.h"
#include "platform/Registry.h"
#include "widgets/grid/GridStorage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringDecoder>

#include <algorithm>

namespace harlock {

namespace {

// Adds the leading backslash once; a path that already has one comes back unchanged.
QString Abs(const QString& path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

QString DecodeStoredText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Text that is not valid UTF-8 goes on to the system charset. A lone byte E9, for example,
    // fails here and is looked up in the table below.
    if (!utf8.hasError() && (bytes.isEmpty() || !text.isEmpty()))
        return text;
    const TCharsetType type = GetSystemCharsetType();
    // One table entry per byte cannot express a multi-byte charset, so those, like an undefined
    // one, are read as Latin-1.
    if (type == ctUndefined || IsMultiByteCharsetType(type))
        return QString::fromLatin1(bytes);
    const char16_t* table = GetCharsetTable(type);
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += QChar(table[uint8_t(c)]);
    return text;
}

bool IsKindLetter(QChar c)
{
    return c == QLatin1Char('T') || c == QLatin1Char('C');
}

// The digits before the kind letter; -1 without any.
int TrailingNumber(const QString& name)
{
    // "Grid_1_12T" gives 12 and "Grid_1_T" gives -1. A number too large for int gives 0, as toInt
    // does on failure.
    int end = int(name.size()) - 1; // the kind letter
    int start = end;
    while (start > 0 && name[start - 1].isDigit())
        --start;
    return start == end ? -1 : name.mid(start, end - start).toInt();
}

} // namespace

QString StoredLayoutKey(const QString& storageSection, int hostKind,
                        const QByteArray& customQueryText)
{
    if (hostKind != HostKindSQLEditor && hostKind != HostKindQueryBuilder)
        return storageSection;
    QString key = storageSection + QStringLiteral("\\CustomQueries\\");
    // Each query text gets a sub-key of its own; TrimCustomQueries counts these.
    if (!customQueryText.isEmpty())
        key += QString::fromLatin1(
            QCryptographicHash::hash(customQueryText, QCryptographicHash::Sha1).toHex().toUpper());
    return key;
}

void WriteStoredLevel(TRegistry& reg, const TStoredLevel& level)
{
    reg.WriteString(QStringLiteral("MasterFields"), level.MasterFields);
    reg.WriteString(QStringLiteral("DetailFields"), level.DetailFields);
    // The two SQL texts are stored encoded, the other four values as they are; ReadStoredLevel has
    // to decode the same two.
    reg.WriteString(QStringLiteral("LevelSql"), EncodeLevelText(level.LevelSql));
    reg.WriteString(QStringLiteral("LevelPrmzSql"), EncodeLevelText(level.LevelPrmzSql));
    reg.WriteString(QStringLiteral("TableName"), level.TableName);
    reg.WriteString(QStringLiteral("LevelCapt"), level.LevelCapt);
}

bool ReadStoredLevel(TRegistry& reg, TStoredLevel& level)
{
    static const char* const names[] = {"MasterFields", "DetailFields", "LevelSql",
                                        "LevelPrmzSql", "LevelCapt",    "TableName"};
    // Presence is checked before anything is read, so a missing value leaves the level untouched.
    // An exception further down can leave it half filled, so a caller must not use it after false.
    for (const char* name : names)
        if (!reg.ValueExists(QString::fromLatin1(name)))
            return false;
    try {
        level.MasterFields = DecodeStoredText(reg.ReadString(QStringLiteral("MasterFields")));
        level.DetailFields = DecodeStoredText(reg.ReadString(QStringLiteral("DetailFields")));
        // The bytes become text first; DecodeLevelText then undoes the encoding made on writing.
        level.LevelSql =
            DecodeLevelText(DecodeStoredText(reg.ReadString(QStringLiteral("LevelSql"))));
        level.LevelPrmzSql =
            DecodeLevelText(DecodeStoredText(reg.ReadString(QStringLiteral("LevelPrmzSql"))));
        level.LevelCapt = DecodeStoredText(reg.ReadString(QStringLiteral("LevelCapt")));
        level.TableName = DecodeStoredText(reg.ReadString(QStringLiteral("TableName")));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

QString CantSaveLevelPropsText(const QString& viewKey)
{
    return QCoreApplication::translate("sCantSaveDataLevelProps",
                                       "Can't save level properties to regisrty key %1.")
        .arg(viewKey);
}

bool WriteViewValues(TRegistry& reg, const QString& viewKey, const TStoredLevel* level,
                     const TGridView* tableView, QString* errorText)
{
    if (!reg.OpenKey(Abs(viewKey), false)) {
        if (errorText)
            *errorText = CantSaveLevelPropsText(viewKey);
        return false;
    }
    if (level)
        WriteStoredLevel(reg, *level);
    reg.WriteBool(QStringLiteral("Active"), true);
    if (tableView) {
        // The numbers here run footer, group, group footer. The summary dialog counts its places
        // differently, with 1 for the group footer and 2 for the group row.
        reg.WriteString(QStringLiteral("FooterSummary"), EncodeSummaryList(tableView, 0));
        reg.WriteString(QStringLiteral("GroupSummary"), EncodeSummaryList(tableView, 1));
        reg.WriteString(QStringLiteral("GroupFooterSummary"), EncodeSummaryList(tableView, 2));
    }
    // WriteViewActive gets the same registry object with the whole key path, so the key opened
    // here is closed first.
    reg.CloseKey();
    WriteViewActive(reg, viewKey);
    return true;
}

QStringList StoredLevelOrder(TRegistry& reg, const QString& gridKey)
{
    if (!reg.OpenKeyReadOnly(Abs(gridKey)))
        return {};
    const QStringList all = reg.GetKeyNames();
    // Closed before sorting starts, because the active test below uses the same registry object on
    // other keys.
    reg.CloseKey();
    struct TEntry {
        QString Name;
        int Depth;
        int Number;
    };
    std::vector<TEntry> entries;
    for (const QString& name : all) {
        if (name.isEmpty() || !IsKindLetter(name.back()))
            continue;
        const int underscores = int(name.count(QLatin1Char('_')));
        if (underscores < 2)
            continue;
        // "Grid_1_2T" has two underscores and so depth 1; each further underscore is one level
        // deeper.
        entries.push_back({name, underscores - 1, TrailingNumber(name)});
    }
    // Lesser depth first puts a parent before its children. Equal entries keep the order of
    // GetKeyNames, which matters because the twin test below compares an entry with its direct
    // successor only.
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return a.Depth != b.Depth ? a.Depth < b.Depth : a.Number < b.Number;
    });
    auto active = [&](const QString& name) {
        return ReadViewActive(reg, gridKey + QLatin1Char('\\') + name);
    };
    QStringList order;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString& name = entries[i].Name;
        if (i + 1 < entries.size()) {
            const QString& next = entries[i + 1].Name;
            if (next.size() == name.size() && next.chopped(1) == name.chopped(1) &&
                next.back() != name.back()) {
                const bool a = active(name), b = active(next);
                const QString& t = name.back() == QLatin1Char('T') ? name : next;
                const QString& c = name.back() == QLatin1Char('T') ? next : name;
                const bool tActive = t == name ? a : b;
                const bool cActive = c == name ? a : b;
                // With "Grid_1_2C" active and "Grid_1_2T" not, the C name is taken; with both or
                // neither active, the T name. The twin is then skipped.
                order << (cActive && !tActive ? c : t);
                ++i;
                continue;
            }
        }
        order << name;
    }
    return order;
}

QString StoredLevelParentPrefix(const QString& levelKeyName, const QString& frameName)
{
    QString name = levelKeyName;
    const QString prefix = frameName + QLatin1Char('.');
    // The frame name goes first, so that underscores in it are not counted. With frame "Main",
    // "Main.Grid_1_2T" gives "Grid_1", while "Main.Grid_1T" gives an empty name.
    if (!frameName.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive))
        name = name.mid(prefix.size());
    if (name.count(QLatin1Char('_')) < 2)
        return {};
    return name.left(name.lastIndexOf(QLatin1Char('_')));
}

bool TrimCustomQueries(TRegistry& reg, const QString& storageRoot, const QString& storageSection,
                       int maxKeys)
{
    const QString key = Abs(storageRoot + QLatin1Char('\\') + storageSection +
                            QStringLiteral("\\CustomQueries"));
    if (!reg.OpenKeyReadOnly(key))
        return false;
    const qsizetype count = reg.GetKeyNames().size();
    reg.CloseKey();
    // Removes the whole CustomQueries key, not just the surplus. With the default limit 20
    // sub-keys stay and 21 go. The result is also false when the deletion itself fails.
    return count > maxKeys && reg.DeleteKey(key);
}

} // namespace harlock
