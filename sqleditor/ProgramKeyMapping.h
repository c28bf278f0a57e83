#pragma once

namespace harlock {

class TKeyMapping;

// The program's shared editor key mapping: made here with the default schemes, read
// from the server kind's key-mapping key when the global data module starts, and the
// lookup of every memo without a mapping of its own. The server kind's extra editor
// commands join the command table. Remove frees it.
TKeyMapping* InstallProgramKeyMapping();
void RemoveProgramKeyMapping();
// nullptr while none is installed.
TKeyMapping* ProgramKeyMapping();

} // namespace harlock
