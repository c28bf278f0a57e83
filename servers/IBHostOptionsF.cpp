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

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

QString NormalPort(const QByteArray& port)
{
    const QString text = QString::fromUtf8(port).trimmed();
    if (text.isEmpty() || text.compare(QStringLiteral("gds_db"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("3050");
    return text;
}

} // namespace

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

TfmIBRegHostOptions::TfmIBRegHostOptions(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmIBRegHostOptions"));
    setWindowTitle(QStringLiteral("Host Registration Info"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    tvCategories = new QListWidget(this);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setFixedWidth(150);
    pcPages = new QStackedWidget(this);
    body->addWidget(tvCategories);
    body->addWidget(pcPages, 1);
    layout->addLayout(body, 1);

    tsConnection = new QWidget;
    tsConnection->setObjectName(QStringLiteral("tsConnection"));
    auto* connection = new QVBoxLayout(tsConnection);
    frmConnect = new TIFConnectFrame(tsConnection);
    connection->addWidget(frmConnect);
    auto* laUtilities = new QLabel(QStringLiteral("Pat&h to database utilites"), tsConnection);
    edUtilites = new QLineEdit(tsConnection);
    edUtilites->setObjectName(QStringLiteral("edUtilites"));
    laUtilities->setBuddy(edUtilites);
    connection->addWidget(laUtilities);
    connection->addWidget(edUtilites);

    tsOptions = new QWidget;
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    auto* options = new QVBoxLayout(tsOptions);
    auto check = [](QWidget* page, const char* name, const QString& text) {
        auto* box = new QCheckBox(text, page);
        box->setObjectName(QLatin1String(name));
        page->layout()->addWidget(box);
        return box;
    };
    chLoginPrompt = check(tsOptions, "chLoginPrompt", QStringLiteral("Login &prompt before connection"));
    chAutoConnect = check(tsOptions, "chAutoConnect", QStringLiteral("Autoconnect at &startup"));
    cbDbToHostConnecting = check(tsOptions, "cbDbToHostConnecting",
                                 QStringLiteral("Connect to the host automatically when connecting "
                                                "to any of its databases"));
    cbDontShowLibraryWarnings = check(tsOptions, "cbDontShowLibraryWarnings",
                                      QStringLiteral("Don't show client library warnings"));
    options->addStretch();

    tsSSHTunneling = new QWidget;
    tsSSHTunneling->setObjectName(QStringLiteral("tsSSHTunneling"));
    auto* ssh = new QVBoxLayout(tsSSHTunneling);
    cbSSHTunneling = check(tsSSHTunneling, "cbSSHTunneling",
                           QStringLiteral("Connect through the Secure SHell (&SSH) tunnel"));
    frmConnectSSH = new TConnectSSHFrame(tsSSHTunneling);
    ssh->addWidget(frmConnectSSH);
    auto* note = new QLabel(QStringLiteral("Note: You can connect through the SSH tunnel only when "
                                           "you use TCP/IP network protocol.\r\nThe SSH tunnel will "
                                           "be disabled  when you select another protocol."),
                            tsSSHTunneling);
    note->setObjectName(QStringLiteral("laSSHNote"));
    note->setWordWrap(true);
    ssh->addWidget(note);
    ssh->addStretch();

    for (auto [page, caption] : {std::pair{tsConnection, "Connection"}, std::pair{tsOptions, "Options"},
                                 std::pair{tsSSHTunneling, "SSH Tunneling"}}) {
        pcPages->addWidget(page);
        tvCategories->addItem(QString::fromLatin1(caption));
    }
    connect(tvCategories, &QListWidget::currentRowChanged, pcPages, &QStackedWidget::setCurrentIndex);
    tvCategories->setCurrentRow(0);

    auto* buttons = new QHBoxLayout;
    buTestConnect = new QPushButton(QStringLiteral("Test Connection"), this);
    buTestConnect->setObjectName(QStringLiteral("buTestConnect"));
    buOK = new QPushButton(QStringLiteral("OK"), this);
    buOK->setObjectName(QStringLiteral("buOK"));
    buOK->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buttons->addWidget(buTestConnect);
    buttons->addStretch();
    buttons->addWidget(buOK);
    buttons->addWidget(buCancel);
    layout->addLayout(buttons);
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buTestConnect, &QPushButton::clicked, this, [this] { frmConnect->TestConnection(); });

    frmConnectSSH->InitDefaults();
    frmConnectSSH->OnChange = [this](QObject*) { UpdateActions(); };
    connect(cbSSHTunneling, &QCheckBox::toggled, this, [this](bool on) {
        frmConnectSSH->setEnabled(on);
        frmConnectSSH->UpdateEnabledState();
        UpdateActions();
    });
    frmConnectSSH->setEnabled(false);
    frmConnect->SetDefaultsQuiet();
    frmConnect->SSHFrame = frmConnectSSH;
    frmConnect->OnChange = [this](QObject*, QObject*) { edUtilitesPropertiesChange(); };
    frmConnect->OnServerVersionChange = [this](const QString& text, int, double) {
        ServerVersionChange(text);
    };
    connect(edUtilites, &QLineEdit::textChanged, this, [this] { edUtilitesPropertiesChange(); });
}

bool TfmIBRegHostOptions::CanSave() const
{
    return frmConnect->IsValid() && (!cbSSHTunneling->isChecked() || frmConnectSSH->IsValid());
}

void TfmIBRegHostOptions::UpdateActions()
{
    buTestConnect->setEnabled(CanSave() && frmConnect->GetProtocol() != Embedded);
    buOK->setEnabled(CanSave());
}

void TfmIBRegHostOptions::edUtilitesPropertiesChange()
{
    const bool tcp = frmConnect->GetProtocol() == TCP;
    if (!tcp)
        cbSSHTunneling->setChecked(false);
    cbSSHTunneling->setEnabled(tcp);
    const bool embedded = frmConnect->GetProtocol() == Embedded;
    for (QCheckBox* box : {chLoginPrompt, chAutoConnect, cbDbToHostConnecting})
        box->setEnabled(!embedded);
    UpdateActions();
}

void TfmIBRegHostOptions::ServerVersionChange(const QString& serverString)
{
    setWindowTitle(serverString.isEmpty()
                       ? LocalizeMessage(QStringLiteral("sRegHostInfo"), QStringLiteral("Host Registration Info"))
                       : LocalizeMessage(QStringLiteral("sRegHostInfoWithServInfo"),
                                         QStringLiteral("Host Registration Info - [%s]"))
                             .replace(QStringLiteral("%s"), serverString));
    edUtilites->setText(frmConnect->BinDirectory);
}

void SaveHostOptions(const THostOptionControls& c, TIFHost* host)
{
    if (!host)
        return;
    host->SetUseSSH(c.UseSSH->isChecked());
    c.SSHFrame->SaveToParams(host);
    c.ConnectFrame->SaveToHost(host);
    host->StorePasswords = !host->GetPassword().isEmpty();
    host->LoginPrompt = c.LoginPrompt->isChecked();
    host->AutoConnect = c.AutoConnect->isChecked();
    host->ConnectWithDatabase = c.DbToHostConnecting->isChecked();
    host->SetLibraryWarnings(!c.DontShowLibraryWarnings->isChecked());
    host->BinDirectory = c.Utilities->text();
    if (host->GetProtocol() == Embedded) {
        host->StorePasswords = true;
        host->LoginPrompt = false;
    }
}

void LoadHostOptions(const THostOptionControls& c, TIFHost* host)
{
    if (!host)
        return;
    c.UseSSH->setChecked(host->IsSSHConnection());
    c.SSHFrame->LoadFromParams(host);
    c.ConnectFrame->LoadFromHost(host);
    c.LoginPrompt->setChecked(host->LoginPrompt);
    c.AutoConnect->setChecked(host->AutoConnect);
    c.DontShowLibraryWarnings->setChecked(!host->GetLibraryWarnings());
    c.DbToHostConnecting->setChecked(host->ConnectWithDatabase);
    c.Utilities->setText(host->BinDirectory);
}

THostOptionControls TfmIBRegHostOptions::OptionControls() const
{
    return {cbSSHTunneling, frmConnectSSH, frmConnect, chLoginPrompt, chAutoConnect,
            cbDbToHostConnecting, cbDontShowLibraryWarnings, edUtilites};
}

void TfmIBRegHostOptions::LoadFromHost(TIFHost* host)
{
    if (!host)
        return;
    LoadHostOptions(OptionControls(), host);
    edUtilitesPropertiesChange();
    ServerVersionChange(frmConnect->ServerString);
    edUtilites->setText(host->BinDirectory);
}

void TfmIBRegHostOptions::SaveToHost(TIFHost* host)
{
    SaveHostOptions(OptionControls(), host);
}

bool TfmIBRegHostOptions::CheckUniqueHost()
{
    const int kind = cbSSHTunneling->isChecked() ? 1 : 0;
    const QString name = frmConnect->GetHostName();
    const QString port = frmConnect->GetPort();
    TIFHosts* hosts = EditedHost ? qobject_cast<TIFHosts*>(EditedHost->parent()) : nullptr;
    if (!hosts)
        hosts = RegisteredHosts();
    TIFHost* found = hosts ? hosts->FindHost(name.toUtf8(), port.toUtf8(), TDBConnectionType(kind))
                           : nullptr;
    if (!found || found == EditedHost)
        return true;
    InformationMessage(LocalizeString(QStringLiteral("sHostAlreadyExistsFmt"),
                                      QStringLiteral("Host '%s' already exists!"))
                           .replace(QStringLiteral("%s"), FormatHostName(name, port, kind)));
    return false;
}

bool TfmIBRegHostOptions::NeedsReconnect()
{
    if (!EditedHost)
        return false;
    bool active = EditedHost->GetConnected();
    if (!active && dmGlobal() && dmGlobal()->GetDatabases()) {
        TMetaDatabases* databases = dmGlobal()->GetDatabases();
        for (int32_t i = 0; i < databases->Count() && !active; ++i) {
            TMetaDatabase* db = databases->GetItem(i);
            active = db->GetHost() == EditedHost->GetName() && db->GetConnected();
        }
    }
    if (!active)
        return false;
    TIFHost scratch;
    SaveToHost(&scratch);
    return HostConnectionDiffers(EditedHost, &scratch);
}

bool TfmIBRegHostOptions::CloseQuery()
{
    Reconnect = false;
    if (!EditedHost)
        return CheckUniqueHost();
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
            if (!db || db->GetHost() != EditedHost->GetName() || db->GetPort() != EditedHost->GetPort())
                continue;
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

void TfmIBRegHostOptions::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!CloseQuery())
            return;
        frmConnect->SaveHistory();
        frmConnectSSH->SaveHistory();
    }
    frmConnect->StopIdentification();
    TBaseForm::done(result);
}

int TfmIBRegHostOptions::exec()
{
    if (EditedHost || FInExec)
        return TBaseForm::exec();
    TIFHosts* hosts = RegisteredHosts();
    const QString name = property("HostName").toString();
    TIFHost* host = nullptr;
    for (int32_t i = 0; hosts && i < hosts->Count() && !host; ++i)
        if (QString::fromUtf8(hosts->GetItem(i)->GetName()).compare(name, Qt::CaseInsensitive) == 0)
            host = hosts->GetItem(i);
    if (!host)
        return QDialog::Rejected;
    FInExec = true;
    EditedHost = host;
    LoadFromHost(host);
    const bool acquired = host->AcquireSync();
    const int result = TBaseForm::exec();
    if (acquired)
        host->ReleaseSync();
    FInExec = false;
    if (result != QDialog::Accepted)
        return result;
    if (Reconnect) {
        IExplorerWindow* explorer = GetExplorerWindow();
        if (explorer && !explorer->DisconnectHost(QString::fromUtf8(host->GetName())))
            return QDialog::Rejected;
    }
    SaveToHost(host);
    if (dmGlobal())
        dmGlobal()->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    return result;
}

bool ShowHostRegistrationDialog(TIFHost* host, bool& reconnect)
{
    reconnect = false;
    if (!host)
        return false;
    auto* dialog = CreateForm<TfmIBRegHostOptions>();
    std::unique_ptr<TfmIBRegHostOptions> owner(dialog);
    dialog->EditedHost = host;
    dialog->LoadFromHost(host);
    const bool acquired = host->AcquireSync();
    const int result = dialog->exec();
    if (acquired)
        host->ReleaseSync();
    if (result != QDialog::Accepted)
        return false;
    reconnect = dialog->Reconnect;
    if (reconnect) {
        IExplorerWindow* explorer = GetExplorerWindow();
        if (explorer && !explorer->DisconnectHost(QString::fromUtf8(host->GetName())))
            return false;
    }
    dialog->SaveToHost(host);
    return true;
}

} // namespace harlock
