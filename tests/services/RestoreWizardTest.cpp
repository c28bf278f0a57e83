// The restore wizard: option bits, host captions, and a live backup and restore round
// trip that registers the new database.
#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "metamodel/servers/SSHFwd.h"
#include "servers/ConnectSSHFm.h"
#include "servers/IBConnectFm.h"
#include "shell/controls/cxDvsEdit.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"
#include "tests/support/SshTestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Bit 32 is expected in the rows that don't ask for Replace, while the Replace row expects 16
// alone, so the two stand in for each other. CommitAfterTable adds 8 to the default, giving 40,
// and the last row adds four independent options to it: 1 + 2 + 4 + 64 + 32 = 103.
TEST(RestoreOptions, BitsWithCommitAfterEachTableAsOneTableAtATime)
{
    // Designated initializers leave the options that a row doesn't name at their defaults, so the
    // empty row shows the value the other bits are added to.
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

// A port shows up in the caption just when it differs from the standard one. An empty port, 3050
// and the service name GDS_DB all mean the same server, so they give the bare host name, while
// 3051 is appended after a colon. Templates find their host again by this caption, so a change
// here also changes which host a saved template loads.
TEST(RestoreTemplates, HostCaptions)
{
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QString()), QStringLiteral("srv"));
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QStringLiteral("3050")), QStringLiteral("srv"));
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QStringLiteral("GDS_DB")), QStringLiteral("srv"));
    EXPECT_EQ(TemplateHostCaption(QStringLiteral("srv"), QStringLiteral("3051")), QStringLiteral("srv:3051"));
}

