/*
 * Pins down the exact SQL text TTargetDialect::FormatValue gives for a field of a known type and
 * value, one target database at a time. Most expectations are rows of ValueCase that CheckCases
 * runs through a dialect, comparing both the text and the flag FormatValue reports beside it.
 * Further tests set the dialect's options and callbacks, read floating values back from their
 * text, and switch the decimal separator to a comma. That last one changes process-wide settings
 * and has to restore them before it ends.
 */
#include "ddl/TargetDialects.h"
#include "foundation/datetime/DateTimeFraction.h"

#include "TargetDialectsTestUtil.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace harlock;
using namespace harlock::testing;

namespace {

// One row of a table: a field is built from type and value, and expected is the complete literal
// including its quotes. Rows are aggregate-initialized, so the order of the members is the order
// of the columns in the tables below.
struct ValueCase {
    TFieldType type;
    QVariant value;
    QString expected;
    // Left out of most rows. It is true where the value was too long and a message text took its
    // place, as with BlobTooLongText().
    bool nullConverted = false;
};

// Uses EXPECT rather than ASSERT, so a failing row does not hide the ones after it. The index in
// the message is zero-based and counts rows of the table passed in, which is how a failure is
// traced back to its row.
void CheckCases(const TTargetDialect& dialect, const std::vector<ValueCase>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        const ValueCase& c = cases[i];
        TDataScriptField f(c.type, c.value, 20);
        // Starts as false for each row, so a true left by one row cannot satisfy or spoil the
        // check of the next.
        bool converted = false;
        EXPECT_EQ(dialect.FormatValue(f, converted), c.expected)
            << DialectName(dialect.TargetDialect) << " case " << i << " type " << c.type;
        EXPECT_EQ(converted, c.nullConverted)
            << DialectName(dialect.TargetDialect) << " case " << i;
    }
}

// Reads UTF-8 up to the first NUL, so a zero character cannot come from the literal itself; the
// MySQL table appends QChar(0) for that reason.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The length is given, so exactly two bytes are taken. In the tables they show up as hex 01AB, or
// as octal 001 and 253 in the PostgreSQL one (0xAB = 2*64 + 5*8 + 3).
const QByteArray kBytes("\x01\xab", 2);

} // namespace

// Runs over the dialect codes 0 to 5, so a dialect with a higher code needs the bound raised here
// and in NumbersIgnoreTheLocaleSeparator. A null value must give the bare word NULL, unquoted,
// whatever the field type.
TEST(TargetValues, NullIsNullForEveryTarget)
{
    for (int dialect = 0; dialect < 6; ++dialect)
        for (TFieldType type : {ftString, ftInteger, ftBlob, ftDateTime, ftBytes, ftWideMemo}) {
            bool converted = false;
            EXPECT_EQ(TTargetDialect(uint8_t(dialect))
                          .FormatValue(TDataScriptField(type, Null()), converted),
                      QStringLiteral("NULL"))
                << DialectName(dialect) << " type " << type;
        }
}

