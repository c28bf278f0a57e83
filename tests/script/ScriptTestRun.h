#pragma once

// A script run against a scratch database of the live server, for the tests.
#include "script/IBScript.h"
#include "script/ScriptRunRepository.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QBuffer>
#include <QList>
#include <QStringList>

namespace harlock::test {

inline TScriptRunSettings ScratchSettings(const QString& path, const QString& alias)
{
    const FbTestEnv& env = FbTestEnv::get();
    TScriptRunSettings s;
    s.Alias = alias;
    s.Host = env.host;
    s.FileName = path;
    s.Values.Login = env.user;
    s.Values.Password = env.password;
    s.Values.CharSet = QStringLiteral("UTF8");
    s.StorePasswords = true;
    return s;
}

// One executor over a private repository with one registered database.
struct TScriptTestRun {
    explicit TScriptTestRun(const QString& path)
    {
        Database = Repository.AddRegisteredDatabase(ScratchSettings(path, QStringLiteral("SCRATCH")));
        Script.OwnRepository = &Repository;
        Script.Options = bsoAutostart | bsoAutoConnect;
        Script.SetDatabase(Database);
        Script.OnError = [this](TBaseScript*, TBaseStatement* statement, bool&,
                                const Exception& e) {
            Errors << e.Message();
            ErrorLines << (statement ? statement->StartLine : -1);
        };
        Script.OnAfterExecute = [this](TBaseScript*, TBaseStatement*, bool failed,
                                       TScriptDatabase*) {
            ++Executed;
            if (failed)
                ++Failed;
        };
    }

    // The text as a UTF-8 file stream.
    void RunText(const QString& text)
    {
        QBuffer buffer;
        buffer.setData("\xEF\xBB\xBF" + text.toUtf8());
        buffer.open(QIODevice::ReadOnly);
        Script.Run(&buffer, nullptr);
    }

    TScriptRunRepository Repository;
    TScriptRunDatabase* Database = nullptr;
    TIBScript Script;
    QStringList Errors;
    QList<int> ErrorLines;
    int Executed = 0;
    int Failed = 0;
};

// A fresh scratch database; path() is its file on the server.
struct TScratchDb {
    explicit TScratchDb(const QString& stem)
    {
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(stem);
        Ok = Db.create(env.remote(Path));
    }
    // Rows of a query, each a line of "|"-joined values (NULL as "<null>").
    QStringList Rows(const QString& sql)
    {
        QList<QStringList> rows;
        QStringList lines;
        if (!Db.query(sql, &rows))
            return {QStringLiteral("error: ") + Db.error()};
        for (QStringList row : rows) {
            for (QString& v : row)
                if (v.isNull())
                    v = QStringLiteral("<null>");
            lines << row.join(u'|');
        }
        return lines;
    }
    QString Path;
    IscTestDb Db;
    bool Ok = false;
};

} // namespace harlock::test
