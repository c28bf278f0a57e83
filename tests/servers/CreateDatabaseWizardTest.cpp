// The create-database wizard: the statement it builds, and creations on the live server.
#include "ServersTestSupport.h"

#include "servers/DBPlacementFm.h"
#include "servers/DatabaseCreateF.h"
#include "servers/IBConnectFm.h"
#include "servers/IFServerHelpers.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "shell/GlobalDm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SshTestEnv.h"
#include "platform/SshForward.h"
#include "servers/ConnectSSHFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace harlock::test {
namespace {

// The baseline that each script case edits. No password is set, so the plain script has no
// PASSWORD line, and the port is 3051 so that its place in 'srv/3051:...' can be seen. The cases
// below use kind 1 for InterBase and kind 2 for Firebird.
TCreateDatabaseParams ExampleParams()
{
    TCreateDatabaseParams p;
    p.HostName = QStringLiteral("srv");
    p.Port = QStringLiteral("3051");
    p.Protocol = TCP;
    p.FileName = QStringLiteral("D:\\DATA\\NEW.FDB");
    p.User = QStringLiteral("SYSDBA");
    p.PageSize = QStringLiteral("8192");
    p.CharSet = QStringLiteral("WIN1251");
    p.ServerKind = 2;
    p.ServerVersion = 3.0;
    p.ClientKind = 2;
    p.ClientVersion = 3.0;
    return p;
}

// Change edits a fresh copy of the example. Lines is the whole expected script in order, so a
// missing, extra or moved clause fails the case just as a wrong value does.
struct TScriptCase {
    const char* Name;
    std::function<void(TCreateDatabaseParams&)> Change;
    QStringList Lines;
};

TEST(CreateDatabaseScript, LinesForEachChoice)
{
    const TScriptCase cases[] = {
        {"the plain example", [](TCreateDatabaseParams&) {},
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'",
          "PAGE_SIZE = 8192", "DEFAULT CHARACTER SET WIN1251", ";"}},
        {"a quoted file name loses its quotes",
         [](TCreateDatabaseParams& p) { p.FileName = QStringLiteral("\"D:\\DATA\\NEW.FDB\""); },
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'",
          "PAGE_SIZE = 8192", "DEFAULT CHARACTER SET WIN1251", ";"}},
        {"quotes in values are doubled",
         [](TCreateDatabaseParams& p) {
             // These values stand between single quotes in the statement, so a quote inside one
             // would end it early: o'neil must come out as o''neil. The password line comes
             // between USER and PAGE_SIZE.
             p.FileName = QStringLiteral("/data/o'neil.fdb");
             p.User = QStringLiteral("A'B");
             p.Password = QStringLiteral("x'y");
             p.DeltaFile = QStringLiteral("/d/it's.delta");
         },
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:/data/o''neil.fdb'", "USER 'A''B'",
          "PASSWORD 'x''y'", "PAGE_SIZE = 8192", "DEFAULT CHARACTER SET WIN1251",
          "DIFFERENCE FILE '/d/it''s.delta'", ";"}},
        {"an old InterBase client takes no port; InterBase 7.5 takes the admin option",
         [](TCreateDatabaseParams& p) {
             // The client and the server are set apart on purpose. The client's kind and version
             // decide whether the port may be written, here giving 'srv:' without /3051, while the
             // server's decide the clauses: the admin option appears and the difference file is
             // dropped.
             p.ClientKind = 1;
             p.ClientVersion = 6.0;
             p.ServerKind = 1;
             p.ServerVersion = 7.5;
             p.EmbeddedUserAuthentication = true;
             p.DeltaFile = QStringLiteral("/d/x.delta");
             p.Dialect = 1;
         },
         {"SET SQL DIALECT 1;", "CREATE DATABASE 'srv:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'", "PAGE_SIZE = 8192",
          "WITH ADMIN OPTION", "DEFAULT CHARACTER SET WIN1251", ";"}},
        {"no admin option before InterBase 7.5, nor on Firebird",
         [](TCreateDatabaseParams& p) {
             // Only the server changes here. The client keeps the example's kind and version, so
             // the port stays in the connect string, and 7.1 is too low for the admin option
             // although the flag is set.
             p.ServerKind = 1;
             p.ServerVersion = 7.1;
             p.EmbeddedUserAuthentication = true;
         },
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'",
          "PAGE_SIZE = 8192", "DEFAULT CHARACTER SET WIN1251", ";"}},
        {"multi-file with collation and difference file",
         [](TCreateDatabaseParams& p) {
             // The primary length is written only for a database of several files, right after the
             // page size. Each secondary file gives the part that was set: a length of 3000 for
             // the first, a starting page of 6001 for the second. Each entry is filled before the
             // next Add, so the test does not lean on an old reference once the list has grown.
             p.Single = false;
             p.PrimaryLength = 2000;
             p.Collation = QStringLiteral("PXW_CYRL");
             p.DeltaFile = QStringLiteral("/d/x.delta");
             TIFSecondaryFile& a = p.Files.Add();
             a.FileName = QStringLiteral("/d/new.fd1");
             a.Length = 3000;
             TIFSecondaryFile& b = p.Files.Add();
             b.FileName = QStringLiteral("/d/new.fd2");
             b.StartingPage = 6001;
         },
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'",
          "PAGE_SIZE = 8192", "LENGTH = 2000", "DEFAULT CHARACTER SET WIN1251", "COLLATION PXW_CYRL",
          "DIFFERENCE FILE '/d/x.delta'", "FILE '/d/new.fd1' LENGTH = 3000", "FILE '/d/new.fd2' STARTING 6001",
          ";"}},
        {"no collation before Firebird 2.5 or when empty; no difference file before 2.0",
         [](TCreateDatabaseParams& p) {
             // 1.5 lies below both limits, 2.5 for the collation and 2.0 for the difference file,
             // so one version checks both omissions. The character set has no such limit and
             // stays.
             p.ServerVersion = 1.5;
             p.Collation = QStringLiteral("PXW_CYRL");
             p.DeltaFile = QStringLiteral("/d/x.delta");
         },
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'",
          "PAGE_SIZE = 8192", "DEFAULT CHARACTER SET WIN1251", ";"}},
        {"the empty collation and names that are not plain are left out",
         [](TCreateDatabaseParams& p) {
             // Character set and collation names are written without quotes, so there is nothing
             // to escape them with. A name with spaces or a semicolon loses its whole clause; it
             // is not cut down to the leading UTF8.
             p.Collation = QStringLiteral("(empty)");
             p.CharSet = QStringLiteral("UTF8 COLLATION X; DROP");
         },
         {"SET SQL DIALECT 3;", "CREATE DATABASE 'srv/3051:D:\\DATA\\NEW.FDB'", "USER 'SYSDBA'",
          "PAGE_SIZE = 8192", ";"}},
    };
    for (const TScriptCase& c : cases) {
        // Built anew for each case, so that one case's changes cannot leak into the next.
        TCreateDatabaseParams p = ExampleParams();
        c.Change(p);
        EXPECT_EQ(BuildCreateDatabaseScript(p), c.Lines) << c.Name;
    }
}

