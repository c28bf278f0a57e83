// Classification of script statements by the InterBase/Firebird parser.
#include "foundation/charsets/Charsets.h"
#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/ScriptDatabase.h"
#include "tests/sqlparse/script/QtPrint.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/ScopedOverride.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace harlock;

namespace {

// Feeds script texts to TIBParser and checks the kind, argument and error of the resulting
// statements, along with the details kept by the statement classes. The Parse helpers switch
// client directives on, parse a whole text and copy the results out, so tables of cases can be
// compared by value. Tests that need a typed statement pass their own parser and cast what
// GetIFStatement returns. Directives in a script change parser state such as the dialect, the
// terminator and the current database, which some tests read afterwards. The last ones read
// scripts from devices, run the accepted statements on a live server and check client library
// files.
struct Parsed {
    int kind;
    QString argument;
    QString error;
};

// A new parse on the same parser starts again at index 0. Pointers from GetIFStatement belong to
// the earlier parse, so the tests fetch them anew after each call.
std::vector<Parsed> Parse(TIBParser& parser, const QString& script)
{
    parser.ClientDirectives = true;
    parser.ParseText(script, nullptr);
    std::vector<Parsed> out;
    for (int64_t i = 0; i < parser.GetStatementCount(); ++i) {
        auto* s = parser.GetIFStatement(i);
        out.push_back({s->Kind, s->GetArgumentText(), s->ErrorText});
    }
    return out;
}

// The dialect has to be set before the parse, because it decides how double quotes are read. The
// parser is gone on return, so callers get only the copied values.
std::vector<Parsed> Parse(const QString& script, int dialect = 3)
{
    TIBParser parser;
    parser.SetSQLDialect(dialect);
    return Parse(parser, script);
}

struct KindCase {
    const char* sql;
    int kind;
    // The name the parser reports, without quotes. It is empty where a statement names nothing,
    // and Unknown where a name was expected but not found.
    const char* argument;
};

// One statement per case; the argument is the object name the parser reads.
TEST(IBParser, ClassificationTable)
{
    // Some arguments need care. COMMENT ON COLUMN T1.ID gives the column, not the table. A SELECT
    // gives the table of its outer FROM, skipping the FROM of a subquery in the column list or
    // inside SUBSTRING. A derived table gives the word SELECT, and a SELECT without FROM gives
    // Unknown. Trigger kinds depend on the form: CREATE TRIGGER ... FOR T1 is 68, while BEFORE
    // INSERT ON T1 is 75.
    const KindCase cases[] = {
        {"CREATE DATABASE 'h:/x.fdb' USER 'A' PASSWORD 'B'", 1, "h:/x.fdb"},
        {"ALTER DATABASE ADD FILE 'x2.fdb' STARTING 1000", 2, ""},
        {"DROP DATABASE", 3, ""},
        {"COMMENT ON DATABASE IS 'db'", 5, ""},
        {"ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE", 6, "UTF8"},
        {"SET NAMES WIN1252", 7, "WIN1252"},
        {"SET SQL DIALECT 1", 8, "1"},
        {"CREATE SHADOW 1 'x.shd'", 9, ""},
        {"DROP SHADOW 1", 10, ""},
        {"CREATE DOMAIN D_ID AS INTEGER NOT NULL", 11, "D_ID"},
        {"DROP DOMAIN D_ID", 12, "D_ID"},
        {"ALTER DOMAIN D_ID SET DEFAULT 0", 14, "D_ID"},
        {"COMMENT ON DOMAIN D_ID IS 'key'", 20, "D_ID"},
        {"GRANT USAGE ON DOMAIN D_ID TO U", 21, "D_ID"},
        {"REVOKE USAGE ON DOMAIN D_ID FROM U", 22, "D_ID"},
        {"CREATE TABLE T1 (ID INTEGER)", 23, "T1"},
        {"CREATE GLOBAL TEMPORARY TABLE TT (ID INTEGER)", 23, "TT"},
        {"DROP TABLE T1", 24, "T1"},
        {"ALTER TABLE T1 ADD X INTEGER", 25, "T1"},
        {"RECREATE TABLE T1 (ID INTEGER)", 26, "T1"},
        {"COMMENT ON TABLE T1 IS 'a table'", 43, "T1"},
        {"COMMENT ON COLUMN T1.ID IS 'key'", 44, "ID"},
        {"CREATE INDEX IX1 ON T1 (ID)", 45, "IX1"},
        {"CREATE UNIQUE DESC INDEX IX2 ON T1 (ID)", 45, "IX2"},
        {"CREATE ASC INDEX IX3 ON T1 (ID)", 45, "IX3"},
        {"DROP INDEX IX1", 46, "IX1"},
        {"ALTER INDEX IX1 INACTIVE", 47, "IX1"},
        {"SET STATISTICS INDEX IX1", 48, "IX1"},
        {"CREATE VIEW V1 AS SELECT ID FROM T1", 50, "V1"},
        {"DROP VIEW V1", 51, "V1"},
        {"ALTER VIEW V1 AS SELECT ID FROM T1", 52, "V1"},
        {"CREATE OR ALTER VIEW V1 AS SELECT ID FROM T1", 53, "V1"},
        {"RECREATE VIEW V1 AS SELECT ID FROM T1", 54, "V1"},
        {"COMMENT ON VIEW V1 IS 'v'", 55, "V1"},
        {"CREATE PROCEDURE P1 AS BEGIN END", 58, "P1"},
        {"DROP PROCEDURE P1", 59, "P1"},
        {"ALTER PROCEDURE P1 AS BEGIN END", 60, "P1"},
        {"CREATE OR ALTER PROCEDURE P1 AS BEGIN END", 61, "P1"},
        {"RECREATE PROCEDURE P1 AS BEGIN END", 62, "P1"},
        {"COMMENT ON PROCEDURE P1 IS 'p'", 63, "P1"},
        {"GRANT EXECUTE ON PROCEDURE P1 TO U", 64, "P1"},
        {"REVOKE EXECUTE ON PROCEDURE P1 FROM U", 65, "P1"},
        {"EXECUTE PROCEDURE P1 1, 2", 66, "P1"},
        {"COMMENT ON PROCEDURE PARAMETER P1.A IS 'arg'", 67, "A"},
        {"CREATE TRIGGER TR1 FOR T1 BEFORE INSERT AS BEGIN END", 68, "TR1"},
        {"DROP TRIGGER TR1", 69, "TR1"},
        {"ALTER TRIGGER TR1 POSITION 1", 71, "TR1"},
        {"RECREATE TRIGGER TR1 FOR T1 AS BEGIN END", 72, "TR1"},
        {"CREATE OR ALTER TRIGGER TR1 FOR T1 AS BEGIN END", 73, "TR1"},
        {"COMMENT ON TRIGGER TR1 IS 't'", 74, "TR1"},
        {"CREATE TRIGGER TR2 ACTIVE BEFORE INSERT ON T1 AS BEGIN END", 75, "TR2"},
        {"ALTER TRIGGER TR1 INACTIVE", 76, "TR1"},
        {"RECREATE TRIGGER TR1 ON CONNECT AS BEGIN END", 77, "TR1"},
        {"CREATE OR ALTER TRIGGER TR1 ACTIVE ON DISCONNECT AS BEGIN END", 78, "TR1"},
        {"CREATE EXCEPTION E1 'boom'", 80, "E1"},
        {"ALTER EXCEPTION E1 'bang'", 81, "E1"},
        {"DROP EXCEPTION E1", 82, "E1"},
        {"COMMENT ON EXCEPTION E1 IS 'e'", 83, "E1"},
        {"CREATE OR ALTER EXCEPTION E1 'x'", 84, "E1"},
        {"RECREATE EXCEPTION E1 'x'", 85, "E1"},
        {"GRANT USAGE ON EXCEPTION E1 TO U", 86, "E1"},
        {"REVOKE USAGE ON EXCEPTION E1 FROM U", 87, "E1"},
        {"CREATE COLLATION C1 FOR UTF8 FROM UNICODE CASE INSENSITIVE", 88, "C1"},
        {"DROP COLLATION C1", 89, "C1"},
        {"GRANT USAGE ON COLLATION C1 TO U", 91, "C1"},
        {"CREATE GENERATOR G1", 93, "G1"},
        {"CREATE SEQUENCE G2", 93, "G2"},
        {"ALTER SEQUENCE G1 RESTART WITH 5", 94, "G1"},
        {"SET GENERATOR G1 TO 5", 94, "G1"},
        {"DROP GENERATOR G1", 95, "G1"},
        {"GRANT USAGE ON SEQUENCE G1 TO U", 96, "G1"},
        {"REVOKE USAGE ON GENERATOR G1 FROM U", 97, "G1"},
        {"DECLARE EXTERNAL FUNCTION F1 ENTRY_POINT 'f' MODULE_NAME 'm'", 98, "F1"},
        {"DROP EXTERNAL FUNCTION F1", 99, "F1"},
        {"ALTER EXTERNAL FUNCTION F1 ENTRY_POINT 'g'", 100, "F1"},
        {"COMMENT ON EXTERNAL FUNCTION F1 IS 'udf'", 103, "F1"},
        {"CREATE FUNCTION F2 RETURNS INT AS BEGIN RETURN 1; END", 104, "F2"},
        {"COMMENT ON FUNCTION F2 IS 'f'", 107, "F2"},
        {"COMMENT ON FUNCTION PARAMETER F2.A IS 'a'", 108, "A"},
        {"CREATE OR ALTER FUNCTION F2 RETURNS INT AS BEGIN RETURN 1; END", 109, "F2"},
        {"CREATE PACKAGE PK AS BEGIN END", 110, "PK"},
        {"CREATE PACKAGE BODY PK AS BEGIN END", 111, "PK"},
        {"DROP PACKAGE PK", 112, "PK"},
        {"DROP PACKAGE BODY PK", 113, "PK"},
        {"ALTER PACKAGE PK AS BEGIN END", 114, "PK"},
        {"COMMENT ON PACKAGE PK IS 'pk'", 116, "PK"},
        {"RECREATE PACKAGE PK AS BEGIN END", 117, "PK"},
        {"RECREATE PACKAGE BODY PK AS BEGIN END", 118, "PK"},
        {"CREATE OR ALTER PACKAGE PK AS BEGIN END", 119, "PK"},
        {"DECLARE FILTER FL INPUT_TYPE 1 OUTPUT_TYPE 2 ENTRY_POINT 'e' MODULE_NAME 'm'", 120, "FL"},
        {"DROP FILTER FL", 121, "FL"},
        {"COMMENT ON FILTER FL IS 'f'", 123, "FL"},
        {"CREATE JOURNAL J1", 124, "J1"},
        {"DROP JOURNAL J1", 125, "J1"},
        {"CREATE JOURNAL ARCHIVE J2", 126, "J2"},
        {"DROP JOURNAL ARCHIVE J2", 127, "J2"},
        {"CREATE ROLE R1", 128, "R1"},
        {"DROP ROLE R1", 129, "R1"},
        {"ALTER ROLE R1 SET AUTO ADMIN MAPPING", 130, "R1"},
        {"GRANT R1 TO U", 131, "R1"},
        {"GRANT CREATE TABLE TO U2", 131, "U2"},
        {"REVOKE R1 FROM U", 132, "R1"},
        {"SET ROLE R1", 133, "R1"},
        {"SET TRUSTED ROLE", 133, ""},
        {"CREATE USER U1 PASSWORD 'pw'", 134, "U1"},
        {"ALTER USER U1 SET FIRSTNAME 'Ann'", 135, "U1"},
        {"DROP USER U1", 136, "U1"},
        {"REVOKE ADMIN OPTION FOR R1 FROM U", 144, ""},
        {"INSERT INTO T1 (ID) VALUES (1)", 150, "T1"},
        {"UPDATE T1 SET ID = 2", 151, "T1"},
        {"DELETE FROM T1 WHERE ID = 1", 152, "T1"},
        {"SELECT ID FROM T1", 153, "T1"},
        {"SELECT (SELECT MAX(X) FROM T2) FROM T1", 153, "T1"},
        {"SELECT SUBSTRING(A FROM 2) FROM T1", 153, "T1"},
        {"SELECT * FROM (SELECT 1 FROM T1)", 153, "SELECT"},
        {"SELECT 1", 153, "Unknown"},
        {"MERGE INTO T1 USING T2 ON T1.ID = T2.ID WHEN MATCHED THEN DELETE", 154, "T1"},
        {"UPDATE OR INSERT INTO T1 (ID) VALUES (1)", 155, "T1"},
        {"WITH C AS (SELECT ID FROM T2) SELECT ID FROM C", 156, "C"},
        {"EXECUTE BLOCK AS BEGIN END", 160, "BLOCK"},
        {"EXECUTE EXP BLOCK AS BEGIN END", 161, "EXPANDED BLOCK"},
        {"EXECUTE STATEMENT 'select 1 from t1'", 162, "STATEMENT"},
        {"COMMIT", 163, ""},
        {"COMMIT WORK", 163, ""},
        {"ROLLBACK", 164, ""},
        {"SET TRANSACTION SNAPSHOT", 165, ""},
        {"SAVEPOINT S1", 166, "S1"},
        {"RELEASE SAVEPOINT S1", 167, "S1"},
        {"DECLARE C1 CURSOR FOR SELECT ID FROM T1", 168, "C1"},
        {"OPEN C1", 169, "C1"},
        {"FETCH C1", 170, "C1"},
        {"CLOSE C1", 171, "C1"},
        {"SET AUTODDL OFF", 173, "OFF"},
        {"SET BLOBFILE 'data.lob'", 174, "data.lob"},
        {"INPUT 'more.sql'", 176, "more.sql"},
        {"RECONNECT", 4, ""},
        {"CONNECT 'srv:db' USER 'SYSDBA'", 0, "srv:db"},
        {"GRANT USAGE ON CHARACTER SET UTF8 TO U", 180, "UTF8"},
        {"REVOKE USAGE ON CHARACTER SET UTF8 FROM U", 181, "UTF8"},
        {"GRANT SELECT ON T1 TO U", 41, "T1"},
        {"REVOKE SELECT ON TABLE T1 FROM U", 42, "T1"},
        {"DESCRIBE TABLE T1 'described'", 43, "T1"},
        {"DESCRIBE FIELD ID TABLE T1 'col'", 44, "ID"},
        {"FROB T1", 175, ""},
        {"CREATE CHEESE X", 175, ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto parsed = Parse(QString::fromUtf8(c.sql) + u';');
        // The size has to be asserted before parsed[0] is read; more than one entry would mean
        // that the text was split inside the statement.
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].kind, c.kind) << parsed[0].error.toStdString();
        EXPECT_EQ(parsed[0].argument, QString::fromUtf8(c.argument));
        // Kind 175 is an unknown statement and may carry an error text. A recognised statement
        // must not.
        if (c.kind != 175) {
            EXPECT_TRUE(parsed[0].error.isEmpty()) << parsed[0].error.toStdString();
        }
    }
}

