// The debugger window on the server, driven through its keys and actions: the execution
// line, breakpoints with pass counts, conditions and eval expressions, Run to Cursor, calls,
// Pause during a long Run, Reset and errors.
#include "ibmodel/IBMeta.h"
#include "script/debug/BaseDebugF.h"
#include "script/debug/AddWatchF.h"
#include "script/debug/BreakpointPropsF.h"
#include "script/debug/ModifyVarF.h"
#include "ibmodel/IBPsqlObjects.h"
#include "shell/controls/dnDualList.h"
#include "foundation/util/TolvCommonFunx.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/BaseChildF.h"
#include "widgets/core/ChildHost.h"
#include <QMdiArea>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SilentNetwork.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Statements are executed in this order, one exec each, so an object must follow whatever it
// refers to: the table before its trigger, DBG_FACT before DBG_OUTER. The wording of the bodies
// matters as well, because the tests find lines by searching for text such as "S = S + J * J" or
// "INSERT". The trigger has to stay at index 6, where a test reads its source as Schema[6]. The
// row with ID 1 is what makes DBG_FAIL break the primary key when K is 1, while K = 900 finds no
// such row.
const char* const Schema[] = {
    "CREATE EXCEPTION DBG_E 'limit passed'",
    "CREATE TABLE DBG_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER)",
    "CREATE GENERATOR DBG_G",
    "CREATE PROCEDURE DBG_SUM (N INTEGER, LIMIT INTEGER) RETURNS (I INTEGER, S BIGINT, NOTE "
    "VARCHAR(20)) AS\n"
    "DECLARE VARIABLE J INTEGER = 0;\n"
    "BEGIN\n"
    "  S = 0;\n"
    "  NOTE = 'ok';\n"
    "  WHILE (J < N) DO\n"
    "  BEGIN\n"
    "    J = J + 1;\n"
    "    I = J;\n"
    "    S = S + J * J;\n"
    "    IF (S > LIMIT) THEN\n"
    "      EXCEPTION DBG_E;\n"
    "    SUSPEND;\n"
    "  END\n"
    "  WHEN EXCEPTION DBG_E DO\n"
    "  BEGIN\n"
    "    NOTE = 'limit';\n"
    "    SUSPEND;\n"
    "  END\n"
    "END",
    "CREATE PROCEDURE DBG_FACT (N INTEGER) RETURNS (F BIGINT) AS\n"
    "DECLARE VARIABLE P BIGINT;\n"
    "BEGIN\n"
    "  IF (N <= 1) THEN\n"
    "    F = 1;\n"
    "  ELSE\n"
    "  BEGIN\n"
    "    EXECUTE PROCEDURE DBG_FACT(:N - 1) RETURNING_VALUES :P;\n"
    "    F = N * P;\n"
    "  END\n"
    "END",
    "CREATE PROCEDURE DBG_FAIL (K INTEGER) RETURNS (R INTEGER) AS\n"
    "BEGIN\n"
    "  R = 1;\n"
    "  INSERT INTO DBG_T (ID, NAME) VALUES (:K, 'X');\n"
    "  R = 2;\n"
    "END",
    "CREATE TRIGGER DBG_BIU FOR DBG_T ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
    "BEGIN\n"
    "  IF (INSERTING) THEN\n"
    "  BEGIN\n"
    "    IF (NEW.ID IS NULL) THEN\n"
    "      NEW.ID = GEN_ID(DBG_G, 1);\n"
    "    NEW.NAME = UPPER(NEW.NAME);\n"
    "  END\n"
    "END",
    "INSERT INTO DBG_T (ID, NAME, QTY) VALUES (1, 'ONE', 1)",
    "CREATE PROCEDURE DBG_OUTER (K INTEGER) RETURNS (T BIGINT) AS\n"
    "BEGIN\n"
    "  T = 0;\n"
    "  EXECUTE PROCEDURE DBG_FACT(:K) RETURNING_VALUES :T;\n"
    "  T = T + 1;\n"
    "END",
};

// Points the registry file at a temporary directory for as long as it lives. Saved is a member
// initializer, so it reads the old value before the constructor body overwrites it. The destructor
// body restores the variable first, and the directory goes afterwards with the members.
struct TStore {
    QTemporaryDir Dir;
    QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
    TStore() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
    ~TStore() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
};

