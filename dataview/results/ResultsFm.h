#pragma once
// The results pane of object editors: one Firebird results grid made on demand,
// its runs in the grid's worker with their cancel, failures and cancels handed
// to the host window, and a "Data Management" group (Commit, Rollback, Export
// Data, Export As SQL Script, Import Data) in the host's navigation bar and
// tool bar.

#include "dataview/run/IBDataFm.h"
#include "shell/dialogs/BarControllerFm.h"
#include "sqleditor/TransactionConfirm.h"

#include <QPointer>

#include <functional>

class QStatusBar;

namespace harlock {

class TManagerDatabase;

// What an object editor gives its results pane. Operations 1 and 2 are the bar
// controller's (where the pane's buttons go).
class IResultsHost : public IBarControllerInterface {
public:
    // Before a results action.
    virtual void PrepareResultsPage() = 0;
    // After a commit or rollback: the host closes the grid unless its Results
    // tab is active, or refreshes the active results.
    virtual void TransactionEnded(bool committed) = 0;
    // After a failed or cancelled run: the host shows the text.
    virtual void ShowResultsText(const QString& text) = 0;
    // Before a results action (0 export data, 1 export as SQL script, 2 import):
    // the host brings its Results tab forward.
    virtual void ActivateResults(int kind) = 0;
    // On request of the pane.
    virtual void RefreshResultsHost() = 0;
    // Whether Import Data is offered.
    virtual bool CanImportResults() const = 0;
};

} // namespace harlock

#define IResultsHost_iid "{F19FCFB8-E812-45C8-9E6B-C97DEC05978F}"
Q_DECLARE_INTERFACE(harlock::IResultsHost, IResultsHost_iid)

namespace harlock {

class TResultsFrame;

class TResultsController : public TBarController {
    Q_OBJECT
public:
    using TBarController::TBarController;
    QString GetInterfaceID() const override { return QStringLiteral(IResultsHost_iid); }
    // Commit (a group), Rollback, Export Data (a group), Export As SQL Script,
    // Import Data, BLOB Editor (a group), from the index on.
    void FillBarItems(TBar* toolbar, int insertIndex) override;
    QString GetGroupCaption() const override;
    // One item each for the six actions, in that order.
    void SetNavBar(TNavBar* navBar) override;
    IResultsHost* ResultsHost() const { return static_cast<IResultsHost*>(HostInterface()); }
};

class TResultsFrame : public TBarControllerFrame {
    Q_OBJECT
public:
    // Results actions asked for by kind.
    enum TResultsAction { raExportData = 0, raExportAsInsert = 1, raImport = 2 };

    explicit TResultsFrame(QWidget* owner = nullptr);
    ~TResultsFrame() override;

    TNestedController* CreateController() override;
    TResultsController* ResultsController() const
    {
        return qobject_cast<TResultsController*>(Controller());
    }
    IResultsHost* Host() const
    {
        TResultsController* c = ResultsController();
        return c ? c->ResultsHost() : nullptr;
    }
    void SetDatabase(TMetaDatabase* database) override;
    void AttachControllers(QWidget* parent, TBarManager* toolbars, TNavBar* navBar = nullptr) override;
    // The group shown (its actions updated first) when one of its items is visible.
    void SetResultsGroupVisible(bool show);

    // A new grid for the database (a grid of another owner is let go), with the
    // table, the host kind and the status bar; its filters reset when asked.
    void PrepareGrid(TManagerDatabase* database, const QString& tableName, int hostKind,
                     bool resetFilters, QStatusBar* statusBar = nullptr);
    void SetResultsSQL(const QString& text);
    // Runs the grid's statement in its worker (the group hidden meanwhile);
    // WithRows opens its rows.
    void OpenResults();
    void OpenResultsWithRows();
    void CloseResults(bool keepLayout);
    // The grid's commit or rollback, then the host's TransactionEnded.
    void EndResultsTransaction(bool commit);
    void RollbackResults() { EndResultsTransaction(false); }
    void EndTransactionOnClose();
    // True when a grid still exists (a busy grid is left alone).
    bool FreeGrid();
    void SaveGridLayout();
    void RecreateGridBars();
    void RunResultsAction(int kind);
    void RefreshResultsHost();
    TManagerDatabase* GetResultsDatabase() const;
    TIBDataFrame* Grid() const { return FGrid; }

    bool IsResultsBusy() const;
    bool InTransaction() const;
    bool IsGridOpening() const;
    // Whether a results action waits for the first grid, and which.
    bool PendingAction() const { return FPendingAction; }
    int PendingKind() const { return FPendingKind; }

    // Commit (with its confirmation; errors shown) and Rollback, as the actions run them.
    void CommitCommand();
    void RollbackCommand();
    void FrameActionsUpdate();

    // After a run's data were fetched.
    std::function<void(TIBDataFrame* grid)> OnResultReady;
    // The confirmation with its check box; tests answer it.
    TConfirmWithCheck OnConfirmWithCheck;
    // An error box (caption, text); tests read it.
    std::function<void(const QString& caption, const QString& text)> OnShowError;

    TActionList* FrameActions;
    TAction *aCommit, *aRollback, *aExportData, *aExportAsInsert, *aBlobEditor, *aImport;

private:
    void ResultsRunDone(bool cancelled, const QString& errorText);
    void GridFetchDone();
    void EndTransactionShowingErrors(bool commit);
    void ShowCommitError(const class EFIBError& error);
    void ShowErrorBox(const QString& caption, const QString& text);
    QPointer<TIBDataFrame> FGrid;
    int FPendingKind = 0;
    bool FBusy = false;
    bool FHasGrid = false;
    bool FPendingAction = false;
};

// A results pane owned by host, attached into parent with the host's bars,
// when frame is none yet.
void CreateResultsPane(TResultsFrame*& frame, QWidget* host, QWidget* parent, TNavBar* navBar,
                       TBarManager* toolbars);

} // namespace harlock
