// The XML check of outside values: well-formed text passes, faults come with the parser's
// message, and documents that reach for other resources are refused without a read.
#include "foundation/util/XmlCheck.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harlock;

TEST(XmlCheck, WellFormedAndFaultyDocuments)
{
    const struct {
        const char* Xml;
        bool Ok;
    } cases[] = {
        {"<a/>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\">t &amp; u</a>", true},
        {"<!DOCTYPE a [<!ENTITY e \"inner\">]><a>&e;</a>", true},
        {"<a><b></a>", false},
        {"<a>&undefined;</a>", false},
        {"text only", false},
        {"", false},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(CheckXmlWellFormed(QByteArray(c.Xml), &error), c.Ok) << c.Xml;
        EXPECT_EQ(error.isEmpty(), c.Ok) << c.Xml << " " << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(CheckXmlWellFormed("<a>\n<b>\n</a>", &error));
    EXPECT_TRUE(error.contains(QLatin1String("line 3"))) << error.toStdString();
    // A decoded text keeps its characters whatever its declaration says.
    EXPECT_TRUE(CheckXmlTextWellFormed(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u65e5</a>")));
}

// A parser that opened the named pipe would wait for a writer: a writer that can open it
// without waiting proves a reader, and lets it go.
TEST(XmlCheck, ResourcesAreNeverRead)
{
    QTemporaryDir dir;
    const QByteArray fifo = QDir(dir.path()).filePath(QStringLiteral("secret")).toLocal8Bit();
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QByteArray url = "file://" + fifo;
    const QByteArray documents[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + fifo + "\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + fifo + "\"> %p;]><a/>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><a>&x;</a>",
        "<!DOCTYPE a SYSTEM \"" + fifo + "\"><a/>",
        "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + fifo + "\"/></a>",
    };
    for (const QByteArray& xml : documents) {
        std::atomic<bool> readerFound{false};
        std::thread guard([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int fd = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                readerFound = true;
                close(fd);
            }
        });
        QString error;
        const bool ok = CheckXmlWellFormed(xml, &error);
        guard.join();
        EXPECT_FALSE(readerFound.load()) << xml.constData();
        if (xml.contains("ENTITY") && xml.contains("SYSTEM")) {
            EXPECT_FALSE(ok) << xml.constData();
            EXPECT_TRUE(error.contains(QLatin1String("External entity"))) << error.toStdString();
        }
    }
}