// One database, one connection and one set of application objects are shared by the whole suite
// through the static members, while windows belong to a single test. A test that leaves data
// committed or a setting changed therefore affects the tests after it.
class DebugWindowLive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a server nothing is created and the static pointers stay null. SetUp checks for
        // the server again before each test.
        if (!FbTestEnv::get().available())
            return;
        const FbTestEnv& env = FbTestEnv::get();
        // The store comes first so that the environment variable already names the temporary file
        // when the settings are created below.
        store = new TStore;
        server = new TIFServer;
        factory = new TIBClassFactory;
        installer = new TServerKindInstaller(server, factory);
        CreateAppSettings();
        InstallDebugWindows();
        path = env.newDatabasePath(QStringLiteral("dbg_window"));
        IscTestDb admin;
        if (!admin.create(env.remote(path))) {
            // Failures here are only recorded as text. SetUp asserts on that text, so every test
            // reports the cause instead of running on a db that is null or not connected.
            setupError = admin.error();
            return;
        }
        for (const char* sql : Schema)
            if (!admin.exec(QString::fromUtf8(sql))) {
                // The failing statement is kept together with the server's message, since the
                // message alone need not tell which entry of the array was refused.
                setupError = QString::fromUtf8(sql) + QLatin1Char(' ') + admin.error();
                return;
            }
        // The administrative attachment only builds the schema; from here on the windows work
        // through the model's own connection.
        admin.detach();
        db = CreateMetaObject<TIFDatabase>(nullptr);
        db->SetAlias("dbg_window");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        if (!db->Connect())
            setupError = QStringLiteral("connect failed");
    }
    // Takes things down in roughly the reverse order of SetUpTestSuite: the debug windows support,
    // the connection, the database itself, the settings, and last the objects they were created
    // on. It also copes with a setup that stopped early, because db may be null and path may be
    // empty.
    static void TearDownTestSuite()
    {
        RemoveDebugWindows();
        if (db) {
            // The connection has to be closed before the drop below, as Firebird refuses to drop a
            // database that another attachment is using.
            db->Disconnect();
            delete db;
            db = nullptr;
        }
        IscTestDb admin;
        if (!path.isEmpty() && admin.attach(FbTestEnv::get().remote(path)))
            admin.drop();
        FreeAppSettings();
        delete installer;
        delete factory;
        delete server;
        // Last, so that the registry variable keeps naming the temporary file until the settings
        // have been freed.
        delete store;
    }
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
    }
    // Deletes whatever windows the test left open, so that the next test starts with none. Each
    // gets an OnConfirm that agrees, which also covers windows opened without Open, and the
    // closing flag before its deletion.
    void TearDown() override
    {
        for (TfmBaseDebug* w : DebugWindows()) {
            w->OnConfirm = [](const QString&) { return true; };
            w->SetClosingFlag(true);
            delete w;
        }
    }

    // Opens a window on the shared database and records every question it asks in Asked, answering
    // yes. Tests that need another database, or the trigger's own text, call OpenDebugWindow
    // themselves and must set OnConfirm on their own.
    TfmBaseDebug* Open(const QString& name, const QVariantMap& inputs, int32_t kind = dokProcedure,
                       const QString& source = {})
    {
        TfmBaseDebug* w = OpenDebugWindow(db, kind, name, inputs, source);
        if (!w)
            return nullptr;
        w->OnConfirm = [this](const QString& text) {
            Asked << text;
            return true;
        };
        // Keys reach a window's shortcuts only while it is the active window, so it is activated
        // and the resulting events are handled before the test sends any.
        QApplication::setActiveWindow(w);
        w->activateWindow();
        QApplication::processEvents();
        return w;
    }
    // Waits for the current step or run to end, whatever the outcome: ready, paused, finished and
    // error all count as idle. Both conditions are needed, since the state and the running worker
    // are separate questions. Tests read the engine and the lists only after this has returned
    // true; false means that the time ran out.
    static bool Idle(TfmBaseDebug* w, int ms = 20000)
    {
        return Eventually([w] { return w->State() != TfmBaseDebug::dsBusy && !w->Running(); }, ms);
    }
    // Sends the key to the source editor and not to the window, so the path from the focused
    // editor to the action is part of what is tested.
    static void Key(TfmBaseDebug* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w->SourceFrame()->smmEdit(), Qt::Key(key), modifiers);
    }
    // 0-based line of the first source line holding the text.
    static int LineOf(TfmBaseDebug* w, const QString& text)
    {
        // The first match wins, so "SUSPEND;" in DBG_SUM finds the one inside the loop and not the
        // one in the WHEN block. The result is 0-based like ExecutionLine, while the lists show
        // line numbers starting at 1.
        const QStringList lines = w->SourceFrame()->GetText().split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
    }
    static QString LineText(TfmBaseDebug* w, int line)
    {
        // A line outside the text, such as the -1 of a window without an execution line, gives an
        // empty string here and makes the comparison fail instead of the access.
        return w->SourceFrame()->GetText().split(QLatin1Char('\n')).value(line).trimmed();
    }
    // Looks a row up by the name in column 0 and returns another of its cells, by default the
    // value in column 1.
    static QString Value(TcxTreeList* list, const QString& name, int column = 1)
    {
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Texts(0) == name)
                return list->Items(i)->Texts(column);
        // A marker and not an empty string, so that a row that is absent cannot be mistaken for
        // one whose cell is empty.
        return QStringLiteral("<missing>");
    }
    // The action works on the line of the caret, so the caret is placed first. It toggles, so a
    // second call for the same line would take the breakpoint away again. The returned object is
    // the window's own: tests change its fields directly and keep using it across Reset.
    static TBreakpoint* SetBreakpoint(TfmBaseDebug* w, const QString& text)
    {
        const int line = LineOf(w, text);
        w->SourceFrame()->smmEdit()->SetCaretPos(QPoint(4, line));
        w->aToggleBreakpoint->trigger();
        return w->BreakpointAt(line);
    }

    static inline TStore* store = nullptr;
    static inline TIFServer* server = nullptr;
    static inline TIBClassFactory* factory = nullptr;
    static inline TServerKindInstaller* installer = nullptr;
    static inline TIFDatabase* db = nullptr;
    static inline QString path;
    static inline QString setupError;
    // Questions asked by windows opened through Open. It is not static, so each test starts with
    // an empty list.
    QStringList Asked;
};

TEST_F(DebugWindowLive, StepOverMovesTheExecutionLineAndShowsTheValues)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Stored Procedure Debug - [DBG_SUM]")));
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("N")), QStringLiteral("5"));
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("LIMIT")), QStringLiteral("1000"));
    // The declaration with a default value is a step of its own and comes before the first
    // statement of the body. The execution line is compared before each F8, so each entry names
    // the statement about to run, not the one just done.
    const char* const lines[] = {"J INTEGER = 0", "S = 0;", "NOTE = 'ok';", "WHILE (J < N) DO",
                                 "J = J + 1;", "I = J;", "S = S + J * J;"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(LineText(w, w->ExecutionLine()).contains(QString::fromUtf8(line)))
            << LineText(w, w->ExecutionLine()).toStdString();
        Key(w, Qt::Key_F8);
        ASSERT_TRUE(Idle(w));
        // A completed step leaves the window ready; paused is the state after a Run that was
        // stopped.
        ASSERT_EQ(w->State(), TfmBaseDebug::dsReady);
    }
    // After seven steps the first pass of the loop has done J = 0 + 1, I = J and S = 0 + 1 * 1,
    // but not yet the check of the limit.
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("I")), QStringLiteral("1"));
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("S")), QStringLiteral("1"));
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("J")), QStringLiteral("1"));
    EXPECT_TRUE(w->frmLastStatement->GetText().contains(QStringLiteral("Execution time")));
}

