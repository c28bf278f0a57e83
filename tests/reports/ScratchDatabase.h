#pragma once

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

// A fresh database on the test server with the statements run, and a connected
// registration of it; the database is dropped with the object.
struct TScratchDatabase {
    IscTestDb Admin;
    QString Path;
    std::unique_ptr<TIFDatabase> Db;

    // False (with the failure recorded) when the database could not be made.
    template <size_t N> bool Create(const QString& stem, const QByteArray& alias, const char* const (&statements)[N])
    {
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(stem);
        if (!Admin.create(env.remote(Path))) {
            ADD_FAILURE() << Admin.error().toStdString();
            return false;
        }
        for (const char* statement : statements)
            if (!Admin.exec(QString::fromUtf8(statement))) {
                ADD_FAILURE() << statement << ": " << Admin.error().toStdString();
                return false;
            }
        Db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Db->SetAlias(alias);
        Db->SetHost(env.host.toUtf8());
        Db->SetName(Path.toUtf8());
        Db->SetLogin(env.user.toUtf8());
        Db->SetPassword(env.password.toUtf8());
        Db->SetCharSet("UTF8");
        Db->ClearModifications(false);
        Db->RaiseConnectErrors = true;
        Db->Connect();
        return Db->GetConnected();
    }
    // The rows of a query in a transaction of their own, the columns as text (NULL as
    // "<null>", a BLOB as its bytes) joined by the separator.
    QStringList Rows(const QString& sql, QChar separator = QLatin1Char('|')) const
    {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(Db->GetFIBDatabase());
        TFIBQuery q;
        q.SetDatabase(Db->GetFIBDatabase());
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        tr.StartTransaction();
        q.ExecQuery();
        QStringList rows;
        while (!q.Eof()) {
            QStringList columns;
            for (int i = 0; i < q.FieldCount(); ++i)
                columns << (q.Fields(i).IsNull()   ? QStringLiteral("<null>")
                            : q.Fields(i).IsBlob() ? QString::fromUtf8(q.Fields(i).AsBlob())
                                                   : q.Fields(i).AsString().trimmed());
            rows << columns.join(separator);
            q.Next();
        }
        q.Close();
        tr.Commit();
        return rows;
    }
    ~TScratchDatabase()
    {
        if (Db && Db->GetConnected())
            Db->Disconnect();
        Db.reset();
        if (Admin.handle())
            Admin.drop();
    }
};

} // namespace harlock::test
