#pragma once

// The InterBase/Firebird "Database Registration Info" dialog: the connection character set
// and its default read from the database, naming options, system objects, grid and data
// options, transaction parameters, events and quick save; the server's alias file follows
// an alias change on OK.

#include "settingsdialogs/BaseRegDBOptionsF.h"

#include "metamodel/servers/ServerKind.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QListWidget;
class QPlainTextEdit;
class QTimer;

namespace harlock {

class TIFDatabase;
class TIFDBConnectFrame;
class TTaggedRadioGroup;
struct TDatabaseProbeResult;

// The charset names a registration offers: UNICODE_BE and UNICODE_LE never.
QStringList FilterRegistrationCharsets(const QStringList& names);
// The entry a charset name selects: UNICODE_BE and UNICODE_LE read as UTF8.
QString RegistrationCharsetName(const QString& name);
// The default quick-save folder of a database: documents, product folder, "QuickSave", alias.
QString DefaultQuickSaveFolder(const QString& productFolder, const QString& alias);

// The database names the name box offers for a host: the files of the databases registered
// on it (host compared without case; no port and "gds_db" read as 3050) and the aliases of its alias file, sorted
// without case and without repeats. Nothing is asked of the server.
QStringList HostDatabaseNames(const QString& host, const QString& port, const QList<TIFDatabase*>& registered,
                              const QString& aliasFile);

class TfmIBRegDBOptions : public TfmBaseRegDBOptions {
    Q_OBJECT
public:
    explicit TfmIBRegDBOptions(QWidget* parent = nullptr);
    ~TfmIBRegDBOptions() override;

    void FillCharsetLists() override;
    void LoadFromDatabase(TMetaDatabase* database) override;
    void SaveToDatabase(TMetaDatabase* database) override;
    bool SameConnection(TMetaDatabase* a, TMetaDatabase* b) const override;
    bool DisplayChanged(TMetaDatabase* registered, TMetaDatabase* working) const override;
    TBaseConnectFrame* GetConnectFrame() const override;
    QString MakeDefaultAlias(const QString& hostText, const QString& serverText,
                             const QString& databaseName) const override;
    void TestConnection() override;
    // The built-in charsets of the registered database's server kind.
    QStringList DefaultCharsets() const;
    // The charset list: a connected registration's own, else read by a connection check in
    // the background (CharsetsLoaded tells the end); the built-in list when that fails.
    // Run once the dialog shows.
    void LoadServerCharsets();
    // "Get Default" (quiet: the timer's run, which selects the first entry on failure).
    void GetDefaultCharset(bool quiet);
    // Whether the timer may fetch for this database name: no host part, or the
    // registration's own host.
    bool NameOnOwnHost(const QString& name) const;
    // Fills the name box's list with the host's databases (HostDatabaseNames), its text kept.
    void FillDatabaseNames();
    // Without a registered database (made by the creator) the dialog edits Database (else
    // the explorer's selected one) at FoundOption when given, saves the repository and
    // connects a database whose connection changed again, unless ReconnectItself is false.
    int exec() override;
    QPointer<TMetaDatabase> Database;
    std::optional<TFoundOption> FoundOption;
    bool ReconnectItself = true;

    // Where the alias file of the database's host is; empty when none is kept in step.
    std::function<QString(TIFDatabase* database)> AliasFileLocator;
    // Read the charset list from the server when the dialog shows.
    bool ReadCharsetsOnShow = true;
    // The last alias-file write failure (also shown).
    QString AliasFileError;

