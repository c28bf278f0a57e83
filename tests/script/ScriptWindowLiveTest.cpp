// The SQL Script window against the live server, through its actions: runs in the modes,
// messages and summaries, AutoDDL and open transactions, the results file, the databases
// a run creates and drops, and Cancel.
#include "tests/script/ScriptTestRun.h"
#include "tests/script/ScriptWindowSupport.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/Quit.h"
#include "platform/fib/FibDatabase.h"
#include "servers/LoginF.h"
#include "sqleditor/EditFm.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ScopedOverride.h"
#include "tests/support/TcpProxy.h"
#include "widgets/core/Actions.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidgetItem>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Adds registered databases to the window fixture: Register creates and owns a TIFDatabase, the
// RegisteredDatabases hook hands the owned ones to the window, and OpenOn joins such a database to
// a scratch one and a script. The tests then trigger the window's actions, wait with WaitRun, and
// compare messages, summary and log with what a scratch connection reads back from the server.
// Questions, Informed and Answers carry over between the passes of a loop, so a test that depends
// on them sets them again.
class ScriptWindowLiveTest : public ScriptWindowTest {
protected:
    // The base runs first, so the hook installed here stays in place whatever the base's own
    // set-up does to the hooks.
    void SetUp() override
    {
        ScriptWindowTest::SetUp();
        // The list is built anew at each call, so a database registered after the window was
        // opened, or even during a run, is seen at the next call. It holds borrowed pointers;
        // Databases keeps the ownership.
        ChildWindowHooks().RegisteredDatabases = [this] {
            QList<TMetaDatabase*> list;
            for (const auto& db : Databases)
                list << db.get();
            return list;
        };
    }
    // The order matters: windows were given raw TIFDatabase pointers, so the base's clean-up comes
    // first and the objects they point to are destroyed only afterwards.
    void TearDown() override
    {
        ScriptWindowTest::TearDown();
        Databases.clear();
    }
    // The returned pointer is borrowed and stays valid until TearDown, also when later calls make
    // the vector grow, since the vector moves the unique_ptr and not the object. Host, login and
    // password come from the test environment; callers may change them on the result, as the proxy
    // tests do with host and port.
    TIFDatabase* Register(const QString& alias, const QString& path)
    {
        const FbTestEnv& env = FbTestEnv::get();
        Databases.emplace_back(CreateMetaObject<TIFDatabase>(nullptr));
        TIFDatabase* db = Databases.back().get();
        db->SetAlias(alias.toUtf8());
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetStorePasswords(true);
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        return db;
    }
    // A window on a fresh scratch database with the script typed in.
    TfmIBSQLScript* OpenOn(TScratchDb& scratch, const QString& script)
    {
        TfmIBSQLScript* window = Open();
        window->SetDatabase(Register(QStringLiteral("SCRATCH"), scratch.Path));
        window->frmEdit->SetText(script);
        // Events queued by setting the database and the text are handled here, before a test
        // triggers an action on the window.
        QApplication::processEvents();
        return window;
    }
    // Waits for the end of the run, not for its success. False means the time ran out with the run
    // still going, so callers assert on it before they read any result or delete the window.
    static bool WaitRun(TfmBaseSQLScript* window, int ms = 60000)
    {
        return WaitUntil([window] { return !window->IsRunning(); }, ms);
    }
    // Column 0 of a message row is the number of the failed statement, counted from 1 through the
    // script; the texts are read through MessageTexts instead.
    static QStringList MessageNumbers(TfmBaseSQLScript* window)
    {
        QStringList out;
        for (int i = 0; i < window->tlMessages->Count(); ++i)
            out << window->tlMessages->Items(i)->Texts(0);
        return out;
    }
    static TBaseSQLScriptOptions* Options() { return GetAppSettings()->GetTools()->GetSQLScript(); }

    // Held by unique_ptr because the window and the tests keep plain pointers to the elements.
    // Cleared at the end of TearDown.
    std::vector<std::unique_ptr<TIFDatabase>> Databases;
};

// Writes a script file; false when it cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The write is tried only when the open succeeded, and a short write counts as failure too.
    // The file is closed when f goes out of scope, so it is complete once the function has
    // returned.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The window's open dialog answers the file, its save dialog is cancelled.
void AnswerOpenWith(TfmBaseSQLScript* window, const QString& file)
{
    // The name is captured by value, because the handler lives on in the window after this
    // function has returned. The result is true for the open dialog (save false) and false for the
    // save dialog, which reads as a cancel.
    window->OnAskFileName = [file](QString& name, bool save, const QString&) {
        name = file;
        return !save;
    };
}

// The explorer's nodes, one line each, indented by depth.
QStringList ExplorerLines(TfmBaseSQLScript* window)
{
    QStringList lines;
    // A std::function and not a plain lambda, since the walk has to call itself by name. A top
    // node gets no indent, its child two spaces, a grandchild four, so two trees with equal texts
    // but different nesting compare unequal.
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
        lines << QString(depth * 2, u' ') + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < window->tlExplorer->Count(); ++i)
        walk(window->tlExplorer->Items(i), 0);
    return lines;
}

// Names of the user relations as one comma-separated string, "T1,T2" for two tables and an empty
// string for none. Views are in rdb$relations as well and would be listed. The names are trimmed
// because the system column is blank-padded, and sorted so that the result does not depend on the
// server's order.
QString Tables(TScratchDb& db)
{
    return db.Rows(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                  "where rdb$system_flag = 0 order by 1"))
        .join(u',');
}

} // namespace

// One script run twice, its second statement failing. Stopping there leaves T1 alone; skipping the
// error goes on to the third statement and leaves T1 and T2. Both runs list the one message for
// statement 2 and end with the same summary.
TEST_F(ScriptWindowLiveTest, ASecondStatementFailsWithAndWithoutSkipping)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const QString script = QStringLiteral(
        "CREATE TABLE T1 (A INTEGER);\nINSERT INTO NOPE VALUES (1);\nCREATE TABLE T2 (A INTEGER);\n");
    const struct {
        bool Skip;
        const char* Tables;
        // Whether the summary is also expected in an information box, which here is the case only
        // for the run that skipped the error and reached the end.
        bool Box;
    } cases[] = {{false, "T1", false}, {true, "T1,T2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Skip);
        TScratchDb scratch(QStringLiteral("window_three"));
        ASSERT_TRUE(scratch.Ok);
        // The flag set is copied, one flag changed and the whole written back, so the other batch
        // options keep their values. The settings belong to the application and not to the window,
        // so each pass sets the flag explicitly, also to false.
        auto options = Options()->BatchOptions;
        options.setFlag(TBaseSQLScriptOptions::bsoSkipErroneous, c.Skip);
        Options()->BatchOptions = options;
        // Boxes recorded in the pass before would otherwise be compared with this pass's
        // expectation.
        Informed.clear();
        TfmIBSQLScript* window = OpenOn(scratch, script);
        window->aExecute->trigger();
        ASSERT_TRUE(WaitRun(window));
        EXPECT_EQ(MessageNumbers(window), QStringList{QStringLiteral("2")});
        EXPECT_TRUE(window->MessageTexts().value(0).contains(QStringLiteral("NOPE")))
            << window->MessageTexts().value(0).toStdString();
        EXPECT_EQ(window->SummaryText(), QStringLiteral("Done with errors"));
        EXPECT_EQ(Informed, c.Box ? QStringList{QStringLiteral("Done with errors")} : QStringList{});
        EXPECT_EQ(Tables(scratch), QString::fromLatin1(c.Tables));
        // A run that stops at the error leaves the failing statement selected in the editor, its
        // terminator included. After a skipping run the selection is not checked.
        if (!c.Skip) {
            EXPECT_EQ(window->frmEdit->smmEdit()->SelText().trimmed(),
                      QStringLiteral("INSERT INTO NOPE VALUES (1);"));
        }
        // The result log holds the statements and the message.
        const QString log = window->frmRes->GetText();
        EXPECT_TRUE(log.contains(QStringLiteral("CREATE TABLE T1"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("\"")));
        // The window goes before the scratch database of this pass, which was declared earlier in
        // the block and is destroyed at its end.
        window->SetClosingFlag(true);
        delete window;
    }
}

TEST_F(ScriptWindowLiveTest, ExecuteSelectedWithoutASelectionAsks)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb scratch(QStringLiteral("window_selected"));
    ASSERT_TRUE(scratch.Ok);
    TfmIBSQLScript* window = OpenOn(scratch, QStringLiteral("CREATE TABLE S1 (A INTEGER);\n"));
    // Answers holds button indexes. Index 1 declines here, so the question has to appear and no
    // run may start.
    Answers = {1};
    window->aExecuteSelected->trigger();
    EXPECT_EQ(Questions, QStringList{QStringLiteral("No text is selected. Execute the entire script?")});
    EXPECT_FALSE(window->IsRunning());
    // Index 0 accepts: with nothing selected the whole script runs, which the table S1 and the
    // summary "Done" show.
    Answers = {0};
    window->aExecuteSelected->trigger();
    ASSERT_TRUE(WaitRun(window));
    EXPECT_EQ(Tables(scratch), QStringLiteral("S1"));
    EXPECT_EQ(window->SummaryText(), QStringLiteral("Done"));
}

