/*
 * Checks the step balancer and the export progress frame against literal expectations. The
 * balancer reads its time through a lambda over a variable that the test advances, so a case with
 * three seconds a record takes no real time. The frame gets its messages in two ways: queued with
 * PostExportProgress and delivered with sendPostedEvents, or straight through ProgressMessage and
 * TimerTick. The frame is a widget, so an application object has to exist before its tests run.
 */
#include "dataio/export/ExportProgressFm.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace harlock {
namespace {

// The records of 1..last that post, with each record taking msPerRecord on the clock.
std::vector<int> Posts(TProgressBalancer& balancer, uint64_t& now, int first, int last, uint64_t msPerRecord)
{
    std::vector<int> posted;
    for (int n = first; n <= last; ++n) {
        // The clock moves before the balancer is asked: from 1000 with 25 ms a record, record 10
        // is seen at 1250.
        now += msPerRecord;
        if (balancer.Step(n))
            posted.push_back(n);
    }
    return posted;
}

TEST(ProgressBalancer, StepsFollowThePostingRate)
{
    struct TCase {
        const char* Name;
        uint64_t MsPerRecord;
        int Last;
        std::vector<int> Expected; // the posts from Expected.front() on, up to Last
        // Posts below this number are dropped before the comparison, so a long case lists its
        // tail: "fast to 300" leaves out 1 to 10 and 20 to 90.
        int From;
        // The step in force once record Last has been passed.
        int StepAfter;
        bool Frozen;
    };
    // Posts fall on multiples of the current step, not one step after the last post: in "medium"
    // the step becomes 40 at record 100 and the next post is 120, not 140; in "slow" 10 is
    // followed by 12, not 14.
    const TCase cases[] = {
        // Fast: records 1..10 post, then every tenth, and at 100 the step grows again.
        {"fast", 1, 40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40}, 1, 10, false},
        {"fast to 300", 1, 300, {100, 200, 300}, 91, 100, false},
        // 25 ms a record: at record 10 the step grows to 10 (average below 100 ms); then
        // 250 ms a post: at 100, k = round(1000 / 250) = 4, so the step becomes 40.
        {"medium", 25, 200, {100, 120, 160, 200}, 91, 40, false},
        // 250 ms a record: at record 10, k = 4.
        {"slow", 250, 30, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 20, 24, 28}, 1, 4, false},
        // Three seconds a record: k = round(1000 / 3000) = 0 freezes the step at 1.
        {"frozen", 3000, 25, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
         1, 1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        uint64_t now = 1000;
        // The lambda holds now by reference, so now must be declared before the balancer and
        // outlive it.
        TProgressBalancer balancer([&now] { return now; });
        balancer.Reset();
        std::vector<int> posted = Posts(balancer, now, 1, c.Last, c.MsPerRecord);
        std::erase_if(posted, [&c](int n) { return n < c.From; });
        EXPECT_EQ(posted, c.Expected);
        EXPECT_EQ(balancer.CurrentStep(), c.StepAfter);
        EXPECT_EQ(balancer.Frozen(), c.Frozen);
        // Records that did not post are counted too: "slow" ends at 30 although its last post is
        // 28.
        EXPECT_EQ(balancer.GetCount(), c.Last);
    }
}

TEST(ProgressBalancer, HalfwayFactorsRoundToEven)
{
    // 400 ms a post gives 2.5, which rounds to 2.
    uint64_t now = 1;
    TProgressBalancer balancer([&now] { return now; });
    Posts(balancer, now, 1, 10, 400);
    EXPECT_EQ(balancer.CurrentStep(), 1);
    // The step is still 1 after record 10 and becomes 2 within this call. Record 11 is left out,
    // so the numbers passed in may jump.
    EXPECT_TRUE(balancer.Step(12));
    EXPECT_EQ(balancer.CurrentStep(), 2);
    balancer.ResetCount();
    EXPECT_EQ(balancer.GetCount(), 0);
}

struct TMessage {
    int32_t Code;
    // An increment for epExportedRecords, so 10 and then 5 end as 15. For epRunOver it is 0 after
    // a success and 1 after a failed or stopped run.
    intptr_t Value;
    const char* Text;
};

