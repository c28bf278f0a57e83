/*
 * Checks that an extracted script rebuilds the database it came from. Each case builds database A
 * from a short isql script, extracts it, and runs the result with isql into an empty database B.
 * The two are then compared in three ways that complement each other: isql's own extraction with
 * names and blanks evened out, catalog queries together with all rows and generator values, and a
 * second extraction from B that must equal the first. The connections of the test are closed while
 * isql and the extractor work, and opened only for the queries.
 */
#include "ddl/IBExtractMetadata.h"

#include "ibmodel/IBMeta.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::Isql;
using harlock::test::RunIsqlWith;

// The round trip of one small schema: built with isql, extracted with its data,
// the script run with isql into a fresh database; both databases then agree in
// isql's own extraction, in the catalog and in their data.

namespace {

// One schema and what to look for in its script. Name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores. Expected may stay empty: the comparison
// of the two databases is the main check, and the texts pin down wording that matters in addition.
struct TRoundTripCase {
    const char* Name;
    // An isql script (SET TERM where bodies need it).
    const char* Script;
    // Texts our script must hold.
    std::vector<const char*> Expected = {};
};

// gtest finds this function by the type of its argument, so it has to stay in the same namespace
// as TRoundTripCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TRoundTripCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Each script runs in a database of its own, so names may repeat between cases. Several cases pick
// names whose alphabetical order is the wrong order of creation: B_TOP is computed from C_SRC, and
// A_DERIVED is based on Z_BASE, so a script sorted by name alone fails. For A = 2, C_SRC gives 6
// and B_TOP 12, and the copy must give the same. Others depend on when something happened: a
// column keeps the default collation that was in force at its creation, and rows may be older than
// a NOT NULL on a computed column.
const TRoundTripCase kCases[] = {
    // ---- order
    {"ProcedureParameterTypeOfColumn", "create table T (ID integer);\n"
                                       "set term ^;\n"
                                       "create procedure P (A type of column T.ID) as begin end^\n"
                                       "set term ;^\n"},
    {"FunctionReadsTable",
     "create table T (ID integer);\n"
     "insert into T values (1);\n"
     "set term ^;\n"
     "create function F returns integer as begin return (select count(*) from T); end^\n"
     "set term ;^\n"},
    {"ComputedColumnOnComputedColumn",
     "create table T (A integer, C_SRC computed by (A*3), B_TOP computed by (C_SRC*2));\n"
     "insert into T (A) values (2);\n"},
    {"RoleMembersWithAdminOptionAndGrantor",
     "create role R;\n"
     "grant R to user U1 with admin option;\n"
     "grant R to user U3 granted by U1;\n",
     {"GRANT R TO U1 WITH ADMIN OPTION;", "GRANT R TO U3 GRANTED BY U1;"}},
    // The member is taken as a user: it must be a role before the grant.
    {"RoleGrantedToALaterRole",
     "create role R_A;\n"
     "create role R_B;\n"
     "grant R_A to R_B;\n",
     {"GRANT R_A TO R_B;"}},
    {"ColumnCollationFromAnEarlierDefault",
     "alter character set win1257 set default collation win1257_ee;\n"
     "create table T (A varchar(10) character set win1257);\n"
     "commit;\n"
     "alter character set win1257 set default collation win1257_lv;\n",
     {"COLLATE WIN1257_EE"}},
    {"ComputedColumnKeepsItsExpressionsCollation",
     "create table T (A varchar(10) character set utf8 collate unicode_ci, C computed by (A || "
     "'x'));\n"
     "insert into T (A) values ('ab');\n"},
    {"CollationFromUserCollation",
     "create collation Z_BASE for UTF8 from UNICODE case insensitive;\n"
     "create collation A_DERIVED for UTF8 from Z_BASE accent insensitive;\n"},
    {"TriggersFollowTheData",
     "create table LOG (N integer);\n"
     "create table T (ID integer);\n"
     "create generator G;\n"
     "create table K (ID integer not null primary key, V varchar(5));\n"
     "set term ^;\n"
     "create trigger T_AI for T after insert as begin insert into LOG values (new.ID); end^\n"
     "create trigger K_BI for K before insert as begin new.ID = gen_id(G, 1); end^\n"
     "set term ;^\n"
     "insert into T values (1);\n"
     "insert into K (V) values ('a');\n"
     "insert into K (V) values ('b');\n"
     "commit;\n"
     "create unique index IX_K_V on K computed by (upper(V));\n"},
    // ---- text
    {"CursorSelectWithAlias",
     "set term ^;\n"
     "create procedure P returns (N integer) as declare C cursor for (select 1 as X from "
     "rdb$database); begin open C; fetch C into :N; close C; suspend; end^\n"
     "set term ;^\n",
     {"select 1 as X from"}},
    {"SourcesEndingInLineComments", "create table T (A integer, C computed by (A + 1) -- note\n"
                                    ", constraint CK_A check (A > 0) -- positive\n"
                                    ");\n"
                                    "set term ^;\n"
                                    "create procedure P as begin end -- tail\n"
                                    "^\n"
                                    "set term ;^\n"
                                    "create table U (ID integer);\n"},
    // ---- types and attributes
    {"ComputedColumnDeclaredTypes",
     "create table T (A varchar(10), C varchar(20) computed by (A || '-'), "
     "TS timestamp computed by ('now'));\n"},
    {"ExactNumericsWithoutScale",
     "create table T (A numeric(4,0), B numeric(9,0), C decimal(4), D numeric(18,0), "
     "E numeric(4,2));\n"
     "insert into T values (12, 123456789, 1234, 1, 12.34);\n"},
    {"ColumnDomains", "create domain D_NN as varchar(10) not null;\n"
                      "create domain \"rdb$2\" as integer;\n"
                      "create table T (A D_NN, B RDB$RELATION_NAME, C \"rdb$2\");\n"
                      "insert into T values ('a', 'b', 3);\n"},
    {"SequenceStartAndIncrement", "create sequence G start with 2 increment by 3;\n"
                                  "create sequence H;\n"
                                  "select gen_id(H, 5) from rdb$database;\n"},
    {"Collations", "create collation C_EXT for UTF8 from external ('UNICODE') case insensitive;\n"
                   "create collation C_NOPAD for UTF8 from UNICODE no pad;\n"
                   "alter character set UTF8 set default collation UNICODE_CI;\n"
                   "create table T (A varchar(10) character set UTF8 collate UTF8, "
                   "B varchar(10) character set UTF8, C varchar(10) collate C_NOPAD);\n"},
    {"ForeignKeyNoActionAndExceptionBlank",
     "create table P (ID integer not null primary key);\n"
     "create table C (P_ID integer references P (ID) on delete no action on update no action, "
     "Q_ID integer references P (ID));\n"
     "create exception E ' leading blank';\n"},
    // ---- grants and comments
    {"UsageExecuteAndDdlPrivileges",
     "create sequence G;\n"
     "create exception E 'x';\n"
     "create role R;\n"
     "set term ^;\n"
     "create function F returns integer as begin return 1; end^\n"
     "create package PK as begin procedure P; end^\n"
     "create package body PK as begin procedure P as begin end end^\n"
     "set term ;^\n"
     "create table T (ID integer);\n"
     "grant usage on sequence G to R;\n"
     "grant usage on exception E to R;\n"
     "grant execute on function F to R;\n"
     "grant execute on package PK to R;\n"
     "grant create table to R;\n"
     "grant alter any view to R;\n"
     "grant rdb$admin to USER_A;\n"
     "grant select on T to USER_B granted by USER_C;\n"},
    {"Comments",
     "comment on database is 'the database';\n"
     "set term ^;\n"
     "create package PK as begin procedure P (X integer); function F returns integer; end^\n"
     "create package body PK as begin procedure P (X integer) as begin end "
     "function F returns integer as begin return 1; end end^\n"
     "set term ;^\n"
     "comment on procedure PK.P is 'member procedure';\n"
     "comment on function PK.F is 'member function';\n"
     "comment on procedure parameter PK.P.X is 'member parameter';\n"
     "create table T (ID integer);\n"
     "comment on table T is 'q\"uote back\\slash';\n"},
    {"RoutineComments",
     "set term ^;\n"
     "create procedure P (X integer) returns (Y integer) as begin Y = X; suspend; end^\n"
     "create function F (A integer) returns integer as begin return A; end^\n"
     "set term ;^\n"
     "comment on procedure P is 'stand-alone procedure';\n"
     "comment on procedure parameter P.X is 'its input';\n"
     "comment on procedure parameter P.Y is 'its output';\n"
     "comment on function F is 'stand-alone function';\n"
     "comment on function parameter F.A is 'its argument';\n"},
    {"IndexComments",
     "create table T (A integer not null, B varchar(10), constraint PK_T primary key (A));\n"
     "create index IX_B on T (B);\n"
     "create index IX_E on T computed by (upper(B));\n"
     "comment on index IX_B is 'plain';\n"
     "comment on index IX_E is 'on an expression';\n"
     "comment on index PK_T is 'of the key';\n"},
    // ---- routine types
    {"RoutineParametersOfSystemDomainsAndTypeOf",
     "create table T (N varchar(20));\n"
     "create domain DN as varchar(20) not null;\n"
     "set term ^;\n"
     "create procedure P1 (A RDB$RELATION_NAME, B type of RDB$RELATION_NAME) "
     "returns (C RDB$RELATION_NAME) as begin C = A; suspend; end^\n"
     "create function F1 returns type of column T.N as begin return 'x'; end^\n"
     "create function F2 returns type of DN as begin return null; end^\n"
     "create function F3 returns DN as begin return 'y'; end^\n"
     "set term ;^\n"},
    {"ComputedColumnsKeepTypeAndNotNull",
     "create table T (A integer, I numeric(15,2), J computed by (I + I));\n"
     "insert into T (A, I) values (1, 0.25);\n"
     // The server takes no rows into a table with a NOT NULL computed column.
     "create table U (A integer);\n"
     "alter table U add C computed by (A * 2);\n"
     "alter table U alter C set not null;\n"},
    {"ComputedNotNullOverRows",
     // The rows came before the constraint: the copy takes them only the same way.
     "create table T (A integer);\n"
     "insert into T (A) values (1);\n"
     "insert into T (A) values (2);\n"
     "commit;\n"
     "alter table T add C computed by (A * 2);\n"
     "commit;\n"
     "alter table T alter C set not null;\n"},
    {"RoutineTypeOfDomainKeepsItsCollation",
     "create domain DU as varchar(20) character set utf8 collate unicode_ci;\n"
     "set term ^;\n"
     "create function F2 returns type of DU as begin return 'b'; end^\n"
     "create function F3 (X type of DU) returns DU as begin return X; end^\n"
     "create function F4 (X type of DU collate unicode) returns varchar(10) as begin "
     "return 'c'; end^\n"
     "create procedure P2 (X type of DU) returns (Y type of DU) as begin Y = X; suspend; end^\n"
     "set term ;^\n"},
    // ---- data
    {"FloatingValues", "create table F (ID integer, F float, D double precision);\n"
                       "insert into F values (1, 3.4028234e+38, 9.223372e18);\n"
                       "insert into F values (2, 1.4e-45, 1.9960079807788134e-3);\n"
                       "insert into F values (3, -0.1, 0.1);\n"
                       "insert into F values (4, 16777216, 1e300);\n"},
};

// isql's extraction without the lines that name the file or follow creation order.
QString IsqlExtract(const QString& connection)
{
    // The caller compares two of these texts, one for each database. What differs for reasons
    // other than the schema must be removed here, and nothing more, or the comparison loses its
    // force.
    QString output;
    RunIsqlWith({QStringLiteral("-x"), QStringLiteral("-ch"), QStringLiteral("UTF8"), connection},
                &output);
    QStringList lines = output.split(QLatin1Char('\n'));
    // This works on whole lines, so it has to come before the blanks are joined below, after which
    // the text is a single line. The CREATE DATABASE line holds the path, which is never the same
    // for A and B.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   return line.contains(QLatin1String("CREATE DATABASE")) ||
                                          line.startsWith(QLatin1String("/* Grant permissions"));
                               }),
                lines.end());
    QString text = lines.join(QLatin1Char('\n'));
    // The server numbers the names it gives to unnamed keys and indexes, and the copy may create
    // them in another order. RDB$FOREIGN12 becomes RDB$FOREIGNn and RDB$INDEX_3 becomes
    // RDB$INDEX_n, while the kind of the name stays comparable.
    text.replace(QRegularExpression(QStringLiteral("RDB\\$(PRIMARY|FOREIGN|INDEX_)\\d+")),
                 QStringLiteral("RDB$\\1n"));
    // Module texts keep their words; the blanks and the case of the keywords
    // between their declarations and their body are not kept (the catalog
    // comparison checks names and texts exactly).
    text.replace(QRegularExpression(QStringLiteral("[ \\t\\r\\n]+")), QStringLiteral(" "));
    // Lower case evens out the keywords but also names and literals, so a wrong case in those is
    // not seen here. The catalog queries and the second extraction still tell them apart.
    return text.toLower();
}

