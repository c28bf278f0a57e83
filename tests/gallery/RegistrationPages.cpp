// Gallery pages of the registration windows: the connection pane identified, unreachable
// and embedded, the wizards' tunnel and finish pages, and the server-independent database
// wizard with several databases of one server.
#include "Gallery.h"

#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/IBHostOptionsF.h"
#include "servers/DBPlacementFm.h"
#include "servers/IBConnectFm.h"
#include "servers/IBRegDBWizardF.h"
#include "servers/IBRegHostWizardF.h"
#include "servers/IFServer.h"
#include "servers/ClassFactory.h"
#include "servers/RegTunnelDBWizardF.h"
#include "tests/servers/TunnelTestParts.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/IBRegDBOptionsF.h"
#include "shell/controls/dnDualList.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <memory>

using namespace harlock;

namespace {

// The windows read the server kind's lists and the settings.
void EnsureServerKind()
{
    // Created on the first call and kept until the program ends, so later calls install nothing
    // again. The installer holds on to the addresses of the other two; being declared last, it is
    // destroyed first, while both still exist.
    static TIFServer server;
    static TIBClassFactory factory;
    static const auto installer = std::make_unique<TServerKindInstaller>(&server, &factory);
    // Settings that already exist are left as they are, so the call can be repeated before every
    // window.
    if (!GetAppSettings())
        CreateAppSettings();
}

void FillConnect(TIFConnectFrame* frame)
{
    frame->SetProtocol(TCP);
    frame->SetHostName(QStringLiteral("dbserver"));
    frame->SetPort(QStringLiteral("3050"));
    // Stopped after the setters, so that an identification they may have scheduled does not try to
    // reach the made-up host and change what the page shows.
    frame->IdentifyTimer->stop();
}

// The server kind has to be installed before the frame is constructed. Defaults come next and the
// sample values last, as the defaults would otherwise overwrite them.
TIFConnectFrame* NewConnectFrame()
{
    EnsureServerKind();
    auto* frame = new TIFConnectFrame;
    frame->SetDefaultsQuiet();
    FillConnect(frame);
    frame->resize(520, 480);
    return frame;
}

// Shared by the wizards and the host dialog, so their tunnel pages show the same data.
void FillSSH(TConnectSSHFrame* frame)
{
    frame->SetHost(QStringLiteral("gate.example.org"));
    frame->SetPort(QStringLiteral("22"));
    frame->SetLogin(QStringLiteral("dba"));
    frame->SetUseKeyFile(true);
    frame->SetKeyFile(QStringLiteral("/home/dba/.ssh/id_ed25519"));
}

// Walks the wizard forward as a user would, filling each page before leaving it. Without toFinish
// it stops on the tunnel page, with its fields filled; otherwise it goes one page further and
// enters the database name.
TfmIBRegDBWizard* NewDatabaseWizard(bool toFinish)
{
    EnsureServerKind();
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    // With no registered host chosen, the connection data come from FillConnect on the next page.
    wizard->frmDBPlacement->SelectHost(nullptr);
    wizard->Next();
    FillConnect(wizard->frmConnect);
    // Ticked before Next, because the tunnel page is wanted as the following step.
    wizard->cbUseTunneling->setChecked(true);
    wizard->Next();
    FillSSH(wizard->frmConnectSSH);
    if (toFinish) {
        wizard->Next();
        wizard->cbDBName->setEditText(QStringLiteral("/var/lib/firebird/data/employee.fdb"));
        // Stopped after the name has been entered, so that no delayed charset work starts for a
        // database that does not exist.
        wizard->CharsetTimer->stop();
    }
    // FillConnect stopped this timer already, but the pages have been changed since, so it is
    // stopped once more before the window is handed over.
    wizard->frmConnect->IdentifyTimer->stop();
    return wizard;
}

// Has no placement step, so the connection page is filled at once and the tunnel page is one Next
// away instead of two.
TfmIBRegHostWizard* NewHostWizard(bool toFinish)
{
    EnsureServerKind();
    auto* wizard = CreateForm<TfmIBRegHostWizard>();
    FillConnect(wizard->frmConnect);
    wizard->cbUseTunneling->setChecked(true);
    wizard->Next();
    FillSSH(wizard->frmConnectSSH);
    if (toFinish)
        wizard->Next();
    wizard->frmConnect->IdentifyTimer->stop();
    return wizard;
}

} // namespace

HARLOCK_GALLERY_PAGE("ConnectFrame", "identified", [] {
    TIFConnectFrame* frame = NewConnectFrame();
    // Both version strings are set by hand, in place of the result of an identification. The
    // panels are refreshed afterwards by an explicit call.
    frame->ServerString = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
    frame->ClientString = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
    frame->UpdateVersionPanels();
    return frame;
});

