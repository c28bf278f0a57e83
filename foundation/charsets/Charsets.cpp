/*
 * Converts text between UTF-16 and the supported character sets, and maps those sets to code
 * pages, captions and database server ids. Two tables indexed by enum ordinal drive the lookups.
 * Encoding appends to a byte array through a built-in encoder, iconv or a reverse table. Decoding
 * picks one method when a TTextDecoder is constructed and then works in chunks, reporting how many
 * bytes it used so that a cut sequence can be continued. The system code page is one shared
 * atomic, read when a type has no encoding of its own.
 */
#include "foundation/charsets/Charsets.h"

#include "foundation/charsets/CharsetCodec.h"
#include "foundation/charsets/CharsetTablesData.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include <iconv.h>

namespace harlock {

using namespace charset_tables;

namespace {

// A codePage of -1 means the type has no code page number. A null table means the type is not
// converted by table; for multi-byte types a table that is present serves only when iconv has no
// converter.
struct TypeInfo {
    int codePage;
    const char* caption;
    bool multiByte;
    const char16_t* table;
};

// Entries left at 0 mark bytes without a character. Readers of these tables make one exception,
// for byte 0, which really is U+0000.
const char16_t* asciiTable()
{
    static const auto table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 0x7F; ++i)
            t[i] = char16_t(i);
        return t;
    }();
    return table.data();
}

// Used for the GB types when no converter is available: the 7-bit half only.
const char16_t* gbFallbackTable()
{
    static const auto table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 0x80; ++i)
            t[i] = char16_t(i);
        return t;
    }();
    return table.data();
}

// The rows are indexed by the ordinal of TCharsetType, so their order must follow the enum
// exactly. Bit 0x80 of the type is ignored, and an ordinal past the end gives row 0.
const TypeInfo& typeInfo(TCharsetType type)
{
    static const TypeInfo infos[CharsetTypeCount] = {
        {-1, "", false, nullptr},
        {1252, "latin1 (ISO 8859-1 West European)", false, kIso8859_1},
        {-1, "armscii8 (ARMSCII-8 Armenian)", false, kArmscii8},
        {1252, "ascii (ASCII)", false, asciiTable()},
        {850, "cp850 (DOS West European)", false, kCp850},
        {852, "cp852 (DOS Central European)", false, kCp852},
        {866, "cp866 (DOS Russian)", false, kCp866},
        {1250, "cp1250 (Windows Central European)", false, kCp1250},
        {1251, "cp1251 (Windows Cyrillic)", false, kCp1251},
        {1256, "cp1256 (Windows Arabic)", false, kCp1256},
        {1257, "cp1257 (Windows Baltic)", false, kCp1257},
        {-1, "dec8 (DEC West European)", false, kDec8},
        {-1, "geostd8 (GEOSTD8 Georgian)", false, kGeostd8},
        {28597, "greek (ISO 8859-7 Greek)", false, kIso8859_7},
        {28598, "hebrew (ISO 8859-8 Hebrew)", false, kIso8859_8},
        {-1, "hp8 (HP West European)", false, kHp8},
        {-1, "keybcs2 (DOS Kamenicky Czech-Slova)", false, kKeybcs2},
        {20866, "koi8r (KOI8-R Relcom Russian)", false, kKoi8r},
        {21866, "koi8u (KOI8-U Ukrainian)", false, kKoi8u},
        {28592, "latin2 (ISO 8859-2 Central European", false, kIso8859_2},
        {1254, "latin5 (ISO 8859-9 Turkish)", false, kIso8859_9},
        {1257, "latin7 (ISO 8859-13 Baltic)", false, kIso8859_13},
        {10029, "macce (Mac Central European)", false, kMacce},
        {10000, "macroman (Mac West European)", false, kMacroman},
        {20107, "swe7 (7bit Swedish)", false, kSwe7},
        {65001, "Unicode (UTF-8)", true, nullptr},
        {1200, "Unicode (UTF-16)", true, nullptr},
        {12000, "Unicode (UTF-32)", true, nullptr},
        {1200, "Unicode (UCS-2)", true, nullptr},
        {28593, "latin3 (ISO 8859-3 South European)", false, kIso8859_3},
        {28594, "latin4 (ISO 8859-4 North European)", false, kIso8859_4},
        {-1, "latin6 (ISO 8859-10 Nordic)", false, kIso8859_10},
        {-1, "latin8 (ISO 8859-14 Celtic)", false, kIso8859_14},
        {28595, "iso8859-5 (Cyrillic)", false, kIso8859_5},
        {28596, "iso8859-6 (Arabic)", false, kIso8859_6},
        {1026, "CCSID 1026 - EBCDIC Turkey Latin-5", false, kCp1026},
        {1254, "Codepage 1254 - Windows Turkish", false, kCp1254},
        {1255, "Codepage 1255 - Windows Hebrew", false, kCp1255},
        {1258, "Codepage 1258 - Windows Vietnamese", false, kCp1258},
        {437, "Codepage 437 - US, Europe", false, kCp437},
        {500, "CCSID 500 - EBCDIC Latin-1", false, kCp500},
        {737, "Codepage 737 - WIN Greece", false, kCp737},
        {855, "Codepage 855 - OS2 Cyrillic", false, kCp855},
        {856, "Codepage 856 - Hebrew", false, kCp856},
        {857, "Codepage 857 - OS2 Turkey", false, kCp857},
        {860, "Codepage 860 - Portuguese", false, kCp860},
        {862, "Codepage 862 - OS2 Hebrew", false, kCp862},
        {863, "Codepage 863 - Canadian-French", false, kCp863},
        {864, "Codepage 864 - OS2 Arabic", false, kCp864},
        {865, "Codepage 865 - Norway, Denmark", false, kCp865},
        {869, "Codepage 869 - OS2 Greece", false, kCp869},
        {874, "Codepage 874 - OS2/AIX Thailand", false, kCp874},
        {875, "CCSID 875 - EBCDIC Greece", false, kCp875},
        {871, "CCSID 871 - EBCDIC Iceland", false, kCp871},
        {950, "Big5", true, kIso8859_1},
        {949, "Korean (Unified Hangeul)", true, kIso8859_1},
        {20932, "EUC Japanese", true, kIso8859_1},
        {936, "Simplified Chinese (Hong Kong, PRC)", true, gbFallbackTable()},
        {932, "Japanese", true, kIso8859_1},
        {28599, "iso8859-9 (Turkish)", false, kIso8859_9},
        {28594, "iso8859-4 (Baltic)", false, kIso8859_4},
        {-1, "latin15 (ISO 8859-15)", false, kIso8859_15},
        {1252, "Codepage 1252 - Western Europe, America", false, kCp1252},
        {1253, "Codepage 1253 - Modern Greek", false, kCp1253},
        {775, "Codepage 775 - Baltic", false, kCp775},
        {858, "Codepage 858 - Latin-1", false, kCp858},
        {943, "Codepage 943 - Japanese", true, nullptr},
        {874, "Thai Industrial Standard 620-2533", true, kCp874},
        {936, "Simplified Chinese Extension (PRC)", true, gbFallbackTable()},
        {936, "Chinese National Standard GB 18030-2005", true, gbFallbackTable()},
        {-1, "BASE64", true, nullptr},
    };
    return infos[(type & 0x7F) < CharsetTypeCount ? (type & 0x7F) : 0];
}

