// The database registration dialog driven as a user would: its pages saved into the
// registration, the alias rules, the alias file, log files, the edit lock of another copy,
// and its connection checks on the live server.
#include "tests/servers/ConnectionTestParts.h"
#include "tests/servers/ServersTestSupport.h"

#include "settingsdialogs/IBRegDBOptionsF.h"

#include "servers/DatabaseProbe.h"
#include "servers/IBDBConnectFm.h"
#include "servers/ServerStartup.h"
#include "settingsdialogs/OptionsControls.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBServerHelpers.h"
#include "shell/GlobalDm.h"
#include "shell/Main.h"
#include "shell/TolvBaseF.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace harlock::test {
namespace {

// A file that cannot be opened reads as empty bytes, the same as an empty file, so a comparison
// with expected text fails instead of stopping the test.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile closes when it goes out of scope, so the bytes are on disk before the caller opens a
// dialog on them. A failed open ends only this helper: ASSERT_TRUE returns from here and the
// calling test goes on.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Fixture for the dialog tests that need no server. Each test builds registrations with
// AddDatabase, passes a lambda to Run that plays the user, and then checks the registration, the
// files in FDir and the message texts gathered in Boxes.
class RegDBOptions : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        RecordMessageBoxes(Boxes, AnswerYes);
        FSavedBaseName = ProgramBaseName();
        // The process id keeps test processes running side by side apart. The name is set before
        // Global is created and put back after Global is gone, so the whole life of Global passes
        // under it.
        SetProgramBaseName(QStringLiteral("harlock-regdbopt-%1").arg(QCoreApplication::applicationPid()));
        Global = std::make_unique<TdmGlobal>();
    }
    void TearDown() override
    {
        // Global goes first, since the repository and its registrations are reached through it,
        // and the base fixture is torn down last.
        Global.reset();
        SetProgramBaseName(FSavedBaseName);
        MessageFormShowHook = nullptr;
        ServersTest::TearDown();
    }
    // Gives null if the repository of Global is of another class.
    TIFRepository* Repository() const { return qobject_cast<TIFRepository*>(Global->Repository()); }
    // Registers a database on localhost. Tests that need another host or port change it on the
    // returned pointer, which they never delete.
    TIFDatabase* AddDatabase(const QByteArray& alias, const QByteArray& name = "/data/emp.fdb")
    {
        TIFDatabase* database = Repository()->AddIFDatabase();
        database->SetAlias(alias);
        database->SetName(name);
        database->SetHost("localhost");
        database->SetLogin("SYSDBA");
        return database;
    }
    // Runs the dialog for the database with drive inside its exec; the dialog is closed
    // with Cancel when drive leaves it open. The dialog's answer.
    bool Run(TIFDatabase* database, const std::function<void(TfmIBRegDBOptions*)>& drive, bool readCharsets = false)
    {
        std::unique_ptr<TfmIBRegDBOptions> dialog(CreateForm<TfmIBRegDBOptions>());
        dialog->ReadCharsetsOnShow = readCharsets;
        // The path is read from the fixture when the dialog asks for it, not when the lambda is
        // made. It stays empty unless a test sets AliasFile before Run.
        dialog->AliasFileLocator = [this](TIFDatabase*) { return AliasFile; };
        Dialog = dialog.get();
        bool ran = false;
        // EditDatabase blocks in the dialog's own event loop, so the drive is queued beforehand
        // and starts once that loop runs. With the dialog as context object, the call is dropped
        // if the dialog is destroyed first.
        QTimer::singleShot(0, dialog.get(), [&] {
            drive(dialog.get());
            // Reached even when an ASSERT inside drive fails, because that returns from drive
            // alone. The dialog is then still closed below.
            ran = true;
            // An OK that was accepted has already hidden the dialog. One that was refused leaves
            // it visible, and this reject makes Run return false.
            if (dialog->isVisible())
                dialog->reject();
        });
        bool reconnect = false;
        bool refresh = false;
        const bool accepted = dialog->EditDatabase(database, true, reconnect, refresh);
        // Without this check a dialog that returned before its loop ran would let every
        // expectation inside drive be skipped unnoticed.
        EXPECT_TRUE(ran);
        Dialog = nullptr;
        return accepted;
    }
    // The click is delivered synchronously, so the OK handler has finished on return and a test
    // can read isVisible() straight away to learn whether OK was refused.
    static void PressOK(TfmIBRegDBOptions* dialog) { QTest::mouseClick(dialog->buOK, Qt::LeftButton); }
    // Focus moves only inside the active window.
    static void Activate(QWidget* dialog)
    {
        // Activation is asynchronous on most window systems. Without the wait, a following
        // setFocus() might send no focus events, and the handlers for entering or leaving a field
        // would not run.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }

    // Texts of the message boxes shown so far. Tests that run the dialog several times clear it
    // before each run so that the size counts one run only.
    QStringList Boxes;
    bool AnswerYes = true;
    QString AliasFile;
    // Set only while Run is active, since the dialog is destroyed when Run returns.
    TfmIBRegDBOptions* Dialog = nullptr;
    std::unique_ptr<TdmGlobal> Global;
    QString FSavedBaseName;
};

