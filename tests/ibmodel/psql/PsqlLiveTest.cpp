// Generated PSQL texts against the server: they compile, the trigger type codes equal
// what the server stores, and local error positions equal the server's.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "platform/fib/FibErrors.h"
#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/PsqlContext.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The model is not read from the test database. Version and capability switches are set by hand,
// and the server then judges whether the texts made with them compile.
std::unique_ptr<TIFDatabase> Firebird3()
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    db->SetIsArgOfColumnSupported(true);
    return db;
}

// Each test gets its own fixture object, and with it a new database and a new model. Options set
// on the model in one test therefore do not reach the next.
struct PsqlLive : ::testing::Test {
    IscTestDb server;
    std::unique_ptr<TIFDatabase> model = Firebird3();

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // rely on an open database.
        ASSERT_TRUE(server.create(env.remote(env.newDatabasePath("psqllive"))))
            << server.error().toStdString();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp ended early, and in that case there may be no database to
        // drop.
        if (server.handle())
            server.drop();
    }
    // The assertion leaves this helper but not the calling test. After a failed statement the test
    // goes on, and later checks may fail as a consequence, so the first message is the one to
    // read.
    void Run(const QString& sql)
    {
        ASSERT_TRUE(server.exec(sql)) << sql.toStdString() << "\n" << server.error().toStdString();
    }
    // Returns the first column when the query gives exactly one row, and an empty string
    // otherwise. Numeric conversions of that empty string give 0, so a comparison with 0 does not
    // prove that a row was found.
    QString One(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(server.query(sql, &rows)) << server.error().toStdString();
        return rows.size() == 1 ? rows[0][0] : QString();
    }
};

// Direction is 0 for variables, 1 for inputs and 2 for outputs in the calls below.
TPsqlParameterList Params(int direction, std::initializer_list<TPsqlParameterList::TItem> items)
{
    TPsqlParameterList list(direction);
    for (const auto& i : items)
        list.Add(i);
    return list;
}

} // namespace

TEST_F(PsqlLive, TableAndViewTriggerTypesEqualStored)
{
    Run("CREATE TABLE T (ID INTEGER, N VARCHAR(10))");
    Run("CREATE VIEW V (ID, N) AS SELECT ID, N FROM T");
    const TTriggerEvents I = TriggerEventBit(teInsert), U = TriggerEventBit(teUpdate),
                         D = TriggerEventBit(teDelete);
    // These are the seven non-empty combinations of three events. With two owners and two phases
    // the loops create 28 triggers.
    const TTriggerEvents sets[] = {I, U, D, I | U, I | D, U | D, I | U | D};
    TPsqlParameterList vars = Params(0, {{"X", "INTEGER", {}, {}, {}}});
    int n = 0;
    for (const QString& owner : {QStringLiteral("T"), QStringLiteral("V")})
        for (TTriggerEvents events : sets)
            for (bool before : {true, false}) {
                const QString name = QStringLiteral("TRG_%1").arg(++n);
                // Position and activity are derived from the running number, so they vary without
                // more loops. TRG_4, for example, is an active AFTER UPDATE trigger on T at
                // position 1, and the server should store type 4, inactive 0 and sequence 1.
                const QString ddl = BuildTriggerDDL(model.get(), name, owner, nullptr, nullptr,
                                                    false, &vars, n % 3, n % 2 == 0, before, events,
                                                    nullptr, {}, "AS\r\nBEGIN\r\n  X = 1;\r\nEND");
                Run(ddl);
                // The type is read as 64 bits, since DDL triggers use codes that do not fit into
                // 32.
                const qint64 stored =
                    One("select rdb$trigger_type from rdb$triggers where rdb$trigger_name = '" +
                        name + "'")
                        .toLongLong();
                EXPECT_EQ(EncodeTriggerType(before, events), stored) << ddl.toStdString();
                EXPECT_EQ(DecodeTriggerType(stored), events);
                // Table and view triggers have odd codes for BEFORE and even ones for AFTER.
                EXPECT_EQ(stored % 2 == 1, before);
                // The column stores the opposite of the builder's active flag, so an active
                // trigger is expected as 0.
                EXPECT_EQ(One("select rdb$trigger_inactive from rdb$triggers where "
                              "rdb$trigger_name = '" +
                              name + "'")
                              .toInt(),
                          n % 2 == 0 ? 0 : 1);
                EXPECT_EQ(One("select rdb$trigger_sequence from rdb$triggers where "
                              "rdb$trigger_name = '" +
                              name + "'")
                              .toInt(),
                          n % 3);
            }
}

