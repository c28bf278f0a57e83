/*
 * Turns database, transaction, statement and service events into text records, masks passwords in
 * them and passes them to the monitors of the process. Callers reach one shared hook through
 * MonitorHook; its event methods ask Gate first, then send the text through Write and WriteSQLData
 * into each monitor's queue. A monitor empties its queue in the event loop of its own thread, so
 * no receiver runs on the traced thread's call. The union of the monitors' flags is one atomic
 * value, recomputed under the hook's monitor lock, which lets an unwanted event end before its
 * text is built.
 */
#include "platform/fib/FibSQLMonitor.h"

#include "platform/Clock.h"
#include "platform/Locked.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibServices.h"
#include "platform/fib/FibTransaction.h"
#include "platform/PasswordMask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace harlock {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Guards gFactory and gOwnedHook. gHook repeats the owned pointer and is atomic, as is gShutdown,
// so that MonitorHook can answer without the lock once the hook exists.
QMutex gHookLock;
std::atomic<TFIBSQLMonitorHook*> gHook{nullptr};
std::atomic<bool> gShutdown{false};
std::function<std::unique_ptr<TFIBSQLMonitorHook>()> gFactory;
std::unique_ptr<TFIBSQLMonitorHook> gOwnedHook;

// Lets the semicolon that the record texts append follow the statement directly: "select 1 " plus
// a line break ends up as "select 1;". Leading white space stays.
QString trimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The union of the flags that registered monitors select.
std::atomic<uint32_t> gWantedFlags{0};

} // namespace

// The table follows the order of TFIBTraceFlag, so a new flag needs a name here and a higher bound
// both here and in IsFlagWanted. Flag 12 gives "Execute"; a negative flag or one above 20 gives a
// null string.
QString FIBTraceFlagName(int flag)
{
    static const char* const names[] = {"Connect",
                                        "Create",
                                        "Drop",
                                        "Dialect",
                                        "Disconnect",
                                        "Start transaction",
                                        "Commit retaining (Soft commit)",
                                        "Commit (Hard commit)",
                                        "Rollback retaining (Soft rollback)",
                                        "Rollback (Hard rollback)",
                                        "Save point",
                                        "Prepare",
                                        "Execute",
                                        "Fetch",
                                        "Records count request",
                                        "Attach",
                                        "Query",
                                        "Start",
                                        "Detach",
                                        "Service message",
                                        "Misc"};
    return flag >= 0 && flag <= 20 ? QString::fromLatin1(names[flag]) : QString();
}

