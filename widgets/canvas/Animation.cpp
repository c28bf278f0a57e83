#include "widgets/canvas/Animation.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace harlock {

TFrameAnimation::TFrameAnimation(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TFrameAnimation::Step);
    SetFrames(TurningCircleFrames());
}

void TFrameAnimation::SetFrames(const QList<QImage>& frames)
{
    FFrames = frames;
    FIndex = 0;
    updateGeometry();
    update();
}

void TFrameAnimation::SetRate(int ms)
{
    FRate = std::clamp(ms, int(MinRate), int(MaxRate));
    if (FTimer.isActive())
        FTimer.start(FRate);
}

void TFrameAnimation::SetFrameIndex(int index)
{
    FIndex = FFrames.isEmpty() ? 0 : ((index % FFrames.size()) + FFrames.size()) % FFrames.size();
    update();
}

void TFrameAnimation::SetActive(bool value)
{
    if (value)
        FTimer.start(FRate);
    else
        FTimer.stop();
}

void TFrameAnimation::Step()
{
    SetFrameIndex(FIndex + 1);
    if (OnFrame)
        OnFrame(this);
}

QSize TFrameAnimation::sizeHint() const
{
    return FFrames.isEmpty() ? QSize(34, 34) : FFrames.first().size();
}

void TFrameAnimation::paintEvent(QPaintEvent*)
{
    if (FFrames.isEmpty())
        return;
    QPainter p(this);
    const QImage& frame = FFrames[FIndex];
    p.drawImage(QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}

QList<QImage> TurningCircleFrames(int size, int count)
{
    QList<QImage> frames;
    const double r = size * 0.36, dot = size * 0.09;
    for (int f = 0; f < count; ++f) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            // The head of the circle is darkest; the tail fades out.
            const int age = (f - i + count) % count;
            QColor c(0x30, 0x60, 0xC0);
            c.setAlphaF(std::max(0.12, 1.0 - age / double(count)));
            p.setBrush(c);
            const double a = 2 * M_PI * i / count - M_PI / 2;
            p.drawEllipse(QPointF(size / 2.0 + r * std::cos(a), size / 2.0 + r * std::sin(a)), dot, dot);
        }
        frames.append(image);
    }
    return frames;
}

// --- splash

TSplashWidget::TSplashWidget(QWidget* parent, const QPixmap& picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FPicture(picture)
{
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(425, 250);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lbStatus"));
    FStatus->setGeometry(12, 250 - 3 - 24, 425 - 24 - 70, 20);
    FClose = new QPushButton(QStringLiteral("Close"), this);
    FClose->setObjectName(QStringLiteral("btnClose"));
    FClose->setGeometry(425 - 12 - 64, 250 - 3 - 28, 64, 22);
    FClose->setEnabled(false);
    connect(FClose, &QPushButton::clicked, this, &QWidget::close);
    QTimer::singleShot(CloseDelay, FClose, [this] { FClose->setEnabled(true); });
}

void TSplashWidget::SetStatus(const QString& text)
{
    FStatus->setText(text);
    FStatus->repaint();
}

QString TSplashWidget::Status() const
{
    return FStatus->text();
}

void TSplashWidget::SetProgress(int position, int max)
{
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
    p.fillRect(QRect(0, gauge.top(), width() * FPosition / FMax, 3), FGauge);
}

} // namespace harlock
