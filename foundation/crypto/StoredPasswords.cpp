#include "foundation/crypto/StoredPasswords.h"

#include "foundation/crypto/PasswordCipher.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QByteArray kKeyringPrefix("HK1K:");
const QByteArray kFilePrefix("HK1F:");
const char kKeychainService[] = "Harlock";
const char kKeychainKey[] = "Stored passwords key";
// How long a keyring may take to answer, an unlock prompt included.
constexpr int kKeyringWaitMs = 30000;

// One lock over the settings and the keys: the keyring's answer is waited for
// inside it, so that two threads never make two keys.
struct TKeyState {
    QRecursiveMutex Lock;
    QString KeyFileName;
    bool KeyringEnabled = true;
    std::optional<bool> KeyringUp;
    std::optional<QByteArray> KeyringKey;
    QString FileKeyName;
    QByteArray FileKey;
};

TKeyState& State()
{
    static TKeyState state;
    return state;
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        return {};
    return bytes;
}

QByteArray KeyFromHex(const QByteArray& text)
{
    QByteArray key;
    if (!HexToBytes(text.trimmed(), key) || key.size() != kKeySize)
        return {};
    return key;
}

// --- the key file ------------------------------------------------------------------

// The key of an existing file, mode 0600 made sure of; empty when there is none
// or it holds no key.
QByteArray ReadKeyFile(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    QByteArray text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size < 1024) {
        if ((info.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        char buffer[1024];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof(buffer))) > 0)
            text.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return KeyFromHex(text);
}

// Makes the key file with a new random key unless another process made it first
// (the file appears whole or not at all); answers the key the file holds.
QByteArray CreateKeyFile(const QString& name)
{
    const QByteArray key = RandomBytes(kKeySize);
    if (key.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(name).absolutePath());
    QByteArray temporary = QFile::encodeName(name) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return {};
    ::fchmod(fd, 0600);
    const QByteArray text = BytesToHex(key) + '\n';
    const bool written =
        ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked =
        written && ::link(temporary.constData(), QFile::encodeName(name).constData()) == 0;
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked)
        return key;
    if (written && linkError == EEXIST)
        return ReadKeyFile(name);
    return {};
}

// The file's key; with create, a missing or unreadable file gets a new key (the
// old file, if any, kept aside as "<name>.bad").
QByteArray FileKey(bool create)
{
    TKeyState& s = State();
    const QString name = PasswordKeyFileName();
    if (s.FileKeyName == name && !s.FileKey.isEmpty())
        return s.FileKey;
    QByteArray key = ReadKeyFile(name);
    if (key.isEmpty() && create) {
        if (QFileInfo::exists(name)) {
            QFile::remove(name + QStringLiteral(".bad"));
            QFile::rename(name, name + QStringLiteral(".bad"));
        }
        key = CreateKeyFile(name);
    }
    if (!key.isEmpty()) {
        s.FileKeyName = name;
        s.FileKey = key;
    }
    return key;
}

// --- the keyring -------------------------------------------------------------------

// A Secret Service on the session bus: asked only when a session bus is at hand,
// so that a process without one never waits for a bus to be started.
bool SecretServiceRuns()
{
    if (!QCoreApplication::instance())
        return false;
    const bool haveBus =
        !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") &&
         QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")));
    if (!haveBus)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(service))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

// Runs a keychain job to its end; false when it failed or took too long.
bool RunJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done && job.error() == QKeychain::NoError;
}

// The keyring's key; with create, one is made when the keyring holds none.
QByteArray KeyringKey(bool create)
{
    TKeyState& s = State();
    if (s.KeyringKey && (!s.KeyringKey->isEmpty() || !create))
        return *s.KeyringKey;
    if (!PasswordKeyringAvailable())
        return {};
    QKeychain::ReadPasswordJob read(QString::fromLatin1(kKeychainService));
    read.setKey(QString::fromLatin1(kKeychainKey));
    QByteArray key;
    if (RunJob(read)) {
        key = KeyFromHex(read.textData().toLatin1());
    } else if (create && read.error() == QKeychain::EntryNotFound) {
        const QByteArray fresh = RandomBytes(kKeySize);
        QKeychain::WritePasswordJob write(QString::fromLatin1(kKeychainService));
        write.setKey(QString::fromLatin1(kKeychainKey));
        write.setTextData(QString::fromLatin1(BytesToHex(fresh)));
        if (!fresh.isEmpty() && RunJob(write))
            key = fresh;
    }
    s.KeyringKey = key;
    if (key.isEmpty())
        s.KeyringUp = false; // not asked again in this process: new passwords go to the file
    return key;
}

// --- AES-256-GCM ---------------------------------------------------------------------