// With AutoDDL off a CREATE TABLE stays in an open transaction at the end of the run. The cases
// cover the ways that transaction can end: the user's answer, the option that commits without
// asking, and an error, after which it is rolled back without a question.
TEST_F(ScriptWindowLiveTest, AutoDDLOffAndOpenTransactions)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const struct {
        const char* Name;
        const char* Script;
        // Turns ibsoAutoCommitOpened on, which makes the run commit the open transaction itself,
        // so no question is expected.
        bool AutoCommitOpened;
        int Answer;         // the question's answer, -1: no question
        const char* Tables; // what is left
    } cases[] = {
        {"asked, Rollback", "CREATE TABLE D1 (A INTEGER);\n", false, 0, ""},
        {"asked, Commit", "CREATE TABLE D1 (A INTEGER);\n", false, 1, "D1"},
        {"committed without a question", "CREATE TABLE D1 (A INTEGER);\n", true, -1, "D1"},
        {"rolled back on error", "CREATE TABLE D1 (A INTEGER);\nINSERT INTO NOPE VALUES (1);\n", false, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDb scratch(QStringLiteral("window_autoddl"));
        ASSERT_TRUE(scratch.Ok);
        // Emptied in each pass: the comparison below is on the complete list of questions, and an
        // answer left unused by an earlier case must not be taken by this one.
        Questions.clear();
        Answers.clear();
        if (c.Answer >= 0)
            Answers = {c.Answer};
        TfmIBSQLScript* window = OpenOn(scratch, QString::fromLatin1(c.Script));
        window->aAutoDDL->trigger();
        EXPECT_FALSE(window->AutoDDL());
        // The caption names what the next click would do, while the status panel names the present
        // state, so the two read as opposites after the switch.
        EXPECT_EQ(window->aAutoDDL->Caption(), QStringLiteral("Enable AutoDDL"));
        EXPECT_EQ(window->stScript->PanelText(7), QStringLiteral("AutoDDL Off"));
        TIBScriptOptions options = window->AdvOptions();
        // Only the one bit is set or cleared. The remaining advanced options stay as the window
        // had them.
        options = c.AutoCommitOpened ? (options | ibsoAutoCommitOpened) : (options & ~ibsoAutoCommitOpened);
        window->SetAdvOptions(options);
        window->aExecute->trigger();
        ASSERT_TRUE(WaitRun(window));
        const QStringList expected =
            c.Answer >= 0 ? QStringList{QStringLiteral(
                                "There is uncommited transaction. Do you want to commit or rollback it?")}
                          : QStringList{};
        EXPECT_EQ(Questions, expected);
        // Read through the scratch database's own connection, which sees committed tables only, so
        // D1 appears just when the run's transaction was committed.
        EXPECT_EQ(Tables(scratch), QString::fromLatin1(c.Tables));
        window->SetClosingFlag(true);
        delete window;
    }
}

TEST_F(ScriptWindowLiveTest, AFileRunWritesTheResultsFileWithPasswordsMasked)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb scratch(QStringLiteral("window_file"));
    ASSERT_TRUE(scratch.Ok);
    QTemporaryDir dir;
    // Users belong to the whole server and not to one database, so the process id keeps test
    // processes running side by side from creating and dropping each other's user.
    const QString user = QStringLiteral("SCRW%1").arg(QCoreApplication::applicationPid());
    const QString scriptFile = dir.filePath(QStringLiteral("run.sql"));
    {
        // The block closes the file before the window reads it; until then written bytes may still
        // sit in the QFile's buffer.
        QFile f(scriptFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("CREATE TABLE F1 (A INTEGER);\nCREATE USER %1 PASSWORD 'Secret7';\n"
                               "DROP USER %1;\nINSERT INTO NOPE VALUES (1);\n")
                    .arg(user)
                    .toUtf8());
    }
    const QString results = dir.filePath(QStringLiteral("results.txt"));
    auto options = Options()->BatchOptions;
    options.setFlag(TBaseSQLScriptOptions::bsoSkipErroneous, true);
    Options()->BatchOptions = options;
    TfmIBSQLScript* window = OpenOn(scratch, QString());
    // One handler serves both dialogs of the file run: the open dialog gets the script, the save
    // dialog the results file.
    window->OnAskFileName = [&](QString& name, bool save, const QString&) {
        name = save ? results : scriptFile;
        return true;
    };
    QString shownSql;
    // A value no real position can have, so the check below also fails when the handler was not
    // called at all.
    int64_t shownPosition = -1;
    window->OnShowScriptError = [&](const QString& sql, const QString&, int64_t position) {
        shownSql = sql;
        shownPosition = position;
    };
    Answers = {0}; // Save results to text file? Yes
    window->aExecuteFromFile->trigger();
    ASSERT_TRUE(WaitRun(window));
    EXPECT_EQ(Questions.value(0), QStringLiteral("Save results to text file?"));
    EXPECT_EQ(Tables(scratch), QStringLiteral("F1"));
    QFile file(results);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Stops the test here on an empty or tiny file, before its first bytes are inspected and the
    // rest is decoded.
    ASSERT_GT(bytes.size(), 4);
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2));
    // The results are UTF-16 without a byte order mark, which the check above makes sure of;
    // fromUtf16 then takes the host's byte order. The length counts 16-bit units, hence the
    // division by two.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("CREATE TABLE F1 (A INTEGER)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PASSWORD '*****'"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Secret7")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n")));
    // The password is masked in the Results page as well as in the file, so both outputs are
    // checked.
    EXPECT_FALSE(window->frmRes->GetText().contains(QStringLiteral("Secret7")));
    // The failed statement of the file: listed with its number in the file, opened with its
    // text and place.
    QStringList listed;
    for (int i = 0; i < window->tlMessages->Count(); ++i)
        listed << window->tlMessages->Items(i)->Texts(0) + QLatin1Char(' ') + window->tlMessages->Items(i)->Texts(1);
    ASSERT_EQ(window->tlMessages->Count(), 1) << listed.join(u'|').toStdString();
    EXPECT_EQ(window->tlMessages->Items(0)->Texts(0), QStringLiteral("4"));
    window->tlMessages->SetFocusedNode(window->tlMessages->Items(0));
    emit window->tlMessages->itemDoubleClicked(window->tlMessages->Items(0), 0);
    QApplication::processEvents();
    // The handler is called directly only if the emitted signal has not already led to it, so the
    // test does not depend on which of the two ways the list reports a double click.
    if (shownSql.isEmpty() && window->tlMessages->OnDblClick)
        window->tlMessages->OnDblClick(window->tlMessages, {});
    EXPECT_EQ(shownSql.trimmed(), QStringLiteral("INSERT INTO NOPE VALUES (1)"));
    // Positions count from 1: the characters before the statement, line breaks included, plus one.
    // If the first three lines had 80 characters, the INSERT would start at 81. The count is on
    // the real file text; with the password masked it would come out two short, as Secret7 has
    // seven characters and the mask five.
    EXPECT_EQ(shownPosition, int64_t(QStringLiteral("CREATE TABLE F1 (A INTEGER);\nCREATE USER %1 PASSWORD 'Secret7';\n"
                                                    "DROP USER %1;\n")
                                         .arg(user)
                                         .size()) +
                                 1);
    window->SetClosingFlag(true);
    delete window;
}

