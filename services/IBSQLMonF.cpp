/*
 * Shows a running log of SQL statements in a read-only editor window. A listener registered in the
 * constructor passes each block of lines through Shows to AddBlock, which queues it while the
 * window is visible. A single-shot timer then lets FlushPending append the whole queue at once, so
 * a burst of statements costs one editor update. The find, save and clear actions work on the
 * editor's text, and clearing drops the queue as well. The functions at the end share one window
 * through a guarded pointer.
 */
#include "services/IBSQLMonF.h"

#include "foundation/locale/LanguageSource.h"
#include "platform/Clock.h"
#include "services/IBSQLMonitor.h"
#include "services/MonitorWindowSupport.h"

#include "settings/BaseOptions.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "settings/IBOptions.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

namespace harlock {

namespace {

// The QPointer turns null by itself when the window is destroyed, so a window closed by other
// means leaves no dangling pointer here.
QPointer<TfmIBSQLMonitor>& Global()
{
    static QPointer<TfmIBSQLMonitor> window;
    return window;
}

// Null when the tool options are not there; the callers test for it and then go without a stored
// state.
TSQLMonitorOptions* MonitorOptions()
{
    TIBToolOptions* tools = AppIBToolOptions();
    return tools ? tools->GetSQLMonitor() : nullptr;
}

} // namespace

TfmIBSQLMonitor::TfmIBSQLMonitor(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    setObjectName(QStringLiteral("fmIBSQLMonitor"));
    SetObjectName(Loc("sSQLMonitor", "SQL Monitor"));
    setWindowTitle(Loc("sSQLMonitor", "SQL Monitor"));
    resize(720, 480);
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    frmEdit = Named("frmEdit", new TEditFrame(ClientPanel()));
    frmEdit->SetReadOnly(true);
    TSQLUniMemo* memo = frmEdit->smmEdit();
    memo->SetLogOnly(true);
    // A log: nothing to format, fold or mark as changed.
    if (TAction* format = frmEdit->FindFrameAction(QStringLiteral("sqlFormatSQL")))
        format->setVisible(false);
    // Hidden bands stay in the gutter, so the indices remain valid throughout the loop.
    for (int band = 0; band < memo->GutterBandCount(); ++band)
        if (memo->GutterBand(band).Kind == gbFolding || memo->GutterBand(band).Kind == gbLineState)
            memo->SetGutterBandVisible(band, false);
    layout->addWidget(frmEdit);

    BuildMonitorBars(this, FBars, QStringLiteral("Tool Bar"), QStringLiteral("ngSQLMonitor"),
                     Loc("sSQLMonitor", "SQL Monitor"),
                     {
                         {&aClear, "aClear", "Clear Contents", nullptr, "Ctrl+Shift+X", [this] { ClearContents(); }},
                         {&aSave, "aSave", "Save to File", nullptr, "Ctrl+S",
                          [this] {
                              // OnAskFileName replaces the dialog when set. An empty name means
                              // cancelled, and nothing is written.
                              const QString name = OnAskFileName ? OnAskFileName()
                                                                 : QFileDialog::getSaveFileName(
                                                                       this, QString(), QString(),
                                                                       QStringLiteral("Text Files (*.txt);;SQL Files "
                                                                                      "(*.sql);;All files (*)"));
                              if (!name.isEmpty())
                                  SaveToFile(name);
                          }},
                         {&aFind, "aFind", "Find...", nullptr, "Ctrl+F",
                          [this] {
                              const QString text = OnAskFindText ? OnAskFindText(FFindText)
                                                                 : QInputDialog::getText(this, Loc("sFind", "Find"),
                                                                                         Loc("sTextToFind", "Text to find:"),
                                                                                         QLineEdit::Normal, FFindText);
                              // An empty answer keeps the previous search text, so Search Again
                              // still works after a cancelled Find.
                              if (!text.isEmpty()) {
                                  FFindText = text;
                                  FindNext();
                              }
                          }},
                         {&aSearchAgain, "aSearchAgain", "Search Again", nullptr, "F3", [this] { FindNext(); }},
                         {&aAlwaysOnTop, "aAlwaysOnTop", "Always on Top", nullptr, nullptr,
                          [this] { SetAlwaysOnTop(aAlwaysOnTop->isChecked()); }},
                         {&aOwnOnly, "aOwnOnly", "This Program Only", nullptr, nullptr,
                          [this] { SetOwnOnly(aOwnOnly->isChecked()); }},
                         {&aOptions, "aOptions", "SQL Monitor Options", nullptr, nullptr,
                          [this] {
                              if (TAction* options = ShowOptionsAction())
                                  options->Execute();
                          }},
                     });
    // The action may be missing, hence the null test first. The state is taken once, when the
    // window is built.
    aOptions->setEnabled(ShowOptionsAction() && ShowOptionsAction()->isEnabled());
    // Find and Search Again show while there is text to search.
    const auto updateFind = [this] {
        const bool text = frmEdit->smmEdit()->length() > 0;
        aFind->setEnabled(text);
        aSearchAgain->setEnabled(text && !FFindText.isEmpty());
    };
    connect(memo, &QsciScintilla::textChanged, this, updateFind);
    updateFind();
    aAlwaysOnTop->setCheckable(true);
    // Other running copies write to the same channel: by default their records stay out.
    aOwnOnly->setCheckable(true);
    aOwnOnly->setChecked(true);
    aOwnOnly->setToolTip(Loc("sOwnOnlyHint", "Show the statements of this program only"));
    if (TSQLMonitorOptions* options = MonitorOptions(); options && options->OnTop)
        aAlwaysOnTop->setChecked(true);

    FFlushTimer.setObjectName(QStringLiteral("tmFlush"));
    // AddBlock does not restart a running timer, so a steady stream of blocks cannot put off the
    // update: the text is due one interval after the first queued block.
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(FlushIntervalMs);
    connect(&FFlushTimer, &QTimer::timeout, this, &TfmIBSQLMonitor::FlushPending);
    // The listener holds a guarded pointer instead of a bare this, so an event delivered after the
    // window is gone is ignored.
    QPointer<TfmIBSQLMonitor> self(this);
    FListener = ConnectSQLMonitorListener([self](TEventObject& event) {
        if (!self)
            return;
        const auto& block = static_cast<TSQLMonitorEventObject&>(event);
        if (self->Shows(block.ProcessId))
            self->AddBlock(block.Lines);
    });
}

TfmIBSQLMonitor::~TfmIBSQLMonitor()
{
    // Ends the registration made in the constructor, which would otherwise outlast the window.
    DisconnectSQLMonitorListener(FListener);
    FListener = nullptr;
}

void TfmIBSQLMonitor::AddBlock(const QStringList& lines)
{
    // Blocks that arrive while the window is hidden are dropped, not kept for later.
    if (!isVisible())
        return;
    FPending.append(lines.join(QLatin1Char('\n')));
    FPendingLines += int(lines.size());
    if (!FFlushTimer.isActive())
        FFlushTimer.start();
}

bool TfmIBSQLMonitor::Shows(int64_t processId) const
{
    // A record with process id 0 names no process to compare and is shown in either mode. With own
    // records only and a shown id of 100, blocks from 0 and 100 pass and one from 200 does not.
    return !FOwnOnly || processId == 0 || processId == ShownProcessId();
}

void TfmIBSQLMonitor::SetOwnOnly(bool value)
{
    // The filter applies to blocks as they arrive; lines already queued or shown stay. The field
    // is set before the action is changed, so a nested call from the action finds both in
    // agreement and ends.
    FOwnOnly = value;
    if (aOwnOnly->isChecked() != value)
        aOwnOnly->setChecked(value);
}

void TfmIBSQLMonitor::FlushPending()
{
    // Stopping the timer allows a direct call as well: the queue is emptied here, and a later tick
    // would have nothing to add.
    FFlushTimer.stop();
    if (FPending.isEmpty())
        return;
    const QString text = FPending.join(QLatin1Char('\n'));
    FPending.clear();
    FPendingLines = 0;
    ++FUpdates;
    // The view follows the end only while it shows the end: a user who scrolled up keeps
    // the place.
    TSQLUniMemo* memo = frmEdit->smmEdit();
    // The end is in view when the last line is: the first line that shows it at the bottom
    // (the editor may scroll past the end).
    const auto endLine = [memo] {
        // With 100 lines and 30 on screen this gives 70; a text shorter than the screen gives 0,
        // so it counts as being at the end.
        return std::max(0, memo->lines() - int(memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)));
    };
    // Both values are taken before the append, since the longer text would make a view at the end
    // look scrolled up. If 5 lines join 100 with 30 on screen, a view at 70 moves to 75, while one
    // at 40 stays at 40.
    const int kept = memo->firstVisibleLine();
    const bool atEnd = kept >= endLine();
    // The memo alone is writable for the append: the frame's switch would update its actions.
    memo->SetReadOnly(false);
    // The line break goes in front of the new text, so an empty log does not start with a blank
    // line.
    memo->AppendText(memo->length() == 0 ? text : QLatin1Char('\n') + text);
    memo->SetReadOnly(true);
    memo->setFirstVisibleLine(atEnd ? endLine() : kept);
}

