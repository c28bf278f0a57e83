/*
 * Tests the helpers behind the script output one by one, without a server: cutting control
 * characters out of constants, hex and octal forms of binary data, escaping and quoting of text,
 * identifier quoting per target, the extra statement MySQL needs for zero counters, and the field
 * type predicates. Inputs and exact output texts stand side by side, many of them in tables.
 * Several cases sit right at a length or version limit, so moving such a limit by one breaks a
 * test.
 */
#include "ddl/TargetDialects.h"

#include "TargetDialectsTestUtil.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::testing;

// Each cut closes the constant, adds the character as CHAR(n) and opens a new constant with the
// same prefix. So N'a, character 1, b' becomes N'a' + CHAR(1) + N'b', and the N is repeated to
// keep the second piece Unicode.
TEST(TargetRoutines, SplitControlCharsCutsControlCharactersOutOfConstants)
{
    struct Case {
        QString in;
        QString out;
    };
    // Inputs with a letter after a control character are joined from two literals, since in
    // "\x01b" the b would count as a further hex digit.
    const Case cases[] = {
        {QStringLiteral("N'a\x01") + QStringLiteral("b'"), QStringLiteral("N'a' + CHAR(1) + N'b'")},
        {QStringLiteral("'a\x07") + QStringLiteral("b'"), QStringLiteral("'a' + CHAR(7) + 'b'")},
        // Two in a row and one at the start: every cut closes a piece.
        {QStringLiteral("N'\x01\x02x'"), QStringLiteral("N'' + CHAR(1) + N'' + CHAR(2) + N'x'")},
        // TAB, CR and LF stay inside the constant.
        {QStringLiteral("N'a\tb\r\nc'"), QStringLiteral("N'a\tb\r\nc'")},
        // A backslash before a line break would continue the line on the server.
        {QStringLiteral("N'x\\\r\ny'"), QStringLiteral("N'x\\' + CHAR(13) + N'\ny'")},
        {QStringLiteral("N'x\\\ny'"), QStringLiteral("N'x\\' + CHAR(10) + N'y'")},
        // Not a constant, too short, or not closed: unchanged.
        {QStringLiteral("0x01"), QStringLiteral("0x01")},
        {QStringLiteral("''"), QStringLiteral("''")},
        {QStringLiteral("N''"), QStringLiteral("N''")},
        {QStringLiteral("'a\x01"), QStringLiteral("'a\x01")},
        {QStringLiteral("NULL"), QStringLiteral("NULL")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitControlChars(c.in), c.out) << c.in.toStdString();
}

TEST(TargetRoutines, HexAndOctalForms)
{
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end.
    const QByteArray data("\x00\x01\xab\xff", 4);
    // A limit of 0 means no limit.
    EXPECT_EQ(HexFromString(data, QStringLiteral("X'"), QStringLiteral("'"), 0),
              QStringLiteral("X'0001ABFF'"));
    // The limit counts bytes: data of limit bytes or more is too long.
    EXPECT_EQ(HexFromString(data, QStringLiteral("X'"), QStringLiteral("'"), 5),
              QStringLiteral("X'0001ABFF'"));
    EXPECT_EQ(HexFromString(data, QStringLiteral("X'"), QStringLiteral("'"), 4), BlobTooLongText());

    // A stream longer than one 256-byte read.
    QByteArray big(600, '\x5a');
    // The 600 bytes need three reads of 256, 256 and 88. Each byte gives two hex digits, so 1200
    // characters plus the two delimiters are expected, and the text comparison would show a piece
    // lost or repeated between reads.
    QBuffer buffer(&big);
    buffer.open(QIODevice::ReadOnly);
    const QString hex = HexFromStream(&buffer, QStringLiteral("<"), QStringLiteral(">"), 0);
    EXPECT_EQ(hex.size(), 1200 + 2);
    EXPECT_EQ(hex, QLatin1Char('<') + QStringLiteral("5A").repeated(600) + QLatin1Char('>'));
    // The first conversion has read the buffer to its end, so it is rewound before the second.
    buffer.seek(0);
    EXPECT_EQ(HexFromStream(&buffer, QStringLiteral("<"), QStringLiteral(">"), 600),
              BlobTooLongText());

    // Quote, backslash, control and high bytes become two backslashes and three octal digits: the
    // quote is 39, or octal 047. Printable characters such as A, the space and z pass unchanged.
    EXPECT_EQ(OctalEscape(QByteArray("A'\\\x00\x7f\xff z", 8)),
              QStringLiteral("A\\\\047\\\\134\\\\000\\\\177\\\\377 z"));
    QByteArray octal(3000, 'q');
    octal[2500] = '\n';
    QBuffer octalBuffer(&octal);
    octalBuffer.open(QIODevice::ReadOnly);
    const QString escaped = StreamToOctal(&octalBuffer);
    // One byte of the 3000 turns from one character into five, which makes 3004. As everything
    // before it maps one to one, its escape starts at position 2500.
    EXPECT_EQ(escaped.size(), 3000 - 1 + 5);
    EXPECT_EQ(escaped.mid(2500, 5), QStringLiteral("\\\\012"));
}

TEST(TargetRoutines, EscapeScriptTextAndQuoteText)
{
    // The single quote is doubled, while the double quote, backslash, line breaks, zero and
    // character 26 get a backslash form.
    EXPECT_EQ(EscapeScriptText(QStringLiteral("it's \"a\"\\\n\r") + QChar(0) + QChar(26)),
              QStringLiteral("it''s \\\"a\\\"\\\\\\n\\r\\0\\Z"));
    // Here the limit itself still fits: 65536 characters pass and 65537 do not. HexFromString
    // differs, as it already refuses data of exactly the limit.
    EXPECT_EQ(EscapeScriptText(QString(65536, QLatin1Char('x'))).size(), 65536);
    EXPECT_EQ(EscapeScriptText(QString(65537, QLatin1Char('x'))), BlobTooLongText());
    EXPECT_EQ(QuoteText(QStringLiteral("O'Neil's")), QStringLiteral("'O''Neil''s'"));
    // A null string gives an empty constant and not NULL.
    EXPECT_EQ(QuoteText(QString()), QStringLiteral("''"));
}

TEST(TargetRoutines, QuoteIdentifierPerTarget)
{
    struct Case {
        int dialect;
        QString name;
        QString quoted;
    };
    // A dot splits a name into parts that are quoted one by one, a part already quoted is kept,
    // and a closing quote character inside a name is doubled, as in [a]]b]. An unknown dialect
    // such as 9 uses double quotes. Firebird quotes just what needs it: lower case, a leading
    // digit, a space or a reserved word. It even takes needless quotes off, so "ABC" becomes ABC.
    const Case cases[] = {
        {tdcDB2, QStringLiteral("CUSTOMER"), QStringLiteral("\"CUSTOMER\"")},
        {tdcDB2, QStringLiteral("APP.Orders"), QStringLiteral("\"APP\".\"Orders\"")},
        {tdcDB2, QStringLiteral("\"Kept\""), QStringLiteral("\"Kept\"")},
        {tdcDB2, QString(), QString()},
        {tdcDB2, QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {tdcOracle, QStringLiteral("HR.EMP"), QStringLiteral("\"HR\".\"EMP\"")},
        {9, QStringLiteral("x"), QStringLiteral("\"x\"")},
        {tdcMSSQL, QStringLiteral("Order Details"), QStringLiteral("[Order Details]")},
        {tdcMSSQL, QStringLiteral("dbo.T"), QStringLiteral("[dbo].[T]")},
        {tdcMSSQL, QStringLiteral("[as is]"), QStringLiteral("[as is]")},
        {tdcMSSQL, QStringLiteral("a]b"), QStringLiteral("[a]]b]")},
        {tdcMySQL, QStringLiteral("col"), QStringLiteral("`col`")},
        {tdcMySQL, QStringLiteral("`col`"), QStringLiteral("`col`")},
        {tdcMySQL, QStringLiteral("a`b"), QStringLiteral("`a``b`")},
        {tdcPostgreSQL, QStringLiteral("Tab"), QStringLiteral("\"Tab\"")},
        {tdcPostgreSQL, QStringLiteral("\"Tab\""), QStringLiteral("\"Tab\"")},
        {tdcPostgreSQL, QStringLiteral("s.tab"), QStringLiteral("\"s\".\"tab\"")},
        {tdcPostgreSQL, QStringLiteral("\"S\".tab"), QStringLiteral("\"S\".\"tab\"")},
        {tdcPostgreSQL, QStringLiteral("s.\"T\""), QStringLiteral("\"s\".\"T\"")},
        {tdcPostgreSQL, QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {tdcInterBase, QStringLiteral("CUSTOMER"), QStringLiteral("CUSTOMER")},
        {tdcInterBase, QStringLiteral("1ST"), QStringLiteral("\"1ST\"")},
        {tdcInterBase, QStringLiteral("MY TABLE"), QStringLiteral("\"MY TABLE\"")},
        {tdcInterBase, QStringLiteral("Mixed"), QStringLiteral("\"Mixed\"")},
        {tdcInterBase, QStringLiteral("ORDER"), QStringLiteral("\"ORDER\"")},
        {tdcInterBase, QStringLiteral("\"ABC\""), QStringLiteral("ABC")},
        {tdcInterBase, QStringLiteral("\"a\"\"b\""), QStringLiteral("\"a\"\"b\"")},
    };
    for (const Case& c : cases) {
        TTargetDialect d{uint8_t(c.dialect)};
        EXPECT_EQ(d.QuoteIdentifier(c.name), c.quoted)
            << DialectName(c.dialect) << " " << c.name.toStdString();
    }
}

TEST(TargetRoutines, QuoteIdentifierFollowsDialectAndVersion)
{
    TTargetDialect firebird(tdcInterBase);
    // Dialect 1 has no quoted identifiers, so quotes are removed and the name is turned to upper
    // case.
    firebird.SQLDialect = 1;
    EXPECT_EQ(firebird.QuoteIdentifier(QStringLiteral("Mixed Case")), QStringLiteral("MIXED CASE"));
    EXPECT_EQ(firebird.QuoteIdentifier(QStringLiteral("\"quoted\"")), QStringLiteral("QUOTED"));

    firebird.SQLDialect = 3;
    firebird.QuoteReserved = false;
    EXPECT_EQ(firebird.QuoteIdentifier(QStringLiteral("ORDER")), QStringLiteral("ORDER"));
    firebird.QuoteReserved = true;
    // A callback takes the place of the built-in reserved words instead of adding to them: MINE is
    // now quoted and ORDER no longer is.
    firebird.IsReservedName = [](const QString& name) { return name == QLatin1String("MINE"); };
    EXPECT_EQ(firebird.QuoteIdentifier(QStringLiteral("MINE")), QStringLiteral("\"MINE\""));
    EXPECT_EQ(firebird.QuoteIdentifier(QStringLiteral("ORDER")), QStringLiteral("ORDER"));

    TTargetDialect mysql(tdcMySQL);
    // Backticks start at version 32306, so the value one below leaves the name plain.
    mysql.TargetVersion = 32305;
    EXPECT_EQ(mysql.QuoteIdentifier(QStringLiteral("col")), QStringLiteral("col"));
    mysql.TargetVersion = 32306;
    EXPECT_EQ(mysql.QuoteIdentifier(QStringLiteral("col")), QStringLiteral("`col`"));
}

// MySQL by default takes a 0 written to an AUTO_INCREMENT column as a request for the next number.
// The extra UPDATE finds the row just inserted through LAST_INSERT_ID() and puts the 0 back.
TEST(TargetRoutines, MySQLRestoresZeroAutoIncrementValues)
{
    TDataScriptField id(ftAutoInc, 0);
    id.FieldName = QStringLiteral("ID");
    TDataScriptField name(ftString, QStringLiteral("x"));
    name.FieldName = QStringLiteral("NAME");

    TTargetDialect mysql(tdcMySQL);
    QString block = QStringLiteral("INSERT ...;\r\n");
    int flushed = 0;
    // The block already holds an INSERT, and the UPDATE has to be appended after it. The callback
    // writes out pending values first, since LAST_INSERT_ID() needs the row to be inserted by
    // then.
    mysql.WriteRecordExtras(
        {name, id}, QStringLiteral("T1"), true, [&] { ++flushed; }, block);
    EXPECT_EQ(block, QStringLiteral("INSERT ...;\r\nUPDATE `T1` SET `ID`=0 WHERE "
                                    "`ID`=LAST_INSERT_ID();\r\n"));
    EXPECT_EQ(flushed, 1);

    // Without a column list pending values are not flushed first.
    block.clear();
    mysql.WriteRecordExtras(
        {id}, QStringLiteral("T1"), false, [&] { ++flushed; }, block);
    // The count is still 1 from the call before, so the callback was not run this time, yet the
    // UPDATE was written.
    EXPECT_EQ(flushed, 1);
    EXPECT_FALSE(block.isEmpty());

    // A non-zero or NULL counter, or another target: nothing.
    for (const QVariant& v : {QVariant(5), QVariant()}) {
        TDataScriptField other(ftAutoInc, v);
        other.FieldName = QStringLiteral("ID");
        // Cleared on each pass so that text from an earlier call cannot hide or fake a result.
        block.clear();
        mysql.WriteRecordExtras({other}, QStringLiteral("T1"), true, {}, block);
        EXPECT_TRUE(block.isEmpty());
    }
    block.clear();
    TTargetDialect(tdcPostgreSQL).WriteRecordExtras({id}, QStringLiteral("T1"), true, {}, block);
    EXPECT_TRUE(block.isEmpty());
}

TEST(TargetRoutines, FieldKinds)
{
    // Walks every type number from ftUnknown to ftWideMemo, so a type wrongly added to or left out
    // of a predicate in that range is caught.
    for (int32_t i = ftUnknown; i <= ftWideMemo; ++i) {
        const auto t = TFieldType(i);
        // The blob types form one unbroken range plus three separate values. The second predicate
        // accepts the same set and the two byte types.
        const bool blob = (t >= ftBlob && t <= ftTypedBinary) || t == ftOraBlob || t == ftOraClob ||
                          t == ftWideMemo;
        EXPECT_EQ(IsBlobFieldType(t), blob) << t;
        EXPECT_EQ(IsBlobOrBytesFieldType(t), blob || t == ftBytes || t == ftVarBytes) << t;
    }
    EXPECT_TRUE(IsMemoFieldType(ftFmtMemo));
    // A memo is the narrower kind: ftBlob counts as a blob type but not as a memo.
    EXPECT_FALSE(IsMemoFieldType(ftBlob));
}
