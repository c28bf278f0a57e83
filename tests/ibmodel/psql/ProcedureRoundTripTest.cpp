// Procedures and functions read from the server, written, run in a fresh database, read
// and written again give equal texts.
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSourceUtils.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Parameters of one routine and direction from the system tables.
TPsqlParameterList ReadParameters(IscTestDb& server, TIFDatabase* model, const QString& routine,
                                  bool function, int direction)
{
    // Both queries return the same thirteen columns in the same order, so the loop below can read
    // r[0] to r[12] without knowing which one ran. A new column must go into both at the same
    // place. Procedures tell the directions apart by rdb$parameter_type, where direction 1 becomes
    // 0 and direction 2 becomes 1. Functions have no such split here: the row without an argument
    // name is the result.
    const QString sql =
        function
            ? QString("select a.rdb$argument_name, a.rdb$field_source, a.rdb$argument_mechanism, "
                      "a.rdb$relation_name, a.rdb$field_name, a.rdb$default_source, "
                      "a.rdb$null_flag, f.rdb$field_type, f.rdb$field_scale, "
                      "f.rdb$field_sub_type, f.rdb$field_precision, f.rdb$character_length, "
                      "f.rdb$segment_length from rdb$function_arguments a join rdb$fields f on "
                      "f.rdb$field_name = a.rdb$field_source where a.rdb$function_name = '%1' "
                      "and %2 order by a.rdb$argument_position")
                  .arg(routine, direction == 2 ? "a.rdb$argument_name is null"
                                               : "a.rdb$argument_name is not null")
            : QString("select p.rdb$parameter_name, p.rdb$field_source, "
                      "p.rdb$parameter_mechanism, p.rdb$relation_name, p.rdb$field_name, "
                      "p.rdb$default_source, p.rdb$null_flag, f.rdb$field_type, "
                      "f.rdb$field_scale, f.rdb$field_sub_type, f.rdb$field_precision, "
                      "f.rdb$character_length, f.rdb$segment_length from "
                      "rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = "
                      "p.rdb$field_source where p.rdb$procedure_name = '%1' and "
                      "p.rdb$parameter_type = %2 order by p.rdb$parameter_number")
                  .arg(routine)
                  .arg(direction - 1);
    QList<QStringList> rows;
    EXPECT_TRUE(server.query(sql, &rows)) << server.error().toStdString();
    TPsqlParameterList list(direction);
    for (const QStringList& r : rows) {
        TPsqlParameterList::TItem item;
        // A function result has no name in the system tables, so it gets a placeholder that keeps
        // the item's name filled.
        item.Name = r[0].trimmed().isEmpty() ? QStringLiteral("RESULT") : r[0].trimmed();
        const QString source = r[1].trimmed();
        // The column reference is tested before the domain. A parameter typed by a column also has
        // a field source, and testing that first would turn TYPE OF COLUMN into the column's
        // domain or plain type.
        if (!r[3].trimmed().isEmpty()) {
            item.Ancestor = r[3].trimmed() + "." + r[4].trimmed();
            item.TypeText = "TYPE OF COLUMN " + item.Ancestor;
        } else if (!source.startsWith("RDB$")) {
            item.Ancestor = source;
            // Mechanism 1 marks TYPE OF, which takes the domain's type alone. Otherwise the bare
            // domain name is written, so C gives "TYPE OF D_MONEY" and E gives "D_MONEY".
            item.TypeText = (r[2].toInt() == 1 ? "TYPE OF " : "") + source;
        } else {
            // A source starting with RDB$ is a domain the server made for a type written inline.
            // Its generated name can differ between databases, so the type is spelled out from the
            // stored codes.
            int precision = r[10].toInt();
            const TIFFieldType type =
                FieldTypeCodeToDataType(r[7].toInt(), r[8].toInt(), r[9].toInt(), precision, model);
            item.TypeText =
                FormatDataType(type, r[9].toInt(), r[11].toInt(), precision, r[8].toInt(),
                               r[11].toInt(), r[12].toInt(), 3, true, false);
        }
        // The parts follow the order the grammar wants: name, type, NOT NULL, default.
        item.Declaration = item.Name + " " + item.TypeText;
        if (r[6].toInt() == 1)
            item.Declaration += " NOT NULL";
        // The stored default text is appended as it is and has to bring its own "=" or DEFAULT, as
        // in "L CHAR(3) = 'x'".
        if (!r[5].trimmed().isEmpty())
            item.Declaration += " " + r[5].trimmed();
        list.Add(item);
    }
    return list;
}