// A file run whose encoding was left on automatic asks for it first: cancelled, nothing
// runs; chosen, the file is read in it.
TEST_F(ScriptWindowLiveTest, AFileRunLeftOnAutomaticAsksItsEncoding)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb scratch(QStringLiteral("window_codepage"));
    ASSERT_TRUE(scratch.Ok);
    ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create table CP (S varchar(20) character set utf8)")));
    QTemporaryDir dir;
    const QString scriptFile = dir.filePath(QStringLiteral("cp1251.sql"));
    {
        QFile f(scriptFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "INSERT INTO CP VALUES ('Привет');" in code page 1251.
        f.write(QByteArray("INSERT INTO CP VALUES ('\xCF\xF0\xE8\xE2\xE5\xF2');\n"));
    }
    TfmIBSQLScript* window = OpenOn(scratch, QString());
    // The cancelled pass has to come first: the table is then still empty, and a row in it could
    // only come from a run that went on despite the cancel.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QStringList asked;
        window->OnSelectCodePage = [&](const QString& file, uint8_t& charset) {
            asked << file;
            // The encoding is set in the cancelled pass too, so only the returned false can keep
            // the file from being run.
            charset = uint8_t(ctCp1251);
            return accept;
        };
        // Encoding 0 stands for automatic here, and together with the last argument true it leads
        // to the question. The later call with an explicit encoding and false must not ask.
        window->ExecuteFile(scriptFile, 0, true);
        ASSERT_TRUE(WaitRun(window));
        EXPECT_EQ(asked, QStringList{scriptFile});
        EXPECT_EQ(scratch.Rows(QStringLiteral("select s from cp")),
                  accept ? QStringList{QString::fromUtf8("Привет")} : QStringList());
    }
    // An encoding chosen in the open dialog is used without asking.
    bool asked = false;
    // The assignment is also the return value: the handler notes that it was called and would
    // accept.
    window->OnSelectCodePage = [&](const QString&, uint8_t&) { return asked = true; };
    window->ExecuteFile(scriptFile, uint8_t(ctCp1251), false);
    ASSERT_TRUE(WaitRun(window));
    EXPECT_FALSE(asked);
    // One row from the accepted pass and one from this run; the cancelled pass added none.
    EXPECT_EQ(scratch.Rows(QStringLiteral("select count(*) from cp")), QStringList{QStringLiteral("2")});
    window->SetClosingFlag(true);
    delete window;
}

// Without a handler of its own the window asks the edit frame's code-page choice, on the
// GUI thread while the batch thread waits, and lets a detected Unicode file through.
TEST_F(ScriptWindowLiveTest, AFileRunAsksTheProgramsCodePageChoiceOnTheGuiThread)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb scratch(QStringLiteral("window_codepage_hook"));
    ASSERT_TRUE(scratch.Ok);
    ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create table CP (S varchar(20) character set utf8)")));
    QTemporaryDir dir;
    const QString scriptFile = dir.filePath(QStringLiteral("cp1251.sql"));
    {
        QFile f(scriptFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("INSERT INTO CP VALUES ('\xCF\xF0\xE8\xE2\xE5\xF2');\n"));
    }
    int calls = 0;
    bool onGuiThread = false;
    bool acceptsUnicode = false;
    // The hook is shared by the whole program, so the override is bound to this scope and the
    // earlier handler comes back on every way out, a failed assertion included.
    const test::TScopedOverride hook(
        EditFrameHooks().SelectCodePage,
        [&](QIODevice* stream, TMetaDatabase*, bool acceptUnicode, TCharsetType& charset) {
            ++calls;
            // qApp lives in the GUI thread, so comparing with its thread tells whether the
            // question was carried over from the batch thread.
            onGuiThread = QThread::currentThread() == qApp->thread();
            acceptsUnicode = acceptUnicode;
            charset = ctCp1251;
            // Without a stream the choice counts as cancelled. Then no row is inserted, so the
            // check of the table also proves that the file's data was offered to the hook.
            return stream != nullptr;
        });
    TfmIBSQLScript* window = OpenOn(scratch, QString());
    window->ExecuteFile(scriptFile, 0, true);
    ASSERT_TRUE(WaitRun(window));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(acceptsUnicode);
    EXPECT_EQ(scratch.Rows(QStringLiteral("select s from cp")), QStringList{QString::fromUtf8("Привет")});
    window->SetClosingFlag(true);
    delete window;
}

