// Splitting scripts into statements at the terminator.
#include "tests/sqlparse/script/QtPrint.h"
#include "sqlparse/script/IBStatementParser.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace harlock;

namespace {

// One split statement as the tests compare it. Positions count characters from 1 and end is
// exclusive, so the length is end - start; line also counts from 1.
struct Piece {
    int64_t start = 0;
    int64_t end = 0;
    int32_t line = 0;
    QString text;
    bool operator==(const Piece& o) const
    {
        return start == o.start && end == o.end && line == o.line && text == o.text;
    }
};

// Splits a script, refilling the splitter with at most `chunk` characters at a
// time and following SET TERM statements as the parser does.
std::vector<Piece> Split(const QString& script, int64_t chunk = TIBStatementParser::RefillSize,
                         bool* endOfText = nullptr)
{
    TIBStatementParser splitter;
    int64_t delivered = 0;
    // Each refill writes at the given pointer and must advance it, since that is how the splitter
    // learns how much arrived. Taking the least of chunk, room and the remaining text keeps the
    // copy inside both buffers. The end of data is reported together with the last portion, and at
    // once for an empty script.
    splitter.OnRefill = [&](TIBStatementParser&, char16_t*& write, int64_t room, bool& endOfData) {
        const int64_t n = std::min<int64_t>({chunk, room, script.size() - delivered});
        std::copy_n(reinterpret_cast<const char16_t*>(script.constData()) + delivered, n, write);
        write += n;
        delivered += n;
        endOfData = delivered >= script.size();
    };
    splitter.Reset();
    std::vector<Piece> pieces;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    bool end = false;
    // The guard bounds the loop, so a splitter that never reports the end gives wrong pieces
    // instead of a hanging test.
    for (int guard = 0; !end && guard < 1000000; ++guard) {
        splitter.ReadStatement(end);
        // A start of 0 means that this call found no statement. It can come together with the end
        // flag, so the loop condition decides whether to go on.
        if (splitter.StatementStart() == 0)
            continue;
        Piece p{splitter.StatementStart(), splitter.EndPosition(), splitter.StartLine(), {}};
        // mid() counts from 0, hence start - 1. With start 1 and end 27 it takes 26 characters,
        // which leaves out the terminator standing at position 27.
        p.text = script.mid(p.start - 1, p.end - p.start);
        const auto m = setTerm.match(p.text);
        // The new terminator has to be in force before the next ReadStatement call. For "SET TERM
        // ^ " the pattern captures "^"; without this switch the semicolons that follow would still
        // be taken as terminators.
        if (m.hasMatch())
            splitter.SetTerminator(m.captured(1));
        pieces.push_back(p);
    }
    // Lets a caller tell a loop that reached the end of the text from one stopped by the guard.
    if (endOfText)
        *endOfText = end;
    return pieces;
}

QStringList Texts(const std::vector<Piece>& pieces)
{
    QStringList texts;
    for (const Piece& p : pieces)
        texts << p.text;
    return texts;
}

TEST(IBStatementParser, OneStatementPositions)
{
    TIBStatementParser splitter;
    const QString script = QStringLiteral("SELECT 1 FROM RDB$DATABASE;");
    bool fed = false;
    splitter.OnRefill = [&](TIBStatementParser&, char16_t*& write, int64_t room, bool& endOfData) {
        // The whole script goes out on the first refill. A later refill would write nothing and
        // only repeat that the data has ended.
        if (!fed) {
            std::copy_n(reinterpret_cast<const char16_t*>(script.constData()), script.size(),
                        write);
            write += script.size();
            fed = true;
        }
        endOfData = true;
    };
    splitter.Reset();
    bool end = false;
    splitter.ReadStatement(end);
    EXPECT_EQ(splitter.StatementStart(), 1);
    // The statement is 26 characters long, so its end is 27, the position of the semicolon, and
    // the next statement may start at 28.
    EXPECT_EQ(splitter.EndPosition(), 27);
    EXPECT_EQ(splitter.NextStatementStart(), 28);
    EXPECT_EQ(splitter.StartLine(), 1);
    // Though the data ended with the first refill, a statement closed by its terminator does not
    // report the end. The next call does, with a start of 0.
    EXPECT_FALSE(end);
    splitter.ReadStatement(end);
    EXPECT_EQ(splitter.StatementStart(), 0);
    EXPECT_TRUE(end);
}

// One row of the table below: a name for the failure trace, the script, and the text of each
// statement in order.
struct SplitCase {
    const char* name;
    QString script;
    QStringList expected;
};

TEST(IBStatementParser, SplitTable)
{
    // Expected texts leave out the terminator and the blanks before a statement, but keep the
    // blanks between its last word and the terminator, as in "SET TERM ^ ". Comments before a
    // statement belong to it. A terminator made of letters has to match a whole word: under GO,
    // the name GOOD in "SELECT 1 FROM GOOD GO" does not end the statement. Inside BEGIN and END
    // semicolons do not split, so a procedure ends at the semicolon after its last END. An
    // unclosed quote runs to the end of the text, which is why that piece keeps its semicolons.
    const SplitCase cases[] = {
        {"declare closes at semicolon, begin shields",
         "CREATE PROCEDURE P AS DECLARE VARIABLE A INTEGER; BEGIN A = 1; END;SELECT 1 FROM T;",
         {"CREATE PROCEDURE P AS DECLARE VARIABLE A INTEGER; BEGIN A = 1; END", "SELECT 1 FROM T"}},
        {"declare at statement start opens no block",
         "DECLARE EXTERNAL FUNCTION F ENTRY_POINT 'x' MODULE_NAME 'y';SELECT 1 FROM T;",
         {"DECLARE EXTERNAL FUNCTION F ENTRY_POINT 'x' MODULE_NAME 'y'", "SELECT 1 FROM T"}},
        {"case in create collation opens no block",
         "CREATE COLLATION C FOR UTF8 FROM UNICODE CASE INSENSITIVE;SELECT 2 FROM T;",
         {"CREATE COLLATION C FOR UTF8 FROM UNICODE CASE INSENSITIVE", "SELECT 2 FROM T"}},
        {"quotes and comments shield the terminator",
         "SELECT 'a;b' FROM T;\n-- c;d;\n/* ; */SELECT \"x;y\" FROM T;",
         {"SELECT 'a;b' FROM T", "-- c;d;\n/* ; */SELECT \"x;y\" FROM T"}},
        {"doubled quotes",
         "SELECT 'it''s;' FROM T;SELECT 3 FROM T;",
         {"SELECT 'it''s;' FROM T", "SELECT 3 FROM T"}},
        {"case inside a block",
         "CREATE PROCEDURE P AS BEGIN X = CASE WHEN A THEN 1 ELSE 2 END; END;SELECT 1 FROM T;",
         {"CREATE PROCEDURE P AS BEGIN X = CASE WHEN A THEN 1 ELSE 2 END; END", "SELECT 1 FROM T"}},
        {"nested blocks, any case",
         "execute block as begin if (1=1) then begin x=1; end end;select 1 from t;",
         {"execute block as begin if (1=1) then begin x=1; end end", "select 1 from t"}},
        {"set term with another terminator",
         "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN A = 1; END^\nSET TERM ; ^\nSELECT 1 FROM T;",
         {"SET TERM ^ ", "CREATE PROCEDURE P AS BEGIN A = 1; END", "SET TERM ; ",
          "SELECT 1 FROM T"}},
        {"under another terminator quotes shield it",
         "SET TERM ^ ;\nSELECT '^' FROM RDB$DATABASE^SELECT \"A^\" FROM T^",
         {"SET TERM ^ ", "SELECT '^' FROM RDB$DATABASE", "SELECT \"A^\" FROM T"}},
        {"under another terminator comments shield it",
         "SET TERM ^ ;\nexecute block as begin -- ^\nend^/* ^ */SELECT 1 FROM T^",
         {"SET TERM ^ ", "execute block as begin -- ^\nend", "/* ^ */SELECT 1 FROM T"}},
        {"under a word terminator quotes and comments shield it",
         "SET TERM GO ;\nSELECT 'GO' FROM T -- GO\nGO\nSET TERM ; GO\nSELECT 1 FROM T;",
         {"SET TERM GO ", "SELECT 'GO' FROM T -- GO\n", "SET TERM ; ", "SELECT 1 FROM T"}},
        {"two-character terminator after a word",
         "SET TERM !! ;\nselect 1 from rdb$database!!select '!!' from t!!",
         {"SET TERM !! ", "select 1 from rdb$database", "select '!!' from t"}},
        {"terminator of separator characters",
         "SET TERM !! ;\nEXECUTE BLOCK AS BEGIN END!!\nSET TERM ; !!\nSELECT 1 FROM T;",
         {"SET TERM !! ", "EXECUTE BLOCK AS BEGIN END", "SET TERM ; ", "SELECT 1 FROM T"}},
        {"word terminators",
         "SET TERM GO ;\nSELECT 1 FROM GOOD GO\nSET TERM Q GO\nSELECT A FROM T Q\nSET TERM ; "
         "Q\nSELECT 2 FROM T;",
         {"SET TERM GO ", "SELECT 1 FROM GOOD ", "SET TERM Q ", "SELECT A FROM T ", "SET TERM ; ",
          "SELECT 2 FROM T"}},
        {"q literals with every delimiter pair and another character",
         "SELECT q'!a;'b!' FROM T;SELECT q'{a;'}' FROM T;SELECT Q'(a;)' FROM T;"
         "SELECT q'[a;']' FROM T;SELECT q'<a;'>' FROM T;SELECT q'#a;'#' FROM T;SELECT 1 FROM T;",
         {"SELECT q'!a;'b!' FROM T", "SELECT q'{a;'}' FROM T", "SELECT Q'(a;)' FROM T",
          "SELECT q'[a;']' FROM T", "SELECT q'<a;'>' FROM T", "SELECT q'#a;'#' FROM T",
          "SELECT 1 FROM T"}},
        {"q literal under another terminator",
         "SET TERM ^ ;\nSELECT q'{^'}' FROM T^",
         {"SET TERM ^ ", "SELECT q'{^'}' FROM T"}},
        {"a word ending in q and introducers before quotes",
         "SELECT aq, _utf8'a;b' FROM T;SELECT 1 FROM T;",
         {"SELECT aq, _utf8'a;b' FROM T", "SELECT 1 FROM T"}},
        {"begin and end backup open no block",
         "alter database begin backup;alter database end backup;ALTER SCHEMA BEGIN BACKUP;"
         "select 1 from t;",
         {"alter database begin backup", "alter database end backup", "ALTER SCHEMA BEGIN BACKUP",
          "select 1 from t"}},
        {"begin still opens a block in other alter statements",
         "alter procedure p as begin x = 1; end;select 1 from t;",
         {"alter procedure p as begin x = 1; end", "select 1 from t"}},
        {"empty statements", ";;SELECT 1 FROM T;", {"", "", "SELECT 1 FROM T"}},
        {"comment line at the end gives nothing", "SELECT 1 FROM T;\n-- c\n", {"SELECT 1 FROM T"}},
        {"comment line and an empty line give a statement",
         "SELECT 1 FROM T;\n-- c\n\n",
         {"SELECT 1 FROM T", "-- c\n\n"}},
        {"the same with CR LF",
         "SELECT 1 FROM T;\r\n-- c\r\n\r\n",
         {"SELECT 1 FROM T", "-- c\r\n\r\n"}},
        {"no final terminator",
         "SELECT 1 FROM T;\nSELECT 2 FROM T",
         {"SELECT 1 FROM T", "SELECT 2 FROM T"}},
        {"unclosed quote swallows the rest",
         "SELECT 'a; FROM T;SELECT 2 FROM T;",
         {"SELECT 'a; FROM T;SELECT 2 FROM T;"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(Split(c.script)), c.expected);
        // Refills of at most three characters cut through keywords, quotes, comment marks and line
        // breaks, so "SELECT" arrives as "SEL" and "ECT". The pieces must not depend on where the
        // cuts fall.
        EXPECT_EQ(Texts(Split(c.script, 3)), c.expected);
    }
}

TEST(IBStatementParser, StartsAndLines)
{
    bool end = false;
    auto pieces =
        Split(QStringLiteral("\n\n  SELECT 1\nFROM T;\r\n\r\nSELECT 2 FROM T"), 102400, &end);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].start, 5);
    EXPECT_EQ(pieces[0].line, 3);
    // "SELECT 1", a line feed and "FROM T" make 8 + 1 + 6 = 15 characters, so the semicolon is at
    // 20.
    EXPECT_EQ(pieces[0].end, 5 + 15);
    EXPECT_EQ(pieces[1].line, 6);
    EXPECT_TRUE(end);
    // The semicolon at 20 and four line break characters put the second start at 25. Without a
    // final terminator the end is one past the last character: 25 + 15 = 40.
    EXPECT_EQ(pieces[1].end, 40);
}

