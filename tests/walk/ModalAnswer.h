#pragma once

// Answers the modal windows the program opens while a step drives it: a repeating timer
// looks for the expected window among the modal ones and acts on it from inside the
// window's own event loop, so the call that opened it returns.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace harlock::walk {

// Which window is meant.
using TWindowMatch = std::function<bool(QWidget* window)>;
TWindowMatch ByObjectName(const QString& name);
// A message box or question: any modal window whose visible texts contain the text.
TWindowMatch ByText(const QString& text);

// The visible texts of a window (labels, read-only text views), one per line.
QString WindowText(QWidget* window);
// The visible top-level windows: class, objectName, title, modality, and their texts.
QString DescribeTopLevels();

// Clicks the window's button whose text (without '&') or objectName is the given one;
// false, with a failure listing the buttons there are, when there is none or it is disabled.
bool PressButton(QWidget* window, const QString& textOrName);

class TModalAnswer {
public:
    // what names the expected window in failures; act runs once, when the window is the
    // active modal one, and normally closes it. Waits at most timeoutMs for the window and
    // as long again for it to close; then fails, lists what is on screen and closes every
    // modal window, so that the step never hangs.
    TModalAnswer(QString what, TWindowMatch match, std::function<void(QWidget*)> act,
                 int timeoutMs = 20000);
    ~TModalAnswer();
    TModalAnswer(const TModalAnswer&) = delete;
    TModalAnswer& operator=(const TModalAnswer&) = delete;

    // Runs events until the window was answered and has closed, or the time is up (then a
    // failure that says what was expected and what is on screen). True when answered.
    bool Wait();
    bool Answered() const { return FAnswered; }
    // A window that may or may not come (a question the program asks only sometimes): its
    // absence is no failure, and Wait only waits for it to close when it came.
    void SetOptional() { FOptional = true; }
    // The texts of the window when it was answered.
    QString Text() const { return FText; }
    // Answers still looking or waiting for their window to close: while one is, it deals
    // with what is on screen.
    static int ArmedCount();

private:
    void Poll();
    void GiveUp(const QString& reason);

    QString FWhat;
    TWindowMatch FMatch;
    std::function<void(QWidget*)> FAct;
    int FTimeoutMs;
    QTimer FTimer;
    qint64 FStarted = 0;
    qint64 FAnsweredAt = 0;
    bool FBusy = false;
    bool FAnswered = false;
    bool FFailed = false;
    bool FOptional = false;
    QPointer<QWidget> FWindow;
    QString FText;
};

// An act that presses the button (by text or objectName); without it the window is rejected.
std::function<void(QWidget*)> Press(const QString& button);

} // namespace harlock::walk
