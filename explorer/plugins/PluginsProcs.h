#pragma once

#include "platform/PluginApi.h"

#include <QStringList>

namespace harlock {

// The host block handed to plug-ins: the application object and the 36 host routines.
const TPluginHostApi& PluginHostApi();

// The errors the host routines kept since the last take (a routine answers its failure
// value and keeps the error's text instead of raising).
QStringList TakePluginHostErrors();

// Frees every transaction and query the plug-ins left behind.
void FreePluginHostObjects();

} // namespace harlock
