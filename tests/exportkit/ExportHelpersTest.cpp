// The common helpers: number texts, character display forms, BLOB constants,
// picture kinds, encodings, the stamped file name and Base64.
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4LaTeX.h"
#include "exportkit/Halvane4RTFList.h"
#include "exportkit/Halvane4Text.h"
#include "foundation/charsets/Charsets.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace harlock;
using namespace harlock::exporttest;

// Each writer names the three column alignments its own way; a value outside them has the
// writer's fallback.
TEST(ExportHelpers, AlignmentTexts)
{
    // Declared before the writers that point to it, so it outlives them. It is never opened, as
    // the test asks for texts and writes nothing itself.
    QBuffer stream;
    const THalvaneWriter plain(nullptr, &stream);
    const TQRTFWriter rtf(nullptr, &stream);
    const TQHTMLWriter html(nullptr, &stream);
    struct TCase {
        // The call goes through the base class pointer, so the differing texts also show that
        // AlignToStr is dispatched on the writer's real type.
        const THalvaneWriter* Writer;
        const char* Left;
        const char* Center;
        const char* Right;
        const char* Other;
    };
    const TCase cases[] = {
        {&plain, "Left alignment", "Center alignment", "Right alignment", "Unknown alignment"},
        {&rtf, "\\ql", "\\qc", "\\qr", ""},
        {&html, "Left", "Center", "Right", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Left);
        EXPECT_EQ(c.Writer->AlignToStr(ecaLeft), QString(c.Left));
        EXPECT_EQ(c.Writer->AlignToStr(ecaCenter), QString(c.Center));
        EXPECT_EQ(c.Writer->AlignToStr(ecaRight), QString(c.Right));
        // 9 is none of the three alignments: the plain writer answers with a text, the RTF and
        // HTML writers with an empty string.
        EXPECT_EQ(c.Writer->AlignToStr(THalvaneColAlign(9)), QString(c.Other));
    }
}

TEST(ExportHelpers, StandardNumbers)
{
    // The arguments after the text are the decimal mark and then the group mark. The two trade
    // places, so they can't be replaced one after the other over the whole text: that would turn
    // 1.234,5 into 1.234.5.
    EXPECT_EQ(ToStandardNumber("1.234,5", ',', '.'), QStringLiteral("1,234.5"));
    EXPECT_EQ(FromStandardNumber("1,234.5", ',', '.'), QStringLiteral("1.234,5"));
    // With a decimal comma the lone point is a group mark, so the number is one thousand two
    // hundred thirty-four and the result has a comma.
    EXPECT_EQ(ToStandardNumber("1.234", ',', '.'), QStringLiteral("1,234"));
    EXPECT_EQ(ToStandardNumber("1 234,5", ',', ' '), QStringLiteral("1,234.5"));
    // Marks that already are the standard ones leave the text as it was.
    EXPECT_EQ(ToStandardNumber("1,234.5", '.', ','), QStringLiteral("1,234.5"));
    // The number goes before the extension, padded with zeros to the given digits: 3 with 2 digits
    // gives 03.
    EXPECT_EQ(NumberedFileName("index.html", 3, 2), QStringLiteral("index03.html"));
    // The point in the folder name starts no extension, so the number is appended at the end; 0
    // digits means no padding.
    EXPECT_EQ(NumberedFileName("dir.x/index", 12, 0), QStringLiteral("dir.x/index12"));
}

TEST(ExportHelpers, CharacterDisplayForms)
{
    // Characters that can't be seen are shown as # and their decimal code: a tab is #9, a blank
    // #32.
    EXPECT_EQ(CharToDisplay('\t'), QStringLiteral("#9"));
    EXPECT_EQ(CharToDisplay(' '), QStringLiteral("#32"));
    EXPECT_EQ(CharToDisplay(';'), QStringLiteral(";"));
    EXPECT_EQ(CharFromDisplay("#9"), QChar('\t'));
    EXPECT_EQ(CharFromDisplay(";"), QChar(';'));
    // Text that is neither one character nor # with a number gives the null character. The empty
    // text and #x below follow the same rule.
    EXPECT_EQ(CharFromDisplay(";;"), QChar());
    EXPECT_EQ(CharFromDisplay(""), QChar());
    EXPECT_EQ(CharFromDisplay("#x"), QChar());
    UseFixedFormatDefaults();
    EXPECT_EQ(GetListSeparator(), QChar(','));
}

