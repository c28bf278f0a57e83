/*
 * Turns passwords into checksummed hex text and back with a block cipher driven by a replaceable
 * key text. Encrypting pads the password, enciphers it block by block, writes the result as hex
 * and puts the CRC of that hex in front; decrypting checks the CRC first and then undoes the other
 * steps in reverse. The key text is shared state guarded by a mutex. Each cipher call builds its
 * own context from it, so a new key text affects later calls only.
 */
#include "foundation/crypto/PasswordCipher.h"

#include <QMutex>

#include <array>
#include <cstring>

namespace harlock {

namespace {

constexpr char kDefaultKeyText[] =
    "6_9`V+8tug6ox@]$&r<dj%T2>O%zn^9mTn^.Q'^i'{t-t0,4D]~l9@sE>j:]Bida#UxLz?Am~=D|NR),Z;m`mSM*?+c69^[Q";
// GostContext reads 96 bytes at fixed positions; the size of 97 includes the closing zero.
static_assert(sizeof(kDefaultKeyText) == 97, "the key text has 96 characters");

QMutex& keyMutex()
{
    static QMutex m;
    return m;
}

// Callers must hold keyMutex for as long as they use the reference.
QByteArray& keyText()
{
    static QByteArray text(kDefaultKeyText);
    return text;
}

struct GostContext {
    std::array<uint32_t, 8> key{};
    std::array<std::array<uint8_t, 256>, 4> table{};

    explicit GostContext(const QByteArray& keyText)
    {
        const auto* k = reinterpret_cast<const uint8_t*>(keyText.constData());
        for (int i = 0; i < 8; ++i)
            key[i] = uint32_t(k[4 * i]) | uint32_t(k[4 * i + 1]) << 8 |
                     uint32_t(k[4 * i + 2]) << 16 | uint32_t(k[4 * i + 3]) << 24;
        // Each character after the key gives two 4-bit entries, high half first, so eight
        // characters fill a row: 0x41 gives 4, then 1.
        uint8_t rows[8][16];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const uint8_t ch = k[32 + 8 * r + c];
                rows[r][2 * c] = ch >> 4;
                rows[r][2 * c + 1] = ch & 0x0F;
            }
        // Joins two rows into one byte-wide table, so that a step needs four lookups instead of
        // eight. For x = 0x2B, the high half comes from entry 2 of the first row and the low half
        // from entry 11 of the second.
        for (int t = 0; t < 4; ++t)
            for (int x = 0; x < 256; ++x)
                table[t][x] = uint8_t(rows[2 * t][x >> 4] * 16 + rows[2 * t + 1][x & 0x0F]);
    }

    // One Feistel step: the first half plus k, modulo 2^32, is substituted, rotated and XORed into
    // the second half, then the halves trade places. The first half's value survives, which lets
    // deciphering undo a step by repeating it with the same k.
    void step(uint8_t* block, uint32_t k) const
    {
        const uint32_t n1 = uint32_t(block[0]) | uint32_t(block[1]) << 8 |
                            uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
        const uint32_t t = n1 + k;
        const uint8_t s0 = table[0][t & 0xFF], s1 = table[1][(t >> 8) & 0xFF],
                      s2 = table[2][(t >> 16) & 0xFF], s3 = table[3][t >> 24];
        // Rotates the four bytes left by 11 bits, with s0 as the highest: if only s1 is set, to 1,
        // then o[0] becomes 8.
        const uint8_t o[4] = {uint8_t(s1 * 8 + s2 / 32), uint8_t(s2 * 8 + s3 / 32),
                              uint8_t(s3 * 8 + s0 / 32), uint8_t(s0 * 8 + s1 / 32)};
        for (int i = 0; i < 4; ++i)
            block[4 + i] ^= o[i];
        swapHalves(block);
    }

    static void swapHalves(uint8_t* block)
    {
        uint8_t tmp[4];
        std::memcpy(tmp, block, 4);
        std::memcpy(block, block + 4, 4);
        std::memcpy(block + 4, tmp, 4);
    }

    void run(uint8_t* block, bool decipher) const
    {
        for (int round = 0; round < 4; ++round) {
            // Enciphering runs the keys upwards three times and then downwards once; deciphering
            // needs exactly the opposite sequence, so upwards once and then downwards three times.
            const bool forward = decipher ? round == 0 : round < 3;
            for (int i = 0; i < 8; ++i)
                step(block, key[forward ? i : 7 - i]);
        }
        // Cancels the swap made by the last step; without it the deciphering pass would start on
        // exchanged halves.
        swapHalves(block);
    }

