#pragma once

// The server-independent "Database Registration Info" dialog: how a registered database is
// reached, its explorer alias, connection options, the explorer kinds it shows, its
// folders, logs and data-view defaults. A server kind's dialog adds its pages and rules.

#include "shell/dialogs/DialogTreeF.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace harlock {

class TBaseConnectFrame;
class TLoadConnectInfoFrame;
class TManagerDatabase;
class TMetaDatabase;

// The alias made unique for the edited registration: while another database (find answers
// it) has the alias, a trailing "(digits)" goes and "alias(1)", "alias(2)", … are tried.
QByteArray MakeAliasUniqueFor(const QByteArray& alias, const TMetaDatabase* edited,
                              const std::function<TMetaDatabase*(const QByteArray&)>& find);
// Whether the log file can be written without touching its bytes: an existing file must be
// writable, a missing one needs a writable folder. The reason goes to error.
bool LogFileWritable(const QString& fileName, QString* error = nullptr);

class TfmBaseRegDBOptions : public TfmDialogTree {
    Q_OBJECT
public:
    explicit TfmBaseRegDBOptions(QWidget* parent = nullptr);
    ~TfmBaseRegDBOptions() override;

    void InitHelpContext() override { HelpContext = 4400; }
    bool HasFindOptionPage() const override { return true; }

    virtual void FillCharsetLists();
    virtual void LoadFromDatabase(TMetaDatabase* database);
    virtual void SaveToDatabase(TMetaDatabase* database);
    virtual bool SameConnection(TMetaDatabase* a, TMetaDatabase* b) const = 0;
    virtual bool ConnectionChanged(TMetaDatabase* registered, TMetaDatabase* working) const
    {
        return !SameConnection(registered, working);
    }
    virtual bool DisplayChanged(TMetaDatabase* registered, TMetaDatabase* working) const;
    virtual bool CanTestConnection() const;
    virtual TBaseConnectFrame* GetConnectFrame() const = 0;
    // The alias the server kind's rule makes of the connection inputs.
    virtual QString MakeDefaultAlias(const QString& hostText, const QString& serverText,
                                     const QString& databaseName) const = 0;
    virtual bool ValidateBeforeSave();
    virtual void TestConnection() = 0;

    // Edits the registration under one count of its edit semaphore; existing false while a
    // database is being registered. True when closed with OK, the database then holding the
    // settings (the repository is the caller's to save).
    bool EditDatabase(TManagerDatabase* database, bool existing, bool& reconnect, bool& refresh,
                      const TFoundOption* option = nullptr);
    // Takes the registration and fills the controls (EditDatabase's first step).
    bool BindDatabase(TManagerDatabase* database, bool existing);
    // The close check of OK; false keeps the dialog open.
    bool CloseQuery();

    TManagerDatabase* RegisteredDatabase() const { return FRegistered; }
    TManagerDatabase* WorkingDatabase() const { return FWorking.get(); }
    bool ExistingRegistration() const { return FExisting; }
    // Set while the controls are being filled.
    bool Loading() const { return FLoading; }

    TTabSheet* tsConnection = nullptr;
    TTabSheet* tsOptions = nullptr;
    TTabSheet* tsDisplayOptions = nullptr;
    TTabSheet* tsDirectories = nullptr;
    TTabSheet* tsLogs = nullptr;
    TTabSheet* tsDataOptions = nullptr;

    QComboBox* cbDBName = nullptr;
    QLineEdit* edAlias = nullptr;
    QComboBox* cbCharset = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* chRefreshOnConnect = nullptr;
    QCheckBox* chTreeBySchemas = nullptr;
    QGroupBox* gbKinds = nullptr;
    QList<QCheckBox*> KindBoxes;
    QLineEdit* edMetaDir = nullptr;
    QLineEdit* edExportDir = nullptr;
    QLineEdit* edImportDir = nullptr;
    QLineEdit* edHTMLDir = nullptr;
    QLineEdit* edReportDir = nullptr;
    QLineEdit* edScriptDir = nullptr;
    QLineEdit* edBackupDir = nullptr;
    QCheckBox* chMetaLog = nullptr;
    QLineEdit* edMetaLog = nullptr;
    QCheckBox* chUnicodeMetaLog = nullptr;
    QCheckBox* chSQLLog = nullptr;
    QLineEdit* edSQLLog = nullptr;
    QCheckBox* chUnicodeEditorLog = nullptr;
    QGroupBox* gbSelectRecords = nullptr;
    QRadioButton* rbSelectAll = nullptr;
    QRadioButton* rbSelectOnly = nullptr;
    QSpinBox* seLimitRecords = nullptr;
    QCheckBox* chSeparateConnections = nullptr;
    QCheckBox* chClientSort = nullptr;
    QCheckBox* chClientFilter = nullptr;
    QCheckBox* chAsyncQuery = nullptr;
    QRadioButton* rbLoadVisible = nullptr;
    QRadioButton* rbLoadAll = nullptr;
    QSpinBox* seSwitchToGridMode = nullptr;
    QRadioButton* rbAlwaysRetrieve = nullptr;
    QRadioButton* rbNeverRetrieve = nullptr;
    QRadioButton* rbRetrieveSometimes = nullptr;
    QLabel* laQuickQueryLatency = nullptr;
    QSpinBox* seQuickQueryLatency = nullptr;
    TLoadConnectInfoFrame* frmLoadConnectInfo = nullptr;
    QPushButton* buTestConnect = nullptr;
    QPushButton* buOK = nullptr;

protected:
    void FormCreate() override;
    void done(int result) override;
    // A database of the server kind, in no collection, for the controls to be saved into.
    virtual std::unique_ptr<TManagerDatabase> CreateWorkingDatabase() const = 0;
    // The registered databases that aliases must differ from.
    virtual TMetaDatabase* FindRegisteredAlias(const QByteArray& alias) const;
    virtual void UpdateActions();
    // After OK, once the registered database took the settings: what it was registered as.
    virtual void RegistrationSaved(const QByteArray& oldAlias, const QByteArray& oldName) {}
    // The database name changed or the connect frame reported a change.
    virtual void UpdateAlias();
    void RebuildDisplayOptions(TMetaDatabase* database);
    void UpdateLogEnabling();
    void UpdateDataOptionsEnabling();
    // A field with a caption above it and a button that asks choose for a new value.
    QLineEdit* AddChooserRow(QWidget* page, const char* name, const QString& caption,
                             const std::function<QString(const QString& current)>& choose);
    // A folder field with its "Browse Folders" button on a page's form.
    QLineEdit* AddFolderRow(QWidget* page, const char* name, const QString& caption);
    // A log file field with its save chooser.
    QLineEdit* AddLogFileRow(QWidget* page, const char* name, const QString& caption);

    QString FPrevAliasHost, FPrevAliasServer, FPrevAliasName;
    bool FScriptDirChanged = false;
    bool FConnectionChanged = false;
    bool FDisplayChanged = false;
    bool FRegisteredWasConnected = false;
    bool FLoading = false;

private:
    void TakeAliasInputs();
    void LoadConnectInfo(TMetaDatabase* database);

    std::unique_ptr<TManagerDatabase> FWorking;
    TManagerDatabase* FRegistered = nullptr;
    bool FExisting = true;
};

} // namespace harlock
