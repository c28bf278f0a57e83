#pragma once

// The tool bar, navigation bar group and actions that the monitor windows build alike.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace harlock {

class TAction;
class TBar;
class TBarManager;
class TNavBarGroup;
class TfmBaseChildWithNavBar;
class TpFIBDatabase;

struct TMonitorCommand {
    TAction** Slot;
    const char* Name;
    const char* Caption;
    const char* NavCaption;
    const char* Key;
    std::function<void()> Run;
};

// Makes the window's bar manager (unless bars is set) with a tool bar of the name docked at the
// top, and one navigation bar group; an action per command in both.
TBar* BuildMonitorBars(TfmBaseChildWithNavBar* window, TBarManager*& bars, const QString& barName,
                       const QString& groupName, const QString& groupCaption, const QList<TMonitorCommand>& commands,
                       TNavBarGroup** group = nullptr);

// A time in the user's short date and long time format.
QString MonitorTimeText(const QDateTime& time);
// A connection of the tool's own with the settings of the registered database's connection;
// not yet open.
std::unique_ptr<TpFIBDatabase> PrivateConnection(const TpFIBDatabase& source, const QString& name);
// Shows a monitor window in front, its MDI frame activated when it has one.
void BringMonitorToFront(QWidget* window);
// The parameters of the monitors' reading transactions: read committed, read only, no wait.
QStringList MonitorReadParams();

} // namespace harlock
