#pragma once

// The read loop of harlock-mdbread: opens an Access file with libmdb and hands out its
// tables, columns and rows as frames. Arguments: "tables" FILE; "columns" or "rows" FILE
// TABLE; "query-columns" or "query-rows" FILE SELECT. libmdb is not hardened against
// damaged files, so Harlock runs this only in the child process.

#include "importkit/readers/Sorrel3MdbFrames.h"

#include <functional>
#include <string>
#include <vector>

namespace harlock::mdbread {

// 0 when the frames end with Done; 1 after an Error or Encrypted frame.
int MdbReadRun(const std::vector<std::string>& args,
               const std::function<void(const mdbframes::TFrame&)>& onFrame);

} // namespace harlock::mdbread