// Drops bit 0x80 so that switches and comparisons see the plain type: 0x81 becomes 1. Ordinals
// outside the table become ctUndefined.
TCharsetType normalized(TCharsetType type)
{
    const int t = type & 0x7F;
    return t < CharsetTypeCount ? TCharsetType(t) : ctUndefined;
}

// The single-byte code pages the program converts through its own tables.
const char16_t* codePageTable(int codePage)
{
    switch (codePage) {
    case 1252:
        return kCp1252;
    case 850:
        return kCp850;
    case 852:
        return kCp852;
    case 866:
        return kCp866;
    case 1250:
        return kCp1250;
    case 1251:
        return kCp1251;
    case 1256:
        return kCp1256;
    case 1257:
        return kCp1257;
    case 28597:
        return kIso8859_7;
    case 28598:
        return kIso8859_8;
    case 20866:
        return kKoi8r;
    case 21866:
        return kKoi8u;
    case 28592:
        return kIso8859_2;
    case 1254:
        return kCp1254;
    case 10029:
        return kMacce;
    case 10000:
        return kMacroman;
    case 20107:
        return kSwe7;
    case 28593:
        return kIso8859_3;
    case 28594:
        return kIso8859_4;
    case 28595:
        return kIso8859_5;
    case 28596:
        return kIso8859_6;
    case 1026:
        return kCp1026;
    case 1255:
        return kCp1255;
    case 1258:
        return kCp1258;
    case 437:
        return kCp437;
    case 500:
        return kCp500;
    case 737:
        return kCp737;
    case 855:
        return kCp855;
    case 856:
        return kCp856;
    case 857:
        return kCp857;
    case 860:
        return kCp860;
    case 862:
        return kCp862;
    case 863:
        return kCp863;
    case 864:
        return kCp864;
    case 865:
        return kCp865;
    case 869:
        return kCp869;
    case 874:
        return kCp874;
    case 875:
        return kCp875;
    case 871:
        return kCp871;
    case 28599:
        return kIso8859_9;
    case 1253:
        return kCp1253;
    case 775:
        return kCp775;
    case 858:
        return kCp858;
    default:
        return nullptr;
    }
}

