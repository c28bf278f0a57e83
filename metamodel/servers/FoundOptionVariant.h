#pragma once

// A found option carried as a dialog's property: a map of its fields.

#include "metamodel/servers/ServerKind.h"

#include <QVariantMap>

namespace harlock {

QVariantMap FoundOptionToVariant(const TFoundOption& option);
// A map without a page gives PageIndex -1.
TFoundOption FoundOptionFromVariant(const QVariantMap& map);

} // namespace harlock
