#pragma once

namespace harlock {

class ISSHTunnel;
class TIFDatabase;
class TIFHost;

// A database of the host connects as the host does: its connection type and, for a
// tunnelled host, the host's tunnel values (a database uses its own tunnel values).
void TakeHostTunnel(TIFDatabase* database, TIFHost* host);
// Copies the SSH settings (not the local port of an open tunnel): a copy taken for a tunnel
// of its own never changes the port the owner holds.
void CopySSHSettings(const ISSHTunnel* from, ISSHTunnel* to);

} // namespace harlock
