/*
 * Checks how date and time values turn into text and back, mostly at precision 4, where one tick
 * is a ten-thousandth of a second. A value is either a TDateTime, a double counting days from
 * 1899-12-30, or a TTimeStamp, which holds a day number and the ticks since midnight. Expected
 * values mostly come from at(), and most calls get their separators from settings passed in. One
 * test compares the results with a database server's own text and arithmetic. The locale test
 * replaces the process-wide settings and has to put them back for the tests that follow.
 */
#include "foundation/datetime/DateTimeFraction.h"

#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QDate>
#include <QLocale>
#include <QFile>

#include <gtest/gtest.h>
#include <cmath>

namespace harlock {
namespace {

// A slash in a date format stands for DateSeparator, so this short date is written and read as
// 2024-03-05. The order of the parts in the format also decides which number is the year when a
// date is parsed.
TFormatSettings isoSettings()
{
    TFormatSettings s;
    s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.DateSeparator = QLatin1Char('-');
    return s;
}

// Day first: 05.03.2024 is the fifth of March. The decimal comma parts the seconds from the
// fraction, as in 13:05:07,0123.
TFormatSettings germanSettings()
{
    TFormatSettings s;
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.DateSeparator = QLatin1Char('.');
    s.DecimalSeparator = QLatin1Char(',');
    return s;
}

// The fraction counts ten-thousandths, so at(0, 0, 1, 1234) is 1.1234 seconds after midnight. Year
// 0 means that no date is wanted and gives the bare time.
TDateTime at(int h, int n, int s, int fraction, int y = 0, int m = 0, int d = 0)
{
    const TDateTime time = EncodeTimeWithFraction(h, n, s, 4, fraction);
    if (y == 0)
        return time;
    const TDateTime date = EncodeDateValue(y, m, d);
    // Below day 0 the whole part carries the sign while the fraction still counts forward from
    // midnight, so the time is subtracted. 1899-12-29 06:00 is -1 - 0.25 = -1.25; adding would
    // give -0.75, which names another moment.
    return date < 0 ? date - time : date + time;
}

TEST(DateTimeFraction, Formats)
{
    // The default settings put the month first, with slashes and a twelve-hour clock, which is why
    // format "c" is expected to give 3/5/2024 2:00:01 PM.
    const TFormatSettings en;
    struct Case {
        // The number of z letters sets the digits shown, up to the precision. With zzz, 1235
        // becomes 124 but 1225 becomes 122, so a half goes to the even digit. With zz, 9999 rounds
        // to 100 and is printed in full, without a carry into the seconds. The letters mm mean
        // minutes after an hour and the month elsewhere.
        const char* format;
        TDateTime value;
        // True leaves a '-' in the format as it stands; false replaces it with DateSeparator, so
        // the same yyyy-mm-dd gives 2024-03-05 or 2024/03/05.
        bool keep;
        const char* expected;
    } cases[] = {
        {"hh:nn:ss.zzzz", at(13, 5, 7, 123), false, "13:05:07.0123"},
        {"h:n:s.z", at(13, 5, 7, 123), false, "13:5:7.0"},
        {"hh:nn:ss.zzzzz", at(13, 5, 7, 123), false, "13:05:07.0123"},
        {"ss.zzz", at(0, 0, 1, 1234), false, "01.123"},
        {"ss.zzz", at(0, 0, 1, 1235), false, "01.124"},
        {"ss.zzz", at(0, 0, 1, 1225), false, "01.122"},
        {"ss.zz", at(0, 0, 1, 9999), false, "01.100"},
        {"hh AM/PM", at(0, 30, 0, 0), false, "12 AM"},
        {"hh am/pm", at(13, 30, 0, 0), false, "01 pm"},
        {"h:mm a/p", at(9, 7, 0, 0), false, "9:07 a"},
        {"hh:mm AMPM", at(23, 59, 0, 0), false, "11:59 PM"},
        {"yyyy-mm-dd", at(0, 0, 0, 0, 2024, 3, 5), true, "2024-03-05"},
        {"yyyy-mm-dd", at(0, 0, 0, 0, 2024, 3, 5), false, "2024/03/05"},
        {"d/m/yy", at(0, 0, 0, 0, 2009, 1, 2), false, "2/1/09"},
        {"dddd, mmmm d", at(0, 0, 0, 0, 2024, 3, 5), false, "Tuesday, March 5"},
        {"ddd mmm", at(0, 0, 0, 0, 2024, 3, 5), false, "Tue Mar"},
        {"aaaa", at(0, 0, 0, 0, 2024, 3, 3), false, "Sunday"},
        {"\"h\" 'n' h", at(7, 0, 0, 0), false, "h n 7"},
        {"", at(0, 0, 0, 0, 2024, 3, 5), false, "3/5/2024"},
        {"c", at(14, 0, 1, 0, 2024, 3, 5), false, "3/5/2024 2:00:01 PM"},
        {"ddddd t", at(14, 0, 1, 0, 2024, 3, 5), false, "3/5/2024 2:00 PM"},
        {"yyyy-mm-dd hh:nn:ss.zzzz", at(23, 59, 59, 9999, 1899, 12, 29), true,
         "1899-12-29 23:59:59.9999"},
        {"e g", at(0, 0, 0, 0, 2005, 1, 1), false, "5 A.D."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTimeWithFraction(QString::fromUtf8(c.format), 4, c.keep, c.value, en),
                  QString::fromUtf8(c.expected))
            << c.format;

    // Nested named formats stop at the second level; long results are cut at 256.
    TFormatSettings nested = en;
    // The short date format now names itself, since ddddd stands for the short date. Without a
    // limit on the nesting this would never end; the inner name yields nothing and only the
    // brackets remain.
    nested.ShortDateFormat = QStringLiteral("ddddd");
    EXPECT_EQ(FormatDateTimeWithFraction(QStringLiteral("[ddddd]"), 4, false, 0, nested),
              QStringLiteral("[]"));
    EXPECT_EQ(FormatDateTimeWithFraction(QString(300, QLatin1Char('x')), 4, false, 0, en).size(),
              256);
}

TEST(DateTimeFraction, ParsesTimes)
{
    const TFormatSettings en;
    struct Case {
        const char* text;
        bool ok;
        // The fraction is in ticks of precision 4: ".5" is 5000, not 5. Rows that fail leave these
        // at 0, and they are not looked at.
        int h, n, s, fraction;
    } cases[] = {
        {"12:30:45.5", true, 12, 30, 45, 5000},
        {"12:30:45.123456", true, 12, 30, 45, 1234}, // digits past the fourth are dropped
        {"12:30:45.12345", true, 12, 30, 45, 1234},
        {"1:00 PM", true, 13, 0, 0, 0},
        {"13:00 PM", false, 0, 0, 0, 0},
        {"0:00 AM", false, 0, 0, 0, 0},
        {"AM 12:15", true, 0, 15, 0, 0},
        {"pm 3", true, 15, 0, 0, 0},
        {" 7 ", true, 7, 0, 0, 0},
        {"24:00", false, 0, 0, 0, 0},
        {"10:60", false, 0, 0, 0, 0},
        {"10:20:30 xyz", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"23:59:59.9999", true, 23, 59, 59, 9999},
    };
    for (const Case& c : cases) {
        int position = 0;
        // No time of day is negative, so -1 shows whether a failed parse has written to the
        // output.
        TDateTime value = -1;
        EXPECT_EQ(TryStrToTimeWithFraction(QString::fromLatin1(c.text), 4, position, value, en),
                  c.ok)
            << c.text;
        if (!c.ok) {
            EXPECT_EQ(value, -1) << "value changed by a failed parse: " << c.text;
            // The throwing form has to refuse the same texts as the Try form.
            EXPECT_THROW(StrToTimeWithFraction(QString::fromLatin1(c.text), 4, en), EConvertError);
            continue;
        }
        int h, n, s, f;
        // Decoding must use the precision the text was parsed with, as the fraction is counted in
        // units of that precision.
        DecodeTimeWithFraction(4, value, h, n, s, f);
        EXPECT_EQ(std::vector<int>({h, n, s, f}), std::vector<int>({c.h, c.n, c.s, c.fraction}))
            << c.text;
    }
    try {
        StrToTimeWithFraction(QStringLiteral("25:00"), 4, en);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'25:00' is not a valid time"));
    }
    const TFormatSettings de = germanSettings();
    // Only a point that begins a fraction becomes the locale's decimal separator. Texts without a
    // fraction, with or without seconds, must come back unchanged, including their AM/PM mark.
    EXPECT_EQ(NormalizeFractionSeparator(QStringLiteral("12:30:45.25"), de),
              QStringLiteral("12:30:45,25"));
    EXPECT_EQ(NormalizeFractionSeparator(QStringLiteral("12:30 PM"), de),
              QStringLiteral("12:30 PM"));
    EXPECT_EQ(NormalizeFractionSeparator(QStringLiteral("12:30:45 PM"), de),
              QStringLiteral("12:30:45 PM"));
    int pos = 0;
    TDateTime value = 0;
    // A point is accepted before the fraction even though these settings use a comma.
    EXPECT_TRUE(TryStrToTimeWithFraction(QStringLiteral("12:30:45.25"), 4, pos, value, de));
    // 12:30:45 is 45045 seconds, so the expected count is 450450000 + 2500 = 450452500 ticks.
    EXPECT_EQ(DateTimeToStampWithFraction(4, value).Time,
              (12 * 3600 + 30 * 60 + 45) * 10000 + 2500);
}

TEST(DateTimeFraction, ParsesDatesAndTimes)
{
    const TFormatSettings de = germanSettings();
    EXPECT_EQ(StrToDateTimeWithFraction(QStringLiteral("05.03.2024 13:05:07,0123"), 4, de),
              at(13, 5, 7, 123, 2024, 3, 5));
    // A date without a time means midnight, and 2024 is a leap year, so the 29th is valid.
    EXPECT_EQ(StrToDateTimeWithFraction(QStringLiteral("29.02.2024"), 4, de),
              EncodeDateValue(2024, 2, 29));
    try {
        StrToDateTimeWithFraction(QStringLiteral("31.02.2010"), 4, de);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31.02.2010' is not a valid date and time"));
    }
    // When the date part is good and the time part is not, the message speaks of a time but still
    // quotes the whole text. A bad date, as above, gives the date and time message.
    try {
        StrToDateTimeWithFraction(QStringLiteral("05.03.2024 25:00"), 4, de);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'05.03.2024 25:00' is not a valid time"));
    }
    const TFormatSettings en;
    try {
        // This parser needs a date first; a time alone is refused, although StrToTimeWithFraction
        // would read it.
        StrToDateTimeWithFraction(QStringLiteral("12:30"), 4, en);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12:30' is not a valid date and time"));
    }
    // Month first, two numbers take the current year, two-digit years follow the window.
    EXPECT_EQ(StrToDateTimeWithFraction(QStringLiteral("3/5"), 4, en),
              EncodeDateValue(QDate::currentDate().year(), 3, 5));
    const int thisYear = QDate::currentDate().year();
    // Ten years ahead lies inside the window, which starts 50 years before the current year.
    // Taking it from the clock keeps the test valid in later years.
    const int twoDigit = (thisYear + 10) % 100;
    // Puts the two digits into the century in which the window starts, then moves them on by 100
    // years if they fall before that start. For 2024 the digits are 34 and the window starts at
    // 1974: 1934 is too early, so 2034 is expected.
    int expectedYear = (thisYear - 50) / 100 * 100 + twoDigit;
    if (expectedYear < thisYear - 50)
        expectedYear += 100;
    EXPECT_EQ(StrToDateTimeWithFraction(
                  QStringLiteral("1/2/%1").arg(twoDigit, 2, 10, QLatin1Char('0')), 4, en),
              EncodeDateValue(expectedYear, 1, 2));
    // Before 1899-12-30 the time still counts forward from midnight.
    const TDateTime old =
        StrToDateTimeWithFraction(QStringLiteral("1899-12-29 06:00"), 4, isoSettings());
    EXPECT_DOUBLE_EQ(old, -1.25);
    EXPECT_EQ(FormatDateTimeWithFraction(QStringLiteral("yyyy-mm-dd hh:nn"), 4, true, old),
              QStringLiteral("1899-12-29 06:00"));
}

TEST(DateTimeFraction, ParsesByFormat)
{
    const TFormatSettings en;
    struct Case {
        const char* text;
        const char* format;
        // True means that the text must be refused. A day name is such a case, as is a one-digit
        // month where the format says mm. Format "c" takes a date, a time or both.
        bool error;
        TDateTime expected;
    } cases[] = {
        {"2024-03-05 13:05", "yyyy-mm-dd hh:mm", false, at(13, 5, 0, 0, 2024, 3, 5)},
        {"05 March 2024", "dd mmmm yyyy", false, at(0, 0, 0, 0, 2024, 3, 5)},
        {"Mar 5, 24", "mmm d, yy", false, at(0, 0, 0, 0, 2024, 3, 5)},
        {"pm 1:02:03", "AM/PM h:n:s", false, at(13, 2, 3, 0)},
        {"12:30 AM", "hh:nn AMPM", false, at(0, 30, 0, 0)},
        {"Tuesday 3/5/2024", "dddd m/d/yyyy", true, 0},
        {"3/5/2024 2:00:01 PM", "c", false, at(14, 0, 1, 0, 2024, 3, 5)},
        {"3/5/2024", "c", false, at(0, 0, 0, 0, 2024, 3, 5)},
        {"2:00:01 PM", "c", false, at(14, 0, 1, 0)},
        {"2024-02-30", "yyyy-mm-dd", true, 0},
        {"2024-3-05", "yyyy-mm-dd", true, 0},
        {"Smarch 2024", "mmmm yyyy", true, 0},
        {"5 3", "tt", true, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check fails if the call leaves the
        // flag unset.
        bool error = !c.error;
        const TDateTime value = StrToDateTimeByFormat(QString::fromLatin1(c.text),
                                                      QString::fromLatin1(c.format), error, en);
        EXPECT_EQ(error, c.error) << c.text;
        // A refused text gives 0, which is also the valid value of 1899-12-30 at midnight, so
        // callers have to look at the flag and not at the value.
        if (!c.error)
            EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
        else
            EXPECT_EQ(value, 0) << c.text;
    }
}

TEST(DateTimeFraction, TimeStamps)
{
    // 86400 seconds times 10^precision. At precision 4 the ticks of a day still fit in 32 bits.
    EXPECT_EQ(TicksPerDay(4), 864000000);
    EXPECT_EQ(TicksPerDay(3), 86400000);
    const TTimeStamp stamp = DateTimeToStampWithFraction(4, at(13, 5, 7, 123, 2024, 3, 5));
    // Day numbers start with 1 at 0001-01-01, hence the added 1; 0 is not a valid day.
    EXPECT_EQ(stamp.Date, int32_t(QDate(1, 1, 1).daysTo(QDate(2024, 3, 5)) + 1));
    EXPECT_EQ(stamp.Time, (13 * 3600 + 5 * 60 + 7) * 10000 + 123);
    EXPECT_DOUBLE_EQ(StampToDateTimeWithFraction(stamp, 4), at(13, 5, 7, 123, 2024, 3, 5));
    // Going through one combined tick count and back must lose neither the day nor the time.
    EXPECT_EQ(TicksToStamp(4, StampToTicks(stamp, 4)).Time, stamp.Time);
    EXPECT_EQ(TicksToStamp(4, StampToTicks(stamp, 4)).Date, stamp.Date);
    // Day 0 of TDateTime, 1899-12-30, has number 693594, so -1.25 falls on 693593. Its quarter of
    // a day is 864000000 / 4 = 216000000 ticks, counted forward from midnight.
    EXPECT_EQ(DateTimeToStampWithFraction(4, -1.25).Date, 693593);
    EXPECT_EQ(DateTimeToStampWithFraction(4, -1.25).Time, 216000000);
    EXPECT_DOUBLE_EQ(StampToDateTimeWithFraction({216000000, 693593}, 4), -1.25);
    // Numbers far past the calendar keep their side and a time of the day.
    for (const double far : {1e300, -1e300, 1e30, -4e18, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        const TTimeStamp s = DateTimeToStampWithFraction(4, far);
        EXPECT_GE(s.Time, 0) << far;
        EXPECT_LT(s.Time, TicksPerDay(4)) << far;
        // Values of a million days serve as marks on either side. NaN meets neither condition, so
        // only its time range is checked.
        if (far > 1e6) {
            EXPECT_GT(s.Date, DateTimeToStampWithFraction(4, 1e6).Date) << far;
        } else if (far < -1e6) {
            EXPECT_LT(s.Date, DateTimeToStampWithFraction(4, -1e6).Date) << far;
        }
    }

    try {
        // Zero ticks would be day 0, which is refused; the message shows the day number, a point
        // and the time.
        TicksToStamp(4, 0);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'0.0' is not a valid timestamp"));
    }
    // A negative count raises a different exception type from zero, so a handler for EConvertError
    // alone does not catch it.
    EXPECT_THROW(TicksToStamp(4, -5), EDivByZero);
    try {
        // The initializer gives the time first and the day second, while the message prints the
        // day first. The time runs from 0 to 863999999, so a full day of ticks is one too many.
        ValidateStamp({864000000, 5}, TicksPerDay(4));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'5.864000000' is not a valid timestamp"));
    }
    EXPECT_THROW(StampToTicks({0, 0}, 4), EConvertError);
    try {
        // At precision 4 the largest fraction is 9999.
        EncodeTimeWithFraction(1, 2, 3, 4, 10000);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
    }
}

TEST(DateTimeFraction, TextMatchesTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const auto& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("datetime_text"));
    test::IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(path))) << db.error().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE T (N INTEGER, TS TIMESTAMP, TM TIME)")));
    // Timestamp and time for each row. They cover the first and last day, both sides of day 0, a
    // leap day and fractions with leading or trailing zeros. In the year 9999 neighbouring doubles
    // lie about 0.4 ticks apart, so the last digit depends on proper rounding.
    const char* values[][2] = {
        {"0001-01-01 00:00:00.0001", "00:00:00.0000"},
        {"1899-12-29 23:59:59.9999", "23:59:59.9999"},
        {"1899-12-30 00:00:00.0000", "12:00:00.0001"},
        {"2024-02-29 13:05:07.0123", "13:05:07.0123"},
        {"1970-01-01 12:00:00.5000", "01:02:03.4000"},
        {"9999-12-31 23:59:59.9999", "09:59:00.0990"},
    };
    // Numbers the rows from 1 so that ORDER BY N returns them in table order, and ends as the
    // expected row count.
    int n = 0;
    for (const auto& v : values)
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO T VALUES (%1, TIMESTAMP '%2', TIME '%3')")
                                .arg(++n)
                                .arg(QLatin1String(v[0]), QLatin1String(v[1]))))
            << db.error().toStdString();
    // Builds SQL that lets the server count the ticks since midnight. The extracted second
    // includes its fraction: 13:05:07.0123 gives 47100 * 10000 + 70123 = 471070123.
    auto ticksOf = [](const char* column) {
        return QStringLiteral("(EXTRACT(HOUR FROM %1) * 3600 + EXTRACT(MINUTE FROM %1) * 60) * "
                              "10000 + CAST(EXTRACT(SECOND FROM %1) * 10000 AS INTEGER)")
            .arg(QLatin1String(column));
    };
    // Columns 0 and 1 are the server's texts, 2 is the day number of TS, and 3 and 4 are the ticks
    // of TS and TM.
    QList<QStringList> rows;
    ASSERT_TRUE(db.query(
        QStringLiteral("SELECT CAST(TS AS VARCHAR(30)), CAST(TM AS VARCHAR(30)), "
                       "DATEDIFF(DAY FROM DATE '0001-01-01' TO CAST(TS AS DATE)) + 1, %1, %2 "
                       "FROM T ORDER BY N")
            .arg(ticksOf("TS"), ticksOf("TM")),
        &rows))
        << db.error().toStdString();
    ASSERT_EQ(rows.size(), n);
    // These settings match the form in which the server writes its dates, so its text can be
    // parsed unchanged.
    const TFormatSettings iso = isoSettings();
    for (const QStringList& row : rows) {
        SCOPED_TRACE(row.join(QLatin1Char('|')).toStdString());
        const TDateTime stamp = StrToDateTimeWithFraction(row[0], 4, iso);
        const TTimeStamp parts = DateTimeToStampWithFraction(4, stamp);
        EXPECT_EQ(parts.Date, row[2].toInt());
        EXPECT_EQ(parts.Time, row[3].toInt());
        // Formatting the parsed value must give back the server's text exactly, down to the zeros
        // at the end of the fraction.
        EXPECT_EQ(FormatDateTimeWithFraction(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzzz"), 4, true,
                                             stamp, iso),
                  row[0]);

        const TDateTime time = StrToTimeWithFraction(row[1], 4, iso);
        EXPECT_EQ(DateTimeToStampWithFraction(4, time).Time, row[4].toInt());
        EXPECT_EQ(FormatDateTimeWithFraction(QStringLiteral("hh:nn:ss.zzzz"), 4, false, time, iso),
                  row[1]);
    }
    EXPECT_TRUE(db.drop()) << db.error().toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

TEST(DateTimeFraction, SettingsFromQtLocales)
{
    const TFormatSettings de =
        TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
    // The name lists start at index 0, with January for the months and Sunday for the days.
    EXPECT_EQ(de.LongMonthNames[2], QStringLiteral(u"März"));
    EXPECT_EQ(de.LongDayNames[0], QStringLiteral("Sonntag"));
    const TDateTime value = EncodeDateValue(2024, 3, 5) + EncodeTimeWithFraction(13, 5, 7, 4, 0);
    // An empty format gives the short date, followed by the time when that is not midnight. Only
    // the start and end are compared, which leaves the form of the year to the locale data.
    const QString text = FormatDateTimeWithFraction(QString(), 4, false, value, de);
    EXPECT_TRUE(text.startsWith(QStringLiteral("05.03."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("13:05:07"))) << text.toStdString();
    EXPECT_DOUBLE_EQ(StrToDateTimeWithFraction(text, 4, de), value);

    const TFormatSettings us =
        TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(us.ShortTimeFormat.contains(QLatin1String("AMPM")), true)
        << us.ShortTimeFormat.toStdString();
    EXPECT_EQ(FormatDateTimeWithFraction(QStringLiteral("t"), 4, false, value, us),
              QStringLiteral("1:05 PM"));

    // The process settings are a copy that the program replaces.
    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(de);
    EXPECT_EQ(FormatSettings().DateSeparator, QLatin1Char('.'));
    // Without a settings argument the call uses the process settings, so the slashes come out as
    // German points.
    EXPECT_EQ(FormatDateTimeWithFraction(QStringLiteral("dd/mm/yyyy"), 4, false, value),
              QStringLiteral("05.03.2024"));
    // Later tests in the same process would otherwise format with German settings. The checks
    // above do not return on failure, so a mismatch there still reaches this line.
    SetFormatSettings(saved);
}

} // namespace
} // namespace harlock
