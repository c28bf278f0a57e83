#pragma once

// The restore wizard: a full backup restored through the restore service or gbak into a
// new file on a registered host or over a registered database, then registered.

#include "services/ServiceWizardF.h"

class QDateTimeEdit;
class QLineEdit;

namespace harlock {

class TConnectSSHFrame;
class TIFConnectFrame;
class TcxDirectoryEdit;
class TcxFilenameEdit;
class TIncrementalRestorePage;

// The option check boxes as the restore operation's bits.
struct TRestoreOptionChoice {
    bool DeactivateIndexes = false;
    bool NoShadow = false;
    bool NoValidity = false;
    bool CommitAfterTable = false;
    bool Replace = false;
    bool UseAllSpace = false;
};
uint32_t RestoreOptionBits(const TRestoreOptionChoice& choice);
// The host caption of a template's "Host" and "Port": the name alone for the default port.
QString TemplateHostCaption(const QString& host, const QString& port);

class TfmDatabaseRestore;

class TDatabaseRestoreThread : public TServiceThread {
    Q_OBJECT
public:
    TDatabaseRestoreThread(TfmDatabaseRestore* wizard, TProgressFrame* frame);
    ~TDatabaseRestoreThread() override;
    TCoreService* CreateService() override;
    void FillService() override;
    void BindDatabase() override;
    // Set on the main thread: the run restores an nbackup chain, or (InterBase) a journal
    // archive or an online dump.
    bool Incremental = false;
    bool Archive = false;
    bool Dump = false;
    // A copy of the target host made when the run starts; the run uses its tunnel.
    std::unique_ptr<TIFHost> HostCopy;
};

class TfmDatabaseRestore : public TfmIBServiceWizard {
    Q_OBJECT
public:
    explicit TfmDatabaseRestore(QWidget* parent = nullptr);
    ~TfmDatabaseRestore() override;

    void AfterConstruction() override;
    QByteArray TemplateProduct() const override;
    TServiceThread* CreateServiceThread() override;
    TWizardThread* CreateThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool CanGoNext() const override;
    bool UtilityExists(const QString& binDirectory) const override;
    void ProcessFinished() override;
    // A replacing restore asks its own question: the old database is gone by then.
    void StopProcess() override;
    // Whether the run overwrites a database (an existing one, or "Replace existing").
    bool ReplacesDatabase() const;

    // The registered hosts the host list offers (not embedded ones).
    virtual QList<TIFHost*> RegisteredHosts() const;
    // The hosts of this computer whose nbackup can restore a chain.
    virtual QList<TIFHost*> HistoryHosts() const;
    // The registered databases on those hosts, offered as a history source.
    virtual QList<TMetaDatabase*> HistorySources() const;
    bool IsIncremental() const;
    // The restored file of the chosen restore type.
    QString TargetFileName() const;
    // Registers the restored database (the explorer's registration); replaceable for tests.
    std::function<void(TIFDatabase* database)> RegisterHook;
    void FillHostList();
    TIFHost* TargetHost() const;
    TMetaDatabase* TargetDatabase() const;
    TRestoreOptionChoice OptionChoice() const;
    int PageSize() const;
    bool IntoNewDatabase() const;
    // The database the registration adds, made from the target host and file.
    std::unique_ptr<TIFDatabase> MakeRegistration() const;