TEST(RegDBOptionsRules, AliasesAreMadeUniqueForTheEditedRegistration)
{
    std::unique_ptr<TIFDatabase> a(CreateMetaObject<TIFDatabase>(nullptr));
    std::unique_ptr<TIFDatabase> a1(CreateMetaObject<TIFDatabase>(nullptr));
    std::unique_ptr<TIFDatabase> edited(CreateMetaObject<TIFDatabase>(nullptr));
    QHash<QByteArray, TMetaDatabase*> registered = {{"A", a.get()}, {"A(1)", a1.get()}};
    // QHash::value gives a null pointer for an alias that is not registered, which is how the rule
    // learns that a name is free.
    auto find = [&](const QByteArray& alias) { return registered.value(alias); };
    // A taken numbered alias is counted on from its base: "A(1)" held by another registration
    // becomes "A(2)", not "A(1)(1)". An alias held by the edited registration itself does not
    // count as taken.
    const struct {
        QByteArray alias;
        TMetaDatabase* edited;
        QByteArray expected;
    } cases[] = {
        {"B", edited.get(), "B"},          // free
        {"A", edited.get(), "A(2)"},       // A and A(1) taken
        {"A(1)", a1.get(), "A(1)"},        // saving A(1) again for its own registration
        {"A(1)", edited.get(), "A(2)"},    // another registration's numbered alias
        {"  A(1) ", a1.get(), "A(1)"},     // trimmed first
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeAliasUniqueFor(c.alias, c.edited, find), c.expected) << c.alias.constData();
    registered.insert("A(2)", edited.get());
    // With A, A(1) and A(2) all taken, registration a still keeps its own "A". With no edited
    // registration nothing is exempt, so the next free number is 3.
    EXPECT_EQ(MakeAliasUniqueFor("A", a.get(), find), "A");
    EXPECT_EQ(MakeAliasUniqueFor("A", nullptr, find), "A(3)");
}