TEST(ExportHelpers, BlobConstants)
{
    // The two lengths lie on either side of the DB2 limit: 16335 characters still become a
    // constant, one more does not.
    const QString below(16335, QLatin1Char('A'));
    const QString at(16336, QLatin1Char('A'));
    EXPECT_TRUE(BlobToDB2Value(below).startsWith("BLOB(X'4141"));
    EXPECT_TRUE(BlobToDB2Value(below).endsWith("41')"));
    // Two hex digits a character plus 9 for the wrapping: 7 for BLOB(X' and 2 for the closing
    // quote and bracket, 32679 in all.
    EXPECT_EQ(BlobToDB2Value(below).size(), 16335 * 2 + 9);
    // A value over the limit is replaced as a whole by a quoted note, so the statement stays well
    // formed and holds no half value.
    EXPECT_EQ(BlobToDB2Value(at), QStringLiteral("'-- BLOB string is too long --'"));
    EXPECT_EQ(BlobToOracleValue("it's", ftOraClob), QStringLiteral("TO_CLOB('it''s')"));
    EXPECT_EQ(BlobToOracleValue(QString(4000, 'x'), ftBlob),
              QStringLiteral("'-- BLOB string is too long --'"));
    // CLOB and BLOB values have different notes for being too long, so the field type matters here
    // as well as the length.
    EXPECT_EQ(BlobToOracleValue(QString(4001, 'x'), ftOraClob),
              QStringLiteral("'-- !!! LOB value is too long !!! --'"));
    // A BLOB goes out as the hex codes of its characters: A is 41, B is 42.
    EXPECT_EQ(BlobToOracleValue("AB", ftBlob), QStringLiteral("HEXTORAW('4142')"));
    // The quote is doubled, the backslash too, the line feed becomes a backslash and n, and the
    // double quote gets a backslash. The expected literal shows twice as many backslashes as the
    // text holds.
    EXPECT_EQ(EscapeMySQLText("a'b\\c\nd\"e"), QStringLiteral("a''b\\\\c\\nd\\\"e"));
    // Each form has its own empty constant: a pair of quotes here, a bare 0x for the SQL Server
    // form below.
    EXPECT_EQ(BlobToHexValue(""), QStringLiteral("''"));
    EXPECT_EQ(BlobToMSSQLValue(""), QStringLiteral("0x"));
    // The quote (code 39, octal 047) and the control character become octal escapes with two
    // backslashes: the string literal uses up one, the bytea input reads the other.
    EXPECT_EQ(BlobToPostgreSQLValue("a'\x01"), QStringLiteral("'a\\\\047\\\\001'"));
    // The lowest byte of a colour is red, so the byte order turns round: 0x336699 has red 99,
    // green 66 and blue 33.
    EXPECT_EQ(ColorToHexRGB(0x00336699), QStringLiteral("996633"));
    // Both results fit 72 dots to the inch: 100 / 72 is 1.389 inches, given with two decimals as
    // 1.39, and 35.28 mm, given as the whole number 35.
    EXPECT_EQ(DotsToUnits(unMillimeter, 100), 35);
    EXPECT_DOUBLE_EQ(DotsToUnits(unInch, 100), 1.39);
}

TEST(ExportHelpers, PictureKinds)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&pngBuffer, "PNG"));
    // Just enough of an enhanced metafile to be recognised: the 88 bytes of a header, record type
    // 1 at the start and the signature at offset 40. Nothing else in it is filled.
    QByteArray emf(88, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    const QByteArray text("just some text, no picture at all\r\n");
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int Type;
    };
    const Case cases[] = {{"png", png, gtPNG}, {"emf", emf, gtEMF}, {"text", text, gtNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // QBuffer wants a byte array it may change, and the cases are const, so it works on a
        // copy.
        QByteArray bytes = c.Bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        int type = -1;
        // Two results come back: the kind through the second argument and the picture as the
        // return value. The picture is null exactly when no kind was recognised.
        auto graphic = LoadGraphicDetectType(&buffer, type);
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(graphic != nullptr, c.Type != gtNone);
        if (c.Type == gtPNG) {
            EXPECT_EQ(graphic->Image.size(), QSize(4, 3));
        }
    }
    int type = -1;
    // A null stream is allowed and reported like unknown data: no picture and gtNone.
    EXPECT_EQ(LoadGraphicDetectType(nullptr, type), nullptr);
    EXPECT_EQ(type, gtNone);
    EXPECT_EQ(GraphicTypeExt(gtJPEG), QStringLiteral("jpeg"));
}

