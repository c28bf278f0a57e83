#pragma once

// The two bases of every object editor: the window bound to one object of one database
// (switching objects, the save and close questions, the caption, the description-saved
// state) and the editor window with its Object, Dependencies, Description and DDL tabs.

#include "shell/BaseDBDependF.h"
#include "subeditors/DescriptionOwner.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace harlock {

class TAction;
class TIBObjEditorsOptions;
class TIBStoredProcOptions;
class TBaseDDLFrame;
class TDependencyFrame;
class TMemoEditFrame;
class TMetaItemsCollection;
class TMetaObject;
class TNavBarGroup;
class TNavBarItem;
class TcxCustomTreeListComboBox;
class TcxTreeListComboBox;
class TcxTreeListNode;

// A name that the object selectors do not hold after a fill.
class ESelectObject : public Exception {
public:
    using Exception::Exception;
};

// Every CR LF becomes LF, then every LF becomes CR LF.
QString NormalizeDescriptionLineBreaks(const QString& text);
// The proposed export file names: the object name with "." made "_", then "_" and the
// word; a DDL name longer than 199 characters is cut to 198 minus the suffix and a blank
// goes before the suffix.
QString ProposedDescriptionFileName(const QString& objectName, const QString& word);
QString ProposedDDLFileName(const QString& objectName, const QString& word);
// Where a missing owner goes in a sorted owner list: before the first owner that sorts
// after it (ordinal comparison when case-sensitive, else without case in the user's
// locale); the list's size when none does.
int OwnerInsertIndex(const QStringList& owners, const QString& owner, bool caseSensitive);

// The questions the windows ask; tests answer them.
struct TObjectEditorDialogs {
    // Yes, No or Cancel: QMessageBox::Yes, No or Cancel.
    std::function<int(const QString& text)> YesNoCancel;
    std::function<bool(const QString& text)> YesNo;
    // Yes, No or Cancel with the check box; checked in and out.
    std::function<int(const QString& text, const QString& checkText, bool& checked)> YesNoCancelWithCheck;
    std::function<void(const QString& text)> Error;
    // The file name to save under (empty: cancelled); the proposed name, the filter and
    // the default extension.
    std::function<QString(const QString& proposed, const QString& filter, const QString& extension)>
        SaveFileName;
};
TObjectEditorDialogs& ObjectEditorDialogs();

// The object editors' settings, and their stored-procedure part; none without the
// program's settings.
TIBObjEditorsOptions* ObjectEditorOptions();
TIBStoredProcOptions* StoredProcEditorOptions();

// What the windows tell the explorer after a save; app/ installs them.
struct TObjectEditorExplorerHooks {
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)> AddObjectNode;
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)> RemoveObjectNode;
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)> RefreshObjectNode;
    std::function<void(const QString& name, int32_t windowKind, const QString& oldName,
                       TMetaDatabase* database, QObject* sender)>
        NotifyObjectChanged;
    // The explorer selects the window's object where its folder is loaded (no server read).
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)>
        SyncSelection;
};
TObjectEditorExplorerHooks& ObjectEditorExplorerHooks();

class TfmBaseDBDependObject : public TfmBaseDBDepend, public IDescriptionOwner {
    Q_OBJECT
public:
    explicit TfmBaseDBDependObject(QWidget* parent = nullptr);

    // The caption of the window's kind ("Generator"); no questions without one.
    virtual QString GetKindCaption() const { return {}; }
    // True when the name is not empty (editors check the database).
    virtual bool ObjectExists(const QString& name);
    bool IsDescriptionSaved() const override { return FDescriptionSaved; }
    void SetDescriptionSaved(bool value) override;
    virtual bool SaveDescription(bool silent) { return true; }
    // The metadata object the window shows (nullptr in the base).
    virtual TMetaObject* GetMetaObject(bool refresh) { return nullptr; }
    // Asks before leaving a changed object; true when the caller may go on.
    virtual bool QuerySaveChanges(bool reload);
    virtual bool IsExistingObject() const { return IsLoaded(); }
    virtual bool CanSaveDescription() const { return !FDescriptionSaved && IsExistingObject(); }
    virtual bool LoadObject(const QString& name, TMetaDatabase* database);
    virtual QString GetCaptionName() const { return GetObjectName(); }
    // The openers' entries: an existing object by name, or a new one.
    virtual bool OpenObject(const QString& name, TMetaDatabase* database);
    virtual void NewObject(const QString& name, TMetaDatabase* database);
    // Reloads the window's content for its object.
    virtual void RefreshObject() { Refresh(); }