bool TfmIBSQLMonitor::FindNext()
{
    if (FFindText.isEmpty())
        return false;
    TSQLUniMemo* memo = frmEdit->smmEdit();
    aSearchAgain->setEnabled(memo->length() > 0);
    // From the caret on, from the top once the end is reached; a failed find keeps the place.
    const int64_t start = memo->SelStart(), length = memo->SelLength();
    const QString text = memo->text();
    // Starting behind the selection keeps the current match from being found again. In "abcabc"
    // with the first "abc" selected, the search for "abc" starts at 3 and matches there; the next
    // one starts at 6, finds nothing and wraps round to 0.
    qsizetype at = text.indexOf(FFindText, qsizetype(start + length), Qt::CaseInsensitive);
    if (at < 0)
        at = text.indexOf(FFindText, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    memo->SelectRange(at, at + FFindText.size());
    memo->ensureCursorVisible();
    return true;
}

void TfmIBSQLMonitor::LayoutRestored()
{
    TfmBaseChildWithNavBar::LayoutRestored();
    // Changed options: the window follows the stored always-on-top state.
    if (TSQLMonitorOptions* options = MonitorOptions(); options && !isHidden() && options->OnTop != AlwaysOnTop())
        SetAlwaysOnTop(options->OnTop);
}

void TfmIBSQLMonitor::ClearContents()
{
    // The queue goes too, or the next flush would bring back lines from before the clearing. A
    // timer still running then finds it empty and returns.
    FPending.clear();
    FPendingLines = 0;
    frmEdit->SetReadOnly(false);
    frmEdit->Clear();
    frmEdit->SetReadOnly(true);
}

// Writes the editor's text as UTF-8 with CRLF line ends on every platform, replacing an existing
// file. Lines still waiting for a flush are not part of it. False means the file could not be
// opened or the write reported an error.
bool TfmIBSQLMonitor::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text = Text();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return file.write(text.toUtf8()) >= 0;
}

