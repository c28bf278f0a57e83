/*
 * Turns the progress messages of an import run into counters, a state line, the elapsed time, a
 * progress bar and a log. ProgressMessage handles each message by its code and passes the work to
 * the small methods below it, which share the counters and FPending. A run begins with ipState,
 * which zeroes the counters and starts the clock, so counts have to be reported after it. Log
 * lines are collected in FPending and written in batches, either when tmLog fires or when
 * something needs them at once.
 */
#include "dataio/import/ImportProgressFm.h"

#include "dataio/import/ImportEngine.h"

#include "foundation/locale/LanguageSource.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/db/DBTypes.h"
#include "platform/Thread.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The text before its first line break.
QString FirstLine(const QString& text)
{
    // Both break characters are looked up and the earlier one wins. In "a\r\nb" the line feed is
    // at 2 and the carriage return at 1, so the result is "a" without a trailing return.
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr >= 0 && (end < 0 || cr < end))
        end = cr;
    return end < 0 ? text : text.left(end);
}

} // namespace

// Kind 1 with count 3 becomes 0x0000000300000001. The count lies in the upper half, so this needs
// an intptr_t of 64 bits.
intptr_t ImportRecordParam(uint8_t kind, int32_t count)
{
    return intptr_t((uint64_t(uint32_t(count)) << 32) | uint64_t(kind));
}

// The inverse of ImportRecordParam. Going through uint32_t and then int32_t gives a negative count
// its sign back: an upper half of 0xFFFFFFFF is read as -1.
void ImportRecordOfParam(intptr_t value, uint8_t& kind, int32_t& count)
{
    const auto bits = uint64_t(value);
    kind = uint8_t(bits & 0xFF);
    count = int32_t(uint32_t(bits >> 32));
}

