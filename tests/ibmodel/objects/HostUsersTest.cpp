/*
 * Exercises hosts and their user lists, mostly against the live server described by FbTestEnv. The
 * fixture builds one host that looks like a loaded registration; tests identify or ping it, read
 * and change its users through the services, and add further hosts to the same list for
 * comparison. User edits are collected as modifications on the user object and reach the server
 * with Commit, after which a refresh reads them back. Connection defaults and the role script are
 * checked without a server.
 */
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBSmallObjects.h"
#include "tests/support/FbTestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

// A host made outside a repository (a connection test's, a registration's new host) is a
// direct connection, like a loaded one without the setting.
TEST(HostDefaults, AFreeHostIsADirectConnection)
{
    TIFHost host;
    EXPECT_EQ(host.GetConnectionType(), dbctDirect);
    EXPECT_FALSE(host.IsSSHConnection());
    TIFRepository repository;
    EXPECT_EQ(repository.AddHost()->GetConnectionType(), dbctDirect);
}

struct HostUsers : ::testing::Test {
    TIFHosts hosts{nullptr};
    TIFHost* host = nullptr;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        host = hosts.Add();
        host->SetName(env.host.toUtf8());
        host->SetLogin(env.user);
        host->SetPassword(env.password);
        // A registered host, as loaded.
        host->ClearModifications(false);
    }
    void WaitForPing(TIFHost* h)
    {
        h->WaitForPing();
        QElapsedTimer timer;
        timer.start();
        // Keeps the event loop running for up to 10 seconds, since the end of a ping may still
        // have to be delivered to this thread as an event. A failed assertion here leaves only
        // this helper; the calling test goes on.
        while (h->IsPinging() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(h->IsPinging());
    }
    static QByteArray UniqueName(const char* stem)
    {
        // Users belong to the server, not to a test database, so the process id keeps parallel
        // runs apart: process 4711 gets HARLOCK_USR_4711.
        return QByteArray(stem) + "_" + QByteArray::number(::getpid());
    }
};

} // namespace

TEST_F(HostUsers, IdentificationAndPingOfTheLiveServer)
{
    host->Identify(3);
    EXPECT_FALSE(host->HasConnectionError()) << host->LastError().Message.toStdString();
    EXPECT_EQ(host->GetServerKind(), int(skFirebird)) << host->GetServerString().toStdString();
    EXPECT_GE(host->GetServerVersion(), 3.0);
    EXPECT_TRUE(host->IsFirebird25OrLater());
    EXPECT_FALSE(host->IsInterBase65OrLater());
    EXPECT_TRUE(host->SupportsServices());
    EXPECT_TRUE(host->IsLocalServer());

    TIFHost* other = hosts.Add();
    other->SetName(host->GetName());
    other->SetPort("3050");
    other->SetLogin(host->GetLogin());
    other->SetPassword(host->GetPassword());
    other->StartPing();
    // StartPing returns while the ping is still running, so its result may be read only after the
    // wait.
    EXPECT_TRUE(other->IsPinging());
    WaitForPing(other);
    EXPECT_EQ(GetPingStatus(other->LastError()), 0) << other->LastError().Message.toStdString();
    // The ping in the background must find the same server string as the direct Identify above.
    EXPECT_EQ(other->GetServerString(), host->GetServerString());

    // A port nobody listens on: a network failure, not success.
    TIFHost* closed = hosts.Add();
    closed->SetName("127.0.0.1");
    closed->SetPort("1");
    closed->SetLogin(host->GetLogin());
    closed->SetPassword(host->GetPassword());
    closed->StartPing();
    WaitForPing(closed);
    EXPECT_TRUE(closed->HasConnectionError());
    EXPECT_NE(GetPingStatus(closed->LastError()), 0);
    EXPECT_TRUE(closed->GetServerString().isEmpty());

    EXPECT_EQ(hosts.FindHost("127.0.0.1", "1", dbctDirect), closed);
    // The connection type is part of a host's identity: the same name and port over SSH is not a
    // match.
    EXPECT_EQ(hosts.FindHost("127.0.0.1", "1", dbctSSH), nullptr);
}

// A worker reads the users of a host that is not connected through an attachment of its
// own: the shared host, which the GUI thread shows, is neither attached nor configured and
// nobody is asked for a login; a login lent to the worker reads a host that has none.
TEST_F(HostUsers, AWorkerReadsTheUsersOfADisconnectedHostOnItsOwnAttachment)
{
    const FbTestEnv& env = FbTestEnv::get();
    int prompts = 0;
    // The hook is shared by the whole program and the lambda below refers to a local counter, so
    // the old hook must be back before this function ends, also when an assertion leaves it early.
    const auto restore = qScopeGuard([hook = IFModelHooks().HostLogin] { IFModelHooks().HostLogin = hook; });
    IFModelHooks().HostLogin = [&](QObject*) {
        ++prompts;
        return false;
    };
    struct Case {
        const char* name;
        bool lend;
    };
    for (const Case& c : {Case{"its own login", false}, Case{"a lent login", true}}) {
        SCOPED_TRACE(c.name);
        TIFHost* other = hosts.Add();
        other->SetName(host->GetName());
        // In the lent case the host itself stays without a login; the last check in the loop
        // confirms that the lent one was not written into it.
        if (!c.lend) {
            other->SetLogin(env.user);
            other->SetPassword(env.password);
        }
        other->ClearModifications(false);
        // What the program's start-up ping leaves.
        other->Identify(3);
        QString failure;
        std::thread worker([&] {
            // The loan is made inside the worker and lives until the lambda ends, so it covers the
            // whole refresh. The optional allows the other case to run with no loan.
            std::optional<TIFHostLentLogin> lent;
            if (c.lend)
                lent.emplace(other, env.user, env.password);
            // An exception that leaves a thread function terminates the process, so the message is
            // carried out in a string, which is read only after the join.
            try {
                other->Users()->RefreshNames();
            } catch (const Exception& e) {
                failure = e.Message();
            }
        });
        worker.join();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // The server keeps ordinary user names in upper case, so the configured name is raised
        // before the search.
        EXPECT_NE(other->Users()->FindByName(env.user.toUpper().toUtf8()), nullptr);
        EXPECT_FALSE(other->GetConnected());
        EXPECT_TRUE(other->SecurityService()->Params().isEmpty());
        EXPECT_EQ(other->GetLogin().isEmpty(), c.lend);
    }
    EXPECT_EQ(prompts, 0);
}

