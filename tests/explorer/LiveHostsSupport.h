/*
 * Gives explorer tests registered hosts and scratch databases on the test server. CreateDatabase
 * builds each database over its own IscTestDb attachment, detaches, and registers it with login
 * data from FbTestEnv, so that the explorer opens its own connection. MakeExplorer has to run
 * before Connect, which uses Explorer unchecked. TearDown unwinds in dependency order: explorer,
 * connections, databases, then the parent widget.
 */
#pragma once

#include "tests/explorer/ExplorerTestSupport.h"

#include "ibmodel/IBHostMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QTcpServer>

#include <memory>
#include <vector>

namespace harlock::test {

// Registered hosts and scratch databases of the test server, with an explorer.
class LiveHostsTest : public ExplorerTest {
protected:
    bool WithGlobalDm() const override { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        // Waits opened by the explorer get a stub that ignores its text, so no panel appears
        // during a test.
        ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
            return std::make_unique<IExplorerWaitStub>();
        };
        Main = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Goes before Main, its parent: a parent widget deletes its children, and this pointer
        // would then delete the explorer a second time.
        Explorer.reset();
        ExplorerWaitFactory() = nullptr;
        // The server refuses to drop a database that still has other attachments, so these
        // connections close first.
        for (TIFDatabase* db : Created)
            if (db->GetConnected())
                db->Disconnect();
        for (auto& server : Servers)
            server->drop();
        Servers.clear();
        TIFHosts* hosts = TIFServer::RegisteredHosts();
        // Walks the whole registered list, so a host that a test connected by any route is
        // disconnected too.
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
    TIFDatabase* CreateDatabase(const char* alias, const QStringList& schema = {})
    {
        // A null result means that the failure is already recorded; ADD_FAILURE does not stop the
        // test, so the caller has to check the pointer.
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QString::fromLatin1(alias));
        auto server = std::make_unique<IscTestDb>();
        if (!server->create(env.remote(path))) {
            ADD_FAILURE() << server->error().toStdString();
            return nullptr;
        }
        for (const QString& sql : schema)
            if (!server->exec(sql)) {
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
        // The host is looked up by name, port and connection type, not by pointer.
        return Explorer->ConnectHost(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                                     int(host->GetConnectionType()));
    }
    // A local port that nobody listens on.
    static QString ClosedPort()
    {
        // Listening without a port number lets the system choose a free one, which closing the
        // probe releases again.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QString::number(port);
    }

    // Declared before Explorer, so implicit destruction, which runs in reverse, also ends the
    // explorer first.
    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    std::vector<std::unique_ptr<IscTestDb>> Servers;
    QList<TIFDatabase*> Created;
};

} // namespace harlock::test
