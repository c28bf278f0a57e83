#pragma once

// The pictures of the columns tab's rows: the shared node pictures, with the key-state
// pictures (none, primary, foreign, unique key) drawn as small lettered corner marks so that
// they sit over the column picture instead of hiding it.

namespace harlock {

class TImageList;

// Made once per image module; none without one.
TImageList* KeyStateImages();

} // namespace harlock
