#include "ibmodel/IBObjectLookup.h"
#include "metamodel/core/RefreshableCollection.h"
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/AssistantReader.h"
#include "explorer/ExplorerAssistant.h"
#include "explorer/ExplorerOpeners.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBGlobal.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/ModelUse.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibServerCallGuard.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "servers/IFObjectPaths.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ExplorerObjectHooks.h"

#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/ScopedCreator.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QMenu>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

using namespace harlock;
using namespace harlock::test;

namespace {

const char* const kSchema[] = {
    "CREATE DOMAIN D_NAME AS VARCHAR(40)",
    "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME D_NAME, CONSTRAINT PK_CUSTOMERS PRIMARY KEY "
    "(ID))",
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, AMOUNT NUMERIC(10,2),"
    " CONSTRAINT PK_ORDERS PRIMARY KEY (ID))",
    "CREATE INDEX IX_AMOUNT ON ORDERS (AMOUNT)",
    "ALTER INDEX IX_AMOUNT INACTIVE",
    "CREATE GENERATOR GEN_ORDERS",
    "CREATE EXCEPTION E_BAD 'bad'",
    "CREATE TRIGGER TR_ORDERS FOR ORDERS INACTIVE BEFORE INSERT AS BEGIN"
    " NEW.ID = GEN_ID(GEN_ORDERS, 1); END",
    "CREATE TRIGGER TR_ACTIVE FOR CUSTOMERS BEFORE INSERT AS BEGIN END",
    "CREATE VIEW V_ORDERS (ID, AMOUNT) AS SELECT ID, AMOUNT FROM ORDERS",
    "CREATE PROCEDURE P_COUNT RETURNS (N INTEGER) AS BEGIN"
    " SELECT COUNT(*) FROM ORDERS INTO :N; SUSPEND; END",
};

// A waiting frame that records what it was told.
struct TRecordingWait : IExplorerWait {
    explicit TRecordingWait(QStringList* texts, const QString& text) : Texts(texts)
    {
        Texts->append(text);
    }
    void SetText(const QString& text) override { Texts->append(text); }
    QStringList* Texts;
};

class LiveExplorerWindow : public ExplorerTest {
protected:
    bool WithGlobalDm() const override { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ExplorerWaitFactory() = [this](QWidget*,
                                       const QString& text) -> std::unique_ptr<IExplorerWait> {
            auto wait = std::make_unique<TRecordingWait>(&WaitTexts, text);
            CurrentWait = wait.get();
            return wait;
        };
        Main = std::make_unique<QWidget>();
        // Tables open into their fields, indices and triggers.
        GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
    }
    void TearDown() override
    {
        Explorer.reset();
        ExplorerWaitFactory() = nullptr;
        ExplorerConnector() = nullptr;
        for (TIFDatabase* db : Created)
            if (db->GetConnected())
                db->Disconnect();
        for (auto& server : Servers)
            server->drop();
        Servers.clear();
        Main.reset();
        ExplorerTest::TearDown();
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
        for (const char* sql : kSchema)
            if (!server->exec(QString::fromUtf8(sql))) {
                ADD_FAILURE() << server->error().toStdString() << " " << sql;
                return nullptr;
            }
        server->detach();
        Servers.push_back(std::move(server));
        TIFDatabase* db =
            AddDatabase(alias, env.host.toUtf8().constData(), "", path.toUtf8().constData());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        Created << db;
        return db;
    }
    void MakeExplorer()
    {
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->resize(300, 700);
        Explorer->show();
    }
    // Connects by a double click on the database's node.
    void DoubleClick(TIFDatabase* db)
    {
        TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(db);
        ASSERT_NE(node, nullptr);
        node->MakeVisible();
        const QRect rect = Explorer->MainTree()->visualItemRect(node);
        QTest::mouseDClick(Explorer->MainTree()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Connects the database in a new explorer whose assistant shows tables' and views' DDL.
    void ConnectWithDDLAssistant(TIFDatabase* db)
    {
        MakeExplorer();
        DoubleClick(db);
        ASSERT_TRUE(db->GetConnected());
        InstallExplorerTextHooks();
        InstallDDLFrameCreator();
        GetAppSettings()->GetDBExplorerOptions()->SetTableDetails(TBaseDBExplorerOptions::tdDDL);
        GetAppSettings()->GetDBExplorerOptions()->SetViewDetails(TBaseDBExplorerOptions::tdDDL);
    }
    TcxTreeListNode* Folder(TIFDatabase* db, int32_t itemKind)
    {
        return Explorer->Tree().FindObjectNode(db, GetObjectKindGroup(itemKind));
    }
    // An object's node in its (loaded) folder.
    TcxTreeListNode* ObjectNode(TIFDatabase* db, int32_t itemKind, const char* name)
    {
        TcxTreeListNode* folder = Folder(db, itemKind);
        Explorer->EnsureNodeLoaded(folder);
        return folder ? Explorer->Tree().FindChildNode(folder, -1, name) : nullptr;
    }

    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    QStringList WaitTexts;
    TRecordingWait* CurrentWait = nullptr;
    QList<TIFDatabase*> Created;
    std::vector<std::unique_ptr<IscTestDb>> Servers;
};

TEST_F(LiveExplorerWindow, ConnectByDoubleClickFillsTheFoldersInOrder)
{
    TIFDatabase* db = CreateDatabase("explorer_live");
    ASSERT_NE(db, nullptr);
    GetAppSettings()->GetDBExplorerOptions()->ExpandBranches =
        TIBDBExplorerOptions::ebTables | TIBDBExplorerOptions::ebDBTriggers;
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(db);
    EXPECT_EQ(NodeKind(node), nkConnectedDatabase);
    EXPECT_EQ(db->SyncUseCount(), 1);
    EXPECT_EQ(Global->GetCurrentDatabase(), db);
    ASSERT_FALSE(WaitTexts.isEmpty());
    EXPECT_TRUE(WaitTexts[0].startsWith("Connecting to explorer_live on "))
        << WaitTexts[0].toStdString();
    EXPECT_TRUE(WaitTexts.contains("Loading Tables... (2 / 2)"))
        << WaitTexts.join('|').toStdString();

    // The fourteen folders of a Firebird 3 database, in the server kind's order, then the
    // extra folders.
    QList<int32_t> kinds;
    Server.ListNodeKinds(db, kinds, false);
    ASSERT_EQ(kinds.size(), 14);
    ASSERT_GE(node->Count(), 14);
    for (int i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(NodeKind(node->Items(i)), GetObjectImageIndex(kinds[i])) << i;
        EXPECT_EQ(node->Items(i)->Texts(0), Server.GetKindPluralCaption(kinds[i])) << i;
    }
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, 2)), (QStringList{"CUSTOMERS", "ORDERS"}));
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, 28)), QStringList{"V_ORDERS"});
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, 26)), QStringList{"P_COUNT"});
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, 59)), QStringList{"GEN_ORDERS"});
    // Inactive triggers and indices show it in their kind.
    TcxTreeListNode* triggers = Folder(db, 60);
    ASSERT_NE(triggers, nullptr);
    // A trigger's node is captioned with its table, its payload carries the node's kind.
    QMap<QString, int32_t> triggerKinds;
    for (int i = 0; i < triggers->Count(); ++i) {
        triggerKinds[triggers->Items(i)->Texts(0)] = NodeKind(triggers->Items(i));
        ASSERT_NE(NodePayload(triggers->Items(i)), nullptr);
        EXPECT_EQ(NodePayload(triggers->Items(i))->Kind, NodeKind(triggers->Items(i)));
    }
    EXPECT_EQ(triggerKinds.value("TR_ORDERS on ORDERS"), 88);
    EXPECT_EQ(triggerKinds.value("TR_ACTIVE on CUSTOMERS"), 60);
    TcxTreeListNode* orders = Explorer->Tree().FindChildNode(Folder(db, 2), -1, "ORDERS");
    ASSERT_NE(orders, nullptr);
    TcxTreeListNode* indices = Explorer->Tree().FindChildNode(orders, 44, {});
    ASSERT_NE(indices, nullptr) << Captions(Explorer->MainTree(), orders).join(',').toStdString();
    TcxTreeListNode* index = Explorer->Tree().FindChildNode(indices, -1, "IX_AMOUNT");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(NodeKind(index), 125);
    TcxTreeListNode* fields = Explorer->Tree().FindChildNode(orders, 43, {});
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->Count(), 3);
    // Exactly the folders of the chosen branches are open.
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(node->Items(i)->Expanded(), kinds[i] == 2 || kinds[i] == 108) << kinds[i];
    // Connecting again changes nothing.
    WaitTexts.clear();
    EXPECT_TRUE(Explorer->ConnectDatabase(db, true, true));
    EXPECT_TRUE(WaitTexts.isEmpty());
    EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
}

namespace {

QStringList gLogged;
void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gLogged << text;
}

} // namespace

TEST_F(LiveExplorerWindow, AStoredPasswordLogsInWithoutAskingAndNeverShowsInTheClear)
{
    TIFDatabase* db = CreateDatabase("stored_login");
    ASSERT_NE(db, nullptr);
    db->SetLoginPrompt(false);
    db->SetStorePasswords(true);
    const QByteArray password = db->GetPassword();
    ASSERT_FALSE(password.isEmpty());
    ASSERT_TRUE(Repository->Save());
    // The store keeps it enciphered: the clear text is nowhere in the registry file.
    QFile store(QString::fromLocal8Bit(qgetenv("HARLOCK_REGISTRY_FILE")));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_FALSE(store.readAll().contains(password));
    store.close();

    // What a restart reads: the registration again, its password deciphered.
    Created.clear();
    ASSERT_TRUE(Repository->Load());
    TIFDatabase* loaded = nullptr;
    for (int32_t i = 0; i < Repository->GetDatabases()->Count(); ++i)
        if (Repository->GetDatabases()->GetItem(i)->GetAlias() == "stored_login")
            loaded = qobject_cast<TIFDatabase*>(Repository->GetDatabases()->GetItem(i));
    ASSERT_NE(loaded, nullptr);
    Created << loaded;
    EXPECT_FALSE(loaded->GetLoginPrompt());
    EXPECT_FALSE(loaded->IsLoginPromptNeeded());
    int asked = 0;
    const TDatabaseLoginCallback saved = DatabaseLoginCallback();
    SetDatabaseLoginCallback([&asked](TMetaDatabase*) {
        ++asked;
        return false;
    });
    gLogged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
    MakeExplorer();
    const bool connected = Explorer->ConnectDatabase(loaded, false, true);
    qInstallMessageHandler(previous);
    SetDatabaseLoginCallback(saved);
    EXPECT_TRUE(connected) << AllErrors().join('\n').toStdString();
    EXPECT_TRUE(loaded->GetConnected());
    EXPECT_EQ(asked, 0);
    for (const QString& line : gLogged + WaitTexts + AllErrors())
        EXPECT_FALSE(line.contains(QString::fromUtf8(password))) << line.toStdString();
    // The node's hint and the assistant's text name the database, never the password.
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(loaded);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Explorer->GetNodeInfoText(node).contains(QString::fromUtf8(password)));
}

TEST_F(LiveExplorerWindow, WithoutRefreshOnConnectFoldersLoadWhenOpened)
{
    TIFDatabase* db = CreateDatabase("explorer_lazy");
    ASSERT_NE(db, nullptr);
    db->RefreshOnConnect = false;
    QTemporaryDir scripts;
    ASSERT_TRUE(scripts.isValid());
    QFile script(scripts.filePath("fill.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    db->ScriptDir = scripts.path().toUtf8();
    MakeExplorer();
    ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true)) << AllErrors().join('\n').toStdString();
    // The local scripts folder mirrors the registration's folder.
    TcxTreeListNode* local = Explorer->Tree().FindChildNode(Explorer->Tree().FindDatabaseNode(db),
                                                            nkLocalScriptsFolder, {});
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(Captions(Explorer->MainTree(), local), QStringList{"fill.sql"});
    EXPECT_EQ(Explorer->Tree().GetNodeCategory(local->Items(0)), nkLocalScript);
    TcxTreeListNode* tables = Folder(db, 2);
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(IsNodeUnloaded(tables));
    EXPECT_FALSE(WaitTexts.contains("Loading Tables... (2 / 2)"));
    WaitTexts.clear();
    tables->SetExpanded(true);
    EXPECT_EQ(Captions(Explorer->MainTree(), tables), (QStringList{"CUSTOMERS", "ORDERS"}));
    EXPECT_TRUE(tables->Expanded());
    EXPECT_TRUE(WaitTexts.contains("Loading Tables...")) << WaitTexts.join('|').toStdString();
    // Objects claim their sub-objects and load them when opened.
    TcxTreeListNode* orders = tables->Items(1);
    EXPECT_TRUE(IsNodeUnloaded(orders));
    WaitTexts.clear();
    orders->SetExpanded(true);
    // The object's details are read in a worker behind the waiting frame.
    EXPECT_EQ(WaitTexts, QStringList{"Loading ORDERS..."});
    EXPECT_FALSE(Explorer->IsDatabaseBusy(db));
    TcxTreeListNode* indices = Explorer->Tree().FindChildNode(orders, 44, {});
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(NodeKind(Explorer->Tree().FindChildNode(indices, -1, "IX_AMOUNT")), 125);
}

