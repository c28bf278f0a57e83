#pragma once
// The frame's own values in the stored grid layout (the view state itself is
// the grid pack's, widgets/grid/GridStorage): the layout key, detail-level
// records, the values written beside a view and the order levels come back in.

#include <QString>
#include <QStringList>

namespace harlock {

class TRegistry;
class TGridView;

// Host kinds whose layout keys carry a per-query part.
constexpr int HostKindSQLEditor = 10;
constexpr int HostKindQueryBuilder = 12;

// The storage section; for an SQL editor or query builder followed by
// "\CustomQueries\" and the upper-case hex SHA-1 of the query text's bytes
// (nothing for an empty text).
QString StoredLayoutKey(const QString& storageSection, int hostKind,
                        const QByteArray& customQueryText = {});

// A detail level as stored in its view key.
struct TStoredLevel {
    QString MasterFields;
    QString DetailFields;
    QString LevelSql;
    QString LevelPrmzSql;
    QString TableName;
    QString LevelCapt;
};
void WriteStoredLevel(TRegistry& reg, const TStoredLevel& level);
// False when any value is missing (the level is then not restored). The SQL
// texts are read as UTF-8, as 8-bit text of the system code page when they are
// not valid UTF-8.
bool ReadStoredLevel(TRegistry& reg, TStoredLevel& level);

// "Can't save level properties to regisrty key %s."
QString CantSaveLevelPropsText(const QString& viewKey);

// The frame's values of a view after the pack stored it: the level record for
// a detail level, "Active", the three summary lists of a table view, the twin
// of the other kind letter marked inactive. False, with the error text, when
// the view key cannot be opened.
bool WriteViewValues(TRegistry& reg, const QString& viewKey, const TStoredLevel* level,
                     const TGridView* tableView, QString* errorText = nullptr);

// The detail-level sub-keys of a grid key in restore order: names ending in "T"
// or "C" with at least two "_", by depth, then by the number before the kind
// letter (-1 without one); of two names that differ in the kind letter only,
// the active one (the "T" one when both are). Empty when the key is missing.
QStringList StoredLevelOrder(TRegistry& reg, const QString& gridKey);
// The view name a level hangs on: the level name (without "<frame>.") up to its
// last "_"; empty for a top-level name.
QString StoredLevelParentPrefix(const QString& levelKeyName, const QString& frameName);

// For SQL editor and query builder hosts: root\section\CustomQueries goes when
// it holds more than maxKeys sub-keys. True when it was deleted.
bool TrimCustomQueries(TRegistry& reg, const QString& storageRoot, const QString& storageSection,
                       int maxKeys = 20);

} // namespace harlock
