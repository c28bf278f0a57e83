/*
 * Declares, but does not define, the tables that turn a byte, or a lead and trail byte, into
 * UTF-16.
 */
#pragma once

// Conversion tables generated from glibc's iconv (tools/gencharsets). Internal to the
// character-set units.

namespace harlock::charset_tables {

extern const char16_t kIso8859_1[256], kArmscii8[256], kCp850[256], kCp852[256], kCp866[256],
    kCp1250[256], kCp1251[256], kCp1256[256], kCp1257[256], kDec8[256], kGeostd8[256],
    kIso8859_7[256], kIso8859_8[256], kHp8[256], kKoi8r[256], kKoi8u[256], kIso8859_2[256],
    kIso8859_9[256], kIso8859_13[256], kMacce[256], kMacroman[256], kIso8859_3[256],
    kIso8859_4[256], kIso8859_10[256], kIso8859_14[256], kIso8859_5[256], kIso8859_6[256],
    kCp1026[256], kCp1254[256], kCp1255[256], kCp1258[256], kCp437[256], kCp500[256], kCp737[256],
    kCp855[256], kCp856[256], kCp857[256], kCp860[256], kCp862[256], kCp863[256], kCp864[256],
    kCp865[256], kCp869[256], kCp874[256], kCp875[256], kCp871[256], kIso8859_15[256], kCp1252[256],
    kCp1253[256], kCp775[256], kCp858[256], kSwe7[256], kKeybcs2[256];

// One lead byte with the UTF-16 value of each trail byte; a value of 0 means the pair has no
// character.
struct Cp943Lead {
    unsigned char lead;
    char16_t trail[256];
};
// Declared without a size, so every loop over it needs kCp943LeadCount as its bound.
extern const Cp943Lead kCp943Leads[];
extern const int kCp943LeadCount;

} // namespace harlock::charset_tables
