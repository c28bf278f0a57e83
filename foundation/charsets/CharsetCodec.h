#pragma once

// Decoding machinery shared by the character-set units (not for use elsewhere:
// callers use DecodeText, EncodeText and TEncoderStream).

#include "foundation/charsets/Charsets.h"

#include <cstdint>

namespace harlock::charset_detail {

enum class TDecodeKind { Utf16, Utf8, Cp943, Table, Iconv, Utf32, NoTable };

// Decodes the bytes of one type into UTF-16. Used by one thread at a time.
class TTextDecoder {
public:
    // ctAscii is taken as the system type.
    explicit TTextDecoder(TCharsetType type);
    ~TTextDecoder();
    TTextDecoder(const TTextDecoder&) = delete;
    TTextDecoder& operator=(const TTextDecoder&) = delete;

    TCharsetType Type() const { return FType; }
    TDecodeKind Kind() const { return FKind; }
    // One byte is one character.
    bool IsSingleByte() const { return FKind == TDecodeKind::Table; }

    // Decodes at most maxUnits UTF-16 units from [data, data + length) and sets consumed.
    // Stops before a sequence that is incomplete at the end of the data and before a
    // character that needs two units when only one is left. Utf16 is not handled here.
    qsizetype Decode(const char* data, qsizetype length, char16_t* out, qsizetype maxUnits,
                     bool strict, qsizetype* consumed);

private:
    qsizetype DecodeTable(const uint8_t* data, qsizetype length, char16_t* out, qsizetype maxUnits,
                          bool strict, qsizetype* consumed);
    qsizetype DecodeIconv(const char* data, qsizetype length, char16_t* out, qsizetype maxUnits,
                          bool strict, qsizetype* consumed);

    TCharsetType FType;
    TDecodeKind FKind;
    const char16_t* FTable = nullptr;
    char16_t FDecoded[256] = {};
    bool FInvalid[256] = {};
    void* FIconv = nullptr;
};

// The iconv name of a type converted by iconv, or nullptr.
const char* IconvNameOf(TCharsetType type);

} // namespace harlock::charset_detail