TEST_F(PsqlLive, DatabaseAndDDLTriggerTypesDecode)
{
    // The plain numbers are event numbers without a named constant here. The sets take events from
    // distant parts of the range, so a mapping that slips in the middle is noticed. For database
    // events the before flag stays false.
    struct Case {
        bool before;
        TTriggerEvents events;
    } cases[] = {
        {false, TriggerEventBit(teConnect)},
        {false, TriggerEventBit(teDisconnect)},
        {false, TriggerEventBit(teTransactionStart)},
        {false, TriggerEventBit(teTransactionCommit)},
        {false, TriggerEventBit(teTransactionRollback)},
        {true, TriggerEventBit(teCreateTable)},
        {false, TriggerEventBit(teCreateTable) | TriggerEventBit(11) | TriggerEventBit(20)},
        {true, TriggerEventBit(21) | TriggerEventBit(36) | TriggerEventBit(44)},
        {false, TriggerEventBit(45) | TriggerEventBit(49) | TriggerEventBit(teDropMapping)},
        {true, TriggerEventBit(teAnyDDLStatement)},
        {false, TriggerEventBit(teAnyDDLStatement)},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("DBT_%1").arg(++n);
        QStringList header;
        const QString ddl =
            BuildDBTriggerDDL(model.get(), name, "AS\r\nBEGIN\r\nEND", nullptr, &header, false,
                              nullptr, 0, c.before, true, c.events, nullptr, {});
        Run(ddl);
        qint64 stored =
            One("select rdb$trigger_type from rdb$triggers where rdb$trigger_name = '" + name + "'")
                .toLongLong();
        // The server numbers database events from 8192, while DecodeTriggerType expects them one
        // higher. CONNECT is stored as 8192 and decoded as 8193. DDL codes start at 16384 and are
        // decoded as stored.
        if (stored < 16384)
            ++stored;
        EXPECT_EQ(DecodeTriggerType(stored), c.events) << ddl.toStdString() << " " << stored;
        // Database events have no before or after, so their parity says nothing about the phase.
        // For DDL triggers an even code means BEFORE, the reverse of table triggers.
        if (!HasDatabaseEvents(c.events)) {
            EXPECT_EQ(stored % 2 == 0, c.before) << ddl.toStdString();
        }
    }
}

