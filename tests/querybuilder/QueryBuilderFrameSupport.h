/*
 * Gives each test a fixed Firebird schema to work on, with the program's own database object
 * connected to it and the settings variable pointing into a temporary directory. SetUp prepares
 * the environment and the server kind before the base fixture runs, then connects and installs a
 * data frame factory whose questions and errors are collected in Shown instead of opening boxes.
 * TearDown goes back in order: the factory first, then the database, the server kind and the
 * variable.
 */
#pragma once

// A live database for the query builder's frame, window and dialog tests: tables with keys
// and an index, a view, a selectable and a non-selectable procedure, and the Firebird grid
// as the program makes it, its questions answered here.

#include "dataview/run/IBDataFm.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace harlock::test {

// DEPT stands before EMP, and its rows before EMP's, because DEPT_ID refers to them. ITEMS gets no
// rows, so a test can count its own inserts from zero.
inline constexpr const char* kQBFrameSchema[] = {
    "create table DEPT (ID integer not null primary key, NAME varchar(20))",
    "create table EMP (ID integer not null primary key, NAME varchar(20), DEPT_ID integer references DEPT(ID))",
    "create index EMP_NAME on EMP (NAME)",
    "create table ITEMS (A integer, B integer)",
    "create view V_EMP (ID, NAME) as select ID, NAME from EMP",
    "create procedure SEL (A integer, B integer) returns (R integer) as begin R = coalesce(A, 0) + 1; suspend; end",
    "create procedure NOSEL (A integer) as begin end",
    "insert into DEPT values (1, 'Sales')",
    "insert into DEPT values (2, 'Research')",
    "insert into EMP values (10, 'Ann', 1)",
    "insert into EMP values (11, 'Bob', 2)",
};

struct QBLiveTest : LiveDatabaseTest {
    explicit QBLiveTest(const char* stem) : LiveDatabaseTest(stem, stem, kQBFrameSchema) {}
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&Server, &Factory);
        LiveDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
        if (!GetAppSettings())
            CreateAppSettings();
        GetAppSettings()->GetTools()->DisableTransactConfirm = false;
        SetDataFrameFactory([this](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            auto* frame = new TIBDataFrame(owner);
            frame->OnAsk = [this](const QString& text, const QStringList&) {
                Shown << text;
                // The answer is 1 whatever buttons are offered.
                return 1;
            };
            frame->OnShowError = [this](const QString& message) { Shown << message; };
            return frame;
        });
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it must not outlive it.
        SetDataFrameFactory(nullptr);
        LiveDatabaseTest::TearDown();
        FInstaller.reset();
        // qgetenv gives an empty array both for an unset and for an empty variable; both end up
        // unset.
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    // Gives -1 when no row came back, which keeps a failed count apart from an empty table's 0.
    int Count(const char* table)
    {
        QList<QStringList> rows;
        admin.query(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)), &rows);
        return rows.isEmpty() ? -1 : rows.front().value(0).trimmed().toInt();
    }
    QStringList Shown;
    TIFServer Server;
    TIBClassFactory Factory;

private:
    QTemporaryDir FDir;
    QByteArray FSavedRegistry;
    std::unique_ptr<TServerKindInstaller> FInstaller;
};

} // namespace harlock::test
