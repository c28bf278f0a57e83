#pragma once

#include "foundation/util/Exception.h"
#include "foundation/util/SysErrors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace harlock {

// Checksums with a byte view of their value.
class TBasicCheckSum {
public:
    TBasicCheckSum(const QByteArray& name, int32_t size) : Size(size), Name(name) {}
    virtual ~TBasicCheckSum() = default;

    // Byte Index of the value; raises ERangeError outside 0..Size-1.
    virtual uint8_t GetByte(int32_t index) const;
    virtual uint8_t ByteAt(int32_t index) const = 0;
    virtual void Reset() = 0;
    virtual void Update(const void* buffer, int32_t length) = 0;
    // Two lowercase hex digits per byte, byte 0 first.
    QByteArray HexText() const;

    const int32_t Size;
    const QByteArray Name;

protected:
    virtual const char* ClassName() const { return "TBasicCheckSum"; }
};

class TBasicCheckSum16Bit : public TBasicCheckSum {
public:
    explicit TBasicCheckSum16Bit(const QByteArray& name) : TBasicCheckSum(name, 2) { Reset(); }

    uint8_t ByteAt(int32_t index) const override;
    void Reset() override { SetValue(0); }
    virtual void SetValue(uint16_t value) { Value = value; }

    uint16_t Value = 0;

protected:
    const char* ClassName() const override { return "TBasicCheckSum16Bit"; }
};

// CRC-16/ARC (reflected 0x8005, initial 0, no final XOR).
class TCRC16 : public TBasicCheckSum16Bit {
public:
    TCRC16();
    void Update(const void* buffer, int32_t length) override;

protected:
    const char* ClassName() const override { return "TCRC16"; }
};

// The 96-character text behind the stored-password cipher: characters 1-32 are
// the key, 33-96 the substitution table. The default is the program's own; a
// setting may replace it (every reader and writer of the same store must agree).
QByteArray DefaultPasswordKeyText();
QByteArray PasswordKeyText();
// Replaces the key text; a text that is not 96 characters long restores the default.
void SetPasswordKeyText(const QByteArray& keyText);

// Stored text: 4 hex digits of CRC16 over the body, then the enciphered
// password (padded with 0x01 to a multiple of 8) as lowercase hex.
QByteArray EncryptPassword(const QByteArray& password);
// The password of a stored text, or the input unchanged when it is not one.
QByteArray DecryptPassword(const QByteArray& stored);

// GOST 28147-89 simple replacement over whole 8-byte blocks.
QByteArray GostEncryptText(const QByteArray& text);
QByteArray GostDecryptText(const QByteArray& text);

QByteArray BytesToHex(const QByteArray& bytes);
bool HexToBytes(const QByteArray& hex, QByteArray& bytes);

} // namespace harlock
