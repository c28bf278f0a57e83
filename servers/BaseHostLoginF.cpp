/*
 * Asks for the user name, password and tunnel settings of a host and can try the login before they
 * are kept. Execute fills the form from a host, runs the dialog and writes the form back on OK;
 * after Cancel the host is as it was. IsInputValid decides whether OK and Test Connection are
 * open, and UpdateActions asks it again when the input changes. A test copies plain values into a
 * worker thread and ends in TestFinished on the GUI thread. InstallHostLoginCreator makes the
 * dialog reachable through a creator and two callbacks.
 */
#include "servers/BaseHostLoginF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/servers/TunnelClasses.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibServices.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/LoadConnectInfoFm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Attach is the actual test: it throws when the login fails, and the exception travels to the
// caller. Detach follows at once because nothing is asked of the service.
void ServiceManagerLogin(const QString& server, const QByteArray& user, const QByteArray& password)
{
    TFIBCustomService service;
    service.SetProtocol(TCP);
    service.SetServerName(server);
    service.SetParams({QStringLiteral("user_name=") + QString::fromUtf8(user),
                       QStringLiteral("password=") + QString::fromUtf8(password)});
    service.Attach();
    service.Detach();
}

// A database error goes through the server's connection-error display.
void ShowDatabaseError(const Exception& failure)
{
    // Without a server object the plain error box has to do, so the user still sees the message.
    if (TBaseServer* server = GetBaseServer())
        server->ShowHostConnectError(failure, {});
    else
        ErrorMessage(failure.Message());
}

} // namespace

// Returns a reference to one function-local object, so assigning to the result replaces the probe
// for later tests.
THostLoginProbe& HostLoginProbe()
{
    static THostLoginProbe probe = ServiceManagerLogin;
    return probe;
}

