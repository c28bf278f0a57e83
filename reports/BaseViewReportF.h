#pragma once

// The stored-report window: one report of a database (a row of the report table or a
// report file) prepared with live data in a preview (its first page shown as soon as it
// is ready, the others appended as they come), to print once prepared, save back to its
// place, save as a file or edit.

#include "objeditors/BaseDBObjectF.h"
#include "reports/engine/frxPreview.h"

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;

namespace harlock {

class TAction;
class TIFDatabase;
class TMetaReport;
class TPrintPreview;
class TfrxEngine;
class TfrxReport;

// The questions and dialogs of the window; tests answer them.
struct TViewReportDialogs {
    std::function<void(const QString& text, const QString& details)> Error;
    std::function<void(const QString& text)> Information;
    // The file to save a copy to (empty: cancelled), the proposed name given.
    std::function<QString(const QString& proposed)> SaveReportFile;
    // Prints the prepared pages (the print dialog when unset).
    std::function<void(TfrxPreparedReport& document)> Print;
};
TViewReportDialogs& ViewReportDialogs();

// Edits a report in the modal report editor; true when the changes were accepted. The
// Edit Report command is disabled while none is installed.
using TReportEditorRunner = std::function<bool(TMetaDatabase* database, TfrxReport& report)>;
TReportEditorRunner& ReportEditorRunner();

class TfmBaseViewReport : public TfmBaseDBDependObject {
    Q_OBJECT
    Q_PROPERTY(int ReportKind READ GetReportKind)
public:
    // What the window shows.
    enum TViewState { vsLoading, vsShown, vsFailed, vsOldFormat };
    Q_ENUM(TViewState)

    explicit TfmBaseViewReport(QWidget* parent = nullptr);
    ~TfmBaseViewReport() override;

    int32_t GetObjectKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    QString GetKindCaption() const override;
    bool IsFirstActivationPending() const override { return ActivationPending; }
    QString GetStorageSection(int index) const override;
    int32_t GetImageIndex() const override;
    bool ObjectExists(const QString& name) override;
    TMetaObject* GetMetaObject(bool refresh) override;
    bool IsExistingObject() const override { return !GetObjectName().isEmpty(); }
    bool EnsureConnected(TMetaDatabase* database) override;
    void DatabaseActivated() override;
    bool Compile() override { return SaveObject(); }
    void Print() override { PrintObject(); }

    int GetReportKind() const { return ReportKind; }
    // The storage kind; the icon and the window bar follow.
    void SetReportKind(int kind);
    void SetActivationPending(bool value) { ActivationPending = value; }
    bool IsReportLoaded() const { return Loaded; }

    // Stores the shown document to the report's place; false (modified kept) on failure.
    bool SaveObject();
    bool CanSaveObject() const;
    void PrintObject();
    void SaveReportAs();
    void EditReport();
    // Loads and prepares the window's report; a running preparation is cancelled first.
    void LoadStoredReport();
    // The Refresh command: an edit not saved yet is saved first (Yes), dropped (No) or
    // kept with the report not reloaded (Cancel), then the stored report is loaded.
    void RefreshReport();

    TViewState ViewState() const { return FState; }
    TfrxReport& Report() { return *frxReport; }
    const TfrxPreviewPages& PreparedPages() const { return FPages; }
    TPrintPreview* Preview() const { return frxPreview; }
    QLabel* PanelLabel() const { return laPreview; }
    bool IsPreparing() const { return FEngine != nullptr; }

    TAction* aSaveReportAs = nullptr;
    TAction* aEditReport = nullptr;
    TAction* aRefreshObject = nullptr;

protected:
    void DatabaseChanged() override;
    void ObjectActionsUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TIFDatabase* IFDatabase() const;
    TMetaReport* FindReport() const;
    void ShowLoadError(const QString& details);
    void SetState(TViewState state);
    // Prepares the loaded document into FPages; false when cancelled or failed.
    bool PrepareReport();

    int ReportKind = 31;
    bool ActivationPending = true;
    bool Loaded = false;
    TViewState FState = vsLoading;
    std::unique_ptr<TfrxReport> frxReport;
    TfrxEngine* FEngine = nullptr;
    bool FReloadPending = false;
    // Ends LoadStoredReport's busy cursor (set while it runs).
    std::function<void()> FRestoreCursor;
    TfrxPreviewPages FPages;
    TfrxPreparedReport FDocument;
    QStackedWidget* paPreview = nullptr;
    QLabel* laPreview = nullptr;
    TPrintPreview* frxPreview = nullptr;
};

// Opens (or brings to the front) the window of a database's report of that name and
// storage kind; nothing when the database has no such report or no window creator
// is installed.
TfmBaseViewReport* OpenReportView(const QString& name, int kind, TMetaDatabase* database);

} // namespace harlock
