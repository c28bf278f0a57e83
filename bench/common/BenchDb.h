/*
 * Gives benchmarks a database to run on and fills it with test schemas. Both schema makers connect
 * through openOrCreate, look for one marker table with tableExists, and send their DDL through
 * executeStatements in committed batches, so a repeated run finds the marker and changes nothing.
 * tableExists works inside a transaction its caller has started, while executeStatements starts
 * and commits the one it is given, which must therefore be idle. Only the first open has its error
 * caught; later ones reach the caller.
 */
#pragma once

// Opens (or creates) the benchmark database named on the command line. The
// login comes from ISC_USER and ISC_PASSWORD, as the client library reads them.
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace harlock::bench {

// An empty variable adds no entry at all, rather than an empty user name or password.
inline QStringList loginParams()
{
    QStringList p{QStringLiteral("lc_ctype=UTF8")};
    const QString user = qEnvironmentVariable("ISC_USER");
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    if (!user.isEmpty())
        p << QStringLiteral("user_name=") + user;
    if (!password.isEmpty())
        p << QStringLiteral("password=") + password;
    return p;
}

// Any EFIBError from the first open leads to the creation attempt, not just a missing database; if
// that fails too, its error is the one the caller sees.
inline void openOrCreate(TpFIBDatabase& db, const QString& name)
{
    db.SetName(QStringLiteral("BenchDB"));
    db.SetDBName(name);
    db.SetDBParams(loginParams());
    try {
        db.Open();
        return;
    } catch (const EFIBError&) {
    }
    QStringList create;
    const QString user = qEnvironmentVariable("ISC_USER");
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    if (!user.isEmpty() && name.contains(QLatin1Char(':')))
        create << QStringLiteral("USER '%1' PASSWORD '%2'").arg(user, password);
    create << QStringLiteral("PAGE_SIZE 16384") << QStringLiteral("DEFAULT CHARACTER SET UTF8");
    // For CreateDatabase the parameters are clauses of the CREATE DATABASE statement, not
    // connection settings. Hence the close and reopen with loginParams, which leaves a new
    // database connected just as an existing one would be.
    db.SetDBParams(create);
    db.CreateDatabase();
    db.Close();
    db.SetDBParams(loginParams());
    db.Open();
    std::fprintf(stderr, "created %s\n", qPrintable(name));
}

// The name is compared as stored, and Firebird stores unquoted names in upper case, so pass BT_0
// and not bt_0. Views are listed in rdb$relations too and count as well.
inline bool tableExists(TpFIBDatabase& db, TFIBTransaction& tr, const QString& table)
{
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :t"));
    q.ParamByName(QStringLiteral("t")).SetAsString(table);
    q.ExecQuery();
    const bool exists = q.Fields(0).AsInteger() > 0;
    q.Close();
    return exists;
}

// Runs statements in one transaction of tr, committed after the last.
inline void executeStatements(TpFIBDatabase& db, TFIBTransaction& tr,
                              const QStringList& statements)
{
    // A statement that throws leaves before Commit, so nothing of the list is committed by this
    // call.
    tr.StartTransaction();
    for (const QString& sql : statements) {
        TFIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        q.ExecQuery();
    }
    tr.Commit();
}

// The rows of a table, read on a transaction of its own.
inline long countRows(TpFIBDatabase& db, const QString& table)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    // A table name cannot be bound as a parameter, so it is joined into the text.
    q.SetSQLText(QStringLiteral("select count(*) from ") + table);
    q.ExecQuery();
    const long n = long(q.Fields(0).AsInt64());
    q.Close();
    tr.Commit();
    return n;
}

// The read-tables schema: `count` tables BT_<n> of 20 columns, 3 indices and 2 constraints
// each, made when the database has no BT_0 yet.
inline void createBenchTables(const QString& connection, int count)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    // BT_0 alone decides: a database made with 10 tables keeps 10 even when count is now 50.
    if (tableExists(db, tr, QStringLiteral("BT_0"))) {
        tr.Commit();
        return;
    }
    tr.Commit();
    for (int t = 0; t < count; ++t) {
        QStringList columns{QStringLiteral("ID integer not null"),
                            QStringLiteral("REF_ID integer")};
        // Types rotate by c % 3: C3 is varchar, C4 numeric, C5 timestamp. The indices below rely
        // on these names, so IX_BT_0_B spans a numeric and a timestamp column.
        for (int c = 2; c < 20; ++c)
            columns.append(c % 3 == 0   ? QStringLiteral("C%1 varchar(40)").arg(c)
                           : c % 3 == 1 ? QStringLiteral("C%1 numeric(15, 2) default 0").arg(c)
                                        : QStringLiteral("C%1 timestamp").arg(c));
        QStringList statements{
            QStringLiteral("create table BT_%1 (%2, constraint PK_BT_%1 primary key (ID))")
                .arg(t)
                .arg(columns.join(", ")),
            QStringLiteral("alter table BT_%1 add constraint CK_BT_%1 check (ID > 0)").arg(t),
            QStringLiteral("create index IX_BT_%1_A on BT_%1 (C3)").arg(t),
            QStringLiteral("create index IX_BT_%1_B on BT_%1 (C4, C5)").arg(t),
            QStringLiteral("create descending index IX_BT_%1_C on BT_%1 (C6)").arg(t),
        };
        executeStatements(db, tr, statements);
    }
    std::fprintf(stderr, "created %d tables\n", count);
}

// The scale schema: `count` tables GT_<n> (two columns) and as many procedures GP_<n>, made
// when the database has no GT_<count - 1> yet. The server makes them itself, a thousand of
// each per EXECUTE BLOCK, committed after each block.
inline void createScaleObjects(const QString& connection, int count)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool done = tableExists(db, tr, QStringLiteral("GT_%1").arg(count - 1));
    tr.Commit();
    if (done)
        return;
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    // A bare underscore is a wildcard in LIKE; escaped, it keeps a name such as GTX1 out of the
    // count.
    q.SetSQLText(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name like 'GT\\_%' escape '\\'"));
    q.ExecQuery();
    const int existing = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    // The count serves as the next number, which holds because tables are made in order from 0
    // without gaps. With 3,000 present and count 4,500 the blocks cover 3000 to 3999 and 4000 to
    // 4499, so an interrupted run resumes after its last committed block.
    for (int first = existing; first < count; first += 1000) {
        const int last = std::min(count, first + 1000);
        executeStatements(
            db, tr,
            {QStringLiteral("execute block as declare i integer = %1; begin while (i < %2) do begin"
                            " execute statement 'create table GT_' || i || ' (ID integer not null, NAME varchar(40))';"
                            " execute statement 'create procedure GP_' || i || ' returns (N integer) as begin N = '"
                            " || i || '; suspend; end'; i = i + 1; end end")
                 .arg(first)
                 .arg(last)});
    }
    std::fprintf(stderr, "created %d tables and %d procedures in %s\n", count - existing, count - existing,
                 qPrintable(connection));
}

} // namespace harlock::bench