TEST_F(LiveExplorerWindow, ADatabasesInformationTextComesFromWhatConnectingRead)
{
    TIFDatabase* db = CreateDatabase("explorer_info");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Explorer->GetNodeInfoText(node).contains(" Dialect:"));
    ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true)) << AllErrors().join('\n').toStdString();
    const QString text = Explorer->GetNodeInfoText(node);
    EXPECT_TRUE(text.startsWith(" Firebird Server: ")) << text.toStdString();
    EXPECT_TRUE(text.contains(" \n Dialect: 3 \n ODS Version: 12.")) << text.toStdString();
    EXPECT_TRUE(text.contains(" Alias: explorer_info \n")) << text.toStdString();
    EXPECT_TRUE(text.contains(" Active User: " + QString::fromUtf8(db->GetLogin()))) << text.toStdString();
}

TEST_F(LiveExplorerWindow, KindsTheRegistrationHidesGetNoFolder)
{
    TIFDatabase* db = CreateDatabase("explorer_hidden");
    ASSERT_NE(db, nullptr);
    QTemporaryDir scripts;
    ASSERT_TRUE(scripts.isValid());
    db->ScriptDir = scripts.path().toUtf8();
    // Views, generators and the local scripts folder hidden.
    db->Strings() = {"28", "59", QByteArray::number(nkLocalScript)};
    MakeExplorer();
    ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true)) << AllErrors().join('\n').toStdString();
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(Folder(db, 2), nullptr);
    EXPECT_NE(Folder(db, 26), nullptr);
    EXPECT_EQ(Folder(db, 28), nullptr);
    EXPECT_EQ(Folder(db, 59), nullptr);
    EXPECT_EQ(Explorer->Tree().FindChildNode(node, nkLocalScriptsFolder, {}), nullptr);
    EXPECT_NE(Explorer->Tree().FindChildNode(node, nkFavoriteQueries, {}), nullptr);
    // A changed registration takes effect at the next refresh: tables go, views come back.
    db->Strings() = {"2", "59"};
    Explorer->RefreshDatabaseNode(db, true, false, false);
    EXPECT_EQ(Folder(db, 2), nullptr);
    EXPECT_NE(Folder(db, 28), nullptr);
    EXPECT_EQ(Folder(db, 59), nullptr);
    EXPECT_NE(Explorer->Tree().FindChildNode(node, nkLocalScriptsFolder, {}), nullptr);
    // A folder asked for by kind is not made either.
    Explorer->RefreshKindFolder(GetObjectKindGroup(2), db, true, true);
    EXPECT_EQ(Folder(db, 2), nullptr);
    EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
}

TEST_F(LiveExplorerWindow, RefreshKeepsTheFocusAndDisconnectMovesTheCurrentDatabase)
{
    TIFDatabase* first = CreateDatabase("explorer_first");
    TIFDatabase* second = CreateDatabase("explorer_second");
    ASSERT_TRUE(first && second);
    MakeExplorer();
    ASSERT_TRUE(Explorer->ConnectDatabase(second, false, true));
    ASSERT_TRUE(Explorer->ConnectDatabase(first, false, true));
    EXPECT_EQ(Global->GetCurrentDatabase(), first);

    TcxTreeListNode* orders = Explorer->Tree().FindChildNode(Folder(first, 2), -1, "ORDERS");
    ASSERT_NE(orders, nullptr);
    orders->SetExpanded(true);
    Explorer->SelectNode(orders);
    Servers[0]->attach(FbTestEnv::get().remote(QString::fromUtf8(first->GetName())));
    ASSERT_TRUE(Servers[0]->exec("CREATE TABLE ADDED (ID INTEGER)"));
    Servers[0]->detach();
    Explorer->aRefresh->trigger();
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(first, 2)),
              (QStringList{"ADDED", "CUSTOMERS", "ORDERS"}));
    ASSERT_NE(Explorer->MainTree()->FocusedNode(), nullptr);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "ORDERS");
    EXPECT_EQ(Explorer->Tree().NodeDatabase(Explorer->MainTree()->FocusedNode()), first);
    EXPECT_TRUE(Explorer->MainTree()->FocusedNode()->Expanded()) << "the expanded table stays open";
    // Refresh on the database node reloads every folder and keeps the place as well.
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(first));
    Explorer->aRefresh->trigger();
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), Explorer->Tree().FindDatabaseNode(first));
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(first, 2)),
              (QStringList{"ADDED", "CUSTOMERS", "ORDERS"}));

    // Disconnecting the current database: kind 1, no children, the other one current,
    // the focus on the database node.
    Explorer->aDisconnectFromDB->trigger();
    EXPECT_FALSE(first->GetConnected());
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(first);
    EXPECT_EQ(NodeKind(node), nkDatabase);
    EXPECT_EQ(node->Count(), 0);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), node);
    EXPECT_EQ(Global->GetCurrentDatabase(), second);
    EXPECT_EQ(first->SyncUseCount(), 0);
    EXPECT_TRUE(Explorer->DisconnectDatabase(second));
    EXPECT_EQ(Explorer->FirstConnectedDatabase(), nullptr);
    EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
}

TEST_F(LiveExplorerWindow, ADisconnectElsewhereAndTheQuickJumpMenu)
{
    TIFDatabase* db = CreateDatabase("explorer_elsewhere");
    ASSERT_NE(db, nullptr);
    AddDatabase("plain", "otherhost");
    MakeExplorer();
    ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true));
    EXPECT_EQ(db->ListenerCount(), 1);
    QMenu menu;
    Explorer->FillQuickJumpMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(),
              "explorer_elsewhere - [" + QString::fromUtf8(db->GetName()) + "]");
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_FALSE(menu.actions()[1]->isChecked());
    menu.actions()[1]->trigger();
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "plain");

    // Another window lets the connection go: the node follows.
    db->Disconnect();
    QCoreApplication::processEvents();
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(db);
    EXPECT_EQ(NodeKind(node), nkDatabase);
    EXPECT_EQ(node->Count(), 0);
    EXPECT_EQ(db->SyncUseCount(), 0);
    EXPECT_EQ(db->ListenerCount(), 0);
}

TEST_F(LiveExplorerWindow, CancelDuringASlowConnectLeavesItDisconnected)
{
    TIFDatabase* db = CreateDatabase("explorer_slow");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    // The connect waits until the test lets it go on, so Cancel acts while it runs.
    std::atomic<bool> release{false};
    std::atomic<bool> attached{false};
    ExplorerConnector() = [&release, &attached](TManagerDatabase* database) {
        while (!release)
            QThread::msleep(5);
        const bool result = database->Connect();
        attached = result;
        return result;
    };
    // Cancel once the wait is up; the connect goes on after a minute, against a hang.
    QElapsedTimer guard;
    guard.start();
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (guard.elapsed() > 60000) {
            poll.stop();
            release = true;
            return;
        }
        if (!CurrentWait || cancelled)
            return;
        cancelled = true;
        EXPECT_TRUE(Explorer->IsDatabaseBusy(Created[0]));
        EXPECT_FALSE(Explorer->aConnectToDb->isEnabled() &&
                     Explorer->FocusedDatabase() == Created[0]);
        CurrentWait->OnCancel();
    });
    poll.start();
    EXPECT_FALSE(Explorer->ConnectDatabase(db, false, true));
    poll.stop();
    EXPECT_TRUE(cancelled) << "the wait never showed";
    EXPECT_FALSE(attached) << "the GUI waited for the worker after Cancel";
    EXPECT_EQ(NodeKind(Explorer->Tree().FindDatabaseNode(db)), nkDatabase);
    EXPECT_TRUE(Explorer->IsDatabaseBusy(db));
    // The worker's late attachment is undone.
    release = true;
    EXPECT_TRUE(test::Eventually([&] { return !Explorer->IsDatabaseBusy(db); }, 60000));
    EXPECT_TRUE(attached);
    EXPECT_FALSE(db->GetConnected());
    EXPECT_EQ(Explorer->Tree().FindDatabaseNode(db)->Count(), 0);
    EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
    EXPECT_TRUE(Infos.isEmpty());
}

TEST_F(LiveExplorerWindow, AFailedConnectShowsTheErrorAndMarksTheNode)
{
    TIFDatabase* db = CreateDatabase("explorer_bad");
    ASSERT_NE(db, nullptr);
    db->SetPassword("certainly-wrong-password");
    MakeExplorer();
    EXPECT_FALSE(Explorer->ConnectDatabase(db, false, true));
    EXPECT_FALSE(db->GetConnected());
    EXPECT_FALSE(AllErrors().isEmpty());
    EXPECT_EQ(Explorer->Tree().FindDatabaseNode(db)->Count(), 0);
    EXPECT_TRUE(db->HasConnectionError());
    EXPECT_EQ(NodeKind(Explorer->Tree().FindDatabaseNode(db)), nkFailedDatabase);
    EXPECT_FALSE(Explorer->IsDatabaseBusy(db));
}

} // namespace

TEST_F(LiveExplorerWindow, NodesOpenTheirEditorsByKindAndDroppedObjectsGo)
{
    TIFDatabase* db = CreateDatabase("explorer_open");
    ASSERT_NE(db, nullptr);
    GetAppSettings()->GetDBExplorerOptions()->ExpandBranches = TIBDBExplorerOptions::ebTables;
    TRecordedOpeners openers({"EditTable", "EditView", "EditProcedure", "EditGenerator",
                              "EditException", "EditDomain", "EditColumn", "EditIndex",
                              "EditTrigger", "NewTable", "NewColumn", "NewView", "NewIndex"});
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    // The tables folder that the options expand loads in the background; its table nodes
    // get their sub-folders with it.
    QElapsedTimer loading;
    loading.start();
    while (Explorer->IsDatabaseBusy(db) && loading.elapsed() < 60000)
        QTest::qWait(20);
    TExplorerTree& tree = Explorer->Tree();
    auto object = [&](int32_t kind, const char* name) { return ObjectNode(db, kind, name); };
    TcxTreeListNode* orders = object(2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    TcxTreeListNode* fields = tree.FindChildNode(orders, 43, {});
    TcxTreeListNode* indices = tree.FindChildNode(orders, 44, {});
    ASSERT_TRUE(fields && indices);
    struct Case {
        TcxTreeListNode* node;
        QString call;
    };
    const Case cases[] = {
        {orders, "EditTable ORDERS"},
        {object(28, "V_ORDERS"), "EditView V_ORDERS"},
        {object(26, "P_COUNT"), "EditProcedure P_COUNT"},
        {object(59, "GEN_ORDERS"), "EditGenerator GEN_ORDERS"},
        {object(87, "E_BAD"), "EditException E_BAD"},
        {object(64, "D_NAME"), "EditDomain D_NAME"},
        {tree.FindChildNode(fields, -1, "AMOUNT"), "EditColumn AMOUNT ORDERS"},
        {tree.FindChildNode(indices, -1, "IX_AMOUNT"), "EditIndex IX_AMOUNT ORDERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        ASSERT_NE(c.node, nullptr);
        openers.Calls.clear();
        EXPECT_TRUE(Explorer->EditExplorerObject(NodePayload(c.node)));
        EXPECT_EQ(openers.Calls, QStringList{c.call});
    }

    // Other windows open by name: a dotted name uses the part after the dot.
    openers.Calls.clear();
    EXPECT_TRUE(Explorer->OpenObjectByName("OWNER.ORDERS", db));
    EXPECT_TRUE(Explorer->OpenObjectByName("P_COUNT", db));
    EXPECT_FALSE(Explorer->OpenObjectByName("NO_SUCH_OBJECT", db));
    EXPECT_EQ(openers.Calls, (QStringList{"EditTable ORDERS", "EditProcedure P_COUNT"}));

    // New objects: a column of a table, a view for kind 4 under a view, an index.
    openers.Calls.clear();
    Explorer->NewObject(db, 2, -1, {}, -1);
    Explorer->NewObject(db, 2, 4, "ORDERS", 2);
    Explorer->NewObject(db, 28, 4, "V_ORDERS", 28);
    Explorer->NewObject(db, 2, 5, "ORDERS", 2);
    EXPECT_EQ(openers.Calls,
              (QStringList{"NewTable", "NewColumn ORDERS", "NewView", "NewIndex ORDERS"}));

    // Enter on a table opens it.
    openers.Calls.clear();
    Explorer->SelectNode(orders);
    Explorer->MainTree()->setFocus();
    Explorer->UpdateActions();
    ASSERT_TRUE(Explorer->aEditObject->isEnabled());
    QTest::keyClick(Explorer->MainTree(), Qt::Key_Return);
    EXPECT_EQ(openers.Calls, QStringList{"EditTable ORDERS"});

    // A table dropped by another connection: its node goes with a message.
    IscTestDb other;
    ASSERT_TRUE(other.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))))
        << other.error().toStdString();
    ASSERT_TRUE(other.exec("DROP TABLE CUSTOMERS")) << other.error().toStdString();
    other.detach();
    TcxTreeListNode* customers = object(2, "CUSTOMERS");
    ASSERT_NE(customers, nullptr);
    openers.Calls.clear();
    Infos.clear();
    Explorer->OpenNodeObject(customers);
    EXPECT_TRUE(openers.Calls.isEmpty());
    ASSERT_EQ(Infos.size(), 1);
    EXPECT_TRUE(Infos[0].startsWith("Table 'CUSTOMERS' is unavailable in the database."))
        << Infos[0].toStdString();
    EXPECT_EQ(object(2, "CUSTOMERS"), nullptr);
}

