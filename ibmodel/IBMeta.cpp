/*
 * Takes a registered database from its stored settings to a live attachment and back. Settings
 * arrive through the setters or AssignSettings, DoConnect turns them into a connection string,
 * opens the attachment and lets ReadSetup fill what is known about the server, and DoDisconnect
 * takes it all down again. Login, password, role and character set are read from the connection's
 * parameters, which the controller's database holds. The catalogue reads share one query object,
 * FQuery, so a result must be used up before the next read starts. The collection and repository
 * classes at the end hold and find such databases, and CopyDatabaseForWorker makes a separate,
 * unconnected copy for another thread.
 */
#include "ibmodel/IBMeta.h"

#include "ibmodel/IBDataTypes.h"

#include "ibmodel/IBReports.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBSourceUtils.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/crypto/StoredPasswords.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBDataSets.h"
#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibEventAlerter.h"
#include "platform/fib/FibPerformance.h"
#include "platform/fib/FibQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace harlock {

// The one shared set of hooks is built on the first call and handed out by reference, so assigning
// to a member changes it for the whole program. DoConnect looks up ConnectError here at the moment
// a connection fails.
TIFModelHooks& IFModelHooks()
{
    static TIFModelHooks hooks;
    return hooks;
}

// The sink may stay empty: the alert callback in SetEventsRegistered tests it before each call. It
// is fetched anew for each alert, so a sink installed after the connection was made still receives
// events.
TIBEventSink& IBEventSink()
{
    static TIBEventSink sink;
    return sink;
}

namespace {

// Keys into the connection's parameter list. The getters and setters for login, password, role and
// character set use the same keys, so what they store is what the next connect sends.
const QString UserParam = QStringLiteral("user_name");
const QString PasswordParam = QStringLiteral("password");
const QString RoleParam = QStringLiteral("sql_role_name");
const QString CharsetParam = QStringLiteral("lc_ctype");

} // namespace

namespace {
QString Wide(const QByteArray& s)
{
    return QString::fromUtf8(s);
}
} // namespace

