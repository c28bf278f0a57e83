/*
 * Tests TActiveDirectoryClass against a real slapd that is started for the test on the loopback
 * and filled with fixture users. LocalDirectory writes the configuration, starts the server, waits
 * until it answers, loads the users and hands out matching search settings; its destructor stops
 * the server. Tests that need it begin with START_DIRECTORY and are skipped where the tools are
 * not installed. The others look at the workstation's names and at when the LDAP library is
 * loaded.
 */
#include "foundation/util/ADClasses.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <link.h>

#include <cstdlib>
#include <cstring>

using namespace harlock;

namespace {

const QString kSlapd = QStringLiteral("/usr/sbin/slapd");
const QString kLdapAdd = QStringLiteral("/usr/bin/ldapadd");

// A private slapd on a free local port, filled from the fixture file.
class LocalDirectory {
public:
    bool Start(QString& error)
    {
        if (!FDir.isValid()) {
            error = "no temporary folder";
            return false;
        }
        {
            // Listening on port 0 lets the system pick a free port. The block ends the probe, and
            // so frees the port, before slapd has to bind it.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            FPort = probe.serverPort();
        }
        // Base 36 gives only digits and small letters, so the password needs no quoting in the
        // configuration file.
        Password = QString::number(QRandomGenerator::global()->generate64(), 36);
        // slapd does not create its database folder and would not start without it.
        QDir().mkpath(FDir.filePath("db"));
        QFile conf(FDir.filePath("slapd.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("include /etc/ldap/schema/core.schema\n"
                                  "include /etc/ldap/schema/cosine.schema\n"
                                  "include /etc/ldap/schema/inetorgperson.schema\n"
                                  "modulepath /usr/lib/ldap\n"
                                  "moduleload back_mdb\n"
                                  "pidfile %1/slapd.pid\n"
                                  "database mdb\n"
                                  "maxsize 10485760\n"
                                  "suffix \"dc=harlock,dc=test\"\n"
                                  "rootdn \"cn=admin,dc=harlock,dc=test\"\n"
                                  "rootpw %2\n"
                                  "directory %1/db\n")
                       .arg(FDir.path(), Password)
                       .toUtf8());
        // Closing writes out what is buffered, so slapd finds the whole file.
        conf.close();
        // Error output joins the normal output, so readAll() below can show why the server does
        // not answer.
        FServer.setProcessChannelMode(QProcess::MergedChannels);
        // With -d, even at level 0, slapd stays in the foreground. Otherwise it would detach and
        // FServer could no longer stop it.
        FServer.start(kSlapd, {"-d", "0", "-f", conf.fileName(), "-h", Url()});
        if (!FServer.waitForStarted(5000)) {
            error = "slapd did not start";
            return false;
        }
        // A started process does not listen yet. Each round waits up to 100 ms for a connection
        // and then sleeps 50 ms, so it gives up after about 15 seconds at most. The first
        // connection leads straight to Load().
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, FPort);
            if (s.waitForConnected(100))
                return Load(error);
            QThread::msleep(50);
        }
        error = "slapd does not answer: " + QString::fromUtf8(FServer.readAll());
        return false;
    }

    bool Load(QString& error)
    {
        QProcess add;
        add.setProcessChannelMode(QProcess::MergedChannels);
        add.start(kLdapAdd, {"-x", "-H", Url(), "-D", RootDN(), "-w", Password, "-f",
                             QStringLiteral(HARLOCK_TEST_DATA_DIR "/foundation/ldap_users.ldif")});
        // Covers a tool that does not start or finish in ten seconds as well as one that reports
        // an error.
        if (!add.waitForFinished(10000) || add.exitCode() != 0) {
            error = "ldapadd failed: " + QString::fromUtf8(add.readAll());
            return false;
        }
        return true;
    }

    ~LocalDirectory()
    {
        if (FServer.state() != QProcess::NotRunning) {
            // Asks slapd to end by itself first and kills it only after five seconds. The last
            // wait collects a killed process; it returns at once if the server has already ended.
            FServer.terminate();
            if (!FServer.waitForFinished(5000))
                FServer.kill();
            FServer.waitForFinished(2000);
        }
    }

    QString Url() const { return QStringLiteral("ldap://127.0.0.1:%1/").arg(FPort); }
    static QString RootDN() { return QStringLiteral("cn=admin,dc=harlock,dc=test"); }

    // Valid only after Start(), which sets the port and the password. The tests change single
    // fields of the copy they get.
    TADSearchSettings Settings() const
    {
        TADSearchSettings s;
        s.Url = Url();
        s.BaseDN = "ou=people,dc=harlock,dc=test";
        s.BindDN = RootDN();
        s.BindPassword = Password;
        s.StartTLS = false; // the test server speaks plain LDAP on the loopback
        // Asks for people who have some given name, whatever it is.
        s.Filter = "(&(objectClass=inetOrgPerson)(givenName=*))";
        s.AccountAttribute = "uid";
        s.NameAttribute = "displayName";
        return s;
    }

    QString Password;

private:
    // Declared before FServer and so destroyed after it: the folder is removed only when the
    // server using it is gone.
    QTemporaryDir FDir;
    QProcess FServer;
    quint16 FPort = 0;
};