// One script creates three databases, drops a fourth that is registered, and ends with a CONNECT
// to the window's own. It follows both directions of the bookkeeping: which new databases are
// offered and registered, and which registration is taken away.
TEST_F(ScriptWindowLiveTest, CreatedDatabasesAreOfferedAndDroppedOnesUnregistered)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TScratchDb scratch(QStringLiteral("window_home"));
    ASSERT_TRUE(scratch.Ok);
    TScratchDb doomed(QStringLiteral("window_doomed"));
    ASSERT_TRUE(doomed.Ok);
    // The test's own connection is closed, because the server refuses to drop a database that
    // someone else is still attached to.
    doomed.Db.detach();
    const QString created[] = {env.newDatabasePath(QStringLiteral("window_new_a")),
                               env.newDatabasePath(QStringLiteral("window_new_b")),
                               env.newDatabasePath(QStringLiteral("window_new_c"))};
    QString script;
    for (const QString& path : created)
        script += QStringLiteral("CREATE DATABASE '%1:%2' USER '%3' PASSWORD '%4';\n")
                      .arg(env.host, path, env.user, env.password);
    script += QStringLiteral("CONNECT '%1:%2' USER '%3' PASSWORD '%4';\nDROP DATABASE;\n")
                  .arg(env.host, doomed.Path, env.user, env.password);
    // A script's CONNECT with another spelling of the login leaves the stored one.
    script += QStringLiteral("CONNECT '%1:%2' USER '%3' PASSWORD '%4';\n")
                  .arg(env.host, scratch.Path, env.user.toLower(), env.password);
    TfmIBSQLScript* window = OpenOn(scratch, script);
    TIFDatabase* home = qobject_cast<TIFDatabase*>(window->GetDatabase());
    // Registered so that the DROP DATABASE in the script has a registration to match; the
    // unregister hook is expected to get exactly this object.
    TIFDatabase* doomedDb = Register(QStringLiteral("DOOMED"), doomed.Path);
    QStringList offered;
    window->OnSelectDatabasesToRegister = [&](QStringList& aliases) {
        offered = aliases;
        // Keeps the first and third of the three offered aliases. The second is left out, so
        // registration has to follow the edited list and not the offered one. value() gives an
        // empty string for a missing entry, so a short list fails the checks below and not the
        // handler.
        aliases = {aliases.value(0), aliases.value(2)};
    };
    QList<TScriptRunSettings> registered;
    QList<TIFDatabase*> unregistered;
    // These hooks only record what they are given. No registration is really added or removed, so
    // doomedDb remains a valid object for the comparison.
    ScriptWindowHooks().RegisterDatabase = [&](const TScriptRunSettings& s) { registered << s; };
    ScriptWindowHooks().UnregisterDatabase = [&](TIFDatabase* db) { unregistered << db; };
    // A registration made while the run goes on stays.
    QTimer::singleShot(0, window, [&] { Register(QStringLiteral("DURING"), QStringLiteral("/nowhere/during.fdb")); });
    // The zero timer set just before fires once events are handled, and so adds DURING after the
    // run was started. The list of unregistered databases must then still hold only the doomed
    // one.
    window->aExecute->trigger();
    ASSERT_TRUE(WaitRun(window));
    EXPECT_TRUE(window->MessageTexts().isEmpty()) << window->MessageTexts().join(u'\n').toStdString();
    ASSERT_EQ(offered.size(), 3);
    ASSERT_EQ(registered.size(), 2);
    EXPECT_EQ(registered.at(0).FileName, created[0]);
    EXPECT_EQ(registered.at(1).FileName, created[2]);
    EXPECT_EQ(unregistered, QList<TIFDatabase*>{doomedDb});
    EXPECT_EQ(QString::fromUtf8(home->GetLogin()), env.user);
    // The script created these and no TScratchDb owns them, so the test drops them itself. One
    // that cannot be attached is passed over.
    for (const QString& path : created) {
        IscTestDb db;
        if (db.attach(env.remote(path)))
            db.drop();
    }

    // With "Register newly created databases" off nothing is offered.
    Options()->RegisterDatabases = false;
    offered.clear();
    registered.clear();
    // The path of the second database can be used again, since the loop above has just dropped it.
    window->frmEdit->SetText(QStringLiteral("CREATE DATABASE '%1:%2' USER '%3' PASSWORD '%4';\n")
                                 .arg(env.host, created[1], env.user, env.password));
    window->aExecute->trigger();
    // The result is kept and asserted two lines later, so that the application-wide option is
    // switched back on even when the run did not end in time.
    const bool ran = WaitRun(window);
    Options()->RegisterDatabases = true;
    ASSERT_TRUE(ran);
    EXPECT_TRUE(window->MessageTexts().isEmpty()) << window->MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(registered.isEmpty());
    IscTestDb again;
    if (again.attach(env.remote(created[1])))
        again.drop();
    window->SetClosingFlag(true);
    delete window;
}

TEST_F(ScriptWindowLiveTest, CreateDatabaseWithoutPasswordAsksTheLogin)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TScratchDb scratch(QStringLiteral("window_login"));
    ASSERT_TRUE(scratch.Ok);
    // A login whose password holds a quote; users are the server's, so the name is this
    // process's own.
    const QString user = QStringLiteral("SCR79W%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create or alter user %1 password 'w''ord'").arg(user)))
        << scratch.Db.error().toStdString();
    // An ordinary user needs this right before the server lets it create a database; without it
    // the accepted case would fail after a correct login.
    ASSERT_TRUE(scratch.Db.exec(QStringLiteral("grant create database to user %1").arg(user)));
    const struct {
        bool Accept;
        const char* Message;
    } cases[] = {{true, ""}, {false, "Operation aborted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Accept);
        const QString path = env.newDatabasePath(QStringLiteral("window_prompted"));
        QStringList asked;
        // Stands in for showing the dialog: it notes what the dialog was filled with, types a
        // login and returns the dialog's result code. The login is typed in the rejected case too,
        // so only the result code tells the cases apart.
        LoginDialogRunHook = [&](TfmLoginDialog* dialog) {
            // The information text is wrapped at the label's width.
            QString info = dialog->laInfo->text();
            // Blanks and line breaks are removed so that a path broken over two lines is found
            // again as one piece. This works only as long as the database path itself has no
            // blanks.
            info.remove(u' ').remove(u'\n').remove(u'\r');
            asked << info + u'|' + dialog->edUser->text();
            dialog->edUser->setText(user);
            // The password as the user types it, with a single quote. In the SQL that created the
            // user the quote had to be doubled.
            dialog->edPassword->setText(QStringLiteral("w'ord"));
            return int(c.Accept ? QDialog::Accepted : QDialog::Rejected);
        };
        TfmIBSQLScript* window = OpenOn(
            scratch, QStringLiteral("CREATE DATABASE '%1:%2' USER 'NOBODY';\nCREATE TABLE AFTER_CREATE (A INTEGER);\n")
                         .arg(env.host, path));
        window->OnSelectDatabasesToRegister = [](QStringList& aliases) { aliases.clear(); };
        window->aExecute->trigger();
        ASSERT_TRUE(WaitRun(window));
        // The hook refers to local variables of this pass, so it is removed before they go out of
        // scope.
        LoginDialogRunHook = nullptr;
        // The prompt names the database and starts from the statement's USER.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.at(0).contains(path)) << asked.at(0).toStdString();
        EXPECT_TRUE(asked.at(0).endsWith(QStringLiteral("|NOBODY"))) << asked.at(0).toStdString();
        IscTestDb made;
        // Attaching serves as the test of existence: it must succeed after an accepted login and
        // fail after a rejected one.
        const bool exists = made.attach(env.remote(path));
        EXPECT_EQ(exists, c.Accept);
        if (c.Accept) {
            EXPECT_TRUE(window->MessageTexts().isEmpty()) << window->MessageTexts().join(u'\n').toStdString();
            QList<QStringList> rows;
            // The owner of the table tells which login the statements after CREATE DATABASE ran
            // under. It has to be the user typed into the dialog and not NOBODY from the script.
            ASSERT_TRUE(made.query(QStringLiteral("select trim(rdb$owner_name) from rdb$relations "
                                                  "where rdb$relation_name = 'AFTER_CREATE'"),
                                   &rows));
            EXPECT_EQ(rows, (QList<QStringList>{{user}}));
            made.drop();
        } else {
            // The statement fails; nothing after it runs.
            ASSERT_EQ(window->MessageTexts().size(), 1);
            EXPECT_TRUE(window->MessageTexts().at(0).contains(QLatin1String(c.Message)))
                << window->MessageTexts().at(0).toStdString();
            EXPECT_EQ(MessageNumbers(window), QStringList{QStringLiteral("1")});
            // The CREATE TABLE that follows must not have run in the window's own database after
            // the new one failed to come about.
            EXPECT_EQ(Tables(scratch), QString());
        }
        window->SetClosingFlag(true);
        delete window;
    }
    scratch.Db.exec(QStringLiteral("drop user %1").arg(user));
}

