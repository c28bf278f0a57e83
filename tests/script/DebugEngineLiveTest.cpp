// The debugger engine stepping real procedures and a trigger on the server: values after
// chosen steps, Results equal to the server's rows, recursion, handlers, cursors, Reset.
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "script/debug/DebugEngine.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/Sanitizers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a QString as quoted text in failure messages. gtest finds PrintTo by
// argument-dependent lookup, so it has to stand in the global namespace, where QString lives, and
// not in the anonymous namespace below.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace harlock;
using namespace harlock::test;

namespace {

// Kept apart from the schema because it is used twice: the server creates the trigger from it, and
// the trigger test hands the same text to the engine.
const char* const TriggerSource =
    "CREATE TRIGGER DBG_BIU FOR DBG_T ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
    "BEGIN\n"
    "  IF (INSERTING) THEN\n"
    "  BEGIN\n"
    "    IF (NEW.ID IS NULL) THEN\n"
    "      NEW.ID = GEN_ID(DBG_G, 1);\n"
    "    NEW.NAME = UPPER(NEW.NAME);\n"
    "  END\n"
    "  IF (UPDATING) THEN\n"
    "  BEGIN\n"
    "    IF (NEW.QTY IS NULL) THEN\n"
    "      NEW.QTY = 0;\n"
    "  END\n"
    "END";

// Run in this order, one statement at a time. Exceptions, tables and called procedures come before
// the procedures that use them. The trigger exists before the three inserts, but they give their
// own IDs, so the generator stays at 100, and its insert branch ignores QTY, so row 2 keeps a null
// QTY. Several tests rely on these rows: QTY sums to 4, and ID 1 is taken.
const char* const Schema[] = {
    "CREATE EXCEPTION DBG_E 'limit passed'",
    "CREATE TABLE DBG_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER)",
    "CREATE GENERATOR DBG_G",
    "SET GENERATOR DBG_G TO 100",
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
    "CREATE PROCEDURE DBG_ROWS RETURNS (ID INTEGER, NAME VARCHAR(20), QTY INTEGER) AS\n"
    "DECLARE VARIABLE C2 CURSOR FOR (SELECT ID, NAME FROM DBG_T WHERE ID > 1);\n"
    "BEGIN\n"
    "  FOR SELECT ID, NAME, QTY FROM DBG_T INTO :ID, :NAME, :QTY AS CURSOR C DO\n"
    "  BEGIN\n"
    "    UPDATE DBG_T SET QTY = COALESCE(QTY, 0) + 10 WHERE CURRENT OF C;\n"
    "    QTY = COALESCE(QTY, 0) + 10;\n"
    "    SUSPEND;\n"
    "  END\n"
    "  OPEN C2;\n"
    "  FETCH C2 INTO :ID, :NAME;\n"
    "  FETCH C2 INTO :ID, :NAME;\n"
    "  QTY = ROW_COUNT;\n"
    "  SUSPEND;\n"
    "  CLOSE C2;\n"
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
    "CREATE PROCEDURE DBG_THROW (N INTEGER, LIMIT INTEGER) RETURNS (S BIGINT) AS\n"
    "BEGIN\n"
    "  S = N * N;\n"
    "  IF (S > LIMIT) THEN\n"
    "    EXCEPTION DBG_E;\n"
    "END",
    "CREATE PROCEDURE DBG_CALLER (N INTEGER, LIMIT INTEGER) RETURNS (R VARCHAR(20), S BIGINT) AS\n"
    "BEGIN\n"
    "  R = 'none';\n"
    "  EXECUTE PROCEDURE DBG_THROW(:N, :LIMIT) RETURNING_VALUES :S;\n"
    "  R = 'done';\n"
    "  WHEN EXCEPTION DBG_E DO\n"
    "    R = 'caught';\n"
    "END",
    "CREATE PROCEDURE DBG_DUP (K INTEGER) RETURNS (R1 INTEGER, R2 INTEGER) AS\n"
    "BEGIN\n"
    "  R1 = 0;\n"
    "  R2 = 0;\n"
    "  BEGIN\n"
    "    INSERT INTO DBG_T (ID, NAME) VALUES (:K, 'X');\n"
    "    WHEN SQLCODE -803 DO\n"
    "      R1 = 1;\n"
    "  END\n"
    "  BEGIN\n"
    "    INSERT INTO DBG_T (ID, NAME) VALUES (:K, 'Y');\n"
    "    WHEN GDSCODE unique_key_violation DO\n"
    "      R2 = SQLCODE;\n"
    "  END\n"
    "END",
    "CREATE PROCEDURE DBG_BLOB (T BLOB SUB_TYPE 1) RETURNS (L INTEGER) AS\n"
    "BEGIN\n"
    "  L = CHAR_LENGTH(T);\n"
    "END",
    "CREATE PROCEDURE DBG_BLOB_LEN (T BLOB SUB_TYPE 1) RETURNS (L INTEGER) AS\n"
    "BEGIN\n"
    "  L = CHAR_LENGTH(T);\n"
    "END",
    "CREATE PROCEDURE DBG_BLOB_CALLER RETURNS (L INTEGER) AS\n"
    "DECLARE VARIABLE B BLOB SUB_TYPE 1;\n"
    "BEGIN\n"
    "  B = 'it''s' || ASCII_CHAR(10) || 'two';\n"
    "  EXECUTE PROCEDURE DBG_BLOB_LEN(:B) RETURNING_VALUES :L;\n"
    "END",
    TriggerSource,
    "INSERT INTO DBG_T (ID, NAME, QTY) VALUES (1, 'ONE', 1)",
    "INSERT INTO DBG_T (ID, NAME, QTY) VALUES (2, 'TWO', NULL)",
    "INSERT INTO DBG_T (ID, NAME, QTY) VALUES (3, 'THREE', 3)",
};

// Points the registry at a temporary directory for the life of the object and puts the former
// setting back at the end.
struct TStore {
    QTemporaryDir Dir;
    // Read by its member initializer, which runs before the constructor body overwrites the
    // variable.
    QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
    TStore() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
    ~TStore() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
};

// Creating the database is costly, so the whole suite shares one database and one connection,
// while each test gets an engine of its own. Tests stay independent because their table changes
// are made in transactions that are rolled back, not committed to the shared database.
class DebugEngineLive : public ::testing::Test {
protected:
    // Problems are kept in setupError instead of being asserted here, and SetUp then fails each
    // test with that text. Without a server the function returns at once and the static pointers
    // stay null.
    static void SetUpTestSuite()
    {
        if (!FbTestEnv::get().available())
            return;
        const FbTestEnv& env = FbTestEnv::get();
        store = new TStore;
        server = new TIFServer;
        factory = new TIBClassFactory;
        installer = new TServerKindInstaller(server, factory);
        path = env.newDatabasePath(QStringLiteral("dbg_engine"));
        IscTestDb admin;
        if (!admin.create(env.remote(path))) {
            setupError = admin.error();
            return;
        }
        // Stops at the first statement that fails and keeps its SQL beside the server's message,
        // since later statements may depend on it.
        for (const char* sql : Schema)
            if (!admin.exec(QString::fromUtf8(sql))) {
                setupError = QString::fromUtf8(sql) + QLatin1Char(' ') + admin.error();
                return;
            }
        admin.detach();
        // The schema is built over a plain admin attachment; from here on the tests use the
        // application's own database object.
        db = CreateMetaObject<TIFDatabase>(nullptr);
        db->SetAlias("dbg_engine");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        if (!db->Connect())
            setupError = QStringLiteral("connect failed");
    }
    // Also has to cope with a setup that stopped halfway: db and path are tested first, and
    // deleting a null pointer does nothing. The connection is closed before the drop, because the
    // server refuses to drop a database that another attachment is using. The installer goes
    // before the factory and server it was given.
    static void TearDownTestSuite()
    {
        if (db) {
            db->Disconnect();
            delete db;
            db = nullptr;
        }
        IscTestDb admin;
        if (!path.isEmpty() && admin.attach(FbTestEnv::get().remote(path)))
            admin.drop();
        delete installer;
        delete factory;
        delete server;
        delete store;
    }
    void SetUp() override
    {
        // Comes before the check of setupError, as the suite setup does nothing when there is no
        // server.
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
        engine.SetDatabase(db);
    }
    // Reset ends the debug transaction, so that neither its row changes nor its locks reach the
    // next test.
    void TearDown() override { engine.Reset(); }