// AES-256-GCM of in into out, prefix the authenticated data. Encrypting puts the tag
// right after the output; decrypting checks it against tag. The bytes written, or nullopt
// when the library fails or the tag does not match.
std::optional<int> RunGcm(bool encrypt, const QByteArray& key, const QByteArray& nonce,
                          const QByteArray& prefix, const QByteArray& in, unsigned char* out,
                          char* tag)
{
    const auto bytes = [](const QByteArray& b) {
        return reinterpret_cast<const unsigned char*>(b.constData());
    };
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    int n = 0, tail = 0;
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce),
                          encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), nullptr, &n, bytes(prefix), int(prefix.size())) != 1 ||
        EVP_CipherUpdate(ctx.get(), out, &n, bytes(in), int(in.size())) != 1)
        return std::nullopt;
    if (!encrypt && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), out + n, &tail) != 1)
        return std::nullopt;
    if (encrypt &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + n + tail) != 1)
        return std::nullopt;
    return n + tail;
}

QByteArray Seal(const QByteArray& key, const QByteArray& prefix, const QByteArray& plain)
{
    const QByteArray nonce = RandomBytes(kNonceSize);
    if (nonce.isEmpty())
        return {};
    QByteArray out(plain.size() + kTagSize, Qt::Uninitialized);
    const std::optional<int> written = RunGcm(
        true, key, nonce, prefix, plain, reinterpret_cast<unsigned char*>(out.data()), nullptr);
    if (!written)
        return {};
    out.truncate(*written + kTagSize);
    return prefix + BytesToHex(nonce + out);
}

// The plain text of a sealed body (after the prefix); nullopt when it does not
// authenticate under the key.
std::optional<QByteArray> Open(const QByteArray& key, const QByteArray& prefix,
                               const QByteArray& body)
{
    QByteArray bytes;
    if (key.size() != kKeySize || !HexToBytes(body, bytes) || bytes.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray nonce = bytes.left(kNonceSize);
    QByteArray tag = bytes.right(kTagSize);
    const QByteArray cipher = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
    QByteArray plain(cipher.size() + 1, Qt::Uninitialized);
    const std::optional<int> written =
        RunGcm(false, key, nonce, prefix, cipher, reinterpret_cast<unsigned char*>(plain.data()),
               tag.data());
    if (!written)
        return std::nullopt;
    plain.truncate(*written);
    return plain;
}

} // namespace

QString PasswordKeyFileName()
{
    TKeyState& s = State();
    QMutexLocker lock(&s.Lock);
    const QString set = s.KeyFileName;
    return set.isEmpty() ? RegistryFileName() + QStringLiteral(".key") : set;
}

void SetPasswordKeyFileName(const QString& fileName)
{
    TKeyState& s = State();
    QMutexLocker lock(&s.Lock);
    s.KeyFileName = fileName;
    s.FileKeyName.clear();
    s.FileKey.clear();
}

void SetPasswordKeyringEnabled(bool enabled)
{
    TKeyState& s = State();
    QMutexLocker lock(&s.Lock);
    s.KeyringEnabled = enabled;
    s.KeyringUp.reset();
    s.KeyringKey.reset();
}

bool PasswordKeyringAvailable()
{
    TKeyState& s = State();
    QMutexLocker lock(&s.Lock);
    if (!s.KeyringEnabled)
        return false;
    if (!s.KeyringUp)
        s.KeyringUp = SecretServiceRuns();
    return *s.KeyringUp;
}

QByteArray EncryptStoredPassword(const QByteArray& password)
{
    if (password.isEmpty())
        return {};
    TKeyState& s = State();
    QMutexLocker lock(&s.Lock);
    if (PasswordKeyringAvailable()) {
        const QByteArray key = KeyringKey(true);
        if (!key.isEmpty())
            return Seal(key, kKeyringPrefix, password);
    }
    const QByteArray key = FileKey(true);
    return key.isEmpty() ? QByteArray() : Seal(key, kFilePrefix, password);
}

bool IsCurrentStoredPassword(const QByteArray& stored)
{
    return stored.startsWith(kKeyringPrefix) || stored.startsWith(kFilePrefix);
}

QByteArray DecryptStoredPassword(const QByteArray& stored, bool* ok)
{
    if (ok)
        *ok = true;
    if (!IsCurrentStoredPassword(stored))
        return DecryptPassword(stored);
    TKeyState& s = State();
    QMutexLocker lock(&s.Lock);
    const bool keyring = stored.startsWith(kKeyringPrefix);
    const QByteArray prefix = keyring ? kKeyringPrefix : kFilePrefix;
    const QByteArray key = keyring ? KeyringKey(false) : FileKey(false);
    const std::optional<QByteArray> plain = Open(key, prefix, stored.mid(prefix.size()));
    if (!plain) {
        if (ok)
            *ok = false;
        return {};
    }
    return *plain;
}

QString StoredPasswordsPlaceText()
{
    if (PasswordKeyringAvailable())
        return QStringLiteral("Saved passwords are encrypted with a key kept in the desktop's "
                              "keyring.");
    return QStringLiteral("Saved passwords are encrypted with a key kept in %1, readable only "
                          "by you.")
        .arg(QDir::toNativeSeparators(PasswordKeyFileName()));
}

} // namespace harlock
