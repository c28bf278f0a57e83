/*
 * Checks the object that starts the server kind: what it installs when it is created, what loading
 * the repository sets going, and that everything is withdrawn when it is destroyed. The first test
 * runs one start-up to fill the store and a second one to read it, the way two runs of the program
 * would. The second test uses a running start-up to look up and protect user nodes, to number
 * report names and to warn about a client library that does not fit the server. The fixture
 * prepares only the store and the hooks, as the start-up object makes its own server, factory and
 * settings.
 */
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/IFErrors.h"
#include "servers/IFServer.h"
#include "servers/ServerStartup.h"
#include "settings/IBOptions.h"
#include "tests/servers/ServersTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::WaitForPings;

namespace {

struct Startup : ::testing::Test {
    QTemporaryDir dir;
    QByteArray saved;
    TServerUIHooks hooks;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", dir.filePath("registry.sqlite").toLocal8Bit());
        // The hooks are global and one test replaces the warning hook with a callback that refers
        // to its local variables, so the former set is kept and put back.
        hooks = ServerUIHooks();
    }
    void TearDown() override
    {
        ServerUIHooks() = hooks;
        if (saved.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", saved);
    }
};

} // namespace

TEST_F(Startup, InstallsInOrderReadsTheRepositoryAndPingsEachHost)
{
    {
        TServerKindStartup first;
        // The store is still empty here. Loading has to succeed all the same, as it would on the
        // first run of the program.
        ASSERT_TRUE(first.LoadRepository());
        for (const char* name : {"127.0.0.1", "localhost"}) {
            TIFHost* host = first.Repository()->AddHost();
            host->SetName(name);
            host->SetPort("1");
        }
        TIFDatabase* db = first.Repository()->AddIFDatabase();
        db->SetName("/db/a.fdb");
        db->SetHost("127.0.0.1");
        ASSERT_TRUE(first.Repository()->Save());
    }
    // The first start-up has just gone out of scope. All the global pointers and the model's hook
    // must be empty again, or the second one would not begin from a clean state.
    EXPECT_EQ(GetServerKind(), nullptr);
    EXPECT_EQ(GetClassFactory(), nullptr);
    EXPECT_EQ(GetAppSettings(), nullptr);
    EXPECT_FALSE(IFModelHooks().ConnectError);

    TServerKindStartup startup;
    // These checks come before LoadRepository, so they show that creating the object is enough to
    // install the parts and that no repository is needed for it.
    EXPECT_EQ(GetServerKind(), startup.Server());
    EXPECT_EQ(GetClassFactory(), startup.Factory());
    EXPECT_NE(GetAppSettings(), nullptr);
    EXPECT_TRUE(IFModelHooks().ConnectError);
    EXPECT_TRUE(IFModelHooks().LibraryWarning);
    ASSERT_TRUE(startup.LoadRepository());
    TIFHosts* hosts = startup.Repository()->GetIFHosts();
    ASSERT_EQ(hosts->Count(), 2);
    EXPECT_EQ(TIFServer::RegisteredHosts(), hosts);
    // The database was saved without an alias, so loading gives it one made of its name and its
    // host.
    EXPECT_EQ(QString::fromUtf8(startup.Repository()->GetDatabases()->GetItem(0)->GetAlias()),
              "/db/a.fdb on 127.0.0.1");
    // The pings are counted before any events are run, while both should still be under way. The
    // number is checked only at the end, so a wrong count cannot keep the test from waiting for
    // the threads.
    int pinging = 0;
    for (int32_t i = 0; i < hosts->Count(); ++i)
        pinging += hosts->GetItem(i)->IsPinging() ? 1 : 0;
    WaitForPings(hosts);
    for (int32_t i = 0; i < hosts->Count(); ++i) {
        EXPECT_FALSE(hosts->GetItem(i)->IsPinging()) << i;
        // Each host was identified once: the ping left its result.
        EXPECT_TRUE(hosts->GetItem(i)->HasConnectionError()) << i;
    }
    EXPECT_EQ(pinging, 2);
}