// Builds both tunnel tabs in any case. Which of them the host class supports is settled in
// FormCreate, because CreateHost is virtual and a call from this constructor would not reach an
// override.
TfmBaseHostLogin::TfmBaseHostLogin(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseHostLogin"));
    setWindowTitle(QStringLiteral("Host Login"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    laHost = new QLabel(QStringLiteral("Host"), this);
    laHostName = Named("laHostName", new QLabel(this));
    form->addRow(laHost, laHostName);
    edUserName = Named("edUserName", new QLineEdit(this));
    auto* laUserName = new QLabel(QStringLiteral("&User name"), this);
    laUserName->setBuddy(edUserName);
    form->addRow(laUserName, edUserName);
    edPassword = Named("edPassword", new QLineEdit(this));
    edPassword->setEchoMode(QLineEdit::Password);
    auto* laPassword = new QLabel(QStringLiteral("Pa&ssword"), this);
    laPassword->setBuddy(edPassword);
    form->addRow(laPassword, edPassword);
    outer->addLayout(form);

    pcTunnels = Named("pcTunnels", new QTabWidget(this));
    tsSSH = new QWidget;
    tsSSH->setObjectName(QStringLiteral("tsSSH"));
    auto* sshLayout = new QVBoxLayout(tsSSH);
    cbSSHTunneling = Named(
        "cbSSHTunneling",
        new QCheckBox(QStringLiteral("Connect through the Secure SHell (&SSH) tunnel"), tsSSH));
    frmConnectSSH = CreateForm<TConnectSSHFrame>(tsSSH);
    sshLayout->addWidget(cbSSHTunneling);
    sshLayout->addWidget(frmConnectSSH);
    pcTunnels->addTab(tsSSH, QStringLiteral("SSH Tunneling"));
    tsHTTP = new QWidget;
    tsHTTP->setObjectName(QStringLiteral("tsHTTP"));
    auto* httpLayout = new QVBoxLayout(tsHTTP);
    cbHTTPTunneling =
        Named("cbHTTPTunneling",
              new QCheckBox(QStringLiteral("Connect through the HTTP tunnel"), tsHTTP));
    frmConnectHTTP = CreateForm<TConnectHTTPFrame>(tsHTTP);
    httpLayout->addWidget(cbHTTPTunneling);
    httpLayout->addWidget(frmConnectHTTP);
    pcTunnels->addTab(tsHTTP, QStringLiteral("HTTP Tunneling"));
    outer->addWidget(pcTunnels);

    auto* testRow = new QHBoxLayout;
    buTestConnect =
        Named("buTestConnect", new QPushButton(QStringLiteral("Test Connection"), this));
    testRow->addWidget(buTestConnect);
    testRow->addStretch();
    outer->addLayout(testRow);
    frmLoadConnectInfo = CreateForm<TLoadConnectInfoFrame>(this);
    outer->addWidget(frmLoadConnectInfo);

    const TDialogButtons buttons = AddDialogButtonRow(this, outer, true);
    buOK = buttons.OK;
    buCancel = buttons.Cancel;
    buHelp = buttons.Help;

    connect(buOK, &QPushButton::clicked, this, [this] {
        if (IsInputValid())
            accept();
    });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buTestConnect, &QPushButton::clicked, this, &TfmBaseHostLogin::aTestConnectExecute);
    connect(edUserName, &QLineEdit::textChanged, this, &TfmBaseHostLogin::UpdateActions);
    connect(cbSSHTunneling, &QCheckBox::toggled, this, &TfmBaseHostLogin::SSHTunnelingClick);
    connect(cbHTTPTunneling, &QCheckBox::toggled, this, &TfmBaseHostLogin::HTTPTunnelingClick);
    frmConnectSSH->OnChange = [this](QObject*) { UpdateActions(); };
    frmConnectHTTP->OnChange = [this](QObject*, QObject*) { UpdateActions(); };
}

TfmBaseHostLogin::~TfmBaseHostLogin() = default;

// Learns the supported tunnels by casting a throwaway host to the two tunnel interfaces. Both
// flags are set before the click handlers run, since these end in UpdateActions and IsInputValid
// reads the flags.
void TfmBaseHostLogin::FormCreate()
{
    TfmDialog::FormCreate();
    {
        const std::unique_ptr<THost> probe = CreateHost();
        SSHSupported = dynamic_cast<ISSHTunnel*>(probe.get()) != nullptr;
        HTTPSupported = dynamic_cast<IHTTPTunnel*>(probe.get()) != nullptr;
    }
    if (SSHSupported) {
        frmConnectSSH->InitDefaults();
        SSHTunnelingClick();
    }
    if (HTTPSupported) {
        frmConnectHTTP->InitDefaults();
        HTTPTunnelingClick();
    }
    pcTunnels->setTabVisible(pcTunnels->indexOf(tsSSH), SSHSupported);
    pcTunnels->setTabVisible(pcTunnels->indexOf(tsHTTP), HTTPSupported);
    if (SSHSupported) {
        pcTunnels->setCurrentWidget(tsSSH);
    } else if (HTTPSupported) {
        // HTTP is the one tab left here, so a tab bar would offer no choice.
        pcTunnels->tabBar()->hide();
        pcTunnels->setCurrentWidget(tsHTTP);
    } else {
        pcTunnels->hide();
    }
    UpdateActions();
}

std::unique_ptr<THost> TfmBaseHostLogin::CreateHost() const
{
    return std::make_unique<TIBHost>();
}

// GetHostPort and ApplyTestPort belong together: a subclass whose hosts have a port overrides
// both. With these versions PortText stays empty and a test uses the bare host name.
QString TfmBaseHostLogin::GetHostPort(THost*) const { return {}; }

void TfmBaseHostLogin::ApplyTestPort(THost*, const QString&) {}

// LoadFromHost must come first, as the menu is built from the HostNameText and PortText it sets.
// The tunnel histories are saved after OK alone, so cancelled input does not enter them.
bool TfmBaseHostLogin::Execute(THost* host)
{
    if (!host)
        return false;
    LoadFromHost(host);
    frmLoadConnectInfo->BuildMenu(FormatHostName(HostNameText, PortText, 0));
    frmLoadConnectInfo->OnSelectDatabase = [this](TLoadConnectInfoFrame*, TMetaDatabase* database) {
        LoadConnectInfoChosen(database);
    };
    if (exec() != QDialog::Accepted)
        return false;
    SaveToHost(host);
    if (SSHSupported)
        frmConnectSSH->SaveHistory();
    if (HTTPSupported)
        frmConnectHTTP->SaveHistory();
    return true;
}

// Also fills the form from the temporary host of LoadConnectInfoChosen, so it may run while the
// dialog is open. Setting the boxes fires their toggled handlers, which enable the frames.
void TfmBaseHostLogin::LoadFromHost(THost* host)
{
    if (!host)
        return;
    HostNameText = QString::fromUtf8(host->GetHostName());
    PortText = GetHostPort(host);
    laHostName->setText(FormatHostName(HostNameText, PortText, 0));
    edUserName->setText(QString::fromUtf8(host->GetUserName()));
    edPassword->setText(QString::fromUtf8(host->GetPassword()));
    if (auto* ssh = dynamic_cast<ISSHTunnel*>(host)) {
        cbSSHTunneling->setChecked(ssh->GetTunnelInUse());
        frmConnectSSH->LoadFromParams(ssh);
        if (cbSSHTunneling->isChecked())
            pcTunnels->setCurrentWidget(tsSSH);
    }
    // Comes after the SSH part, so a host whose HTTP tunnel is in use opens on the HTTP tab.
    if (auto* http = dynamic_cast<IHTTPTunnel*>(host)) {
        cbHTTPTunneling->setChecked(http->GetUseHTTP());
        frmConnectHTTP->LoadFromParams(http);
        if (cbHTTPTunneling->isChecked())
            pcTunnels->setCurrentWidget(tsHTTP);
    }
    UpdateActions();
}

// Serves the caller's host after OK and the throwaway host of a connection test. Host name and
// port are not written, and the user name goes in as typed, without the trimming that IsInputValid
// does for its check.
void TfmBaseHostLogin::SaveToHost(THost* host)
{
    if (!host)
        return;
    host->SetUserName(edUserName->text().toUtf8());
    host->SetPassword(edPassword->text().toUtf8());
    if (auto* ssh = dynamic_cast<ISSHTunnel*>(host)) {
        ssh->SetTunnelInUse(cbSSHTunneling->isChecked());
        frmConnectSSH->SaveToParams(ssh);
    }
    if (auto* http = dynamic_cast<IHTTPTunnel*>(host)) {
        http->SetUseHTTP(cbHTTPTunneling->isChecked());
        frmConnectHTTP->SaveToParams(http);
    }
}

// An empty password is accepted, a blank user name is not. With no tunnel ticked the last line
// yields true; with SSH ticked but its frame invalid and HTTP off it yields false.
bool TfmBaseHostLogin::IsInputValid() const
{
    if (edUserName->text().trimmed().isEmpty())
        return false;
    // A box counts only when its tunnel is supported, so one on a hidden tab cannot block OK.
    const bool ssh = SSHSupported && cbSSHTunneling->isChecked();
    const bool http = HTTPSupported && cbHTTPTunneling->isChecked();
    if (ssh && frmConnectSSH->IsValid())
        return true;
    if (http)
        return frmConnectHTTP->IsValid();
    return !ssh;
}

void TfmBaseHostLogin::UpdateActions()
{
    const bool valid = IsInputValid();
    buOK->setEnabled(valid);
    // One test at a time: the button stays closed while a worker runs, whatever is typed
    // meanwhile.
    buTestConnect->setEnabled(valid && !FTestRunning);
}

void TfmBaseHostLogin::SSHTunnelingClick()
{
    frmConnectSSH->setEnabled(cbSSHTunneling->isChecked());
    frmConnectSSH->UpdateEnabledState();
    UpdateActions();
}

// Ticking HTTP clears the SSH box. That fires SSHTunnelingClick in turn, which disables the SSH
// frame.
void TfmBaseHostLogin::HTTPTunnelingClick()
{
    frmConnectHTTP->setEnabled(cbHTTPTunneling->isChecked());
    if (cbHTTPTunneling->isChecked() && SSHSupported)
        cbSSHTunneling->setChecked(false);
    UpdateActions();
}

// Checks the conditions itself as well, because it is public and can be called without the button.
void TfmBaseHostLogin::aTestConnectExecute()
{
    if (FTestRunning || !IsInputValid())
        return;
    // The worker gets plain values: nothing of this window is touched off the GUI thread.
    const std::unique_ptr<THost> host = CreateHost();
    host->SetHostName(HostNameText.toUtf8());
    ApplyTestPort(host.get(), PortText);
    SaveToHost(host.get());
    host->SetLoginPrompt(false);
    // Host "db1" with port "3051" gives "db1/3051"; with no port it is just "db1".
    const QString server = PortText.isEmpty() ? HostNameText : HostNameText + QLatin1Char('/') + PortText;
    const QByteArray user = host->GetUserName();
    const QByteArray password = host->GetPassword();
    // A copy, so replacing the probe during a test does not touch the running one.
    const THostLoginProbe probe = HostLoginProbe();
    // Shared by the worker and the finished handler, so it outlives whichever ends first. The
    // worker writes it before finished is emitted, and the handler reads it afterwards.
    auto error = std::make_shared<std::exception_ptr>();
    // Everything is caught here, since an exception that leaves a thread's function would end the
    // program.
    QThread* worker = QThread::create([probe, server, user, password, error] {
        try {
            probe(server, user, password);
        } catch (...) {
            *error = std::current_exception();
        }
    });
    // The worker has no parent and deletes itself. The second connection has the dialog as its
    // context: TestFinished therefore runs on the GUI thread, and is not called at all once the
    // dialog is gone.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, error] { TestFinished(*error); });
    FTestRunning = true;
    buTestConnect->setText(Loc("sConnecting", "Connecting..."));
    UpdateActions();
    worker->start();
}

void TfmBaseHostLogin::TestFinished(std::exception_ptr error)
{
    // Cleared before UpdateActions, which would otherwise keep the test button closed, and before
    // a message box holds up this method.
    FTestRunning = false;
    buTestConnect->setText(QStringLiteral("Test Connection"));
    UpdateActions();
    if (!error) {
        InformationMessage(Loc("sConnected", "Connected!"));
        return;
    }
    // Rethrowing lets the catch clauses sort the stored error by type. The database errors must
    // stand before Exception, whose clause would take them first and bypass the server's display.
    try {
        std::rethrow_exception(error);
    } catch (const EFIBError& failure) {
        ShowDatabaseError(failure);
    } catch (const EDatabaseError& failure) {
        ShowDatabaseError(failure);
    } catch (const Exception& failure) {
        ErrorMessage(failure.Message());
    } catch (const std::exception& failure) {
        ErrorMessage(QString::fromUtf8(failure.what()));
    }
}

// Goes through a temporary host so that LoadFromHost can do the filling; HostNameText and PortText
// are replaced too. The host given to Execute stays unchanged until OK.
void TfmBaseHostLogin::LoadConnectInfoChosen(TMetaDatabase* database)
{
    if (!database)
        return;
    const std::unique_ptr<THost> host = CreateHost();
    database->AssignToHost(host.get());
    LoadFromHost(host.get());
}

void TfmBaseHostLogin::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    edUserName->selectAll();
    edUserName->setFocus();
}

