/*
 * Checks the temporary folder a process keeps for itself and the sweep that clears such folders
 * after their processes have ended. The fixture drops any folder the process already has, then
 * points TMPDIR at a fresh directory, so the next call to ProgramTempDir makes its folder there.
 * TearDown removes that folder before TMPDIR goes back. The sweep test builds its candidates by
 * hand under the same root, with the pid of a reaped child as the ended owner.
 */
#include "platform/RuntimeDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harlock {
namespace {

// TMPDIR points at a folder of the test's own while it runs.
class ProgramTempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Previous = qgetenv("TMPDIR");
        // ProgramTempDir gives the same folder on repeated calls, so one made under the old TMPDIR
        // has to go before the variable changes.
        RemoveProgramTempDir();
        qputenv("TMPDIR", QFile::encodeName(Root.path()));
    }
    void TearDown() override
    {
        RemoveProgramTempDir();
        qputenv("TMPDIR", Previous);
    }
    // Dashes are taken out because the dash separates the parts of the folder name: "my-app" gives
    // "myapp-<pid>-<suffix>".
    QString Stem() const { return QCoreApplication::applicationName().remove(QLatin1Char('-')); }

    QTemporaryDir Root;
    QByteArray Previous;
};

// Waiting for the child reaps it. As a zombie it would still count as an existing process, and its
// pid would not pass for an ended one.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(ProgramTempDirTest, IsPrivateNamedAfterTheProcessAndGoesWithItsContent)
{
    const QString folder = ProgramTempDir();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(Root.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(Stem() + QStringLiteral("-%1-").arg(::getpid())))
        << folder.toStdString();
    EXPECT_EQ(ProgramTempDir(), folder);
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link to a private folder would not pass.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QDir(folder).mkpath(QStringLiteral("staging/xl"));
    QFile file(QDir(folder).filePath(QStringLiteral("staging/xl/sheet1.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    RemoveProgramTempDir();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_NE(ProgramTempDir(), folder);
}

TEST_F(ProgramTempDirTest, StaleFoldersOfEndedProcessesAloneAreRemoved)
{
    const QString dead = QString::number(EndedProcess());
    const QString own = QString::number(::getpid());
    const QDir root(Root.path());
    const QString outside = root.filePath(QStringLiteral("outside"));
    root.mkpath(outside);
    QFile(outside + QStringLiteral("/kept")).open(QIODevice::WriteOnly);
    struct Case {
        QString name;
        bool removed;
    };
    // In the last row "long-a1B2c3" follows the pid instead of a bare suffix, so that folder stays
    // although its process has ended.
    const Case cases[] = {
        {Stem() + QLatin1Char('-') + dead + QStringLiteral("-a1B2c3"), true},
        {Stem() + QLatin1Char('-') + own + QStringLiteral("-a1B2c3"), false},
        {Stem() + QStringLiteral("-1-a1B2c3"), false},                       // a process that runs
        {QStringLiteral("other-") + dead + QStringLiteral("-a1B2c3"), false}, // another program's
        {Stem() + QLatin1Char('-') + dead + QStringLiteral("-long-a1B2c3"), false},
    };
    for (const Case& c : cases) {
        root.mkpath(c.name);
        QFile(root.filePath(c.name + QStringLiteral("/part"))).open(QIODevice::WriteOnly);
    }
    // A link of the stale form is not followed.
    const QString link = root.filePath(Stem() + QLatin1Char('-') + dead + QStringLiteral("-zzzzzz"));
    ASSERT_TRUE(QFile::link(outside, link));

    // Of the five folders only the first counts, and the link adds nothing to the result although
    // its name has the stale form.
    EXPECT_EQ(RemoveStaleProgramTempDirs(), 1);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(root.filePath(c.name)), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/kept")));
}

} // namespace
} // namespace harlock