    // The server's rows of a select, in a transaction of its own rolled back afterwards.
    QList<QStringList> ServerRows(const QString& sql)
    {
        // A separate transaction sees only committed data, so uncommitted work of the engine stays
        // invisible here. The select may itself write, as DBG_ROWS updates the table, which is why
        // the transaction is not read-only and is rolled back below.
        TFIBTransaction transaction;
        transaction.SetDefaultDatabase(db->GetFIBDatabase());
        // With nowait a row locked by the engine's transaction gives an error at once instead of
        // blocking the test. Callers that select from DBG_ROWS therefore reset the engine first.
        transaction.SetTRParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
        TFIBQuery query;
        query.SetDatabase(db->GetFIBDatabase());
        query.SetTransaction(&transaction);
        query.SetSQLText(sql);
        QList<QStringList> rows;
        try {
            transaction.StartTransaction();
            query.ExecQuery();
            while (!query.Eof()) {
                QStringList row;
                for (int i = 0; i < query.FieldCount(); ++i)
                    row << query.Fields(i).AsString().trimmed();
                rows << row;
                query.Next();
            }
            query.Close();
        } catch (const std::exception& e) {
            // Recorded as a test failure without throwing on, so the rollback below still runs and
            // the rows read so far are returned.
            ADD_FAILURE() << e.what();
        }
        if (transaction.Active())
            transaction.Rollback();
        return rows;
    }
    // The engine's Results without the row number, values as the server writes them.
    QList<QStringList> EngineRows()
    {
        QList<QStringList> rows;
        // Taken by value on purpose: the row is edited below and the engine's own Results must
        // stay as they are.
        for (QStringList row : engine.Results()) {
            row.removeFirst();
            for (QString& v : row) {
                // A null becomes an empty string, and a quoted value loses its outer quotes: 'ok'
                // has four characters, so mid(1, 2) leaves ok. Numbers pass through unchanged.
                if (v == QLatin1String("< NULL >"))
                    v = QString();
                else if (v.startsWith(QLatin1Char('\'')))
                    v = v.mid(1, v.size() - 2);
            }
            rows << row;
        }
        return rows;
    }
    // Gives the value as the debugger formats it, strings in quotes and null as "< NULL >". An
    // unknown name gives "<missing>", so a comparison fails with a readable text instead of a null
    // pointer being followed.
    QString Text(const QString& name)
    {
        TVarInfo* v = engine.Variable(name);
        return v ? FormatVariableValue(*v, engine.Format) : QStringLiteral("<missing>");
    }
    // Cuts the current statement out of the source of the activation on top of the stack. StartPos
    // counts from 1 and mid() from 0, hence the minus one. simplified() joins a statement written
    // over several lines into one, and the result is empty when no statement is current.
    QString StatementText()
    {
        TStatement* s = engine.CurrentStatement();
        if (!s)
            return QString();
        return engine.Top()
            ->Object->ParserContext->Text()
            .mid(s->StartPos - 1, s->Length)
            .simplified();
    }

