#pragma once

#include <QIcon>

#include <cstdint>

namespace harlock {

// The menu picture of an object kind; a null icon before the images exist.
QIcon ObjectKindIcon(int32_t kind);

} // namespace harlock
