#pragma once

// The modal editor of one database object or sub-object: the object page with the name
// box, the description and DDL pages, and the course of one edit (load, track changes,
// validate the name, apply on OK, undo on failure, ask on Cancel). Tab mode works on the
// owning editor's database or project; standalone mode wraps a registered database in a
// project of its own and applies it through the compile dialog.

#include "shell/dialogs/DialogTreeF.h"
#include "subeditors/EditedKind.h"

#include <QPointer>

#include <cstdint>

class QLabel;
class QLineEdit;
class QTimer;

namespace harlock {

class TBaseDDLFrame;
class TIFCompileSequence;
class TIFDatabase;
class TMetaItemsCollection;
class TMemoEditFrame;
class TMetaObject;
class TTabSheet;

class TfmIBModalEditor : public TfmDialogTree {
    Q_OBJECT
public:
    static constexpr int RefreshDelayMs = 100;

    explicit TfmIBModalEditor(QWidget* parent = nullptr);
    ~TfmIBModalEditor() override;

    // Opens on an existing object; true when closed with OK after a change.
    bool EditObject(const QString& caption, TIFDatabase* database);
    // Opens for a new object named caption; true when closed with OK.
    bool NewObject(const QString& caption, TIFDatabase* database);
    // The steps of EditObject and NewObject before the dialog shows.
    void PrepareEditObject(const QString& caption, TIFDatabase* database);
    void PrepareNewObject(const QString& caption, TIFDatabase* database);

    virtual bool ValidateName(QString& message, bool focus);
    virtual void CreateEditorControls() {}
    virtual void DescriptionChanged();
    virtual void AfterApply(const QString& oldCaption);
    // Raises the invalid-entry error when the name (or a kind's own field) is wrong.
    virtual void CheckName();
    virtual void AfterObjectLoaded() {}
    virtual void ResolveAppliedItem(TMetaObject*& item);
    virtual TMetaItemsCollection* GetCollection() = 0;
    virtual void GetDDLText(QString& text);
    // The object's stored definition, shown when nothing changed.
    virtual void GetStoredDefinition(TMetaObject* object, QString& text);
    // The edited kind, which the next getters answer from; none: -1 and an empty caption.
    virtual const TEditedKind* EditedKind() const { return nullptr; }
    virtual int GetObjectKind() const;
    // The object type (TIFDBObject) of the edited kind; -1 unknown.
    virtual int GetObjectType() const;
    // A free object of the edited class that keeps a copy for undoing a failed apply;
    // none: a failed apply of an existing object rolls its modifications back instead.
    virtual TMetaObject* NewScratchObject() { return nullptr; }
    // The kind's folder name: the placement section is "Modal" followed by it.
    virtual QString GetKindFolderName() const { return {}; }
    // The caption of one object of the kind ("Index").
    virtual QString GetKindCaption() const;
    virtual void GetDisplayName(QString& name);
    virtual void AfterFormCreate() {}
    virtual void PrepareEditing();
    virtual bool HasChanges();
    virtual void UpdateEditorActions() {}
    virtual void NotifyExplorer();
    virtual void ClearCompileSequence();
    virtual void ApplyToObject(TMetaObject* item) {}
    virtual void CancelObject(TMetaObject*& item, bool missing);
    // Around OK's changes: what a kind keeps besides the edited object, put back when the
    // apply fails (after CancelObject and the object's own restore), or forgotten.
    virtual void KeepStateBeforeApply() {}
    virtual void RestoreStateAfterFailedApply() {}
    virtual void ForgetStateBeforeApply() {}
    virtual void DisableChangeEvents();
    virtual void EnableChangeEvents();
    virtual TMetaObject* FindEditedObject(const QString& newName, const QString& oldCaption);
    virtual void LoadFromObject(TMetaObject* item) {}
    virtual bool IsModified() const { return FModified; }
    // The real database under a project wrapper, else the database itself.
    TIFDatabase* GetSourceDatabase() const;
    bool IsStandalone() const { return FStandalone; }
    TIFCompileSequence* GetCompileSequence() const;
    // Bits of the object kinds (TIFDBObject) loaded when the database is bound.
    virtual uint32_t GetRefreshKinds() const { return 0; }
    // Of those, the kinds whose names are enough (their objects are read when needed).
    virtual uint32_t GetRefreshNameKinds() const { return 0; }
    void SetModified(bool value) { FModified = value; }
    virtual void RefreshActivePage();
    virtual void SetDatabase(TIFDatabase* database);
    virtual void SetObjectName(const QString& caption);
    virtual void LoadObject();

    // The object by caption (the object caption when empty), reloaded when asked and
    // standalone; none when it is gone.
    virtual TMetaObject* FindObject(const QString& caption, bool refresh);
    void BeginUpdate();
    void EndUpdate();
    void StoreDescription(TMetaObject* item);
    void LoadDescription();
    // The end of a check: true without a failed entry; else false, and when asked the page
    // is shown and the failed control (when given and enabled) focused.
    bool EntryValid(bool failed, bool focus, TTabSheet* page, QWidget* control);
    uint32_t GetProjectFlags() const;
    void SetProjectFlags(uint32_t flags);
    static bool SameDatabase(TIFDatabase* a, TIFDatabase* b);
    // OK's work: false keeps the dialog open.
    bool ApplyChanges();
    void ShowDDL();

