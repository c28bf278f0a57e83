#include "metamodel/servers/ModelUse.h"
#include "shell/BaseDBDependF.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace harlock {
namespace {

// A window's model work waits in its worker for a background read of the same database's
// model, while the GUI thread keeps serving events; another database's work does not wait.
TEST(ModelWork, WaitsInTheWorkerForABackgroundReadOfTheSameModel)
{
    QObject database;
    QObject other;
    std::atomic<bool> readerHolds{false};
    std::atomic<bool> readerDone{false};
    std::atomic<bool> release{false};
    std::thread reader([&] {
        const std::lock_guard<std::recursive_mutex> hold(ModelLock(&database));
        readerHolds = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        readerDone = true;
    });
    while (!readerHolds)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    bool otherRan = false;
    ASSERT_TRUE(RunModelWork(&other, [&] { otherRan = true; }));
    EXPECT_TRUE(otherRan);

    // The GUI thread lets the reader go from a timer: it must keep serving events while
    // the window's work waits for the lock.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            release = true;
    });
    timer.start(5);
    bool sawReaderDone = false;
    ASSERT_TRUE(RunModelWork(&database, [&] { sawReaderDone = readerDone; }));
    EXPECT_TRUE(sawReaderDone);
    EXPECT_GE(ticks, 3);
    reader.join();
}

TEST(ModelWork, NestedUseOfOneModelOnOneThreadDoesNotBlock)
{
    QObject database;
    bool inner = false;
    ASSERT_TRUE(RunModelWork(&database, [&] {
        const std::lock_guard<std::recursive_mutex> again(ModelLock(&database));
        inner = true;
    }));
    EXPECT_TRUE(inner);
}

} // namespace
} // namespace harlock
