/*
 * Answers modal windows from a timer, which keeps ticking in the window's own event loop while the
 * test step that opened it is blocked. A TModalAnswer waits for the active modal window to match,
 * acts on it once and then watches until it is gone. A window that comes too late or stays too
 * long is reported with what is on screen, and the open modals are closed so that the step can
 * return. Create the answer before the step that opens the window, and call Wait after it for the
 * verdict.
 */
#include "tests/walk/ModalAnswer.h"

#include "tests/walk/Road.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace harlock::walk {

namespace {

// A button's caption as read: no accelerator mark, no arrows ("Next >", "< Back").
QString Plain(QString text)
{
    // "&Next >" loses the mark, then the arrow, and the final trim takes the space left over:
    // "Next".
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char('>')))
        text.chop(1);
    if (text.startsWith(QLatin1Char('<')))
        text.remove(0, 1);
    return text.trimmed();
}

// Failed assertions of the running test so far, 0 outside a test. Poll compares the count before
// and after an act, which has no result of its own.
int FailureCount()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return 0;
    int failures = 0;
    for (int i = 0; i < info->result()->total_part_count(); ++i)
        failures += info->result()->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

void CloseModal(QWidget* w)
{
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

QList<QWidget*> VisibleModals()
{
    QList<QWidget*> modals;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->isModal() || w->windowModality() != Qt::NonModal))
            modals << w;
    return modals;
}

// The living answers, not owned: the constructor adds each one and the destructor takes it out.
QList<TModalAnswer*> GAnswers;

} // namespace

// Counts answers still at work, whether waiting for their window or for its closing.
int TModalAnswer::ArmedCount()
{
    int armed = 0;
    for (TModalAnswer* answer : GAnswers)
        armed += answer->FTimer.isActive() ? 1 : 0;
    return armed;
}

TWindowMatch ByObjectName(const QString& name)
{
    return [name](QWidget* w) { return w->objectName() == name; };
}

TWindowMatch ByText(const QString& text)
{
    return [text](QWidget* w) { return WindowText(w).contains(text); };
}

// Labels come first, then read-only text fields; editable ones are left out, as they hold input
// and not a message. Visibility is asked relative to the window, so its text is found even while
// the window itself is hidden.
QString WindowText(QWidget* window)
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && !label->text().isEmpty())
            texts << label->text();
    for (QTextEdit* edit : window->findChildren<QTextEdit*>())
        if (edit->isVisibleTo(window) && edit->isReadOnly())
            texts << edit->toPlainText();
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        if (edit->isVisibleTo(window) && edit->isReadOnly())
            texts << edit->toPlainText();
    return texts.join(QLatin1Char('\n'));
}

QString DescribeTopLevels()
{
    QStringList lines;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        QString line = QStringLiteral("  %1 \"%2\" title \"%3\"%4")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                w->windowTitle(),
                                w == QApplication::activeModalWidget() ? QStringLiteral(" (active modal)")
                                : w->isModal()                         ? QStringLiteral(" (modal)")
                                                                       : QString());
        // Cut to 300 characters and put on one line, to keep the failure message readable.
        const QString text = WindowText(w).left(300).replace(QLatin1Char('\n'), QStringLiteral(" | "));
        if (!text.isEmpty() && w->isModal())
            line += QStringLiteral(": ") + text;
        lines << line;
    }
    return lines.isEmpty() ? QStringLiteral("  (no visible window)") : lines.join(QLatin1Char('\n'));
}

// Clicks the first visible button whose plain caption or object name equals the text. A disabled
// match ends the search and counts as a failure.
bool PressButton(QWidget* window, const QString& textOrName)
{
    QStringList seen;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        // Noted before the comparison, so the failure message also shows a match that was
        // disabled.
        seen << QStringLiteral("\"%1\"/%2%3").arg(Plain(button->text()), button->objectName(),
                                                   button->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        if (Plain(button->text()) != textOrName && button->objectName() != textOrName)
            continue;
        if (!button->isEnabled())
            break;
        // The click may close the window, so neither it nor the button is touched afterwards.
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    ADD_FAILURE() << "no enabled button \"" << textOrName.toStdString() << "\" in "
                  << window->objectName().toStdString() << " \"" << window->windowTitle().toStdString()
                  << "\"; its buttons: " << seen.join(QStringLiteral(", ")).toStdString();
    return false;
}

// PressButton has already recorded the failure when it answers false; closing the window then lets
// the blocked step go on.
std::function<void(QWidget*)> Press(const QString& button)
{
    return [button](QWidget* w) {
        if (!PressButton(w, button))
            CloseModal(w);
    };
}

TModalAnswer::TModalAnswer(QString what, TWindowMatch match, std::function<void(QWidget*)> act,
                           int timeoutMs)
    : FWhat(std::move(what)), FMatch(std::move(match)), FAct(std::move(act)), FTimeoutMs(timeoutMs)
{
    GAnswers << this;
    // The time limit runs from here, so it includes whatever the step does before the window
    // opens.
    FStarted = QDateTime::currentMSecsSinceEpoch();
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
}

TModalAnswer::~TModalAnswer()
{
    FTimer.stop();
    GAnswers.removeOne(this);
}

void TModalAnswer::Poll()
{
    // The act may run an event loop of its own; a tick arriving there must not act again or judge
    // the time.
    if (FBusy)
        return;
    FBusy = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!FAnswered) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && FMatch(modal)) {
            FAnswered = true;
            FAnsweredAt = now;
            FWindow = modal;
            // Text and picture are taken before the act, which may close the window.
            FText = WindowText(modal);
            Road().ShotWindow(modal);
            const int failures = FailureCount();
            FAct(modal);
            // A failed act leaves nothing open that would hold the step.
            if (FailureCount() > failures && FWindow && FWindow->isVisible()) {
                FFailed = true;
                CloseModal(FWindow);
            }
        } else if (now - FStarted > FTimeoutMs) {
            // An optional window that never came is no failure: the timer just stops.
            if (FOptional) {
                FTimer.stop();
                FBusy = false;
                return;
            }
            GiveUp(QStringLiteral("did not appear within %1 ms").arg(FTimeoutMs));
        }
    } else if (!FWindow || !FWindow->isVisible()) {
        FTimer.stop();
    } else if (now - FAnsweredAt > FTimeoutMs) {
        // The limit starts anew with the answer: at 1000 ms, a window answered at 900 may stay
        // open until 1900.
        GiveUp(QStringLiteral("was answered but still open after %1 ms").arg(FTimeoutMs));
    }
    FBusy = false;
}

void TModalAnswer::GiveUp(const QString& reason)
{
    // Stopped first, so the events processed below cannot bring another tick.
    FTimer.stop();
    FFailed = true;
    ADD_FAILURE() << "expected " << FWhat.toStdString() << ": it " << reason.toStdString()
                  << "; on screen:\n"
                  << DescribeTopLevels().toStdString();
    // Whatever blocks the step is closed, innermost first.
    for (int round = 0; round < 10; ++round) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        CloseModal(modal);
        QCoreApplication::processEvents();
    }
    for (QWidget* w : VisibleModals())
        w->close();
}

bool TModalAnswer::Wait()
{
    // An optional window is not waited for here: if it has not come by now, the watch ends.
    if (FOptional && !FAnswered) {
        FTimer.stop();
        return !FFailed;
    }
    (void)QTest::qWaitFor([this] { return FFailed || !FTimer.isActive(); }, 3 * FTimeoutMs);
    if (FTimer.isActive())
        GiveUp(QStringLiteral("was not over in time"));
    return (FAnswered || FOptional) && !FFailed;
}

} // namespace harlock::walk
