// A disconnect waits for the workers that read the database's model, serving the events
// they wait for meanwhile.
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ModelUse.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace harlock::test {
namespace {

TEST(DisconnectLock, WaitsForAModelWorkerThatAsksTheGuiThread)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    std::atomic<bool> holding{false}, released{false};
    bool served = false;
    QObject receiver;
    QThread* worker = QThread::create([&] {
        std::lock_guard<std::recursive_mutex> hold(ModelLock(db.get()));
        holding = true;
        // A worker that needs the GUI thread while it holds the lock (a question, a read
        // of a widget) must not dead-lock against the waiting disconnect.
        QMetaObject::invokeMethod(&receiver, [&] { served = true; }, Qt::BlockingQueuedConnection);
        QThread::msleep(50);
        released = true;
    });
    worker->start();
    while (!holding)
        QThread::msleep(1);
    db->Disconnect();
    EXPECT_TRUE(released) << "the disconnect did not wait for the worker";
    EXPECT_TRUE(served);
    worker->wait();
    delete worker;
    // Nobody holds the lock afterwards.
    EXPECT_TRUE(ModelLock(db.get()).try_lock());
    ModelLock(db.get()).unlock();
}

} // namespace
} // namespace harlock::test
