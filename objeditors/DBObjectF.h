#pragma once

// The object editor of the InterBase/Firebird model: a private project wrapped around the
// chosen database in which the edited object is loaded and changed, the compile flow that
// applies the change through the compile dialog and reloads the window, the tab-by-tab
// loading, the quick save after a lost connection and the per-object layout.

#include "objeditors/BaseDBObjectF.h"
#include "subeditors/EditedKind.h"
#include "subeditors/PermitionsFm.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;

namespace harlock {

class TIFDatabase;
class TIFProject;
class TMetaCollection;
class TMetaObject;
class TRefreshableMetaCollection;
class TResultsFrame;

// Runs refresh until it raises no ENoItem: attempts tries, each failure followed by a wait
// of delayMs; after the last one ENoItem "Item '%s' is not found in collection." with the
// name. Other errors pass at once. Meant for a worker thread.
void RefreshRetryingMissing(const std::function<void()>& refresh, const QString& name,
                            int attempts = 5, int delayMs = 100);

// The restore question after a lost connection; tests answer it. Yes: true; checked in
// and out is "Never restore object changes automatically".
struct TObjectRestoreDialogs {
    std::function<bool(const QString& text, const QString& checkText, bool& checked)> YesNoWithCheck;
    std::function<void(const QString& text)> Information;
};
TObjectRestoreDialogs& ObjectRestoreDialogs();

class TfmDBObject : public TfmBaseDBObject, public IEditorPermissionsInterface {
    Q_OBJECT
public:
    explicit TfmDBObject(QWidget* parent = nullptr);
    ~TfmDBObject() override;

    // The edited kind, which the next getters answer from; none: those of the base, -1 for
    // the object type and the caption as plural caption.
    virtual const TEditedKind* EditedKind() const { return nullptr; }
    int32_t GetObjectKind() const override;
    QString GetKindCaption() const override;
    // The object type of the model (TIFDBObject) the window edits.
    virtual int32_t GetObjectType() const;
    // The plural caption of the kind ("generators"), for the database-change message.
    virtual QString GetKindPluralCaption() const;
    // The project's collection of the window's kind.
    virtual TRefreshableMetaCollection* GetKindCollection() const;
    // The object kinds (bits of TIFDBObject) the project loads for the window: its own
    // kind, what its controls list, and the privileges while the Permissions tab shows.
    virtual uint32_t GetRelatedObjectTypes() const;
    // Checks the inputs; on failure the caption of the field in error.
    virtual bool ValidateInput(QString& fieldCaption, bool focus);
    // The end of a check: true without a failed control; else false, and when asked the
    // object page is shown and the control focused.
    bool EntryValid(QWidget* failed, bool focus);
    // Writes the controls into the object.
    virtual void ApplyToMetaItem(TMetaObject* object) {}
    // Fills the controls from the object.
    virtual void LoadFromObject(TMetaObject* object) {}
    // The controls' changes are ignored from the first to the last (nested) call.
    virtual void BeginLoad() {}
    virtual void EndLoad() {}
    // The value lines quick-saved and loaded back (the per-kind text).
    virtual QStringList GetValueLines() const { return {}; }
    virtual void SetValueLines(const QStringList& lines) {}
    virtual bool HasQuickSaveValue() const { return false; }
    // Restores the quick-saved state of a window closed after a lost connection.
    virtual bool RestoreQuickSave();
    // The question RestoreQuickSave asks, and its check box.
    QString RestoreQuestion() const;
    static QString NeverRestoreText();

    void LockChangeHandlers();
    void UnlockChangeHandlers();
    // The change handler of the editor's controls: the window is modified unless the
    // handlers are locked.
    void ControlChanged();

    TIFProject* Project() const { return FProject.get(); }
    // The registered database the project stands over.
    TIFDatabase* GetTargetDatabase() const;

