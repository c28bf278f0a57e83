// The real program's start-up: which creator slots no library installs.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The program's start-up lists the slots nobody installed; a library that stops installing
// one (a creator dropped while its slot changed type) disables a command without a sound.
TEST(ProgramCreatorSlots, OnlyTheSlotsWithoutAWindowStayEmpty)
{
    // Declared before the process object and so destroyed after it: the folder is removed only
    // once the program that uses it is gone.
    QTemporaryDir home;
    const QString runtime = home.path() + QStringLiteral("/run");
    // The runtime folder has to exist with access for its owner alone before the program starts,
    // hence the mode 0700 set right after.
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HARLOCK_REGISTRY_FILE"), home.path() + QStringLiteral("/store.db"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Replaces any logging rules inherited from the environment, so debug output of this category
    // is on however the test is started.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("harlock.creators.debug=true"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(HARLOCK_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The closing line break is part of the pattern, so a list cut off between two reads does not
    // match yet. An empty list still matches.
    const QRegularExpression line(QStringLiteral("creator slots no library installed: ([^\\n]*)\\n"));
    QByteArray output;
    QRegularExpressionMatch match;
    QElapsedTimer timer;
    timer.start();
    // Ends on a match, on the program's exit or after 60 seconds. Output is gathered across reads
    // because the line may arrive in pieces.
    while (timer.elapsed() < 60000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        output += program.readAllStandardError();
        match = line.match(QString::fromUtf8(output));
        if (match.hasMatch())
            break;
    }
    // The line is all the test needs, so the program is killed and its exit code is not looked at.
    program.kill();
    program.waitForFinished(5000);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    const QStringList listed = match.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    // Commands of other server kinds and factory operations this program builds otherwise.
    const QSet<QString> expected{"CompareDatabases",      "InstanceManager",   "CreateRegHostOptions",
                                 "CreateServerOptionsForm", "CreateRegDBOptions", "CreateComparison",
                                 "CreateDataFrame",       "CreateObjectsComparer", "CreateRegDBWizard",
                                 "CreateSQLEditor",       "CreateToolWindow",  "CreateExplorerWindow",
                                 "ShowDatabaseProperties", "ToDoList",         "SweepService"};
    // Compared as sets, so the order of the listing does not matter. A slot that becomes filled
    // fails the test just as a newly empty one does, and the expected names must then change too.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), expected) << match.captured(1).toStdString();
}

} // namespace
