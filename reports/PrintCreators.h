#pragma once

namespace harlock {

// Installs the printing windows: the Print Metadata window (database window 1), the
// "PrintMetadata" creator (the printing options of one object when the request names it,
// else the window for the request's database) and the SQL text frames' print and preview.
void InstallPrintCreators();
void RemovePrintCreators();

} // namespace harlock
