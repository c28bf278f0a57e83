/*
 * Ties the creator names and login hooks that other code calls to the actual forms, so callers
 * need not know the form classes. InstallRegistrationCreators fills the registry and hooks, and
 * RemoveRegistrationCreators empties them again; the two have to be kept in step.
 */
#include "servers/RegistrationCreators.h"
#include "servers/UserManagerF.h"

#include "servers/BaseDBManagerF.h"
#include "servers/BaseHostLoginF.h"
#include "servers/DatabaseCreateF.h"
#include "servers/DatabaseLoginF.h"
#include "servers/DatabasePropertiesF.h"
#include "servers/IBEmbeddedUserEditF.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IBRegDBWizardF.h"
#include "servers/IBRegHostWizardF.h"
#include "servers/LoginF.h"

#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"

#include <QWidget>

namespace harlock {

namespace {

// An owner that is null or not a widget gives null, and the form is then created without a parent.
QWidget* OwnerWidget(QObject* owner)
{
    return qobject_cast<QWidget*>(owner);
}

} // namespace

void InstallRegistrationCreators()
{
    RegisterUserManagerCreator();
    RegisterEmbeddedUserCreators();
    RegisterDatabaseCreateCreator();
    InstallHostLoginCreator();
    RegisterDatabasePropertiesCreator();
    RegisterDatabaseManagerCreator();
    RegisterFormCreator(creators::kRegisterDatabaseWizard, [](TRegisterDatabaseRequest& request) -> QObject* {
        auto* wizard = CreateForm<TfmIBRegDBWizard>(OwnerWidget(request.Owner));
        // The wizard must outlive its closing, so that the caller can still use the returned
        // pointer.
        wizard->setAttribute(Qt::WA_DeleteOnClose, false);
        wizard->SetRegistersItself(true);
        wizard->PresetHostName = request.HostName;
        wizard->PresetDatabaseFile = request.DatabaseFile;
        wizard->PresetAlias = request.Alias;
        return wizard;
    });
    RegisterFormCreator(creators::kRegisterHostWizard, [](TOwnerRequest& request) -> QObject* {
        return CreateForm<TfmIBRegHostWizard>(OwnerWidget(request.Owner));
    });
    RegisterFormCreator(creators::kHostRegistrationDialog, [](QObject* owner) -> QObject* {
        return CreateForm<TfmIBRegHostOptions>(OwnerWidget(owner));
    });
    // Databases of class TIFDatabase get the same login prompt as hosts; the others go to
    // AskModelDatabaseLogin.
    SetDatabaseLoginCallback([](TMetaDatabase* database) {
        if (qobject_cast<TIFDatabase*>(database))
            return AskLogin(database);
        return AskModelDatabaseLogin(database);
    });
    IFModelHooks().HostLogin = [](QObject* host) { return AskLogin(host); };
}

void RemoveRegistrationCreators()
{
    // A form creator added to the install function needs its name here too, or it stays registered
    // after removal. Host login and the embedded users have removers of their own.
    for (const QString& name : QStringList{creators::kUserManager, creators::kRegisterDatabaseWizard, creators::kRegisterHostWizard,
                                creators::kHostRegistrationDialog, creators::kCreateDatabase,
                                creators::kDatabaseProperties, creators::kCreateDatabaseManager})
        UnregisterFormCreator(name);
    RemoveHostLoginCreator();
    RemoveEmbeddedUserCreators();
    // An empty function clears the callback, so the login lambdas are no longer reached through
    // these hooks.
    SetDatabaseLoginCallback({});
    IFModelHooks().HostLogin = {};
}

} // namespace harlock
