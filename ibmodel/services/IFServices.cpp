/*
 * Carries a server job from its connection settings to its end, either by running a console
 * utility or through the server's service manager. DoBeforeExecute opens the tunnel and the
 * attachment and may shut the database down, Execute picks one of the two ways, and DoAfterExecute
 * brings the database online and closes the connection. Settings are kept in the service and
 * passed on to its component, whose server name joins host and port. Services bound to a database
 * can also end a running job by deleting its attachment. The configuration service does single
 * gfix-like changes and is what the other services use for shutdown and online.
 */
#include "ibmodel/services/IFServices.h"

#include "foundation/util/BaseTools.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibSQLMonitor.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibQuery.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace harlock {

namespace {

QString Wide(const QByteArray& text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Writes nothing unless a monitor hook exists, is enabled and wants service messages.
void WriteServiceMonitorLine(const QString& text)
{
    auto* hook = MonitorHook();
    if (hook && hook->Enabled && hook->IsFlagWanted(tfServiceMessage))
        hook->WriteSQLData(text, tfServiceMessage);
}

void WriteServiceErrorToMonitor(const QString& text, const Exception& error)
{
    // Errors are passed on without the enabled and flag tests that ordinary lines go through; the
    // null stands for the sender, as this variant knows no component.
    if (auto* hook = MonitorHook())
        hook->SQLError(nullptr, text, tfServiceMessage, error);
}

// Produces "name=value" lines of the form that ParamValue reads. The user line is written even for
// an empty login, while password and role are left out when empty. A null database, or one of
// another class, gives an empty list.
QStringList DatabaseParamLines(TMetaDatabase* database)
{
    QStringList lines;
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return lines;
    lines << QStringLiteral("user_name=") + QString::fromUtf8(db->GetLogin());
    if (!db->GetPassword().isEmpty())
        lines << QStringLiteral("password=") + QString::fromUtf8(db->GetPassword());
    if (!db->GetRole().isEmpty())
        lines << QStringLiteral("sql_role_name=") + QString::fromUtf8(db->GetRole());
    return lines;
}

// Names the service's component as the sender and its title as the text, so the title should be
// set before the job runs.
void WriteServiceFailureToMonitor(TIFBaseService* service, const Exception& error)
{
    if (auto* hook = MonitorHook())
        hook->SQLError(service->GetServiceComponent(), service->Title(), tfServiceMessage, error);
}

// ---------------------------------------------------------------- lines

void TLineAssembler::Add(const QString& chunk)
{
    // What was pending holds no line feed: only the new piece is looked through.
    qsizetype from = 0;
    // The search starts at the join, so long unfinished lines are not scanned again with each
    // chunk. With "ab" pending and "c\r\nde" arriving, the search starts at 2, finds the line feed
    // at 4, reports "abc" and leaves "de" pending.
    const qsizetype search = FPending.size();
    FPending += chunk;
    for (;;) {
        const qsizetype nl = FPending.indexOf(QLatin1Char('\n'), std::max(from, search));
        if (nl < 0)
            break;
        QString line = FPending.mid(from, nl - from);
        // Cuts the carriage return of Windows line ends. One that arrives at the end of a chunk is
        // handled too, because the line is not cut before its line feed has come.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty() && OnLine)
            OnLine(line);
        from = nl + 1;
    }
    FPending.remove(0, from);
}

void TLineAssembler::Flush()
{
    // The rest is copied and the buffer cleared before the callback runs, so the same text cannot
    // be reported twice.
    const QString rest = FPending;
    FPending.clear();
    if (!rest.trimmed().isEmpty() && OnLine)
        OnLine(rest);
}

// ---------------------------------------------------------------- TProcessService

QString TProcessService::BinDirectory() const
{
    QString folder = FBinDirectory;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QLatin1Char('/');
    return folder;
}

QString TProcessService::UtilityPath() const
{
    const QString name = GetUtilityName();
    if (name.isEmpty())
        return {};
    const QString path = BinDirectory() + name;
    // Debian installs gstat under the name fbstat. That name is used just when gstat is missing
    // and fbstat exists; with neither present the gstat path is returned, and IsUtilityAvailable
    // then answers false.
    if (name == QLatin1String("gstat") && !QFileInfo(path).isFile()) {
        const QString debian = BinDirectory() + QStringLiteral("fbstat");
        if (QFileInfo(debian).isFile())
            return debian;
    }
    return path;
}

bool TProcessService::IsUtilityAvailable() const
{
    const QString path = UtilityPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString TProcessService::StoppedText() const
{
    return LookupText(QStringLiteral("sOperationStopped"),
                      QStringLiteral("The operation was stopped"));
}

void TProcessService::RaiseStopped()
{
    // Set before the throw, so that whoever handles the exception already finds the service marked
    // as stopped.
    Stopped = true;
    throw EServiceStopped(StoppedText());
}

void TProcessService::PostDetailLines(const QString& text)
{
    TLineAssembler lines;
    lines.OnLine = [this](const QString& line) { PostMessage(line, smDetail); };
    lines.Add(text);
    // Posts a last line that has no line feed; without this call it would be lost with the local
    // assembler.
    lines.Flush();
}

// Finds failures in the text a utility printed. The words are matched with their exact letter
// case, and "Failure: " is tried before "Error: " wherever they stand. The exception carries
// everything from the word to the end: "gfix x Error: no file" gives "Error: no file".
void TProcessService::ScanUtilityOutput(const QString& output, const TCoreService& source)
{
    // Tested first, because this code gets an explanation of its own instead of the utility's
    // text.
    if (output.contains(QLatin1String("SQLCODE:-901")))
        throw EServiceError(source.LookupText(
            QStringLiteral("sOldVersion"),
            QStringLiteral("Check the database version. If database was created on old version "
                           "server, try backup and restore it")));
    for (const char* word : {"Failure: ", "Error: "}) {
        const qsizetype at = output.indexOf(QLatin1String(word));
        if (at >= 0)
            throw EServiceError(output.mid(at).trimmed());
    }
}

// Runs the program with the subclass's command line and posts its output line by line while it
// works. A stop, a tool error and an error found in the text each leave as an exception, so the
// result message is posted after a clean pass through all three.
void TProcessService::RunUtility()
{
    const QString program = UtilityPath();
    const QStringList arguments = GetCommandLine();
    TLineAssembler lines;
    lines.OnLine = [this](const QString& line) { PostMessage(line, smDetail); };
    bool first = true;
    QString errorText;
    QString outputText;
    BeforeUtilityStart();
    try {
        RunConsoleTool(
            program, arguments, errorText, outputText,
            [&](const QString& text, int32_t) {
                // The echoed command line comes first, as a line of its own.
                if (first) {
                    first = false;
                    PostMessage(text, smDetail);
                    return;
                }
                lines.Add(text);
            },
            {}, ChecksExitCode(), [this] { return IsAborted(); });
    } catch (const EConsoleToolStopped&) {
        // Each way out flushes first, so the last unfinished line reaches the user before the
        // failure does.
        lines.Flush();
        // Subclasses get their chance to clean up before RaiseStopped throws, since nothing after
        // that line would run.
        AfterUtilityStopped();
        RaiseStopped();
    } catch (const EConsoleToolError& e) {
        lines.Flush();
        throw EServiceError(e.Message().trimmed());
    }
    lines.Flush();
    // Both streams are searched, as an error may have been printed without the tool call itself
    // failing.
    ScanUtilityOutput(outputText + errorText, *this);
    const QString result = GetResultMessage();
    if (!result.trimmed().isEmpty())
        PostMessage(result, smStepDone);
}

// ---------------------------------------------------------------- TIFBaseService

TIFBaseService::~TIFBaseService()
{
    // CloseTunnel does not go through GetServiceComponent. That matters here, because the derived
    // part with its component is already destroyed and virtual calls no longer reach it.
    CloseTunnel();
}

bool TIFBaseService::IsServiceRunning()
{
    TFIBCustomService* component = GetServiceComponent();
    return component && component->Active() && component->IsServiceRunning();
}

// Looks a value up by name, ignoring letter case and blanks around the name. The first match wins,
// and the line is split at its first equals sign, so "password=a=b" gives "a=b". A missing name
// and an empty value both give an empty string.
QString TIFBaseService::ParamValue(const QString& name) const
{
    for (const QString& line : GetParams()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A position of 0 would mean a line without a name, so such lines are passed over.
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// A switch is left out together with its value when the value is empty; otherwise the utility
// would take the next argument as the value. The -sep pair is added just for callers that ask for
// it.
QStringList TIFBaseService::BuildAuthArgs(bool withEncryption) const
{
    QStringList args;
    const QString user = ParamValue(QStringLiteral("user_name"));
    if (!user.isEmpty())
        args << QStringLiteral("-user") << user;
    const QString password = ParamValue(QStringLiteral("password"));
    if (!password.isEmpty())
        args << QStringLiteral("-password") << password;
    const QString sep = ParamValue(QStringLiteral("sep"));
    if (withEncryption && !sep.isEmpty())
        args << QStringLiteral("-sep") << sep;
    return args;
}

bool TIFBaseService::UsesLocalUtility() const
{
    return UseLocalUtility && IsUtilityAvailable();
}

bool TIFBaseService::IsUtilityAvailable() const
{
    // Having the program is not enough here: without a bound database the service manager is used
    // even if UseLocalUtility is set.
    return TProcessService::IsUtilityAvailable() && Database;
}

void TIFBaseService::HandleServiceLine(const QString& line)
{
    if (line.trimmed().isEmpty())
        return;
    // The kind matters beyond display: RunNestedConfig picks its failure text from messages of
    // kind smError.
    const int32_t kind = line.contains(QLatin1String("ERROR:")) ? smError : smDetail;
    if (OnMessage)
        OnMessage(this, line, kind);
}

// Starts the job by the component's class. A component of another class starts nothing here, so
// its service has to override this method, as TIFConfigService does.
void TIFBaseService::StartService()
{
    TFIBCustomService* component = GetServiceComponent();
    if (auto* s = qobject_cast<TpFIBBackupService*>(component))
        s->ServiceStart();
    else if (auto* s = qobject_cast<TpFIBRestoreService*>(component))
        s->ServiceStart();
    else if (auto* s = qobject_cast<TpFIBValidationService*>(component))
        s->ServiceStart();
    else if (auto* s = qobject_cast<TpFIBStatisticalService*>(component))
        s->ServiceStart();
}

// Reads on until the job ends or the time is up, and returns false in the second case. Without an
// active component there is nothing to wait for, which counts as ended.
bool TIFBaseService::WaitForServiceEnd(int ms)
{
    TFIBCustomService* component = GetServiceComponent();
    if (!component || !component->Active())
        return true;
    // A negative time, such as the -1 from StopServiceJob, makes a timer that does not expire.
    QDeadlineTimer deadline(ms);
    return component->ReadOutput([&] { return deadline.hasExpired(); });
}

// The fallback for jobs that cannot be ended: it tells the user, waits without a limit and then
// raises the stop. TIFDBBasedService overrides it to end the job's attachment where possible.
void TIFBaseService::StopServiceJob()
{
    PostMessage(LookupText(QStringLiteral("sServiceCannotStop"),
                           QStringLiteral("The server cannot stop this job: it ends as "
                                          "interrupted when the server has finished it")),
                smDetail);
    WaitForServiceEnd(-1);
    RaiseStopped();
}

void TIFBaseService::ReadServiceOutput()
{
    TFIBCustomService* component = GetServiceComponent();
    if (!component)
        return;
    // False means the reading was broken off by a stop, not that the job failed.
    if (!component->ReadOutput([this] { return IsAborted(); }))
        StopServiceJob();
}

void TIFBaseService::RunThroughServiceManager()
{
    TFIBCustomService* component = GetServiceComponent();
    if (!component)
        return;
    // SetActive has usually attached the component already; attaching here covers a call without
    // it.
    if (!component->Active())
        component->Attach();
    StartService();
    // Returns normally also when a stop came too late and the job had finished by itself. The
    // result message below is then posted as for an undisturbed run.
    ReadServiceOutput();
    const QString result = GetResultMessage();
    if (!result.trimmed().isEmpty())
        PostMessage(result, smStepDone);
}

void TIFBaseService::Execute()
{
    TFIBCustomService* component = GetServiceComponent();
    // A handler that is already set is kept, such as the one TIFConfigService installs in its
    // constructor.
    if (component && !component->OnTextNotify)
        component->OnTextNotify = [this](TFIBCustomService*, const QString& line) {
            HandleServiceLine(line);
        };
    if (UsesLocalUtility())
        RunUtility();
    else
        RunThroughServiceManager();
}

int32_t TIFBaseService::GetProgressRange()
{
    // The shutdown and the online step each post one finished step, so each adds one: 3 without
    // them, 5 with both.
    return 3 + (ShutdownBefore ? 1 : 0) + (BringOnlineAfter ? 1 : 0);
}

void TIFBaseService::OpenTunnel()
{
    if (!FTunnelInUse || FTunnelOpened)
        return;
    if (FSSHUseKeyFile && CheckSSHKey(this) && FSSHKeyPassphrase.isEmpty()) {
        FSSHKeyPassphrase = RequestSSHKeyPassphrase(this);
        if (FSSHKeyPassphrase.isEmpty())
            throw EServiceError(QStringLiteral("The tunnel's key needs its pass phrase"));
    }
    // The real host and port are saved before the fields are overwritten; CloseTunnel puts them
    // back. An empty port stands for 3050, the server's usual port.
    FTunnelTargetHost = FServerName.section(QLatin1Char('/'), 0, 0);
    FTunnelTargetPort = FPort.isEmpty() ? QStringLiteral("3050") : FPort;
    StartSSHForward(this, FTunnelTargetHost, FTunnelTargetPort);
    // Set after the forward has started, so a failed start leaves the flag off and the server
    // fields unchanged.
    FTunnelOpened = true;
    FServerName = QStringLiteral("127.0.0.1");
    FPort = QString::number(FSSHLocalPort);
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetServerName(BuildServerName());
}

void TIFBaseService::CloseTunnel()
{
    if (!FTunnelOpened)
        return;
    // Cleared first, so a second call, for example from the destructor after SetActive(false),
    // returns at once and does not release the port twice.
    FTunnelOpened = false;
    if (FSSHLocalPort)
        ReleaseSSHTunnel(FSSHLocalPort);
    FSSHLocalPort = 0;
    FServerName = FTunnelTargetHost;
    FPort = FTunnelTargetPort;
}

// Opening and closing are mirror images, and setting the present value again does nothing. FActive
// becomes true as the last step, so a failure on the way leaves the service inactive.
void TIFBaseService::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (value) {
        if (FProtocol == SPX || FProtocol == NamedPipe)
            throw EServiceError(
                LookupText(QStringLiteral("sProtocolNotSupported"),
                           QStringLiteral("The SPX and named pipe protocols are not supported")));
        // The switch to TCP must precede the tunnel, because OpenTunnel takes its target from the
        // server name that the switch sets.
        SwitchLocalToTCP();
        OpenTunnel();
        // A local utility makes its own connection, so the component is attached just for the
        // service manager way.
        if (!UsesLocalUtility())
            if (TFIBCustomService* component = GetServiceComponent())
                component->Attach();
        FActive = true;
        return;
    }
    FActive = false;
    std::exception_ptr failure;
    if (TFIBCustomService* component = GetServiceComponent()) {
        try {
            component->Detach();
        } catch (...) {
            // The failure is held back so that the tunnel is closed in any case, and is thrown
            // again afterwards.
            failure = std::current_exception();
        }
    }
    CloseTunnel();
    if (failure)
        std::rethrow_exception(failure);
}

void TIFBaseService::SetTitle(const QString& title)
{
    FTitle = title;
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetTitle(title);
}

void TIFBaseService::SetLibraryName(const QString& name)
{
    FLibraryName = name;
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetLibraryName(name);
}

void TIFBaseService::SetParams(const QStringList& lines)
{
    FParams = lines;
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetParams(lines);
}

void TIFBaseService::SetProtocol(uint8_t protocol)
{
    FProtocol = protocol;
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetProtocol(protocol);
}

void TIFBaseService::SetServerName(const QString& name)
{
    FServerName = name;
    // The component takes host and port as one string, so a change of either one sends the
    // combined name again.
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetServerName(BuildServerName());
}

void TIFBaseService::SetPort(const QString& port)
{
    FPort = port;
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetServerName(BuildServerName());
}

void TIFBaseService::SetRoot(const QString& root)
{
    FRoot = root;
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetRoot(root);
}

QString TIFBaseService::BuildServerName()
{
    QString name = FServerName;
    if (FProtocol == Local && FTCPAllowed)
        name = QStringLiteral("127.0.0.1");
    if (!FPort.isEmpty() && (FProtocol == TCP || FProtocol == Local))
        name += QLatin1Char('/') + FPort;
    return name;
}

// Turns a local connection into TCP to this computer where the host allows it; otherwise the
// protocol stays. The change is kept in the fields, so later calls see TCP and return at once.
void TIFBaseService::SwitchLocalToTCP()
{
    if (FProtocol != Local || !FTCPAllowed)
        return;
    FServerName = QStringLiteral("127.0.0.1");
    SetProtocol(TCP);
    if (TFIBCustomService* component = GetServiceComponent())
        component->SetServerName(BuildServerName());
}

// Gives, for example, "srv/3051:service_mgr"; an empty server name becomes localhost.
QString TIFBaseService::ServiceManagerName()
{
    const QString server = BuildServerName();
    return (server.isEmpty() ? QStringLiteral("localhost") : server) +
           QStringLiteral(":service_mgr");
}

QString TIFBaseService::HostConnectionString(const QString& path) const
{
    return BuildConnectionString(path, FServerName, FPort, false, TProtocol(FProtocol));
}

// Builds the two file arguments of a utility call, one being the database and the other a backup
// file. Which side gets the host prefix depends on who opens the files: through the service
// manager the server opens both, otherwise the utility opens the backup file itself.
QStringList TIFBaseService::BuildFileArgs(const QString& first, const QString& second,
                                          bool firstIsDatabase) const
{
    const bool local = FProtocol == Local || FProtocol == Embedded;
    QStringList args;
    if (UseServiceManager) {
        if (local)
            return {HostConnectionString(first), HostConnectionString(second)};
        // With -se the server is already named by its service manager, so the two paths follow
        // without a host prefix.
        if (FServiceAllowed)
            args << QStringLiteral("-se")
                 << const_cast<TIFBaseService*>(this)->ServiceManagerName();
        args << first << second;
        return args;
    }
    // The backup file is a file of this computer: any host prefix goes.
    auto localPath = [](const QString& text) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        // A drive letter ("C:\...") is no host prefix.
        if (colon > 1)
            return text.mid(colon + 1);
        return text;
    };
    if (firstIsDatabase)
        return {HostConnectionString(first), localPath(second)};
    return {localPath(first), HostConnectionString(second)};
}

bool TIFBaseService::IsLocalServer() const
{
    if (FProtocol == Local || FProtocol == Embedded)
        return true;
    const QString host = FServerName.section(QLatin1Char('/'), 0, 0).trimmed().toLower();
    return !FTunnelOpened &&
           (host.isEmpty() || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
            host == QLatin1String("::1"));
}

// Copies the tunnel settings and, depending on what the source is, the folder of the utilities. A
// source that is neither a host nor a service resets the folder; a null source changes nothing.
void TIFBaseService::AssignTunnelSettings(const ISSHTunnel* source)
{
    if (!source)
        return;
    CopyTunnelSettings(source);
    if (auto* host = dynamic_cast<const TIFHost*>(source))
        SetBinDirectory(host->BinDirectory);
    else if (auto* other = dynamic_cast<const TIFBaseService*>(source))
        SetBinDirectory(other->BinDirectory());
    else
        SetBinDirectory({});
}

// The local port is not copied, because it belongs to the tunnel that a service opens for itself.
void TIFBaseService::CopyTunnelSettings(const ISSHTunnel* source)
{
    FSSHLogin = source->GetSSHLogin();
    FSSHPassword = source->GetSSHPassword();
    FSSHHost = source->GetSSHHost();
    FSSHPort = source->GetSSHPort();
    FSSHKeyFile = source->GetSSHKeyFile();
    FSSHKeyPassphrase = source->GetSSHKeyPassphrase();
    FSSHUseKeyFile = source->GetSSHUseKeyFile();
    FTunnelInUse = source->GetTunnelInUse();
}

void TIFBaseService::SetHost(TIFHost* host)
{
    FHost = host;
    if (!host)
        return;
    FServiceAllowed = host->GetIsServiceAllowed();
    FTCPAllowed = host->GetIsTCPAllowed();
    // Protocol and TCP permission come before the port, since BuildServerName depends on both of
    // them.
    SetProtocol(host->GetProtocol());
    SetLibraryName(host->GetLibraryName());
    if (host->GetProtocol() == Embedded)
        SetRoot(host->GetRoot());
    // Stored directly, because SetPort on the next line sends host and port to the component
    // together. Calling SetServerName here would first send the new host with the old port.
    FServerName = Wide(host->GetName());
    SetPort(Wide(host->GetPort()));
    AssignTunnelSettings(host);
}

// Takes the connection settings from the database and the permissions and utility folder from its
// host, if one is found. With null, or a database of another class, the binding changes but the
// earlier connection settings stay.
void TIFBaseService::SetDatabase(TMetaDatabase* database)
{
    TProcessService::SetDatabase(database);
    auto* db = dynamic_cast<TIFDatabase*>(database);
    if (!db)
        return;
    TIFHost* host = FindDatabaseHost(db);
    if (host) {
        FServiceAllowed = host->GetIsServiceAllowed();
        FTCPAllowed = host->GetIsTCPAllowed();
    }
    SetProtocol(db->GetProtocol());
    SetLibraryName(Wide(db->GetLibraryName()));
    if (db->GetProtocol() == Embedded)
        SetRoot(host ? host->GetRoot() : db->Root());
    FServerName = Wide(db->GetHost());
    SetPort(Wide(db->GetPort()));
    if (host)
        AssignTunnelSettings(host);
    // A database may have a tunnel of its own; the bin folder is the host's.
    if (!host || (!FTunnelInUse && db->IsSSHConnection()))
        CopyTunnelSettings(db);
}

// Runs a shutdown or online change as a complete service of its own on the same database, with the
// same login lines. Its failure is turned into an exception, so the calling job ends instead of
// going on with the database in the wrong state.
void TIFBaseService::RunNestedConfig(uint8_t operation)
{
    TIFConfigService config;
    config.TextLookup = TextLookup;
    config.SetDatabase(Database);
    config.SetParams(GetParams());
    config.ShutdownMode = ShutdownMode;
    config.ShutdownWait = ShutdownWait;
    config.SetOperation(operation);
    QString failure;
    config.OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
        // A later error line replaces an earlier one, so the last one is reported; if there was
        // none, the title has to serve as the text.
        if (kind == smError)
            failure = text;
    };
    config.Run();
    if (!config.Success)
        throw EServiceError(failure.isEmpty() ? config.Title() : failure);
}

void TIFBaseService::DoBeforeExecute()
{
    TProcessService::DoBeforeExecute();
    // The connection comes first, so a server that cannot be reached fails the run before the
    // database is shut down.
    SetActive(true);
    if (ShutdownBefore && GetServiceComponent() && Database) {
        RunNestedConfig(TIFConfigService::coShutdown);
        PostMessage(LookupText(QStringLiteral("sShutdownComplete"),
                               QStringLiteral("Shutdown database complete")),
                    smStepDone);
    }
}

void TIFBaseService::DoAfterExecute()
{
    std::exception_ptr failure;
    if (BringOnlineAfter && GetServiceComponent() && Database) {
        try {
            RunNestedConfig(TIFConfigService::coOnline);
            PostMessage(LookupText(QStringLiteral("sBringOnlineComplete"),
                                   QStringLiteral("Bring online database complete")),
                        smStepDone);
        } catch (const EServiceError& e) {
            // The text is extended because the user must know that the database is still closed to
            // others, although the main job may have succeeded. The error is kept until the
            // connection has been closed.
            failure = std::make_exception_ptr(EServiceError(
                e.Message() + QStringLiteral("\n") +
                LookupText(QStringLiteral("sDatabaseStaysShutdown"),
                           QStringLiteral("The database stays shut down"))));
        }
    }
    if (FActive) {
        try {
            SetActive(false);
        } catch (...) {
            // The first failure wins: an error while closing does not hide the message about the
            // shut down database.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    TProcessService::DoAfterExecute();
}

// ---------------------------------------------------------------- TIFDBBasedService

TIFDBBasedService::~TIFDBBasedService() = default;

void TIFDBBasedService::SetDatabaseName(const QString& name)
{
    FDatabaseName = name;
    // Components that are not tied to one database have no name to receive, and the name is then
    // kept just in this service.
    if (auto* component = qobject_cast<TFIBDatabaseService*>(GetServiceComponent()))
        component->SetDatabaseName(name);
}

void TIFDBBasedService::SetDatabase(TMetaDatabase* database)
{
    TIFBaseService::SetDatabase(database);
    if (auto* db = dynamic_cast<TIFDatabase*>(database))
        SetDatabaseName(Wide(db->GetName()));
}

QString TIFDBBasedService::BuildDatabaseArg() const
{
    if (FDatabaseName.isEmpty())
        return {};
    return HostConnectionString(FDatabaseName);
}

// Prepares a connection of the service's own, apart from the one the bound database may hold. It
// is returned unopened and belongs to the caller; of the parameters it takes over user, password
// and role, as far as they have a value.
std::unique_ptr<TpFIBDatabase> TIFDBBasedService::PrivateAttachment() const
{
    auto db = std::make_unique<TpFIBDatabase>();
    db->SetLibraryName(LibraryName());
    db->SetDBName(BuildDatabaseArg());
    QStringList params;
    for (const char* name : {"user_name", "password", "sql_role_name"}) {
        const QString value = ParamValue(QLatin1String(name));
        if (!value.isEmpty())
            params << QLatin1String(name) + QLatin1Char('=') + value;
    }
    db->SetDBParams(params);
    return db;
}

std::unique_ptr<TFIBServerProbe> TIFDBBasedService::ServerProbe() const
{
    const std::unique_ptr<TpFIBDatabase> db = PrivateAttachment();
    return std::make_unique<TFIBServerProbe>(db.get());
}

namespace {

// Returns the first column of the first row, or -1 when there is no row. Each call uses a new
// transaction, which matters for the mon$ tables: within one transaction Firebird keeps showing
// the same picture of them.
int64_t QueryInt(TpFIBDatabase& db, const QString& sql)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                    QStringLiteral("rec_version"), QStringLiteral("nowait")});
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(sql);
    q.ExecQuery();
    const int64_t value = q.Eof() ? -1 : q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    return value;
}

} // namespace

// Notes the highest attachment id before the job starts, so that a later Stop can tell the job's
// attachment from older ones. It has to be called before ServiceStart. The watcher opens first and
// is therefore covered by the mark as well.
void TIFDBBasedService::MarkBeforeStart()
{
    FMark = -1;
    try {
        FWatcher = PrivateAttachment();
        FWatcher->Open();
        FMark = QueryInt(*FWatcher,
                         QStringLiteral("select max(mon$attachment_id) from mon$attachments"));
    } catch (const Exception&) {
        // Without the mark a Stop only waits for the job's end.
        FWatcher.reset();
    }
}

// Ends the attachments that the job has opened since the mark and returns how many were found; 0
// also stands for a missing watcher or mark. With a mark of 120, an attachment 121 can match,
// while 120 and below are left alone.
int TIFDBBasedService::KillJobAttachments()
{
    if (!FWatcher || FMark < 0)
        return 0;
    // Put in upper case to match the upper() in the query, with quotes doubled because the name
    // goes into the SQL text: "o'neil" becomes "O''NEIL".
    const QString user = LoginUser().trimmed().toUpper().replace(QLatin1Char('\''),
                                                                 QStringLiteral("''"));
    const QString where =
        QStringLiteral(" from mon$attachments where mon$attachment_id > %1 and "
                       "mon$attachment_id <> current_connection and mon$system_flag = 0 and "
                       "mon$remote_process is null and upper(trim(mon$user)) = '%2'")
            .arg(FMark)
            .arg(user);
    const int64_t count = QueryInt(*FWatcher, QStringLiteral("select count(*)") + where);
    if (count > 0) {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(FWatcher.get());
        tr.StartTransaction();
        // Deleting a row of mon$attachments makes Firebird end that attachment.
        FWatcher->ExecuteImmediate(QStringLiteral("delete") + where, &tr);
        tr.Commit();
        PostMessage(LookupText(QStringLiteral("sJobAttachmentEnded"),
                               QStringLiteral("The job's attachment was ended")),
                    smDetail);
    }
    return int(count);
}

void TIFDBBasedService::StopServiceJob()
{
    // Without a watcher, or with a job that holds the database alone, there is no attachment to
    // look for, so the base class waits for the end.
    if (!JobHoldsDatabaseShared() || !FWatcher) {
        TIFBaseService::StopServiceJob();
        return;
    }
    // The job may not have attached yet: try for a while.
    bool killed = false;
    bool running = true;
    // Tries for up to two seconds with pauses of 20 ms, and leaves early once an attachment was
    // ended or the job is no longer running.
    QDeadlineTimer deadline(2000);
    for (;;) {
        try {
            killed = KillJobAttachments() > 0;
            // After a hit the service is not asked any more; running false together with killed
            // false therefore means that the job ended by itself.
            running = !killed && IsServiceRunning();
        } catch (const Exception& e) {
            PostMessage(e.Message(), smDetail);
            break;
        }
        if (killed || !running || deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    try {
        WaitForServiceEnd(10000);
    } catch (const Exception&) {
        // The ended job's service answers with its failure.
    }
    // Released on both ways out, so that the watcher does not stay connected after the job.
    FWatcher.reset();
    // A job that ended by itself before the Stop reached it is done.
    if (!killed && !running)
        return;
    RaiseStopped();
}

// ---------------------------------------------------------------- TIFConfigService

TIFConfigService::TIFConfigService() : FComponent(std::make_unique<TpFIBConfigService>())
{
    // Installed here, so Execute finds a handler and leaves it. The handler uses this service,
    // which owns the component and so outlives it.
    FComponent->OnTextNotify = [this](TFIBCustomService*, const QString& line) {
        HandleServiceLine(line);
    };
}


void TIFConfigService::SetOperation(uint8_t operation)
{
    FOperation = operation;
    UpdateTitle();
}

void TIFConfigService::SetDatabase(TMetaDatabase* database)
{
    TIFDBBasedService::SetDatabase(database);
    // The alias is part of the title, so it is built again once the base class has bound the
    // database.
    UpdateTitle();
}

void TIFConfigService::UpdateTitle()
{
    struct TRow {
        const char* Id;
        const char* Head;
        const char* Tail;
    };
    // Indexed by FOperation, so the rows must stand in the order of the operation constants, and a
    // new operation needs its row here. The head is looked up by its id, while the tail is fixed
    // text.
    static const TRow rows[] = {
        {"sShutdownTitle", "Shutdown ", ""},
        {"sOnlineTitle", "Bring ", " online"},
        {"sShadowTitle", "Activate shadow for ", ""},
        {"sWriteModeTitle", "Set ", " asynchronous mode"},
        {"sDialectTitle", "Set ", " SQL dialect"},
        {"sBuffersTitle", "Set ", " page buffer size"},
        {"sAccessModeTitle", "Set ", " read only mode"},
        {"sReserveTitle", "Reserve space for ", ""},
        {"sSweepIntervalTitle", "Set ", " sweep interval"},
    };
    // An operation without a row keeps the earlier title; StartService is where it is refused.
    if (FOperation >= std::size(rows))
        return;
    const TRow& row = rows[FOperation];
    const QString alias = Database ? Wide(Database->GetAlias()) : QString();
    SetTitle(LookupText(QLatin1String(row.Id), QLatin1String(row.Head)) + QLatin1Char('"') +
             alias + QLatin1Char('"') + QLatin1String(row.Tail));
}

// Service manager counterpart of GetCommandLine: both read the same fields, so a new operation
// needs a case in each.
void TIFConfigService::StartService()
{
    TpFIBConfigService& c = *FComponent;
    switch (FOperation) {
    case coShutdown:
        c.ShutdownDatabase(ShutdownMode, ShutdownWait);
        break;
    case coOnline:
        c.BringDatabaseOnline();
        break;
    case coShadow:
        c.ActivateShadow();
        break;
    case coWriteMode:
        c.SetAsyncMode(AsyncMode);
        break;
    case coDialect:
        c.SetSQLDialect(SQLDialect);
        break;
    case coBuffers:
        c.SetPageBuffers(PageBuffers);
        break;
    case coAccessMode:
        c.SetReadOnly(ReadOnly);
        break;
    case coReserve:
        c.SetReserveSpace(ReserveSpace);
        break;
    case coSweepInterval:
        c.SetSweepInterval(SweepInterval);
        break;
    default:
        // Thrown before any request goes to the component, so an unknown operation changes nothing
        // on the server.
        throw EServiceError(QStringLiteral("Unknown configuration operation %1").arg(FOperation));
    }
}

QStringList TIFConfigService::GetCommandLine()
{
    QStringList args{BuildDatabaseArg()};
    args << BuildAuthArgs(false);
    switch (FOperation) {
    case coShutdown: {
        static const char* const modes[] = {"-force", "-tran", "-attach"};
        // Mode 1 with a wait of 30 gives "-shut -tran 30". The qMin keeps a mode above
        // smDenyAttachments from reading past the table; it is treated as -attach.
        args << QStringLiteral("-shut") << QLatin1String(modes[qMin<int>(ShutdownMode, smDenyAttachments)])
             << QString::number(ShutdownWait);
        break;
    }
    case coOnline:
        args << QStringLiteral("-online");
        break;
    case coShadow:
        args << QStringLiteral("-ac");
        break;
    case coWriteMode:
        args << QStringLiteral("-w") << (AsyncMode ? QStringLiteral("async") : QStringLiteral("sync"));
        break;
    case coDialect:
        args << QStringLiteral("-s") << QString::number(SQLDialect);
        break;
    case coBuffers:
        args << QStringLiteral("-b") << QString::number(PageBuffers);
        break;
    case coAccessMode:
        args << QStringLiteral("-mo")
             << (ReadOnly ? QStringLiteral("read_only") : QStringLiteral("read_write"));
        break;
    case coReserve:
        args << QStringLiteral("-use") << (ReserveSpace ? QStringLiteral("reserve") : QStringLiteral("full"));
        break;
    case coSweepInterval:
        args << QStringLiteral("-h") << QString::number(SweepInterval);
        break;
    default:
        break;
    }
    return args;
}

void TIFConfigService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    WriteServiceFailureToMonitor(this, error);
}

} // namespace harlock
