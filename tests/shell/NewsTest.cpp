/*
 * Checks the news documents and their expiry, the update offers they carry, the window that
 * fetches and shows them, the detector of a network connection, and the controller that ties the
 * window to the settings. The parsers get their documents as literals, while the window tests talk
 * to a loopback server in the same thread, so nothing arrives until the test runs the event loop
 * through WaitUntil or qWait. The controller tests use a fixture that creates the settings before
 * each test and frees them after it.
 */
#include "shell/wizards/VuriRideru.h"

#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "tests/shell/helpers/TempRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

TEST(NewsDocument, ExpiryHeader)
{
    const QDateTime now(QDate(2026, 12, 27), QTime(10, 0));
    // A header that is there but empty or blank means no expiry, while a missing header counts as
    // expired. The value is read day first, as the 31 in the fourth case shows.
    const struct {
        const char* Text;
        bool Expired;
    } cases[] = {
        {"MIME-Version: 1.0\r\nX-Dunmere-Content-Expire:\r\n\r\n", false},
        {"MIME-Version: 1.0\r\nX-Dunmere-Content-Expire:   \r\n", false},
        {"MIME-Version: 1.0\r\n\r\nbody", true},
        {"X-Dunmere-Content-Expire: 31/01/2027\r\n", false},
        {"X-Dunmere-Content-Expire: 01/12/2026\n", true},
        {"X-Dunmere-Content-Expire: 5/1/2027", false},
    };
    for (const auto& c : cases) {
        TTolvUpdateInfoAnalyzer analyzer;
        analyzer.Analyze(QByteArray(c.Text));
        EXPECT_EQ(analyzer.IsExpired(now), c.Expired) << c.Text;
    }
    TTolvUpdateInfoAnalyzer analyzer;
    // A date in year-month-day order is an error and not merely an expired document.
    EXPECT_THROW(analyzer.Analyze("X-Dunmere-Content-Expire: 2027-01-31\r\n"), ENewsDocumentError);
}

TEST(NewsDocument, HtmlPartOfAMimeDocument)
{
    // The delimiter lines are the boundary with two more hyphens in front, and the last has two
    // behind it as well. In the quoted-printable part =3D stands for "=", =C3=A9 for the two UTF-8
    // bytes of é, and a "=" at a line's end joins it to the next, so that "Caf=C3=A9 =" and "news"
    // become "Café news".
    const QByteArray document = "MIME-Version: 1.0\r\n"
                                "Content-Type: multipart/related;\r\n"
                                "\tboundary=\"----=_NextPart_01\"\r\n"
                                "X-Dunmere-Content-Expire:\r\n\r\n"
                                "------=_NextPart_01\r\n"
                                "Content-Type: text/html; charset=\"utf-8\"\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                "<html><body><p class=3D\"news\">Caf=C3=A9 =\r\nnews</p></body></html>\r\n"
                                "------=_NextPart_01\r\n"
                                "Content-Type: application/x-dunmere-update\r\n\r\n"
                                "subitem1-1=Harlock|3.2.0.100|4.5 MB|https://example.org/d/harlock_exe.zip|1\r\n"
                                "------=_NextPart_01--\r\n";
    EXPECT_EQ(MimeHtmlPart(document), QStringLiteral("<html><body><p class=\"news\">Caf\u00e9 news</p></body></html>\r\n"));
    EXPECT_EQ(MimeHtmlPart("<html>plain</html>"), QStringLiteral("<html>plain</html>"));
}

TEST(NewsDocument, ProgressMaximumOfAnUnknownLength)
{
    // The arguments are the bytes received and the total, 0 when unknown. The guess stays at
    // 5000000 until fewer than 50000 bytes remain, then it is the received count plus 50000:
    // 4950001 gives 5000001. A known total, 1234, is taken as it is.
    EXPECT_EQ(NewsProgressMaximum(0, 0), 5000000);
    EXPECT_EQ(NewsProgressMaximum(4950000, 0), 5000000);
    EXPECT_EQ(NewsProgressMaximum(4950001, 0), 5000001);
    EXPECT_EQ(NewsProgressMaximum(10, 1234), 1234);
}

// One object plays both roles the upgrader needs, so the tests pass it twice to the constructor.
// It records the questions and the opened addresses, and replies with Answer instead of showing a
// dialog.
class TTestProduct : public IProductInfo, public IUiOperations {
public:
    int64_t GetVersion() const override { return VersionStringToNumber(QStringLiteral("3.1.0.50")); }
    QString GetUpdateArchiveName() const override { return QStringLiteral("harlock_exe.zip"); }
    bool Confirm(const QString& text) override
    {
        Questions.append(text);
        return Answer;
    }
    void OpenUrl(const QString& url) override { Opened.append(url); }
    QStringList Questions;
    QStringList Opened;
    bool Answer = true;
};

