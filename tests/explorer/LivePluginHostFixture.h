#pragma once

// The host routines on live scratch databases, with the program wired as app/ wires it: the
// plug-in dialogs recorded, the databases registered and dropped again after the test.

#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/plugins/PluginsProcs.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/TcpProxy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace harlock::test {

// The host's waiting panel for a server call, while it shows its Cancel; nullptr otherwise.
inline TWaitingFrame* ServerWaitWithCancel()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* frame = qobject_cast<TWaitingFrame*>(w);
            frame && frame->objectName() == QLatin1String("frmServerWorkWaiting") && frame->IsShowing() &&
            !frame->CancelButton()->isHidden())
            return frame;
    return nullptr;
}

// Clicks the Cancel of the host's waiting panel once, as the panel shows while when (if given)
// holds; then calls clicked. Polled from the event loop the host's wait runs.
class TServerWaitCancel {
public:
    explicit TServerWaitCancel(std::function<bool()> when = {}, std::function<void()> clicked = {})
        : FWhen(std::move(when)), FClicked(std::move(clicked))
    {
        FProbe.setInterval(10);
        QObject::connect(&FProbe, &QTimer::timeout, [this] {
            if (Clicked || (FWhen && !FWhen()))
                return;
            TWaitingFrame* frame = ServerWaitWithCancel();
            if (!frame)
                return;
            Clicked = true;
            FSince.start();
            QTest::mouseClick(frame->CancelButton(), Qt::LeftButton);
            if (FClicked)
                FClicked();
        });
        FProbe.start();
    }
    void Stop() { FProbe.stop(); }
    // Milliseconds since the click; -1 before it.
    qint64 SinceClick() const { return FSince.isValid() ? FSince.elapsed() : -1; }

    bool Clicked = false;

private:
    std::function<bool()> FWhen;
    std::function<void()> FClicked;
    QTimer FProbe;
    QElapsedTimer FSince;
};

// A guard against a hang: the network comes back a minute after silenced turned true.
class TSilenceRescue {
public:
    TSilenceRescue(TTcpProxy& proxy, const std::atomic<bool>& silenced)
        : FProxy(proxy), FThread([this, &silenced] {
              while (!silenced && !FDone)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              for (int i = 0; i < 1200 && !FDone; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              FProxy.SetForwarding(true);
          })
    {
    }
    ~TSilenceRescue()
    {
        FDone = true;
        FThread.join();
        FProxy.SetForwarding(true);
    }

private:
    TTcpProxy& FProxy;
    std::atomic<bool> FDone{false};
    std::thread FThread;
};

// What a host call did while the network through the proxy was silent: whether the waiting
// panel showed its Cancel (then clicked), how long the call went on after the click (-1
// without one), and whether it ended before the network came back.
struct TSilentCall {
    bool Clicked = false;
    qint64 AfterCancel = -1;
    bool SilentAtTheEnd = false;
};
inline TSilentCall CallOnASilentNetwork(TTcpProxy& proxy, const std::function<void()>& call)
{
    std::atomic<bool> silenced{true};
    proxy.SetForwarding(false);
    auto rescue = std::make_unique<TSilenceRescue>(proxy, silenced);
    TServerWaitCancel cancel;
    call();
    const TSilentCall result{cancel.Clicked, cancel.SinceClick(), !proxy.Forwarding()};
    cancel.Stop();
    return result;
}
// The call waited with Cancel and Cancel ended it within its bound, with a margin for a
// loaded machine.
inline void ExpectCancelledWithinTheBound(const TSilentCall& call)
{
    EXPECT_TRUE(call.Clicked) << "the waiting panel showed with Cancel while the server was silent";
    EXPECT_TRUE(call.SilentAtTheEnd) << "the call ended only when the network came back";
    EXPECT_GE(call.AfterCancel, 0);
    EXPECT_LT(call.AfterCancel, CancelBoundMs + 3000);
}

class LivePluginHostFixture : public ExplorerTest {
protected:
    bool WithGlobalDm() const override { return true; }
    // Every test needs the server; else each asks for it itself.
    virtual bool AllNeedTheServer() const { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        if (AllNeedTheServer()) {
            HARLOCK_REQUIRE_FB_SERVER();
        }
        FSavedDialogs = PluginDialogs();
        PluginDialogs().Error = [this](const QString& text) { PluginErrors << text; };
        PluginDialogs().Information = [this](const QString& text) { PluginErrors << text; };
    }
    void TearDown() override
    {
        FreePluginHostObjects();
        for (TIFDatabase* db : Created)
            if (db->GetConnected())
                db->Disconnect();
        for (auto& server : Servers)
            server->drop();
        Servers.clear();
        PluginDialogs() = FSavedDialogs;
        ExplorerTest::TearDown();
    }
    // A scratch database of the dialect made by the statements and registered; its index
    // among the registrations, -1 after a failure. Reader stays attached to it unless detach.
    int CreateDatabase(const char* alias, int dialect, const QStringList& statements, bool detach = false)
    {
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QString::fromLatin1(alias));
        auto server = std::make_unique<IscTestDb>();
        if (!server->create(env.remote(path), QStringLiteral("UTF8"), dialect)) {
            ADD_FAILURE() << server->error().toStdString();
            return -1;
        }
        for (const QString& sql : statements)
            if (!server->exec(sql)) {
                ADD_FAILURE() << server->error().toStdString() << " " << sql.toStdString();
                return -1;
            }
        if (detach)
            server->detach();
        else
            Reader = server.get();
        Servers.push_back(std::move(server));
        TIFDatabase* db = AddDatabase(alias, env.host.toUtf8().constData(), "", path.toUtf8().constData());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        Created << db;
        return Host.HostGetDatabaseCount() - 1;
    }

    // A scratch database of a table T (X INTEGER), registered through the proxy (started here)
    // and connected; its index, -1 after a failure.
    int CreateConnectedThrough(TTcpProxy& proxy, const char* alias)
    {
        if (proxy.Start() == 0) {
            ADD_FAILURE() << "no port for the proxy";
            return -1;
        }
        const int index = CreateDatabase(alias, 3, {QStringLiteral("CREATE TABLE T (X INTEGER)")});
        if (index < 0)
            return -1;
        Created.last()->SetHost("127.0.0.1");
        Created.last()->SetPort(QByteArray::number(proxy.Port()));
        if (Host.HostConnectDatabase(index) != 0) {
            ADD_FAILURE() << "not connected through the proxy";
            return -1;
        }
        return index;
    }

    const TPluginHostApi& Host = PluginHostApi();
    QStringList PluginErrors;
    QList<TIFDatabase*> Created;
    std::vector<std::unique_ptr<IscTestDb>> Servers;
    IscTestDb* Reader = nullptr;

private:
    TPluginDialogs FSavedDialogs;
};

} // namespace harlock::test