TEST(RegDBOptionsRules, CharsetsOfferNeitherUnicodeBEnorLEAndReadThemAsUtf8)
{
    // The filter ignores case, so "unicode_le" goes as well, and the remaining names keep their
    // order.
    EXPECT_EQ(FilterRegistrationCharsets({"NONE", "UNICODE_BE", "UTF8", "unicode_le", "WIN1251"}),
              (QStringList{"NONE", "UTF8", "WIN1251"}));
    // Blanks around a name are trimmed, and an empty name stays empty rather than turning into a
    // default.
    const struct {
        QString name, expected;
    } cases[] = {{"UNICODE_LE", "UTF8"}, {"UNICODE_BE", "UTF8"}, {" WIN1251 ", "WIN1251"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RegistrationCharsetName(c.name), c.expected) << c.name.toStdString();
}

TEST(RegDBOptionsRules, TransactionParametersKeepOnlyTheKnownOnesAsTyped)
{
    // A line is matched without regard to case, leading blanks, an "isc_tpb_" prefix or a value
    // after "=", yet it is returned exactly as typed: "  write" keeps its two blanks. The bare
    // prefix names no parameter and is dropped, and lock_timeout is dropped with or without a
    // value.
    const struct {
        QString line;
        bool kept;
    } cases[] = {
        {"isc_tpb_nowait", true}, {"lock_read=T", true},  {"ISC_TPB_REC_VERSION", true},
        {"  write", true},        {"lock_timeout", false}, {"lock_timeout=5", false},
        {"protected", false},     {"autocommit", false},   {"no_auto_undo", false},
        {"", false},              {"isc_tpb_", false},     {"read_committed", true},
    };
    // Each line is cleaned in a list of its own, so a wrongly kept line cannot hide behind another
    // one.
    for (const auto& c : cases) {
        const QStringList result = CleanTransactionParams({c.line});
        EXPECT_EQ(result, c.kept ? QStringList{c.line} : QStringList{}) << c.line.toStdString();
    }
}

TEST_F(RegDBOptions, LoadsAndSavesThePagesIntoTheRegistration)
{
    TIFDatabase* database = AddDatabase("emp");
    // Never offered by the dialog: the box shows UTF8 for it, and OK then writes UTF8 into the
    // registration.
    database->SetCharSet("UNICODE_LE");
    database->SetPassword("secret");
    database->SetStorePasswords(true);
    // The starting kind and parameters differ from the ones chosen later, so the memo text checked
    // below can only come from the change of kind.
    database->SetDataTransact(tpSnapshot);
    database->SetDataTransactProps({"concurrency", "nowait"});
    database->QuickSaveEnabled = false;
    database->QuickSavePeriod = 5;
    database->SetEvents({"A", "B"});
    const QString quickDir = FDir.filePath(QStringLiteral("quick"));
    EXPECT_TRUE(Run(database, [&](TfmIBRegDBOptions* d) {
        EXPECT_EQ(d->cbDBCharset->currentText(), QStringLiteral("UTF8"));
        EXPECT_EQ(d->frmDBConnect->edPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->edAlias->text(), QStringLiteral("emp"));
        // Disconnected: no events to edit.
        EXPECT_FALSE(d->lvEvents->isEnabled());
        EXPECT_FALSE(d->chEventsRegistered->isEnabled());
        // A kind fills its memo; leaving the memo deletes what no transaction takes.
        d->rgDataTransact->SelectTag(tpReadCommited);
        // The handler is called directly, so the memo is filled whether or not SelectTag raises
        // the change itself.
        d->rgDataTransact->OnChange(d->rgDataTransact);
        EXPECT_EQ(d->meDataTransact->toPlainText(), QStringLiteral("write\nnowait\nread_committed\nrec_version"));
        d->SelectPage(d->tsTransactions);
        Activate(d);
        // The clean-up hangs on losing focus: the text is set while the metadata memo has the
        // focus, and moving to the data memo removes "lock_timeout", the one line of the three
        // that is not accepted.
        d->meMetaTransact->setFocus();
        d->meMetaTransact->setPlainText(QStringLiteral("isc_tpb_nowait\nlock_timeout\nlock_read=T"));
        d->meDataTransact->setFocus();
        EXPECT_EQ(d->meMetaTransact->toPlainText(), QStringLiteral("isc_tpb_nowait\nlock_read=T"));
        d->chQuickSave->setChecked(true);
        d->seQuickSavePeriod->setValue(3);
        // The folder does not exist yet; the test later expects it to have been created.
        d->edQuickSaveDir->setText(quickDir);
        d->chCapitalizeNames->setChecked(!database->CapitalizeNames());
        d->chSysTriggers->setChecked(true);
        d->chShowSystemTablesInPerf->setChecked(true);
        // Only InterBase 9 and later encrypt databases.
        EXPECT_FALSE(d->edEncryptionPassword->isVisibleTo(d));
        EXPECT_EQ(d->edEncryptionPassword->echoMode(), QLineEdit::Password);
        d->chTrimCharFields->setChecked(false);
        // The registration starts with a stored password and StorePasswords on, so an empty field
        // at OK has to switch the storing off.
        d->frmDBConnect->edPassword->clear();
        d->edAlias->setText(QStringLiteral("emp renamed"));
        PressOK(d);
    }));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(database->GetAlias(), "emp renamed");
    EXPECT_EQ(database->GetCharSet(), "UTF8");
    EXPECT_EQ(database->DataTransact(), tpReadCommited);
    EXPECT_TRUE(database->SystemObjectOptions().testFlag(sooTriggers));
    EXPECT_TRUE(database->ShowSystemTablesInPerf);
    EXPECT_FALSE(database->TrimCharFields);
    // The password was cleared: none is stored.
    EXPECT_FALSE(database->StorePasswords());
    // Saving cleared the registration of events while disconnected.
    EXPECT_FALSE(database->EventsRegistered());
    // The events themselves survive the save although their list was disabled in the dialog.
    EXPECT_EQ(database->GetEvents(), (QStringList{"A", "B"}));
    // The main window's quick save follows the page; the folder was made on closing.
    EXPECT_TRUE(database->QuickSaveEnabled);
    const TQuickSaveOptions options = QuickSaveFromRegistration(database);
    EXPECT_TRUE(options.Enabled);
    EXPECT_EQ(options.Interval, 3);
    EXPECT_TRUE(QDir(quickDir).exists());
}

TEST_F(RegDBOptions, TheNameBoxListsTheHostsRegisteredFilesAndAliases)
{
    TIFDatabase* database = AddDatabase("emp");
    AddDatabase("stock", "/data/stock.fdb");
    AddDatabase("Stock copy", "/data/STOCK.fdb");             // the same file, once
    AddDatabase("elsewhere", "/data/far.fdb")->SetHost("far"); // another host
    AddDatabase("other port", "/data/port.fdb")->SetPort("3051");
    AliasFile = FDir.filePath(QStringLiteral("databases.conf"));
    // The comment line, the blank line and the line without "=" yield no alias. The trailing
    // comment after the first path does not stop "employee" from being read.
    WriteFile(AliasFile, "# aliases\nemployee = /data/emp.fdb # the sample\n  \nbroken line\nAudit=/x/a.fdb\n");
    EXPECT_FALSE(Run(database, [](TfmIBRegDBOptions* d) {
        QStringList items;
        for (int i = 0; i < d->cbDBName->count(); ++i)
            items << d->cbDBName->itemText(i);
        // Registered files come first, then the aliases in sorted order, so Audit precedes
        // employee although the file has them the other way round. The edited registration's own
        // /data/emp.fdb is not among the items.
        EXPECT_EQ(items, (QStringList{"/data/stock.fdb", "Audit", "employee"}));
        // The registration's own name stays in the box.
        EXPECT_EQ(d->cbDBName->currentText(), QStringLiteral("/data/emp.fdb"));
        EXPECT_EQ(d->edAlias->text(), QStringLiteral("emp"));
    }));
    // Without an alias file the registrations alone; the host compares without case.
    EXPECT_EQ(HostDatabaseNames("LOCALHOST", "", {database, nullptr}, FDir.filePath("missing.conf")),
              QStringList{"/data/emp.fdb"});
}

TEST_F(RegDBOptions, CancelLeavesTheRegistrationAndTheAliasFileAlone)
{
    TIFDatabase* database = AddDatabase("emp");
    AliasFile = FDir.filePath(QStringLiteral("databases.conf"));
    const QByteArray text = "# aliases\nemp = /data/emp.fdb # the sample\nother = /data/o.fdb\n";
    WriteFile(AliasFile, text);
    EXPECT_FALSE(Run(database, [](TfmIBRegDBOptions* d) {
        d->edAlias->setText(QStringLiteral("staff"));
        // The outcome of the connection test is not checked, so it does not matter whether a
        // server answers on localhost. The point is that neither the test nor the page change
        // writes anything before OK.
        QTest::mouseClick(d->buTestConnect, Qt::LeftButton);
        d->SelectPage(d->tsLogs);
        d->reject();
    }));
    EXPECT_EQ(database->GetAlias(), "emp");
    EXPECT_EQ(ReadFile(AliasFile), text);
}

TEST_F(RegDBOptions, OKRewritesTheAliasFileEntryOrWarnsAndStillSaves)
{
    AliasFile = FDir.filePath(QStringLiteral("databases.conf"));
    const QByteArray text = "# aliases\nemp = /data/emp.fdb # the sample\nother = /data/o.fdb\n";
    // Only the alias in front of "=" may change; both comments and the other entry must come back
    // byte for byte. "st#aff" cannot be written because "#" starts a comment in this file, but the
    // registration still takes it.
    const struct {
        const char* label;
        QString alias;
        bool readOnly;
        QByteArray file;
        bool warned;
    } cases[] = {
        {"renamed", "staff", false, "# aliases\nstaff = /data/emp.fdb # the sample\nother = /data/o.fdb\n", false},
        {"refused alias", "st#aff", false, text, true},
        {"read-only file", "staff", true, text, true},
    };
    TIFDatabase* database = AddDatabase("emp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.readOnly && ::geteuid() == 0) {
            std::printf("skipped \"%s\": file modes do not bind root\n", c.label);
            continue;
        }
        Boxes.clear();
        // Makes the file writable again after a read-only case, or WriteFile could not reset it.
        // On the first pass the file does not exist yet and the call changes nothing.
        QFile::setPermissions(AliasFile, QFile::ReadOwner | QFile::WriteOwner);
        WriteFile(AliasFile, text);
        if (c.readOnly) {
            QFile::setPermissions(AliasFile, QFile::ReadOwner);
            // The folder is locked too, so the entry cannot get in by way of a new file replacing
            // the old one.
            QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
        // An accepted run leaves its new alias in the registration, so each case starts again from
        // "emp", the name in the file.
        database->SetAlias("emp");
        EXPECT_TRUE(Run(database, [&](TfmIBRegDBOptions* d) {
            d->edAlias->setText(c.alias);
            PressOK(d);
        }));
        // The folder must be writable again for the next case and for the removal of the temporary
        // directory.
        QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(database->GetAlias(), c.alias.toUtf8());
        EXPECT_EQ(ReadFile(AliasFile), c.file);
        EXPECT_EQ(Boxes.size(), c.warned ? 1 : 0) << Boxes.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(RegDBOptions, LogFilesAreCheckedWithoutTouchingTheirBytes)
{
    const QString existing = FDir.filePath(QStringLiteral("meta.sql"));
    WriteFile(existing, "create table t (i int);\n");
    const QString locked = FDir.filePath(QStringLiteral("locked.sql"));
    WriteFile(locked, "x");
    QFile::setPermissions(locked, QFile::ReadOwner);
    const struct {
        const char* label;
        QString file;
        bool accepted;
    } cases[] = {
        {"existing file", existing, true},
        {"missing file in a folder", FDir.filePath(QStringLiteral("new.sql")), true},
        {"read-only file", locked, false},
        {"a folder", FDir.path(), false},
        {"missing folder", FDir.filePath(QStringLiteral("none/x.sql")), false},
    };
    TIFDatabase* database = AddDatabase("logs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.file == locked && ::geteuid() == 0) {
            std::printf("skipped \"%s\": file modes do not bind root\n", c.label);
            continue;
        }
        Boxes.clear();
        // Noted inside the drive, because Run closes a dialog that is still open and the
        // difference would be lost afterwards.
        bool stayed = false;
        EXPECT_EQ(Run(database,
                      [&](TfmIBRegDBOptions* d) {
                          d->chMetaLog->setChecked(true);
                          d->edMetaLog->setText(c.file);
                          PressOK(d);
                          stayed = d->isVisible();
                          if (stayed) {
                              // A refused log file brings the user to the page where it is
                              // entered.
                              EXPECT_EQ(d->pcPages->ActivePage(), d->tsLogs);
                          }
                      }),
                  c.accepted);
        EXPECT_EQ(stayed, !c.accepted);
        EXPECT_EQ(Boxes.size(), c.accepted ? 0 : 1);
        if (!c.accepted && !Boxes.isEmpty()) {
            EXPECT_TRUE(Boxes.first().startsWith(QStringLiteral("Metadata log file open error:")))
                << Boxes.first().toStdString();
        }
    }
    // Checking whether a log can be opened must neither truncate nor extend an existing file, and
    // must leave no new file behind for a missing one.
    EXPECT_EQ(ReadFile(existing), "create table t (i int);\n");
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("new.sql"))));
}

