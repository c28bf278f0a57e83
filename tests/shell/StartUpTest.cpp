/*
 * Takes the program's start through its first run, a failing main window, script parameters and
 * several copies at once. The earlier tests run TStartUp in this process, with a timer or a hook
 * closing the modal windows that would block it. The later ones start a helper program and follow
 * it through the lines it prints: STARTED, OPEN with a path, and ACTIVATE. Both kinds work on the
 * same settings store, so a test that needs earlier choices calls Seed before it starts anything.
 * Copies meet through the base name they are given.
 */
#include "foundation/util/CommonClasses.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/RuntimeDir.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/AboutFm.h"
#include "shell/FirstRunFm.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/SplashFm.h"
#include "shell/StartUp.h"
#include "shell/dialogs/dnDialogs.h"
#include "foundation/util/Exception.h"
#include "tests/shell/helpers/StartUpStoreTest.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/ScopedOverride.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

#include <signal.h>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

class StartUpTest : public StartUpStoreTest {
protected:
    // Stores the choices a user made on an earlier start.
    void Seed(bool multiInstances, bool showSplash = false)
    {
        // Loads before changing, so the save keeps the other stored values. The Ver3BeenRun flag
        // keeps the first-run dialog away; in a child process nobody would answer it.
        TIBAppSettings* settings = GetAppSettings();
        settings->Load();
        settings->Ver3BeenRun = true;
        settings->GetEnvPreferences()->MultiInstances = multiInstances;
        settings->GetEnvPreferences()->ShowSplash = showSplash;
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(settings->Save());
    }
    // Child processes inherit this variable, which is how they come to read the store that Seed
    // wrote.
    QString Store() const { return QString::fromLocal8Bit(qgetenv("HARLOCK_REGISTRY_FILE")); }
    QString RepositoryKey() const { return FKind->Kind.GetRepositoryKey(); }

};

// Answers the first-run dialog when it appears, and counts how often it did.
struct DialogAnswer {
    // The dialog is modal and holds up the code that opened it, so a timer polls for it every 20
    // ms from inside the dialog's event loop. The object must live for as long as a start may ask.
    explicit DialogAnswer(bool ok, bool floating = false)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, ok, floating] {
            auto* form = qobject_cast<TfmEnvPrefs*>(QApplication::activeModalWidget());
            // A form can still be the active modal window at the next tick. Remembering it keeps
            // one dialog from being answered and counted twice.
            if (!form || form == answered)
                return;
            answered = form;
            ++shown;
            // Chosen before the form is accepted, because accepting closes it.
            if (floating)
                form->rbFloating->setChecked(true);
            ok ? form->accept() : form->reject();
        });
        timer.start();
    }
    QTimer timer;
    // QPointer turns null when the form is deleted, so a later dialog that happens to get the same
    // address still counts as a new one.
    QPointer<TfmEnvPrefs> answered;
    int shown = 0;
};

// Loads a second settings object from the same key. It shows what was really stored, where
// GetAppSettings() would show the values held in memory.
std::unique_ptr<TIBAppSettings> ReadBack()
{
    std::unique_ptr<TIBAppSettings> copy(NewAppSettings());
    copy->SetRegistryKey(GetAppSettings()->GetRegistryKey());
    copy->Load();
    return copy;
}

} // namespace

