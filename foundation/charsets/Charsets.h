#pragma once

#include "foundation/util/SysErrors.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class QIODevice;

namespace harlock {

// Text encodings that files and editors are read and written in. Stored by caption.
enum TCharsetType : uint8_t {
    ctUndefined,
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
    ctUnicode,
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
    ctGB18030,
    ctBase64
};
constexpr int CharsetTypeCount = ctBase64 + 1;

// InterBase/Firebird character-set names (the character-set ordinal).
enum TIBCharset : uint8_t {
    ibcsNONE,
    ibcsOCTETS,
    ibcsASCII,
    ibcsUNICODE_FSS,
    ibcsUTF8,
    ibcsSJIS_0208,
    ibcsEUCJ_0208,
    ibcsUNICODE_BE,
    ibcsDOS737,
    ibcsDOS437,
    ibcsDOS850,
    ibcsDOS865,
    ibcsDOS860,
    ibcsDOS863,
    ibcsDOS775,
    ibcsDOS858,
    ibcsDOS862,
    ibcsDOS864,
    ibcsNEXT,
    ibcsISO8859_1,
    ibcsISO8859_2,
    ibcsISO8859_3,
    ibcsISO8859_4,
    ibcsISO8859_5,
    ibcsISO8859_6,
    ibcsISO8859_7,
    ibcsISO8859_8,
    ibcsISO8859_9,
    ibcsISO8859_13,
    ibcsISO8859_15,
    ibcsKSC_5601,
    ibcsDOS852,
    ibcsDOS857,
    ibcsDOS861,
    ibcsDOS866,
    ibcsDOS869,
    ibcsCYRL,
    ibcsWIN1250,
    ibcsWIN1251,
    ibcsWIN1252,
    ibcsWIN1253,
    ibcsWIN1254,
    ibcsBIG_5,
    ibcsGB_2312,
    ibcsWIN1255,
    ibcsWIN1256,
    ibcsWIN1257,
    ibcsUNICODE_LE,
    ibcsKOI8R,
    ibcsKOI8U,
    ibcsWIN1258,
    ibcsDOS874,
    ibcsCP943C,
    ibcsGBK,
    ibcsTIS620,
    ibcsGB18030,
    ibcsBASE64
};
constexpr int IBCharsetCount = ibcsBASE64 + 1;

// A byte or code that has no character.
class ECharsetEncodingError : public EConversionError {
public:
    // Message: "Can't convert symbol " followed by symbol.
    explicit ECharsetEncodingError(const QString& symbol);
};

// The 8-bit code page of the setting SystemCodePage (65001 = UTF-8, the default).
// The conversions of ctAscii and ctUndefined use it; nothing depends on the process locale.
int GetSystemCodePage();
void SetSystemCodePage(int codePage);

// The single-byte type of a Windows or DOS code page (1252 is ctCp1252, not latin1);
// ctUndefined for multi-byte pages and pages without a table.
TCharsetType CodePageCharsetType(int codePage);
// The "ANSI" page of legacy files: the system code page when it is a single-byte page,
// else 1252.
int GetAnsiCodePage();
// The DOS ("OEM") page Windows pairs with an ANSI page: 1250 852, 1251 866, 1252 850,
// 1253 737, 1254 857, 1255 862, 1256 864, 1257 775, any other 437.
int GetOemCodePage(int ansiCodePage);
inline int GetOemCodePage() { return GetOemCodePage(GetAnsiCodePage()); }

QString GetCharsetTypeCaption(TCharsetType type);
// The first type whose caption equals text (case-insensitive), else ctUndefined.
TCharsetType CharsetTypeFromCaption(const QString& text);
// The Windows code page of the type, -1 for none.
int GetCharsetTypeCodePage(TCharsetType type);
// The first type whose code page is the system code page, else ctUndefined.
TCharsetType GetSystemCharsetType();
bool IsMultiByteCharsetType(TCharsetType type);

QString GetIBCharsetName(TIBCharset charset);
// "UNICODE" gives UTF8; otherwise the trimmed name (case-insensitive); unknown: NONE.
TIBCharset IBCharsetFromName(const QString& name);
TIBCharset IBCharsetFromServerId(int id, bool firebird);
// RDB$CHARACTER_SET_ID of the set, -1 when that server has no such set.
int IBCharsetToServerId(TIBCharset charset, bool firebird);
TCharsetType IBCharsetToCharsetType(TIBCharset charset);
TIBCharset CharsetTypeToIBCharset(TCharsetType type);

struct TCharsetCaptionItem {
    QString Caption;
    TIBCharset Charset;
};
// The captions of the conversion types of the server character sets, without the
// UNICODE_FSS/BE/LE aliases and the sets without a caption; sorted by caption on request.
QList<TCharsetCaptionItem> FillCharsetCaptionList(bool sorted = false);

// Wide text to 8-bit text of the type; characters without a code become "?". Never fails.
QByteArray EncodeText(const QString& text, TCharsetType type);
// Appends the encoded form of count UTF-16 units to out (the bulk form of EncodeText).
void EncodeTextTo(const char16_t* text, qsizetype count, TCharsetType type, QByteArray& out);

// The type's 256-entry table (UTF-16 value per byte; 0 or U+FFFD: no character).
// Raises Exception "Code page is not defined" for the types without one.
const char16_t* GetCharsetTable(TCharsetType type);

// Writes the byte-order mark of the type into an empty device.
void WriteCharsetBOM(QIODevice* stream, TCharsetType type);

// Number of UTF-8 characters that start within the first length bytes.
int Utf8CharCount(const char* bytes, int length);

// The program's own decoders. They decode [data, data + length) into out (room for
// length UTF-16 units), return the units written and set tail to the length of an
// incomplete sequence at the end, which is left undecoded. Not strict, a byte without a
// character becomes "?"; strict raises ECharsetEncodingError.
qsizetype DecodeUtf8(const char* data, qsizetype length, char16_t* out, bool strict,
                     qsizetype* tail);
QString DecodeUtf8(const QByteArray& text, bool strict, int* tail = nullptr);
qsizetype DecodeCp943(const char* data, qsizetype length, char16_t* out, bool strict,
                      qsizetype* tail);
QString DecodeCp943(const QByteArray& text, bool strict, int* tail = nullptr);

} // namespace harlock
