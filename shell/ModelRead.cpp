/*
 * Runs a model read through RunModelWork, giving it a callback that cancels the database's running
 * operation.
 */
#include "shell/ModelRead.h"

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"
#include "shell/BaseDBDependF.h"

#include <QPointer>

namespace harlock {

bool RunModelRead(QObject* database, const std::function<void()>& work, QWidget* waitOn)
{
    constexpr int kWaitDelayMs = 300;
    // Guarded, so a cancel that arrives after the database is deleted does nothing.
    QPointer<TIFDatabase> db(qobject_cast<TIFDatabase*>(database));
    return RunModelWork(
        database, work,
        [db] {
            if (TpFIBDatabase* fib = db ? db->GetFIBDatabase() : nullptr)
                fib->CancelOperation();
        },
        waitOn, kWaitDelayMs);
}

} // namespace harlock
