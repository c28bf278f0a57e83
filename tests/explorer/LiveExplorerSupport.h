#pragma once

// A scratch database on the test server, registered under an alias and connected in an
// explorer window; what a test reads back goes through a separate attachment.

#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace harlock::test {

class LiveExplorerScratch : public ExplorerTest {
protected:
    struct TQuietWait : IExplorerWait {
        void SetText(const QString&) override {}
    };
    bool WithGlobalDm() const override { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
            return std::make_unique<TQuietWait>();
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
        Main.reset();
        ExplorerTest::TearDown();
    }
    // A new database file with the statements run, registered under the alias.
    TIFDatabase* CreateDatabase(const char* alias, const char* stem,
                                const QStringList& schema = {})
    {
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(QString::fromLatin1(stem));
        auto server = std::make_unique<IscTestDb>();
        if (!server->create(env.remote(Path))) {
            ADD_FAILURE() << server->error().toStdString();
            return nullptr;
        }
        for (const QString& sql : schema)
            if (!server->exec(sql)) {
                ADD_FAILURE() << server->error().toStdString() << " " << sql.toStdString();
                return nullptr;
            }
        server->detach();
        Servers.push_back(std::move(server));
        return Register(alias);
    }
    // Another registration of the last database file.
    TIFDatabase* Register(const char* alias)
    {
        const FbTestEnv& env = FbTestEnv::get();
        TIFDatabase* db =
            AddDatabase(alias, env.host.toUtf8().constData(), "", Path.toUtf8().constData());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        Created << db;
        return db;
    }
    void Connect(TIFDatabase* db)
    {
        if (!Explorer) {
            Explorer = std::make_unique<TfmDBExplorer>(Main.get());
            Explorer->resize(300, 600);
            Explorer->show();
        }
        ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true))
            << AllErrors().join('\n').toStdString();
    }
    static QStringList Children(TcxTreeListNode* node)
    {
        QStringList list;
        for (int i = 0; node && i < node->Count(); ++i)
            list << node->Items(i)->Texts(0);
        return list;
    }
    // The rows of a query on a database file (the last one made without), every value as text.
    QList<QStringList> Rows(const QString& sql, const QString& path = {})
    {
        IscTestDb reader;
        QList<QStringList> rows;
        if (!reader.attach(FbTestEnv::get().remote(path.isEmpty() ? Path : path)) ||
            !reader.query(sql, &rows))
            ADD_FAILURE() << reader.error().toStdString();
        reader.detach();
        return rows;
    }

    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    QList<TIFDatabase*> Created;
    std::vector<std::unique_ptr<IscTestDb>> Servers;
    QString Path;
};

} // namespace harlock::test
