/*
 * Checks the text work on connection strings and version strings, the mapping of errors to a ping
 * status, and the identification of a live server. The live tests skip without a Firebird server
 * and take address and login from the environment through fillFromEnv. TIFServerIdent keeps what
 * it learns in its fields and a failure in LastError, which GetPingStatus reduces to a small
 * number. The version tests build on each other: the kind read from a server string decides how
 * its number is parsed, and the last test compares such numbers.
 */
#include "metamodel/servers/TolvServerIdent.h"

#include "tests/support/FbTestEnv.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ConnectionString, Parse)
{
    // The separators decide the protocol: a colon after the host means TCP, leading double
    // backslashes a named pipe, an at sign SPX. A single letter before the colon is a drive, so
    // "C:\db\x.fdb" is local. Loopback hosts also turn into Local with the host "localhost", but
    // an explicit port survives: "localhost/3051:C:\x.fdb" keeps 3051. Without a port the result
    // is 3050. The row "localhostx" guards against matching by prefix.
    struct Case {
        const char* text;
        TProtocol protocol;
        const char* host;
        const char* port;
        const char* path;
    } cases[] = {
        {"myserver:C:\\db\\x.fdb", TCP, "myserver", "3050", "C:\\db\\x.fdb"},
        {"myserver/3051:/data/x.fdb", TCP, "myserver", "3051", "/data/x.fdb"},
        {"db.example.org:/var/lib/x.fdb", TCP, "db.example.org", "3050", "/var/lib/x.fdb"},
        {"C:\\db\\x.fdb", Local, "localhost", "3050", "C:\\db\\x.fdb"},
        {"/var/lib/firebird/x.fdb", Local, "localhost", "3050", "/var/lib/firebird/x.fdb"},
        {"localhost:C:\\db\\x.fdb", Local, "localhost", "3050", "C:\\db\\x.fdb"},
        {"LocalHost:C:\\db\\x.fdb", Local, "localhost", "3050", "C:\\db\\x.fdb"},
        {"127.0.0.1:C:\\x.fdb", Local, "localhost", "3050", "C:\\x.fdb"},
        {"127.9.8.7:C:\\x.fdb", Local, "localhost", "3050", "C:\\x.fdb"},
        {"localhost/3051:C:\\x.fdb", Local, "localhost", "3051", "C:\\x.fdb"},
        {"localhostx:C:\\x.fdb", TCP, "localhostx", "3050", "C:\\x.fdb"},
        {"\\\\srv\\C:\\x.fdb", NamedPipe, "srv", "3050", "C:\\x.fdb"},
        {"srv@vol:x", SPX, "srv", "3050", "vol:x"},
        {"srv/3051@vol:x", SPX, "srv", "3051", "vol:x"},
    };
    for (const Case& c : cases) {
        // Fresh variables for each row, so a value left from the previous one cannot hide an
        // output that was not set.
        QString host, port, path;
        TProtocol protocol;
        ParseConnectionString(QString::fromUtf8(c.text), host, port, protocol, path);
        EXPECT_EQ(protocol, c.protocol) << c.text;
        EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(port, QString::fromUtf8(c.port)) << c.text;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.text;
    }
    // A server name with a digit is not a named-pipe form.
    QString host, port, path;
    TProtocol protocol;
    ParseConnectionString(QStringLiteral("\\\\srv1\\C:\\x.fdb"), host, port, protocol, path);
    EXPECT_TRUE(host.isEmpty());
}

