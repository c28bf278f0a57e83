/*
 * Listens for named server events and reports how often they were posted. RegisterEvents splits
 * the names into groups and queues a request for each. The client library answers through
 * eventCallback, which stores the counts and posts to the owner's thread, where Deliver works out
 * the increases, queues the request anew and then notifies the handlers. The database's signals
 * drive cancelling, dropping and registering again; FWanted remembers the wish to listen across a
 * disconnect, while FRegistered tells whether groups are in use now.
 */
#include "platform/fib/FibEventAlerter.h"

#include "platform/fib/FibDatabase.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

#include <atomic>
#include <cstring>

namespace harlock {

// One block of event names with its buffers and pending request. Its address is the callback
// argument, so it has to outlive the request.
struct TSIBfibEventAlerter::Group {
    QPointer<TSIBfibEventAlerter> Owner;
    TFIBClientLibrary* Client = nullptr;
    QList<QByteArray> Names;
    ISC_UCHAR* EventBuffer = nullptr;
    ISC_UCHAR* ResultBuffer = nullptr;
    ISC_LONG Length = 0;
    ISC_LONG EventId = 0;
    // False until the first answer, which sets the baseline and is not reported.
    bool Primed = false;
    std::atomic<bool> Active{false};
    QMutex Lock; // guards ResultBuffer against the callback thread
};

namespace {

// Groups are never freed: a callback of the client library may still be on its
// way after the events were cancelled. The list outlives static destructors, so
// that retired groups stay reachable up to the end of the process.
QMutex gRetiredLock;
std::vector<TSIBfibEventAlerter::Group*>& retired()
{
    static auto* list = new std::vector<TSIBfibEventAlerter::Group*>;
    return *list;
}

void retire(TSIBfibEventAlerter::Group* g)
{
    QMutexLocker lock(&gRetiredLock);
    retired().push_back(g);
}

// Called by the client library, so it leaves the counting and the handlers to the owner's thread.
// An answer without data or for an inactive group is ignored.
void eventCallback(void* arg, ISC_USHORT length, const ISC_UCHAR* updated)
{
    auto* group = static_cast<TSIBfibEventAlerter::Group*>(arg);
    if (!group->Active.load() || !updated || length == 0)
        return;
    {
        QMutexLocker lock(&group->Lock);
        // The copy is capped at the length isc_event_block returned, the size of the buffer.
        std::memcpy(group->ResultBuffer, updated, qMin<size_t>(length, size_t(group->Length)));
    }
    QPointer<TSIBfibEventAlerter> owner = group->Owner;
    if (!owner)
        return;
    QMetaObject::invokeMethod(
        owner.data(),
        [owner, group] {
            // Checked again because the group may have been dropped while this call sat in the
            // event queue.
            if (owner && group->Active.load())
                QMetaObject::invokeMethod(owner.data(), "deliverGroup", Qt::DirectConnection,
                                          Q_ARG(void*, group));
        },
        Qt::QueuedConnection);
}

} // namespace

TSIBfibEventAlerter::TSIBfibEventAlerter(QObject* owner) : QObject(owner) {}

TSIBfibEventAlerter::~TSIBfibEventAlerter()
{
    try {
        UnRegisterEvents();
    } catch (const std::exception&) {
        DropRegistration();
    }
}

void TSIBfibEventAlerter::SetDatabase(TpFIBDatabase* database)
{
    if (database == FDatabase)
        return;
    // UnRegisterEvents clears FWanted, so the wish is saved here and put back at the end. The new
    // database is not registered with at once: that takes a RegisterEvents call or its Restored
    // signal.
    const bool wanted = FWanted;
    if (FRegistered)
        UnRegisterEvents();
    disconnect(FRestored);
    disconnect(FDisconnected);
    disconnect(FBeforeDisconnect);
    FDatabase = database;
    if (FDatabase) {
        // A lost connection drops the registration; a restored one registers again.
        FRestored = connect(FDatabase, &TpFIBDatabase::Restored, this, [this] {
            DropRegistration();
            if (FWanted)
                RegisterEvents();
        });
        FDisconnected = connect(FDatabase, &TpFIBDatabase::AfterDisconnect, this,
                                [this] { DropRegistration(); });
        // Events are cancelled before the database detaches.
        FBeforeDisconnect = connect(FDatabase, &TpFIBDatabase::BeforeDisconnect, this, [this] {
            // Without saving FWanted, a later Restored would find it false and not register again.
            const bool wanted = FWanted;
            UnRegisterEvents();
            FWanted = wanted;
        });
    }
    FWanted = wanted;
}

void TSIBfibEventAlerter::SetEvents(const QStringList& events)
{
    if (events == FEvents)
        return;
    const bool was = FRegistered;
    if (was)
        UnRegisterEvents();
    FEvents = events;
    if (was)
        RegisterEvents();
}

void TSIBfibEventAlerter::RegisterEvents()
{
    if (FRegistered)
        return;
    if (!FDatabase || !FDatabase->Connected())
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nDatabase is not connected"));
    if (FEvents.isEmpty())
        return;
    TpFIBDatabase& db = *FDatabase;
    QMutexLocker lock(&db.Lock());
    const TFIBClientEntries& e = db.api();
    // Were MaxEventsPerBlock 15, 32 names would make three groups, starting at 0, 15 and 30 and
    // holding 15, 15 and 2 names.
    for (qsizetype start = 0; start < FEvents.size(); start += MaxEventsPerBlock) {
        auto* g = new Group;
        g->Owner = this;
        g->Client = db.Client();
        for (qsizetype i = start; i < qMin(FEvents.size(), start + MaxEventsPerBlock); ++i)
            g->Names << FEvents.at(i).toUtf8();
        const char* n[MaxEventsPerBlock] = {};
        for (qsizetype i = 0; i < g->Names.size(); ++i)
            n[i] = g->Names.at(i).constData();
        g->Length = e.isc_event_block(
            &g->EventBuffer, &g->ResultBuffer, static_cast<ISC_USHORT>(g->Names.size()), n[0], n[1],
            n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12], n[13], n[14]);
        FGroups.push_back(g);
        Queue(g);
    }
    FRegistered = true;
    FWanted = true;
}

