#include "widgets/canvas/Animation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace harlock;

TEST(Animation, RateClampFrameWrapAndTurningWhileAWorkerRuns)
{
    TFrameAnimation circle;
    EXPECT_EQ(circle.FrameCount(), 12);
    EXPECT_EQ(circle.sizeHint(), QSize(34, 34));
    const struct {
        int set, expected;
    } rates[] = {{5, 20}, {5000, 1000}, {100, 100}, {20, 20}};
    for (const auto& r : rates) {
        circle.SetRate(r.set);
        EXPECT_EQ(circle.Rate(), r.expected) << r.set;
    }
    circle.SetFrameIndex(11);
    circle.SetFrameIndex(circle.FrameIndex() + 1);
    EXPECT_EQ(circle.FrameIndex(), 0);
    EXPECT_NE(TurningCircleFrames()[0], TurningCircleFrames()[1]);

    // The main thread waits for a worker without blocking; frames come on the main thread.
    int frames = 0;
    bool offThread = false;
    circle.OnFrame = [&](TFrameAnimation*) {
        ++frames;
        offThread |= QThread::currentThread() != qApp->thread();
    };
    circle.SetRate(20);
    circle.Start();
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        QThread::msleep(300);
        done = true;
    });
    worker->start();
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker->wait();
    delete worker;
    circle.Stop();
    EXPECT_GE(frames, 5);
    EXPECT_FALSE(offThread);
    const int stopped = frames;
    QThread::msleep(50);
    QApplication::processEvents();
    EXPECT_EQ(frames, stopped);
}

TEST(Animation, SplashGaugeStatusAndClose)
{
    TSplashWidget splash;
    EXPECT_EQ(splash.size(), QSize(425, 250));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(splash.CloseButton()->isEnabled());
    splash.SetGaugeColor(QColor(255, 0, 0));
    splash.SetProgress(50, 100);
    splash.SetStatus(QStringLiteral("Loading the explorer..."));
    EXPECT_EQ(splash.Status(), QStringLiteral("Loading the explorer..."));
    const QImage image = splash.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 248), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(400, 248), QColor(255, 0, 0));
    splash.SetProgress(500, 100);
    EXPECT_EQ(splash.Position(), 100);
}