    void SetObjectName(const QString& name) override;
    // A changed existing object is first offered to be saved; Cancel keeps the database
    // (EQuietException, which the database combo answers by showing the old one again).
    void SetDatabase(TMetaDatabase* database) override;
    bool IsModified() const override;
    void UpdateCaption() override;
    QString GetWindowText() const override;
    void ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                       int32_t subObjectKind, QObject* sender, const QString& newName) override;

    // ---- The object selectors: every object of the window's kind in its database.
    // The collection listed (the base lists none); its names are brought up to date first.
    virtual TMetaItemsCollection* GetObjectCollection() { return nullptr; }
    // Whether an item of the collection is listed (system objects are not).
    virtual bool IsListedItem(TMetaObject* item) const;
    // The owner an item is grouped under; empty for kinds listed without owners.
    virtual QString GetItemOwnerName(TMetaObject* item) const { return {}; }
    // Whether the kind lists its objects under their owners.
    virtual bool GroupsByOwner() const { return false; }
    // Whether names compare case-sensitively when owners are sorted.
    virtual bool CaseSensitiveNames() const { return true; }
    // Called for every object node added to tlcObject.
    virtual void ObjectNodeAdded(TcxTreeListNode* node, TMetaObject* item) {}
    // Refills both selectors; with reselect the window's name is selected again
    // (ESelectObject when it is not there). Skipped while switching and for a new object.
    virtual void FillObjectList(bool reselect);
    // Selects the name in both selectors; with refill a missing node refills the lists once.
    // False (both cleared) when either selector lacks it.
    virtual bool SelectObjectInList(const QString& name, bool refill);
    // Selects the first listed object (grouped: the first child of the first owner with
    // children).
    virtual void HandleMissingObject();
    virtual bool ShowsDatabaseGroup() const { return true; }
    // True when the kind has a selector, the object exists and has a name.
    virtual bool HasObjectSelector() const;
    // Refills the selectors after a database change (existing objects only).
    virtual void UpdateObjectList();
    // The full object name of the selector's chosen node; empty without one.
    QString GetSelectedObjectName(TcxCustomTreeListComboBox* selector) const;
    // The objects listed by tlcObject.
    int ListedObjectCount() const;
    // Whether a toolbar holds the toolbar copy of the selector (it is filled only then).
    bool UsesBarSelector() const { return GetToolbars() != nullptr; }
    // Enables and shows the selectors and captions the Database group.
    void UpdateSelectorStates();
    // The change handler of both selectors.
    void ObjectSelectorChanged(TcxCustomTreeListComboBox* selector);

    TcxTreeListComboBox* tlcObject = nullptr;
    TcxTreeListComboBox* tlcBarObject = nullptr;

    // Set by the explorer while it closes the window because the object is dropped.
    void SetDropClosing(bool value) { FDropClosing = value; }
    bool DropClosing() const { return FDropClosing; }
    bool IsSwitchingObject() const { return FSwitchingObject; }
    // The window asks to be closed (posted); tests read it.
    bool ClosePosted() const { return FClosePosted; }

protected:
    bool FormCloseQuery() override;
    // "%s '%s' has been changed. Do you wish to save it right now?" for the object.
    QString ObjectChangedQuestion() const;
    bool IsLoadingObject() const { return FLoadingObject; }
    // Set while a selector switches the object: the new object keeps the active page.
    bool KeepsActivePage() const { return FKeepPage; }
    // Set while the window goes back to a database without asking.
    bool FNoSaveQuestion = false;

private:
    void ClearSelectors();
    bool FFillingList = false;
    bool FKeepPage = false;
    bool FSelectingInList = false;
    bool FDropClosing = false;
    bool FDescriptionSaved = true;
    bool FSwitchingObject = false;
    bool FLoadingObject = false;
    bool FClosePosted = false;
    QString FPendingName;
};

class TfmBaseDBObject : public TfmBaseDBDependObject {
    Q_OBJECT
public:
    explicit TfmBaseDBObject(QWidget* parent = nullptr);

