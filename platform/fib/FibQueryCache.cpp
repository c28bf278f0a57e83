/*
 * Keeps two caches for one database. The first lends out prepared queries by SQL text:
 * GetQueryForUse reuses an idle query or prepares a new one, and the caller gives it back through
 * FreeQueryForUse. The second reads a table's columns, key and view state from the system tables
 * and keeps them until cleared. Each cache guards its container with its own non-recursive mutex,
 * so a method that holds it must not call one that takes it.
 */
#include "platform/fib/FibQueryCache.h"

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibHooks.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QMutexLocker>

namespace harlock {

TFIBQueryCache::TFIBQueryCache(TpFIBDatabase* database, int capacity)
    : FDatabase(database), FCapacity(capacity)
{
}

TFIBQueryCache::~TFIBQueryCache()
{
    // Clear moves the queries still out to FOrphans and these end on the next line, so no borrowed
    // query may be used once the cache is gone.
    Clear();
    qDeleteAll(FOrphans);
}

TFIBQuery* TFIBQueryCache::GetQueryForUse(TFIBTransaction* transaction, const QString& sql)
{
    QMutexLocker lock(&FLock);
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        Entry* e = FEntries[i];
        // An entry that is out is skipped, so two users of one text at the same time get two
        // entries. The move to the front keeps the list in order of use, which Trim relies on.
        if (!e->Out && e->SQL == sql) {
            FEntries.move(i, 0);
            e->Out = true;
            e->Query->SetTransaction(transaction);
            if (!e->Query->Prepared())
                e->Query->Prepare();
            return e->Query.get();
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->SQL = sql;
    entry->Query = std::make_unique<TFIBQuery>();
    entry->Query->SetName(QStringLiteral("CachedQuery"));
    entry->Query->SetDatabase(FDatabase);
    entry->Query->SetTransaction(transaction);
    // The database's reusable queries carry the program's text as it is.
    entry->Query->SetRewriteSQL(false);
    entry->Query->SetSQLText(sql);
    entry->Query->Prepare();
    entry->Out = true;
    // Taken before release empties the unique_ptr; from then on the list owns the entry. Trim
    // cannot remove it, since it is already marked out.
    TFIBQuery* query = entry->Query.get();
    FEntries.prepend(entry.release());
    Trim();
    return query;
}

// A pointer found in neither list, null included, is ignored. Trim may delete the very query given
// back: with capacity 64 and 65 entries all out, the first one returned is the only idle one and
// goes, so the caller must drop its pointer.
void TFIBQueryCache::FreeQueryForUse(TFIBQuery* query)
{
    QMutexLocker lock(&FLock);
    // Out when the cache was cleared: it ends now.
    for (qsizetype i = 0; i < FOrphans.size(); ++i) {
        if (FOrphans[i] == query) {
            delete FOrphans.takeAt(i);
            return;
        }
    }
    for (Entry* e : std::as_const(FEntries)) {
        if (e->Query.get() == query) {
            if (query->Open())
                query->Close();
            e->Out = false;
            Trim();
            return;
        }
    }
}

// Expects FLock to be held. Walking from the back meets the least recently used entries first and
// keeps the index valid after takeAt. Entries that are out stay, so the count can exceed the
// capacity until they come back.
void TFIBQueryCache::Trim()
{
    for (qsizetype i = FEntries.size() - 1; i >= 0 && FEntries.size() > FCapacity; --i) {
        if (!FEntries[i]->Out) {
            delete FEntries.takeAt(i);
        }
    }
}

void TFIBQueryCache::Clear()
{
    QMutexLocker lock(&FLock);
    // Queries still out stay alive with their user until freed.
    for (Entry* e : std::as_const(FEntries)) {
        // Without release, deleting the entry would destroy a query that is in use.
        if (e->Out)
            FOrphans << e->Query.release();
        delete e;
    }
    FEntries.clear();
}

int TFIBQueryCache::Count() const
{
    QMutexLocker lock(&FLock);
    return int(FEntries.size());
}

const TFIBColumnInfo* TFIBTableInfo::Column(const QString& name) const
{
    for (const TFIBColumnInfo& c : Columns)
        if (c.Name == name)
            return &c;
    return nullptr;
}

QStringList TFIBTableInfo::ComputedFields() const
{
    QStringList list;
    for (const TFIBColumnInfo& c : Columns)
        if (c.Computed)
            list << c.Name;
    return list;
}

TFIBTableInfoCache::TFIBTableInfoCache(TpFIBDatabase* database) : FDatabase(database) {}

TFIBTableInfoCache::~TFIBTableInfoCache() = default;

bool TFIBTableInfoCache::Contains(const QString& tableName) const
{
    QMutexLocker lock(&FLock);
    return FTables.contains(tableName);
}

// The result refers to the cached object and holds until ClearForTable or Clear drops that table.
// The lock is not held while the system tables are read, so two threads may read the same table at
// once.
const TFIBTableInfo& TFIBTableInfoCache::GetTableInfo(TFIBTransaction* transaction,
                                                      const QString& tableName)
{
    {
        QMutexLocker lock(&FLock);
        auto it = FTables.constFind(tableName);
        if (it != FTables.constEnd())
            return *it.value();
    }
    auto info = std::make_shared<TFIBTableInfo>();
    info->TableName = tableName;

    TFIBTransaction own;
    TFIBTransaction* tr = transaction;
    if (!tr) {
        own.SetDefaultDatabase(FDatabase);
        own.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                         QStringLiteral("rec_version"), QStringLiteral("nowait")});
        own.SetSQLMonitorSupport(msDisabled);
        tr = &own;
    }
    // An inactive transaction is started and committed here, even when it is the caller's; an
    // active one is left running.
    const bool started = !tr->Active();
    if (started)
        tr->StartTransaction();