TEST(CreateDatabaseScript, MaskingHidesOnlyThePassword)
{
    TCreateDatabaseParams p = ExampleParams();
    p.Password = QStringLiteral("secret");
    // The second argument asks for the masked form. The mask is five stars for a password of six
    // characters, so it does not give the length away. Joining the lines checks that the password
    // has not slipped into another clause, and the last call shows that the default form still
    // carries the real one.
    const QStringList shown = BuildCreateDatabaseScript(p, true);
    EXPECT_TRUE(shown.contains(QStringLiteral("PASSWORD '*****'")));
    EXPECT_FALSE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("secret")));
    EXPECT_TRUE(BuildCreateDatabaseScript(p).contains(QStringLiteral("PASSWORD 'secret'")));
}

// Gives each test its own program name, a fresh global module and the registered creator of the
// wizard. Tests either build the form directly and click through its pages, or go through
// RunCreator, which covers the modal path as well.
class CreateDatabaseWizard : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        FSavedBaseName = ProgramBaseName();
        // The name is set before TdmGlobal is built, so the module starts under the test's name.
        // The process id keeps test processes that run side by side apart.
        SetProgramBaseName(QStringLiteral("harlock-createwizard-%1").arg(QCoreApplication::applicationPid()));
        Global = std::make_unique<TdmGlobal>();
        RegisterDatabaseCreateCreator();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the global module goes while the test's program name still
        // holds, and the saved name comes back after it.
        UnregisterFormCreator(creators::kCreateDatabase);
        Global.reset();
        SetProgramBaseName(FSavedBaseName);
        ServersTest::TearDown();
    }
    TIFRepository* Repository() const { return qobject_cast<TIFRepository*>(Global->Repository()); }
    // A registered host of the test server with its login.
    TIFHost* AddTestHost()
    {
        const FbTestEnv& env = FbTestEnv::get();
        TIFHost* host = Repository()->AddHost();
        host->SetName(env.host.toUtf8());
        // The same port goes into the alias that the live test works out for itself, so the two
        // must change together.
        host->SetPort("3050");
        host->SetProtocol(TCP);
        host->SetLogin(env.user);
        host->SetPassword(env.password);
        return host;
    }
    // From the begin page with the host chosen to the finish page.
    static void WalkToFinish(TfmDatabaseCreate* wizard, const QString& file)
    {
        // The first click may also leave the tunnel page, as in the SSH test. A failed ASSERT
        // returns from this helper alone; the caller's next steps still run.
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsDatabase);
        wizard->feDBName->setEditText(file);
        wizard->cbPageSize->setCurrentText(QStringLiteral("8192"));
        // Index 1 is dialect 3: the live test reads "3" back from the new database.
        wizard->cbSQLDialect->setCurrentIndex(1);
        wizard->cbCharSet->setCurrentText(QStringLiteral("UTF8"));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    }
    // Runs the creator as the explorer does, with drive run inside the wizard's exec.
    bool RunCreator(const QString& hostName, const std::function<void(TfmDatabaseCreate*)>& drive)
    {
        bool ran = false;
        // CallCreator blocks in the wizard's exec, so the driver has to be queued beforehand. The
        // timer fires once that event loop runs, when the wizard is already visible.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* wizard = qobject_cast<TfmDatabaseCreate*>(w); wizard && wizard->isVisible()) {
                    drive(wizard);
                    ran = true;
                    // A driver that stopped early, for example at a failed ASSERT, leaves the
                    // wizard open. Without the reject, exec would not return and the test would
                    // hang.
                    if (wizard->isVisible()) {
                        ADD_FAILURE() << "the wizard is still open";
                        wizard->reject();
                    }
                }
        });
        TObjectRequest request;
        request.HostName = hostName;
        EXPECT_TRUE(CallCreator(creators::kCreateDatabase, request));
        // Catches the case where no visible wizard was found and the driver's checks were silently
        // left out.
        EXPECT_TRUE(ran);
        return request.Changed;
    }

    std::unique_ptr<TdmGlobal> Global;
    QString FSavedBaseName;
};

