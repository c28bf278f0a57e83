#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace harlock {

// Delivers an event through deliver; an exception that leaves it is logged and shown in an
// error box (one box at a time, shown once the current event is done; the others are only
// logged) instead of ending the program. Returns deliver's result, false after an exception.
bool DeliverCatchingExceptions(const std::function<bool()>& deliver);
// The text of the last exception caught so; empty before the first.
QString LastCaughtException();

// The program's application object: every event goes through DeliverCatchingExceptions.
class TProgramApplication : public QApplication {
public:
    TProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace harlock