    void SetStandalone(bool value) { FStandalone = value; }
    TIFDatabase* Database() const;
    bool OwnsDatabase() const { return FOwnsDatabase; }
    QString ObjectCaption() const { return FObjectCaption; }
    bool EditingExisting() const { return FEditingExisting; }
    bool BuildingDDL() const { return FBuildingDDL; }
    bool Loading() const { return FLoading; }
    bool DescriptionUnchanged() const { return FDescriptionUnchanged; }
    QTimer* RefreshTimer() const { return FRefreshTimer; }
    TBaseDDLFrame* DDLFrame() const { return FDDLFrame; }
    // How many page refreshes ran (the timer's ticks).
    int RefreshCount() const { return FRefreshCount; }

    // The change event kind editors attach to their editing controls.
    void ObjectChanged();

    QString GetStorageRoot() const override;
    QString GetStorageSection(int kind) const override;
    bool ExecuteWithFoundOption(const TFoundOption& option) override;
    void done(int result) override;

    TTabSheet* tsObject = nullptr;
    TTabSheet* tsDescription = nullptr;
    TTabSheet* tsDDL = nullptr;
    QWidget* paObject = nullptr;
    QLabel* laName = nullptr;
    QLineEdit* edName = nullptr;
    TMemoEditFrame* frmDesc = nullptr;
    QWidget* paDDL = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery(int result);
    void pcPagesChange();
    void edNameKeyPress();
    // The page to show and the control to focus when a kind's own field is wrong.
    QPointer<TTabSheet> FInvalidPage;
    QPointer<QWidget> FInvalidControl;

private:
    void FreeDDLFrame();
    void FreeOwnedDatabase();
    void RefreshTimerTick();

    TBaseDDLFrame* FDDLFrame = nullptr;
    QPointer<QObject> FDatabase;
    bool FOwnsDatabase = false;
    bool FDescriptionUnchanged = true;
    bool FLoading = false;
    bool FEditingExisting = false;
    bool FModified = false;
    bool FBuildingDDL = false;
    QString FObjectCaption;
    bool FStandalone = false;
    QTimer* FRefreshTimer = nullptr;
    int FUpdateCount = 0;
    int FRefreshCount = 0;
    bool FUpperCasing = false;
    // Cancel's "Save changes?" answered Yes and the save went through.
    bool FSavedOnClose = false;
};

// The modal editor of an object that belongs to a table: the owner table's name, and a
// DDL preview built on a scratch copy of that table.
class TfmIBSubObjEditor : public TfmIBModalEditor {
    Q_OBJECT
public:
    using TfmIBModalEditor::TfmIBModalEditor;

    // The owner table in the bound database; a standalone editor re-reads it first unless
    // it was loaded within its refresh interval (force: always).
    virtual QObject* GetOwnerTable(bool force = false);
    // Adds a new item to the sub-collection (of the owner or a scratch copy).
    virtual TMetaObject* AddSubItem(TMetaItemsCollection* collection, const QString& name) = 0;
    void GetDDLText(QString& text) override;
    // The statements of one changed item of the scratch table.
    virtual void GetItemChangesText(TMetaObject* item, QString& text);
    void NotifyExplorer() override;
    void ResolveAppliedItem(TMetaObject*&) override {}
    TMetaObject* FindObject(const QString& caption, bool refresh) override;
    TMetaObject* FindEditedObject(const QString& newName, const QString& oldCaption) override;
    // The sub-collection of the table that holds objects of the edited kind.
    virtual TMetaItemsCollection* GetSubCollection(QObject* table) const = 0;
    TMetaItemsCollection* GetCollection() override;
    // Standalone: the owner table's state is a step of the project's history.
    void KeepStateBeforeApply() override;
    void RestoreStateAfterFailedApply() override;
    void ForgetStateBeforeApply() override;

    QString OwnerName;

protected:
    // An item of class T: its create statement (made by create) while it is new, else its
    // alter statement; any other item: the general changes text.
    template <class T> void ChangesTextOf(TMetaObject* item, QString& text, QString (T::*create)())
    {
        if (auto* own = qobject_cast<T*>(item))
            text = own->IsNew() ? (own->*create)() : own->GetAlterSQL();
        else
            TfmIBSubObjEditor::GetItemChangesText(item, text);
    }
    // An object of class T: its create statement; any other: the general stored definition.
    template <class T> void StoredDefinitionOf(TMetaObject* object, QString& text)
    {
        if (auto* own = qobject_cast<T*>(object))
            text = own->GetCreateSQL();
        else
            TfmIBSubObjEditor::GetStoredDefinition(object, text);
    }

private:
    // The history position before the kept step; -2 when none is kept.
    int32_t FUndoMark = -2;
};

} // namespace harlock