    QByteArray apply(const QByteArray& text, bool decipher) const
    {
        QByteArray out = text;
        auto* data = reinterpret_cast<uint8_t*>(out.data());
        for (qsizetype pos = 0; pos + 8 <= out.size(); pos += 8)
            run(data + pos, decipher);
        return out;
    }
};

GostContext currentContext()
{
    // The lock covers only the building of the context, which copies what it needs; the
    // enciphering itself runs unlocked.
    QMutexLocker lock(&keyMutex());
    return GostContext(keyText());
}

const std::array<uint16_t, 256>& crcTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            // Carries one index value through eight shifts, so that Update can handle a whole byte
            // per lookup. Index 1 ends as 0xC0C1.
            uint16_t v = uint16_t(i);
            for (int b = 0; b < 8; ++b)
                v = (v & 1) ? uint16_t((v >> 1) ^ 0xA001) : uint16_t(v >> 1);
            t[i] = v;
        }
        return t;
    }();
    return table;
}

QByteArray crcHex(const QByteArray& text)
{
    TCRC16 crc;
    crc.Update(text.constData(), int32_t(text.size()));
    return crc.HexText();
}

} // namespace

uint8_t TBasicCheckSum::GetByte(int32_t index) const
{
    if (index < 0 || index >= Size)
        throw ERangeError(QStringLiteral("Call to %1.GetByte [property Bytes] with index <> [0..%2]")
                              .arg(QLatin1String(ClassName()))
                              .arg(Size - 1));
    return ByteAt(index);
}

QByteArray TBasicCheckSum::HexText() const
{
    QByteArray bytes;
    for (int32_t i = 0; i < Size; ++i)
        bytes += char(ByteAt(i));
    return BytesToHex(bytes);
}

uint8_t TBasicCheckSum16Bit::ByteAt(int32_t index) const
{
    // The high byte comes first, so HexText gives 0a1b for 0x0A1B.
    switch (index) {
    case 0:
        return uint8_t(Value >> 8);
    case 1:
        return uint8_t(Value & 0xFF);
    default:
        return 0;
    }
}

TCRC16::TCRC16() : TBasicCheckSum16Bit("16-bit Cyclic Redundancy Code (CRC16)") {}

void TCRC16::Update(const void* buffer, int32_t length)
{
    const auto& table = crcTable();
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Continues from the current value, so data may be passed in several pieces; Reset starts a
    // new sum.
    uint16_t v = Value;
    for (int32_t i = 0; i < length; ++i)
        v = uint16_t(table[(p[i] ^ v) & 0xFF] ^ (v >> 8));
    SetValue(v);
}

QByteArray DefaultPasswordKeyText()
{
    return QByteArray(kDefaultKeyText);
}

QByteArray PasswordKeyText()
{
    QMutexLocker lock(&keyMutex());
    return keyText();
}

void SetPasswordKeyText(const QByteArray& text)
{
    QMutexLocker lock(&keyMutex());
    keyText() = text.size() == 96 ? text : QByteArray(kDefaultKeyText);
}

QByteArray GostEncryptText(const QByteArray& text)
{
    if (text.size() % 8 != 0)
        throw Exception(QStringLiteral("Length must be divisible by 8!"));
    return currentContext().apply(text, false);
}

QByteArray GostDecryptText(const QByteArray& text)
{
    if (text.size() % 8 != 0)
        throw Exception(QStringLiteral("Length must be divisible by 8!"));
    return currentContext().apply(text, true);
}

QByteArray BytesToHex(const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray hex(bytes.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uint8_t(bytes[i]);
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 0x0F];
    }
    return hex;
}

bool HexToBytes(const QByteArray& hex, QByteArray& bytes)
{
    bytes.clear();
    if (hex.size() % 2 != 0)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Digits are collected here and handed over only when all are valid, so bytes stays empty on
    // failure.
    QByteArray out(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = char(hi * 16 + lo);
    }
    bytes = out;
    return true;
}

QByteArray EncryptPassword(const QByteArray& password)
{
    if (password.isEmpty())
        return {};
    QByteArray padded = password;
    // A password of 5 bytes gets 3 more, which makes 8 enciphered bytes, 16 hex digits and 20
    // stored characters. One that already fills whole blocks gets none.
    if (padded.size() % 8 != 0)
        padded.append(8 - padded.size() % 8, '\x01');
    const QByteArray body = BytesToHex(GostEncryptText(padded));
    return crcHex(body) + body;
}

QByteArray DecryptPassword(const QByteArray& stored)
{
    // Too short to hold a checksum and a body, so it is taken as plain text.
    if (stored.size() <= 4)
        return stored;
    const QByteArray prefix = stored.left(4);
    const QByteArray body = stored.mid(4);
    // The CRC covers the hex characters as written, not the bytes they stand for, so even a change
    // of letter case in the body makes the text count as plain.
    if (crcHex(body) != prefix)
        return stored;
    QByteArray bytes;
    if (!HexToBytes(body, bytes))
        return stored;
    // A hand-made body of a length that is not whole blocks: its tail stays as it is.
    const qsizetype whole = bytes.size() - bytes.size() % 8;
    QByteArray plain = GostDecryptText(bytes.left(whole)) + bytes.mid(whole);
    // The padding length is not stored, so trailing 0x01 bytes are removed until another byte or
    // the start is reached.
    while (plain.endsWith('\x01'))
        plain.chop(1);
    return plain;
}

} // namespace harlock
