/*
 * Checks the replaceable clock and process id by pinning them, reading them through free functions
 * and letting them go again. The pins outlive a single test, so the fixture takes them back in
 * TearDown, which runs after a failed assertion too; otherwise later tests would read pinned
 * values. While the clock is pinned, shown durations are zero.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Each test leaves the clock and the shown process id running, as it found them.
class PinnedClock : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A null date and time lifts the pin.
        SetFixedClock(QDateTime());
        SetShownProcessId(0);
    }
};

} // namespace

TEST_F(PinnedClock, StandsStillWhilePinnedAndRunsAgainAfter)
{
    const QDateTime at(QDate(2026, 6, 15), QTime(10, 30, 0, 250));
    SetFixedClock(at);
    QElapsedTimer timer;
    timer.start();
    // Real time passes here, so the zero elapsed below comes from the pin and not from a fast run.
    QThread::msleep(5);
    EXPECT_EQ(CurrentDateTime(), at);
    EXPECT_EQ(CurrentDate(), at.date());
    EXPECT_EQ(CurrentTime(), at.time());
    EXPECT_EQ(ShownElapsed(timer), 0);
    EXPECT_EQ(ShownDuration(qint64(12)), 0);
    EXPECT_EQ(ShownDuration(2.5), 0.0);

    SetFixedClock(QDateTime());
    EXPECT_EQ(ShownDuration(qint64(12)), 12);
    EXPECT_EQ(ShownDuration(2.5), 2.5);
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = CurrentDateTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now.secsTo(QDateTime::currentDateTime()), 1);
    EXPECT_GE(ShownElapsed(timer), 5);
    // A timer that was not started shows 0; its own elapsed time would be undefined.
    EXPECT_EQ(ShownElapsed(QElapsedTimer()), 0);
}

TEST_F(PinnedClock, ShownProcessIdIsTheRealOneUnlessPinned)
{
    EXPECT_EQ(ShownProcessId(), QCoreApplication::applicationPid());
    SetShownProcessId(4242);
    EXPECT_EQ(ShownProcessId(), 4242);
    SetShownProcessId(0);
    EXPECT_EQ(ShownProcessId(), QCoreApplication::applicationPid());
}

// The monotonic clock runs on while the wall clock is pinned, and never goes back.
TEST_F(PinnedClock, MonotonicMsRunsWhilePinned)
{
    SetFixedClock(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    const qint64 first = MonotonicMs();
    EXPECT_GE(first, 0);
    QThread::msleep(5);
    const qint64 second = MonotonicMs();
    EXPECT_GE(second - first, 5);
    EXPECT_GE(MonotonicMs(), second);
}
