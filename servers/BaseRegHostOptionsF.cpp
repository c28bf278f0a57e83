/*
 * Edits a registered host: builds the dialog's pages, keeps the SSH and HTTP tunnel choices
 * exclusive and writes the accepted values back to the host. FormCreate sets SSHOffered and
 * HTTPOffered from a probe host, and loading, saving and validation depend on both flags, so it
 * has to run before a host is loaded. EditHostHere drives an edit: it loads the host, runs the
 * dialog and, after acceptance, disconnects if needed, saves and hands the old registration on for
 * the host's databases. Acceptance passes through done and CloseQuery, which leaves its answer in
 * Reconnect for EditHostHere to read once the dialog has closed.
 */
#include "servers/BaseRegHostOptionsF.h"

#include "servers/AliasKeys.h"
#include "servers/BaseConnectFm.h"
#include "servers/BaseServer.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/TunnelChoice.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// A page picture: the named icon of the desktop's theme, else of an installed icon theme;
// -1 (no picture) when neither has it.
int AddThemeImage(TImageList* images, const QString& name)
{
    QIcon icon = QIcon::fromTheme(name);
    // QIcon::fromTheme returns a null icon for an unknown name instead of failing, so this test
    // decides whether a file is looked up, at the width of the image list.
    if (icon.isNull())
        if (const QString file = FindThemeIcon(name, images->Width()); !file.isEmpty())
            icon = QIcon(file);
    return icon.isNull() ? -1 : images->Add(icon.pixmap(images->Size()));
}

// Appends to the page's layout, so the page must already have one, and the order of the calls
// fixes the order on the page.
QLabel* NoteLabel(QWidget* page, const char* name, const QString& text)
{
    auto* label = Named(name, new QLabel(text, page));
    label->setWordWrap(true);
    page->layout()->addWidget(label);
    return label;
}

} // namespace

// Builds the widgets only. Which tunnel pages are shown is left to FormCreate, because it depends
// on NewHostOfKind, a pure virtual that cannot be reached while this base constructor runs.
TfmBaseRegHostOptions::TfmBaseRegHostOptions(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmBaseRegHostOptions"));
    setWindowTitle(QStringLiteral("Host Registration Info"));
    resize(640, 480);

    auto image = [this](const char* name) { return AddThemeImage(Images, QString::fromLatin1(name)); };
    tsConnection = AddPage(QStringLiteral("tsConnection"), QStringLiteral("Connection"), 100,
                           image("network-server"), 4710);
    tsOptions = AddPage(QStringLiteral("tsOptions"), QStringLiteral("Options"), 200,
                        image("preferences-system"), 4720);
    tsSSHTunneling = AddPage(QStringLiteral("tsSSHTunneling"), QStringLiteral("SSH Tunneling"), 300,
                             image("security-high"), 4760);
    tsHTTPTunneling = AddPage(QStringLiteral("tsHTTPTunneling"), QStringLiteral("HTTP Tunneling"), 400,
                              image("network-workgroup"), 4770);
    tsFindOption->setProperty("HelpContext", 3790);
    // The layouts come before any content: NoteLabel and the addWidget calls below use
    // page->layout() without testing it.
    for (TTabSheet* page : {tsConnection, tsOptions, tsSSHTunneling, tsHTTPTunneling})
        new QVBoxLayout(page);

    chLoginPrompt = AddCheck(tsOptions, "chLoginPrompt", QStringLiteral("Login &prompt before connection"));
    chAutoConnect = AddCheck(tsOptions, "chAutoConnect", QStringLiteral("Autoconnect at &startup"));

    cbSSHTunneling = AddCheck(tsSSHTunneling, "cbSSHTunneling",
                              QStringLiteral("Connect through the Secure SHell (&SSH) tunnel"));
    frmConnectSSH = new TConnectSSHFrame(tsSSHTunneling);
    tsSSHTunneling->layout()->addWidget(frmConnectSSH);
    laSSHNote = NoteLabel(tsSSHTunneling, "laSSHNote",
                          QStringLiteral("Note: You can't connect through the SSH tunnel and the HTTP "
                                         "tunnel\r\nsimultaneously. The HTTP tunnel will be disabled  "
                                         "when you select the SSH\r\ntunnel."));
    // The stretch goes in last, so it takes the spare height and keeps the controls at the top of
    // the page.
    static_cast<QVBoxLayout*>(tsSSHTunneling->layout())->addStretch();

    cbHTTPTunneling = AddCheck(tsHTTPTunneling, "cbHTTPTunneling",
                               QStringLiteral("Connect through the HTTP tunnel"));
    frmConnectHTTP = new TConnectHTTPFrame(tsHTTPTunneling);
    tsHTTPTunneling->layout()->addWidget(frmConnectHTTP);
    laHTTPNote = NoteLabel(tsHTTPTunneling, "laHTTPNote",
                           QStringLiteral("Note: You can't connect through the HTTP tunnel and the SSH "
                                          "tunnel \r\nsimultaneously. The SSH tunnel is disabled  when "
                                          "you select the HTTP\r\ntunnel."));
    laHTTPAttension = NoteLabel(tsHTTPTunneling, "laHTTPAttension",
                                QStringLiteral("Attention: Transactions aren't supported with HTTP "
                                               "tunneling enabled. \r\nTolvProxy.php is available in "
                                               "the application installation directory."));
    static_cast<QVBoxLayout*>(tsHTTPTunneling->layout())->addStretch();

    buTestConnect =
        Named("buTestConnect", new QPushButton(QStringLiteral("Test Connection"), paButtons));
    // Index 0 puts the button ahead of what the button frame's layout already holds.
    static_cast<QHBoxLayout*>(paButtons->layout())->insertWidget(0, buTestConnect);
    buOK = frmOkCancel->buOK;
    buCancel = frmOkCancel->buCancel;
    connect(buTestConnect, &QPushButton::clicked, this, [this] { aTestConnectExecute(); });
    // toggled is also emitted when code changes the box, so when one tunnel's handler unticks the
    // other box, that box's own handler runs and disables its frame.
    connect(cbSSHTunneling, &QCheckBox::toggled, this, [this] {
        cbSSHTunnelingPropertiesChange();
        ActionListUpdate();
    });
    connect(cbHTTPTunneling, &QCheckBox::toggled, this, [this] {
        cbHTTPTunnelingPropertiesChange();
        ActionListUpdate();
    });
    frmConnectSSH->OnChange = [this](QObject*) { ActionListUpdate(); };
    frmConnectHTTP->OnChange = [this](QObject*, QObject*) { ActionListUpdate(); };
}