// F9 leaves the explorer empty while the statements run (its fill would share their lock);
// when the run has ended it holds what a window that only parsed the text shows.
TEST_F(ScriptWindowLiveTest, TheExplorerFillsWhenTheRunHasEnded)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // The counting loop is there only to make the run last long enough to look at the explorer in
    // the middle of it.
    const QString script = QStringLiteral(
        "CREATE TABLE EXPLORED (A INTEGER);\nSET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 3000000) DO I = I + 1; END^\n"
        "SET TERM ; ^\nINSERT INTO EXPLORED VALUES (1);\nINSERT INTO EXPLORED VALUES (2);\n"
        "CREATE VIEW EXPLORED_V AS SELECT A FROM EXPLORED;\n");
    // The expected tree comes from a window that parses the same text without running it, so the
    // test does not spell out how the explorer words its nodes.
    TfmIBSQLScript* parsed = Open();
    parsed->frmEdit->SetText(script);
    QApplication::processEvents();
    parsed->StartParse(false);
    ASSERT_TRUE(WaitUntil([parsed] { return parsed->IsParsed() && parsed->ExplorerFilled(); }));
    QApplication::processEvents();
    const QStringList expected = ExplorerLines(parsed);
    // Guards the comparison at the end: two empty trees would be equal as well and prove nothing.
    ASSERT_GE(expected.size(), 5) << expected.join(u'\n').toStdString();
    parsed->SetClosingFlag(true);
    delete parsed;

    TScratchDb scratch(QStringLiteral("window_explorer"));
    ASSERT_TRUE(scratch.Ok);
    TfmIBSQLScript* window = OpenOn(scratch, script);
    window->aExecute->trigger();
    ASSERT_TRUE(window->IsRunning());
    int filledWhileRunning = 0;
    // The predicate doubles as a probe: at each poll it counts an explorer that has nodes while
    // the run is still going, and it ends the wait once the run is over.
    ASSERT_TRUE(WaitUntil([&] {
        if (window->IsRunning() && window->tlExplorer->Count() > 0)
            ++filledWhileRunning;
        return !window->IsRunning();
    }));
    EXPECT_EQ(filledWhileRunning, 0);
    EXPECT_FALSE(window->ErrorsSeen()) << window->MessageTexts().join(u'\n').toStdString();
    // The fill follows the end of the run, so it needs a wait of its own before the two trees are
    // compared.
    ASSERT_TRUE(WaitUntil([window] { return window->ExplorerFilled(); }));
    QApplication::processEvents();
    EXPECT_EQ(ExplorerLines(window), expected);
    EXPECT_EQ(scratch.Rows(QStringLiteral("select count(*) from EXPLORED")), QStringList{QStringLiteral("2")});
    window->SetClosingFlag(true);
    delete window;
}

// The two billion turns of the loop cannot end by themselves within the time allowed, so an early
// end has to come from the cancel. The table after the loop must not exist, which shows that the
// run did not go on with the next statement.
TEST_F(ScriptWindowLiveTest, CancelStopsALongRunWithinTheCancelBound)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const QString loop = QStringLiteral(
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END^\n"
        "SET TERM ; ^\nCREATE TABLE AFTER_LOOP (A INTEGER);\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("loop.sql"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(loop.toUtf8());
    }
    // The two ways of running end differently: from the editor the terminated statement is listed
    // as an error, from a file the summary says that the user interrupted the run and no message
    // is listed.
    const struct {
        bool FromFile;
        const char* Summary;
        int Messages;
    } cases[] = {{false, "Done with errors", 1}, {true, "Interrupted by user!", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FromFile);
        TScratchDb scratch(QStringLiteral("window_cancel"));
        ASSERT_TRUE(scratch.Ok);
        TfmIBSQLScript* window = OpenOn(scratch, c.FromFile ? QString() : loop);
        window->OnAskFileName = [&](QString& name, bool, const QString&) {
            name = file;
            return true;
        };
        // Triggering a checkable action flips it, so it goes from off to on with its handler run,
        // and is then set off again. The run starts with the result log unticked.
        window->aResults->setChecked(false);
        window->aResults->trigger();
        window->aResults->setChecked(false);
        if (c.FromFile)
            window->aExecuteFromFile->trigger();
        else
            window->aExecute->trigger();
        ASSERT_TRUE(window->IsRunning());
        // A condition that is never met turns WaitUntil into a pause of 1.5 seconds in which
        // events are still handled. It gives the loop time to be under way on the server.
        WaitUntil([] { return false; }, 1500);
        ASSERT_TRUE(window->IsRunning());
        Answers = {0};
        // Started before the action, so the measured time includes the question and its answer as
        // well as the stop.
        QElapsedTimer timer;
        timer.start();
        window->aCancelExecution->trigger();
        // The loop would run on for many seconds: the run ends with the cancel, within the
        // bound the program promises.
        ASSERT_TRUE(WaitRun(window, 60000));
        // This is the real limit on the cancel. The minute allowed in the wait before it only
        // keeps the test from hanging.
        EXPECT_LT(timer.elapsed(), test::ProcessEndBoundMs(2000));
        EXPECT_EQ(window->SummaryText(), QString::fromLatin1(c.Summary));
        ASSERT_EQ(window->tlMessages->Count(), c.Messages);
        if (c.Messages) {
            EXPECT_TRUE(window->MessageTexts().value(0).contains(QStringLiteral("The execution has been terminated.")))
                << window->MessageTexts().value(0).toStdString();
        }
        EXPECT_EQ(Tables(scratch), QString());
        // The server still answers on a connection of its own.
        EXPECT_EQ(scratch.Rows(QStringLiteral("select 1 from rdb$database")), QStringList{QStringLiteral("1")});
        window->SetClosingFlag(true);
        delete window;
    }
}

// The server stops answering during a long statement and Cancel cannot reach it: the window
// keeps answering, a while after the Cancel the run's attachment is aborted, and the run
// ends saying that the connection was lost and what it had committed, which the server holds.
TEST_F(ScriptWindowLiveTest, CancelOnASilentServerAbortsTheAttachmentAndSaysWhatWasCommitted)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TScratchDb scratch(QStringLiteral("window_silent_cancel"));
    ASSERT_TRUE(scratch.Ok);
    // Row 1 is committed and row 2 is left in the open transaction when the loop begins, so what
    // the table holds afterwards tells a commit from a rollback.
    const QString script = QStringLiteral(
        "CREATE TABLE KEPT (A INTEGER);\n"
        "INSERT INTO KEPT VALUES (1);\n"
        "COMMIT;\n"
        "INSERT INTO KEPT VALUES (2);\n"
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END^\n"
        "SET TERM ; ^\n");
    TfmIBSQLScript* window = Open();
    TIFDatabase* db = Register(QStringLiteral("SCRATCH"), scratch.Path);
    // Only the window's connection is led through the proxy. The scratch database keeps its direct
    // one, so it can still ask the server when the proxy has gone silent.
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    window->SetDatabase(db);
    window->frmEdit->SetText(script);
    QApplication::processEvents();
    window->aResults->setChecked(false);
    window->aExecute->trigger();
    ASSERT_TRUE(window->IsRunning());
    // The loop runs on the server once the statements before it were noticed.
    ASSERT_TRUE(WaitUntil([&] { return window->tlMessages->Count() > 0 || proxy.BytesUp() > 0; }, 60000));
    WaitUntil([] { return false; }, 1500);
    ASSERT_TRUE(window->IsRunning()) << window->SummaryText().toStdString();
    // The connections stay open but nothing passes any more. To the run this looks like a server
    // that is slow to answer and not like a closed connection.
    proxy.SetForwarding(false);
    int ticks = 0;
    QTimer ticker;
    // The ticker fires only while the GUI thread handles events. Three ticks at 100 ms each
    // therefore show that the window kept answering after the cancel.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    Answers = {0};
    window->aCancelExecution->trigger();
    // The cancel does not reach the server: the run waits, the window does not.
    WaitUntil([&] { return ticks >= 3 || !window->IsRunning(); }, 60000);
    // The run must still be waiting at this point; had it ended already, the cancel would have
    // reached the server after all.
    EXPECT_TRUE(window->IsRunning());
    EXPECT_GE(ticks, 3) << "the event loop stood still";
    // Generous: only a guard against a hang.
    ASSERT_TRUE(WaitRun(window, 60000)) << "the run did not end";
    ticker.stop();
    EXPECT_TRUE(window->ConnectionAborted());
    const QString summary = window->SummaryText();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("The connection to the server was lost"))) << summary.toStdString();
    // The three are CREATE TABLE, the first INSERT and the COMMIT itself. The second INSERT had
    // run too but is not counted, as no commit followed it.
    EXPECT_TRUE(summary.contains(QStringLiteral("The changes of the first 3 statements were committed")))
        << summary.toStdString();
    EXPECT_TRUE(window->MessageTexts().join(u'|').contains(QStringLiteral("The connection to the server was lost")))
        << window->MessageTexts().join(u'|').toStdString();
    // The server holds what was committed; the rest goes with the dead attachment.
    proxy.SetForwarding(true);
    // With its connections cut the server can notice that the client is gone, which it could not
    // while the proxy merely kept quiet.
    proxy.DropConnections();
    EXPECT_EQ(scratch.Rows(QStringLiteral("select a from kept order by a")), QStringList{QStringLiteral("1")});
    // Deleting rows from mon$attachments makes the server end those attachments. The abandoned
    // loop may still be running there and would keep the scratch database in use; the test's own
    // connection is left out by current_connection.
    scratch.Db.exec(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
    window->SetClosingFlag(true);
    delete window;
}

