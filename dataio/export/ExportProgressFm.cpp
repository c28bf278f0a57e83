/*
 * Thins out the progress messages of an export and turns them into the run page's status line,
 * counters and log. The worker side asks the balancer with each record whether a post is due and
 * hands due messages to PostExportProgress; the balancer measures the time between posts and
 * widens its step to suit. On the frame's side ProgressMessage takes one code at a time, updates
 * the counters, moves the stage and adds log lines, while a one-second timer drives the elapsed
 * time and the speed. The stop and error flags gathered during a run decide how its closing code
 * is shown, so they are cleared only when the counters are reset.
 */
#include "dataio/export/ExportProgressFm.h"

#include "foundation/locale/LanguageSource.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Thread.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace harlock {

namespace {

uint64_t TickCount()
{
    // Never 0: 0 stands for "no post yet".
    return uint64_t(MonotonicMs()) + 1;
}

// Rounds half to even.
int64_t RoundHalfEven(double value)
{
    // nearbyint follows the floating-point rounding mode, by default to nearest even: 2.5 gives 2
    // and 0.5 gives 0. Calibrate relies on the latter to freeze at exactly 2000 ms.
    return int64_t(std::nearbyint(value));
}

// Fills the "%d" places in order; CR LF becomes one line break.
QString FillNumbers(QString format, std::initializer_list<int> numbers)
{
    format.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The search goes on behind each inserted number. Surplus numbers are dropped, and surplus
    // places stay in the text as "%d".
    qsizetype from = 0;
    for (int n : numbers) {
        const qsizetype at = format.indexOf(QStringLiteral("%d"), from);
        if (at < 0)
            break;
        const QString text = QString::number(n);
        format.replace(at, 2, text);
        from = at + text.size();
    }
    return format;
}

} // namespace

// ---------------------------------------------------------------------------------------

TProgressBalancer::TProgressBalancer(TClock clock) : FClock(clock ? std::move(clock) : TClock(TickCount))
{
}

// Goes back to posting every record. The record numbers have to start again as well, because the
// first calibration happens exactly at n = 10.
void TProgressBalancer::Reset()
{
    FStep = 1;
    FNextStep = 1;
    FLastPost = 0;
    FAverage = 0;
    FFrozen = false;
    FCount = 0;
}

bool TProgressBalancer::Step(int32_t n)
{
    // Counts each call, whether or not a post is due, until ResetCount.
    ++FCount;
    if (n % FStep != 0)
        return false;
    // A frozen balancer keeps its step for good and no longer reads the clock.
    if (FFrozen)
        return true;
    bool result = true;
    // A step chosen by Calibrate takes effect at the next multiple of the old one, which need not
    // be a multiple of the new. Going from 10 to 40 after n = 100, the call with 110 switches the
    // step but posts nothing; 120 is the next post.
    if (FNextStep != FStep) {
        FStep = FNextStep;
        result = n % FStep == 0;
    }
    if (result)
        Calibrate(n);
    return result;
}

// Runs once for each due post. It averages the intervals between posts and picks a new step only
// at the tenth multiple of the current one.
void TProgressBalancer::Calibrate(int32_t n)
{
    const uint64_t now = FClock();
    // The first post has no predecessor, so its interval counts as 0.
    const uint32_t interval = FLastPost == 0 ? 0u : uint32_t(now - FLastPost);
    FLastPost = now;
    // A running mean in which the newest interval weighs half: 100 ms and then 200 ms give 150. An
    // average of 0 means no interval yet, so the next one is taken whole.
    FAverage = FAverage != 0 ? (interval + FAverage) / 2 : interval;
    if (int64_t(n) != int64_t(FStep) * 10)
        return;
    // An average of 100 ms or more means ten posts take at least a second. The test also keeps a
    // zero average away from the division below.
    if (uint64_t(FAverage) * 10 >= 1000) {
        // The factor lies between 0 and 10: an average of 250 ms gives 4, so step 10 becomes 40.
        // From 2000 ms on it rounds to 0, which would be no valid step, so the step is frozen
        // instead. A factor of 1 leaves the step as it is.
        const int64_t k = RoundHalfEven(1000.0 / FAverage);
        if (k <= 0) {
            FFrozen = true;
            return;
        }
        FNextStep = int32_t(k * FStep);
    } else {
        // Here n equals FStep * 10, so the product fits in 32 bits; the same bounds the branch
        // above, whose factor is at most 10.
        FNextStep = FStep * 10;
    }
    // Intervals measured with the old step say nothing about the new one, so the average starts
    // afresh.
    FAverage = 0;
}

// ---------------------------------------------------------------------------------------