TEST_F(CreateDatabaseWizard, PagesFollowTheHostChoiceAndTheFinishPageMasksThePassword)
{
    TIFHost* host = Repository()->AddHost();
    host->SetName("srv");
    host->SetPort("3051");
    host->SetLogin(QStringLiteral("sysdba"));
    host->SetPassword(QStringLiteral("hidden"));
    std::unique_ptr<TfmDatabaseCreate> wizard(CreateForm<TfmDatabaseCreate>());
    wizard->show();

    // A new host goes through the host page; a protocol other than TCP/IP has no tunnel.
    wizard->SelectHost(nullptr);
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
    wizard->frmConnect->SetProtocol(TCP);
    EXPECT_TRUE(wizard->cbUseTunneling->isEnabled());
    wizard->cbUseTunneling->setChecked(true);
    wizard->frmConnect->SetProtocol(Embedded);
    EXPECT_FALSE(wizard->cbUseTunneling->isChecked());
    EXPECT_FALSE(wizard->cbUseTunneling->isEnabled());
    QTest::mouseClick(wizard->buBack, Qt::LeftButton);

    // The login was registered as "sysdba" but the database page must show it in capitals. A
    // registered host also skips the host page, so one click leads to the database page.
    wizard->SelectHost(host);
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    ASSERT_EQ(wizard->ActivePage(), wizard->tsDatabase);
    EXPECT_EQ(wizard->edUserName->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(wizard->edPassword->text(), QStringLiteral("hidden"));
    EXPECT_FALSE(wizard->buNext->isEnabled());
    wizard->feDBName->setEditText(QStringLiteral("/data/new.fdb"));
    EXPECT_TRUE(wizard->buNext->isEnabled());
    // Unchecking the single file adds the secondary files page.
    wizard->chSingle->setChecked(false);
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    EXPECT_EQ(wizard->ActivePage(), wizard->tsSecondaryFiles);
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    const QString shown = wizard->frmSQL->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("CREATE DATABASE 'srv/3051:/data/new.fdb'"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("PASSWORD '*****'")));
    // The test enters no length, so 1000 is what the wizard itself offers for the primary file
    // once the single file box is cleared.
    EXPECT_TRUE(shown.contains(QStringLiteral("LENGTH = 1000")));
    EXPECT_FALSE(shown.contains(QStringLiteral("hidden")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\n;")));
    wizard->reject();
}


TEST_F(CreateDatabaseWizard, ANewHostThatIsRegisteredCannotPassTheHostPageUnlessItsTunnelDiffers)
{
    TIFHost* host = Repository()->AddHost();
    host->SetName("srv");
    host->SetPort("3050");
    QStringList boxes;
    RecordMessageBoxes(boxes);
    std::unique_ptr<TfmDatabaseCreate> wizard(CreateForm<TfmDatabaseCreate>());
    wizard->show();
    wizard->SelectHost(nullptr);
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
    TIFConnectFrame* frame = wizard->frmConnect;
    frame->SetProtocol(TCP);
    frame->SetHostName(QStringLiteral("srv"));
    frame->SetPort(QStringLiteral("3050"));
    // Stopped so that a timeout cannot start identifying the made-up host while the test clicks
    // on.
    frame->IdentifyTimer->stop();
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    EXPECT_EQ(wizard->ActivePage(), wizard->tsHost);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("already exists"))) << boxes[0].toStdString();
    // The registered host has no tunnel. With the box checked, the same name and port count as
    // another connection, and the page lets the user pass.
    wizard->cbUseTunneling->setChecked(true);
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    EXPECT_EQ(wizard->ActivePage(), wizard->tsTunneling);
    // The recorder writes to the local boxes, so the hook is taken out before that list goes away.
    MessageFormShowHook = nullptr;
    wizard->reject();
}

