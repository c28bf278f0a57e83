/*
 * Checks how the import turns texts into values, from single helper functions up to whole runs.
 * Most tests walk a table of cases and compare either the result or the exact message of the
 * exception raised. The format settings are passed to the conversion functions as arguments, and
 * the last test checks that a run does not leak its own into the process. The tests of whole runs
 * feed rows of a fake reader through Execute() into an in-memory data set and read the records
 * back. The system code page is state of the whole process, so it is changed only through a scope
 * object that puts it back.
 */
#include "importkit/base/Sorrel3Consts.h"
#include "importkit/base/Sorrel3Formats.h"
#include "importkit/base/Sorrel3Utils.h"
#include "tests/importkit/FakeReader.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"
#include "foundation/util/SysErrors.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace harlock {
namespace {

TEST(ImportStrings, TextsComeFromTheTable)
{
    EXPECT_EQ(SorrelLoadStr(SQI_StringGridNotDefined), QStringLiteral("StrinGrid is not defined"));
    // Arguments of different types fill the text in the order of the list: the time, the line
    // number, then the message.
    EXPECT_EQ(SorrelFormatStr(SQI_LineError, {QStringLiteral("10:00:00:000"), 7, QStringLiteral("x")}),
              QStringLiteral("10:00:00:000 - Line 7: x"));
    EXPECT_EQ(SorrelFormatStr(SQI_ErrorsFound, {3}), QStringLiteral("3 error(s) found"));
    // A number without an entry gives an empty text rather than an error.
    EXPECT_EQ(SorrelLoadStr(41999), QString());
}

struct TDateParts {
    int y, m, d, h = 0, n = 0, s = 0;
};

// ParseDateByFormat() reports failure as 0, so 0 becomes "no value" here. The date whose value
// really is 0, 30 Dec 1899, cannot go through this function and is checked through the Try
// functions instead.
std::optional<TDateParts> Parts(TDateTime v)
{
    if (v == 0)
        return std::nullopt;
    // The braces matter: y, m and d have no initial value of their own.
    TDateParts p{};
    DecodeDateValue(v, p.y, p.m, p.d);
    // Received and then dropped, so expected texts stop at whole seconds.
    int ms = 0;
    DecodeTimeWithFraction(3, v, p.h, p.n, p.s, ms);
    return p;
}

// Gives parts and failure one text form, so a table can hold either in a single column.
std::string Show(const std::optional<TDateParts>& p)
{
    if (!p)
        return "fail";
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p->y, p->m, p->d, p->h, p->n, p->s)
        .toStdString();
}

// A mask has to account for the whole text and has to yield a real date: a time alone, a day and
// month without a year, day 0 and 31 February all fail. Upper and lower case letters mean the same
// in a mask.
TEST(ImportDates, MasksTokenByToken)
{
    TFormatSettings german;
    // The array counts from 0, so index 2 is March.
    german.LongMonthNames[2] = QStringLiteral("März");
    struct Case {
        const char* text;
        const char* mask;
        const char* expect;
        bool localNames = false;
    };
    // Two-digit years fall on both sides of a pivot: 05 becomes 2005 and 85 becomes 1985. In the
    // 12-hour clock 12:30 AM is 00:30 and 01:30 PM is 13:30. "5 März 2011" appears twice: it
    // parses with the German settings and fails without them, while the English month names need
    // no settings.
    const Case cases[] = {
        {"04.03.2011", "dd.MM.yyyy", "2011-03-04 00:00:00"},
        // DD takes "4." (digits 4), then the mask's dot meets the digit 3.
        {"4.3.2011", "dd.MM.yyyy", "fail"},
        {"5 March 2011", "D MMMM YYYY", "2011-03-05 00:00:00"},
        {"05 Mar 2021", "dd mmm yyyy", "2021-03-05 00:00:00"},
        {"5 März 2011", "D MMMM YYYY", "2011-03-05 00:00:00", true},
        {"5 März 2011", "D MMMM YYYY", "fail"},
        {"05/03/05", "DD/MM/YY", "2005-03-05 00:00:00"},
        {"05/03/85", "DD/MM/YY", "1985-03-05 00:00:00"},
        {"12:30 PM", "HH:NN AM/PM", "fail"},
        {"01/02/2011 12:30 AM", "MM/DD/YYYY HH:NN AM/PM", "2011-01-02 00:30:00"},
        {"01/02/2011 01:30 PM", "MM/DD/YYYY HH:NN AM/PM", "2011-01-02 13:30:00"},
        {"2011-03-04T10:20:30", "yyyy-mm-ddThh:nn:ss", "2011-03-04 10:20:30"},
        {"31.02.2011", "dd.MM.yyyy", "fail"},
        {"04.03.2011 25:00", "dd.MM.yyyy hh:nn", "fail"},
        {"", "dd.MM.yyyy", "fail"},
        {"04.03", "dd.M", "fail"},
        {"00.03.2011", "dd.MM.yyyy", "fail"},
        // A one-letter token takes one digit or two.
        {"30 Jan 2026", "d MMM yyyy", "2026-01-30 00:00:00"},
        {"12/25/2026 9:05", "M/d/yyyy h:n", "2026-12-25 09:05:00"},
    };
    for (const Case& c : cases) {
        const TDateTime v = c.localNames ? ParseDateByFormat(c.text, c.mask, german)
                                         : ParseDateByFormat(c.text, c.mask);
        EXPECT_EQ(Show(Parts(v)), c.expect) << c.text << " / " << c.mask;
    }
    // The date 0 is a date.
    TDateTime zero = -1;
    // The Try form reports success apart from the value, so it can return the date 0. Starting
    // from -1 proves that the 0 was written by the call.
    EXPECT_TRUE(TryParseDateByFormat("30 Dec 1899", "d MMM yyyy", TFormatSettings(), zero));
    EXPECT_EQ(zero, 0.0);
    TFormatSettings named;
    named.ShortDateFormat = "d MMM yyyy";
    TDateTime parsed = -1;
    // The same date has to pass one level up, where the mask comes from ShortDateFormat.
    EXPECT_TRUE(TryTextToDateTime("30 Dec 1899", named, parsed));
    EXPECT_EQ(parsed, 0.0);
}