// Prefers the class factory and falls back to the registered creator. No object, or one of another
// type, gives false without a dialog; the wrong object is deleted here.
bool ShowHostLogin(THost* host)
{
    QObject* made = nullptr;
    if (auto* factory = dynamic_cast<TBaseClassFactory*>(GetClassFactory()))
        made = factory->CreateHostLogin(GetMainForm());
    else if (const TFormCreator* creator = FindFormCreator(creators::kCreateHostLogin))
        made = (*creator)(GetMainForm());
    auto* dialog = qobject_cast<TfmBaseHostLogin*>(made);
    if (!dialog) {
        delete made;
        return false;
    }
    // Deletes the dialog on return, which is why the creator turns WA_DeleteOnClose off: closing
    // would otherwise delete it a second time.
    const std::unique_ptr<TfmBaseHostLogin> owned(dialog);
    return dialog->Execute(host);
}

void InstallHostLoginCreator()
{
    RegisterFormCreator(creators::kCreateHostLogin, [](QObject* owner) -> QObject* {
        auto* dialog = CreateForm<TfmBaseHostLogin>(qobject_cast<QWidget*>(owner));
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    });
    SetHostLoginRunner(ShowHostLogin);
    SetHostLoginCallback(ShowHostLogin);
}

// Undoes all three registrations of InstallHostLoginCreator; one added there needs its counterpart
// here.
void RemoveHostLoginCreator()
{
    UnregisterFormCreator(creators::kCreateHostLogin);
    SetHostLoginRunner({});
    SetHostLoginCallback({});
}

} // namespace harlock
