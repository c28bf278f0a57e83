/*
 * Pins down the column type names that GetFieldTypeName returns for six targets. Each table row
 * gives a field type, a size and the six expected names, and CheckRows asks every dialect in turn
 * for that field. The fields carry no value, so the names follow from type, size, precision and
 * SQL dialect alone. Exact numerics with a precision are tested by hand, because the table has no
 * place for one.
 */
#include "ddl/TargetDialects.h"

#include "TargetDialectsTestUtil.h"

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::testing;

namespace {

// One field type and size with the name expected from each target. The names are indexed by
// dialect code, so their order has to follow the codes 0 to 5.
struct TypeRow {
    TFieldType type;
    int32_t size;
    // DB2, InterBase/Firebird, SQL Server, MySQL, Oracle, PostgreSQL
    const char* names[6];
};

// Compares every row with all six dialects. A mismatch does not stop the loop, so one run reports
// all wrong names.
void CheckRows(const TypeRow* rows, size_t count, int sqlDialect = 3)
{
    for (size_t i = 0; i < count; ++i) {
        const TypeRow& row = rows[i];
        for (int dialect = 0; dialect < 6; ++dialect) {
            TTargetDialect d{uint8_t(dialect)};
            // Set on all six dialects, though it is the Firebird names that differ between the
            // tables for dialect 3 and dialect 1.
            d.SQLDialect = sqlDialect;
            // The value is a null variant and Precision keeps its default, which is why numerics
            // in the tables get the target's fixed precision and scale.
            TDataScriptField f(row.type, QVariant(), row.size);
            EXPECT_EQ(d.GetFieldTypeName(f), QString::fromLatin1(row.names[dialect]))
                << DialectName(dialect) << " type " << row.type << " size " << row.size;
        }
    }
}

} // namespace

// Types whose name does not depend on the size. ftBCD is listed with size 2 and still gives names
// such as NUMERIC (15,2) or NUMERIC(20,4), the same as ftCurrency, because no precision is set.
TEST(TargetFieldTypes, ScalarTypes)
{
    const TypeRow rows[] = {
        {ftSmallint, 0, {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "NUMBER", "SMALLINT"}},
        {ftInteger, 0, {"INTEGER", "INTEGER", "INT", "INTEGER", "NUMBER", "INTEGER"}},
        {ftWord, 0, {"INTEGER", "INTEGER", "INT", "INTEGER", "NUMBER", "INTEGER"}},
        {ftAutoInc, 0, {"INTEGER", "INTEGER", "INT", "INTEGER", "NUMBER", "INTEGER"}},
        // 64-bit integers stay 64-bit everywhere.
        {ftLargeint, 0, {"BIGINT", "BIGINT", "BIGINT", "BIGINT", "NUMBER", "BIGINT"}},
        {ftBoolean, 0, {"CHARACTER", "INTEGER", "CHAR(1)", "INTEGER", "CHAR", "BOOLEAN"}},
        {ftFloat,
         0,
         {"DOUBLE", "DOUBLE PRECISION", "FLOAT", "DOUBLE", "NUMBER", "DOUBLE PRECISION"}},
        {ftCurrency,
         0,
         {"NUMERIC(24,4)", "NUMERIC (15,2)", "NUMERIC(15,2)", "DECIMAL(15,2)", "NUMBER",
          "NUMERIC(20,4)"}},
        {ftBCD,
         2,
         {"NUMERIC(24,4)", "NUMERIC (15,2)", "NUMERIC(15,2)", "DECIMAL(15,2)", "NUMBER",
          "NUMERIC(20,4)"}},
        {ftDate, 0, {"DATE", "DATE", "DATETIME", "DATE", "DATE", "DATE"}},
        {ftTime, 0, {"TIME", "TIME", "DATETIME", "TIME", "TIMESTAMP", "TIME"}},
        {ftDateTime,
         0,
         {"TIMESTAMP", "TIMESTAMP", "DATETIME", "DATETIME", "TIMESTAMP", "TIMESTAMP"}},
        // Timestamps stay timestamps (SQL Server's TIMESTAMP is a row version).
        {ftTimeStamp,
         0,
         {"TIMESTAMP", "TIMESTAMP", "DATETIME", "DATETIME", "TIMESTAMP", "TIMESTAMP"}},
    };
    CheckRows(rows, std::size(rows));
}