TEST_F(PsqlLive, ProceduresFunctionsAndViewsRunAndReadBack)
{
    Run("CREATE DOMAIN D_MONEY AS NUMERIC(12,2) DEFAULT 0");
    Run("CREATE TABLE EMP (ID INTEGER NOT NULL, NAME VARCHAR(40) CHARACTER SET UTF8, "
        "SALARY D_MONEY)");
    // The eleven inputs cover plain types, a domain, a column and a quoted default. A_CH stands
    // last because Firebird requires each parameter after one with a default to have a default
    // too.
    TPsqlParameterList in = Params(1, {{"A_INT", "INTEGER", {}, "the first", {}},
                                       {"A_TXT",
                                        "VARCHAR(10) CHARACTER SET UTF8",
                                        "A_TXT VARCHAR(10) CHARACTER SET UTF8",
                                        {},
                                        {}},
                                       {"A_DOM", "TYPE OF D_MONEY", {}, {}, "D_MONEY"},
                                       {"A_COL", "TYPE OF COLUMN EMP.NAME", {}, {}, "EMP.NAME"},
                                       {"A_TS", "TIMESTAMP", {}, {}, {}},
                                       {"A_BOOL", "BOOLEAN", {}, {}, {}},
                                       {"A_BLOB", "BLOB SUB_TYPE TEXT", {}, {}, {}},
                                       {"A_DEC", "DECIMAL(18,4)", {}, {}, {}},
                                       {"A_DBL", "DOUBLE PRECISION", {}, {}, {}},
                                       {"A_BIG", "BIGINT", {}, {}, {}},
                                       {"A_CH", "CHAR(3)", "A_CH CHAR(3) = 'x''y'", {}, {}}});
    TPsqlParameterList out = Params(2, {{"R_ID", "INTEGER", {}, {}, {}}, {"R_NAME", "VARCHAR(40)", {}, {}, {}}});
    TPsqlParameterList vars = Params(0, {{"V_N", "INTEGER", "V_N INTEGER = 0", "counter", {}}});
    const QString body = "AS\r\nBEGIN\r\n  FOR SELECT ID, NAME FROM EMP INTO :R_ID, :R_NAME DO\r\n"
                         "  BEGIN\r\n    V_N = V_N + 1;\r\n    SUSPEND;\r\n  END\r\nEND";
    const QString create = BuildProcedureDDL(model.get(), false, "P_SEL", nullptr, nullptr, false,
                                             {}, body, &vars, &out, &in);
    Run(create);
    // Type 1 marks a selectable procedure, which the server derives from the SUSPEND in the body.
    EXPECT_EQ(One("select rdb$procedure_type from rdb$procedures where rdb$procedure_name = "
                  "'P_SEL'"),
              "1");
    // Parameter type 0 selects the inputs, so the two outputs are not counted.
    EXPECT_EQ(One("select count(*) from rdb$procedure_parameters where rdb$procedure_name = "
                  "'P_SEL' and rdb$parameter_type = 0"),
              "11");
    // The stored source starts after AS and includes the declarations, so the variable from the
    // list must appear in it although the body passed in did not declare it.
    const QString source =
        One("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'P_SEL'");
    EXPECT_TRUE(source.contains("DECLARE VARIABLE V_N INTEGER = 0;")) << source.toStdString();
    EXPECT_TRUE(source.contains("SUSPEND;"));

    // Executable procedure with an empty body, then its whole body through ALTER.
    TPsqlParameterList noOut(2), noVars(0);
    TPsqlParameterList one = Params(1, {{"X", "INTEGER", {}, {}, {}}});
    const QString execBody = "AS\r\nBEGIN\r\n  UPDATE EMP SET SALARY = SALARY + :X;\r\nEND";
    // The three builds work on one procedure in sequence: a stub is created, ALTER puts in the
    // real body, and CREATE OR ALTER replaces it once more. The stub has to come first, because
    // ALTER needs an existing procedure.
    model->SetDefinitionOptions(odoProcEmptyBody);
    Run(BuildProcedureDDL(model.get(), false, "P_EXE", nullptr, nullptr, false, {}, execBody,
                          &noVars, &noOut, &one));
    model->SetDefinitionOptions(odoProcAlter);
    Run(BuildProcedureDDL(model.get(), false, "P_EXE", nullptr, nullptr, false, {}, execBody,
                          &noVars, &noOut, &one));
    model->SetDefinitionOptions(odoCreateOrAlter);
    Run(BuildProcedureDDL(model.get(), false, "P_EXE", nullptr, nullptr, false, {}, execBody,
                          &noVars, &noOut, &one));
    // The source is expected without AS. It is trimmed because the line break that followed AS is
    // kept in the stored text.
    EXPECT_EQ(One("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = "
                  "'P_EXE'")
                  .trimmed(),
              "BEGIN\r\n  UPDATE EMP SET SALARY = SALARY + :X;\r\nEND");

    // Stored function with a domain result.
    TPsqlParameterList result = Params(2, {{"RESULT", "NUMERIC(12,2)", {}, {}, "D_MONEY"}});
    // The options are cleared so that the function is written with plain CREATE and not with the
    // form left from the step before.
    model->SetDefinitionOptions({});
    Run(BuildProcedureDDL(model.get(), true, "F_DOUBLE", nullptr, nullptr, false, {},
                          "AS\r\nBEGIN\r\n  RETURN :X * 2;\r\nEND", &noVars, &result, &one));
    // 21 * 2 is 42, and the two decimals come from the result domain D_MONEY. With the NUMERIC
    // type alone the value would look the same, so this checks the call and not the choice of
    // domain.
    EXPECT_EQ(One("select f_double(21) from rdb$database"), "42.00");

    // Views with column lists, on views, WITH CHECK OPTION.
    Run(BuildViewDDL(model.get(), "V_EMP",
                     "SELECT ID, NAME FROM EMP WHERE ID > 0 WITH CHECK "
                     "OPTION",
                     {"EMP_ID", "Emp Name"}, {}));
    // The query ends in a line comment, so this runs the form where the semicolon is on its own
    // line. The view also reads another view, which must therefore be created first.
    Run(BuildViewDDL(model.get(), "V_V", "SELECT EMP_ID FROM V_EMP -- on a view", {"X"}, {}));
    // The name is compared with its capitals and its blank, which the server keeps only for a
    // quoted identifier.
    EXPECT_EQ(One("select count(*) from rdb$relation_fields where rdb$relation_name = 'V_EMP' "
                  "and rdb$field_name = 'Emp Name'"),
              "1");
    // Selecting from V_V goes through both views. EMP has no rows, so the count is 0.
    EXPECT_EQ(One("select count(*) from v_v"), "0");
}

