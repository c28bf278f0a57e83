// Gallery pages of the SQL Script window (empty, explorer filled, during a run, messages,
// results, AutoDDL off) and its after-run dialogs.
#include "tests/gallery/Gallery.h"

#include "script/BaseAfterExecScriptF.h"
#include "script/IBSQLScriptF.h"
#include "script/ShowSQLF.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/BaseEditFm.h"
#include "sqlparse/script/IBParser.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QProgressBar>

#include <memory>

using namespace harlock;

namespace {

// The server kind, settings and a private store the window reads, gone with the page.
class TScriptScene : public QObject {
public:
    // The environment variable and the server kind are in place before CreateAppSettings runs, so
    // the settings are created against the private store and not the user's own.
    TScriptScene()
    {
        // qgetenv gives an empty array for an unset variable, and the destructor reads an empty
        // value as "was not set".
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        CreateAppSettings();
    }
    ~TScriptScene() override
    {
        // Teardown goes backwards: settings first, then the installer, then the variable. The
        // installer is reset while FServer and FFactory, whose addresses it was given, still
        // exist.
        FreeAppSettings();
        FInstaller.reset();
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }

private:
    // Declared first, so the folder is ready when the constructor asks it for a path and is
    // destroyed after the other members.
    gallery::TGalleryFolder FDir;
    QByteArray FSavedRegistry;
    TIFServer FServer;
    TIBClassFactory FFactory;
    std::unique_ptr<TServerKindInstaller> FInstaller;
};

// Makes the page's widget inside its scene.
template <typename T>
T* InScene()
{
    // The scene comes first because the form may read the settings and server kind while it is
    // being constructed.
    auto* scene = new TScriptScene;
    T* widget = CreateForm<T>();
    // Qt deletes children in the base class destructor, so the scene outlasts the window's own
    // destructor and goes right after it.
    scene->setParent(widget);
    return widget;
}

// Nine statements, COMMIT included. The pages below refer to them by number, so adding or moving
// one means changing those numbers too.
const QString kScript = QStringLiteral(
    "CREATE DOMAIN D_NAME AS VARCHAR(40);\n"
    "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME D_NAME);\n"
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER);\n"
    "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID);\n"
    "CREATE INDEX IDX_ORDERS ON ORDERS (ID);\n"
    "CREATE GENERATOR GEN_ORDERS;\n"
    "INSERT INTO CUSTOMER VALUES (1, 'First customer');\n"
    "INSERT INTO CUSTOMER VALUES (2, 'Second customer');\n"
    "COMMIT;\n");

// With parse false the window gets just the text. With parse true the call returns after the
// explorer has been filled and expanded.
TfmIBSQLScript* MakeScript(bool parse)
{
    auto* window = InScene<TfmIBSQLScript>();
    window->resize(900, 560);
    window->frmEdit->SetText(kScript);
    // Cleared after SetText, so that loading the sample does not leave the window marked as
    // edited.
    window->SetModifiedFlag(false);
    if (parse) {
        window->StartParse(false);
        // Both conditions are needed: a finished parse does not by itself show that the explorer
        // has its entries, and FullExpand can open just what is already there.
        gallery::WaitFor([window] { return window->IsParsed() && window->tlExplorer->Count() >= 5; }, "the script's parse");
        window->tlExplorer->FullExpand();
    }
    return window;
}

HARLOCK_GALLERY_PAGE("SQLScript", "empty", [] {
    auto* window = InScene<TfmIBSQLScript>();
    window->resize(900, 560);
    return window;
});

HARLOCK_GALLERY_PAGE("SQLScript", "explorer", [] { return MakeScript(true); });

