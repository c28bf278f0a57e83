#include "servers/IBRegHostWizardF.h"

#include "servers/IBHostOptionsF.h"

#include "servers/BaseServer.h"
#include "servers/ConnectSSHFm.h"
#include "servers/DBPlacementFm.h"
#include "servers/IBConnectFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace harlock {

TfmIBRegHostWizard::TfmIBRegHostWizard(QWidget* parent) : TfmWizard(parent)
{
    setObjectName(QStringLiteral("fmIBRegHostWizard"));
    setWindowTitle(QStringLiteral("Register Host Wizard"));
    wipWizard->SetCaption(QStringLiteral("Register Host"));
    laWelcome->setText(QStringLiteral(
        "Welcome to the Register Host Wizard!\r\nThis wizard allows you to set the connection "
        "parameters for the selected host only once, giving you the possibility to connect them "
        "quickly afterwards."));
    laWill->setText(QStringLiteral("This wizard will guide you through the process of setting the "
                                   "connection parameters and customizing specific options."));
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    frmConnect = new TIFConnectFrame(tsBegin);
    begin->insertWidget(2, frmConnect);
    paTunneling = new QWidget(tsBegin);
    paTunneling->setObjectName(QStringLiteral("paTunneling"));
    auto* tunnelLayout = new QVBoxLayout(paTunneling);
    tunnelLayout->setContentsMargins(0, 0, 0, 0);
    cbUseTunneling = new QCheckBox(
        LocalizeString(QStringLiteral("sUseSSHTunneling"), QStringLiteral("Use Secure Shell (SSH) tunneling")),
        paTunneling);
    cbUseTunneling->setObjectName(QStringLiteral("cbUseTunneling"));
    tunnelLayout->addWidget(cbUseTunneling);
    begin->insertWidget(3, paTunneling);

    tsTunneling = new QWidget;
    tsTunneling->setObjectName(QStringLiteral("tsTunneling"));
    auto* tunnelPage = new QVBoxLayout(tsTunneling);
    frmConnectSSH = new TConnectSSHFrame(tsTunneling);
    frmConnectSSH->setEnabled(false);
    tunnelPage->addWidget(frmConnectSSH);
    tunnelPage->addStretch();
    InsertPage(tsTunneling);

    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    laReady->hide();
    auto check = [this](const char* name, const QString& text) {
        auto* box = new QCheckBox(text, tsFinish);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    chLoginPrompt = check("chLoginPrompt", QStringLiteral("Login &prompt before connection"));
    chAutoConnect = check("chAutoConnect", QStringLiteral("Autoconnect at &startup"));
    cbCreateTab = check("cbCreateTab", QStringLiteral("&Create new tab for this host"));
    auto* laUtilities = new QLabel(QStringLiteral("Pat&h to database utilities"), tsFinish);
    edUtilites = new QLineEdit(tsFinish);
    edUtilites->setObjectName(QStringLiteral("edUtilites"));
    laUtilities->setBuddy(edUtilites);
    cbDbToHostConnecting = check("cbDbToHostConnecting",
                                 QStringLiteral("Connect to the host automatically when connecting "
                                                "to any of its databases"));
    cbDontShowLibraryWarnings =
        check("cbDontShowLibraryWarnings", QStringLiteral("Don't show client library warnings"));
    for (QWidget* w : std::initializer_list<QWidget*>{chLoginPrompt, chAutoConnect, cbCreateTab,
                                                      laUtilities, edUtilites, cbDbToHostConnecting,
                                                      cbDontShowLibraryWarnings})
        finish->addWidget(w);
    finish->addStretch();

    wipWizard->SetComments({QStringLiteral("Specify the connection parameters"),
                            QStringLiteral("Specify the Secure Shell (SSH) tunnel parameters"),
                            QStringLiteral("Set some specific options for registered host and click "
                                           "the \"Finish\" button")});
    SetPageHelpContext(0, 4110);
    SetPageHelpContext(1, 4010);
    SetPageHelpContext(2, 4130);

    frmConnect->SetDefaultsQuiet();
    frmConnect->SSHFrame = frmConnectSSH;
    frmConnect->OnChange = [this](QObject*, QObject*) { edUtilitesPropertiesChange(); };
    frmConnect->OnServerVersionChange = [this](const QString& text, int, double) {
        ServerVersionChange(text);
    };
    frmConnectSSH->InitDefaults();
    frmConnectSSH->OnChange = [this](QObject*) { UpdateButtons(); };
    connect(cbUseTunneling, &QCheckBox::toggled, this, [this](bool on) {
        frmConnectSSH->setEnabled(on);
        frmConnectSSH->UpdateEnabledState();
        UpdateButtons();
    });
    connect(edUtilites, &QLineEdit::textChanged, this, [this] { edUtilitesPropertiesChange(); });
    edUtilitesPropertiesChange();
}

void TfmIBRegHostWizard::PageChanged()
{
    TfmWizard::PageChanged();
    if (ActivePage() == tsFinish)
        buNext->setText(QStringLiteral("&Finish"));
}

void TfmIBRegHostWizard::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    if (!frmConnect)
        return;
    if (ActivePage() == tsBegin)
        buNext->setEnabled(frmConnect->IsValid());
    else if (ActivePage() == tsTunneling)
        buNext->setEnabled(frmConnectSSH->IsValid());
    else
        buNext->setEnabled(true);
}

