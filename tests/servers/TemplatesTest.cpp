#include "tests/servers/LiveServersSupport.h"

#include "foundation/util/CommonClasses.h"
#include "servers/IFStatementTemplates.h"
#include "settings/BaseOptions.h"
#include "servers/SQLEditorAids.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// The objects are chosen for their differences: a table with a primary key and one without, a
// column whose name needs quotes, a view, procedures with and without inputs, and both kinds of
// function.
const char* const kSchema[] = {
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, TOTAL NUMERIC(10, 2),"
    " CONSTRAINT PK_ORDERS PRIMARY KEY (ID))",
    "CREATE TABLE LOG_LINES (MSG VARCHAR(20), \"Note\" INTEGER)",
    "CREATE VIEW V_ORDERS (ID, TOTAL) AS SELECT ID, TOTAL FROM ORDERS",
    "CREATE PROCEDURE P_SPLIT (A INTEGER, B VARCHAR(10)) RETURNS (X INTEGER, Y INTEGER)"
    " AS BEGIN X = A; Y = A; SUSPEND; END",
    "CREATE PROCEDURE P_NOW RETURNS (T TIMESTAMP) AS BEGIN T = CURRENT_TIMESTAMP; SUSPEND; END",
    "DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE"
    " ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'",
    "CREATE FUNCTION F_TWICE (N INTEGER) RETURNS INTEGER AS BEGIN RETURN N * 2; END",
};

class Templates : public LiveServersTest {
protected:
    Templates() : LiveServersTest("servers_templates", kSchema) {}
    QString Ddl(int32_t kind, const char* name, uint8_t mode, const char* alias = "",
                const char* prefix = "")
    {
        // Goes the way the explorer does: a payload is made from the kind and the name, and the
        // server looks up the object by it. The object does not have to exist, so the degenerate
        // cases can use the same helper.
        auto payload = Payload(kind, name);
        QString text;
        Server.GetObjectDDLEx(payload.get(), &Db(), mode, QString::fromUtf8(alias),
                              QString::fromUtf8(prefix), text);
        return text;
    }
};

} // namespace

