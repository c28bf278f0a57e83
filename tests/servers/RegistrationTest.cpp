// The registration windows' helpers, panes, login dialogs and wizards.
#include "ServersTestSupport.h"

#include "servers/AliasesFile.h"
#include "servers/DBPlacementFm.h"
#include "servers/DatabaseLoginF.h"
#include "servers/IBConnectFm.h"
#include "servers/IBDBConnectFm.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IBRegHostWizardF.h"
#include "servers/IFServerHelpers.h"
#include "servers/LoginF.h"

#include "ibmodel/IBMeta.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/support/FbTestEnv.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QRadioButton>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace harlock::test {
namespace {

// Checks the pieces behind registering hosts and databases: path and alias helpers, edits of an
// aliases file, login dialogs, connection and placement panes, and the host wizard. The fixture
// adds to ServersTest a message box recorder and two helpers that write and read files byte for
// byte in the test's folder. Modal dialogs run without a user: a test puts a function in a global
// run hook, which fills or inspects the dialog and returns its result code. The hooks outlive a
// test, so they have to be cleared again. The tests named Live need a Firebird server and compare
// against a count taken beforehand; the others work on objects and files they create themselves.
class Registration : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        RecordMessageBoxes(Boxes);
    }
    // The hook is a global and a test may give it a lambda that refers to its own locals. Clearing
    // it here covers a test that ends early on a failed ASSERT, before its own reset line.
    void TearDown() override
    {
        MessageFormShowHook = nullptr;
        ServersTest::TearDown();
    }
    // Opens without the Text flag, so "\r\n" and "\n" in the cases reach the disk unchanged. An
    // existing file of that name is truncated. A name with a subfolder, such as "ro/aliases.conf",
    // needs that folder to exist first. The file is closed by its destructor by the time the
    // caller has the path.
    QString WriteFile(const QString& name, const QByteArray& text)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // Also reads in binary mode, so that a comparison with the expected bytes notices a changed
    // line ending.
    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QStringList Boxes;
};

