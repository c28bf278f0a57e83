#pragma once

#include "sqlparse/script/PrecompilerError.h"

#include "ibmodel/IBConnection.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBServerHelpers.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TolvServerIdent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace harlock {

class TEntityController;
class TFIBPerformance;
class TIFConstraint;
class TIFConstraints;
class TIFException;
class TIFExceptions;
class TIFField;
class TIFFields;
class TIFGenerator;
class TIFGenerators;
class TIFHost;
class TIFHosts;
class TIFIndex;
class TIFIndices;
class TIFMetaItem;
class TIFReports;
class TIFTable;
class TIFTables;
class TIFUDF;
class TIFUsers;
class TFIBQuery;
class TpFIBDataSet;
class TSIBfibEventAlerter;
class TIFCompileSequence;
class TIFDatabase;
struct TIBJournalSettings;

// The first column of the first row of a statement run on the database's second
// connection, trimmed and read as UTF-8; the default without a second connection.
QString QueryTextOnSecondConnection(TIFDatabase* database, const QString& sql,
                                    const QString& defaultText);

// A parsed server address of a connection string.
struct TServerAddress {
    QByteArray HostName;
    QByteArray Port;
    TDBConnectionType ConnectionType = dbctDirect;
};
// Names equal ignoring case, ports equal ignoring case unless both are the
// default one, the same connection type.
bool HostMatchesAddress(const TMetaHost* host, const TServerAddress& address);
// The first registered host that matches an address with a host name.
TMetaHost* FindMatchingHost(const TMetaHosts* hosts, const TServerAddress& address);

// Both databases are given and name the same file, login, password, role and
// character set.
bool SameConnectionParams(const TIFDatabase* a, const TIFDatabase* b);

// A file of a database (RDB$FILES).
struct TIFDatabaseFile {
    QString FileName;
    int64_t Start = 0;
    int64_t Length = 0;
    int Sequence = 0;
    int Flags = 0;
    int Shadow = 0;
};

