// Gallery pages of the threaded data frame: a table's rows handed back by the
// run thread, and the waiting panel of a query still running. A stand-in run
// fills a memory dataset (the gallery has no server).
#include "tests/gallery/Gallery.h"

#include "dataview/run/ThreadedDataFm.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QThread>

#include <atomic>

using namespace harlock;

namespace {

struct TGate {
    std::atomic<bool> Hold{false};
};

class TGalleryRun : public TBaseAsyncRunThread {
public:
    TGalleryRun(std::shared_ptr<TRunState> state, std::shared_ptr<TGate> gate)
        : TBaseAsyncRunThread(std::move(state), 0), FGate(std::move(gate))
    {
    }

protected:
    void Run(QString&, QString&) override
    {
        while (FGate->Hold.load())
            QThread::msleep(5);
        auto* ds = static_cast<TdxMemData*>(DataSet());
        ds->Open();
        for (int i = 1; i <= 60; ++i)
            ds->AppendRecord({QVariant(), i, QStringLiteral("Customer %1").arg(i),
                              QDate(1960 + i % 40, 1 + i % 12, 1 + i % 27), i * 17.25});
        ds->First();
    }

private:
    std::shared_ptr<TGate> FGate;
};

class TGalleryThreadedFrame : public TThreadedDataFrame {
public:
    explicit TGalleryThreadedFrame(bool hold)
        : FGate(std::make_shared<TGate>()), FData(std::make_unique<TdxMemData>())
    {
        FGate->Hold = hold;
        FData->AddField(QStringLiteral("ID"), ftInteger);
        FData->AddField(QStringLiteral("NAME"), ftString, 30);
        FData->AddField(QStringLiteral("BORN"), ftDate);
        FData->AddField(QStringLiteral("BALANCE"), ftFloat);
        // The first open adds the record-id field, a QObject of the dataset: it
        // is made here, on the dataset's thread, as the real frame makes its
        // fields before the run; made by the worker's open it had no owner.
        FData->Open();
        FData->Close();
        SetSQL(QStringLiteral("SELECT * FROM CUSTOMERS"));
        ViewOptions.StripyGrid = true;
        resize(760, 420);
    }
    ~TGalleryThreadedFrame() override
    {
        FGate->Hold = false;
        CancelRun(false, true);
        std::vector<std::unique_ptr<QObject>> handOver;
        handOver.push_back(std::move(FData));
        LetGoOfRuns(std::move(handOver));
        DestroyData();
    }
    bool AsyncEnabled() const override { return true; }

protected:
    TDataSet* GetDataSet() const override { return FData.get(); }
    void ExecuteQuery(TDataSet*) override {}
    void OpenTableQuery(bool) override { OpenQuery(); }
    void ApplySorting() override {}
    TDataSet* CreateLevelDataSet(const QString&) override { return nullptr; }
    QString GetTableKeyFields(const QString&) override { return {}; }
    void SetMasterSource(TDataSet*, TDataSource*) override {}
    QString GetSQLText(TDataSet*) override { return FSql; }
    void SetSQLText(TDataSet*, const QString& text) override { FSql = text; }
    bool InTransaction() override { return false; }
    int GetRowsAffected() override { return -1; }
    int GetRecordCount() override { return FData ? FData->RecordCount() : -1; }
    TBaseAsyncRunThread* CreateRunThread(std::shared_ptr<TRunState> state, int) override
    {
        return new TGalleryRun(std::move(state), FGate);
    }
    bool CancelRunStatement(TBaseAsyncRunThread*, bool&) override
    {
        FGate->Hold = false;
        return true;
    }

private:
    std::shared_ptr<TGate> FGate;
    std::unique_ptr<TdxMemData> FData;
    QString FSql;
};

HARLOCK_GALLERY_PAGE("ThreadedDataFrame", "table-rows", [] {
    auto* frame = new TGalleryThreadedFrame(false);
    frame->OpenQuery();
    gallery::WaitFor([frame] { return !frame->IsRunning(); }, "the query's end");
    return frame;
});

HARLOCK_GALLERY_PAGE("ThreadedDataFrame", "running-query", [] {
    auto* frame = new TGalleryThreadedFrame(true);
    frame->OpenQuery();
    return frame;
});

} // namespace
