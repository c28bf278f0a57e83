#pragma once

class QObject;

namespace harlock {

// Copies the published properties that dest and source share by name,
// through dest's writers; objects (groups, collections) through their Assign.
void CopyPublishedProperties(QObject* dest, const QObject* source);

} // namespace harlock
