/*
 * Runs GET and POST requests against a small Python HTTP server and checks bodies, progress
 * reports, errors and cancelling. The fixture starts a new server process for each test, reads the
 * port the server prints and builds addresses from it in url; afterwards it kills the process. The
 * test of bad addresses needs no server and so does without the fixture.
 */
#include "foundation/util/HttpRequests.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

// A small local HTTP server: /data/N serves N bytes, /nolength/N the same
// without a Content-Length, /slow streams for a long time, POST echoes the
// body and its content type, anything else is 404.
const char* kServer = R"PY(
import http.server, sys, time
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *a): pass
    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) == 3 and parts[1] in ("data", "nolength"):
            n = int(parts[2])
            self.send_response(200)
            if parts[1] == "data":
                self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(bytes((i % 251 for i in range(n))))
        elif self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(10**9))
            self.end_headers()
            try:
                for _ in range(600):
                    self.wfile.write(b"x" * 4096); self.wfile.flush(); time.sleep(0.05)
            except Exception:
                pass
        else:
            self.send_error(404, "Not Found")
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        out = self.headers["Content-Type"].encode() + b"|" + body
        self.send_response(200)
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

class HttpRequestsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The server binds port 0, so the system picks a free port and parallel runs do not
        // collide. The -u switch keeps the printed port from waiting in a buffer.
        server.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(kServer)});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_TRUE(server.waitForReadyRead(10000));
        // toInt gives 0 for text that is no number, which the next check catches before a test
        // runs.
        port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
    }
    void TearDown() override
    {
        server.kill();
        // Waiting lets the process end before the QProcess is destroyed, which would otherwise
        // happen while it is still running.
        server.waitForFinished();
    }
    QByteArray url(const char* path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(port) + path;
    }

    QProcess server;
    int port = 0;
};

TEST_F(HttpRequestsTest, GetReadsTheBodyAndReportsProgress)
{
    struct Case {
        const char* path;
        int size;
        // The total size reported to the callback; it is 0 when the server sends no
        // Content-Length.
        int64_t announced;
    } cases[] = {{"/data/0", 0, 0}, {"/data/100000", 100000, 100000}, {"/nolength/30000", 30000, 0}};
    for (const Case& c : cases) {
        QByteArray body;
        QList<std::pair<int64_t, int64_t>> reports;
        HttpGet(url(c.path), nullptr, body, [&](void*, int64_t read, int64_t total) {
            reports.append({read, total});
        });
        ASSERT_EQ(body.size(), c.size) << c.path;
        // The pattern repeats every 251 bytes, which does not divide the usual block sizes. A lost
        // block of 4096 bytes would shift it by 4096 % 251 = 80 and be noticed.
        for (int i = 0; i < body.size(); ++i)
            ASSERT_EQ(uint8_t(body[i]), i % 251);
        // Even an empty body must be reported once, and last() below needs a non-empty list.
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last(), std::make_pair(int64_t(c.size), c.announced)) << c.path;
        for (const auto& r : reports)
            EXPECT_EQ(r.second, c.announced) << c.path;
    }
}

TEST_F(HttpRequestsTest, NotFoundRaisesWithTheStatus)
{
    QByteArray body;
    try {
        HttpGet(url("/missing"), nullptr, body);
        FAIL();
    } catch (const TZHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_EQ(e.Message(), QStringLiteral("http: 404 Not Found"));
        // The body holds the reason phrase and not the HTML page that the server sends with the
        // error.
        EXPECT_EQ(body, QByteArray("Not Found"));
    }
}

TEST_F(HttpRequestsTest, CancelKeepsWhatWasReadWithoutError)
{
    std::atomic<bool> cancel{false};
    QByteArray body;
    // The flag is set from inside the progress callback, in the middle of the transfer. The server
    // would send up to 600 * 4096 = 2457600 bytes, so a body under 1000000 shows that the request
    // ended early.
    HttpGet(url("/slow"), &cancel, body, [&](void*, int64_t read, int64_t) {
        if (read >= 20000)
            cancel = true;
    });
    EXPECT_GE(body.size(), 20000);
    EXPECT_LT(body.size(), 1000000);
}

TEST_F(HttpRequestsTest, PostSendsTheFormHeaderAndBody)
{
    QByteArray body;
    // No content type is given here, so the one echoed before the bar was added by HttpRequest.
    HttpRequest(url("/form"), "a=1&b=two", false, body);
    EXPECT_EQ(body, QByteArray("application/x-www-form-urlencoded|a=1&b=two"));
}

TEST(HttpRequests, BadUrlsAndRefusedConnectionsRaise)
{
    QByteArray body;
    EXPECT_THROW(HttpGet("not a url", nullptr, body), TZHttpException);
    EXPECT_THROW(HttpGet("ftp://127.0.0.1/x", nullptr, body), TZHttpException);
    try {
        // Normally nothing listens on port 1, so the connection is refused. There is no HTTP
        // status then, but ErrorCode must still be set.
        HttpGet("http://127.0.0.1:1/", nullptr, body);
        FAIL();
    } catch (const TZHttpException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("http: "))) << e.what();
        EXPECT_NE(e.ErrorCode, 0);
    }
}

TEST_F(HttpRequestsTest, WorksFromAWorkerThread)
{
    QByteArray body;
    QString error;
    // An exception that leaves the thread's function would end the program, so it is caught there
    // and handed over as text. body and error are read only after wait has returned.
    QThread* worker = QThread::create([&] {
        try {
            HttpGet(url("/data/5000"), nullptr, body);
        } catch (const Exception& e) {
            error = e.Message();
        }
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(body.size(), 5000);
}

} // namespace
} // namespace harlock
