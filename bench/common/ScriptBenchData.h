#pragma once

// The INSERT script of the script benches (exec_bench's table and literals), the table
// recreated before each run, its rows counted, and the run settings of the database.
#include "bench/common/BenchDb.h"
#include "script/ScriptRunRepository.h"
#include "sqlparse/script/ScriptDatabase.h"

#include <QFile>
#include <QString>

#include <stdexcept>

namespace harlock::bench {

inline QByteArray InsertLine(long i, const char* table)
{
    const long cents = i * 101;
    return QStringLiteral("insert into %1 values (%2, 'name %2', %3.%4, '2024-01-02 03:04:05.1234');\n")
        .arg(QLatin1String(table))
        .arg(i)
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// Writes all of data or throws: a script cut by a full disk would fail in the run
// with a parse error far from its cause.
inline void WriteAll(QFile& f, const QByteArray& data)
{
    if (f.write(data) != data.size())
        throw std::runtime_error("cannot write the script " + f.fileName().toStdString() + ": " +
                                 f.errorString().toStdString());
}

// Closes the file and throws when what it buffered could not be written.
inline void CloseScript(QFile& f)
{
    if (!f.flush())
        throw std::runtime_error("cannot write the script " + f.fileName().toStdString() + ": " +
                                 f.errorString().toStdString());
    f.close();
}

inline void WriteScript(const QString& path, long rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the script");
    for (long i = 0; i < rows; ++i)
        WriteAll(f, InsertLine(i, "EXEC_BENCH"));
    WriteAll(f, "commit;\n");
    CloseScript(f);
}

inline void ExecuteSql(TpFIBDatabase& db, const QString& sql)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    db.ExecuteImmediate(sql, &tr);
    tr.Commit();
}

inline void RecreateTable(const QString& dbName)
{
    TpFIBDatabase db;
    openOrCreate(db, dbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = tableExists(db, tr, QStringLiteral("EXEC_BENCH"));
    const bool temp = tableExists(db, tr, QStringLiteral("SCRIPT_BENCH_TMP"));
    tr.Commit();
    if (exists)
        ExecuteSql(db, QStringLiteral("drop table EXEC_BENCH"));
    ExecuteSql(db, QStringLiteral("create table EXEC_BENCH (id integer, name varchar(30), "
                               "amount numeric(18,2), ts timestamp)"));
    if (!temp)
        ExecuteSql(db, QStringLiteral("create global temporary table SCRIPT_BENCH_TMP (id integer, "
                                   "name varchar(30), amount numeric(18,2), ts timestamp) "
                                   "on commit delete rows"));
}

inline long CountRows(const QString& dbName)
{
    TpFIBDatabase db;
    openOrCreate(db, dbName);
    return countRows(db, QStringLiteral("EXEC_BENCH"));
}

inline TScriptRunSettings ScriptRunSettings(const QString& dbName)
{
    TScriptRunSettings s;
    s.Alias = QStringLiteral("bench");
    const TScriptConnectionParts parts = ParseScriptConnectionString(dbName);
    s.Host = parts.Host;
    s.Port = parts.Port;
    s.FileName = parts.Path;
    s.Values.Login = qEnvironmentVariable("ISC_USER");
    s.Values.Password = qEnvironmentVariable("ISC_PASSWORD");
    s.Values.CharSet = QStringLiteral("UTF8");
    return s;
}

} // namespace harlock::bench
