// The table altering monitor: the highlight above 250, and live: the format number after
// ALTER TABLE, system tables by the database's option, Cancel while listing, Refresh during
// a refresh.
#include "services/TablesChangesF.h"

#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"
#include "widgets/core/Actions.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

// The limit itself is still normal: 250 keeps its usual background, and 251 is the first value
// shown in yellow on red.
TEST(TableChanges, RowsAboveTheLimitAreMarked)
{
    TfmTableChanges* window = CreateForm<TfmTableChanges>();
    window->AddRows({{QStringLiteral("AT_LIMIT"), 250}, {QStringLiteral("PAST_LIMIT"), 251}});
    ASSERT_EQ(window->tlTables->topLevelItemCount(), 2);
    EXPECT_NE(window->tlTables->topLevelItem(0)->background(0).color(), QColor(Qt::red));
    EXPECT_EQ(window->tlTables->topLevelItem(1)->background(0).color(), QColor(Qt::red));
    EXPECT_EQ(window->tlTables->topLevelItem(1)->foreground(1).color(), QColor(Qt::yellow));
    // Without a connected database a refresh gives an empty list and no message.
    window->Refresh();
    EXPECT_EQ(window->tlTables->topLevelItemCount(), 0);
    EXPECT_FALSE(window->IsRefreshing());
    delete window;
}

struct TableChangesLive : test::TLiveMonitorTest {
    void SetUp() override
    {
        test::TLiveMonitorTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp leaves only that function, so it has to be
        // checked here before admin is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(admin.exec(QStringLiteral("create table T_WATCHED (A integer)")));
        window = CreateForm<TfmTableChanges>();
    }
    void TearDown() override
    {
        // The window goes first because it works on the database that the base class tears down.
        // After a skipped SetUp the pointer is null and the delete does nothing.
        delete window.data();
        test::TLiveMonitorTest::TearDown();
    }
    bool WaitDone() { return test::Eventually([&] { return !window->IsRefreshing(); }, 20000); }
    // Column 0 holds the table name and column 1 the format number. A table that is not listed
    // gives -1, which the tests use to tell absence from a real format.
    int FormatOf(const QString& table) const
    {
        for (int i = 0; i < window->tlTables->topLevelItemCount(); ++i)
            if (window->tlTables->topLevelItem(i)->text(0) == table)
                return window->tlTables->topLevelItem(i)->text(1).toInt();
        return -1;
    }
    QPointer<TfmTableChanges> window;
};

TEST_F(TableChangesLive, AlterRaisesTheFormatAndSystemTablesFollowTheOption)
{
    db->SetSystemObjectOptions({});
    window->SetDatabase(db.get());
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Process completed successfully!"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Table Altering Monitor - [Watched]"));
    const int before = FormatOf(QStringLiteral("T_WATCHED"));
    EXPECT_GE(before, 0);
    EXPECT_EQ(FormatOf(QStringLiteral("RDB$RELATIONS")), -1);
    ASSERT_TRUE(admin.exec(QStringLiteral("alter table T_WATCHED add B integer")));
    // The changed option is picked up by the next refresh, so one trigger shows both the new
    // format and the system tables.
    db->SetSystemObjectOptions(sooTables);
    window->aRefreshObject->trigger();
    ASSERT_TRUE(WaitDone());
    // A single ALTER TABLE raises the format by exactly one, for example from 1 to 2.
    EXPECT_EQ(FormatOf(QStringLiteral("T_WATCHED")), before + 1);
    EXPECT_GE(FormatOf(QStringLiteral("RDB$RELATIONS")), 0);
}

TEST_F(TableChangesLive, CancelKeepsTheRowsReadAndRefreshRestarts)
{
    db->SetSystemObjectOptions(sooTables);
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    // Holds the listing at row 10 until it is stopped or released. It runs outside the GUI thread,
    // which meanwhile polls and clicks, hence the atomics.
    window->BeforeRow = [&](int row, const std::atomic<bool>& stop) {
        if (row != 10)
            return;
        ++held;
        while (!stop && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    window->SetDatabase(db.get());
    // Rows 0 to 9 have arrived and row 10 is being held, so the count stands at 10 while the
    // refresh is still running.
    ASSERT_TRUE(test::Eventually([&] { return window->tlTables->topLevelItemCount() == 10; }, 60000));
    EXPECT_TRUE(window->IsRefreshing());
    // A child widget is never visible while its window is hidden, so the button is only required
    // to show when the window does.
    EXPECT_TRUE(window->btCancel->isVisible() || !window->isVisible());
    window->btCancel->click();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Interrupted by user!"));
    EXPECT_EQ(window->tlTables->topLevelItemCount(), 10);

    // Refresh while a refresh is held stops it and starts again with an empty list.
    window->Refresh();
    // The first run already counted 1. Waiting for 2 makes sure the second run is held before it
    // is interrupted, and 3 then proves that a new run started from the first row.
    ASSERT_TRUE(test::Eventually([&] { return held.load() == 2; }, 60000));
    window->Refresh();
    ASSERT_TRUE(test::Eventually([&] { return held.load() == 3; }, 60000));
    release = true;
    // The hook refers to locals of this test, so the run has to end before they go out of scope.
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Process completed successfully!"));
    EXPECT_GT(window->tlTables->topLevelItemCount(), 10);
    EXPECT_GE(FormatOf(QStringLiteral("T_WATCHED")), 0);
}

} // namespace
} // namespace harlock