// What isql's extraction leaves out: the catalog facts a round trip must keep.
const char* const kCatalogQueries[] = {
    "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), rf.rdb$field_position, "
    "iif(rf.rdb$field_source starting with 'RDB$', '', trim(rf.rdb$field_source)), "
    // An exact computed column's sub-type is 0 when its expression gave the type and 1
    // when it is declared NUMERIC, as it is written.
    "f.rdb$field_type, iif(f.rdb$computed_source is not null and f.rdb$field_scale < 0, -1, "
    "f.rdb$field_sub_type), f.rdb$field_length, f.rdb$field_precision, "
    // The collation in effect: the column's own, else its type's.
    "f.rdb$field_scale, f.rdb$character_length, f.rdb$character_set_id, "
    "coalesce(rf.rdb$collation_id, f.rdb$collation_id), "
    "rf.rdb$null_flag, f.rdb$null_flag, cast(f.rdb$computed_source as varchar(8000)), "
    "cast(rf.rdb$description as varchar(8000)) "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where coalesce(rf.rdb$system_flag, 0) = 0",
    "select trim(rdb$constraint_name), trim(rdb$update_rule), trim(rdb$delete_rule) "
    "from rdb$ref_constraints",
    "select trim(rdb$user), trim(rdb$grantor), trim(rdb$privilege), rdb$grant_option, "
    "trim(rdb$relation_name), trim(rdb$field_name), rdb$user_type, rdb$object_type "
    "from rdb$user_privileges where rdb$grantor is not null and "
    "(rdb$relation_name not starting with 'RDB$' or rdb$privilege = 'M')",
    "select trim(rdb$generator_name), rdb$initial_value, rdb$generator_increment, "
    "cast(rdb$description as varchar(8000)) from rdb$generators "
    "where coalesce(rdb$system_flag, 0) = 0",
    "select trim(rdb$exception_name), '[' || rdb$message || ']' from rdb$exceptions",
    "select trim(rdb$collation_name), rdb$character_set_id, rdb$collation_attributes, "
    "trim(rdb$base_collation_name), cast(rdb$specific_attributes as varchar(8000)) "
    "from rdb$collations where coalesce(rdb$system_flag, 0) = 0",
    "select trim(rdb$character_set_name), trim(rdb$default_collate_name) "
    "from rdb$character_sets",
    "select cast(rdb$description as varchar(8000)) from rdb$database",
    "select trim(rdb$package_name), trim(rdb$procedure_name), "
    "cast(rdb$description as varchar(8000)) from rdb$procedures",
    "select trim(rdb$package_name), trim(rdb$function_name), "
    "cast(rdb$description as varchar(8000)) from rdb$functions",
    "select trim(rdb$package_name), trim(rdb$procedure_name), trim(rdb$parameter_name), "
    "cast(rdb$description as varchar(8000)) from rdb$procedure_parameters "
    "where coalesce(rdb$system_flag, 0) = 0",
    "select trim(rdb$relation_name), cast(rdb$description as varchar(8000)) from rdb$relations "
    "where coalesce(rdb$system_flag, 0) = 0",
    "select trim(rdb$package_name), trim(rdb$function_name), trim(rdb$argument_name), "
    "rdb$argument_position, rdb$argument_mechanism, "
    "iif(trim(rdb$field_source) similar to 'RDB$[0-9]+', '', "
    "trim(rdb$field_source)), trim(rdb$relation_name), trim(rdb$field_name), rdb$null_flag, "
    "rdb$collation_id, cast(rdb$description as varchar(8000)) from rdb$function_arguments "
    "where coalesce(rdb$system_flag, 0) = 0",
    "select trim(rdb$package_name), trim(rdb$procedure_name), trim(rdb$parameter_name), "
    "rdb$parameter_type, rdb$parameter_mechanism, "
    "iif(trim(rdb$field_source) similar to 'RDB$[0-9]+', '', trim(rdb$field_source)), "
    "trim(rdb$relation_name), trim(rdb$field_name), rdb$null_flag, rdb$collation_id "
    "from rdb$procedure_parameters where coalesce(rdb$system_flag, 0) = 0",
};

