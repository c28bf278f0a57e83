/*
 * Shows the progress of a long run: a status text, a bar, a log, and percentages in the window
 * title and on the taskbar. Workers put coded messages into a locked queue; a wake-up event or the
 * delivery timer empties it on the frame's own thread, and HandleMessage applies each message in
 * order. Bar, status and log are each refreshed at a limited rate, and the messages that end a run
 * flush what was held back. A run opens with pmStart, which resets the counters and the log, and
 * closes with pmCompleted, pmFailed or pmInterrupted.
 */
#include "shell/wizards/ProgressFm.h"

#include "foundation/locale/LanguageSource.h"
#include "platform/Messages.h"
#include "platform/Thread.h"
#include "shell/TaskbarList.h"
#include "widgets/core/Controls.h"

#include <QLabel>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace harlock {

namespace {

// The one frame that may drive the application's taskbar progress, shared by all frames. The
// QPointer turns null by itself when its frame is destroyed.
QPointer<TProgressFrame> gTaskbarOwner;

QString LogBanner(const QString& text)
{
    return QStringLiteral(" ================= %1 ================= ").arg(text);
}

// The message that ends a run.
bool EndsRun(int32_t code)
{
    return code == pmCompleted || code == pmFailed || code == pmInterrupted;
}

// Queued messages that wake the frame before its delivery timer comes round.
constexpr size_t kEarlyWake = TProgressFrame::MaxBacklog / 2;
// The bar follows the steps of a run this often (each change repaints the window's top).
constexpr qint64 kPositionIntervalMs = 100;

} // namespace

// Builds the widgets and connects three timers: one writes pending log lines, one shows the newest
// status once and stops itself, and one empties the message queue. None is started here; messages
// start them as they arrive.
TProgressFrame::TProgressFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("ProgressFrame"));
    resize(400, 250);
    auto* layout = Unpadded(new QVBoxLayout(this));
    auto* top = Named("paTop", new QWidget(this));
    top->setFixedHeight(73);
    auto* topLayout = new QVBoxLayout(top);
    laStatus = Named("laStatus", new QLabel(top));
    laStatus->setAlignment(Qt::AlignCenter);
    laStatus->setWordWrap(true);
    // Room for two lines from the start, so a status that wraps to a second line does not move the
    // bar.
    laStatus->setMinimumHeight(2 * laStatus->fontMetrics().height());
    ProgressBar = Named("ProgressBar", new QProgressBar(top));
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, FMaximum);
    ProgressBar->setValue(0);
    auto* bevel = new QFrame(top);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // The two status lines, the bar and the bevel fit the fixed height: squeezed, the bar
    // overlaps the status and each repaint of the bar lays the status out again.
    topLayout->setSpacing(2);
    topLayout->addWidget(laStatus);
    topLayout->addWidget(ProgressBar);
    topLayout->addWidget(bevel);
    layout->addWidget(top);

    auto* details = Named("pcDetails", new QTabWidget(this));
    details->tabBar()->hide();
    details->setDocumentMode(true);
    details->setContentsMargins(10, 2, 10, 5);
    smmLog = new QPlainTextEdit;
    smmLog->setObjectName(QStringLiteral("smmLog"));
    smmLog->setReadOnly(true);
    smmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Undo would keep a record of every insertion for as long as the log grows.
    smmLog->setUndoRedoEnabled(false);
    smmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    smmLog->setFont(mono);
    details->addTab(smmLog, QStringLiteral("Operations"));
    auto* detailsBox = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(detailsBox);
    detailsLayout->setContentsMargins(10, 2, 10, 5);
    detailsLayout->addWidget(details);
    layout->addWidget(detailsBox, 1);

    tiWriteMessages = Named("tiWriteMessages", new QTimer(this));
    tiWriteMessages->setInterval(500);
    connect(tiWriteMessages, &QTimer::timeout, this, [this] { WritePendingLines(); });
    tiWriteProgMsgStatus = Named("tiWriteProgMsgStatus", new QTimer(this));
    tiWriteProgMsgStatus->setInterval(150);
    connect(tiWriteProgMsgStatus, &QTimer::timeout, this, [this] {
        tiWriteProgMsgStatus->stop();
        ShowPendingStatus();
    });
    FDeliveryTimer = new QTimer(this);
    FDeliveryTimer->setInterval(DeliveryIntervalMs);
    connect(FDeliveryTimer, &QTimer::timeout, this, [this] { DeliverQueued(false); });

    laStatus->setText(LocalizeString(QStringLiteral("sClickFinish"),
                                     QStringLiteral("Click the \"Run\" button to start the process")));
}