// A text may match the short date, with or without a time, the ISO form with T, or a plain number
// of days. What fits none of these must be refused, not read in part.
TEST(ImportDates, TextToDateTimeFallsBackInOrder)
{
    TFormatSettings dotted;
    dotted.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    dotted.DateSeparator = QLatin1Char('.');
    dotted.DecimalSeparator = QLatin1Char(',');
    struct Case {
        QString text;
        const char* expect;
    };
    // A no-break space (0xA0) separates date and time as a blank does. 44000 counts days from 30
    // Dec 1899 and gives 18 June 2020; in "44000,5" the comma is the decimal separator of these
    // settings and the half day is 12:00. 1e300 and 99999999 are numbers too, but lie beyond the
    // dates that can be shown, so they fail.
    const Case cases[] = {
        {"05.03.2021", "2021-03-05 00:00:00"},
        {"05.03.2021 10:20:30", "2021-03-05 10:20:30"},
        {QStringLiteral("05.03.2021") + QChar(0xA0) + QStringLiteral("10:20"),
         "2021-03-05 10:20:00"},
        {"2021-03-05T10:20:30", "2021-03-05 10:20:30"},
        {"44000", "2020-06-18 00:00:00"},
        {"44000,5", "2020-06-18 12:00:00"},
        {"2021-03-05T10:20:30.123456", "2021-03-05 10:20:30"},
        // A mask reads the whole text: nothing after it is dropped, no day rolls over.
        {"05.03.2021 10:20:30 +01:00", "fail"},
        {"31.02.2020", "fail"},
        {"garbage", "fail"},
        {"1e300", "fail"},
        {"99999999", "fail"},
    };
    for (const Case& c : cases) {
        TDateTime v = 0;
        const bool ok = TryTextToDateTime(c.text, dotted, v);
        // The return value is asked first, as v keeps its 0 when nothing is parsed.
        EXPECT_EQ(ok ? Show(Parts(v)) : std::string("fail"), c.expect) << c.text.toStdString();
    }
    // A day before 1900 as the XLS export writes it: the short date and the time after it.
    TFormatSettings named;
    named.ShortDateFormat = QStringLiteral("d MMM yyyy");
    TDateTime v = 0;
    // The mask alone refuses the text because of the time after the date, so the success on the
    // next line comes from TryTextToDateTime() handling that time itself. The day lies before the
    // zero date, where day numbers are negative; the time must still come out as 08:09:10.
    EXPECT_FALSE(TryParseDateByFormat("15 Jun 1850 08:09:10", "d MMM yyyy", named, v, true));
    ASSERT_TRUE(TryTextToDateTime("15 Jun 1850 08:09:10", named, v));
    EXPECT_EQ(Show(Parts(v)), "1850-06-15 08:09:10");
    ASSERT_TRUE(TryTextToDateTime("15 Jun 1850 08:09:10.1234", named, v));
    EXPECT_EQ(Show(Parts(v)), "1850-06-15 08:09:10");
}

