/*
 * Runs a report's queries on worker threads while the thread that prepares the report stays
 * responsive and can cancel. Binding builds one dataset per query object and hands it to the
 * engine; a change of master only marks a dataset, and the next First opens it with the master's
 * values as parameters. The worker then opens the statement and fetches pieces into pending rows,
 * which Next merges into the walk, waiting only when it has caught up. Both sides share one block
 * of atomic flags per open, and the dataset's thread touches the query only when the worker is not
 * started, waits for Go or has been joined, apart from the pending rows.
 */
#include "reports/engine/frxFIBComponents.h"

#include "ibmodel/IBMeta.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibTypes.h"
#include "reports/engine/frxEngine.h"

#include <QEventLoop>
#include <QTimer>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace harlock {

namespace {

// Rows fetched per worker call: the walk begins after StartPiece rows, a page's rows have
// come at FirstPiece, then FetchPiece at a time.
constexpr int StartPiece = 32;
constexpr int FirstPiece = 100;
constexpr int FetchPiece = 500;
// How often the waiting preparation looks at the worker and at Cancel.
constexpr int PollMs = 10;
// How long a side that waits for the other's next step within a round trip spins before
// it sleeps (waking a sleeping thread costs more on a busy machine).
constexpr qint64 SpinNs = 2'000'000;

// Spins until ready() holds or SpinNs have passed; answers ready().
bool Spin(const std::function<bool()>& ready)
{
    // ready() is asked before the clock, so a condition that already holds costs no wait, and one
    // that turns true late in the last round is still missed only until the caller's own sleep
    // checks it again.
    QElapsedTimer spun;
    spun.start();
    while (!ready()) {
        if (spun.nsecsElapsed() >= SpinNs)
            return false;
        std::this_thread::yield();
    }
    return true;
}

const QString sFIBDatabase = QStringLiteral("TfrxFIBDatabase");
const QString sFIBQuery = QStringLiteral("TfrxFIBQuery");

// Ends the attachment when a cancel sent to its call stays unanswered for the bound.
std::unique_ptr<TFIBCancelWatch> DropBound(TpFIBDatabase* db)
{
    // Without a database there is nothing to bound, so callers get null. The watch has to stay
    // alive until the worker is joined, since it guards the call the worker is still in.
    if (!db)
        return nullptr;
    return std::make_unique<TFIBCancelWatch>(db, [] { return true; }, std::chrono::milliseconds(PollMs),
                                             std::chrono::milliseconds(TfrxFIBQueryDataSet::DropBoundMs));
}

} // namespace

// What the fetching worker shares with its dataset.
struct TfrxFIBQueryDataSet::TFetch {
    // A new statement: prepared on the worker, which then waits for Go.
    std::atomic<bool> Prepared{false};
    std::atomic<bool> Go{false};
    std::atomic<bool> Opened{false};
    std::atomic<bool> Done{false};
    std::atomic<bool> Stop{false};
    std::atomic<int> Fetched{0};
    // Zero until the statement has a handle; a stop then cancels the attachment's current
    // operation instead of a statement.
    std::atomic<isc_stmt_handle> Handle{0};
    // Written before Prepared is set.
    bool Select = false;
    // Written before Done is set.
    QString Error;
    std::mutex Lock;
    std::condition_variable Wake;

    // The flag is stored under the lock although it is atomic: a waiter that has just found it
    // false but does not sleep yet would otherwise miss the notification and wait on.
    void Signal(std::atomic<bool>& flag)
    {
        {
            std::lock_guard held(Lock);
            flag.store(true);
        }
        Wake.notify_all();
    }
    // False when stopped first.
    bool AwaitGo()
    {
        // Both waits look at Stop as well as Go, so a worker parked here can be released to end.
        // If both flags are set, Stop wins.
        if (!Spin([this] { return Go.load() || Stop.load(); })) {
            std::unique_lock held(Lock);
            Wake.wait(held, [this] { return Go.load() || Stop.load(); });
        }
        return !Stop.load();
    }
};

// Lives on the dataset's thread; the worker posts Wake to it after each piece.
class TfrxFIBQueryDataSet::TWaker : public QObject {
public:
    // Set only while a wait runs its event loop. A wake delivered later finds it empty and does
    // nothing, so leftover posts are harmless to the next step.
    std::function<void()> OnWake;
    void Wake()
    {
        if (OnWake)
            OnWake();
    }
};