namespace {

// One statement of the corpus, with the directive that says what is expected of it and the line of
// that directive for failure messages.
struct TCorpusItem {
    QString directive;
    QString text;
    int fileLine = 0;
};

QList<TCorpusItem> ReadCorpus()
{
    QFile file(QStringLiteral(HARLOCK_TEST_DATA_DIR "/sqlparse/psql_corpus.sql"));
    // A file that cannot be opened gives an empty list, which the caller turns into a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<TCorpusItem> items;
    TCorpusItem current;
    QStringList lines;
    int lineNo = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        ++lineNo;
        // A line holding just "^" closes an item. Text after the last such line is not returned,
        // so the final statement of the corpus needs one as well.
        if (line.trimmed() == QLatin1String("^")) {
            current.text = lines.join(QLatin1Char('\n')).trimmed();
            if (!current.text.isEmpty())
                items.append(current);
            current = TCorpusItem();
            // The collected lines are cleared along with the item, or the next statement would
            // start with the text of this one.
            lines.clear();
        } else if (line.startsWith(QLatin1String("--@ "))) {
            // Four characters are the length of the marker "--@ ". The directive line is not added
            // to the text and so does not shift the positions inside the statement.
            current.directive = line.mid(4).trimmed();
            current.fileLine = lineNo;
        } else {
            lines.append(line);
        }
    }
    return items;
}

} // namespace

TEST_F(PsqlLive, PrecompilerPositionsMatchTheServer)
{
    const QList<TCorpusItem> items = ReadCorpus();
    ASSERT_FALSE(items.isEmpty());
    static const QRegularExpression serverPos(QStringLiteral("line (\\d+), column (\\d+)"));
    int compared = 0;
    for (const TCorpusItem& item : items) {
        const std::string where = "corpus line " + std::to_string(item.fileLine);
        // Setup statements go straight to the server, since later faults can refer to the objects
        // they create.
        if (item.directive == QLatin1String("setup")) {
            Run(item.text);
            continue;
        }
        // Blocks are left out of the comparison altogether and are neither precompiled nor run.
        if (item.text.startsWith(QLatin1String("EXECUTE BLOCK")))
            continue;
        TPrecompilerError error;
        QString name;
        std::unique_ptr<TIbSqlParserCtx> ctx;
        const bool ok = PrecompileStatement(item.text, error, name, ctx, true, 3);
        // The check works both ways: an item marked ok must be accepted, and an item with any
        // other directive must be refused.
        EXPECT_EQ(ok, item.directive == QLatin1String("ok"))
            << where << " " << error.ErrorText.toStdString();
        // Accepted statements are not run, so apart from the setup items the database stays as it
        // was.
        if (ok || !item.directive.startsWith(QLatin1String("error")))
            continue;
        const bool serverOk = server.exec(item.text);
        // If the server accepts a statement expected to fail, the test stops, because there is no
        // position to compare and the database has changed.
        ASSERT_FALSE(serverOk) << where;
        const QString serverError = server.error();
        const QRegularExpressionMatch sp = serverPos.match(serverError);
        if (!sp.hasMatch())
            continue; // the server names no place for this fault
        // Counts the faults for which both sides gave a position, so that the end of the test can
        // tell whether anything was compared.
        ++compared;
        // The precompiler counts columns from 0, the server from 1.
        EXPECT_EQ(error.Line, sp.captured(1).toInt()) << where << serverError.toStdString();
        EXPECT_EQ(error.Column + 1, sp.captured(2).toInt()) << where << serverError.toStdString();
        // The server's message locates the same line of the edited text.
        EFIBError fib(serverError, -104, 0, serverError);
        int column = 0, line = 0;
        EXPECT_TRUE(LocateErrorPosition(&fib, {}, item.text.split('\n'), column, line, 1)) << where;
        EXPECT_EQ(line, error.Line) << where;
    }
    // Syntax faults, which the server places.
    const QString faults[] = {
        "CREATE PROCEDURE S1\nAS\nBEGIN\n  IF (1 = 1) THEN\n    EXIT\nEND",
        "CREATE PROCEDURE S3 (A INTEGER)\nAS\nBEGIN\n  WHILE (A > 0) DO\n  BEGIN\n"
        "    A = A - 1;\n  END\n  END\nEND",
        "CREATE PROCEDURE S4\nRETURNS (R INTEGER)\nAS\nBEGIN\n  R = 1;\n  SUSPEND\nEND",
    };
    for (const QString& text : faults) {
        TPrecompilerError error;
        QString name;
        std::unique_ptr<TIbSqlParserCtx> ctx;
        EXPECT_FALSE(PrecompileStatement(text, error, name, ctx, true, 3)) << text.toStdString();
        ASSERT_FALSE(server.exec(text)) << text.toStdString();
        const QRegularExpressionMatch sp = serverPos.match(server.error());
        // Here a missing position is a failure, unlike in the corpus loop, where such an item is
        // skipped.
        ASSERT_TRUE(sp.hasMatch()) << server.error().toStdString();
        ++compared;
        EXPECT_EQ(error.Line, sp.captured(1).toInt()) << text.toStdString();
        EXPECT_EQ(error.Column + 1, sp.captured(2).toInt()) << text.toStdString();
    }
    // The three syntax faults above already reach this number, so it holds even when no corpus
    // item yields a position.
    EXPECT_GE(compared, 3);
}

