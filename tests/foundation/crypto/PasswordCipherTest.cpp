#include <crypt.h>

#include "foundation/crypto/PasswordCipher.h"
#include "foundation/crypto/UnxCrypt.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(PasswordCipher, Crc16OfDigitsIsBB3D)
{
    TCRC16 crc;
    crc.Update("123456789", 9);
    EXPECT_EQ(crc.Value, 0xBB3D);
    EXPECT_EQ(crc.HexText(), QByteArray("bb3d"));
    EXPECT_EQ(crc.GetByte(0), 0xBB);
    EXPECT_THROW(crc.GetByte(2), ERangeError);
    try {
        crc.GetByte(-1);
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Call to TCRC16.GetByte [property Bytes] with index <> [0..1]"));
    }
}

TEST(PasswordCipher, StoredTextLengthsAndRoundTrip)
{
    struct Case {
        QByteArray password;
        int storedLength;
    } cases[] = {{"", 0}, {"a", 20}, {"masterke", 20}, {"masterkey", 36}, {"sixteen-bytes!!!", 36},
                 {QByteArray("\xC3\xA4\xC3\xB6 \x7F", 6), 20}};
    for (const Case& c : cases) {
        const QByteArray stored = EncryptPassword(c.password);
        EXPECT_EQ(stored.size(), c.storedLength) << c.password.constData();
        EXPECT_EQ(DecryptPassword(stored), c.password);
        for (char ch : stored)
            EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
    }
}

TEST(PasswordCipher, NoChainingAndTrailingFillBytesAreLost)
{
    const QByteArray stored = EncryptPassword("abcdefghabcdefgh");
    EXPECT_EQ(stored.mid(4, 16), stored.mid(20, 16));
    EXPECT_EQ(DecryptPassword(EncryptPassword("abc\x01\x01")), QByteArray("abc"));
}

TEST(PasswordCipher, InvalidStoredTextsComeBackUnchanged)
{
    const QByteArray stored = EncryptPassword("secret");
    QByteArray upperPrefix = stored;
    for (int i = 0; i < 4; ++i)
        upperPrefix[i] = QChar::fromLatin1(upperPrefix[i]).toUpper().toLatin1();
    QByteArray changedDigit = stored;
    changedDigit[10] = changedDigit[10] == '0' ? '1' : '0';
    const QByteArray inputs[] = {"", "abcd", "plain password", changedDigit,
                                 upperPrefix == stored ? QByteArray("zzzz0011") : upperPrefix};
    for (const QByteArray& in : inputs)
        EXPECT_EQ(DecryptPassword(in), in) << in.constData();
}

TEST(PasswordCipher, KeyTextIsASettingWithTheDefaultValue)
{
    const QByteArray stored = EncryptPassword("secret");
    SetPasswordKeyText(QByteArray(96, 'k'));
    EXPECT_NE(EncryptPassword("secret"), stored);
    EXPECT_NE(DecryptPassword(stored), QByteArray("secret"));
    SetPasswordKeyText({});
    EXPECT_EQ(PasswordKeyText(), DefaultPasswordKeyText());
    EXPECT_EQ(DecryptPassword(stored), QByteArray("secret"));
}

TEST(PasswordCipher, GostNeedsWholeBlocks)
{
    EXPECT_THROW(GostEncryptText("1234567"), Exception);
    EXPECT_EQ(GostDecryptText(GostEncryptText("12345678")), QByteArray("12345678"));
    QByteArray bytes;
    EXPECT_TRUE(HexToBytes("0aFF", bytes));
    EXPECT_EQ(bytes, QByteArray("\x0a\xff", 2));
    EXPECT_FALSE(HexToBytes("0aF", bytes));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(HexToBytes("0g", bytes));
}

TEST(UnxCrypt, AgreesWithSystemCrypt)
{
    const char* keys[] = {"", "a", "masterkey", "password", "SYSDBA", "~!@#$%^&*()_+", "12345678extra"};
    const char* salts[] = {"9z", "ab", "./", "Zz", "09"};
    struct crypt_data data{};
    for (const char* key : keys)
        for (const char* salt : salts) {
            const char* expected = crypt_r(key, salt, &data);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(UnixCrypt(key, salt), QByteArray(expected)) << key << " " << salt;
        }
}

TEST(UnxCrypt, SaltAndLengthRules)
{
    EXPECT_TRUE(UnixCrypt("key", "a").isEmpty());
    EXPECT_TRUE(UnixCrypt("key", "abc").isEmpty());
    EXPECT_EQ(UnixCrypt("abcdefghXYZ", "ab"), UnixCrypt("abcdefgh", "ab"));
    const QByteArray hash = SecurityPasswordHash("masterkey");
    EXPECT_EQ(hash.size(), 11);
    EXPECT_EQ(hash, UnixCrypt(UnixCrypt("masterkey", "9z").mid(2), "9z").mid(2));
}

} // namespace
} // namespace harlock
