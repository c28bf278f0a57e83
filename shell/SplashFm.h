#pragma once

// The splash window shown while the main window builds itself, and the version texts
// that it and the about box show.

#include "shell/BaseF.h"

#include <QColor>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace harlock {

// The version text of the splash window: "major.minor.release" from build 100 on,
// else the version block's own "FileVersion" text.
QString SplashVersionText(uint16_t major, uint16_t minor, uint16_t release, uint16_t build,
                          const QString& fileVersion);
// The version line of the about box: full name, "major.minor.release" and the build from
// build 100 on, else the full name with the "FileVersion" text.
QString AboutVersionText(const QString& fullName, uint16_t major, uint16_t minor,
                         uint16_t release, uint16_t build, const QString& fileVersion);
// Both of the running program.
QString ProgramSplashVersionText();
// The legal notice line of both windows.
QString LegalNoticeText();

class TfmBaseSplash : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmBaseSplash(QWidget* parent = nullptr);
    ~TfmBaseSplash() override;

    virtual QColor GetGaugeColor() const = 0;

    QLabel* imSplash = nullptr;
    QLabel* laEdition = nullptr;
    QProgressBar* gaCaption = nullptr;
    QLabel* laVersion = nullptr;
    QLabel* laVersionNum = nullptr;
    QLabel* laGauge = nullptr;
    QLabel* laFirm = nullptr;
    QPushButton* bnClose = nullptr;
    QTimer* tmSplash = nullptr;

    std::function<void(QObject* sender)> OnSplashClose;

    void SetGaugeColor(const QColor& color);

protected:
    void tmSplashTimer();
    void bnCloseClick();
};

class TfmSplash : public TfmBaseSplash {
    Q_OBJECT
public:
    explicit TfmSplash(QWidget* parent = nullptr) : TfmBaseSplash(parent) {}
    QColor GetGaugeColor() const override { return QColor(128, 0, 0); }
};

// The splash picture: our own, drawn at the window's size.
QPixmap DrawSplashPicture(const QSize& size);

// Shows the splash window (only raises one that exists); the close button appears after
// closeDelay ms.
void ShowSplash(int closeDelay);
void SetSplashGaugeMax(int max);
void AdvanceSplash(const QString& text);
void FreeSplash();
// The splash window; nullptr when none.
TfmBaseSplash* SplashWindow();

} // namespace harlock
