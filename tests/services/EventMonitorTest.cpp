// The event monitor: rows of the process-wide event list, clearing for every listener, the
// text export byte for byte, and live: an event posted by another attachment.
#include "services/AlertEventsF.h"

#include "ibmodel/IBLightLists.h"
#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"
#include "widgets/core/Actions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Checks the event window against the process-wide event list it displays. The plain fixture holds
// the list, empties it for each test and gives it back at the end, so rows added straight to the
// list must turn up in the window without any refresh call. The same window is then cleared and
// exported through its actions, with a callback supplying the file name. The live fixture instead
// registers a database for an event and lets a second attachment post it, so the row has to come
// from the server.
struct EventMonitor : ::testing::Test {
    void SetUp() override
    {
        HoldEventList();
        list = TIBEventList::Create();
        list->Clear();
    }
    void TearDown() override
    {
        // The window goes first, while the list it follows is still held; if a test opened none,
        // deleting null does nothing.
        delete CurrentEventAlerter();
        list->Clear();
        list->Free();
        ReleaseEventList();
    }
    TIBEventList* list = nullptr;
};

TEST_F(EventMonitor, ShowsEarlierEventsAndFollowsNewOnes)
{
    list->Add(QStringLiteral("[Shop]"), QStringLiteral("NEW_ORDER"), 1);
    list->Add(QStringLiteral("[Shop]"), QStringLiteral("NEW_ORDER"), 3);
    TfmAlerts* window = ShowEventAlerter();
    // A second call while the window is open hands back the same window.
    EXPECT_EQ(ShowEventAlerter(), window);
    ASSERT_EQ(window->lvEvents->topLevelItemCount(), 2);
    EXPECT_EQ(window->lvEvents->topLevelItem(0)->text(3), QStringLiteral("1"));
    EXPECT_EQ(window->lvEvents->topLevelItem(1)->text(3), QStringLiteral("3"));
    list->Add(QStringLiteral("[Stock]"), QStringLiteral("LOW"), 2);
    ASSERT_EQ(window->lvEvents->topLevelItemCount(), 3);
    EXPECT_EQ(window->lvEvents->topLevelItem(2)->text(0), QStringLiteral("[Stock]"));
    EXPECT_EQ(window->lvEvents->topLevelItem(2)->text(2), QStringLiteral("LOW"));

    // Clearing empties the list itself, for every listener.
    int cleared = 0;
    // The lambda counts notifications of kind 1 and holds a reference to the local counter; one
    // clear must give exactly one.
    TEventConnectionInfo* other = list->ConnectionPoint()->Connect([&](TEventObject& e) { cleared += e.Kind == 1; });
    window->aClear->trigger();
    EXPECT_EQ(window->lvEvents->topLevelItemCount(), 0);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(cleared, 1);
    // Disconnected before the test body ends, because TearDown clears the list again and the
    // lambda would then write to a counter that is gone.
    list->ConnectionPoint()->Disconnect(other);
    list->Add(QStringLiteral("[Shop]"), QStringLiteral("AFTER"), 1);
    EXPECT_EQ(window->lvEvents->topLevelItemCount(), 1);
}

TEST_F(EventMonitor, ExportByteForByte)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("events.txt"));
    TfmAlerts* window = ShowEventAlerter();
    // An empty list writes an empty file, replacing what was there.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Stands in for the file dialog; the export asks it for the path.
    window->OnAskFileName = [&] { return file; };
    window->aExport->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray());
    f.close();
    list->Add(QStringLiteral("[Shop]"), QStringLiteral("NEW_ORDER"), 2);
    list->Add(QStringLiteral("[Shop]"), QStringLiteral("NEW_ORDER"), 5);
    window->aExport->trigger();
    // The text of column 1 is not fixed by the test, so it is read back from the rows and built
    // into the expected bytes.
    const QString t0 = window->lvEvents->topLevelItem(0)->text(1);
    const QString t1 = window->lvEvents->topLevelItem(1)->text(1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ("[Shop]: " + t0 + " | NEW_ORDER | 2\r\n[Shop]: " + t1 + " | NEW_ORDER | 5\r\n").toUtf8());
    // Cancelling the dialog writes nothing.
    f.close();
    window->OnAskFileName = [] { return QString(); };
    list->Add(QStringLiteral("[Shop]"), QStringLiteral("MORE"), 1);
    window->aExport->trigger();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file still holds the two lines of the earlier export, so the test looks for the new
    // event's name, not for an empty file.
    EXPECT_FALSE(f.readAll().contains("MORE"));
}

struct EventMonitorLive : test::TLiveMonitorTest {
    void TearDown() override
    {
        delete CurrentEventAlerter();
        // GoogleTest runs TearDown after a skipped or failed SetUp too, when there may be no
        // database.
        if (db)
            db->SetEventsRegistered(false);
        test::TLiveMonitorTest::TearDown();
        ReleaseEventList();
    }
};

TEST_F(EventMonitorLive, EventPostedByAnotherAttachmentAppearsWithItsCount)
{
    HoldEventList();
    TfmAlerts* window = ShowEventAlerter();
    // Drops rows that earlier code left in the shared list, so that row 0 below is the posted
    // event.
    window->ClearEvents();
    db->SetEvents({QStringLiteral("MON_TEST_EVENT")});
    db->SetEventsRegistered(true);
    test::IscTestDb other;
    ASSERT_TRUE(other.attach(test::FbTestEnv::get().remote(path))) << other.error().toStdString();
    // Firebird delivers events at commit and adds up repeats within a transaction, so three posts
    // arrive as one row with count 3.
    ASSERT_TRUE(other.exec(QStringLiteral(
        "EXECUTE BLOCK AS BEGIN POST_EVENT 'MON_TEST_EVENT'; POST_EVENT 'MON_TEST_EVENT'; POST_EVENT 'MON_TEST_EVENT'; END")))
        << other.error().toStdString();
    // Delivery is asynchronous, so the row is waited for.
    ASSERT_TRUE(test::Eventually([&] { return window->lvEvents->topLevelItemCount() > 0; }, 60000));
    const QTreeWidgetItem* row = window->lvEvents->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("[Watched]"));
    EXPECT_EQ(row->text(2), QStringLiteral("MON_TEST_EVENT"));
    EXPECT_EQ(row->text(3), QStringLiteral("3"));
}

} // namespace
} // namespace harlock
