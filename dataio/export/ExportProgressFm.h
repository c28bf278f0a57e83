#pragma once

// The run page of the export wizard: a status line, the exported records, the elapsed
// time and the speed, and a log with red error lines. The export worker reports with
// WM_EXPORTPROGRESS messages, queued in order with their texts by value.

#include "dataio/ProgressMessageFrame.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QLabel;
class QTextEdit;
class QTimer;

namespace harlock {

// Codes of WM_EXPORTPROGRESS.
enum TExportProgressCode : int32_t {
    epBeginExport = 1,
    epSkippedRecord = 3,
    epExportedRecords = 4, // value: records since the last code 4
    epStopped = 7,
    epRunOver = 8, // always the last code of a run; value: nonzero when the result file is
                   // incomplete and was not saved; text: the reason of a failure
    epFailed = 10, // text: the message
    epEndExport = 11,
};

// Decides for the worker when a progress message is due: every record at first, then
// steps grow tenfold while posts come faster than ten a second, and are set for about one
// post a second when they come slower; a step of two seconds or more freezes the step.
class TProgressBalancer {
public:
    using TClock = std::function<uint64_t()>; // milliseconds
    explicit TProgressBalancer(TClock clock = {});

    void Reset();
    // N is the record number + 1; true when a message is to be posted now.
    bool Step(int32_t n);
    int32_t GetCount() const { return FCount; }
    void ResetCount() { FCount = 0; }
    int32_t CurrentStep() const { return FStep; }
    bool Frozen() const { return FFrozen; }

private:
    void Calibrate(int32_t n);

    TClock FClock;
    int32_t FStep = 1;
    int32_t FNextStep = 1;
    uint64_t FLastPost = 0;
    uint32_t FAverage = 0;
    bool FFrozen = false;
    int32_t FCount = 0;
};

class TExportProgressFrame : public TProgressMessageFrame {
    Q_OBJECT
public:
    enum TStage { stPreparing, stSkipping, stExporting, stInterrupted, stFinished, stStopped, stFailed };

    explicit TExportProgressFrame(QWidget* parent = nullptr);
    ~TExportProgressFrame() override;

    // Queues a message to the frame from any thread; while the frame is far behind the
    // caller waits in short steps until cancelled() answers true.
    static void PostExportProgress(TExportProgressFrame* frame, int32_t code, intptr_t value = 0,
                                   const QString& text = {}, const std::function<bool()>& cancelled = {});

    void ProgressMessage(int32_t code, intptr_t value, const QString& text) override;
    // The timer's second.
    void TimerTick();
    void ResetCounters();

    int Exported() const { return FExported; }
    int Skipped() const { return FSkipped; }
    double Elapsed() const { return FElapsed; }
    bool HasError() const { return FError; }
    bool WasStopped() const { return FStopped; }
    // Records in the result file: the exported ones when it was saved, else 0.
    int RecordsInFile() const { return FRecordsInFile; }
    TStage Stage() const { return FStage; }
    QString StatusText() const;
    // The log's lines, and the red ones.
    QStringList LogLines() const;
    QStringList ErrorLines() const;

    QLabel* paInfo = nullptr;
    QLabel* laExported = nullptr;
    QLabel* laExportedValue = nullptr;
    QLabel* laTime = nullptr;
    QLabel* laTimeValue = nullptr;
    QLabel* laSpeed = nullptr;
    QLabel* laSpeedValue = nullptr;
    QTextEdit* reLog = nullptr;
    QTimer* tmTimer = nullptr;

private:
    void SetStage(TStage stage);
    void StartTimer();
    void StopTimer();
    void AddLine(const QString& text, bool error = false);
    void ShowRecords();
    void ShowTime();

    int FExported = 0;
    int FSkipped = 0;
    double FElapsed = 0;
    bool FError = false;
    bool FStopped = false;
    int FRecordsInFile = 0;
    QString FFailReason;
    TStage FStage = stPreparing;
    QStringList FErrorLines;
};

} // namespace harlock
