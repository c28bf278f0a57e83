#pragma once

// The process-wide data module: the repository of registered hosts and databases, the
// current database, the repository broadcast between running copies, and the seams to the
// libraries above the shell that it calls.

#include "metamodel/servers/NodeKinds.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QTimer;
class QWidget;

#include <functional>
#include <memory>

namespace harlock {

class TMetaDatabase;
struct TFoundOption;
class TMetaDatabases;
class TMetaRepository;
class TAppLocalization;
class TOpenScriptServer;
class TQCustomLanguageSource;
class TQLanguageSource;

// The explorer message of repository changes; wParam 2 and 3 unregister the focused
// database and host, 4 reloads the registrations, 5 repaints the object of lParam.
constexpr int kExplorerRepositoryMessage = 0xB205;
constexpr int kExplorerUnregisterDatabase = 2;
constexpr int kExplorerUnregisterHost = 3;
constexpr int kExplorerReloadRegistrations = 4;
constexpr int kExplorerRepaintObject = 5;

// What the shell asks of the explorer window; the explorer's library installs it.
class IExplorerWindow {
public:
    virtual ~IExplorerWindow() = default;
    // The database of the selected node; nullptr when none.
    virtual TMetaDatabase* SelectedDatabase() const = 0;
    // The node kind of the selected node (for a folder, its folder kind); nkNone when none.
    virtual int32_t SelectedNodeKind() const { return nkNone; }
    // The first connected database the explorer remembers; nullptr when none.
    virtual TMetaDatabase* FirstConnectedDatabase() const = 0;
    // Posts the repository message; it runs later on the main thread.
    virtual void PostRepositoryMessage(int wParam, QObject* object) = 0;

    // The operations the main window and the child windows call. The defaults do
    // nothing (and answer false / empty) so a partial explorer still links.
    // The explorer's own widget: docked beside the MDI area or a window of its own.
    virtual QWidget* Widget() { return nullptr; }
    virtual bool ConnectDatabase(TMetaDatabase* database, bool showErrors) { return false; }
    virtual bool ConnectHost(const QString& name, const QString& port, int kind) { return false; }
    virtual bool DisconnectHost(const QString& host) { return false; }
    // Closes the database's windows through the window manager, clears its nodes and
    // marks it disconnected.
    virtual bool DisconnectDatabase(TMetaDatabase* database) { return false; }
    virtual void RebuildDatabaseNode(TMetaDatabase* database, bool open) {}
    virtual void RebuildHostNode(const QString& host, bool flag) {}
    virtual void DropDatabase() {}
    virtual void DisconnectAll() {}
    // Cancels the connects and refreshes in progress (as their Cancel does);
    // true when one was cancelled.
    virtual bool CancelWork() { return false; }
    // New database, when the active tree is the main tree; CanCreateDatabase: whether
    // NewDatabase has a wizard to open.
    virtual void NewDatabase() {}
    virtual bool CanCreateDatabase() const { return false; }
    // Free-window style: below the main window, the work area's full height, width 275.
    virtual QRect DefaultBounds(const QRect& mainWindow, const QRect& workArea) const { return {}; }
    virtual void ResetToolbars() {}
    virtual void ShowToolbar(int index, bool visible) {}
    virtual bool ToolbarVisible(int index) const { return false; }
    virtual void AdaptAndShow(bool visible) {}
    virtual QString SelectedHost() const { return {}; }
    virtual QWidget* GetActiveTree() const { return nullptr; }
    // The main window refuses to close while the explorer is busy.
    virtual bool IsBusy() const { return false; }
    // The window-list navigation group (message 0x476, wParam 0x2200 / 0x2300).
    virtual void ActivateWindowList() {}
    virtual void RefillWindowList(int wParam) {}
    // The assistant panel's height, stored by the main window.
    virtual int AssistantHeight() const { return 0; }
    virtual void SetAssistantHeight(int height) {}
    virtual bool EditDatabaseRegistrationAt(const QString& displayName, const TFoundOption& option) { return false; }
    virtual bool EditHostRegistrationAt(const QString& displayName, const TFoundOption& option) { return false; }
    // A registration dialog changed the database (its alias and host text were the old ones).
    virtual void RegistrationChanged(TMetaDatabase* database, const QString& oldAlias, const QString& oldHostText)
    {
        PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    }
    // The script-folder node of a database takes a new folder and reloads.
    virtual void SetScriptFolder(TMetaDatabase* database, const QString& folder) {}
    virtual void RefreshActions() {}
    // Reads the database's objects of a kind group again (41: the whole database) and
    // shows them in the tree.
    virtual void RefreshObjects(int32_t group, TMetaDatabase* database, bool hidePanel,
                                bool updateFavoriteCopies, bool reloadContents, bool force) {}
    // Opens the editor of a named object of the database (the current one for nullptr).
    virtual bool OpenObjectByName(const QString& name, TMetaDatabase* database) { return false; }
};
// nullptr while no explorer window exists.
IExplorerWindow* GetExplorerWindow();
void SetExplorerWindow(IExplorerWindow* explorer);

// Hooks of the libraries above the shell that the data module calls: the SQL editor's
// code templates and key mapping, and the version-control script of the explorer told
// of a reloaded registration. Unset hooks do nothing.
struct TGlobalDmHooks {
    std::function<void()> LoadCodeTemplates;
    std::function<void()> LoadKeyMapping;
    std::function<void(TMetaDatabase* database)> RegistrationReloaded;
};
TGlobalDmHooks& GlobalDmHooks();

// The program's base name: the socket names of the single instance and of the
// repository broadcast are made from it.
QString ProgramBaseName();
void SetProgramBaseName(const QString& name);

class TdmGlobal : public QObject {
    Q_OBJECT
public:
    // Runs the creation steps: needs the settings and the server kind.
    explicit TdmGlobal(QObject* owner = nullptr);
    // Cleans the stale window and project keys, then frees the repository.
    ~TdmGlobal() override;

