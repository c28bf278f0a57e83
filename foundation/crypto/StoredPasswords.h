#pragma once

#include <QByteArray>
#include <QString>

namespace harlock {

// Passwords kept in the registry store (only with StorePasswords) are enciphered
// with AES-256-GCM under a random key of the user's own: the key lives in the
// desktop's keyring (the Secret Service) where one runs, otherwise in a file of
// mode 0600 beside the store (PasswordKeyFileName). Anyone with the store alone
// reads none of them, and a changed text is refused rather than read wrongly.
//
// Stored text: "HK1K:" (key in the keyring) or "HK1F:" (key in the file), then
// lowercase hex of the 12-byte nonce, the cipher text and the 16-byte tag.

// The stored text of a password; empty for an empty password, and when no key can
// be had (the password is then not stored and asked for again).
QByteArray EncryptStoredPassword(const QByteArray& password);

// The password of a stored text. The older form (the built-in cipher of
// DecryptPassword) is still read, and a text that is neither form comes back
// unchanged (a password written into the store by hand). A text of the current
// form that was changed, or whose key is not at hand, is refused: empty, *ok false.
QByteArray DecryptStoredPassword(const QByteArray& stored, bool* ok = nullptr);

// Whether a stored text is of the current form.
bool IsCurrentStoredPassword(const QByteArray& stored);

// The key file of the store: the store's file name with ".key" added, unless set.
QString PasswordKeyFileName();
// Sets the key file (tests); empty restores the default.
void SetPasswordKeyFileName(const QString& fileName);
// Whether new passwords go under the keyring's key (where one runs; tests turn it off).
void SetPasswordKeyringEnabled(bool enabled);
bool PasswordKeyringAvailable();

// A short text for the registration dialogs: where saved passwords are kept.
QString StoredPasswordsPlaceText();

} // namespace harlock