TEST_F(HostUsers, UsersAddedChangedAndDroppedThroughTheServices)
{
    const QByteArray name = UniqueName("HARLOCK_USR");
    TIFUsers* users = host->Users();
    TIFUser* user = users->Add();
    user->SetName(name);
    user->SetPassword("Secret1");
    user->SetFirstName("Ann");
    user->SetLastName(QString::fromUtf8("O'Brien"));
    ASSERT_TRUE(user->IsNew());
    user->Commit();
    // The password is wiped from the object once it has been committed.
    EXPECT_TRUE(user->GetPassword().isEmpty());

    users->Refresh();
    // Reading the users goes through the services and leaves the host itself unconnected.
    EXPECT_FALSE(host->GetConnected());
    ASSERT_GT(users->Count(), 0);
    EXPECT_EQ(users->GetItem(0)->GetName(), "PUBLIC");
    // Looked up again after the refresh, so that the checks see what the server returned and not
    // the object filled in above.
    user = users->FindByName(name);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetFirstName(), "Ann");
    EXPECT_EQ(user->GetLastName(), "O'Brien");
    EXPECT_FALSE(user->IsModified());

    user->SetLastName("Smith");
    EXPECT_TRUE(user->ModifyList().HasKind(mkAltered));
    user->Commit();
    user->Refresh();
    EXPECT_EQ(user->GetLastName(), "Smith");
    // Only the last name was changed; the commit must not blank the first name.
    EXPECT_EQ(user->GetFirstName(), "Ann");

    // Dropping works like any other edit: the mark is only recorded here, and Commit carries it
    // out.
    user->AddModification(mkDropped);
    user->Commit();
    users->RefreshNames();
    EXPECT_EQ(users->FindByName(name), nullptr);
    ASSERT_TRUE(users->FindByName("PUBLIC"));

    // Refreshing a user the server no longer has.
    TIFUser* gone = users->Add();
    gone->SetName(name);
    // Clearing the modifications makes the user look loaded instead of new, though the server
    // dropped it above.
    gone->ClearModifications(false);
    EXPECT_THROW(gone->DoRefresh(), ENoItem);
}

TEST_F(HostUsers, EmbeddedHostLeavesTheListAndPasswordsStayOutOfTheStore)
{
    host->SetProtocol(Embedded);
    // An embedded host gives an empty list, without even the PUBLIC entry that a server's list
    // starts with.
    host->Users()->Refresh();
    EXPECT_EQ(host->Users()->Count(), 0);
    EXPECT_FALSE(host->IsLoginPromptNeeded());

    host->StorePasswords = false;
    EXPECT_TRUE(host->GetEncryptedPassword().isEmpty());
    host->StorePasswords = true;
    const QByteArray stored = host->GetEncryptedPassword();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, host->GetPassword().toUtf8());
    TIFHost* copy = hosts.Add();
    copy->SetEncryptedPassword(stored);
    // The second host has neither name nor login, so the stored form alone is enough to get the
    // password back.
    EXPECT_EQ(copy->GetPassword(), host->GetPassword());

    // Comes last because switching to this type clears the login and password that the checks
    // above need.
    host->SetAuthType(atWin32);
    EXPECT_TRUE(host->GetLogin().isEmpty());
    EXPECT_TRUE(host->GetPassword().isEmpty());
    EXPECT_EQ(host->Users()->AuthType(), atWin32);
}

TEST(HostUsersOffline, RoleGrantedAndRevokedThroughTheRoleScript)
{
    TIFDatabase offline;
    offline.SetOffline(true);
    TIFRoles roles(&offline);
    TIFRole* role = roles.Add();
    role->SetName("R1");
    role->SetRoleMembers({"OLD_USER"});
    // Makes OLD_USER the loaded state against which the script is compared. GetAlterSQL writes
    // only the difference.
    role->TakeLoadedMembers();
    role->ClearModifications(false);

    TIFUsers users(nullptr);
    TIFUser* user = users.Add();
    user->SetName("NEW_USER");
    user->GrantRole("R1", &roles);
    // A role missing from the list is passed over without an exception or any effect on R1.
    user->GrantRole("NO_SUCH_ROLE", &roles);
    EXPECT_EQ(role->GetRoleMembers(), QStringList({"OLD_USER", "NEW_USER"}));
    TIFUser* old = users.Add();
    old->SetName("OLD_USER");
    old->RevokeRole("R1", &roles);
    EXPECT_EQ(role->GetRoleMembers(), QStringList({"NEW_USER"}));
    QString text;
    role->GetAlterSQL(text);
    // Loaded was OLD_USER, current is NEW_USER: one grant and one revoke, with the grant first.
    EXPECT_EQ(text, "GRANT R1 TO NEW_USER;\r\nREVOKE R1 FROM OLD_USER;");
}
