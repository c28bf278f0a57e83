#pragma once

// The import worker: runs one import on its own copy of the wizard's engine and on its own
// attachment to the destination database, reports to the import progress frame with queued
// messages, commits as the run's commit option says and stops at once on Stop.

#include "dataio/import/ImportEngine.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QElapsedTimer>
#include <QPointer>

#include <array>
#include <atomic>
#include <memory>

namespace harlock {

class TDataSet;
class TImportProgressFrame;
struct TImportThreadLink;

// What the worker needs of the wizard that starts it. Every call comes on the main thread
// while the wizard is alive (it calls the thread's WizardGone when it goes).
class IImportThreadOwner {
public:
    virtual ~IImportThreadOwner() = default;
    // The engine whose settings the run copies.
    virtual TImportEngine* GetImportEngine() = 0;
    // A new engine of the wizard's flavour.
    virtual std::unique_ptr<TImportEngine> CreateImportEngine() = 0;
    // The database the import writes to.
    virtual TMetaDatabase* GetImportDatabase() = 0;
    // Puts the mapping shown in the wizard into the engine's Map.
    virtual void BuildEngineMap(TImportEngine& engine) = 0;
    // The encoding chosen for a text source of the type (TXT or CSV).
    virtual TSlCharsetType GetCharsetIndex(TImportType type) = 0;
    // The run failed: the wizard stays open afterwards.
    virtual void SetRunFailed() = 0;
    // "Commit transaction?": true for Yes.
    virtual bool AskCommitTransaction() = 0;
};

class TImportDataThread : public TWizardThread {
    Q_OBJECT
public:
    // Made on the main thread: copies the wizard's engine with its current mapping and
    // the wizard's database (its login lent in memory). Nothing reaches the server here.
    TImportDataThread(IImportThreadOwner* owner, TImportProgressFrame* frame,
                      TfmThreadedWizard* wizard = nullptr);
    ~TImportDataThread() override;

    // Stops the run from the main thread: the import stops at its next row, and the
    // statement running on the worker's attachment is cancelled.
    void CancelRun();
    TImportEngine* Engine() const { return FEngine.get(); }
    TDataSet* Destination() const { return FDestination.get(); }
    // Whether a statement of the run was cancelled on the server.
    bool StatementCancelled() const { return FStatementCancelled.load(); }
    // The least time between two reports of processed rows and written records.
    static constexpr int ReportIntervalMs = 50;

protected:
    void run() override;

    virtual void DoBeforeImport(TSorrel3* component);
    virtual void DoAfterImport(TSorrel3* component);
    virtual void DoImportRecord(const TImportRecord& record);
    virtual void DoImportError(TSorrel3& component);
    virtual void DoImportCancel(TSorrel3& component, bool& goOn);
    virtual void DoAfterPost(TSorrel3& component, TSorrelRow& row);
    virtual void DoImportErrorAdv(TSorrel3& component);
    virtual void DoNeedCommit(TSorrel3& component);
    // block: a commit during the run, else the final one. Both run on the worker.
    virtual void CommitWork(bool block) = 0;
    virtual void RollbackWork() = 0;
    // Makes FDestination on the worker's database (on the worker; what it needs of the
    // wizard is taken in the constructor).
    virtual void CreateDestination() = 0;
    virtual void OpenDestination(TDataSet* dataSet);
    // Before the worker connects.
    virtual void AfterCreate() {}

    TMetaDatabase* Database() const { return DatabaseCopy.get(); }
    std::unique_ptr<TDataSet> FDestination;

private:
    void Post(int32_t code, intptr_t value = 0, const QString& text = {});
    // Sends the summed processed-row and record reports (due: only after the interval).
    void FlushReports(bool dueOnly);
    void StopIfTerminated();
    void ReportFailure(const QString& message);
    bool AskCommit();
    void Connect();

    IImportThreadOwner* FOwner;
    QPointer<TImportProgressFrame> FFrame;
    std::unique_ptr<TImportEngine> FEngine;
    std::array<int64_t, 4> FPendingRecords{};
    int64_t FPendingProcessed = 0;
    QElapsedTimer FSinceReport;
    bool FStarted = false;
    bool FCancelSent = false;
    std::atomic<bool> FStatementCancelled{false};
    std::atomic<TSorrel3*> FComponent{nullptr};
    std::shared_ptr<TImportThreadLink> FLink;
};

// The data import wizard's base: owns the engine the pages edit and templates store, the
// run page with the import progress frame, and answers the worker's questions. The pages of
// the source formats and the mapping are added by its descendants.
class TfmCustomImport : public TfmThreadedWizard, public IImportThreadOwner {
    Q_OBJECT
public:
    static constexpr int kImageIndex = 78;

    explicit TfmCustomImport(QWidget* parent = nullptr);
    ~TfmCustomImport() override;

    TImportEngine* Engine() const { return FEngine.get(); }

    // The worker's questions.
    TImportEngine* GetImportEngine() override { return FEngine.get(); }
    std::unique_ptr<TImportEngine> CreateImportEngine() override
    {
        return std::make_unique<TImportEngine>();
    }
    TMetaDatabase* GetImportDatabase() override { return GetDatabase(); }
    // The map pages put their mapping into the engine here; the base keeps the engine's.
    void BuildEngineMap(TImportEngine& engine) override { Q_UNUSED(engine); }
    // The charset pages answer here; the base answers the system code page.
    TSlCharsetType GetCharsetIndex(TImportType type) override;
    void SetRunFailed() override { RunFailed = true; }
    bool AskCommitTransaction() override;

    virtual TImportDataThread* CreateImportThread() = 0;
    TWizardThread* CreateThread() override;
    void ProcessFinished() override;
    void BeforeStop() override;
    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    // The engine's template in fileName (root section "Import"); false when it failed.
    bool StoreTemplate(const QString& fileName);
    bool RestoreTemplate(const QString& fileName);
    QString GetStorageSection() const override { return QStringLiteral("DataImport"); }
    int GetImageIndex() const override { return kImageIndex; }
    QString GetWindowText() const override;
    bool UsesRunOnNextButton() const override { return false; }

    TImportProgressFrame* ImportProgressFrame = nullptr;

protected:
    // The flavour's engine class replaces the base's engine (from its constructor).
    void UseEngine(std::unique_ptr<TImportEngine> engine);

private:
    std::unique_ptr<TImportEngine> FEngine;
};

} // namespace harlock
