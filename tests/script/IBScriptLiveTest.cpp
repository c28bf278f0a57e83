// The executor against the live server: each script is read back from the
// system tables or the data.
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/InsertLiterals.h"
#include "sqlparse/script/IBParser.h"
#include "tests/script/ScriptTestRun.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Uses the same separator as the rows and errors fields of TScriptCase, so results compare
// directly with the table.
QString Joined(const QStringList& list)
{
    return list.join(QStringLiteral(" / "));
}

// One script, the query that reads its effect back, and what both should give. An empty errors
// field means that the run must report nothing.
struct TScriptCase {
    const char* name;
    const char* script;
    const char* query;
    const char* rows;   // "|"-joined values, rows joined by " / "
    const char* errors; // messages joined by " / " (a message is matched by its start)
    // Used by the cases that leave it out. The one case that sets it drops bsoAutostart, so its
    // script has to open each transaction itself.
    TBaseScriptOptions options = bsoAutostart | bsoAutoConnect;
};

TEST(IBScriptLive, ScriptsLeaveTheirEffects)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // The expected rows are chosen to tell how far a script got. In the autostart case the value
    // is inserted as 1 in TX and raised in "tx 2", so 2 means that both named transactions were
    // made and committed. In the stopping case E exists and F does not, hence 1. In the CLIENT
    // case the refused CONNECT must not let CREATE TABLE fall through to the database that was
    // current before, hence 0.
    const TScriptCase cases[] = {
        {"SET TERM with a procedure",
         "SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END^\n"
         "SET TERM ; ^\nCOMMIT;",
         "select trim(rdb$procedure_name) from rdb$procedures where rdb$procedure_name = 'P'", "P",
         ""},
        {"a second SET TRANSACTION of one name",
         "SET TRANSACTION T1;\nSET TRANSACTION T1;", "select 1 from rdb$database",
         "1", "Transaction `T1` is already active"},
        {"an unnamed SET TRANSACTION while the default one is active",
         "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);\nSET TRANSACTION;",
         "select x from a", "1", "Default transaction is already active"},
        {"a COMMIT of an ended transaction",
         "SET TRANSACTION T2;\nCOMMIT TRANSACTION T2;\nCOMMIT TRANSACTION T2;",
         "select 1 from rdb$database", "1", "Transaction `T2` not found"},
        {"a data statement's transaction made under autostart",
         "CREATE TABLE N (X INTEGER);\nCOMMIT;\nINSERT TRANSACTION TX INTO N VALUES (1);\n"
         "COMMIT TRANSACTION TX;\nupdate transaction \"tx 2\" n set x = x + 1;\n"
         "COMMIT TRANSACTION \"tx 2\";",
         "select x from n", "2", ""},
        {"a data statement naming an unknown transaction without autostart",
         "SET TRANSACTION;\nCREATE TABLE N (X INTEGER);\nCOMMIT;\nSET TRANSACTION;\n"
         "INSERT TRANSACTION TX INTO N VALUES (1);",
         "select count(*) from n", "0", "Transaction `TX` not found", bsoAutoConnect},
        {"COMMENT ON",
         "CREATE TABLE C (X INTEGER);\nCOMMENT ON TABLE C IS 'the table';",
         "select rdb$description from rdb$relations where rdb$relation_name = 'C'", "the table",
         ""},
        {"an erroneous statement stops the run",
         "CREATE TABLE E (X INTEGER);\nCREATE TABLE ;\nCREATE TABLE F (X INTEGER);",
         "select count(*) from rdb$relations where rdb$relation_name in ('E', 'F')", "1", ""},
        {"a CLIENT that no host uses",
         "CONNECT 'localhost:/nowhere.fdb' CLIENT '/tmp/evil.so' USER 'SYSDBA' PASSWORD 'x';\n"
         "CREATE TABLE G (X INTEGER);",
         "select count(*) from rdb$relations where rdb$relation_name = 'G'", "0",
         "Client library '/tmp/evil.so' is not allowed"},
    };
    for (const TScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A database per case, because the cases reuse names such as N and one may leave tables
        // behind.
        TScratchDb db(QStringLiteral("script_case"));
        ASSERT_TRUE(db.Ok) << db.Db.error().toStdString();
        TScriptTestRun run(db.Path);
        run.Script.Options = c.options;
        run.RunText(QString::fromUtf8(c.script));
        EXPECT_EQ(Joined(db.Rows(QString::fromUtf8(c.query))).toStdString(), c.rows);
        // Without SkipEmptyParts, splitting an empty string gives one empty entry, and a case
        // without errors would then expect one message.
        const QStringList expected =
            QString::fromUtf8(c.errors).split(QStringLiteral(" / "), Qt::SkipEmptyParts);
        // The message for the syntax error is the server's own wording, so just the number of
        // errors is checked. QByteArray makes this a comparison of text and not of pointers.
        if (QByteArray(c.name) == "an erroneous statement stops the run") {
            EXPECT_EQ(run.Errors.size(), 1);
            continue;
        }
        // Has to stop the test on a mismatch, since the loop below indexes Errors by the length of
        // the expected list.
        ASSERT_EQ(run.Errors.size(), expected.size()) << Joined(run.Errors).toStdString();
        // The expected text may stand anywhere in the message, so words around it do not matter.
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(run.Errors.at(i).contains(expected.at(i))) << run.Errors.at(i).toStdString();
    }
}

