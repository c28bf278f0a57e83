#include "tests/explorer/ExplorerTestSupport.h"

#include "ibmodel/IBHostMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace harlock;
using namespace harlock::test;

namespace {

// A waiting frame that presses Cancel as soon as the event loop runs.
struct TCancellingWait : IExplorerWait {
    TCancellingWait()
    {
        QTimer::singleShot(50, [this] {
            if (OnCancel)
                OnCancel();
        });
    }
    void SetText(const QString&) override {}
};

class LiveExplorerHosts : public ExplorerTest {
protected:
    bool WithGlobalDm() const override { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
            return std::make_unique<IExplorerWaitStub>();
        };
        Main = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        Explorer.reset();
        ExplorerWaitFactory() = nullptr;
        for (TIFDatabase* db : Created)
            if (db->GetConnected())
                db->Disconnect();
        for (auto& server : Servers)
            server->drop();
        Servers.clear();
        TIFHosts* hosts = TIFServer::RegisteredHosts();
        for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
            if (hosts->GetItem(i)->GetConnected())
                hosts->GetItem(i)->Disconnect();
        Main.reset();
        ExplorerTest::TearDown();
    }
    struct IExplorerWaitStub : IExplorerWait {
        void SetText(const QString&) override {}
    };
    TIFHost* AddHost(const QString& port = {})
    {
        const FbTestEnv& env = FbTestEnv::get();
        TIFHost* host = Repository->AddHost();
        host->SetName(env.host.toUtf8());
        host->SetPort(port.toUtf8());
        host->SetLogin(env.user);
        host->SetPassword(env.password);
        return host;
    }
    TIFDatabase* CreateDatabase(const char* alias)
    {
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QString::fromLatin1(alias));
        auto server = std::make_unique<IscTestDb>();
        if (!server->create(env.remote(path))) {
            ADD_FAILURE() << server->error().toStdString();
            return nullptr;
        }
        server->detach();
        Servers.push_back(std::move(server));
        TIFDatabase* db = AddDatabase(alias, env.host.toUtf8().constData(), "", path.toUtf8().constData());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        Created << db;
        return db;
    }
    void MakeExplorer()
    {
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->SetShowHosts(true);
        Explorer->RebuildTree();
        Explorer->resize(300, 600);
        Explorer->show();
    }
    static QString Display(TIFHost* host)
    {
        return FormatHostName(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                              int32_t(host->GetConnectionType()));
    }
    bool Connect(TIFHost* host)
    {
        return Explorer->ConnectHost(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                                     int(host->GetConnectionType()));
    }
    // A local port that nobody listens on.
    static QString ClosedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QString::number(port);
    }

    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    std::vector<std::unique_ptr<IscTestDb>> Servers;
    QList<TIFDatabase*> Created;
};

TEST_F(LiveExplorerHosts, ConnectTurnsTheNodeConnectedAndListsTheUsersAfterTheDatabases)
{
    TIFHost* host = AddHost();
    TIFDatabase* db = CreateDatabase("hosts_a");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    TcxTreeListNode* node = Explorer->FindHostNode(host);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeKind(node), nkHostDisconnected);
    EXPECT_EQ(NodePayload(node)->ConnectionState, 2);

    ASSERT_TRUE(Connect(host)) << AllErrors().join('\n').toStdString();
    node = Explorer->FindHostNode(host);
    EXPECT_EQ(NodeKind(node), nkHost);
    EXPECT_EQ(NodePayload(node)->ConnectionState, 0);
    EXPECT_EQ(Explorer->CurrentHost(), host);
    TcxTreeListNode* users = Explorer->FindHostFolderNode(host);
    ASSERT_NE(users, nullptr);
    // The database stays before the folder.
    ASSERT_EQ(node->Count(), 2);
    EXPECT_EQ(node->Items(0)->Texts(0), QStringLiteral("hosts_a"));
    EXPECT_EQ(node->Items(1), users);
    QStringList names = Captions(Explorer->MainTree(), users);
    EXPECT_TRUE(names.contains(FbTestEnv::get().user.toUpper())) << names.join(QLatin1Char(',')).toStdString() << AllErrors().join(QLatin1Char('\n')).toStdString();
    // The connected host connects nothing twice.
    EXPECT_TRUE(Connect(host));
    EXPECT_EQ(node->Count(), 2);
}

TEST_F(LiveExplorerHosts, AConnectToAClosedPortMarksTheHostFailed)
{
    TIFHost* host = AddHost(ClosedPort());
    MakeExplorer();
    EXPECT_FALSE(Connect(host));
    TcxTreeListNode* node = Explorer->FindHostNode(host);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeKind(node), nkHostFailed);
    EXPECT_EQ(NodePayload(node)->ConnectionState, 1);
    EXPECT_FALSE(host->GetConnected());
    EXPECT_EQ(BoxErrors.size(), 1);
    EXPECT_EQ(Explorer->FindHostFolderNode(host), nullptr);
}

TEST_F(LiveExplorerHosts, DisconnectingTheHostDisconnectsOnlyTheDatabasesThatFollowIt)
{
    TIFHost* host = AddHost();
    TIFDatabase* follows = CreateDatabase("hosts_follow");
    TIFDatabase* stays = CreateDatabase("hosts_stay");
    ASSERT_TRUE(follows && stays);
    stays->DisconnectWithHost = false;
    MakeExplorer();
    ASSERT_TRUE(Explorer->ConnectDatabase(follows, false, true));
    ASSERT_TRUE(Explorer->ConnectDatabase(stays, false, true));
    ASSERT_TRUE(Connect(host));

    EXPECT_TRUE(Explorer->DisconnectHost(Display(host)));
    EXPECT_FALSE(host->GetConnected());
    EXPECT_FALSE(follows->GetConnected());
    EXPECT_TRUE(stays->GetConnected());
    TcxTreeListNode* node = Explorer->FindHostNode(host);
    EXPECT_EQ(NodeKind(node), nkHostDisconnected);
    EXPECT_EQ(Explorer->FindHostFolderNode(host), nullptr);
    EXPECT_EQ(Explorer->CurrentHost(), nullptr);
    // The database that stayed keeps its node below the disconnected host.
    EXPECT_EQ(Explorer->Tree().FindDatabaseNode(stays)->Parent(), node);
}

TEST_F(LiveExplorerHosts, CancelOnAPortThatNeverAnswersReturnsWhileTheAttachStillWaits)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TIFHost* host = AddHost(QString::number(silent.serverPort()));
    MakeExplorer();
    ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
        return std::make_unique<TCancellingWait>();
    };
    EXPECT_FALSE(Connect(host));
    // The worker is still in the attach: the window did not wait for it.
    EXPECT_TRUE(Explorer->IsHostBusy(host));
    // The peer goes away: the attach fails and the host is free again, not connected.
    while (QTcpSocket* socket = silent.nextPendingConnection())
        socket->abort();
    silent.close();
    EXPECT_TRUE(Eventually([&] { return !Explorer->IsHostBusy(host); }, 30000));
    EXPECT_FALSE(host->GetConnected());
}

} // namespace
