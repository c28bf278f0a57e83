#pragma once

// The progress pane of the threaded wizards: a status line, a progress bar and an
// "Operations" log with error lines in red. A worker drives it with WM_WORKERPROGRESS
// messages (code in WParam, number in LParam, text by value); lines and status texts are
// batched on timers so that a fast worker does not flood the window.

#include "shell/dialogs/LocFm.h"
#include "shell/wizards/ProgressBacklog.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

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
    // (the frame never waits for its caller, so this cannot dead-lock).
    static void PostProgress(TProgressFrame* frame, int32_t code, intptr_t value = 0,
                             const QString& text = {},
                             const std::function<bool()>& cancelled = {});
    static constexpr int MaxBacklog = TProgressBacklog::MaxBacklog;
    // Pending lines written at once without waiting for the log timer.
    static constexpr int MaxPendingLines = 2000;

    // Handles one message on the main thread.
    void ProgressMessage(int32_t code, intptr_t value, const QString& text);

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
    // Pending lines not yet written to the log.
    int PendingLineCount() const;
    // The frame that shows its run in the taskbar (none when no run claimed it).
    static TProgressFrame* TaskbarOwner();

    // Called after the owner's caption changed (the window manager refreshes its buttons).
    std::function<void()> OnCaptionChanged;

protected:
    virtual void ScrollLogToEnd();
    bool event(QEvent* event) override;

private:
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
    TProgressBacklog FBacklog;
};

} // namespace harlock
