/*
 * Copies a live database through TWizardThread and checks when the copy asks for a login. The
 * outer fixture builds a live-database fixture by hand, so the source exists between the base
 * class's SetUp and TearDown. One test copies a connected source while a timer watches for modal
 * windows; the other answers the login through a callback.
 */
#include "tests/servers/ServersTestSupport.h"

#include "ibmodel/IBMeta.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include "servers/RegistrationCreators.h"
#include "shell/wizards/ThreadedWizardF.h"

#include "platform/Registry.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace harlock;
using namespace harlock::test;

namespace {

struct WizardThreadLive : ServersTest {
    struct TFixture : LiveDatabaseTest {
        TFixture() : LiveDatabaseTest("wizard_copy", "CopySource") {}
        // Needed because TestBody is pure virtual in gtest; without it this fixture could not be
        // created as an ordinary object.
        void TestBody() override {}
    };
    std::unique_ptr<TFixture> Fixture;

    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        Fixture = std::make_unique<TFixture>();
        Fixture->SetUp();
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp ended early, so Fixture may still be null here.
        if (Fixture)
            Fixture->TearDown();
        Fixture.reset();
        ServersTest::TearDown();
    }
};

// Counts the modal windows that show and closes each with Cancel (or accepts it).
struct TModalWatch {
    explicit TModalWatch(bool accept)
    {
        QObject::connect(&Timer, &QTimer::timeout, [this, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The timer fires every 5 ms and can meet the same dialog again before it has gone;
            // remembering it keeps the count at one.
            if (!dialog || dialog == Last)
                return;
            Last = dialog;
            ++Shown;
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        Timer.start(5);
    }
    QTimer Timer;
    QDialog* Last = nullptr;
    int Shown = 0;
};

TEST_F(WizardThreadLive, ACopyOfAConnectedDatabaseConnectsWithoutALoginDialogAndWritesNothing)
{
    TIFDatabase& db = Fixture->db;
    db.SetLoginPrompt(true);
    ASSERT_TRUE(db.Connect());
    InstallRegistrationCreators();
    TModalWatch watch(false);
    {
        // The inner block destroys the thread and its copy before the registration creators are
        // removed.
        TWizardThread thread(nullptr, nullptr);
        thread.CopyDatabase(&db);
        ASSERT_TRUE(thread.DatabaseCopy);
        auto* copy = qobject_cast<TIFDatabase*>(thread.DatabaseCopy.get());
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, &db);
        EXPECT_EQ(copy->GetName(), db.GetName());
        EXPECT_EQ(copy->GetLogin(), db.GetLogin());
        EXPECT_FALSE(copy->GetLoginPrompt());
        ASSERT_TRUE(copy->Connect());
        EXPECT_TRUE(copy->GetConnected());
        copy->Disconnect();
    }
    RemoveRegistrationCreators();
    EXPECT_EQ(watch.Shown, 0);
    TRegistry registry;
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software\\Tolv\\Fenwold4\\Repository")));
}

TEST_F(WizardThreadLive, ADisconnectedDatabaseThatPromptsAsksAndCancelLeavesNoCopy)
{
    // A refused login must leave no copy, an accepted one must leave a copy that no longer
    // prompts.
    const struct {
        bool Accept;
        bool Copied;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        int asked = 0;
        SetDatabaseLoginCallback([&](TMetaDatabase* database) {
            ++asked;
            // The login is asked for the new copy, not for the source.
            EXPECT_NE(database, &Fixture->db);
            return c.Accept;
        });
        Fixture->db.SetLoginPrompt(true);
        TWizardThread thread(nullptr, nullptr);
        thread.CopyDatabase(&Fixture->db);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(bool(thread.DatabaseCopy), c.Copied);
        if (c.Copied) {
            EXPECT_FALSE(thread.DatabaseCopy->GetLoginPrompt());
        }
        SetDatabaseLoginCallback(nullptr);
    }
    TWizardThread thread(nullptr, nullptr);
    thread.CopyDatabase(nullptr);
    EXPECT_FALSE(thread.DatabaseCopy);
}

} // namespace
