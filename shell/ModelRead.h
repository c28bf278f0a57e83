#pragma once

#include <functional>

class QObject;
class QWidget;

namespace harlock {

// RunModelWork for a read that a user's command waits on: the waiting frame shows over
// waitOn after a short delay, with Cancel, which asks the server to stop the database's
// running call. False when the user cancelled.
bool RunModelRead(QObject* database, const std::function<void()>& work, QWidget* waitOn = nullptr);

} // namespace harlock