void TSIBfibEventAlerter::Queue(Group* g)
{
    TpFIBDatabase& db = *FDatabase;
    QMutexLocker lock(&db.Lock());
    ISC_STATUS_ARRAY status{};
    // Set before the request goes out, since the answer may arrive before isc_que_events returns.
    // An inactive group would ignore it and never be queued again.
    g->Active = true;
    db.api().isc_que_events(status, db.Handle(), &g->EventId, static_cast<ISC_USHORT>(g->Length),
                            g->EventBuffer, reinterpret_cast<ISC_EVENT_CALLBACK>(&eventCallback),
                            g);
    if (StatusFailed(status)) {
        g->Active = false;
        db.CheckStatus(status, this);
    }
}

void TSIBfibEventAlerter::deliverGroup(void* group)
{
    Deliver(static_cast<Group*>(group));
}

void TSIBfibEventAlerter::Deliver(Group* g)
{
    if (!FRegistered || !FDatabase || !FDatabase->Connected())
        return;
    // The increases are kept locally, as a new answer may overwrite ResultBuffer once the group is
    // queued again. With a baseline of 5 and an answer of 8, the handler gets 3.
    ISC_ULONG counts[20] = {};
    {
        QMutexLocker lock(&g->Lock);
        // Compares the answer with the last counts and keeps it as the new baseline.
        g->Client->api().isc_event_counts(counts, static_cast<short>(g->Length), g->EventBuffer,
                                          g->ResultBuffer);
    }
    const bool report = g->Primed;
    g->Primed = true;
    // A request answers once, so it is renewed before the handlers run; events posted meanwhile
    // count against the new baseline.
    QueueAgain(g);
    if (!report)
        return;
    for (qsizetype i = 0; i < g->Names.size(); ++i) {
        if (counts[i] == 0)
            continue;
        const QString name = QString::fromUtf8(g->Names.at(i));
        if (OnEventAlert)
            OnEventAlert(this, name, int(counts[i]));
        emit EventAlert(name, int(counts[i]));
    }
}

// The group is looked up in FGroups because a delayed retry may find it already dropped.
void TSIBfibEventAlerter::QueueAgain(Group* g)
{
    if (!FRegistered || !FDatabase || !FDatabase->Connected() ||
        std::find(FGroups.begin(), FGroups.end(), g) == FGroups.end())
        return;
    // Never wait on this thread for a statement that another thread runs on
    // the shared attachment: try again shortly instead.
    if (!FDatabase->Lock().tryLock()) {
        QTimer::singleShot(20, this, [this, g] { QueueAgain(g); });
        return;
    }
    try {
        // Queue locks again, which the recursive mutex allows on the same thread.
        Queue(g);
    } catch (const EFIBError&) {
        // The attachment failed: the lost-connection handling owns that error.
        g->Active = false;
    }
    FDatabase->Lock().unlock();
}

void TSIBfibEventAlerter::UnRegisterEvents()
{
    FWanted = false;
    if (!FRegistered)
        return;
    if (FDatabase && FDatabase->Connected()) {
        TpFIBDatabase& db = *FDatabase;
        QMutexLocker lock(&db.Lock());
        for (Group* g : FGroups) {
            // Clearing Active first makes callbacks during the cancel be ignored; a group with no
            // active request is skipped.
            if (!g->Active.exchange(false))
                continue;
            ISC_STATUS_ARRAY status{};
            db.api().isc_cancel_events(status, db.Handle(), &g->EventId);
        }
    }
    DropRegistration();
}

// Makes no library call, so it also works once the attachment is gone. Clearing Owner stops late
// callbacks from reaching this object.
void TSIBfibEventAlerter::DropRegistration()
{
    for (Group* g : FGroups) {
        g->Active = false;
        g->Owner = nullptr;
        retire(g);
    }
    FGroups.clear();
    FRegistered = false;
}

} // namespace harlock
