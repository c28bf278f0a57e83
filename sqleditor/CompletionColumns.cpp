/*
 * Reads the column names of a database's relations over a second connection in a worker thread and
 * answers lookups from memory. Load copies the connection settings, the worker hands them to the
 * reader, and the outcome returns as a queued call, so maps, flags and waiting callbacks change on
 * the owner's thread. Columns answers from the last successful read.
 */
#include "sqleditor/CompletionColumns.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "platform/Quit.h"

#include <QMetaObject>
#include <QThread>

#include <memory>

namespace harlock {

TCompletionColumns::TCompletionColumns(TMetaDatabase* database) : QObject(database), FDatabase(database)
{
    // Of finds the object again by this name, so both places must use the same text.
    setObjectName(QStringLiteral("CompletionColumns"));
}

TCompletionColumns::~TCompletionColumns()
{
    // The worker hands its result to this object: it ends before the object goes.
    if (FWorker)
        FWorker->wait();
}

TCompletionColumns* TCompletionColumns::Of(TMetaDatabase* database)
{
    if (!database)
        return nullptr;
    if (auto* found = database->findChild<TCompletionColumns*>(QStringLiteral("CompletionColumns"),
                                                               Qt::FindDirectChildrenOnly))
        return found;
    return new TCompletionColumns(database);
}

bool TCompletionColumns::Columns(const QString& relation, QStringList& columns) const
{
    auto it = FColumns.constFind(relation);
    if (it == FColumns.constEnd()) {
        // Second try without case: for a stored EMPLOYEE, "employee" misses above, and its
        // upper-case form leads to the stored key. On failure the caller's list stays untouched.
        const QString stored = FUpperNames.value(relation.toUpper());
        if (stored.isEmpty())
            return false;
        it = FColumns.constFind(stored);
    }
    if (it == FColumns.constEnd())
        return false;
    columns = *it;
    return true;
}

TCompletionColumns::TReader& TCompletionColumns::Reader()
{
    static TReader reader = &TCompletionColumns::ReadColumns;
    return reader;
}

QHash<QString, QStringList> TCompletionColumns::ReadColumns(const TConnectionCopy& connection)
{
    TpFIBDatabase db;
    db.SetLibraryName(connection.LibraryName);
    db.SetDBName(connection.DBName);
    db.SetSQLDialect(connection.Dialect);
    db.SetDBParams(connection.DBParams);
    db.SetRoot(connection.Root);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                    QStringLiteral("nowait")});
    db.Open();
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    // The system tables pad names with blanks, hence the trim. Ordering by field position keeps
    // the columns in table order, as rows are appended as they come.
    q.SetSQLText(QStringLiteral("select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                "order by RDB$RELATION_NAME, RDB$FIELD_POSITION"));
    QHash<QString, QStringList> columns;
    q.ExecQuery();
    while (!q.Eof()) {
        columns[q.Fields(0).AsString()] << q.Fields(1).AsString();
        q.Next();
    }
    q.Close();
    tr.Commit();
    db.Close();
    return columns;
}

bool TCompletionColumns::Load(std::function<void()> done)
{
    auto* model = qobject_cast<TIFDatabase*>(FDatabase.data());
    TpFIBDatabase* fib = model && model->GetConnected() ? model->GetFIBDatabase() : nullptr;
    if (!fib || !fib->Connected())
        return false;
    // Queued before the FLoading test, so a caller that arrives during a read is served by that
    // read.
    if (done)
        FWaiting.push_back(std::move(done));
    if (FLoading)
        return true;
    FLoading = true;
    // Copied here, on the window's thread; the worker touches nothing of the model.
    TConnectionCopy copy{fib->DBName(), fib->DBParams(), fib->LibraryName(), fib->Root(), fib->SQLDialect()};
    TReader reader = Reader();
    // The destructor waits for the worker, so the object outlives it.
    TCompletionColumns* owner = this;
    QThread* worker = QThread::create([owner, copy, reader] {
        const TWorkerScope counted;
        auto result = std::make_shared<QHash<QString, QStringList>>();
        bool ok = true;
        try {
            *result = reader(copy);
        } catch (...) {
            ok = false; // no list then; the next request tries again
        }
        QMetaObject::invokeMethod(
            owner,
            [owner, result, ok] {
                owner->FLoading = false;
                // The callbacks are moved out before they run: one that calls Load again starts a
                // new read and does not alter the vector being walked. A failed read drops them.
                std::vector<std::function<void()>> waiting = std::move(owner->FWaiting);
                owner->FWaiting.clear();
                if (!ok)
                    return;
                owner->FColumns = std::move(*result);
                owner->FUpperNames.clear();
                // Of two stored names that differ only in case one wins here; Columns still finds
                // both by exact name.
                for (auto it = owner->FColumns.cbegin(); it != owner->FColumns.cend(); ++it)
                    owner->FUpperNames.insert(it.key().toUpper(), it.key());
                owner->FLoaded = true;
                emit owner->loaded();
                for (const auto& call : waiting)
                    call();
            },
            Qt::QueuedConnection);
    });
    FWorker = worker;
    // Once the thread object is deleted, the QPointer FWorker turns null and the destructor has
    // nothing to wait for.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
    return true;
}

} // namespace harlock