TEST(ExportHelpers, EncodingsAndSignatures)
{
    // Two characters that tell the encodings apart: é takes one byte in many code pages and two in
    // UTF-8, while the euro sign is absent from some code pages.
    const QString text = QStringLiteral("é€");
    struct Case {
        THalvaneEncoding Encoding;
        int CodePage;
        QByteArray Signature;
        QByteArray Bytes;
    };
    // The UTF-16 and UTF-32 bytes run from low to high: U+20AC is AC 20. Their lengths are given
    // because a byte array built from a plain literal ends at the first zero. A character the code
    // page lacks becomes a question mark, so OEM beside 1251 loses both.
    const Case cases[] = {
        {enUTF8, 65001, QByteArray("\xEF\xBB\xBF"), QByteArray("\xC3\xA9\xE2\x82\xAC")},
        {enUTF16, 65001, QByteArray("\xFF\xFE", 2), QByteArray("\xE9\x00\xAC\x20", 4)},
        {enUTF32, 65001, QByteArray("\xFF\xFE\x00\x00", 4), QByteArray("\xE9\x00\x00\x00\xAC\x20\x00\x00", 8)},
        {enANSI, 1252, QByteArray(), QByteArray("\xE9\x80")},
        // OEM 850 beside ANSI 1252: no euro sign there.
        {enOEM, 1252, QByteArray(), QByteArray("\x82?")},
        {enMac, 1252, QByteArray(), QByteArray("\x8E\xDB")},
        {enOEM, 1251, QByteArray(), QByteArray("??")},
    };
    // The code page is state of the whole process. The loop checks with EXPECT, which doesn't
    // leave the function, so the line that puts the old page back is reached after a failure too.
    const int saved = GetSystemCodePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Encoding));
        SetSystemCodePage(c.CodePage);
        // The code page encodings have no signature; the three Unicode ones begin with their
        // byte-order mark.
        EXPECT_EQ(THalvaneWriter::Signature(c.Encoding), c.Signature);
        EXPECT_EQ(THalvaneWriter::EncodeBytes(text, c.Encoding), c.Bytes);
    }
    SetSystemCodePage(saved);
    // A character beyond the 16-bit range is one code point in UTF-32.
    EXPECT_EQ(THalvaneWriter::EncodeBytes(QString::fromUcs4(U"\U0001F600"), enUTF32),
              QByteArray("\x00\xF6\x01\x00", 4));
}

// The names HTML and LaTeX give the character set of each encoding, by system code page.
TEST(ExportHelpers, CharsetNamesOfTheTextFormats)
{
    struct Case {
        THalvaneEncoding Encoding;
        int CodePage;
        const char* Html;
        const char* LaTeX;
    };
    // ANSI, OEM and Mac names follow the system code page; the UTF ones don't. LaTeX falls back to
    // utf8 where it has no name of its own: page 1253 is windows-1253 for HTML and utf8 for LaTeX,
    // and UTF-16 and UTF-32 are utf8 there as well.
    const Case cases[] = {
        {enANSI, 65001, "utf-8", "utf8"},       {enANSI, 1250, "windows-1250", "cp1250"},
        {enANSI, 1253, "windows-1253", "utf8"}, {enOEM, 65001, "IBM437", "cp437"},
        {enOEM, 1251, "IBM866", "cp866"},       {enOEM, 1253, "IBM737", "utf8"},
        {enMac, 1250, "x-mac-ce", "macce"},     {enMac, 1252, "macintosh", "applemac"},
        {enUTF8, 1252, "utf-8", "utf8"},        {enUTF16, 1252, "utf-16", "utf8"},
        {enUTF32, 1252, "utf-32", "utf8"},
    };
    const int saved = GetSystemCodePage();
    for (const Case& c : cases) {
        // The same encoding occurs with several code pages, so the trace needs both to name the
        // failing case.
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(int(c.Encoding)).arg(c.CodePage).toStdString());
        SetSystemCodePage(c.CodePage);
        EXPECT_EQ(THalvane4HTML::CharsetName(c.Encoding), QLatin1String(c.Html));
        EXPECT_EQ(THalvane4LaTeX::InputEncoding(c.Encoding), QLatin1String(c.LaTeX));
    }
    SetSystemCodePage(saved);
}