TEST(ProductUpgrade, UpdateLines)
{
    const struct {
        const char* Line;
        const char* Offered; // nullptr: nothing asked
    } cases[] = {
        {"subitem2-1=Harlock|3.2.0.10|12.5 MB|https://example.org/dl/harlock_exe.zip|1", "3.2.0.10"},
        {"subitem2-1=Harlock|3.1.0.50|12.5 MB|https://example.org/dl/harlock_exe.zip|1", nullptr},
        {"subitem2-1=Harlock|3.0.0.10|12.5 MB|https://example.org/dl/harlock_exe.zip|1", nullptr},
        {"subitem2-2=Other|9.0.0.1|3 MB|https://example.org/dl/other_exe.zip|1", nullptr},
        {"subitem2-3=a|https://example.org/dl/harlock_exe.zip|c", nullptr},
        {"item2=Packages", nullptr},
    };
    for (const auto& c : cases) {
        TTestProduct product;
        TProductUpgrader upgrader(&product, &product);
        upgrader.ProcessDocument(QByteArray("head\r\nContent-Type: application/x-dunmere-update\r\n\r\n") + c.Line
                                 + "\r\n------=_Part--\r\n");
        if (c.Offered) {
            ASSERT_EQ(product.Questions.size(), 1) << c.Line;
            EXPECT_EQ(product.Questions[0],
                      QStringLiteral("New %1 version of the program is available. Do you want to upgrade?")
                          .arg(QString::fromLatin1(c.Offered)));
            EXPECT_EQ(product.Opened, QStringList{QStringLiteral("https://example.org/dl/harlock_exe.zip")});
        } else {
            EXPECT_TRUE(product.Questions.isEmpty()) << c.Line;
        }
    }
    // The name before "=" is dropped, "12.5 MB" becomes 12, and a line of three fields is still
    // listed, with its link taken from the second.
    const QList<TUpdateInfo> lines = TProductUpgrader::ParseUpdateLines(
        "Content-Type: application/x-dunmere-update\r\nx=T|1.2|12.5 MB|http://h/harlock_exe.zip|1\r\ny=a|http://h/u|c\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Title, QStringLiteral("T"));
    EXPECT_EQ(lines[0].Size, 12);
    EXPECT_EQ(lines[1].Url, QStringLiteral("http://h/u"));

    TTestProduct product;
    // When the user declines, both newer versions are still asked about in turn, and no link is
    // opened.
    product.Answer = false;
    TProductUpgrader upgrader(&product, &product);
    upgrader.ProcessDocument("Content-Type: application/x-dunmere-update\r\n"
                             "a=H|3.2|1 MB|http://h/harlock_exe.zip|1\r\nb=H|3.3|1 MB|http://h/harlock_exe.zip|1\r\n");
    EXPECT_EQ(product.Questions.size(), 2);
    EXPECT_TRUE(product.Opened.isEmpty());
    EXPECT_THROW(upgrader.ProcessDocument("no update part"), ENewsDocumentError);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// Answers every request with one canned response.
class TTestHttpServer : public QTcpServer {
public:
    // Listening without a port number takes a free one, which Url() reads back from serverPort().
    explicit TTestHttpServer(QByteArray response) : FResponse(std::move(response))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(FResponse);
                    // Data still waiting is written before the connection closes; the close also
                    // marks the end of a response without a length header.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/news.mht").arg(serverPort()); }

private:
    QByteArray FResponse;
};

// Polls done() about every 10 ms for up to a minute. qWait runs the event loop between the calls,
// which the awaited replies and timers need. The last done() decides, so a condition still unmet
// at the timeout returns false.
bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QTest::qWait(10);
    return done();
}

// The empty expiry header keeps the cached copy from expiring, on which the second window of the
// next test depends.
const QByteArray kServedDocument = "MIME-Version: 1.0\r\n"
                                   "Content-Type: multipart/related; boundary=\"b1\"\r\n"
                                   "X-Dunmere-Content-Expire:\r\n\r\n"
                                   "--b1\r\nContent-Type: text/html\r\n\r\n<html><body>Fresh news</body></html>\r\n"
                                   "--b1\r\nContent-Type: application/x-dunmere-update\r\n\r\nitem1=x\r\n--b1--\r\n";

TEST(NewsWindow, FetchCachesAndShowsTheCachedDocumentWithoutFetching)
{
    QTemporaryDir cache;
    TTestHttpServer server("HTTP/1.0 200 OK\r\nContent-Type: message/rfc822\r\n\r\n" + kServedDocument);
    auto window = std::make_unique<TfmVuriRideru>();
    window->CacheFolders = {cache.path()};
    window->NewsUrl = server.Url();
    window->Start(true);
    EXPECT_TRUE(window->IsWaiting());
    ASSERT_TRUE(WaitUntil([&] { return !window->IsWaiting(); }));
    EXPECT_TRUE(window->DocumentHtml().contains(QStringLiteral("Fresh news")));
    EXPECT_GE(window->ProgressMaximum(), 5000000); // no length header
    EXPECT_TRUE(QFile::exists(cache.filePath(window->CacheFileName())));

    auto second = std::make_unique<TfmVuriRideru>();
    second->CacheFolders = {cache.path()};
    // This window shares the cache folder but gets no NewsUrl: it takes the unexpired file from
    // the cache at once and does not wait.
    second->Start(false);
    EXPECT_FALSE(second->IsWaiting());
    EXPECT_TRUE(second->DocumentHtml().contains(QStringLiteral("Fresh news")));
    EXPECT_TRUE(second->StatusText().isEmpty());
}

TEST(NewsWindow, NotFoundShowsItsErrorAndTheBuiltInDocument)
{
    QTemporaryDir cache;
    TTestHttpServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    auto window = std::make_unique<TfmVuriRideru>();
    window->CacheFolders = {cache.path()};
    window->NewsUrl = server.Url();
    // The cache folder is empty, so even Start(false) has to fetch.
    window->Start(false);
    ASSERT_TRUE(WaitUntil([&] { return !window->IsWaiting(); }));
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("404"))) << window->StatusText().toStdString();
    EXPECT_EQ(window->DocumentHtml(), MimeHtmlPart(BuiltInNewsDocument()));
}