TEST_F(Templates, EveryModeOverTablesViewsAndRoutines)
{
    struct Case {
        int32_t kind;
        const char* name;
        // As the rows show, for tables and views 0 gives the name, 1 SELECT, 2 SELECT INTO, 3 FOR
        // SELECT, 4 INSERT, 5 UPDATE, 6 DELETE, 11 the column names, 13 the columns with types and
        // 15 EXECUTE BLOCK. For routines 7 gives the call and 12 the parameters. A mode that does
        // not fit the kind gives an empty text.
        uint8_t mode;
        const char* alias;
        const char* prefix;
        const char* expected;
    };
    // The prefix goes between the colon and the column name, so v_ turns ID into :v_ID. The alias
    // qualifies the columns in modes 1 and 5, but in mode 3 it appears only after the table name.
    // An empty alias leaves its blank behind, as in "ORDERS ;". UPDATE takes the key column out of
    // SET and puts it into WHERE; without a key, as in the view, all columns stay in SET. A quoted
    // column loses its quotes as a parameter, so "Note" is assigned from :Note.
    const Case cases[] = {
        // A table with a primary key.
        {2, "ORDERS", 0, "", "", "ORDERS"},
        {2, "ORDERS", 1, "O", "", "SELECT \r\n  O.ID,\r\n  O.TOTAL\r\nFROM \r\n  ORDERS O;"},
        {2, "ORDERS", 1, "", "", "SELECT \r\n  ID,\r\n  TOTAL\r\nFROM \r\n  ORDERS ;"},
        {2, "ORDERS", 2, "", "v_",
         "SELECT \r\n  ID,\r\n  TOTAL\r\nFROM \r\n  ORDERS \r\nINTO \r\n  :v_ID,\r\n  :v_TOTAL\r\n;"},
        {2, "ORDERS", 3, "O", "",
         "FOR SELECT \r\n  ID,\r\n  TOTAL\r\nFROM \r\n  ORDERS O\r\nINTO \r\n  :ID,\r\n  :TOTAL\r\n;"},
        {2, "ORDERS", 4, "", "",
         "INSERT INTO \r\n  ORDERS\r\n(\r\n  ID,\r\n  TOTAL\r\n) \r\nVALUES (\r\n  :ID,\r\n  :TOTAL\r\n);"},
        {2, "ORDERS", 5, "O", "",
         "UPDATE \r\n  ORDERS O \r\nSET \r\n  O.TOTAL = :TOTAL\r\n \r\nWHERE \r\n  O.ID = :ID\r\n;"},
        {2, "ORDERS", 6, "", "p",
         "DELETE FROM \r\n  ORDERS \r\nWHERE \r\n  ID = :pID\r\n;"},
        {2, "ORDERS", 7, "", "", ""},
        {2, "ORDERS", 11, "", "", "ID,\r\nTOTAL"},
        {2, "ORDERS", 12, "", "", ""},
        {2, "ORDERS", 13, "", "", "ID INTEGER,\r\nTOTAL NUMERIC(10, 2)"},
        {2, "ORDERS", 15, "", "",
         "EXECUTE BLOCK \r\n(\r\n  ID INTEGER = :ID,\r\n  TOTAL NUMERIC(10, 2) = :TOTAL\r\n) "
         "\r\nAS\r\nBEGIN\r\n\r\nEND"},
        // Without a primary key the condition stays for the user to write.
        {2, "LOG_LINES", 5, "", "",
         "UPDATE \r\n  LOG_LINES  \r\nSET \r\n  MSG = :MSG,\r\n  \"Note\" = :Note\r\n \r\nWHERE "
         "\r\n;"},
        {2, "LOG_LINES", 6, "", "", "DELETE FROM \r\n  LOG_LINES \r\nWHERE \r\n;"},
        {2, "LOG_LINES", 11, "", "", "MSG,\r\n\"Note\""},
        // A view.
        {28, "V_ORDERS", 1, "V", "", "SELECT \r\n  V.ID,\r\n  V.TOTAL\r\nFROM \r\n  V_ORDERS V;"},
        {28, "V_ORDERS", 5, "", "",
         "UPDATE \r\n  V_ORDERS  \r\nSET \r\n  ID = :ID,\r\n  TOTAL = :TOTAL\r\n \r\nWHERE \r\n;"},
        // A procedure with inputs and outputs, and one without inputs.
        {26, "P_SPLIT", 0, "", "", "P_SPLIT"},
        {26, "P_SPLIT", 1, "", "", "SELECT X, Y\r\nFROM P_SPLIT( :A, :B);"},
        {26, "P_SPLIT", 2, "", "", "SELECT X, Y\r\nFROM P_SPLIT( :A, :B)\r\nINTO  :X, :Y;"},
        {26, "P_SPLIT", 3, "", "v",
         "FOR SELECT X, Y\r\nFROM P_SPLIT( :vA, :vB)\r\nINTO  :vX, :vY;"},
        {26, "P_SPLIT", 7, "", "", "EXECUTE PROCEDURE P_SPLIT( :A, :B);"},
        {26, "P_SPLIT", 12, "", "", "A,\r\nB\r\nX,\r\nY"},
        {26, "P_SPLIT", 4, "", "", " :A, :B"},
        {26, "P_NOW", 1, "", "", "SELECT T\r\nFROM P_NOW;"},
        {26, "P_NOW", 2, "", "", "SELECT T\r\nFROM P_NOW\r\nINTO  :T;"},
        {26, "P_NOW", 7, "", "", "EXECUTE PROCEDURE P_NOW;"},
        // A UDF and a PSQL function.
        {27, "F_TWICE", 7, "", "", "F_TWICE( :N);"},
        {27, "F_TWICE", 1, "", "", ""},
        // A PSQL function's return value is its output.
        {27, "F_TWICE", 12, "", "", "N\r\nRESULT"},
        {3, "F_ABS", 1, "", "", ""},
        // Objects that do not exist give the degenerate texts.
        {2, "NO_SUCH", 1, "", "", "SELECT FROM \r\n  NO_SUCH ;"},
        {26, "NO_SUCH", 7, "", "", "EXECUTE PROCEDURE ;"},
        {59, "GEN", 1, "", "", ""},
    };
    // The check does not stop at the first difference, so one run reports each row that fails,
    // with its object name and mode.
    for (const Case& c : cases)
        EXPECT_EQ(Ddl(c.kind, c.name, c.mode, c.alias, c.prefix), QString::fromUtf8(c.expected))
            << c.name << " mode " << int(c.mode);
    // A UDF call lists its arguments as the model names them.
    const QString udf = Ddl(3, "F_ABS", 7);
    // Only the beginning and the end are compared, because the name of the argument comes from the
    // model and not from the schema above.
    EXPECT_TRUE(udf.startsWith(QStringLiteral("F_ABS( :"))) << udf.toStdString();
    EXPECT_TRUE(udf.endsWith(QStringLiteral(");"))) << udf.toStdString();
    // A mixed-case alias is quoted like any name.
    EXPECT_EQ(Ddl(2, "ORDERS", 1, "o"),
              QStringLiteral("SELECT \r\n  \"o\".ID,\r\n  \"o\".TOTAL\r\nFROM \r\n  ORDERS \"o\";"));
}

