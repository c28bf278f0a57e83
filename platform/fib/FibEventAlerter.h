#pragma once

#include "platform/fib/FibDatabase.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TpFIBDatabase;

// Server events of one database. The client library calls back on its own
// thread; the alerter passes every answer to its own thread, reports the
// events whose count went up and queues the events again. The first answer
// after queuing only primes the counts.
class TSIBfibEventAlerter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Events READ Events WRITE SetEvents)
    Q_PROPERTY(bool Registered READ Registered WRITE SetRegistered)
public:
    static constexpr int MaxEventsPerBlock = 15;

    explicit TSIBfibEventAlerter(QObject* owner = nullptr);
    ~TSIBfibEventAlerter() override;

    TpFIBDatabase* Database() const { return FDatabase; }
    void SetDatabase(TpFIBDatabase* database);
    const QStringList& Events() const { return FEvents; }
    void SetEvents(const QStringList& events);
    bool Registered() const { return FRegistered; }
    void SetRegistered(bool value) { value ? RegisterEvents() : UnRegisterEvents(); }

    void RegisterEvents();
    void UnRegisterEvents();

    std::function<void(TSIBfibEventAlerter* sender, const QString& eventName, int count)>
        OnEventAlert;

signals:
    void EventAlert(const QString& eventName, int count);

private slots:
    void deliverGroup(void* group);

public:
    struct Group; // one event block of up to 15 names

private:
    void Deliver(Group* group);
    void Queue(Group* group);
    void QueueAgain(Group* group);
    void DropRegistration();

    QPointer<TpFIBDatabase> FDatabase;
    QStringList FEvents;
    bool FRegistered = false;
    bool FWanted = false; // registered by the user (kept over a lost connection)
    std::vector<Group*> FGroups;
    QMetaObject::Connection FRestored;
    QMetaObject::Connection FDisconnected;
    QMetaObject::Connection FBeforeDisconnect;
};

} // namespace harlock