HARLOCK_GALLERY_PAGE(
    "SQLScript", "running", [] { return MakeScript(true); },
    [](QWidget* w) {
        auto* window = static_cast<TfmIBSQLScript*>(w);
        // The run's look: waiting panel with the statement, bar and caption at 45 %.
        window->BeforeRun();
        // Nine steps, one for each statement of kScript.
        window->pbProgress->setRange(0, 9);
        window->pbProgress->show();
        // Statement number 4 is index 3, the ALTER TABLE. It is taken from the parser, so this
        // page depends on MakeScript having been called with true.
        window->UpdateWaitingText(4, window->ParserThread()->Parser()->GetStatement(3));
        window->ShowPercent(4);
        // Stopped last, so that no later tick changes the look set up here.
        window->tmExecProgress->stop();
    });

HARLOCK_GALLERY_PAGE(
    "SQLScript", "messages", [] { return MakeScript(true); },
    [](QWidget* w) {
        auto* window = static_cast<TfmIBSQLScript*>(w);
        // Statements are counted from 1 here: 2 is CREATE TABLE CUSTOMER, and 7 in the next
        // message is the insert of the first customer.
        window->AddMessage(2, QStringLiteral("unsuccessful metadata update\nCREATE TABLE CUSTOMER failed\n"
                                             "Table CUSTOMER already exists"),
                           true, true, -1);
        window->AddMessage(7, QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"INTEG_2\" on table "
                                             "\"CUSTOMER\"\nProblematic key value is (\"ID\" = 1)"),
                           true, true, -1);
        window->SelectStatement(2);
    });

HARLOCK_GALLERY_PAGE(
    "SQLScript", "results", [] { return MakeScript(false); },
    [](QWidget* w) {
        auto* window = static_cast<TfmIBSQLScript*>(w);
        // Read-only is lifted while the text is replaced and then put back, so the pane ends up in
        // its normal state.
        window->frmRes->SetReadOnly(false);
        window->frmRes->SetText(QStringLiteral(
            "CREATE DOMAIN D_NAME AS VARCHAR(40)\n\nCREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME "
            "D_NAME)\n\n\"unsuccessful metadata update\"\n\nCREATE USER WEB PASSWORD '*****'"));
        window->frmRes->SetReadOnly(true);
        window->Pages->SetActivePage(window->tsResults);
    });

// This flips the option instead of setting it, so the page counts on AutoDDL being on in the
// scene's fresh settings.
HARLOCK_GALLERY_PAGE(
    "SQLScript", "autoddl-off", [] { return MakeScript(false); },
    [](QWidget* w) { static_cast<TfmIBSQLScript*>(w)->ToggleAutoDDL(); });

HARLOCK_GALLERY_PAGE("SQLScriptDialogs", "register-database", [] {
    auto* dialog = InScene<TfmBaseAfterExecScript>();
    dialog->SetAliases({QStringLiteral("SALES (localhost)"), QStringLiteral("STOCK (localhost)"),
                        QStringLiteral("ARCHIVE (localhost)")});
    // The text has to match one of the aliases given above, which is why it follows SetAliases.
    dialog->dlDatabases->IncludeItem(QStringLiteral("STOCK (localhost)"));
    // Called by hand after the list has changed, so that the button matches the new selection.
    dialog->UpdateOkButton();
    return dialog;
});

HARLOCK_GALLERY_PAGE("SQLScriptDialogs", "script-error", [] {
    auto* dialog = InScene<TfmScriptErrorSQL>();
    dialog->SetSQLText(QStringLiteral("INSERT INTO CUSTOMER (ID, NAME)\nVALUES (1, 'First customer')"));
    dialog->SetPosition(255);
    dialog->SetErrorMessage(QStringLiteral(
        "violation of PRIMARY or UNIQUE KEY constraint \"INTEG_2\" on table \"CUSTOMER\"\n"
        "Problematic key value is (\"ID\" = 1)\nAt line 2, column 1"));
    return dialog;
});

HARLOCK_GALLERY_PAGE("SQLScriptDialogs", "sql-text", [] {
    auto* dialog = InScene<TfmShowSQL>();
    dialog->SetSQLText(kScript);
    return dialog;
});

} // namespace