// These pages have no table in codePageTable and need iconv. A null result sends appendCodePage to
// UTF-8.
const char* codePageIconvName(int codePage)
{
    switch (codePage) {
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 20932:
        return "EUC-JP";
    default:
        return nullptr;
    }
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// The byte order is part of the name because plain "UTF-16" would let iconv write or expect a byte
// order mark in the converted text.
constexpr const char* kUtf16Native = "UTF-16LE";
#else
constexpr const char* kUtf16Native = "UTF-16BE";
#endif

// Starts as UTF-8 until SetSystemCodePage is called. Decoders read it once, in their constructor,
// so a later change does not affect those that already exist.
std::atomic<int> gSystemCodePage{65001};

// An id of -1 means that server has no such character set. The same number can mean different sets
// on the two servers: 59 is WIN1256 for Firebird and UTF8 for InterBase.
struct CharsetNameInfo {
    const char* name;
    int firebirdId;
    int interbaseId;
    TCharsetType type;
};

// Indexed by the ordinal of TIBCharset, so rows must stay in enum order. Several rows share a
// type, and searches by type or id take the first match, which makes the order matter twice.
const CharsetNameInfo kCharsetNames[IBCharsetCount] = {
    {"NONE", 0, 0, ctUndefined},
    {"OCTETS", 1, 1, ctUndefined},
    {"ASCII", 2, 2, ctAscii},
    {"UNICODE_FSS", 3, 3, ctUtf8},
    {"UTF8", 4, 59, ctUtf8},
    {"SJIS_0208", 5, 5, ctSJIS_0208},
    {"EUCJ_0208", 6, 6, ctEUC},
    {"UNICODE_BE", -1, 8, ctUtf8},
    {"DOS737", 9, -1, ctCp737},
    {"DOS437", 10, 10, ctCp437},
    {"DOS850", 11, 11, ctCp850},
    {"DOS865", 12, 12, ctCp865},
    {"DOS860", 13, 13, ctCp860},
    {"DOS863", 14, 14, ctCp863},
    {"DOS775", 15, -1, ctCp775},
    {"DOS858", 16, -1, ctCp858},
    {"DOS862", 17, -1, ctCp862},
    {"DOS864", 18, -1, ctCp864},
    {"NEXT", 19, 19, ctUndefined},
    {"ISO8859_1", 21, 21, ctLatin1},
    {"ISO8859_2", 22, 22, ctLatin2},
    {"ISO8859_3", 23, -1, ctLatin3},
    {"ISO8859_4", 34, -1, ctLatin4},
    {"ISO8859_5", 35, -1, ctIso8859_5},
    {"ISO8859_6", 36, -1, ctIso8859_6},
    {"ISO8859_7", 37, -1, ctGreek},
    {"ISO8859_8", 38, -1, ctHebrew},
    {"ISO8859_9", 39, -1, ctLatin9},
    {"ISO8859_13", 40, -1, ctLatin13},
    {"ISO8859_15", -1, 39, ctLatin15},
    {"KSC_5601", 44, 44, ctKSC5601},
    {"DOS852", 45, 45, ctCp852},
    {"DOS857", 46, 46, ctCp857},
    {"DOS861", 47, 47, ctIceland},
    {"DOS866", 48, -1, ctCp866},
    {"DOS869", 49, -1, ctCp869},
    {"CYRL", 50, 50, ctCp1251},
    {"WIN1250", 51, 51, ctCp1250},
    {"WIN1251", 52, 52, ctCp1251},
    {"WIN1252", 53, 53, ctCp1252},
    {"WIN1253", 54, 54, ctCp1253},
    {"WIN1254", 55, 55, ctCp1254},
    {"BIG_5", 56, 56, ctBig5},
    {"GB_2312", 57, 57, ctGB2312},
    {"WIN1255", 58, -1, ctCp1255},
    {"WIN1256", 59, -1, ctCp1256},
    {"WIN1257", 60, -1, ctCp1257},
    {"UNICODE_LE", -1, 64, ctUtf8},
    {"KOI8R", 63, 58, ctKoi8r},
    {"KOI8U", 64, -1, ctKoi8u},
    {"WIN1258", 65, -1, ctCp1258},
    {"DOS874", -1, -1, ctCp874},
    {"CP943C", 68, -1, ctCp943},
    {"GBK", 67, -1, ctGBK},
    {"TIS620", 66, -1, ctTIS620},
    {"GB18030", 69, -1, ctGB18030},
    {"BASE64", -1, 126, ctBase64},
};

// Builds the symbol text for encoding errors: the bytes C3 28 give "0xC328". Only the digits are
// uppercased, not the prefix.
QString hexBytes(const uint8_t* bytes, int count)
{
    QString text = QStringLiteral("0x");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// Reverse tables (UTF-16 value -> byte), built once per table.
const uint8_t* reverseTable(const char16_t* table)
{
    // The lock covers both the lookup and the building. Entries are never removed, so the returned
    // pointer stays valid after the lock is released.
    static std::mutex lock;
    static std::map<const char16_t*, std::unique_ptr<uint8_t[]>> tables;
    std::lock_guard<std::mutex> guard(lock);
    auto& entry = tables[table];
    if (!entry) {
        entry.reset(new uint8_t[65536]);
        // Values that no byte produces encode as "?".
        std::fill_n(entry.get(), 65536, uint8_t('?'));
        // When several bytes decode to the same value, the highest byte wins because later ones
        // overwrite earlier ones.
        for (int b = 0; b < 256; ++b) {
            const char16_t v = table[b];
            // 0 and U+FFFD mark unassigned bytes and must not claim an entry. Byte 0 is let
            // through so that U+0000 can be encoded.
            if (b == 0 || (v != 0 && v != 0xFFFD))
                entry[v] = uint8_t(b);
        }
    }
    return entry.get();
}

// Maps a byte to its position in kCp943Leads; -1 means the byte is a character by itself.
const std::array<int, 256>& cp943LeadIndex()
{
    static const auto index = [] {
        std::array<int, 256> i;
        i.fill(-1);
        for (int k = 0; k < kCp943LeadCount; ++k)
            i[kCp943Leads[k].lead] = k;
        return i;
    }();
    return index;
}

char16_t cp943Single(uint8_t b)
{
    // Half-width katakana lie in one run in both sets, so a fixed offset is enough: 0xB1 + 0xFEC0
    // = 0xFF71.
    if (b >= 0xA1 && b <= 0xDF)
        return char16_t(b + 0xFEC0);
    switch (b) {
    case 0x1C:
        return 0x007F;
    case 0x5C:
        return 0x00A5;
    case 0x7F:
        return 0x007E;
    default:
        return b;
    }
}

// CP943 encoding: per UTF-16 value a length (0-2) and up to two bytes.
const std::array<uint8_t, 3>* cp943EncodeTable()
{
    // Built on first use and then kept; initialization of a local static is thread-safe. Element 0
    // of each entry is the length, and 0 there means the value cannot be encoded, which keeps
    // U+0000 (length 1, byte 0) distinct from a missing entry.
    static const auto table = [] {
        auto t = std::make_unique<std::array<uint8_t, 3>[]>(65536);
        for (int i = 0; i < 65536; ++i)
            t[i] = {0, 0, 0};
        const auto& leads = cp943LeadIndex();
        // Single bytes are entered before pairs, so a value that has both forms gets the shorter
        // one.
        for (int b = 0; b < 256; ++b)
            if (leads[b] < 0) {
                const char16_t u = cp943Single(uint8_t(b));
                // The first byte found keeps the value: 0x7E and 0x7F both decode to U+007E, and
                // it encodes as 0x7E as long as 0x7E is not a lead byte.
                if (t[u][0] == 0)
                    t[u] = {1, uint8_t(b), 0};
            }
        for (int k = 0; k < kCp943LeadCount; ++k)
            for (int trail = 0; trail < 256; ++trail) {
                const char16_t u = kCp943Leads[k].trail[trail];
                // A trail value of 0 is an unassigned pair. Among duplicate pairs the one met
                // first is kept, so the order of kCp943Leads decides the encoding.
                if (u != 0 && t[u][0] == 0)
                    t[u] = {2, kCp943Leads[k].lead, uint8_t(trail)};
            }
        return t;
    }();
    return table.get();
}

void appendUtf8(const char16_t* text, qsizetype count, QByteArray& out)
{
    const qsizetype start = out.size();
    // Three bytes per unit is the worst case: a surrogate pair takes four bytes but uses two
    // units. The pointer is taken after the resize because resizing may move the buffer.
    out.resize(start + count * 3);
    char* o = out.data() + start;
    for (qsizetype i = 0; i < count; ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only a high surrogate directly followed by a low one forms a character; a surrogate
            // standing alone is written as "?".
            if (c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F
                // 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
                *o++ = char(0xF0 | (c >> 18));
                *o++ = char(0x80 | ((c >> 12) & 0x3F));
                *o++ = char(0x80 | ((c >> 6) & 0x3F));
                *o++ = char(0x80 | (c & 0x3F));
            } else {
                *o++ = '?';
            }
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    // Cuts off the part of the worst-case reservation that was not used.
    out.resize(o - out.constData());
}

// Writes exactly one byte per UTF-16 unit, so the final size is known beforehand. A surrogate pair
// is looked up as two separate units and gives two bytes.
void appendTable(const char16_t* text, qsizetype count, const uint8_t* reverse, QByteArray& out)
{
    const qsizetype start = out.size();
    out.resize(start + count);
    uint8_t* o = reinterpret_cast<uint8_t*>(out.data()) + start;
    for (qsizetype i = 0; i < count; ++i)
        o[i] = reverse[text[i]];
}

// Encodes through iconv; characters it cannot encode become "?". False when the
// converter is missing.
bool appendIconv(const char16_t* text, qsizetype count, const char* name, QByteArray& out)
{
    // Opened for each call, so no conversion state is shared between threads or texts. On failure
    // nothing has been appended yet, and the caller can try another encoder on the same output.
    iconv_t cd = iconv_open(name, kUtf16Native);
    if (cd == iconv_t(-1))
        return false;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text));
    size_t inLeft = size_t(count) * 2;
    // The position is kept as an offset, not a pointer, because each resize below may move the
    // buffer.
    qsizetype used = out.size();
    out.resize(used + count * 4 + 16);
    while (inLeft > 0) {
        char* o = out.data() + used;
        size_t outLeft = size_t(out.size() - used);
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        // iconv moves its pointers even when it reports an error, so output written before the
        // error must be counted first.
        used = o - out.constData();
        if (r != size_t(-1))
            break;
        // The output is full. The input pointer already stands at the first unconverted character,
        // so the loop resumes there with a larger buffer.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: one character without a code.
        const char16_t c = *reinterpret_cast<const char16_t*>(in);
        // A surrogate pair is skipped whole and gives a single "?". The inLeft test keeps a high
        // surrogate at the very end from being counted as four bytes.
        const size_t skip = (c >= 0xD800 && c <= 0xDBFF && inLeft >= 4) ? 4 : 2;
        in += std::min(skip, inLeft);
        inLeft -= std::min(skip, inLeft);
        if (out.size() - used < 1)
            out.resize(out.size() * 2);
        out[used++] = '?';
    }
    char* o = out.data() + used;
    size_t outLeft = size_t(out.size() - used);
    // A call without input makes iconv write whatever bytes a stateful encoding needs to return to
    // its initial state.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    used = o - out.constData();
    out.resize(used);
    iconv_close(cd);
    return true;
}

// Tries UTF-8, then the built-in tables, then iconv.
void appendCodePage(const char16_t* text, qsizetype count, int codePage, QByteArray& out)
{
    if (codePage == 65001) {
        appendUtf8(text, count, out);
    } else if (const char16_t* table = codePageTable(codePage)) {
        appendTable(text, count, reverseTable(table), out);
    } else if (const char* name = codePageIconvName(codePage);
               !(name && appendIconv(text, count, name, out))) {
        // Reached for a page that is unknown or whose converter is missing. appendIconv adds
        // nothing when it returns false, so the text is not written twice.
        appendUtf8(text, count, out);
    }
}

} // namespace