// The query gets its own transaction, so closing or rolling back one dataset leaves the others'
// transactions alone. The base class receives the dataset last, when its SQL, database and
// transaction are set.
TfrxFIBQueryDataSet::TfrxFIBQueryDataSet(TfrxComponent& component, TIFDatabase& database)
    : FComponent(component), FDatabase(database), FWaker(std::make_unique<TWaker>())
{
    UserName = component.Prop(QStringLiteral("UserName"), component.Name());
    FTransaction = std::make_unique<TFIBTransaction>();
    FTransaction->SetDefaultDatabase(database.GetFIBDatabase());
    // Nothing a report runs may change data.
    FTransaction->SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                               QStringLiteral("rec_version"), QStringLiteral("nowait")});
    FQuery = std::make_unique<TpFIBDataSet>();
    FQuery->SetName(component.Name());
    FQuery->SetDatabase(database.GetFIBDatabase());
    FQuery->SetTransaction(FTransaction.get());
    FQuery->SetReadOnly(true);
    FQuery->SetSelectSQLText(SQLText());
    SetDataSet(FQuery.get());
}

TfrxFIBQueryDataSet::~TfrxFIBQueryDataSet()
{
    // A worker still joinable must be joined before the members go, as it uses the query and the
    // waker through plain pointers. Stop is signalled first, which ends a worker that is between
    // pieces or waiting for Go; the cancel is for one inside a database call.
    if (FFetcher.joinable()) {
        // No event loop here: the same stop as StopFetching, waited for on this thread.
        FFetch->Signal(FFetch->Stop);
        TpFIBDatabase* db = FDatabase.GetFIBDatabase();
        const isc_stmt_handle h = FFetch->Handle.load();
        {
            const std::unique_ptr<TFIBCancelWatch> bound = FFetch->Done.load() ? nullptr : DropBound(db);
            if (bound && h)
                db->CancelStatement(h, true);
            else if (bound)
                db->CancelOperation();
            FFetcher.join();
        }
        // Withdrawn only after the join, when the worker can no longer be inside the statement the
        // cancel was meant for.
        if (db && h)
            db->WithdrawCancel(h);
        FQuery->SelectQuery()->OnPrepareCall = nullptr;
    }
    // The base class lets go of the dataset before it closes, and the query closes before its
    // transaction ends. Errors are swallowed because an exception must not leave a destructor.
    SetDataSet(nullptr);
    try {
        if (FQuery)
            FQuery->Close();
        if (FTransaction && FTransaction->Active())
            FTransaction->Rollback();
    } catch (const Exception&) {
    }
}