TEST_F(Templates, StatementFlagsAndSingleQueries)
{
    struct Case {
        const char* text;
        uint32_t flags;
        bool select;
    };
    // The flags and the answer about SELECT are reached separately. A query on a table that does
    // not exist gets no flags, as the database cannot prepare it, but still counts as a select.
    // Leading blanks, lower case and a WITH clause must not hide a query. An empty or blank text
    // gives neither.
    const Case cases[] = {
        {"SELECT ID FROM ORDERS", sfCreateProc | sfCreateView, true},
        {"  with q as (select id from orders) select * from q", sfCreateProc | sfCreateView,
         true},
        // The script parser runs every block the way it runs a query.
        {"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END", sfDebug | sfCreateProc,
         true},
        {"EXECUTE BLOCK AS BEGIN END", sfDebug | sfCreateProc, true},
        {"UPDATE ORDERS SET TOTAL = 0", 0, false},
        {"SELECT NOTHING FROM NOWHERE", 0, true},
        {"", 0, false},
        {"   ", 0, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Server.GetStatementFlags(text, &Db()), c.flags) << c.text;
        EXPECT_EQ(Server.IsSelectStatement(&Db(), text), c.select) << c.text;
    }
    // Without a database there is nothing to prepare the statement with, so even a valid query
    // gets no flags. The call must also not fail on the null pointer.
    EXPECT_EQ(Server.GetStatementFlags(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), nullptr), 0u);
    // Preparing hands the statement back unchanged when the database accepts it, and throws when
    // it does not, so callers have to expect an exception for a faulty text.
    QString prepared;
    Server.PrepareStatementText(QStringLiteral("SELECT ID FROM ORDERS"), &Db(), prepared);
    EXPECT_EQ(prepared, QStringLiteral("SELECT ID FROM ORDERS"));
    EXPECT_ANY_THROW(Server.PrepareStatementText(QStringLiteral("SELECT X FROM NOWHERE"), &Db(),
                                                 prepared));
}