// The symbol is either hex bytes from hexBytes or the offending byte shown as a character,
// depending on which decoder throws.
ECharsetEncodingError::ECharsetEncodingError(const QString& symbol)
    : EConversionError(QStringLiteral("Can't convert symbol ") + symbol)
{
}

int GetSystemCodePage()
{
    // Relaxed order is enough because the number stands alone and no other data is published with
    // it.
    return gSystemCodePage.load(std::memory_order_relaxed);
}

void SetSystemCodePage(int codePage)
{
    gSystemCodePage.store(codePage, std::memory_order_relaxed);
}

TCharsetType CodePageCharsetType(int codePage)
{
    // The search below would stop at the latin1 row, which also carries page 1252 and comes
    // earlier.
    if (codePage == 1252)
        return ctCp1252;
    // Finds single-byte types only, so 65001 or 932 gives ctUndefined. For a page used by several
    // rows the first wins: 1254 gives the latin5 row.
    for (int t = 0; t < CharsetTypeCount; ++t) {
        const TypeInfo& info = typeInfo(TCharsetType(t));
        if (info.codePage == codePage && !info.multiByte && info.table)
            return TCharsetType(t);
    }
    return ctUndefined;
}

// Gives a single-byte page in every case: when the system page is UTF-8 or a double-byte page, the
// answer is 1252.
int GetAnsiCodePage()
{
    const int cp = GetSystemCodePage();
    return CodePageCharsetType(cp) != ctUndefined ? cp : 1252;
}