TEST_F(StartUpTest, FirstRunOkSavesTheChoicesAndKeyTemplatesBeforeTheMainWindow)
{
    DialogAnswer answer(true, true);
    // The starting values differ from the expected ones, so a callback that never ran fails the
    // checks. Language starts at 99 because -1 is its expected result.
    bool savedBeforeMain = false;
    int keyTemplates = -1;
    int language = 99;
    int barType = -1;
    TStartUpOptions options;
    // Called from within Start(), so what ReadBack finds here was stored before any main window
    // existed.
    options.CreateMainWindow = [&]() -> QWidget* {
        auto stored = ReadBack();
        // The answer chose floating windows, which is stored as NewMDIStyle false.
        savedBeforeMain = stored->Ver3BeenRun && !stored->GetWindows()->NewMDIStyle;
        keyTemplates = stored->GetKeyTemplates()->Count();
        language = stored->GetLocalization()->ActiveLanguage;
        barType = stored->GetWindows()->BarType;
        return CreateMainWindowStub();
    };
    TStartUp startUp(options);
    ASSERT_TRUE(startUp.Start());
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(savedBeforeMain);
    EXPECT_EQ(keyTemplates, 37);
    // The proposed choices: no translation, both bars.
    EXPECT_EQ(language, -1);
    EXPECT_EQ(barType, int(TBaseWindows::dnbtBoth));
    ASSERT_TRUE(startUp.MainWindow());
    EXPECT_EQ(startUp.MainWindow()->objectName(), QStringLiteral("fmMain"));
    EXPECT_EQ(startUp.MainWindow()->windowTitle(), QStringLiteral("Dunmere for InterBase and Firebird"));
    // The choice also holds for the running session, not just for the stored value checked above.
    EXPECT_FALSE(GetAppSettings()->GetWindows()->MDIStyle);
    // The splash is up until the main window frees it.
    ASSERT_TRUE(SplashWindow());
    EXPECT_EQ(SplashWindow()->gaCaption->maximum(), 5);
    EXPECT_TRUE(dmGlobal() && dmImages());
}

TEST_F(StartUpTest, FirstRunCancelStartsAndAsksAgainNextTime)
{
    DialogAnswer answer(false);
    {
        // The scope destroys the first start before the second begins, as if the program had been
        // closed in between.
        TStartUp startUp({});
        ASSERT_TRUE(startUp.Start());
        EXPECT_TRUE(startUp.MainWindow());
    }
    // Cancel starts the program but does not store the first run as done, which is why the next
    // start asks again.
    EXPECT_FALSE(ReadBack()->Ver3BeenRun);
    EXPECT_TRUE(ReadBack()->GetWindows()->NewMDIStyle);
    {
        TStartUp startUp({});
        ASSERT_TRUE(startUp.Start());
    }
    // One DialogAnswer watches both starts, so the count is one for each of them.
    EXPECT_EQ(answer.shown, 2);
}

TEST_F(StartUpTest, AnEscapingExceptionIsShownAndEndsWithOne)
{
    // With the first run stored as done, the message box is the only window that has to be closed.
    Seed(true);
    int boxes = 0;
    {
        // The close is queued, since the hook gets the form while it is being shown; it runs as
        // soon as events are processed. The override lasts only for this scope.
        const test::TScopedOverride hook(MessageFormShowHook, [&](QWidget* form) {
            ++boxes;
            QTimer::singleShot(0, form, [form] { form->close(); });
        });
        TStartUpOptions options;
        options.CreateMainWindow = []() -> QWidget* { throw Exception(QStringLiteral("broken")); };
        TStartUp startUp(options);
        // Run() turns the exception into the exit code 1 instead of letting it out to the caller.
        EXPECT_EQ(startUp.Run(), 1);
    }
    EXPECT_EQ(boxes, 1);
}

TEST_F(StartUpTest, ScriptParameterAndInstanceMessage)
{
    struct Case {
        QStringList parameters;
        QString script;
    };
    // The first match wins and letter case doesn't matter. The match is looser than the ending
    // .sql: a.mysqlx is taken ahead of b.sql.
    const Case cases[] = {
        {{QStringLiteral("x.sql")}, QStringLiteral("x.sql")},
        {{QStringLiteral("x.txt")}, {}},
        {{QStringLiteral("-v"), QStringLiteral("b.SQL")}, QStringLiteral("b.SQL")},
        {{QStringLiteral("a.mysqlx"), QStringLiteral("b.sql")}, QStringLiteral("a.mysqlx")},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindScriptParameter(c.parameters), c.script) << c.parameters.join(' ').toStdString();
        const QString message = InstanceMessage(c.parameters);
        // The path is sent in absolute form because the copy that receives it may run in another
        // working directory.
        if (c.script.isEmpty())
            EXPECT_EQ(message, QStringLiteral("activate"));
        else
            EXPECT_EQ(message, QStringLiteral("open:") + QFileInfo(c.script).absoluteFilePath());
    }
}

