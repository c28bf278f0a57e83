// The database registration manager over a private repository: the rows of a host's
// registrations and their batch changes.

#include "ServersTestSupport.h"
#include "servers/BaseDBManagerF.h"
#include "servers/IFServerHelpers.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>

namespace harlock::test {
namespace {

// The five registrations are chosen so that most should not reach the srv:3050 list as rows of
// their own: a1 and a2 name the same file, c-port differs in its port alone and d belongs to
// another host. Two rows remain, a.fdb and b.fdb.
class DatabaseManager : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        // The base name is global to the process, so the old one is kept here and put back in
        // TearDown.
        FSavedBaseName = ProgramBaseName();
        // The process id keeps test processes that run at the same time from using one name. It
        // has to be set before TdmGlobal is constructed, so that the global module starts under
        // the private name.
        SetProgramBaseName(QStringLiteral("harlock-dbmanager-%1").arg(QCoreApplication::applicationPid()));
        Global = std::make_unique<TdmGlobal>();
        RegisterDatabaseManagerCreator();
        Host = AddHost("srv", "3050");
        AddHost("other", "3050");
        Register("srv", "3050", "/data/b.fdb", "b");
        Register("srv", "3050", "/data/a.fdb", "a1");
        Register("srv", "3050", "/data/a.fdb", "a2");
        Register("srv", "3051", "/data/c.fdb", "c-port");
        Register("other", "3050", "/data/d.fdb", "d");
    }
    void TearDown() override
    {
        // The teardown runs against the order of SetUp: the creator goes first, then the global
        // module while the private name is still in force, and the old name comes back last.
        UnregisterFormCreator(creators::kCreateDatabaseManager);
        Global.reset();
        SetProgramBaseName(FSavedBaseName);
        ServersTest::TearDown();
    }
    TIFRepository* Repository() const { return qobject_cast<TIFRepository*>(Global->Repository()); }
    TIFHost* AddHost(const char* name, const char* port)
    {
        TIFHost* host = Repository()->AddHost();
        host->SetName(name);
        host->SetPort(port);
        host->SetProtocol(TCP);
        return host;
    }
    void Register(const char* host, const char* port, const char* file, const char* alias)
    {
        TIFDatabase* database = Repository()->GetDatabases()->Add();
        database->SetHost(host);
        database->SetPort(port);
        database->SetProtocol(TCP);
        database->SetName(file);
        database->SetAlias(alias);
    }
    QStringList Aliases() const
    {
        QStringList aliases;
        TMetaDatabases* databases = Repository()->Databases();
        for (int32_t i = 0; i < databases->Count(); ++i)
            aliases << QString::fromUtf8(databases->GetItem(i)->GetAlias());
        aliases.sort();
        return aliases;
    }
    // Gives one text per row as name|alias|tick, so a registered row reads "/data/b.fdb|b|x" and
    // an unregistered one "/data/b.fdb|| ".
    static QStringList Rows(TfmBaseDBManager& window)
    {
        QStringList rows;
        for (int i = 0; i < window.tlList->Count(); ++i) {
            TcxTreeListNode* node = window.tlList->Items(i);
            rows << node->Texts(0) + QLatin1Char('|') + node->Texts(1) + QLatin1Char('|') +
                        (node->checkState(2) == Qt::Checked ? QLatin1Char('x') : QLatin1Char(' '));
        }
        return rows;
    }
    // The window comes from the creator registered in SetUp. The alias only selects the host: the
    // rows are those of the whole host and port, not of the one database.
    std::unique_ptr<TfmBaseDBManager> Open(const char* alias)
    {
        std::unique_ptr<TfmBaseDBManager> window(CreateForm<TfmBaseDBManager>());
        window->BindToDatabase(Repository()->GetDatabases()->FindByAlias(QByteArray(alias)));
        return window;
    }

    std::unique_ptr<TdmGlobal> Global;
    TIFHost* Host = nullptr;
    QString FSavedBaseName;
};

// Of the registered databases none is connected here: none is offered as connected.
TEST_F(DatabaseManager, OnlyConnectedRegistrationsAreOfferedAsConnected)
{
    EXPECT_EQ(RegisteredIFDatabases().size(), 5);
    EXPECT_TRUE(ConnectedIFDatabases().isEmpty());
}