TEST_F(LiveExplorerWindow, KindsWithoutOpenersOpenNothing)
{
    TIFDatabase* db = CreateDatabase("explorer_noopen");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected());
    TcxTreeListNode* orders = Explorer->Tree().FindChildNode(Folder(db, 2), -1, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    Explorer->UpdateActions();
    EXPECT_FALSE(Explorer->aEditObject->isEnabled());
    Explorer->OpenNodeObject(orders);
    EXPECT_TRUE(Infos.isEmpty());
    EXPECT_EQ(Explorer->Tree().FindChildNode(Folder(db, 2), -1, "ORDERS"), orders);
}

TEST_F(LiveExplorerWindow, DropsRunTheModelsStatementsAndRemoveTheNodes)
{
    TIFDatabase* db = CreateDatabase("explorer_drop");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    auto object = [&](int32_t kind, const char* name) { return ObjectNode(db, kind, name); };
    QStringList asked;
    bool yes = true;
    ServerUIHooks().AskYesNo = [&](const QString& text) {
        asked << text;
        return yes;
    };
    GetAppSettings()->GetConfirmations()->DropObject = true;
    auto select = [&](const QList<TcxTreeListNode*>& nodes) {
        Explorer->MainTree()->ClearSelection();
        Explorer->SelectNode(nodes.first());
        for (TcxTreeListNode* node : nodes)
            node->setSelected(true);
        Explorer->UpdateActions();
    };
    auto exists = [&](const QString& sql) {
        IscTestDb probe;
        EXPECT_TRUE(probe.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        QList<QStringList> rows;
        EXPECT_TRUE(probe.query(sql, &rows)) << probe.error().toStdString();
        probe.detach();
        return !rows.isEmpty() && rows[0].value(0).toInt() > 0;
    };

    // No keeps everything.
    TcxTreeListNode* view = object(28, "V_ORDERS");
    ASSERT_NE(view, nullptr);
    select({view});
    ASSERT_TRUE(Explorer->aDropObject->isEnabled());
    yes = false;
    Explorer->aDropObject->trigger();
    EXPECT_EQ(asked, QStringList{"Are you sure to drop view V_ORDERS?"});
    EXPECT_EQ(object(28, "V_ORDERS"), view);

    // Yes drops the view: its node goes and the server no longer has it.
    yes = true;
    Explorer->aDropObject->trigger();
    EXPECT_EQ(object(28, "V_ORDERS"), nullptr);
    EXPECT_FALSE(exists("select count(*) from rdb$relations where rdb$relation_name = 'V_ORDERS'"));
    EXPECT_TRUE(BoxErrors.isEmpty()) << BoxErrors.join('\n').toStdString();

    // A table a procedure depends on: the server's refusal is shown, the node stays.
    TcxTreeListNode* orders = object(2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    select({orders});
    Explorer->aDropObject->trigger();
    ASSERT_EQ(BoxErrors.size(), 1);
    EXPECT_TRUE(BoxErrors[0].startsWith("Can't drop table 'ORDERS'.\n")) << BoxErrors[0].toStdString();
    EXPECT_TRUE(BoxErrors[0].contains("dependencies")) << BoxErrors[0].toStdString();
    EXPECT_EQ(object(2, "ORDERS"), orders);

    // Two objects at once: one question, both go; a table's trigger leaves the triggers folder.
    BoxErrors.clear();
    asked.clear();
    ASSERT_NE(object(60, "TR_ACTIVE on CUSTOMERS"), nullptr);
    TcxTreeListNode* customers = object(2, "CUSTOMERS");
    TcxTreeListNode* procedure = object(26, "P_COUNT");
    ASSERT_TRUE(customers && procedure);
    select({customers});
    Explorer->aDropObject->trigger();
    // Commands on the database stay off while the drop's reload of the folders still runs.
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    select({object(87, "E_BAD")});
    Explorer->aDropObject->trigger();
    EXPECT_EQ(asked, (QStringList{"Are you sure to drop table CUSTOMERS?",
                                  "Are you sure to drop exception E_BAD?"}));
    EXPECT_EQ(object(2, "CUSTOMERS"), nullptr);
    EXPECT_EQ(object(60, "TR_ACTIVE on CUSTOMERS"), nullptr);
    EXPECT_EQ(object(87, "E_BAD"), nullptr);
    EXPECT_NE(object(60, "TR_ORDERS on ORDERS"), nullptr);
    EXPECT_FALSE(exists("select count(*) from rdb$triggers where rdb$trigger_name = 'TR_ACTIVE'"));
    EXPECT_TRUE(BoxErrors.isEmpty()) << BoxErrors.join('\n').toStdString();

    // The procedure first, then the table it held: both selected, both dropped in order.
    asked.clear();
    TcxTreeListNode* generator = object(59, "GEN_ORDERS");
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(Explorer->DropObjects({procedure, orders}), 2);
    EXPECT_EQ(object(26, "P_COUNT"), nullptr);
    EXPECT_EQ(object(2, "ORDERS"), nullptr);
    EXPECT_EQ(object(60, "TR_ORDERS on ORDERS"), nullptr);
    EXPECT_FALSE(exists("select count(*) from rdb$relations where rdb$relation_name = 'ORDERS'"));
    EXPECT_TRUE(BoxErrors.isEmpty()) << BoxErrors.join('\n').toStdString();
    ServerUIHooks().AskYesNo = nullptr;
}

TEST_F(LiveExplorerWindow, ConstraintsAndViewTriggersOpenThroughTheirTables)
{
    TIFDatabase* db = CreateDatabase("explorer_subobjects");
    ASSERT_NE(db, nullptr);
    {
        IscTestDb extra;
        ASSERT_TRUE(extra.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        for (const char* sql :
             {"ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) "
              "REFERENCES CUSTOMERS (ID)",
              "ALTER TABLE ORDERS ADD CONSTRAINT UQ_ORDERS_AMOUNT UNIQUE (AMOUNT)",
              "ALTER TABLE ORDERS ADD CONSTRAINT CK_ORDERS_AMOUNT CHECK (AMOUNT >= 0)",
              "CREATE TRIGGER TR_V_ORDERS FOR V_ORDERS BEFORE INSERT AS BEGIN END"})
            ASSERT_TRUE(extra.exec(sql)) << extra.error().toStdString() << " " << sql;
        extra.detach();
    }
    TRecordedOpeners openers({"EditConstraint", "EditTrigger"});
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    struct Case {
        int32_t kind;
        const char* name;
        const char* parent;
        int32_t parentKind;
        bool opens;
    };
    const Case cases[] = {
        {6, "PK_ORDERS", "ORDERS", 2, true},
        {7, "FK_ORDERS_CUSTOMER", "ORDERS", 2, true},
        {22, "UQ_ORDERS_AMOUNT", "ORDERS", 2, true},
        {62, "CK_ORDERS_AMOUNT", "ORDERS", 2, true},
        // A primary key asked for as a foreign key is not there.
        {7, "PK_ORDERS", "ORDERS", 2, false},
        {60, "TR_V_ORDERS", "V_ORDERS", 28, true},
        {60, "TR_ORDERS", "ORDERS", 2, true},
        {60, "NO_SUCH_TRIGGER", "V_ORDERS", 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TExplorerObject> object =
            TExplorerObject::CreateForNode(db, c.kind, c.name, c.parent, {}, {}, {}, c.parentKind);
        ASSERT_NE(object, nullptr);
        openers.Calls.clear();
        EXPECT_EQ(Explorer->EditExplorerObject(object.get()), c.opens);
        EXPECT_EQ(openers.Calls.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_TRUE(openers.Calls[0].startsWith(c.kind == 60 ? "EditTrigger" : "EditConstraint"))
                << openers.Calls[0].toStdString();
        }
    }

    // The explorer path of a primary key names its table.
    const QString path = GetObjectExplorerPath(db, "PK_ORDERS", ifobPrimary);
    EXPECT_EQ(path, "PK_ORDERS on ORDERS");
    EXPECT_EQ(GetObjectExplorerPath(db, "FK_ORDERS_CUSTOMER", ifobForeign),
              "FK_ORDERS_CUSTOMER on ORDERS");
    EXPECT_EQ(GetObjectExplorerPath(db, "NO_SUCH_KEY", ifobPrimary), "NO_SUCH_KEY");
}

// Each constraint kind on a live database: its model kind gives its explorer path, its
// node opens the constraint editor with its object group, and the group and the node
// kind name the same constraint type.
TEST_F(LiveExplorerWindow, ConstraintKindsAgreeFromPathToCommand)
{
    struct Case {
        int32_t Kind;
        TIFDBObject ModelKind;
        int32_t Group;
        TIFConstraintType Type;
        const char* Name;
        const char* Definition; // added to ORDERS; the primary key is there
    };
    const Case cases[] = {
        {nkPrimaryKey, ifobPrimary, ogPrimaryKeys, ibctPrimary, "PK_ORDERS", nullptr},
        {nkForeignKey, ifobForeign, ogForeignKeys, ibctForeign, "FK_ORDERS_CUSTOMER",
         "FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID)"},
        {nkUnique, ifobUnique, ogUniqueKeys, ibctUnique, "UQ_ORDERS_AMOUNT", "UNIQUE (AMOUNT)"},
        {nkCheck, ifobCheck, ogChecks, ibctCheck, "CK_ORDERS_AMOUNT", "CHECK (AMOUNT >= 0)"},
    };
    TIFDatabase* db = CreateDatabase("explorer_constraint_kinds");
    ASSERT_NE(db, nullptr);
    {
        IscTestDb server;
        ASSERT_TRUE(server.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        for (const Case& c : cases) {
            if (c.Definition) {
                ASSERT_TRUE(
                    server.exec(QStringLiteral("ALTER TABLE ORDERS ADD CONSTRAINT %1 %2")
                                    .arg(QLatin1String(c.Name), QLatin1String(c.Definition))))
                    << server.error().toStdString();
            }
        }
        server.detach();
    }
    QList<QVariant> groups;
    QStringList names;
    const TScopedCreator opener(creators::kEditConstraint, [&](TObjectRequest& request) -> QObject* {
        names << request.Name;
        groups << request.Kind;
        return nullptr;
    });
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ObjectTypeToNodeKind(c.ModelKind), c.Kind);
        EXPECT_EQ(ImageIndexToIFDBObj(c.Kind), c.ModelKind);
        EXPECT_EQ(GetObjectKindGroup(c.Kind), c.Group);
        EXPECT_EQ(GetObjectKindImage(c.Group), c.Kind);
        EXPECT_EQ(ConstraintTypeOfNode(c.Kind), c.Type);
        EXPECT_EQ(ConstraintKindToType(c.Group), c.Type);
        // The path of the constraint names its table; the node of that path opens it.
        const QString path = GetObjectExplorerPath(db, c.Name, c.ModelKind);
        EXPECT_EQ(path, QString::fromLatin1(c.Name) + " on ORDERS");
        std::unique_ptr<TExplorerObject> object = TExplorerObject::CreateNamed(db, path, c.Kind);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Name, c.Name);
        EXPECT_EQ(object->ParentName, "ORDERS");
        names.clear();
        groups.clear();
        EXPECT_TRUE(Explorer->EditExplorerObject(object.get()));
        ASSERT_EQ(groups.size(), 1);
        EXPECT_TRUE(names.first().contains(QLatin1String(c.Name))) << names.first().toStdString();
        EXPECT_EQ(groups.first().toInt(), c.Group);
        EXPECT_EQ(ConstraintKindToType(groups.first().toInt()), c.Type);
    }
}

TEST_F(LiveExplorerWindow, NewNamesAreOfferedFreeAndUpperCased)
{
    TIFDatabase* db = CreateDatabase("explorer_names");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected());
    auto* tables = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobTable));
    auto* constraints = db->GetTableConstraints("CUSTOMERS", false);
    ASSERT_TRUE(tables && constraints);
    QStringList asked;
    bool yes = true;
    NewObjectNameQuestion() = [&](const QString& text) {
        asked << text;
        return yes;
    };
    struct Case {
        const char* name;
        int32_t type;
        TMetaItemsCollection* collection;
        bool answer;
        bool upper;
        bool result;
        const char* expected;
        bool asks;
    };
    const Case cases[] = {
        {"ORDERS", ifobTable, tables, true, false, true, "ORDERS1", true},
        {"ORDERS", ifobTable, tables, false, false, false, "ORDERS", true},
        {"new_table", ifobTable, tables, true, true, true, "NEW_TABLE", false},
        {"new_table", ifobTable, tables, true, false, true, "new_table", false},
        // Constraint names are unique across the database's tables.
        {"PK_ORDERS", ifobPrimary, qobject_cast<TMetaItemsCollection*>(static_cast<QObject*>(constraints)),
         true, false, true, "PK_ORDERS1", true},
        {"", ifobTable, tables, true, false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        yes = c.answer;
        QString name = c.name;
        EXPECT_EQ(CheckNewObjectName(name, c.type, c.collection, nullptr, c.upper), c.result);
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
    }
    asked.clear();
    yes = true;
    QString name = "ORDERS";
    CheckNewObjectName(name, ifobTable, tables, nullptr, false);
    EXPECT_EQ(asked, QStringList{"Table named ORDERS already exists.\r\nGenerate the unique name "
                                 "automatically?"});
    NewObjectNameQuestion() = nullptr;
}

