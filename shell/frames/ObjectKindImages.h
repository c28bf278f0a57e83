#pragma once

// The pictures of object kinds: which picture of the shared menu image list
// (MenuImages, 839 pictures) and of the node image list (ImageList, 431 pictures) stands
// for a kind, and the kind a picture stands for. Constant lookups; −1 means no picture or
// no kind, and a negative argument always gives −1.

#include <cstdint>

namespace harlock {

// Image styles of GetObjectStyleImageIndex.
enum : uint8_t { isObject = 0, isNew = 1, isEdit = 2, isDrop = 3 };

// The MenuImages picture of a kind in a style (0 object, 1 New, 2 Edit, 3 Drop).
int32_t GetObjectStyleImageIndex(int32_t kind, uint8_t style);
int32_t GetObjectKindByStyleImageIndex(int32_t imageIndex);
// The ImageList picture of a tree or list node of a kind.
int32_t GetObjectImageIndex(int32_t kind);
int32_t GetObjectKindByImageIndex(int32_t imageIndex);

} // namespace harlock