class LiveCreateDatabaseWizard : public CreateDatabaseWizard {
protected:
    void SetUp() override
    {
        // The base part comes first because the server check may end SetUp early, and TearDown
        // runs even then and expects the base state to be there.
        CreateDatabaseWizard::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        Path = FbTestEnv::get().newDatabasePath(QStringLiteral("createwizard"));
    }
    void TearDown() override
    {
        const FbTestEnv& env = FbTestEnv::get();
        // Runs after failed tests too, so a database left half-way through is still removed. It is
        // dropped through an attachment, which leaves the deletion to the server that owns the
        // file.
        if (env.available() && QFile::exists(Path)) {
            IscTestDb db;
            if (db.attach(env.remote(Path)))
                db.drop();
        }
        CreateDatabaseWizard::TearDown();
    }
    QString Path;
};

TEST_F(LiveCreateDatabaseWizard, CreatesAndRegistersTheDatabaseWithItsParameters)
{
    const FbTestEnv& env = FbTestEnv::get();
    TIFHost* host = AddTestHost();
    QString alias;
    // Worked out before the run with the host's own name and port, to be compared with the alias
    // under which the wizard registers the database.
    MakeIFDatabaseAlias(Path, env.host, QStringLiteral("3050"), 0, alias, nullptr);
    const bool changed = RunCreator(env.host, [&](TfmDatabaseCreate* wizard) {
        EXPECT_EQ(wizard->GetSelectedHost(), host);
        EXPECT_FALSE(host->IsIdentified());
        WalkToFinish(wizard, Path);
        // The database page identified the host in a worker.
        EXPECT_TRUE(host->IsIdentified());
        EXPECT_EQ(host->GetServerKind(), skFirebird);
        EXPECT_GE(host->GetServerVersion(), 3.0);
        // Chosen when the finish page is already showing its statement. The UNICODE check below
        // therefore also proves that the run uses the current input, not the text built on
        // entering the page.
        wizard->cbCollation->setCurrentText(QStringLiteral("UNICODE"));
        QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(changed);
    ASSERT_TRUE(QFile::exists(Path));
    IscTestDb db;
    ASSERT_TRUE(db.attach(env.remote(Path))) << db.error().toStdString();
    QList<QStringList> rows;
    // Asks the new database itself through a separate attachment, so the test does not rely on
    // what the wizard reports. The names are trimmed because these system columns are padded with
    // blanks.
    ASSERT_TRUE(db.query(QStringLiteral("select mon$page_size, mon$sql_dialect, "
                                        "(select trim(rdb$character_set_name) from rdb$database) "
                                        "from mon$database"),
                         &rows))
        << db.error().toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{"8192", "3", "UTF8"}));
    // The COLLATION clause sets the default collation of the database's character set, so it is
    // found in the row for UTF8.
    ASSERT_TRUE(db.query(QStringLiteral("select trim(rdb$default_collate_name) from rdb$character_sets "
                                        "where rdb$character_set_name = 'UTF8'"),
                         &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("UNICODE"));
    // Detached here because TearDown could not drop the database while another attachment is open.
    db.detach();

    ASSERT_EQ(Repository()->GetDatabases()->Count(), 1);
    auto* registered = qobject_cast<TIFDatabase*>(Repository()->GetDatabases()->GetItem(0));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->GetName(), Path.toUtf8());
    EXPECT_EQ(registered->GetHost(), env.host.toUtf8());
    EXPECT_EQ(registered->GetCharSet(), QByteArray("UTF8"));
    EXPECT_EQ(QString::fromUtf8(registered->GetAlias()), alias);
    // Still one host: the registered one was used again, not added a second time.
    EXPECT_EQ(Repository()->GetIFHosts()->Count(), 1);
}