TEST_F(LiveExplorerWindow, TextFramesReadDraggedNodesThroughTheHooks)
{
    TIFDatabase* db = CreateDatabase("explorer_hooks");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected());
    InstallExplorerTextHooks();
    TcxTreeListNode* folder = Folder(db, 2);
    Explorer->EnsureNodeLoaded(folder);
    TcxTreeListNode* orders = Explorer->Tree().FindChildNode(folder, -1, "ORDERS");
    ASSERT_NE(orders, nullptr);
    QObject* dragged = ExplorerNode(orders);

    const TExplorerObjectInfo info = DescribeExplorerObject(dragged);
    EXPECT_EQ(info.Kind, 2);
    EXPECT_EQ(info.Name, "ORDERS");
    EXPECT_EQ(info.KindCaption, "Table");
    EXPECT_EQ(info.Database, db);
    EXPECT_EQ(DescribeExplorerObject(nullptr).Kind, -1);

    const uint32_t allowed = ExplorerObjectHooks().AllowedActions(dragged);
    for (int type : {istName, istSelect, istInsert, istUpdate, istDelete, istCreate, istDrop})
        EXPECT_TRUE(allowed & (1u << type)) << type;
    EXPECT_EQ(ExplorerObjectHooks().ObjectText(dragged, istDrop), "DROP TABLE ORDERS;");
    EXPECT_TRUE(ExplorerObjectHooks().ObjectText(dragged, istCreate).startsWith("CREATE TABLE ORDERS"))
        << ExplorerObjectHooks().ObjectText(dragged, istCreate).toStdString();
    EXPECT_EQ(ExplorerObjectHooks().WriteDDL(dragged, false),
              ExplorerObjectHooks().ObjectText(dragged, istCreate));
    // The data statements come from the server kind's templates.
    QString select;
    ASSERT_NE(GetServerKind(), nullptr);
    EXPECT_TRUE(GetServerKind()->GetObjectDDLEx(dragged, db, select, {}, {}, istSelect));
    EXPECT_TRUE(select.startsWith("SELECT")) << select.toStdString();

    // An editor's link locates the object in the tree.
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(db));
    ASSERT_TRUE(EditFrameHooks().LocateObject);
    SetExplorerWindow(Explorer.get());
    EditFrameHooks().LocateObject(db, "P_COUNT");
    ASSERT_NE(Explorer->MainTree()->FocusedNode(), nullptr);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "P_COUNT");
    EXPECT_TRUE(Explorer->LocateObject("owner.\"ORDERS\"", db));
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), orders);
    // A folder is loaded only while no background load of the database runs (the
    // procedures folder's may still go on after the first locate).
    QElapsedTimer loading;
    loading.start();
    while (Explorer->IsDatabaseBusy(db) && loading.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_TRUE(Explorer->LocateObject("tr_active", db));
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "TR_ACTIVE on CUSTOMERS");
    EXPECT_FALSE(Explorer->LocateObject("NO_SUCH_OBJECT", db));
    SetExplorerWindow(nullptr);
    RemoveExplorerTextHooks();
    EXPECT_FALSE(EditFrameHooks().LocateObject);
}

TEST_F(LiveExplorerWindow, DDLFrameShowsTheServersDefinitionOrWhyItCannot)
{
    TIFDatabase* db = CreateDatabase("explorer_ddl");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected());
    InstallExplorerTextHooks();
    InstallDDLFrameCreator();
    QWidget panel;
    new QVBoxLayout(&panel);
    TBaseDDLFrame* frame = nullptr;
    auto show = [&](int32_t kind, const char* name, bool refresh) {
        TcxTreeListNode* node = ObjectNode(db, kind, name);
        EXPECT_NE(node, nullptr) << name;
        TBaseDDLFrame::ShowObjectDDL(frame, Explorer.get(), &panel, false, refresh,
                                     node ? ExplorerNode(node) : nullptr);
        return frame ? frame->GetText() : QString();
    };

    struct Case {
        int32_t Kind;
        const char* Name;
        const char* Starts;
        const char* Holds;
    } cases[] = {
        {2, "ORDERS", "CREATE TABLE ORDERS", "AMOUNT"},
        {28, "V_ORDERS", "CREATE VIEW V_ORDERS", "FROM ORDERS"},
        {26, "P_COUNT", "", "P_COUNT"},
        {87, "E_BAD", "", "'bad'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = show(c.Kind, c.Name, true);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.Starts))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.Holds))) << text.toStdString();
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &panel);
    EXPECT_EQ(frame->frmEdit()->GetDatabase(), db);
    EXPECT_TRUE(frame->frmEdit()->ReadOnly());

    // Changes made elsewhere show once the object is read again, and an object dropped
    // elsewhere says so in the frame.
    ASSERT_TRUE(Servers[0]->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    ASSERT_TRUE(Servers[0]->exec("ALTER TABLE CUSTOMERS ADD PHONE VARCHAR(20)"));
    ASSERT_TRUE(Servers[0]->exec("DROP EXCEPTION E_BAD"));
    Servers[0]->detach();
    EXPECT_TRUE(show(2, "CUSTOMERS", true).contains("PHONE"));
    EXPECT_EQ(show(87, "E_BAD", true),
              "Can't refresh exception 'E_BAD'.\nItem 'E_BAD' is not found in collection.");
    delete frame;

    // The assistant shows a focused object in the frame, equal to the model's text, and the
    // text panel again for a folder. Tables show their DDL when the options say so.
    GetAppSettings()->GetDBExplorerOptions()->SetTableDetails(TBaseDBExplorerOptions::tdDDL);
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    ASSERT_EVENTUALLY(Explorer->AssistantFrame() != nullptr, 60000);
    // The object is read again in a worker; the text follows.
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    QString model;
    TMetaObject* table = FindExplorerMetaObject(CopyNodeObject(orders).get());
    ASSERT_NE(table, nullptr);
    table->GetDefinitionText(model);
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(Explorer->AssistantFrame()->GetText(), model);
    EXPECT_FALSE(Explorer->AssistantFrame()->isHidden());
    EXPECT_TRUE(Explorer->Assistant()->isHidden());
    Explorer->SelectNode(Folder(db, 2));
    ASSERT_EVENTUALLY(Explorer->AssistantFrame() == nullptr, 60000);
    EXPECT_FALSE(Explorer->Assistant()->isHidden());

    // A focus change waits on no server round trip: the model's text shows at once, the
    // read from the server runs in a worker, and what changed elsewhere follows.
    ASSERT_TRUE(Servers[0]->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    ASSERT_TRUE(Servers[0]->exec("ALTER TABLE ORDERS ADD NOTE VARCHAR(20)"));
    Servers[0]->detach();
    Explorer->SelectNode(orders);
    Explorer->ChangeTimerTimer();
    ASSERT_NE(Explorer->AssistantFrame(), nullptr);
    EXPECT_TRUE(Explorer->IsDatabaseBusy(db)) << "the object was read on the GUI thread";
    EXPECT_FALSE(Explorer->AssistantFrame()->GetText().contains("NOTE"));
    ASSERT_EVENTUALLY(Explorer->AssistantFrame() && Explorer->AssistantFrame()->GetText().contains("NOTE"), 60000);
    EXPECT_FALSE(Explorer->IsDatabaseBusy(db));

    // While a dialog works on the model, nothing changes it in the background.
    {
        QDialog modal;
        modal.setModal(true);
        modal.show();
        ASSERT_EVENTUALLY(QApplication::activeModalWidget() == &modal, 60000);
        Explorer->ChangeTimerTimer();
        ASSERT_NE(Explorer->AssistantFrame(), nullptr);
        EXPECT_FALSE(Explorer->IsDatabaseBusy(db)) << "the object was read while a modal dialog was open";
    }

    // An editor's compile renews the focused node: the assistant shows the new text.
    Explorer->ChangeTimerTimer();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    ASSERT_TRUE(Servers[0]->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    ASSERT_TRUE(Servers[0]->exec("ALTER TABLE ORDERS ADD SHIPPED DATE"));
    Servers[0]->detach();
    table->Refresh();
    EXPECT_FALSE(Explorer->AssistantFrame()->GetText().contains("SHIPPED"));
    Explorer->RefreshObjectNode("ORDERS", GetObjectKindGroup(2), db);
    ASSERT_EVENTUALLY(Explorer->AssistantFrame() && Explorer->AssistantFrame()->GetText().contains("SHIPPED"), 60000);
    // The model's text shows at once; the read from the server that follows ends too.
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);

    UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
    RemoveExplorerTextHooks();
}

TEST_F(LiveExplorerWindow, TheAssistantReadsOnAPrivateCopyAndTakesTheResultOver)
{
    TIFDatabase* db = CreateDatabase("explorer_fresh");
    ASSERT_NE(db, nullptr);
    ConnectWithDDLAssistant(db);
    ASSERT_FALSE(HasFatalFailure());
    auto outside = [&](const char* statement) {
        ASSERT_TRUE(Servers[0]->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        ASSERT_TRUE(Servers[0]->exec(statement));
        Servers[0]->detach();
    };
    auto fieldCount = [&](const char* table) {
        TcxTreeListNode* node = ObjectNode(db, 2, table);
        TMetaObject* object = node ? FindExplorerMetaObject(CopyNodeObject(node).get()) : nullptr;
        QString text;
        if (object)
            object->GetDefinitionText(text);
        return text;
    };
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    Explorer->ChangeTimerTimer();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);

    // While the read runs the shared object stays as it was; it takes the result over once
    // the answer is back on this thread.
    outside("ALTER TABLE ORDERS ADD NOTE VARCHAR(20)");
    Explorer->ChangeTimerTimer();
    ASSERT_TRUE(Explorer->IsDatabaseBusy(db));
    QThread::msleep(300);
    EXPECT_FALSE(fieldCount("ORDERS").contains("NOTE"));
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    EXPECT_TRUE(fieldCount("ORDERS").contains("NOTE"));
    EXPECT_TRUE(Explorer->AssistantFrame()->GetText().contains("NOTE"));

    // A worker that reads the model (a window's, under the database's lock) keeps the fresh
    // copy out of the shared object until it is done; this thread does not wait meanwhile.
    outside("ALTER TABLE ORDERS ADD HELD_NOTE VARCHAR(5)");
    QSemaphore locked, unlock;
    std::thread holder([&] {
        const std::lock_guard<std::recursive_mutex> model(ModelLock(db));
        locked.release();
        unlock.acquire();
    });
    locked.acquire();
    Explorer->ChangeTimerTimer();
    ASSERT_TRUE(Explorer->IsDatabaseBusy(db));
    TAssistantReader* reader = Explorer->AssistantView()->Reader();
    QSemaphore readEnded;
    reader->RunInReader([&] { readEnded.release(); });
    while (!readEnded.tryAcquire())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The answer is queued before the work that followed it: delivered now, it waits.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    EXPECT_TRUE(Explorer->IsDatabaseBusy(db));
    EXPECT_FALSE(fieldCount("ORDERS").contains("HELD_NOTE"));
    unlock.release();
    holder.join();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    EXPECT_TRUE(fieldCount("ORDERS").contains("HELD_NOTE"));

    // A late answer is dropped: the focus moved on before it came.
    outside("ALTER TABLE ORDERS ADD LATE_COLUMN INTEGER");
    Explorer->ChangeTimerTimer();
    ASSERT_TRUE(Explorer->IsDatabaseBusy(db));
    Explorer->SelectNode(ObjectNode(db, 2, "CUSTOMERS"));
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    EXPECT_FALSE(fieldCount("ORDERS").contains("LATE_COLUMN"));
    ASSERT_EVENTUALLY(Explorer->AssistantFrame() && Explorer->AssistantFrame()->GetText().contains("CUSTOMERS"), 60000);
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);

    // A view dropped outside: the fresh read finds it gone, its node goes with the box, and
    // the pane keeps what it showed.
    outside("DROP VIEW V_ORDERS");
    Infos.clear();
    Explorer->SelectNode(ObjectNode(db, 28, "V_ORDERS"));
    Explorer->ChangeTimerTimer();
    const QString before = Explorer->AssistantFrame()->GetText();
    EXPECT_TRUE(before.startsWith("CREATE VIEW V_ORDERS")) << "the model's text shows at once";
    ASSERT_EVENTUALLY(!Infos.isEmpty(), 60000);
    EXPECT_TRUE(Infos.front().startsWith("View 'V_ORDERS' is unavailable in the database.")) << Infos.front().toStdString();
    EXPECT_EQ(ObjectNode(db, 28, "V_ORDERS"), nullptr);
    EXPECT_EQ(Explorer->AssistantFrame()->GetText(), before);
    // Each database is read through one private copy.
    EXPECT_EQ(Explorer->AssistantView()->Reader()->CopiesMade(), 1);

    // A disconnect lets the private attachment go.
    Explorer->DisconnectDatabase(db);
    ASSERT_FALSE(db->GetConnected());
    UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
    RemoveExplorerTextHooks();
}

// The attachments drop (the server died, the network went down) before the assistant reads
// an object again: the read fails, and the object is neither reported unavailable nor taken
// out of the tree.
TEST_F(LiveExplorerWindow, AnObjectReadOverALostConnectionIsNotReportedUnavailable)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase* db = CreateDatabase("explorer_lost");
    ASSERT_NE(db, nullptr);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    ConnectWithDDLAssistant(db);
    ASSERT_FALSE(HasFatalFailure());
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    Explorer->ChangeTimerTimer();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    ASSERT_EQ(Explorer->AssistantView()->Reader()->CopiesMade(), 1);
    ASSERT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();

    struct TCase {
        int32_t Kind;
        const char* Name;
    };
    for (const TCase& c : {TCase{2, "CUSTOMERS"}, TCase{28, "V_ORDERS"}}) {
        SCOPED_TRACE(c.Name);
        TcxTreeListNode* node = ObjectNode(db, c.Kind, c.Name);
        ASSERT_NE(node, nullptr);
        proxy.DropConnections();
        Explorer->SelectNode(node);
        Explorer->ChangeTimerTimer();
        ASSERT_TRUE(Explorer->IsDatabaseBusy(db)) << "the read started";
        ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
        EXPECT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();
        EXPECT_NE(Explorer->Tree().FindChildNode(Folder(db, c.Kind), -1, c.Name), nullptr);
    }
    UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
    RemoveExplorerTextHooks();
}