// Column letters count in base 26 with A as 1, not 0: ABC is 1*676 + 2*26 + 3 = 731, and ZZZ,
// 18278, is the largest accepted. An empty text and one of four letters give 0, which is no column
// number.
TEST(ImportHelpers, ColumnLettersDigitsAndBase64)
{
    EXPECT_EQ(LettersToColumnNumber("A"), 1);
    EXPECT_EQ(LettersToColumnNumber("Z"), 26);
    EXPECT_EQ(LettersToColumnNumber("AA"), 27);
    EXPECT_EQ(LettersToColumnNumber("AB"), 28);
    EXPECT_EQ(LettersToColumnNumber("ABC"), 731);
    EXPECT_EQ(LettersToColumnNumber("ZZZ"), 18278);
    EXPECT_EQ(LettersToColumnNumber("ABCD"), 0);
    EXPECT_EQ(LettersToColumnNumber(""), 0);
    EXPECT_EQ(DigitsOnly("a1-2 3"), "123");

    // Bytes of every value survive the MIME form, whose lines are 76 characters.
    QByteArray bytes;
    // 300 bytes run through all 256 values and start over. They encode to 400 characters, more
    // than one line of 76, so the line breaks are tested too.
    for (int i = 0; i < 300; ++i)
        bytes += char(i & 0xFF);
    const QByteArray encoded = Base64Encode(bytes);
    // Splitting at '\n' leaves the '\r' on the line, hence 77 and not 76.
    for (const QByteArray& line : encoded.split('\n'))
        EXPECT_LE(line.size(), 77);
    EXPECT_TRUE(encoded.contains("\r\n"));
    EXPECT_EQ(Base64Decode(encoded), bytes);
    // Characters outside the Base64 alphabet are skipped: without \x01 and * the text is QUJD,
    // which is ABC.
    EXPECT_EQ(Base64Decode("QU\x01JD*"), QByteArray("ABC"));
    QTemporaryDir dir;
    QFile f(dir.filePath("pic.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed before FileToBase64Text() opens the file by name, so that all bytes are on disk.
    f.close();
    EXPECT_EQ(Base64Decode(FileToBase64Text(f.fileName())), bytes);
    EXPECT_EQ(BinaryTextToBytes(BytesToBinaryText(bytes)), bytes);
}

// Sets the system code page for one block and restores the former one when the block ends, also
// when an ASSERT leaves the test early. Other tests in the same process would otherwise run with
// the changed page.
class CodePageScope {
public:
    // The initializer reads the old page before the body sets the new one; the other way round
    // there would be nothing to restore.
    explicit CodePageScope(int cp) : FSaved(GetSystemCodePage()) { SetSystemCodePage(cp); }
    ~CodePageScope() { SetSystemCodePage(FSaved); }

private:
    int FSaved;
};

TEST(ImportHelpers, SourceFileNameIsCheckedBeforeReading)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.txt"));
    {
        // Opening for writing creates the file, and it stays empty: the check accepts a file
        // without content.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    // Three refusals and one acceptance. An empty name has a message of its own, while a directory
    // is reported like a missing file although the path exists.
    struct TCase {
        QString Name;
        QString Message; // empty: accepted
    } cases[] = {
        {QString(), QStringLiteral("File name is not defined")},
        {missing, QStringLiteral("File %1 not found").arg(missing)},
        {dir.path(), QStringLiteral("File %1 not found").arg(dir.path())},
        {file, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        try {
            CheckSourceFileName(c.Name);
            // Reached only when nothing was raised, so a case that expects a message fails here. A
            // raised error for the accepted file fails below, where its text is compared with an
            // empty one.
            EXPECT_TRUE(c.Message.isEmpty());
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(ImportHelpers, AnsiAndOemPages)
{
    {
        // 65001 is UTF-8, which is no single-byte page, so the pair falls back to 1252 and 850.
        CodePageScope utf8(65001);
        EXPECT_EQ(GetAnsiCodePage(), 1252);
        EXPECT_EQ(GetOemCodePage(), 850);
    }
    {
        CodePageScope cyrillic(1251);
        EXPECT_EQ(GetAnsiCodePage(), 1251);
        EXPECT_EQ(GetOemCodePage(), 866);
        // "Привет" written by DOS and read as 1251 turns back into itself.
        const QString word = QStringLiteral("Привет");
        // Bytes of page 866 decoded as 1251: the first letter is 0x8F in 866, and 0x8F in 1251 is
        // another Cyrillic letter. Converting between OEM and ANSI must undo this and be able to
        // produce it, so both directions are compared. It has to run inside this scope, which
        // makes 1251 and 866 the pages in force.
        const QString misread =
            DecodeText(EncodeText(word, CodePageCharsetType(866)), CodePageCharsetType(1251));
        EXPECT_EQ(SorrelOemToAnsi(misread), word);
        EXPECT_EQ(SorrelAnsiToOem(word), misread);
    }
    // With an argument the OEM page follows from the given page, so these lines do not depend on a
    // scope.
    EXPECT_EQ(GetOemCodePage(1250), 852);
    EXPECT_EQ(GetOemCodePage(1257), 775);
    EXPECT_EQ(GetOemCodePage(874), 437);
    EXPECT_EQ(CodePageCharsetType(1252), ctCp1252);
}

// Numbers in the form 1.234,5. The decimal separator sits in the nested Format and the thousand
// separator beside it, so changing one does not change the other.
TSorrelFormatSettings CommaDecimal()
{
    TSorrelFormatSettings s;
    s.Format.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    return s;
}

TEST(ImportConvert, NumbersBooleansAndDates)
{
    const TSorrelFormatSettings comma = CommaDecimal();
    // A copy with a blank between thousands, so a point in a text has no role of its own in these
    // settings.
    TSorrelFormatSettings commaBlank = comma;
    commaBlank.ThousandSeparator = QLatin1Char(' ');
    const TSorrelFormatSettings dot; // "." and ","
    TSorrelFormatSettings commaBoth = comma; // a decimal "," with the default thousands ","
    commaBoth.ThousandSeparator = QLatin1Char(',');
    // These lists replace the default texts. "true" and "false" must still convert with them,
    // while "yes" does not.
    TSorrelFormatSettings tf;
    tf.BooleanTrue = {QStringLiteral("T")};
    tf.BooleanFalse = {QStringLiteral("F")};
    struct Case {
        const char* name;
        // Holds the call instead of its result, so that an exception is raised inside the loop,
        // where it is caught for its own case. The lambdas refer to the settings above, which
        // therefore have to be declared before the table.
        std::function<QVariant()> convert;
        QVariant expect; // invalid: raises expectError
        QString expectError;
    };
    // A separator counts as thousands only where the groups fit. With '.' for thousands, "1.234,5"
    // is 1234.5, but in "3.25" only two digits follow the point, so it is read as a decimal point.
    // If both separators are a comma, the decimal one wins: "3,5" is 3.5. Integers also accept
    // exponent forms with a whole value: "-1,5E+3" is -1500, while "1.5" is refused. "1E+19" is
    // above the 64-bit limit of 9223372036854775807. A 15-digit text that rounds just past the
    // largest double becomes that double, while 1.8e308 is an error.
    const std::vector<Case> cases = {
        {"1.234,5", [&] { return SorrelStrToFloatValue("1.234,5", ftFloat, comma); }, 1234.5, {}},
        {"1 234,5", [&] { return SorrelStrToFloatValue("1 234,5", ftFloat, comma); }, 1234.5, {}},
        {"3.25 with ,",
         [&] { return SorrelStrToFloatValue("3.25", ftFloat, commaBlank); },
         3.25,
         {}},
        {"1,234.5", [&] { return SorrelStrToFloatValue("1,234.5", ftFloat, dot); }, 1234.5, {}},
        {"3,5 with both ,",
         [&] { return SorrelStrToFloatValue("3,5", ftFloat, commaBoth); },
         3.5,
         {}},
        {"currency 2,25 with both ,",
         [&] { return SorrelStrToCurrencyValue("2,25", commaBoth); },
         2.25,
         {}},
        {"float text",
         [&] { return SorrelStrToFloatValue("abc", ftFloat, dot); },
         {},
         "'abc' is not a valid floating point value"},
        {"inf",
         [&] { return SorrelStrToFloatValue("inf", ftFloat, dot); },
         {},
         "'inf' is not a valid floating point value"},
        {"currency", [&] { return SorrelStrToCurrencyValue("1.000,25", comma); }, 1000.25, {}},
        {"int 1,234", [&] { return SorrelStrToIntValue("1,234", ftInteger, dot); }, 1234, {}},
        // Thousand separators only between groups of three (or two before the last three).
        {"1,234,567.5",
         [&] { return SorrelStrToFloatValue("1,234,567.5", ftFloat, dot); },
         1234567.5,
         {}},
        {"int 12,34,567",
         [&] { return SorrelStrToIntValue("12,34,567", ftInteger, dot); },
         1234567,
         {}},
        {"int -1 234 with blanks",
         [&] { return SorrelStrToIntValue(" -1 234 ", ftInteger, comma); },
         -1234,
         {}},
        {"12,3,4",
         [&] { return SorrelStrToFloatValue("12,3,4", ftFloat, dot); },
         {},
         "'12,3,4' is not a valid floating point value"},
        {"1,5 with a decimal point",
         [&] { return SorrelStrToFloatValue("1,5", ftFloat, dot); },
         {},
         "'1,5' is not a valid floating point value"},
        {"int 12,3,4",
         [&] { return SorrelStrToIntValue("12,3,4", ftInteger, dot); },
         {},
         "\"12,3,4\" is not valid integer value."},
        {"1,234 after the point",
         [&] { return SorrelStrToFloatValue("0.1,234", ftFloat, dot); },
         {},
         "'0.1,234' is not a valid floating point value"},
        {"1 2 3 with blanks",
         [&] { return SorrelStrToFloatValue("1 2 3", ftFloat, commaBlank); },
         {},
         "'1 2 3' is not a valid floating point value"},
        {"3.25 with a thousands .",
         [&] { return SorrelStrToFloatValue("3.25", ftFloat, comma); },
         3.25,
         {}},
        {"int64 in exponent form with a thousands .",
         [&] { return SorrelStrToIntValue("1.23456789012346E+018", ftLargeint, comma); },
         qlonglong(1234567890123460000LL),
         {}},
        {"int True", [&] { return SorrelStrToIntValue("True", ftInteger, dot); }, 1, {}},
        {"int false", [&] { return SorrelStrToIntValue("false", ftInteger, dot); }, 0, {}},
        {"int text",
         [&] { return SorrelStrToIntValue("x", ftInteger, dot); },
         {},
         "\"x\" is not valid integer value."},
        {"int64",
         [&] { return SorrelStrToIntValue("9000000000", ftLargeint, dot); },
         qlonglong(9000000000LL),
         {}},
        {"int32 overflow",
         [&] { return SorrelStrToIntValue("9000000000", ftInteger, dot); },
         {},
         "'9000000000' is out of the range -2147483648 to 2147483647"},
        {"smallint overflow",
         [&] { return SorrelStrToIntValue("40000", ftSmallint, dot); },
         {},
         "'40000' is out of the range -32768 to 32767"},
        // Exponent forms, as spreadsheets and the program's own export write them.
        {"int64 in exponent form",
         [&] { return SorrelStrToIntValue("1.23456789012346E+018", ftLargeint, dot); },
         qlonglong(1234567890123460000LL),
         {}},
        {"int64 in exponent form with a decimal comma",
         [&] { return SorrelStrToIntValue("-1,5E+3", ftLargeint, commaBlank); },
         qlonglong(-1500),
         {}},
        {"largest int64",
         [&] { return SorrelStrToIntValue("9223372036854775807", ftLargeint, dot); },
         qlonglong(9223372036854775807LL),
         {}},
        {"int with a fraction",
         [&] { return SorrelStrToIntValue("1.5", ftInteger, dot); },
         {},
         "\"1.5\" is not valid integer value."},
        {"int64 past 64 bits",
         [&] { return SorrelStrToIntValue("1E+19", ftLargeint, dot); },
         {},
         "\"1E+19\" is not valid integer value."},
        {"the 15-digit smallest double",
         [&] { return SorrelStrToFloatValue("-1.79769313486232e+308", ftFloat, dot); },
         -std::numeric_limits<double>::max(),
         {}},
        {"past the largest double",
         [&] { return SorrelStrToFloatValue("1.8e308", ftFloat, dot); },
         {},
         "'1.8e308' is not a valid floating point value"},
        {"a float in exponent form, decimal comma",
         [&] { return SorrelStrToFloatValue("1,1754944E-38", ftFloat, commaBlank); },
         1.1754944e-38,
         {}},
        {"bool TRUE", [&] { return SorrelStrToBoolValue("TRUE", dot); }, true, {}},
        // The export's texts whatever the lists hold (the DBF page sets them to T and F).
        {"bool true with T and F", [&] { return SorrelStrToBoolValue("true", tf); }, true, {}},
        {"bool false with T and F", [&] { return SorrelStrToBoolValue("false", tf); }, false, {}},
        {"bool F with T and F", [&] { return SorrelStrToBoolValue("F", tf); }, false, {}},
        {"bool yes with T and F",
         [&] { return SorrelStrToBoolValue("yes", tf); },
         {},
         "The value \"yes\" is not a boolean value"},
        {"bool yes",
         [&] { return SorrelStrToBoolValue("yes", dot); },
         {},
         "The value \"yes\" is not a boolean value"},
        {"bad date",
         [&] { return SorrelStrToDateTimeValue("bad", dot); },
         {},
         "Wrong date format \"bad\""},
    };
    for (const Case& c : cases) {
        // A valid expected value is compared and the case ends; the rest of the loop serves the
        // cases that must raise.
        if (c.expect.isValid()) {
            EXPECT_EQ(c.convert(), c.expect) << c.name;
            continue;
        }
        try {
            c.convert();
            // Reached only if the conversion returned where an exception was due.
            ADD_FAILURE() << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.expectError) << c.name;
        }
    }
    // Long NUMERIC texts keep every digit.
    const QVariant exact = SorrelStrToFloatValue("12.345.678.901.234.567,12", ftFMTBcd, comma);
    // An ASSERT on the type, since value<TDecimal>() on another type could return a default value
    // and hide the reason for the failure.
    ASSERT_EQ(exact.metaType().id(), qMetaTypeId<TDecimal>());
    EXPECT_EQ(exact.value<TDecimal>().ToString(), "12345678901234567.12");
}

TEST(ImportConvert, ConvertValueByFieldKind)
{
    test::TFakeReader r;
    // ConvertValue() is called directly here, not from Execute(), so the test itself puts the
    // reader's formats in force.
    r.Formats().ApplyFormats();
    // The length is given because the data contains a zero byte, at which a constructor without a
    // length would stop. The bytes above 127 show whether the text form keeps binary data whole.
    QByteArray picture("\x89PNG\r\n\x1a\n\x00\xff\xfe", 11);
    struct Case {
        const char* name;
        QString text;
        TFieldType type;
        bool binary;
        QVariant expect; // invalid: Null expected (or the error)
        QString error;
    };
    // The word for null is found in any case and with blanks around it. Blanks alone remain text
    // in a string field but are null in an integer field, and an empty text is null for strings,
    // fixed chars and text blobs alike. The two binary cases take their input from
    // BytesToBinaryText() and must return the same bytes.
    const std::vector<Case> cases = {
        {"null text in any case", " nULL ", ftString, false, {}, {}},
        {"empty string is null", "", ftString, false, {}, {}},
        {"empty fixed char is null", "", ftFixedChar, false, {}, {}},
        {"empty text blob is null", "", ftMemo, false, {}, {}},
        {"blanks stay text", "  ", ftString, false, QString("  "), {}},
        {"empty integer is null", "  ", ftInteger, false, {}, {}},
        {"fixed char is text", "abc", ftFixedChar, false, QString("abc"), {}},
        {"fixed wide char is text", "abc", ftFixedWideChar, false, QString("abc"), {}},
        {"graphic is unknown", "abc", ftGraphic, false, {}, "Unknown field type"},
        {"binary into a blob", BytesToBinaryText(picture), ftBlob, true, picture, {}},
        {"binary into bytes", BytesToBinaryText(picture), ftVarBytes, true, picture, {}},
    };
    for (const Case& c : cases) {
        try {
            const QVariant v = r.ConvertValue(c.text, c.type, c.binary);
            // Reached only without an exception, so a case that names an error fails here.
            EXPECT_TRUE(c.error.isEmpty()) << c.name;
            if (!c.expect.isValid())
                EXPECT_FALSE(v.isValid()) << c.name;
            else
                EXPECT_EQ(v, c.expect) << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.error) << c.name;
        }
    }
    // Empty text stays text only where a field format makes it so.
    EXPECT_EQ(r.ConvertValue("", ftString, false, true), QVariant(QString("")));
    EXPECT_EQ(r.ConvertValue("", ftFixedChar, false, true), QVariant(QString("")));
    TSorrelFieldFormat empty;
    // Two apostrophes in a format stand for an empty text. Here an empty input matches NullValue
    // and is replaced by an empty default, so it stays text. With "n/a" as the default the result
    // is no longer empty, and with the input "x" the null rule does not apply.
    empty.NullValue = "''";
    empty.DefaultValue = "''";
    EXPECT_TRUE(SorrelKeepsEmptyText(empty, ""));
    EXPECT_FALSE(SorrelKeepsEmptyText(empty, "x"));
    empty.DefaultValue = "n/a";
    EXPECT_FALSE(SorrelKeepsEmptyText(empty, ""));
    TSorrelFieldFormat constant;
    // A constant replaces whatever was read, so the answer does not depend on the input.
    constant.ConstantValue = "''";
    EXPECT_TRUE(SorrelKeepsEmptyText(constant, "anything"));
}

// Each case sets only the options it needs on a fresh format. The constant, null and default rules
// act on the text as read, and a default put in this way is final: replacements do not touch it.
TEST(ImportFieldFormats, StepsInOrder)
{
    const TSorrelFormatSettings settings;
    // A fixed time, so results do not depend on the clock: a quarter of a day is 06:00.
    const TDateTime now = EncodeDateValue(2026, 12, 24) + 0.25;
    struct Case {
        const char* name;
        std::function<void(TSorrelFieldFormat&)> setup;
        QString in, out;
    };
    // #13#10 in a replacement stands for the characters CR and LF: "ab\r\nAb" becomes "ab Ab", and
    // the second pair, which ignores case, then makes it "x x". Quotes are removed on each side by
    // itself, so "abc]" loses its one bracket. iccUpperFirstWord raises the first letter of each
    // word and leaves the rest, giving "McDonald"; iccUpperFirst also lowers everything after the
    // first letter. The file name functions ignore the input.
    const std::vector<Case> cases = {
        {"empty to default", [](auto& f) { f.NullValue = "''"; f.DefaultValue = "n/a"; }, "", "n/a"},
        {"other text kept", [](auto& f) { f.NullValue = "''"; f.DefaultValue = "n/a"; }, "x", "x"},
        {"dash to empty", [](auto& f) { f.NullValue = "-"; f.DefaultValue = "''"; }, "-", ""},
        {"null ignores case", [](auto& f) { f.NullValue = "none"; f.DefaultValue = "0"; }, "NONE", "0"},
        {"constant", [](auto& f) { f.ConstantValue = "C"; }, "x", "C"},
        {"empty constant", [](auto& f) { f.ConstantValue = "''"; }, "x", ""},
        {"replacements",
         [](auto& f) {
             auto& r = f.Replacements.Add();
             r.TextToFind = "#13#10";
             r.ReplaceWith = " ";
             auto& r2 = f.Replacements.Add();
             r2.TextToFind = "AB";
             r2.ReplaceWith = "x";
             r2.IgnoreCase = true;
         },
         "ab\r\nAb", "x x"},
        {"no replacement after a default",
         [](auto& f) {
             f.NullValue = "-";
             f.DefaultValue = "dash";
             auto& r = f.Replacements.Add();
             r.TextToFind = "dash";
             r.ReplaceWith = "X";
         },
         "-", "dash"},
        {"remove quotes", [](auto& f) { f.QuoteAction = qaRemove; f.LeftQuote = "["; f.RightQuote = "]"; }, "[abc]", "abc"},
        {"remove right quote", [](auto& f) { f.QuoteAction = qaRemove; f.LeftQuote = "["; f.RightQuote = "]"; }, "abc]", "abc"},
        {"remove left quote", [](auto& f) { f.QuoteAction = qaRemove; f.LeftQuote = "["; f.RightQuote = "]"; }, "[abc", "abc"},
        {"add quotes", [](auto& f) { f.QuoteAction = qaAdd; f.LeftQuote = "'"; f.RightQuote = "'"; }, "a", "'a'"},
        {"upper first word", [](auto& f) { f.CharCase = iccUpperFirstWord; }, "new york city", "New York City"},
        {"upper first word keeps", [](auto& f) { f.CharCase = iccUpperFirstWord; }, "mcDonald", "McDonald"},
        {"upper first", [](auto& f) { f.CharCase = iccUpperFirst; }, "hELLO wORLD", "Hello world"},
        {"lower", [](auto& f) { f.CharCase = iccLower; }, "ÄB", "äb"},
        {"short file name", [](auto& f) { f.Functions = ifShortFileName; }, "x", "b.csv"},
        {"long file name", [](auto& f) { f.Functions = ifLongFileName; }, "x", "/tmp/a/b.csv"},
    };
    for (const Case& c : cases) {
        TSorrelFieldFormat f;
        c.setup(f);
        EXPECT_EQ(SorrelFormatFieldValue(f, c.in, settings, "/tmp/a/b.csv", now), c.out) << c.name;
    }
    TSorrelFormatSettings dotted;
    // The slash in the mask is a placeholder for DateSeparator, so the date comes out as
    // 24.12.2026. The text read is empty and plays no part: the function supplies the value from
    // now.
    dotted.Format.ShortDateFormat = "dd/mm/yyyy";
    dotted.Format.DateSeparator = '.';
    dotted.Format.LongTimeFormat = "hh:nn:ss";
    TSorrelFieldFormat date;
    date.Functions = ifDateTime;
    EXPECT_EQ(SorrelFormatFieldValue(date, "", dotted, {}, now), "24.12.2026 06:00:00");
}

// Runs a whole import where just one of three fields is mapped; the other two get their values
// from field formats alone.
TEST(ImportFieldFormats, GeneratorsConstantsAndCopies)
{
    auto md = std::make_unique<TdxMemData>();
    md->AddField("ID", ftInteger);
    md->AddField("NAME", ftString, 10);
    md->AddField("SRC", ftString, 10);
    md->Open();
    test::TFakeReader r;
    r.Rows = {{"a"}, {"b"}, {"c"}};
    // The reader gets a plain pointer and the test keeps ownership; md is declared first, so it
    // outlives the reader.
    r.SetDataSet(md.get());
    r.SetAddType(qatAppend);
    // Source columns are counted from 1, so column 1 is the only text in each row.
    r.SetMap({"NAME=1"});
    TSorrelFieldFormats formats;
    TSorrelFieldFormat& id = formats.Add();
    // Written in lower case on purpose of the match: field names are compared without regard to
    // case, here with the field ID and below in IndexByName().
    id.FieldName = "id";
    id.GeneratorValue = 100;
    id.GeneratorStep = 5;
    TSorrelFieldFormat& src = formats.Add();
    src.FieldName = "SRC";
    src.ConstantValue = "file";
    r.SetFieldFormats(formats);
    formats.Items(0).GeneratorStep = 7; // the component keeps its own copy
    r.Execute();
    QStringList rows;
    for (int row = 0; row < md->RowCount(); ++row) {
        // The scope makes the fields read from the given row, so it has to live until all three
        // values are taken.
        TDataSet::TReadScope scope(*md, row);
        rows << md->FieldByName("ID")->AsWideString() + "|" + md->FieldByName("NAME")->AsWideString() +
                    "|" + md->FieldByName("SRC")->AsWideString();
    }
    // The first record gets the start value itself, and the step is added from the second on. Had
    // the later step of 7 reached the component, the second ID would be 107.
    EXPECT_EQ(rows, QStringList({"100|a|file", "105|b|file", "110|c|file"}));
    // The row buffer is empty again after the run.
    EXPECT_EQ(r.Row().Count(), 0);
    EXPECT_EQ(formats.IndexByName("ID"), 0);
    EXPECT_EQ(formats.IndexByName("nope"), -1);
}

// The import's formats are its own: while it converts "1,5" with a decimal comma, another
// thread's conversions and the process's settings still use ".".
TEST(ImportConvert, AnotherThreadKeepsItsFormats)
{
    auto md = std::make_unique<TdxMemData>();
    md->AddField("AMOUNT", ftFloat);
    md->Open();
    test::TFakeReader r;
    r.Rows = {{"1,5"}, {"2,25"}};
    r.SetDataSet(md.get());
    r.SetAddType(qatAppend);
    r.SetMap({"AMOUNT=1"});
    r.Formats().SetDecimalSeparator(',');
    r.Formats().SetThousandSeparator('.');
    QVariant other;
    QChar processSeparator;
    // Called from within Execute(), while the import's own formats are in force. The lambda writes
    // to the locals above by reference, so they are declared before the run starts.
    r.OnRow = [&](int row) {
        if (row != 1)
            return;
        // Joined at once, so the import waits in mid-run while the other thread converts, and both
        // results are complete before they are read below.
        std::thread([&] {
            other = SorrelStrToFloatValue("3.25", ftFloat, TSorrelFormatSettings());
            processSeparator = FormatSettings().DecimalSeparator;
        }).join();
    };
    r.Execute();
    // This also proves that the callback ran: otherwise the variant would still be invalid.
    EXPECT_EQ(other, QVariant(3.25));
    EXPECT_EQ(processSeparator, QLatin1Char('.'));
    ASSERT_EQ(md->RowCount(), 2);
    md->First();
    // The rows after the callback have to convert with the comma as well, so both records are
    // checked.
    EXPECT_DOUBLE_EQ(md->FieldByName("AMOUNT")->AsFloat(), 1.5);
    md->Next();
    EXPECT_DOUBLE_EQ(md->FieldByName("AMOUNT")->AsFloat(), 2.25);
    // After the run the formats in force are the ones before it.
    EXPECT_NE(r.Formats().InForce().Format.DecimalSeparator, QLatin1Char(','));
}

} // namespace
} // namespace harlock
