#pragma once

namespace harlock {

// The window state a placement stores: 0 normal, 1 minimized, 2 maximized.
enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

} // namespace harlock