TEST_F(ServersTest, SampleTextQuickCodeTableAndAvailability)
{
    EXPECT_EQ(Server.GetSampleProcedureText(),
              QStringLiteral("create procedure set_stock_levels(\r\n stock_nb varchar(15),\r\n "
                             "level numeric(15, 2))\r\nas\r\n  declare variable temp "
                             "varchar(15);\r\nbegin\r\n  /* comment */\r\n  temp = "
                             "\"STOCK0123456789\";\r\n  suspend;\r\nend;\r\n#ifdef "
                             "log_action\r\nexecute procedure log('set_stock_levels');\r\n#endif"));

    // The command list is global and may hold entries from elsewhere in the process. It is emptied
    // first, so that the size and the positions compared below belong to this call.
    ExtraSQLCommands().clear();
    QStringList categories;
    Server.FillQuickCodeCategories(categories);
    EXPECT_EQ(categories, QStringList{QStringLiteral("Quick Code")});
    struct Row {
        int32_t code;
        const char* caption;
        const char* description;
        int32_t shortCut;
    };
    // The modifier keys lie above the lower 16 bits and the key code below them, so the two can be
    // joined with a bitwise or. 6 << 16 is 393216, and with 'C' (67) the shortcut is 393283. A row
    // with 0 has no shortcut.
    constexpr int32_t ctrlAlt = 6 << 16;
    const Row rows[] = {
        {1998, "Fields", "Show fields", ctrlAlt | 'C'},
        {1995, "Procedures", "Show procedures", ctrlAlt | 'P'},
        {1994, "Views", "Show views", ctrlAlt | 'V'},
        {1996, "SQL keywords", "Show SQL keywords", ctrlAlt | 'S'},
        {1993, "Tables", "Show tables", ctrlAlt | 'T'},
        {1992, "External Functions", "Show user-defined functions", ctrlAlt | 'U'},
        {1991, "Triggers", "Show triggers", ctrlAlt | 'G'},
        {1999, "Select table", "Select table in SQL Assistant", ctrlAlt | 0x0D},
        {1990, "Domains", "Show domains", ctrlAlt | 'M'},
        {1989, "Generators", "Show generators", ctrlAlt | 'E'},
        {1988, "Exceptions", "Show exceptions", ctrlAlt | 'X'},
        {1987, "Roles", "Show roles", ctrlAlt | 'R'},
        {1997, "SQL functions", "Show SQL functions", 0},
        {1986, "BLOB Filters", "Show BLOB filters", 0},
    };
    const QList<TSQLCommandInfo>& commands = ExtraSQLCommands();
    // The loop below uses the same index for both lists, so a wrong size has to end the test
    // before an entry is read past the end. The order of the rows is part of the check.
    ASSERT_EQ(commands.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(commands[i].Code, rows[i].code);
        EXPECT_EQ(commands[i].Caption, QString::fromUtf8(rows[i].caption)) << rows[i].code;
        EXPECT_EQ(commands[i].Description, QString::fromUtf8(rows[i].description));
        EXPECT_EQ(commands[i].Category, QStringLiteral("Quick Code"));
        EXPECT_EQ(commands[i].ShortCut, rows[i].shortCut) << rows[i].code;
    }
    // Filling again replaces the entries.
    Server.FillQuickCodeCategories(categories);
    EXPECT_EQ(ExtraSQLCommands().size(), qsizetype(std::size(rows)));
    ExtraSQLCommands().clear();

    TEditorProperties* editor = Settings()->GetPreferences()->GetEditor2();
    TEditorQuickCode* quickCode = editor->GetQuickCode();
    // Creates the attributes that the look-up by tag depends on, so it has to run before
    // FindAttrByTag and IsActionAvailable.
    FillQuickCodeAttributes(editor, quickCode);
    TEditorColorAttribute* keywords = quickCode->FindAttrByTag(200);
    ASSERT_NE(keywords, nullptr);
    EXPECT_TRUE(Server.IsActionAvailable(1996));
    // The attribute with tag 200 controls command 1996. Hiding it switches off that command alone,
    // and 1993 stays available.
    keywords->Hidden = true;
    EXPECT_FALSE(Server.IsActionAvailable(1996));
    EXPECT_TRUE(Server.IsActionAvailable(1993));
    // Without an attribute of its kind a Quick Code command is unavailable.
    EXPECT_EQ(Server.IsActionAvailable(1998), quickCode->FindAttrByTag(203) != nullptr);
    // These two commands do not depend on a Quick Code attribute, so they are available whatever
    // the settings say.
    EXPECT_TRUE(Server.IsActionAvailable(1999));
    EXPECT_TRUE(Server.IsActionAvailable(1000));
    keywords->Hidden = false;
}

TEST_F(ServersTest, ExtraCommandsDriveTheFrame)
{
    // Records the calls in place of a real editor. It has no database, and the word at the caret
    // is fixed so that the located name is known in advance.
    struct TFrame : ISQLEditFrame {
        TMetaDatabase* FrameDatabase() const override { return nullptr; }
        void SetCompletionKind(int32_t kind) override { Kinds.append(kind); }
        void ExecuteEditorCommand(int32_t command) override { Commands.append(command); }
        QString TokenAtCaret() const override { return QStringLiteral("ORDERS"); }
        QList<int32_t> Kinds, Commands;
    } frame;
    QStringList located;
    // The hook is global and refers to a local list, so it is cleared again before the list goes
    // out of scope.
    LocateObjectHook() = [&](TMetaDatabase*, const QString& name) { located.append(name); };
    // A list command first sets the kind to complete and then starts the completion: 1995 gives
    // kind 26 and 1986 gives kind 89, with one ecCodeCompletion each. Command 1999 completes
    // nothing and passes the word at the caret to the locate hook. The unknown 2000 and the call
    // without a frame must leave no trace, which is why the lists below hold just two entries and
    // one name.
    Server.ExecuteExtraCommand(&frame, 1995);
    Server.ExecuteExtraCommand(&frame, 1986);
    Server.ExecuteExtraCommand(&frame, 1999);
    Server.ExecuteExtraCommand(&frame, 2000);
    Server.ExecuteExtraCommand(nullptr, 1995);
    LocateObjectHook() = {};
    EXPECT_EQ(frame.Kinds, (QList<int32_t>{26, 89}));
    EXPECT_EQ(frame.Commands, (QList<int32_t>{ecCodeCompletion, ecCodeCompletion}));
    EXPECT_EQ(located, QStringList{QStringLiteral("ORDERS")});
}
