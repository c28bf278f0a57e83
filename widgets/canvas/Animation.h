#pragma once
// The splash window.

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace harlock {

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