TEST(IBScriptLive, AutoDDLOffAsksAtTheEndAndRollbackLeavesTheTableUncreated)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // Runs the same script twice, with the callback answering once for rollback and once for
    // commit.
    for (const bool commit : {false, true}) {
        TScratchDb db(QStringLiteral("script_autoddl"));
        ASSERT_TRUE(db.Ok);
        TScriptTestRun run(db.Path);
        // Starts with automatic commit of DDL switched on, so that it is the script's own SET
        // AUTODDL OFF that leaves the CREATE TABLE uncommitted at the end.
        run.Script.AdvOptions = ibsoAutoDDL;
        int asked = 0;
        QStringList names;
        // Called at the end of the run with the transactions that are still open. The reply goes
        // back through answer: true commits and the table exists afterwards, false rolls back and
        // it does not.
        run.Script.OnEndTransactions = [&](TIBScript*, const QList<TScriptOpenTransaction>& list,
                                           bool error, bool, bool autoCommit, bool& answer) {
            ++asked;
            for (const auto& entry : list)
                names << entry.Name;
            EXPECT_FALSE(error);
            EXPECT_FALSE(autoCommit);
            answer = commit;
        };
        run.RunText(QStringLiteral("SET AUTODDL OFF;\nCREATE TABLE U (X INTEGER);"));
        EXPECT_EQ(asked, 1);
        // A single entry with an empty name: the default transaction, in which the CREATE TABLE
        // ran.
        EXPECT_EQ(names, QStringList{QString()});
        EXPECT_EQ(Joined(db.Rows(QStringLiteral(
                      "select count(*) from rdb$relations where rdb$relation_name = 'U'"))),
                  commit ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST(IBScriptLive, CreateConnectAndDropDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TScratchDb home(QStringLiteral("script_home"));
    ASSERT_TRUE(home.Ok);
    // A login whose password holds a quote, for the prompt; users are the server's, so the
    // name is this process's own.
    const QString user = QStringLiteral("SCR79Q%1").arg(QCoreApplication::applicationPid());
    // The doubled quote is SQL's way of writing one quote. The callback below hands over the
    // password with a single quote, so the executor has to do any quoting itself. CREATE OR ALTER
    // also accepts a login left from an earlier process with the same number.
    ASSERT_TRUE(home.Db.exec(QStringLiteral("create or alter user %1 password 'pa''ss'").arg(user)))
        << home.Db.error().toStdString();
    // An ordinary login may not create databases without this grant.
    ASSERT_TRUE(home.Db.exec(QStringLiteral("grant create database to user %1").arg(user)));
    const QString withPassword = env.newDatabasePath(QStringLiteral("script_created"));
    const QString prompted = env.newDatabasePath(QStringLiteral("script_prompted"));
    TScriptTestRun run(home.Path);
    int prompts = 0;
    // Fills in the login for a statement that names none. Of the script's three statements that
    // open a database, just the second CREATE DATABASE lacks USER and PASSWORD, which is why one
    // prompt is expected.
    run.Script.OnAskLogin = [&](TScriptRunDatabase*, QString& login, QString& password) {
        ++prompts;
        login = user;
        password = QStringLiteral("pa'ss");
        return true;
    };
    // The script creates one database with the given login and a second one through the prompt,
    // goes back to the first and drops it. BACK_HOME then has to land in the second. The five
    // values are passed to a single arg call, which replaces them in one pass, so a percent sign
    // in a path or password is not taken for a placeholder.
    const QString script =
        QStringLiteral("CREATE DATABASE '%1:%2' USER '%3' PASSWORD '%4';\n"
                       "CREATE TABLE MADE (X INTEGER);\nCOMMIT;\n"
                       "CREATE DATABASE '%1:%5';\nCREATE TABLE PROMPTED (X INTEGER);\nCOMMIT;\n"
                       "CONNECT '%1:%2' USER '%3' PASSWORD '%4';\nDROP DATABASE;\n"
                       "CREATE TABLE BACK_HOME (X INTEGER);\n")
            .arg(env.host, withPassword, env.user, env.password, prompted);
    run.RunText(script);
    EXPECT_TRUE(run.Errors.isEmpty()) << Joined(run.Errors).toStdString();
    EXPECT_EQ(prompts, 1);
    // Dropped: the file is gone; the previous database (the prompted one) was current again.
    IscTestDb check;
    EXPECT_FALSE(check.attach(env.remote(withPassword)));
    ASSERT_EQ(run.Repository.Dropped().size(), 1);
    ASSERT_TRUE(check.attach(env.remote(prompted)));
    QList<QStringList> rows;
    ASSERT_TRUE(check.query(QStringLiteral("select trim(rdb$relation_name), trim(rdb$owner_name) "
                                           "from rdb$relations where rdb$system_flag = 0 "
                                           "order by 1"),
                            &rows));
    // MADE went away with the dropped database, so two tables remain, sorted by name. Their owner
    // shows that BACK_HOME too was created under the prompted login, although a CONNECT with
    // another login came in between.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (QStringList{QStringLiteral("BACK_HOME"), user}));
    EXPECT_EQ(rows.at(1), (QStringList{QStringLiteral("PROMPTED"), user}));
    // This database was made by the script and has no TScratchDb to look after it, so the test
    // drops it here.
    check.drop();
    // Logins belong to the server and would outlive the databases of this test.
    home.Db.exec(QStringLiteral("drop user %1").arg(user));
}

TEST(IBScriptLive, ConnectToAnUnregisteredHostStaysInThePrivateRepository)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    TScratchDb db(QStringLiteral("script_host"));
    ASSERT_TRUE(db.Ok);
    TScriptTestRun run(db.Path);
    TScriptRunHost registered;
    // Registered by name alone, with no port set. The CONNECT below names port 3050 explicitly,
    // and that has to give a host entry of its own instead of changing this one.
    registered.Name = env.host;
    run.Repository.AddRegisteredHost(registered);
    run.RunText(QStringLiteral("CONNECT '%1/3050:%2' USER '%3' PASSWORD '%4';\n"
                               "CREATE TABLE VIA_PORT (X INTEGER);")
                    .arg(env.host, db.Path, env.user, env.password));
    EXPECT_TRUE(run.Errors.isEmpty()) << Joined(run.Errors).toStdString();
    const TScriptRunHost* added = run.Repository.FindHost(env.host, 3050);
    // Stops the test before the pointer is used.
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->Registered);
    // The run's own database and the one CONNECT added, which stands last. Both lead to the same
    // file, so the table made over the second connection can be read through db.
    EXPECT_EQ(run.Repository.Databases().size(), 2u);
    EXPECT_TRUE(run.Repository.Databases().back()->AddedByScript);
    EXPECT_EQ(Joined(db.Rows(QStringLiteral(
                  "select count(*) from rdb$relations where rdb$relation_name = 'VIA_PORT'"))),
              QStringLiteral("1"));
}

