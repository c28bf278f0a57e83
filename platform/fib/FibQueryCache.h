#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;
class TFIBQuery;

// Prepared queries of one database kept by SQL text for reuse. A query that
// is out is never handed out again until it is freed; at most Capacity idle
// and busy queries are kept, the least recently used idle one goes first.
class TFIBQueryCache {
public:
    static constexpr int DefaultCapacity = 64;

    explicit TFIBQueryCache(TpFIBDatabase* database, int capacity = DefaultCapacity);
    ~TFIBQueryCache();

    // A prepared query of that text on the transaction (prepared on first use).
    TFIBQuery* GetQueryForUse(TFIBTransaction* transaction, const QString& sql);
    // Gives the query back: its cursor is closed and it can be handed out again.
    void FreeQueryForUse(TFIBQuery* query);
    void Clear();
    int Count() const;
    int Capacity() const { return FCapacity; }

private:
    struct Entry {
        std::unique_ptr<TFIBQuery> Query;
        QString SQL;
        bool Out = false;
    };
    void Trim();

    TpFIBDatabase* FDatabase;
    int FCapacity;
    mutable QMutex FLock;
    QList<Entry*> FEntries;     // most recently used first
    QList<TFIBQuery*> FOrphans; // out while the cache was cleared
};

// What the generated update SQL needs to know of a table.
struct TFIBColumnInfo {
    QString Name;
    QString Domain;
    QString DefaultSource; // the DEFAULT clause as written, empty when none
    bool Computed = false;
    bool Nullable = true;
};

struct TFIBTableInfo {
    QString TableName;
    QStringList KeyFields; // primary key, else the first unique key
    bool DBKeyUsable = true;
    QList<TFIBColumnInfo> Columns;
    const TFIBColumnInfo* Column(const QString& name) const;
    QStringList ComputedFields() const;
};

// Table information read from the system tables, cached per table.
class TFIBTableInfoCache {
public:
    explicit TFIBTableInfoCache(TpFIBDatabase* database);
    ~TFIBTableInfoCache();

    // Reads the table on first request (a view has no key and no DB_KEY use).
    const TFIBTableInfo& GetTableInfo(TFIBTransaction* transaction, const QString& tableName);
    bool Contains(const QString& tableName) const;
    void ClearForTable(const QString& tableName);
    void Clear();

private:
    TpFIBDatabase* FDatabase;
    mutable QMutex FLock;
    QHash<QString, std::shared_ptr<TFIBTableInfo>> FTables;
};

} // namespace harlock
