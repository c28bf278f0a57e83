#pragma once

// The database properties dialog: what the server reports about a registered database
// (version, on-disk structure, size, statistics, the attached users, files, description),
// and its server settings changed through the configuration service or ALTER DATABASE.

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibServices.h"
#include "shell/dialogs/DialogTreeF.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace harlock {

class TSecondaryDBFilesFrame;
class TTabSheet;
class TcxTreeList;
class TcxVerticalGrid;
class TpFIBDatabase;

// The server's information items of one attachment.
struct TDatabaseInfoValues {
    QString Version;
    QString Implementation;
    QString FileName;
    QString SiteName;
    int PageSize = 0;
    int64_t Allocated = 0;
    int64_t CurrentMemory = 0;
    int64_t MaxMemory = 0;
    int64_t Marks = 0;
    int64_t Fetches = 0;
    int64_t Reads = 0;
    int64_t Writes = 0;
    int OdsMajor = 0;
    int OdsMinor = 0;
    int Dialect = 0;
    int SweepInterval = 0;
    int Buffers = 0;
    bool ForcedWrites = false;
    bool NoReserve = false;
    bool ReadOnly = false;
    QStringList UserNames;
};
// Reads them on the attachment (a server round trip: call it in a worker).
TDatabaseInfoValues ReadDatabaseInfo(TpFIBDatabase& db, bool firebird);

// Below 100000 "n B"; below 10^6 "n kB" (whole thousands); below 10^9 "x.xx MB"; else "x.xx GB".
QString FormatDatabaseSize(int64_t bytes);

// The settings the configuration service changes.
struct TDatabaseSettings {
    int Dialect = 3;
    int SweepInterval = 0;
    int Buffers = 0;
    bool ForcedWrites = false;
    bool ReserveSpace = true;
    bool ReadOnly = false;
};
// One configuration step: an operation of TIFConfigService with its value (for write
// mode 1 is asynchronous; for access mode and reserve 1 is on).
struct TDatabaseSettingStep {
    uint8_t Operation = 0;
    int Value = 0;
    bool operator==(const TDatabaseSettingStep&) const = default;
};
// The steps from the values read to the wanted ones, in order: read-only off, dialect,
// sweep, buffers, forced writes, reserve, read-only on. Without the service nothing; a
// database that stays read-only keeps its other settings.
QList<TDatabaseSettingStep> PlanSettingSteps(const TDatabaseSettings& read, const TDatabaseSettings& wanted,
                                             bool serviceAvailable);

// The password of the service login of an embedded host (no password unless set).
QString& EmbeddedServicePassword();

class TfmDatabaseProperties : public TfmDialogTree {
    Q_OBJECT
    // Set by the creator's caller; loads the dialog.
    Q_PROPERTY(QObject* Database READ DatabaseObject WRITE SetDatabaseObject)
public:
    explicit TfmDatabaseProperties(QWidget* parent = nullptr);
    ~TfmDatabaseProperties() override;

    void InitHelpContext() override { HelpContext = 4500; }
    bool HasFindOptionPage() const override { return true; }

    QObject* DatabaseObject() const;
    void SetDatabaseObject(QObject* database);
    void SetDatabase(TIFDatabase* database);
    TIFDatabase* Database() const { return FDatabase; }

    // Reads everything from the server (connecting for the read when needed) in workers.
    void Load();
    // Applies the changes: object changes, then the service steps; errors are shown and
    // stop the rest. False when a step failed.
    bool Save();
    void UpdateEnabling();
    // Shows values read from the server (Load's last part; the gallery shows them without one).
    void ShowInfo(const TDatabaseInfoValues& info);
    void SetConnectedState(bool connected, bool serviceAvailable)
    {
        FConnected = connected;
        FServiceAvailable = serviceAvailable;
    }

    // The values of the last load.
    const TDatabaseInfoValues& InfoValues() const { return FInfo; }
    TDatabaseSettings ReadSettings() const { return FRead; }
    TDatabaseSettings WantedSettings() const;
    bool ServiceAvailable() const { return FServiceAvailable; }
    bool Connected() const { return FConnected; }
    // The value text of an Info row by its caption.
    QString InfoText(const QString& caption) const;

    // Shows errors (tests replace it); ShowDatabaseError when unset.
    std::function<void(const std::exception& error)> ErrorHook;
    // Asks the restart question; the server object's question box when unset.
    std::function<bool(const QString& text)> ConfirmHook;
    // Runs before each configuration step (tests): the service's parameter lines.
    std::function<void(QStringList& params)> ServiceParamsHook;

    TTabSheet* tsInfo = nullptr;
    TTabSheet* tsGeneral = nullptr;
    TTabSheet* tsActiveUsers = nullptr;
    TTabSheet* tsDescription = nullptr;
    TTabSheet* tsFiles = nullptr;
    TcxVerticalGrid* vgInfo = nullptr;
    QWidget* paDialect = nullptr;
    QComboBox* cbSQLDialect = nullptr;
    QLabel* laSweepInterval = nullptr;
    QSpinBox* edSweepInterval = nullptr;
    QWidget* paDeltaFile = nullptr;
    QLabel* laDeltaFile = nullptr;
    QLineEdit* edDeltaFile = nullptr;
    QGroupBox* gbBuffers = nullptr;
    QSpinBox* sePages = nullptr;
    QSpinBox* seSize = nullptr;
    QGroupBox* gbCache = nullptr;
    QCheckBox* chForcedWrites = nullptr;
    QGroupBox* gbEUA = nullptr;
    QCheckBox* chEUA = nullptr;
    QCheckBox* chEUASwitch = nullptr;
    QWidget* paFB3 = nullptr;
    QLabel* laCharset = nullptr;
    QComboBox* cbCharset = nullptr;
    QLabel* laLingerInterval = nullptr;
    QSpinBox* edLingerInterval = nullptr;
    QCheckBox* chReadOnly = nullptr;
    QCheckBox* chReserveSpace = nullptr;
    TcxTreeList* tlUsers = nullptr;
    QPlainTextEdit* frmDesc = nullptr;
    TSecondaryDBFilesFrame* frmSecDBFiles = nullptr;

protected:
    void done(int result) override;

private:
    void BuildInfoPage();
    void BuildGeneralPage();
    void ShowInfoValues();
    void EnablePages(bool enabled);
    void ClearMarks();
    void ShowError(const std::exception& error);
    bool Confirm(const QString& text);
    QStringList ServiceParams() const;
    // One configuration step in a worker; a failure raises.
    void RunServiceStep(uint8_t operation, int value, TShutdownMode shutdownMode = smForced);
    // Access mode; on the lock error offers the restart (shutdown, the step, online).
    void ApplyReadOnly(bool readOnly, bool wasConnected, bool& restarted);
    // Object changes through the compile path; false when cancelled.
    void ApplyObjectChanges(bool wasConnected);

    QPointer<TIFDatabase> FDatabase;
    TDatabaseInfoValues FInfo;
    TDatabaseSettings FRead;
    bool FConnected = false;
    bool FServiceAvailable = false;
    bool FEUASupported = false;
    int FEUARead = 0;
    bool FDescriptionChanged = false;
    bool FCharsetChanged = false;
    bool FLingerChanged = false;
    bool FDeltaFileChanged = false;
    bool FLoading = false;
    bool FSyncingBuffers = false;
};

// Runs the dialog on the database; nothing for none.
void ShowDatabaseProperties(TIFDatabase* database);
// Registers "CreateDatabaseProperties": the dialog, to be given its "Database" and run.
void RegisterDatabasePropertiesCreator();

} // namespace harlock
