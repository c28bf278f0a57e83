#pragma once

// Waiting for what the event loop brings, inside gtest tests. Qt's QTRY_ and QVERIFY
// macros end the test function quietly on a failure that gtest never sees: use these.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace harlock::test {

// Processes events until `done` holds or `ms` milliseconds pass; true when it held.
inline bool Eventually(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace harlock::test

#define EXPECT_EVENTUALLY(condition, ms) \
    EXPECT_TRUE(::harlock::test::Eventually([&] { return static_cast<bool>(condition); }, (ms))) << #condition
#define ASSERT_EVENTUALLY(condition, ms) \
    ASSERT_TRUE(::harlock::test::Eventually([&] { return static_cast<bool>(condition); }, (ms))) << #condition
