#pragma once
// What the live tests of the PSQL sub-object editors share: a private registry with the
// server kind installed, a connected database over a test file, a compile hook that runs
// the statements on the server, a wait for a modal editor and a reader of system tables.

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/support/ExecutingCompileHook.h"
#include "tests/support/FbTestEnv.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/IscTestDb.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock::test {

// A private registry file and the InterBase/Firebird server kind, for the test's life.
struct TSubEditorTestStore {
    struct TFile {
        QTemporaryDir Dir;
        QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
        TFile() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
        ~TFile() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
    } File;
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
};

// A model database over the test file, connected (null when the connect fails).
inline std::unique_ptr<TIFDatabase> ConnectTestDatabase(const QByteArray& alias, const QString& path)
{
    const FbTestEnv& env = FbTestEnv::get();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias(alias);
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    if (!db->Connect())
        db.reset();
    return db;
}

// Runs act on the modal form of the class once it shows.
template <class TForm>
void WhenModalShown(std::function<void(TForm*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(form);
    });
    timer->start();
}

// The rows of a query on a fresh attachment of the file, every value trimmed.
inline QList<QStringList> ReadServerRows(const QString& path, const QString& sql, QString* error = nullptr)
{
    IscTestDb reader;
    QList<QStringList> rows;
    if (!reader.attach(FbTestEnv::get().remote(path)) || !reader.query(sql, &rows)) {
        if (error)
            *error = reader.error();
        return {};
    }
    for (QStringList& row : rows)
        for (QString& value : row)
            value = value.trimmed();
    return rows;
}

// A fresh database file made of the schema statements and connected, the compile hook
// and the error boxes caught; dropped again afterwards.
class TLiveSubEditorTest : public ::testing::Test {
protected:
    void Open(const QString& fileName, const QByteArray& alias, std::initializer_list<const char*> schema)
    {
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(fileName);
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : schema)
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << sql << admin.error().toStdString();
        admin.detach();
        db = ConnectTestDatabase(alias, path);
        ASSERT_TRUE(db);
        InstallExecutingCompileHook(run, errors);
        SubEditorDialogs().Error = [this](const QString& text) { errors << text; };
        SubEditorDialogs().DatabaseError = [this](const std::exception& e, const QString&) {
            errors << QString::fromUtf8(e.what());
        };
    }
    void TearDown() override
    {
        CompileExecutorHook() = nullptr;
        SubEditorDialogs() = {};
        if (db) {
            db->Disconnect();
            db.reset();
        }
        if (!path.isEmpty() && admin.attach(FbTestEnv::get().remote(path)))
            admin.drop();
    }
    QList<QStringList> Rows(const QString& sql)
    {
        QString error;
        const QList<QStringList> rows = ReadServerRows(path, sql, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }

    TSubEditorTestStore store;
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
    QList<QStringList> run;
    QStringList errors;
};

} // namespace harlock::test
