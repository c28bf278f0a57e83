/*
 * Shows how far a generation run has come and lets the user stop it. Start resets the counters and
 * the clock, SetPosition then reports the rows written, and a one-second timer keeps the elapsed
 * time moving between reports. A run ends either at its last row or by the user, and both ways go
 * through Stop, which freezes the display and turns the button into Close. The button, Escape and
 * a window close share ButtonClick, so they behave alike.
 */
#include "plugins/tessary/ProgressF.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Texts are made at run time: no string of the module's own data may reach a copy that
// outlives the module.
QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TfmProgressDlg::TfmProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(Text("fmProgressDlg"));
    setWindowTitle(Text("Generating..."));
    auto* grid = new QGridLayout;
    auto caption = [this, grid](int row, const char* text) {
        auto* label = new QLabel(Text(text), this);
        grid->addWidget(label, row, 0);
        auto* value = new QLabel(this);
        value->setMinimumWidth(160);
        grid->addWidget(value, row, 1);
        return value;
    };
    lbGenerated = caption(0, "Generated");
    lbGenerated->setObjectName(Text("lbGenerated"));
    lbStatus = caption(1, "Status");
    lbStatus->setObjectName(Text("lbStatus"));
    lbTime = caption(2, "Time");
    lbTime->setObjectName(Text("lbTime"));
    lbPercent = new QLabel(this);
    lbPercent->setObjectName(Text("lbPercent"));
    lbPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lbPercent, 2, 2);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(Text("pbProgress"));
    pbProgress->setTextVisible(false);
    btnCancel = new QPushButton(Text("Cancel"), this);
    btnCancel->setObjectName(Text("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { ButtonClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);
    FTimer = new QTimer(this);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] { ShowTime(); });
}

void TfmProgressDlg::Start(int rows)
{
    FRows = rows;
    FPosition = 0;
    FDone = false;
    FInterrupted = false;
    // An invalid FShown makes the first SetPosition of the run paint at once, whatever the
    // previous run left behind.
    FShown.invalidate();
    setProperty("Position", 0);
    setWindowTitle(Text("Generating..."));
    lbStatus->setText(Text("Generating..."));
    lbGenerated->setText(Text("0"));
    lbPercent->setText(Text("0 %"));
    pbProgress->setRange(0, rows);
    pbProgress->setValue(0);
    btnCancel->setText(Text("Cancel"));
    FClock.start();
    ShowTime();
    FTimer->start();
    // Only a hidden window is centred, so one still open from an earlier run stays where the user
    // put it. The size is settled first because rect().center() depends on it.
    if (!isVisible()) {
        adjustSize();
        if (QScreen* screen =
                parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TfmProgressDlg::SetPosition(int row)
{
    FPosition = row;
    setProperty("Position", row);
    if (row >= FRows) {
        FDone = true;
        Stop(Text("Done"));
        return;
    }
    // Painting every row would cost more than writing it: the labels follow a few times a
    // second, and at once after an interruption, which shows the final count.
    if (FInterrupted || !FShown.isValid() || FShown.elapsed() >= kRefreshMs)
        ShowPosition();
}

void TfmProgressDlg::ShowPosition()
{
    FShown.start();
    pbProgress->setValue(FPosition);
    lbGenerated->setText(QString::number(FPosition));
    // The product is widened because 100 times an int overflows beyond 21,474,836 rows. The
    // division truncates, so 2 of 3 rows give 66, and a run of 0 rows shows 0 instead of dividing
    // by zero.
    lbPercent->setText(QString::number(FRows > 0 ? qint64(FPosition) * 100 / FRows : 0) +
                       Text(" %"));
}

QString TfmProgressDlg::FormatElapsed(qint64 msecs)
{
    // Part seconds are dropped and hours are neither padded nor wrapped: 3,725,999 ms become 3725
    // s, shown as "1:02:05".
    const qint64 seconds = msecs / 1000;
    return QString::number(seconds / 3600) + QLatin1Char(':') +
           QString::number(seconds / 60 % 60).rightJustified(2, QLatin1Char('0')) +
           QLatin1Char(':') + QString::number(seconds % 60).rightJustified(2, QLatin1Char('0'));
}

void TfmProgressDlg::ShowTime()
{
    lbTime->setText(FormatElapsed(FClock.isValid() ? FClock.elapsed() : 0));
}

void TfmProgressDlg::Stop(const QString& status)
{
    // Called directly, past the kRefreshMs limit, so the final count is not left at the last
    // throttled value.
    ShowPosition();
    ShowTime();
    FTimer->stop();
    setWindowTitle(Text("Generated!"));
    lbStatus->setText(status);
    btnCancel->setText(Text("Close"));
}

void TfmProgressDlg::ButtonClick()
{
    if (Finished()) {
        hide();
        return;
    }
    // This only raises a flag; the code writing the rows must ask Finished() or Interrupted() to
    // stop. The window stays open until a second click hides it.
    FInterrupted = true;
    Stop(Text("Interrupted!"));
}

void TfmProgressDlg::reject()
{
    // QDialog::reject is not called, as it would hide the window while the run goes on.
    ButtonClick();
}

void TfmProgressDlg::closeEvent(QCloseEvent* event)
{
    if (!Finished()) {
        ButtonClick();
        event->ignore();
        return;
    }
    FTimer->stop();
    // The base class calls reject() on a visible dialog, which reaches ButtonClick and, with the
    // run finished, hides the window.
    QDialog::closeEvent(event);
}

} // namespace harlock
