#pragma once

// Opens a found option in its dialog: the class factory's ExecuteWithFoundOption.

#include <QString>

class QObject;

namespace harlock {

struct TFoundOption;

// A category dialog at the option; the database properties dialog on the database of that
// alias; the registration dialogs (named by their creator slots) on the host or database of
// that name.
bool RunFoundOption(QObject* dialog, const TFoundOption& option, const QString& name);
void InstallFoundOptionRunner();
void RemoveFoundOptionRunner();

} // namespace harlock