// A registered InterBase/Firebird database: its registration settings, its
// connection through the connection controller, what it reads when it connects
// and the server capabilities.
class TIFDatabase : public TManagerDatabase,
                    public IConnectionOwner,
                    public IIBNameRules,
                    public TSSHTunnelSettings {
    Q_OBJECT
    Q_PROPERTY(QByteArray Alias READ GetAlias WRITE SetAlias)
    Q_PROPERTY(QByteArray Host READ GetHost WRITE SetHost)
    Q_PROPERTY(QByteArray Port READ GetPort WRITE SetPort)
    Q_PROPERTY(harlock::TMetaEnums::TDBConnectionType DBConnectionType MEMBER DBConnectionType)
    Q_PROPERTY(QByteArray Login READ GetLogin WRITE SetLogin)
    Q_PROPERTY(bool StorePasswords READ StorePasswords WRITE SetStorePasswords)
    Q_PROPERTY(bool IsParamCollationSupported READ GetIsParamCollationSupported WRITE
                   SetIsParamCollationSupported)
    Q_PROPERTY(bool IsParamOfColumnSupported READ GetIsParamOfColumnSupported WRITE
                   SetIsParamOfColumnSupported)
    Q_PROPERTY(bool LoginPrompt READ GetLoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(bool Cached MEMBER Cached)
    Q_PROPERTY(QByteArray Name READ GetName WRITE SetName)
    Q_PROPERTY(QByteArray Role READ GetRole WRITE SetRole)
    Q_PROPERTY(QByteArray CharSet READ GetCharSet WRITE SetCharSet)
    Q_PROPERTY(harlock::TMetaEnums::TDatabaseFontCharset DBFontCharSet MEMBER DBFontCharSet)
    Q_PROPERTY(QByteArray LibraryName READ GetLibraryName WRITE SetLibraryName)
    Q_PROPERTY(QByteArray MetaDir MEMBER MetaDir)
    Q_PROPERTY(QByteArray ExportDir MEMBER ExportDir)
    Q_PROPERTY(QByteArray ImportDir MEMBER ImportDir)
    Q_PROPERTY(QByteArray ExportLastDir MEMBER ExportLastDir)
    Q_PROPERTY(QByteArray ImportLastDir MEMBER ImportLastDir)
    Q_PROPERTY(QByteArray HTMLDir MEMBER HTMLDir)
    Q_PROPERTY(QByteArray BackupDir MEMBER BackupDir)
    Q_PROPERTY(QByteArray ReportDir MEMBER ReportDir)
    Q_PROPERTY(QByteArray ReportLastDir MEMBER ReportLastDir)
    Q_PROPERTY(QByteArray QuickSaveDirectory MEMBER QuickSaveDirectory)
    Q_PROPERTY(QByteArray ExtractDirectory MEMBER ExtractDirectory)
    Q_PROPERTY(bool MetaLog MEMBER MetaLog)
    Q_PROPERTY(QByteArray MetaLogFile MEMBER MetaLogFile)
    Q_PROPERTY(bool SQLLog MEMBER SQLLog)
    Q_PROPERTY(QByteArray SQLLogFile MEMBER SQLLogFile)
    Q_PROPERTY(bool AutoConnect MEMBER AutoConnect)
    Q_PROPERTY(harlock::TToDoItems* ToDoItems READ GetToDoItems CONSTANT)
    Q_PROPERTY(int VCSProjectId MEMBER VCSProjectId)
    Q_PROPERTY(bool SupportIB6 MEMBER SupportIB6)
    Q_PROPERTY(bool QuoteReserved READ QuoteReserved WRITE SetQuoteReserved)
    Q_PROPERTY(bool CapitalizeNames READ CapitalizeNames WRITE SetCapitalizeNames)
    Q_PROPERTY(bool EditTrSystemTables MEMBER EditTrSystemTables)
    Q_PROPERTY(bool ShowSystemTablesInPerf MEMBER ShowSystemTablesInPerf)
    Q_PROPERTY(bool SortByPrimaryKey MEMBER SortByPrimaryKey)
    Q_PROPERTY(bool TrimCharFields MEMBER TrimCharFields)
    Q_PROPERTY(bool UseBoolean MEMBER UseBoolean)
    Q_PROPERTY(bool SetRequired MEMBER SetRequired)
    Q_PROPERTY(bool SetReadOnly MEMBER SetReadOnly)
    Q_PROPERTY(bool GetDefaults MEMBER GetDefaults)
    Q_PROPERTY(bool GetRecordCountBeforeHand MEMBER GetRecordCountBeforeHand)
    Q_PROPERTY(bool ProtectedEdit MEMBER ProtectedEdit)
    Q_PROPERTY(harlock::TIBServerEnums::TEnvTransactKind DataTransact READ DataTransact WRITE
                   SetDataTransact)
    Q_PROPERTY(QStringList DataTransactProps READ DataTransactProps WRITE SetDataTransactProps)
    Q_PROPERTY(harlock::TIBOptionEnums::TSystemObjectOptions SystemObjectOptions READ
                   SystemObjectOptions WRITE SetSystemObjectOptions)
    Q_PROPERTY(bool DetectErroneousObjects MEMBER DetectErroneousObjects)
    Q_PROPERTY(bool QuickSaveEnabled MEMBER QuickSaveEnabled)
    Q_PROPERTY(int QuickSavePeriod MEMBER QuickSavePeriod)
    Q_PROPERTY(bool DisconnectWithHost MEMBER DisconnectWithHost)
    Q_PROPERTY(QStringList Events READ GetEvents WRITE SetEvents)
    Q_PROPERTY(bool EventsRegistered READ EventsRegistered WRITE SetEventsRegistered)
    Q_PROPERTY(
        bool IsArgOfColumnSupported READ GetIsArgOfColumnSupported WRITE SetIsArgOfColumnSupported)
    Q_PROPERTY(bool IsParamDefaultSupported READ GetIsParamDefaultSupported WRITE
                   SetIsParamDefaultSupported)
    Q_PROPERTY(harlock::TIBServerEnums::TEnvTransactKind MetaTransact READ MetaTransact WRITE
                   SetMetaTransact)
    Q_PROPERTY(QStringList MetaTransactProps READ MetaTransactProps WRITE SetMetaTransactProps)
    Q_PROPERTY(QString SSHHost READ GetSSHHost WRITE SetSSHHost)
    Q_PROPERTY(QString SSHKeyFile READ GetSSHKeyFile WRITE SetSSHKeyFile)
    Q_PROPERTY(QString SSHLogin READ GetSSHLogin WRITE SetSSHLogin)
    Q_PROPERTY(bool SSHLoginPrompt MEMBER SSHLoginPrompt)
    Q_PROPERTY(int SSHPort READ GetSSHPort WRITE SetSSHPort)
    Q_PROPERTY(bool SSHUseKeyFile READ GetSSHUseKeyFile WRITE SetSSHUseKeyFile)
    Q_PROPERTY(QByteArray CVSExecutablePath MEMBER CVSExecutablePath)
    Q_PROPERTY(QByteArray CVSRoot MEMBER CVSRoot)
    Q_PROPERTY(QByteArray SVNLibPath MEMBER SVNLibPath)
    Q_PROPERTY(QByteArray VSSDbFilename MEMBER VSSDbFilename)
    Q_PROPERTY(QByteArray TFSServer MEMBER TFSServer)
    Q_PROPERTY(QByteArray TFSWorkspace MEMBER TFSWorkspace)
    Q_PROPERTY(QByteArray VCUsername MEMBER VCUsername)
    Q_PROPERTY(QByteArray VCEncryptedPassword READ GetVCEncryptedPassword WRITE
                   SetVCEncryptedPassword)
    Q_PROPERTY(harlock::TMetaEnums::TSVCType VCProvider MEMBER VCProvider)
    Q_PROPERTY(QByteArray VCWorkingFolder MEMBER VCWorkingFolder)
    Q_PROPERTY(QByteArray VCProject MEMBER VCProject)
    Q_PROPERTY(QByteArray VCBranch MEMBER VCBranch)
    Q_PROPERTY(bool VCEnabled MEMBER VCEnabled)
    Q_PROPERTY(harlock::TVCExecScriptOptions* VCSqlScriptOptions READ VCSqlScriptOptions CONSTANT)
    Q_PROPERTY(harlock::TVCExecScriptOptions* VCSqlEditorOptions READ VCSqlEditorOptions CONSTANT)
    Q_PROPERTY(
        harlock::TVCExecScriptOptions* VCSqlBuilderOptions READ VCSqlBuilderOptions CONSTANT)
    Q_PROPERTY(harlock::TFibEnums::TProtocol Protocol READ GetProtocol WRITE SetProtocol)
    Q_PROPERTY(harlock::TIBOptionEnums::TObjectDefinitionOptions DefinitionOptions READ
                   DefinitionOptions WRITE SetDefinitionOptions)
    Q_PROPERTY(
        QByteArray EncryptedSSHPassword READ GetEncryptedSSHPassword WRITE SetEncryptedSSHPassword)
    Q_PROPERTY(QByteArray EncryptionEncryptedPassword READ GetEncryptionEncryptedPassword WRITE
                   SetEncryptionEncryptedPassword)
public:
    explicit TIFDatabase(TCollection* collection = nullptr);
    ~TIFDatabase() override;

    TMetaDatabase* NewOfSameClass() const override { return CreateMetaObject<TIFDatabase>(nullptr); }

    // Registration. The login, password, role and character set live in the
    // connection's parameters.
    QByteArray GetPort() const override { return FPort; }
    void SetPort(const QByteArray& value) override { FPort = value; }
    QByteArray GetLogin() const override;
    void SetLogin(const QByteArray& value) override;
    QByteArray GetPassword() const override;
    void SetPassword(const QByteArray& value) override;
    bool StorePasswords() const { return FStorePasswords; }
    void SetStorePasswords(bool value) { FStorePasswords = value; }
    QByteArray GetRole() const;
    void SetRole(const QByteArray& value);
    QByteArray GetCharSet() const;
    void SetCharSet(const QByteArray& value);
    QByteArray GetLibraryName() const { return FLibraryName; }
    void SetLibraryName(const QByteArray& value) { FLibraryName = value; }
    bool QuoteReserved() const override { return FQuoteReserved; }
    void SetQuoteReserved(bool value) { FQuoteReserved = value; }
    virtual bool CapitalizeNames() const { return FCapitalizeNames; }
    void SetCapitalizeNames(bool value) { FCapitalizeNames = value; }
    TEnvTransactKind DataTransact() const { return FDataTransact; }
    void SetDataTransact(int kind);
    QStringList DataTransactProps() const override;
    void SetDataTransactProps(const QStringList& lines) { FDataTransactProps = lines; }
    TEnvTransactKind MetaTransact() const { return FMetaTransact; }
    void SetMetaTransact(int kind);
    QStringList MetaTransactProps() const override;
    void SetMetaTransactProps(const QStringList& lines) { FMetaTransactProps = lines; }
    TSystemObjectOptions SystemObjectOptions() const { return FSystemObjectOptions; }
    void SetSystemObjectOptions(TSystemObjectOptions value) { FSystemObjectOptions = value; }
    int SystemObjectOptionsValue() const { return int(FSystemObjectOptions); }
    void SetSystemObjectOptionsValue(int value)
    {
        FSystemObjectOptions = TSystemObjectOptions(value);
    }
    void SetSystemObjectOption(int option, bool on);
    // The password goes into generated CREATE DATABASE and CONNECT texts only
    // when odoDBDefIncludePassword is set; it is off for a new registration.
    TObjectDefinitionOptions DefinitionOptions() const { return FDefinitionOptions; }
    virtual void SetDefinitionOptions(TObjectDefinitionOptions value) { FDefinitionOptions = value; }
    uint DefinitionOptionsValue() const { return uint(FDefinitionOptions); }
    void SetDefinitionOptionsValue(uint value)
    {
        FDefinitionOptions = TObjectDefinitionOptions(value);
    }
    // False for odoShowAutoincs and odoShowPrivileges while the change script
    // runs for ApplyCompileSequence (unless the database serves the comparer).
    bool HasDefinitionOption(TObjectDefinitionOption option) const;
    // The statement terminator of generated scripts.
    QString Terminator() const { return FTerminator; }
    virtual void SetTerminator(const QString& value) { FTerminator = value; }
    TProtocol GetProtocol() const { return FProtocol; }
    void SetProtocol(TProtocol value) { FProtocol = value; }
    // The folder of the embedded engine (the host's root).
    QString Root() const { return FRoot; }
    void SetRoot(const QString& value) { FRoot = value; }
    // An offline database (a project) answers from its stored values.
    bool IsOffline() const { return FOffline; }
    void SetOffline(bool value) { FOffline = value; }
    void SetOfflineSQLDialect(int value) { FOfflineDialect = value; }

    // The stored form of the SSH password; while the repository loads the
    // deciphered value waits for AfterLoad.
    QByteArray GetEncryptedSSHPassword() const;
    void SetEncryptedSSHPassword(const QByteArray& value);
    // The database encryption password (InterBase 9 and later). It is kept only while the
    // login prompt is off, and stored enciphered; empty stores nothing.
    QByteArray EncryptionPassword() const { return FEncryptionPassword; }
    void SetEncryptionPassword(const QByteArray& value);
    QByteArray GetEncryptionEncryptedPassword() const;
    void SetEncryptionEncryptedPassword(const QByteArray& value);
    void AfterLoad() override;
    // Reports stored in the database beside the report files.
    TMetaReports* CreateReportsCollection() override;

    // ISSHTunnel: in use with the SSH connection type.
    bool GetTunnelInUse() const override { return IsSSHConnection(); }
    void SetTunnelInUse(bool value) override;
    bool IsSSHConnection() const { return DBConnectionType == dbctSSH; }

    // Connection state and brackets (Connect and Disconnect of the base run
    // DoConnect and DoDisconnect).
    bool GetConnected() const override;
    TConnectionController* Controller() const { return FController.get(); }
    TpFIBDatabase* GetFIBDatabase() const;
    TFIBTransaction* GetInternalTransaction() const;
    TpFIBDatabase* GetSecondDatabase() const;
    virtual IConnectionController* GetConnectionController() const { return FController.get(); }
    virtual IConnectionInterface* GetConnectionInterface() const { return FController.get(); }
    bool IsConnectionLost() const;
    bool HasConnectionError() const override;
    const TConnectionError& ConnectionError() const { return FConnectionError; }
    bool LoginCancelled() const { return FLoginCancelled; }
    // Connect raises its failures instead of handing them to the connect-error hook
    // (for connections made in a worker, where no window may be shown).
    bool RaiseConnectErrors = false;
    void AcquireConnection();
    void ReleaseConnection();
    bool StartTransaction(bool useDataParams = false);
    void CommitTransaction(bool force = false);
    void RollbackTransaction(bool force = false);
    // Statements on the reusable query; failures go to the controller's
    // HandleError and propagate unless it takes them.
    virtual void OpenQuery(const QString& sql);
    void ExecuteSQL(const QString& sql);
    // Asks the server to stop the statement (its handle) while its call is the
    // one in progress on the attachment, so that another window's statement on
    // a shared connection is never stopped; any thread. False when nothing was
    // sent (not connected, no handle, the statement not running). With remember,
    // a statement between calls has its next call stopped instead.
    virtual bool CancelOperation(uint32_t statementHandle, bool remember = false);
    TFIBQuery* Query() const { return FQuery.get(); }

    bool IsLoginPromptNeeded() const;
    bool GetLoginPromptSetting() const override;
    TIFAuthType GetAuthType() const;
    QString GetConnectString() const;
    // Creates the database file through the client library with the parameter
    // lines (e.g. "PAGE_SIZE 8192") and stays attached.
    void CreateDatabaseFile(const QStringList& params, int sqlDialect);

    // A dataset over a select on the connection and the internal transaction,
    // named "DbDS_<n>" and set up from the data-set settings; FreeDataSet frees it.
    TpFIBDataSet* CreateDataSet(const QString& selectSQL);
    void FreeDataSet(TpFIBDataSet* dataSet);
    // Database events: the names, and their registration on the connection.
    const QStringList& GetEvents() const { return FEvents; }
    void SetEvents(const QStringList& events) { FEvents = events; }
    bool EventsRegistered() const { return FEventsRegistered; }
    // Does nothing offline or for an unchanged value (the stored value is kept).
    void SetEventsRegistered(bool value);
    void ApplyEvents();
    TSIBfibEventAlerter* EventAlerter() const { return FEventAlerter.get(); }

    // The table statistics of the connection.
    TFIBPerformance* GetPerformance() const;

    // Data-set settings.
    bool TrimCharFields = true;
    bool UseBoolean = true;
    bool SetRequired = false;
    bool SetReadOnly = true;
    bool GetDefaults = true;
    bool GetRecordCountBeforeHand = false;
    bool ProtectedEdit = false;

    // Registration settings kept for the tools of the database.
    QByteArray ExtractDirectory;
    int VCSProjectId = -1;
    bool SupportIB6 = true;
    bool EditTrSystemTables = false;
    bool ShowSystemTablesInPerf = false;
    bool SortByPrimaryKey = false;
    bool DetectErroneousObjects = false;
    bool QuickSaveEnabled = false;
    int QuickSavePeriod = 1;
    bool DisconnectWithHost = true;
    bool SSHLoginPrompt = false;

    // What connecting read.
    const QStringList& Charsets() const { return FCharsets; }
    QString DefaultCharset() const { return FDefaultCharset; }
    const QList<TIFDatabaseFile>& DatabaseFiles() const { return FDatabaseFiles; }
    int RelationCount() const { return FRelationCount; }
    int Linger() const { return FLinger; }
    // The on-disk structure version (-1 until read) and the server's version text as
    // connecting read them; never asked of the server here.
    int OdsMajor() const { return FOdsMajor; }
    int OdsMinor() const { return FOdsMinor; }
    QString ReadServerVersionString() const { return FServerVersionString; }

    // A database is slow with this many relations, or when even the quickest of its set-up
    // reads (each a few server round trips) took longer than SlowRoundTripMs: a loaded
    // machine slows some reads, a slow connection every one.
    static constexpr uint32_t SlowRoundTripMs = 40;
    static constexpr int SlowRelationCount = 2000;
    static bool IsSlowSetup(const QList<uint32_t>& readMs, int relationCount)
    {
        return relationCount >= SlowRelationCount ||
               (!readMs.isEmpty() && *std::min_element(readMs.begin(), readMs.end()) > SlowRoundTripMs);
    }

    // Server identity and capabilities.
    virtual QString GetServerVersionString();
    int ServerKind() const override { return const_cast<TIFDatabase*>(this)->GetServerKind(); }
    virtual int GetServerKind();
    virtual double GetServerVersion();
    virtual TServerPlatform GetServerPlatform();
    int SQLDialect() const override { return GetSQLDialect(); }
    virtual int GetSQLDialect() const;
    int GetMaxPrecision();
    virtual bool IsFirebird1OrLater() { return IsKind(skFirebird, 1.0); }
    virtual bool IsFirebird15OrLater() { return IsKind(skFirebird, 1.5); }
    virtual bool IsFirebird2OrLater() { return IsKind(skFirebird, 2.0); }
    virtual bool IsFirebird21Capable() { return IsKind(skFirebird, 2.1) && FParamCollationSupported; }
    virtual bool IsFirebird25Capable() { return IsKind(skFirebird, 2.5) && FParamOfColumnSupported; }
    virtual bool IsFirebird3Capable() { return IsKind(skFirebird, 3.0) && FArgOfColumnSupported; }
    virtual bool IsInterBase7OrLater() { return IsKind(skInterBase, 7.0); }
    virtual bool IsInterBase75OrLater() { return IsKind(skInterBase, 7.5); }
    virtual bool IsInterBase8OrLater() { return IsKind(skInterBase, 8.0); }
    virtual bool IsInterBase81OrLater() { return IsKind(skInterBase, 8.1); }
    virtual bool IsInterBase9OrLater() { return IsKind(skInterBase, 9.0); }
    virtual bool IsInterBase10OrLater() { return IsKind(skInterBase, 10.0); }
    virtual bool IsInterBase11OrLater() { return IsKind(skInterBase, 11.0); }
    bool SupportsDialects() const override;
    bool IsDialect3() const { return SupportsDialects() && GetSQLDialect() == 3; }
    bool IsCapitalizingNames() const override { return FCapitalizeNames || !IsDialect3(); }
    virtual bool HasRelationTypes();
    virtual bool SupportsEUA();
    virtual bool IsLocalConnection() const { return FProtocol == Local || FProtocol == Embedded; }
    virtual bool HasSystemObjectOption(int option) const;
    virtual bool GetIsParamCollationSupported() const { return FParamCollationSupported; }
    void SetIsParamCollationSupported(bool v) { FParamCollationSupported = v; }
    virtual bool GetIsParamOfColumnSupported() const { return FParamOfColumnSupported; }
    void SetIsParamOfColumnSupported(bool v) { FParamOfColumnSupported = v; }
    virtual bool GetIsParamDefaultSupported() const { return FParamDefaultSupported; }
    void SetIsParamDefaultSupported(bool v) { FParamDefaultSupported = v; }
    virtual bool GetIsArgOfColumnSupported() const { return FArgOfColumnSupported; }
    void SetIsArgOfColumnSupported(bool v) { FArgOfColumnSupported = v; }
    bool IsBackupHistorySupported() const { return FBackupHistorySupported; }
    // Probes on the connected server (run at connect; the backup history on demand).
    void ProbeProcedureParameters();
    void ProbeFunctionArguments();
    bool ProbeBackupHistory();
    virtual int GetFieldTypeSize(TIFFieldType type) const;
    // Sets a cached identity for a database without a connection (a copy of another).
    void SetServerIdentity(int kind, double version, const QString& versionText = {});
    // The on-disk structure version (major + minor / 10); 0 without a connection.
    virtual double OnDiskStructureVersion();
    // The version number of the server's major and minor numbers (major 4 at least).
    static double VersionFromNumbers(int major, int minor);
    uint32_t LastSetupMs() const { return FLastSetupMs; }

    // The engine of the database's objects and collections.
    TEntityController* GetEntityController() const { return FEntityController.get(); }
    // The database's own compile sequence, description sequence and the one
    // that collects statements other objects hand in.
    TIFCompileSequence* CompileSequence() const { return FCompileSequence.get(); }
    TIFCompileSequence* DescriptionSequence() const { return FDescriptionSequence.get(); }
    TIFCompileSequence* DeferredSequence() const { return FDeferredSequence.get(); }
    // Copies the registration without the objects; a connected database whose
    // connection parameters change is reconnected with the new ones.
    void AssignSettings(TMetaDatabase* database) override;
    // Merge-copies every object collection of the source into this database's
    // collection of the same kind (objects whose names match keep their identity).
    virtual void AssignObjects(TIFDatabase* source);
    // The same for the collections of the kinds (bits of TIFDBObject) only; the others stay
    // as they are.
    void AssignObjects(TIFDatabase* source, uint32_t kinds);
    // The same in steps (see below).
    class TObjectsMerge;
    // Frees the objects of every collection in the order the database's end frees them,
    // while goOn says so (asked before each object); true once they are all gone.
    bool FreeObjects(const std::function<bool()>& goOn);
    // A new registration creates its database file; other pending database
    // changes run as the database's compile sequence.
    void Commit() override;
    void Rollback() override;
    // RDB$LINGER of a Firebird 3 database (connected for the read when needed); 0 otherwise.
    int ReadLinger();
    // Read again from the connected server: the comment (RDB$DESCRIPTION) and the files.
    void RefreshComment();
    void RefreshDatabaseFiles();

    // ---- The objects of the database, one collection per object kind.
    // The caller's notification handlers of RefreshObjects, each may be empty.
    struct TRefreshHandlers {
        std::function<void(TRefreshableMetaCollection* collection, QObject* item, bool& stop)>
            OnItemReloaded;
        std::function<void(TRefreshableMetaCollection* collection)> OnRefreshDone;
        std::function<void(TRefreshableMetaCollection* collection, int count)> OnRefreshStart;
        std::function<void(TRefreshableMetaCollection* collection, QObject* item)> OnItemAdded;
        std::function<void(TRefreshableMetaCollection* collection, const QString& name)> OnProgress;
    };
    // The collection that answers for the kind (shared by the kinds of one
    // collection); none for kinds whose classes the model lacks.
    TRefreshableMetaCollection* GetObjectCollection(int kind) const;
    // Creates the kind's collection in the slot unless the slot holds one: a
    // full collection owned by the database, or with light the kind's light list.
    void CreateObjectCollection(TRefreshableMetaCollection*& slot, int kind, bool light);
    // The kind of a database-level object class; raises "Unknown class: <name>".
    static TIFDBObject ObjectClassToKind(const QMetaObject* cls);
    // True when the class's collection never read its names (the object is
    // assumed to exist), else whether it holds the name.
    bool ObjectExists(const QMetaObject* cls, const QByteArray& name);
    // Whether the server has objects of the kind (embedded users from InterBase
    // 7.5, journals from InterBase 8, database triggers from Firebird 2.1,
    // packages from Firebird 3).
    bool SupportsObjectKind(int kind);
    // The tables and reports without refreshing.
    TIFTables* GetTables() const;
    // Makes the object collections, which wait for their first use. Any thread may
    // ask first, and none waits for another's event loop (a second asker waits only
    // while the first makes them): made on another thread than the database's, they
    // move to the database's thread at once and become its children there when no
    // worker holds the model's lock (Owner() answers the database meanwhile).
    void PrepareCollections() const;
    TIFReports* GetReports() const;
    // Refreshes the kinds (bits of TIFDBObject): fully the first set, names only
    // the second. Failures of single kinds are raised together at the end.
    void RefreshObjects(uint32_t fullKinds, uint32_t namesKinds, bool onlyIfOutdated,
                        const TRefreshHandlers& handlers = {}, void* request = nullptr);
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    // A dropped object's record takes the object's drop kind and name for the compile dialog.
    void SubObjectDropRecorded(TMetaObject* item, TModifyItem* record) override;
    void RevertChanges();
    void Clear();

    // Lookups; refresh asks for a reload of the found object or collection when due.
    TIFTable* FindTable(const QByteArray& name, bool refresh);
    TIFMetaItem* FindView(const QByteArray& name, bool refresh);
    TIFMetaItem* FindProcedure(const QByteArray& name, bool refresh);
    TIFGenerator* FindGenerator(const QByteArray& name, bool refresh);
    TIFException* FindException(const QByteArray& name, bool refresh);
    TIFUDF* FindUDF(const QByteArray& name, bool refresh);
    TIFMetaItem* FindFunction(const QByteArray& name, bool refresh);
    // A domain that is still new is not reloaded.
    TIFMetaItem* FindDomain(const QByteArray& name, bool refresh);
    TIFGenerators* GetGenerators(bool refresh);
    // The registered host's users; none without a host.
    TIFUsers* GetUsers(bool refresh);
    TIFFields* GetTableFields(const QByteArray& table, bool refresh);
    TIFIndices* GetTableIndices(const QByteArray& table, bool refresh);
    TMetaItemsCollection* GetTableTriggers(const QByteArray& table, bool refresh);
    TIFConstraints* GetTableConstraints(const QByteArray& table, bool refresh);
    TIFField* FindTableField(const QByteArray& table, const QByteArray& name, bool refresh);
    TIFIndex* FindTableIndex(const QByteArray& table, const QByteArray& name, bool refresh);
    TMetaObject* FindTableTrigger(const QByteArray& table, const QByteArray& name, bool refresh);
    // Of any type for ibctUnknown.
    TIFConstraint* FindTableConstraint(const QByteArray& table, const QByteArray& name,
                                       bool refresh, TIFConstraintType type = ibctUnknown);
    TMetaItemsCollection* GetViewFields(const QByteArray& view, bool refresh);
    TMetaItemsCollection* GetViewTriggers(const QByteArray& view, bool refresh);
    TMetaObject* FindViewField(const QByteArray& view, const QByteArray& name, bool refresh);
    TMetaObject* FindViewTrigger(const QByteArray& view, const QByteArray& name, bool refresh);
    // The table's triggers, else the view's.
    TMetaItemsCollection* GetRelationTriggers(const QByteArray& name, bool refresh);
    // The names of the registered host's users (connected for the call when needed).
    void FillHostUsers(QStringList& list, bool refresh);
    // The registered host of this database, looked up on every call; none
    // outside a repository.
    TIFHost* GetRegisteredHost() const;

    // Copies of the constraints, triggers and indices of one table (name given)
    // or of all into the caller's collection; constraint type 0 takes all kinds.
    void CollectConstraints(TIFConstraints* target, const QByteArray& table, bool includeSystem,
                            bool refresh, int constraintType);
    void CollectTriggers(TMetaItemsCollection* target, const QByteArray& relation,
                         bool includeSystem, bool refresh);
    void CollectIndices(TIFIndices* target, const QByteArray& table, bool includeSystem,
                        bool refresh);
    // Copies of the integer and exact numeric columns that a generator feeds
    // through a trigger (or a procedure).
    void CollectAutoincrementFields(TIFFields* target, const QByteArray& table, bool includeSystem,
                                    bool refresh);

    // Character sets by server id and collations.
    virtual QStringList GetCharsets() const { return FCharsets; }
    QString GetCharsetName(int serverId) const;
    int GetCharsetServerId(const QString& name) const;
    void GetCollationNames(int charsetId, QList<QPair<QString, int>>& list);
    QString GetCollationName(int charsetId, int collationId);
    // A plan text with the names of constraint indices replaced by the constraints'.
    QString ReplaceIndexNamesByConstraints(const QString& text);

    // The last server error of a refresh.
    void SetLastError(const EFIBError& error);
    const TConnectionError& LastError() const { return FLastError; }
    void ClearLastError() { FLastError = {}; }

    // IConnectionOwner
    void OwnerConnect() override;
    void OwnerDisconnect() override;
    QObject* OwnerObject() override { return this; }
    bool IsDatabaseOwner() const override { return true; }

    bool DoConnect() override;
    bool DoDisconnect() override;
    // The collections of every kind; the tables are the database's own
    // TIFTables, so the base makes none.
    void CreateSubCollections() override;
    TMetaTables* CreateTablesCollection() override { return nullptr; }

    // ---- database-level statements (IBDatabaseStatements.cpp)
    enum TIFEuaStates { ifeuaUnknown, ifeuaNone, ifeuaEnabled, ifeuaDisabled };
    static constexpr int sCreatingDatabase = 1;
    static constexpr int sAlteringDatabase = 2;
    static constexpr int sDroppingDatabase = 3;
    static constexpr int sCreatingJournal = 124;
    static constexpr int sDroppingJournal = 125;
    static constexpr int sCreatingJournalArchive = 126;
    static constexpr int sDroppingJournalArchive = 127;
    // A statement queued as it is (its kind code and object name in the record's details);
    // apart from mkSubDropped, the drop of one of the database's objects.
    static constexpr uint8_t mkReadyStatement = 6;
    // The options and the terminator saved for one job and put back.
    void PushDefinitionOptions();
    void PopDefinitionOptions();
    void SetDefinitionOption(TObjectDefinitionOption option, bool on);
    // One object's DDL without framing, sub-objects or extras.
    void SetPlainDefinitionOptions();
    // The option set of change scripts; the terminator becomes "^".
    void SetCompileDefinitionOptions();
    void DisableSetTerm();
    QByteArray GetQuoteFormat() const override { return QByteArrayLiteral("\"%s\""); }
    bool IsProducingChanges() const;
    // While GetDefinitionText writes the database's pending-change text.
    bool IsWritingDefinitionText() const;
    // Values ALTER DATABASE changes; each setter records a change when the value differs.
    int GetDefaultCharsetId();
    void SetDefaultCharsetId(int charset);
    int GetLinger();
    void SetLinger(int value);
    // The default collation as GetDefaultCharsetId read it.
    QString DefaultCollation() const;
    QString DifferenceFile() const;
    // The difference file of the files read from the server; empty when none.
    QString ServerDifferenceFile() const;
    void SetDifferenceFile(const QString& fileName);
    // A statement of the database that waits for the change script.
    void AddReadyStatement(int kindCode, const QString& objectName, const QString& sql);
    QString GetAlterStatement();
    QString GetCommentStatement(bool asParameter);
    // A changed comment waits for the change script.
    void SetComment(const QString& text) override;
    // The script of every pending change of the database and its collections.
    QString GetDefinitionText();
    // Runs the pending changes through the compile executor hook.
    virtual void ApplyCompileSequence();
    void AddPendingStatements(TIFCompileSequence* sequence);
    // Embedded user authentication of InterBase.
    TIFEuaStates GetEUAStatus() const;
    // Precompiles a PSQL text with the database's server kind and dialect: false
    // for an empty text or a fault (the error then holds message, line and
    // column); on success the output is the analysed statement text.
    bool ParseStatement(const QString& text, TPrecompilerError& error, QString& output);
    void ReadEUAStatus();
    void ApplyEUAStatus(TIFEuaStates state);
    // InterBase journals.
    void CreateJournal(const QString& directory, const TIBJournalSettings& settings);
    void DropJournal();
    void RefreshJournalFiles();
    QString JournalFileName() const;
    int64_t JournalFileLength() const;

private:
    void CreateCollections();
    // Parents the collections made on another thread (on the database's thread).
    void AdoptCollections();
    void FreeCollections();
    void ClearCollections();
    // The collection at a slot, all of them made on the first call.
    TRefreshableMetaCollection* ObjectSlot(int slot) const;
    // The collection at a slot if they are made (one not made yet has nothing
    // to change, clear or revert).
    TRefreshableMetaCollection* MadeCollection(int slot) const
    {
        return FCollectionsMade.load(std::memory_order_acquire) ? FCollections[slot] : nullptr;
    }
    TRefreshableMetaCollection* FullCollection(int kind) const;
    TIFMetaItem* FindInKind(int kind, const QByteArray& name, bool refresh);
    TMetaItemsCollection* RelationSubCollection(int kind, const QByteArray& relation, int itemKind,
                                                bool refresh);
    struct TDatabaseLevel;
    TDatabaseLevel& Level() const;
    void ReadDefaultCharsetInfo();
    mutable std::shared_ptr<TDatabaseLevel> FLevel;

    bool IsKind(int kind, double version);
    void ResetServerCaches();
    void PutConnectionParams();
    bool OpenSSHTunnel();
    void CloseSSHTunnel();
    void RunLoginPrompt();
    void ReadSetup();
    void RefreshCharsets();
    void RefreshDefaultCharset();
    void RefreshFieldTypeSizes();
    int QueryRelationCount();
    void InitFieldTypeSizes();
    template <class F> void InBrackets(F&& f);
    void RunOnQuery(const QString& sql, bool open);

    std::unique_ptr<TConnectionController> FController;
    std::unique_ptr<TEntityController> FEntityController;
    std::unique_ptr<TIFCompileSequence> FCompileSequence;
    std::unique_ptr<TIFCompileSequence> FDescriptionSequence;
    std::unique_ptr<TIFCompileSequence> FDeferredSequence;
    TConnectionError FLastError;
    std::unique_ptr<TFIBQuery> FQuery;
    QByteArray FPort = QByteArrayLiteral("gds_db");
    QByteArray FLibraryName;
    QString FRoot;
    TProtocol FProtocol = TCP;
    bool FStorePasswords = false;
    bool FQuoteReserved = true;
    bool FCapitalizeNames = true;
    bool FOffline = false;
    int FOfflineDialect = 3;
    TEnvTransactKind FDataTransact = tpReadCommited;
    TEnvTransactKind FMetaTransact = tpReadCommited;
    QStringList FDataTransactProps, FMetaTransactProps;
    TSystemObjectOptions FSystemObjectOptions = sooRoles;
    TObjectDefinitionOptions FDefinitionOptions = TObjectDefinitionOptions(odoIncludeComputedBy) | odoRefreshGrants;
    QString FTerminator = QStringLiteral("^");
    QByteArray FEncryptionPassword;
    QString FDeferredSSHPassword;
    bool FHasDeferredSSHPassword = false;

    TConnectionError FConnectionError;
    bool FLoginCancelled = false;
    uint32_t FLastSetupMs = 0;
    // The time of each set-up read of the last connect, in ms.
    QList<uint32_t> FSetupReadMs;

    int FServerKind = 0;
    double FServerVersion = 0;
    QString FServerVersionString;
    TServerPlatform FServerPlatform = spUnknown;
    bool FParamCollationSupported = false;
    bool FParamOfColumnSupported = false;
    bool FParamDefaultSupported = false;
    bool FArgOfColumnSupported = false;
    bool FBackupHistorySupported = false;
    std::array<int, IBFieldTypeCount> FFieldTypeSizes{};

    // The collection slots by kind (light lists at their item kinds); owned but
    // for the reports (the base's) and the host's users.
    std::array<TRefreshableMetaCollection*, 32> FCollections{};
    // Set once every collection is made (or freed for good); the lock orders the making.
    std::atomic<bool> FCollectionsMade{false};
    bool FCollectionsMaking = false;
    mutable std::recursive_mutex FCollectionsLock;
    QStringList FCharsets;
    QList<QPair<QString, int>> FCharsetIds;
    QString FDefaultCharset;
    bool FDefaultCharsetRead = false;
    QList<TIFDatabaseFile> FDatabaseFiles;
    int FRelationCount = 0;
    int FLinger = -1;
    int FOdsMajor = -1;
    int FOdsMinor = -1;
    int FDataSetCounter = 1;
    QStringList FEvents;
    bool FEventsRegistered = false;
    std::unique_ptr<TSIBfibEventAlerter> FEventAlerter;
};

struct TAssignPreparation;

// AssignObjects(source, kinds) in steps that leave every collection of the target with the
// objects it had, in their order: Prepare assigns the objects that are there and copies the
// others aside, Finish puts the copies in place, orders the collections and drops what the
// source lacks, at once. What changed in between (objects added, dropped or refreshed
// meanwhile) Finish sees by name, as AssignObjects would.
class TIFDatabase::TObjectsMerge {
public:
    TObjectsMerge(TIFDatabase* target, TIFDatabase* source, uint32_t kinds);
    ~TObjectsMerge();
    TObjectsMerge(const TObjectsMerge&) = delete;
    TObjectsMerge& operator=(const TObjectsMerge&) = delete;
    // Prepares objects while goOn says so (asked before each one); true when all are.
    bool Prepare(const std::function<bool()>& goOn);
    void Finish();

private:
    QPointer<TIFDatabase> FTarget;
    TIFDatabase* FSource;
    uint32_t FKinds;
    size_t FKind = 0; // the entry of AssignedKinds being prepared
    std::vector<std::unique_ptr<TAssignPreparation>> FPrepared;
};

} // namespace harlock