int GetOemCodePage(int ansiCodePage)
{
    struct TPagePair {
        int Ansi, Oem;
    };
    static const TPagePair pairs[] = {{1250, 852}, {1251, 866}, {1252, 850}, {1253, 737},
                                      {1254, 857}, {1255, 862}, {1256, 864}, {1257, 775}};
    for (const TPagePair& pair : pairs)
        if (pair.Ansi == ansiCodePage)
            return pair.Oem;
    // Pages without a partner in the list, including the multi-byte ones, get 437.
    return 437;
}

QString GetCharsetTypeCaption(TCharsetType type)
{
    return QString::fromLatin1(typeInfo(type).caption);
}

TCharsetType CharsetTypeFromCaption(const QString& text)
{
    // Captions serve as keys here, so rewording one in the typeInfo table also changes which text
    // is recognized. Case is ignored, but spaces and punctuation must match.
    for (int t = 0; t < CharsetTypeCount; ++t)
        if (text.compare(QLatin1String(typeInfo(TCharsetType(t)).caption), Qt::CaseInsensitive) ==
            0)
            return TCharsetType(t);
    return ctUndefined;
}

int GetCharsetTypeCodePage(TCharsetType type)
{
    return typeInfo(type).codePage;
}

// Unlike CodePageCharsetType this also finds multi-byte types, so 65001 gives the UTF-8 type. It
// has no exception for 1252, which gives the latin1 row.
TCharsetType GetSystemCharsetType()
{
    const int cp = GetSystemCodePage();
    for (int t = 0; t < CharsetTypeCount; ++t)
        if (typeInfo(TCharsetType(t)).codePage == cp)
            return TCharsetType(t);
    return ctUndefined;
}

bool IsMultiByteCharsetType(TCharsetType type)
{
    return typeInfo(type).multiByte;
}

QString GetIBCharsetName(TIBCharset charset)
{
    return charset < IBCharsetCount ? QString::fromLatin1(kCharsetNames[charset].name) : QString();
}

TIBCharset IBCharsetFromName(const QString& name)
{
    // "UNICODE" is an accepted alias that has no row in the table.
    if (name.compare(QLatin1String("UNICODE"), Qt::CaseInsensitive) == 0)
        return ibcsUTF8;
    const QString trimmed = name.trimmed();
    for (int i = 0; i < IBCharsetCount; ++i)
        if (trimmed.compare(QLatin1String(kCharsetNames[i].name), Qt::CaseInsensitive) == 0)
            return TIBCharset(i);
    return ibcsNONE;
}

// Row ids are tried first; the extra InterBase ids are looked at only when no row matches. An id
// that is still unknown gives ibcsNONE.
TIBCharset IBCharsetFromServerId(int id, bool firebird)
{
    // Without this test an id of -1 would match the first row that has no id for the server.
    if (id >= 0)
        for (int i = 0; i < IBCharsetCount; ++i)
            if ((firebird ? kCharsetNames[i].firebirdId : kCharsetNames[i].interbaseId) == id)
                return TIBCharset(i);
    if (!firebird) {
        if (id == 48 || id == 49)
            return ibcsKOI8R;
        if (id == 60 || id == 65)
            return ibcsUTF8;
    }
    return ibcsNONE;
}

// Returns -1 both for an ordinal out of range and for a set the server does not have, so callers
// must check before sending the id. UTF8 gives 4 for Firebird and 59 for InterBase.
int IBCharsetToServerId(TIBCharset charset, bool firebird)
{
    if (charset >= IBCharsetCount)
        return -1;
    return firebird ? kCharsetNames[charset].firebirdId : kCharsetNames[charset].interbaseId;
}

TCharsetType IBCharsetToCharsetType(TIBCharset charset)
{
    return charset < IBCharsetCount ? kCharsetNames[charset].type : ctUndefined;
}

TIBCharset CharsetTypeToIBCharset(TCharsetType type)
{
    // UTF-8 and 1251 are answered here because the search below would stop at the earlier rows
    // UNICODE_FSS and CYRL.
    switch (normalized(type)) {
    case ctUtf8:
        return ibcsUTF8;
    case ctCp1251:
        return ibcsWIN1251;
    case ctUndefined:
        return ibcsNONE;
    default:
        break;
    }
    // Types that no row uses, such as ctUnicode or ctUtf32, end as ibcsNONE.
    for (int i = 0; i < IBCharsetCount; ++i)
        if (kCharsetNames[i].type == normalized(type))
            return TIBCharset(i);
    return ibcsNONE;
}

QList<TCharsetCaptionItem> FillCharsetCaptionList(bool sorted)
{
    QList<TCharsetCaptionItem> list;
    for (int i = 0; i < IBCharsetCount; ++i) {
        const auto ordinal = TIBCharset(i);
        // These three have the same type as UTF8 and would repeat its caption in the list.
        if (ordinal == ibcsUNICODE_FSS || ordinal == ibcsUNICODE_BE || ordinal == ibcsUNICODE_LE)
            continue;
        const QString caption = GetCharsetTypeCaption(kCharsetNames[i].type);
        if (!caption.isEmpty())
            list.append({caption, ordinal});
    }
    // The sort is stable, so entries with equal captions, such as CYRL and WIN1251, keep their
    // table order.
    if (sorted)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
        });
    return list;
}

