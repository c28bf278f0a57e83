#pragma once

// A scratch database on the test server for the tool windows' live tests: created with a
// few statements, registered as a connected source, read back through a second
// attachment, and dropped at the end.

#include "ibmodel/IBMeta.h"
#include "tests/shell/helpers/LiveDatabase.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QStringList>

#include <initializer_list>
#include <memory>

namespace harlock::test {

class TToolTestDatabase {
public:
    ~TToolTestDatabase()
    {
        if (Source && Source->GetConnected())
            Source->Disconnect();
        Source.reset();
        if (!Path.isEmpty()) {
            Admin.detach();
            if (Admin.attach(FbTestEnv::get().remote(Path)))
                Admin.drop();
        }
    }
    // The error text, empty on success.
    QString Create(const QString& prefix, std::initializer_list<const char*> statements)
    {
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(prefix);
        if (!Admin.create(env.remote(Path)))
            return Admin.error();
        for (const char* sql : statements)
            if (!Admin.exec(QString::fromLatin1(sql)))
                return QString::fromLatin1(sql) + QStringLiteral(": ") + Admin.error();
        return {};
    }
    // Takes the database object, points it at the scratch database and connects it.
    bool Connect(TIFDatabase* database, const char* alias)
    {
        Source.reset(database);
        Source->SetAlias(alias);
        PointAtLiveDatabase(Source.get(), Path);
        return Source->Connect();
    }
    // The rows of a query on a fresh attachment, their columns joined by blanks.
    QStringList Query(const QString& sql) const
    {
        IscTestDb reader;
        QList<QStringList> rows;
        if (!reader.attach(FbTestEnv::get().remote(Path)) || !reader.query(sql, &rows))
            return {QStringLiteral("error: ") + reader.error()};
        QStringList lines;
        for (const QStringList& row : rows)
            lines << row.join(QLatin1Char(' ')).simplified();
        return lines;
    }

    IscTestDb Admin;
    QString Path;
    std::unique_ptr<TIFDatabase> Source;
};

} // namespace harlock::test
