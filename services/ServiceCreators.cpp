#include "services/ServiceCreators.h"

#include "services/DatabaseBackupF.h"
#include "services/DatabasePurgeF.h"
#include "services/DatabaseRestoreF.h"
#include "services/GrantManagerF.h"
#include "services/LocalizeF.h"
#include "services/RoleManagerF.h"
#include "services/DatabaseStartStopF.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"
#include "services/IBRebuildIndexWizardF.h"
#include "services/JournalViewF.h"
#include "services/AlertEventsF.h"
#include "services/DBInfoF.h"
#include "services/IBSQLMonF.h"
#include "services/IBSQLMonitor.h"
#include "services/TablesChangesF.h"

#include "shell/BaseMainF.h"

#include "metamodel/core/MetaDatabases.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace harlock {

namespace {

// The backup kinds a request may ask for (TfmDatabaseBackup::SelectKind).
enum TRequestedBackup : int32_t { rbFull = 0, rbIncremental = 1, rbArchive = 2 };

// The explorer asks for a backup kind ("Kind"); the main window for none.
QObject* CreateBackupWizard(TObjectRequest& request)
{
    // Only the backup kinds count; an object kind leaves the full backup.
    const int kind = request.Kind == rbIncremental || request.Kind == rbArchive ? request.Kind : rbFull;
    ShowDatabaseBackupWizard(request.Database, kind);
    return nullptr;
}

// The explorer and the editors name an object ("Name", "Kind") to start the manager at.
QObject* CreateGrantManager(TObjectRequest& request)
{
    const int32_t group = !request.Name.isEmpty() ? GetObjectKindGroup(request.Kind) : 0;
    return ShowGrantManager(qobject_cast<TIFDatabase*>(request.Database), request.Name, group < 0 ? 0 : group);
}

TIFDatabase* RequestDatabase(const TObjectRequest& request)
{
    return qobject_cast<TIFDatabase*>(request.Database);
}

// A wizard of the request's database that shows itself: its creator answers no window.
template <class TWizard>
void RegisterShownWizard(const TCreatorSlot<TObjectRequest>& slot,
                         TWizard* (*show)(TMetaDatabase* database))
{
    RegisterFormCreator(slot, [show](TObjectRequest& request) -> QObject* {
        show(request.Database);
        return nullptr;
    });
}

} // namespace

void InstallServiceWizardCreators()
{
    RegisterFormCreator(creators::kBackupWizard, CreateBackupWizard);
    // The restore wizard never starts from a database.
    RegisterFormCreator(creators::kRestoreWizard, [](TObjectRequest&) -> QObject* {
        ShowDatabaseRestoreWizard();
        return nullptr;
    });
    RegisterFormCreator(creators::kGrantManager, CreateGrantManager);
    RegisterFormCreator(creators::kServerMessagesEditor,
                        [](TObjectRequest&) -> QObject* { return ShowMessageFileEditor(); });
    RegisterFormCreator(creators::kRoleManager,
                        [](TObjectRequest& request) -> QObject* { return ShowRoleManager(RequestDatabase(request)); });
    // The explorer's "new object" command: "Changed" tells it that a role was created.
    RegisterFormCreator(creators::kNewRole, [](TObjectRequest& request) -> QObject* {
        request.Changed = CreateRole(qobject_cast<TIFDatabase*>(request.Database));
        return nullptr;
    });
    RegisterShownWizard(creators::kValidationWizard, ShowDatabaseValidationWizard);
    RegisterShownWizard(creators::kStatisticsWizard, ShowDatabaseStatisticsWizard);
    RegisterShownWizard(creators::kStartStopWizard, ShowDatabaseStartStopWizard);
    RegisterShownWizard(creators::kIndexRebuild, ShowRebuildIndexWizard);
    RegisterShownWizard(creators::kPurge, ShowDatabasePurgeWizard);
    // The explorer's journal node: the view of an existing journal, or the creation of one.
    RegisterFormCreator(creators::kEditJournal, [](TObjectRequest& request) -> QObject* {
        auto* database = qobject_cast<TIFDatabase*>(request.Database);
        if (!ShowJournalView(database))
            ShowNewJournalView(database);
        return nullptr;
    });
    RegisterFormCreator(creators::kNewJournal, [](TObjectRequest& request) -> QObject* {
        request.Changed = ShowNewJournalView(qobject_cast<TIFDatabase*>(request.Database));
        return nullptr;
    });
}

void RemoveServiceWizardCreators()
{
    UnregisterFormCreator(creators::kBackupWizard);
    UnregisterFormCreator(creators::kRestoreWizard);
    UnregisterFormCreator(creators::kGrantManager);
    UnregisterFormCreator(creators::kRoleManager);
    UnregisterFormCreator(creators::kServerMessagesEditor);
    UnregisterFormCreator(creators::kNewRole);
    UnregisterFormCreator(creators::kValidationWizard);
    UnregisterFormCreator(creators::kStatisticsWizard);
    UnregisterFormCreator(creators::kStartStopWizard);
    UnregisterFormCreator(creators::kIndexRebuild);
    UnregisterFormCreator(creators::kEditJournal);
    UnregisterFormCreator(creators::kNewJournal);
    UnregisterFormCreator(creators::kPurge);
}

namespace {

// Binds a database window to the request's database. Binding may wait for the server in an
// event loop, so it runs once the caller is done with the request.
template <typename Show> QObject* DatabaseWindowCreator(const TObjectRequest& request, Show show)
{
    if (request.Database)
        QTimer::singleShot(0, qApp, [show, guarded = QPointer<TMetaDatabase>(request.Database)] {
            if (guarded)
                show(guarded.data());
        });
    return nullptr;
}

} // namespace

void InstallMonitorCreators()
{
    RegisterFormCreator(creators::kDatabaseMonitor, [](TObjectRequest& request) {
        return DatabaseWindowCreator(request, [](TMetaDatabase* database) { ShowDatabaseMonitor(database); });
    });
    RegisterFormCreator(creators::kTableAlteringMonitor, [](TObjectRequest& request) {
        return DatabaseWindowCreator(request, [](TMetaDatabase* database) { ShowTableChanges(database); });
    });
    RegisterFormCreator(creators::kEventMonitor, [](TObjectRequest&) -> QObject* { return ShowEventAlerter(); });
    HoldEventList();
    RegisterFormCreator(creators::kSQLMonitor, [](TObjectRequest&) -> QObject* { return ShowSQLMonitor(); });
    MainWindowHooks().ApplySQLMonitorSettings = [] { ApplySQLMonitorSettings(); };
    MainWindowHooks().CloseSQLMonitor = [] { CloseSQLMonitor(); };
}

void RemoveMonitorCreators()
{
    UnregisterFormCreator(creators::kSQLMonitor);
    UnregisterFormCreator(creators::kDatabaseMonitor);
    UnregisterFormCreator(creators::kEventMonitor);
    UnregisterFormCreator(creators::kTableAlteringMonitor);
    ReleaseEventList();
    MainWindowHooks().ApplySQLMonitorSettings = nullptr;
    MainWindowHooks().CloseSQLMonitor = nullptr;
}

} // namespace harlock
