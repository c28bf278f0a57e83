#pragma once

// Windows bound to one registered database: the database combo box, the question to
// connect an inactive database (connected in a worker behind a cancellable wait), the
// placement per database and kind, and the routines that open such windows by kind.

#include "platform/fib/FibCancelWatch.h"
#include "shell/BaseChildWithNavBarF.h"

class QComboBox;
class QMenu;

namespace harlock {

class TfmBaseDBDepend;
class TIFDatabase;
class TPageControl;

// What database-bound windows reach of higher parts while their owners are missing here;
// app/ installs them.
struct TDBDependWindowHooks {
    // Prints the window's object (a window without its own printing).
    std::function<void(TfmBaseDBDepend* window)> Print;
    // Shows the SQL help of the window's object kind.
    std::function<void(TfmBaseDBDepend* window)> ShowSQLHelp;
};
TDBDependWindowHooks& DBDependWindowHooks();

class TfmBaseDBDepend : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    explicit TfmBaseDBDepend(QWidget* parent = nullptr);

    void SetDatabase(TMetaDatabase* database) override;
    QString GetStorageRoot() const override;
    QString GetStorageSection(int index) const override;
    // The window's key below the storage root: the database's alias made a key name, then
    // the server kind's tool sub-key of the window's kind; empty without a database.
    virtual QString GetToolRegistryKey() const;
    bool AutoRestoreLayout() const override { return GetDatabase() != nullptr; }
    bool IsModified() const override { return GetModifiedState(); }
    void SaveLayout() override;
    void RestoreLayout() override;

    virtual void DatabaseChanged() {}
    virtual int GetStartPageIndex() const { return -1; }
    virtual void SetModifiedState(bool modified);
    virtual void SetSaveState(bool loaded);
    // True when the database is (now) connected; asks to connect an inactive one.
    virtual bool EnsureConnected(TMetaDatabase* database);
    virtual bool IsDatabaseListed(TMetaDatabase* database) const;
    virtual TMetaDatabase* GetProject(TMetaDatabase* database) const { return database; }
    virtual bool GetModifiedState() const { return FModifiedState; }
    virtual void DatabaseActivated() {}
    // Runs first in Refresh when the window's database is a project.
    virtual void BeforeProjectRefresh() {}
    virtual QString GetExtraText() const { return {}; }
    virtual bool IsProjectTool() const { return false; }
    virtual bool StandardToolHook() const { return true; }
    virtual bool IsRefreshing() const { return FRefreshing; }
    virtual bool CanChangeDatabase() const { return true; }
    virtual void RefreshDatabaseList() { Refresh(); }
    virtual bool ShowAliasOnly() const { return false; }
    virtual QString GetDatabaseCaption(TMetaDatabase* database) const;
    virtual void Refresh();

    // ---- Compile, Print and SQL help ----
    virtual bool CanCompile() const { return true; }
    virtual bool Compile() { return true; }
    // The installed print hook; a window that prints its content overrides it.
    virtual void Print();
    // The installed SQL help hook; a window with its own help overrides it.
    virtual void ShowSQLHelp();
    // The server kind's SQL-help test for the window's object kind.
    virtual bool HasSQLHelp() const;
    virtual bool SaveLayoutNeedsLoadedState() const { return true; }
    bool LastCompileResult() const { return FLastCompileResult; }
    TAction* CompileAction() const { return aCompile; }
    TAction* PrintAction() const { return aPrint; }
    // The Print, Compile and SQL help links show while their actions are enabled; a window
    // that changes those actions after the base's update calls it again.
    void ShowEnabledBaseNavItems();
    TAction* SQLHelpAction() const { return aSQLHelp; }

    // ---- Tab pages ----
    virtual TPageControl* GetPageControl() const { return nullptr; }
    // With force, or without a shown active page, the first visible page becomes active.
    void SelectFirstVisiblePage(bool force);
    void SetPageRestoreSuppressed(bool value) { FPageRestoreSuppressed = value; }

    bool IsLoaded() const { return FLoaded; }
    QComboBox* DatabaseCombo() const { return FDatabases; }
    // The group whose control is the database combo box ("Database").
    TNavBarGroup* DatabaseListGroup() const { return ngDatabaseList; }
    // Fills the combo box with the listed databases, sorted by caption.
    // A project window lists nothing.
    void FillDatabaseCombo();
    void SelectDatabaseInCombo(TMetaDatabase* database);
    void SetSkipConnectCheck(bool value) { FSkipConnectCheck = value; }
    void SetOpenedAsNew(bool value) { FOpenedAsNew = value; }
    // True while the window is being opened as an additional window.
    bool IsOpenedAsNew() const { return FOpenedAsNew; }

    // The Databases drop-down: rebuilt each time it opens with the listed databases, by host
    // when the explorer shows hosts; picking one switches the window to it.
    QMenu* DatabaseListMenu() const { return pmDBList; }
    void FillDatabaseListMenu();
    virtual void SelectDatabaseItem(QAction* item);
    // The drop-down caption of a database: alias [name], or the alias alone from 401 pixels.
    QString DatabaseMenuCaption(TMetaDatabase* database) const;