TEST(IBParser, QuotingByDialect)
{
    // Dialect 3: double quotes delimit identifiers; dialect 1: strings.
    auto d3 = Parse(QStringLiteral("CREATE TABLE \"My Table\" (ID INTEGER);"), 3);
    ASSERT_EQ(d3.size(), 1u);
    EXPECT_EQ(d3[0].kind, 23);
    EXPECT_EQ(d3[0].argument, QStringLiteral("My Table"));
    auto d1 = Parse(QStringLiteral("CREATE TABLE \"My Table\" (ID INTEGER);"), 1);
    EXPECT_EQ(d1[0].kind, 23);
    // In dialect 1 the quoted text is a string, so the statement is still a CREATE TABLE but has
    // no name to report.
    EXPECT_EQ(d1[0].argument, QStringLiteral("Unknown"));
    // BOOLEAN is a plain name in dialect 1.
    EXPECT_EQ(Parse(QStringLiteral("UPDATE BOOLEAN SET A = 1;"), 1)[0].argument,
              QStringLiteral("BOOLEAN"));
    // The directive already applies to the next statement of the same script, although the parser
    // started in dialect 3.
    EXPECT_EQ(
        Parse(QStringLiteral("SET SQL DIALECT 1; CREATE TABLE \"X\" (A INT);"), 3)[1].argument,
        QStringLiteral("Unknown"));
}