// Replaces the registry lookups so that the wizard sees one host and no databases. Host has to be
// set before AfterConstruction(): while it is null, RegisteredHosts() still returns a list of one
// entry, a null pointer, not an empty list.
class TTestRestore : public TfmDatabaseRestore {
public:
    QList<TIFHost*> RegisteredHosts() const override { return {Host}; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    TIFHost* HostOf(TMetaDatabase*) const override { return Host; }
    // Borrowed. The tests own the host in a unique_ptr declared ahead of the wizard, so that it
    // outlives the wizard.
    TIFHost* Host = nullptr;
};

// Takes a whole list of hosts, which may stay empty. An empty list is what puts the wizard into
// its new-host state, something TTestRestore can't produce.
class TTemplateRestore : public TfmDatabaseRestore {
public:
    QList<TIFHost*> RegisteredHosts() const override { return Hosts; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    QList<TIFHost*> Hosts;
};

// Saves a template from one wizard, compares it with a stored file, loads it into a second wizard,
// and then edits the host lines to see which spellings of a port still find a registered host.
TEST(RestoreTemplates, WrittenByteForByteAndLoadedBackByHostCaption)
{
    // Both hosts are owned here and lent to the wizards as raw pointers, so they are declared
    // first and destroyed last.
    std::unique_ptr<TIFHost> gds{CreateMetaObject<TIFHost>(nullptr)};
    gds->SetName("alpha");
    gds->SetPort("gds_db");
    gds->SetLogin(QStringLiteral("SYSDBA"));
    gds->SetPassword(QStringLiteral("masterkey"));
    std::unique_ptr<TIFHost> other{CreateMetaObject<TIFHost>(nullptr)};
    other->SetName("beta");
    other->SetPort("3051");
    // Hosts is filled before AfterConstruction(), because the host combo box is expected to hold
    // its captions as soon as that call returns.
    auto make = [&] {
        auto* w = new TTemplateRestore;
        w->Hosts = {gds.get(), other.get()};
        w->AfterConstruction();
        return w;
    };
    QTemporaryDir dir;
    std::unique_ptr<TTemplateRestore> wizard(make());
    // The first host's port is the service name of the standard port, so its caption is the name
    // alone. The second has port 3051 and keeps it in the caption.
    EXPECT_EQ(wizard->cbHost->itemText(0), QStringLiteral("alpha"));
    EXPECT_EQ(wizard->cbHost->itemText(1), QStringLiteral("beta:3051"));
    // Picks the host with the non-standard port, so the file gets both a Host and a Port line that
    // matter when it is loaded.
    wizard->cbHost->setCurrentIndex(1);
    wizard->edSourceName->setText(QStringLiteral("/b/shop.fbk"));
    wizard->edFileName->setText(QStringLiteral("/d/shop2.fdb"));
    wizard->chCommitAfterTable->setChecked(true);
    wizard->cbPageSize->setCurrentText(QStringLiteral("16384"));
    const QString file = dir.filePath(QStringLiteral("r.rmt"));
    wizard->SaveTemplate(file);
    QFile written(file), expected(QStringLiteral(HARLOCK_TEST_DATA_DIR "/services/restore.rmt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The bytes are kept, since the cases further down are made by editing this text.
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.toStdString(), expected.readAll().toStdString());
    EXPECT_FALSE(bytes.contains("masterkey"));

    // A fresh wizard starts on the first host with nothing filled in, so the values checked next
    // must come from the file.
    std::unique_ptr<TTemplateRestore> again(make());
    again->LoadTemplate(file);
    EXPECT_EQ(again->cbHost->currentIndex(), 1);
    EXPECT_EQ(again->edFileName->text(), QStringLiteral("/d/shop2.fdb"));
    EXPECT_TRUE(again->chCommitAfterTable->isChecked());
    EXPECT_EQ(again->PageSize(), 16384);

    // The first three ports are ways to name the registered alpha host, whose own port is gds_db.
    // With 3051 the caption becomes alpha:3051, which matches no registered host, so loading has
    // to throw.
    struct Case {
        const char* port;
        bool found;
    } cases[] = {{"gds_db", true}, {"3050", true}, {"", true}, {"3051", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        QByteArray text = bytes;
        // The match depends on Host and Port being adjacent lines with CRLF between them. If the
        // saver's layout changed, the text would stay as it was, the beta host would load, and the
        // first case would fail on its index of 1 instead of 0.
        text.replace("Host=beta\r\nPort=3051", QByteArray("Host=alpha\r\nPort=") + c.port);
        QFile f(dir.filePath(QStringLiteral("c.rmt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Both outcomes are checked against `found`: a load that succeeds for 3051 fails in the
        // try block, and a throw for one of the other ports fails in the handler.
        try {
            again->LoadTemplate(f.fileName());
            EXPECT_TRUE(c.found);
            EXPECT_EQ(again->cbHost->currentIndex(), 0);
        } catch (const Exception& e) {
            EXPECT_FALSE(c.found);
            EXPECT_EQ(e.Message(), QStringLiteral("Unknown host name 'alpha:3051' in the template file."));
        }
    }
}

// Schema and data of the scratch database. The loop runs i from 0 while it is below 40, so it
// inserts 40 rows with IDs 0 to 39; the live tests count those 40 rows in the restored copy.
// Changing the loop means changing these counts too.
const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
    "execute block as declare i integer = 0; begin while (i < 40) do begin "
    "insert into ITEMS values (:i, 'n' || :i); i = i + 1; end end",
};

// Walks the page order for both kinds of target host: a new one adds the host and tunnel pages
// between the restore page and the options, a registered one goes straight to the options.
TEST(RestoreNewHost, WithoutARegisteredHostTheHostAndTunnelPagesFollowTheRestorePage)
{
    // Hosts stays empty, so there is nothing to pick from: the new-host button must be chosen at
    // once and the list of hosts disabled.
    TTemplateRestore wizard;
    wizard.AfterConstruction();
    EXPECT_TRUE(wizard.rbHostNew->isChecked());
    EXPECT_FALSE(wizard.cbHost->isEnabled());
    wizard.edSourceName->setText(QStringLiteral("/b/shop.fbk"));
    wizard.edFileName->setText(QStringLiteral("/d/shop.fdb"));
    // Jumps to the restore page without pressing Next. Both file names are set before this, since
    // the page is expected to let the user go on with them filled in.
    wizard.SetActivePage(1);
    ASSERT_TRUE(wizard.CanGoNext());
    const QWidget* order[] = {wizard.tsHost, wizard.tsTunneling, wizard.tsOption, wizard.tsFinish};
    for (const QWidget* page : order) {
        wizard.Next();
        EXPECT_EQ(wizard.ActivePage(), page) << page->objectName().toStdString();
    }
    // The loop ended on the finish page, so two steps back pass the options and reach the tunnel
    // page. Going back has to visit the same added pages as going forward.
    wizard.Back();
    wizard.Back();
    EXPECT_EQ(wizard.ActivePage(), wizard.tsTunneling);

    // An existing host skips both pages.
    TTemplateRestore registered;
    std::unique_ptr<TIFHost> alpha{CreateMetaObject<TIFHost>(nullptr)};
    alpha->SetName("alpha");
    registered.Hosts = {alpha.get()};
    registered.AfterConstruction();
    EXPECT_TRUE(registered.rbHostExists->isChecked());
    registered.edSourceName->setText(QStringLiteral("/b/shop.fbk"));
    registered.edFileName->setText(QStringLiteral("/d/shop.fdb"));
    registered.SetActivePage(1);
    // A single Next from the restore page is enough to reach the options here, against three for a
    // new host.
    registered.Next();
    EXPECT_EQ(registered.ActivePage(), registered.tsOption);
}

// A host typed in as new is compared with the registered ones when the host page is left. A match
// keeps the wizard on that page with one warning; otherwise it moves on and the typed values
// become the target host.
TEST(RestoreNewHost, ARegisteredHostTypedAgainKeepsTheWizardOnTheHostPage)
{
    std::unique_ptr<TIFHost> alpha{CreateMetaObject<TIFHost>(nullptr)};
    alpha->SetName("alpha");
    alpha->SetPort("3050");
    TTemplateRestore wizard;
    wizard.Hosts = {alpha.get()};
    wizard.AfterConstruction();
    QStringList warnings;
    // The hook collects warning texts in the list, so the test can compare them.
    wizard.OnWarning = [&](const QString& text) { warnings << text; };
    wizard.rbHostNew->setChecked(true);
    EXPECT_FALSE(wizard.cbHost->isEnabled());
    wizard.edSourceName->setText(QStringLiteral("/b/shop.fbk"));
    wizard.edFileName->setText(QStringLiteral("/d/shop.fdb"));
    wizard.SetActivePage(1);
    wizard.Next();
    ASSERT_EQ(wizard.ActivePage(), wizard.tsHost);
    // The first two rows are the registered host in other words: the name matches regardless of
    // case, and an empty port or gds_db equals 3050. The third differs in its port alone and so
    // counts as another host.
    struct Case {
        const char* host;
        const char* port;
        bool refused;
    } cases[] = {{"ALPHA", "", true}, {"alpha", "gds_db", true}, {"alpha", "3051", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + c.port);
        // An accepted case leaves the wizard on the tunnel page, so each pass returns to the host
        // page first and drops the warnings of the pass before.
        wizard.SetActivePage(wizard.pcWizard->indexOf(wizard.tsHost));
        warnings.clear();
        wizard.frmConnect->SetHostName(QLatin1String(c.host));
        wizard.frmConnect->SetPort(QLatin1String(c.port));
        wizard.Next();
        EXPECT_EQ(wizard.ActivePage(), c.refused ? wizard.tsHost : wizard.tsTunneling);
        EXPECT_EQ(warnings, c.refused ? QStringList{QStringLiteral(
                                            "Host 'alpha' already exists!\nYou can specify an existing host on "
                                            "the previous step.")}
                                      : QStringList{});
    }
    // The pages' values make the target host.
    wizard.cbUseTunneling->setChecked(true);
    // The last case was accepted, so the wizard is on the tunnel page with alpha and port 3051
    // entered. The checks below rely on those leftovers for the new host's name and port.
    wizard.frmConnectSSH->SetHost(QStringLiteral("gate"));
    wizard.frmConnectSSH->SetLogin(QStringLiteral("tunneler"));
    wizard.Next();
    // Compares pointers: the target must be the very object NewHost() returns, not an equal copy.
    ASSERT_EQ(wizard.TargetHost(), wizard.NewHost());
    EXPECT_EQ(wizard.NewHost()->GetName(), QByteArray("alpha"));
    EXPECT_EQ(wizard.NewHost()->GetPort(), QByteArray("3051"));
    EXPECT_TRUE(wizard.NewHost()->GetTunnelInUse());
    EXPECT_EQ(wizard.NewHost()->GetSSHHost(), QStringLiteral("gate"));
    EXPECT_EQ(wizard.NewHost()->GetSSHLogin(), QStringLiteral("tunneler"));
}

// Builds a host that already carries its server and client version strings, so the tests can
// present a given server without connecting to one. An empty server string makes a host that has
// not been identified.
std::unique_ptr<TIFHost> IdentifiedHost(const char* name, const char* server)
{
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    host->SetName(name);
    host->SetServerString(QLatin1String(server));
    host->SetClientString(QStringLiteral("LI-V8.0.0.123 InterBase"));
    return host;
}

// The archive and dump kinds need both an InterBase 8 server and a local host. The other rows
// break one of these: an older InterBase, the same server string on a remote name, a Firebird
// server, and a host with no server string at all.
TEST(RestoreInterBaseKinds, OfferedOnlyWithAnInterBase8HostOfThisComputer)
{
    struct Case {
        const char* name;
        const char* host;
        const char* server;
        bool offered;
    } cases[] = {
        {"InterBase 8 here", "localhost", "WI-V8.0.0.123 InterBase", true},
        {"InterBase 7.5 here", "localhost", "WI-V7.5.1.80 InterBase", false},
        {"InterBase 8 elsewhere", "db.example.org", "WI-V8.0.0.123 InterBase", false},
        {"Firebird here", "localhost", "LI-V3.0.11.33637 Firebird 3.0", false},
        {"not identified", "localhost", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TIFHost> host = IdentifiedHost(c.host, c.server);
        TTemplateRestore wizard;
        wizard.Hosts = {host.get()};
        wizard.AfterConstruction();
        EXPECT_EQ(wizard.rbArchiveBackup->isEnabled(), c.offered);
        EXPECT_EQ(wizard.rbOnlineDump->isEnabled(), c.offered);
        // One host is registered in each case, so the dump page's list holds that host or nothing.
        EXPECT_EQ(wizard.cbDumpExistingHost->count(), c.offered ? 1 : 0);
    }
}

// Starts each test with a wizard that knows one local InterBase 8 host, which is the condition for
// the archive and dump kinds to be enabled.
struct RestoreInterBase : ::testing::Test {
    // Declared before the wizard, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the wizard goes first.
    std::unique_ptr<TIFHost> host = IdentifiedHost("localhost", "WI-V8.0.0.123 InterBase");
    std::unique_ptr<TTemplateRestore> wizard;
    QStringList warnings;
    void SetUp() override
    {
        wizard = std::make_unique<TTemplateRestore>();
        wizard->Hosts = {host.get()};
        wizard->AfterConstruction();
        wizard->OnWarning = [this](const QString& text) { warnings << text; };
    }
    // The operation the run would get, filled as the worker has it filled.
    std::unique_ptr<TIBIncrementalRestoreService> Filled()
    {
        // Takes the thread through its preparation by hand, without starting it: create the
        // service, attach it, then let FillService() copy the page values into it. Service must be
        // set before FillService(), which fills that object.
        auto* thread = static_cast<TDatabaseRestoreThread*>(wizard->CreateThread());
        std::unique_ptr<TDatabaseRestoreThread> owner(thread);
        std::unique_ptr<TCoreService> service(thread->CreateService());
        thread->Service = service.get();
        thread->FillService();
        EXPECT_TRUE(thread->Filled);
        // The thread is deleted on return while the service goes on to the caller, so the link
        // between them is cut first.
        thread->Service = nullptr;
        // The cast yields null when the wizard chose another kind of service, so callers assert
        // the result before they read its fields.
        return std::unique_ptr<TIBIncrementalRestoreService>(
            dynamic_cast<TIBIncrementalRestoreService*>(service.release()));
    }
};

// Covers the dump page from its dependent boxes through the check of the utility folder to the
// values that reach the restore service.
TEST_F(RestoreInterBase, TheDumpPageFollowsItsBoxesAndChecksTheUtilityFolder)
{
    wizard->rbOnlineDump->setChecked(true);
    wizard->SetActivePage(1);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsOnlineDump);
    // The boxes form a chain: renaming the result enables registration on a host, and registering
    // there also checks the general register box. Clearing the rename box must undo both later
    // links, as the checks below show.
    EXPECT_FALSE(wizard->feDumpNewFileName->isEnabled());
    EXPECT_FALSE(wizard->chDumpRegisterOnHost->isEnabled());
    wizard->chDumpRenameResultFile->setChecked(true);
    EXPECT_TRUE(wizard->chDumpRegisterOnHost->isEnabled());
    wizard->chDumpRegisterOnHost->setChecked(true);
    EXPECT_TRUE(wizard->chRegister->isChecked());
    wizard->chDumpRenameResultFile->setChecked(false);
    EXPECT_FALSE(wizard->chDumpRegisterOnHost->isChecked());
    EXPECT_FALSE(wizard->chRegister->isChecked());

    // Empty files with the right names are enough for the folder check in this test. gbak is
    // created first and gfix held back, so the warning has to name the one that is absent.
    QTemporaryDir bin;
    QFile gbak(bin.filePath(QStringLiteral("gbak")));
    ASSERT_TRUE(gbak.open(QIODevice::WriteOnly));
    gbak.close();
    wizard->feDumpFileName->setText(QStringLiteral("/dumps/ledger.gdmp"));
    wizard->edDumpUserName->setText(QStringLiteral("SYSDBA"));
    // The file and user name are filled in, but the password and utility folder are still empty,
    // so the page is not complete yet.
    EXPECT_FALSE(wizard->CanGoNext());
    wizard->edDumpPass->setText(QStringLiteral("secret"));
    wizard->deDumpBinDirectory->setText(bin.path());
    ASSERT_TRUE(wizard->CanGoNext());
    // CanGoNext() is already true here, yet Next() stays on the page: filled fields enable the
    // step, while the content of the folder is checked when the step is taken.
    wizard->Next();
    EXPECT_EQ(wizard->ActivePage(), wizard->tsOnlineDump);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("The gfix utility was not found in the specified directory")});
    QFile gfix(bin.filePath(QStringLiteral("gfix")));
    ASSERT_TRUE(gfix.open(QIODevice::WriteOnly));
    gfix.close();
    wizard->Next();
    EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
    // Leaving the page adds the closing slash to the folder, and the service gets the same form.
    EXPECT_EQ(wizard->deDumpBinDirectory->text(), bin.path() + QLatin1Char('/'));

    // The new name is given after the page was passed, and is still picked up because the service
    // is filled from the controls at the time of Filled().
    wizard->chDumpRenameResultFile->setChecked(true);
    wizard->feDumpNewFileName->setText(QStringLiteral("/data/ledger2.ib"));
    std::unique_ptr<TIBIncrementalRestoreService> restore = Filled();
    ASSERT_TRUE(restore);
    // Mode tells the two kinds of restore apart: 0 for a dump here, 1 for an archive in the next
    // test.
    EXPECT_EQ(restore->Mode, 0);
    EXPECT_EQ(restore->SourceFile, QStringLiteral("/dumps/ledger.gdmp"));
    EXPECT_EQ(restore->RenameTo, QStringLiteral("/data/ledger2.ib"));
    EXPECT_EQ(restore->UserName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(restore->BinDirectory(), bin.path() + QLatin1Char('/'));
    // With renaming on, the target is the new file name and not the dump's own.
    EXPECT_EQ(wizard->TargetFileName(), QStringLiteral("/data/ledger2.ib"));
}

// Fills the archive page field by field and checks that the service receives the same values,
// including the optional point in time.
TEST_F(RestoreInterBase, TheArchivePageFillsTheArchiveRestore)
{
    wizard->rbArchiveBackup->setChecked(true);
    wizard->SetActivePage(1);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsJournals);
    EXPECT_FALSE(wizard->deUntil->isEnabled());
    wizard->feSourceFile->setText(QStringLiteral("/arc/ledger.DATABASE"));
    wizard->edArchiveUserName->setText(QStringLiteral("SYSDBA"));
    wizard->edArchivePass->setText(QStringLiteral("secret"));
    // The source and login are complete, but a restore into a new database still lacks its file
    // name.
    EXPECT_FALSE(wizard->CanGoNext());
    wizard->feNewDBFilename->setText(QStringLiteral("/data/ledger-restored.ib"));
    EXPECT_TRUE(wizard->CanGoNext());
    // Without a registered InterBase 8 database the existing target is not offered.
    EXPECT_FALSE(wizard->rbArchiveExistingDB->isEnabled());
    wizard->chUseUntil->setChecked(true);
    EXPECT_TRUE(wizard->deUntil->isEnabled());
    // The time reaches the service as text with a space between date and time and with seconds, so
    // 08:30 becomes 08:30:00. The template test expects a T in place of the space.
    wizard->deUntil->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
    EXPECT_EQ(wizard->TargetHost(), host.get());
    std::unique_ptr<TIBIncrementalRestoreService> restore = Filled();
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->Mode, 1);
    EXPECT_EQ(restore->SourceFile, QStringLiteral("/arc/ledger.DATABASE"));
    EXPECT_EQ(restore->TargetDatabase, QStringLiteral("/data/ledger-restored.ib"));
    EXPECT_EQ(restore->Until, QStringLiteral("2026-12-01 08:30:00"));
    EXPECT_EQ(restore->Password, QStringLiteral("secret"));
}

// "New host" on the archive and dump pages: the list gives way to the host and tunnel pages.
TEST_F(RestoreInterBase, NewHostOnTheArchiveAndDumpPagesLeadsToTheHostPage)
{
    wizard->rbArchiveBackup->setChecked(true);
    wizard->SetActivePage(1);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsJournals);
    EXPECT_TRUE(wizard->cbArchiveExistingHost->isEnabled());
    // Choosing a new host disables the list of existing ones, leaves a new database as the target,
    // and makes NewHost() the target host straight away, before the host page has been visited.
    wizard->rbArchiveNewHost->setChecked(true);
    EXPECT_FALSE(wizard->cbArchiveExistingHost->isEnabled());
    EXPECT_TRUE(wizard->rbArchiveNewDB->isChecked());
    EXPECT_EQ(wizard->TargetHost(), wizard->NewHost());
    wizard->feSourceFile->setText(QStringLiteral("/arc/ledger.DATABASE"));
    wizard->edArchiveUserName->setText(QStringLiteral("SYSDBA"));
    wizard->edArchivePass->setText(QStringLiteral("secret"));
    wizard->feNewDBFilename->setText(QStringLiteral("/data/ledger-restored.ib"));
    wizard->Next();
    EXPECT_EQ(wizard->ActivePage(), wizard->tsHost);
    // Switching back takes effect at once even though the wizard is now on the host page: the
    // target follows the button, not the page shown.
    wizard->rbArchiveExistingHost->setChecked(true);
    EXPECT_EQ(wizard->TargetHost(), host.get());

    wizard->rbOnlineDump->setChecked(true);
    // On the dump page a host matters just for registering the result, so its choice stays
    // disabled until both the rename and the register boxes are checked.
    EXPECT_FALSE(wizard->rbDumpNewHost->isEnabled());
    wizard->chDumpRenameResultFile->setChecked(true);
    wizard->chDumpRegisterOnHost->setChecked(true);
    ASSERT_TRUE(wizard->rbDumpNewHost->isEnabled());
    wizard->rbDumpNewHost->setChecked(true);
    EXPECT_FALSE(wizard->cbDumpExistingHost->isEnabled());
    EXPECT_TRUE(wizard->IsNewHost());
    // Clearing the register box withdraws the new host although its button was checked a moment
    // ago, so a hidden earlier choice can't send the user to the host page.
    wizard->chDumpRegisterOnHost->setChecked(false);
    EXPECT_FALSE(wizard->IsNewHost());
    EXPECT_FALSE(wizard->rbDumpNewHost->isEnabled());
}

// A new host's connection and tunnel, and the archive and dump pages, go into the template
// without a password and come back into the pages.
TEST_F(RestoreInterBase, TemplateKeysOfTheNewHostTunnelArchiveAndDumpPages)
{
    // The controls of the restore, host, tunnel, archive and dump pages are set directly, without
    // visiting the pages. SaveTemplate() must gather them together, not just those of one kind of
    // restore.
    wizard->rbHostNew->setChecked(true);
    wizard->edSourceName->setText(QStringLiteral("/b/shop.fbk"));
    wizard->edFileName->setText(QStringLiteral("/d/shop.fdb"));
    wizard->frmConnect->SetHostName(QStringLiteral("gamma"));
    wizard->frmConnect->SetPort(QStringLiteral("3052"));
    wizard->frmConnect->SetPassword(QStringLiteral("hostsecret"));
    wizard->deBinDirectory->setText(QStringLiteral("/opt/fb/bin"));
    wizard->cbUseTunneling->setChecked(true);
    wizard->frmConnectSSH->SetHost(QStringLiteral("gate"));
    wizard->frmConnectSSH->SetLogin(QStringLiteral("tunneler"));
    wizard->frmConnectSSH->SetPassword(QStringLiteral("sshsecret"));
    wizard->feSourceFile->setText(QStringLiteral("/arc/ledger.DATABASE"));
    wizard->edArchiveUserName->setText(QStringLiteral("ARCH"));
    wizard->edArchivePass->setText(QStringLiteral("archsecret"));
    wizard->rbArchiveNewHost->setChecked(true);
    wizard->feNewDBFilename->setText(QStringLiteral("/data/ledger-restored.ib"));
    wizard->chUseUntil->setChecked(true);
    wizard->deUntil->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
    wizard->feDumpFileName->setText(QStringLiteral("/dumps/ledger.gdmp"));
    wizard->edDumpUserName->setText(QStringLiteral("DUMPER"));
    wizard->edDumpPass->setText(QStringLiteral("dumpsecret"));
    wizard->deDumpBinDirectory->setText(QStringLiteral("/opt/ib/bin/"));
    wizard->chDumpRenameResultFile->setChecked(true);
    wizard->feDumpNewFileName->setText(QStringLiteral("/data/ledger2.ib"));
    wizard->chDumpRegisterOnHost->setChecked(true);
    wizard->rbDumpNewHost->setChecked(true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("n.rmt"));
    wizard->SaveTemplate(file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Four distinct passwords were entered, so a failure tells which page leaked. The last entry
    // also rules out a key ending in Password, even one with an empty value.
    for (const char* secret : {"hostsecret", "sshsecret", "archsecret", "dumpsecret", "Password="})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    // The trailing CRLF makes sure a value ends where expected, so Port=3052 would not match a
    // longer number. SSHPort=22 was not set by the test and shows that the default is written out.
    for (const char* line : {"IntoExistHost=0", "Host=gamma", "Port=3052", "BinDirectory=/opt/fb/bin",
                             "UseSSHTuneling=1", "SSHHost=gate", "SSHPort=22", "SSHLogin=tunneler",
                             "JournalSource=/arc/ledger.DATABASE", "JournalExistingHost=0",
                             "JournalUntilValue=2026-12-01T08:30:00", "JournalUseUntil=1",
                             "DumpPathToBin=/opt/ib/bin/", "DumpRenameFile=1", "DumpOnExistingHost=0"})
        EXPECT_TRUE(bytes.contains(QByteArray(line) + "\r\n")) << line;

    auto again = std::make_unique<TTemplateRestore>();
    again->Hosts = {host.get()};
    again->AfterConstruction();
    // With a registered host the new wizard starts on the existing-host choice, so the new-host
    // button found checked later is the work of LoadTemplate().
    ASSERT_TRUE(again->rbHostExists->isChecked());
    again->LoadTemplate(file);
    EXPECT_TRUE(again->rbHostNew->isChecked());
    EXPECT_EQ(again->frmConnect->GetHostName(), QStringLiteral("gamma"));
    EXPECT_EQ(again->frmConnect->GetPort(), QStringLiteral("3052"));
    EXPECT_EQ(again->deBinDirectory->text(), QStringLiteral("/opt/fb/bin"));
    EXPECT_TRUE(again->cbUseTunneling->isChecked());
    // Read from the host object rather than the page, which shows that the loaded tunnel values
    // reach the target host. Its password stays empty because the file has none.
    EXPECT_EQ(again->NewHost()->GetSSHLogin(), QStringLiteral("tunneler"));
    EXPECT_TRUE(again->NewHost()->GetSSHPassword().isEmpty());
    EXPECT_EQ(again->edFileName->text(), QStringLiteral("/d/shop.fdb"));
    EXPECT_EQ(again->feSourceFile->text(), QStringLiteral("/arc/ledger.DATABASE"));
    EXPECT_EQ(again->edArchiveUserName->text(), QStringLiteral("ARCH"));
    EXPECT_TRUE(again->rbArchiveNewHost->isChecked());
    EXPECT_TRUE(again->chUseUntil->isChecked());
    EXPECT_EQ(again->deUntil->dateTime(), QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
    EXPECT_EQ(again->feDumpFileName->text(), QStringLiteral("/dumps/ledger.gdmp"));
    EXPECT_EQ(again->deDumpBinDirectory->text(), QStringLiteral("/opt/ib/bin/"));
    EXPECT_TRUE(again->chDumpRenameResultFile->isChecked());
    EXPECT_TRUE(again->chDumpRegisterOnHost->isChecked());
    EXPECT_TRUE(again->rbDumpNewHost->isChecked());
}

// Base of the tests that run against a real server. Backup() makes a file from the scratch
// database, and the tests that use it restore that file into a new database of their own.
struct RestoreWizardLive : test::LiveDatabaseTest {
    RestoreWizardLive() : LiveDatabaseTest("rswiz", "RestoreShop", kSchema) {}

    // A backup of the scratch database through the backup wizard; empty when it failed.
    QString Backup(const QString& prefix)
    {
        const test::FbTestEnv& env = test::FbTestEnv::get();
        // The path is used as a unique name for the backup file; the suffix keeps it apart from a
        // database of that name.
        const QString backup = env.newDatabasePath(prefix) + QStringLiteral(".fbk");
        std::unique_ptr<TfmDatabaseBackup> wizard(CreateForm<TfmDatabaseBackup>());
        wizard->SetDatabase(&db);
        wizard->edPassword->setText(env.password);
        wizard->edFileName->setText(backup);
        wizard->FileNameEdited = true;
        wizard->show();
        // Goes straight to the last page, where the run takes place; the page values were set
        // above.
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->Run();
        // Run() returns while the worker is still busy, so its outcome can't be read until
        // ThreadFinished is set. Running out of time gives an empty name.
        if (!test::Eventually([&] { return wizard->ThreadFinished; }, 60000))
            return {};
        // The predicate can't become true, so this waits out its full limit and ignores the
        // result: a short fixed pause after the thread has finished and before its outcome is
        // read.
        test::Eventually([] { return false; }, 50);
        // EXPECT is used because gtest's ASSERT macros return without a value and can't stand in a
        // function returning QString. The callers stop on the empty name instead.
        EXPECT_TRUE(wizard->LastRunSucceeded) << wizard->ProgressFrame->LogLines().join('\n').toStdString();
        return wizard->LastRunSucceeded ? backup : QString();
    }
};

// Runs the same restore twice, through the server's services and through the local gbak utility,
// and expects the same log line, registration and data from both.
TEST_F(RestoreWizardLive, BackupThenRestoreIntoANewFileAndRegisterIt)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString backup = Backup(QStringLiteral("rswiz_bk"));
    ASSERT_FALSE(backup.isEmpty());
    for (const bool utility : {false, true}) {
        // The services pass has already run by now; without an installed gbak the second one is
        // skipped and the test can still pass.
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
        // The hook becomes the owner of the database object it is given, so it stores it in a
        // unique_ptr. Counting the calls separately shows a double registration, which the pointer
        // alone would hide.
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
        // Stops the test here if nothing was registered, since the next lines dereference the
        // object.
        ASSERT_EQ(registrations, 1);
        EXPECT_EQ(QString::fromUtf8(registered->GetName()), target);
        EXPECT_EQ(QString::fromUtf8(registered->GetHost()), env.host);
        // The wizard is gone before the copy is attached, so the file is examined without it.
        delete wizard;

        // Looks into the restored file over a separate connection, to check the data and page size
        // themselves and not just the wizard's report.
        test::IscTestDb copy;
        ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(copy.query(QStringLiteral("select count(*) from ITEMS"), &rows));
        EXPECT_EQ(rows.value(0).value(0), QStringLiteral("40"));
        ASSERT_TRUE(copy.query(QStringLiteral("select mon$page_size from mon$database"), &rows));
        EXPECT_EQ(rows.value(0).value(0), QStringLiteral("16384"));
        // Removes the restored database. The backup file stays until after the loop, as both
        // passes read it.
        copy.drop();
    }
    QFile::remove(backup);
}

TEST_F(RestoreWizardLive, ThePageSizeIsTheBackupsUnlessOneIsChosen)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    // The scratch database has pages of 8192 bytes.
    QList<QStringList> rows;
    // Confirms the source page size first: the case without a choice expects 8192 because the
    // backup carries it, so another size here would make that expectation meaningless.
    ASSERT_TRUE(admin.query(QStringLiteral("select mon$page_size from mon$database"), &rows));
    ASSERT_EQ(rows.value(0).value(0), QStringLiteral("8192"));
    const QString backup = Backup(QStringLiteral("rswiz_pages"));
    ASSERT_FALSE(backup.isEmpty());
    // A null Chosen leaves the box untouched and expects the size of the backup. 4096 differs from
    // 8192, so the second case can't pass by inheriting.
    struct Case {
        const char* Chosen;
        const char* PageSize;
    } cases[] = {{nullptr, "8192"}, {"4096", "4096"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Chosen ? c.Chosen : "none chosen");
        std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
        host->SetName(env.host.toUtf8());
        host->SetLogin(env.user);
        host->SetPassword(env.password);
        const QString target = env.newDatabasePath(QStringLiteral("rswiz_pages_new"));
        auto wizard = std::make_unique<TTestRestore>();
        wizard->Host = host.get();
        wizard->AfterConstruction();
        // This test has no interest in the registered object, but the hook owns it and must delete
        // it.
        wizard->RegisterHook = [](TIFDatabase* database) { delete database; };
        wizard->edSourceName->setText(backup);
        wizard->edFileName->setText(target);
        wizard->show();
        // The options page offers no page size until one is picked.
        EXPECT_TRUE(wizard->cbPageSize->currentText().isEmpty());
        // Zero means that no size has been picked, so the restore keeps the one in the backup.
        EXPECT_EQ(wizard->PageSize(), 0);
        // findText() gives -1 for a size that is not in the list. That would leave nothing chosen,
        // and the restored page size would reveal it.
        if (c.Chosen)
            wizard->cbPageSize->setCurrentIndex(wizard->cbPageSize->findText(QString::fromLatin1(c.Chosen)));
        wizard->SetActivePage(wizard->PageCount() - 1);
        wizard->Run();
        ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
        test::Eventually([] { return false; }, 50);
        EXPECT_TRUE(wizard->LastRunSucceeded) << wizard->ProgressFrame->LogLines().join('\n').toStdString();
        wizard.reset();
        test::IscTestDb copy;
        ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
        ASSERT_TRUE(copy.query(QStringLiteral("select mon$page_size from mon$database"), &rows));
        EXPECT_EQ(rows.value(0).value(0), QString::fromLatin1(c.PageSize));
        copy.drop();
    }
    QFile::remove(backup);
}

// Restores from a backup path that the test doesn't create, and expects the error status and no
// call of the register hook.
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
    // The hook still deletes what it gets, so an unwanted call is counted without leaking the
    // object.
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

// Takes the whole new-host path against a live server: with no host registered, the host typed
// into the page must serve the restore and then be registered once, along with the database.
TEST_F(RestoreWizardLive, IntoANewFileOnANewHostRegistersBothAndTheNewHostOnce)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString backup = Backup(QStringLiteral("rswiz_nh"));
    ASSERT_FALSE(backup.isEmpty());
    const QString target = env.newDatabasePath(QStringLiteral("rswiz_nh_new"));
    auto wizard = std::make_unique<TTemplateRestore>();
    wizard->AfterConstruction();
    std::unique_ptr<TIFDatabase> registered;
    std::unique_ptr<TIFHost> host;
    int hosts = 0;
    wizard->RegisterHook = [&](TIFDatabase* database) { registered.reset(database); };
    // Like the database hook, this one takes ownership; the count catches a host registered twice.
    wizard->RegisterHostHook = [&](TIFHost* added) {
        ++hosts;
        host.reset(added);
    };
    ASSERT_TRUE(wizard->rbHostNew->isChecked());
    wizard->edSourceName->setText(backup);
    wizard->edFileName->setText(target);
    wizard->show();
    wizard->SetActivePage(1);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
    wizard->frmConnect->SetHostName(env.host);
    wizard->frmConnect->SetLogin(env.user);
    wizard->frmConnect->SetPassword(env.password);
    // Two steps: the first leaves the host page for the tunnel page, the second leaves that one
    // unused and reaches the options. Passing both pages as a user would lets the wizard take over
    // their values before the run.
    wizard->Next();
    wizard->Next();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
    test::Eventually([] { return false; }, 50);
    const std::string log = wizard->ProgressFrame->LogLines().join('\n').toStdString();
    EXPECT_TRUE(wizard->LastRunSucceeded) << log;
    ASSERT_TRUE(registered);
    EXPECT_EQ(QString::fromUtf8(registered->GetName()), target);
    EXPECT_EQ(QString::fromUtf8(registered->GetHost()), env.host);
    ASSERT_EQ(hosts, 1);
    EXPECT_EQ(QString::fromUtf8(host->GetName()), env.host);
    // User names are stored upper-cased; the environment may give them in any case.
    EXPECT_EQ(host->GetLogin(), env.user.toUpper());
    // Destroyed explicitly because `registered` and `host` were declared later and would otherwise
    // be destroyed before the wizard.
    wizard.reset();