TProgressFrame::~TProgressFrame()
{
    ReleaseTaskbar();
}

TProgressFrame* TProgressFrame::TaskbarOwner()
{
    return gTaskbarOwner.data();
}

// Does nothing for a null frame, so a worker can run without a progress display.
void TProgressFrame::PostProgress(TProgressFrame* frame, int32_t code, intptr_t value,
                                  const QString& text, const std::function<bool()>& cancelled)
{
    if (frame)
        frame->Enqueue(code, value, text, cancelled);
}

int TProgressFrame::QueuedCount() const
{
    QMutexLocker lock(&FQueueLock);
    return int(FQueue.size());
}

// Callable from any thread. A worker that is too far ahead sleeps until the queue shrinks or it is
// cancelled; its message is queued in both cases. The main thread never waits, because it is the
// one that empties the queue and would block itself.
void TProgressFrame::Enqueue(int32_t code, intptr_t value, const QString& text,
                             const std::function<bool()>& cancelled)
{
    const bool mainThread = IsMainThread();
    if (!mainThread)
        while (QueuedCount() > MaxBacklog && !(cancelled && cancelled()))
            QThread::usleep(500);
    bool wake = false;
    {
        QMutexLocker lock(&FQueueLock);
        // FWakePosted keeps at most one wake-up event outstanding. While the delivery timer runs,
        // ordinary messages wait for its next tick; the end of a run, a message from the main
        // thread or a half-full queue asks for delivery sooner.
        FQueue.push_back({code, value, text});
        // The wake-up event keeps the order of what the worker posts next (its end).
        wake = !FWakePosted &&
               (!FDelivering || mainThread || EndsRun(code) || FQueue.size() >= kEarlyWake);
        if (wake)
            FWakePosted = true;
    }
    if (wake)
        PostMessageEvent(this, WM_WORKERPROGRESS);
}

bool TProgressFrame::event(QEvent* event)
{
    if (EventTypeMessage(event->type()) == WM_WORKERPROGRESS) {
        {
            // The flag is cleared before the queue is emptied, so a message that arrives during
            // delivery can post a new wake-up instead of relying on one already used.
            QMutexLocker lock(&FQueueLock);
            FWakePosted = false;
            FDelivering = true;
        }
        DeliverQueued(false);
        return true;
    }
    return TLocalizedFrame::event(event);
}

void TProgressFrame::DeliverQueuedProgress()
{
    DeliverQueued(true);
}

// Swaps the whole queue out under the lock and handles it after unlocking, so workers can go on
// queuing while the widgets update. The timer keeps running until a delivery finds nothing.
// FDelivering is cleared under the same lock as that empty swap, so a message queued just
// afterwards sees it false and wakes the frame.
void TProgressFrame::DeliverQueued(bool showNow)
{
    std::vector<TQueuedProgress> batch;
    {
        QMutexLocker lock(&FQueueLock);
        batch.swap(FQueue);
        // Nothing came since the last delivery: the next message wakes the frame again.
        if (batch.empty())
            FDelivering = false;
    }
    if (batch.empty()) {
        FDeliveryTimer->stop();
        ShowPosition(true);
        return;
    }
    if (!FDeliveryTimer->isActive())
        FDeliveryTimer->start();
    for (const TQueuedProgress& message : batch)
        HandleMessage(message.Code, message.Value, message.Text);
    ShowPosition(showNow);
}

// Applies a message at once, ahead of any still in the queue. It touches widgets directly, so it
// belongs on the main thread.
void TProgressFrame::ProgressMessage(int32_t code, intptr_t value, const QString& text)
{
    HandleMessage(code, value, text);
    ShowPosition(true);
}

