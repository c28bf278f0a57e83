/*
 * Checks the character set tables, encoders and decoders against iconv and against fixed
 * expectations, along with set names, server ids, byte-order marks and the growing string buffer.
 * The single-byte tables are walked byte by byte in both directions, and the double-byte set pair
 * by pair. The decoder tests pin down two modes: the strict one throws on bad bytes, the other
 * puts question marks in their place. The system code page is shared state: one test expects it to
 * start at 65001, changes it and puts it back.
 */
#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/StrConcatenator.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <optional>

namespace harlock {
namespace {

// One character from iconv: nullopt when the bytes are no character of the set.
std::optional<char16_t> iconvDecode(const char* name, const QByteArray& bytes)
{
    // Naming the byte order keeps iconv from writing a byte-order mark, which would be counted as
    // output below.
    iconv_t cd = iconv_open("UTF-16LE", name);
    EXPECT_NE(cd, iconv_t(-1)) << name;
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = bytes.size();
    char16_t out[4];
    char* o = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // The call without input flushes a character that iconv may hold back in case a combining mark
    // follows. Without it such a byte would seem to give nothing.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    // Exactly one 16-bit unit counts as a character; an error, no output or a longer result gives
    // nullopt.
    if (r == size_t(-1) || o - reinterpret_cast<char*>(out) != 2)
        return std::nullopt;
    return out[0];
}

// The way back: the bytes iconv gives for one UTF-16 unit, or an empty array when the set lacks
// the character.
QByteArray iconvEncode(const char* name, char16_t c)
{
    iconv_t cd = iconv_open(name, "UTF-16LE");
    char* in = reinterpret_cast<char*>(&c);
    size_t inLeft = 2;
    char out[8];
    char* o = out;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    return r == size_t(-1) ? QByteArray() : QByteArray(out, o - out);
}

struct TableCase {
    TCharsetType type;
    const char* iconvName;
    int bytes; // bytes checked against iconv (the rest must be empty)
};

// Some sets are measured against a related one. ctKeybcs2 follows IBM437 in its lower half only,
// and ctTIS620 shares a reference with ctCp874. ctAscii stops at 0x7F, so that byte itself must
// have no character.
const TableCase kTableCases[] = {
    {ctLatin1, "ISO-8859-1", 256},    {ctArmscii8, "ARMSCII-8", 256},
    {ctAscii, "ASCII", 0x7F},         {ctCp850, "CP850", 256},
    {ctCp852, "CP852", 256},          {ctCp866, "CP866", 256},
    {ctCp1250, "CP1250", 256},        {ctCp1251, "CP1251", 256},
    {ctCp1256, "CP1256", 256},        {ctCp1257, "CP1257", 256},
    {ctDec8, "DEC-MCS", 256},         {ctGeostd8, "GEORGIAN-PS", 256},
    {ctGreek, "ISO-8859-7", 256},     {ctHebrew, "ISO-8859-8", 256},
    {ctHp8, "HP-ROMAN8", 256},        {ctKeybcs2, "IBM437", 0x80},
    {ctKoi8r, "KOI8-R", 256},         {ctKoi8u, "KOI8-U", 256},
    {ctLatin2, "ISO-8859-2", 256},    {ctLatin5, "ISO-8859-9", 256},
    {ctLatin7, "ISO-8859-13", 256},   {ctMacce, "MAC-CENTRALEUROPE", 256},
    {ctMacroman, "MACINTOSH", 256},   {ctSwe7, "ISO646-SE", 128},
    {ctLatin3, "ISO-8859-3", 256},    {ctLatin4, "ISO-8859-4", 256},
    {ctLatin6, "ISO-8859-10", 256},   {ctLatin8, "ISO-8859-14", 256},
    {ctIso8859_5, "ISO-8859-5", 256}, {ctIso8859_6, "ISO-8859-6", 256},
    {ctCp1026, "IBM1026", 256},       {ctCp1254, "CP1254", 256},
    {ctCp1255, "CP1255", 256},        {ctCp1258, "CP1258", 256},
    {ctCp437, "IBM437", 256},         {ctCp500, "IBM500", 256},
    {ctCp737, "CP737", 256},          {ctCp855, "IBM855", 256},
    {ctCp856, "IBM856", 256},         {ctCp857, "IBM857", 256},
    {ctCp860, "IBM860", 256},         {ctCp862, "IBM862", 256},
    {ctCp863, "IBM863", 256},         {ctCp864, "IBM864", 256},
    {ctCp865, "IBM865", 256},         {ctCp869, "IBM869", 256},
    {ctCp874, "WINDOWS-874", 256},    {ctCp875, "IBM875", 256},
    {ctIceland, "IBM871", 256},       {ctLatin9, "ISO-8859-9", 256},
    {ctLatin13, "ISO-8859-4", 256},   {ctLatin15, "ISO-8859-15", 256},
    {ctCp1252, "CP1252", 256},        {ctCp1253, "CP1253", 256},
    {ctCp775, "CP775", 256},          {ctCp858, "CP858", 256},
    {ctTIS620, "WINDOWS-874", 256},
};

// An empty place in a table holds 0 or 0xFFFD. Zero is a real character just at byte 0.
bool hasCharacter(char16_t v, int byte)
{
    return byte == 0 || (v != 0 && v != 0xFFFD);
}

TEST(Charsets, TablesMatchIconvInBothDirections)
{
    for (const TableCase& c : kTableCases) {
        SCOPED_TRACE(GetCharsetTypeCaption(c.type).toStdString());
        const char16_t* table = GetCharsetTable(c.type);
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            // Bytes below the limit must agree with iconv, including the places where iconv has no
            // character. Above it, a 7-bit set must be empty.
            if (b < c.bytes) {
                const auto expected = iconvDecode(c.iconvName, byte);
                if (expected)
                    EXPECT_EQ(table[b], *expected) << "byte " << b;
                else
                    EXPECT_FALSE(hasCharacter(table[b], b)) << "byte " << b;
            } else if (c.bytes <= 0x80) {
                if (c.type != ctKeybcs2) { // its upper half follows the Kamenicky layout
                    EXPECT_FALSE(hasCharacter(table[b], b)) << "byte " << b;
                }
            }
            // Wide to 8-bit: the character of every byte encodes to a byte of that character.
            if (hasCharacter(table[b], b)) {
                const QByteArray encoded = EncodeText(QString(QChar(table[b])), c.type);
                ASSERT_EQ(encoded.size(), 1);
                // Compares characters, not bytes: a table may hold one character at two places,
                // and the encoder may then pick a byte other than b.
                EXPECT_EQ(table[uint8_t(encoded[0])], table[b]) << "byte " << b;
                if (b < c.bytes) {
                    const QByteArray viaIconv = iconvEncode(c.iconvName, table[b]);
                    // iconv may also choose another byte for the same character, so both bytes are
                    // looked up in the table. Where it gives no single byte, there is nothing to
                    // compare.
                    if (viaIconv.size() == 1) {
                        EXPECT_EQ(table[uint8_t(viaIconv[0])], table[uint8_t(encoded[0])]);
                    }
                }
            }
        }
        // A character outside the set encodes as "?".
        if (c.type != ctAscii) { // encoded through the system code page
            EXPECT_EQ(EncodeText(QString(QChar(0x4E2D)), c.type), QByteArray("?"));
        }
    }
}

// Tries the lead and trail bytes in full and skips pairs that iconv rejects. The way back compares
// the decoded text, since two byte pairs can stand for one character and the encoder returns just
// one of them.
TEST(Charsets, Cp943MatchesIconvInBothDirections)
{
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            QByteArray bytes;
            bytes.append(char(lead)).append(char(trail));
            const auto expected = iconvDecode("IBM943", bytes);
            int tail = -1;
            const QString ours = DecodeCp943(bytes, false, &tail);
            if (!expected)
                continue;
            ++pairs;
            ASSERT_EQ(ours.size(), 1) << lead << " " << trail;
            EXPECT_EQ(ours.at(0).unicode(), *expected) << lead << " " << trail;
            EXPECT_EQ(DecodeCp943(EncodeText(ours, ctCp943), true), ours);
        }
    }
    // Guards against a loop that passes because iconv rejected nearly everything.
    EXPECT_GT(pairs, 7000);
}

