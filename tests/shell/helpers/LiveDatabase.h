#pragma once

// A scratch database on the test server, made once per stem, and a registration that
// points at it with the server's login.

#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QHash>
#include <QString>

namespace harlock::test {

// The path of the scratch database; empty when it could not be made.
inline QString LiveTestDatabase(const QString& stem)
{
    static QHash<QString, QString> paths;
    QString& path = paths[stem];
    if (path.isEmpty()) {
        const FbTestEnv& env = FbTestEnv::get();
        const QString file = env.newDatabasePath(stem);
        IscTestDb db;
        if (db.create(env.remote(file)))
            path = file;
    }
    return path;
}

inline void PointAtLiveDatabase(TIFDatabase* db, const QString& path)
{
    const FbTestEnv& env = FbTestEnv::get();
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->RefreshOnConnect = false;
    db->ClearModifications(false);
}

} // namespace harlock::test
