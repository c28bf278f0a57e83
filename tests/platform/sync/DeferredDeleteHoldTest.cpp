// Deferred deletions while a destruction serves events: none runs inside it, and those held
// back run once the hold is over.
#include "platform/DeferredDeleteHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

// Counts its destructions; OnDestroy runs inside its destructor. A User event asks for its
// deletion from inside an event, as a close does.
class TProbe : public QObject {
public:
    explicit TProbe(int& destructions, QObject* parent = nullptr) : QObject(parent), FDestructions(destructions) {}
    ~TProbe() override
    {
        ++FDestructions;
        if (OnDestroy)
            OnDestroy();
    }
    std::function<void()> OnDestroy;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        deleteLater();
        return true;
    }

private:
    int& FDestructions;
};

void AskDeletionInsideAnEvent(QObject* object)
{
    QEvent ask(QEvent::User);
    QCoreApplication::sendEvent(object, &ask);
}

void ServeEventsHeld()
{
    const TDeferredDeleteHold hold;
    QCoreApplication::processEvents();
}

void DeliverDeferredDeletions()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DeferredDeleteHold, NoDeferredDeletionRunsInsideADestructionThatServesEvents)
{
    struct Case {
        const char* Name;
        // Plays the case with two probes (the second a child of the first); answers whether
        // the second was still alive right after the destruction that served events.
        std::function<bool(TProbe* first, TProbe* second)> Play;
        int FirstDestructions;
        int SecondDestructions;
    };
    const Case cases[] = {
        {"deleted while its destructor serves events in a hold, its deletion asked for in an event",
         [](TProbe* first, TProbe* second) {
             first->OnDestroy = ServeEventsHeld;
             QPointer<TProbe> child(second);
             AskDeletionInsideAnEvent(first);
             delete first;
             return !child;
         },
         1, 1},
        {"an ancestor's deletion due while a child's destructor serves events in a hold",
         [](TProbe* first, TProbe* second) {
             second->OnDestroy = ServeEventsHeld;
             QPointer<TProbe> child(second);
             AskDeletionInsideAnEvent(first);
             delete first;
             return !child;
         },
         1, 1},
        {"deletion asked for twice, the destructor serving events without a hold of its own",
         [](TProbe* first, TProbe* second) {
             first->OnDestroy = [] { QCoreApplication::processEvents(); };
             QPointer<TProbe> child(second);
             first->deleteLater();
             first->deleteLater();
             DeliverDeferredDeletions();
             return !child;
         },
         1, 1},
        {"an unrelated object's deletion due while a destructor serves events waits for its end",
         [](TProbe* first, TProbe* second) {
             second->setParent(nullptr);
             QPointer<TProbe> other(second);
             bool aliveInside = false;
             first->OnDestroy = [&] {
                 ServeEventsHeld();
                 aliveInside = bool(other);
             };
             AskDeletionInsideAnEvent(second);
             delete first;
             const bool aliveAfter = bool(other);
             DeliverDeferredDeletions();
             return aliveInside && aliveAfter && !other;
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int first = 0, second = 0;
        auto* parent = new TProbe(first);
        auto* child = new TProbe(second, parent);
        EXPECT_TRUE(c.Play(parent, child));
        DeliverDeferredDeletions();
        EXPECT_EQ(first, c.FirstDestructions);
        EXPECT_EQ(second, c.SecondDestructions);
        EXPECT_FALSE(TDeferredDeleteHold::Holding());
    }
}

// A deletion held back while the object has another event posted still runs: Qt drops a
// second DeferredDelete for an object that has events posted, so the hold asks another way.
TEST(DeferredDeleteHold, AHeldDeletionRunsWhenTheObjectHasOtherEventsPosted)
{
    int destructions = 0;
    QPointer<TProbe> probe = new TProbe(destructions);
    {
        const TDeferredDeleteHold hold;
        probe->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(probe.isNull()) << "deleted inside the hold";
        QCoreApplication::postEvent(probe.data(), new QEvent(QEvent::Type(QEvent::User + 1)));
    }
    for (int i = 0; i < 10 && probe; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(probe.isNull()) << "the held deletion was lost";
    EXPECT_EQ(destructions, 1);
}

} // namespace
} // namespace harlock