// An error inside an included file has to end the including script as well, and the settings
// changed in the included file must still be put back.
TEST(IBScriptLive, InputRunsAFileAndRestoresTheState)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb db(QStringLiteral("script_input"));
    ASSERT_TRUE(db.Ok);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The assertion returns from the lambda and not from the test, so a file that could not be
    // written shows up again where it is needed.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Relative names are found beside the including file.
    write(QStringLiteral("sub/inner.sql"),
          "SET AUTODDL OFF;\nSET NAMES WIN1252;\nCREATE TABLE IN1 (X INTEGER);\n"
          "INSERT INTO NOWHERE VALUES (1);\nCREATE TABLE IN2 (X INTEGER);\n");
    write(QStringLiteral("main.sql"), "INPUT 'sub/inner.sql';\nCREATE TABLE AFTER_INPUT (X INTEGER);\n");
    // Creates a table before it includes itself, so that the table count at the end shows how
    // often the file was run.
    write(QStringLiteral("self.sql"), "CREATE TABLE SELF1 (X INTEGER);\nINPUT 'self.sql';\n");
    TScriptTestRun run(db.Path);
    QStringList logged;
    run.Script.OnLogText = [&](const QString& text) { logged << text; };
    QFile main(dir.filePath(QStringLiteral("main.sql")));
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    // Relative INPUT names are resolved against this path, so it is set before the run.
    run.Script.SetScriptFile(main.fileName());
    run.Script.Run(&main, nullptr);
    ASSERT_EQ(run.Errors.size(), 1);
    EXPECT_TRUE(run.Errors.at(0).contains(QLatin1String("NOWHERE"))) << run.Errors.at(0).toStdString();
    // The log names the included file by its full path in the platform's notation, not as the
    // script wrote it.
    EXPECT_EQ(logged, QStringList{QStringLiteral("INPUT ") +
                                  QDir::toNativeSeparators(dir.filePath(QStringLiteral("sub/inner.sql")))});
    // IN1 came before the failing INSERT. IN2 would mean that the inner file went on after the
    // error, AFTER_INPUT that the outer one did.
    EXPECT_EQ(Joined(db.Rows(QStringLiteral(
                  "select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0"))),
              QStringLiteral("IN1"));
    // The inner file switched AUTODDL off and set a character set. Both are back to their former
    // state although the file ended with an error.
    EXPECT_TRUE(run.Script.AdvOptions & ibsoAutoDDL);
    EXPECT_TRUE(run.Script.ScriptCharsetName().isEmpty());

    // A missing file and a file that reads itself: a clear message, nothing more runs.
    for (const char* text : {"INPUT 'missing.sql';\nCREATE TABLE NOT_RUN (X INTEGER);\n",
                             "INPUT 'self.sql';\nCREATE TABLE NOT_RUN (X INTEGER);\n"}) {
        TScriptTestRun again(db.Path);
        // This text comes from memory and has no folder, so main.sql is named just to say where
        // relative names are looked up.
        again.Script.SetScriptFile(dir.filePath(QStringLiteral("main.sql")));
        again.RunText(QString::fromUtf8(text));
        ASSERT_EQ(again.Errors.size(), 1) << Joined(again.Errors).toStdString();
        // Both causes share this beginning; what follows it is left open.
        EXPECT_TRUE(again.Errors.at(0).startsWith(
            QLatin1String("Input statement was interrupted with error: ")))
            << again.Errors.at(0).toStdString();
    }
    // The one table is SELF1: self.sql ran once up to its own INPUT, which was refused. NOT_RUN is
    // missing after both scripts.
    EXPECT_EQ(Joined(db.Rows(QStringLiteral("select count(*) from rdb$relations where "
                                            "rdb$relation_name in ('NOT_RUN', 'SELF1')"))),
              QStringLiteral("1"));
}

