#pragma once

// The register-database wizard: where the database lives (a registered host or a new one),
// how the host is reached, the database file and its alias, and per-database options.

#include "servers/RegTunnelDBWizardF.h"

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

class TDBPlacementFrame;
class TIFConnectFrame;
class TIFDBConnectFrame;
class TIFDatabase;
class TIFHost;
struct TDatabaseProbeResult;

// Registers one database; the databases page of the base stays hidden.
class TfmIBRegDBWizard : public TfmRegTunnelDBWizard {
    Q_OBJECT
public:
    explicit TfmIBRegDBWizard(QWidget* parent = nullptr);
    ~TfmIBRegDBWizard() override;

    void InitHelpContext() override { HelpContext = 4340; }
    void UpdateButtons() override;
    void UpdateHelpContext() override;
    void InitWizard() override;

    // The operations of the base wizard, for the one database given to Execute.
    bool GetDatabaseList(QStringList& list) override;
    // keepAlias: the database's alias stays as it is.
    void ApplyToDatabase(TManagerDatabase* database, bool keepAlias) override;
    QString MakeAlias(const QString& name) const override;
    TBaseConnectFrame* GetConnectFrame() const override { return nullptr; }
    TManagerDatabase* GetDatabase(int index) const override;
    void ConnectionChanged() override;
    // The database is the caller's; nothing lists the server's databases.
    std::unique_ptr<TManagerDatabase> CreateRegistrationDatabase() const override;
    std::unique_ptr<THost> CreateListingHost() const override;
    // No tunnel for a database on a registered host: the host's own connection counts.
    bool UsesTunnel() const override;
    int GetTunnelKind() const override;
    // Made by the creator (SetRegistersItself), the wizard registers the database itself.
    int exec() override;
    void SetRegistersItself(bool value) { FRegistersItself = value; }

    // Runs the wizard for a database the caller made in the repository; newHost tells that
    // the caller must register a host and call ApplyToHost.
    bool Execute(TIFHost* host, TIFDatabase* database, bool& newHost);
    void ApplyToHost(TIFHost* host);
    bool OpenAfterRegister() const;
    // Reads the database's character sets and selects its default one.
    void GetDefaultCharset(bool quiet);
    void TestConnect();
    // A menu of every other registered database; choosing one copies its settings.
    QMenu* CreateCopyAliasMenu();
    void CopyAliasFrom(TIFDatabase* other);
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
    QPushButton* bBrowse = nullptr;
    QComboBox* cbDBCharset = nullptr;
    QPushButton* buDefCharSet = nullptr;
    QPushButton* buTestConnect = nullptr;
    QCheckBox* chAliasEdit = nullptr;
    QPushButton* buCopyAlias = nullptr;
    QTimer* CharsetTimer = nullptr;
    bool NameEdited = false;
    QString AliasesFileName;
    // The last alias-file write failure, shown and kept for the caller.
    QString AliasFileError;
    // What the caller starts the wizard from: the host, the database file and an alias
    // shown instead of the made one.
    QString PresetHostName;
    QString PresetDatabaseFile;
    QString PresetAlias;

protected:
    void aNextExecute() override;
    void aBackExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    void done(int result) override;
    std::unique_ptr<TManagerDatabase> CreateTunnelProbe() const override;
    // The alias follows every change of the name instead.
    void DatabaseNameExit() override {}

private:
    // Connects a copy of the wizard's database (RunDatabaseProbe); empty when cancelled.
    std::shared_ptr<TDatabaseProbeResult> RunProbe(bool readCharsets, bool quiet);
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
