#pragma once

#include "ibmodel/IBMeta.h"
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
