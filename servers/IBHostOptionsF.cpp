/*
 * Extends the general host registration dialog with the InterBase/Firebird connection frame, the
 * path to the database utilities and two more options. Loading copies a TIFHost into the controls
 * and saving copies them back, both through free functions that work on a bundle of control
 * pointers. A change in the frame or in the path runs edUtilitesPropertiesChange, which fits the
 * boxes and buttons to the chosen protocol. CheckUniqueHost looks for another host with the same
 * name, port and tunnel, and NeedsReconnect writes the controls into a scratch host to compare it
 * with the edited one.
 */
#include "servers/IBHostOptionsF.h"

#include "servers/BaseServer.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/DBPlacementFm.h"
#include "servers/IBConnectFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Ports are compared as text after trimming, so " GDS_DB " and "" both become "3050", while "3051"
// stays as it is. A service name other than gds_db is not resolved to its number.
QString NormalPort(const QByteArray& port)
{
    const QString text = QString::fromUtf8(port).trimmed();
    if (text.isEmpty() || text.compare(QStringLiteral("gds_db"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("3050");
    return text;
}

} // namespace

// The SSH fields count only when the first host uses SSH, so the order of the arguments matters:
// NeedsReconnect passes the edited host first and the new values second. A changed connection type
// already makes the hosts differ before the SSH fields are looked at.
bool HostConnectionDiffers(TIFHost* a, TIFHost* b)
{
    return a->GetName().compare(b->GetName(), Qt::CaseInsensitive) != 0 ||
           NormalPort(a->GetPort()) != NormalPort(b->GetPort()) ||
           a->GetProtocol() != b->GetProtocol() || a->GetConnectionType() != b->GetConnectionType() ||
           a->GetLibraryName() != b->GetLibraryName() || a->GetRoot() != b->GetRoot() ||
           a->GetAuthType() != b->GetAuthType() ||
           (a->IsSSHConnection() &&
            (a->GetSSHHost() != b->GetSSHHost() || a->GetSSHPort() != b->GetSSHPort() ||
             a->GetSSHUseKeyFile() != b->GetSSHUseKeyFile() ||
             a->GetSSHKeyFile() != b->GetSSHKeyFile()));
}

TfmIBRegHostOptions::TfmIBRegHostOptions(QWidget* parent) : TfmBaseRegHostOptions(parent)
{
    setObjectName(QStringLiteral("fmIBRegHostOptions"));
    // The cast needs the base class to have given the page a QVBoxLayout; the same holds for
    // tsOptions below.
    auto* connection = static_cast<QVBoxLayout*>(tsConnection->layout());
    frmConnect = new TIFConnectFrame(tsConnection);
    connection->addWidget(frmConnect);
    auto* laUtilities = new QLabel(QStringLiteral("Pat&h to database utilites"), tsConnection);
    edUtilites = Named("edUtilites", new QLineEdit(tsConnection));
    laUtilities->setBuddy(edUtilites);
    connection->addWidget(laUtilities);
    connection->addWidget(edUtilites);

    cbDbToHostConnecting = AddCheck(tsOptions, "cbDbToHostConnecting",
                                    QStringLiteral("Connect to the host automatically when "
                                                   "connecting to any of its databases"));
    cbDontShowLibraryWarnings = AddCheck(tsOptions, "cbDontShowLibraryWarnings",
                                         QStringLiteral("Don't show client library warnings"));
    // The stretch goes in after both check boxes, so they stay at the top of the page.
    static_cast<QVBoxLayout*>(tsOptions->layout())->addStretch();
    laSSHNote->setText(QStringLiteral("Note: You can connect through the SSH tunnel only when "
                                      "you use TCP/IP network protocol.\r\nThe SSH tunnel will "
                                      "be disabled  when you select another protocol."));
    connect(edUtilites, &QLineEdit::textChanged, this, [this] { edUtilitesPropertiesChange(); });
}

// Runs after the base class's own FormCreate, then lends the SSH and HTTP frames to the connection
// frame. From here on the frame reports each change to this dialog.
void TfmIBRegHostOptions::FormCreate()
{
    TfmBaseRegHostOptions::FormCreate();
    frmConnect->SSHFrame = frmConnectSSH;
    frmConnect->HTTPFrame = frmConnectHTTP;
    frmConnect->OnChange = [this](QObject*, QObject*) { edUtilitesPropertiesChange(); };
    frmConnect->OnServerVersionChange = [this](const QString& text, int, double) {
        ServerVersionChange(text);
    };
}

std::unique_ptr<TMetaHost> TfmIBRegHostOptions::NewHostOfKind() const
{
    return std::make_unique<TIFHost>();
}

TBaseConnectFrame* TfmIBRegHostOptions::GetConnectFrame() const { return frmConnect; }

void TfmIBRegHostOptions::ActionListUpdate()
{
    buTestConnect->setEnabled(CanSave() && frmConnect->GetProtocol() != Embedded);
    buOK->setEnabled(CanSave());
}

void TfmIBRegHostOptions::aTestConnectExecute() { frmConnect->TestConnection(); }

// Also the handler of the path edit, so it runs while the user types and has to stay cheap and
// repeatable.
void TfmIBRegHostOptions::edUtilitesPropertiesChange()
{
    const bool tcp = frmConnect->GetProtocol() == TCP;
    // The box is cleared, not just disabled, because CheckUniqueHost reads its checked state.
    // Going back to TCP enables it again but does not check it again.
    if (!tcp)
        cbSSHTunneling->setChecked(false);
    cbSSHTunneling->setEnabled(tcp);
    const bool embedded = frmConnect->GetProtocol() == Embedded;
    for (QCheckBox* box : {chLoginPrompt, chAutoConnect, cbDbToHostConnecting})
        box->setEnabled(!embedded);
    ActionListUpdate();
}

// Besides the title, this replaces the utilities path with the frame's BinDirectory, so a path
// typed before a version change is overwritten.
void TfmIBRegHostOptions::ServerVersionChange(const QString& serverString)
{
    setWindowTitle(serverString.isEmpty()
                       ? LocalizeMessage(QStringLiteral("sRegHostInfo"), QStringLiteral("Host Registration Info"))
                       : LocalizeMessage(QStringLiteral("sRegHostInfoWithServInfo"),
                                         QStringLiteral("Host Registration Info - [%s]"))
                             .replace(QStringLiteral("%s"), serverString));
    edUtilites->setText(frmConnect->BinDirectory);
}

// The connection frame is saved first because the lines below read the password and the protocol
// back from the host. With another protocol an empty password gives StorePasswords false and
// "secret" gives true.
void SaveHostOptions(const THostOptionControls& c, TIFHost* host)
{
    if (!host)
        return;
    c.ConnectFrame->SaveToHost(host);
    host->StorePasswords = !host->GetPassword().isEmpty();
    host->LoginPrompt = c.LoginPrompt->isChecked();
    host->AutoConnect = c.AutoConnect->isChecked();
    host->ConnectWithDatabase = c.DbToHostConnecting->isChecked();
    host->SetLibraryWarnings(!c.DontShowLibraryWarnings->isChecked());
    host->BinDirectory = c.Utilities->text();
    // Has to come last to override the values set above: an embedded host gets StorePasswords even
    // with an empty password, and LoginPrompt is cleared although its disabled box may still be
    // checked.
    if (host->GetProtocol() == Embedded) {
        host->StorePasswords = true;
        host->LoginPrompt = false;
    }
}

void LoadHostOptions(const THostOptionControls& c, TIFHost* host)
{
    if (!host)
        return;
    c.ConnectFrame->LoadFromHost(host);
    c.LoginPrompt->setChecked(host->LoginPrompt);
    c.AutoConnect->setChecked(host->AutoConnect);
    // The box says "don't show" while the host keeps "show", so the value is inverted here and in
    // SaveHostOptions alike.
    c.DontShowLibraryWarnings->setChecked(!host->GetLibraryWarnings());
    c.DbToHostConnecting->setChecked(host->ConnectWithDatabase);
    c.Utilities->setText(host->BinDirectory);
}

THostOptionControls TfmIBRegHostOptions::OptionControls() const
{
    return {frmConnect, chLoginPrompt, chAutoConnect, cbDbToHostConnecting,
            cbDontShowLibraryWarnings, edUtilites};
}

void TfmIBRegHostOptions::LoadFromHost(TMetaHost* host)
{
    TfmBaseRegHostOptions::LoadFromHost(host);
    auto* ifHost = qobject_cast<TIFHost*>(host);
    if (!ifHost)
        return;
    LoadHostOptions(OptionControls(), ifHost);
    edUtilitesPropertiesChange();
    ServerVersionChange(frmConnect->ServerString);
    // Set once more because ServerVersionChange has just put the frame's BinDirectory into the
    // edit; the path stored in the host must win.
    edUtilites->setText(ifHost->BinDirectory);
}

void TfmIBRegHostOptions::SaveToHost(TMetaHost* host)
{
    TfmBaseRegHostOptions::SaveToHost(host);
    // For a host of another kind the cast gives null and SaveHostOptions returns without writing.
    SaveHostOptions(OptionControls(), qobject_cast<TIFHost*>(host));
}

bool TfmIBRegHostOptions::CheckUniqueHost()
{
    // The numbers are cast to TDBConnectionType below and have to match its values. SSH wins when
    // both boxes are checked.
    const int kind = cbSSHTunneling->isChecked() ? 1 : cbHTTPTunneling->isChecked() ? 2 : 0;
    const QString name = frmConnect->GetHostName();
    const QString port = frmConnect->GetPort();
    // Searches the list that owns the edited host, and falls back to the registered hosts for a
    // new host or one without such a parent.
    TIFHosts* hosts = EditedHost ? qobject_cast<TIFHosts*>(EditedHost->parent()) : nullptr;
    if (!hosts)
        hosts = RegisteredHosts();
    TIFHost* found = hosts ? hosts->FindHost(name.toUtf8(), port.toUtf8(), TDBConnectionType(kind))
                           : nullptr;
    // Finding the edited host itself is no duplicate; without this test an unchanged host could
    // not be saved.
    if (!found || found == EditedHost)
        return true;
    InformationMessage(LocalizeString(QStringLiteral("sHostAlreadyExistsFmt"),
                                      QStringLiteral("Host '%s' already exists!"))
                           .replace(QStringLiteral("%s"), FormatHostName(name, port, kind)));
    return false;
}

bool TfmIBRegHostOptions::NeedsReconnect()
{
    auto* edited = qobject_cast<TIFHost*>(EditedHost);
    if (!edited)
        return false;
    // A host also counts as active when only one of its databases is connected, so the database
    // list is searched by host name until the first connected one.
    bool active = edited->GetConnected();
    if (!active && dmGlobal() && dmGlobal()->GetDatabases()) {
        TMetaDatabases* databases = dmGlobal()->GetDatabases();
        for (int32_t i = 0; i < databases->Count() && !active; ++i) {
            TMetaDatabase* db = databases->GetItem(i);
            active = db->GetHost() == edited->GetName() && db->GetConnected();
        }
    }
    if (!active)
        return false;
    // The controls go into a temporary host, so the edited one stays unchanged if the user
    // declines. Whatever is added to SaveToHost therefore runs here too.
    TIFHost scratch;
    SaveToHost(&scratch);
    return HostConnectionDiffers(edited, &scratch);
}

void TfmIBRegHostOptions::done(int result)
{
    // The base class decides first whether the dialog closes; if it stays open, a running
    // identification may go on.
    TfmBaseRegHostOptions::done(result);
    if (!isVisible()) // closed, not kept open by the close check
        frmConnect->StopIdentification();
}

int TfmIBRegHostOptions::exec()
{
    if (EditedHost)
        return TfmBaseRegHostOptions::exec();
    TIFHosts* hosts = RegisteredHosts();
    // An unset property gives an empty name. The first host whose name matches without regard to
    // case is edited; if none matches, the result is Rejected.
    const QString name = property("HostName").toString();
    TIFHost* host = nullptr;
    for (int32_t i = 0; hosts && i < hosts->Count() && !host; ++i)
        if (QString::fromUtf8(hosts->GetItem(i)->GetName()).compare(name, Qt::CaseInsensitive) == 0)
            host = hosts->GetItem(i);
    bool reconnect = false;
    if (!host || !EditHostHere(host, reconnect))
        return QDialog::Rejected;
    // Saved before the explorer is told to reload its registrations, and only after an accepted
    // edit.
    if (dmGlobal())
        dmGlobal()->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    return QDialog::Accepted;
}

bool ShowHostRegistrationDialog(TIFHost* host, bool& reconnect)
{
    return TfmBaseRegHostOptions::EditHost<TfmIBRegHostOptions>(host, reconnect);
}

bool ShowHostRegistrationDialogAt(TIFHost* host, bool& reconnect, const TFoundOption& option)
{
    return TfmBaseRegHostOptions::EditHostAtOption<TfmIBRegHostOptions>(host, reconnect, option);
}

} // namespace harlock