// Every row of a query, sorted, as lines.
QStringList SortedRows(IscTestDb& db, const QString& sql)
{
    QList<QStringList> rows;
    // A query that fails gives one line with the error text in place of rows, so the cause can be
    // read in the printed difference.
    if (!db.query(sql, &rows))
        return {QStringLiteral("error: ") + db.error()};
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        // A null cell is spelled out, because joined as text it would look the same as an empty
        // string. A missing description and an empty one are thus different results.
        for (const QString& cell : row)
            cells << (cell.isNull() ? QStringLiteral("<null>") : cell);
        lines << cells.join(QLatin1Char('|'));
    }
    // The queries have no order of their own, and the server may return the same rows in another
    // order from the copy. Sorting the finished lines makes the comparison depend on the contents
    // alone.
    lines.sort();
    return lines;
}

// The catalog facts and the rows of every user table (floating values cast to
// double precision and written with 17 digits, which tells every double apart).
QStringList CatalogAndData(IscTestDb& db)
{
    QStringList result;
    // The first 60 characters of the query stand above its rows as a heading, so a difference in
    // the long text can be traced to the query it came from.
    for (const char* sql : kCatalogQueries)
        result << QString::fromUtf8(sql).left(60) << SortedRows(db, QString::fromUtf8(sql));
    QList<QStringList> tables;
    // Views are left out by their view_blr, since their rows only repeat those of the tables. The
    // order by name puts the tables in the same sequence for both databases.
    db.query(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                            "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                            "order by 1"),
             &tables);
    for (const QStringList& table : tables) {
        QList<QStringList> fields;
        // Taken in field position order, so a column that moved in the copy also shows up in the
        // rows.
        db.query(QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type from "
                                "rdb$relation_fields rf join rdb$fields f on f.rdb$field_name "
                                "= rf.rdb$field_source where rf.rdb$relation_name = '%1' "
                                "order by rf.rdb$field_position")
                     .arg(table[0]),
                 &fields);
        // Names are quoted because they come from the catalog in their exact case, and one like
        // rdb$2 is not valid without quotes. Fields of type 10 are cast so that their full value
        // is compared: a FLOAT holding -0.1 reads as -0.10000000149011612 in double precision,
        // where a shorter form could hide a difference in the last bits. Computed columns are
        // selected as well, which makes the server evaluate their expressions in both databases.
        QStringList columns;
        for (const QStringList& field : fields)
            columns << (field[1] == QLatin1String("10")
                            ? QStringLiteral("cast(\"%1\" as double precision)").arg(field[0])
                            : QStringLiteral("\"%1\"").arg(field[0]));
        const QString sql =
            QStringLiteral("select %1 from \"%2\"").arg(columns.join(QStringLiteral(", ")), table[0]);
        // Comparing rows also catches triggers that came too early. In TriggersFollowTheData, LOG
        // has one row in A; if T_AI existed in B before the rows of T were inserted, it would
        // write a second one.
        result << QStringLiteral("table ") + table[0] << SortedRows(db, sql);
    }
    QList<QStringList> generators;
    db.query(QStringLiteral("select trim(rdb$generator_name) from rdb$generators where "
                            "coalesce(rdb$system_flag, 0) = 0"),
             &generators);
    // A step of 0 returns the current value without moving the generator. Any other step would
    // change the database while it is being read, and B is extracted once more after this.
    for (const QStringList& generator : generators)
        result << generator[0]
               << SortedRows(db, QStringLiteral("select gen_id(\"%1\", 0) from rdb$database")
                                     .arg(generator[0]));
    return result;
}

