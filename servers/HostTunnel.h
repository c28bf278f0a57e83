#pragma once

namespace harlock {

class TIFDatabase;
class TIFHost;

// A database of the host connects as the host does: its connection type and, for a
// tunnelled host, the host's tunnel values (a database uses its own tunnel values).
void TakeHostTunnel(TIFDatabase* database, TIFHost* host);

} // namespace harlock
