/*
 * Tests the process-wide singleton register with the reference-counted instances kept in it, the
 * event connection point, and a set of small text helpers. The register tests expect
 * TSingletonRegister::Exists() to be false at their start or end, so an Acquire left without its
 * Release in one test would show up in another. Lifetimes are observed through static counters in
 * the test types, and handler order through a vector the handlers append to.
 */
#include "metamodel/core/SingletonRegister.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

// The plain int counter is enough because one thread uses this type. The value field tells a kept
// instance (7) from a newly built one (0).
struct SharedThing {
    SharedThing() { ++alive; }
    ~SharedThing() { --alive; }
    int value = 0;
    static inline int alive = 0;
};

// Counts the instances alive at once.
struct Counted {
    Counted()
    {
        // Raises the recorded peak without a lock. A failed exchange reloads seen, so the loop
        // ends once another thread has stored the same or a higher count: with now = 2 and seen =
        // 1 it stores 2, but if 2 is already there seen becomes 2 and 2 > 2 stops it.
        const int now = ++alive;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    }
    ~Counted() { --alive; }
    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> most{0};
};

TEST(SingletonRegister, SharedInstanceLivesUntilTheLastRelease)
{
    EXPECT_FALSE(TSingletonRegister::Exists());
    SharedThing* a = TSharedInstance<SharedThing>::Acquire();
    SharedThing* b = TSharedInstance<SharedThing>::Acquire();
    EXPECT_EQ(a, b);
    EXPECT_EQ(SharedThing::alive, 1);
    a->value = 7;
    // Two holds were taken, so the first release must leave the instance alive and the 7 readable
    // through b.
    TSharedInstance<SharedThing>::Release(a);
    EXPECT_EQ(SharedThing::alive, 1);
    EXPECT_EQ(b->value, 7);
    EXPECT_TRUE(TSingletonRegister::Exists());
    TSharedInstance<SharedThing>::Release(b);
    EXPECT_EQ(SharedThing::alive, 0);
    EXPECT_FALSE(TSingletonRegister::Exists());
    {
        // The reference holds the instance for this block. A value of 0 instead of 7 proves that a
        // new object was built after the last release.
        TSingletonRef<SharedThing> again;
        EXPECT_EQ(again->value, 0);
        EXPECT_EQ(SharedThing::alive, 1);
    }
    EXPECT_EQ(SharedThing::alive, 0);
}

TEST(SingletonRegister, HoldersNestAndExcludeOtherThreads)
{
    {
        // The same thread takes the register twice, so the second construction must not wait for
        // the first.
        TSingletonRegister outer;
        TSingletonRegister inner;
        EXPECT_EQ(inner.HolderCount(), 2);
        // An entry registered through one holder is found through the other, as the entries belong
        // to the register. Its use count starts at 0: one increment returns 1, one decrement
        // returns 0.
        TSingletonInfo* entry = inner.Register(typeid(int), nullptr);
        EXPECT_EQ(outer.FindByObject(typeid(int)), entry);
        EXPECT_EQ(outer.IncRefCount(entry), 1);
        EXPECT_EQ(outer.DecRefCount(entry), 0);
        // Unregister also clears the caller's pointer, which the null check below relies on.
        outer.Unregister(entry);
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(outer.FindByObject(typeid(int)), nullptr);
    }
    EXPECT_FALSE(TSingletonRegister::Exists());

    std::atomic<int> created{0};
    // The count falls to zero over and over, so instances are built and destroyed while the other
    // thread is acquiring. created counts successful acquires, not constructions: 2 threads * 2000
    // passes = 4000.
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            Counted* c = TSharedInstance<Counted>::Acquire();
            if (c)
                ++created;
            TSharedInstance<Counted>::Release(c);
        }
    };
    QThread* t1 = QThread::create(work);
    QThread* t2 = QThread::create(work);
    t1->start();
    t2->start();
    // The lambda refers to locals of this test, so both threads must end before the counters are
    // read.
    t1->wait();
    t2->wait();
    delete t1;
    delete t2;
    EXPECT_EQ(created, 4000);
    // A peak of 2 would mean that one thread built a new instance before the old one was fully
    // destroyed.
    EXPECT_EQ(Counted::most, 1);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_FALSE(TSingletonRegister::Exists());
}