// Our extraction of a whole database with its data and privileges.
QString Extract(const QString& file, const QString& scriptFile)
{
    auto db = harlock::test::ExtractTestRegistration(file);
    // A failed connection gives an empty script. The test asserts that the first script is not
    // empty, and an empty second one differs from the first.
    if (!db->Connect())
        return {};
    // The script is both written to scriptFile, which isql reads later, and returned as text for
    // the comparisons.
    const QString script = harlock::test::ExtractWholeDatabase(*db, scriptFile);
    db->Disconnect();
    return script;
}

// Holds no state: the databases are local to the test body, so each case gets its own pair and the
// cases can run in any order.
class ExtractRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

} // namespace

// The order of the steps matters. A is extracted before anything is compared, B is filled only
// from that script, and B's own extraction comes last, when the copy is complete.
TEST_P(ExtractRoundTrip, IsqlAndDataAgreeAfterTheRoundTrip)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(Isql().isEmpty()) << "isql-fb not found";
    const TRoundTripCase& c = GetParam();
    const FbTestEnv& env = FbTestEnv::get();
    // Holds the two script files and is removed with them at the end of the test, so isql must
    // have finished with them before this goes out of scope.
    QTemporaryDir dir;
    const QString pathA = env.newDatabasePath(QStringLiteral("roundtrip_a"));
    const QString pathB = env.newDatabasePath(QStringLiteral("roundtrip_b"));
    IscTestDb a, b;
    ASSERT_TRUE(a.create(env.remote(pathA))) << a.error().toStdString();
    ASSERT_TRUE(b.create(env.remote(pathB))) << b.error().toStdString();
    // create leaves the connection open. It is closed so that isql and the extractor work on the
    // databases without a further attachment beside them.
    a.detach();
    b.detach();
    // Declared after a and b and therefore destroyed before them, also when an ASSERT leaves the
    // test early.
    harlock::test::TDropDatabase dropA{a, env.remote(pathA)}, dropB{b, env.remote(pathB)};

    QString output;
    // With -b isql stops at the first error and reports it; without it a half-built A could still
    // match a half-built B. isql commits definitions by itself but not inserted rows, so the added
    // commit covers scripts that end in an INSERT.
    ASSERT_TRUE(RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                             QStringLiteral("UTF8"), env.remote(pathA)},
                            &output, QByteArray(c.Script) + "\ncommit;\n"))
        << output.toStdString();

    const QString scriptFile = dir.filePath(QStringLiteral("a.sql"));
    const QString script = Extract(pathA, scriptFile);
    ASSERT_FALSE(script.isEmpty());
    // These texts catch what a failed run would explain badly, such as a grant written with the
    // wrong kind of grantee or without its grantor.
    for (const char* part : c.Expected)
        EXPECT_TRUE(script.contains(QString::fromUtf8(part))) << part << "\n"
                                                              << script.toStdString();
    // The extracted file goes in through -i, unchanged, as a user would run it. This is an EXPECT
    // and not an ASSERT: if a statement fails, the comparisons below still run and show what is
    // missing in B.
    EXPECT_TRUE(RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                             QStringLiteral("UTF8"), QStringLiteral("-i"), scriptFile,
                             env.remote(pathB)},
                            &output))
        << output.toStdString() << "\n"
        << script.toStdString();

    // The first comparison uses a tool that shares no code with the extractor, so an object the
    // extractor does not know about is noticed too. The strings are converted so that gtest can
    // print them and their differences.
    EXPECT_EQ(IsqlExtract(env.remote(pathA)).toStdString(),
              IsqlExtract(env.remote(pathB)).toStdString())
        << script.toStdString();
    // Only the catalog and data queries need these connections, so they are opened here and closed
    // again before the second extraction.
    ASSERT_TRUE(a.attach(env.remote(pathA)));
    ASSERT_TRUE(b.attach(env.remote(pathB)));
    // Both lists are built by the same queries in the same sequence, so after joining, equal
    // databases give equal text. This covers what isql's extraction leaves out or what was evened
    // out above, such as comments, grantors, rows and the exact case of names.
    EXPECT_EQ(CatalogAndData(a).join(QLatin1Char('\n')).toStdString(),
              CatalogAndData(b).join(QLatin1Char('\n')).toStdString())
        << script.toStdString();
    a.detach();
    b.detach();
    // The script has to be a fixed point: extracting the copy gives the same text again. Nothing
    // is evened out here, so a change in blanks, in case or in the order of statements fails. The
    // paths of A and B differ, so a script that held its database's path would fail as well.
    const QString again = Extract(pathB, dir.filePath(QStringLiteral("b.sql")));
    EXPECT_EQ(script.toStdString(), again.toStdString());
}

// Names the tests by case instead of by index, for example
// Kinds/ExtractRoundTrip.IsqlAndDataAgreeAfterTheRoundTrip/FloatingValues, so one case can be
// picked with a filter and keeps its name when others are added before it.
INSTANTIATE_TEST_SUITE_P(Kinds, ExtractRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TRoundTripCase>& info) {
                             return std::string(info.param.Name);
                         });
