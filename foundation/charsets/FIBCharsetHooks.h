#pragma once

namespace harlock {

// Makes the data-access layer convert CHAR/VARCHAR values and text BLOBs through the
// program's character sets: server id -> character-set ordinal -> TCharsetType, encoded
// with EncodeText and decoded with DecodeText (not strict). NONE and OCTETS keep the
// layer's own byte handling. firebird: the ids are in Firebird numbering.
void InstallFIBCharsetHooks(bool firebird = true);

} // namespace harlock