// The program ends without a user (a logout's SIGTERM) while the server stops answering
// during a run: the close aborts the run's attachment once the bounded wait for the cancel
// is over, the run ends, the window closes, and the server keeps only what was committed.
TEST_F(ScriptWindowLiveTest, QuitWithoutAUserOnASilentServerAbortsTheAttachmentAndCloses)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TScratchDb scratch(QStringLiteral("window_silent_quit"));
    ASSERT_TRUE(scratch.Ok);
    const QString script = QStringLiteral(
        "CREATE TABLE KEPT (A INTEGER);\n"
        "INSERT INTO KEPT VALUES (1);\n"
        "COMMIT;\n"
        "INSERT INTO KEPT VALUES (2);\n"
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END^\n"
        "SET TERM ; ^\n");
    // Set up like the silent cancel test: the window goes through the proxy, row 1 is committed,
    // row 2 is open, and the loop keeps the run busy.
    TfmIBSQLScript* window = Open();
    TIFDatabase* db = Register(QStringLiteral("SCRATCH"), scratch.Path);
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    window->SetDatabase(db);
    window->frmEdit->SetText(script);
    QApplication::processEvents();
    window->aResults->setChecked(false);
    window->aExecute->trigger();
    ASSERT_TRUE(window->IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return window->tlMessages->Count() > 0 || proxy.BytesUp() > 0; }, 60000));
    WaitUntil([] { return false; }, 1500);
    ASSERT_TRUE(window->IsRunning()) << window->SummaryText().toStdString();
    proxy.SetForwarding(false);
    SetQuittingWithoutUser(true);
    // The flag holds for the whole program, so the guard resets it on every way out, also when an
    // assertion ends the test early.
    const auto quit = qScopeGuard([] { SetQuittingWithoutUser(false); });
    // A QPointer turns null when its object is destroyed. With WA_DeleteOnClose set on the next
    // line, a null guard means that the window has closed and been deleted.
    QPointer<TfmIBSQLScript> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetClosingFlag(true);
    const bool closed = window->close();
    EXPECT_TRUE(closed) << "the run still waits for the silent server";
    // With no user present nobody could answer, so neither the cancel nor the unsaved text may
    // lead to a question.
    EXPECT_TRUE(Questions.isEmpty()) << Questions.join(u'|').toStdString();
    // Runs only when the close was refused: the proxy passes data again, so that the run can end
    // before the window is deleted by hand.
    if (!closed && guard) {
        proxy.SetForwarding(true);
        WaitRun(window, 20000);
        delete window;
    }
    ASSERT_TRUE(WaitUntil([&] { return !guard; }, 60000));
    proxy.SetForwarding(true);
    proxy.DropConnections();
    EXPECT_EQ(scratch.Rows(QStringLiteral("select a from kept order by a")), QStringList{QStringLiteral("1")});
    scratch.Db.exec(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
}

TEST_F(ScriptWindowLiveTest, ClosingDuringARunCancelsAndClosesFromTheEventLoop)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb scratch(QStringLiteral("window_close"));
    ASSERT_TRUE(scratch.Ok);
    TfmIBSQLScript* window = OpenOn(scratch, QStringLiteral(
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END^\n"));
    window->aExecute->trigger();
    WaitUntil([] { return false; }, 800);
    QPointer<TfmIBSQLScript> guard(window);
    // Index 0 confirms "Cancel execution?", index 1 declines "Save changes?". The answers are
    // taken in the order in which the questions come.
    Answers = {0, 1};
    // The close returns while the run still goes (it does not wait for it); the window goes
    // when the run has ended.
    window->close();
    // The window must still exist when close() has returned. It was not deleted under the running
    // batch, and only the later wait sees it go.
    ASSERT_TRUE(guard);
    EXPECT_TRUE(window->IsRunning());
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Cancel execution?")});
    ASSERT_TRUE(WaitUntil([&] { return !guard; }, 60000));
    // The unsaved text was asked for once the run had ended.
    EXPECT_EQ(Questions, (QStringList{QStringLiteral("Cancel execution?"), QStringLiteral("Save changes?")}));
}

namespace {

// Five INSERTs, one into a table that is not there, five more and a COMMIT; with named
// columns and texts, or values only.
QString ContinueScript(bool named)
{
    QString script;
    // Statement 6 of the eleven is the one that fails, so ten rows remain possible. Both places
    // marked %1 are filled by the one arg call: for 3 the values are (3, 'n3').
    for (int i = 1; i <= 11; ++i) {
        if (named)
            script += i == 6 ? QStringLiteral("INSERT INTO NOPE (A, S) VALUES (6, 'six');\n")
                             : QStringLiteral("INSERT INTO R (A, S) VALUES (%1, 'n%1');\n").arg(i);
        else
            script += i == 6 ? QStringLiteral("INSERT INTO NOPE VALUES (6, 'six');\n")
                             : QStringLiteral("INSERT INTO R VALUES (%1, 'n%1');\n").arg(i);
    }
    return script + QStringLiteral("COMMIT;\n");
}

// The search is case-sensitive and for plain text. "INSERT INTO R" does not match the failing
// "INSERT INTO NOPE", so the two kinds can be counted apart.
int Occurrences(const QString& text, const QString& part)
{
    return int(text.count(part));
}

} // namespace

// "Abort script on error" unticked: the failing INSERT is listed once and the statements
// after it run, from the editor and from a file; ticked, the run stops there and its
// transaction is rolled back.
TEST_F(ScriptWindowLiveTest, AFailingInsertAmongInsertsWithAndWithoutAborting)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    const struct {
        bool FromFile;
        bool Skip;
        bool Named;
        // The count of rows after the run: 10 when the error is skipped and the COMMIT is reached,
        // 0 when the run stops at statement 6 and the five INSERTs before it are rolled back.
        const char* Rows;
        const char* Number; // "Statement #" of the message
    } cases[] = {
        {false, true, false, "10", "6"},
        {true, true, false, "10", "6"},
        {false, true, true, "10", "6"},
        {true, true, true, "10", "6"},
        {false, false, false, "0", "6"},
        {true, false, true, "0", "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from file " << c.FromFile << ", skip " << c.Skip << ", named " << c.Named);
        const QString file = dir.filePath(QStringLiteral("continue.sql"));
        ASSERT_TRUE(WriteFile(file, ContinueScript(c.Named).toUtf8()));
        TScratchDb scratch(QStringLiteral("window_continue"));
        ASSERT_TRUE(scratch.Ok);
        ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create table R (A integer, S varchar(10))")));
        auto options = Options()->BatchOptions;
        options.setFlag(TBaseSQLScriptOptions::bsoSkipErroneous, c.Skip);
        Options()->BatchOptions = options;
        Informed.clear();
        // For a file run the editor stays empty, so the statements can only have come from the
        // file.
        TfmIBSQLScript* window = OpenOn(scratch, c.FromFile ? QString() : ContinueScript(c.Named));
        AnswerOpenWith(window, file);
        if (c.FromFile)
            window->aExecuteFromFile->trigger();
        else
            window->aExecute->trigger();
        ASSERT_TRUE(WaitRun(window));
        EXPECT_EQ(MessageNumbers(window), QStringList{QString::fromLatin1(c.Number)});
        EXPECT_TRUE(window->MessageTexts().value(0).contains(QStringLiteral("NOPE")))
            << window->MessageTexts().join(u'\n').toStdString();
        EXPECT_EQ(window->SummaryText(), QStringLiteral("Done with errors"));
        // A second attachment sees what was committed.
        EXPECT_EQ(scratch.Rows(QStringLiteral("select count(*) from R")), QStringList{QString::fromLatin1(c.Rows)});
        const QString log = window->frmRes->GetText();
        // Exactly one: the failing statement is logged, and it is not run a second time.
        EXPECT_EQ(Occurrences(log, QStringLiteral("INSERT INTO NOPE")), 1) << log.toStdString();
        // The text occurs only in the last INSERT, in the named form as well as the short one, so
        // it shows whether the run got past the error to the end.
        EXPECT_EQ(Occurrences(log, QStringLiteral("VALUES (11,")), c.Skip ? 1 : 0) << log.toStdString();
        EXPECT_EQ(Occurrences(log, QStringLiteral("COMMIT")), c.Skip ? 1 : 0) << log.toStdString();
        window->SetClosingFlag(true);
        delete window;
    }
}

