#pragma once

#include "foundation/charsets/Charsets.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace harlock {

class TThread;

namespace charset_detail {
class TTextDecoder;
}

// Source byte offset of each 102,400th character, so that a seek decodes at most one
// span from the nearest beacon.
struct TEncoderBeacon {
    int64_t Character;
    int64_t Offset;
};
using TEncoderBeacons = std::vector<TEncoderBeacon>;

// Read-only wide-text view of an 8-bit or UTF-16 source device, with positions in
// characters (UTF-16 units). The source must allow random access; the stream reads it
// in blocks and never writes it. Used by one thread at a time.
class TEncoderStream {
public:
    static constexpr int64_t BeaconInterval = 102400;
    static constexpr int64_t BlockSize = 512000;

    using TProgressEvent = std::function<void(TEncoderStream* sender, int64_t sourcePosition)>;
    using TCanContinueEvent = std::function<bool(TEncoderStream* sender)>;

    // Nothing is set up when source is null. ctAscii reads as the system charset type.
    TEncoderStream(QIODevice* source, const TThread* ownerThread, TCharsetType type);
    // A stream over its own copy of text.
    static std::unique_ptr<TEncoderStream> CreateFromString(const QByteArray& text,
                                                            TCharsetType type);
    ~TEncoderStream();
    TEncoderStream(const TEncoderStream&) = delete;
    TEncoderStream& operator=(const TEncoderStream&) = delete;

    // OnCanContinue's answer (true when unset) and the owner thread not terminated.
    bool CanContinue();
    // Reads up to count characters into destination (count 0: up to the end, so the
    // buffer must hold Size() - Position() characters); returns the characters read.
    int64_t Read(QChar* destination, int64_t count);
    // count 0: the whole size.
    int64_t ReadText(int64_t count, QString& text);
    int64_t ReadTextAt(int64_t count, QString& text, int64_t position);
    // origin 0: from the start, 1: from the position, 2: backwards from the end.
    int64_t Seek(int64_t offset, int origin);
    int64_t Write(const void*, int64_t) { return 0; }

    int64_t Position() const { return FPosition; }
    void SetPosition(int64_t position);
    int64_t Size();
    bool IsAtEnd();

    TCharsetType CharsetType() const { return FCharsetType; }
    // The code page of the type; 0 for the types without one.
    int32_t CodePage() const { return FCodePage; }
    int32_t TextStart() const { return FTextStart; }
    bool BigEndian() const { return FBigEndian; }
    const TEncoderBeacons& Beacons() const { return FBeacons; }
    // Bytes of an incomplete character left at the end of the source.
    int64_t UndecodedTail() const { return FUndecodedTail; }
    QIODevice* Source() const { return FSource; }

    bool Strict = false;
    TProgressEvent OnProgress;
    TCanContinueEvent OnCanContinue;

private:
    bool IsUtf16() const;
    void Restart();
    void SyncSource();
    void PlaceSource(int64_t offset);
    bool Fill();
    int64_t LogicalOffset() const { return FSourceLeft - (FBufEnd - FBufPos); }
    int64_t SourceSize() const;
    int64_t ReadUtf16(char16_t* out, int64_t count);
    int64_t Decode(char16_t* out, int64_t count, bool discard);

    TEncoderBeacons FBeacons;
    bool FBigEndian = false;
    TCharsetType FCharsetType = ctUndefined;
    int32_t FCodePage = 0;
    int64_t FPosition = 0;
    int64_t FSourceLeft = 0;
    int32_t FTextStart = 0;
    int64_t FSize = 0;
    bool FSizeKnown = false;
    QIODevice* FSource = nullptr;
    std::unique_ptr<QIODevice> FOwnedSource;
    const TThread* FOwnerThread = nullptr;
    std::unique_ptr<charset_detail::TTextDecoder> FDecoder;
    std::vector<char> FBuffer;
    int64_t FBufPos = 0;
    int64_t FBufEnd = 0;
    bool FExhausted = false;
    char16_t FPendingLow = 0;
    int64_t FUndecodedTail = 0;
    std::vector<char16_t> FScratch;
};

// Decodes 8-bit text of the type (a leading byte-order mark of the type is skipped).
QString DecodeText(const QByteArray& text, TCharsetType type, bool strict = false);
// Also gives the number of trailing bytes of an incomplete character, left undecoded.
QString DecodeTextEx(const QByteArray& text, TCharsetType type, bool strict, int& tail);

// Rewrites a device of 8-bit text as UTF-16LE text that begins with FF FE.
void ConvertStreamToUnicode(TCharsetType type, QIODevice* stream);
// Rewrites a device of UTF-16LE text that begins with FF FE as text of the type
// (for UTF-8 the mark becomes EF BB BF).
void ConvertStreamFromUnicode(TCharsetType type, QIODevice* stream);

// Guesses the encoding of a byte stream.
class TCharsetAutoDetector {
public:
    virtual ~TCharsetAutoDetector() = default;

    // Hooks of the UTF-8 test; the base reports neither.
    virtual void CheckSequence(const uint8_t* data, qsizetype length, qsizetype& position,
                               bool& invalid, bool& incomplete, bool isLastChunk);
    virtual void AdjustChunkEnd(const uint8_t* data, qsizetype length, qsizetype& resumePosition);
    // On entry type may hold a preferred type.
    virtual bool Detect(QIODevice* stream, TCharsetType& type);

    int32_t ChunkSize = 1024;

private:
    bool Utf8Test(QIODevice* stream);
    bool TrialDecode(QIODevice* stream, std::vector<TCharsetType>& candidates, bool single);
};

bool DetectStreamCharset(QIODevice* stream, TCharsetType& type);

} // namespace harlock
