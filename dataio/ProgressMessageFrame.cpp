#include "dataio/ProgressMessageFrame.h"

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
    if (TMessageEvent* message = FBacklog.Take(event, FMessage)) {
        ProgressMessage(int32_t(message->WParam), message->LParam, message->Text);
        return true;
    }
    return TLocalizedFrame::event(event);
}

} // namespace harlock