// The attachment drops before a folder's full refresh: the read fails, and the model's
// collection keeps its objects as the tree keeps their nodes (nothing is emptied first).
TEST_F(LiveExplorerWindow, AFullRefreshOverALostConnectionKeepsTheModelsObjects)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase* db = CreateDatabase("explorer_lost_refresh");
    ASSERT_NE(db, nullptr);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    ASSERT_TRUE(db->RefreshOnConnect) << "the folders are read in full";
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    db->GetFIBDatabase()->SetWaitForRestoreConnect(200);
    for (const int32_t kind : {int32_t(nkTable), int32_t(nkView)}) {
        SCOPED_TRACE(kind);
        const int32_t group = GetObjectKindGroup(kind);
        TRefreshableMetaCollection* collection = GetIFServer()->GetAnyCollection(group, db, false);
        ASSERT_NE(collection, nullptr);
        QStringList names;
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (auto* item = qobject_cast<TMetaNamedItem*>(collection->GetItem(i)))
                names << QString::fromUtf8(item->GetName());
        ASSERT_FALSE(names.isEmpty());
        const QStringList nodes = Captions(Explorer->MainTree(), Folder(db, kind));
        proxy.DropConnections();
        ASSERT_EVENTUALLY(proxy.Open() == 0, 60000);
        BoxErrors.clear();
        Explorer->RefreshKindFolder(group, db, true, true);
        ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
        QStringList kept;
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (auto* item = qobject_cast<TMetaNamedItem*>(collection->GetItem(i)))
                kept << QString::fromUtf8(item->GetName());
        EXPECT_EQ(kept.join(' ').toStdString(), names.join(' ').toStdString());
        EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, kind)), nodes);
        EXPECT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();
        ASSERT_EVENTUALLY(!db->IsConnectionLost(), 60000);
    }
}

// The attachment drops before a table or a view is opened from the tree: the open says
// that the connection was lost, the object is neither reported unavailable nor taken out
// of the tree, and once the connection is restored the same node opens its editor.
TEST_F(LiveExplorerWindow, OpeningAnObjectOverALostConnectionNamesTheLossAndKeepsTheTree)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase* db = CreateDatabase("explorer_lost_open");
    ASSERT_NE(db, nullptr);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    TRecordedOpeners openers({"EditTable", "EditView"});
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    TpFIBDatabase* fib = db->GetFIBDatabase();
    ASSERT_NE(fib, nullptr);
    fib->SetWaitForRestoreConnect(200);
    struct TCase {
        int32_t Kind;
        const char* Name;
        const char* Call;
    };
    for (const TCase& c : {TCase{2, "ORDERS", "EditTable ORDERS"}, TCase{28, "V_ORDERS", "EditView V_ORDERS"}}) {
        SCOPED_TRACE(c.Name);
        TcxTreeListNode* node = ObjectNode(db, c.Kind, c.Name);
        ASSERT_NE(node, nullptr);
        const QStringList before = Captions(Explorer->MainTree(), Folder(db, c.Kind));
        // The names of the kind are read again at the open, over the dropped attachment.
        proxy.DropConnections();
        ASSERT_EVENTUALLY(proxy.Open() == 0, 60000);
        openers.Calls.clear();
        BoxErrors.clear();
        Explorer->OpenNodeObject(node);
        EXPECT_TRUE(openers.Calls.isEmpty());
        EXPECT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();
        ASSERT_EQ(BoxErrors.size(), 1) << AllErrors().join(" | ").toStdString();
        EXPECT_TRUE(BoxErrors[0].startsWith("The connection to the server was lost.")) << BoxErrors[0].toStdString();
        EXPECT_TRUE(BoxErrors[0].contains(c.Name)) << BoxErrors[0].toStdString();
        EXPECT_EQ(Explorer->Tree().FindChildNode(Folder(db, c.Kind), -1, c.Name), node);
        EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, c.Kind)), before);
        // The connection comes back by itself; the node opens its editor then.
        ASSERT_EVENTUALLY(!db->IsConnectionLost(), 60000);
        BoxErrors.clear();
        Explorer->OpenNodeObject(node);
        EXPECT_EQ(openers.Calls, QStringList{c.Call}) << AllErrors().join(" | ").toStdString();
        EXPECT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();
    }
}

// Opening objects from the tree while the server stops answering (the proxy forwards
// nothing, its sockets open): what the open reads again (the kind's names, a table's
// columns) waits in a worker while a timer on the window's thread keeps firing, no client
// call is made on that thread meanwhile, and the editor opens once the server answers.
TEST_F(LiveExplorerWindow, OpeningAnObjectOnASilentServerKeepsTheWindowAnswering)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase* db = CreateDatabase("explorer_silent_open");
    ASSERT_NE(db, nullptr);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    GetAppSettings()->GetDBExplorerOptions()->ExpandBranches = TIBDBExplorerOptions::ebTables;
    TRecordedOpeners openers(
        {"EditTable", "EditView", "EditColumn", "EditIndex", "EditConstraint", "EditTrigger"});
    TFIBServerCallGuard::Arm(true);
    const auto disarm = qScopeGuard([] {
        TFIBServerCallGuard::SetServerSilent(false);
        TFIBServerCallGuard::Arm(false);
        TFIBServerCallGuard::TakeCalls();
    });
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    TExplorerTree& tree = Explorer->Tree();
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    TcxTreeListNode* fields = tree.FindChildNode(orders, 43, {});
    TcxTreeListNode* indices = tree.FindChildNode(orders, 44, {});
    ASSERT_TRUE(fields && indices);
    struct TCase {
        TcxTreeListNode* Node;
        QString Call;
        // The open reads from the server each time (a kind's names); a sub-object's list
        // read with its table may still be fresh.
        bool Reads;
        // Instead of the node's open: by name, as other windows open and locate objects.
        std::function<void()> Open;
    };
    TcxTreeListNode* view = ObjectNode(db, 28, "V_ORDERS");
    const TCase cases[] = {
        {orders, "EditTable ORDERS", true, {}},
        {view, "EditView V_ORDERS", true, {}},
        {tree.FindChildNode(fields, -1, "AMOUNT"), "EditColumn AMOUNT ORDERS", false, {}},
        {tree.FindChildNode(indices, -1, "IX_AMOUNT"), "EditIndex IX_AMOUNT ORDERS", false, {}},
        {orders, "EditTable ORDERS", false,
         [&] { Explorer->OpenObjectByName("OWNER.ORDERS", db); }},
        {view, {}, false, [&] { EXPECT_TRUE(Explorer->LocateObject("V_ORDERS", db)); }},
    };
    TFIBServerCallGuard::TakeCalls();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Call.toStdString());
        ASSERT_NE(c.Node, nullptr);
        openers.Calls.clear();
        proxy.SetForwarding(false);
        TFIBServerCallGuard::SetServerSilent(true);
        // The network comes back from the window's own timer once it has fired a few times
        // while the open still waited; should the window's thread block in a call instead,
        // the rescue brings the network back so that the test fails rather than hangs.
        bool opening = true;
        bool answeredWhileOpening = false;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (++ticks != 5)
                return;
            answeredWhileOpening = opening;
            TFIBServerCallGuard::SetServerSilent(false);
            proxy.SetForwarding(true);
        });
        ticker.start(100);
        std::atomic<bool> ended{false};
        std::thread rescue([&] {
            for (int i = 0; i < 300 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            proxy.SetForwarding(true);
        });
        if (c.Open)
            c.Open();
        else
            Explorer->OpenNodeObject(c.Node);
        opening = false;
        ended = true;
        rescue.join();
        ticker.stop();
        TFIBServerCallGuard::SetServerSilent(false);
        proxy.SetForwarding(true);
        const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
        EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
        if (c.Reads) {
            EXPECT_TRUE(answeredWhileOpening) << "the open did not wait for the server in a worker";
        }
        EXPECT_EQ(openers.Calls, c.Call.isEmpty() ? QStringList() : QStringList{c.Call})
            << AllErrors().join(" | ").toStdString();
        EXPECT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();
    }
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), view) << "the located view is not focused";
    // The focus going from node to node meanwhile makes no call on the window's thread either.
    proxy.SetForwarding(false);
    TFIBServerCallGuard::SetServerSilent(true);
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        for (int i = 0; i < 300 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    for (const TCase& c : cases) {
        Explorer->SelectNode(c.Node);
        Explorer->ChangeTimerTimer();
        QTest::qWait(50);
    }
    TFIBServerCallGuard::SetServerSilent(false);
    ended = true;
    rescue.join();
    proxy.SetForwarding(true);
    const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
    EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
}

