// The validation, statistics and start/stop wizards: option bits, enabling, their
// templates, and live runs on scratch databases.
#include "services/DatabasePurgeF.h"
#include "services/DatabaseStartStopF.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"
#include "services/IBRebuildIndexWizardF.h"
#include "services/ServiceTemplates.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "shell/GlobalDm.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/services/TestServiceWizard.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedOverride.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <typeinfo>

namespace harlock {
namespace {

using test::TTestWizard;

// Answers the two server questions from plain fields, so no server is needed. The defaults
// describe Firebird over TCP. A test that wants another server sets the fields before
// AfterConstruction().
class TTestStatistics : public TTestWizard<TfmDatabaseStatisticsService> {
public:
    bool HostAllowsTCP() const override { return TCP; }
    bool ServerIsInterBase() const override { return InterBase; }
    bool TCP = true;
    bool InterBase = false;
};

using TTestValidation = TTestWizard<TfmDatabaseValidationService>;
using TTestStartStop = TTestWizard<TfmDatabaseStartStop>;

// A host whose bin folder holds the utilities, and two databases.
struct Fixture : ::testing::Test {
    QTemporaryDir bin;
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFDatabase> other{CreateMetaObject<TIFDatabase>(nullptr)};

    void SetUp() override
    {
        // Empty files are enough here, as the wizards in these tests are only checked for offering
        // the local utilities and do not run them.
        for (const char* utility : {"gfix", "gstat"}) {
            QFile file(bin.filePath(QString::fromLatin1(utility)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        host->SetName("localhost");
        host->BinDirectory = bin.path();
        db->SetAlias("Shop");
        db->SetHost("localhost");
        db->SetName("/var/db/shop.fdb");
        db->SetLogin("SYSDBA");
        other->SetAlias("Other");
        other->SetName("/var/db/other.fdb");
    }

    // The wizard starts with the second database chosen. A test that wants "Shop" selects it
    // itself, and a template naming "Shop" has to change the selection visibly when it is loaded.
    // The wizard gets raw pointers, so it must not outlive the fixture.
    template <class W>
    std::unique_ptr<W> Make()
    {
        auto wizard = std::make_unique<W>();
        wizard->Host = host.get();
        wizard->Databases = {db.get(), other.get()};
        wizard->AfterConstruction();
        wizard->SetDatabase(other.get());
        return wizard;
    }

    // Saves the wizard's template, compares it with the checked-in file and returns it.
    QByteArray SaveAndCompare(TfmServiceWizard& wizard, const QString& file, const char* expectedName)
    {
        // The comment is set to a fixed text here and again in ExpectSavedAgain(), so that it
        // cannot make the two files differ.
        wizard.TemplateComment = QStringList{QStringLiteral("weekly")};
        wizard.SaveTemplate(file);
        QFile written(file), expected(QStringLiteral(HARLOCK_TEST_DATA_DIR "/services/") + QLatin1String(expectedName));
        // These checks are EXPECT, not ASSERT, because a fatal assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(expected.open(QIODevice::ReadOnly)) << expectedName;
        const QByteArray bytes = written.readAll();
        // Both files are opened without the Text flag, so line ends are compared exactly as they
        // are stored.
        EXPECT_EQ(bytes.toStdString(), expected.readAll().toStdString());
        return bytes;
    }
    // The loaded wizard writes the same bytes again.
    static void ExpectSavedAgain(TfmServiceWizard& again, const QString& file, const QByteArray& bytes)
    {
        again.TemplateComment = QStringList{QStringLiteral("weekly")};
        // The suffix gives the second file its own name, so the first one stays in place for the
        // loads that follow.
        again.SaveTemplate(file + QStringLiteral("2"));
        QFile second(file + QStringLiteral("2"));
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        EXPECT_EQ(second.readAll().toStdString(), bytes.toStdString());
    }
    // Opening with WriteOnly truncates the file, so a shorter text leaves no remains of the old
    // one. A failed ASSERT only leaves this helper; the calling test goes on.
    static void Write(const QString& file, const QByteArray& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// ---------------------------------------------------------------------------------------
// Validation

TEST(ValidationOptions, Bits)
{
    // A default choice has the structure validation on, which gives 0x40. With it off, CheckDB and
    // ValidateFull add nothing, while the other five options still count: together they give 0x01
    // + 0x04 + 0x08 + 0x10 + 0x20 = 0x3d.
    struct Case {
        TValidationChoice choice;
        uint8_t bits;
    } cases[] = {
        {{}, 0x40},
        {{.ValidateDB = false}, 0},
        // Checking only and record fragments need the structure validation.
        {{.CheckDB = true, .ValidateFull = true}, 0x40 | 0x02 | 0x80},
        {{.CheckDB = true, .ValidateDB = false, .ValidateFull = true}, 0},
        {{.Limbo = true, .IgnoreCheckSum = true, .KillShadows = true, .Mend = true, .Sweep = true,
          .ValidateDB = false},
         0x3d},
    };
    // The casts to int make a failure print numbers; a uint8_t would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(int(ValidationOptionBits(c.choice)), int(c.bits));
}

TEST_F(Fixture, ClearingTheStructureValidationDisablesItsDependants)
{
    auto wizard = Make<TTestValidation>();
    wizard->chCheckDB->setChecked(true);
    wizard->chValidateFull->setChecked(true);
    // The structure validation is on from the start, so the sum is 0x40 + 0x02 + 0x80 = 0xC2.
    EXPECT_EQ(int(ValidationOptionBits(wizard->Choice())), 0xC2);
    wizard->chValidateDB->setChecked(false);
    EXPECT_FALSE(wizard->chCheckDB->isEnabled());
    EXPECT_FALSE(wizard->chValidateFull->isEnabled());
    // The two dependants were not unchecked by the test, yet they no longer contribute any bits.
    EXPECT_EQ(int(ValidationOptionBits(wizard->Choice())), 0);
    wizard->chValidateDB->setChecked(true);
    EXPECT_TRUE(wizard->chCheckDB->isEnabled());
    // Both dependants count again without being checked a second time, so switching the structure
    // validation off and on loses no choice.
    EXPECT_EQ(int(ValidationOptionBits(wizard->Choice())), 0xC2);
}

// Listed limbo transactions are only listed: the service resolves none of them.
TEST_F(Fixture, ValidationLeavesLimboTransactionsAlone)
{
    auto wizard = Make<TTestValidation>();
    wizard->chLimbo->setChecked(true);
    // The thread object is created but not started. The test only asks it for the service it would
    // run and inspects that service's settings.
    std::unique_ptr<TServiceThread> thread(wizard->CreateServiceThread());
    auto* validation = static_cast<TDatabaseValidationThread*>(thread.get());
    std::unique_ptr<TCoreService> service(validation->CreateService());
    auto* validate = dynamic_cast<TIFValidationService*>(service.get());
    // The cast gives null for any other kind of service, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE(validate, nullptr);
    EXPECT_EQ(validate->GlobalAction(), gaNone);
}

TEST_F(Fixture, LocalUtilitiesFollowTheBinFolder)
{
    // Each row puts at most one utility in the folder. gfix enables local execution for validation
    // alone; either gstat or fbstat enables it for statistics alone. The empty name stands for an
    // empty folder, where both wizards are left with the services.
    struct Case {
        const char* utility;
        bool validation, statistics;
    } cases[] = {{"gfix", true, false}, {"gstat", false, true}, {"fbstat", false, true}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utility);
        QTemporaryDir folder;
        if (*c.utility) {
            QFile f(folder.filePath(QString::fromLatin1(c.utility)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The folder is replaced before the wizards are made, so they see this row's utilities and
        // not those from SetUp().
        host->BinDirectory = folder.path();
        auto validation = Make<TTestValidation>();
        auto statistics = Make<TTestStatistics>();
        // Make() leaves the second database chosen, which has no host set. The check is meant for
        // the one on localhost.
        validation->SetDatabase(db.get());
        statistics->SetDatabase(db.get());
        EXPECT_EQ(validation->rbUseLocal->isEnabled(), c.validation);
        EXPECT_EQ(statistics->rbUseLocal->isEnabled(), c.statistics);
    }
}

TEST_F(Fixture, ValidationTemplateByteForByteAndBack)
{
    // Sets values on several pages, saves them and loads them into a second wizard. Three things
    // are checked: the exact bytes, the controls after loading, and that saving the loaded wizard
    // gives the same bytes.
    auto wizard = Make<TTestValidation>();
    wizard->SetDatabase(db.get());
    wizard->chIgnoreCheckSum->setChecked(true);
    wizard->chSweep->setChecked(true);
    wizard->chValidateFull->setChecked(true);
    wizard->chShutdownBefore->setChecked(true);
    wizard->SetShutdownModeIndex(1);
    wizard->edShWait->setValue(30);
    wizard->rbUseLocal->setChecked(true);
    wizard->LogFile->chWriteLog->setChecked(true);
    wizard->LogFile->feLogFileName->setText(QStringLiteral("/logs/shop.log"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.vmt"));
    const QByteArray bytes = SaveAndCompare(*wizard, file, "validation.vmt");
    // The lines of a template end in CR LF on every platform, which is why the byte comparison
    // also covers the line ends.
    EXPECT_TRUE(bytes.contains("DatabaseFilename=1\r\n"));

    auto again = Make<TTestValidation>();
    again->LoadTemplate(file);
    // The second wizard started on the other database, so "Shop" can only come from the template.
    EXPECT_EQ(again->cbDatabase->currentText(), QStringLiteral("Shop"));
    EXPECT_EQ(int(ValidationOptionBits(again->Choice())), int(ValidationOptionBits(wizard->Choice())));
    EXPECT_TRUE(again->chShutdownBefore->isChecked());
    EXPECT_EQ(again->ShutdownModeIndex(), 1);
    EXPECT_EQ(again->edShWait->value(), 30);
    EXPECT_TRUE(again->rbUseLocal->isChecked());
    EXPECT_EQ(again->LogFile->ChosenFile(), QStringLiteral("/logs/shop.log"));
    ExpectSavedAgain(*again, file, bytes);

    // A database no item shows.
    QByteArray text = bytes;
    // replace() changes the copy in text and leaves bytes as it was. The file is overwritten only
    // after the comparison above has used it.
    Write(file, text.replace("Database=Shop", "Database=Nowhere"));
    // Loading has to throw. If it returns, ADD_FAILURE() records that and the test goes on; an
    // exception of another type is not caught here and fails the test in the framework.
    try {
        again->LoadTemplate(file);
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown database name 'Nowhere' in the template file."));
    }
}

TEST_F(Fixture, ValidationFinishPageNamesItsStopLimit)
{
    auto wizard = Make<TTestValidation>();
    // The note must sit on the finish page itself, so that the user reads it before starting the
    // run.
    EXPECT_TRUE(wizard->laStopNote->text().contains(QStringLiteral("cannot stop")));
    EXPECT_EQ(wizard->laStopNote->parentWidget(), wizard->tsFinish);
}

// ---------------------------------------------------------------------------------------
// Statistics

TEST(StatisticsOptions, ItemsAsBitsAndSwitches)
{
    // The order of the items differs from the order of the bits: item 1 gives 4, item 4 gives 1.
    // Item 0 and the indices outside the list, 6 and -1, give no bits and therefore no switch.
    struct Case {
        int item;
        uint8_t bits;
        const char* gstatSwitch;
    } cases[] = {
        {0, 0, nullptr},       {1, 4, "-header"}, {2, 2, "-log"},  {3, 8, "-index"},
        {4, 1, "-data"},       {5, 16, "-system"}, {6, 0, nullptr}, {-1, 0, nullptr},
    };
    // Every switch is looked for in every row, so a row also fails on one switch too many. For
    // item 3 "-index" must be there and the other four must not; where gstatSwitch is null, none
    // may appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(int(StatisticsOptionBits(c.item)), int(c.bits));
        TIFStatisticalService service;
        service.SetDatabaseName(QStringLiteral("/db/x.fdb"));
        service.SetOptions(StatisticsOptionBits(c.item));
        const QStringList args = service.GetCommandLine();
        for (const char* s : {"-header", "-log", "-index", "-data", "-system"})
            EXPECT_EQ(args.contains(QLatin1String(s)), c.gstatSwitch && QLatin1String(s) == QLatin1String(c.gstatSwitch))
                << s;
    }
}

TEST_F(Fixture, StatisticsExecutionModeAndLogPagesFollowTheServer)
{
    // The two settings act separately: TCP decides whether local execution is offered, and an
    // InterBase server decides whether the log pages are.
    struct Case {
        const char* name;
        bool tcp, interBase;
        bool localEnabled, logPagesEnabled;
    } cases[] = {
        {"Firebird over TCP", true, false, true, false},
        {"InterBase over TCP", true, true, true, true},
        {"no TCP", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Make() is of no use here, because it calls AfterConstruction() before the test could set
        // TCP and InterBase.
        auto wizard = std::make_unique<TTestStatistics>();
        wizard->Host = host.get();
        wizard->Databases = {db.get(), other.get()};
        wizard->TCP = c.tcp;
        wizard->InterBase = c.interBase;
        wizard->AfterConstruction();
        // The log pages and local execution are chosen before the database, so SetDatabase() has
        // to deal with choices that may not be allowed.
        wizard->SetOptionIndex(TfmDatabaseStatisticsService::kLogPagesItem);
        wizard->rbUseLocal->setChecked(true);
        wizard->SetDatabase(db.get());
        EXPECT_EQ(wizard->rbUseLocal->isEnabled(), c.localEnabled);
        // Without TCP the local choice made above must not survive on a disabled button; the
        // service button takes over.
        EXPECT_EQ(wizard->rbUseService->isChecked(), !c.localEnabled);
        EXPECT_EQ(wizard->FOptions->button(TfmDatabaseStatisticsService::kLogPagesItem)->isEnabled(),
                  c.logPagesEnabled);
        // The log-pages item stays chosen only where the server has log pages.
        wizard->SetOptionIndex(TfmDatabaseStatisticsService::kLogPagesItem);
        // Where the item is disabled, choosing it ends at item 0 instead.
        EXPECT_EQ(wizard->OptionIndex(), c.logPagesEnabled ? 2 : 0);
    }
}

TEST_F(Fixture, StatisticsNextNeedsADatabase)
{
    auto wizard = std::make_unique<TTestStatistics>();
    wizard->Host = host.get();
    // Neither a database list nor a selection has been given, so the wizard really has no database
    // at this point.
    wizard->AfterConstruction();
    wizard->SetActivePage(1);
    EXPECT_FALSE(wizard->CanGoNext());
    wizard->SetDatabase(db.get());
    EXPECT_TRUE(wizard->CanGoNext());
}

// Start/stop, purge and rebuild-index go past the first page only with a database chosen.
template <class W> void ExpectNextNeedsADatabase(TIFHost* host, TMetaDatabase* db)
{
    // The name may be a mangled one, but it is enough to tell which of the three wizards failed.
    SCOPED_TRACE(typeid(W).name());
    auto wizard = std::make_unique<TTestWizard<W>>();
    wizard->Host = host;
    wizard->AfterConstruction();
    wizard->SetActivePage(0);
    EXPECT_TRUE(wizard->CanGoNext());
    // Page 2 is tested as well as page 1, so the condition must hold even if a page is activated
    // directly, without passing through the one before it.
    for (int page : {1, 2}) {
        wizard->SetActivePage(page);
        EXPECT_FALSE(wizard->CanGoNext()) << page;
    }
    wizard->SetActivePage(1);
    wizard->SetDatabase(db);
    EXPECT_TRUE(wizard->CanGoNext());
}

TEST_F(Fixture, NextPastTheFirstPageNeedsADatabase)
{
    ExpectNextNeedsADatabase<TfmDatabaseStartStop>(host.get(), db.get());
    ExpectNextNeedsADatabase<TfmDatabasePurge>(host.get(), db.get());
    ExpectNextNeedsADatabase<TfmIBRebuildIndexWizard>(host.get(), db.get());
}

TEST_F(Fixture, StatisticsTemplateByteForByteAndBack)
{
    // Follows the same round trip as the validation template: compare with the stored file, load
    // into a fresh wizard, save again.
    auto wizard = Make<TTestStatistics>();
    wizard->SetDatabase(db.get());
    wizard->SetOptionIndex(3);
    wizard->rbUseLocal->setChecked(true);
    wizard->LogFile->chWriteLog->setChecked(true);
    wizard->LogFile->feLogFileName->setText(QStringLiteral("/logs/stats.log"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.smt"));
    const QByteArray bytes = SaveAndCompare(*wizard, file, "statistics.smt");

    auto again = Make<TTestStatistics>();
    again->LoadTemplate(file);
    EXPECT_EQ(again->cbDatabase->currentText(), QStringLiteral("Shop"));
    EXPECT_EQ(again->OptionIndex(), 3);
    EXPECT_TRUE(again->rbUseLocal->isChecked());
    EXPECT_EQ(again->LogFile->ChosenFile(), QStringLiteral("/logs/stats.log"));
    ExpectSavedAgain(*again, file, bytes);

    // An item that does not exist leaves the choice as it was.
    QByteArray text = bytes;
    Write(file, text.replace("Option=3", "Option=9"));
    // Item 4 differs from the 3 that was loaded before and from the 9 in the file, so finding 4
    // afterwards shows that the load left the choice alone.
    again->SetOptionIndex(4);
    again->LoadTemplate(file);
    EXPECT_EQ(again->OptionIndex(), 4);
}

// ---------------------------------------------------------------------------------------
// Start/stop

TEST_F(Fixture, OnlineSkipsTheOptionsPage)
{
    auto wizard = Make<TTestStartStop>();
    wizard->SetDatabase(db.get());
    // Online is the operation a new wizard starts with; nothing has set it here.
    EXPECT_EQ(wizard->Operation(), int(TfmDatabaseStartStop::kOnline));
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isHidden() tells whether the control itself was hidden.
    EXPECT_TRUE(wizard->chShutdownBefore->isHidden());
    EXPECT_TRUE(wizard->chBringOnlineAfter->isHidden());
    wizard->SetActivePage(1);
    // From page 1 the wizard goes straight to 3 when bringing a database online, since page 2
    // holds the shutdown options. With kShutdown the same call gives 2.
    EXPECT_EQ(wizard->GetNextPageIndex(), 3);
    wizard->SetOperation(TfmDatabaseStartStop::kShutdown);
    EXPECT_EQ(wizard->GetNextPageIndex(), 2);
    EXPECT_FALSE(wizard->paShutdown->isHidden());
    EXPECT_TRUE(wizard->rbShForced->isChecked());
}

TEST_F(Fixture, StartStopTemplateByteForByteAndBack)
{
    auto wizard = Make<TTestStartStop>();
    wizard->SetDatabase(db.get());
    wizard->SetOperation(TfmDatabaseStartStop::kShutdown);
    // Index 2 is the mode that denies new attachments, as the check on rbShDenyAttachments after
    // loading shows.
    wizard->SetShutdownModeIndex(2);
    wizard->edShWait->setValue(5);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.hmt"));
    const QByteArray bytes = SaveAndCompare(*wizard, file, "startstop.hmt");

    auto again = Make<TTestStartStop>();
    again->LoadTemplate(file);
    EXPECT_EQ(again->cbDatabase->currentText(), QStringLiteral("Shop"));
    EXPECT_EQ(again->Operation(), int(TfmDatabaseStartStop::kShutdown));
    EXPECT_TRUE(again->rbShDenyAttachments->isChecked());
    EXPECT_EQ(again->edShWait->value(), 5);
    // The options page must be back too, because the loaded operation is a shutdown and this
    // wizard began as an online one.
    EXPECT_TRUE(again->TabVisible(2));
    ExpectSavedAgain(*again, file, bytes);

    // Out-of-range indices keep the current choices.
    QByteArray text = bytes;
    Write(file, text.replace("Operation=1", "Operation=4").replace("ShutdownMode=2", "ShutdownMode=7"));
    // Both choices are moved away from what the first load set, shutdown and mode 2. Keeping
    // online and mode 1 therefore proves that the indices 4 and 7 were ignored, not clamped.
    again->SetOperation(TfmDatabaseStartStop::kOnline);
    again->SetShutdownModeIndex(1);
    again->LoadTemplate(file);
    EXPECT_EQ(again->Operation(), int(TfmDatabaseStartStop::kOnline));
    EXPECT_EQ(again->ShutdownModeIndex(), 1);
}


// ---------------------------------------------------------------------------------------
// Live

const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
    "create index ITEMS_NAME on ITEMS (NAME)",
    "execute block as declare i integer = 0; begin while (i < 200) do begin "
    "insert into ITEMS values (:i, 'n' || :i); i = i + 1; end end",
};

// The explorer's connect and disconnect, counted.
class TFakeExplorer : public IExplorerWindow {
public:
    TMetaDatabase* SelectedDatabase() const override { return nullptr; }
    TMetaDatabase* FirstConnectedDatabase() const override { return nullptr; }
    void PostRepositoryMessage(int, QObject*) override {}
    bool ConnectDatabase(TMetaDatabase* database, bool) override
    {
        ++Connects;
        database->Connect();
        // Reports the state after the attempt, so a connect that quietly failed counts as false.
        return database->GetConnected();
    }
    bool DisconnectDatabase(TMetaDatabase* database) override
    {
        ++Disconnects;
        database->Disconnect();
        return true;
    }
    int Connects = 0;
    int Disconnects = 0;
};

// Runs the wizards against a real database holding one table with 200 rows and an index. The host
// points at the configured test server, and the database object comes from the base class.
struct MaintenanceLive : test::LiveDatabaseTest {
    MaintenanceLive() : LiveDatabaseTest("mtwiz", "MaintShop", kSchema) {}
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        host->SetName(test::FbTestEnv::get().host.toUtf8());
        // An empty folder means that there is no gfix here; the tests then leave out the utility
        // or use the services instead.
        host->BinDirectory = QFileInfo::exists(QStringLiteral("/usr/bin/gfix")) ? QStringLiteral("/usr/bin") : QString();
    }
    void TearDown() override
    {
        // Tests that needed the database alone let go of the admin attachment.
        if (!admin.handle())
            admin.attach(test::FbTestEnv::get().remote(path));
        LiveDatabaseTest::TearDown();
    }

    template <class W>
    std::unique_ptr<W> Make()
    {
        auto wizard = std::make_unique<W>();
        wizard->Host = host.get();
        wizard->AfterConstruction();
        // Unlike the other fixture's Make(), this one selects the database directly and does not
        // fill the wizard's list.
        wizard->SetDatabase(&db);
        return wizard;
    }
    // Runs the wizard from its last page; the log once all of it is written.
    static QString Run(TfmServiceWizard& wizard)
    {
        wizard.show();
        // The run starts from the last page, whichever page the test had reached.
        wizard.SetActivePage(wizard.PageCount() - 1);
        wizard.Run();
        EXPECT_TRUE(test::Eventually([&] { return wizard.ThreadFinished; }, 60000));
        // Lines may still be waiting for the log after the thread has ended; reading it now could
        // cut off the end.
        test::Eventually([&] { return wizard.ProgressFrame->PendingLineCount() == 0; }, 60000);
        // The condition stays false, so this just waits out its 50 ms and the result is of no
        // interest.
        test::Eventually([] { return false; }, 50);
        return wizard.ProgressFrame->LogLines().join(QLatin1Char('\n'));
    }
    // Asks the server itself, over an attachment of its own, so the answer does not depend on what
    // the wizard believes. On failure the error text is returned and then shows up in the failed
    // comparison.
    QString ShutdownMode()
    {
        test::IscTestDb probe;
        QList<QStringList> rows;
        if (!probe.attach(test::FbTestEnv::get().remote(path)) ||
            !probe.query(QStringLiteral("select mon$shutdown_mode from mon$database"), &rows) || rows.isEmpty())
            return probe.error();
        probe.detach();
        return rows.first().first().trimmed();
    }
};

TEST_F(MaintenanceLive, ValidationThroughServicesAndGfix)
{
    // Firebird validates only with exclusive access, so the fixture's own attachment must be
    // closed first.
    admin.detach();
    // The services come first, then gfix. The second pass is left out when the host has no
    // utilities.
    for (bool utility : {false, true}) {
        if (utility && host->BinDirectory.isEmpty())
            continue;
        SCOPED_TRACE(utility ? "gfix" : "services");
        QTemporaryDir dir;
        auto wizard = Make<TTestValidation>();
        // Local execution must be offered exactly when a utility folder was found, also during the
        // pass that uses the services.
        ASSERT_EQ(wizard->rbUseLocal->isEnabled(), utility || !host->BinDirectory.isEmpty());
        (utility ? wizard->rbUseLocal : wizard->rbUseService)->setChecked(true);
        wizard->chValidateFull->setChecked(true);
        wizard->LogFile->chWriteLog->setChecked(true);
        wizard->LogFile->feLogFileName->setText(dir.filePath(QStringLiteral("v.log")));
        const QString log = Run(*wizard);
        EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Validate complete"))) << log.toStdString();
        // The log shows what was run, and the password must not appear in it.
        EXPECT_FALSE(log.contains(test::FbTestEnv::get().password));
        // The log file is checked separately from the window, as it is written by another setting.
        QFile file(dir.filePath(QStringLiteral("v.log")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_TRUE(written.contains("Validate complete")) << written.toStdString();
    }
}

TEST_F(MaintenanceLive, StatisticsLogHoldsWhatTheUtilityPrints)
{
    const QString fbstat = QStringLiteral("/usr/bin/fbstat");
    if (!QFileInfo::exists(fbstat))
        GTEST_SKIP() << "no fbstat";
    const test::FbTestEnv& env = test::FbTestEnv::get();
    // Item 1 prints only the header page, like -h; item 0 prints everything, like -a.
    struct Case {
        int item;
        const char* option;
    } cases[] = {{1, "-h"}, {0, "-a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        QProcess process;
        process.start(fbstat, {QString::fromLatin1(c.option), QStringLiteral("-user"), env.user,
                               QStringLiteral("-password"), env.password, env.remote(path)});
        ASSERT_TRUE(process.waitForFinished(60000));
        QStringList expected;
        // Leaves out blank lines and those that can differ between two runs, such as times and the
        // transaction and attachment counters, which move on with new attachments.
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.contains(QStringLiteral("time"), Qt::CaseInsensitive) &&
                !line.contains(QStringLiteral("Attributes")) && !line.contains(QStringLiteral("transaction")) &&
                !line.contains(QStringLiteral("Next attachment")) && !line.contains(QStringLiteral("Next header")))
                expected << line.trimmed();
        // With nothing to expect, the comparison below would pass without checking a line.
        ASSERT_FALSE(expected.isEmpty());

        auto wizard = Make<TTestStatistics>();
        EXPECT_FALSE(wizard->FOptions->button(TfmDatabaseStatisticsService::kLogPagesItem)->isEnabled());
        wizard->SetOptionIndex(c.item);
        const QString log = Run(*wizard);
        EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
        EXPECT_TRUE(wizard->ProgressFrame->smmLog->font().fixedPitch());
        QStringList lines;
        for (const QString& line : log.split(QLatin1Char('\n')))
            lines << line.trimmed();
        // Looks for each line anywhere in the log, so order and repeats are not checked; the size
        // check below at least rules out a shorter log.
        for (const QString& line : expected)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        EXPECT_GE(lines.size(), expected.size());
        // Details of the table belong to the full analysis and must be missing from the header
        // alone.
        EXPECT_EQ(log.contains(QStringLiteral("ITEMS (")), c.item == 0) << log.toStdString();
    }
}

TEST_F(MaintenanceLive, ForcedShutdownThenOnlineReconnectsTheExplorer)
{
    admin.detach();
    TFakeExplorer explorer;
    // The fake lives on this test's stack, so the former window is kept and put back at the end.
    IExplorerWindow* previous = GetExplorerWindow();
    SetExplorerWindow(&explorer);
    QStringList questions;
    const test::TScopedOverride hook(MessageFormShowHook, [&questions](QWidget* form) {
        if (auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel")))
            questions << label->text();
        // The click is queued, because the hook runs while the form is being shown. With the form
        // as context, the click is dropped if the form is destroyed first.
        QTimer::singleShot(0, form, [form] {
            // The button text may carry a mnemonic, as in "&Yes", so the ampersand is removed
            // before comparing.
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Yes")) {
                    b->click();
                    return;
                }
        });
    });
    db.RaiseConnectErrors = true;
    // Connects directly and not through the explorer, so the fake's counters stay at 0 until the
    // wizard uses it.
    db.Connect();
    ASSERT_TRUE(db.GetConnected());

    auto shutdown = Make<TTestStartStop>();
    shutdown->Registered = &db;
    shutdown->rbUseService->setChecked(true);
    shutdown->SetOperation(TfmDatabaseStartStop::kShutdown);
    shutdown->SetShutdownModeIndex(0);
    shutdown->edShWait->setValue(0);
    shutdown->show();
    shutdown->SetActivePage(1);
    // Leaving page 1 asks one question. The hook answers Yes, the explorer disconnects the
    // database, and the options page follows.
    shutdown->Next();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(explorer.Disconnects, 1);
    EXPECT_FALSE(db.GetConnected());
    EXPECT_EQ(shutdown->ActivePageIndex(), 2);
    QString log = Run(*shutdown);
    EXPECT_TRUE(shutdown->LastRunSucceeded) << log.toStdString();
    // 1 is Firebird's multi-user shutdown, which still lets the owner and SYSDBA attach; 0,
    // checked further down, is normal operation.
    EXPECT_EQ(ShutdownMode(), QStringLiteral("1"));
    // The wizard reconnects what it had disconnected, once and through the explorer.
    EXPECT_EQ(explorer.Connects, 1);
    EXPECT_TRUE(db.GetConnected());

    auto online = Make<TTestStartStop>();
    online->rbUseLocal->setChecked(!host->BinDirectory.isEmpty());
    online->show();
    online->SetActivePage(1);
    online->Next();
    EXPECT_EQ(online->ActivePageIndex(), 3);
    // Bringing the database online asks nothing, so the count stays at the single question from
    // the shutdown.
    EXPECT_EQ(questions.size(), 1);
    log = Run(*online);
    EXPECT_TRUE(online->LastRunSucceeded) << log.toStdString();
    EXPECT_EQ(ShutdownMode(), QStringLiteral("0"));
    EXPECT_EQ(explorer.Disconnects, 1);

    db.Disconnect();
    SetExplorerWindow(previous);
}

} // namespace
} // namespace harlock