// A stopped or failed run is never reported as finished, and the records it counted are
// not said to be in a file.
TEST(ExportProgressFrame, RecordedRunsGiveTheirLinesAndCounters)
{
    // The number in this text leaves out skipped records: two skipped and three exported give 3
    // here but 5 in the frame's counter.
    static const char* const kNotWritten3 = "The result file was not written (3 records were exported before the end); "
                                            "an existing file of that name is unchanged.";
    static const char* const kNotWritten7 = "The result file was not written (7 records were exported before the end); "
                                            "an existing file of that name is unchanged.";
    struct TCase {
        const char* Name;
        std::vector<TMessage> Messages;
        std::vector<const char*> Lines;
        // The part of Lines that the frame must also list as errors, in the same order.
        std::vector<const char*> Red;
        const char* Status;
        int Records;
    };
    // The closing line depends on more than the value 1 of epRunOver: after epStopped it tells of
    // the interruption, with a text it quotes that text, and with neither it is the general
    // "Export finished with errors".
    const TCase cases[] = {
        {"success",
         {{epBeginExport, 0, ""}, {epExportedRecords, 10, ""}, {epExportedRecords, 5, ""}, {epEndExport, 0, ""},
          {epRunOver, 0, ""}},
         {"Preparing to export the data", "Exporting data...", "Export finished successfully!",
          "Skipped records: 0", "Exported records: 15"},
         {},
         "Export finished successfully!",
         15},
        {"skips and failure",
         {{epBeginExport, 0, ""}, {epSkippedRecord, 0, ""}, {epSkippedRecord, 0, ""}, {epExportedRecords, 3, ""},
          {epFailed, 0, "Failed: No space left on device"}, {epRunOver, 1, "No space left on device"}},
         {"Preparing to export the data", "Exporting data...", "Error: Failed: No space left on device",
          "Export failed: No space left on device", kNotWritten3, "Skipped records: 2", "Exported records: 0"},
         {"Error: Failed: No space left on device", "Export failed: No space left on device", kNotWritten3},
         "Export failed: No space left on device",
         5},
        {"failure without a reason",
         {{epBeginExport, 0, ""}, {epExportedRecords, 3, ""}, {epFailed, 0, "Failed: disk full"}, {epRunOver, 1, ""}},
         {"Preparing to export the data", "Exporting data...", "Error: Failed: disk full", "Export finished with errors",
          kNotWritten3, "Skipped records: 0", "Exported records: 0"},
         {"Error: Failed: disk full", "Export finished with errors", kNotWritten3},
         "Export finished with errors",
         3},
        {"interrupted",
         {{epBeginExport, 0, ""}, {epExportedRecords, 7, ""}, {epStopped, 0, ""}, {epEndExport, 0, ""},
          {epRunOver, 1, ""}},
         {"Preparing to export the data", "Exporting data...", "Interrupted by user!",
          "Export stopped: interrupted by user", kNotWritten7, "Skipped records: 0", "Exported records: 0"},
         {"Interrupted by user!", "Export stopped: interrupted by user", kNotWritten7},
         "Export stopped: interrupted by user",
         7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExportProgressFrame frame;
        EXPECT_EQ(frame.StatusText(), QStringLiteral("Click \"Run\" to start export process"));
        for (const TMessage& m : c.Messages)
            TExportProgressFrame::PostExportProgress(&frame, m.Code, m.Value, QString::fromUtf8(m.Text));
        // The posted messages wait in the queue until this call delivers them in posting order;
        // without it the frame would still show its first status.
        QCoreApplication::sendPostedEvents(&frame);
        QStringList expected;
        for (const char* line : c.Lines)
            expected << QString::fromUtf8(line);
        QStringList red;
        for (const char* line : c.Red)
            red << QString::fromUtf8(line);
        // Whole lists are compared, so an extra line or another order fails. Skipped records add
        // no line of their own and show up in the closing total.
        EXPECT_EQ(frame.LogLines(), expected);
        EXPECT_EQ(frame.ErrorLines(), red);
        EXPECT_EQ(frame.StatusText(), QString::fromUtf8(c.Status));
        EXPECT_EQ(frame.laExportedValue->text(), QString::number(c.Records));
        // The timer that epBeginExport starts must be stopped by the end of a run, failed and
        // interrupted ones included.
        EXPECT_FALSE(frame.tmTimer->isActive());
    }
}

// A long reason wraps in the status line: the frame, and the wizard around it, keep their
// width, so its buttons stay on the screen.
TEST(ExportProgressFrame, ALongReasonKeepsTheWidth)
{
    TExportProgressFrame frame;
    // Measured before the messages arrive, as the width that the long text must not exceed.
    const int width = frame.minimumSizeHint().width();
    // Four copies of 68 characters make 272. The blank at the end stays, so the status must carry
    // the reason untrimmed.
    const QString reason =
        QStringLiteral("The value of field DATA in record 4 holds the bytes that end a memo ")
            .repeated(4);
    TExportProgressFrame::PostExportProgress(&frame, epBeginExport, 0, QString());
    TExportProgressFrame::PostExportProgress(&frame, epFailed, 0,
                                             QStringLiteral("Failed: ") + reason);
    TExportProgressFrame::PostExportProgress(&frame, epRunOver, 1, reason);
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.StatusText(), QStringLiteral("Export failed: ") + reason);
    // A label without word wrap asks for the width of its whole text, which would push this hint
    // up.
    EXPECT_LE(frame.minimumSizeHint().width(), width);
}

TEST(ExportProgressFrame, TimerShowsTimeAndSpeed)
{
    TExportProgressFrame frame;
    frame.ProgressMessage(epBeginExport, 0, {});
    EXPECT_TRUE(frame.tmTimer->isActive());
    frame.ProgressMessage(epExportedRecords, 5, {});
    // Before the first tick no time has passed to divide by, so the speed is a bare 0 without a
    // unit.
    EXPECT_EQ(frame.laSpeedValue->text(), QStringLiteral("0"));
    EXPECT_EQ(frame.laTimeValue->text(), QStringLiteral("0:00:00"));
    // A direct call counts as one second, so two calls give 0:00:02 without waiting for the timer.
    frame.TimerTick();
    frame.TimerTick();
    EXPECT_EQ(frame.laTimeValue->text(), QStringLiteral("0:00:02"));
    // 5 records in 2 seconds: 2.5 rounds to 2.
    EXPECT_EQ(frame.laSpeedValue->text(), QStringLiteral("2 rows/sec"));
    // A new run starts from zero.
    frame.ProgressMessage(epBeginExport, 0, {});
    EXPECT_EQ(frame.laTimeValue->text(), QStringLiteral("0:00:00"));
    EXPECT_EQ(frame.laExportedValue->text(), QStringLiteral("0"));
    // Just the two opening lines of the new run: if the log of the first run stayed, there would
    // be four.
    EXPECT_EQ(frame.LogLines().size(), 2);
}

} // namespace
} // namespace harlock
