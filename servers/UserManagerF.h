#pragma once

// The user manager: the users of one registered host, added, edited and deleted through
// the user editor.

#include "metamodel/servers/NodeKinds.h"
#include "ibmodel/IBMeta.h"
#include "servers/IBHostWithListF.h"

#include <functional>

class QTabBar;

namespace harlock {

class TIFEmbeddedUser;
class TIFUser;
class TIFUsers;

class TfmUserManager : public TfmIBHostWithList {
    Q_OBJECT
public:
    explicit TfmUserManager(QWidget* parent = nullptr);

    QString HostName() const { return FHostName; }
    // The host chosen when the window shows.
    void SetHostName(const QString& host) { FHostName = host; }
    // The host chosen now in a window already shown (once it shows otherwise).
    void ChooseHost(const QString& host);
    int32_t GetObjectKind() const override { return ogUserManager; }
    QString GetObjectName() const override;

    void RefreshData() override;
    void RefreshContent() override;
    void AddItem() override;
    void EditItem() override;
    void DeleteItem() override;
    bool CanEdit() const override;
    bool CanDelete() const override;
    bool CanAdd() const override;
    bool SelectHostByName(const QString& text) override;

    // Fills the list from the host's users (read when outdated, or again with refresh) and
    // focuses the node of name (else the row at the kept position, else the first).
    void RefreshUsers(const QString& name, bool keepPosition, bool refresh);
    // The user of the focused node, nullptr when none.
    TIFUser* FocusedUser() const;
    TIFEmbeddedUser* FocusedEmbeddedUser() const;
    // The database box's entry (0: none); a database that is not connected is offered
    // the connect and the box goes back to 0 when it stays so.
    void SelectDatabase(int index);
    TIFDatabase* SelectedDatabase() const { return FDatabase; }
    // Whether the list shows the selected database's embedded users.
    bool ShowsEmbeddedUsers() const;

    // Below the host box: the host's databases (InterBase 7.5 or later only).
    QComboBox* icbDatabases = nullptr;
    // "Host Users" and "Embedded Users"; shown while a database with embedded users is chosen.
    QTabBar* tcUsers = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // The host named before the window showed, chosen (and connected when the user agrees).
    void SelectStartHost();

public:
    // The host named before the show is still to be chosen.
    bool StartHostPending() const { return FStartHostPending; }

protected:

private:
    // Reads the connected host's users in a worker behind the waiting frame (when outdated,
    // or again with refresh). False when the user cancelled: the collection is as it was.
    bool ReadHostUsers(TIFUsers* users, bool refresh);
    bool FStartHostPending = false;
    void FillDatabases();
    void ShowDatabaseBox(bool visible);
    void UpdateUserTabs();
    QString FHostName;
    bool FShownOnce = false;
    QWidget* FServersBox = nullptr;
    QList<QPointer<TIFDatabase>> FDatabases;
    QPointer<TIFDatabase> FDatabase;
};

// Whether a database's embedded user authentication is enabled (replaceable for tests).
std::function<bool(TIFDatabase* database)>& EmbeddedUsersEnabledCheck();

// The open user manager, nullptr when none.
TfmUserManager* FindUserManager();
// Shows the one user manager (made when none is open) on the host.
TfmUserManager* ShowUserManager(const QString& hostName, const QString& port, int32_t tunnelKind);
// Registers the "UserManager" creator.
void RegisterUserManagerCreator();

} // namespace harlock
