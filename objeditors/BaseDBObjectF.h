#pragma once

// The two bases of every object editor: the window bound to one object of one database
// (switching objects, the save and close questions, the caption, the description-saved
// state) and the editor window with its Object, Dependencies, Description and DDL tabs.

#include "shell/BaseDBDependF.h"
#include "subeditors/DescriptionOwner.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace harlock {

class TBaseDDLFrame;
class TMemoEditFrame;
class TMetaObject;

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
};
TObjectEditorDialogs& ObjectEditorDialogs();

// What the windows tell the explorer after a save; app/ installs them.
struct TObjectEditorExplorerHooks {
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)> AddObjectNode;
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)> RemoveObjectNode;
    std::function<void(const QString& name, int32_t windowKind, TMetaDatabase* database)> RefreshObjectNode;
    std::function<void(const QString& name, int32_t windowKind, const QString& oldName,
                       TMetaDatabase* database, QObject* sender)>
        NotifyObjectChanged;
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
    // Set while the window goes back to a database without asking.
    bool FNoSaveQuestion = false;

private:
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

    bool SaveDescription(bool silent) override;
    bool ObjectExists(const QString& name) override;
    bool QuerySaveChanges(bool reload) override;
    void DatabaseActivated() override;
    void SetModifiedState(bool modified) override;
    void NewObject(const QString& name, TMetaDatabase* database) override;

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
    // The description pane (the memo edit frame) and its text.
    TMemoEditFrame* mmDesc = nullptr;
    QString DescriptionText() const;
    // As the user's edit: the description becomes unsaved.
    void SetDescriptionText(const QString& text);
    TBaseDDLFrame* DDLFrame() const { return FDDLFrame; }

protected:
    // While set, SetModifiedState is ignored (the Object tab loading).
    void SuppressModifiedState(bool value) { FSuppressModified = value; }
    // The name looked up in the database: the descendants' check.
    virtual bool FindObjectInDatabase(const QString& name) { return true; }

private:
    void PagesChange();
    TBaseDDLFrame* FDDLFrame = nullptr;
    bool FSuppressModified = false;
    bool FLoadingDescription = false;
};

} // namespace harlock