namespace {

// Rows INSERTs into R with a COMMIT after every fifth of them.
QString ManyInserts(int rows)
{
    QString script;
    // About 32 characters a row: the longest line for 30000 rows has 30, which leaves room for the
    // five COMMIT lines as well.
    script.reserve(rows * 32);
    for (int i = 1; i <= rows; ++i) {
        script += QStringLiteral("INSERT INTO R VALUES (%1);\n").arg(i);
        // With 30000 rows a COMMIT follows rows 6000, 12000, 18000, 24000 and 30000. There must be
        // at least five rows, since a smaller count makes the divisor zero.
        if (i % (rows / 5) == 0)
            script += QStringLiteral("COMMIT;\n");
    }
    return script;
}

// The INSERTs of the result log, all of them and those before its last COMMIT.
void CountLoggedInserts(const QString& log, int& all, int& committed)
{
    all = Occurrences(log, QStringLiteral("INSERT INTO R"));
    // Everything after the last COMMIT in the log belongs to the transaction still open. With 7499
    // INSERTs logged and one COMMIT after the 6000th, all is 7499 and committed is 6000. A log
    // without a COMMIT gives 0 committed.
    const qsizetype last = log.lastIndexOf(QStringLiteral("COMMIT"));
    committed = last < 0 ? 0 : Occurrences(log.left(last), QStringLiteral("INSERT INTO R"));
}

} // namespace

// Cancel Execution in the middle of a long run: the run waits while "Cancel execution?" is
// open; OK stops it and rolls back its open transaction when "Rollback current transaction
// on abort" is on (else commits what ran), and the result log shows what the database
// holds; Cancel lets the run go on to its end.
TEST_F(ScriptWindowLiveTest, CancelExecutionHoldsTheRunWhileAskingAndEndsItAsTheOptionsSay)
{
    HARLOCK_REQUIRE_FB_SERVER();
    constexpr int kRows = 30000;
    const QString script = ManyInserts(kRows);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.sql"));
    ASSERT_TRUE(WriteFile(file, script.toUtf8()));
    const struct {
        const char* Name;
        bool FromFile;
        // Sets bsoRollbackOnError. On, the table must end with the rows before the last COMMIT;
        // off, with every INSERT that ran.
        bool Rollback;
        // The answer to "Cancel execution?": true stops the run, false lets it go on to all 30000
        // rows.
        bool Confirm;
        // The GUI thread gets to the run's report of the cancel only after the run has
        // waited for it with the stop set (a loaded machine).
        bool LateReport;
    } cases[] = {
        {"file, rollback on abort, OK", true, true, true, false},
        {"file, rollback off, OK", true, false, true, false},
        {"file, Cancel", true, true, false, false},
        {"editor, rollback on abort, OK", false, true, true, false},
        {"editor, rollback on abort, OK, the report taken late", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDb scratch(QStringLiteral("window_cancel_rows"));
        ASSERT_TRUE(scratch.Ok);
        ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create table R (A integer)")));
        auto options = Options()->BatchOptions;
        options.setFlag(TBaseSQLScriptOptions::bsoRollbackOnError, c.Rollback);
        Options()->BatchOptions = options;
        Informed.clear();
        TfmIBSQLScript* window = OpenOn(scratch, c.FromFile ? QString() : script);
        AnswerOpenWith(window, file);
        QStringList registerOffered;
        window->OnSelectDatabasesToRegister = [&](QStringList& aliases) {
            registerOffered << aliases;
            aliases.clear();
        };
        int64_t atQuestion = -1;
        int64_t held = -1;
        bool holding = false;
        bool endedWhileAsking = false;
        // Replaces the queued answers for this window, because the test has to look at the batch
        // thread while the question is open. It adds to Questions itself so that the check further
        // down still finds the text.
        window->OnAsk = [&](const QString& text, const QStringList& buttons) {
            Questions << text;
            // Other questions get their last button.
            if (text != QLatin1String("Cancel execution?"))
                return int(buttons.size()) - 1;
            // A user who takes a while to answer: what was under way when the question came
            // ends, the run holds before its next statement, and nothing more runs.
            TBatchThread* batch = window->BatchThread();
            // The count of executed statements can be compared only once the thread holds; before
            // that the statement under way could still raise it.
            holding = WaitUntil([&] { return batch->Held(); }, 60000);
            atQuestion = batch->Executed();
            // What ran reaches the window meanwhile; the run still holds.
            QCoreApplication::processEvents();
            // Checked again after the window has handled its events: neither the hold nor the
            // count may have changed, whatever those events did.
            holding = holding && batch->Held();
            held = batch->Executed();
            endedWhileAsking = !window->IsRunning() || !Informed.isEmpty();
            return c.Confirm ? 0 : 1;
        };
        Questions.clear();
        if (c.FromFile)
            window->aExecuteFromFile->trigger();
        else
            window->aExecute->trigger();
        ASSERT_TRUE(window->IsRunning());
        // Waits for a quarter of the rows, 7500 statements. That is past the first COMMIT, which
        // is statement 6001, so there are committed rows as well as open ones when the cancel
        // comes.
        ASSERT_TRUE(WaitUntil([&] {
            return !window->IsRunning() || (window->BatchThread() && window->BatchThread()->Executed() >= kRows / 4);
        }));
        ASSERT_TRUE(window->IsRunning()) << "the run ended before the cancel";
        window->aCancelExecution->trigger();
        if (c.LateReport) {
            // No event is handled until the run has seen its stop while its report waits.
            TBatchThread* batch = window->BatchThread();
            // The GUI thread sleeps here without handling events, so the report of the batch
            // thread has to wait. The loop ends when the thread has seen the stop, when it has
            // finished, or after a minute.
            QElapsedTimer bound;
            bound.start();
            while (!batch->StopSeenInCall() && !batch->isFinished() && bound.elapsed() < 60000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(batch->StopSeenInCall());
        }
        ASSERT_TRUE(WaitRun(window));
        EXPECT_TRUE(Questions.contains(QStringLiteral("Cancel execution?"))) << Questions.join(u'|').toStdString();
        // Nothing ran while the question was open.
        EXPECT_TRUE(holding) << "the run held before its next statement";
        EXPECT_GE(atQuestion, kRows / 4);
        // Two readings taken while the question was open; an increase would mean that a statement
        // ran behind the user's back.
        EXPECT_EQ(held, atQuestion);
        EXPECT_FALSE(endedWhileAsking);
        EXPECT_TRUE(registerOffered.isEmpty()) << registerOffered.join(u',').toStdString();
        const QStringList rows = scratch.Rows(QStringLiteral("select count(*) from R"));
        int all = 0;
        int committed = 0;
        const QString log = window->frmRes->GetText();
        CountLoggedInserts(log, all, committed);
        if (!c.Confirm) {
            EXPECT_EQ(window->SummaryText(), QStringLiteral("Done"));
            EXPECT_EQ(rows, QStringList{QString::number(kRows)});
            EXPECT_EQ(all, kRows);
        } else {
            // In a confirmed cancel the INSERTs and COMMITs in the log add up to the count held at
            // the question, and the table matches either all of the logged INSERTs or those before
            // the last COMMIT, as the rollback option says.
            EXPECT_EQ(window->SummaryText(),
                      c.FromFile ? QStringLiteral("Interrupted by user!") : QStringLiteral("Done with errors"));
            EXPECT_LT(all, kRows);
            // The log holds what ran up to the question, and nothing ran after it.
            EXPECT_EQ(all + Occurrences(log, QStringLiteral("COMMIT")), held);
            // The log and the database agree.
            EXPECT_EQ(rows, QStringList{QString::number(c.Rollback ? committed : all)})
                << all << " INSERTs logged, " << committed << " before the last COMMIT";
        }
        // The information box is checked for the file runs only; it repeats the summary.
        if (c.FromFile) {
            EXPECT_EQ(Informed, QStringList{c.Confirm ? QStringLiteral("Interrupted by user!") : QStringLiteral("Done")});
        }
        window->SetClosingFlag(true);
        delete window;
    }
}

// "Save results to text file?" is asked at the first run from a file of the window and
// remembered for its later runs, until the result log is switched off and on again.
TEST_F(ScriptWindowLiveTest, TheResultsFileQuestionIsAskedOnce)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb scratch(QStringLiteral("window_ask_once"));
    ASSERT_TRUE(scratch.Ok);
    ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create table R (A integer)")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.sql"));
    ASSERT_TRUE(WriteFile(file, "INSERT INTO R VALUES (1);\n"));
    TfmIBSQLScript* window = OpenOn(scratch, QString());
    AnswerOpenWith(window, file);
    const QString question = QStringLiteral("Save results to text file?");
    const struct {
        const char* Name;
        bool ToggleLog;
        // The total since the test began and not the count for this run: the second run adds no
        // question, the third adds one after the log was switched.
        int Asked;
    } runs[] = {{"first run", false, 1}, {"second run", false, 1}, {"result log off and on", true, 2}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        if (run.ToggleLog) {
            // The first trigger switches the log off and the second on again. The state is the
            // same as before, but the remembered answer is gone.
            window->aResults->trigger();
            window->aResults->trigger();
            ASSERT_TRUE(window->aResults->isChecked());
        }
        // Index 1 declines the results file. The answer is set for each run, also for the second,
        // where no question should take it.
        Answers = {1};
        window->aExecuteFromFile->trigger();
        ASSERT_TRUE(WaitRun(window));
        EXPECT_EQ(Questions.count(question), run.Asked) << Questions.join(u'|').toStdString();
    }
    // One row from each of the three runs, so a declined results file did not stop the run itself.
    EXPECT_EQ(scratch.Rows(QStringLiteral("select count(*) from R")), QStringList{QStringLiteral("3")});
    window->SetClosingFlag(true);
    delete window;
}

