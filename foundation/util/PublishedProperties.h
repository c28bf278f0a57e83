#pragma once

#include <QObject>

namespace harlock {

// Copies the published properties that dest and source share by name,
// through dest's writers; objects (groups, collections) through their Assign.
void CopyPublishedProperties(QObject* dest, const QObject* source);

// CopyPublishedProperties from a source of dest's class; false for any other source.
template <class T> bool AssignPublishedFrom(T* dest, const QObject* source)
{
    const auto* other = qobject_cast<const T*>(source);
    if (other)
        CopyPublishedProperties(dest, other);
    return other != nullptr;
}

} // namespace harlock
