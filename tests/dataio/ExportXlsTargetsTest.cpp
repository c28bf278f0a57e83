// The open button of a hyperlink target: web, file-transfer and mail addresses and plain
// local files open through the desktop's handlers; scripts, programs and missing files
// are refused with a message.
#include "dataio/export/ExportXlsTargets.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Takes the place of the desktop: SetUp registers it for each scheme in kSchemes, so a URL the
// tested function passes to QDesktopServices lands in Opened and no browser or mail program
// starts. The test clears the list before each target and then checks what arrived.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // QDesktopServices finds this slot by the name "Open" given in SetUp, so a rename compiles but
    // breaks the delivery at run time.
    void Open(const QUrl& url) { Opened << url; }
};

class ExportXlsTargets : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The refused schemes are registered as well, so a script target let through by mistake
        // shows up in the recorder.
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "Open");
    }
    void TearDown() override
    {
        // Handlers are set for the whole process and would otherwise outlast this fixture's
        // recorder.
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void.
    QString File(const char* name, QFile::Permissions permissions) const
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        f.setPermissions(permissions);
        return path;
    }

    static constexpr const char* kSchemes[] = {"http", "https", "ftp", "mailto", "file", "javascript", "data"};
    QTemporaryDir dir;
    TUrlRecorder recorder;
};

TEST_F(ExportXlsTargets, OnlyAddressesAndPlainFilesAreOpened)
{
    const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;
    const QString text = File("notes.txt", plain);
    // The two refused files isolate one reason each: "tool" has no extension but carries the
    // execute bit, while "run.sh" has the same permissions as the accepted notes.txt and differs
    // from it only in name.
    const QString program = File("tool", plain | QFile::ExeOwner);
    const QString script = File("run.sh", plain);
    struct Case {
        QString Target;
        bool Opens;
        QUrl Expected;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.test/page?q=1"), true, QUrl(QStringLiteral("https://example.test/page?q=1"))},
        {QStringLiteral("  http://example.test/  "), true, QUrl(QStringLiteral("http://example.test/"))},
        {QStringLiteral("ftp://files.example.test/a.zip"), true, QUrl(QStringLiteral("ftp://files.example.test/a.zip"))},
        {QStringLiteral("mailto:sales@example.test"), true, QUrl(QStringLiteral("mailto:sales@example.test"))},
        {text, true, QUrl::fromLocalFile(text)},
        {QUrl::fromLocalFile(text).toString(), true, QUrl::fromLocalFile(text)},
        {QStringLiteral("javascript:alert(1)"), false, {}},
        {QStringLiteral("data:text/html,<b>x</b>"), false, {}},
        {QStringLiteral("http://"), false, {}},
        {QString(), false, {}},
        {program, false, {}},
        {QUrl::fromLocalFile(program).toString(), false, {}},
        {script, false, {}},
        {dir.filePath(QStringLiteral("missing.txt")), false, {}},
        {dir.path(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target.toStdString());
        recorder.Opened.clear();
        QString refusal;
        EXPECT_EQ(OpenHyperlinkTarget(c.Target, &refusal), c.Opens);
        if (c.Opens) {
            // Must be an ASSERT, since the next line reads element 0.
            ASSERT_EQ(recorder.Opened.size(), 1);
            EXPECT_EQ(recorder.Opened[0], c.Expected);
            EXPECT_TRUE(refusal.isEmpty());
        } else {
            EXPECT_TRUE(recorder.Opened.isEmpty());
            EXPECT_EQ(refusal, QStringLiteral("The target %1 is not opened from here").arg(c.Target.trimmed()));
        }
    }
}

} // namespace
} // namespace harlock

#include "ExportXlsTargetsTest.moc"