QString TfrxFIBQueryDataSet::SQLText() const
{
    QString text = FComponent.Prop(QStringLiteral("SQL.Text"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

void TfrxFIBQueryDataSet::Fail(const QString& message) const
{
    throw EfrxReportError(QStringLiteral("%1: %2").arg(FComponent.Name(), message));
}

// Runs one step on a worker and returns when it has ended, keeping events going meanwhile. The
// locals can be captured by reference because the join comes before the return. A cancelled step
// returns normally with FCancelled set and its error dropped, so callers must check that flag
// before using results; other errors are raised on this thread.
void TfrxFIBQueryDataSet::RunOnWorker(const std::function<void()>& step, const std::function<void()>& onPoll)
{
    TpFIBDatabase* db = FDatabase.GetFIBDatabase();
    if (!db || !db->Connected())
        Fail(QStringLiteral("the database \"%1\" is not connected").arg(QString::fromUtf8(FDatabase.GetAlias())));
    std::atomic<bool> done{false};
    std::atomic<isc_stmt_handle> handle{*FQuery->SelectQuery()->Handle()};
    QString error;
    FQuery->SelectQuery()->OnPrepareCall = [&handle](isc_stmt_handle h) { handle.store(h); };
    const TDeferredDeleteHold hold;
    QEventLoop loop;
    TWaker* waker = FWaker.get();
    std::thread worker([&, waker] {
        // An exception that left the thread function would end the program, so its text is carried
        // over in error and read after the join.
        try {
            step();
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        done.store(true);
        QMetaObject::invokeMethod(waker, &TWaker::Wake, Qt::QueuedConnection);
    });
    // A queued wake may come from an earlier step, so done is checked and the wake alone does not
    // end the loop.
    FWaker->OnWake = [&] {
        if (done.load())
            loop.quit();
    };
    bool cancelAsked = false;
    std::unique_ptr<TFIBCancelWatch> bound;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done.load()) {
            loop.quit();
            return;
        }
        if (onPoll)
            onPoll();
        // The cancel is sent once; after that the loop still waits for the worker to return, with
        // the bound set in case it does not.
        if (!cancelAsked && IsCancelled && IsCancelled()) {
            cancelAsked = true;
            if (const isc_stmt_handle h = handle.load())
                db->CancelStatement(h, true);
            else
                db->CancelOperation();
            bound = DropBound(db);
        }
    });
    poll.start();
    // The loop may be left for other reasons, so done decides. A wake posted before exec starts
    // stays queued and is delivered inside it.
    while (!done.load())
        loop.exec();
    worker.join();
    FWaker->OnWake = nullptr;
    bound.reset();
    FQuery->SelectQuery()->OnPrepareCall = nullptr;
    if (const isc_stmt_handle h = handle.load(); cancelAsked && h)
        db->WithdrawCancel(h);
    if (cancelAsked) {
        FCancelled = true;
        return;
    }
    if (!error.isEmpty())
        Fail(error);
}

// Does its work once per dataset. A cancelled or failed attempt leaves FPrepared false, so the
// next call prepares again.
void TfrxFIBQueryDataSet::PrepareQuery()
{
    if (FPrepared)
        return;
    TpFIBDataSet* query = FQuery.get();
    bool select = false;
    RunOnWorker(
        [query, &select] {
            query->Prepare();
            select = query->SelectQuery()->IsSelect();
        },
        {});
    if (FCancelled)
        return;
    if (!select)
        Fail(QStringLiteral("only a SELECT statement can be opened in a report"));
    FPrepared = true;
}

// Gives the names without opening the query; a cancelled prepare yields an empty list rather than
// an error.
QStringList TfrxFIBQueryDataSet::DescribeFieldNames()
{
    FCancelled = false;
    PrepareQuery();
    QStringList names;
    if (!FPrepared)
        return names;
    TFieldDefs defs;
    FQuery->DescribeFields(defs);
    for (int i = 0; i < defs.Count(); ++i)
        names << defs[i].Name;
    return names;
}

namespace {

// A master field's value as the parameter takes it: dates, times and decimals exactly.
QVariant ParamValue(const QVariant& value)
{
    // A date goes as a plain date. A time fills only the Time part and leaves Date as constructed;
    // a timestamp fills both.
    if (value.metaType() == QMetaType::fromType<TfrxStamp>()) {
        const TfrxStamp stamp = value.value<TfrxStamp>();
        if (stamp.Kind == TfrxStamp::skDate)
            return stamp.Value.ToDate();
        TFIBTimeStamp out;
        if (stamp.Kind == TfrxStamp::skDateTime)
            out.Date = stamp.Value.ToDate();
        out.Time = stamp.Value.Time;
        return QVariant::fromValue(out);
    }
    // The scale changes sign on the way: 12.34, held as 1234 with scale 2, goes out as 1234 with
    // -2. A decimal that does not fit 64 bits is passed on unchanged.
    if (value.metaType() == QMetaType::fromType<TDecimal>()) {
        const TDecimal d = value.value<TDecimal>();
        int64_t unscaled = 0;
        if (d.ToInt64(unscaled))
            return QVariant::fromValue(TFIBDecimal{unscaled, -d.Scale()});
    }
    return value;
}

} // namespace

// Must run while the worker leaves the query alone: before the thread starts, or while it waits
// for Go.
void TfrxFIBQueryDataSet::AssignParams()
{
    // Parameters take the master row's fields of the same name (others stay NULL).
    TFIBQuery* select = FQuery->SelectQuery();
    const QStringList names = select->ParamNames();
    for (int i = 0; i < names.size(); ++i) {
        TFIBXSQLVAR& param = select->Params(i);
        QVariant value;
        if (!FMaster || !FMaster->GetValue(names[i], value) || !value.isValid())
            param.Clear();
        else
            param.SetValue(ParamValue(value));
    }
    // Only the first open creates the fields; later opens with new master values keep them.
    if (FQuery->FieldCount() == 0) {
        FQuery->FieldDefs().Clear();
        FQuery->DescribeFields(FQuery->FieldDefs());
        FQuery->CreateDefaultFields();
    }
}

void TfrxFIBQueryDataSet::OpenQuery()
{
    StopFetching();
    // Cleared after StopFetching, not before: stopping a worker that is still running sets
    // FCancelled itself, and the new walk would then end at once.
    FCancelled = false;
    TpFIBDatabase* db = FDatabase.GetFIBDatabase();
    if (!db || !db->Connected())
        Fail(QStringLiteral("the database \"%1\" is not connected").arg(QString::fromUtf8(FDatabase.GetAlias())));
    TpFIBDataSet* query = FQuery.get();
    // Each open gets a fresh block, shared with the worker, so flags and counts of the previous
    // run cannot leak into this one.
    auto fetch = std::make_shared<TFetch>();
    fetch->Handle.store(*query->SelectQuery()->Handle());
    FFetch = fetch;
    const bool prepare = !FPrepared;
    // A prepared statement needs no exchange with the worker: it is closed and given its
    // parameters here, before the thread exists, and the worker opens it straight away.
    if (prepare) {
        query->SelectQuery()->OnPrepareCall = [fetch](isc_stmt_handle h) { fetch->Handle.store(h); };
    } else {
        query->Close();
        AssignParams();
    }
    // The worker prepares a new statement and waits while this thread checks it and gives
    // its fields and parameters; then it opens the query and fetches a piece at a time into
    // the pending rows, which the walk takes in as it goes.
    FFetcher = std::thread([query, fetch, prepare, waker = FWaker.get(), onFetched = OnFetched] {
        const auto wake = [waker] { QMetaObject::invokeMethod(waker, &TWaker::Wake, Qt::QueuedConnection); };
        try {
            bool go = true;
            if (prepare) {
                query->Prepare();
                fetch->Select = query->SelectQuery()->IsSelect();
                fetch->Prepared.store(true);
                wake();
                go = fetch->AwaitGo();
            }
            if (go) {
                query->Open();
                fetch->Opened.store(true);
                const std::shared_ptr<TFetchGate> gate = query->FetchGate();
                for (;;) {
                    const int fetchedSoFar = fetch->Fetched.load();
                    // FirstPiece is a running total, not a size. With full pieces the calls ask
                    // for 32, then 100 - 32 = 68, then 500 each time.
                    const int piece = fetchedSoFar == 0           ? StartPiece
                                      : fetchedSoFar < FirstPiece ? FirstPiece - fetchedSoFar
                                                                  : FetchPiece;
                    int n = 0;
                    {
                        // The gate is taken anew for each piece and released between them. Alive
                        // and Stop are checked under it, so no fetch starts once either says to
                        // end.
                        std::lock_guard lock(gate->Lock);
                        if (!gate->Alive || fetch->Stop.load())
                            break;
                        n = query->FetchToPending(piece);
                    }
                    const int fetched = fetch->Fetched.fetch_add(n) + n;
                    if (onFetched)
                        onFetched(fetched);
                    wake();
                    // A short piece means the rows have run out: 20 rows answer the first request
                    // for 32 and end the loop.
                    if (n < piece)
                        break;
                }
            }
        } catch (const Exception& e) {
            fetch->Error = e.Message();
        } catch (const std::exception& e) {
            fetch->Error = QString::fromUtf8(e.what());
        }
        // Set last, since a reader that sees Done may read Error. No lock is needed: AwaitGo
        // sleeps on Go and Stop only.
        fetch->Done.store(true);
        wake();
    });
    if (prepare) {
        WaitForFetch([fetch] { return fetch->Prepared.load(); });
        // The worker is past its prepare here.
        query->SelectQuery()->OnPrepareCall = nullptr;
        if (FCancelled)
            return;
        // The wait also ends on Done, so an unset Prepared here means the prepare failed and the
        // worker has left its message.
        if (!fetch->Prepared.load()) {
            JoinFetcher();
            Fail(fetch->Error);
        }
        if (!fetch->Select) {
            // The worker is waiting for Go here; without Stop the join would never return.
            fetch->Signal(fetch->Stop);
            JoinFetcher();
            Fail(QStringLiteral("only a SELECT statement can be opened in a report"));
        }
        FPrepared = true;
        AssignParams();
        fetch->Signal(fetch->Go);
    }
    // The walk begins with the first rows (or the end).
    WaitForFetch([query, fetch] { return fetch->Opened.load() && query->PendingCount() > 0; });
    if (FCancelled)
        return;
    if (fetch->Done.load()) {
        JoinFetcher();
        if (!fetch->Error.isEmpty())
            Fail(fetch->Error);
    }
    FQuery->MergePending();
    // Reached only by a successful open. After a cancel or an error the mark stays, and the next
    // First tries again.
    FOpenPending = false;
}

// Waits until ready() holds or the worker is done. With stop, or when the user cancels, it waits
// for Done alone, joins the worker and sets FCancelled. Without a running worker it returns at
// once, and after a plain wait the worker goes on fetching.
void TfrxFIBQueryDataSet::WaitForFetch(const std::function<bool()>& ready, bool stop)
{
    const std::shared_ptr<TFetch> fetch = FFetch;
    if (!fetch || !FFetcher.joinable())
        return;
    TpFIBDatabase* db = FDatabase.GetFIBDatabase();
    isc_stmt_handle handle = 0;
    bool stopping = false;
    std::unique_ptr<TFIBCancelWatch> bound;
    // Stop comes before the cancel, so a worker whose call returns in between starts no further
    // piece. If it is already done, no cancel is sent.
    const auto beginStop = [&] {
        stopping = true;
        fetch->Signal(fetch->Stop);
        handle = fetch->Handle.load();
        if (fetch->Done.load() || !db)
            return;
        bound = DropBound(db);
        if (handle)
            db->CancelStatement(handle, true);
        else
            db->CancelOperation();
    };
    const auto satisfied = [&] { return fetch->Done.load() || (!stopping && ready && ready()); };
    if (stop || (IsCancelled && IsCancelled()))
        beginStop();
    // Short waits end here without an event loop; only longer ones go on to handle events and poll
    // for a cancel.
    if (!Spin(satisfied)) {
        const TDeferredDeleteHold hold;
        QEventLoop loop;
        FWaker->OnWake = [&] {
            if (satisfied())
                loop.quit();
        };
        QTimer poll;
        poll.setInterval(PollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!stopping && IsCancelled && IsCancelled())
                beginStop();
            if (satisfied())
                loop.quit();
        });
        poll.start();
        FWaiting = true;
        while (!satisfied())
            loop.exec();
        FWaiting = false;
        FWaker->OnWake = nullptr;
    }
    if (!stopping)
        return;
    // The join comes before the bound is released and the cancel withdrawn, as both concern a call
    // the worker may still be in.
    JoinFetcher();
    bound.reset();
    if (db && handle)
        db->WithdrawCancel(handle);
    FCancelled = true;
}