TEST_F(PsqlLive, StubBodyOfAProcedureOthersUseAndItsParameterChange)
{
    Run("CREATE TABLE T (ID INTEGER)");
    TPsqlParameterList in = Params(1, {{"X", "INTEGER", {}, {}, {}}});
    TPsqlParameterList out = Params(2, {{"Y", "INTEGER", {}, {}, {}}});
    TPsqlParameterList none(0);
    const QString body = "AS\r\nBEGIN\r\n  Y = X * 2;\r\n  SUSPEND;\r\nEND";
    Run(BuildProcedureDDL(model.get(), false, "P_BASE", nullptr, nullptr, false, {}, body, &none,
                          &out, &in));
    // Both dependents call P_BASE with a constant, 1 here and 2 in the view. Their results show
    // which body is active and that they still compile against it.
    Run("CREATE PROCEDURE P_USER RETURNS (Z INTEGER) AS BEGIN SELECT Y FROM P_BASE(1) INTO :Z; "
        "SUSPEND; END");
    Run("CREATE VIEW V_USER (Y) AS SELECT Y FROM P_BASE(2)");
    // Deactivating: the stub body keeps the interface the others rely on.
    model->SetDefinitionOptions(odoProcAlter | odoProcEmptyBody);
    const QString stub = BuildProcedureDDL(model.get(), false, "P_BASE", nullptr, nullptr, false,
                                           {}, body, &none, &out, &in);
    EXPECT_TRUE(stub.endsWith("AS\r\n\r\nBEGIN\r\n  SUSPEND;\r\nEND")) << stub.toStdString();
    Run(stub);
    // The stub contains one SUSPEND and so returns one row. A body without it would return none,
    // and the count would be 0.
    EXPECT_EQ(One("select count(*) from v_user"), "1");
    EXPECT_EQ(One("select z from p_user"), QString()); // the stub returns a row of NULL
    // Activating again restores the body.
    model->SetDefinitionOptions(odoProcAlter);
    Run(BuildProcedureDDL(model.get(), false, "P_BASE", nullptr, nullptr, false, {}, body, &none,
                          &out, &in));
    // The restored body doubles its input: 1 * 2 = 2 through the procedure, and 2 * 2 = 4 through
    // the view below.
    EXPECT_EQ(One("select z from p_user"), "2");
    EXPECT_EQ(One("select y from v_user"), "4");

    // A new input parameter with a default; callers compiled before need recompiling.
    TPsqlParameterList in2 =
        Params(1, {{"X", "INTEGER", {}, {}, {}}, {"F", "INTEGER", "F INTEGER = 3", {}, {}}});
    // The header text below still describes the old single parameter. Marking the list as modified
    // makes the builder write the header from the lists, so F gets into the statement.
    in2.Modified = true;
    const QString body2 = "AS\r\nBEGIN\r\n  Y = X * F;\r\n  SUSPEND;\r\nEND";
    QStringList header{"(X INTEGER)", "RETURNS (Y INTEGER)"};
    const QString altered = BuildProcedureDDL(model.get(), false, "P_BASE", nullptr, &header, false,
                                              {}, body2, &none, &out, &in2);
    EXPECT_TRUE(altered.startsWith("ALTER PROCEDURE P_BASE(\r\n  X INTEGER,\r\n  F INTEGER = 3)"))
        << altered.toStdString();
    Run(altered);
    EXPECT_EQ(One("select count(*) from rdb$procedure_parameters where rdb$procedure_name = "
                  "'P_BASE' and rdb$parameter_type = 0"),
              "2");
    // With one argument F takes its default, so 5 * 3 = 15. With two arguments the given value is
    // used, and 5 * 2 = 10.
    EXPECT_EQ(One("select y from p_base(5)"), "15");
    EXPECT_EQ(One("select y from p_base(5, 2)"), "10");
}