// Sizes are picked on both sides of the points where a target changes its type. SQL Server, for
// example, uses CHAR(5) for 5, VARCHAR(100) for 100, VARCHAR(8000) for 8000 and TEXT for 8001. DB2
// and Oracle have moved to CLOB by 4001, Firebird to a text blob by 32766 and MySQL to TEXT by
// 65533, while PostgreSQL keeps VARCHAR throughout for ftString. Size 0 is covered as well, where
// some types fall back to another name.
TEST(TargetFieldTypes, TextTypesBySize)
{
    const TypeRow rows[] = {
        {ftString,
         0,
         {"VARCHAR(0)", "VARCHAR(0)", "TEXT", "VARCHAR(0)", "VARCHAR2(0)", "VARCHAR(0)"}},
        {ftString,
         5,
         {"VARCHAR(5)", "VARCHAR(5)", "CHAR(5)", "VARCHAR(5)", "VARCHAR2(5)", "VARCHAR(5)"}},
        {ftString,
         100,
         {"VARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)", "VARCHAR2(100)",
          "VARCHAR(100)"}},
        {ftString,
         4001,
         {"CLOB(4001)", "VARCHAR(4001)", "VARCHAR(4001)", "VARCHAR(4001)", "CLOB",
          "VARCHAR(4001)"}},
        // SQL Server's VARCHAR ends at 8000, NVARCHAR at 4000.
        {ftString,
         8000,
         {"CLOB(8000)", "VARCHAR(8000)", "VARCHAR(8000)", "VARCHAR(8000)", "CLOB",
          "VARCHAR(8000)"}},
        {ftString,
         8001,
         {"CLOB(8001)", "VARCHAR(8001)", "TEXT", "VARCHAR(8001)", "CLOB", "VARCHAR(8001)"}},
        {ftString,
         32766,
         {"CLOB(32766)", "BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET NONE", "TEXT",
          "VARCHAR(32766)", "CLOB", "VARCHAR(32766)"}},
        {ftString,
         65533,
         {"CLOB(65533)", "BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET NONE", "TEXT", "TEXT",
          "CLOB", "VARCHAR(65533)"}},
        {ftFixedChar,
         0,
         {"VARCHAR(0)", "INTEGER", "INTEGER", "INTEGER", "VARCHAR2(0)", "VARCHAR(0)"}},
        {ftFixedChar,
         3,
         {"VARCHAR(3)", "VARCHAR(3)", "VARCHAR(3)", "VARCHAR(3)", "VARCHAR2(3)", "VARCHAR(3)"}},
        {ftWideString,
         40,
         {"VARCHAR(40)", "VARCHAR(40)", "NVARCHAR(40)", "VARCHAR(40)", "NVARCHAR2(40)", "TEXT"}},
        {ftWideString,
         4001,
         {"CLOB(4001)", "VARCHAR(4001)", "NTEXT", "VARCHAR(4001)", "NCLOB", "TEXT"}},
        {ftGuid,
         38,
         {"VARCHAR(38)", "VARCHAR(38)", "CHAR(38)", "VARCHAR(38)", "VARCHAR(38)", "TEXT"}},
        {ftGuid, 0, {"INTEGER", "INTEGER", "CHAR(0)", "INTEGER", "LONG", "TEXT"}},
    };
    CheckRows(rows, std::size(rows));
}

