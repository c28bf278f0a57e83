#pragma once

// The register-database wizard: where the database lives (a registered host or a new one),
// how the host is reached, the database file and its alias, and per-database options.

#include "shell/wizards/WizardF.h"

#include "platform/fib/FibProtocol.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace harlock {

class TConnectSSHFrame;
class TDBPlacementFrame;
class TIFConnectFrame;
class TIFDBConnectFrame;
class TIFDatabase;
class TIFHost;

class TfmIBRegDBWizard : public TfmWizard {
    Q_OBJECT
public:
    explicit TfmIBRegDBWizard(QWidget* parent = nullptr);
    ~TfmIBRegDBWizard() override;

    void InitHelpContext() override { HelpContext = 4340; }
    void UpdateButtons() override;
    void InitWizard() override;
    // Made by the creator (SetRegistersItself), the wizard registers the database itself.
    int exec() override;
    void SetRegistersItself(bool value) { FRegistersItself = value; }

    // Runs the wizard for a database the caller made in the repository; newHost tells that
    // the caller must register a host and call ApplyToHost.
    bool Execute(TIFHost* host, TIFDatabase* database, bool& newHost);
    void ApplyToHost(TIFHost* host);
    void ApplyToDatabase(TIFDatabase* database, bool keepAlias);
    bool OpenAfterRegister() const;
    QString MakeAlias(const QString& name) const;
    // Reads the database's character sets and selects its default one.
    void GetDefaultCharset(bool quiet);
    void TestConnect();
    // A menu of every other registered database; choosing one copies its settings.
    QMenu* CreateCopyAliasMenu();
    void CopyAliasFrom(TIFDatabase* other);
    bool UsesTunnel() const;
    int GetTunnelKind() const;
    // True while a connection check of the wizard waits for its worker.
    bool Probing() const { return FProbing; }
    // Workers of connection checks still running, abandoned ones included.
    static int RunningProbes();

    QWidget* tsHost = nullptr;
    TDBPlacementFrame* frmDBPlacement = nullptr;
    QStackedWidget* pcConnectionInfo = nullptr;
    QWidget* tsNewHost = nullptr;
    QWidget* tsExistingHost = nullptr;
    TIFConnectFrame* frmConnect = nullptr;
    QLineEdit* edUtilities = nullptr;
    TIFDBConnectFrame* frmDBConnect = nullptr;
    QWidget* paHostInfoBottom = nullptr;
    QCheckBox* cbUseTunneling = nullptr;
    QWidget* tsTunneling = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;
    QComboBox* cbDBName = nullptr;
    QPushButton* bBrowse = nullptr;
    QLineEdit* edAlias = nullptr;
    QComboBox* cbDBCharset = nullptr;
    QPushButton* buDefCharSet = nullptr;
    QPushButton* buTestConnect = nullptr;
    QComboBox* cbCharset = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* chRefreshOnConnect = nullptr;
    QCheckBox* cbCreateTab = nullptr;
    QCheckBox* chAliasEdit = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsLogs = nullptr;
    QCheckBox* chMetaLog = nullptr;
    QLineEdit* edMetaLog = nullptr;
    QCheckBox* chUnicodeMetaLog = nullptr;
    QCheckBox* chSQLLog = nullptr;
    QLineEdit* edSQLLog = nullptr;
    QCheckBox* chUnicodeEditorLog = nullptr;
    QPushButton* buCopyAlias = nullptr;
    QTimer* CharsetTimer = nullptr;
    bool NameEdited = false;
    QString AliasesFileName;
    // The last alias-file write failure, shown and kept for the caller.
    QString AliasFileError;
    // An alias the caller asked for, shown instead of the made one.
    QString PresetAlias;

protected:
    void aNextExecute() override;
    void aBackExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    void done(int result) override;

private:
    struct TProbeResult;
    // Connects a copy of the wizard's database in a worker behind a wait box with Cancel;
    // the copy is detached and freed in the worker, also after a cancel. Empty when cancelled.
    std::shared_ptr<TProbeResult> RunProbe(bool readCharsets, bool quiet);
    void ConnectionChanged();
    void EnterFinishPage();
    TIFHost* SelectedHost() const;
    TProtocol ActiveProtocol() const;
    QString ActiveHostName() const;
    QString ActivePort() const;
    TIFDatabase* FDatabase = nullptr;
    // Made by the creator: the wizard adds the database (and a new host) itself.
    bool FRegistersItself = false;
    bool FRegistering = false;
    bool FProbing = false;
    bool FDatabaseShown = false;
};

// Registers a database through the wizard in the global repository: the database and, for
// a new host, the host; the repository is saved and the explorer told. Answers the new
// database, or nullptr when cancelled. presets: "HostName", "DatabaseFile", "Alias".
TIFDatabase* RegisterDatabaseWithWizard(TfmIBRegDBWizard* wizard);

} // namespace harlock
