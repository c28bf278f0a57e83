#pragma once

// A creator's work that waits until its caller is done: act runs once on the next turn of
// the event loop (an error is shown).

#include <functional>

namespace harlock {

void RunDeferred(std::function<void()> act);

} // namespace harlock
