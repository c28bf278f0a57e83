// The shared timer's subscribers.
#include "dataview/run/TimerDm.h"

#include "foundation/util/Exception.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace harlock {
namespace {

// A subscriber that counts its calls. The during hook runs inside the tick, which lets a test
// change the subscriptions while the timer is still going through them.
struct TTicker : QObject {
    int ticks = 0;
    int other = 0;
    bool raise = false;
    bool raiseForeign = false;
    std::function<void()> during;
    void Tick()
    {
        // Counted before the hook and the throws, so a tick that raises still shows as one call.
        ++ticks;
        if (during)
            during();
        if (raise)
            throw Exception(QStringLiteral("tick failed"));
        if (raiseForeign)
            throw std::runtime_error("not ours");
    }
    void Other() { ++other; }
};

TEST(TdmTimer, TheSameHandlerIsKeptOnceAndTheTimerRunsWhileHandlersRemain)
{
    TdmTimer timer;
    TTicker a, b;
    EXPECT_FALSE(timer.Timer()->isActive());
    EXPECT_EQ(timer.Timer()->interval(), 1000);
    timer.Subscribe(&a, &TTicker::Tick);
    timer.Subscribe(&a, &TTicker::Tick);
    timer.Subscribe(&a, &TTicker::Other); // another method of the same object
    timer.Subscribe(&b, &TTicker::Tick);
    // Four calls leave three entries: a handler is the object and the method together, so only the
    // repeated a/Tick pair is folded.
    EXPECT_EQ(timer.Count(), 3);
    EXPECT_TRUE(timer.Timer()->isActive());
    // Called directly, so the test needs neither an event loop nor the 1000 ms wait.
    timer.TimerTimer();
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(a.other, 1);
    EXPECT_EQ(b.ticks, 1);

    timer.Unsubscribe(&a, &TTicker::Tick);
    timer.Unsubscribe(&a, &TTicker::Tick); // not present any more
    EXPECT_EQ(timer.Count(), 2);
    timer.TimerTimer();
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(b.ticks, 2);
    timer.Unsubscribe(&a, &TTicker::Other);
    timer.Unsubscribe(&b, &TTicker::Tick);
    EXPECT_EQ(timer.Count(), 0);
    EXPECT_FALSE(timer.Timer()->isActive());
}

TEST(TdmTimer, AHandlerWhoseObjectIsGoneIsDroppedWithoutACall)
{
    TdmTimer timer;
    TTicker live;
    auto gone = std::make_unique<TTicker>();
    // Kept only as an identity to ask IsSubscribed about after the object is freed; it must not be
    // dereferenced.
    TTicker* raw = gone.get();
    timer.Subscribe(raw, &TTicker::Tick);
    timer.Subscribe(&live, &TTicker::Tick);
    gone.reset();
    timer.TimerTimer(); // calling the gone handler would read freed memory
    EXPECT_EQ(timer.Count(), 1);
    EXPECT_EQ(live.ticks, 1);
    EXPECT_FALSE(timer.IsSubscribed(raw));
}

TEST(TdmTimer, AHandlerRaisingAnExceptionIsDroppedAfterTheCallOthersGoOn)
{
    TdmTimer timer;
    TTicker failing, next, foreign;
    failing.raise = true;
    // Subscribed first on purpose: dropping it moves the next handler into its place, where a loop
    // that still advanced would skip that handler.
    timer.Subscribe(&failing, &TTicker::Tick);
    timer.Subscribe(&next, &TTicker::Tick);
    timer.TimerTimer();
    EXPECT_EQ(failing.ticks, 1);
    EXPECT_EQ(next.ticks, 1) << "the index stays on the next handler";
    EXPECT_FALSE(timer.IsSubscribed(&failing));
    // A second tick shows the drop lasts: the failing count stays at 1.
    timer.TimerTimer();
    EXPECT_EQ(failing.ticks, 1);

    foreign.raiseForeign = true;
    timer.Subscribe(&foreign, &TTicker::Tick);
    EXPECT_THROW(timer.TimerTimer(), std::runtime_error);
    EXPECT_TRUE(timer.IsSubscribed(&foreign)) << "only the program's exceptions drop a handler";
}

TEST(TdmTimer, AHandlerMayUnsubscribeItselfOrAnotherDuringATick)
{
    TdmTimer timer;
    TTicker a, b, c;
    a.during = [&] { timer.Unsubscribe(&a, &TTicker::Tick); };
    // The handler removed here is later in the same tick, so it must not be called although it was
    // subscribed when the tick began.
    b.during = [&] { timer.Unsubscribe(&c, &TTicker::Tick); };
    timer.Subscribe(&a, &TTicker::Tick);
    timer.Subscribe(&b, &TTicker::Tick);
    timer.Subscribe(&c, &TTicker::Tick);
    timer.TimerTimer();
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(b.ticks, 1);
    EXPECT_EQ(c.ticks, 0);
    EXPECT_EQ(timer.Count(), 1);
    // One handler, b's, is still subscribed here, so the teardown itself has to empty the list and
    // stop the timer.
    timer.DataModuleDestroy();
    EXPECT_EQ(timer.Count(), 0);
    EXPECT_FALSE(timer.Timer()->isActive());
}

} // namespace
} // namespace harlock