// Texts come out with procedures first, then functions, each group sorted by name. That fixed
// order lets the lists of two databases be compared directly and does not depend on the order of
// creation.
QStringList WriteRoutines(IscTestDb& server, TIFDatabase* model)
{
    QStringList texts;
    for (bool function : {false, true}) {
        QList<QStringList> rows;
        EXPECT_TRUE(server.query(
            function ? "select rdb$function_name, rdb$function_source from rdb$functions where "
                       "rdb$system_flag = 0 order by 1"
                     : "select rdb$procedure_name, rdb$procedure_source from rdb$procedures "
                       "where rdb$system_flag = 0 order by 1",
            &rows));
        for (const QStringList& row : rows) {
            const QString name = row[0].trimmed();
            TPsqlParameterList in = ReadParameters(server, model, name, function, 1);
            TPsqlParameterList out = ReadParameters(server, model, name, function, 2);
            QString body = row[1];
            QStringList declarations;
            // The split has to run before the build, because the build takes the declarations and
            // the body as separate arguments.
            SetLinesText(declarations, SplitSourceAtAs(body, model));
            // No variable list and no header text are passed. Declarations travel as the text
            // taken from the source, while the parameter clause has to be composed from the two
            // lists just read.
            texts.append(BuildProcedureDDL(model, function, name, &declarations, nullptr, false, {},
                                           body, nullptr, &out, &in));
        }
    }
    return texts;
}

} // namespace

TEST(ProcedureRoundTrip, ReadWriteRunReadWriteGivesEqualTexts)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
    model->SetServerIdentity(skFirebird, 3.0);
    // Functions and procedures have separate switches for column-typed parameters. Both are on,
    // because F_DOUBLE and P_SEL each use TYPE OF COLUMN.
    model->SetIsArgOfColumnSupported(true);
    model->SetIsParamOfColumnSupported(true);
    IscTestDb first, second;
    ASSERT_TRUE(first.create(env.remote(env.newDatabasePath("procrt1"))));
    ASSERT_TRUE(second.create(env.remote(env.newDatabasePath("procrt2"))));
    // Both databases get these objects by hand, since the routines refer to them and WriteRoutines
    // writes routines only.
    const char* const schema[] = {
        "CREATE DOMAIN D_MONEY AS NUMERIC(12,2) DEFAULT 0",
        "CREATE TABLE EMP (ID INTEGER NOT NULL, NAME VARCHAR(40), SALARY D_MONEY)",
    };
    for (const char* sql : schema) {
        ASSERT_TRUE(first.exec(sql)) << first.error().toStdString();
        ASSERT_TRUE(second.exec(sql)) << second.error().toStdString();
    }
    // P_SEL covers many parameter types, domain and column references, NOT NULL and defaults. The
    // others cover a routine without outputs, one without any parameters, a domain result and a
    // function without arguments.
    const char* const routines[] = {
        "CREATE PROCEDURE P_SEL (A INTEGER, B VARCHAR(10), C TYPE OF D_MONEY, D TYPE OF COLUMN "
        "EMP.NAME, E D_MONEY, F TIMESTAMP, G BOOLEAN, H BLOB SUB_TYPE TEXT, I DECIMAL(18,4), "
        "J DOUBLE PRECISION, K BIGINT NOT NULL, L CHAR(3) = 'x', M SMALLINT = 7) RETURNS (R_ID "
        "INTEGER, R_NAME VARCHAR(40), R_DATE DATE, R_TIME TIME, R_FLOAT FLOAT) AS DECLARE "
        "VARIABLE N INTEGER = 0; BEGIN FOR SELECT ID, NAME FROM EMP INTO :R_ID, :R_NAME DO BEGIN "
        "N = N + 1; SUSPEND; END END",
        "CREATE PROCEDURE P_EXE (X INTEGER) AS BEGIN UPDATE EMP SET SALARY = SALARY + :X; END",
        "CREATE PROCEDURE P_NONE AS BEGIN EXIT; END",
        "CREATE FUNCTION F_DOUBLE (X INTEGER, Y TYPE OF COLUMN EMP.ID = 1) RETURNS D_MONEY AS "
        "BEGIN RETURN X * 2 * Y; END",
        "CREATE FUNCTION F_TXT RETURNS VARCHAR(5) AS BEGIN RETURN 'a'; END",
    };
    for (const char* sql : routines)
        ASSERT_TRUE(first.exec(sql)) << sql << first.error().toStdString();
    const QStringList texts = WriteRoutines(first, model.get());
    // Without this count, two empty lists would compare equal at the end and the test would pass
    // with nothing written.
    ASSERT_EQ(texts.size(), int(std::size(routines)));
    // The second database gets its routines from the generated texts alone, so a text the server
    // refuses stops the test here with its SQL.
    for (const QString& text : texts)
        ASSERT_TRUE(second.exec(text)) << text.toStdString() << second.error().toStdString();
    EXPECT_EQ(WriteRoutines(second, model.get()), texts);
    first.drop();
    second.drop();
}