TEST(NewsWindow, CancelShowsTheBuiltInDocument)
{
    QTcpServer silent; // accepts and never answers
    silent.listen(QHostAddress::LocalHost);
    auto window = std::make_unique<TfmVuriRideru>();
    window->CacheFolders = {};
    window->NewsUrl = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    window->Start(true);
    ASSERT_TRUE(window->IsWaiting());
    window->findChild<QPushButton*>(QStringLiteral("buCancelWaiting"))->click();
    EXPECT_FALSE(window->IsWaiting());
    EXPECT_EQ(window->DocumentHtml(), MimeHtmlPart(BuiltInNewsDocument()));
}

TEST(NetDetector, FiresWhenTheMachineComesOnlineAndWhenAsked)
{
    // The steps share one detector, so their order counts. Loopback and link-local addresses do
    // not make it online; the first other address fires once, stays quiet while nothing changes,
    // and fires again on request. The empty list takes it offline silently, so the last address
    // fires anew.
    const struct {
        QStringList Addresses;
        bool Request;
        bool Fires;
        bool Online;
    } steps[] = {
        {{QStringLiteral("127.0.0.1")}, false, false, false},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("fe80::1")}, false, false, false},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.5")}, false, true, true},
        {{QStringLiteral("192.168.1.5")}, false, false, true},
        {{QStringLiteral("192.168.1.5")}, true, true, true},
        {{}, false, false, false},
        {{QStringLiteral("2001:db8::5")}, false, true, true},
    };
    TNetDetector detector;
    EXPECT_EQ(detector.Interval(), 1000);
    int fired = 0;
    detector.OnNetAvailable = [&](QObject* sender) {
        EXPECT_EQ(sender, &detector);
        ++fired;
    };
    for (const auto& step : steps) {
        detector.Addresses = [&] { return step.Addresses; };
        if (step.Request)
            detector.RequestCheck();
        // Taken after RequestCheck, so the difference counts what Check itself fires.
        const int before = fired;
        detector.Check();
        EXPECT_EQ(fired - before, step.Fires ? 1 : 0) << step.Addresses.join(',').toStdString();
        EXPECT_EQ(detector.IsOnline(), step.Online) << step.Addresses.join(',').toStdString();
    }
}