    TIFDBConnectFrame* frmDBConnect = nullptr;
    QPushButton* bBrowse = nullptr;
    QComboBox* cbDBCharset = nullptr;
    QPushButton* buDefCharSet = nullptr;
    // Shown for InterBase 9 and later only.
    QLabel* laEncryptionPassword = nullptr;
    QLineEdit* edEncryptionPassword = nullptr;
    QCheckBox* chCapitalizeNames = nullptr;
    QCheckBox* chQuoteReserved = nullptr;
    QCheckBox* chSupportIB6 = nullptr;
    QCheckBox* chDisconnectWithHost = nullptr;
    QCheckBox* chDetectErroneousObjects = nullptr;
    TTabSheet* tsSystemObjects = nullptr;
    QCheckBox* chEditTrSystemTables = nullptr;
    QGroupBox* gbSystemObjects = nullptr;
    QCheckBox* chSysTables = nullptr;
    QCheckBox* chSysGenerators = nullptr;
    QCheckBox* chSysIndices = nullptr;
    QCheckBox* chSysConstraints = nullptr;
    QCheckBox* chSysDomains = nullptr;
    QCheckBox* chSysTriggers = nullptr;
    QCheckBox* chShowSystemTablesInPerf = nullptr;
    TTabSheet* tsGrid = nullptr;
    QCheckBox* chUseBoolean = nullptr;
    QCheckBox* chSetRequired = nullptr;
    QCheckBox* chSetReadOnly = nullptr;
    QCheckBox* chGetDefaults = nullptr;
    QCheckBox* chGetRecordCount = nullptr;
    QCheckBox* chTrimCharFields = nullptr;
    QCheckBox* chAutoCommit = nullptr;
    QCheckBox* chProtectedEdit = nullptr;
    QSpinBox* seStrFldsWidth = nullptr;
    QCheckBox* chSortByPrimaryKey = nullptr;
    TTabSheet* tsTransactions = nullptr;
    TTaggedRadioGroup* rgDataTransact = nullptr;
    QPlainTextEdit* meDataTransact = nullptr;
    TTaggedRadioGroup* rgMetaTransact = nullptr;
    QPlainTextEdit* meMetaTransact = nullptr;
    TTabSheet* tsEvents = nullptr;
    QListWidget* lvEvents = nullptr;
    QPushButton* buAddEvent = nullptr;
    QPushButton* buRemoveEvent = nullptr;
    QCheckBox* chEventsRegistered = nullptr;
    QCheckBox* chQuickSave = nullptr;
    QSpinBox* seQuickSavePeriod = nullptr;
    QLabel* laQuickSaveDir = nullptr;
    QLineEdit* edQuickSaveDir = nullptr;
    QTimer* CharsetTimer = nullptr;
    bool NameEntered = false;
    bool TransactParamsEdited = false;

signals:
    void CharsetsLoaded();

protected:
    void FormCreate() override;
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::unique_ptr<TManagerDatabase> CreateWorkingDatabase() const override;
    void RegistrationSaved(const QByteArray& oldAlias, const QByteArray& oldName) override;

private:
    TIFDatabase* Registered() const;
    TIFDatabase* Working() const;
    // A throw-away copy of the working database, the controls saved into it first.
    TIFDatabase* ProbeCopy();
    std::shared_ptr<TDatabaseProbeResult> Probe(TIFDatabase* copy, bool readCharsets, bool quiet);
    void SetCharsetItems(const QStringList& names);
    void SelectCharset(const QString& name);
    void CleanMemo(QPlainTextEdit* memo);
    void UpdateQuickSaveEnabling();
    void UpdateEventsEnabling();
    QString DefaultAliasFile(TIFDatabase* database) const;
    bool FProbing = false;
    bool FCharsetsRead = false;
};

// The entry points of the explorer and the option search. Each runs the dialog for a
// registered database; reconnect and refresh report what the caller must do.
bool ShowRegDBOptions(TIFDatabase* database, bool& reconnect, bool& refresh);
bool ShowRegDBOptionsAtOption(TIFDatabase* database, bool& reconnect, bool& refresh,
                              const TFoundOption& option);
// For a database being registered (not in the repository yet).
bool RegisterDatabaseWithOptions(TIFDatabase* database);
// Edits a registered database through the dialog, opened at the found option when one is
// given, then saves the repository, reconnects a database whose connection changed and
// rebuilds the explorer's tree. True when closed with OK.
bool EditDatabaseRegistration(TIFDatabase* database, const TFoundOption* option = nullptr);
// The same, opened at the page of the named control (a page name opens that page).
bool EditDatabaseRegistrationAtControl(TMetaDatabase* database, const QString& controlName);
// The page index and control of a control name of the dialog; PageIndex -1 when unknown.
TFoundOption FindRegDBOption(const QString& controlName);

// The "DatabaseRegistrationInfo" creator.
void InstallDatabaseRegistrationInfo();
void RemoveDatabaseRegistrationInfo();

} // namespace harlock