// Appends to out and leaves its earlier content alone, so text can be encoded piece by piece. A
// surrogate pair must not be split between two calls, since each half would then be encoded as a
// lone surrogate.
void EncodeTextTo(const char16_t* text, qsizetype count, TCharsetType type, QByteArray& out)
{
    if (count <= 0)
        return;
    type = normalized(type);
    switch (type) {
    // These types name no encoding of their own here and use the system code page.
    case ctUndefined:
    case ctAscii:
    case ctBase64:
        appendCodePage(text, count, GetSystemCodePage(), out);
        return;
    case ctUtf8:
        appendUtf8(text, count, out);
        return;
    case ctUnicode:
    case ctUtf16: {
        // The bytes are little-endian whatever the byte order of the machine. Units are copied as
        // they are, so lone surrogates pass through unchanged.
        const qsizetype start = out.size();
        out.resize(start + count * 2);
        uchar* o = reinterpret_cast<uchar*>(out.data()) + start;
        for (qsizetype i = 0; i < count; ++i)
            qToLittleEndian<quint16>(text[i], o + 2 * i);
        return;
    }
    case ctUtf32: {
        for (qsizetype i = 0; i < count; ++i) {
            uint32_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                // A surrogate by itself is not a valid UTF-32 value.
                c = '?';
            }
            uchar b[4];
            qToLittleEndian<quint32>(c, b);
            out.append(reinterpret_cast<const char*>(b), 4);
        }
        return;
    }
    case ctCp943: {
        const auto* table = cp943EncodeTable();
        for (qsizetype i = 0; i < count; ++i) {
            // The entry holds the length followed by the bytes, so one append serves both single
            // bytes and pairs.
            const auto& e = table[text[i]];
            if (e[0] == 0)
                out.append('?');
            else
                out.append(reinterpret_cast<const char*>(&e[1]), e[0]);
        }
        return;
    }
    default:
        break;
    }
    // The multi-byte types come here. If iconv lacks the converter, the code goes on to the
    // single-byte table from typeInfo, where characters outside it become "?".
    if (const char* name = charset_detail::IconvNameOf(type))
        if (appendIconv(text, count, name, out))
            return;
    appendTable(text, count, reverseTable(typeInfo(type).table), out);
}

QByteArray EncodeText(const QString& text, TCharsetType type)
{
    QByteArray out;
    EncodeTextTo(reinterpret_cast<const char16_t*>(text.constData()), text.size(), type, out);
    return out;
}

// Throws for types converted without a table, such as the Unicode types, ctCp943 and ctBase64.
// TTextDecoder::Decode relies on that exception.
const char16_t* GetCharsetTable(TCharsetType type)
{
    const char16_t* table = typeInfo(type).table;
    if (!table)
        throw Exception(QStringLiteral("Code page is not defined"));
    return table;
}

void WriteCharsetBOM(QIODevice* stream, TCharsetType type)
{
    if (!stream)
        return;
    // A byte order mark only counts at the very start, so a stream that already has content is
    // refused.
    if (stream->size() != 0)
        throw Exception(QStringLiteral("Stream size is not equal zero"));
    switch (normalized(type)) {
    // ctUndefined gets the UTF-16 little-endian mark, in line with TTextDecoder, which treats that
    // type as UTF-16.
    case ctUndefined:
    case ctUnicode:
        stream->write("\xFF\xFE", 2);
        break;
    case ctUtf8:
        stream->write("\xEF\xBB\xBF", 3);
        break;
    default:
        break;
    }
}

// Steps by the high four bits of each lead byte without checking the bytes that follow: C3 A9 has
// nibble C, moves two bytes and counts one. A stray continuation byte counts as one, and so does a
// sequence cut off at the end.
int Utf8CharCount(const char* bytes, int length)
{
    int count = 0;
    int i = 0;
    while (i < length) {
        const uint8_t nibble = uint8_t(bytes[i]) >> 4;
        i += nibble <= 0xB ? 1 : nibble <= 0xD ? 2 : nibble == 0xE ? 3 : 4;
        ++count;
    }
    return count;
}

// The output must have room for length units, which is enough because no byte gives more than one
// unit. Bytes of an unfinished last sequence are not decoded but counted in tail; this is not an
// error even when strict is set.
qsizetype DecodeUtf8(const char* data, qsizetype length, char16_t* out, bool strict,
                     qsizetype* tail)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    const auto* end = p + length;
    char16_t* o = out;
    if (tail)
        *tail = 0;
    while (p < end) {
        // Runs of 7-bit text, eight bytes at a time.
        while (end - p >= 8) {
            // Copied with memcpy because p may not be aligned for a 64-bit read.
            uint64_t word;
            std::memcpy(&word, p, 8);
            // A set high bit in any of the eight bytes means text that is not 7-bit; the code
            // below then takes one character before the fast loop is tried again.
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                o[k] = p[k];
            o += 8;
            p += 8;
        }
        if (p >= end)
            break;
        const uint8_t lead = *p;
        if (lead < 0x80) {
            *o++ = lead;
            ++p;
            continue;
        }
        int need;
        uint32_t code;
        uint32_t minimum;
        // C0 and C1 are left out because they could only start overlong forms, and leads above F4
        // would exceed U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            need = -1, code = 0, minimum = 0;
        }
        int bad = need < 0 ? 1 : 0; // bytes of an invalid sequence, 0 while valid
        int have = 0;
        if (!bad) {
            for (have = 0; have < need; ++have) {
                if (p + 1 + have >= end)
                    break;
                const uint8_t c = p[1 + have];
                if ((c & 0xC0) != 0x80) {
                    // Counts the lead, the good continuation bytes and the offending one, for the
                    // error text only: C3 28 fails at have = 0, giving 2.
                    bad = have + 2;
                    break;
                }
                // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
                code = (code << 6) | (c & 0x3F);
            }
            if (!bad && have < need) {
                // Incomplete at the end of the data: left as the undecoded tail.
                if (tail)
                    *tail = end - p;
                break;
            }
            // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values past the Unicode
            // range and encoded surrogates such as ED A0 80.
            if (!bad && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
                bad = need + 1;
        }
        if (bad) {
            if (strict)
                throw ECharsetEncodingError(hexBytes(p, bad));
            *o++ = u'?';
            // Only the lead is skipped, so the bytes after it are examined again: C3 28 gives "?("
            // and the valid "(" is not lost.
            ++p;
            continue;
        }
        if (code >= 0x10000) {
            // The reduced value has 20 bits, ten for each surrogate.
            code -= 0x10000;
            *o++ = char16_t(0xD800 + (code >> 10));
            *o++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *o++ = char16_t(code);
        }
        p += need + 1;
    }
    return o - out;
}