TEST(ExportHelpers, PaddingAndStampedFileName)
{
    EXPECT_EQ(THalvaneWriter::PadLeft("ab", '.', 4), QStringLiteral("..ab"));
    // The width is exact, not a minimum: text longer than it is cut at the end.
    EXPECT_EQ(THalvaneWriter::PadRight("abcdef", '.', 4), QStringLiteral("abcd"));
    // Of the 3 filling characters 1 goes left and 2 go right: an odd one ends up behind the text.
    EXPECT_EQ(THalvaneWriter::PadCenter("ab", '.', 5), QStringLiteral(".ab.."));
    UseFixedFormatDefaults();
    const QDateTime when(QDate(2023, 12, 24), QTime(15, 30));
    // Day, month and year, then hour and minute, go between the name and its extension.
    EXPECT_EQ(StampFileNameWithDate("/out/data.csv", when), QStringLiteral("/out/data_24122023_1530.csv"));
    // A point in the folder name is no extension here either, so the stamp ends the path.
    EXPECT_EQ(StampFileNameWithDate("/out.d/data", when), QStringLiteral("/out.d/data_24122023_1530"));
}

TEST(ExportHelpers, Base64)
{
    // 57 bytes are what fills one line: 57 / 3 * 4 = 76 characters, and CR LF makes 78.
    const QByteArray b57(57, 'x');
    const QByteArray e57 = Base64EncodeString(b57);
    EXPECT_EQ(e57.size(), 78);
    EXPECT_TRUE(e57.endsWith("\r\n"));
    const QByteArray e58 = Base64EncodeString(QByteArray(58, 'x'));
    // The 58th byte opens a second line. That line isn't full, so no line break follows it.
    EXPECT_EQ(e58, e57 + "eA==");
    EXPECT_EQ(Base64EncodeString("ab"), QByteArray("YWI="));
    EXPECT_EQ(Base64DecodeString(e58), QByteArray(58, 'x'));
    // The decoder passes over line breaks and characters outside the alphabet such as the star,
    // then reads YWJjZA==.
    EXPECT_EQ(Base64DecodeString("YW\r\nJj*ZA=="), QByteArray("abcd"));
    EXPECT_EQ(Base64DecodeString("===="), QByteArray());
    // 7 has no factor in common with 256, so the 2000 steps go through all byte values, zero
    // included.
    QByteArray all;
    for (int i = 0; i < 2000; ++i)
        all.append(char(i * 7));
    EXPECT_EQ(Base64DecodeString(Base64EncodeString(all)), all);
    // Over several read blocks the text and its 76-character lines run on unbroken.
    const QByteArray encoded = Base64EncodeString(all);
    EXPECT_EQ(QByteArray(encoded).replace("\r\n", ""), all.toBase64());
    // 2000 bytes give 2668 characters, that is 35 full lines and a rest of 8. Full lines alone end
    // in a line break, hence the division without a remainder.
    EXPECT_EQ(encoded.count("\r\n"), all.toBase64().size() / 76);
}

// Excel's 1900 date system, one rule for both workbook writers: the day that never was
// (1900-02-29) is counted, days outside 1900-01-01..9999-12-31 have no serial, and the
// last half millisecond of a day stays in it.
TEST(ExportHelpers, ExcelDateSerials)
{
    // Held says whether the day has a serial at all; where it is false, Serial isn't compared.
    struct TCase {
        QDate Day;
        uint32_t Ticks;
        bool Held;
        double Serial;
    };
    // A tick is a ten-thousandth of a second, as IsoDateTimeTexts shows, so a day has 864,000,000
    // of them, which fits 32 bits.
    constexpr uint32_t kPerDay = TSQLTimeStamp::TicksPerDay;
    // February 28 is 59 and March 1 is 61, as 60 belongs to the day that never was. The last tick,
    // 23:59:59.9999, would round up to midnight in milliseconds; the expected fraction 86399999 /
    // 86400000 holds it at 23:59:59.999 of its own day.
    const TCase cases[] = {
        {QDate(1899, 12, 31), 0, false, 0},
        {QDate(1, 1, 1), 0, false, 0},
        {QDate(1900, 1, 1), 0, true, 1},
        {QDate(1900, 2, 28), 0, true, 59},
        {QDate(1900, 2, 28), kPerDay / 2, true, 59.5},
        {QDate(1900, 3, 1), 0, true, 61},
        {QDate(2023, 12, 24), kPerDay / 4, true, 45284.25},
        {QDate(9999, 12, 31), 0, true, 2958465},
        {QDate(9999, 12, 31), kPerDay - 1, true, 2958465 + 86399999.0 / 86400000.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Day.toString(Qt::ISODate).toStdString());
        TSQLTimeStamp stamp = TSQLTimeStamp::FromDate(c.Day);
        stamp.Time = c.Ticks;
        double serial = -1;
        // The first overload works on whole days and ticks, so its serial is compared exactly. The
        // second takes one double, which has lost some digits, and gets a tolerance of 1e-9 days,
        // under a tenth of a millisecond.
        EXPECT_EQ(ExcelDateSerial(stamp.Date, stamp.Time, kPerDay, serial), c.Held);
        double fromDouble = -1;
        EXPECT_EQ(ExcelDateSerial(stamp.ToDouble(), fromDouble), c.Held);
        if (c.Held) {
            EXPECT_EQ(serial, c.Serial);
            EXPECT_NEAR(fromDouble, c.Serial, 1e-9);
            // 2958466 would be the day after 9999-12-31, which has no serial.
            EXPECT_LT(fromDouble, 2958466.0);
        }
    }
}