// Draws the last step if it has not been drawn yet. Unless now is set, it returns early within the
// interval and leaves FPositionDirty set, so a later delivery draws the step.
void TProgressFrame::ShowPosition(bool now)
{
    if (!FPositionDirty)
        return;
    if (!now && FPositionShown.isValid() && FPositionShown.elapsed() < kPositionIntervalMs)
        return;
    FPositionShown.start();
    FPositionDirty = false;
    // Steps past the maximum are capped for display only: with a maximum of 40, position 30 shows
    // 75% and position 45 shows 100%. The 64-bit product keeps large positions from overflowing
    // when multiplied by 100.
    const int shown = std::min(FPosition, FMaximum);
    ProgressBar->setValue(shown);
    if (ShowPercentInCaption && !FSavedCaption.isEmpty()) {
        const int percent = FMaximum > 0 ? int(int64_t(shown) * 100 / FMaximum) : 0;
        if (percent != FShownPercent) {
            FShownPercent = percent;
            SetCaption(FSavedCaption + QStringLiteral(" - %1%").arg(percent));
        }
    }
    if (gTaskbarOwner == this)
        SetTaskbarProgress(shown, FMaximum);
}

void TProgressFrame::HandleMessage(int32_t code, intptr_t value, const QString& text)
{
    // The steps before a run's end show first.
    if (EndsRun(code))
        ShowPosition(true);
    switch (code) {
    case pmStart: {
        ClaimTaskbar();
        FMaximum = std::max<int>(int(value), 0);
        ShowRange(0, FMaximum);
        FPosition = 0;
        ProgressBar->setValue(0);
        FPositionDirty = false;
        laStatus->clear();
        Completed = false;
        ErrorCount = 0;
        ClearLog();
        AddLogLine(LogBanner(LocalizeString(QStringLiteral("sStartOfLog"), QStringLiteral("START OF LOG"))));
        tiWriteMessages->start();
        // The title is saved only when none is held, so a second start without an end between them
        // does not save a title that already carries a percentage. A window without a title turns
        // the percentage off.
        if (ShowPercentInCaption && FSavedCaption.isEmpty()) {
            QWidget* owner = window();
            if (owner && !owner->windowTitle().isEmpty()) {
                FSavedCaption = owner->windowTitle();
                FShownPercent = 0;
                SetCaption(FSavedCaption + QStringLiteral(" - 0%"));
            } else {
                ShowPercentInCaption = false;
            }
        }
        break;
    }
    case pmStep:
        // A negative value means one step forward; any other value is the new position itself.
        // From position 7, -1 gives 8 and 20 gives 20.
        FPosition = value < 0 ? FPosition + 1 : int(value);
        FPositionDirty = true;
        if (FPosition == 0)
            Completed = false;
        break;
    case pmStatusAndLog:
    case pmStatus: {
        // The label takes only the first line of a text with several; the log gets the whole text.
        const int lineEnd = text.indexOf(QStringLiteral("\r\n"));
        SetPendingStatus(lineEnd >= 0 ? text.left(lineEnd) : text);
        if (code == pmStatusAndLog)
            AddLogLine(text);
        break;
    }
    case pmLog:
    case pmLog2:
        AddLogLine(text);
        break;
    case pmInterrupted:
        if (ErrorCount > 0)
            laStatus->setText(LocalizeFormat(QStringLiteral("sInterruptedWithErrorFmt"),
                                             QStringLiteral("Interrupted. %d error(s) occured during process!"),
                                             {ErrorCount}));
        else
            laStatus->setText(LocalizeString(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!")));
        // The waiting status is dropped and its timer stopped, or a late tick would replace the
        // final text.
        FPendingStatus.clear();
        tiWriteProgMsgStatus->stop();
        Completed = true;
        RestoreCaption();
        WritePendingLines();
        tiWriteMessages->stop();
        LogError(text);
        break;
    case pmCompleted:
        FPosition = FMaximum;
        ProgressBar->setValue(FMaximum);
        Completed = true;
        RestoreCaption();
        if (!text.isEmpty())
            AddLogLine(text);
        AddLogLine(LogBanner(LocalizeString(QStringLiteral("sEndOfLog"), QStringLiteral("END OF LOG"))));
        // The timer is stopped after the write, not before: AddLogLine can start it, and
        // EndLogUpdate restarts it if it was running when the write began.
        WritePendingLines();
        tiWriteMessages->stop();
        Finish();
        break;
    case pmFailed:
        FPendingStatus.clear();
        tiWriteProgMsgStatus->stop();
        laStatus->setText(LocalizeString(QStringLiteral("sErrorOccured"), QStringLiteral("Error occured during process!")));
        if (gTaskbarOwner == this)
            SetTaskbarProgressState(tpsError);
        // Completed lets another frame claim the taskbar. Until then this frame remains the owner,
        // so the error state stays visible.
        Completed = true;
        RestoreCaption();
        AddLogLine(LogBanner(LocalizeString(QStringLiteral("sEndOfLog"), QStringLiteral("END OF LOG"))));
        WritePendingLines();
        tiWriteMessages->stop();
        break;
    case pmClearLog:
        ClearLog();
        break;
    case pmMaximum:
        SetMaximum(double(value));
        break;
    case pmError:
        ++ErrorCount;
        LogError(text);
        break;
    default:
        break;
    }
}

void TProgressFrame::LogError(const QString& text)
{
    AddErrorLine(text);
}

QString TProgressFrame::CompletionStatus() const
{
    if (ErrorCount > 0)
        return LocalizeFormat(QStringLiteral("sCompletedWithErrorsFmt"), QStringLiteral("Completed with %d error(s)"),
                              {ErrorCount});
    return LocalizeString(QStringLiteral("sCompletedSuccessfully"), QStringLiteral("Process completed successfully!"));
}

void TProgressFrame::Finish()
{
    FPosition = FMaximum;
    ProgressBar->setValue(FMaximum);
    FPendingStatus.clear();
    laStatus->setText(CompletionStatus());
    Completed = true;
    tiWriteProgMsgStatus->stop();
    ReleaseTaskbar();
}

// Keeps only the newest text; those that arrive between two ticks are never shown. An empty label,
// as after pmStart, gets its first text without waiting for the timer.
void TProgressFrame::SetPendingStatus(const QString& text)
{
    FPendingStatus = text;
    // The newest text shows when the timer comes round: restarted on each text, it would
    // never show while a fast worker sends them.
    if (!tiWriteProgMsgStatus->isActive())
        tiWriteProgMsgStatus->start();
    if (laStatus->text().isEmpty())
        ShowPendingStatus();
}

void TProgressFrame::ShowPendingStatus()
{
    if (FPendingStatus.isEmpty())
        return;
    laStatus->setText(FPendingStatus);
    FPendingStatus.clear();
}

QString TProgressFrame::StatusText() const
{
    return laStatus->text();
}

// Any thread may add a line. Off the main thread it is only stored, since timers and widgets must
// not be touched there, and it goes out with the next write.
void TProgressFrame::AddLogLine(const QString& text)
{
    qsizetype pending = 0;
    {
        QMutexLocker lock(&FLogLock);
        FPendingLines.append(text);
        pending = FPendingLines.size();
    }
    if (!IsMainThread())
        return;
    // A fast worker's lines go out in bounded batches, so that one write never stalls the window.
    if (pending >= MaxPendingLines)
        WritePendingLines();
    else if (!tiWriteMessages->isActive())
        tiWriteMessages->start();
}

// Queued messages of every kind count here, steps and statuses included, not only log lines. The
// two locks are taken one after the other, never together.
int TProgressFrame::PendingLineCount() const
{
    const int queued = QueuedCount();
    QMutexLocker lock(const_cast<QMutex*>(&FLogLock));
    return int(FPendingLines.size()) + queued;
}

// Takes FLogLock and holds it until EndLogUpdate, so the calls must be paired. Between them
// nothing may call AddLogLine, WritePendingLines or PendingLineCount, which take the same lock.
// Pairs cannot nest either, as there is a single set of saved timer states.
void TProgressFrame::BeginLogUpdate()
{
    FLogTimerWasOn = tiWriteMessages->isActive();
    FStatusTimerWasOn = tiWriteProgMsgStatus->isActive();
    FLogLock.lock();
    smmLog->setUpdatesEnabled(false);
    tiWriteMessages->stop();
    tiWriteProgMsgStatus->stop();
}

void TProgressFrame::EndLogUpdate()
{
    FLogLock.unlock();
    ScrollLogToEnd();
    smmLog->setUpdatesEnabled(true);
    if (FLogTimerWasOn)
        tiWriteMessages->start();
    if (FStatusTimerWasOn)
        tiWriteProgMsgStatus->start();
}

void TProgressFrame::ScrollLogToEnd()
{
    QScrollBar* bar = smmLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Appends all waiting lines as one insertion, with a single repaint and scroll. The first check
// has its own scope because BeginLogUpdate takes the lock again.
void TProgressFrame::WritePendingLines()
{
    {
        QMutexLocker lock(&FLogLock);
        if (FPendingLines.isEmpty())
            return;
    }
    BeginLogUpdate();
    const QString block = FPendingLines.join(QLatin1Char('\n'));
    FPendingLines.clear();
    QTextCursor cursor(smmLog->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is opened only if the log already has text, so there is no blank first line. The
    // plain formats keep the red of a preceding error from carrying over.
    if (!smmLog->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(block, QTextCharFormat());
    EndLogUpdate();
}

// Writes the waiting lines first, so the error stands after what was logged before it. That call
// must stay outside the BeginLogUpdate pair because it locks too.
void TProgressFrame::AddErrorLine(const QString& text)
{
    WritePendingLines();
    BeginLogUpdate();
    QTextDocument* document = smmLog->document();
    const QString line = LocalizeFormat(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {text});
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    const bool empty = document->isEmpty();
    if (!empty)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    const int first = cursor.blockNumber();
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    QString plain = line;
    // The pair is replaced before the single character; the other way round, each "\r\n" would
    // become two line breaks and add an empty block.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(plain, red);
    // Records the block number of each line of the error. If the log holds blocks 0 to 4, an error
    // of two lines adds 5 and 6 to ErrorLines.
    for (int i = first; i < document->blockCount(); ++i)
        ErrorLines.append(i);
    EndLogUpdate();
}

void TProgressFrame::ClearLog()
{
    BeginLogUpdate();
    FPendingLines.clear();
    smmLog->clear();
    ErrorLines.clear();
    EndLogUpdate();
}

QStringList TProgressFrame::LogLines() const
{
    // Splitting an empty text would give a list with one empty string, not an empty list.
    if (smmLog->document()->isEmpty())
        return {};
    return smmLog->toPlainText().split(QLatin1Char('\n'));
}

double TProgressFrame::GetPosition() const
{
    return FPosition;
}

// Moves the bar at once, without the interval, and drops any step still waiting to be drawn. The
// upper bound is raised to at least the minimum because std::clamp requires ordered bounds.
void TProgressFrame::SetPosition(double value)
{
    FPosition = int(std::lround(value));
    FPositionDirty = false;
    ProgressBar->setValue(
        std::clamp(FPosition, ProgressBar->minimum(), std::max(ProgressBar->minimum(), FMaximum)));
}

double TProgressFrame::GetMaximum() const
{
    return FMaximum;
}

void TProgressFrame::SetMaximum(double value)
{
    FMaximum = int(std::lround(value));
    ShowRange(ProgressBar->minimum(), FMaximum);
}

// The minimum is kept only in the bar's own range, from which SetMaximum reads it back.
void TProgressFrame::SetMinimum(double value)
{
    ShowRange(int(std::lround(value)), FMaximum);
}

// With both ends at 0 the bar gets the range 0 to 1, while FMaximum stays 0.
void TProgressFrame::ShowRange(int minimum, int maximum)
{
    // An empty range is an empty bar: Qt would draw it as a busy bar, repainted many times a
    // second while a run prepares.
    ProgressBar->setRange(minimum, maximum > minimum ? maximum : minimum + 1);
}

void TProgressFrame::SetCaption(const QString& caption)
{
    if (QWidget* owner = window()) {
        owner->setWindowTitle(caption);
        if (OnCaptionChanged)
            OnCaptionChanged();
    }
}

// Clearing the saved title marks that no run is using the caption, so the next pmStart saves the
// window's title afresh.
void TProgressFrame::RestoreCaption()
{
    if (FSavedCaption.isEmpty())
        return;
    SetCaption(FSavedCaption);
    FSavedCaption.clear();
}

// Takes over the taskbar only if it is free, already held by this frame, or held by a frame whose
// run has ended. A frame still running keeps it.
void TProgressFrame::ClaimTaskbar()
{
    Completed = false;
    SetTaskbarProgressState(tpsNormal);
    if (!gTaskbarOwner || gTaskbarOwner == this || gTaskbarOwner->Completed) {
        if (gTaskbarOwner && gTaskbarOwner != this)
            gTaskbarOwner->ReleaseTaskbar();
        gTaskbarOwner = this;
    }
}

// Has no effect unless this frame is the owner, so a frame being destroyed cannot clear another
// run's progress.
void TProgressFrame::ReleaseTaskbar()
{
    if (gTaskbarOwner == this) {
        SetTaskbarProgressState(tpsNoProgress);
        gTaskbarOwner = nullptr;
    }
}

} // namespace harlock
