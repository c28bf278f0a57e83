#pragma once

// The program's private window messages as Qt events. Every message number that windows
// exchange has one event type here; a message travels as a TMessageEvent that carries its
// two parameters and, where the message passes text, the text itself by value.

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <cstdint>

namespace harlock {

enum : uint32_t {
    WM_USER = 0x400,
    // Export worker progress (to the export progress frame): code in wParam.
    WM_EXPORTPROGRESS = WM_USER + 1,
    // Import worker progress (to the import progress frame): the same number, code in wParam.
    WM_IMPORTPROGRESS = WM_USER + 1,
    // An MDI child appeared or went (to the main window).
    WM_MDICHILDCHANGED = 0x466,
    // The current database changed (to the main window).
    WM_CURRENTDBCHANGED = 0x467,
    // A windows-bar button was added (lParam 1) or removed (lParam 2); wParam the button.
    WM_WINDOWSBARBUTTON = 0x469,
    // A child window's system command.
    WM_CHILDSYSCOMMAND = 0x46A,
    // A database's display options changed (to every child window of that database).
    WM_DBDISPLAYOPTIONSCHANGED = 0x471,
    // To the explorer: wParam 0x2200 a window went, 0x2300 a window came or changed database.
    WM_EXPLORERWINDOWSCHANGED = 0x476,
    // Re-pack the main toolbars.
    WM_REPACKTOOLBARS = 0x479,
    // SQL monitor options changed (to every SQL monitor window).
    WM_SQLMONITOROPTIONSCHANGED = 0x47C,
    // Ctrl+Tab (to the main window).
    WM_CTRLTAB = 0x47D,
    // An explorer node dropped into an SQL text frame.
    WM_EXPLORERNODEDROPPED = 1048,
    // Download progress of the news window.
    WM_NEWSDOWNLOADPROGRESS = 1800,
    // A database was switched on or off (to a child window).
    WM_DATABASESWITCHED = 0xB065,
    // To the query builder's work area: a box moved (wParam the box), was resized, collapsed or
    // scrolled (wParam), closes itself (lParam); the lines of a box go (lParam); a line deletes
    // itself (lParam).
    WM_QBBOXMOVED = 0xB067,
    WM_QBBOXRESIZED = 0xB068,
    WM_QBBOXCLOSE = 0xB069,
    WM_QBREMOVEBOXLINKS = 0xB06A,
    WM_QBLINKDELETE = 0xB06B,
    // Worker progress (to a progress frame or a DDL frame).
    WM_WORKERPROGRESS = 0xB100,
    // To the explorer: wParam 4 reload the registrations, 5 repaint the object in lParam.
    WM_EXPLORERNOTIFY = 0xB205,
    // From the metadata search's worker: an object matched (text its explorer path, wParam its
    // object group).
    WM_METASEARCHFOUND = 0xB209,
    // To an SQL editor: wParam 1 runs the selection, 2 the whole text, else the Execute action.
    WM_SQLEDITORRUN = 0xB211,
};

// Names of the registered messages.
inline const QString kOpenScriptMessageName = QStringLiteral("Dunmere Open Script Message");
inline const QString kTaskbarButtonCreatedMessageName = QStringLiteral("TaskbarButtonCreated");
// The repository-changed message is named after the registry branch followed by "\Repository".

enum : int32_t {
    EXPLORER_WINDOW_REMOVED = 0x2200,
    EXPLORER_WINDOW_ADDED = 0x2300,
};

// The Qt event type of a message number; the same number always gives the same type.
QEvent::Type MessageEventType(uint32_t message);
// The Qt event type of a registered message (a name shared between running copies, such as
// "Dunmere Open Script Message"); names compare without case.
QEvent::Type RegisteredMessageEventType(const QString& name);
// The message number of an event type made by MessageEventType; 0 for any other type.
uint32_t EventTypeMessage(QEvent::Type type);

class TMessageEvent : public QEvent {
public:
    TMessageEvent(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0,
                  const QString& text = {})
        : QEvent(MessageEventType(message)), Msg(message), WParam(wParam), LParam(lParam),
          Text(text)
    {
    }
    // A registered message (Msg is 0).
    TMessageEvent(const QString& registeredName, intptr_t wParam, intptr_t lParam,
                  const QString& text = {})
        : QEvent(RegisteredMessageEventType(registeredName)), WParam(wParam), LParam(lParam),
          Text(text)
    {
    }

    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    QString Text;
    // Set by a receiver that answers the message (a sent message's result).
    intptr_t Result = 0;
};

// The posted message event a receiver takes as T, or null for another event. Touches nothing
// of the event beyond its type before the hand-over through Qt's queue is told to
// ThreadSanitizer (in EventTypeMessage), so a receiver may read a derived event's fields.
template <typename T = TMessageEvent> T* TakeMessageEvent(QEvent* event)
{
    if (!event || EventTypeMessage(event->type()) == 0)
        return nullptr;
    return dynamic_cast<T*>(event);
}

// Queues the message to the receiver (PostMessage).
void PostMessageEvent(QObject* receiver, uint32_t message, intptr_t wParam = 0,
                      intptr_t lParam = 0, const QString& text = {});
// Delivers the message at once and answers the receiver's result (SendMessage).
intptr_t SendMessageEvent(QObject* receiver, uint32_t message, intptr_t wParam = 0,
                          intptr_t lParam = 0, const QString& text = {});

} // namespace harlock
