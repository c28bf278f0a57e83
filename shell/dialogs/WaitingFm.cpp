/*
 * Covers its parent with a message panel that moves between three states: an animated wait, a
 * plain text and hidden. An event filter on the parent keeps the panel at the parent's size, and
 * the controls are placed by hand after a resize or a change of text. FIsShowing is true for the
 * animated wait alone, and SetCancelVisible relies on it to decide whether to show the panel
 * again. FCancelled keeps a Cancel press until the next ShowWaiting or HideWaiting.
 */
#include "shell/dialogs/WaitingFm.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/BgAnimate.h"
#include "widgets/core/Controls.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

namespace harlock {

TWaitingFrame::TWaitingFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WaitingFrame"));
    FExecuting = Named("paExecuting", new QWidget(this));
    FExecuting->setBackgroundRole(QPalette::Base);
    FExecuting->setAutoFillBackground(true);
    FMessage = Named("laMessage", new QLabel(FExecuting));
    FMessage->setAlignment(Qt::AlignCenter);
    FMessage->setWordWrap(true);
    FCancel = Named("buCancel", new QPushButton(QStringLiteral("Cancel"), FExecuting));
    FCancel->resize(88, 25);
    FCancel->hide();
    connect(FCancel, &QPushButton::clicked, this, &TWaitingFrame::CancelClick);
    // Qt does not resize a child along with its parent when there is no layout, so the parent's
    // resize events are watched here.
    if (parent)
        parent->installEventFilter(this);
    FitParent();
    hide();
}

bool TWaitingFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FitParent();
    return QWidget::eventFilter(watched, event);
}

void TWaitingFrame::FitParent()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void TWaitingFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FExecuting->setGeometry(rect());
    PlaceControls();
}

int TWaitingFrame::LabelPointSize() const
{
    const int size = FMessage->font().pointSize();
    // pointSize() gives -1 for a font set in pixels; QFontInfo then supplies the point size of the
    // font really used.
    return size > 0 ? size : QFontInfo(FMessage->font()).pointSize();
}

void TWaitingFrame::PlaceControls()
{
    const int width = FExecuting->width(), height = FExecuting->height();
    FMessage->setGeometry(0, (height - MessageHeight) / 2, width, MessageHeight);
    if (FAnimation) {
        const QSize size = FAnimation->size();
        // With height 400, a circle 60 high and a 10 point font the top is 170 - (20 + 30) = 120.
        // The circle ends at 180, just above the label at 181..218, and Cancel starts at 200 + 30
        // = 230.
        FAnimation->move((width - size.width()) / 2,
                         (height - size.height()) / 2 - (2 * LabelPointSize() + size.height() / 2));
        const int centre = FAnimation->x() + size.width() / 2;
        FCancel->move(centre - FCancel->width() / 2, height / 2 + 3 * LabelPointSize());
    }
}

void TWaitingFrame::ShowWaiting(const QString& text)
{
    FCancelled = false;
    if (!FAnimation) {
        FAnimation = Named("Animation", new TBgAnimate(FExecuting));
        FAnimation->setBackgroundRole(QPalette::Base);
        FAnimation->LoadFromResource(QStringLiteral("AVI_CIRCLE"));
        FAnimation->show();
    }
    QString message = text;
    if (FCancelVisible) {
        if (message.isEmpty())
            message = LocalizeMessage(QStringLiteral("sPressCancel"),
                                      QStringLiteral("Press the Cancel button to stop execution"));
        FCancel->setText(
            LocalizeMessage(QStringLiteral("sCancelButton"), QStringLiteral("&Cancel")));
        FCancel->show();
    } else {
        if (message.isEmpty())
            message =
                LocalizeMessage(QStringLiteral("sPleaseWait"), QStringLiteral("Please wait..."));
        FCancel->hide();
    }
    FMessage->setText(message);
    PlaceControls();
    show();
    raise();
    // Paints the message at once, so it appears even when the caller goes on working without
    // returning to the event loop.
    FMessage->repaint();
    FIsShowing = true;
}

void TWaitingFrame::ShowWaitingText(const QString& text)
{
    FIsShowing = false;
    // The QPointer turns null by itself, so PlaceControls skips the circle and the next
    // ShowWaiting creates a new one.
    delete FAnimation.data();
    FCancel->hide();
    FMessage->setText(text);
    PlaceControls();
    show();
    raise();
}

void TWaitingFrame::HideWaiting()
{
    // Behind the window's other controls, and out of the way of the mouse.
    lower();
    hide();
    FCancel->hide();
    FIsShowing = false;
    FCancelled = false;
}

void TWaitingFrame::SetCancelVisible(bool value)
{
    if (value == FCancelVisible)
        return;
    FCancelVisible = value;
    if (FIsShowing)
        ShowWaiting();
}

void TWaitingFrame::CancelClick()
{
    if (FCancelVisible && OnCancel) {
        // Set before the call so that the handler already sees Cancelled() as true. Without a
        // handler a click leaves no trace.
        FCancelled = true;
        OnCancel(this);
    }
}

} // namespace harlock
