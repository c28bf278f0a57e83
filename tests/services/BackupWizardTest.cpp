// The backup wizard: names and macros, option bits, the kinds per server, its template
// and live runs through the services API and gbak.
#include "services/DatabaseBackupF.h"
#include "services/ServiceTemplates.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "foundation/util/ZipFile.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/controls/cxDvsEdit.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Every part below ten has one digit, so an expected name shows that nothing is padded:
// 2024.3.7-9.5.3, not 2024.03.07-09.05.03.
const QDateTime kNow(QDate(2024, 3, 7), QTime(9, 5, 3));

// A default name is the database file without its extension, a dash, the stamp and an extension
// chosen by server kind: FBK for 2, GBK for 1, ZFBK for a zipped 2. So /var/db/shop.fdb, kind 2,
// zipped, becomes /var/db/shop-2024.3.7-9.5.3.ZFBK. In /var/db.d/shop the only dot belongs to the
// folder, and cutting there would lose the file name.
TEST(BackupNames, DefaultNames)
{
    struct Case {
        const char* file;
        bool server;
        const char* backupDir;
        int kind;
        bool zipped;
        const char* expected;
    } cases[] = {
        {"D:\\data\\employee.fdb", true, "", 2, false, "D:\\data\\employee-2024.3.7-9.5.3.FBK"},
        {"/var/db/shop.fdb", true, "", 1, false, "/var/db/shop-2024.3.7-9.5.3.GBK"},
        {"/var/db/shop.fdb", true, "", 2, true, "/var/db/shop-2024.3.7-9.5.3.ZFBK"},
        // No extension: the name stays whole.
        {"D:\\data\\employee", true, "", 2, false, "D:\\data\\employee-2024.3.7-9.5.3.FBK"},
        {"/var/db.d/shop", true, "", 2, false, "/var/db.d/shop-2024.3.7-9.5.3.FBK"},
        // Local store: the backup folder, else the documents' product folder.
        {"/var/db/shop.fdb", false, "/backups", 2, true, "/backups/shop-2024.3.7-9.5.3.ZFBK"},
        {"/var/db/shop.fdb", false, "", 1, false, "/home/u/Documents/A_B_/shop-2024.3.7-9.5.3.GBK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TBackupNameParts parts;
        parts.DatabaseFile = QString::fromLatin1(c.file);
        parts.StoreOnServer = c.server;
        parts.BackupDir = QString::fromLatin1(c.backupDir);
        parts.DocumentsFolder = QStringLiteral("/home/u/Documents");
        // A colon and a question mark cannot stand in a Windows folder name; the last case expects
        // both as underscores, A_B_.
        parts.ProductName = QStringLiteral("A:B?");
        parts.ServerKind = c.kind;
        parts.Compress = c.zipped;
        EXPECT_EQ(DefaultBackupFileName(parts, kNow).toStdString(), c.expected);
    }
}

TEST(BackupNames, MacrosInAnyCaseWithoutPathSeparators)
{
    const QLocale c(QLocale::C);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom); // dd/MM/yyyy
    const QString date = british.toString(kNow.date(), QLocale::ShortFormat);
    // Guards the test itself: if the locale's short date had no slash, the replacement checked
    // below would prove nothing.
    ASSERT_TRUE(date.contains(QLatin1Char('/')));
    QString expectedDate = date;
    expectedDate.replace(QLatin1Char('/'), QLatin1Char('.'));
    // Besides the lower-case macro, this input has a blank at each end, and the expected name has
    // neither.
    EXPECT_EQ(ExpandBackupMacros(QStringLiteral(" /b/shop-[date].fbk "), kNow, british),
              QStringLiteral("/b/shop-") + expectedDate + QStringLiteral(".fbk"));
    const QString time = ExpandBackupMacros(QStringLiteral("[TIME]"), kNow, c);
    EXPECT_FALSE(time.contains(QLatin1Char(':')));
    // Just the start is compared, so whatever the locale's format puts after the seconds is
    // accepted. Unlike the default name, the macro pads: 09.05.03.
    EXPECT_TRUE(time.startsWith(QStringLiteral("09.05.03"))) << time.toStdString();
    const QString stamp = ExpandBackupMacros(QStringLiteral("x[Timestamp]y"), kNow, british);
    EXPECT_FALSE(stamp.contains(QLatin1Char('/')) || stamp.contains(QLatin1Char(':'))) << stamp.toStdString();
    EXPECT_TRUE(stamp.startsWith(QStringLiteral("x")) && stamp.endsWith(QStringLiteral("y")));
    EXPECT_EQ(ExpandBackupMacros(QStringLiteral("plain"), kNow, c), QStringLiteral("plain"));
}

