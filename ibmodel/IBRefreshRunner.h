#pragma once

#include "ibmodel/IBConnection.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>

namespace harlock {

class TFIBQuery;

// The refresh query of a collection or of one object: the text and the values
// bound in order to the parameters :P0, :P1, ...
struct TRefreshRequest {
    QVariantList Params;
    QString SQL;
};

// The end of a refresh query: with a name, filter (which holds :P0, bound to the name) for
// that object alone; without one, order for every object.
QString NameFilterOrOrder(TRefreshRequest& request, const QByteArray& name, const QString& filter,
                          const QString& order);

// The notification handlers of a refresh and its request record, which a caller
// (the whole-database refresh) may swap for the duration of one refresh. Items
// are the collection's objects.
struct TRefreshNotifications {
    // An item was loaded; setting stop ends the refresh after it.
    std::function<void(QObject* item, bool& stop)> OnItemReloaded;
    std::function<void()> OnRefreshDone;
    // The refresh starts with the expected number of items.
    std::function<void(int count)> OnRefreshStart;
    // A row brought an item the collection did not hold.
    std::function<void(QObject* item)> OnItemAdded;
    // The name of the item just loaded.
    std::function<void(const QString& name)> OnProgress;
    void* Request = nullptr;
    bool Stop = false;

    // Hands a loaded item to OnItemReloaded and its name to OnProgress.
    void ItemLoaded(QObject* item, const QByteArray& name);
};

// What the refresh runner asks of the collection it fills. The collection base
// of the object model implements it.
class IRefreshTarget {
public:
    virtual ~IRefreshTarget() = default;
    // The connection of the collection's owner (its own, a host's for a user
    // list, the database's for metadata collections and light lists), or none.
    virtual IConnectionInterface* GetRefreshConnection() = 0;
    // The refresh runs on a second connection opened for its duration.
    virtual bool UsesSecondConnection() const { return false; }
    virtual bool HasRefreshProgressHandler() const { return false; }
    // The refresh-progress handler: called with the expected count.
    virtual void RefreshProgress(int count) {}
    // The stop flag an item-loaded handler may set; the runner marks the
    // collection interrupted when it finds it set.
    virtual bool StopRequested() const { return FNotifications.Stop; }
    virtual void SetInterrupted() {}
    // The refresh-finished handler, after the last row.
    virtual void RefreshFinished() {}
    // The per-item bookkeeping (FinishRefreshedItem): the item's load is ended,
    // its modifications cleared, its refresh time stamped unless only names
    // were read, the item-loaded handler called with its running number.
    virtual void FinishRefreshedItem(void* item, int number) {}
    // A server error reaches the owner's last-error record (the database, or
    // the host for a user list).
    virtual void RecordServerError(const EFIBError& error) {}
    // Reports a finished item to the item handlers of the notifications.
    virtual void NotifyItemLoaded(void* item) {}

    TRefreshNotifications& Notifications() { return FNotifications; }
    const TRefreshNotifications& Notifications() const { return FNotifications; }

protected:
    TRefreshNotifications FNotifications;
};

// Turns the current row into an item, or none.
using TRefreshRowRoutine = std::function<void*(TFIBQuery& query)>;

// Count modes: count the rows first, or only when a progress handler listens.
constexpr int rcmCountRows = -1;
constexpr int rcmCountForProgress = -2;

// Runs the request inside the owner's counted connect and transaction brackets
// and hands every row to the row routine. Answers the number of items the rows
// produced; -1 without a connection or text, and -1 when the connection's error
// handler took a failure. A server error is recorded on the owner and raised
// again (a refresh that failed never looks complete); on a lost connection a
// plain Exception with the server error text is raised.
int ExecuteRefreshQuery(IRefreshTarget& target, const TRefreshRequest& request, int countMode,
                        const TRefreshRowRoutine& row);

// A stop another thread may ask for (the Cancel of a waiting frame): while the scope lives,
// the refreshes run on its thread end after their current row once the flag is set, as
// when an item-loaded handler stops them.
class TRefreshCancelScope {
public:
    explicit TRefreshCancelScope(const std::atomic<bool>* flag);
    ~TRefreshCancelScope();
    TRefreshCancelScope(const TRefreshCancelScope&) = delete;
    TRefreshCancelScope& operator=(const TRefreshCancelScope&) = delete;

private:
    const std::atomic<bool>* FSaved;
};
// True when the scope of this thread was asked to stop.
bool RefreshCancelRequested();

} // namespace harlock