// A macro and not a function, because GTEST_SKIP and ASSERT_TRUE return from the function they
// stand in, which has to be the test itself. The directory is declared outside the inner block so
// that it lives until the test ends.
#define START_DIRECTORY(dir)                                                                       \
    if (!QFileInfo::exists(kSlapd) || !QFileInfo::exists(kLdapAdd))                                \
        GTEST_SKIP() << "slapd and ldap-utils are not installed (tools/packages.txt)";             \
    LocalDirectory dir;                                                                            \
    {                                                                                              \
        QString error;                                                                             \
        ASSERT_TRUE(dir.Start(error)) << error.toStdString();                                      \
    }

} // namespace

// The order ignores case: by character codes "Bob" would come before "alice", since 'B' is 66 and
// 'a' is 97.
TEST(ADClasses, ListsPeopleWithAGivenNameSortedByAccount)
{
    START_DIRECTORY(dir);
    // The list must not depend on the page size. A page of 2 cannot hold the three people, so
    // their entries have to be gathered from more than one page.
    for (int pageSize : {1000, 2, 0}) {
        TActiveDirectoryClass ad;
        ad.Settings = dir.Settings();
        ad.Settings.PageSize = pageSize;
        ASSERT_TRUE(ad.Search()) << pageSize;
        // carl has no given name; the service account has no account name.
        EXPECT_EQ(ad.AccountNames(), (QStringList{"alice", "Bob", "zoe"})) << pageSize;
        TADUser u;
        // GetUser() counts from 0 in the sorted order, so 2 is zoe and 3 is already past the end.
        ASSERT_TRUE(ad.GetUser(2, u));
        EXPECT_EQ(u.AccountName, "zoe");
        EXPECT_EQ(u.Name, QString::fromUtf8("Zoë Zimmer"));
        EXPECT_EQ(u.Description, "Release manager");
        ASSERT_TRUE(ad.GetUser(1, u));
        EXPECT_EQ(u.Name, "Bob Brown");
        EXPECT_TRUE(u.Description.isEmpty());
        EXPECT_FALSE(ad.GetUser(3, u));
        ad.Clear();
        EXPECT_EQ(ad.Count(), 0);
    }
}

// Settings are taken afresh before each of the first three cases, so each differs from a working
// search in one field only. Failing to connect or bind raises EADError, while a search that fails
// on an open directory returns false.
TEST(ADClasses, DirectoryFailures)
{
    START_DIRECTORY(dir);
    // A wrong password: the directory does not open.
    TActiveDirectoryClass ad;
    ad.Settings = dir.Settings();
    ad.Settings.BindPassword = "wrong";
    EXPECT_THROW(ad.Search(), EADError);
    // TLS is asked for by default and the test server has none.
    ad.Settings = dir.Settings();
    ad.Settings.StartTLS = true;
    EXPECT_THROW(ad.Search(), EADError);
    // A base that does not exist: the search fails quietly.
    ad.Settings = dir.Settings();
    ad.Settings.BaseDN = "ou=nobody,dc=harlock,dc=test";
    EXPECT_FALSE(ad.Search());
    EXPECT_EQ(ad.Count(), 0);
    // No server at all.
    ad.Settings.Url = "ldap://127.0.0.1:1/";
    // Keeps the test short should the connection hang instead of being refused.
    ad.Settings.TimeoutSeconds = 2;
    EXPECT_THROW(ad.Search(), EADError);
}

TEST(ADClasses, WorkstationNames)
{
    EXPECT_FALSE(TActiveDirectoryClass::GetComputerName().isEmpty());
    // A dot would mean that the full name with its domain was returned.
    EXPECT_FALSE(TActiveDirectoryClass::GetComputerName().contains('.'));
    // The domain may be unknown on a lone machine; it never carries the host name.
    const QString domain = TActiveDirectoryClass::GetDomainName();
    EXPECT_FALSE(domain.startsWith(TActiveDirectoryClass::GetComputerName() + "."));
}

namespace {

// Whether a library whose file name holds part is loaded in this process.
bool Loaded(const char* part)
{
    bool found = false;
    // dl_iterate_phdr takes a plain function pointer, so the lambda cannot capture; the text to
    // look for and the result travel through the data pointer.
    auto visit = [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* wanted = static_cast<std::pair<const char*, bool*>*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, wanted->first))
            *wanted->second = true;
        // Zero goes on to the next library; another value would end the walk.
        return 0;
    };
    std::pair<const char*, bool*> wanted{part, &found};
    dl_iterate_phdr(visit, &wanted);
    return found;
}

} // namespace

// The directory library and what it loads (TLS, SASL) come with the first search, not with the
// start of a program that may never search: in a fresh process the library is there only after it.
TEST(ADClasses, TheDirectoryLibraryLoadsWithTheFirstSearch)
{
    // In this style gtest starts the test program anew for the child. A plain fork would inherit
    // the library if an earlier test had already loaded it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = Loaded("libldap");
            TActiveDirectoryClass ad;
            ad.Settings.Url = "ldap://127.0.0.1:1/";
            ad.Settings.TimeoutSeconds = 2;
            bool failed = false;
            try {
                ad.Search();
            } catch (const EADError&) {
                // The failure is part of the check: the library must have been loaded although the
                // search got no answer. The exit code then tells what went wrong: 1 for loaded too
                // early, 2 for not loaded after the search, 3 for no EADError.
                failed = true; // no server on that port
            }
            std::exit(before ? 1 : !Loaded("libldap") ? 2 : !failed ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
