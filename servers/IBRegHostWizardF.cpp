/*
 * Puts the InterBase/Firebird connection frame and options on the pages of the base host wizard
 * and keeps them in step. Changes in the frame or the utilities path run through
 * edUtilitesPropertiesChange, which settles what the protocol allows and then the buttons. The
 * wizard works in two modes, told apart by FHost: Execute sets it to the caller's host, while
 * without it done adds a new host to the repository itself. InitWizard must run before the frame's
 * callbacks reach the wizard.
 */
#include "servers/IBRegHostWizardF.h"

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

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace harlock {

TfmIBRegHostWizard::TfmIBRegHostWizard(QWidget* parent) : TfmBaseRegHostWizard(parent)
{
    setObjectName(QStringLiteral("fmIBRegHostWizard"));
    // The cast is unchecked, so the first page must keep a QVBoxLayout. Index 2 puts the frame
    // after the first two items of that layout.
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    frmConnect = new TIFConnectFrame(tsBegin);
    begin->insertWidget(2, frmConnect);
    // The SSH frame starts disabled and follows the tunnelling box in
    // cbUseTunnelingPropertiesChange.
    frmConnectSSH->setEnabled(false);
    frmConnectHTTP->setEnabled(false);

    auto* laUtilities = new QLabel(QStringLiteral("Pat&h to database utilities"), tsFinish);
    edUtilites = Named("edUtilites", new QLineEdit(tsFinish));
    laUtilities->setBuddy(edUtilites);
    AddFinishWidget(laUtilities);
    AddFinishWidget(edUtilites);
    cbDbToHostConnecting = AddFinishCheck("cbDbToHostConnecting",
                                          QStringLiteral("Connect to the host automatically when "
                                                         "connecting to any of its databases"));
    cbDontShowLibraryWarnings =
        AddFinishCheck("cbDontShowLibraryWarnings", QStringLiteral("Don't show client library warnings"));
    SetPageHelpContext(1, 4010);
    connect(edUtilites, &QLineEdit::textChanged, this, [this] { edUtilitesPropertiesChange(); });
    SetWizardPicture(QStringLiteral("network-server"));
    // The wizard's fixed least size is below what the longest option text needs.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    // expandedTo only enlarges, so a window already larger than the new minimum keeps its size.
    resize(size().expandedTo(minimumSize()));
}

void TfmIBRegHostWizard::InitWizard()
{
    TfmBaseRegHostWizard::InitWizard();
    frmConnect->SSHFrame = frmConnectSSH;
    frmConnect->HTTPFrame = frmConnectHTTP;
    frmConnect->OnChange = [this](QObject*, QObject*) { edUtilitesPropertiesChange(); };
    frmConnect->OnServerVersionChange = [this](const QString& text, int, double) {
        ServerVersionChange(text);
    };
    // No change has been signalled yet, so this first call matches the boxes and buttons to the
    // protocol the frame starts with.
    edUtilitesPropertiesChange();
}

std::unique_ptr<TMetaHost> TfmIBRegHostWizard::NewHostOfKind() const
{
    return std::make_unique<TIFHost>();
}

TBaseConnectFrame* TfmIBRegHostWizard::GetConnectFrame() const { return frmConnect; }

void TfmIBRegHostWizard::UpdateButtons()
{
    TfmBaseRegHostWizard::UpdateButtons();
    // On the first and tunnelling pages the base's decision about Next stands; on the others Next
    // is forced on after the base has decided.
    if (frmConnect && ActivePage() != tsBegin && ActivePage() != tsTunneling)
        buNext->setEnabled(true);
}

void TfmIBRegHostWizard::cbUseTunnelingPropertiesChange()
{
    frmConnectSSH->setEnabled(cbUseTunneling->isChecked());
    frmConnectSSH->UpdateEnabledState();
}

void TfmIBRegHostWizard::edUtilitesPropertiesChange()
{
    // Embedded access has no remote host, so tunnelling is unticked and the four boxes are
    // disabled. The other three keep their ticks while disabled, and leaving Embedded enables the
    // boxes but does not tick tunnelling again.
    const bool embedded = frmConnect->GetProtocol() == Embedded;
    if (embedded)
        cbUseTunneling->setChecked(false);
    for (QCheckBox* box : {cbUseTunneling, chLoginPrompt, chAutoConnect, cbDbToHostConnecting})
        box->setEnabled(!embedded);
    HostInfoChange(frmConnect);
    UpdateButtons();
}

void TfmIBRegHostWizard::ServerVersionChange(const QString& serverString)
{
    setWindowTitle(serverString.isEmpty()
                       ? LocalizeMessage(QStringLiteral("sRegHostWizard"), QStringLiteral("Register Host Wizard"))
                       : LocalizeMessage(QStringLiteral("sRegHostWizardWithServInfo"),
                                         QStringLiteral("Register Host Wizard - [%s]"))
                             .replace(QStringLiteral("%s"), serverString));
    // The frame's directory replaces a path typed by hand. If the text differs, textChanged fires
    // and edUtilitesPropertiesChange runs again.
    edUtilites->setText(frmConnect->BinDirectory);
}

void TfmIBRegHostWizard::aReadyExecute()
{
    // The tunnel kind is part of the host's identity: the same name and port with a tunnel (1) and
    // without one (0) count as two hosts.
    const int tunnelKind = cbUseTunneling->isChecked() ? 1 : 0;
    const QString name = frmConnect->GetHostName();
    const QString port = frmConnect->GetPort();
    if (TIFHosts* hosts = RegisteredHosts()) {
        TIFHost* found = hosts->FindHost(name.toUtf8(), port.toUtf8(), TDBConnectionType(tunnelKind));
        // A host being edited may find itself under its own address, which is no duplicate. When
        // FHost is null, every match blocks. Returning here skips the base step, so the user can
        // correct the entry.
        if (found && found != FHost) {
            InformationMessage(LocalizeString(QStringLiteral("sHostAlreadyExistsFmt"),
                                              QStringLiteral("Host '%s' already exists!"))
                                   .replace(QStringLiteral("%s"), FormatHostName(name, port, tunnelKind)));
            return;
        }
    }
    TfmBaseRegHostWizard::aReadyExecute();
}

void TfmIBRegHostWizard::done(int result)
{
    if (result == QDialog::Accepted && RegistersItself()) {
        auto* repository = dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
        if (repository) {
            TIFHost* host = repository->AddHost();
            // The host takes its settings before the repository is saved, and the explorer is told
            // to reload only after that.
            SaveToHost(host);
            dmGlobal()->SaveRepository();
            if (IExplorerWindow* explorer = GetExplorerWindow())
                explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
        }
    }
    // Runs after OK and Cancel alike, before the base closes the dialog, because the frame's
    // callbacks write to this wizard.
    frmConnect->StopIdentification();
    TfmBaseRegHostWizard::done(result);
}

THostOptionControls TfmIBRegHostWizard::OptionControls() const
{
    // The values are matched by position, so their order must follow the members of
    // THostOptionControls. Loading and saving both use this set.
    return {frmConnect, chLoginPrompt, chAutoConnect, cbDbToHostConnecting,
            cbDontShowLibraryWarnings, edUtilites};
}

void TfmIBRegHostWizard::SaveToHost(TMetaHost* host)
{
    TfmBaseRegHostWizard::SaveToHost(host);
    SaveHostOptions(OptionControls(), qobject_cast<TIFHost*>(host));
}

void TfmIBRegHostWizard::LoadFromHost(TMetaHost* host)
{
    TfmBaseRegHostWizard::LoadFromHost(host);
    auto* ifHost = qobject_cast<TIFHost*>(host);
    if (!ifHost)
        return;
    LoadHostOptions(OptionControls(), ifHost);
    // The loaded protocol may be Embedded, so the dependent boxes are settled again.
    edUtilitesPropertiesChange();
}

bool TfmIBRegHostWizard::Execute(TIFHost* host, bool& createTab)
{
    // Must be set before the base runs: the duplicate check compares with it, and done would
    // otherwise add a second host.
    FHost = host;
    return TfmBaseRegHostWizard::Execute(host, createTab);
}

bool RegisterHostWizard(TIFHost* host, bool& createTab)
{
    auto* wizard = CreateForm<TfmIBRegHostWizard>();
    // The wizard has no parent to delete it, so this owner does so once Execute returns.
    std::unique_ptr<TfmIBRegHostWizard> owner(wizard);
    return wizard->Execute(host, createTab);
}

} // namespace harlock