// Each text must encode without falling back to "?"; UTF-8 is also decoded again. A new text must
// not bring a 0x3F byte of its own, as U+3F00 would in ctUnicode.
TEST(Charsets, MultiByteSetsRoundTrip)
{
    struct Case {
        TCharsetType type;
        QString text;
    } cases[] = {
        {ctBig5, QStringLiteral(u"中文 abc")},         {ctKSC5601, QStringLiteral(u"한국어")},
        {ctSJIS_0208, QStringLiteral(u"日本語ｱ")},     {ctEUC, QStringLiteral(u"日本語")},
        {ctGB2312, QStringLiteral(u"简体中文")},       {ctGBK, QStringLiteral(u"简体中文")},
        {ctGB18030, QStringLiteral(u"中\U00020000x")}, {ctUtf8, QStringLiteral(u"é€\U0001F600")},
        {ctUtf32, QStringLiteral(u"a\U0001F600")},     {ctUnicode, QStringLiteral(u"ab")},
        {ctCp1251, QStringLiteral(u"Привет")},         {ctCp943, QStringLiteral(u"日本語")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetCharsetTypeCaption(c.type).toStdString());
        const QByteArray bytes = EncodeText(c.text, c.type);
        EXPECT_FALSE(bytes.contains('?'));
        if (c.type == ctUtf8) {
            int tail = -1;
            EXPECT_EQ(DecodeUtf8(bytes, true, &tail), c.text);
            EXPECT_EQ(tail, 0);
        }
    }
    // Exact bytes for the cases with a rule of their own: two bytes, then four for a character
    // beyond U+FFFF, and a question mark for half a surrogate pair. The explicit length of 4 keeps
    // the zero bytes.
    EXPECT_EQ(EncodeText(QStringLiteral(u"中\U00020000"), ctGB18030),
              QByteArray("\xD6\xD0\x95\x32\x82\x36"));
    EXPECT_EQ(EncodeText(QStringLiteral(u"ab"), ctUnicode), QByteArray("a\0b\0", 4));
    EXPECT_EQ(EncodeText(QString(QChar(0xD800)), ctUtf8), QByteArray("?"));
}