    QGroupBox* rgRestoreType = nullptr;
    QRadioButton* rbRestoreFull = nullptr;
    QRadioButton* rbIncremental = nullptr;
    QRadioButton* rbArchiveBackup = nullptr;
    QRadioButton* rbOnlineDump = nullptr;
    TcxFilenameEdit* edSourceName = nullptr;
    QRadioButton* rbNewDatabase = nullptr;
    QRadioButton* rbExistingDatabase = nullptr;
    QComboBox* cbDatabase2 = nullptr;
    TcxFilenameEdit* edFileName = nullptr;
    QRadioButton* rbHostExists = nullptr;
    QRadioButton* rbHostNew = nullptr;
    QComboBox* cbHost = nullptr;
    QGroupBox* gbLoginAs = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QRadioButton* rbLocal = nullptr;
    QRadioButton* rbServer = nullptr;
    QCheckBox* chDeactivateIndexes = nullptr;
    QCheckBox* chNoShadow = nullptr;
    QCheckBox* chNoValidity = nullptr;
    QCheckBox* chCommitAfterTable = nullptr;
    QCheckBox* chReplaceExisting = nullptr;
    QCheckBox* chUseAllSpace = nullptr;
    QComboBox* cbPageSize = nullptr;
    QCheckBox* chRegister = nullptr;
    TIncrementalRestorePage* tsBackupHistory = nullptr;
    // The InterBase journal archive and online dump restores.
    QWidget* tsJournals = nullptr;
    TcxFilenameEdit* feSourceFile = nullptr;
    QLineEdit* edArchiveUserName = nullptr;
    QLineEdit* edArchivePass = nullptr;
    QRadioButton* rbArchiveNewDB = nullptr;
    QRadioButton* rbArchiveExistingDB = nullptr;
    QComboBox* cbArchiveExistingDB = nullptr;
    TcxFilenameEdit* feNewDBFilename = nullptr;
    QRadioButton* rbArchiveExistingHost = nullptr;
    QComboBox* cbArchiveExistingHost = nullptr;
    QRadioButton* rbArchiveNewHost = nullptr;
    QCheckBox* chUseUntil = nullptr;
    QDateTimeEdit* deUntil = nullptr;
    QWidget* tsOnlineDump = nullptr;
    TcxFilenameEdit* feDumpFileName = nullptr;
    QLineEdit* edDumpUserName = nullptr;
    QLineEdit* edDumpPass = nullptr;
    TcxDirectoryEdit* deDumpBinDirectory = nullptr;
    QCheckBox* chDumpRenameResultFile = nullptr;
    TcxFilenameEdit* feDumpNewFileName = nullptr;
    QCheckBox* chDumpRegisterOnHost = nullptr;
    QRadioButton* rbDumpRegisterOnExistingHost = nullptr;
    QComboBox* cbDumpExistingHost = nullptr;
    QRadioButton* rbDumpNewHost = nullptr;
    bool IsArchive() const;
    bool IsDump() const;
    // The hosts of this computer that run InterBase 8 or later (identified before).
    virtual QList<TIFHost*> JournalHosts() const;
    // The registered databases on those hosts.
    virtual QList<TMetaDatabase*> JournalDatabases() const;
    // Whether both dump utilities are in the folder: empty when so, else the missing one.
    static QString MissingDumpUtility(const QString& folder);

    // The new host: its connection, the folder of its utilities, and its tunnel.
    QWidget* tsHost = nullptr;
    TIFConnectFrame* frmConnect = nullptr;
    TcxDirectoryEdit* deBinDirectory = nullptr;
    QWidget* tsTunneling = nullptr;
    QCheckBox* cbUseTunneling = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;

    // Whether the target is a host that is not registered.
    bool IsNewHost() const;
    // The new host object, filled from the host and tunnel pages.
    TIFHost* NewHost() const { return FNewHost.get(); }
    void FillNewHost();
    int GetNextPageIndex() const override;
    int GetPrevPageIndex() const override;
    // Shows a warning (a message box when not set).
    std::function<void(const QString& text)> OnWarning;
    // Registers a new host after a restore (the repository's when not set).
    std::function<void(TIFHost* host)> RegisterHostHook;

protected:
    void aNextExecute() override;

private:
    // The registered databases whose host is one of hosts.
    QList<TMetaDatabase*> DatabasesOnHosts(const QList<QPointer<TIFHost>>& hosts) const;
    void CreateHostPages();
    void CreateJournalsPage();
    void CreateOnlineDumpPage();
    QList<QWidget*> PageOrder() const;
    // A registered host with the new host's name and port, reached directly.
    TIFHost* RegisteredTwin() const;
    void UpdateTunnelControls();
    void FillJournalLists();
    void ArchiveTargetChanged();
    void DumpChoicesChanged();
    QList<QPointer<TIFHost>> FJournalHosts;
    QList<QPointer<TMetaDatabase>> FJournalDatabases;
    std::unique_ptr<TIFHost> FNewHost;
    void TargetChanged();
    void HostChanged();
    void RestoreTypeChanged();
    void FillHistoryHosts();
    void WriteIncrementalKeys(TMemIniFile& ini);
    void ReadIncrementalKeys(TMemIniFile& ini);
    void WriteHostKeys(TMemIniFile& ini, TIFHost* host);
    void ReadHostKeys(TMemIniFile& ini);
    void WriteJournalAndDumpKeys(TMemIniFile& ini);
    void ReadJournalAndDumpKeys(TMemIniFile& ini);
    QList<QWidget*> FFullRestoreControls;
    QList<QPointer<TMetaDatabase>> FTargets;
    QList<QPointer<TIFHost>> FHosts;
    QList<QPointer<TIFHost>> FHistoryHosts;
    // The login given on Run when the host held no password.
    QString FAskedLogin;
    QString FAskedPassword;
    bool FRegistered = false;
};

// Opens a restore wizard as a free window.
TfmDatabaseRestore* ShowDatabaseRestoreWizard();

} // namespace harlock
