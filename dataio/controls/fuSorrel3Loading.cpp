/*
 * Builds a small frameless window that stays on top and tells which source is being loaded.
 * ShowLoadingWindow creates it, hands over the text, centres it on the primary screen and returns
 * without waiting. The text ends in TSorrelLoadingInfo, which keeps it whole and works out the
 * shortened form at each paint.
 */
#include "dataio/controls/fuSorrel3Loading.h"

#include "importkit/base/Sorrel3Consts.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/BgAnimate.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace harlock {

namespace {

constexpr int kTextMargin = 8;

} // namespace

TSorrelLoadingInfo::TSorrelLoadingInfo(QWidget* parent) : QWidget(parent) {}

void TSorrelLoadingInfo::SetText(const QString& text)
{
    FText = text;
    update();
}

QString TSorrelLoadingInfo::ShownText() const
{
    const QFontMetrics metrics(font());
    const int room = width() - kTextMargin;
    QString shown = FText;
    // A character count only approximates a width in pixels, so the result is measured after each
    // step. Each pass shortens the full FText again with one character less, never an already
    // shortened form. Text that fits, or is empty, skips the loop.
    for (int length = int(FText.size()); length > 0 && metrics.horizontalAdvance(shown) > room;
         --length)
        shown = ShortenPath(FText, length);
    // A file name alone wider than the box loses its middle too.
    if (metrics.horizontalAdvance(shown) > room)
        shown = metrics.elidedText(shown, Qt::ElideMiddle, room);
    return shown;
}

void TSorrelLoadingInfo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, ShownText());
}

TfmSorrel3Loading::TfmSorrel3Loading(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmSorrel3Loading"));
    setWindowTitle(QStringLiteral("fmSorrel3Loading"));
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(rect());

    laLoading_01 = new QLabel(this);
    laLoading_01->setObjectName(QStringLiteral("laLoading_01"));
    laLoading_01->setGeometry(8, 6, 272, 15);
    laLoading_01->setAlignment(Qt::AlignCenter);
    QFont bold = laLoading_01->font();
    bold.setBold(true);
    laLoading_01->setFont(bold);
    laLoading_01->setText(SorrelLoadStr(SQI_Loading));

    Animate1 = new TBgAnimate(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->LoadFromResource(QStringLiteral("AVI_CIRCLE"));
    const QSize frame = Animate1->sizeHint();
    // Centres the animation at its own size in the 272 by 60 area at (8, 22). A frame of 60 by 60
    // would land at x 8 + 106 = 114 and y 22.
    Animate1->setGeometry(8 + (272 - frame.width()) / 2, 22 + (60 - frame.height()) / 2,
                          frame.width(), frame.height());

    pbLoadingInfo = new TSorrelLoadingInfo(this);
    pbLoadingInfo->setObjectName(QStringLiteral("pbLoadingInfo"));
    pbLoadingInfo->setGeometry(8, 84, 272, 15);
}

TfmSorrel3Loading* ShowLoadingWindow(QWidget* owner, const QString& text)
{
    auto* window = new TfmSorrel3Loading(owner);
    window->SetText(text);
    // Without a primary screen the window is still shown, just not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - window->rect().center());
    }
    window->show();
    return window;
}

} // namespace harlock