TEST_F(DebugWindowLive, BreakpointsStopRunByConditionAndPassCount)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    TBreakpoint* b = SetBreakpoint(w, QStringLiteral("S = S + J * J"));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->State, bsEnabled);
    ASSERT_EQ(w->tlBreakpoints->Count(), 1);
    EXPECT_EQ(w->tlBreakpoints->Items(0)->Texts(0), QStringLiteral("DBG_SUM"));

    // Plain: every hit stops, and continuing runs the statement it stopped at.
    for (const char* i : {"1", "2"}) {
        Key(w, Qt::Key_F9);
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(w->State(), TfmBaseDebug::dsPaused);
        EXPECT_EQ(w->ExecutionLine(), b->Line);
        EXPECT_EQ(Value(w->tlParams, QStringLiteral("I")), QString::fromUtf8(i));
    }

    struct TCase {
        const char* Name;
        // 0 lets each hit that meets the condition stop; n stops at each n-th one.
        int PassCount;
        // An empty condition is always met. Only hits that meet the condition are counted as
        // passes.
        const char* Condition;
        // Runs at a counted hit, whether or not the breakpoint also stops there.
        const char* Eval;
        // 0 makes the breakpoint evaluate and count without stopping.
        int Break;
        const char* StopI;  // I at the first stop; null: runs to the end
        const char* Passes; // Passes cell at the first stop (or the end)
        const char* Note;   // NOTE at the end
    } cases[] = {
        {"pass count 3", 3, "", "", 1, "3", "3 of 3", "'ok'"},
        {"condition", 0, "S > 5", "", 1, "4", "1", "'ok'"},
        {"eval without break", 0, "", "NOTE = NOTE || 'x'", 0, nullptr, "5", "'okxxxxx'"},
        {"bad condition", 0, "S >", "", 1, nullptr, "0", "'ok'"},
    };
    // The condition S > 5 shows the order of work: at the third hit S is exactly 5, so nothing
    // stops, and at the fourth it is 14, which gives I = 4 and one pass. The eval case counts all
    // five hits without stopping. The incomplete condition counts none, adds messages and still
    // lets the Run reach its end.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case before has run to its end, so a new session is needed; the breakpoint itself
        // survives the Reset and is only given new properties.
        ASSERT_TRUE(w->Reset());
        b->PassCount = c.PassCount;
        b->Condition = QString::fromUtf8(c.Condition);
        b->EvalExpression = QString::fromUtf8(c.Eval);
        b->Break = c.Break;
        // Taken after Reset and before the Run, so the comparison below sees only the messages
        // this Run adds.
        const int messages = w->tlMessages->Count();
        w->aRun->trigger();
        ASSERT_TRUE(Idle(w));
        if (c.StopI) {
            EXPECT_EQ(w->State(), TfmBaseDebug::dsPaused);
            EXPECT_EQ(Value(w->tlParams, QStringLiteral("I")), QString::fromUtf8(c.StopI));
            EXPECT_EQ(w->tlBreakpoints->Items(0)->Texts(4), QString::fromUtf8(c.Passes));
            // Continues past the remaining stops to the end. Ten rounds are more than the five
            // possible hits, so a Run that kept stopping at the same place ends in the failed
            // state check below and not in an endless loop.
            for (int i = 0; i < 10 && w->State() == TfmBaseDebug::dsPaused; ++i) {
                w->aRun->trigger();
                ASSERT_TRUE(Idle(w));
            }
        } else {
            EXPECT_EQ(w->tlBreakpoints->Items(0)->Texts(4), QString::fromUtf8(c.Passes));
        }
        EXPECT_EQ(w->State(), TfmBaseDebug::dsFinished);
        // One row for each SUSPEND in the loop: stops, conditions and eval expressions must not
        // change what the procedure returns.
        EXPECT_EQ(w->tlResults->Count(), 5);
        // QByteArray compares the characters; comparing the two pointers would depend on where the
        // literals are stored.
        if (QByteArray(c.Condition) == "S >")
            EXPECT_GT(w->tlMessages->Count(), messages);
        else
            EXPECT_EQ(w->tlMessages->Count(), messages);
    }
    ASSERT_TRUE(w->Reset());
    // A pass count of 3 cycles 1 of 3, 2 of 3, 3 of 3, 1 of 3 over a run to the end.
    b->PassCount = 3;
    b->Condition.clear();
    b->EvalExpression.clear();
    b->Break = 1;
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    // The first Run stopped at hit three. This one passes hits four and five, which count as 1 of
    // 3 and 2 of 3, and reaches the end without another stop.
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->tlBreakpoints->Items(0)->Texts(4), QStringLiteral("2 of 3"));

    // A breakpoint reached by a single step does not stop, but counts.
    ASSERT_TRUE(w->Reset());
    b->PassCount = 0;
    // Goes to the marked line by single steps only, so no Run has had a chance to count the hit.
    while (w->ExecutionLine() != b->Line) {
        w->aStepOver->trigger();
        ASSERT_TRUE(Idle(w));
    }
    w->aStepOver->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->tlBreakpoints->Items(0)->Texts(4), QStringLiteral("1"));
    EXPECT_NE(w->ExecutionLine(), b->Line);
}

// Compares the ways of getting past a call: Trace Into adds an activation to the stack, Run Until
// Return finishes that activation, and Step Over has the server execute the whole call. The last
// two must leave the same P in the caller.
TEST_F(DebugWindowLive, RunToCursorAndCalls)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    // This is the SUSPEND inside the loop, so the Run stops in the first pass, after S has become
    // 1.
    const int suspend = LineOf(w, QStringLiteral("SUSPEND;"));
    w->SourceFrame()->smmEdit()->SetCaretPos(QPoint(4, suspend));
    Key(w, Qt::Key_F4);
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsPaused);
    EXPECT_EQ(w->ExecutionLine(), suspend);
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("S")), QStringLiteral("1"));

    TfmBaseDebug* f = Open(QStringLiteral("DBG_FACT"), {{"N", 3}});
    ASSERT_TRUE(f);
    ASSERT_NE(f, w);
    // Trace Into enters the call: two activations, two rows with their N.
    const int call = LineOf(f, QStringLiteral("EXECUTE PROCEDURE"));
    // The check of the state ends the loop if the procedure finishes or fails before it reaches
    // the call; the stack check below then reports it.
    while (f->ExecutionLine() != call && f->State() == TfmBaseDebug::dsReady) {
        f->aStepOver->trigger();
        ASSERT_TRUE(Idle(f));
    }
    f->aTraceInto->trigger();
    ASSERT_TRUE(Idle(f));
    ASSERT_EQ(f->tlStack->Count(), 2);
    // The innermost activation is row 0 and its caller follows. The call passes N - 1, hence 2
    // above 3.
    EXPECT_EQ(f->tlStack->Items(0)->Texts(0), QStringLiteral("DBG_FACT(2)"));
    EXPECT_EQ(f->tlStack->Items(1)->Texts(0), QStringLiteral("DBG_FACT(3)"));
    EXPECT_EQ(Value(f->tlParams, QStringLiteral("N")), QStringLiteral("2"));
    // Run Until Return comes back to the caller with P set.
    f->aUntilReturn->trigger();
    ASSERT_TRUE(Idle(f));
    EXPECT_EQ(f->State(), TfmBaseDebug::dsPaused);
    EXPECT_EQ(f->tlStack->Count(), 1);
    // DBG_FACT(2) returned 2 and the result is already assigned, but F = N * P has not run yet.
    // The Run that follows completes it as 3 * 2 = 6.
    EXPECT_EQ(Value(f->tlParams, QStringLiteral("P")), QStringLiteral("2"));
    f->aRun->trigger();
    ASSERT_TRUE(Idle(f));
    EXPECT_EQ(f->State(), TfmBaseDebug::dsFinished);
    EXPECT_EQ(Value(f->tlParams, QStringLiteral("F")), QStringLiteral("6"));

    // Step Over leaves the call to the server.
    ASSERT_TRUE(f->Reset());
    while (f->ExecutionLine() != call) {
        f->aStepOver->trigger();
        ASSERT_TRUE(Idle(f));
    }
    f->aStepOver->trigger();
    ASSERT_TRUE(Idle(f));
    // No second activation appeared: the nested DBG_FACT ran on the server and only its result
    // came back.
    EXPECT_EQ(f->tlStack->Count(), 1);
    EXPECT_EQ(Value(f->tlParams, QStringLiteral("P")), QStringLiteral("2"));
}