TEST(EventConnectionPoint, NewestHandlerFirstUntilHandled)
{
    TEventConnectionPoint point;
    EXPECT_FALSE(point.HasConnections());
    std::vector<int> calls;
    TEventConnectionInfo* first = point.Connect([&](TEventObject&) { calls.push_back(1); });
    // Kind 99 is the one kind this handler marks as handled, so the same three connections serve
    // both the full and the stopped dispatch.
    point.Connect([&](TEventObject& e) {
        calls.push_back(2);
        e.Handled = e.Kind == 99;
    });
    point.Connect([&](TEventObject&) { calls.push_back(3); });
    EXPECT_EQ(point.GetConnectionCount(), 3);

    QObject sender;
    // The point returns its own event object, so the test does not delete it.
    TEventObject* event = point.PrepareEvent(&sender, 5);
    EXPECT_EQ(event, point.GetEventObject());
    EXPECT_EQ(event->Sender, &sender);
    point.DispatchEvent(*event);
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));

    calls.clear();
    // Handler 3 runs, handler 2 sets Handled, and handler 1 is not reached.
    TEventObject stop(&sender, 99);
    point.DispatchEvent(stop);
    EXPECT_EQ(calls, (std::vector<int>{3, 2}));

    TEventObject foreign(nullptr, 0);
    // This record was not made by the point, so disconnecting it must leave the three connections
    // alone.
    TEventConnectionInfo stranger(nullptr);
    point.Disconnect(&stranger);
    EXPECT_EQ(point.GetConnectionCount(), 3);
    point.Disconnect(first);
    EXPECT_EQ(point.GetConnectionCount(), 2);

    // A handler that disconnects an older one during the dispatch.
    calls.clear();
    TEventConnectionPoint other;
    TEventConnectionInfo* older = other.Connect([&](TEventObject&) { calls.push_back(1); });
    // Being newer, this handler runs first and removes the older one before its turn; the dispatch
    // must notice that and not call it.
    other.Connect([&](TEventObject&) {
        calls.push_back(2);
        other.Disconnect(older);
    });
    other.DispatchEvent(foreign);
    EXPECT_EQ(calls, (std::vector<int>{2}));

    TEventConnectionPoint throwing;
    throwing.Connect([&](TEventObject&) { calls.push_back(9); });
    // The throwing handler is the newest, so it runs first; the exception reaches the caller and
    // the older handler is skipped.
    throwing.Connect([](TEventObject&) { throw std::runtime_error("boom"); });
    calls.clear();
    EXPECT_THROW(throwing.DispatchEvent(foreign), std::runtime_error);
    EXPECT_TRUE(calls.empty());
}

TEST(ModelUtilities, Texts)
{
    EXPECT_EQ(GetLocalizedText(QStringLiteral("idsX"), QStringLiteral("X")), QStringLiteral("X"));
    // The hook applies to later calls too, so it is reset below; otherwise other tests would get
    // id:default texts.
    SetLocalizedTextHook(
        [](const QString& id, const QString& def) { return id + QLatin1Char(':') + def; });
    EXPECT_EQ(GetLocalizedText(QStringLiteral("idsX"), QStringLiteral("X")),
              QStringLiteral("idsX:X"));
    SetLocalizedTextHook(nullptr);

    // A separator with nothing behind it counts as none: the After form then returns the whole
    // text and the Before form an empty one.
    EXPECT_EQ(ExtractNameAfter("A.", "."), QByteArray("A."));
    EXPECT_EQ(ExtractNameBefore("A.", "."), QByteArray());
    EXPECT_EQ(ExtractNameAfter("A.B", "."), QByteArray("B"));
    EXPECT_EQ(ExtractNameBefore("A.B", "."), QByteArray("A"));
    // The split is at the first separator, so the rest keeps its own.
    EXPECT_EQ(ExtractNameAfterW(QStringLiteral("S::T::U"), QStringLiteral("::")),
              QStringLiteral("T::U"));
    EXPECT_EQ(ExtractNameBeforeW(QStringLiteral("none"), QStringLiteral(".")), QString());

    EXPECT_EQ(HexToInt(QStringLiteral("ff")), 255);
    // A character that is no hex digit is not rejected. The result matches a digit value of -1: 1
    // * 16 - 1 = 15.
    EXPECT_EQ(HexToInt(QStringLiteral("1G")), 15);
    // The result is a signed 32-bit value: eight F digits set every bit and give -1, while a ninth
    // digit pushes the leading 1 out and leaves 0.
    EXPECT_EQ(HexToInt(QStringLiteral("FFFFFFFF")), -1);
    EXPECT_EQ(HexToInt(QStringLiteral("100000000")), 0);
    EXPECT_EQ(HexToInt(QString()), 0);

    // A slash is added just where the folder lacks one, and an empty folder gives the bare name
    // without a leading slash.
    EXPECT_EQ(BuildFileName(QStringLiteral("/tmp/"), QStringLiteral("a"), QStringLiteral(".fr3")),
              QStringLiteral("/tmp/a.fr3"));
    EXPECT_EQ(BuildFileName(QStringLiteral("/tmp"), QStringLiteral("a"), QStringLiteral(".x")),
              QStringLiteral("/tmp/a.x"));
    EXPECT_EQ(BuildFileName(QString(), QStringLiteral("a"), QStringLiteral(".x")),
              QStringLiteral("a.x"));
    EXPECT_EQ(ReportFileExtension(QLatin1Char(' ')), QStringLiteral(".fr3"));
    EXPECT_EQ(ReportFileExtension(QLatin1Char('!')), QStringLiteral(".frf"));
    EXPECT_EQ(ReportFileExtension(QLatin1Char('x')), QString());
    // The second argument is the qualifier and goes in front. Without it no separator is written,
    // and an empty name gives an empty result even with a qualifier.
    EXPECT_EQ(JoinQualifiedName(QStringLiteral("T"), QString(), QStringLiteral(".")),
              QStringLiteral("T"));
    EXPECT_EQ(JoinQualifiedName(QStringLiteral("T"), QStringLiteral("S"), QStringLiteral(".")),
              QStringLiteral("S.T"));
    EXPECT_EQ(JoinQualifiedName(QString(), QStringLiteral("S"), QStringLiteral(".")), QString());
}

} // namespace
} // namespace harlock