TEST(IBScriptLive, ABinaryFileGivesOneMessageAndRunsNothing)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb db(QStringLiteral("script_binary"));
    ASSERT_TRUE(db.Ok);
    QByteArray bytes;
    // A fixed pattern, so each run sees the same bytes: 13, 252, 235 and so on. 7919 is odd, so
    // 256 steps in a row go through all byte values, zero and the semicolon included.
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 7919 + 13) % 256);
    // A well-formed statement after a terminator on its own line. It would run if the executor
    // picked up again behind the unreadable part.
    bytes += "\n;\nCREATE TABLE AFTER_BINARY (X INTEGER);\n";
    TScriptTestRun run(db.Path);
    // QBuffer works on the array itself without a copy, so bytes is complete before this line and
    // lives until the run is over.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    run.Script.Run(&buffer, nullptr);
    // The semicolons among the bytes could split them into several bad statements, but the user is
    // to get one message.
    ASSERT_EQ(run.Errors.size(), 1) << Joined(run.Errors).toStdString();
    EXPECT_FALSE(run.Errors.at(0).trimmed().isEmpty());
    // The difference counts the statements that succeeded, so the check holds whether or not the
    // rejected input was counted as executed.
    EXPECT_EQ(run.Executed - run.Failed, 0);
    EXPECT_EQ(Joined(db.Rows(QStringLiteral(
                  "select count(*) from rdb$relations where rdb$relation_name = 'AFTER_BINARY'"))),
              QStringLiteral("0"));
}