// The Firebird expectations run under the tdcInterBase code with the dialect's default options.
TEST(TargetValues, Firebird)
{
    TTargetDialect d(tdcInterBase);
    // The last argument of Stamp and TimeOnly counts ten-thousandths of a second: 6 gives .0006,
    // and the 120 ms of a QTime give .1200. A midnight ftDateTime loses its time part, while
    // ftTime still prints 00:00:00. ftCurrency drops trailing zeros (123400 at scale -4 is 12.34,
    // 50000 is 5), but ftBCD keeps its scale (1230 at -2 is 12.30). The length limit depends on
    // the type: 65537 characters are replaced in an ftBlob and written in full in an ftMemo.
    CheckCases(
        d,
        {
            // Quotes double; control characters, backslashes and double quotes stay as
            // they are inside the quotes.
            {ftString, S("O'Neil"), S("'O''Neil'")},
            {ftString, S("a\rb\nc\tc\x01 \\ \"q\""), S("'a\rb\nc\tc\x01 \\ \"q\"'")},
            // isql drops a CR from a line end: that one goes through ASCII_CHAR.
            {ftString, S("a\r\nb"), S("'a'||ASCII_CHAR(13)||'\nb'")},
            {ftMemo, S("x\r\n\r\n"), S("'x'||ASCII_CHAR(13)||'\n'||ASCII_CHAR(13)||'\n'")},
            {ftFixedChar, QByteArray("it's"), S("'it''s'")},
            {ftWideString, S("ä'ß"), S("'ä''ß'")},
            {ftMemo, QByteArray("memo 'x'\n"), S("'memo ''x''\n'")},
            {ftBlob, S("x'y\\n"), S("'x''y\\n'")},
            {ftWideMemo, S("w'\x1a"), S("'w''\x1a'")},
            {ftBlob, QString(65537, QLatin1Char('b')), BlobTooLongText(), true},
            {ftMemo, QString(65537, QLatin1Char('m')),
             QLatin1Char('\'') + QString(65537, QLatin1Char('m')) + QLatin1Char('\'')},
            {ftGraphic, kBytes, S("'-- Conversion is skipped for binary BLOB data --'")},
            {ftBytes, kBytes, S("'-- Conversion is skipped for binary BLOB data --'")},
            {ftInteger, 42, S("42")},
            {ftLargeint, qlonglong(std::numeric_limits<qint64>::max()), S("9223372036854775807")},
            {ftLargeint, qlonglong(std::numeric_limits<qint64>::min()), S("-9223372036854775808")},
            {ftBoolean, true, S("True")},
            {ftFloat, 3.0, S("3.0")},
            {ftFloat, 3.5, S("3.5")},
            {ftFloat, -0.1, S("-0.1")},
            {ftFloat, 1e300, S("1e+300")},
            {ftCurrency, Decimal(123400, -4), S("12.34")},
            {ftCurrency, Decimal(50000, -4), S("5")},
            {ftBCD, Decimal(1230, -2), S("12.30")},
            {ftBCD, Decimal(-5, -2), S("-0.05")},
            {ftBCD, Decimal(123456789012345678, -4), S("12345678901234.5678")},
            {ftFMTBcd, Decimal(1230, -2), S("'12.30'")},
            {ftDate, Stamp(2024, 2, 29), S("'2024-02-29'")},
            // Four fraction digits, the server's precision.
            {ftTime, TimeOnly(12, 34, 56, 7891), S("'12:34:56.7891'")},
            {ftTime, TimeOnly(0, 0, 0), S("'00:00:00'")},
            {ftDateTime, Stamp(2024, 1, 2, 3, 4, 5, 6), S("'2024-01-02 03:04:05.0006'")},
            {ftDateTime, Stamp(2024, 1, 2), S("'2024-01-02'")},
            {ftDateTime, Stamp(1899, 12, 30, 12), S("'1899-12-30 12:00:00'")},
            {ftTimeStamp, Stamp(2024, 1, 2, 23, 59, 59, 9999), S("'2024-01-02 23:59:59.9999'")},
            {ftDateTime, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 120)),
             S("'2020-05-06 07:08:09.1200'")},
        });
}