    auto run = [&](const QString& sql, auto&& row) {
        TFIBQuery q;
        q.SetDatabase(FDatabase);
        q.SetTransaction(tr);
        q.SetRewriteSQL(false);
        q.SetMonitored(false);
        q.SetSQLText(sql);
        q.ParamByName(QStringLiteral("T")).SetAsString(tableName);
        q.ExecQuery();
        while (!q.Eof()) {
            row(q);
            q.Next();
        }
        q.Close();
    };

    bool isView = false;
    run(QStringLiteral(
            "select rdb$view_blr is not null from rdb$relations where rdb$relation_name = :T"),
        [&](TFIBQuery& q) { isView = q.Fields(0).AsBoolean(); });
    info->DBKeyUsable = !isView;

    run(QStringLiteral("select trim(rf.rdb$field_name), trim(rf.rdb$field_source), "
                       "f.rdb$computed_blr is not null, "
                       "coalesce(rf.rdb$default_source, f.rdb$default_source), "
                       "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) "
                       "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                       "rf.rdb$field_source "
                       "where rf.rdb$relation_name = :T order by rf.rdb$field_position"),
        [&](TFIBQuery& q) {
            TFIBColumnInfo c;
            c.Name = q.Fields(0).AsString();
            c.Domain = q.Fields(1).AsString();
            c.Computed = q.Fields(2).AsBoolean();
            if (!q.Fields(3).IsNull())
                c.DefaultSource = q.Fields(3).AsBlobText().trimmed();
            // The column's own flag goes before that of its domain, then 0: a null column flag
            // over a domain flag of 1 gives 1, so not nullable.
            c.Nullable = q.Fields(4).AsInteger() == 0;
            info->Columns << c;
        });

    QString keyIndex;
    run(QStringLiteral(
            "select trim(rdb$index_name), trim(rdb$constraint_type) from rdb$relation_constraints "
            "where rdb$relation_name = :T and rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE') "
            "order by rdb$constraint_type, rdb$constraint_name"),
        [&](TFIBQuery& q) {
            // 'PRIMARY KEY' sorts before 'UNIQUE', so the first row is the primary key if there is
            // one; later rows are ignored.
            if (keyIndex.isEmpty())
                keyIndex = q.Fields(0).AsString();
        });
    if (!keyIndex.isEmpty()) {
        TFIBQuery q;
        q.SetDatabase(FDatabase);
        q.SetTransaction(tr);
        q.SetRewriteSQL(false);
        q.SetMonitored(false);
        q.SetSQLText(QStringLiteral("select trim(rdb$field_name) from rdb$index_segments "
                                    "where rdb$index_name = :I order by rdb$field_position"));
        q.ParamByName(QStringLiteral("I")).SetAsString(keyIndex);
        q.ExecQuery();
        while (!q.Eof()) {
            info->KeyFields << q.Fields(0).AsString();
            q.Next();
        }
        q.Close();
    }
    if (started)
        tr->Commit();

    QMutexLocker lock(&FLock);
    auto& slot = FTables[tableName];
    // If another thread stored the table meanwhile, its object stays and this one is dropped, so
    // references already handed out are not cut off.
    if (!slot)
        slot = info;
    return *slot;
}

void TFIBTableInfoCache::ClearForTable(const QString& tableName)
{
    QMutexLocker lock(&FLock);
    FTables.remove(tableName);
}

void TFIBTableInfoCache::Clear()
{
    QMutexLocker lock(&FLock);
    FTables.clear();
}

} // namespace harlock