TExportProgressFrame::TExportProgressFrame(QWidget* parent)
    : TProgressMessageFrame(WM_EXPORTPROGRESS, parent)
{
    setObjectName(QStringLiteral("ExportProgressFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    paInfo = new QLabel(QStringLiteral("Click \"Run\" to start export process"), this);
    paInfo->setObjectName(QStringLiteral("paInfo"));
    paInfo->setFrameShape(QFrame::StyledPanel);
    paInfo->setAlignment(Qt::AlignCenter);
    // A long reason wraps instead of widening the wizard past the screen.
    paInfo->setWordWrap(true);
    paInfo->setMinimumHeight(28);
    layout->addWidget(paInfo);

    auto* progress = new QWidget(this);
    progress->setObjectName(QStringLiteral("paProgress"));
    auto* grid = new QGridLayout(progress);
    grid->setContentsMargins(0, 4, 0, 4);
    // Makes one caption and value pair; the name "Time" gives the object names laTime and
    // laTimeValue.
    auto row = [&](int at, QLabel*& caption, QLabel*& value, const char* name, const char* text) {
        caption = new QLabel(QString::fromLatin1(text), progress);
        caption->setObjectName(QStringLiteral("la%1").arg(QLatin1String(name)));
        value = new QLabel(QStringLiteral("0"), progress);
        value->setObjectName(QStringLiteral("la%1Value").arg(QLatin1String(name)));
        value->setAlignment(Qt::AlignCenter);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(140);
        grid->addWidget(caption, at, 0);
        grid->addWidget(value, at, 1);
    };
    row(0, laExported, laExportedValue, "Exported", "Exported");
    row(1, laTime, laTimeValue, "Time", "Time");
    row(2, laSpeed, laSpeedValue, "Speed", "Speed");
    grid->setColumnStretch(2, 1);
    layout->addWidget(progress);

    reLog = NewLog();
    layout->addWidget(reLog, 1);

    tmTimer = NewSecondTimer();
    connect(tmTimer, &QTimer::timeout, this, &TExportProgressFrame::TimerTick);
    // Comes last because it writes to the labels and the log made above. It leaves the status line
    // alone, so the invitation to run stays.
    ResetCounters();
}

TExportProgressFrame::~TExportProgressFrame() = default;

void TExportProgressFrame::PostExportProgress(TExportProgressFrame* frame, int32_t code, intptr_t value,
                                              const QString& text, const std::function<bool()>& cancelled)
{
    // Without a frame the message is dropped, so a worker can report without checking for one.
    if (frame)
        frame->PostProgress(code, value, text, cancelled);
}

void TExportProgressFrame::ResetCounters()
{
    FExported = 0;
    FSkipped = 0;
    FElapsed = 0;
    FError = false;
    FStopped = false;
    FRecordsInFile = 0;
    FFailReason.clear();
    FErrorLines.clear();
    reLog->clear();
    ShowRecords();
    ShowTime();
    laSpeedValue->setText(QStringLiteral("0"));
}

