/*
 * Runs worker threads end to end and checks what reaches the error presenter, which thread serves
 * a synchronized call and what is kept when the thread body throws. LambdaThread takes its body as
 * a lambda, so a test states the work inline, calls Start and blocks in WaitFor before it looks at
 * results. The presenter is set on the class, not on one thread, so it stays in force from test to
 * test until it is set again.
 */
#include "foundation/util/SafeThread.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace harlock {
namespace {

class LambdaThread : public TSafeThread {
public:
    explicit LambdaThread(std::function<void(LambdaThread*)> work) : FWork(std::move(work)) {}
    using TThread::Synchronize;

protected:
    void Execute() override { FWork(this); }

private:
    std::function<void(LambdaThread*)> FWork;
};

struct Shown {
    int count = 0;
    QString caption, message;
};

TEST(SafeThread, ErrorOfTerminationNotificationIsShownOnceAndThreadStillFreesItself)
{
    Shown shown;
    TSafeThread::SetErrorPresenter([&](const QString& c, const QString& m) {
        ++shown.count;
        shown.caption = c;
        shown.message = m;
    });
    auto* thread = new LambdaThread([](LambdaThread*) {});
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [](TThread*) { throw Exception(QStringLiteral("x")); };
    // QPointer turns null when the object is destroyed, so the deletion can be checked without
    // touching the raw pointer.
    QPointer<LambdaThread> alive(thread);
    thread->Start();
    thread->WaitFor();
    // Outside a running event loop processEvents does not deliver DeferredDelete, so it is sent
    // explicitly, and again in case the events in between queued a deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.caption, QStringLiteral("Application Error"));
    EXPECT_EQ(shown.message, QStringLiteral("x"));
    EXPECT_TRUE(alive.isNull());
    // The presenter refers to the local Shown, so it is cleared before that goes out of scope.
    TSafeThread::SetErrorPresenter({});
}

TEST(SafeThread, CleanEndShowsNothingAndWorkerSynchronizesWhileMainWaits)
{
    int shown = 0;
    TSafeThread::SetErrorPresenter([&](const QString&, const QString&) { ++shown; });
    std::atomic<int> onMain{0};
    QThread* mainThread = QThread::currentThread();
    LambdaThread thread([&](LambdaThread*) {
        for (int i = 0; i < 50; ++i)
            TThread::Synchronize([&] {
                if (QThread::currentThread() == mainThread)
                    ++onMain;
            });
    });
    bool terminated = false;
    thread.OnTerminate = [&](TThread*) { terminated = QThread::currentThread() == mainThread; };
    thread.Start();
    // The main thread is blocked here, so WaitFor itself has to serve the 50 calls; otherwise both
    // threads would wait for each other.
    thread.WaitFor();
    EXPECT_EQ(onMain.load(), 50);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(shown, 0);
    TSafeThread::SetErrorPresenter({});
}

TEST(SafeThread, ExceptionOfExecuteIsKeptAsFatalAndSynchronizeRaisesInWorker)
{
    LambdaThread thread([](LambdaThread*) {
        try {
            TThread::Synchronize([] { throw std::runtime_error("main side"); });
        } catch (const std::runtime_error& e) {
            throw Exception(QStringLiteral("worker saw: %1").arg(QString::fromUtf8(e.what())));
        }
    });
    thread.Start();
    thread.WaitFor();
    // Rethrowing a null exception_ptr is undefined, so the test stops here if nothing was kept.
    ASSERT_TRUE(thread.FatalException());
    try {
        std::rethrow_exception(thread.FatalException());
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("worker saw: main side"));
    }
}

TEST(SafeThread, ConsoleOutputIsCutTo1023CharactersWithCrLf)
{
    TSafeThread::SetErrorPresenter({});
    LambdaThread thread([](LambdaThread*) {});
    // Of the 2000 characters 1023 are kept and CR LF follows, which makes 1025 bytes on stderr.
    thread.OnTerminate = [](TThread*) { throw Exception(QString(2000, QLatin1Char('e'))); };
    testing::internal::CaptureStderr();
    thread.Start();
    thread.WaitFor();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(1023, 'e') + "\r\n");
}

} // namespace
} // namespace harlock
