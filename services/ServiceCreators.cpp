#include "services/ServiceCreators.h"

#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"

#include <QVariant>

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
    return ShowDatabaseBackupWizard(database, kind);
}

} // namespace

void InstallServiceWizardCreators()
{
    RegisterFormCreator(creators::kBackupWizard, CreateBackupWizard);
    // The restore wizard never starts from a database.
    RegisterFormCreator(creators::kRestoreWizard, [](QObject*) -> QObject* { return ShowDatabaseRestoreWizard(); });
}

void RemoveServiceWizardCreators()
{
    UnregisterFormCreator(creators::kBackupWizard);
    UnregisterFormCreator(creators::kRestoreWizard);
}

} // namespace harlock
