/*
 * Covers lists kept in INI files and the registry, text and file name cleaning, folder lookup,
 * remote session detection and the passing of file names between running copies over a local
 * socket. The INI, registry and folder tests share a fixture with a temporary directory, to which
 * the registry file path also points. The folder and session tests change environment variables
 * that the whole process shares, so they save the old values first and put them back at the end.
 * The socket test plays both copies in one process and therefore has to run the event loop itself.
 */
#include "foundation/storing/IniFiles.h"
#include "foundation/util/TolvCommonFunx.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace harlock;

namespace {

// GoogleTest builds a new fixture object for each test, so files and registry values of one test
// do not reach the next; the directory goes away with the object.
class CommonFunxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a directory.
        ASSERT_TRUE(FDir.isValid());
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(CommonFunxTest, IniListRoundTripAndLayout)
{
    const QString file = Path("list.ini");
    QStringList list{"one", "two words", QString::fromUtf8("drei ü")};
    // The index replaces %d and starts at 0, so "two words" lands in Item1. The ident of the count
    // comes from the same format with Count in that place.
    SaveListToIni(file, "Recent", &list, "Item%d");
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Recent", "ItemCount", ""), "3");
    EXPECT_EQ(ini.ReadString("Recent", "Item1", ""), "two words");

    // The stale entry shows that loading replaces the list instead of adding to it.
    QStringList loaded{"stale"};
    LoadListFromIni(file, "Recent", &loaded, "Item%d");
    EXPECT_EQ(loaded, list);

    // A shorter list keeps the older entries beyond the count, and loading ignores them.
    QStringList shorter{"only"};
    SaveListToIni(file, "Recent", &shorter, "Item%d");
    TMemIniFile again(file);
    EXPECT_EQ(again.ReadString("Recent", "ItemCount", ""), "1");
    EXPECT_EQ(again.ReadString("Recent", "Item2", ""), QString::fromUtf8("drei ü").toUtf8());
    LoadListFromIni(file, "Recent", &loaded, "Item%d");
    EXPECT_EQ(loaded, shorter);
}

TEST_F(CommonFunxTest, IniListBareFormatMissingItemsAndErrors)
{
    const QString file = Path("bare.ini");
    QStringList list{"a", "b"};
    SaveListToIni(file, "S", &list, "%d");
    TMemIniFile ini(file);
    // With nothing around %d the idents shrink to Count, 0 and 1, the count being written first.
    EXPECT_EQ(ini.ReadSection("S"), (QByteArrayList{"Count", "0", "1"}));

    // Missing idents are skipped; a count that is not a number counts as 0.
    QFile f(Path("gaps.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\r\nItemCount=3\r\nItem0=x\r\nItem2=z\r\n[T]\r\nItemCount=many\r\nItem0=q\r\n");
    f.close();
    QStringList loaded;
    // Loading runs through the full count of 3 and does not stop at the gap left by Item1.
    LoadListFromIni(Path("gaps.ini"), "S", &loaded, "Item%d");
    EXPECT_EQ(loaded, (QStringList{"x", "z"}));
    loaded = QStringList{"kept"};
    // Item0 exists, yet a count of 0 means it is not read, and the list is emptied. That differs
    // from a missing count, which leaves the list alone.
    LoadListFromIni(Path("gaps.ini"), "T", &loaded, "Item%d");
    EXPECT_TRUE(loaded.isEmpty());

    // No count ident: an error, the list stays.
    loaded = QStringList{"kept"};
    try {
        LoadListFromIni(Path("gaps.ini"), "None", &loaded, "Item%d");
        // FAIL returns from the test and throws nothing, so the handler below cannot hide it.
        FAIL() << "no error";
    } catch (const ECommonFunxError& e) {
        EXPECT_EQ(e.Message(), "TolvCommonFunx.LoadListFromIni: Invalid format");
    }
    EXPECT_EQ(loaded, QStringList{"kept"});

    // A format without %d or a missing argument does nothing.
    SaveListToIni(Path("none.ini"), "S", &list, "Item");
    SaveListToIni(Path("none.ini"), "", &list, "Item%d");
    SaveListToIni(Path("none.ini"), "S", nullptr, "Item%d");
    EXPECT_FALSE(QFileInfo::exists(Path("none.ini")));
    // This section has no count and raised an error above; the format without %d ends the call
    // before that matters.
    LoadListFromIni(Path("gaps.ini"), "None", &loaded, "Item");
    EXPECT_EQ(loaded, QStringList{"kept"});
}

TEST_F(CommonFunxTest, HistoryListsInTheRegistry)
{
    const QString key = "Software\\Tolv\\Test\\History";
    QStringList list;
    // Eleven items take the index to two digits, where the order as text parts from the order as
    // numbers.
    for (int i = 0; i < 11; ++i)
        list.append(QStringLiteral("f%1").arg(i));
    // A limit of 0 means no trimming: all eleven items come back.
    SaveHistoryToRegistry(list, QString(), key, "Item%d", 0);
    QStringList loaded;
    LoadHistoryFromRegistry(loaded, key);
    // Sorted by value name as text: Item0, Item1, Item10, Item2 …
    EXPECT_EQ(loaded.mid(0, 4), (QStringList{"f0", "f1", "f10", "f2"}));
    EXPECT_EQ(loaded.size(), 11);

    // A new item moves to the top; an existing one moves up; the list is trimmed.
    list = QStringList{"a", "b", "c"};
    SaveHistoryToRegistry(list, "c", key, "", 0);
    EXPECT_EQ(list, (QStringList{"c", "a", "b"}));
    // The list itself is changed along with the registry. The new item goes in front of c, a, b,
    // and the limit of 2 then cuts off a and b.
    SaveHistoryToRegistry(list, QString::fromUtf8("neu ä"), key, "", 2);
    EXPECT_EQ(list, (QStringList{QString::fromUtf8("neu ä"), "c"}));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\" + key, false));
    // An empty format names the values by letter. Item0 to Item10 from the first save must not
    // linger, or loading would mix them in.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"A", "B"})); // the old values are gone
    EXPECT_EQ(reg.ReadString("A"), QByteArray("neu \xC3\xA4"));
    reg.CloseKey();
    LoadHistoryFromRegistry(loaded, key);
    EXPECT_EQ(loaded, list);

    // An empty new item only trims and rewrites.
    SaveHistoryToRegistry(list, QString(), key, "", 1);
    EXPECT_EQ(list, QStringList{QString::fromUtf8("neu ä")});

    // Text that is not UTF-8 is read in the system code page; a missing key gives nothing.
    ASSERT_TRUE(reg.OpenKey("\\" + key, false));
    // The last save left only A, so this adds a second item. A lone E9 byte at the end is not
    // valid UTF-8, and which character it becomes depends on the code page, so the check asks only
    // for some text.
    reg.WriteString("B", QByteArray("caf\xE9"));
    reg.CloseKey();
    LoadHistoryFromRegistry(loaded, key);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_FALSE(loaded[1].isEmpty());
    LoadHistoryFromRegistry(loaded, "Software\\Tolv\\Test\\Absent");
    EXPECT_TRUE(loaded.isEmpty());
}

TEST(CommonFunx, UnquoteText)
{
    // The closing quote is the first one that is not doubled, so 'a'b' gives a and drops the rest.
    // Text without a closing quote, a lone quote included, comes back unchanged.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"'", "'"},     {"''", ""},     {"'abc'", "abc"}, {"'it''s'", "it's"},
        {"'a'b'", "a"}, {"abc", "abc"}, {"'abc", "'abc"}, {"\"x\"", "\"x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnquoteText(QString::fromLatin1(c.in), QLatin1Char('\'')), QLatin1String(c.out))
            << c.in;
    EXPECT_EQ(UnquoteText("\"x\"", QLatin1Char('"')), "x");
}

TEST(CommonFunx, FileNameCleaning)
{
    // Collapsing adds no blank at the start or next to an existing one, so "a :b" becomes "a b";
    // replacing always puts one underscore per character. Double blanks that were already in the
    // name stay in both.
    struct {
        const char* in;
        const char* collapsed;
        const char* replaced;
    } cases[] = {
        {":ab", "ab", "_ab"},        {"a::b", "a b", "a__b"},
        {"a :b", "a b", "a _b"},     {"x/y\\z|w", "x y z w", "x_y_z_w"},
        {"\"*<>?[]", "", "_______"}, {"plain  name", "plain  name", "plain  name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollapseInvalidFileChars(QString::fromLatin1(c.in)), QLatin1String(c.collapsed))
            << c.in;
        EXPECT_EQ(ReplaceInvalidFileChars(QString::fromLatin1(c.in)), QLatin1String(c.replaced))
            << c.in;
    }
}

TEST(CommonFunx, CalcProgressStep)
{
    // The steps match the total divided by its number of digits less one, with a divisor of at
    // least 1: 1000 has four digits, and 1000 / 3 gives 333.
    struct {
        int64_t total;
        int32_t step;
    } cases[] = {{0, 0},    {1, 1},      {9, 9},           {10, 10},         {99, 99},
                 {100, 50}, {1000, 333}, {999999, 199999}, {1000000, 166666}};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CalcProgressStep(cases[i].total), cases[i].step) << cases[i].total;
    // Beyond 32 bits, and negative totals, are range errors.
    EXPECT_THROW(CalcProgressStep(999999999999999999LL), ERangeError);
    EXPECT_THROW(CalcProgressStep(-5), ERangeError);
    // This total has eleven digits and is divided by 10, which gives exactly INT32_MAX. Ten more
    // makes the step 2147483648, one past the range.
    EXPECT_EQ(CalcProgressStep(int64_t(INT32_MAX) * 10), INT32_MAX);
    EXPECT_THROW(CalcProgressStep(int64_t(INT32_MAX) * 10 + 10), ERangeError);
}

TEST_F(CommonFunxTest, SpecialFoldersFollowXdg)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", Path("cache").toLocal8Bit());
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_APPDATA), Path("data"));
    EXPECT_TRUE(QFileInfo(Path("data")).isDir()); // created
    EXPECT_EQ(GetCommonAppDataFolder(), Path("data"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), Path("data"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_INTERNET_CACHE), Path("cache"));
    EXPECT_EQ(GetSpecialFolderPath(9999), QString());
    // With the flag set, the version number 4 leaves the folder name together with one of its
    // blanks; without it the name stays whole.
    EXPECT_EQ(GetToolDataDirectory("Dunmere 4 for Firebird", true, 4),
              Path("data") + "/TOLV/Dunmere for Firebird/");
    EXPECT_EQ(GetToolDataDirectory("Dunmere 4 for Firebird", false, 4),
              Path("data") + "/TOLV/Dunmere 4 for Firebird/");
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CACHE_HOME", oldCache);
    // qgetenv answers an empty array for an unset variable, so the lines above would leave it set
    // but empty. Removing it restores the unset state.
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    if (oldCache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");

    EXPECT_TRUE(GetTempDirectory().endsWith('/'));
    EXPECT_TRUE(GetAppDirectory().endsWith('/'));
}

TEST(CommonFunx, TempFileNameWithExt)
{
    const QString a = GetTempFileNameWithExt("hq/x", ".sql");
    const QString b = GetTempFileNameWithExt("hq/x", ".sql");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(".sql"));
    // The slash in the prefix becomes an underscore, so the name cannot point into a subdirectory.
    EXPECT_TRUE(a.startsWith(GetTempDirectory() + "hq_x")) << a.toStdString();
    // The reserving .tmp file exists; the answered name does not.
    const QString tmp = a.left(a.size() - 4) + ".tmp";
    EXPECT_TRUE(QFileInfo::exists(tmp));
    EXPECT_FALSE(QFileInfo::exists(a));
    // The reserving files outlive the call, so the test has to delete both.
    QFile::remove(tmp);
    QFile::remove(b.left(b.size() - 4) + ".tmp");
}