void TfrxFIBQueryDataSet::JoinFetcher()
{
    if (FFetcher.joinable())
        FFetcher.join();
}

// A finished worker is just joined and FCancelled stays as it was. One cut short counts as
// cancelled, so the walk reports its end from then on.
void TfrxFIBQueryDataSet::StopFetching()
{
    if (!FFetcher.joinable())
        return;
    if (FFetch->Done.load())
        JoinFetcher();
    else
        WaitForFetch({}, true);
}

// Counts rows the worker has fetched since the latest open, which may be ahead of the row the walk
// is on.
int TfrxFIBQueryDataSet::Fetched() const
{
    return FFetch ? FFetch->Fetched.load() : 0;
}

void TfrxFIBQueryDataSet::First()
{
    if (FOpenPending)
        OpenQuery();
    if (!FCancelled)
        TfrxDBDataSet::First();
}

void TfrxFIBQueryDataSet::Next()
{
    if (FCancelled)
        return;
    TpFIBDataSet* query = FQuery.get();
    const std::shared_ptr<TFetch> fetch = FFetch;
    if (fetch && query->Active()) {
        query->MergePending();
        // True on the last row held: with 32 rows, row 31 gives 32 >= 32, while row 30 does not.
        const auto atEnd = [query] { return query->CurrentRow() + 1 >= query->RowCount(); };
        // The dataset would fetch the next row itself, on this thread: the worker's comes.
        if (atEnd() && !fetch->Done.load()) {
            WaitForFetch([query] { return query->PendingCount() > 0; });
            if (FCancelled)
                return;
            query->MergePending();
        }
        // The worker may have added rows between the last merge and Done, so they are merged once
        // more after the join. A fetch error is raised only when the walk has used up the rows
        // that did arrive.
        if (atEnd() && fetch->Done.load()) {
            JoinFetcher();
            query->MergePending();
            if (atEnd() && !fetch->Error.isEmpty())
                Fail(fetch->Error);
        }
    }
    TfrxDBDataSet::Next();
}