// A generated script of every construct, with statements of known text.
QString MixedScript(int64_t minimum, QStringList* expected)
{
    // The fixed seed makes each run build the same script, so a failure can be repeated.
    std::mt19937 random(7);
    QString script;
    int n = 0;
    // Whole statements are added until the minimum is reached, so the script may be somewhat
    // longer but never ends inside a statement.
    while (script.size() < minimum) {
        QString statement;
        switch (random() % 5) {
        case 0:
            // arg() replaces both %1 marks with the same number. The literal holds a semicolon and
            // a doubled quote, neither of which may end anything.
            statement = QStringLiteral("INSERT INTO T%1 (A, B) VALUES (%1, 'x;y''z')").arg(n);
            break;
        case 1:
            statement =
                QStringLiteral("CREATE PROCEDURE P%1 AS DECLARE VARIABLE V INTEGER;\nBEGIN\n  V = "
                               "CASE WHEN V > 1 THEN 2 ELSE 3 END; /* ; */\n  -- ;\nEND")
                    .arg(n);
            break;
        case 2:
            // The first arg() fills %1 with forty letters Q and the second fills %2. The long name
            // gives small refills many places to cut, and its Qs must not be taken for the start
            // of a q literal.
            statement = QStringLiteral("SELECT \"A;\" FROM %1_%2").arg(QString(40, u'Q')).arg(n);
            break;
        case 3:
            statement = QStringLiteral("CREATE TABLE T%1 (ID INTEGER NOT NULL)").arg(n);
            break;
        default:
            // The word begin inside a literal must not open a block, or the statements after it
            // would be joined to this one.
            statement = QStringLiteral("UPDATE T SET A = %1 WHERE B = 'begin'").arg(n);
        }
        // The line break goes into the script but not into the expected text, because the splitter
        // passes over blanks before the next statement.
        script += statement + QStringLiteral(";\r\n");
        expected->append(statement);
        ++n;
    }
    return script;
}

