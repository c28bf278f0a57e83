#pragma once

#include <QString>

#include <cstdint>
#include <functional>

struct QMetaObject;

namespace harlock {

class TMetaDatabase;

// The openers the desktop restore needs from the object editors and the
// report viewer; each may be unset and is then skipped.
struct TDBToolWindowHooks {
    // window kind (1 tables, 8 procedures, ...), object name, database
    std::function<void(int32_t group, const QString& name, TMetaDatabase* database)> EditObject;
    std::function<void(const QString& report, int32_t reportType, TMetaDatabase* database)>
        OpenReport;
};
TDBToolWindowHooks& DBToolWindowHooks();

// The alias and the fixed part of a model class's key ("ALIAS\\Tables");
// empty for a class without one.
QString GetObjectKindKeyPath(TMetaDatabase* database, const QMetaObject* cls);
// Reopens the tool and object windows that were active on the database.
void SaveDatabaseTools(TMetaDatabase* database);
// Removes the window keys of objects the connected database no longer has.
void RefreshDatabaseKinds(TMetaDatabase* database);
// The user's documents folder, "/", the product folder name and the name
// (both cleaned of characters a file name cannot hold), and "/".
QString GetUserDataFolder(const QString& name);

} // namespace harlock