QEvent::Type TFIBTraceEvent::eventType()
{
    // Registered on the first call only. Initialising a local static is thread-safe, so events
    // created on several threads share one type number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Costs two atomic loads once the hook exists; the first caller creates it. The factory runs with
// gHookLock held, so neither it nor the constructor of the hook may call MonitorHook or
// SetMonitorHookFactory, or the thread would wait for itself.
TFIBSQLMonitorHook* MonitorHook()
{
    if (gShutdown.load(std::memory_order_acquire))
        return nullptr;
    TFIBSQLMonitorHook* hook = gHook.load(std::memory_order_acquire);
    if (hook)
        return hook;
    QMutexLocker lock(&gHookLock);
    // Both values are read again under the lock. While this thread waited, another may have built
    // the hook, which a second creation would destroy while in use, or shutdown may have begun.
    if (gShutdown.load())
        return nullptr;
    hook = gHook.load();
    if (!hook) {
        gOwnedHook = gFactory ? gFactory() : std::make_unique<TFIBSQLMonitorHook>();
        hook = gOwnedHook.get();
        // Pairs with the acquire load above: a thread that sees the pointer without taking the
        // lock also sees the finished object.
        gHook.store(hook, std::memory_order_release);
    }
    return hook;
}

// Affects the next creation only; an existing hook stays. The factory therefore has to be
// installed before the first MonitorHook call, or before the first one after ResetMonitorHook.
void SetMonitorHookFactory(std::function<std::unique_ptr<TFIBSQLMonitorHook>()> factory)
{
    QMutexLocker lock(&gHookLock);
    gFactory = std::move(factory);
}

void ShutdownMonitorHook()
{
    QMutexLocker lock(&gHookLock);
    gShutdown.store(true);
    // Cleared before the object is destroyed, so the path without the lock cannot pick up a
    // pointer to a hook that has ended.
    gHook.store(nullptr);
    gOwnedHook.reset();
}

// Also undoes ShutdownMonitorHook, and keeps the installed factory. Monitors registered with the
// old hook are not carried over to the next one.
void ResetMonitorHook()
{
    QMutexLocker lock(&gHookLock);
    gHook.store(nullptr);
    gOwnedHook.reset();
    gShutdown.store(false);
}

TFIBSQLMonitorHook::TFIBSQLMonitorHook() = default;
TFIBSQLMonitorHook::~TFIBSQLMonitorHook() = default;

// Every registered monitor gets the record, whatever its flags, and all with the same time.
// Holding the lock through the loop keeps a monitor from being unregistered, and then destroyed,
// in the middle of Deliver. Deliver only queues, so no receiver runs under this lock.
void TFIBSQLMonitorHook::WriteSQLData(const QString& text, int flag)
{
    QMutexLocker lock(&FMonitorsLock);
    const QDateTime now = CurrentDateTime();
    for (TFIBCustomSQLMonitor* m : std::as_const(FMonitors))
        m->Deliver(TFIBTraceObject{text, flag, now});
}

// Goes through the virtual two-argument version, so a hook that overrides just that one gets the
// records of database events too.
void TFIBSQLMonitorHook::WriteSQLData(const QString& text, int flag, const QString&)
{
    WriteSQLData(text, flag);
}

// Leaves gWantedFlags alone; the monitor's constructor calls SetTraceFlags right after, and that
// adds its flags to the union.
void TFIBSQLMonitorHook::RegisterMonitor(TFIBCustomSQLMonitor* monitor)
{
    AppendOnceLocked(FMonitorsLock, FMonitors, monitor);
}

void TFIBSQLMonitorHook::UnregisterMonitor(TFIBCustomSQLMonitor* monitor)
{
    QMutexLocker lock(&FMonitorsLock);
    FMonitors.removeAll(monitor);
    // The union is built anew because a bit may be shared. With monitors at 0x1800 and 0x0800,
    // removing the first leaves 0x0800: execute records stop, prepare records go on.
    uint32_t wanted = 0;
    for (TFIBCustomSQLMonitor* m : std::as_const(FMonitors))
        wanted |= m->TraceFlags();
    gWantedFlags.store(wanted);
}

// A dialect event is answered by the create bit, so a union of 2 gives true for flags 1 and 3. The
// range test keeps the shift within the 32 bits. A relaxed load may see another thread's change a
// little late, which at most lets through or drops a few records around the change.
bool TFIBSQLMonitorHook::IsFlagWanted(int flag) const
{
    const uint32_t wanted = gWantedFlags.load(std::memory_order_relaxed);
    if (flag == tfDialect)
        flag = tfCreate;
    if (flag >= 0 && flag <= 20)
        return (wanted >> flag) & 1u;
    return false;
}

// The owning data set's name is used even when it is empty; the query's own name counts only
// without an owner.
QString TFIBSQLMonitorHook::StatementName(const TFIBQuery& query)
{
    if (QObject* owner = query.OwnerDataSet())
        return owner->objectName();
    return query.Name();
}

QString TFIBSQLMonitorHook::PrepareText(TFIBQuery& query)
{
    QString text = QStringLiteral("-- ") + StatementName(query) + QStringLiteral(": [Prepare] ") +
                   CRLF + trimRight(query.SQLText()) + QLatin1Char(';') + CRLF;
    // Asking for the plan can throw. The record then still goes out with the statement, and the
    // exception does not reach the code that prepared the query.
    try {
        text += QStringLiteral("--  Plan: ") + query.Plan();
    } catch (const std::exception&) {
        text += QStringLiteral("--  Plan: Can't retrieve plan ");
    }
    return text;
}

namespace {
// A BLOB is shown by its id and its content is not read. The low half is unsigned: high 0 and low
// 4294967295 print as BLOB_ID=0,4294967295. A value that throws while being read becomes a note,
// so the other parameters still get into the record.
QString paramValueText(TFIBXSQLVAR& p)
{
    try {
        if (p.IsNull())
            return QStringLiteral("<NULL>");
        switch (p.CurType()) {
        case SQL_TEXT:
        case SQL_VARYING:
            return QLatin1Char('\'') + p.AsString() + QLatin1Char('\'');
        case SQL_BLOB: {
            const ISC_QUAD q = p.AsQuad();
            return QStringLiteral("<BLOB> (BLOB_ID=%1,%2)")
                .arg(int32_t(q.gds_quad_high))
                .arg(uint32_t(q.gds_quad_low));
        }
        case SQL_ARRAY:
            return QStringLiteral("<ARRAY>");
        default:
            return p.AsString();
        }
    } catch (const std::exception&) {
        return QStringLiteral("<Can't print value>");
    }
}
} // namespace

QString TFIBSQLMonitorHook::ExecuteText(TFIBQuery& query)
{
    QString text = QStringLiteral("-- ") + StatementName(query) + QStringLiteral(": [Execute] ") +
                   CRLF + trimRight(query.SQLText()) + QLatin1Char(';') + CRLF;
    for (int i = 0; i < query.ParamCount(); ++i) {
        TFIBXSQLVAR& p = query.Params(i);
        // The value of a password parameter is not even converted to text; stars stand for it. A
        // null one still prints as <NULL>, which shows that no password was given.
        text += CRLF + QStringLiteral("-- ") + p.Name() + QStringLiteral(" = ") +
                (IsPasswordName(p.Name()) && !p.IsNull() ? QStringLiteral("'*****'")
                                                         : paramValueText(p));
    }
    const int type = query.StatementType();
    if (type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
        type == isc_info_sql_stmt_delete)
        text +=
            CRLF + QStringLiteral("-- Rows Affected:  ") + QString::number(query.RowsAffected());
    text += CRLF + QStringLiteral("-- Execute tick count ") + QString::number(query.ExecuteTicks());
    return text;
}

QString TFIBSQLMonitorHook::FetchText(TFIBQuery& query)
{
    QString text = QStringLiteral("-- ") + StatementName(query) + QStringLiteral(": [Fetch] ") +
                   CRLF + trimRight(query.SQLText()) + QLatin1Char(';') + CRLF;
    // At the end of the cursor there is no current row, so no field is read and the record closes
    // with the end-of-file line instead.
    if (!query.Eof()) {
        for (int i = 0; i < query.FieldCount(); ++i) {
            TFIBXSQLVAR& f = query.Fields(i);
            text += QStringLiteral("-- ") + f.Name() + QStringLiteral(" = ");
            if (f.IsNull()) {
                text += QStringLiteral("NULL") + CRLF;
                continue;
            }
            QString value;
            try {
                value = IsPasswordName(f.Name()) ? QStringLiteral("'*****'") : f.AsString();
            } catch (const std::exception&) {
                value = QStringLiteral("<Can't print value>");
            }
            // Each further line of a value gets its own "-- ", so that the data stays inside SQL
            // comments. The carriage return is cut because CRLF is added again: "a", CRLF, "b"
            // gives "a" after the field name and then "-- b".
            const QStringList lines = value.split(QLatin1Char('\n'));
            for (qsizetype k = 0; k < lines.size(); ++k) {
                QString line = lines[k];
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                if (value.isEmpty())
                    break;
                text += (k ? QStringLiteral("-- ") : QString()) + line + CRLF;
            }
        }
    }
    text = CRLF + text;
    if (query.Eof())
        text += CRLF + QStringLiteral("-- End of file reached");
    return text;
}

// A null source fails both casts and lands in the last branch, the only one that uses the text
// argument. Queries and services describe themselves instead.
QString TFIBSQLMonitorHook::ErrorText(QObject* source, const QString& text, int flag,
                                      const std::exception& error)
{
    QString result;
    if (auto* query = qobject_cast<TFIBQuery*>(source)) {
        result = QStringLiteral("-- ") + StatementName(*query) + QStringLiteral(": [") +
                 FIBTraceFlagName(flag) + QStringLiteral("] ") + CRLF +
                 trimRight(query->SQLText()) + QLatin1Char(';') + CRLF;
    } else if (auto* service = qobject_cast<TFIBCustomService*>(source)) {
        result = QStringLiteral("-- ") + service->Name() + QStringLiteral(": [") +
                 FIBTraceFlagName(flag) + QStringLiteral("] ") + CRLF +
                 service->SupplementaryText() + CRLF;
    } else {
        result = QStringLiteral("-- unknown: [") + FIBTraceFlagName(flag) + QStringLiteral("] ") +
                 text + CRLF;
    }
    // The program's own exceptions give their message as a QString; for others the bytes of what()
    // are read as UTF-8.
    const auto* fib = dynamic_cast<const Exception*>(&error);
    result += CRLF + QStringLiteral("/*") +
              (fib ? fib->Message() : QString::fromUtf8(error.what())) + QStringLiteral("*/");
    return result;
}

void TFIBSQLMonitorHook::Write(const QString& text, int flag, const TpFIBDatabase* database)
{
    // The connection string is masked as well, since an overriding hook receives it as a separate
    // argument.
    if (database)
        WriteSQLData(MaskPasswords(text), flag, MaskPasswords(database->DBName()));
    else
        WriteSQLData(MaskPasswords(text), flag);
}

// Gate is asked first, so an unwanted event touches nothing of the query. Monitored lets a single
// query opt out, as the system table reads of TFIBTableInfoCache do. Only then is the text built,
// which here includes fetching the plan. SQLExecute and SQLFetch work the same way.
void TFIBSQLMonitorHook::SQLPrepare(TFIBQuery& query)
{
    if (Gate(tfPrepare) && query.Monitored())
        Write(PrepareText(query), tfPrepare, query.Database());
}

void TFIBSQLMonitorHook::SQLExecute(TFIBQuery& query)
{
    if (Gate(tfExecute) && query.Monitored())
        Write(ExecuteText(query), tfExecute, query.Database());
}

void TFIBSQLMonitorHook::SQLFetch(TFIBQuery& query)
{
    if (Gate(tfFetch) && query.Monitored())
        Write(FetchText(query), tfFetch, query.Database());
}

void TFIBSQLMonitorHook::SQLError(QObject* source, const QString& text, int flag,
                                  const std::exception& error)
{
    // The gate looks at the prepare flag, while the record keeps the flag of the failed operation,
    // whose name ErrorText also prints. Only a query as source adds a database to the record.
    if (Gate(tfPrepare)) {
        auto* query = qobject_cast<TFIBQuery*>(source);
        Write(ErrorText(source, text, flag, error), flag, query ? query->Database() : nullptr);
    }
}

void TFIBSQLMonitorHook::DBConnect(TpFIBDatabase& db)
{
    if (Gate(tfConnect))
        Write(QStringLiteral("-- ") + db.Name() + QStringLiteral(": [Connect]"), tfConnect, &db);
}

void TFIBSQLMonitorHook::DBCreate(TpFIBDatabase& db, const QString& text)
{
    if (Gate(tfCreate))
        Write(QStringLiteral("-- ") + db.DBName() + QStringLiteral(": [Create]") + CRLF +
                         CRLF + text,
                     tfCreate, &db);
}

void TFIBSQLMonitorHook::DBDialect(TpFIBDatabase& db, int dialect)
{
    if (Gate(tfDialect))
        Write(QStringLiteral("-- ") + db.DBName() + QStringLiteral(": [Dialect] : ") +
                         QString::number(dialect),
                     tfDialect, &db);
}

void TFIBSQLMonitorHook::DBDrop(TpFIBDatabase& db)
{
    if (Gate(tfDrop))
        Write(QStringLiteral("-- ") + db.DBName() + QStringLiteral(": [Drop]"), tfDrop, &db);
}

void TFIBSQLMonitorHook::DBDisconnect(TpFIBDatabase& db)
{
    if (Gate(tfDisconnect))
        Write(QStringLiteral("-- ") + db.Name() + QStringLiteral(": [Disconnect]"),
                     tfDisconnect, &db);
}

namespace {
// Gives the whole record of a transaction event; for a transaction Main with id 42 it is "-- Main:
// [Start transaction (42)]".
QString trText(TFIBTransaction& tr, const char* what)
{
    return QStringLiteral("-- ") + tr.Name() + QStringLiteral(": [") + QString::fromLatin1(what) +
           QStringLiteral(" (") + QString::number(tr.TransactionID()) + QStringLiteral(")]");
}
} // namespace

void TFIBSQLMonitorHook::TRStart(TFIBTransaction& tr)
{
    if (Gate(tfTransact))
        Write(trText(tr, "Start transaction"), tfTransact, tr.DefaultDatabase());
}

void TFIBSQLMonitorHook::TRCommit(TFIBTransaction& tr)
{
    if (Gate(tfCommit))
        Write(trText(tr, "Commit (Hard commit)"), tfCommit, tr.DefaultDatabase());
}

void TFIBSQLMonitorHook::TRCommitRetaining(TFIBTransaction& tr)
{
    if (Gate(tfCommitRetaining))
        Write(trText(tr, "Commit retaining (Soft commit)"), tfCommitRetaining, tr.DefaultDatabase());
}

void TFIBSQLMonitorHook::TRRollback(TFIBTransaction& tr)
{
    if (Gate(tfRollback))
        Write(trText(tr, "Rollback (Hard rollback)"), tfRollback, tr.DefaultDatabase());
}

void TFIBSQLMonitorHook::TRRollbackRetaining(TFIBTransaction& tr)
{
    if (Gate(tfRollbackRetaining))
        Write(trText(tr, "Rollback retaining (Soft rollback)"), tfRollbackRetaining, tr.DefaultDatabase());
}

void TFIBSQLMonitorHook::TRSavePoint(TFIBTransaction& tr, const QString& name,
                                     TSavePointAction kind)
{
    if (!Gate(tfSavePoint))
        return;
    QString text = QStringLiteral("-- ") + tr.Name() + QStringLiteral(": Transaction(") +
                   QString::number(tr.TransactionID()) + QStringLiteral(") -");
    static const char* const kinds[] = {" [SetSavePoint(", " [RollBackToSavePoint(",
                                        " [ReleaseSavePoint("};
    // The action is the index into the table, so the table must keep the order of the enum from
    // spSet to spRelease. An action outside that range reads nothing, and the record ends after
    // the transaction id and a dash.
    if (kind >= spSet && kind <= spRelease)
        text += QString::fromLatin1(kinds[kind]) + QLatin1Char('"') + name + QStringLiteral("\")]");
    Write(text, tfSavePoint, tr.DefaultDatabase());
}

void TFIBSQLMonitorHook::RecordCountRequest(int64_t count, int64_t ticks)
{
    if (!Gate(tfRecordCount))
        return;
    QString text = QStringLiteral("-- : [Records count request]");
    // A count of -1 stands for a request that timed out, and the ticks are then left out. A count
    // of 0 is an ordinary result.
    if (count == -1)
        text += CRLF + QStringLiteral("-- Operation timeout");
    else
        text += CRLF + QStringLiteral("-- Records count = ") + QString::number(count) + CRLF +
                QStringLiteral("-- Execution tick count = ") + QString::number(ticks);
    Write(text, tfRecordCount);
}

// Service events name no database, so Write takes the two-argument WriteSQLData and an overriding
// hook gets no connection string with them.
void TFIBSQLMonitorHook::ServiceAttach(TFIBCustomService& s)
{
    if (Gate(tfServiceAttach))
        Write(QStringLiteral("-- ") + s.Name() + QStringLiteral(": [Attach]") +
                         s.SupplementaryText(),
                     tfServiceAttach);
}

void TFIBSQLMonitorHook::ServiceDetach(TFIBCustomService& s)
{
    if (Gate(tfServiceDetach))
        Write(QStringLiteral("-- ") + s.Name() + QStringLiteral(": [Detach]") +
                         s.SupplementaryText(),
                     tfServiceDetach);
}

void TFIBSQLMonitorHook::ServiceQuery(TFIBCustomService& s)
{
    if (Gate(tfServiceQuery))
        Write(QStringLiteral("-- ") + s.Name() + QStringLiteral(": [Query]") +
                         s.SupplementaryText(),
                     tfServiceQuery);
}

void TFIBSQLMonitorHook::ServiceStart(TFIBCustomService& s)
{
    if (Gate(tfServiceStart))
        Write(QStringLiteral("-- ") + s.Name() + QStringLiteral(": [Start]") +
                         s.SupplementaryText(),
                     tfServiceStart);
}

// The text goes out without the name and bracketed event that head the other service records, so
// the caller's text must say where it comes from.
void TFIBSQLMonitorHook::ServiceMessage(const QString& text)
{
    if (Gate(tfServiceMessage))
        Write(text, tfServiceMessage);
}

// ---------------------------------------------------------------- monitor

TFIBCustomSQLMonitor::TFIBCustomSQLMonitor(QObject* owner, TFIBTraceFlags flags) : QObject(owner)
{
    // Registration has to come before SetTraceFlags, which walks the hook's list: in the other
    // order this monitor's flags would be missing from the union. After shutdown there is no hook,
    // and the monitor exists but receives nothing.
    if (TFIBSQLMonitorHook* hook = MonitorHook()) {
        hook->RegisterMonitor(this);
        FRegistered = true;
    }
    SetTraceFlags(flags);
}

TFIBCustomSQLMonitor::~TFIBCustomSQLMonitor()
{
    // Set to zero first, so that a union computed by another monitor before the removal below no
    // longer counts this one.
    FTraceFlags.storeRelaxed(0);
    if (FRegistered)
        if (TFIBSQLMonitorHook* hook = MonitorHook())
            hook->UnregisterMonitor(this);
}

void TFIBCustomSQLMonitor::SetTraceFlags(TFIBTraceFlags flags)
{
    // Stored before the loop, which reads it back through TraceFlags. When two monitors change at
    // once, the one that computes last under the lock sees both values; 0x2 and 0x1000 give
    // 0x1002.
    FTraceFlags.storeRelaxed(flags);
    if (TFIBSQLMonitorHook* hook = MonitorHook()) {
        // Recompute the union of all monitors' flags.
        QMutexLocker lock(&hook->FMonitorsLock);
        uint32_t wanted = 0;
        for (TFIBCustomSQLMonitor* m : std::as_const(hook->FMonitors))
            wanted |= m->TraceFlags();
        gWantedFlags.store(wanted);
    }
}

void TFIBCustomSQLMonitor::Deliver(TFIBTraceObject record)
{
    // The append and the test of FPosted share one lock with DeliverQueued. A record is thus
    // either seen by a delivery that is under way or posts a new event, and none is left lying. A
    // burst of 1000 records posts one event, which Qt then owns.
    QMutexLocker lock(&FQueueLock);
    FQueue.push_back(std::move(record));
    if (!FPosted) {
        FPosted = true;
        QCoreApplication::postEvent(this, new TFIBTraceEvent);
    }
}

void TFIBCustomSQLMonitor::customEvent(QEvent* event)
{
    if (event->type() == TFIBTraceEvent::eventType())
        DeliverQueued();
}

// Runs on the monitor's thread, from the posted event or from FInterval. With 150 records waiting
// it takes 64, 64 and 22 if the time slice allows, finds the queue empty and starts the timer with
// FPosted still true, so new records only queue up. If none has come when the timer fires, FPosted
// is cleared and the next record posts an event again.
void TFIBCustomSQLMonitor::DeliverQueued()
{
    constexpr size_t kBatch = 64;
    QElapsedTimer slice;
    slice.start();
    // Becomes null when the monitor is destroyed, which lets the loop below return without
    // touching a member.
    QPointer<TFIBCustomSQLMonitor> self(this);
    bool delivered = false;
    for (;;) {
        std::vector<TFIBTraceObject> batch;
        {
            QMutexLocker lock(&FQueueLock);
            if (FQueue.empty()) {
                // Nothing was waiting on arrival, so the stream has paused. Clearing FPosted under
                // the lock makes the next Deliver post its own event.
                if (!delivered) {
                    FPosted = false;
                    return;
                }
                // What comes next waits for the interval: a stream wakes the thread at its
                // pace, not once per record.
                if (!FInterval) {
                    // Created here and not in Deliver, because a QTimer must be started on the
                    // thread it belongs to and Deliver may run on any thread.
                    FInterval = new QTimer(this);
                    FInterval->setSingleShot(true);
                    FInterval->setInterval(DeliveryIntervalMs);
                    connect(FInterval, &QTimer::timeout, this, &TFIBCustomSQLMonitor::DeliverQueued);
                }
                FInterval->start();
                return;
            }
            // FPosted stays true, as an event is on its way. The time is checked between batches
            // only, so slow receivers can carry one batch past the 8 ms.
            if (slice.elapsed() >= DeliverySliceMs) {
                // The rest comes in a later turn of the event loop.
                QCoreApplication::postEvent(this, new TFIBTraceEvent);
                return;
            }
            delivered = true;
            // Moving out at most 64 records keeps the lock short for threads in Deliver. The
            // receivers run after it is released, so SQL that they execute can be traced into this
            // same monitor without a deadlock.
            const size_t n = std::min(kBatch, FQueue.size());
            batch.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                batch.push_back(std::move(FQueue.front()));
                FQueue.pop_front();
            }
        }
        for (const TFIBTraceObject& record : batch) {
            // This is where the single monitor's selection applies, since the hook queues records
            // of every wanted kind with all monitors. Flags changed while a record waited count
            // for it too.
            if (!Wants(record.Flag))
                continue;
            if (OnSQL)
                OnSQL(record.Text, record.Time);
            emit SQLText(record.Text, record.Flag, record.Time);
            // A receiver may free the monitor.
            if (!self)
                return;
        }
    }
}

} // namespace harlock