HARLOCK_GALLERY_PAGE("ConnectFrame", "unreachable", [] {
    TIFConnectFrame* frame = NewConnectFrame();
    frame->SetHostName(QStringLiteral("nohost"));
    // The host name has changed since NewConnectFrame stopped the timer, so it is stopped again.
    frame->IdentifyTimer->stop();
    // Only the client version is filled in. The server string is left alone and an error is stored
    // instead, as after a failed connection where the client library was still found.
    frame->ClientString = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
    frame->LastError.Message = QStringLiteral("Unable to complete network request to host \"nohost\".\n"
                                              "Failed to locate host machine.");
    frame->LastError.ErrorCode = 335544721;
    // The panels take up the strings and the error only now, so this has to follow all the
    // assignments.
    frame->UpdateVersionPanels();
    return frame;
});

HARLOCK_GALLERY_PAGE("ConnectFrame", "embedded", [] {
    TIFConnectFrame* frame = NewConnectFrame();
    // Replaces the TCP protocol set by FillConnect; the host name and port entered there are not
    // touched.
    frame->SetProtocol(Embedded);
    frame->deEmbRoot->setText(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"));
    frame->IdentifyTimer->stop();
    return frame;
});

HARLOCK_GALLERY_PAGE("RegisterDatabaseWizard", "ssh", [] { return NewDatabaseWizard(false); });
HARLOCK_GALLERY_PAGE("RegisterDatabaseWizard", "finish", [] { return NewDatabaseWizard(true); });
HARLOCK_GALLERY_PAGE("RegisterHostWizard", "ssh", [] { return NewHostWizard(false); });
HARLOCK_GALLERY_PAGE("RegisterHostWizard", "finish", [] { return NewHostWizard(true); });
HARLOCK_GALLERY_PAGE("RegisterDatabaseWizard", "logs", [] {
    TfmIBRegDBWizard* wizard = NewDatabaseWizard(true);
    // The tab control is found by its object name. If there is none of that name, the wizard
    // simply stays as NewDatabaseWizard left it.
    if (auto* options = wizard->findChild<QTabWidget*>(QStringLiteral("pcOptions")))
        options->setCurrentWidget(wizard->tsLogs);
    wizard->chMetaLog->setChecked(true);
    wizard->edMetaLog->setText(QStringLiteral("/home/dba/logs/employee-ddl.sql"));
    return wizard;
});

HARLOCK_GALLERY_PAGE("ConnectHTTPFrame", "default", [] {
    EnsureServerKind();
    auto* frame = new TConnectHTTPFrame;
    frame->InitDefaults();
    // A bare frame without a dialog around it, so the page has to give it a size.
    frame->resize(420, 60);
    return frame;
});

HARLOCK_GALLERY_PAGE("HostRegistrationDialog", "ssh", [] {
    EnsureServerKind();
    auto* dialog = CreateForm<TfmIBRegHostOptions>();
    FillConnect(dialog->frmConnect);
    // The tunnel option is switched on before its page is filled and selected.
    dialog->cbSSHTunneling->setChecked(true);
    FillSSH(dialog->frmConnectSSH);
    // Pages of this dialog can be selected directly, with no need to step through the earlier ones
    // as in the wizards.
    dialog->SelectPage(dialog->tsSSHTunneling);
    // Repeats the stop made in FillConnect, since the option and page changes come after it.
    dialog->frmConnect->IdentifyTimer->stop();
    return dialog;
});

HARLOCK_GALLERY_PAGE("HostRegistrationDialog", "options", [] {
    EnsureServerKind();
    auto* dialog = CreateForm<TfmIBRegHostOptions>();
    FillConnect(dialog->frmConnect);
    dialog->SelectPage(dialog->tsOptions);
    dialog->frmConnect->IdentifyTimer->stop();
    return dialog;
});

namespace {

// A made-up server kind for the server-independent database wizard: its databases offer
// both tunnels and its server lists a fixed set of databases.
class TGalleryDBWizard : public TfmRegTunnelDBWizard {
public:
    // The frame becomes a child of the first page, which then owns it. The base constructor has
    // finished by now, so tsBegin exists; until this line has run, GetConnectFrame returns null.
    TGalleryDBWizard() { frmConnect = new test::TTestConnectFrame(tsBegin); }
    TBaseConnectFrame* GetConnectFrame() const override { return frmConnect; }
    std::unique_ptr<TManagerDatabase> CreateRegistrationDatabase() const override
    {
        // Each call makes a new object and passes its ownership to the caller.
        return std::make_unique<test::TTestDatabase>();
    }
    std::unique_ptr<THost> CreateListingHost() const override
    {
        // The list is fixed, so the wizard has databases to offer without any server being
        // reached.
        return std::make_unique<test::TTestListingHost>(
            QStringList{QStringLiteral("/srv/data/accounts.fdb"), QStringLiteral("/srv/data/stock.fdb"),
                        QStringLiteral("/srv/data/archive/2025.fdb")},
            QString());
    }
    test::TTestConnectFrame* frmConnect = nullptr;
};

} // namespace

// Several databases of one server: the grid of the chosen ones with the focused row's options.
HARLOCK_GALLERY_PAGE("RegisterDatabaseWizard", "several", [] {
    EnsureServerKind();
    auto* wizard = CreateForm<TGalleryDBWizard>();
    wizard->frmConnect->SetHostName(QStringLiteral("dbserver"));
    // Switched off before Next, so that the wizard goes on to the list of databases instead of a
    // single name.
    wizard->cbRegisterSingle->setChecked(false);
    wizard->Next();
    // The names must be spelled as in CreateListingHost. Two of its three databases are moved over
    // and the archive one stays behind, so both sides of the list have content.
    for (const char* name : {"/srv/data/accounts.fdb", "/srv/data/stock.fdb"})
        wizard->dlDatabases->IncludeItem(QString::fromLatin1(name));
    wizard->Next();
    wizard->chAutoConnectM->setChecked(true);
    return wizard;
});

namespace {

// The registration info dialog on a registered-looking database, at one of its pages.
QWidget* RegistrationInfoAt(TTabSheet* TfmIBRegDBOptions::*page)
{
    // The page is passed as a pointer to member and looked up on the new dialog at the end, so one
    // builder serves every page registered below.
    EnsureServerKind();
    auto* dialog = CreateForm<TfmIBRegDBOptions>();
    // Set before the dialog is ever shown, as the charset list is filled by hand further down.
    dialog->ReadCharsetsOnShow = false;
    auto* database = CreateMetaObject<TIFDatabase>(nullptr);
    // The database is created without an owner and becomes a child of the dialog here, so it is
    // deleted together with it.
    database->setParent(dialog);
    database->SetAlias("Employee on server");
    database->SetName("/srv/data/employee.fdb");
    database->SetHost("server");
    database->SetLogin("SYSDBA");
    database->SetCharSet("UTF8");
    database->MetaLog = true;
    database->MetaLogFile = "/srv/logs/employee-meta.sql";
    database->QuickSaveEnabled = true;
    database->QuickSavePeriod = 5;
    database->SetEvents({QStringLiteral("NEW_ORDER"), QStringLiteral("STOCK_LOW")});
    // Binding comes after all the properties have been set, so the dialog starts from a complete
    // registration with logs, quick save and events.
    dialog->BindDatabase(database, true);
    // Cleared first, since addItems appends and would leave duplicates of entries already present.
    // The current text is chosen last, when the list contains UTF8.
    dialog->cbDBCharset->clear();
    dialog->cbDBCharset->addItems(dialog->DefaultCharsets());
    dialog->cbDBCharset->setCurrentText(QStringLiteral("UTF8"));
    dialog->SelectPage(dialog->*page);
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "connection",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsConnection); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "options",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsOptions); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "display",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsDisplayOptions); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "system-objects",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsSystemObjects); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "grid", [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsGrid); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "data-options",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsDataOptions); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "transactions",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsTransactions); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "events",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsEvents); });
// Add pressed on a connected registration: the new row's editor, before anything is typed.
HARLOCK_GALLERY_PAGE(
    "DatabaseRegistrationInfo", "events-adding", [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsEvents); },
    [](QWidget* window) {
        auto* dialog = static_cast<TfmIBRegDBOptions*>(window);
        // The casts give the list's elements one common type, without which the loop's list could
        // not be deduced.
        for (QWidget* widget : {static_cast<QWidget*>(dialog->lvEvents), static_cast<QWidget*>(dialog->buAddEvent),
                                static_cast<QWidget*>(dialog->buRemoveEvent),
                                static_cast<QWidget*>(dialog->chEventsRegistered)})
            widget->setEnabled(true);
        // click() does nothing on a disabled button, so the controls had to be enabled first; no
        // server is connected here that would do it.
        dialog->buAddEvent->click();
    });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "directories",
                     [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsDirectories); });
HARLOCK_GALLERY_PAGE("DatabaseRegistrationInfo", "logs", [] { return RegistrationInfoAt(&TfmIBRegDBOptions::tsLogs); });
