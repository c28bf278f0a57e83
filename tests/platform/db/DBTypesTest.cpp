// Exact decimals, timestamps with 1/10,000 s and the number/date patterns.
#include "platform/db/DBTypes.h"
#include "platform/db/RecordBuffer.h"

#include "tests/platform/db/QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace harlock;

TEST(DBTypes, DecimalParsesRescalesAndCompares)
{
    // The scale is the number of decimals as written. Rescaling to two rounds and carries: 999.995
    // becomes 1000.00, -123.4567 becomes -123.46. A value that rounds to nothing loses its sign,
    // so -0.001 gives 0.00.
    struct Case {
        const char* text;
        int scale;
        const char* rescaledTo2;
    } cases[] = {
        {"0", 0, "0.00"},
        {"-123.4567", 4, "-123.46"},
        {"00012.5", 1, "12.50"},
        {"999.995", 3, "1000.00"},
        {"-0.001", 3, "0.00"},
        {".5", 1, "0.50"},
        {"922337203685477.5807", 4, "922337203685477.58"},
    };
    for (const Case& c : cases) {
        const TDecimal d = TDecimal::FromString(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.IsValid()) << c.text;
        EXPECT_EQ(d.Scale(), c.scale) << c.text;
        EXPECT_EQ(d.Rescaled(2).ToString(), QLatin1String(c.rescaledTo2)) << c.text;
    }
    EXPECT_FALSE(TDecimal::FromString("12a").IsValid());
    EXPECT_FALSE(TDecimal::FromString("").IsValid());
    EXPECT_FALSE(TDecimal::FromString("1.2.3").IsValid());

    int64_t v = 0;
    // ToInt64 gives the digits without the point: 922337203685477.5807 is 9223372036854775807, the
    // largest int64_t, and one ten-thousandth more is refused rather than wrapped.
    ASSERT_TRUE(TDecimal::FromString("922337203685477.5807").ToInt64(v));
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_FALSE(TDecimal::FromString("922337203685477.5808").ToInt64(v));
    // The lowest int64_t has no positive counterpart, so a sign flip in that type would overflow
    // here.
    EXPECT_EQ(TDecimal::FromInt64(INT64_MIN, 4).ToString(), "-922337203685477.5808");

    EXPECT_LT(TDecimal::FromString("-2").Compare(TDecimal::FromString("-1.5")), 0);
    // Values are compared, not digits: the scales are 2 and 1, yet the numbers are equal.
    EXPECT_EQ(TDecimal::FromString("1.50").Compare(TDecimal::FromString("1.5")), 0);
    EXPECT_GT(TDecimal::FromString("10").Compare(TDecimal::FromString("9.99")), 0);
    EXPECT_EQ(TDecimal::FromString("-0.00").ToString(), "0.00");
}

