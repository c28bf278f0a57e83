#pragma once
// Frame animations (the waiting frame's turning circle) and the splash window. Frames are
// drawn by a QTimer on the main thread: every long wait they cover runs in a worker, so
// they keep turning.

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace harlock {

class TFrameAnimation : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TBgAnimate")
    Q_PROPERTY(int Rate READ Rate WRITE SetRate)
    Q_PROPERTY(int FrameIndex READ FrameIndex WRITE SetFrameIndex)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    static constexpr int MinRate = 20;
    static constexpr int MaxRate = 1000;

    explicit TFrameAnimation(QWidget* parent = nullptr, const QString& name = {});
    void SetFrames(const QList<QImage>& frames);
    int FrameCount() const { return int(FFrames.size()); }
    // Milliseconds per frame, kept within 20–1000; a running animation restarts its timer.
    int Rate() const { return FRate; }
    void SetRate(int ms);
    // Wraps past the last frame to the first.
    int FrameIndex() const { return FIndex; }
    void SetFrameIndex(int index);
    bool Active() const { return FTimer.isActive(); }
    void SetActive(bool value);
    void Start() { SetActive(true); }
    void Stop() { SetActive(false); }
    QSize sizeHint() const override;

    std::function<void(TFrameAnimation*)> OnFrame;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Step();
    QList<QImage> FFrames;
    QTimer FTimer;
    int FRate = 100;
    int FIndex = 0;
};

// Twelve frames of a turning circle of the size (the waiting frame's default picture).
QList<QImage> TurningCircleFrames(int size = 34, int count = 12);

// The splash window: frameless, on top, 425 × 250, a gauge 3 pixels high along the bottom,
// a status text, and a close button enabled after CloseDelay ms.
class TSplashWidget : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TfmSplash")

public:
    static constexpr int CloseDelay = 20000;

    explicit TSplashWidget(QWidget* parent = nullptr, const QPixmap& picture = {});
    void SetStatus(const QString& text);
    QString Status() const;
    void SetProgress(int position, int max);
    int Position() const { return FPosition; }
    int Max() const { return FMax; }
    void SetGaugeColor(const QColor& color);
    QPushButton* CloseButton() const { return FClose; }
    // Centres the window on the screen's available area.
    void CenterOn(QScreen* screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    QLabel* FStatus;
    QPushButton* FClose;
    QColor FGauge = QColor(0x33, 0x66, 0xCC);
    int FPosition = 0, FMax = 100;
};

} // namespace harlock