TEST_F(DebugWindowLive, PauseStopsALongRunAndTheWindowStaysResponsive)
{
    // The limit and not N bounds this Run. The sum of squares is 1997951396 at J = 1816 and
    // 2001252885 at J = 1817, where the exception leads to the WHEN block. A Run that nobody
    // pauses would therefore return somewhat more than 1800 rows, which is what the check for
    // fewer than 1000 is measured against.
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 1000000}, {"LIMIT", 2000000000}});
    ASSERT_TRUE(w);
    int ticks = 0;
    QTimer probe;
    probe.setInterval(10);
    // The timer belongs to the thread of the window, so it ticks only while that thread handles
    // its events. Ticks during the Run show that the work is done elsewhere.
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start();
    w->aRun->trigger();
    // Triggering Run only starts the work and returns at once.
    EXPECT_TRUE(w->Running());
    // The engine belongs to the worker while it runs: the window is watched from outside.
    ASSERT_TRUE(Eventually([&] { return ticks > 5; }, 60000));
    EXPECT_TRUE(w->Running());
    EXPECT_TRUE(w->aPause->isEnabled());
    EXPECT_FALSE(w->aStepOver->isEnabled());
    // Pressing Ctrl alone in the editor is the keyboard's way to pause. The short limit in the
    // next wait makes sure that it is the pause that ends the Run.
    QTest::keyClick(w->SourceFrame()->smmEdit(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(Idle(w, 5000));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsPaused);
    // The engine may be read again here, as the worker has let go of it once the window is idle.
    EXPECT_LT(w->Engine().Results().size(), 1000);
    EXPECT_GE(w->ExecutionLine(), 0);
    EXPECT_TRUE(w->aStepOver->isEnabled());

    // Reset asks while paused; not after an end.
    Asked.clear();
    // Unlike a session that ended, a paused one still has something to lose, so exactly one
    // question is expected.
    ASSERT_TRUE(w->Reset());
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(w->tlResults->Count(), 0);
    // Closing during a Run asks and closes once the step is over.
    ticks = 0;
    w->aRun->trigger();
    ASSERT_TRUE(Eventually([&] { return ticks > 5; }, 60000));
    ASSERT_TRUE(w->Running());
    Asked.clear();
    // Closing may delete the window. The guarded pointer turns null then, so the wait below never
    // touches a deleted object and accepts either outcome, deleted or merely hidden.
    QPointer<TfmBaseDebug> guard(w);
    w->close();
    // The question is asked inside close() itself, while the worker is still in its step.
    EXPECT_EQ(Asked.size(), 1);
    ASSERT_TRUE(Eventually([&] { return !guard || !guard->isVisible(); }, 60000));
}

// K = 1 repeats the ID of the row inserted with the schema, so the INSERT breaks the primary key.
// R = 1 has run by then and R = 2 is never reached.
TEST_F(DebugWindowLive, AFailingStatementEndsInErrorUntilReset)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_FAIL"), {{"K", 1}});
    ASSERT_TRUE(w);
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsError);
    ASSERT_EQ(w->tlMessages->Count(), 1);
    // The message list shows line numbers from 1 while LineOf counts from 0. The editor's error
    // line, checked further down, is 0-based and is compared without the addition.
    EXPECT_EQ(w->tlMessages->Items(0)->Texts(1), QString::number(LineOf(w, QStringLiteral("INSERT")) + 1));
    EXPECT_FALSE(w->tlMessages->Items(0)->Texts(2).isEmpty());
    EXPECT_TRUE(w->tlMessages->Items(0)->Texts(3).contains(QStringLiteral("PRIMARY")))
        << w->tlMessages->Items(0)->Texts(3).toStdString();
    EXPECT_TRUE(w->mmMessages->toPlainText().contains(QStringLiteral("SQL Code")))
        << w->mmMessages->toPlainText().toStdString();
    EXPECT_EQ(w->SourceFrame()->smmEdit()->ErrorLine(), LineOf(w, QStringLiteral("INSERT")));
    // After an error there is nothing to continue, so all four ways of going on stay disabled
    // until Reset.
    for (TAction* a : {w->aRun, w->aStepOver, w->aTraceInto, w->aRunToCursor})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    Asked.clear();
    ASSERT_TRUE(w->Reset());
    // The session has already ended, so Reset starts a new one without asking.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_TRUE(w->aRun->isEnabled());
}

// A step whose statement meets a silent network: Reset and closing the window end it (the
// attachment is dropped once the cancel has gone unanswered for the bound), not the network
// answering again a minute later.
TEST_F(DebugWindowLive, AStepOnASilentNetworkEndsAtResetOrClose)
{
    // This test has its own database object, connected through a proxy that can stop forwarding.
    // The connection shared by the suite stays out of it, so silence here cannot disturb the other
    // tests.
    const FbTestEnv& env = FbTestEnv::get();
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> silent(CreateMetaObject<TIFDatabase>(nullptr));
    silent->SetAlias("dbg_window_silent");
    silent->SetName(path.toUtf8());
    silent->SetLogin(env.user.toUtf8());
    silent->SetPassword(env.password.toUtf8());
    silent->SetCharSet("UTF8");
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closing the window" : "Reset");
        // Connects anew in each round, because the round before gave up its attachment.
        ASSERT_TRUE(ConnectThrough(*silent, proxy));
        // Open would use the shared connection, so the window is created directly. No row has the
        // ID 900, so the INSERT would go through if the network answered.
        TfmBaseDebug* w = OpenDebugWindow(silent.get(), dokProcedure, QStringLiteral("DBG_FAIL"),
                                          {{"K", 900}}, {});
        ASSERT_TRUE(w);
        w->OnConfirm = [](const QString&) { return true; };
        // R = 1 runs; the INSERT is the step that meets the silence.
        w->aStepOver->trigger();
        ASSERT_TRUE(Idle(w));
        ASSERT_EQ(w->State(), TfmBaseDebug::dsReady);
        proxy.SetForwarding(false);
        // Brings the network back if nothing else ends the step, so the test itself cannot hang.
        // Rescued() tells afterwards whether that was needed, which counts as a failure even
        // though the step did end.
        TSilenceRescue rescue(proxy);
        w->aStepOver->trigger();
        ASSERT_EQ(w->State(), TfmBaseDebug::dsBusy);
        // The closing branch may leave the window deleted, and the cleanup at the end of the round
        // has to know that.
        QPointer<TfmBaseDebug> guard(w);
        if (close) {
            w->close();
            // The wait is longer than the minute after which the network answers again. A step
            // that only the rescue ended still gets past this line and is told apart by the
            // Rescued() check below.
            EXPECT_TRUE(Eventually([&] { return !guard || !guard->isVisible(); }, 90000));
        } else {
            ASSERT_TRUE(w->Reset());
            EXPECT_TRUE(Eventually([&] { return w->State() != TfmBaseDebug::dsBusy; }, 90000));
        }
        EXPECT_FALSE(rescue.Rescued()) << "the step ended only when the network answered again";
        rescue.End();
        if (guard) {
            guard->SetClosingFlag(true);
            // The window goes before its database is disconnected, as it was opened on that
            // connection.
            delete guard.data();
        }
        silent->Disconnect();
    }
    // Commit Retaining waits behind the waiting frame; its Cancel ends the commit the network
    // holds, and the window says that its outcome is not known.
    ASSERT_TRUE(ConnectThrough(*silent, proxy));
    TfmBaseDebug* w =
        OpenDebugWindow(silent.get(), dokProcedure, QStringLiteral("DBG_FAIL"), {{"K", 901}}, {});
    ASSERT_TRUE(w);
    w->OnConfirm = [](const QString&) { return true; };
    QStringList errors;
    w->OnShowError = [&](const QString& text) { errors << text; };
    // Two steps, R = 1 and the INSERT, so there is an uncommitted change and Commit is enabled.
    for (int i = 0; i < 2; ++i) {
        w->aStepOver->trigger();
        ASSERT_TRUE(Idle(w));
    }
    ASSERT_TRUE(w->aCommit->isEnabled());
    TSilenceAndCancel silence(proxy, {});
    // Has to begin before the commit is triggered: trigger() does not return until the commit has
    // ended, so the click on Cancel must come from events handled during the wait.
    silence.Begin();
    w->aCommit->trigger();
    EXPECT_TRUE(silence.Clicked()) << "no waiting frame offered Cancel";
    EXPECT_FALSE(silence.Rescued()) << "the commit ended only when the network answered again";
    silence.End();
    // The commit may have reached the server before the connection fell silent, so the window may
    // report neither success nor failure. One message that leaves the outcome open is expected.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].contains(QStringLiteral("it is not known whether the changes were committed")))
        << errors[0].toStdString();
    w->SetClosingFlag(true);
    // Deleted here and not in TearDown, because the database it was opened on and the error list
    // its callback writes to are locals that end with this test.
    delete w;
}