QString DecodeUtf8(const QByteArray& text, bool strict, int* tail)
{
    // One unit per input byte is the upper limit; the string is cut to the real count after
    // decoding.
    QString result(text.size(), Qt::Uninitialized);
    qsizetype rest = 0;
    const qsizetype n = DecodeUtf8(text.constData(), text.size(),
                                   reinterpret_cast<char16_t*>(result.data()), strict, &rest);
    result.truncate(n);
    if (tail)
        *tail = int(rest);
    return result;
}

// Needs room for length units, as DecodeUtf8 does. The tail is 0 or 1, since only a lead byte at
// the very end can be left over.
qsizetype DecodeCp943(const char* data, qsizetype length, char16_t* out, bool strict,
                      qsizetype* tail)
{
    const auto& leads = cp943LeadIndex();
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    const auto* end = p + length;
    char16_t* o = out;
    if (tail)
        *tail = 0;
    while (p < end) {
        const int lead = leads[*p];
        if (lead < 0) {
            *o++ = cp943Single(*p++);
            continue;
        }
        if (p + 1 >= end) {
            if (tail)
                *tail = 1;
            break;
        }
        const char16_t v = kCp943Leads[lead].trail[p[1]];
        // An unassigned pair is consumed whole and gives one "?", unlike DecodeUtf8, which skips a
        // single byte.
        if (v == 0) {
            if (strict)
                throw ECharsetEncodingError(hexBytes(p, 2));
            *o++ = u'?';
        } else {
            *o++ = v;
        }
        p += 2;
    }
    return o - out;
}

QString DecodeCp943(const QByteArray& text, bool strict, int* tail)
{
    QString result(text.size(), Qt::Uninitialized);
    qsizetype rest = 0;
    const qsizetype n = DecodeCp943(text.constData(), text.size(),
                                    reinterpret_cast<char16_t*>(result.data()), strict, &rest);
    result.truncate(n);
    if (tail)
        *tail = int(rest);
    return result;
}

