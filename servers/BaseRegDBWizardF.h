#pragma once

// The server-independent register-database wizard: the connection, an optional tunnel, and
// either one database with its options or several databases of one server chosen from the
// server's list, each with its own alias and options.

#include "servers/TunnelChoice.h"
#include "shell/wizards/WizardF.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TBaseConnectFrame;
class TExtraDualList;
class THost;
class TManagerDatabase;
class TManagerDatabases;
class TMetaDatabase;

class TfmBaseRegDBWizard : public TfmWizard, public TTunnelControls {
    Q_OBJECT
public:
    // Database property numbers of the option controls (LoadDBProperty, StoreDBProperty).
    enum TDBProperty {
        dpAlias = 0,
        dpLoginPrompt = 1,
        dpAutoConnect = 2,
        dpMetaLog = 3,
        dpMetaLogFile = 4,
        dpSQLLog = 5,
        dpSQLLogFile = 6,
        dpRefreshOnConnect = 7,
        dpFontCharset = 12,
        dpLast = 22,
    };

    explicit TfmBaseRegDBWizard(QWidget* parent = nullptr);
    ~TfmBaseRegDBWizard() override;

    void InitWizard() override;
    void UpdateButtons() override;
    void UpdateHelpContext() override;

    virtual int GetDatabaseCount() const;
    virtual bool ReloadDatabaseList();
    virtual bool GetDatabaseList(QStringList& list);
    virtual void LoadDBProperty(TManagerDatabase* database, int number);
    virtual void StoreDBProperty(TManagerDatabase* database, int number);
    virtual void ApplyToDatabase(TManagerDatabase* database, bool multi);
    virtual void EnableMultiControls(int selectedCount);
    virtual bool UsesTunnel() const { return false; }
    virtual QString MakeAlias(const QString& name) const;
    virtual void LoadFromDatabase(TManagerDatabase* database);
    virtual TBaseConnectFrame* GetConnectFrame() const = 0;
    virtual TManagerDatabase* GetDatabase(int index) const;
    virtual void GetHostAddresses(QStringList& list) const { list.clear(); }
    virtual void ConnectionChanged();
    // A new database of the server kind, owned by the caller.
    virtual std::unique_ptr<TManagerDatabase> CreateRegistrationDatabase() const = 0;
    // A host object of the server kind that lists the server's databases.
    virtual std::unique_ptr<THost> CreateListingHost() const = 0;
    // 0 none, 1 SSH, 2 HTTP.
    virtual int GetTunnelKind() const { return 0; }

    // Registers one database like the template (registerSingle) or several of its server;
    // true when finished with OK. The registered databases are GetDatabase(0 .. count-1),
    // for the caller to copy into the repository.
    bool Execute(TManagerDatabase* templateDatabase, bool registerSingle);
    bool RegistersSingle() const;
    bool DatabaseListDirty = true;
    bool UpdatingControls = false;

    QWidget* paHostInfoBottom = nullptr;
    QCheckBox* cbRegisterSingle = nullptr;
    QWidget* tsDatabases = nullptr;
    TExtraDualList* dlDatabases = nullptr;
    QStackedWidget* pcFinish = nullptr;
    QWidget* tsSingleInfo = nullptr;
    QComboBox* cbDBName = nullptr;
    QLineEdit* edAlias = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsLogs = nullptr;
    QComboBox* cbCharset = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* chRefreshOnConnect = nullptr;
    QCheckBox* cbCreateTab = nullptr;
    QCheckBox* chMetaLog = nullptr;
    QLineEdit* edMetaLog = nullptr;
    QCheckBox* chUnicodeMetaLog = nullptr;
    QCheckBox* chSQLLog = nullptr;
    QLineEdit* edSQLLog = nullptr;
    QCheckBox* chUnicodeEditorLog = nullptr;
    QWidget* tsMultiInfo = nullptr;
    QTreeWidget* tlDatabases = nullptr;
    QWidget* tsMGeneral = nullptr;
    QWidget* tsMLogs = nullptr;
    QLineEdit* edAliasM = nullptr;
    QComboBox* cbCharsetM = nullptr;
    QCheckBox* chLoginPromptM = nullptr;
    QCheckBox* chAutoConnectM = nullptr;
    QCheckBox* chRefreshOnConnectM = nullptr;
    QCheckBox* chMetaLogM = nullptr;
    QLineEdit* edMetaLogM = nullptr;
    QCheckBox* chUnicodeMetaLogM = nullptr;
    QCheckBox* chSQLLogM = nullptr;
    QLineEdit* edSQLLogM = nullptr;
    QCheckBox* chUnicodeEditorLogM = nullptr;

protected:
    void aNextExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    // Leaving the database name field: the alias is made from the name.
    virtual void DatabaseNameExit();
    // The rows of the single database's names, the row that holds cbDBName, and the form
    // of its General tab, for a server kind's own controls.
    QFormLayout* loSingleNames = nullptr;
    QHBoxLayout* loDBNameRow = nullptr;
    QFormLayout* loSingleGeneral = nullptr;
    // Brings the grid in line with the selected databases, in their order.
    void SyncGridWithSelection();
    // The server's databases put on the available side of the dual list.
    QStringList SelectedDatabaseNames() const;
    void FocusedRowChanged();
    void MultiControlChanged(QWidget* control);

private:
    class TDatabaseRow;
    TDatabaseRow* Row(int index) const;
    QList<TDatabaseRow*> SelectedRows() const;
    QWidget* MultiControl(int number) const;
    std::unique_ptr<TManagerDatabase> FSingleDatabase;
};

// What copying the wizard's databases into the registrations asks of its caller; each call
// may be left empty.
struct TWizardRegistration {
    // A new registration in the repository (else one added to the registrations).
    std::function<TManagerDatabase*()> AddDatabase;
    // A registration replaced by one of the same alias goes (else it is freed).
    std::function<void(TManagerDatabase*)> Unregister;
    // Every database registered, once (the explorer shows it).
    std::function<void(TManagerDatabase*)> Registered;
};

// Registers the databases the wizard produced, in order. A taken alias (compared ignoring
// case) asks AskAliasAction, marked "more to come" while further databases follow and no
// answer for all was given: replace unregisters the old registration first, skip leaves
// the database out, rename asks again with the new alias, abort ends. Answers the number
// of databases registered.
int RegisterWizardDatabases(TfmBaseRegDBWizard* wizard, TManagerDatabases* registered,
                            const TWizardRegistration& calls = {});

} // namespace harlock
