#pragma once

// The progress pane of the threaded wizards: a status line, a progress bar and an
// "Operations" log with error lines in red. A worker drives it with progress messages
// (a code, a number, a text by value) that the frame takes in batches: one WM_WORKERPROGRESS
// event wakes it, and while messages keep coming it takes them on a short timer. Lines and
// status texts go out on timers of their own, so that a fast worker does not flood the
// window.

#include "shell/dialogs/LocFm.h"
#include "shell/wizards/ProgressBacklog.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;

namespace harlock {

// Message codes of WM_WORKERPROGRESS.
enum : int32_t {
    pmStart = 1,
    pmStep = 2,
    pmStatusAndLog = 3,
    pmInterrupted = 6,
    pmCompleted = 7,
    pmFailed = 9,
    pmClearLog = 10,
    pmMaximum = 11,
    pmError = 12,
    pmStatus = 13,
    pmLog = 14,
    pmLog2 = 15,
};

class TProgressFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TProgressFrame(QWidget* parent = nullptr);
    ~TProgressFrame() override;

    // Queues a message to the frame from any thread. While more than MaxBacklog messages
    // wait for the frame the caller sleeps in short steps, until cancelled() answers true
    // (the frame never waits for its caller, so this cannot dead-lock). A run's last
    // message (completed, failed, interrupted) is taken before any event its worker posts
    // after it.
    static void PostProgress(TProgressFrame* frame, int32_t code, intptr_t value = 0,
                             const QString& text = {},
                             const std::function<bool()>& cancelled = {});
    static constexpr int MaxBacklog = TProgressBacklog::MaxBacklog;
    // Pending lines written at once without waiting for the log timer.
    static constexpr int MaxPendingLines = 2000;
    // While messages keep coming, the frame takes them this often.
    static constexpr int DeliveryIntervalMs = 50;

    // Handles one message on the main thread.
    void ProgressMessage(int32_t code, intptr_t value, const QString& text);
    // Handles the queued messages now (the main thread), e.g. once their worker has ended.
    void DeliverQueuedProgress();

    void AddLogLine(const QString& text);
    void AddErrorLine(const QString& text);
    void ClearLog();
    void Finish();

    double GetPosition() const;
    void SetPosition(double value);
    double GetMaximum() const;
    void SetMaximum(double value);
    void SetMinimum(double value);

    bool Completed = false;
    int ErrorCount = 0;
    bool ShowPercentInCaption = false;
    QList<int> ErrorLines;

    QLabel* laStatus = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPlainTextEdit* smmLog = nullptr;
    QTimer* tiWriteMessages = nullptr;
    QTimer* tiWriteProgMsgStatus = nullptr;

    QString StatusText() const;
    // The log's lines (pending ones not yet written are not included).
    QStringList LogLines() const;
    // Pending lines not yet written to the log, with the queued messages not yet taken.
    int PendingLineCount() const;
    // The frame that shows its run in the taskbar (none when no run claimed it).
    static TProgressFrame* TaskbarOwner();

    // Called after the owner's caption changed (the window manager refreshes its buttons).
    std::function<void()> OnCaptionChanged;

protected:
    virtual void ScrollLogToEnd();
    bool event(QEvent* event) override;

private:
    struct TQueuedProgress {
        int32_t Code;
        intptr_t Value;
        QString Text;
    };
    void Enqueue(int32_t code, intptr_t value, const QString& text,
                 const std::function<bool()>& cancelled);
    int QueuedCount() const;
    // The queued messages handled; the bar shows the steps now or on its interval.
    void DeliverQueued(bool showNow);
    void HandleMessage(int32_t code, intptr_t value, const QString& text);
    // The bar, the caption's percent and the taskbar after steps: now, or once the last
    // showing is old enough (the delivery timer shows the rest when the steps stop).
    void ShowPosition(bool now);
    void ShowRange(int minimum, int maximum);
    void BeginLogUpdate();
    void EndLogUpdate();
    void WritePendingLines();
    void ShowPendingStatus();
    void SetPendingStatus(const QString& text);
    void RestoreCaption();
    void SetCaption(const QString& caption);
    void ClaimTaskbar();
    void ReleaseTaskbar();
    QString CompletionStatus() const;
    void LogError(const QString& text);

    QMutex FLogLock;
    QStringList FPendingLines;
    QString FPendingStatus;
    QString FSavedCaption;
    bool FLogTimerWasOn = false;
    bool FStatusTimerWasOn = false;
    int FMaximum = 100;
    int FPosition = 0;
    // Steps taken that the bar does not show yet.
    bool FPositionDirty = false;
    QElapsedTimer FPositionShown;
    int FShownPercent = -1;

    mutable QMutex FQueueLock;
    std::vector<TQueuedProgress> FQueue;
    // A wake-up event is in the event queue.
    bool FWakePosted = false;
    // The delivery timer takes what comes; workers post no wake-up meanwhile.
    bool FDelivering = false;
    QTimer* FDeliveryTimer = nullptr;
};

} // namespace harlock
