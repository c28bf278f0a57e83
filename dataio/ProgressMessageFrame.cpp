/*
 * Carries progress from worker threads to the frame: PostProgress puts a message into the backlog,
 * and event takes it out and hands it to the subclass's ProgressMessage. FMessage, fixed at
 * construction, ties both ends together.
 */
#include "dataio/ProgressMessageFrame.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace harlock {

TProgressMessageFrame::TProgressMessageFrame(uint32_t message, QWidget* parent)
    : TLocalizedFrame(parent), FMessage(message)
{
}

void TProgressMessageFrame::PostProgress(int32_t code, intptr_t value, const QString& text,
                                         const std::function<bool()>& cancelled)
{
    FBacklog.Post(this, FMessage, code, value, text, cancelled);
}

bool TProgressMessageFrame::event(QEvent* event)
{
    // A null result means the event is not one of this frame's messages, so it goes on to the base
    // class.
    if (TMessageEvent* message = FBacklog.Take(event, FMessage)) {
        ProgressMessage(int32_t(message->WParam), message->LParam, message->Text);
        return true;
    }
    return TLocalizedFrame::event(event);
}

QTextEdit* TProgressMessageFrame::NewLog()
{
    auto* log = new QTextEdit(this);
    log->setObjectName(QStringLiteral("reLog"));
    log->setReadOnly(true);
    log->setLineWrapMode(QTextEdit::NoWrap);
    return log;
}

QTimer* TProgressMessageFrame::NewSecondTimer()
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("tmTimer"));
    timer->setInterval(1000);
    return timer;
}

QStringList TProgressMessageFrame::LogLinesOf(const QTextEdit* log)
{
    QStringList lines;
    // An empty QTextDocument still holds one block, so without this test the result would be one
    // empty line.
    if (log->document()->isEmpty())
        return lines;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

} // namespace harlock
