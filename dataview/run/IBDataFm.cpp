#include "dataview/run/IBDataFm.h"

#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"

#include <QCoreApplication>

namespace harlock {

namespace {

constexpr int ServerCancelledCode = 335544794; // isc_cancelled

} // namespace

QString FormatIBErrorText(const EFIBError& error)
{
    const QString message = error.IBMessage().isEmpty() ? error.Message() : error.IBMessage();
    return QCoreApplication::translate("idsIBError", "%1SQL Code: %2\r\nIB Error Number: %3")
        .arg(message + QStringLiteral("\r\n"), QString::number(error.SQLCode()),
             QString::number(error.IBErrorCode()));
}

void TIBAsyncRunThread::Execute()
{
    std::lock_guard<std::mutex> lock(State()->FrameLock());
    ExecuteRun();
}

void TIBAsyncRunThread::Run(QString& errorText, QString& extraText)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    auto* fib = qobject_cast<TpFIBDataSet*>(ds);
    // No per-record callback runs in the worker.
    const TEventList<TDataSet&, int> afterFetch = ds->AfterFetchRecord;
    ds->AfterFetchRecord.Clear();
    if (fib) {
        fib->SetSQLMonitorSupport(msOwnMonitorOnly);
        fib->SelectQuery()->SetSQLMonitorSupport(msOwnMonitorOnly);
    }
    try {
        if (Mode() == 0) {
            if (fib && RecordCountHandler) {
                const int64_t count = fib->RecordCountFromSrv(RecordCountLatency);
                FCounted.store(count);
                PostToMain([handler = RecordCountHandler, count] { handler(count); });
            }
            if (fib) {
                fib->Prepare();
                Publish(fib);
            }
            ds->Open();
        } else if (fib) {
            fib->Prepare();
            Publish(fib);
            fib->SelectQuery()->ExecQuery();
        }
    } catch (const EAbort&) {
    } catch (const EFIBError& e) {
        if (e.IBErrorCode() == ServerCancelledCode)
            State()->SetCancelledByServer();
        errorText = FormatIBErrorText(e);
    } catch (const Exception& e) {
        errorText = e.Message();
    } catch (...) {
        Unpublish(fib);
        ds->AfterFetchRecord = afterFetch;
        throw;
    }
    Unpublish(fib);
    ds->AfterFetchRecord = afterFetch;
}

void TIBAsyncRunThread::Unpublish(TpFIBDataSet* fib)
{
    const uint32_t handle = State()->StatementHandle();
    State()->PublishStatement(0);
    if (fib && handle && fib->Database())
        fib->Database()->WithdrawCancel(handle);
}

void TIBAsyncRunThread::Publish(TpFIBDataSet* fib)
{
    const uint32_t handle = *fib->SelectQuery()->Handle();
    if (State()->PublishStatement(handle) && fib->Database())
        fib->Database()->CancelStatement(handle, true);
}

} // namespace harlock