TEST(CommonFunx, RemoteSessionFromEnvironment)
{
    const char* vars[] = {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION", "DISPLAY"};
    QByteArray saved[5];
    // The tests may themselves run over SSH or a remote desktop, so all five variables are cleared
    // before the first check.
    for (int i = 0; i < 5; ++i) {
        saved[i] = qgetenv(vars[i]);
        qunsetenv(vars[i]);
    }
    EXPECT_FALSE(IsRemoteSession());
    qputenv("DISPLAY", ":0");
    EXPECT_FALSE(IsRemoteSession());
    qputenv("DISPLAY", "workstation:10.0");
    EXPECT_TRUE(IsRemoteSession());
    // DISPLAY goes back to a form without a host, which leaves SSH_CONNECTION as the sign under
    // test.
    qputenv("DISPLAY", ":1");
    qputenv("SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22");
    EXPECT_TRUE(IsRemoteSession());
    for (int i = 0; i < 5; ++i) {
        if (saved[i].isEmpty())
            qunsetenv(vars[i]);
        else
            qputenv(vars[i], saved[i]);
    }
    EXPECT_EQ(GetOpenScriptMessageName(), "Dunmere Open Script Message");
    EXPECT_EQ(GetPreferredFont().isEmpty(), false);
}

TEST(CommonFunx, OpenScriptMessageBetweenCopies)
{
    // The process id keeps test runs at the same time from competing for one socket.
    const QString name =
        QStringLiteral("Open Script Test %1").arg(QCoreApplication::applicationPid());
    TOpenScriptServer first;
    first.Name = name;
    ASSERT_TRUE(first.Listen());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(TOpenScriptServer::SocketPath(name)).constData(), &st), 0);
    // The mask covers the group and other bits, all of which must be clear.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "socket open to others";

    // A second copy cannot take the name while the first listens.
    TOpenScriptServer second;
    second.Name = name;
    EXPECT_FALSE(second.Listen());

    QStringList got;
    // The handler runs inside processEvents on this thread, so the list needs no lock.
    QObject::connect(&first, &TOpenScriptServer::OpenScript,
                     [&](const QString& file) { got.append(file); });
    QStringList files{"/tmp/a b.sql", QString::fromUtf8("/tmp/ü.sql")};
    bool sent = false;
    // The sender blocks; the listener needs the event loop, so send from a thread.
    std::thread sender([&] { sent = TOpenScriptServer::SendToRunningCopy(files, 3000, name); });
    QElapsedTimer t;
    t.start();
    // The deadline is longer than the sender's 3000 ms, so a lost message ends in a failed check
    // instead of an endless loop.
    while (got.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Joining before the check also makes the thread's write to sent visible here.
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(got, files);

    // Without a listener nobody takes the message; a dead copy's socket is replaced.
    const QString other = name + " gone";
    EXPECT_FALSE(TOpenScriptServer::SendToRunningCopy(files, 200, other));
    {
        // A socket file bound by a process that is gone: nobody accepts on it.
        const QByteArray path = QFile::encodeName(TOpenScriptServer::SocketPath(other));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copying one byte less than the field holds keeps the final zero from the initialiser.
        std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
        // Binding creates the socket file, and closing the descriptor does not remove it; that
        // leaves the state of a dead copy.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    }
    TOpenScriptServer third;
    third.Name = other;
    // The path is taken as it was for the second server, but nobody listens on it, so the name can
    // be claimed.
    EXPECT_TRUE(third.Listen());
}

TEST(CommonFunx, PeerCheckOnSocketPair)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Both ends belong to this process and hence to one user. An invalid descriptor below counts
    // as a stranger.
    EXPECT_TRUE(PeerIsSameUser(fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_FALSE(PeerIsSameUser(-1));
}