namespace harlock {

// The registered databases of a repository.
class TIFDatabases : public TManagerDatabases {
    Q_OBJECT
    Q_PROPERTY(bool Encrypted MEMBER Encrypted)
public:
    explicit TIFDatabases(QObject* owner);
    bool GetRefreshMode() const override { return false; }
    TIFDatabase* Add() { return static_cast<TIFDatabase*>(TManagerDatabases::Add()); }
    TIFDatabase* GetItem(int32_t index) const override
    {
        return static_cast<TIFDatabase*>(TManagerDatabases::GetItem(index));
    }
    // The first whose alias equals the text exactly, letter case included.
    TIFDatabase* FindByAlias(const QByteArray& alias)
    {
        return static_cast<TIFDatabase*>(TManagerDatabases::FindByAlias(alias, true));
    }
    // The first whose connection string equals the text ignoring case.
    TIFDatabase* FindByConnectString(const QString& text) const;

    bool Encrypted = false;
};

// A registration copy of a database for a worker (its login when it is connected); none
// when the login would need a prompt that cannot be shown.
std::unique_ptr<TIFDatabase> CopyDatabaseForWorker(TIFDatabase* database);

// The root of the InterBase/Firebird model.
class TIFRepository : public TMetaRepository {
    Q_OBJECT
    Q_PROPERTY(harlock::TMetaDatabases* Databases READ Databases CONSTANT)
    Q_PROPERTY(harlock::TMetaHosts* Hosts READ GetHosts CONSTANT)
public:
    explicit TIFRepository(QObject* owner = nullptr);
    ~TIFRepository() override;
    TMetaDatabases* CreateDatabases() override;
    // The registered hosts; a database of the repository finds its own among them.
    TMetaHosts* GetHosts() const override;
    TIFHosts* GetIFHosts() const { return FHosts; }
    TIFHost* AddHost();
    TIFDatabases* GetDatabases() const { return static_cast<TIFDatabases*>(Databases()); }
    TIFDatabase* AddIFDatabase() { return static_cast<TIFDatabase*>(AddDatabase()); }

protected:
    bool DoLoad() override;

private:
    TIFHosts* FHosts = nullptr;
};

} // namespace harlock
