#include "explorer/plugins/PluginHost.h"

#include "explorer/plugins/PluginManager.h"
#include "explorer/plugins/PluginsF.h"
#include "explorer/plugins/PluginsProcs.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "shell/BaseMainF.h"
#include "shell/Main.h"

#include <QApplication>

namespace harlock {

namespace {

bool gListLoaded = false;

void EnsureListLoaded()
{
    if (gListLoaded)
        return;
    gListLoaded = true;
    auto* server = dynamic_cast<TBaseServer*>(GetServerKind());
    if (!server || !server->SupportsPlugins())
        return;
    PluginManager()->SetRegistryKey(server->GetPluginsKey());
    PluginManager()->LoadList();
}

} // namespace

void InstallPluginHost()
{
    MainWindowHooks().BuildPluginMenus = [](TBarManager* bars, TBar* bar, TBarSubItem* menu, TBarSubItem* options) {
        EnsureListLoaded();
        return PluginManager()->BuildMainCommands(bars, MainWindow(), bar, menu, options);
    };
    MainWindowHooks().RemovePluginCommands = [](TBar* bar, TBarSubItem* menu) {
        PluginManager()->RemoveMenuItems(menu);
        PluginManager()->RemoveToolbarButtons(bar);
        FreePluginHostObjects();
        // The next main window reads the list again, as a new start does.
        gListLoaded = false;
    };
    RegisterFormCreator(creators::kPluginOptions, [](TOwnerRequest&) -> QObject* {
        EnsureListLoaded();
        auto* dialog = new TfmPlugins(PluginManager(), nullptr);
        // Removals take effect at once, so the commands are rebuilt after Cancel too.
        QObject::connect(dialog, &QDialog::finished, [] {
            if (auto* main = qobject_cast<TfmMain*>(MainWindow()))
                main->BuildPluginMenus();
        });
        return dialog;
    });
}

} // namespace harlock
