#pragma once

namespace harlock {

// How a client reaches a server.
enum TProtocol : int { TCP, SPX, NamedPipe, Local, Embedded };

} // namespace harlock
