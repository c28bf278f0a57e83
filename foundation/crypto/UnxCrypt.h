#pragma once

#include <QByteArray>

namespace harlock {

// Traditional DES-based crypt(3): the two salt characters and eleven hash
// characters; empty when the salt is not exactly two characters.
QByteArray UnixCrypt(const QByteArray& key, const QByteArray& salt);

// The password hash of the server's old security database (salt "9z", applied twice).
QByteArray SecurityPasswordHash(const QByteArray& password);

} // namespace harlock
