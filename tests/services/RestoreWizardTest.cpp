// The restore wizard: option bits, host captions, and a live backup and restore round
// trip that registers the new database.
#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/controls/cxDvsEdit.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(RestoreOptions, BitsWithCommitAfterEachTableAsOneTableAtATime)
{
    struct Case {
        TRestoreOptionChoice choice;
        uint32_t bits;
    } cases[] = {
        {{}, 32},
        {{.CommitAfterTable = true}, 32 | 8},
        {{.Replace = true}, 16},
        {{.DeactivateIndexes = true, .NoShadow = true, .NoValidity = true, .UseAllSpace = true}, 1 | 2 | 4 | 64 | 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoreOptionBits(c.choice), c.bits);
}

TEST(RestoreTemplates, HostCaptions)
{
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QString()), QStringLiteral("srv"));
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QStringLiteral("3050")), QStringLiteral("srv"));
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QStringLiteral("GDS_DB")), QStringLiteral("srv"));
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QStringLiteral("3051")), QStringLiteral("srv:3051"));
}

class TTestRestore : public TfmDatabaseRestore {
public:
    QList<TIFHost*> RegisteredHosts() const override { return {Host}; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    TIFHost* HostOf(TMetaDatabase*) const override { return Host; }
    TIFHost* Host = nullptr;
};

const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
    "execute block as declare i integer = 0; begin while (i < 40) do begin "
    "insert into ITEMS values (:i, 'n' || :i); i = i + 1; end end",
};

struct RestoreWizardLive : test::LiveDatabaseTest {
    RestoreWizardLive() : LiveDatabaseTest("rswiz", "RestoreShop", kSchema) {}
};

TEST_F(RestoreWizardLive, BackupThenRestoreIntoANewFileAndRegisterIt)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString backup = env.newDatabasePath(QStringLiteral("rswiz_bk")) + QStringLiteral(".fbk");
    {
        auto* wizard = CreateForm<TfmDatabaseBackup>();
        wizard->SetDatabase(&db);
        wizard->edPassword->setText(env.password);
        wizard->edFileName->setText(backup);
        wizard->FileNameEdited = true;
        wizard->show();
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->Run();
        ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
        test::Eventually([] { return false; }, 50);
        ASSERT_TRUE(wizard->LastRunSucceeded) << wizard->ProgressFrame->LogLines().join('\n').toStdString();
        delete wizard;
    }
    for (const bool utility : {false, true}) {
        if (utility && !QFileInfo::exists(QStringLiteral("/usr/bin/gbak")))
            continue;
        SCOPED_TRACE(utility ? "gbak" : "services");
        std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
        host->SetName(env.host.toUtf8());
        host->SetLogin(env.user);
        host->SetPassword(env.password);
        host->BinDirectory = QStringLiteral("/usr/bin");
        const QString target = env.newDatabasePath(QStringLiteral("rswiz_new"));
        auto* wizard = new TTestRestore;
        wizard->Host = host.get();
        wizard->AfterConstruction();
        std::unique_ptr<TIFDatabase> registered;
        int registrations = 0;
        wizard->RegisterHook = [&](TIFDatabase* database) {
            ++registrations;
            registered.reset(database);
        };
        wizard->edSourceName->setText(backup);
        wizard->edFileName->setText(target);
        wizard->chCommitAfterTable->setChecked(true);
        wizard->cbPageSize->setCurrentText(QStringLiteral("16384"));
        if (utility)
            wizard->rbUseLocal->setChecked(true);
        wizard->show();
        wizard->SetActivePage(1);
        EXPECT_TRUE(wizard->CanGoNext());
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->Run();
        ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
        test::Eventually([] { return false; }, 50);
        const std::string log = wizard->ProgressFrame->LogLines().join('\n').toStdString();
        EXPECT_TRUE(wizard->LastRunSucceeded) << log;
        EXPECT_NE(log.find("Restore complete"), std::string::npos) << log;
        ASSERT_EQ(registrations, 1);
        EXPECT_EQ(QString::fromUtf8(registered->GetName()), target);
        EXPECT_EQ(QString::fromUtf8(registered->GetHost()), env.host);
        delete wizard;

        test::IscTestDb copy;
        ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(copy.query(QStringLiteral("select count(*) from ITEMS"), &rows));
        EXPECT_EQ(rows.value(0).value(0), QStringLiteral("40"));
        ASSERT_TRUE(copy.query(QStringLiteral("select mon$page_size from mon$database"), &rows));
        EXPECT_EQ(rows.value(0).value(0), QStringLiteral("16384"));
        copy.drop();
    }
    QFile::remove(backup);
}

TEST_F(RestoreWizardLive, AFailedRestoreRegistersNothing)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    host->SetName(env.host.toUtf8());
    host->SetLogin(env.user);
    host->SetPassword(env.password);
    auto* wizard = new TTestRestore;
    wizard->Host = host.get();
    wizard->AfterConstruction();
    int registrations = 0;
    wizard->RegisterHook = [&](TIFDatabase* database) {
        ++registrations;
        delete database;
    };
    wizard->edSourceName->setText(env.newDatabasePath(QStringLiteral("rswiz_missing")) + QStringLiteral(".fbk"));
    wizard->edFileName->setText(env.newDatabasePath(QStringLiteral("rswiz_never")));
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
    test::Eventually([] { return false; }, 50);
    EXPECT_FALSE(wizard->LastRunSucceeded);
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Error occured during process!"));
    EXPECT_EQ(registrations, 0);
    delete wizard;
}

} // namespace
} // namespace harlock
