/*
 * Presents the bytes of a QIODevice as UTF-16 text addressed by character position, and also
 * decodes byte arrays, converts devices in place and guesses an encoding. Positions count UTF-16
 * units, so a surrogate pair takes two. For UTF-16 and single-byte text the byte offset is
 * computed from the position; other types go through Decode, which fills a block buffer, remembers
 * half a pair between calls and records beacons to seek from. The source may be moved by others,
 * so reads check its position first. The conversions and the detector work chunk by chunk and
 * carry cut sequences into the next chunk.
 */
#include "foundation/charsets/EncoderStream.h"

#include "foundation/charsets/CharsetCodec.h"
#include "platform/Thread.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>

namespace harlock {

using charset_detail::TDecodeKind;
using charset_detail::TTextDecoder;

namespace {

// ctUndefined counts as UTF-16 here, so text of no known type is read as plain 16-bit units and
// gets no decoder.
bool isUtf16Type(TCharsetType type)
{
    return type == ctUndefined || type == ctUnicode || type == ctUtf16;
}

// Drops the top bit of the value, which no type needs as the highest is 70: 0x99 becomes 0x19,
// ctUtf8. The result is always below CharsetTypeCount, which cachedDecoder relies on when it
// indexes its array.
TCharsetType resolved(TCharsetType type)
{
    type = TCharsetType(type & 0x7F);
    if (type >= CharsetTypeCount)
        return ctUndefined;
    return type == ctAscii ? GetSystemCharsetType() : type;
}

// A decoder per type and thread for the one-shot decoding of short texts.
TTextDecoder& cachedDecoder(TCharsetType type)
{
    // One set per thread, so no lock is needed; each decoder is built on first use and lives until
    // its thread ends.
    thread_local std::array<std::unique_ptr<TTextDecoder>, CharsetTypeCount> decoders;
    auto& decoder = decoders[type];
    if (!decoder)
        decoder = std::make_unique<TTextDecoder>(type);
    return *decoder;
}

// Only a QFile or QBuffer is emptied; a device of another class is just rewound. The seek matters
// after emptying too, because the old position would lie past the new end.
void truncateDevice(QIODevice* stream)
{
    if (auto* file = qobject_cast<QFile*>(stream))
        file->resize(0);
    else if (auto* buffer = qobject_cast<QBuffer*>(stream))
        buffer->buffer().clear();
    stream->seek(0);
}

} // namespace

TEncoderStream::TEncoderStream(QIODevice* source, const TThread* ownerThread, TCharsetType type)
    : FSource(source), FOwnerThread(ownerThread)
{
    // Without a source the object stays inert: the public reading and seeking methods test FSource
    // themselves.
    if (!source)
        return;
    FCharsetType = resolved(type);
    const int cp = GetCharsetTypeCodePage(FCharsetType);
    FCodePage = cp < 0 ? 0 : cp;
    // A missing decoder is what marks the stream as UTF-16 (see IsUtf16), so this must be settled
    // before Restart, which branches on it.
    if (!isUtf16Type(FCharsetType)) {
        FDecoder = std::make_unique<TTextDecoder>(FCharsetType);
        FBuffer.resize(BlockSize);
    }
    Restart();
}

std::unique_ptr<TEncoderStream> TEncoderStream::CreateFromString(const QByteArray& text,
                                                                 TCharsetType type)
{
    auto buffer = std::make_unique<QBuffer>();
    // The data has to be set before open, since QBuffer ignores setData while it is open.
    buffer->setData(text);
    buffer->open(QIODevice::ReadOnly);
    auto stream = std::make_unique<TEncoderStream>(buffer.get(), nullptr, type);
    // FSource is only a plain pointer; handing over the buffer here keeps it alive as long as the
    // stream.
    stream->FOwnedSource = std::move(buffer);
    return stream;
}

TEncoderStream::~TEncoderStream() = default;

bool TEncoderStream::IsUtf16() const
{
    return !FDecoder;
}

// Asked before each round of Decode, so a long scan can be stopped between rounds by the callback
// or by ending the owner thread.
bool TEncoderStream::CanContinue()
{
    if (OnCanContinue && !OnCanContinue(this))
        return false;
    return !(FOwnerThread && FOwnerThread->Terminated());
}

int64_t TEncoderStream::SourceSize() const
{
    return FSource ? FSource->size() : 0;
}

// Moves only the byte side and drops the buffer. The caller must make FPosition match the new
// offset, and clear FPendingLow if it belonged to the old place.
void TEncoderStream::PlaceSource(int64_t offset)
{
    FSource->seek(offset);
    FSourceLeft = offset;
    FBufPos = FBufEnd = 0;
    FExhausted = false;
}

void TEncoderStream::Restart()
{
    FSource->seek(0);
    FBigEndian = false;
    int64_t start = 0;
    if (IsUtf16()) {
        char mark[2];
        if (FSource->read(mark, 2) == 2) {
            if (uint8_t(mark[0]) == 0xFF && uint8_t(mark[1]) == 0xFE)
                start = 2;
            else if (uint8_t(mark[0]) == 0xFE && uint8_t(mark[1]) == 0xFF)
                start = 2, FBigEndian = true;
        }
    } else if (FCharsetType == ctUtf8) {
        char mark[3];
        if (FSource->read(mark, 3) == 3 && QByteArray(mark, 3) == "\xEF\xBB\xBF")
            start = 3;
    }
    FTextStart = int32_t(start);
    PlaceSource(start);
    FPosition = 0;
    FPendingLow = 0;
    FUndecodedTail = 0;
    // Beacon 0 ties character 0 to the first byte after the mark, so the list is never empty when
    // SetPosition looks into it. Beacons of an earlier pass are kept.
    if (FBeacons.empty())
        FBeacons.push_back({0, start});
    // Fixed-width text has its size at once: 7 bytes of UTF-16 with a mark give (7 - 2) / 2 = 2
    // units. For multi-byte text it is found only when Decode reaches the end.
    if (IsUtf16()) {
        FSize = (SourceSize() - start) / 2;
        FSizeKnown = true;
    } else if (FDecoder->IsSingleByte()) {
        FSize = SourceSize() - start;
        FSizeKnown = true;
    }
}

void TEncoderStream::SyncSource()
{
    // Someone else moved the source: put it back where this stream's text continues.
    if (FSource->pos() != FSourceLeft)
        PlaceSource(LogicalOffset());
}

bool TEncoderStream::Fill()
{
    if (FExhausted)
        return false;
    // Unread bytes, such as the start of a character cut by the block end, move to the front so
    // the decoder sees them joined to what follows. With 3 left over, up to BlockSize - 3 new ones
    // are read behind them.
    const int64_t carry = FBufEnd - FBufPos;
    if (FBufPos > 0 && carry > 0)
        std::memmove(FBuffer.data(), FBuffer.data() + FBufPos, size_t(carry));
    FBufPos = 0;
    FBufEnd = carry;
    const int64_t asked = BlockSize - carry;
    const int64_t got = FSource->read(FBuffer.data() + carry, asked);
    if (got <= 0) {
        FExhausted = true;
        return false;
    }
    FSourceLeft += got;
    FBufEnd += got;
    // Noticing the end on a short read lets Decode fix the size in the same call, without another
    // read that returns nothing.
    if (got < asked && FSource->atEnd())
        FExhausted = true;
    return true;
}

// Reads straight into out and then swaps bytes in place where needed. A count of 0 or less means
// all the rest, so out must have room for it. With a mark, position 5 lies at byte 2 + 2 * 5 = 12.
int64_t TEncoderStream::ReadUtf16(char16_t* out, int64_t count)
{
    const int64_t left = std::max<int64_t>(0, FSize - FPosition);
    const int64_t n = count > 0 ? std::min(count, left) : left;
    if (n <= 0)
        return 0;
    const int64_t offset = FTextStart + 2 * FPosition;
    if (FSource->pos() != offset)
        FSource->seek(offset);
    const int64_t got = FSource->read(reinterpret_cast<char*>(out), 2 * n) / 2;
    FSourceLeft = FSource->pos();
    const int64_t chars = std::max<int64_t>(0, got);
    for (int64_t i = 0; i < chars; ++i)
        out[i] = FBigEndian ? qFromBigEndian<quint16>(reinterpret_cast<uchar*>(out + i))
                            : qFromLittleEndian<quint16>(reinterpret_cast<uchar*>(out + i));
    FPosition += chars;
    if (OnProgress)
        OnProgress(this, FSourceLeft);
    return chars;
}

// Produces up to count units, or runs to the end when count is 0 or less. With discard the units
// go to FScratch, overwritten each round, and only the position advances; SetPosition and Size use
// this to skip text.
int64_t TEncoderStream::Decode(char16_t* out, int64_t count, bool discard)
{
    int64_t produced = 0;
    if (discard && FScratch.empty())
        FScratch.resize(size_t(BeaconInterval) + 2);
    while ((count <= 0 || produced < count) && CanContinue()) {
        char16_t* dst = discard ? FScratch.data() : out + produced;
        // The low half of a pair split by the previous request comes first. Its bytes were already
        // consumed together with the high half, so only the position moves.
        if (FPendingLow) {
            *dst = FPendingLow;
            FPendingLow = 0;
            ++produced;
            ++FPosition;
            continue;
        }
        if (FBufEnd - FBufPos == 0 && !Fill())
            break;
        // No round crosses a multiple of BeaconInterval, so that a beacon can be recorded there.
        // With an interval of 1000 and FPosition 2300, at most 700 units are asked for.
        int64_t want = BeaconInterval - FPosition % BeaconInterval;
        if (count > 0)
            want = std::min(want, count - produced);
        qsizetype consumed = 0;
        const char* data = FBuffer.data() + FBufPos;
        const qsizetype avail = qsizetype(FBufEnd - FBufPos);
        qsizetype n = FDecoder->Decode(data, avail, dst, qsizetype(want), Strict, &consumed);
        // Zero units has two causes: the next character needs two units and only one is wanted, or
        // its bytes are not all in the buffer. The second Decode, with room for two, tells them
        // apart.
        if (n == 0) {
            char16_t pair[2];
            qsizetype used = 0;
            if (want == 1 && FDecoder->Decode(data, avail, pair, 2, Strict, &used) == 2) {
                // Only the first half of a surrogate pair is wanted.
                *dst = pair[0];
                FPendingLow = pair[1];
                FBufPos += used;
                ++produced;
                ++FPosition;
                continue;
            }
            // An incomplete character: more data, or the end of the source.
            if (!Fill()) {
                FUndecodedTail = FBufEnd - FBufPos;
                break;
            }
            continue;
        }
        FBufPos += consumed;
        produced += n;
        FPosition += n;
        // Once the size is known the text has been passed to its end, so no more beacons are
        // added. A byte offset cannot point between the halves of a pair, hence the test of
        // FPendingLow.
        if (!FSizeKnown && !FPendingLow && FPosition >= int64_t(FBeacons.size()) * BeaconInterval)
            FBeacons.push_back({FPosition, LogicalOffset()});
        if (OnProgress)
            OnProgress(this, LogicalOffset());
    }
    // The size is final only when the source is used up and nothing but an undecodable tail
    // remains. Those tail bytes are not counted as characters.
    if (FExhausted && !FPendingLow && FBufEnd - FBufPos == FUndecodedTail &&
        (FUndecodedTail > 0 || FBufEnd == FBufPos)) {
        FSize = FPosition;
        FSizeKnown = true;
    }
    return produced;
}

int64_t TEncoderStream::Read(QChar* destination, int64_t count)
{
    if (!FSource || !destination || !CanContinue())
        return 0;
    auto* out = reinterpret_cast<char16_t*>(destination);
    if (IsUtf16())
        return ReadUtf16(out, count);
    SyncSource();
    if (FSizeKnown && count <= 0)
        count = std::max<int64_t>(0, FSize - FPosition);
    // Decode takes 0 as "no limit", so an empty rest must be caught here.
    if (FSizeKnown && count == 0)
        return 0;
    return Decode(out, count, false);
}

// A count of 0 or less reads the rest, which for multi-byte text may first scan the whole source
// in Size. The string is sized before reading and cut to what arrived.
int64_t TEncoderStream::ReadText(int64_t count, QString& text)
{
    if (count <= 0)
        count = std::max<int64_t>(0, Size() - FPosition);
    text.resize(qsizetype(count));
    // Read would take 0 as "everything" and write into an empty string.
    const int64_t n = count > 0 ? Read(text.data(), count) : 0;
    text.truncate(qsizetype(n));
    return n;
}

int64_t TEncoderStream::ReadTextAt(int64_t count, QString& text, int64_t position)
{
    SetPosition(position);
    return ReadText(count, text);
}

int64_t TEncoderStream::Seek(int64_t offset, int origin)
{
    if (!FSource)
        return 0;
    switch (origin) {
    case 0:
        SetPosition(offset);
        break;
    case 1:
        SetPosition(FPosition + offset);
        break;
    case 2:
        // The offset counts backwards from the end: with a size of 100, an offset of 10 leads to
        // position 90.
        SetPosition(Size() - offset);
        break;
    default:
        break;
    }
    return FPosition;
}

void TEncoderStream::SetPosition(int64_t position)
{
    if (!FSource)
        return;
    if (position < 0)
        position = 0;
    if (position == FPosition)
        return;
    if (IsUtf16()) {
        // No seek is needed here; ReadUtf16 derives the byte offset from FPosition on each read.
        FPosition = std::min(position, FSize);
        return;
    }
    SyncSource();
    if (FDecoder->IsSingleByte()) {
        FPosition = std::min(position, FSize);
        PlaceSource(FTextStart + FPosition);
        return;
    }
    if (FSizeKnown)
        position = std::min(position, FSize);
    // Decode forward from the nearest beacon, or from here when that is closer.
    const size_t index = std::min(size_t(position / BeaconInterval), FBeacons.size() - 1);
    const TEncoderBeacon beacon = FBeacons[index];
    // Going on from here works only if the target lies ahead and the beacon is not further on.
    // After a jump the pending half belongs to the old place and must go; otherwise it stays, as
    // Decode counts it first.
    if (!(position > FPosition && FPosition >= beacon.Character)) {
        PlaceSource(beacon.Offset);
        FPosition = beacon.Character;
        FPendingLow = 0;
    }
    // A round without progress means the end of the text or a stop request; without this test the
    // loop would spin forever.
    while (FPosition < position) {
        const int64_t before = FPosition;
        Decode(nullptr, position - FPosition, true);
        if (FPosition == before)
            break;
    }
}

// For multi-byte text the first call decodes everything to the end, by seeking to a position no
// text reaches, and then returns to the old position. Later calls use the stored size.
int64_t TEncoderStream::Size()
{
    if (!FSource)
        return 0;
    if (!FSizeKnown) {
        const int64_t previous = FPosition;
        SetPosition(std::numeric_limits<int64_t>::max() / 2);
        // The count reached so far is returned but not stored as the size, so a later call scans
        // again.
        if (!FSizeKnown) { // stopped by OnCanContinue or the owner thread
            const int64_t reached = FPosition;
            SetPosition(previous);
            return reached;
        }
        SetPosition(previous);
    }
    return FSize;
}

// A requested stop also counts as the end, so reading loops finish. For multi-byte text the size
// may still be unknown after the last character, so a false here can be followed by a Read that
// gives 0.
bool TEncoderStream::IsAtEnd()
{
    if (!CanContinue())
        return true;
    return FSizeKnown && FPosition >= FSize;
}

// Sets tail to the number of bytes left undecoded at the end, which a caller working in chunks
// puts before its next chunk. A leading mark is skipped: FF FE 41 00 42 gives "A" and a tail of 1.
QString DecodeTextEx(const QByteArray& text, TCharsetType type, bool strict, int& tail)
{
    tail = 0;
    type = resolved(type);
    const char* data = text.constData();
    qsizetype length = text.size();
    if (isUtf16Type(type)) {
        bool bigEndian = false;
        if (length >= 2 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xFE)
            data += 2, length -= 2;
        else if (length >= 2 && uint8_t(data[0]) == 0xFE && uint8_t(data[1]) == 0xFF)
            data += 2, length -= 2, bigEndian = true;
        QString result(length / 2, Qt::Uninitialized);
        auto* o = reinterpret_cast<char16_t*>(result.data());
        for (qsizetype i = 0; i < length / 2; ++i)
            o[i] = bigEndian ? qFromBigEndian<quint16>(data + 2 * i)
                             : qFromLittleEndian<quint16>(data + 2 * i);
        tail = int(length % 2);
        return result;
    }
    if (type == ctUtf8 && length >= 3 && QByteArray::fromRawData(data, 3) == "\xEF\xBB\xBF")
        data += 3, length -= 3;
    TTextDecoder& decoder = cachedDecoder(type);
    // One unit per byte is reserved and the free room is passed on each call, so the decoder
    // cannot write past the string; the surplus is cut afterwards.
    QString result(length, Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(result.data());
    qsizetype consumed = 0;
    qsizetype produced = 0;
    while (consumed < length) {
        qsizetype used = 0;
        const qsizetype n = decoder.Decode(data + consumed, length - consumed, o + produced,
                                           length - produced, strict, &used);
        if (n == 0)
            break;
        consumed += used;
        produced += n;
    }
    result.truncate(produced);
    tail = int(length - consumed);
    return result;
}

QString DecodeText(const QByteArray& text, TCharsetType type, bool strict)
{
    int tail = 0;
    return DecodeTextEx(text, type, strict, tail);
}

// Rewrites the device in place as marked UTF-16. The whole text is collected in memory first,
// because the same device is emptied before writing.
void ConvertStreamToUnicode(TCharsetType type, QIODevice* stream)
{
    type = TCharsetType(type & 0x7F);
    if (!stream || type == ctUnicode)
        return;
    stream->seek(0);
    QString text;
    QByteArray carry;
    bool first = true;
    const TCharsetType decodeType = resolved(type);
    for (;;) {
        QByteArray chunk = stream->read(16384);
        if (chunk.isEmpty())
            break;
        chunk.prepend(carry);
        if (first && decodeType == ctUtf8 && chunk.startsWith("\xEF\xBB\xBF"))
            chunk.remove(0, 3);
        int tail = 0;
        if (isUtf16Type(decodeType) && !first) {
            // Only the head of the text holds a byte-order mark.
            const qsizetype even = chunk.size() & ~qsizetype(1);
            text += QString(reinterpret_cast<const QChar*>(chunk.constData()), even / 2);
            tail = int(chunk.size() - even);
        } else {
            text += DecodeTextEx(chunk, decodeType, false, tail);
        }
        // If a three-byte character has only its first byte at the end of a chunk, tail is 1 and
        // the next chunk grows from 16384 to 16385 bytes.
        carry = chunk.right(tail);
        first = false;
    }
    truncateDevice(stream);
    stream->write("\xFF\xFE", 2);
    QByteArray bytes = EncodeText(text, ctUnicode);
    stream->write(bytes);
}

// Counterpart of ConvertStreamToUnicode: reads UTF-16 units, encodes them in memory and then
// replaces the content. The chunk size is even, so a full read does not split a unit.
void ConvertStreamFromUnicode(TCharsetType type, QIODevice* stream)
{
    type = TCharsetType(type & 0x7F);
    if (!stream || type == ctUnicode)
        return;
    stream->seek(0);
    const QByteArray head = stream->peek(2);
    const bool marked = head == QByteArray("\xFF\xFE", 2);
    // For UTF-8 the mark stays in the text and is encoded like any character, so the result starts
    // with EF BB BF. Other types get no mark.
    if (type != ctUtf8 && marked)
        stream->seek(2);
    QByteArray result;
    QString carry;
    for (;;) {
        const QByteArray chunk = stream->read(16384);
        if (chunk.isEmpty())
            break;
        QString text =
            carry + QString(reinterpret_cast<const QChar*>(chunk.constData()), chunk.size() / 2);
        carry.clear();
        // A surrogate pair split by the chunk is encoded with the next chunk.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            carry = text.back();
            text.chop(1);
        }
        EncodeTextTo(reinterpret_cast<const char16_t*>(text.constData()), text.size(), type,
                     result);
    }
    // Holds something only if the text ended in a high surrogate, for which no next chunk came.
    EncodeTextTo(reinterpret_cast<const char16_t*>(carry.constData()), carry.size(), type, result);
    truncateDevice(stream);
    stream->write(result);
}

// Reports neither an invalid nor an incomplete sequence, which leaves the verdict to the general
// UTF-8 checks in Utf8Test.
void TCharsetAutoDetector::CheckSequence(const uint8_t*, qsizetype, qsizetype&, bool& invalid,
                                         bool& incomplete, bool)
{
    invalid = false;
    incomplete = false;
}

void TCharsetAutoDetector::AdjustChunkEnd(const uint8_t*, qsizetype, qsizetype&) {}

// True only if at least one byte of 0x80 or above was seen and all sequences examined were well
// formed, so plain ASCII gives false and Detect goes on to the code pages. No new chunk is begun
// past byte 102400.
bool TCharsetAutoDetector::Utf8Test(QIODevice* stream)
{
    stream->seek(0);
    bool highSeen = false;
    const int64_t total = stream->size();
    // A chunk holds at least one whole sequence; one that ends before its first whole
    // sequence is read again twice as long, so every round moves on.
    const qsizetype minimum = std::max<qsizetype>(ChunkSize, 4);
    qsizetype size = minimum;
    while (stream->pos() <= 102400) {
        const int64_t start = stream->pos();
        const QByteArray chunk = stream->read(size);
        if (chunk.isEmpty())
            break;
        const auto* data = reinterpret_cast<const uint8_t*>(chunk.constData());
        const qsizetype length = chunk.size();
        const bool last = start + length >= total;
        qsizetype resume = length;
        qsizetype i = 0;
        while (i < length) {
            const uint8_t b = data[i];
            if (b < 0x80) {
                ++i;
                continue;
            }
            highSeen = true;
            bool invalid = false, incomplete = false;
            qsizetype at = i;
            CheckSequence(data, length, at, invalid, incomplete, last);
            if (invalid)
                return false;
            if (incomplete && !last) {
                resume = i;
                break;
            }
            // Counts the set bits after the top one, which is the number of continuation bytes: E2
            // is 1110 0010 and gives 2, a stray continuation byte such as 82 gives 0.
            int n = 0;
            for (uint8_t bit = 0x40; bit && (b & bit); bit >>= 1)
                ++n;
            // No continuation count, or a lead that no character starts with.
            if (n == 0 || n > 3 || b == 0xC0 || b == 0xC1 || b > 0xF4)
                return false;
            // With 10 bytes, a lead at 8 and n = 2, byte 10 is missing. At the end of the stream
            // that rules out UTF-8; otherwise reading resumes at the lead byte.
            if (i + n >= length) {
                if (last)
                    return false;
                resume = i;
                break;
            }
            for (int k = 1; k <= n; ++k)
                if ((data[i + k] & 0xC0) != 0x80)
                    return false;
            i += n + 1;
        }
        AdjustChunkEnd(data, length, resume);
        if (last)
            break;
        resume = std::clamp<qsizetype>(resume, 0, length);
        size = resume > 0 ? minimum : size * 2;
        stream->seek(start + resume);
    }
    return highSeen;
}

// Decodes the stream strictly with each candidate and removes those that raise. Each keeps its own
// carry, since types cut the same chunk at different places. With single the first failure ends
// the trial and the list is left as it was.
bool TCharsetAutoDetector::TrialDecode(QIODevice* stream, std::vector<TCharsetType>& candidates,
                                       bool single)
{
    stream->seek(0);
    std::vector<QByteArray> carries(candidates.size());
    for (;;) {
        const QByteArray chunk = stream->read(std::max<qsizetype>(ChunkSize, 4));
        if (chunk.isEmpty())
            break;
        for (size_t k = 0; k < candidates.size();) {
            try {
                int tail = 0;
                DecodeTextEx(carries[k] + chunk, candidates[k], true, tail);
                carries[k] = (carries[k] + chunk).right(tail);
                ++k;
            } catch (const std::exception&) {
                if (single)
                    return false;
                // Both lists shrink together and k stays, as the next candidate has moved into its
                // place.
                candidates.erase(candidates.begin() + qsizetype(k));
                carries.erase(carries.begin() + qsizetype(k));
            }
        }
        // Stops early when one chunk held the whole stream, when no candidate is left, or after
        // about 10 million bytes, where the survivors are accepted.
        if (chunk.size() == stream->size() || candidates.empty() || stream->pos() > 10000000)
            break;
    }
    return !candidates.empty();
}

// Tries the strongest evidence first: mark, UTF-8 structure, system type, the caller's type, then
// the rest. On entry type is a hint, on return the result. The stream is not rewound afterwards.
bool TCharsetAutoDetector::Detect(QIODevice* stream, TCharsetType& type)
{
    if (!stream)
        return false;
    if (stream->size() == 0) {
        type = ctUtf8;
        return true;
    }
    stream->seek(0);
    const QByteArray head = stream->peek(3);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        type = ctUnicode;
        return true;
    }
    if (head == "\xEF\xBB\xBF") {
        type = ctUtf8;
        return true;
    }
    if (Utf8Test(stream)) {
        type = ctUtf8;
        return true;
    }
    const TCharsetType system = GetSystemCharsetType();
    if (system != ctUndefined) {
        std::vector<TCharsetType> one{system};
        if (TrialDecode(stream, one, true)) {
            type = system;
            return true;
        }
    }
    // ctUndefined would decode as UTF-16, which raises for no input, so trying it would accept any
    // bytes.
    if (type != ctUndefined) {
        std::vector<TCharsetType> one{type};
        if (TrialDecode(stream, one, true))
            return true;
    }
    std::vector<TCharsetType> candidates;
    for (int t = 0; t < CharsetTypeCount; ++t)
        if (t != ctUndefined && t != ctUnicode)
            candidates.push_back(TCharsetType(t));
    const bool found = TrialDecode(stream, candidates, false);
    // Several types may survive; the one declared first in TCharsetType wins, so ctLatin1 goes
    // before ctCp1252.
    type = found ? candidates.front() : ctUndefined;
    return found;
}

bool DetectStreamCharset(QIODevice* stream, TCharsetType& type)
{
    TCharsetAutoDetector detector;
    return detector.Detect(stream, type);
}

} // namespace harlock