    // The question before connecting; a test or a caller may answer it (Yes: true).
    std::function<bool(TMetaDatabase* database)> OnAskConnect;

protected:
    void FormCreate() override;
    void ObjectActionsUpdate() override;

private:
    void DatabaseSelected(int index);
    bool IsProjectDatabase(TMetaDatabase* database) const;
    void RestoreActivePage();

    QComboBox* FDatabases = nullptr;
    TNavBarGroup* ngDatabaseList = nullptr;
    QMenu* pmDBList = nullptr;
    TAction* aCompile = nullptr;
    TAction* aPrint = nullptr;
    TAction* aSQLHelp = nullptr;
    TNavBarItem* nbiCompile = nullptr;
    TNavBarItem* nbiPrint = nullptr;
    TNavBarItem* nbiSQLHelp = nullptr;
    bool FModifiedState = false;
    bool FLoaded = false;
    bool FRefreshing = false;
    bool FOpenedAsNew = false;
    bool FFillingCombo = false;
    bool FSkipConnectCheck = false;
    bool FPageRestoreSuppressed = false;
    bool FLastCompileResult = false;
};

// The base of database-bound tool windows.
class TfmBaseDBDependTool : public TfmBaseDBDepend {
    Q_OBJECT
public:
    using TfmBaseDBDepend::TfmBaseDBDepend;
    virtual bool IsStandaloneTool() const { return false; }
    void Print() override {}
    void ShowSQLHelp() override {}
    bool SaveLayoutNeedsLoadedState() const override { return false; }

    // A stand-alone tool is a plain centred window: no MDI child, no stored placement or
    // bars, no navigation bar; the layout, redraw and activation steps do nothing.
    void InitFormStyle() override;
    void RestoreLayout() override;
    void SaveLayout() override;
    void LayoutRestored() override;
    void BeginVisualChange() override;
    void EndVisualChange() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    bool FormCloseQuery() override { return true; }
};

// Connects the database in a worker behind the waiting frame with Cancel, laid over waitOn
// (a window of its own without one). False when the user cancelled (the attachment, when
// it still arrives, is detached) or connecting failed (error then holds the message).
bool ConnectDatabaseInWorker(TMetaDatabase* database, QString* error = nullptr, QWidget* waitOn = nullptr);
// What runs in the worker to connect (the database's Connect when not set).
extern std::function<bool(TMetaDatabase* database)> DatabaseConnector;

// Runs server work (a statement, a commit, a read) in a worker while the GUI thread waits
// in an event loop that keeps painting and drops the user's input. After delayMs the
// waiting frame shows over waitOn (in a small window of its own without one), with Cancel
// when cancel is given; Cancel (or Escape) calls cancel on the GUI thread, which asks the
// server to stop the call, and the wait goes on until the work has ended, so everything
// the work uses stays valid. An exception of the work is raised again here. False when
// the user cancelled.
// A server that does not answer the cancel (a silent network) gets CancelBoundMs: then drop,
// when given, ends the call's attachment from the client side, and the work fails as a lost
// connection. With leaveBehind the wait ends there too, the work left to end by itself: it
// then owns everything it uses (a connect in progress has no attachment to drop yet).
bool RunServerWork(const std::function<void()>& work, const std::function<void()>& cancel = {},
                   QWidget* waitOn = nullptr, int delayMs = 0, const QString& text = {},
                   const std::function<void()>& drop = {}, bool leaveBehind = false);
// RunServerWork for work on a database's objects: the worker holds the database's model
// lock (`ModelLock`) while it runs, so it waits for a background read of the same model.
// With cancel, a database of the server kind is dropped after CancelBoundMs.
bool RunModelWork(const QObject* database, const std::function<void()>& work,
                  const std::function<void()>& cancel = {}, QWidget* waitOn = nullptr, int delayMs = 0,
                  const QString& text = {});
// RunModelWork with Cancel: it stops the attachment's call in progress and the model's reads
// after their row. False when cancelled; an error the cancelled call raises is not raised.
bool RunCancellableModelWork(TIFDatabase* database, const std::function<void()>& work, QWidget* waitOn = nullptr,
                             int delayMs = 0, const QString& text = {});

TMetaDatabase* GetDefaultDatabase();
// Mode 0 reuses a window of the kind on the database, 1 always opens a new one.
QWidget* ShowDBDependWindow(int32_t kind, int mode, TMetaDatabase* database);
QWidget* OpenDBDependWindow(int32_t kind, int searchMode, TMetaDatabase* database, bool rebind,
                            bool matchDatabase);
TfmBaseDBDepend* FindDBDependWindow(int32_t kind, int searchMode, TMetaDatabase* database,
                                    bool rebind, bool matchDatabase);

class EDBDependWindow : public Exception {
public:
    using Exception::Exception;
};

} // namespace harlock
