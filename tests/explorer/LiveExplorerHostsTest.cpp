/*
 * Drives a host's node in the explorer through connecting, failing, cancelling and disconnecting,
 * against a live server. The tests register their own hosts and databases before MakeExplorer
 * builds the window, then act through Connect or DisconnectHost. Results are read from the node's
 * kind, the payload's ConnectionState, the users folder below the node and the host object itself,
 * which have to agree. The last test changes the stored registrations through a second repository
 * and checks that the open window takes them over.
 */
#include "tests/explorer/LiveHostsSupport.h"

#include "ibmodel/IBHostMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "foundation/util/TolvCommonFunx.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFileInfo>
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
        // Context is the receiver of the shot, so a wait destroyed within the 50 ms drops the
        // pending call instead of running it on a dead object.
        QTimer::singleShot(50, &Context, [this] {
            // Tested when the timer fires, because the caller can assign OnCancel only after the
            // factory has handed this object over.
            if (OnCancel)
                OnCancel();
        });
    }
    void SetText(const QString&) override {}
    QObject Context;
};

class LiveExplorerHosts : public LiveHostsTest {};

TEST_F(LiveExplorerHosts, ConnectTurnsTheNodeConnectedAndListsTheUsersAfterTheDatabases)
{
    TIFHost* host = AddHost();
    TIFDatabase* db = CreateDatabase("hosts_a");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    TcxTreeListNode* node = Explorer->FindHostNode(host);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeKind(node), nkHostDisconnected);
    // The state is 2 before a connect, 0 after a successful one and 1 after a failed one.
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
    // Firebird stores unquoted user names in upper case, so the login is upper-cased before it is
    // looked for.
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
    // Only this database opts out; the other keeps the value it was created with and has to go
    // down with the host.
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
    // The port accepts TCP connections but nothing ever writes to them, so the client gets past
    // connecting and then waits for a reply.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TIFHost* host = AddHost(QString::number(silent.serverPort()));
    MakeExplorer();
    ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
        return std::make_unique<TCancellingWait>();
    };
    // False comes from the cancel pressed 50 ms after the wait was made, not from an error of the
    // server.
    EXPECT_FALSE(Connect(host));
    // The worker is still in the attach: the window did not wait for it.
    EXPECT_TRUE(Explorer->IsHostBusy(host));
    // The peer goes away: the attach fails and the host is free again, not connected.
    while (QTcpSocket* socket = silent.nextPendingConnection())
        socket->abort();
    // With listening stopped as well, a further attempt would be refused rather than left waiting.
    silent.close();
    EXPECT_TRUE(Eventually([&] { return !Explorer->IsHostBusy(host); }, 30000));
    EXPECT_FALSE(host->GetConnected());
}

// Two stores on one file: what another copy registered reaches the open tree; the
// connected host stays the same object, connected.
TEST_F(LiveExplorerHosts, AnotherCopysRegistrationsReachTheOpenTreeAndTheConnectedHostStays)
{
    TIFHost* host = AddHost();
    // The store has to hold this host before the second repository loads from it below.
    ASSERT_TRUE(Global->SaveRepository());
    MakeExplorer();
    ASSERT_TRUE(Connect(host)) << AllErrors().join('\n').toStdString();
    {
        TIFRepository other;
        other.SetRegistryKey(Server.GetRepositoryKey());
        other.InstallPropertyHooks();
        other.Load();
        TIFHost* added = other.AddHost();
        added->SetName("othercopy.invalid");
        // The port stays empty, and the FindHost call that looks for this host later passes an
        // empty port too.
        added->SetPort({});
        TIFDatabase* db = other.AddIFDatabase();
        db->SetAlias("from_other_copy");
        db->SetHost("othercopy.invalid");
        db->SetName("/data/other.fdb");
        ASSERT_TRUE(other.Save());
    }
    // The test plays the other copy and sends to its own program's socket. completeBaseName strips
    // the directory and the last suffix, so a path like /tmp/a.b.sock gives a.b.
    ASSERT_TRUE(TOpenScriptServer::SendToRunningCopy(
        {QStringLiteral("reload")}, 1000, QFileInfo(Global->BroadcastSocketPath()).completeBaseName()));
    // Assigned inside the polled condition, since the reload arrives later; the wait ends once
    // both the registration and its node exist.
    TIFHost* added = nullptr;
    EXPECT_EVENTUALLY((added = Repository->GetIFHosts()->FindHost("othercopy.invalid", {}, dbctDirect)) &&
                          Explorer->FindHostNode(added),
                      5000);
    // The registrations the server answers with are still the program's.
    EXPECT_EQ(TIFServer::Repository(), Global->Repository());
    TIFDatabase* db = Repository->GetDatabases()->FindByAlias("from_other_copy");
    ASSERT_NE(db, nullptr);
    EXPECT_NE(Explorer->Tree().FindDatabaseNode(db), nullptr);
    // Compares pointers: a reload that replaced the host by an equal new object would fail here.
    EXPECT_EQ(Repository->GetIFHosts()->FindHost(host->GetName(), host->GetPort(), dbctDirect), host);
    EXPECT_TRUE(host->GetConnected());
    EXPECT_EQ(NodeKind(Explorer->FindHostNode(host)), nkHost);
    EXPECT_NE(Explorer->FindHostFolderNode(host), nullptr);
}

} // namespace