TEST_F(LiveCreateDatabaseWizard, WithoutRegisterOnlyTheFileIsMade)
{
    const FbTestEnv& env = FbTestEnv::get();
    AddTestHost();
    const bool changed = RunCreator(env.host, [&](TfmDatabaseCreate* wizard) {
        WalkToFinish(wizard, Path);
        wizard->chRegister->setChecked(false);
        QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    });
    // Changed reports a change to the registered items, not the creation of the file, so it stays
    // false although the file exists.
    EXPECT_FALSE(changed);
    EXPECT_TRUE(QFile::exists(Path));
    EXPECT_EQ(Repository()->GetDatabases()->Count(), 0);
}

TEST_F(LiveCreateDatabaseWizard, OverAnExistingFileTheErrorIsShownAndTheInputKept)
{
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb existing;
    // Puts a real database in the way and detaches from it, so the failure comes from the existing
    // file and not from an open attachment.
    ASSERT_TRUE(existing.create(env.remote(Path))) << existing.error().toStdString();
    existing.detach();
    AddTestHost();
    std::vector<std::string> errors;
    const bool changed = RunCreator(env.host, [&](TfmDatabaseCreate* wizard) {
        // Collects the error in place of showing it, so that no message waits for a user who is
        // not there.
        wizard->ErrorHook = [&](const std::exception& e) { errors.push_back(e.what()); };
        WalkToFinish(wizard, Path);
        QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
        EXPECT_EQ(wizard->feDBName->currentText(), Path);
        EXPECT_EQ(wizard->cbPageSize->currentText(), QStringLiteral("8192"));
        // The failed run leaves the wizard open for another try, so the test has to close it
        // itself for exec to return.
        wizard->reject();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Repository()->GetDatabases()->Count(), 0);
}

TEST_F(LiveCreateDatabaseWizard, CreatesOnANewHostThroughAnSshTunnel)
{
    const SshTestEnv ssh;
    if (!ssh.available())
        GTEST_SKIP() << "HARLOCK_TEST_SSH_* not set: no test sshd";
    const FbTestEnv& env = FbTestEnv::get();
    // The trusted host key is kept in a file in the test's own folder, away from the user's known
    // hosts. The setting is global, so it is reset below before the first ASSERT that could leave
    // the test.
    ASSERT_TRUE(TrustTestSshd(ssh, FDir.filePath(QStringLiteral("known_hosts"))));
    std::vector<std::string> errors;
    // With no host name in the request the wizard starts on a new host, so the first click leads
    // to the host page.
    const bool changed = RunCreator({}, [&](TfmDatabaseCreate* wizard) {
        wizard->ErrorHook = [&](const std::exception& e) { errors.push_back(e.what()); };
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
        TIFConnectFrame* frame = wizard->frmConnect;
        frame->SetProtocol(TCP);
        // This address is resolved at the far end of the tunnel, as the sshd sees it; the one
        // given to the tunnel frame below is where the sshd itself is reached.
        frame->SetHostName(QStringLiteral("127.0.0.1"));
        frame->SetPort(QStringLiteral("3050"));
        frame->SetLogin(env.user);
        frame->SetPassword(env.password);
        frame->IdentifyTimer->stop();
        wizard->cbUseTunneling->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsTunneling);
        TConnectSSHFrame* tunnel = wizard->frmConnectSSH;
        tunnel->SetHost(QStringLiteral("127.0.0.1"));
        tunnel->SetPort(QString::number(ssh.port));
        tunnel->SetLogin(ssh.user);
        tunnel->SetUseKeyFile(true);
        tunnel->SetKeyFile(ssh.key);
        WalkToFinish(wizard, Path);
        // Stopped a second time, since walking through the pages may have started it again.
        frame->IdentifyTimer->stop();
        QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    });
    sshfwd::SetKnownHostsFile({});
    for (const std::string& e : errors)
        ADD_FAILURE() << e;
    EXPECT_TRUE(changed);
    EXPECT_TRUE(QFile::exists(Path));
    ASSERT_EQ(Repository()->GetIFHosts()->Count(), 1);
    // Both registrations must keep the tunnel. With only the host marked, the database would later
    // be opened by a direct connection.
    EXPECT_EQ(Repository()->GetIFHosts()->GetItem(0)->GetConnectionType(), dbctSSH);
    ASSERT_EQ(Repository()->GetDatabases()->Count(), 1);
    auto* registered = qobject_cast<TIFDatabase*>(Repository()->GetDatabases()->GetItem(0));
    EXPECT_EQ(registered->DBConnectionType, dbctSSH);
    EXPECT_EQ(registered->GetSSHLogin(), ssh.user);
    EXPECT_TRUE(QString::fromUtf8(registered->GetAlias()).endsWith(QStringLiteral(" (SSH)")))
        << registered->GetAlias().toStdString();
}

} // namespace
} // namespace harlock::test
