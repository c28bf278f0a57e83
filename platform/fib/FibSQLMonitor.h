#pragma once

#include <QDateTime>
#include <QEvent>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;
enum TSavePointAction : int; // FibTransaction.h
class TFIBQuery;
class TFIBCustomService;
class TFIBCustomSQLMonitor;

// The kinds of traced events; a monitor selects a set of them.
enum TFIBTraceFlag : int {
    tfConnect = 0,
    tfCreate = 1,
    tfDrop = 2,
    tfDialect = 3,
    tfDisconnect = 4,
    tfTransact = 5,
    tfCommitRetaining = 6,
    tfCommit = 7,
    tfRollbackRetaining = 8,
    tfRollback = 9,
    tfSavePoint = 10,
    tfPrepare = 11,
    tfExecute = 12,
    tfFetch = 13,
    tfRecordCount = 14,
    tfServiceAttach = 15,
    tfServiceQuery = 16,
    tfServiceStart = 17,
    tfServiceDetach = 18,
    tfServiceMessage = 19,
    tfMisc = 20,
};
using TFIBTraceFlags = uint32_t; // bit n = flag n
QString FIBTraceFlagName(int flag);

// Whether a component reports to the monitor hook.
enum TSQLMonitorSupport : int {
    msDisabled = 0,
    msEnabled = 1,
    msDatabaseDriven = 2,    // a transaction or query follows its database
    msTransactionDriven = 3, // a query follows its transaction
    msOwnMonitorOnly = 4,    // behaves as msEnabled: only one hook exists
};

// One trace record as a monitor receives it.
struct TFIBTraceObject {
    QString Text;
    int Flag = 0;
    QDateTime Time;
};

// The posted event that tells a monitor's thread that records wait in its queue.
class TFIBTraceEvent : public QEvent {
public:
    static QEvent::Type eventType();
    TFIBTraceEvent() : QEvent(eventType()) {}
};

// The monitor hook of the process. Every event operation builds the record
// text and passes it to WriteSQLData, gated by Enabled and IsFlagWanted; a
// program hook overrides WriteSQLData (its channel) and IsFlagWanted (its
// counters). The base delivers records to the monitors of this process.
class TFIBSQLMonitorHook {
public:
    TFIBSQLMonitorHook();
    virtual ~TFIBSQLMonitorHook();

    bool Enabled = true;

    virtual void WriteSQLData(const QString& text, int flag);
    // The record of an event on a database (its connection string; empty when none): the
    // base passes the text on alone.
    virtual void WriteSQLData(const QString& text, int flag, const QString& database);
    virtual void RegisterMonitor(TFIBCustomSQLMonitor* monitor);
    virtual void UnregisterMonitor(TFIBCustomSQLMonitor* monitor);
    virtual void SQLPrepare(TFIBQuery& query);
    virtual void SQLExecute(TFIBQuery& query);
    virtual void SQLFetch(TFIBQuery& query);
    // Source: a query, a service or null (then Text describes the source).
    virtual void SQLError(QObject* source, const QString& text, int flag,
                          const std::exception& error);
    virtual void DBConnect(TpFIBDatabase& database);
    virtual void DBCreate(TpFIBDatabase& database, const QString& text);
    virtual void DBDialect(TpFIBDatabase& database, int dialect);
    virtual void DBDrop(TpFIBDatabase& database);
    virtual void DBDisconnect(TpFIBDatabase& database);
    virtual void TRStart(TFIBTransaction& transaction);
    virtual void TRCommit(TFIBTransaction& transaction);
    virtual void TRSavePoint(TFIBTransaction& transaction, const QString& name,
                             TSavePointAction action);
    virtual void TRCommitRetaining(TFIBTransaction& transaction);
    virtual void TRRollback(TFIBTransaction& transaction);
    virtual void TRRollbackRetaining(TFIBTransaction& transaction);
    virtual void RecordCountRequest(int64_t count, int64_t ticks);
    virtual void ServiceAttach(TFIBCustomService& service);
    virtual void ServiceDetach(TFIBCustomService& service);
    virtual void ServiceQuery(TFIBCustomService& service);
    virtual void ServiceStart(TFIBCustomService& service);
    virtual void ServiceMessage(const QString& text);

    // Whether any monitor wants records of the flag (dialect records go by the
    // create flag, error records by the prepare flag).
    virtual bool IsFlagWanted(int flag) const;

    // Record texts.
    static QString StatementName(const TFIBQuery& query);
    static QString PrepareText(TFIBQuery& query);
    static QString ExecuteText(TFIBQuery& query);
    static QString FetchText(TFIBQuery& query);
    static QString ErrorText(QObject* source, const QString& text, int flag,
                             const std::exception& error);

protected:
    friend class TFIBCustomSQLMonitor;
    bool Gate(int flag) const { return Enabled && IsFlagWanted(flag); }
    // Every record of the event operations goes out through here, its passwords
    // masked, whatever channel WriteSQLData stands for.
    void Write(const QString& text, int flag, const TpFIBDatabase* database = nullptr);

    mutable QMutex FMonitorsLock;
    QList<TFIBCustomSQLMonitor*> FMonitors;
};

// The hook of the process, created on first request by the installed factory
// (the base hook when none is installed); null once shutdown has begun.
TFIBSQLMonitorHook* MonitorHook();
void SetMonitorHookFactory(std::function<std::unique_ptr<TFIBSQLMonitorHook>()> factory);
// Ends the hook; later requests answer null.
void ShutdownMonitorHook();
// For tests: frees the hook so that the next request builds a new one.
void ResetMonitorHook();

// A monitor component: selects trace flags and receives the records on its
// own thread. OnSQL is raised only for the selected flags.
class TFIBCustomSQLMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint TraceFlags READ TraceFlags WRITE SetTraceFlags)
public:
    explicit TFIBCustomSQLMonitor(QObject* owner = nullptr, TFIBTraceFlags flags = 0);
    ~TFIBCustomSQLMonitor() override;

    TFIBTraceFlags TraceFlags() const { return FTraceFlags.loadRelaxed(); }
    virtual void SetTraceFlags(TFIBTraceFlags flags);
    bool Wants(int flag) const { return (TraceFlags() >> flag) & 1u; }

    std::function<void(const QString& text, const QDateTime& time)> OnSQL;

    // Queues a record for the monitor's thread; callable from any thread. Records come
    // through one posted event at a time and are handed on in slices of a few
    // milliseconds, so that a burst never holds the thread's event loop. The first record
    // after a quiet time comes at once; while records keep coming, the thread takes them
    // at most every DeliveryIntervalMs, however busy or idle it is.
    void Deliver(TFIBTraceObject record);
    static constexpr int DeliverySliceMs = 8;
    static constexpr int DeliveryIntervalMs = 10;

signals:
    void SQLText(const QString& text, int flag, const QDateTime& time);

protected:
    void customEvent(QEvent* event) override;

private:
    void DeliverQueued();

    QAtomicInteger<uint32_t> FTraceFlags;
    bool FRegistered = false;
    QMutex FQueueLock;
    std::deque<TFIBTraceObject> FQueue;
    // A delivery is posted or due on FInterval; Deliver posts none then.
    bool FPosted = false;
    QTimer* FInterval = nullptr;
};

} // namespace harlock