// ctAscii and ctUndefined encode through the system code page: é gives two bytes under 65001, and
// Я gives 0xDF under 1251. Code pages 1252 and 1254 are reported as ctLatin1 and ctLatin5, while
// 1257 has a type of its own.
TEST(Charsets, SystemCodePageDrivesAsciiAndUndefined)
{
    EXPECT_EQ(GetSystemCodePage(), 65001);
    EXPECT_EQ(GetSystemCharsetType(), ctUtf8);
    EXPECT_EQ(EncodeText(QStringLiteral(u"é"), ctAscii), QByteArray("\xC3\xA9"));
    SetSystemCodePage(1251);
    EXPECT_EQ(GetSystemCharsetType(), ctCp1251);
    EXPECT_EQ(EncodeText(QStringLiteral(u"Я"), ctUndefined), QByteArray("\xDF"));
    SetSystemCodePage(1252);
    EXPECT_EQ(GetSystemCharsetType(), ctLatin1);
    SetSystemCodePage(1254);
    EXPECT_EQ(GetSystemCharsetType(), ctLatin5);
    SetSystemCodePage(1257);
    EXPECT_EQ(GetSystemCharsetType(), ctCp1257);
    // Later tests in the process start from 65001 again.
    SetSystemCodePage(65001);
}