namespace charset_detail {

// EncodeTextTo and the TTextDecoder constructor both choose iconv by this result, so a type added
// here changes both directions.
const char* IconvNameOf(TCharsetType type)
{
    switch (normalized(type)) {
    case ctBig5:
        return "CP950";
    case ctKSC5601:
        return "CP949";
    case ctEUC:
        return "EUC-JP";
    case ctGB2312:
    case ctGBK:
        return "CP936";
    case ctGB18030:
        return "GB18030";
    case ctSJIS_0208:
        return "CP932";
    default:
        return nullptr;
    }
}

TTextDecoder::TTextDecoder(TCharsetType type) : FType(normalized(type))
{
    // Resolved once here, so FType holds the real type from now on. With the default system page
    // this means UTF-8.
    if (FType == ctAscii)
        FType = GetSystemCharsetType();
    const int cp = GetCharsetTypeCodePage(FType);
    switch (FType) {
    case ctUndefined:
    case ctUnicode:
    case ctUtf16:
        FKind = TDecodeKind::Utf16;
        return;
    case ctUtf8:
        FKind = TDecodeKind::Utf8;
        return;
    case ctUtf32:
        FKind = TDecodeKind::Utf32;
        return;
    case ctCp943:
        FKind = TDecodeKind::Cp943;
        return;
    case ctBase64:
        FKind = TDecodeKind::NoTable;
        return;
    default:
        break;
    }
    if (const char* name = IconvNameOf(FType)) {
        // If the converter is missing, control falls through to the table setup, and the type is
        // then decoded one byte at a time.
        iconv_t cd = iconv_open(kUtf16Native, name);
        if (cd != iconv_t(-1)) {
            FIconv = cd;
            FKind = TDecodeKind::Iconv;
            return;
        }
    }
    // The code page's table takes precedence over the type's own: ctLatin1 has page 1252 and so
    // decodes through kCp1252. Types with page -1, such as armscii8, use their own table.
    FTable = codePageTable(cp);
    if (!FTable)
        FTable = typeInfo(FType).table;
    FKind = TDecodeKind::Table;
    // Prepares both answers per byte, so lenient decoding is a plain lookup and only strict
    // decoding reads FInvalid.
    for (int b = 0; b < 256; ++b) {
        const char16_t v = FTable[b];
        const bool valid = b == 0 || (v != 0 && v != 0xFFFD);
        FDecoded[b] = valid ? v : u'?';
        FInvalid[b] = !valid;
    }
}

TTextDecoder::~TTextDecoder()
{
    // Only the iconv kind opens a handle. The class cannot be copied, so no other object closes
    // the same one.
    if (FIconv)
        iconv_close(iconv_t(FIconv));
}

// A return of 0 with consumed 0 means more bytes or more room are needed. Give it at least two
// units of room: with one, a character that needs a surrogate pair can never be passed.
qsizetype TTextDecoder::Decode(const char* data, qsizetype length, char16_t* out,
                               qsizetype maxUnits, bool strict, qsizetype* consumed)
{
    *consumed = 0;
    if (length <= 0 || maxUnits <= 0)
        return 0;
    switch (FKind) {
    case TDecodeKind::Table:
        return DecodeTable(reinterpret_cast<const uint8_t*>(data), length, out, maxUnits, strict,
                           consumed);
    case TDecodeKind::Iconv:
        return DecodeIconv(data, length, out, maxUnits, strict, consumed);
    case TDecodeKind::NoTable:
        // Called for its exception: this kind is used for ctBase64, which has no table.
        GetCharsetTable(FType);
        return 0;
    case TDecodeKind::Utf16:
        return 0;
    case TDecodeKind::Utf8: {
        // A byte gives at most one unit, so maxUnits bytes never overflow the output.
        const qsizetype take = std::min(length, maxUnits);
        qsizetype tail = 0;
        // With C3 A9 and maxUnits 1, take is 1, so the lead becomes the tail and n is 0. The step
        // below then decodes both bytes into the one free unit.
        qsizetype n = DecodeUtf8(data, take, out, strict, &tail);
        qsizetype used = take - tail;
        if (tail > 0 && take < length) {
            // The limit cut a sequence: decode that one sequence when its units fit.
            const uint8_t lead = uint8_t(data[used]);
            // The lead tells the length of the sequence, limited to the bytes that are really
            // there.
            const qsizetype sequence = std::min<qsizetype>(
                lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2, length - used);
            // Each of the sequence's bytes may decode to a unit of its own.
            char16_t one[4];
            qsizetype rest = 0;
            const qsizetype k = DecodeUtf8(data + used, sequence, one, strict, &rest);
            // A valid character never starts with "?"; an invalid lead decodes to one "?"
            // and only that byte is consumed, as in DecodeUtf8.
            const bool invalid = k > 0 && one[0] == u'?';
            // A nonzero rest means the data itself ends inside the sequence, so nothing is taken
            // and the bytes wait for the next call.
            const qsizetype units = invalid ? 1 : rest == 0 ? k : 0;
            // A four-byte character gives two units; if only one is free, it stays unconsumed.
            if (units > 0 && n + units <= maxUnits) {
                std::copy(one, one + units, out + n);
                n += units;
                used += invalid ? 1 : sequence;
            }
        }
        *consumed = used;
        return n;
    }
    case TDecodeKind::Cp943: {
        const qsizetype take = std::min(length, maxUnits);
        qsizetype tail = 0;
        qsizetype n = DecodeCp943(data, take, out, strict, &tail);
        qsizetype used = take - tail;
        if (tail && take < length) {
            // The pair was cut by the limit, not by the data.
            if (n < maxUnits) {
                // One unit is free because the cut lead byte produced none. With a single byte, a
                // pair and maxUnits 2, the first pass gives one unit and this call the second.
                n += DecodeCp943(data + used, 2, out + n, strict, &tail);
                used += 2;
            }
        }
        *consumed = used;
        return n;
    }
    case TDecodeKind::Utf32: {
        auto* p = reinterpret_cast<const uint8_t*>(data);
        qsizetype i = 0;
        qsizetype n = 0;
        // One to three bytes left at the end are not consumed, so the caller can pass them again
        // with the rest of the value.
        while (i + 4 <= length && n < maxUnits) {
            const uint32_t c = qFromLittleEndian<quint32>(p + i);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                // Checked before writing, so a surrogate pair is never split between two calls.
                if (n + 2 > maxUnits)
                    break;
                // 0x1F600 - 0x10000 = 0xF600, which splits into D83D and DE00.
                out[n++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                out[n++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                // The error shows the four bytes in stream order, not as a number.
                if (strict)
                    throw ECharsetEncodingError(hexBytes(p + i, 4));
                out[n++] = u'?';
            } else {
                out[n++] = char16_t(c);
            }
            i += 4;
        }
        *consumed = i;
        return n;
    }
    }
    return 0;
}

qsizetype TTextDecoder::DecodeTable(const uint8_t* data, qsizetype length, char16_t* out,
                                    qsizetype maxUnits, bool strict, qsizetype* consumed)
{
    // One byte gives exactly one unit, so the same count limits input and output.
    const qsizetype n = std::min(length, maxUnits);
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        if (strict && FInvalid[b])
            throw ECharsetEncodingError(QString(QChar(b)));
        out[i] = FDecoded[b];
    }
    *consumed = n;
    return n;
}

qsizetype TTextDecoder::DecodeIconv(const char* data, qsizetype length, char16_t* out,
                                    qsizetype maxUnits, bool strict, qsizetype* consumed)
{
    // The handle is reused by later calls and keeps its conversion state, which is why a decoder
    // must not be shared between threads at the same time.
    iconv_t cd = iconv_t(FIconv);
    char* in = const_cast<char*>(data);
    size_t inLeft = size_t(length);
    char* o = reinterpret_cast<char*>(out);
    size_t outLeft = size_t(maxUnits) * 2;
    while (inLeft > 0 && outLeft > 0) {
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        // Success, a full output and a sequence cut off at the end of the data all stop here.
        // iconv leaves the input pointer before anything unconverted, so the next call can resume
        // there.
        if (r != size_t(-1) || errno == E2BIG || errno == EINVAL)
            break;
        // EILSEQ: a byte without a character; its "?" needs room like any other unit.
        if (strict)
            throw ECharsetEncodingError(QString(QChar(uint8_t(*in))));
        if (outLeft < 2)
            break;
        *reinterpret_cast<char16_t*>(o) = u'?';
        o += 2;
        outLeft -= 2;
        // Skips one byte only, and conversion starts again at the next one, which may begin a
        // valid character.
        ++in;
        --inLeft;
    }
    *consumed = in - data;
    // iconv counts in bytes, so the distance is halved to give UTF-16 units.
    return (o - reinterpret_cast<char*>(out)) / 2;
}

} // namespace charset_detail

} // namespace harlock
