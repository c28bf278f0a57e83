#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace harlock {

class TExplorerObject;
class TIFCompileSequence;
class TIFDatabase;
class TMetaDatabase;

// The explorer calls the maintenance actions need; each may be unset.
struct TExplorerActionHooks {
    // name, window kind of the object, sub-kind (window kind of the changed
    // sub-objects), database
    std::function<void(const QString& name, int32_t group, int32_t subGroup,
                       TMetaDatabase* database)>
        NotifyObjectChanged;
    // window kind, database, names of the changed objects
    std::function<void(int32_t group, TMetaDatabase* database, const QStringList& names)>
        RefreshObjects;
    std::function<void(const QString& name, int32_t kind, TMetaDatabase* database)> ShowObjectNode;
};
TExplorerActionHooks& ExplorerActionHooks();

// Flips the active state of the selected triggers, database triggers and
// procedures, applies it, then tells the explorer once per parent object.
// False when nothing was changed or the change failed (the error was shown).
bool ToggleActiveState(const QList<TExplorerObject*>& selection);
// Flips the selected index between active and inactive.
bool ToggleIndexActive(TExplorerObject* payload);
// Recomputes the selectivity of an index, of every index of a table (the
// table node or a node under it) or of the whole database.
bool RecomputeIndexStatistics(TExplorerObject* payload);
bool RecomputeTableIndices(TExplorerObject* payload);
bool RecomputeDatabaseIndices(TIFDatabase* database);

// Switches embedded user authentication of the database between enabled and
// disabled; other states (a server without it) change nothing and answer false.
bool ToggleEua(TIFDatabase* database);

// Adds the automatic grants of every object of a window kind (8, 30, 39, 77).
void GrantAutoPrivileges(TIFDatabase* database, TIFCompileSequence* sequence, int32_t group);
// The automatic grants of the node (a folder: all its objects), run through
// the compile executor; false when there was nothing to grant or it failed.
bool AutoGrantNode(TExplorerObject* payload);

// The text the debugger opens for a node of kind 26, 60, 88, 108, 187, 224 or
// 263: a favourite query's text, else the object's plain definition. False
// for other nodes or a missing object.
bool GetDebugSource(TExplorerObject* payload, QString& source);

// The host the user manager opens for: the node's database's host, else the
// selected host text ("name:port" or a name), else none.
struct TUserManagerTarget {
    QString HostName;
    QString Port;
    int32_t ConnectionType = 0;
    bool operator==(const TUserManagerTarget&) const = default;
};
TUserManagerTarget UserManagerTarget(TExplorerObject* payload, const QString& selectedHost);

// Script kinds the node offers (bit n: kind n); base is the mask of the
// server-neutral explorer.
uint32_t GetAllowedActions(TExplorerObject* payload, uint32_t base);
// The node's "Alter" script: drop and create, or the definition in ALTER form.
QString GetAlterScript(TExplorerObject* payload);

// One entry of the Tasks sub-menu.
struct TTaskMenuItem {
    QString Action;
    bool NewGroup = false;
    QString Caption; // empty: the action's own caption
    bool Enabled = true;
    bool operator==(const TTaskMenuItem&) const = default;
};

// What the Tasks menu depends on besides the node kind.
struct TTaskMenuContext {
    bool Connected = false;
    bool Firebird21Capable = false;
    bool Firebird25Capable = false;
    bool InterBase7OrLater = false;
    bool HasJournal = false;
    // 0 unknown, 1 none, 2 enabled, 3 disabled (TIFEuaStates)
    int32_t EuaState = 0;
    // A procedure whose body suspends and that returns rows.
    bool SelectableProcedure = false;
    // The statement flags of a favourite query's text.
    uint32_t StatementFlags = 0;
    bool ObjectOrGroupKind = false;
    // Whether an action is visible; unset: the actions of windows that later
    // libraries build are visible once their creator is registered.
    std::function<bool(const QString& action)> IsVisible;
};

// The creator-table name of an action whose window another library builds;
// empty for the actions built here. The node kind picks among the creators of an action
// that several kinds share (a view from a table or procedure, or from a query).
QString TaskActionCreatorName(const QString& action, int32_t kind = -1);
bool IsTaskActionVisible(const QString& action, const TTaskMenuContext& context, int32_t kind = -1);
// The items of the Tasks sub-menu of a node kind, in order.
QList<TTaskMenuItem> BuildTasksMenu(int32_t kind, const TTaskMenuContext& context);
// The context of a node's database.
TTaskMenuContext TaskMenuContextOf(TExplorerObject* payload);

} // namespace harlock