// Floating values in the shortest text that reads back to the same value,
// always with a point or an exponent; a FLOAT in single-precision digits that
// stay inside the float range.
TEST(TargetValues, FirebirdFloatingValuesReadBack)
{
    // Each text is checked twice, against the expected spelling and by parsing it again, so a new
    // row must satisfy both.
    TTargetDialect d(tdcInterBase);
    // The largest float is about 3.40282347e+38. Rounded to eight digits it would read
    // 3.4028235e+38, which as a double lies above the float range, so the expected text ends in 4
    // instead and still reads back to the same float.
    const float floatMax = std::numeric_limits<float>::max();
    // The C++ type inside the QVariant selects the precision: 0.1f and 0.1 both become 0.1,
    // although as doubles they differ. 1.4e-45f is the smallest positive float, and one digit,
    // 1e-45, is enough to get it back.
    const struct {
        QVariant Value;
        QString Text;
    } cases[] = {
        {QVariant(floatMax), S("3.4028234e+38")},
        {QVariant(-floatMax), S("-3.4028234e+38")},
        {QVariant(0.1f), S("0.1")},
        {QVariant(16777216.0f), S("1.6777216e+07")},
        {QVariant(1.4e-45f), S("1e-45")},
        {QVariant(9.223372e18), S("9.223372e+18")},
        {QVariant(9223372036854775808.0), S("9.223372036854776e+18")},
        {QVariant(1.9960079807788134e-3), S("1.9960079807788134e-03")},
        {QVariant(0.1), S("0.1")},
        {QVariant(3.0), S("3.0")},
        {QVariant(-0.0), S("-0e0")},
        {QVariant(-0.0f), S("-0e0")},
        {QVariant(0.0), S("0.0")},
        {QVariant(0.0f), S("0.0")},
        {QVariant(1e300), S("1e+300")},
        {QVariant(123456.789), S("123456.789")},
    };
    for (const auto& c : cases) {
        bool converted = false;
        const QString text = d.FormatValue(TDataScriptField(ftFloat, c.Value), converted);
        EXPECT_EQ(text.toStdString(), c.Text.toStdString());
        // A float has to be compared after narrowing. The text 0.1 parsed as a double is not equal
        // to 0.1f widened to double, but float(0.1) is equal to 0.1f.
        if (c.Value.metaType().id() == QMetaType::Float) {
            // Guards the upper end of the range: a text that rounded up past floatMax would fail
            // here even if narrowing happened to bring it back.
            EXPECT_LE(std::fabs(text.toDouble()), double(floatMax)) << text.toStdString();
            EXPECT_EQ(float(text.toDouble()), c.Value.toFloat()) << text.toStdString();
        } else {
            EXPECT_EQ(text.toDouble(), c.Value.toDouble()) << text.toStdString();
        }
        // The equality checks above cannot tell -0.0 from 0.0, since the two compare equal. Only
        // the sign bit shows that -0e0 kept its minus.
        EXPECT_EQ(std::signbit(text.toDouble()), std::signbit(c.Value.toDouble()))
            << text.toStdString();
    }
}

// Counterpart of the a\r\nb row in the Firebird table: with UseCharFunctions off the CR stays
// inside one literal instead of being joined in through ASCII_CHAR(13).
TEST(TargetValues, FirebirdWithoutCharFunctionsKeepsLineBreaksInside)
{
    TTargetDialect d(tdcInterBase);
    d.UseCharFunctions = false;
    CheckCases(d, {{ftString, S("a\r\nb"), S("'a\r\nb'")}});
}

TEST(TargetValues, FirebirdDecodesEightBitTextThroughTheHook)
{
    TTargetDialect d(tdcInterBase);
    // The upper-casing is the marker. The quote in ab'c is still doubled afterwards, so escaping
    // works on the decoded text, not on the raw bytes.
    d.DecodeText = [](const QByteArray& raw) { return QString::fromLatin1(raw).toUpper(); };
    bool converted = false;
    EXPECT_EQ(d.FormatValue(TDataScriptField(ftString, QByteArray("ab'c")), converted),
              S("'AB''C'"));
    // From here on both callbacks are set. The result stays in lower case, so text from
    // GetBlobText does not pass through DecodeText. It serves the ftBlob and the byte-array
    // ftMemo, while an ftWideMemo that already holds a QString keeps its own text.
    d.GetBlobText = [](const TDataScriptField&) { return S("from hook"); };
    EXPECT_EQ(d.FormatValue(TDataScriptField(ftBlob, kBytes), converted), S("'from hook'"));
    EXPECT_EQ(d.FormatValue(TDataScriptField(ftMemo, QByteArray("m")), converted),
              S("'from hook'"));
    EXPECT_EQ(d.FormatValue(TDataScriptField(ftWideMemo, S("own")), converted), S("'own'"));
}

