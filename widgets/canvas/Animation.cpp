/*
 * Shows a small frameless window that reports progress through a line of text and a thin gauge.
 * SetProgress and SetGaugeColor only store values and request a repaint; paintEvent then draws the
 * background, the frame and the gauge from them. The text takes another path, through a child
 * label.
 */
#include "widgets/canvas/Animation.h"

#include "widgets/core/Controls.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace harlock {

// --- splash

TSplashWidget::TSplashWidget(QWidget* parent, const QPixmap& picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FPicture(picture)
{
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(425, 250);
    FStatus = Named("lbStatus", new QLabel(this));
    FStatus->setGeometry(12, 250 - 3 - 24, 425 - 24 - 70, 20);
    FClose = Named("btnClose", new QPushButton(QStringLiteral("Close"), this));
    FClose->setGeometry(425 - 12 - 64, 250 - 3 - 28, 64, 22);
    FClose->setEnabled(false);
    connect(FClose, &QPushButton::clicked, this, &QWidget::close);
    // FClose is the timer's context object, so the pending call is dropped if the window, and its
    // button with it, is destroyed before the delay ends.
    QTimer::singleShot(CloseDelay, FClose, [this] { FClose->setEnabled(true); });
}

void TSplashWidget::SetStatus(const QString& text)
{
    FStatus->setText(text);
    // Paints at once instead of waiting for the event loop, so the text shows even while the
    // caller keeps the main thread busy.
    FStatus->repaint();
}

QString TSplashWidget::Status() const
{
    return FStatus->text();
}

void TSplashWidget::SetProgress(int position, int max)
{
    // FMax stays at least 1 because paintEvent divides by it.
    FMax = std::max(1, max);
    FPosition = std::clamp(position, 0, FMax);
    update(QRect(0, height() - 3, width(), 3));
}

void TSplashWidget::SetGaugeColor(const QColor& color)
{
    FGauge = color;
    update();
}

void TSplashWidget::CenterOn(QScreen* screen)
{
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
}

void TSplashWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!FPicture.isNull()) {
        p.drawPixmap(rect(), FPicture);
    } else {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
        g.setColorAt(1, QColor(0xD8, 0xDF, 0xEA));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x25, 0x3A, 0x5E));
        p.drawText(QRect(0, 60, width(), 50), Qt::AlignCenter, QStringLiteral("Harlock"));
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect gauge(0, height() - 3, width(), 3);
    p.fillRect(gauge, palette().color(QPalette::Window));
    // Multiplying before dividing keeps the integer precision: position 50 of 100 gives 425 * 50 /
    // 100 = 212 pixels.
    p.fillRect(QRect(0, gauge.top(), width() * FPosition / FMax, 3), FGauge);
}

} // namespace harlock