TEST_F(RegDBOptions, AnotherCopyEditingTheDatabaseBlocksOK)
{
    // The process id in the alias keeps this test's lock apart from that of another test process
    // on the same machine.
    const QString alias = QStringLiteral("emp %1").arg(QCoreApplication::applicationPid());
    TIFDatabase* database = AddDatabase(alias.toUtf8());
    {
        // Plays the other program copy: it holds the lock under the database's alias until the end
        // of this block, and the second Run below then succeeds.
        TSyncHolder holder({QStringLiteral("database"), alias});
        ASSERT_TRUE(holder.Held);
        bool stayed = false;
        EXPECT_FALSE(Run(database, [&](TfmIBRegDBOptions* d) {
            d->chAutoConnect->setChecked(true);
            PressOK(d);
            stayed = d->isVisible();
        }));
        EXPECT_TRUE(stayed);
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes.first().startsWith(QStringLiteral("Registered database '%1' is used or edited").arg(alias)))
            << Boxes.first().toStdString();
        // The box was checked in the dialog, but a refused OK must not have copied any of it into
        // the registration.
        EXPECT_FALSE(database->AutoConnect);
    }
    Boxes.clear();
    EXPECT_TRUE(Run(database, [&](TfmIBRegDBOptions* d) {
        d->chAutoConnect->setChecked(true);
        PressOK(d);
    }));
    EXPECT_TRUE(database->AutoConnect);
    // Saving takes the lock itself, so the count back at zero shows that the dialog released it.
    EXPECT_EQ(database->SyncUseCount(), 0);
}