TEST_F(DebugWindowLive, TriggerRunsWithItsEventAndNewValues)
{
    // The source is handed over as text, so this window does not depend on reading the trigger
    // from the database.
    const QString source = QString::fromUtf8(Schema[6]);
    TfmBaseDebug* w = OpenDebugWindow(db, dokTrigger, QStringLiteral("DBG_BIU"), {{"new.NAME", "abc"}}, source);
    ASSERT_TRUE(w);
    // The body does its work only under IF (INSERTING). The event is set before Reset, so the new
    // session starts with it; with another event the name would stay in lower case.
    w->SetTriggerEventsToRun(TriggerEventBit(teInsert));
    w->OnConfirm = [](const QString&) { return true; };
    ASSERT_TRUE(w->Reset());
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Trigger Debug")));
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsFinished);
    // String values appear in quotes in the list, so 'ABC' is the text after UPPER.
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("new.NAME")), QStringLiteral("'ABC'"));
}

// A breakpoint's condition and eval expression are validated only when the properties dialog is
// opened from a debugger window. Without one there is no routine to check them against, and the
// same incomplete texts are accepted as they are.
TEST_F(DebugWindowLive, BreakpointPropertiesAreCheckedByTheServerInsideTheDebugger)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    TBreakpoint* b = SetBreakpoint(w, QStringLiteral("S = S + J * J"));
    ASSERT_TRUE(b);
    QStringList errors;
    // The hook belongs to the class and not to one dialog, and it refers to the local list, so it
    // is set back to null before the test ends.
    TfmBreakpointProps::ErrorHook() = [&](const QString& text) { errors << text; };
    struct TCase {
        const char* Condition;
        const char* Eval;
        bool Debugger; // owned by the debugger window
        bool Accepted;
        const char* Error;
    } cases[] = {
        {"S >", "", true, false, "Breakpoint condition 'S >' is invalid"},
        {"S > 5", "S + 1", true, false, "Eval expression 'S + 1' is invalid"},
        {"S > 5", "NOTE = 'x'", true, true, nullptr},
        {"", "", true, true, nullptr},
        {"S >", "S + 1", false, true, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Condition) + " / " + c.Eval);
        errors.clear();
        b->Condition.clear();
        b->EvalExpression.clear();
        bool refused = false;
        // Queued before the dialog opens, because ShowBreakpointProps blocks until the dialog
        // closes; the function then runs inside the dialog's own event loop. An ASSERT in here
        // leaves only this function, not the test.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfmBreakpointProps*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The name is passed in as dbg_sum and must appear as DBG_SUM. Without a debugger the
            // address stays empty.
            EXPECT_EQ(dialog->edAddress->text(), c.Debugger ? QStringLiteral("DBG_SUM") : QString());
            dialog->meCondition->setCurrentText(QString::fromUtf8(c.Condition));
            dialog->meEval->setCurrentText(QString::fromUtf8(c.Eval));
            dialog->sePasses->setValue(2);
            dialog->frmOkCancel->buOK->click();
            // A dialog still visible after OK has refused the input. It must then be cancelled, or
            // its modal loop would not end and the test would hang.
            if (dialog->isVisible()) {
                refused = true;
                dialog->frmOkCancel->buCancel->click();
            }
        });
        const bool ok = ShowBreakpointProps(b, c.Debugger ? static_cast<QWidget*>(w) : nullptr,
                                            c.Debugger ? QStringLiteral("dbg_sum") : QString());
        EXPECT_EQ(ok, c.Accepted);
        EXPECT_EQ(refused, !c.Accepted);
        if (c.Error) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.Error))) << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_EQ(b->Condition, QString::fromUtf8(c.Condition));
            EXPECT_EQ(b->EvalExpression, QString::fromUtf8(c.Eval));
            EXPECT_EQ(b->PassCount, 2);
        }
    }
    TfmBreakpointProps::ErrorHook() = nullptr;
    // The two histories are kept apart.
    QStringList conditions, evals;
    // Only accepted input counts here: S > 5 and NOTE = 'x' came from the same dialog and must
    // each turn up in one list only.
    LoadHistoryFromRegistry(conditions, TfmBreakpointProps::ConditionHistoryKey());
    LoadHistoryFromRegistry(evals, TfmBreakpointProps::EvalHistoryKey());
    EXPECT_TRUE(conditions.contains(QStringLiteral("S > 5")));
    EXPECT_FALSE(conditions.contains(QStringLiteral("NOTE = 'x'")));
    EXPECT_TRUE(evals.contains(QStringLiteral("NOTE = 'x'")));
    EXPECT_FALSE(evals.contains(QStringLiteral("S > 5")));
}

