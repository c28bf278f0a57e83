#pragma once

#include <mutex>
#include <utility>

namespace harlock {

// A value shared between threads: read, replaced or worked on under its own lock.
template <class T> class TLocked {
public:
    T Get() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FValue;
    }
    void Set(T value)
    {
        std::lock_guard<std::mutex> guard(FLock);
        FValue = std::move(value);
    }
    // Runs work on the value while the lock is held and answers what it answers.
    template <class Work> auto With(Work work)
    {
        std::lock_guard<std::mutex> guard(FLock);
        return work(FValue);
    }

private:
    mutable std::mutex FLock;
    T FValue{};
};

// Appends item to list unless the list holds it already, with lock held.
template <class TMutex, class TList, class TItem>
void AppendOnceLocked(TMutex& lock, TList& list, TItem* item)
{
    std::lock_guard<TMutex> guard(lock);
    if (!list.contains(item))
        list << item;
}

} // namespace harlock