// A cancelled walk reads as ended, so loops that run until Eof stop without an exception.
bool TfrxFIBQueryDataSet::Eof()
{
    return FCancelled || TfrxDBDataSet::Eof();
}

// Opens nothing yet. The master's values are read at the next First, so several changes before it
// cost one open.
void TfrxFIBQueryDataSet::MasterChanged(TfrxDataSet* master)
{
    FMaster = master;
    FOpenPending = true;
}

std::function<void(TfrxFIBComponents& components)> TfrxFIBComponents::OnBound;

// Returns false with the message in error when an Exception is raised; if the engine itself
// answers false, error is left untouched. The workers are stopped on both paths.
bool TfrxFIBComponents::Prepare(TfrxReport& report, TfrxEngine& engine, QString& error)
{
    bool done = false;
    try {
        Bind(report, engine);
        done = engine.Prepare();
    } catch (const Exception& e) {
        error = e.Message();
    }
    StopFetching();
    return done;
}

void TfrxFIBComponents::StopFetching()
{
    for (const auto& q : FQueries)
        q->StopFetching();
}

// Ignores case and blanks around the given string; the first match wins, null entries are skipped,
// and no match gives null.
TIFDatabase* frxFindDatabaseByConnectString(const std::vector<TIFDatabase*>& databases, const QString& connectString)
{
    for (TIFDatabase* db : databases)
        if (db && db->GetConnectString().compare(connectString.trimmed(), Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// The datasets are built in a local list first, so an unresolved database leaves FQueries as it
// was. The engine gets plain pointers; FQueries keeps the ownership.
void TfrxFIBComponents::Bind(TfrxReport& report, TfrxEngine& engine)
{
    std::vector<std::unique_ptr<TfrxFIBQueryDataSet>> queries;
    const auto databaseOf = [&](const TfrxComponent& component) -> TIFDatabase* {
        // A Database set on this object overrides the ones the report names.
        if (Database)
            return Database;
        const QString connect = component.Prop(QStringLiteral("DatabaseName"));
        TIFDatabase* found = FindDatabase ? FindDatabase(connect) : nullptr;
        if (!found)
            throw EfrxLoadError(QStringLiteral("%1: the database \"%2\" is not registered.")
                                    .arg(component.Name(), connect));
        return found;
    };
    for (TfrxComponent* query : report.Root().FindObjects(sFIBQuery)) {
        // The query's database component: named by Database, else the one on its page.
        const QString dbName = query->Prop(QStringLiteral("Database"));
        TfrxComponent* dbComponent = dbName.isEmpty() ? nullptr : report.FindObject(dbName);
        // Also reached when the named component is not found. The first database component on the
        // query's parent is taken.
        if (!dbComponent && query->Parent)
            for (const auto& sibling : query->Parent->Objects)
                if (sibling->ClassName == sFIBDatabase) {
                    dbComponent = sibling.get();
                    break;
                }
        if (!dbComponent && !Database)
            throw EfrxLoadError(QStringLiteral("%1: the query has no database.").arg(query->Name()));
        TIFDatabase* db = dbComponent ? databaseOf(*dbComponent) : Database;
        auto dataSet = std::make_unique<TfrxFIBQueryDataSet>(*query, *db);
        // Holds the engine by reference, so it must outlive the fetching that asks it.
        dataSet->IsCancelled = [&engine] { return engine.Terminated(); };
        queries.push_back(std::move(dataSet));
    }
    FQueries = std::move(queries);
    for (const auto& q : FQueries)
        engine.AddDataSet(q.get());
    if (OnBound)
        OnBound(*this);
}

} // namespace harlock