TEST_F(DatabaseManager, ListsEachNameOfTheHostOnceWithItsFirstAlias)
{
    auto window = Open("b");
    EXPECT_EQ(window->cbServers->currentText(), QStringLiteral("srv"));
    EXPECT_EQ(window->cbServers->itemText(1), TfmBaseDBManager::NewHostEntryText());
    // The rows come sorted by name although b.fdb was registered first, and a.fdb shows a1, the
    // earlier of its two aliases.
    EXPECT_EQ(Rows(*window), (QStringList{"/data/a.fdb|a1|x", "/data/b.fdb|b|x"}));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - [srv]")));
    EXPECT_FALSE(window->aApplyChange->isEnabled());
    EXPECT_TRUE(window->aUncheckAll->isEnabled());

    // The new-host entry goes back to the first entry and lists nothing.
    window->cbServers->setCurrentIndex(1);
    EXPECT_EQ(window->cbServers->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Database Registration Manager"));
    EXPECT_EQ(window->tlList->Count(), 0);
    EXPECT_EQ(Aliases().size(), 5);
}

TEST_F(DatabaseManager, UncheckAllAndApplyUnregistersTheHostsDatabasesAndSavesOnce)
{
    int batch = 0;
    QStringList unregistered;
    // The counter goes up when the batch opens and down when it closes. A value of 1 inside the
    // unregister hook shows that the batch is open around each removal, and 0 after the apply
    // shows that it was closed again.
    ServerUIHooks().SetBatchUnregister = [&batch](bool on) { batch += on ? 1 : -1; };
    // This hook takes the explorer's place and must remove the registration itself. The manager
    // passes ask as false, because the user has already decided with the ticks.
    ServerUIHooks().UnregisterDatabase = [&](TManagerDatabase* database, bool ask) {
        EXPECT_FALSE(ask);
        EXPECT_EQ(batch, 1);
        unregistered << QString::fromUtf8(database->GetAlias());
        auto* collection = qobject_cast<TMetaCollection*>(database->Collection());
        collection->DeleteItem(collection->IndexOfObject(database), false);
    };
    // The window is opened through a2, yet the row of a.fdb still carries a1.
    auto window = Open("a2");
    window->aUncheckAll->Execute();
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->RowState(0), TfmBaseDBManager::rsUnregister);
    window->aApplyChange->Execute();
    EXPECT_EQ(batch, 0);
    // Two databases were unregistered, but the repository is saved once for the whole batch.
    EXPECT_EQ(window->SaveCount(), 1);
    // Each name is unregistered under the alias its row shows; the second alias of a.fdb stays
    // until the list is read again.
    EXPECT_EQ(unregistered, (QStringList{"a1", "b"}));
    EXPECT_EQ(Aliases(), (QStringList{"a2", "c-port", "d"}));
    EXPECT_EQ(window->tlList->Count(), 0);
    EXPECT_EQ(window->cbServers->currentIndex(), 0);
    EXPECT_FALSE(window->Modified());
}

TEST_F(DatabaseManager, TickingARegisteredRowChangesNothingAndAnUnregisteredRowRegistersAgain)
{
    auto window = Open("b");
    // Row 1 is registered already, so ticking it leaves nothing to apply.
    window->RowTicked(1, true);
    window->ApplyChanges();
    EXPECT_EQ(Aliases().size(), 5);
    EXPECT_EQ(Rows(*window), (QStringList{"/data/a.fdb|a1|x", "/data/b.fdb|b|x"}));

    // Without the explorer the manager takes the registration out itself.
    window->tlList->Items(1)->setCheckState(2, Qt::Unchecked);
    EXPECT_EQ(window->RowState(1), TfmBaseDBManager::rsUnregister);
    window->ApplyChanges();
    EXPECT_FALSE(Aliases().contains(QStringLiteral("b")));
    // The unregistered row stays in the list without alias and tick, which lets the next step tick
    // it again.
    EXPECT_EQ(Rows(*window), (QStringList{"/data/a.fdb|a1|x", "/data/b.fdb|| "}));

    window->tlList->Items(1)->setCheckState(2, Qt::Checked);
    window->ApplyChanges();
    TIFDatabase* again = nullptr;
    // The new alias is not known beforehand, so the registration is looked up by its file name.
    for (int32_t i = 0; i < Repository()->GetDatabases()->Count(); ++i)
        if (Repository()->GetDatabases()->GetItem(i)->GetName() == "/data/b.fdb")
            again = qobject_cast<TIFDatabase*>(Repository()->GetDatabases()->GetItem(i));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetHost(), QByteArray("srv"));
    EXPECT_EQ(again->GetPort(), QByteArray("3050"));
    EXPECT_FALSE(again->GetAlias().isEmpty());
    EXPECT_EQ(window->tlList->Items(1)->Texts(1), QString::fromUtf8(again->GetAlias()));
    // Each of the three ApplyChanges calls saved, the first one included although it changed no
    // registration.
    EXPECT_EQ(window->SaveCount(), 3);
}

TEST_F(DatabaseManager, ClosingWithAPendingChangeAndNoKeepsTheRegistrations)
{
    // Closing with unapplied rows asks through this hook, and false stands for the answer No.
    ServerUIHooks().AskYesNo = [](const QString&) { return false; };
    auto window = Open("b");
    window->UncheckAll();
    window->close();
    EXPECT_EQ(Aliases().size(), 5);
    EXPECT_EQ(window->SaveCount(), 0);
}

} // namespace
} // namespace harlock::test