    // Plain pointers, so that TearDownTestSuite decides when and in which order they are
    // destroyed.
    static inline TStore* store = nullptr;
    static inline TIFServer* server = nullptr;
    static inline TIBClassFactory* factory = nullptr;
    static inline TServerKindInstaller* installer = nullptr;
    static inline TIFDatabase* db = nullptr;
    static inline QString path;
    static inline QString setupError;
    TDebugEngine engine;
};

TEST_F(DebugEngineLive, StatementsAndValuesAfterChosenSteps)
{
    engine.StartProcedure(QStringLiteral("DBG_SUM"), {{"N", 5}, {"LIMIT", 100}});
    struct TCase {
        // Counted from the start of the run, not from the case before, so the cases have to stay
        // in ascending order. At 14 the second pass has reached SUSPEND with J = 2 and S = 1 + 4 =
        // 5.
        int Steps; // taken before the check
        const char* Next;
        const char* J;
        const char* S;
        const char* I;
    } cases[] = {
        {0, "J INTEGER = 0", "< NULL >", "< NULL >", "< NULL >"},
        {1, "S = 0;", "0", "< NULL >", "< NULL >"},
        {3, "WHILE (J < N) DO", "0", "0", "< NULL >"},
        {4, "J = J + 1;", "0", "0", "< NULL >"},
        {7, "IF (S > LIMIT) THEN", "1", "1", "1"},
        {8, "SUSPEND;", "1", "1", "1"},
        {9, "WHILE (J < N) DO", "1", "1", "1"},
        {14, "SUSPEND;", "2", "5", "2"},
    };
    int taken = 0;
    for (const TCase& c : cases) {
        // taken is kept across the cases, so only the difference is stepped: from 9 to 14 that is
        // five steps.
        for (; taken < c.Steps; ++taken)
            ASSERT_TRUE(engine.Step()) << engine.LastFailure().Message.toStdString();
        SCOPED_TRACE(c.Steps);
        EXPECT_TRUE(StatementText().contains(QString::fromUtf8(c.Next)))
            << StatementText().toStdString();
        EXPECT_EQ(Text("J"), QString::fromUtf8(c.J));
        EXPECT_EQ(Text("S"), QString::fromUtf8(c.S));
        EXPECT_EQ(Text("I"), QString::fromUtf8(c.I));
    }
    // The last step taken evaluated the IF condition. Its report has to hold the statement sent to
    // the server, the plan and the execution time.
    EXPECT_TRUE(engine.LastStatement().startsWith(QStringLiteral("/* Statement:")));
    EXPECT_TRUE(engine.LastStatement().contains(QStringLiteral("FROM RDB$DATABASE")));
    EXPECT_TRUE(engine.LastStatement().contains(QStringLiteral("PLAN (RDB$DATABASE NATURAL)")))
        << engine.LastStatement().toStdString();
    EXPECT_TRUE(engine.LastStatement().contains(QStringLiteral("Execution time: ")));
}

// A is left out and takes its default, so R = 40 + 2. B is given and overrides the default 'x', so
// T doubles "yz".
TEST_F(DebugEngineLive, InputsTakeTheirDefaults)
{
    engine.Start(QStringLiteral("DEFAULTS"),
                 QStringLiteral("CREATE PROCEDURE DEFAULTS (A INTEGER = 40, B VARCHAR(5) = 'x') "
                                "RETURNS (R INTEGER, T VARCHAR(10)) AS\n"
                                "BEGIN\n  R = A + 2;\n  T = B || B;\nEND"),
                 dokProcedure, {{"B", "yz"}});
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    EXPECT_EQ(Text(QStringLiteral("R")), QStringLiteral("42"));
    EXPECT_EQ(Text(QStringLiteral("T")), QStringLiteral("'yzyz'"));
}

// Checks that the scale survives each assignment: 12.25 * 2 gives 24.500 in V, adding 0.5 gives
// 25.000, and T with two decimals shows 25.00. A comes in as a string and must still be treated as
// a decimal.
TEST_F(DebugEngineLive, ScaledNumbersKeepTheirDeclaredTypes)
{
    engine.Start(QStringLiteral("SCALED"),
                 QStringLiteral("CREATE PROCEDURE SCALED (A DECIMAL(12, 2)) "
                                "RETURNS (T DECIMAL(12, 2), N NUMERIC(4, 1)) AS\n"
                                "DECLARE VARIABLE V NUMERIC(9, 3);\n"
                                "BEGIN\n  V = A * 2;\n  T = V + 0.5;\n  N = 1.5;\nEND"),
                 dokProcedure, {{"A", "12.25"}});
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    EXPECT_EQ(Text(QStringLiteral("T")), QStringLiteral("25.00"));
    EXPECT_EQ(Text(QStringLiteral("N")), QStringLiteral("1.5"));
    QStringList types;
    for (const char* name : {"A", "T", "V"})
        if (const TVarInfo* v = engine.Variable(QString::fromLatin1(name)))
            types << GetVariableTypeText(*v, 3);
    EXPECT_EQ(types, (QStringList{"DECIMAL(12, 2)", "DECIMAL(12, 2)", "NUMERIC(9, 3)"}));
}

// The server's own run is the reference. With N = 5 the sums are 1, 5, 14, 30 and 55, so the limit
// is not reached. With N = 20 the seventh pass gives 140, which is over 100, and the handler adds
// a last row with NOTE = 'limit'. DBG_ROWS covers a positioned update and an explicit cursor.
TEST_F(DebugEngineLive, ResultsEqualTheServersRows)
{
    struct TCase {
        const char* Name;
        QVariantMap Inputs;
        const char* Select;
    } cases[] = {
        {"DBG_SUM", {{"N", 5}, {"LIMIT", 100}}, "SELECT * FROM DBG_SUM(5, 100)"},
        {"DBG_SUM", {{"N", 20}, {"LIMIT", 100}}, "SELECT * FROM DBG_SUM(20, 100)"},
        {"DBG_ROWS", {}, "SELECT * FROM DBG_ROWS"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Select);
        engine.Reset();
        engine.StartProcedure(QString::fromUtf8(c.Name), c.Inputs);
        engine.RunToEnd();
        ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
        EXPECT_TRUE(engine.Finished());
        // The rows are copied before Reset, and Reset comes before the server's run: DBG_ROWS
        // updates the same table rows there, and a debug transaction still holding them would make
        // the nowait transaction fail.
        const QList<QStringList> rows = EngineRows();
        engine.Reset();
        const QList<QStringList> expected = ServerRows(QString::fromUtf8(c.Select));
        // Without this check two empty results would count as equal.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rows, expected);
    }
}

// Each recursive call must get variables of its own, so that N in one activation is not
// overwritten by the call below it.
TEST_F(DebugEngineLive, RecursionKeepsOneActivationPerCall)
{
    engine.StartProcedure(QStringLiteral("DBG_FACT"), {{"N", 10}});
    int deepest = 0;
    QStringList ns;
    int steps = 0;
    // The step limit ends the loop if the engine should never finish; the checks after it would
    // then fail.
    while (!engine.Finished() && steps++ < 500) {
        ASSERT_TRUE(engine.Step(smTraceInto)) << engine.LastFailure().Message.toStdString();
        // The arguments are noted again only when the stack reaches a new depth, so ns ends up
        // describing the moment when all ten calls are open. Index 0 is the innermost call, so
        // counting down lists the callers first, from 10 to 1.
        if (engine.CallStack().Count() > deepest) {
            deepest = engine.CallStack().Count();
            ns.clear();
            for (int i = deepest - 1; i >= 0; --i)
                ns << engine.CallStack().At(i)->FindVariable(QStringLiteral("N"))->Value.toString();
        }
    }
    EXPECT_EQ(deepest, 10);
    EXPECT_EQ(ns, QString("10 9 8 7 6 5 4 3 2 1").split(' '));
    // Read after the stack has unwound, so this is F of the outermost call: 10! = 3628800.
    EXPECT_EQ(engine.Value(QStringLiteral("F")).toLongLong(), 3628800);

    // Run on the server when not traced.
    engine.Reset();
    engine.StartProcedure(QStringLiteral("DBG_FACT"), {{"N", 10}});
    // The nested call is now left to the server instead of being stepped, and must give the same
    // factorial. The flag is not set back, because the engine belongs to this test alone.
    engine.TraceEmbedded = false;
    engine.RunToEnd();
    EXPECT_EQ(engine.Value(QStringLiteral("F")).toLongLong(), 3628800);
    EXPECT_TRUE(engine.LastStatement().contains(QStringLiteral("FROM RDB$DATABASE")));
}

// An error must find the right handler wherever it is raised: in a callee that is being stepped,
// in a callee run by the server, or in a nested block of the same procedure.
TEST_F(DebugEngineLive, HandlersInCallersAndUncaughtErrors)
{
    struct TCase {
        const char* Name;
        QVariantMap Inputs;
        TStepMode Mode;
        const char* Variable;
        const char* Expected;
    } cases[] = {
        {"DBG_CALLER", {{"N", 20}, {"LIMIT", 100}}, smTraceInto, "R", "'caught'"},
        {"DBG_CALLER", {{"N", 20}, {"LIMIT", 100}}, smStepOver, "R", "'caught'"},
        {"DBG_CALLER", {{"N", 5}, {"LIMIT", 100}}, smTraceInto, "R", "'done'"},
        {"DBG_DUP", {{"K", 1}}, smStepOver, "R1", "1"},
        {"DBG_DUP", {{"K", 1}}, smStepOver, "R2", "-803"},
    };
    // Reset before each case also drops the changes of the case before, so every run starts from
    // the same table.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Variable);
        engine.Reset();
        engine.StartProcedure(QString::fromUtf8(c.Name), c.Inputs);
        engine.RunToEnd(1000, c.Mode);
        ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
        EXPECT_EQ(Text(QString::fromUtf8(c.Variable)), QString::fromUtf8(c.Expected));
    }
    // WHEN SQLSTATE matches the state the client reports.
    engine.Reset();
    // State 23000 is the standard class for integrity violations, raised here because ID 1 is
    // already in the table.
    engine.Start(QStringLiteral("STATE_HANDLER"),
                 QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS\n"
                                "BEGIN\n"
                                "  N = 0;\n"
                                "  INSERT INTO DBG_T (ID, NAME) VALUES (1, 'X');\n"
                                "  WHEN SQLSTATE '23000' DO N = 1;\n"
                                "END"),
                 dokScriptBlock);
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    EXPECT_EQ(Text(QStringLiteral("N")), QStringLiteral("1"));

    // A handler inside a loop body: the loop goes on over its open cursor.
    engine.Reset();
    // Traced over IDs 1, 2 and 3: N becomes 1, then 2 and 12 through the handler, then 13. Ending
    // at 12 would mean that the handler had closed the loop's cursor.
    engine.Start(QStringLiteral("LOOP_HANDLER"),
                 QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS\n"
                                "DECLARE I INTEGER;\n"
                                "BEGIN\n"
                                "  N = 0;\n"
                                "  FOR SELECT ID FROM DBG_T ORDER BY ID INTO :I DO\n"
                                "  BEGIN\n"
                                "    N = N + 1;\n"
                                "    IF (I = 2) THEN EXCEPTION DBG_E;\n"
                                "    WHEN ANY DO N = N + 10;\n"
                                "  END\n"
                                "END"),
                 dokScriptBlock);
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    EXPECT_EQ(Text(QStringLiteral("N")), QStringLiteral("13"));

    // Uncaught: the step fails with the server's numbers.
    engine.Reset();
    engine.StartProcedure(QStringLiteral("DBG_THROW"), {{"N", 20}, {"LIMIT", 100}});
    engine.RunToEnd();
    // S = 400 is over the limit and DBG_THROW has no handler, so the failure stays in the engine
    // for inspection.
    const TDebugFailure& f = engine.LastFailure();
    EXPECT_TRUE(f.Failed);
    EXPECT_EQ(f.ErrorCodeText(), QStringLiteral("335544517"));
    EXPECT_TRUE(f.Details().contains(QStringLiteral("SQL Code: -836")))
        << f.Details().toStdString();
    // An uncaught error ends the run as well, so Finished alone does not tell success; LastFailure
    // has to be checked too.
    EXPECT_TRUE(engine.Finished());
}