    bool Compile() override;
    // An edited description is part of the object's change.
    void SetDescriptionSaved(bool value) override;
    QString GetDDLText() const override;
    void LoadObjectState() override;
    TMetaObject* GetMetaObject(bool refresh) override;
    void SetDatabase(TMetaDatabase* database) override;
    QString GetStorageSection(int index) const override;
    bool GetQuickSaveText(QStringList& lines) override;
    void QuickLoadText(const QStringList& lines) override;
    bool SaveQuickDescription(QStringList& lines) override;
    void QuickLoadDescription(const QStringList& lines) override;
    bool AskQuickLoad() override;
    bool OpenObject(const QString& name, TMetaDatabase* database) override;
    void NewObject(const QString& name, TMetaDatabase* database) override;
    void RefreshObject() override;
    bool IsRefreshing() const override { return FLoadingServer || TfmBaseDBObject::IsRefreshing(); }
    // The registered database's collection of the kind; its names are read in a worker
    // when they were never read.
    TMetaItemsCollection* GetObjectCollection() override;
    // The selectors without reselecting; a name no longer there switches to the first
    // object with a beep.
    void UpdateObjectList() override;
    bool CaseSensitiveNames() const override;
    // The Object tab first when the option says so.
    int GetStartPageIndex() const override;
    void RestoreLayout() override;
    // The privilege grid's column widths are kept with the window's layout.
    void SaveLayout() override;
    void ObjectActionsUpdate() override;
    // The Permissions tab's links while it is active.
    void UpdateNavBarGroup() override;
    // The explorer pane (windows that answer the explorer owner interface).
    class TExplorerFrame* ExplorerPane() const { return FExplorerFrame; }
    void RefreshExplorerPane();
    // The explorer group's height: what the navigation bar leaves it.
    int ExplorerGroupHeight(TNavBarGroup* group, int minimum) const;

    // The stored "Lost" mark of the window's object.
    bool LostMark() const;
    void SetLostMark(bool value);
    // Closes through the close question (tests).
    bool CloseQuery() { return FormCloseQuery(); }
    // Whether the database's connection is lost (the connection controller's mark unless
    // set; tests set it).
    static std::function<bool(TIFDatabase*)>& ConnectionLostProbe();
    // The wait between the reload attempts after a compile (tests shorten it).
    static int& ReloadRetryDelayMs();
    QLabel* laName = nullptr;
    // IEditorPermissionsInterface: the editors have no menu of their own for the commands.
    QMenu* GetPermissionsMenu() override { return nullptr; }
    // The Permissions tab shows where the frame's creator is installed and the server
    // grants privileges on the kind; the frame is made when the tab is first shown.
    bool SupportsPermissions(TMetaDatabase* database) const;
    TPermitionsFrame* PermissionsFrame() const { return FPermissionsFrame; }
    // Shows the privileges of the window's object when the tab is active and not loaded.
    void RefreshPermissions();
    // The caption of the refresh command on a tab ("Refresh DDL", "Refresh Generator").
    virtual QString GetTabCaption(QWidget* tab) const;
    // Reloads the active tab, asking first about unsaved changes.
    TAction* aRefresh = nullptr;
    // The Results and Permissions tabs: hidden until their panes' creators exist.
    QWidget* tsResults = nullptr;
    QWidget* tsPermissions = nullptr;

protected:
    bool FindObjectInDatabase(const QString& name) override;
    // The results pane on its page: made there the first time, put back into the page's
    // layout when it is the page's but out of it.
    TResultsFrame* ResultsPaneOn(TResultsFrame*& results, QWidget* page);
    QString GetStoredDescription() override;
    void FormClose() override;
    // Loads the window's kinds into the project from the source, in a worker.
    void RefreshProjectObjects();
    // The project's object of the window's name (nullptr when none).
    TMetaObject* FindProjectObject(const QString& name) const;
    // The registered database's object of the name, names brought up to date.
    TMetaObject* FindRegisteredObject(const QString& name, bool refreshNames) const;
    // Runs server work behind the window's waiting frame; false when cancelled.
    bool RunWindowWork(const std::function<void()>& work);

private:
    void ReloadAfterCompile(const QString& newName, const QString& oldName, bool wasNew);

    void PermissionsPageShown(bool active);
    // The refresh command: enabled for an existing object, captioned for the active tab.
    void UpdateRefreshCaption();
    class TExplorerFrame* FExplorerFrame = nullptr;
    TPermitionsFrame* FPermissionsFrame = nullptr;
    // The object the frame shows ("" until loaded).
    QString FPermissionsObject;
    std::unique_ptr<TIFProject> FProject;
    TIFDatabase* FPreviousDatabase = nullptr;
    int FHandlersLock = 0;
    bool FObjectLoaded = false;
    bool FProjectLoaded = false;
    bool FFirstCompile = false;
    bool FLoadingServer = false;
    bool FRestoring = false;
    bool FRestored = false;
    QString FLastName;
};

} // namespace harlock
