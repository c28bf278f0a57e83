/*
 * Checks how the explorer handles lost connections and client library warnings. A restore-error
 * hook picks an action according to the object that lost its connection, while a library warning
 * reaches IFModelHooks().LibraryWarning only when the host is not muted. IFModelHooks is shared by
 * the whole process, so the tests that set it put default hooks back when they finish.
 */
#include "ibmodel/IBConnection.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibErrors.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

TEST(ExplorerHooks, RestoreErrorClosesUnknownOwnersAndAsksForDatabasesAndHosts)
{
    QStringList prompts;
    TRestoreErrorHook hook =
        MakeRestoreErrorHook([&](QObject*, const QString& text, TOnLostConnectAction& action) {
            prompts << text;
            action = laWaitRestore;
        });
    const EFIBError error(QStringLiteral("connection lost"));
    // The action starts at the value opposite to the expected one, so it only matches if the hook
    // has written it.
    TOnLostConnectAction action = laWaitRestore;
    hook(nullptr, error, action);
    EXPECT_EQ(action, laCloseConnect);
    QObject plain;
    action = laWaitRestore;
    hook(&plain, error, action);
    EXPECT_EQ(action, laCloseConnect);
    EXPECT_TRUE(prompts.isEmpty());

    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Sales");
    action = laCloseConnect;
    hook(db.get(), error, action);
    EXPECT_EQ(action, laWaitRestore);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("Sales")) << prompts[0].toStdString();

    TIFHosts hosts(nullptr);
    TIFHost* host = hosts.Add();
    host->SetName("srv1");
    host->SetPort("3051");
    // For a host the prompt names both the server and its port. Only the text is checked here, as
    // the action already holds laWaitRestore.
    hook(host, error, action);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains("srv1") && prompts[1].contains("3051"))
        << prompts[1].toStdString();

    // Without a dialog the connection is closed.
    TRestoreErrorHook bare = MakeRestoreErrorHook(nullptr);
    action = laWaitRestore;
    bare(db.get(), error, action);
    EXPECT_EQ(action, laCloseConnect);
}

TEST(ExplorerHooks, TheWarningIsGivenOnlyWhileTheExplorerConnects)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TIFHosts hosts(nullptr);
    TIFHost* host = hosts.Add();
    host->SetName(env.host.toUtf8());
    host->SetLogin(env.user);
    host->SetPassword(env.password);
    host->SetLibraryWarnings(true);
    int warnings = 0;
    // The lambda captures locals by reference, which is why the hooks are reset before the test
    // returns.
    IFModelHooks().LibraryWarning = [&](QObject* h) {
        EXPECT_EQ(h, host);
        ++warnings;
    };
    // The setting was switched on above, but it reads as off while the host is muted.
    EXPECT_FALSE(host->GetLibraryWarnings());
    host->Connect();
    EXPECT_EQ(warnings, 0);
    host->Disconnect();
    {
        // The scope lifts the mute for its lifetime only; its destructor mutes the host again.
        TIFHostWarningScope scope(host);
        EXPECT_TRUE(host->GetLibraryWarnings());
    }
    EXPECT_TRUE(host->WarningMute);

    QStringList errors;
    auto show = [&](const QString& text) { errors << text; };
    EXPECT_TRUE(ConnectHostFromExplorer(host, show));
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(host->WarningMute);
    EXPECT_TRUE(errors.isEmpty());
    host->Disconnect();

    // A failing connect shows its message, leaves the host disconnected and mutes again.
    host->SetPassword(QStringLiteral("wrong-password"));
    EXPECT_FALSE(ConnectHostFromExplorer(host, show));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(host->GetConnected());
    EXPECT_TRUE(host->WarningMute);
    IFModelHooks() = TIFModelHooks();
}

namespace {

// A repository that holds registered hosts.
class HostsRepository : public TIFRepository {
public:
    TIFHosts Hosts{nullptr};
    // The override is const but has to return a pointer through which the hosts can be changed,
    // hence the cast.
    TMetaHosts* GetHosts() const override { return const_cast<TIFHosts*>(&Hosts); }
};

} // namespace

TEST(ExplorerHooks, ADatabaseGivesTheWarningOfItsRegisteredHost)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("hostwarning"));
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    HostsRepository repository;
    TIFHost* host = repository.Hosts.Add();
    host->SetName(env.host.toUtf8());
    host->SetLibraryWarnings(true);
    TIFDatabase* db = repository.AddIFDatabase();
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->ClearModifications(false);
    // The equal host name set on both objects is what links the database to its host in this
    // setup.
    EXPECT_EQ(FindDatabaseHost(db), host);
    int warnings = 0;
    IFModelHooks().LibraryWarning = [&](QObject* h) {
        EXPECT_EQ(h, host);
        ++warnings;
    };
    // A plain Connect stays silent; only the explorer's own connect call below gives the warning.
    ASSERT_TRUE(db->Connect());
    db->Disconnect();
    EXPECT_EQ(warnings, 0);
    ASSERT_TRUE(ConnectDatabaseFromExplorer(db));
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(host->WarningMute);
    db->Disconnect();
    IFModelHooks() = TIFModelHooks();
    admin.drop();
}
