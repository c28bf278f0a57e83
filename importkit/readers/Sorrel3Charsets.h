#pragma once

#include "foundation/charsets/Charsets.h"

#include <QObject>
#include <QString>

namespace harlock {

// The encodings of text sources; their ordinals are stored in configurations.
struct TSlCharsetEnums {
    Q_GADGET
public:
    enum TSlCharsetType : int {
        ctWinDefined,
        ctLatin1,
        ctArmscii8,
        ctAscii,
        ctCp850,
        ctCp852,
        ctCp866,
        ctCp1250,
        ctCp1251,
        ctCp1256,
        ctCp1257,
        ctDec8,
        ctGeostd8,
        ctGreek,
        ctHebrew,
        ctHp8,
        ctKeybcs2,
        ctKoi8r,
        ctKoi8u,
        ctLatin2,
        ctLatin5,
        ctLatin7,
        ctMacce,
        ctMacroman,
        ctSwe7,
        ctUtf8,
        ctUtf16,
        ctUtf32,
        ctLatin3,
        ctLatin4,
        ctLatin6,
        ctLatin8,
        ctIso8859_5,
        ctIso8859_6,
        ctCp1026,
        ctCp1254,
        ctCp1255,
        ctCp1258,
        ctCp437,
        ctCp500,
        ctCp737,
        ctCp855,
        ctCp856,
        ctCp857,
        ctCp860,
        ctCp862,
        ctCp863,
        ctCp864,
        ctCp865,
        ctCp869,
        ctCp874,
        ctCp875,
        ctIceland,
        ctBig5,
        ctKSC5601,
        ctEUC,
        ctGB2312,
        ctSJIS_0208,
        ctLatin9,
        ctLatin13,
        ctLatin15,
        ctCp1252,
        ctCp1253,
        ctCp775,
        ctCp858,
        ctCp943,
        ctTIS620,
        ctGBK,
    };
    Q_ENUM(TSlCharsetType)
};
using TSlCharsetType = TSlCharsetEnums::TSlCharsetType;
constexpr int SlCharsetTypeCount = TSlCharsetEnums::ctGBK + 1;

bool IsSlCharsetType(int ordinal);
// The name users pick the encoding by.
QString SlCharsetDisplayName(TSlCharsetType type);
// The encoding's code page (ctWinDefined: the SystemCodePage setting); -1 for the 8-bit
// sets that have no Windows page.
int CodePageOf(TSlCharsetType type);
// The first encoding with that code page; ctWinDefined when none has it.
TSlCharsetType CharsetOfCodePage(int codePage);
// The program's decoder of the encoding, matched by name (ctWinDefined: the type of the
// SystemCodePage setting, UTF-8 for 65001).
TCharsetType SlCharsetToCharsetType(TSlCharsetType type);

} // namespace harlock
