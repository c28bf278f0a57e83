#pragma once

#include "platform/PluginApi.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace harlock {

// The boxes of the plug-in host; tests answer them.
struct TPluginDialogs {
    std::function<void(const QString& text)> Error;
    std::function<void(const QString& text)> Information;
    std::function<bool(const QString& text)> Confirm;
    // The files chosen in the open dialog (empty: cancelled).
    std::function<QStringList(QWidget* parent, const QString& folder, const QString& filter)> OpenFiles;
};
TPluginDialogs& PluginDialogs();

// The host block handed to plug-ins: the application object and the 39 host routines.
const TPluginHostApi& PluginHostApi();

// The errors the host routines kept since the last take (a routine answers its failure
// value and keeps the error's text instead of raising).
QStringList TakePluginHostErrors();

// How long a plug-in's server call runs before the waiting panel with Cancel shows.
inline constexpr int PluginServerWaitDelayMs = 500;

// For tests: called in the worker of routines 22 and 39 once the statement (the block's rows)
// ran, before the wait ends.
extern std::function<void()> PluginStatementRanHook;

// Frees every transaction and query the plug-ins left behind.
void FreePluginHostObjects();

} // namespace harlock
