#pragma once

// Datasets of N rows (ID 1..N, GRP = ID % 5) fetched one by one as a server cursor
// would, for the grid and frame tests.
#include "platform/db/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace harlock::test {

// BeforeRow runs (on the fetching thread) before the row after the first `fetched` rows.
class TRowsDataSet : public TDataSet {
public:
    explicit TRowsDataSet(int rows) : FRows(rows) {}

protected:
    virtual void BeforeRow(int fetched) { Q_UNUSED(fetched); }
    void OpenCursor() override
    {
        FNext = 0;
        FieldDefs().Clear();
        FieldDefs().Add("ID", ftInteger);
        FieldDefs().Add("GRP", ftInteger);
    }
    bool FetchNext(TRecordBuilder& r) override
    {
        if (FNext >= FRows)
            return false;
        BeforeRow(FNext);
        ++FNext;
        r.SetInt(0, FNext);
        r.SetInt(1, FNext % 5);
        return true;
    }

private:
    int FRows;
    int FNext = 0;
};

// Past the first Free rows each fetch waits until Release is set, so a test decides
// when the rest comes in, and a wait on the main thread is counted. A fetch gives up
// waiting after ten seconds, so such a fault fails instead of hanging.
class TGatedDataSet : public TRowsDataSet {
public:
    TGatedDataSet(int rows, int free) : TRowsDataSet(rows), FFree(free) {}
    ~TGatedDataSet() override
    {
        Release = true;
        BeginDestroy();
    }

    std::atomic<bool> Release{false};
    // Fetches that had to wait for Release on the application's main thread.
    std::atomic<int> WaitedOnMainThread{0};

protected:
    void BeforeRow(int fetched) override
    {
        if (fetched < FFree || Release.load())
            return;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++WaitedOnMainThread;
        QElapsedTimer t;
        t.start();
        while (!Release.load() && t.elapsed() < 10000)
            QThread::msleep(1);
    }

private:
    int FFree;
};

} // namespace harlock::test