// Covers the default output first, then the LOB function chosen through OnGetLobKind.
TEST(TargetValues, DB2)
{
    TTargetDialect d(tdcDB2);
    // Fractions depend on the type: ftTime drops them and ftTimeStamp writes four digits. Midnight
    // is written out for ftDateTime, unlike in the Firebird table. ftVariant and ftADT give NULL
    // even though they hold 5, and the flag stays false for them. The 16336-byte blob is replaced
    // by the message and sets the flag.
    CheckCases(d, {
                      {ftString, S("a'b"), S("'a''b'")},
                      // Line breaks leave the constant and come back as CHR().
                      {ftString, S("l1\r\nl2"), S("'l1'||CHR(13)||CHR(10)||'l2'")},
                      {ftMemo, S("l1\nl2"), S("'l1'||CHR(10)||'l2'")},
                      {ftWideString, S("w'"), S("'w'''")},
                      {ftInteger, 7, S("7")},
                      {ftLargeint, qlonglong(1) << 40, S("1099511627776")},
                      {ftBoolean, true, S("'Y'")},
                      {ftBoolean, false, S("'N'")},
                      {ftFloat, 2.25, S("2.25")},
                      {ftBCD, Decimal(1230, -2), S("12.30")},
                      {ftDate, Stamp(2024, 1, 2), S("'2024-01-02'")},
                      {ftTime, TimeOnly(3, 4, 5, 6), S("'03:04:05'")},
                      {ftDateTime, Stamp(2024, 1, 2), S("'2024-01-02 00:00:00'")},
                      {ftTimeStamp, Stamp(2024, 1, 2, 3, 4, 5, 6), S("'2024-01-02 03:04:05.0006'")},
                      {ftBlob, kBytes, S("BLOB(X'01AB')")},
                      {ftBlob, QByteArray(16336, 'x'), BlobTooLongText(), true},
                      {ftBytes, kBytes, S("(X'01AB')")},
                      {ftVariant, 5, S("NULL")},
                      {ftADT, 5, S("NULL")},
                      {ftGuid, S("{0A}"), S("'{0A}'")},
                  });
    // The callback answers through its reference parameter. With no callback set the same bytes
    // came out as BLOB(...); kind 3 selects DBCLOB and kind 2, below, CLOB.
    d.OnGetLobKind = [](const TDataScriptField&, int32_t& kind) { kind = 3; };
    CheckCases(d, {{ftBlob, kBytes, S("DBCLOB(X'01AB')")}});
    // Replaces the previous callback, and uses ftGraphic to show that this type asks for the LOB
    // kind as well.
    d.OnGetLobKind = [](const TDataScriptField&, int32_t& kind) { kind = 2; };
    CheckCases(d, {{ftGraphic, kBytes, S("CLOB(X'01AB')")}});
}