TEST(IBParser, SetTermToggles)
{
    TIBParser parser;
    // The terminator goes from ; to ^, back to ; and to ^ again. While it is ^, the semicolon
    // inside the procedure body does not end the statement. The fifth statement asks for !! and is
    // refused.
    auto parsed = Parse(parser, QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; "
                                               "END^\nSET TERM ; ^\nSET TERM ^ ;\nSET TERM !! ^"));
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed[0].kind, skSetTerm);
    EXPECT_EQ(parsed[0].argument, QStringLiteral("^"));
    EXPECT_EQ(parsed[1].kind, 58);
    EXPECT_EQ(parsed[2].kind, skSetTerm);
    EXPECT_EQ(parsed[2].argument, QStringLiteral(";"));
    EXPECT_EQ(parsed[3].kind, skSetTerm);
    EXPECT_EQ(parsed[4].kind, skUnknown);
    EXPECT_EQ(parsed[4].error, QStringLiteral("Illegal terminator!"));
    // The refused SET TERM leaves the terminator of the fourth statement in force.
    EXPECT_EQ(parser.CurrentTerminator(), QStringLiteral("^"));
    // The statement text comes back without its terminator.
    QString text;
    ASSERT_TRUE(parser.GetStatementText(1, text));
    EXPECT_EQ(text, QStringLiteral("CREATE PROCEDURE P AS BEGIN X = 1; END"));

    // SET TERM is refused without client directives.
    TIBParser plain;
    plain.ParseText(QStringLiteral("SET TERM ^ ;"), nullptr);
    // Without ClientDirectives the same text that worked above becomes an unknown statement.
    EXPECT_EQ(plain.GetIFStatement(0)->Kind, skUnknown);
}

TEST(IBParser, DialectDirective)
{
    TIBParser parser;
    auto parsed = Parse(parser, QStringLiteral("SET SQL DIALECT 4;"));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].kind, skUnknown);
    EXPECT_EQ(parsed[0].error, QStringLiteral("Erroneous statement!"));
    // A refused dialect leaves the parser at the value it had before.
    EXPECT_EQ(parser.SQLDialect(), 3);
    Parse(parser, QStringLiteral("SET SQL DIALECT 1;"));
    // The dialect set by a script stays with the parser after the parse has ended.
    EXPECT_EQ(parser.SQLDialect(), 1);
}

TEST(IBParser, ConnectClauses)
{
    TIBParser parser;
    Parse(parser, QStringLiteral("CONNECT 'srv:db' USER 'SYSDBA' SSHHOST 'gate:2222';"));
    auto* db = dynamic_cast<TIFDatabaseStatement*>(parser.GetIFStatement(0));
    ASSERT_NE(db, nullptr);
    // A parameter of CONNECT keeps the quotes it was written with, while SSHHost and DatabaseName
    // come without them.
    EXPECT_EQ(db->GetParameter(28), QStringLiteral("'SYSDBA'"));
    EXPECT_EQ(db->SSHHost, QStringLiteral("gate"));
    // The host literal is split at the colon: gate:2222 gives the host gate and the port 2222.
    EXPECT_EQ(db->SSHPort, 2222);
    EXPECT_EQ(db->ConnectionType, TIFDatabaseStatement::dbctSSH);
    EXPECT_EQ(db->DatabaseName, QStringLiteral("srv:db"));

    Parse(parser, QStringLiteral("CONNECT 'srv:db' SSHHOST 'gate' CHARACTER SET UTF8;"));
    db = dynamic_cast<TIFDatabaseStatement*>(parser.GetIFStatement(0));
    EXPECT_EQ(db->SSHHost, QStringLiteral("gate"));
    // Without a colon the port is 22.
    EXPECT_EQ(db->SSHPort, 22);
    // The CHARACTER SET clause is found under the same number as lc_ctype, and its unquoted value
    // is kept as written.
    EXPECT_EQ(db->GetParameter(48), QStringLiteral("UTF8"));

    for (const char* bad :
         {"CONNECT 'srv:db' SSHHOST 'gate:';", "CONNECT 'srv:db' client 'x';", "CONNECT srv;"}) {
        SCOPED_TRACE(bad);
        auto parsed = Parse(parser, QString::fromUtf8(bad));
        // Three refusals: a colon without a port behind it, the word client in lower case, and a
        // database name without quotes. In each case the whole statement becomes unknown instead
        // of losing only the clause.
        EXPECT_EQ(parsed[0].kind, skUnknown);
        EXPECT_EQ(parsed[0].error, QStringLiteral("Erroneous statement!"));
    }
    // The parse only records the client library: the file is looked at when the
    // statement runs.
    int checks = 0;
    auto parsed = [&] {
        // Counts how often the library check is called and would refuse any file. The override
        // lives only in this lambda, so it covers the parse and nothing after it.
        const test::TScopedOverride check(ClientLibraryCheck(), [&](const QString&, QString*) {
            ++checks;
            return false;
        });
        return Parse(parser, QStringLiteral("CONNECT 'srv:db' CLIENT '/nonexistent/lib.so';"));
    }();
    EXPECT_EQ(parsed[0].kind, skConnect);
    EXPECT_TRUE(parsed[0].error.isEmpty());
    // A parse that looked at the file would have raised the counter and met a refusal.
    EXPECT_EQ(checks, 0);
    // Fetched again, because the parse above replaced the statements that db pointed into.
    db = dynamic_cast<TIFDatabaseStatement*>(parser.GetIFStatement(0));
    EXPECT_EQ(db->ClientLibrary, QStringLiteral("/nonexistent/lib.so"));
    try {
        // This is the step a run takes before it uses the statement, and the missing file is
        // reported here as EClientLibrary.
        db->CheckRunnable();
        FAIL() << "no exception";
    } catch (const EClientLibrary& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent/lib.so")));
    }
}

TEST(IBParser, CreateDatabaseClauses)
{
    TIBParser parser;
    Parse(parser, QStringLiteral("CREATE DATABASE 'h:/d.fdb' USER 'adm' PASSWORD 'pw' PAGE_SIZE = "
                                 "8192 DEFAULT CHARACTER SET UTF8 COLLATION UNICODE FILE 'd2.fdb' "
                                 "STARTING AT PAGE 5000 LENGTH 100 PAGES SQL DIALECT 1;"));
    auto* db = dynamic_cast<TIFDatabaseStatement*>(parser.GetIFStatement(0));
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->ErrorText.isEmpty()) << db->ErrorText.toStdString();
    // Clauses are stored in a normal form, one entry for each. PAGE_SIZE = 8192 loses its equals
    // sign, STARTING AT PAGE 5000 becomes STARTING 5000 within the FILE entry, and LENGTH 100
    // PAGES becomes an entry of its own. SQL DIALECT is not in the list; it goes to the SQLDialect
    // member.
    EXPECT_EQ(db->Parameters, (QStringList{"USER 'adm'", "PASSWORD 'pw'", "PAGE_SIZE 8192",
                                           "DEFAULT CHARACTER SET UTF8", "COLLATION UNICODE",
                                           "FILE 'd2.fdb' STARTING 5000", "LENGTH 100"}));
    // Unlike for CONNECT, the value is taken out of the clause text without its quotes.
    EXPECT_EQ(db->GetParameter(28), QStringLiteral("adm"));
    EXPECT_EQ(db->SQLDialect, 1);
    // The dialect of the new database also becomes the parser's dialect, as with SET SQL DIALECT.
    EXPECT_EQ(parser.SQLDialect(), 1);
}