TEST_F(DebugWindowLive, AddWatchMovesVariablesBothWaysAndCancelKeepsThem)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    // A reference into the engine's top activation. Nothing is stepped in this test, so it stays
    // valid and shows what the dialog changed.
    std::vector<TVarInfo>& vars = w->Engine().Top()->Variables;
    w->Engine().Top()->FindVariable(QStringLiteral("N"))->Watched = true;
    struct TCase {
        bool Ok;
        const char* Watched; // afterwards
    } cases[] = {{false, "N"}, {true, "J S"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Ok);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfmAddWatch*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            ASSERT_EQ(dialog->dlWatches->SelectedList()->Count(), 1);
            // The same moves are made in both rounds, one variable out and two in, so the button
            // alone decides whether they take effect.
            EXPECT_TRUE(dialog->dlWatches->ExcludeItem(QStringLiteral("N")));
            EXPECT_TRUE(dialog->dlWatches->IncludeItem(QStringLiteral("S")));
            EXPECT_TRUE(dialog->dlWatches->IncludeItem(QStringLiteral("J")));
            (c.Ok ? dialog->frmOkCancel->buOK : dialog->frmOkCancel->buCancel)->click();
        });
        w->aWatchSelection->trigger();
        QStringList watched;
        for (const TVarInfo& v : vars)
            if (v.Watched)
                watched << v.Name;
        // Sorted, since only the set of watched variables matters and not the order in which the
        // engine keeps them.
        watched.sort();
        EXPECT_EQ(watched.join(u' '), QString::fromUtf8(c.Watched));
    }
    QStringList rows;
    // The second column names the routine the variable belongs to.
    for (int i = 0; i < w->tlWatches->Count(); ++i)
        rows << w->tlWatches->Items(i)->Texts(0) + u'@' + w->tlWatches->Items(i)->Texts(1);
    rows.sort();
    EXPECT_EQ(rows, QStringList({"J@DBG_SUM", "S@DBG_SUM"}));
}

} // namespace

namespace {

// The cells of one column from top to bottom, for comparing a whole list at once.
QStringList RowTexts(TcxTreeList* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Items(i)->Texts(column);
    return texts;
}

// Focuses each row whose cell matches, so with duplicates the last one keeps the focus. Without a
// match the focus stays where it was.
void FocusRow(TcxTreeList* list, int column, const QString& text)
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i)->Texts(column) == text)
            list->SetFocusedNode(list->Items(i));
}

void DoubleClickFocused(TcxTreeList* list)
{
    // Emits the signal directly, so the test does not depend on where the row is drawn or whether
    // it is scrolled into view.
    emit list->itemDoubleClicked(list->FocusedNode(), 0);
}

} // namespace

TEST_F(DebugWindowLive, BreakpointListCommandsGoThroughTheEditorAndTheRows)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    TBreakpoint* sum = SetBreakpoint(w, QStringLiteral("S = S + J * J"));
    TBreakpoint* suspend = SetBreakpoint(w, QStringLiteral("SUSPEND;"));
    ASSERT_TRUE(sum && suspend);
    // The rows show line numbers from 1, and these texts later serve to find a row by its second
    // column.
    const QString sumLine = QString::number(sum->Line + 1);
    const QString suspendLine = QString::number(suspend->Line + 1);
    ASSERT_EQ(w->tlBreakpoints->Count(), 2);
    QStringList menu;
    for (QAction* a : w->pmBreakpoints->actions())
        if (!a->isSeparator())
            menu << a->objectName();
    EXPECT_EQ(menu, QStringList({"aToggleBreakpointStyle", "aBreakpointProperties", "aDeleteBreakpoint",
                                 "aEnableAllBreakpoints", "aDisableAllBreakpoints", "aDeleteAllBreakpoints"}));

    // Disabled from its row: the editor's mark follows and a Run passes it.
    FocusRow(w->tlBreakpoints, 1, sumLine);
    EXPECT_TRUE(w->aToggleBreakpointStyle->isEnabled());
    EXPECT_TRUE(w->aToggleBreakpointStyle->isChecked());
    w->aToggleBreakpointStyle->trigger();
    // The row's command changes the same object that the editor's toggle returned, so list and
    // editor cannot disagree.
    EXPECT_EQ(sum->State, bsDisabled);
    EXPECT_FALSE(w->aToggleBreakpointStyle->isChecked());
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsPaused);
    // The marked sum comes first in the loop, so stopping at SUSPEND shows that the disabled
    // breakpoint was passed.
    EXPECT_EQ(w->ExecutionLine(), suspend->Line);

    // Disable all, then enable all.
    w->aDisableAllBreakpoints->trigger();
    EXPECT_EQ(sum->State, bsDisabled);
    EXPECT_EQ(suspend->State, bsDisabled);
    w->aEnableAllBreakpoints->trigger();
    EXPECT_EQ(sum->State, bsEnabled);
    EXPECT_EQ(suspend->State, bsEnabled);

    // Delete one: its row goes, the line is a plain marker again.
    FocusRow(w->tlBreakpoints, 1, suspendLine);
    w->aDeleteBreakpoint->trigger();
    // Deleting does not destroy the object: it falls back to an available marker, which is why the
    // pointer can still be read here.
    EXPECT_EQ(suspend->State, bsAvailable);
    EXPECT_EQ(RowTexts(w->tlBreakpoints, 1), QStringList({sumLine}));
    w->aDeleteAllBreakpoints->trigger();
    EXPECT_EQ(w->tlBreakpoints->Count(), 0);
    EXPECT_EQ(sum->State, bsAvailable);
    EXPECT_FALSE(w->aDeleteAllBreakpoints->isEnabled());
    // No breakpoint is left, so the paused session runs through to the end.
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsFinished);
}

