#include "ibmodel/IBJournals.h"

namespace harlock {

QString TIBJournalSettings::GetCreateJournalStatement() const
{
    QString file = JournalFile;
    file.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("CREATE JOURNAL '%1' \r\n  LENGTH %2 \r\n  CHECKPOINT LENGTH %3 \r\n  "
                          "CHECKPOINT INTERVAL %4 \r\n  PAGE SIZE %5 \r\n  PAGE CACHE %6 \r\n  "
                          "%7TIMESTAMP NAME\r\n  %8PREALLOCATE%9")
        .arg(file)
        .arg(Length)
        .arg(CheckpointLength)
        .arg(CheckpointInterval)
        .arg(PageSize)
        .arg(PageCache)
        .arg(TimestampName ? QString() : QStringLiteral("NO "),
             Preallocate == 0 ? QStringLiteral("NO ") : QString(),
             Preallocate == 0 ? QString() : QStringLiteral(" %1").arg(Preallocate));
}

} // namespace harlock