TfmBaseRegHostOptions::~TfmBaseRegHostOptions() = default;

void TfmBaseRegHostOptions::FormCreate()
{
    // Only the class of the probe matters: the casts ask which tunnel interfaces it implements,
    // and the host is freed at the end of the block. Without a probe both flags stay false and
    // both tunnel pages end up hidden.
    if (std::unique_ptr<TMetaHost> probe = NewHostOfKind()) {
        SSHOffered = dynamic_cast<ISSHTunnel*>(probe.get()) != nullptr;
        HTTPOffered = dynamic_cast<IHTTPTunnel*>(probe.get()) != nullptr;
    }
    if (SSHOffered)
        frmConnectSSH->InitDefaults();
    if (HTTPOffered)
        frmConnectHTTP->InitDefaults();
    // Called directly because no toggled signal has set the starting state: with the boxes still
    // unticked, both frames become disabled.
    cbSSHTunnelingPropertiesChange();
    cbHTTPTunnelingPropertiesChange();
    tsSSHTunneling->SetTabVisible(SSHOffered);
    tsHTTPTunneling->SetTabVisible(HTTPOffered);
    TfmDialogTree::FormCreate();
    // Without a connection frame CanSave returns false, so OK and Test Connection stay disabled.
    // The defaults are filled in before OnChange is set, so this handler does not see them; the
    // update below covers them.
    if (TBaseConnectFrame* frame = GetConnectFrame()) {
        frame->SetDefaultsQuiet();
        // The actions follow the entered values (a server kind's dialog may take the event over).
        frame->OnChange = [this](QObject*, QObject*) { ActionListUpdate(); };
    }
    ActionListUpdate();
}

// Ticking SSH while HTTP is ticked unticks HTTP, whose handler then runs, disables the HTTP frame
// and stops, since its own box is now clear. That is why the two handlers calling each other
// cannot loop.
void TfmBaseRegHostOptions::cbSSHTunnelingPropertiesChange()
{
    if (!SSHOffered) {
        frmConnectSSH->setEnabled(false);
        return;
    }
    frmConnectSSH->setEnabled(cbSSHTunneling->isChecked());
    frmConnectSSH->UpdateEnabledState();
    if (cbSSHTunneling->isChecked())
        cbHTTPTunneling->setChecked(false);
}

