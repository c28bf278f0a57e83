/*
 * Hands out one recursive mutex per database pointer, made on first request.
 */
#include "metamodel/servers/ModelUse.h"

#include <QHash>

#include <memory>

namespace harlock {

std::recursive_mutex& ModelLock(const QObject* database)
{
    static std::mutex guard;
    // Held by pointer, so a returned reference stays valid when the hash grows.
    static QHash<const QObject*, std::shared_ptr<std::recursive_mutex>> locks;
    const std::lock_guard<std::mutex> hold(guard);
    std::shared_ptr<std::recursive_mutex>& lock = locks[database];
    if (!lock)
        lock = std::make_shared<std::recursive_mutex>();
    return *lock;
}

} // namespace harlock
