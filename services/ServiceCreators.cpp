#include "services/ServiceCreators.h"

#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"
#include "services/GrantManagerF.h"
#include "services/LocalizeF.h"
#include "services/RoleManagerF.h"
#include "services/DatabaseStartStopF.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"
#include "services/IBRebuildIndexWizardF.h"

#include "metamodel/core/MetaDatabases.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"

#include <QDynamicPropertyChangeEvent>
#include <QPointer>
#include <QVariant>

namespace harlock {

namespace {

// What a creator hands back: the main window runs a returned dialog modally, so the free
// wizard stays out of its hands; the "Database" the caller then sets reaches the wizard.
class TWizardRequest : public QObject {
public:
    explicit TWizardRequest(TfmIBServiceWizard* wizard) : FWizard(wizard) { deleteLater(); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Database" && FWizard)
            if (auto* database = qobject_cast<TMetaDatabase*>(property("Database").value<QObject*>()))
                FWizard->SetDatabase(database);
        return QObject::event(event);
    }

private:
    QPointer<TfmIBServiceWizard> FWizard;
};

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
    return new TWizardRequest(ShowDatabaseBackupWizard(database, kind));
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
        return new TWizardRequest(nullptr);
    });
    RegisterFormCreator(creators::kGrantManager, CreateGrantManager);
    RegisterFormCreator(creators::kServerMessagesEditor, [](QObject*) -> QObject* { return ShowMessageFileEditor(); });
    RegisterFormCreator(creators::kRoleManager,
                        [](QObject* request) -> QObject* { return ShowRoleManager(RequestDatabase(request)); });
    // The explorer's "new object" command: "Changed" tells it that a role was created.
    RegisterFormCreator(creators::kNewRole, [](QObject* request) -> QObject* {
        const bool created = CreateRole(RequestDatabase(request));
        if (request)
            request->setProperty("Changed", created);
        return nullptr;
    });
    RegisterFormCreator(creators::kValidationWizard, [](QObject* request) -> QObject* {
        return new TWizardRequest(ShowDatabaseValidationWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kStatisticsWizard, [](QObject* request) -> QObject* {
        return new TWizardRequest(ShowDatabaseStatisticsWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kStartStopWizard, [](QObject* request) -> QObject* {
        return new TWizardRequest(ShowDatabaseStartStopWizard(RequestDatabase(request)));
    });
    RegisterFormCreator(creators::kIndexRebuild, [](QObject* request) -> QObject* {
        return new TWizardRequest(ShowRebuildIndexWizard(RequestDatabase(request)));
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
}

} // namespace harlock