void TExportProgressFrame::ProgressMessage(int32_t code, intptr_t value, const QString& text)
{
    switch (code) {
    case epBeginExport:
        StartTimer();
        // Empties the log, so it has to come before the first lines are added.
        ResetCounters();
        SetStage(stPreparing);
        AddLine(LocalizeString(QStringLiteral("sPreparingToExport"), QStringLiteral("Preparing to export the data")));
        AddLine(LocalizeString(QStringLiteral("sExportingData"), QStringLiteral("Exporting data...")));
        break;
    case epSkippedRecord:
        StartTimer();
        SetStage(stSkipping);
        ++FSkipped;
        ShowRecords();
        break;
    case epExportedRecords:
        StartTimer();
        SetStage(stExporting);
        FExported += int(value);
        ShowRecords();
        break;
    case epStopped:
        StopTimer();
        // The flag outlasts record messages that were still queued, so the run is closed as
        // stopped even if the stage moved on meanwhile.
        FStopped = true;
        SetStage(stInterrupted);
        AddLine(LocalizeString(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!")), true);
        break;
    case epRunOver: {
        StopTimer();
        // A stopped or failed run saved no file: what it exported is not in one.
        const bool incomplete = value != 0 || FStopped || FError;
        FRecordsInFile = incomplete ? 0 : FExported;
        // Has to be set before SetStage, which builds the failure text from it.
        if (FError && !text.isEmpty())
            FFailReason = text;
        // A stop outranks an error when both happened.
        SetStage(FStopped ? stStopped : FError ? stFailed : stFinished);
        // Logs the status text that SetStage has just composed.
        AddLine(paInfo->text(), incomplete);
        if (incomplete)
            AddLine(FillNumbers(LocalizeString(QStringLiteral("sExportNotSaved"),
                                               QStringLiteral("The result file was not written (%d records were "
                                                              "exported before the end); an existing file of that "
                                                              "name is unchanged.")),
                                {FExported}),
                    true);
        // After a stop with 500 exported and 20 skipped records, the line above names the 500,
        // while this one gives 20 skipped and 0 exported.
        AddLine(FillNumbers(LocalizeString(QStringLiteral("sExportFinishInfo"),
                                           QStringLiteral("Skipped records: %d\r\nExported records: %d")),
                            {FSkipped, FRecordsInFile}));
        break;
    }
    case epFailed:
        AddLine(LocalizeString(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"))
                    .replace(QStringLiteral("%s"), text),
                true);
        // Only marks the run as failed; the timer and the stage wait for epRunOver.
        FError = true;
        break;
    case epEndExport:
        StopTimer();
        break;
    default:
        break;
    }
}

void TExportProgressFrame::TimerTick()
{
    FElapsed += 1;
    ShowTime();
    const int records = FExported + FSkipped;
    // The mean over the whole run, not the last second's rate. FElapsed is a double, so the
    // fraction survives until rounding: 1003 records in 2 seconds show as 502.
    const int64_t speed = FElapsed > 0 ? RoundHalfEven(records / FElapsed) : 0;
    laSpeedValue->setText(QStringLiteral("%1 rows/sec").arg(speed));
}

void TExportProgressFrame::SetStage(TStage stage)
{
    FStage = stage;
    switch (stage) {
    case stPreparing:
        paInfo->setText(LocalizeString(QStringLiteral("sPreparingToExport"), QStringLiteral("Preparing to export the data")));
        break;
    case stSkipping:
        paInfo->setText(QStringLiteral("Skipping..."));
        break;
    case stExporting:
        paInfo->setText(LocalizeString(QStringLiteral("sExportingData"), QStringLiteral("Exporting data...")));
        break;
    case stInterrupted:
        paInfo->setText(LocalizeString(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!")));
        break;
    case stFinished:
        paInfo->setText(FError ? LocalizeString(QStringLiteral("sExportFinishedWithErr"),
                                                QStringLiteral("Export finished with errors"))
                               : LocalizeString(QStringLiteral("sExportFinished"),
                                                QStringLiteral("Export finished successfully!")));
        break;
    case stStopped:
        paInfo->setText(LocalizeString(QStringLiteral("sExportStopped"),
                                       QStringLiteral("Export stopped: interrupted by user")));
        break;
    case stFailed:
        paInfo->setText(FFailReason.isEmpty()
                            ? LocalizeString(QStringLiteral("sExportFinishedWithErr"),
                                             QStringLiteral("Export finished with errors"))
                            : LocalizeString(QStringLiteral("sExportFailedFmt"), QStringLiteral("Export failed: %s"))
                                  .replace(QStringLiteral("%s"), FFailReason));
        break;
    }
}

void TExportProgressFrame::StartTimer()
{
    // start() on an active QTimer begins its interval again, so record messages arriving more
    // often than once a second would keep the tick from ever coming.
    if (!tmTimer->isActive())
        tmTimer->start();
}

void TExportProgressFrame::StopTimer()
{
    if (tmTimer->isActive())
        tmTimer->stop();
}

void TExportProgressFrame::AddLine(const QString& text, bool error)
{
    // A cursor of its own writes at the end without moving the one the user may have placed in the
    // log.
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(error ? QBrush(Qt::red) : palette().brush(QPalette::WindowText));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // An empty document already has its first block; inserting another would leave a blank
        // line on top.
        if (!reLog->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line, format);
        if (error)
            FErrorLines << line;
    }
    QScrollBar* bar = reLog->verticalScrollBar();
    // setValue keeps the position within the bar's range.
    bar->setValue(bar->value() + 2 * bar->singleStep());
}

void TExportProgressFrame::ShowRecords()
{
    // Shows all records handled, so 90 exported and 10 skipped give 100.
    laExportedValue->setText(QString::number(FExported + FSkipped));
}

void TExportProgressFrame::ShowTime()
{
    laTimeValue->setText(QTime(0, 0).addSecs(int(FElapsed)).toString(QStringLiteral("h:mm:ss")));
}

QString TExportProgressFrame::StatusText() const
{
    return paInfo->text();
}

QStringList TExportProgressFrame::LogLines() const
{
    return LogLinesOf(reLog);
}

QStringList TExportProgressFrame::ErrorLines() const
{
    return FErrorLines;
}

} // namespace harlock