// Text is written as N'...' constants, with pieces joined by + where a character has to leave the
// constant.
TEST(TargetValues, MSSQL)
{
    TTargetDialect d(tdcMSSQL);
    // The \x07 literal is split because b is a hex digit: "\x07b" would be the single character
    // 0x7B. In T-SQL a backslash right before a line break continues the constant and disappears,
    // so in that row the CR moves out to CHAR(13), while a plain CR LF stays inside. Fractions are
    // cut to three digits, 1234 giving .123. ftTime always shows them, ftDateTime only when they
    // are not zero. ftVariant is formatted by the value it holds, and dates get a CAST to keep
    // their type.
    CheckCases(
        d, {
               {ftString, S("a'b"), S("N'a''b'")},
               {ftString, S("a\x07") + S("b"), S("N'a' + CHAR(7) + N'b'")},
               {ftWideString, S("a\tb\r\nc"), S("N'a\tb\r\nc'")},
               {ftMemo, S("end\\\r\nnext"), S("N'end\\' + CHAR(13) + N'\nnext'")},
               // CHAR padding goes, other trailing blanks are data.
               {ftFixedChar, S("ab   "), S("N'ab'")},
               {ftString, S("ab "), S("N'ab '")},
               {ftInteger, -3, S("-3")},
               {ftFloat, 1.5, S("1.5")},
               {ftCurrency, Decimal(125000, -4), S("12.5")},
               {ftBCD, Decimal(1230, -2), S("12.30")},
               {ftBoolean, true, S("1")},
               {ftBoolean, false, S("0")},
               {ftDate, Stamp(2024, 1, 2), S("'20240102'")},
               {ftTime, TimeOnly(3, 4, 5, 6), S("'03:04:05.000'")},
               {ftTime, TimeOnly(3, 4, 5, 1234), S("'03:04:05.123'")},
               {ftDateTime, Stamp(2024, 1, 2, 3, 4, 5, 1234), S("'20240102 03:04:05.123'")},
               {ftDateTime, Stamp(2024, 1, 2, 3, 4, 5), S("'20240102 03:04:05'")},
               {ftDateTime, Stamp(2024, 1, 2), S("'20240102'")},
               {ftTimeStamp, Stamp(2024, 1, 2, 3, 4, 5), S("'20240102 03:04:05'")},
               {ftBlob, kBytes, S("0x01AB")},
               {ftVarBytes, QByteArray(), S("0x")},
               {ftVariant, 5, S("5")},
               {ftVariant, S("v'"), S("N'v'''")},
               {ftVariant, true, S("1")},
               {ftVariant, kBytes, S("0x01AB")},
               {ftVariant, Stamp(2024, 1, 2, 3, 4, 5), S("CAST('20240102 03:04:05' AS datetime)")},
               {ftVariant, TimeOnly(3, 4, 5), S("CAST('03:04:05.000' AS datetime)")},
           });
}

// The one table here where control characters become backslash escapes inside the literal.
TEST(TargetValues, MySQL)
{
    TTargetDialect d(tdcMySQL);
    // The expected strings are escaped for C++ too, so four backslashes in the source are two in
    // the SQL. The single quote is doubled, not given a backslash. Memo text held as bytes is
    // written in hex (m is 0x6D), and an empty blob becomes '' where MSSQL writes a bare 0x.
    // Fractions of a second are dropped, and a whole float has no decimal point.
    CheckCases(d, {
                      // MySQL's own escapes, once.
                      {ftString, S("it's \\ \"q\"\n\r\t") + QChar(0) + QChar(26),
                       S("'it''s \\\\ \\\"q\\\"\\n\\r\\t\\0\\Z'")},
                      {ftWideString, S("a'b"), S("'a''b'")},
                      {ftWideMemo, S("m\\"), S("'m\\\\'")},
                      {ftMemo, QByteArray("m"), S("0x6D")},
                      {ftBlob, kBytes, S("0x01AB")},
                      {ftBlob, QByteArray(), S("''")},
                      {ftBytes, kBytes, S("0x01AB")},
                      {ftInteger, 1, S("1")},
                      {ftBoolean, true, S("True")},
                      {ftFloat, 3.0, S("3")},
                      {ftFloat, 3.25, S("3.25")},
                      {ftBCD, Decimal(1230, -2), S("12.30")},
                      {ftFMTBcd, Decimal(1230, -2), S("12.30")},
                      {ftDate, Stamp(1899, 12, 29), S("'1899-12-29'")},
                      {ftTime, TimeOnly(3, 4, 5, 6), S("'03:04:05'")},
                      {ftDateTime, Stamp(2024, 1, 2, 3, 4, 5, 6), S("'2024-01-02 03:04:05'")},
                      {ftDateTime, Stamp(2024, 1, 2), S("'2024-01-02'")},
                      {ftGuid, S("{x}"), S("'{x}'")},
                  });
}

