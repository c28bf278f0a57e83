#pragma once

// The backup wizard: a full backup through the backup service or gbak (optionally
// zipped), a Firebird nbackup level on a server of this computer, or an InterBase online
// dump or archive backup.

#include "platform/Clock.h"
#include "services/ServiceWizardF.h"

#include <QDateTime>
#include <QLocale>

class QLineEdit;

namespace harlock {

class TcxFilenameEdit;

// What decides the generated name of a backup file.
struct TBackupNameParts {
    // The database's file as the server sees it.
    QString DatabaseFile;
    bool StoreOnServer = true;
    // The database's backup folder, else documents/<product folder> (local store only).
    QString BackupDir;
    QString DocumentsFolder;
    QString ProductName;
    int ServerKind = 0;
    bool Compress = false;
};
// The generated name: base, "-y.M.d-h.m.s" and the extension (.GBK for InterBase, else
// .FBK; ".Z" in front when zipped). The extension of the database file is cut only when
// its last "." follows the last "/" or "\".
QString DefaultBackupFileName(const TBackupNameParts& parts, const QDateTime& now);
// [Timestamp], [Date] and [Time] (any case) as now in the locale's formats; "/", "\" and
// ":" of those texts become ".". The result is trimmed.
QString ExpandBackupMacros(const QString& text, const QDateTime& now, const QLocale& locale);

// The option check boxes as the backup operation's bits.
struct TBackupOptionChoice {
    bool IgnoreCheckSum = false;
    bool IgnoreLimbo = false;
    bool MetadataOnly = false;
    bool Garbage = true;
    bool OldMetaDescription = false;
    bool ConvertToTables = false;
    bool NonTransportable = false;
};
uint32_t BackupOptionBits(const TBackupOptionChoice& choice);

// Which backup kinds a server offers.
struct TBackupKinds {
    // 0 full only, 1 InterBase 8 or later, 2 Firebird 2.0 or later.
    int BackupMode = 0;
    bool IncrementalEnabled = false;
    bool ArchiveEnabled = false;
    bool RefreshJournals = false;
    // InterBase before 6: the InterBase execution group has no services.
    bool IBServicesDisabled = false;
};
// serverKind 1 InterBase, 2 Firebird; localUtilities: gbak is in the host's bin folder.
TBackupKinds BackupKindsFor(int serverKind, double version, bool localUtilities, bool serverIsLocal);

class TfmDatabaseBackup;

class TDatabaseBackupThread : public TServiceThread {
    Q_OBJECT
public:
    TDatabaseBackupThread(TfmDatabaseBackup* wizard, TProgressFrame* frame);
    TCoreService* CreateService() override;
    void FillService() override;

private:
    TfmDatabaseBackup* Backup() const;
};

class TfmDatabaseBackup : public TfmIBServiceWizard {
    Q_OBJECT
public:
    enum TBackupType { btFull = 0, btIncremental = 1, btArchive = 2 };

    explicit TfmDatabaseBackup(QWidget* parent = nullptr);
    ~TfmDatabaseBackup() override;

    void AfterConstruction() override;
    QByteArray TemplateProduct() const override;
    TServiceThread* CreateServiceThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool CanGoNext() const override;
    bool UtilityExists(const QString& binDirectory) const override;
    void DatabaseChanged() override;

    // An incremental or archive backup where the database allows it; others full.
    void SelectKind(TBackupType kind);
    TBackupType BackupType() const;
    // The file name as typed with the macros expanded.
    QString ExpandedFileName() const;
    TBackupOptionChoice OptionChoice() const;
    // Generates the default name unless the user typed one.
    void GenerateFileName();
    // Server identity used for the kinds; tests set it in place of the database's.
    void SetServerIdentity(int serverKind, double version, bool serverIsLocal);

    // The clock and locale of the names and macros.
    std::function<QDateTime()> Clock = [] { return CurrentDateTime(); };
    QLocale Locale;

    TBackupKinds Kinds;
    bool ServerIsLocal = false;
    int ServerKind = 0;
    double ServerVersion = 0;
    bool FileNameEdited = false;

    QGroupBox* rgBackupType = nullptr;
    QRadioButton* rbFullBackup = nullptr;
    QRadioButton* rbArchiveBackup = nullptr;
    QRadioButton* rbIncremantal = nullptr;
    QGroupBox* gbBackupFile = nullptr;
    TcxFilenameEdit* edFileName = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chCompress = nullptr;
    QGroupBox* gbStoreMode = nullptr;
    QRadioButton* rbLocal = nullptr;
    QRadioButton* rbServer = nullptr;
    QWidget* tsIncrementalFB = nullptr;
    QCheckBox* chAutoRenameFile = nullptr;
    QSpinBox* edLevel = nullptr;
    QWidget* tsIncrementalIB = nullptr;
    QCheckBox* chOverwriteOldFile = nullptr;
    QGroupBox* rbIBIncExecMode = nullptr;
    QRadioButton* rbIBIncLocal = nullptr;
    QRadioButton* rbIBIncService = nullptr;
    QWidget* tsArchiveBackupIB = nullptr;
    QRadioButton* rbDatabaseBackup = nullptr;
    QRadioButton* rbJournalsBackup = nullptr;
    QGroupBox* gbGeneral = nullptr;
    QCheckBox* chIgnoreCheckSum = nullptr;
    QCheckBox* chIgnoreLimbo = nullptr;
    QCheckBox* chMetadataOnly = nullptr;
    QCheckBox* chGarbage = nullptr;
    QCheckBox* chOldMetaDescription = nullptr;
    QCheckBox* chConvertToTables = nullptr;
    QComboBox* cbFormat = nullptr;

private:
    void ApplyKinds();
    void ShowKindPage();
    bool FIdentityFixed = false;
    bool FGenerating = false;
};

// Opens a backup wizard for the database (none: the first registered), kind as
// SelectKind takes it, shown as a free window.
TfmDatabaseBackup* ShowDatabaseBackupWizard(TMetaDatabase* database, int kind);

} // namespace harlock