TEST(ConnectionString, Build)
{
    // A host already in the path is dropped first: "old:C:\db.fdb" with "srv" gives
    // "srv:C:\db.fdb", and as Local just "C:\db.fdb". Quotes go around the path alone, not the
    // host. An empty port leaves out its slash, and an empty path gives an empty string whatever
    // the host and port.
    struct Case {
        const char* path;
        const char* host;
        const char* port;
        bool quote;
        TProtocol protocol;
        const char* expected;
    } cases[] = {
        {"C:\\db.fdb", "srv", "3051", false, TCP, "srv/3051:C:\\db.fdb"},
        {"C:\\db.fdb", "srv", "", false, TCP, "srv:C:\\db.fdb"},
        {"old:C:\\db.fdb", "srv", "", false, TCP, "srv:C:\\db.fdb"},
        {"/data/x.fdb", "srv", "", true, TCP, "srv:\"/data/x.fdb\""},
        {"C:\\db.fdb", "srv", "", false, NamedPipe, "\\\\srv\\C:\\db.fdb"},
        {"service_mgr", "srv", "", false, NamedPipe, "\\\\srv\\service_mgr"},
        {"vol:x", "srv", "3051", false, SPX, "srv/3051@vol:x"},
        {"old:C:\\db.fdb", "", "", false, Local, "C:\\db.fdb"},
        {"", "srv", "3050", false, TCP, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildConnectionString(QString::fromUtf8(c.path), QString::fromUtf8(c.host),
                                        QString::fromUtf8(c.port), c.quote, c.protocol),
                  QString::fromUtf8(c.expected))
            << c.path << " " << c.host;
}

TEST(ServerVersion, KindsNumbersPlatformsAndComparison)
{
    EXPECT_EQ(GetServerKindFromName(QStringLiteral("  ")), server_kinds::skNone);
    EXPECT_EQ(GetServerKindFromName(QStringLiteral("LI-V3.0.11.33637 Firebird 3.0")), skFirebird);
    EXPECT_EQ(GetServerKindFromName(QStringLiteral("WI-V2.5 Red Database 2.5")), skFirebird);
    EXPECT_EQ(GetServerKindFromName(QStringLiteral("WI-V1.3 Yaffil")), skYaffil);
    EXPECT_EQ(GetServerKindFromName(QStringLiteral("WI-V7.5.1.80")), skInterBase);
    // The number after "V" is 6.3 here, but the result is the 1.5 that follows the product name.
    EXPECT_DOUBLE_EQ(ParseServerVersionNumber(QStringLiteral("WI-V6.3.1.4481 Firebird 1.5"), skFirebird), 1.5);
    EXPECT_NEAR(ParseServerVersionNumber(QStringLiteral("WI-V2.5.0.26074 Firebird 2.5"), skFirebird), 2.5026074, 1e-9);
    EXPECT_NEAR(ParseServerVersionNumber(QStringLiteral("LI-V7.5.1.80"), skInterBase), 7.5180, 1e-9);
    // Text without a readable number gives -1, as does an empty string.
    EXPECT_EQ(ParseServerVersionNumber(QStringLiteral("LI-Vx.y"), skInterBase), -1);
    EXPECT_EQ(ParseServerVersionNumber(QString(), skFirebird), -1);
    // Client libraries of the old numbering name their release.
    for (auto [text, version] : {std::pair{"LI-V6.3.11.33703 Firebird 3.0", 3.0}, {"WI-V6.3.5.26074 Firebird 2.5", 2.5},
                                 {"LI-V6.3.2.1 Firebird 5.0", 5.0}, {"WI-V6.3.0.1 Firebird 2.1", 2.1},
                                 {"WI-V6.2.1 Firebird 1", 1.0}, {"WI-V6.3.0 Red Database 2.6", 0.9}})
        EXPECT_DOUBLE_EQ(ParseServerVersionNumber(QLatin1String(text), skFirebird), version) << text;
    EXPECT_EQ(GetServerPlatform(QStringLiteral("LI-V7.5.1.80")), spLinux);
    EXPECT_EQ(GetServerPlatform(QStringLiteral("WI-V7.5.1.80")), spWindows);
    EXPECT_EQ(GetServerPlatform(QString()), spUnknown);

    struct Cmp {
        const char* a;
        const char* b;
        int expected;
    } cmps[] = {{"2.10", "2.9", 1}, {"LI-V3.0.11.33637", "3.0.2", 1}, {"2.5", "2.5.0.0", 0},
                {"2.1", "2.5", -1}, {"WI-T4.0.0.1", "3.0.11", 1}};
    for (const Cmp& c : cmps)
        EXPECT_EQ(CompareServerVersions(TServerVersion::FromText(QString::fromUtf8(c.a)),
                                        TServerVersion::FromText(QString::fromUtf8(c.b))),
                  c.expected)
            << c.a << " vs " << c.b;
}

TEST(ServerIdent, LocalHostsAndPingStatus)
{
    // The whole 127 range and the IPv6 loopback are local, in either letter case for the name. An
    // empty host and one that cannot be resolved are not.
    for (const char* local : {"localhost", "LOCALHOST", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(IsLocalHost(QString::fromUtf8(local))) << local;
    for (const char* remote : {"localhostx", "", "192.0.2.1", "no-such-host.invalid"})
        EXPECT_FALSE(IsLocalHost(QString::fromUtf8(remote))) << remote;

    TConnectionError e;
    EXPECT_EQ(GetPingStatus(e), 0);
    e.Message = QStringLiteral("x");
    e.ErrorCode = 335544472;
    EXPECT_EQ(GetPingStatus(e), 1);
    e.ErrorCode = 335544344;
    EXPECT_EQ(GetPingStatus(e), 3);
    e.ErrorCode = 1;
    EXPECT_EQ(GetPingStatus(e), 6);
    // The earlier fields stay set, so these steps show the precedence: SSHFailure gives 4 although
    // ErrorCode alone gave 6, and ApiError then gives 2 over both.
    e.SSHFailure = true;
    EXPECT_EQ(GetPingStatus(e), 4);
    e.ApiError = 1;
    EXPECT_EQ(GetPingStatus(e), 2);
    // Clearing sets the codes to -1, not 0.
    ClearPingResult(e);
    EXPECT_EQ(e.SQLCode, -1);
    EXPECT_EQ(e.ErrorCode, -1);
}

// Sets host, protocol and login but leaves the port and the client library alone. A test that
// wants a wrong password must change it after this call, or it is overwritten.
void fillFromEnv(TIFServerIdent& ident)
{
    const auto& env = test::FbTestEnv::get();
    ident.Host = env.host;
    ident.Protocol = TCP;
    ident.Login = env.user;
    ident.Password = env.password;
}

TEST(ServerIdent, IdentifiesTheLiveServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TIFServerIdent ident;
    fillFromEnv(ident);
    // Asserted, since the checks below read the fields that a successful call fills.
    ASSERT_TRUE(ident.Identify(false)) << ident.LastError.Message.toStdString();
    EXPECT_EQ(ident.ServerKind(), skFirebird);
    // Expects the test server to be of major version 3 and, below, to run on Linux. value(0)
    // yields 0 for an empty list, so an unreadable string fails the comparison instead of stopping
    // the program.
    EXPECT_EQ(TServerVersion::FromText(ident.ServerString).Parts.value(0), 3) << ident.ServerString.toStdString();
    EXPECT_EQ(GetServerPlatform(ident.ServerString), spLinux);
    EXPECT_TRUE(ident.IsServiceAllowed);
    EXPECT_FALSE(ident.IsSecurityAllowed);
    EXPECT_TRUE(ident.DBName.isEmpty());
    EXPECT_FALSE(ident.Root.isEmpty()); // SYSDBA may read the server root
    EXPECT_FALSE(ident.ImplementationString.isEmpty());
    // Identification must not leave a connection open behind it.
    EXPECT_FALSE(ident.Attached());
    EXPECT_FALSE(ident.HasError());
}

TEST(ServerIdent, PingResultsOfWrongPasswordAndClosedPort)
{
    HARLOCK_REQUIRE_FB_SERVER();
    {
        TIFServerIdent ident;
        fillFromEnv(ident);
        ident.Password = QStringLiteral("not the password");
        EXPECT_FALSE(ident.CheckConnection(true));
        EXPECT_EQ(ident.LastError.ErrorCode, 335544472) << ident.LastError.Message.toStdString();
        EXPECT_EQ(GetPingStatus(ident.LastError), 1);
        EXPECT_FALSE(ident.LastError.Message.isEmpty());
    }
    {
        TIFServerIdent ident;
        fillFromEnv(ident);
        // A port without a listener gives the same status 1 as the wrong password above, so the
        // status alone does not tell these two apart.
        ident.Port = QStringLiteral("1");
        EXPECT_FALSE(ident.CheckConnection(false));
        EXPECT_EQ(GetPingStatus(ident.LastError), 1) << ident.LastError.Message.toStdString();
    }
    {
        TIFServerIdent ident;
        // A client library that cannot be loaded gives status 2, the value that ApiError leads to,
        // with a message about the library and not the server.
        ident.SetLibraryName(QStringLiteral("/nonexistent/libfbclient.so"));
        fillFromEnv(ident);
        EXPECT_FALSE(ident.CheckConnection(false));
        EXPECT_EQ(GetPingStatus(ident.LastError), 2);
        EXPECT_TRUE(ident.LastError.Message.startsWith(QStringLiteral("Client library"))) << ident.LastError.Message.toStdString();
    }
}

TEST(ServerIdent, PingThreadChecksInTheBackground)
{
    HARLOCK_REQUIRE_FB_SERVER();
    THostPingThread thread;
    // The connection settings belong to the thread's own ident and must be in place before Start,
    // because the check reads them in the background.
    fillFromEnv(*thread.Ident());
    thread.Mode = 3;
    thread.Start();
    // The results are read only after this wait; until then the thread may still be writing to its
    // ident.
    thread.WaitFor();
    EXPECT_FALSE(thread.Running());
    EXPECT_TRUE(thread.Succeeded()) << thread.Ident()->LastError.Message.toStdString();
    EXPECT_FALSE(thread.Ident()->ServerString.isEmpty());
}

TEST(ServerIdent, FindsTheMatchingClientLibraryWithoutLoadingOthers)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TIFServerIdent ident;
    fillFromEnv(ident);
    ASSERT_TRUE(ident.Identify(true)) << ident.LastError.Message.toStdString();
    // Guards the call to first() below, which needs a list with at least one entry.
    ASSERT_FALSE(ident.SuggestedLibraries.isEmpty());
    EXPECT_TRUE(ident.SuggestedLibraries.first().contains(QStringLiteral("libfbclient")));
    EXPECT_TRUE(ident.LibraryName().isEmpty()); // a suggestion only
}

// The library warning compares releases: a server's build digits do not make it later than
// the client of its own release.
TEST(ServerVersion, AServerIsMoreRecentOnlyOfALaterRelease)
{
    struct Case {
        const char* Server;
        const char* Client;
        bool More;
    } cases[] = {
        {"LI-V3.0.11.33703 Firebird 3.0", "LI-V6.3.11.33703 Firebird 3.0", false},
        {"WI-V2.5.9.27139 Firebird 2.5", "WI-V6.3.9.27139 Firebird 2.5", false},
        {"LI-V3.0.11.33703 Firebird 3.0", "WI-V6.3.9.27139 Firebird 2.5", true},
        {"WI-V2.5.9.27139 Firebird 2.5", "LI-V6.3.11.33703 Firebird 3.0", false},
        {"LI-V4.0.2.2816 Firebird 4.0", "LI-V6.3.11.33703 Firebird 3.0", true},
        {"WI-V7.5.1.80", "WI-V7.5.0.129", false},
        {"WI-V9.0.1.53", "WI-V7.5.1.80", true},
    };
    for (const Case& c : cases) {
        const QString server = QLatin1String(c.Server), client = QLatin1String(c.Client);
        // The kind is determined for each side from its own text, as it decides how the number is
        // read.
        EXPECT_EQ(ServerMoreRecentThanClient(ParseServerVersionNumber(server, GetServerKindFromName(server)),
                                             ParseServerVersionNumber(client, GetServerKindFromName(client))),
                  c.More)
            << c.Server << " / " << c.Client;
    }
}

} // namespace
} // namespace harlock