// Commands on objects while the server stops answering and the kinds' names are due to be
// read again: a focus change reads nothing, and what a command reads again
// (the names before a drop, a kind's folder to locate a name in) waits in a worker while a
// timer on the window's thread keeps firing; no client call is made on that thread.
TEST_F(LiveExplorerWindow, CommandsOnStaleNamesOfASilentServerKeepTheWindowAnswering)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase* db = CreateDatabase("explorer_silent_stale");
    ASSERT_NE(db, nullptr);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    // The folders are read when opened.
    db->RefreshOnConnect = false;
    TFIBServerCallGuard::Arm(true);
    const auto restore = qScopeGuard([] {
        TFIBServerCallGuard::SetServerSilent(false);
        TFIBServerCallGuard::Arm(false);
        TFIBServerCallGuard::TakeCalls();
        CompileExecutorHook() = nullptr;
    });
    ConnectWithDDLAssistant(db);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    TcxTreeListNode* orders = ObjectNode(db, nkTable, "ORDERS");
    ASSERT_NE(orders, nullptr);
    TcxTreeListNode* view = ObjectNode(db, nkView, "V_ORDERS");
    ASSERT_NE(view, nullptr);
    TcxTreeListNode* exceptions = Folder(db, nkException);
    ASSERT_NE(exceptions, nullptr);
    ASSERT_EQ(exceptions->Count(), 0) << "the exceptions' folder is read on demand";
    // The drop's statements run in a worker, as the compile dialog runs them.
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t, int32_t, bool) {
        QStringList texts;
        for (int64_t i = 0; i < sequence->Count(); ++i)
            texts << sequence->GetItem(i)->GetSQLText().trimmed();
        return RunServerWork([&] {
            for (const QString& text : texts)
                db->GetFIBDatabase()->ExecuteImmediate(text);
        });
    };
    // The names read is due again (as after a refresh that was stopped), the nodes stay.
    for (const int32_t kind : {int32_t(nkTable), int32_t(nkView)})
        GetIFServer()->GetAnyCollection(GetObjectKindGroup(kind), db, false)->SetRefreshed(false);
    auto outside = [&](const QString& sql) {
        IscTestDb probe;
        EXPECT_TRUE(probe.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        QList<QStringList> rows;
        EXPECT_TRUE(probe.query(sql, &rows)) << probe.error().toStdString();
        probe.detach();
        return rows.value(0).value(0).toInt();
    };
    struct TCase {
        const char* Name;
        // The command reads from the server (it must wait in a worker); otherwise it reads
        // nothing at all.
        bool Reads;
        std::function<void()> Run;
        std::function<void()> Check;
    };
    const TCase cases[] = {
        {"focus on a table", false,
         [&] {
             Explorer->SelectNode(orders);
             Explorer->ChangeTimerTimer();
         },
         [&] { EXPECT_TRUE(Explorer->AssistantFrame()->GetText().startsWith("CREATE TABLE ORDERS")); }},
        {"split the captions of sub-objects", false,
         [&] {
             // The model's own lists of tables and views are due too.
             for (const TIFDBObject kind : {ifobTable, ifobView}) {
                 auto* names = qobject_cast<TRefreshableMetaCollection*>(IFObjectCollection(db, kind));
                 ASSERT_NE(names, nullptr);
                 names->SetRefreshed(false);
                 ASSERT_TRUE(names->NamesReadDue());
             }
             EXPECT_EQ(GetIFServer()->SplitCaption(db, nkTrigger, "T on ORDERS", false).ParentKind, 2);
             EXPECT_EQ(GetIFServer()->SplitCaption(db, nkField, "ID on V_ORDERS", false).ParentKind, 28);
         },
         [] {}},
        {"drop a view", true,
         [&] { EXPECT_EQ(Explorer->DropObjects({view}), 1) << AllErrors().join(" | ").toStdString(); },
         [&] {
             EXPECT_EQ(outside("select count(*) from rdb$relations where rdb$relation_name = 'V_ORDERS'"), 0);
             EXPECT_EQ(Explorer->Tree().FindChildNode(Folder(db, nkView), -1, "V_ORDERS"), nullptr);
         }},
        {"locate a name in a folder not read", true, [&] { EXPECT_TRUE(Explorer->LocateObject("E_BAD", db)); },
         [&] {
             ASSERT_NE(Explorer->MainTree()->FocusedNode(), nullptr);
             EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "E_BAD");
         }},
    };
    TFIBServerCallGuard::TakeCalls();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        proxy.SetForwarding(false);
        TFIBServerCallGuard::SetServerSilent(true);
        // The network comes back from the window's own timer after a few ticks; should the
        // window's thread block in a call instead, the rescue brings it back.
        bool running = true;
        bool answeredWhileRunning = false;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (++ticks != 5)
                return;
            answeredWhileRunning = running;
            TFIBServerCallGuard::SetServerSilent(false);
            proxy.SetForwarding(true);
        });
        ticker.start(100);
        std::atomic<bool> ended{false};
        std::thread rescue([&] {
            for (int i = 0; i < 300 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            proxy.SetForwarding(true);
        });
        c.Run();
        running = false;
        if (!c.Reads)
            QTest::qWait(50);
        ended = true;
        rescue.join();
        ticker.stop();
        TFIBServerCallGuard::SetServerSilent(false);
        proxy.SetForwarding(true);
        const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
        EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
        if (c.Reads) {
            EXPECT_TRUE(answeredWhileRunning) << "the command did not wait for the server in a worker";
        }
        ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
        c.Check();
        EXPECT_TRUE(Infos.isEmpty()) << Infos.join(" | ").toStdString();
    }
    UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
    RemoveExplorerTextHooks();
}

// Refresh of a database whose server stops answering: the window's events go on while the
// first kind's read waits, and one Cancel ends the whole refresh (no next kind is read); the
// folders keep their objects.
TEST_F(LiveExplorerWindow, OneCancelEndsARefreshOnASilentServer)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFDatabase* db = CreateDatabase("explorer_silent_refresh");
    ASSERT_NE(db, nullptr);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    ASSERT_NE(ObjectNode(db, 2, "ORDERS"), nullptr);
    const QStringList tables = Captions(Explorer->MainTree(), Folder(db, 2));
    const QStringList views = Captions(Explorer->MainTree(), Folder(db, 28));
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(db));
    // The waits of the refresh, with the one showing now.
    struct TLiveWait : IExplorerWait {
        TLiveWait(IExplorerWait** live, QStringList* texts, const QString& text) : Live(live)
        {
            texts->append(text);
            *Live = this;
        }
        ~TLiveWait() override
        {
            if (*Live == this)
                *Live = nullptr;
        }
        void SetText(const QString&) override {}
        IExplorerWait** Live;
    };
    IExplorerWait* showing = nullptr;
    QStringList waits;
    ExplorerWaitFactory() = [&](QWidget*, const QString& text) -> std::unique_ptr<IExplorerWait> {
        return std::make_unique<TLiveWait>(&showing, &waits, text);
    };
    proxy.SetForwarding(false);
    // Should a Cancel not end the refresh, the server answers after 20 s, so the test fails
    // instead of hanging.
    std::thread rescue([&proxy] {
        for (int i = 0; i < 200 && !proxy.Forwarding(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        proxy.SetForwarding(true);
    });
    int ticks = 0;
    int cancels = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // A wait showing a few ticks is cancelled.
        if (showing && showing->OnCancel && ticks >= 3) {
            ++cancels;
            const std::function<void()> cancel = showing->OnCancel;
            showing = nullptr;
            cancel();
        }
    });
    ticker.start(100);
    Explorer->RefreshFocused();
    ticker.stop();
    ExplorerWaitFactory() = nullptr;
    proxy.SetForwarding(true);
    rescue.join();
    EXPECT_GE(ticks, 3) << "the event loop stood still";
    EXPECT_EQ(cancels, 1) << waits.join(" | ").toStdString();
    EXPECT_EQ(waits.size(), 1) << waits.join(" | ").toStdString();
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, 2)), tables);
    EXPECT_EQ(Captions(Explorer->MainTree(), Folder(db, 28)), views);
    // The read that was cancelled ends once the server answers; the database is free again.
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    EXPECT_TRUE(db->GetConnected());
}

// Opening a folder or an object whose contents were not read yet, on a server that stopped
// answering: the window's waiting frame offers Cancel, and a click on it ends the read within
// the cancel bound; the node shows nothing it did not read.
TEST_F(LiveExplorerWindow, CancelEndsOpeningAFolderOrAnObjectOnASilentServer)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    struct Case {
        const char* alias;
        bool object;
    } cases[] = {{"explorer_silent_folder", false}, {"explorer_silent_object", true}};
    std::vector<TIFDatabase*> dbs;
    for (const Case& c : cases) {
        TIFDatabase* db = CreateDatabase(c.alias);
        ASSERT_NE(db, nullptr);
        db->RefreshOnConnect = false;
        db->SetHost("127.0.0.1");
        db->SetPort(QByteArray::number(proxy.Port()));
        dbs.push_back(db);
    }
    // The shell's own waiting frame, with its Cancel button.
    ExplorerWaitFactory() = nullptr;
    MakeExplorer();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.alias);
        TIFDatabase* db = dbs[i];
        ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true))
            << AllErrors().join('\n').toStdString();
        TcxTreeListNode* node = Folder(db, 2);
        ASSERT_NE(node, nullptr);
        if (c.object) {
            node->SetExpanded(true);
            ASSERT_EQ(Captions(Explorer->MainTree(), node), (QStringList{"CUSTOMERS", "ORDERS"}));
            node = node->Items(1);
        }
        ASSERT_TRUE(IsNodeUnloaded(node));

        // The click itself shows that the window answers while the read waits.
        const qint64 afterCancel = RunSilentAndCancel(proxy, QStringLiteral("frmWaiting"),
                                                      [&] { node->SetExpanded(true); });
        ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        // The bound and a margin for a loaded machine.
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        EXPECT_EQ(node->Count(), 0) << Captions(Explorer->MainTree(), node).join('|').toStdString();
        ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    }
}

// A connected registration freed while one of its objects is focused: its nodes go, and the
// focus moving off them does not read the commands' state from the object being freed.
TEST_F(LiveExplorerWindow, FreeingARegistrationWithAFocusedObjectTakesItsNodes)
{
    TIFDatabase* db = CreateDatabase("explorer_freed");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    Explorer->UpdateActions();
    ASSERT_TRUE(Explorer->aDisconnectFromDB->isEnabled());
    db->Disconnect();
    Created.removeAll(db);
    delete db;
    QCoreApplication::processEvents();
    EXPECT_EQ(Explorer->Tree().FindDatabaseNode(db), nullptr);
    EXPECT_FALSE(Explorer->aDisconnectFromDB->isEnabled());
}

TEST_F(LiveExplorerWindow, ClosingTheExplorerRightAfterADisconnectReleasesTheAssistantsAttachment)
{
    TIFDatabase* db = CreateDatabase("explorer_release");
    ASSERT_NE(db, nullptr);
    ConnectWithDDLAssistant(db);
    ASSERT_FALSE(HasFatalFailure());
    // The user attachments of the file other than the counting one.
    auto others = [&] {
        IscTestDb counter;
        QList<QStringList> rows;
        if (!counter.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))) ||
            !counter.query("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                           "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION", &rows))
            ADD_FAILURE() << counter.error().toStdString();
        counter.detach();
        return rows.isEmpty() ? -1 : rows.front().value(0).toInt();
    };
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    Explorer->ChangeTimerTimer();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    TAssistantReader* reader = Explorer->AssistantView()->Reader();
    ASSERT_EQ(reader->CopiesMade(), 1);
    EXPECT_EQ(others(), 2) << "the explorer's attachment and the assistant's private one";

    // The disconnect queues the private copy's release behind other work of the reading
    // thread; the explorer goes while that work still runs.
    QSemaphore started, gate;
    reader->RunInReader([&] {
        started.release();
        gate.acquire();
    });
    started.acquire();
    Explorer->DisconnectDatabase(db);
    ASSERT_FALSE(db->GetConnected());
    EXPECT_EQ(reader->CopiesHeld(), 1);
    // The other work ends once the explorer's close waits for the thread.
    QMetaObject::invokeMethod(qApp, [&] { gate.release(); }, Qt::QueuedConnection);
    Explorer.reset();
    EXPECT_EQ(others(), 0);
    UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
    RemoveExplorerTextHooks();
}

// A database disconnected and freed while the assistant reads one of its objects: the private
// copy goes when the read ends, and nothing touches the freed database then.
TEST_F(LiveExplorerWindow, ADatabaseFreedDuringAnAssistantReadIsNotTouchedAfterwards)
{
    TIFDatabase* db = CreateDatabase("explorer_freed");
    ASSERT_NE(db, nullptr);
    ConnectWithDDLAssistant(db);
    ASSERT_FALSE(HasFatalFailure());
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    Explorer->ChangeTimerTimer();
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    TAssistantReader* reader = Explorer->AssistantView()->Reader();
    ASSERT_EQ(reader->CopiesHeld(), 1);
    ASSERT_FALSE(reader->IsReading());

    // The next read waits in the reading thread behind other work.
    QSemaphore started, gate;
    reader->RunInReader([&] {
        started.release();
        gate.acquire();
    });
    started.acquire();
    TcxTreeListNode* customer = ObjectNode(db, 2, "CUSTOMERS");
    ASSERT_NE(customer, nullptr);
    Explorer->SelectNode(customer);
    Explorer->ChangeTimerTimer();
    ASSERT_TRUE(reader->IsReading());
    db->Disconnect();
    Created.removeAll(db);
    delete db;
    gate.release();
    ASSERT_EVENTUALLY(!reader->IsReading(), 60000);
    ASSERT_EVENTUALLY(reader->CopiesHeld() == 0, 60000);
}