// Dates go through TO_DATE or TO_TIMESTAMP with an explicit mask, so the literal does not depend
// on the session's date format.
TEST(TargetValues, Oracle)
{
    TTargetDialect d(tdcOracle);
    // Times use the twelve-hour clock: 00:30:15 is 12:30:15 AM, noon is 12:00:00 PM and 13:05 is
    // 01:05:00 PM. The text rows sit on both sides of the limit, with 4000 characters written and
    // 4001 replaced. 4000 bytes of ftBytes are already too long; in hex they would take 8000
    // digits.
    CheckCases(d,
               {
                   {ftString, S("a'b\nc"), S("'a''b\nc'")},
                   {ftString, QString(4001, QLatin1Char('s')),
                    S("'-- !!! LOB value is too long !!! --'"), true},
                   {ftMemo, QString(4000, QLatin1Char('s')),
                    QLatin1Char('\'') + QString(4000, QLatin1Char('s')) + QLatin1Char('\'')},
                   {ftInteger, 9, S("9")},
                   {ftBoolean, true, S("'Y'")},
                   {ftFloat, 0.5, S("0.5")},
                   // Exact numerics keep every digit.
                   {ftBCD, Decimal(123456789012345678, -4), S("12345678901234.5678")},
                   {ftFMTBcd, Decimal(1230, -2), S("12.30")},
                   {ftDate, Stamp(2024, 1, 2), S("TO_DATE('02-01-2024','DD-MM-YYYY')")},
                   {ftTime, TimeOnly(0, 30, 15), S("TO_DATE('12:30:15 AM','HH:MI:SS AM')")},
                   {ftTime, TimeOnly(13, 5, 0), S("TO_DATE('01:05:00 PM','HH:MI:SS AM')")},
                   {ftDateTime, Stamp(2024, 1, 2, 15, 4, 5),
                    S("TO_DATE('02-01-2024 03:04:05 PM','DD-MM-YYYY HH:MI:SS AM')")},
                   {ftTimeStamp, Stamp(2024, 1, 2, 12, 0, 0, 6),
                    S("TO_TIMESTAMP('02-01-2024 12:00:00.0006 PM','DD-MM-YYYY HH:MI:SS.FF4 AM')")},
                   {ftOraClob, S("x'y"), S("TO_CLOB('x''y')")},
                   {ftBlob, kBytes, S("HEXTORAW('01AB')")},
                   {ftBytes, QByteArray(4000, 'x'), BlobTooLongText(), true},
               });
}

// Exact numerics and currency are quoted here, while integers and floats are not.
TEST(TargetValues, PostgreSQL)
{
    TTargetDialect d(tdcPostgreSQL);
    // The bytea value holds 00, A, a quote, a backslash and FF. Its length is given because of the
    // leading zero, and the literal is split because A would otherwise be read as part of \x00.
    // Printable A stays as it is; the others become octal 000, 047, 134 and 377. Each octal code
    // has two backslashes in the SQL, since the E'' string uses up one and the bytea input needs
    // the other.
    CheckCases(d, {
                      // Standard strings: a quote doubles, a backslash is an ordinary character.
                      {ftString, S("a'b\\c\nd"), S("'a''b\\c\nd'")},
                      {ftMemo, S("m'"), S("'m'''")},
                      {ftFixedWideChar, S("w"), S("'w'")},
                      {ftInteger, 4, S("4")},
                      {ftFloat, 3.5, S("3.5")},
                      {ftLargeint, qlonglong(-1) << 50, S("-1125899906842624")},
                      {ftBoolean, false, S("False")},
                      {ftCurrency, Decimal(125000, -4), S("'12.5'")},
                      {ftBCD, Decimal(1230, -2), S("'12.30'")},
                      {ftDate, Stamp(2024, 1, 2), S("'2024-01-02'")},
                      {ftTime, TimeOnly(3, 4, 5), S("'03:04:05'")},
                      {ftTime, TimeOnly(3, 4, 5, 1234), S("'03:04:05.1234'")},
                      {ftDateTime, Stamp(2024, 1, 2, 3, 4, 5, 6), S("'2024-01-02 03:04:05.0006'")},
                      {ftDateTime, Stamp(2024, 1, 2), S("'2024-01-02 00:00:00'")},
                      {ftTimeStamp, Stamp(2024, 1, 2, 3, 4, 5), S("'2024-01-02 03:04:05'")},
                      // bytea in escape-string syntax.
                      {ftBlob,
                       QByteArray("\x00"
                                  "A'\\\xff",
                                  5),
                       S("E'\\\\000A\\\\047\\\\134\\\\377'")},
                      {ftBytes, kBytes, S("E'\\\\001\\\\253'")},
                      {ftGraphic, QByteArray(), S("E''")},
                  });
}