TEST(IBScriptLive, UsersReachTheSecurityDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb db(QStringLiteral("script_users"));
    ASSERT_TRUE(db.Ok);
    // Users are the server's: the name is this process's own.
    const QString user = QStringLiteral("SCR79U%1").arg(QCoreApplication::applicationPid());
    TScriptTestRun run(db.Path);
    // Firebird carries out user management at commit, so the COMMIT makes the login exist before
    // ALTER USER changes it. The second statement sets just the last name, so reading both names
    // back shows that each statement took effect and the first name was kept.
    run.RunText(QStringLiteral("CREATE USER %1 PASSWORD 'secret' FIRSTNAME 'Ann';\nCOMMIT;\n"
                               "ALTER USER %1 SET LASTNAME 'Lee';")
                    .arg(user));
    EXPECT_TRUE(run.Errors.isEmpty()) << Joined(run.Errors).toStdString();
    EXPECT_EQ(Joined(db.Rows(QStringLiteral("select trim(sec$first_name), trim(sec$last_name) from "
                                            "sec$users where sec$user_name = '%1'")
                                 .arg(user))),
              QStringLiteral("Ann|Lee"));
    // Tests DROP USER and also tidies up, since the login would otherwise stay on the server after
    // the scratch database is gone.
    TScriptTestRun drop(db.Path);
    drop.RunText(QStringLiteral("DROP USER %1;").arg(user));
    EXPECT_EQ(Joined(db.Rows(QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'")
                                 .arg(user))),
              QStringLiteral("0"));
}