    virtual bool IsObjectTabActive() const;
    virtual QString GetDDLText() const = 0;
    // The object's comment as stored (descendants read their model object).
    virtual QString GetStoredDescription() { return {}; }
    // Applies the memo's text as the object's comment; false when it failed.
    virtual bool ApplyDescription(const QString& text) { return false; }
    virtual void LoadObjectState() = 0;
    virtual bool SupportsDependencies() const;
    virtual void RefreshDescription();
    virtual void RefreshDDL();
    virtual void RefreshObjectTab();
    virtual void AfterObjectSaved(const QString& oldName);
    // After a successful compile: the explorer drops a renamed object's old node and
    // adds the new one, refreshes an existing one, adds a new one; then AfterObjectSaved.
    void AfterCompile(const QString& oldName, bool tellExplorer);
    // The schema of the object: the box's text above the "< Default >" entry, else empty.
    virtual QString GetSchemaName() const;
    virtual void SetSchemaName(const QString& name);
    // The database's namespaces after "< Default >" (the kinds here have none).
    virtual void FillSchemaList();
    // Whether the dependency tree can open for the object.
    virtual bool CanShowDependencies() const;
    // The group of the active tab's links (Description, DDL).
    virtual void UpdateNavBarGroup();
    // The actions' states, then the tab's links.
    void UpdateActionsAndNavBar();
    // The commands of the tabs.
    void SaveDescriptionToFileExecute();
    void CopyDescriptionToClipboard();
    void SaveDDLToFileExecute();
    void OpenDDLInSQLEditor();
    void ShowDependencyTree();

    bool SaveDescription(bool silent) override;
    bool ObjectExists(const QString& name) override;
    bool QuerySaveChanges(bool reload) override;
    void DatabaseActivated() override;
    void SetModifiedState(bool modified) override;
    void NewObject(const QString& name, TMetaDatabase* database) override;
    void SetDatabase(TMetaDatabase* database) override;
    // The active page is kept per object ("ActivePage"); the start page, when there is
    // one, goes first.
    void SaveLayout() override;
    void RestoreLayout() override;

    QString DescriptionFileName() const;
    QString DDLFileName() const;
    // Saves the memo or the DDL text to the file; false when it cannot be written.
    bool SaveDescriptionToFile(const QString& fileName) const;
    bool SaveDDLToFile(const QString& fileName) const;

    QTabWidget* Pages = nullptr;
    QWidget* tsObject = nullptr;
    QWidget* tsDependencies = nullptr;
    QWidget* tsDescription = nullptr;
    QWidget* tsDDL = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox* cbSchema = nullptr;
    QLabel* laNSDlm = nullptr;
    TNavBarGroup* ngObject = nullptr;
    TAction* aDepTree = nullptr;
    TAction* aSaveDescriptionToFile = nullptr;
    TAction* aCopyDescToClipboard = nullptr;
    TAction* aSaveDDLtoFile = nullptr;
    TAction* aOpenDDLinSQLEditor = nullptr;
    // The description pane (the memo edit frame) and its text.
    TMemoEditFrame* mmDesc = nullptr;
    QString DescriptionText() const;
    // As the user's edit: the description becomes unsaved.
    void SetDescriptionText(const QString& text);
    TBaseDDLFrame* DDLFrame() const { return FDDLFrame; }
    // The Dependencies tab's frame, made on first showing; nullptr before.
    TDependencyFrame* DependencyFrame() const { return FDependencyFrame; }
    // Shows the object's dependencies when the tab is active and a reload is due.
    virtual void RefreshDependencies();

protected:
    void ObjectActionsUpdate() override;
    // While set, SetModifiedState is ignored (the Object tab loading).
    void SuppressModifiedState(bool value) { FSuppressModified = value; }
    // The name looked up in the database: the descendants' check.
    virtual bool FindObjectInDatabase(const QString& name) { return true; }

private:
    void PagesChange();
    TBaseDDLFrame* FDDLFrame = nullptr;
    TDependencyFrame* FDependencyFrame = nullptr;
    QString FDependencyName;
    QPointer<QObject> FDependencyDatabase;
    TNavBarItem* nbiDepTree = nullptr;
    TNavBarItem* nbiSaveDescriptionToFile = nullptr;
    TNavBarItem* nbiCopyDescToClipboard = nullptr;
    TNavBarItem* nbiSaveDDLtoFile = nullptr;
    TNavBarItem* nbiOpenDDLinSQLEditor = nullptr;
    bool FSuppressModified = false;
    bool FLoadingDescription = false;
};

} // namespace harlock