void TfmIBRegHostWizard::aNextExecute()
{
    if (ActivePage() == tsBegin)
        SetTabVisible(pcWizard->indexOf(tsTunneling), cbUseTunneling->isChecked());
    TfmWizard::aNextExecute();
}

void TfmIBRegHostWizard::edUtilitesPropertiesChange()
{
    const bool embedded = frmConnect->GetProtocol() == Embedded;
    if (embedded)
        cbUseTunneling->setChecked(false);
    for (QCheckBox* box : {cbUseTunneling, chLoginPrompt, chAutoConnect, cbDbToHostConnecting})
        box->setEnabled(!embedded);
    UpdateButtons();
}

void TfmIBRegHostWizard::ServerVersionChange(const QString& serverString)
{
    setWindowTitle(serverString.isEmpty()
                       ? LocalizeMessage(QStringLiteral("sRegHostWizard"), QStringLiteral("Register Host Wizard"))
                       : LocalizeMessage(QStringLiteral("sRegHostWizardWithServInfo"),
                                         QStringLiteral("Register Host Wizard - [%s]"))
                             .replace(QStringLiteral("%s"), serverString));
    edUtilites->setText(frmConnect->BinDirectory);
}

void TfmIBRegHostWizard::aReadyExecute()
{
    const int tunnelKind = cbUseTunneling->isChecked() ? 1 : 0;
    const QString name = frmConnect->GetHostName();
    const QString port = frmConnect->GetPort();
    if (TIFHosts* hosts = RegisteredHosts()) {
        TIFHost* found = hosts->FindHost(name.toUtf8(), port.toUtf8(), TDBConnectionType(tunnelKind));
        if (found && found != FHost) {
            InformationMessage(LocalizeString(QStringLiteral("sHostAlreadyExistsFmt"),
                                              QStringLiteral("Host '%s' already exists!"))
                                   .replace(QStringLiteral("%s"), FormatHostName(name, port, tunnelKind)));
            return;
        }
    }
    done(QDialog::Accepted);
}

void TfmIBRegHostWizard::done(int result)
{
    if (result == QDialog::Accepted) {
        frmConnect->SaveHistory();
        frmConnectSSH->SaveHistory();
        if (RegistersItself()) {
            auto* repository =
                dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
            if (repository) {
                TIFHost* host = repository->AddHost();
                SaveToHost(host);
                dmGlobal()->SaveRepository();
                if (IExplorerWindow* explorer = GetExplorerWindow())
                    explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
            }
        }
    }
    frmConnect->StopIdentification();
    TfmWizard::done(result);
}

THostOptionControls TfmIBRegHostWizard::OptionControls() const
{
    return {cbUseTunneling, frmConnectSSH, frmConnect, chLoginPrompt, chAutoConnect,
            cbDbToHostConnecting, cbDontShowLibraryWarnings, edUtilites};
}

void TfmIBRegHostWizard::SaveToHost(TIFHost* host)
{
    SaveHostOptions(OptionControls(), host);
}

void TfmIBRegHostWizard::LoadFromHost(TIFHost* host)
{
    if (!host)
        return;
    LoadHostOptions(OptionControls(), host);
    edUtilitesPropertiesChange();
}

bool TfmIBRegHostWizard::Execute(TIFHost* host, bool& createTab)
{
    FHost = host;
    if (exec() != QDialog::Accepted)
        return false;
    SaveToHost(host);
    createTab = cbCreateTab->isChecked();
    return true;
}

bool RegisterHostWizard(TIFHost* host, bool& createTab)
{
    auto* wizard = CreateForm<TfmIBRegHostWizard>();
    std::unique_ptr<TfmIBRegHostWizard> owner(wizard);
    return wizard->Execute(host, createTab);
}

} // namespace harlock