// The shortest text that reads back as the same double, to the bit (a negative zero too),
// from both writers: the spreadsheet and DBF one and the text formats' one.
TEST(ExportHelpers, ShortestNumberTexts)
{
    // Ends of the range and awkward cases: the smallest and the largest double, a value that needs
    // all 17 digits (0.30000000000000004), and 2^53 + 1, which no double holds and which the
    // compiler rounds to 9007199254740992.
    const double values[] = {0.1,
                             1.2345,
                             -0.0001,
                             1e-300,
                             5e-324,
                             1.7976931348623157e308,
                             -1.7976931348623157e308,
                             9007199254740993.0,
                             123456789012345678.0,
                             0.30000000000000004,
                             0.0,
                             -0.0};
    // Both functions have the same signature, so one loop puts them through the same values.
    const std::pair<const char*, QString (*)(double)> writers[] = {
        {"ShortestNumberText", &ShortestNumberText}, {"HvShortestDouble", &HvShortestDouble}};
    for (const auto& [name, write] : writers)
        for (double v : values) {
            const QString text = write(v);
            const double back = text.toDouble();
            // Compared as bytes because 0.0 == -0.0 is true and would hide a lost sign.
            EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << name << ": " << text.toStdString();
            // The longest form has a sign, 17 digits, a point and an exponent such as e+308: 1 +
            // 17 + 1 + 5 = 24.
            EXPECT_LE(text.size(), 24) << name << ": " << text.toStdString();
        }
    // Reading back would accept several spellings; these two lines pin the spelling itself, with
    // the plus sign in the exponent.
    EXPECT_EQ(ShortestNumberText(1.7976931348623157e308), QStringLiteral("1.7976931348623157e+308"));
    EXPECT_EQ(ShortestNumberText(0.1), QStringLiteral("0.1"));
}

TEST(ExportHelpers, IsoDateTimeTexts)
{
    struct TCase {
        QDate Date;
        uint32_t Time;
        THalvaneColType Type;
        const char* Expected;
    };
    // The last tick of a day, so a writer that rounds instead of keeping four decimals would show
    // up as 24:00 or the next day.
    constexpr uint32_t kLast = TSQLTimeStamp::TicksPerDay - 1;
    // The column type decides which parts are written: a date drops the time, a time drops its day
    // 1899-12-30. 36000005 ticks are 3600.0005 seconds, so 01:00:00.0005 with its zeros, and the
    // year 1 is filled up to 0001.
    const TCase cases[] = {
        {QDate(2027, 1, 2), 0, ectDate, "2027-01-02"},
        {QDate(1, 1, 1), 0, ectDate, "0001-01-01"},
        {QDate(9999, 12, 31), kLast, ectDateTime, "9999-12-31 23:59:59.9999"},
        {QDate(1899, 12, 30), 36000005, ectDateTime, "1899-12-30 01:00:00.0005"},
        {QDate(1899, 12, 30), kLast, ectTime, "23:59:59.9999"},
        {QDate(1899, 12, 30), 0, ectTime, "00:00:00.0000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        TSQLTimeStamp stamp = TSQLTimeStamp::FromDate(c.Date);
        stamp.Time = c.Time;
        EXPECT_EQ(HvIsoDateTime(stamp, c.Type).toStdString(), std::string(c.Expected));
    }
}