TEST_F(LiveExplorerWindow, TasksRunWhereTheirToolOrTheCompileExecutorExists)
{
    TIFDatabase* db = CreateDatabase("explorer_tasks");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected());
    TcxTreeListNode* folder = Folder(db, 60);
    Explorer->EnsureNodeLoaded(folder);
    TcxTreeListNode* trigger = Explorer->Tree().FindChildNode(folder, -1, "TR_ORDERS on ORDERS");
    ASSERT_NE(trigger, nullptr);
    Explorer->SelectNode(trigger);
    QMenu tasks;
    auto item = [&](const char* action) { return tasks.findChild<QAction*>(action); };

    // Without the compile executor a model change would not reach the server: disabled.
    Explorer->FillTasksMenu(&tasks);
    ASSERT_NE(item("aActivateTrigger"), nullptr);
    EXPECT_EQ(item("aActivateTrigger")->text(), "Set Trigger Active");
    EXPECT_FALSE(item("aActivateTrigger")->isEnabled());
    // Tools of other libraries show once their creator is there.
    EXPECT_EQ(item("aDebug"), nullptr);

    // An executor that runs the statements on the attachment, and a stub dependency tree.
    QStringList ran;
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t,
                                int32_t, bool) {
        for (int64_t i = 0; i < sequence->Count(); ++i) {
            ran << sequence->GetItem(i)->GetSQLText().trimmed();
            db->GetFIBDatabase()->ExecuteImmediate(sequence->GetItem(i)->GetSQLText());
        }
        return true;
    };
    TRecordedOpeners openers({"DebugWindow"});
    Explorer->FillTasksMenu(&tasks);
    ASSERT_TRUE(item("aActivateTrigger") && item("aDebug"));
    EXPECT_TRUE(item("aActivateTrigger")->isEnabled());
    EXPECT_TRUE(item("aDebug")->isEnabled());
    item("aDebug")->trigger();
    EXPECT_EQ(openers.Calls, QStringList{"DebugWindow TR_ORDERS on ORDERS"});
    item("aActivateTrigger")->trigger();
    CompileExecutorHook() = nullptr;
    EXPECT_FALSE(ran.isEmpty());
    IscTestDb probe;
    ASSERT_TRUE(probe.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    QList<QStringList> rows;
    ASSERT_TRUE(probe.query("select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                            "'TR_ORDERS'",
                            &rows));
    probe.detach();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toInt(), 0) << ran.join('\n').toStdString();
}

namespace {

// While a folder loads in the background, another window shows one of the folder's objects
// (a DDL frame): it says that the objects are being read, and never touches the objects the
// worker changes (which crashed, or found the object gone: "Item ... is not found").
TEST_F(LiveExplorerWindow, AnObjectShownWhileItsFolderLoadsWaitsForTheLoad)
{
    TIFDatabase* db = CreateDatabase("explorer_race");
    ASSERT_NE(db, nullptr);
    // Enough tables that the folder's load takes a while.
    ASSERT_TRUE(Servers.back()->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    ASSERT_TRUE(Servers.back()->exec(
        "execute block as declare i integer = 0; begin while (i < 150) do begin "
        "execute statement 'create table T_' || i || ' (ID integer not null primary key, NAME varchar(20))'; "
        "i = i + 1; end end"))
        << Servers.back()->error().toStdString();
    Servers.back()->detach();
    MakeExplorer();
    ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true)) << AllErrors().join('\n').toStdString();
    InstallExplorerTextHooks();
    InstallDDLFrameCreator();
    QWidget panel;
    new QVBoxLayout(&panel);
    TBaseDDLFrame* frame = nullptr;
    ASSERT_NE(ObjectNode(db, 2, "ORDERS"), nullptr);
    QStringList texts;
    int reads = 0;
    QTimer reader;
    reader.setInterval(1);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (!Explorer->IsDatabaseBusy(db))
            return;
        TcxTreeListNode* orders = Explorer->Tree().FindChildNode(Folder(db, 2), -1, "ORDERS");
        if (!orders)
            return;
        ++reads;
        TBaseDDLFrame::ShowObjectDDL(frame, Explorer.get(), &panel, false, true, ExplorerNode(orders));
        texts << (frame ? frame->GetText() : QString());
    });
    reader.start();
    for (int round = 0; round < 3; ++round)
        Explorer->RefreshObjects(ogTables, db, true, true, true, true);
    reader.stop();
    EXPECT_GT(reads, 0);
    for (const QString& text : texts)
        EXPECT_TRUE(text.contains("being read from the server")) << text.toStdString();
    // Once loaded, the object shows.
    ASSERT_FALSE(Explorer->IsDatabaseBusy(db));
    TBaseDDLFrame::ShowObjectDDL(frame, Explorer.get(), &panel, false, true,
                                 ExplorerNode(Explorer->Tree().FindChildNode(Folder(db, 2), -1, "ORDERS")));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetText().startsWith("CREATE TABLE ORDERS")) << frame->GetText().toStdString();
    delete frame;
}

} // namespace

// What an editor tells the explorer after a save, on a connected database: a new object's
// node appears (selected) in its loaded folder, a changed one is captioned again, a renamed
// one loses its old node; the selection follows an editor's object.
TEST_F(LiveExplorerWindow, EditorsAddRefreshRemoveAndSelectObjectNodes)
{
    TIFDatabase* db = CreateDatabase("explorer_nodes");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    QElapsedTimer loading;
    loading.start();
    while (Explorer->IsDatabaseBusy(db) && loading.elapsed() < 60000)
        QTest::qWait(20);
    const int32_t group = GetObjectKindGroup(nkGenerator);
    TcxTreeListNode* orders = ObjectNode(db, nkGenerator, "GEN_ORDERS");
    ASSERT_NE(orders, nullptr);
    TcxTreeListNode* folder = Folder(db, nkGenerator);
    const int before = folder->Count();

    // The editor saved GEN_NEW: the model's names hold it, the explorer shows it.
    auto* generators = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobGenerator));
    ASSERT_NE(generators, nullptr);
    generators->Add()->SetName("GEN_NEW");
    Explorer->AddObjectNode("GEN_NEW", group, db);
    TcxTreeListNode* added = Explorer->Tree().FindChildNode(folder, -1, "GEN_NEW");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(folder->Count(), before + 1);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), added);
    EXPECT_TRUE(added->isSelected());
    Explorer->AddObjectNode("GEN_NEW", group, db);
    EXPECT_EQ(folder->Count(), before + 1);

    Explorer->RefreshObjectNode("GEN_NEW", group, db);
    EXPECT_EQ(Explorer->Tree().FindChildNode(folder, -1, "GEN_NEW"), added);

    EXPECT_TRUE(Explorer->SyncSelection("GEN_ORDERS", group, db));
    orders = Explorer->Tree().FindChildNode(folder, -1, "GEN_ORDERS");
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), orders);
    EXPECT_EQ(Explorer->MainTree()->SelectionCount(), 1);

    Explorer->RemoveObjectNode("GEN_NEW", group, db);
    EXPECT_EQ(Explorer->Tree().FindChildNode(folder, -1, "GEN_NEW"), nullptr);
    EXPECT_EQ(folder->Count(), before);
    EXPECT_FALSE(Explorer->SyncSelection("GEN_NEW", group, db));
}

namespace {

// A database window of the shell, connecting through what EnsureConnected does.
class TConnectingWindow : public TfmBaseDBDepend {
public:
    using TfmBaseDBDepend::TfmBaseDBDepend;
    TBarManager* GetToolbars() const override { return nullptr; }
};

} // namespace

TEST_F(LiveExplorerWindow, CharsetNoneWarnsBeforeWorkGoesOn)
{
    TIFDatabase* db = CreateDatabase("explorer_none");
    ASSERT_NE(db, nullptr);
    MakeExplorer();
    TIBConfirmations* confirmations = GetAppSettings()->GetConfirmations();
    struct Case {
        const char* Charset;
        bool Password, WarningOn, Yes, Tick;
        bool Asked, Connected, WarningAfter;
    } cases[] = {
        {"NONE", true, true, true, false, true, true, true},
        {"none", true, true, false, false, true, false, true},
        {"NONE", true, true, false, true, true, false, false},
        {"NONE", true, false, false, false, false, true, false},
        {"UTF8", true, true, false, false, false, true, true},
        // Without a password the server took the login from elsewhere: no warning.
        {"NONE", false, true, false, false, false, true, true},
    };
    const QByteArray password = db->GetPassword();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Charset) + (c.Password ? " password" : "") +
                     (c.WarningOn ? " on" : " off") + (c.Yes ? " yes" : " no"));
        Questions.clear();
        db->SetCharSet(c.Charset);
        db->SetPassword(c.Password ? password : QByteArray());
        confirmations->NONECharsetWarning = c.WarningOn;
        Answer = c.Yes;
        CheckAnswer = c.Tick;
        if (!c.Password) {
            // Decided before the connect; the connect itself needs the password.
            ExplorerConnector() = [password](TManagerDatabase* database) {
                auto* target = qobject_cast<TIFDatabase*>(database);
                target->SetPassword(password);
                const bool connected = target->Connect();
                target->SetPassword({});
                return connected;
            };
        }
        EXPECT_EQ(Explorer->ConnectDatabase(db, false, true), c.Connected);
        ExplorerConnector() = nullptr;
        EXPECT_EQ(db->GetConnected(), c.Connected);
        EXPECT_EQ(Questions.size(), c.Asked ? 1 : 0);
        if (c.Asked) {
            EXPECT_TRUE(Questions.value(0).contains("character set NONE"));
        }
        EXPECT_EQ(confirmations->NONECharsetWarning, c.WarningAfter);
        // No leaves nothing behind: no message, no busy mark.
        EXPECT_TRUE(AllErrors().isEmpty()) << AllErrors().join('\n').toStdString();
        EXPECT_FALSE(Explorer->IsDatabaseBusy(db));
        if (db->GetConnected()) {
            EXPECT_TRUE(Explorer->DisconnectDatabase(db));
        }
    }
    db->SetPassword(password);

    // A database window's connect goes through the explorer and its warning.
    db->SetCharSet("NONE");
    confirmations->NONECharsetWarning = true;
    Questions.clear();
    Answer = false;
    CheckAnswer = false;
    TConnectingWindow window;
    window.OnAskConnect = [](TMetaDatabase*) { return true; };
    EXPECT_FALSE(window.EnsureConnected(db));
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_FALSE(db->GetConnected());
    Answer = true;
    EXPECT_TRUE(window.EnsureConnected(db));
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_TRUE(db->GetConnected());
}

namespace {

// The assistant list's rows: first column, second column, kind.
QStringList AssistantRows(TfmDBExplorer* explorer)
{
    QStringList rows;
    TcxTreeList* list = explorer->AssistantView()->List();
    for (int i = 0; i < list->Count(); ++i)
        rows << list->Items(i)->Texts(0) + QLatin1Char('|') + list->Items(i)->Texts(1) + QLatin1Char('|') +
                    QString::number(NodeKind(list->Items(i)));
    return rows;
}

QStringList ColumnCaptions(TcxTreeList* list)
{
    QStringList captions;
    for (int i = 0; i < list->ColumnCount(); ++i)
        if (list->Columns(i)->Visible())
            captions << list->Columns(i)->Caption();
    return captions;
}

} // namespace

