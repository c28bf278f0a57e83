// The array model: bounds, element order, fill and clear, values in and out,
// and its errors.
#include "dataview/editors/ArrDimensions.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Dimension 0 runs from 1 to 2 and dimension 1 from 0 to 1, so {2, 0} lies at (2 - 1) * 2 + 0 = 2
// in the flat array and holds 3, the third value written.
TEST(ArrDimensions, FillVisitsTheIndicesWithTheLastChangingFastest)
{
    TcxArrDimensions d(2, ftInteger);
    d.SetBounds(0, 1, 2);
    d.SetBounds(1, 0, 1);
    d.Rebuild();
    const QList<QList<int>> order = d.IndexTuples();
    EXPECT_EQ(order, (QList<QList<int>>{{1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    // Set in that order, the flat array holds them in that order.
    int n = 0;
    for (const QList<int>& at : order)
        d.SetValue(at, ++n);
    const TVariantArray a = d.GetValues().value<TVariantArray>();
    EXPECT_EQ(a.Values, (QVariantList{1, 2, 3, 4}));
    EXPECT_EQ(a.Bounds, (std::vector<std::pair<int, int>>{{1, 2}, {0, 1}}));
    EXPECT_EQ(d.GetValue({2, 0}), QVariant(3));
    EXPECT_EQ(d.BoundsText(), QStringLiteral("[1:2,0:1]"));
    d.Fill(7);
    EXPECT_EQ(d.GetValues().value<TVariantArray>().Values, (QVariantList{7, 7, 7, 7}));
}

TEST(ArrDimensions, ClearGivesEmptyTextsForStringsAndZeroOtherwise)
{
    // Each case pairs a field type with the element expected after SetValues receives an invalid
    // variant; even ftDate expects the integer 0.
    const struct {
        TFieldType Type;
        QVariant Element;
    } cases[] = {{ftString, QString(QLatin1String(""))},   {ftWideString, QString(QLatin1String(""))},
                 {ftMemo, QString(QLatin1String(""))},     {ftWideMemo, QString(QLatin1String(""))},
                 {ftInteger, 0},                           {ftLargeint, 0},
                 {ftDate, 0},                              {ftBCD, 0}};
    for (const auto& c : cases) {
        TcxArrDimensions d(1, c.Type);
        d.SetBounds(0, 1, 3);
        d.SetValues(QVariant());
        const QVariantList values = d.GetValues().value<TVariantArray>().Values;
        // The assertion ends the test on a wrong size; with an empty list the loop below would
        // check nothing and pass.
        ASSERT_EQ(values.size(), 3) << c.Type;
        for (const QVariant& v : values) {
            EXPECT_EQ(v, c.Element) << c.Type;
            EXPECT_FALSE(v.isNull()) << c.Type;
        }
    }
}

TEST(ArrDimensions, BoundsAndIndexErrors)
{
    TcxArrDimensions d(2, ftInteger);
    d.SetBounds(0, 1, 2);
    d.SetBounds(1, 0, 1);
    d.Rebuild();
    // Returns the message of an EArrDimensions, or an empty string when nothing is thrown, so a
    // missing error shows up as a mismatch. Exceptions of other types escape and fail the test.
    const auto message = [](const auto& call) {
        try {
            call();
        } catch (const EArrDimensions& e) {
            return e.Message();
        }
        return QString();
    };
    const QString outOfBounds = QStringLiteral("Index out of bounds");
    EXPECT_EQ(message([&] { d.GetBounds(2); }), outOfBounds);
    EXPECT_EQ(message([&] { d.GetBounds(-1); }), outOfBounds);
    EXPECT_EQ(message([&] { d.SetBounds(2, 0, 1); }), outOfBounds);
    EXPECT_EQ(message([&] { d.GetValue({3, 0}); }), outOfBounds);
    EXPECT_EQ(message([&] { d.SetValue({1, 2}, 5); }), outOfBounds);
    // The two leading indices are in range here; it is the third one that makes the tuple too
    // long.
    EXPECT_EQ(message([&] { d.GetValue({1, 0, 0}); }),
              QStringLiteral("Indices array more than allowed dimensions"));
    EXPECT_EQ(message([&] { d.SetValue({1, 0, 0}, 5); }),
              QStringLiteral("Indices array more than allowed dimensions"));
    // A negative count is ignored; another one rebuilds with zero bounds.
    d.SetDimensionCount(-1);
    EXPECT_EQ(d.DimensionCount(), 2);
    d.SetDimensionCount(1);
    // Going from two dimensions to one keeps the bounds 1 to 2 that dimension 0 already had.
    EXPECT_EQ(d.GetBounds(0), std::make_pair(1, 2));
    // No values before the bounds are known.
    TcxArrDimensions empty;
    EXPECT_FALSE(empty.GetValues().isValid());
    EXPECT_FALSE(empty.GetValue({}).isValid());
}

TEST(ArrDimensions, ValuesAndPackedBoundsRoundTrip)
{
    TcxArrDimensions d;
    // Signed 16-bit halves: [-2:3] and [1:1].
    d.SetPackedBounds({uint(uint16_t(-2)) | (3u << 16), 1u | (1u << 16)});
    // The low half is the lower bound, the high half the upper. The uint16_t cast keeps the sign
    // bits of -2 out of the high half, where they would overwrite the 3. The element count is 6 *
    // 1 = 6.
    EXPECT_EQ(d.BoundsText(), QStringLiteral("[-2:3,1:1]"));
    EXPECT_EQ(d.ElementCount(), 6);
    TVariantArray a;
    a.Bounds = {{1, 3}};
    a.Values = {QStringLiteral("a"), QVariant(), QStringLiteral("c")};
    d.SetValues(QVariant::fromValue(a));
    // SetValues takes over the bounds of the array as well, so the two dimensions from before
    // become one.
    EXPECT_EQ(d.DimensionCount(), 1);
    EXPECT_EQ(d.GetValue({2}), QVariant());
    EXPECT_EQ(d.GetValue({3}), QVariant(QStringLiteral("c")));
    TcxArrDimensions copy;
    copy.Assign(d);
    EXPECT_TRUE(copy == d);
    // Writing to the copy must leave d as it was, so the two objects may not share their elements.
    copy.SetValue({1}, QStringLiteral("z"));
    EXPECT_EQ(d.GetValue({1}), QVariant(QStringLiteral("a")));
}

} // namespace
} // namespace harlock
