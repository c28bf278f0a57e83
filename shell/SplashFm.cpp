/*
 * Draws and runs the start-up splash window and builds the version texts for it and the about box.
 * One window exists at a time, held in gSplash: ShowSplash creates, places and paints it,
 * SetSplashGaugeMax and AdvanceSplash drive its gauge, and FreeSplash deletes it. The last three
 * do nothing without a splash, so callers need not check whether one was shown. Painting is forced
 * by hand, because this runs before the application's event loop does.
 */
#include "shell/SplashFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/VersionInfo.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace harlock {

namespace {
// A QPointer, so a splash deleted by other code leaves null here and not a dangling pointer.
QPointer<TfmBaseSplash> gSplash;
} // namespace

// Numbers 2, 5, 1 with build 120 give "2.5.1"; with build 99 the result is fileVersion unchanged.
QString SplashVersionText(uint16_t major, uint16_t minor, uint16_t release, uint16_t build,
                          const QString& fileVersion)
{
    if (build >= 100)
        return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
    return fileVersion;
}

QString AboutVersionText(const QString& fullName, uint16_t major, uint16_t minor,
                         uint16_t release, uint16_t build, const QString& fileVersion)
{
    // The same limit as in SplashVersionText, so the number form is what comes back from it: "Name
    // 2.5.1 (build 120)". The first arg call fills %1 to %3 and leaves %4 for the build.
    if (build > 99)
        return QStringLiteral("%1 %2 (%3 %4)")
            .arg(fullName, SplashVersionText(major, minor, release, build, fileVersion),
                 LocalizeString(QStringLiteral("sBuild"), QStringLiteral("build")))
            .arg(build);
    return QStringLiteral("%1 (%2)").arg(fullName, fileVersion);
}

QString ProgramSplashVersionText()
{
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetAppVersionNumbers(major, minor, release, build);
    return SplashVersionText(major, minor, release, build, GetAppFileVersion());
}

QString LegalNoticeText()
{
    return QStringLiteral("Copyright \u00A9 Tolv. All rights reserved.");
}

QPixmap DrawSplashPicture(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x1c, 0x2a, 0x48));
    sky.setColorAt(1, QColor(0x6b, 0x1d, 0x1d));
    p.fillRect(pixmap.rect(), sky);
    // A stack of three database discs.
    const int cx = size.width() - 80, top = 40;
    for (int i = 2; i >= 0; --i) {
        // At 425 by 250, cx is 345, so the discs span x 305 to 385, with tops at 96, 68 and 40.
        // Opacity falls from 200 for the top disc to 120 for the bottom one.
        const QRectF disc(cx - 40, top + i * 28, 80, 24);
        p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
        p.setBrush(QColor(0xd9, 0xa4, 0x41, 200 - i * 40));
        p.drawEllipse(disc);
    }
    QFont title = p.font();
    title.setPixelSize(30);
    title.setBold(true);
    p.setPen(Qt::white);
    p.setFont(title);
    // The text box ends at x 299 for a width of 425, just left of the discs.
    p.drawText(QRect(24, 40, size.width() - 150, 80), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Dunmere"));
    // The painter's font is the bold title font by now, so bold has to be switched off again.
    QFont sub = p.font();
    sub.setPixelSize(14);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(24, 80, size.width() - 150, 40), Qt::AlignLeft,
               QStringLiteral("for InterBase and Firebird"));
    return pixmap;
}

