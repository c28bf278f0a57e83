#pragma once

// Tool windows that edit the objects of one kind of a database in bulk: the window works on
// an offline project copy of the database, loaded in a worker, and writes the copy's pending
// changes back in one step.

#include "shell/BaseDBDependF.h"

#include "ibmodel/IBMeta.h"

#include <QPointer>

#include <functional>

namespace harlock {

class TIFProject;
class TBarManager;
class TBar;
class TRefreshableMetaCollection;

class TfmDBDependTool : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    // The kind that stands for "no kind": such a tool loads and saves nothing.
    static constexpr int32_t NoToolKind = 29;

    explicit TfmDBDependTool(QWidget* parent = nullptr);
    ~TfmDBDependTool() override;

    // ---- What descendants define ----
    // Validation before saving; false stops the save with error as the message.
    virtual bool CanProcessObject(QString& error, bool& flag);
    // Refreshes the tool's collection of the project and clears the modified state and
    // the project's pending modifications.
    virtual void RefreshObjects();
    virtual void ClearCompileSequence();
    // Runs after the backup copy is taken, before the changes are applied.
    virtual void AfterCopyTaken(TRefreshableMetaCollection* /*backup*/) {}
    // The project's collection of the tool's kind; none without a project or for no kind.
    virtual TRefreshableMetaCollection* GetToolCollection() const;
    virtual int32_t GetToolObjectKind() const { return NoToolKind; }
    // The registered database behind the project.
    virtual TIFDatabase* GetSourceDatabase() const;
    virtual TIFCompileSequence* GetCompileSequence() const;
    // The load mode of the project (0: read through the source's connection) and whether
    // the kind loads fully (else by names only).
    virtual int GetLoadOption() const { return 0; }
    virtual bool GetLoadFlag() const { return true; }
    virtual int GetCurrentPageIndex() const;

    // The window's database as the model's database (the project), else none.
    TIFDatabase* GetToolDatabase() const;
    TIFProject* Project() const { return FProject; }
    TIFDatabase* PreviousSource() const { return FPreviousSource.data(); }

    // Applies the project's changes to the source; false on any failure (the project is
    // then as it was before the save).
    bool SaveChanges();
    // Descendants wire their editors' change notices here.
    void ObjectChanged();
    using TfmBaseDBDependTool::ObjectChanged;

    // ---- Overrides ----
    void UpdateCaption() override;
    void AdjustToServerVersion(bool flag) override;
    void SetDatabase(TMetaDatabase* database) override;
    QString GetWindowText() const override;
    void MakeDatabaseCurrent() override;
    bool IsForDatabase(TMetaDatabase* database) const override;
    bool SameDatabase(TMetaDatabase* a, TMetaDatabase* b) const override;
    TMetaDatabase* GetProject(TMetaDatabase* database) const override;
    void DatabaseActivated() override;
    bool IsModified() const override { return GetModifiedState(); }
    bool Compile() override { return SaveChanges(); }
    bool IsProjectTool() const override { return true; }
    TBarManager* GetToolbars() const override { return FBars; }
    bool FormCloseQuery() override;

    TAction* RefreshAction() const { return aRefresh; }
    TNavBarGroup* ToolsGroup() const { return ngTools; }
    TBar* ToolsBar() const { return FToolsBar; }

    // The question "Save changes?" (a test or a caller may answer it): a message-box
    // result (Yes, No, Cancel); dontAsk is the state of the check box that stops it.
    std::function<int(const QString& text, bool& dontAsk)> OnAskSave;
    // Shows a failed save (the server kind's database error box when not set).
    std::function<void(const std::exception& error)> OnSaveError;
    // Shows a failure of the tool's work as a failed save is shown.
    void ShowToolError(const std::exception& error);

protected:
    void ObjectActionsUpdate() override;
    // Runs a load of the project in a worker behind the waiting frame over the client panel;
    // its Cancel stops the load after its current row (and the server's current call). False
    // when the user cancelled; LoadCancelled then tells so until the next load.
    bool RunProjectLoad(const std::function<void()>& load);
    bool LoadCancelled() const { return FLoadCancelled; }

private:
    // Asks "Save changes?" when that is wanted; false when the caller must stop.
    bool AskSaveChanges(bool* keepOpen);
    void LoadProject();

    TIFProject* FProject = nullptr;
    QPointer<TIFDatabase> FPreviousSource;
    TAction* aRefresh = nullptr;
    TNavBarGroup* ngTools = nullptr;
    TNavBarItem* nbiRefresh = nullptr;
    TBarManager* FBars = nullptr;
    TBar* FToolsBar = nullptr;
    bool FLoadCancelled = false;
};

} // namespace harlock
