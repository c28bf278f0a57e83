/*
 * Takes an option the search found to the dialog that holds it, choosing the route by that
 * dialog's object name or class. A host or database is found again from its name by a linear scan
 * of the registered ones. Registrations go through the explorer window when there is one,
 * otherwise straight to their own dialogs. A false result means nothing was opened at the option.
 */
#include "app/FoundOptionRunner.h"

#include "ibmodel/IBHostMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/DatabasePropertiesF.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IFServer.h"
#include "settingsdialogs/IBRegDBOptionsF.h"
#include "shell/BaseMainF.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/DialogTreeF.h"

namespace harlock {

namespace {

TMetaDatabase* DatabaseNamed(const QString& name)
{
    TdmGlobal* global = dmGlobal();
    TMetaDatabases* databases = global ? global->GetDatabases() : nullptr;
    // A missing global module or list skips the loop, so the search ends with null.
    for (int i = 0; databases && i < databases->GetCount(); ++i) {
        TMetaDatabase* database = databases->GetItem(i);
        auto* managed = qobject_cast<TManagerDatabase*>(database);
        // The display name is tried only for a TManagerDatabase, the alias for each entry; with
        // duplicates the first in list order wins.
        if (database && ((managed && GetDatabaseDisplayName(managed) == name) ||
                         QString::fromUtf8(database->GetAlias()) == name))
            return database;
    }
    return nullptr;
}

TIFHost* HostNamed(const QString& name)
{
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    for (int i = 0; hosts && i < hosts->Count(); ++i) {
        TIFHost* host = hosts->GetItem(i);
        const QString hostName = QString::fromUtf8(host->GetName());
        // The formatted name and the bare one both match, case-sensitively.
        if (FormatHostName(hostName, QString::fromUtf8(host->GetPort()), int32_t(host->GetConnectionType())) == name ||
            hostName == name)
            return host;
    }
    return nullptr;
}

bool EditHostAt(const QString& name, const TFoundOption& option)
{
    // The explorer's answer is final, even when false: the direct route below is not tried after
    // it.
    if (IExplorerWindow* explorer = GetExplorerWindow())
        return explorer->EditHostRegistrationAt(name, option);
    TIFHost* host = HostNamed(name);
    bool reconnect = false;
    if (!host || !ShowHostRegistrationDialogAt(host, reconnect, option))
        return false;
    // Reached only once the dialog returned true, so an unknown host or a refused dialog saves
    // nothing.
    if (dmGlobal())
        dmGlobal()->SaveRepository();
    return true;
}

// The registration info dialog opens at the option; the explorer's tree follows a change.
bool EditDatabaseAt(const QString& name, const TFoundOption& option)
{
    if (IExplorerWindow* explorer = GetExplorerWindow())
        return explorer->EditDatabaseRegistrationAt(name, option);
    auto* database = qobject_cast<TIFDatabase*>(DatabaseNamed(name));
    return database && EditDatabaseRegistration(database, &option);
}

} // namespace

bool RunFoundOption(QObject* dialog, const TFoundOption& option, const QString& name)
{
    if (!dialog)
        return false;
    // The dialog passed in serves only to pick the route here; the name decides what is edited.
    if (dialog->objectName() == creators::kHostRegistrationDialog)
        return EditHostAt(name, option);
    if (dialog->objectName() == creators::kDatabaseRegistrationInfo.Name)
        return EditDatabaseAt(name, option);
    if (auto* properties = qobject_cast<TfmDatabaseProperties*>(dialog)) {
        auto* database = qobject_cast<TIFDatabase*>(DatabaseNamed(name));
        if (!database)
            return false;
        properties->SetDatabase(database);
        return properties->GoToOption(option);
    }
    if (auto* tree = qobject_cast<TfmDialogTree*>(dialog))
        return tree->ExecuteWithFoundOption(option);
    return false;
}

void InstallFoundOptionRunner() { SetFoundOptionRunner(RunFoundOption); }
void RemoveFoundOptionRunner() { SetFoundOptionRunner(nullptr); }

} // namespace harlock