TfmBaseSplash::TfmBaseSplash(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(425, 250);
    // The picture is created first because later siblings stack above earlier ones; the labels and
    // the button would otherwise be hidden behind it.
    imSplash = Named("imSplash", new QLabel(this));
    imSplash->setGeometry(0, 0, 425, 250);
    imSplash->setPixmap(DrawSplashPicture(QSize(425, 250)));
    auto label = [this](const char* name, const QRect& rect) {
        auto* l = Named(name, new QLabel(this));
        l->setGeometry(rect);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        return l;
    };
    laEdition = label("laEdition", QRect(24, 120, 260, 18));
    laVersion = label("laVersion", QRect(24, 150, 60, 18));
    laVersion->setText(QStringLiteral("Version:"));
    laVersionNum = label("laVersionNum", QRect(86, 150, 200, 18));
    laGauge = label("laGauge", QRect(0, 206, 425, 18));
    laGauge->setIndent(8);
    laFirm = label("laFirm", QRect(0, 228, 425, 18));
    laFirm->setIndent(8);
    laFirm->setText(LegalNoticeText());
    gaCaption = Named("gaCaption", new QProgressBar(this));
    gaCaption->setGeometry(0, 200, 425, 3);
    gaCaption->setTextVisible(false);
    gaCaption->setRange(0, 5);
    gaCaption->setValue(0);
    bnClose = Named("bnClose", new QPushButton(QStringLiteral("Close"), this));
    bnClose->setGeometry(340, 160, 75, 25);
    bnClose->setVisible(false);
    connect(bnClose, &QPushButton::clicked, this, [this] { bnCloseClick(); });
    tmSplash = Named("tmSplash", new QTimer(this));
    tmSplash->setInterval(20000);
    tmSplash->setSingleShot(true);
    connect(tmSplash, &QTimer::timeout, this, [this] { tmSplashTimer(); });
    // A fixed colour, because GetGaugeColor is pure virtual and the derived class does not exist
    // yet during this constructor. ShowSplash sets the real colour once the object is complete.
    SetGaugeColor(QColor(128, 0, 0));
    tmSplash->start();
}

TfmBaseSplash::~TfmBaseSplash() = default;

void TfmBaseSplash::SetGaugeColor(const QColor& color)
{
    // The colour fills the part of the bar still to come, and progress is white. QColor(128, 0, 0)
    // is written as #800000.
    gaCaption->setStyleSheet(
        QStringLiteral("QProgressBar { border: 0; background: %1; } "
                       "QProgressBar::chunk { background: white; }")
            .arg(color.name()));
}

void TfmBaseSplash::tmSplashTimer()
{
    tmSplash->stop();
    bnClose->setVisible(true);
    bnClose->setEnabled(true);
    raise();
}

void TfmBaseSplash::bnCloseClick()
{
    if (OnSplashClose)
        OnSplashClose(this);
    close();
}

TfmBaseSplash* SplashWindow() { return gSplash.data(); }

void ShowSplash(int closeDelay)
{
    // An existing splash keeps its timer and texts; closeDelay is ignored for it.
    if (gSplash) {
        gSplash->raise();
        return;
    }
    TfmBaseSplash* splash = nullptr;
    if (IClassFactory* factory = GetClassFactory())
        splash = qobject_cast<TfmBaseSplash*>(factory->CreateSplash(nullptr));
    // Reached when there is no class factory, or when it gives null or something other than a
    // TfmBaseSplash.
    if (!splash)
        splash = new TfmSplash;
    gSplash = splash;
    // Replaces the 20 seconds the constructor started with; start() then counts closeDelay from
    // now.
    splash->tmSplash->setInterval(closeDelay);
    splash->tmSplash->start();
    splash->SetGaugeColor(splash->GetGaugeColor());
    // The stored monitor when it exists, else the primary screen.
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Without settings the monitor is -1, which, like a number past the last screen, falls back to
    // the primary screen.
    const int monitor = GetAppSettings() ? GetAppSettings()->LastMonitor : -1;
    QScreen* screen = monitor >= 0 && monitor < screens.size() ? screens.at(monitor)
                                                               : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int left = std::max(area.left() + (area.width() - splash->width()) / 2, 0);
        const int top = std::max(area.top() + (area.height() - splash->height()) / 2, 0);
        splash->move(left, top);
    }
    splash->laEdition->clear();
    splash->laVersion->setText(LocalizeString(QStringLiteral("sVersion"), QStringLiteral("Version:")));
    splash->laVersionNum->setText(ProgramSplashVersionText());
    splash->show();
    splash->repaint();
    // Lets the window system show the splash while start-up still blocks the event loop. User
    // input is held back so that no click or key is handled halfway through.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SetSplashGaugeMax(int max)
{
    if (gSplash)
        gSplash->gaCaption->setMaximum(max);
}

void AdvanceSplash(const QString& text)
{
    if (!gSplash)
        return;
    // Stops at the maximum: with a maximum of 5, a sixth call leaves the value at 5 but still
    // changes the text.
    gSplash->gaCaption->setValue(std::min(gSplash->gaCaption->value() + 1,
                                          gSplash->gaCaption->maximum()));
    gSplash->laGauge->setText(text);
    gSplash->repaint();
}

void FreeSplash()
{
    // Deleting null is harmless, so this may be called again, as the hold timer and the TStartUp
    // destructor can both do.
    delete gSplash.data();
    gSplash = nullptr;
}

} // namespace harlock