TImportProgressFrame::TImportProgressFrame(QWidget* parent)
    : TProgressMessageFrame(WM_IMPORTPROGRESS, parent), FClock(MonotonicMs)
{
    setObjectName(QStringLiteral("ImportProgressFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("paTop"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setHorizontalSpacing(8);
    // Each cell takes two grid columns, the caption in column * 2 and the value right of it. The
    // object name built here is the one ValueText searches for: cell(2, 1, "Errors", ...) fills
    // grid columns 2 and 3 and names its value laErrorsValue.
    auto cell = [&](int row, int column, const char* name, const char* caption) {
        auto* label = new QLabel(QString::fromLatin1(caption), top);
        label->setObjectName(QStringLiteral("la%1").arg(QLatin1String(name)));
        auto* value = new QLabel(QStringLiteral("0"), top);
        value->setObjectName(QStringLiteral("la%1Value").arg(QLatin1String(name)));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::StyledPanel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(90);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(value, row, column * 2 + 1);
        return value;
    };
    laProcessedValue = cell(0, 0, "Processed", "Processed:");
    laInsertedValue = cell(1, 0, "Inserted", "Inserted");
    laUpdatedValue = cell(1, 1, "Updated", "Updated");
    laDeletedValue = cell(2, 0, "Deleted", "Deleted");
    laErrorsValue = cell(2, 1, "Errors", "Errors");
    laCommitedValue = cell(3, 0, "Commited", "Commited");
    laTimeValue = cell(3, 1, "Time", "Time");
    laTimeValue->setText(QStringLiteral("0:00:00"));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(top);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setVisible(false);
    pbProgress->setEnabled(false);
    layout->addWidget(pbProgress);

    laInfo = new QLabel(QStringLiteral("Click 'Run' to start import process"), this);
    laInfo->setObjectName(QStringLiteral("laInfo"));
    laInfo->setFrameShape(QFrame::StyledPanel);
    laInfo->setMinimumHeight(24);
    layout->addWidget(laInfo);

    reLog = NewLog();
    // The log is only appended to or cleared, so keeping an undo history of every line would just
    // use memory.
    reLog->setUndoRedoEnabled(false);
    reLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(reLog, 1);

    tmTimer = NewSecondTimer();
    connect(tmTimer, &QTimer::timeout, this, &TImportProgressFrame::TimerTick);
    tmLog = new QTimer(this);
    tmLog->setObjectName(QStringLiteral("tmLog"));
    // Single shot: the first waiting line starts the timer and WritePendingLines stops it, so it
    // does not tick while nothing is waiting.
    tmLog->setSingleShot(true);
    tmLog->setInterval(LogIntervalMs);
    connect(tmLog, &QTimer::timeout, this, &TImportProgressFrame::WritePendingLines);
}

TImportProgressFrame::~TImportProgressFrame() = default;

void TImportProgressFrame::SetClock(TClock clock)
{
    // FClock is called without a check, so an empty function is replaced by the default clock.
    FClock = clock ? std::move(clock) : TClock(MonotonicMs);
}

void TImportProgressFrame::PostImportProgress(TImportProgressFrame* frame, int32_t code,
                                              intptr_t value, const QString& text,
                                              const std::function<bool()>& cancelled)
{
    // Without a frame the report is dropped, so a caller need not test for one.
    if (frame)
        frame->PostProgress(code, value, text, cancelled);
}

void TImportProgressFrame::ProgressMessage(int32_t code, intptr_t value, const QString& text)
{
    switch (code) {
    case ipState:
        SetState(uint8_t(value));
        // This follows SetState, so the status line just queued is dropped together with what is
        // left of the previous run. The new log begins with the importing line that ResetCounters
        // adds.
        if (FState == stPreparing) {
            FPending.clear();
            FErrorLines.clear();
            reLog->clear();
        }
        // Preparing and importing both end up in stImporting through ResetCounters. Each such
        // message zeroes the counters and restarts the clock, even when the state was importing
        // already.
        if (FState < stFinished)
            ResetCounters();
        if (FState == stFinished || FState == stInterrupted)
            tmTimer->stop();
        else if (!tmTimer->isActive())
            tmTimer->start();
        break;
    case ipError:
    case ipAdditionalError:
        AddError(text, code == ipAdditionalError);
        break;
    case ipNote:
        AddLogLine(text, false);
        break;
    case ipRecords: {
        uint8_t kind = 0;
        int32_t count = 0;
        ImportRecordOfParam(value, kind, count);
        switch (kind) {
        case irkInserted:
            FInserted += count;
            laInsertedValue->setText(QString::number(FInserted));
            break;
        case irkUpdated:
            FUpdated += count;
            laUpdatedValue->setText(QString::number(FUpdated));
            break;
        case irkDeleted:
            FDeleted += count;
            laDeletedValue->setText(QString::number(FDeleted));
            break;
        default:
            break;
        }
        UpdateProgress();
        break;
    }
    case ipBlockCommit:
        // Everything reported so far counts as committed, so the ipRecords messages of a block
        // have to arrive before its ipBlockCommit. With 10 inserted and 5 updated, 15 is shown.
        FCommitted = FInserted + FUpdated + FDeleted;
        ShowCommitted();
        break;
    case ipFinished:
        // One more tick after the stop shows the exact final time instead of that of the last
        // timer event.
        tmTimer->stop();
        TimerTick();
        // What a Stop, a failure or a refused commit leaves open is rolled back.
        if (value != 0)
            FCommitted = FInserted + FUpdated + FDeleted;
        // With a value of 0 the number stays at the last block commit: 1000 records reported and
        // 800 committed by then shows 800.
        ShowCommitted();
        UpdateProgress();
        // Fills the bar even when the processed rows did not add up to the total. An interrupted
        // run keeps its real position, for which the stInterrupted state has to arrive before
        // ipFinished.
        if (FState != stInterrupted)
            pbProgress->setValue(100);
        WritePendingLines();
        break;
    case ipTotal:
        FTotal = int(value);
        // A total of 0 hides the bar, and UpdateProgress then leaves it alone.
        FProgressVisible = FTotal != 0;
        pbProgress->setVisible(FProgressVisible);
        pbProgress->setEnabled(FProgressVisible);
        break;
    case ipProcessed:
        FProcessed += value > 0 ? int(value) : 1;
        laProcessedValue->setText(QString::number(FProcessed));
        UpdateProgress();
        break;
    default:
        break;
    }
}

// Warnings are counted apart but shown in one number with the errors: 2 errors and 1 warning show
// 3. Only FErrors decides the closing text in SetState, so a run with nothing but warnings
// finishes as successful. An empty text is still counted, just not logged.
void TImportProgressFrame::AddError(const QString& text, bool warning)
{
    if (warning)
        ++FWarnings;
    else
        ++FErrors;
    SetErrorsShown();
    if (!text.isEmpty())
        AddLogLine(FirstLine(text), true);
    UpdateProgress();
}

void TImportProgressFrame::SetState(uint8_t state)
{
    // A repeated state neither changes the text nor adds a second log line.
    if (state == FState)
        return;
    FState = state;
    QString text;
    switch (state) {
    case stPreparing:
        text = LocalizeString(QStringLiteral("sPreparingToImport"),
                              QStringLiteral("Preparing to import..."));
        break;
    case stImporting:
        text =
            LocalizeString(QStringLiteral("sImportingData"), QStringLiteral("Importing data..."));
        break;
    case stFinished:
        // The text is chosen from the errors counted up to now, so they have to be reported before
        // the finished state.
        text = FErrors <= 0 ? LocalizeString(QStringLiteral("sImportFinished"),
                                             QStringLiteral("Import finished successfully!"))
                            : LocalizeString(QStringLiteral("sImportFinishedWithErr"),
                                             QStringLiteral("Import finished with errors"));
        break;
    case stInterrupted:
        text =
            LocalizeString(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!"));
        break;
    default:
        break;
    }
    laInfo->setText(text);
    AddLogLine(text, false);
}

// Leaves FTotal and the bar's visibility as they are, so a total reported before the state message
// is not lost.
void TImportProgressFrame::ResetCounters()
{
    if (!tmTimer->isActive())
        tmTimer->start();
    FInserted = FUpdated = FDeleted = FCommitted = FErrors = FWarnings = FProcessed = 0;
    for (QLabel* label :
         {laInsertedValue, laUpdatedValue, laDeletedValue, laErrorsValue, laProcessedValue})
        label->setText(QStringLiteral("0"));
    ShowCommitted();
    pbProgress->setValue(0);
    FElapsedMs = 0;
    // The start is read again at each reset, so the elapsed time counts from the latest one.
    FStartMs = FClock();
    ShowTime();
    SetState(stImporting);
}

void TImportProgressFrame::AddLogLine(const QString& text, bool isError)
{
    QString line = text;
    // Only status lines get a time stamp; error lines are logged as they come.
    if (!isError)
        line = FormatDateTime(LogDateTimeFormat,
                              TSQLTimeStamp::FromDateTime(CurrentDateTime())) +
               QStringLiteral(" - ") + text;
    FPending.append({line, isError});
    if (isError)
        FErrorLines << line;
    // A full backlog is written at once, which bounds FPending. Otherwise the timer is started
    // only when idle: restarting it for each line would put off the write for as long as lines
    // keep coming.
    if (FPending.size() >= MaxBacklog)
        WritePendingLines();
    else if (!tmLog->isActive())
        tmLog->start();
}

void TImportProgressFrame::WritePendingLines()
{
    tmLog->stop();
    if (FPending.isEmpty())
        return;
    // The list is taken over and FPending left empty before the writing starts, so no line is
    // written twice.
    const QList<TLine> lines = std::exchange(FPending, {});
    // Painting is held back until the whole batch is in, so the view is redrawn once and not for
    // each line.
    reLog->setUpdatesEnabled(false);
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat normal;
    normal.setForeground(palette().brush(QPalette::WindowText));
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    for (const TLine& line : lines) {
        // The break goes before a line and not after it, so the log has no empty last line.
        if (!reLog->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line.Text, line.Error ? red : normal);
    }
    reLog->setTextCursor(cursor);
    reLog->setUpdatesEnabled(true);
    QScrollBar* bar = reLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TImportProgressFrame::UpdateProgress()
{
    // The product is formed in 64 bits, because 30,000,000 rows times 100 no longer fit an int.
    // 250 of 1000 rows give 25. A total of 0 would divide by zero, and a result above 100 is
    // ignored by QProgressBar.
    if (FTotal != 0)
        pbProgress->setValue(int(int64_t(FProcessed) * 100 / FTotal));
}

void TImportProgressFrame::TimerTick()
{
    // Held at 0 in case SetClock has put in a clock that reads less than FStartMs.
    FElapsedMs = std::max<int64_t>(0, FClock() - FStartMs);
    ShowTime();
}

void TImportProgressFrame::SetErrorsShown()
{
    laErrorsValue->setText(QString::number(FErrors + FWarnings));
}

void TImportProgressFrame::ShowCommitted()
{
    laCommitedValue->setText(QString::number(FCommitted));
}

void TImportProgressFrame::ShowTime()
{
    // QTime covers a single day, so the display starts over after 24 hours: 90,061,000 ms leave
    // 3,661,000 and show 1:01:01. ElapsedMs() still returns the full time.
    laTimeValue->setText(
        QTime(0, 0).addMSecs(int(FElapsedMs % 86400000)).toString(QStringLiteral("h:mm:ss")));
}

QString TImportProgressFrame::StatusText() const
{
    return laInfo->text();
}

QString TImportProgressFrame::ValueText(const QString& cell) const
{
    // The argument is the name given to cell() in the constructor, such as "Inserted"; an unknown
    // name gives an empty string.
    auto* label = findChild<QLabel*>(QStringLiteral("la%1Value").arg(cell));
    return label ? label->text() : QString();
}

QStringList TImportProgressFrame::LogLines()
{
    WritePendingLines();
    return LogLinesOf(reLog);
}

QStringList TImportProgressFrame::ErrorLines()
{
    // Filled by AddLogLine when the line is queued, so the pending lines need not be written
    // first.
    return FErrorLines;
}

bool TImportProgressFrame::TimerActive() const
{
    return tmTimer->isActive();
}

} // namespace harlock
