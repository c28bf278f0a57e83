// Which literals a prepared INSERT takes as parameters: only those the server reads as it
// reads the literal.
#include "sqlparse/script/InsertShape.h"

#include <ibase.h>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(InsertShape, TakesOnlyValuesTheServerReadsAsTheLiteral)
{
    // Scale is the negative count of decimals. With scale -2, 1.25 is taken, but 1.250 has three
    // decimals and is refused although the value is equal. A double takes 15 digits and not 16.
    // For a float, 16777217 is 2^24 + 1, the first whole number it cannot hold.
    const struct {
        int type;
        int scale;
        const char* value;
        bool taken;
    } cases[] = {
        {SQL_LONG, 0, "42", true},
        {SQL_LONG, 0, "-7", true},
        {SQL_LONG, 0, "NULL", true},
        {SQL_LONG, 0, "'12'", true},       // the server converts the text either way
        {SQL_LONG, 0, "1.5", false},       // rounded to the scale
        {SQL_INT64, -2, "1.25", true},
        {SQL_INT64, -2, "1.250", false},
        {SQL_SHORT, -1, "3", true},
        {SQL_DOUBLE, 0, "123456789012345", true},
        {SQL_DOUBLE, 0, "1234567890123456", false},
        {SQL_DOUBLE, 0, "0.1", false},     // a decimal literal, not a double
        {SQL_FLOAT, 0, "1234567", true},
        {SQL_FLOAT, 0, "16777217", false},
        {SQL_VARYING, 0, "'text'", true},
        {SQL_VARYING, 0, "5", false},      // 05 would be '05' as text
        {SQL_TEXT, 0, "1.0", false},
        {SQL_TYPE_DATE, 0, "'today'", true},
        {SQL_TYPE_DATE, 0, "20240101", false},
        {SQL_BOOLEAN, 0, "TRUE", true},
        {SQL_BOOLEAN, 0, "1", false},
        {SQL_LONG, 0, "FALSE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TLiteralInsert insert;
        // Parsing has to succeed even for the values refused later, so that a false result comes
        // from Takes and not from the parser.
        ASSERT_TRUE(ParseLiteralInsert(QStringLiteral("INSERT INTO T (A) VALUES (%1)").arg(QString::fromLatin1(c.value)),
                                       insert));
        TInsertShape shape;
        shape.Usable = true;
        shape.ColumnCount = 1;
        // Types and Scales run in parallel, with one entry for each of the ColumnCount columns.
        shape.Types = {c.type};
        shape.Scales = {c.scale};
        EXPECT_EQ(shape.Takes(insert), c.taken);
    }
}

TEST(InsertShape, RefusesOtherShapesLongTextsAndUnusableStatements)
{
    TInsertShape shape;
    shape.Usable = true;
    shape.ColumnCount = 2;
    shape.Types = {SQL_LONG, SQL_VARYING};
    shape.Scales = {0, 0};
    TLiteralInsert insert;
    ASSERT_TRUE(ParseLiteralInsert(QStringLiteral("INSERT INTO T VALUES (1, 'a')"), insert));
    // The base case must be taken first; each refusal below then differs from it in one respect
    // only.
    EXPECT_TRUE(shape.Takes(insert));
    // One value against two columns: the count alone is enough to refuse.
    ASSERT_TRUE(ParseLiteralInsert(QStringLiteral("INSERT INTO T VALUES (1)"), insert));
    EXPECT_FALSE(shape.Takes(insert));
    ASSERT_TRUE(ParseLiteralInsert(QStringLiteral("INSERT INTO T VALUES (1, '%1')").arg(QString(20000, u'x')), insert));
    EXPECT_FALSE(shape.Takes(insert)) << "a text that may not fit one parameter";
    // The short insert is parsed again, so that only the Usable flag can cause the last refusal.
    ASSERT_TRUE(ParseLiteralInsert(QStringLiteral("INSERT INTO T VALUES (1, 'a')"), insert));
    shape.Usable = false;
    EXPECT_FALSE(shape.Takes(insert));
}

} // namespace