namespace {

// Statements the script runner handles itself.
bool ClientSide(int kind)
{
    // These values are compared with the parser's Kind. Any kind outside them, negative ones
    // included, is sent to the server, so a new client command has to be added here or the script
    // test will try to run it.
    return (kind >= 0 && kind <= 4) || kind == 7 || kind == 8 || (kind >= 163 && kind <= 167) ||
           (kind >= 172 && kind <= 176);
}

} // namespace

TEST_F(PsqlLive, DescriptionsWithCommentEndsRunAsScripts)
{
    Run("CREATE TABLE T (ID INTEGER)");
    model->SetDefinitionOptions(odoShowComments);
    const QString note = "ends */ early; SELECT 1 FROM RDB$DATABASE; /* again */";
    // The parameter and the variable also have a comment end in their descriptions, so the
    // comments inside the statements are covered as well as those in front.
    TPsqlParameterList in = Params(1, {{"X", "INTEGER", {}, "in */ put", {}}});
    TPsqlParameterList out = Params(2, {{"Y", "INTEGER", {}, {}, {}}});
    TPsqlParameterList vars = Params(0, {{"V", "INTEGER", {}, "local */ one", {}}});
    // The procedure and the trigger are framed with SET TERM because their bodies contain
    // semicolons. The view has no body of that kind and ends in a plain ";".
    const QString script =
        BuildProcedureDDL(model.get(), false, "P_NOTE", nullptr, nullptr, true, note,
                          "AS\r\nBEGIN\r\n  V = X;\r\n  Y = V;\r\n  SUSPEND;\r\nEND", &vars, &out,
                          &in) +
        "\r\n\r\n" +
        BuildTriggerDDL(model.get(), "T_NOTE", "T", nullptr, nullptr, true, &vars, 0, true, true,
                        TriggerEventBit(teInsert), nullptr, note,
                        "AS\r\nBEGIN\r\n  V = NEW.ID;\r\nEND") +
        "\r\n\r\n" + BuildViewDDL(model.get(), "V_NOTE", "SELECT ID FROM T", {"ID"}, note);
    TIBParser parser;
    // Set before ParseText, since the script contains SET TERM lines, which are client commands
    // and not SQL for the server.
    parser.ClientDirectives = true;
    parser.ParseText(script, nullptr);
    int executed = 0;
    for (int64_t i = 0; i < parser.GetStatementCount(); ++i) {
        auto* s = parser.GetIFStatement(i);
        // Client commands are checked for parse errors as well, because the test for them comes
        // after this line.
        EXPECT_TRUE(s->ErrorText.isEmpty()) << s->GetSQLText().toStdString();
        if (ClientSide(s->Kind))
            continue;
        Run(s->GetSQLText());
        ++executed;
    }
    // One procedure, one trigger and one view are expected. A higher count would mean that text
    // from a description had been taken for a statement.
    EXPECT_EQ(executed, 3) << script.toStdString();
    // The value passes from X through V to Y, so the result 5 shows that the declaration of V
    // survived next to its description.
    EXPECT_EQ(One("select y from p_note(5)"), "5");
    EXPECT_EQ(One("select count(*) from rdb$triggers where rdb$trigger_name = 'T_NOTE'"), "1");
    EXPECT_EQ(One("select count(*) from v_note"), "0");
    // The text reads as written but for the comment end.
    EXPECT_TRUE(script.startsWith("/* ends * / early; SELECT 1 FROM RDB$DATABASE; /* again * / */"))
        << script.toStdString();
}