// Reads the first column of the first row over the second connection. The default text comes back
// when that connection or its transaction is not available, or when the query gives no row; a NULL
// column gives an empty text instead, so a caller can tell "no row" from "no value" by choosing a
// distinct default.
QString QueryTextOnSecondConnection(TIFDatabase* database, const QString& sql,
                                    const QString& defaultText)
{
    TConnectionController* controller = database ? database->Controller() : nullptr;
    TpFIBDatabase* second = controller ? controller->GetSecondDatabase() : nullptr;
    if (!second || !second->Connected() || !controller->GetSecondTransaction())
        return defaultText;
    TFIBQuery query;
    query.SetDatabase(second);
    query.SetTransaction(controller->GetSecondTransaction());
    query.SetSQLText(sql);
    query.ExecQuery();
    QString text = defaultText;
    if (!query.Eof() && query.FieldCount() > 0) {
        TFIBXSQLVAR& column = query.Fields(0);
        text = column.IsNull() ? QString()
                               : (column.IsBlob() ? QString::fromUtf8(column.AsBlob()) : column.AsString());
        // Trailing blanks off only: a leading blank belongs to the text.
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    query.Close();
    return text;
}

// A host entry matches only when name, port and connection type all agree. The name ignores case,
// and ports are compared by SamePorts rather than as plain text.
bool HostMatchesAddress(const TMetaHost* host, const TServerAddress& address)
{
    return host &&
           QString::fromUtf8(host->GetName())
                   .compare(QString::fromUtf8(address.HostName), Qt::CaseInsensitive) == 0 &&
           SamePorts(QString::fromUtf8(host->GetPort()), QString::fromUtf8(address.Port)) &&
           host->GetConnectionType() == address.ConnectionType;
}

TMetaHost* FindMatchingHost(const TMetaHosts* hosts, const TServerAddress& address)
{
    // An address without a host name matches no entry, so the result is null rather than a host
    // whose own name happens to be empty.
    if (!hosts || address.HostName.isEmpty())
        return nullptr;
    for (int32_t i = 0; i < hosts->Count(); ++i)
        if (HostMatchesAddress(hosts->GetItem(i), address))
            return hosts->GetItem(i);
    return nullptr;
}

// Two null pointers do not count as the same. The values are compared exactly, including case,
// because AssignSettings uses the answer to decide whether an open connection must be closed and
// opened again.
bool SameConnectionParams(const TIFDatabase* a, const TIFDatabase* b)
{
    return a && b && a->GetName() == b->GetName() && a->GetLogin() == b->GetLogin() &&
           a->GetPassword() == b->GetPassword() && a->GetRole() == b->GetRole() &&
           a->GetCharSet() == b->GetCharSet();
}

// The controller is made before the query, because the query is bound to the controller's database
// and transaction. The type sizes start with fixed defaults, so GetFieldTypeSize can answer before
// the first connect.
TIFDatabase::TIFDatabase(TCollection* collection) : TManagerDatabase(collection)
{
    FCompileSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FDescriptionSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FDeferredSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FController = std::make_unique<TConnectionController>(this);
    FEntityController = std::make_unique<TEntityController>(this);
    FDataTransactProps = GetTransactionParamLines(tpReadCommited);
    FMetaTransactProps = GetTransactionParamLines(tpReadCommited);
    FQuery = std::make_unique<TFIBQuery>();
    FQuery->SetRewriteSQL(false);
    FQuery->SetDatabase(FController->GetDatabase());
    FQuery->SetTransaction(FController->GetTransaction());
    InitFieldTypeSizes();
}

TIFDatabase::~TIFDatabase()
{
    // Nothing may leave a destructor as an exception, since that would end the program, so a
    // failing disconnect is dropped and the teardown goes on.
    try {
        if (GetConnected())
            Disconnect();
    } catch (...) {
    }
    // The query goes before the controller because it refers to the controller's database and
    // transaction.
    FreeCollections();
    FQuery.reset();
    FController.reset();
    // A disconnect that threw before reaching its own tunnel step leaves the local port set, and
    // the tunnel is released here instead.
    if (FSSHLocalPort)
        CloseSSHTunnel();
}

QByteArray TIFDatabase::GetEncryptedSSHPassword() const
{
    return EncryptStoredPassword(FSSHPassword.toUtf8());
}

// While the repository is loading, the decrypted password is parked and AfterLoad puts it in
// place. Outside loading it takes effect at once.
void TIFDatabase::SetEncryptedSSHPassword(const QByteArray& value)
{
    const QString password = QString::fromUtf8(DecryptStoredPassword(value));
    TMetaRepository* repository = GetRepository();
    if (repository && repository->IsLoading()) {
        FDeferredSSHPassword = password;
        FHasDeferredSSHPassword = true;
    } else {
        FSSHPassword = password;
    }
}

// With the login prompt switched on, the value is silently ignored and the previous one stays.
void TIFDatabase::SetEncryptionPassword(const QByteArray& value)
{
    if (!GetLoginPrompt())
        FEncryptionPassword = value;
}

// An empty password is passed through as empty in both directions, without going through the
// cipher, so "none set" survives storing and loading.
QByteArray TIFDatabase::GetEncryptionEncryptedPassword() const
{
    return FEncryptionPassword.isEmpty() ? QByteArray() : EncryptStoredPassword(FEncryptionPassword);
}

void TIFDatabase::SetEncryptionEncryptedPassword(const QByteArray& value)
{
    FEncryptionPassword = value.isEmpty() ? QByteArray() : DecryptStoredPassword(value);
}

// The parked password is moved over once, then the copy and its flag are cleared, so a later load
// without a password does not bring back the old one.
void TIFDatabase::AfterLoad()
{
    TManagerDatabase::AfterLoad();
    if (FHasDeferredSSHPassword) {
        FSSHPassword = FDeferredSSHPassword;
        FDeferredSSHPassword.clear();
        FHasDeferredSSHPassword = false;
    }
}

// Copies the settings of another database into this one, closing the connection first if login
// data or client library differ. It reopens only when the login data differed: a changed library
// alone leaves the database disconnected. A source that is not a TIFDatabase gives just the base
// class settings.
void TIFDatabase::AssignSettings(TMetaDatabase* database)
{
    auto* source = qobject_cast<TIFDatabase*>(database);
    bool reconnect = false;
    if (source && GetConnected()) {
        const bool sameParams = SameConnectionParams(this, source);
        if (!sameParams || source->GetLibraryName() != GetLibraryName()) {
            reconnect = !sameParams;
            Disconnect();
        }
    }
    // The copy sits in a lambda so that an exception in the middle can be caught below, the
    // connection closed above reopened, and the exception passed on.
    auto copy = [&] {
        TManagerDatabase::AssignSettings(database);
        if (!source)
            return;
        SetStorePasswords(source->StorePasswords());
        SetProtocol(source->GetProtocol());
        SetPort(source->GetPort());
        SetRole(source->GetRole());
        SetLibraryName(source->GetLibraryName());
        SetCharSet(source->GetCharSet());
        SetAutoCommit(source->GetAutoCommit());
        // The copied kind and version answer questions while this database is unconnected;
        // DoConnect resets both and asks the server itself.
        FServerKind = source->FServerKind;
        FServerVersion = source->FServerVersion;
        GetFIBDatabase()->SetSQLDialect(source->GetFIBDatabase()->SQLDialect());
        FQuoteReserved = source->FQuoteReserved;
        FCapitalizeNames = source->FCapitalizeNames;
        FSystemObjectOptions = source->FSystemObjectOptions;
        TrimCharFields = source->TrimCharFields;
        UseBoolean = source->UseBoolean;
        SetRequired = source->SetRequired;
        SetReadOnly = source->SetReadOnly;
        GetDefaults = source->GetDefaults;
        GetRecordCountBeforeHand = source->GetRecordCountBeforeHand;
        ProtectedEdit = source->ProtectedEdit;
        ExtractDirectory = source->ExtractDirectory;
        VCSProjectId = source->VCSProjectId;
        SupportIB6 = source->SupportIB6;
        EditTrSystemTables = source->EditTrSystemTables;
        ShowSystemTablesInPerf = source->ShowSystemTablesInPerf;
        FEncryptionPassword = source->FEncryptionPassword;
        SortByPrimaryKey = source->SortByPrimaryKey;
        DetectErroneousObjects = source->DetectErroneousObjects;
        QuickSaveEnabled = source->QuickSaveEnabled;
        QuickSavePeriod = source->QuickSavePeriod;
        DisconnectWithHost = source->DisconnectWithHost;
        SSHLoginPrompt = source->SSHLoginPrompt;
        FDataTransact = source->FDataTransact;
        // The parameter lines are copied along with their kind, without going through
        // SetDataTransact, which would build them afresh from the kind.
        FDataTransactProps = source->FDataTransactProps;
        FMetaTransact = source->FMetaTransact;
        FMetaTransactProps = source->FMetaTransactProps;
        FSSHHost = source->FSSHHost;
        FSSHPassword = source->FSSHPassword;
        FSSHLogin = source->FSSHLogin;
        FSSHKeyFile = source->FSSHKeyFile;
        FSSHUseKeyFile = source->FSSHUseKeyFile;
        FSSHPort = source->FSSHPort;
        FSSHKeyPassphrase = source->FSSHKeyPassphrase;
        FDefinitionOptions = source->FDefinitionOptions;
        FEvents = source->FEvents;
        DBConnectionType = source->DBConnectionType;
        // Kept for the reconnect below, which registers the events again.
        FEventsRegistered = (GetConnected() || reconnect) && source->FEventsRegistered;
    };
    try {
        copy();
    } catch (...) {
        if (reconnect)
            Connect();
        throw;
    }
    if (reconnect)
        Connect();
    // The copied names and flag take effect on the connection at once.
    if (source && GetConnected())
        SetEventsRegistered(FEventsRegistered);
}

// A database marked as created is made on the server here; otherwise the collected statements are
// applied. The base class commit follows in both cases, unless an exception ends the method first.
void TIFDatabase::Commit()
{
    const int32_t created = ModifyList().IndexOfKind(mkCreated);
    if (created >= 0) {
        // Makes a quoted SQL literal by doubling the quotes inside: O'Neil becomes 'O''Neil'.
        // Without the doubling, a quote in a user name or password would end the literal early.
        auto literal = [](const QByteArray& v) {
            return QLatin1Char('\'') +
                   QString::fromUtf8(v).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        };
        // Empty values leave their clause out altogether. CreateDatabaseFile puts these lines in
        // place of the connection's own parameters for the time of the create call.
        QStringList clauses;
        if (!GetLogin().isEmpty())
            clauses << QStringLiteral("USER ") + literal(GetLogin());
        if (!GetPassword().isEmpty())
            clauses << QStringLiteral("PASSWORD ") + literal(GetPassword());
        if (!GetCharSet().isEmpty())
            clauses << QStringLiteral("DEFAULT CHARACTER SET ") + QString::fromUtf8(GetCharSet());
        CreateDatabaseFile(clauses, GetFIBDatabase()->SQLDialect());
        // The mark is removed only after the file was created, so a failed creation throws with
        // the mark intact and the next Commit tries again.
        DeleteModificationAt(created);
    } else {
        ApplyCompileSequence();
    }
    TManagerDatabase::Commit();
}

void TIFDatabase::Rollback()
{
    FDescriptionSequence->Clear();
    FDeferredSequence->Clear();
    TManagerDatabase::Rollback();
}

void TIFDatabase::SetLastError(const EFIBError& error)
{
    FLastError.Message = error.Message();
    FLastError.SQLCode = error.SQLCode();
    FLastError.ErrorCode = error.IBErrorCode();
}

// ---- registration values that live in the connection's parameters

QByteArray TIFDatabase::GetLogin() const
{
    // The base class copy answers while there is no controller: before the constructor has made it
    // and after the destructor has reset it. SetLogin writes to both places for this reason, and
    // the password is handled the same way.
    if (!FController)
        return TManagerDatabase::GetLogin();
    return GetFIBDatabase()->DBParamByName(UserParam).toUtf8();
}
void TIFDatabase::SetLogin(const QByteArray& value)
{
    TManagerDatabase::SetLogin(value);
    if (FController)
        GetFIBDatabase()->SetDBParamByName(UserParam, Wide(value));
}
QByteArray TIFDatabase::GetPassword() const
{
    if (!FController)
        return TManagerDatabase::GetPassword();
    return GetFIBDatabase()->DBParamByName(PasswordParam).toUtf8();
}
void TIFDatabase::SetPassword(const QByteArray& value)
{
    TManagerDatabase::SetPassword(value);
    if (FController)
        GetFIBDatabase()->SetDBParamByName(PasswordParam, Wide(value));
}
// Role and character set have no fallback like the one for login and password, so these getters
// and setters need the controller to exist.
QByteArray TIFDatabase::GetRole() const
{
    return GetFIBDatabase()->DBParamByName(RoleParam).toUtf8();
}
void TIFDatabase::SetRole(const QByteArray& value)
{
    GetFIBDatabase()->SetDBParamByName(RoleParam, Wide(value));
}
QByteArray TIFDatabase::GetCharSet() const
{
    return GetFIBDatabase()->DBParamByName(CharsetParam).toUtf8();
}
void TIFDatabase::SetCharSet(const QByteArray& value)
{
    GetFIBDatabase()->SetDBParamByName(CharsetParam, Wide(value));
}

// Setting the kind already in force changes nothing, so parameter lines taken over by
// AssignSettings stay. A different kind replaces them with that kind's lines.
void TIFDatabase::SetDataTransact(int kind)
{
    if (kind == FDataTransact)
        return;
    FDataTransact = TEnvTransactKind(kind);
    FDataTransactProps = GetTransactionParamLines(FDataTransact);
}

void TIFDatabase::SetMetaTransact(int kind)
{
    if (kind == FMetaTransact)
        return;
    FMetaTransact = TEnvTransactKind(kind);
    FMetaTransactProps = GetTransactionParamLines(FMetaTransact);
}

QStringList TIFDatabase::DataTransactProps() const
{
    return GetTransactionParamLines(FDataTransact);
}
QStringList TIFDatabase::MetaTransactProps() const
{
    return GetTransactionParamLines(FMetaTransact);
}

// The option is a bit position from 0 to 7, so option 3 sets the flag with value 8. Other numbers
// are ignored here and read as off in HasSystemObjectOption.
void TIFDatabase::SetSystemObjectOption(int option, bool on)
{
    if (option < 0 || option > 7)
        return;
    const auto flag = TSystemObjectOption(1 << option);
    FSystemObjectOptions.setFlag(flag, on);
}

bool TIFDatabase::HasSystemObjectOption(int option) const
{
    if (option < 0 || option > 7)
        return false;
    return FSystemObjectOptions.testFlag(TSystemObjectOption(1 << option));
}

// Switching off falls back to a direct connection only from SSH; another connection type is left
// as it is.
void TIFDatabase::SetTunnelInUse(bool value)
{
    if (value)
        DBConnectionType = dbctSSH;
    else if (DBConnectionType == dbctSSH)
        DBConnectionType = dbctDirect;
}

// ---- connection state and brackets

TpFIBDatabase* TIFDatabase::GetFIBDatabase() const
{
    // Null once the controller is gone. The callers that may run without a controller, such as
    // GetConnected and CancelOperation, test for it.
    return FController ? FController->GetDatabase() : nullptr;
}
TFIBTransaction* TIFDatabase::GetInternalTransaction() const
{
    return FController ? FController->GetTransaction() : nullptr;
}
TpFIBDatabase* TIFDatabase::GetSecondDatabase() const
{
    return FController ? FController->GetSecondDatabase() : nullptr;
}
// A zero handle means no statement and gives false without asking the connection.
bool TIFDatabase::CancelOperation(uint32_t statementHandle, bool remember)
{
    TpFIBDatabase* db = GetFIBDatabase();
    return db && statementHandle && db->CancelStatement(statementHandle, remember);
}
bool TIFDatabase::GetConnected() const
{
    return GetFIBDatabase() && GetFIBDatabase()->Connected();
}
bool TIFDatabase::IsConnectionLost() const
{
    return FController && FController->IsConnectionLost();
}

bool TIFDatabase::HasConnectionError() const
{
    const int status = GetPingStatus(FConnectionError);
    return status != 0 && status != 6;
}

void TIFDatabase::OwnerConnect()
{
    Connect();
}
void TIFDatabase::OwnerDisconnect()
{
    Disconnect();
}

void TIFDatabase::AcquireConnection()
{
    if (FController)
        FController->Connect();
}
void TIFDatabase::ReleaseConnection()
{
    if (FController)
        FController->Disconnect();
}
bool TIFDatabase::StartTransaction(bool useDataParams)
{
    return FController && FController->StartTransaction(useDataParams);
}
void TIFDatabase::CommitTransaction(bool force)
{
    if (FController)
        FController->Commit(force);
}
void TIFDatabase::RollbackTransaction(bool force)
{
    if (FController)
        FController->Rollback(force);
}

// The body is in this source file rather than with the class, so code in other source files cannot
// instantiate it.
template <class F> void TIFDatabase::InBrackets(F&& f)
{
    InDatabaseBrackets(this, std::forward<F>(f));
}

// Runs a statement on the shared query inside the database brackets. With open set, the result
// stays open for the caller to read and close; otherwise it is closed at once. An empty statement
// does nothing, so a result left from before would remain.
void TIFDatabase::RunOnQuery(const QString& sql, bool open)
{
    if (sql.isEmpty())
        return;
    InBrackets([&] {
        try {
            if (!open && FQuery->Open())
                FQuery->Close();
            if (FQuery->Open())
                FQuery->Close();
            FQuery->SetSQLText(sql);
            FQuery->ExecQuery();
            if (!open)
                FQuery->Close();
        } catch (const Exception& e) {
            // When HandleError returns true the exception ends here and the query may not be open.
            // That is why the readers below test FQuery->Open() after OpenQuery instead of relying
            // on an exception. The plain rethrow keeps the original exception type.
            if (!FController->HandleError(sql, e.Message()))
                throw;
        }
    });
}

void TIFDatabase::OpenQuery(const QString& sql)
{
    RunOnQuery(sql, true);
}
void TIFDatabase::ExecuteSQL(const QString& sql)
{
    RunOnQuery(sql, false);
}

// ---- datasets

TpFIBDataSet* TIFDatabase::CreateDataSet(const QString& selectSQL)
{
    // The dataset takes a snapshot of the options, so later changes to this database's settings do
    // not reach it through this structure. The counter makes names distinct: at 4 the dataset is
    // called DbDS_4 and the next one DbDS_5.
    TIBDataSetSettings settings;
    settings.AutoCommit = GetAutoCommit();
    settings.TrimCharFields = TrimCharFields;
    settings.ProtectedEdit = ProtectedEdit;
    settings.UseBoolean = UseBoolean;
    settings.SetRequired = SetRequired;
    settings.SetReadOnly = SetReadOnly;
    settings.GetDefaults = GetDefaults;
    settings.GetRecordCountBeforeHand = GetRecordCountBeforeHand;
    return CreateIBDataSet(settings, GetFIBDatabase(), GetInternalTransaction(),
                           QStringLiteral("DbDS_%1").arg(FDataSetCounter++), selectSQL);
}

void TIFDatabase::FreeDataSet(TpFIBDataSet* dataSet)
{
    FreeIBDataSet(dataSet);
}

void TIFDatabase::SetEventsRegistered(bool value)
{
    // Offline the stored setting changes; it applies at the next connect. Connected, the
    // alerter follows the names and the flag, also when the flag stays as it was.
    FEventsRegistered = value;
    if (!GetConnected())
        return;
    if (value) {
        if (!FEventAlerter) {
            FEventAlerter = std::make_unique<TSIBfibEventAlerter>();
            FEventAlerter->SetDatabase(GetFIBDatabase());
            // The callback may hold a bare pointer to this database because the alerter is owned
            // by it. The alias goes out in square brackets, so events of a database called Sales
            // arrive as [Sales].
            FEventAlerter->OnEventAlert = [this](TSIBfibEventAlerter*, const QString& name,
                                                 int count) {
                if (const TIBEventSink& sink = IBEventSink())
                    sink(QLatin1Char('[') + QString::fromUtf8(GetAlias()) + QLatin1Char(']'), name,
                         count);
            };
        }
        ApplyEvents();
    } else {
        FEventAlerter.reset();
    }
}

// The names are handed over before the flag, so that registration starts from the current list.
// Without an alerter there is nothing to do; SetEventsRegistered makes one on a live connection.
void TIFDatabase::ApplyEvents()
{
    if (!FEventAlerter)
        return;
    FEventAlerter->SetEvents(FEvents);
    FEventAlerter->SetRegistered(FEventsRegistered);
}

TFIBPerformance* TIFDatabase::GetPerformance() const
{
    TpFIBDatabase* db = GetFIBDatabase();
    return db ? &db->Performance() : nullptr;
}

// ---- login

TIFAuthType TIFDatabase::GetAuthType() const
{
    // A registration without a user name counts as Windows authentication, which
    // IsLoginPromptNeeded takes as a reason not to ask.
    return GetLogin().isEmpty() ? atWin32 : atNormal;
}

// True when the user asked for a prompt, or when no password is stored. The embedded protocol is
// exempt from the second case, so an empty password there does not bring up a prompt.
bool TIFDatabase::GetLoginPromptSetting() const
{
    if (GetLoginPrompt())
        return true;
    return GetPassword().isEmpty() && FProtocol != Embedded;
}

bool TIFDatabase::IsLoginPromptNeeded() const
{
    if (!GetLoginPromptSetting())
        return false;
    const TIFAuthType auth = GetAuthType();
    if (auth == atWin32)
        return false;
    if (auth == atMixed)
        return !GetLogin().isEmpty();
    return true;
}

// Only a callback that returns false counts as a cancelled login. With no callback installed, or
// no prompt needed, the flag stays false and DoConnect carries on with the stored values.
void TIFDatabase::RunLoginPrompt()
{
    FLoginCancelled = false;
    const TDatabaseLoginCallback prompt = DatabaseLoginCallback();
    if (prompt && IsLoginPromptNeeded())
        FLoginCancelled = !prompt(this);
}

// Built from the registered host and port even when a tunnel is in use, so it identifies the
// registration. PutConnectionParams builds the string that is really used for connecting.
QString TIFDatabase::GetConnectString() const
{
    return BuildConnectionString(Wide(GetName()), Wide(GetHost()), Wide(FPort), false, FProtocol);
}

// ---- connecting

void TIFDatabase::ResetServerCaches()
{
    // These values mean "not read yet". GetServerVersion asks the server only while the version is
    // negative, GetServerKind only while the kind is 0, and OnDiskStructureVersion only while the
    // major number is negative.
    FServerVersion = -1.0;
    FServerKind = 0;
    FServerVersionString.clear();
    FServerPlatform = spUnknown;
    FLinger = -1;
    FOdsMajor = FOdsMinor = -1;
    FDefaultCharsetRead = false;
}

void TIFDatabase::PutConnectionParams()
{
    TpFIBDatabase* db = GetFIBDatabase();
    QString host = Wide(GetHost());
    QString port = Wide(FPort);
    // Through a tunnel the client talks to the local end, so host and port are replaced. The
    // tunnel must already be open, because FSSHLocalPort is 0 without one.
    if (IsSSHConnection()) {
        host = QStringLiteral("localhost");
        port = QString::number(FSSHLocalPort);
    }
    db->SetLibraryName(Wide(FLibraryName));
    // InterBase clients before 6.5 take no port in the connection string.
    TFIBClientLibrary* client = db->Client();
    // A library that could not be loaded is passed over here, and DoConnect reports it right
    // afterwards. The limit itself keeps its port: InterBase client 6.0 loses it, 6.5 does not.
    if (client && !client->LoadFailed()) {
        const QString clientText = client->ClientString();
        const uint8_t kind = GetServerKindFromName(clientText);
        if (kind == skInterBase && ParseServerVersionNumber(clientText, kind) < 6.5)
            port.clear();
    }
    db->SetDBName(BuildConnectionString(Wide(GetName()), host, port, false, FProtocol));
    if (FProtocol == Embedded && !FRoot.isEmpty())
        db->SetRoot(FRoot);
}

// Opens the tunnel to the registered host and port, replacing one that is still open. False means
// that a passphrase was needed and none was given; real failures come as exceptions.
bool TIFDatabase::OpenSSHTunnel()
{
    if (FProtocol != TCP)
        throw ESSHException(QStringLiteral("SSH Tunneling is available for TCP/IP protocol only!"));
    if (FSSHLocalPort)
        CloseSSHTunnel();
    // The passphrase is asked for only when a key file is in use, CheckSSHKey answers true for it,
    // and none is held from an earlier connect.
    if (FSSHUseKeyFile && CheckSSHKey(this) && FSSHKeyPassphrase.isEmpty()) {
        FSSHKeyPassphrase = RequestSSHKeyPassphrase(this);
        if (FSSHKeyPassphrase.isEmpty())
            return false;
    }
    try {
        StartSSHForward(this, Wide(GetHost()), Wide(FPort));
    } catch (const ESSHException&) {
        // The passphrase may be what made the start fail, so it is forgotten and the next attempt
        // asks again instead of failing the same way.
        FSSHKeyPassphrase.clear();
        throw;
    }
    return true;
}

// Can be called repeatedly: port 0 stands for no tunnel, and setting it keeps the same port from
// being released twice.
void TIFDatabase::CloseSSHTunnel()
{
    if (FSSHLocalPort)
        ReleaseSSHTunnel(FSSHLocalPort);
    FSSHLocalPort = 0;
}

// Opens the connection and reads the server setup as one unit: an exception in either leaves the
// database closed. It returns false for a cancelled login or passphrase request and for a failure
// that the ConnectError hook has taken over; other failures are thrown.
bool TIFDatabase::DoConnect()
{
    ResetServerCaches();
    if (GetConnected())
        Disconnect();
    TpFIBDatabase* db = GetFIBDatabase();
    db->SetUseLoginPrompt(false);
    db->SetWaitForRestoreConnect(2000);
    // The prompt may put a typed password into the parameters. After a failed attempt the earlier
    // one is put back, so a mistyped password is not kept.
    const QByteArray savedPassword = GetPassword();

    // The login prompt runs on the main thread; a worker that needs none (its copy holds
    // the login) does not wait for that thread, which may itself be waiting for the worker.
    QCoreApplication* app = QCoreApplication::instance();
    // On the main thread the prompt is called directly, since a blocking queued call to the
    // caller's own thread would deadlock. With no application object there is no thread to send it
    // to, so it also runs directly.
    if (!app || QThread::currentThread() == app->thread())
        RunLoginPrompt();
    else if (DatabaseLoginCallback() && IsLoginPromptNeeded())
        QMetaObject::invokeMethod(
            app, [this] { RunLoginPrompt(); }, Qt::BlockingQueuedConnection);
    else
        FLoginCancelled = false;
    if (FLoginCancelled)
        return false;

    ClearPingResult(FConnectionError);
    try {
        // The tunnel comes before PutConnectionParams, which writes the tunnel's local port into
        // the database name.
        if (IsSSHConnection() && !OpenSSHTunnel())
            return false;
        PutConnectionParams();
        GiveDatabaseLibraryWarning(this);
        // Checked ahead of Open so that a missing client library is reported with its own load
        // error code. If there is no client object at all, the code is 1.
        TFIBClientLibrary* client = db->Client();
        if (!client || client->LoadFailed())
            throw EAPICallException(Wide(FLibraryName), client ? client->LoadErrorCode() : 1);
        db->Open();
        FController->NotifyConnected();
        // From here on the connection uses the dialect of the database itself, whatever dialect
        // was set before. The setup reads depend on this, for instance in choosing which types to
        // ask for.
        db->SetSQLDialect(db->DBSQLDialect());
        // The stored setting could not act while offline; now that there is an attachment,
        // SetEventsRegistered can create the alerter.
        if (FEventsRegistered) {
            FEventsRegistered = false;
            SetEventsRegistered(true);
        }

        QElapsedTimer timer;
        timer.start();
        ReadSetup();
        FLastSetupMs = uint32_t(timer.elapsed());
        // The judgement rests on the times of the single reads together with the number of
        // relations, not on the total kept in FLastSetupMs.
        SetIsSlow(IsSlowSetup(FSetupReadMs, FRelationCount));
        return true;
    } catch (const Exception& e) {
        if (IsSSHConnection())
            CloseSSHTunnel();
        SetPassword(savedPassword);
        // The failure may come from the setup reads, when the attachment is already open. An error
        // while closing is dropped so that the first one is what gets reported.
        try {
            if (db->Connected())
                db->ForceClose();
        } catch (...) {
        }
        FController->NotifyDisconnected();
        FConnectionError.Message = e.Message();
        // An empty function stands in for the hook when errors are to be raised, so one test on
        // the handler covers both "raise them" and "no hook installed".
        static const std::function<void(QObject*, bool, QString&)> none;
        auto& handler = RaiseConnectErrors ? none : IFModelHooks().ConnectError;
        // Server errors carry SQL and engine codes; the other kinds are told apart by a flag or
        // the library's code. Without a handler, server errors go through RaiseServerError and the
        // rest are rethrown unchanged.
        if (auto* ib = dynamic_cast<const EFIBInterBaseError*>(&e)) {
            FConnectionError.SQLCode = ib->SQLCode();
            FConnectionError.ErrorCode = ib->IBErrorCode();
            if (!handler)
                RaiseServerError(*ib);
        } else {
            if (auto* api = dynamic_cast<const EAPICallException*>(&e))
                FConnectionError.ApiError = uint8_t(api->Code());
            else if (dynamic_cast<const ESSHException*>(&e))
                FConnectionError.SSHFailure = true;
            else if (dynamic_cast<const EPingException*>(&e))
                FConnectionError.OtherFailure = true;
            if (!handler)
                throw;
        }
        // The handler gets a copy of the message by reference, so what it changes there does not
        // alter the stored FConnectionError.
        QString text = FConnectionError.Message;
        handler(this, !IsConnectionLost(), text);
        return false;
    }
}

// Runs ten reads and records the time of each in the order they run. An exception from a read adds
// no entry and, unless caught on the way, makes the whole connect fail.
void TIFDatabase::ReadSetup()
{
    FSetupReadMs.clear();
    auto timed = [this](const std::function<void()>& read) {
        QElapsedTimer timer;
        timer.start();
        read();
        FSetupReadMs.append(uint32_t(timer.elapsed()));
    };
    // One outer pair of brackets spans all the reads, although each query also opens its own.
    InBrackets([&] {
        timed([this] { RefreshCharsets(); });
        timed([this] { RefreshDefaultCharset(); });
        timed([this] { ProbeProcedureParameters(); });
        timed([this] { ProbeFunctionArguments(); });
        timed([this] { RefreshFieldTypeSizes(); });
        timed([this] { RefreshDatabaseFiles(); });
        timed([this] { FRelationCount = QueryRelationCount(); });
        timed([this] { FLinger = ReadLinger(); });
        timed([this] {
            // What the explorer's information text shows without a round trip of its own.
            GetServerVersionString();
            try {
                TpFIBDatabase* fib = GetFIBDatabase();
                FOdsMajor = fib->ODSMajor();
                FOdsMinor = fib->ODSMinor();
            } catch (const std::exception&) {
                // Shown as unknown; the connection stands.
                FOdsMajor = FOdsMinor = -1;
            }
        });
        timed([this] { RefreshComment(); });
    });
}

void TIFDatabase::RefreshCharsets()
{
    FCharsets.clear();
    FCharsetIds.clear();
    OpenQuery(QStringLiteral("select cs.rdb$character_set_id, cs.rdb$character_set_name from "
                             "rdb$character_sets cs  order by cs.rdb$character_set_id"));
    if (FQuery->Open()) {
        while (!FQuery->Eof()) {
            // System table names come padded with blanks, so they are trimmed before being stored
            // and later compared.
            const QString name = FQuery->Fields(1).AsString().trimmed();
            FCharsetIds.append({name, FQuery->Fields(0).AsInteger()});
            FCharsets.append(name);
            FQuery->Next();
        }
        FQuery->Close();
    }
    // Reached both when the table gave no rows and when the query failed and HandleError took care
    // of it.
    if (FCharsetIds.isEmpty()) {
        // The server kind's built-in list.
        const bool firebird = GetServerKind() != skInterBase;
        // The built-in entries carry an index of their own, which is translated to the server's
        // id. Each kind other than InterBase, an unknown one included, uses the Firebird
        // numbering.
        for (const TCharSetEntry& entry : FillCharSetList(GetServerKind())) {
            FCharsetIds.append(
                {entry.Name, IBCharsetToServerId(TIBCharset(entry.Index), firebird)});
            FCharsets.append(entry.Name);
        }
    }
    // Only the names are sorted; FCharsetIds keeps the order in which it was filled. The same
    // position in the two lists therefore need not mean the same character set.
    FCharsets.sort();
}

void TIFDatabase::RefreshDefaultCharset()
{
    FDefaultCharset.clear();
    OpenQuery(QStringLiteral("select rdb$character_set_name from rdb$database"));
    if (FQuery->Open()) {
        if (!FQuery->Eof())
            FDefaultCharset = FQuery->Fields(0).AsString().trimmed();
        FQuery->Close();
    }
    // Set even when no name was found, so an empty default counts as read rather than as still
    // unknown.
    FDefaultCharsetRead = true;
}

// Finds out what the server's procedure parameters can do by looking for columns in the system
// table: a missing column gives an index below 0 and the feature counts as absent. FQuery is used
// directly, not through OpenQuery, so a failure here does not go to HandleError.
void TIFDatabase::ProbeProcedureParameters()
{
    FParamCollationSupported = false;
    FParamOfColumnSupported = false;
    try {
        InBrackets([&] {
            if (FQuery->Open())
                FQuery->Close();
            FQuery->SetSQLText(QStringLiteral("select * from rdb$procedure_parameters"));
            FQuery->ExecQuery();
            FParamCollationSupported = FQuery->FieldIndex(QStringLiteral("RDB$COLLATION_ID")) >= 0;
            FParamOfColumnSupported = FQuery->FieldIndex(QStringLiteral("RDB$RELATION_NAME")) >= 0;
            FQuery->Close();
            FParamDefaultSupported = IsFirebird2OrLater();
        });
    } catch (const Exception&) {
    }
}

// The same column test for function arguments. A failing query leaves the feature marked as not
// supported and does not disturb the connect.
void TIFDatabase::ProbeFunctionArguments()
{
    FArgOfColumnSupported = false;
    try {
        InBrackets([&] {
            if (FQuery->Open())
                FQuery->Close();
            FQuery->SetSQLText(QStringLiteral("select * from rdb$function_arguments"));
            FQuery->ExecQuery();
            FArgOfColumnSupported = FQuery->FieldIndex(QStringLiteral("RDB$RELATION_NAME")) >= 0;
            FQuery->Close();
        });
    } catch (const Exception&) {
    }
}

// Here the table itself is the test: if the query runs, the history is supported. ReadSetup does
// not call this probe, so the flag holds only the outcome of the last call.
bool TIFDatabase::ProbeBackupHistory()
{
    FBackupHistorySupported = false;
    try {
        InBrackets([&] {
            if (FQuery->Open())
                FQuery->Close();
            FQuery->SetSQLText(
                QStringLiteral("select * from rdb$backup_history order by rdb$timestamp"));
            FQuery->ExecQuery();
            FQuery->Close();
            FBackupHistorySupported = true;
        });
    } catch (const Exception&) {
        // The flag is set inside the brackets, so it has to be taken back if leaving them throws.
        FBackupHistorySupported = false;
    }
    return FBackupHistorySupported;
}

// Starting values used until a connection supplies real ones. Types not listed stay at 0, and
// types that the server does not deliver later keep the value given here.
void TIFDatabase::InitFieldTypeSizes()
{
    FFieldTypeSizes.fill(0);
    FFieldTypeSizes[ibftSmallint] = 2;
    FFieldTypeSizes[ibftInteger] = 4;
    FFieldTypeSizes[ibftFloat] = 8;
    FFieldTypeSizes[ibftDate] = 2;
    FFieldTypeSizes[ibftTime] = 2;
    FFieldTypeSizes[ibftDouble] = 8;
    FFieldTypeSizes[ibftTimeStamp] = 16;
    FFieldTypeSizes[ibftNumeric] = 8;
    FFieldTypeSizes[ibftDecimal] = 8;
    FFieldTypeSizes[ibftBoolean] = 2;
    FFieldTypeSizes[ibftInt64] = 8;
}

// A type outside the table gives 0, the same answer as for a type whose size is not known.
int TIFDatabase::GetFieldTypeSize(TIFFieldType type) const
{
    return type >= 0 && type < IBFieldTypeCount ? FFieldTypeSizes[type] : 0;
}

// Measures the sizes by casting constants to each type and reading the length the server describes
// for the column. A float, for example, comes back with length 4 and replaces the default of 8.
void TIFDatabase::RefreshFieldTypeSizes()
{
    const int dialect = GetSQLDialect();
    const int kind = GetServerKind();
    QString sql =
        QStringLiteral("select cast(0 as smallint), cast(0 as integer), cast(0 as float), "
                       "cast(0 as double precision), cast('01/01/01' as date)");
    // Types are added only where the server knows them, because a single unknown type name would
    // make the whole statement fail and no size would be read.
    if (dialect >= 2 && kind == skFirebird) {
        sql += QStringLiteral(", cast('00.00.00' as time), cast('01/01/01' as timestamp)");
        if (FServerKind != skInterBase && IsFirebird15OrLater())
            sql += QStringLiteral(", cast(0 as bigint)");
    }
    if (IsInterBase7OrLater())
        sql += QStringLiteral(", cast(false as boolean)");
    sql += QStringLiteral(" from rdb$database");
    OpenQuery(sql);
    if (!FQuery->Open())
        return;
    for (int i = 0; i < FQuery->FieldCount(); ++i) {
        const TFIBXSQLVAR& f = FQuery->Fields(i);
        TIFFieldType type = ibftUnknown;
        switch (f.SQLType()) {
        case SQL_SHORT:
            // A negative scale means digits after the decimal point, so the integer is really the
            // storage of a numeric.
            type = f.SQLScale() < 0 ? ibftNumeric : ibftSmallint;
            break;
        case SQL_LONG:
            type = f.SQLScale() < 0 ? ibftNumeric : ibftInteger;
            break;
        case SQL_FLOAT:
            type = ibftFloat;
            break;
        case SQL_DOUBLE:
            type = ibftDouble;
            break;
        case SQL_TYPE_DATE:
            type = ibftDate;
            break;
        case SQL_TYPE_TIME:
            type = ibftTime;
            break;
        case SQL_TIMESTAMP:
            // In dialect 1 a date also holds the time and is described as a timestamp, so its
            // length belongs to the date type there.
            type = dialect >= 3 ? ibftTimeStamp : ibftDate;
            break;
        case SQL_INT64:
            // A 64-bit column counts as a bigint only on Firebird 1.5 or later, in dialect 3 and
            // with scale 0; otherwise it is taken as the storage of a numeric.
            type = kind == skFirebird && dialect == 3 && IsFirebird15OrLater() && f.SQLScale() == 0
                       ? ibftInt64
                       : ibftNumeric;
            break;
        case SQL_BOOLEAN:
            type = ibftBoolean;
            break;
        default:
            break;
        }
        if (type != ibftUnknown)
            FFieldTypeSizes[type] = f.SQLLen();
    }
    FQuery->Close();
}

// The order by shadow number and then sequence keeps the files of one shadow together and in their
// own order. If the query failed, the list stays empty.
void TIFDatabase::RefreshDatabaseFiles()
{
    FDatabaseFiles.clear();
    OpenQuery(QStringLiteral("select rdb$file_name, rdb$file_start, rdb$file_length, "
                             "rdb$file_sequence, rdb$file_flags, rdb$shadow_number from rdb$files "
                             "order by rdb$shadow_number, rdb$file_sequence"));
    if (!FQuery->Open())
        return;
    while (!FQuery->Eof()) {
        TIFDatabaseFile f;
        f.FileName = FQuery->Fields(0).AsString().trimmed();
        f.Start = FQuery->Fields(1).AsInt64();
        f.Length = FQuery->Fields(2).AsInt64();
        f.Sequence = FQuery->Fields(3).AsInteger();
        f.Flags = FQuery->Fields(4).AsInteger();
        f.Shadow = FQuery->Fields(5).AsInteger();
        FDatabaseFiles.append(f);
        FQuery->Next();
    }
    FQuery->Close();
}

// There is no filter, so system tables and views count too. The result is used to judge whether
// the setup reads were slow for a database of this size.
int TIFDatabase::QueryRelationCount()
{
    int count = 0;
    OpenQuery(QStringLiteral("select count(rdb$relation_id) from rdb$relations"));
    if (FQuery->Open()) {
        if (!FQuery->Eof())
            count = FQuery->Fields(0).AsInteger();
        FQuery->Close();
    }
    return count;
}

// Servers without Firebird 3 features are not asked, since the column does not exist there. They
// give 0, which differs from the -1 that stands for "not read yet".
int TIFDatabase::ReadLinger()
{
    if (!IsFirebird3Capable())
        return 0;
    int linger = 0;
    OpenQuery(QStringLiteral("SELECT RDB$LINGER FROM RDB$DATABASE"));
    if (FQuery->Open()) {
        if (!FQuery->Eof())
            linger = FQuery->Fields(0).AsInteger();
        FQuery->Close();
    }
    return linger;
}

void TIFDatabase::RefreshComment()
{
    OpenQuery(QStringLiteral("select rdb$description from rdb$database"));
    if (FQuery->Open()) {
        // The qualified call goes straight to the base class setter and skips any override, so a
        // comment that was just read is stored without further effects. If there is no row, the
        // previous comment stays.
        if (!FQuery->Eof())
            TManagerDatabase::SetComment(UnescapeScriptString(ReadBlobText(FQuery->Fields(0))));
        FQuery->Close();
    }
}

// Closes the attachment first and cleans up only when it is really gone. When the attachment was
// already closed, the cleanup still runs.
bool TIFDatabase::DoDisconnect()
{
    // The event registration ends while the attachment is still there.
    try {
        FEventAlerter.reset();
    } catch (const Exception&) {
    }
    TpFIBDatabase* db = GetFIBDatabase();
    bool disconnected = true;
    if (db && db->Connected()) {
        try {
            if (FQuery->Open())
                FQuery->Close();
            // Whatever has not been committed is given up here. The query is closed first, because
            // it works inside this transaction.
            FController->Rollback(true);
            db->Close();
        } catch (const Exception&) {
            // On a lost connection an orderly close cannot succeed, so it is forced. Any other
            // error goes to the caller, and the state below stays untouched.
            if (!IsConnectionLost())
                throw;
            db->ForceClose();
        }
        disconnected = !db->Connected();
    }
    if (!disconnected)
        return false;
    // The second connection closes before the tunnel, so that no connection still runs through the
    // tunnel when it goes.
    FController->CloseSecondConnection();
    FController->NotifyDisconnected();
    if (IsSSHConnection())
        CloseSSHTunnel();
    // What was read from the server is dropped only if asked for. The key's passphrase goes with
    // it, except for a database used by the comparer, which can then reconnect without asking
    // again.
    if (ClearOnDisconnect) {
        ClearCollections();
        FCharsets.clear();
        FCharsetIds.clear();
        FDatabaseFiles.clear();
        if (!ForDBComparer)
            FSSHKeyPassphrase.clear();
    }
    return TManagerDatabase::DoDisconnect();
}

// Creates the database on the server and closes it again, so the object ends up disconnected and a
// normal connect has to follow. The tunnel, if one is used, lives only for the duration of this
// call.
void TIFDatabase::CreateDatabaseFile(const QStringList& params, int sqlDialect)
{
    if (GetConnected())
        Disconnect();
    const bool tunnel = IsSSHConnection();
    try {
        if (tunnel)
            OpenSSHTunnel();
        PutConnectionParams();
        TpFIBDatabase* db = GetFIBDatabase();
        db->SetSQLDialect(sqlDialect);
        // The create clauses take the place of the connection parameters for one call. They must
        // be put back on success and on failure alike, since login, password, role and character
        // set are read from that list.
        const QStringList connectParams = db->DBParams();
        db->SetDBParams(params);
        try {
            db->CreateDatabase();
        } catch (...) {
            db->SetDBParams(connectParams);
            throw;
        }
        db->SetDBParams(connectParams);
        db->SetSQLDialect(db->DBSQLDialect());
        db->Close();
    } catch (...) {
        if (tunnel)
            CloseSSHTunnel();
        throw;
    }
    if (tunnel)
        CloseSSHTunnel();
}

// ---- server identity and capabilities

void TIFDatabase::SetServerIdentity(int kind, double version, const QString& versionText)
{
    FServerKind = kind;
    FServerVersion = version;
    FServerVersionString = versionText;
}

// Read once and then kept. The Firebird version text is preferred, and the general one is used
// when that is empty. Unconnected, the result is whatever was known before.
QString TIFDatabase::GetServerVersionString()
{
    if (FServerVersionString.trimmed().isEmpty() && GetConnected()) {
        TpFIBDatabase* db = GetFIBDatabase();
        FServerVersionString = db->FirebirdVersion();
        if (FServerVersionString.isEmpty())
            FServerVersionString = db->Version();
    }
    return FServerVersionString;
}

int TIFDatabase::GetServerKind()
{
    if (FServerKind == 0 && GetConnected())
        FServerKind = GetServerKindFromName(GetServerVersionString());
    return FServerKind;
}

// A positive version is known, a negative one has still to be asked for, and without a connection
// the answer is 0. A version text containing V6.3 gives 6 and 3, hence 6.3. Text without such a
// pattern gives 0 and 0, which VersionFromNumbers raises to 4.0.
double TIFDatabase::GetServerVersion()
{
    if (FServerVersion > 0)
        return FServerVersion;
    if (FServerVersion < 0 && GetConnected()) {
        static const QRegularExpression re(QStringLiteral("V(\\d+)\\.(\\d+)"));
        const QRegularExpressionMatch m = re.match(GetFIBDatabase()->Version());
        double value = VersionFromNumbers(m.hasMatch() ? m.captured(1).toInt() : 0,
                                          m.hasMatch() ? m.captured(2).toInt() : 0);
        // A Firebird server reporting 6 or more here gets its number from its own version text
        // instead.
        if (GetServerKind() == skFirebird && value >= 6)
            value = ParseServerVersionNumber(GetServerVersionString(), skFirebird);
        FServerVersion = value;
    }
    return FServerVersion < 0 ? 0 : FServerVersion;
}

TServerPlatform TIFDatabase::GetServerPlatform()
{
    // The namespace is written out because the member function hides the free function of the same
    // name.
    if (FServerPlatform == spUnknown && GetConnected())
        FServerPlatform = harlock::GetServerPlatform(GetServerVersionString());
    return FServerPlatform;
}

int TIFDatabase::GetSQLDialect() const
{
    if (FOffline)
        return FOfflineDialect;
    TpFIBDatabase* db = GetFIBDatabase();
    return db ? db->SQLDialect() : 1;
}

// InterBase before version 6 stops at 15 digits. An unknown kind gives 18, while an InterBase
// whose version is not known counts as 0 and gives 15.
int TIFDatabase::GetMaxPrecision()
{
    return GetServerKind() == skInterBase && GetServerVersion() < 6 ? 15 : 18;
}

// Majors of 4 or less all become 4, and a negative minor becomes 0. So 7 and 5 give 7.5, 2 and 1
// give 4.1, and 6 and -1 give 6.0.
double TIFDatabase::VersionFromNumbers(int major, int minor)
{
    if (major <= 4)
        major = 4;
    if (minor < 0)
        minor = 0;
    return QStringLiteral("%1.%2").arg(major).arg(minor).toDouble();
}

bool TIFDatabase::IsKind(int kind, double version)
{
    // Versions compare as numbers; the threshold itself passes.
    return GetServerKind() == kind && GetServerVersion() >= version - 1e-9;
}

bool TIFDatabase::SupportsDialects() const
{
    if (FOffline)
        return true;
    // The kind and version getters fill their caches on first use and so are not const; the cast
    // lets this const method call them.
    auto* self = const_cast<TIFDatabase*>(this);
    const int kind = self->GetServerKind();
    if (kind == skFirebird || kind == skYaffil)
        return true;
    return kind == skInterBase && self->GetServerVersion() >= 6;
}

double TIFDatabase::OnDiskStructureVersion()
{
    if (!GetConnected())
        return 0.0;
    // Read with the connection's setup; asked again only when that read failed.
    if (FOdsMajor < 0) {
        TpFIBDatabase* db = GetFIBDatabase();
        FOdsMajor = db->ODSMajor();
        FOdsMinor = db->ODSMinor();
    }
    // The minor number becomes the first decimal, so 11 and 2 give 11.2. Sums like this are not
    // exact in binary, which is why the comparisons below allow a margin of 1e-9.
    return FOdsMajor + FOdsMinor / 10.0;
}

// Both the server and the file's structure must be new enough: a Firebird 2.1 server working on a
// file with structure 11.0 does not qualify. Offline, the feature is assumed to be there.
bool TIFDatabase::HasRelationTypes()
{
    if (FOffline)
        return true;
    const double ods = OnDiskStructureVersion();
    if (IsFirebird21Capable() && ods >= 11.1 - 1e-9)
        return true;
    return IsInterBase75OrLater() && ods >= 11.2 - 1e-9;
}

// Has no offline exception: without a connection the structure version is 0.0, so the answer is
// false.
bool TIFDatabase::SupportsEUA()
{
    return IsInterBase75OrLater() && OnDiskStructureVersion() >= 11.2 - 1e-9;
}

// ---- the databases collection and the repository

TIFDatabases::TIFDatabases(QObject* owner)
    : TManagerDatabases(owner, MetaItemClassOf<TIFDatabase>())
{
}

// Compares with the string built from the registered host and port, ignoring case, and returns the
// first match. A database used through a tunnel is therefore found by its real address, not by
// localhost.
TIFDatabase* TIFDatabases::FindByConnectString(const QString& text) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        TIFDatabase* db = GetItem(i);
        if (db && db->GetConnectString().compare(text, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

TIFRepository::TIFRepository(QObject* owner) : TMetaRepository(owner)
{
    FHosts = new TIFHosts(this);
}

// The hosts are the repository's children: they go after the databases.
TIFRepository::~TIFRepository() = default;

TMetaHosts* TIFRepository::GetHosts() const
{
    return FHosts;
}

// The flag is raised only while the entry is being added, and it is lowered on the exception path
// too; otherwise later changes would look like part of an addition.
TIFHost* TIFRepository::AddHost()
{
    SetAddingEntry(true);
    TIFHost* host = nullptr;
    try {
        host = FHosts->Add();
    } catch (...) {
        SetAddingEntry(false);
        throw;
    }
    SetAddingEntry(false);
    return host;
}

TMetaDatabases* TIFRepository::CreateDatabases()
{
    return new TIFDatabases(this);
}

bool TIFRepository::DoLoad()
{
    const bool result = TMetaRepository::DoLoad();
    // A store still flagged as encrypted is saved again right after loading with the flag off, so
    // this happens once. The result returned is that of the load, not of the save.
    if (TIFDatabases* databases = GetDatabases(); databases && databases->Encrypted) {
        databases->Encrypted = false;
        Save();
    }
    return result;
}

TMetaReports* TIFDatabase::CreateReportsCollection()
{
    return new TIFReports(this);
}

// Makes an independent copy that a worker thread can connect by itself. The result is empty when
// there is no database, when the copy has another class, or when a login would have to be asked
// for and the original is not connected to supply one.
std::unique_ptr<TIFDatabase> CopyDatabaseForWorker(TIFDatabase* database)
{
    if (!database)
        return {};
    std::unique_ptr<TMetaDatabase> copy(database->NewOfSameClass());
    auto* typed = qobject_cast<TIFDatabase*>(copy.get());
    if (!typed)
        return {};
    // The copy is not connected, so this assignment opens nothing and leaves the event
    // registration off; a worker's connection therefore does not report events a second time.
    copy->AssignSettings(database);
    copy->ClearModifications(false);
    if (copy->GetLoginPromptSetting()) {
        if (!database->GetConnected())
            return {};
        // The prompt may have supplied the login, so it is taken from the connected original. With
        // the prompt then switched off, DoConnect does not have to wait for the main thread.
        copy->SetLogin(database->GetLogin());
        copy->SetPassword(database->GetPassword());
        copy->SetLoginPrompt(false);
    }
    // Both pointers refer to the same object, so the first owner lets go before the second takes
    // over and it is deleted only once.
    copy.release();
    return std::unique_ptr<TIFDatabase>(typed);
}

} // namespace harlock
