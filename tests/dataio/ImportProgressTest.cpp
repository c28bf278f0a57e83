// The import progress frame driven by its messages, and the replacement dialog.
#include "dataio/import/ImportProgressFm.h"
#include "dataio/import/ImportReplacementF.h"

#include "platform/Messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

// The defaults let a message be written as just its code, as in {ipFinished}, which then carries 0
// and an empty text.
struct TMessage {
    TMessage(int32_t code, intptr_t value = 0, const QString& text = {})
        : Code(code), Value(value), Text(text)
    {
    }
    int32_t Code;
    intptr_t Value;
    QString Text;
};

// Posts all messages first, then delivers them at once on this thread, so the frame can be checked
// right after the call without a running event loop.
void Send(TImportProgressFrame& frame, const std::vector<TMessage>& messages)
{
    for (const TMessage& m : messages)
        TImportProgressFrame::PostImportProgress(&frame, m.Code, m.Value, m.Text);
    QCoreApplication::sendPostedEvents(&frame);
}

// The usual start of a run: a total of 1000 records, then state 0, which starts the timer and logs
// the "Importing data..." line.
const std::vector<TMessage> kStart = {{ipTotal, 1000}, {ipState, 0}};

TEST(ImportProgress, MessagesMoveTheCountersAndTheBar)
{
    struct Case {
        const char* name;
        std::vector<TMessage> messages;
        std::function<void(TImportProgressFrame&)> check;
    };
    // Each case lists its messages and the checks to make after the last one. A case that begins
    // with ipTotal brings its own start; the others follow kStart and so count against 1000.
    const std::vector<Case> cases = {
        {"no total keeps the bar hidden, also at the end",
         {{ipTotal, 0}, {ipState, 0}, {ipProcessed, 5}, {ipFinished}, {ipState, 2}},
         [](TImportProgressFrame& f) {
             EXPECT_FALSE(f.ProgressVisible());
             // isHidden() asks for the bar's own flag. isVisible() would be false here in any
             // case, because the frame is never shown.
             EXPECT_TRUE(f.pbProgress->isHidden());
             // The value still goes to 100 at the end, although the bar stays hidden.
             EXPECT_EQ(f.pbProgress->value(), 100);
             EXPECT_EQ(f.StatusText(), QStringLiteral("Import finished successfully!"));
         }},
        {"250 of 1000",
         {{ipProcessed, 250}},
         [](TImportProgressFrame& f) {
             EXPECT_TRUE(f.ProgressVisible());
             // 250 * 100 / 1000 is 25. The next case expects 99 just short of the total, so the
             // percentage is cut and not rounded up to 100.
             EXPECT_EQ(f.pbProgress->value(), 25);
             EXPECT_EQ(f.ValueText("Processed"), QStringLiteral("250"));
         }},
        {"999 of 1000 is 99",
         {{ipProcessed, 998}, {ipProcessed, 0}},
         [](TImportProgressFrame& f) { EXPECT_EQ(f.pbProgress->value(), 99); }},
        {"a stop keeps the bar",
         {{ipProcessed, 300}, {ipState, 3}, {ipFinished}},
         [](TImportProgressFrame& f) {
             // State 3 is the user's stop. The ipFinished that follows must neither push the bar
             // from 30 to 100 nor replace the status text.
             EXPECT_EQ(f.pbProgress->value(), 30);
             EXPECT_EQ(f.StatusText(), QStringLiteral("Interrupted by user!"));
             EXPECT_FALSE(f.TimerActive());
         }},
        {"records by kind and the committed sum",
         {{ipRecords, ImportRecordParam(1, 7)},
          {ipRecords, ImportRecordParam(2, 3)},
          {ipRecords, ImportRecordParam(3, 2)},
          {ipRecords, ImportRecordParam(9, 50)},
          {ipBlockCommit},
          {ipRecords, ImportRecordParam(1, 1)}},
         [](TImportProgressFrame& f) {
             // Kinds 1, 2 and 3 are inserted, updated and deleted, so 7 + 1 gives 8. The 50
             // records of the unknown kind 9 show up in none of the counters.
             EXPECT_EQ(f.ValueText("Inserted"), QStringLiteral("8"));
             EXPECT_EQ(f.ValueText("Updated"), QStringLiteral("3"));
             EXPECT_EQ(f.ValueText("Deleted"), QStringLiteral("2"));
             // 7 + 3 + 2 were there at the block commit; the one inserted later is not included.
             // In the next two cases 5 records follow a commit of 10, and the value of ipFinished
             // decides: 0 leaves 10, 1 makes it 15.
             EXPECT_EQ(f.ValueText("Commited"), QStringLiteral("12"));
         }},
        {"an end that rolls back keeps the last commit's count",
         {{ipRecords, ImportRecordParam(1, 10)}, {ipBlockCommit}, {ipRecords, ImportRecordParam(1, 5)}, {ipFinished, 0}},
         [](TImportProgressFrame& f) { EXPECT_EQ(f.ValueText("Commited"), QStringLiteral("10")); }},
        {"an end that commits counts every record",
         {{ipRecords, ImportRecordParam(1, 10)}, {ipBlockCommit}, {ipRecords, ImportRecordParam(1, 5)}, {ipFinished, 1}},
         [](TImportProgressFrame& f) { EXPECT_EQ(f.ValueText("Commited"), QStringLiteral("15")); }},
        {"two errors and a warning: 3 and the with-errors text, first lines only",
         {{ipError, 0, QStringLiteral("first\r\nsecond line")},
          {ipAdditionalError, 0, QStringLiteral("warn\nmore")},
          {ipError, 0, QString()},
          {ipFinished},
          {ipState, 2}},
         [](TImportProgressFrame& f) {
             // The label adds up errors and warnings, 2 + 1, while Errors() and Warnings() keep
             // them apart.
             EXPECT_EQ(f.ValueText("Errors"), QStringLiteral("3"));
             EXPECT_EQ(f.Errors(), 2);
             EXPECT_EQ(f.Warnings(), 1);
             EXPECT_EQ(f.StatusText(), QStringLiteral("Import finished with errors"));
             // The error with an empty text is counted but adds no line. The others are cut at the
             // first line break, whether it is "\r\n" or "\n".
             EXPECT_EQ(f.ErrorLines(), (QStringList{"first", "warn"}));
         }},
        {"only warnings finish successfully",
         {{ipAdditionalError, 0, QStringLiteral("w")}, {ipFinished}, {ipState, 2}},
         [](TImportProgressFrame& f) {
             // A warning alone does not switch the final text to "with errors"; only ipError does.
             EXPECT_EQ(f.StatusText(), QStringLiteral("Import finished successfully!"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each case, so no counter carries over from the one before.
        TImportProgressFrame frame;
        if (c.messages.front().Code != ipTotal)
            Send(frame, kStart);
        Send(frame, c.messages);
        c.check(frame);
    }
}

TEST(ImportProgress, AStartLogsOneStatusLineAndALaterRunStartsAfresh)
{
    TImportProgressFrame frame;
    // The quoted format yields the fixed letter T in place of a time, which makes the log lines
    // predictable.
    frame.LogDateTimeFormat = QStringLiteral("\"T\"");
    Send(frame, kStart);
    EXPECT_TRUE(frame.TimerActive());
    EXPECT_EQ(frame.LogLines(), QStringList{"T - Importing data..."});
    Send(frame,
         {{ipError, 0, QStringLiteral("bad")}, {ipProcessed, 3}, {ipFinished}, {ipState, 2}});
    EXPECT_FALSE(frame.TimerActive());
    // The error text stands between the two status lines, in order of arrival and without the time
    // prefix.
    EXPECT_EQ(frame.LogLines(),
              (QStringList{"T - Importing data...", "bad", "T - Import finished with errors"}));
    // A second start on the same frame clears the log and sets the counters back to 0.
    Send(frame, kStart);
    EXPECT_EQ(frame.LogLines(), QStringList{"T - Importing data..."});
    EXPECT_EQ(frame.ValueText("Errors"), QStringLiteral("0"));
    EXPECT_EQ(frame.ValueText("Processed"), QStringLiteral("0"));
}

TEST(ImportProgress, TheTimeIsTheClocksSinceTheStart)
{
    TImportProgressFrame frame;
    int64_t now = 5000;
    // The test supplies the time in milliseconds, so it can move hours ahead without waiting.
    frame.SetClock([&now] { return now; });
    Send(frame, kStart);
    now += 10400;
    frame.TimerTick();
    // 10400 ms are shown as 10 seconds; the fraction is dropped.
    EXPECT_EQ(frame.ValueText("Time"), QStringLiteral("0:00:10"));
    now += 3600 * 1000;
    // No tick is sent here: ipFinished itself brings the time up to date, 10 seconds plus one
    // hour.
    Send(frame, {{ipFinished}});
    EXPECT_EQ(frame.ValueText("Time"), QStringLiteral("1:00:10"));
}

TEST(ImportProgress, AFastWorkerWaitsWhileTheFrameIsFarBehind)
{
    TImportProgressFrame frame;
    Send(frame, kStart);
    std::atomic<int> posted{0};
    std::thread worker([&] {
        // Posts 200 messages more than the backlog limit, so the worker can get that far ahead
        // only if the frame keeps handling them.
        for (int i = 0; i < TImportProgressFrame::MaxBacklog + 200; ++i) {
            TImportProgressFrame::PostImportProgress(&frame, ipProcessed, 1);
            ++posted;
        }
    });
    // This thread has to deliver events while the worker runs. Joining first would hang if the
    // worker were waiting for the backlog to shrink.
    while (posted.load() < TImportProgressFrame::MaxBacklog + 200) {
        QCoreApplication::sendPostedEvents(&frame);
        QThread::msleep(1);
    }
    worker.join();
    // Messages posted after the loop's last delivery may still be queued. Once they are handled,
    // the sum shows that none was lost.
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.Processed(), TImportProgressFrame::MaxBacklog + 200);
}

TEST(ImportReplacement, CaptionsAndOkFollowTheText)
{
    TfmImportReplacement dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Replacement"));
    EXPECT_FALSE(dialog.buOk->isEnabled());
    // Typing, clearing and Fill each have to update the OK button, so a change made in code counts
    // as much as a key press.
    QTest::keyClick(dialog.edTextToFind, Qt::Key_A);
    EXPECT_TRUE(dialog.buOk->isEnabled());
    dialog.edTextToFind->clear();
    EXPECT_FALSE(dialog.buOk->isEnabled());
    dialog.Fill(QStringLiteral("St."), QStringLiteral("Saint"), true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Replacement"));
    EXPECT_TRUE(dialog.buOk->isEnabled());
    EXPECT_TRUE(dialog.chIgnoreCase->isChecked());
}

TEST(ImportReplacement, OkTakesTheValuesAndCancelKeepsThem)
{
    struct Case {
        bool ok;
        const char* text;
        const char* replace;
        bool ignore;
    };
    // The second and third values are what the caller's variables should hold afterwards: the new
    // texts after OK, the old ones after Cancel.
    for (const Case& c : {Case{true, "Rd.", "Road", true}, Case{false, "St.", "Saint", false}}) {
        QString find = QStringLiteral("St."), replace = QStringLiteral("Saint");
        bool ignore = false;
        const bool result =
            EditImportReplacement(find, replace, ignore, nullptr, [&](TfmImportReplacement& d) {
                // The callback edits all three fields in both cases before it clicks a button, so
                // Cancel really has changes to discard.
                d.edTextToFind->setText(QStringLiteral("Rd."));
                d.edReplaceWith->setText(QStringLiteral("Road"));
                d.chIgnoreCase->setChecked(true);
                (c.ok ? d.buOk : d.buCancel)->click();
            });
        EXPECT_EQ(result, c.ok);
        EXPECT_EQ(find, QString::fromLatin1(c.text));
        EXPECT_EQ(replace, QString::fromLatin1(c.replace));
        EXPECT_EQ(ignore, c.ignore);
    }
}

} // namespace
} // namespace harlock
