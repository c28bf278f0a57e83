#pragma once

#include "foundation/util/SysErrors.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace harlock {

// Formats arguments into a format with "%" specifiers: %[index:][-][width][.precision]type
// with the types d, u, x (integers), e, f, g, n, m (numbers), s (texts) and "%%".
// Raises EConvertError "Format '%s' invalid or incompatible with argument" when a
// specifier does not fit its argument or the argument is missing.
QString FormatString(const QString& format, const QVariantList& args);

} // namespace harlock