// Separates the context that executes from the one on display. Looking at a caller or at an
// unrelated procedure changes only the display, and every step or Run goes on in the top
// activation.
TEST_F(DebugWindowLive, NavigationShowsTheChosenContextAndAStepReturnsToTheTop)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_OUTER"), {{"K", 3}});
    ASSERT_TRUE(w);
    const int call = LineOf(w, QStringLiteral("EXECUTE PROCEDURE"));
    while (w->ExecutionLine() != call && w->State() == TfmBaseDebug::dsReady) {
        w->aStepOver->trigger();
        ASSERT_TRUE(Idle(w));
    }
    w->aTraceInto->trigger();
    ASSERT_TRUE(Idle(w));
    ASSERT_EQ(w->tlStack->Count(), 2);
    // Entering the call added a page for the callee. Page 0 is the debugged procedure and page 1
    // the one it called.
    ASSERT_EQ(w->tcEdit->count(), 2);
    EXPECT_TRUE(w->tcEdit->isVisibleTo(w));
    EXPECT_EQ(w->tcEdit->tabText(w->tcEdit->currentIndex()), QStringLiteral("DBG_FACT"));

    // The caller's row of the call stack: its source, position and values, after the timer.
    w->tlStack->SetFocusedNode(w->tlStack->Items(1));
    DoubleClickFocused(w->tlStack);
    // The double click only requests the navigation; the timer carries it out. Until then the old
    // page is still shown, which is why each display check in this test first waits for
    // NavigationPending to clear.
    EXPECT_TRUE(w->NavigationPending());
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_FACT"));
    ASSERT_TRUE(Eventually([w] { return !w->NavigationPending(); }, 60000));
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_OUTER"));
    // A caller's position is the call it is waiting in.
    EXPECT_EQ(w->ExecutionLine(), call);
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("K")), QStringLiteral("3"));
    // The image marks the row whose context is on display, and it moves when the display does.
    EXPECT_EQ(w->tlStack->Items(1)->ImageIndex(), 233);
    EXPECT_EQ(w->tlStack->Items(0)->ImageIndex(), -1);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("[DBG_OUTER]")));
    // The debugged object's page stays; the other can be closed.
    EXPECT_FALSE(w->aClosePage->isEnabled());

    // A step goes on in the top context, which is shown again first.
    w->aStepOver->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_FACT"));
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("N")), QStringLiteral("3"));
    EXPECT_EQ(w->tlStack->Items(0)->ImageIndex(), 233);

    // Page tabs: choosing the caller's page shows it; the callee's page closes, and closing
    // shows the page that stays.
    w->tcEdit->setCurrentIndex(0);
    ASSERT_TRUE(Eventually([w] { return !w->NavigationPending(); }, 60000));
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_OUTER"));
    w->tcEdit->setCurrentIndex(1);
    ASSERT_TRUE(Eventually([w] { return !w->NavigationPending(); }, 60000));
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_FACT"));
    EXPECT_TRUE(w->aClosePage->isEnabled());
    w->aClosePage->trigger();
    EXPECT_EQ(w->tcEdit->count(), 1);
    // With a single page left there is nothing to choose between, so the tabs disappear.
    EXPECT_FALSE(w->tcEdit->isVisibleTo(w));
    ASSERT_TRUE(Eventually([w] { return !w->NavigationPending(); }, 60000));
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_OUTER"));

    // A procedure named in the source opens as a page of its own, loaded from the database.
    TfmBaseDebug* sum = Open(QStringLiteral("DBG_SUM"), {{"N", 1}, {"LIMIT", 1000}});
    ASSERT_TRUE(sum);
    // Calls the editor's link handler directly, as a click on the procedure's name would.
    sum->SourceFrame()->OnLinkClicked(QPoint(), QStringLiteral("DBG_FAIL"), dokProcedure);
    ASSERT_TRUE(Eventually([sum] { return !sum->NavigationPending(); }, 60000));
    EXPECT_EQ(sum->DisplayedName(), QStringLiteral("DBG_FAIL"));
    EXPECT_EQ(sum->tcEdit->count(), 2);
    EXPECT_TRUE(sum->SourceFrame()->GetText().contains(QStringLiteral("INSERT INTO DBG_T")));
    // The procedure is only being viewed and has no activation on the stack, so there is no
    // execution line and nothing to evaluate.
    EXPECT_EQ(sum->ExecutionLine(), -1);
    EXPECT_FALSE(sum->aEvaluate->isEnabled());

    // A context that was never loaded cannot be shown.
    QStringList errors;
    w->OnShowError = [&](const QString& text) { errors << text; };
    TfmBaseDebug::TNavigation target;
    target.Name = QStringLiteral("NO_SUCH_PROC");
    // A failed navigation reports its error and leaves the display where it was.
    w->RequestNavigation(target);
    ASSERT_TRUE(Eventually([w] { return !w->NavigationPending(); }, 60000));
    EXPECT_EQ(errors, QStringList({"Can't load object NO_SUCH_PROC"}));
    EXPECT_EQ(w->DisplayedName(), QStringLiteral("DBG_OUTER"));

    // Run to the end from a caller's display.
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    EXPECT_EQ(w->State(), TfmBaseDebug::dsFinished);
    // DBG_FACT(3) gives 6 and T = T + 1 makes it 7. The displayed and closed pages had no
    // influence on the execution.
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("T")), QStringLiteral("7"));
}

TEST_F(DebugWindowLive, AMessageRowLeadsToItsStatementWithTheErrorMark)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_FAIL"), {{"K", 1}});
    ASSERT_TRUE(w);
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    ASSERT_EQ(w->tlMessages->Count(), 1);
    const int insert = LineOf(w, QStringLiteral("INSERT"));
    // The Run has already put the caret and the error mark on the failing line. Both are moved
    // away first, so that only the double click can bring them back.
    w->SourceFrame()->smmEdit()->SetCaretPos(QPoint(0, 0));
    w->SourceFrame()->smmEdit()->ShowErrorLine(-1, 0);
    w->tlMessages->SetFocusedNode(w->tlMessages->Items(0));
    DoubleClickFocused(w->tlMessages);
    ASSERT_TRUE(Eventually([w] { return !w->NavigationPending(); }, 60000));
    EXPECT_EQ(w->SourceFrame()->smmEdit()->CaretLine(), insert);
    EXPECT_EQ(w->SourceFrame()->smmEdit()->ErrorLine(), insert);
}

TEST_F(DebugWindowLive, ParametersSetTheInputsAndATriggersEvent)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->aParameters->isEnabled());
    QStringList offered;
    // Stands in for the parameters dialog: it receives the current inputs, may change them, and
    // returns true for OK or false for Cancel.
    w->OnEditParameters = [&](TIFParameters* parameters, TTriggerEvents& events) {
        for (int32_t i = 0; i < parameters->Count(); ++i)
            offered << QString::fromUtf8(parameters->GetItem(i)->GetName()) + u'=' +
                           parameters->GetItem(i)->GetValue().toString();
        // A procedure has no trigger events, so the set is empty.
        EXPECT_EQ(events, TTriggerEvents(0));
        if (TIFParameter* n = parameters->FindByName("N"))
            n->SetValue(2);
        return true;
    };
    w->aParameters->trigger();
    EXPECT_EQ(offered, QStringList({"N=5", "LIMIT=1000"}));
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("N")), QStringLiteral("2"));
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    // N = 2 gives two passes of the loop and so two rows, instead of the five of the original
    // input.
    EXPECT_EQ(w->tlResults->Count(), 2);
    // The new input starts the next session too.
    ASSERT_TRUE(w->Reset());
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("N")), QStringLiteral("2"));
    // Cancel changes nothing.
    w->OnEditParameters = [](TIFParameters* parameters, TTriggerEvents&) {
        // The value is changed and then refused, so this shows that the change is not taken over
        // while the dialog is still undecided.
        parameters->FindByName("N")->SetValue(9);
        return false;
    };
    w->aParameters->trigger();
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("N")), QStringLiteral("2"));

    // A trigger opened as the explorer opens it, without its text or an event: the text comes
    // from the database, and the dialog offers the
    // events of its definition, and the chosen one with the new values runs.
    const QString stored = TIFDebugModel(db).ObjectSource(dokTrigger, QStringLiteral("DBG_BIU"));
    // Confirms that the database returns the trigger's text, so that a failure further down points
    // at the window and not at the stored source.
    ASSERT_TRUE(stored.contains(QStringLiteral("UPPER(NEW.NAME)"))) << stored.toStdString();
    TfmBaseDebug* t = OpenDebugWindow(db, dokTrigger, QStringLiteral("DBG_BIU"), {}, {});
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->SourceFrame()->GetText().contains(QStringLiteral("NEW.NAME = UPPER(NEW.NAME)")));
    t->OnConfirm = [](const QString&) { return true; };
    TTriggerEvents seen = 0;
    t->OnEditParameters = [&](TIFParameters* parameters, TTriggerEvents& events) {
        seen = events;
        // Offered are both events of BEFORE INSERT OR UPDATE, but one execution has one event.
        // Insert is the one for which the body changes the name.
        events = TriggerEventBit(teInsert);
        TIFParameter* name = parameters->FindByName("new.NAME");
        EXPECT_TRUE(name);
        if (name)
            name->SetValue(QStringLiteral("abc"));
        return true;
    };
    t->aParameters->trigger();
    EXPECT_EQ(seen, TriggerEventBit(teInsert) | TriggerEventBit(teUpdate));
    t->aRun->trigger();
    ASSERT_TRUE(Idle(t));
    EXPECT_EQ(t->State(), TfmBaseDebug::dsFinished);
    EXPECT_EQ(Value(t->tlParams, QStringLiteral("new.NAME")), QStringLiteral("'ABC'"));
}