// A script that CONNECTs to a registered database, its server named with the default port
// the registration leaves out, runs there and offers nothing to register.
TEST_F(ScriptWindowLiveTest, AConnectToARegisteredDatabaseOffersNoRegistration)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TScratchDb scratch(QStringLiteral("window_connect_registered"));
    ASSERT_TRUE(scratch.Ok);
    // The script names the port, while the registration made by OpenOn sets none. The two have to
    // be recognised as the same server, or the database would be offered as a new one.
    TfmIBSQLScript* window = OpenOn(scratch, QStringLiteral("CONNECT '%1/3050:%2' USER '%3' PASSWORD '%4';\n"
                                                            "CREATE TABLE AFTER_CONNECT (A INTEGER);\n")
                                                 .arg(env.host, scratch.Path, env.user, env.password));
    QStringList offered;
    window->OnSelectDatabasesToRegister = [&](QStringList& aliases) {
        offered << aliases;
        aliases.clear();
    };
    window->aExecute->trigger();
    ASSERT_TRUE(WaitRun(window));
    EXPECT_TRUE(window->MessageTexts().isEmpty()) << window->MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(offered.isEmpty()) << offered.join(u',').toStdString();
    // The table is found in the scratch database, so the CONNECT really led to the registered one.
    EXPECT_EQ(Tables(scratch), QStringLiteral("AFTER_CONNECT"));
    window->SetClosingFlag(true);
    delete window;
}

// A log of several MB reaches the Results page in parts: every statement once, in order,
// separated as one block would be, and the failed statement's message after them.
TEST_F(ScriptWindowLiveTest, ALongResultLogKeepsEveryStatementInOrder)
{
    HARLOCK_REQUIRE_FB_SERVER();
    constexpr int kRows = 3000;
    // With the filler each line has about 330 characters, and 3000 of them make a script of
    // roughly a million characters.
    const QString filler(300, u'x');
    QString script;
    for (int i = 1; i <= kRows; ++i)
        script += QStringLiteral("INSERT INTO R VALUES (%1, '%2');\n").arg(i).arg(filler);
    script += QStringLiteral("INSERT INTO NOPE VALUES (1);\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.sql"));
    ASSERT_TRUE(WriteFile(file, script.toUtf8()));
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        TScratchDb scratch(QStringLiteral("window_long_log"));
        ASSERT_TRUE(scratch.Ok);
        ASSERT_TRUE(scratch.Db.exec(QStringLiteral("create table R (A integer, S varchar(400))")));
        TfmIBSQLScript* window = OpenOn(scratch, fromFile ? QString() : script);
        AnswerOpenWith(window, file);
        Answers = {1}; // Save results to text file? No
        if (fromFile)
            window->aExecuteFromFile->trigger();
        else
            window->aExecute->trigger();
        ASSERT_TRUE(WaitRun(window));
        // A blank line separates the entries of the log. The expected parts are the 3000 INSERTs,
        // the failing statement and its message, 3002 in all; a separator lost or doubled where
        // two pieces of the log meet would change that number.
        const QStringList parts = window->frmRes->GetText().split(QStringLiteral("\n\n"));
        ASSERT_EQ(parts.size(), kRows + 2);
        // The assertion ends the test at the first entry out of place, since one lost statement
        // would shift all those after it and repeat the failure for each.
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(parts.at(i).startsWith(QStringLiteral("INSERT INTO R VALUES (%1, '").arg(i + 1)))
                << i << ": " << parts.at(i).left(60).toStdString();
        EXPECT_TRUE(parts.at(kRows).startsWith(QStringLiteral("INSERT INTO NOPE"))) << parts.at(kRows).toStdString();
        // The message comes last and starts with a double quote, which tells it apart from the
        // statements in the log.
        EXPECT_TRUE(parts.at(kRows + 1).startsWith(u'"') && parts.at(kRows + 1).contains(QStringLiteral("NOPE")))
            << parts.at(kRows + 1).toStdString();
        window->SetClosingFlag(true);
        delete window;
    }
}
