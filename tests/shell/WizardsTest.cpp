/*
 * Checks the wizard dialogs from the parts upwards: the progress frame, the side panel with page
 * comments, paging and templates, and wizards that run a worker thread. In a threaded run the
 * worker sends coded progress messages, which are queued for the frame and taken on the GUI
 * thread, and the wizard reports the end through ThreadFinished. Calls that open a modal box block
 * until it is answered, so AnswerNextBox is called first to leave a timer behind. Wizards can
 * delete themselves when closed, which is why the threaded tests hold them in a QPointer.
 */
#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/ThreadedWizardF.h"
#include "shell/wizards/WizardWithTemplateF.h"
#include "shell/wizards/dnWInfoPanel.h"

#include "tests/shell/helpers/TempRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace harlock {
namespace {

// Clicks the named button of the next modal box as soon as it shows.
void AnswerNextBox(const char* button, int* asked = nullptr)
{
    // Arm this before the call that opens the box: that call blocks in the box's own event loop,
    // where this timer then fires. If no box comes, the timer goes on and answers a later one, so
    // the asked pointer must stay valid until then.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, button, asked] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        if (asked)
            ++*asked;
        // The button is found by its object name, not its caption; if there is none, the box stays
        // open.
        if (auto* b = modal->findChild<QPushButton*>(QString::fromLatin1(button)))
            b->click();
    });
    timer->start();
}

// Serves events between the checks, so queued messages and timers go on while it waits. The
// condition is called repeatedly and once more at the end, so it should have no side effects.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

bool IsRed(TProgressFrame& frame, int line)
{
    QTextBlock block = frame.smmLog->document()->findBlockByNumber(line);
    // Colour belongs to the fragments of a line, so one red fragment is enough; a line without
    // text has none and counts as not red.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().foreground().color() == QColor(255, 0, 0))
            return true;
    return false;
}

TEST(ProgressFrame, RunWithStepsStatusErrorsAndCompletion)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Backup"));
    auto* frame = new TProgressFrame(&owner);
    frame->ShowPercentInCaption = true;
    EXPECT_EQ(frame->StatusText(), QStringLiteral("Click the \"Run\" button to start the process"));

    frame->ProgressMessage(pmStart, 6, {});
    EXPECT_EQ(owner.windowTitle(), QStringLiteral("Backup - 0%"));
    // A step of -1 moves the bar on by one. The start message set the maximum to 6, so three steps
    // give 3 / 6 = 50%.
    for (int i = 0; i < 3; ++i)
        frame->ProgressMessage(pmStep, -1, {});
    EXPECT_EQ(frame->ProgressBar->value(), 3);
    EXPECT_EQ(owner.windowTitle(), QStringLiteral("Backup - 50%"));
    // A text of two lines fills two log lines, but the status shows the first only.
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("a\r\nb"));
    EXPECT_EQ(frame->StatusText(), QStringLiteral("a"));
    frame->ProgressMessage(pmError, 0, QStringLiteral("first"));
    frame->ProgressMessage(pmError, 0, QStringLiteral("second"));
    // The end puts the bar at its maximum although only three of six steps came, and takes the
    // percentage off the title.
    frame->ProgressMessage(pmCompleted, 0, {});

    EXPECT_EQ(frame->StatusText(), QStringLiteral("Completed with 2 error(s)"));
    EXPECT_EQ(owner.windowTitle(), QStringLiteral("Backup"));
    EXPECT_TRUE(frame->Completed);
    EXPECT_EQ(frame->ProgressBar->value(), 6);
    const QStringList lines = frame->LogLines();
    ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("START OF LOG")));
    EXPECT_EQ(lines[1], QStringLiteral("a"));
    EXPECT_EQ(lines[2], QStringLiteral("b"));
    EXPECT_EQ(lines[3], QStringLiteral("Error: first"));
    EXPECT_EQ(lines[4], QStringLiteral("Error: second"));
    EXPECT_TRUE(lines[5].contains(QStringLiteral("END OF LOG")));
    // Indexes into the log, counted from 0 with the START OF LOG line as 0.
    EXPECT_EQ(frame->ErrorLines, (QList<int>{3, 4}));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(IsRed(*frame, i), i == 3 || i == 4) << i;
}

