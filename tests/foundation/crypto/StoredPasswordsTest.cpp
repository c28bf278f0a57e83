// Stored passwords under the user's own key, in the key file (tests have no keyring).
#include "foundation/crypto/StoredPasswords.h"
#include "foundation/crypto/PasswordCipher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace harlock {
namespace {

class StoredPasswords : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        keyFile = dir.filePath(QStringLiteral("registry.sqlite.key"));
        SetPasswordKeyringEnabled(false);
        SetPasswordKeyFileName(keyFile);
    }
    void TearDown() override
    {
        SetPasswordKeyFileName({});
        SetPasswordKeyringEnabled(true);
    }
    static int Mode(const QString& name)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(name).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                       : -1;
    }
    QTemporaryDir dir;
    QString keyFile;
};

TEST_F(StoredPasswords, RoundTripUnderAPrivateKeyFile)
{
    EXPECT_FALSE(QFile::exists(keyFile));
    const QByteArray passwords[] = {"a", "masterkey", "it's \"quoted\"", "\xC3\xA4\xE2\x82\xAC",
                                    QByteArray(1000, 'x')};
    for (const QByteArray& password : passwords) {
        const QByteArray stored = EncryptStoredPassword(password);
        EXPECT_TRUE(stored.startsWith("HK1F:")) << stored.constData();
        if (password.size() >= 4)
            EXPECT_FALSE(stored.contains(password.toHex()));
        EXPECT_NE(EncryptStoredPassword(password), stored); // a new nonce each time
        bool ok = false;
        EXPECT_EQ(DecryptStoredPassword(stored, &ok), password);
        EXPECT_TRUE(ok);
    }
    EXPECT_TRUE(EncryptStoredPassword({}).isEmpty());
    EXPECT_EQ(Mode(keyFile), 0600);
    QFile file(keyFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed().size(), 64);
    EXPECT_TRUE(StoredPasswordsPlaceText().contains(keyFile))
        << StoredPasswordsPlaceText().toStdString();

    // Another process reads the same file; a key file another program widened is
    // made private again.
    const QByteArray stored = EncryptStoredPassword("secret");
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0644), 0);
    SetPasswordKeyFileName(keyFile);
    EXPECT_EQ(DecryptStoredPassword(stored), "secret");
    EXPECT_EQ(Mode(keyFile), 0600);
}

TEST_F(StoredPasswords, OlderFormsAreStillRead)
{
    bool ok = false;
    EXPECT_EQ(DecryptStoredPassword(EncryptPassword("masterkey"), &ok), "masterkey");
    EXPECT_TRUE(ok);
    // A password written into the store by hand stays as it is.
    EXPECT_EQ(DecryptStoredPassword("plain text", &ok), "plain text");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QFile::exists(keyFile)); // reading makes no key
}

TEST_F(StoredPasswords, ChangedTextsAndOtherKeysAreRefused)
{
    const QByteArray stored = EncryptStoredPassword("secret");
    ASSERT_TRUE(stored.startsWith("HK1F:"));
    auto flipped = [&](qsizetype at) {
        QByteArray t = stored;
        t[at] = t[at] == '0' ? '1' : '0';
        return t;
    };
    const qsizetype body = 5;
    const QByteArray cases[] = {
        flipped(body),                          // the nonce
        flipped(body + 24 + 2),                 // the cipher text
        flipped(stored.size() - 1),             // the tag
        stored.left(stored.size() - 2),         // cut
        QByteArray("HK1K:") + stored.mid(body), // said to be under the keyring's key
        stored + "00",
        QByteArray("HK1F:zz"),
    };
    for (const QByteArray& t : cases) {
        bool ok = true;
        EXPECT_TRUE(DecryptStoredPassword(t, &ok).isEmpty()) << t.constData();
        EXPECT_FALSE(ok) << t.constData();
    }
    // Under another user's key, or with the key file gone, nothing is read; reading
    // makes no new key.
    QTemporaryDir other;
    SetPasswordKeyFileName(other.filePath(QStringLiteral("other.key")));
    const QByteArray foreign = EncryptStoredPassword("secret");
    SetPasswordKeyFileName(keyFile);
    bool ok = true;
    EXPECT_TRUE(DecryptStoredPassword(foreign, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ASSERT_TRUE(QFile::remove(keyFile));
    SetPasswordKeyFileName(keyFile);
    EXPECT_TRUE(DecryptStoredPassword(stored, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFile::exists(keyFile));
}

} // namespace
} // namespace harlock
