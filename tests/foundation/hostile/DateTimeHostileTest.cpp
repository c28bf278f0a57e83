// Time texts with fractions far longer than a time holds.
#include "foundation/datetime/DateTimeFraction.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Forty digits do not fit even a 64-bit integer, so the fraction cannot simply be read as one
// number and scaled afterwards.
TEST(DateTimeHostile, LongFractionsAreReadAndDropped)
{
    const TFormatSettings en;
    struct Case {
        QString text;
        // Sets the unit of the expected fraction: ".5" is 50 at precision 2, and ".98765" is 987
        // at precision 3, cut and not rounded. At precision 0 nothing of the fraction remains.
        int precision;
        int fraction;
    } cases[] = {
        {QStringLiteral("10:20:30.") + QString(15, u'9'), 4, 9999},
        {QStringLiteral("10:20:30.") + QString(14, u'0') + QStringLiteral("1"), 4, 0},
        {QStringLiteral("10:20:30.") + QString(39, u'0') + QStringLiteral("7"), 4, 0},
        {QStringLiteral("10:20:30.1") + QString(39, u'0'), 4, 1000},
        {QStringLiteral("10:20:30.12") + QString(1000, u'5'), 4, 1255},
        {QStringLiteral("10:20:30.98765"), 3, 987},
        {QStringLiteral("10:20:30.") + QString(40, u'3'), 0, 0},
        {QStringLiteral("10:20:30.5"), 2, 50},
    };
    for (const Case& c : cases) {
        int position = 0;
        TDateTime value = -1;
        ASSERT_TRUE(TryStrToTimeWithFraction(c.text, c.precision, position, value, en))
            << c.text.left(40).toStdString();
        // The dropped digits still count as read, so the position must stand at the end of the
        // text.
        EXPECT_EQ(position, c.text.size());
        int h = 0, n = 0, s = 0, f = -1;
        DecodeTimeWithFraction(c.precision, value, h, n, s, f);
        // Packs the three parts into one number: 10 * 10000 + 20 * 100 + 30 = 102030. A carry out
        // of the fraction would change it.
        EXPECT_EQ(h * 10000 + n * 100 + s, 102030) << c.text.left(40).toStdString();
        EXPECT_EQ(f, c.fraction) << c.text.left(40).toStdString();
    }
    // Dates with such times, and texts that stay wrong.
    const TDateTime stamp = StrToDateTimeWithFraction(
        QStringLiteral("2024-02-29 23:59:59.") + QString(60, u'9'), 4, [] {
            TFormatSettings s;
            s.DateSeparator = u'-';
            s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
            return s;
        }());
    EXPECT_GT(stamp, 0);
    int position = 0;
    TDateTime value = 0;
    // Skipping surplus digits must not hide what follows them: the letter after the fortieth digit
    // still makes the text wrong.
    EXPECT_FALSE(TryStrToTimeWithFraction(QStringLiteral("10:20:30.") + QString(40, u'9') +
                                              QStringLiteral("x"),
                                          4, position, value, en));
    // A point needs at least one digit after it.
    EXPECT_FALSE(TryStrToTimeWithFraction(QStringLiteral("10:20:30."), 4, position, value, en));
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

TEST(DateTimeHostile, MonthNamesByFormatStandWhereTheFormatSaysSo)
{
    const TFormatSettings en;
    struct Case {
        const char* text;
        const char* format;
        bool ok;
        int month;
    } cases[] = {
        {"15 Mar 2021", "dd mmm yyyy", true, 3},
        {"15 March 2021", "dd mmmm yyyy", true, 3},
        {"15 xMar 2021", "dd mmm yyyy", false, 0}, // a name further on is no match
        {"15 2021 Mar", "dd mmm yyyy", false, 0},
        {"15 Ma", "dd mmm", false, 0},
    };
    for (const Case& c : cases) {
        // Starts as true, so a row that should succeed passes only if the call clears the flag.
        bool error = true;
        const TDateTime v = StrToDateTimeByFormat(QString::fromLatin1(c.text),
                                                  QString::fromLatin1(c.format), error, en);
        EXPECT_EQ(!error, c.ok) << c.text;
        if (c.ok) {
            int y = 0, m = 0, d = 0;
            // Only the month is compared, as that is the part read from a name.
            DecodeDateValue(v, y, m, d);
            EXPECT_EQ(m, c.month) << c.text;
        }
    }
    // Long formats of names against a text that holds the name only at its end.
    QString format, text(40000, u'x');
    // The format holds 10000 month names. Searching the 40000 letters ahead for each one would
    // mean about 400 million positions, whereas matching only at the current place fails at the
    // first x.
    for (int i = 0; i < 10000; ++i)
        format += QLatin1String("MMMM");
    // Starts as false, so the check below needs the call to report the error itself.
    bool error = false;
    StrToDateTimeByFormat(text + QStringLiteral("January"), format, error, en);
    EXPECT_TRUE(error);
}

} // namespace
} // namespace harlock
