#pragma once

// Windows bound to one registered database: the database combo box, the question to
// connect an inactive database (connected in a worker behind a cancellable wait), the
// placement per database and kind, and the routines that open such windows by kind.

#include "shell/BaseChildWithNavBarF.h"

class QComboBox;
class QMenu;

namespace harlock {

class TfmBaseDBDepend : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    explicit TfmBaseDBDepend(QWidget* parent = nullptr);

    void SetDatabase(TMetaDatabase* database) override;
    QString GetStorageRoot() const override;
    QString GetStorageSection(int index) const override;
    bool AutoRestoreLayout() const override { return GetDatabase() != nullptr; }
    bool IsModified() const override { return GetModifiedState(); }
    void SaveLayout() override;

    virtual void DatabaseChanged() {}
    virtual void SetModifiedState(bool modified);
    virtual void SetSaveState(bool loaded);
    // True when the database is (now) connected; asks to connect an inactive one.
    virtual bool EnsureConnected(TMetaDatabase* database);
    virtual bool IsDatabaseListed(TMetaDatabase* database) const;
    virtual TMetaDatabase* GetProject(TMetaDatabase* database) const { return database; }
    virtual bool GetModifiedState() const { return FModifiedState; }
    virtual void DatabaseActivated() {}
    virtual bool IsRefreshing() const { return FRefreshing; }
    virtual bool CanChangeDatabase() const { return true; }
    virtual void RefreshDatabaseList() { Refresh(); }
    virtual bool ShowAliasOnly() const { return false; }
    virtual QString GetDatabaseCaption(TMetaDatabase* database) const;
    virtual void Refresh();

    bool IsLoaded() const { return FLoaded; }
    QComboBox* DatabaseCombo() const { return FDatabases; }
    TNavBarGroup* GeneralGroup() const { return ngGeneral; }
    // Fills the combo box with the listed databases, sorted by caption.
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

private:
    void DatabaseSelected(int index);

    QComboBox* FDatabases = nullptr;
    TNavBarGroup* ngGeneral = nullptr;
    QMenu* pmDBList = nullptr;
    bool FModifiedState = false;
    bool FLoaded = false;
    bool FRefreshing = false;
    bool FOpenedAsNew = false;
    bool FFillingCombo = false;
    bool FSkipConnectCheck = false;
};

// The base of database-bound tool windows.
class TfmBaseDBDependTool : public TfmBaseDBDepend {
    Q_OBJECT
public:
    using TfmBaseDBDepend::TfmBaseDBDepend;
    virtual bool IsStandaloneTool() const { return false; }
};

// Connects the database in a worker behind a cancellable wait. False when the user
// cancelled (the attachment, when it still arrives, is detached) or connecting failed
// (error then holds the message).
bool ConnectDatabaseInWorker(TMetaDatabase* database, QString* error = nullptr);
// What runs in the worker to connect (the database's Connect when not set).
extern std::function<bool(TMetaDatabase* database)> DatabaseConnector;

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
