#include "dataview/sqleditor/IBSQLEditorF.h"
#include "explorer/DBExplorerF.h"
#include "ibmodel/IBEntityController.h"
#include "metamodel/core/MetaDatabases.h"
#include "objeditors/CompileF.h"
#include "servers/BaseServer.h"
#include "servers/IBOptionsExportF.h"
#include "servers/RegistrationCreators.h"
#include "servers/ServerStartup.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/BaseMainF.h"
#include "shell/Main.h"
#include "shell/SplashFm.h"
#include "shell/StartUp.h"
#include "shell/wizards/VuriRideru.h"
#include "sqleditor/BaseInsertF.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

#include <cstdio>

using namespace harlock;

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fputs("Harlock found no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in "
                   "a desktop session, over `ssh -X`, or for a look without a screen with "
                   "`xvfb-run -a tools/run.sh`.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));

    // Process initialization, in dependency order: the control layer, then the model's
    // hooks, the server object, the class factory and the settings of the product's branch.
    InitControlLayer();
    QIcon programIcon;
    for (int size : {16, 32, 48, 64}) {
        const QString file = FindThemeIcon(QStringLiteral("server-database"), size);
        if (!file.isEmpty())
            programIcon.addFile(file, QSize(size, size));
    }
    if (!programIcon.isNull())
        QApplication::setWindowIcon(programIcon);
    TServerKindStartup serverKind;
    TServerUIHooks& ui = ServerUIHooks();
    ui.ErrorMessage = [](const QString& caption, const QString& details) {
        ErrorMessage(caption, details);
    };
    ui.ConfirmOkCancel = [](const QString& text) { return ConfirmOkCancel(text); };
    ui.AskYesNo = [](const QString& text) { return ConfirmMessage(text); };
    ui.WarningWithCheck = [](const QString& text, const QString& checkText, bool& checked) {
        ShowButtonsDialogWithCheck(text, mtWarning, {QStringLiteral("OK")}, checkText, checked);
    };
    ui.AskPassphrase = [](const QString& prompt) {
        QString value;
        return InputQueryText(QCoreApplication::applicationName(), prompt, value, QLatin1Char('*'))
                   ? value
                   : QString();
    };
    InstallRegistrationCreators();
    ui.DisconnectDatabase = [](TManagerDatabase* database) {
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->DisconnectDatabase(database);
    };
    ui.UnregisterDatabase = [](TManagerDatabase* database, bool ask) {
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->UnregisterDatabase(database, ask);
    };
    InstallExplorerCreators();
    InstallOptionsExportCreator();
    MainWindowHooks().OpenNews = [](bool fetchFirst) { ShowNewsWindow(fetchFirst); };
    InstallTextFrameHooks();
    // The explorer answers the text frames: objects dragged in, their texts, locating.
    InstallExplorerTextHooks();
    InstallProgramSQLEditor();
    // Every metadata change runs through the compile dialog, shown as the settings say.
    InstallCompileDialog();
    MainWindowHooks().SetCompileConfirmation = [](bool confirm) { SuccessCompileSetting() = confirm; };
    RegisterFormCreator(creators::kCreateSplash,
                        [](QObject*) -> QObject* { return new TfmSplash; });
    // A disabled command can be traced to its missing creator.
    CheckCreatorSlots();

    int result = 0;
    {
        TStartUpOptions options;
        options.Parameters = QCoreApplication::arguments().mid(1);
        options.CreateMainWindow = []() -> QWidget* { return CreateForm<TfmMain>(); };
        TStartUp startUp(std::move(options));
        result = startUp.Run();
    }
    RemoveCompileDialog();
    RemoveProgramSQLEditor();
    RemoveRegistrationCreators();
    RemoveOptionsExportCreator();
    RemoveExplorerTextHooks();
    ServerUIHooks() = {};
    return result;
}
