/*
 * Runs one refresh query from connect to disconnect and feeds its rows to a caller's routine,
 * which turns them into items of the target collection. The target supplies the connection and
 * handlers and receives the start, item and finish calls. A single clean-up closure releases
 * whatever was acquired, on success and on failure. A refresh can be stopped between rows by the
 * target's own flag or by a thread-local cancel flag that a scope object installs.
 */
#include "ibmodel/IBRefreshRunner.h"

#include "ibmodel/IBServerHelpers.h"
#include "platform/fib/FibQuery.h"

#include <exception>

namespace harlock {

namespace {

// Borrowed, not owned: the flag must outlive the scope that installed it. Null means that nobody
// can cancel on this thread.
thread_local const std::atomic<bool>* CurrentCancel = nullptr;

void BindParams(TFIBQuery& query, const QVariantList& params)
{
    // Params bind by name, not position: two values go to P0 and P1, and one whose parameter the
    // text lacks is skipped.
    for (int i = 0; i < params.size(); ++i)
        if (TFIBXSQLVAR* p = query.FindParam(QStringLiteral("P%1").arg(i)))
            p->SetValue(params[i]);
}

} // namespace

QString NameFilterOrOrder(TRefreshRequest& request, const QByteArray& name, const QString& filter,
                          const QString& order)
{
    if (name.isEmpty())
        return order;
    // This replaces the whole list, so further values must be added afterwards.
    request.Params = {QString::fromUtf8(name)};
    return filter;
}

void TRefreshNotifications::ItemLoaded(QObject* item, const QByteArray& name)
{
    // Stop goes by reference; the item whose handler sets it still reports its progress below.
    if (OnItemReloaded)
        OnItemReloaded(item, Stop);
    if (OnProgress)
        OnProgress(QString::fromUtf8(name));
}

TRefreshCancelScope::TRefreshCancelScope(const std::atomic<bool>* flag) : FSaved(CurrentCancel)
{
    // Scopes nest: the inner flag hides the outer one until the destructor restores it.
    CurrentCancel = flag;
}

TRefreshCancelScope::~TRefreshCancelScope() { CurrentCancel = FSaved; }

bool RefreshCancelRequested()
{
    return CurrentCancel && CurrentCancel->load(std::memory_order_relaxed);
}

int ExecuteRefreshQuery(IRefreshTarget& target, const TRefreshRequest& request, int countMode,
                        const TRefreshRowRoutine& row)
{
    IConnectionInterface* connection = target.GetRefreshConnection();
    if (!connection || request.SQL.isEmpty())
        return -1;
    auto* controller = dynamic_cast<IConnectionController*>(connection);

    int finished = 0;
    bool second = false;
    bool transaction = false;
    TFIBQuery* query = nullptr;
    TpFIBDatabase* database = nullptr;
    bool cleaned = false;
    // Runs once; every step runs even when an earlier one fails, and the first
    // failure is raised at the end.
    auto cleanUp = [&] {
        if (cleaned)
            return;
        // Set before the steps run: when a step's failure is rethrown from the normal path, the
        // catch block calls this again and must not release anything twice.
        cleaned = true;
        std::exception_ptr failure;
        auto step = [&](auto&& action) {
            try {
                action();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        };
        // The query goes back before the second connection closes, because it may belong to that
        // connection's database.
        step([&] {
            if (query && database)
                database->FreeQueryForUse(query);
        });
        step([&] {
            if (second)
                connection->CloseSecondConnection();
        });
        step([&] {
            if (transaction)
                connection->Commit(false);
        });
        step([&] { connection->Disconnect(); });
        if (failure)
            std::rethrow_exception(failure);
    };

    // Outside the try, so a failed connect is not answered with a Disconnect.
    connection->Connect();
    try {
        transaction = connection->StartTransaction(false);
        database = connection->GetDatabase();
        TFIBTransaction* tr = connection->GetTransaction();
        if (target.UsesSecondConnection() && controller) {
            connection->OpenSecondConnection();
            second = true;
            if (TpFIBDatabase* db2 = controller->GetSecondDatabase()) {
                database = db2;
                tr = static_cast<TConnectionController*>(controller)->GetSecondTransaction();
            }
        }
        try {
            query = database->GetQueryForUse(tr, request.SQL);
            query->SetGoToFirstRecordOnExecute(true);
            BindParams(*query, request.Params);
            query->ExecQuery();
        } catch (const Exception& e) {
            if (connection->HandleError(request.SQL, e.Message())) {
                cleanUp();
                return -1;
            }
            throw;
        }
        const TRefreshNotifications& notifications = target.Notifications();
        const bool progress =
            target.HasRefreshProgressHandler() || bool(notifications.OnRefreshStart);
        int count = 0;
        // A mode of 250 is taken as the count itself; rcmCountForProgress without a listener
        // leaves 0.
        if (countMode == rcmCountRows || (countMode == rcmCountForProgress && progress)) {
            // The count only feeds progress: a select the server cannot count as
            // a derived table (unnamed expression columns) counts 0.
            try {
                count = int(query->RecordCount());
            } catch (const Exception&) {
                if (connection->IsConnectionLost())
                    throw;
                count = 0;
            }
        } else if (countMode >= 0)
            count = countMode;
        if (count < 0)
            count = 0;
        if (target.HasRefreshProgressHandler())
            target.RefreshProgress(count);
        if (notifications.OnRefreshStart)
            notifications.OnRefreshStart(count);
        while (!query->Eof()) {
            // Rows that give no item are not numbered: five rows with two nulls yield numbers 0 to
            // 2 and a result of 3.
            if (void* item = row(*query)) {
                target.FinishRefreshedItem(item, finished++);
                target.NotifyItemLoaded(item);
            }
            if (target.StopRequested() || RefreshCancelRequested()) {
                target.SetInterrupted();
                break;
            }
            query->Next();
        }
        // A stopped refresh skips the finish handlers but still cleans up and returns its count.
        if (!target.StopRequested() && !RefreshCancelRequested()) {
            target.RefreshFinished();
            if (notifications.OnRefreshDone)
                notifications.OnRefreshDone();
        }
        cleanUp();
    } catch (const EFIBError& e) {
        // Read before the clean-up, which disconnects. Clean-up failures are swallowed so that the
        // original error survives.
        const bool lost = connection->IsConnectionLost();
        try {
            cleanUp();
        } catch (...) {
        }
        target.RecordServerError(e);
        // The loss keeps its codes, so that every caller knows it from an object's absence.
        if (lost || IsConnectionLostError(e))
            throw EFIBInterBaseError(FormatServerError(e), e.SQLCode(), e.IBErrorCode(), e.SQLMessage(),
                                     e.IBMessage());
        throw;
    } catch (...) {
        try {
            cleanUp();
        } catch (...) {
        }
        throw;
    }
    return finished;
}

} // namespace harlock