TEST_F(Startup, PublicUserAndClientLibraryWarning)
{
    TServerKindStartup startup;
    ASSERT_TRUE(startup.LoadRepository());
    TIFHost* host = startup.Repository()->AddHost();
    host->SetName("srv");
    host->SetPort("3050");
    for (const char* name : {"PUBLIC", "ANNA"})
        host->Users()->Add()->SetName(name);
    // The user nodes name their host and port, and these have to match the registered host above
    // for the user to be found.
    auto publicNode = TExplorerObject::CreateForNode(nullptr, 10, "PUBLIC", "srv", {}, {}, "3050", 0);
    auto anna = TExplorerObject::CreateForNode(nullptr, 10, "ANNA", "srv", {}, {}, "3050", 0);
    // A minimal node: the server is given a node but needs only its payload and image here, so the
    // child methods do nothing.
    struct TNode : IExplorerNode {
        std::unique_ptr<TExplorerObject> Payload;
        IExplorerNode* AddChild(const QString&, int32_t) override { return nullptr; }
        QString GetText() const override { return {}; }
        int32_t GetImageIndex() const override { return 10; }
        TExplorerObject* GetPayload() const override { return Payload.get(); }
        void SetPayload(std::unique_ptr<TExplorerObject> p) override { Payload = std::move(p); }
        int32_t GetChildCount() const override { return 0; }
        IExplorerNode* GetChild(int32_t) const override { return nullptr; }
        void SetHasChildren(bool) override {}
        void DeleteChildren() override {}
    } node;
    // The node takes over the payload, which leaves anna empty, so later checks go through the
    // node.
    node.Payload = std::move(anna);
    EXPECT_TRUE(startup.Server()->CanDeleteNode(&node));
    EXPECT_EQ(startup.Server()->FindMetaObject(node.Payload.get(), nullptr)->GetName(),
              QByteArray("ANNA"));
    // A user node whose port is the default port finds a host registered with the service.
    TIFHost* service = startup.Repository()->AddHost();
    service->SetName("other");
    // The service name gds_db has to be treated as equal to the port 3050 that the node carries. A
    // plain comparison of the two texts would not find BOB.
    service->SetPort("gds_db");
    service->Users()->Add()->SetName("BOB");
    auto bob = TExplorerObject::CreateForNode(nullptr, 10, "BOB", "other", {}, {}, "3050", 0);
    ASSERT_NE(startup.Server()->FindMetaObject(bob.get(), nullptr), nullptr);
    EXPECT_EQ(startup.Server()->FindMetaObject(bob.get(), nullptr)->GetName(), QByteArray("BOB"));
    // The names are numbered from 0 and each call takes the next number. Databases and queries
    // count separately, so the first query still gets 0 after two database names.
    EXPECT_EQ(startup.Server()->GetReportDatabaseName(), "RuvkDatabase_0");
    EXPECT_EQ(startup.Server()->GetReportDatabaseName(), "RuvkDatabase_1");
    EXPECT_EQ(startup.Server()->GetReportQueryName(), "RuvkQuery_0");
    node.Payload = std::move(publicNode);
    EXPECT_FALSE(startup.Server()->CanDeleteNode(&node));
    // The payload is renamed in place to a user the host does not have. A node without an object
    // behind it cannot be deleted, just as PUBLIC cannot although that user exists.
    node.Payload->Name = "NOBODY";
    EXPECT_FALSE(startup.Server()->CanDeleteNode(&node));

    QStringList warnings;
    bool check = false;
    // Stands in for the warning dialog: it records the text and sets the check box to whatever the
    // test has chosen in check.
    ServerUIHooks().WarningWithCheck = [&](const QString& text, const QString& checkText,
                                           bool& checked) {
        warnings << text;
        EXPECT_EQ(checkText, "Do not show client library warnings");
        checked = check;
    };
    // The server reports InterBase and the client library Firebird, a mix that has to raise the
    // warning.
    host->SetServerString("WI-V7.5.1.80 InterBase");
    host->SetClientString("LI-V3.0.11.33637 Firebird 3.0");
    host->SetLibraryWarnings(true);
    CheckClientLibrary(host);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Firebird client library libfbclient.so is used for "
                                       "connection to the Interbase server."));
    EXPECT_TRUE(warnings[0].endsWith(
        "\r\nAsk your database administrator to install proper client library."));
    // The host is unmuted so that the second check can raise the warning again. The box was left
    // unticked the first time, so the host's own setting must still be on.
    host->WarningMute = false;
    EXPECT_TRUE(host->GetLibraryWarnings());
    check = true;
    CheckClientLibrary(host);
    // Ticking the box is stored on the host itself, not only in the dialog.
    EXPECT_FALSE(host->GetLibraryWarnings());
    host->SetServerString("LI-V3.0.11.33637 Firebird 3.0");
    warnings.clear();
    CheckClientLibrary(host);
    EXPECT_TRUE(warnings.isEmpty());
}
