#pragma once

#include <cstdint>

namespace harlock {

// Which rows a join keeps beyond the matching ones: none, all of the left (first) table, all
// of the right, all of both.
enum TQBJoinKind : uint8_t { jkInner = 0, jkLeftOuter = 1, jkRightOuter = 2, jkFullOuter = 3 };

} // namespace harlock