// Counterpart of the SSH handler: ticking HTTP clears the SSH box when the host kind offers SSH as
// well, and the SSH handler then disables its frame.
void TfmBaseRegHostOptions::cbHTTPTunnelingPropertiesChange()
{
    if (!HTTPOffered) {
        frmConnectHTTP->setEnabled(false);
        return;
    }
    frmConnectHTTP->setEnabled(cbHTTPTunneling->isChecked());
    if (SSHOffered && cbHTTPTunneling->isChecked())
        cbSSHTunneling->setChecked(false);
}

// A tunnel's frame counts only while its tunnel is offered and ticked, so half-filled values of an
// unticked tunnel do not block OK. A derived dialog that overrides this has to keep these
// conditions, as both buttons follow the result.
bool TfmBaseRegHostOptions::CanSave() const
{
    TBaseConnectFrame* frame = GetConnectFrame();
    return frame && frame->IsValid() &&
           (!SSHOffered || !cbSSHTunneling->isChecked() || frmConnectSSH->IsValid()) &&
           (!HTTPOffered || !cbHTTPTunneling->isChecked() || frmConnectHTTP->IsValid());
}

void TfmBaseRegHostOptions::ActionListUpdate()
{
    const bool can = CanSave();
    buTestConnect->setEnabled(can);
    buOK->setEnabled(can);
}

// The wait state ends on both paths before a message is shown, so the user does not answer a
// message box under it. A false result without an exception shows nothing here.
void TfmBaseRegHostOptions::aTestConnectExecute()
{
    bool connected = false;
    StartWait();
    try {
        connected = TestConnection();
    } catch (const std::exception& e) {
        StopWait();
        ErrorMessage(QString::fromUtf8(e.what()));
        return;
    }
    StopWait();
    if (connected)
        InformationMessage(LocalizeString(QStringLiteral("sConnected"), QStringLiteral("Connected!")));
}

// Setting a box runs its handler, so the order matters: if a host had both tunnels in use, SSH
// would be ticked first, and ticking HTTP afterwards would untick it, leaving HTTP chosen.
void TfmBaseRegHostOptions::LoadFromHost(TMetaHost* host)
{
    if (SSHOffered)
        if (auto* tunnel = dynamic_cast<ISSHTunnel*>(host)) {
            cbSSHTunneling->setChecked(tunnel->GetTunnelInUse());
            frmConnectSSH->LoadFromParams(tunnel);
        }
    if (HTTPOffered)
        if (auto* tunnel = dynamic_cast<IHTTPTunnel*>(host)) {
            cbHTTPTunneling->setChecked(tunnel->GetUseHTTP());
            frmConnectHTTP->LoadFromParams(tunnel);
        }
}

// The frame's values are saved whether or not its box is ticked, so switching a tunnel off does
// not skip its parameters.
void TfmBaseRegHostOptions::SaveToHost(TMetaHost* host)
{
    if (SSHOffered)
        if (auto* tunnel = dynamic_cast<ISSHTunnel*>(host)) {
            tunnel->SetTunnelInUse(cbSSHTunneling->isChecked());
            frmConnectSSH->SaveToParams(tunnel);
        }
    if (HTTPOffered)
        if (auto* tunnel = dynamic_cast<IHTTPTunnel*>(host)) {
            tunnel->SetUseHTTP(cbHTTPTunneling->isChecked());
            frmConnectHTTP->SaveToParams(tunnel);
        }
}