// The table starts with QTY 1, null and 3, which sums to 4. DBG_ROWS turns them into 11, 10 and
// 13, which sums to 34.
TEST_F(DebugEngineLive, ChangesStayInTheDebugTransactionUntilReset)
{
    engine.StartProcedure(QStringLiteral("DBG_ROWS"));
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    // Seen in the debug transaction, not outside it.
    engine.Start(
        QStringLiteral("probe"),
        QStringLiteral(
            "EXECUTE BLOCK RETURNS (Q INTEGER) AS BEGIN SELECT SUM(QTY) FROM DBG_T INTO :Q; END"),
        dokScriptBlock);
    engine.RunToEnd();
    EXPECT_EQ(Text(QStringLiteral("Q")), QStringLiteral("34"));
    // A second transaction still sees the committed 4.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT SUM(QTY) FROM DBG_T")), QList<QStringList>{{"4"}});
    EXPECT_TRUE(engine.InDebugTransaction());
    engine.Reset();
    EXPECT_FALSE(engine.InDebugTransaction());
    // The source is empty, so the engine has to reuse the block it was given earlier under the
    // name probe; Reset therefore keeps loaded sources. The sum is back at 4 because the updates
    // were rolled back.
    engine.Start(QStringLiteral("probe"), QString(), dokScriptBlock);
    engine.RunToEnd();
    EXPECT_EQ(Text(QStringLiteral("Q")), QStringLiteral("4"));
}