TEST_F(RegDBOptions, TheTimerFetchWaitsForTheOwnHostAndAPageChangeCancelsIt)
{
    TIFDatabase* database = AddDatabase("emp");
    EXPECT_FALSE(Run(database, [&](TfmIBRegDBOptions* d) {
        // The registration's host is localhost. A name without a host prefix counts as local, the
        // prefix is compared without case, and a port after the slash does not make it another
        // host.
        const struct {
            QString name;
            bool own;
        } cases[] = {{"/data/x.fdb", true}, {"localhost:/data/x.fdb", true}, {"LOCALHOST/3051:/x.fdb", true},
                     {"elsewhere:/data/x.fdb", false}};
        for (const auto& c : cases)
            EXPECT_EQ(d->NameOnOwnHost(c.name), c.own) << c.name.toStdString();
        d->SelectPage(d->tsConnection);
        Activate(d);
        // Entering the name box sets NameEntered and leaving it starts the timer, even though
        // nothing was typed. Changing the page clears the flag again.
        d->cbDBName->setFocus();
        EXPECT_TRUE(d->NameEntered);
        d->edAlias->setFocus();
        EXPECT_TRUE(d->CharsetTimer->isActive());
        // Another page before the timer fires: the fetch does nothing.
        d->SelectPage(d->tsLogs);
        EXPECT_FALSE(d->NameEntered);
        // The timer is stopped and its work called by hand, so the test need not wait. With
        // NameEntered cleared, no probe may have been started.
        d->CharsetTimer->stop();
        d->GetDefaultCharset(true);
        EXPECT_EQ(RunningDatabaseProbes(), 0);
    }));
}