// Checks in order: the host is not shared, none of its databases is shared, the new values are
// unique, and the user agrees to a reconnect. Nothing is written to the host here, so a refusal at
// any stage leaves it as it was.
bool TfmBaseRegHostOptions::CloseQuery()
{
    // Cleared on each attempt, so that an answer from an earlier, refused attempt does not reach
    // EditHostHere.
    Reconnect = false;
    // With no edited host there is no registration that others could hold or that would need a
    // reconnect, so uniqueness decides alone.
    if (!EditedHost)
        return CheckUniqueHost();
    // Taken from the host, not from the controls, so the warnings name it as it is still
    // registered.
    const QString hostText = FormatHostName(QString::fromUtf8(EditedHost->GetName()),
                                            QString::fromUtf8(EditedHost->GetPort()),
                                            int32_t(EditedHost->GetConnectionType()));
    if (EditedHost->IsSyncShared()) {
        WarningMessage(LocalizeString(
                           QStringLiteral("sHostChangingLockedFmt"),
                           QStringLiteral("Registered host '%s' is used or edited\r\nin another Tolv "
                                          "application and cannot be changed.\r\nTo save the host "
                                          "properties you should disconnect from this host\r\nor "
                                          "cancel editing of the host properties in all other Tolv "
                                          "applications."))
                           .replace(QStringLiteral("%s"), hostText));
        return false;
    }
    if (dmGlobal() && dmGlobal()->GetDatabases()) {
        TMetaDatabases* databases = dmGlobal()->GetDatabases();
        for (int32_t i = 0; i < databases->Count(); ++i) {
            auto* db = qobject_cast<TManagerDatabase*>(databases->GetItem(i));
            // Databases are tied to the host by equal name and port, not by a pointer, so the
            // comparison uses the host's values from before the save.
            if (!db || db->GetHost() != EditedHost->GetName() || db->GetPort() != EditedHost->GetPort())
                continue;
            // Sharing is read while this count is held. The count is given back before the warning
            // and the return, and only if it was really acquired, so the semaphore stays balanced
            // on each path.
            const bool acquired = db->AcquireSync();
            const bool shared = db->IsSyncShared();
            if (acquired)
                db->ReleaseSync();
            if (shared) {
                QString text = LocalizeString(
                    QStringLiteral("sHostChangingDBLockedFmt"),
                    QStringLiteral("Registered database '%s' is used or edited\r\nin another Tolv "
                                   "application and cannot be changed.\r\nTo save the host '%s' "
                                   "properties you should disconnect from this database\r\nor cancel "
                                   "editing of the database properties in all other Tolv "
                                   "applications."));
                // The alias goes into the first placeholder alone; the replace after it fills all
                // that remain with the host. In the reverse order the host would take both places.
                text.replace(text.indexOf(QStringLiteral("%s")), 2, QString::fromUtf8(db->GetAlias()));
                text.replace(QStringLiteral("%s"), hostText);
                WarningMessage(text);
                return false;
            }
        }
    }
    // A refused save ends the check: no reconnect question follows it.
    if (!CheckUniqueHost())
        return false;
    // Answering No returns false with Reconnect still true; the dialog stays open and the next
    // attempt resets it.
    Reconnect = NeedsReconnect();
    if (Reconnect &&
        !ConfirmMessage(LocalizeString(
            QStringLiteral("sHostConnectionInfoChanged"),
            QStringLiteral("The host connection info has been changed.\r\nTo apply changes you need to "
                           "reconnect to the host and all its active databases.\r\n\r\nDo you wish "
                           "to save changes and reconnect to the host and databases now?"))))
        return false;
    return true;
}

// Returning without the base call is what keeps the dialog open after a refused check. The
// connection histories are saved only for an accepted result that passed, so Cancel leaves them
// alone.
void TfmBaseRegHostOptions::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!CloseQuery())
            return;
        SaveConnectHistories(GetConnectFrame(), frmConnectSSH, SSHOffered, frmConnectHTTP, HTTPOffered);
    }
    TfmDialogTree::done(result);
}

bool TfmBaseRegHostOptions::EditHostHere(TMetaHost* host, bool& reconnect,
                                         const TFoundOption* option)
{
    reconnect = false;
    if (!host)
        return false;
    // Set before the dialog runs, because CloseQuery takes the short path for a null EditedHost.
    EditedHost = host;
    LoadFromHost(host);
    if (!ExecuteHolding(host, option))
        return false;
    reconnect = Reconnect;
    // The disconnect has to come before SaveToHost, since the explorer is given the host's old
    // name. If it refuses, the host keeps its old settings and the result is false, although
    // reconnect is already true; callers should look at the result first.
    if (reconnect) {
        IExplorerWindow* explorer = GetExplorerWindow();
        if (explorer && !explorer->DisconnectHost(QString::fromUtf8(host->GetName())))
            return false;
    }
    // Copied before SaveToHost overwrites them. FollowHostRegistration needs both sides: the old
    // name, port and tunnel from these copies, the new ones from the host.
    const QByteArray oldName = host->GetName();
    const QByteArray oldPort = host->GetPort();
    const int32_t oldTunnel = int32_t(host->GetConnectionType());
    SaveToHost(host);
    // The databases of the host follow its new name, port and tunnel.
    if (dmGlobal())
        FollowHostRegistration(dmGlobal()->GetDatabases(), oldName, oldPort, oldTunnel, host);
    return true;
}

} // namespace harlock