TEST(DBTypes, TimeStampKeepsTenThousandthsAndDelphiDays)
{
    TSQLTimeStamp t;
    ASSERT_TRUE(TSQLTimeStamp::TryParse("2024-01-02 03:04:05.1234", t));
    EXPECT_EQ(t.ToString(), "2024-01-02 03:04:05.1234");
    // Time counts ten-thousandths of a second since midnight, so the last four digits are the
    // fraction.
    EXPECT_EQ(t.Time % 10000, 1234u);
    ASSERT_TRUE(TSQLTimeStamp::TryParse("02.01.2024", t));
    EXPECT_EQ(t.ToDate(), QDate(2024, 1, 2));
    ASSERT_TRUE(TSQLTimeStamp::TryParse("23:59:59.9", t));
    // A time alone leaves the day at 0, and 23:59:59.9 is 86399 full seconds plus 9000
    // ten-thousandths, 863999000.
    EXPECT_EQ(t.Date, 0);
    EXPECT_EQ(t.Time, 86399u * 10000u + 9000u);
    EXPECT_FALSE(TSQLTimeStamp::TryParse("2024-13-01", t));
    EXPECT_FALSE(TSQLTimeStamp::TryParse("12:61", t));
    EXPECT_FALSE(TSQLTimeStamp::TryParse("hello", t));

    // Delphi day numbers: 2000-01-01 is 36526; negative days keep a positive time.
    EXPECT_EQ(TSQLTimeStamp::FromDate(QDate(2000, 1, 1)).Date, 36526);
    // Day 0 is 1899-12-30. In -1.25 the whole part goes one day back and the fraction still counts
    // forward from midnight, so it means 06:00 on the 29th and not 18:00 on the 28th.
    const TSQLTimeStamp neg = TSQLTimeStamp::FromDouble(-1.25);
    EXPECT_EQ(neg.ToDate(), QDate(1899, 12, 29));
    EXPECT_EQ(neg.ToTime(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(neg.ToDouble(), -1.25);
}

namespace {

// Fills the stack that the next call's frames take with the digit 8.
[[gnu::noinline]] void digitsBelow()
{
    // volatile keeps the compiler from dropping writes that nothing reads.
    volatile char junk[16384];
    for (size_t i = 0; i < sizeof junk; ++i)
        junk[i] = '8';
}

} // namespace

TEST(DBTypes, DelphiPatterns)
{
    TSQLTimeStamp t;
    ASSERT_TRUE(TSQLTimeStamp::TryParse("2021-03-04 15:06:07.0891", t));
    EXPECT_EQ(FormatDateTime("dd MM yyyy", t), "04 03 2021");
    EXPECT_EQ(FormatDateTime("dd/MM/yyyy", t), "04/03/2021");
    // mm after the hours means minutes, 06 here, while the m between d and yy is the month.
    EXPECT_EQ(FormatDateTime("d.m.yy hh:mm:ss", t), "4.3.21 15:06:07");
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", t), "15:06:07.089");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", t), "3:06 pm");
    // The twelve-hour markers: written in their case, or the locale's texts.
    EXPECT_EQ(FormatDateTime("h:nn AM/PM", t), "3:06 PM");
    EXPECT_EQ(FormatDateTime("h:nn a/p", t), "3:06 p");
    EXPECT_EQ(FormatDateTime("m/d/yyyy h:nn AMPM", t), "3/4/2021 3:06 " + QLocale::system().pmText());
    EXPECT_EQ(FormatDateTime("'day' d", t), "day 4");
    EXPECT_EQ(FormatTimeStampText("hh:nn:ss", t, 4), "15:06:07.0891");
    // Digits are cut, not rounded: .0891 in two places is .08.
    EXPECT_EQ(FormatTimeStampText("hh:nn:ss", t, 2), "15:06:07.08");
    EXPECT_EQ(FormatTimeStampText("hh:nn:ss", t, 0), "15:06:07");

    // Up to three sections, split by semicolons, serve positive, negative and zero values. With
    // one section a negative gets a minus sign: -1234.5 rounds to -1,235. A negative section
    // brings its own marks, so -1.5 gives (1.50). A # decimal disappears when it is zero, and the
    // point with it: 2 under 0.## is 2.
    struct Case {
        const char* format;
        const char* value;
        const char* text;
    } cases[] = {
        {"0.00", "3.14159", "3.14"},
        {"#,##0.00", "1234567.891", "1,234,567.89"},
        {"0.##", "2.5", "2.5"},
        {"0.##", "2", "2"},
        {"000", "7", "007"},
        {"0.00;(0.00)", "-1.5", "(1.50)"},
        {"0.00;-0.00;'zero'", "0", "zero"},
        {"#,##0", "-1234.5", "-1,235"},
        {"'$'0.00", "9.999", "$10.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDecimal(c.format, TDecimal::FromString(c.value)), QLatin1String(c.text))
            << c.format << " " << c.value;
    EXPECT_EQ(FormatFloat("0.000", 0.1 + 0.2), "0.300");
    // From 19 digits before the point the general form, whatever the mask.
    TFieldFormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    // The limit lies between the last two rows: 1e18 has 19 digits before the point and takes the
    // general form, while the next double below it has 18 and still follows the mask. The general
    // form keeps 15 significant digits, so 3.4e38f shows as 3.39999995214436E38, and a negative
    // value gets a minus sign instead of the mask's parentheses.
    const struct {
        double Value;
        const char* Text;
        const TFieldFormatSettings& Settings;
    } large[] = {
        {1e308, "1E308", TFieldFormatSettings::Default()},
        {double(3.4e38f), "3.39999995214436E38", TFieldFormatSettings::Default()},
        {1.7976931348623157e308, "1.79769313486232E308", TFieldFormatSettings::Default()},
        {3.4028234663852886e38, "3.40282346638529E38", TFieldFormatSettings::Default()},
        {-1.5e20, "-1,5E20", comma},
        {1e18, "1E18", TFieldFormatSettings::Default()},
        {999999999999999872.0, "999,999,999,999,999,872.00", TFieldFormatSettings::Default()}};
    const TNumberFormat mask(QStringLiteral("#,##0.00;(#,##0.00)"));
    for (const auto& c : large) {
        EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00;(#,##0.00)"), c.Value, c.Settings),
                  QLatin1String(c.Text))
            << c.Value;
        // The stack below holds digits, as a longer value's text leaves them: the exponent
        // is read from this value's text alone.
        digitsBelow();
        EXPECT_EQ(mask.Format(c.Value, c.Settings), QLatin1String(c.Text)) << c.Value;
    }
}

TEST(DBTypes, ParsedPatternsServeManyValues)
{
    // One parsed pattern for a week of days: every weekday and month name, and the
    // numbers around them, as the one-shot call gives them.
    const TDateTimeFormat names(QStringLiteral("dddd ddd d mmmm mmm yy hh:nn"));
    TSQLTimeStamp t;
    ASSERT_TRUE(TSQLTimeStamp::TryParse("2024-12-28 09:05:00", t));
    // The expected names are the English ones of the C locale, whatever the system's language.
    const QLocale c = QLocale::c();
    // Adding one to Date moves a day on. The walk goes from Saturday 2024-12-28 to 2025-01-03, so
    // it crosses a month and a year, and yy changes from 24 to 25.
    for (int day = 0; day < 7; ++day, ++t.Date) {
        const QDate date = t.ToDate();
        const QString expected =
            QStringLiteral("%1 %2 %3 %4 %5 %6 09:05")
                .arg(c.dayName(date.dayOfWeek()), c.dayName(date.dayOfWeek(), QLocale::ShortFormat))
                .arg(date.day())
                .arg(c.monthName(date.month()), c.monthName(date.month(), QLocale::ShortFormat))
                .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(names.Format(t), expected);
        EXPECT_EQ(FormatDateTime(QStringLiteral("dddd ddd d mmmm mmm yy hh:nn"), t), expected);
    }

    // One parsed number mask for values of every kind and sign, and separators of a call.
    const TNumberFormat mask(QStringLiteral("#,##0.00;(#,##0.00);'nil'"));
    TFieldFormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    // In the mask the comma marks groups and the point the decimals; the settings of the call
    // decide what is printed, here the two exchanged.
    EXPECT_EQ(mask.Format(int64_t(1234567), comma), "1.234.567,00");
    EXPECT_EQ(mask.Format(int64_t(-5), comma), "(5,00)");
    EXPECT_EQ(mask.Format(int64_t(0), comma), "nil");
    EXPECT_EQ(mask.Format(999.995, comma), "1.000,00");
    // The section is chosen before rounding: -0.001 is negative and takes the parentheses although
    // its digits round to 0,00, and does not become nil.
    EXPECT_EQ(mask.Format(-0.001, comma), "(0,00)");
    // Rounding carries through all sixteen nines and adds a seventeenth digit.
    EXPECT_EQ(mask.Format(TDecimal::FromString("-9999999999999999.995"), comma),
              "(10.000.000.000.000.000,00)");
    // Its magnitude, 9223372036854775808, does not fit in an int64_t, so negating it in that type
    // would overflow.
    EXPECT_EQ(mask.Format(std::numeric_limits<int64_t>::min(), comma),
              "(9.223.372.036.854.775.808,00)");
    EXPECT_EQ(mask.Format(1e300, comma), FormatFloat(QStringLiteral("#,##0.00;(#,##0.00);'nil'"), 1e300, comma));
}

TEST(DBTypes, RecordBuilderEditsStayCompact)
{
    TRecordLayout layout;
    layout.Reset(
        {TStorageKind::Int, TStorageKind::Bytes, TStorageKind::Bytes, TStorageKind::Stamp});
    TRecordBuilder b(&layout);
    b.Clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(b.View().IsNull(i));
    b.SetInt(0, -5);
    b.SetBytes(1, QByteArrayView("first value"));
    b.SetBytes(2, QByteArrayView("x"));
    // Field 1 is set again after field 2, with a shorter text: x must stay intact.
    b.SetBytes(1, QByteArrayView("v2"));
    b.SetStamp(3, TSQLTimeStamp{10, 20});
    const TRecordImage img = b.Finish();
    // The 3 is two bytes of v2 and one of x; keeping the first text would add eleven.
    EXPECT_EQ(img.Size(), layout.FixedSize() + 3); // the replaced text is not kept
    const TRecordView v = img.View(layout);
    EXPECT_EQ(v.Int(0), -5);
    EXPECT_EQ(v.Bytes(1), QByteArrayView("v2"));
    EXPECT_EQ(v.Bytes(2), QByteArrayView("x"));
    EXPECT_EQ(v.Stamp(3).Time, 20u);

    TRecordBuilder edit(&layout);
    // Load starts from the finished record instead of an empty one, so fields the edit does not
    // touch keep their values.
    edit.Load(v);
    edit.SetNull(2);
    const TRecordImage img2 = edit.Finish();
    EXPECT_TRUE(img2.View(layout).IsNull(2));
    EXPECT_EQ(img2.View(layout).Bytes(1), QByteArrayView("v2"));
    // SameValue compares one field of two records: v2 matches v2, while x against null counts as
    // different.
    EXPECT_TRUE(TRecordView::SameValue(v, img2.View(layout), 1));
    EXPECT_FALSE(TRecordView::SameValue(v, img2.View(layout), 2));
}

// Texts read back by the pattern they are shown in: every field where the pattern has
// it, leftover time parts zero, anything else refused (never shifted into other fields).
TEST(DBTypes, TimeStampTextsReadBackByTheirPattern)
{
    // A missing time or its missing end is zero, but a date has to be complete: 2024-01 is
    // refused. A fraction of .5 is stored as 5000 ten-thousandths. yyyy refuses 24, while yy puts
    // 99 into 2099. A pattern without a date gives day 0, 1899-12-30. With am/pm, 12:06 am is
    // 00:06 and hour 13 is refused.
    struct Case {
        const char* format;
        const char* text;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02 03:04:05.1234", "2024-01-02 03:04:05.1234"},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02 03:04:05", "2024-01-02 03:04:05.0000"},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02 03:04:05.5", "2024-01-02 03:04:05.5000"},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "  2024-1-2  3:04  ", "2024-01-02 03:04:00.0000"},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02", "2024-01-02 00:00:00.0000"},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "02.01.2024 03:04:05", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02 03:04:05.12345", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-02-30 00:00:00", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02 24:00:00", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01-02 03:60", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "2024-01", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "20240102", nullptr},
        {"yyyy-mm-dd hh:nn:ss.zzzz", "", nullptr},
        {"dd.mm.yyyy hh:nn:ss", "15.06.2021 10:20:30", "2021-06-15 10:20:30.0000"},
        {"dd.mm.yyyy hh:nn:ss", "02.01.0120 03:04:05", "0120-01-02 03:04:05.0000"},
        {"dd.mm.yyyy hh:nn:ss", "2.1.24 3:4:5", nullptr},
        {"dd.mm.yyyy hh:nn:ss", "15.06.2021 10:20:30 x", nullptr},
        {"d mmm yyyy h:nn am/pm", "4 Mar 2021 3:06 pm", "2021-03-04 15:06:00.0000"},
        {"d mmm yyyy h:nn am/pm", "4 mar 2021 12:06 am", "2021-03-04 00:06:00.0000"},
        {"d mmm yyyy h:nn am/pm", "4 Mar 2021 13:06 pm", nullptr},
        {"d mmm yyyy h:nn a/p", "4 Mar 2021 3:06 P", "2021-03-04 15:06:00.0000"},
        {"mm/dd/yy", "12/31/99", "2099-12-31 00:00:00.0000"},
        {"yyyy-mm-dd", "0001-01-01", "0001-01-01 00:00:00.0000"},
        {"hh:nn:ss.zzzz", "23:59:59.9999", "1899-12-30 23:59:59.9999"},
        {"hh:nn:ss.zzzz", "7:05", "1899-12-30 07:05:00.0000"},
        {"hh:nn:ss.zzz", "10:00:00.123", "1899-12-30 10:00:00.1230"},
        {"hh:nn:ss.zzzz", "10:00:00,5", nullptr},
        {"'at' hh:nn", "at 10:30", "1899-12-30 10:30:00.0000"},
    };
    for (const Case& c : cases) {
        TSQLTimeStamp t;
        const bool ok = ParseTimeStampText(c.format, c.text, t);
        EXPECT_EQ(ok, c.stored != nullptr) << c.format << " | " << c.text;
        // Both conditions are needed: a refused case has no stored text to compare with.
        if (ok && c.stored) {
            EXPECT_EQ(t.ToString(), QLatin1String(c.stored)) << c.format << " | " << c.text;
        }
    }
    // What FormatTimeStampText writes reads back to the same value.
    TSQLTimeStamp t;
    // The fraction .0007 would come back as .7000 if its leading zeros got lost.
    ASSERT_TRUE(TSQLTimeStamp::TryParse("2020-01-01 00:00:01.0007", t));
    for (const char* format : {"yyyy-mm-dd hh:nn:ss", "dd.mm.yyyy hh:nn:ss", "d mmmm yyyy hh:nn:ss"}) {
        // The pattern is made for the same four decimals that FormatTimeStampText writes below, so
        // text and pattern match field by field.
        const QString pattern = TimeStampPattern(QLatin1String(format), 4);
        TSQLTimeStamp back;
        ASSERT_TRUE(ParseTimeStampText(pattern, FormatTimeStampText(QLatin1String(format), t, 4), back)) << format;
        EXPECT_EQ(back, t) << format;
    }
}
