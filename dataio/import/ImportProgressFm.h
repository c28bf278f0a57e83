#pragma once

// The run page of the import wizard: the counters of the run (processed, inserted,
// updated, deleted, errors, committed), the elapsed time, a progress bar and a log with red
// error lines. The import worker reports with WM_IMPORTPROGRESS messages, queued in order
// with their numbers and texts by value; log lines are written in batches on a timer.

#include "dataio/ProgressMessageFrame.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QTextEdit;
class QTimer;

namespace harlock {

// Codes of WM_IMPORTPROGRESS (the message's wParam).
enum TImportProgressCode : int32_t {
    ipState = 1,       // value: the new state (0 preparing, 1 importing, 2 finished, 3 interrupted)
    ipError = 2,       // text: the error
    ipRecords = 3,     // value: ImportRecordParam (kind and count)
    ipBlockCommit = 4, // the records reported so far are committed
    ipFinished = 5,    // value: 1 when the run's end committed what was left, else 0
    ipTotal = 6,       // value: the total number of source rows
    ipAdditionalError = 7, // text: the error
    ipProcessed = 8,       // value: rows processed since the last report (0 counts as 1)
    ipNote = 9,            // text: a status line of the log
};

// The write report as a message value: the kind in its first byte, the count in bytes 4-7.
intptr_t ImportRecordParam(uint8_t kind, int32_t count);
void ImportRecordOfParam(intptr_t value, uint8_t& kind, int32_t& count);

class TImportProgressFrame : public TProgressMessageFrame {
    Q_OBJECT
public:
    enum TState : uint8_t { stPreparing = 0, stImporting = 1, stFinished = 2, stInterrupted = 3 };
    using TClock = std::function<int64_t()>; // milliseconds, monotonic

    explicit TImportProgressFrame(QWidget* parent = nullptr);
    ~TImportProgressFrame() override;

    // Queues a message to the frame from any thread; while the frame is far behind the
    // caller waits in short steps until cancelled() answers true.
    static void PostImportProgress(TImportProgressFrame* frame, int32_t code, intptr_t value = 0,
                                   const QString& text = {},
                                   const std::function<bool()>& cancelled = {});
    static constexpr int MaxBacklog = TProgressBacklog::MaxBacklog;
    static constexpr int LogIntervalMs = 100;

    void ProgressMessage(int32_t code, intptr_t value, const QString& text) override;
    void SetState(uint8_t state);
    void ResetCounters();
    void AddLogLine(const QString& text, bool isError);
    void UpdateProgress();
    // The timer's second: the time since the run's start.
    void TimerTick();
    // Replaces the clock of the elapsed time (tests).
    void SetClock(TClock clock);

    uint8_t State() const { return FState; }
    int Errors() const { return FErrors; }
    int Warnings() const { return FWarnings; }
    int Inserted() const { return FInserted; }
    int Updated() const { return FUpdated; }
    int Deleted() const { return FDeleted; }
    int Total() const { return FTotal; }
    int Processed() const { return FProcessed; }
    int64_t ElapsedMs() const { return FElapsedMs; }
    bool ProgressVisible() const { return FProgressVisible; }
    QString StatusText() const;
    QString ValueText(const QString& cell) const;
    // The log's lines (pending ones written first) and the red ones.
    QStringList LogLines();
    QStringList ErrorLines();
    bool TimerActive() const;

    // The time stamp of status lines: the wizard's short date and time formats, in the
    // program's date-time patterns.
    QString LogDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");

    QLabel* laInfo = nullptr;
    QLabel* laProcessedValue = nullptr;
    QLabel* laInsertedValue = nullptr;
    QLabel* laUpdatedValue = nullptr;
    QLabel* laDeletedValue = nullptr;
    QLabel* laErrorsValue = nullptr;
    QLabel* laCommitedValue = nullptr;
    QLabel* laTimeValue = nullptr;
    QProgressBar* pbProgress = nullptr;
    QTextEdit* reLog = nullptr;
    QTimer* tmTimer = nullptr;
    QTimer* tmLog = nullptr;

private:
    struct TLine {
        QString Text;
        bool Error = false;
    };
    void SetErrorsShown();
    void ShowCommitted();
    void ShowTime();
    void WritePendingLines();
    void AddError(const QString& text, bool warning);

    uint8_t FState = stPreparing;
    int FErrors = 0;
    int FWarnings = 0;
    int FInserted = 0;
    int FUpdated = 0;
    int FDeleted = 0;
    int FCommitted = 0; // records reported at the last commit
    int FTotal = 0;
    int FProcessed = 0;
    int64_t FElapsedMs = 0;
    int64_t FStartMs = 0;
    bool FProgressVisible = false;
    TClock FClock;
    QList<TLine> FPending;
    QStringList FErrorLines;
};

} // namespace harlock
