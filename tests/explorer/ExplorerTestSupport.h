#pragma once

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerTree.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "shell/GlobalDm.h"
#include "settings/IBOptions.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/treelist/TreeList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

// The servers fixture (server object, settings, private registry store) with a
// repository of registrations; the explorer's boxes answer from the test's lists.
class ExplorerTest : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        if (WithGlobalDm()) {
            // A private broadcast name: test processes running side by side would
            // otherwise reload each other's registrations mid-test.
            FSavedBaseName = ProgramBaseName();
            SetProgramBaseName(
                QStringLiteral("harlock-explorer-%1").arg(QCoreApplication::applicationPid()));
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
        ExplorerDialogs().Error = [this](const QString& text) { BoxErrors << text; };
        ExplorerDialogs().WarnYesNoWithCheck = [this](const QString& text, const QString&,
                                                      bool& checked) {
            Questions << text;
            checked = CheckAnswer;
            return Answer;
        };
    }
    void TearDown() override
    {
        ExplorerDialogs() = FDialogs;
        Global.reset();
        if (WithGlobalDm())
            SetProgramBaseName(FSavedBaseName);
        OwnRepository.reset();
        Repository = nullptr;
        ServersTest::TearDown();
    }
    // The error boxes of the explorer and of the server object.
    QStringList AllErrors() const
    {
        QStringList list = BoxErrors;
        for (const TShownError& error : Errors)
            list << error.Caption;
        return list;
    }
    TIFDatabase* AddDatabase(const char* alias, const char* host = "localhost",
                             const char* port = "", const char* file = nullptr)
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

    // With the global data module the registrations are its repository's.
    virtual bool WithGlobalDm() const { return false; }
    std::unique_ptr<TdmGlobal> Global;
    std::unique_ptr<TIFRepository> OwnRepository;
    TIFRepository* Repository = nullptr;
    QStringList Questions, Infos, BoxErrors;
    bool Answer = true;
    // What a check box of a question is left at.
    bool CheckAnswer = false;

private:
    TExplorerDialogs FDialogs;
    QString FSavedBaseName;
};

// The captions of a node's children (the top nodes for nullptr).
inline QStringList Captions(TcxTreeList* tree, TcxTreeListNode* parent = nullptr)
{
    QStringList list;
    for (int i = 0; i < ChildCount(tree, parent); ++i)
        list << ChildAt(tree, parent, i)->Texts(0);
    return list;
}

// Installs creators under the names that record their calls as "Name <Name> <TableName>"
// (a script window's file stands for its name); each takes the request its slot is declared
// with.
struct TRecordedOpeners {
    explicit TRecordedOpeners(const QStringList& names) : Names(names)
    {
        for (const QString& name : Names) {
            const std::type_info* type = CreatorRequestType(name);
            const auto record = [this, name](const QString& objectName, const QString& tableName) {
                QStringList parts{name, objectName, tableName};
                parts.removeAll(QString());
                Calls << parts.join(' ');
                return nullptr;
            };
            if (!type)
                RegisterFormCreator(name, [record](QObject* request) -> QObject* {
                    return record(request->property("Name").toString(), request->property("TableName").toString());
                });
            else if (*type == typeid(TScriptFileRequest))
                RegisterErasedCreator(name, *type, [record](TOwnerRequest& request) -> QObject* {
                    return record(static_cast<TScriptFileRequest&>(request).FileName, {});
                });
            else
                RegisterErasedCreator(name, *type, [record](TOwnerRequest& request) -> QObject* {
                    const auto& object = static_cast<TObjectRequest&>(request);
                    return record(object.Name, object.TableName);
                });
        }
    }
    ~TRecordedOpeners()
    {
        for (const QString& name : Names)
            UnregisterFormCreator(name);
    }
    QStringList Names;
    QStringList Calls;
};

} // namespace harlock::test
