#pragma once

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerTree.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "shell/GlobalDm.h"
#include "settings/IBOptions.h"
#include "widgets/treelist/TreeList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

// The server object, settings and a repository of registrations over a private
// registry store; the explorer's boxes answer from the test's lists.
class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&Server, &Factory);
        CreateAppSettings();
        if (WithGlobalDm()) {
            Global = std::make_unique<TdmGlobal>();
            Repository = TIFServer::Repository();
        } else {
            OwnRepository = std::make_unique<TIFRepository>();
            OwnRepository->SetRegistryKey(Server.GetRepositoryKey());
            Server.SetupRepository(OwnRepository.get());
            Repository = OwnRepository.get();
        }
        FDialogs = ExplorerDialogs();
        ExplorerDialogs().AskYesNo = [this](const QString& text) {
            Questions << text;
            return Answer;
        };
        ExplorerDialogs().Information = [this](const QString& text) { Infos << text; };
        ExplorerDialogs().Error = [this](const QString& text) { Errors << text; };
        FServerHooks = ServerUIHooks();
        ServerUIHooks().ErrorMessage = [this](const QString& caption, const QString&) {
            Errors << caption;
        };
    }
    void TearDown() override
    {
        ServerUIHooks() = FServerHooks;
        ExplorerDialogs() = FDialogs;
        Global.reset();
        OwnRepository.reset();
        Repository = nullptr;
        FreeAppSettings();
        FInstaller.reset();
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    TIFDatabase* AddDatabase(const char* alias, const char* host = "localhost", const char* port = "",
                             const char* file = nullptr)
    {
        TIFDatabase* db = Repository->AddIFDatabase();
        db->SetAlias(alias);
        db->SetHost(host);
        db->SetPort(port);
        db->SetName(file ? QByteArray(file) : QByteArray("/data/") + alias + ".fdb");
        return db;
    }
    QList<TManagerDatabase*> Databases() const
    {
        QList<TManagerDatabase*> list;
        for (int32_t i = 0; i < Repository->GetDatabases()->Count(); ++i)
            list << Repository->GetDatabases()->GetItem(i);
        return list;
    }

    TIFServer Server;
    TIBClassFactory Factory;
    // With the global data module the registrations are its repository's.
    virtual bool WithGlobalDm() const { return false; }
    std::unique_ptr<TdmGlobal> Global;
    std::unique_ptr<TIFRepository> OwnRepository;
    TIFRepository* Repository = nullptr;
    QStringList Questions, Infos, Errors;
    bool Answer = true;
    QTemporaryDir FDir;

private:
    std::unique_ptr<TServerKindInstaller> FInstaller;
    QByteArray FSavedRegistry;
    TExplorerDialogs FDialogs;
    TServerUIHooks FServerHooks;
};

// The captions of a node's children (the top nodes for nullptr).
inline QStringList Captions(TcxTreeList* tree, TcxTreeListNode* parent = nullptr)
{
    QStringList list;
    for (int i = 0; i < ChildCount(tree, parent); ++i)
        list << ChildAt(tree, parent, i)->Texts(0);
    return list;
}

} // namespace harlock::test