    test::IscTestDb copy;
    ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(copy.query(QStringLiteral("select count(*) from ITEMS"), &rows));
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("40"));
    copy.drop();
    QFile::remove(backup);
}

// A new host reached through the test sshd: the restore runs over the tunnel, and the host
// and the database are registered with it.
TEST_F(RestoreWizardLive, IntoANewFileOnANewHostThroughAnSshTunnel)
{
    // The test needs an ssh server described by environment variables and is reported as skipped
    // without one.
    const test::SshTestEnv ssh;
    if (!ssh.available())
        GTEST_SKIP() << "HARLOCK_TEST_SSH_* not set: no test sshd";
    const test::FbTestEnv& env = test::FbTestEnv::get();
    QTemporaryDir dir;
    // The known-hosts file lies in the temporary folder and is set for the process, so it is reset
    // with an empty name once the wizard is gone.
    ASSERT_TRUE(test::TrustTestSshd(ssh, dir.filePath(QStringLiteral("known_hosts"))));
    SSHInitEngine(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("\\Software\\Tolv\\Fenwold4\\SSH"));
    const QString backup = Backup(QStringLiteral("rswiz_ssh"));
    ASSERT_FALSE(backup.isEmpty());
    const QString target = env.newDatabasePath(QStringLiteral("rswiz_ssh_new"));
    auto wizard = std::make_unique<TTemplateRestore>();
    wizard->AfterConstruction();
    std::unique_ptr<TIFDatabase> registered;
    std::unique_ptr<TIFHost> host;
    wizard->RegisterHook = [&](TIFDatabase* database) { registered.reset(database); };
    wizard->RegisterHostHook = [&](TIFHost* added) { host.reset(added); };
    wizard->edSourceName->setText(backup);
    wizard->edFileName->setText(target);
    wizard->show();
    wizard->SetActivePage(1);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
    // In SSH port forwarding the target address is resolved on the ssh server's side, so the
    // loopback address here means the machine that runs sshd.
    wizard->frmConnect->SetHostName(QStringLiteral("127.0.0.1"));
    wizard->frmConnect->SetPort(QStringLiteral("3050"));
    wizard->frmConnect->SetLogin(env.user);
    wizard->frmConnect->SetPassword(env.password);
    // Stopped before moving on, so a pending timeout can't fire while the tunnel has yet to be
    // entered.
    wizard->frmConnect->IdentifyTimer->stop();
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsTunneling);
    wizard->cbUseTunneling->setChecked(true);
    wizard->frmConnectSSH->SetHost(QStringLiteral("127.0.0.1"));
    wizard->frmConnectSSH->SetPort(QString::number(ssh.port));
    wizard->frmConnectSSH->SetLogin(ssh.user);
    // Logs in with a key file instead of a password.
    wizard->frmConnectSSH->SetUseKeyFile(true);
    wizard->frmConnectSSH->SetKeyFile(ssh.key);
    wizard->Next();
    // Must hold before the run: a restore over a direct connection could also succeed and would
    // prove nothing about the tunnel.
    ASSERT_TRUE(wizard->NewHost()->GetTunnelInUse());
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    ASSERT_EVENTUALLY(wizard->ThreadFinished, 60000);
    test::Eventually([] { return false; }, 50);
    const std::string log = wizard->ProgressFrame->LogLines().join('\n').toStdString();
    EXPECT_TRUE(wizard->LastRunSucceeded) << log;
    wizard.reset();
    sshfwd::SetKnownHostsFile({});
    // Both objects are dereferenced below, so a missing registration ends the test here.
    ASSERT_TRUE(registered && host);
    // The host and the database each store a connection type, and both must say SSH, or the
    // registered entry would be opened without the tunnel.
    EXPECT_EQ(host->GetConnectionType(), dbctSSH);
    EXPECT_EQ(host->GetSSHLogin(), ssh.user);
    EXPECT_EQ(registered->DBConnectionType, dbctSSH);
    EXPECT_EQ(QString::fromUtf8(registered->GetName()), target);

    test::IscTestDb copy;
    // The check uses the test environment's own address for the server, not the tunnel, so it
    // confirms the result independently of the forwarding.
    ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(copy.query(QStringLiteral("select count(*) from ITEMS"), &rows));
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("40"));
    copy.drop();
    QFile::remove(backup);
}

} // namespace
} // namespace harlock
