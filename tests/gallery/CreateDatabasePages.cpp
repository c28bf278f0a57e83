// Gallery pages of the create-database wizard: the host choice, a new host's connection,
// the database parameters and the finish page with its statement.
#include "Gallery.h"

#include "servers/ClassFactory.h"
#include "servers/DBPlacementFm.h"
#include "servers/DatabaseCreateF.h"
#include "servers/IBConnectFm.h"
#include "servers/IFServer.h"

#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <memory>

using namespace harlock;

namespace {

// The three statics are made on the first call and live until the program ends. The installer
// comes last, so it is destroyed first, while the server and factory it points to still exist. The
// settings are created only if none are there yet.
void EnsureCreateServerKind()
{
    static TIFServer server;
    static TIBClassFactory factory;
    static const auto installer = std::make_unique<TServerKindInstaller>(&server, &factory);
    if (!GetAppSettings())
        CreateAppSettings();
}

// Pages: 0 begin, 1 host, 2 database, 3 finish.
TfmDatabaseCreate* NewCreateWizard(int page)
{
    // Must run before the form is created, so that the wizard finds a server kind and settings.
    EnsureCreateServerKind();
    auto* wizard = CreateForm<TfmDatabaseCreate>();
    wizard->SelectHost(nullptr);
    TIFConnectFrame* frame = wizard->frmConnect;
    // The steps add up: page 2 goes through Next(), the host data, Next() and the database data,
    // and stops there. Each page is filled before Next() leaves it.
    if (page >= 1) {
        wizard->Next();
        frame->SetProtocol(TCP);
        frame->SetHostName(QStringLiteral("dbserver"));
        frame->SetPort(QStringLiteral("3050"));
        frame->SetLogin(QStringLiteral("SYSDBA"));
        frame->SetPassword(QStringLiteral("masterkey"));
        // The versions are written in by hand, as if a server had answered, and
        // UpdateVersionPanels() then shows them.
        frame->ServerString = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
        frame->ClientString = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
        frame->UpdateVersionPanels();
    }
    if (page >= 2) {
        wizard->Next();
        wizard->feDBName->setEditText(QStringLiteral("/var/lib/firebird/data/sales.fdb"));
        wizard->cbPageSize->setCurrentText(QStringLiteral("8192"));
        wizard->cbCharSet->setCurrentText(QStringLiteral("UTF8"));
        wizard->cbCollation->setCurrentText(QStringLiteral("UNICODE_CI"));
    }
    if (page >= 3)
        wizard->Next();
    // Stopped last, after every step that might start it, so that no identification of the made-up
    // host changes the page while it is on show.
    frame->IdentifyTimer->stop();
    return wizard;
}

} // namespace

HARLOCK_GALLERY_PAGE("CreateDatabaseWizard", "begin", [] { return NewCreateWizard(0); });
HARLOCK_GALLERY_PAGE("CreateDatabaseWizard", "host", [] { return NewCreateWizard(1); });
HARLOCK_GALLERY_PAGE("CreateDatabaseWizard", "database", [] { return NewCreateWizard(2); });
HARLOCK_GALLERY_PAGE("CreateDatabaseWizard", "finish", [] { return NewCreateWizard(3); });
