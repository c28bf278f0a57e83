/*
 * Translates between the encodings a user can pick, Windows code pages and the program's decoder
 * types. One constant table, indexed by the ordinal of TSlCharsetType, answers the lookups by
 * encoding, and a linear search through it answers those by code page. Entry 0 holds no fixed
 * page: functions that meet ctWinDefined ask the system setting at each call, so their answer
 * follows a change of it. Ordinals out of range give an empty name, -1 or ctUndefined instead of
 * reading past the table.
 */
#include "importkit/readers/Sorrel3Charsets.h"

namespace harlock {

namespace {

// One row per encoding. The row's place is its key, so a new encoding needs its row at the same
// position as its enum value; a row out of place would give a wrong name and decoder without any
// error.
struct TSlCharsetInfo {
    TCharsetType Type;
    // -1 where the encoding has no Windows page; 0 only in the row of ctWinDefined, where
    // CodePageOf does not use it.
    int CodePage;
    const char* DisplayName;
};

// By ordinal. The sets of foundation share the names; ctWinDefined is resolved at use.
// ctLatin2, ctLatin5 and ctEUC follow their display names (ISO 8859-2, ISO 8859-9, EUC-JP).
constexpr TSlCharsetInfo kCharsets[SlCharsetTypeCount] = {
    {ctUndefined, 0, "Windows default"},
    {harlock::ctLatin1, 1252, "latin1 (ISO 8859-1 West European)"},
    {harlock::ctArmscii8, -1, "armscii8 (ARMSCII-8 Armenian)"},
    {harlock::ctAscii, 20127, "ascii (US ASCII)"},
    {harlock::ctCp850, 850, "cp850 (DOS West European)"},
    {harlock::ctCp852, 852, "cp852 (DOS Central European)"},
    {harlock::ctCp866, 866, "cp866 (DOS Russian)"},
    {harlock::ctCp1250, 1250, "cp1250 (Windows Central European)"},
    {harlock::ctCp1251, 1251, "cp1251 (Windows Cyrillic)"},
    {harlock::ctCp1256, 1256, "cp1256 (Windows Arabic)"},
    {harlock::ctCp1257, 1257, "cp1257 (Windows Baltic)"},
    {harlock::ctDec8, -1, "dec8 (DEC West European)"},
    {harlock::ctGeostd8, -1, "geostd8 (GEOSTD8 Georgian)"},
    {harlock::ctGreek, 28597, "greek (ISO 8859-7 Greek)"},
    {harlock::ctHebrew, 28598, "hebrew (ISO 8859-8 Hebrew)"},
    {harlock::ctHp8, -1, "hp8 (HP West European)"},
    {harlock::ctKeybcs2, -1, "keybcs2 (DOS Kamenicky Czech-Slova)"},
    {harlock::ctKoi8r, 20866, "koi8r (KOI8-R Relcom Russian)"},
    {harlock::ctKoi8u, 21866, "koi8u (KOI8-U Ukrainian)"},
    {harlock::ctLatin2, 28592, "latin2 (ISO 8859-2 Central European"},
    {harlock::ctLatin5, 28599, "latin5 (ISO 8859-9 Turkish)"},
    {harlock::ctLatin7, -1, "latin7 ((ISO 8859-13 Baltic)"},
    {harlock::ctMacce, 10029, "macce (Mac Central European)"},
    {harlock::ctMacroman, 10000, "macroman (Mac West European)"},
    {harlock::ctSwe7, 20107, "swe7 (7bit Swedish)"},
    {harlock::ctUtf8, 65001, "Unicode (UTF-8)"},
    {harlock::ctUtf16, 1200, "Unicode (UTF-16)"},
    {harlock::ctUtf32, 12000, "Unicode (UTF-32)"},
    {harlock::ctLatin3, 28593, "latin3 (ISO 8859-3)"},
    {harlock::ctLatin4, -1, "latin4 (ISO 8859-4)"},
    {harlock::ctLatin6, -1, "latin6 (ISO 8859-10)"},
    {harlock::ctLatin8, -1, "latin8 (ISO 8859-14)"},
    {harlock::ctIso8859_5, 28595, "iso8859-5 (Cyrillic)"},
    {harlock::ctIso8859_6, 28596, "iso8859-6 (Arabic)"},
    {harlock::ctCp1026, 1026, "CCSID 1026 - EBCDIC Turkey Latin-5"},
    {harlock::ctCp1254, 1254, "Codepage 1254 - Windows Turkish"},
    {harlock::ctCp1255, 1255, "Codepage 1255 - Windows Hebrew"},
    {harlock::ctCp1258, 1258, "Codepage 1258 - Windows Vietnamese"},
    {harlock::ctCp437, 437, "Codepage 437 - US, Europe"},
    {harlock::ctCp500, 500, "CCSID 500 - EBCDIC Latin-1"},
    {harlock::ctCp737, 737, "Codepage 737 - WIN Greece"},
    {harlock::ctCp855, 855, "Codepage 855 - OS2 Cyrillic"},
    {harlock::ctCp856, 856, "Codepage 856 - Hebrew"},
    {harlock::ctCp857, 857, "Codepage 857 - OS2 Turkey"},
    {harlock::ctCp860, 860, "Codepage 860 - Portuguese"},
    {harlock::ctCp862, 862, "Codepage 862 - OS2 Hebrew"},
    {harlock::ctCp863, 863, "Codepage 863 - Canadian-French"},
    {harlock::ctCp864, 864, "Codepage 864 - OS2 Arabic"},
    {harlock::ctCp865, 865, "Codepage 865 - Norway, Denmark"},
    {harlock::ctCp869, 869, "Codepage 869 - OS2 Greece"},
    {harlock::ctCp874, 874, "Codepage 874 - OS2/AIX Thailand"},
    {harlock::ctCp875, 875, "CCSID 875 - EBCDIC Greece"},
    {harlock::ctIceland, 871, "CCSID 871 - EBCDIC Iceland"},
    {harlock::ctBig5, 950, "Big5"},
    {harlock::ctKSC5601, 949, "Korean (Unified Hangeul)"},
    {harlock::ctEUC, 20932, "EUC Japanese"},
    {harlock::ctGB2312, 936, "Simplified Chinese (Hong Kong, PRC)"},
    {harlock::ctSJIS_0208, 932, "Japanese"},
    {harlock::ctLatin9, 28599, "iso8859-9 (Turkish)"},
    {harlock::ctLatin13, 28594, "iso8859-4 (Baltic)"},
    {harlock::ctLatin15, -1, "latin15 (ISO 8859-15)"},
    {harlock::ctCp1252, 1252, "Codepage 1252 - Western Europe, Amerika"},
    {harlock::ctCp1253, 1253, "Codepage 1253 - Modern Greek"},
    {harlock::ctCp775, 775, "Codepage 775 - Baltic"},
    {harlock::ctCp858, 858, "Codepage 858 - Latin-1"},
    {harlock::ctCp943, 943, "Codepage 943 - Japanese"},
    {harlock::ctTIS620, 874, "Thai Industrial Standard 620-2533"},
    {harlock::ctGBK, 936, "Simplified Chinese Extension (PRC)"},
};

} // namespace

// The guard before each use of a caller's value as an index. The enum is based on int, so a number
// cast from a stored configuration can lie outside the table.
bool IsSlCharsetType(int ordinal)
{
    return ordinal >= 0 && ordinal < SlCharsetTypeCount;
}

QString SlCharsetDisplayName(TSlCharsetType type)
{
    return IsSlCharsetType(type) ? QString::fromLatin1(kCharsets[type].DisplayName) : QString();
}

int CodePageOf(TSlCharsetType type)
{
    if (type == TSlCharsetEnums::ctWinDefined)
        return GetSystemCodePage();
    return IsSlCharsetType(type) ? kCharsets[type].CodePage : -1;
}

TSlCharsetType CharsetOfCodePage(int codePage)
{
    // Starts at 1, as row 0 is no real encoding. Where rows share a page the earlier one wins:
    // 1252 gives ctLatin1, not ctCp1252, and 936 gives ctGB2312, not ctGBK. Moving rows would
    // change these answers.
    for (int i = 1; i < SlCharsetTypeCount; ++i)
        if (kCharsets[i].CodePage == codePage)
            return TSlCharsetType(i);
    return TSlCharsetEnums::ctWinDefined;
}

TCharsetType SlCharsetToCharsetType(TSlCharsetType type)
{
    // A named encoding takes its decoder straight from its row, even where its page is -1.
    if (type != TSlCharsetEnums::ctWinDefined)
        return IsSlCharsetType(type) ? kCharsets[type].Type : ctUndefined;
    const int page = GetSystemCodePage();
    if (page == 65001)
        return harlock::ctUtf8;
    // The decoder known by number goes first; the table is searched only when there is none, and
    // 932 would then give ctSJIS_0208.
    const TCharsetType single = CodePageCharsetType(page);
    if (single != ctUndefined)
        return single;
    const TSlCharsetType named = CharsetOfCodePage(page);
    // A page found in neither place falls back to the decoder of the ANSI page.
    return named == TSlCharsetEnums::ctWinDefined ? CodePageCharsetType(GetAnsiCodePage())
                                                  : kCharsets[named].Type;
}

} // namespace harlock