TEST(IBStatementParser, SmallBuffersSplitLikeOneBuffer)
{
    QStringList expected;
    const QString script = MixedScript(300000, &expected);
    ASSERT_GT(script.size(), 300000);
    const auto whole = Split(script);
    EXPECT_EQ(Texts(whole), expected);
    // The sizes go from one character per refill to many statements at once, so that tokens and
    // statements are cut at many different offsets.
    for (int64_t chunk : {1, 7, 51, 4096}) {
        SCOPED_TRACE(chunk);
        const auto small = Split(script, chunk);
        // The common part is compared first, stopping at the first piece that differs in position,
        // line or text. Comparing the counts first would only tell that something went wrong, not
        // where.
        for (size_t i = 0; i < std::min(small.size(), whole.size()); ++i)
            ASSERT_TRUE(small[i] == whole[i])
                << i << ": " << small[i].start << "/" << whole[i].start << " " << small[i].end
                << "/" << whole[i].end << " " << small[i].line << "/" << whole[i].line << " "
                << small[i].text.toStdString() << "|" << whole[i].text.toStdString();
        ASSERT_EQ(small.size(), whole.size());
    }
}

TEST(IBStatementParser, UnknownDelimiterIndex)
{
    TIBStatementParser splitter;
    splitter.Reset();
    EXPECT_EQ(splitter.DelimiterCount(), 8);
    try {
        // With 8 delimiters the valid indices are 0 to 7, so 8 is the first one past the end.
        splitter.SelectDelimiter(8);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown delimiter index - 8"));
    }
}

TEST(IBStatementParser, StopRequestReturnsAtOnce)
{
    TIBStatementParser splitter;
    const QString script = QStringLiteral("SELECT 1 FROM T;");
    splitter.OnRefill = [&](TIBStatementParser&, char16_t*& write, int64_t room, bool& endOfData) {
        std::copy_n(reinterpret_cast<const char16_t*>(script.constData()), script.size(), write);
        write += script.size();
        endOfData = true;
    };
    // The stop is requested from the very start. Although a refill would supply a complete
    // statement, the call must return without one, and without claiming the end of the text.
    splitter.StopRequested = [] { return true; };
    splitter.Reset();
    bool end = false;
    splitter.ReadStatement(end);
    EXPECT_FALSE(end);
    EXPECT_EQ(splitter.NextStatementStart(), 0);
}

} // namespace
