#pragma once

#include <cstdint>

namespace harlock {

// Directions of a procedure box's parameters and result fields.
enum : uint8_t { qptInput = 1, qptOutput = 2, qptInputOutput = 3 };

} // namespace harlock
