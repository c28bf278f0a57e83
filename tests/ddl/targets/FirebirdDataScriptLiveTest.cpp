/*
 * Checks that the literals TTargetDialect writes for Firebird come back from a real server with
 * the same value. One table is created with a column per field type and edge value. Row 1 is
 * inserted through the client connection, and row 2 goes through a script file run by isql when
 * that program is found. Both rows are then read as text on a new attachment and compared with the
 * expected texts. Columns() is the shared source for the table definition, the inserts, the select
 * list and the comparison, so its order ties all of them together.
 */
#include "ddl/TargetDialects.h"

#include "TargetDialectsTestUtil.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace harlock;
using namespace harlock::testing;

namespace {

// One table column with the value to write into it. The SQL type is spelled out here and not taken
// from the dialect, so this test covers value texts and leaves type names aside.
struct Column {
    const char* name;
    const char* sqlType;
    TDataScriptField field;
    // What the server gives back as text; null: NULL.
    QString expected;
};

// Builds the column list for one row. The id changes nothing but the ID value and its expected
// text, so a call with any id, such as Columns(0), serves for names and types.
QList<Column> Columns(int id)
{
    // Mixes the characters a literal can trip over: the quote that ends it, a backslash, control
    // characters, line breaks and a non-ASCII letter.
    const QString text = QString::fromUtf8("it's \"q\" \\ tab\t bell\x07 esc\x1b lf\n cr\r end ä");
    // Decimals are an unscaled integer and a power of ten: 123456789012345678 with scale -4 is
    // 12345678901234.5678. Times count ticks of 1/10000 second: 45296 seconds are 12:34:56, and
    // 7891 more ticks give 12:34:56.7891. One tick less than a full day gives 23:59:59.9999.
    QList<Column> columns{
        {"ID", "INTEGER", TDataScriptField(ftInteger, id), QString::number(id)},
        {"S", "VARCHAR(200)", TDataScriptField(ftString, text), text},
        {"S2", "VARCHAR(50)", TDataScriptField(ftString, QStringLiteral("a\r\nb")),
         QStringLiteral("a\r\nb")},
        {"Quoted Name", "VARCHAR(10)", TDataScriptField(ftString, QStringLiteral("''")),
         QStringLiteral("''")},
        {"M", "BLOB SUB_TYPE 1", TDataScriptField(ftMemo, QStringLiteral("memo 'x'\nline2")),
         QStringLiteral("memo 'x'\nline2")},
        {"W", "BLOB SUB_TYPE 1", TDataScriptField(ftWideMemo, QStringLiteral("w\\n'\x1a")),
         QStringLiteral("w\\n'\x1a")},
        {"N", "NUMERIC(18,4)", TDataScriptField(ftBCD, Decimal(123456789012345678, -4)),
         QStringLiteral("12345678901234.5678")},
        {"B", "BIGINT", TDataScriptField(ftLargeint, qlonglong(std::numeric_limits<qint64>::max())),
         QStringLiteral("9223372036854775807")},
        {"TS", "TIMESTAMP", TDataScriptField(ftDateTime, Stamp(2024, 1, 2, 3, 4, 5, 6)),
         QStringLiteral("2024-01-02 03:04:05.0006")},
        {"TM", "TIME", TDataScriptField(ftTime, TimeOnly(23, 59, 59, 9999)),
         QStringLiteral("23:59:59.9999")},
        {"T0", "TIME", TDataScriptField(ftTime, TimeOnly(0, 0, 0)),
         QStringLiteral("00:00:00.0000")},
        {"D", "DATE", TDataScriptField(ftDate, Stamp(2024, 2, 29)), QStringLiteral("2024-02-29")},
        {"F", "DOUBLE PRECISION", TDataScriptField(ftFloat, 3.5), QStringLiteral("3.5")},
        // A dataset's own values: its dates and times by the field's type.
        {"SD", "DATE",
         TDataScriptField(ftDate, QVariant::fromValue(TSQLTimeStamp::FromDate(QDate(1850, 6, 15)))),
         QStringLiteral("1850-06-15")},
        {"ST", "TIME",
         TDataScriptField(ftTime, QVariant::fromValue(TSQLTimeStamp{
                                      0, 45296u * TSQLTimeStamp::TicksPerSecond + 7891})),
         QStringLiteral("12:34:56.7891")},
        {"STS", "TIMESTAMP",
         TDataScriptField(ftDateTime, QVariant::fromValue(TSQLTimeStamp{
                                          TSQLTimeStamp::FromDate(QDate(9999, 12, 31)).Date,
                                          TSQLTimeStamp::TicksPerDay - 1})),
         QStringLiteral("9999-12-31 23:59:59.9999")},
        {"NL", "VARCHAR(10)", TDataScriptField(ftString, QVariant()), QString()},
    };
    // Doubles the server's own literal reading gets wrong or refuses in their shortest
    // text (large scales, the smallest normal and subnormal values), and common ones.
    static const struct {
        const char* name;
        double value;
    } doubles[] = {{"DBL_TINY", -1.5e-300},
                   {"DBL_TINY17", -1.4999999999999998e-300},
                   {"DBL_MINNORMAL", std::numeric_limits<double>::min()},
                   {"DBL_SUBNORMAL", std::numeric_limits<double>::denorm_min()},
                   {"DBL_MAX", std::numeric_limits<double>::max()},
                   {"DBL_LOWEST", std::numeric_limits<double>::lowest()},
                   {"DBL_1E23", 1e23},
                   {"DBL_TENTH", 0.1},
                   {"DBL_17DIGITS", 123456789.12345678},
                   {"DBL_AVOGADRO", 6.02214076e23}};
    // Seventeen significant digits identify a double uniquely, so a value that is off by one bit
    // shows up as different text. For 0.1 the expected text is 0.10000000000000001.
    for (const auto& d : doubles)
        columns.append({d.name, "DOUBLE PRECISION", TDataScriptField(ftFloat, d.value),
                        QString::number(d.value, 'g', 17)});
    return columns;
}

// Writes one INSERT in the layout of a script, with CRLF and a closing semicolon. Names and values
// are collected in the same pass, so they stay paired by position.
QString InsertText(const TTargetDialect& dialect, const QList<Column>& columns)
{
    QStringList names, values;
    for (const Column& c : columns) {
        names << dialect.QuoteIdentifier(QString::fromLatin1(c.name));
        bool converted = false;
        values << dialect.FormatValue(c.field, converted);
        // The converted flag has to stay false for each of these fields; a failure names the
        // column and the statement is still built.
        EXPECT_FALSE(converted) << c.name;
    }
    // The two-argument arg() replaces both markers in one pass, so a percent sign with a digit
    // inside a value would not be taken for a marker.
    return QStringLiteral("INSERT INTO DATA_T (%1)\r\nVALUES (%2);")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace

// The Firebird target's value texts read back unchanged through the server and
// through isql reading a script file.
TEST(TargetLive, FirebirdReadsTheValuesBack)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("target_values"));
    test::IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(path))) << db.error().toStdString();

    const TTargetDialect dialect(tdcInterBase);
    QStringList definitions;
    for (const Column& c : Columns(0))
        definitions << dialect.QuoteIdentifier(QString::fromLatin1(c.name)) + QLatin1Char(' ') +
                           QString::fromLatin1(c.sqlType);
    ASSERT_TRUE(db.exec(
        QStringLiteral("CREATE TABLE DATA_T (%1)").arg(definitions.join(QStringLiteral(", ")))))
        << db.error().toStdString();

    // Row 1 straight to the server.
    QString statement = InsertText(dialect, Columns(1));
    // The semicolon ends a statement in a script and is not part of the SQL, so it is cut off
    // before the direct call.
    statement.chop(1);
    ASSERT_TRUE(db.exec(statement)) << db.error().toStdString() << "\n" << statement.toStdString();

    // Row 2 through a script file run by isql.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    // Remembered for later, because it decides whether one or two rows are expected.
    const bool haveIsql = !isql.isEmpty();
    if (haveIsql) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString script = dir.filePath(QStringLiteral("data.sql"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are UTF-8 to match the -ch UTF8 option below, and the script commits its own
        // row.
        file.write((InsertText(dialect, Columns(2)) + QStringLiteral("\r\n\r\nCOMMIT WORK;\r\n"))
                       .toUtf8());
        // Closing flushes the buffered text to disk before isql opens the file.
        file.close();
        QProcess process;
        // With -b isql stops at the first error and returns a non-zero exit code, which the check
        // below relies on.
        process.start(isql,
                      {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                       QStringLiteral("UTF8"), QStringLiteral("-i"), script, env.remote(path)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString()
                                         << process.readAllStandardOutput().toStdString();
    }

    db.detach();
    ASSERT_TRUE(db.attach(env.remote(path))) << db.error().toStdString();
    QStringList selected;
    for (const Column& c : Columns(0))
        selected << dialect.QuoteIdentifier(QString::fromLatin1(c.name));
    QList<QStringList> rows;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT %1 FROM DATA_T ORDER BY ID")
                             .arg(selected.join(QStringLiteral(", "))),
                         &rows))
        << db.error().toStdString();
    // Without isql the table holds row 1 alone, and the test still checks that one.
    ASSERT_EQ(rows.size(), haveIsql ? 2 : 1);
    for (const QStringList& row : rows) {
        // The first column is ID, so its text tells which set of expected values belongs to this
        // row.
        const QList<Column> columns = Columns(row.at(0).toInt());
        ASSERT_EQ(row.size(), columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(row.at(i), columns.at(i).expected)
                << "row " << row.at(0).toStdString() << " column " << columns.at(i).name;
            // A null QString compares equal to an empty one, so the comparison above cannot tell
            // NULL from an empty string. This check does.
            EXPECT_EQ(row.at(i).isNull(), columns.at(i).expected.isNull()) << columns.at(i).name;
        }
    }
    EXPECT_TRUE(db.drop()) << db.error().toStdString();
}
