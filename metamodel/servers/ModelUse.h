#pragma once

#include <mutex>

class QObject;

namespace harlock {

// A database's object model is not safe for concurrent use: every worker that reads or
// refreshes the objects of a database holds the database's lock while it does, so a
// window's read waits in its worker for the explorer's (and the other way round), never
// on the GUI thread. The lock of a database lives as long as the program.
std::recursive_mutex& ModelLock(const QObject* database);

} // namespace harlock