void TfmIBSQLMonitor::SetAlwaysOnTop(bool value)
{
    if (aAlwaysOnTop->isChecked() != value)
        aAlwaysOnTop->setChecked(value);
    // Qt hides a window when its flags change, so the visibility is read beforehand and the window
    // shown again afterwards; a hidden window stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, value);
    if (visible)
        show();
    if (TSQLMonitorOptions* options = MonitorOptions())
        options->OnTop = value;
}

// Reads the window flag itself rather than the action's tick, so LayoutRestored compares the
// stored option with the window's real state.
bool TfmIBSQLMonitor::AlwaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

QString TfmIBSQLMonitor::Text() const { return frmEdit->GetText(); }

TfmIBSQLMonitor* ShowSQLMonitor()
{
    QPointer<TfmIBSQLMonitor>& window = Global();
    if (!window)
        window = CreateForm<TfmIBSQLMonitor>();
    BringMonitorToFront(window);
    return window;
}

void CloseSQLMonitor()
{
    QPointer<TfmIBSQLMonitor>& window = Global();
    if (window) {
        // Closing may already destroy the window. The guarded pointer is then null, and deleting
        // null does nothing.
        window->close();
        delete window.data();
    }
    window = nullptr;
}

// Null while no monitor is open; unlike ShowSQLMonitor it does not create one.
TfmIBSQLMonitor* CurrentSQLMonitor() { return Global(); }

} // namespace harlock