// Adds a real database, created on the test server for each test and dropped afterwards, with a
// registration that points to it.
class LiveRegDBOptions : public RegDBOptions {
protected:
    void SetUp() override
    {
        RegDBOptions::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(QStringLiteral("regdbopt"));
        // The default charset WIN1251 differs from the registration's charset, so a test can tell
        // a value fetched from the server from the one already shown.
        ASSERT_TRUE(Server.create(env.remote(Path), QStringLiteral("WIN1251"))) << Server.error().toStdString();
        Server.detach();
        Database = AddDatabase("live", Path.toUtf8());
        Database->SetHost(env.host.toUtf8());
        Database->SetLogin(env.user.toUtf8());
        Database->SetPassword(env.password.toUtf8());
        Database->SetStorePasswords(true);
        Database->SetCharSet("UNICODE_LE");
    }
    void TearDown() override
    {
        // SetUp may have ended before the database was registered or the path chosen, hence the
        // checks on Database and Path.
        if (Database && Database->GetConnected())
            Database->Disconnect();
        // A probe still running could hold an attachment, and a database in use cannot be dropped.
        EXPECT_EVENTUALLY(RunningDatabaseProbes() == 0, 60000);
        if (!Path.isEmpty() && Server.attach(FbTestEnv::get().remote(Path)))
            Server.drop();
        // Comes last because Database belongs to the repository that the base TearDown destroys
        // together with Global.
        RegDBOptions::TearDown();
    }
    IscTestDb Server;
    QString Path;
    TIFDatabase* Database = nullptr;
};