// With DatesAsText the literal is the field's own display text in quotes. The expectation is taken
// from AsString() too, so the test holds for whatever date format is in force.
TEST(TargetValues, PostgreSQLDatesAsText)
{
    TTargetDialect d(tdcPostgreSQL);
    d.DatesAsText = true;
    const TDataScriptField f(ftDate, Stamp(2024, 1, 2));
    bool converted = false;
    EXPECT_EQ(d.FormatValue(f, converted), QuoteText(f.AsString()));
    // Without this an empty AsString() would let the comparison above pass on two empty literals.
    EXPECT_NE(f.AsString(), QString());
}

// Checks the option on the four dialects listed in the loop. Each control character becomes one
// blank and runs are not merged: \x01, CR and LF between a and b give three.
TEST(TargetValues, ReplaceControlCharsTurnsThemIntoBlanks)
{
    for (int dialect : {tdcDB2, tdcInterBase, tdcMSSQL, tdcPostgreSQL}) {
        TTargetDialect d{uint8_t(dialect)};
        d.ReplaceControlChars = true;
        bool converted = false;
        // For DB2 and Firebird this also shows that the option wins over CHR and ASCII_CHAR: the
        // CR LF is already blank before it could be split out.
        EXPECT_EQ(d.FormatValue(TDataScriptField(ftString, S("a\x01\r\nb")), converted),
                  dialect == tdcMSSQL ? S("N'a   b'") : S("'a   b'"))
            << DialectName(dialect);
        EXPECT_EQ(d.FormatValue(TDataScriptField(ftFixedChar, QByteArray("c\td")), converted),
                  dialect == tdcMSSQL ? S("N'c d'") : S("'c d'"))
            << DialectName(dialect);
        // Only ftString and ftFixedChar.
        const QString kept = dialect == tdcMSSQL ? S("N'a\nb'")
                             : dialect == tdcDB2 ? S("'a'||CHR(10)||'b'")
                                                 : S("'a\nb'");
        // ftWideString is untouched by the option, so each dialect shows its usual treatment of a
        // line feed, with CHR(10) for DB2 and the raw character for the other three.
        EXPECT_EQ(d.FormatValue(TDataScriptField(ftWideString, S("a\nb")), converted), kept);
    }
}

// A decimal comma would turn one number into two items of a value list, so every dialect has to
// write a point whatever the locale says.
TEST(TargetValues, NumbersIgnoreTheLocaleSeparator)
{
    // A default-constructed QLocale is a copy of the current default. It and the format settings
    // are taken before either is changed, so both can be put back.
    const QLocale oldLocale;
    const TFormatSettings oldSettings = FormatSettings();
    // The comma is set in both places a formatter could take it from, Qt's default locale and the
    // application's format settings.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFormatSettings comma = oldSettings;
    comma.DecimalSeparator = QLatin1Char(',');
    SetFormatSettings(comma);
    for (int dialect = 0; dialect < 6; ++dialect) {
        const TTargetDialect d{uint8_t(dialect)};
        bool converted = false;
        EXPECT_EQ(d.FormatValue(TDataScriptField(ftFloat, 3.5), converted), S("3.5"))
            << DialectName(dialect);
        // Firebird never takes a floating value as an integer literal.
        EXPECT_EQ(d.FormatValue(TDataScriptField(ftFloat, 3.0), converted),
                  dialect == tdcInterBase ? S("3.0") : S("3"))
            << DialectName(dialect);
    }
    // EXPECT_EQ does not leave the function on a mismatch, so these two lines are still reached
    // after a failed check and later tests see the old settings.
    QLocale::setDefault(oldLocale);
    SetFormatSettings(oldSettings);
}
