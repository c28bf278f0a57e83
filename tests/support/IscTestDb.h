#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <ibase.h>

namespace harlock::test {

// A bare client-library connection for tests that need a live database
// without going through the program's own data-access layer.
class IscTestDb {
public:
    IscTestDb() = default;
    ~IscTestDb();
    IscTestDb(const IscTestDb&) = delete;
    IscTestDb& operator=(const IscTestDb&) = delete;

    // Creates a database (connection string "host:path" or a local path) and stays attached.
    // Returns false and fills error() on failure.
    bool create(const QString& connection, const QString& charset = QStringLiteral("UTF8"),
                int dialect = 3);
    bool attach(const QString& connection, const QString& charset = QStringLiteral("UTF8"));
    void detach();
    // Drops the attached database.
    bool drop();

    // Executes one statement in a transaction of its own and commits it.
    bool exec(const QString& sql);
    // Runs a query; every value as text (NULL as an empty QString that isNull()).
    bool query(const QString& sql, QList<QStringList>* rows);
    // Prepares a statement and describes its output columns, one text per column:
    // type, subtype, length and scale. Nothing is executed.
    bool describe(const QString& sql, QStringList* columns);
    // The plan the server reports for a statement.
    bool plan(const QString& sql, QString* plan);
    // Whether another attachment has a statement under way whose text holds `fragment`
    // (the server's monitoring tables, seen from a fresh transaction).
    bool othersRun(const QString& fragment);

    QString error() const { return FError; }
    isc_db_handle handle() const { return FDb; }
    int dialect() const { return FDialect; }

private:
    bool check(const ISC_STATUS* status);

    isc_db_handle FDb = 0;
    int FDialect = 3;
    QString FError;
};

} // namespace harlock::test