TEST(IBParser, CommentsAndUsers)
{
    TIBParser parser;
    // This makes five statements. The fourth is an ALTER USER that changes nothing, and the fifth
    // holds only a comment before its terminator.
    Parse(parser, QStringLiteral("COMMENT ON COLUMN T.C IS 'text';COMMENT ON TABLE T IS NULL;"
                                 "CREATE USER BOB PASSWORD 'pw' FIRSTNAME 'Bob';"
                                 "ALTER USER BOB;-- only a comment\n;"));
    auto* c = dynamic_cast<TIFDescribeStatement*>(parser.GetIFStatement(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Kind, 44);
    // T.C is split: the table becomes the owner, and the column becomes the argument.
    EXPECT_EQ(c->OwnerName, QStringLiteral("T"));
    EXPECT_EQ(c->GetArgumentText(), QStringLiteral("C"));
    EXPECT_EQ(c->ObjectType, 3);
    EXPECT_EQ(c->Comment, QStringLiteral("text"));
    auto* n = dynamic_cast<TIFDescribeStatement*>(parser.GetIFStatement(1));
    EXPECT_EQ(n->Kind, 43);
    // IS NULL leaves the comment empty, and the statement is still a normal comment on a table.
    EXPECT_TRUE(n->Comment.isEmpty());
    auto* u = dynamic_cast<TIFUserStatement*>(parser.GetIFStatement(2));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Password, QStringLiteral("pw"));
    EXPECT_EQ(u->FirstName, QStringLiteral("Bob"));
    // Without an attribute to change, ALTER USER is not accepted.
    EXPECT_EQ(parser.GetIFStatement(3)->Kind, skUnknown);
    EXPECT_EQ(parser.GetIFStatement(4)->Kind, skUnknown);
    // A comment alone still makes a statement with an index of its own, but with an error, so a
    // script can report it.
    EXPECT_EQ(parser.GetIFStatement(4)->ErrorText, QStringLiteral("Unknown statement!"));
}