TEST(Charsets, Utf8DecoderCases)
{
    struct Case {
        QByteArray bytes;
        QString nonStrict;
        // Bytes at the end that begin a character but lack its rest. They are no error, even in
        // strict mode: "x" and C3 decode to "x" with a tail of 1, so a caller can join them to the
        // next block.
        int tail;
        const char* strictError; // nullptr: strict decodes the same
    } cases[] = {
        {"\xC3\xA9", QStringLiteral(u"é"), 0, nullptr},
        {"\x80", QStringLiteral("?"), 0, "Can't convert symbol 0x80"},
        {"a\xBF"
         "b",
         QStringLiteral("a?b"), 0, "Can't convert symbol 0xBF"},
        {"x\xC3", QStringLiteral("x"), 1, nullptr},
        {"\xE2\x82", QString(), 2, nullptr},
        {"\xC3"
         "A",
         QStringLiteral("?A"), 0, "Can't convert symbol 0xC341"},
        {"\xE2\x82"
         "A",
         QStringLiteral("??A"), 0, "Can't convert symbol 0xE28241"},
        {"\xF0\x9F\x98\x80", QStringLiteral(u"\U0001F600"), 0, nullptr},
        {"\xF0\x9F\x98", QString(), 3, nullptr},
        {"\xC0\xAF", QStringLiteral("??"), 0, "Can't convert symbol 0xC0"},
        {"\xED\xA0\x80", QStringLiteral("???"), 0, "Can't convert symbol 0xEDA080"},
        {"\xF8\x88\x80\x80\x80", QStringLiteral("?????"), 0, "Can't convert symbol 0xF8"},
        {"plain ascii text, longer than eight",
         QStringLiteral("plain ascii text, longer than eight"), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        int tail = -1;
        EXPECT_EQ(DecodeUtf8(c.bytes, false, &tail), c.nonStrict);
        EXPECT_EQ(tail, c.tail);
        if (c.strictError) {
            try {
                DecodeUtf8(c.bytes, true);
                ADD_FAILURE() << "no error";
            } catch (const ECharsetEncodingError& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.strictError));
            }
        } else {
            EXPECT_EQ(DecodeUtf8(c.bytes, true), c.nonStrict);
        }
    }
    // Counts characters, not UTF-16 units: 1 + 2 + 3 + 4 bytes make 4. In the next check the
    // length of 2 cuts é in half, and its first byte still counts as one.
    EXPECT_EQ(Utf8CharCount("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10), 4);
    EXPECT_EQ(Utf8CharCount("a\xC3\xA9", 2), 2);
}

TEST(Charsets, Cp943DecoderCases)
{
    int tail = -1;
    // Single bytes that differ from ASCII: 5C is the yen sign, B1 a half-width katakana, 1C gives
    // 0x7F and 7F gives the tilde.
    EXPECT_EQ(DecodeCp943("\x5C\xB1\x1C\x7F"
                          "A",
                          false, &tail),
              QStringLiteral(u"¥ｱ\x7F~A"));
    EXPECT_EQ(tail, 0);
    // A lead byte at the end is left over as a tail of 1, as in the UTF-8 decoder.
    EXPECT_EQ(DecodeCp943("A\x82", false, &tail), QStringLiteral("A"));
    EXPECT_EQ(tail, 1);
    EXPECT_EQ(DecodeCp943("\x82\xA0", false, &tail), QStringLiteral(u"あ"));
    // A bad pair gives one "?" for its two bytes, unlike UTF-8 with one for each byte.
    EXPECT_EQ(DecodeCp943("\x81\x20"
                          "B",
                          false, &tail),
              QStringLiteral("?B"));
    try {
        DecodeCp943("\x81\x20", true);
        ADD_FAILURE() << "no error";
    } catch (const ECharsetEncodingError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can't convert symbol 0x8120"));
    }
}

TEST(Charsets, NamesAndServerIds)
{
    // The alias "unicode" matches only without blanks around it, while the set name "  win1251 "
    // is found in spite of blanks and small letters. Unknown names give ibcsNONE.
    EXPECT_EQ(IBCharsetFromName(QStringLiteral("unicode")), ibcsUTF8);
    EXPECT_EQ(IBCharsetFromName(QStringLiteral(" unicode ")), ibcsNONE);
    EXPECT_EQ(IBCharsetFromName(QStringLiteral("  win1251 ")), ibcsWIN1251);
    EXPECT_EQ(IBCharsetFromName(QStringLiteral("KLINGON")), ibcsNONE);
    EXPECT_EQ(GetIBCharsetName(ibcsGB18030), QStringLiteral("GB18030"));

    // The same id can mean different sets, depending on the server: 59 is ibcsWIN1256 with the
    // Firebird flag and ibcsUTF8 without it. Ids that aren't known, such as 99 and -1, give
    // ibcsNONE.
    struct IdCase {
        int id;
        bool firebird;
        TIBCharset charset;
    } ids[] = {{63, true, ibcsKOI8R},  {58, false, ibcsKOI8R},     {48, false, ibcsKOI8R},
               {49, false, ibcsKOI8R}, {60, false, ibcsUTF8},      {65, false, ibcsUTF8},
               {59, false, ibcsUTF8},  {59, true, ibcsWIN1256},    {4, true, ibcsUTF8},
               {68, true, ibcsCP943C}, {69, true, ibcsGB18030},    {66, true, ibcsTIS620},
               {67, true, ibcsGBK},    {126, false, ibcsBASE64},   {99, true, ibcsNONE},
               {-1, true, ibcsNONE},   {8, false, ibcsUNICODE_BE}, {64, false, ibcsUNICODE_LE}};
    for (const IdCase& c : ids)
        EXPECT_EQ(IBCharsetFromServerId(c.id, c.firebird), c.charset) << c.id << c.firebird;
    // -1 says that the server has no id for the set; the loop below skips such sets.
    EXPECT_EQ(IBCharsetToServerId(ibcsISO8859_15, true), -1);
    EXPECT_EQ(IBCharsetToServerId(ibcsISO8859_15, false), 39);
    EXPECT_EQ(IBCharsetToServerId(ibcsBASE64, false), 126);
    // Every listed Firebird id reads back as its set.
    for (int i = 0; i < IBCharsetCount; ++i) {
        const int id = IBCharsetToServerId(TIBCharset(i), true);
        if (id >= 0) {
            EXPECT_EQ(IBCharsetFromServerId(id, true), TIBCharset(i));
        }
    }

    EXPECT_EQ(IBCharsetToCharsetType(ibcsDOS861), ctIceland);
    EXPECT_EQ(CharsetTypeToIBCharset(ctUtf8), ibcsUTF8);
    EXPECT_EQ(CharsetTypeToIBCharset(ctCp1251), ibcsWIN1251);
    EXPECT_EQ(CharsetTypeToIBCharset(ctUndefined), ibcsNONE);
    EXPECT_EQ(CharsetTypeToIBCharset(ctCp1026), ibcsNONE);
    EXPECT_EQ(CharsetTypeToIBCharset(ctKoi8u), ibcsKOI8U);

    EXPECT_EQ(CharsetTypeFromCaption(QStringLiteral("UNICODE (utf-8)")), ctUtf8);
    EXPECT_EQ(CharsetTypeFromCaption(QStringLiteral("nothing")), ctUndefined);
    // The bit 0x80 on top of a type must not disturb the lookup of its code page.
    EXPECT_EQ(GetCharsetTypeCodePage(TCharsetType(ctCp1251 | 0x80)), 1251);
    // ctTIS620 counts as multi-byte, although its table is checked against the same iconv set as
    // that of ctCp874, which doesn't.
    EXPECT_TRUE(IsMultiByteCharsetType(ctTIS620));
    EXPECT_FALSE(IsMultiByteCharsetType(ctCp874));

    const auto list = FillCharsetCaptionList(true);
    for (const auto& item : list)
        for (TIBCharset never :
             {ibcsUNICODE_FSS, ibcsUNICODE_BE, ibcsUNICODE_LE, ibcsNONE, ibcsOCTETS, ibcsNEXT})
            EXPECT_NE(item.Charset, never);
    // The number changes when a set is added to the list. The order below ignores case, and equal
    // captions are allowed.
    EXPECT_EQ(list.size(), 51);
    for (qsizetype i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1].Caption.compare(list[i].Caption, Qt::CaseInsensitive), 0);
}