TEST(NetDetector, TicksOnlyWhileEnabled)
{
    TNetDetector detector;
    int checks = 0;
    detector.Addresses = [&] {
        ++checks;
        return QStringList();
    };
    // Setting the interval does not start the detector: 50 ms at an interval of 10 bring no check
    // until SetEnabled(true).
    detector.SetInterval(10);
    QTest::qWait(50);
    EXPECT_EQ(checks, 0);
    detector.SetEnabled(true);
    EXPECT_TRUE(WaitUntil([&] { return checks >= 2; }));
    detector.SetEnabled(false);
    const int stopped = checks;
    QTest::qWait(50);
    EXPECT_EQ(checks, stopped);
}

class NewsController : public test::TempRegistryTest {
protected:
    void SetUp() override
    {
        test::TempRegistryTest::SetUp();
        CreateAppSettings();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the controller goes before the settings, and the base
        // fixture comes last. If the controller has already gone with its window, Instance() is
        // null and the delete does nothing.
        delete TVuriRideruController::Instance();
        FreeAppSettings();
        test::TempRegistryTest::TearDown();
    }
    QTemporaryDir Cache;
};

TEST_F(NewsController, ShowNewsWindowReusesTheOpenWindowAndTheSettingsFollowItsControls)
{
    TBaseInfoDirect* direct = GetAppSettings()->GetInfoDirect();
    direct->AutoPoll = false;
    direct->PollInterval = 12;
    // The window deletes itself on close, and the QPointer then turns null, which is checked
    // below. ShowNewsWindow has to find this window and not make another.
    QPointer<TfmVuriRideru> open = new TfmVuriRideru;
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->CacheFolders = {Cache.path()};
    TfmVuriRideru* shown = ShowNewsWindow(false);
    EXPECT_EQ(shown, open.data());
    ASSERT_TRUE(TVuriRideruController::Instance());
    EXPECT_TRUE(open->isVisible()); // the built-in document is ready at once
    EXPECT_FALSE(open->chAutoPoll->isChecked());
    EXPECT_EQ(open->edPollInterval->value(), 12);
    EXPECT_FALSE(open->edPollInterval->isEnabled());

    open->chAutoPoll->setChecked(true);
    EXPECT_TRUE(direct->AutoPoll);
    EXPECT_TRUE(open->edPollInterval->isEnabled());
    open->edPollInterval->setValue(3);
    EXPECT_EQ(direct->PollInterval, 3);

    EXPECT_EQ(ShowNewsWindow(false), open.data()); // the controller updates its window
    open->close();
    // Deletion after a close is deferred to the event loop, so the loop has to run before the test
    // checks that window and controller are gone.
    QTest::qWait(20);
    EXPECT_FALSE(open);
    EXPECT_FALSE(TVuriRideruController::Instance());

    TfmVuriRideru* fresh = ShowNewsWindow(false);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->chAutoPoll->isChecked());
    EXPECT_EQ(fresh->edPollInterval->value(), 3);
    fresh->close();
    QTest::qWait(20);
}

TEST_F(NewsController, TheWindowWaitsForAnOpenDialogToClose)
{
    // A news window that came up over a wizard swallowed its input.
    QDialog wizard;
    wizard.setModal(true);
    wizard.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &wizard);
    QPointer<TfmVuriRideru> news = new TfmVuriRideru;
    news->setAttribute(Qt::WA_DeleteOnClose);
    news->CacheFolders = {Cache.path()};
    ASSERT_EQ(ShowNewsWindow(true), news.data());
    ASSERT_TRUE(TVuriRideruController::Instance());
    TVuriRideruController::Instance()->ModalRetryInterval = 10;
    QTest::qWait(50);
    EXPECT_FALSE(news->isVisible()); // the document is ready, the wizard still open
    wizard.hide();
    // The QPointer is tested first because the window could be deleted during the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return news && news->isVisible(); }, 60000));
    if (news)
        news->close();
    QTest::qWait(20);
}

TEST_F(NewsController, AnOpenNewsWindowDoesNotKeepTheProgramRunningOnceTheMainWindowCloses)
{
    QWidget main;
    main.show();
    QPointer<TfmVuriRideru> news = ShowNewsWindow(false);
    ASSERT_TRUE(news);
    ASSERT_TRUE(news->isVisible());
    // The program's loop ends when the main window closes (7: it kept running).
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    // Runs once exec() has started its loop; closed earlier, the window would have no loop to end.
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    // Owned by the test: a bound left pending would end the event loops of a later test.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    bound.start(3000);
    // 0 is the normal quit that follows the main window's closing while the news window is still
    // open; 7 would come from the 3-second bound.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    if (news)
        news->close();
    QTest::qWait(20);
}

} // namespace
} // namespace harlock
