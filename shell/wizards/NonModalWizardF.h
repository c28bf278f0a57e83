#pragma once

// A wizard that is a free window bound to a database: it runs its process with Run, stops
// it with Stop and asks before it runs again on the same page.

#include "shell/wizards/WizardWithTemplateF.h"


class QCheckBox;

namespace harlock {

class TMetaDatabase;

class TfmNonModalWizard : public TfmWizardWithTemplate, public IChildWindow {
    Q_OBJECT
public:
    explicit TfmNonModalWizard(QWidget* parent = nullptr);
    ~TfmNonModalWizard() override;

    void AfterConstruction() override;

    virtual bool CanRun() { return true; }
    virtual void StartProcess() = 0;
    virtual void StopProcess() = 0;
    virtual bool CanClose() = 0;
    virtual bool IsProcessing() const = 0;
    virtual int GetImageIndex() const = 0;
    virtual QString GetWindowText() const = 0;
    virtual bool HasUnsavedChanges() const { return false; }
    virtual int GetObjectKind() const { return -1; }
    virtual TMetaDatabase* GetDatabase() const { return Database; }
    virtual void SetDatabase(TMetaDatabase* database);
    virtual int GetChildState() const { return 1; }
    virtual int GetDefaultWidth() const;
    virtual int GetDefaultHeight() const;
    virtual bool CanGoNext() const { return !IsProcessing(); }
    virtual bool CanStop() const { return IsProcessing(); }
    virtual bool CanRunNow() const { return !IsProcessing(); }
    virtual bool CanCloseWithOthers() const { return true; }
    virtual bool IsForDatabase(TMetaDatabase* database) const { return database == GetDatabase(); }
    // Posts the window a close request.
    void PostClose();

    void LanguageChanged() override;
    bool CanGoBack() const override;
    void UpdateButtons() override;
    void SetDefaultBounds() override;

    // Run and Stop as the buttons do them.
    void Run() { aReadyExecute(); }
    void Stop() { aStopExecute(); }

    bool RanOnPage = false;
    bool ClosePosted = false;
    bool Created = false;
    int FontHeight = 13;
    TMetaDatabase* Database = nullptr;

    QCheckBox* cbCloseWizard = nullptr;

protected:
    void aReadyExecute() override;
    virtual void aStopExecute() { StopProcess(); }
    void PageChanged() override;
    void CancelClick() override { close(); }
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The Run button shows Stop while the process runs.
    void ShowStopOnRunButton(const QString& caption);
    void ShowRunOnRunButton();
    bool RunButtonStops() const { return FRunButtonStops; }

private:
    bool FRunButtonStops = false;
};

} // namespace harlock
