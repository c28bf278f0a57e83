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

#include <QDynamicPropertyChangeEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace harlock {

namespace {

// The explorer's request carries "Database" and "Kind"; the main window sets "Database"
// on the returned window instead.
QObject* CreateBackupWizard(QObject* request)
{
    TMetaDatabase* database = nullptr;
    int kind = 0;
    if (request) {
        database = qobject_cast<TMetaDatabase*>(request->property("Database").value<QObject*>());
        const QVariant k = request->property("Kind");
        // Only the backup kinds count; an object kind leaves the full backup.
        if (k.isValid() && (k.toInt() == 1 || k.toInt() == 2))
            kind = k.toInt();
    }
    return new TWizardDatabaseRequest(ShowDatabaseBackupWizard(database, kind));
}

// The explorer and the editors pass "Database", "Name" and "Kind"; the main window passes
// itself and sets "Database" on the returned window.
QObject* CreateGrantManager(QObject* request)
{
    auto* database = request ? qobject_cast<TIFDatabase*>(request->property("Database").value<QObject*>()) : nullptr;
    const QString name = request ? request->property("Name").toString() : QString();
    const QVariant kind = request ? request->property("Kind") : QVariant();
    const int32_t group = kind.isValid() && !name.isEmpty() ? GetObjectKindGroup(kind.toInt()) : 0;
    return ShowGrantManager(database, name, group < 0 ? 0 : group);
}

TIFDatabase* RequestDatabase(QObject* request)
{
    return request ? qobject_cast<TIFDatabase*>(request->property("Database").value<QObject*>()) : nullptr;
}

} // namespace

void InstallServiceWizardCreators()
{
    RegisterFormCreator(creators::kBackupWizard, CreateBackupWizard);
    // The restore wizard never starts from a database.
    RegisterFormCreator(creators::kRestoreWizard, [](QObject*) -> QObject* {
        ShowDatabaseRestoreWizard();
        return new TWizardDatabaseRequest(nullptr);
    });
    RegisterFormCreator(creators::kGrantManager, CreateGrantManager);
    RegisterFormCreator(creators::kServerMessagesEditor, [](QObject*) -> QObject* { return ShowMessageFileEditor(); });
    RegisterFormCreator(creators::kRoleManager,
                        [](QObject* request) -> QObject* { return ShowRoleManager(RequestDatabase(request)); });
    // The explorer's "new object" command: "Changed" tells it that a role was created.
    RegisterFormCreator(creators::kNewRole, [](TObjectRequest& request) -> QObject* {
        request.Changed = CreateRole(qobject_cast<TIFDatabase*>(request.Database));
        return nullptr;
    });
    RegisterFormCreator(creators::kValidationWizard, [](QObject* request) -> QObject* {
        return new TWizardDatabaseRequest(ShowDatabaseValidationWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kStatisticsWizard, [](QObject* request) -> QObject* {
        return new TWizardDatabaseRequest(ShowDatabaseStatisticsWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kStartStopWizard, [](QObject* request) -> QObject* {
        return new TWizardDatabaseRequest(ShowDatabaseStartStopWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kIndexRebuild, [](QObject* request) -> QObject* {
        return new TWizardDatabaseRequest(ShowRebuildIndexWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kPurge, [](QObject* request) -> QObject* {
        return new TWizardDatabaseRequest(ShowDatabasePurgeWizard(RequestDatabase(request)));
    });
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

// Binds a database window to the database of the request, or to the one the main window sets
// later. Binding may wait for the server in an event loop, so it runs once the caller is done
// with the request.
class TMonitorRequest : public QObject {
public:
    explicit TMonitorRequest(std::function<void(TMetaDatabase*)> bind) : FBind(std::move(bind)) { deleteLater(); }

    void Schedule(TMetaDatabase* database)
    {
        QPointer<TMetaDatabase> guarded = database;
        QTimer::singleShot(0, qApp, [bind = FBind, guarded] {
            if (guarded)
                bind(guarded);
        });
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Database")
            Schedule(qobject_cast<TMetaDatabase*>(property("Database").value<QObject*>()));
        return QObject::event(event);
    }

private:
    std::function<void(TMetaDatabase*)> FBind;
};

template <typename Show> QObject* DatabaseWindowCreator(QObject* request, Show show)
{
    auto* answer = new TMonitorRequest([show](TMetaDatabase* database) { show(database); });
    if (request)
        if (auto* database = qobject_cast<TMetaDatabase*>(request->property("Database").value<QObject*>()))
            answer->Schedule(database);
    return answer;
}

} // namespace

void InstallMonitorCreators()
{
    RegisterFormCreator(creators::kDatabaseMonitor, [](QObject* request) {
        return DatabaseWindowCreator(request, [](TMetaDatabase* database) { ShowDatabaseMonitor(database); });
    });
    RegisterFormCreator(creators::kTableAlteringMonitor, [](QObject* request) {
        return DatabaseWindowCreator(request, [](TMetaDatabase* database) { ShowTableChanges(database); });
    });
    RegisterFormCreator(creators::kEventMonitor, [](QObject*) -> QObject* { return ShowEventAlerter(); });
    HoldEventList();
    RegisterFormCreator(creators::kSQLMonitor, [](QObject*) -> QObject* { return ShowSQLMonitor(); });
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
