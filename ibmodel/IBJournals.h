#pragma once

#include <QString>

namespace harlock {

// The journal settings of an InterBase database (the CREATE JOURNAL parameters).
struct TIBJournalSettings {
    QString JournalFile;
    int Length = 0;
    int CheckpointLength = 0;
    int CheckpointInterval = 0;
    int PageSize = 0;
    int PageCache = 0;
    bool TimestampName = false;
    int Preallocate = 0; // 0 for none

    QString GetCreateJournalStatement() const;
};

} // namespace harlock