TEST(IBScriptLive, CursorAndExpandedBlockKindsMakeNoServerCall)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb db(QStringLiteral("script_nocall"));
    ASSERT_TRUE(db.Ok);
    TIBParser parser;
    parser.ClientDirectives = true;
    parser.ParseText(QStringLiteral("SELECT 1 FROM RDB$DATABASE;\nSELECT 2 FROM RDB$DATABASE;\n"
                                    "SELECT 3 FROM RDB$DATABASE;\nSELECT 4 FROM RDB$DATABASE;\n"),
                     nullptr);
    // The loop below reaches for statements 0 to 3, so the test must not go on with fewer.
    ASSERT_EQ(parser.GetStatementCount(), 4);
    const int kinds[] = {161, 168, 170, 171};
    // Just the kind is replaced. The text stays a valid SELECT that the server would accept, so a
    // run without server calls shows that the kind alone decided it.
    for (int i = 0; i < 4; ++i)
        parser.GetIFStatement(i)->Kind = uint8_t(kinds[i]);
    TScriptTestRun run(db.Path);
    run.Script.Parser = &parser;
    run.Script.RunParsed(-1, 0, TBaseScript::rmAll, nullptr);
    EXPECT_TRUE(run.Errors.isEmpty()) << Joined(run.Errors).toStdString();
    // Statements that are passed over still count as executed.
    EXPECT_EQ(run.Executed, 4);
    EXPECT_EQ(run.Script.ServerCalls(), 0);
    // With nothing to send, the run does not even open its connection.
    EXPECT_FALSE(run.Database->Connected());
}

// Needs no server: it checks which statements ParseLiteralInsert takes apart and which it turns
// down.
TEST(InsertLiterals, ShapesAndRefusals)
{
    // Accepted cases show how the parts are normalised. An unquoted t becomes T while a quoted "b
    // c" keeps its case, a doubled quote becomes one, TRUE and FALSE come out in capitals, NULL
    // has an empty text, and a missing column list gives no columns. Refused are expressions,
    // exponents, parameters, character set prefixes, RETURNING, and a count of values that differs
    // from the columns. The 19-digit number is refused too, although it would fit a signed 64-bit
    // integer.
    const struct {
        const char* text;
        bool literal;
        const char* table;
        const char* columns;
        const char* values;
    } cases[] = {
        {"INSERT INTO t (a, \"b c\") VALUES (-1.50, 'it''s')", true, "T", "A,b c", "-1.50,it's"},
        {"insert into T values (NULL, true, FALSE, 7) /* note */", true, "T", "", ",TRUE,FALSE,7"},
        {"INSERT INTO T (A) VALUES (1e3)", false, "", "", ""},
        {"INSERT INTO T (A) VALUES (1 + 2)", false, "", "", ""},
        {"INSERT INTO T (A) VALUES (?)", false, "", "", ""},
        {"INSERT INTO T (A) VALUES (_UTF8 'x')", false, "", "", ""},
        {"INSERT INTO T (A) VALUES (1) RETURNING A", false, "", "", ""},
        {"INSERT INTO T (A, B) VALUES (1)", false, "", "", ""},
        {"INSERT INTO T (A) VALUES (1234567890123456789)", false, "", "", ""},
        {"INSERT INTO T (A) SELECT 1 FROM RDB$DATABASE", false, "", "", ""},
        // Only the server's blanks pass between tokens; an open comment is no end.
        {"INSERT\tINTO T\r\nVALUES (1) -- note", true, "T", "", "1"},
        {"INSERT\u00A0INTO T VALUES (1)", false, "", "", ""},
        {"INSERT INTO T\u2028VALUES (1)", false, "", "", ""},
        {"INSERT INTO T VALUES\f(1)", false, "", "", ""},
        {"INSERT INTO T VALUES (1)\v", false, "", "", ""},
        {"INSERT INTO T VALUES (1) /* open", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each case, so nothing from the previous statement can satisfy the
        // checks.
        TLiteralInsert insert;
        ASSERT_EQ(ParseLiteralInsert(QString::fromUtf8(c.text), insert), c.literal);
        // For a refused statement just the return value matters; what insert holds then is not
        // checked.
        if (!c.literal)
            continue;
        EXPECT_EQ(insert.Table.toStdString(), c.table);
        EXPECT_EQ(insert.Columns.join(u',').toStdString(), c.columns);
        QStringList values;
        // Compares the text of the values alone, so a NULL shows up as nothing between two commas.
        for (const auto& v : insert.Values)
            values << v.Text;
        EXPECT_EQ(values.join(u',').toStdString(), c.values);
    }
}

} // namespace
