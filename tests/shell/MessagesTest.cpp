/*
 * Checks that message numbers map to Qt event types and back, and that messages reach a QObject
 * either posted through the event loop or sent directly. TReceiver adds each message to Seen as
 * its number in hex, WParam, LParam and text, and answers 42.
 */
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace harlock {
namespace {

class TReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        // Both checks must come before the cast below, which is valid for message events alone: 0
        // means that the type has no message number, and the type registered by name is compared
        // separately.
        if (EventTypeMessage(event->type()) == 0 &&
            event->type() != RegisteredMessageEventType(kOpenScriptMessageName))
            return QObject::event(event);
        auto* message = static_cast<TMessageEvent*>(event);
        Seen << QStringLiteral("%1:%2:%3:%4")
                    .arg(message->Msg, 0, 16)
                    .arg(message->WParam)
                    .arg(message->LParam)
                    .arg(message->Text);
        message->Result = 42;
        return true;
    }
    QStringList Seen;
};

TEST(Messages, EveryNumberHasOneEventTypeAndTextTravelsByValue)
{
    const QEvent::Type worker = MessageEventType(WM_WORKERPROGRESS);
    EXPECT_EQ(MessageEventType(WM_WORKERPROGRESS), worker);
    EXPECT_NE(MessageEventType(WM_MDICHILDCHANGED), worker);
    EXPECT_GE(int(worker), int(QEvent::User));
    EXPECT_EQ(EventTypeMessage(worker), uint32_t(WM_WORKERPROGRESS));
    EXPECT_EQ(EventTypeMessage(QEvent::Show), 0u);
    EXPECT_EQ(RegisteredMessageEventType(QStringLiteral("dunmere open script message")),
              RegisteredMessageEventType(kOpenScriptMessageName));

    TReceiver receiver;
    {
        QString text = QStringLiteral("step one");
        PostMessageEvent(&receiver, WM_WORKERPROGRESS, 3, 0, text);
        text = QStringLiteral("changed"); // the posted text was copied
    }
    EXPECT_TRUE(receiver.Seen.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.Seen, QStringList{QStringLiteral("b100:3:0:step one")});
    // Sending runs the receiver before it returns, so its Result, 42, comes back without an event
    // loop; a null receiver gives 0.
    EXPECT_EQ(SendMessageEvent(&receiver, WM_EXPLORERNOTIFY, 4, 0), 42);
    EXPECT_EQ(receiver.Seen.last(), QStringLiteral("b205:4:0:"));
    EXPECT_EQ(SendMessageEvent(nullptr, WM_EXPLORERNOTIFY), 0);
}

} // namespace
} // namespace harlock
