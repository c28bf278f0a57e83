// The real program in a process of its own: how it ends on a signal.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

namespace {

// The program with its own home, settings store and runtime folder.
class TProgram {
public:
    TProgram()
    {
        FRuntime = FHome.path() + QStringLiteral("/run");
        QDir().mkpath(FRuntime);
        ::chmod(QFile::encodeName(FRuntime).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), FHome.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), FHome.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime);
        env.insert(QStringLiteral("HARLOCK_REGISTRY_FILE"), FHome.path() + QStringLiteral("/store.db"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~TProgram()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
    // Started and listening for other copies (its settings and store are read).
    bool Start()
    {
        Process.start(QStringLiteral(HARLOCK_PROGRAM), {});
        if (!Process.waitForStarted(10000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            if (!OwnSockets().isEmpty())
                return true;
            if (Process.waitForFinished(50))
                return false;
        }
        return false;
    }
    QStringList OwnSockets() const
    {
        const QString pattern = QStringLiteral("*.Repository.%1.sock").arg(Process.processId());
        return QDir(FRuntime + QStringLiteral("/tolv"))
            .entryList({pattern}, QDir::System | QDir::Files | QDir::Hidden);
    }

    QProcess Process;

private:
    QTemporaryDir FHome;
    QString FRuntime;
};

TEST(ProgramEnd, TermHangUpAndInterruptEndTheProgramAsAQuitDoes)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TProgram program;
        ASSERT_TRUE(program.Start());
        // A fresh store: the first-run question is open or about to be.
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(program.Process.processId()), signal);
        if (program.Process.waitForFinished(10000))
            std::printf("ended %lld ms after the signal\n", timer.elapsed());
        ASSERT_EQ(program.Process.state(), QProcess::NotRunning) << "the signal did not end it";
        EXPECT_EQ(program.Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.Process.exitCode(), 0);
        // A normal end: what the copy put in the runtime folder went with it.
        EXPECT_TRUE(program.OwnSockets().isEmpty()) << program.OwnSockets().join(' ').toStdString();
    }
}

} // namespace
