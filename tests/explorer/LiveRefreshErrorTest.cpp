// A folder the explorer cannot read after connecting: a missing privilege is shown, another
// error offers the registration dialog, and a registration changed there connects again.
#include "ExplorerTestSupport.h"

#include "metamodel/servers/CreatorNames.h"
#include "platform/fib/FibErrors.h"
#include "shell/BaseMainF.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QTest>

namespace harlock::test {
namespace {

class LiveRefreshError : public ExplorerTest {
protected:
    bool WithGlobalDm() const override { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(QStringLiteral("refresh_error"));
        ASSERT_TRUE(Server.create(env.remote(Path))) << Server.error().toStdString();
        // The test's own attachment ends here; TearDown attaches again because dropping needs one.
        Server.detach();
        Database = AddDatabase("refresh_error", env.host.toUtf8().constData(), "", Path.toUtf8().constData());
        Database->SetLogin(env.user.toUtf8());
        Database->SetPassword(env.password.toUtf8());
        Database->SetCharSet("UTF8");
        Database->RefreshOnConnect = true;
        Main = std::make_unique<QWidget>();
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->show();
        RecordMessageBoxes(Boxes, true);
    }
    void TearDown() override
    {
        // The connector and the dialog creators capture this fixture, so they must be gone before
        // it is.
        MessageFormShowHook = nullptr;
        UnregisterFormCreator(creators::kDatabaseRegistrationInfo);
        ExplorerConnector() = nullptr;
        // Explorer has Main as its parent, so it goes first; otherwise Main would delete its child
        // and the unique_ptr would delete it again.
        Explorer.reset();
        Main.reset();
        // Database is still null when SetUp stopped before registering it, and Path is empty when
        // it stopped earlier still.
        if (Database && Database->GetConnected())
            Database->Disconnect();
        if (!Path.isEmpty() && Server.attach(FbTestEnv::get().remote(Path)))
            Server.drop();
        ExplorerTest::TearDown();
    }
    // The first attach is followed by a failing read of a folder with that server error.
    void FailFirstReadWith(int ibErrorCode)
    {
        ExplorerConnector() = [this, ibErrorCode](TManagerDatabase* database) {
            const bool connected = database->Connect();
            // The attach has already succeeded when this throws, so the database is connected as
            // the error reaches the explorer. Connects goes from 0 to 1 and throws; a second call
            // makes it 2 and returns normally.
            if (++Connects == 1)
                throw EFIBError(QStringLiteral("folder read failed"), -902, ibErrorCode);
            return connected;
        };
    }

    IscTestDb Server;
    QString Path;
    TIFDatabase* Database = nullptr;
    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    QStringList Boxes;
    int Connects = 0;
    int DialogRuns = 0;
};

TEST_F(LiveRefreshError, AMissingPrivilegeIsShownAndOffersNoDialog)
{
    RegisterFormCreator(creators::kDatabaseRegistrationInfo, [this](TRegistrationInfoRequest&) -> QObject* {
        ++DialogRuns;
        return nullptr;
    });
    FailFirstReadWith(335544352);
    EXPECT_FALSE(Explorer->ConnectSelected(Explorer->Tree().FindDatabaseNode(Database)));
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes.first().startsWith(QStringLiteral("Can't refresh ")));
    EXPECT_TRUE(Boxes.first().endsWith(QStringLiteral("You don't have enough privileges to perform this operation")))
        << Boxes.first().toStdString();
    EXPECT_EQ(DialogRuns, 0);
    EXPECT_EQ(Connects, 1);
    // The connector had attached the database before it threw, so false here means that the
    // attachment was closed after the error.
    EXPECT_FALSE(Database->GetConnected());
    EXPECT_FALSE(Explorer->IsDatabaseBusy(Database));
}

TEST_F(LiveRefreshError, ARegistrationChangedForTheErrorConnectsAgain)
{
    // The dialog: another charset, which needs a reconnect, so it disconnects the database.
    RegisterFormCreator(creators::kDatabaseRegistrationInfo, [this](TRegistrationInfoRequest& request) -> QObject* {
        ++DialogRuns;
        // The explorer connects again itself.
        EXPECT_FALSE(request.ReconnectItself);
        EXPECT_EQ(request.Database, Database);
        Database->SetCharSet("WIN1252");
        // The creator returns no form in either outcome; what differs from the unchanged case is
        // the new charset and the closed connection.
        GetExplorerWindow()->DisconnectDatabase(Database);
        return nullptr;
    });
    FailFirstReadWith(335544321);
    EXPECT_TRUE(Explorer->ConnectSelected(Explorer->Tree().FindDatabaseNode(Database)));
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes.first().contains(QStringLiteral("Would you like to reconnect to the database with another charset?")))
        << Boxes.first().toStdString();
    EXPECT_EQ(DialogRuns, 1);
    // The first connect threw and the second, after the dialog, went through.
    EXPECT_EQ(Connects, 2);
    EXPECT_TRUE(Database->GetConnected());
    EXPECT_EQ(Database->GetCharSet(), "WIN1252");
    EXPECT_TRUE(GetAppSettings()->GetConfirmations()->RefreshWarning);
}

TEST_F(LiveRefreshError, AnUnchangedRegistrationOrNoEndsTheConnectWithoutRetrying)
{
    RegisterFormCreator(creators::kDatabaseRegistrationInfo, [this](TRegistrationInfoRequest&) -> QObject* {
        ++DialogRuns;
        return nullptr;
    });
    const struct {
        // The answer given to the message box: Yes runs the dialog once, No never opens it, and
        // neither leads to a second connect.
        bool yes;
        int dialogRuns;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yes ? "Yes" : "No");
        Boxes.clear();
        // Connects must start at 0 again, since the connector throws only when the count reaches
        // 1; left at 1, the second case would connect without an error.
        Connects = DialogRuns = 0;
        RecordMessageBoxes(Boxes, c.yes);
        FailFirstReadWith(335544321);
        EXPECT_FALSE(Explorer->ConnectSelected(Explorer->Tree().FindDatabaseNode(Database)));
        EXPECT_EQ(Boxes.size(), 1);
        EXPECT_EQ(DialogRuns, c.dialogRuns);
        EXPECT_EQ(Connects, 1);
        EXPECT_FALSE(Database->GetConnected());
    }
}

} // namespace
} // namespace harlock::test