TEST_F(LiveRegDBOptions, ReadsTheServersCharsetsAndItsDefaultAndTestsTheConnection)
{
    EXPECT_FALSE(Run(
        Database,
        [&](TfmIBRegDBOptions* d) {
            // The list arrives from the server while the dialog is open. More than ten entries
            // shows that it is the server's list, and only then are the items compared.
            ASSERT_EVENTUALLY(d->cbDBCharset->count() > 10, 60000);
            QStringList items;
            for (int i = 0; i < d->cbDBCharset->count(); ++i)
                items << d->cbDBCharset->itemText(i);
            EXPECT_TRUE(items.contains(QStringLiteral("WIN1251")));
            EXPECT_FALSE(items.contains(QStringLiteral("UNICODE_LE")));
            EXPECT_FALSE(items.contains(QStringLiteral("UNICODE_BE")));
            EXPECT_EQ(d->cbDBCharset->currentText(), QStringLiteral("UTF8"));
            QTest::mouseClick(d->buDefCharSet, Qt::LeftButton);
            EXPECT_EQ(d->cbDBCharset->currentText(), QStringLiteral("WIN1251"));
            QTest::mouseClick(d->buTestConnect, Qt::LeftButton);
            // Compares the whole list, so a box raised by the charset reading or the default
            // button would fail here too.
            EXPECT_EQ(Boxes, QStringList{QStringLiteral("Connected!")});
            EXPECT_TRUE(Errors.empty());
        },
        true));
    // The registration's own database was never connected for it.
    EXPECT_FALSE(Database->GetConnected());
}

TEST_F(LiveRegDBOptions, AScriptsDatabaseDefaultIsTheDatabasesOwnDefaultCharset)
{
    Database->SetCharSet("UTF8");
    // Disconnected: the connection charset, and nothing connects.
    EXPECT_EQ(DatabaseDefaultCharsetType(Database), ctUtf8);
    EXPECT_FALSE(Database->GetConnected());
    ASSERT_TRUE(Database->Connect());
    // Once connected, the answer comes from the database, created with WIN1251, and no longer from
    // the UTF8 of the registration.
    EXPECT_EQ(DatabaseDefaultCharsetType(Database), ctCp1251);
}

TEST_F(LiveRegDBOptions, TheTimerFetchesTheDefaultAfterTheNameBoxIsLeft)
{
    EXPECT_FALSE(Run(Database, [&](TfmIBRegDBOptions* d) {
        d->SelectPage(d->tsConnection);
        Activate(d);
        d->cbDBName->setFocus();
        d->edAlias->setFocus();
        // Ends the drive at once if no timer was started, instead of waiting out the minute below.
        ASSERT_TRUE(d->CharsetTimer->isActive());
        EXPECT_EVENTUALLY(d->cbDBCharset->currentText() == QStringLiteral("WIN1251"), 60000);
    }));
}

TEST_F(LiveRegDBOptions, CancelOfTestConnectionOnASilentPortReturnsAtOnce)
{
    TSilentListener silent;
    Database->SetPort(QByteArray::number(silent.Port()));
    // Stays -1 when Cancel was never pressed, which the check for at least 0 then reports.
    qint64 returnedAfter = -1;
    EXPECT_FALSE(Run(Database, [&](TfmIBRegDBOptions* d) {
        // Cancel once the wait box shows; the time runs from the Cancel.
        QElapsedTimer cancelled;
        QElapsedTimer since;
        since.start();
        // The click on the test button does not return until the wait is over, so Cancel has to be
        // pressed from a timer that fires in the event loop running meanwhile.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (since.elapsed() > 60000) {
                poll.stop();
                ADD_FAILURE() << "the wait box never showed";
                return;
            }
            // The wait box is a window of its own and is searched among the top-level widgets. A
            // box that is not yet visible is passed over and tried again 10 ms later.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible())
                    if (auto* cancel = box->findChild<QPushButton*>()) {
                        // Stopped before the click, so that a later tick cannot press Cancel a
                        // second time or restart the clock.
                        poll.stop();
                        cancelled.start();
                        QTest::mouseClick(cancel, Qt::LeftButton);
                        return;
                    }
        });
        poll.start();
        QTest::mouseClick(d->buTestConnect, Qt::LeftButton);
        poll.stop();
        returnedAfter = cancelled.isValid() ? cancelled.elapsed() : -1;
    }));
    EXPECT_GE(returnedAfter, 0);
    EXPECT_LT(returnedAfter, 2000);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(LiveRegDBOptions, AConnectedDatabaseOffersItsEventsAndAsksBeforeAReconnect)
{
    // UNICODE_LE is shown as UTF8 but is no connection charset.
    Database->SetCharSet("UTF8");
    ASSERT_TRUE(Database->Connect());
    // The order matters: "No" keeps the dialog open and the role unsaved, so the second run finds
    // the same change to ask about, and "Yes" saves it.
    const struct {
        bool answerYes;
        bool accepted;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answerYes ? "Yes" : "No");
        Boxes.clear();
        RecordMessageBoxes(Boxes, c.answerYes);
        bool stayed = false;
        EXPECT_EQ(Run(Database,
                      [&](TfmIBRegDBOptions* d) {
                          EXPECT_TRUE(d->lvEvents->isEnabled());
                          // The role is part of the connection info, so changing it alone is
                          // enough to raise the question.
                          d->frmDBConnect->edRole->setText(QStringLiteral("RDB$ADMIN"));
                          PressOK(d);
                          stayed = d->isVisible();
                      }),
                  c.accepted);
        EXPECT_EQ(stayed, !c.accepted);
        // An ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes.first().startsWith(QStringLiteral("The database connection info has been changed.")));
    }
    EXPECT_EQ(Database->GetRole(), "RDB$ADMIN");
}

