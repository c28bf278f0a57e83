/*
 * Gives a test a freshly created database with one open connection and one transaction, and drops
 * it when the object goes out of scope. The constructor creates, closes and reopens the database,
 * so tests run on a connection made with ordinary connect parameters. Queries made by query()
 * share the member transaction and leave its end to the test, while exec() commits at once, so its
 * tables are there for later statements. Those queries are tied to db and tr by plain pointers and
 * must be gone before this object is.
 */
#pragma once

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "tests/support/FbTestEnv.h"

#include <QFile>

#include <memory>

namespace harlock::test {

// A scratch database created on the test server (or the embedded engine) and
// dropped at the end of the test.
struct FibTestDb {
    QString path;
    std::unique_ptr<TpFIBDatabase> db;
    // Declared after db so that it is destroyed first, also when the constructor throws.
    std::unique_ptr<TFIBTransaction> tr;

    // `remote`: through the server; otherwise the embedded engine on a local path.
    explicit FibTestDb(const QString& stem, bool remote = true,
                       const QString& charset = QStringLiteral("UTF8"))
    {
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(stem);
        db = std::make_unique<TpFIBDatabase>();
        db->SetName(QStringLiteral("TestDB"));
        db->SetDBName(remote ? env.remote(path) : path);
        db->SetSQLDialect(3);
        if (!remote)
            db->SetRoot(embeddedRoot());
        // Creation takes clauses of CREATE DATABASE, not the name=value entries of connectParams,
        // so the list is replaced before the reopen.
        QStringList create;
        if (remote)
            create << QStringLiteral("USER '%1' PASSWORD '%2'").arg(env.user, env.password);
        create << QStringLiteral("PAGE_SIZE 8192") << QStringLiteral("DEFAULT CHARACTER SET UTF8");
        db->SetDBParams(create);
        db->CreateDatabase();
        db->Close();
        db->SetDBParams(connectParams(remote, charset));
        db->Open();
        tr = std::make_unique<TFIBTransaction>();
        tr->SetName(QStringLiteral("TestTR"));
        tr->SetDefaultDatabase(db.get());
        // With nowait a lock conflict fails at once instead of hanging the test, and
        // read_committed lets a running transaction see what exec() commits.
        tr->SetTRParams({QStringLiteral("write"), QStringLiteral("nowait"),
                         QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    }

    // The server root the embedded engine runs with (FIREBIRD).
    static QString embeddedRoot()
    {
        const QString fromEnv = qEnvironmentVariable("FIREBIRD");
        return fromEnv.isEmpty() ? QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") : fromEnv;
    }

    static QStringList connectParams(bool remote, const QString& charset)
    {
        const FbTestEnv& env = FbTestEnv::get();
        QStringList p;
        if (remote)
            p << QStringLiteral("user_name=") + env.user
              << QStringLiteral("password=") + env.password;
        if (!charset.isEmpty())
            p << QStringLiteral("lc_ctype=") + charset;
        return p;
    }

    ~FibTestDb()
    {
        // A destructor must not throw, so a failed drop ends in removing the file. The transaction
        // goes first, and a connection the test closed is opened again because the drop works
        // through it.
        try {
            if (tr && tr->Active())
                tr->Rollback();
            tr.reset();
            if (!db->Connected())
                db->Open();
            db->DropDatabase();
        } catch (const std::exception&) {
            QFile::remove(path);
        }
    }

    // Runs a statement in its own transaction and commits.
    void exec(const QString& sql)
    {
        TFIBTransaction t;
        t.SetDefaultDatabase(db.get());
        t.StartTransaction();
        TFIBQuery q;
        q.SetDatabase(db.get());
        q.SetTransaction(&t);
        // Keeps the colons in procedure bodies, such as :a * 2, from being taken for parameters.
        q.SetParamCheck(false);
        q.SetSQLText(sql);
        q.ExecQuery();
        t.Commit();
    }

    std::unique_ptr<TFIBQuery> query(const QString& sql)
    {
        auto q = std::make_unique<TFIBQuery>();
        q->SetName(QStringLiteral("TestQuery"));
        q->SetDatabase(db.get());
        q->SetTransaction(tr.get());
        q->SetSQLText(sql);
        return q;
    }
};

} // namespace harlock::test