TEST_F(LiveExplorerWindow, TheAssistantListsWhatTheDetailOptionsChoose)
{
    TIFDatabase* db = CreateDatabase("explorer_assistant");
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(Servers[0]->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    for (const char* sql : {"ALTER TABLE ORDERS ADD CONSTRAINT UQ_ORDERS UNIQUE (CUSTOMER_ID)",
                            "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID)",
                            "ALTER TABLE ORDERS ADD CONSTRAINT CK_AMOUNT CHECK (AMOUNT >= 0)",
                            "COMMENT ON TABLE ORDERS IS 'What was ordered'", "SET GENERATOR GEN_ORDERS TO 5000000000"})
        ASSERT_TRUE(Servers[0]->exec(QString::fromLatin1(sql))) << sql << Servers[0]->error().toStdString();
    Servers[0]->detach();
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected());
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    TcxTreeList* list = Explorer->AssistantView()->List();
    auto showRows = [&](TcxTreeListNode* node) {
        Explorer->SelectNode(node);
        Explorer->ChangeTimerTimer();
        // The object is read in the explorer's worker, then listed.
        EXPECT_EVENTUALLY(!Explorer->IsDatabaseBusy(db) && !list->isHidden(), 60000);
        return AssistantRows(Explorer.get());
    };
    TcxTreeListNode* orders = ObjectNode(db, 2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    struct Case {
        TBaseDBExplorerOptions::TTableDetails Details;
        QStringList Columns;
        // Rows that must be there, in their order among the listed ones.
        QStringList Rows;
    };
    const Case cases[] = {
        {TBaseDBExplorerOptions::tdFields, {"Field", "Type"}, {"ID|INTEGER|4", "CUSTOMER_ID|INTEGER|4", "AMOUNT|NUMERIC(10, 2)|4"}},
        {TBaseDBExplorerOptions::tdIndices, {"Index", "Fields"}, {"IX_AMOUNT|AMOUNT|125"}},
        {TBaseDBExplorerOptions::tdForeignKeys, {"Foreign Key", "Foreign Table"}, {"FK_ORDERS|CUSTOMERS|7"}},
        {TBaseDBExplorerOptions::tdChecks, {"Check", "Condition"}, {"CK_AMOUNT|CHECK (AMOUNT >= 0)|62"}},
        {TBaseDBExplorerOptions::tdTriggers, {"Trigger", "Activity"}, {"TR_ORDERS|Inactive|88"}},
        {TBaseDBExplorerOptions::tdPrimaryKeys, {"Primary Key", "Fields"}, {"PK_ORDERS|ID|6"}},
        {TBaseDBExplorerOptions::tdUnique, {"Unique", "Fields"}, {"UQ_ORDERS|CUSTOMER_ID|22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Details));
        options->SetTableDetails(c.Details);
        const QStringList rows = showRows(orders);
        EXPECT_EQ(ColumnCaptions(list), c.Columns);
        for (const QString& row : c.Rows)
            EXPECT_TRUE(rows.contains(row)) << rows.join(QLatin1String(", ")).toStdString();
        if (c.Details == TBaseDBExplorerOptions::tdFields) {
            EXPECT_EQ(rows, c.Rows);
            // A row carries its item, which a double click opens.
            ASSERT_GT(list->Count(), 0);
            TExplorerObject* field = NodePayload(list->Items(0));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->Name, QStringLiteral("ID"));
            EXPECT_EQ(field->Database, db);
        }
        if (c.Details == TBaseDBExplorerOptions::tdUnique) {
            EXPECT_EQ(rows, c.Rows);
        }
    }
    // A generator's 64-bit value, an exception's text, a procedure's parameters.
    EXPECT_EQ(showRows(ObjectNode(db, 59, "GEN_ORDERS")), QStringList({"5000000000||59"}));
    EXPECT_EQ(showRows(ObjectNode(db, 87, "E_BAD")), QStringList({"bad||87"}));
    EXPECT_EQ(showRows(ObjectNode(db, 26, "P_COUNT")), QStringList({"N|INTEGER|124"}));
    EXPECT_EQ(ColumnCaptions(list), QStringList({"Parameters", "Type"}));

    // The description shows in the memo; the DDL in the frame.
    options->SetTableDetails(TBaseDBExplorerOptions::tdComment);
    Explorer->SelectNode(orders);
    Explorer->ChangeTimerTimer();
    EXPECT_EQ(Explorer->AssistantView()->Mode(), amDescription);
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(Explorer->Assistant()->toPlainText(), QStringLiteral("What was ordered"));
    InstallExplorerTextHooks();
    InstallDDLFrameCreator();
    options->SetTableDetails(TBaseDBExplorerOptions::tdDDL);
    Explorer->ChangeTimerTimer();
    EXPECT_EQ(Explorer->AssistantView()->Mode(), amDDL);
    ASSERT_NE(Explorer->AssistantFrame(), nullptr);
    EXPECT_TRUE(list->isHidden());
    ASSERT_EVENTUALLY(!Explorer->IsDatabaseBusy(db), 60000);
    UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
    RemoveExplorerTextHooks();
}

namespace {

// With the compile executor installed drops go through the model and one run of the
// executor; the test answers in its place.
TEST_F(LiveExplorerWindow, DropsThroughTheCompileExecutorRunTogetherOrNotAtAll)
{
    TIFDatabase* db = CreateDatabase("explorer_mdrop");
    TIFDatabase* other = CreateDatabase("explorer_mdrop2");
    ASSERT_TRUE(db && other);
    auto query = [&](const QString& sql, QList<QStringList>* rows) {
        IscTestDb probe;
        EXPECT_TRUE(probe.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        EXPECT_TRUE(probe.query(sql, rows)) << probe.error().toStdString();
        probe.detach();
    };
    auto count = [&](const QString& sql) {
        QList<QStringList> rows;
        query(sql, &rows);
        return rows.value(0).value(0).toInt();
    };
    {
        IscTestDb setup;
        ASSERT_TRUE(setup.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
        ASSERT_TRUE(setup.exec("CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, ORDER_ID "
                               "INTEGER, CONSTRAINT FK_LINES FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID))"));
        ASSERT_TRUE(setup.exec("CREATE TABLE NOTES (ID INTEGER, A INTEGER, B INTEGER)"));
        setup.detach();
    }
    MakeExplorer();
    DoubleClick(db);
    DoubleClick(other);
    ASSERT_TRUE(db->GetConnected() && other->GetConnected()) << AllErrors().join('\n').toStdString();
    QList<QStringList> runs;
    QList<int> kinds;
    bool commit = true;
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t,
                                int32_t, bool) {
        QStringList texts;
        for (int64_t i = 0; i < sequence->Count(); ++i) {
            texts << sequence->GetItem(i)->GetSQLText().trimmed();
            kinds << sequence->GetItem(i)->GetKind();
        }
        runs << texts;
        if (!commit)
            return false;
        for (const QString& text : texts)
            db->GetFIBDatabase()->ExecuteImmediate(text);
        return true;
    };
    QList<TObjectChange> broadcasts;
    Explorer->OnBroadcast = [&](const TObjectChange& change) { broadcasts << change; };
    auto object = [&](int32_t kind, const char* name) { return ObjectNode(db, kind, name); };
    auto subFolder = [&](TcxTreeListNode* owner, int32_t kind) {
        Explorer->EnsureNodeLoaded(owner);
        TcxTreeListNode* folder = nullptr;
        for (int i = 0; owner && i < owner->Count() && !folder; ++i)
            if (NodeKind(owner->Items(i)) == kind)
                folder = owner->Items(i);
        if (folder)
            Explorer->EnsureNodeLoaded(folder);
        return folder;
    };
    TRefreshableMetaCollection* tables = GetIFServer()->GetAnyCollection(1, db, false);

    // Two databases in one selection: nothing is dropped and nothing runs.
    TcxTreeListNode* notes = object(2, "NOTES");
    TcxTreeListNode* elsewhere = ObjectNode(other, 2, "CUSTOMERS");
    ASSERT_TRUE(notes && elsewhere);
    EXPECT_EQ(Explorer->DropObjects({notes, elsewhere}), 0);
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(object(2, "NOTES"), notes);

    // A rollback in the dialog: tree and model as they were, nothing told.
    commit = false;
    EXPECT_EQ(Explorer->DropObjects({notes}), 0);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], QStringList{"DROP TABLE NOTES;"});
    EXPECT_EQ(object(2, "NOTES"), notes);
    EXPECT_NE(tables->FindByName("NOTES", -1), nullptr);
    EXPECT_TRUE(broadcasts.isEmpty());
    EXPECT_TRUE(BoxErrors.isEmpty()) << BoxErrors.join('\n').toStdString();
    commit = true;
    runs.clear();

    // A table a foreign key references: the server refuses, the tree and the model stay.
    TcxTreeListNode* orders = object(2, "ORDERS");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(Explorer->DropObjects({orders}), 0);
    EXPECT_EQ(BoxErrors.size(), 1);
    EXPECT_EQ(object(2, "ORDERS"), orders);
    EXPECT_NE(tables->FindByName("ORDERS", -1), nullptr);
    EXPECT_EQ(count("select count(*) from rdb$relations where rdb$relation_name = 'ORDERS'"), 1);
    BoxErrors.clear();
    runs.clear();

    // Two columns of one table: one run, one change of the table.
    TcxTreeListNode* fields = subFolder(object(2, "NOTES"), 43);
    ASSERT_NE(fields, nullptr);
    TcxTreeListNode* a = Explorer->Tree().FindChildNode(fields, -1, "A");
    TcxTreeListNode* b = Explorer->Tree().FindChildNode(fields, -1, "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Explorer->DropObjects({a, b}), 2) << BoxErrors.join('\n').toStdString();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_EQ(count("select count(*) from rdb$relation_fields where rdb$relation_name = 'NOTES'"), 1);
    ASSERT_EQ(broadcasts.size(), 1);
    EXPECT_EQ(broadcasts[0].Name, "NOTES");
    EXPECT_EQ(broadcasts[0].Group, 1);
    // The focus is on the column left.
    ASSERT_NE(Explorer->MainTree()->FocusedNode(), nullptr);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "ID");
    runs.clear();
    broadcasts.clear();

    // The last sub-object of its folder: the focus comes back to that folder of the table.
    TcxTreeListNode* foreignKeys = subFolder(object(2, "LINES"), 45);
    ASSERT_TRUE(foreignKeys && foreignKeys->Count() == 1);
    EXPECT_EQ(Explorer->DropObjects({foreignKeys->Items(0)}), 1) << BoxErrors.join('\n').toStdString();
    TcxTreeListNode* focused = Explorer->MainTree()->FocusedNode();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(NodeKind(focused), 45);
    EXPECT_EQ(NodePayload(focused->Parent())->Name, "LINES");
    runs.clear();
    broadcasts.clear();

    // Three tables: one run with three drops, one change broadcast.
    TcxTreeListNode* ordersNode = object(2, "ORDERS");
    TcxTreeListNode* linesNode = object(2, "LINES");
    TcxTreeListNode* notesNode = object(2, "NOTES");
    TcxTreeListNode* view = object(28, "V_ORDERS");
    TcxTreeListNode* procedure = object(26, "P_COUNT");
    ASSERT_TRUE(ordersNode && linesNode && notesNode && view && procedure);
    EXPECT_EQ(Explorer->DropObjects({view, procedure}), 2);
    runs.clear();
    kinds.clear();
    broadcasts.clear();
    EXPECT_EQ(Explorer->DropObjects({linesNode, ordersNode, notesNode}), 3)
        << BoxErrors.join('\n').toStdString();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].size(), 3) << runs[0].join(' ').toStdString();
    // Each statement is a table's drop, as the compile dialog names it.
    EXPECT_EQ(kinds, QList<int>(3, GetDropOperationCode(&TIFTable::staticMetaObject)));
    EXPECT_EQ(broadcasts.size(), 1);
    EXPECT_EQ(object(2, "ORDERS"), nullptr);
    EXPECT_EQ(object(2, "NOTES"), nullptr);
    EXPECT_EQ(count("select count(*) from rdb$relations where rdb$relation_name in "
                    "('ORDERS', 'LINES', 'NOTES')"),
              0);
    EXPECT_TRUE(BoxErrors.isEmpty()) << BoxErrors.join('\n').toStdString();
    CompileExecutorHook() = nullptr;
    Explorer->OnBroadcast = nullptr;
}

} // namespace

namespace {

TEST_F(LiveExplorerWindow, DropDatabaseAsksDropsTheFileAndItsAliasLineAndUnregisters)
{
    TIFDatabase* db = CreateDatabase("explorer_dropdb");
    ASSERT_NE(db, nullptr);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    TIFHost* host = Repository->AddHost();
    host->SetName(FbTestEnv::get().host.toUtf8());
    host->SetPort(db->GetPort());
    host->SetRoot(root.path());
    const QString aliases = root.filePath("databases.conf");
    const QString path = ExtractDatabasePath(QString::fromUtf8(db->GetName()));
    {
        QFile out(aliases);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(("other = /data/other.fdb\nexplorer_dropdb = " + path + "\n").toUtf8());
    }
    MakeExplorer();
    DoubleClick(db);
    ASSERT_TRUE(db->GetConnected()) << AllErrors().join('\n').toStdString();
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(db));
    const QString remote = FbTestEnv::get().remote(QString::fromUtf8(db->GetName()));
    auto fileExists = [&] {
        IscTestDb probe;
        const bool attached = probe.attach(remote);
        probe.detach();
        return attached;
    };
    TServerUIHooks& ui = ServerUIHooks();
    ui.DisconnectDatabase = [&](TManagerDatabase* d) { Explorer->DisconnectDatabase(d); };
    ui.UnregisterDatabase = [&](TManagerDatabase* d, bool ask) { Explorer->UnregisterDatabase(d, ask); };

    // Nobody to ask: nothing is dropped.
    ui.ConfirmOkCancel = nullptr;
    Explorer->DropDatabase();
    EXPECT_TRUE(db->GetConnected());
    EXPECT_TRUE(fileExists());

    QStringList asked;
    ui.ConfirmOkCancel = [&](const QString& text) {
        asked << text;
        return true;
    };
    ServerUIHooks().AskYesNo = [](const QString&) { return true; };
    Explorer->DropDatabase();
    EXPECT_EQ(asked, QStringList{"Are you sure you want to drop the database \"explorer_dropdb\"?"});
    EXPECT_FALSE(fileExists());
    // Unregistered (and freed).
    Created.removeAll(db);
    for (TMetaDatabase* registered : Databases())
        EXPECT_NE(registered->GetAlias(), "explorer_dropdb");
    QFile in(aliases);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("other = /data/other.fdb\n"));
    EXPECT_TRUE(BoxErrors.isEmpty()) << BoxErrors.join('\n').toStdString();
    ui.ConfirmOkCancel = nullptr;
    ui.DisconnectDatabase = nullptr;
    ui.UnregisterDatabase = nullptr;
    ServerUIHooks().AskYesNo = nullptr;
}

} // namespace