TEST_F(DebugWindowLive, EvaluateModifiesTheVariableUnderTheCaretAndTheEditorMenuOffersTheSteps)
{
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_TRUE(w);
    const int line = LineOf(w, QStringLiteral("WHILE (J < N)"));
    // The first capital N in the line is the variable, since neither WHILE nor (J < contains one.
    const int column = int(w->SourceFrame()->smmEdit()->Text().split(u'\n').value(line).indexOf(u'N'));
    w->SourceFrame()->smmEdit()->SetCaretPos(QPoint(column, line));
    // Lets the caret change reach the window, which decides by the word under the caret whether
    // Evaluate is enabled.
    QApplication::processEvents();
    ASSERT_TRUE(w->aEvaluate->isEnabled());
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfmBaseModifyVar*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Copied out now, because the dialog is gone by the time the value is compared.
        shown = dialog->ceNumEdit->text();
        dialog->ceNumEdit->setText(QStringLiteral("1"));
        dialog->frmOkCancel->buOK->click();
    });
    w->aEvaluate->trigger();
    EXPECT_EQ(shown, QStringLiteral("5"));
    EXPECT_EQ(w->Pages->ActivePage(), w->tsParams);
    EXPECT_EQ(Value(w->tlParams, QStringLiteral("N")), QStringLiteral("1"));
    w->aRun->trigger();
    ASSERT_TRUE(Idle(w));
    // The changed N takes effect in the running session: the loop ends after one pass.
    EXPECT_EQ(w->tlResults->Count(), 1);

    // A variable's hint is its value; another word has none.
    {
        TSQLUniMemo* memo = w->SourceFrame()->smmEdit();
        // Finds the word, converts its place into a pixel position and sends the editor the event
        // that resting the mouse there would cause. One column is added and the point is moved
        // slightly down to land in the text and not on its edge. An empty result means that no
        // hint is showing.
        const auto hintAt = [&](const QString& lineText, const QString& word) {
            const int l = LineOf(w, lineText);
            const int c = int(memo->Text().split(u'\n').value(l).indexOf(word)) + 1;
            const long pos = long(memo->SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, long(l), long(c)));
            const QPoint at(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)),
                            int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)) + 2);
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, at, memo->viewport()->mapToGlobal(at));
            QApplication::sendEvent(memo->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        EXPECT_EQ(hintAt(QStringLiteral("WHILE (J < N)"), QStringLiteral("WHILE")), QString());
        // "N)" is searched for, so the position found is that of the variable in the condition.
        EXPECT_EQ(hintAt(QStringLiteral("WHILE (J < N)"), QStringLiteral("N)")), QStringLiteral("N = 1"));
    }

    // The editor's menu takes the enabled stepping commands once per show.
    ASSERT_TRUE(w->Reset());
    w->SourceFrame()->smmEdit()->SetCaretPos(QPoint(0, 0));
    QMenu menu;
    // The same menu object is shown twice; commands added again at the second show would appear as
    // duplicates in the list below.
    for (int i = 0; i < 2; ++i)
        w->SourceFrame()->OnContextMenuShown(&menu);
    QStringList names;
    for (QAction* a : menu.actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, QStringList({"aRun", "aTraceInto", "aStepOver", "aUntilReturn", "aRunToCursor", "-",
                                  "aTraceEmbedded"}));
}

// Trace Embedded Calls starts as the user left it: the setting is read at creation and the
// choice written back when the window goes.
TEST_F(DebugWindowLive, TraceEmbeddedCallsStartsAsTheSettingSays)
{
    TIBStoredProcOptions* options = GetAppSettings()->GetToolOptions()->GetObjEditors()->GetStoredProc();
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        // Set before the window is created, since the window reads it only then.
        options->TraceEmbeddedCalls = stored;
        TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->aTraceEmbedded->isChecked(), stored);
        w->aTraceEmbedded->trigger();
        w->OnConfirm = [](const QString&) { return true; };
        w->SetClosingFlag(true);
        // The deletion is what writes the choice back, so the setting is compared after it and not
        // after the trigger.
        delete w;
        EXPECT_EQ(options->TraceEmbeddedCalls, !stored);
    }
    // The settings are shared by the whole suite, so the tests that follow find the option
    // switched off.
    options->TraceEmbeddedCalls = false;
}

// The window bar's button of a debugger names the routine it debugs, as its caption does.
TEST_F(DebugWindowLive, TheWindowBarButtonNamesTheDebuggedRoutine)
{
    QWidget main;
    auto* host = new TChildHost(&main, new QMdiArea(&main));
    auto manager = std::make_unique<TWindowsManager>(&main, host);
    TfmBaseDebug* w = Open(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 1000}});
    ASSERT_NE(w, nullptr);
    manager->AddWindow(w);
    // Refreshes the caption after the window was added, so the button has to follow a change and
    // not just take the title it was created with.
    w->UpdateCaption();
    QAction* button = nullptr;
    for (QAction* b : manager->Buttons())
        if (b->data().value<QObject*>() == w)
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("DBG_SUM"))) << w->windowTitle().toStdString();
    EXPECT_EQ(button->text(), TWindowsManager::ShortenCaption(w->windowTitle()));
    EXPECT_EQ(button->toolTip(), w->windowTitle());
    // The manager and the main window are locals, so the debug windows are deleted here, while
    // both still exist, and not later in TearDown.
    for (TfmBaseDebug* open : DebugWindows()) {
        open->OnConfirm = [](const QString&) { return true; };
        open->SetClosingFlag(true);
        delete open;
    }
    manager.reset();
}