// Large objects ignore the size, while ftBytes and ftVarBytes carry it on SQL Server and MySQL, as
// in BINARY(16). The last rows cover types without a natural match and a number, 77, cast to the
// enum: these give INTEGER on five targets and LONG on Oracle.
TEST(TargetFieldTypes, BinaryAndLargeObjects)
{
    const TypeRow rows[] = {
        {ftBytes, 16, {"BLOB", "BLOB", "BINARY(16)", "BINARY(16)", "BLOB", "BYTEA"}},
        {ftVarBytes, 16, {"BLOB", "BLOB", "VARBINARY(16)", "VARBINARY(16)", "BLOB", "BYTEA"}},
        {ftBlob, 0, {"BLOB", "BLOB", "IMAGE", "LONGBLOB", "BLOB", "BYTEA"}},
        {ftGraphic, 0, {"BLOB", "BLOB", "IMAGE", "LONGBLOB", "BLOB", "BYTEA"}},
        {ftOraBlob, 0, {"BLOB", "BLOB", "IMAGE", "LONGBLOB", "BLOB", "BYTEA"}},
        {ftMemo, 0, {"CLOB", "BLOB", "TEXT", "LONGBLOB", "CLOB", "TEXT"}},
        // Text kept as text where the value is written as a string constant.
        {ftFmtMemo, 0, {"CLOB", "BLOB", "TEXT", "LONGBLOB", "CLOB", "TEXT"}},
        {ftWideMemo, 0, {"CLOB", "BLOB", "NTEXT", "LONGBLOB", "NCLOB", "TEXT"}},
        {ftOraClob, 0, {"BLOB", "BLOB", "TEXT", "LONGBLOB", "CLOB", "TEXT"}},
        {ftParadoxOle, 0, {"BLOB", "BLOB", "INTEGER", "LONGBLOB", "LONG", "BYTEA"}},
        {ftArray, 0, {"BLOB", "INTEGER", "INTEGER", "INTEGER", "LONG", "BYTEA"}},
        {ftVariant, 0, {"CLOB", "BLOB", "SQL_VARIANT", "LONGBLOB", "LONG", "TEXT"}},
        {ftUnknown, 0, {"INTEGER", "INTEGER", "INT", "INTEGER", "LONG", "INTEGER"}},
        {ftReference, 0, {"INTEGER", "INTEGER", "INTEGER", "INTEGER", "LONG", "INTEGER"}},
        {ftFixedWideChar,
         8,
         {"VARCHAR(8)", "VARCHAR(8)", "VARCHAR(8)", "VARCHAR(8)", "VARCHAR(8)", "VARCHAR(8)"}},
        {TFieldType(77), 0, {"INTEGER", "INTEGER", "INTEGER", "INTEGER", "LONG", "INTEGER"}},
    };
    CheckRows(rows, std::size(rows));
}

TEST(TargetFieldTypes, ExactNumericsKeepPrecisionAndScale)
{
    // For exact numerics Size is the scale, so 18 and 4 become NUMERIC(18,4). Oracle gives a plain
    // NUMBER in either case.
    TDataScriptField f(ftBCD, QVariant(), 4);
    f.Precision = 18;
    const char* expected[6] = {"NUMERIC(18,4)", "NUMERIC(18,4)", "NUMERIC(18,4)",
                               "DECIMAL(18,4)", "NUMBER",        "NUMERIC(18,4)"};
    for (int dialect = 0; dialect < 6; ++dialect)
        EXPECT_EQ(TTargetDialect(uint8_t(dialect)).GetFieldTypeName(f),
                  QString::fromLatin1(expected[dialect]))
            << DialectName(dialect);

    // Capped at what the target holds.
    f.DataType = ftFMTBcd;
    // A precision of 40 is above what three of the targets below accept: it is cut to 18 for
    // Firebird, 31 for DB2 and 38 for SQL Server. PostgreSQL keeps 40. The scale of 10 is left as
    // it is in all four.
    f.Precision = 40;
    f.Size = 10;
    EXPECT_EQ(TTargetDialect(tdcInterBase).GetFieldTypeName(f), QStringLiteral("NUMERIC(18,10)"));
    EXPECT_EQ(TTargetDialect(tdcDB2).GetFieldTypeName(f), QStringLiteral("NUMERIC(31,10)"));
    EXPECT_EQ(TTargetDialect(tdcMSSQL).GetFieldTypeName(f), QStringLiteral("NUMERIC(38,10)"));
    EXPECT_EQ(TTargetDialect(tdcPostgreSQL).GetFieldTypeName(f), QStringLiteral("NUMERIC(40,10)"));
}

// In dialect 1 a Firebird DATE holds the time of day too, so times and timestamps map to DATE. The
// other five names in each row equal those in ScalarTypes, which shows that the setting does not
// leak into other targets.
TEST(TargetFieldTypes, FirebirdBelowDialect3)
{
    const TypeRow rows[] = {
        {ftTime, 0, {"TIME", "DATE", "DATETIME", "TIME", "TIMESTAMP", "TIME"}},
        {ftDateTime, 0, {"TIMESTAMP", "DATE", "DATETIME", "DATETIME", "TIMESTAMP", "TIMESTAMP"}},
        {ftTimeStamp, 0, {"TIMESTAMP", "DATE", "DATETIME", "DATETIME", "TIMESTAMP", "TIMESTAMP"}},
        // No BIGINT in dialect 1: the widest numeric.
        {ftLargeint, 0, {"BIGINT", "NUMERIC(18,0)", "BIGINT", "BIGINT", "NUMBER", "BIGINT"}},
    };
    CheckRows(rows, std::size(rows), 1);
}
