#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace harlock {

// The wall clock the program shows and stamps with. SetFixedClock pins it (an invalid value
// lets it run again), so that a run that draws windows draws the same times each time.
QDateTime CurrentDateTime();
QDate CurrentDate();
QTime CurrentTime();
void SetFixedClock(const QDateTime& at);
// The milliseconds since timer started, as the program shows a duration it measured: a pinned
// clock stands still, so they are 0 then.
qint64 ShownElapsed(const QElapsedTimer& timer);
// A duration measured elsewhere (milliseconds), as the program shows it: 0 while pinned.
qint64 ShownDuration(qint64 ms);
double ShownDuration(double ms);

// Milliseconds on a monotonic clock that starts at the first call; the wall clock's pin does
// not hold it.
qint64 MonotonicMs();

// The process id the program shows in what it logs; the SQL monitor's "own statements"
// filter reads the same. SetShownProcessId pins it (0: the real one again).
qint64 ShownProcessId();
void SetShownProcessId(qint64 pid);

} // namespace harlock
