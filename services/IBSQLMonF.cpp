#include "services/IBSQLMonF.h"

#include "services/IBSQLMonitor.h"
#include "services/MonitorWindowSupport.h"

#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "widgets/core/Actions.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

namespace harlock {

namespace {

QPointer<TfmIBSQLMonitor>& Global()
{
    static QPointer<TfmIBSQLMonitor> window;
    return window;
}

TSQLMonitorOptions* MonitorOptions()
{
    TIBAppSettings* settings = GetAppSettings();
    TIBToolOptions* tools = settings ? settings->GetToolOptions() : nullptr;
    return tools ? tools->GetSQLMonitor() : nullptr;
}

} // namespace

TfmIBSQLMonitor::TfmIBSQLMonitor(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    setObjectName(QStringLiteral("fmIBSQLMonitor"));
    SetObjectName(MonitorText("sSQLMonitor", "SQL Monitor"));
    setWindowTitle(MonitorText("sSQLMonitor", "SQL Monitor"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(ClientPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    edSQL = new QPlainTextEdit(ClientPanel());
    edSQL->setObjectName(QStringLiteral("edSQL"));
    edSQL->setReadOnly(true);
    edSQL->setUndoRedoEnabled(false);
    edSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    edSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(edSQL);

    BuildMonitorBars(this, FBars, QStringLiteral("Tool Bar"), QStringLiteral("ngSQLMonitor"),
                     MonitorText("sSQLMonitor", "SQL Monitor"),
                     {
                         {&aClear, "aClear", "Clear Contents", nullptr, "Ctrl+Shift+X", [this] { ClearContents(); }},
                         {&aSave, "aSave", "Save to File", nullptr, "Ctrl+S",
                          [this] {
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
                                                                 : QInputDialog::getText(this, MonitorText("sFind", "Find"),
                                                                                         MonitorText("sTextToFind", "Text to find:"),
                                                                                         QLineEdit::Normal, FFindText);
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
    aOptions->setEnabled(ShowOptionsAction() && ShowOptionsAction()->isEnabled());
    // Find and Search Again show while there is text to search.
    const auto updateFind = [this] {
        const bool text = !edSQL->document()->isEmpty();
        aFind->setEnabled(text);
        aSearchAgain->setEnabled(text && !FFindText.isEmpty());
    };
    connect(edSQL->document(), &QTextDocument::contentsChanged, this, updateFind);
    updateFind();
    aAlwaysOnTop->setCheckable(true);
    // Other running copies write to the same channel: by default their records stay out.
    aOwnOnly->setCheckable(true);
    aOwnOnly->setChecked(true);
    aOwnOnly->setToolTip(MonitorText("sOwnOnlyHint", "Show the statements of this program only"));
    if (TSQLMonitorOptions* options = MonitorOptions(); options && options->OnTop)
        aAlwaysOnTop->setChecked(true);

    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(FlushIntervalMs);
    connect(&FFlushTimer, &QTimer::timeout, this, &TfmIBSQLMonitor::FlushPending);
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
    DisconnectSQLMonitorListener(FListener);
    FListener = nullptr;
}

void TfmIBSQLMonitor::AddBlock(const QStringList& lines)
{
    if (!isVisible())
        return;
    // One paragraph per block, its lines held by line separators: the view's cost goes by
    // paragraphs, and a traced fetch sends a block of five lines per record.
    FPending.append(lines.join(QChar::LineSeparator));
    FPendingLines += int(lines.size());
    if (!FFlushTimer.isActive())
        FFlushTimer.start();
}

bool TfmIBSQLMonitor::Shows(int64_t processId) const
{
    return !FOwnOnly || processId == 0 || processId == QCoreApplication::applicationPid();
}

void TfmIBSQLMonitor::SetOwnOnly(bool value)
{
    FOwnOnly = value;
    if (aOwnOnly->isChecked() != value)
        aOwnOnly->setChecked(value);
}

void TfmIBSQLMonitor::FlushPending()
{
    FFlushTimer.stop();
    if (FPending.isEmpty())
        return;
    const QString text = FPending.join(QLatin1Char('\n'));
    FPending.clear();
    FPendingLines = 0;
    ++FUpdates;
    // The view follows the end only while it shows the end: a user who scrolled up keeps
    // the place.
    QScrollBar* bar = edSQL->verticalScrollBar();
    const int kept = bar->value();
    const bool atEnd = kept >= bar->maximum();
    edSQL->setUpdatesEnabled(false);
    edSQL->appendPlainText(text);
    bar->setValue(atEnd ? bar->maximum() : kept);
    edSQL->setUpdatesEnabled(true);
}

bool TfmIBSQLMonitor::FindNext()
{
    if (FFindText.isEmpty())
        return false;
    aSearchAgain->setEnabled(!edSQL->document()->isEmpty());
    if (edSQL->find(FFindText))
        return true;
    // From the top once the end is reached.
    const QTextCursor kept = edSQL->textCursor();
    edSQL->moveCursor(QTextCursor::Start);
    if (edSQL->find(FFindText))
        return true;
    edSQL->setTextCursor(kept);
    return false;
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
    FPending.clear();
    FPendingLines = 0;
    edSQL->clear();
}

bool TfmIBSQLMonitor::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text = edSQL->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return file.write(text.toUtf8()) >= 0;
}

void TfmIBSQLMonitor::SetAlwaysOnTop(bool value)
{
    if (aAlwaysOnTop->isChecked() != value)
        aAlwaysOnTop->setChecked(value);
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, value);
    if (visible)
        show();
    if (TSQLMonitorOptions* options = MonitorOptions())
        options->OnTop = value;
}

bool TfmIBSQLMonitor::AlwaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

QString TfmIBSQLMonitor::Text() const { return edSQL->toPlainText(); }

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
        window->close();
        delete window.data();
    }
    window = nullptr;
}

TfmIBSQLMonitor* CurrentSQLMonitor() { return Global(); }

} // namespace harlock