// Both slash kinds separate parts, whatever the platform. Only the last extension goes, so
// "y.z.fdb" gives "y.z", and a path that ends in a separator has an empty title.
TEST_F(Registration, ExtractFileTitleTakesTheLastPartWithoutExtension)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {{"/data/employee.fdb", "employee"},
                 {"C:\\db\\main.gdb", "main"},
                 {"srv:/x/y.z.fdb", "y.z"},
                 {"noext", "noext"},
                 {"dir/", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
}

TEST_F(Registration, TrailingSeparatorsAreCutButALoneOneStays)
{
    const struct {
        const char* path;
        const char* cut;
    } cases[] = {{"/opt/fb/", "/opt/fb"}, {"C:\\fb\\/\\", "C:\\fb"},
                 {"/opt/fb", "/opt/fb"},  {"/", "/"},
                 {"\\\\", "\\"},          {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(WithoutTrailingSeparators(QString::fromUtf8(c.path)), QString::fromUtf8(c.cut))
            << c.path;
}

TEST_F(Registration, DatabaseAliasIsNumberedWhenTakenAndShortenedToTheLimit)
{
    TIFRepository repository;
    QString alias;
    // The port is passed but does not show up in the alias. A number, when one is needed, goes
    // directly behind the title and before " on ".
    MakeIFDatabaseAlias(QStringLiteral("/d/employee.fdb"), QStringLiteral("srv"), QStringLiteral("3050"),
                        0, alias, repository.GetDatabases());
    EXPECT_EQ(alias, QStringLiteral("employee on srv"));
    // Takes the alias just produced, so that the same request must now move on to 1, and after the
    // next addition to 2.
    repository.AddIFDatabase()->SetAlias("employee on srv");
    MakeIFDatabaseAlias(QStringLiteral("/d/employee.fdb"), QStringLiteral("srv"), QString(), 0,
                        alias, repository.GetDatabases());
    EXPECT_EQ(alias, QStringLiteral("employee1 on srv"));
    repository.AddIFDatabase()->SetAlias("employee1 on srv");
    MakeIFDatabaseAlias(QStringLiteral("/d/employee.fdb"), QStringLiteral("srv"), QString(), 0,
                        alias, repository.GetDatabases());
    EXPECT_EQ(alias, QStringLiteral("employee2 on srv"));
    // 31 less the host's 3 characters: a 30-character title becomes 27 plus "1".
    const QString longTitle(30, QLatin1Char('a'));
    // No registered database has this title; the "1" comes with the shortening itself. The
    // argument 1 in place of 0 is what adds " (SSH)", and that suffix is not counted in the limit:
    // the result is 28 characters of title and number, then " on srv (SSH)".
    MakeIFDatabaseAlias(longTitle + QStringLiteral(".fdb"), QStringLiteral("srv"), QString(), 1,
                        alias, repository.GetDatabases());
    EXPECT_EQ(alias, QString(27, QLatin1Char('a')) + QStringLiteral("1 on srv (SSH)"));
    // A host name that leaves no room still ends.
    MakeIFDatabaseAlias(QStringLiteral("db.fdb"), QString(40, QLatin1Char('h')), QString(), 0, alias,
                        repository.GetDatabases());
    EXPECT_TRUE(alias.startsWith(QStringLiteral("db on ")));
}

TEST_F(Registration, MostRecentlyUsedListsKeepFourteenNewestFirst)
{
    QStringList list;
    // Saves item0 to item15, two more than the list holds, so item0 and item1 drop off the end and
    // item2 becomes the last entry.
    for (int i = 0; i < 16; ++i)
        SaveMRUList(QStringLiteral("TestList"), list, QStringLiteral("item%1").arg(i));
    const QStringList read = LoadMRUList(QStringLiteral("TestList"));
    ASSERT_EQ(read.size(), 14);
    EXPECT_EQ(read.first(), QStringLiteral("item15"));
    EXPECT_EQ(read.last(), QStringLiteral("item2"));
    // item5 is already in the list: saving it again brings it to the front and the size stays at
    // 14.
    SaveMRUList(QStringLiteral("TestList"), list, QStringLiteral("item5"));
    EXPECT_EQ(LoadMRUList(QStringLiteral("TestList")).first(), QStringLiteral("item5"));
    EXPECT_EQ(LoadMRUList(QStringLiteral("TestList")).size(), 14);
}

// Each case is one file before and after an edit that points an entry at /new.fdb. The old alias
// is found regardless of case ("B" finds b) and may be renamed in place. The line's comment and
// its line ending survive. A commented-out line is not an entry, so the fourth case appends a new
// one. The last file has no line ending to copy, and there "\r\n" is used, also to finish its open
// last line.
TEST_F(Registration, AliasesFileRoundTrips)
{
    const struct {
        const char* before;
        const char* oldAlias;
        const char* newAlias;
        const char* after;
    } cases[] = {
        {"a = /x.fdb\nb = /y.fdb\n", "b", "b", "a = /x.fdb\nb = /new.fdb\n"},
        {"a = /x.fdb\r\nb = /y.fdb\r\n", "B", "c", "a = /x.fdb\r\nc = /new.fdb\r\n"},
        {"b = /y.fdb # mine\n", "b", "b", "b = /new.fdb # mine\n"},
        {"# b = /old.fdb\n", "b", "b", "# b = /old.fdb\nb = /new.fdb\n"},
        {"a = /x.fdb", "", "n", "a = /x.fdb\r\nn = /new.fdb\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A fresh file for each case (a0.conf, a1.conf and so on), because the call rewrites the
        // file it is given.
        const QString file = WriteFile(QStringLiteral("a%1.conf").arg(n++), c.before);
        QString error;
        EXPECT_TRUE(WriteAliasEntry(file, QString::fromUtf8(c.oldAlias), QString::fromUtf8(c.newAlias),
                                    QStringLiteral("/new.fdb"), &error))
            << error.toStdString();
        EXPECT_EQ(ReadFile(file), QByteArray(c.after)) << c.before;
    }
}

TEST_F(Registration, AliasesFileRefusesUnsafeEntriesAndKeepsAFailedFile)
{
    const QByteArray text = "a = /x.fdb\n";
    const QString file = WriteFile(QStringLiteral("databases.conf"), text);
    // Each of these characters would change how the line is read back: "#" begins a comment, a
    // line break ends the entry and "=" separates alias from path. The path is checked for "#"
    // too. A refusal must leave the file's bytes as they were.
    for (const char* alias : {"x#y", "x\ny", "x=y"})
        EXPECT_FALSE(WriteAliasEntry(file, {}, QString::fromUtf8(alias), QStringLiteral("/p.fdb")));
    EXPECT_FALSE(WriteAliasEntry(file, {}, QStringLiteral("ok"), QStringLiteral("/p#.fdb")));
    EXPECT_EQ(ReadFile(file), text);
    // Deleting needs the registration's own path.
    EXPECT_TRUE(DeleteAliasEntry(file, QStringLiteral("a"), QStringLiteral("/other.fdb")));
    // The call above returned true although nothing was deleted, so true means that no error
    // occurred, not that an entry was removed.
    EXPECT_EQ(ReadFile(file), text);
    // The alias matches regardless of case here as well, and removing the only entry leaves an
    // empty file.
    EXPECT_TRUE(DeleteAliasEntry(file, QStringLiteral("A"), QStringLiteral("/x.fdb")));
    EXPECT_EQ(ReadFile(file), QByteArray());
    // A folder nobody may write: the write fails with a message and the file stays.
    QDir().mkpath(FDir.filePath(QStringLiteral("ro")));
    const QString locked = WriteFile(QStringLiteral("ro/aliases.conf"), text);
    // Only the folder loses its write permission; the file itself stays writable. The failure
    // expected below therefore depends on the write needing the folder, and overwriting the file
    // in place would break this test.
    QFile::setPermissions(FDir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    const bool written = WriteAliasEntry(locked, {}, QStringLiteral("n"), QStringLiteral("/n.fdb"), &error);
    // Given back before any expectation is checked, so that the test's folder can be removed
    // afterwards whatever the outcome.
    QFile::setPermissions(FDir.filePath(QStringLiteral("ro")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root is not bound by permission bits, so under root the write may succeed and nothing is
    // checked.
    if (getuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(locked), text);
    }
    // databases.conf is looked for before aliases.conf; none is created.
    EXPECT_EQ(FindAliasesFile(FDir.path()), FDir.filePath(QStringLiteral("databases.conf")));
    EXPECT_EQ(FindAliasesFile(FDir.filePath(QStringLiteral("none"))), QString());
}

TEST_F(Registration, ParamsLoginReadsAndWritesExactlyThreeLines)
{
    TfmLoginDialog dialog;
    // Keys are matched regardless of case, as PASSWORD shows, and unknown ones such as "other" are
    // ignored. Both "user_name" and "user" fill the user field; here the later line, bob, is the
    // one that ends up there. Filling the fields this way must not set Changed.
    dialog.LoadParamsLogin({QStringLiteral("user_name=alice"), QStringLiteral("other=1"),
                            QStringLiteral("PASSWORD=pw"), QStringLiteral("sql_role_name=R1"),
                            QStringLiteral("user=bob")});
    EXPECT_EQ(dialog.edUser->text(), QStringLiteral("bob"));
    EXPECT_EQ(dialog.edPassword->text(), QStringLiteral("pw"));
    EXPECT_EQ(dialog.edRole->text(), QStringLiteral("R1"));
    EXPECT_FALSE(dialog.Changed);
    dialog.edUser->setText(QStringLiteral(" BOB "));
    QStringList params{QStringLiteral("x")};
    // Saving replaces the whole list, so "x" is gone, and the spaces around BOB are trimmed.
    dialog.SaveParamsLogin(params);
    EXPECT_EQ(params, (QStringList{QStringLiteral("user_name=BOB"), QStringLiteral("password=pw"),
                                   QStringLiteral("sql_role_name=R1")}));
}

TEST_F(Registration, LoginDialogUpperCasesTheUserAndSavesOnlyChanges)
{
    TIFRepository repository;
    TIFDatabase* db = repository.AddIFDatabase();
    db->SetAlias("emp");
    db->SetLogin("SYSDBA");
    db->SetLibraryName("libfbclient.so.2");
    int runs = 0;
    // First run: the dialog is accepted untouched. Filling it from the database must not count as
    // a change, and AskLogin still returns true.
    LoginDialogRunHook = [&runs](TfmLoginDialog* dialog) {
        ++runs;
        EXPECT_FALSE(dialog->Changed);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(AskLogin(db));
    LoginDialogRunHook = [](TfmLoginDialog* dialog) {
        dialog->edUser->clear();
        // Sends real key events instead of calling setText, so the text takes the path of typed
        // input, where it is turned to upper case and marks the dialog as changed.
        QTest::keyClicks(dialog->edUser, QStringLiteral("guest"));
        EXPECT_TRUE(dialog->Changed);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(AskLogin(db));
    EXPECT_EQ(db->GetLogin(), QByteArray("GUEST"));
    LoginDialogRunHook = [](TfmLoginDialog*) { return int(QDialog::Rejected); };
    EXPECT_FALSE(AskLogin(db));
    EXPECT_FALSE(AskLogin(&repository));
    LoginDialogRunHook = nullptr;
    // Only the first hook counts its runs; the two that replaced it leave the counter alone.
    EXPECT_EQ(runs, 1);
}

TEST_F(Registration, LoginDialogHidesTheLibraryRowOfAPresentLibrary)
{
    const struct {
        QString name;
        bool allowed;
        bool shown;
    } cases[] = {{QStringLiteral("libfbclient.so.2"), true, false},
                 {QString(), true, true},
                 {QStringLiteral("/no/such/lib.so"), true, true},
                 {QStringLiteral("/no/such/lib.so"), false, false}};
    for (const auto& c : cases) {
        TfmLoginDialog dialog;
        dialog.ShowLibraryRow(c.name, c.allowed);
        // The dialog is never shown, so isVisible would be false in every case. isVisibleTo tells
        // whether the field would appear if the dialog did. The row appears only when it is
        // allowed and the library name is empty or cannot be found; the first case needs
        // libfbclient.so.2 on the machine.
        EXPECT_EQ(dialog.edLibrary->isVisibleTo(&dialog), c.shown) << c.name.toStdString();
    }
}

TEST_F(Registration, ModelLoginStartsWithAnEmptyPassword)
{
    TIFRepository repository;
    TIFDatabase* db = repository.AddIFDatabase();
    db->SetLogin("SYSDBA");
    db->SetPassword("stored");
    DatabaseLoginRunHook = [](TfmDatabaseLogin* dialog) {
        // The stored password is not offered, while the user name is. Accepting then writes the
        // empty field back, which is why the database's password is empty below and no longer
        // "stored".
        EXPECT_EQ(dialog->edPassword->text(), QString());
        EXPECT_EQ(dialog->edUserName->text(), QStringLiteral("SYSDBA"));
        EXPECT_FALSE(dialog->edSSHUserName->isVisibleTo(dialog));
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(AskModelDatabaseLogin(db));
    EXPECT_EQ(db->GetPassword(), QByteArray());
    DatabaseLoginRunHook = nullptr;
}

TEST_F(Registration, InfoTextBreaksLongWordsWithSpaces)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Sans"), 10));
    // The width is measured in the same font that wraps the text, so about ten characters fit on a
    // line. How many x fit depends on the font installed, hence only lower bounds for spaces and
    // lines; taking the spaces out must give back the original word.
    const int w = metrics.horizontalAdvance(QStringLiteral("abcdefghij"));
    int lines = 0;
    const QString wrapped = WrapLoginInfoText(QString(35, QLatin1Char('x')), w, metrics, &lines);
    EXPECT_GT(wrapped.count(QLatin1Char(' ')), 1);
    EXPECT_EQ(QString(wrapped).remove(QLatin1Char(' ')), QString(35, QLatin1Char('x')));
    EXPECT_GE(lines, 2);
    EXPECT_EQ(WrapLoginInfoText(QStringLiteral("Database: a b"), 1000, metrics), QStringLiteral("Database: a b"));
}

TEST_F(Registration, ConnectionPaneValidity)
{
    TIFConnectFrame frame;
    frame.SetDefaultsQuiet();
    EXPECT_TRUE(frame.IsValid());
    // With the default protocol an empty login alone makes the pane invalid. Embedded, chosen
    // next, does without login, port and password but needs a root directory instead.
    frame.SetLogin({});
    EXPECT_FALSE(frame.IsValid());
    frame.SetProtocol(Embedded);
    EXPECT_EQ(frame.GetPort(), QString());
    EXPECT_EQ(frame.GetPassword(), QString());
    // Choosing Embedded offers the root the client library's engine works with.
    EXPECT_TRUE(QFileInfo(frame.GetRootDirectory()).isDir()) << frame.GetRootDirectory().toStdString();
    EXPECT_TRUE(frame.IsValid());
    frame.deEmbRoot->clear();
    EXPECT_FALSE(frame.IsValid());
    // The trailing separator is cut by the getter, so a stored root directory has one form however
    // it was typed.
    frame.deEmbRoot->setText(QStringLiteral("/opt/firebird/"));
    EXPECT_TRUE(frame.IsValid());
    EXPECT_EQ(frame.GetRootDirectory(), QStringLiteral("/opt/firebird"));
    frame.SetProtocol(TCP);
    // The login is put back first, so that the missing library name is the only thing left that
    // can make the pane invalid.
    frame.SetLogin(QStringLiteral("SYSDBA"));
    frame.SetLibraryName({});
    EXPECT_FALSE(frame.IsValid());
    // Windows-only protocols of stored registrations stay selectable.
    frame.SetProtocol(SPX);
    EXPECT_EQ(frame.GetProtocol(), SPX);

    TIFDBConnectFrame db;
    db.SetDefaultsQuiet();
    EXPECT_TRUE(db.IsValid());
    db.SetLogin({});
    EXPECT_FALSE(db.IsValid());
    // The login is still empty here: with mixed authentication the pane no longer asks for one.
    db.AuthType = atMixed;
    EXPECT_TRUE(db.IsValid());
}

TEST_F(Registration, PlacementWithoutHostsAllowsOnlyANewHost)
{
    TIFRepository repository;
    TDBPlacementFrame empty(nullptr, repository.GetIFHosts());
    EXPECT_TRUE(empty.rbNewHost->isChecked());
    EXPECT_FALSE(empty.rbExistingHost->isEnabled());
    EXPECT_EQ(empty.GetSelectedHost(), nullptr);
    TIFHost* host = repository.AddHost();
    host->SetName("srv");
    host->SetPort("3051");
    host->SetUseSSH(true);
    // A second frame is built, after the host has its name, port and SSH flag, because the combo
    // box text is put together from these: "srv", ":3051" and " (SSH)".
    TDBPlacementFrame one(nullptr, repository.GetIFHosts());
    EXPECT_EQ(one.cbHostName->itemText(0), QStringLiteral("srv:3051 (SSH)"));
    EXPECT_EQ(one.GetSelectedHost(), host);
    // Selecting null means a new host. From then on no host is reported, even though the combo box
    // still lists srv.
    one.SelectHost(nullptr);
    EXPECT_TRUE(one.rbNewHost->isChecked());
    EXPECT_EQ(one.GetSelectedHost(), nullptr);
}

TEST_F(Registration, HostReconnectComparesConnectionsNotCredentials)
{
    TIFHost a, b;
    a.SetName("srv");
    b.SetName("srv");
    // gds_db is the service name of port 3050, and an empty port stands for the same default, so
    // the first two pairs are one connection. Only 3050 against 3051 differs.
    const struct {
        const char* first;
        const char* second;
        bool differs;
    } ports[] = {{"gds_db", "3050", false}, {"gds_db", "", false}, {"3050", "3051", true}};
    for (const auto& p : ports) {
        a.SetPort(p.first);
        b.SetPort(p.second);
        // Only the second host gets this password, so the credentials differ in every case and
        // must not affect the answer.
        b.SetPassword(QStringLiteral("other"));
        EXPECT_EQ(HostConnectionDiffers(&a, &b), p.differs) << p.first << " " << p.second;
    }
}

TEST_F(Registration, HostWizardEmbeddedForcesStoredPasswordsAndNoPrompt)
{
    auto* wizard = CreateForm<TfmIBRegHostWizard>();
    // Takes ownership of the form; the raw pointer stays usable until the end of the test.
    std::unique_ptr<TfmIBRegHostWizard> owner(wizard);
    // Both boxes are checked before the protocol changes, so the test shows that choosing Embedded
    // undoes them and does not merely find them at their defaults.
    wizard->chLoginPrompt->setChecked(true);
    wizard->cbUseTunneling->setChecked(true);
    wizard->frmConnect->SetProtocol(Embedded);
    EXPECT_FALSE(wizard->cbUseTunneling->isChecked());
    EXPECT_FALSE(wizard->cbUseTunneling->isEnabled());
    EXPECT_FALSE(wizard->chLoginPrompt->isEnabled());
    TIFRepository repository;
    TIFHost* host = repository.AddHost();
    wizard->SaveToHost(host);
    // The saved host follows the protocol, not the earlier clicks: passwords are stored, no prompt
    // is made, and the connection is direct although tunneling had been checked.
    EXPECT_TRUE(host->StorePasswords);
    EXPECT_FALSE(host->LoginPrompt);
    EXPECT_EQ(host->GetConnectionType(), dbctDirect);
    EXPECT_EQ(host->GetProtocol(), Embedded);
}

TEST_F(Registration, LiveIdentificationStartsOnceAfterTypingStops)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TIFConnectFrame frame;
    frame.SetDefaultsQuiet();
    frame.SetProtocol(TCP);
    frame.SetPort(QStringLiteral("3050"));
    frame.SetLogin(env.user);
    frame.SetPassword(env.password);
    // Drops any start that the setters above may have scheduled, so that the count taken below is
    // not raised by them.
    frame.IdentifyTimer->stop();
    frame.SetHostName({});
    const int before = frame.IdentificationCount;
    // Each key (typed with no event served between, so the timer cannot fire however slow
    // the machine) starts the delay again: nothing yet, then one identification.
    for (QChar c : env.host) {
        QTest::keyClick(frame.cbHost->lineEdit(), c.toLatin1());
        EXPECT_TRUE(frame.IdentifyTimer->isActive());
    }
    EXPECT_EQ(frame.IdentifyTimer->interval(), 1500);
    EXPECT_EQ(frame.IdentificationCount, before);
    // Events are served only from here on, so the delay of 1500 ms can now run out. The minute's
    // limit is for slow machines; the wait ends as soon as the count changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.IdentificationCount != before; }, 60000));
    EXPECT_EQ(frame.IdentificationCount, before + 1);
    ASSERT_TRUE(frame.WaitForIdentification(false));
    EXPECT_EQ(frame.GetServerKind(), skFirebird) << frame.ServerString.toStdString();
    EXPECT_GE(frame.GetServerVersion(), 3.0);
    EXPECT_FALSE(frame.ClientString.isEmpty());
    EXPECT_TRUE(frame.paServerVersion->text().contains(QStringLiteral("Firebird")) ||
                frame.paServerVersion->text().contains(QStringLiteral("V3")))
        << frame.paServerVersion->text().toStdString();
    // Checked again after the result has arrived: showing the server's version must not start
    // another identification.
    EXPECT_EQ(frame.IdentificationCount, before + 1);
}

TEST_F(Registration, LiveClosedPortShowsTheUnreachableCaption)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TIFConnectFrame frame;
    frame.SetDefaultsQuiet();
    frame.SetProtocol(TCP);
    frame.SetHostName(env.host);
    // A port where no Firebird server is expected, on a host that is otherwise reachable.
    frame.SetPort(QStringLiteral("1"));
    frame.SetLogin(env.user);
    frame.SetPassword(env.password);
    frame.IdentifyTimer->stop();
    // Starts the identification directly. The timer was stopped just before, so that it cannot
    // start a second one while this one is being waited for.
    frame.StartIdentification(0);
    ASSERT_TRUE(frame.WaitForIdentification(false));
    EXPECT_TRUE(frame.HasPingError());
    EXPECT_TRUE(frame.paServerVersion->toolTip().contains(QStringLiteral("Last error")))
        << frame.paServerVersion->toolTip().toStdString();

}

} // namespace
} // namespace harlock::test

namespace harlock::test {
namespace {

TEST_F(Registration, TheSlowDatabaseQuestionKeepsRefreshingUnlessAnsweredYes)
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("slow");
    struct Case {
        const char* what;
        bool hooked;
        bool answer;
        bool keep;
    };
    // The method returns whether to keep refreshing, the opposite of the answer: Yes gives false,
    // No gives true. With no hook there is nobody to ask, and refreshing goes on.
    const Case cases[] = {{"no question hook", false, false, true},
                          {"Yes: turn it off", true, true, false},
                          {"No: keep it", true, false, true}};
    for (const Case& c : cases) {
        QStringList asked;
        ServerUIHooks().AskYesNoDefaultNo = nullptr;
        if (c.hooked)
            ServerUIHooks().AskYesNoDefaultNo = [&](const QString& text) {
                asked << text;
                return c.answer;
            };
        EXPECT_EQ(Server.AskDisableRefreshOnConnect(db.get()), c.keep) << c.what;
        EXPECT_EQ(asked.size(), c.hooked ? 1 : 0) << c.what;
        if (!asked.isEmpty()) {
            EXPECT_TRUE(asked.first().startsWith("Database 'slow' either has")) << c.what;
        }
    }
}

TEST_F(Registration, TheDefaultNoQuestionHasNoAsItsDefaultButton)
{
    QString defaultButton;
    MessageFormShowHook = [&](QWidget* form) {
        auto* message = qobject_cast<TMessageForm*>(form);
        defaultButton = message && message->DefaultButton() ? message->DefaultButton()->objectName()
                                                            : QString();
        // Enter answers the question.
        QTimer::singleShot(0, form, [form] { QTest::keyClick(form, Qt::Key_Return); });
    };
    const bool yes = ConfirmMessageDefaultNo(QStringLiteral("Turn it off?"));
    // The hook refers to the local defaultButton and must not outlive it.
    MessageFormShowHook = nullptr;
    EXPECT_EQ(defaultButton, "No");
    EXPECT_FALSE(yes);
}

// A shown frame deleted with its host box focused and edited: QWidget's destructor closes it,
// and the box's end of editing must not reach the connection frame's part of it.
TEST_F(Registration, AConnectFrameDeletedWhileItsHostIsEditedEndsQuietly)
{
    // Held by pointer so that the test can choose the moment of destruction, while the box still
    // has the focus.
    auto frame = std::make_unique<TIFConnectFrame>();
    frame->SetDefaultsQuiet();
    // At least two entries are needed for the last one to be able to differ from the current one.
    ASSERT_GT(frame->cbHost->count(), 1);
    frame->show();
    frame->activateWindow();
    // A widget gets the keyboard focus only in an active window, so activation has to be waited
    // for before setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->cbHost->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->cbHost->hasFocus(); }));
    // Another entry's text: the box takes that entry when the editing ends.
    frame->cbHost->setEditText(frame->cbHost->itemText(frame->cbHost->count() - 1));
    frame->IdentifyTimer->stop();
    // This is the step under test. No expectation follows: the test passes if the destruction runs
    // through without a crash.
    frame.reset();
}

} // namespace
} // namespace harlock::test