TEST(IBParser, TransactionOptionsReplaceDefaults)
{
    // The list starts with the defaults write, isc_tpb_nowait, read_committed and rec_version. An
    // option removes the default it conflicts with and is appended at the end, so READ ONLY NO
    // WAIT leaves read_committed and rec_version in front, followed by read and nowait. Reserved
    // tables each get their own pair of sharing mode and lock, and without a FOR part the pair is
    // shared and lock_write.
    struct {
        const char* sql;
        QStringList lines;
    } cases[] = {
        {"SET TRANSACTION READ ONLY NO WAIT", {"read_committed", "rec_version", "read", "nowait"}},
        {"SET TRANSACTION WAIT SNAPSHOT", {"write", "wait", "concurrency"}},
        {"SET TRANSACTION READ COMMITTED NO RECORD_VERSION",
         {"write", "isc_tpb_nowait", "read_committed", "no_rec_version"}},
        // A lock timeout waits; NO WAIT beside it is left for the server to refuse.
        {"SET TRANSACTION ISOLATION LEVEL SNAPSHOT TABLE STABILITY LOCK TIMEOUT 5",
         {"write", "consistency", "wait", "lock_timeout=5"}},
        {"SET TRANSACTION NO WAIT LOCK TIMEOUT 1",
         {"write", "read_committed", "rec_version", "nowait", "lock_timeout=1"}},
        {"SET TRANSACTION RESERVING A, B FOR PROTECTED WRITE",
         {"write", "isc_tpb_nowait", "read_committed", "rec_version", "protected", "lock_write=A",
          "protected", "lock_write=B"}},
        {"SET TRANSACTION TR1 RESERVING C",
         {"write", "isc_tpb_nowait", "read_committed", "rec_version", "shared", "lock_write=C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TIBParser parser;
        Parse(parser, QString::fromUtf8(c.sql) + u';');
        auto* t = dynamic_cast<TIFTransactionStatement*>(parser.GetIFStatement(0));
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->ErrorText.isEmpty()) << t->ErrorText.toStdString();
        EXPECT_EQ(t->Parameters, c.lines);
    }
    // The words WORK and SAVEPOINT are both optional. A quoted name keeps its case and blanks, and
    // a ROLLBACK without TO leaves the savepoint name empty.
    const std::pair<const char*, const char*> rollbacks[] = {
        {"ROLLBACK TO SAVEPOINT S1", "S1"}, {"ROLLBACK WORK TO S1", "S1"},
        {"ROLLBACK TO \"s 1\"", "s 1"},     {"ROLLBACK WORK", ""}};
    for (const auto& [sql, savepoint] : rollbacks) {
        SCOPED_TRACE(sql);
        TIBParser parser;
        Parse(parser, QString::fromUtf8(sql) + u';');
        auto* t = dynamic_cast<TIFTransactionStatement*>(parser.GetIFStatement(0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Kind, skRollback);
        EXPECT_EQ(t->SavepointName, QString::fromUtf8(savepoint));
    }
    // READ needs a second word, ONLY, WRITE or COMMITTED, so the statement ends too early.
    auto bad = Parse(QStringLiteral("SET TRANSACTION READ;"));
    EXPECT_EQ(bad[0].kind, skUnknown);
    EXPECT_EQ(bad[0].error, QStringLiteral("Erroneous statement!"));
}

TEST(IBParser, GrantOnViewNeedsTheViewInTheParse)
{
    auto parsed = Parse(QStringLiteral("GRANT SELECT ON V TO U;CREATE VIEW V AS SELECT 1 FROM T;"
                                       "GRANT SELECT ON V TO U;GRANT EXECUTE ON FUNCTION F TO U;"));
    ASSERT_EQ(parsed.size(), 4u);
    // V is not known yet at the first GRANT, so it is classified as a grant on a table.
    EXPECT_EQ(parsed[0].kind, 41);
    // The text is the same as in the first statement, but the CREATE VIEW between them has made V
    // known as a view, so the kind changes from 41 to 56.
    EXPECT_EQ(parsed[2].kind, 56);
    // Privileges on other objects still give a statement, so the script runs them.
    EXPECT_EQ(parsed[3].kind, skOtherDDL);
    EXPECT_EQ(parsed[3].argument, QStringLiteral("F"));
    EXPECT_TRUE(parsed[3].error.isEmpty());
}

TEST(IBParser, TransactionClauseOfDML)
{
    TIBParser parser;
    Parse(parser, QStringLiteral("INSERT TRANSACTION TR1 INTO T (A) VALUES (1);"));
    auto* d = dynamic_cast<TIFDMLStatement*>(parser.GetIFStatement(0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetArgumentText(), QStringLiteral("T"));
    EXPECT_EQ(d->TransactionName(), QStringLiteral("TR1"));
    // Positions count from 1. INSERT and its blank take 1 to 7, so TRANSACTION starts at 8.
    EXPECT_EQ(d->TransactionStart(), 8);
    // The end is exclusive: TR1 takes 20 to 22, so the clause ends at 23. The argument is still
    // the table T, not the transaction name.
    EXPECT_EQ(d->TransactionEnd(), 23);
}

TEST(IBParser, EmptyTextAndPositions)
{
    TIBParser parser;
    parser.ParseText(QString(), nullptr);
    EXPECT_EQ(parser.GetStatementCount(), 0);
    // A parse without any statement is complete, not pending.
    EXPECT_TRUE(parser.Complete());

    Parse(parser, QStringLiteral("\n  SELECT 1 FROM T;\nCOMMIT"));
    ASSERT_EQ(parser.GetStatementCount(), 2);
    // Counted from 1: the line break is 1, the two blanks are 2 and 3, and SELECT starts at 4.
    // Leading white space is not part of the statement.
    EXPECT_EQ(parser.GetStatement(0)->StartPosition, 4);
    EXPECT_EQ(parser.GetStatement(0)->StartLine, 2);
    EXPECT_EQ(parser.GetStatement(1)->StartLine, 3);
    // The end of the text ends the last statement just as a terminator does.
    EXPECT_EQ(parser.GetStatement(1)->GetSQLText(), QStringLiteral("COMMIT"));
    EXPECT_EQ(parser.GetStatement(0)->GetSQLText(), QStringLiteral("SELECT 1 FROM T"));
}

} // namespace

namespace {

// A database held in memory. The parser reads and changes its login through the connection values,
// so a test can look at values afterwards to see what a CONNECT did.
struct FakeDatabase : TScriptDatabase {
    QString alias, connection;
    bool connected = false, storesPassword = false;
    int dialect = 3;
    TScriptConnectionValues values;
    // Points back to the repository that owns the database; it is not owned here. AddDatabase sets
    // it, and a parser given only a database can reach the repository through it.
    TScriptRepository* repository = nullptr;
    QString Alias() const override { return alias; }
    QString ConnectionString() const override { return connection; }
    int32_t ConnectionType() const override { return 0; }
    bool Connected() const override { return connected; }
    int32_t SQLDialect() const override { return dialect; }
    QString Login() const override { return values.Login; }
    bool StoresPassword() const override { return storesPassword; }
    TScriptConnectionValues GetConnectionValues() const override { return values; }
    void SetConnectionValues(const TScriptConnectionValues& v) override { values = v; }
    TScriptRepository* Repository() const override { return repository; }
};

// Keeps databases and hosts in lists and looks them up by exact comparison, so tests can count
// what a parse has registered.
struct FakeRepository : TScriptRepository {
    // Held by pointer, so the addresses handed out by AddDatabase stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<FakeDatabase>> databases;
    std::vector<TScriptHostSettings> hosts;
    TScriptDatabase* FindDatabaseByAlias(const QString& alias) const override
    {
        for (const auto& d : databases)
            if (d->alias == alias)
                return d.get();
        return nullptr;
    }
    TScriptDatabase* FindDatabaseByConnectionString(const QString& c) const override
    {
        for (const auto& d : databases)
            if (d->connection == c)
                return d.get();
        return nullptr;
    }
    bool HostRegistered(const QString& name, int32_t port) const override
    {
        for (const auto& h : hosts)
            if (h.Name == name && h.Port == port)
                return true;
        return false;
    }
    void AddHost(const TScriptHostSettings& host) override { hosts.push_back(host); }
    TScriptDatabase* AddDatabase(const QString& path, const QString& host, int32_t port) override
    {
        auto d = std::make_unique<FakeDatabase>();
        d->alias = path;
        // The connection string is host:path without the port. The path also serves as the alias
        // until a test changes it.
        d->connection = host + u':' + path;
        d->repository = this;
        databases.push_back(std::move(d));
        return databases.back().get();
    }
    void RemoveDatabase(TScriptDatabase*) override {}
    TScriptDatabase* PrepareCopy(TScriptDatabase*) override { return nullptr; }
};

TEST(IBParser, ConnectSwitchesAndRegistersDatabases)
{
    FakeRepository repository;
    // The new database answers to its path. Renaming it to A below is what lets CONNECT 'A' find
    // it by alias.
    auto* known = static_cast<FakeDatabase*>(repository.AddDatabase("/db/a.fdb", "srv", 0));
    known->alias = "A";
    TIBParser parser;
    // The parser is given nothing but this database, so its repository has to be reached through
    // the database.
    parser.SetDatabase(known);

    // A known database takes the login; its password only when it stores passwords.
    Parse(parser, QStringLiteral("CONNECT 'A' USER 'ADM' PASSWORD 'pw';"));
    EXPECT_EQ(known->values.Login, QStringLiteral("ADM"));
    // The login has been taken over while the password has not, because storesPassword is still
    // false.
    EXPECT_TRUE(known->values.Password.isEmpty());
    known->storesPassword = true;
    Parse(parser, QStringLiteral("CONNECT 'A' USER 'ADM' PASSWORD 'pw';"));
    EXPECT_EQ(known->values.Password, QStringLiteral("pw"));
    EXPECT_EQ(parser.Database(), known);

    // An unknown one is registered with its host, and the parser follows it.
    Parse(parser, QStringLiteral("CONNECT 'other/3051:/db/b.fdb' USER 'U';"));
    // The literal other/3051:/db/b.fdb is split into the host other, the port 3051 and the path
    // /db/b.fdb. The host was not registered yet, so one entry is added.
    ASSERT_EQ(repository.hosts.size(), 1u);
    EXPECT_EQ(repository.hosts[0].Name, QStringLiteral("other"));
    EXPECT_EQ(repository.hosts[0].Port, 3051);
    ASSERT_EQ(repository.databases.size(), 2u);
    // The known database has index 0, so the newly registered one has index 1. The parser has
    // moved on to it, and a following statement would be read against that database.
    EXPECT_EQ(parser.Database(), repository.databases[1].get());
    EXPECT_EQ(repository.databases[1]->alias, QStringLiteral("/db/b.fdb"));
}

} // namespace

namespace {

TEST(IBParser, ScriptEncodingsByByteOrderMark)
{
    const QString text = QStringLiteral("INSERT INTO T VALUES ('Grüße');\nSELECT 1 FROM T;");
    // FF FE marks UTF-16 with the low byte first. The units appended next come in the machine's
    // own order, which matches the mark on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The same text as UTF-8 without a mark, as UTF-8 with its mark, and as UTF-16. No charset is
    // set on the parser, so it has to work out the encoding from the bytes.
    for (const QByteArray& bytes :
         {text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TIBParser parser;
        parser.ParseStream(&buffer, nullptr);
        ASSERT_EQ(parser.GetStatementCount(), 2);
        EXPECT_EQ(parser.GetStatement(0)->GetSQLText(),
                  QStringLiteral("INSERT INTO T VALUES ('Grüße')"));
        EXPECT_EQ(parser.GetIFStatement(1)->Kind, skSelect);
        // The size counts characters of the decoded text, not bytes, and leaves the mark out. The
        // umlaut and the sharp s take two bytes each in UTF-8, so a byte count would differ.
        EXPECT_EQ(parser.GetTextSize(), text.size());
    }
}

} // namespace

namespace {

// The texts the parser hands out for the statements of a script.
QStringList StatementTexts(TIBParser& parser)
{
    QStringList texts;
    for (int64_t i = 0; i < parser.GetStatementCount(); ++i) {
        QString text;
        // The result is not checked here; a failed read shows up as a wrong text in the caller's
        // comparison.
        parser.GetStatementText(i, text);
        texts << text;
    }
    return texts;
}

TEST(IBParser, StatementTextsLeaveTheTerminatorOut)
{
    // Texts expected without terminators. In the repeated set term ^; case, the current terminator
    // ^ ends the statement right after set term, so its text is just set term. What follows the ^,
    // the semicolon, becomes the new terminator, and the two selects after it are split at
    // semicolons again.
    struct {
        const char* name;
        const char* script;
        QStringList texts;
    } const cases[] = {
        {"two-character terminator",
         "set term !! ;\nselect 1 from rdb$database!!\nset term ; !!\nselect 2 from t;",
         {"set term !!", "select 1 from rdb$database", "set term ;", "select 2 from t"}},
        {"terminator in a string and a comment",
         "set term ^ ;\nselect '^' from rdb$database^\nexecute block as begin -- ^\nend^",
         {"set term ^", "select '^' from rdb$database", "execute block as begin -- ^\nend"}},
        {"q literals",
         "select q'{a;'}' from t;select q'!x!' from t;",
         {"select q'{a;'}' from t", "select q'!x!' from t"}},
        {"backup statements",
         "alter database begin backup;alter database end backup;",
         {"alter database begin backup", "alter database end backup"}},
        {"no final terminator",
         "select 1 from t;\nselect 2 from t",
         {"select 1 from t", "select 2 from t"}},
        {"set term given again under its own terminator switches to the text after it",
         "set term ^;\nselect 1 from t^\nset term ^;\nselect 2 from t;\nselect 3 from t;",
         {"set term ^", "select 1 from t", "set term", "select 2 from t", "select 3 from t"}},
        {"the same with blanks and a two-character terminator",
         "set term !! ;\nselect 1 from t!!\nset term !! ;\nselect 2 from t;select 3 from t",
         {"set term !!", "select 1 from t", "set term", "select 2 from t", "select 3 from t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIBParser parser;
        Parse(parser, QString::fromUtf8(c.script));
        EXPECT_EQ(StatementTexts(parser), c.texts);
        // Cutting the text right is not enough: each statement must also be recognised, including
        // the set term that has lost its argument.
        for (int64_t i = 0; i < parser.GetStatementCount(); ++i)
            EXPECT_NE(parser.GetIFStatement(i)->Kind, skUnknown)
                << parser.GetIFStatement(i)->ErrorText.toStdString();
    }
}

// A UTF-8 script far longer than the text the parser keeps, so that texts are read
// both from the kept text and back from the script.
QString LongScript(QStringList& expected)
{
    QString script;
    // Stops at 1,200,000 characters. The number in each statement makes its text unique, so a text
    // read from a wrong offset can't pass for the right one.
    for (int i = 0; script.size() < 1200000; ++i) {
        // Mixes characters of one, two and four UTF-8 bytes, the last being a surrogate pair in
        // QString, so byte offsets and character offsets drift apart. The semicolon inside the
        // string must not end the statement.
        const QString statement =
            QStringLiteral("INSERT INTO T (ID, NAME) VALUES (%1, 'Grüße; Привет %1 😀')").arg(i);
        expected << statement;
        script += statement + QStringLiteral(";\n");
    }
    return script;
}

// The text of each statement of a UTF-8 script as the parse hands it over.
QStringList TextsWhileParsing(const QString& script)
{
    QBuffer buffer;
    buffer.setData(script.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    TIBParser parser;
    // The script has no byte order mark, so the charset is named instead of being left to
    // detection.
    parser.ScriptCharset = ctUtf8;
    QStringList texts;
    // Reads each text inside the handler, while the parser is still in the middle of the same
    // device. Reading back must not disturb the position from which the parse goes on.
    parser.OnStatement = [&](TBaseParser*, TBaseStatement* statement, bool&) {
        texts << statement->GetSQLText();
    };
    parser.ParseStream(&buffer, nullptr);
    return texts;
}

TEST(IBParser, StatementTextsReadInAnyOrder)
{
    QStringList expected;
    const QString longScript = LongScript(expected);
    EXPECT_EQ(TextsWhileParsing(longScript), expected);

    // A statement longer than the kept text is read back from the script while the
    // parse reads on from the same device.
    QStringList around;
    QString script;
    for (int i = 0; i < 3000; ++i) {
        around << QStringLiteral("SELECT 'Ä%1 😀' FROM T").arg(i);
        script += around.back() + QStringLiteral(";\n");
        // Puts one statement of 600,000 two-byte letters, about 1.2 million bytes, among short
        // ones. The short statements after it show whether the parse found its place again.
        if (i == 1500) {
            around << QStringLiteral("INSERT INTO T VALUES ('%1')")
                          .arg(QString(300000, u'ж') + QString(300000, u'é'));
            script += around.back() + QStringLiteral(";\n");
        }
    }
    const QStringList texts = TextsWhileParsing(script);
    // The sizes have to agree before the loop indexes both lists; there are 3001 statements.
    ASSERT_EQ(texts.size(), around.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], around[i]) << i;

    // After the parse: in order, backwards and at random.
    QBuffer buffer;
    // Declared before the parser, so it outlives it. Texts no longer kept in memory are read back
    // from this device after the parse.
    buffer.setData(longScript.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    TIBParser parser;
    parser.ScriptCharset = ctUtf8;
    parser.ParseStream(&buffer, nullptr);
    ASSERT_EQ(parser.GetStatementCount(), expected.size());
    EXPECT_EQ(StatementTexts(parser), expected);
    // Goes backwards in steps of 997, so that successive reads lie far apart and each needs an
    // earlier part of the script.
    for (int64_t i = parser.GetStatementCount() - 1; i >= 0; i -= 997) {
        QString text;
        parser.GetStatementText(i, text);
        ASSERT_EQ(text, expected[i]) << i;
    }
    const int64_t count = expected.size();
    // Jumps near the start, to the end, back to the start and into the middle, so no read can rely
    // on the position left by the previous one.
    for (int64_t i : {int64_t(5), count - 1, int64_t(0), count / 2}) {
        QString text;
        parser.GetStatementText(i, text);
        ASSERT_EQ(text, expected[i]) << i;
    }
}

} // namespace

namespace {

// Statements Firebird 3 accepts: each gets its kind from the kind table, or the
// generic data-definition kind where the table has none, and never an error.
struct AcceptedCase {
    const char* sql;
    int kind;
    const char* argument;
    // The table, procedure or function that owns a commented column or parameter. It is compared
    // only for describe statements and is empty when there is no owner.
    const char* owner;
};

// The order matters, because the live test runs these entries as one script. Users, tables and
// routines are created before statements that use them, and dropped after. The names starting with
// HARLOCK_U are replaced there by names of the running process, so a new user entry has to keep
// that prefix.
const AcceptedCase AcceptedStatements[] = {
    {"CREATE OR ALTER USER HARLOCK_U1 PASSWORD 'pw1'", skOtherDDL, "HARLOCK_U1", ""},
    {"CREATE USER HARLOCK_U2 PASSWORD 'pw2' USING PLUGIN Srp", 134, "HARLOCK_U2", ""},
    {"ALTER USER HARLOCK_U2 FIRSTNAME 'Ann' TAGS (dept = 'sales', floor = '2')", 135, "HARLOCK_U2",
     ""},
    {"ALTER USER HARLOCK_U2 SET INACTIVE TAGS (DROP floor)", 135, "HARLOCK_U2", ""},
    {"ALTER USER HARLOCK_U2 ACTIVE GRANT ADMIN ROLE", 135, "HARLOCK_U2", ""},
    {"ALTER USER HARLOCK_U2 REVOKE ADMIN ROLE", 135, "HARLOCK_U2", ""},
    {"CREATE USER HARLOCK_U3 FIRSTNAME 'Bo' PASSWORD 'pw3'", 134, "HARLOCK_U3", ""},
    {"ALTER USER HARLOCK_U2 MIDDLENAME _ascii x'09'", 135, "HARLOCK_U2", ""},
    {"ALTER USER HARLOCK_U2 LASTNAME x'0A'", 135, "HARLOCK_U2", ""},
    {"CREATE USER HARLOCK_U4 PASSWORD 'p' FIRSTNAME _utf8 'x'", 134, "HARLOCK_U4", ""},
    {"COMMENT ON USER HARLOCK_U2 USING PLUGIN Srp IS 'x'", skOtherDDL, "HARLOCK_U2", ""},
    {"COMMENT ON USER HARLOCK_U4 IS NULL", skOtherDDL, "HARLOCK_U4", ""},
    {"RECREATE SEQUENCE S_HARLOCK", skOtherDDL, "S_HARLOCK", ""},
    {"RECREATE GENERATOR G_HARLOCK", skOtherDDL, "G_HARLOCK", ""},
    {"CREATE OR ALTER SEQUENCE S_HARLOCK START WITH 5", skOtherDDL, "S_HARLOCK", ""},
    {"RECREATE GLOBAL TEMPORARY TABLE GTT (ID INTEGER) ON COMMIT PRESERVE ROWS", 26, "GTT", ""},
    {"CREATE TABLE COMMENT (ID INTEGER, ACTION INTEGER, \"COMMENT\" INTEGER)", 23, "COMMENT", ""},
    {"COMMENT ON TABLE COMMENT IS 'a table named comment'", 43, "COMMENT", ""},
    {"COMMENT ON COLUMN COMMENT.ACTION IS 'a column'", 44, "ACTION", "COMMENT"},
    {"INSERT INTO COMMENT (ID, ACTION) VALUES (1, 2)", 150, "COMMENT", ""},
    {"UPDATE COMMENT SET ACTION = 3", 151, "COMMENT", ""},
    {"SELECT ID FROM COMMENT", 153, "COMMENT", ""},
    {"GRANT SELECT ON COMMENT TO PUBLIC", 41, "COMMENT", ""},
    {"CREATE PROCEDURE P_HARLOCK (A INTEGER) AS BEGIN END", 58, "P_HARLOCK", ""},
    {"COMMENT ON PARAMETER P_HARLOCK.A IS 'the argument'", 67, "A", "P_HARLOCK"},
    {"COMMENT ON PROCEDURE PARAMETER P_HARLOCK.A IS NULL", 67, "A", "P_HARLOCK"},
    {"CREATE FUNCTION F_HARLOCK (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; END", 104,
     "F_HARLOCK", ""},
    {"ALTER FUNCTION F_HARLOCK (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X + 1; END", 106,
     "F_HARLOCK", ""},
    {"COMMENT ON FUNCTION PARAMETER F_HARLOCK.X IS 'x'", 108, "X", "F_HARLOCK"},
    {"GRANT EXECUTE ON FUNCTION F_HARLOCK TO PUBLIC", skOtherDDL, "F_HARLOCK", ""},
    {"RECREATE FUNCTION F_HARLOCK RETURNS INTEGER AS BEGIN RETURN 1; END", skOtherDDL, "F_HARLOCK",
     ""},
    {"DROP FUNCTION F_HARLOCK", 105, "F_HARLOCK", ""},
    {"COMMENT ON SEQUENCE S_HARLOCK IS 'seq'", skOtherDDL, "S_HARLOCK", ""},
    {"COMMENT ON CHARACTER SET UTF8 IS NULL", skOtherDDL, "UTF8", ""},
    {"CREATE MAPPING M_HARLOCK USING PLUGIN Srp FROM USER HARLOCK_U1 TO USER HARLOCK_U3",
     skOtherDDL, "M_HARLOCK", ""},
    {"ALTER MAPPING M_HARLOCK USING PLUGIN Srp FROM ANY USER TO USER HARLOCK_U3", skOtherDDL,
     "M_HARLOCK", ""},
    {"CREATE OR ALTER MAPPING M_HARLOCK USING PLUGIN Srp FROM USER HARLOCK_U1 TO ROLE "
     "RDB$ADMIN",
     skOtherDDL, "M_HARLOCK", ""},
    {"DROP MAPPING M_HARLOCK", skOtherDDL, "M_HARLOCK", ""},
    {"SET TRANSACTION READ COMMITTED NO WAIT", skSetTransaction, "", ""},
    {"SET TRANSACTION NO WAIT READ COMMITTED", skSetTransaction, "", ""},
    {"SET TRANSACTION READ COMMITTED NO RECORD_VERSION NO WAIT", skSetTransaction, "", ""},
    {"DROP TABLE COMMENT", 24, "COMMENT", ""},
    {"DROP USER HARLOCK_U1", 136, "HARLOCK_U1", ""},
    {"DROP USER HARLOCK_U2", 136, "HARLOCK_U2", ""},
    {"DROP USER HARLOCK_U3 USING PLUGIN Srp", 136, "HARLOCK_U3", ""},
    {"DROP USER HARLOCK_U4", 136, "HARLOCK_U4", ""},
};

// The statement alone, with its kind, argument and owner and no error.
void ExpectClassified(const AcceptedCase& c)
{
    SCOPED_TRACE(c.sql);
    TIBParser parser;
    const auto parsed = Parse(parser, QString::fromUtf8(c.sql) + u';');
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].kind, c.kind);
    EXPECT_TRUE(parsed[0].error.isEmpty()) << parsed[0].error.toStdString();
    EXPECT_EQ(parsed[0].argument, QString::fromUtf8(c.argument));
    // Only describe statements have an owner name, so for other classes the owner column of the
    // table is not looked at.
    if (auto* d = dynamic_cast<TIFDescribeStatement*>(parser.GetIFStatement(0))) {
        EXPECT_EQ(d->OwnerName, QString::fromUtf8(c.owner));
    }
}

TEST(IBParser, StatementsTheServerAcceptsAreClassified)
{
    for (const AcceptedCase& c : AcceptedStatements)
        ExpectClassified(c);
    // The transaction options in either order give the same parameters.
    TIBParser a, b;
    Parse(a, QStringLiteral("SET TRANSACTION READ COMMITTED NO WAIT;"));
    Parse(b, QStringLiteral("SET TRANSACTION NO WAIT READ COMMITTED;"));
    auto* ta = dynamic_cast<TIFTransactionStatement*>(a.GetIFStatement(0));
    auto* tb = dynamic_cast<TIFTransactionStatement*>(b.GetIFStatement(0));
    ASSERT_TRUE(ta && tb);
    // Each option replaces its default and goes to the end, so the two lists hold the same entries
    // in the order they were written. Naming READ COMMITTED without a record version option also
    // drops the default rec_version.
    EXPECT_EQ(ta->Parameters, (QStringList{"write", "read_committed", "nowait"}));
    EXPECT_EQ(tb->Parameters, (QStringList{"write", "nowait", "read_committed"}));

    // A password in a q'…' literal comes back as its text.
    TIBParser quoted;
    // The braces delimit the literal, so the apostrophe inside needs no doubling and is part of
    // the password.
    Parse(quoted, QStringLiteral("CREATE USER U9 PASSWORD q'{it's}';"));
    auto* user = dynamic_cast<TIFUserStatement*>(quoted.GetIFStatement(0));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Password, QStringLiteral("it's"));

    // Attribute values after an introducer or as hex literals come back as their text.
    const struct {
        const char *sql, *first, *middle, *last;
    } attributes[] = {
        {"ALTER USER U9 MIDDLENAME _ascii x'09';", "", "\t", ""},
        {"ALTER USER U9 LASTNAME X'4142';", "", "", "AB"},
        {"CREATE USER U9 PASSWORD 'p' FIRSTNAME _utf8 'x';", "x", "", ""},
    };
    // Hex pairs are decoded to characters: 09 is a tab, and 4142 gives AB. An introducer such as
    // _utf8 is dropped from the value. The attributes not named in the statement must stay empty.
    for (const auto& a : attributes) {
        SCOPED_TRACE(a.sql);
        TIBParser attributeParser;
        Parse(attributeParser, QString::fromUtf8(a.sql));
        auto* u = dynamic_cast<TIFUserStatement*>(attributeParser.GetIFStatement(0));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->FirstName, QString::fromUtf8(a.first));
        EXPECT_EQ(u->MiddleName, QString::fromUtf8(a.middle));
        EXPECT_EQ(u->LastName, QString::fromUtf8(a.last));
    }
    // A hex literal of odd length or with other characters is refused.
    for (const char* sql : {"ALTER USER U9 LASTNAME x'0';", "ALTER USER U9 LASTNAME x'0G';",
                            "COMMENT ON ROLE R USING PLUGIN Srp IS 'x';"}) {
        SCOPED_TRACE(sql);
        TIBParser refused;
        const auto parsed = Parse(refused, QString::fromUtf8(sql));
        // The refused text still gives one statement that carries the error, so a script can
        // report it at its place.
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_FALSE(parsed[0].error.isEmpty());
    }

    // ALTER CURRENT USER names the session's login.
    TIBParser current;
    auto parsed = Parse(current, QStringLiteral("ALTER CURRENT USER SET FIRSTNAME 'Me';"));
    // Same kind as ALTER USER with a name, although the statement names no user.
    EXPECT_EQ(parsed[0].kind, 135);
    EXPECT_TRUE(parsed[0].error.isEmpty()) << parsed[0].error.toStdString();
}

// Global mappings change every database of the server, so they stay out of the live run:
// each form is other DDL naming its mapping; GLOBAL before anything else is no mapping.
TEST(IBParser, GlobalMappingsAreOtherDDL)
{
    // The last case guards the other meaning of GLOBAL: before TEMPORARY TABLE it still creates a
    // table, with the table's name as argument.
    const AcceptedCase cases[] = {
        {"CREATE GLOBAL MAPPING GM USING PLUGIN Srp FROM USER U1 TO USER U3", skOtherDDL, "GM", ""},
        {"ALTER GLOBAL MAPPING GM USING PLUGIN Srp FROM ANY USER TO USER U3", skOtherDDL, "GM", ""},
        {"CREATE OR ALTER GLOBAL MAPPING GM USING PLUGIN Srp FROM USER U1 TO ROLE R", skOtherDDL,
         "GM", ""},
        {"DROP GLOBAL MAPPING GM", skOtherDDL, "GM", ""},
        {"CREATE GLOBAL TEMPORARY TABLE GT (A INTEGER)", skCreateTable, "GT", ""},
    };
    for (const AcceptedCase& c : cases)
        ExpectClassified(c);
    // In both texts GLOBAL comes before something other than a mapping, so an error is expected
    // instead of a guess at the object.
    for (const char* sql : {"ALTER GLOBAL TABLE T ADD A INTEGER;", "DROP GLOBAL T;"}) {
        SCOPED_TRACE(sql);
        TIBParser refused;
        const auto parsed = Parse(refused, QString::fromUtf8(sql));
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_FALSE(parsed[0].error.isEmpty());
    }
}

// The same statements run on the live server, one after another, as a script;
// SET TRANSACTION starts a transaction of its own, and ALTER CURRENT USER runs
// in a session of one of the users the script created.
TEST(IBParser, AcceptedStatementsRunOnTheServer)
{
    // Has to come first, as everything below needs a server to talk to.
    HARLOCK_REQUIRE_FB_SERVER();
    using harlock::test::FbTestEnv;
    using harlock::test::IscTestDb;
    const FbTestEnv& env = FbTestEnv::get();
    // Users live in the server's security database: names of this process only.
    const QString prefix = QStringLiteral("HU%1_").arg(QCoreApplication::applicationPid());
    QString script;
    for (const AcceptedCase& c : AcceptedStatements)
        script += QString::fromUtf8(c.sql).replace(QStringLiteral("HARLOCK_U"), prefix) +
                  QStringLiteral(";\n");
    TIBParser parser;
    Parse(parser, script);
    // Each table entry must come back as one statement. A wrong split would send broken pieces to
    // the server and hide the real cause.
    ASSERT_EQ(parser.GetStatementCount(), int64_t(std::size(AcceptedStatements)));

    IscTestDb db;
    const QString path = env.remote(env.newDatabasePath(QStringLiteral("accepted")));
    ASSERT_TRUE(db.create(path)) << db.error().toStdString();
    for (int64_t i = 0; i < parser.GetStatementCount(); ++i) {
        TIFCompileStatement* s = parser.GetIFStatement(i);
        const QString sql = s->GetSQLText();
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NE(s->Kind, skUnknown);
        // Runs through the client API with an empty transaction handle, because this statement
        // starts the transaction itself and returns it in tr.
        if (s->Kind == skSetTransaction) {
            ISC_STATUS_ARRAY status{};
            isc_db_handle handle = db.handle();
            isc_tr_handle tr = 0;
            const QByteArray text = sql.toUtf8();
            isc_dsql_execute_immediate(status, &handle, &tr, 0, text.constData(), 3, nullptr);
            // A status vector reports an error when its first element is 1 and the second is not
            // zero. Warnings don't count.
            EXPECT_FALSE(status[0] == 1 && status[1]) << "server error " << status[1];
            // Ends the transaction the statement has started, so it does not stay open on the
            // shared connection while later entries change tables and users.
            if (tr)
                isc_commit_transaction(status, &tr);
            continue;
        }
        // The user's whole name: the process id in the prefix may hold "U3" as well.
        if (sql.contains(QRegularExpression(
                QStringLiteral("^DROP USER %1\\b").arg(QRegularExpression::escape(prefix + QStringLiteral("3")))))) {
            // Before the last user goes, it alters itself in a session of its own.
            const QByteArray user = (prefix + QStringLiteral("3")).toUtf8();
            // A parameter block starts with its version byte, and each entry follows as a tag, one
            // length byte and the value. A value is therefore limited to 255 bytes, which these
            // short names and passwords keep to.
            std::vector<char> dpb{isc_dpb_version1};
            auto add = [&](char tag, const QByteArray& value) {
                dpb.push_back(tag);
                dpb.push_back(char(value.size()));
                dpb.insert(dpb.end(), value.begin(), value.end());
            };
            add(isc_dpb_user_name, user);
            // The password given to this user when the table created it; no later entry changes
            // it.
            add(isc_dpb_password, QByteArray("pw3"));
            ISC_STATUS_ARRAY status{};
            isc_db_handle own = 0;
            const QByteArray name = path.toUtf8();
            isc_attach_database(status, 0, name.constData(), &own, short(dpb.size()), dpb.data());
            // Stops here on failure, since the calls below need a valid attachment.
            ASSERT_FALSE(status[0] == 1 && status[1]) << "attach as " << user.constData();
            TIBParser alter;
            Parse(alter, QStringLiteral("ALTER CURRENT USER SET FIRSTNAME 'Me';"));
            ASSERT_EQ(alter.GetIFStatement(0)->Kind, 135);
            // Sends the text the parser hands out, not the literal, so the server also confirms
            // that the text is whole without its terminator.
            const QByteArray text = alter.GetIFStatement(0)->GetSQLText().toUtf8();
            isc_tr_handle tr = 0;
            // The user's own attachment needs a transaction of its own; the one held by db belongs
            // to another session.
            isc_start_transaction(status, &tr, 1, &own, 0, nullptr);
            isc_dsql_execute_immediate(status, &own, &tr, 0, text.constData(), 3, nullptr);
            EXPECT_FALSE(status[0] == 1 && status[1]) << "ALTER CURRENT USER: " << status[1];
            isc_commit_transaction(status, &tr);
            // The session has to be closed before the loop goes on to drop this very user.
            isc_detach_database(status, &own);
        }
        QList<QStringList> rows;
        // A SELECT goes through query so that its rows can be fetched; anything else is just
        // executed. A failure does not stop the loop, so later entries still run, including the
        // drops.
        EXPECT_TRUE(s->Kind == skSelect ? db.query(sql, &rows) : db.exec(sql))
            << db.error().toStdString();
    }
    // Users a failed run left behind.
    for (const char* n : {"1", "2", "3"})
        db.exec(QStringLiteral("DROP USER ") + prefix + QString::fromLatin1(n));
    // Comes last because the clean-up of users above needs the connection. Those drops fail when
    // the script has already removed the users, so their results are ignored.
    EXPECT_TRUE(db.drop());
}

} // namespace

namespace {

TEST(IBParser, ClientLibraryCheckReadsOnlyTheDynamicSymbols)
{
    // The client library this test runs with exports the attach entry; the test
    // program only imports it.
    Dl_info info{};
    // dladdr gives the path of the loaded file that holds the address, so the test uses whichever
    // client library is actually loaded and needs no fixed path.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&isc_attach_database), &info), 0);
    const QString client = QString::fromLocal8Bit(info.dli_fname);
    QFile clientFile(client);
    ASSERT_TRUE(clientFile.open(QIODevice::ReadOnly));
    // 64 bytes are the length of a 64-bit ELF header. This genuine header is the base for the
    // damaged files below.
    const QByteArray head = clientFile.read(64);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates a file in the temporary folder and returns its path. The bytes are on disk once the
    // local QFile is destroyed at return, before the check opens the path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Bytes 0x28 to 0x2F of the header hold the offset of the section table. The top byte becomes
    // 0x7F and not 0xFF, so the offset is the largest positive 64-bit value and not a negative
    // one, and adding a size to it would overflow.
    QByteArray farTable = head;
    // 64-bit little-endian: the section table far beyond the end of the file.
    for (int i = 0; i < 8; ++i)
        farTable[0x28 + i] = char(i == 7 ? 0x7F : 0xFF);
    // The two bytes from 0x3C hold the number of sections, here set to 65535 in a file of only 64
    // bytes.
    QByteArray manySections = head;
    manySections[0x3C] = char(0xFF);
    manySections[0x3D] = char(0xFF);

    // The text file repeats the name of the attach function, so a plain search for that string
    // would accept it. The test program holds the name as well, but as an import. The file with
    // only the header has a valid start but refers to a section table that is not there. Each
    // refusal has its own message, which tells the user what is wrong with the file.
    struct {
        const char* name;
        QString path;
        bool accepted;
        const char* message;
    } const cases[] = {
        {"the client library", client, true, ""},
        {"a program that calls the client", QCoreApplication::applicationFilePath(), false,
         "does not export isc_attach_database"},
        {"a missing file", dir.filePath(QStringLiteral("none.so")), false, "does not exist"},
        {"a folder", dir.path(), false, "does not exist"},
        {"an empty file", write("empty.so", QByteArray()), false, "no ELF library"},
        {"a text file", write("text.so", QByteArray("isc_attach_database\n").repeated(100)), false,
         "no ELF library"},
        {"a cut header", write("cut.so", head.left(20)), false, "no ELF library"},
        {"only the header", write("header.so", head), false, "section table is damaged"},
        {"a section table far away", write("far.so", farTable), false, "section table is damaged"},
        {"more sections than the file holds", write("many.so", manySections), false,
         "section table is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message from the case before can't satisfy the next one.
        QString message;
        EXPECT_EQ(ClientLibraryCheck()(c.path, &message), c.accepted);
        // An accepted file expects an empty string, which any message contains, so the message is
        // tested only for refusals.
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message))) << message.toStdString();
    }
}

} // namespace