    TMetaRepository* Repository() const { return FRepository; }
    TQLanguageSource* LangSource() const { return FLangSource; }
    TMetaDatabases* GetDatabases() const;

    TMetaDatabase* GetCurrentDatabase();
    void SetCurrentDatabase(TMetaDatabase* database);
    // The database a window of the Tools menu opens on: the explorer's selection while the
    // explorer option says so, while the explorer had the focus last or while no database
    // window had it; else the database of the window that had the focus last; else the
    // current database.
    TMetaDatabase* GetToolDatabase();

    // Saves the registrations and tells the other running copies.
    bool SaveRepository();
    void BroadcastRepositoryChanged();
    // Removes the sockets and start locks that copies killed without their end
    // left in the runtime folder; answers how many files went.
    static int RemoveFilesOfDeadCopies();
    // Merges the registered databases and hosts of the registry into the live lists;
    // connected ones are never freed or overwritten.
    void ReloadRegistrations();

    void CleanDatabaseFormKeys();
    void CleanProjectKeys();

    // Tells the windows that follow the registered hosts and databases.
    void NotifyDatabaseListChanged() { emit DatabaseListChanged(); }

    // The socket other copies reach this one under; empty when it could not listen.
    QString BroadcastSocketPath() const;

signals:
    // The current database changed (the main window's notice).
    void CurrentDatabaseChanged(TMetaDatabase* database);
    // Another copy saved its registrations (after this copy reloaded them).
    void RegistrationsChanged();
    // This copy saved its registrations (every saved repository; NotifyDatabaseListChanged).
    void DatabaseListChanged();

private:
    void OnRepositoryChanged();
    void RepaintExplorerObject(QObject* object);
    void FocusChanged(QWidget* now);

    TMetaRepository* FRepository = nullptr;
    TQLanguageSource* FLangSource = nullptr;
    QPointer<QObject> FCurrentDatabase;
    // Where the focus was last: the explorer (FFocusInExplorer) or a database window.
    bool FFocusInExplorer = false;
    QPointer<QWidget> FFocusedWindow;
    TOpenScriptServer* FBroadcast = nullptr;
    // Runs a reload that had to wait for the explorer's work or a dialog.
    QTimer* FReloadTimer = nullptr;
};

// Refills the source's languages from the localization settings and activates the one at
// index when it exists (its language-changed event runs); then the settings' list is
// rebuilt from the source. Nothing when either is nullptr.
void FillLanguageSource(TQCustomLanguageSource* source, TAppLocalization* localization,
                        int index);

// The one data module; nullptr before the start-up creates it.
TdmGlobal* dmGlobal();
// The data module's registered databases in their order; none before it is created.
QList<TMetaDatabase*> AllRegisteredDatabases();

} // namespace harlock
