/*
 * Checks that SplitDataRow turns an INSERT into a statement with "?" marks plus a list of typed
 * values, and that it refuses rows it cannot represent that way. A table of cases drives one loop,
 * with Exact, WithText and Null building the expected values. For a row that splits, the shape and
 * the four fields of each value are compared; for a refused one, just the return value counts.
 */
#include "objeditors/DataRowShape.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The number is unscaled times ten to the power of scale, so 6242.50 is 624250 with scale -2 and
// its trailing zero is kept.
TRowLiteral Exact(int64_t unscaled, int scale)
{
    TRowLiteral value;
    value.Kind = TRowLiteral::ExactNumber;
    value.Unscaled = unscaled;
    value.Scale = scale;
    return value;
}

TRowLiteral WithText(TRowLiteral::TKind kind, const QString& text)
{
    TRowLiteral value;
    value.Kind = kind;
    value.Text = text;
    return value;
}

// Relies on a default-constructed literal standing for SQL NULL, so the default Kind must stay the
// null one.
TRowLiteral Null()
{
    return {};
}

} // namespace

// Rows as the data scripts write them split into their shape and their values; anything
// whose values are not plain literals or parameters stays whole.
TEST(DataRowShape, SplitsLiteralRowsAndRefusesTheRest)
{
    // A number with an exponent keeps its text instead of being turned into unscaled digits and a
    // scale.
    const TRowLiteral approximate = WithText(TRowLiteral::ApproximateNumber, "-2.5E-3");
    // Unquoted names are expected upper-cased and quoted, so b becomes "B". For exact numbers 18
    // digits still split, while the row with 19 digits is refused.
    const struct {
        const char* Name;
        QString Sql;
        bool Splits;
        QString Shape;
        QList<TRowLiteral> Values;
    } cases[] = {
        {"the extractor's row", "INSERT INTO DUP_SRC\r\nVALUES (4994, 'name 4994', 6242.50, NULL, :a0001_02)",
         true, "INSERT INTO \"DUP_SRC\" VALUES (?, ?, ?, ?, ?)",
         {Exact(4994, 0), WithText(TRowLiteral::QuotedText, "name 4994"), Exact(624250, -2), Null(),
          WithText(TRowLiteral::Parameter, "A0001_02")}},
        {"quoted names and a column list", "insert into \"t \"\"x\"\" values\" (\"VALUES\", b) values ('it''s, (x)', -0.5)",
         true, "INSERT INTO \"t \"\"x\"\" values\" (\"VALUES\", \"B\") VALUES (?, ?)",
         {WithText(TRowLiteral::QuotedText, "it's, (x)"), Exact(-5, -1)}},
        {"numbers", "INSERT INTO T VALUES (-2.5E-3, .5, 1., +999999999999999999, null)", true,
         "INSERT INTO \"T\" VALUES (?, ?, ?, ?, ?)",
         {approximate, Exact(5, -1), Exact(1, 0), Exact(999999999999999999, 0), Null()}},
        {"an empty text, blanks and a comment", "  INSERT  INTO T ( A )\nVALUES( '' ) -- one", true,
         "INSERT INTO \"T\" (\"A\") VALUES (?)", {WithText(TRowLiteral::QuotedText, "")}},
        {"19 digits", "INSERT INTO T VALUES (1234567890123456789)", false, {}, {}},
        {"more values than columns", "INSERT INTO T (A) VALUES (1, 2)", false, {}, {}},
        {"an expression", "INSERT INTO T VALUES (1 + 1)", false, {}, {}},
        {"a negated expression", "INSERT INTO T VALUES (- 1)", false, {}, {}},
        {"an introducer", "INSERT INTO T VALUES (_UTF8 'x')", false, {}, {}},
        {"a boolean", "INSERT INTO T VALUES (TRUE)", false, {}, {}},
        {"a hexadecimal text", "INSERT INTO T VALUES (X'41')", false, {}, {}},
        {"a SELECT", "INSERT INTO T SELECT 1 FROM RDB$DATABASE", false, {}, {}},
        {"RETURNING", "INSERT INTO T VALUES (1) RETURNING ID", false, {}, {}},
        {"an open text", "INSERT INTO T VALUES ('x)", false, {}, {}},
        {"a number glued to a name", "INSERT INTO T VALUES (1.5x)", false, {}, {}},
        {"an exponent without digits", "INSERT INTO T VALUES (1.5E)", false, {}, {}},
        {"a quoted parameter", "INSERT INTO T VALUES (:\"p\")", false, {}, {}},
        {"another statement", "UPDATE T SET A = 1", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString shape;
        QList<TRowLiteral> values;
        ASSERT_EQ(SplitDataRow(c.Sql, shape, values), c.Splits);
        // The shape and values after a refusal are not compared, so the test promises nothing
        // about them.
        if (!c.Splits)
            continue;
        EXPECT_EQ(shape, c.Shape);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(values.size(), c.Values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(values[i].Kind, c.Values[i].Kind);
            EXPECT_EQ(values[i].Text, c.Values[i].Text);
            EXPECT_EQ(values[i].Unscaled, c.Values[i].Unscaled);
            EXPECT_EQ(values[i].Scale, c.Values[i].Scale);
        }
    }
}
