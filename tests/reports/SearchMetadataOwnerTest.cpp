// A window that goes while its search worker is still ending: the wait for the worker serves
// events, and the window's own deletion, asked for by its close, is among them.

#include "reports/search/SearchMetadataThread.h"

#include <QApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Ends on its stop, and only after the main thread has run a call of it: whoever waits for its
// end has served events meanwhile.
class THeldSearch : public TSearchMetadataThread {
public:
    explicit THeldSearch(QObject* receiver) : TSearchMetadataThread(receiver, TSearchInfo(), 1) {}
    ~THeldSearch() override { DetachAndWait(); }

    void Stop() override
    {
        TSearchMetadataThread::Stop();
        FStopped.release();
    }

protected:
    TMetaDatabase* SearchedDatabase() const override
    {
        // Bounded only against a hang.
        if (FStopped.tryAcquire(1, 60000))
            QMetaObject::invokeMethod(qApp, [] {}, Qt::BlockingQueuedConnection);
        return nullptr;
    }
    TRefreshableMetaCollection* GetCollection(int32_t) override { return nullptr; }
    TMetaObject* GetListEntryObject(TRefreshableMetaCollection*, int32_t) override { return nullptr; }

private:
    mutable QSemaphore FStopped;
};

// Deleted on close, as the search window is; its worker goes in its destructor.
class TSearchOwner : public QWidget {
public:
    explicit TSearchOwner(int& destructions) : FDestructions(destructions)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        Search = std::make_unique<THeldSearch>(this);
        Search->Start();
    }
    ~TSearchOwner() override
    {
        ++FDestructions;
        Search.reset();
    }
    std::unique_ptr<THeldSearch> Search;

private:
    int& FDestructions;
};

} // namespace

TEST(SearchMetadataOwner, AWindowClosedThenDeletedWhileItsWorkerEndsIsDestroyedOnce)
{
    int destructions = 0;
    auto* owner = new TSearchOwner(destructions);
    owner->show();
    // Asks for its deletion later; the delete that follows waits for the worker.
    owner->close();
    delete owner;
    EXPECT_EQ(destructions, 1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destructions, 1);
}
