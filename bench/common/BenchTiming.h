#pragma once
// Timing helpers of the benchmarks: milliseconds of a timer and the median of samples.
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace harlock::bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The longest gap of the event loop from Start to Stop, seen by a 1 ms timer; a call
// that blocks the loop in between counts up to its end through Mark.
class TStallMeter {
public:
    TStallMeter()
    {
        FTicker.setInterval(1);
        QObject::connect(&FTicker, &QTimer::timeout, [this] { Mark(); });
    }
    // The probe's period (1 ms unless set): each tick wakes the GUI thread.
    void SetInterval(int ms) { FTicker.setInterval(ms); }
    void Start()
    {
        FLongest = 0;
        FLongestWhere.clear();
        FTick.start();
        FTicker.start();
    }
    void Mark()
    {
        const double gap = ms(FTick);
        if (gap > FLongest) {
            FLongest = gap;
            if (Where)
                FLongestWhere = Where();
        }
        FTick.restart();
    }
    double Stop()
    {
        FTicker.stop();
        Mark();
        return FLongest;
    }
    double Longest() const { return FLongest; }
    // What was going on when the longest gap ended, as Where told (empty without it).
    QString LongestWhere() const { return FLongestWhere; }
    std::function<QString()> Where;

private:
    QTimer FTicker;
    QElapsedTimer FTick;
    double FLongest = 0;
    QString FLongestWhere;
};

} // namespace harlock::bench