// Shows that the row variables come from the table's columns and that the chosen event decides
// which branch of the trigger runs.
TEST_F(DebugEngineLive, TriggerRowValuesAndEvents)
{
    const QString text = QString::fromUtf8(TriggerSource);
    engine.Start(QStringLiteral("DBG_BIU"), text, dokTrigger, {{"new.NAME", "abc"}},
                 TriggerEventBit(teInsert));
    // Checked before the first step: the type and size must already match the column, VARCHAR(20).
    TVarInfo* name = engine.Variable(QStringLiteral("new.NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->FieldType, rftVarchar);
    EXPECT_EQ(name->Size, 20);
    // ID and QTY were not among the given values, yet they must exist with their column types.
    EXPECT_EQ(engine.Variable(QStringLiteral("new.ID"))->FieldType, rftInteger);
    ASSERT_TRUE(engine.Variable(QStringLiteral("new.QTY")));
    EXPECT_EQ(engine.Variable(QStringLiteral("new.QTY"))->FieldType, rftInteger);
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    EXPECT_EQ(Text(QStringLiteral("new.NAME")), QStringLiteral("'ABC'"));
    // The generator moved on and stays so: Reset cannot take a sequence back.
    EXPECT_GT(engine.Value(QStringLiteral("new.ID")).toLongLong(), 100);

    // Started as an insert, the events changed to an update before the first step.
    engine.Reset();
    // As an update only the second branch runs: the null new.QTY becomes 0, while new.NAME keeps
    // its lower case and new.ID its 5. Had the insert event stayed in force, the name would read
    // 'ABC'.
    engine.Start(QStringLiteral("DBG_BIU"), text, dokTrigger,
                 {{"new.NAME", "abc"}, {"new.ID", 5}, {"old.QTY", 7}}, TriggerEventBit(teInsert));
    engine.SetTriggerEvents(TriggerEventBit(teUpdate));
    engine.RunToEnd();
    EXPECT_EQ(Text(QStringLiteral("new.QTY")), QStringLiteral("0"));
    EXPECT_EQ(Text(QStringLiteral("new.NAME")), QStringLiteral("'abc'"));
    EXPECT_EQ(Text(QStringLiteral("new.ID")), QStringLiteral("5"));
}

// What the host hears of a run.
struct TRecordingHost : IDebugHost {
    QStringList Messages, Notices, Statements;
    int Refreshes = 0;
    void DebugMessage(int kind, const QString& caption, const QString& text, int) override
    {
        // Joins kind, caption and text into one string, for example "4 Event: Event posted:
        // 'dbg_event'". Caption and text go in through one arg() call, so a percent sign in the
        // caption is not taken for a placeholder.
        Messages << QStringLiteral("%1 %2: %3").arg(kind).arg(caption, text);
    }
    void ExceptionNotice(const QString& text) override { Notices << text; }
    void RefreshValues() override { ++Refreshes; }
    void LastStatementChanged(const QString& text) override { Statements << text; }
};

// One block passes through statement kinds the other tests leave out, then come the messages of an
// exception and the RETURN of a function.
TEST_F(DebugEngineLive, OtherStatementKinds)
{
    TRecordingHost host;
    engine.SetHost(&host);
    // A remains 5, which makes F = A > 4 true. The second loop leaves when E is 'TWO', so E keeps
    // that value. The autonomous update assigns QTY to itself, so the rows other tests add up stay
    // the same whichever transaction it runs in.
    engine.Start(QStringLiteral("KINDS"),
                 QStringLiteral("EXECUTE BLOCK RETURNS (A INTEGER, B VARCHAR(31), F BOOLEAN, N "
                                "INTEGER, E VARCHAR(40),\n"
                                "  I INTEGER, R INTEGER) AS\n"
                                "BEGIN\n"
                                "  A = 5;\n"
                                "  SELECT ID FROM DBG_T WHERE ID = -1 INTO :A;\n"
                                "  R = ROW_COUNT;\n"
                                "  I = 9;\n"
                                "  FOR SELECT ID FROM DBG_T WHERE ID < 0 INTO :I DO A = 0;\n"
                                "  RDB$SET_CONTEXT('USER_TRANSACTION', 'K', 'v1');\n"
                                "  B = RDB$GET_CONTEXT('USER_TRANSACTION', 'K');\n"
                                "  POST_EVENT 'dbg_event';\n"
                                "  EXECUTE STATEMENT 'SELECT COUNT(*) FROM DBG_T' INTO :N;\n"
                                "  FOR EXECUTE STATEMENT 'SELECT NAME FROM DBG_T WHERE ID <= 2 "
                                "ORDER BY ID' INTO :E DO\n"
                                "  BEGIN\n"
                                "    IF (E = 'TWO') THEN LEAVE;\n"
                                "  END\n"
                                "  F = A > 4;\n"
                                "  IN AUTONOMOUS TRANSACTION DO\n"
                                "    UPDATE DBG_T SET QTY = QTY WHERE ID = 1;\n"
                                "  R = R + ROW_COUNT;\n"
                                "  SUSPEND;\n"
                                "END"),
                 dokScriptBlock);
    engine.RunToEnd();
    ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    struct TCase {
        const char* Name;
        const char* Text;
    } cases[] = {
        {"A", "5"},        // a select without a row keeps the target
        {"I", "< NULL >"}, // a loop over no rows leaves its target null
        {"B", "'v1'"},     {"N", "3"}, {"E", "'TWO'"},
        {"F", "True"},     {"R", "1"}, // 0 rows, then the one the update touched
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Text(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Text)) << c.Name;
    // The single SUSPEND gives a single row, whose first column is the row number.
    ASSERT_EQ(engine.Results().size(), 1);
    EXPECT_EQ(engine.Results()[0].first(), QStringLiteral("1"));
    EXPECT_TRUE(host.Messages.contains(QStringLiteral("4 Event: Event posted: 'dbg_event'")))
        << host.Messages.join('|').toStdString();
    EXPECT_FALSE(host.Statements.isEmpty());
    EXPECT_GT(host.Refreshes, 0);

    // The notice and message of an EXCEPTION statement.
    host.Messages.clear();
    engine.StartProcedure(QStringLiteral("DBG_THROW"), {{"N", 20}, {"LIMIT", 100}});
    engine.RunToEnd();
    EXPECT_EQ(host.Notices, QStringList{QStringLiteral("Exception: EXCEPTION DBG_E")});
    EXPECT_TRUE(host.Messages.contains(QStringLiteral("0 Exception: Exception EXCEPTION DBG_E")))
        << host.Messages.join('|').toStdString();
    // The host is a local variable and is gone by the time TearDown calls Reset, so the engine
    // must let go of it here.
    engine.SetHost(nullptr);

    // A stored function's RETURN gives RESULT and ends it.
    engine.Start(QStringLiteral("DBG_TWICE"),
                 QStringLiteral("CREATE FUNCTION DBG_TWICE (A INTEGER) RETURNS INTEGER AS\n"
                                "BEGIN\n  RETURN A * 2;\n  A = 0;\nEND"),
                 dokProcedure, {{"A", 21}});
    // Only the RETURN is executed. The assignment after it is not reached, which is why A still
    // has its input value of 21.
    EXPECT_EQ(engine.RunToEnd(), 1);
    EXPECT_EQ(Text(QStringLiteral("RESULT")), QStringLiteral("42"));
    EXPECT_EQ(Text(QStringLiteral("A")), QStringLiteral("21"));
}

// A breakpoint may carry a condition and an assignment. Both are checked on DBG_SUM, and the
// stopped run then serves as the scope for validating other texts.
TEST_F(DebugEngineLive, BreakpointConditionsAndEvalExpressions)
{
    engine.StartProcedure(QStringLiteral("DBG_SUM"), {{"N", 20}, {"LIMIT", 100}});
    TIFObjectSaveContext* object = engine.Top()->Object;
    TStatement* suspend = nullptr;
    // Takes the first SUSPEND in the statement list, which is the one in the loop; the second
    // stands in the handler.
    for (TStatement* s : object->Statements)
        if (s->Kind == TStatement::skSuspend) {
            suspend = s;
            break;
        }
    ASSERT_TRUE(suspend);
    // The assignment makes its own runs visible by adding one x to NOTE each time.
    object->Breakpoints.append(
        {suspend, QStringLiteral("S > 50"), QStringLiteral("NOTE = NOTE || 'x'")});
    // S is 1, 5, 14 and 30 in the first four passes, so nothing stops and nothing is added. It is
    // 55 at J = 5 and 91 at J = 6. A single x at the first stop proves that the assignment is
    // skipped while the condition is false.
    struct TCase {
        const char* J;
        const char* Note;
    } stops[] = {{"5", "'okx'"}, {"6", "'okxx'"}};
    for (const TCase& c : stops) {
        engine.RunToBreakpoint();
        ASSERT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
        EXPECT_EQ(engine.CurrentStatement(), suspend);
        EXPECT_EQ(Text(QStringLiteral("J")), QString::fromUtf8(c.J));
        EXPECT_EQ(Text(QStringLiteral("NOTE")), QString::fromUtf8(c.Note));
    }
    // The evaluating calls throw on bad text, while the validating calls below answer false.
    EXPECT_THROW(engine.EvaluateCondition(QStringLiteral("S +")), EBPException);
    EXPECT_THROW(engine.EvaluateExpression(QStringLiteral("S + 1")), EBPException);
    // An empty condition counts as valid. An expression has to be an assignment, so "S = S + 1"
    // passes and "S + 1" does not. The unknown name in "NOSUCH > 1" shows that names are resolved,
    // not just syntax.
    struct TValidation {
        const char* Text;
        bool Condition;
        bool Valid;
    } validations[] = {
        {"", true, true},
        {"S > 5", true, true},
        {"NOSUCH > 1", true, false},
        {"S > 'abc' +", true, false},
        {"S = S + 1", false, true},
        {"S + 1", false, false},
    };
    for (const TValidation& v : validations) {
        const QString text = QString::fromUtf8(v.Text);
        EXPECT_EQ(v.Condition ? engine.ValidateCondition(text) : engine.ValidateExpression(text),
                  v.Valid)
            << v.Text;
    }
}

// Three kinds of failure: a source that cannot be parsed throws from Start, while a wrong cursor
// state and a procedure that cannot be loaded make Step return false and leave a message.
TEST_F(DebugEngineLive, BadInput)
{
    // A source that does not parse: line and column, nothing cached.
    const int cached = engine.CallStack().CacheCount();
    try {
        engine.Start(QStringLiteral("BROKEN"),
                     QStringLiteral("CREATE PROCEDURE BROKEN AS\nBEGIN\n  X = ;\nEND"),
                     dokProcedure);
        FAIL() << "no error";
    } catch (const EPrecompilerError& e) {
        // The third line of the source holds "X = ;", where the expression is absent.
        EXPECT_EQ(e.GetLine(), 3);
        EXPECT_GT(e.GetPosition(), 0);
    }
    EXPECT_EQ(engine.CallStack().CacheCount(), cached);

    engine.Start(
        QStringLiteral("CLOSER"),
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE C CURSOR FOR (SELECT ID FROM DBG_T); BEGIN CLOSE C; END"),
        dokScriptBlock);
    // The cursor declaration is not a step, so the first step already runs the CLOSE.
    EXPECT_FALSE(engine.Step());
    EXPECT_EQ(engine.LastFailure().Message, QStringLiteral("Attempt to close unopened cursor."));

    engine.Start(QStringLiteral("CALLER"),
                 QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE PROCEDURE DBG_MISSING; END"),
                 dokScriptBlock);
    // Tracing into a call needs the source of the callee, so the missing procedure is reported by
    // name before any of it could run.
    EXPECT_FALSE(engine.Step(smTraceInto));
    EXPECT_EQ(engine.LastFailure().Message, QStringLiteral("Can't load procedure DBG_MISSING"));
}

// The text has quotes and a line break, which would be awkward to write into SQL as a literal. Its
// length must arrive intact by both routes, an EXECUTE BLOCK and a temporary procedure.
TEST_F(DebugEngineLive, BlobValuesGoAsParameters)
{
    for (const bool procedure : {false, true}) {
        SCOPED_TRACE(procedure);
        engine.Reset();
        engine.ForceTemporaryProcedure = procedure;
        engine.Start(
            QStringLiteral("DBG_BLOB"),
            QStringLiteral("CREATE PROCEDURE DBG_BLOB (T BLOB SUB_TYPE 1) RETURNS (L INTEGER) AS\n"
                           "BEGIN\n  L = CHAR_LENGTH(T);\n  L = L / 0;\nEND"),
            dokProcedure, {{"T", QStringLiteral("it's a 'blob'\nwith two lines")}});
        ASSERT_TRUE(engine.Step()) << engine.LastFailure().Message.toStdString();
        EXPECT_EQ(Text(QStringLiteral("L")), QStringLiteral("28"));
        EXPECT_TRUE(engine.LastStatement().contains(procedure ? "WYB$" : "EXECUTE BLOCK"))
            << engine.LastStatement().toStdString();
        // A failing statement leaves no temporary procedure either.
        EXPECT_FALSE(engine.Step());
        // Counts procedures with the temporary prefix in the system table, after the division by
        // zero has made the step fail.
        engine.Start(
            QStringLiteral("probe2"),
            QStringLiteral("EXECUTE BLOCK RETURNS (Q INTEGER) AS BEGIN SELECT COUNT(*) FROM "
                           "RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'WYB$' INTO :Q; END"),
            dokScriptBlock);
        engine.RunToEnd();
        EXPECT_EQ(Text(QStringLiteral("Q")), QStringLiteral("0"));
    }
    engine.ForceTemporaryProcedure = false;

    // A BLOB argument of a traced call reaches the callee as a parameter.
    engine.Reset();
    engine.StartProcedure(QStringLiteral("DBG_BLOB_CALLER"));
    int steps = 0;
    // Steps until the callee is on the stack. The limit of ten, together with Finished, keeps the
    // loop from running on if the call is not entered, and the assertion after it then reports
    // that.
    while (engine.CallStack().Count() < 2 && !engine.Finished() && steps++ < 10)
        ASSERT_TRUE(engine.Step(smTraceInto)) << engine.LastFailure().Message.toStdString();
    ASSERT_EQ(engine.CallStack().Count(), 2);
    // T belongs to the callee, so it is read while that activation is on top. The doubled quote of
    // the PSQL literal has become a single one.
    EXPECT_EQ(engine.Value(QStringLiteral("T")).toString(), QStringLiteral("it's\ntwo"));
    engine.RunToEnd(100, smTraceInto);
    EXPECT_FALSE(engine.LastFailure().Failed) << engine.LastFailure().Message.toStdString();
    // Back in the caller, L holds the returned length: 4 + 1 + 3 = 8.
    EXPECT_EQ(Text(QStringLiteral("L")), QStringLiteral("8"));
}

// The query joins a system table with itself four times without a condition, so the work grows
// with the fourth power of its rows: 200 rows would already give 1.6 billion combinations. It is
// meant to be still running when the cancel comes.
TEST_F(DebugEngineLive, LongRequestIsCancelled)
{
    engine.Start(QStringLiteral("LONG"),
                 QStringLiteral(
                     "EXECUTE BLOCK RETURNS (Q BIGINT) AS BEGIN SELECT COUNT(*) FROM RDB$FIELDS A, "
                     "RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D INTO :Q; END"),
                 dokScriptBlock);
    // Connected before the step starts, so that the signal cannot be missed.
    QSignalSpy finished(&engine, &TDebugEngine::StepFinished);
    engine.StartStep();
    // Waits until the request is running; a cancel sent earlier would have no statement to stop.
    ASSERT_TRUE(Eventually([&] { return engine.RequestRunning(); }, 60000));
    QElapsedTimer timer;
    // Started only now, so the time limit covers the cancel and not the wait for the request to
    // begin.
    timer.start();
    engine.CancelStatement();
    ASSERT_TRUE(Eventually([&] { return finished.count() == 1; }, 60000));
    EXPECT_LT(timer.elapsed(), test::ProcessEndBoundMs(2000)); // the cancel bound
    // The first argument of the signal is the outcome of the step: a cancelled step counts as
    // failed, and LastFailure has to agree.
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(engine.LastFailure().Failed);
}

} // namespace