TEST(ProgressFrame, InterruptionAndFailureStatus)
{
    const struct {
        int Errors;
        int32_t EndCode;
        const char* Status;
    } cases[] = {
        {0, pmInterrupted, "Interrupted by user!"},
        {2, pmInterrupted, "Interrupted. 2 error(s) occured during process!"},
        {1, pmFailed, "Error occured during process!"},
        {0, pmCompleted, "Process completed successfully!"},
    };
    for (const auto& c : cases) {
        TProgressFrame frame;
        frame.ProgressMessage(pmStart, 10, {});
        for (int i = 0; i < c.Errors; ++i)
            frame.ProgressMessage(pmError, 0, QStringLiteral("e"));
        frame.ProgressMessage(c.EndCode, 0, QStringLiteral("stopped"));
        // The status comes from the end code and the errors counted before it, not from the text
        // sent with the end. For an interruption that text becomes the last log line, marked as an
        // error, yet without earlier errors the status is still "Interrupted by user!".
        EXPECT_EQ(frame.StatusText(), QString::fromLatin1(c.Status));
        EXPECT_TRUE(frame.Completed);
        if (c.EndCode == pmInterrupted) {
            EXPECT_EQ(frame.LogLines().constLast(), QStringLiteral("Error: stopped"));
        }
    }
}

struct TScriptMessage {
    int32_t Code;
    intptr_t Value;
    QString Text;
};

// A run over many objects as the extraction reports it, with errors among them, ended by end.
std::vector<TScriptMessage> ObjectRunScript(int objects, int32_t end)
{
    std::vector<TScriptMessage> script{{pmStart, 0, {}},
                                       {pmStatusAndLog, 0, QStringLiteral("Preparing...")},
                                       {pmMaximum, objects, {}}};
    for (int i = 0; i < objects; ++i) {
        script.push_back(
            {pmStatusAndLog, 0, QStringLiteral("Extracting definition for T_%1...").arg(i)});
        // For 3000 objects this hits 699, 1399, 2099 and 2799, the four errors the test expects.
        // The script then has 3 + 9000 + 4 + 1 = 9008 messages.
        if (i % 700 == 699)
            script.push_back({pmError, 0, QStringLiteral("object T_%1 failed").arg(i)});
        script.push_back({pmStep, -1, {}});
        script.push_back({pmStatusAndLog, 0, QStringLiteral("Completed")});
    }
    script.push_back({end, 0, end == pmInterrupted ? QStringLiteral("Stopped") : QString()});
    return script;
}

// A worker's messages, taken in batches, leave the frame as the same messages taken one by
// one do; the end of a run is taken before what the worker posts after it, also when it
// comes while the frame takes messages on its timer.
TEST(ProgressFrame, BatchedMessagesOfAWorkerEndAsTheyDoOneByOne)
{
    for (const int32_t end : {pmCompleted, pmFailed, pmInterrupted}) {
        SCOPED_TRACE(end);
        const std::vector<TScriptMessage> script = ObjectRunScript(3000, end);
        QWidget referenceOwner;
        referenceOwner.setWindowTitle(QStringLiteral("Extract"));
        auto* reference = new TProgressFrame(&referenceOwner);
        reference->ShowPercentInCaption = true;
        // Taken directly on the GUI thread, one at a time: the result the batches must match.
        for (const TScriptMessage& message : script)
            reference->ProgressMessage(message.Code, message.Value, message.Text);

        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Extract"));
        auto* frame = new TProgressFrame(&owner);
        frame->ShowPercentInCaption = true;
        auto post = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                TProgressFrame::PostProgress(frame, script[i].Code, script[i].Value,
                                             script[i].Text);
        };
        // The run up to its last objects, all taken.
        const size_t tail = script.size() - 100;
        // Without this flag the wait could end before the worker has sent anything, as nothing
        // would be pending yet.
        std::atomic<bool> posted{false};
        std::thread first([&] {
            post(0, tail - 1);
            posted = true;
        });
        const bool taken = WaitFor([&] { return posted && frame->PendingLineCount() == 0; });
        // Joined before the assertion, which may leave the test: destroying a std::thread that is
        // still joinable ends the program.
        first.join();
        ASSERT_TRUE(taken);
        // One more message wakes the frame, which then takes what comes on its timer.
        std::thread([&] { post(tail - 1, tail); }).join();
        QCoreApplication::sendPostedEvents();
        // The last objects and the end, then a call the worker posts after them.
        QObject receiver;
        bool completedAfterEnd = false;
        QString statusAfterEnd;
        QStringList logAfterEnd;
        std::thread([&] {
            // The end's wake-up and the call below are posted from one thread and arrive in that
            // order. The lambda copies the frame's state at its turn, so it shows whether the end
            // had been taken by then.
            post(tail, script.size());
            QMetaObject::invokeMethod(
                &receiver,
                [&] {
                    completedAfterEnd = frame->Completed;
                    statusAfterEnd = frame->StatusText();
                    logAfterEnd = frame->LogLines();
                },
                Qt::QueuedConnection);
        }).join();
        // Posted events only, no timers: the end is taken by its own wake-up or not at all.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(completedAfterEnd);
        EXPECT_EQ(statusAfterEnd.toStdString(), reference->StatusText().toStdString());
        EXPECT_TRUE(logAfterEnd == reference->LogLines())
            << logAfterEnd.size() << " lines against " << reference->LogLines().size();
        EXPECT_EQ(frame->ErrorLines, reference->ErrorLines);
        EXPECT_EQ(frame->ErrorCount, 4);
        EXPECT_EQ(frame->ProgressBar->maximum(), 3000);
        EXPECT_EQ(frame->ProgressBar->value(), reference->ProgressBar->value());
        EXPECT_EQ(frame->GetPosition(), 3000);
        EXPECT_EQ(owner.windowTitle().toStdString(), "Extract");
    }
}

