#pragma once

// The create-database wizard: the host (a registered one or a new one with its tunnel), the
// file and its parameters, the secondary files, and the CREATE DATABASE statement it runs.

#include "servers/TunnelChoice.h"
#include "shell/wizards/WizardF.h"

#include "ibmodel/IBCollations.h"
#include "platform/fib/FibProtocol.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace harlock {

class TDBPlacementFrame;
class TIFConnectFrame;
class TIFDatabase;
class TIFHost;
class TSecondaryDBFilesFrame;
class TpFIBDatabase;

// What the statement is made of; the wizard fills it from its pages.
struct TCreateDatabaseParams {
    int Dialect = 3;
    QString FileName;
    QString HostName;
    QString Port;
    TProtocol Protocol = TCP;
    // The client library and the server (kinds: 1 InterBase, 2 Firebird; 0 unknown).
    int ClientKind = 0;
    double ClientVersion = 0;
    int ServerKind = 0;
    double ServerVersion = 0;
    QString User;
    QString Password;
    QString PageSize = QStringLiteral("4096");
    bool Single = true;
    bool UsePrimaryLength = true;
    int64_t PrimaryLength = 1000;
    bool UsePrimaryPreallocation = false;
    int64_t PrimaryPreallocation = 1000;
    bool EmbeddedUserAuthentication = false;
    QString CharSet;
    QString Collation;
    QString DeltaFile;
    TIFDatabaseFiles Files;

    // InterBase 7.5 or later.
    bool PreallocationSupported() const;
    // Firebird 2.5 or later.
    bool CollationSupported() const;
    // Firebird 2.0 or later.
    bool DeltaFileSupported() const;
    // An InterBase client before 6.5 takes no port.
    bool PortSupported() const;
    // The file name without its double quotes, with the host, port and protocol.
    QString ConnectionString(const QString& hostName, const QString& port) const;
};

// The statement's lines: the dialect, CREATE DATABASE with the connection text, the
// parameters, and ";" alone last. Every quoted value is an SQL string literal; a character
// set or collation that is not a plain name is left out. maskPassword shows '*****'.
QStringList BuildCreateDatabaseScript(const TCreateDatabaseParams& params, bool maskPassword = false);

class TfmDatabaseCreate : public TfmWizard, public TTunnelControls {
    Q_OBJECT
public:
    explicit TfmDatabaseCreate(QWidget* parent = nullptr);
    ~TfmDatabaseCreate() override;

    void InitHelpContext() override;
    void UpdateButtons() override;

    TIFHost* GetSelectedHost() const;
    void SelectHost(TIFHost* host);

    // 0 none, 1 SSH (a registered host: its own connection type).
    int GetTunnelKind() const;
    void ConnectionChanged();
    void LoadLoginAndCharsets(TIFHost* host);
    TCreateDatabaseParams GetParams() const;
    QStringList BuildScript(bool maskPassword = false) const;
    // Creates the database in a worker behind the waiting frame; errors are shown and
    // every input stays.
    bool ExecuteCreate();
    void ApplyToHost(TIFHost* host);
    void FillDatabase(TIFDatabase* database);

    // Shows errors (tests replace it); ShowDatabaseError when unset.
    std::function<void(const std::exception& error)> ErrorHook;
    // The database file name the last creation was made with.
    QString CreatedName;

    TDBPlacementFrame* frmDBPlacement = nullptr;
    QWidget* tsHost = nullptr;
    TIFConnectFrame* frmConnect = nullptr;
    QWidget* tsDatabase = nullptr;
    QComboBox* feDBName = nullptr;
    QPushButton* bBrowse = nullptr;
    QComboBox* cbPageSize = nullptr;
    QComboBox* cbSQLDialect = nullptr;
    QComboBox* cbCharSet = nullptr;
    QWidget* paCollation = nullptr;
    QComboBox* cbCollation = nullptr;
    QWidget* paDeltaFile = nullptr;
    QLineEdit* edDeltaFile = nullptr;
    QGroupBox* gbLoginAs = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chSingle = nullptr;
    QCheckBox* chEnableEUA = nullptr;
    QWidget* tsSecondaryFiles = nullptr;
    QCheckBox* chPrimLen = nullptr;
    QSpinBox* edPrimLen = nullptr;
    QWidget* paPrimPrealloc = nullptr;
    QCheckBox* chPrimPrealloc = nullptr;
    QSpinBox* sePrimPrealloc = nullptr;
    TSecondaryDBFilesFrame* frmSecDBFiles = nullptr;
    QPlainTextEdit* frmSQL = nullptr;
    QCheckBox* chRegister = nullptr;

protected:
    void aNextExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    void done(int result) override;

private:
    struct TServerFacts {
        int ServerKind = 0;
        double ServerVersion = 0;
        int ClientKind = 0;
        double ClientVersion = 0;
        bool UnixPaths = true;
    };
    void SetUpDatabasePage();
    void CharSetChanged();
    void UpdatePrealloc();
    TServerFacts FServer;
};

// Runs the wizard. True when it ended with OK; with register, database is the filled
// registration (the caller's) and, for a new host (newHost), host is a host added to the
// global repository.
bool CreateDatabaseWizard(TIFHost*& host, bool& registerIt, std::unique_ptr<TIFDatabase>& database,
                          bool& newHost, TfmDatabaseCreate* wizard = nullptr);

// Installs "CreateDatabaseWizard": the creator runs the wizard on the host named by the
// request's HostName, registers the new database and sets Changed.
void RegisterDatabaseCreateCreator();

} // namespace harlock