TEST_F(LiveRegDBOptions, AnEventAddedAndRegisteredOnTheEventsPageArrivesFromAnotherAttachment)
{
    Database->SetCharSet("UTF8");
    ASSERT_TRUE(Database->Connect());
    TIBEventList* list = TIBEventList::Create();
    // Emptied first, so that the counts and indexes below refer to this test's events only.
    list->Clear();
    EXPECT_TRUE(Run(Database, [&](TfmIBRegDBOptions* d) {
        d->SelectPage(d->tsEvents);
        Activate(d);
        QTest::mouseClick(d->buAddEvent, Qt::LeftButton);
        // The inline editor shows at once, before anything is typed.
        QLineEdit* editor = nullptr;
        // The editor is created after the click, so the condition looks it up anew on each try and
        // leaves the pointer set for the lines below.
        ASSERT_EVENTUALLY((editor = d->lvEvents->findChild<QLineEdit*>()) && editor->isVisible(), 60000);
        EXPECT_TRUE(editor->hasFrame());
        EXPECT_FALSE(editor->placeholderText().isEmpty());
        EXPECT_GE(editor->height(), editor->sizeHint().height());
        EXPECT_GT(editor->width(), 50);
        // The editor must lie wholly within the visible part of the list, not cut off at its edge.
        EXPECT_TRUE(d->lvEvents->viewport()->rect().contains(editor->geometry()));
        QTest::keyClicks(editor, QStringLiteral("new_order"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(d->chEventsRegistered, Qt::LeftButton);
        EXPECT_TRUE(d->chEventsRegistered->isChecked());
        PressOK(d);
    }));
    EXPECT_EQ(Database->GetEvents(), QStringList{QStringLiteral("new_order")});
    EXPECT_TRUE(Database->EventsRegistered());
    IscTestDb other;
    ASSERT_TRUE(other.attach(FbTestEnv::get().remote(Path))) << other.error().toStdString();
    // Posts the event the given number of times in one block. Firebird delivers repeated posts of
    // one transaction together, so post(2) adds one item with a Count of 2, not two items.
    const auto post = [&](int times) {
        QString block = QStringLiteral("execute block as begin ");
        for (int i = 0; i < times; ++i)
            block += QStringLiteral("post_event 'new_order'; ");
        ASSERT_TRUE(other.exec(block + QStringLiteral("end"))) << other.error().toStdString();
    };
    post(1);
    // Delivery is asynchronous, so the arrival is waited for before the item is read. Its source
    // is the registration's alias in brackets.
    ASSERT_EVENTUALLY(list->Count() == 1, 60000);
    EXPECT_EQ(list->Items(0).Source, QStringLiteral("[live]"));
    EXPECT_EQ(list->Items(0).EventName, QStringLiteral("new_order"));
    EXPECT_EQ(list->Items(0).Count, 1);
    // A disconnect and a reconnect keep the registration.
    Database->Disconnect();
    ASSERT_TRUE(Database->Connect());
    post(2);
    ASSERT_EVENTUALLY(list->Count() == 2, 60000);
    EXPECT_EQ(list->Items(1).Count, 2);
    other.detach();
    // Disconnecting comes before the list is emptied and released, so no further event arrives for
    // it.
    Database->Disconnect();
    list->Clear();
    list->Free();
}

} // namespace
} // namespace harlock::test