// A run without a maximum yet shows an empty bar, not Qt's busy bar (a range of 0 to 0).
TEST(ProgressFrame, AnEmptyRangeIsAnEmptyBar)
{
    TProgressFrame frame;
    const struct {
        int32_t Code;
        intptr_t Value;
        int Maximum;
    } steps[] = {{pmStart, 0, 0},
                 {pmStep, -1, 0},
                 {pmMaximum, 10, 10},
                 {pmMaximum, 0, 0},
                 {pmCompleted, 0, 0}};
    // The steps build on each other on one frame. With no maximum the bar keeps a range that is
    // not empty and stays at its start, while GetMaximum() still reports 0. The step sent before a
    // maximum is known leaves no position behind when 10 arrives.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Code);
        frame.ProgressMessage(step.Code, step.Value, {});
        EXPECT_GT(frame.ProgressBar->maximum(), frame.ProgressBar->minimum());
        EXPECT_EQ(frame.ProgressBar->value(), frame.ProgressBar->minimum());
        EXPECT_EQ(frame.GetMaximum(), step.Maximum);
    }
}

// The status line shows the newest text while a worker keeps sending them.
TEST(ProgressFrame, TheStatusFollowsAWorkerThatNeverPauses)
{
    TProgressFrame frame;
    frame.show();
    std::atomic<bool> seen{false};
    std::thread worker([&] {
        TProgressFrame::PostProgress(&frame, pmStart, 0);
        for (int i = 0; !seen; ++i) {
            TProgressFrame::PostProgress(&frame, pmStatus, 0, QStringLiteral("Record %1").arg(i));
            QThread::usleep(200);
        }
    });
    const bool moved = WaitFor([&] {
        const QString status = frame.StatusText();
        return status.startsWith(QStringLiteral("Record ")) && status != QStringLiteral("Record 0");
    });
    // The worker loops until this is set, so it must come before join, also when the wait has
    // timed out. The join must come before frame goes out of scope, since the worker posts to it.
    seen = true;
    worker.join();
    EXPECT_TRUE(moved) << frame.StatusText().toStdString();
}

TEST(ProgressFrame, SecondRunningFrameDoesNotTakeTheTaskbar)
{
    TProgressFrame first;
    TProgressFrame second;
    // The first frame to start holds the taskbar while it runs, and a second start leaves it
    // there. After its end the other frame gets it with its next pmStart.
    first.ProgressMessage(pmStart, 10, {});
    second.ProgressMessage(pmStart, 10, {});
    EXPECT_EQ(TProgressFrame::TaskbarOwner(), &first);
    first.ProgressMessage(pmCompleted, 0, {});
    second.ProgressMessage(pmStart, 10, {});
    EXPECT_EQ(TProgressFrame::TaskbarOwner(), &second);
}