// ---- two processes -------------------------------------------------------------------

namespace {

// One run of the helper program. The text read so far collects in out, so a line that arrives in
// two pieces still becomes whole.
struct Child {
    QProcess process;
    QString out;
    void Start(const QString& baseName, const QStringList& parameters)
    {
        // Keeps the error output apart, so that it can't break up the lines being waited for.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(HARLOCK_STARTUP_CHILD),
                      QStringList{QStringLiteral("--name"), baseName} + parameters);
    }
    // Waits until the output holds the line.
    bool WaitFor(const QString& line, int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            out += QString::fromUtf8(process.readAllStandardOutput());
            // Compares whole lines, and against everything read since the start. A line seen
            // earlier is found at once, so this says nothing about the order of lines.
            if (out.split('\n').contains(line))
                return true;
            // A child that has ended with nothing left to read can't print the line any more, so
            // there is no point in waiting out the timeout.
            if (process.state() == QProcess::NotRunning && !process.bytesAvailable())
                return false;
            process.waitForReadyRead(100);
            // Lets this process handle its own events between the short waits.
            QCoreApplication::processEvents();
        }
        return false;
    }
    // Gives the exit code, -1 if the child is still running after the timeout and -2 if it
    // crashed, so neither can pass for a clean 0.
    int Finish(int timeoutMs = 60000)
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs))
            return -1;
        out += QString::fromUtf8(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    // Children that are meant to keep running are ended here, also when an ASSERT leaves the test
    // early. The wait makes sure the process is gone before its QProcess is destroyed.
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

QByteArray FileHash(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST_F(StartUpTest, SecondStartHandsTheScriptOverOrActivatesAndEndsWithZero)
{
    // One instance only: the second start has to hand over instead of running.
    Seed(false);
    Child first;
    first.Start(BaseName, {});
    ASSERT_TRUE(first.WaitFor(QStringLiteral("STARTED"))) << first.out.toStdString();
    // Taken once the first copy is up, so that the changes of its own start don't count against
    // the later ones.
    const QByteArray before = FileHash(Store());

    Child second;
    second.Start(BaseName, {QStringLiteral("x.sql")});
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_FALSE(second.out.contains(QStringLiteral("STARTED")));
    // The child inherits the working directory of this process, so both resolve x.sql to the same
    // path.
    EXPECT_TRUE(first.WaitFor(QStringLiteral("OPEN ") + QFileInfo(QStringLiteral("x.sql")).absoluteFilePath()))
        << first.out.toStdString();

    Child third;
    third.Start(BaseName, {QStringLiteral("x.txt")});
    EXPECT_EQ(third.Finish(), 0);
    // x.txt is no script, so the running copy is only brought forward and never hears the name.
    EXPECT_TRUE(first.WaitFor(QStringLiteral("ACTIVATE")));
    EXPECT_FALSE(first.out.contains(QStringLiteral("x.txt")));
    // The second starts wrote nothing.
    EXPECT_EQ(FileHash(Store()), before);
}

TEST_F(StartUpTest, MultiInstancesLetsBothRun)
{
    Seed(true);
    Child first, second;
    first.Start(BaseName, {});
    ASSERT_TRUE(first.WaitFor(QStringLiteral("STARTED")));
    second.Start(BaseName, {QStringLiteral("x.sql")});
    EXPECT_TRUE(second.WaitFor(QStringLiteral("STARTED"))) << second.out.toStdString();
    EXPECT_FALSE(first.out.contains(QStringLiteral("OPEN")));
}

TEST_F(StartUpTest, OfTwoSimultaneousStartsExactlyOneIsFirst)
{
    Seed(false);
    for (int round = 0; round < 3; ++round) {
        // A fresh name for each round, so that a copy from the round before can't be taken for the
        // first instance.
        const QString name = BaseName + QStringLiteral("r") + QString::number(round);
        Child a, b;
        a.Start(name, {});
        b.Start(name, {});
        ASSERT_TRUE(a.process.waitForStarted() && b.process.waitForStarted());
        // One ends with 0 having handed over; the other runs.
        QElapsedTimer timer;
        timer.start();
        // Either child may win the race, so the loop ends as soon as one of them has stopped, or
        // after 60 seconds.
        while (a.process.state() != QProcess::NotRunning && b.process.state() != QProcess::NotRunning &&
               timer.elapsed() < 60000) {
            a.process.waitForFinished(50);
            b.process.waitForFinished(50);
        }
        // If neither has stopped, b is taken, and Finish waits for it once more before it reports
        // -1.
        Child& ended = a.process.state() == QProcess::NotRunning ? a : b;
        Child& running = &ended == &a ? b : a;
        EXPECT_EQ(ended.Finish(), 0);
        EXPECT_FALSE(ended.out.contains(QStringLiteral("STARTED")));
        EXPECT_TRUE(running.WaitFor(QStringLiteral("STARTED")));
        EXPECT_TRUE(running.WaitFor(QStringLiteral("ACTIVATE")));
    }
}

TEST_F(StartUpTest, AStartAfterAKillRemovesWhatTheKilledCopyLeft)
{
    Seed(false);
    const QString folder = TolvRuntimeDir();
    const auto filesOf = [&](const QString& stem) {
        // Sockets are listed only with QDir::System, and names with a leading dot only with
        // QDir::Hidden.
        return QDir(folder).entryList({QStringLiteral("*") + stem + QStringLiteral("*")},
                                      QDir::Files | QDir::System | QDir::Hidden);
    };
    Child first;
    first.Start(BaseName, {});
    ASSERT_TRUE(first.WaitFor(QStringLiteral("STARTED"))) << first.out.toStdString();
    // The part of the file names that marks one process, for example .Repository.4711 for process
    // id 4711.
    const QString pid = QStringLiteral(".Repository.") + QString::number(first.process.processId());
    // The start locks went once the copy listened; its sockets stay while it runs.
    EXPECT_TRUE(filesOf(QStringLiteral(".lock")).filter(BaseName).isEmpty())
        << filesOf(BaseName).join(' ').toStdString();
    ASSERT_EQ(filesOf(pid).size(), 1) << filesOf(BaseName).join(' ').toStdString();
    ::kill(pid_t(first.process.processId()), SIGKILL);
    // Also collects the dead child. Until then its process id still exists, and a check for a
    // living process would find it.
    first.process.waitForFinished(5000);
    // A lock as a copy killed during its start leaves it, and the broadcast socket.
    {
        // The mutex object serves only to work out the file name; the lock file itself is made by
        // hand.
        QFile left(NamedMutex(QStringLiteral("Start ") + BaseName + pid)
                       .LockFileName());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    // The socket that was there before the kill and the lock just made: 1 + 1 = 2.
    EXPECT_EQ(filesOf(pid).size(), 2) << filesOf(BaseName).join(' ').toStdString();

    Child second;
    second.Start(BaseName, {});
    ASSERT_TRUE(second.WaitFor(QStringLiteral("STARTED"))) << second.out.toStdString();
    // The next start clears both files of the dead process and, as checked below, leaves one of
    // its own.
    EXPECT_TRUE(filesOf(pid).isEmpty()) << filesOf(pid).join(' ').toStdString();
    EXPECT_EQ(filesOf(QStringLiteral(".Repository.") + QString::number(second.process.processId())).size(), 1);
    EXPECT_TRUE(filesOf(QStringLiteral(".lock")).filter(BaseName).isEmpty());

    // The killed copy's instance socket was taken over: a third start hands over.
    Child third;
    third.Start(BaseName, {QStringLiteral("x.sql")});
    EXPECT_EQ(third.Finish(), 0);
    EXPECT_TRUE(second.WaitFor(QStringLiteral("OPEN ") + QFileInfo(QStringLiteral("x.sql")).absoluteFilePath()));
}