// Garbage works in reverse: it is on by default and adds nothing, while switching it off adds 8.
// With NonTransportable the sum is 40, so that flag is worth 32. Designated initialisers must keep
// the member order of TBackupOptionChoice, or the table does not compile.
TEST(BackupOptions, Bits)
{
    struct Case {
        TBackupOptionChoice choice;
        uint32_t bits;
    } cases[] = {
        {{}, 0},
        {{.Garbage = false}, 8},
        {{.Garbage = false, .NonTransportable = true}, 40},
        {{.IgnoreCheckSum = true, .IgnoreLimbo = true, .MetadataOnly = true}, 7},
        {{.OldMetaDescription = true, .ConvertToTables = true}, 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupOptionBits(c.choice), c.bits);
}

// For Firebird, incremental backup needs version 2.5, the utilities and a local server together;
// the two middle 2.5 rows each take one of these away and lose it. InterBase 8 offers incremental
// and archive backup with neither utilities nor a local server.
TEST(BackupKinds, PerServerKindAndVersion)
{
    struct Case {
        const char* name;
        int kind;
        double version;
        bool utilities, local;
        int mode;
        bool incremental, archive, ibServicesOff;
    } cases[] = {
        {"Firebird 1.5", 2, 1.5, true, true, 0, false, false, false},
        {"Firebird 2.5 remote", 2, 2.5, true, false, 2, false, false, false},
        {"Firebird 2.5 local without gbak", 2, 2.5, false, true, 2, false, false, false},
        {"Firebird 2.5 local", 2, 2.5, true, true, 2, true, false, false},
        {"InterBase 5.6", 1, 5.6, true, true, 0, false, false, true},
        {"InterBase 7.5", 1, 7.5, true, true, 0, false, false, false},
        {"InterBase 8", 1, 8.0, false, false, 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBackupKinds k = BackupKindsFor(c.kind, c.version, c.utilities, c.local);
        EXPECT_EQ(k.BackupMode, c.mode);
        EXPECT_EQ(k.IncrementalEnabled, c.incremental);
        EXPECT_EQ(k.ArchiveEnabled, c.archive);
        EXPECT_EQ(k.IBServicesDisabled, c.ibServicesOff);
        // Journals are refreshed in mode 1 alone, which in this table is the InterBase 8 row, so
        // the expectation is derived instead of given its own column.
        EXPECT_EQ(k.RefreshJournals, c.mode == 1);
    }
}

// A backup wizard whose database's host is given by the test.
class TTestBackup : public TfmDatabaseBackup {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return Host; }
    // Empty, so a database reaches the wizard through SetDatabase. The template test relies on
    // this for a name that cannot be found.
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    // Not owned: the fixture's unique_ptr keeps the host, which has to outlive the wizard.
    TIFHost* Host = nullptr;
};

struct BackupWizard : ::testing::Test {
    QTemporaryDir bin;
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFDatabase> other{CreateMetaObject<TIFDatabase>(nullptr)};
    // Turns null if the wizard is destroyed elsewhere, which makes the delete in TearDown harmless
    // in that case.
    QPointer<TTestBackup> wizard;

    void SetUp() override
    {
        // An empty file named gbak gives the wizard a tool to find in the host's bin folder. The
        // tests on this fixture do not start a run, so its content does not matter.
        QFile gbak(bin.filePath(QStringLiteral("gbak")));
        ASSERT_TRUE(gbak.open(QIODevice::WriteOnly));
        host->SetName("localhost");
        host->BinDirectory = bin.path();
        db->SetAlias("Shop");
        db->SetHost("localhost");
        db->SetName("/var/db/shop.fdb");
        db->SetLogin("sysdba");
        other->SetAlias("Other");
        other->SetName("/var/db/other.fdb");
        wizard = new TTestBackup;
        wizard->Host = host.get();
        // Host and Clock are set before AfterConstruction, so anything it works out already uses
        // the test's host and the fixed time.
        wizard->Clock = [] { return kNow; };
        wizard->AfterConstruction();
    }
    void TearDown() override { delete wizard.data(); }
};

// One wizard is taken through several server identities in a row, so each step also checks that
// the state left by the step before is corrected.
TEST_F(BackupWizard, EnablingFollowsTheServerAndNamesFollowTheChoices)
{
    wizard->SetDatabase(db.get());
    wizard->SetServerIdentity(2, 2.5, true);
    EXPECT_TRUE(wizard->rbUseLocal->isEnabled());
    EXPECT_TRUE(wizard->rbIncremantal->isEnabled());
    EXPECT_FALSE(wizard->rbArchiveBackup->isEnabled());
    // The login was given as sysdba; the wizard shows it in upper case.
    EXPECT_EQ(wizard->edUserName->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(wizard->edFileName->text(), QStringLiteral("/var/db/shop-2024.3.7-9.5.3.FBK"));
    wizard->chCompress->setChecked(true);
    // Nobody has typed a name yet, so ticking compression rebuilds it and FBK turns into ZFBK.
    EXPECT_EQ(wizard->edFileName->text(), QStringLiteral("/var/db/shop-2024.3.7-9.5.3.ZFBK"));

    wizard->SelectKind(TfmDatabaseBackup::btIncremental);
    EXPECT_EQ(wizard->BackupType(), TfmDatabaseBackup::btIncremental);
    EXPECT_FALSE(wizard->TabVisible(2));
    wizard->SetServerIdentity(2, 2.5, false); // remote: no nbackup
    // The selected kind has just become unavailable, so the wizard must fall back to a full backup
    // instead of staying on a disabled choice. The page hidden for incremental backups returns
    // with it.
    EXPECT_EQ(wizard->BackupType(), TfmDatabaseBackup::btFull);
    EXPECT_TRUE(wizard->TabVisible(2));
    EXPECT_FALSE(wizard->chCompress->isEnabled());

    // Once typed, the name stays.
    wizard->SetServerIdentity(2, 2.5, true);
    wizard->edFileName->setText(QStringLiteral("/b/mine.fbk"));
    // QLineEdit emits textEdited for the user's typing and not for setText, so the signal is sent
    // by hand to make the name count as typed.
    emit wizard->edFileName->textEdited(QStringLiteral("/b/mine.fbk"));
    wizard->chCompress->setChecked(true);
    EXPECT_EQ(wizard->edFileName->text(), QStringLiteral("/b/mine.fbk"));

    wizard->SetServerIdentity(1, 5.6, true);
    // With InterBase 5.6 the services choice is disabled, so the local one has to be the one
    // checked.
    EXPECT_TRUE(wizard->rbIBIncLocal->isChecked());
    EXPECT_FALSE(wizard->rbIBIncService->isEnabled());
    wizard->SetServerIdentity(1, 8.0, true);
    EXPECT_TRUE(wizard->rbArchiveBackup->isEnabled());
    wizard->SelectKind(TfmDatabaseBackup::btArchive);
    EXPECT_EQ(wizard->BackupType(), TfmDatabaseBackup::btArchive);
    // An archive backup takes no file name from the user, so the field is closed.
    EXPECT_FALSE(wizard->edFileName->isEnabled());
}

TEST_F(BackupWizard, TemplateWrittenByteForByteAndLoadedBack)
{
    wizard->SetDatabase(other.get());
    wizard->SetDatabase(db.get());
    wizard->SetServerIdentity(2, 2.5, true);
    wizard->edPassword->setText(QStringLiteral("masterkey"));
    // Garbage off adds 8 and format index 1 adds 32, which gives the 40 read back from the
    // template below.
    wizard->chGarbage->setChecked(false);
    wizard->cbFormat->setCurrentIndex(1);
    wizard->chShutdownBefore->setChecked(true);
    wizard->SetShutdownModeIndex(2);
    wizard->edShWait->setValue(15);
    wizard->rbUseLocal->setChecked(true);
    wizard->edLevel->setValue(1);
    wizard->edFileName->setText(QStringLiteral("/b/shop-[Date].fbk"));
    // Set directly in place of a textEdited signal, so that the default name does not replace the
    // one given above.
    wizard->FileNameEdited = true;
    wizard->TemplateComment = QStringList{QStringLiteral("nightly")};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.bmt"));
    wizard->SaveTemplate(file);
    QFile written(file), expected(QStringLiteral(HARLOCK_TEST_DATA_DIR "/services/backup.bmt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Compared as std::string so that gtest prints both texts when they differ.
    EXPECT_EQ(bytes.toStdString(), expected.readAll().toStdString());
    // The password was filled in above, but a template must not carry it.
    EXPECT_FALSE(bytes.contains("masterkey"));

    QPointer<TTestBackup> again(new TTestBackup);
    again->Host = host.get();
    again->Clock = [] { return kNow; };
    again->AfterConstruction();
    again->SetDatabase(other.get());
    again->SetDatabase(db.get());
    // Ends on Other, so that finding Shop selected after the load can come from the template
    // alone.
    again->SetDatabase(other.get());
    again->LoadTemplate(file);
    EXPECT_EQ(again->cbDatabase->currentText(), QStringLiteral("Shop"));
    // The macro comes back as typed. Had the template stored the expanded date, every later run
    // would get the same name.
    EXPECT_EQ(again->edFileName->text(), QStringLiteral("/b/shop-[Date].fbk"));
    EXPECT_EQ(BackupOptionBits(again->OptionChoice()), 40u);
    EXPECT_TRUE(again->chShutdownBefore->isChecked());
    EXPECT_EQ(again->ShutdownModeIndex(), 2);
    EXPECT_EQ(again->edShWait->value(), 15);
    EXPECT_TRUE(again->rbUseLocal->isChecked());
    EXPECT_EQ(again->edLevel->value(), 1);
    // Saving what was loaded must give the same bytes. This also catches values without a check of
    // their own, such as the comment, if loading drops them.
    again->SaveTemplate(file + QStringLiteral("2"));
    QFile second(file + QStringLiteral("2"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll().toStdString(), bytes.toStdString());

    // A database that is not registered.
    QByteArray text = bytes;
    // The template is changed as bytes, so everything but the database name remains valid and the
    // error can be about that name alone.
    text.replace("Database=Shop", "Database=Nowhere");
    QFile unknown(dir.filePath(QStringLiteral("unknown.bmt")));
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    unknown.write(text);
    // Closing writes out the buffered bytes before LoadTemplate opens the file by its name.
    unknown.close();
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        again->LoadTemplate(unknown.fileName());
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown database name 'Nowhere' in the template file."));
    }
    delete again.data();
}

// ---------------------------------------------------------------------------------------
// Live

const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
    "execute block as declare i integer = 0; begin while (i < 50) do begin "
    "insert into ITEMS values (:i, 'n' || :i); i = i + 1; end end",
};

// Each test gets a live database with one table of 50 rows, so a backup has both metadata and data
// to read.
struct BackupWizardLive : test::LiveDatabaseTest {
    BackupWizardLive() : LiveDatabaseTest("bkwiz", "BackupShop", kSchema) {}
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};

    // Runs the wizard to the file and returns its log.
    QStringList RunBackup(const QString& file, bool utility, bool zipped, bool* ok)
    {
        host->SetName(test::FbTestEnv::get().host.toUtf8());
        // Without gbak the folder stays empty. The caller leaves out its gbak case on the same
        // condition.
        host->BinDirectory = QFileInfo::exists(QStringLiteral("/usr/bin/gbak")) ? QStringLiteral("/usr/bin") : QString();
        QPointer<TTestBackup> wizard(new TTestBackup);
        wizard->Host = host.get();
        wizard->AfterConstruction();
        wizard->SetDatabase(&db);
        wizard->edPassword->setText(test::FbTestEnv::get().password);
        wizard->edFileName->setText(file);
        wizard->FileNameEdited = true;
        if (utility)
            wizard->rbUseLocal->setChecked(true);
        // The wizard can disable this box, as it does for a remote server in the test above. It is
        // enabled by hand so that a zipped run does not depend on where the test server is.
        wizard->chCompress->setEnabled(true);
        wizard->chCompress->setChecked(zipped);
        wizard->show();
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->Run();
        EXPECT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
        // The predicate never holds, so this is a plain 50 ms pause. It gives log lines still on
        // their way after ThreadFinished time to arrive before the log is read.
        test::Eventually([] { return false; }, 50);
        *ok = wizard->LastRunSucceeded;
        // Copied before the wizard is deleted, because the progress frame belongs to it.
        const QStringList log = wizard->ProgressFrame->LogLines();
        delete wizard.data();
        return log;
    }
};

TEST_F(BackupWizardLive, FullBackupThroughServicesAndGbakZippedOrNot)
{
    struct Case {
        bool utility, zipped;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        // Skips one case and not the whole test: the services cases need no gbak on this machine.
        if (c.utility && !QFileInfo::exists(QStringLiteral("/usr/bin/gbak")))
            continue;
        SCOPED_TRACE(std::string(c.utility ? "gbak" : "services") + (c.zipped ? " zipped" : ""));
        const QString file = test::FbTestEnv::get().newDatabasePath(QStringLiteral("bkwiz_out")) +
                             (c.zipped ? QStringLiteral(".ZFBK") : QStringLiteral(".FBK"));
        bool ok = false;
        const QStringList log = RunBackup(file, c.utility, c.zipped, &ok);
        EXPECT_TRUE(ok) << log.join('\n').toStdString();
        EXPECT_TRUE(log.join('\n').contains(QStringLiteral("Backup complete"))) << log.join('\n').toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        // A zip file starts with the letters PK, so the first two bytes tell whether the output
        // was really compressed, whatever its extension says.
        EXPECT_EQ(f.read(2) == "PK", c.zipped);
        f.close();
        QFile::remove(file);
    }
}

// Level 1 holds the changes since the level 0 backup of the same database, so the order of the
// loop matters. Both files stay until the end and are then removed together.
TEST_F(BackupWizardLive, NbackupLevelsZeroAndOne)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/nbackup")) || !QFileInfo::exists(QStringLiteral("/usr/bin/gbak")))
        GTEST_SKIP() << "no nbackup";
    host->SetName(test::FbTestEnv::get().host.toUtf8());
    host->BinDirectory = QStringLiteral("/usr/bin");
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        const QString file = path + QStringLiteral(".l%1.nbk").arg(level);
        QPointer<TTestBackup> wizard(new TTestBackup);
        wizard->Host = host.get();
        wizard->AfterConstruction();
        wizard->SetDatabase(&db);
        // The identity is given by hand as a local Firebird 4.0, since incremental backup is
        // refused for a remote or older server.
        wizard->SetServerIdentity(2, 4.0, true);
        wizard->SelectKind(TfmDatabaseBackup::btIncremental);
        // Stops here if the wizard fell back to a full backup; otherwise the rest would test the
        // wrong kind.
        ASSERT_EQ(wizard->BackupType(), TfmDatabaseBackup::btIncremental);
        wizard->edPassword->setText(test::FbTestEnv::get().password);
        wizard->edLevel->setValue(level);
        wizard->edFileName->setText(file);
        wizard->FileNameEdited = true;
        wizard->show();
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->Run();
        ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
        test::Eventually([] { return false; }, 50);
        const QString log = wizard->ProgressFrame->LogLines().join('\n');
        EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
        // The password is handed to the wizard for the run but must not show up in its log.
        EXPECT_FALSE(log.contains(test::FbTestEnv::get().password));
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
        delete wizard.data();
    }
    QFile::remove(path + QStringLiteral(".l0.nbk"));
    QFile::remove(path + QStringLiteral(".l1.nbk"));
}

TEST_F(BackupWizardLive, AFailingBackupEndsInTheErrorStatus)
{
    // Starts as true, so the test fails if RunBackup does not report the failure.
    bool ok = true;
    const QStringList log = RunBackup(QStringLiteral("/nonexistent-folder/x.fbk"), false, false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.join('\n').contains(QStringLiteral("Failed"))) << log.join('\n').toStdString();
}

} // namespace
} // namespace harlock
