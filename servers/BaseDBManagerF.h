#pragma once

// The database registration manager: the databases registered for one host, each with its
// alias and a "Register" tick, registered or unregistered in one batch.

#include "metamodel/servers/NodeKinds.h"
#include "servers/IBHostWithListF.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace harlock {

class TIFDatabase;
class TIFHost;
class TMetaDatabase;

class TfmBaseDBManager : public TfmIBHostWithList {
    Q_OBJECT
    // Set by the creator's caller: binds the window to the database's host.
    Q_PROPERTY(QObject* Database READ DatabaseObject WRITE SetDatabaseObject)
public:
    // A row's pending change.
    enum TRowState { rsNone = 0, rsRegister = 1, rsUnregister = 2 };
    // The glyphs of a row found on the host and of one the host did not report.
    static constexpr int kExistOnHostImage = 0;
    static constexpr int kRemovedFromHostImage = 330;

    explicit TfmBaseDBManager(QWidget* parent = nullptr);
    ~TfmBaseDBManager() override;

    int32_t GetObjectKind() const override { return ogDatabases; }
    QString GetObjectName() const override;

    QObject* DatabaseObject() const;
    void SetDatabaseObject(QObject* database);
    // Selects the database's host.
    void BindToDatabase(TMetaDatabase* database);

    void FillHosts() override;
    int FixedHostEntries() const override { return 2; }
    void RefreshContent() override;
    void RefreshData() override;
    bool SelectHostByName(const QString& text) override;
    bool CanAdd() const override { return false; }
    bool CanEdit() const override { return false; }
    bool CanDelete() const override { return false; }

    // ---- Virtual operations
    // The registered names the host did not report, appended to names.
    virtual void AddMissingRegistered(QStringList& names, QList<bool>& missing) const;
    // The alias of the first registration of the name on the host; empty when none.
    virtual QString FindRegisteredAlias(const QString& name) const;
    // The host's own list of databases (this server kind's host lists none).
    virtual void ListHostDatabases(QStringList& names) const;
    virtual bool IsDatabaseOfHost(TMetaDatabase* database) const;

    // Reads the rows again; the pending changes go.
    void RefreshDatabaseList();
    // Ticks (or clears) every row, or the rows that show glyph.
    void MarkRows(int glyph, bool tick);
    void CheckAll() { MarkRows(-1, true); }
    void UncheckAll() { MarkRows(-1, false); }
    void UncheckDeleted();
    // Registers and unregisters the rows' pending changes and saves the registrations once.
    void ApplyChanges();
    bool Modified() const { return FModified; }
    // The pending change of a row.
    int RowState(int row) const;
    // The tick of a row was changed by the user.
    void RowTicked(int row, bool tick);
    // The registered host's display text of the entry that asks for a new host.
    static QString NewHostEntryText();
    // How many times the registrations were saved (tests).
    int SaveCount() const { return FSaveCount; }

    TAction* aApplyChange = nullptr;
    TAction* aCheckAll = nullptr;
    TAction* aUncheckAll = nullptr;
    TAction* aUncheckDeletedDB = nullptr;

protected:
    void ObjectActionsUpdate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TDBContainer;
    TDBContainer* RowAt(int row) const;
    void SaveRepository();
    std::vector<std::unique_ptr<TDBContainer>> FRows;
    QStringList FRegisteredNames;
    bool FModified = false;
    bool FFilling = false;
    int FSaveCount = 0;
    QPointer<TMetaDatabase> FDatabase;
};

// Shows the one manager window (made through the class factory when none is open) bound
// to the database's host, else to the host.
TfmBaseDBManager* ShowDatabaseRegistrationManager(TMetaDatabase* database, TIFHost* host = nullptr);
// Registers "CreateDatabaseManager".
void RegisterDatabaseManagerCreator();

} // namespace harlock
