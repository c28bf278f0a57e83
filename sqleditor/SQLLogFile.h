#pragma once

#include <QString>

namespace harlock {

// Creates a missing SQL log file for the owner only (mode 0600), starting with FF FE when
// Unicode; an existing file is left as it is.
void CreateSQLLogFile(const QString& fileName, bool unicode);

} // namespace harlock
