#pragma once

#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>

namespace harlock::test {

// A registration of a scratch database of the live server, not yet connected.
inline std::unique_ptr<TIFDatabase> ExtractTestRegistration(const QString& file)
{
    const FbTestEnv& env = FbTestEnv::get();
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("Extract");
    db->SetHost(env.host.toUtf8());
    db->SetName(file.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    return db;
}

// Extracts the whole connected database with its data and privileges into a
// UTF-8 script file; the script's text.
inline QString ExtractWholeDatabase(TIFDatabase& db, const QString& scriptFile,
                                    const std::function<void(TIFMetaData&)>& configure = {})
{
    TIFMetaData extractor;
    extractor.SetDatabase(&db);
    extractor.ExtractAll = true;
    extractor.IncludePrivileges = true;
    extractor.Charset = ctUtf8;
    extractor.WriteByteOrderMark = false;
    extractor.SelectAllObjects(true);
    if (configure)
        configure(extractor);
    QFile file(scriptFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    extractor.ExtractMetadata(&file);
    file.close();
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// Drops a scratch database when the test leaves.
struct TDropDatabase {
    IscTestDb& Db;
    QString Connection;
    ~TDropDatabase()
    {
        if (Db.attach(Connection))
            Db.drop();
    }
};

inline QString Isql()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

// Runs isql with arguments; its output (standard error first) and whether it succeeded.
inline bool RunIsqlWith(const QStringList& arguments, QString* output, const QByteArray& input = {})
{
    QProcess process;
    process.start(Isql(), arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(300000))
        return false;
    const QByteArray error = process.readAllStandardError();
    *output = QString::fromUtf8(error + process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           error.isEmpty();
}

} // namespace harlock::test