TEST(Charsets, TablesAndByteOrderMarks)
{
    // These types have no table of 256 entries, so asking for one must throw.
    for (TCharsetType none : {ctUndefined, ctUtf8, ctUtf16, ctUtf32, ctUnicode, ctCp943, ctBase64})
        EXPECT_THROW(GetCharsetTable(none), Exception);

    // ctUndefined gets the same mark as ctUnicode, and a single-byte set gets none.
    struct BomCase {
        TCharsetType type;
        QByteArray bom;
    } boms[] = {{ctUndefined, "\xFF\xFE"},
                {ctUnicode, "\xFF\xFE"},
                {ctUtf8, "\xEF\xBB\xBF"},
                {ctCp1251, ""}};
    for (const BomCase& c : boms) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        WriteCharsetBOM(&buffer, c.type);
        EXPECT_EQ(buffer.data(), c.bom);
    }
    // A mark belongs at the very start, so a stream that already has content must be refused.
    QBuffer full;
    full.open(QIODevice::ReadWrite);
    full.write("x");
    try {
        WriteCharsetBOM(&full, ctUtf8);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream size is not equal zero"));
    }
    // A null stream must be accepted without an exception.
    WriteCharsetBOM(nullptr, ctUtf8);
}

TEST(Charsets, StrConcatenatorGrows)
{
    // The capacity moves in powers of two from 512: 300 is rounded up to 512, one character more
    // than 512 makes 1024, and 513 + 5000 = 5513 needs 8192. Zero stays zero until something is
    // added.
    TStrConcatenator s(300);
    EXPECT_EQ(s.Capacity(), 512);
    EXPECT_EQ(TStrConcatenator(512).Capacity(), 512);
    EXPECT_EQ(TStrConcatenator(0).Capacity(), 0);
    s.Add(QString(512, QLatin1Char('a')));
    EXPECT_EQ(s.Capacity(), 512);
    s.Add(QLatin1Char('b'));
    EXPECT_EQ(s.Capacity(), 1024);
    s.Add(QString(5000, QLatin1Char('c')));
    EXPECT_EQ(s.Capacity(), 8192);
    EXPECT_EQ(s.Length(), 5513);
    // Reads across the places where the buffer grew: the last a is at 511, b at 512 and the first
    // c at 513.
    EXPECT_EQ(s.GetText().mid(511, 3), QStringLiteral("abc"));
    s.Add(QString());
    EXPECT_EQ(s.Length(), 5513);

    try {
        s.SetLength(-1);
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter Value cannot be a negative value"));
    }
    try {
        // The text is 5513 long at this point, so a capacity of 10 can't hold it and is refused.
        s.SetCapacity(10);
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List capacity out of bounds (10)"));
    }
    s.SetLength(2);
    EXPECT_EQ(s.GetText(), QStringLiteral("aa"));
    // Growth from zero is a case of its own, since doubling zero would never make room.
    TStrConcatenator empty(0);
    empty.Add(QLatin1Char('x'));
    EXPECT_EQ(empty.GetText(), QStringLiteral("x"));
}

} // namespace
} // namespace harlock
