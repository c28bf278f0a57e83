#pragma once

// The links between a syntax and its analyzers: a highlighter's worker uses its analyzer's
// syntax while the GUI thread may destroy that syntax.

#include <mutex>

namespace harlock {

// Held while a link is made, read or cut, and while an analyzer copies from its syntax.
std::mutex& SyntaxOwnerLock();

} // namespace harlock