TEST(WizardInfoPanel, CommentByPageIndexAndGradientEnds)
{
    TWizardInfoPanel panel;
    EXPECT_EQ(panel.CurrentComment(), QStringLiteral("Some comment text"));
    panel.SetComments({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    panel.SetPageIndex(7);
    EXPECT_EQ(panel.CurrentComment(), QStringLiteral("three"));
    panel.SetPageIndex(1);
    EXPECT_EQ(panel.CurrentComment(), QStringLiteral("two"));
    panel.SetColorStart(QColor(0, 0, 128));
    panel.SetColorEnd(Qt::white);
    EXPECT_EQ(panel.GradientColor(0), QColor(0, 0, 128));
    // The gradient has reached its end colour at 254, and 255 gives the same.
    EXPECT_EQ(panel.GradientColor(254), QColor(Qt::white));
    EXPECT_EQ(panel.GradientColor(255), QColor(Qt::white));
}

class TfmTestWizard : public TfmWizardWithTemplate {
public:
    explicit TfmTestWizard(QString key = {}) : FKey(std::move(key))
    {
        for (int i = 0; i < 3; ++i)
            InsertPage(new QWidget, QStringLiteral("page %1").arg(i + 1));
    }
    QString GetTemplatesKey() const override { return FKey; }
    void LoadTemplate(const QString& fileName) override { Loaded = fileName; }
    void SaveTemplate(const QString& fileName) override
    {
        // The base goes first, then a real file is written, because FillRecentMenu leaves out
        // templates whose file is gone.
        TfmWizardWithTemplate::SaveTemplate(fileName);
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write("t");
    }
    void aReadyExecute() override { ++Runs; }
    QString Loaded;
    int Runs = 0;

private:
    QString FKey;
};

TEST(Wizard, HiddenPagesRunOnNextAndKeys)
{
    std::unique_ptr<TfmTestWizard> wizard(CreateForm<TfmTestWizard>());
    ASSERT_EQ(wizard->PageCount(), 5);
    EXPECT_TRUE(wizard->buFinish->isHidden());
    EXPECT_FALSE(wizard->buBack->isEnabled());
    wizard->Back();
    EXPECT_EQ(wizard->ActivePageIndex(), 0);
    // Hidden pages are passed over in both directions: from 1, Next goes to 3 and Back returns to
    // 1.
    wizard->SetTabVisible(2, false);
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), 1);
    EXPECT_EQ(wizard->wipWizard->CurrentComment(), QStringLiteral("page 1"));
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), 3);
    wizard->Back();
    EXPECT_EQ(wizard->ActivePageIndex(), 1);
    wizard->SetTabVisible(3, false);
    wizard->SetTabVisible(4, false);
    // Pages 2, 3 and 4 are hidden now, yet Next still arrives at tsFinish, where the button turns
    // to Run.
    wizard->Next();
    EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
    EXPECT_EQ(wizard->buNext->text(), QStringLiteral("&Run"));
    EXPECT_TRUE(wizard->buBack->isEnabled());

    wizard->show();
    // Ctrl+Return does what the Next button does on the current page: it runs here and moves
    // forward on page 1 below.
    QTest::keyClick(wizard.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(wizard->Runs, 1);
    QTest::keyClick(wizard.get(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(wizard->ActivePageIndex(), 1);
    EXPECT_EQ(wizard->buNext->text(), QStringLiteral("&Next >"));
    QTest::keyClick(wizard.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
    EXPECT_EQ(wizard->GetStorageSection(), QStringLiteral("WizardWithTemplate"));
}

// The comments of a run of pages go to those pages only.
TEST(Wizard, PageCommentsFromAFirstPage)
{
    std::unique_ptr<TfmTestWizard> wizard(CreateForm<TfmTestWizard>());
    const QString before = wizard->wipWizard->Comments().value(0);
    // The first argument is a page index: 2 and 3 are set, 0 and 1 keep what they had.
    wizard->SetPageComments(2, {QStringLiteral("second"), QStringLiteral("third")});
    const QStringList comments = wizard->wipWizard->Comments();
    EXPECT_EQ(comments.value(0), before);
    EXPECT_EQ(comments.value(1), QStringLiteral("page 1"));
    EXPECT_EQ(comments.value(2), QStringLiteral("second"));
    EXPECT_EQ(comments.value(3), QStringLiteral("third"));
}

class WizardTemplates : public test::TempRegistryTest {};

TEST_F(WizardTemplates, RecentListKeepsOneEntryPerFileAndFourteenAtMost)
{
    QTemporaryDir dir;
    const QString key = QStringLiteral("Software\\Test\\Templates");
    std::unique_ptr<TfmTestWizard> wizard(CreateForm<TfmTestWizard>(key));
    QWidget main;
    main.show();
    // Cleared again at the end, because main lives on this test's stack.
    SetMainForm(&main);
    const QString first = dir.filePath(QStringLiteral("t0.mt"));
    wizard->SaveTemplateFile(first);
    wizard->SaveTemplateFile(first);
    EXPECT_EQ(wizard->RecentTemplates, QStringList{first});
    // With t0 these are 15 files, one more than the list holds, so the oldest drops out.
    for (int i = 1; i < 15; ++i)
        wizard->SaveTemplateFile(dir.filePath(QStringLiteral("t%1.mt").arg(i)));
    // A new wizard with the same key must find the stored list, newest first.
    std::unique_ptr<TfmTestWizard> again(CreateForm<TfmTestWizard>(key));
    ASSERT_EQ(again->RecentTemplates.size(), 14);
    EXPECT_EQ(again->RecentTemplates.first(), dir.filePath(QStringLiteral("t14.mt")));
    EXPECT_FALSE(again->RecentTemplates.contains(first));
    QFile::remove(dir.filePath(QStringLiteral("t14.mt")));
    // The menu is built from files that still exist: t14 is gone, so 13 entries remain and the
    // first is t13.
    again->FillRecentMenu();
    EXPECT_EQ(again->pmTemplateList->actions().size(), 13);
    again->pmTemplateList->actions().first()->trigger();
    EXPECT_EQ(again->Loaded, dir.filePath(QStringLiteral("t13.mt")));
    SetMainForm(nullptr);
}

// A worker that follows a script of progress messages, step by step.
// Set by the GUI thread's timer while a slow run ends: the run's end waits for it, so a
// close or stop that stopped serving events would never see the run end.
std::atomic<bool> gEventServed{true};

// Plays one of four runs, tested for in this order: steps without an end message, a slow run that
// lasts until it is stopped, a failed one, or one that completes with two errors.
class TTestThread : public TWizardThread {
public:
    TTestThread(TfmThreadedWizard* wizard, TProgressFrame* frame, bool fail, bool slow,
                int unendedSteps = 0)
        : TWizardThread(wizard, nullptr), FFrame(frame), FFail(fail), FSlow(slow),
          FUnendedSteps(unendedSteps)
    {
    }
    void run() override;

private:
    TProgressFrame* FFrame;
    bool FFail;
    bool FSlow;
    // Steps and lines of a run that ends without an end message.
    int FUnendedSteps;
};

class TfmTestThreadedWizard : public TfmThreadedWizard {
public:
    TfmTestThreadedWizard()
    {
        Progress = new TProgressFrame(tsFinish);
        tsFinish->layout()->addWidget(Progress);
    }
    TWizardThread* CreateThread() override
    {
        // The settings are copied into the worker here, so a test sets them before Run().
        return new TTestThread(this, Progress, Fail, Slow, UnendedSteps);
    }
    int GetImageIndex() const override { return -1; }
    QString GetWindowText() const override { return QStringLiteral("Test"); }
    TProgressFrame* Progress = nullptr;
    bool Fail = false;
    bool Slow = false;
    int UnendedSteps = 0;
};

void TTestThread::run()
{
    if (FUnendedSteps > 0) {
        Progress(FFrame, pmStart, FUnendedSteps);
        for (int i = 0; i < FUnendedSteps; ++i) {
            Progress(FFrame, pmLog, 0, QStringLiteral("line %1").arg(i));
            Progress(FFrame, pmStep, -1);
        }
        return;
    }
    Progress(FFrame, pmStart, 3);
    for (int i = 0; i < 3; ++i)
        Progress(FFrame, pmStep, -1);
    // The status becomes "first", which StartSlowRun waits for to know that the worker is running.
    Progress(FFrame, pmStatusAndLog, 0, QStringLiteral("first\r\nsecond"));
    if (FSlow) {
        // Lasts until the thread is told to terminate. WaitWhilePaused holds the worker while it
        // is paused; after a question answered No it must be let go again.
        while (!Terminated()) {
            WaitWhilePaused();
            QThread::msleep(5);
        }
        // Holds the end back until the GUI timer has fired, for at most 10 seconds, so a GUI
        // thread that blocks while it waits fails the test instead of hanging it. The flag starts
        // as true, so runs that do not clear it are not delayed.
        for (int waited = 0; !gEventServed && waited < 10000; waited += 5)
            QThread::msleep(5);
        Progress(FFrame, pmInterrupted, 0, QStringLiteral("Stopped"));
        return;
    }
    Progress(FFrame, pmError, 0, QStringLiteral("one"));
    Progress(FFrame, pmError, 0, QStringLiteral("two"));
    if (FFail) {
        // Set before the end message goes out, so the flag is up when the GUI thread takes that
        // message.
        Wizard->RunFailed = true;
        Progress(FFrame, pmFailed);
        return;
    }
    Progress(FFrame, pmCompleted);
}

TEST(ThreadedWizard, RunReportsThroughTheFrameAndRunTwiceAsks)
{
    QPointer<TfmTestThreadedWizard> wizard(CreateForm<TfmTestThreadedWizard>());
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    ASSERT_TRUE(WaitFor([&] { return wizard->ThreadFinished; }));
    QTest::qWait(20);
    EXPECT_EQ(wizard->Progress->ProgressBar->value(), 3);
    EXPECT_EQ(wizard->Progress->StatusText(), QStringLiteral("Completed with 2 error(s)"));
    EXPECT_EQ(wizard->Progress->ErrorLines.size(), 2);
    EXPECT_EQ(wizard->buCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(wizard->buNext->text(), QStringLiteral("&Run"));

    // A finished wizard asks before it runs again. With No nothing starts; with Yes a new run
    // does. The counter also proves that the box was shown, since it rises with each box answered.
    int asked = 0;
    AnswerNextBox("No", &asked);
    wizard->Run();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(wizard->IsProcessing());
    AnswerNextBox("Yes", &asked);
    wizard->Run();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(WaitFor([&] { return wizard->ThreadFinished; }));
    delete wizard.data();
}

// A run that ends without an end message shows all it sent once the wizard has its end.
TEST(ThreadedWizard, ARunWithoutAnEndMessageShowsItsLastStepsAtItsEnd)
{
    QPointer<TfmTestThreadedWizard> wizard(CreateForm<TfmTestThreadedWizard>());
    wizard->UnendedSteps = 5000;
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    ASSERT_TRUE(WaitFor([&] { return wizard->ThreadFinished; }));
    // The position is right as soon as the wizard has the end, but log lines may still be waiting,
    // so they are given time to arrive before they are counted.
    EXPECT_EQ(wizard->Progress->GetPosition(), 5000);
    EXPECT_EQ(wizard->Progress->ProgressBar->value(), 5000);
    ASSERT_TRUE(WaitFor([&] { return wizard->Progress->PendingLineCount() == 0; }));
    const QStringList lines = wizard->Progress->LogLines();
    // START OF LOG and 5000 lines; with no end message there is no END line.
    ASSERT_EQ(lines.size(), 5001);
    EXPECT_EQ(lines.constLast(), QStringLiteral("line 4999"));
    delete wizard.data();
}

TEST(ThreadedWizard, FailedRunStaysOpenCleanRunClosesWithTheBox)
{
    // Both runs send two errors, so errors alone do not keep the wizard open; the failed one
    // differs in RunFailed and its pmFailed message.
    for (bool fail : {true, false}) {
        QPointer<TfmTestThreadedWizard> wizard(CreateForm<TfmTestThreadedWizard>());
        wizard->Fail = fail;
        wizard->show();
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->cbCloseWizard->setChecked(true);
        wizard->Run();
        // The wizard may be gone already, so the pointer is tested before it is used; the delete
        // below does nothing on null.
        WaitFor([&] { return !wizard || wizard->ThreadFinished; });
        QTest::qWait(50);
        EXPECT_EQ(wizard.isNull(), !fail) << fail;
        delete wizard.data();
    }
}

// A wizard whose worker runs until it is stopped, shown once its first status is up.
QPointer<TfmTestThreadedWizard> StartSlowRun()
{
    QPointer<TfmTestThreadedWizard> wizard(CreateForm<TfmTestThreadedWizard>());
    wizard->Slow = true;
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    // On a timeout the wizard is deleted, the QPointer becomes null and the caller's ASSERT_TRUE
    // stops the test.
    if (!WaitFor([&] { return wizard->Progress->StatusText() == QStringLiteral("first"); }))
        delete wizard.data();
    return wizard;
}

TEST(ThreadedWizard, StopAndCloseWhileRunning)
{
    QPointer<TfmTestThreadedWizard> wizard = StartSlowRun();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->buNext->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(wizard->buCancel->isEnabled());

    // Stop and close answered No keep the window and the process.
    AnswerNextBox("No");
    wizard->Stop();
    AnswerNextBox("No");
    wizard->close();
    QTest::qWait(30);
    ASSERT_FALSE(wizard.isNull());
    EXPECT_TRUE(wizard->IsProcessing());
    // The worker must be running on after a No, not left paused by the question.
    EXPECT_FALSE(wizard->Thread->Paused);

    // Stop with Yes: while stopping, a second close is refused without a question, and
    // the GUI keeps serving timers.
    gEventServed = false;
    // Not started yet: the worker cannot end before this timer fires or 10 seconds pass, so the
    // wizard is still stopping while CanStop() and the refused close are checked. No answer is
    // armed for that close, so a question would block here.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { gEventServed = true; });
    AnswerNextBox("Yes");
    wizard->Stop();
    EXPECT_FALSE(wizard->CanStop());
    EXPECT_FALSE(wizard->close());
    ASSERT_FALSE(wizard.isNull());
    ticker.start(10);
    ASSERT_TRUE(WaitFor([&] { return wizard->ThreadFinished; }));
    EXPECT_TRUE(gEventServed);
    QTest::qWait(20);
    EXPECT_EQ(wizard->Progress->StatusText(), QStringLiteral("Interrupted by user!"));
    EXPECT_TRUE(wizard->close());
    QTest::qWait(20);
    EXPECT_TRUE(wizard.isNull());
}

TEST(ThreadedWizard, ClosingWaitsForTheWorkerAndKeepsServingEvents)
{
    QPointer<TfmTestThreadedWizard> wizard = StartSlowRun();
    ASSERT_TRUE(wizard);
    // The run ends only once the timer has been served during the close.
    gEventServed = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { gEventServed = true; });
    // Started before the close, unlike above: close() itself waits for the worker, and only events
    // served inside it can set the flag.
    ticker.start(10);
    AnswerNextBox("Yes");
    EXPECT_TRUE(wizard->close());
    EXPECT_TRUE(gEventServed) << "the close served no events while it waited";
    QTest::qWait(20);
    EXPECT_TRUE(wizard.isNull());
}

} // namespace
namespace {

// Ends as soon as it starts and has no wizard, so that the moment of SetFreeOnTerminate is the one
// thing that varies.
class TEmptyThread : public TWizardThread {
public:
    TEmptyThread() : TWizardThread(nullptr, nullptr) {}

protected:
    void run() override {}
};

// Delivers deferred deletions until thread is gone (a bound against a hang only).
bool GoesAway(const QPointer<TWizardThread>& thread)
{
    QElapsedTimer bound;
    bound.start();
    while (thread && bound.elapsed() < 60000) {
        // Deferred deletions are sent by hand, because processEvents called from plain test code
        // does not deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return !thread;
}

} // namespace

// A thread told to free itself goes once it ends: told before its start, after its end, and
// while it is emitting finished() (the moment a wizard closing at the run's end picks).
TEST(WizardThread, FreesItselfHoweverLateItIsTold)
{
    enum TWhen { wBeforeStart, wAfterEnd, wWhileFinishing };
    for (const TWhen when : {wBeforeStart, wAfterEnd, wWhileFinishing}) {
        SCOPED_TRACE(int(when));
        auto* thread = new TEmptyThread;
        QPointer<TWizardThread> watch(thread);
        if (when == wBeforeStart)
            thread->SetFreeOnTerminate(true);
        // The direct connection runs the call in the ending thread, in the middle of the emission;
        // a queued one would come only after it.
        if (when == wWhileFinishing)
            QObject::connect(thread, &QThread::finished, thread, [thread] { thread->SetFreeOnTerminate(true); },
                             Qt::DirectConnection);
        thread->start();
        if (when == wAfterEnd) {
            // The thread has ended once this returns, so the object cannot count on a later end to
            // trigger its deletion.
            ASSERT_TRUE(thread->wait(60000));
            thread->SetFreeOnTerminate(true);
        }
        EXPECT_TRUE(GoesAway(watch));
        // A thread that did not free itself is waited for and deleted here; destroying a QThread
        // that still runs would abort the program.
        if (watch) {
            watch->wait();
            delete watch.data();
        }
    }
}

} // namespace harlock
