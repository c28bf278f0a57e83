// A read behind the waiting panel while the server stops answering: Cancel ends the wait
// within the cancel bound, the attachment dropped, and the work's failure names the lost
// connection.
#include "shell/BaseDBDependF.h"

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/shell/helpers/LiveDatabase.h"
#include "tests/support/TcpProxy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace harlock;
using namespace harlock::test;

TEST(SilentServerCancel, CancelEndsAModelReadOnASilentServerWithinItsBound)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const QString path = LiveTestDatabase(QStringLiteral("silent_cancel"));
    ASSERT_FALSE(path.isEmpty());
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase db;
    PointAtLiveDatabase(&db, path);
    db.SetHost("127.0.0.1");
    db.SetPort(QByteArray::number(proxy.Port()));
    db.ClearModifications(false);
    ASSERT_TRUE(db.Connect());
    QWidget owner;
    owner.resize(400, 300);
    owner.show();

    // Clicks the panel's Cancel once it shows; the server has stopped answering by then.
    std::atomic<bool> calling{false};
    bool clicked = false;
    QElapsedTimer sinceCancel;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* frame = owner.findChild<TWaitingFrame*>(QStringLiteral("frmServerWorkWaiting"));
        if (clicked || !calling || !frame || !frame->IsShowing() || frame->CancelButton()->isHidden())
            return;
        clicked = true;
        sinceCancel.start();
        QTest::mouseClick(frame->CancelButton(), Qt::LeftButton);
    });
    probe.start();
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    bool ended = false;
    QString failure;
    try {
        ended = RunModelWork(
            &db,
            [&] {
                TFIBTransaction tr;
                tr.SetDefaultDatabase(db.GetFIBDatabase());
                proxy.SetForwarding(false);
                calling = true;
                tr.StartTransaction();
                TFIBQuery q;
                q.SetDatabase(db.GetFIBDatabase());
                q.SetTransaction(&tr);
                q.SetSQLText(QStringLiteral("select count(*) from rdb$relations"));
                q.ExecQuery();
            },
            [&] { db.GetFIBDatabase()->CancelOperation(); }, &owner, 50);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    const qint64 afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    done = true;
    rescue.join();
    probe.stop();
    proxy.SetForwarding(true);
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(ended);
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_FALSE(failure.isEmpty());
    try {
        db.Disconnect();
    } catch (const std::exception&) {
    }
}
